/*
 * viewvexor: open and the capture life cycle (prepare, start, stop), the
 * capture buffers, the frame hooks of the grabber's and copy threads, and
 * the software trigger with its recovery time. Capture runs in one of four
 * capture modes: normal data from the grabber, or one of three camera-side
 * corrections that run without grabber frames and are watched by the
 * status thread (viewvexor_status.cpp).
 */
#include "viewvexor.h"

#include <math.h>

#include "framebuffer.h"
#include "grabbase3.h"
#include "property.h"
#include "qThreadGetStatus.h"
#include "syncTimer.h"
#include "zeloerr.h"

namespace {

enum : int {
	PROP_CAPTUREMODE = 0x00380410,
	PROP_DARKCALIBTARGET = 0x003803E0,
	PROP_TAPGAINCALIBMETHOD = 0x00380F10,
	PROP_TAPCALIBBASEDATAMEMORY = 0x00380F20,
	PROP_PACECONTROLMODE = 0x004A0110,
	PROP_NUMBEROFPACECONTROL = 0x004A0120,
	PROP_PACECONTROLLINEINTERVAL = 0x004A2000,
	PROP_EXPOSURETIME = 0x001F0110,
	PROP_TRIGGERPOLARITY = 0x00100220,
	PROP_INPUTTRIGGER = 0x004D1120,
	PROP_CALIBRATION = 0x004D1130,
	PROP_IMAGEFRAMEBYTES = 0x00420240,
	PROP_IMAGEHEIGHT = 0x00420220,
	PROP_IMAGEROWBYTES = 0x00420230,
	READY_WAIT_MS = 10000,
	LOSTFRAME_PAUSE_MS = 100,
	CP_TRIES = 3,
	SENSORTYPE_LINERATE_PACE = 0x10100011,
	SENSORTYPE_LINERATE_AREA = 0x10000011,
};

} // namespace

int viewvexor::open(callback_fromview *callback)
{
	m_grabber->settimeoutcomm(command.comm_timeout_ms);
	m_opening = 1;
	/* The default setup that the open runs sizes the frames by the
	 * segments. */
	if (is_support_zigzagcorrect())
		build_zigzag_tables();
	const int r = viewgrab::open(callback);
	if (r < 0)
		return r;
	const int polarity = (int)get_safe_propertyvalue(vexor_property(PROP_TRIGGERPOLARITY), 1);
	m_grabber->set_triggerpolarity(polarity == 1 ? 0 : 1);
	if (is_support_zigzagcorrect() && !disable_zigzagcorrection)
		set_zigzaginfo_to_grab(1);
	return r;
}

int viewvexor::preparecapture(int mode, int framepercycle)
{
	if (is_busy())
		return ZELOERR_BUSY;
	const int r = flush_stackedcmd();
	if (r < 0)
		return r;
	if (m_grabber->get_cameratype() == 5) {
		int m = 1;
		if (command.sensor_type == SENSORTYPE_LINERATE_PACE)
			m = command.get_vexor_triggermode() == 0 && command.GM->get_value() == 0 ? 1 : 0;
		m_grabber->arpapi_setcapturemode(m);
	}
	return viewgrab::preparecapture(mode, framepercycle);
}

