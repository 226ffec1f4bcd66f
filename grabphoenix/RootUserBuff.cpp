/*
 * Records the address ranges locked through PHX_USER_LOCK and makes the matching driver calls.
 * Entries go into the newest block, a new block is put in front once that one holds 64, and
 * unlocking searches all blocks. Nothing here takes a mutex, so callers must not overlap their
 * calls.
 */
#include "RootUserBuff.h"

#include "PHXAPI.h"
#include "grabphoenix_globals.h"
#include "phxapi.h"

namespace {

int32_t acquire(void *handle, uint32_t op, void *argument)
{
	return phxapi().acquire(handle, op, argument);
}

} // namespace

RootUserBuff::RootUserBuff()
	: m_newest(nullptr)
{
}

RootUserBuff::~RootUserBuff()
{
	// Frees the records alone; with no handle here nothing is unlocked, so unlock_all must run
	// first.
	while (m_newest) {
		block *b = m_newest;
		m_newest = b->next;
		delete b;
	}
}

int RootUserBuff::count() const
{
	int n = 0;
	for (const block *b = m_newest; b; b = b->next)
		n += b->count;
	return n;
}

int RootUserBuff::lock(void *handle, void *address, uint64_t size)
{
	const uintptr_t a = (uintptr_t)address;
	for (const block *b = m_newest; b; b = b->next) {
		for (int i = 0; i < b->count; i++) {
			const uintptr_t s = (uintptr_t)b->entries[i].address;
			const uint64_t n = b->entries[i].size;
			// With 0x1000 up to 0x3000 locked, address 0x2000 of size 0x1000 gives 1, while size
			// 0x2000 ends at 0x4000 and gives 0.
			if (a < s + n && s < a + size)
				return a >= s && a + size <= s + n ? 1 : 0;
		}
	}
	if (!m_newest || m_newest->count >= 64) {
		block *b = new block;
		b->next = m_newest;
		b->count = 0;
		m_newest = b;
	}
	m_newest->entries[m_newest->count++] = entry{ address, size, 0 };
	stUserBuff range = { address, size };
	return acquire(handle, (uint32_t)PHX_USER_LOCK, &range) == 0 ? 1 : 0;
}

int RootUserBuff::unlock(void *handle, void *address, uint64_t size)
{
	for (block *b = m_newest; b; b = b->next) {
		for (int i = 0; i < b->count; i++) {
			if (b->entries[i].address != address || b->entries[i].size != size)
				continue;
			// The block's last entry fills the gap, keeping the used entries contiguous.
			b->entries[i] = b->entries[--b->count];
			stUserBuff range = { address, size };
			return acquire(handle, (uint32_t)PHX_USER_UNLOCK, &range) == 0 ? 1 : 0;
		}
	}
	return 0;
}

void RootUserBuff::unlock_all(void *handle)
{
	while (m_newest) {
		block *b = m_newest;
		for (int i = 0; i < b->count; i++) {
			stUserBuff range = { b->entries[i].address, b->entries[i].size };
			acquire(handle, (uint32_t)PHX_USER_UNLOCK, &range);
		}
		m_newest = b->next;
		delete b;
	}
}
