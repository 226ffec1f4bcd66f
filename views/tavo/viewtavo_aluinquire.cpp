/*
 * The ALU group's camera reads and the inhibit of the inter-frame
 * processing on the TAVO view, and the step after a calibration capture's
 * last frame (viewgrab's delay thread): the sampled image is stored and the
 * calibration state moves on from the view's own atomic state.
 */
#include "viewtavo.h"

#include <mutex>

#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "viewtavo_capture.h"
#include "zeloapi4.h"

using namespace tavoproperty;

namespace {

enum {
	ALUTYPE_REC = 1,		// REC carries the recursive filter and the spot noise
	ALUTYPE_IPRONLY = 14,		// the inter-frame processing is never inhibited
	REC_NOINHIBIT = 0x4,		// a REC with this flag is never inhibited
	CAPTURE_LUVARI_V2 = 0x4,	// capture_flags: the LUVARI v2 emulation
	DELAY_IDLE = 17,
	STATUS_DONE = 1,
	STATUS_NOTDONE = 2,
};

/* A letter as an on/off value; false when the map has no such letter. */
bool onoff_value(char letter, double &value)
{
	return valuemap_lookup(valuemap_general_mode, letter, value);
}

/* The shading image is being stored. */
constexpr int32_t CALIB_STORING = 0x100;

} // namespace

int viewtavo::inquire_propertyvalue_alu(zelo_property *prop)
{
	if (!readable(prop))
		return ZELOERR_NOTREADABLE;
	TAVO_COMMAND &t = tavocmd;
	const int id = prop->get_id();
	VIEWERR err = 1;
	if (id == ZELO_IDPROP_RECURSIVEFILTERFRAMES) {
		if (!inquire_tavocmd(err, &t.RCN) || err < 0)
			return err < 0 ? (int)err : ZELOERR_UNREACH;
		prop->set_value(t.RCN.get_value());
		return 1;
	}
	if (id == ZELO_IDPROP_RECURSIVEFILTER || id == ZELO_IDPROP_SPOTNOISEREDUCER) {
		if ((capture_flags & CAPTURE_LUVARI_V2) || t.IPR.is_supported())
			return 1;
		if (!inquire_tavocmd(err, &t.REC) || err < 0)
			return err < 0 ? (int)err : ZELOERR_UNREACH;
		const char letter = t.REC.get_value();
		if (t.alu_type == ALUTYPE_REC) {
			// One letter answers both properties.
			zelo_property *recursive = work_property(ZELO_IDPROP_RECURSIVEFILTER);
			zelo_property *spotnoise = work_property(ZELO_IDPROP_SPOTNOISEREDUCER);
			if (recursive != nullptr)
				recursive->set_value(letter == 'O' ? 2 : 1);
			if (spotnoise != nullptr)
				spotnoise->set_value(letter == 'S' ? 2 : 1);
			return 1;
		}
		double v = 0;
		if (!onoff_value(letter, v))
			return ZELOERR_UNREACH;
		prop->set_value(v);
		return 1;
	}
	if (id == ZELO_IDPROP_SUBTRACT) {
		if (!inquire_tavocmd(err, &t.BGC) || err < 0)
			return err < 0 ? (int)err : ZELOERR_UNREACH;
		double v = 0;
		if (!onoff_value(t.BGC.get_value(), v))
			return ZELOERR_UNREACH;
		prop->set_value(v);
		return 1;
	}
	if (id == ZELO_IDPROP_SUBTRACTOFFSET) {
		if (!inquire_tavocmd(err, &t.BGO) || err < 0)
			return err < 0 ? (int)err : ZELOERR_UNREACH;
		prop->set_value(t.BGO.get_value());
		return 1;
	}
	return ZELOERR_NOTSUPPORT;
}

int viewtavo::update_inhibit_properties_alu()
{
	TAVO_COMMAND &t = tavocmd;
	if (!t.IPR.is_supported() && (!t.REC.is_settable() || (t.REC.get_support() & REC_NOINHIBIT)))
		return 0;
	const int inhibit = t.alu_type == ALUTYPE_IPRONLY ? 0 : viewgrab::update_inhibit_properties_alu();
	update_inhibit_tavocmd(t.IPR.is_supported() ? &t.IPR : &t.REC, inhibit);
	return inhibit;
}

