// Log file with an optional memory cache that keeps the first part of a long
// output (head buffer) and its most recent part (two ring buffers).
#pragma once

class qLog
{
public:
	qLog();
	virtual ~qLog();

	qLog(const qLog &) = delete;
	qLog &operator=(const qLog &) = delete;

	int create(const char *path, int append);
	int use_cache(int mib);
	void setup_overwrite_message(const void *data, int bytes);
	int write(const void *data, int bytes);
	void flush();
	int close();
	int is_valid();
	int is_file_open();

	// Cache buffer size in bytes; tests use small caches through this.
	int use_cache_bytes(int bytes);

	struct state;

private:
	state *m_state;
};
