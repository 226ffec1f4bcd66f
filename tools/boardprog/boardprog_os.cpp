// The shipped tool's operating system seam: the process clock ticks of
// times(), real sleeps, and the reboot command started from its argument
// vector.
#include "boardprog_os.h"

#include <errno.h>
#include <spawn.h>
#include <sys/times.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

uint32_t boardprog_ticks()
{
	struct tms t;
	const clock_t now = times(&t);
	// times() counts sysconf(_SC_CLK_TCK) ticks a second, 100 on Linux.
	const long hz = sysconf(_SC_CLK_TCK);
	if (hz <= 0 || hz == 100)
		return (uint32_t)now;
	return (uint32_t)((uint64_t)now * 100u / (uint64_t)hz);
}

void boardprog_sleep(int ms)
{
	if (ms <= 0)
		return;
	struct timespec t = { ms / 1000, (long)(ms % 1000) * 1000000L };
	while (nanosleep(&t, &t) != 0 && errno == EINTR) {
	}
}

void boardprog_reboot(const char *const argv[])
{
	pid_t pid = 0;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char *const *>(argv), environ) != 0)
		return;
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
}
