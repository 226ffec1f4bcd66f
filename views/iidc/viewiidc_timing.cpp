/*
 * viewiidc: the synchronous timing group and the internal frame rate. The
 * read-only figures tell how fast the camera can be triggered; a wished
 * frame rate or interval becomes either a frame skip count the grabber
 * applies or the camera's own frame-rate feature.
 */
#include "viewiidc.h"

#include <math.h>

#include "grabbase3.h"
#include "property.h"
#include "qMisc.h"
#include "zeloerr.h"

namespace {

/* Least time from the end of an exposure to the next frame. */
const double EXPOSURE_GAP = 8.68e-6;
/* Added to 1/rate before a rate becomes a skip count. */
const double RATE_MARGIN = 1e-6;
/* Relative tolerance of the nearest-by-tolerance query. */
const double QUERY_TOLERANCE = 3.5762786865234375e-7;

// Both codes have bit 31 set, so the queries must test them by name before the unsigned comparison
// with 0x1000000. Below that limit a query asks for the next lower value, above it for the next
// higher one.
enum : int {
	QUERY_NEAREST = (int)0x80000000,
	QUERY_TOLERANT = (int)0x81000000,
};

double roundedto100ns(double s)
{
	return qMisc::round_100nsec(s);
}

double clampto(double v, double lo, double hi)
{
	return v > hi ? hi : v < lo ? lo : v;
}

} // namespace

/*
 * Frame skip arithmetic.
 */

/* The time one frame takes at skip 0; 0 when the readout is not known. */
double viewiidc::frameskip_unit()
{
	double readout = 0;
	if (iidc_getframereadouttime(readout) < 0)
		return 0;
	// The next frame can start neither before the readout is done nor before the exposure and its
	// gap are over. With 20 ms readout, a 10 ms exposure gives 20 ms and a 30 ms exposure gives
	// 30.00868 ms.
	const double e = value_of(ZELO_IDPROP_EXPOSURETIME, 0) + EXPOSURE_GAP;
	return e > readout ? e : readout;
}

// A skip of n makes a frame last n + 1 units. With a unit of 20 ms, a wish of 50 ms is 2.5 units:
// rounding up gives skip 2 (60 ms, not shorter than asked), rounding down gives skip 1 (40 ms, not
// longer).
int viewiidc::frameinterval2frameskip(double interval, int roundup)
{
	// An interval of 0 stands for the shortest one the property allows.
	if (interval == 0) {
		zelo_property *p = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
		interval = p != nullptr ? p->get_valuemin() : 0;
	}
	const double u = frameskip_unit();
	// Without a known readout time there is no unit to divide by, and the skip is 0 without regard
	// to the limits.
	if (u <= 0)
		return 0;
	double skip = roundup ? ceil(interval / u) - 1 : trunc(interval / u - 1);
	if (skip > frameskip_max)
		skip = frameskip_max;
	if (skip < frameskip_min)
		skip = frameskip_min;
	return (int)skip;
}

int viewiidc::framerate2frameskip(double rate)
{
	// A rate of 0 stands for the slowest rate; if that is not positive either, the largest skip is
	// used instead of dividing by it.
	if (rate == 0) {
		zelo_property *p = prop(ZELO_IDPROP_INTERNALFRAMERATE);
		rate = p != nullptr ? p->get_valuemin() : 0;
	}
	if (rate <= 0)
		return (int)frameskip_max;
	// The margin keeps rounding errors from costing a whole step when the rate fits exactly. With
	// a 20 ms unit, 25 per second is 40 ms, or 2 units; a hair less would be cut to skip 0 instead
	// of 1.
	return frameinterval2frameskip(1 / rate + RATE_MARGIN, 0);
}

// Inverse of frameinterval2frameskip: skip 2 at a 20 ms unit gives 60 ms. With noclamp the stored
// limits are ignored, which lets a caller ask for skip 0 even if frameskip_min is higher. The
// result is 0 when the unit is unknown.
double viewiidc::frameskip2frameinterval(int skip, int noclamp)
{
	double s = skip;
	if (!noclamp)
		s = clampto(s, frameskip_min, frameskip_max);
	const double u = frameskip_unit();
	if (u <= 0)
		return 0;
	return roundedto100ns((s + 1) * u);
}

