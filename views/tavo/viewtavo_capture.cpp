/*
 * The TAVO view's capture life cycle: preparation, the frame count and the
 * skip counters, the start and stop by the model's start scheme (the
 * scheme table below), idle, software triggers and suspend/resume.
 *
 * A frame in readout is a mark (set at V-valid begin, cleared at V-valid
 * end and by the stop), not a mutex: the grabber's thread sets it and any
 * thread may clear it, so no lock is ever released by a thread that does
 * not hold it, and idle waits for the mark only a bounded time.
 */
#include "viewtavo.h"

#include "camera_regparam.h"
#include "grabbase3.h"
#include "property.h"
#include "softtrigemulation.h"
#include "viewtavo_capture.h"
#include "zeloerr.h"

namespace {

/* What the start and the stop of a scheme do. */
enum startkind {
	START_NONE,
	START_AMDZ_OR_GENERIC,	// AMD's start letter when AMD Z is supported, else the generic start
	START_GENERIC,
	START_TAVO2BT,
	START_K1946,		// or "MON" for a continuous internal capture
	START_K50289,
	START_K50289_C01,
	START_K50289JIG,
	START_BGS_IN_DARK,
	START_K43896,
	START_MON,
	START_K78561,
	START_K53110,
};

enum stopkind {
	STOP_NONE,
	STOP_SCHEME1,
	STOP_RECOVER_SCHEME3,	// missing-frame recovery, then the scheme-3 stop
	STOP_SCHEME3,
	STOP_CAN,
	STOP_ACT_S,
	STOP_CAN_SCHEME1,
	STOP_LINEFLUSH,
};

struct SCHEMEROW {
	int scheme;
	startkind start;
	stopkind stop;
};

const SCHEMEROW schemerows[] = {
	{ 1, START_AMDZ_OR_GENERIC, STOP_SCHEME1 },
	{ 2, START_GENERIC, STOP_RECOVER_SCHEME3 },
	{ 3, START_TAVO2BT, STOP_SCHEME3 },
	{ 4, START_K1946, STOP_CAN },
	{ 6, START_K50289, STOP_NONE },
	{ 7, START_K50289, STOP_ACT_S },
	{ 8, START_K50289_C01, STOP_ACT_S },
	{ 9, START_K50289JIG, STOP_ACT_S },
	{ 10, START_K50289, STOP_ACT_S },
	{ 11, START_GENERIC, STOP_RECOVER_SCHEME3 },
	{ 12, START_BGS_IN_DARK, STOP_SCHEME1 },
	{ 13, START_K43896, STOP_ACT_S },
	{ 14, START_MON, STOP_CAN_SCHEME1 },
	{ 15, START_K43896, STOP_RECOVER_SCHEME3 },
	{ 16, START_K43896, STOP_RECOVER_SCHEME3 },
	{ 17, START_K78561, STOP_ACT_S },
	{ 18, START_K53110, STOP_LINEFLUSH },
	{ 19, START_GENERIC, STOP_RECOVER_SCHEME3 },
	{ 20, START_GENERIC, STOP_SCHEME1 },
	{ 21, START_GENERIC, STOP_ACT_S },
	{ 0, START_NONE, STOP_NONE },	// 0, 5 and unknown schemes: nothing sent
};

const SCHEMEROW &scheme_row(int scheme)
{
	const SCHEMEROW *row = schemerows;
	while (row->scheme != 0 && row->scheme != scheme)
		row++;
	return *row;
}

/* How the frame count of a calibration capture is set (by start scheme). */
int calibcount_rule(int scheme)
{
	switch (scheme) {
	case 2: case 6: case 7: case 9: case 10: case 12: case 19:
		return 1;	// one start, the camera counts
	case 11: case 13: case 15: case 16:
		return 2;	// the samples property's count
	case 17:
		return 3;
	default:
		return 0;
	}
}

enum {
	TRIGGERSOURCE_INTERNAL = 1,
	TRIGGERSOURCE_EXTERNAL = 2,
	TRIGGERSOURCE_SOFTWARE = 3,
	TRIGGERSOURCE_MASTERPULSE = 4,
	TRIGGERMODE_NORMAL = 1,
	TRIGGERMODE_START = 6,
	TRIGGERACTIVE_EDGE = 1,
	TRIGGERACTIVE_POINT = 4,
	SENSORMODE_AREA = 1,
	SENSORMODE_TDI = 4,
	FRAMEBUNDLE_ON = 2,
	/* The longest idle waits for the frame in readout beyond the
	 * expected frame time. */
	READOUT_MARGIN_MS = 1000,
};

/* The grabber's GRABSPEC record, fourth word: the grabber's own trigger
 * generator (which the exposure range caps at 2100 s too). */
const uint32_t GRABSPEC3_SELFTRIGGER = 0x20000000;

} // namespace

