// The refresh of the synchronous timing group of the CoaXPress IIDC2 view:
// the readout figures, the internal frame rate and interval (writable in a
// free-running light-sheet readout), and the line rate, speed and interval
// (writable in TDI under the internal trigger, or where the line number is
// writable). The line camera (type 130) sets its line interval itself: its
// rate and speed ranges follow from the line interval grid. The timing
// information closes the refresh.
#include "viewiidc2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	MODE_TDI = 4,
};

// Range and default (the maximum) of a line rate or speed, where both ends
// are above 0.
void line_range(zelo_property *p, double min, double max, double step)
{
	// Written as !(x > 0), the test turns away NaN as well as 0 and negative ends; the property
	// then keeps its former range.
	if (p == nullptr || !(min > 0) || !(max > 0))
		return;
	p->support_range(min, max, step);
	p->set_valuedefault(max);
}

} // namespace

// Runs the attribute pass before the value pass, because most values are set only where the
// property is readable by then. The value pass can also withdraw a figure by setting its attribute
// to 0, which lasts until an attribute pass gives it back.
int viewiidc2coax::update_properties_synchronoustiming(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	const bool freerun = is_camera_freerun() != 0;
	const bool linecontrol = (m_timingflags & COAXTIMING_LINECONTROL) != 0;
	zelo_property *timing = prop(ZELO_IDPROP_TIMINGEXPOSURE);
	zelo_property *readout = prop(ZELO_IDPROP_TIMINGREADOUTTIME);
	zelo_property *cyclic = prop(ZELO_IDPROP_TIMINGCYCLICTRIGGERPERIOD);
	zelo_property *blanking = prop(ZELO_IDPROP_TIMINGMINTRIGGERBLANKING);
	zelo_property *mininterval = prop(ZELO_IDPROP_TIMINGMINTRIGGERINTERVAL);
	zelo_property *rate = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	zelo_property *linerate = prop(ZELO_IDPROP_INTERNALLINERATE);
	zelo_property *speed = prop(ZELO_IDPROP_INTERNALLINESPEED);
	zelo_property *lineinterval = prop(ZELO_IDPROP_INTERNALLINEINTERVAL);
	zelo_property *mode = prop(ZELO_IDPROP_SENSORMODE);
	// True where the mode is offered, whether or not it is running; intdi further down tells
	// whether it is running.
	const bool tdi = mode != nullptr && mode->is_support(MODE_TDI);
	// A line speed is this height over the line interval: a pixel height of 6.5 gives 6.5e-6, and
	// with an interval of 1e-5 a speed of 0.65. The size answered by the camera takes precedence
	// over the property.
	double h = value_of(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT) * 1e-6;
	double hd = 0, vd = 0;
	const bool detector = m_iidc2 != nullptr && m_iidc2->getimagedetectorsize(hd, vd);
	if (detector)
		h = vd * 1e-6;

	if (attributes) {
		if (timing != nullptr) {
			timing->set_attribute(0x14000);
			timing->reset_support();
			timing->support_mode(3); // ROLLING
		}
		// All six start from the same word without the write bit; the frame rate and interval may
		// gain it below.
		for (zelo_property *q : { readout, cyclic, blanking, mininterval, rate, interval }) {
			if (q != nullptr)
				q->set_attribute(0x14000);
		}
		if (cyclic != nullptr)
			cyclic->set_effective(is_sensormode_area() || is_sensormode_progressive() ||
					      is_sensormode_photonnumberresolving());
		if (blanking != nullptr)
			blanking->set_effective(!freerun);
		if (mininterval != nullptr)
			mininterval->set_effective(!freerun);
		// Free-running light-sheet readout takes the frame timing from the
		// application.
		const bool framewritable = is_support_kindof_lightsheet() && is_sensormode_kindof_lightsheet() && freerun;
		for (zelo_property *q : { rate, interval }) {
			if (q == nullptr)
				continue;
			if (framewritable)
				q->add_attribute(0x820000);
			else
				q->remove_attribute(0x820000);
			q->set_effective(freerun);
		}
		double fmin = 0, fmax = 0, fstep = 0;
		if (get_frameinterval_range(fmin, fmax, fstep)) {
			// The rate is the reciprocal of the interval, so the ends change places: 0.01 to 10
			// becomes 0.1 to 100. An end of 0 gives 0 in place of a division by zero.
			if (rate != nullptr)
				rate->support_range(fmax > 0 ? 1 / fmax : 0, fmin > 0 ? 1 / fmin : 0, 0);
			if (interval != nullptr)
				interval->support_range(fmin, fmax, 0);
		}

		double lmin = 0, lmax = 0, lstep = 0;
		if (tdi) {
			double rmin = 0, rmax = 0, rstep = 0, smin = 0, smax = 0, sstep = 0;
			bool haverate = false, havespeed = false;
			// Both ends must be above 0 because they are used as divisors.
			const bool grid = get_lineinterval_range(lmin, lmax, lstep) != 0 && lmin > 0 && lmax > 0;
			// Evenly spaced intervals give unevenly spaced rates. The step taken is the one at the
			// longest interval, where neighbouring rates lie closest: with lmax 0.01 and lstep
			// 0.001 it is 1 / 0.009 - 1 / 0.01, about 11.1. It is 0 when the interval has no step.
			const double gridstep = grid && lstep > 0 && lmax - lstep > 0 ? 1 / (lmax - lstep) - 1 / lmax : 0;
			if (linecontrol) {
				// Intervals from 1e-5 to 1e-3 give rates from 1000 to 100000. The speed follows
				// only if the camera itself answered its detector size.
				if (grid) {
					rmin = 1 / lmax;
					rmax = 1 / lmin;
					rstep = gridstep;
					haverate = true;
					if (detector) {
						smin = h / lmax;
						smax = h / lmin;
						sstep = h * gridstep;
						havespeed = true;
					}
				}
			} else {
				// Rate and speed have ranges of their own here. Only a missing speed range is
				// worked out from the interval grid; a missing rate range leaves the rate property
				// untouched.
				haverate = get_linerate_range(rmin, rmax, rstep) != 0;
				havespeed = get_linespeed_range(smin, smax, sstep) != 0;
				if (!havespeed && grid) {
					smin = h / lmax;
					smax = h / lmin;
					sstep = h * gridstep;
					havespeed = true;
				}
			}
			const bool internal = value_is(ZELO_IDPROP_TRIGGERSOURCE, 1);
			const bool intdi = is_sensormode_tdi() != 0;
			struct {
				zelo_property *p;
				bool have;
				double min, max, step;
			} lines[] = { { linerate, haverate, rmin, rmax, rstep }, { speed, havespeed, smin, smax, sstep } };
			for (const auto &l : lines) {
				if (l.p == nullptr || !l.have)
					continue;
				if (intdi) {
					// The write bit 0x20000 is present only under the internal trigger; with
					// another source the range is still shown, but read only and not effective.
					l.p->set_attribute(internal ? 0xC34000 : 0xC14000);
					l.p->set_effective(internal);
					line_range(l.p, l.min, l.max, l.step);
				} else {
					// Outside TDI the line timing is the fastest, fixed.
					l.p->set_attribute(0xC14000);
					l.p->set_effective(false);
					// Passing the maximum for both ends leaves a single value, which also becomes
					// the default.
					line_range(l.p, l.max, l.max, 0);
				}
			}
		} else if (get_frame_lineinterval_range(lmin, lmax, lstep)) {
			double nmin = 0, nmax = 0, nstep = 0, ndef = 0;
			// These attributes are given once, when the view opens, and only where the camera
			// supports a horizontal line number. Later refreshes use readable() to find out
			// whether that happened.
			if (m_opening && lineinterval != nullptr && _getsupporthorizontallinenumber(nmin, nmax, nstep, ndef) >= 0) {
				lineinterval->set_attribute(0x14000);
				if (speed != nullptr && detector)
					speed->set_attribute(0x14000);
			}
			const bool writablelines = is_horizontallinenumber_writable() != 0;
			// Whether the line number is writable can differ from one refresh to the next, so the
			// write bits are added or removed each time without resetting the rest of the
			// attribute.
			if (readable(speed)) {
				if (writablelines)
					speed->add_attribute(0xC20000);
				else
					speed->remove_attribute(0xC20000);
				speed->set_effective(writablelines);
			}
			if (readable(lineinterval)) {
				if (writablelines)
					lineinterval->add_attribute(0x820000);
				else
					lineinterval->remove_attribute(0x820000);
				lineinterval->set_effective(writablelines);
				lineinterval->support_range(lmin, lmax, lstep);
			}
			if (readable(speed) && lmin > 0 && lmax > 0) {
				// The same smallest step as for the TDI rate, scaled by the pixel height into a
				// speed. The longest interval gives the lowest speed, so the ends change places
				// again.
				const double s = lstep > 0 && lmax - lstep > 0 ? (1 / (lmax - lstep) - 1 / lmax) * h : 0;
				speed->support_range(h / lmax, h / lmin, s);
			}
		}
	}

	if (values) {
		if (readable(timing))
			timing->set_value(3, 0, 1);
		double rt = 0;
		if (readout != nullptr) {
			// A readout time that cannot be determined withdraws the property, and the minimum
			// trigger interval below then counts it as 0.
			if (get_sensor_readouttime(rt))
				readout->set_value(rt, 0, 1);
			else
				readout->set_attribute(0);
		}
		if (readable(cyclic))
			cyclic->set_value(0, 0, 1);
		if (readable(blanking))
			blanking->set_value(0, 0, 1);
		// The minimum trigger interval is the larger of the readout time and two line intervals
		// plus the frame time. With a line of 0.01 ms, and 10 ms for both the frame and the
		// readout, that is 10.02 ms. In free run g stays 0 and the readout time decides.
		if (mininterval != nullptr) {
			double t = 0, line = 0;
			if (get_acutalframereadouttime(t) && t > 0) {
				double g = 0;
				if (get_frame_lineinterval(line)) {
					if (!freerun) {
						double frame = t;
						// With an effective exposure time the frame interval replaces the plain
						// readout; if it cannot be had, only the two line intervals count towards
						// g.
						if (is_exposuretime_effective() && !get_frameinterval(frame))
							frame = 0;
						g = 2 * line + frame;
					}
				} else {
					mininterval->set_attribute(0);
				}
				const double r = readable(readout) ? readout->get_value(0) : 0;
				mininterval->set_value(r > g ? r : g, 0, 1);
			} else {
				mininterval->set_attribute(0);
			}
		}
		double frame = 0;
		// Both properties come from one reading, so they stay reciprocal to each other. If it
		// fails, both keep their former values.
		if (get_frameinterval(frame)) {
			if (interval != nullptr)
				interval->set_value(frame, 0, 1);
			if (rate != nullptr)
				rate->set_value(frame > 0 ? 1 / frame : 0, 0, 1);
		}
		double t = 0;
		if (tdi) {
			if (linecontrol) {
				// Rate and speed are derived from the same line interval, which must be above 0 as
				// it divides both.
				if ((readable(linerate) || readable(speed)) && get_lineinterval(t) && t > 0) {
					if (readable(linerate))
						linerate->set_value(1 / t, 0, 1);
					if (readable(speed))
						speed->set_value(h / t, 0, 1);
				}
			} else {
				double v = 0;
				if (readable(linerate) && get_linerate(v))
					linerate->set_value(v, 0, 1);
				if (readable(speed)) {
					// The speed is taken directly where it is available and otherwise computed
					// from the line interval.
					if (get_linespeed(v))
						speed->set_value(v, 0, 1);
					else if (get_lineinterval(t) && t > 0)
						speed->set_value(h / t, 0, 1);
				}
			}
		} else if (readable(lineinterval) && readable(speed) && get_frame_lineinterval(t)) {
			lineinterval->set_value(t, 0, 1);
			speed->set_value(t > 0 ? h / t : 0, 0, 1);
		}
	}
	// This has to come last: it looks at whether the exposure timing supports ROLLING, which the
	// attribute pass above sets up, and it tests attributes of its own.
	return update_properties_timinginfo(values, attributes);
}

