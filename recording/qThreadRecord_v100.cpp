/* The ZEPIX writer's thread: the data loop, frame writes and the drain. */
#include "qThreadRecord_v100.h"

#include <string.h>

#include <thread>

#include "zeloapi4.h"
#include "zepixfile.h"
#include "zepixrec_v100.h"

// Producers store requests in two rings, and one worker thread carries them out against the
// writer's file, reads ahead of writes. A successful set_recordparam must come first, then create,
// then the queueing calls. Signal 0 wakes the data loop, signal 1 asks for the end, and a full
// session sets the same end flag from inside the loop. Each frame's buffer is checked before and
// after its write, and a written or lost frame is reported to the callback target. A reader sleeps
// on its ticket until the worker or the tear-down completes it.
void zepixrec_readticket::complete(int r)
{
	// Notified under the lock: the reader cannot return (and free the
	// ticket) before this call has let go of it.
	std::lock_guard<std::mutex> guard(lock);
	result = r;
	done = true;
	done_cv.notify_all();
}

// The test of done covers a completion that came before the wait began, as well as spurious
// wake-ups.
int zepixrec_readticket::wait()
{
	std::unique_lock<std::mutex> guard(lock);
	done_cv.wait(guard, [this] { return done; });
	return result;
}

qThreadRecord_v100::qThreadRecord_v100(zepixrec_v100 *writer)
	: qThread(2), m_writer(writer), m_writering(WRITERING), m_readring(READRING), m_target(nullptr),
	  m_capacity(0), m_views(0), m_framesperwrite(1), m_dataoffset(0), m_markerflag(false), m_footersize(0),
	  m_metablocksize(0), m_eventflags(0), m_writes(0), m_total(0), m_running(false), m_serving(false),
	  m_endprocess(false),
	  m_recordended(false), m_ended(false)
{
}

qThreadRecord_v100::~qThreadRecord_v100()
{
	// The body calls this object's operations: it must be gone before the
	// members are.
	destroy();
	fail_pending_reads();
}

void qThreadRecord_v100::set_callback(callback_fromrecthread_v100 *target)
{
	m_target = target;
}

// The worker reads these values without a lock, so call this while no thread runs. At least one
// view is required because write_request uses the first view's record unconditionally; that view
// also decides for all views between marker and snapshot checks.
int qThreadRecord_v100::set_recordparam(const IMGRECRECORDPARAMv100 &param, const uint8_t marker[8],
					int metablockbytes)
{
	if (param.views < 1 || param.viewparams == nullptr || param.framesperwrite < 1)
		return ZELOERR_INVALIDPARAM;
	m_viewrecords.clear();
	m_capacity = param.framecapacity;
	m_views = param.views;
	m_framesperwrite = param.framesperwrite;
	m_footersize = param.footerbytes > 0 ? param.footerbytes : 0;
	m_metablocksize = metablockbytes > 0 ? metablockbytes : 0;
	m_dataoffset = param.viewparams[0].fileoffset;
	m_markerflag = param.viewparams[0].replaceunit > 0;
	for (int v = 0; v < param.views; v++) {
		viewrecord r;
		r.param = param.viewparams[v];
		if (r.param.replaceunit < 0 || r.param.replaceunit > 8)
			return ZELOERR_INVALIDPARAM;
		if (r.param.rowbytes < 0 || r.param.topdummy < 0)
			return ZELOERR_INVALIDPARAM;
		memset(r.marker, 0, sizeof r.marker);
		if (r.param.replaceunit > 0 && marker != nullptr)
			memcpy(r.marker, marker, (size_t)r.param.replaceunit);
		else if (r.param.rowbytes > 0)
			r.snapshot.assign((size_t)r.param.rowbytes, 0);
		m_viewrecords.push_back(r);
	}
	return 1;
}

int qThreadRecord_v100::create()
{
	m_eventflags = 0;
	m_writes = 0;
	m_total = 0;
	m_endprocess = false;
	m_recordended = false;
	m_ended = false;
	// The slot buffers must exist before anything is enqueued, so they are set up before the
	// thread starts.
	m_writering.init_metablock(m_metablocksize);
	m_writering.init_appendfooter(m_footersize);
	m_running = true;
	if (!qThread::create()) {
		m_running = false;
		m_ended = true;
		return ZELOERR_NORESOURCE;
	}
	set_thread_priority(1);
	return 1;
}

