// Property groups of the gen-1 view over the simulated camera: readout area
// (binning by BG, the sub-array check, the dual-energy split, the regions
// the capture sends) and exposure with pace control (ET and its TDI factor,
// FB counts, IL with its failures, the pace arithmetic).
#include "vexorfixture.h"

#include "zeloerr.h"

using namespace vexortest;

namespace {

// Array properties step by 16 from entry to entry, so entry i of PACECONTROLLINECOUNT is the base
// id plus 16 * i. The low four bits are left for a channel number: SUBARRAYHPOS + 1 is the id of
// channel 1's copy. Keep the enum unscoped, because the tests do this arithmetic on the names
// directly.
enum : int {
	CAPTUREMODE = 0x00380410,
	OUTPUTDATAOPERATION = 0x00400440,
	EXPOSURETIME = 0x001F0110,
	TRIGGERFIRSTEXPOSURE = 0x001F0200,
	TRIGGERSOURCE = 0x00100110,
	SENSORMODE = 0x00400210,
	LINEBUNDLEHEIGHT = 0x00400250,
	BINNING = 0x00401110,
	SUBARRAYHPOS = 0x00402110,
	SUBARRAYHSIZE = 0x00402120,
	SUBARRAYMODE = 0x00402150,
	CALIBREGIONMODE = 0x00402410,
	CALIBREGIONCOUNT = 0x00402420,
	MASKREGIONMODE = 0x00402510,
	MASKREGIONCOUNT = 0x00402520,
	CALIBREGIONHPOS = 0x004B0000,
	CALIBREGIONHSIZE = 0x004B1000,
	MASKREGIONHPOS = 0x004C0000,
	MASKREGIONHSIZE = 0x004C1000,
	PACECONTROLMODE = 0x004A0110,
	NUMBEROFPACECONTROL = 0x004A0120,
	PACECONTROLLINECOUNT = 0x004A1000,
	PACECONTROLLINEINTERVAL = 0x004A2000,
};

} // namespace

