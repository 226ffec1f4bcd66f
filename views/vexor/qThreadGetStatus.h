/*
 * Status thread of a gen-1 camera-side correction: polls the camera's "SR"
 * status every 100 ms while a correction runs and has the view end the
 * correction on an end code. Started anew for each correction; destroy ends
 * it cooperatively at its next sleep (an exchange in progress frees the
 * serial lock as it unwinds), and it holds no lock of its own.
 */
#pragma once

#include "qThread.h"

class viewvexor;

class qThreadGetStatus : public qThread
{
public:
	explicit qThreadGetStatus(viewvexor *owner);
	~qThreadGetStatus() override;

	void on_create() override;
	int main() override;

private:
	viewvexor *m_owner; // not owned
};
