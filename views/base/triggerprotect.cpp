#include "triggerprotect.h"

#include <math.h>

#include "qMisc.h"
#include "syncEvent.h"
#include "syncTimer.h"

triggerprotect::triggerprotect()
	: m_gate(new syncEvent), m_available(new syncTimer), m_waiting_next_framestart(0),
	  m_recover_tick(0), m_overlap_margin(0), m_extra_margin(3)
{
	// The gate stays signalled while the guard is in use; waiting on it
	// makes every query fail cleanly once the events are gone.
	m_gate->use_manualreset(1);
	m_gate->create();
	m_gate->setevent();
	m_available->use_manualreset(1);
	m_available->create();
}

triggerprotect::~triggerprotect()
{
	m_available->destroy();
	m_gate->destroy();
	delete m_available;
	delete m_gate;
}

uint64_t triggerprotect::gettick(int) const
{
	return qMisc::tickcount64();
}

// Seconds rounded up to whole milliseconds. Sums such as 0.020 + 0.005 land
// a hair above the exact value in binary; that must not cost a millisecond.
int32_t triggerprotect::ceil_ms(double seconds)
{
	return (int32_t)ceil(seconds * 1000 - 1e-7);
}

int32_t triggerprotect::margin_ms(double first, double second)
{
	const double shorter = first < second ? first : second;
	return ceil_ms(shorter);
}

int triggerprotect::tickcount_for_recover_trigger() const
{
	if (m_gate->wait(-1) != SYNC_WAIT_OBJECT_0)
		return 0;
	int64_t deadline;
	{
		std::lock_guard<std::mutex> hold(m_lock);
		if (m_recover_tick == 0)
			return 0;
		deadline = (int64_t)m_recover_tick - m_overlap_margin + m_extra_margin;
	}
	const int64_t remaining = deadline - (int64_t)gettick(0);
	if (remaining <= 0)
		return 0;
	return remaining < INT32_MAX ? (int)remaining : INT32_MAX;
}

void triggerprotect::update_trigger_available()
{
	if (m_gate->wait(0) == SYNC_WAIT_TIMEOUT) {
		m_available->resetevent();
		return;
	}
	const int remaining = tickcount_for_recover_trigger();
	if (remaining > 0)
		m_available->settimer(remaining);
	else
		m_available->setevent();
}

int triggerprotect::wait_until_recover_trigger()
{
	int remaining = tickcount_for_recover_trigger();
	if (remaining <= 0)
		return 1;
	while (remaining > 0) {
		// The available event's timer and the tick are different clocks:
		// a wait that times out right at the recover tick has waited
		// enough. Only the clock decides; a time-out with time still to go
		// waits for the rest.
		const int r = m_available->wait(remaining);
		if (r > 0xFF && r != SYNC_WAIT_TIMEOUT)
			return 0;
		remaining = tickcount_for_recover_trigger();
	}
	update_trigger_available();
	return 1;
}

void triggerprotect::update_overlap_margin(double first, double second)
{
	std::lock_guard<std::mutex> hold(m_lock);
	m_overlap_margin = margin_ms(first, second);
}

void triggerprotect::on_firetrigger(double first, double second, double, double recovery)
{
	{
		std::lock_guard<std::mutex> hold(m_lock);
		m_waiting_next_framestart = 1;
		const uint64_t now = gettick(1);
		m_overlap_margin = margin_ms(first, second);
		if (recovery > 0)
			m_recover_tick = (uint64_t)((int64_t)now + ceil_ms(second + recovery));
	}
	update_trigger_available();
}

void triggerprotect::reset_tickcount()
{
	std::lock_guard<std::mutex> hold(m_lock);
	m_recover_tick = 0;
	m_waiting_next_framestart = 0;
}

void triggerprotect::reset_waiting_next_vvalidbegin()
{
	std::lock_guard<std::mutex> hold(m_lock);
	m_waiting_next_framestart = 0;
}

int triggerprotect::is_waiting_next_vvalidbegin() const
{
	std::lock_guard<std::mutex> hold(m_lock);
	return m_waiting_next_framestart;
}

syncEvent *triggerprotect::get_available_event() const
{
	return m_available;
}
