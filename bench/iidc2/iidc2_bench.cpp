// Per-frame and per-region costs of the IIDC2 views, each set against a
// yardstick measured in the same run:
//
// - Footer decoding: on each frame end the view decodes the frame's footer
//   record (a bundle's records, eight here) into the stamp ring. "vs_memcpy"
//   is the time per frame over one memcpy of a 2048 x 2048 16-bit frame
//   (8 MiB), the least the frame path costs a frame anyway; the goal is at
//   most 0.01.
// - Region map: an application handing the same 2048 x 2048 map again; the
//   view compares it band by band with the map it keeps and writes nothing.
//   "vs_memcmp" is memcmp of the whole map over one such call; the goal is
//   at least 0.25 (the call at most four times a plain comparison).
#include <benchmark/benchmark.h>

#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "iidc2view.h"
#include "timestamp.h"
#include "zeloapi4.h"

namespace {

enum : int {
	FRAME_WIDTH = 2048,
	FRAME_HEIGHT = 2048,
	FOOTER_RECORDS = 64,
};

// The generic view with its footer array attached as the buffer attach
// attaches it, and extraction blocks of 16 lines whose writes only count.
class benchview : public viewiidc2
{
public:
	void attach_footers(int count)
	{
		alloc_internalstamparray(count);
		m_footerstamptype = 3;
		m_footerformat = 1;
		m_timestamp->set_stamptype(3);
		m_timestamp->set_base_stamp();
		attach_footerarray(count);
	}
	int _getsupportextraction_startlineindex(double &min, double &max, double &step, double &def) override
	{
		min = 0, max = FRAME_HEIGHT - 1, step = 16, def = 0;
		return 1;
	}
	int _getsupportextraction_writelinecount(double &min, double &max, double &step, double &def) override
	{
		min = 1, max = FRAME_HEIGHT, step = 16, def = 1;
		return 1;
	}
	int write_extractionrun(const uint8_t *, int, int, int) override
	{
		runs++;
		return 1;
	}
	long runs = 0;
};

// The K30910-52U-50 (32-byte IIDC2 footers) opened in its view.
struct benchcamera {
	benchcamera() : cam("k30910-52u.cam", true, "camera.model K30910-52U-50\n")
	{
		cam.make();
		ok = cam.open() == 1;
	}
	benchview &view() { return *cam.view; }
	iidc2viewtest::viewcamera<benchview> cam;
	bool ok = false;
};

void BM_MemcpyFrame(benchmark::State &state)
{
	const size_t bytes = (size_t)FRAME_WIDTH * FRAME_HEIGHT * 2;
	std::vector<uint8_t> from(bytes, 0x5A), to(bytes, 0);
	for (auto _ : state) {
		memcpy(to.data(), from.data(), bytes);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations());
}

// One frame end (a bundle of `state.range(0)` frames): the next records
// decoded into the stamp ring.
void BM_FooterDecode(benchmark::State &state)
{
	const int bundle = (int)state.range(0);
	benchcamera c;
	if (!c.ok) {
		state.SkipWithError("the camera did not open");
		return;
	}
	benchview &v = c.view();
	v.attach_footers(FOOTER_RECORDS);
	if (bundle > 1) {
		iidc2viewtest::put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
		iidc2viewtest::put(v, ZELO_IDPROP_FRAMEBUNDLENUMBER, bundle);
	}
	for (int i = 0; i < FOOTER_RECORDS; i++) {
		uint8_t *record = static_cast<uint8_t *>(v.get_footer_pointer(i));
		if (record == nullptr) {
			state.SkipWithError("no footer records");
			return;
		}
		c.cam.sim().make_footer(record, 32);
	}
	int index = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(v.on_vvalidend(index));
		index = (index + bundle) % FOOTER_RECORDS;
	}
	state.SetItemsProcessed((int64_t)state.iterations() * bundle);
}

void BM_MemcmpMap(benchmark::State &state)
{
	const size_t bytes = (size_t)FRAME_WIDTH * FRAME_HEIGHT;
	std::vector<uint8_t> a(bytes, 0), b(bytes, 0);
	for (size_t i = 0; i < bytes; i += 97)
		a[i] = b[i] = 1;
	for (auto _ : state)
		benchmark::DoNotOptimize(memcmp(a.data(), b.data(), bytes));
	state.SetItemsProcessed((int64_t)state.iterations());
}

// The same map handed again: compared with the kept one, nothing written.
void BM_MaskRegionUnchanged(benchmark::State &state)
{
	benchcamera c;
	if (!c.ok) {
		state.SkipWithError("the camera did not open");
		return;
	}
	benchview &v = c.view();
	iidc2viewtest::put(v, ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ, FRAME_WIDTH);
	iidc2viewtest::put(v, ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT, FRAME_HEIGHT);
	std::vector<uint8_t> map((size_t)FRAME_WIDTH * FRAME_HEIGHT, 0);
	for (size_t i = 0; i < map.size(); i += 97)
		map[i] = 1;
	if (v.setdata_maskregion(map.data(), (int)map.size()) != 1) {
		state.SkipWithError("the first map was refused");
		return;
	}
	const long written = v.runs;
	for (auto _ : state)
		benchmark::DoNotOptimize(v.setdata_maskregion(map.data(), (int)map.size()));
	if (v.runs != written)
		state.SkipWithError("an unchanged map was written");
	state.SetItemsProcessed((int64_t)state.iterations());
}

// Adds the ratios to the yardsticks of the same run.
class ratio_reporter : public benchmark::ConsoleReporter
{
public:
	ratio_reporter() : ConsoleReporter(OO_Tabular) {}
	void ReportRuns(const std::vector<Run> &runs) override
	{
		std::vector<Run> out = runs;
		for (Run &run : out) {
			if (run.run_type != Run::RT_Iteration || run.error_occurred)
				continue;
			const auto items = run.counters.find("items_per_second");
			const double seconds = run.real_accumulated_time;
			double perunit = 0;
			if (items != run.counters.end() && items->second.value > 0)
				perunit = 1.0 / items->second.value;
			else if (run.iterations > 0)
				perunit = seconds / run.iterations;
			const std::string &name = run.run_name.function_name;
			if (name == "BM_MemcpyFrame") {
				m_memcpy = perunit;
			} else if (name == "BM_MemcmpMap") {
				m_memcmp = perunit;
			} else if (name == "BM_FooterDecode" && m_memcpy > 0) {
				run.counters["vs_memcpy"] = benchmark::Counter(perunit / m_memcpy);
			} else if (name == "BM_MaskRegionUnchanged" && m_memcmp > 0 && perunit > 0) {
				run.counters["vs_memcmp"] = benchmark::Counter(m_memcmp / perunit);
			}
		}
		ConsoleReporter::ReportRuns(out);
	}

private:
	double m_memcpy = 0;
	double m_memcmp = 0;
};

} // namespace

BENCHMARK(BM_MemcpyFrame)->UseRealTime();
BENCHMARK(BM_FooterDecode)->Arg(1)->Arg(8)->UseRealTime();
BENCHMARK(BM_MemcmpMap)->UseRealTime();
BENCHMARK(BM_MaskRegionUnchanged)->UseRealTime();

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	ratio_reporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
