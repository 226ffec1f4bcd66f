/*
 * viewvexor2cmd: the camera's SR status and its last number, the end of a
 * camera-side dark or shading calibration (once, by whichever of the
 * polling thread and the capture stop takes the busy word), the start-up
 * status commands, the camera-status group (intensity judged by BJ, input
 * trigger from SR) and the helpers that tell whether calibration data exist
 * and are in use for a readout direction.
 */
#include "viewvexor2cmd.h"

#include "callback_fromview.h"
#include "property.h"
#include "vexortext.h"
#include "zeloerr.h"

namespace {

enum : int {
	SR_NOTRIGGER = 21,
	INTENSITY_GOOD = 1,
	INTENSITY_TOODARK = 2,
	INTENSITY_TOOBRIGHT = 3,
	INTENSITY_UNCARE = 4,
	INTENSITY_NODATA = 7,
	TRIGGER_GOOD = 1,
	TRIGGER_NONE = 2,
	ATTR_FIXEDVALUE = 0x80000,
};

} // namespace

void viewvexor2cmd::mark_stale(xcommand2 *cmd)
{
	if (present(cmd))
		cmd->flags |= CMD2_VIEWMARK;
}

int viewvexor2cmd::get_SR_value(int force)
{
	if (!force && is_calibrating())
		return m_lastSR.load();
	VEXOR_VIEWERR err = { 1 };
	if (!inquire_vexorcmd(err, command_table.SR))
		return -1;
	const int code = vexortext_decimal(command_table.SR->get_text());
	m_lastSR.store(code);
	return code;
}

int viewvexor2cmd::get_calibration_status()
{
	switch (get_SR_value(1)) {
	case 2:
	case 5:
	case 40:
		return 1;
	case SR_NOTRIGGER:
		return -1;
	default:
		return 0;
	}
}

void viewvexor2cmd::finish_correction_processing(int)
{
	/* Whoever clears the busy word ends the calibration: the polling
	 * thread here or the capture stop. */
	if (!take_calibration())
		return;
	if (is_property_readable(VEXOR2_PROP_OUTPUTDATASAMPLINGCALIB) &&
	    property_value(VEXOR2_PROP_OUTPUTDATASAMPLINGCALIB, 1) == 2) {
		do_idle(1);
		return;
	}
	_submit_noparam(command_table.SP);
	m_qfstale_from_poll.store(1);
	/* The refresh runs in the next update pass of the application's
	 * thread: this one may be the polling thread, which takes no lock of
	 * the view. */
	mark_pending_from_poll(VEXOR2_GROUP_ALU | VEXOR2_GROUP_CAMERASTATUS);
	if (m_callback != nullptr)
		m_callback->do_callback(10);
}

int viewvexor2cmd::initialize_camerastatus()
{
	if (temperature_protected)
		return 1;
	_submit_noparam(command_table.SP);
	return _submit_noparam(command_table.IT) >= 0 ? 1 : 0;
}

int viewvexor2cmd::check_camera_status()
{
	return temperature_protected ? ZELOERR_TEMPERATURE_TROUBLE : 1;
}

int viewvexor2cmd::update_properties_camerastatus(int values, int attributes)
{
	const bool k4369 = is_use_tempprocess(VEXOR2_GROUP_CAMERASTATUS);
	VEXOR2_COMMAND &t = command_table;
	zelo_property *intensity = vexor2_property(VEXOR2_PROP_INTENSITY);
	zelo_property *trigger = vexor2_property(VEXOR2_PROP_INPUTTRIGGER);
	if (intensity == nullptr || trigger == nullptr)
		return 1;
	const bool bj = present(t.BJ);
	if (attributes) {
		if (is_full_update() && bj) {
			intensity->set_attribute(0x90000);
			intensity->set_attribute_busylocked();
			intensity->reset_support();
			for (int v : { INTENSITY_GOOD, INTENSITY_TOODARK, INTENSITY_TOOBRIGHT, INTENSITY_UNCARE,
				       INTENSITY_NODATA })
				intensity->support_mode(v);
			intensity->reset_valuedefault();
			trigger->set_attribute(0x90000);
			trigger->set_attribute_busylocked();
			trigger->reset_support();
			trigger->support_mode(TRIGGER_GOOD);
			trigger->support_mode(TRIGGER_NONE);
			trigger->reset_valuedefault();
		}
		/* In area mode the camera judges nothing: the properties show a
		 * fixed value. */
		const bool area = present(t.GM) && t.GM->get_value() == 8;
		const bool wholelines = k4369 && present(t.DC) && t.DC->get_value() == 3;
		for (zelo_property *p : { intensity, trigger }) {
			if (!(p->get_attribute() & ZPROP_ATTR_READABLE))
				continue;
			if (area || (p == intensity && wholelines))
				p->remove_attribute(ATTR_FIXEDVALUE);
			else
				p->add_attribute(ATTR_FIXEDVALUE);
		}
	}
	if (values && bj) {
		if (is_full_update() || !(intensity->get_attribute() & ATTR_FIXEDVALUE))
			intensity->set_value(INTENSITY_UNCARE, 0, 1);
		if (is_full_update() || !(trigger->get_attribute() & ATTR_FIXEDVALUE))
			trigger->set_value(TRIGGER_GOOD, 0, 1);
	}
	return 1;
}

