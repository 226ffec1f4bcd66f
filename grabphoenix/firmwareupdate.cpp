/*
 * Derives the installation root from the configuration directory and starts the update tool below
 * it in a terminal. The launcher is an atomic function pointer, so it can be replaced while
 * another thread launches. The default launcher blocks until the started terminal command exits.
 */
#include "firmwareupdate.h"

#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>

#include <atomic>

extern char **environ;

namespace {

// The terminal returns once its window is up: waited for, so that no child
// is left behind unreaped.
void spawn(const char *const argv[])
{
	pid_t pid = 0;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char *const *>(argv), environ) != 0)
		return;
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
}

std::atomic<firmwareupdate_launcher> g_launcher{ spawn };

} // namespace

void set_firmwareupdate_launcher(firmwareupdate_launcher launcher)
{
	g_launcher.store(launcher ? launcher : spawn);
}

const char *installation_root(const char *configdir, char *buffer, int size)
{
	static const char tail[] = "/api/etc/";
	const size_t tl = sizeof(tail) - 1;
	if (!buffer || size <= 0)
		return "";
	buffer[0] = 0;
	if (!configdir)
		return buffer;
	const size_t n = strlen(configdir);
	// The directory must be absolute and longer than the tail, so "/api/etc/" alone is refused.
	if (n <= tl || strcmp(configdir + n - tl, tail) != 0 || configdir[0] != '/')
		return buffer;
	// The root keeps its last separator: "/opt/zelo/api/etc/" gives "/opt/zelo/".
	const size_t keep = n - tl + 1;
	// In that example 18 - 9 + 1 keeps 10 characters, and the buffer needs one more for the
	// terminator.
	if (keep >= (size_t)size)
		return buffer;
	memcpy(buffer, configdir, keep);
	buffer[keep] = 0;
	return buffer;
}

int launch_firmwareupdate(const char *configdir)
{
	char root[512];
	installation_root(configdir, root, sizeof(root));
	if (!root[0])
		return 0;
	char tool[600];
	if (snprintf(tool, sizeof(tool), "%stools/boardprog", root) >= (int)sizeof(tool))
		return 0;
	const char *const argv[] = { "gnome-terminal", "--", tool, "--autorun", nullptr };
	// The launcher reports nothing back, so 1 means only that it was called.
	g_launcher.load()(argv);
	return 1;
}
