// Frame footers and stamps of the IIDC2 register views: one footer record
// per stamp slot that the grabber fills with each frame's footer, decoded
// into the time stamp ring (camera microsecond counter), the frame and
// camera stamps and the image attribute; the reset of the camera's counters
// at capture preparation and the option data of a multi-lock copy.
//
// Records are decoded in the order the frames arrive: one footer per frame,
// FRAMEBUNDLE NUMBER footers per bundle. A record shorter than its layout's
// last field leaves that field 0: the camera's FOOTER SIZE decides how much
// of a record exists, not the layout. A camera footer above FOOTER_BYTES_MAX
// is not recorded: its frames keep host stamps.
#include "viewiidc2common.h"

#include <string.h>

#include <mutex>

#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "timestamp.h"
#include "zeloerr.h"

namespace {

enum : int {
	STAMPTYPE_HOST = 1,
	STAMPTYPE_COUNTER = 3,
	STAMPTYPE_LINEFOOTER = 6,
	FOOTERKIND_END = 1,
	FOOTERKIND_LINE = 3,
	FOOTERKIND_FORMAT30 = 5,
};

// Fields of a record of `bytes` bytes; 0 past its end.
uint32_t be32(const uint8_t *r, int bytes, int at)
{
	if (at < 0 || at + 4 > bytes)
		return 0;
	// Two big-endian halves, the high half first.
	return (uint32_t)r[at] << 24 | (uint32_t)r[at + 1] << 16 | (uint32_t)r[at + 2] << 8 | r[at + 3];
}

uint16_t be16(const uint8_t *r, int bytes, int at)
{
	return at >= 0 && at + 2 <= bytes ? (uint16_t)(r[at] << 8 | r[at + 1]) : 0;
}

uint32_t le32(const uint8_t *r, int bytes, int at)
{
	if (at < 0 || at + 4 > bytes)
		return 0;
	return (uint32_t)r[at + 3] << 24 | (uint32_t)r[at + 2] << 16 | (uint32_t)r[at + 1] << 8 | r[at];
}

uint16_t le16(const uint8_t *r, int bytes, int at)
{
	return at >= 0 && at + 2 <= bytes ? (uint16_t)(r[at + 1] << 8 | r[at]) : 0;
}

} // namespace

/*
 * Buffers.
 */

int viewiidc2common::attachbuffer(void **frames, int count, int option)
{
	// The stamp source is decided before the base allocates the ring.
	m_footerstamptype = STAMPTYPE_HOST;
	m_footerformat = 1;
	if (footer_kept()) {
		// The register's K30910 code (2) is format 3 of IMAGE FOOTER
		// FORMAT; the line footers keep their codes.
		unsigned int format = 1;
		if (m_iidc2 != nullptr && m_iidc2->getfooterformat(format))
			m_footerformat = format == 2 ? 3 : format == 30 || format == 31 ? (int)format : 1;
		if (!m_usbview || (m_footerformat != 30 && m_footerformat != 31))
			m_footerstamptype = STAMPTYPE_COUNTER;
		else if (m_footerformat == 31)
			m_footerstamptype = STAMPTYPE_LINEFOOTER;
	}
	const int r = viewgrab::attachbuffer(frames, count, option);
	if (r < 0)
		return r;
	const int a = attach_footerarray(m_ring_count);
	if (a < 0) {
		viewgrab::releasebuffer();
		return a;
	}
	return r;
}

int viewiidc2common::releasebuffer()
{
	const int r = viewgrab::releasebuffer();
	if (r < 0)
		return r;
	release_footerarray();
	return r;
}

int viewiidc2common::attach_footerarray(int count)
{
	if (count < 0)
		return ZELOERR_INVALIDVALUE;
	if (m_footerblock != nullptr)
		release_footerarray();
	if (!footer_kept() || count == 0) {
		m_footerinuse = 0;
		return 1;
	}
	int kind = FOOTERKIND_END;
	if (m_usbview && m_footerformat == 31)
		kind = FOOTERKIND_LINE;
	else if (m_usbview && m_footerformat == 30)
		kind = FOOTERKIND_FORMAT30;
	if (m_timestamp != nullptr)
		m_timestamp->set_stamptype((unsigned)m_footerstamptype);
	const size_t bytes = (size_t)count * m_footerbytes;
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
		m_footerpointers[i] = m_footerblock + (size_t)i * m_footerbytes;
	m_footercount = count;
	m_footerinuse = (int)m_footerbytes;
	m_footercounter = 0;
	return m_grabber->attach_footerbuffer(m_footerpointers, count, (uint32_t)kind, m_footerinuse);
}

