/*
 * _timinginfo: the small timing model of a USB IIDC camera. The view's
 * model setup makes one, fills its constants, owns it, and asks it for the
 * line time, the sensor readout, the invalid exposure period and its range
 * and two minimum exposures, from a snapshot of its property values.
 */
#pragma once

#include "iidcusbproperty.h"

class _timinginfo
{
public:
	_timinginfo() = default;
	// Subclasses are deleted through this class.
	virtual ~_timinginfo();

	_timinginfo(const _timinginfo &) = delete;
	_timinginfo &operator=(const _timinginfo &) = delete;

	/* Seconds of one line. */
	virtual double get_horizontalstep(double speed) const = 0;
	virtual double get_clipped_minimum_exposuretime(double speed) const = 0;
	virtual double get_invalidexposureperiod(const IIDCUSB_PROPERTY &p, double exposure) const = 0;
	/* Returns 1. */
	virtual int get_invalidexposureperiod_range(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const = 0;
	virtual double get_sensor_readout(const IIDCUSB_PROPERTY &p, int hpos, int hsize, int voffset, int vsize) const = 0;
	/* Minimum exposure of level triggering. */
	virtual double get_minimumexposuretime_level(double speed) const = 0;

protected:
	/* A clock count in seconds; 0 without a clock. */
	static double seconds(double clocks, double clock) { return clock > 0 ? clocks / clock : 0; }
	/* The trigger kind: value 6 truncated. */
	static int triggerkind(const IIDCUSB_PROPERTY &p);
	/* Value 4 is 2 or 3: the trigger sources whose exposure has an invalid part. */
	static bool external_source(const IIDCUSB_PROPERTY &p);
	/* The common range: 0 up to the invalid period of a zero exposure, stepped by that period. */
	int range_up_to_period(const IIDCUSB_PROPERTY &p, double &min, double &max, double &step) const;
};
