/*
 * The GenICam view's property model: the refresh cycle over the pending
 * value and capability masks, the capability words, the default setup after
 * opening, the write dispatch by group, the queries of exposure time and
 * line rate on the camera's grids, the inquiries of volatile values, and the
 * capture mode with its calibration properties (the ALU group).
 */
#include "viewgenicam.h"

#include <math.h>
#include <string.h>

#include <utility>

#include "grabbase3.h"
#include "properties.h"
#include "property.h"
#include "qMisc.h"
#include "zeloerr.h"

namespace {

// The same bits serve as masks in the two words of m_groupupdate and as the group number a
// property reports. A group added here therefore needs a part() call in on_update_properties as
// well as a case in the switches over get_group().
enum : uint32_t {
	GROUP_SENSORMODE = 0x1,
	GROUP_TRIGGER = 0x2,
	GROUP_EXPOSURE = 0x4,
	GROUP_SENSORCOOLER = 0x80,
	GROUP_CONTRASTENHANCE = 0x100,
	GROUP_READOUTAREA = 0x400,
	GROUP_ALU = 0x1000,
	GROUP_OUTPUTDATAMODE = 0x2000,
	GROUP_SYNCHRONOUSTIMING = 0x10000,
	GROUP_IMAGEINFORMATION = 0x20000,
	GROUP_SYSTEM = 0x40000,
};

// A null pointer counts as not readable, so the result of prop() can be passed in unchecked.
bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE);
}

bool writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE);
}

// The fallback stands in both for a property that is absent and for one that cannot be read. The
// stored double is cut to an int.
int value_of(const zelo_property *p, int fallback)
{
	return readable(p) ? (int)p->get_value(0) : fallback;
}

// Two values of a grid are the same choice when they differ by rounding only.
bool tie(double a, double b, double step)
{
	// The bound scales with the step: on a grid of step 5, two distances count as equal when they
	// differ by at most 5e-9.
	return fabs(a - b) <= fabs(step) * 1e-9;
}

// A list min, min + step, ... up to max (empty unless max >= min, step > 0).
void page_list(array_long &list, double min, double max, double step)
{
	// Written as negated comparisons so that a NaN limit or step also ends in an empty list.
	if (!(max >= min) || !(step > 0))
		return;
	// The 1e-9 keeps the last entry when the quotient lands a hair below a whole number. With min
	// 0, max 3 and step 1, n is 3 and the list is 0, 1, 2, 3.
	const double n = floor((max - min) / step + 1e-9);
	// Stops after 4096 entries, however fine the step is.
	for (double i = 0; i <= n && i < 4096; i++)
		list.append((int)(min + i * step));
}

// The powers of two 1, 2, 4, ... up to max (empty when max < 1).
void power_list(array_long &list, double max)
{
	// p is 64 bits wide so that the doubling after 0x40000000 cannot overflow, while the second
	// bound keeps the appended values within int. A max of 100 gives 1, 2, 4, ... 64.
	for (long long p = 1; p <= max && p <= 0x40000000LL; p *= 2)
		list.append((int)p);
}

} // namespace

/*
 * Refresh cycle.
 */