int qThreadRecord_v100::destroy(int unused)
{
	m_running = false;
	return qThread::destroy(unused);
}

void qThreadRecord_v100::on_destroy()
{
	// Nothing is served any more: close both rings and release the
	// readers that are still queued.
	m_writering.set_endblock();
	m_readring.set_endblock();
	fail_pending_reads();
	m_ended = true;
}

void qThreadRecord_v100::fail_pending_reads()
{
	// Closed before draining, so that no reader can queue itself behind the last dequeue and then
	// wait for good.
	m_readring.set_endblock();
	RECORDINGQUEUEv100 *q = nullptr;
	while (m_readring.dequeuelock(q) == 1)
		if (q->ticket != nullptr)
			q->ticket->complete(ZELOERR_FAILEDREADDATA);
}

void qThreadRecord_v100::notify(int code, void *data)
{
	callback_fromrecthread_v100 *target = m_target.load();
	if (target != nullptr)
		target->do_callback(code, data);
}

// Runs on the producer's thread, so the lost and high notifications reach the target there and not
// on the worker. A ring that has ended refuses without a notification.
bool qThreadRecord_v100::queued(int result)
{
	if (result == QUEUECTRL_FULL)
		notify(ZEPIXREC_NOTIFY_LOSTFRAME);
	else if (result == QUEUECTRL_HIGH)
		notify(ZEPIXREC_NOTIFY_QUEUEHIGH);
	const bool stored = result == 1 || result == QUEUECTRL_HIGH;
	if (stored)
		wake();
	return stored;
}

void qThreadRecord_v100::wake()
{
	// The loop clears the flag before it looks at the rings a last time;
	// a request stored before that look is served, one stored after it
	// finds the flag clear and signals.
	if (!m_serving.load())
		signal(0);
}

bool qThreadRecord_v100::queue_write(void *data, int size)
{
	return queued(m_writering.enqueue_write(data, size));
}

bool qThreadRecord_v100::queue_write(int index, const void *metablock, int n)
{
	return queued(m_writering.enqueue_write(index, metablock, n));
}

bool qThreadRecord_v100::queue_write(int index, const void *footer, int f, const void *metablock, int n)
{
	return queued(m_writering.enqueue_write(index, footer, f, metablock, n));
}

bool qThreadRecord_v100::queue_skip(int index)
{
	return queued(m_writering.enqueue_skip(index));
}

// A refused read is not notified. The caller must look at the answer and not wait on a ticket that
// was not stored; buffer and ticket of a stored one must live until it is completed.
bool qThreadRecord_v100::queue_read(int64_t position, void *buffer, int size, zepixrec_readticket *ticket)
{
	const int r = m_readring.enqueue(position, buffer, size, QUEUEACTION_READ, ticket);
	const bool stored = r == 1 || r == QUEUECTRL_HIGH;
	if (stored)
		wake();
	return stored;
}

void qThreadRecord_v100::set_endevent()
{
	if (m_recordended)
		return;
	// Set ahead of the signal, so that a data loop already running sees the flag and ends by
	// itself.
	m_eventflags |= EVENT_ENDREQUEST;
	signal(1);
}

bool qThreadRecord_v100::is_queue_empty()
{
	return m_writering.is_queue_empty() && m_readring.is_queue_empty();
}

/*
 * Serving requests.
 */

void qThreadRecord_v100::serve_read(const RECORDINGQUEUEv100 &q)
{
	// Completing the ticket has to be the last step: from then on the reader may free both ticket
	// and buffer.
	int r;
	if (q.position < 0 || q.data == nullptr || q.size < 1 || m_writer->setfileposition(q.position, 1) < 0)
		r = ZELOERR_FAILEDREADDATA;
	else
		r = m_writer->readdata(q.data, q.size) < 0 ? ZELOERR_FAILEDREADDATA : 1;
	// A refused read releases its reader too, with the failure.
	if (q.ticket != nullptr)
		q.ticket->complete(r);
}

