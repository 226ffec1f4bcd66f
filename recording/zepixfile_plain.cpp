/* The file layer over a plain file: descriptor, transfers, room and errors. */
#include "zepixfile_plain.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zeloapi4.h"

namespace {

// Carries out positioned transfers on a descriptor, with the position kept in m_position, so pread
// and pwrite never depend on the descriptor's own offset. create comes first; after close the file
// calls answer ZELOERR_INVALIDHANDLE until another create. File operations hold m_lock, and system
// errors are translated through a table for last_error.
struct errorrow {
	int err;
	int code;
};

/* errno values and the file layer's codes for them; other values are
 * general failures. */
const errorrow errorrows[] = {
	{ ENOMEM, ZEPIXFILE_ERROR_NOMEMORY },
	{ EFAULT, ZEPIXFILE_ERROR_BADBLOCK },
	{ ENOBUFS, ZEPIXFILE_ERROR_OUTOFMEMORY },
	{ ENOSPC, ZEPIXFILE_ERROR_DISKFULL },
	{ EDQUOT, ZEPIXFILE_ERROR_DISKFULL },
	{ EFBIG, ZEPIXFILE_ERROR_DISKFULL },
	{ EBADF, ZEPIXFILE_ERROR_BADHANDLE },
	{ EINVAL, ZEPIXFILE_ERROR_SEEK },
	{ EIO, ZEPIXFILE_ERROR_IO },
	{ 0, 0 },
};

} // namespace

zepixfile_plain::zepixfile_plain() : m_fd(-1), m_position(0), m_lasterror(0)
{
}

// Closes a file left open without cutting it, so reserved room stays part of its size.
zepixfile_plain::~zepixfile_plain()
{
	if (m_fd >= 0)
		::close(m_fd);
}

int zepixfile_plain::error_of(int err)
{
	// The row with err 0 ends the walk, so new rows belong before it.
	for (const errorrow *row = errorrows; row->err != 0; row++)
		if (row->err == err)
			return row->code;
	return ZEPIXFILE_ERROR_GENERAL;
}

int zepixfile_plain::fail(int err, int result)
{
	// Success does not reset this code, so it tells something just after a failed call.
	m_lasterror = error_of(err);
	return result;
}

int zepixfile_plain::create(const char *path)
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (path == nullptr || m_fd >= 0)
		return ZELOERR_INVALIDPARAM;
	// An existing file is emptied. Read access is needed as well, because read uses the same
	// descriptor.
	const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	if (fd < 0)
		return fail(errno, ZELOERR_FAILEDOPENRECFILE);
	m_fd = fd;
	m_position = 0;
	m_lasterror = 0;
	return 1;
}

int zepixfile_plain::setposition(int64_t position)
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (m_fd < 0)
		return fail(EBADF, ZELOERR_INVALIDHANDLE);
	if (position < 0)
		return fail(EINVAL, ZELOERR_INVALIDPARAM);
	m_position = position;
	return 1;
}

int zepixfile_plain::write(const void *data, int64_t bytes)
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (m_fd < 0)
		return fail(EBADF, ZELOERR_INVALIDHANDLE);
	const char *p = static_cast<const char *>(data);
	while (bytes > 0) {
		// pwrite may take fewer bytes than asked, so the loop goes on with the rest. If 60 of 100
		// bytes are written before an error, the position has already moved by 60.
		const ssize_t n = ::pwrite(m_fd, p, (size_t)bytes, (off_t)m_position);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return fail(n < 0 ? errno : ENOSPC, ZELOERR_FAILEDWRITEDATA);
		p += n;
		bytes -= n;
		m_position += n;
	}
	return 1;
}

int zepixfile_plain::read(void *buffer, int64_t bytes)
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (m_fd < 0)
		return fail(EBADF, ZELOERR_INVALIDHANDLE);
	char *p = static_cast<char *>(buffer);
	while (bytes > 0) {
		const ssize_t n = ::pread(m_fd, p, (size_t)bytes, (off_t)m_position);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return fail(errno, ZELOERR_FAILEDREADDATA);
		// End of file sets no errno, so the code is stored directly.
		if (n == 0) {
			m_lasterror = ZEPIXFILE_ERROR_READ;
			return ZELOERR_FAILEDREADDATA;
		}
		p += n;
		bytes -= n;
		m_position += n;
	}
	return 1;
}

int zepixfile_plain::setend()
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (m_fd < 0)
		return fail(EBADF, ZELOERR_INVALIDHANDLE);
	struct stat st;
	// The old size tells whether the file grows and is what a failed reservation returns to.
	if (fstat(m_fd, &st) != 0)
		return fail(errno, ZELOERR_FAILEDWRITEDATA);
	if (ftruncate(m_fd, (off_t)m_position) != 0)
		return fail(errno, ZELOERR_FAILEDWRITEDATA);
	// Reserve the blocks, so that a full disk answers here and not while
	// frames are written; file systems without reservation keep the size.
	if (m_position > st.st_size) {
		int r;
		do
			r = fallocate(m_fd, 0, 0, (off_t)m_position);
		while (r != 0 && errno == EINTR);
		if (r != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
			// Saved first, since the ftruncate below can overwrite errno.
			const int err = errno;
			if (ftruncate(m_fd, st.st_size) != 0) {
				// The size stays where it was asked; nothing more to undo.
			}
			return fail(err, ZELOERR_FAILEDWRITEDATA);
		}
	}
	return 1;
}

int zepixfile_plain::close(int64_t bytes)
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (m_fd < 0)
		return fail(EBADF, ZELOERR_INVALIDHANDLE);
	int result = 1;
	// A negative size skips the cut and leaves the file as long as it is.
	if (bytes >= 0 && ftruncate(m_fd, (off_t)bytes) != 0)
		result = fail(errno, ZELOERR_FAILEDWRITEDATA);
	// Runs even when the cut failed, so the descriptor is not leaked; the first error is the one
	// reported.
	if (::close(m_fd) != 0 && result > 0)
		result = fail(errno, ZELOERR_FAILEDWRITEDATA);
	m_fd = -1;
	return result;
}

int zepixfile_plain::last_error() const
{
	return m_lasterror;
}