int viewgenicam::on_update_properties()
{
	// Runs before the masks are copied, so a group marked up to this point is served in this same
	// cycle.
	take_finished_calibration();
	uint32_t values = m_groupupdate[0];
	uint32_t capabilities = m_groupupdate[1];
	// While the view opens the pending bits do not matter: either every group is set up in full,
	// or, in factory mode, none is.
	if (m_opening) {
		if (m_genicamoption & GENICAMOPT_FACTORYMODE) {
			// The camera is left alone: a fixed 640 x 480 8-bit image.
			values = capabilities = 0;
			zelo_property *colortype = prop(ZELO_IDPROP_COLORTYPE);
			zelo_property *bits = prop(ZELO_IDPROP_BITPERCHANNEL);
			if (colortype != nullptr) {
				colortype->set_attribute(0x210000);
				colortype->reset_support();
				colortype->support_mode(1);
			}
			if (bits != nullptr) {
				bits->set_attribute(0x210000);
				bits->reset_support();
				bits->support_mode(8);
			}
			// The entry with id 0 ends the table. The frame size is 640 * 480 at one byte per
			// pixel, 307200.
			const struct {
				int id;
				int value;
			} fixed[] = {
				{ ZELO_IDPROP_IMAGEWIDTH, 640 },      { ZELO_IDPROP_IMAGEHEIGHT, 480 },
				{ ZELO_IDPROP_IMAGEROWBYTES, 640 },   { ZELO_IDPROP_IMAGEFRAMEBYTES, 307200 },
				{ ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0 }, { 0, 0 },
			};
			for (int i = 0; fixed[i].id != 0; i++) {
				zelo_property *p = prop(fixed[i].id);
				if (p == nullptr)
					continue;
				p->set_attribute(0x14000);
				p->support_longrange(fixed[i].value, fixed[i].value, 1);
			}
		} else {
			values = capabilities = 0xFFFFFFFF;
		}
	}
	// Cleared before the updates run, not after them. A group that an update marks on the way
	// stays pending for the next cycle instead of being wiped, and the trigger test at the end
	// depends on this too.
	m_groupupdate[0] = m_groupupdate[1] = 0;

	// The group argument may hold several bits, and one match is enough. The flags come out as 0
	// or 1.
	auto part = [&](uint32_t group, int &v, int &c) {
		v = (values & group) ? 1 : 0;
		c = (capabilities & group) ? 1 : 0;
	};
	int v = 0, c = 0;
	part(GROUP_SENSORMODE, v, c);
	update_properties_sensormode(v, c);
	part(GROUP_TRIGGER, v, c);
	update_properties_trigger(v, c);
	part(GROUP_EXPOSURE, v, c);
	update_properties_exposure(v, c);
	part(GROUP_SENSORCOOLER, v, c);
	update_properties_sensorcooler(v, c);
	part(GROUP_CONTRASTENHANCE, v, c);
	update_properties_contrastenhance(v, c);
	part(GROUP_OUTPUTDATAMODE, v, c);
	update_properties_outputdatamode(v, c);
	// The readout area must come before the image information, which works out its capture areas
	// from the sub-array properties set here.
	part(GROUP_READOUTAREA, v, c);
	update_properties_readoutarea(v, c);
	part(GROUP_ALU, v, c);
	update_properties_alu(v, c);
	part(GROUP_IMAGEINFORMATION, v, c);
	update_properties_imageinformation(v, c);
	// The timing properties are also refreshed when only the exposure group is pending.
	part(GROUP_SYNCHRONOUSTIMING | GROUP_EXPOSURE, v, c);
	update_properties_synchronoustiming(v, c);
	part(GROUP_SYSTEM, v, c);
	update_properties_system(v, c);

	// Both words were zeroed above, so a trigger bit found here was set during this very pass. The
	// capability words depend on the trigger choices and are built again.
	if (m_groupupdate[1] & GROUP_TRIGGER)
		update_capabilities();
	// The lost-frame count the grabber-backed view keeps.
	viewgrab::on_update_properties();
	return 1;
}

/*
 * Capability words.
 */