bool qThreadRecord_v100::serve_write(const RECORDINGQUEUEv100 &q)
{
	if (q.action == QUEUEACTION_SKIP) {
		notify(ZEPIXREC_NOTIFY_SKIPPED);
		return true;
	}
	if (q.action == QUEUEACTION_WRITE)
		return write_request(q);
	return false;
}

// With markers, both passes demand the expected bytes at each view's check offset. Without them,
// the first pass copies rowbytes bytes from there, and the second fails when they have changed,
// which means the buffer was refilled. Offsets count from the buffer's start, top dummy included:
// in a span of 4096 bytes, 8 bytes at offset 4092 would end at 4100, so that view is passed over.
bool qThreadRecord_v100::check_area(const uint8_t *frame, int64_t bytes, bool before)
{
	for (viewrecord &v : m_viewrecords) {
		const int64_t off = v.param.checkoffset;
		const int64_t len = m_markerflag ? v.param.replaceunit : v.param.rowbytes;
		// A check area outside the frame is not the frame's: nothing to
		// compare there.
		if (len <= 0 || off < 0 || off + len > bytes)
			continue;
		if (m_markerflag) {
			if (memcmp(frame + off, v.marker, (size_t)len) != 0)
				return false;
		} else if (m_viewrecords[0].param.rowbytes > 0 && (int64_t)v.snapshot.size() >= len) {
			if (before)
				memcpy(v.snapshot.data(), frame + off, (size_t)len);
			else if (memcmp(frame + off, v.snapshot.data(), (size_t)len) != 0)
				return false;
		}
	}
	return true;
}

bool qThreadRecord_v100::write_request(const RECORDINGQUEUEv100 &q)
{
	if (q.index < 0 && q.data == nullptr)
		return false;
	if ((int64_t)(m_writes + 1) * m_framesperwrite > m_capacity)
		return false;

	const uint8_t *frame;
	int size;
	if (q.data != nullptr) {
		frame = static_cast<const uint8_t *>(q.data);
		size = q.size;
	} else {
		void *src = nullptr;
		int bytes = 0;
		uint32_t held = 0;
		const int r = m_writer->get_recording_src(q.index, &src, bytes, held);
		if (r < 0 || held != (uint32_t)q.index) {
			notify(ZEPIXREC_NOTIFY_LOSTFRAME);
			return false;
		}
		if (src == nullptr) {
			notify(ZEPIXREC_NOTIFY_LOSTFRAME);
			return true;
		}
		frame = static_cast<const uint8_t *>(src);
		size = bytes;
	}
	if (size < 0)
		return false;
	const int32_t top = m_viewrecords[0].param.topdummy;
	const int64_t span = (int64_t)top + size;

	if (!check_area(frame, span, true)) {
		notify(ZEPIXREC_NOTIFY_LOSTFRAME);
		return false;
	}
	// A read served in between moves the file position, so each write seeks again. m_total grows
	// only after success, so the next frame takes the place of a failed one.
	if (m_writer->setfileposition(m_dataoffset + m_total, 1) < 0) {
		notify(ZEPIXREC_NOTIFY_WRITEERROR);
		return false;
	}
	if (m_writer->writedata(frame + top, size) < 0) {
		const int e = m_writer->get_lasterror();
		const bool storage = e == ZEPIXFILE_ERROR_NOMEMORY || e == ZEPIXFILE_ERROR_BADBLOCK ||
				     e == ZEPIXFILE_ERROR_OUTOFMEMORY;
		notify(storage ? ZEPIXREC_NOTIFY_STORAGEERROR : ZEPIXREC_NOTIFY_WRITEERROR);
		return false;
	}
	if (q.data == nullptr) {
		uint32_t held = 0;
		if (m_writer->get_recording_srcmarker(q.index, held) < 0 || held != (uint32_t)q.index) {
			notify(ZEPIXREC_NOTIFY_LOSTFRAME);
			return false;
		}
	}
	// The buffer may have been refilled while it was written: then the
	// bytes in the file mix two frames and the frame is lost.
	if (!check_area(frame, span, false)) {
		notify(ZEPIXREC_NOTIFY_LOSTFRAME);
		return false;
	}
	// Counts the footer too: 1000 bytes with a 24-byte footer move the next write by 1024. The
	// session advances its append position by the reported number, so the two must agree.
	int64_t written = size;
	bool ok = true;
	if (q.footer != nullptr && m_footersize > 0) {
		if (m_writer->writedata(q.footer, m_footersize) >= 0)
			written += m_footersize;
		else
			ok = false;
	}
	// Lives on the stack and points at the request's metadata copy, which is valid only until the
	// next dequeue: the receiver must take what it needs during the call. m_writes still counts
	// the earlier writes, so the first record carries 0.
	RECCALLBACK_FRAMEv100 record = {
		40, 0, m_views, m_framesperwrite, m_writes, (int32_t)written, m_metablocksize, 0, q.metablock
	};
	RECCALLBACK_OPTIONv100 option = { 0, 1, 0, &record, 40, 0 };
	notify(ZEPIXREC_NOTIFY_WRITTEN, &option);
	m_writes++;
	m_total += written;
	// Asks for the end as soon as another whole write would not fit: a capacity of 10 at 4 frames
	// per write ends after the second, with 8 frames written.
	if ((int64_t)(m_writes + 1) * m_framesperwrite > m_capacity)
		m_eventflags |= EVENT_ENDREQUEST;
	return ok;
}

