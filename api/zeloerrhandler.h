/*
 * Last-error store: the last failure of every pair (calling thread, device
 * unit), the unit being null for failures that concern no device.
 */
#pragma once

#include <pthread.h>

#include <mutex>

#include "zelomsg.h"

class zelounit;

class zeloerrhandler
{
public:
	struct entry {
		pthread_t thread;
		zelounit *unit;
		ZELOERR code;
		char *text;
	};

	enum { ENTRIES_PER_BLOCK = 32 };

	struct block {
		block *next;
		entry entries[ENTRIES_PER_BLOCK];
	};

	zeloerrhandler();
	~zeloerrhandler();

	zeloerrhandler(const zeloerrhandler &) = delete;
	zeloerrhandler &operator=(const zeloerrhandler &) = delete;

	void on_load();
	void on_unload();
	void on_attachthread();
	void on_detachthread();

	void set_lasterror(zelounit *unit, ZELOERR code, const char *text);
	ZELOERR get_lasterror(zelounit *unit, char *buffer, int size);

private:
	/* Callers hold m_mutex. */
	entry *get_thread_error(zelounit *unit, int create);
	void free_all();

	block *m_head;
	/* Claiming entries and appending blocks walk one chain shared by every thread. */
	std::mutex m_mutex;
};

extern zeloerrhandler theErrorHandler;
