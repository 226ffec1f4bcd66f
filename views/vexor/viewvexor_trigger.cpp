/*
 * viewvexor: sensor mode, trigger and synchronous timing. Where the model
 * has GM, sensor mode, pace control and trigger are one acquisition mode
 * code; the camera's own trigger mode (free run, edge, synchronous readout)
 * rides on the exposure commands; DT carries the triggers per line. The
 * synchronous timing shows line rate, line speed, frame rate and interval
 * and sets line rate and line speed through the exposure commands.
 */
#include "viewvexor.h"

#include <algorithm>
#include <vector>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Translates between trigger, sensor mode and timing properties and the camera's GM code, its own
// trigger mode and its exposure commands. The setters check the value, send what follows from it
// and mark the groups that depend on it; the refresh methods then rebuild the supported values and
// read the state back from the commands. A GM code stands for several properties at once, so one
// setter reads the others' stored values to build it. Order matters in the refreshes: the trigger
// source is settled before the trigger times and counts, and the timing values are stored before
// the grabber is told its timeouts.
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
	// Source 2 is the external one. Another source, or an active value other than 1 and 3, falls
	// back to 0: source 2 with active 3 gives 2, source 1 with active 3 gives 0.
	if (source != 2)
		return 0;
	return active == 1 ? 1 : active == 3 ? 2 : 0;
}

} // namespace

