// The recording file layer with faults on request.
#include "zepixfile_fault.h"

#include <chrono>

#include "qThread.h"
#include "zeloapi4.h"

namespace zelotest {

// Sets the flag under the lock and wakes all waiters: held writes and wait_waiting() sleep on the
// same condition variable, so waking just one could reach the wrong one.
void zepixfault::open_gate()
{
	std::lock_guard<std::mutex> l(lock);
	gated = false;
	changed.notify_all();
}

bool zepixfault::wait_waiting(int count, int limitms)
{
	std::unique_lock<std::mutex> l(lock);
	return changed.wait_for(l, std::chrono::milliseconds(limitms), [&] { return waiting >= count; });
}

zepixfile_fault::zepixfile_fault(std::shared_ptr<zepixfault> faults) : m_faults(std::move(faults))
{
}

int zepixfile_fault::setposition(int64_t position)
{
	const int r = m_plain.setposition(position);
	if (r > 0)
		m_position = position;
	return r;
}

int zepixfile_fault::write(const void *data, int64_t bytes)
{
	m_injected = 0;
	zepixfault &f = *m_faults;
	int nth = 0;
	// Other threads' writes leave nth at 0, so they skip the gate, the count and afterwrite, but
	// still meet the budget.
	if (qThread::in_qthread()) {
		std::unique_lock<std::mutex> l(f.lock);
		nth = ++f.framewrites;
		if (f.gated) {
			f.waiting++;
			f.changed.notify_all();
			// The wait gives up the lock, so the test can see the raised count and open the gate.
			f.changed.wait(l, [&] { return !f.gated; });
			f.waiting--;
		}
		// With failwrite 3, only write 3 fails; with failevery set too, writes 3, 4, 5 and on
		// fail.
		if (f.failwrite > 0 && (nth == f.failwrite || (f.failevery && nth > f.failwrite))) {
			m_injected = f.failcode;
			return ZELOERR_FAILEDWRITEDATA;
		}
	}
	{
		std::lock_guard<std::mutex> l(f.lock);
		// With a budget of 100 and the position at 90, 10 bytes pass and 11 fail, leaving the
		// position unmoved.
		if (f.budget > 0 && m_position + bytes > f.budget) {
			m_injected = ZEPIXFILE_ERROR_DISKFULL;
			return ZELOERR_FAILEDWRITEDATA;
		}
	}
	const int r = m_plain.write(data, bytes);
	if (r > 0)
		m_position += bytes;
	// Called after the lock is released, so the callback may itself take it.
	if (nth > 0 && f.afterwrite != nullptr)
		f.afterwrite(f.context, nth);
	return r;
}

int zepixfile_fault::read(void *buffer, int64_t bytes)
{
	m_injected = 0;
	const int r = m_plain.read(buffer, bytes);
	if (r > 0)
		m_position += bytes;
	return r;
}

int zepixfile_fault::setend()
{
	m_injected = 0;
	{
		std::lock_guard<std::mutex> l(m_faults->lock);
		if (m_faults->budget > 0 && m_position > m_faults->budget) {
			m_injected = ZEPIXFILE_ERROR_DISKFULL;
			return ZELOERR_FAILEDWRITEDATA;
		}
	}
	return m_plain.setend();
}

int zepixfile_fault::close(int64_t bytes)
{
	return m_plain.close(bytes);
}

int zepixfile_fault::last_error() const
{
	const int injected = m_injected.load();
	return injected != 0 ? injected : m_plain.last_error();
}

} // namespace zelotest
