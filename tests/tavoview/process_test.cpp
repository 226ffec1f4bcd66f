// The TAVO view's host-side frame processing: software-trigger emulation's
// queue of frames to deliver, correlated double sampling, the reference
// subtraction and the CMOS correction.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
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
	d.set_dark(std::vector<uint16_t>(12, 10));
	d.set_gain(std::vector<double>(12, 2.0));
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
	d.set_defects({ e });
	uint16_t frame[6] = { 0, 0, 0, 100, 7, 200 }; // row 1: sensor x 1, 2, 3
	tavoframe f = { frame, 3, 2, 16, 1, 0 };
	ASSERT_EQ(tavo_cmos_correct(f, d, TAVOCMOS_DEFECT, 0), 1);
	// (2, 5) lies below the frame and weight 0 leaves (2, 0) out: (3 x 100 + 1 x 200) / 4.
	EXPECT_EQ(frame[4], 125);
	// A defect outside the frame, and one without neighbours inside, stay.
	tavodefect alone = { 1, 0, { 1, 0, 0, 0 }, { 9, 0, 0, 0 }, { 9, 0, 0, 0 } };
	d.set_defects({ alone });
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
		{ "a gain table asked for but missing", [] { tavocmosdata d = sensor_set(); d.set_gain({}); return d; }(), f,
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
// processor runs; the defects after it see every row corrected. Tables
// whose values a float and a byte hold (gains of a few binary digits, dark
// values below 256) are read through those narrower copies: they give the
// bytes of the same tables read as doubles and 16-bit values, which one
// value no copy holds, in a sensor pixel outside every frame, forces.
TEST(tavocmos, rows_shared_with_the_copy_workers_give_the_bytes_of_the_plain_loops)
{
	copybands bands;
	bands.set_split_bytes(0);	// every frame is shared
	struct row {
		const char *what;
		int bits, width, height, left, top;
		bool gain;
		int already;
		bool narrow;	// tables the narrower copies hold
	} rows[] = {
		{ "8-bit with gain, odd size inside the sensor", 8, 37, 29, 2, 1, true, 0, false },
		{ "16-bit with gain", 16, 41, 23, 0, 0, true, 0, false },
		{ "12-bit without gain", 12, 35, 31, 1, 2, false, 0, false },
		{ "8-bit without gain, already subtracted", 8, 40, 25, 0, 3, false, 1, false },
		{ "one row", 16, 45, 1, 0, 4, true, 0, false },
		{ "one pixel", 8, 1, 1, 3, 3, true, 0, false },
		{ "narrow tables, 8-bit with gain, odd size inside the sensor", 8, 37, 29, 2, 1, true, 0, true },
		{ "narrow tables, 16-bit with gain", 16, 41, 23, 0, 0, true, 0, true },
		{ "narrow tables, 12-bit without gain", 12, 35, 31, 1, 2, false, 0, true },
		{ "narrow tables, 8-bit with gain, already subtracted", 8, 40, 25, 0, 3, true, 1, true },
		{ "narrow tables, one row", 16, 45, 1, 0, 4, true, 0, true },
		{ "narrow tables, one pixel", 8, 1, 1, 3, 3, true, 0, true },
	};
	const int sensorwidth = 48, sensorheight = 33;
	const size_t cells = (size_t)sensorwidth * sensorheight;
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		ASSERT_LT(r.left + r.width, sensorwidth);	// the last pixel lies outside
		tavocmosdata d;
		d.width = sensorwidth;
		d.height = sensorheight;
		std::mt19937 random(5);
		std::vector<uint16_t> dark(cells);
		for (uint16_t &v : dark)
			v = (uint16_t)(random() % (r.narrow ? 256u : r.bits > 8 ? 5000u : 200u));
		std::vector<double> gain;
		if (r.gain) {
			gain.resize(cells);
			for (double &g : gain)
				g = (double)(random() % 3000) / (r.narrow ? 1024.0 : 997.0);
		}
		d.offset = 6;
		// Defects at the frame's corners with neighbours in and outside it.
		const int right = r.left + r.width - 1, bottom = r.top + r.height - 1;
		d.set_defects({ { r.left, r.top, { 1, 2, 3, 4 }, { r.left + 1, r.left, r.left - 1, r.left }, { r.top, r.top + 1, r.top, r.top - 1 } },
				{ right, bottom, { 5, 6, 7, 8 }, { right - 1, right, right + 1, right }, { bottom, bottom - 1, bottom, bottom + 1 } } });
		tavocmosdata wide = d;
		d.set_dark(dark);
		d.set_gain(gain);
		dark.back() = 256;
		if (r.gain)
			gain.back() = 0.1;
		wide.set_dark(dark);
		wide.set_gain(gain);
		if (r.narrow) {
			EXPECT_FALSE(d.dark_bytes().empty());
		}
		EXPECT_EQ(!d.gain_floats().empty(), r.narrow && r.gain);
		EXPECT_TRUE(wide.dark_bytes().empty());
		EXPECT_TRUE(wide.gain_floats().empty());
		const int bytes = r.bits > 8 ? 2 : 1;
		std::vector<uint8_t> input((size_t)r.width * r.height * bytes);
		for (uint8_t &v : input)
			v = (uint8_t)random();
		if (bytes == 2)
			for (size_t i = 1; i < input.size(); i += 2)
				input[i] &= (uint8_t)((1u << (r.bits - 8)) - 1);
		const unsigned switches = TAVOCMOS_DARK | TAVOCMOS_DEFECT | (r.gain ? (unsigned)TAVOCMOS_GAIN : 0u);
		auto corrected = [&](const tavocmosdata &set, copybands *with) {
			std::vector<uint8_t> frame = input;
			tavoframe f = { frame.data(), r.width, r.height, r.bits, r.left, r.top };
			EXPECT_EQ(tavo_cmos_correct(f, set, switches, r.already, with), 1);
			return frame;
		};
		widekernel_cap(WIDEKERNEL_BASELINE);
		const std::vector<uint8_t> plain = corrected(wide, nullptr);
		for (int level : { WIDEKERNEL_BASELINE, WIDEKERNEL_SSSE3, WIDEKERNEL_AVX2 }) {
			if (!widekernel_runs(level))
				continue;
			widekernel_cap(level);
			EXPECT_EQ(corrected(d, &bands), plain) << "level " << level;
			EXPECT_EQ(corrected(d, nullptr), plain) << "level " << level << ", one thread";
			EXPECT_EQ(corrected(wide, &bands), plain) << "level " << level << ", wide tables";
		}
		widekernel_cap(WIDEKERNEL_WIDEST);
	}
}