int viewvexor2cmd::inquire_propertyvalue_camerastatus(zelo_property *prop)
{
	if (prop == nullptr)
		return ZELOERR_NOTSUPPORT;
	switch (prop->get_id() & ~0xF) {
	case VEXOR2_PROP_INTENSITY: {
		if (is_busy())
			return ZELOERR_BUSY;
		const int mode = (int)property_value(VEXOR2_PROP_CAPTUREMODE, 1);
		int target;
		if (mode == 2)
			target = 0;
		else if (mode == 3)
			target = 1;
		else
			target = property_value(VEXOR2_PROP_SUBTRACT, 1) == 2 ? 1 : 0;
		cmd2_xBJ *bj = command_table.BJ;
		bj->set_targetindex(target);
		VEXOR_VIEWERR err = { 1 };
		if (!inquire_vexorcmd(err, bj))
			return err.code < 0 ? err.code : ZELOERR_FAILREADCAMERA;
		int v;
		switch (bj->get_judgmentresult()) {
		case 0:
			v = INTENSITY_NODATA;
			break;
		case 2:
			v = target == 1 ? INTENSITY_TOODARK : INTENSITY_TOOBRIGHT;
			break;
		default:
			v = INTENSITY_GOOD;
			break;
		}
		prop->set_value(v, 0, 1);
		return 1;
	}
	case VEXOR2_PROP_INPUTTRIGGER:
		if (is_busy() && !(prop->get_attribute() & ZPROP_ATTR_ACCESSBUSY))
			return ZELOERR_BUSY;
		prop->set_value(get_SR_value(0) == SR_NOTRIGGER ? TRIGGER_NONE : TRIGGER_GOOD, 0, 1);
		return 1;
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

int viewvexor2cmd::get_calibration_enableflag(int &first, int &second, int direction)
{
	VEXOR2_COMMAND &t = command_table;
	if (!t.QF->is_readable())
		return 0;
	if (m_qfstale_from_poll.exchange(0))
		mark_stale(t.QF);
	if (t.QF->twostatus) {
		if (!present(t.TD))
			direction = 1;
		else if (direction == -1)
			direction = t.TD->get_value();
	}
	if (is_stale(t.QF)) {
		VEXOR_VIEWERR err = { 1 };
		inquire_vexorcmd(err, t.QF);
		t.QF->flags &= (uint8_t)~CMD2_VIEWMARK;
	}
	const int status = direction == 2 ? t.QF->get_backward_status() : t.QF->get_forward_status();
	first = status == 1 || status == 3;
	second = status == 2 || status == 3;
	return 1;
}

int viewvexor2cmd::get_calibration_usedflag(int &first, int &second, int direction)
{
	VEXOR2_COMMAND &t = command_table;
	if (!t.QH->is_readable())
		return 0;
	int flag = 0;
	if (present(t.TD)) {
		if (direction == -1)
			direction = t.TD->get_value();
		flag = direction == 2;
	}
	int v = 0;
	if (!is_stale(t.QH) && t.QH->get_value() == flag) {
		t.QH->get_calibration_mode(v, first, second);
		return 1;
	}
	t.QH->set_value(flag);
	VEXOR_VIEWERR err = { 1 };
	inquire_vexorcmd(err, t.QH);
	t.QH->flags &= (uint8_t)~CMD2_VIEWMARK;
	t.QH->get_calibration_mode(v, first, second);
	return 1;
}

bool viewvexor2cmd::is_support_calibration_current_sensormode()
{
	const int mode = get_sensormode();
	return mode != 1 && mode != 19;
}
