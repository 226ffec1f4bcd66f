/*
 * viewvexor2cmd: what the camera is told around a capture: CP before or
 * after the grabber starts (by the mode word and the grabber's kind), the
 * forced internal line trigger of cameras without TR, DB or BA that start a
 * dark or shading calibration with its polling thread, and SP at the stop,
 * which also ends a calibration the polling thread has not ended yet.
 */
#include "viewvexor2cmd.h"

#include "grabbase3.h"
#include "property.h"
#include "qThreadCalibStatus.h"
#include "zeloerr.h"

namespace {

enum : int {
	GM_AREA = 8,
	GM_STARTTRIGGER = 18,
	KIND_GIGE = 0x01,
};

} // namespace

bool viewvexor2cmd::is_use_tempprocess(int group) const
{
	if (command_table.vexortype != 299)
		return false;
	switch ((uint32_t)group) {
	case 0x1: case 0x2: case 0x4: case 0x400: case 0x1000: case 0x2000:
	case 0x10000: case 0x20000: case 0x40000: case 0x100000:
		return true;
	default:
		return false;
	}
}

int viewvexor2cmd::grabber_kind() const
{
	return (int)(m_grabspec.word[0] >> 24);
}

bool viewvexor2cmd::is_cp_before_grab() const
{
	const cmd2_xlong1 *gm = command_table.GM;
	return present(gm) && (grabber_kind() == KIND_GIGE || gm->get_value() == GM_STARTTRIGGER);
}

bool viewvexor2cmd::is_cp_after_grab() const
{
	const cmd2_xlong1 *gm = command_table.GM;
	return present(gm) && grabber_kind() != KIND_GIGE && gm->get_value() == GM_AREA;
}

bool viewvexor2cmd::is_force_internal() const
{
	const cmd2_xlong1 *gm = command_table.GM;
	return present(gm) && !present(command_table.TR) && gm->get_value() == GM_AREA;
}

void viewvexor2cmd::switch_to_internal_linetrigger()
{
	cmd2_xSS *ss = command_table.SS;
	if (is_force_internal() && present(ss) && ss->get_value_mode() != 1)
		_submit_SS(ss, 1, ss->get_value_speed());
}

int viewvexor2cmd::captureex(int frames)
{
	if (is_cp_before_grab()) {
		switch_to_internal_linetrigger();
		const int r = _submit_noparam(command_table.CP);
		if (r < 0)
			return r;
		mark_stale(command_table.QF);
		mark_pending(VEXOR2_GROUP_ALU);
		update_properties();
	}
	return viewvexor2base::captureex(frames);
}

int viewvexor2cmd::on_start_capture(int arg)
{
	const int mode = (int)property_value(VEXOR2_PROP_CAPTUREMODE, 1);
	int result = 1;
	if (is_cp_after_grab()) {
		switch_to_internal_linetrigger();
		result = _submit_noparam(command_table.CP);
		if (result >= 0) {
			mark_stale(command_table.QF);
			mark_pending(VEXOR2_GROUP_ALU);
			update_properties();
		}
	}
	if (mode != 2 && mode != 3) {
		if (result < 0)
			return result;
		return viewgrab::on_start_capture(arg);
	}
	/* A calibration's start: the answer of CP is not used; the regions to
	 * calibrate go first. The polling thread of the run before may still
	 * sleep a last poll period after the end it made: this run gets a
	 * thread of its own. */
	const int regions = set_region_param();
	if (regions < 0)
		return regions;
	result = _submit_noparam(mode == 2 ? command_table.DB : command_table.BA);
	if (result >= 0) {
		begin_calibration();
		mark_stale(command_table.QH);
		if (!start_calibstatus_thread()) {
			// Nothing would ever end this run.
			take_calibration();
			result = ZELOERR_UNREACH;
		}
	} else {
		const int sr = get_SR_value(0);
		result = sr == 5 || sr == 21 ? ZELOERR_NOTRIGGER : ZELOERR_UNREACH;
	}
	mark_pending(VEXOR2_GROUP_CAMERASTATUS);
	update_properties();
	if (result < 0)
		return result;
	return viewgrab::on_start_capture(arg);
}

int viewvexor2cmd::on_stop_capture(int arg)
{
	/* The stop takes the busy word before it sends SP, so a polling thread
	 * ending the same calibration at this moment sends none. The thread is
	 * told to end here, under the property lock the device holds around
	 * the stop, and joined in the device's waits for the view after it. */
	if (take_calibration()) {
		_submit_noparam(command_table.SP);
		if (!is_stale(command_table.QF))
			mark_stale(command_table.QF);
		end_calibstatus_thread();
		mark_pending(VEXOR2_GROUP_ALU | VEXOR2_GROUP_CAMERASTATUS);
		update_properties();
	} else if (present(command_table.GM) && command_table.GM->get_value() != 0) {
		const int r = _submit_noparam(command_table.SP);
		if (r < 0)
			return r;
	}
	cmd2_xSS *ss = command_table.SS;
	if (is_force_internal() && present(ss)) {
		zelo_property *source = vexor2_property(VEXOR2_PROP_TRIGGERSOURCE);
		const int mode = source != nullptr && source->get_userset_lastvalue() == 1 ? 1 : 2;
		_submit_SS(ss, mode, ss->get_value_speed());
	}
	return viewgrab::on_stop_capture(arg);
}

int viewvexor2cmd::process_before_captureend()
{
	const int mode = (int)property_value(VEXOR2_PROP_CAPTUREMODE, 1);
	if (mode == 2 || mode == 3) {
		mark_stale(command_table.QF);
		mark_pending(VEXOR2_GROUP_ALU | VEXOR2_GROUP_CAMERASTATUS);
		update_properties();
	}
	return 1;
}
