/*
 * The polling threads of a view's camera-side runs (see pollthreads.h).
 */
#include "pollthreads.h"

#include "qThreadPoll.h"

pollthreads::pollthreads(maker make) : m_make(std::move(make)), m_current(nullptr)
{
	m_current = m_make();
}

pollthreads::~pollthreads()
{
	stop();
	delete m_current;
}

qThreadPoll *pollthreads::current()
{
	std::lock_guard<std::mutex> lock(m_lock);
	return m_current;
}

void pollthreads::tidy_locked()
{
	for (size_t i = 0; i < m_aside.size();) {
		qThreadPoll *t = m_aside[i];
		if (t->wait_destroyed(0)) {
			delete t;
			m_aside.erase(m_aside.begin() + (long)i);
			continue;
		}
		/* Only its last sleep is left: cut short. */
		if (t->has_ended_run())
			t->ask_end();
		i++;
	}
}

int pollthreads::start()
{
	std::lock_guard<std::mutex> lock(m_lock);
	tidy_locked();
	/* Still running: its poll ended the last run itself (a stop ends and
	 * replaces the thread it ends), and it sleeps a last poll period or is
	 * still ending that run. It ends by itself; this run gets a thread of
	 * its own. */
	if (!m_current->wait_destroyed(0)) {
		if (m_current->has_ended_run())
			m_current->ask_end();
		m_aside.push_back(m_current);
		m_current = m_make();
	}
	return m_current->create();
}

void pollthreads::end()
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (m_current->wait_destroyed(0))
		return; /* never started, or over */
	m_current->ask_end();
	m_aside.push_back(m_current);
	m_current = m_make();
}

void pollthreads::collect()
{
	/* Those left stay in the set meanwhile: is_ending_run still sees a
	 * thread that is ending its run. */
	std::vector<qThreadPoll *> joining;
	{
		std::lock_guard<std::mutex> lock(m_lock);
		tidy_locked();
		for (size_t i = 0; i < m_aside.size();) {
			qThreadPoll *t = m_aside[i];
			/* A poll whose run's end stops the capture cannot wait for
			 * its own end; one still ending its run is not cut short. */
			if (t->is_calling_thread() || !t->is_destroyed()) {
				i++;
				continue;
			}
			joining.push_back(t);
			m_aside.erase(m_aside.begin() + (long)i);
		}
	}
	for (qThreadPoll *t : joining) {
		t->destroy();
		delete t;
	}
}

int pollthreads::is_ending_run()
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (m_current->is_ending_run())
		return 1;
	for (qThreadPoll *t : m_aside) {
		if (t->is_ending_run())
			return 1;
	}
	return 0;
}

void pollthreads::stop()
{
	std::vector<qThreadPoll *> aside;
	qThreadPoll *current;
	{
		std::lock_guard<std::mutex> lock(m_lock);
		aside.swap(m_aside);
		current = m_current;
	}
	for (qThreadPoll *t : aside) {
		t->destroy();
		delete t;
	}
	current->destroy();
}