// One factor written to BINNING goes out for both axes, so 2 becomes "2,2". In the refused row the
// error code comes back, the property stays at 1, and get_current_binning() also gives 1, so
// neither the property nor the factor used for geometry may move ahead of the camera's answer.
TEST(vexorreadout, binning_goes_to_the_camera_and_a_refusal_keeps_the_old_value)
{
	struct row {
		const char *name;
		bool nak;
		int result;
		int value;
		const char *bg;
	} rows[] = {
		{ "accepted", false, 1, 2, "2,2" },
		{ "refused", true, ZELOERR_WRONGHANDSHAKE, 1, "" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->command.BG->support_range(0, 1, 2, 1);
		view->command.BG->support_range(1, 1, 2, 1);
		view->command.BG->set_value2(1, 1);
		writable(*view, BINNING, 1, { 1, 2 });
		// A count of -1 refuses each retry too: the refused ET row of the line time test near the
		// end sees three sends, all turned down. A count of 0 lifts the refusal again, as the pace
		// write test does for IL.
		if (r.nak)
			line.camera.set_nak("BG", -1);
		EXPECT_EQ(r.result, view->set_propertyvalue_readoutarea(prop(*view, BINNING), 2));
		EXPECT_EQ(r.value, value(*view, BINNING));
		EXPECT_EQ(r.bg, line.camera.setting("BG"));
		int h = 0, v = 0;
		view->get_current_binning(h, v);
		EXPECT_EQ(r.value, h);
	}
}

// Digital binning goes to the camera by OM: 0 while off, the method (1 to 6)
// while on; the method alone is sent only while digital binning is on. A
// refusal keeps the property at the camera's value and the horizontal factor
// with it.
TEST(vexorreadout, digital_binning_goes_to_the_camera_by_OM)
{
	enum : int { DIGITALBINNINGMEHOD = 0x00402160, DIGITALBINNINGHORZ = 0x00402170 };
	struct row {
		const char *name;
		int horz, method; // before the write; OM holds the matching value
		int id;		  // the property written
		double value;
		bool nak, writable;
		int result;
		const char *om; // what OM last took ("" none)
		int horz_after, method_after, hbin;
	} rows[] = {
		{ "on, with the method", 1, 3, DIGITALBINNINGHORZ, 2, false, true, 1, "3", 2, 3, 2 },
		{ "off", 2, 3, DIGITALBINNINGHORZ, 1, false, true, 1, "0", 1, 3, 1 },
		{ "method while on", 2, 1, DIGITALBINNINGMEHOD, 5, false, true, 1, "5", 2, 5, 2 },
		{ "method while off is only kept", 1, 1, DIGITALBINNINGMEHOD, 5, false, true, 1, "", 1, 5, 1 },
		{ "unchanged sends nothing", 2, 4, DIGITALBINNINGHORZ, 2, false, true, 1, "", 2, 4, 2 },
		{ "refused on", 1, 3, DIGITALBINNINGHORZ, 2, true, true, ZELOERR_WRONGHANDSHAKE, "", 1, 3, 1 },
		{ "refused method", 2, 1, DIGITALBINNINGMEHOD, 6, true, true, ZELOERR_WRONGHANDSHAKE, "", 2, 1, 2 },
		{ "refused off", 2, 3, DIGITALBINNINGHORZ, 1, true, true, ZELOERR_WRONGHANDSHAKE, "", 2, 3, 2 },
		{ "outside the range", 1, 1, DIGITALBINNINGHORZ, 3, false, true, ZELOERR_INVALIDPARAM, "", 1, 1, 1 },
		{ "not writable", 1, 1, DIGITALBINNINGHORZ, 2, false, false, ZELOERR_NOTWRITABLE, "", 1, 1, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		// BG is held at 1,1 so that the horizontal factor read at the end of the row comes from
		// digital binning alone.
		view->command.BG->set_supported();
		view->command.BG->set_value2(1, 1);
		view->command.OM->set_supported();
		view->command.OM->support_range(0, 6, 1);
		// OM starts at the value that agrees with the two properties: factor 2 with method 4 gives
		// 4, factor 1 gives 0. Without this the view and the camera would begin a row out of step,
		// and the row that expects nothing to be sent would start from a state that does not
		// occur.
		view->command.OM->set_value(r.horz == 2 ? r.method : 0);
		writable(*view, DIGITALBINNINGHORZ, r.horz, { 1, 2 });
		writable(*view, DIGITALBINNINGMEHOD, r.method, { 1, 2, 3, 4, 5, 6 });
		// Taken away after the writable() calls, so that they cannot give the attribute back.
		if (!r.writable)
			prop(*view, r.id)->remove_attribute(ZPROP_ATTR_WRITABLE);
		if (r.nak)
			line.camera.set_nak("OM", -1);
		EXPECT_EQ(r.result, view->set_propertyvalue_readoutarea(prop(*view, r.id), r.value));
		EXPECT_EQ(r.om, line.camera.setting("OM"));
		EXPECT_EQ(r.horz_after, value(*view, DIGITALBINNINGHORZ));
		EXPECT_EQ(r.method_after, value(*view, DIGITALBINNINGMEHOD));
		int h = 0, v = 0;
		view->get_current_binning(h, v);
		EXPECT_EQ(r.hbin, h);
	}
}

// The limit is inclusive. Position 100 with size width - 100 ends exactly at the sensor width and
// is accepted, while position 101 with the same size ends one pixel past it, fails with
// ZELOERR_INVALIDSUBARRAY and leaves the mode at 1. The width is read from the view, so the rows
// hold for whatever model the fixture gives.
TEST(vexorreadout, sub_array_mode_checks_the_sensor_width)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	const int width = view->command.sensor_width;
	struct row {
		int hpos, hsize, result, mode;
	} rows[] = {
		{ 100, width - 100, 1, 2 },
		{ 101, width - 100, ZELOERR_INVALIDSUBARRAY, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.hpos);
		put(*view, SUBARRAYHPOS, r.hpos);
		put(*view, SUBARRAYHSIZE, r.hsize);
		// Both rows share one view, so the mode must be put back to 1 here; otherwise the second
		// row would start from the 2 that the first one left.
		writable(*view, SUBARRAYMODE, 1, { 1, 2 });
		EXPECT_EQ(r.result, view->set_propertyvalue_readoutarea(prop(*view, SUBARRAYMODE), 2));
		EXPECT_EQ(r.mode, value(*view, SUBARRAYMODE));
	}
	// Covers both rows: switching the mode is checked and stored on the host, and no text reaches
	// the camera even when the write succeeds.
	EXPECT_TRUE(line.camera.texts().empty());
}

// With 2048 pixels and two channels each half has 1024, and the second channel's position counts
// from its own first pixel. Position 1000 with size 100 gives the first channel 1024 - 1000 = 24
// pixels and the second the remaining 76 from 0. A start past the middle, 1100, becomes 76 in the
// second channel, and a channel's size is cut to its 1024 pixels. A channel the area does not
// touch gets position 0 and size 0.
TEST(vexorreadout, dual_energy_split_of_a_sub_array)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	view->command.sensor_width = 2048;
	view->command.channel_count = 2;
	struct row {
		int hpos, hsize, h1, n1, h2, n2;
	} rows[] = {
		{ 1000, 100, 1000, 24, 0, 76 },
		{ 0, 1024, 0, 1024, 0, 0 },
		{ 1100, 2000, 0, 0, 76, 1024 },
		{ 0, 2048, 0, 1024, 0, 1024 },
	};
	for (const row &r : rows) {
		int h1, n1, h2, n2;
		view->split_dualenergy(r.hpos, r.hsize, h1, n1, h2, n2);
		// Comparing all four numbers as one vector makes a failure print the whole split, not just
		// the part that differs.
		EXPECT_EQ((std::vector<int>{ r.h1, r.n1, r.h2, r.n2 }), (std::vector<int>{ h1, n1, h2, n2 })) << r.hpos;
	}
}

