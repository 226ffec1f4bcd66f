/*
 * The API call log's file: the descriptor and the two memory caches in front
 * of it, through which a thread that finds the file busy hands its record on
 * instead of waiting for another thread's file write.
 */
#pragma once

#include <stdint.h>

/* The log file's descriptor. */
class var_filelog
{
public:
	var_filelog() = default;
	virtual ~var_filelog();

	var_filelog(const var_filelog &) = delete;
	var_filelog &operator=(const var_filelog &) = delete;

	/* Creates the file anew; only a regular file of its name is replaced. */
	int create(const char *path);
	/* 1 when all bytes were written. */
	virtual int write(const void *data, int bytes);
	void close();
	int is_open() const { return m_fd >= 0; }

private:
	int m_fd = -1;
};

/* The log file: one descriptor and the caches in front of it. */
class Filelog
{
public:
	enum { CACHE_BYTES = 0x20000 };

	/* The log writes its own descriptor, or the file given (which outlives it). */
	explicit Filelog(var_filelog *file = nullptr);
	~Filelog();

	Filelog(const Filelog &) = delete;
	Filelog &operator=(const Filelog &) = delete;

	int create(const char *path, int cachesize);
	int write(const void *data, int bytes);
	void flush();
	void close();
	int is_valid() const;

	/* Records that found the file busy and no room for them in the cache, and
	 * so waited for the file. */
	unsigned waited() const;

private:
	struct state;
	static int take_cache(state &s, const uint8_t *&cached);
	state *m_state;
};
