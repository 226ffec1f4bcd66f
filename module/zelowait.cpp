/* Wait handles, their registry, and the device's wait hub. */
#include "zelowait.h"

#include "zelowait_table.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <vector>

/* --- handle registry --- */

namespace {

struct waitregistry {
	std::mutex mutex;
	std::condition_variable left;
	std::vector<ZELOWAIT *> handles;

	waitregistry() { handles.reserve(16); }
	/* Handles still open when the module unloads or the program ends go, last first. */
	~waitregistry()
	{
		std::vector<ZELOWAIT *> rest;
		{
			std::lock_guard<std::mutex> lock(mutex);
			rest.swap(handles);
		}
		for (auto it = rest.rbegin(); it != rest.rend(); ++it)
			delete *it;
	}
};

waitregistry &registry()
{
	static waitregistry r;
	return r;
}

/* Hub users leave under the global mutex; closing waits for them here. */
std::condition_variable &hub_left()
{
	static std::condition_variable c;
	return c;
}

} // namespace

void ZELOWAIT::setup_process_state()
{
	/*
	 * Static objects end in the reverse order of their construction: the
	 * registry goes first (freeing the handles still open), then the hub's
	 * condition and the global mutex, and all of them after whatever called
	 * this had finished its own construction.
	 */
	zelowait_globalmutex();
	hub_left();
	registry();
}

ZELOWAIT::ZELOWAIT(zelobase *device) : m_device(device), m_users(0)
{
	zelowait_abortblock_create(m_abort);
	waitregistry &r = registry();
	std::lock_guard<std::mutex> lock(r.mutex);
	if (r.handles.size() == r.handles.capacity())
		r.handles.reserve(r.handles.capacity() + 16);
	r.handles.push_back(this);
}

ZELOWAIT::~ZELOWAIT()
{
	waitregistry &r = registry();
	{
		std::lock_guard<std::mutex> lock(r.mutex);
		auto it = std::find(r.handles.begin(), r.handles.end(), this);
		if (it != r.handles.end()) {
			*it = r.handles.back();
			r.handles.pop_back();
		}
	}
	zelowait_abortblock_delete(m_abort);
}

bool ZELOWAIT::registered(const ZELOWAIT *handle)
{
	waitregistry &r = registry();
	return std::find(r.handles.begin(), r.handles.end(), handle) != r.handles.end();
}

int ZELOWAIT::is_valid()
{
	std::lock_guard<std::mutex> lock(registry().mutex);
	return registered(this) ? 1 : 0;
}

zelobase *ZELOWAIT::get_zelobase()
{
	std::lock_guard<std::mutex> lock(registry().mutex);
	return m_device;
}

zelowait_abortblock *ZELOWAIT::get_habort()
{
	return &m_abort;
}

void ZELOWAIT::reset_habort()
{
	pthread_mutex_lock(m_abort.mutex);
	m_abort.abortmark = 0;
	pthread_mutex_unlock(m_abort.mutex);
}

int ZELOWAIT::abort_wait()
{
	pthread_mutex_lock(m_abort.mutex);
	m_abort.abortmark = 1;
	pthread_cond_broadcast(m_abort.cond);
	pthread_mutex_unlock(m_abort.mutex);
	return 1;
}

bool ZELOWAIT::acquire(ZELOWAIT *handle, zelobase *&device)
{
	waitregistry &r = registry();
	std::lock_guard<std::mutex> lock(r.mutex);
	if (handle == nullptr || !registered(handle) || handle->m_device == nullptr)
		return false;
	/*
	 * The wait starts with a cleared abort mark. Clearing it here, under the
	 * registry mutex, keeps the abort of a close or a departing device that
	 * comes after this point: cleared later, it would be lost and the close
	 * would wait for a waiter that never wakes.
	 */
	handle->reset_habort();
	/* One waiting call per handle. */
	handle->m_users++;
	device = handle->m_device;
	return true;
}

void ZELOWAIT::release(ZELOWAIT *handle)
{
	waitregistry &r = registry();
	std::lock_guard<std::mutex> lock(r.mutex);
	handle->m_users--;
	r.left.notify_all();
}