/*
 * The loop.
 */

void qThreadRecord_v100::end_process()
{
	m_endprocess = true;
	// Closed before counting, so that the counts cannot grow and the drain is bounded.
	m_writering.set_endblock();
	m_readring.set_endblock();
	RECORDINGQUEUEv100 *q = nullptr;
	for (int n = m_readring.get_queuecount(); n > 0 && m_readring.dequeuelock(q) == 1; n--)
		serve_read(*q);
	for (int n = m_writering.get_queuecount(); n > 0 && m_writering.dequeuelock(q) == 1; n--)
		serve_write(*q);
}

// Signal 0 works through both rings and answers 1 unless an end is due. Signal 1 goes straight to
// the end, or drops the request when there is no target. The answer is 0 only after the ended
// notification.
int qThreadRecord_v100::on_signal(int i)
{
	if (i == 1) {
		if (m_target.load() == nullptr) {
			m_eventflags = 0;
			return 1;
		}
	} else if (i != 0) {
		return 1;
	} else {
		bool ending = false;
		m_serving = true;
		for (;;) {
			if (ending || is_queue_empty()) {
				// A last look after the flag is clear: requests queued
				// meanwhile did not signal.
				m_serving = false;
				if (ending || is_queue_empty())
					break;
				m_serving = true;
			}
			RECORDINGQUEUEv100 *q = nullptr;
			// Reads are emptied first, and the write loop below leaves after a write when a read
			// has arrived, so a reader does not wait for the whole write ring.
			while (m_readring.dequeuelock(q) == 1) {
				serve_read(*q);
				std::this_thread::yield();
			}
			while (m_writering.dequeuelock(q) == 1) {
				const bool served = serve_write(*q);
				if (served && (m_eventflags & EVENT_ENDREQUEST) && !m_endprocess)
					break;
				if (!m_readring.is_queue_empty())
					break;
				std::this_thread::yield();
			}
			if (m_eventflags & EVENT_ENDREQUEST) {
				end_process();
				ending = true;
			}
		}
		if (m_target.load() == nullptr || !(m_eventflags & EVENT_ENDREQUEST))
			return 1;
	}
	// Requests that slipped in since the last pass are served before the
	// end; afterwards both rings refuse.
	end_process();
	// Set before the notification, so that a receiver asking is_record_ended from there gets true;
	// a later set_endevent then does nothing.
	m_recordended = true;
	m_eventflags &= ~EVENT_ENDREQUEST;
	notify(ZEPIXREC_NOTIFY_ENDED);
	return 0;
}
