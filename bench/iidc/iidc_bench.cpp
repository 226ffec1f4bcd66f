// Per-frame costs of the IIDC view's back-focus calibration, each set
// against a yardstick measured in the same run on the same 2048 x 2048
// 16-bit frame (8 MiB):
//
// - The exposure check reads every pixel once. "vs_memcpy" is the time of
//   one memcpy of the frame over one check; the goal is at least 0.5 (the
//   check at most twice a copy).
// - The focus metric samples every eighth row and column of a centred
//   window. "vs_memcpy" is the memcpy over one metric; the goal is above
//   1 (the metric faster than a copy).
#include <benchmark/benchmark.h>

#include <string.h>

#include <time.h>
#include <vector>

#include "viewiidcusb.h"

namespace {

enum : int {
	FRAME_WIDTH = 2048,
	FRAME_HEIGHT = 2048,
};

// A view set up for a run on 16-bit frames of 12 bits.
struct benchview {
	benchview() : frame((size_t)FRAME_WIDTH * FRAME_HEIGHT)
	{
		v.bfc_colorcoding = 5;
		v.bfc_width = FRAME_WIDTH;
		v.bfc_height = FRAME_HEIGHT;
		v.bfc_rowbytes = 2 * FRAME_WIDTH;
		v.bfc_framebytes = FRAME_HEIGHT * v.bfc_rowbytes;
		v.bfc_saturation = (1 << 12) - 16;
		// A sharp edge on a noisy, well-lit scene: no pixel saturated, so
		// the check reads the whole frame.
		uint32_t seed = 12345;
		for (int y = 0; y < FRAME_HEIGHT; y++) {
			for (int x = 0; x < FRAME_WIDTH; x++) {
				seed = seed * 1103515245u + 12345u;
				frame[(size_t)y * FRAME_WIDTH + x] = (uint16_t)((x < FRAME_WIDTH / 2 ? 800 : 3000) + (seed >> 24));
			}
		}
	}
	viewiidcusb v;
	std::vector<uint16_t> frame;
};

// The calling thread's processor time: on a shared machine a wall clock
// would count the other processes' turns against both sides unevenly.
double thread_seconds()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

double memcpy_seconds(const std::vector<uint16_t> &src, std::vector<uint16_t> &dst)
{
	const double t0 = thread_seconds();
	memcpy(dst.data(), src.data(), src.size() * sizeof(uint16_t));
	benchmark::DoNotOptimize(dst.data());
	benchmark::ClobberMemory();
	return thread_seconds() - t0;
}

template <typename F>
void against_memcpy(benchmark::State &state, F work)
{
	benchview b;
	std::vector<uint16_t> copy(b.frame.size());
	memcpy_seconds(b.frame, copy); // pages in
	double worked = 0, copied = 0;
	for (auto _ : state) {
		const double t0 = thread_seconds();
		work(b);
		const double s = thread_seconds() - t0;
		state.SetIterationTime(s);
		worked += s;
		state.PauseTiming();
		copied += memcpy_seconds(b.frame, copy);
		state.ResumeTiming();
	}
	state.counters["vs_memcpy"] = worked > 0 ? copied / worked : 0;
}

void BM_CheckIntensityRange(benchmark::State &state)
{
	against_memcpy(state, [](benchview &b) {
		benchmark::DoNotOptimize(b.v.backfocuscalib_check_intensityrange(b.frame.data(), 0.5));
	});
}

void BM_FocusMetric(benchmark::State &state)
{
	against_memcpy(state,
		       [](benchview &b) { benchmark::DoNotOptimize(b.v.backfocuscalib_process(b.frame.data())); });
}

void BM_MemcpyFrame(benchmark::State &state)
{
	benchview b;
	std::vector<uint16_t> copy(b.frame.size());
	for (auto _ : state)
		state.SetIterationTime(memcpy_seconds(b.frame, copy));
}

} // namespace

BENCHMARK(BM_MemcpyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckIntensityRange)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FocusMetric)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
