// The CoaXPress view's ROI switching: the large and the small region the
// camera alternates between, written as the two first rectangles of its
// array of image sizes, with the frames and the exposure time of each.
#include "viewiidc2coax.h"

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
	const int v = (int)value;
	const int f = v >= 100 ? (vertical ? v % 100 : v / 100) : v;
	return f > 0 ? f : 1;
}

} // namespace

int viewiidc2coax::write_roiregions(int id, int value, bool vertical)
{
	// The four members of the axis: the new value for the one written, the
	// present values for the others.
	static const int horizontal[4] = { ZELO_IDPROP_ROISWITCHINGLARGEHPOS, ZELO_IDPROP_ROISWITCHINGLARGEHSIZE,
					   ZELO_IDPROP_ROISWITCHINGSMALLHPOS, ZELO_IDPROP_ROISWITCHINGSMALLHSIZE };
	static const int verticals[4] = { ZELO_IDPROP_ROISWITCHINGLARGEVPOS, ZELO_IDPROP_ROISWITCHINGLARGEVSIZE,
					  ZELO_IDPROP_ROISWITCHINGSMALLVPOS, ZELO_IDPROP_ROISWITCHINGSMALLVSIZE };
	const int *ids = vertical ? verticals : horizontal;
	int m[4];
	for (int i = 0; i < 4; i++)
		m[i] = ids[i] == id ? value : (int)value_of(ids[i]);
	zelo_property *multiple = prop(ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE);
	int k = 1;
	if (vertical && readable(multiple))
		k = id == ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE ? value : (int)multiple->get_value(0);
	if (k < 1)
		k = 1;
	const bool largewritable = writable(prop(ids[1]));
	const int large = largewritable ? m[1] : (vertical ? m[3] * k : m[3]);
	zelo_property *limit = prop(vertical ? ZELO_IDPROP_SUBARRAYVSIZE : ZELO_IDPROP_SUBARRAYHSIZE);
	const double max = limit != nullptr ? limit->get_valuemax() : 0;
	if (max < (double)m[0] + large || max < (double)m[2] + m[3])
		return ZELOERR_INVALIDSUBARRAY;
	const int b = binning_factor(value_of(ZELO_IDPROP_BINNING, 1), vertical);
	_RECTANGLE_VALUE rects[2] = {};
	if (m_iidc2 == nullptr || !m_iidc2->getarrayofimagesize(&rects[0], 0) || !m_iidc2->getarrayofimagesize(&rects[1], 1))
		return ZELOERR_INVALIDSUBARRAY;
	const unsigned int position[2] = { (unsigned int)(m[0] / b), (unsigned int)(m[2] / b) };
	const unsigned int size[2] = { (unsigned int)(large / b), (unsigned int)(m[3] / b) };
	for (int r = 0; r < 2; r++) {
		(vertical ? rects[r].offsety : rects[r].offsetx) = position[r];
		(vertical ? rects[r].height : rects[r].width) = size[r];
	}
	if (!m_iidc2->setarrayofimagesize(rects, 2))
		return ZELOERR_INVALIDSUBARRAY;
	prop(id)->set_value(value, 0, 1);
	// A large region the camera sizes from the small one follows it.
	zelo_property *largesize = prop(ids[1]);
	if (largesize != nullptr && !largewritable && (id == ids[3] || id == ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE))
		largesize->set_value(large, 0, 1);
	zelo_property *smallcount = prop(ZELO_IDPROP_ROISWITCHINGSMALLACQNUM);
	if (vertical && writable(smallcount)) {
		// The small region's frames come in whole multiples of the large
		// one's height.
		const int n = (int)smallcount->get_userset_lastvalue();
		double lo = 0, hi = 0, step = 0, def = 0;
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
	case ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE:
		return write_roiregions(id, (int)value, true);
	case ZELO_IDPROP_ROISWITCHINGLARGEACQNUM:
	case ZELO_IDPROP_ROISWITCHINGSMALLACQNUM: {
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
