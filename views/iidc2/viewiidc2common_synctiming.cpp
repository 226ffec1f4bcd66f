// The synchronous timing group of the IIDC2 register views: the readout
// and trigger timing the camera reports, and the internal frame and line
// intervals the application chooses. In the light-sheet sensor modes the
// frame interval is a number of idle lines before the next horizontal sync
// (OUTPUT PREHSYNC DELAY NUMBER) and the line interval the camera's
// HORIZONTAL LINE NUMBER in clock ticks. Every division here has its
// divisor checked, and a figure is clamped before it becomes an integer.
#include "viewiidc2common.h"

#include <math.h>

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// A line count from a real figure: clamped to [lo, hi] first, so that no
// figure outside the integers (nor a NaN) is converted.
double clamp_count(double x, double lo, double hi)
{
	// Written as a negation because a NaN fails every comparison: x < lo would let it through,
	// while this form turns it into lo.
	if (!(x >= lo))
		return lo;
	if (x > hi)
		return hi;
	return x;
}

} // namespace

int viewiidc2common::is_support_kindof_lightsheet()
{
	// Asks whether the camera offers progressive (12) or dual light-sheet (16) readout, not
	// whether it is in one of them now.
	zelo_property *mode = prop(ZELO_IDPROP_SENSORMODE);
	return readable(mode) && (mode->is_support(12) || mode->is_support(16)) ? 1 : 0;
}

int viewiidc2common::is_horizontallinenumber_writable()
{
	// No view here sets the option that opens the register in the
	// other modes.
	return is_sensormode_kindof_lightsheet() ? 1 : 0;
}

// Range of the line number in whole ticks. On the USB3 view the register counts from an offset,
// which is added here and taken off again in _set_horizontallinenumber, so callers see only
// totals: a register range of 10 to 100 with offset 5 is given as 15 to 105.
int viewiidc2common::_getsupporthorizontallinenumber(double &min, double &max, double &step, double &def)
{
	if (!m_usbview) {
		// The K30910-52U-50 keeps its line period to itself.
		if (is_centredband_model() || m_iidc2 == nullptr ||
		    !m_iidc2->getsupporthorizontallinenumber(min, max, step, def))
			return ZELOERR_NOTSUPPORT;
		return 1;
	}
	if (m_iidc2 == nullptr || !m_iidc2->getsupporthorizontallinenumber(min, max, step, def))
		return mapped_error(ZELOERR_NOTSUPPORT);
	double offset = 0;
	if (m_iidc2->is_horizontallinenumberoffset_readable() && m_iidc2->gethorizontallinenumberoffset(offset)) {
		// The step is a difference and needs no offset.
		min += offset;
		max += offset;
		def += offset;
	}
	return 1;
}

// Takes the total line number and writes what is left after the offset: with offset 5, a total of
// 20 goes out as 15. If the offset cannot be read, the number is written as it is.
int viewiidc2common::_set_horizontallinenumber(double n)
{
	double offset = 0;
	if (m_iidc2 == nullptr)
		return ZELOERR_INVALIDPARAM;
	if (m_iidc2->is_horizontallinenumberoffset_readable() && !m_iidc2->gethorizontallinenumberoffset(offset))
		offset = 0;
	if (!m_iidc2->sethorizontallinenumber(n - offset))
		return mapped_error(ZELOERR_INVALIDPARAM);
	return 1;
}

/*
 * The pre-HSYNC delay of the light-sheet modes.
 */

