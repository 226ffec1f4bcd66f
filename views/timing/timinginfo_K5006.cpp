/*
 * timinginfo_K5006: table choice by output mode, scan mode and binning.
 */
#include "timinginfo_K5006.h"

#include "TAVOCMD.h"

namespace {

// Picks a timing table in two steps: the SPX binning becomes an array slot, with 0 for a value not
// listed, then the output and scan modes choose the array.
int index1248(int32_t b)
{
	return b == 2 ? 1 : b == 4 ? 2 : b == 8 ? 3 : 0;
}

} // namespace

timinginfo_K5006::timinginfo_K5006() : sequence{}, subarray{}, binning{}
{
	exposuretime_max = 10;
}

const timingtable *timinginfo_K5006::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	int i = index1248(cmd.SPX.get_value());
	char smd = cmd.SMD.get_value();
	// Output mode 'S' is tested before the scan mode: SPX 4 with SMD 'N' gives sequence[0], not
	// sequence[2].
	if (cmd.OMD.is_same('S'))
		return smd == 'S' || smd == 'A' ? sequence[i] : sequence[0];
	if (smd == 'A')
		return subarray[i];
	if (smd == 'S')
		return binning[i];
	return binning[0];
}

int timinginfo_K5006::get_linereadouttime(const TAVO_COMMAND &, double &t) const
{
	t = 0.00015;
	return 1;
}

int timinginfo_K5006::get_maxvalue_sht(const TAVO_COMMAND &, int &shtmax) const
{
	shtmax = 95694;
	return 1;
}
