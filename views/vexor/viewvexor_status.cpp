/*
 * viewvexor: the camera's "SR" status and the three status properties,
 * camera-side corrections (dark, shading, tap gain) from start to their one
 * ending, the status polling thread's body, the dark-correction flag and the
 * status check made at initialisation and when defaults are applied.
 */
#include "viewvexor.h"

#include "callback_fromview.h"
#include "property.h"
#include "qThreadGetStatus.h"
#include "zeloerr.h"

namespace {

enum : int {
	PROP_INTENSITY = 0x004D1110,
	PROP_INPUTTRIGGER = 0x004D1120,
	PROP_CALIBRATION = 0x004D1130,
	PROP_CAPTUREMODE = 0x00380410,
	PROP_DARKCALIBTARGET = 0x003803E0,
	PROP_SUBTRACT = 0x00380210,
	PROP_SHADINGCORRECTION = 0x00380310,
	PROP_TAPCALIBGAIN = 0x00381000,
	TAPCALIB_SLOTS = 256,
	POLL_MS = 100,
	RAW_REPLY_BYTES = 256,
	RAW_TIMEOUT_MS = 1000,
};

const VEXOR_SRROW &srrow(int code)
{
	const VEXOR_SRROW *row = vexor_srtable;
	while (row->code != VEXOR_SR_END && row->code != code)
		row++;
	return *row;
}

} // namespace

int viewvexor::get_result_SR(int force)
{
	if (!force && is_correcting())
		return command.SR->get_value();
	VEXOR_VIEWERR err = { 1 };
	if (!inquire_vexorcmd(err, command.SR))
		return -1;
	return command.SR->get_value();
}

void viewvexor::set_camerastatus(int code)
{
	const VEXOR_SRROW &row = srrow(code);
	std::lock_guard<std::mutex> hold(m_statuslock);
	if (is_correcting() && row.intensity > 0)
		store_property(PROP_INTENSITY, row.intensity);
	if (row.inputtrigger > 0)
		store_property(PROP_INPUTTRIGGER, row.inputtrigger);
	if (is_correcting() && row.calibration > 0)
		store_property(PROP_CALIBRATION, row.calibration);
}

int viewvexor::inquire_propertyvalue_camerastatus(zelo_property *prop)
{
	if (prop == nullptr)
		return ZELOERR_NOTSUPPORT;
	const int id = prop->get_id() & ~0xF;
	if (id != PROP_INTENSITY && id != PROP_INPUTTRIGGER && id != PROP_CALIBRATION)
		return ZELOERR_NOTSUPPORT;
	set_camerastatus(get_result_SR(0));
	return 1;
}

int viewvexor::process_correction_start()
{
	m_correcting.store(1);
	{
		std::lock_guard<std::mutex> hold(m_statuslock);
		store_property(PROP_CALIBRATION, 2);
	}
	return get_result_SR(1);
}

int viewvexor::tap_loop_count(const cmd_xGL *gl) const
{
	/* The camera reports the tap count: the loops stay inside the property
	 * slots and the gain table read from the camera. */
	int n = command.gain_tap_count;
	if (n > TAPCALIB_SLOTS)
		n = TAPCALIB_SLOTS;
	if (gl == nullptr || n > gl->get_tapcount())
		n = gl != nullptr ? gl->get_tapcount() : 0;
	return n > 0 ? n : 0;
}

void viewvexor::restore_tapgains()
{
	VEXOR_VIEWERR err = { 1 };
	if (present(command.GT3)) {
		if (!inquire_vexorcmd(err, command.GL2))
			return;
		const int n = tap_loop_count(command.GL2);
		for (int i = 0; i < n; i++) {
			zelo_property *p = vexor_property(PROP_TAPCALIBGAIN + 16 * i);
			if (p == nullptr)
				continue;
			const int a = (int)p->get_value(1), b = (int)p->get_value(2);
			if (a != command.GL2->get_gaintable_index(i, 0) || b != command.GL2->get_gaintable_index(i, 1))
				_submit_long3(command.GT3, i, a, b);
		}
		return;
	}
	if (!inquire_vexorcmd(err, command.GL1))
		return;
	const int n = tap_loop_count(command.GL1);
	for (int i = 0; i < n; i++) {
		zelo_property *p = vexor_property(PROP_TAPCALIBGAIN + 16 * i);
		if (p == nullptr)
			continue;
		const int v = (int)p->get_value(0);
		if (v != command.GL1->get_gaintable_index(i, 0))
			_submit_long2(command.GT2, i, v);
	}
}