// Rounds down to a whole number of steps, so the camera is not asked for more than the interval
// allows. An interval of 0.03 s with step 0.5 gives 33.33, which becomes 66 steps or 33.0. A
// missing property or an interval that is not positive gives 0.
double viewiidc::get_actualframerate_from_interval(double interval)
{
	zelo_property *p = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	if (p == nullptr || interval <= 0)
		return 0;
	double rate = 1 / interval;
	const double step = p->get_valuestep();
	// The camera's feature supplies the step: without one the rate is only
	// clamped.
	if (step > 0)
		rate = floor(1e6 / interval / (step * 1e6)) * step;
	return clampto(rate, p->get_valuemin(), p->get_valuemax());
}

int viewiidc::frameinterval_to_exposure(double, double &)
{
	return 0;
}

int viewiidc::exposure_to_frameinterval(double, double &)
{
	return 0;
}

/*
 * The preferred frame rate.
 */

int viewiidc::update_internal_maximumframerate(double rate)
{
	double skip = frameskip_min;
	zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	zelo_property *preferred = prop(ZELO_IDPROP_INTERNALPREFERREDFRAMERATE);
	// The preferred rate counts only while the trigger handling is 6. Otherwise the smallest skip
	// is written, which takes back an earlier slowdown.
	if (effective(handling) && handling->get_value(0) == 6 && preferred != nullptr) {
		if (rate == 0)
			rate = preferred->get_value(0);
		if (rate >= preferred->get_valuemax()) {
			skip = frameskip_min;
		} else if (rate <= preferred->get_valuemin()) {
			skip = frameskip_max;
		} else {
			const double p = roundedto100ns(rate);
			// The rate at skip 0 is the base for the division below, so the skip limits must not
			// apply here.
			const double interval = frameskip2frameinterval(0, 1);
			const double h = interval > 0 ? roundedto100ns(1 / interval) : 0;
			if (h <= p) {
				skip = frameskip_min;
			} else {
				const double q = h / p;
				// Picks the smallest skip whose rate does not exceed the wish. With 50 per second
				// at skip 0, a wish of 20 gives q = 2.5 and skip 2 (16.7 per second); a wish of 25
				// gives q = 2 and skip 1, exactly 25.
				skip = q == floor(q) ? q - 1 : ceil(q) - 1;
				skip = clampto(skip, frameskip_min, frameskip_max);
			}
		}
	}
	return m_grabber->set_zeloprop_value(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER, skip);
}

/*
 * Queries: which value a write of v would give.
 */

int viewiidc::on_query_propertyvalue_internalframerate(double &v, int option)
{
	// In this mode a rate can only be one that a skip count gives. A larger skip means a slower
	// rate, so the next lower rate is at c + 1 and the next higher at c - 1.
	if (frameskip_mode) {
		const double r = v;
		const int c = framerate2frameskip(r);
		if (option == 0) {
			v = 1 / frameskip2frameinterval(c, 0);
		} else if (option == QUERY_NEAREST) {
			const double up = frameskip2frameinterval(c + 1, 0) - 1 / r;
			const double down = 1 / r - frameskip2frameinterval(c - 1, 0);
			v = 1 / frameskip2frameinterval(up > down ? c - 1 : c + 1, 0);
		} else if (option == QUERY_TOLERANT) {
			return ZELOERR_NOTIMPLEMENT;
		} else if ((unsigned)option < 0x1000000u) {
			v = 1 / frameskip2frameinterval(c + 1, 0);
		} else {
			// Checked here because frameskip2frameinterval would clamp the skip and return the
			// present rate as if it were a higher one.
			if (c - 1 < frameskip_min)
				return ZELOERR_OUTOFRANGE;
			v = 1 / frameskip2frameinterval(c - 1, 0);
		}
		return 1;
	}
	if (!opt_reapply_exposure)
		return ZELOERR_NOTIMPLEMENT;
	zelo_property *p = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	if (p == nullptr)
		return ZELOERR_NOTIMPLEMENT;
	const double r = v, step = p->get_valuestep();
	// a is the wish after the property's rounding, b the same for one step less; the two are the
	// candidates for the choices below.
	double a = r, b = r - step;
	update_propertyvalue_autorounding(p, a);
	update_propertyvalue_autorounding(p, b);
	if (option == 0) {
		v = a;
	} else if (option == QUERY_NEAREST) {
		v = r - b < a - r ? b : a;
	} else if (option == QUERY_TOLERANT) {
		// A wish that lies above b by no more than the tolerance is taken as b. For b = 10 the
		// limit is about 10.0000036.
		v = r > b * (1 + QUERY_TOLERANCE) ? a : b;
	} else if ((unsigned)option < 0x1000000u) {
		double lower = r - step;
		update_propertyvalue_autorounding(p, lower);
		v = lower;
	} else {
		double higher = r + step;
		// The limit is tested before rounding, so going up from the top of the range is an error
		// and not a repeat of the maximum.
		if (higher > p->get_valuemax())
			return ZELOERR_OUTOFRANGE;
		update_propertyvalue_autorounding(p, higher);
		v = higher;
	}
	return 1;
}

