/*
 * The polling thread's body runs the view's poll (viewvexor2base.cpp).
 */
#include "qThreadCalibStatus.h"

#include "viewvexor2base.h"

qThreadCalibStatus::qThreadCalibStatus(viewvexor2base *view) : m_view(view)
{
}

qThreadCalibStatus::~qThreadCalibStatus()
{
	destroy();
	m_view = nullptr;
}

void qThreadCalibStatus::on_create()
{
	qThread::on_create();
}

int qThreadCalibStatus::main()
{
	if (m_view != nullptr)
		m_view->run_calibstatus_poll(this);
	return 0;
}