int viewiidc2common::update_lightsheet_perhsync_triggerdelay(zelo_property *p, double value)
{
	if (m_usbview ? !is_horizontallinenumber_writable() : !is_sensormode_kindof_lightsheet())
		return ZELOERR_UNREACH;
	if (m_iidc2 == nullptr)
		return ZELOERR_INVALIDPARAM;
	const int id = p != nullptr ? p->get_id() : 0;
	// A line property in p tells that the line interval has just changed. The frame interval then
	// comes from the user's last setting, and value is not used.
	const bool lineproperty = id == ZELO_IDPROP_INTERNALLINEINTERVAL || id == ZELO_IDPROP_INTERNALLINESPEED;
	double r = 0, L = 0;
	// Neither result is checked. A line interval that stays 0 is refused before the division
	// below.
	get_sensor_readouttime(r);
	get_frame_lineinterval(L);
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	// The last interval asked for, not the achieved one, so that a request the camera could not
	// meet earlier is tried again when the mode or the line interval changes.
	double F = interval != nullptr ? interval->get_userset_lastvalue() : 0;
	if (id == ZELO_IDPROP_INTERNALFRAMEINTERVAL)
		F = value;
	double dmin = 0, dmax = 0, dstep = 0, ddef = 0;
	if (!m_iidc2->getsupportoutputprehsync_delaynumber(dmin, dmax, dstep, ddef))
		return mapped_error(ZELOERR_INVALIDPARAM);
	const double count = value_of(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT);
	// A count outside the integers counts as the smallest one.
	const double P = count >= -2147483648.0 && count <= 2147483647.0 ? (double)(int)count : -2147483648.0;
	// The pulses have to fit into the delay, and the camera's minimum holds even when the count is
	// lower.
	const double lead = P > dmin ? P : dmin;

	double W;
	if (is_camera_freerun()) {
		double e = value_of(ZELO_IDPROP_EXPOSURETIME);
		if (m_usbview) {
			e -= get_exposureoffset();
		} else if (lineproperty) {
			// After a change of the line interval the exposure property may still hold the earlier
			// figure, so the camera is asked. In dual light-sheet mode the exposure is in element
			// 0 of the array.
			double read = 0;
			bool ok;
			if (is_sensormode_duallightsheet())
				ok = m_iidc2->getarrayofexposuretime(read, 0);
			else
				ok = m_iidc2->getexposuretime(read);
			if (ok)
				e = read;
		}
		const double x = !m_usbview || (m_options & 0x80) ? 1 : 0;
		// Time the frame takes without idle lines. With a 10 us line, a lead of 2, x = 1, 5 ms
		// exposure and 10 ms readout it is 15.03 ms; a frame interval of 20 ms then leaves a wait
		// of 4.97 ms.
		const double T = (lead + x) * L + e + r;
		double actual = 0;
		// A readout that already takes the whole interval leaves no room for idle lines.
		if (get_acutalframereadouttime(actual) && actual >= F)
			W = 0;
		else
			W = F - T > 0 ? F - T : 0;
	} else {
		const int src = (int)value_of(ZELO_IDPROP_TRIGGERSOURCE);
		if (src != 2 && src != 3 && src != 4)
			return ZELOERR_UNREACH;
		// With an external trigger there is no frame interval to fill, so a line change leaves the
		// delay register alone and counts as done.
		if (lineproperty)
			return 1;
		// For trigger source 3 the trigger delay is not used; only the lead is written.
		W = src == 3 ? 0 : value_of(ZELO_IDPROP_TRIGGERDELAY);
	}
	// Without a line interval no wait can be counted in lines.
	if (!(L > 0))
		return ZELOERR_INVALIDPARAM;
	// Rounds the wait up to whole lines. The 0.01 keeps a quotient just above a whole number from
	// costing a line more: 3.005 gives 3, 3.02 gives 4. A wait of 4.97 ms with 10 us lines is 497,
	// or 499 with a lead of 2.
	double D = clamp_count(ceil(W / L - 0.01), 0, 2147483647.0) + lead;
	if (D > dmax)
		D = dmax;
	if (!m_iidc2->setoutputprehsync_delaynumber(D))
		return mapped_error(ZELOERR_INVALIDPARAM);
	if (!m_iidc2->setoutputprehsync_pulsenumber(P)) {
		m_iidc2->setoutputprehsync_delaynumber(D);
		return mapped_error(ZELOERR_INVALIDPARAM);
	}
	return 1;
}

/*
 * Refresh.
 */

