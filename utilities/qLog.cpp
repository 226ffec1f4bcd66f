// Log file with an optional three-buffer memory cache: the head keeps the
// first bytes written, the two ring buffers the most recent ones.
#include "qLog.h"

#include <stdlib.h>
#include <string.h>

#include "qFile.h"

// Sends each write straight to the file while current is -1, and otherwise collects the blocks in
// memory. Cached blocks reach the file only through flush(), which close() calls first, so the
// file must be open by then. The object does no locking of its own.
struct qLog::state
{
	qFile file;
	char *cache;
	int bufsize;
	struct buffer {
		// In a cached log, used + free equals bufsize for each buffer.
		int used;
		int free;
		char *data;
	} b[3];
	// -1 means no cache, 0 the head, 1 or 2 the ring buffer being filled.
	int current;
	int previous;
	// Set once a ring buffer is reused, meaning that older output has been overwritten.
	int wrapped;
	char *message;
	int messagebytes;
};

qLog::qLog()
	: m_state(new state)
{
	// use_cache_bytes() frees the cache pointer, so it must be null before that first call.
	m_state->cache = nullptr;
	m_state->message = nullptr;
	m_state->messagebytes = 0;
	use_cache_bytes(0);  // no cache: direct writes
}

qLog::~qLog()
{
	::free(m_state->message);
	::free(m_state->cache);
	delete m_state;
}

int qLog::create(const char *path, int append)
{
	int ok = append ? m_state->file.open_append(path) : m_state->file.open_tranc(path);
	if (!ok)
		return 0;
	m_state->file.seek_end();
	return 1;
}

// Discards whatever the old cache held, so flush first if it matters. One allocation is cut into
// three equal parts: 100 bytes gives buffers at offsets 0, 100 and 200.
int qLog::use_cache_bytes(int bytes)
{
	::free(m_state->cache);
	m_state->cache = nullptr;
	m_state->bufsize = 0;
	for (auto &b : m_state->b)
		b = {0, 0, nullptr};
	m_state->current = -1;
	m_state->previous = -1;
	m_state->wrapped = 0;
	if (bytes <= 0)
		return 1;
	char *mem = static_cast<char *>(::malloc(static_cast<size_t>(bytes) * 3));
	if (!mem)
		return 0;  // no cache: writes go straight to the file
	m_state->cache = mem;
	m_state->bufsize = bytes;
	for (int i = 0; i < 3; i++)
		m_state->b[i] = {0, bytes, mem + static_cast<size_t>(bytes) * i};
	m_state->current = 0;
	return 1;
}

// The limit follows from three buffers: 682 * 3 is 2046 MiB, below the 2048 MiB int range, while
// 683 * 3 is 2049.
int qLog::use_cache(int mib)
{
	// Three buffers of mib MiB must stay addressable by int offsets.
	if (mib > 682)
		return 0;
	return use_cache_bytes(mib > 0 ? mib * 1024 * 1024 : 0);
}

// Keeps its own copy of the message, which flush() writes after the head only when the ring has
// wrapped.
void qLog::setup_overwrite_message(const void *data, int bytes)
{
	::free(m_state->message);
	m_state->message = nullptr;
	m_state->messagebytes = 0;
	if (!data || bytes <= 0)
		return;
	m_state->message = static_cast<char *>(::malloc(static_cast<size_t>(bytes)));
	if (!m_state->message)
		return;
	memcpy(m_state->message, data, static_cast<size_t>(bytes));
	m_state->messagebytes = bytes;
}

int qLog::write(const void *data, int bytes)
{
	state *s = m_state;
	if (!data || bytes < 0)
		return 0;
	if (s->current < 0) {
		s->file.write(data, bytes);
		return 1;
	}
	if (bytes > s->bufsize)
		return 0;  // larger than one buffer: dropped, nothing else lost
	state::buffer *b = &s->b[s->current];
	// A block is never split between buffers. With 100-byte buffers and 60-byte blocks, the first
	// three blocks land in 0, 1 and 2, and the fourth overwrites buffer 1 and sets wrapped.
	if (b->free < bytes) {
		int next;
		if (s->current == 0) {
			next = 1;
		} else if (s->current == 1) {
			next = 2;
		} else {
			next = 1;
			s->wrapped = 1;
		}
		s->previous = s->current;
		s->current = next;
		b = &s->b[next];
		b->used = 0;
		b->free = s->bufsize;
	}
	memcpy(b->data + b->used, data, static_cast<size_t>(bytes));
	b->used += bytes;
	b->free -= bytes;
	return 1;
}

void qLog::flush()
{
	state *s = m_state;
	if (s->current < 0)
		return;
	s->file.write(s->b[0].data, s->b[0].used);
	if (s->wrapped && s->message)
		s->file.write(s->message, s->messagebytes);
	// The ring buffer not being filled is the older one, so it goes first to keep the output in
	// order. Before a wrap it may be empty, and qFile::write() ignores zero bytes.
	const int first = s->current == 2 ? 1 : 2;
	const int second = first == 1 ? 2 : 1;
	s->file.write(s->b[first].data, s->b[first].used);
	s->file.write(s->b[second].data, s->b[second].used);
	for (auto &b : s->b) {
		b.used = 0;
		b.free = s->bufsize;
	}
	s->current = 0;
	s->previous = -1;
	s->wrapped = 0;
}

int qLog::close()
{
	flush();
	return m_state->file.close();
}

int qLog::is_valid()
{
	// A cached log counts as valid before any file is open, because writes can already be
	// collected.
	return (m_state->current >= 0 || m_state->file.is_valid()) ? 1 : 0;
}

int qLog::is_file_open()
{
	return m_state->file.is_valid();
}
