/*
 * Last-error store: a chain of blocks of entries keyed by (thread, unit).
 * Entries outlive the units they name; a code is never cleared by success.
 */
#include "zeloerrhandler.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "unit.h"
#include "zeloerr.h"
#include "makelog.h"
#include "zelolog.h"

namespace {

// Matches what calloc and the memset in on_detachthread leave. A null unit alone does not make an
// entry free: errors without a unit are stored that way.
int is_free(const zeloerrhandler::entry &e)
{
	return e.thread == 0 && e.unit == nullptr;
}

} /* namespace */

zeloerrhandler::zeloerrhandler()
	: m_head(nullptr)
{
}

zeloerrhandler::~zeloerrhandler()
{
	free_all();
}

void zeloerrhandler::on_load()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	// Until this block exists get_thread_error finds nothing and errors are dropped; a repeated
	// load keeps the chain.
	if (!m_head)
		m_head = static_cast<block *>(calloc(1, sizeof(block)));
}

void zeloerrhandler::free_all()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	while (m_head) {
		block *next = m_head->next;
		for (entry &e : m_head->entries)
			free(e.text);
		free(m_head);
		m_head = next;
	}
}

void zeloerrhandler::on_unload()
{
	free_all();
}

void zeloerrhandler::on_attachthread()
{
	char text[64];
	snprintf(text, sizeof(text), "on_attachthread 0x%08x", static_cast<unsigned>(pthread_self()));
	zelolog_internal_comment(text);
}

// Empties the thread's entries for reuse, since a later thread may get the same pthread id and
// would otherwise read these errors. The blocks stay in the chain.
void zeloerrhandler::on_detachthread()
{
	pthread_t self = pthread_self();
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		if (self != 0)
			for (block *b = m_head; b; b = b->next)
				for (entry &e : b->entries)
					if (!is_free(e) && pthread_equal(e.thread, self)) {
						free(e.text);
						memset(&e, 0, sizeof(e));
					}
	}
	char text[64];
	snprintf(text, sizeof(text), "on_detachthread 0x%08x", static_cast<unsigned>(self));
	zelolog_internal_comment(text);
}

// Call with m_mutex held, and use the result only while it is held. Searches for the exact pair of
// calling thread and unit, null unit included; with create it then takes the first free entry or
// appends a block.
zeloerrhandler::entry *zeloerrhandler::get_thread_error(zelounit *unit, int create)
{
	pthread_t self = pthread_self();
	if (self == 0 || !m_head)
		return nullptr;
	for (block *b = m_head; b; b = b->next)
		for (entry &e : b->entries)
			if (!is_free(e) && pthread_equal(e.thread, self) && e.unit == unit)
				return &e;
	if (!create)
		return nullptr;
	block *last = nullptr;
	for (block *b = m_head; b; b = b->next) {
		for (entry &e : b->entries)
			if (is_free(e)) {
				e.thread = self;
				e.unit = unit;
				return &e;
			}
		last = b;
	}
	block *added = static_cast<block *>(calloc(1, sizeof(block)));
	if (!added)
		return nullptr;
	last->next = added;
	added->entries[0].thread = self;
	added->entries[0].unit = unit;
	return &added->entries[0];
}

void zeloerrhandler::set_lasterror(zelounit *unit, ZELOERR code, const char *text)
{
	if (code >= 0)
		return;
	std::lock_guard<std::mutex> lock(m_mutex);
	entry *e = get_thread_error(unit, 1);
	if (!e)
		return;
	e->code = code;
	free(e->text);
	// The text is copied, so the caller may release its own. Without a text get_lasterror builds
	// one from the code.
	e->text = text ? strdup(text) : nullptr;
}

// Returns the code of the calling thread's last failure on this unit without clearing it, or 0
// with the buffer untouched when there is none.
ZELOERR zeloerrhandler::get_lasterror(zelounit *unit, char *buffer, int size)
{
	std::lock_guard<std::mutex> lock(m_mutex);
	entry *e = get_thread_error(unit, 0);
	if (!e)
		return 0;
	if (buffer && size > 0) {
		char formatted[512];
		const char *deliver = e->text;
		if (!deliver) {
			/* A failure without a unit concerns the front library itself. */
			const char *module = "zeloapi.dll";
			if (e->unit)
				module = e->unit->m_active ? e->unit->m_active->getModuleName() : "";
			snprintf(formatted, sizeof(formatted), "0x%08X: %s: %s", static_cast<unsigned>(e->code), module,
				 zeloerr2text(e->code));
			deliver = formatted;
		}
		size_t n = strlen(deliver);
		// One byte is held back for the end mark: size 8 takes at most 7 characters.
		if (n > static_cast<size_t>(size - 1))
			n = size - 1;
		memcpy(buffer, deliver, n);
		buffer[n] = '\0';
	}
	return e->code;
}
