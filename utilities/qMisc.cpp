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

#include "qThread.h"
#include "syncEvent.h"

time_t qMisc::m_startsec = 0;

void qMisc::getstarttickcount()
{
	struct timeval now;
	::gettimeofday(&now, nullptr);
	m_startsec = now.tv_sec;
}

uint32_t qMisc::tickcount(int)
{
	struct timeval now;
	::gettimeofday(&now, nullptr);
	int64_t ms = (static_cast<int64_t>(now.tv_sec) - m_startsec) * 1000 + now.tv_usec / 1000;
	return static_cast<uint32_t>(ms);
}

uint64_t qMisc::tickcount64()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec / 1000000);
}

int qMisc::sleep(int ms)
{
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
	struct timeval now;
	::gettimeofday(&now, nullptr);
	sec = static_cast<unsigned>(now.tv_sec);
	usec = static_cast<unsigned>(now.tv_usec);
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
