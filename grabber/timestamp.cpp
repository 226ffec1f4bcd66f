/*
 * Keeps the time stamps of the latest frames in a ring of 16-byte slots. Each store advances
 * `last`, the newest frame number, and writes slot `last` modulo `count`; get_stamp finds a frame
 * the same way and decodes the slot by the current type. Slots hold either seconds and
 * microseconds, or a raw counter with its wrap count, which is turned into time only on reading,
 * using the base time. Call alloc first, then set_base_stamp, which restarts the numbering, and
 * only then store stamps.
 */
#include "timestamp.h"

#include <string.h>

#include <mutex>

#include "qMisc.h"

namespace {

struct pairslot {
	uint32_t sec;
	int32_t usec;
	uint8_t reserved[8];
};

// A raw counter value and the number of times the counter had wrapped by then.
struct counterslot {
	uint64_t counter;
	double wrap;
};

static_assert(sizeof(pairslot) == 16 && sizeof(counterslot) == 16, "16-byte slots");

} // namespace

/*
 * The grabber's thread stamps frames while the copy thread and the
 * application read them: every access to the ring and its settings holds
 * the lock (one per stamp, no longer).
 */
struct timestamp::state {
	unsigned type = 0;
	int kind = 0;
	int width = 0;
	// Counter ticks per second, needed to read TYPE_CLOCK stamps.
	int64_t freq = 0;
	// Pointers into `data`, one per slot; both arrays are allocated and freed together.
	void **slots = nullptr;
	uint8_t *data = nullptr;
	int count = 0;
	unsigned timing = 0;
	uint32_t basesec = 0;
	uint32_t baseusec = 0;
	int last = 0;
	mutable std::mutex lock;

	void free();
	int stamp_counter(uint64_t counter, double *wrap);
};

timestamp::timestamp()
	: m_state(new state)
{
}

timestamp::~timestamp()
{
	free();
	delete m_state;
}

int timestamp::get_stamp_datasize(unsigned type)
{
	return (type >= 1 && type <= 5) ? 16 : 1;
}

int timestamp::alloc(unsigned type, int count)
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	// This also resets the type to 0, so the new type must be set after it. With a count of 0 or
	// less the type is kept but there are no slots, and the stores answer 0.
	m_state->free();
	m_state->type = type;
	if (count <= 0)
		return 0;
	// Every slot has room for the largest record: the type can change after
	// the allocation (set_stamptype), and the counter and bundle stores write
	// whatever the type is.
	const int size = 16;
	m_state->data = new uint8_t[(size_t)size * count]();
	m_state->slots = new void *[count];
	for (int i = 0; i < count; i++)
		m_state->slots[i] = m_state->data + (size_t)i * size;
	m_state->count = count;
	return 1;
}

// The caller holds the lock. It is not recursive, so code under it must use this and not
// timestamp::free, which locks again.
void timestamp::state::free()
{
	delete[] slots;
	delete[] data;
	slots = nullptr;
	data = nullptr;
	count = 0;
	type = 0;
}

void timestamp::free()
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	m_state->free();
}

void timestamp::set_base_stamp()
{
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	std::lock_guard<std::mutex> hold(m_state->lock);
	m_state->basesec = sec;
	m_state->baseusec = usec;
	// The first stamp increments this to frame 0.
	m_state->last = -1;
	if (m_state->type == TYPE_NSEC) {
		m_state->kind = 2;
		m_state->width = 64;
	} else if (m_state->type == TYPE_CLOCK) {
		m_state->kind = 3;
		m_state->width = 64;
	} else {
		m_state->kind = 1;
		m_state->width = 32;
	}
}

void timestamp::set_base_time(uint32_t sec, uint32_t usec)
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	m_state->basesec = sec;
	m_state->baseusec = usec;
}

int timestamp::get_last_frame() const
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	return m_state->last;
}

namespace {

// The slot of the next frame number; the caller has checked for slots.
void *next_slot(void **slots, int count, int &last)
{
	last++;
	// The % operator keeps the sign of a negative number, hence the added count: with 4 slots,
	// frame 5 gives slot 1 and -3 also gives 1.
	return slots[((last % count) + count) % count];
}

} // namespace

int timestamp::set_stamp()
{
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	std::lock_guard<std::mutex> hold(m_state->lock);
	if (!m_state->count)
		return 0;
	// For other types nothing is stored and `last` stays put, yet the answer is 1.
	if (m_state->type != TYPE_HOST)
		return 1;
	auto *s = static_cast<pairslot *>(next_slot(m_state->slots, m_state->count, m_state->last));
	s->sec = sec;
	s->usec = (int32_t)usec;
	return 1;
}

int timestamp::set_stamp(unsigned sec, int usec)
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	if (!m_state->count || m_state->type != TYPE_PAIR)
		return 0;
	auto *s = static_cast<pairslot *>(next_slot(m_state->slots, m_state->count, m_state->last));
	s->sec = sec;
	s->usec = usec;
	return 1;
}

int timestamp::set_stamp_from_usec_counter(unsigned usec)
{
	// get_stamptype has released the lock on return, so the store below can take it again.
	unsigned type = get_stamptype();
	if (type == TYPE_USEC)
		return set_timestamp_grabiidc(usec);
	if (type == TYPE_HOST)
		return 1;
	return 0;
}

