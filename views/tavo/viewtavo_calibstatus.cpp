/*
 * The camera-side calibration's status and finish: the status letters of
 * BGQ and SHQ as the calibration status thread reads them, the finish that
 * thread calls when the camera is done, and which calibration captures the
 * camera samples on its own.
 */
#include "viewtavo.h"

#include "callback_fromview.h"
#include "viewtavo_capture.h"

namespace {

/* The status letters and their numbers (0: any other letter). */
struct STATUSROW {
	char letter;
	int number;
};

const STATUSROW statusrows[] = {
	{ 'F', 1 }, { 'O', 2 }, { 'S', 3 }, { 'P', 4 }, { 'D', 5 }, { 'B', 6 }, { 'A', 7 }, { 'E', 0x10 },
	{ 0, 0 },
};

int status_number(char letter)
{
	const STATUSROW *row = statusrows;
	while (row->letter != 0 && row->letter != letter)
		row++;
	return row->number;
}

enum { EVENT_CAPTUREEND = 10 };

} // namespace

int viewtavo::get_calibrationstatus(int &status)
{
	const int mode = read_property_int(ZELO_IDPROP_CAPTUREMODE, 0);
	if (mode != CAPMODE_DARK && mode != CAPMODE_SHADING)
		return 0;
	cmd_char &cmd = mode == CAPMODE_DARK ? tavocmd.BGQ : tavocmd.SHQ;
	VIEWERR err = 1;
	/* The status changes on its own: asked every time. */
	cmd.set_lastquerytick(tavocmd.clocksource->tickcount() - 0x7FFFFFFF);
	if (!inquire_tavocmd(err, &cmd) || err < 0)
		return 0;
	status = (mode == CAPMODE_DARK ? 0x10000 : 0x20000) + status_number(cmd.get_value());
	return 1;
}

int viewtavo::process_correction_finish(int success)
{
	if (!m_cap.calibrating.exchange(0))
		return 0;
	const int mode = read_property_int(ZELO_IDPROP_CAPTUREMODE, 0);
	const int base = mode == CAPMODE_DARK ? CALIBSTATE_DARK : CALIBSTATE_SHADING;
	if (mode == CAPMODE_DARK || mode == CAPMODE_SHADING) {
		m_cap.calibstate.store(base | (success ? CALIB_DONE : CALIB_FAILED));
		if (success) {
			(mode == CAPMODE_DARK ? m_cap.darkupdated : m_cap.shadingupdated).store(1);
			// The store-to-memory properties now have data to store.
			mark_groupupdate(TAVOGROUP_ALU);
		}
	}
	int r = 1;
	if (tavocmd.ACT.is_supported())
		r = _submit_char(&tavocmd.ACT, 'S', 0);
	const uint32_t restore = m_cap.restore.exchange(0);
	if (restore & RESTORE_BGC)
		r = _submit_char(&tavocmd.BGC, 'O', 1);
	if (restore & RESTORE_SHC)
		r = _submit_char(&tavocmd.SHC, 'O', 1);
	/* The end reaches the application once the outcome is kept and the
	 * camera is back to idle: what it does next meets a finished view. */
	if (m_callback != nullptr)
		m_callback->do_callback(EVENT_CAPTUREEND);
	return r;
}

int viewtavo::is_sampling_calibdata()
{
	return samples_calibdata(capture_kind());
}

int viewtavo::samples_calibdata(int kind) const
{
	if (kind != CAPKIND_DARK && kind != CAPKIND_SHADING)
		return 0;
	switch (tavocmd.capture_scheme) {
	case 6: case 7: case 10: case 11: case 15: case 17:
		return 1;
	default:
		return 0;
	}
}

int viewtavo::is_support_cancel_calibraiton_command(int mode)
{
	if (mode == CAPMODE_DARK)
		return tavocmd.BGS_char.is_support('A');
	if (mode == CAPMODE_SHADING)
		return tavocmd.SHS_char.is_support('A');
	return 0;
}

int viewtavo::is_calibstatus_running()
{
	return calib_status_thread != nullptr && !calib_status_thread->is_destroyed();
}

void viewtavo::end_stale_calibstatus()
{
	/* What it read was the earlier calibration's: a finish it made from
	 * that would end this one, and while it runs this one's own thread
	 * cannot start. Called before this calibration counts as running, so
	 * any finish it still makes finds nothing in progress. */
	if (is_calibstatus_running())
		calib_status_thread->destroy(0);
}
