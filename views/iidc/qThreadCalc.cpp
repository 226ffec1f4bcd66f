// The back-focus calibration's worker thread (see qThreadCalc.h).
#include "qThreadCalc.h"

#include <chrono>

#include "viewiidc.h"

qThreadCalc::qThreadCalc(viewiidc *view) : qThread(3), m_view(view) {}

qThreadCalc::~qThreadCalc()
{
	destroy();
}

bool qThreadCalc::claim()
{
	int32_t idle = 0;
	if (!busy.compare_exchange_strong(idle, 1, std::memory_order_acq_rel))
		return false;
	done.store(0, std::memory_order_release);
	return true;
}

bool qThreadCalc::hold_idle(int ms)
{
	std::unique_lock<std::mutex> l(m_endlock);
	return m_ended.wait_for(l, std::chrono::milliseconds(ms), [this] {
		int32_t idle = 0;
		return busy.compare_exchange_strong(idle, 1, std::memory_order_acq_rel);
	});
}

void qThreadCalc::release_fresh()
{
	done.store(0, std::memory_order_release);
	busy.store(0, std::memory_order_release);
}

void qThreadCalc::signal0()
{
	signal(0);
}

int qThreadCalc::on_signal(int n)
{
	switch (n) {
	case 1:
		if (!busy.load(std::memory_order_acquire))
			m_view->track_stagepos_forward();
		break;
	case 2:
		if (!busy.load(std::memory_order_acquire))
			m_view->track_stagepos_backward();
		break;
	default:
		// Claimed by the request: done first, so a claim that follows the
		// release is never answered by this calculation's flag.
		m_view->do_backfocuscalib_calculate();
		{
			std::lock_guard<std::mutex> l(m_endlock);
			done.store(1, std::memory_order_release);
			busy.store(0, std::memory_order_release);
		}
		m_ended.notify_all();
		break;
	}
	return 1;
}
