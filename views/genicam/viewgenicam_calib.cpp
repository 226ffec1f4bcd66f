/*
 * Camera-side dark and shading calibration of the GenICam view. The camera
 * keeps background and shading data in pages of its own memory and applies
 * subtraction and correction itself: the view answers the processing
 * properties' hooks with feature commands, and a capture in "DARK
 * CALIBRATION" or "SHADING CALIBRATION" mode starts the camera's sampling
 * instead of an acquisition. The status thread polls the camera every
 * 100 ms until the sampling ends, then the run is finished: acquisition
 * stopped, corrections restored, capture end reported; the properties (the
 * application thread's) take the new data at their next update.
 *
 * The run's state is shared by the status thread and the application's
 * stop, and each part of a run's end is taken with an exchange so that it
 * happens once: the acquiring flag sends the camera's AcquisitionStop, the
 * restore flags switch the corrections back on, and the in-progress word
 * decides which of the two reports the run's end. The status word moves
 * only from the state it was read in. Waits for a camera status are
 * bounded (set_statuswait_limit, 10 s unless a caller sets less).
 *
 * Whatever fails, the correction switches and their properties agree: a
 * load or a start that fails puts back on what it switched off, and a
 * correction the camera keeps off shows off in its property.
 */
#include "viewgenicam.h"

#include <string.h>

#include "callback_fromview.h"
#include "properties.h"
#include "property.h"
#include "qMisc.h"
#include "qThreadCalibStatusGenicam.h"
#include "zeloerr.h"

namespace {

const char *const bgnames[] = { "BackgroundDataStatus", "BackgroundDataSamplingAbort", "BackgroundDataPage",
				"BackgroundDataLoadCmd", "BackgroundDataStoreCmd" };
const char *const shnames[] = { "ShadingDataStatus", "ShadingDataSamplingAbort", "ShadingDataPage",
				"ShadingDataLoadCmd", "ShadingDataStoreCmd" };
enum { NAME_STATUS, NAME_ABORT, NAME_PAGE, NAME_LOAD, NAME_STORE };

} // namespace

/*
 * Commands with a status wait.
 */

namespace {

// Runs `command`, then polls `status` until the command is done: "Aborted"
// after an abort, "Off" or "On" after any other; "Error", a failed read or
// the time limit fail it.
int control_with_wait(viewgenicam *view, const char *command, const char *abort, const char *status, int wait,
		      int timeout)
{
	if (!view->genicam_setvalue_command(command))
		return 0;
	if (!wait)
		return 1;
	const bool aborting = strcmp(command, abort) == 0;
	const uint64_t start = qMisc::tickcount64();
	for (;;) {
		char text[64];
		memset(text, 0, sizeof(text));
		int64_t index = 0;
		if (!view->genicam_getvalue_enumeration(status, index, text, (int)sizeof(text)))
			return 0;
		if (strcmp(text, "Error") == 0)
			return 0;
		if (aborting ? strcmp(text, "Aborted") == 0 : strcmp(text, "Off") == 0 || strcmp(text, "On") == 0)
			return 1;
		qMisc::sleep(100);
		if (timeout != 0 && qMisc::tickcount64() - start >= (uint64_t)(uint32_t)timeout)
			return 0;
	}
}

} // namespace

int viewgenicam::setbgscontrol(const char *command, int wait, int timeout_ms)
{
	return control_with_wait(this, command, bgnames[NAME_ABORT], bgnames[NAME_STATUS], wait, timeout_ms);
}

int viewgenicam::setshscontrol(const char *command, int wait, int timeout_ms)
{
	return control_with_wait(this, command, shnames[NAME_ABORT], shnames[NAME_STATUS], wait, timeout_ms);
}

int viewgenicam::get_backgrounddatastatus(char *text, int size)
{
	int64_t index = 0;
	return genicam_getvalue_enumeration(bgnames[NAME_STATUS], index, text, size);
}

int viewgenicam::get_shadingdatastatus(char *text, int size)
{
	int64_t index = 0;
	return genicam_getvalue_enumeration(shnames[NAME_STATUS], index, text, size);
}

/*
 * Hooks of the processing properties.
 */

int viewgenicam::set_propvalue_tavo_bgc(int v)
{
	return set_subtract(v) ? 1 : ZELOERR_FAILWRITECAMERA;
}

