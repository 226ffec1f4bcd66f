/*
 * viewvexor2iidc2: the camera-side dark and shading calibration both
 * register views run alike: the background and shading hooks of the
 * processing layer (switch, load, store, offset, samples, method, target,
 * start) on the BGS and SHC registers, and the run a capture in a
 * calibration mode drives: start (control code 3), the polls that write
 * the second step (code 4) once the camera is idle and end the run, and the
 * stop (code 2).
 *
 * The polling thread and the capture stop both may end a run: the busy
 * word (take_calibration) lets exactly one of them do so, and each step of
 * the state word is one compare-exchange. The polling thread touches no
 * property: it leaves the ending's refresh (data flags, the correction
 * switches read back, the groups) to the next update pass of the
 * application's thread, so a stop's refresh and a finish's never run
 * together. Every wait for a control register is bounded and paced by the
 * view's clock; none holds a lock across its sleeps.
 */
#include "viewvexor2iidc2.h"

#include "callback_fromview.h"
#include "myIIDC2.h"
#include "qThreadCalibStatus.h"
#include "property.h"
#include "zeloapi4.h"

namespace {

enum : int {
	CONTROL_IDLE = 1,
	CONTROL_STOP = 2,
	CONTROL_START = 3,
	CONTROL_SECONDSTEP = 4,
	CONTROL_STORE = 5,
	CONTROL_LOAD = 6,
	KIND_NORMAL = 0x1,
	KIND_DARK = 0x2,
	KIND_SHADING = 0x4,
	PROGRESS_ARMED = 0x1,
	PROGRESS_SAMPLING = 0x2,
	PROGRESS_DONE = 0x4,
	PROGRESS_STOPPED = 0x8,
	PROGRESS_FAILED = 0x10,
	PROGRESS_SECONDSTEP = 0x20,
	POLL_MS = 100,
	CORRECTION_ON = 2,
	EVENT_CAPTUREEND = 10,
};

int32_t state_of(int kind, int progress)
{
	return (int32_t)((uint32_t)kind << 24 | (uint32_t)progress);
}

} // namespace

/* Control codes of BGS CONTROL (dark), SHC CONTROL (shading) or USER GAIN
 * TABLE CONTROL. */
bool viewvexor2iidc2::write_control(int kind, unsigned int code)
{
	if (m_iidc2 == nullptr)
		return false;
	if (kind == KIND_USERGAINTABLE)
		return m_iidc2->setusergaintablecontrol(code, 0, 0);
	return kind == KIND_DARK ? m_iidc2->setbgscontrol(code, 0, 0) : m_iidc2->setshccontrol(code, 0, 0);
}

bool viewvexor2iidc2::read_control(int kind, unsigned int &code)
{
	if (m_iidc2 == nullptr)
		return false;
	if (kind == KIND_USERGAINTABLE)
		return m_iidc2->getusergaintablecontrol(code);
	return kind == KIND_DARK ? m_iidc2->getbgscontrol(code) : m_iidc2->getshccontrol(code);
}

bool viewvexor2iidc2::wait_control_idle(int kind, int timeout_ms)
{
	const uint64_t start = clock().tick();
	for (;;) {
		unsigned int code = 0;
		if (!read_control(kind, code))
			return false;
		if (code == CONTROL_IDLE)
			return true;
		if (clock().tick() - start >= (uint64_t)(uint32_t)timeout_ms)
			return false;
		clock().sleep(POLL_MS);
	}
}

int viewvexor2iidc2::run_control(int kind, unsigned int code, int timeout_ms)
{
	if (!write_control(kind, code) || !wait_control_idle(kind, timeout_ms))
		return ZELOERR_FAILWRITECAMERA;
	return 1;
}

/*
 * The processing layer's hooks.
 */

int viewvexor2iidc2::switch_correction(int kind, int v, bool frompoll)
{
	if (v != 1 && v != 2)
		return ZELOERR_INVALIDVALUE;
	if (m_iidc2 == nullptr ||
	    !(kind == KIND_DARK ? m_iidc2->setbgsmode((unsigned int)v) : m_iidc2->setshcmode((unsigned int)v)))
		return ZELOERR_FAILWRITECAMERA;
	// The polling thread reads no property: it takes what the run's start
	// saw, and its marks wait for the application's thread.
	if (frompoll) {
		if (m_rtgcreadable.load())
			mark_pending_from_poll(VEXOR2_GROUP_CONTRASTENHANCE);
	} else if (is_property_readable(ZELO_IDPROP_REALTIMEGAINCORRECTMODE))
		mark_pending(VEXOR2_GROUP_CONTRASTENHANCE);
	return 1;
}

