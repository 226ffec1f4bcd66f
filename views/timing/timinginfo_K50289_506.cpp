/*
 * timinginfo_K50289_506: the area or slit-line table, the SHT maximum, and
 * the slit line time from SVB (never faster than the HLN line).
 */
#include "timinginfo_K50289_506.h"

#include "TAVOCMD.h"
#include "timinginfo_shtcounted.h"
#include "timingtables.h"

timinginfo_K50289_506::timinginfo_K50289_506() = default;

timinginfo_K50289_506::~timinginfo_K50289_506() = default;

/* The slit line: SVB microseconds (at least 81) plus 19 us, at least one HLN line. */
static int slitline(const TAVO_COMMAND &cmd, double &s)
{
	if (!(cmd.baseclock > 0))
		return 0;
	double v = cmd.SVB.get_cameravalue();
	if (v < 81)
		v = 81;
	double a = v * 1e-6 + 1.9e-5, b = cmd.HLN.get_value() / cmd.baseclock;
	s = a > b ? a : b;
	return 1;
}

int timinginfo_K50289_506::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	return slitline(cmd, t);
}

int timinginfo_K50289_506::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	if (cmd.SMD.get_value() == 'N') {
		t = cmd.get_sensor_height() * 20 * 1e-6;
		return 1;
	}
	double s = 0;
	if (!slitline(cmd, s))
		return 0;
	t = cmd.framelines * s;
	return 1;
}

int timinginfo_K50289_506::get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const
{
	return shtcounted::maxvalue_sht(cmd, shtmax);
}

const timingtable *timinginfo_K50289_506::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	return cmd.SMD.get_value() == 'B' ? timingtable_K50289_506_slitline : timingtable_K50289_506_area;
}