int viewvexor::on_prepare_captureex(int &count)
{
	flush_stackedcmd();
	/* The capture's regions (mask or calibration) reach the camera only
	 * here; one it cannot take stops the preparation. */
	const int region = set_correct_region();
	if (region < 0)
		return region;
	const int gm = present(command.GM) ? command.GM->get_value() : 0;
	const int tm = command.get_vexor_triggermode();
	bool defer = false, now = false;
	if (!command.is_lineratefamily()) {
		now = command.firmware_level > 319;
	} else if (command.sensor_type == SENSORTYPE_LINERATE_PACE) {
		const double et = command.ET->get_value();
		if (gm == 1) {
			defer = true;
		} else if (gm == 5 || gm == 6) {
			int n = (int)property_value(PROP_NUMBEROFPACECONTROL, 0);
			if (n > 256)
				n = 256;
			for (int i = 0; i < n; i++) {
				if (et > property_value(PROP_PACECONTROLLINEINTERVAL + 16 * i, 0))
					return ZELOERR_WRONGPROPERTYVALUE;
			}
			now = true;
		} else if (gm == 10) {
			if (tm == 2)
				return ZELOERR_WRONGPROPERTYVALUE;
			now = true;
		} else {
			now = true;
		}
	} else if (gm == 18) {
		now = true;
	} else if (gm == 8) {
		if (command.sensor_type == SENSORTYPE_LINERATE_AREA)
			defer = true;
		else if (tm != 0)
			return ZELOERR_WRONGPROPERTYVALUE;
		else
			now = true;
	}

	int e = _submit_noparam(command.SP);

	const uint64_t start = m_clock->tick();
	for (;;) {
		if (m_clock->tick() - start >= READY_WAIT_MS)
			return ZELOERR_UNREACH;
		const int code = get_result_SR(0);
		if (code == 2 || code == 21)
			break;
		if (code == 3)
			return ZELOERR_TOOFREQUENTTRIGGER;
	}

	if (command.GM->flags & XCMD_RANGED)
		e = _submit_GM(command.GM, gm);
	if (defer)
		start_pending = 1;
	if (now)
		e = _submit_noparam(command.CP);
	if (e < 0)
		return e;
	/* The zigzag correction starts anew with the capture's first frame:
	 * before the grabber starts, since the copy thread reads the count
	 * from that frame on. */
	if (is_zigzagcorrect_necessary())
		zigzag_framecount = -1;
	return viewgrab::on_prepare_captureex(count);
}

int viewvexor::captureex(int count)
{
	switch ((int)property_value(PROP_CAPTUREMODE, 1)) {
	case 1:
		/* With the segment correction the first raw frame only feeds the
		 * next one's correction and is dropped: a snap of n frames takes
		 * one more from the grabber, so that n are delivered. The copy
		 * path counts delivered frames, and ends the snap at the n-th. */
		if (count > 0 && count < 0x7FFFFFFF && is_zigzagcorrect_necessary())
			return viewgrab::captureex(count + 1);
		return viewgrab::captureex(count);
	case 2:
	case 3:
	case 4:
		/* A camera-side correction: no grabber acquisition. */
		return 1;
	default:
		return 0;
	}
}

int viewvexor::on_start_capture(int frames)
{
	if (start_pending == 1) {
		start_pending = 0;
		_submit_noparam(command.CP);
	}
	const int mode = (int)property_value(PROP_CAPTUREMODE, 1);
	if (mode >= 2 && mode <= 4) {
		int r = 1;
		if (mode == 2) {
			const bool analog = is_property_readable(PROP_DARKCALIBTARGET) && property_value(PROP_DARKCALIBTARGET, 1) == 2;
			r = _submit_noparam(analog ? command.AA : command.DB);
		} else if (mode == 3) {
			r = _submit_noparam(command.BA);
		} else {
			const int method = (int)property_value(PROP_TAPGAINCALIBMETHOD, 2);
			const int c = method == 1 ? 0 : method == 3 ? 2 : 1;
			zelo_property *memory = vexor_property(PROP_TAPCALIBBASEDATAMEMORY);
			const int m0 = memory != nullptr ? (int)memory->get_value(0) : 0;
			const int m1 = memory != nullptr ? (int)memory->get_value(1) : 0;
			const int m2 = memory != nullptr ? (int)memory->get_value(2) : 0;
			if (present(command.GA2))
				r = _submit_long2(command.GA2, m0, c);
			else
				r = _submit_long3(command.GA3, m1, m2, c);
			if (r >= 0)
				darkcorrect_flag = 0;
		}
		if (r >= 0) {
			const int code = process_correction_start();
			if (code == 30 || code == 31 || code == 32) {
				set_camerastatus(code);
				process_correction_finish(0);
			} else {
				/* A correction started while the last one's thread
				 * sleeps its last poll period gets a thread of its
				 * own: that one's create would start nothing. */
				status_threads.start();
			}
		} else {
			const int code = get_result_SR(0);
			if (code == 21) {
				store_property(PROP_INPUTTRIGGER, 2);
				store_property(PROP_CALIBRATION, 3);
				return ZELOERR_NOTRIGGER;
			}
			if (code == 3) {
				store_property(PROP_INPUTTRIGGER, 3);
				store_property(PROP_CALIBRATION, 4);
				return ZELOERR_TOOFREQUENTTRIGGER;
			}
			store_property(PROP_INPUTTRIGGER, 1);
			store_property(PROP_CALIBRATION, 2);
			return ZELOERR_NOTIMPLEMENT;
		}
	}
	const int r = viewgrab::on_start_capture(frames);
	return r < 0 ? r : 1;
}

