/*
 * timinginfo_K24085_51E_51: the frame time from the pixel clock and the
 * frame-rate limit; exposure and its conversion on the AET command.
 */
#include "timinginfo_K24085_51E_51.h"

#include "TAVOCMD.h"
#include "timinginfo_K24085_50E_50.h"

// These values are the whole description of the readout, as the model has no timing table. They
// are public fields, so get_framereadouttime checks the rate limit again before dividing by it.
timinginfo_K24085_51E_51::timinginfo_K24085_51E_51()
	: max_frame_rate(35.0), exposure_overhead(1e-6), line_overhead(5e-7), line_gap(2e-6), line_clocks(530),
	  readout_lines(500), extra_line_overheads(9), reserved(3)
{
}

timinginfo_K24085_51E_51::~timinginfo_K24085_51E_51() = default;

int timinginfo_K24085_51E_51::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double c = cmd.CLK.get_value();
	if (!(c > 0) || !(max_frame_rate > 0))
		return 0;
	// At a CLK of 10 MHz a line takes 0.5 + 2 + 53 = 55.5 us, so 500 lines take 27.75 ms and the
	// nine extra overheads bring the readout to 27.7545 ms.
	double readout = extra_line_overheads * line_overhead + (line_overhead + line_gap + line_clocks / c) * readout_lines;
	double total = cmd.AET.get_value() + exposure_overhead + readout;
	// A frame shorter than the rate limit allows is padded up to it.
	double pad = 1 / max_frame_rate - total;
	// The exposure counts towards the rate limit but is not part of the result. With that readout
	// and 0.1 ms of AET the total is 27.8555 ms, so about 0.716 ms is added; with 1 ms of AET the
	// total passes 1/35 s and nothing is added.
	t = pad > 0 ? readout + pad : readout;
	return 1;
}

int timinginfo_K24085_51E_51::exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const
{
	return timinginfo_K24085_50E_50::aet_whole_steps(cmd, t, aet);
}

int timinginfo_K24085_51E_51::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_value();
	return 1;
}

int timinginfo_K24085_51E_51::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	return timinginfo_K24085_50E_50::aet_default(cmd, t);
}

int timinginfo_K24085_51E_51::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	return cmd.AET.get_support_range(min, max, step) ? 1 : 0;
}

int timinginfo_K24085_51E_51::get_blankingtime(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

const timingtable *timinginfo_K24085_51E_51::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return nullptr;
}
