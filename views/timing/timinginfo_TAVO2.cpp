/*
 * timinginfo_TAVO2: table choice by scan speed, scan mode, binning and the
 * model's sub-array rule; the AET unit of the scan speed.
 */
#include "timinginfo_TAVO2.h"

#include "TAVOCMD.h"

timinginfo_TAVO2::timinginfo_TAVO2()
	: N(nullptr), A1(nullptr), A2(nullptr), A4(nullptr), A8(nullptr), B1(nullptr), B2(nullptr), B4(nullptr),
	  B8(nullptr), aet_unit_s(0), HN(nullptr), H1(nullptr), H2(nullptr), H4(nullptr), H8(nullptr), HB1(nullptr),
	  HB2(nullptr), HB4(nullptr), HB8(nullptr), aet_unit_h(0)
{
	exposuretime_max = 7200;
}

/* Whether scan mode 'A' reads a sub-array table on this model. */
bool timinginfo_TAVO2::subarray_table(const TAVO_COMMAND &cmd) const
{
	char smd = cmd.SMD.get_value();
	if (cmd.sensorkind == 5)
		return smd == 'A' || smd == 'S';
	int32_t code = cmd.subarray_code;
	if (code == 14 && cmd.splitview && cmd.SMD.is_same('N'))
		code = 1;
	switch (code) {
	case 7:
	case 1:
		return false;
	case 10:
		return !cmd.is_linedataoutmode();
	default:
		return true;
	}
}

const timingtable *timinginfo_TAVO2::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	int32_t b = cmd.SPX.get_value();
	if (cmd.SSP.is_same('H')) {
		if (cmd.SMD.is_same('N'))
			return HN;
		return b == 4 ? H4 : b == 8 ? H8 : b == 2 ? H2 : H1;
	}
	if (cmd.SMD.is_same('N'))
		return N;
	if (cmd.SMD.is_same('A') && subarray_table(cmd) &&
	    (int64_t)cmd.SVO.get_value() + cmd.SVW.get_value() != cmd.get_sensor_height()) {
		const timingtable *sub = b == 2 ? A2 : b == 4 ? A4 : b == 8 ? A8 : A1;
		if (sub)
			return sub;
	}
	return b == 2 ? B2 : b == 4 ? B4 : b == 8 ? B8 : B1;
}

int timinginfo_TAVO2::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	max = exposuretime_max;
	unit = cmd.SSP.is_same('H') ? aet_unit_h : aet_unit_s;
	return 1;
}
