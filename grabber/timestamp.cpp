#include "timestamp.h"

#include <string.h>

#include "qMisc.h"

namespace {

struct pairslot {
	uint32_t sec;
	int32_t usec;
	uint8_t reserved[8];
};

struct counterslot {
	uint64_t counter;
	double wrap;
};

static_assert(sizeof(pairslot) == 16 && sizeof(counterslot) == 16, "16-byte slots");

} // namespace

struct timestamp::state {
	unsigned type;
	int kind;
	int width;
	int64_t freq;
	void **slots;
	uint8_t *data;
	int count;
	unsigned timing;
	uint32_t basesec;
	uint32_t baseusec;
	int last;
};

timestamp::timestamp()
	: m_state(new state)
{
	memset(m_state, 0, sizeof(*m_state));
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
	free();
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

void timestamp::free()
{
	delete[] m_state->slots;
	delete[] m_state->data;
	m_state->slots = nullptr;
	m_state->data = nullptr;
	m_state->count = 0;
	m_state->type = 0;
}

void timestamp::set_base_stamp()
{
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	set_base_time(sec, usec);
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
	m_state->basesec = sec;
	m_state->baseusec = usec;
}

int timestamp::get_last_frame() const
{
	return m_state->last;
}

namespace {

// The slot of the next frame number; the caller has checked for slots.
void *next_slot(void **slots, int count, int &last)
{
	last++;
	return slots[((last % count) + count) % count];
}

} // namespace

int timestamp::set_stamp()
{
	if (!m_state->count)
		return 0;
	if (m_state->type != TYPE_HOST)
		return 1;
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	auto *s = static_cast<pairslot *>(next_slot(m_state->slots, m_state->count, m_state->last));
	s->sec = sec;
	s->usec = (int32_t)usec;
	return 1;
}

int timestamp::set_stamp(unsigned sec, int usec)
{
	if (!m_state->count || m_state->type != TYPE_PAIR)
		return 0;
	auto *s = static_cast<pairslot *>(next_slot(m_state->slots, m_state->count, m_state->last));
	s->sec = sec;
	s->usec = usec;
	return 1;
}

int timestamp::set_stamp_from_usec_counter(unsigned usec)
{
	if (m_state->type == TYPE_USEC)
		return set_timestamp_grabiidc(usec);
	if (m_state->type == TYPE_HOST)
		return 1;
	return 0;
}

int timestamp::set_timestamp_grabiidc(unsigned usec)
{
	if (!m_state->count)
		return 0;
	auto *s = static_cast<pairslot *>(next_slot(m_state->slots, m_state->count, m_state->last));
	s->sec = usec / 1000000;
	s->usec = (int32_t)(usec % 1000000);
	return 1;
}

int timestamp::set_timestamp_grabphnx(uint64_t counter, double *wrap)
{
	if (!m_state->count)
		return 0;
	int prev = m_state->last;
	auto *s = static_cast<counterslot *>(next_slot(m_state->slots, m_state->count, m_state->last));
	s->counter = counter;
	if (m_state->last == 0 || m_state->last == 1 || m_state->count < 2) {
		s->wrap = 0;
	} else {
		const auto *p = static_cast<const counterslot *>(m_state->slots[((prev % m_state->count) + m_state->count) % m_state->count]);
		s->wrap = p->wrap + (counter < p->counter ? 1 : 0);
	}
	if (wrap)
		*wrap = s->wrap;
	return 1;
}

int timestamp::set_timestamp_gigevision(uint64_t counter, double *wrap)
{
	return set_timestamp_grabphnx(counter, wrap);
}

int timestamp::set_stamp_bundled(int n)
{
	if (!m_state->count)
		return 0;
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	for (int i = 0; i < n; i++) {
		auto *s = static_cast<pairslot *>(next_slot(m_state->slots, m_state->count, m_state->last));
		s->sec = sec;
		s->usec = (int32_t)usec;
	}
	return 1;
}

int timestamp::get_stamp(int frame, unsigned &sec, int &usec) const
{
	const state *st = m_state;
	if (st->last < 0 || !st->count)
		return 0;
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
			uint64_t ns = s->counter % 1000000000ull + w * 709551616ull;
			wholesec = s->counter / 1000000000ull + w * 18446744073ull + ns / 1000000000ull;
			restusec = (ns % 1000000000ull) / 1000;
		} else {
			if (st->freq <= 0)
				return 0;
			uint64_t f = (uint64_t)st->freq;
			// 2^64 = q x f + r per wrap.
			uint64_t w = (uint64_t)s->wrap;
			uint64_t q = UINT64_MAX / f;
			uint64_t r = UINT64_MAX % f + 1;
			if (r == f) {
				q++;
				r = 0;
			}
			unsigned __int128 rem = (unsigned __int128)(s->counter % f) + (unsigned __int128)w * r;
			wholesec = s->counter / f + w * q + (uint64_t)(rem / f);
			restusec = (uint64_t)((rem % f) * 1000000 / f);
		}
		uint64_t u = restusec + st->baseusec;
		sec = (unsigned)(st->basesec + wholesec + u / 1000000);
		usec = (int)(u % 1000000);
		return 1;
	}
	const auto *s = static_cast<const pairslot *>(slot);
	sec = s->sec;
	usec = s->usec;
	return 1;
}

void timestamp::set_stamptype(unsigned type)
{
	m_state->type = type;
}

unsigned timestamp::get_stamptype() const
{
	return m_state->type;
}

void timestamp::set_stamp_timing(unsigned timing)
{
	m_state->timing = timing;
}

unsigned timestamp::get_stamp_timing() const
{
	return m_state->timing;
}

void timestamp::set_stamp_clkfreq(int64_t freq)
{
	m_state->freq = freq;
}

int64_t timestamp::get_stamp_clcfreq() const
{
	return m_state->freq;
}