int viewiidc2common::release_footerarray()
{
	if (m_grabber != nullptr && m_footerblock != nullptr)
		m_grabber->release_footerbuffer();
	delete[] m_footerblock;
	delete[] m_footerpointers;
	m_footerblock = nullptr;
	m_footerpointers = nullptr;
	m_footerinuse = 0;
	m_footercount = 0;
	return 1;
}

void *viewiidc2common::get_footer_pointer(int frame)
{
	if (m_footerpointers == nullptr || m_footercount <= 0)
		return nullptr;
	const int i = frame % m_footercount;
	return m_footerpointers[i < 0 ? i + m_footercount : i];
}

int viewiidc2common::get_stamptype()
{
	return m_footerstamptype;
}

/*
 * Decoding.
 */

int viewiidc2common::footerformat()
{
	zelo_property *p = prop(ZELO_IDPROP_IMAGEFOOTERFORMAT);
	if (readable(p))
		return (int)p->get_value(0);
	return m_footerformat;
}

int viewiidc2common::get_iidcusb3_stampinfo(STAMPINFO &info, int index)
{
	const uint8_t *r = static_cast<const uint8_t *>(get_footer_pointer(index));
	if (r == nullptr)
		return ZELOERR_NOTSUPPORT;
	const int n = m_footerinuse;
	switch (footerformat()) {
	case 3:
		info.timecounter = le32(r, n, 12);
		info.framestamp = le16(r, n, 16);
		info.camerastamp = le16(r, n, 18);
		break;
	case 31:
		info.framestamp = le16(r, n, 4);
		break;
	default:
		info.timecounter = be32(r, n, 8);
		info.framestamp = be16(r, n, 12);
		info.camerastamp = be16(r, n, 14);
		if (m_usbview) {
			info.word16 = be32(r, n, 16);
			info.word20 = be32(r, n, 20);
			info.imageattribute = be32(r, n, 24);
		}
		break;
	}
	return 1;
}

void viewiidc2common::store_footerstamps(const STAMPINFO &info, int attribute, int hoststamp)
{
	if (m_timestamp == nullptr)
		return;
	const int stored = hoststamp ? m_timestamp->set_stamp_bundled(1) :
				       m_timestamp->set_stamp_from_usec_counter(info.timecounter);
	if (!stored || m_ring_count <= 0)
		return;
	// The ring counts frames: the stamps go to the slot of the newest one.
	std::lock_guard<std::mutex> hold(m_stamplock);
	const int last = m_timestamp->get_last_frame();
	if (last < 0)
		return;
	const int slot = last % m_ring_count;
	m_ring_framestamp[slot] = info.framestamp;
	m_ring_word2[slot] = info.camerastamp;
	if (attribute)
		m_ring_word3[slot] = (int32_t)info.imageattribute;
}

int viewiidc2common::decode_nextfooters(int attribute)
{
	if (m_footercount <= 0)
		return ZELOERR_NOTSUPPORT;
	int n = 1;
	if (is_framebundlemode_on())
		n = (int)value_of(ZELO_IDPROP_FRAMEBUNDLENUMBER, 0);
	for (int i = 0; i < n; i++) {
		STAMPINFO info = {};
		get_iidcusb3_stampinfo(info, m_footercounter);
		store_footerstamps(info, attribute, 0);
		m_footercounter = (m_footercounter + 1) % m_footercount;
	}
	return 1;
}

int viewiidc2common::update_footerinfo()
{
	if (m_footerstamptype != STAMPTYPE_COUNTER || m_footercount <= 0)
		return ZELOERR_NOTSUPPORT;
	if (is_cameraoutput_qvtformat())
		return 1;
	return decode_nextfooters(0);
}

