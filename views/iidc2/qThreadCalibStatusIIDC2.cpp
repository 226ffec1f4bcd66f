// The calibration-status thread: 100 ms polls of the view's calibration
// state, then the view's finish.
#include "qThreadCalibStatusIIDC2.h"

#include "viewiidc2base.h"

namespace {

constexpr int POLL_MS = 100;

} // namespace

qThreadCalibStatusIIDC2::qThreadCalibStatusIIDC2(viewiidc2base *view) : m_view(view)
{
}

void qThreadCalibStatusIIDC2::on_create()
{
	qThreadPoll::on_create();
}

int qThreadCalibStatusIIDC2::main()
{
	// No lock is held across a sleep: a destroy ends the thread there.
	for (;;) {
		const int status = m_view->get_calibration_status();
		if (status != 0) {
			m_view->finish_correction_processing(status == 1);
			ended_run();
			m_view->calibstatus_sleep(POLL_MS);
			return 0;
		}
		m_view->calibstatus_sleep(POLL_MS);
	}
}
