/*
 * Status thread of a gen-1 camera-side correction: polls the camera's "SR"
 * status every 100 ms while a correction runs and has the view end the
 * correction on an end code. Started for each correction (a thread object
 * of its own when the last correction's one still sleeps its last poll
 * period, pollthreads); destroy ends it cooperatively at its next sleep (an
 * exchange in progress frees the serial lock as it unwinds), and it holds
 * no lock of its own.
 */
#pragma once

#include "qThreadPoll.h"

class viewvexor;

class qThreadGetStatus : public qThreadPoll
{
public:
	explicit qThreadGetStatus(viewvexor *owner);
	~qThreadGetStatus() override;

	void on_create() override;
	int main() override;

private:
	viewvexor *m_owner; // not owned
};
