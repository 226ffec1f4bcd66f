/*
 * viewvexor2usb: the footer records the grabber fills with each frame's
 * camera footer, and the time and frame stamps taken from them.
 *
 * A record is decoded only when FOOTER SIZE leaves room for its layout's
 * last field; a camera announcing no footer, or more than the view keeps,
 * gets no footer array and its frames keep the base's stamps.
 */
#include "viewvexor2usb.h"

#include <string.h>

#include <mutex>
#include <new>

#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "timestamp.h"
#include "zeloapi4.h"

namespace {

enum : int {
	STAMPTYPE_COUNTER = 3,
	FOOTERKIND_END = 1,
};

} // namespace

int vexor2_decodefooter(const uint8_t *r, int bytes, int format, VEXOR2STAMPINFO &info)
{
	if (r == nullptr)
		return 0;
	if (format == 3) {
		if (bytes < 20)
			return 0;
		// Little-endian words (the counter's low half first).
		info.timecounter = (uint32_t)r[15] << 24 | (uint32_t)r[14] << 16 | (uint32_t)r[13] << 8 | r[12];
		info.framestamp = (uint16_t)(r[17] << 8 | r[16]);
		info.secondstamp = (uint16_t)(r[19] << 8 | r[18]);
		return 1;
	}
	if (bytes < 16)
		return 0;
	info.timecounter = (uint32_t)r[8] << 24 | (uint32_t)r[9] << 16 | (uint32_t)r[10] << 8 | r[11];
	info.framestamp = (uint16_t)(r[12] << 8 | r[13]);
	info.secondstamp = (uint16_t)(r[14] << 8 | r[15]);
	return 1;
}

int viewvexor2usb::get_footerbytes()
{
	unsigned int bytes = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getfootersize(bytes) || (int)bytes < 0)
		bytes = 0;
	m_footerbytes = (int32_t)bytes;
	return m_footerbytes;
}

int viewvexor2usb::attachbuffer(void **frames, int count, int option)
{
	const int r = viewvexor2iidc2::attachbuffer(frames, count, option);
	if (r < 0)
		return r;
	attach_footerarray(m_ring_count);
	return r;
}

int viewvexor2usb::releasebuffer()
{
	const int r = viewvexor2iidc2::releasebuffer();
	if (r < 0)
		return r;
	release_footerarray();
	return r;
}

int viewvexor2usb::attach_footerarray(int count)
{
	if (count < 0)
		return ZELOERR_INVALIDVALUE;
	release_footerarray();
	// No frames or no footer: nothing to record (a count of 0 would leave
	// "mod n" without a modulus); a footer larger than the view keeps is
	// refused rather than multiplied into a huge block.
	if (m_footerbytes <= 0 || count == 0 || m_footerbytes > FOOTER_BYTES_MAX)
		return 1;
	const size_t bytes = (size_t)count * (size_t)m_footerbytes;
	m_footerblock = new (std::nothrow) uint8_t[bytes]();
	m_footerpointers = new (std::nothrow) void *[(size_t)count];
	if (m_footerblock == nullptr || m_footerpointers == nullptr) {
		delete[] m_footerblock;
		delete[] m_footerpointers;
		m_footerblock = nullptr;
		m_footerpointers = nullptr;
		return ZELOERR_NOMEMORY;
	}
	for (int i = 0; i < count; i++)
		m_footerpointers[i] = m_footerblock + (size_t)i * (size_t)m_footerbytes;
	m_footercount = count;
	m_footerrecordbytes = m_footerbytes;
	if (m_timestamp != nullptr)
		m_timestamp->set_stamptype(STAMPTYPE_COUNTER);
	return m_grabber->attach_footerbuffer(m_footerpointers, count, FOOTERKIND_END, m_footerbytes);
}

int viewvexor2usb::release_footerarray()
{
	if (m_grabber != nullptr && m_footerblock != nullptr)
		m_grabber->release_footerbuffer();
	delete[] m_footerblock;
	delete[] m_footerpointers;
	m_footerblock = nullptr;
	m_footerpointers = nullptr;
	m_footercount = 0;
	m_footerrecordbytes = 0;
	return 1;
}

void *viewvexor2usb::get_footer_pointer(int index)
{
	if (m_footerpointers == nullptr || m_footercount <= 0)
		return nullptr;
	int i = index % m_footercount;
	if (i < 0)
		i += m_footercount;
	return m_footerpointers[i];
}

int viewvexor2usb::get_iidcusb3_stampinfo(VEXOR2STAMPINFO &info, int index)
{
	const uint8_t *record = static_cast<const uint8_t *>(get_footer_pointer(index));
	if (record == nullptr)
		return ZELOERR_NOTSUPPORT;
	int format = 0;
	zelo_property *p = readable_prop(ZELO_IDPROP_IMAGEFOOTERFORMAT);
	if (p != nullptr)
		format = (int)p->get_value(0);
	return vexor2_decodefooter(record, m_footerrecordbytes, format, info) ? 1 : ZELOERR_NOTSUPPORT;
}

void viewvexor2usb::stamp_nextfooter()
{
	const int c = m_footercounter % m_footercount;
	VEXOR2STAMPINFO info = {};
	if (get_iidcusb3_stampinfo(info, c) > 0 && m_timestamp != nullptr &&
	    m_timestamp->set_stamp_from_usec_counter(info.timecounter) && m_ring_count > 0) {
		std::lock_guard<std::mutex> hold(m_stamplock);
		const int slot = c % m_ring_count;
		m_ring_framestamp[slot] = info.framestamp;
		m_ring_word2[slot] = info.secondstamp;
	}
	m_footercounter++;
	if (m_footercounter < 0)
		m_footercounter = 0;
}

int viewvexor2usb::on_vvalidend(int index)
{
	if (m_timestamp == nullptr || m_timestamp->get_stamptype() != STAMPTYPE_COUNTER || m_footercount <= 0)
		return viewvexor2iidc2::on_vvalidend(index);
	if (is_cameraoutput_qvtformat())
		return 1;
	int n = 1;
	if (is_framebundlemode_on()) {
		zelo_property *p = readable_prop(ZELO_IDPROP_FRAMEBUNDLENUMBER);
		n = p != nullptr ? (int)p->get_value(0) : 0;
		if (n < 1)
			return 1;
	}
	for (int i = 0; i < n; i++)
		stamp_nextfooter();
	return 1;
}

int viewvexor2usb::reset_stamp()
{
	zelo_property *time = readable_prop(ZELO_IDPROP_TIMESTAMPPRODUCER);
	zelo_property *frame = readable_prop(ZELO_IDPROP_FRAMESTAMPPRODUCER);
	const double t = time != nullptr ? time->get_value(0) : 1;
	const double f = frame != nullptr ? frame->get_value(0) : 1;
	const bool camera_time = t != 1 && t != 2;
	const bool camera_frame = f != 1 && f != 2;
	unsigned int bits;
	if (camera_frame)
		bits = 2 | (camera_time ? 1 : 0);
	else if (camera_time)
		bits = 1;
	else
		return 1;
	return m_iidc2 != nullptr && m_iidc2->setfooteroffset(bits) ? 1 : ZELOERR_INVALIDVALUE;
}
