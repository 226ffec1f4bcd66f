/*
 * API call log file. A calling thread never waits for another thread's file
 * write: when the file is busy its record goes into the current memory cache,
 * and the next thread that gets the file writes the cache ahead of its own
 * record. The file is private to the user and never replaces anything but a
 * regular file of its own name.
 */
#include "zelolog.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "makelog.h"
#include "qMisc.h"
#include "qRegistry.h"

unsigned g_zelolog_option = 0;

namespace {

Filelog *pFilelog = nullptr;
int g_initresult = 0;

const uint8_t logheader[16] = { 'Z', 'E', 'L', 'O', 'L', 'O', 'G', 0, 16, 0, 22, 0, 0, 0, 0, 0 };

/* A record is accepted only within the sizes any writer of this log builds. */
const int32_t RECORD_MAX = 0x10000;

int write_all(int fd, const void *data, size_t bytes)
{
	const char *p = static_cast<const char *>(data);
	while (bytes > 0) {
		ssize_t n = ::write(fd, p, bytes);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return 0;
		}
		p += n;
		bytes -= static_cast<size_t>(n);
	}
	return 1;
}

/*
 * The process id and the calling thread's kernel id, taken once per thread
 * and not by two system calls per record. A child after fork() runs on the
 * forking thread only; the fork handler forgets that thread's ids there, so
 * the child's records carry its own.
 */
struct identity {
	int pid = 0;
	int tid = 0;
};

thread_local identity t_identity;

void forget_identity()
{
	t_identity = identity();
}

const identity &caller_identity()
{
	identity &id = t_identity;
	if (id.tid == 0) {
		static std::once_flag handler;
		std::call_once(handler, [] { pthread_atfork(nullptr, nullptr, forget_identity); });
		id.pid = getpid();
		id.tid = qMisc::gettid();
	}
	return id;
}

} /* namespace */

struct Filelog::state {
	int fd = -1;
	std::mutex write;
	std::mutex cache;
	uint8_t buffer[2][CACHE_BYTES];
	int used[2] = { 0, 0 };
	int current = 0;
	unsigned dropped = 0;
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

Filelog::Filelog()
	: m_state(new state)
{
}

Filelog::~Filelog()
{
	close();
	delete m_state;
}

int Filelog::create(const char *path, int)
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
	m_state->fd = fd;
	return 1;
}

int Filelog::is_valid() const
{
	return m_state->fd >= 0;
}

unsigned Filelog::dropped() const
{
	return m_state->dropped;
}

int Filelog::write(const void *data, int bytes)
{
	state &s = *m_state;
	if (s.fd < 0 || bytes <= 0)
		return 1;
	if (!s.write.try_lock()) {
		std::lock_guard<std::mutex> lock(s.cache);
		int &used = s.used[s.current];
		/* A record that does not fit whole is dropped: the file holds whole records only. */
		if (used + bytes <= CACHE_BYTES) {
			memcpy(s.buffer[s.current] + used, data, bytes);
			used += bytes;
			s.pending.store(true, std::memory_order_release);
		} else {
			s.dropped++;
		}
		return 1;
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
	/* The former cache is no longer current, so nobody appends to it while it is written. */
	if (cached)
		write_all(s.fd, cached, cachedbytes);
	if (record)
		write_all(s.fd, record, bytes);
	s.write.unlock();
	return 1;
}

void Filelog::flush()
{
	state &s = *m_state;
	if (s.fd < 0)
		return;
	std::lock_guard<std::mutex> wlock(s.write);
	const uint8_t *cached = nullptr;
	int cachedbytes = 0;
	{
		std::lock_guard<std::mutex> lock(s.cache);
		cachedbytes = take_cache(s, cached);
	}
	if (cached)
		write_all(s.fd, cached, cachedbytes);
}

void Filelog::close()
{
	state &s = *m_state;
	std::lock_guard<std::mutex> wlock(s.write);
	std::lock_guard<std::mutex> lock(s.cache);
	if (s.fd >= 0)
		::close(s.fd);
	s.fd = -1;
	s.used[0] = s.used[1] = 0;
	s.pending.store(false, std::memory_order_relaxed);
}

int zelolog_init(const char *path, unsigned)
{
	if (!pFilelog || !pFilelog->create(path, 0))
		return 0;
	pFilelog->write(logheader, sizeof(logheader));
	return 1;
}

int zelolog_initialize()
{
	if (pFilelog)
		return g_initresult;
	pFilelog = new Filelog;
	initialize_zelologbuf();

	char conf[512];
	if (!get_filepath(conf, sizeof(conf), "zelolog.conf"))
		return 0;
	if (access(conf, R_OK) != 0)
		return 0;
	qRegistry reg(conf, 0);
	int enable = reg.getLong(nullptr, "apilog.enable", 0);
	if (enable == 0)
		return 0;
	char output[260];
	output[0] = '\0';
	reg.getString(nullptr, "apilog.output", output, sizeof(output), "");
	output[sizeof(output) - 1] = '\0';
	if (!output[0])
		return 0;
	char expanded[260];
	if (qMisc::expand_environment_strings(output, expanded, sizeof(expanded)) == 0)
		return 0;
	g_initresult = zelolog_init(expanded, static_cast<unsigned>(enable));
	if (g_initresult == 1) {
		g_zelolog_option = static_cast<unsigned>(enable) & 0xFFFF;
		/* A section file the registry refuses from now on is said in the log. */
		qRegistry::set_notice(zelolog_internal_comment);
	}
	return g_initresult;
}

int zelolog_is_open()
{
	return pFilelog && pFilelog->is_valid();
}

int zelolog_append(LOG_BASE *record)
{
	if (!record || !zelolog_is_open())
		return 0;
	if (record->size < static_cast<int32_t>(sizeof(LOG_BASE)) || record->size > RECORD_MAX)
		return 0;
	record->flags |= 0x28;
	const identity &id = caller_identity();
	record->pid = id.pid;
	record->tid = id.tid;
	struct timeval tv;
	gettimeofday(&tv, nullptr);
	record->time = static_cast<uint64_t>(tv.tv_sec) * 1000000000ull + static_cast<uint64_t>(tv.tv_usec) * 1000ull;
	return pFilelog->write(record, record->size);
}

int zelolog_flush()
{
	if (!zelolog_is_open())
		return 0;
	pFilelog->flush();
	return 1;
}

void zelolog_finalize()
{
	if (!pFilelog)
		return;
	qRegistry::set_notice(nullptr);
	/* Records still being built by other threads find the pool gone and are dropped. */
	pFilelog->close();
	finalize_zelologbuf();
	delete pFilelog;
	pFilelog = nullptr;
	g_zelolog_option = 0;
}

void zelolog_hand_sink(ZELOPROC proc)
{
	if (!proc || !zelolog_is_open())
		return;
	ZELOMSG msg;
	msg.id = ZELOMSG_ID_LOGHOOK;
	msg.param = static_cast<int32_t>(g_zelolog_option);
	msg.data = get_i_zelolog();
	msg.bytes = 0;
	msg.extra = 0;
	proc(nullptr, &msg);
}

i_zelolog_impl::i_zelolog_impl()
	: I_ZELOLOG(I_ZELOLOG_VERSION)
{
}

i_zelolog_impl::~i_zelolog_impl()
{
}

int i_zelolog_impl::append(LOG_BASE *record)
{
	return zelolog_append(record);
}

I_ZELOLOG *get_i_zelolog()
{
	return &aZelologImpl;
}