// A dual-energy camera (K77048-01: 1024 pixels, two energy channels of 512)
// reports each channel's part of the sub-array, and each channel's image
// width and where its pixels start in a row (12-bit output, two bytes a
// pixel); the channels are derived, never written.
TEST(vexorreadout, dual_energy_channels_follow_the_sub_array)
{
	enum : int { IMAGEWIDTH = 0x00420210, IMAGETOPOFFSETBYTES = 0x00420250, SENSORMODE = 0x00400210 };
	// Channel 2's pixels follow channel 1's in the same row, so offset2 is width1 times two bytes:
	// 12 pixels give 24, 512 give 1024, and an empty first channel gives 0. The last row shows
	// that the split of the stored position and size is still reported with the sub-array off,
	// while the image widths go back to the full 512.
	struct row {
		const char *name;
		int hpos, hsize, mode;
		int h1, n1, h2, n2;
		int width1, width2, offset2;
	} rows[] = {
		{ "whole sensor", 0, 1024, 1, 0, 512, 0, 512, 512, 512, 1024 },
		{ "inside the first channel", 128, 256, 2, 128, 256, 0, 0, 256, 0, 512 },
		{ "across the middle", 500, 100, 2, 500, 12, 0, 88, 12, 88, 24 },
		{ "inside the second channel", 600, 200, 2, 0, 0, 88, 200, 0, 200, 0 },
		{ "across the middle, sub-array off", 500, 100, 1, 500, 12, 0, 88, 512, 512, 1024 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line("K77048-01", "frame.width 8192\nframe.height 4096\n");
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		ASSERT_TRUE(view->is_dualenergy());
		// The line geometry the image information needs.
		view->command.vsize_min = view->command.vsize_step = 1;
		view->command.vsize_max = 4096;
		view->command.vsize_default = 16;
		view->command.BG->set_value2(1, 1);
		view->output_bits = 12;
		put(*view, OUTPUTDATAOPERATION, 1);
		put(*view, SENSORMODE, 3);
		put(*view, LINEBUNDLEHEIGHT, 16);
		put(*view, SUBARRAYHPOS, r.hpos);
		put(*view, SUBARRAYHSIZE, r.hsize);
		put(*view, SUBARRAYMODE, r.mode);
		// Position and size count as effective in mode 2 alone, and the flags have to be right
		// before the updates below derive the channel copies.
		prop(*view, SUBARRAYHPOS)->set_effective(r.mode == 2);
		prop(*view, SUBARRAYHSIZE)->set_effective(r.mode == 2);
		view->update_properties_readoutarea(view->command, 1, 1);
		view->update_properties_imageinformation(view->command, 1, 1);
		// Uses EXPECT because ASSERT returns without a value, which a lambda returning int cannot
		// do. A missing channel copy gives -1, a number that none of the rows expects, so the
		// comparison fails instead of the test dereferencing null.
		auto channel = [&](int id, int k) {
			zelo_property *c = view->channel_property(id, k);
			EXPECT_NE(nullptr, c) << std::hex << id << " channel " << k;
			return c != nullptr ? (int)c->get_value(0) : -1;
		};
		EXPECT_EQ((std::vector<int>{ r.h1, r.n1, r.h2, r.n2 }),
			  (std::vector<int>{ channel(SUBARRAYHPOS, 1), channel(SUBARRAYHSIZE, 1), channel(SUBARRAYHPOS, 2),
					     channel(SUBARRAYHSIZE, 2) }));
		EXPECT_EQ((std::vector<int>{ r.width1, r.width2, 0, r.offset2 }),
			  (std::vector<int>{ channel(IMAGEWIDTH, 1), channel(IMAGEWIDTH, 2), channel(IMAGETOPOFFSETBYTES, 1),
					     channel(IMAGETOPOFFSETBYTES, 2) }));
		// The casts are needed because the names come from two different enums, this test's own
		// and the one at the top of the file, and a braced list in a range-for must have one
		// element type.
		for (int id : { (int)SUBARRAYHPOS, (int)SUBARRAYHSIZE, (int)IMAGEWIDTH, (int)IMAGETOPOFFSETBYTES }) {
			for (int k = 1; k <= 2; k++) {
				zelo_property *c = view->channel_property(id, k);
				ASSERT_NE(nullptr, c);
				EXPECT_FALSE(c->get_attribute() & ZPROP_ATTR_WRITABLE) << std::hex << id << " " << k;
			}
		}

		// A channel's sub-array is not written, nor the whole one through it.
		prop(*view, SUBARRAYHPOS)->add_attribute(ZPROP_ATTR_WRITABLE);
		// The whole property has just been made writable, so the refusal can come only from the
		// channel number in the id. The check after it makes sure that 64 did not land in the
		// whole sub-array by way of channel 1.
		EXPECT_EQ(ZELOERR_NOTWRITABLE, view->on_set_propertyvalue(prop(*view, SUBARRAYHPOS), SUBARRAYHPOS + 1, 64));
		EXPECT_EQ(r.hpos, value(*view, SUBARRAYHPOS));
	}
}

// A camera of one channel keeps its sub-array whole.
TEST(vexorreadout, single_energy_camera_has_no_channel_copies)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	EXPECT_FALSE(view->is_dualenergy());
	// The two literals are the ids that the test above names IMAGEWIDTH and IMAGETOPOFFSETBYTES in
	// its own scope. Callers have to expect null here, since even channel 1 has no copy on such a
	// camera.
	for (int id : { (int)SUBARRAYHPOS, (int)SUBARRAYHSIZE, 0x00420210, 0x00420250 })
		EXPECT_EQ(nullptr, view->channel_property(id, 1)) << std::hex << id;
}