/*
 * Shared steps.
 */

int viewtavo::capture_kind()
{
	const int mode = read_property_int(ZELO_IDPROP_CAPTUREMODE, 1);
	if (mode == CAPMODE_DARK)
		return CAPKIND_DARK;
	if (mode == CAPMODE_SHADING)
		return CAPKIND_SHADING;
	return CAPKIND_NORMAL;
}

int viewtavo::frame_capture_kind()
{
	const int latched = m_cap.kind.load();
	return latched != 0 ? latched : capture_kind();
}

/* The frame hooks run on the grabber's and the copy threads beside the
 * application's property calls, whose refreshes rewrite the capture mode's
 * and the bundle properties' words: they go by what the start latched (the
 * mode is locked while busy, the bundle while ready and busy). */
void viewtavo::latch_capture_settings(int on)
{
	viewgrab::latch_capture_settings(on);
	m_cap.kind.store(on ? capture_kind() : 0);
	m_cap.bundleemulation.store(on ? (framebundle_emulation_setting() ? 2 : 1) : 0);
}

int viewtavo::submit_ACN(int count)
{
	int32_t min = 0, max = 0, step = 0;
	if (count < 0 || (tavocmd.ACN.get_support_range(min, max, step) && count > max))
		count = 0;
	return _submit_long(&tavocmd.ACN, count);
}

void viewtavo::switch_corrections_back()
{
	const uint32_t restore = m_cap.restore.exchange(0);
	if (restore & RESTORE_BGC)
		_submit_char(&tavocmd.BGC, 'O', 0);
	if (restore & RESTORE_SHC)
		_submit_char(&tavocmd.SHC, 'O', 0);
}

int viewtavo::wait_readout_done()
{
	/* The stop clears the mark too; the bound keeps a frame the grabber
	 * never finished from holding idle. */
	const int limit = (int)(get_estimated_bufferfilled() * 1000) + READOUT_MARGIN_MS;
	for (int waited = 0; m_cap.inreadout.load() && waited < limit; waited++)
		tavocmd.clocksource->sleep(1);
	return m_cap.inreadout.load() ? 0 : 1;
}

/*
 * Preparation and start.
 */

int viewtavo::is_softtrigger_emulation() const
{
	return softtrig->enabled.load();
}

void viewtavo::set_softtrigger_emulation(int on)
{
	softtrig->enabled.store(on ? 1 : 0);
}

int viewtavo::is_busy()
{
	if (m_cap.calibrating.load())
		return 1;
	return viewgrab::is_busy();
}

int viewtavo::getvalue_status(int &status, int quiet)
{
	return getvalue_status_after_runend(
		status, quiet, [this] { return calib_status_thread->is_ending_run(); },
		[this](int ms) { tavocmd.clocksource->sleep(ms); });
}

int viewtavo::preparecapture(int mode, int frames)
{
	if (is_busy())
		return ZELOERR_BUSY;
	int r = on_reflect_viewprop();
	if (r < 0)
		return r;
	r = flush_tavocmd();
	if (r < 0)
		return r;
	if (tavocmd.cameramodel == 109 || tavocmd.cameramodel == 110) {
		r = tavocmd.update_nondestructive_cds_buffer(read_property_int(ZELO_IDPROP_IMAGEWIDTH, 0),
							     read_property_int(ZELO_IDPROP_IMAGEHEIGHT, 0),
							     read_property_int(ZELO_IDPROP_BITPERCHANNEL, 8), 1);
		if (r < 0)
			return r;
	}
	prepare_processing_bands();
	if (tavocmd.vertrule == 12 && tavocmd.AMD.get_value() == 'D' &&
	    read_property_int(ZELO_IDPROP_SUBARRAYMODE, 1) == 2) {
		const int height = tavocmd.get_sensor_height();
		if (read_property_int(ZELO_IDPROP_SUBARRAYVSIZE, 0) + 2 * read_property_int(ZELO_IDPROP_SUBARRAYVPOS, 0) !=
		    height)
			return ZELOERR_INVALIDSUBARRAY;
	}
	const int scan = tavocmd.cmdtype_scanmode();
	m_grabber->set_ignoreframeevent(scan == 32 || scan == 33);
	m_cap.stopping.store(0);
	return viewgrab::preparecapture(mode, frames);
}

