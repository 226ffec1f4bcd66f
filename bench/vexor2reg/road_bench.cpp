// Frames per second of 4096 x 1024 16-bit LINE frames with 32-byte camera
// footers through front, module, the USB register view (a K71032-01 over
// the simulated IIDC2 camera, camera type 18) and the simulated grabber
// producing frames as fast as it can, against the same road and frame size
// through the end-to-end test view, measured first in the same run.
// "x_e2eview" is the view's rate over the test view's; the goal is at least
// 0.9 (the register view's footers, stamps and geometry cost the road at
// most a tenth).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <string.h>

#include <chrono>
#include <string>
#include <thread>

#include "apitree.h"
#include "zeloapi4.h"

namespace {

const int kWidth = 4096, kHeight = 1024, kFrames = 8;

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

struct road {
	zelotest::ApiTree tree{ "vexor2bench" };
	void *lib = nullptr;
	HZELO h = nullptr;
	HZELOWAIT hwait = nullptr;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	// `registerview`: the K71032-01 through the camera module; otherwise
	// the end-to-end test view's module.
	explicit road(bool registerview)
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
	bool start()
	{
		if (h == nullptr || fn<decltype(&zelobuf_alloc)>("zelobuf_alloc")(h, kFrames) < 0)
			return false;
		ZELOWAIT_OPEN wopen;
		memset(&wopen, 0, sizeof(wopen));
		wopen.size = sizeof(wopen);
		wopen.hzelo = h;
		fn<decltype(&zelowait_open)>("zelowait_open")(&wopen);
		hwait = wopen.hwait;
		return fn<decltype(&zelocap_start)>("zelocap_start")(h, ZELOCAP_START_SEQUENCE) >= 0;
	}
	int framecount()
	{
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		fn<decltype(&zelocap_transferinfo)>("zelocap_transferinfo")(h, &info);
		return info.nFrameCount;
	}
	~road()
	{
		if (lib == nullptr)
			return;
		if (hwait != nullptr) {
			fn<decltype(&zelocap_stop)>("zelocap_stop")(h);
			fn<decltype(&zelowait_close)>("zelowait_close")(hwait);
			fn<decltype(&zelobuf_release)>("zelobuf_release")(h, 0);
		}
		if (h != nullptr)
			fn<decltype(&zelodev_close)>("zelodev_close")(h);
		fn<decltype(&zeloapi_uninit)>("zeloapi_uninit")();
		dlclose(lib);
	}
};

double g_e2eview = 0; // frames per second of the test view's road

// Frames per second of one road: the frames delivered while the benchmark
// sleeps in 100 ms steps.
double run_road(benchmark::State &state, bool registerview)
{
	road r(registerview);
	if (!r.start()) {
		state.SkipWithError("capture not started");
		return 0;
	}
	for (int i = 0; i < 200 && r.framecount() == 0; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	const int first = r.framecount();
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state)
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	const int delivered = r.framecount() - first;
	const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	state.SetItemsProcessed(delivered);
	state.SetBytesProcessed((int64_t)delivered * kWidth * kHeight * 2);
	return delivered / s;
}

void BM_Yardstick_E2eViewRoad(benchmark::State &state)
{
	g_e2eview = run_road(state, false);
}
BENCHMARK(BM_Yardstick_E2eViewRoad)->UseRealTime()->MinTime(2.0);

void BM_Vexor2UsbRoad(benchmark::State &state)
{
	const double rate = run_road(state, true);
	if (g_e2eview > 0)
		state.counters["x_e2eview"] = rate / g_e2eview;
}
BENCHMARK(BM_Vexor2UsbRoad)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