// The capture mode picks the command: 1 sends ME, 2 sends OE and 3 sends ES. A region goes out as
// its index, first pixel and last pixel, so position 0 with size 512 is "1,0,511", and at BG 2 the
// same region covers binned pixels 0 to 255.
TEST(vexorreadout, capture_region_goes_out_by_capture_mode)
{
	struct row {
		const char *name;
		int capturemode;
		int bg;
		int count;	 // regions asked for
		int indexmax; // the sending command's index maximum
		int aligned;  // OUTPUT DATA OPERATION
		const char *mnemonic;
		const char *sent;
	} rows[] = {
		{ "dark calibration, binning 1", 2, 1, 2, 4, 1, "OE", "1,0,511" },
		{ "dark calibration, BG 2", 2, 2, 2, 4, 1, "OE", "1,0,255" },
		{ "shading calibration", 3, 1, 2, 4, 1, "ES", "1,0,511" },
		{ "mask, four regions, room for one", 1, 1, 4, 1, 1, "ME", "1,0,511" },
		// Corrected positions 0..511 span the first two 256-pixel segments,
		// camera pixels 0..255 and 1792..2047.
		{ "aligned output, camera pixels", 2, 1, 2, 4, 2, "OE", "1,0,2047" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->command.BG->set_supported();
		view->command.BG->support_range(0, 1, 2, 1);
		view->command.BG->set_value2(r.bg, r.bg);
		cmd_xrangearray *cmds[] = { view->command.ME, view->command.OE, view->command.ES };
		// All three commands get the same ranges, so support cannot decide which one is used. If
		// the wrong one were sent, the setting read under the expected mnemonic would be missing.
		for (cmd_xrangearray *c : cmds) {
			c->set_supported();
			c->support_index_range(0, r.indexmax, 1);
			c->support_position_range(0, 4095, 1);
		}
		put(*view, OUTPUTDATAOPERATION, r.aligned);
		put(*view, CAPTUREMODE, r.capturemode);
		const bool mask = r.capturemode == 1;
		put(*view, mask ? MASKREGIONMODE : CALIBREGIONMODE, 2);
		put(*view, mask ? MASKREGIONCOUNT : CALIBREGIONCOUNT, r.count);
		const int hpos = mask ? MASKREGIONHPOS : CALIBREGIONHPOS, hsize = mask ? MASKREGIONHSIZE : CALIBREGIONHSIZE;
		// Region 0 covers 0 to 511, region 1 has size 0 and the later ones have 64 pixels. As the
		// setting holds what the command last took, finding region 0 there shows that the empty
		// region is dropped, and in the mask row that regions 2 and 3 are left out when the index
		// maximum is 1.
		for (int i = 0; i < r.count; i++) {
			put(*view, hpos + 16 * i, i == 0 ? 0 : 1024 * i);
			put(*view, hsize + 16 * i, i == 0 ? 512 : i == 1 ? 0 : 64);
		}
		EXPECT_EQ(1, view->set_correct_region());
		EXPECT_EQ(r.sent, line.camera.setting(r.mnemonic));
	}
}

TEST(vexorreadout, calibration_region_off_sends_the_whole_range_and_mask_off_none)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.BG->set_value2(1, 1);
	for (cmd_xrangearray *c : { view->command.ME, view->command.OE }) {
		c->set_supported();
		c->support_index_range(0, 4, 1);
		// The upper limit given here is what returns as the end of the whole range, in "1,0,2047".
		c->support_position_range(0, 2047, 1);
	}
	put(*view, OUTPUTDATAOPERATION, 1);
	put(*view, CAPTUREMODE, 2);
	put(*view, CALIBREGIONMODE, 1);
	EXPECT_EQ(1, view->set_correct_region());
	EXPECT_EQ("1,0,2047", line.camera.setting("OE"));
	// Room for no range: the range list goes out empty.
	view->command.OE->support_index_range(0, 0, 1);
	EXPECT_EQ(1, view->set_correct_region());
	EXPECT_EQ("0,0,0", line.camera.setting("OE"));
	// Not every capture mode has a region to send: mode 4 still returns 1, while 7 is turned down
	// with ZELOERR_UNREACH and not passed over in silence.
	put(*view, CAPTUREMODE, 4);
	EXPECT_EQ(1, view->set_correct_region());
	put(*view, CAPTUREMODE, 7);
	EXPECT_EQ(ZELOERR_UNREACH, view->set_correct_region());
}

