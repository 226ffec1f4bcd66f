// The back-focus calibration's worker: scores the frames of a sweep and
// measures the stage's backlash on its own thread while the view's copy
// path goes on. A request made while it is busy is dropped; the view reads
// the done flag before it touches the records again. Ended cooperatively by
// its destructor.
#pragma once

#include <atomic>

#include "qThread.h"

class viewiidc;

class qThreadCalc : public qThread
{
public:
	explicit qThreadCalc(viewiidc *view);
	~qThreadCalc() override;

	// Asks for a calculation unless one runs (signal 0).
	void signal0();
	int is_busy() const { return busy.load(std::memory_order_acquire); }
	int is_done() const { return done.load(std::memory_order_acquire); }

protected:
	int on_signal(int n) override;

private:
	viewiidc *m_view;
	// Shared with the copy path: the request clears done, the end of the
	// calculation sets it after the results are written.
	std::atomic<int32_t> busy{ 0 };
	std::atomic<int32_t> done{ 0 };
};
