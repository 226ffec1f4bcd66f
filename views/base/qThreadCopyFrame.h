/*
 * Copy thread of a grabber-backed view: copies filled capture buffers into
 * the device's frames away from the grabber's capture thread.
 *
 * Signal 0 runs plain frame copies of the queued views, signal 1 direct
 * copies of queued {view, destination, source} triples, signal 2 multi-lock
 * copies. Queues are bounded (16 entries) and never allocate; a view already
 * queued is not queued twice, so a burst of callbacks coalesces into one run.
 */
#pragma once

#include <atomic>
#include <thread>

#include "qThread.h"
#include "syncEvent.h"
#include "syncMutex.h"

class viewbase;

template <typename T>
struct que_ptr {
	enum { CAPACITY = 16 };
	syncMutex lock;
	T entries[CAPACITY];
	int count;
	int accept;

	que_ptr() : entries(), count(0), accept(1) { lock.create(); }
};

struct copyframe_direct {
	viewbase *view;
	void *dst;
	void *src;
};

struct var_qThreadCopyFrame {
	viewbase *owner;
	syncEvent done; /* manual reset: reset while a run is in progress */
	std::atomic<int> enabled;
	que_ptr<viewbase *> plain;
	que_ptr<copyframe_direct> direct;
	que_ptr<viewbase *> multilock;
	std::atomic<std::thread::id> worker; /* the thread that runs the copies */
};

class qThreadCopyFrame : public qThread
{
public:
	explicit qThreadCopyFrame(viewbase *owner);
	~qThreadCopyFrame() override;

	/* Queue a plain (signal 0) or multi-lock (signal 2) copy run for view;
	 * 1 when signalled, 0 when the queue is full or closed. */
	int append_copyframe(viewbase *view);
	int append_copyframemultilock(viewbase *view);
	int append_copyframedirect(viewbase *view, void *dst, void *src);

	/* Runs are refused while disabled. The grabber is started before the
	 * thread is enabled: enabling runs the plain and multi-lock copies
	 * queued meanwhile, or a capture whose frames all came in between
	 * (a short snap) would never be copied. */
	void enable_copyframe(int on);
	int is_enabled() const { return m_var.enabled; }
	/* Waits for the current run to end; 0 when it has ended. A run that
	 * ends the capture stops the device before it ends: a stop that waited
	 * for the run is never followed by that run's stop, which would end
	 * the next capture. On the copy thread itself (the run's own stop)
	 * there is nothing to wait for. */
	int wait_copyframe(int ms = -1);

protected:
	void on_create() override;
	int on_signal(int i) override;

private:
	int append_view(que_ptr<viewbase *> &q, viewbase *view, int sig);
	void run_plain();
	void run_direct();
	void run_multilock();
	void stop_and_idle(viewbase *view);

	var_qThreadCopyFrame m_var;
};
