/*
 * API call log file. A calling thread does not wait for another thread's file
 * write: when the file is busy its record goes into the current memory cache,
 * and the next thread that gets the file writes the cache ahead of its own
 * record. Only a record the cache has no room for waits for the file, so that
 * no record is lost. The file is private to the user and never replaces
 * anything but a regular file of its own name.
 */
#include "filelog.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

var_filelog::~var_filelog()
{
	close();
}

int var_filelog::create(const char *path)
{
	if (!path || !*path)
		return 0;
	struct stat st;
	if (lstat(path, &st) == 0) {
		/* Only a regular file of the log's name is replaced; links and the like are left alone. */
		if (!S_ISREG(st.st_mode) || unlink(path) != 0)
			return 0;
	}
	int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
		return 0;
	close();
	m_fd = fd;
	return 1;
}

int var_filelog::write(const void *data, int bytes)
{
	if (m_fd < 0)
		return 0;
	const char *p = static_cast<const char *>(data);
	size_t left = bytes > 0 ? static_cast<size_t>(bytes) : 0;
	while (left > 0) {
		ssize_t n = ::write(m_fd, p, left);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return 0;
		}
		p += n;
		left -= static_cast<size_t>(n);
	}
	return 1;
}

void var_filelog::close()
{
	if (m_fd >= 0)
		::close(m_fd);
	m_fd = -1;
}

struct Filelog::state {
	var_filelog own;
	var_filelog *file = &own;
	std::mutex write;
	std::mutex cache;
	uint8_t buffer[2][CACHE_BYTES];
	int used[2] = { 0, 0 };
	int current = 0;
	std::atomic<unsigned> waited{ 0 };
	/* Whether the current cache holds records; written under the cache lock,
	 * read without it by the holder of the file, who has nothing to write
	 * ahead of its own record while it is false. */
	std::atomic<bool> pending{ false };
};

/*
 * Under the cache lock and with the file held: the current cache stops being
 * current, so nobody appends to it while the holder writes it out.
 */
int Filelog::take_cache(state &s, const uint8_t *&cached)
{
	int cur = s.current;
	int bytes = s.used[cur];
	cached = nullptr;
	if (bytes <= 0)
		return 0;
	cached = s.buffer[cur];
	s.used[cur] = 0;
	s.current = cur ^ 1;
	s.pending.store(false, std::memory_order_relaxed);
	return bytes;
}

Filelog::Filelog(var_filelog *file)
	: m_state(new state)
{
	if (file)
		m_state->file = file;
}

Filelog::~Filelog()
{
	close();
	delete m_state;
}

int Filelog::create(const char *path, int)
{
	return m_state->file->create(path);
}

int Filelog::is_valid() const
{
	return m_state->file->is_open();
}

unsigned Filelog::waited() const
{
	return m_state->waited.load(std::memory_order_relaxed);
}

int Filelog::write(const void *data, int bytes)
{
	state &s = *m_state;
	if (!s.file->is_open() || bytes <= 0)
		return 1;
	if (!s.write.try_lock()) {
		{
			std::lock_guard<std::mutex> lock(s.cache);
			int &used = s.used[s.current];
			if (used + bytes <= CACHE_BYTES) {
				memcpy(s.buffer[s.current] + used, data, bytes);
				used += bytes;
				s.pending.store(true, std::memory_order_release);
				return 1;
			}
		}
		/* A cache full of records came in during one file write. The file
		 * holds whole records only, and cutting or dropping this one would
		 * lose it: it waits for the file and goes in behind the cache. */
		s.waited.fetch_add(1, std::memory_order_relaxed);
		s.write.lock();
	}

	const uint8_t *cached = nullptr;
	int cachedbytes = 0;
	const void *record = data;
	/* A record cached after this look is written by the next holder (or the flush). */
	if (s.pending.load(std::memory_order_acquire)) {
		std::lock_guard<std::mutex> lock(s.cache);
		int cur = s.current;
		if (s.used[cur] > 0) {
			if (s.used[cur] + bytes <= CACHE_BYTES) {
				memcpy(s.buffer[cur] + s.used[cur], data, bytes);
				s.used[cur] += bytes;
				record = nullptr;
			}
			cachedbytes = take_cache(s, cached);
		}
	}
	/* The former cache is no longer current, so nobody appends to it while it
	 * is written; a file closed meanwhile takes nothing. */
	if (cached)
		s.file->write(cached, cachedbytes);
	if (record)
		s.file->write(record, bytes);
	s.write.unlock();
	return 1;
}

void Filelog::flush()
{
	state &s = *m_state;
	if (!s.file->is_open())
		return;
	std::lock_guard<std::mutex> wlock(s.write);
	const uint8_t *cached = nullptr;
	int cachedbytes = 0;
	{
		std::lock_guard<std::mutex> lock(s.cache);
		cachedbytes = take_cache(s, cached);
	}
	if (cached)
		s.file->write(cached, cachedbytes);
}

void Filelog::close()
{
	state &s = *m_state;
	std::lock_guard<std::mutex> wlock(s.write);
	std::lock_guard<std::mutex> lock(s.cache);
	s.file->close();
	s.used[0] = s.used[1] = 0;
	s.pending.store(false, std::memory_order_relaxed);
}
