/*
 * Software-trigger emulation: the queue of the frames that follow a fire,
 * the fire's wait for a frame start and the two frame hooks.
 */
#include "softtrigemulation.h"

#include "tavoclock.h"

namespace {

enum { RESET_POLL_MS = 10 };

struct hold {
	syncMutex &m;
	explicit hold(syncMutex &mutex) : m(mutex) { m.lock(); }
	~hold() { m.unlock(); }
};

} // namespace

softtrigemulation::softtrigemulation(tavoclock *const *clock)
	: m_clock(clock), m_slots{}, m_read(0), m_write(0), m_full(0)
{
	m_lock.create();
	m_vvalidbegin.use_manualreset(1);
	m_vvalidbegin.create();
}

softtrigemulation::~softtrigemulation()
{
	m_vvalidbegin.destroy();
	m_lock.destroy();
}

int softtrigemulation::push_validframeindex(int index)
{
	hold h(m_lock);
	if (m_full)
		return 0;
	m_slots[m_write] = index;
	m_write = (m_write + 1) % SLOTS;
	m_full = m_write == m_read;
	return 1;
}

int softtrigemulation::front_validframeindex(int &index)
{
	hold h(m_lock);
	if (!m_full && m_read == m_write)
		return 0;
	index = m_slots[m_read];
	return 1;
}

int softtrigemulation::pop_validframeindex(int &index)
{
	hold h(m_lock);
	if (!m_full && m_read == m_write)
		return 0;
	index = m_slots[m_read];
	m_read = (m_read + 1) % SLOTS;
	m_full = 0;
	return 1;
}

int softtrigemulation::is_empty_validframe()
{
	hold h(m_lock);
	return !m_full && m_read == m_write;
}

int softtrigemulation::count_of_queue_validframe()
{
	hold h(m_lock);
	if (m_full)
		return SLOTS;
	const int n = m_write - m_read;
	return n < 0 ? n + SLOTS : n;
}

void softtrigemulation::reset_param()
{
	/* A waiting fire returns as if a frame had started; the event stays
	 * set until the fire has left its wait. */
	while (m_inwait.load()) {
		m_waiting.store(0);
		set_eventVValidBegin();
		(*m_clock)->sleep(RESET_POLL_MS);
	}
	m_waiting.store(0);
	{
		hold h(m_lock);
		m_read = m_write = m_full = 0;
	}
	m_starts.store(0);
	m_copies.store(0);
	reset_eventVValidBegin();
}

int softtrigemulation::wait_starting_exposure(int ms)
{
	m_inwait.fetch_add(1);
	reset_eventVValidBegin();
	m_waiting.store(1);
	const int r = wait_eventVValidBegin(ms);
	if (r != 0)
		m_waiting.store(0);
	m_inwait.fetch_sub(1);
	return r == 0;
}

int softtrigemulation::on_vvalidbegin()
{
	const int start = m_starts.fetch_add(1) + 1;
	int expected = 1;
	if (m_waiting.compare_exchange_strong(expected, 0)) {
		/* The frame after the one starting now is the fire's. */
		push_validframeindex(start + 1);
		set_eventVValidBegin();
	}
	int head = 0;
	return front_validframeindex(head) && head == start;
}

int softtrigemulation::on_copied_frame()
{
	const int copied = m_copies.fetch_add(1) + 1;
	hold h(m_lock);
	if (!m_full && m_read == m_write)
		return 0;
	if (m_slots[m_read] != copied)
		return 0;
	m_read = (m_read + 1) % SLOTS;
	m_full = 0;
	return 1;
}
