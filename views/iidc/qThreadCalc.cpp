// The back-focus calibration's worker thread (see qThreadCalc.h).
#include "qThreadCalc.h"

#include "viewiidc.h"

qThreadCalc::qThreadCalc(viewiidc *view) : qThread(3), m_view(view) {}

qThreadCalc::~qThreadCalc()
{
	destroy();
}

void qThreadCalc::signal0()
{
	if (busy.load(std::memory_order_acquire))
		return;
	done.store(0, std::memory_order_release);
	signal(0);
}

int qThreadCalc::on_signal(int n)
{
	if (busy.load(std::memory_order_acquire))
		return 1;
	switch (n) {
	case 1:
		m_view->track_stagepos_forward();
		break;
	case 2:
		m_view->track_stagepos_backward();
		break;
	default:
		busy.store(1, std::memory_order_release);
		m_view->do_backfocuscalib_calculate();
		busy.store(0, std::memory_order_release);
		done.store(1, std::memory_order_release);
		break;
	}
	return 1;
}
