// The user memory ranges a Phoenix channel locked for the library, kept in
// blocks of 64 so that the channel can unlock them all when it closes.
#pragma once

#include <stdint.h>

// The memory ranges locked for the library, in blocks of 64, newest first.
class RootUserBuff
{
public:
	RootUserBuff();
	~RootUserBuff();
	RootUserBuff(const RootUserBuff &) = delete;
	RootUserBuff &operator=(const RootUserBuff &) = delete;

	// A range overlapping one already locked is not locked again: the answer
	// is whether it lies wholly inside that one.
	int lock(void *handle, void *address, uint64_t size);
	int unlock(void *handle, void *address, uint64_t size);
	void unlock_all(void *handle);
	int count() const;

private:
	struct entry
	{
		void *address;
		uint64_t size;
		uint64_t reserved;
	};
	struct block
	{
		block *next;
		int count;
		entry entries[64];
	};
	block *m_newest;
};