int ZELOWAIT::close(ZELOWAIT *handle)
{
	waitregistry &r = registry();
	{
		std::unique_lock<std::mutex> lock(r.mutex);
		auto it = std::find(r.handles.begin(), r.handles.end(), handle);
		if (handle == nullptr || it == r.handles.end())
			return 0;
		/* From here on the handle is invalid for every other caller. */
		*it = r.handles.back();
		r.handles.pop_back();
		handle->abort_wait();
		r.left.wait(lock, [handle] { return handle->m_users == 0; });
	}
	delete handle;
	return 1;
}

int ZELOWAIT::abort(ZELOWAIT *handle)
{
	std::lock_guard<std::mutex> lock(registry().mutex);
	if (handle == nullptr || !registered(handle))
		return 0;
	return handle->abort_wait();
}

void ZELOWAIT::forget_device(zelobase *device)
{
	waitregistry &r = registry();
	std::unique_lock<std::mutex> lock(r.mutex);
	std::vector<ZELOWAIT *> mine;
	for (ZELOWAIT *h : r.handles) {
		if (h->m_device == device) {
			h->m_device = nullptr;
			h->abort_wait();
			mine.push_back(h);
		}
	}
	r.left.wait(lock, [&mine] {
		for (ZELOWAIT *h : mine)
			if (h->m_users != 0)
				return false;
		return true;
	});
}

/* --- the device's wait hub --- */

namespace {

enum {
	SLOT_TIMER_A = 1,
	SLOT_TIMER_B = 2,
	SLOT_ERROR = 3,
	SLOT_VVALIDBEGIN = 4,
	SLOT_FRAMESTART = 5,
	SLOT_FRAMEEND = 6,
	SLOT_CYCLEEND = 7,
	SLOT_DELAYED_FRAMESTART = 8,
	SLOT_DELAYED_FRAMEEND = 9,
	SLOT_CAPTUREEND = 10,
	SLOT_RELOADFRAME = 11,
	SLOT_INVALIDIMAGE = 12,
	SLOT_DATAEND = 13,
	SLOT_RECORDEND = 14,
	SLOT_RECORDWARNING = 15,
	SLOT_RECORDMISSED = 16,
	SLOT_RECORDFULLDISK = 17,
	SLOT_FAILEDRECORDIMG = 18,
	SLOT_RECORDSKIP = 19,
	SLOT_RECORDIMAGE = 20,
	SLOT_REFRESHING = 21,
	SLOT_RESUMED = 22,
	SLOT_DISCONNECTED = 23,
};

} // namespace

uint32_t zelowait::eventbit_of_code(int code)
{
	for (const zelowait_maskdef *m = g_zelowait_masks; m->bit != 0; m++)
		if (m->code == code)
			return m->bit;
	return 0;
}

int zelowait::result_of_code(int code, uint32_t &events, bool missingframe_trouble, int zeloerr)
{
	switch (code) {
	case 0:
	case CODE_ABORT:
		return (int)0x80000102;
	case CODE_LOSTFRAME:
		return missingframe_trouble ? (int)0x80000F06 : (int)0x80000301;
	case CODE_ERROR:
		return zeloerr;
	case CODE_INVALIDIMAGE:
		return (int)0x80000321;
	case CODE_DISCONNECTED:
		return (int)0x80000F07;
	case CODE_TIMEOUT:
		return (int)0x80000106;
	default:
		break;
	}
	uint32_t bit = eventbit_of_code(code);
	if (bit == 0)
		return code;
	events = bit;
	return 1;
}

zelowait::zelowait(zelobase *device)
	: m_state(new var_zelowait), m_device(device), m_delayedtime(0), m_delayedmode(0),
	  m_lostframe_switch(1), m_clearingtiming(1)
{
}

zelowait::~zelowait()
{
	on_close();
	delete m_state;
}

bool zelowait::is_open()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	return m_state->objects[0] != nullptr && !m_state->closing;
}

zelowait_timer *zelowait::timer(int slot)
{
	return static_cast<zelowait_timer *>(m_state->objects[slot]);
}

