/*
 * Runs the owner's copy_data on a thread of its own, once for each signal handled.
 */
#include "qThreadCopyData.h"

#include "viewgrab.h"

qThreadCopyData::qThreadCopyData(viewgrab *owner)
	: qThread(1), m_owner(owner)
{
}

qThreadCopyData::~qThreadCopyData()
{
	destroy(0);
}

void qThreadCopyData::on_create()
{
	setThreadName("qThreadCopyData");
	set_thread_priority(2);
}

int qThreadCopyData::on_signal(int)
{
	m_owner->copy_data(0);
	return 1;
}