// Works out two figures from the sensor readout time and the exposure delay. If either is
// unavailable, both properties stay as they are.
int viewiidc2coax::update_properties_timinginfo(int values, int attributes)
{
	double rt = 0, d = 0;
	if (!get_sensor_readouttime(rt) || !get_exposuredelay(d))
		return 1;
	zelo_property *invalid = prop(ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD);
	zelo_property *delay = prop(ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY);
	zelo_property *timing = prop(ZELO_IDPROP_TIMINGEXPOSURE);
	if (attributes) {
		if (invalid != nullptr) {
			invalid->set_attribute(0x14000);
			invalid->support_range(0, d, 0);
		}
		if (delay != nullptr && timing != nullptr && timing->is_support(3)) {
			delay->set_attribute(0x14000);
			// The top of the range is the largest value the cases below can give, the delay plus
			// the full readout.
			delay->support_range(0, d + rt, 0);
		}
	}
	if (values) {
		if (readable(invalid))
			invalid->set_value(d, 0, 1);
		if (readable(delay)) {
			// The result is either the delay alone or the delay plus the readout. With a readout
			// of 10 ms and a delay of 0.1 ms, an exposure of 5 ms shows 0.1 ms and one of 20 ms
			// shows 10.1 ms. An effective global exposure trigger is considered first, and the
			// exposure time then plays no part.
			double v = rt + d;
			if (is_trigger_globalexposure_effective()) {
				v = value_is(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE, 3) ? rt + d : d;
			} else if (is_exposuretime_effective()) {
				// An exposure within the readout starts after the delay
				// alone.
				v = value_of(ZELO_IDPROP_EXPOSURETIME) > rt ? rt + d : d;
			}
			delay->set_value(v, 0, 1);
		}
	}
	return 1;
}