int viewtavo::update_inhibit_tavocmd(cmd_char *cmd, int inhibit)
{
	if (!inhibit) {
		// The letter the user wants (stacked while inhibited) goes out again.
		cmd->set_inhibit(0);
		return _submit_char(cmd, cmd->get_value(), 0);
	}
	if (cmd->is_inhibit())
		return 1;
	char letter = 0;
	if (!cmd->get_inhibitvalue(letter))
		return 1;
	const char wanted = cmd->get_value();
	const int r = _submit_char(cmd, letter, 0);
	if (r < 0)
		return r;
	cmd->set_inhibit(1);
	if (wanted != letter)
		cmd->set_stackvalue(wanted);
	return r;
}

int viewtavo::inquire_propertyvalue_camerastatus(zelo_property *prop)
{
	if (prop == nullptr || prop->get_id() != ZELO_IDPROP_CAMERASTATUSCALIBRATION)
		return ZELOERR_NOTSUPPORT;
	prop->set_value((m_cap.calibstate.load() & 0x1F) == CALIB_DONE ? STATUS_DONE : STATUS_NOTDONE);
	return 1;
}

/* After a calibration capture's frame: the sampling starts when it has not
 * yet, the sampled image is stored, and the calibration is done. The delay
 * thread does it beside the application's property calls, and sends
 * commands and refreshes the properties as they do: under the property
 * lock. The event goes out after it. */
void viewtavo::do_make_delay(int code)
{
	if (code == DELAY_IDLE) {
		viewgrab::do_make_delay(code);
		return;
	}
	int sampling = 0;
	{
		std::lock_guard<propertylock> hold(property_lock());
		const int mode = read_property_int(ZELO_IDPROP_CAPTUREMODE, 0);
		/* Nothing to finish outside a calibration capture. */
		if (mode != CAPMODE_DARK && mode != CAPMODE_SHADING)
			return;
		finish_calibration_capture(mode);
		sampling = is_sampling_calibdata();
	}
	if (!sampling && (code == 1 || code == 11))
		send(code);
}

void viewtavo::finish_calibration_capture(int mode)
{
	if (mode == CAPMODE_SHADING) {
		if (m_cap.calibrating.exchange(0))
			fire_tavo_shs();
		int32_t state = m_cap.calibstate.load();
		if ((state == (CALIBSTATE_SHADING | CALIB_RUNNING) || state == (CALIBSTATE_SHADING | CALIB_TOSTORE)) &&
		    move_calibstate(state, CALIBSTATE_SHADING | CALIB_STORING)) {
			fire_tavo_shm();
			m_cap.calibstate.store(CALIBSTATE_SHADING | CALIB_DONE);
			m_cap.shadingupdated.store(1);
		}
	} else {
		if (m_cap.calibrating.exchange(0)) {
			/* The image is to store before BGS lets go of the dark
			 * flag: the grabber's thread takes a frame end without
			 * that flag for the end of a calibration that has nothing
			 * to store, and ended it without BGM when a frame came
			 * between the two. */
			const bool tostore =
				move_calibstate(CALIBSTATE_DARK | CALIB_RUNNING, CALIBSTATE_DARK | CALIB_TOSTORE);
			if (fire_tavo_bgs() < 0 && tostore)
				move_calibstate(CALIBSTATE_DARK | CALIB_TOSTORE, CALIBSTATE_DARK | CALIB_RUNNING);
		}
		if (!is_tavo_bgm_writable()) {
			m_cap.calibstate.store(CALIBSTATE_DARK | CALIB_DONE);
		} else if (m_cap.calibstate.load() == (CALIBSTATE_DARK | CALIB_TOSTORE)) {
			fire_tavo_bgm();
			m_cap.calibstate.store(CALIBSTATE_DARK | CALIB_DONE);
		}
		m_cap.darkupdated.store(1);
	}
	// The store-to-memory properties now count.
	mark_groupupdate(TAVOGROUP_ALU);
	update_properties();
}
