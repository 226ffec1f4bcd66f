/* Display bitmap of the old interface's zelo_lockbits. */
#include "bitmapbuffer.h"

#include <stdlib.h>

bitmapbuffer::bitmapbuffer()
	: m_pixels(nullptr), m_capacity(0), m_rowbytes(0), m_bitmapbytes(0), m_mutex(new std::mutex)
{
}

bitmapbuffer::~bitmapbuffer()
{
	::free(m_pixels);
	delete m_mutex;
}

bool bitmapbuffer::alloc(int width, int height, int bits)
{
	if (width < 0 || height < 0 || bits < 8)
		return false;
	// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15, rounded up to 16.
	long long rowbytes = ((long long)width * (bits / 8) + 3) & ~3LL;
	if (rowbytes > 0x7FFFFFFF || (height > 0 && rowbytes > 0x7FFFFFFF / height))
		return false;
	long long size = (long long)height * rowbytes;
	m_rowbytes = (int)rowbytes;
	// The block only grows; a smaller bitmap reuses it, and growing does not keep the old pixels.
	if (size > m_capacity) {
		std::lock_guard<std::mutex> lock(*m_mutex);
		::free(m_pixels);
		m_pixels = (unsigned char *)malloc((size_t)size);
		if (m_pixels == nullptr) {
			m_capacity = 0;
			m_bitmapbytes = 0;
			return false;
		}
		m_capacity = (int)size;
	}
	m_bitmapbytes = (int)size;
	return true;
}

void bitmapbuffer::free()
{
	std::lock_guard<std::mutex> lock(*m_mutex);
	::free(m_pixels);
	m_pixels = nullptr;
	m_capacity = 0;
	m_rowbytes = 0;
	m_bitmapbytes = 0;
}

// On success the mutex stays held until unlock. The holder must not call free or a growing alloc
// meanwhile, as std::mutex is not recursive.
void *bitmapbuffer::lock()
{
	m_mutex->lock();
	if (m_pixels == nullptr) {
		m_mutex->unlock();
		return nullptr;
	}
	return m_pixels;
}

void bitmapbuffer::unlock()
{
	if (m_pixels != nullptr)
		m_mutex->unlock();
}
