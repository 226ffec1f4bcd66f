/* The bounded request ring of the ZEPIX writer. */
#include "QUEUECTRLv100.h"

#include <string.h>

namespace {

/* Copies n bytes into a slot buffer of `size`; a shorter or missing block
 * leaves zeros, never the bytes of an earlier request. */
void fill(uint8_t *dst, int size, const void *src, int n)
{
	// Without an allocated block there is nothing to fill; this is the state before the init calls
	// or after one with size 0.
	if (dst == nullptr || size <= 0)
		return;
	// A block larger than the slot is not cut but replaced by zeros. With a size of 8, 5 bytes are
	// copied and 3 zeroed, while 9 bytes give 8 zeros.
	if (src != nullptr && n > 0 && n <= size) {
		memcpy(dst, src, (size_t)n);
		if (n < size)
			memset(dst + n, 0, (size_t)(size - n));
	} else {
		memset(dst, 0, (size_t)size);
	}
}

} // namespace

// A capacity below 1 becomes 1, since the index arithmetic divides by it.
QUEUECTRLv100::QUEUECTRLv100(int capacity)
	: m_capacity(capacity > 0 ? capacity : 1), m_slots(nullptr), m_current(), m_currentfooter(nullptr),
	  m_currentmetablock(nullptr), m_read(0), m_write(0), m_full(false), m_ended(false), m_metablocksize(0),
	  m_footersize(0)
{
	// The parentheses value-initialise the slots. The init calls and the destructor delete[] the
	// block pointers, so these must be null or owned from the start.
	m_slots = new slot[(size_t)m_capacity]();
}

// Frees the footers and metablocks only; the `data` a request points to is not owned here.
QUEUECTRLv100::~QUEUECTRLv100()
{
	for (int i = 0; i < m_capacity; i++) {
		delete[] m_slots[i].footer;
		delete[] m_slots[i].metablock;
	}
	delete[] m_slots;
	delete[] m_currentfooter;
	delete[] m_currentmetablock;
}

// Reallocates the block of every slot and the one handed out by dequeuelock. Call it before
// requests are queued: the blocks of waiting requests are lost, and a metablock pointer already
// handed out dangles.
int QUEUECTRLv100::init_metablock(int size)
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (size < 0)
		size = 0;
	for (int i = 0; i < m_capacity; i++) {
		delete[] m_slots[i].metablock;
		m_slots[i].metablock = size > 0 ? new uint8_t[(size_t)size] : nullptr;
	}
	delete[] m_currentmetablock;
	m_currentmetablock = size > 0 ? new uint8_t[(size_t)size] : nullptr;
	m_metablocksize = size;
	return 1;
}

// Works as init_metablock does, with the same demand to run before the queue is in use.
int QUEUECTRLv100::init_appendfooter(int size)
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (size < 0)
		size = 0;
	for (int i = 0; i < m_capacity; i++) {
		delete[] m_slots[i].footer;
		m_slots[i].footer = size > 0 ? new uint8_t[(size_t)size] : nullptr;
	}
	delete[] m_currentfooter;
	m_currentfooter = size > 0 ? new uint8_t[(size_t)size] : nullptr;
	m_footersize = size;
	return 1;
}

// The caller holds m_lock. With capacity 5, write 1 and read 4, the count is (5 + 1 - 4) % 5 = 2.
// Equal indexes mean either empty or full, which m_full decides.
int QUEUECTRLv100::count_locked() const
{
	const int n = (m_capacity + m_write - m_read) % m_capacity;
	return n == 0 && m_full ? m_capacity : n;
}

// The caller holds m_lock. QUEUECTRL_HIGH is a success too: the request was stored. With capacity
// 10, the eighth entry still returns 1 (40 > 40 fails) and the ninth returns HIGH (45 > 40).
int QUEUECTRLv100::push(const RECORDINGQUEUEv100 &request, const void *footer, int f, const void *metablock, int n)
{
	// Tested before fullness, so an ended queue says so even when it is also full.
	if (m_ended)
		return QUEUECTRL_ENDED;
	if (m_full)
		return QUEUECTRL_FULL;
	slot &s = m_slots[m_write];
	// Copies the request's pointers, not what they point to, so `data` must stay valid until the
	// consumer is done with it.
	s.request = request;
	fill(s.footer, m_footersize, footer, f);
	fill(s.metablock, m_metablocksize, metablock, n);
	m_write = (m_write + 1) % m_capacity;
	if (m_write == m_read)
		m_full = true;
	// More than four fifths queued: the disk falls behind.
	return count_locked() * 5 > m_capacity * 4 ? QUEUECTRL_HIGH : 1;
}

