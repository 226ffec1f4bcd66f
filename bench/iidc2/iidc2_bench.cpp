// Per-frame and per-region costs of the IIDC2 views, each set against a
// yardstick timed in the same benchmark, right after its loop:
//
// - Footer decoding: on each frame end the view decodes the frame's footer
//   record (a bundle's records, eight here) into the stamp ring. "vs_memcpy"
//   is the time per frame over one memcpy of a 2048 x 2048 16-bit frame
//   (8 MiB), the least the frame path costs a frame anyway; the goal is at
//   most 0.01.
// - CoaXPress footer decoding: the CoaXPress view decodes the footer rows of
//   a frame (a bundle's, eight here) in the pixel layout of its output
//   (8-bit, 16-bit, packed 12-bit), asking the board for CRC errors through
//   the grabber bridge into libgrabsim.so for each footer, as it does on a
//   real board. "vs_memcpy" as above; the goal is at most 0.01.
// - Region map: an application handing the same 2048 x 2048 map again; the
//   view compares it band by band with the map it keeps and writes nothing.
//   "vs_memcmp" is memcmp of the whole map over one such call; the goal is
//   at least 0.25 (the call at most four times a plain comparison).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "apitree.h"
#include "camera_regparam.h"
#include "grabbridge.h"
#include "grabmsg.h"
#include "iidc2view.h"
#include "timestamp.h"
#include "viewiidc2coax.h"
#include "yardstick.h"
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

// "vs_memcpy": the loop's time per frame (`frames` of them) over one
// memcpy of a whole frame, timed right after the loop.
void set_vs_memcpy(benchmark::State &state, double loop_seconds, double frames)
{
	const size_t bytes = (size_t)FRAME_WIDTH * FRAME_HEIGHT * 2;
	std::vector<uint8_t> from(bytes, 0x5A), to(bytes, 0);
	const double copy = zelobench::seconds_per_call([&] {
		memcpy(to.data(), from.data(), bytes);
		benchmark::ClobberMemory();
	});
	zelobench::set_ratio(state, "vs_memcpy", zelobench::per_item(loop_seconds, frames), copy);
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
	zelobench::stopwatch loop;
	for (auto _ : state) {
		benchmark::DoNotOptimize(v.on_vvalidend(index));
		index = (index + bundle) % FOOTER_RECORDS;
	}
	set_vs_memcpy(state, loop.seconds(), (double)state.iterations() * bundle);
	state.SetItemsProcessed((int64_t)state.iterations() * bundle);
}

// The CoaXPress view with its packed 12-bit output chosen by the run.
class coaxbenchview : public viewiidc2coax
{
public:
	int packed = 0;
	int is_support_pixeltype_packedmono12() override { return packed; }
};

// A K50050-22 behind a CoaXPress board: libgrabsim.so loaded as the camera
// module loads a grabber module, the view over the grabber bridge.
class coaxbenchcamera
{
public:
	coaxbenchcamera() : tree("iidc2coaxbench")
	{
		const std::string lib = tree.addLibrary(GRABSIM_LIBRARY);
		// Without 12-bit pixels or the high full well mode: the simulated
		// board takes no packed data, and the view refuses a camera it
		// could not read at 12 bits.
		std::string text = iidc2viewtest::replaced(iidc2viewtest::description("k30910-52u.cam"),
							   "register PIXEL SIZE\nvalues 8 12 16", "register PIXEL SIZE\nvalues 8 16");
		text = iidc2viewtest::replaced(text, "register HIGH FULL WELL MODE\nvalues 0 1\n", "");
		const std::string desc = tree.writeEtc(
			"cameras/coax.cam",
			text +
				"\nwordorder coaxpress\narea 0x4014 8 LINK\narea.word 0x4014 0x10000\narea.word 0x4018 0x10000\n");
		const std::string conf = tree.writeEtc("modules/grabsim.conf", "camera.type 16\niidc2.camera " + desc +
										       "\ncamera.model K50050-22\ncamera.version 1.20\n"
										       "grabspec.0 268435456\n");
		dll = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
		failed = "the grabber module did not load";
		if (dll == nullptr)
			return;
		entry = reinterpret_cast<GRABPROC>(dlsym(dll, "grabproc"));
		if (entry == nullptr)
			return;
		_grabmsg_init init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		init.id = GRABMSG_INITIALIZE;
		init.regpath = conf.c_str();
		failed = "the grabber module did not start";
		if (entry(nullptr, reinterpret_cast<_grabmsg *>(&init)) != 1)
			return;
		initialised = true;
		_grabmsg_hgrab h = { sizeof(h), GRABMSG_HGRAB, 0, 0, nullptr, 0 };
		if (entry(nullptr, reinterpret_cast<_grabmsg *>(&h)) < 0)
			return;
		bridge.reset(new grabbridge(entry, 0, h.handle));
		view.reset(new coaxbenchview);
		CAMERA_REGPARAM settings;
		clear_camera_regparam(settings);
		failed = "the view did not initialise";
		if (view->initialize(bridge.get(), nullptr) != 1 || view->initialize_iidc2coax(settings) != 1)
			return;
		failed = "the camera did not open";
		int r = view->check_camera_status();
		if (r >= 0)
			r = view->check_camera_requestversion();
		if (r >= 0)
			r = view->open(&device);
		if (r < 0)
			return;
		view->on_open();
		ok = true;
		failed = "";
	}
	~coaxbenchcamera()
	{
		if (view != nullptr)
			view->close(0);
		view.reset();
		bridge.reset();
		if (initialised) {
			_grabmsg m = { 8, GRABMSG_UNINITIALIZE };
			entry(nullptr, &m);
		}
		if (dll != nullptr)
			dlclose(dll);
	}
	coaxbenchcamera(const coaxbenchcamera &) = delete;
	coaxbenchcamera &operator=(const coaxbenchcamera &) = delete;

