#include "copythread_dbin_verticalline.h"

#include <chrono>

#include "binningsum.h"

copythread_dbin_verticalline::copythread_dbin_verticalline()
	: qThread(1)
{
	setThreadName("copythread_dbin_verticalline");
}

copythread_dbin_verticalline::~copythread_dbin_verticalline()
{
	destroy();
}

bool copythread_dbin_verticalline::start()
{
	m_running = create() != 0;
	return m_running;
}

int copythread_dbin_verticalline::on_signal(int i)
{
	if (i != 0)
		return 1;
	binning_sum_row(m_job.dst, m_job.src, m_job.pixels, m_job.pixstep, m_job.offsets, m_job.n);
	std::lock_guard<std::mutex> l(m_donemutex);
	m_done = 1;
	m_donecond.notify_all();
	return 1;
}

int copythread_dbin_verticalline::copy_frame(uint16_t *dst, const uint8_t *src, int32_t pixels,
					     int32_t pixstep, const int32_t *offsets, int32_t n)
{
	/* The job mutex is held until wait_finish collects the job, so a second
	 * job cannot overwrite one the worker is still reading. */
	m_jobmutex.lock();
	m_held = true;
	{
		std::lock_guard<std::mutex> l(m_donemutex);
		m_done = 0;
	}
	m_job.dst = dst;
	m_job.src = src;
	m_job.pixels = pixels;
	m_job.pixstep = pixstep;
	m_job.offsets = offsets;
	m_job.n = n;
	signal(0);
	return 1;
}

int copythread_dbin_verticalline::wait_finish()
{
	if (!m_held)
		return 1;
	{
		std::unique_lock<std::mutex> l(m_donemutex);
		/* A thread that has ended will not finish the job: stop waiting
		 * for it then rather than hang. */
		while (!m_donecond.wait_for(l, std::chrono::milliseconds(100), [this] { return m_done != 0; })) {
			if (is_destroyed())
				break;
		}
		m_done = 0;
	}
	m_held = false;
	m_jobmutex.unlock();
	return 1;
}
