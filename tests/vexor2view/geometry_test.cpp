// The gen-2 view's frame geometry and image information over the simulated
// line: the grab areas with binning, a sub-array wider than the camera,
// whole-lines frames as one row, the image blocks of the sensor blocks,
// packed 12-bit output by the grabber's rate, the image and buffer sizes,
// the output orientation written by DV, a sub-array in a line bundle of
// any height, a vertical sub-array past the sensor refused, and the sizes of
// whole lines.
#include "vexor2fixture.h"

#include "zeloerr.h"

using namespace vexor2test;

namespace {

enum : int {
	SENSORMODE = 0x00400210,
	SUBARRAYHSIZE = 0x00402120,
	SUBARRAYMODE = 0x00402150,
	ORIENTATION = 0x00400420,
	PRIMARYBUFFERMODE = 0x00FF1010,
	IMAGEWIDTH = 0x00420210,
	IMAGETOPOFFSETBYTES = 0x00420250,
	IMAGEROWBYTES = 0x00420230,
	IMAGEFRAMEBYTES = 0x00420240,
	BUFFERROWBYTES = 0x00420330,
	BLOCKBYTES = 0x004E1000,
	BLOCKXPOS = 0x004E2000,
	NUMBEROFIMAGEBLOCK = 0x004E0000,
};

std::string spec9(long long rate)
{
	return "serial.recoverytime 0\ngrabspec.0 256\ngrabspec.9 " + std::to_string(rate) +
	       "\nenable.property2 310\nframe.width 16384\nframe.height 4096\n";
}

} // namespace

TEST(vexor2geometry, grab_areas)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	VEXOR2_COMMAND &t = view->command_table;
	t.horzpixelcount = 4096;
	t.BG2->set_values(2, 2);
	GRABAREAUNIT unit;
	ASSERT_EQ(1, view->get_grabareaunit(unit, 0, 0));
	GRABAREA buffer = GRABAREA(), image = GRABAREA();
	ASSERT_EQ(1, view->get_grabarea(unit, buffer, image));
	EXPECT_EQ(0, buffer.left);
	EXPECT_EQ(2048, buffer.width);
	EXPECT_EQ(0, image.left);
	EXPECT_EQ(2048, image.width);
	EXPECT_EQ(150, image.height); // lines per frame in TDI
	EXPECT_EQ((int)ZELOERR_UNREACH, view->get_grabareaunit(unit, 0, 1));

	// A sub-array wider than the camera forms no areas.
	put(*view, SUBARRAYMODE, 2);
	put(*view, SUBARRAYHSIZE, 5000);
	EXPECT_EQ(0, view->get_grabarea(unit, buffer, image));
	put(*view, SUBARRAYHSIZE, 2048);
	EXPECT_EQ(1, view->get_grabarea(unit, buffer, image));
	EXPECT_EQ(1024, image.width);
}

TEST(vexor2geometry, whole_lines_come_as_one_row)
{
	vexor2line line("K4369-JQ98803", LINE, "0.02.00");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	VEXOR2_COMMAND &t = view->command_table;
	t.horzpixelcount = 1024;
	t.vertpixelcount = 8;
	t.GM->set_value(0);
	t.DC->set_value(3);
	put(*view, SENSORMODE, 19);
	GRABAREAUNIT unit;
	view->get_grabareaunit(unit, 0, 0);
	GRABAREA buffer = GRABAREA(), image = GRABAREA();
	ASSERT_EQ(1, view->get_grabarea(unit, buffer, image));
	EXPECT_EQ(1024, buffer.width);
	EXPECT_EQ(8, buffer.height);
	EXPECT_EQ(8192, image.width);
	EXPECT_EQ(1, image.height);
}

TEST(vexor2geometry, image_blocks_from_the_sensor_blocks)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.make();
	ASSERT_NE(nullptr, view);
	view->sensorblock_count = 2;
	view->sensorblock_width = 2048;
	view->sensorblock_height = 150;
	view->sensorblock_layout[0] = { 10, 2040, 0, 0 };
	view->sensorblock_layout[1] = { 14, 2040, 3, 8 };
	ASSERT_EQ(1, view->open(&line.device));
	EXPECT_EQ(2, value(*view, NUMBEROFIMAGEBLOCK));
	EXPECT_EQ(0, value(*view, BLOCKXPOS));
	EXPECT_EQ(2040, value(*view, BLOCKXPOS + 16));
	EXPECT_EQ(0, value(*view, BLOCKBYTES));
	EXPECT_EQ(4096, value(*view, BLOCKBYTES + 16));
}

