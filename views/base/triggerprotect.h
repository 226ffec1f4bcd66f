/*
 * Guard for cameras that must recover before they take the next trigger.
 *
 * A fired trigger sets the tick from which the next one is allowed (the
 * monotonic clock's milliseconds, so that a fire of any age and a step of
 * the time of day leave the answer right); callers
 * ask how long remains, wait for it, or wait on the "available" event, which
 * becomes signalled when triggering is allowed again. One thread fires while
 * others wait, so the tick state is kept under a lock of its own; the lock is
 * never held across a wait.
 */
#pragma once

#include <stdint.h>

#include <mutex>

class syncEvent;
class syncTimer;

class triggerprotect
{
public:
	triggerprotect();
	virtual ~triggerprotect();

	triggerprotect(const triggerprotect &) = delete;
	triggerprotect &operator=(const triggerprotect &) = delete;

	/* Milliseconds still to wait before the next trigger; 0 when none. */
	int tickcount_for_recover_trigger() const;
	void update_trigger_available();
	/* 1 when triggering is allowed, 0 when the wait failed. */
	int wait_until_recover_trigger();
	void update_overlap_margin(double first, double second);
	void on_firetrigger(double first, double second, double third, double recovery);
	void reset_tickcount();
	void reset_waiting_next_vvalidbegin();

	int is_waiting_next_vvalidbegin() const;
	syncEvent *get_available_event() const;

protected:
	/* Milliseconds of the monotonic clock; a test replaces the clock. */
	virtual uint64_t gettick(int flag) const;

private:
	static int32_t ceil_ms(double seconds);
	static int32_t margin_ms(double first, double second);

	syncEvent *m_gate;
	syncTimer *m_available;
	mutable std::mutex m_lock;
	int32_t m_waiting_next_framestart;
	uint64_t m_recover_tick;
	int32_t m_overlap_margin;
	int32_t m_extra_margin;
};
