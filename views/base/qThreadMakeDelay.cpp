/*
 * Holds one pending event at a time: make_delay overwrites the target, code and delay, and the
 * signalled thread sleeps, then calls do_make_delay.
 */
#include "qThreadMakeDelay.h"

#include "qMisc.h"
#include "viewgrab.h"

qThreadMakeDelay::qThreadMakeDelay()
	: qThread(1), m_target(nullptr), m_code(0), m_delay(0)
{
	m_done.use_manualreset(1);
	m_done.create();
	m_done.setevent();
}

qThreadMakeDelay::~qThreadMakeDelay()
{
	destroy(0);
}

void qThreadMakeDelay::on_create()
{
	setThreadName("qThreadMakeDelay");
}

void qThreadMakeDelay::make_delay(viewgrab *target, int code, int delay_ms)
{
	if (code != 17)
		m_done.resetevent();
	m_target = target;
	m_code = code;
	m_delay = delay_ms;
	signal(0);
}

int qThreadMakeDelay::on_signal(int)
{
	viewgrab *target = m_target;
	const int code = m_code;
	if (target != nullptr) {
		if (m_delay != 0)
			qMisc::sleep(m_delay);
		// Cleared before the call, so that an event stored from inside do_make_delay is not wiped
		// afterwards.
		m_target = nullptr;
		target->do_make_delay(code);
	}
	if (code != 17)
		m_done.setevent();
	return 1;
}
