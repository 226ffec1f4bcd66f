/*
 * timinginfo_aetsht_luvari: the speed-matrix lookup with the synchronous
 * external group, which applies only when the model has its table.
 */
#include "timinginfo_aetsht_luvari.h"

timinginfo_aetsht_luvari::timinginfo_aetsht_luvari() : normal{}, external{}, synchronous{}
{
}

const timingtable *timinginfo_aetsht_luvari::get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const
{
	const timingtable *table = nullptr;
	if (matrix_table(cmd, normal, external, synchronous, true, table))
		return table;
	return timinginfo_aetsht::get_timingtable(source, cmd, option);
}
