/*
 * Property groups of the GenICam view over its accessors: sensor mode and
 * line bundle height, exposure time and line-rate control, the internal
 * frame and line rates (synchronous timing), sensor temperature, contrast
 * gain, the system group (test pattern, detector description, primary
 * buffer size) and output orientation. A write checks writability, then
 * support, then the property, then writes the camera and marks the groups
 * it affects.
 */
#include "viewgenicam.h"

#include <string.h>

#include <utility>

#include "grabbase3.h"
#include "properties.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Also stands for "this property exists", since a null pointer counts as not readable. The update
// functions use it to pass over properties the camera does not offer.
bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE);
}

bool writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE);
}

// The common checks of a write: 1 to go on, else the code.
int write_checks(zelo_property *p, double value)
{
	// A null property is reported as not writable, so once this check has passed the callers may
	// use p freely.
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	return 1;
}

} // namespace

/*
 * Sensor mode.
 */

int viewgenicam::update_properties_sensormode(int value, int capability)
{
	// The update functions share this scheme: capability refreshes attributes and ranges, value
	// refreshes current values, and with neither there is nothing to do. Capability runs first
	// because the value part relies on the attributes and defaults it sets.
	if (!value && !capability)
		return 1;
	const bool initial = m_opening != 0;
	zelo_property *mode = prop(ZELO_IDPROP_SENSORMODE);
	zelo_property *bundle = prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);

	if (capability && initial && mode != nullptr) {
		array_long modes;
		// A camera that reports no modes is treated as having just mode 1, and a current mode that
		// cannot be read also becomes 1.
		if (!get_support_sensormode(modes))
			modes.append(1);
		mode->reset_support();
		mode->set_attribute(modes.count() < 2 ? 0x10000 : 0x30000);
		mode->set_attribute_readylocked();
		mode->support_modearray(modes);
		int current = 1;
		if (!get_sensormode(current))
			current = 1;
		mode->set_valuedefault(current);
		// The line bundle height is set up only when mode 3 is among the supported modes;
		// otherwise its property is left alone.
		if (modes.contains(3) && bundle != nullptr) {
			double min = 0, max = 0, step = 0, v = 0;
			if (get_support_linebundleheight(min, max, step)) {
				// The camera can only narrow the limits already held: with a minimum of 4 here, a
				// camera minimum of 8 gives 8, while 2 leaves 4. Values are clamped before the
				// cast because converting a double outside the int32_t range is undefined.
				if (min > m_linebundle_min)
					m_linebundle_min = min > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)min;
				if (max < m_linebundle_max)
					m_linebundle_max = max < 0 ? 0 : (int32_t)max;
				// The step is replaced rather than merged, and never falls below 1, so a
				// fractional step of 0.5 becomes 1.
				m_linebundle_step = step < 1 ? 1 : step > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)step;
			}
			bundle->set_attribute(0x30000);
			bundle->set_attribute_readylocked();
			bundle->support_longrange(m_linebundle_min, m_linebundle_max, m_linebundle_step);
			// A height that cannot be read, or does not fit, leaves the previous
			// m_linebundle_value as the default.
			if (get_linebundleheight(v) && v >= 0 && v <= 0x7FFFFFFF)
				m_linebundle_value = (int32_t)v;
			bundle->set_valuedefault(m_linebundle_value);
		}
	}
	// This is redone on each capability pass, not just while opening, so the property follows a
	// change of the sensor mode.
	if (capability && readable(bundle))
		bundle->set_effective(is_sensormode_line());

	// Values are set only while opening, from the default and the height gathered above. Later
	// value passes change nothing here.
	if (value && initial) {
		if (readable(mode))
			mode->set_value(mode->get_valuedefault());
		if (readable(bundle))
			bundle->set_value(m_linebundle_value);
	}
	return 1;
}

int viewgenicam::set_propertyvalue_sensormode(zelo_property *p, int, double value)
{
	// The common checks come first, so an unwritable property is reported as such even when its id
	// is not handled here.
	const int r = write_checks(p, value);
	if (r != 1)
		return r;
	if (p->get_id() != ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT)
		return ZELOERR_NOTSUPPORT;
	if (!set_linebundleheight(value))
		return ZELOERR_UNREACH;
	// The remembered height and the property change only after the camera has taken the value, so
	// a refused write leaves both as they were.
	m_linebundle_value = (int32_t)value;
	p->set_value(value, 0, 0);
	zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	// While the bundle height is in effect, a vertical size that can be read but not written
	// mirrors it.
	if ((p->get_attribute() & ZPROP_ATTR_EFFECTIVE) && readable(vsize) && !writable(vsize))
		vsize->set_value(value);
	mark_groupupdate(0x30402);
	return 1;
}

