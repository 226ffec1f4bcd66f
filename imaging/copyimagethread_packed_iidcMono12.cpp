/*
 * Runs packed-row jobs on a worker thread, one at a time. copyjob stores the job and signals the
 * thread, on_signal unpacks it and sets m_done, and wait_done lets the caller collect it. The job
 * record has a single slot, so a job must be collected before the next is submitted. With an owner
 * set, the signal runs the owner's work for m_index instead.
 */
#include "copyimagethread_packed_iidcMono12.h"

#include "copybands.h"

copyimagethread_packed_iidcMono12::copyimagethread_packed_iidcMono12()
	: qThread(1)
{
	setThreadName("copyimagethread_packed_iidcMono12");
	m_done.create();
}

copyimagethread_packed_iidcMono12::~copyimagethread_packed_iidcMono12()
{
	// The thread must stop first, as on_signal sets m_done.
	destroy();
	m_done.destroy();
}

int copyimagethread_packed_iidcMono12::create()
{
	int r = qThread::create();
	if (r) {
		set_thread_priority(1);
		m_running = true;
	}
	return r;
}

int copyimagethread_packed_iidcMono12::destroy(int unused)
{
	m_running = false;
	return qThread::destroy(unused);
}

int copyimagethread_packed_iidcMono12::on_signal(int i)
{
	if (i != 0)
		return 1;
	if (m_owner) {
		m_owner->work(m_index);
		return 1;
	}
	// An aborted job is skipped but still reports done, so its waiter is released.
	if (!m_abort.load())
		packedband_run(m_job, &m_abort);
	m_done.setevent();
	return 1;
}

int copyimagethread_packed_iidcMono12::copyframe(char *dst, int dstrowbytes,
						 const unsigned short *table_even,
						 const unsigned short *table_odd,
						 const char *first, const char *second, int pixels,
						 int rows, int pairstep, int rowstep)
{
	packedband job;
	job.dst = reinterpret_cast<uint8_t *>(dst);
	job.dstrowbytes = dstrowbytes;
	job.even = table_even;
	job.odd = table_odd;
	job.first = reinterpret_cast<const uint8_t *>(first);
	job.second = reinterpret_cast<const uint8_t *>(second);
	job.pixels = pixels;
	job.rows = rows;
	job.pairstep = pairstep;
	job.rowstep = rowstep;
	return copyjob(job);
}

int copyimagethread_packed_iidcMono12::copyjob(const packedband &job)
{
	m_job = job;
	m_abort.store(0);
	/* The event's lock orders the job record before the worker reads it. */
	signal(0);
	return 1;
}

bool copyimagethread_packed_iidcMono12::wait_done(int ms)
{
	return m_done.wait(ms) == SYNC_WAIT_OBJECT_0;
}

void copyimagethread_packed_iidcMono12::collect_late_job()
{
	abort_job();
	// Waiting in short steps lets the loop end when the thread is destroyed and the job will not
	// report done.
	while (!wait_done(100)) {
		if (is_destroyed())
			break;
	}
}

bool copyimagethread_packed_iidcMono12::is_running()
{
	return m_running && !is_destroyed();
}
