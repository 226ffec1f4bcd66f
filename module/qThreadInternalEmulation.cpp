/* Emulated software triggers, fired on a thread of their own. */
#include "qThreadInternalEmulation.h"

#include "cboundary.h"
#include "zelobase.h"

qThreadInternalEmulation::qThreadInternalEmulation(zelobase *device)
	: m_holder(new holder{ device }), m_terminate(false), m_signal(false)
{
}

qThreadInternalEmulation::~qThreadInternalEmulation()
{
	destroy();
	delete m_holder;
}

int qThreadInternalEmulation::create()
{
	if (m_thread.joinable())
		return 1;
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_terminate = false;
		m_signal = false;
	}
	m_thread = std::thread([this] { cboundary_run("internal trigger", [this] { run(); }); });
	return 1;
}

void qThreadInternalEmulation::set_priority(int)
{
	/* Normal scheduling: the firing only hands a trigger to the view. */
}

void qThreadInternalEmulation::destroy(int)
{
	if (!m_thread.joinable())
		return;
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_terminate = true;
	}
	m_cond.notify_all();
	m_thread.join();
}

void qThreadInternalEmulation::firetrigger()
{
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_signal = true;
	}
	m_cond.notify_all();
}

int qThreadInternalEmulation::on_signal(int)
{
	m_holder->device->firetrigger(1, 0);
	return 1;
}

void qThreadInternalEmulation::run()
{
	std::unique_lock<std::mutex> lock(m_mutex);
	for (;;) {
		m_cond.wait(lock, [this] { return m_terminate || m_signal; });
		if (m_terminate)
			return;
		/* Signals that come while firing count as one more firing. */
		m_signal = false;
		lock.unlock();
		int keep = on_signal(0);
		lock.lock();
		if (!keep)
			return;
	}
}