// ET takes milliseconds per line with three decimals, while the property holds seconds for the
// whole exposure. In TDI the exposure is divided by the number of binned lines: 128 / 2 = 64, and
// 0.0128 s / 64 is 0.200 ms. The division of the lines drops the remainder, so 110 / 4 counts as
// 27 and 0.0027 s gives 0.100 ms; 27.5 would give 0.098. Reading back must multiply by the same 27
// to return 0.0027.
TEST(vexorexposure, exposure_time_goes_out_as_the_line_time)
{
	struct row {
		const char *name;
		int sensormode;
		const char *cai_v;
		int binning;
		double exposure;
		const char *sent;
		double readback;
	} rows[] = {
		{ "line", 3, "64", 1, 0.0005, "0.500", 0.0005 },
		{ "TDI 128 lines at binning 2", 4, "128", 2, 0.0128, "0.200", 0.0128 },
		{ "TDI 110 lines at binning 4 round-trips", 4, "110", 4, 0.0027, "0.100", 0.0027 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		line.camera.set_report("CAI V", r.cai_v);
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->command.BG->set_value2(r.binning, r.binning);
		view->command.line_timing = VEXOR_LINETIMING{};
		view->command.line_timing_alt = VEXOR_LINETIMING{};
		view->command.exposure_max = 1;
		view->command.ET->support_range(1e-6, 1, 1e-6);
		put(*view, SENSORMODE, r.sensormode);
		put(*view, TRIGGERSOURCE, 1);
		writable(*view, EXPOSURETIME, 0, {});
		prop(*view, EXPOSURETIME)->support_range(0, 10, 1e-6);
		EXPECT_EQ(1, view->set_propertyvalue_exposure(prop(*view, EXPOSURETIME), r.exposure));
		EXPECT_EQ(r.sent, line.camera.setting("ET"));
		EXPECT_NEAR(r.readback, value(*view, EXPOSURETIME), 1e-9);
		// An accepted new exposure clears darkcorrect_flag, because a dark correction made at
		// another line time no longer fits.
		EXPECT_EQ(1, view->exposure_command);
		EXPECT_EQ(0, view->darkcorrect_flag);

		// The same line time in the same trigger mode sends nothing and
		// keeps the dark correction valid.
		view->darkcorrect_flag = 1;
		line.camera.clear_transcript();
		EXPECT_EQ(1, view->set_exposuretime(1, view->command.ET->get_mode(), view->command.ET->get_value()));
		EXPECT_TRUE(line.camera.texts().empty());
		EXPECT_EQ(1, view->darkcorrect_flag);
	}
}

// The count for one second goes from 8 to 16 between the two clocks, which is not in proportion to
// 2.5 and 4 MHz, so do not replace it by a plain scaling. The result is then held inside FB's
// range: 0.01 s is raised to the minimum of 1 and 1000 s is cut to the maximum of 1000.
TEST(vexorexposure, frame_blanking_count_by_pixel_clock)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	view->command.FB->set_supported();
	view->command.FB->support_range(1, 1000, 1);
	struct row {
		double clock;
		double seconds;
		int count;
	} rows[] = { { 2.5e6, 1, 8 }, { 4e6, 1, 16 }, { 4e6, 0.01, 1 }, { 4e6, 1000, 1000 } };
	for (const row &r : rows) {
		view->command.pixel_clock = r.clock;
		int count = 0;
		EXPECT_EQ(1, view->exposuretime_to_fb(r.seconds, count));
		EXPECT_EQ(r.count, count) << r.clock << " " << r.seconds;
	}
	// Without FB the answer is 0, which is distinct from both the 1 of success and the negative
	// error codes.
	view->command.FB->clear_supported();
	int count = 0;
	EXPECT_EQ(0, view->exposuretime_to_fb(1, count));
}

