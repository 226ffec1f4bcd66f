// Chain of byte blocks; copies are never freed one by one.
#include "onetime_memory.h"

#include <string.h>

#include <new>

onetime_memory::onetime_memory(size_t blocksize)
	: m_head(nullptr)
{
	// The first block is made here, so duplicate can use m_head without a null test.
	add_block(blocksize);
}

onetime_memory::~onetime_memory()
{
	while (m_head) {
		block *next = m_head->next;
		delete[] m_head->bytes;
		delete m_head;
		m_head = next;
	}
}

onetime_memory::block *onetime_memory::add_block(size_t capacity)
{
	block *b = new block;
	b->bytes = new char[capacity > 0 ? capacity : 1];
	b->capacity = capacity;
	b->used = 0;
	b->next = m_head;
	m_head = b;
	return b;
}

const char *onetime_memory::duplicate(const char *text)
{
	if (text == nullptr)
		return nullptr;

	size_t need = strlen(text) + 1;
	block *b = m_head;
	// Example: with 60 of 64 bytes used, "hello" needs 6 and only 4 are left, so a new block of 64
	// is chained in front. Those 4 bytes stay unused, since only the head block is tried.
	if (b->capacity - b->used < need)
		b = add_block(need > b->capacity ? need : b->capacity);

	char *copy = b->bytes + b->used;
	memcpy(copy, text, need);
	b->used += need;
	return copy;
}