int viewtavo::captureex(int count)
{
	if (capture_kind() != CAPKIND_NORMAL) {
		const int scheme = tavocmd.capture_scheme;
		/* The camera calibrates by itself: no grabber capture. */
		if (scheme == 5)
			return viewbase::captureex(count);
		/* Line data reach the host in a calibration only where the model
		 * passes them through; else the camera samples on its own. */
		if (tavocmd.is_linedataoutmode()) {
			switch (scheme) {
			case 6:
			case 7:
			case 10:
				if (tavocmd.calibration_captures_frames ||
				    (read_property_int(ZELO_IDPROP_TRIGGERSOURCE, TRIGGERSOURCE_INTERNAL) !=
					     TRIGGERSOURCE_INTERNAL &&
				     tavocmd.calibration_external_frames))
					return viewgrab::captureex(count);
				return viewbase::captureex(count);
			case 9:
			case 17:
				return viewgrab::captureex(count);
			default:
				return viewbase::captureex(count);
			}
		}
	}
	if (m_cap.extpoint.load() || is_softtrigger_emulation() || is_sampling_calibdata() ||
	    (is_non_destructive_readout() && is_non_destructive_cds_process()))
		count = -1;
	return viewgrab::captureex(count);
}

void viewtavo::arm_frameskip(int n)
{
	m_cap.skip_n.store(n > 0 ? n : 0);
	m_cap.skip_begin.store(0);
	m_cap.skip_end.store(n > 0 ? n - 1 : 0);
	m_cap.skip_copy.store(n > 0 ? n - 1 : 0);
}

int viewtavo::on_prepare_captureex(int &count)
{
	/* Each capture's copy path runs until its own stop. */
	m_cap.stopping.store(0);
	arm_frameskip(0);
	if (tavocmd.UNQ_50.is_supported()) {
		const int x = read_property_int(ZELO_IDPROP_ANALYSISREGIONHPOS, 0);
		const int y = read_property_int(ZELO_IDPROP_ANALYSISREGIONVPOS, 0);
		const int w = read_property_int(ZELO_IDPROP_ANALYSISREGIONHSIZE, 0);
		const int h = read_property_int(ZELO_IDPROP_ANALYSISREGIONVSIZE, 0);
		if (!tavocmd.UNQ_50.is_support(0, x) || !tavocmd.UNQ_50.is_support(1, y) ||
		    !tavocmd.UNQ_50.is_support(2, w) || !tavocmd.UNQ_50.is_support(3, h))
			return ZELOERR_WRONGPROPERTYVALUE;
	}
	const int kind = capture_kind();
	const int bundlescheme = tavocmd.framebundle_scheme;
	if ((bundlescheme == 1 || bundlescheme == 2) &&
	    read_property_int(ZELO_IDPROP_FRAMEBUNDLEMODE, 1) == FRAMEBUNDLE_ON) {
		const int softedge = read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) == TRIGGERSOURCE_SOFTWARE &&
				     read_property_int(ZELO_IDPROP_TRIGGERMODE, 0) == TRIGGERMODE_NORMAL &&
				     read_property_int(ZELO_IDPROP_TRIGGERACTIVE, 0) == TRIGGERACTIVE_EDGE;
		if (softedge || kind != CAPKIND_NORMAL)
			return ZELOERR_FRAMEBUNDLESHOULDBEOFF;
		if (bundlescheme == 2)
			arm_frameskip(read_property_int(ZELO_IDPROP_FRAMEBUNDLENUMBER, 0));
	}
	if (kind != CAPKIND_NORMAL) {
		switch (calibcount_rule(tavocmd.capture_scheme)) {
		case 1:
			count = 1;
			m_cap.calibframes.store(1);
			if (tavocmd.calibration_captures_frames) {
				m_cap.calibends.store(2);
				if (tavocmd.calibration_captures_frames2)
					count = -1;
			}
			break;
		case 2:
			count = read_property_int(kind == CAPKIND_DARK ? ZELO_IDPROP_DARKCALIBSAMPLES
								      : ZELO_IDPROP_SHADINGCALIBSAMPLES, 1);
			m_cap.calibframes.store(count);
			break;
		case 3:
			count = 1;
			m_cap.calibframes.store(1);
			break;
		default:
			break;
		}
	}
	if (is_softtrigger_emulation())
		softtrig->reset_param();
	/* A letter the last stop left pending in AMD, or one the model wants
	 * back before every capture, goes out now. */
	if (tavocmd.AMD.is_pending() &&
	    (tavocmd.stop_amd_e_pulse() || (tavocmd.stop_flags & 0x2) || tavocmd.amd_restore_at_prepare())) {
		const int r = _submit_char(&tavocmd.AMD, tavocmd.AMD.get_stackvalue(), 1);
		if (r < 0)
			return r;
	}
	tavocmd.on_prepare_capture(kind);
	return viewgrab::on_prepare_captureex(count);
}