int viewiidc::on_query_propertyvalue_internalframeinterval(double &v, int option)
{
	if (frameskip_mode) {
		const double x = v;
		// Rounded up, unlike the rate query, so the interval given is not shorter than the one
		// asked for unless the largest skip cuts it off.
		const int d = frameinterval2frameskip(x, 1);
		if (option == 0) {
			v = frameskip2frameinterval(d, 0);
		} else if (option == QUERY_NEAREST) {
			const double up = frameskip2frameinterval(d + 1, 0) - x;
			const double down = x - frameskip2frameinterval(d - 1, 0);
			v = frameskip2frameinterval(up > down ? d - 1 : d + 1, 0);
		} else if (option == QUERY_TOLERANT) {
			return ZELOERR_NOTIMPLEMENT;
		} else if ((unsigned)option < 0x1000000u) {
			// Skip d - 1 may fall below the smallest skip; the clamp in frameskip2frameinterval
			// then yields the shortest interval.
			v = frameskip2frameinterval(d - 1, 0);
		} else {
			if (d + 1 > frameskip_max)
				return ZELOERR_OUTOFRANGE;
			v = frameskip2frameinterval(d + 1, 0);
		}
		return 1;
	}
	if (!opt_reapply_exposure)
		return ZELOERR_NOTIMPLEMENT;
	zelo_property *rate = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	if (rate == nullptr || interval == nullptr)
		return ZELOERR_NOTIMPLEMENT;
	const double x = v, step = rate->get_valuestep();
	const double f = get_actualframerate_from_interval(x);
	if (f <= 0)
		return ZELOERR_OUTOFRANGE;
	// The steps are even in rate, not in time, so neighbouring intervals are found through the
	// rate. For f = 10 and step 0.5 they are 0.1 s and 1 / 9.5 = 0.105 s. If one step less would
	// reach 0, i2 falls back to i1.
	const double i1 = 1 / f, i2 = f - step > 0 ? 1 / (f - step) : i1;
	if (option == 0) {
		v = i1;
	} else if (option == QUERY_NEAREST) {
		v = x - i2 < i1 - x ? i2 : i1;
	} else if (option == QUERY_TOLERANT) {
		v = i2 * (1 + QUERY_TOLERANCE) >= x ? i2 : i1;
	} else if ((unsigned)option < 0x1000000u) {
		v = 1 / (f + step);
	} else {
		// The first test must come first: it keeps the division away from a rate of 0.
		if (f - step <= 0 || 1 / (f - step) > interval->get_valuemax())
			return ZELOERR_OUTOFRANGE;
		v = 1 / (f - step);
	}
	return 1;
}

/*
 * The group.
 */

