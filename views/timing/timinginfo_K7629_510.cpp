/*
 * timinginfo_K7629_510: the smallest SHT is 0.
 */
#include "timinginfo_K7629_510.h"

int timinginfo_K7629_510::get_minvalue_sht(const TAVO_COMMAND &, int &shtmin) const
{
	shtmin = 0;
	return 1;
}
