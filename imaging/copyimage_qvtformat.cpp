/*
 * Copies a frame byte for byte, taking its length from the frame's own header when that is
 * recognised. initialize stores the frame size in m_framebytes, which bounds frame_length and is
 * the size get_dstframebytes reports.
 */
#include "copyimage_qvtformat.h"

#include <string.h>

#include "imagingerr.h"

copyimage_qvtformat::copyimage_qvtformat() = default;

copyimage_qvtformat::~copyimage_qvtformat() = default;

int copyimage_qvtformat::initialize(COPY_STREAMTYPE, IMAGEPARAM src, IMAGEPARAM dst, void *)
{
	m_framebytes = src.st.get_input_rowbytes(src.width) * src.height;
	m_samplemode = dst.st.packedoutput ? 3 : 2;
	// A negative size still returns success here; copy_frame then answers unreach.
	m_valid = m_framebytes >= 0;
	return imgerr::success;
}

int64_t copyimage_qvtformat::frame_length(const char *src, int64_t framebytes)
{
	const uint8_t *p = reinterpret_cast<const uint8_t *>(src);
	if (framebytes < 16 || memcmp(p, "QVTI", 4) != 0 || p[7] != 1 || p[8] != 0 || p[9] != 0)
		return framebytes;
	// Bytes 12 to 15 hold the length, low byte first: hex 00 10 00 00 is 4096.
	const uint32_t len = (uint32_t)p[12] | (uint32_t)p[13] << 8 | (uint32_t)p[14] << 16 |
			     (uint32_t)p[15] << 24;
	if (len == 0)
		return framebytes;
	/* The header's length comes from the camera: the frame may not claim
	 * more than the buffers were allocated for. */
	if (len > (uint64_t)framebytes)
		return -1;
	return len;
}

int copyimage_qvtformat::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	const int64_t n = frame_length(src, m_framebytes);
	if (n < 0)
		return imgerr::invalidimage;
	memcpy(dst, src, (size_t)n);
	return imgerr::success;
}

int copyimage_qvtformat::get_dstframebytes()
{
	return m_framebytes;
}
