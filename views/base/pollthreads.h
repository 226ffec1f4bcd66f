/*
 * The polling threads of a view's camera-side runs, one thread object per
 * run. A run's poll ends the run itself when the camera says it is done and
 * then sleeps a last poll period before its thread ends; a new run started
 * in that period (its start is allowed as soon as the run has ended) gets a
 * thread object of its own instead of the create of the old one, which
 * would start nothing while the old body still runs. Threads are told to
 * end and joined apart: a start or a stop made under a lock that a poll
 * may take tells and leaves the join to collect, called where no such lock
 * is held. A thread is told to end only while it polls (a stop ended its
 * run) or once its body has ended its run (qThreadPoll::ended_run), never
 * in the middle of the run's end. No object is deleted before its body has
 * been joined. Whether a run's end is in progress can be asked
 * (is_ending_run): a view holds its next run back until that end is whole.
 */
#pragma once

#include <functional>
#include <mutex>
#include <vector>

class qThreadPoll;

class pollthreads
{
public:
	/* Makes a new, not started thread object for a run. */
	using maker = std::function<qThreadPoll *()>;

	explicit pollthreads(maker make);
	/* Ends and joins every thread (stop). */
	~pollthreads();

	pollthreads(const pollthreads &) = delete;
	pollthreads &operator=(const pollthreads &) = delete;

	/* The thread of the run started last (or the object the next run
	 * starts); valid until the next start, end or stop. */
	qThreadPoll *current();
	/* Starts the polling thread of a run begun just now; 0 when no thread
	 * could be started. Waits for no thread: the last run's thread, still
	 * in its last poll period, is put aside for collect. */
	int start();
	/* A stop ended the run: its thread is told to end, without a wait,
	 * and joined by the next collect. */
	void end();
	/* Joins the threads told to end (and those that ended their run
	 * meanwhile); a thread still ending its run is left for later, and
	 * so is the calling thread's own. */
	void collect();
	/* Ends every thread and waits for them: the view's destruction, which
	 * comes first, since the polls call into the view. */
	void stop();
	/* 1 while a thread is between the begin and the end of its run's end
	 * (qThreadPoll::ending_run, ended_run). Waits for nothing. */
	int is_ending_run();

private:
	/* Under m_lock: the set-aside threads whose body is over are deleted,
	 * those past their run's end are told to end. */
	void tidy_locked();

	maker m_make;
	/* Guards m_current and m_aside; never held while a thread is waited
	 * for (a poll's own stop collects too). */
	std::mutex m_lock;
	qThreadPoll *m_current;
	/* Threads of earlier runs not joined yet. */
	std::vector<qThreadPoll *> m_aside;
};
