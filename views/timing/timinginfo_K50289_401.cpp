/*
 * timinginfo_K50289_401: the SHT-counted area exposure (timinginfo_shtcounted.h)
 * and the table-driven TDI exposure of its one table.
 */
#include "timinginfo_K50289_401.h"

#include "timinginfo_shtcounted.h"
#include "timingtables.h"

// Area exposure is handed to one constant helper object, while TDI exposure and its range go to
// the base class. The helper is shared by all instances, so anything specific to a camera has to
// arrive through the command or the object passed to it. The methods here hold no arithmetic; they
// only choose who answers.
static const shtcounted sht401 = {0};

timinginfo_K50289_401::timinginfo_K50289_401() = default;

timinginfo_K50289_401::~timinginfo_K50289_401() = default;

int timinginfo_K50289_401::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	// The mode test here and in get_exposuretime_range must agree, or the time and its limits
	// would come from different models.
	if (cmd.AMD.is_same('T'))
		return timinginfo::get_exposuretime(cmd, t);
	return sht401.exposuretime(cmd, t);
}

int timinginfo_K50289_401::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	if (cmd.AMD.is_same('T'))
		return timinginfo::get_exposuretime_range(cmd, min, max, step);
	return sht401.range(cmd, min, max, step);
}

int timinginfo_K50289_401::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return sht401.framereadout(cmd, t);
}

int timinginfo_K50289_401::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return linesensor_tdi_linereadouttime(cmd, t);
}

int timinginfo_K50289_401::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	return sht401.defaultexposure(cmd, t);
}

int timinginfo_K50289_401::exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const
{
	return sht401.to_sht(cmd, t, sht);
}

int timinginfo_K50289_401::exposuretime_from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const
{
	return sht401.from_sht(cmd, t, sht);
}

int timinginfo_K50289_401::query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const
{
	// Passes this object too, since the shared helper belongs to no camera.
	return sht401.query(*this, cmd, t, step);
}

int timinginfo_K50289_401::get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const
{
	// Called on the type, not on sht401, so the limit does not depend on that object's setting.
	return shtcounted::maxvalue_sht(cmd, shtmax);
}

int timinginfo_K50289_401::get_minvalue_sht(const TAVO_COMMAND &cmd, int &shtmin) const
{
	return shtcounted::minvalue_sht(cmd, shtmin);
}

const timingtable *timinginfo_K50289_401::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	// The same table serves every mode and trigger source.
	return timingtable_K50289_401_spx1;
}
