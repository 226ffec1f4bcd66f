/*
 * viewiidcusb: capture preparation (the long-exposure registers of old
 * firmware) and the frame path: footers for attached buffers, the acquire
 * count, the camera's stamps at frame end, calibration and focus captures
 * that consume their frames, and the end of a capture.
 */
#include "viewiidcusb.h"

#include "grabbase3.h"
#include "property.h"
#include "qMisc.h"
#include "syncTimer.h"
#include "timestamp.h"
#include "zeloerr.h"

namespace {

enum {
	CAPTUREMODE_NORMAL = 1,
	CAPTUREMODE_DARK = 2,
	CAPTUREMODE_SHADING = 3,
	CAPTUREMODE_VXQFOCUS = 6,
	CAPTUREMODE_VXQFOCUSIMAGING = 7,
	CALIBRATION_WAIT_MS = 300000,
};

/* One grabber child-frame record of a bundle. */
struct childframe {
	uint32_t microseconds;
	uint16_t stamp1;
	uint16_t stamp2;
};

} // namespace

int viewiidcusb::preparecapture(int mode, int frames)
{
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	zelo_property *speed = prop(ZELO_IDPROP_READOUTSPEED);
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	// Old firmware needs two vendor registers before a long exposure.
	if (longexposure_fix && binning != nullptr && binning->get_value(0) == 1 &&
	    (is_triggersource_internal() || is_triggermode_start()) && effective(exposure) &&
	    exposure->get_value(0) >= 0.1 && speed != nullptr && speed->get_value(0) == speed->get_valuemax()) {
		m_grabber->iidc_regwrite(0xF0E0D008, 16);
		m_grabber->iidc_regwrite(0xF0E03032, 0x100000);
	}
	return viewiidc::preparecapture(mode, frames);
}

int viewiidcusb::attachbuffer(void **frames, int count, int kind)
{
	const int r = viewiidc::attachbuffer(frames, count, kind);
	if (r >= 0)
		attach_footerarray(m_buffer_framecount);
	return r;
}

int viewiidcusb::releasebuffer()
{
	const int r = viewiidc::releasebuffer();
	if (r >= 0)
		release_footerarray();
	return r;
}

int viewiidcusb::on_prepare_captureex(int &count)
{
	footerindex = 0;
	if (opt_acquirenumber)
		m_grabber->iidc_setacquirenumber(count);
	return viewiidc::on_prepare_captureex(count);
}

int viewiidcusb::on_vvalidend(int index)
{
	const int r = viewiidc::on_vvalidend(index);
	// A calibration's frame (delayed event, no frame start) carries no stamps.
	if (r != 1)
		return r;
	if (get_stamptype() != 3 || footercount <= 0)
		return 1;
	const int frames = bundled_frames();
	for (int i = 0; i < frames; i++)
		take_footerstamps(footerindex % footercount);
	return 1;
}

int viewiidcusb::set_updated_childframeinfo(int index, void *info)
{
	const int r = viewiidc::set_updated_childframeinfo(index, info);
	if (get_stamptype() != 3 || info == nullptr)
		return r;
	double n = 0;
	int count = 0;
	if (m_grabber->get_zeloprop_value(ZELO_IDPROP_FRAMEBUNDLENUMBER, n) >= 0 && n >= 0 && n <= 0x7FFFFFFF)
		count = (int)n;
	// The grabber wrote one record per frame of the bundle the buffers
	// were made for: a larger number reads no further than those.
	const int perbundle = get_framesperbuffer();
	if (count > perbundle)
		count = perbundle;
	const childframe *records = static_cast<const childframe *>(info);
	for (int i = 0; i < count; i++) {
		if (m_timestamp != nullptr)
			m_timestamp->set_stamp_from_usec_counter(records[i].microseconds);
		if (m_stamp_frame != nullptr && m_slot_count > 0)
			m_stamp_frame[(footerindex + i) % m_slot_count] = records[i].stamp1;
		if (m_stamp_camera != nullptr && m_slot_count > 0)
			m_stamp_camera[(footerindex + i) % m_slot_count] = records[i].stamp2;
	}
	for (int i = 0; i < perbundle; i++) {
		const int slot = (int)(((int64_t)i + (int64_t)index * perbundle) % (m_slot_count > 0 ? m_slot_count : 1));
		ZELO_TIMESTAMP ts = {};
		unsigned seconds = 0;
		int microseconds = 0;
		if (m_timestamp == nullptr || !m_timestamp->get_stamp(slot, seconds, microseconds))
			break;
		ts.sec = seconds;
		ts.microsec = microseconds;
		if (m_stamp_time != nullptr && m_slot_count > 0)
			m_stamp_time[slot] = ts;
		set_timestamp_to_attachbuf(slot, ts);
		if (m_stamp_frame != nullptr && m_slot_count > 0)
			set_framestamp_to_attachbuf(slot, m_stamp_frame[slot]);
	}
	return r;
}

int viewiidcusb::process_copied_frame(void *frame)
{
	zelo_property *capturemode = prop(ZELO_IDPROP_CAPTUREMODE);
	if (readable(capturemode) && capturemode->get_value(0) != CAPTUREMODE_NORMAL) {
		switch ((int)capturemode->get_value(0)) {
		case CAPTUREMODE_DARK:
		case CAPTUREMODE_SHADING: {
			// The camera samples on its own: wait for it to finish, but
			// give up when the capture stops.
			const uint64_t start = now();
			while ((m_calib_state & 0x1F) != 4) {
				if (copywait_cancel.load() || now() - start >= CALIBRATION_WAIT_MS)
					return (int)0x90000002;
				qMisc::sleep(100);
			}
			return (int)0x90000004;
		}
		case CAPTUREMODE_VXQFOCUS:
		case CAPTUREMODE_VXQFOCUSIMAGING:
			if (m_calib_state != (int32_t)0x80000002u)
				return (int)0x90000002;
			raise_groups(0, IIDCGROUP_ALU);
			m_calib_state = (int32_t)0x80000004u;
			vxq_active = 0;
			on_update_properties();
			if (capturemode->get_value(0) == CAPTUREMODE_VXQFOCUS)
				return (int)0x90000004;
			break;
		default:
			return (int)0x90000002;
		}
	}
	return viewiidc::process_copied_frame(frame);
}

int viewiidcusb::idle()
{
	if ((m_calib_state & 0x1F) == 2) {
		switch ((int)value_of(ZELO_IDPROP_CAPTUREMODE)) {
		case CAPTUREMODE_DARK:
			m_calib_state = 0x20000008;
			break;
		case CAPTUREMODE_SHADING:
			m_calib_state = 0x40000008;
			break;
		case CAPTUREMODE_VXQFOCUS:
		case CAPTUREMODE_VXQFOCUSIMAGING:
			vxq_active = 0;
			iidc_writereg__vxq_focusmode(0);
			m_calib_state = (int32_t)0x80000008u;
			break;
		default:
			break;
		}
	}
	return viewiidc::idle();
}

int viewiidcusb::on_start_capture(int frames)
{
	copywait_cancel = 0;
	return viewiidc::on_start_capture(frames);
}

int viewiidcusb::on_stop_capture(int flag)
{
	copywait_cancel = 1;
	const int r = viewiidc::on_stop_capture(flag);
	if (triggerrecovery) {
		lastfire_tick = 0;
		update_trigger_available();
	}
	return r;
}