namespace {

/* The hub's lock for a notice. Frame starts, V-valid begins and frame ends
 * come with every frame on the grabber's event or capture thread and the copy
 * thread, while the application's waits and the deliveries hold the lock for
 * microseconds at a time: a notice that finds it taken tries again for up to
 * NOTICE_SPIN before it sleeps, as a sleep and a wake-up cost the notifying
 * thread about as much again (tens of microseconds on a virtual machine), for
 * every frame. */
const std::chrono::microseconds NOTICE_SPIN(20);

std::unique_lock<std::mutex> frame_notice_lock()
{
	std::mutex &m = zelowait_globalmutex();
	if (m.try_lock())
		return std::unique_lock<std::mutex>(m, std::adopt_lock);
	const std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + NOTICE_SPIN;
	do {
		for (int i = 0; i < 32; i++) {
			if (m.try_lock())
				return std::unique_lock<std::mutex>(m, std::adopt_lock);
#if defined(__x86_64__) || defined(__i386__)
			__builtin_ia32_pause();
#endif
		}
	} while (std::chrono::steady_clock::now() < until);
	return std::unique_lock<std::mutex>(m);
}

} // namespace

void zelowait::signal_slot(int slot)
{
	/* An event still waiting in the signalled list takes a new signal as
	 * the one it holds: frame starts and V-valid begins nobody waits for
	 * pass here without the lock. */
	if (m_state->pending.load() & (1u << slot))
		return;
	std::unique_lock<std::mutex> lock = frame_notice_lock();
	/* Notices can still come from view threads after close. */
	if (m_state->objects[slot] != nullptr && !m_state->closing)
		m_state->objects[slot]->_signal();
}

void zelowait::on_open(int delayed)
{
	on_close();
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	for (int i = 0; i < var_zelowait::OBJECTS; i++) {
		const zelowait_slotdef &d = g_zelowait_slots[i];
		if (d.timer)
			m_state->objects[i] = new zelowait_timer(m_state, d.manual, nullptr, d.flag);
		else
			m_state->objects[i] = new zelowait_event(m_state, d.manual, 0, nullptr, d.flag);
	}
	/* Only events take the lock-free way of a repeated signal: a timer's
	 * signal also re-arms it. */
	for (int i = 0; i < var_zelowait::OBJECTS; i++)
		if (!g_zelowait_slots[i].timer)
			m_state->objects[i]->set_slot(i);
	m_state->transferinfo = new std::mutex;
	m_state->lastlostframe = -1;
	m_state->activelostframe = -1;
	m_state->zeloerr = 0;
	m_state->closing = false;
	m_delayedtime = 0;
	m_delayedmode = delayed;
}

void zelowait::on_close()
{
	std::unique_lock<std::mutex> lock(zelowait_globalmutex());
	if (m_state->objects[0] == nullptr)
		return;
	/* Wake every waiting call and free nothing until all have left. */
	m_state->closing = true;
	m_state->close_calls();
	hub_left().wait(lock, [this] { return m_state->users == 0; });
	for (auto &obj : m_state->objects) {
		obj->_reset_signal();
		delete obj;
		obj = nullptr;
	}
	delete m_state->transferinfo;
	m_state->transferinfo = nullptr;
	m_state->zeloerr = 0;
	m_state->lastlostframe = -1;
	m_state->activelostframe = -1;
	m_state->closing = false;
}

void zelowait::abort_calls()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	if (m_state->objects[0] == nullptr)
		return;
	m_state->closing = true;
	m_state->close_calls();
}

void zelowait::resume_calls()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	if (m_state->objects[0] != nullptr)
		m_state->closing = false;
}

void zelowait::on_start_capture(double delay)
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	if (m_state->objects[0] == nullptr)
		return;
	m_state->lastlostframe = -1;
	m_state->activelostframe = -1;
	for (int i = SLOT_TIMER_A; i < var_zelowait::OBJECTS; i++)
		m_state->objects[i]->_reset_signal();
	m_delayedtime = delay;
}

void zelowait::on_stop_capture()
{
}

void zelowait::on_zeloerr(int code)
{
	{
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		m_state->zeloerr = code;
	}
	signal_slot(SLOT_ERROR);
}

void zelowait::on_framestart()
{
	if (m_clearingtiming != 8)
		clear_lostframetimer();
	if (m_delayedmode) {
		if (is_open())
			timer(SLOT_DELAYED_FRAMESTART)->settimer(m_delayedtime);
	} else {
		signal_slot(SLOT_FRAMESTART);
	}
}

