// Frame and sensor timing of the IIDC2 register views: the figures the
// camera's registers report, the frame and line interval ranges, the timing
// information properties and the estimate of how long a triggered frame
// takes to reach the host. The generic view computes some figures itself
// with its sensor timing object (viewiidc2_timing.cpp).
#include "viewiidc2common.h"

#include <math.h>

#include "camera_regparam.h"
#include "iidc2timinginfo.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

/*
 * Figures of the registers: 1 when read, 0 when not.
 */

int viewiidc2common::get_baseclock(double &clock)
{
	// Without a register map, or when the read fails, the answer is 0, and callers such as
	// get_horizontalline_clock then stop or take another path.
	return m_iidc2 != nullptr && m_iidc2->getbaseclock(clock) ? 1 : 0;
}

int viewiidc2common::get_sensor_readouttime(double &seconds)
{
	return m_iidc2 != nullptr && m_iidc2->getsensorreadouttime(seconds) ? 1 : 0;
}

int viewiidc2common::get_acutalframereadouttime(double &seconds)
{
	// The figure is the shortest frame interval the camera reports; get_frameinterval_range uses
	// it as the floor of its computed range.
	return m_iidc2 != nullptr && m_iidc2->getminimumframeinterval(seconds) ? 1 : 0;
}

int viewiidc2common::get_frameinterval(double &seconds)
{
	return m_iidc2 != nullptr && m_iidc2->getframeinterval(seconds) ? 1 : 0;
}

int viewiidc2common::get_frame_lineinterval(double &seconds)
{
	return m_iidc2 != nullptr && m_iidc2->getframelineinterval(seconds) ? 1 : 0;
}

int viewiidc2common::get_linerate_range(double &min, double &max, double &step)
{
	// The register map also reports a default, which this interface has no place for, so it is
	// read and dropped.
	double def = 0;
	return m_iidc2 != nullptr && m_iidc2->getsupportlinerate(min, max, step, def) ? 1 : 0;
}

int viewiidc2common::get_linerate(double &value)
{
	return m_iidc2 != nullptr && m_iidc2->getlinerate(value) ? 1 : 0;
}

int viewiidc2common::set_linerate(double value)
{
	return m_iidc2 != nullptr && m_iidc2->setlinerate(value) ? 1 : 0;
}

int viewiidc2common::get_lineinterval_range(double &min, double &max, double &step)
{
	double def = 0;
	return m_iidc2 != nullptr && m_iidc2->getsupportlineinterval(min, max, step, def) ? 1 : 0;
}

int viewiidc2common::get_lineinterval(double &value)
{
	return m_iidc2 != nullptr && m_iidc2->getlineinterval(value) ? 1 : 0;
}

int viewiidc2common::set_lineinterval(double value)
{
	return m_iidc2 != nullptr && m_iidc2->setlineinterval(value) ? 1 : 0;
}

int viewiidc2common::get_linespeed_range(double &min, double &max, double &step)
{
	double def = 0;
	return m_iidc2 != nullptr && m_iidc2->getsupportlinespeed(min, max, step, def) ? 1 : 0;
}

int viewiidc2common::get_linespeed(double &value)
{
	return m_iidc2 != nullptr && m_iidc2->getlinespeed(value) ? 1 : 0;
}

int viewiidc2common::set_linespeed(double value)
{
	return m_iidc2 != nullptr && m_iidc2->setlinespeed(value) ? 1 : 0;
}

int viewiidc2common::get_exposuredelay(double &value)
{
	return m_iidc2 != nullptr && m_iidc2->getexposuredelay(value) ? 1 : 0;
}

int viewiidc2common::get_invalidexposureperiod(double &)
{
	// No figure here and the argument stays untouched, so update_properties_timinginfo counts the
	// period as 0.
	return 0;
}

/*
 * Ranges.
 */