int viewiidc2common::update_properties_synchronoustiming(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	const bool freerun = is_camera_freerun() != 0;
	const bool arealike = is_sensormode_area() || is_sensormode_splitview() ||
			      (m_usbview && is_sensormode_photonnumberresolving());
	const bool lightsheet = is_sensormode_kindof_lightsheet() != 0;
	const bool line = m_usbview && is_sensormode_line();
	zelo_property *readout = prop(ZELO_IDPROP_TIMINGREADOUTTIME);
	zelo_property *cyclic = prop(ZELO_IDPROP_TIMINGCYCLICTRIGGERPERIOD);
	zelo_property *blanking = prop(ZELO_IDPROP_TIMINGMINTRIGGERBLANKING);
	zelo_property *mininterval = prop(ZELO_IDPROP_TIMINGMINTRIGGERINTERVAL);
	zelo_property *timing = prop(ZELO_IDPROP_TIMINGEXPOSURE);
	zelo_property *rate = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	zelo_property *linerate = prop(ZELO_IDPROP_INTERNALLINERATE);
	zelo_property *speed = prop(ZELO_IDPROP_INTERNALLINESPEED);
	zelo_property *lineinterval = prop(ZELO_IDPROP_INTERNALLINEINTERVAL);
	// The pixel height is given in micrometres and used in metres, so that p divided by a line
	// interval in seconds is a speed in metres per second.
	double p = value_of(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT) * 1e-6;
	double hd = 0, vd = 0;
	// While the view opens the detector's own figure: the property may
	// not be read yet.
	if (m_opening && attributes && m_iidc2 != nullptr && m_iidc2->getimagedetectorsize(hd, vd))
		p = vd * 1e-6;

	if (attributes) {
		zelo_property *plain[] = { readout, cyclic, blanking, mininterval };
		for (zelo_property *q : plain) {
			if (q != nullptr)
				q->set_attribute(0x14000);
		}
		if (timing != nullptr && !m_usbview) {
			const int set = get_exposuretiming_set();
			// The set is a bit mask while the property has its own values: 0x4 stands for 3 and
			// 0x8 for 5. The values part below uses the same pairs. An empty set leaves the
			// property alone.
			if (set != 0) {
				array_long list;
				if (set & 0x1)
					list.append(1);
				if (set & 0x2)
					list.append(2);
				if (set & 0x4)
					list.append(3);
				if (set & 0x8)
					list.append(5);
				timing->set_attribute(0x14000);
				timing->reset_support();
				timing->support_modearray(list);
			}
		} else if (timing != nullptr && (m_cameracode == 126 || m_cameracode == 127 || m_cameracode == 128 ||
					      m_cameracode == 131)) {
			// These cameras offer the one value 3, the same that the values part sets on the USB3
			// view.
			timing->set_attribute(0x14000);
			timing->reset_support();
			timing->support_mode(3);
		}
		double min = 0, max = 0, step = 0;
		// The USB3 line mode is driven by line rate and line interval with ranges of their own;
		// the other modes use the frame pair and the horizontal line number.
		if (line) {
			if (linerate != nullptr && get_linerate_range(min, max, step)) {
				linerate->set_attribute(min < max ? 0x834000 : 0x14000);
				linerate->support_range(min, max, step);
				linerate->set_valuedefault(max);
			}
			if (lineinterval != nullptr && get_lineinterval_range(min, max, step)) {
				lineinterval->set_attribute(min < max ? 0x834000 : 0x14000);
				lineinterval->support_range(min, max, step);
				lineinterval->set_valuedefault(max);
			}
		} else {
			if (rate != nullptr && interval != nullptr) {
				// The frame interval is made by idle lines in light-sheet readout, so it can be
				// chosen only there and only while the camera runs freely. In the other modes the
				// pair just shows a result.
				const bool writable = is_support_kindof_lightsheet() && lightsheet && freerun;
				double fmin = 0, fmax = 0, fstep = 0;
				const bool range = get_frameinterval_range(fmin, fmax, fstep) != 0;
				// On the USB3 view a range with equal ends leaves nothing to choose, so the pair
				// becomes read-only.
				const bool single = m_usbview && range && fmin == fmax;
				const int attr = writable && !single ? 0x834000 : 0x14000;
				rate->set_attribute(attr);
				interval->set_attribute(attr);
				// An interval of 0.01 to 10 s, for example, gives a rate of 0.1 to 100.
				if (range) {
					// The rate's range is the reciprocal one, largest
					// interval first; no interval of 0 is divided by.
					rate->support_range(fmax > 0 ? 1 / fmax : 0, fmin > 0 ? 1 / fmin : 0, 0);
					interval->support_range(fmin, fmax, 0);
				}
			}
			double lmin = 0, lmax = 0, lstep = 0;
			if (get_frame_lineinterval_range(lmin, lmax, lstep)) {
				double hmin = 0, hmax = 0, hstep = 0, hdef = 0;
				// The line pair gets its base attribute only while the view opens, and only if the
				// camera has a line number range. Later refreshes just add or remove bits.
				if (m_opening && lineinterval != nullptr &&
				    _getsupporthorizontallinenumber(hmin, hmax, hstep, hdef) >= 0) {
					lineinterval->set_attribute(0x14000);
					if (speed != nullptr && m_iidc2 != nullptr && m_iidc2->getimagedetectorsize(hd, vd))
						speed->set_attribute(0x14000);
				}
				const bool lw = m_usbview ? is_horizontallinenumber_writable() != 0 : lightsheet;
				if (readable(speed)) {
					if (lw)
						speed->add_attribute(0xC20000);
					else
						speed->remove_attribute(0xC20000);
				}
				if (readable(lineinterval)) {
					if (lw)
						lineinterval->add_attribute(0x820000);
					else
						lineinterval->remove_attribute(0x820000);
					lineinterval->support_range(lmin, lmax, lstep);
				}
				if (readable(speed) && lmin > 0 && lmax > 0) {
					// Speed is the reciprocal of the interval, so its steps are uneven. The one
					// taken is at the slow end, where it is smallest: with p = 6.5e-6, lmax 100 us
					// and a step of 1 us it is about 0.00066.
					double s = 0;
					if (lstep > 0 && lmax - lstep > 0)
						s = (1 / (lmax - lstep) - 1 / lmax) * p;
					// The ends change places: the longest interval gives the lowest speed.
					speed->support_range(p / lmax, p / lmin, s);
				}
			}
		}
		if (cyclic != nullptr)
			cyclic->set_effective(arealike);
		if (blanking != nullptr)
			blanking->set_effective(!freerun);
		if (mininterval != nullptr)
			mininterval->set_effective(!freerun);
		// On the USB3 view the frame pair counts only in the area-like modes.
		const bool frameon = m_usbview ? arealike && freerun : freerun;
		if (rate != nullptr)
			rate->set_effective(frameon);
		if (interval != nullptr)
			interval->set_effective(frameon);
		if (m_usbview && linerate != nullptr)
			linerate->set_effective(line && freerun);
		const bool lineon = m_usbview ? freerun && (lightsheet || line)
					      : !is_sensormode_area() && !is_sensormode_splitview();
		if (speed != nullptr)
			speed->set_effective(lineon);
		if (lineinterval != nullptr)
			lineinterval->set_effective(lineon);
	}

	if (values) {
		double t = 0;
		// Comes before the minimum trigger interval, which reads this property further down.
		if (readable(readout) && get_acutalframereadouttime(t))
			readout->set_value(t, 0, 1);
		if (readable(cyclic))
			cyclic->set_value(0, 0, 1);
		if (readable(blanking))
			blanking->set_value(0, 0, 1);
		if (readable(mininterval)) {
			double x = 0;
			if (!freerun) {
				double l = 0, b = 0;
				get_frame_lineinterval(l);
				if (is_exposuretime_effective())
					get_frameinterval(b);
				else
					get_acutalframereadouttime(b);
				// A trigger may follow after the frame plus a few lines: with 10 us lines and b =
				// 10 ms that is 10.05 ms, or 10.02 ms on the USB3 view. In free run x stays 0 and
				// the readout time is shown.
				x = (m_usbview ? 2 : 5) * l + b;
			}
			const double r = value_of(ZELO_IDPROP_TIMINGREADOUTTIME);
			mininterval->set_value(r > x ? r : x, 0, 1);
		}
		if (readable(timing)) {
			if (m_usbview) {
				timing->set_value(3, 0, 1);
			} else {
				const int code = get_exposuretiming_code();
				// The camera reports one bit of the set. Any other code gives 0 and leaves the
				// property as it was.
				const int v = code == 1 ? 1 : code == 2 ? 2 : code == 4 ? 3 : code == 8 ? 5 : 0;
				if (v != 0)
					timing->set_value(v, 0, 1);
			}
		}
		if (line) {
			double v = 0;
			if (readable(linerate) && get_linerate(v))
				linerate->set_value(v, 0, 1);
			if (readable(lineinterval) && get_lineinterval(v))
				lineinterval->set_value(v, 0, 1);
		} else {
			double i = 0;
			const bool have = get_frameinterval(i) != 0;
			// On the USB3 view a failed read keeps the shown figures; the other views then show 0
			// for both.
			if (have || !m_usbview) {
				// An interval of 0 shows a rate of 0.
				if (interval != nullptr)
					interval->set_value(i, 0, 1);
				if (rate != nullptr)
					rate->set_value(i > 0 ? 1 / i : 0, 0, 1);
			}
			if (readable(lineinterval) && (m_usbview || readable(speed))) {
				double l = 0;
				get_frame_lineinterval(l);
				lineinterval->set_value(l, 0, 1);
				if (readable(speed)) {
					if (readable(prop(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT)) || p != 0)
						speed->set_value(l > 0 ? p / l : 0, 0, 1);
				}
			}
		}
	}
	return update_properties_timinginfo(values, attributes);
}

