/*
 * The camera-side starts of the TAVO view's capture: the generic start
 * most models use and the short sequences of the other camera lines, some
 * of which also start the camera's dark or shading calibration. The first
 * failing text ends a start with its code.
 */
#include "viewtavo.h"

#include <limits.h>

#include <cmath>

#include "property.h"
#include "viewtavo_capture.h"
#include "zeloerr.h"

namespace {

enum {
	TRIGGERSOURCE_SOFTWARE = 3,
	TRIGGERMODE_NORMAL = 1,
	SHUTTER_CLOSE = 2,
	SHUTTER_OPEN = 3,
	DEVICEBUFFER_ON = 2,
};

void force(command &cmd)
{
	cmd.add_exchange(COMMAND_EXCHANGE_FORCED);
}

} // namespace

/* A start's sampling text went out: the capture's calibration flag goes up
 * before the calibration reads running. The grabber already runs during the
 * start, and its thread takes the end of a frame while a dark calibration
 * runs without that flag for the camera's own end of the sampling (the
 * BGS-in-dark start): marked running before the flag, the calibration was
 * ended there, without its counted frames and its store, by a frame that
 * ended while the sampling text was exchanged. */
void viewtavo::mark_calibration_running(int dark)
{
	const int base = dark ? CALIBSTATE_DARK : CALIBSTATE_SHADING;
	m_cap.flags.fetch_or(dark ? TAVOCAP_DARK : TAVOCAP_SHADING);
	move_calibstate(base | CALIB_REQUESTED, base | CALIB_RUNNING);
}

/* The common part of the calibration starts: state x1, then x2 (see
 * mark_calibration_running), corrections off
 * (remembered), the calibration text; the running bit and the in-progress
 * mark on success; a letter-form start undoes the switches on failure. */
int viewtavo::calibration_start_block(int dark, int letterform)
{
	const int base = dark ? CALIBSTATE_DARK : CALIBSTATE_SHADING;
	m_cap.calibstate.store(base | CALIB_REQUESTED);
	int r = 1;
	if (dark && tavocmd.BGC.get_value() == 'O') {
		r = _submit_char(&tavocmd.BGC, 'F', 0);
		if (r >= 0)
			m_cap.restore.fetch_or(RESTORE_BGC);
	}
	if (r >= 0 && tavocmd.SHC.get_value() == 'O') {
		r = _submit_char(&tavocmd.SHC, 'F', 0);
		if (r >= 0)
			m_cap.restore.fetch_or(RESTORE_SHC);
	}
	if (r >= 0) {
		if (letterform)
			r = _submit_char(dark ? &tavocmd.BGS_char : &tavocmd.SHS_char, 'S', 0);
		else
			r = _submit(dark ? &tavocmd.BGS : &tavocmd.SHS);
	}
	if (r < 0) {
		if (letterform) {
			m_cap.calibstate.store(base | CALIB_REQUESTED);
			switch_corrections_back();
		}
		return r;
	}
	mark_calibration_running(dark);
	m_cap.calibrating.store(1);
	if (dark)
		force(tavocmd.BGP.is_supported() ? (command &)tavocmd.BGP : (command &)tavocmd.BGP_long);
	else
		force(tavocmd.SHP.is_supported() ? (command &)tavocmd.SHP : (command &)tavocmd.SHP_long);
	return r;
}

/* The letter goes out; the camera's previous letter stays pending, so the
 * next flush (the next preparation) puts it back. */
int viewtavo::submit_leaving_pending(cmd_char &cmd, char letter)
{
	const char previous = cmd.get_value();
	const int r = _submit_char(&cmd, letter, 0);
	if (r >= 0 && previous != letter && previous != 0)
		cmd.set_stackvalue(previous);
	return r;
}

/* A software start on the internal trigger: the camera is switched to its
 * software source for this capture and fired at the end of the start. */