int viewgenicam::set_propvalue_tavo_bgo(int v)
{
	return set_subtractoffset(v) ? 1 : ZELOERR_INVALIDPARAM;
}

int viewgenicam::set_propvalue_tavo_bgn(int v)
{
	return set_darkcalibsamples(v) ? 1 : ZELOERR_INVALIDPARAM;
}

int viewgenicam::set_propvalue_tavo_bgp(int v)
{
	return load_calibration_page(0, v);
}

int viewgenicam::set_propvalue_tavo_bgd(int v)
{
	return store_calibration_page(0, v);
}

int viewgenicam::fire_tavo_bgs()
{
	return genicam_setvalue_command("BackgroundDataSamplingStart") ? 1 : ZELOERR_FAILWRITECAMERA;
}

int viewgenicam::set_propvalue_tavo_shc(int v)
{
	return set_shadingcorrection(v) ? 1 : ZELOERR_FAILWRITECAMERA;
}

int viewgenicam::set_propvalue_tavo_shc_method(int v)
{
	return set_shadingcalibmethod(v) ? 1 : ZELOERR_FAILWRITECAMERA;
}

int viewgenicam::set_propvalue_tavo_shc_target(int v)
{
	return set_shadingcalibtarget(v) ? 1 : ZELOERR_INVALIDPARAM;
}

int viewgenicam::set_propvalue_tavo_shn(int v)
{
	return set_shadingcalibsamples(v) ? 1 : ZELOERR_INVALIDPARAM;
}

int viewgenicam::set_propvalue_tavo_shp(int v)
{
	return load_calibration_page(1, v);
}

int viewgenicam::set_propvalue_tavo_shd(int v)
{
	return store_calibration_page(1, v);
}

int viewgenicam::fire_tavo_shs()
{
	return genicam_setvalue_command("ShadingDataSamplingStart") ? 1 : ZELOERR_FAILWRITECAMERA;
}

int viewgenicam::switch_correction(int shading, int mode)
{
	return shading ? set_shadingcorrection(mode) : set_subtract(mode);
}

void viewgenicam::switch_back_on(uint32_t which)
{
	uint32_t refused = 0;
	if ((which & 0x1) && !set_subtract(2))
		refused |= CALIBFINISHED_SUBTRACTIONOFF;
	if ((which & 0x2) && !set_shadingcorrection(2))
		refused |= CALIBFINISHED_SHADINGOFF;
	if (refused != 0)
		m_calib_finished |= refused;
}

void viewgenicam::show_corrections_off(uint32_t refused)
{
	for (int shading = 0; shading < 2; shading++) {
		if (!(refused & (shading ? CALIBFINISHED_SHADINGOFF : CALIBFINISHED_SUBTRACTIONOFF)))
			continue;
		zelo_property *p = prop(shading ? ZELO_IDPROP_SHADINGCORRECTION : ZELO_IDPROP_SUBTRACT);
		if (p == nullptr)
			continue;
		int mode = 0;
		if (!(shading ? get_shadingcorrection(mode) : get_subtract(mode)))
			mode = 1; // it was switched off and did not go back on
		p->set_value(mode);
		mark_groupupdate(0x1000);
	}
}

void viewgenicam::show_refused_corrections()
{
	lock_update_properties();
	const uint32_t off = CALIBFINISHED_SUBTRACTIONOFF | CALIBFINISHED_SHADINGOFF;
	show_corrections_off(m_calib_finished.fetch_and(~off) & off);
	unlock_update_properties();
}

int viewgenicam::load_calibration_page(int shading, int page)
{
	const char *const *names = shading ? shnames : bgnames;
	const int id = shading ? ZELO_IDPROP_SHADINGCORRECTION : ZELO_IDPROP_SUBTRACT;
	const bool wason = read_property_int(id, 0) == 2;
	if (wason && !switch_correction(shading, 1))
		return ZELOERR_FAILWRITECAMERA;
	int r = 1;
	if (!genicam_setvalue_integer(names[NAME_PAGE], page)) {
		r = ZELOERR_INVALIDPARAM;
	} else if (!(shading ? setshscontrol(names[NAME_LOAD], 1, m_statuswait_ms)
			     : setbgscontrol(names[NAME_LOAD], 1, m_statuswait_ms))) {
		r = ZELOERR_FAILWRITECAMERA;
	} else if (shading) {
		m_shading_calib_done = 1;
	} else {
		m_dark_calib_done = 1;
	}
	// Loaded or not, the correction goes back on as it was.
	if (wason) {
		switch_back_on(shading ? 0x2 : 0x1);
		show_refused_corrections();
	}
	return r;
}