// Index -1 marks a request that names its memory by `data` instead of by an index.
int QUEUECTRLv100::enqueue(int64_t position, void *data, int size, int action, zepixrec_readticket *ticket)
{
	std::lock_guard<std::mutex> lock(m_lock);
	const RECORDINGQUEUEv100 r = { position, action, data, size, -1, nullptr, nullptr, ticket };
	return push(r, nullptr, 0, nullptr, 0);
}

int QUEUECTRLv100::enqueue_write(void *data, int size)
{
	return enqueue(-1, data, size, QUEUEACTION_WRITE);
}

// Passes no footer, so the slot's footer is zeroed rather than left from an earlier request.
int QUEUECTRLv100::enqueue_write(int index, const void *metablock, int n)
{
	std::lock_guard<std::mutex> lock(m_lock);
	const RECORDINGQUEUEv100 r = { -1, QUEUEACTION_WRITE, nullptr, 0, index, nullptr, nullptr, nullptr };
	return push(r, nullptr, 0, metablock, n);
}

int QUEUECTRLv100::enqueue_write(int index, const void *footer, int f, const void *metablock, int n)
{
	std::lock_guard<std::mutex> lock(m_lock);
	const RECORDINGQUEUEv100 r = { -1, QUEUEACTION_WRITE, nullptr, 0, index, nullptr, nullptr, nullptr };
	return push(r, footer, f, metablock, n);
}

int QUEUECTRLv100::enqueue_skip(int index)
{
	std::lock_guard<std::mutex> lock(m_lock);
	const RECORDINGQUEUEv100 r = { -1, QUEUEACTION_SKIP, nullptr, 0, index, nullptr, nullptr, nullptr };
	return push(r, nullptr, 0, nullptr, 0);
}

// Copies the oldest request and its blocks out of the ring, so its slot is free for producers on
// return. The result points at the single m_current, which the next call overwrites; one consumer
// must finish with it before asking again.
int QUEUECTRLv100::dequeuelock(RECORDINGQUEUEv100 *&request)
{
	std::lock_guard<std::mutex> lock(m_lock);
	// The end flag is not consulted, so requests queued before set_endblock can still be drained.
	if (!m_full && m_read == m_write)
		return QUEUECTRL_EMPTY;
	const slot &s = m_slots[m_read];
	m_current = s.request;
	if (m_currentfooter != nullptr && s.footer != nullptr)
		memcpy(m_currentfooter, s.footer, (size_t)m_footersize);
	if (m_currentmetablock != nullptr && s.metablock != nullptr)
		memcpy(m_currentmetablock, s.metablock, (size_t)m_metablocksize);
	// Only writes carry the buffers; reads and skips hand out none.
	m_current.footer = m_current.action == QUEUEACTION_WRITE ? m_currentfooter : nullptr;
	m_current.metablock = m_current.action == QUEUEACTION_WRITE ? m_currentmetablock : nullptr;
	m_read = (m_read + 1) % m_capacity;
	// One slot has just been freed. Leaving the flag set would make equal indexes read as full
	// once the ring is drained.
	m_full = false;
	request = &m_current;
	return 1;
}

int QUEUECTRLv100::get_queuecount()
{
	std::lock_guard<std::mutex> lock(m_lock);
	return count_locked();
}

bool QUEUECTRLv100::is_queue_empty()
{
	std::lock_guard<std::mutex> lock(m_lock);
	return !m_full && m_read == m_write;
}

// Later pushes get QUEUECTRL_ENDED; what is already queued stays.
void QUEUECTRLv100::set_endblock()
{
	std::lock_guard<std::mutex> lock(m_lock);
	m_ended = true;
}