int viewtavo::on_start_capture(int count)
{
	int r = viewgrab::on_start_capture(count);
	if (r < 0)
		return r;
	const int scheme = tavocmd.capture_scheme;
	const int source = read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0);
	switch (scheme_row(scheme).start) {
	case START_NONE:
		r = 1;
		break;
	case START_AMDZ_OR_GENERIC:
		if (tavocmd.AMD.is_AMD_Z_supported()) {
			r = _submit_char(&tavocmd.AMD, tavocmd.AMD.start_capture(), 0);
			if (r >= 0)
				tavocmd.AMD.started_capture();
		} else {
			r = on_start_capture_tavo(count);
		}
		break;
	case START_GENERIC:
		r = on_start_capture_tavo(count);
		break;
	case START_TAVO2BT:
		r = on_start_acquire_tavo2bt(count);
		break;
	case START_K1946:
		if (source == TRIGGERSOURCE_SOFTWARE)
			return 1;
		r = count <= 0 && source == TRIGGERSOURCE_INTERNAL ? _submit(&tavocmd.MON) : on_start_acquire_k1946(count);
		break;
	case START_K50289:
		r = on_start_capture_k50289();
		break;
	case START_K50289_C01:
		r = on_start_capture_k50289_C01();
		break;
	case START_K50289JIG:
		r = on_start_capture_k50289jig();
		break;
	case START_BGS_IN_DARK:
		r = 1;
		if (capture_kind() == CAPKIND_DARK) {
			/* The first frame to end after BGS ends the calibration:
			 * running once BGS went out, not for a frame that ended
			 * during its exchange. */
			m_cap.calibstate.store(CALIBSTATE_DARK | CALIB_REQUESTED);
			r = _submit(&tavocmd.BGS);
			if (r >= 0)
				move_calibstate(CALIBSTATE_DARK | CALIB_REQUESTED, CALIBSTATE_DARK | CALIB_RUNNING);
		}
		break;
	case START_K43896:
		r = on_start_acquire_K43896_11(count);
		break;
	case START_MON:
		if (source == TRIGGERSOURCE_SOFTWARE && !tavocmd.ESC.is_supported())
			return 1;
		if (m_cap.flags.load() & TAVOCAP_MON_DEFERRED)
			return 1;
		r = _submit(&tavocmd.MON);
		break;
	case START_K78561:
		r = on_start_capture_k78561_01();
		break;
	case START_K53110:
		r = on_start_capture_k53110_10();
		break;
	}
	m_cap.flags.fetch_and(~(uint32_t)TAVOCAP_AUTOFIRE);
	if (r < 0) {
		m_cap.extpoint.store(0);
		m_cap.extpoint_pending.store(0);
		return r;
	}
	tavocmd.wait_triggerready();
	const int sensormode = read_property_int(ZELO_IDPROP_SENSORMODE, SENSORMODE_AREA);
	if (source == TRIGGERSOURCE_INTERNAL && sensormode != SENSORMODE_TDI && get_internalemulation_mode() == 1)
		m_cap.flags.fetch_or(TAVOCAP_AUTOFIRE);
	if (tavocmd.grabber_exposure) {
		const int p = m_grabber->set_triggerperiod(get_safe_propertyvalue(work_property(ZELO_IDPROP_EXPOSURETIME), 0));
		if (p < 0) {
			m_cap.extpoint.store(0);
			m_cap.extpoint_pending.store(0);
			return p;
		}
	}
	m_cap.extpoint_pending.store(0);
	m_cap.extpoint.store(sensormode == SENSORMODE_AREA && source == TRIGGERSOURCE_EXTERNAL &&
			     read_property_int(ZELO_IDPROP_TRIGGERACTIVE, 0) == TRIGGERACTIVE_POINT);
	if (m_cap.flags.load() & TAVOCAP_AUTOFIRE)
		return firetrigger(1, 0);
	return r;
}

/*
 * Stop and idle.
 */

