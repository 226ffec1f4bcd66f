// The CoaXPress IIDC2 view's capture path: the acquisition started and
// stopped by register commands, the buffer decisions, and the camera's
// imaging-device footer: decoded in the three pixel layouts into the stamp
// rings, with the frame-order check that recovers the link by restarting
// the grabber (and resetting the camera) when frames came out of order.
#include "viewiidc2coax.h"

#include <string.h>
#include <strings.h>

#include "callback_fromview.h"
#include "framebuffer.h"
#include "grabbase3.h"
#include "myIIDC2.h"
#include "syncTimer.h"
#include "timestamp.h"
#include "zeloerr.h"

namespace {

// The base's option bit of a data stream the grabber emulates (no camera
// footers then).
constexpr uint8_t GRABOPT2_DATASTREAM_EMULATED = 0x08;
// The most a footer decoding reads.
constexpr int FOOTER_READBYTES = 32;
// View event of a frame lost to the order recovery.
constexpr int EVENT_MISSORDER = 28;
// The state bit of frames the application attached itself.
constexpr uint8_t CAPTUREOPTION_USERFRAMES = 0x02;
// The replace marker of a frame set not made yet, and of the later sets
// through an extra primary buffer.
constexpr int REPLACEMARKER_BYTES = 8;

enum : uint32_t {
	SENSORMODE_PROGRESSIVE = 12,
	READOUTDIRECTION_BACKWARD = 2,
};

uint32_t pair(const uint16_t *w, int i)
{
	return (uint32_t)w[i] << 16 | w[i + 1];
}

} // namespace

void coax_footerwords(const uint8_t *footer, int bytes, int bits, bool packed, uint16_t w[16])
{
	uint8_t b[FOOTER_READBYTES];
	memset(b, 0, sizeof(b));
	if (footer != nullptr && bytes > 0)
		memcpy(b, footer, (size_t)(bytes < FOOTER_READBYTES ? bytes : FOOTER_READBYTES));
	memset(w, 0, 16 * sizeof(uint16_t));
	if (bits == 12 && packed) {
		// 20 pixels of 12 bits in 30 bytes, their nibbles in one stream,
		// most significant first, four to a word.
		uint32_t nibble = 0;
		for (int k = 0; k < 10; k++) {
			const uint8_t *p = b + 3 * k;
			const uint32_t pixels[2] = { p[0] + (uint32_t)(p[1] & 0xF) * 256, (uint32_t)(p[1] >> 4) + p[2] * 16u };
			for (uint32_t px : pixels) {
				for (int shift = 8; shift >= 0; shift -= 4, nibble++)
					w[nibble / 4] = (uint16_t)((w[nibble / 4] << 4) | ((px >> shift) & 0xF));
			}
		}
		w[15] = 0;
	} else if (bits == 8) {
		for (int i = 0; i < 16; i++)
			w[i] = (uint16_t)(b[2 * i] * 256 + b[2 * i + 1]);
	} else {
		for (int i = 0; i < 16; i++)
			w[i] = (uint16_t)(b[2 * i] + b[2 * i + 1] * 256);
	}
}

/*
 * Capture steps.
 */

int viewiidc2coax::preparecapture(int mode, int frames)
{
	m_grabber->set_ignoreframeevent(1);
	return viewiidc2base::preparecapture(mode, frames);
}