int viewvexor::set_propertyvalue_sensormode(zelo_property *prop, double value)
{
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// Kept for restoring the property if the camera refuses the new mode. An unchanged value
	// returns at once unless bit 0x20000000 of the second attribute word asks for it to be sent
	// anyway.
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
		// Whether pace control is readable splits the code table in two; the trigger source and
		// the start trigger then pick the code within each half.
		const bool pace = is_property_readable(PROP_PACECONTROLMODE);
		const int source = (int)property_value(PROP_TRIGGERSOURCE, 1);
		const bool start = (int)property_value(PROP_TRIGGERENABLEACTIVE, 0) == 4;
		int code = 0;
		switch ((int)value) {
		// Sensor mode 1 depends on pace control alone: 10 with it, 8 without.
		case 1:
			code = pace ? 10 : 8;
			break;
		case 4:
			// Example for mode 4: pace control 1 with source 2 gives code 1, pace control 2 with
			// source 3 gives 6, and no pace control with the start trigger selected gives 18.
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
		// Bit 0x8 is set in 8 and 10, the codes of sensor mode 1, and clear in 0, 1, 5, 6 and 18
		// (binary 10010). The exposure range is thus renewed here for the other sensor modes.
		if (command.is_lineratefamily() && !(code & 0x8))
			update_ExposureCommandRange();
		mark_groupupdate(GROUPS_SENSORMODE);
		return r;
	}
	case PROP_LINEBUNDLEHEIGHT:
		// No command is sent here. The height is kept in vsize_default, which the trigger counts
		// use as their fallback and the refresh writes back into the property.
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
	// Tested after the unchanged value has returned 1, so setting the current polarity or
	// connector succeeds while another supported value is refused.
	if (id == PROP_TRIGGERPOLARITY || id == PROP_TRIGGERENABLEPOLARITY || id == PROP_TRIGGERCONNECTOR)
		return ZELOERR_NOTIMPLEMENT;
	if (id == PROP_TRIGGERTIMES) {
		// More than one trigger per line needs trigger mode 1 with the external source 2;
		// otherwise 1 is the one accepted value.
		const bool external = (int)property_value(PROP_TRIGGERMODE, 1) == 1 &&
				      (int)property_value(PROP_TRIGGERSOURCE, 1) == 2;
		if (!external && value != 1)
			return ZELOERR_INVALIDVALUE;
		// The camera goes first here: the property changes only after DT was accepted, so there is
		// nothing to undo on failure.
		const int r = _submit_long1(command.DT, (int)value);
		if (r < 0)
			return r;
		update_property_value(prop, 0, value);
		m_groupupdate[1] |= GROUP_EXPOSURE;
		mark_valueupdate(GROUPS_TRIGGERVALUES);
		return 1;
	}

	// Stored before anything is sent, because the code below reads source, mode and active back
	// from the properties and must see the new value whichever of them was set. A failure restores
	// it.
	update_property_value(prop, 0, value);
	const int sensor = sensormode();
	// 0 stands for a camera without readable pace control, which is treated like pace control 1
	// when the trigger mode is chosen.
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
	// Remembered so that the camera can be put back if a later step fails.
	const int oldcode = present(command.GM) ? command.GM->get_value() : 0;
	int r = 1;
	if (present(command.GM)) {
		int code = 0;
		make_GM_param(code);
		// GM is sent only if the code really changes; several property changes can map to the code
		// already set.
		if (code != oldcode)
			r = _submit_GM(command.GM, code);
	}
	// The trigger mode follows once GM has been accepted. Area mode of the line rate family skips
	// this step.
	if (r >= 0 && !(sensor == 1 && command.is_lineratefamily()))
		r = set_xtriggermode(camera);
	if (r < 0) {
		// GM may have been accepted before the trigger mode failed. The comparison tells the two
		// cases apart, and the old code is sent only if GM really moved.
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
	// Example in a line mode of the family: a bundle of 128 lines with 3 triggers per line needs
	// 384 triggers. Area mode needs 1 per image, and cameras outside the family need one per line
	// of the bundle.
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
		// The first image needs extra triggers: twice the bundle if the zigzag correction is
		// necessary, plus the binned sensor height. A bundle of 100 with the correction, 256
		// device lines and binning 2 gives 200 + 128 = 328. The height is left out for the one
		// sensor type when the first exposure property is 2.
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
	// The least exposure time is wanted here, for the frame interval in area mode.
	double min = 0, max = 0, step = 0, def = 0;
	command.get_exposuretime_range(min, max, step, def);
	store_property(PROP_LINERATE, command.SS->get_value());
	// LS counts in sixtieths of the property's unit: 120 in LS shows as a line speed of 2.
	store_property(PROP_LINESPEED, command.LS->get_value() / 60);
	if (is_areamode()) {
		double e = 0;
		get_exposuretime(e);
		// An area frame lasts the exposure plus the least exposure time: 0.03 + 0.01 gives an
		// interval of 0.04 and a rate of 25. A sum of zero gives rate 0 instead of a division by
		// zero.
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
	// One frame is a bundle of lines: 100 lines at a line rate of 1000 take 0.1, which is a frame
	// rate of 10. A line rate of 0 shows both interval and frame rate as 0.
	const double interval = rate > 0 ? bundle / rate : 0;
	store_property(PROP_FRAMEINTERVAL, interval);
	store_property(PROP_FRAMERATE, interval > 0 ? 1 / interval : 0);
	// Line rate and line speed have an effect only while the camera triggers itself; an external
	// source sets the pace on its own.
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
		// Rejected even if the supported range reaches down to zero, since a line rate of zero has
		// no line time.
		if (value <= 0)
			return ZELOERR_INVALIDPARAM;
		command.SS->get_support_range(min, max, step);
		// An empty range, with max not above min, is taken as no limit, and the value goes out as
		// it is.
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
		// Clamped in the command's unit and converted back for storing, so the property shows what
		// was sent: a speed of 5 becomes 300, and with a maximum of 240 the property ends up at 4.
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

/* Group refreshes. */

int viewvexor::update_properties_sensormode(const VEXOR_COMMAND &cmd, int update, int init)
{
	const int full = m_opening;
	const bool family = cmd.is_lineratefamily();
	if (init) {
		if (zelo_property *p = vexor_property(PROP_SENSORMODE)) {
			p->set_attribute(0x230000);
			p->set_attribute_readylocked();
			p->reset_support();
			if (family) {
				p->support_mode(1);
				p->support_mode(4);
			} else {
				p->support_mode(3);
			}
			p->set_valuedefault(family ? 4 : 3);
		}
	}
	// Done on every call and not just on init, because the range depends on pace control and
	// trigger source, which change between calls.
	if (zelo_property *b = vexor_property(PROP_LINEBUNDLEHEIGHT)) {
		b->set_attribute(0x230000);
		b->set_attribute_readylocked();
		// A step of zero or less is replaced by 1 so that the range stays usable.
		int32_t lo = cmd.vsize_min, hi = cmd.vsize_max, st = cmd.vsize_step > 0 ? cmd.vsize_step : 1;
		int def = cmd.vsize_default_initial;
		/* Every model offers LINE or TDI. */
		bool effective = full ? true : sensormode() != 1;
		int32_t ilo, ihi, ist;
		if (present(cmd.IL) && cmd.IL->get_support_range(1, ilo, ihi, ist)) {
			const int pace = (int)property_value(PROP_PACECONTROLMODE, 1);
			const int source = (int)property_value(PROP_TRIGGERSOURCE, 1);
			// With internal triggering at pace control 1, or while opening, IL supplies just the
			// upper end; the lower end and the step stay the camera's general ones.
			if (full || (pace == 1 && source == 1)) {
				hi = ihi;
				def = lo;
			} else if (pace == 1) {
				lo = ilo, hi = ihi, st = ist > 0 ? ist : 1;
				// First exposure 2 counts the sensor's own lines into the bundle, so both ends
				// move up: 1 to 1000 with a sensor height of 128 becomes 129 to 1128.
				if ((int)property_value(PROP_TRIGGERFIRSTEXPOSURE, 1) == 2)
					lo += cmd.sensor_height, hi += cmd.sensor_height;
				def = lo;
			} else {
				lo = ilo, hi = ihi, st = ist > 0 ? ist : 1;
				def = lo;
				// Under the other pace modes the height keeps a range and a value but has no
				// effect.
				effective = false;
			}
		}
		b->support_longrange(lo, hi, st);
		b->set_valuedefault(def);
		b->set_effective(effective);
		// The value is the current height, while def above is merely the default that the property
		// advertises.
		if (update || init)
			update_property_value(b, 0, cmd.vsize_default);
	}
	if (update && full) {
		store_property(PROP_SENSORMODE, family ? 4 : 3);
		store_property(0x00400140, 3); // READOUT UNIT: BUNDLED LINE
	}
	return 1;
}

int viewvexor::update_properties_triggersource(const VEXOR_COMMAND &cmd, int update, int init)
{
	if (!update && !init)
		return 1;
	// A zero in source, mode or active means not known; the update at the end skips such values
	// and leaves the property alone.
	int sensor = 3, pace = 0, source = 0, mode = 0, active = 0, enable = 0;
	if (present(cmd.GM)) {
		interpret_GM_value(sensor, pace, source, mode, active, enable);
	} else {
		// Without GM the state is read back from the trigger mode. This is the reverse of
		// external_mode: mode 2 becomes source 2 with active 3, which external_mode turns into 2
		// again, so a refresh does not switch the camera.
		switch (cmd.get_vexor_triggermode()) {
		case 0:
			source = 1, mode = 1;
			break;
		case 1:
			source = 2, mode = 1, active = 1;
			break;
		case 2:
			source = 2, mode = 1, active = 3;
			break;
		}
	}
	if (init) {
		const bool code18 = present(cmd.GM) && cmd.GM->is_support(18);
		std::vector<int> sources, modes, actives, enables;
		if (sensor == 1) {
			sources = { pace == 0 ? 1 : 3 };
			modes = { 1 };
		} else if (sensor == 3 || sensor == 4) {
			if (sensor == 4 && pace == 2) {
				sources = { 2 };
				modes = { 1 };
			} else if (sensor == 4 && pace == 3) {
				sources = { 1, 3 };
				modes = { source == 3 ? 6 : 1 };
				actives = { 1 };
				// Pace control 3 offers the start trigger 4 only from source 1 and only if GM
				// knows code 18; otherwise the list stays empty and the property is not touched.
				enables = source == 3 ? std::vector<int>{ 2 } : code18 ? std::vector<int>{ 4 } : std::vector<int>{};
			} else {
				sources = { 1, 2 };
				modes = { 1 };
				actives = { 1, 3 };
				if (pace == 0) {
					enables = { 2 };
					if (code18)
						enables.push_back(4);
				} else if (sensor == 4) {
					enables = { 2 };
				}
			}
		}
		// The zigzag correction narrows the lists after they are built, so the cases above need
		// not know about it.
		if (is_zigzagcorrect_necessary()) {
			auto drop = [](std::vector<int> &v, std::initializer_list<int> gone) {
				for (int g : gone)
					v.erase(std::remove(v.begin(), v.end(), g), v.end());
			};
			drop(sources, { 2, 3 });
			drop(modes, { 6 });
			drop(actives, { 3 });
			drop(enables, { 4 });
		}
		// The drop above can empty the list: pace control 3 with source 3 offers mode 6 alone,
		// which the correction removes. Mode 1 then keeps the property from holding outdated
		// choices.
		if (modes.empty())
			modes = { 1 };
		// An empty list leaves attribute and supported values as they were. The attribute depends
		// on whether there is a choice: { 2 } gets 0x10000, { 2, 4 } gets 0x30000.
		auto offer = [this](int id, const std::vector<int> &values) {
			zelo_property *p = vexor_property(id);
			if (p == nullptr || values.empty())
				return;
			p->set_attribute(values.size() >= 2 ? 0x30000 : 0x10000);
			p->reset_support();
			for (int v : values)
				p->support_mode(v);
		};
		offer(PROP_TRIGGERSOURCE, sources);
		offer(PROP_TRIGGERMODE, modes);
		offer(PROP_TRIGGERACTIVE, actives);
		offer(PROP_TRIGGERENABLEACTIVE, enables);
		const int cursource = (int)property_value(PROP_TRIGGERSOURCE, 1);
		if (zelo_property *p = vexor_property(PROP_TRIGGERMODE))
			p->set_effective(cursource != 1);
		if (zelo_property *p = vexor_property(PROP_TRIGGERACTIVE))
			p->set_effective(!actives.empty() && cursource == 2 && (int)property_value(PROP_TRIGGERMODE, 1) != 1);
		if (zelo_property *p = vexor_property(PROP_TRIGGERENABLEACTIVE))
			p->set_effective(!enables.empty() && cursource == 2 && !is_property_readable(PROP_PACECONTROLMODE) &&
					 sensor != 1);
	}
	if (update) {
		int camera = 0;
		bool switchmode = true;
		// In area mode the trigger mode is switched to 0, except on cameras with FB, whose mode is
		// left alone.
		if (sensor == 1)
			switchmode = !present(cmd.FB);
		else if (sensor == 3 || (sensor == 4 && (pace == 0 || pace == 1)))
			camera = external_mode(source, active);
		else if (sensor == 4 && pace == 2)
			camera = 2;
		else if (sensor == 4 && pace == 3)
			camera = 1;
		// Sent only on a difference, so a plain refresh causes no camera traffic.
		if (switchmode && camera != cmd.get_vexor_triggermode())
			set_xtriggermode(camera);
		if (source != 0)
			store_property(PROP_TRIGGERSOURCE, source);
		if (mode != 0)
			store_property(PROP_TRIGGERMODE, mode);
		if (active != 0)
			store_property(PROP_TRIGGERACTIVE, active);
	}
	return 1;
}

int viewvexor::update_properties_trigger(const VEXOR_COMMAND &cmd, int update, int init)
{
	if (!update && !init)
		return 1;
	const int full = m_opening;
	// The update argument is 1 even if only init was asked for: the source must be stored before
	// the trigger times below read it to choose their range.
	update_properties_triggersource(cmd, 1, init);
	if (zelo_property *p = vexor_property(PROP_TRIGGERPOLARITY)) {
		if (init) {
			p->set_attribute(0x10000);
			p->reset_support();
			p->support_mode(1);
		}
		if (update && full)
			update_property_value(p, 0, 1);
	}
	if (zelo_property *p = vexor_property(PROP_TRIGGERENABLEPOLARITY)) {
		// From firmware level 320 on. Below that the attribute is never set here, which is why the
		// update tests for a readable property before it stores a value.
		if (init && cmd.firmware_level >= 320) {
			p->set_attribute(0x10000);
			p->reset_support();
			p->support_mode(1);
		}
		if (update && full && (p->get_attribute() & ZPROP_ATTR_READABLE))
			update_property_value(p, 0, 1);
	}
	const int gm = present(cmd.GM) ? cmd.GM->get_value() : 0;
	if (zelo_property *p = vexor_property(PROP_TRIGGERTIMES)) {
		if (init && present(cmd.DT)) {
			p->set_attribute(0x30000);
			int32_t lo, hi, st;
			// DT's range applies with GM code 1, or with code 0 and an external source; in the
			// remaining cases the property is fixed at 1. A camera without GM counts as code 0.
			if ((gm == 1 || (gm == 0 && (int)property_value(PROP_TRIGGERSOURCE, 1) == 2)) &&
			    cmd.DT->get_support_range(lo, hi, st))
				p->support_longrange(lo, hi, st > 0 ? st : 1);
			else
				p->support_longrange(1, 1, 1);
		}
		if (update && (p->get_attribute() & ZPROP_ATTR_WRITABLE) && gm != 1 && (int)p->get_value(0) != 1) {
			_submit_long1(cmd.DT, 1);
			update_property_value(p, 0, 1);
		}
	}
	if (cmd.is_lineratefamily()) {
		if (init && full)
			if (zelo_property *p = vexor_property(0x00100810))
				p->set_attribute(0x10000);
		if (init)
			if (zelo_property *p = vexor_property(0x00100820))
				p->set_attribute(0x10000);
		// Property 0x00100810 takes the count for the first image and exists for the line rate
		// family alone; 0x00100820 below takes the count for each next image on all models.
		int count = 0;
		if (update && get_triggernumber_forfirstimage(count))
			store_property(0x00100810, count);
	}
	int count = 0;
	if (update && get_triggernumber_fornextimage(count))
		store_property(0x00100820, count);
	return 1;
}

int viewvexor::update_properties_synchronoustiming(const VEXOR_COMMAND &cmd, int update, int init)
{
	if (init) {
		double min = 0, max = 0, step = 0, def = 0;
		command.get_exposuretime_range(min, max, step, def);
		if (is_areamode()) {
			// The rate's range is the reciprocal of the interval's, so the ends swap: times from
			// 0.01 to 10 give rates from 0.1 to 100. A least time of zero is skipped to avoid a
			// division by zero.
			if (min > 0)
				infoproperty(PROP_FRAMERATE, 0x14000, max > 0 ? 1 / max : 0, 1 / min, 0);
			infoproperty(PROP_FRAMEINTERVAL, 0x14000, min, max, step);
		} else {
			double rmin, rmax, rstep;
			cmd.SS->get_support_range(rmin, rmax, rstep);
			// Without valid line timing the range of SS is not used; line times from 0.0001 to
			// 0.01 give line rates from 100 to 10000.
			if (cmd.is_lineratefamily() && !cmd.line_timing_valid && min > 0 && max > 0)
				rmin = 1 / max, rmax = 1 / min;
			if (zelo_property *p = vexor_property(PROP_LINERATE)) {
				p->set_attribute(0x834000);
				p->support_range(rmin, rmax, rstep);
				p->set_valuedefault(cmd.SS->get_defaultvalue());
			}
			double size = 0;
			if (get_pixelSize(size)) {
				double smin, smax, sstep;
				cmd.LS->get_support_range(smin, smax, sstep);
				smin /= 60, smax /= 60, sstep /= 60;
				if (cmd.is_lineratefamily() && !cmd.line_timing_valid && min > 0 && max > 0) {
					// In one line time the object moves by one binned pixel: binning 2, pixel size
					// 5 and line times from 0.001 to 0.01 give speeds from 1000 to 10000.
					const int b = cmd.get_vertical_binning();
					smin = b * size / max, smax = b * size / min;
				}
				if (zelo_property *p = vexor_property(PROP_LINESPEED)) {
					p->set_attribute(0x834000);
					p->support_range(smin, smax, sstep);
					p->set_valuedefault(cmd.LS->get_defaultvalue() / 60);
				}
			}
			zelo_property *bundle = vexor_property(PROP_LINEBUNDLEHEIGHT);
			// Without the bundle property a frame counts as one line, and the frame's range equals
			// the line's.
			const double bmin = bundle ? (int)bundle->get_valuemin() : 1;
			const double bmax = bundle ? (int)bundle->get_valuemax() : 1;
			const double bstep = bundle ? (int)bundle->get_valuestep() : 1;
			if (zelo_property *p = vexor_property(PROP_FRAMEINTERVAL)) {
				p->set_attribute(0x814000);
				// The shortest frame is the smallest bundle at the shortest line time: 4 to 1000
				// lines at 0.001 to 0.01 give intervals from 0.004 to 10.
				p->support_range(bmin * min, bmax * max, bstep * step);
			}
			/* Segments that share one line leave a least bundle of none:
			 * the fastest frame is then one of a single line. */
			const double least = bmin >= 1 ? bmin : 1;
			// Both products must be above zero because they become divisors; otherwise the frame
			// rate keeps the range it had.
			if (bmax * max > 0 && least * min > 0)
				infoproperty(PROP_FRAMERATE, 0x14000, 1 / (bmax * max), 1 / (least * min), 0);
		}
	}
	if (update) {
		if (cmd.line_timing_valid)
			update_ExposureValue(0);
		// Must run before the grabber calls below, which read the frame interval stored here.
		update_synchronoustiming_values();
		if ((m_grabspec.word[0] >> 24) == 1) {
			double min = 0, max = 0, step = 0, def = 0;
			command.get_exposuretime_range(min, max, step, def);
			const bool internal = is_triggersource_internal() != 0;
			const bool area = sensormode() == 1;
			// With an external source the camera cannot tell when the next frame comes, so 0 is
			// passed instead of a frame time.
			m_grabber->gige_set_readout_timeout(internal ? (area ? min : property_value(PROP_FRAMEINTERVAL, 0)) : 0);
			double line = 0;
			// In area mode the line time is the least exposure time spread over the sensor's
			// lines: 0.0128 over 128 lines gives 0.0001. A height of zero gives 0 instead of a
			// division by zero.
			if (internal)
				line = area ? (cmd.sensor_height > 0 ? min / cmd.sensor_height : 0) : property_value(0x00403850, 0);
			m_grabber->gige_setup_resetonidle(m_dimension.image_rowbytes, line);
		}
	}
	return 1;
}