int viewtavo::start_by_software(char &restorecmd)
{
	const char amd = tavocmd.AMD.get_value();
	const int widemode = amd == 'W' && tavocmd.WMD.get_value() == 'I' && tavocmd.WMD.is_support('S');
	if (amd != 'N' && !widemode)
		return 0;
	int r = 1;
	if (tavocmd.ESC.is_supported())
		r = submit_leaving_pending(tavocmd.ESC, 'I');
	if (r >= 0 && tavocmd.ATP.is_supported())
		r = submit_leaving_pending(tavocmd.ATP, 'N');
	if (r >= 0 && tavocmd.ATD.is_settable())
		r = _submit_real(&tavocmd.ATD, 0);
	if (r < 0)
		return r;
	if (widemode) {
		r = _submit_char(&tavocmd.WMD, 'S', 0);
		tavocmd.WMD.set_value('I');
		restorecmd = 'W';
	} else {
		r = _submit_char(&tavocmd.AMD, 'S', 0);
		tavocmd.AMD.set_value('N');
		restorecmd = 'A';
	}
	return r < 0 ? r : 1;
}

/* The re-arm of an AMD N camera at the end of the generic start. */
int viewtavo::rearm_by_scheme()
{
	if (tavocmd.AMD.get_value() != 'N')
		return 1;
	/* A model whose timing gives no exposure in this mode has had no
	 * exposure set by the view: an exposure it holds outside the camera's
	 * range (the bring-up's default) is a feature the model lacks here,
	 * not a bad value of the caller's. */
	auto no_exposure = [&](bool supported) {
		double min = 0, max = 0, step = 0;
		return !supported && !tavocmd.get_exposuretime_range(min, max, step);
	};
	auto resend_long = [&](cmd_long &cmd) {
		if (&cmd == &tavocmd.AET_long && no_exposure(cmd.is_support(cmd.get_value())))
			return (int)ZELOERR_NOTSUPPORT;
		force(cmd);
		return _submit_long(&cmd, cmd.get_value());
	};
	auto resend_time = [&](cmd_time &cmd) {
		if (no_exposure(cmd.is_support(cmd.get_value())))
			return (int)ZELOERR_NOTSUPPORT;
		force(cmd);
		return _submit_real(&cmd, cmd.get_value());
	};
	switch (tavocmd.rearm_scheme) {
	case 2:
		switch (tavocmd.NMD.get_value()) {
		case 'N': {
			const int r = _submit_char(&tavocmd.NMD, 'S', 0);
			return r < 0 ? r : _submit_char(&tavocmd.NMD, 'N', 0);
		}
		case 'S':
			return resend_long(tavocmd.SHT);
		case 'F':
			return resend_long(tavocmd.FBL);
		default:
			return 1;
		}
	case 3:
	case 4:
		return resend_time(tavocmd.AET);
	case 5:
		return resend_long(tavocmd.AET_long);
	case 6:
	case 7: {
		force(tavocmd.AMD);
		const int r = _submit_char(&tavocmd.AMD, 'N', 1);
		if (r < 0 || tavocmd.rearm_scheme == 6)
			return r;
		return resend_time(tavocmd.AET);
	}
	default:
		return 1;
	}
}

int viewtavo::is_software_normal()
{
	return read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) == TRIGGERSOURCE_SOFTWARE &&
	       read_property_int(ZELO_IDPROP_TRIGGERMODE, 0) == TRIGGERMODE_NORMAL;
}

