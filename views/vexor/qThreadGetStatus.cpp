/*
 * The status thread's body runs the view's poll (viewvexor_status.cpp).
 */
#include "qThreadGetStatus.h"

#include "viewvexor.h"

qThreadGetStatus::qThreadGetStatus(viewvexor *owner) : m_owner(owner)
{
}

qThreadGetStatus::~qThreadGetStatus()
{
	destroy();
}

void qThreadGetStatus::on_create()
{
	qThreadPoll::on_create();
}

int qThreadGetStatus::main()
{
	m_owner->run_status_poll(this);
	return 0;
}