int timestamp::set_timestamp_grabiidc(unsigned usec)
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	if (!m_state->count)
		return 0;
	auto *s = static_cast<pairslot *>(next_slot(m_state->slots, m_state->count, m_state->last));
	// 3500000 becomes 3 s and 500000 us.
	s->sec = usec / 1000000;
	s->usec = (int32_t)(usec % 1000000);
	return 1;
}

// The caller holds the lock. Frames 0 and 1 have wrap count 0; after them, a value below the
// previous one adds a wrap, so 10, 20, 5, 7 get 0, 0, 1, 1. With a single slot the previous value
// is already overwritten, so no wrap is counted.
int timestamp::state::stamp_counter(uint64_t value, double *wrap)
{
	if (!count)
		return 0;
	int prev = last;
	auto *s = static_cast<counterslot *>(next_slot(slots, count, last));
	s->counter = value;
	if (last == 0 || last == 1 || count < 2) {
		s->wrap = 0;
	} else {
		const auto *p = static_cast<const counterslot *>(slots[((prev % count) + count) % count]);
		s->wrap = p->wrap + (value < p->counter ? 1 : 0);
	}
	if (wrap)
		*wrap = s->wrap;
	return 1;
}

int timestamp::set_timestamp_grabphnx(uint64_t counter, double *wrap)
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	return m_state->stamp_counter(counter, wrap);
}

int timestamp::set_timestamp_gigevision(uint64_t counter, double *wrap)
{
	return set_timestamp_grabphnx(counter, wrap);
}

int timestamp::set_stamp_bundled(int n)
{
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	return set_stamp_hosttime(sec, usec, n);
}

// Gives the next n frames the same time. If n exceeds the slot count, the earliest of them are
// overwritten, but `last` still advances by n.
int timestamp::set_stamp_hosttime(unsigned sec, unsigned usec, int n)
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	if (!m_state->count)
		return 0;
	for (int i = 0; i < n; i++) {
		auto *s = static_cast<pairslot *>(next_slot(m_state->slots, m_state->count, m_state->last));
		s->sec = sec;
		s->usec = (int32_t)usec;
	}
	return 1;
}

// Answers 0 and leaves sec and usec untouched when the frame has no stamp in the ring.
int timestamp::get_stamp(int frame, unsigned &sec, int &usec) const
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	const state *st = m_state;
	if (st->last < 0 || !st->count)
		return 0;
	// With 4 slots and last 9, frames 6 to 9 can be read; frame 5 shared its slot with 9.
	if (frame > st->last || frame <= st->last - st->count || frame < 0)
		return 0;
	const void *slot = st->slots[frame % st->count];
	if (st->type == TYPE_NSEC || st->type == TYPE_CLOCK) {
		const auto *s = static_cast<const counterslot *>(slot);
		uint64_t wholesec;
		uint64_t restusec;
		if (st->type == TYPE_NSEC) {
			// counter + wrap x 2^64 ns, split as 18446744073 s + 709551616 ns per wrap.
			uint64_t w = (uint64_t)s->wrap;
			// One wrap and a counter of 500000000 give ns = 1209551616, which carries 1 s and
			// leaves 209551 us.
			uint64_t ns = s->counter % 1000000000ull + w * 709551616ull;
			wholesec = s->counter / 1000000000ull + w * 18446744073ull + ns / 1000000000ull;
			restusec = (ns % 1000000000ull) / 1000;
		} else {
			if (st->freq <= 0)
				return 0;
			uint64_t f = (uint64_t)st->freq;
			// 2^64 = q x f + r per wrap.
			uint64_t w = (uint64_t)s->wrap;
			// 2^64 does not fit in 64 bits, so it is divided as UINT64_MAX plus 1. When f is a
			// power of two, r reaches f and is carried into q: f = 2 gives q = 2^63 and r = 0.
			uint64_t q = UINT64_MAX / f;
			uint64_t r = UINT64_MAX % f + 1;
			if (r == f) {
				q++;
				r = 0;
			}
			// Both w * r and the later product with 1000000 can exceed 64 bits.
			unsigned __int128 rem = (unsigned __int128)(s->counter % f) + (unsigned __int128)w * r;
			wholesec = s->counter / f + w * q + (uint64_t)(rem / f);
			restusec = (uint64_t)((rem % f) * 1000000 / f);
		}
		// Microseconds of stamp and base may pass one second: 300000 + 900000 gives 1 s more and
		// 200000 us.
		uint64_t u = restusec + st->baseusec;
		sec = (unsigned)(st->basesec + wholesec + u / 1000000);
		usec = (int)(u % 1000000);
		return 1;
	}
	// Pairs are returned as stored; the base time is not added.
	const auto *s = static_cast<const pairslot *>(slot);
	sec = s->sec;
	usec = s->usec;
	return 1;
}

// Slots already written are not converted: get_stamp reads them under the new type.
void timestamp::set_stamptype(unsigned type)
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	m_state->type = type;
}

unsigned timestamp::get_stamptype() const
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	return m_state->type;
}

void timestamp::set_stamp_timing(unsigned timing)
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	m_state->timing = timing;
}

unsigned timestamp::get_stamp_timing() const
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	return m_state->timing;
}

// Applied when a stamp is read, so a change also affects stored TYPE_CLOCK stamps; at 0 or less
// get_stamp answers 0 for them.
void timestamp::set_stamp_clkfreq(int64_t freq)
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	m_state->freq = freq;
}

int64_t timestamp::get_stamp_clcfreq() const
{
	std::lock_guard<std::mutex> hold(m_state->lock);
	return m_state->freq;
}