int viewvexor::on_stop_capture(int flag)
{
	/* The stop takes the correction flag before it sends SP, so a status
	 * thread ending the same correction at this moment sends none. */
	if (m_correcting.exchange(0)) {
		_submit_noparam(command.SP);
		end_correction_abort();
	} else if (command.sensor_type == SENSORTYPE_LINERATE_PACE) {
		_submit_noparam(command.SP);
	} else if (command.firmware_level > 319) {
		const int gm = command.GM->get_value();
		if ((present(command.GM) && (gm & 0x8)) || gm == 18)
			_submit_noparam(command.SP);
	}
	return viewgrab::on_stop_capture(flag);
}

int viewvexor::attachbuffer(void **frames, int count, int kind)
{
	const int r = viewgrab::attachbuffer(frames, count, kind);
	if (r < 0)
		return r;
	if (is_support_zigzagcorrect())
		set_zigzaginfo_to_grab(is_zigzagcorrect_necessary());
	if (is_zigzagcorrect_necessary()) {
		zigzag_framebytes = (int)property_value(PROP_IMAGEFRAMEBYTES, 0);
		zigzag_height = (int)property_value(PROP_IMAGEHEIGHT, 0);
		zigzag_rowbytes = (int)property_value(PROP_IMAGEROWBYTES, 0);
		zigzag_buffers->alloc(zigzag_framebytes, 2, 1, 0, 1);
	}
	return r;
}

int viewvexor::releasebuffer()
{
	const int r = viewgrab::releasebuffer();
	if (is_zigzagcorrect_necessary())
		zigzag_buffers->free();
	return r;
}

void viewvexor::send_CP_retry()
{
	for (int i = 0; i < CP_TRIES; i++) {
		if (_submit_noparam(command.CP) >= 0)
			break;
	}
}

int viewvexor::do_copy_frame(void *dst, int frameindex, int bufferindex, int cycle_last)
{
	/* With the segment correction the raw frame goes into the buffer the
	 * correction keeps it in, and the correction writes the application's
	 * frame once from the kept raw frames, instead of the frame being
	 * copied here, kept by a second copy and rewritten by a third. Not
	 * with footers: their bytes belong behind the application's frame. */
	void *target = dst;
	int a = 0, b = 0;
	void *info = nullptr;
	zigzag_rawready = 0;
	if (is_zigzagcorrect_necessary() && !get_append_footerinfo(a, b) && !get_extract_footerinfo(info, a, b)) {
		if (void *raw = zigzag_rawtarget(m_copy_rowbytes, m_copy_height))
			target = raw;
	}
	const int r = viewgrab::do_copy_frame(target, frameindex, bufferindex, cycle_last);
	if (r >= 0 && target != dst)
		zigzag_rawready = 1;
	if (cycle_last == 0) {
		if (command.sensor_type == SENSORTYPE_LINERATE_PACE && m_grabber->get_cameratype() == 5) {
			m_grabber->suspend_capture(0);
			m_grabber->resume_capture();
		}
		if (is_property_readable(PROP_PACECONTROLMODE) && command.GM->get_value() != 0)
			send_CP_retry();
	}
	return r;
}

int viewvexor::process_copied_frame(void *frame)
{
	if (is_zigzagcorrect_necessary() && process_zigzag_correct(frame) == 0)
		return ZELOERR_CODE_(0x90000002);
	return viewgrab::process_copied_frame(frame);
}