int viewtavo::recover_missingframe_trouble()
{
	if (!tavocmd.SHO.is_supported())
		return 1;
	const int a = tavocmd.SHO.get_value(), b = tavocmd.SHW.get_value();
	int32_t min = 0, max = 0, step = 0;
	int c = 0, d = 0;
	if (tavocmd.SHO.get_support_range(min, max, step))
		c = min > a ? min : min + step;
	if (tavocmd.SHW.get_support_range(min, max, step))
		d = min > b ? min : min + step;
	// The first refusal ends the sequence.
	int r = 1;
	auto send = [&](auto &cmd, int value) {
		if (r >= 0)
			r = _submit_long(&cmd, value);
	};
	if (a < c) {
		send(tavocmd.SHW, d);
		send(tavocmd.SHO, c);
		send(tavocmd.SHO, a);
		send(tavocmd.SHW, b);
	} else {
		send(tavocmd.SHO, c);
		send(tavocmd.SHW, d);
		send(tavocmd.SHW, b);
		send(tavocmd.SHO, a);
	}
	tavocmd.clocksource->sleep(30);
	return r;
}

int viewtavo::stop_scheme1()
{
	int r = 1;
	if (tavocmd.AMD.is_AMD_Z_supported()) {
		r = _submit_char(&tavocmd.AMD, tavocmd.AMD.stopping_capture(), 0);
		if (r < 0)
			return r;
		tavocmd.AMD.stopped_capture();
	}
	if (tavocmd.ACT.is_settable()) {
		r = _submit_char(&tavocmd.ACT, 'S', 0);
		if (r < 0)
			return r;
	}
	const char amd = tavocmd.AMD.get_value();
	if (amd == 'E' && ((tavocmd.stop_amd_e_pulse() && tavocmd.EMD.get_value() == 'S') ||
			   ((tavocmd.stop_flags & 0x2) && tavocmd.EMD.get_value() == 'U'))) {
		r = _submit_char(&tavocmd.AMD, 'N', 0);
		if (r >= 0)
			tavocmd.AMD.set_stackvalue('E');
	}
	return r;
}

/* The idle letters of AMD after a stop; an area-idle camera also waits
 * with its default exposure, which the next start replaces by the kept one. */
int viewtavo::stop_areaidle()
{
	const int area = read_property_int(ZELO_IDPROP_SENSORMODE, SENSORMODE_AREA) == SENSORMODE_AREA;
	cmd_AMD &amd = tavocmd.AMD;
	const int areaidle = amd.is_AMD_N_on_areaidle() && area;
	if (!areaidle && !amd.is_AMD_E_on_idle() && !amd.is_AMD_Z_supported())
		return 1;
	const char previous = amd.get_value();
	int r = _submit_char(&amd, amd.stopping_capture(), 0);
	if (r < 0)
		return r;
	amd.stopped_capture();
	if (amd.is_AMD_Z_supported())
		return r;
	amd.set_value(previous);
	if (areaidle && tavocmd.AET.is_settable()) {
		r = _submit_real(&tavocmd.AET, tavocmd.AET.keep_defaultvalue(1));
		tavocmd.AET.sent_defaultvalue();
	}
	return r;
}

int viewtavo::stop_scheme3(int stop)
{
	int r = 1;
	const int area = read_property_int(ZELO_IDPROP_SENSORMODE, SENSORMODE_AREA) == SENSORMODE_AREA;
	if (stop != 0 && area && !tavocmd.finite_stop_sends_act && tavocmd.ACN.is_settable() &&
	    tavocmd.ACN.get_value() > 0) {
		/* A finite acquisition stops by itself; a split view's does not. */
		const char srm = tavocmd.SRM.get_value();
		if (tavocmd.splitview_stop && tavocmd.AMD.get_value() == 'W' && (srm == 'O' || srm == 'N'))
			r = _submit_char(&tavocmd.ACT, 'S', 1);
		else
			tavocmd.ACT.set_value('S');
	} else if (tavocmd.need_to_reset_act_e_at_idle()) {
		r = _submit_char(&tavocmd.ACT, 'S', 1);
		VIEWERR err = 1;
		if (r >= 0 && inquire_tavocmd(err, &tavocmd.ACT) && tavocmd.ACT.get_value() == 'E')
			r = _submit_char(&tavocmd.ACT, 'S', 1);
	} else {
		if (tavocmd.prestop_delay > 0)
			tavocmd.clocksource->sleep((int)(tavocmd.prestop_delay * 1000));
		if (tavocmd.ACT.is_settable())
			r = _submit_char(&tavocmd.ACT, 'S', 0);
	}
	if (r < 0)
		return r;
	r = stop_areaidle();
	if (r < 0)
		return r;
	if (m_cap.esc_restore) {
		r = _submit_char(&tavocmd.AMD, m_cap.kept_triggermode == TRIGGERMODE_START ? 'S' : 'E', 1);
		if (r >= 0)
			r = _submit_char(&tavocmd.ESC, tavocmd.ESC.get_value(), 1);
		m_cap.esc_restore = 0;
	}
	return r;
}

