// Scoped change of the current directory.
#include "qPushDirectory.h"

#include <unistd.h>

qPushDirectory::qPushDirectory(const char *path)
{
	if (!::getcwd(m_saved, sizeof(m_saved)))
		m_saved[0] = 0;
	if (path && *path && chdir(path) != 0) {
		// The directory stays as it was; the destructor restores it anyway.
	}
}

qPushDirectory::~qPushDirectory()
{
	if (m_saved[0] && chdir(m_saved) != 0) {
		// Nothing to report: the saved directory has gone.
	}
}
