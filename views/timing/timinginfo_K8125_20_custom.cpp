/*
 * timinginfo_K8125_20_custom: the mode index and the fixed times of the
 * mode; a mode whose time is 0 answers not available.
 */
#include "timinginfo_K8125_20_custom.h"

#include <string.h>

#include "TAVOCMD.h"

// Looks up fixed times by readout mode, with no calculation from clock or exposure settings.
// modeindex turns the command into a slot, the queries read the arrays at that slot, and given
// reports whether the time is usable. The arrays start at zero, so a mode answers not available
// until its times are filled in.
timinginfo_K8125_20_custom::timinginfo_K8125_20_custom() : mode_exposure{}, mode_frame_period{}, mode_readout{}
{
}

timinginfo_K8125_20_custom::~timinginfo_K8125_20_custom() = default;

int timinginfo_K8125_20_custom::modeindex(const TAVO_COMMAND &cmd)
{
	int32_t spx = cmd.SPX.get_value();
	// Binning values other than 2, 4 and 8 count as binning 1.
	int bin = spx == 2 ? 1 : spx == 4 ? 2 : spx == 8 ? 3 : 0;
	switch (cmd.SMD.get_value()) {
	case 'S':
		return 4 * bin;
	case 'A': {
		const char *sva = cmd.SVA.get_text();
		// An unlisted preset name falls back to index 0, the same slot scan mode 'S' uses. SPX 4
		// with "QC" gives 4 * 2 + 2 = 10; the highest result is 15, which keeps the lookups inside
		// the arrays.
		int area = strcmp(sva, "HC") == 0 ? 1 : strcmp(sva, "QC") == 0 ? 2 : strcmp(sva, "EC") == 0 ? 3 : 0;
		return 4 * bin + area;
	}
	default:
		// Other scan modes use slot 0 whatever the binning.
		return 0;
	}
}

/* The time written, and 1 when the mode has one. */
static int given(double v, double &t)
{
	// The value is stored even when the answer is 0, so callers must check the result first.
	t = v;
	return v > 0 ? 1 : 0;
}

int timinginfo_K8125_20_custom::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	return given(mode_exposure[modeindex(cmd)], t);
}

int timinginfo_K8125_20_custom::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	return given(mode_exposure[modeindex(cmd)], t);
}

int timinginfo_K8125_20_custom::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	int i = modeindex(cmd);
	max = mode_exposure[i];
	step = 0;
	return given(mode_exposure[i], min);
}

int timinginfo_K8125_20_custom::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return given(mode_readout[modeindex(cmd)], t);
}

int timinginfo_K8125_20_custom::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	int i = modeindex(cmd);
	// Blanking is the rest of the frame period after the exposure; if nothing is left, the answer
	// is not available.
	return given(mode_frame_period[i] - mode_exposure[i], t);
}

int timinginfo_K8125_20_custom::get_cyclictriggerperiod(const TAVO_COMMAND &, double &) const
{
	return 0;
}