int viewiidc2common::get_frameinterval_range(double &min, double &max, double &step)
{
	if (m_iidc2 == nullptr)
		return 0;
	zelo_property *rate = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	double def = 0;
	// With neither rate nor interval writable, the range comes from the registers; otherwise it is
	// computed below from exposure, readout and line time.
	if (!writable(rate) && !writable(interval)) {
		if (m_usbview && (is_sensormode_line() || is_sensormode_tdi())) {
			// A frame of the line modes is a bundle of lines.
			double lmin = 0, lmax = 0, lstep = 0;
			m_iidc2->getsupportlineinterval(lmin, lmax, lstep, def);
			double height = value_of(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 1);
			int h = (int)height;
			if (h < 0)
				h = 1;
			// Line figures scale by the bundle height: lines of 10 us in a bundle of 100 give a
			// frame of 1 ms.
			min = lmin * h;
			max = lmax * h;
			step = lstep * h;
			return 1;
		}
		return m_iidc2->getsupportframeinterval(min, max, step, def) ? 1 : 0;
	}

	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	double e = readable(exposure) ? exposure->get_value(0) : 0;
	// The USB3 view's exposure value includes an offset that must not be counted in the frame
	// time.
	if (m_usbview)
		e -= get_exposureoffset();
	double readout = 0, line = 0;
	get_sensor_readouttime(readout);
	get_frame_lineinterval(line);
	// Without a delay range the delay term counts as none.
	double dmin = 0, dmax = 0, dstep = 0, ddef = 0;
	if (!m_iidc2->getsupportoutputprehsync_delaynumber(dmin, dmax, dstep, ddef))
		dmin = dmax = 0;
	// The generic view counts one line on top of the delay lines; the USB3 view does so only with
	// option bit 0x80.
	const int b = !m_usbview || (m_options & 0x80) ? 1 : 0;
	// With b = 1, delays of 0 to 9 lines, a 10 us line, 5 ms exposure and 10 ms readout, the range
	// runs from 15.01 ms to 15.1 ms.
	min = (b + dmin) * line + (e + readout);
	max = (b + dmax) * line + (e + readout);
	step = exposure != nullptr ? exposure->get_valuestep() : 0;
	double actual = 0;
	// The camera's own minimum overrides a shorter computed one. In the USB3 view, a minimum above
	// the computed maximum too leaves a single value, hence step 0.
	if (get_acutalframereadouttime(actual) && actual > min) {
		min = actual;
		if (m_usbview && actual > max) {
			max = actual;
			step = 0;
		}
	}
	return 1;
}

int viewiidc2common::get_horizontalline_clock(double &clock)
{
	if (!m_usbview && is_sensormode_kindof_lightsheet() && m_timing != nullptr)
		clock = m_timing->get_baseclock();
	else if (!get_baseclock(clock))
		return 0;
	// get_frame_lineinterval_range divides by this clock, so zero or less counts as a failure.
	return clock > 0 ? 1 : 0;
}

int viewiidc2common::get_frame_lineinterval_range(double &min, double &max, double &step)
{
	double clock = 0;
	const bool horizontal = m_usbview ? is_horizontallinenumber_writable() != 0
					  : is_sensormode_kindof_lightsheet() && m_timing != nullptr;
	if (horizontal && get_horizontalline_clock(clock)) {
		double lmin = 0, lmax = 0, lstep = 0, ldef = 0;
		if (_getsupporthorizontallinenumber(lmin, lmax, lstep, ldef) < 0)
			lmin = lmax = lstep = 0;
		// Clock counts become seconds: 1000 counts at 100 MHz are 10 us.
		min = lmin / clock;
		max = lmax / clock;
		step = lstep / clock;
		return 1;
	}
	// A light-sheet mode of a model without a timing object has no clock
	// to count in: it shows the frame line interval as the other modes do.
	double line = 0;
	get_frame_lineinterval(line);
	min = max = line;
	step = 0;
	return 1;
}

/*
 * Timing information properties.
 */

