// Tick count, sleeping, thread ids, directories, rounding and the expansion
// of "~" and "$NAME" in configured paths.
#include "qMisc.h"

#include <ctype.h>
#include <math.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>

#include "qThread.h"
#include "syncEvent.h"

time_t qMisc::m_startsec = 0;

namespace {

std::atomic<qMisc_testclock *> g_testclock{nullptr};

// The monotonic clock's reading, in microseconds, at which the tick count
// was 0; NO_ORIGIN until the first tick count (or getstarttickcount) takes it.
const int64_t NO_ORIGIN = INT64_MIN;
std::atomic<int64_t> g_tickorigin{NO_ORIGIN};

int64_t monotonic_us()
{
	if (qMisc_testclock *c = g_testclock.load(std::memory_order_acquire))
		return static_cast<int64_t>(c->monotonic_ms()) * 1000;
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void timeofday(unsigned &sec, unsigned &usec)
{
	if (qMisc_testclock *c = g_testclock.load(std::memory_order_acquire)) {
		c->timeofday(sec, usec);
		return;
	}
	struct timeval now;
	::gettimeofday(&now, nullptr);
	sec = static_cast<unsigned>(now.tv_sec);
	usec = static_cast<unsigned>(now.tv_usec);
}

// The tick's origin as the time of day gives it (m_startsec, or the epoch
// before it is recorded), placed on the monotonic clock.
int64_t tick_origin()
{
	int64_t origin = g_tickorigin.load(std::memory_order_acquire);
	if (origin != NO_ORIGIN)
		return origin;
	unsigned sec = 0, usec = 0;
	timeofday(sec, usec);
	const int64_t since = (static_cast<int64_t>(sec) - qMisc::m_startsec) * 1000000 + usec;
	const int64_t taken = monotonic_us() - since;
	// A concurrent first reading keeps the origin the other took.
	if (g_tickorigin.compare_exchange_strong(origin, taken, std::memory_order_acq_rel))
		return taken;
	return origin;
}

} // namespace

void qMisc::getstarttickcount()
{
	unsigned sec = 0, usec = 0;
	timeofday(sec, usec);
	const int64_t mono = monotonic_us();
	m_startsec = static_cast<time_t>(sec);
	g_tickorigin.store(mono - static_cast<int64_t>(usec), std::memory_order_release);
}

uint32_t qMisc::tickcount(int)
{
	return static_cast<uint32_t>((monotonic_us() - tick_origin()) / 1000);
}

uint64_t qMisc::tickcount64()
{
	return static_cast<uint64_t>(monotonic_us() / 1000);
}

void qMisc::set_testclock(qMisc_testclock *clock)
{
	g_testclock.store(clock, std::memory_order_release);
	g_tickorigin.store(NO_ORIGIN, std::memory_order_release);
}

int qMisc::sleep(int ms)
{
	if (qMisc_testclock *c = g_testclock.load(std::memory_order_acquire)) {
		c->sleep(ms);
		return 0;
	}
	if (qThread::in_qthread() && ms > 0) {
		// On a worker thread the sleep is a wait, so that destroy can end
		// the thread here.
		syncEvent never;
		never.create();
		never.wait(ms);
		return 0;
	}
	if (ms < 0)
		ms = 0;
	timespec t;
	t.tv_sec = ms / 1000;
	t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
	return nanosleep(&t, nullptr);
}

void qMisc::gettimeofday(unsigned &sec, unsigned &usec)
{
	timeofday(sec, usec);
}

unsigned long qMisc::getthreadid()
{
	return static_cast<unsigned long>(pthread_self());
}

int qMisc::gettid()
{
	return static_cast<int>(syscall(SYS_gettid));
}

char *qMisc::getcwd(char *buf, int size)
{
	if (!buf || size <= 0)
		return nullptr;
	return ::getcwd(buf, static_cast<size_t>(size));
}

int qMisc::setcwd(const char *path)
{
	if (!path)
		return 0;
	return chdir(path) == 0 ? 1 : 0;
}

double qMisc::round_100nsec(double &seconds)
{
	const double x = seconds * 10000000.0;
	const double f = floor(x);
	double count;
	if (f == x - 0.5)
		count = 2.0 * floor(x / 2.0 + 0.5);
	else
		count = floor(x + 0.5);
	seconds = count / 10000000.0;
	return seconds;
}

namespace {

bool is_namechar(char c)
{
	return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Appends n characters, keeping room for the terminator.
bool put(char *dst, unsigned size, unsigned &used, const char *s, size_t n)
{
	if (n >= size - used)
		return false;
	memcpy(dst + used, s, n);
	used += static_cast<unsigned>(n);
	return true;
}

} // namespace

int qMisc::expand_environment_strings(const char *src, char *dst, unsigned size)
{
	if (!src || !dst || size == 0)
		return 0;
	unsigned used = 0;
	const char *p = src;
	while (*p) {
		if ((p[0] == '~' && p[1] == '~') || (p[0] == '$' && p[1] == '$')) {
			if (!put(dst, size, used, p, 1))
				return 0;
			p += 2;
			continue;
		}
		if (p[0] == '~') {
			const char *home = getenv("HOME");
			if (home) {
				if (!put(dst, size, used, home, strlen(home)))
					return 0;
			} else if (!put(dst, size, used, p, 1)) {
				return 0;
			}
			p++;
			continue;
		}
		if (p[0] == '$') {
			const char *q = p + 1;
			while (is_namechar(*q))
				q++;
			const size_t reflen = static_cast<size_t>(q - p);
			if (reflen > 259)
				return 0;
			char name[260];
			memcpy(name, p + 1, reflen - 1);
			name[reflen - 1] = 0;
			const char *value = reflen > 1 ? getenv(name) : nullptr;
			if (value) {
				if (!put(dst, size, used, value, strlen(value)))
					return 0;
			} else if (!put(dst, size, used, p, reflen)) {
				return 0;
			}
			p = q;
			continue;
		}
		const char *q = p;
		while (*q && *q != '~' && *q != '$')
			q++;
		if (!put(dst, size, used, p, static_cast<size_t>(q - p)))
			return 0;
		p = q;
	}
	dst[used] = 0;
	return static_cast<int>(used) + 1;
}
