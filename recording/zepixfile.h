/*
 * The file under a ZEPIX writer: positioned reads and writes, reserving the
 * room a session can take, and closing at the file's final size. The writer
 * reads the last storage error only to tell a lack of storage from other
 * failures; the codes below are the file layer's own.
 */
#pragma once

#include <stdint.h>

enum : int {
	ZEPIXFILE_ERROR_NONE = 0,
	ZEPIXFILE_ERROR_GENERAL = 1,
	ZEPIXFILE_ERROR_BADHANDLE = 6,
	/* The storage codes: the transfer could not get the memory it needs. */
	ZEPIXFILE_ERROR_NOMEMORY = 8,
	ZEPIXFILE_ERROR_BADBLOCK = 9,
	ZEPIXFILE_ERROR_OUTOFMEMORY = 14,
	ZEPIXFILE_ERROR_SEEK = 25,
	ZEPIXFILE_ERROR_READ = 30,
	ZEPIXFILE_ERROR_DISKFULL = 112,
	ZEPIXFILE_ERROR_IO = 1117,
};

class zepixfile
{
public:
	virtual ~zepixfile() = default;

	/* Each answers 1, or a negative result code with last_error set. */
	virtual int setposition(int64_t position) = 0;
	virtual int write(const void *data, int64_t bytes) = 0;
	/* Reads all of `bytes`; a file that ends first is an error. */
	virtual int read(void *buffer, int64_t bytes) = 0;
	/* The file ends at the current position, with room reserved up to it. */
	virtual int setend() = 0;
	/* Cuts the file to `bytes` and closes it; nothing works afterwards. */
	virtual int close(int64_t bytes) = 0;
	virtual int last_error() const = 0;
};
