// Scoped change of the current directory.
#include "qPushDirectory.h"

#include <fcntl.h>
#include <unistd.h>

qPushDirectory::qPushDirectory(const char *path)
	: m_fd(-1)
{
	if (!::getcwd(m_saved, sizeof(m_saved))) {
		m_saved[0] = 0;
		// A current directory deeper than the path buffer is held open
		// instead, so that the scope can still return to it.
		m_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (m_fd < 0)
			return;  // nothing to return to: leave the directory alone
	}
	if (path && *path && chdir(path) != 0) {
		// The directory stays as it was; the destructor restores it anyway.
	}
}

qPushDirectory::~qPushDirectory()
{
	if (m_fd >= 0) {
		if (fchdir(m_fd) != 0) {
			// Nothing to report: the saved directory has gone.
		}
		close(m_fd);
		return;
	}
	if (m_saved[0] && chdir(m_saved) != 0) {
		// Nothing to report: the saved directory has gone.
	}
}
