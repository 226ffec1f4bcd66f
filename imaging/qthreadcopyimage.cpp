/*
 * Unpacks one band of a packed frame on a worker thread: the caller stores a job and signals,
 * on_signal runs it through the owner's tables and sets the event the caller waits on.
 */
#include "qthreadcopyimage.h"

#include "imageprocess.h"

qthreadcopyimage::qthreadcopyimage(imageprocess *owner)
	: qThread(1), m_owner(owner)
{
	setThreadName("qthreadcopyimage");
	m_done.create();
}

qthreadcopyimage::~qthreadcopyimage()
{
	// The thread goes first because on_signal still uses m_done.
	destroy();
	m_done.destroy();
}

int qthreadcopyimage::create()
{
	int r = qThread::create();
	if (r) {
		m_created = true;
		set_thread_priority(1);
	}
	return r;
}

int qthreadcopyimage::destroy(int unused)
{
	m_created = false;
	return qThread::destroy(unused);
}

int qthreadcopyimage::on_signal(int i)
{
	if (i != 0)
		return 1;
	if (!m_abort.load())
		m_owner->unpack_mono12(m_job.dst, m_job.dst_rowbytes, m_job.src, m_job.src_rowbytes,
				       m_job.pixels, m_job.rows, m_job.x, m_job.y, &m_abort, m_job.end);
	// Set even when an abort skipped the unpacking, so a waiter is released either way.
	m_done.setevent();
	return 1;
}

int qthreadcopyimage::copy_packed_iidcmono12(void *dst, int dst_rowbytes, const char *src,
					     int src_rowbytes, int pixels, int rows, int x, int y,
					     IMAGEPROCESS_TYPE type, const char *end)
{
	m_job.dst = dst;
	m_job.dst_rowbytes = dst_rowbytes;
	m_job.src = src;
	m_job.src_rowbytes = src_rowbytes;
	m_job.pixels = pixels;
	m_job.rows = rows;
	m_job.x = x;
	m_job.y = y;
	m_job.type = type;
	m_job.end = end;
	// Cleared before the signal, or a leftover abort would skip this job. The fields have no lock,
	// so the previous job must have finished.
	m_abort.store(0);
	signal(0);
	return 1;
}

bool qthreadcopyimage::wait_done(int ms)
{
	return m_done.wait(ms) == SYNC_WAIT_OBJECT_0;
}

void qthreadcopyimage::collect_late_job()
{
	abort_job();
	// Waits in 100 ms slices, so a thread that ended without setting the event cannot hold the
	// caller forever.
	while (!wait_done(100)) {
		if (is_destroyed())
			break;
	}
}

bool qthreadcopyimage::is_running()
{
	return m_created && !is_destroyed();
}