TEST(vexorpace, pace_arithmetic_caps_at_the_DF_maximum)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	view->command.DF->support_range(1, 100, 8000, 1);
	line.camera.set_report("CAI V", "0");
	put(*view, NUMBEROFPACECONTROL, 3);
	const double intervals[] = { 0.001, 0.002, 0.004 };
	for (int i = 0; i < 3; i++) {
		put(*view, PACECONTROLLINECOUNT + 16 * i, 5000);
		put(*view, PACECONTROLLINEINTERVAL + 16 * i, intervals[i]);
	}
	// Three entries of 5000 lines make 15000, which is cut to the 8000 that DF's second value
	// allows.
	EXPECT_EQ(8000, view->get_DF_total_line());
	double seconds = 0;
	// The exposure follows the same cap. The first entry counts in full, 5000 lines or 5 s, the
	// second with the 3000 lines left, or 6 s, and the third adds nothing. The device's own lines
	// are added at the first interval, and their number is read from the view so that the sum
	// holds for any height.
	view->calc_pacecontrol_exposure(seconds);
	const int vsize = view->get_device_vsize();
	EXPECT_NEAR(5000 * 0.001 + 3000 * 0.002 + vsize * 0.001, seconds, 1e-9);
	int ticks = 0;
	view->command.pixel_clock = 2.5e6;
	// An interval becomes ticks of the pixel clock: 0.001 s * 2.5 MHz = 2500.
	view->make_DF_param(0.001, ticks);
	EXPECT_EQ(2500, ticks);
}

