/*
 * Delayed-event thread of a grabber-backed view: runs one view event after a
 * pause, so that an event the grabber reports too early (a frame end before
 * the camera has settled, an idle request) reaches the device later. Its
 * manual-reset event is clear while an event is pending; idle waits on it so
 * that an idle never overtakes a pending delayed frame event.
 */
#pragma once

#include <atomic>

#include "qThread.h"
#include "syncEvent.h"

class viewgrab;

class qThreadMakeDelay : public qThread
{
public:
	qThreadMakeDelay();
	~qThreadMakeDelay() override;

	/* Stores the event and signals the thread; code 17 leaves the event set. */
	void make_delay(viewgrab *target, int code, int delay_ms);
	int wait_done(int ms) { return m_done.wait(ms); }

protected:
	void on_create() override;
	int on_signal(int i) override;

private:
	std::atomic<viewgrab *> m_target;
	std::atomic<int> m_code;
	std::atomic<int> m_delay;
	syncEvent m_done;
};
