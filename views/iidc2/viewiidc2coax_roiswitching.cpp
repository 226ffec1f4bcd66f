// The CoaXPress view's ROI switching: the large and the small region the
// camera alternates between, written as the two first rectangles of its
// array of image sizes, with the frames and the exposure time of each.
#include "viewiidc2coax.h"

#include <algorithm>

#include "iidc2reg.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloapi4.h"
#include "zeloerr.h"

namespace {

// The binning factor of one axis (values from 100 on: horizontal x 100 +
// vertical).
int binning_factor(double value, bool vertical)
{
	// A combined value of 204 gives 2 for the horizontal axis and 4 for the vertical one, while a
	// plain 2 serves both axes.
	const int v = (int)value;
	const int f = v >= 100 ? (vertical ? v % 100 : v / 100) : v;
	// A factor of 0 or less becomes 1, because the caller divides by the result.
	return f > 0 ? f : 1;
}

// `value` down to a multiple of `step` (a step of 0 leaves it).
long long multiple_below(long long value, long long step)
{
	// The integer division drops the remainder: 2047 with a step of 4 gives 511 * 4 = 2044. It
	// truncates towards zero, so a small negative value comes out as 0 and not as the multiple
	// below it.
	return step > 0 ? value / step * step : value;
}

} // namespace

// Changes one axis of both regions at once. The axis is gathered from the properties, checked
// against the sub-array limit and merged into the rectangles read from the camera, so the other
// axis goes back as it was. The property `id` must exist, since it is used without a check once
// the camera has accepted the write; set_propertyvalue_roiswitching() makes sure of that.
int viewiidc2coax::write_roiregions(int id, int value, bool vertical)
{
	// The four members of the axis: the new value for the one written, the
	// present values for the others.
	static const int horizontal[4] = { ZELO_IDPROP_ROISWITCHINGLARGEHPOS, ZELO_IDPROP_ROISWITCHINGLARGEHSIZE,
					   ZELO_IDPROP_ROISWITCHINGSMALLHPOS, ZELO_IDPROP_ROISWITCHINGSMALLHSIZE };
	// Both tables keep the order large position, large size, small position, small size. The
	// indices into m and ids below depend on it.
	static const int verticals[4] = { ZELO_IDPROP_ROISWITCHINGLARGEVPOS, ZELO_IDPROP_ROISWITCHINGLARGEVSIZE,
					  ZELO_IDPROP_ROISWITCHINGSMALLVPOS, ZELO_IDPROP_ROISWITCHINGSMALLVSIZE };
	const int *ids = vertical ? verticals : horizontal;
	int m[4];
	// The multiple is in neither table, so when it is the one written all four members keep their
	// present values and only k changes.
	for (int i = 0; i < 4; i++)
		m[i] = ids[i] == id ? value : (int)value_of(ids[i]);
	zelo_property *multiple = prop(ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE);
	int k = 1;
	if (vertical && readable(multiple))
		k = id == ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE ? value : (int)multiple->get_value(0);
	// k is a divisor further down, so it must not reach there below 1.
	if (k < 1)
		k = 1;
	// A large size that cannot be written is derived: horizontally it equals the small width,
	// vertically it is the small height times the multiple. A small height of 200 with a multiple
	// of 3 gives a large height of 600.
	const bool largewritable = writable(prop(ids[1]));
	const int large = largewritable ? m[1] : (vertical ? m[3] * k : m[3]);
	zelo_property *limit = prop(vertical ? ZELO_IDPROP_SUBARRAYVSIZE : ZELO_IDPROP_SUBARRAYHSIZE);
	// Without a limit property the maximum is 0, which refuses regions of any positive extent. The
	// sums are made in double, so a large position plus size cannot overflow an int.
	const double max = limit != nullptr ? limit->get_valuemax() : 0;
	if (max < (double)m[0] + large || max < (double)m[2] + m[3])
		return ZELOERR_INVALIDSUBARRAY;
	const int b = binning_factor(value_of(ZELO_IDPROP_BINNING, 1), vertical);
	_RECTANGLE_VALUE rects[2] = {};
	// Both rectangles are read before either is changed, because the camera is given whole
	// rectangles and each call here replaces only half of their members.
	if (m_iidc2 == nullptr || !m_iidc2->getarrayofimagesize(&rects[0], 0) || !m_iidc2->getarrayofimagesize(&rects[1], 1))
		return ZELOERR_INVALIDSUBARRAY;
	const unsigned int position[2] = { (unsigned int)(m[0] / b), (unsigned int)(m[2] / b) };
	const unsigned int size[2] = { (unsigned int)(large / b), (unsigned int)(m[3] / b) };
	for (int r = 0; r < 2; r++) {
		(vertical ? rects[r].offsety : rects[r].offsetx) = position[r];
		(vertical ? rects[r].height : rects[r].width) = size[r];
	}
	// The properties are set after this call, so a refused write leaves them showing the former
	// regions.
	if (!m_iidc2->setarrayofimagesize(rects, 2))
		return ZELOERR_INVALIDSUBARRAY;
	prop(id)->set_value(value, 0, 1);
	// A large region the camera sizes from the small one follows it.
	zelo_property *largesize = prop(ids[1]);
	// Only the small size of this axis or the multiple can change a derived large size; a new
	// position leaves it alone.
	if (largesize != nullptr && !largewritable && (id == ids[3] || id == ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE))
		largesize->set_value(large, 0, 1);
	zelo_property *smallcount = prop(ZELO_IDPROP_ROISWITCHINGSMALLACQNUM);
	if (vertical && writable(smallcount)) {
		// The small region's frames come in whole multiples of the large
		// one's height.
		const int n = (int)smallcount->get_userset_lastvalue();
		double lo = 0, hi = 0, step = 0, def = 0;
		// Rounds up to the next multiple: 10 frames with a multiple of 4 become (10 / 4 + 1) * 4 =
		// 12, cut to the camera's maximum if that is lower. A count that already divides evenly is
		// not written again.
		if (n % k != 0) {
			int rounded = (n / k + 1) * k;
			if (m_iidc2->getsupportarrayofroiswitchingframecount(lo, hi, step, def, 0) && rounded > (int)hi)
				rounded = (int)hi;
			m_iidc2->setarrayofroiswitchingframecount(rounded, 1, 0);
		}
	}
	mark_both(0x40020400);
	return 1;
}

