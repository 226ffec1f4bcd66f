/*
 * The K24579 area cameras: four records (fine, fast, partial, panoramic)
 * filled by the constructor from its option word, mode and binning chosen
 * by CC3 and CC4.
 */
#pragma once

#include "fpssensorinfo.h"

class fpssensorinfo_K24579CK : public fpssensorinfo
{
public:
	explicit fpssensorinfo_K24579CK(K24579DK_SENSORMODETYPE option);
	~fpssensorinfo_K24579CK() override;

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

	/* Replaces the partial record (record 2). */
	void reset_partial_param(OUTPUTDATAINFO partial);

	int32_t sensormodetype;

private:
	int current_record();
};