int viewgenicam::update_capabilities()
{
	// The words are rebuilt from zero, because the code below only adds bits and a choice that has
	// gone would otherwise stay advertised.
	m_capability_functions[0] = 0;
	m_capability_datatype = 0;
	m_capability_bitstype = 0;
	m_capability_directio_type = 0;
	// Factory mode answers without asking for trigger, binning or pixel format.
	if (m_genicamoption & GENICAMOPT_FACTORYMODE) {
		if (is_support_directio_highoffset())
			m_capability_directio_type = 0x3000002;
		return 1;
	}

	array_long sources, modes, actives;
	if (get_support_triggerparam(sources, modes, actives) && sources.count() > 0) {
		// The bits 0x30000 are added only if source 2 brought at least one of its own bits. With
		// sources 2 and 3, mode 6 and actives 1 and 2, f becomes 0x40000 + 0x300 + 0x30000 +
		// 0x1000 = 0x71300.
		uint32_t f = 0;
		if (sources.contains(2)) {
			if (modes.contains(6))
				f |= 0x40000;
			if (actives.contains(1))
				f |= 0x100;
			if (actives.contains(2))
				f |= 0x200;
			if (actives.contains(3))
				f |= 0x800000;
			if (f != 0)
				f |= 0x30000;
		}
		if (sources.contains(3))
			f |= 0x1000;
		m_capability_functions[0] |= f;
	}
	// Set whether or not trigger choices were found.
	m_capability_functions[0] |= 0x100000;
	// The 0 asks for the binning word alone and leaves the BINNING property as it is, so this
	// method can be called outside a readout-area update.
	update_capability_binning(0);

	if (is_support_genicamvalue("PixelFormat", "Mono16"))
		m_capability_datatype |= 2;
	m_capability_bitstype = 1;

	if (is_support_directio_user())
		m_capability_directio_type |= 0x3000001;
	if (is_support_directio_highoffset())
		m_capability_directio_type |= 0x3000002;

	m_capability_auxdata_type = 0;
	// The two values read are not used. What counts is that both reads succeed.
	double v = 0;
	if (is_support_auxdata() && read_property(ZELO_IDPROP_AUXDATABUFFERCOUNT, v) &&
	    read_property(ZELO_IDPROP_AUXDATABUFFERSIZE, v))
		m_capability_auxdata_type = 0x3000001;

	if (m_grabber->is_support_timestamp()) {
		m_capability_capflag = 1;
		// Only the success of the call matters here, not the timing it returns.
		int timing = 0;
		if (get_timestamp_timing(timing))
			m_capability_capflag |= 2;
	}
	update_capability_bufproctype();
	return 1;
}

/*
 * Default setup after opening.
 */

int viewgenicam::setup_default_propertyvalues()
{
	// The bundle limits and the height of 128 lines are in place before the two base calls, so
	// whatever these derive from the bundle height starts from 128. Without sensor mode 3, or in
	// factory mode, the bundle members are left alone.
	array_long modes;
	if (!(m_genicamoption & GENICAMOPT_FACTORYMODE) && get_support_sensormode(modes) && modes.contains(3)) {
		m_linebundle_min = 8;
		m_linebundle_max = 0x10000;
		m_linebundle_step = 1;
		m_linebundle_value = 128;
		set_linebundleheight(128);
	}
	viewbase::update_properties();
	return viewbase::setup_default_propertyvalues();
}

/*
 * Writes.
 */

int viewgenicam::on_set_propertyvalue(zelo_property *p, int channel, double value)
{
	// A write passes three stages: the value is limited, the handler of the property's group
	// accepts or refuses it, and only an accepted value goes on to the grabber-backed view.
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	// This limits the value to the two ends of the range. It does not move it onto the step grid.
	if (p->get_attribute() & ZPROP_ATTR_AUTOROUNDING) {
		if (value > p->get_valuemax())
			value = p->get_valuemax();
		else if (value < p->get_valuemin())
			value = p->get_valuemin();
	}
	int r;
	switch ((uint32_t)p->get_group()) {
	case GROUP_SENSORMODE:
		r = set_propertyvalue_sensormode(p, channel, value);
		break;
	case GROUP_TRIGGER:
		r = set_propertyvalue_trigger(p, value);
		break;
	case GROUP_EXPOSURE:
		r = set_propertyvalue_exposure(p, channel, value);
		break;
	case GROUP_SENSORCOOLER:
		r = set_propertyvalue_sensorcooler(p, value);
		break;
	case GROUP_CONTRASTENHANCE:
		r = set_propertyvalue_contrastenhance(p, channel, value);
		break;
	case GROUP_READOUTAREA:
		r = set_propertyvalue_readoutarea(p, channel, value);
		break;
	case GROUP_ALU:
		r = set_propertyvalue_alu(p, value);
		break;
	case GROUP_OUTPUTDATAMODE:
		r = set_propertyvalue_outputdatamode(p, value);
		break;
	case GROUP_SYNCHRONOUSTIMING:
		r = set_propertyvalue_synchronoustiming(p, value);
		break;
	case GROUP_IMAGEINFORMATION:
		r = set_propertyvalue_imageinformation(p, value);
		break;
	case GROUP_SYSTEM:
		r = set_propertyvalue_system(p, value);
		break;
	// A property of a group without a handler cannot be written through this view.
	default:
		r = ZELOERR_UNREACH;
		break;
	}
	// A refusal ends the write here, so the base class does not see a value the group's handler
	// rejected.
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(p, channel, value);
}

/*
 * Queries.
 */