int viewtavo::stop_lineflush()
{
	const int mode = read_property_int(ZELO_IDPROP_CAPTUREMODE, -1);
	const int normal = mode == -1 || mode == CAPMODE_NORMAL;
	int r = 1;
	if (normal) {
		m_grabber->wait_idle();
		const double bundle = get_safe_propertyvalue(work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT), 0);
		int32_t h = 0, max = 0, step = 0;
		tavocmd.HLN.get_support_range(h, max, step);
		const char amd = tavocmd.AMD.get_value();
		const int hln = tavocmd.HLN.get_value();
		const double clock = tavocmd.lineclock > 0 ? tavocmd.lineclock : 1;
		r = _submit_char(&tavocmd.AMD, 'N', 0);
		if (r >= 0)
			r = _submit_long(&tavocmd.HLN, h);
		if (r >= 0)
			r = _submit_char(&tavocmd.ACT, 'I', 0);
		if (r < 0)
			return r;
		tavocmd.clocksource->sleep((int)(bundle * h / clock * 1000) + 100);
		r = _submit_char(&tavocmd.ACT, 'S', 0);
		if (r >= 0)
			r = _submit_char(&tavocmd.AMD, amd, 0);
		if (r >= 0)
			r = _submit_long(&tavocmd.HLN, hln);
		if (r < 0)
			return r;
	}
	if (!(normal && (m_cap.flags.load() & TAVOCAP_LINEBUNDLE)))
		r = _submit_char(&tavocmd.ACT, 'S', 0);
	return r;
}

int viewtavo::on_stop_capture(int stop)
{
	m_cap.flags.fetch_and(~(uint32_t)TAVOCAP_AUTOFIRE);
	m_cap.calibfire.store(0);
	int r = 1;
	if (tavocmd.grabber_exposure)
		r = m_grabber->set_triggerperiod(0);
	tavocmd.on_stop_capture();
	const int scheme = tavocmd.capture_scheme;
	int s = 1;
	switch (scheme_row(scheme).stop) {
	case STOP_NONE:
		break;
	case STOP_SCHEME1:
		s = stop_scheme1();
		break;
	case STOP_RECOVER_SCHEME3:
		if (m_grabber->get_missingframe_trouble()) {
			_submit_char(&tavocmd.ACT, 'S', 1);
			tavocmd.clocksource->sleep(50);
			recover_missingframe_trouble();
		}
		if (tavocmd.softwarestart && tavocmd.AMD.get_value() == 'S') {
			VIEWERR err = 1;
			inquire_tavocmd(err, &tavocmd.AMD);
		}
		s = stop_scheme3(stop);
		break;
	case STOP_SCHEME3:
		s = stop_scheme3(stop);
		break;
	case STOP_CAN:
		s = _submit(&tavocmd.CAN);
		break;
	case STOP_CAN_SCHEME1: {
		/* A frame in the non-destructive cycle finishes first: its
		 * restart goes out before the stop's CAN, and it does not count
		 * into the next capture's cycle. */
		std::lock_guard<std::mutex> cycle(m_cap.ndr_lock);
		m_cap.stopping.store(1);
		s = _submit(&tavocmd.CAN);
		if (s >= 0)
			s = stop_scheme1();
		if (is_non_destructive_readout()) {
			/* The next capture's CDS cycle starts afresh. */
			tavocmd.ndr_viewstate1 = -tavocmd.ndr_viewstate2;
			tavocmd.reset_cds_buffer();
		}
		break;
	}
	case STOP_ACT_S:
		s = _submit_char(&tavocmd.ACT, 'S', 0);
		break;
	case STOP_LINEFLUSH:
		s = stop_lineflush();
		break;
	}
	if (s >= 0 && tavocmd.PGO.is_supported() && tavocmd.PGO.get_value() == 'O')
		s = _submit_char(&tavocmd.PGO, 'F', 0);
	if (s >= 0 && tavocmd.debugquery_after_stop) {
		char reply[64];
		sendrecv(1000, 0, "?DBG", reply, sizeof(reply));
	}
	/* A failed stop text still stops the grabber's side. */
	const int base = viewgrab::on_stop_capture(stop);
	m_cap.inreadout.store(0);
	if (s < 0)
		return s;
	return base < 0 ? base : r < 0 ? r : base;
}

/* The line pipeline of a stopped calibration emptied: the shortest line
 * height in internal trigger for 100 ms, then both back. */
