// Sensor timing of the generic IIDC2 view's models whose registers do not
// report it: the clipped minimum exposure, the invalid exposure period, the
// line readout time and the base clock. The objects read the current
// trigger, sensor-mode and exposure values from the view's property table
// (the work properties indexed as the static property table is).
#pragma once

class zelo_property;

class iidc2timinginfo
{
public:
	virtual ~iidc2timinginfo() = default;

	virtual double get_clipped_minimumexposure(const zelo_property *const *props) const = 0;
	// t: the actual frame readout time (or frame interval), n: the external
	// synchronous number.
	virtual double get_invalidexposureperiod(const zelo_property *const *props, double t, int n) const = 0;
	virtual double get_linereadouttime(const zelo_property *const *props) const = 0;
	virtual double get_baseclock() const = 0;

protected:
	// The property object of `id`, null when the table has none.
	static const zelo_property *find(const zelo_property *const *props, int id);
	// The value of property `id` when it is readable.
	static bool read(const zelo_property *const *props, int id, double &value);
	// The value, or `fallback` when the property is not readable.
	static double value(const zelo_property *const *props, int id, double fallback = 0);
};
