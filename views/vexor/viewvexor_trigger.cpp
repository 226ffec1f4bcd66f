/*
 * viewvexor: sensor mode, trigger and synchronous timing. Where the model
 * has GM, sensor mode, pace control and trigger are one acquisition mode
 * code; the camera's own trigger mode (free run, edge, synchronous readout)
 * rides on the exposure commands; DT carries the triggers per line. The
 * synchronous timing shows line rate, line speed, frame rate and interval
 * and sets line rate and line speed through the exposure commands.
 */
#include "viewvexor.h"

#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	PROP_SENSORMODE = 0x00400210,
	PROP_SLITHEIGHT = 0x00400220,
	PROP_LINEBUNDLEHEIGHT = 0x00400250,
	PROP_TRIGGERSOURCE = 0x00100110,
	PROP_TRIGGERACTIVE = 0x00100120,
	PROP_TRIGGERMODE = 0x00100210,
	PROP_TRIGGERPOLARITY = 0x00100220,
	PROP_TRIGGERCONNECTOR = 0x00100230,
	PROP_TRIGGERTIMES = 0x00100240,
	PROP_TRIGGERENABLEACTIVE = 0x00100410,
	PROP_TRIGGERENABLEPOLARITY = 0x00100420,
	PROP_TRIGGERFIRSTEXPOSURE = 0x001F0200,
	PROP_PACECONTROLMODE = 0x004A0110,
	PROP_FRAMERATE = 0x00403810,
	PROP_FRAMEINTERVAL = 0x00403820,
	PROP_LINERATE = 0x00403830,
	PROP_LINESPEED = 0x00403840,
	GROUP_SENSORMODE = 0x1,
	GROUP_EXPOSURE = 0x4,
	GROUP_TRIGGERS = 0x6,
	GROUPS_SENSORMODE = 0xA1407,
	GROUPS_BUNDLE = 0x30402,
	GROUPS_TRIGGERVALUES = 0x10006,
	GROUPS_TIMING = 0x10004,
	SENSORTYPE_LINERATE_PACE = 0x10100011,
};

/* The camera trigger mode of an external source by TRIGGER ACTIVE: 1 edge, 2 synchronous readout. */
int external_mode(int source, int active)
{
	if (source != 2)
		return 0;
	return active == 1 ? 1 : active == 3 ? 2 : 0;
}

} // namespace

