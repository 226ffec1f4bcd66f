/*
 * timinginfo_K5101_forYQJ: the fixed exposures of the normal and fast
 * modes and the SHT conversions of the normal mode.
 */
#include "timinginfo_K5101_forYQJ.h"

#include <math.h>

#include "TAVOCMD.h"
#include "timingmath.h"

// Turns SHT into seconds and back on a straight line, and answers the remaining timing queries
// from class constants. The conversion to SHT goes through steps_for, which counts the steps above
// the first exposure, and the blanking time is built from the frame readout and exposure queries.
// The object holds no state of its own, so each answer depends on the command passed in and the
// constants alone.
timinginfo_K5101_forYQJ::timinginfo_K5101_forYQJ() = default;

timinginfo_K5101_forYQJ::~timinginfo_K5101_forYQJ() = default;

/* Steps beyond the first exposure for a time, at most SHT 86. */
static int64_t steps_for(double t)
{
	// The quotient goes up to a whole step, so a time between two steps gets the longer exposure.
	int64_t n = timing_count(timing_ceilq((t - timinginfo_K5101_forYQJ::first_exposure) / timinginfo_K5101_forYQJ::step_exposure));
	return n;
}

int timinginfo_K5101_forYQJ::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.NMD.get_value() == 'S')
		t = ((double)cmd.SHT.get_value() - 1) * step_exposure + first_exposure;
	else
		t = fast_exposure;
	return 1;
}

int timinginfo_K5101_forYQJ::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	if (cmd.SMD.get_value() == 'N') {
		min = first_exposure;
		max = longest_exposure;
		step = 2.085e-5;
	} else {
		min = max = fast_exposure;
		step = 0;
	}
	return 1;
}

int timinginfo_K5101_forYQJ::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.SMD.get_value() == 'N' ? longest_exposure : fast_exposure;
	return 1;
}

int timinginfo_K5101_forYQJ::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	// The shorter readout needs both a scan mode other than 'N' and SPX 4; other combinations take
	// the full 1.77665 ms.
	t = cmd.SMD.get_value() != 'N' && cmd.SPX.get_value() == 4 ? fast_exposure : 0.00177665;
	return 1;
}

int timinginfo_K5101_forYQJ::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	double R = 0, E = 0;
	get_framereadouttime(cmd, R);
	get_exposuretime(cmd, E);
	// Blanking is what the readout lasts beyond the exposure, held at 0 when the exposure is as
	// long or longer. Both queries return 1 on every path, so their results need no check.
	t = R - E > 0 ? R - E : 0;
	return 1;
}

int timinginfo_K5101_forYQJ::get_cyclictriggerperiod(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

int timinginfo_K5101_forYQJ::exposuretime_to_sht(const TAVO_COMMAND &, double t, int &sht) const
{
	// Times up to the first exposure, including zero and negative ones, end here as SHT 1, so the
	// step count below starts from a positive difference.
	if (t <= first_exposure) {
		sht = 1;
		return TIMING_OK;
	}
	// SHT 1 stands for zero steps, hence the added 1. For 30 us, (30 - 4.4) / 20.85 is about 1.23,
	// which goes up to 2 steps and SHT 3, an exposure of 46.1 us.
	int64_t n = steps_for(t) + 1;
	sht = (int)(n < sht_max ? n : sht_max);
	return TIMING_OK;
}

int timinginfo_K5101_forYQJ::exposuretime_from_sht(const TAVO_COMMAND &, double &t, int sht) const
{
	t = ((double)sht - 1) * step_exposure + first_exposure;
	return TIMING_OK;
}

int timinginfo_K5101_forYQJ::exposuretime_to_fblsht(const TAVO_COMMAND &cmd, double t, int &fbl, int &sht) const
{
	if (cmd.SMD.get_value() == 'N') {
		fbl = 1;
		sht = 0;
		return TIMING_OK;
	}
	int64_t n = steps_for(t);
	sht = (int)(n < sht_max ? n : sht_max);
	return TIMING_OK;
}

int timinginfo_K5101_forYQJ::get_maxvalue_fblsht(const TAVO_COMMAND &, int &fblmax, int &shtmax) const
{
	fblmax = 1;
	shtmax = sht_max;
	return 1;
}

int timinginfo_K5101_forYQJ::get_maxvalue_sht(const TAVO_COMMAND &, int &shtmax) const
{
	shtmax = sht_max;
	return 1;
}

const timingtable *timinginfo_K5101_forYQJ::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return nullptr;
}

void timinginfo_K5101_forYQJ::get_exposuretime_range_leveltrigger(double &, double &, double &) const
{
}