// The checks run from existence to writability to range, each with its own error code, and come
// before any access to the camera. The regions then go through write_roiregions(), while counts
// and exposure times are written one array element at a time.
int viewiidc2coax::set_propertyvalue_roiswitching(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = p->get_id();
	switch (id) {
	case ZELO_IDPROP_ROISWITCHINGLARGEHPOS:
	case ZELO_IDPROP_ROISWITCHINGLARGEHSIZE:
	case ZELO_IDPROP_ROISWITCHINGSMALLHPOS:
	case ZELO_IDPROP_ROISWITCHINGSMALLHSIZE:
		return write_roiregions(id, (int)value, false);
	case ZELO_IDPROP_ROISWITCHINGLARGEVPOS:
	case ZELO_IDPROP_ROISWITCHINGLARGEVSIZE:
	case ZELO_IDPROP_ROISWITCHINGSMALLVPOS:
	case ZELO_IDPROP_ROISWITCHINGSMALLVSIZE:
	// The multiple belongs to the vertical axis, since it only ever affects heights.
	case ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE:
		return write_roiregions(id, (int)value, true);
	case ZELO_IDPROP_ROISWITCHINGLARGEACQNUM:
	case ZELO_IDPROP_ROISWITCHINGSMALLACQNUM: {
		// Index 0 is the large region and 1 the small one, the same order as the rectangles.
		const unsigned int index = id == ZELO_IDPROP_ROISWITCHINGLARGEACQNUM ? 0 : 1;
		if (m_iidc2 == nullptr || !m_iidc2->setarrayofroiswitchingframecount((int)value, index, 0))
			return ZELOERR_INVALIDVALUE;
		p->set_value(value, 0, 1);
		return 1;
	}
	case ZELO_IDPROP_ROISWITCHINGLARGEEXPOSURETIME:
	case ZELO_IDPROP_ROISWITCHINGSMALLEXPOSURETIME: {
		const unsigned int index = id == ZELO_IDPROP_ROISWITCHINGLARGEEXPOSURETIME ? 0 : 1;
		if (m_iidc2 == nullptr || !m_iidc2->setarrayofexposuretime(value, index, 0))
			return ZELOERR_INVALIDVALUE;
		// The time is read back, so the property shows what the camera holds and not just what was
		// asked. The failed read may have touched the variable, hence the second assignment of the
		// requested value.
		double taken = value;
		if (!m_iidc2->getarrayofexposuretime(taken, index))
			taken = value;
		p->set_value(taken, 0, 1);
		mark_both(0x40000004);
		return 1;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

// Rebuilds the group from the camera's two rectangles, read once and used for both passes.
// Attributes come before values, because the counts and times are filled in only where they are
// readable.
int viewiidc2coax::update_properties_roiswitching(int values, int attributes)
{
	if ((!values && !attributes) || !is_support_roiswitching() || m_iidc2 == nullptr)
		return 1;
	_RECTANGLE_INQ inq;
	_RECTANGLE_VALUE large = {}, small = {};
	// Without the camera's rectangles and steps the group keeps what it
	// showed: a multiple or a range made of zeros would only mislead.
	if (!m_iidc2->getsupportarrayofimagesize(&inq, 0) || !m_iidc2->getarrayofimagesize(&large, 0) ||
	    !m_iidc2->getarrayofimagesize(&small, 1))
		return 1;
	// In the inquiry array, element 1 is the horizontal position step and 2 to 4 are the width's
	// minimum, step and maximum; elements 6 to 9 repeat this for the vertical axis.
	const long long xstep = inq.value[1], wmin = inq.value[2], wstep = inq.value[3], wmax = inq.value[4];
	const long long ystep = inq.value[6], hmin = inq.value[7], hstep = inq.value[8], hmax = inq.value[9];
	// The multiple is derived from the heights: 600 over 200 shows as 3. It is 0 when the small
	// height is 0 or exceeds the large one, and the group is then left untouched, since q and the
	// small height both serve as divisors below.
	const long long q = small.height != 0 ? large.height / small.height : 0;
	if (q == 0 || xstep == 0 || wstep == 0 || ystep == 0 || hstep == 0)
		return 1;
	// Outside the ROI switching mode the ranges are still refreshed, but the properties become
	// read only and not effective.
	const bool roi = is_sensormode_roiswitching() != 0;

	if (attributes) {
		// Each range depends on the other members: a position may use what the size leaves, a size
		// what the position leaves. The small height must also fit q times below the large
		// position. With hmax 2048, small position 48, large position 248 and q 3, its top is
		// min(2000, 1800 / 3) = 600 before rounding to the step. The small width is limited by
		// whichever region starts further right, as both regions share it.
		const struct {
			int id;
			bool fixed; // read only in every mode
			long long min, max, step;
		} rows[] = {
			{ ZELO_IDPROP_ROISWITCHINGLARGEHPOS, false, 0, multiple_below(wmax - small.width, xstep), xstep },
			{ ZELO_IDPROP_ROISWITCHINGLARGEHSIZE, true, wmin, multiple_below(wmax, wstep), wstep },
			{ ZELO_IDPROP_ROISWITCHINGLARGEVPOS, false, 0, multiple_below(hmax - (long long)small.height * q, ystep),
			  ystep },
			{ ZELO_IDPROP_ROISWITCHINGLARGEVSIZE, true, hmin, multiple_below(hmax, hstep), hstep },
			{ ZELO_IDPROP_ROISWITCHINGSMALLHPOS, false, 0, multiple_below(wmax - small.width, xstep), xstep },
			{ ZELO_IDPROP_ROISWITCHINGSMALLHSIZE, false, wmin,
			  multiple_below(wmax - std::max(small.offsetx, large.offsetx), wstep), wstep },
			{ ZELO_IDPROP_ROISWITCHINGSMALLVPOS, false, 0, multiple_below(hmax - small.height, ystep), ystep },
			{ ZELO_IDPROP_ROISWITCHINGSMALLVSIZE, false, hmin,
			  multiple_below(std::min(hmax - (long long)small.offsety, (hmax - (long long)large.offsety) / q), hstep),
			  hstep },
			{ ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE, false, 1, (hmax - (long long)large.offsety) / small.height,
			  1 },
			{ 0, false, 0, 0, 0 },
		};
		for (int i = 0; rows[i].id != 0; i++) {
			zelo_property *p = prop(rows[i].id);
			if (p == nullptr)
				continue;
			// The two words differ only in 0x20000, the bit that makes a row writable.
			p->set_attribute(roi && !rows[i].fixed ? 0x230000 : 0x210000);
			p->set_attribute_readylocked();
			p->set_effective(roi);
			// A region larger than what is left keeps its minimum as the
			// top of the range.
			const long long max = rows[i].max > rows[i].min ? rows[i].max : rows[i].min;
			p->support_range((double)rows[i].min, (double)max, (double)rows[i].step);
		}

		double lo = 0, hi = 0, step = 0, def = 0;
		zelo_property *counts[2] = { prop(ZELO_IDPROP_ROISWITCHINGLARGEACQNUM),
					     prop(ZELO_IDPROP_ROISWITCHINGSMALLACQNUM) };
		// Both count properties must be present; one query then supplies the upper end for the two
		// of them.
		if (counts[0] != nullptr && counts[1] != nullptr &&
		    m_iidc2->getsupportarrayofroiswitchingframecount(lo, hi, step, def, 0)) {
			for (zelo_property *p : counts) {
				p->set_attribute(roi ? 0x30000 : 0x10000);
				p->set_attribute_busylocked();
				p->set_effective(roi);
			}
			counts[0]->support_range(1, hi, 1);
			// The small region comes in whole multiples of the large
			// one's height.
			const long long top = multiple_below((long long)hi, q);
			// With a maximum of 100 and q 3 the range runs from 3 to 99 in steps of 3. If the
			// maximum is below q, the range shrinks to the single value q.
			counts[1]->support_range((double)q, (double)(top > q ? top : q), (double)q);
		}
		zelo_property *times[2] = { prop(ZELO_IDPROP_ROISWITCHINGLARGEEXPOSURETIME),
					    prop(ZELO_IDPROP_ROISWITCHINGSMALLEXPOSURETIME) };
		if (times[0] != nullptr && times[1] != nullptr &&
		    m_iidc2->getsupportarrayofexpousretime(lo, hi, step, def, 0)) {
			// Both exposure times get the same range and default from the one query.
			for (zelo_property *p : times) {
				p->set_attribute(roi ? 0x830000 : 0x810000);
				p->set_attribute_busylocked();
				p->set_effective(roi);
				p->support_range(lo, hi, step);
				p->set_valuedefault(def);
			}
		}
	}

	if (values) {
		const struct {
			int id;
			unsigned int value;
		} shown[] = {
			{ ZELO_IDPROP_ROISWITCHINGLARGEHPOS, large.offsetx },  { ZELO_IDPROP_ROISWITCHINGLARGEHSIZE, large.width },
			{ ZELO_IDPROP_ROISWITCHINGLARGEVPOS, large.offsety },  { ZELO_IDPROP_ROISWITCHINGLARGEVSIZE, large.height },
			{ ZELO_IDPROP_ROISWITCHINGSMALLHPOS, small.offsetx },  { ZELO_IDPROP_ROISWITCHINGSMALLHSIZE, small.width },
			{ ZELO_IDPROP_ROISWITCHINGSMALLVPOS, small.offsety },  { ZELO_IDPROP_ROISWITCHINGSMALLVSIZE, small.height },
			{ ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE, (unsigned int)q }, { 0, 0 },
		};
		for (int i = 0; shown[i].id != 0; i++) {
			zelo_property *p = prop(shown[i].id);
			if (p != nullptr)
				p->set_value(shown[i].value, 0, 1);
		}
		zelo_property *counts[2] = { prop(ZELO_IDPROP_ROISWITCHINGLARGEACQNUM),
					     prop(ZELO_IDPROP_ROISWITCHINGSMALLACQNUM) };
		if (readable(counts[0]) && readable(counts[1])) {
			// Sets the starting point for the rounding in write_roiregions(): from 1, a multiple
			// of 3 leads to a count of 3.
			if (m_opening)
				counts[1]->set_userset_lastvalue(1, 1);
			// k doubles as the camera's array index, and an element that cannot be read leaves its
			// property as it was.
			for (unsigned int k = 0; k < 2; k++) {
				double n = 0;
				if (m_iidc2->getarrayofroiswitchingframecount(n, k))
					counts[k]->set_value(n, 0, 1);
			}
		}
		zelo_property *times[2] = { prop(ZELO_IDPROP_ROISWITCHINGLARGEEXPOSURETIME),
					    prop(ZELO_IDPROP_ROISWITCHINGSMALLEXPOSURETIME) };
		if (readable(times[0]) && readable(times[1])) {
			for (unsigned int k = 0; k < 2; k++) {
				double t = 0;
				if (m_iidc2->getarrayofexposuretime(t, k))
					times[k]->set_value(t, 0, 1);
			}
		}
	}
	return 1;
}