int viewvexor2iidc2::set_propvalue_tavo_bgc(int v)
{
	return switch_correction(KIND_DARK, v, false);
}

int viewvexor2iidc2::set_propvalue_tavo_shc(int v)
{
	return switch_correction(KIND_SHADING, v, false);
}

int viewvexor2iidc2::set_propvalue_tavo_bgp(int bank)
{
	if (m_iidc2 == nullptr || !m_iidc2->setbgsbankselector((unsigned int)bank))
		return ZELOERR_INVALIDPARAM;
	const int r = run_control(KIND_DARK, CONTROL_LOAD, CONTROL_WAIT_MS);
	if (r == 1)
		m_dark_calib_done = 1;
	return r;
}

int viewvexor2iidc2::set_propvalue_tavo_shp(int bank)
{
	if (m_iidc2 == nullptr || !m_iidc2->setshcbankselector((unsigned int)bank))
		return ZELOERR_INVALIDPARAM;
	const int r = run_control(KIND_SHADING, CONTROL_LOAD, CONTROL_WAIT_MS);
	if (r == 1)
		m_shading_calib_done = 1;
	return r;
}

int viewvexor2iidc2::set_propvalue_tavo_bgd(int bank)
{
	if (m_iidc2 == nullptr || !m_iidc2->setbgsbankselector((unsigned int)bank))
		return ZELOERR_INVALIDPARAM;
	return run_control(KIND_DARK, CONTROL_STORE, CONTROL_WAIT_MS);
}

int viewvexor2iidc2::set_propvalue_tavo_shd(int bank)
{
	if (m_iidc2 == nullptr || !m_iidc2->setshcbankselector((unsigned int)bank))
		return ZELOERR_INVALIDPARAM;
	return run_control(KIND_SHADING, CONTROL_STORE, CONTROL_WAIT_MS);
}

int viewvexor2iidc2::set_propvalue_tavo_bgo(int v)
{
	return m_iidc2 != nullptr && m_iidc2->setbgsoffset(v) ? 1 : ZELOERR_INVALIDPARAM;
}

int viewvexor2iidc2::set_propvalue_tavo_bgn(int v)
{
	return m_iidc2 != nullptr && m_iidc2->setbgssampling(v) ? 1 : ZELOERR_INVALIDPARAM;
}

int viewvexor2iidc2::set_propvalue_tavo_shn(int v)
{
	return m_iidc2 != nullptr && m_iidc2->setshcsampling(v) ? 1 : ZELOERR_INVALIDPARAM;
}

int viewvexor2iidc2::set_propvalue_tavo_shc_target(int v)
{
	return m_iidc2 != nullptr && m_iidc2->setshctargetvalue(v) ? 1 : ZELOERR_INVALIDPARAM;
}

int viewvexor2iidc2::set_propvalue_tavo_shc_method(int v)
{
	if (v != 1 && v != 3)
		return ZELOERR_INVALIDVALUE;
	if (m_iidc2 == nullptr || !m_iidc2->setshcmethod(v == 1 ? 1 : 2))
		return ZELOERR_FAILWRITECAMERA;
	return 1;
}

int viewvexor2iidc2::fire_tavo_bgs()
{
	return write_control(KIND_DARK, CONTROL_START) ? 1 : ZELOERR_FAILWRITECAMERA;
}

int viewvexor2iidc2::fire_tavo_shs()
{
	return write_control(KIND_SHADING, CONTROL_START) ? 1 : ZELOERR_FAILWRITECAMERA;
}

int viewvexor2iidc2::set_propertyvalue_alu_capturemode(int mode)
{
	if (mode < 1 || mode > 3)
		return ZELOERR_INVALIDVALUE;
	set_calibration_state(state_of(mode == 1 ? KIND_NORMAL : mode == 2 ? KIND_DARK : KIND_SHADING, PROGRESS_ARMED));
	store_property(ZELO_IDPROP_CAPTUREMODE, mode);
	return 1;
}

/*
 * The run.
 */

int viewvexor2iidc2::start_calibration()
{
	// The thread of the run before may linger a poll period after the end
	// it made: this run gets a thread of its own.
	const int r = begin_calibration_run();
	if (r == 1 && is_calibrating() && !start_calibstatus_thread()) {
		take_calibration();
		return ZELOERR_UNREACH;
	}
	return r;
}

