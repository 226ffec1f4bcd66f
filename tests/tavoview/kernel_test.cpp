// The host frame processing's builds against each other: every build the
// processor runs (the plain loops and the vector ones chosen at run time)
// turns the same frames, sums and tables into the same bytes, row tails,
// odd offsets, wrapping sums and clamps included.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <random>
#include <vector>

#include "tavoprocess.h"
#include "widekernel.h"

namespace {

const int LEVELS[] = { WIDEKERNEL_BASELINE, WIDEKERNEL_SSSE3, WIDEKERNEL_AVX2 };

// Runs `make` at every build level the processor runs and expects the
// bytes it answers to be those of the plain build.
void same_at_every_level(const std::function<std::vector<uint8_t>()> &make)
{
	widekernel_cap(WIDEKERNEL_BASELINE);
	const std::vector<uint8_t> plain = make();
	for (int level : LEVELS) {
		if (!widekernel_runs(level))
			continue;
		widekernel_cap(level);
		EXPECT_EQ(make(), plain) << "level " << level;
	}
	widekernel_cap(WIDEKERNEL_WIDEST);
}

std::vector<uint8_t> pixels_of(int bits, int64_t n, uint32_t seed)
{
	std::mt19937 random(seed);
	const int bytes = bits > 8 ? 2 : 1;
	const uint32_t top = bits >= 16 ? 65535u : (1u << bits) - 1;
	std::vector<uint8_t> out((size_t)(n * bytes));
	for (int64_t i = 0; i < n; i++) {
		const uint32_t v = random() % (top + 1);
		if (bytes == 2) {
			const uint16_t w = (uint16_t)v;
			memcpy(&out[(size_t)(i * 2)], &w, 2);
		} else {
			out[(size_t)i] = (uint8_t)v;
		}
	}
	return out;
}

} // namespace

