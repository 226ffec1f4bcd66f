/*
 * The clock-count timing of the gen-1 models: line readout time and the
 * ranges of the exposure, line-rate and line-speed commands.
 */
#include "xtiminginfo.h"

#include <math.h>

#include "VEXORCMD.h"

namespace {

// Cuts to three decimals instead of rounding: 1.2349 becomes 1.234. The small addend keeps a
// product such as 1234.9999999999, short of 1235 only by floating-point error, from losing a whole
// unit.
double truncate3(double x)
{
	return floor(x * 1000.0 + 1e-9) / 1000.0;
}

} // namespace

xtiminginfo::xtiminginfo() : timingtable{}, fb_unit(0), exposure_max(0), linerate_min{}, linerate_max{}, add_step(0)
{
}

xtiminginfo::~xtiminginfo() = default;

// The other methods fetch the clock counts through this virtual call, so a subclass can make them
// depend on the command table.
XTIMINGTABLE xtiminginfo::get_xtimingtable(const VEXOR_COMMAND &) const
{
	return timingtable;
}

bool xtiminginfo::get_vtransfer_clock(const VEXOR_COMMAND &table, int &clocks) const
{
	XTIMINGTABLE t = get_xtimingtable(table);
	// Both transfers repeat for each binned line: with counts of 80 and 80, binning 2 takes 320
	// clocks.
	clocks = table.get_vertical_binning() * (t.vtransfer_1 + t.vtransfer_2);
	return true;
}

bool xtiminginfo::get_readline_time(const VEXOR_COMMAND &table, double &seconds) const
{
	XTIMINGTABLE t = get_xtimingtable(table);
	int clocks = 0;
	get_vtransfer_clock(table, clocks);
	// Without a positive pixel clock there is no division and seconds stays unset.
	if (table.pixel_clock <= 0)
		return false;
	// With the K52349 counts, binning 1 takes 160 + 50 + 386 + 24 = 620 clocks and binning 2 takes
	// 780.
	seconds = (clocks + t.clocks_1 + t.clocks_2 + t.clocks_3) / table.pixel_clock;
	return true;
}

bool xtiminginfo::get_XET_range(const VEXOR_COMMAND &table, double &min, double &max, double &step, double &valuedefault) const
{
	// This path does not set valuedefault; get_exposuretime_range handles the same case itself and
	// fills it.
	if (!table.line_timing_valid)
		return table.ET->get_support_range(min, max, step) != 0;
	double readout = 0;
	if (!get_readline_time(table, readout))
		return false;
	// With add_step the shortest exposure lies one microsecond above the readout time.
	min = readout + (add_step ? 1e-6 : 0.0);
	step = 1e-6;
	max = exposure_max;
	valuedefault = min;
	return true;
}

bool xtiminginfo::get_exposuretime_range(const VEXOR_COMMAND &table, double &min, double &max, double &step, double &valuedefault) const
{
	// In area mode the exposure is a count of fb_unit: a count of 3 at 0.064 is 0.192.
	if (table.is_areamode()) {
		int32_t imin, imax, istep;
		table.FB->get_support_range(imin, imax, istep);
		min = imin * fb_unit;
		max = imax * fb_unit;
		step = istep * fb_unit;
		valuedefault = table.FB->get_defaultvalue() * fb_unit;
		return true;
	}
	if (!table.line_timing_valid) {
		table.ET->get_support_range(min, max, step);
		valuedefault = table.ET->get_defaultvalue();
		return true;
	}
	return get_XET_range(table, min, max, step, valuedefault);
}

bool xtiminginfo::get_exposuretime_range(const VEXOR_COMMAND &table, double &min, double &max, double &step) const
{
	double d;
	return get_exposuretime_range(table, min, max, step, d);
}

bool xtiminginfo::get_XSS_range(const VEXOR_COMMAND &table, double &min, double &max, double &step, double &valuedefault) const
{
	double emin, emax, estep, edefault = 0;
	if (!get_XET_range(table, emin, emax, estep, edefault))
		return false;
	// Takes off the microsecond get_XET_range added, so the highest rate follows from the bare
	// readout time.
	if (add_step)
		emin -= estep;
	if (emin <= 0 || emax <= 0)
		return false;
	// Reciprocals swap the ends: the longest exposure gives the lowest rate, so 0.001 s gives 1000
	// lines per second.
	double rmin = 1.0 / emax;
	double rmax = 1.0 / emin;
	// Bounds exist for binning 1 to 3; another binning takes none.
	int b = table.get_vertical_binning();
	if (b >= 1 && b <= 3) {
		// A bound of 1 or less counts as absent, and a bound can only narrow the range. The K52349
		// leaves binning 3 at 0, so none applies there.
		if (linerate_min[b - 1] > 1 && linerate_min[b - 1] > rmin)
			rmin = linerate_min[b - 1];
		if (linerate_max[b - 1] > 1 && linerate_max[b - 1] < rmax)
			rmax = linerate_max[b - 1];
	}
	min = truncate3(rmin);
	max = truncate3(rmax);
	step = 0.001;
	valuedefault = max;
	return true;
}

bool xtiminginfo::get_XLS_range(const VEXOR_COMMAND &table, double &min, double &max, double &step, double &valuedefault) const
{
	double rmin, rmax, rstep, rdefault;
	if (!get_XSS_range(table, rmin, rmax, rstep, rdefault))
		return false;
	// Lines per second times the height of a binned line in metres times 60 gives metres per
	// minute. With 0.005 mm pixels and binning 2, 1000 lines per second is 0.6.
	double f = table.get_vertical_binning() * (VEXOR_COMMAND::get_pixelsize_mm(table.pixel_size_index) / 1000.0) * 60.0;
	min = truncate3(rmin * f);
	max = truncate3(rmax * f);
	step = 0.001;
	valuedefault = max;
	return true;
}

xtiminginfo_K52349::xtiminginfo_K52349()
{
	timingtable = {80, 80, 50, 386, 24};
	fb_unit = 0.064;
	exposure_max = 0.001;
	linerate_min[0] = 1000;
	linerate_min[1] = 1000;
	linerate_max[0] = 8000;
	linerate_max[1] = 6400;
	add_step = 1;
}