TEST(vexor2geometry, packed_12_bit_only_between_the_pixel_rate_and_twice_it)
{
	// The model's pixel rate is 4608 x 20000; the grabber carries 0.8 of
	// its transfer rate.
	const long long r = 4608LL * 20000;
	struct row {
		long long spec;
		bool packed;
	} rows[] = {
		{ r * 10 / 8 + 1000, true },
		{ r * 2 * 10 / 8, false }, // exactly twice
		{ r * 10 / 8 - 1000, false },
		{ 0, false },
	};
	for (const row &w : rows) {
		SCOPED_TRACE(w.spec);
		vexor2line line("K59952-321", spec9(w.spec));
		std::unique_ptr<viewvexor2cmd> view = line.make();
		ASSERT_NE(nullptr, view);
		streamtype st;
		view->get_cameraoutput_type(st, 0);
		EXPECT_EQ(w.packed, ((uint32_t)st.value & 0xFC80) == 0x3000);
		EXPECT_EQ(12, (int)(st.value & 0x7F));
	}
}

TEST(vexor2geometry, image_and_buffer_sizes)
{
	struct row {
		const char *name;
		const char *model;
		std::string settings;
		int width;
		bool primary;
		int imagerow, bufferrow;
	} rows[] = {
		{ "4608 x 150, 16-bit pixels", "K59952-321", LINE, 4608, false, 9216, 9216 },
		{ "packed 12-bit with primary buffers", "K59952-321", spec9(4608LL * 20000 * 12 / 8), 4096, true, 8192, 6144 },
		{ "294: 16-bit with primary buffers", "K59952-461B", LINE, 6144, true, 12288, 24576 },
		{ "294 without primary buffers", "K59952-461B", LINE, 6144, false, 12288, 12288 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexor2line line(r.model, r.settings);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		view->command_table.horzpixelcount = r.width;
		if (r.primary)
			put(*view, PRIMARYBUFFERMODE, 2);
		EXPECT_EQ(0, view->_update_properties_imagesize(1, 1));
		EXPECT_EQ(r.imagerow, value(*view, IMAGEROWBYTES));
		EXPECT_EQ(r.imagerow * 150, value(*view, IMAGEFRAMEBYTES));
		EXPECT_EQ(r.bufferrow, value(*view, BUFFERROWBYTES));
	}
}

namespace {

// A channel's copy of a property (channel 1 or 2).
double channelvalue(viewvexor2cmd &view, int id, int channel)
{
	zelo_property *p = view.vexor2_property(id);
	zelo_property *copy = view.get_targetproperty(p, channel);
	return copy != p ? copy->get_value(0) : -12345;
}

} // namespace

TEST(vexor2geometry, dual_energy_channels_share_the_row)
{
	const struct {
		const char *name;
		bool subarray;
		int hsize[2];
		int width[2], offset[2];
	} cases[] = {
		{ "whole row", false, { 0, 0 }, { 2048, 2048 }, { 0, 4096 } },
		{ "sub-array per channel", true, { 2000, 52 }, { 2000, 52 }, { 0, 4000 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line("K27160-30-50A");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		ASSERT_TRUE(view->command_table.is_dualenergy());
		ASSERT_EQ(4096, value(*view, IMAGEWIDTH));
		zelo_property *width = view->vexor2_property(IMAGEWIDTH);
		EXPECT_EQ(2, width->get_maxchannel());
		if (c.subarray) {
			put(*view, SUBARRAYMODE, 2);
			put(*view, SUBARRAYHSIZE, c.hsize[0] + c.hsize[1]);
			zelo_property *hsize = view->vexor2_property(SUBARRAYHSIZE);
			view->initialize_separatedchannelproperty(hsize, 2);
			for (int i = 0; i < 2; i++) {
				int ch = i + 1;
				view->get_targetproperty(hsize, ch)->set_value(c.hsize[i], 0, 1);
			}
		}
		view->_update_properties_imagesize(1, 0);
		for (int i = 0; i < 2; i++) {
			EXPECT_EQ(c.width[i], channelvalue(*view, IMAGEWIDTH, i + 1)) << i;
			EXPECT_EQ(c.offset[i], channelvalue(*view, IMAGETOPOFFSETBYTES, i + 1)) << i;
		}
	}
	// A single-energy camera has no channel copies.
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	EXPECT_EQ(-12345, channelvalue(*view, IMAGEWIDTH, 1));
}

TEST(vexor2output, orientation_goes_by_DV)
{
	vexor2line line("K91374-01");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	zelo_property *o = view->vexor2_property(ORIENTATION);
	put(*view, ORIENTATION, 1);
	o->add_attribute(ZPROP_ATTR_WRITABLE);
	o->reset_support();
	for (int m : { 1, 2, 3 })
		o->support_mode(m);
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, view->set_propertyvalue_outputdatamode(o, 3));
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, view->set_propertyvalue_outputdatamode(o, 4));
	EXPECT_TRUE(line.camera.texts().empty());
	line.camera.set_nak("DV", -1);
	EXPECT_EQ((int)ZELOERR_FAILWRITECAMERA, view->set_propertyvalue_outputdatamode(o, 2));
	EXPECT_EQ(1, o->get_value(0));
	line.camera.set_nak("DV", 0);
	EXPECT_EQ(1, view->set_propertyvalue_outputdatamode(o, 2));
	EXPECT_EQ(2, o->get_value(0));
	EXPECT_EQ("1", line.camera.setting("DV"));
}

namespace {

enum : int {
	BUNDLEHEIGHT = 0x00400250,
	SUBARRAYHPOS = 0x00402110,
	SUBARRAYVPOS = 0x00402130,
	SUBARRAYVSIZE = 0x00402140,
	IMAGEHEIGHT = 0x00420220,
};

} // namespace

// In TDI a frame is the line bundle, whatever the sensor's 150 lines: a
// horizontal sub-array is cut from bundles shorter and longer than them
// alike, and the capture takes it.
TEST(vexor2geometry, a_sub_array_in_any_line_bundle)
{
	for (int lines : { 64, 150, 1000 }) {
		SCOPED_TRACE(lines);
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		ASSERT_EQ(150, view->command_table.vertpixelcount);
		ASSERT_EQ(1, view->set_propertyvalue(BUNDLEHEIGHT, lines, 0, 0));
		ASSERT_EQ(1, view->set_propertyvalue(SUBARRAYHPOS, 100, 0, 0));
		ASSERT_EQ(1, view->set_propertyvalue(SUBARRAYHSIZE, 1000, 0, 0));
		ASSERT_EQ(1, view->set_propertyvalue(SUBARRAYMODE, 2, 0, 0));
		view->update_properties();
		GRABAREAUNIT unit;
		ASSERT_EQ(1, view->get_grabareaunit(unit, 0, 0));
		GRABAREA buffer = GRABAREA(), image = GRABAREA();
		ASSERT_EQ(1, view->get_grabarea(unit, buffer, image));
		EXPECT_EQ(1000, image.width);
		EXPECT_EQ(lines, image.height);
		EXPECT_EQ(lines, buffer.height);
		EXPECT_EQ(1000, value(*view, IMAGEWIDTH));
		EXPECT_EQ(lines, value(*view, IMAGEHEIGHT));
		EXPECT_EQ(1, view->preparecapture(0, 1));
	}
}

// In area mode a vertical sub-array must lie on the sensor's 150 lines: a
// position that pushes it past them is refused when it is written, not
// only when a capture forms its frames.
TEST(vexor2geometry, a_vertical_sub_array_past_the_sensor_is_refused)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	ASSERT_EQ(1, view->set_propertyvalue(SENSORMODE, 1, 0, 0));
	ASSERT_EQ(1, view->set_propertyvalue(SUBARRAYMODE, 2, 0, 0));
	view->update_properties();
	ASSERT_EQ(1, view->set_propertyvalue(SUBARRAYVSIZE, 100, 0, 0));
	EXPECT_EQ(ZELOERR_INVALIDSUBARRAY, view->set_propertyvalue(SUBARRAYVPOS, 60, 0, 0));
	EXPECT_EQ(0, value(*view, SUBARRAYVPOS));
	EXPECT_EQ(1, view->set_propertyvalue(SUBARRAYVPOS, 50, 0, 0));
	EXPECT_EQ(ZELOERR_INVALIDSUBARRAY, view->set_propertyvalue(SUBARRAYVSIZE, 102, 0, 0));
	EXPECT_EQ(100, value(*view, SUBARRAYVSIZE));
	view->update_properties();
	GRABAREAUNIT unit;
	ASSERT_EQ(1, view->get_grabareaunit(unit, 0, 0));
	GRABAREA buffer = GRABAREA(), image = GRABAREA();
	ASSERT_EQ(1, view->get_grabarea(unit, buffer, image));
	EXPECT_EQ(50, image.top);
	EXPECT_EQ(100, image.height);
}

// In whole-lines mode the image is one row of all the sensor's lines: the
// sizes offer one line only and a width up to the whole sensor (a board
// that takes the camera's own units, as a CoaXPress board does).
TEST(vexor2geometry, whole_lines_sizes)
{
	vexor2line line("K4369-JQ98803", std::string(LINE) + "camera.type 16\n", "0.02.00");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	ASSERT_EQ(1, view->set_propertyvalue(SENSORMODE, 19, 0, 0));
	view->update_properties();
	zelo_property *width = view->vexor2_property(IMAGEWIDTH), *height = view->vexor2_property(IMAGEHEIGHT);
	EXPECT_EQ(1984 * 16, width->get_valuemax());
	EXPECT_EQ(1984 * 16, width->get_value(0));
	EXPECT_EQ(1, height->get_valuemin());
	EXPECT_EQ(1, height->get_valuemax());
	EXPECT_EQ(1984 * 16 * 2, value(*view, IMAGEROWBYTES));
	EXPECT_EQ(1984 * 16 * 2, value(*view, IMAGEFRAMEBYTES));
}
