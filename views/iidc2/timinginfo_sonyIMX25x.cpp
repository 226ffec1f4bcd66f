// Sensor timing of model kinds 2, 4 and 6 of the generic IIDC2 view.
#include "timinginfo_sonyIMX25x.h"

#include <math.h>

#include "zeloapi4.h"

// Gives the timing of sensors with a single line time, the model's line clocks over the base
// clock. Only the invalid exposure period looks at the properties: the trigger settings choose a
// line count, which is multiplied by the line time.
double timinginfo_sonyIMX25x::get_linereadouttime(const zelo_property *const *) const
{
	return lineclocks / baseclock;
}

double timinginfo_sonyIMX25x::get_clipped_minimumexposure(const zelo_property *const *) const
{
	return 0;
}

double timinginfo_sonyIMX25x::get_baseclock() const
{
	return baseclock;
}

double timinginfo_sonyIMX25x::get_invalidexposureperiod(const zelo_property *const *props, double t, int) const
{
	const double line = get_linereadouttime(props);
	const int source = (int)value(props, ZELO_IDPROP_TRIGGERSOURCE);
	const int mode = (int)value(props, ZELO_IDPROP_TRIGGERMODE);
	double k;
	if (source == 1 || mode == 6) {
		const double exposure = value(props, ZELO_IDPROP_EXPOSURETIME);
		// Both times are rounded up to whole lines before subtracting: 10.2 and 7.5 lines give 11
		// - 8 + 4 = 7, and the last statement makes it 8 when the source is not 1.
		k = ceil(t / line) - ceil(exposure / line) + internalextralines;
	} else {
		switch ((int)value(props, ZELO_IDPROP_TRIGGERACTIVE)) {
		case 1:
		case 2:
			k = edgelevellines;
			break;
		case 3:
			k = syncreadoutlines;
			break;
		default:
			k = 0;
			break;
		}
	}
	return (k + (source != 1 ? 1 : 0)) * line;
}
