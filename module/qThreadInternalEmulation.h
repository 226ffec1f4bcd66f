/*
 * Thread that fires emulated software triggers for a device, so that the
 * firing never runs on the view's capture thread. Signals that arrive while
 * it is firing count as one more firing afterwards.
 */
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class zelobase;

class qThreadInternalEmulation
{
public:
	explicit qThreadInternalEmulation(zelobase *device);
	virtual ~qThreadInternalEmulation();

	/* Starts the thread when it is not running; answers 1. */
	int create();
	void set_priority(int priority);
	/* Ends the thread cooperatively and joins it. */
	void destroy(int mode = 0);
	bool is_running() const { return m_thread.joinable(); }

	/* Asks the thread to fire one trigger; returns at once. */
	void firetrigger();

protected:
	virtual int on_signal(int index);

private:
	struct holder {
		zelobase *device;
	};

	void run();

	holder *m_holder;
	std::thread m_thread;
	std::mutex m_mutex;
	std::condition_variable m_cond;
	bool m_terminate;
	bool m_signal;
};
