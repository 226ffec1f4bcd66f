/*
 * Geometry of TAVO_COMMAND: the vertical and horizontal sub-arrays moved
 * onto the camera's grid, the area presets, the output camera address and
 * its units, the writability of the sub-array commands, the superpixel
 * factor, the initial update, the invalid and dummy bands, and the faults
 * the geometry must survive (a preset text outside its list, a binning of 0).
 */
#include <gtest/gtest.h>

#include <string.h>

#include <functional>

#include "TAVOCMD.h"

namespace {

/* A sensor with 8-pixel sub-array grids in both directions. */
void grid(TAVO_COMMAND &cmd, int w, int h, int step = 8)
{
	cmd.sensorwidth = w;
	cmd.sensorheight = h;
	cmd.SHO.support_range(0, w - step, step, 0);
	cmd.SHW.support_range(step, w, step, w);
	cmd.SVO.support_range(0, h - step, step, 0);
	cmd.SVW.support_range(step, h, step, h);
}

TEST(tavocmd_area, best_SVO_SVW)
{
	TAVO_COMMAND cmd;
	grid(cmd, 2048, 2048);
	int offset = 13, height = 100;
	EXPECT_EQ(1, cmd.get_best_SVO_SVW(offset, height));
	EXPECT_EQ(8, offset);
	EXPECT_EQ(112, height);
	// Off the sensor: nothing changes.
	const int off[][2] = {{2000, 100}, {-1, 10}, {0, 2049}};
	for (const auto &o : off) {
		offset = o[0], height = o[1];
		EXPECT_EQ(0, cmd.get_best_SVO_SVW(offset, height));
		EXPECT_EQ(o[0], offset);
		EXPECT_EQ(o[1], height);
	}
	// Past the largest height the area keeps its end by shrinking; model 53 keeps whole steps.
	cmd.SVW.support_range(8, 1024, 8, 1024);
	offset = 1000, height = 1000;
	EXPECT_EQ(1, cmd.get_best_SVO_SVW(offset, height));
	EXPECT_EQ(1000, offset);
	EXPECT_EQ(24, height);
	cmd.cameramodel = 53;
	offset = 1003, height = 1000;
	EXPECT_EQ(1, cmd.get_best_SVO_SVW(offset, height));
	EXPECT_EQ(1000, offset);
	EXPECT_EQ(24, height);

	EXPECT_EQ(1, cmd.is_enable_finite_SVO_SVW(0, 1024));
	EXPECT_EQ(0, cmd.is_enable_finite_SVO_SVW(0, 1032));
	EXPECT_EQ(0, cmd.is_enable_finite_SVO_SVW(0, 4));
	EXPECT_EQ(0, cmd.is_enable_finite_SVO_SVW(2048, 8));
}

TEST(tavocmd_area, best_SHO_SHW)
{
	TAVO_COMMAND cmd;
	grid(cmd, 2048, 2048, 4);
	const struct
	{
		int offset, width, step;
		int answer, best_offset, best_width;
	} cases[] = {
		{101, 200, 4, 1, 100, 204},
		{2047, 1, 4, 1, 2044, 4},
		{10, 2038, 16, 1, 0, 2048}, // the rounded width no longer fits at offset 8
		{-1, 10, 4, 0, -1, 10},
		{2040, 9, 4, 0, 2040, 9},
		{0, 2048, 4, 1, 0, 2048},
	};
	for (const auto &c : cases) {
		cmd.SHW.support_range(4, 2048, c.step, 2048);
		int offset = c.offset, width = c.width;
		EXPECT_EQ(c.answer, cmd.get_best_SHO_SHW(offset, width)) << c.offset << "," << c.width;
		EXPECT_EQ(c.best_offset, offset) << c.offset << "," << c.width;
		EXPECT_EQ(c.best_width, width) << c.offset << "," << c.width;
	}
	// The grabber's smallest width raises it.
	cmd.SHW.support_range(4, 2048, 4, 2048);
	cmd.grabspec_value2 = 64;
	int offset = 100, width = 8;
	EXPECT_EQ(1, cmd.get_best_SHO_SHW(offset, width));
	EXPECT_EQ(64, width);
}

TEST(tavocmd_area, area_presets)
{
	TAVO_COMMAND cmd;
	cmd.sensorwidth = 2048;
	char text[8] = "xyz";
	EXPECT_EQ(0, cmd.get_best_SHA(0, 100, text, sizeof text)); // no presets
	TAVOCMD_AREAPRESET presets[] = {
		{0, 1, 1, 2, "HL"}, {1, 4, 1, 2, "HC"}, {3, 8, 1, 4, "QC"}, {0, 1, 1, 1, nullptr},
	};
	cmd.sha_presets = new TAVOCMD_AREAPRESET[4];
	memcpy(cmd.sha_presets, presets, sizeof presets);
	cmd.sha_presetcount = 4;
	EXPECT_EQ(1, cmd.get_best_SHA(800, 200, text, sizeof text));
	EXPECT_STREQ("HL", text); // the first that covers, not the tightest
	EXPECT_EQ(1, cmd.get_best_SHA(1100, 200, text, sizeof text));
	EXPECT_STREQ("HC", text);
	EXPECT_EQ(1, cmd.get_best_SHA(1600, 200, text, sizeof text));
	EXPECT_STREQ("", text); // a preset without text
	EXPECT_EQ(0, cmd.get_best_SHA(2000, 100, text, sizeof text));
	strcpy(text, "keep");
	EXPECT_EQ(1, cmd.get_best_SHA(0, 10, text, 0));
	EXPECT_STREQ("keep", text);
	EXPECT_EQ(1, cmd.get_best_SHA(0, 10, text, 2));
	EXPECT_STREQ("H", text); // cut to the size with its terminator
}

TEST(tavocmd_area, output_camera_address)
{
	TAVO_COMMAND cmd;
	cmd.sensorwidth = cmd.sensorheight = 2048;
	cmd.invalidoffset = 4;
	cmd.SAR.support();
	cmd.SAR.set_value(0, 0, 1024, 1024, 1);
	CAMERAADDRESS a = {0, 0, 0, 0};
	EXPECT_EQ(1, cmd.get_output_cameraaddress(a));
	EXPECT_EQ(1032, a.width);
	EXPECT_EQ(1032, a.height);
	cmd.SAR.set_value(1100, 0, 1024, 1024, 1);
	EXPECT_EQ(0, cmd.get_output_cameraaddress(a));
	EXPECT_EQ(1100, a.hoffset); // the raw area, without the additions
	EXPECT_EQ(1024, a.width);

	TAVO_COMMAND r;
	r.sensorwidth = r.sensorheight = 2048;
	r.SAR.support();
	r.cameraaddress_rule = 3;
	const int widths[][2] = {{1000, 999}, {999, 999}, {2, 0}};
	for (const auto &w : widths) {
		r.SAR.set_value(0, 0, w[0], 100, 1);
		EXPECT_EQ(1, r.get_output_cameraaddress(a));
		EXPECT_EQ(w[1], a.width) << w[0];
	}

	// Rule 3: the preset that the current "SHA" text selects.
	TAVO_COMMAND p;
	p.sensorwidth = p.sensorheight = 2048;
	p.horzrule = 3;
	p.SMD.support("NA");
	p.SMD.set_value('A');
	p.sha_presets = new TAVOCMD_AREAPRESET[2]{{0, 1, 1, 1, "F"}, {1, 4, 1, 2, "HC"}};
	p.sha_presetcount = 2;
	p.SHA.support();
	p.SHA.append_support_text("F", "HC", (const char *)nullptr);
	p.SHA.set_text("HC");
	EXPECT_EQ(1, p.get_output_cameraaddress(a));
	EXPECT_EQ(512, a.hoffset);
	EXPECT_EQ(1024, a.width);
	// Vertical rule 2: from "SVO" and "SVW".
	p.vertrule = 2;
	p.SVO.set_value(64);
	p.SVW.set_value(128);
	EXPECT_EQ(1, p.get_output_cameraaddress(a));
	EXPECT_EQ(64, a.voffset);
	EXPECT_EQ(128, a.height);
	// Split view, kind 32, half the sensor for 'W'.
	TAVO_COMMAND s;
	s.sensorwidth = s.sensorheight = 2048;
	s.sensorkind = 32;
	s.AMD.support("NW");
	s.AMD.set_value('W');
	EXPECT_EQ(1, s.get_output_cameraaddress(a));
	EXPECT_EQ(0, a.voffset);
	EXPECT_EQ(1024, a.height);
}

/* A preset text outside its list (index -1), or a list longer than the presets, leaves the area as it is. */
TEST(tavocmd_area, preset_index_outside_the_table)
{
	TAVO_COMMAND p;
	p.sensorwidth = p.sensorheight = 2048;
	p.horzrule = 3;
	p.vertrule = 3;
	p.SMD.support("NA");
	p.SMD.set_value('A');
	p.sha_presets = new TAVOCMD_AREAPRESET[1]{{1, 4, 1, 2, "HC"}};
	p.sha_presetcount = 1;
	p.SHA.support();
	p.SHA.append_support_text("HC", "QC", (const char *)nullptr);
	p.SVA.support();
	p.SVA.append_support_text("F", (const char *)nullptr);
	CAMERAADDRESS a = {0, 0, 0, 0};
	for (const char *text : {"QC", "none"}) {
		p.SHA.set_text(text);
		p.SVA.set_text(text);
		EXPECT_EQ(1, p.get_output_cameraaddress(a)) << text;
		EXPECT_EQ(0, a.hoffset) << text;
		EXPECT_EQ(2048, a.width) << text;
		EXPECT_EQ(2048, a.height) << text;
	}
}

/* A binning of 0 (an "SPX" of 0) counts as 1 wherever the area is divided by it. */
TEST(tavocmd_area, binning_of_zero_divides_as_one)
{
	TAVO_COMMAND cmd;
	cmd.sensorwidth = cmd.sensorheight = 1024;
	cmd.sensorkind = 3;
	cmd.SMD.support("NS");
	cmd.SMD.set_value('S');
	cmd.SPX.set_value(0);
	int h = -1, v = -1;
	cmd.get_binning(h, v);
	ASSERT_EQ(0, h);
	cmd.cameraaddress_rule = 3;
	CAMERAADDRESS a = {0, 0, 0, 0};
	EXPECT_EQ(1, cmd.get_output_cameraaddress(a));
	EXPECT_EQ(1023, a.width);
	int ca[6] = {-1, -1, -1, -1, -1, -1};
	EXPECT_EQ(1024, cmd.get_cai_a(ca[0], ca[1], ca[2], ca[3], ca[4], ca[5]));
	EXPECT_EQ(1023, ca[2]);
	CAMERAADDRESSUNIT u;
	cmd.get_output_cameraaddressunit(u, 0);
	EXPECT_EQ(1023, u.width.max);
}

TEST(tavocmd_area, output_camera_address_unit)
{
	TAVO_COMMAND cmd;
	cmd.sensorwidth = 4096;
	cmd.sensorheight = 2304;
	cmd.horzunit = 4;
	cmd.SAR.support();
	CAMERAADDRESSUNIT u;
	EXPECT_EQ(4, cmd.get_output_cameraaddressunit(u, 1000));
	EXPECT_EQ(4088, u.hoffset.max);
	EXPECT_EQ(8, u.hoffset.step);
	EXPECT_EQ(2296, u.voffset.max);
	EXPECT_EQ(8, u.width.min);
	EXPECT_EQ(4096, u.width.max);
	EXPECT_EQ(8, u.height.min);
	EXPECT_EQ(2304, u.height.max);
	EXPECT_EQ(4, u.hunit);
	// In line mode the height runs from 1 to the lines given, keeping its step.
	cmd.sensorkind = 38;
	cmd.synccmd_lineinternal = &SYNCCMD_LINEINTERNAL;
	cmd.AMD.support("N");
	cmd.AMD.set_value('N');
	ASSERT_EQ(1, cmd.is_sensormode_line());
	cmd.get_output_cameraaddressunit(u, 1000);
	EXPECT_EQ(1, u.height.min);
	EXPECT_EQ(1000, u.height.max);
	EXPECT_EQ(8, u.height.step);

	// Without any area command: the whole sensor, fixed.
	TAVO_COMMAND plain;
	plain.sensorwidth = 640;
	plain.sensorheight = 480;
	plain.get_output_cameraaddressunit(u, 0);
	EXPECT_EQ(640, u.width.min);
	EXPECT_EQ(0, u.width.step);
	EXPECT_EQ(480, u.height.max);
}

TEST(tavocmd_area, subarray_writability)
{
	// Rule 5: writable in SMD 'A' and 'S' only.
	for (char smd : {'A', 'S', 'N', 'B'}) {
		TAVO_COMMAND cmd;
		grid(cmd, 1024, 1024);
		cmd.horzrule = cmd.vertrule = 5;
		cmd.SMD.set_value(smd);
		const int expected = smd == 'A' || smd == 'S';
		EXPECT_EQ(expected, cmd.is_SHO_writable()) << smd;
		EXPECT_EQ(expected, cmd.is_SVW_writable()) << smd;
	}
	// The code sets: rule c writable for these (SHO, SHW, SVO, SVW).
	const struct
	{
		int code;
		int sho, shw, svo, svw;
	} cases[] = {
		{2, 1, 1, 1, 1}, {3, 0, 0, 0, 0}, {4, 1, 1, 1, 1}, {6, 0, 0, 1, 1}, {7, 0, 0, 0, 0},
		{8, 0, 1, 0, 1}, {9, 1, 1, 1, 1}, {11, 0, 0, 0, 0}, {14, 1, 1, 1, 1}, {1, 0, 0, 0, 0},
	};
	for (const auto &c : cases) {
		TAVO_COMMAND cmd;
		grid(cmd, 1024, 1024);
		cmd.horzrule = cmd.vertrule = c.code;
		EXPECT_EQ(c.sho, cmd.is_SHO_writable()) << c.code;
		EXPECT_EQ(c.shw, cmd.is_SHW_writable()) << c.code;
		EXPECT_EQ(c.svo, cmd.is_SVO_writable()) << c.code;
		EXPECT_EQ(c.svw, cmd.is_SVW_writable()) << c.code;
	}
	// Vertical rule 10: all four unless the output is line data.
	TAVO_COMMAND v;
	grid(v, 1024, 1024);
	v.horzrule = 3;
	v.vertrule = 10;
	EXPECT_EQ(1, v.is_SHO_writable());
	v.sensorkind = 38;
	EXPECT_EQ(0, v.is_SHO_writable());
	// Rule 14 is pinned in SMD 'N' with smd_n_fullframe; an unsettable command never is.
	TAVO_COMMAND f;
	grid(f, 1024, 1024);
	f.horzrule = f.vertrule = 14;
	f.optflags22 |= OPTFLAGS22_SMD_N_FULLFRAME;
	f.SMD.set_value('N');
	EXPECT_EQ(0, f.is_SVO_writable());
	f.SMD.set_value('A');
	EXPECT_EQ(1, f.is_SVO_writable());
	f.SVO.remove_support(COMMAND_SUPPORT_SETTABLE);
	EXPECT_EQ(0, f.is_SVO_writable());
}

TEST(tavocmd_area, superpixel)
{
	const struct
	{
		int kind;
		char smd;
		int spx, sp, answer;
	} cases[] = {
		{2, 'S', 4, 2, 1}, {2, 'N', 4, 1, 1}, {3, 'S', 4, 4, 1}, {3, 'N', 4, 1, 1}, {10, 'S', 4, 4, 1},
		{10, 'B', 4, 4, 0}, {10, 'A', 4, 1, 1}, {28, 'B', 4, 1, 0}, {28, 'N', 4, 1, 1}, {29, 'S', 4, -5, 0},
		{40, 'S', 4, 1, 1},
	};
	for (const auto &c : cases) {
		TAVO_COMMAND cmd;
		cmd.sensorkind = c.kind;
		cmd.SMD.set_value(c.smd);
		cmd.SPX.set_value(c.spx);
		int sp = -5;
		EXPECT_EQ(c.answer, cmd.get_superpixel(sp)) << c.kind << c.smd;
		EXPECT_EQ(c.sp, sp) << c.kind << c.smd;
	}
}

TEST(tavocmd_area, smd_a_and_vertical_unit)
{
	TAVO_COMMAND cmd;
	cmd.horzrule = cmd.vertrule = 1;
	EXPECT_EQ(0, cmd.does_SMD_A_mean_subarray());
	cmd.vertrule = 7;
	EXPECT_EQ(0, cmd.does_SMD_A_mean_subarray());
	cmd.horzrule = 2;
	EXPECT_EQ(1, cmd.does_SMD_A_mean_subarray());
	cmd.optflags2 |= OPTFLAGS2_SMD_A_NOT_SUBARRAY;
	EXPECT_EQ(0, cmd.does_SMD_A_mean_subarray());

	TAVO_COMMAND v;
	v.vertrule = 12;
	v.AMD.support("NLD");
	v.SVW.support_range(8, 1024, 16, 1024);
	int unit = -1;
	v.AMD.set_value('N');
	EXPECT_EQ(0, v.is_need_subarrayvunit_match_cmdstep(unit));
	EXPECT_EQ(-1, unit);
	v.AMD.set_value('L');
	EXPECT_EQ(1, v.is_need_subarrayvunit_match_cmdstep(unit));
	EXPECT_EQ(16, unit);
}

TEST(tavocmd_area, initial_update)
{
	TAVO_COMMAND cmd;
	cmd.horzrule = cmd.vertrule = 2;
	grid(cmd, 1024, 1024);
	cmd.optflags2 |= OPTFLAGS2_WIDTH_FROM_CAI_H | OPTFLAGS2_HEIGHT_FROM_CAI_V;
	cmd.CAI_H.set_value(2048);
	cmd.CAI_V.set_value(512);
	cmd.initialupdate_rule = 1;
	cmd.SPX.support_mode(4, 2, 0);
	cmd.CAI_B.support_mode(8, 2, 16, 0);
	cmd.ATP.support("NP");
	cmd.ESC.support("BC");
	cmd.initial_update();
	EXPECT_EQ(2048, cmd.sensorwidth);
	EXPECT_EQ(512, cmd.sensorheight);
	int32_t min = 0, max = 0, step = 0;
	cmd.SHO.get_support_range(min, max, step);
	EXPECT_EQ(2040, max);
	cmd.SHW.get_support_range(min, max, step);
	EXPECT_EQ(2048, max);
	EXPECT_EQ(2048, cmd.SHW.get_valuedefault());
	cmd.SVW.get_support_range(min, max, step);
	EXPECT_EQ(512, max);
	const array_long *spx = cmd.SPX.get_support_array();
	ASSERT_NE(nullptr, spx);
	ASSERT_EQ(4, spx->count());
	EXPECT_EQ(2, (*spx)[0]);
	EXPECT_EQ(4, (*spx)[1]);
	EXPECT_EQ(8, (*spx)[2]);
	EXPECT_EQ(16, (*spx)[3]);
	EXPECT_EQ(OPTFLAGS23_ATP_N_SUPPORTED | OPTFLAGS23_ATP_P_SUPPORTED | OPTFLAGS23_ESC_B_SUPPORTED |
			  OPTFLAGS23_ESC_MCD_SUPPORTED,
		  cmd.optflags23);
}

TEST(tavocmd_area, bands_dummies_and_footer)
{
	TAVO_COMMAND cmd;
	cmd.sensorwidth = cmd.sensorheight = 1000;
	cmd.invalidoffset = 4;
	cmd.RGB.support("FO");
	cmd.RGB.set_value('F');
	EXPECT_EQ(4, cmd.get_horz_invalidoffset(0, 0));
	EXPECT_EQ(4, cmd.get_vert_invalidoffset(0, 0));
	cmd.RGB.set_value('O');
	EXPECT_EQ(0, cmd.get_horz_invalidoffset(0, 0));
	cmd.invalidoffset = 0;
	cmd.SDV.support_range(1, 0, 100, 1, 0);
	cmd.SDV.set_value(0, 7, 0, 0);
	cmd.SMD.set_value('W');
	EXPECT_EQ(14, cmd.get_vert_invalidoffset(500, 0));
	EXPECT_EQ(0, cmd.get_vert_invalidoffset(499, 0));
	EXPECT_EQ(14, cmd.get_vtapsubarray_invalidoffset(500, 0));

	int top = -1, bottom = -1;
	cmd.get_vert_dummypixel(top, bottom);
	EXPECT_EQ(0, top);
	cmd.cameramodel = 101;
	cmd.get_vert_dummypixel(top, bottom);
	EXPECT_EQ(1, top);
	EXPECT_EQ(1, bottom);
	int w = 0, left = 0, lines = 0;
	cmd.horzdummy_left = 3;
	EXPECT_EQ(1, cmd.get_camera_footerinfo(w, left, lines));
	EXPECT_EQ(1000, w);
	EXPECT_EQ(3, left);
	EXPECT_EQ(1001, lines);
	cmd.sensorkind = 2;
	cmd.SMD.set_value('S'); // binning 2
	cmd.get_vert_dummypixel(top, bottom);
	EXPECT_EQ(0, top);
	EXPECT_EQ(0, cmd.get_camera_footerinfo(w, left, lines));

	double x = 0, y = 0;
	EXPECT_EQ(0, cmd.get_sensor_pixel_length(x, y));
	cmd.pixelwidth = cmd.pixelheight = 6.5e-6;
	EXPECT_EQ(1, cmd.get_sensor_pixel_length(x, y));
	EXPECT_DOUBLE_EQ(13e-6, x);
	int taps = 0, step = 0;
	cmd.get_support_maxtap(taps, step);
	EXPECT_EQ(1, taps);
	cmd.cameramodel = 91;
	cmd.get_support_maxtap(taps, step);
	EXPECT_EQ(8, taps);
}

} // namespace
