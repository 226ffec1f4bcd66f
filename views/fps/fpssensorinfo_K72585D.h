/*
 * The K72585 area cameras: four records (fine, fast, partial, panoramic)
 * filled by the constructor from the camera type and option word; the
 * partial record can be reshaped for the model variants.
 */
#pragma once

#include "fpssensorinfo.h"

class fpssensorinfo_K72585D : public fpssensorinfo
{
public:
	fpssensorinfo_K72585D(int cameratype, K72585D_SENSORMODETYPE option);
	~fpssensorinfo_K72585D() override;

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

	/* The partial record (record 2) gets `height` lines, that subarray height and that highest rate; 1. */
	int resize_partial_mode(int height, double framerate_max);
	/* All four records and the SVO range become those of the K61439D-40R. */
	void resize_partial_mode_K61439D_40R();

	int32_t sensormodetype;

private:
	int current_record();
};
