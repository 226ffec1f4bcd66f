// Frame geometry and the segment correction of the gen-1 view: the binning
// the units divide by, the grab area of a sub-array, the segment and
// position tables, and the line-offset correction on real frames (the
// first frame dropped, every later one rebuilt from two consecutive raw
// frames, camera counts past the frame cut to it).
#include "vexorfixture.h"

#include <stdint.h>
#include <string.h>

#include "framebuffer.h"
#include "zeloerr.h"

using namespace vexortest;

namespace {

enum : int {
	SENSORMODE = 0x00400210,
	SUBARRAYHPOS = 0x00402110,
	SUBARRAYHSIZE = 0x00402120,
	SUBARRAYVPOS = 0x00402130,
	SUBARRAYVSIZE = 0x00402140,
	SUBARRAYMODE = 0x00402150,
};

} // namespace

// A grabber wide and high enough for the whole camera output. The
// in-process grabber sets no line unit, so the view's line limits are the
// test's.
const char *const WIDE = "frame.width 8192\nframe.height 4096\n";

void lines(viewvexor &view)
{
	view.command.vsize_min = view.command.vsize_step = 1;
	view.command.vsize_max = 4096;
}

TEST(vexorgeometry, binning_of_BG_and_OM_divides_the_areas)
{
	vexorline line("K90950-511", WIDE);
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	lines(*view);
	view->command.BG->set_supported();
	view->command.OM->set_supported();
	struct row {
		int bg_h, bg_v, om, h, v;
	} rows[] = {
		{ 2, 2, 1, 4, 2 }, { 2, 2, 0, 2, 2 }, { 1, 4, 6, 2, 4 }, { 1, 1, 7, 1, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::to_string(r.bg_h) + "," + std::to_string(r.bg_v) + " OM " + std::to_string(r.om));
		view->command.BG->set_value2(r.bg_h, r.bg_v);
		view->command.OM->set_value(r.om);
		int h = 0, v = 0;
		view->get_current_binning(h, v);
		EXPECT_EQ(r.h, h);
		EXPECT_EQ(r.v, v);
		GRABAREAUNIT unit;
		ASSERT_EQ(1, view->get_grabareaunit(unit, 0, 0));
		GRABAREA raw = {}, user = {};
		ASSERT_EQ(1, view->get_grabarea(unit, raw, user));
		EXPECT_EQ(view->command.sensor_width / r.h, raw.width);
		EXPECT_EQ(raw.width, user.width);
	}
	GRABAREAUNIT unit;
	EXPECT_EQ(ZELOERR_UNREACH, view->get_grabareaunit(unit, 0, 3));
}

TEST(vexorgeometry, sub_array_wider_than_the_camera_gives_no_grab_area)
{
	vexorline line("K90950-511", WIDE);
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	lines(*view);
	view->command.BG->set_value2(1, 1);
	const int width = view->command.sensor_width;
	put(*view, SENSORMODE, 1);
	put(*view, SUBARRAYMODE, 2);
	put(*view, SUBARRAYHPOS, 0);
	put(*view, SUBARRAYVPOS, 0);
	put(*view, SUBARRAYVSIZE, 1);
	struct row {
		int hpos, hsize, result, userleft, userwidth;
	} rows[] = {
		{ 0, width, 1, 0, width },
		{ 16, 128, 1, 16, 128 },
		{ 0, width + 1, 0, 0, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.hsize);
		put(*view, SUBARRAYHPOS, r.hpos);
		put(*view, SUBARRAYHSIZE, r.hsize);
		GRABAREAUNIT unit;
		view->get_grabareaunit(unit, 0, 0);
		GRABAREA raw = {}, user = {};
		ASSERT_EQ(r.result, view->get_grabarea(unit, raw, user));
		if (r.result != 1)
			continue;
		EXPECT_EQ(r.userleft, raw.left + user.left);
		EXPECT_EQ(r.userwidth, user.width);
		EXPECT_LE(user.left + user.width, raw.width);
	}
}

TEST(vexorgeometry, segment_table_raises_negative_line_offsets)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	const int offsets[] = { 3, -2, 0 };
	view->command.element_count = 3;
	for (int i = 0; i < 3; i++) {
		view->command.PS->set_value(i, 0);
		view->command.PL->set_value(i, 100);
		view->command.PY->set_value(i, offsets[i]);
	}
	view->build_zigzag_tables();
	ASSERT_EQ(3, view->zigzag_count);
	EXPECT_EQ(5, view->zigzag_segments[0].line_offset);
	EXPECT_EQ(0, view->zigzag_segments[1].line_offset);
	EXPECT_EQ(2, view->zigzag_segments[2].line_offset);
	EXPECT_EQ(300, view->zigzag_width);
}

