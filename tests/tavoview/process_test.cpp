// The TAVO view's host-side frame processing: software-trigger emulation's
// queue of frames to deliver, correlated double sampling, the reference
// subtraction and the CMOS correction.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "copybands.h"
#include "softtrigemulation.h"
#include "tavoclock.h"
#include "tavoprocess.h"
#include "widekernel.h"

namespace {

// A fire on its own thread, answered by the next frame start.
void fire_and_start(softtrigemulation &e)
{
	std::thread fire([&] { EXPECT_EQ(e.wait_starting_exposure(-1), 1); });
	while (!e.is_waiting())
		std::this_thread::yield();
	e.on_vvalidbegin();
	fire.join();
}

TEST(tavosofttrig, four_fires_before_the_first_copy_deliver_three_frames)
{
	tavoclock *clock = &tavoclock::system();
	softtrigemulation e(&clock);
	e.enabled = 1;
	for (int i = 0; i < 4; i++)
		fire_and_start(e);
	EXPECT_EQ(e.count_of_queue_validframe(), 3);
	// Each fire's frame is the one after the start that answered it: 2, 3, 4.
	std::vector<int> delivered;
	for (int frame = 1; frame <= 6; frame++)
		if (e.on_copied_frame())
			delivered.push_back(frame);
	EXPECT_EQ(delivered, (std::vector<int>{ 2, 3, 4 }));
	EXPECT_TRUE(e.is_empty_validframe());
}

TEST(tavosofttrig, a_reset_releases_a_waiting_fire_and_empties_the_queue)
{
	tavoclock *clock = &tavoclock::system();
	softtrigemulation e(&clock);
	fire_and_start(e);
	std::thread fire([&] { EXPECT_EQ(e.wait_starting_exposure(-1), 1); });
	while (!e.is_waiting())
		std::this_thread::yield();
	e.reset_param();
	fire.join();
	EXPECT_EQ(e.count_of_queue_validframe(), 0);
	// The counts start again: the next fire's frame is number 2.
	fire_and_start(e);
	int head = 0;
	ASSERT_EQ(e.front_validframeindex(head), 1);
	EXPECT_EQ(head, 2);
	EXPECT_EQ(e.wait_starting_exposure(0), 0);
	EXPECT_EQ(e.is_waiting(), 0);
}

// The sums of a cycle of n frames whose pixel is frame[i], then the result.
template <typename T>
T cds_of(const std::vector<int> &frames, int bits)
{
	const int n = (int)frames.size();
	uint32_t a = 0, b = 0;
	T pixel = 0;
	for (int i = 0; i < n; i++) {
		pixel = (T)frames[i];
		tavo_cds_sum(&pixel, bits, 1, n, i, &a, &b);
	}
	tavo_cds_result(&pixel, bits, 1, n, &a, &b);
	return pixel;
}

TEST(tavocds, cycles_of_sums)
{
	struct row {
		const char *what;
		std::vector<int> frames;
		int bits;
		int expected;
	} rows[] = {
		{ "n 3: first into A, second left out, third into B", { 10, 999, 40 }, 16, ((40 - 10) * 4) / 3 },
		{ "n 4: halves", { 10, 20, 50, 60 }, 16, ((110 - 30) * 4) / 4 },
		{ "n 1: four times the frame", { 30 }, 16, 120 },
		{ "n 1 at 8 bits clamps", { 100 }, 8, 255 },
		{ "n 1 at 12 bits clamps", { 2000 }, 12, 4095 },
		{ "B below A gives 0", { 50, 0, 10 }, 16, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		const int got = r.bits > 8 ? (int)cds_of<uint16_t>(r.frames, r.bits) : (int)cds_of<uint8_t>(r.frames, r.bits);
		EXPECT_EQ(got, r.expected);
	}
}

TEST(tavocds, the_reference_is_subtracted_with_a_floor)
{
	uint16_t reference[3] = { 100, 200, 300 };
	uint16_t frame[3] = { 150, 200, 250 };
	tavo_subtract_reference(frame, reference, 16, 3);
	EXPECT_EQ(frame[0], 50);
	EXPECT_EQ(frame[1], 0);
	EXPECT_EQ(frame[2], 0);
	uint8_t r8[2] = { 10, 20 }, f8[2] = { 15, 5 };
	tavo_subtract_reference(f8, r8, 8, 2);
	EXPECT_EQ(f8[0], 5);
	EXPECT_EQ(f8[1], 0);
}

// A 4 x 3 sensor's data set with dark 10 and gain 2 everywhere.
tavocmosdata sensor_set()
{
	tavocmosdata d;
	d.width = 4;
	d.height = 3;
	d.dark.assign(12, 10);
	d.gain.assign(12, 2.0);
	d.offset = 0;
	return d;
}

TEST(tavocmos, dark_gain_and_offset_clamped_to_the_pixel)
{
	struct row {
		const char *what;
		int bits;
		int pixel;
		int already;
		int offset;
		int expected;
	} rows[] = {
		{ "(160 - 10) x 2 = 300 clamps to 255", 8, 160, 0, 0, 255 },
		{ "negative becomes 0", 8, 5, 0, -50, 0 },
		{ "already subtracted: p x gain + offset", 8, 60, 1, 3, 123 },
		{ "16 bits at 12 significant", 12, 3000, 0, 0, 4095 },
		{ "16 bits inside the range", 16, 1010, 0, 7, 2007 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		tavocmosdata d = sensor_set();
		d.offset = r.offset;
		std::vector<uint16_t> wide(12, (uint16_t)r.pixel);
		std::vector<uint8_t> narrow(12, (uint8_t)r.pixel);
		tavoframe f = { r.bits > 8 ? (void *)wide.data() : (void *)narrow.data(), 4, 3, r.bits, 0, 0 };
		ASSERT_EQ(tavo_cmos_correct(f, d, TAVOCMOS_DARK | TAVOCMOS_GAIN, r.already), 1);
		EXPECT_EQ(r.bits > 8 ? (int)wide[5] : (int)narrow[5], r.expected);
	}
}

TEST(tavocmos, a_defect_takes_the_weighted_mean_of_its_neighbours_inside_the_frame)
{
	tavocmosdata d = sensor_set();
	// Defect (2, 1) in sensor pixels; a sub-array from (1, 0) of 3 x 2 holds it.
	tavodefect e = { 2, 1, { 3, 1, 5, 0 }, { 1, 3, 2, 2 }, { 1, 1, 5, 0 } };
	d.defects.push_back(e);
	uint16_t frame[6] = { 0, 0, 0, 100, 7, 200 }; // row 1: sensor x 1, 2, 3
	tavoframe f = { frame, 3, 2, 16, 1, 0 };
	ASSERT_EQ(tavo_cmos_correct(f, d, TAVOCMOS_DEFECT, 0), 1);
	// (2, 5) lies below the frame and weight 0 leaves (2, 0) out: (3 x 100 + 1 x 200) / 4.
	EXPECT_EQ(frame[4], 125);
	// A defect outside the frame, and one without neighbours inside, stay.
	tavodefect alone = { 1, 0, { 1, 0, 0, 0 }, { 9, 0, 0, 0 }, { 9, 0, 0, 0 } };
	d.defects.assign(1, alone);
	frame[0] = 42;
	tavo_cmos_correct(f, d, TAVOCMOS_DEFECT, 0);
	EXPECT_EQ(frame[0], 42);
}

TEST(tavocmos, correction_needs_data_that_covers_the_frame)
{
	uint16_t frame[12];
	tavoframe f = { frame, 4, 3, 16, 0, 0 };
	struct row {
		const char *what;
		tavocmosdata data;
		tavoframe frame;
		unsigned switches;
	} rows[] = {
		{ "no data loaded", tavocmosdata(), f, TAVOCMOS_DARK },
		{ "a gain table asked for but missing", [] { tavocmosdata d = sensor_set(); d.gain.clear(); return d; }(), f,
		  TAVOCMOS_DARK | TAVOCMOS_GAIN },
		{ "a frame past the data's rows", sensor_set(), { frame, 4, 3, 16, 0, 1 }, TAVOCMOS_DARK },
		{ "a frame wider than the data", sensor_set(), { frame, 5, 2, 16, 0, 0 }, TAVOCMOS_DARK },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		for (uint16_t &p : frame)
			p = 77;
		EXPECT_EQ(tavo_cmos_correct(r.frame, r.data, r.switches, 0), 0);
		for (uint16_t p : frame)
			EXPECT_EQ(p, 77);
	}
}

// The dark and gain pass split by rows over the copy workers gives the
// bytes of one thread running the plain loops, at every build the
// processor runs; the defects after it see every row corrected.
TEST(tavocmos, rows_shared_with_the_copy_workers_give_the_bytes_of_the_plain_loops)
{
	copybands bands;
	bands.set_split_bytes(0);	// every frame is shared
	struct row {
		const char *what;
		int bits, width, height, left, top;
		bool gain;
		int already;
	} rows[] = {
		{ "8-bit with gain, odd size inside the sensor", 8, 37, 29, 2, 1, true, 0 },
		{ "16-bit with gain", 16, 41, 23, 0, 0, true, 0 },
		{ "12-bit without gain", 12, 35, 31, 1, 2, false, 0 },
		{ "8-bit without gain, already subtracted", 8, 40, 25, 0, 3, false, 1 },
		{ "one row", 16, 45, 1, 0, 4, true, 0 },
		{ "one pixel", 8, 1, 1, 3, 3, true, 0 },
	};
	const int sensorwidth = 48, sensorheight = 33;
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		tavocmosdata d;
		d.width = sensorwidth;
		d.height = sensorheight;
		std::mt19937 random(5);
		d.dark.resize((size_t)sensorwidth * sensorheight);
		for (uint16_t &v : d.dark)
			v = (uint16_t)(random() % (r.bits > 8 ? 5000u : 200u));
		if (r.gain) {
			d.gain.resize(d.dark.size());
			for (double &g : d.gain)
				g = (double)(random() % 3000) / 997.0;
		}
		d.offset = 6;
		// Defects at the frame's corners with neighbours in and outside it.
		const int right = r.left + r.width - 1, bottom = r.top + r.height - 1;
		d.defects.push_back({ r.left, r.top, { 1, 2, 3, 4 }, { r.left + 1, r.left, r.left - 1, r.left }, { r.top, r.top + 1, r.top, r.top - 1 } });
		d.defects.push_back({ right, bottom, { 5, 6, 7, 8 }, { right - 1, right, right + 1, right }, { bottom, bottom - 1, bottom, bottom + 1 } });
		const int bytes = r.bits > 8 ? 2 : 1;
		std::vector<uint8_t> input((size_t)r.width * r.height * bytes);
		for (uint8_t &v : input)
			v = (uint8_t)random();
		if (bytes == 2)
			for (size_t i = 1; i < input.size(); i += 2)
				input[i] &= (uint8_t)((1u << (r.bits - 8)) - 1);
		const unsigned switches = TAVOCMOS_DARK | TAVOCMOS_DEFECT | (r.gain ? (unsigned)TAVOCMOS_GAIN : 0u);
		auto corrected = [&](copybands *with) {
			std::vector<uint8_t> frame = input;
			tavoframe f = { frame.data(), r.width, r.height, r.bits, r.left, r.top };
			EXPECT_EQ(tavo_cmos_correct(f, d, switches, r.already, with), 1);
			return frame;
		};
		widekernel_cap(WIDEKERNEL_BASELINE);
		const std::vector<uint8_t> plain = corrected(nullptr);
		for (int level : { WIDEKERNEL_BASELINE, WIDEKERNEL_SSSE3, WIDEKERNEL_AVX2 }) {
			if (!widekernel_runs(level))
				continue;
			widekernel_cap(level);
			EXPECT_EQ(corrected(&bands), plain) << "level " << level;
		}
		widekernel_cap(WIDEKERNEL_WIDEST);
	}
}

// CDS cycles with the pixels shared over the copy workers give the frames
// of one thread: regular cycles and one whose frames per cycle change.
TEST(tavocds, pixels_shared_with_the_copy_workers_give_the_frames_of_one_thread)
{
	copybands bands;
	bands.set_split_bytes(0);
	const int64_t pixels = 4096 * 5 + 7;	// chunks of 4096 and a short one
	for (int bits : { 8, 16 }) {
		for (const std::vector<int> &ns : { std::vector<int>(9, 3), std::vector<int>(8, 1),
						    std::vector<int>{ 8, 8, 8, 8, 8, 3, 3, 3, 3 } }) {
			SCOPED_TRACE(testing::Message() << bits << " bits, n " << ns[0] << " then " << ns.back());
			auto run = [&](copybands *with) {
				std::vector<uint32_t> a((size_t)pixels, 77u), b((size_t)pixels, 88u);
				tavocdscycle cycle;
				std::mt19937 random(9);
				std::vector<uint8_t> out;
				int counter = 0;
				for (int n : ns) {
					std::vector<uint8_t> frame((size_t)pixels * (bits > 8 ? 2 : 1));
					for (uint8_t &v : frame)
						v = (uint8_t)random();
					const int index = counter++;
					if (counter >= n)
						counter = 0;
					tavo_cds_frame(frame.data(), bits, pixels, n, index, a.data(), b.data(), cycle, with);
					out.insert(out.end(), frame.begin(), frame.end());
				}
				return out;
			};
			EXPECT_EQ(run(&bands), run(nullptr));
		}
	}
}

} // namespace

#include "tavodefect.h"

namespace {

TEST(tavodefect, coordinate_texts)
{
	struct row {
		const char *text;
		int result, x, y;
	} rows[] = {
		{ "12,34", 1, 12, 34 },
		{ " -3,+7", 1, -3, 7 },
		{ ",5", 0, 0, 0 },
		{ "5,", 0, 0, 0 },
		{ "12 34", 0, 0, 0 },
		{ "1234567890123456,1", 0, 0, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.text);
		int x = 0, y = 0;
		EXPECT_EQ(interpret_coordinate_string(r.text, x, y), r.result);
		EXPECT_EQ(x, r.x);
		EXPECT_EQ(y, r.y);
	}
}

// A 7 x 3 map, all valid but for the listed pixels.
std::vector<char> map_without(std::initializer_list<std::pair<int, int>> defects)
{
	std::vector<char> map(21, 1);
	for (const auto &p : defects)
		map[(size_t)(p.second * 7 + p.first)] = 0;
	return map;
}

TEST(tavodefect, neighbours_that_replace_a_defect)
{
	struct row {
		const char *what;
		std::vector<char> map;
		int x, y;
		std::vector<int> weights;	// of the used slots
		std::vector<std::pair<int, int>> neighbours;
	} rows[] = {
		{ "all eight valid: the diagonals", map_without({ { 3, 1 } }), 3, 1, { 255, 255, 255, 255 },
		  { { 2, 0 }, { 4, 0 }, { 2, 2 }, { 4, 2 } } },
		{ "one diagonal valid", map_without({ { 3, 1 }, { 2, 0 }, { 4, 0 }, { 2, 2 } }), 3, 1, { 255 }, { { 4, 2 } } },
		{ "no diagonal: the cross at distances 1 and 3",
		  map_without({ { 3, 1 }, { 2, 0 }, { 4, 0 }, { 2, 2 }, { 4, 2 }, { 4, 1 }, { 5, 1 }, { 3, 0 }, { 3, 2 } }), 3, 1,
		  { 127, 31 }, { { 2, 1 }, { 6, 1 } } },
		{ "on the left edge: the nearest valid to the right first", map_without({ { 0, 1 }, { 1, 1 } }), 0, 1,
		  { 63, 127, 127 }, { { 2, 1 }, { 0, 0 }, { 0, 2 } } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		tavodefect d = {};
		d.x = r.x;
		d.y = r.y;
		search_cross_validpixel(d, r.map.data(), 7, 3);
		for (size_t i = 0; i < 4; i++) {
			if (i < r.weights.size()) {
				EXPECT_EQ(d.weight[i], r.weights[i]);
				EXPECT_EQ(d.nx[i], r.neighbours[i].first);
				EXPECT_EQ(d.ny[i], r.neighbours[i].second);
			} else {
				EXPECT_EQ(d.weight[i], 0);
			}
		}
	}
}

TEST(tavodefect, model_patterns_of_calibration_data)
{
	struct row {
		const char *pattern, *model;
		int fits;
	} rows[] = {
		{ "K30910-##*", "K30910-10C-50", 1 },
		{ "K30910", "K30910-10C-50", 0 },
		{ "K30910-1?C-50", "K30910-10C-50", 1 },
		{ "K30910-#", "K30910-X", 0 },
		{ "K30910-10C-50", "K30910-10C-50\r", 1 },
		{ "K30910-10C-500", "K30910-10C-50", 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.pattern);
		EXPECT_EQ(is_fit_modelpattern(r.pattern, r.model), r.fits);
	}
}

} // namespace
