/*
 * The sensor-mode family: four records, one per base mode (fine, fast,
 * panoramic, partial), the modes a camera offers as a mask, independent
 * binning through SHB and SVB, and a camera-side subarray per base mode.
 * CC4 (type 6) selects area mode, CC3 (type 3) fast within it and partial
 * against panoramic outside it.
 */
#pragma once

#include "fpssensorinfo.h"

/* Record slots of the sensor-mode classes. */
enum : int
{
	FPSSLOT_FINE = 0,
	FPSSLOT_FAST = 1,
	FPSSLOT_PANORAMIC = 2,
	FPSSLOT_PARTIAL = 3,
};

class fpssensorinfo_sensormodebase : public fpssensorinfo
{
public:
	fpssensorinfo_sensormodebase();
	~fpssensorinfo_sensormodebase() override;

	int copy_default_value() override;
	int get_outputdatainfo(OUTPUTDATAINFO &record) override;
	int get_outputdatainfo_default(OUTPUTDATAINFO &record) override;
	int get_bitdepth(int &bits) override;
	int get_tapcount(int &htap, int &vtap) override;
	int get_support_bitdepth(array_long &bitdepths) override;
	int set_binning_ccvalue(int binning) override;
	int get_fpssensormode() override;
	int get_fpsbasesensormode() override;
	int set_subarrayinfo(int hpos, int vpos, int hsize, int vsize) override;
	int get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize) override;
	int get_minframerate(double &fps) override;
	int get_maxframerate(double &fps) override;
	void set_support_sensormode(FPS_BASESENSORMODETYPE mask) override;
	void set_support_independentbin_sensormode(FPS_BASESENSORMODETYPE mask) override;
	void set_support_camerasubarray(FPS_BASESENSORMODETYPE mask) override;
	int is_support_finemode() override;
	int is_support_fastmode() override;
	int is_support_binning(int binning) override;
	int is_enable_independent_bin() override;
	int is_enable_camerasubarray() override;
	int get_binning() override;

	using fpssensorinfo::is_support_independent_bin;
	/* Independent binning h x v in the current mode. */
	virtual int is_support_independent_bin(int hbin, int vbin);
	/* The record of the current mode; 0 (record untouched) when the model does not offer the mode. */
	virtual int get_current_outputdatainfo(OUTPUTDATAINFO &record);
	virtual int get_current_outputdatainfo_default(OUTPUTDATAINFO &record);

	/* The record slot of a base mode (fine 0, fast 1, panoramic 2, partial 3), -1 for none. */
	static int slot_of(int basemode);

protected:
	/* The slot of the current mode when the model offers it, else -1. */
	int current_slot();
	/* The frame-rate rule of the family (the lowest or the highest rate). */
	int framerate(double &fps, bool highest);
	/* The bit of the current sensor mode in the masks (mode 1: 1, 2: 8, 4: 4). */
	int currentmode_bit();
	/* Independent binning switched on for the current mode, area mode counting fine and fast. */
	int is_enable_independent_bin_anyarea();
};