int viewiidc2coax::framesperbuffer()
{
	if (!is_framebundlemode_on())
		return 1;
	const int n = (int)value_of(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
	return n >= 1 ? n : 1;
}

int viewiidc2coax::attachbuffer(void **frames, int count, int option)
{
	// The stamp source is decided before the base allocates the ring: the
	// footer's microsecond counter, or the host.
	const int footer = (int)m_footerbytes;
	m_footerstamptype = footer > 0 ? 3 : 1;
	const int r = viewgrab::attachbuffer(frames, count, option);
	if (r < 0 || footer <= 0)
		return r;
	const long long need = (long long)footer * framesperbuffer();
	if (need > 0x7FFFFFFF)
		return r;
	if (need > m_footerbufferbytes) {
		delete[] m_footerbuffer;
		m_footerbuffer = new uint8_t[(size_t)need]();
		m_footerbufferbytes = (int32_t)need;
	}
	return r;
}

int viewiidc2coax::on_prepare_captureex(int &count)
{
	long long frames = count;
	if (is_framebundlemode_on())
		frames *= framesperbuffer();
	if (frames < 0) {
		m_precapturemode = 0;
	} else {
		// Bit 8 marks the mode prepared; the low byte 1 a frame count.
		m_precapturemode = 0x100;
		if ((m_options & 0x1) && frames <= 0xFFFFFFFFLL &&
		    m_iidc2->setacquisitionframecount((unsigned int)frames))
			m_precapturemode |= 0x1;
	}
	return viewiidc2base::on_prepare_captureex(count);
}

int viewiidc2coax::on_start_capture(int frames)
{
	m_recoverystart.store(0);
	m_protectionleft.store(0);
	const int r = viewgrab::on_start_capture(frames);
	if (r < 0)
		return r;
	const uint32_t low = m_precapturemode & 0xFF;
	const unsigned int command = low == 1 ? 9 : low == 2 ? 10 : 8;
	if (!m_iidc2->acquisitioncommand(command, 0))
		return check_iidc2lasterror(ZELOERR_FAILWRITECAMERA);
	if (is_triggersource_masterpulse() && !m_iidc2->setmasterpulsecontrol(2))
		return check_iidc2lasterror(ZELOERR_FAILWRITECAMERA);
	if ((m_options & 0x2) && is_triggersource_internal())
		firetrigger(3, 0);
	return 1;
}

int viewiidc2coax::on_stop_capture(int flag)
{
	const int r = viewgrab::on_stop_capture(flag);
	if (r < 0)
		return r;
	if ((m_options & 0x2) && is_triggersource_internal())
		set_triggermode_to_iidc2reg(0, 0, 0);
	clear_trigger_recovery();
	return 1;
}

int viewiidc2coax::idle()
{
	const int r = viewiidc2base::idle();
	if (is_triggersource_masterpulse())
		m_iidc2->setmasterpulsecontrol(1);
	m_iidc2->acquisitioncommand(2, 0);
	return r;
}

int viewiidc2coax::get_timestamp_timing(int &timing)
{
	if (m_timestamptiming != 0) {
		timing = m_timestamptiming;
		return 1;
	}
	return viewbase::get_timestamp_timing(timing);
}

/*
 * Buffer and format decisions.
 */

int viewiidc2coax::get_cameraoutput_type(streamtype &st, int)
{
	// The pixel format code: from the properties while capturing (no
	// register access on the frame path), else from the camera; -1 unknown.
	int code = -1;
	if (viewgrab::is_busy()) {
		const int bits = (int)value_of(ZELO_IDPROP_BITPERCHANNEL, 0);
		if (!value_is(ZELO_IDPROP_COLORTYPE, 1))
			code = 0;
		else if (bits == 8)
			code = 1;
		else if (bits == 12)
			code = is_support_pixeltype_packedmono12() ? 3 : 2;
	} else {
		unsigned int format = 0;
		if (m_iidc2 != nullptr && m_iidc2->getpixelformat(format))
			code = (int)format;
	}
	unsigned int imageformat = 1;
	if (m_iidc2 == nullptr || !m_iidc2->getimageformat(imageformat))
		imageformat = 1;
	uint32_t word;
	switch (code) {
	case 0:
		word = 0;
		break;
	case 1:
		word = 0x8;
		break;
	case 2:
		word = 0xC;
		break;
	case 3:
		word = 0x320C;
		break;
	default:
		word = 0x310;
		break;
	}
	if (imageformat == 6 && word != 0)
		word |= 0x40000000u;
	if (is_framebundlemode_on())
		word |= 0x70000000u;
	if (imageformat == 2 && value_is(ZELO_IDPROP_READOUTDIRECTION, READOUTDIRECTION_BACKWARD))
		word |= 0x02000000u;
	streamtype out((streamtype_value)word);
	out.packedoutput = m_datatype == 4 ? 1 : 0;
	out.readoutbidirection = is_necessary_bidirection_imageprocess() ? 1 : 0;
	st = _process_orientation_rotation_streamtype(out);
	return 1;
}

int viewiidc2coax::is_necessary_alloc_direct(int flag)
{
	if (m_captureoption & CAPTUREOPTION_USERFRAMES)
		return 0;
	if (flag == 0 && (m_coaxflags & COAXFLAG_EXTRAPRIMARYBUFFER) && !is_enable_hrec())
		return 0;
	streamtype st;
	if (get_cameraoutput_type(st, 0) < 0 || st.processemulation != 0)
		return 0;
	return m_grabber != nullptr && m_grabber->is_support_attachbuffer() > 0 ? 1 : 0;
}

int viewiidc2coax::is_necessary_reset_alloc_on_capture()
{
	if (m_coaxflags & COAXFLAG_EXTRAPRIMARYBUFFER)
		return is_necessary_alloc_direct(0);
	return is_enable_hrec() ? 1 : 0;
}

int viewiidc2coax::is_necessary_replace_marker(int flag)
{
	if (!is_necessary_alloc_direct(flag) || is_nocopy_on_alloc_direct())
		return 0;
	return is_enable_hrec() || flag != 0 ? 1 : 0;
}

int viewiidc2coax::get_replace_markersize(int flag)
{
	if (!is_necessary_replace_marker(flag))
		return 0;
	/* The later sets of a capture through an extra primary buffer are
	 * marked as a set not made yet is. */
	if (m_frameset == nullptr || ((m_coaxflags & COAXFLAG_EXTRAPRIMARYBUFFER) && flag != 0))
		return REPLACEMARKER_BYTES;
	const int unit = m_frameset->get_replace_dataunit();
	return unit < 0 ? 0 : unit;
}

int viewiidc2coax::is_delayed_unpack_12bitpack()
{
	return value_is(ZELO_IDPROP_IMAGEPIXELTYPE, 2) && value_is(ZELO_IDPROP_BITPERCHANNEL, 12) &&
			       !is_cameraoutput_qvtformat() && (m_coaxflags & COAXFLAG_EXTRAPRIMARYBUFFER) &&
			       !is_enable_hrec()
		       ? 1
		       : 0;
}

int viewiidc2coax::is_support_pixeltype_packedmono12()
{
	unsigned int formats = m_pixelformats;
	if (m_opening && _getsupportpixelformat(formats) < 0)
		formats = m_pixelformats;
	return (formats & 0x4) ? 1 : 0;
}

int viewiidc2coax::is_use_packed_12bitdata()
{
	unsigned int mask = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getsupportpixelformat(mask))
		return 0;
	if (mask & 0x6)
		return 1;
	return m_iidc2->is_support_highfullwellmode() ? 1 : 0;
}