int viewtavo::idle_lineflush()
{
	int32_t min = 0, max = 0, step = 0;
	tavocmd.HLN.get_support_range(min, max, step);
	const int hln = tavocmd.HLN.get_value();
	const char tmd = tavocmd.TMD.get_value();
	int r = _submit_long(&tavocmd.HLN, min);
	if (r >= 0)
		r = _submit_char(&tavocmd.TMD, 'I', 0);
	if (r < 0)
		return r;
	tavocmd.clocksource->sleep(100);
	r = _submit_char(&tavocmd.TMD, tmd, 0);
	if (r >= 0)
		r = _submit_long(&tavocmd.HLN, hln);
	return r;
}

/* A stopped calibration may have left the camera's working data half
 * sampled: the memory page the user chose is loaded again where the
 * camera keeps no sampled store of its own. */
int viewtavo::restore_calibration_slot(int dark)
{
	zelo_property *memory = work_property(dark ? ZELO_IDPROP_SUBTRACTIMAGEMEMORY : ZELO_IDPROP_SHADINGDATAMEMORY);
	const int stores = dark ? tavocmd.BGM.is_settable() : tavocmd.SHM.is_settable();
	if (memory == nullptr || !(memory->get_attribute() & ZPROP_ATTR_WRITABLE) || stores)
		return 1;
	cmd_noparam &plain = dark ? tavocmd.BGP : tavocmd.SHP;
	if (plain.is_settable())
		return _submit(&plain);
	cmd_long &paged = dark ? tavocmd.BGP_long : tavocmd.SHP_long;
	paged.add_exchange(COMMAND_EXCHANGE_FORCED);
	return _submit_long(&paged, (int)memory->get_userset_lastvalue());
}

int viewtavo::idle()
{
	wait_readout_done();
	m_cap.stopping.store(1);
	const int scheme = tavocmd.capture_scheme;
	const int mode = read_property_int(ZELO_IDPROP_CAPTUREMODE, 0);
	if (m_cap.calibrating.load() && is_support_cancel_calibraiton_command(mode)) {
		/* The camera cancels; the status thread sees it and finishes. */
		_submit_char(mode == CAPMODE_DARK ? &tavocmd.BGS_char : &tavocmd.SHS_char, 'A', 1);
		for (int i = 0; i < 10 && is_calibstatus_running(); i++)
			tavocmd.clocksource->sleep(100);
	} else if (m_cap.calibrating.load() && (scheme == 9 || tavocmd.calibration_external_frames)) {
		const int dark = mode == CAPMODE_DARK;
		m_cap.calibstate.store((dark ? CALIBSTATE_DARK : CALIBSTATE_SHADING) | CALIB_FAILED);
		if (scheme == 6 || scheme == 7 || scheme == 9 || (scheme == 17 && tavocmd.cameramodel == 118)) {
			idle_lineflush();
		} else {
			_submit_char(&tavocmd.ACT, 'S', 0);
			m_cap.flags.fetch_and(~(uint32_t)(dark ? TAVOCAP_DARK : TAVOCAP_SHADING));
		}
		restore_calibration_slot(dark);
		switch_corrections_back();
	}
	m_cap.calibrating.store(0);
	if (is_softtrigger_emulation())
		softtrig->reset_param();
	return viewgrab::idle();
}

/*
 * Triggers, suspend and resume.
 */

int viewtavo::require_firetrigger_for_ccu(int on)
{
	if (on)
		m_cap.flags.fetch_or(TAVOCAP_CCU);
	else
		m_cap.flags.fetch_and(~(uint32_t)TAVOCAP_CCU);
	return 1;
}

int viewtavo::is_triggersource_internalemulation()
{
	return get_internalemulation_mode() && read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) == TRIGGERSOURCE_INTERNAL;
}

int viewtavo::is_support_internalemulation_selftrigger()
{
	return (m_grabspec.word[3] & GRABSPEC3_SELFTRIGGER) != 0;
}

void viewtavo::update_estimated_buffefilled()
{
	tavocmd.update_tickcount_etimated_bufferfilled();
}