int viewvexor::on_vvalidend(int)
{
	if (is_property_readable(PROP_PACECONTROLMODE) && command.GM->get_value() != 0)
		return _submit_noparam(command.SP);
	return 1;
}

void viewvexor::on_lostframe()
{
	if (command.sensor_type != SENSORTYPE_LINERATE_PACE || !is_property_readable(PROP_PACECONTROLMODE) ||
	    m_grabber->get_cameratype() != 5 || command.GM->get_value() != 0)
		return;
	m_grabber->suspend_capture(0);
	m_clock->sleep(LOSTFRAME_PAUSE_MS);
	send_CP_retry();
	m_grabber->resume_capture();
}

int viewvexor::is_busy()
{
	return is_correcting() ? 1 : viewgrab::is_busy();
}

int viewvexor::getvalue_status(int &status, int quiet)
{
	return getvalue_status_after_runend(
		status, quiet, [this] { return status_threads.is_ending_run(); }, [this](int ms) { m_clock->sleep(ms); });
}

/* Software trigger. */

int viewvexor::firetrigger(int, int)
{
	const int r = _submit_noparam(command.FT);
	if (r < 0)
		return r;
	on_firetrigger();
	return 1;
}

void viewvexor::on_firetrigger()
{
	last_fire_tick = m_clock->tick();
	/* With pace control a fired frame lasts its paced lines, whatever the
	 * exposure time says. */
	double exposure = 0;
	if ((int)property_value(PROP_PACECONTROLMODE, 1) == 1)
		exposure = property_value(PROP_EXPOSURETIME, 0);
	else
		calc_pacecontrol_exposure(exposure);
	trigger_recovery_ms = (int32_t)ceil(1000 * exposure);
	estimated_bufferfilled_ms = (int32_t)ceil(1000 + 1000 * exposure);
	update_trigger_available();
}

int viewvexor::tickcount_for_recover_trigger()
{
	if (trigger_recovery_ms == 0)
		return 0;
	const uint64_t elapsed = m_clock->tick() - last_fire_tick;
	if (elapsed < (uint64_t)(uint32_t)trigger_recovery_ms)
		return trigger_recovery_ms - (int32_t)elapsed;
	return 0;
}

void viewvexor::update_trigger_available()
{
	const int r = tickcount_for_recover_trigger();
	if (r == 0)
		trigger_available->setevent();
	else {
		trigger_available->resetevent();
		trigger_available->settimer(r);
	}
}

int viewvexor::wait_until_recover_trigger()
{
	bool waited = false;
	for (int r = tickcount_for_recover_trigger(); r > 0; r = tickcount_for_recover_trigger()) {
		waited = true;
		if (m_clock == &vexorclock::library())
			trigger_available->wait(r);
		else
			m_clock->sleep(r);
	}
	if (waited) {
		trigger_recovery_ms = 0;
		update_trigger_available();
	}
	return 1;
}

double viewvexor::get_estimated_bufferfilled()
{
	if (command.GM->is_supported())
		return (double)estimated_bufferfilled_ms;
	return (double)(uint32_t)0x80000F03;
}

int viewvexor::is_triggersource_internal()
{
	if (present(command.GM) && (command.GM->get_value() & 0x8))
		return command.sensor_type == SENSORTYPE_LINERATE_AREA;
	return command.get_vexor_triggermode() == 0;
}

int viewvexor::is_triggersource_software()
{
	const int gm = command.GM->get_value();
	return command.GM->is_supported() && (gm == 6 || gm == 10);
}

int viewvexor::is_oneframe_finish_camera()
{
	return is_property_readable(PROP_PACECONTROLMODE);
}

int viewvexor::set_xtriggermode(int mode)
{
	if (mode == command.get_vexor_triggermode())
		return 1;
	const int r = _submit_SS(command.SS, mode, command.SS->get_value());
	if (r < 0)
		return r;
	exposure_command = 2;
	set_darkcorrect_flag(0);
	VEXOR_VIEWERR err = { 1 };
	inquire_vexorcmd(err, command.TL);
	interpret_XTL(command.TL->get_cameravalue(), 0);
	return err.code;
}
