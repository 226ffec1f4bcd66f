/*
 * timinginfo_FFT: frame readout from the per-speed constants, exposure
 * range and default from the AET command, and the exposure index grid.
 */
#include "timinginfo_FFT.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

// Calculates frame readout from per-speed constants and maps exposure times to and from an index
// on a segmented grid. The speed column and binning row select the constants for a line time,
// which frame readout multiplies by the output lines. The constant arrays start at zero and must
// be filled before readout times mean anything. Both index conversions walk the same segments and
// share segment_steps, so they must change together.
timinginfo_FFT::timinginfo_FFT(int mode_)
	: mode(mode_), pixeltime{}, lineoverhead{}, frameoverhead{}, exposure_min(0.02),
	  segments{{1.0, 0.001}, {10.0, 0.01}, {600.0, 0.1}, {0, 1.0}}
{
}

int timinginfo_FFT::column(const TAVO_COMMAND &cmd) const
{
	char ssp = cmd.SSP.get_value();
	// With mode 0, 'H' shares column 1 with 'M'; speeds other than these two use column 0.
	if (ssp == 'H')
		return mode != 0 ? 2 : 1;
	return ssp == 'M' ? 1 : 0;
}

int timinginfo_FFT::row(const TAVO_COMMAND &cmd)
{
	int h = 1, v = 1;
	cmd.get_binning(h, v);
	// Only horizontal binning selects the row; factors other than 2, 4 and 8 use row 0.
	return h == 8 ? 3 : h == 4 ? 2 : h == 2 ? 1 : 0;
}

bool timinginfo_FFT::linetime(const TAVO_COMMAND &cmd, double &L) const
{
	CAMERAADDRESS a;
	int h = 1, v = 1;
	if (!cmd.get_output_cameraaddress(a) || !cmd.get_binning(h, v) || h <= 0)
		return false;
	int c = column(cmd), r = row(cmd);
	// The division is on integers, so leftover pixels are dropped: width 1026 with h = 4 counts
	// 256 pixels.
	L = (double)(a.width / h) * pixeltime[c][r] + lineoverhead[c][r];
	return true;
}

int timinginfo_FFT::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	CAMERAADDRESS a;
	int h = 1, v = 1;
	double L = 0;
	if (!linetime(cmd, L) || !cmd.get_output_cameraaddress(a) || !cmd.get_binning(h, v) || v <= 0)
		return 0;
	t = L * (double)(a.height / v) + frameoverhead[column(cmd)][row(cmd)];
	return 1;
}

int timinginfo_FFT::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_value();
	return 1;
}

int timinginfo_FFT::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	return get_framereadouttime(cmd, t);
}

int timinginfo_FFT::get_cyclictriggerperiod(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

const timingtable *timinginfo_FFT::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return nullptr;
}

int timinginfo_FFT::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	return cmd.AET.get_support_range(min, max, step) ? 1 : 0;
}

int timinginfo_FFT::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	double min = 0;
	cmd.AET.get_support_range(min, max, unit);
	return 1;
}

int timinginfo_FFT::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}

int64_t timinginfo_FFT::segment_steps(double start, const segment &s)
{
	return timing_count(ceil((s.boundary - start) / s.step));
}

int timinginfo_FFT::exposuretime_to_index(const TAVO_COMMAND &, double t, int &index) const
{
	// The negated test also sends a NaN to index 0.
	if (!(t > exposure_min)) {
		index = 0;
		return TIMING_OK;
	}
	int64_t k = 0;
	double start = exposure_min;
	for (const segment &s : segments) {
		if (!(s.step > 0))
			return TIMING_NOTSUPPORTED;
		if (s.boundary <= 0 || s.boundary > t) {
			// Rounds up to the next grid step, but a time within a thousandth of a step above a
			// grid point stays on it, which absorbs floating-point noise. For 2 s, the first
			// segment adds 980 steps and the second adds ceil(99.999) = 100, giving index 1080.
			k += timing_count(ceil((t - start - 0.001 * s.step) / s.step));
			index = timing_sat32(k);
			return TIMING_OK;
		}
		k += segment_steps(start, s);
		start = s.boundary;
	}
	// Past the last closed segment with no open one: the last step counts on.
	const segment &last = segments[3];
	k += timing_count(ceil((t - start - 0.001 * last.step) / last.step));
	index = timing_sat32(k);
	return TIMING_OK;
}

int timinginfo_FFT::index_to_exposuretime(const TAVO_COMMAND &, double &t, int index) const
{
	if (index <= 0) {
		t = exposure_min;
		return TIMING_OK;
	}
	int64_t k = index;
	double start = exposure_min;
	for (const segment &s : segments) {
		if (!(s.step > 0))
			return TIMING_NOTSUPPORTED;
		if (s.boundary > 0) {
			// n steps reach the boundary or pass it (a segment that is not
			// a whole number of steps): from there the next segment counts.
			int64_t n = segment_steps(start, s);
			// An index equal to n moves on with k = 0 and lands exactly on the boundary. Index
			// 1080 leaves 100 after the first 980 steps, so t = 1 + 100 * 0.01 = 2 s.
			if (k >= n) {
				k -= n;
				start = s.boundary;
				continue;
			}
		}
		t = start + (double)k * s.step;
		return TIMING_OK;
	}
	t = start + (double)k * segments[3].step;
	return TIMING_OK;
}