double viewtavo::get_estimated_bufferfilled()
{
	double seconds = (tavocmd.bufferfilled_delay + regparam->lostframe_margin) / 1000.0;
	if (is_framebundlemode_on()) {
		const int frames = read_property_int(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
		double interval = 0;
		if (frames > 1 && tavocmd.get_frameinterval(interval))
			seconds += (frames - 1) * interval;
	}
	return seconds;
}

int viewtavo::is_automatic_firetrigger_necessary(int code)
{
	if (!(m_cap.flags.load() & TAVOCAP_AUTOFIRE))
		return 0;
	/* The device's event code: the kind in the low 16 bits, the frame
	 * index above them. */
	const int kind = code & 0xFFFF;
	return kind == 1 || kind == 2 || kind == 3 || kind == 6 || kind == 7;
}

int viewtavo::firetrigger(int type, int param)
{
	if (param > 0)
		return ZELOERR_INVALIDPARAM;
	if (param < 0)
		return 1;
	const uint32_t flags = m_cap.flags.load();
	const int ccu = (flags & TAVOCAP_CCU) != 0;
	const int source = read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0);
	int admitted = 0;
	switch (type) {
	case 0:
		admitted = ccu || source == TRIGGERSOURCE_SOFTWARE || source == TRIGGERSOURCE_MASTERPULSE;
		break;
	case 1:
		admitted = ccu || (flags & TAVOCAP_AUTOFIRE);
		break;
	case 3:
		admitted = !ccu;
		break;
	case 4:
		/* A trigger notification is only recorded, and only where the
		 * CCU asks for fires or the grabber's interface trigger runs. */
		if (!ccu && !is_interfacetrigger_option())
			return ZELOERR_NOTSUPPORT;
		tavocmd.on_firetrigger();
		return 1;
	default:
		admitted = 0;
		break;
	}
	if (!admitted)
		return ZELOERR_NOTSUPPORT;
	int r;
	switch (tavocmd.capture_scheme) {
	case 4:
		r = on_start_acquire_k1946(1);
		break;
	case 5:
		if (!is_softtrigger_emulation())
			return ZELOERR_NOTSUPPORT;
		r = softtrig->wait_starting_exposure(-1) ? 1 : ZELOERR_TIMEOUT;
		break;
	case 11:
		if (tavocmd.CC1.is_settable()) {
			r = _submit(&tavocmd.CC1);
		} else if (tavocmd.act_on_softnormal && is_software_normal()) {
			tavocmd.ACT.add_exchange(COMMAND_EXCHANGE_FORCED);
			r = _submit_char(&tavocmd.ACT, 'I', 1);
		} else {
			r = viewgrab::firetrigger(type, 0);
		}
		if (r >= 0 && capture_kind() != CAPKIND_NORMAL) {
			m_cap.calibfire.store(1);
			return 3;
		}
		break;
	case 14:
		if (read_property_int(ZELO_IDPROP_CMOSMODE, 1) != 1) {
			/* A CDS cycle is acquired as one counted run of its frames. */
			r = is_non_destructive_cds_process() == 1
				    ? on_start_acquire_k1946(tavocmd.ndr_viewstate3 + tavocmd.ndr_viewstate2)
				    : 1;
		} else if (!tavocmd.AMD.is_supported()) {
			r = on_start_acquire_k1946(1);
		} else if (m_cap.flags.load() & TAVOCAP_MON_DEFERRED) {
			r = _submit(&tavocmd.MON);
			m_cap.flags.fetch_and(~(uint32_t)TAVOCAP_MON_DEFERRED);
		} else {
			r = viewgrab::firetrigger(type, 0);
		}
		break;
	default:
		r = viewgrab::firetrigger(type, 0);
		break;
	}
	if (r < 0)
		return r;
	if (type != 1 && type != 5)
		tavocmd.on_firetrigger();
	return 1;
}

int viewtavo::set_grabber_interfacetrigger(int kind)
{
	if (m_grabber == nullptr)
		return 0;
	const int r = m_grabber->set_interfacetrigger(kind);
	if (r >= 0)
		m_interfacetrigger = kind;
	return r;
}

int viewtavo::is_capturing_calibration_with_softtrg_start()
{
	return tavocmd.cameramodel == 97 ? m_cap.calibfire.load() : 0;
}

int viewtavo::suspend_capture(int mode)
{
	if (mode == 1) {
		if (tavocmd.suspend_act_letter != 0) {
			m_cap.suspend_letter = tavocmd.ACT.get_value();
			if (m_cap.suspend_letter != tavocmd.suspend_act_letter)
				_submit_char(&tavocmd.ACT, tavocmd.suspend_act_letter, 0);
		} else if (tavocmd.MON.is_settable() &&
			   read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) == TRIGGERSOURCE_INTERNAL) {
			m_cap.suspend_letter = 0;
			if (_submit(&tavocmd.CAN) >= 0)
				m_cap.mon_on_resume = 1;
		} else {
			m_cap.suspend_letter = 0;
		}
	}
	return viewgrab::suspend_capture(mode);
}

int viewtavo::resume_capture()
{
	const int r = viewgrab::resume_capture();
	if (r < 0)
		return r;
	if (m_cap.suspend_letter != 0)
		return _submit_char(&tavocmd.ACT, m_cap.suspend_letter, 0);
	if (m_cap.mon_on_resume)
		return _submit(&tavocmd.MON);
	return r;
}
