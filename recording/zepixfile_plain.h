/*
 * The file layer over a plain file of the file system: one descriptor,
 * positioned transfers, room reserved with fallocate where the file system
 * can (so that a full disk shows when a session starts, not in the middle of
 * its frames).
 */
#pragma once

#include <atomic>
#include <mutex>

#include "zepixfile.h"

class zepixfile_plain : public zepixfile
{
public:
	zepixfile_plain();
	~zepixfile_plain() override;

	zepixfile_plain(const zepixfile_plain &) = delete;
	zepixfile_plain &operator=(const zepixfile_plain &) = delete;

	/* Creates (or empties) the file at `path`; 1 or a negative code. */
	int create(const char *path);

	int setposition(int64_t position) override;
	int write(const void *data, int64_t bytes) override;
	int read(void *buffer, int64_t bytes) override;
	int setend() override;
	int close(int64_t bytes) override;
	int last_error() const override;

	/* The file layer's code for an errno value. */
	static int error_of(int err);

private:
	int fail(int err, int result);

	std::mutex m_lock;
	int m_fd;
	int64_t m_position;
	std::atomic<int> m_lasterror;
};
