/*
 * The flexible-area cameras: the sensor-mode family with a camera-side
 * window in fine mode whose frame rate follows the window height and the
 * binning code (SPX), binning that adds bits to the output, gain fixed per
 * mode, and an emulated panoramic mode (a narrow window of the area mode)
 * for cameras without one of their own.
 */
#pragma once

#include "fpssensorinfo_sensormodebase.h"

class fpssensorinfo_flexiblearea : public fpssensorinfo_sensormodebase
{
public:
	fpssensorinfo_flexiblearea();

	void reset_value_with_defaultvalue() override;
	int get_outputdatainfo(OUTPUTDATAINFO &record) override;
	int get_bitdepth(int &bits) override;
	int set_subarrayinfo(int hpos, int vpos, int hsize, int vsize) override;
	int get_subarrayinfo(int &hpos, int &vpos, int &hsize, int &vsize) override;
	int get_minframerate(double &fps) override;
	int get_maxframerate(double &fps) override;
	int is_support_emu_panoramicmode() const override;
	int is_support_emu_panoramicstartv() const override;
	int is_support_binning(int binning) override;
	int is_enable_independent_bin() override;
	int is_enable_camerasubarray() override;
	void enable_emu_panoramicmode(int on) override;
	int is_enable_emu_panoramicmode() const override;
	int get_emu_panoramicstartv() const override;
	void set_emu_panoramicstartv(int startv) override;
	int get_emu_panoramicstartvrange(int &min, int &max, int &step) const override;
	int get_emu_panoramic_setting(int &hpos, int &width, int &vpos, int &height) const override;
	int get_fixedgain_value() override;
	using fpssensorinfo_sensormodebase::is_support_independent_bin;
	int is_support_independent_bin(int hbin, int vbin) override;

	/*
	 * The emulated panoramic record and its start line (both also as
	 * defaults); a null record switches the emulation off.
	 */
	void set_emu_panoramicmode_param(const OUTPUTDATAINFO *record, int startv, int startv_adjustable);

	int32_t binsum_bitdepth;
	int32_t support_emu_panoramicmode;
	int32_t emu_panoramicmode_enabled;
	OUTPUTDATAINFO emu_panoramic_outputdatainfo;
	int32_t support_emu_panoramicstartv;
	int32_t emu_panoramicstartv;
	OUTPUTDATAINFO emu_panoramic_outputdatainfo_default;
	int32_t emu_panoramicstartv_default;

protected:
	int is_emulating() const { return support_emu_panoramicmode && emu_panoramicmode_enabled; }
	/* The window rules of fine mode apply (the subarray enabled or SMD offering S, fine mode, SMD at A or S). */
	int is_binned_window();
	/* The frame time t (seconds) of the window at SMD A; 0 when the camera type has no formula for it. */
	int window_frametime(const OUTPUTDATAINFO &record, double &t);
};
