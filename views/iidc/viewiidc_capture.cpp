/*
 * viewiidc: the capture life cycle. The sub-array and the pre-capture mode
 * reach the camera when capture is prepared; calibration captures arm the
 * camera's sampling; a back-focus capture sets its calibration up; idle
 * lets a calibration finish quickly and restores what it changed.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "qMisc.h"
#include "qThreadCalc.h"
#include "syncEvent.h"
#include "zeloerr.h"

namespace {

enum {
	CAPTUREMODE_NORMAL = 1,
	CAPTUREMODE_DARK = 2,
	CAPTUREMODE_SHADING = 3,
	CAPTUREMODE_BACKFOCUS = 5,
	CAPTUREMODE_VXQFOCUS = 6,
	CAPTUREMODE_VXQFOCUSIMAGING = 7,
};

// How long a new back-focus run waits for the last run's calculation (a
// few sweeps' scoring at most).
constexpr int BACKFOCUS_CALC_WAIT_MS = 30000;

} // namespace

int viewiidc::preparecapture(int mode, int frames)
{
	int r = reflect_propertyvalue_readoutarea();
	if (r < 0)
		return r;
	int hpos = 0, vpos = 0, hsize = 0, vsize = 0;
	if (!property2subarrayparam(hpos, vpos, hsize, vsize))
		return ZELOERR_INVALIDSUBARRAY;
	if (!is_use_multiline_required()) {
		if (is_unuse_multiline_required()) {
			r = m_grabber->iidc_unuse_multiline_binning();
			if (r < 0)
				return r;
		}
		if (is_sensormode_line() && line_direct) {
			vpos = 0;
			vsize = 1;
		}
		if (opt_auto_cornerreadout) {
			r = setup_auto_sensormode_cornerreadout(hpos, vpos, hsize, vsize);
			if (r < 0)
				return r;
		}
		r = _set_subarrayparam(hpos, vpos, hsize, vsize);
		if (r < 0)
			return r;
	}
	// The grabber takes the capture mode (1 sequence, 0 snap), not the
	// frame count: a count there ends a sequence after its buffers.
	r = m_grabber->iidc_precapture(syncmode != 0 ? 1 : mode);
	if (r < 0)
		return r;
	return viewgrab::preparecapture(mode, frames);
}

int viewiidc::on_prepare_captureex(int &count)
{
	zelo_property *capturemode = prop(ZELO_IDPROP_CAPTUREMODE);
	if (readable(capturemode)) {
		int r;
		switch ((int)capturemode->get_value(0)) {
		case CAPTUREMODE_DARK:
			count = (int)value_of(ZELO_IDPROP_DARKCALIBSAMPLES, 1);
			if (readable_is(ZELO_IDPROP_SUBTRACT, 2)) {
				restore_bits |= 0x1;
				set_propvalue_tavo_bgc(1);
			}
			if (readable_is(ZELO_IDPROP_SHADINGCORRECTION, 2)) {
				restore_bits |= 0x2;
				set_propvalue_tavo_shc(1);
			}
			r = m_grabber->iidc_resetprecapture((int)0x80000000);
			if (r < 0)
				return r;
			fire_tavo_bgs();
			m_calib_state = 0x20000002;
			break;
		case CAPTUREMODE_SHADING:
			count = (int)value_of(ZELO_IDPROP_SHADINGCALIBSAMPLES, 1);
			if (readable_is(ZELO_IDPROP_SHADINGCORRECTION, 2)) {
				restore_bits |= 0x2;
				set_propvalue_tavo_shc(1);
			}
			r = m_grabber->iidc_resetprecapture((int)0x80000000);
			if (r < 0)
				return r;
			fire_tavo_shs();
			m_calib_state = 0x40000002;
			break;
		case CAPTUREMODE_VXQFOCUS:
		case CAPTUREMODE_VXQFOCUSIMAGING:
			count = 1;
			r = m_grabber->iidc_resetprecapture((int)0x80000000);
			if (r < 0)
				return r;
			m_calib_state = (int32_t)0x80000002u;
			vxq_active = 1;
			iidc_writereg__vxq_focusmode(1);
			break;
		default:
			break;
		}
	}
	return viewgrab::on_prepare_captureex(count);
}

int viewiidc::captureex(int mode)
{
	capturemode_kind = 0;
	// Taken before the grabber starts: the frame starts read it on the
	// grabber's thread without touching the trigger properties.
	capture_starttrigger = is_triggermode_start() ? 1 : 0;
	if (readable_is(ZELO_IDPROP_CAPTUREMODE, CAPTUREMODE_BACKFOCUS)) {
		m_grabber->iidc_resetprecapture(1);
		// The worker may still score the last sweep, reading its geometry
		// and frames: the set-up below changes both only once it is idle,
		// and the new run starts without the last run's result.
		qThreadCalc *worker = static_cast<qThreadCalc *>(bfc_worker);
		if (worker != nullptr && !worker->hold_idle(BACKFOCUS_CALC_WAIT_MS))
			return ZELOERR_BUSY;
		struct held {
			qThreadCalc *w;
			~held()
			{
				if (w != nullptr)
					w->release_fresh();
			}
		} const hold{ worker };
		// The run reads and stores whole frames of the sub-array the
		// camera reports: a frame the capture delivers must hold one, or
		// the capture goes on as a normal one.
		if (captureex_setup_backfocuscalib() < 0 || (int64_t)bfc_framebytes > (int64_t)m_copy_framebytes) {
			restore_original_setting();
		} else {
			if (bfc_stage_present) {
				const int64_t need = (int64_t)100 * bfc_framebytes;
				if (bfc_store == nullptr || bfc_storebytes < need) {
					delete[] bfc_store;
					bfc_store = nullptr;
					bfc_storebytes = 0;
					bfc_store = new (std::nothrow) uint8_t[need > 0 ? need : 1];
					if (bfc_store == nullptr)
						return ZELOERR_NOMEMORY;
					bfc_storebytes = need;
				}
				for (int i = 0; i < 100; i++)
					bfc_frames[i] = bfc_store + (int64_t)i * bfc_framebytes;
				capturemode_kind = 3;
				calib_capture = 2;
			} else {
				capturemode_kind = 2;
			}
			backfocus_frame = 1;
		}
	}
	if (opt_internal_on_areaidle && is_sensormode_area()) {
		if (is_triggeractive_syncreadout()) {
			iidc_setfgtrigger(0x80, 0x80);
			update_exposuretimecontrol();
		}
	} else if (opt_external_on_idle && (is_triggersource_internal() || is_triggermode_start())) {
		const bool family2 = model_family == 2 &&
				     (is_triggermode_start() || (effective(prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING)) &&
								 value_of(ZELO_IDPROP_INTERNALTRIGGERHANDLING) == 1));
		if (!family2)
			iidc_setfgtrigger(0x1, 0x1);
	}
	return viewgrab::captureex(mode);
}

void viewiidc::on_pre_start_capture()
{
	backfocus_frame = 0;
	viewgrab::on_pre_start_capture();
}

int viewiidc::on_start_capture(int frames)
{
	const int r = viewgrab::on_start_capture(frames);
	if (r < 0)
		return r;
	if (vvalid_event != nullptr)
		vvalid_event->setevent();
	if (capture_start_delay != 0 &&
	    (is_triggermode_start() || (is_triggersource_internal() && internal_uses_softstart)))
		qMisc::sleep(capture_start_delay);
	if (internal_uses_softstart && readable_is(ZELO_IDPROP_TRIGGERSOURCE, 1))
		firetrigger(3, 0);
	if (readable_is(ZELO_IDPROP_CAPTUREMODE, CAPTUREMODE_BACKFOCUS)) {
		if (syncmode == 2)
			return m_grabber->firetrigger(0);
		return r;
	}
	if (syncmode == 1 && readable_is(ZELO_IDPROP_TRIGGERSOURCE, 1) && opt_camera_softstart &&
	    !softstart_emulation)
		return m_grabber->firetrigger(0);
	return r;
}

int viewiidc::recover_from_calibration_mode()
{
	if (restore_bits & 0x1) {
		set_propvalue_tavo_bgc(2);
		restore_bits &= ~0x1;
	}
	if (restore_bits & 0x2) {
		set_propvalue_tavo_shc(2);
		restore_bits &= ~0x2;
	}
	return 1;
}

int viewiidc::on_stop_capture(int flag)
{
	const int r = viewgrab::on_stop_capture(flag);
	if (r < 0)
		return r;
	if (vvalid_event != nullptr)
		vvalid_event->setevent();
	if (capturemode_kind != 0)
		restore_original_setting();
	if (m_calib_state != 0)
		recover_from_calibration_mode();
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	if (source != nullptr && (source->get_attribute() & 0x80000))
		inquire_propertyvalue_trigger(source);
	const bool externalidle = opt_external_on_idle && (is_triggersource_internal() || is_triggermode_start());
	if ((opt_internal_on_areaidle && is_sensormode_area()) || externalidle)
		viewgrab::wait_idle(-1);
	if (is_not_changed_triggerparam_in_busystate()) {
		viewgrab::wait_idle(-1);
		zelo_property *pol = prop(ZELO_IDPROP_TRIGGERPOLARITY);
		if (pol != nullptr)
			set_propertyvalue_trigger(pol, pol->get_userset_lastvalue());
	}
	update_iidctrigger(0);
	return r;
}

int viewiidc::idle()
{
	if ((m_calib_state & 0x1F) == 2) {
		// The camera must finish its sampling quickly: no exposure and the
		// internal trigger while the sampling completes.
		int restore_control = 0, control = 0;
		int feature = 0;
		double saved = 0;
		zelo_property *etc = prop(ZELO_IDPROP_EXPOSURETIMECONTROL);
		if (writable(etc)) {
			if (etc->get_value(0) != 1)
				control = 0x1000000;
		} else {
			feature = get_idfeature_exposuretime();
			if (feature == 14)
				m_grabber->iidc_getfeaturevalue(14, saved);
		}
		int savedcode = 0;
		bool restore_trigger = false;
		if (!is_triggersource_internal() && m_grabber->iidc_getfgtrigger(savedcode) >= 0) {
			m_grabber->iidc_setfgtrigger(0x1);
			restore_trigger = true;
		}
		if (control != 0 && m_grabber->iidc_setexposuretimecontrol(0x2000000) >= 0)
			restore_control = control;
		bool restore_exposure = false;
		if (saved != 0) {
			int flags = 0;
			double min = 0, max = 0, step = 0, def = 0;
			if (m_grabber->iidc_getfeatureinfo(feature, flags, min, max, step, def) >= 0 &&
			    set_iidcfeaturevalue(feature, min) >= 0)
				restore_exposure = true;
		}
		if (m_calib_state == 0x20000002) {
			wait_to_complete_darkdata_command();
			m_calib_state = 0x20000008;
		} else if (m_calib_state == 0x40000002) {
			wait_to_complete_shadingdata_command();
			m_calib_state = 0x40000008;
		}
		int r;
		if (restore_trigger) {
			r = m_grabber->iidc_setfgtrigger(savedcode);
			if (r < 0)
				return r;
		}
		if (restore_exposure) {
			r = set_iidcfeaturevalue(feature, saved);
			if (r < 0)
				return r;
		}
		if (restore_control != 0) {
			r = m_grabber->iidc_setexposuretimecontrol(restore_control);
			if (r < 0)
				return r;
		}
	}
	return viewgrab::idle();
}

void viewiidc::on_multiview_abortcapture()
{
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	if (source != nullptr && (source->get_attribute() & 0x80000))
		inquire_propertyvalue_trigger(source);
	update_iidctrigger(1);
}

int viewiidc::process_copied_frame(void *frame)
{
	if (capturemode_kind == 0)
		return viewgrab::process_copied_frame(frame);
	// A back-focus calibration runs on the frames instead.
	return process_backfocus_frame(frame);
}