int viewiidc2coax::is_enable_recording_alignment()
{
	if (m_cameracode == 131 || (m_cameracode == 128 && strcasecmp(m_cameraversion, "1.05") >= 0))
		return (m_coaxoptions & COAXOPTION_NOBUFFERINGBLOCK) ? 1 : 0;
	return viewgrab::is_enable_recording_alignment();
}

/*
 * Footers.
 */

bool viewiidc2coax::footer_in_first_row()
{
	return value_is(ZELO_IDPROP_SENSORMODE, SENSORMODE_PROGRESSIVE) &&
	       value_is(ZELO_IDPROP_READOUTDIRECTION, READOUTDIRECTION_BACKWARD);
}

int viewiidc2coax::get_extract_footerinfo(void *&buffer, int &bytes, int &offset)
{
	const int footer = (int)m_footerbytes;
	if (footer <= 0 || m_footerbuffer == nullptr)
		return 0;
	buffer = m_footerbuffer;
	bytes = footer;
	if (footer_in_first_row()) {
		offset = 0;
	} else {
		const VIEW_DIMENSION &d = get_dimension();
		const int rows = d.raw_height / framesperbuffer();
		offset = rows > 0 ? (rows - 1) * d.raw_rowbytes : 0;
	}
	return 1;
}

int viewiidc2coax::get_coax_footerinfo(STAMPINFO &out, const void *footer, int bytes)
{
	if (m_grab_options2 & GRABOPT2_DATASTREAM_EMULATED) {
		memset(&out, 0, sizeof(out));
		return 1;
	}
	uint16_t w[16];
	const int bits = (int)value_of(ZELO_IDPROP_BITPERCHANNEL, 16);
	coax_footerwords(static_cast<const uint8_t *>(footer), bytes, bits, bits == 12 && is_support_pixeltype_packedmono12(),
		     w);

	// The order check: a marker (a frame the grabber replaced) ends the
	// protection window after a recovery; a regular footer after the window
	// ran out means the order broke again; outside a window the grabber's
	// CRC errors tell.
	const uint32_t left = m_protectionleft.load();
	if (w[0] == 0 && w[1] == 0xFFFF && w[2] == 0 && w[3] == 0xFFFF) {
		if (left != 0) {
			m_recoverystart.store(0);
			m_protectionleft.store(0);
			m_grabber->set_protectiontime_for_recovery(0);
		}
	} else if (left != 0) {
		if (gettick() - m_recoverystart.load() > left) {
			m_missorder.store(1);
			m_recoverystart.store(0);
			m_protectionleft.store(0);
		}
	} else if (m_grabber->is_happen_crcerror() > 0) {
		m_missorder.store(1);
	}

	out.timecounter = pair(w, 4);
	out.framestamp = w[7];
	out.camerastamp = w[6];
	out.word16 = pair(w, 8);
	out.word20 = pair(w, 10);
	// The camera stamp (the last word of the record).
	out.imageattribute = pair(w, 12);
	return 1;
}

