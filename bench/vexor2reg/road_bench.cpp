// Frames per second of 4096 x 1024 16-bit LINE frames with 32-byte camera
// footers through front, module, the USB register view (a K71032-01 over
// the simulated IIDC2 camera, camera type 18) and the simulated grabber
// producing frames as fast as it can, against the same road and frame size
// through the end-to-end test view in the same run.
//
// Both roads are opened side by side, their buffers allocated and written
// once before anything is counted (a first touch of 64 MB costs this VM
// more than the frames do), then captured in turns: each round runs one
// road for a slice and then the other, the first road alternating from
// round to round, so both meet the same machine load and the same cache
// and page state. Only one road captures at a time.
//
// "x_e2eview" is the view's frames per second over the test view's, the
// median of the rounds (the goal is at least 0.9: the register view's
// footers, stamps and geometry cost the road at most a tenth);
// "x_e2eview_total" the same over all rounds together; "x_e2eview_cpu" the
// test view's CPU time per frame (the whole process's, in each road's
// slices) over the register view's.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "apifront.h"
#include "yardstick.h"
#include "zeloapi4.h"

namespace {

const int kWidth = 4096, kHeight = 1024, kFrames = 8;
// Counted window of one road's slice.
const auto kSlice = std::chrono::milliseconds(150);

const char *const K71032 =
	"footer.layout k30910\n"
	"register DEVICE FIRMWARE VERSION\ncount 16\ntext 1.02.00\n"
	"register DEVICE LIMTED VERSION\ncount 16\ntext 1.00.00\n"
	"register MINIMUM ZELO VERSION\ncount 16\nreadonly\ntext 00.00.0000\n"
	"register ORIGINAL MODEL NAME\ncount 64\ntext K71032-01\n"
	"register ACQUISITION COMMAND\nvalues 1 8 9 10 16\nvalue 1\n"
	"register IMAGE BUFFER MODE\nvalues 0 1\n"
	"register IMAGE FORMAT SELECTOR\nvalues 19\nvalue 19\n"
	"register APPLY IMAGE FORMAT\nvalues 0 1 8\n"
	"register IMAGE SIZE\nrectinq 0 4 4 4 4096 1 1 1 1 1024\nrect 0 4096 0 1024\ndefault 0 4096 0 1024\n"
	"register PIXEL CODING\nvalues 0\nvalue 0\n"
	"register PIXEL SIZE\nvalues 16\nvalue 16\n"
	"register TRIGGER MODE\nvalues 0 1\nvalue 0\n"
	"register FOOTER INQ ALL\nvalue 0x3\nreadonly\n"
	"register FOOTER FORMAT\nvalues 0 8\nvalue 8\n"
	"register FOOTER SIZE\nrange 0 64\nvalue 32\nreadonly\n"
	"register FOOTER RESET ALL\nimplemented 3\n";

double process_seconds()
{
	timespec t;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
	return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

struct road {
	zelotest::ApiTree tree;
	void *lib = nullptr;
	HZELO h = nullptr;
	HZELOWAIT hwait = nullptr;
	bool capturing = false;
	// What the road's counted windows added up to.
	double frames = 0, seconds = 0, cpu = 0;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	// `registerview`: the K71032-01 through the camera module; otherwise
	// the end-to-end test view's module.
	explicit road(bool registerview) : tree(registerview ? "vexor2bench" : "vexor2bench_e2e")
	{
		tree.addLibrary(ZELOAPI_LIB);
		tree.addLibraryAs(registerview ? ZELODIG_LIB : E2E_MODULE, "libzelodig.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + tree.api() + "libzelodig.so\n");
		tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		const std::string frame = "frame.width " + std::to_string(kWidth) + "\nframe.height " +
					  std::to_string(kHeight) + "\nframe.period 0\n";
		if (registerview) {
			const std::string desc = tree.writeEtc("cameras/k71032.cam", K71032);
			tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ncamera.type 18\ncamera.model K71032-01\n" +
								      frame + "iidc2.camera " + desc + "\n");
		} else {
			tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ncamera.type 11\n" + frame);
		}
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
		if (lib == nullptr)
			return;
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		fn<decltype(&zeloapi_init)>("zeloapi_init")(&init);
		ZELODEV_OPEN open;
		memset(&open, 0, sizeof(open));
		open.size = sizeof(open);
		if (fn<decltype(&zelodev_open)>("zelodev_open")(&open) == 1)
			h = open.hzelo;
	}
	bool allocate()
	{
		if (h == nullptr || fn<decltype(&zelobuf_alloc)>("zelobuf_alloc")(h, kFrames) < 0)
			return false;
		hwait = zelotest::open_wait(lib, h);
		return hwait != nullptr;
	}
	// The bytes of the first frame as the application sees it: rows of
	// `rowbytes`; 0 when the frame cannot be locked.
	int64_t framebytes()
	{
		ZELOBUF_FRAME f;
		memset(&f, 0, sizeof(f));
		f.size = sizeof(f);
		f.iFrame = 0;
		if (fn<decltype(&zelobuf_lockframe)>("zelobuf_lockframe")(h, &f) < 0 || f.width != kWidth)
			return 0;
		return (int64_t)f.rowbytes * f.height;
	}
	int framecount()
	{
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		fn<decltype(&zelocap_transferinfo)>("zelocap_transferinfo")(h, &info);
		return info.nFrameCount;
	}
	bool start()
	{
		capturing = fn<decltype(&zelocap_start)>("zelocap_start")(h, ZELOCAP_START_SEQUENCE) >= 0;
		return capturing;
	}
	void stop()
	{
		if (capturing)
			fn<decltype(&zelocap_stop)>("zelocap_stop")(h);
		capturing = false;
	}
	// Waits (bounded) until `n` more frames have come; false when they
	// did not.
	bool await(int n)
	{
		const int from = framecount();
		for (int i = 0; i < 1000; i++) {
			if (framecount() - from >= n)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return false;
	}
	// One slice: capture, let a ring of frames pass uncounted (the start
	// and the camera's acquisition command), then count frames over the
	// window; stop. The slice's frames per second, 0 when the road
	// delivered nothing.
	double slice()
	{
		if (!start())
			return 0;
		double rate = 0;
		if (await(kFrames)) {
			const int first = framecount();
			const double c0 = process_seconds();
			const auto t0 = std::chrono::steady_clock::now();
			std::this_thread::sleep_for(kSlice);
			const int last = framecount();
			const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
			cpu += process_seconds() - c0;
			seconds += s;
			frames += last - first;
			rate = (last - first) / s;
		}
		stop();
		return rate;
	}
	~road()
	{
		if (lib == nullptr)
			return;
		stop();
		if (hwait != nullptr) {
			fn<decltype(&zelowait_close)>("zelowait_close")(hwait);
			fn<decltype(&zelobuf_release)>("zelobuf_release")(h, 0);
		}
		if (h != nullptr)
			fn<decltype(&zelodev_close)>("zelodev_close")(h);
		fn<decltype(&zeloapi_uninit)>("zeloapi_uninit")();
		dlclose(lib);
	}
};

void BM_Vexor2UsbRoad(benchmark::State &state)
{
	road e2e(false), usb(true);
	if (!e2e.allocate() || !usb.allocate()) {
		state.SkipWithError("roads not opened");
		return;
	}
	// Every buffer written once on both roads before the turns begin.
	for (road *r : { &e2e, &usb }) {
		if (!r->start() || !r->await(2 * kFrames)) {
			state.SkipWithError("capture not started");
			return;
		}
		r->stop();
	}
	if (e2e.framebytes() != usb.framebytes() || usb.framebytes() != (int64_t)kWidth * kHeight * 2) {
		state.SkipWithError("the roads carry frames of different sizes");
		return;
	}
	bool usbfirst = false;
	std::vector<double> ratios;
	for (auto _ : state) {
		const double before = usb.seconds;
		double rate[2] = { 0, 0 }; // e2e, usb
		for (int k = 0; k < 2; k++) {
			const bool isusb = (k == 0) == usbfirst;
			rate[isusb ? 1 : 0] = (isusb ? usb : e2e).slice();
		}
		if (rate[0] <= 0 || rate[1] <= 0) {
			state.SkipWithError("a road delivered no frames");
			return;
		}
		ratios.push_back(rate[1] / rate[0]);
		state.SetIterationTime(usb.seconds - before);
		usbfirst = !usbfirst;
	}
	state.SetItemsProcessed((int64_t)usb.frames);
	state.SetBytesProcessed((int64_t)usb.frames * kWidth * kHeight * 2);
	state.counters["e2eview_fps"] = e2e.frames / e2e.seconds;
	// The median round.
	state.counters["x_e2eview"] = zelobench::median(ratios);
	state.counters["x_e2eview_total"] = (usb.frames / usb.seconds) / (e2e.frames / e2e.seconds);
	if (usb.cpu > 0 && e2e.frames > 0)
		state.counters["x_e2eview_cpu"] = (e2e.cpu / e2e.frames) / (usb.cpu / usb.frames);
}
BENCHMARK(BM_Vexor2UsbRoad)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