/*
 * Writes.
 */

int viewiidc2common::set_propertyvalue_synchronoustiming(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = p->get_id();
	zelo_property *rate = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	if (id == ZELO_IDPROP_INTERNALFRAMEINTERVAL || id == ZELO_IDPROP_INTERNALFRAMERATE) {
		// Refuses 0, negative rates and NaN before the reciprocal is taken.
		if (id == ZELO_IDPROP_INTERNALFRAMERATE && !(value > 0))
			return ZELOERR_INVALIDPARAM;
		const double v = id == ZELO_IDPROP_INTERNALFRAMERATE ? 1 / value : value;
		// The interval property is passed even for a rate, since the helper takes the new figure
		// only under that id. A rate of 50 arrives there as 0.02.
		const int r = update_lightsheet_perhsync_triggerdelay(interval, v);
		if (r < 0)
			return r;
		// Read back because whole idle lines seldom meet the request exactly; both properties show
		// what the camera achieves.
		double i = 0;
		get_frameinterval(i);
		if (interval != nullptr) {
			interval->set_value(i, 0, 1);
			// The partner's last user value is kept in step, so that the helper, which starts from
			// the stored interval, also honours a request made as a rate.
			if (id == ZELO_IDPROP_INTERNALFRAMERATE)
				interval->set_userset_lastvalue(v);
		}
		if (rate != nullptr) {
			rate->set_value(i > 0 ? 1 / i : 0, 0, 1);
			if (id == ZELO_IDPROP_INTERNALFRAMEINTERVAL)
				rate->set_userset_lastvalue(v > 0 ? 1 / v : 0);
		}
		mark_both(0x1000C);
		return r;
	}
	if (id == ZELO_IDPROP_INTERNALLINEINTERVAL || id == ZELO_IDPROP_INTERNALLINESPEED) {
		const double pixel = value_of(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT) * 1e-6;
		if (id == ZELO_IDPROP_INTERNALLINESPEED && !(value > 0 && pixel > 0))
			return ZELOERR_INVALIDPARAM;
		// A speed of 0.65 with a pixel of 6.5e-6 asks for a line interval of 10 us.
		const double l = id == ZELO_IDPROP_INTERNALLINESPEED ? pixel / value : value;
		double achieved;
		if (m_usbview && is_sensormode_line()) {
			if (!set_lineinterval(l))
				return ZELOERR_INVALIDPARAM;
			achieved = value;
		} else {
			double min = 0, max = 0, step = 0, def = 0, clock = 0;
			if (_getsupporthorizontallinenumber(min, max, step, def) < 0)
				return ZELOERR_INVALIDPARAM;
			// In the clock the range was given in.
			if (!get_horizontalline_clock(clock))
				return ZELOERR_INVALIDPARAM;
			// Rounds up to whole ticks, so the line is not shorter than asked. The 1e-7 absorbs
			// rounding in the product: at 100 MHz, 10 us stays 1000 ticks, while 10.003 us gives
			// 1001. The clamp comes before ceil to keep the figure finite, and the next one brings
			// min - 1 up to min.
			const double n = ceil(clamp_count(l * clock - 1e-7, min - 1, max));
			const double ticks = clamp_count(n, min, max);
			if (m_usbview) {
				// The USB3 range included the register's offset, so this write has to go through
				// the method that takes it off.
				const int r = _set_horizontallinenumber(ticks);
				if (r < 0)
					return r;
			} else if (m_iidc2 == nullptr || !m_iidc2->sethorizontallinenumber(ticks)) {
				return ZELOERR_INVALIDPARAM;
			}
			// The property shows what the whole ticks really give, in the unit of the property
			// that was set.
			const double seconds = ticks / clock;
			achieved = id == ZELO_IDPROP_INTERNALLINESPEED ? (seconds > 0 ? pixel / seconds : 0) : seconds;
		}
		p->set_value(achieved, 0, 1);
		// The idle lines are counted in line intervals, so a new interval needs a new count to
		// keep the frame interval. The 0 is not used, and the result does not change the outcome
		// of the line write.
		if (is_sensormode_kindof_lightsheet())
			update_lightsheet_perhsync_triggerdelay(p, 0);
		mark_both(0x1000E);
		return 1;
	}
	return ZELOERR_NOTSUPPORT;
}
