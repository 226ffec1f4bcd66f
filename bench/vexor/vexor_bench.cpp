// The segment line-offset correction of the gen-1 view against a yardstick
// timed in the same benchmark, right after it: "vs_memcpy" is the time of
// one corrected frame over one memcpy of the same frame (16-bit pixels);
// the goal is at most 3.
// Two roads: BM_ZigzagCorrect has the raw frame in the application's frame,
// so the correction keeps a copy of it and rebuilds the output from two raw
// frames (about two copies' work); BM_ZigzagCorrectKept has it where the
// capture road puts it, copied by the grabber into the kept buffer, so the
// correction writes the output once (about one copy's work).
#include <benchmark/benchmark.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "framebuffer.h"
#include "vexorfixture.h"
#include "yardstick.h"

namespace {

// Arguments: pixels per row, lines, segments.
void BM_MemcpyFrame(benchmark::State &state)
{
	const size_t bytes = (size_t)state.range(0) * state.range(1) * 2;
	std::vector<uint8_t> from(bytes, 0x5A), to(bytes, 0);
	for (auto _ : state) {
		memcpy(to.data(), from.data(), bytes);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations());
}

void zigzag_correct(benchmark::State &state, bool kept)
{
	const int width = (int)state.range(0), lines = (int)state.range(1), segments = (int)state.range(2);
	vexortest::vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	if (!view) {
		state.SkipWithError("no view");
		return;
	}
	view->command.BG->set_value2(1, 1);
	view->command.OM->clear_supported();
	view->output_bits = 12;
	view->zigzag_count = segments;
	for (int i = 0; i < segments; i++)
		view->zigzag_segments[i] = { 0, width / segments, 2 * i };
	view->zigzag_rowbytes = width * 2;
	view->zigzag_height = lines;
	view->zigzag_framebytes = width * lines * 2;
	if (view->zigzag_buffers->alloc(view->zigzag_framebytes, 2, 1, 0, 1) <= 0) {
		state.SkipWithError("no raw frame buffers");
		return;
	}
	view->zigzag_framecount = 0;
	std::vector<uint8_t> frame((size_t)view->zigzag_framebytes, 0x5A);
	// One frame before timing: the kept raw frames are touched once, as the
	// yardstick's buffers are.
	view->zigzag_rawready = kept ? 1 : 0;
	view->process_zigzag_correct(frame.data());
	zelobench::stopwatch loop;
	for (auto _ : state) {
		/* The grabber's copy is the same on both roads; only where it
		 * lands differs. */
		view->zigzag_rawready = kept ? 1 : 0;
		benchmark::DoNotOptimize(view->process_zigzag_correct(frame.data()));
		benchmark::ClobberMemory();
	}
	const double corrected = zelobench::per_item(loop.seconds(), (double)state.iterations());
	// The yardstick: one memcpy of the same frame, right after.
	std::vector<uint8_t> to(frame.size());
	const double copy = zelobench::seconds_per_call([&] {
		memcpy(to.data(), frame.data(), frame.size());
		benchmark::ClobberMemory();
	});
	zelobench::set_ratio(state, "vs_memcpy", corrected, copy);
	view->zigzag_buffers->free();
	state.SetItemsProcessed((int64_t)state.iterations());
}

void BM_ZigzagCorrect(benchmark::State &state)
{
	zigzag_correct(state, false);
}

void BM_ZigzagCorrectKept(benchmark::State &state)
{
	zigzag_correct(state, true);
}

} // namespace

BENCHMARK(BM_MemcpyFrame)->Args({ 6144, 1000, 0 })->Args({ 6144, 128, 0 })->UseRealTime();
BENCHMARK(BM_ZigzagCorrect)->Args({ 6144, 1000, 4 })->Args({ 6144, 128, 8 })->UseRealTime();
BENCHMARK(BM_ZigzagCorrectKept)->Args({ 6144, 1000, 4 })->Args({ 6144, 128, 8 })->UseRealTime();

BENCHMARK_MAIN();
