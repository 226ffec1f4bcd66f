/*
 * Timing of the gen-1 models whose line timing is given in clock counts:
 * readout time of a line and the exposure, line-rate and line-speed ranges
 * derived from it. The command table owns the object (the K52349 models
 * create one) and passes itself to every operation.
 */
#pragma once

#include <stdint.h>

class VEXOR_COMMAND;

/* Clock counts: per vertical transfer of one binned line, then further clocks per line. */
struct XTIMINGTABLE
{
	int32_t vtransfer_1;
	int32_t vtransfer_2;
	int32_t clocks_1;
	int32_t clocks_2;
	int32_t clocks_3;
};

class xtiminginfo
{
public:
	xtiminginfo();
	virtual ~xtiminginfo();

	virtual XTIMINGTABLE get_xtimingtable(const VEXOR_COMMAND &table) const;
	virtual bool get_vtransfer_clock(const VEXOR_COMMAND &table, int &clocks) const;
	virtual bool get_exposuretime_range(const VEXOR_COMMAND &table, double &min, double &max, double &step) const;
	virtual bool get_exposuretime_range(const VEXOR_COMMAND &table, double &min, double &max, double &step, double &valuedefault) const;
	virtual bool get_readline_time(const VEXOR_COMMAND &table, double &seconds) const;
	virtual bool get_XET_range(const VEXOR_COMMAND &table, double &min, double &max, double &step, double &valuedefault) const;
	virtual bool get_XSS_range(const VEXOR_COMMAND &table, double &min, double &max, double &step, double &valuedefault) const;
	virtual bool get_XLS_range(const VEXOR_COMMAND &table, double &min, double &max, double &step, double &valuedefault) const;

protected:
	XTIMINGTABLE timingtable;
	double fb_unit;
	double exposure_max;
	double linerate_min[3]; // by vertical binning 1, 2, 3
	double linerate_max[3];
	int32_t add_step;
};

class xtiminginfo_K52349 : public xtiminginfo
{
public:
	xtiminginfo_K52349();
};
