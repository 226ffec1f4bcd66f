// The TAVO view's host frame processing on 2048 x 2048 frames against a
// yardstick measured in the same benchmark, right after it: "vs_memcpy" is
// the speed of the processing over that of a memcpy of the same frame
// (higher is faster);
// the goals are at least 0.25 for the CMOS correction and 0.3 for CDS.
// The last argument 1 shares the frame with the copy workers, as the view
// does for frames this large; the yardstick stays a memcpy on one thread.
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "copybands.h"
#include "tavoprocess.h"
#include "yardstick.h"

namespace {

const int SIDE = 2048;
const int64_t PIXELS = (int64_t)SIDE * SIDE;

int bytes_of(int bits)
{
	return bits > 8 ? 2 : 1;
}

// "vs_memcpy": a memcpy of `frame` (on one thread) over one iteration of
// the loop just timed.
void set_vs_memcpy(benchmark::State &state, const std::vector<uint8_t> &frame, double loop_seconds)
{
	std::vector<uint8_t> to(frame.size());
	const double copy = zelobench::seconds_per_call([&] {
		memcpy(to.data(), frame.data(), frame.size());
		benchmark::ClobberMemory();
	});
	zelobench::set_ratio(state, "vs_memcpy", copy,
			     zelobench::per_item(loop_seconds, (double)state.iterations()));
}

void BM_MemcpyFrame(benchmark::State &state)
{
	const size_t bytes = (size_t)PIXELS * bytes_of((int)state.range(0));
	std::vector<uint8_t> from(bytes, 7), to(bytes);
	for (auto _ : state) {
		memcpy(to.data(), from.data(), bytes);
		benchmark::DoNotOptimize(to.data());
	}
}

// `count` distinct defect pixels spread over the frame's inner pixels as a
// defect map holds them: in position order, a few of them neighbours (a
// step coprime to the inner pixel count visits each pixel once).
std::vector<tavodefect> spread_defects(int64_t count)
{
	constexpr int64_t INNER = (int64_t)(SIDE - 2) * (SIDE - 2), STEP = 1000003;
	std::vector<int64_t> at;
	for (int64_t i = 0; i < count && i < INNER; i++)
		at.push_back(i * STEP % INNER);
	std::sort(at.begin(), at.end());
	std::vector<tavodefect> defects;
	for (const int64_t p : at) {
		const int32_t x = (int32_t)(p % (SIDE - 2)) + 1, y = (int32_t)(p / (SIDE - 2)) + 1;
		defects.push_back({ x, y, { 1, 1, 1, 1 }, { x - 1, x + 1, x, x }, { y, y, y - 1, y + 1 } });
	}
	return defects;
}

// Arguments: bits, gain table on, defect count, rows shared with the copy
// workers as the view shares them (1) or all on one thread (0).
void BM_CmosCorrect(benchmark::State &state)
{
	std::unique_ptr<copybands> bands(state.range(3) ? new copybands() : nullptr);
	const int bits = (int)state.range(0);
	tavocmosdata d;
	d.width = d.height = SIDE;
	d.set_dark(std::vector<uint16_t>((size_t)PIXELS, 3));
	if (state.range(1))
		d.set_gain(std::vector<double>((size_t)PIXELS, 1.25));
	d.offset = 2;
	d.set_defects(spread_defects(state.range(2)));
	std::vector<uint8_t> frame((size_t)PIXELS * bytes_of(bits), 40);
	tavoframe f = { frame.data(), SIDE, SIDE, bits, 0, 0 };
	const unsigned switches =
		TAVOCMOS_DARK | (state.range(1) ? (unsigned)TAVOCMOS_GAIN : 0u) | (state.range(2) ? (unsigned)TAVOCMOS_DEFECT : 0u);
	zelobench::stopwatch loop;
	for (auto _ : state) {
		tavo_cmos_correct(f, d, switches, 0, bands.get());
		benchmark::DoNotOptimize(frame.data());
	}
	set_vs_memcpy(state, frame, loop.seconds());
}

// Arguments: bits, frames per cycle (0: reference subtraction), pixels
// shared with the copy workers as the view shares them (1) or all on one
// thread (0). One iteration is one frame of the cycle, processed as the
// view processes it.
void BM_Cds(benchmark::State &state)
{
	std::unique_ptr<copybands> bands(state.range(2) ? new copybands() : nullptr);
	const int bits = (int)state.range(0);
	const int n = (int)state.range(1);
	std::vector<uint8_t> frame((size_t)PIXELS * bytes_of(bits), 40), reference(frame.size(), 3);
	std::vector<uint32_t> a((size_t)PIXELS), b((size_t)PIXELS);
	tavocdscycle cycle;
	int index = 0;
	zelobench::stopwatch loop;
	for (auto _ : state) {
		if (n == 0) {
			tavo_subtract_reference(frame.data(), reference.data(), bits, PIXELS);
		} else {
			tavo_cds_frame(frame.data(), bits, PIXELS, n, index, a.data(), b.data(), cycle, bands.get());
			if (++index == n)
				index = 0;
		}
		benchmark::DoNotOptimize(frame.data());
	}
	set_vs_memcpy(state, frame, loop.seconds());
}

} // namespace

BENCHMARK(BM_MemcpyFrame)->Arg(8)->Arg(16)->UseRealTime();
BENCHMARK(BM_CmosCorrect)
	->ArgsProduct({ { 8, 16 }, { 0, 1 }, { 0, 1000, 100000 }, { 0, 1 } })
	->UseRealTime();
BENCHMARK(BM_Cds)->ArgsProduct({ { 8, 16 }, { 1, 3, 8, 0 }, { 0, 1 } })->UseRealTime();

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
