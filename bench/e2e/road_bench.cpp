// Frames per second through the whole road with the simulated grabber
// producing 2048 x 2048 16-bit frames as fast as it can, against the rate of
// one plain memory copy of such a frame measured in the same run; the same
// road through libgrabphoenix and the Phoenix API stand-in emitting frames
// as fast as it can, against the simulated grabber's road in the same run
// (2048 x 2048 and 64 KB frames); and the round trip of a cached property
// read through front, module, device and view with the API call log off and
// on.
//
// Road variants: the grabber's buffers copied into the device's frames on
// the view's copy thread with the simulator running free (it overwrites
// buffers the copy has not reached, as a camera faster than the host does)
// or blocking (a buffer is refilled only after its frame was copied); and
// the direct primary buffer, where the grabber writes into the device's
// frames and each frame is confirmed in place (no copy).
//
// Yardsticks: one copy of a frame between two buffers that stay in the
// processor's caches (the goal's reference), the same copy rotating over as
// many frames as the road touches (from main memory), and the simulator's
// pattern write into one frame and into such a rotation.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <string.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "apitree.h"
#include "grabsim_pattern.h"
#include "phxsim.h"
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

	// `phoenix`: the road through libgrabphoenix over the stand-in's
	// FireBird Camera Link board (no blocking acquisition), whose camera
	// answers its frame size on the serial line.
	benchroad(int width, int height, bool apilog, const std::string &grabberkeys = "", bool phoenix = false)
	{
		tree.addLibrary(ZELOAPI_LIB);
		tree.addLibraryAs(E2E_MODULE, "libzelodig.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + tree.api() + "libzelodig.so\n");
		if (phoenix) {
			phxsim_reset();
			phxsim_set_recording(0);
			tree.addLibrary(GRABPHOENIX_LIBRARY);
			tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\n");
			tree.writeEtc("aslphx/tarnoweli_zelo.pcf",
				      "board 1\ninfo 0x480\nproperties Model=AS-FBD-1XCLD-2PE8%0A\nrevhw 0x010600\n"
				      "revsw 0x070600\nrevfwlib 0x010600\nchannel 1\nclinfo 1\ncamera.model E2E-BENCH\n"
				      "serial.cmd.0 ?SIZE%0D\nserial.ans.0 SIZE%20" +
					      std::to_string(width) + "%20" + std::to_string(height) + "%0D\nframe.period 0\n");
		} else {
			tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
			tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ncamera.type 11\nframe.width " +
								      std::to_string(width) + "\nframe.height " +
								      std::to_string(height) + "\nframe.period 0\n" + grabberkeys);
		}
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
	// primarymode: PRIMARY BUFFER MODE, 1 AUTO (copies), 2 DIRECT. False
	// when the camera refuses the mode or the buffers.
	bool start(int frames, int primarymode = 1)
	{
		if (fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue")(h, ZELO_IDPROP_PRIMARYBUFFERMODE, primarymode) < 0 ||
		    fn<decltype(&zelobuf_alloc)>("zelobuf_alloc")(h, frames) < 0)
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
// 64 KB frames of 16-bit pixels.
const int k64KWidth = 256;
const int k64KHeight = 128;

// Frames per second of the simulated grabber's road by frame bytes, as this
// run measured them: the yardstick of the Phoenix road.
std::map<int64_t, double> &grabsim_rates()
{
	static std::map<int64_t, double> rates;
	return rates;
}

// Waits for one frame-ready event; false on a failed wait. A board that
// runs free (the Phoenix stand-in without blocking) refills a buffer the
// copy has not reached yet when the copy falls behind, and the wait reports
// that frame as unreachable: not a delivered frame, so the wait goes on.
bool wait_frame(benchroad &r, decltype(&zelowait_start) wait)
{
	for (int lapped = 0; lapped < 1000; lapped++) {
		ZELOWAIT_START ws;
		memset(&ws, 0, sizeof(ws));
		ws.size = sizeof(ws);
		ws.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY;
		ws.timeout = 5000;
		const int err = wait(r.hwait, &ws);
		if (err != ZELOERR_UNREACH)
			return err >= 0;
	}
	return false;
}

// Frames delivered to the application per second. Every buffer is written
// a few times before timing starts, so first-touch page faults are not
// counted.
// Frames delivered per second (the rate; 0 when none came).
double road_frames(benchmark::State &state, const std::string &grabberkeys, int primarymode, int width, int height,
		   bool phoenix = false)
{
	const int frames = (int)state.range(0);
	benchroad r(width, height, false, grabberkeys, phoenix);
	if (!r.start(frames, primarymode)) {
		state.SkipWithError("capture not started");
		return 0;
	}
	auto wait = r.fn<decltype(&zelowait_start)>("zelowait_start");
	for (int i = 0; i < 4 * frames; i++) {
		if (!wait_frame(r, wait)) {
			state.SkipWithError("no frames");
			return 0;
		}
	}
	const int first = r.framecount();
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state)
		wait_frame(r, wait);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	const int delivered = r.framecount() - first;
	state.SetItemsProcessed(delivered);
	state.SetBytesProcessed((int64_t)delivered * width * height * 2);
	return seconds > 0 ? delivered / seconds : 0;
}

double road_frames(benchmark::State &state, const std::string &grabberkeys, int primarymode, int side = kSide)
{
	return road_frames(state, grabberkeys, primarymode, side, side);
}

// Copies from the grabber's buffers (as many as its budget gives: 7), the
// simulator running free.
void BM_RoadFrames(benchmark::State &state)
{
	const double rate = road_frames(state, "", 1);
	if (state.range(0) == 8)
		grabsim_rates()[(int64_t)kFrameBytes] = rate;
}
BENCHMARK(BM_RoadFrames)->Arg(8)->Arg(2)->ArgName("frames")->UseRealTime()->MinTime(2.0);

// The same road at 64 KB frames, where what each frame costs on its way
// counts more than the copy.
void BM_RoadFrames64K(benchmark::State &state)
{
	grabsim_rates()[(int64_t)k64KWidth * k64KHeight * 2] = road_frames(state, "", 1, k64KWidth, k64KHeight);
}
BENCHMARK(BM_RoadFrames64K)->Arg(8)->ArgName("frames")->UseRealTime()->MinTime(2.0);

// The road through libgrabphoenix: the stand-in's board fills the user
// buffers as fast as it can (not blocking), the view copies each frame;
// "vs_grabsim" is the rate against the simulated grabber's road of the same
// frame size in this run.
void phoenix_road(benchmark::State &state, int width, int height)
{
	const double rate = road_frames(state, "", 1, width, height, true);
	const auto it = grabsim_rates().find((int64_t)width * height * 2);
	if (it != grabsim_rates().end() && it->second > 0)
		state.counters["vs_grabsim"] = rate / it->second;
}

void BM_PhoenixRoadFrames(benchmark::State &state)
{
	phoenix_road(state, kSide, kSide);
}
BENCHMARK(BM_PhoenixRoadFrames)->Arg(8)->ArgName("frames")->UseRealTime()->MinTime(2.0);

void BM_PhoenixRoadFrames64K(benchmark::State &state)
{
	phoenix_road(state, k64KWidth, k64KHeight);
}
BENCHMARK(BM_PhoenixRoadFrames64K)->Arg(8)->ArgName("frames")->UseRealTime()->MinTime(2.0);

// Copies, the simulator never refilling a buffer before its frame was copied.
void BM_RoadFramesBlocking(benchmark::State &state)
{
	road_frames(state, "frame.blocking 100\n", 1);
}
BENCHMARK(BM_RoadFramesBlocking)->Arg(8)->ArgName("frames")->UseRealTime()->MinTime(2.0);

// No copy: the grabber writes into the device's frames (DIRECT).
void BM_RoadFramesDirect(benchmark::State &state)
{
	road_frames(state, "", 2);
}
BENCHMARK(BM_RoadFramesDirect)->Arg(8)->Arg(2)->ArgName("frames")->UseRealTime()->MinTime(2.0);

// The hand-over alone: 64 x 64 frames, so the time per frame is what the
// capture thread, the copy thread, the device and the waiting application
// spend passing a frame on. Copying (primarymode 1) with a blocking
// simulator, so every frame is copied; direct (2), where every frame is
// confirmed on the capture thread anyway.
void BM_RoadHandover(benchmark::State &state)
{
	road_frames(state, state.range(1) == 1 ? "frame.blocking 100\n" : "", (int)state.range(1), 64);
}
BENCHMARK(BM_RoadHandover)->Args({ 8, 1 })->Args({ 8, 2 })->ArgNames({ "frames", "primarymode" })->UseRealTime();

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

// The copy from main memory: sources and destinations rotate over 16 frames
// each (256 MiB), about what the copying road keeps in use.
void BM_FrameCopyRing(benchmark::State &state)
{
	const int count = (int)state.range(0);
	std::vector<std::vector<char>> src(count, std::vector<char>(kFrameBytes, 1));
	std::vector<std::vector<char>> dst(count, std::vector<char>(kFrameBytes, 2));
	int i = 0;
	for (auto _ : state) {
		memcpy(dst[i].data(), src[i].data(), kFrameBytes);
		i = (i + 1) % count;
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * (int64_t)kFrameBytes);
}
BENCHMARK(BM_FrameCopyRing)->Arg(16)->ArgName("frames")->UseRealTime();

// What the simulator spends writing one frame's pattern, into one frame
// (cached) and rotating over 16 frames (main memory): the ceiling of the
// direct road.
void BM_SimulatorPatternFill(benchmark::State &state)
{
	const int count = (int)state.range(0);
	std::vector<std::vector<uint8_t>> frames(count, std::vector<uint8_t>(kFrameBytes, 1));
	int n = 0;
	for (auto _ : state) {
		grabsim_fill(frames[n % count].data(), (int64_t)kFrameBytes, n);
		n++;
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * (int64_t)kFrameBytes);
}
BENCHMARK(BM_SimulatorPatternFill)->Arg(1)->Arg(16)->ArgName("frames")->UseRealTime();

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