// IL carries the sum of the line counts of the entries in use, here 100 + 200 = 300, as its second
// value. When the camera refuses, the error must come back from set_IL_value_by_prop(), because
// its callers rely on it to fail their own write.
TEST(vexorpace, IL_failure_reaches_the_caller)
{
	struct row {
		const char *name;
		bool nak;
		int result;
	} rows[] = { { "accepted", false, 1 }, { "refused", true, ZELOERR_WRONGHANDSHAKE } };
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->command.IL->set_supported();
		view->command.IL->support_range(0, 0, 1, 1);
		view->command.IL->support_range(1, 1, 7000, 1);
		put(*view, PACECONTROLMODE, 3);
		put(*view, NUMBEROFPACECONTROL, 2);
		put(*view, PACECONTROLLINECOUNT, 100);
		put(*view, PACECONTROLLINECOUNT + 16, 200);
		if (r.nak)
			line.camera.set_nak("IL", -1);
		EXPECT_EQ(r.result, view->set_IL_value_by_prop());
		EXPECT_EQ(r.nak ? "" : "0,300", line.camera.setting("IL"));
	}
}

TEST(vexorpace, pace_off_in_area_mode_sends_GM_10)
{
	vexorline line("K90950-501");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	// GM starts at 0 so that the 10 expected below is a real change and has to be sent.
	view->command.GM->set_value(0);
	put(*view, SENSORMODE, 1);
	put(*view, TRIGGERSOURCE, 1);
	writable(*view, PACECONTROLMODE, 3, { 1, 3 });
	EXPECT_EQ(1, view->set_propertyvalue_pacecontrol(prop(*view, PACECONTROLMODE), 1));
	EXPECT_EQ("10", line.camera.setting("GM"));
	EXPECT_EQ(1, value(*view, PACECONTROLMODE));

	// A refused GM restores the mode.
	line.camera.set_nak("GM", -1);
	// Any negative code passes here. The point is that the write of 3 fails and the mode is still
	// the 1 accepted before.
	EXPECT_GT(0, view->set_propertyvalue_pacecontrol(prop(*view, PACECONTROLMODE), 3));
	EXPECT_EQ(1, value(*view, PACECONTROLMODE));
}

// The option's top byte chooses the kind of query: 0xFF asks for the next value down, 0x01 for the
// next one up, 0x80 for the nearest grid value and 0x81 for the grid value above. With option 0
// the input is just brought into the range, so 50 becomes 100 but 123 stays off the grid. Asking
// for a value above the maximum gives ZELOERR_OUTOFRANGE.
TEST(vexorexposure, value_queries_step_on_the_camera_grid)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	view->command.GM->set_value(0);
	put(*view, SENSORMODE, 3);
	view->command.ET->support_range(0.0001, 0.01, 0.000001);
	double v = 0.01;
	EXPECT_EQ(1, view->on_query_propertyvalue_exposuretime(v, (int)0xFF000000u));
	EXPECT_NEAR(0.01 - 0.000001, v, 1e-12);
	v = 0.01;
	EXPECT_EQ(ZELOERR_OUTOFRANGE, view->on_query_propertyvalue_exposuretime(v, 0x01000000));

	view->command.SS->support_range(100, 1000, 10);
	// On a grid of 10 starting at 100, a tie goes up: 125 gives 130 and 995 gives 1000. 121 shows
	// how 0x81 differs from 0x80, since it gives 130 where the nearest value would be 120. The
	// options are written as unsigned literals with a cast because they do not fit a positive int,
	// and the braces would reject the narrowing.
	struct row {
		double in;
		int option;
		double out;
	} rows[] = {
		{ 123, (int)0x80000000u, 120 }, { 127, (int)0x80000000u, 130 }, { 125, (int)0x80000000u, 130 },
		{ 995, (int)0x80000000u, 1000 }, { 50, 0, 100 }, { 123, 0, 123 }, { 121, (int)0x81000000u, 130 },
	};
	for (const row &r : rows) {
		double x = r.in;
		EXPECT_EQ(1, view->query_rate(x, r.option, false)) << r.in;
		EXPECT_NEAR(r.out, x, 1e-3) << r.in << " option " << std::hex << r.option;
	}
	double x = 1000;
	EXPECT_EQ(ZELOERR_OUTOFRANGE, view->query_rate(x, 0x01000000, false));
}