void zelowait::on_vvalidbegin()
{
	if (m_clearingtiming == 8)
		clear_lostframetimer();
	signal_slot(SLOT_VVALIDBEGIN);
}

void zelowait::on_frameend()
{
	if (m_delayedmode) {
		if (is_open())
			timer(SLOT_DELAYED_FRAMEEND)->settimer(m_delayedtime);
	} else {
		signal_slot(SLOT_FRAMEEND);
	}
}

void zelowait::on_cycleend() { signal_slot(SLOT_CYCLEEND); }
void zelowait::on_captureend() { signal_slot(SLOT_CAPTUREEND); }
void zelowait::on_reloadframe() { signal_slot(SLOT_RELOADFRAME); }
void zelowait::on_invalidimage() { signal_slot(SLOT_INVALIDIMAGE); }
void zelowait::on_dataend() { signal_slot(SLOT_DATAEND); }
void zelowait::on_resumed() { signal_slot(SLOT_RESUMED); }
void zelowait::on_disconnected() { signal_slot(SLOT_DISCONNECTED); }
void zelowait::on_refreshing() { signal_slot(SLOT_REFRESHING); }
void zelowait::on_recordend() { signal_slot(SLOT_RECORDEND); }
void zelowait::on_recordwarning() { signal_slot(SLOT_RECORDWARNING); }
void zelowait::on_recordmissed() { signal_slot(SLOT_RECORDMISSED); }
void zelowait::on_recordfulldisk() { signal_slot(SLOT_RECORDFULLDISK); }
void zelowait::on_failedrecordimg() { signal_slot(SLOT_FAILEDRECORDIMG); }
void zelowait::on_recordskip() { signal_slot(SLOT_RECORDSKIP); }
void zelowait::on_recordimage() { signal_slot(SLOT_RECORDIMAGE); }

void zelowait::on_refreshed()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	if (m_state->objects[SLOT_REFRESHING] != nullptr)
		m_state->objects[SLOT_REFRESHING]->_reset_signal();
}

void zelowait::prepare_lostframe(double seconds, unsigned timing)
{
	if (!m_lostframe_switch || !(seconds > 0) || !is_open())
		return;
	int next;
	{
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		next = m_state->lastlostframe == -1 ? 0 : 1 - m_state->lastlostframe;
		m_state->lastlostframe = next;
		if (timing != 0)
			m_clearingtiming = (int)timing;
		if (m_state->activelostframe == -1)
			m_state->activelostframe = next;
	}
	timer(SLOT_TIMER_A + next)->settimer(seconds);
}

void zelowait::prepare_presetting_lostframetimer(double seconds, unsigned timing, int &last, int &active)
{
	if (seconds > 0) {
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		last = m_state->lastlostframe;
		active = m_state->activelostframe;
	}
	prepare_lostframe(seconds, timing);
}

void zelowait::cancel_presetting_lostframetimer(int last, int active)
{
	if (!is_open())
		return;
	int armed;
	{
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		armed = m_state->lastlostframe;
	}
	if (armed == 0 || armed == 1)
		timer(SLOT_TIMER_A + armed)->canceltimer();
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	m_state->lastlostframe = last;
	if (m_state->activelostframe != -1)
		m_state->activelostframe = active;
}

void zelowait::clear_lostframetimer()
{
	int active, last;
	/* No lost-frame timer armed or running (nearly always): nothing to
	 * clear, and nothing to take the lock for. `last` is set before
	 * `active` is, so both read -1 only while neither is set. */
	if (m_state->activelostframe.load() == -1 && m_state->lastlostframe.load() == -1)
		return;
	{
		/* Every frame start comes here, on the grabber's event thread,
		 * while the application's waits take the same lock: with no
		 * lost-frame timer running (nearly always) one hold does it. */
		std::unique_lock<std::mutex> lock = frame_notice_lock();
		if (m_state->objects[0] == nullptr || m_state->closing)
			return;
		active = m_state->activelostframe;
		last = m_state->lastlostframe;
		if (active != 0 && active != 1) {
			m_state->activelostframe = (active == last) ? -1 : last;
			return;
		}
	}
	timer(SLOT_TIMER_A + active)->canceltimer();
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	m_state->activelostframe = (active == last) ? -1 : last;
}

