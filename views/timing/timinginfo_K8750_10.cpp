/*
 * timinginfo_K8750_10: table choice by the camera's confirmed speed and
 * binning, and the frame-count limits per speed.
 */
#include "timinginfo_K8750_10.h"

#include "TAVOCMD.h"

namespace {

int index1248(int32_t b)
{
	// An unlisted binning shares slot 0 with binning 1, so the index stays within the four rows.
	return b == 2 ? 1 : b == 4 ? 2 : b == 8 ? 3 : 0;
}

} // namespace

timinginfo_K8750_10::timinginfo_K8750_10() : binning{}, subarray{}
{
}

const timingtable *timinginfo_K8750_10::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	char ssp = cmd.SSP.get_cameravalue();
	// Any speed other than 'M' or 'S' uses the 'H' column.
	int speed = ssp == 'M' ? 1 : ssp == 'S' ? 0 : 2;
	int i = index1248(cmd.SPX.get_cameravalue());
	if (cmd.SMD.is_same('A'))
		return subarray[i][speed];
	if (!cmd.SMD.is_same('N'))
		return binning[i][speed];
	// Scan mode 'N' reads the binning 1 row even if SPX holds another value.
	return binning[0][speed];
}

int timinginfo_K8750_10::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	// The readout is worked out for the internal trigger, whatever source is set.
	tablecontext c = context(cmd, TRIGGERSOURCE_INTERNAL);
	if (!c.usable())
		return 0;
	t = calc_framereadouttime(c.clock, c.table, c.V, c.H, c.W);
	return 1;
}

int timinginfo_K8750_10::get_maxvalue_frameaet(const TAVO_COMMAND &cmd, int &max, int &min) const
{
	char ssp = cmd.SSP.get_cameravalue();
	min = 1;
	// The maximum comes before the minimum in the parameter list, the reverse of the exposure
	// range queries.
	max = ssp == 'M' ? 15 : ssp == 'S' ? 7 : 30;
	return 1;
}