/*
 * Exposure.
 */

int viewgenicam::update_properties_exposure(int value, int capability)
{
	if (!value && !capability)
		return 1;
	const bool initial = m_opening != 0;
	zelo_property *control = prop(ZELO_IDPROP_INTERNALLINERATECONTROL);
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);

	if (capability) {
		array_long l;
		if (control != nullptr && get_support_internallineratecontrol(l)) {
			// The line-rate control counts as effective only with an internal trigger source, so a
			// change of source needs a new capability pass here.
			const bool internal = is_triggersource_internal() != 0;
			control->set_attribute(internal ? 0x30000 : 0x10000);
			control->reset_support();
			control->support_modearray(l);
			control->set_valuedefault(1);
			control->set_effective(internal);
		}
		double min = 0, max = 0, step = 0, v = 0;
		if (exposure != nullptr && get_support_expousretime(min, max, step)) {
			// The full attribute word and the default are set only while opening. Later passes
			// just switch the writable flag, on for a real range and off when minimum equals
			// maximum.
			if (initial) {
				exposure->set_attribute(min != max ? 0x830000 : 0x810000);
				if (get_exposuretime(v))
					exposure->set_valuedefault(v);
			} else if (min != max) {
				exposure->add_attribute(ZPROP_ATTR_WRITABLE);
			} else {
				exposure->remove_attribute(ZPROP_ATTR_WRITABLE);
			}
			exposure->support_range(min, max, step);
			exposure->set_effective(is_exposuretime_effective());
		}
	}
	if (value) {
		int mode = 0;
		double v = 0;
		if (readable(control) && get_internallineratecontrol(mode))
			control->set_value(mode);
		// The camera is asked for the exposure time only while that property is effective;
		// otherwise the last stored value stands.
		if (readable(exposure) && (exposure->get_attribute() & ZPROP_ATTR_EFFECTIVE) && get_exposuretime(v))
			exposure->set_value(v);
	}
	return 1;
}

