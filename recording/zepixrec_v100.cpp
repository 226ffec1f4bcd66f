/* The ZEPIX writer: requests to its thread, start, the draining stop and the
 * file layer. */
#include "zepixrec_v100.h"

#include <chrono>
#include <thread>

#include "qThreadRecord_v100.h"
#include "zeloapi4.h"
#include "zepixfile.h"

// Hands a session's frame requests to a recording thread and guards the file layer both sides use.
// start_record publishes a qThreadRecord_v100 in m_thread, the request methods queue to it under a
// shared m_threadlock, and stop_record drains and deletes it. Where both locks are held, m_mutex
// is taken before m_threadlock. A file must be attached before a start, and a successful
// writeclose gives it up again.
const uint8_t OVERRUN_REPLACEMARKER[8] = { 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF };

namespace {

void pause10ms()
{
	std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

zepixrec_v100::zepixrec_v100(zepixrec_source *owner)
	: m_owner(owner), m_file(nullptr), m_thread(nullptr), m_target(nullptr), m_stopping(false)
{
}

zepixrec_v100::~zepixrec_v100()
{
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		std::unique_lock<std::shared_mutex> life(m_threadlock);
		delete m_thread;
		m_thread = nullptr;
	}
	delete m_file;
}

// Ownership passes only with the result 1; after an error the caller still holds `file`. A second
// file is refused until writeclose has succeeded and reset m_file.
int zepixrec_v100::attach_file(zepixfile *file)
{
	if (file == nullptr)
		return ZELOERR_INVALIDPARAM;
	if (m_file != nullptr)
		return ZELOERR_UNREACH;
	m_file = file;
	return 1;
}

void zepixrec_v100::set_callback(callback_fromrecthread_v100 *target)
{
	// Stored before the thread is looked at: a recording started later takes the target from here,
	// an existing thread gets it directly.
	m_target = target;
	std::shared_lock<std::shared_mutex> life(m_threadlock);
	if (m_thread != nullptr)
		m_thread->set_callback(target);
}

int zepixrec_v100::start_record(const IMGRECRECORDPARAMv100 &param, const uint8_t marker[8], int metablockbytes)
{
	std::lock_guard<std::mutex> lock(m_mutex);
	if (m_file == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	{
		// The exclusive lock waits until no request is still inside the old thread object, which
		// may be deleted below.
		std::unique_lock<std::shared_mutex> life(m_threadlock);
		if (m_thread != nullptr) {
			if (m_thread->is_running() && !m_thread->is_ended())
				return ZELOERR_NOWRECORDING;
			// A recording that ended by itself and was never stopped.
			delete m_thread;
			m_thread = nullptr;
		}
	}
	// Set up while m_thread is still null: requests made meanwhile fail instead of reaching a
	// half-prepared thread, and a failed setup only has to delete the local object.
	qThreadRecord_v100 *thread = new qThreadRecord_v100(this);
	if (m_target.load() != nullptr)
		thread->set_callback(m_target.load());
	int r = thread->set_recordparam(param, marker, metablockbytes);
	if (r >= 0)
		r = thread->create();
	if (r < 0) {
		delete thread;
		return r;
	}
	std::unique_lock<std::shared_mutex> life(m_threadlock);
	m_thread = thread;
	return 1;
}

int zepixrec_v100::writeimage(void *data, int size)
{
	// Shared, so requests do not shut each other out; they wait only while a start, stop or
	// destruction holds the lock exclusively.
	std::shared_lock<std::shared_mutex> life(m_threadlock);
	if (m_thread == nullptr || !m_thread->queue_write(data, size))
		return ZELOERR_FAILEDWRITEDATA;
	return 1;
}

int zepixrec_v100::writeimage(int index, const char *metablock, int bytes)
{
	std::shared_lock<std::shared_mutex> life(m_threadlock);
	if (m_thread == nullptr || !m_thread->queue_write(index, metablock, bytes))
		return ZELOERR_FAILEDWRITEDATA;
	return 1;
}

int zepixrec_v100::writeimage(int index, const char *footer, int footerbytes, const char *metablock, int bytes)
{
	std::shared_lock<std::shared_mutex> life(m_threadlock);
	if (m_thread == nullptr || !m_thread->queue_write(index, footer, footerbytes, metablock, bytes))
		return ZELOERR_FAILEDWRITEDATA;
	return 1;
}

int zepixrec_v100::skipimage(int index)
{
	std::shared_lock<std::shared_mutex> life(m_threadlock);
	if (m_thread == nullptr || !m_thread->queue_skip(index))
		return ZELOERR_FAILEDWRITEDATA;
	return 1;
}

int zepixrec_v100::readimage(void *buffer, int size, int64_t position)
{
	zepixrec_readticket ticket;
	bool endprocess = false;
	{
		std::shared_lock<std::shared_mutex> life(m_threadlock);
		if (m_thread != nullptr && m_thread->is_running() && !m_thread->is_ended()) {
			if (m_thread->queue_read(position, buffer, size, &ticket)) {
				// Waiting with the lock held would keep stop_record from taking it exclusively.
				// From here on only the ticket is used, not the thread object.
				life.unlock();
				// The thread completes every read it takes, also the ones
				// it refuses, before it ends.
				return ticket.wait();
			}
			// A read refused during the end process is not lost: it waits below until the stop is
			// over and then goes to the file directly. A refusal at another time is an error.
			endprocess = m_thread->is_in_endprocess();
			if (!endprocess)
				return ZELOERR_FAILEDREADDATA;
		}
	}
	if (endprocess) {
		while (m_stopping.load())
			pause10ms();
	}
	return direct_read(buffer, size, position);
}

int zepixrec_v100::direct_read(void *buffer, int size, int64_t position)
{
	if (buffer == nullptr || size < 1 || position < 0)
		return ZELOERR_FAILEDREADDATA;
	const int r = setfileposition(position, 0);
	if (r < 0)
		return r;
	return readdata(buffer, size) < 0 ? ZELOERR_FAILEDREADDATA : 1;
}

int zepixrec_v100::stop_record()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	qThreadRecord_v100 *thread;
	{
		std::shared_lock<std::shared_mutex> life(m_threadlock);
		// The copy stays valid without m_threadlock, because m_thread is replaced or deleted only
		// under m_mutex, which is held to the end.
		thread = m_thread;
	}
	if (thread != nullptr && !thread->is_ended()) {
		m_stopping = true;
		thread->set_endevent();
		// Goes on only when the queue is empty and the event flag is down. A thread that then
		// reports its record ended is left to finish by itself; otherwise it is destroyed.
		while (!thread->is_queue_empty() || thread->is_set_eventflag())
			pause10ms();
		if (thread->is_record_ended()) {
			while (!thread->is_ended())
				pause10ms();
		} else {
			thread->destroy();
		}
		m_stopping = false;
	}
	// Once this lock is held no request is using the object, and with the pointer cleared none can
	// find it, so the delete runs unlocked. Without a recording `thread` is null and the delete
	// does nothing.
	std::unique_lock<std::shared_mutex> life(m_threadlock);
	m_thread = nullptr;
	life.unlock();
	delete thread;
	return 1;
}

bool zepixrec_v100::is_recording()
{
	std::shared_lock<std::shared_mutex> life(m_threadlock);
	return m_thread != nullptr && !m_thread->is_ended() && m_thread->is_running();
}

int zepixrec_v100::get_queuedreads()
{
	std::shared_lock<std::shared_mutex> life(m_threadlock);
	return m_thread != nullptr ? m_thread->get_queuedreads() : 0;
}

/*
 * File layer.
 */

int zepixrec_v100::setfileposition(int64_t position, int bythread)
{
	if (m_file == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	// A nonzero bythread skips the check, which would otherwise refuse positioning for the very
	// recording in progress.
	if (!bythread && is_recording())
		return ZELOERR_NOWRECORDING;
	return m_file->setposition(position);
}

int zepixrec_v100::writedata(const void *data, int64_t size)
{
	if (m_file == nullptr)
		return ZELOERR_INVALIDHANDLE;
	// An empty transfer succeeds before the pointer is looked at, so null with size 0 gives 1; a
	// missing file is still an error.
	if (size <= 0)
		return 1;
	if (data == nullptr)
		return ZELOERR_INVALIDPARAM;
	return m_file->write(data, size);
}

int zepixrec_v100::readdata(void *buffer, int64_t size)
{
	if (m_file == nullptr)
		return ZELOERR_INVALIDHANDLE;
	if (size <= 0)
		return 1;
	if (buffer == nullptr)
		return ZELOERR_INVALIDPARAM;
	return m_file->read(buffer, size);
}

int zepixrec_v100::writeclose(int64_t position)
{
	if (m_file == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	// A failed close keeps m_file, so get_lasterror can still ask it; after a successful one
	// get_lasterror answers 0.
	const int r = m_file->close(position);
	if (r < 0)
		return r;
	delete m_file;
	m_file = nullptr;
	return 1;
}

int zepixrec_v100::set_endoffile()
{
	if (m_file == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	if (is_recording())
		return ZELOERR_NOWRECORDING;
	return m_file->setend();
}

int zepixrec_v100::get_lasterror() const
{
	return m_file != nullptr ? m_file->last_error() : 0;
}

int zepixrec_v100::get_recording_src(int index, void **frame, int &bytes, uint32_t &frameindex)
{
	if (m_owner == nullptr)
		return ZELOERR_UNREACH;
	return m_owner->get_recording_src(index, frame, bytes, frameindex);
}

int zepixrec_v100::get_recording_srcmarker(int index, uint32_t &frameindex)
{
	if (m_owner == nullptr)
		return ZELOERR_UNREACH;
	return m_owner->get_recording_srcmarker(index, frameindex);
}