int viewvexor2iidc2::begin_calibration_run()
{
	const int mode = (int)property_value(ZELO_IDPROP_CAPTUREMODE, 1);
	if (mode != 2 && mode != 3)
		return 1;
	const int kind = mode == 2 ? KIND_DARK : KIND_SHADING;
	set_calibration_state(state_of(kind, PROGRESS_SAMPLING));
	// Whether the correction is on already decides the run's last step;
	// the switch is locked while the capture runs.
	m_correctionwason.store(property_value(kind == KIND_DARK ? ZELO_IDPROP_SUBTRACT : ZELO_IDPROP_SHADINGCORRECTION, 1) !=
				1);
	m_rtgcreadable.store(is_property_readable(ZELO_IDPROP_REALTIMEGAINCORRECTMODE) != 0);
	mark_pending(VEXOR2_GROUP_CAMERASTATUS);
	update_properties();
	const int r = kind == KIND_DARK ? fire_tavo_bgs() : fire_tavo_shs();
	if (r < 0)
		return r;
	begin_calibration();
	return 1;
}

int viewvexor2iidc2::on_calibration_progress(int &progress)
{
	const int32_t state = get_calibration_state();
	const int kind = (int)((uint32_t)state >> 24);
	progress = state & 0x7F;
	if (!is_calibrating())
		return 1;
	if (kind != KIND_DARK && kind != KIND_SHADING) {
		set_calibration_state(state_of(KIND_NORMAL, PROGRESS_ARMED));
		progress = PROGRESS_ARMED;
		return 1;
	}
	unsigned int code = 0;
	if (!read_control(kind, code) || code != CONTROL_IDLE)
		return 1;
	int32_t expected = state;
	if (progress == PROGRESS_SAMPLING) {
		if (!m_calibstate.compare_exchange_strong(expected, state_of(kind, PROGRESS_SECONDSTEP)))
			return 1;
		write_control(kind, CONTROL_SECONDSTEP);
		progress = PROGRESS_SECONDSTEP;
		return 1;
	}
	int next = PROGRESS_FAILED;
	if (progress == PROGRESS_SECONDSTEP) {
		next = PROGRESS_DONE;
		if (!m_correctionwason.load()) {
			if (switch_correction(kind, CORRECTION_ON, true) != 1)
				next = PROGRESS_FAILED;
		}
	}
	if (m_calibstate.compare_exchange_strong(expected, state_of(kind, next)))
		progress = next;
	return 1;
}

int viewvexor2iidc2::get_calibration_status()
{
	int progress = 0;
	on_calibration_progress(progress);
	if (progress == PROGRESS_DONE || progress == PROGRESS_ARMED)
		return 1;
	return progress == PROGRESS_FAILED ? -1 : 0;
}

void viewvexor2iidc2::finish_correction_processing(int)
{
	if (!take_calibration())
		return;
	m_calibfinished.store(get_calibration_state());
	uint32_t groups = VEXOR2_GROUP_CAMERASTATUS | VEXOR2_GROUP_ALU;
	if (m_rtgcreadable.load())
		groups |= VEXOR2_GROUP_CONTRASTENHANCE;
	mark_pending_from_poll(groups);
	if (m_callback != nullptr)
		m_callback->do_callback(EVENT_CAPTUREEND);
}

void viewvexor2iidc2::apply_finished_calibration()
{
	const int32_t state = m_calibfinished.exchange(0);
	if (state == state_of(KIND_DARK, PROGRESS_DONE)) {
		m_dark_calib_done = 1;
		reread_correction(ZELO_IDPROP_SUBTRACT);
	} else if (state == state_of(KIND_SHADING, PROGRESS_DONE)) {
		m_shading_calib_done = 1;
		reread_correction(ZELO_IDPROP_SHADINGCORRECTION);
	}
}

void viewvexor2iidc2::reread_correction(int id)
{
	zelo_property *p = vexor2_property(id);
	unsigned int code = 0;
	if (p == nullptr || m_iidc2 == nullptr)
		return;
	if (id == ZELO_IDPROP_SUBTRACT ? m_iidc2->getbgsmode(code) : m_iidc2->getshcmode(code))
		p->set_value(code == 2 ? 2 : 1, 0, 1);
}

void viewvexor2iidc2::stop_calibration()
{
	if (!take_calibration())
		return;
	const int32_t state = get_calibration_state();
	const int kind = (int)((uint32_t)state >> 24);
	int32_t sampling = state_of(kind, PROGRESS_SAMPLING);
	if (m_calibstate.compare_exchange_strong(sampling, state_of(kind, PROGRESS_STOPPED)))
		run_control(kind, CONTROL_STOP, CONTROL_WAIT_MS);
	// Told to end under the property lock the device holds around the
	// stop; joined in the device's waits for the view after it.
	end_calibstatus_thread();
	mark_pending(VEXOR2_GROUP_CAMERASTATUS | VEXOR2_GROUP_ALU);
	update_properties();
}
