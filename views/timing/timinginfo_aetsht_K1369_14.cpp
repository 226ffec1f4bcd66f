/*
 * timinginfo_aetsht_K1369_14: the speed-matrix lookup over two groups.
 */
#include "timinginfo_aetsht_K1369_14.h"

timinginfo_aetsht_K1369_14::timinginfo_aetsht_K1369_14() : normal{}, external{}
{
}

const timingtable *timinginfo_aetsht_K1369_14::get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const
{
	const timingtable *table = nullptr;
	// With no synchronous group and luvari false, EMD 'S' uses the normal group and letter 'U'
	// speed 0. AMD letters such as 'T' and 'X' go to the base lookup.
	if (matrix_table(cmd, normal, external, nullptr, false, table))
		return table;
	return timinginfo_aetsht::get_timingtable(source, cmd, option);
}