int viewtavo::on_start_capture_tavo(int count)
{
	int r = 1;
	/* The exposure the stop replaced by its idle default comes back. */
	if (tavocmd.AET.is_keep_defaultvalue()) {
		r = _submit_real(&tavocmd.AET, tavocmd.AET.keep_defaultvalue(0));
		if (r < 0)
			return r;
	}
	if (tavocmd.AMD.is_AMD_E_on_idle() ||
	    (tavocmd.AMD.is_AMD_N_on_areaidle() && read_property_int(ZELO_IDPROP_SENSORMODE, 1) == 1)) {
		r = _submit_char(&tavocmd.AMD, tavocmd.AMD.start_capture(), 0);
		if (r < 0)
			return r;
		tavocmd.AMD.started_capture();
	}
	char fireatend = 0;	// 'A' AMD or 'W' WMD went to S for a fire at the end
	if (tavocmd.softwarestart && tavocmd.is_triggersource_internal()) {
		r = start_by_software(fireatend);
		if (r < 0)
			return r;
	}
	const int kind = capture_kind();
	if (kind != CAPKIND_NORMAL) {
		const int dark = kind == CAPKIND_DARK;
		r = calibration_start_block(dark, 0);
		if (r < 0)
			return r;
		if (tavocmd.capture_scheme != 11) {
			m_cap.calibrating.store(0);
			if (dark)
				switch_corrections_back();
		}
	}
	if (tavocmd.ACN.is_settable()) {
		if (tavocmd.IPR.is_supported() && tavocmd.IPR.get_value() == 'I') {
			r = _submit_char(&tavocmd.IPR, 'F', 1);
			if (r >= 0)
				r = _submit_char(&tavocmd.IPR, 'I', 1);
		} else {
			r = submit_ACN(start_count(count));
		}
		if (r < 0)
			return r;
	}
	const int software = read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) == TRIGGERSOURCE_SOFTWARE;
	if (tavocmd.capture_scheme == 11 && software && kind != CAPKIND_NORMAL) {
		/* The calibration runs on the camera's own start; the stop puts
		 * the trigger back. */
		m_cap.esc_restore = 1;
		m_cap.kept_triggermode = read_property_int(ZELO_IDPROP_TRIGGERMODE, 0);
		r = submit_leaving_pending(tavocmd.AMD, 'S');
		if (r >= 0 && tavocmd.ESC.is_supported())
			r = submit_leaving_pending(tavocmd.ESC, 'I');
		if (r < 0)
			return r;
	}
	if (tavocmd.capture_scheme == 11 && tavocmd.AMD.get_value() == 'E' && tavocmd.EMD.get_value() == 'S') {
		force(tavocmd.ACT);
		r = _submit_char(&tavocmd.ACT, 'S', 1);
		if (r < 0)
			return r;
	}
	if (tavocmd.ACT.is_settable()) {
		if (!tavocmd.softwarestart && (tavocmd.rearm_scheme == 6 || tavocmd.rearm_scheme == 7) &&
		    tavocmd.AMD.get_value() == 'N') {
			if (tavocmd.ESC.is_supported() && tavocmd.esc_software_letter != 0)
				r = submit_leaving_pending(tavocmd.ESC, tavocmd.esc_software_letter);
			if (r >= 0)
				r = _submit_char(&tavocmd.AMD, 'E', 0);
			tavocmd.AMD.set_value('N');
			if (r < 0)
				return r;
		}
		if (!(tavocmd.act_on_softnormal && is_software_normal())) {
			r = _submit_char(&tavocmd.ACT, 'I', 0);
			if (r < 0)
				return r;
		}
	}
	if (tavocmd.capturestart_wait > 0 && (tavocmd.AMD.get_value() == 'S' || fireatend))
		tavocmd.clocksource->sleep(tavocmd.capturestart_wait);
	if (tavocmd.ESC.is_supported() && tavocmd.ESC.get_value() == 'P' && tavocmd.PGO.is_supported() &&
	    !(tavocmd.triggerscheme == 19 && tavocmd.TMD.get_value() != 'E')) {
		r = _submit_char(&tavocmd.PGO, 'O', 0);
		if (r < 0)
			return r;
	}
	if (fireatend) {
		r = firetrigger(3, 0);
		if (r < 0) {
			if (fireatend == 'W')
				_submit_char(&tavocmd.WMD, 'I', 1);
			else
				_submit_char(&tavocmd.AMD, 'N', 1);
			return r;
		}
		return r;
	}
	return rearm_by_scheme();
}