int viewiidc::update_properties_synchronoustiming(int values, int attributes)
{
	// The attribute pass sets ranges and skip limits that the value pass uses, so it runs first.
	// The invalid exposure part at the end runs for either kind of call.
	if (!values && !attributes)
		return 1;
	zelo_property *readoutp = prop(ZELO_IDPROP_TIMINGREADOUTTIME);
	zelo_property *cyclic = prop(ZELO_IDPROP_TIMINGCYCLICTRIGGERPERIOD);
	zelo_property *blanking = prop(ZELO_IDPROP_TIMINGMINTRIGGERBLANKING);
	zelo_property *mininterval = prop(ZELO_IDPROP_TIMINGMINTRIGGERINTERVAL);
	zelo_property *timingexp = prop(ZELO_IDPROP_TIMINGEXPOSURE);
	zelo_property *skipp = prop(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER);
	zelo_property *integout = prop(ZELO_IDPROP_TIMINGINTEGOUT);
	zelo_property *ratep = prop(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *intervalp = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	zelo_property *linerate = prop(ZELO_IDPROP_INTERNALLINERATE);
	zelo_property *preferred = prop(ZELO_IDPROP_INTERNALPREFERREDFRAMERATE);
	zelo_property *behavior = prop(ZELO_IDPROP_INTERNALPREFERREDFRAMERATEBEHAVIOR);
	zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	const bool area = is_sensormode_area() || is_sensormode_splitview();
	// True when frames follow one another without a trigger for each. It decides between the frame
	// or line rate and the figures about trigger spacing.
	const bool I = is_triggersource_internal() || is_triggermode_start();
	const double B = get_sensormode_linebundleheight();
	const int integ = m_opening ? getvalue_timing_integout() : 0;
	double R = 0;
	const bool readoutok = iidc_getframereadouttime(R) >= 0;
	// An unknown readout time enters the sums below as 0.
	if (!readoutok)
		R = 0;

	if (attributes) {
		for (zelo_property *q : { readoutp, cyclic, blanking, timingexp })
			if (q != nullptr)
				q->set_attribute(0x14000);
		if (!mintriggerinterval_by_model && mininterval != nullptr)
			mininterval->set_attribute(0x14000);
		int support = 0;
		if (timingexp != nullptr && m_grabber->iidc_getsupporttimingexposure(support) >= 0) {
			array_long list;
			// Bit k of the mask offers value k + 1: a mask of 0x5 offers 1 and 3.
			for (int k = 0; k < 5; k++)
				if (support & (1 << k))
					list.append(k + 1);
			timingexp->reset_support();
			timingexp->support_modearray(list);
		}
		double min = 0, max = 0, step = 0, def = 0;
		if ((m_opening || area) && handling != nullptr && handling->is_support(6) &&
		    m_grabber->get_zeloprop_attr(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER, min, max, step, def) >= 0) {
			if (m_opening) {
				if (preferred != nullptr)
					preferred->set_attribute(0x830000);
				if (behavior != nullptr) {
					behavior->reset_support();
					behavior->support_mode(2);
					behavior->set_attribute(0x10000);
				}
			}
			// The limits must be stored before the range of the preferred rate is worked out,
			// because frameskip2frameinterval clamps to them. frameskip_mode then makes the
			// queries and writes of rate and interval work with skip counts.
			frameskip_min = min;
			frameskip_max = max;
			frameskip_step = step;
			frameskip_default = def;
			frameskip_mode = 1;
			if (preferred != nullptr) {
				preferred->set_attribute_busylocked();
				// The largest skip gives the slowest rate. With a 20 ms unit and skips 0 to 9 the
				// range is 5 to 50 per second.
				const double slow = frameskip2frameinterval((int)frameskip_max, 0);
				const double fast = frameskip2frameinterval((int)frameskip_min, 0);
				if (slow > 0 && fast > 0)
					preferred->support_range(roundedto100ns(1 / slow), roundedto100ns(1 / fast), 1e-6);
				const bool eff = effective(handling) && handling->get_value(0) == 6;
				preferred->set_effective(eff);
				if (behavior != nullptr)
					behavior->set_effective(eff);
			}
		}
		if (area || m_opening) {
			for (zelo_property *q : { ratep, intervalp })
				if (q != nullptr)
					q->set_attribute(0x14000);
			int flags = 0;
			double emin = 0, emax = 0, estep = 0, edef = 0;
			get_exposuretime_range(flags, emin, emax, estep, edef);
			// Without the camera's frame-rate feature the interval range comes from the exposure
			// range. Method 5 also allows for a readout longer than the longest exposure; method 1
			// with trigger handling 6 stretches the maximum by the skip count, so 10 s with up to
			// 9 skipped frames gives 100 s.
			if (!opt_reapply_exposure) {
				double M = emax;
				if (framereadout_method == 5)
					M = R > emax ? R : emax;
				else if (framereadout_method == 1 && effective(handling) && handling->get_value(0) == 6)
					M = (frameskip_max + 1) * emax;
				if (intervalp != nullptr)
					intervalp->support_range(emin, M, estep);
			} else {
				int fflags = 0;
				double fmin = 0, fmax = 0, fstep = 0, fdef = 0;
				if (m_grabber->iidc_getfeatureinfo(256, fflags, fmin, fmax, fstep, fdef) >= 0) {
					for (zelo_property *q : { ratep, intervalp }) {
						if (q == nullptr)
							continue;
						if (fflags & 0x2)
							q->add_attribute(0x820000);
						else
							q->remove_attribute(0x820000);
					}
					if (framerate_step_override && framerate_step > 0)
						fstep = framerate_step;
					if (ratep != nullptr)
						ratep->support_range(fmin, fmax, fstep);
					// The interval range is the rate range turned round: 2 to 50 per second become
					// 0.02 to 0.5 s. The step is 0 because even steps in rate are uneven in time.
					if (intervalp != nullptr && fmin > 0 && fmax > 0)
						intervalp->support_range(1 / fmax, 1 / fmin, 0);
				}
			}
		}
		if (is_sensormode_tdi() || is_sensormode_line() || (m_opening && is_support_sensormode_tdi())) {
			int fflags = 0;
			double fmin = 0, fmax = 0, fstep = 0, fdef = 0;
			if (B > 0 && linerate != nullptr &&
			    m_grabber->iidc_getfeatureinfo(256, fflags, fmin, fmax, fstep, fdef) >= 0) {
				// Here feature 256 counts bundles, so the line rate is the feature times the
				// bundle height: 1000 with 4 lines is 4000. A camera with equal limits gets the
				// fixed attribute.
				linerate->set_attribute(fmin == fmax ? 0x14000 : 0x434000);
				linerate->support_range(fmin * B, fmax * B, fstep * B);
			}
		}
		if (m_opening && integ != 0 && integout != nullptr) {
			integout->set_attribute(0x14000);
			integout->reset_support();
			integout->support_mode(integ);
			integout->set_effective(1);
		}
		// These go by the sensor mode and trigger of the moment: frame rate and interval need a
		// free run in area or split view, the line rate a free run in the other modes, and the
		// trigger spacing figures a triggered camera.
		if (cyclic != nullptr)
			cyclic->set_effective(area);
		if (blanking != nullptr)
			blanking->set_effective(!I);
		if (!mintriggerinterval_by_model && mininterval != nullptr)
			mininterval->set_effective(!I);
		for (zelo_property *q : { ratep, intervalp })
			if (q != nullptr)
				q->set_effective(I && area);
		if (linerate != nullptr)
			linerate->set_effective(I && !area);
	}

	if (values) {
		if (readable(preferred)) {
			// A preferred rate set by the user is applied again, since exposure or readout may
			// have changed and the same rate then needs another skip. The 0 means the value held
			// by the property. While opening, or without such a wish, the property starts at its
			// maximum.
			if (!m_opening && preferred->get_userset_lastvalue() != 0) {
				update_internal_maximumframerate(0);
			} else {
				preferred->set_value(preferred->get_valuemax(), 0, 1);
				if (behavior != nullptr)
					behavior->set_value(2, 0, 1);
			}
		}
		if (readoutp != nullptr)
			readoutp->set_value(R, 0, 1);
		double F = 0;
		// 0 means the grabber gave no interval; the cases below then work it out from exposure and
		// readout.
		if (m_grabber->get_zeloprop_value(ZELO_IDPROP_INTERNALFRAMEINTERVAL, F) < 0)
			F = 0;
		double b = 0;
		if (iidc_gettriggerblanking(b) >= 0 && blanking != nullptr)
			blanking->set_value(b, 0, 1);
		double v = 0;
		if (readable(skipp) && m_grabber->get_zeloprop_value(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER, v) >= 0) {
			// While the skip count is not in effect, the shown value does not drop below the one
			// the user set last.
			if (!effective(skipp) && v < skipp->get_userset_lastvalue())
				v = skipp->get_userset_lastvalue();
			skipp->set_value(v, 0, 1);
		}
		double minimum = 0;
		if (area || is_prop_sensormode_cornerreadout()) {
			double e = 0;
			if (!is_exposuretime_effective() || get_iidcfeaturevalue(14, e) < 0)
				e = 0;
			int k = 0;
			m_grabber->iidc_gettimingexposure(k);
			// Value 3 depends on the trigger, so it is settled as 1 or 2 first. A free run gives 2
			// unless the trigger handling is 1; an external trigger gives 2 when the trigger
			// active value is 3; the rest gives 1.
			if (k == 3) {
				if (effective(handling) && handling->get_value(0) == 1 && I)
					k = 1;
				else if (I)
					k = 2;
				else if (is_triggersource_external() && value_of(ZELO_IDPROP_TRIGGERACTIVE, 0) == 3)
					k = 2;
				else
					k = 1;
			}
			double Fp, period;
			int shown;
			if (k == 2) {
				// Exposure and readout overlap, so the longer of the two sets the interval. With
				// 20 ms readout, 30 ms exposure and 1 ms blanking, triggers must be at least 31 ms
				// apart.
				Fp = F != 0 ? F : (R > e ? R : e);
				period = R;
				shown = 2;
				minimum = Fp + b;
			} else if (k == 4) {
				Fp = F;
				if (F == 0) {
					double t = 0;
					// The readout time stands in for a transfer time that is missing or 0.
					if (iidc_gettransfertime(t) < 0 || t == 0)
						t = R;
					const double active = value_of(ZELO_IDPROP_TRIGGERACTIVE, 0);
					const double ie = invalidexposure_minimum + e;
					// With external trigger active 1 or 2, the exposure and its least invalid part
					// must also fit before the transfer. For R = 20 ms, ie = 10 ms and t = 1 ms
					// the interval is 21 ms.
					if (is_triggersource_external() && (active == 1 || active == 2))
						Fp = (R > ie ? R : ie) + t;
					else
						Fp = t;
				}
				period = 0;
				shown = 3;
				minimum = Fp + b;
			} else {
				// Exposure and readout follow one another, so their times add up: 10 ms and 20 ms
				// give 30 ms. The least trigger interval uses that sum even when the grabber
				// reports an interval of its own.
				Fp = F != 0 ? F : e + R;
				period = 0;
				shown = 1;
				minimum = e + R + b;
			}
			if (cyclic != nullptr)
				cyclic->set_value(period, 0, 1);
			if (timingexp != nullptr)
				timingexp->set_value(shown, 0, 1);
			if (ratep != nullptr && Fp > 0)
				ratep->set_value(1 / Fp, 0, 1);
			if (intervalp != nullptr)
				intervalp->set_value(Fp, 0, 1);
		} else if (is_sensormode_line()) {
			if (timingexp != nullptr)
				timingexp->set_value(0, 0, 1);
			minimum = 0;
		} else {
			double line = 0;
			if (linerate != nullptr && m_grabber->iidc_getfeaturevalue(256, line) >= 0)
				linerate->set_value(B * line, 0, 1);
			if (timingexp != nullptr)
				timingexp->set_value(5, 0, 1);
			int fflags = 0;
			double fmin = 0, fmax = 0, fstep = 0, fdef = 0;
			if (readable_is(ZELO_IDPROP_SENSORMODETDIEXPOSURE, 3)) {
				if (get_iidcfeatureinfo(14, fflags, fmin, fmax, fstep, fdef) >= 0)
					minimum = fmin + b;
			} else if (m_grabber->iidc_getfeatureinfo(256, fflags, fmin, fmax, fstep, fdef) >= 0 && B > 0) {
				minimum = fmin / B + b;
			}
		}
		if (readable(mininterval))
			mininterval->set_value(minimum, 0, 1);
		if (m_opening && integ != 0 && integout != nullptr)
			integout->set_value(integ, 0, 1);
	}

	if (invalidexposure_method == 1) {
		zelo_property *delay = prop(ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY);
		zelo_property *invalid = prop(ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD);
		zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
		// Read from the property, so after a value pass this is the fresh readout time.
		const double D = value_of(ZELO_IDPROP_TIMINGREADOUTTIME, 0);
		zelo_property *global = prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
		const bool G = readable(global) && global->get_value(0) != 3 && is_trigger_globalexposure_effective();
		if (m_opening) {
			for (zelo_property *q : { delay, invalid })
				if (q != nullptr)
					q->set_attribute(0x14000);
			if (delay != nullptr)
				delay->support_range(0, D);
		}
		// Without global exposure the delay is the whole readout time; with it, or with no readout
		// time, it is 0.
		if (readable(delay))
			delay->set_value(D > 0 && !G ? D : 0, 0, 1);
		if (readable(invalid)) {
			if (G || D <= 0) {
				invalid->support_range(0, 0);
				invalid->set_value(0, 0, 1);
			} else if (exposure != nullptr) {
				invalid->support_range(invalidexposure_minimum, D - exposure->get_valuemin(),
						       exposure->get_valuestep());
				// The part of the readout that the exposure does not cover. With 20 ms readout, a
				// 15 ms exposure leaves 5 ms; a 30 ms exposure leaves less than nothing and is
				// raised to the minimum.
				const double rest = D - exposure->get_value(0);
				invalid->set_value(rest > invalidexposure_minimum ? rest : invalidexposure_minimum, 0, 1);
			}
		}
	}
	return 1;
}

// The request goes to the grabber or camera first, and the property takes the value only if that
// succeeded; an error return leaves it as it was.
int viewiidc::set_propertyvalue_synchronoustiming(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_TIMINGFRAMESKIPNUMBER:
		r = m_grabber->set_zeloprop_value(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER, v);
		if (r < 0)
			return r;
		raise_groups(0x10000, 0x10000);
		break;
	case ZELO_IDPROP_INTERNALPREFERREDFRAMERATE:
		// A limit value makes update_internal_maximumframerate pick the smallest or largest skip
		// directly.
		v = clampto(v, p->get_valuemin(), p->get_valuemax());
		r = update_internal_maximumframerate(v);
		if (r < 0)
			return r;
		raise_groups(0x10000, 0x10000);
		break;
	case ZELO_IDPROP_INTERNALLINERATE: {
		const double B = get_sensormode_linebundleheight();
		if (B <= 0)
			return ZELOERR_INVALIDPARAM;
		// Undoes the scaling by bundle height done for the range: a line rate of 4000 with 4 lines
		// is sent as 1000.
		r = set_iidcfeaturevalue(256, v / B);
		if (r < 0)
			return r;
		raise_groups(0x2004, 0x2004);
		break;
	}
	case ZELO_IDPROP_INTERNALFRAMERATE:
	case ZELO_IDPROP_INTERNALFRAMEINTERVAL: {
		const bool israte = p->get_id() == ZELO_IDPROP_INTERNALFRAMERATE;
		if (frameskip_mode) {
			// The two conversions round to opposite sides: a rate wish is cut to the faster skip,
			// an interval wish is raised to the longer one.
			const int skip = israte ? framerate2frameskip(v) : frameinterval2frameskip(v, 1);
			r = m_grabber->set_zeloprop_value(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER, skip);
			if (r < 0)
				return r;
			raise_groups(0x10000, 0x10000);
		} else if (opt_reapply_exposure) {
			// An interval is sent as its inverse, so 0 must be turned away before the division.
			if (v <= 0)
				return ZELOERR_INVALIDPARAM;
			r = set_iidcfeaturevalue(256, israte ? v : 1 / v);
			if (r < 0)
				return r;
			raise_groups(0x10004, 0x10004);
		} else {
			return ZELOERR_UNREACH;
		}
		break;
	}
	default:
		return ZELOERR_UNREACH;
	}
	// Stores the value as asked (after the clamp for the preferred rate), not the one the chosen
	// skip count really gives.
	p->set_value(v, 0, 1);
	return r;
}