TEST(tavokernels, cmos_correction_is_the_same_in_every_build)
{
	struct row {
		const char *what;
		int bits, width, height;
		int sensorwidth;	// the table's stride
		int left, top;
		bool gain;
		double gainvalue;	// 0: a different gain per pixel
		int32_t offset;
		int already;		// the dark frame was subtracted already
	} rows[] = {
		{ "8-bit gain per pixel", 8, 37, 5, 40, 2, 0, true, 0, 3, 0 },
		{ "16-bit gain per pixel", 16, 37, 5, 40, 1, 0, true, 0, -7, 0 },
		{ "12-bit gain with tails", 12, 9, 3, 9, 0, 0, true, 0, 0, 0 },
		{ "8-bit no gain", 8, 33, 4, 33, 0, 0, false, 0, 5, 0 },
		{ "8-bit no gain, negative offset", 8, 47, 3, 50, 3, 0, false, 0, -40, 0 },
		{ "8-bit no gain, offset near the 16-bit top", 8, 40, 2, 40, 0, 0, false, 0, 65279, 0 },
		{ "8-bit no gain, offset beyond 16 bits", 8, 40, 2, 40, 0, 0, false, 0, -70000, 0 },
		{ "16-bit no gain, negative offset", 16, 31, 4, 33, 2, 0, false, 0, -300, 0 },
		{ "16-bit no gain, offset beyond 32-bit sums", 16, 17, 3, 17, 0, 0, false, 0, 2000000000, 0 },
		{ "16-bit no gain, offset far below", 16, 17, 3, 17, 0, 0, false, 0, -2000000000, 0 },
		{ "already subtracted with gain", 16, 24, 3, 24, 0, 0, true, 0, 11, 1 },
		{ "already subtracted without gain", 8, 24, 3, 24, 0, 0, false, 0, 11, 1 },
		{ "gain far above the range", 8, 16, 2, 16, 0, 0, true, 1e12, 0, 0 },
		{ "negative gain", 16, 16, 2, 16, 0, 0, true, -0.5, 9, 0 },
		{ "gain that is not a number", 16, 16, 2, 16, 0, 0, true, NAN, 9, 0 },
		{ "sub-array inside the sensor", 16, 8, 2, 40, 13, 3, true, 0, 0, 0 },
		{ "one pixel", 8, 1, 1, 1, 0, 0, true, 0, 1, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		tavocmosdata d;
		d.width = r.sensorwidth;
		d.height = r.top + r.height;
		const size_t cells = (size_t)d.width * d.height;
		std::mt19937 random(7);
		std::vector<uint16_t> dark(cells);
		for (uint16_t &v : dark)
			v = (uint16_t)(random() % (r.bits > 8 ? 70000u : 300u));
		d.set_dark(std::move(dark));
		if (r.gain) {
			std::vector<double> gain(cells);
			for (double &g : gain)
				g = r.gainvalue != 0 || isnan(r.gainvalue) ? r.gainvalue : (double)(random() % 4000) / 1000.0;
			d.set_gain(std::move(gain));
		}
		d.offset = r.offset;
		// Defects inside, at the edge and outside the frame.
		d.set_defects({ { r.left, r.top, { 1, 2, 3, 4 }, { r.left + 1, r.left, r.left - 1, r.left }, { r.top, r.top + 1, r.top, r.top - 1 } },
				{ r.left + r.width - 1, r.top + r.height - 1, { 5, 0, 7, 255 },
				  { r.left + r.width - 2, 0, r.left + r.width, r.left }, { r.top, 0, r.top, r.top } } });
		const std::vector<uint8_t> input = pixels_of(r.bits, (int64_t)r.width * r.height, 11);
		const unsigned switches = TAVOCMOS_DARK | TAVOCMOS_DEFECT | (r.gain ? (unsigned)TAVOCMOS_GAIN : 0u);
		same_at_every_level([&]() {
			std::vector<uint8_t> frame = input;
			tavoframe f = { frame.data(), r.width, r.height, r.bits, r.left, r.top };
			EXPECT_EQ(tavo_cmos_correct(f, d, switches, r.already), 1);
			return frame;
		});
	}
}

TEST(tavokernels, cds_sums_and_results_are_the_same_in_every_build)
{
	for (int bits : { 8, 12, 16 }) {
		for (int n : { 1, 2, 3, 4, 5, 8 }) {
			for (int64_t pixels : { (int64_t)1, (int64_t)15, (int64_t)16, (int64_t)53 }) {
				SCOPED_TRACE(testing::Message() << bits << " bits, n " << n << ", " << pixels << " pixels");
				same_at_every_level([&]() {
					// Sums left over from an earlier cycle do not count.
					std::vector<uint32_t> a((size_t)pixels, 12345u), b((size_t)pixels, 999u);
					std::vector<uint8_t> frame;
					for (int i = 0; i < n; i++) {
						frame = pixels_of(bits, pixels, (uint32_t)(100 + i));
						tavo_cds_sum(frame.data(), bits, pixels, n, i, a.data(), b.data());
					}
					tavo_cds_result(frame.data(), bits, pixels, n, a.data(), b.data());
					std::vector<uint8_t> out = frame;
					out.insert(out.end(), (const uint8_t *)a.data(), (const uint8_t *)(a.data() + a.size()));
					out.insert(out.end(), (const uint8_t *)b.data(), (const uint8_t *)(b.data() + b.size()));
					return out;
				});
			}
		}
	}
}

TEST(tavokernels, cds_result_of_any_sums_is_the_same_in_every_build)
{
	// Sums anywhere in 32 bits: differences whose four-fold wraps, B below
	// A, divisors that are and are not powers of two.
	const int64_t pixels = 4099;
	std::mt19937 random(3);
	std::vector<uint32_t> a((size_t)pixels), b((size_t)pixels);
	for (int64_t i = 0; i < pixels; i++) {
		a[(size_t)i] = i % 5 == 0 ? 0 : random();
		b[(size_t)i] = i % 7 == 0 ? a[(size_t)i] + (uint32_t)(i % 3) : random() >> (i % 33 == 0 ? 0 : i % 31);
	}
	for (int bits : { 8, 12, 16 }) {
		for (int n : { 1, 2, 3, 7, 8, 1000, 1 << 20, 2147483647 }) {
			SCOPED_TRACE(testing::Message() << bits << " bits, n " << n);
			same_at_every_level([&]() {
				std::vector<uint8_t> frame((size_t)(pixels * (bits > 8 ? 2 : 1)));
				tavo_cds_result(frame.data(), bits, pixels, n, a.data(), b.data());
				return frame;
			});
		}
	}
	// One pixel worked out: (2^30 + 3 - 1) x 4 wraps to 8, divided by 3.
	uint32_t one_a = 1, one_b = (1u << 30) + 3;
	uint16_t pixel = 0;
	tavo_cds_result(&pixel, 16, 1, 3, &one_a, &one_b);
	EXPECT_EQ(pixel, 2);
}

TEST(tavokernels, cds_frame_by_frame_gives_the_frames_of_sums_cleared_after_each_result)
{
	// Frames per cycle for each frame in turn, the frames skipped after a
	// result (the counter restarts at minus that) and the counter of the
	// first frame: the view's counting, regular cycles and the odd ones.
	struct row {
		const char *what;
		std::vector<int> n;
		int skip, counter;
	} rows[] = {
		{ "n 1", std::vector<int>(7, 1), 1, 0 },
		{ "n 2", std::vector<int>(9, 2), 1, 0 },
		{ "n 3", std::vector<int>(12, 3), 1, 0 },
		{ "n 4, no skip", std::vector<int>(12, 4), 0, 0 },
		{ "n 5", std::vector<int>(18, 5), 2, 0 },
		{ "n 8", std::vector<int>(27, 8), 1, 0 },
		{ "n falls from 8 to 3 inside a cycle", { 8, 8, 8, 8, 8, 3, 3, 3, 3, 3, 3 }, 0, 0 },
		{ "n rises from 3 to 8 inside a cycle", { 3, 3, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8 }, 0, 0 },
		{ "n falls from 2 to 1", { 2, 2, 2, 1, 1, 1 }, 0, 0 },
		{ "a cycle entered past the start of b", { 4, 4, 4, 4, 4, 4 }, 0, 2 },
		{ "a cycle entered past the start of a", std::vector<int>(16, 8), 0, 1 },
		{ "cycles that restart past their first frame", std::vector<int>(14, 4), -1, 0 },
	};
	for (const row &r : rows) {
		for (int bits : { 8, 12, 16 }) {
			for (int64_t pixels : { (int64_t)1, (int64_t)53, (int64_t)4133 }) {
				SCOPED_TRACE(testing::Message() << r.what << ", " << bits << " bits, " << pixels << " pixels");
				// Every frame of the run as it leaves the processing.
				auto run = [&](bool clearing) {
					// Sums no frame has reached yet hold anything
					// but 0 for the frame-by-frame processing.
					std::vector<uint32_t> a((size_t)pixels, clearing ? 0u : 0xdeadbeefu), b = a;
					tavocdscycle cycle;
					int counter = r.counter;
					std::vector<uint8_t> out;
					for (size_t k = 0; k < r.n.size(); k++) {
						const int n = r.n[k];
						std::vector<uint8_t> frame = pixels_of(bits, pixels, (uint32_t)(200 + k));
						if (counter < 0) {
							counter++;
							continue;
						}
						const int index = counter++;
						const bool last = counter >= n;
						if (last)
							counter = -r.skip;
						if (!clearing) {
							EXPECT_EQ(tavo_cds_frame(frame.data(), bits, pixels, n, index, a.data(), b.data(), cycle), last ? 1 : 0);
						} else {
							tavo_cds_sum(frame.data(), bits, pixels, n, index, a.data(), b.data());
							if (last) {
								tavo_cds_result(frame.data(), bits, pixels, n, a.data(), b.data());
								std::fill(a.begin(), a.end(), 0u);
								std::fill(b.begin(), b.end(), 0u);
							}
						}
						out.insert(out.end(), frame.begin(), frame.end());
					}
					return out;
				};
				const std::vector<uint8_t> cleared = run(true);
				same_at_every_level([&]() {
					const std::vector<uint8_t> frames = run(false);
					EXPECT_EQ(frames, cleared);
					return frames;
				});
			}
		}
	}
}

TEST(tavokernels, reference_subtraction_is_the_same_in_every_build)
{
	for (int bits : { 8, 12, 16 }) {
		for (int64_t pixels : { (int64_t)1, (int64_t)31, (int64_t)32, (int64_t)77 }) {
			SCOPED_TRACE(testing::Message() << bits << " bits, " << pixels << " pixels");
			const std::vector<uint8_t> reference = pixels_of(bits, pixels, 5);
			const std::vector<uint8_t> input = pixels_of(bits, pixels, 6);
			same_at_every_level([&]() {
				std::vector<uint8_t> frame = input;
				tavo_subtract_reference(frame.data(), reference.data(), bits, pixels);
				return frame;
			});
		}
	}
}