int viewgenicam::store_calibration_page(int shading, int page)
{
	const char *const *names = shading ? shnames : bgnames;
	if (!genicam_setvalue_integer(names[NAME_PAGE], page))
		return ZELOERR_INVALIDPARAM;
	const int stored = shading ? setshscontrol(names[NAME_STORE], 1, m_statuswait_ms)
				   : setbgscontrol(names[NAME_STORE], 1, m_statuswait_ms);
	return stored ? 1 : ZELOERR_FAILWRITECAMERA;
}

/*
 * A calibration run.
 */

bool viewgenicam::move_calibstatus(int32_t from, int32_t to)
{
	return m_calibstatus.compare_exchange_strong(from, to);
}

int viewgenicam::on_start_capture(int frames)
{
	return start_calibration_run(viewgrab::on_start_capture(frames));
}

int viewgenicam::switch_off_for_run(uint32_t which)
{
	if ((which & 0x1) && read_property_int(ZELO_IDPROP_SUBTRACT, 0) == 2) {
		if (!set_subtract(1))
			return ZELOERR_FAILWRITECAMERA;
		m_calib_restore |= 0x1;
	}
	if ((which & 0x2) && read_property_int(ZELO_IDPROP_SHADINGCORRECTION, 0) == 2) {
		if (!set_shadingcorrection(1))
			return ZELOERR_FAILWRITECAMERA;
		m_calib_restore |= 0x2;
	}
	return 1;
}

int viewgenicam::start_calibration_run(int start_result)
{
	if (start_result < 0)
		return start_result;
	double mode = 0;
	if (!read_property(ZELO_IDPROP_CAPTUREMODE, mode))
		return start_result;
	int r;
	if ((int)mode == 2) {
		m_calibstatus = 0x02000002;
		r = switch_off_for_run(0x3);
		if (r >= 0)
			r = fire_tavo_bgs();
	} else if ((int)mode == 3) {
		m_calibstatus = 0x04000002;
		r = switch_off_for_run(0x2);
		if (r >= 0)
			r = fire_tavo_shs();
	} else {
		return start_result;
	}
	if (r < 0) {
		// No run: what the start switched off goes back on.
		restore_corrections();
		show_refused_corrections();
		return r;
	}
	// A thread of an earlier run has ended by now (it ends itself, or a
	// stop ended it): collect it before starting anew.
	m_calibthread->destroy();
	// The camera acquires before the thread may end the run (a camera
	// that reports the end at once is stopped after its start).
	m_calib_acquiring = 1;
	set_acquisitionstart();
	m_calib_inprogress = 1;
	m_calibthread->create();
	return r;
}

int viewgenicam::on_calibration_progress(int &state)
{
	if (m_calib_inprogress.load() != 0) {
		// The capture mode as the word's high byte names it (every write of
		// "CAPTURE MODE" sets it): the status thread reads no property.
		const int32_t word = m_calibstatus.load();
		const int high = (int)((uint32_t)word >> 24);
		const int mode = high == 0x02 ? 2 : high == 0x04 ? 3 : 1;
		if (mode == 2 || mode == 3) {
			char text[64];
			memset(text, 0, sizeof(text));
			const int read = mode == 2 ? get_backgrounddatastatus(text, (int)sizeof(text))
						   : get_shadingdatastatus(text, (int)sizeof(text));
			if (read && strcmp(text, "Off") == 0) {
				const int32_t running = mode == 2 ? 0x02000002 : 0x04000002;
				const int32_t high = mode == 2 ? 0x02000000 : 0x04000000;
				// Only from the state read: a stop's abort is not undone.
				move_calibstatus(word, word == running ? high | 0x04 : high | 0x10);
			}
		} else {
			move_calibstatus(word, 0x01000001);
		}
	}
	state = m_calibstatus.load() & 0x7F;
	return state;
}

