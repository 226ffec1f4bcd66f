// An address-space limit a little above what the process holds, for tests
// of requests the machine cannot give: a request that is not refused takes
// no more than the limit leaves (it fails against the limit instead of
// taking the machine's memory), and the process's peak shows that it was
// tried.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

namespace zelotest {

// A value of /proc/self/status in bytes ("VmPeak", "VmSize"), -1 without it.
inline long long status_bytes(const char *key)
{
	FILE *f = fopen("/proc/self/status", "r");
	if (f == nullptr)
		return -1;
	char line[256];
	long long kb = -1;
	const size_t n = strlen(key);
	while (fgets(line, sizeof(line), f) != nullptr) {
		if (strncmp(line, key, n) == 0 && line[n] == ':') {
			kb = atoll(line + n + 1);
			break;
		}
	}
	fclose(f);
	return kb < 0 ? -1 : kb * 1024;
}

// The address-space limit set to `room` bytes above the process's peak for
// the guard's life, then back to what it was.
class addresslimit
{
public:
	explicit addresslimit(long long room)
	{
		m_ok = getrlimit(RLIMIT_AS, &m_old) == 0;
		const long long peak = status_bytes("VmPeak");
		const long long size = status_bytes("VmSize");
		m_ok = m_ok && peak > 0 && size > 0;
		if (!m_ok)
			return;
		rlimit limited = m_old;
		limited.rlim_cur = (rlim_t)((peak > size ? peak : size) + room);
		m_ok = (m_old.rlim_max == RLIM_INFINITY || limited.rlim_cur <= m_old.rlim_max) &&
		       setrlimit(RLIMIT_AS, &limited) == 0;
		m_room = (long long)limited.rlim_cur - size;
	}
	~addresslimit()
	{
		if (m_ok)
			setrlimit(RLIMIT_AS, &m_old);
	}
	addresslimit(const addresslimit &) = delete;
	addresslimit &operator=(const addresslimit &) = delete;
	bool ok() const { return m_ok; }
	// What the limit leaves the process: the room asked for, and more when
	// it held more before.
	long long room() const { return m_room; }

private:
	rlimit m_old;
	bool m_ok;
	long long m_room = 0;
};

} // namespace zelotest