int viewgenicam::set_propertyvalue_exposure(zelo_property *p, int, double value)
{
	const int r = write_checks(p, value);
	if (r != 1)
		return r;
	switch (p->get_id()) {
	case ZELO_IDPROP_INTERNALLINERATECONTROL:
		if (!set_internallineratecontrol((int)value))
			return ZELOERR_INVALIDPARAM;
		p->set_value(value, 0, 0);
		break;
	case ZELO_IDPROP_EXPOSURETIME: {
		double stored = value;
		// When exposure time is not effective, the camera is not written, but the value is still
		// stored and the call succeeds.
		if (is_exposuretime_effective()) {
			if (!set_exposuretime(value))
				return ZELOERR_INVALIDPARAM;
			double readback = 0;
			// The camera may round the request, so its own figure is stored when it can be read.
			// If 0.01 is asked for and 0.00998 comes back, the property shows 0.00998 while the
			// line below records 0.01 as the last value asked for.
			if (get_exposuretime(readback))
				stored = readback;
		}
		p->set_userset_lastvalue(value, 0);
		p->set_value(stored, 0, 0);
		break;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
	mark_groupupdate(0x10004);
	return 1;
}

/*
 * Synchronous timing.
 */

int viewgenicam::update_properties_synchronoustiming(int value, int capability)
{
	if (!value && !capability)
		return 1;
	zelo_property *framerate = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *frameinterval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	zelo_property *linerate = prop(ZELO_IDPROP_INTERNALLINERATE);
	zelo_property *control = prop(ZELO_IDPROP_INTERNALLINERATECONTROL);

	if (capability) {
		bool available = false, canwrite = false;
		if (frameinterval != nullptr && framerate != nullptr &&
		    get_accessflag_internalframeinterval(available, canwrite)) {
			framerate->set_attribute(0x14000);
			frameinterval->set_attribute(0x14000);
			framerate->set_effective(available);
			frameinterval->set_effective(available);
			// The present limits are the starting point, so while the interval is not available
			// the same range is set again.
			double min = frameinterval->get_valuemin(), max = frameinterval->get_valuemax();
			double step = frameinterval->get_valuestep();
			if (available)
				get_support_internalframeinterval(min, max, step);
			// The rate is the reciprocal of the interval, so the ends swap: intervals from 0.01 to
			// 0.5 s give rates from 2 to 100. Limits of zero or less are skipped to avoid dividing
			// by zero.
			if (min > 0 && max > 0)
				framerate->support_range(1 / max, 1 / min, 0);
			frameinterval->support_range(min, max, 0);
		}
		// Both flags are cleared so that the frame interval's answers cannot carry over to the
		// line rate.
		available = canwrite = false;
		if (linerate != nullptr && get_accessflag_internallinerate(available, canwrite)) {
			linerate->set_attribute(0xC14000);
			// The line rate is writable when the camera says so, or when it is available and the
			// line-rate control is effective with value 1. That state comes from the control
			// property, so the exposure group must have been updated first.
			if (canwrite || (available && control != nullptr &&
					 (control->get_attribute() & ZPROP_ATTR_EFFECTIVE) && control->get_value(0) == 1))
				linerate->add_attribute(ZPROP_ATTR_WRITABLE);
			linerate->set_effective(available);
			double min = linerate->get_valuemin(), max = linerate->get_valuemax();
			double step = linerate->get_valuestep();
			if (available)
				get_support_internallinerate(min, max, step);
			linerate->support_range(min, max, step);
			linerate->set_valuedefault(max);
		}
	}

	if (value) {
		double interval = 0;
		if (readable(frameinterval)) {
			// An interval that is unreadable or not positive becomes 0, which avoids the division
			// and sends 0 as the readout timeout.
			if (get_internalframeinterval(interval) && interval > 0) {
				if (framerate != nullptr)
					framerate->set_value(1 / interval);
				frameinterval->set_value(interval);
			} else {
				interval = 0;
			}
			m_grabber->gige_set_readout_timeout(interval);
		}
		double rate = 0;
		if (readable(linerate) && get_internallinerate(rate))
			linerate->set_value(rate);
		// For these grabbers the timeout is set a second time, now from the interval property and
		// only for free-running line modes: internal trigger source, no active burst and a line
		// sensor mode. In other cases it is 0.
		if ((m_grabspec.word[0] >> 24) == 1) {
			const bool running = is_triggersource_internal() && !is_triggerenable_active_burst() &&
					     is_sensormode_line();
			double frameint = 0;
			read_property(ZELO_IDPROP_INTERNALFRAMEINTERVAL, frameint);
			m_grabber->gige_set_readout_timeout(running ? frameint : 0);
			double seconds = 0;
			double lrate = 0;
			if (running && read_property(ZELO_IDPROP_INTERNALLINERATE, lrate) && lrate > 0) {
				int hbin = 1, vbin = 1;
				get_binning(hbin, vbin);
				// One binned row takes as long as vbin lines: at 10000 lines per second and a
				// vertical binning of 2 this is 0.0002 s. It stays 0 when not running or without a
				// positive rate.
				seconds = 1 / lrate * vbin;
			}
			m_grabber->gige_setup_resetonidle(m_dimension.raw_rowbytes, seconds);
		}
	}
	return 1;
}

int viewgenicam::set_propertyvalue_synchronoustiming(zelo_property *p, double value)
{
	const int r = write_checks(p, value);
	if (r != 1)
		return r;
	if (p->get_id() != ZELO_IDPROP_INTERNALLINERATE)
		return ZELOERR_NOTSUPPORT;
	if (!set_internallinerate(value))
		return ZELOERR_INVALIDPARAM;
	double rate = value;
	// The rate the camera reports is preferred; the requested one is stored only when the read
	// fails.
	if (get_internallinerate(rate))
		p->set_value(rate, 0, 0);
	else
		p->set_value(value, 0, 0);
	mark_groupupdate(0x10004);
	return 1;
}

/*
 * Sensor cooler.
 */

int viewgenicam::update_properties_sensorcooler(int value, int capability)
{
	if (!value && !capability)
		return 1;
	zelo_property *temperature = prop(ZELO_IDPROP_SENSORTEMPERATURE);
	double min = 0, max = 0, step = 0;
	if (capability && temperature != nullptr && get_support_sensortemperature(min, max, step)) {
		temperature->set_attribute(0x90000);
		temperature->support_range(min, max, step);
	}
	// The temperature is read through the inquiry function, and only while opening; later value
	// passes skip it.
	if (value && m_opening && readable(temperature))
		inquire_propertyvalue_sensorcooler(temperature);
	return 1;
}

int viewgenicam::set_propertyvalue_sensorcooler(zelo_property *, double)
{
	return ZELOERR_NOTIMPLEMENT;
}

/*
 * Contrast enhance.
 */

int viewgenicam::update_properties_contrastenhance(int value, int capability)
{
	if (!value && !capability)
		return 1;
	zelo_property *gain = prop(ZELO_IDPROP_CONTRASTGAIN);
	double min = 0, max = 0, step = 0, g = 0;
	if (capability && gain != nullptr && get_support_contrastgain(min, max, step)) {
		// A gain range with no width gets the other attribute word. Limits and step are cut to
		// whole numbers below, and the minimum serves as the default.
		gain->set_attribute(max > min ? 0x30000 : 0x10000);
		gain->support_longrange((int)min, (int)max, (int)step);
		gain->set_effective(1);
		gain->set_valuedefault((int)min);
	}
	if (value && readable(gain) && get_contrastgain(g))
		gain->set_value(g);
	return 1;
}

int viewgenicam::set_propertyvalue_contrastenhance(zelo_property *p, int, double value)
{
	const int r = write_checks(p, value);
	if (r != 1)
		return r;
	if (p->get_id() != ZELO_IDPROP_CONTRASTGAIN)
		return ZELOERR_NOTSUPPORT;
	if (!set_contrastgain(value))
		return ZELOERR_INVALIDPARAM;
	p->set_value(value, 0, 0);
	mark_groupupdate(0x60100);
	return 1;
}

/*
 * System.
 */

int viewgenicam::update_properties_system(int value, int capability)
{
	if (!value && !capability)
		return 1;
	const bool initial = m_opening != 0;
	zelo_property *intensity = prop(ZELO_IDPROP_OUTPUTINTENSITY);
	zelo_property *kind = prop(ZELO_IDPROP_TESTPATTERNKIND);
	zelo_property *option = prop(ZELO_IDPROP_TESTPATTERNOPTION);
	zelo_property *total = prop(ZELO_IDPROP_PRIMARYBUFFERTOTALBYTES);

	// The detector description is set on any update while opening, whether value or capability was
	// asked for. Each property gets a range whose minimum and maximum are the reported figure,
	// since it is fixed by the hardware.
	if (initial) {
		double h = 0, v = 0;
		if (get_imagedetector_pixelnum(h, v)) {
			const std::pair<int, double> nums[] = { { ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ, h },
								 { ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT, v } };
			for (const auto &n : nums) {
				zelo_property *p = prop(n.first);
				if (p == nullptr)
					continue;
				p->set_attribute(0x14000);
				p->support_longrange((int)n.second, (int)n.second, 0);
				p->set_value(n.second);
			}
		}
		if (get_imagedetector_pixelsize(h, v)) {
			const std::pair<int, double> sizes[] = { { ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH, h },
								  { ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT, v } };
			for (const auto &n : sizes) {
				zelo_property *p = prop(n.first);
				if (p == nullptr)
					continue;
				p->set_attribute(0x14000);
				p->support_range(n.second, n.second, 0);
				p->set_value(n.second);
			}
		}
	}

	if (capability && initial) {
		array_long l;
		int current = 0;
		if (intensity != nullptr && get_support_outputintensity(l)) {
			intensity->set_attribute(l.count() > 1 ? 0x230000 : 0x210000);
			intensity->reset_support();
			intensity->support_modearray(l);
			intensity->set_effective(1);
			if (get_outputintensity(current))
				intensity->set_valuedefault(current);
		}
		// The list is reused, so the intensity modes must go before the test pattern kinds are
		// collected.
		l.clear();
		if (kind != nullptr && get_support_testpatternkind(l)) {
			kind->set_attribute(l.count() > 1 ? 0x230000 : 0x210000);
			kind->set_attribute_readylocked();
			kind->reset_support();
			kind->support_modearray(l);
			if (get_testpatternkind(current))
				kind->set_valuedefault(current);
		}
	}
	if (capability) {
		double min = 0, max = 0, step = 0;
		if (option != nullptr && get_support_testpatternoption(min, max, step)) {
			option->set_attribute(max > min ? 0x230000 : 0x210000);
			option->support_longrange((int)min, (int)max, (int)step);
			option->set_attribute_readylocked();
		}
		if (readable(intensity)) {
			// Pattern kind and option take effect only while the output intensity property holds
			// 2.
			const bool pattern = (int)intensity->get_value(0) == 2;
			if (readable(kind))
				kind->set_effective(pattern);
			if (readable(option))
				option->set_effective(pattern);
		}
	}
	if (capability && initial && total != nullptr && (m_grabspec.word[0] >> 24) == 1) {
		total->set_attribute(0x34000);
		total->set_attribute_readylocked();
		// The upper limit still fits a 32-bit int (at most 2147483647), which the cast in
		// set_propertyvalue_system needs.
		total->support_longrange(0, 2000000000, 1);
		total->set_valuedefault(0);
	}

	if (value) {
		if (initial && readable(intensity)) {
			intensity->set_value(intensity->get_valuedefault());
			if (readable(kind))
				kind->set_value(kind->get_valuedefault());
		}
		double v = 0;
		if (readable(option) && get_testpatternoption(v))
			option->set_value(v);
		if (readable(total)) {
			int bytes = 0;
			// This size comes from the grabber rather than the camera; bytes starts at 0 in case
			// the call leaves it alone.
			m_grabber->get_primarybuffer_totalbytes(bytes);
			total->set_value(bytes);
		}
	}
	return 1;
}

int viewgenicam::set_propertyvalue_system(zelo_property *p, double value)
{
	const int r = write_checks(p, value);
	if (r != 1)
		return r;
	switch (p->get_id()) {
	case ZELO_IDPROP_OUTPUTINTENSITY:
		if (!set_outputintensity((int)value))
			return ZELOERR_INVALIDPARAM;
		break;
	case ZELO_IDPROP_TESTPATTERNKIND:
		if (!set_testpatternkind((int)value))
			return ZELOERR_INVALIDPARAM;
		break;
	case ZELO_IDPROP_TESTPATTERNOPTION:
		if (!set_testpatternoption(value))
			return ZELOERR_INVALIDPARAM;
		break;
	case ZELO_IDPROP_PRIMARYBUFFERTOTALBYTES: {
		// The grabber's own error code is passed on here, where the camera features above answer
		// with one fixed code.
		const int w = m_grabber->set_primarybuffer_totalbytes((int)value);
		if (w < 0)
			return w;
		break;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
	// Reached only after a successful write, since each failing case returns from inside the
	// switch.
	p->set_value(value, 0, 0);
	mark_groupupdate(0x41000);
	return 1;
}

/*
 * Output data mode: "OUTPUT DATA ORIENTATION" on "ReverseX".
 */

int viewgenicam::update_properties_outputdatamode(int value, int capability)
{
	if (!value && !capability)
		return 1;
	zelo_property *orientation = prop(ZELO_IDPROP_OUTPUTDATAORIENTATION);
	if (orientation == nullptr)
		return 1;
	int o = 0;
	// Modes and default are set up only while opening; a later value pass still reads the present
	// orientation from the camera.
	if (capability && m_opening) {
		array_long l;
		if (get_support_orientation(l)) {
			orientation->set_attribute(0x30000);
			orientation->set_attribute_readylocked();
			orientation->reset_support();
			orientation->support_modearray(l);
			if (get_orientation(o))
				orientation->set_valuedefault(o);
		}
	}
	if (value && readable(orientation) && get_orientation(o))
		orientation->set_value(o);
	return 1;
}

int viewgenicam::set_propertyvalue_outputdatamode(zelo_property *p, double value)
{
	const int r = write_checks(p, value);
	if (r != 1)
		return r;
	if (p->get_id() != ZELO_IDPROP_OUTPUTDATAORIENTATION)
		return ZELOERR_NOTSUPPORT;
	// The old value is taken before the base class handles the write, so the property can be put
	// back if the camera then refuses the new orientation.
	const double old = p->get_value(0);
	const int base = viewgrab::set_propertyvalue_outputdatamode(p, value);
	if (base < 0)
		return base;
	if (!set_orientation((int)value)) {
		// Without this the property would go on showing an orientation the camera did not accept.
		p->set_value((int)old);
		return ZELOERR_FAILWRITECAMERA;
	}
	return 1;
}

int viewgenicam::set_propertyvalue_imageinformation(zelo_property *, double)
{
	return ZELOERR_NOTIMPLEMENT;
}
