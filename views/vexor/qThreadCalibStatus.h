/*
 * Polling thread of a gen-2 camera-side calibration: asks the view for the
 * calibration's status every 100 ms while a dark or shading calibration
 * runs and has the view end it. Started for each calibration (a thread
 * object of its own when the last run's one still sleeps its last poll
 * period, pollthreads); ask_end and destroy end it cooperatively at its
 * next wait, and it holds no lock of the view.
 */
#pragma once

#include "qThreadPoll.h"

class viewvexor2base;

class qThreadCalibStatus : public qThreadPoll
{
public:
	explicit qThreadCalibStatus(viewvexor2base *view);
	~qThreadCalibStatus() override;

	void on_create() override;
	int main() override;

private:
	viewvexor2base *m_view; // not owned
};
