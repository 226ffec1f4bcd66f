/*
 * Software-trigger emulation of the TAVO cameras that have no software
 * trigger: the camera runs on its internal trigger and the view delivers
 * only the frame that follows each software fire.
 *
 * Threads: a fire waits on the application's thread (wait_starting_exposure),
 * the frame starts arrive on the grabber's capture thread (on_vvalidbegin)
 * and the copied frames on the copy thread (on_copied_frame). The queue of
 * the frames to deliver is guarded by its mutex; the counters and the
 * waiting mark are atomic; the V-valid-begin event hands a frame start to
 * the waiting fire.
 */
#pragma once

#include <stdint.h>

#include <atomic>

#include "syncEvent.h"
#include "syncMutex.h"

class tavoclock;

class softtrigemulation
{
public:
	/* `clock` points at the owner's clock pointer, which a test may replace. */
	explicit softtrigemulation(tavoclock *const *clock);
	~softtrigemulation();

	softtrigemulation(const softtrigemulation &) = delete;
	softtrigemulation &operator=(const softtrigemulation &) = delete;

	/* Set by the trigger-source setter: SOFTWARE on a model that emulates it. */
	std::atomic<int32_t> enabled{0};

	/* The queue of frame numbers to deliver (three at most). */
	int push_validframeindex(int index);
	int front_validframeindex(int &index);
	int pop_validframeindex(int &index);
	int is_empty_validframe();
	int count_of_queue_validframe();

	void set_eventVValidBegin() { m_vvalidbegin.setevent(); }
	void reset_eventVValidBegin() { m_vvalidbegin.resetevent(); }
	int wait_eventVValidBegin(int ms) { return m_vvalidbegin.wait(ms); }

	/* Releases a waiting fire, then clears the queue and the counts. */
	void reset_param();
	/* A fire: waits for the next frame start (ms < 0: no time-out);
	 * 1 one came, 0 time-out. */
	int wait_starting_exposure(int ms);
	/* 1 when the frame now starting is the head of the queue. */
	int on_vvalidbegin();
	/* 1 when the copied frame is the head (it is then taken off). */
	int on_copied_frame();
	int is_waiting() const { return m_waiting.load(); }

private:
	enum { SLOTS = 3 };
	tavoclock *const *m_clock;
	syncMutex m_lock;
	syncEvent m_vvalidbegin;
	int32_t m_slots[SLOTS];
	int32_t m_read, m_write, m_full;
	std::atomic<int32_t> m_waiting{0};
	std::atomic<int32_t> m_inwait{0};	// fires inside their wait
	std::atomic<int32_t> m_starts{0};
	std::atomic<int32_t> m_copies{0};
};
