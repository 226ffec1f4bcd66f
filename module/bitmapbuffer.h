/*
 * Display bitmap of the old interface's zelo_lockbits: 8- or 24-bit rows
 * padded to four bytes. Memory only grows; a smaller bitmap reuses it. The
 * mutex is held from lock() to unlock() so that the bitmap is neither
 * reallocated nor freed while a reader fills it.
 */
#pragma once

#include <mutex>

class bitmapbuffer
{
public:
	bitmapbuffer();
	~bitmapbuffer();

	bool alloc(int width, int height, int bits);
	void free();
	void *lock();
	void unlock();
	int get_rowbytes() const { return m_rowbytes; }
	int get_dibitssize() const { return m_bitmapbytes; }
	int get_capacity() const { return m_capacity; }

private:
	unsigned char *m_pixels;
	int m_capacity;
	int m_rowbytes;
	int m_bitmapbytes;
	std::mutex *m_mutex;
};
