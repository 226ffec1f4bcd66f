/*
 * The K25495D-40 area camera: three records (fine, fast, panoramic) filled
 * by the constructor from its option word; CC4 selects area against
 * panoramic mode, CC3 the binning.
 */
#pragma once

#include "fpssensorinfo.h"

class fpssensorinfo_K25495D_40 : public fpssensorinfo
{
public:
	explicit fpssensorinfo_K25495D_40(K25495D_SENSORMODETYPE option);
	~fpssensorinfo_K25495D_40() override;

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

	int32_t sensormodetype;

private:
	int current_record();
};