int viewiidc2common::update_properties_timinginfo(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	double readout = 0, period = 0;
	if (m_usbview) {
		// The USB3 view gives up without a readout time and updates nothing, while the generic
		// view goes on with 0.
		const int r = get_sensor_readouttime(readout);
		if (!r)
			return r;
		double a = 0, b = 0, c = 0, d = 0;
		// The exposure delay stands in for the invalid period in the USB3 view, and is read only
		// when its range can be had; otherwise the period stays 0.
		if (_get_exposuredelay_range(a, b, c, d) >= 0)
			get_exposuredelay(period);
	} else {
		if (m_timing == nullptr)
			return 1;
		if (!get_sensor_readouttime(readout))
			readout = 0;
		if (!get_invalidexposureperiod(period))
			period = 0;
	}

	zelo_property *invalid = prop(ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD);
	zelo_property *delay = prop(ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY);
	zelo_property *timing = prop(ZELO_IDPROP_TIMINGEXPOSURE);
	if (attributes) {
		if (invalid != nullptr) {
			invalid->set_attribute(0x14000);
			invalid->support_range(0, period);
		}
		if (delay != nullptr && readable(timing) && timing->is_support(3)) {
			delay->set_attribute(0x14000);
			// The upper bound is the larger of the two values written below, so both branches fit
			// the range.
			delay->support_range(0, period + readout);
		}
	}
	if (values) {
		if (readable(invalid))
			invalid->set_value(period, 0, 1);
		if (readable(delay)) {
			const bool global = is_trigger_globalexposure_effective() != 0;
			const bool exposure = is_exposuretime_effective() != 0;
			const bool longer = value_of(ZELO_IDPROP_EXPOSURETIME) > readout;
			// The delay includes the readout when a global exposure trigger has setting 3, or,
			// without one, when exposure is not effective or outlasts the readout. With a 10 us
			// period, 10 ms readout and no global trigger, an effective 5 ms exposure gives 10 us
			// and a 20 ms one gives 10.01 ms.
			const bool whole = (global && value_is(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE, 3)) ||
					   (!global && exposure && longer) || (!global && !exposure);
			delay->set_value(whole ? period + readout : period, 0, 1);
		}
		zelo_property *readouttime = prop(ZELO_IDPROP_TIMINGREADOUTTIME);
		if (!m_usbview && readable(readouttime) && !(is_camera_freerun() && !is_sensormode_kindof_lightsheet())) {
			// The correction starts from the value already in the property, so a fresh readout
			// time must be put there before each pass with values; otherwise the terms are
			// subtracted again.
			double v = readouttime->get_value(0);
			if (is_triggeractive_syncreadout()) {
				v -= period;
			} else {
				zelo_property *e = prop(ZELO_IDPROP_EXPOSURETIME);
				double m = e != nullptr ? e->get_valuemin() : 0;
				double line = 0;
				// The mask lets model kinds 1 and 5 through. With a level trigger they lose five
				// more lines: a 1 ms minimum exposure and 10 us lines make m 1.05 ms.
				if ((m_modelkind & ~4) == 1 && is_triggeractive_level() && get_frame_lineinterval(line))
					m += 5 * line;
				v -= m + period;
			}
			readouttime->set_value(v, 0, 1);
		}
	}
	return 1;
}

/*
 * Estimated time to a filled buffer.
 */

double viewiidc2common::estimate_bufferfilled(int ownchecks, int linecheck)
{
	// A result of 0 means no estimate, and get_firetrigger_timeout then passes 0 on as the
	// timeout.
	if (value_of(ZELO_IDPROP_CAPTUREMODE, 1) != 1 || ((m_precapturemode >> 12) & 0xF) == 1)
		return 0;
	if (ownchecks && is_support_auxdata())
		return 0;
	if (linecheck && is_sensormode_line())
		return 0;
	const bool sequential = is_triggermode_sequential() != 0;
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	const double invalid = value_of(ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD);
	double e = 0;
	// A sequential trigger is estimated with the longest exposure the property allows, not its
	// present value, so that the estimate covers the longest step.
	if (readable(exposure))
		e = sequential ? exposure->get_valuemax() : exposure->get_value(0);
	const double readout = value_of(ZELO_IDPROP_TIMINGREADOUTTIME);
	double delay = 0;
	zelo_property *triggerdelay = prop(ZELO_IDPROP_TRIGGERDELAY);
	if (ownchecks && sequential && readable(triggerdelay))
		delay = triggerdelay->get_valuemax();
	// The time is rounded up to whole milliseconds, the unit of the margin: 10.5 ms exposure and
	// two readouts of 10 ms make 31, and a margin of 9 gives 0.040 s.
	const double ms = ceil((invalid + e + 2 * readout + delay) * 1000);
	double estimate = (ms + m_regparam->lostframe_margin) * 0.001;
	if (is_framebundlemode_on()) {
		double interval = 0;
		if (!get_frameinterval(interval))
			return 0;
		// The first frame is already counted, so a bundle of 10 at 10 ms adds 90 ms. Without a
		// frame interval the whole estimate is dropped.
		estimate += (value_of(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1) - 1) * interval;
	}
	return estimate;
}

double viewiidc2common::get_estimated_bufferfilled()
{
	// Line sensor mode rules out an estimate only in the USB3 view; auxiliary data and the
	// sequential trigger delay are considered in both.
	return estimate_bufferfilled(1, m_usbview);
}