TEST(vexorgeometry, position_table_and_conversions_stay_inside_the_map)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	view->command.element_count = 2;
	view->command.element_pixels = 128;
	view->command.sensor_width = 256;
	view->command.PS->set_value(0, 10);
	view->command.PL->set_value(0, 100);
	view->command.PY->set_value(0, 0);
	view->command.PS->set_value(1, 4);
	view->command.PL->set_value(1, 120);
	view->command.PY->set_value(1, 0);
	view->build_zigzag_tables();
	ASSERT_EQ(256, view->zigzag_position_count);
	for (int p = 0; p < 256; p++) {
		int expect = -1;
		if (p >= 10 && p <= 109)
			expect = p - 10;
		else if (p >= 132 && p <= 251)
			expect = p - 132 + 100;
		ASSERT_EQ(expect, view->zigzag_position[p]) << p;
	}
	struct row {
		const char *name;
		int p, c, pos, size;
	} rows[] = {
		{ "span inside the first segment", 20, 10, 10, 10 },
		{ "span across the gap", 100, 40, 90, 18 },
		{ "span inside the gap", 112, 10, 100, 0 },
		{ "no count", 50, 0, 40, 0 },
		{ "after the last mapped pixel", 253, 2, 219, 0 },
		{ "span past the map", 250, 100, 218, 2 },
		{ "start past the map", 300, 4, 219, 0 },
		{ "negative start", -1, 4, -1, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		int pos = 0, size = 0;
		EXPECT_EQ(1, view->change_pixelpos_to_correctedpos(r.p, r.c, pos, size));
		EXPECT_EQ(r.pos, pos);
		EXPECT_EQ(r.size, size);
	}
	int pixel = 0, count = 0;
	view->change_correctedpos_to_pixelpos(100, 20, pixel, count);
	EXPECT_EQ(132, pixel);
	EXPECT_EQ(20, count);
	view->keep_calibregion(1, 90, 20, 1);
	EXPECT_EQ(1, view->get_keep_calibregion(1, pixel, count, 0));
	EXPECT_EQ(100, pixel);
	EXPECT_EQ(42, count);
	EXPECT_EQ(1, view->get_keep_calibregion(1, pixel, count, 1));
	EXPECT_EQ(90, pixel);
	EXPECT_EQ(20, count);
	EXPECT_EQ(0, view->get_keep_calibregion(4, pixel, count, 0));
}

namespace {

// Frames of 16-bit pixels f(frame, line, column), segments packed side by
// side as the grabber delivers them.
struct framegeometry {
	int width, height;
	std::vector<uint16_t> frame(int n) const
	{
		std::vector<uint16_t> f((size_t)width * height);
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++)
				f[(size_t)y * width + x] = (uint16_t)(n * 1000 + y * 16 + x);
		return f;
	}
};

// The corrected frame n: each segment's rows come from raw frame n - 1
// from its line offset on, the rest from the first lines of raw frame n.
std::vector<uint16_t> reference(const framegeometry &g, int n, const std::vector<std::pair<int, int>> &segments)
{
	const std::vector<uint16_t> prev = g.frame(n - 1), cur = g.frame(n);
	std::vector<uint16_t> out = cur;
	int x0 = 0;
	for (const auto &s : segments) {
		const int w = s.first < g.width - x0 ? s.first : g.width - x0;
		const int d = s.second < g.height ? s.second : g.height;
		for (int y = 0; y < g.height; y++)
			for (int x = x0; x < x0 + w; x++)
				out[(size_t)y * g.width + x] = y + d < g.height ? prev[(size_t)(y + d) * g.width + x]
									 : cur[(size_t)(y + d - g.height) * g.width + x];
		x0 += w;
		if (x0 >= g.width)
			break;
	}
	return out;
}

} // namespace

