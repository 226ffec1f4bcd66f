/*
 * viewfps: the property-group protocol (writes to the group setter, inquiries,
 * the refresh order), and the groups that are not about image geometry:
 * trigger, exposure, sensor cooler (TMP), contrast enhance (CEG), system
 * (device buffer, primary buffer, system alive, transferred frames) and ALU.
 */
#include "viewfps.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "camera_regparam.h"
#include "fpssensorinfo.h"
#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// The list ends at 0, so a type of 0 is not matched. get_exposurestep picks its step from the
// answer: 1e-6 for a listed model, 1e-3 for the others.
bool is_microsecond_model(int type)
{
	static const int models[] = { 151, 152, 161, 164, 167, 172, 175, 176, 177, 179, 183, 185, 187,
				      188, 189, 190, 193, 196, 197, 198, 200, 247, 252, 257, 259, 0 };
	for (const int *m = models; *m != 0; m++) {
		if (*m == type)
			return true;
	}
	return false;
}

} // namespace

/*
 * The protocol.
 */

int viewfps::on_set_propertyvalue(zelo_property *p, int channel, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	int r;
	// The group setter checks the value and does the device work first. The base class hears of
	// the write after the setter has succeeded, so a refusal returns before it. A group without a
	// case here is refused as unreachable.
	switch ((uint32_t)p->get_group()) {
	case FPSGROUP_SENSORMODE:
		r = set_propertyvalue_sensormode(p, value);
		break;
	case FPSGROUP_TRIGGER:
		r = set_propertyvalue_trigger(p, value);
		break;
	case FPSGROUP_EXPOSURE:
		r = set_propertyvalue_exposure(p, value);
		break;
	case FPSGROUP_CONTRASTENHANCE:
		r = set_propertyvalue_contrastenhance(p, channel, value);
		break;
	case FPSGROUP_READOUTAREA:
		r = set_propertyvalue_readoutarea(p, value);
		break;
	case FPSGROUP_ALU:
		r = set_propertyvalue_alu(p, value);
		break;
	case FPSGROUP_SYSTEM:
		r = set_propertyvalue_system(p, value);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(p, channel, value);
}

// These groups have values that can change without a write, so they are read when asked for. Other
// groups return ZELOERR_NOTIMPLEMENT and do no work here.
int viewfps::on_inquire_propertyvalue(zelo_property *p, int)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	switch ((uint32_t)p->get_group()) {
	case FPSGROUP_SENSORCOOLER:
		return inquire_propertyvalue_sensorcooler(p);
	case FPSGROUP_SYSTEM:
		return inquire_propertyvalue_system(p);
	case FPSGROUP_CAMERASTATUS:
		return inquire_propertyvalue_camerastatus(p);
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
}

int viewfps::on_update_properties()
{
	if (sensorinfo == nullptr)
		return viewgrab::on_update_properties();
	// While the camera is opening each group is refreshed in full, whatever bits are pending.
	const bool all = m_opening != 0;
	const uint32_t values = m_groupupdate[0], attributes = m_groupupdate[1];
	// The pending bits are copied and cleared before the updates run, so a bit that an update
	// raises is kept and not wiped at the end.
	m_groupupdate[0] = m_groupupdate[1] = 0;
	auto v = [&](uint32_t bit) { return all ? 1 : (values & bit) ? 1 : 0; };
	auto a = [&](uint32_t bit) { return all ? 1 : (attributes & bit) ? 1 : 0; };
	update_properties_sensormode(v(FPSGROUP_SENSORMODE), a(FPSGROUP_SENSORMODE));
	update_properties_trigger(v(FPSGROUP_TRIGGER), a(FPSGROUP_TRIGGER));
	update_properties_sensorcooler(v(FPSGROUP_SENSORCOOLER), a(FPSGROUP_SENSORCOOLER));
	update_properties_contrastenhance(v(FPSGROUP_CONTRASTENHANCE), a(FPSGROUP_CONTRASTENHANCE));
	update_properties_readoutarea(v(FPSGROUP_READOUTAREA), a(FPSGROUP_READOUTAREA));
	update_properties_alu(v(FPSGROUP_ALU), a(FPSGROUP_ALU));
	update_properties_imageinformation(v(FPSGROUP_IMAGEINFORMATION), a(FPSGROUP_IMAGEINFORMATION));
	update_properties_system(v(FPSGROUP_SYSTEM), a(FPSGROUP_SYSTEM));
	update_properties_recordinfo(v(FPSGROUP_IMAGEINFORMATION), a(FPSGROUP_IMAGEINFORMATION));
	// Exposure comes after sensor mode and readout area because its range is built from the frame
	// readout time.
	const int r = update_properties_exposure(v(FPSGROUP_EXPOSURE), a(FPSGROUP_EXPOSURE));
	if (m_groupupdate[1] & FPSGROUP_TRIGGER)
		update_capabilities();
	viewgrab::on_update_properties();
	return r < 0 ? r : 1;
}

int viewfps::update_properties_alu(int, int)
{
	return 1;
}

/*
 * Trigger.
 */

int viewfps::set_propertyvalue_trigger(zelo_property *p, double value)
{
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = p->get_id();
	// Writing the present value, or any value to polarity, mode or active, succeeds here without
	// changing the camera or the property. For these the work is left to the base class call in
	// on_set_propertyvalue.
	if ((int)value == (int)p->get_value(0) || id == ZELO_IDPROP_TRIGGERPOLARITY || id == ZELO_IDPROP_TRIGGERMODE ||
	    id == ZELO_IDPROP_TRIGGERACTIVE)
		return 1;
	if (id == ZELO_IDPROP_TRIGGERSOURCE) {
		const int source = (int)value;
		zelo_property *active = prop(ZELO_IDPROP_TRIGGERACTIVE);
		fcmd_char *esc = sensorinfo->fpscmd.ESC();
		// Source 2 sends D; sources 1 and 3 both send I. The camera is thus not told the
		// difference between those two, which is held in swtrigger_mode.
		const int letter = source == 2 ? 'D' : 'I';
		/* The camera's trigger source changes first: a refused ESC leaves
		 * the property, the grabber and the view as they were. */
		if (esc->is_settable()) {
			const int r = _submit_char(esc, letter);
			if (r < 0)
				return r;
		}
		m_grabber->set_fps_triggermode(source == 2 ? 1 : 0);
		// Sources 2 and 3 each leave a single active value, 3 and 1. The support list is replaced
		// before the value is set, so the value is among those offered. Source 1 leaves the list
		// to update_properties_trigger.
		if (active != nullptr && source == 2) {
			active->reset_support();
			active->support_mode(3);
			active->set_value(3, 0, 0);
		} else if (active != nullptr && source == 3) {
			active->reset_support();
			active->support_mode(1);
			active->set_value(1, 0, 0);
		}
		// Both flags have to be set before the groups are raised, since update_properties_trigger
		// takes its state from them and not from the source property.
		exttrigger_mode = source == 2 ? 1 : 0;
		swtrigger_mode = source == 3 ? 1 : 0;
		raise_groups(6, 6);
	}
	p->set_value(value, 0, 0);
	return 1;
}

// Brings the four trigger properties in line with exttrigger_mode and swtrigger_mode. Attributes
// come before values, so each support list is up to date when a value is set.
int viewfps::update_properties_trigger(int value_changed, int attribute_changed)
{
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = prop(ZELO_IDPROP_TRIGGERACTIVE);
	zelo_property *polarity = prop(ZELO_IDPROP_TRIGGERPOLARITY);
	const bool ext = exttrigger_mode != 0, sw = swtrigger_mode != 0;
	const bool port = sensorinfo->is_have_exttrigger_port() != 0;
	if (attribute_changed) {
		if (source != nullptr) {
			source->reset_support();
			source->support_mode(1);
			source->support_mode(3);
			// Source 2 needs an external trigger port; 1 and 3 are offered without one.
			if (port)
				source->support_mode(2);
			source->set_attribute(source->get_supportcount() > 1 ? 0x30000 : 0x10000);
			source->set_effective(1);
		}
		if (mode != nullptr) {
			mode->reset_support();
			mode->support_mode(1);
			mode->set_attribute(0x10000);
			mode->set_effective(ext || sw);
		}
		if (active != nullptr) {
			active->reset_support();
			if (ext) {
				active->support_mode(3);
			} else if (sw) {
				active->support_mode(1);
			} else {
				// With neither trigger mode on, the list shows what could be chosen: 1, and also 3
				// when there is a port. Two entries select the 0x30000 attribute, a single one
				// 0x10000.
				active->support_mode(1);
				if (port)
					active->support_mode(3);
			}
			active->set_attribute(active->get_supportcount() == 2 ? 0x30000 : 0x10000);
			active->set_effective(ext || sw);
		}
		// Polarity is set up once, at opening, with 2 as its single value.
		if (m_opening && polarity != nullptr) {
			polarity->reset_support();
			polarity->set_attribute(0x10000);
			polarity->support_mode(2);
			polarity->set_value(2, 0, 1);
		}
	}
	if (value_changed) {
		// Opening starts the three properties at 1. Later the flags decide: external gives source
		// 2 and active 3, software gives source 3 and active 1. With neither flag the source goes
		// back to 1, while mode and active keep their values.
		if (m_opening) {
			if (source != nullptr)
				source->set_value(1, 0, 1);
			if (mode != nullptr)
				mode->set_value(1, 0, 1);
			if (active != nullptr)
				active->set_value(1, 0, 1);
		} else if (ext || sw) {
			if (source != nullptr)
				source->set_value(ext ? 2 : 3, 0, 1);
			if (mode != nullptr)
				mode->set_value(1, 0, 1);
			if (active != nullptr)
				active->set_value(ext ? 3 : 1, 0, 1);
		} else if (source != nullptr) {
			source->set_value(1, 0, 1);
		}
	}
	return 1;
}

/*
 * Exposure.
 */

double viewfps::get_exposurestep() const
{
	return is_microsecond_model(m_cameracode) ? 1e-6 : 1e-3;
}

double viewfps::get_exposuremax()
{
	if (sensorinfo == nullptr || sensorinfo->get_cameratype() == 0)
		return 0;
	// The buffer is one byte longer than the field, so the text is terminated for strtod even when
	// the field is full.
	char text[sizeof regparam->override_exposure_max + 1];
	memcpy(text, regparam->override_exposure_max, sizeof regparam->override_exposure_max);
	text[sizeof text - 1] = '\0';
	if (text[0] != '\0') {
		char *end = nullptr;
		const double v = strtod(text, &end);
		// Text without a number leaves end at text. An override must also exceed the readout time,
		// or the range would end at or below its start. A refused override falls through to the
		// frame rate.
		if (end != text && v > 0 && v > get_framereadouttime())
			return v;
	}
	double fps = 0;
	if (sensorinfo->get_minframerate(fps) && fps > 0)
		return 1.0 / fps;
	return 0;
}

int viewfps::get_exposurerange(double &min, double &max, double &step)
{
	if (sensorinfo == nullptr)
		return 0;
	step = get_exposurestep();
	max = get_exposuremax();
	// The shortest exposure is the readout time rounded up to a whole step: 0.0105 s with a step
	// of 0.001 gives 0.011. The 1e-9 absorbs floating point error, so a quotient of 10.0000000001
	// stays at 10 steps and does not become 11.
	min = ceil(get_framereadouttime() / step - 1e-9) * step;
	return 1;
}

int viewfps::set_propertyvalue_exposure(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	double min = 0, max = 0, step = 0;
	// The range is computed afresh, so the value is clamped to the present readout time and not to
	// the limits last given to the property.
	get_exposurerange(min, max, step);
	if (value < min)
		value = min;
	if (max > 0 && value > max)
		value = max;
	// The period target is half the interval: an exposure of 0.02 s gives 0.02 and 0.01. The
	// property takes the value after the new timing has been accepted.
	triggerinterval_target = value;
	triggerperiod_target = value / 2;
	const int r = refresh_triggertiming(is_busy());
	if (r < 0)
		return r;
	p->set_value(value, 0, 0);
	return 1;
}

int viewfps::update_properties_exposure(int value_changed, int attribute_changed)
{
	zelo_property *p = prop(ZELO_IDPROP_EXPOSURETIME);
	if (p == nullptr)
		return 1;
	if (attribute_changed) {
		if (m_opening)
			p->set_attribute(0x830000);
		double min = 0, max = 0, step = 0;
		get_exposurerange(min, max, step);
		p->support_range(min, max, step);
		// The grabber receives the minimum already rounded up to the exposure step, not the raw
		// readout time.
		m_grabber->set_fps_framereadouttime(min);
		if (m_opening)
			p->set_value(min, 0, 1);
		p->set_valuedefault(min);
		// The exposure value applies while the trigger source is internal, so a change of source
		// has to refresh these attributes too.
		p->set_effective(is_triggersource_internal());
	}
	// This follows the attribute part because at opening that part has just set the property to
	// the minimum, and the timing targets are taken from it.
	if (value_changed) {
		triggerinterval_target = p->get_value(0);
		triggerperiod_target = triggerinterval_target / 2;
		refresh_triggertiming(is_busy());
	}
	return 1;
}

/*
 * Sensor cooler.
 */

int viewfps::update_properties_sensorcooler(int value_changed, int attribute_changed)
{
	// The refresh uses what the TMP command object holds. A new reading from the camera is made in
	// inquire_propertyvalue_sensorcooler.
	fcmd_real *tmp = sensorinfo->fpscmd.TMP();
	zelo_property *p = prop(ZELO_IDPROP_SENSORTEMPERATURE);
	if (!tmp->is_queryable() || p == nullptr)
		return 1;
	if (attribute_changed) {
		double min = 0, max = 0, step = 0;
		tmp->get_support_range(min, max, step);
		p->set_attribute(0x90000);
		p->support_range(min, max, step);
	}
	if (value_changed)
		p->set_value(tmp->get_value(), 0, 1);
	return 1;
}

int viewfps::inquire_propertyvalue_sensorcooler(zelo_property *p)
{
	if (p == nullptr || p->get_id() != ZELO_IDPROP_SENSORTEMPERATURE)
		return ZELOERR_NOTSUPPORT;
	fcmd_real *tmp = sensorinfo->fpscmd.TMP();
	if (!tmp->is_queryable())
		return ZELOERR_UNREACH;
	// err starts at a positive value, so a failed inquiry that sets no error code can be told
	// apart and is reported as ZELOERR_FAILREADCAMERA.
	VIEWERR err = 1;
	if (!inquire_fpscmd(err, tmp))
		return err < 0 ? err : ZELOERR_FAILREADCAMERA;
	p->set_value(tmp->get_value(), 0, 1);
	return 1;
}

/*
 * Contrast enhance.
 */

int viewfps::set_propertyvalue_contrastenhance(zelo_property *p, int channel, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (p->get_id() != ZELO_IDPROP_CONTRASTGAIN)
		return ZELOERR_INVALIDPROPERTYID;
	fcmd_long *ceg = sensorinfo->fpscmd.CEG();
	if (!ceg->is_settable())
		return ZELOERR_NOTWRITABLE;
	// The value has to pass the command's own limits as well as the property's, and it is checked
	// as the integer that will be sent.
	if (!ceg->is_support((int)value))
		return ZELOERR_INVALIDPARAM;
	// The camera gets the gain first. If it refuses, the property keeps its old value.
	const int r = _submit_long(ceg, (int)value);
	if (r < 0)
		return r;
	p->set_value(value, channel, 0);
	return r;
}

int viewfps::update_properties_contrastenhance(int value_changed, int attribute_changed)
{
	fcmd_long *ceg = sensorinfo->fpscmd.CEG();
	zelo_property *p = prop(ZELO_IDPROP_CONTRASTGAIN);
	if (p == nullptr)
		return 1;
	// The offered gains are copied from the CEG command, unless the sensor information marks the
	// gain as fixed.
	if (attribute_changed && usable(ceg) && !(sensorinfo->sensorinfo_options & FPSINFO_OPTION_FIXEDGAIN)) {
		p->set_attribute(0x30000);
		p->reset_support();
		translate_support_values(p, ceg);
	}
	if (value_changed && readable(p))
		p->set_value(ceg->get_value(), 0, 0);
	return 1;
}

/*
 * System.
 */

int viewfps::set_propertyvalue_system(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	switch (p->get_id()) {
	case ZELO_IDPROP_DEVICEBUFFERMODE:
		p->set_value(value, 0, 0);
		return 1;
	case ZELO_IDPROP_PRIMARYBUFFERTOTALBYTES:
		// For a grabber kind with 0x02 in its top byte the size is kept in the property and not
		// handed to the grabber. update_properties_system likewise does not ask such a grabber for
		// its size.
		if (((uint32_t)grabber_kind() >> 24) != 0x02) {
			const int r = m_grabber->set_primarybuffer_totalbytes((int)value);
			if (r < 0)
				return r;
		}
		p->set_value(value, 0, 0);
		return 1;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
}

int viewfps::inquire_propertyvalue_system(zelo_property *p)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (p->get_id() == ZELO_IDPROP_SYSTEMALIVE) {
		/* A grabber that cannot tell leaves the camera offline. */
		int alive = 1;
		m_grabber->get_systemalive(alive);
		p->set_value(alive, 0, 1);
		fcmd_long *dgs = sensorinfo != nullptr ? sensorinfo->fpscmd.DGS() : nullptr;
		VIEWERR err = 1;
		// DGS is asked when the grabber itself reports 2. Any of the bits in 0xE turns the state
		// into 3: a DGS value of 4 does so, a value of 1 does not. A failed read leaves the state
		// at 2.
		if (alive == 2 && dgs != nullptr && dgs->is_queryable() && inquire_fpscmd(err, dgs) &&
		    (dgs->get_value() & 0xE))
			p->set_value(3, 0, 1);
		return 1;
	}
	if (p->get_id() == ZELO_IDPROP_TRANSFERINFOFRAMECOUNT) {
		int count = 0, pending = 0;
		get_transfered_framecount(count, pending);
		p->set_value(count, 0, 1);
		return 1;
	}
	return viewgrab::inquire_propertyvalue_system(p);
}

int viewfps::update_properties_system(int value_changed, int attribute_changed)
{
	const bool memory = sensorinfo->get_device_memory_size() > 0;
	GRAB_DEVICEBUFFERINFO info;
	// The structure is cleared first, so without device memory its words are 0. The size member is
	// filled in before the grabber gets the structure.
	memset(&info, 0, sizeof info);
	info.size = sizeof info;
	if (memory)
		m_grabber->get_devicebuffer_info(info);
	/* word 0 the grabber's maximum frame count, 1 reserved bytes, 2 frame
	 * bytes, 3 frame unit bytes. */
	const int maxframes = info.word[0];
	const uint32_t kindtop = (uint32_t)grabber_kind() >> 24;
	zelo_property *alive = prop(ZELO_IDPROP_SYSTEMALIVE);
	zelo_property *total = prop(ZELO_IDPROP_PRIMARYBUFFERTOTALBYTES);
	zelo_property *mode = prop(ZELO_IDPROP_DEVICEBUFFERMODE);
	zelo_property *countmax = prop(ZELO_IDPROP_DEVICEBUFFERFRAMECOUNTMAX);
	zelo_property *transfer = prop(ZELO_IDPROP_TRANSFERINFOFRAMECOUNT);
	if (attribute_changed && m_opening) {
		int a = 0;
		// The alive property is set up at opening, and only when the grabber can answer the
		// question. State 3 is offered if DGS can be queried.
		if (alive != nullptr && m_grabber->get_systemalive(a) >= 0) {
			alive->reset_support();
			alive->set_attribute(0x94000);
			/* ERROR, offered or not, shows as the grabber or DGS
			 * tells it. */
			alive->set_value_notclipped();
			alive->support_mode(1);
			alive->support_mode(2);
			if (sensorinfo->fpscmd.DGS()->is_queryable())
				alive->support_mode(3);
			alive->set_valuedefault(2);
		}
		// Kind 0x01 gets this property in any case, kind 0x02 only when primary_buffer_count is 0.
		if (total != nullptr && (kindtop == 0x01 || (kindtop == 0x02 && regparam->primary_buffer_count == 0))) {
			total->set_attribute(0x34000);
			total->set_attribute_readylocked();
			total->support_longrange(0, 2000000000, 1);
			total->set_valuedefault(0);
		}
	}
	if (attribute_changed && memory) {
		if (mode != nullptr) {
			mode->reset_support();
			mode->set_attribute(0x230000);
			mode->support_mode(1);
			mode->support_mode(2);
			mode->support_mode(6);
			mode->set_valuedefault(1);
		}
		if (countmax != nullptr) {
			countmax->set_attribute(0x10000);
			// The upper end is kept at 1 or more, so the range is not inverted when the grabber
			// reports no frames.
			countmax->support_longrange(1, maxframes > 1 ? maxframes : 1, 1);
			countmax->set_valuedefault(maxframes);
		}
		if (transfer != nullptr)
			transfer->set_attribute(0x90000);
	}
	if (value_changed) {
		if (m_opening && readable(total)) {
			int bytes = 0;
			if (kindtop != 0x02)
				m_grabber->get_primarybuffer_totalbytes(bytes);
			total->set_value(bytes, 0, 1);
		}
		if (memory) {
			// The mode is set to 1 at opening and left alone afterwards, so a later refresh keeps
			// the user's choice.
			if (m_opening && mode != nullptr)
				mode->set_value(1, 0, 1);
			const int viewbytes = m_dimension.image_framebytes;
			const int unit = info.word[3];
			// The grabber's frame size is used if it is larger than the image. Otherwise the image
			// is rounded up to the frame unit: 1000 bytes with a unit of 512 take 1024. A unit of
			// 0 leaves the size alone, and long long keeps the sum from overflowing.
			long long framesize = info.word[2] > viewbytes ? info.word[2]
				: unit > 0 ? ((long long)viewbytes + unit - 1) / unit * unit : viewbytes;
			int n = maxframes;
			/* A frame size of 0 gives no bound: the grabber's maximum stays. */
			if (framesize > 0) {
				// Counts the whole frames that fit after the reserved bytes. With 1000000 bytes,
				// 4096 reserved and frames of 100000 the quotient is 9.96, so 9 fit. The smaller
				// of this and the grabber's maximum is used, and a negative result becomes 0.
				const double fit = floor((sensorinfo->get_device_memory_size() - info.word[1]) / (double)framesize);
				if (fit < n)
					n = fit > 0 ? (int)fit : 0;
			}
			if (countmax != nullptr)
				countmax->set_value(n, 0, 1);
			if (transfer != nullptr) {
				int count = 0, pending = 0;
				get_transfered_framecount(count, pending);
				transfer->set_value(count, 0, 1);
			}
		}
	}
	return 1;
}