int viewgenicam::get_calibration_status()
{
	int state = 0;
	on_calibration_progress(state);
	if (state == 1 || state == 4 || state == 32)
		return 1;
	if (state == 16)
		return -1;
	return 0;
}

void viewgenicam::restore_corrections()
{
	switch_back_on(m_calib_restore.exchange(0));
}

void viewgenicam::end_calibration_acquisition()
{
	if (m_calib_acquiring.exchange(0) != 0)
		set_acquisitionstop();
}

void viewgenicam::take_calibration_data(int32_t word, int lock)
{
	if (word != 0x02000004 && word != 0x04000004)
		return;
	const bool shading = word == 0x04000004;
	if (lock)
		lock_update_properties();
	if (shading)
		m_shading_calib_done = 1;
	else
		m_dark_calib_done = 1;
	zelo_property *p = prop(shading ? ZELO_IDPROP_SHADINGCORRECTION : ZELO_IDPROP_SUBTRACT);
	if (p != nullptr)
		inquire_propertyvalue_alu(p);
	if (lock)
		unlock_update_properties();
}

int viewgenicam::finish_correction_processing(int)
{
	end_calibration_acquisition();
	restore_corrections();
	// A stop that came first ends the run itself.
	if (m_calib_inprogress.exchange(0) == 0)
		return 1;
	// The properties are the application thread's: the next property
	// update there takes the data and refreshes the groups (every property
	// read runs it first).
	const int32_t word = m_calibstatus.load();
	uint32_t finished = CALIBFINISHED_REFRESH;
	if (word == 0x02000004)
		finished |= CALIBFINISHED_DARK;
	else if (word == 0x04000004)
		finished |= CALIBFINISHED_SHADING;
	m_calib_finished |= finished;
	if (m_callback != nullptr)
		m_callback->do_callback(10);
	return 1;
}

void viewgenicam::take_finished_calibration()
{
	const uint32_t finished = m_calib_finished.exchange(0);
	if (finished == 0)
		return;
	if (finished & CALIBFINISHED_DARK)
		take_calibration_data(0x02000004, 0);
	if (finished & CALIBFINISHED_SHADING)
		take_calibration_data(0x04000004, 0);
	show_corrections_off(finished);
	m_groupupdate[0] |= 0x101000;
	m_groupupdate[1] |= 0x101000;
}

void viewgenicam::stop_calibration_run()
{
	const bool running = m_calib_inprogress.exchange(0) != 0;
	if (running) {
		const int32_t word = m_calibstatus.load();
		if (word == 0x02000002 || word == 0x02000020) {
			setbgscontrol(bgnames[NAME_ABORT], 1, m_statuswait_ms);
			m_calibstatus = 0x02000008;
		} else if (word == 0x04000002 || word == 0x04000020) {
			setshscontrol(shnames[NAME_ABORT], 1, m_statuswait_ms);
			m_calibstatus = 0x04000008;
		}
	}
	m_calibthread->destroy();
	// The thread may end at its sleep without a last finish, or may have
	// run one meanwhile: the camera's acquisition is ended and the
	// corrections put back by whichever of the two comes first.
	end_calibration_acquisition();
	restore_corrections();
	// A run the status thread ended (or none) is left to the next
	// property update.
	if (!running)
		return;
	// Data the camera completed just before the stop is taken.
	take_calibration_data(m_calibstatus.load(), 1);
	lock_update_properties();
	mark_groupupdate(0x101000);
	unlock_update_properties();
	viewbase::update_properties();
}

/*
 * The status thread.
 */

qThreadCalibStatusGenicam::qThreadCalibStatusGenicam(viewgenicam *view) : qThread(0), m_view(view)
{
}

int qThreadCalibStatusGenicam::main()
{
	for (;;) {
		const int status = m_view->get_calibration_status();
		if (status != 0) {
			m_view->finish_correction_processing(status == 1);
			qMisc::sleep(100);
			return 0;
		}
		// A destroy ends the thread in this sleep.
		qMisc::sleep(100);
		if (is_destroyed()) {
			m_view->finish_correction_processing(m_view->get_calibration_status() == 1);
			return 0;
		}
	}
}
