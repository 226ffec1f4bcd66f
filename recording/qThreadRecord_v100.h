/*
 * The writer's thread: serves the read ring ahead of the write ring, writes
 * each frame after checking that its buffer still holds it, reports every
 * outcome to the session, ends by itself when the session's frame capacity
 * is reached, and drains in order when the session stops it.
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "QUEUECTRLv100.h"
#include "qThread.h"
#include "zepixrec.h"

class zepixrec_v100;

/* A reader waiting for its read: the thread completes it with the result. */
struct zepixrec_readticket {
	std::mutex lock;
	std::condition_variable done_cv;
	bool done = false;
	int result = 0;

	void complete(int r);
	int wait();
};

class qThreadRecord_v100 : public qThread
{
public:
	enum { WRITERING = 100, READRING = 32 };

	explicit qThreadRecord_v100(zepixrec_v100 *writer);
	~qThreadRecord_v100() override;

	void set_callback(callback_fromrecthread_v100 *target);
	int set_recordparam(const IMGRECRECORDPARAMv100 &param, const uint8_t marker[8], int metablockbytes);
	int create() override;
	int destroy(int unused = 0) override;

	/* Each answers true only when the request was stored. */
	bool queue_write(void *data, int size);
	bool queue_write(int index, const void *metablock, int n);
	bool queue_write(int index, const void *footer, int f, const void *metablock, int n);
	bool queue_skip(int index);
	bool queue_read(int64_t position, void *buffer, int size, zepixrec_readticket *ticket);

	/* Asks the thread to end once the queued requests are served. */
	void set_endevent();
	bool is_queue_empty();
	int get_queuedreads() { return m_readring.get_queuecount(); }
	bool is_set_eventflag() const { return m_eventflags.load() != 0; }
	bool is_in_endprocess() const { return !m_ended.load() && m_endprocess.load(); }
	bool is_record_ended() const { return m_recordended.load(); }
	bool is_ended() const { return m_ended.load(); }
	bool is_running() const { return m_running.load(); }

protected:
	int on_signal(int i) override;
	void on_destroy() override;

private:
	enum { EVENT_ENDREQUEST = 1 };

	struct viewrecord {
		IMGRECVIEWPARAMv100 param;
		std::vector<uint8_t> snapshot;
		uint8_t marker[8];
	};

	void notify(int code, void *data = nullptr);
	/* Sends notification 4 or 2 for a write ring result; true when stored. */
	bool queued(int result);
	/* Wakes the data loop unless it runs. */
	void wake();
	void serve_read(const RECORDINGQUEUEv100 &request);
	bool serve_write(const RECORDINGQUEUEv100 &request);
	bool write_request(const RECORDINGQUEUEv100 &request);
	/* 1 when every view's check area is as expected; `before` keeps the
	 * snapshots for the check after the write. */
	bool check_area(const uint8_t *frame, int64_t bytes, bool before);
	void end_process();
	/* Readers still queued when the thread goes get a failed read. */
	void fail_pending_reads();

	zepixrec_v100 *m_writer;
	QUEUECTRLv100 m_writering;
	QUEUECTRLv100 m_readring;
	std::atomic<callback_fromrecthread_v100 *> m_target;

	int32_t m_capacity;
	int32_t m_views;
	int32_t m_framesperwrite;
	int64_t m_dataoffset;
	bool m_markerflag;
	int32_t m_footersize;
	int32_t m_metablocksize;
	std::vector<viewrecord> m_viewrecords;

	std::atomic<int> m_eventflags;
	int32_t m_writes;
	int64_t m_total;
	std::atomic<bool> m_running;
	/* The data loop runs: a request queued now is seen without a signal. */
	std::atomic<bool> m_serving;
	std::atomic<bool> m_endprocess;
	std::atomic<bool> m_recordended;
	std::atomic<bool> m_ended;
};