void viewvexor::process_correction_finish(int succeeded)
{
	/* Whoever clears the flag ends the correction: the status thread here
	 * or the capture stop. */
	if (!m_correcting.exchange(0))
		return;
	const int mode = (int)property_value(PROP_CAPTUREMODE, 1);
	if (succeeded) {
		VEXOR_VIEWERR err = { 1 };
		if (mode == 2) {
			const int valid =
				!is_property_readable(PROP_DARKCALIBTARGET) || property_value(PROP_DARKCALIBTARGET, 1) == 1;
			set_darkcorrect_flag(valid);
			mark_groupupdate(0x1000);
			calibration_required = 0;
			store_property(PROP_SUBTRACT, 2);
		} else if (mode == 3) {
			store_property(PROP_SHADINGCORRECTION, 2);
		} else if (mode == 4) {
			if (present(command.GL2)) {
				if (inquire_vexorcmd(err, command.GL2)) {
					const int n = tap_loop_count(command.GL2);
					for (int i = 0; i < n; i++) {
						store_property(PROP_TAPCALIBGAIN + 16 * i, command.GL2->get_gaintable_index(i, 0), 1);
						store_property(PROP_TAPCALIBGAIN + 16 * i, command.GL2->get_gaintable_index(i, 1), 2);
					}
				}
			} else if (inquire_vexorcmd(err, command.GL1)) {
				const int n = tap_loop_count(command.GL1);
				for (int i = 0; i < n; i++)
					store_property(PROP_TAPCALIBGAIN + 16 * i, command.GL1->get_gaintable_index(i, 0), 0);
			}
		}
		_submit_noparam(command.SP);
	} else if (mode == 4) {
		restore_tapgains();
	}
	{
		std::lock_guard<std::mutex> hold(m_statuslock);
		store_property(PROP_INTENSITY, 4);
	}
	/* The capture end is reported once the results are stored: an
	 * application woken by it reads SUBTRACT (or SHADING CORRECTION, or
	 * the tap gains) as the correction left them. */
	if (m_callback != nullptr)
		m_callback->do_callback(10);
}

void viewvexor::process_correction_abort()
{
	if (!m_correcting.exchange(0))
		return;
	end_correction_abort();
}

void viewvexor::end_correction_abort()
{
	{
		std::lock_guard<std::mutex> hold(m_statuslock);
		store_property(PROP_INTENSITY, 4);
	}
	if ((int)property_value(PROP_CAPTUREMODE, 1) == 4)
		restore_tapgains();
	/* Ended and joined here, under the property lock of the stop: the
	 * poll takes none of the locks held there (its exchanges take the
	 * grabber's send/receive lock, its status writes m_statuslock). */
	status_threads.end();
	status_threads.collect();
}

void viewvexor::run_status_poll(qThreadGetStatus *thread)
{
	/* Each end is marked from before the finish takes the correction flag
	 * until the capture end is reported: the status holds the next start
	 * back meanwhile. */
	auto finish = [&](int succeeded) {
		thread->ending_run();
		process_correction_finish(succeeded);
		thread->ended_run();
	};
	for (;;) {
		int code = get_result_SR(1);
		set_camerastatus(code);
		const int ending = srrow(code).ending;
		if (code == -1 || ending == 0) {
			finish(0);
			m_clock->sleep(POLL_MS);
			return;
		}
		if (ending == 1) {
			finish(1);
			m_clock->sleep(POLL_MS);
			return;
		}
		m_clock->sleep(POLL_MS);
		if (thread->is_destroyed()) {
			code = get_result_SR(1);
			set_camerastatus(code);
			finish(srrow(code).ending == 1 ? 1 : 0);
			return;
		}
	}
}

int viewvexor::update_properties_camerastatus(const VEXOR_COMMAND &cmd, int update, int init)
{
	zelo_property *intensity = vexor_property(PROP_INTENSITY);
	zelo_property *trigger = vexor_property(PROP_INPUTTRIGGER);
	zelo_property *calibration = vexor_property(PROP_CALIBRATION);
	if (intensity == nullptr || trigger == nullptr || calibration == nullptr)
		return 1;
	if (init) {
		intensity->set_attribute(0x90000);
		intensity->reset_support();
		for (int v = 1; v <= 4; v++)
			intensity->support_mode(v);
		trigger->set_attribute(is_correcting() ? 0x90000 : 0x10000);
		trigger->reset_support();
		for (int v = 1; v <= 3; v++)
			trigger->support_mode(v);
		calibration->set_attribute(0x90000);
		/* UNSUITABLE TABLE is offered only with a GA command, yet the
		 * camera's status shows it wherever it reports it. */
		calibration->set_value_notclipped();
		calibration->reset_support();
		for (int v = 1; v <= 5; v++)
			calibration->support_mode(v);
		if (present(cmd.GA2) || present(cmd.GA3))
			calibration->support_mode(6);
		intensity->reset_valuedefault();
		trigger->reset_valuedefault();
		calibration->reset_valuedefault();
	}
	if (update) {
		const bool asked = !m_opening && !is_correcting();
		const int code = asked ? get_result_SR(0) : 0;
		std::lock_guard<std::mutex> hold(m_statuslock);
		if (m_opening) {
			update_property_value(intensity, 0, 4);
			update_property_value(trigger, 0, 1);
			update_property_value(calibration, 0, 2);
			return 1;
		}
		if (asked)
			update_property_value(trigger, 0, code == 3 ? 3 : code == 21 ? 2 : 1);
		if (calibration_required)
			update_property_value(calibration, 0, 2);
	}
	return 1;
}

int viewvexor::set_darkcorrect_flag(int valid)
{
	const int previous = darkcorrect_flag;
	darkcorrect_flag = valid;
	if ((previous != 0) != (valid != 0))
		mark_groupupdate(0x1000);
	return previous;
}

int viewvexor::initialize_camerastatus(int model)
{
	if (get_result_SR(0) == 20)
		return 0;
	VEXOR_VIEWERR err = { 1 };
	_submit_noparam(command.SP);
	inquire_vexorcmd(err, command.TL);
	const int m = model != 0 ? model : command.camera_model;
	if (m == CAMERAMODEL_K5576) {
		char reply[RAW_REPLY_BYTES];
		sendrecv(RAW_TIMEOUT_MS, "LT599.8", reply, sizeof reply);
	}
	command.IT->set_text("");
	inquire_vexorcmd(err, command.IT);
	if (command.IT->get_cameravalue()[0] == XCMD_NAK)
		return 0;
	set_darkcorrect_flag(0);
	return 1;
}