void zelowait::on_lostframe()
{
	if (!is_open())
		return;
	int active;
	{
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		active = m_state->activelostframe;
	}
	if (active == 0 || active == 1) {
		timer(SLOT_TIMER_A + active)->canceltimer();
		timer(SLOT_TIMER_A + active)->signal();
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		m_state->activelostframe = -1;
	} else {
		timer(SLOT_TIMER_A)->signal();
	}
}

void zelowait::on_canceltrigger()
{
	if (!is_open())
		return;
	int active;
	{
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		active = m_state->activelostframe;
	}
	if (active == 0 || active == 1) {
		timer(SLOT_TIMER_A + active)->canceltimer();
		timer(SLOT_TIMER_A + active)->signal();
	}
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	m_state->activelostframe = -1;
	m_state->lastlostframe = -1;
}

void zelowait::on_stopinternalemulation()
{
	if (!is_open())
		return;
	int active;
	{
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		active = m_state->activelostframe;
	}
	if (active == 0 || active == 1)
		timer(SLOT_TIMER_A + active)->canceltimer();
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	m_state->activelostframe = -1;
}

void zelowait::reset_lostframeparam()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	m_state->lastlostframe = -1;
	m_state->activelostframe = -1;
}

void zelowait::entercritical_transferinfo()
{
	if (m_state->transferinfo != nullptr)
		m_state->transferinfo->lock();
}

void zelowait::leavecritical_transferinfo()
{
	if (m_state->transferinfo != nullptr)
		m_state->transferinfo->unlock();
}

int zelowait::get_zeloerr()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	return m_state->zeloerr;
}

int zelowait::waiting_calls()
{
	std::lock_guard<std::mutex> lock(zelowait_globalmutex());
	return m_state->users;
}

void zelowait::sleeps(int &asleep, unsigned &woken, unsigned &sliceends)
{
	asleep = m_state->asleep.load();
	woken = m_state->woken.load();
	sliceends = m_state->sliceends.load();
}

int zelowait::wait(uint32_t &mask, int timeout, zelowait_abortblock *block)
{
	zelowait_syncobj *objects[5 + 16];
	int codes[5 + 16];
	int n = 0;
	{
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		if (m_state->objects[0] == nullptr || m_state->closing)
			return CODE_ABORT;
		/* The objects stay until this call leaves (on_close waits for it). */
		m_state->users++;
		zelowait_syncobj **o = m_state->objects;
		const int always[5][2] = { { SLOT_TIMER_A, CODE_LOSTFRAME }, { SLOT_TIMER_B, CODE_LOSTFRAME },
					   { SLOT_INVALIDIMAGE, CODE_INVALIDIMAGE },
					   { SLOT_DISCONNECTED, CODE_DISCONNECTED }, { SLOT_ERROR, CODE_ERROR } };
		for (const auto &a : always) {
			objects[n] = o[a[0]];
			codes[n++] = a[1];
		}
		for (const zelowait_maskdef *m = g_zelowait_masks; m->bit != 0; m++) {
			if (mask & m->bit) {
				objects[n] = o[m_delayedmode ? m->delayedslot : m->slot];
				codes[n++] = m->code;
			}
		}
	}

	int r;
	{
		zelowait_multilock call(m_state, objects, n, block);
		if (timeout == 0) {
			r = call.wait(0, 0);
		} else if (timeout == TIMEOUT_INFINITE) {
			while ((r = call.wait(0, 200)) == -1)
				sched_yield();
		} else {
			const uint64_t deadline = zelowait_tick() + (uint64_t)(timeout < 0 ? 0 : timeout);
			r = -1;
			for (;;) {
				const int64_t left = (int64_t)(deadline - zelowait_tick());
				if (left > 199) {
					r = call.wait(0, 200);
					if (r != -1)
						break;
					sched_yield();
					continue;
				}
				r = call.wait(0, left < 0 ? 0 : (int)left);
				break;
			}
		}
	}

	{
		std::lock_guard<std::mutex> lock(zelowait_globalmutex());
		m_state->users--;
		hub_left().notify_all();
	}
	if (r == -2)
		return CODE_ABORT;
	if (r == -1)
		return CODE_TIMEOUT;
	if (r >= 0 && r < n)
		return codes[r];
	return CODE_ABORT;
}
