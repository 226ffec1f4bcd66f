/* Row-band worker of the image processing engine: unpacks one band of a
 * 12-bit packed frame through its engine's tables. */
#pragma once

#include <atomic>

#include "packedunpack.h"
#include "qThread.h"
#include "syncEvent.h"

class imageprocess;

typedef int32_t IMAGEPROCESS_TYPE;

class qthreadcopyimage : public qThread
{
public:
	explicit qthreadcopyimage(imageprocess *owner);
	~qthreadcopyimage() override;

	int create() override;
	int destroy(int unused = 0) override;
	int on_signal(int i) override;

	/* Stores the job and signals the worker; 1 at once. end: one past the
	 * source frame's last byte (null: not known). */
	int copy_packed_iidcmono12(void *dst, int dst_rowbytes, const char *src, int src_rowbytes,
				   int pixels, int rows, int x, int y, IMAGEPROCESS_TYPE type,
				   const char *end = nullptr);

	bool wait_done(int ms);
	void abort_job() { m_abort.store(1); }
	/* After a time-out: stops the job at its next row and waits until the
	 * worker has let go of it (or its thread has ended), so that nothing
	 * writes the destination afterwards. */
	void collect_late_job();
	/* True while the thread runs and can take a job. */
	bool is_running();
	bool is_created() const { return m_created; }

private:
	imageprocess *m_owner;
	bool m_created = false;
	syncEvent m_done;
	std::atomic<int> m_abort{ 0 };
	struct {
		void *dst;
		int dst_rowbytes;
		const char *src;
		int src_rowbytes;
		int pixels;
		int rows;
		int x;
		int y;
		IMAGEPROCESS_TYPE type;
		const char *end;
	} m_job = {};
};