int viewgenicam::on_query_propertyvalue(zelo_property *p, double &value, int option)
{
	// These two are answered from the grid the camera reports. The other properties, and a null
	// pointer, are left to the base view.
	if (p != nullptr && p->get_id() == ZELO_IDPROP_EXPOSURETIME)
		return on_query_propertyvalue_exposuretime(value, option);
	if (p != nullptr && p->get_id() == ZELO_IDPROP_INTERNALLINERATE)
		return on_query_propertyvalue_internallinerate(value, option);
	return viewbase::on_query_propertyvalue(p, value, option);
}

namespace {

// The camera's grid of values min + i * step, i = 0 .. N.
struct grid {
	double min, max, step;
	// Index of the last point, so the grid has n + 1 points. The members hold nothing usable until
	// build() has returned 1.
	int n;
	// Computed from min each time rather than by repeated addition, so rounding errors do not pile
	// up along the grid.
	double at(int i) const { return min + i * step; }

	int build(double lo, double hi, double st)
	{
		min = lo;
		max = hi;
		step = st;
		if (!(step > 0) || !(max >= min))
			return 0;
		// Rounded to the nearest count because the quotient can fall just short: 0.3 / 0.1 comes
		// out slightly below 3 in double arithmetic, and a plain floor would lose the last point.
		const double count = floor((max - min) / step + 0.5);
		// The limit leaves room for i to reach n + 1 in the search loops without overflowing an
		// int.
		if (count > 0x7FFFFFFE)
			return 0;
		n = (int)count;
		return 1;
	}

	// The smallest i whose value is at or above `target`; n when none is.
	int smallest_atleast(double target) const
	{
		// The division gives a starting index, which the two loops then correct against at(),
		// since the quotient may be off by one through rounding. With min 10, step 5 and target 22
		// the guess is 2 (value 20) and the second loop moves it to 3 (value 25).
		double guess = floor((target - min) / step);
		// The guess is limited while still a double, since converting one outside the int range
		// would be undefined.
		int i = guess < 0 ? 0 : guess > n ? n : (int)guess;
		while (i > 0 && at(i - 1) >= target)
			i--;
		while (i <= n && at(i) < target)
			i++;
		return i > n ? n : i;
	}

	int smallest_atleast_single(float target) const
	{
		// Compares after narrowing to float. On a fine grid several neighbouring points can narrow
		// to the same float, and the scan from the bottom returns the first of them. The cost
		// grows with the size of the grid.
		for (int i = 0; i <= n; i++) {
			if ((float)at(i) >= target)
				return i;
		}
		return n;
	}
};

// The top byte of the option selects the kind of query and the lower 24 bits are masked off. Zero
// rounds up, 0x80 and 0x81 take these two constants, and other bytes are signed step counts: 0x01
// is one point up, 0xFF one point down.
const uint32_t OPTION_NEAREST = 0x80000000u;
const uint32_t OPTION_NEAREST_SINGLE = 0x81000000u;

} // namespace

int viewgenicam::on_query_propertyvalue_exposuretime(double &value, int option)
{
	double min = 0, max = 0, step = 0;
	grid g;
	// A camera that reports no range, or one that build() rejects, has no grid to round to, and
	// value is left as it came.
	if (!get_support_expousretime(min, max, step) || !g.build(min, max, step))
		return ZELOERR_NOTSUPPORT;
	const uint32_t opt = (uint32_t)option & 0xFF000000u;

	if (opt == OPTION_NEAREST_SINGLE) {
		// The limits are compared as floats too, so a caller that keeps its value in single
		// precision gets the end points for the narrowed min and max.
		const float fv = (float)value;
		if (fv < (float)g.min)
			value = g.min;
		else if (fv >= (float)g.max)
			value = g.at(g.n);
		else
			value = g.at(g.smallest_atleast_single(fv));
		return 1;
	}

	// The search target is lowered by a thousandth of a step, so a value a hair above a grid point
	// still selects it. With min 10 and step 5, 20.003 gives index 2 (value 20), while 20.01 gives
	// index 3 (value 25).
	int i;
	if (value < g.min)
		i = 0;
	else if (value >= g.max)
		i = g.n;
	else
		i = g.smallest_atleast(value - g.step / 1000);

	if (opt == 0) {
		value = g.at(i);
	} else if (opt == OPTION_NEAREST) {
		if (i == 0) {
			value = g.min;
		} else {
			// i is the rounded-up index, so the value lies between these two points or beyond the
			// last one. On the grid 10, 15, 20, ... the value 22 is 2 from 20 and 3 from 25 and
			// becomes 20. At 22.5 the tie goes to the lower point.
			const double lo = g.at(i - 1), hi = g.at(i);
			const double dlo = fabs(value - lo), dhi = fabs(hi - value);
			value = dlo < dhi || tie(dlo, dhi, g.step) ? lo : hi;
		}
	} else {
		// The byte is signed and counts from the rounded-up index. On the same grid, 22 starts at
		// index 3, so +1 gives 30 and -1 gives 20. A move past either end is an error and leaves
		// value unchanged.
		const int k = (int)(int8_t)(opt >> 24);
		const long long moved = (long long)i + k;
		if (moved < 0 || moved > g.n)
			return ZELOERR_OUTOFRANGE;
		value = g.at((int)moved);
	}
	return 1;
}

