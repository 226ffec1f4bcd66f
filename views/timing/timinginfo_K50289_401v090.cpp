/*
 * timinginfo_K50289_401v090: the area or slit-line table, the SHT maximum
 * and the slit-line readout from SVB.
 */
#include "timinginfo_K50289_401v090.h"

#include <string.h>

#include "TAVOCMD.h"
#include "timinginfo_shtcounted.h"
#include "timingtables.h"

timinginfo_K50289_401v090::timinginfo_K50289_401v090() = default;

timinginfo_K50289_401v090::~timinginfo_K50289_401v090() = default;

int timinginfo_K50289_401v090::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double v = cmd.SVB.get_cameravalue();
	if (cmd.SMD.get_value() != 'N') {
		if (!cmd.slit_timing)
			t = (v > 81 ? v : 81) * 1e-6 + 1.9e-5; // the slit line never runs faster than 81 us
		else
			t = v * cmd.slitline_coeff + cmd.slitline_offset;
		return 1;
	}
	if (strcmp(cmd.VER.get_text(), "VER 0.90") == 0)
		t = cmd.get_sensor_height() * 20 * 1e-6;
	else
		t = (cmd.slitline_coeff + cmd.slitline_offset) * v;
	return 1;
}

int timinginfo_K50289_401v090::get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const
{
	return shtcounted::maxvalue_sht(cmd, shtmax);
}

const timingtable *timinginfo_K50289_401v090::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	return cmd.SMD.get_value() == 'B' ? timingtable_K50289_401v090_line : timingtable_K50289_401v090_area;
}
