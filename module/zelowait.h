/*
 * Wait handles and the device's wait hub.
 *
 * ZELOWAIT is what zelowait_open hands to the application: it names the
 * device whose events it waits for and carries the block through which
 * zelowait_abort wakes a waiting call. Every handle is registered in a
 * process-wide registry and checked against it before use.
 *
 * zelowait is the device side: 24 events and timers signalled from the
 * view's threads, the two lost-frame timers, and the wait itself.
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "waitmgr.h"

class zelobase;

class ZELOWAIT
{
public:
	explicit ZELOWAIT(zelobase *device);
	~ZELOWAIT();

	int is_valid();
	zelobase *get_zelobase();
	zelowait_abortblock *get_habort();
	void reset_habort();
	int abort_wait();

	/*
	 * Safe use from the proxy: acquire() checks the registry, clears the
	 * abort mark and takes the handle for one wait (null device or unknown
	 * handle: false); release() gives it back. close() unregisters the handle, wakes a waiting call
	 * and frees the handle only after that call has left.
	 */
	static bool acquire(ZELOWAIT *handle, zelobase *&device);
	static void release(ZELOWAIT *handle);
	static int close(ZELOWAIT *handle);
	/* Aborts the waiting call of a registered handle; 0 for any other pointer. */
	static int abort(ZELOWAIT *handle);
	static bool registered(const ZELOWAIT *handle);

	/*
	 * A device that goes away clears itself from every handle, wakes the
	 * calls that wait on it and returns when none of them is inside it.
	 */
	static void forget_device(zelobase *device);

	/*
	 * Builds the process-wide wait state (handle registry, hub condition,
	 * global mutex) now. The module object calls it from its constructor so
	 * that this state is destroyed after the module, whose teardown deletes
	 * the devices and so still needs it.
	 */
	static void setup_process_state();

private:
	zelowait_abortblock m_abort;
	zelobase *m_device;
	int m_users;
};

class zelowait
{
public:
	explicit zelowait(zelobase *device);
	~zelowait();

	void on_open(int delayed);
	void on_close();
	/*
	 * The device is closing: waiting calls wake with "abort" and new ones
	 * answer it at once, until on_close() or resume_calls().
	 */
	void abort_calls();
	void resume_calls();
	void on_start_capture(double delay);
	void on_stop_capture();
	void on_zeloerr(int code);
	void on_framestart();
	void on_vvalidbegin();
	void on_frameend();
	void on_cycleend();
	void on_captureend();
	void on_reloadframe();
	void on_invalidimage();
	void on_dataend();
	void on_resumed();
	void on_disconnected();
	void on_refreshing();
	void on_refreshed();
	void on_recordend();
	void on_recordwarning();
	void on_recordmissed();
	void on_recordfulldisk();
	void on_failedrecordimg();
	void on_recordskip();
	void on_recordimage();

	void prepare_lostframe(double seconds, unsigned timing);
	void prepare_presetting_lostframetimer(double seconds, unsigned timing, int &last, int &active);
	void cancel_presetting_lostframetimer(int last, int active);
	void clear_lostframetimer();
	void on_lostframe();
	void on_canceltrigger();
	void on_stopinternalemulation();
	void reset_lostframeparam();

	void entercritical_transferinfo();
	void leavecritical_transferinfo();

	/* Outcome codes of wait(). */
	enum {
		CODE_ABORT = 1,
		CODE_LOSTFRAME = 2,
		CODE_ERROR = 3,
		CODE_INVALIDIMAGE = 10,
		CODE_DISCONNECTED = 21,
		CODE_TIMEOUT = 22,
	};
	static constexpr int TIMEOUT_INFINITE = (int)0x80000000;

	/* Waits for any event of mask; answers an outcome code (event codes 4..9, 11..20). */
	int wait(uint32_t &mask, int timeout, zelowait_abortblock *block);
	int get_zeloerr();
	/* Calls inside wait() now: past its check of the hub, so a close or
	 * an abort from here on ends them. Lets a test know that a waiter
	 * has begun before it closes under it. */
	int waiting_calls();
	/* How the sleeps of this hub's waiting calls have ended so far, for
	 * tests: the calls asleep now, the sleeps a notice woke and those that
	 * ran to the end of their slice. */
	void sleeps(int &asleep, unsigned &woken, unsigned &sliceends);

	void set_lostframe_switch(int on) { m_lostframe_switch = on; }
	zelobase *get_device() const { return m_device; }
	bool is_open();

	/*
	 * Result of a wait for its outcome code: an event writes its bit into
	 * events and answers 1; the others answer their error (a lost frame
	 * with missing-frame trouble, the stored error for the error notice).
	 */
	static int result_of_code(int code, uint32_t &events, bool missingframe_trouble, int zeloerr);

	/* Event bit of an event outcome code, 0 for the others. */
	static uint32_t eventbit_of_code(int code);

private:
	void signal_slot(int slot);
	zelowait_timer *timer(int slot);

	var_zelowait *m_state;
	zelobase *m_device;
	double m_delayedtime;
	int m_delayedmode;
	int m_lostframe_switch;
	// When a frame clears the lost-frame timer: set by the application's
	// trigger, read by the grabber's frame events.
	std::atomic<int> m_clearingtiming;
};