int viewgenicam::on_query_propertyvalue_internallinerate(double &value, int option)
{
	// Refuses zero, negative numbers and NaN before the division.
	if (!(value > 0))
		return ZELOERR_INVALIDVALUE;
	// The camera's grid is one of line intervals, so the rate is turned into its reciprocal,
	// rounded there in reverse, and turned back. The caller's value is changed only on success.
	double interval = 1 / value;
	const int r = _on_query_propertyvalue_internallineinterval(interval, option, 1);
	if (r < 0)
		return r;
	// A grid that starts at 0 could return an interval of 0, which has no rate.
	if (!(interval > 0))
		return ZELOERR_INVALIDVALUE;
	value = 1 / interval;
	return r;
}

int viewgenicam::_on_query_propertyvalue_internallineinterval(double &value, int option, int reverse)
{
	double min = 0, max = 0, step = 0;
	grid g;
	if (!get_support_internallineinterval(min, max, step) || !g.build(min, max, step))
		return ZELOERR_NOTSUPPORT;
	const uint32_t opt = (uint32_t)option & 0xFF000000u;
	const bool single = opt == OPTION_NEAREST_SINGLE;
	const double tolerance = g.step / 1000;

	// up is the index of the point at or above the value in either direction of rounding. The
	// reverse branch further down starts from it and steps back where needed.
	int up;
	if (single) {
		const float fv = (float)value;
		up = fv < (float)g.min || (reverse && fv <= (float)g.min) ? 0
		     : fv >= (float)g.max			      ? g.n
								      : g.smallest_atleast_single(fv);
	} else {
		// In reverse an interval equal to min also counts as index 0, so the nearest query further
		// down does not look for a point below it.
		up = value < g.min || (reverse && value <= g.min) ? 0
		     : value >= g.max			       ? g.n
								       : g.smallest_atleast(value - tolerance);
	}
	if (!reverse) {
		// As the exposure grid: rounded up.
		if (opt == 0 || single) {
			value = g.at(up);
			return 1;
		}
		if (opt == OPTION_NEAREST) {
			if (up > 0) {
				const double lo = g.at(up - 1), hi = g.at(up);
				const double dlo = fabs(value - lo), dhi = fabs(hi - value);
				value = dlo < dhi || tie(dlo, dhi, g.step) ? lo : hi;
			} else {
				value = g.min;
			}
			return 1;
		}
		const long long moved = (long long)up + (int)(int8_t)(opt >> 24);
		if (moved < 0 || moved > g.n)
			return ZELOERR_OUTOFRANGE;
		value = g.at((int)moved);
		return 1;
	}

	// Reverse: an interval is rounded down, so that the rate it stands for
	// is rounded up.
	int i = up;
	// If the rounded-up point lies above the interval by more than the tolerance, the point before
	// it is taken. On the grid 10, 15, 20, 25 an interval of 22 has up = 3 (25) and ends at 2
	// (20). Index 0 stays, so an interval shorter than min gives the camera's highest rate.
	const bool exceeds = single ? (float)g.at(i) > (float)value : g.at(i) - value > tolerance;
	if (exceeds && i > 0)
		i--;
	if (opt == 0 || single) {
		value = g.at(i);
	} else if (opt == OPTION_NEAREST) {
		if (up == 0) {
			value = g.min;
		} else {
			// The candidate whose rate is nearer the asked rate; on a tie
			// the shorter interval (the higher rate).
			const double lo = g.at(up - 1), hi = g.at(up);
			// The distances are compared between rates, not intervals, and the two can disagree.
			// On the same grid an interval of 22.3 is nearer to 20, yet its rate 0.04484 is nearer
			// to 1/25 = 0.04 than to 1/20 = 0.05, so 25 is chosen.
			const double rate = 1 / value;
			const double dlo = fabs(1 / lo - rate), dhi = fabs(rate - 1 / hi);
			value = dlo < dhi || tie(dlo, dhi, 1 / lo - 1 / hi) ? lo : hi;
		}
	} else {
		// Next rate: the next shorter interval.
		const long long moved = (long long)i - (int)(int8_t)(opt >> 24);
		if (moved < 0 || moved > g.n)
			return ZELOERR_OUTOFRANGE;
		value = g.at((int)moved);
	}
	return 1;
}

