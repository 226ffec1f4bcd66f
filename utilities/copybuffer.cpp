// Per-thread scratch buffers. A slot stays with its thread: when every slot
// is owned by another live thread the pool grows by one slot for the caller,
// and a slot of a thread that has ended is reused before that.
#include "copybuffer.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "qMisc.h"
#include "syncMutex.h"

namespace {

bool thread_alive(int tid)
{
	if (tid <= 0)
		return false;
	return !(syscall(SYS_tgkill, getpid(), tid, 0) == -1 && errno == ESRCH);
}

} // namespace

copybuffer::copybuffer()
	: m_slots(nullptr), m_count(0), m_main(nullptr), m_second(nullptr), m_mainbytes(0), m_secondbytes(0),
	  m_mutex(new syncMutex)
{
	m_mutex->create();
}

copybuffer::~copybuffer()
{
	free();
	delete m_mutex;
}

int copybuffer::alloc(int mainbytes, int secondbytes, int slots)
{
	if (slots <= 0)
		return 0;
	free();
	if (mainbytes < 0)
		mainbytes = 0;
	if (secondbytes < 0)
		secondbytes = 0;
	const size_t n = static_cast<size_t>(slots);
	m_slots = static_cast<slot *>(calloc(n, sizeof(slot)));
	if (mainbytes > 0)
		m_main = static_cast<unsigned char *>(malloc(n * static_cast<size_t>(mainbytes)));
	if (secondbytes > 0)
		m_second = static_cast<unsigned char *>(malloc(n * static_cast<size_t>(secondbytes)));
	if (!m_slots || (mainbytes > 0 && !m_main) || (secondbytes > 0 && !m_second)) {
		free();
		return 0;
	}
	m_count = slots;
	m_mainbytes = mainbytes;
	m_secondbytes = secondbytes;
	for (int i = 0; i < slots; i++) {
		m_slots[i].main = m_main ? m_main + static_cast<size_t>(i) * mainbytes : nullptr;
		m_slots[i].second = m_second ? m_second + static_cast<size_t>(i) * secondbytes : nullptr;
		m_slots[i].extra = 0;
	}
	zero_reset();
	return 1;
}

void copybuffer::getpointer(void **main, void **second)
{
	if (main)
		*main = nullptr;
	if (second)
		*second = nullptr;
	m_mutex->lock();
	if (!m_main || m_count < 2) {
		m_mutex->unlock();
		return;
	}
	const int me = qMisc::gettid();
	int take = -1;
	for (int i = 0; i < m_count && take < 0; i++)
		if (m_slots[i].owner == 0 || m_slots[i].owner == me)
			take = i;
	// Every slot is owned by another thread: reuse the least recently used
	// slot of a thread that has ended; a live thread's slot is never taken.
	for (int i = m_count - 1; i >= 0 && take < 0; i--)
		if (!thread_alive(m_slots[i].owner))
			take = i;
	if (take < 0) {
		slot *grown = static_cast<slot *>(realloc(m_slots, sizeof(slot) * (static_cast<size_t>(m_count) + 1)));
		if (grown)
			m_slots = grown;
		void *mb = grown ? calloc(static_cast<size_t>(m_mainbytes), 1) : nullptr;
		void *sb = (mb && m_secondbytes > 0) ? calloc(static_cast<size_t>(m_secondbytes), 1) : nullptr;
		if (!mb || (m_secondbytes > 0 && !sb)) {
			::free(mb);
			::free(sb);
			m_mutex->unlock();
			return;  // refused rather than handing out another thread's slot
		}
		m_slots[m_count] = {0, mb, sb, 0, 1};
		take = m_count++;
	}

	uint64_t now = qMisc::tickcount64() + 1;
	// Strictly increasing, so the order of hand-outs survives equal ticks.
	for (int i = 0; i < m_count; i++)
		if (m_slots[i].lastuse >= now)
			now = m_slots[i].lastuse + 1;
	m_slots[take].owner = me;
	m_slots[take].lastuse = now;
	if (main)
		*main = m_slots[take].main;
	if (second)
		*second = m_slots[take].second;

	// Most recent first; free slots (last use 0) last.
	for (bool swapped = true; swapped;) {
		swapped = false;
		for (int i = 0; i + 1 < m_count; i++) {
			if (m_slots[i + 1].lastuse > m_slots[i].lastuse) {
				slot t = m_slots[i];
				m_slots[i] = m_slots[i + 1];
				m_slots[i + 1] = t;
				swapped = true;
			}
		}
	}
	m_mutex->unlock();
}

void copybuffer::zero_reset()
{
	m_mutex->lock();
	for (int i = 0; i < m_count; i++) {
		if (m_slots[i].main)
			memset(m_slots[i].main, 0, static_cast<size_t>(m_mainbytes));
		if (m_slots[i].second)
			memset(m_slots[i].second, 0, static_cast<size_t>(m_secondbytes));
		m_slots[i].owner = 0;
		m_slots[i].lastuse = 0;
	}
	m_mutex->unlock();
}

void copybuffer::free()
{
	m_mutex->lock();
	for (int i = 0; i < m_count; i++) {
		if (m_slots[i].extra) {
			::free(m_slots[i].main);
			::free(m_slots[i].second);
		}
	}
	::free(m_slots);
	::free(m_main);
	::free(m_second);
	m_slots = nullptr;
	m_main = nullptr;
	m_second = nullptr;
	m_count = 0;
	m_mainbytes = 0;
	m_secondbytes = 0;
	m_mutex->unlock();
}
