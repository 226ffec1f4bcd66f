/*
 * Status thread of a camera-side calibration run of the GenICam view: polls
 * the camera's calibration status every 100 ms until the run ends, then has
 * the view finish it. Started anew for each run; ended by qThread::destroy
 * (cooperatively, at its next sleep).
 */
#pragma once

#include "qThread.h"

class viewgenicam;

class qThreadCalibStatusGenicam : public qThread
{
public:
	explicit qThreadCalibStatusGenicam(viewgenicam *view);

	int main() override;

private:
	viewgenicam *m_view; // not owned
};
