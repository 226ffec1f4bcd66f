// The confocal unit's distortion tables, in process over a simulated unit of
// four 1280-pixel sub-units at 960 scan lines, each set against a yardstick
// timed in the same benchmark, right after its loop:
//
// - Preparing the tables at open: the four sub-units' tables read from
//   camera memory (one 1280 x 960 section each) and turned into resampling
//   tables at full and half size. "vs_memset" is a memset of the same table
//   bytes over one such preparation; the goal is at least 0.1 (preparing at
//   most ten times the cost of touching the tables once). "tables_MiB" is
//   what the tables hold, "peak_rss_MiB" the process's peak.
// - Joining at capture preparation: `concatinate_param` filling the frame
//   table of the four strips (5120 x 960). "vs_memcpy" is a memcpy of the
//   same records and indices over one join; the goal is at least 0.5.
#include <benchmark/benchmark.h>

#include <string.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "iidc2view.h"
#include "selvatable.h"
#include "viewiidc2selva.h"
#include "yardstick.h"
#include "zeloapi4.h"

namespace {

enum : int {
	SUBUNITS = 4,
	STRIP = 1280,
	LINES = 960,
	FRAME_WIDTH = SUBUNITS * STRIP,
};

// Four installed sub-units, all on, 1280 pixels wide at 960 lines, each
// with a one-section table in its memory.
std::string unit()
{
	std::string text = "register DEVICE MODEL NAME\ncount 32\ntext K90584-01\n"
			   "register DEVICE STATUS ALL\nreadonly\n"
			   "register IMAGE FORMAT SELECTOR\nvalues 0\n"
			   "register APPLY IMAGE FORMAT\nvalues 0 1 8\n"
			   "register IMAGE SIZE\nrectinq 0 4 4 4 5120 1 4 4 4 960\nrect 0 5120 0 960\ndefault 0 5120 0 960\n"
			   "register PIXEL CODING\nvalues 0\n"
			   "register PIXEL SIZE\nvalues 16\nvalue 16\ndefault 16\n"
			   "register BINNING HORIZONTAL\nrange 1 2\nvalue 1\ndefault 1\n"
			   "register BINNING VERTICAL\nrange 1 2\nvalue 1\ndefault 1\n"
			   "register REVERSE X\nimplemented 0x1\nvalue 0\n"
			   "register REVERSE Y\nimplemented 0x1\nvalue 0\n"
			   "register SCANLINES\nrange 240 960\nvalue 960\n"
			   "register ZOOM\nrange 1 2\nvalue 1\n"
			   "register OUTPUT CHANNEL ENABLE ALL\nimplemented 0xF\nvalue 0xF\n"
			   "register SUBUNIT SELECTOR\nvalues 0 1 2 3\n"
			   "register CHANNEL WIDTH\nrange 1280 1280\nvalue 1280\nreadonly\n"
			   "register CHANNEL HEIGHT\nrange 240 960\nvalue 960\nreadonly\n";
	for (int n = 0; n < SUBUNITS; n++)
		text += selvatable::description(selvatable::primary(n),
						selvatable::table({ selvatable::identity(STRIP, LINES, 1) }));
	return text;
}

struct benchunit {
	benchunit() : cam(unit(), false, "camera.model K90584-01\n")
	{
		viewiidc2selva &v = cam.make();
		v.m_apiversion = 4000;
		v.set_propertyapilevel(400);
		ok = cam.open() == 1;
		if (ok)
			v.update_properties();
	}
	viewiidc2selva &view() { return *cam.view; }
	iidc2viewtest::viewcamera<viewiidc2selva> cam;
	bool ok = false;
};

// The bytes of the prepared tables of all sub-units (full and half size).
size_t table_bytes(viewiidc2selva &v)
{
	size_t bytes = 0;
	for (int n = 0; n < SUBUNITS; n++) {
		for (int scale = 0; scale < 2; scale++) {
			int w = 0, h = 0;
			if (v.get_dimension(n, 0, w, h, scale))
				bytes += (size_t)w * 8 + (size_t)w * h * 36;
		}
	}
	return bytes;
}

double peak_rss_mib()
{
	struct rusage u;
	getrusage(RUSAGE_SELF, &u);
	return (double)u.ru_maxrss / 1024.0;
}

void BM_MemsetTables(benchmark::State &state)
{
	benchunit c;
	if (!c.ok) {
		state.SkipWithError("the unit did not open");
		return;
	}
	std::vector<uint8_t> tables(table_bytes(c.view()), 1);
	for (auto _ : state) {
		memset(tables.data(), 0, tables.size());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations());
}

// What open does for every installed sub-unit.
void BM_PrepareTables(benchmark::State &state)
{
	benchunit c;
	if (!c.ok) {
		state.SkipWithError("the unit did not open");
		return;
	}
	viewiidc2selva &v = c.view();
	zelobench::stopwatch loop;
	for (auto _ : state) {
		for (int n = 0; n < SUBUNITS; n++) {
			if (v.get_distortion_param(n, LINES, STRIP, 0, 0) != 1) {
				state.SkipWithError("a table was refused");
				return;
			}
		}
	}
	const double prepare = zelobench::per_item(loop.seconds(), (double)state.iterations());
	// The yardstick: a memset of as many bytes as the tables hold, right after.
	std::vector<uint8_t> tables(table_bytes(v), 1);
	const double touch = zelobench::seconds_per_call([&] {
		memset(tables.data(), 0, tables.size());
		benchmark::ClobberMemory();
	});
	zelobench::set_ratio(state, "vs_memset", touch, prepare);
	state.SetItemsProcessed((int64_t)state.iterations());
	state.counters["tables_MiB"] = benchmark::Counter((double)table_bytes(v) / (1024.0 * 1024.0));
	state.counters["peak_rss_MiB"] = benchmark::Counter(peak_rss_mib());
}

// The frame table as the image processing hands it out.
struct frametable {
	frametable() : coef((size_t)FRAME_WIDTH * LINES), indices((size_t)FRAME_WIDTH * LINES), columns(FRAME_WIDTH)
	{
		for (int i = 0; i < FRAME_WIDTH; i++)
			columns[i] = indices.data() + (size_t)i * LINES;
	}
	std::vector<distortion_coef4> coef;
	std::vector<int> indices;
	std::vector<int *> columns;
};

void BM_MemcpyRecords(benchmark::State &state)
{
	frametable from, to;
	for (auto _ : state) {
		memcpy(to.coef.data(), from.coef.data(), from.coef.size() * sizeof(distortion_coef4));
		memcpy(to.indices.data(), from.indices.data(), from.indices.size() * sizeof(int));
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations());
}

void BM_JoinTables(benchmark::State &state)
{
	benchunit c;
	if (!c.ok) {
		state.SkipWithError("the unit did not open");
		return;
	}
	viewiidc2selva &v = c.view();
	frametable t;
	zelobench::stopwatch loop;
	for (auto _ : state) {
		v.concatinate_param(t.coef.data(), t.columns.data(), FRAME_WIDTH, LINES, LINES, 1, 1);
		benchmark::ClobberMemory();
	}
	const double join = zelobench::per_item(loop.seconds(), (double)state.iterations());
	// The yardstick: the same records and indices copied into the table the
	// join filled, right after.
	{
		frametable from;
		const double copy = zelobench::seconds_per_call([&] {
			memcpy(t.coef.data(), from.coef.data(), from.coef.size() * sizeof(distortion_coef4));
			memcpy(t.indices.data(), from.indices.data(), from.indices.size() * sizeof(int));
			benchmark::ClobberMemory();
		});
		zelobench::set_ratio(state, "vs_memcpy", copy, join);
		v.concatinate_param(t.coef.data(), t.columns.data(), FRAME_WIDTH, LINES, LINES, 1, 1);
	}
	// Every strip was joined: the last strip's last record has its weights.
	const distortion_coef4 &last = t.coef[(size_t)FRAME_WIDTH * LINES - 1];
	if (last.w[0] + last.w[1] + last.w[2] + last.w[3] == 0)
		state.SkipWithError("the last strip was not joined");
	state.SetItemsProcessed((int64_t)state.iterations());
}

} // namespace

BENCHMARK(BM_MemsetTables)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareTables)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyRecords)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinTables)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