/*
 * Inquiries of volatile values.
 */

int viewgenicam::on_inquire_propertyvalue(zelo_property *p, int)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	switch ((uint32_t)p->get_group()) {
	case GROUP_SENSORCOOLER:
		return inquire_propertyvalue_sensorcooler(p);
	case GROUP_ALU:
		return inquire_propertyvalue_alu(p);
	default:
		return ZELOERR_UNREACH;
	}
}

uint64_t viewgenicam::temperature_tick()
{
	return qMisc::tickcount64();
}

int viewgenicam::inquire_propertyvalue_sensorcooler(zelo_property *p)
{
	if (p == nullptr || p->get_id() != ZELO_IDPROP_SENSORTEMPERATURE)
		return ZELOERR_NOTIMPLEMENT;
	const uint64_t now = temperature_tick();
	// The camera is asked at most once per 1000 ticks, and in between the property keeps its last
	// temperature. The flag forces the first read, for which no earlier tick exists. A failed read
	// changes neither member, so the next inquiry tries again.
	if (!m_temperature_read || now - m_temperature_tick >= 1000) {
		double t = 0;
		if (!get_sensortemperature(t))
			return ZELOERR_FAILREADCAMERA;
		m_temperature_tick = now;
		m_temperature_read = 1;
		p->set_value(t);
	}
	return 1;
}

