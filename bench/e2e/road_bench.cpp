// Frames per second through the whole road with the simulated grabber
// producing 2048 x 2048 16-bit frames as fast as it can, against the rate of
// one plain memory copy of such a frame measured in the same run; and the
// round trip of a cached property read through front, module, device and
// view with the API call log off and on.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <string.h>

#include <string>
#include <vector>

#include "apitree.h"
#include "grabsim_pattern.h"
#include "zeloapi4.h"

namespace {

struct benchroad {
	zelotest::ApiTree tree{ "e2ebench" };
	void *lib = nullptr;
	HZELO h = nullptr;
	HZELOWAIT hwait = nullptr;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	benchroad(int width, int height, bool apilog)
	{
		tree.addLibrary(ZELOAPI_LIB);
		tree.addLibraryAs(E2E_MODULE, "libzelodig.so");
		tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + tree.api() + "libzelodig.so\n");
		tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ncamera.type 11\nframe.width " +
							      std::to_string(width) + "\nframe.height " +
							      std::to_string(height) + "\nframe.period 0\n");
		if (apilog)
			tree.writeEtc("zelolog.conf", "apilog.enable\t1\napilog.output\t" + tree.root() + "/api.log\n");
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		fn<decltype(&zeloapi_init)>("zeloapi_init")(&init);
		ZELODEV_OPEN open;
		memset(&open, 0, sizeof(open));
		open.size = sizeof(open);
		fn<decltype(&zelodev_open)>("zelodev_open")(&open);
		h = open.hzelo;
	}
	void start(int frames)
	{
		fn<decltype(&zelobuf_alloc)>("zelobuf_alloc")(h, frames);
		ZELOWAIT_OPEN wopen;
		memset(&wopen, 0, sizeof(wopen));
		wopen.size = sizeof(wopen);
		wopen.hzelo = h;
		fn<decltype(&zelowait_open)>("zelowait_open")(&wopen);
		hwait = wopen.hwait;
		fn<decltype(&zelocap_start)>("zelocap_start")(h, ZELOCAP_START_SEQUENCE);
	}
	int framecount()
	{
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		fn<decltype(&zelocap_transferinfo)>("zelocap_transferinfo")(h, &info);
		return info.nFrameCount;
	}
	~benchroad()
	{
		if (hwait != nullptr) {
			fn<decltype(&zelocap_stop)>("zelocap_stop")(h);
			fn<decltype(&zelowait_close)>("zelowait_close")(hwait);
			fn<decltype(&zelobuf_release)>("zelobuf_release")(h, 0);
		}
		fn<decltype(&zelodev_close)>("zelodev_close")(h);
		fn<decltype(&zeloapi_uninit)>("zeloapi_uninit")();
		dlclose(lib);
	}
};

const int kSide = 2048;
const size_t kFrameBytes = (size_t)kSide * kSide * 2;

void BM_RoadFrames(benchmark::State &state)
{
	benchroad r(kSide, kSide, false);
	r.start(8);
	auto wait = r.fn<decltype(&zelowait_start)>("zelowait_start");
	const int first = r.framecount();
	for (auto _ : state) {
		ZELOWAIT_START ws;
		memset(&ws, 0, sizeof(ws));
		ws.size = sizeof(ws);
		ws.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY;
		ws.timeout = 5000;
		wait(r.hwait, &ws);
	}
	const int frames = r.framecount() - first;
	state.SetItemsProcessed(frames);
	state.SetBytesProcessed((int64_t)frames * (int64_t)kFrameBytes);
}
BENCHMARK(BM_RoadFrames)->UseRealTime()->MinTime(2.0);

void BM_SingleFrameCopy(benchmark::State &state)
{
	std::vector<char> src(kFrameBytes, 1), dst(kFrameBytes);
	for (auto _ : state) {
		memcpy(dst.data(), src.data(), kFrameBytes);
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * (int64_t)kFrameBytes);
}
BENCHMARK(BM_SingleFrameCopy)->UseRealTime();

// What the simulator spends writing one frame's pattern: the ceiling of the
// road's rate whatever the copy costs.
void BM_SimulatorPatternFill(benchmark::State &state)
{
	std::vector<uint8_t> frame(kFrameBytes);
	int n = 0;
	for (auto _ : state) {
		for (size_t i = 0; i < kFrameBytes; i++)
			frame[i] = grabsim_pattern(n, (int64_t)i);
		n++;
		benchmark::DoNotOptimize(frame.data());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulatorPatternFill)->UseRealTime();

void BM_GetValue(benchmark::State &state)
{
	benchroad r(64, 8, state.range(0) != 0);
	auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	double value = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(getvalue(r.h, ZELO_IDPROP_EXPOSURETIME, &value));
}
BENCHMARK(BM_GetValue)->Arg(0)->Arg(1)->ArgName("apilog");

} // namespace

BENCHMARK_MAIN();
