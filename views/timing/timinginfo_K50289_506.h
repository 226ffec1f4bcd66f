/*
 * Timing of the K50289-506 slit-line TDI camera: exposure from the table-driven
 * base operations over an area table and a slit-line table (SMD 'B'); the
 * slit line time from the SVB value.
 */
#pragma once

#include "timinginfo.h"

class timinginfo_K50289_506 : public timinginfo
{
public:
	timinginfo_K50289_506();
	~timinginfo_K50289_506() override;

	int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const override;
	int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const override;
	const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const override;
};