int viewvexor::set_propertyvalue_sensormode(zelo_property *prop, double value)
{
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const double previous = prop->get_value(0);
	if (previous == value && !(prop->get_attribute2() & 0x20000000))
		return 1;
	update_property_value(prop, 0, value);
	switch (prop->get_id()) {
	case PROP_SENSORMODE: {
		if (!present(command.GM)) {
			mark_groupupdate(GROUPS_SENSORMODE);
			return ZELOERR_NOTSUPPORT;
		}
		const bool pace = is_property_readable(PROP_PACECONTROLMODE);
		const int source = (int)property_value(PROP_TRIGGERSOURCE, 1);
		const bool start = (int)property_value(PROP_TRIGGERENABLEACTIVE, 0) == 4;
		int code = 0;
		switch ((int)value) {
		case 1:
			code = pace ? 10 : 8;
			break;
		case 4:
			if (pace && (int)property_value(PROP_PACECONTROLMODE, 1) == 1)
				code = source == 2 || source == 4 ? 1 : 0;
			else if (pace)
				code = source == 3 ? 6 : 5;
			else
				code = start ? 18 : 0;
			break;
		case 3:
			code = start ? 18 : 0;
			break;
		}
		const int r = _submit_GM(command.GM, code);
		if (r < 0) {
			update_property_value(prop, 0, previous);
			return r;
		}
		if (command.is_lineratefamily() && !(code & 0x8))
			update_ExposureCommandRange();
		mark_groupupdate(GROUPS_SENSORMODE);
		return r;
	}
	case PROP_LINEBUNDLEHEIGHT:
		command.vsize_default = (int)value;
		mark_groupupdate(GROUPS_BUNDLE);
		return 1;
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

int viewvexor::set_propertyvalue_trigger(zelo_property *prop, double value)
{
	const int id = prop->get_id();
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const double previous = prop->get_value(0);
	if (previous == value)
		return 1;
	if (id == PROP_TRIGGERPOLARITY || id == PROP_TRIGGERENABLEPOLARITY || id == PROP_TRIGGERCONNECTOR)
		return ZELOERR_NOTIMPLEMENT;
	if (id == PROP_TRIGGERTIMES) {
		const bool external = (int)property_value(PROP_TRIGGERMODE, 1) == 1 &&
				      (int)property_value(PROP_TRIGGERSOURCE, 1) == 2;
		if (!external && value != 1)
			return ZELOERR_INVALIDVALUE;
		const int r = _submit_long1(command.DT, (int)value);
		if (r < 0)
			return r;
		update_property_value(prop, 0, value);
		m_groupupdate[1] |= GROUP_EXPOSURE;
		mark_valueupdate(GROUPS_TRIGGERVALUES);
		return 1;
	}

	update_property_value(prop, 0, value);
	const int sensor = sensormode();
	const int pace = is_property_readable(PROP_PACECONTROLMODE) ? (int)property_value(PROP_PACECONTROLMODE, 1) : 0;
	int source = (int)property_value(PROP_TRIGGERSOURCE, 1);
	const int mode = (int)property_value(PROP_TRIGGERMODE, 1);
	const int active = (int)property_value(PROP_TRIGGERACTIVE, 1);
	int camera = 0;
	if (sensor == 1) {
		/* An area camera triggers itself or by software only. */
		source = command.sensor_type == SENSORTYPE_LINERATE_PACE ? 3 : 1;
		store_property(PROP_TRIGGERSOURCE, source);
	} else if (sensor == 3) {
		camera = mode == 1 ? external_mode(source, active) : 0;
	} else if (sensor == 4) {
		if (pace == 0 || pace == 1)
			camera = external_mode(source, active);
		else if (pace == 2)
			camera = 2;
		if (pace != 0)
			m_groupupdate[1] |= GROUP_SENSORMODE;
	}
	const int oldcode = present(command.GM) ? command.GM->get_value() : 0;
	int r = 1;
	if (present(command.GM)) {
		int code = 0;
		make_GM_param(code);
		if (code != oldcode)
			r = _submit_GM(command.GM, code);
	}
	if (r >= 0 && !(sensor == 1 && command.is_lineratefamily()))
		r = set_xtriggermode(camera);
	if (r < 0) {
		if (present(command.GM) && command.GM->get_value() != oldcode)
			_submit_GM(command.GM, oldcode);
		update_property_value(prop, 0, previous);
		return r;
	}
	m_groupupdate[1] |= GROUP_TRIGGERS;
	mark_valueupdate(GROUPS_TRIGGERVALUES);
	return 1;
}

int viewvexor::get_triggernumber_fornextimage(int &count)
{
	const int bundle = (int)property_value(PROP_LINEBUNDLEHEIGHT, command.vsize_default);
	if (!command.is_lineratefamily())
		count = bundle;
	else if (sensormode() == 1)
		count = 1;
	else
		count = bundle * (int)property_value(PROP_TRIGGERTIMES, 1);
	return 1;
}

int viewvexor::get_triggernumber_forfirstimage(int &count)
{
	const int bundle = (int)property_value(PROP_LINEBUNDLEHEIGHT, command.vsize_default);
	if (!command.is_lineratefamily()) {
		count = bundle;
	} else if (sensormode() == 1) {
		count = 1;
	} else {
		count = is_zigzagcorrect_necessary() ? 2 * bundle : bundle;
		if (!(command.sensor_type == SENSORTYPE_LINERATE_PACE &&
		      (int)property_value(PROP_TRIGGERFIRSTEXPOSURE, 1) == 2))
			count += get_device_vsize() / command.get_vertical_binning();
	}
	return 1;
}

/* Synchronous timing. */

int viewvexor::update_synchronoustiming_values()
{
	double min = 0, max = 0, step = 0, def = 0;
	command.get_exposuretime_range(min, max, step, def);
	store_property(PROP_LINERATE, command.SS->get_value());
	store_property(PROP_LINESPEED, command.LS->get_value() / 60);
	if (is_areamode()) {
		double e = 0;
		get_exposuretime(e);
		store_property(PROP_FRAMEINTERVAL, e + min);
		store_property(PROP_FRAMERATE, e + min > 0 ? 1 / (e + min) : 0);
		if (zelo_property *p = vexor_property(PROP_LINERATE))
			p->set_effective(0);
		if (zelo_property *p = vexor_property(PROP_LINESPEED))
			p->set_effective(0);
		return 1;
	}
	const double rate = command.SS->get_value();
	const double bundle = property_value(PROP_LINEBUNDLEHEIGHT, command.vsize_default);
	const double interval = rate > 0 ? bundle / rate : 0;
	store_property(PROP_FRAMEINTERVAL, interval);
	store_property(PROP_FRAMERATE, interval > 0 ? 1 / interval : 0);
	const int internal = is_triggersource_internal();
	if (zelo_property *p = vexor_property(PROP_LINERATE))
		p->set_effective(internal);
	if (zelo_property *p = vexor_property(PROP_LINESPEED))
		p->set_effective(internal);
	return 1;
}

int viewvexor::set_propertyvalue_synchronoustiming(zelo_property *prop, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	double min, max, step;
	int r;
	switch (prop->get_id()) {
	case PROP_LINERATE:
		if (value <= 0)
			return ZELOERR_INVALIDPARAM;
		command.SS->get_support_range(min, max, step);
		if (max > min)
			value = value < min ? min : value > max ? max : value;
		r = set_exposuretime(2, command.get_vexor_triggermode(), value);
		if (r < 0)
			return r;
		update_property_value(prop, 0, value);
		break;
	case PROP_LINESPEED: {
		if (value <= 0)
			return ZELOERR_INVALIDPARAM;
		double x = value * 60;
		command.LS->get_support_range(min, max, step);
		if (max > min)
			x = x < min ? min : x > max ? max : x;
		r = set_exposuretime(3, command.get_vexor_triggermode(), x);
		if (r < 0)
			return r;
		update_property_value(prop, 0, x / 60);
		break;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
	mark_groupupdate(GROUPS_TIMING);
	return 1;
}