TEST(vexorgeometry, line_offset_correction_rebuilds_each_frame_from_two_raw_frames)
{
	struct row {
		const char *name;
		std::vector<std::pair<int, int>> segments; // length, line offset
		int declared_height;			   // the height the view was told
	} rows[] = {
		{ "staggered", { { 4, 0 }, { 3, 2 }, { 5, 5 } }, 6 },
		{ "offsets 0 lag one frame", { { 4, 0 }, { 8, 0 } }, 6 },
		{ "offset above the frame height", { { 6, 10 }, { 6, 1 } }, 6 },
		{ "segments wider than the row", { { 8, 1 }, { 9, 3 } }, 6 },
		{ "height above the frame", { { 6, 2 }, { 6, 4 } }, 50 },
		{ "segments narrower than the row", { { 4, 1 }, { 3, 2 } }, 6 },
	};
	// Two roads: the raw frame arrives in the application's frame, or the
	// grabber copied it into the buffer the correction keeps it in and the
	// application's frame holds anything before the correction writes it.
	for (const bool kept : { false, true })
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		SCOPED_TRACE(kept ? "copied into the kept buffer" : "copied into the frame");
		vexorline line;
		std::unique_ptr<viewvexor> view = line.make();
		ASSERT_NE(nullptr, view);
		view->command.BG->set_value2(1, 1);
		view->command.OM->clear_supported();
		view->output_bits = 12;
		const framegeometry g{ 12, 6 };
		view->zigzag_count = (int)r.segments.size();
		for (size_t i = 0; i < r.segments.size(); i++)
			view->zigzag_segments[i] = { 0, r.segments[i].first, r.segments[i].second };
		view->zigzag_rowbytes = g.width * 2;
		view->zigzag_height = r.declared_height;
		view->zigzag_framebytes = g.width * g.height * 2;
		ASSERT_GT(view->zigzag_buffers->alloc(view->zigzag_framebytes, 2, 1, 0, 1), 0);
		view->zigzag_framecount = -1;

		std::vector<uint16_t> f;
		auto arrive = [&](int n) {
			const std::vector<uint16_t> raw = g.frame(n);
			if (!kept) {
				f = raw;
				return;
			}
			void *to = view->zigzag_rawtarget(view->zigzag_rowbytes, g.height);
			ASSERT_NE(nullptr, to);
			memcpy(to, raw.data(), raw.size() * 2);
			view->zigzag_rawready = 1;
			f.assign(raw.size(), 0xDEAD);
		};
		arrive(0);
		EXPECT_EQ(0, view->process_zigzag_correct(f.data()));
		for (int n = 1; n <= 4; n++) {
			arrive(n);
			ASSERT_EQ(1, view->process_zigzag_correct(f.data()));
			ASSERT_EQ(reference(g, n, r.segments), f) << "frame " << n;
		}
		if (r.segments[0].second == 0 && r.segments.back().second == 0) {
			EXPECT_EQ(g.frame(3), f);
		}
		view->zigzag_buffers->free();
	}
}

// The grabber copies a raw frame into the kept buffer only when its rows are
// the rows the correction reads and all of them fit.
TEST(vexorgeometry, raw_frame_goes_to_the_kept_buffer_only_when_it_fits)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	view->zigzag_rowbytes = 24;
	view->zigzag_framebytes = 24 * 6;
	struct row {
		const char *name;
		int64_t rowbytes, rows;
		bool taken;
	} rows[] = {
		{ "same rows", 24, 6, true },
		{ "fewer rows", 24, 5, true },
		{ "one row more", 24, 7, false },
		{ "other row bytes", 32, 4, false },
		{ "no rows bytes", 0, 6, false },
	};
	EXPECT_EQ(nullptr, view->zigzag_rawtarget(24, 6)); // no kept buffers yet
	ASSERT_GT(view->zigzag_buffers->alloc(view->zigzag_framebytes, 2, 1, 0, 1), 0);
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		EXPECT_EQ(r.taken, view->zigzag_rawtarget(r.rowbytes, r.rows) != nullptr);
	}
	view->zigzag_buffers->free();
}

TEST(vexorgeometry, copied_frame_hook_drops_the_first_corrected_frame)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	view->command.BG->set_value2(1, 1);
	view->output_bits = 8;
	view->zigzag_count = 1;
	view->zigzag_segments[0] = { 0, 4, 1 };
	view->zigzag_rowbytes = 4;
	view->zigzag_height = 2;
	view->zigzag_framebytes = 8;
	ASSERT_GT(view->zigzag_buffers->alloc(8, 2, 1, 0, 1), 0);
	view->zigzag_framecount = -1;
	put(*view, SENSORMODE, 4);
	put(*view, 0x00400440, 2);
	ASSERT_TRUE(view->is_zigzagcorrect_necessary());
	uint8_t frame[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	EXPECT_EQ(ZELOERR_CODE_(0x90000002), view->process_copied_frame(frame));
	uint8_t next[8] = { 11, 12, 13, 14, 15, 16, 17, 18 };
	EXPECT_EQ(1, view->process_copied_frame(next));
	EXPECT_EQ((std::vector<uint8_t>{ 5, 6, 7, 8, 11, 12, 13, 14 }), std::vector<uint8_t>(next, next + 8));
	view->zigzag_buffers->free();
}
