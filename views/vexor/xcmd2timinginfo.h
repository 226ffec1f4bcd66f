/*
 * Timing of the gen-2 line-scan cameras: exposure, line rate and line speed
 * from the values and ranges of the timing commands, the model's line-rate
 * bounds per vertical binning and the time of one FB count. The command
 * table owns the object and passes itself to every operation; the object
 * holds only constants. Operations answer 1, or 0 with the outputs
 * untouched when not available.
 */
#pragma once

#include "cameramodel.h"

class VEXOR2_COMMAND;

class xcmd2timinginfo
{
public:
	xcmd2timinginfo();
	virtual ~xcmd2timinginfo();

	virtual int get_exposure_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const;
	virtual int get_linespeed_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const;
	virtual int get_linerate_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const;
	virtual int get_exposure(const VEXOR2_COMMAND &t, double &seconds) const;
	virtual int get_linerate(const VEXOR2_COMMAND &t, double &hz) const;
	virtual int get_linespeed(const VEXOR2_COMMAND &t, double &mps) const;
	virtual int exposure_to_fb(const VEXOR2_COMMAND &t, double seconds, int &count) const;
	virtual int exposure_to_ae(const VEXOR2_COMMAND &t, double seconds, double &hz) const;
	virtual int exposure_to_ss(const VEXOR2_COMMAND &t, double seconds, double &hz) const;
	virtual int exposure_to_te(const VEXOR2_COMMAND &t, double seconds, double &hz) const;
	virtual int fb_to_exposure(const VEXOR2_COMMAND &t, int count, double &seconds) const;
	virtual int ae_to_exposure(const VEXOR2_COMMAND &t, double hz, double &seconds) const;
	virtual int ss_to_exposure(const VEXOR2_COMMAND &t, double hz, double &seconds) const;
	virtual int linespeed_to_ss(const VEXOR2_COMMAND &t, double mps, double &hz) const;
	virtual int get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const;

	double fb_unit;

protected:
	/* The scan-speed range bounded by the pair of a binning index; 0 without the scan-speed command. */
	int bounded_range(const VEXOR2_COMMAND &t, int index, double &min, double &max, double &step, double &valuedefault) const;

	double linerate_min[3];
	double linerate_max[3];
};

class xcmd2timinginfo_K59952 : public xcmd2timinginfo
{
public:
	explicit xcmd2timinginfo_K59952(CAMERAMODEL model);
	int get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const override;
};

class xcmd2timinginfo_K49235 : public xcmd2timinginfo
{
public:
	xcmd2timinginfo_K49235();
	int get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const override;
};

class xcmd2timinginfo_K27160_30_50 : public xcmd2timinginfo
{
public:
	xcmd2timinginfo_K27160_30_50();
	int get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const override;
};

class xcmd2timinginfo_K4369_JQ98803 : public xcmd2timinginfo
{
public:
	xcmd2timinginfo_K4369_JQ98803();
	int get_exposure_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const override;
	int get_linespeed_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const override;
	int get_linerate_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const override;
	int get_exposure(const VEXOR2_COMMAND &t, double &seconds) const override;
	int get_linerate(const VEXOR2_COMMAND &t, double &hz) const override;
	int get_linespeed(const VEXOR2_COMMAND &t, double &mps) const override;
	int exposure_to_ss(const VEXOR2_COMMAND &t, double seconds, double &hz) const override;
	int exposure_to_te(const VEXOR2_COMMAND &t, double seconds, double &hz) const override;
	int linespeed_to_ss(const VEXOR2_COMMAND &t, double mps, double &hz) const override;
	int get_cmd2SS_range(const VEXOR2_COMMAND &t, double &min, double &max, double &step, double &valuedefault) const override;

private:
	bool areamode(const VEXOR2_COMMAND &t) const;
	bool wholelines(const VEXOR2_COMMAND &t) const;
};
