/*
 * Sensor information of the first FPS generation: area mode only, three
 * records indexed by binning (1, 2, 4), binning chosen by a type-3 line
 * (binning 2) and a type-4 line (with it, binning 4).
 */
#pragma once

#include "fpssensorinfo.h"

class fpssensorinfo_standard : public fpssensorinfo
{
public:
	fpssensorinfo_standard();
	~fpssensorinfo_standard() override;

	int copy_default_value() override;
	int get_outputdatainfo(OUTPUTDATAINFO &record) override;
	int get_outputdatainfo_default(OUTPUTDATAINFO &record) override;
	int get_bitdepth(int &bits) override;
	int get_tapcount(int &htap, int &vtap) override;
	int set_binning_ccvalue(int binning) override;
	int get_fpssensormode() override;
	int get_fpsbasesensormode() override;
	int set_subarrayinfo(int hpos, int vpos, int hsize, int vsize) override;
	int get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize) override;
	int get_minframerate(double &fps) override;
	int get_maxframerate(double &fps) override;
	void set_support_sensormode(FPS_BASESENSORMODETYPE mask) override;
	int is_support_binning(int binning) override;
	int get_binning() override;

protected:
	/* The record of the current binning (4: 2, 2: 1, else 0). */
	int current_record() { return get_binning() == 4 ? 2 : get_binning() == 2 ? 1 : 0; }
};