/* The acquisition count the generic start gives ACN: a bundle's frames
 * count one by one, a software NORMAL trigger of a model that fires with
 * ACT is one frame. */
int viewtavo::start_count(int count)
{
	const long long bundle = read_property_int(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
	long long n = count;
	if (n > 0 && ((uint32_t)tavocmd.get_streamtype().value & 0xD0000000) == 0x50000000 && bundle > 0)
		n *= bundle;
	if (n > 0 && is_framebundle_emulation() && bundle > 0)
		n *= bundle;
	if (tavocmd.act_on_softnormal && is_software_normal())
		n = 1;
	return n > INT_MAX ? INT_MAX : (int)n;
}

int viewtavo::on_start_acquire_tavo2bt(int count)
{
	char letter = 'I';
	const int shutter = read_property_int(ZELO_IDPROP_MECHANICALSHUTTER, 0);
	if (shutter == SHUTTER_CLOSE)
		letter = 'D';
	else if (shutter == SHUTTER_OPEN)
		letter = 'O';
	int r = 1;
	if (tavocmd.ACN.is_settable()) {
		r = _submit_long(&tavocmd.ACN, count < 0 ? 0 : count);
		if (r < 0)
			return r;
	}
	r = _submit_char(&tavocmd.ACT, letter, 1);
	if (r < 0)
		return r;
	if (tavocmd.AMD.is_AMD_Z_supported()) {
		r = _submit_char(&tavocmd.AMD, tavocmd.AMD.start_capture(), 0);
		if (r < 0)
			return r;
		tavocmd.AMD.started_capture();
		/* Out of its idle Z into E the camera needs a while before it
		 * takes triggers. */
		if (tavocmd.AMD.get_value() == 'E' && tavocmd.acquire_delay > 0)
			tavocmd.clocksource->sleep((int)std::lround(tavocmd.acquire_delay * 1000));
	}
	return r;
}

int viewtavo::on_start_acquire_k1946(int count)
{
	const int r = _submit_long(&tavocmd.ACN, count < 0 ? 0 : count);
	if (r < 0)
		return r;
	return _submit(&tavocmd.ACQ);
}

int viewtavo::on_start_acquire_K43896_11(int count)
{
	const int kind = capture_kind();
	int r = 1;
	if (kind != CAPKIND_NORMAL) {
		r = calibration_start_block(kind == CAPKIND_DARK, 0);
		if (r < 0)
			return r;
	}
	if (tavocmd.ACN.is_settable()) {
		r = submit_ACN(count);
		if (r < 0)
			return r;
	}
	if (tavocmd.ACT.is_settable())
		r = _submit_char(&tavocmd.ACT, 'I', 0);
	return r;
}

int viewtavo::on_start_capture_k50289()
{
	const int scheme = tavocmd.capture_scheme;
	const int acts = scheme == 7 || scheme == 10;
	const int kind = capture_kind();
	if (kind == CAPKIND_NORMAL) {
		if (work_property(ZELO_IDPROP_CAPTUREMODE) == nullptr)
			return scheme == 7 ? _submit_char(&tavocmd.ACT, 'I', 0) : 1;
		return acts ? _submit_char(&tavocmd.ACT, 'I', 0) : 1;
	}
	const int dark = kind == CAPKIND_DARK;
	const int base = dark ? CALIBSTATE_DARK : CALIBSTATE_SHADING;
	int r = 1;
	if (tavocmd.calibration_captures_frames) {
		m_cap.calibrating.store(1);
		m_cap.flags.fetch_or(dark ? TAVOCAP_DARK : TAVOCAP_SHADING);
		m_cap.calibstate.store(base | CALIB_RUNNING);
		force(dark ? tavocmd.BGP : tavocmd.SHP);
		return acts ? _submit_char(&tavocmd.ACT, 'I', 0) : 1;
	}
	if (acts) {
		r = _submit_char(&tavocmd.ACT, 'I', 0);
		if (r < 0)
			return r;
	}
	m_cap.calibrating.store(1);
	m_cap.calibstate.store(base | CALIB_REQUESTED);
	r = _submit(dark ? &tavocmd.BGS : &tavocmd.SHS);
	if (r >= 0)
		mark_calibration_running(dark);
	force(dark ? tavocmd.BGP : tavocmd.SHP);
	return r;
}

int viewtavo::on_start_capture_k50289_C01()
{
	int r = _submit_char(&tavocmd.ACT, 'I', 0);
	if (r < 0 || capture_kind() == CAPKIND_NORMAL)
		return r;
	end_stale_calibstatus();
	r = calibration_start_block(capture_kind() == CAPKIND_DARK, 1);
	if (r < 0) {
		_submit_char(&tavocmd.ACT, 'S', 1);
		return r;
	}
	calib_status_thread->create();
	return r;
}

int viewtavo::on_start_capture_k50289jig()
{
	const int kind = capture_kind();
	if (kind != CAPKIND_NORMAL) {
		const int dark = kind == CAPKIND_DARK;
		m_cap.calibstate.store((dark ? CALIBSTATE_DARK : CALIBSTATE_SHADING) | CALIB_REQUESTED);
		const int r = _submit(dark ? &tavocmd.BGS : &tavocmd.SHS);
		if (r < 0) {
			m_cap.restore.store(0);
			return r;
		}
		mark_calibration_running(dark);
		m_cap.calibrating.store(1);
		return r;
	}
	if (read_property_int(ZELO_IDPROP_DEVICEBUFFERMODE, 1) == DEVICEBUFFER_ON) {
		int r = _submit_char(&tavocmd.ACT, 'M', 0);
		if (r >= 0 && tavocmd.CSC.is_supported() && tavocmd.CSC.get_value() == 'S')
			r = _submit(&tavocmd.CST);
		return r;
	}
	return _submit_char(&tavocmd.ACT, 'I', 0);
}

int viewtavo::on_start_capture_k78561_01()
{
	const int kind = capture_kind();
	if (work_property(ZELO_IDPROP_CAPTUREMODE) == nullptr && tavocmd.cameramodel == 118)
		return 1;
	if (kind == CAPKIND_NORMAL) {
		const int r = _submit_char(&tavocmd.ACT, 'I', 0);
		if (r < 0)
			_submit_char(&tavocmd.ACT, 'S', 1);
		return r;
	}
	const int dark = kind == CAPKIND_DARK;
	int r = _submit_char(&tavocmd.ACT, 'I', 0);
	if (r < 0)
		return r;
	m_cap.calibstate.store((dark ? CALIBSTATE_DARK : CALIBSTATE_SHADING) | CALIB_REQUESTED);
	r = _submit(dark ? &tavocmd.BGS : &tavocmd.SHS);
	if (r < 0) {
		_submit_char(&tavocmd.ACT, 'S', 1);
		return r;
	}
	mark_calibration_running(dark);
	m_cap.calibrating.store(1);
	force(dark ? tavocmd.BGP_long : tavocmd.SHP_long);
	return r;
}

int viewtavo::on_start_capture_k53110_10()
{
	const int kind = capture_kind();
	if (kind == CAPKIND_NORMAL)
		return (m_cap.flags.load() & TAVOCAP_LINEBUNDLE) ? 1 : _submit_char(&tavocmd.ACT, 'I', 0);
	int r = _submit_char(&tavocmd.ACT, 'I', 0);
	if (r < 0)
		return r;
	end_stale_calibstatus();
	r = calibration_start_block(kind == CAPKIND_DARK, 1);
	if (r < 0) {
		_submit_char(&tavocmd.ACT, 'S', 1);
		return r;
	}
	calib_status_thread->create();
	return r;
}