int viewgenicam::inquire_propertyvalue_alu(zelo_property *p)
{
	if (!readable(p))
		return ZELOERR_NOTREADABLE;
	int mode = 0;
	switch (p->get_id()) {
	// If the camera does not answer, the property keeps its old value and the inquiry still counts
	// as done.
	case ZELO_IDPROP_SUBTRACT:
		if (get_subtract(mode))
			p->set_value(mode);
		return 1;
	case ZELO_IDPROP_SHADINGCORRECTION:
		if (get_shadingcorrection(mode))
			p->set_value(mode);
		return 1;
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

/*
 * Capture mode and calibration properties.
 */

int viewgenicam::update_properties_alu(int value, int capability)
{
	return update_properties_alu_capturemode(value, capability);
}

int viewgenicam::update_properties_alu_capturemode(int value, int capability)
{
	if (!value && !capability)
		return 1;
	// Ranges, lists and defaults are set up only while the view opens. Later capability passes
	// refresh the two switches and the effective flags.
	const bool initial = m_opening != 0;
	zelo_property *capturemode = prop(ZELO_IDPROP_CAPTUREMODE);
	zelo_property *subtract = prop(ZELO_IDPROP_SUBTRACT);
	zelo_property *offset = prop(ZELO_IDPROP_SUBTRACTOFFSET);
	zelo_property *darksamples = prop(ZELO_IDPROP_DARKCALIBSAMPLES);
	zelo_property *submemory = prop(ZELO_IDPROP_SUBTRACTIMAGEMEMORY);
	zelo_property *substore = prop(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY);
	zelo_property *shading = prop(ZELO_IDPROP_SHADINGCORRECTION);
	zelo_property *method = prop(ZELO_IDPROP_SHADINGCALIBMETHOD);
	zelo_property *target = prop(ZELO_IDPROP_SHADINGCALIBTARGET);
	zelo_property *shsamples = prop(ZELO_IDPROP_SHADINGCALIBSAMPLES);
	zelo_property *shmemory = prop(ZELO_IDPROP_SHADINGDATAMEMORY);
	zelo_property *shstore = prop(ZELO_IDPROP_STORESHADINGDATATOMEMORY);

	// A numeric range property of the group (offset, target).
	auto range = [](zelo_property *p, int ok, double min, double max, double step, int current, double cur) {
		if (p == nullptr || !ok)
			return;
		// A range with a single value gets the other attribute, as there is nothing to choose. The
		// default is set only when the camera reported a current value.
		p->set_attribute(max > min ? 0x30000 : 0x10000);
		p->support_longrange((int)min, (int)max, (int)step);
		p->set_attribute_busylocked();
		if (current)
			p->set_valuedefault(cur);
	};
	// A list property of the group.
	auto list = [](zelo_property *p, const array_long &l, int attribute, int current, double cur) {
		if (p == nullptr)
			return;
		p->set_attribute(attribute);
		p->reset_support();
		p->support_modearray(l);
		p->set_attribute_busylocked();
		if (current)
			p->set_valuedefault(cur);
	};
	// A page property and its store property: the page list, the load
	// and store commands.
	auto pages = [&](zelo_property *page, zelo_property *store, int ok, double min, double max, double step,
			 int loadable, int storable, int current, double cur) {
		if (!ok)
			return;
		// Page and store property share one list of page numbers, but each is set up only if the
		// camera supports that direction.
		array_long l;
		page_list(l, min, max, step);
		if (page != nullptr && loadable) {
			page->set_attribute(0x30000);
			page->reset_support();
			page->support_modearray(l);
			page->set_attribute2(0x1, 0);
			page->set_resendcommand();
			page->set_attribute_busylocked();
			page->set_effective(1);
			if (current)
				page->set_valuedefault(cur);
		}
		if (store != nullptr && storable) {
			store->set_attribute(0x20400);
			store->reset_support();
			store->support_modearray(l);
			store->set_attribute2(0x1, 0);
			store->set_attribute_busylocked();
			// The store property receives the page as its value at once, whereas the page property
			// gets it as a default that is copied at the end of this method.
			if (current)
				store->set_value(cur);
		}
	};

	if (capability) {
		// Mode 1 is always offered, 2 and 3 depend on the camera. If neither is supported the
		// property is left untouched.
		if (initial && capturemode != nullptr) {
			array_long l;
			l.append(1);
			if (is_support_capturemode_darkcalibration())
				l.append(2);
			if (is_support_capturemode_shadingcalibration())
				l.append(3);
			if (l.count() > 1) {
				capturemode->set_attribute(0x30000);
				capturemode->set_attribute_busylocked();
				capturemode->reset_support();
				capturemode->support_modearray(l);
				capturemode->set_valuedefault(1);
			}
		}
		// Without a readable capture mode the code below behaves as in mode 1.
		const int mode = value_of(capturemode, 1);
		// The switches: writable only once the camera holds their data.
		auto onoff = [&](zelo_property *p, int supported, const array_long &l, int available, int current,
				 int cur) {
			if (p == nullptr || !supported || l.count() == 0)
				return;
			// Needs both a real choice and finished calibration data. A switch with one entry
			// keeps the second attribute even after a calibration.
			p->set_attribute(l.count() > 1 && available ? 0x30000 : 0x10000);
			p->reset_support();
			p->support_modearray(l);
			if (mode != 1)
				p->set_attribute_busylocked();
			if (initial && current)
				p->set_valuedefault(cur);
		};
		array_long sl, hl;
		int cur = 0;
		// The camera is asked for the current state only while opening. Each getter is finished
		// and its result passed on before cur is used again for the second switch.
		const int subok = get_support_subtract(sl);
		const int subcur = initial && get_subtract(cur);
		onoff(subtract, subok, sl, m_dark_calib_done, subcur, cur);
		const int shok = get_support_shadingcorrection(hl);
		const int shcur = initial && get_shadingcorrection(cur);
		onoff(shading, shok, hl, m_shading_calib_done, shcur, cur);

		if (initial) {
			double min = 0, max = 0, step = 0, v = 0;
			// Each getter in its own statement: as a sibling argument of
			// the value it fills, the value could be read before the call.
			int ok = get_support_subtractoffset(min, max, step);
			int current = ok && get_subtractoffset(v);
			range(offset, ok, min, max, step, current, v);

			// Sample counts are offered as powers of two up to the camera's maximum: 1000 gives 1
			// to 512.
			if (get_support_darkcalibsamples(min, max, step)) {
				array_long l;
				power_list(l, max);
				current = get_darkcalibsamples(v);
				list(darksamples, l, max > min ? 0x30000 : 0x10000, current, v);
			}
			ok = get_support_subtractimagememory(min, max, step);
			current = ok && get_subtractimagememory(v);
			pages(submemory, substore, ok, min, max, step, ok && is_support_subtractimagememory(),
			      ok && is_support_storesubtractimagetomemory(), current, v);

			array_long ml;
			if (get_support_shadingcalibmethod(ml) && ml.count() > 0) {
				int m = 0;
				const int known = get_shadingcalibmethod(m);
				list(method, ml, ml.count() < 2 ? 0x10000 : 0x30000, known, m);
			}
			ok = get_support_shadingcalibtarget(min, max, step);
			current = ok && get_shadingcalibtarget(v);
			range(target, ok, min, max, step, current, v);

			if (get_support_shadingcalibsamples(min, max, step)) {
				array_long l;
				power_list(l, max);
				current = get_shadingcalibsamples(v);
				list(shsamples, l, max > min ? 0x30000 : 0x10000, current, v);
			}
			ok = get_support_shadingdatamemory(min, max, step);
			current = ok && get_shadingdatamemory(v);
			pages(shmemory, shstore, ok, min, max, step, ok && is_support_shadingdatamemory(),
			      ok && is_support_storeshadingdatatomemory(), current, v);
		}

		// Effective, for the readable (or, for the stores, writable) ones.
		const int sub = value_of(subtract, 0);
		const int meth = value_of(method, 0);
		// An example: in mode 2 the dark samples are effective while both switches and the shading
		// settings are not. The target needs mode 3 together with method 3, the offset needs
		// subtract value 2.
		const std::pair<zelo_property *, bool> effects[] = {
			{ subtract, mode != 2 },   { offset, sub == 2 },		  { darksamples, mode == 2 },
			{ shading, mode == 1 },	   { method, mode == 3 },		  { target, mode == 3 && meth == 3 },
			{ shsamples, mode == 3 },
		};
		for (const auto &e : effects) {
			if (readable(e.first))
				e.first->set_effective(e.second);
		}
		if (writable(substore))
			substore->set_effective(m_dark_calib_done);
		if (writable(shstore))
			shstore->set_effective(m_shading_calib_done);
	}

	// The defaults gathered above hold what the camera reported, so copying them starts the
	// properties at the camera's own settings. A property without a default is skipped.
	if (value && initial) {
		for (zelo_property *p : { capturemode, subtract, offset, darksamples, submemory, shading, method, target,
					  shsamples, shmemory }) {
			if (readable(p) && (p->get_attribute() & ZPROP_ATTR_HASDEFAULT))
				p->set_value(p->get_valuedefault());
		}
		// Kept apart from the loop above because the store properties are tested for being
		// writable, not readable.
		for (zelo_property *p : { substore, shstore }) {
			if (writable(p) && (p->get_attribute() & ZPROP_ATTR_HASDEFAULT))
				p->set_value(p->get_valuedefault());
		}
	}
	return 1;
}

int viewgenicam::set_propertyvalue_alu(zelo_property *p, double value)
{
	// The checks come before the base class acts, so an unsupported value causes no command.
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	return viewgrab::set_propertyvalue_alu(p, value);
}

int viewgenicam::set_propertyvalue_alu_capturemode(int mode)
{
	// The top byte carries one bit per mode: 1, 2 and 4 for modes 1, 2 and 3. Another mode leaves
	// the status as it was and still returns 1.
	switch (mode) {
	case 1:
		m_calibstatus = 0x01000001;
		break;
	case 2:
		m_calibstatus = 0x02000001;
		break;
	case 3:
		m_calibstatus = 0x04000001;
		break;
	default:
		break;
	}
	return 1;
}