	zelotest::ApiTree tree;
	void *dll = nullptr;
	GRABPROC entry = nullptr;
	bool initialised = false;
	std::unique_ptr<grabbridge> bridge;
	iidc2viewtest::recordingdevice device;
	std::unique_ptr<coaxbenchview> view;
	bool ok = false;
	const char *failed = "";
};

// Frame ends of the CoaXPress view: the footer rows of a bundle of
// `state.range(1)` frames decoded in layout `state.range(0)` (0 8-bit, 1
// 16-bit, 2 packed 12-bit) into the stamp rings; counted per frame.
void BM_CoaxFooterDecode(benchmark::State &state)
{
	const int layout = (int)state.range(0), bundle = (int)state.range(1);
	coaxbenchcamera c;
	if (!c.ok) {
		state.SkipWithError(c.failed);
		return;
	}
	coaxbenchview &v = *c.view;
	const int footer = 32; // the camera's FOOTER SIZE
	static const double bits[3] = { 8, 16, 12 };
	v.packed = layout == 2;
	iidc2viewtest::put(v, ZELO_IDPROP_BITPERCHANNEL, bits[layout]);
	// Each footer in the last row of its frame: a 2048-pixel row apart.
	const int stride = layout == 0 ? 2048 : layout == 1 ? 4096 : 3072;
	std::vector<uint8_t> rows((size_t)stride * bundle, 0);
	for (int k = 0; k < bundle; k++) {
		uint8_t *f = rows.data() + (size_t)k * stride;
		for (int i = 0; i < footer; i++)
			f[i] = (uint8_t)(i * 7 + k);
	}
	int frame = 0;
	zelobench::stopwatch loop;
	for (auto _ : state) {
		v.decode_footers(frame, rows.data(), bundle, stride, (long long)rows.size());
		frame = (frame + 1) & 63;
	}
	set_vs_memcpy(state, loop.seconds(), (double)state.iterations() * bundle);
	if (v.is_missorder_detected())
		state.SkipWithError("the order check fired");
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
	zelobench::stopwatch loop;
	for (auto _ : state)
		benchmark::DoNotOptimize(v.setdata_maskregion(map.data(), (int)map.size()));
	const double call = zelobench::per_item(loop.seconds(), (double)state.iterations());
	// The yardstick: memcmp of the same map with an equal one, right after.
	const std::vector<uint8_t> kept(map);
	const double compare = zelobench::seconds_per_call(
		[&] { benchmark::DoNotOptimize(memcmp(map.data(), kept.data(), map.size())); });
	zelobench::set_ratio(state, "vs_memcmp", compare, call);
	if (v.runs != written)
		state.SkipWithError("an unchanged map was written");
	state.SetItemsProcessed((int64_t)state.iterations());
}

} // namespace

BENCHMARK(BM_MemcpyFrame)->UseRealTime();
BENCHMARK(BM_FooterDecode)->Arg(1)->Arg(8)->UseRealTime();
BENCHMARK(BM_CoaxFooterDecode)->ArgsProduct({ { 0, 1, 2 }, { 1, 8 } })->ArgNames({ "layout", "bundle" })->UseRealTime();
BENCHMARK(BM_MemcmpMap)->UseRealTime();
BENCHMARK(BM_MaskRegionUnchanged)->UseRealTime();

BENCHMARK_MAIN();
