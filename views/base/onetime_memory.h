// A store of texts that are copied once and kept until the store is deleted:
// the generated names of a view's array properties live here.
#pragma once

#include <stddef.h>

class onetime_memory
{
public:
	explicit onetime_memory(size_t blocksize);
	~onetime_memory();

	onetime_memory(const onetime_memory &) = delete;
	onetime_memory &operator=(const onetime_memory &) = delete;

	// A copy of text with its terminating zero, valid for the store's life;
	// null when text is null.
	const char *duplicate(const char *text);

private:
	struct block {
		block *next; // older block
		char *bytes;
		size_t capacity;
		size_t used;
	};

	block *add_block(size_t capacity);

	block *m_head;
};
