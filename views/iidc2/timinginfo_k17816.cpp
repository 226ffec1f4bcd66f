// Sensor timing of model kinds 1 and 5 of the generic IIDC2 view.
#include "timinginfo_k17816.h"

#include "property.h"
#include "zeloapi4.h"

// Derives sensor timing in seconds from the property values handed in. is_slowreadout chooses
// between two line clock counts, get_linereadouttime divides the chosen count by the base clock,
// and the invalid exposure period is then mostly a number of such lines. No result is kept between
// calls, so a changed readout speed shows at the next call.
bool timinginfo_k17816::is_slowreadout(const zelo_property *const *props) const
{
	const zelo_property *speed = find(props, ZELO_IDPROP_READOUTSPEED);
	if (speed == nullptr || !(speed->get_attribute() & ZPROP_ATTR_READABLE))
		return false;
	return speed->get_valuemax() > 1 && speed->get_value(0) <= 1;
}

double timinginfo_k17816::get_linereadouttime(const zelo_property *const *props) const
{
	// The base clock is a double, so the integer count divides with its fraction: 2592 clocks last
	// about 9.74 us, 8640 about 32.5 us.
	return (is_slowreadout(props) ? slowlineclocks : fastlineclocks) / baseclock;
}

double timinginfo_k17816::get_clipped_minimumexposure(const zelo_property *const *props) const
{
	return is_slowreadout(props) ? slowclippedexposure : fastclippedexposure;
}

double timinginfo_k17816::get_baseclock() const
{
	return baseclock;
}

double timinginfo_k17816::get_invalidexposureperiod(const zelo_property *const *props, double t, int n) const
{
	const double line = get_linereadouttime(props);
	const int sensormode = (int)value(props, ZELO_IDPROP_SENSORMODE);
	if (sensormode == 12 || sensormode == 16)
		return fixedlines * line;

	// The minimum system blank adds the external synchronous lines.
	const bool minimumblank = value(props, ZELO_IDPROP_SYNCREADOUTSYSTEMBLANK) == 2;
	const int source = (int)value(props, ZELO_IDPROP_TRIGGERSOURCE);
	const int mode = (int)value(props, ZELO_IDPROP_TRIGGERMODE);
	if (source == 1 || mode == 6) {
		const double exposure = value(props, ZELO_IDPROP_EXPOSURETIME);
		if (t >= exposure)
			return t - exposure;
		if (exposure < threshold)
			return exposure - t;
		// Reached only when t is below an exposure of at least the threshold. With 5 standard
		// lines at the fast clock the result is 4 * 9.74 us + 0.1 s, about 0.100039 s.
		const int k = minimumblank ? n + (int)minimumblankextralines : (int)standardblanklines;
		return (k - 1) * line + threshold;
	}
	switch ((int)value(props, ZELO_IDPROP_TRIGGERACTIVE)) {
	case 1:
	case 2:
		return (value(props, ZELO_IDPROP_TRIGGERGLOBALEXPOSURE) == 5 ? globalresetlines : fixedlines) * line;
	case 3:
		return (minimumblank ? n + (int)minimumblankextralines : (int)standardblanklines) * line;
	default:
		return 0;
	}
}