int viewiidc2common::on_vvalidend(int index)
{
	// Host time stamps are the base's, taken as each buffer arrives.
	if (m_footerstamptype == STAMPTYPE_COUNTER) {
		if (m_footercount > 0 && !is_cameraoutput_qvtformat())
			decode_nextfooters(m_usbview);
		return 1;
	}
	if (m_footerstamptype == STAMPTYPE_LINEFOOTER && m_footercount > 0) {
		STAMPINFO info = {};
		get_iidcusb3_stampinfo(info, m_footercounter);
		store_footerstamps(info, 0, 1);
		m_footercounter = (m_footercounter + 1) % m_footercount;
		return 1;
	}
	return viewgrab::on_vvalidend(index);
}

/*
 * Capture preparation.
 */

int viewiidc2common::reset_stamp()
{
	const double time = value_of(ZELO_IDPROP_TIMESTAMPPRODUCER, 1);
	const double frame = value_of(ZELO_IDPROP_FRAMESTAMPPRODUCER, 1);
	int timeflag = time != 1 && time != 2;
	int frameflag = frame != 1 && frame != 2;
	if (m_usbview) {
		timeflag = timeflag && (m_footerinq & 0x1);
		frameflag = frameflag && (m_footerinq & 0x2);
	}
	unsigned int bits;
	if (frameflag)
		bits = 2 + (timeflag ? 1 : 0);
	else if (timeflag)
		bits = 1;
	else
		return 1;
	if (m_iidc2 == nullptr || !m_iidc2->setfooteroffset(bits))
		return mapped_error(ZELOERR_INVALIDVALUE);
	return 1;
}

/*
 * Multi-lock option data.
 */

int viewiidc2common::get_multilock_optionsize(int &bytes)
{
	bytes = is_framebundlemode_on() ? 0 : (int)sizeof(STAMPINFO);
	return 1;
}

int viewiidc2common::get_multilock_optiondata(int frame, void *data, int bytes)
{
	if (m_footerstamptype != STAMPTYPE_COUNTER || m_footercount <= 0)
		return ZELOERR_NOTSUPPORT;
	// The block must hold a whole record.
	if (data == nullptr || bytes < (int)sizeof(STAMPINFO))
		return ZELOERR_INVALIDPARAM;
	STAMPINFO info = {};
	get_iidcusb3_stampinfo(info, frame);
	memcpy(data, &info, sizeof(info));
	return 1;
}

int viewiidc2common::interpret_optiondata(const void *data, void *info)
{
	if (m_footerstamptype != STAMPTYPE_COUNTER || data == nullptr || info == nullptr)
		return ZELOERR_NOTSUPPORT;
	STAMPINFO stamp;
	memcpy(&stamp, data, sizeof(stamp));
	static_cast<VIEWGRAB_MULTILOCKINFO *>(info)->frameindex = stamp.framestamp;
	return 1;
}

/*
 * Image attributes and the appended footer.
 */

int viewiidc2common::get_imageattribute_availableflag()
{
	if (!m_usbview || !(m_footerinq & 0x40) || m_iidc2 == nullptr)
		return 0;
	unsigned int word = 0;
	if (!m_iidc2->getsupportfooterimageattribute(word))
		return 0;
	return (int)(word & 0x1);
}

int viewiidc2common::get_zelofooter_imageattribute_bitmask_readoutdir()
{
	return viewgrab::get_zelofooter_imageattribute_bitmask_readoutdir();
}

int viewiidc2common::_get_append_footerinfo(int &bytes, int &offset)
{
	zelo_property *p = prop(ZELO_IDPROP_IMAGEFOOTERFORMAT);
	if (!readable(p))
		return 0;
	if ((int)p->get_value(0) != 3)
		return get_append_footerinfo(bytes, offset);
	bytes = (int)m_footerbytes;
	if (viewgrab::is_busy()) {
		offset = m_appendfooteroffset;
		return 1;
	}
	GRABAREAUNIT unit;
	GRABAREA raw, user;
	get_grabareaunit(unit, 0, 0);
	if (get_grabarea(unit, raw, user) <= 0)
		return 0;
	streamtype st;
	get_cameraoutput_type(st, -1);
	long long h = raw.height;
	if (is_framebundlemode_on()) {
		const int n = (int)value_of(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
		h = n > 0 ? h / n : h;
	}
	const long long o = (long long)stream_linebytes(st, raw.width) * h;
	m_appendfooteroffset = o > 0x7FFFFFFF ? 0x7FFFFFFF : (int)o;
	offset = m_appendfooteroffset;
	return 1;
}
