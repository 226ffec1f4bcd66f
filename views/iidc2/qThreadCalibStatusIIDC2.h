// The calibration-status thread of the USB3 IIDC2 views: while the camera
// runs a background or shading calibration it asks the view for the
// calibration's state every 100 ms and, once it has ended, lets the view
// finish it. The view ends the thread early with destroy (capture stop),
// which ends it at its sleep without a finish. A calibration started while
// the last one's thread sleeps its last poll period gets a thread object
// of its own (pollthreads).
#pragma once

#include "qThreadPoll.h"

class viewiidc2base;

class qThreadCalibStatusIIDC2 : public qThreadPoll
{
public:
	explicit qThreadCalibStatusIIDC2(viewiidc2base *view);

protected:
	int main() override;
	void on_create() override;

private:
	viewiidc2base *m_view;
};