TEST(vexorpace, a_refused_IL_fails_the_pace_write)
{
	vexorline line("K90950-501");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	put(*view, PACECONTROLMODE, 3);
	put(*view, PACECONTROLLINECOUNT, 100);
	writable(*view, NUMBEROFPACECONTROL, 1, { 1, 2, 3 });
	line.camera.set_nak("IL", -1);
	// The number of entries changes the sum IL carries, so this write has to send IL, and its
	// refusal becomes the result of the write.
	EXPECT_GT(0, view->set_propertyvalue_pacecontrol(prop(*view, NUMBEROFPACECONTROL), 2));
	line.camera.set_nak("IL", 0);
	// With the refusal lifted the next write goes through, and IL gets 100, the lines of the first
	// entry alone, so the failed write to 2 left nothing behind in the sum.
	EXPECT_EQ(1, view->set_propertyvalue_pacecontrol(prop(*view, NUMBEROFPACECONTROL), 1));
	EXPECT_EQ("0,100", line.camera.setting("IL"));
}

TEST(vexorpace, a_line_time_past_the_shortest_interval_is_lowered_before_the_entries_go_out)
{
	// Pace entries at 2 ms and 1 ms a line: with pace control on, a line
	// time of at least the shortest interval goes down to one step below
	// it (EXPOSURE TIME of the 64 sensor lines, each line 0.999 ms) before
	// the stacked DF entries are sent; a refused ET ends the flush there.
	struct row {
		const char *name;
		int pace;
		double linetime;
		bool refused;
		int result;
		// A DF text holds the entry number from 1, the lines and the interval in ticks: 2 ms gives
		// 5000 and 1 ms gives 2500. TL follows an accepted ET; in the refused row the three ET
		// texts are retries, and neither TL nor DF may come after them.
		std::vector<std::string> sent;
	} rows[] = {
		{ "thinning, line time past the interval", 3, 0.003, false, 1,
		  { "ET0.999", "TL", "DF1,5000,5000", "DF2,5000,2500" } },
		{ "thinning, line time at the interval", 3, 0.001, false, 1,
		  { "ET0.999", "TL", "DF1,5000,5000", "DF2,5000,2500" } },
		{ "thinning, line time within", 3, 0.0009, false, 1, { "DF1,5000,5000", "DF2,5000,2500" } },
		{ "pace off", 1, 0.002, false, 1, { "DF1,5000,5000", "DF2,5000,2500" } },
		{ "ET refused", 3, 0.002, true, ZELOERR_WRONGHANDSHAKE, { "ET0.999", "ET0.999", "ET0.999" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line("K90950-501");
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->update_properties();
		// The expected exposure of 64 lines depends on this mode and height, so the row stops here
		// if the model's defaults ever change.
		ASSERT_EQ(4, view->sensormode());
		ASSERT_EQ(64, view->get_device_vsize());
		put(*view, PACECONTROLMODE, r.pace);
		put(*view, NUMBEROFPACECONTROL, 2);
		put(*view, PACECONTROLLINECOUNT, 5000);
		put(*view, PACECONTROLLINECOUNT + 16, 5000);
		put(*view, PACECONTROLLINEINTERVAL, 0.002);
		put(*view, PACECONTROLLINEINTERVAL + 16, 0.001);
		view->command.ET->set_value(r.linetime);
		// Marks the DF table as waiting by hand, so that the flush has something to send without a
		// property write before it.
		view->command.DF->flags2 |= XCMD2_STACKED;
		if (r.refused)
			line.camera.set_nak("ET", -1);
		line.camera.clear_transcript();
		EXPECT_EQ(r.result, view->flush_stackedcmd());
		EXPECT_EQ(r.sent, line.camera.texts());
		// Picks the two rows in which the line time was lowered: they send four texts, the
		// unchanged rows send two, and the refused row has an error result. There the view must
		// hold the new time as well, 0.000999 s a line and 64 times that, 0.063936 s, as the
		// exposure.
		if (r.result == 1 && r.sent.size() > 2) {
			EXPECT_NEAR(0.000999, view->command.ET->get_value(), 1e-12);
			EXPECT_NEAR(64 * 0.000999, value(*view, EXPOSURETIME), 1e-9);
		}
	}
}
