/*
 * _timinginfo: the pieces its subclasses share.
 */
#include "_timinginfo.h"

#include "timingmath.h"

_timinginfo::~_timinginfo() = default;

int _timinginfo::triggerkind(const IIDCUSB_PROPERTY &p)
{
	return timing_int32(p.value6);
}

bool _timinginfo::external_source(const IIDCUSB_PROPERTY &p)
{
	return p.value4 == 2 || p.value4 == 3;
}

int _timinginfo::range_up_to_period(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const
{
	// This virtual call lands in the subclass, so an override of get_invalidexposureperiod must
	// never call this helper, or the two recurse without end.
	double m = get_invalidexposureperiod(p, 0);
	min = 0;
	max = m;
	step = m > 0 ? m : 0;
	return 1;
}