// A gain a float does not hold is used as it is, whatever the gains a set
// held before: 10 x 0.7 is 7, and 6 with 0.7's float.
TEST(tavocmos, a_gain_table_a_float_does_not_hold_stays_double)
{
	tavocmosdata d;
	d.width = 2;
	d.height = 1;
	d.set_dark({ 0, 0 });
	struct row {
		const char *what;
		std::vector<double> gain;
		int expected;
	} rows[] = {
		{ "exact gains", { 0.5, 0.5 }, 5 },
		{ "one gain a float does not hold, replacing exact ones", { 0.7, 0.5 }, 7 },
		{ "exact gains replacing inexact ones", { 0.25, 0.5 }, 2 },
		{ "other exact gains", { 1.5, 0.5 }, 15 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		d.set_gain(r.gain);
		for (int level : { WIDEKERNEL_BASELINE, WIDEKERNEL_AVX2 }) {
			if (!widekernel_runs(level))
				continue;
			widekernel_cap(level);
			uint8_t pixel = 10;
			tavoframe f = { &pixel, 1, 1, 8, 0, 0 };
			ASSERT_EQ(tavo_cmos_correct(f, d, TAVOCMOS_DARK | TAVOCMOS_GAIN, 0), 1);
			EXPECT_EQ(pixel, r.expected) << "level " << level;
		}
		widekernel_cap(WIDEKERNEL_WIDEST);
	}
}

// Each defect in list order replaced by the weighted mean of its
// neighbours inside the frame, as it reads them at its turn.
template <typename T>
void listed_defects(T *p, const tavoframe &f, const std::vector<tavodefect> &list)
{
	auto inside = [&](int x, int y) { return x >= f.left && y >= f.top && x < f.left + f.width && y < f.top + f.height; };
	auto at = [&](int x, int y) -> T & { return p[(y - f.top) * f.width + (x - f.left)]; };
	for (const tavodefect &e : list) {
		if (!inside(e.x, e.y))
			continue;
		uint64_t sum = 0, weights = 0;
		for (int i = 0; i < 4; i++) {
			if (e.weight[i] != 0 && inside(e.nx[i], e.ny[i])) {
				sum += (uint64_t)e.weight[i] * at(e.nx[i], e.ny[i]);
				weights += e.weight[i];
			}
		}
		if (weights != 0)
			at(e.x, e.y) = (T)(sum / weights);
	}
}

// Random defects over a 30 x 22 sensor, neighbours within three pixels
// (some outside the sensor or any frame); with `apart`, no neighbour is
// another defect's pixel.
std::vector<tavodefect> random_defects(int count, bool apart, uint32_t seed)
{
	std::mt19937 random(seed);
	std::vector<std::pair<int, int>> at;
	for (int k = 0; k < count; k++)
		at.push_back({ (int)(random() % 30), (int)(random() % 22) });
	auto taken = [&](int x, int y) { return std::find(at.begin(), at.end(), std::make_pair(x, y)) != at.end(); };
	std::vector<tavodefect> list;
	for (const auto &p : at) {
		tavodefect e = { p.first, p.second, {}, {}, {} };
		for (int i = 0; i < 4; i++) {
			int x, y;
			do {
				x = p.first + (int)(random() % 7) - 3;
				y = p.second + (int)(random() % 7) - 3;
			} while (apart && taken(x, y));
			e.nx[i] = x;
			e.ny[i] = y;
			e.weight[i] = (uint8_t)(i == 3 ? random() % 2 * 255 : random() % 256);
		}
		list.push_back(e);
	}
	return list;
}

// The defect pass, however it orders or shares the defects, gives the
// bytes of the list corrected in order: lists whose defects read no other
// defect (pixel order, rows shared with the workers) and lists whose
// defects read others (the list's order), over frames at different origins
// of the sensor, the same set corrected in turn.
TEST(tavocmos, the_defect_pass_gives_the_bytes_of_the_list_in_order)
{
	copybands bands;
	bands.set_split_bytes(0);
	const tavodefect chain_a = { 5, 5, { 1, 0, 0, 0 }, { 6, 0, 0, 0 }, { 5, 0, 0, 0 } };
	const tavodefect chain_b = { 6, 5, { 1, 1, 0, 0 }, { 7, 6, 0, 0 }, { 5, 4, 0, 0 } };
	const tavodefect itself = { 8, 7, { 3, 1, 0, 0 }, { 8, 9, 0, 0 }, { 7, 7, 0, 0 } };
	std::vector<tavodefect> corners;
	for (int x : { 0, 3, 29 })
		for (int y : { 0, 2, 21 })
			corners.push_back({ x, y, { 9, 8, 7, 6 }, { x - 1, x + 1, x, x }, { y, y, y - 1, y + 1 } });
	struct row {
		const char *what;
		std::vector<tavodefect> list;
		bool apart;	// on the whole sensor, no defect reads another
	} rows[] = {
		{ "no defect reads another", random_defects(60, true, 1), true },
		{ "defects read others", random_defects(60, false, 2), false },
		{ "a defect reads one after it in pixel order, listed after it", { chain_b, chain_a }, false },
		{ "the same pixel twice, reading itself", { itself, chain_a, itself }, true },
		{ "corners and edges of the sensor and the frames", corners, true },
		{ "none", {}, true },
	};
	const struct {
		int width, height, left, top;
	} frames[] = { { 30, 22, 0, 0 }, { 17, 9, 3, 2 }, { 30, 1, 0, 5 }, { 1, 1, 8, 7 }, { 27, 19, 3, 3 } };
	for (const row &r : rows) {
		tavocmosdata d;
		d.width = 30;
		d.height = 22;
		d.set_defects(r.list);
		EXPECT_EQ(d.defect_plan(30, 22, 0, 0).independent, r.apart) << r.what;
		for (const auto &g : frames) {
			for (int bits : { 8, 16 }) {
				SCOPED_TRACE(testing::Message() << r.what << ", " << g.width << " x " << g.height << " at " << g.left
								<< ", " << g.top << ", " << bits << " bits");
				const std::vector<uint8_t> input = [&] {
					std::mt19937 random(4);
					std::vector<uint8_t> v((size_t)g.width * g.height * (bits > 8 ? 2 : 1));
					for (uint8_t &b : v)
						b = (uint8_t)random();
					return v;
				}();
				std::vector<uint8_t> expected = input;
				tavoframe f = { expected.data(), g.width, g.height, bits, g.left, g.top };
				if (bits > 8)
					listed_defects((uint16_t *)expected.data(), f, r.list);
				else
					listed_defects(expected.data(), f, r.list);
				for (copybands *with : { (copybands *)nullptr, &bands }) {
					std::vector<uint8_t> frame = input;
					f.pixels = frame.data();
					ASSERT_EQ(tavo_cmos_correct(f, d, TAVOCMOS_DEFECT, 0, with), 1);
					EXPECT_EQ(frame, expected) << (with ? "shared" : "one thread");
				}
			}
		}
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

// A defect coordinate read from its text into the point record of a defect
// list: x first, then y, two int32.
TEST(tavodefect, a_coordinate_text_into_a_point)
{
	int x = 0, y = 0;
	ASSERT_EQ(interpret_coordinate_string("-12,3400", x, y), 1);
	POINT p = { 7, 7 };
	set_POINT_value(&p, x, y);
	const int32_t expected[2] = { -12, 3400 };
	EXPECT_EQ(memcmp(&p, expected, sizeof(expected)), 0);
	set_POINT_value(nullptr, 1, 2);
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