void viewiidc2coax::decode_footers(int frame, const uint8_t *first, int count, long long stride,
				   long long available)
{
	const int footer = (int)m_footerbytes;
	for (int k = 0; k < count && first != nullptr && footer > 0; k++) {
		// The footer read stays inside the frame or buffer it lies in.
		const long long at = (long long)k * stride;
		if (at >= available)
			break;
		const long long room = available - at;
		STAMPINFO info;
		get_coax_footerinfo(info, first + at, (int)(room < footer ? room : footer));
		if (m_timestamp != nullptr)
			m_timestamp->set_stamp_from_usec_counter(info.timecounter);
		std::lock_guard<std::mutex> hold(m_stamplock);
		if (m_ring_count > 0 && frame >= 0) {
			const long long slot = ((long long)frame * count + k) % m_ring_count;
			m_ring_framestamp[slot] = info.framestamp;
			m_ring_word2[slot] = (int32_t)info.imageattribute;
		}
	}
	if (m_missorder.exchange(0)) {
		recover_from_missorder();
		if (m_callback != nullptr)
			m_callback->do_callback(EVENT_MISSORDER);
	}
}

int viewiidc2coax::do_copy_imagingdevicemeta(int frame, void *footers)
{
	if (footers != m_footerbuffer || m_footerbuffer == nullptr)
		return 0;
	const int footer = (int)m_footerbytes;
	decode_footers(frame, m_footerbuffer, framesperbuffer(), footer, m_footerbufferbytes);
	return 1;
}

int viewiidc2coax::do_confirm_footerinfo(int frame)
{
	const int footer = (int)m_footerbytes;
	if (footer <= 0)
		return 0;
	int locked = 0;
	long long capacity = 0;
	const uint8_t *data = lock_inplace_frame(frame, locked, capacity);
	if (data != nullptr) {
		const VIEW_DIMENSION &d = get_dimension();
		const int n = framesperbuffer();
		const long long perframe = (long long)d.raw_framebytes / n;
		const long long offset = footer_in_first_row() ? 0 : perframe - d.raw_rowbytes;
		if (offset >= 0 && perframe > 0 && offset < capacity)
			decode_footers(frame, data + offset, n, perframe, capacity - offset);
	}
	if (locked)
		m_grabber->grab_unlockdata();
	return 1;
}

void viewiidc2coax::recover_from_missorder()
{
	if (m_coaxflags & COAXFLAG_RECOVER_DEVICERESET) {
		m_grabber->stop_to_recover();
		m_iidc2->setdevicereset(127);
		m_grabber->set_protectiontime_for_recovery(m_protectionms);
		// The window opens before the grabber runs again: the first footer
		// after the restart already sees it.
		m_recoverystart.store(gettick());
		m_protectionleft.store((uint32_t)m_protectionms);
		m_grabber->restart_to_recover();
	} else if (m_coaxflags & COAXFLAG_RECOVER_RESTART) {
		m_grabber->stop_to_recover();
		m_grabber->restart_to_recover();
	}
}
