// The back-focus calibration's worker: scores the frames of a sweep and
// measures the stage's backlash on its own thread while the view's copy
// path goes on. A request claims the worker before the view writes what the
// calculation reads, and one made while a calculation is pending or running
// is dropped; the view reads the done flag before it touches the records
// again. Ended cooperatively by
// its destructor.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "qThread.h"

class viewiidc;

class qThreadCalc : public qThread
{
public:
	explicit qThreadCalc(viewiidc *view);
	~qThreadCalc() override;

	// Claims the worker for a calculation: false while one is pending or
	// running. After a claim the caller sets up the request, then posts it.
	bool claim();
	// Posts the claimed calculation (signal 0).
	void signal0();
	int is_busy() const { return busy.load(std::memory_order_acquire); }
	int is_done() const { return done.load(std::memory_order_acquire); }
	// Before a new run sets up what the calculation reads: waits at most
	// `ms` milliseconds for a pending or running calculation to end, then
	// keeps the worker claimed so that nothing starts one meanwhile. False
	// (nothing claimed) when the calculation is still running.
	bool hold_idle(int ms);
	// Ends the hold with the done flag clear: the new run's results are
	// not there yet.
	void release_fresh();

protected:
	int on_signal(int n) override;

private:
	viewiidc *m_view;
	// Shared with the copy path: a claim sets busy and clears done; the end
	// of the calculation sets done after the results are written, then
	// frees the worker.
	std::atomic<int32_t> busy{ 0 };
	std::atomic<int32_t> done{ 0 };
	// The end of a calculation, for hold_idle.
	std::mutex m_endlock;
	std::condition_variable m_ended;
};
