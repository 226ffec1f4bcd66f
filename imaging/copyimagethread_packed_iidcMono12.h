/* Row-band worker of the frame copies: takes one band job, is signalled,
 * unpacks the band and sets its completion event; or, serving a copybands
 * set, takes bands of the set's current frame at each signal until none is
 * left. */
#pragma once

#include <atomic>

#include "packedunpack.h"
#include "qThread.h"
#include "syncEvent.h"

class copybands;

class copyimagethread_packed_iidcMono12 : public qThread
{
public:
	copyimagethread_packed_iidcMono12();
	~copyimagethread_packed_iidcMono12() override;

	int create() override;
	int destroy(int unused = 0) override;
	int on_signal(int i) override;

	/* Stores the job and signals the thread; 1 at once. */
	int copyframe(char *dst, int dstrowbytes, const unsigned short *table_even,
		      const unsigned short *table_odd, const char *first, const char *second,
		      int pixels, int rows, int pairstep, int rowstep);
	/* The same for a prepared band job. */
	int copyjob(const packedband &job);

	/* Makes the worker the index-th of a band set (before create); wake
	 * signals it. */
	void serve(copybands *owner, int index)
	{
		m_owner = owner;
		m_index = index;
	}
	void wake() { signal(0); }

	/* Waits for the job's completion; false when ms passed first. */
	bool wait_done(int ms);

	/* Asks a late job to stop at its next row. */
	void abort_job() { m_abort.store(1); }
	/* After a time-out: stops the job at its next row and waits until the
	 * worker has let go of it (or its thread has ended), so that nothing
	 * writes the destination afterwards. */
	void collect_late_job();
	/* True while the thread runs and can take a job. */
	bool is_running();


private:
	packedband m_job;
	copybands *m_owner = nullptr;
	int m_index = 0;
	std::atomic<int> m_abort{ 0 };
	syncEvent m_done;
	bool m_running = false;
};
