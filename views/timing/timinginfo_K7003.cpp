/*
 * timinginfo_K7003: table choice by trigger, scan mode, sub-array offset and
 * binning; SHT maxima by vertical binning.
 */
#include "timinginfo_K7003.h"

#include "TAVOCMD.h"

namespace {

int index124(int32_t b)
{
	return b == 2 ? 1 : b == 4 ? 2 : 0;
}

} // namespace

timinginfo_K7003::timinginfo_K7003()
	: normal{}, subarray{}, external{}, sht_max_v{0, 0, 0}
{
}

const timingtable *timinginfo_K7003::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	int i = index124(cmd.SPX.get_value());
	char smd = cmd.SMD.get_value();
	if (cmd.AMD.get_value() == 'E')
		return external[i];
	if (smd == 'A' && cmd.SVO.get_value() > 0)
		return subarray[i];
	if (smd == 'S' || smd == 'A')
		return normal[i];
	return normal[0];
}

int timinginfo_K7003::get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const
{
	int h = 1, v = 1;
	cmd.get_binning(h, v);
	shtmax = sht_max_v[index124(v)];
	return 1;
}
