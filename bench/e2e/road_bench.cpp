// Frames per second through the whole road with the simulated grabber
// producing 2048 x 2048 16-bit frames as fast as it can, each road reported
// against three yardsticks measured in the same run over the same buffers
// (7 grabber buffers, 8 device frames); the same road through
// libgrabphoenix and the Phoenix API stand-in emitting frames as fast as it
// can, against the simulated grabber's road in the same run (2048 x 2048
// and 64 KB frames); and the round trip of a cached property read through
// front, module, device and view with the API call log off and on.
//
// Road variants: the grabber's buffers copied into the device's frames on
// the view's copy thread with the simulator running free (it overwrites
// buffers the copy has not reached, as a camera faster than the host does)
// or blocking (a buffer is refilled only after its frame was copied); and
// the direct primary buffer, where the grabber writes into the device's
// frames and each frame is confirmed in place (no copy). The copying road
// also runs with its streaming copies switched off (the grabber module's
// "copy.streaming.threshold never"), to show what they bring.
//
// Yardsticks, run first (their rates are kept for the road's ratios):
//   x_memcpy      memcpy rotating from the 7 buffers to the 8 frames;
//   x_twopass     one thread writing a buffer as the simulator does, then
//                 copying it as the road does, frame after frame;
//   x_concurrent  the same write pass and copy pass running at once on two
//                 threads: the bound of a road whose capture and copy
//                 threads share the memory.
// A ratio above 1 is a road faster than its yardstick.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apifront.h"
#include "grabsim_fill.h"
#include "phxsim.h"
#include "streamcopy.h"
#include "yardstick.h"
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
	// `module`: the camera module to load; `camera`: the simulated
	// grabber's camera type (11 the plain test view; negative: none, the
	// keys say all).
	benchroad(int width, int height, bool apilog, const std::string &grabberkeys = "", bool phoenix = false,
		  const char *module = E2E_MODULE, int camera = 11)
	{
		tree.addLibrary(ZELOAPI_LIB);
		tree.addLibraryAs(module, "libzelodig.so");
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
			// A negative camera type: the keys give the grabber's every
			// setting.
			if (camera < 0)
				tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\n" + grabberkeys);
			else
				tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ncamera.type " + std::to_string(camera) +
									      "\nframe.width " + std::to_string(width) +
									      "\nframe.height " + std::to_string(height) +
									      "\nframe.period 0\n" + grabberkeys);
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
	// primarymode: PRIMARY BUFFER MODE, 1 AUTO (copies), 2 DIRECT, 0 the
	// camera's own (a view that offers no choice). False
	// when the camera refuses the mode or the buffers.
	bool start(int frames, int primarymode = 1)
	{
		if ((primarymode > 0 &&
		     fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue")(h, ZELO_IDPROP_PRIMARYBUFFERMODE, primarymode) < 0) ||
		    fn<decltype(&zelobuf_alloc)>("zelobuf_alloc")(h, frames) < 0)
			return false;
		hwait = zelotest::open_wait(lib, h);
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
const int kBuffers = 7, kFrames = 8; // what the copying road keeps in use

// Frames per second of each yardstick, once it has run.
struct yardsticks {
	double memcpy = 0, twopass = 0, concurrent = 0;
} g_yard;

// The road's frame rate against each yardstick that has run.
void report_ratios(benchmark::State &state, double framespersecond)
{
	if (g_yard.memcpy > 0)
		state.counters["x_memcpy"] = framespersecond / g_yard.memcpy;
	if (g_yard.twopass > 0)
		state.counters["x_twopass"] = framespersecond / g_yard.twopass;
	if (g_yard.concurrent > 0)
		state.counters["x_concurrent"] = framespersecond / g_yard.concurrent;
}

// The grabber's buffers and the device's frames of the yardsticks, each
// written once before timing so that first-touch page faults are not
// counted.
struct framerings {
	std::vector<std::vector<uint8_t>> buffers, frames;
	framerings()
		: buffers(kBuffers, std::vector<uint8_t>(kFrameBytes, 1)),
		  frames(kFrames, std::vector<uint8_t>(kFrameBytes, 2))
	{
	}
};

void BM_Yardstick_RotatingMemcpy(benchmark::State &state)
{
	framerings r;
	int64_t n = 0;
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		memcpy(r.frames[n % kFrames].data(), r.buffers[n % kBuffers].data(), kFrameBytes);
		n++;
		benchmark::ClobberMemory();
	}
	const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	g_yard.memcpy = n / s;
	state.SetItemsProcessed(n);
	state.SetBytesProcessed(n * (int64_t)kFrameBytes);
}
BENCHMARK(BM_Yardstick_RotatingMemcpy)->UseRealTime()->MinTime(2.0);

void BM_Yardstick_WriteThenCopy(benchmark::State &state)
{
	framerings r;
	int64_t n = 0;
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		uint8_t *buffer = r.buffers[n % kBuffers].data();
		grabsim_fill(buffer, (int64_t)kFrameBytes, (int)n);
		streamcopy(r.frames[n % kFrames].data(), buffer, kFrameBytes);
		n++;
		benchmark::ClobberMemory();
	}
	const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	g_yard.twopass = n / s;
	state.SetItemsProcessed(n);
	state.SetBytesProcessed(n * (int64_t)kFrameBytes);
}
BENCHMARK(BM_Yardstick_WriteThenCopy)->UseRealTime()->MinTime(2.0);

// The copy pass is timed; a second thread writes the buffers round and
// round meanwhile, as the free-running simulator does.
void BM_Yardstick_WriteAndCopyConcurrent(benchmark::State &state)
{
	framerings r;
	std::atomic<bool> stop{ false };
	std::thread writer([&] {
		for (int n = 0; !stop.load(std::memory_order_relaxed); n++)
			grabsim_fill(r.buffers[n % kBuffers].data(), (int64_t)kFrameBytes, n);
	});
	int64_t n = 0;
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		streamcopy(r.frames[n % kFrames].data(), r.buffers[n % kBuffers].data(), kFrameBytes);
		n++;
		benchmark::ClobberMemory();
	}
	const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	stop = true;
	writer.join();
	g_yard.concurrent = n / s;
	state.SetItemsProcessed(n);
	state.SetBytesProcessed(n * (int64_t)kFrameBytes);
}
BENCHMARK(BM_Yardstick_WriteAndCopyConcurrent)->UseRealTime()->MinTime(2.0);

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
		   bool phoenix = false, const char *module = E2E_MODULE, int camera = 11)
{
	const int frames = (int)state.range(0);
	benchroad r(width, height, false, grabberkeys, phoenix, module, camera);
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
	const double rate = seconds > 0 ? delivered / seconds : 0;
	if (width == kSide && height == kSide)
		report_ratios(state, rate);
	return rate;
}

double road_frames(benchmark::State &state, const std::string &grabberkeys, int primarymode, int side = kSide)
{
	return road_frames(state, grabberkeys, primarymode, side, side);
}

// The grabber module's key that keeps its copies and its frame writes on
// ordinary stores.
std::string streaming_keys(int64_t streaming)
{
	return streaming ? "" : "copy.streaming.threshold never\n";
}

// Copies from the grabber's buffers (as many as its budget gives: 7), the
// simulator running free.
void BM_RoadFrames(benchmark::State &state)
{
	const double rate = road_frames(state, streaming_keys(state.range(1)), 1);
	if (state.range(0) == 8 && state.range(1) == 1)
		grabsim_rates()[(int64_t)kFrameBytes] = rate;
}
BENCHMARK(BM_RoadFrames)
	->Args({ 8, 1 })
	->Args({ 8, 0 })
	->Args({ 2, 1 })
	->ArgNames({ "frames", "streaming" })
	->UseRealTime()
	->MinTime(2.0);

// The TAVO view's fake camera over the shipped camera module on the same
// road (16-bit frames, the simulator running free): "vs_road" is its rate
// against BM_RoadFrames (8 frames, streaming) of this run, so that the
// TAVO view's frame hooks show what they add per frame.
void BM_TavoFakeRoadFrames(benchmark::State &state)
{
	const double rate = road_frames(state, "grabspec.0 268435456\nframe.streamtype 16\n", 0, kSide, kSide, false,
					ZELODIG_LIB, 10);
	const auto it = grabsim_rates().find((int64_t)kFrameBytes);
	if (it != grabsim_rates().end() && it->second > 0)
		state.counters["vs_road"] = rate / it->second;
}
BENCHMARK(BM_TavoFakeRoadFrames)->Arg(8)->ArgName("frames")->UseRealTime()->MinTime(2.0);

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
	road_frames(state, streaming_keys(state.range(1)), 2);
}
BENCHMARK(BM_RoadFramesDirect)
	->Args({ 8, 1 })
	->Args({ 8, 0 })
	->Args({ 2, 1 })
	->ArgNames({ "frames", "streaming" })
	->UseRealTime()
	->MinTime(2.0);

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

// The cameras of the simulated installation (build/stage-sim), each over
// the shipped camera module with its grabber settings as staged, but the
// simulated grabber running free (no frame period): the fake camera, the
// K17816-20CU and the K30910-22C, whose tap-interleaved frames are copied
// from both halves. Each run first times the simulated grabber's own road
// (the plain test view over the same grabber module, 2048 x 2048 16-bit
// frames, 8 frames) for two seconds, then the camera's road: "vs_grabsim"
// is the camera's frames per second over that road's, "lost_pct" the
// grabber's frames the camera's road did not deliver (the newest frame's
// frame stamp against the frames delivered) out of all the grabber's,
// "grabsim_lost_pct" the same of the yardstick's road.
const char *const kStageCameras[] = { "00-tavo-fakecamera.conf", "10-iidc2-k17816-20cu.conf",
				      "20-tavo-k30910-22c.conf" };

// A staged camera file as one grabber's settings: no frame period, the
// description files named by their place in the source tree.
std::string stage_camera_keys(const std::string &file)
{
	std::ifstream in(std::string(STAGE_CAMERAS) + "/" + file);
	std::string line, keys;
	while (std::getline(in, line)) {
		std::istringstream words(line);
		std::string key, value;
		if (!(words >> key) || key[0] == '#')
			continue;
		std::getline(words >> std::ws, value);
		if (key == "frame.period")
			value = "0";
		const bool description = key.size() > 7 && (key.compare(key.size() - 7, 7, ".camera") == 0 ||
							     key.compare(key.size() - 6, 6, ".model") == 0);
		if (description && value.find('/') != std::string::npos)
			value = std::string(SOURCE_DIR) + "/" + value;
		keys += key + " " + value + "\n";
	}
	return keys;
}

// Frames delivered and lost over a timed stretch of a running road.
struct roadcount {
	int delivered = 0;
	double lost = -1; // unknown where the view does not count them
	double seconds = 0;
	double rate() const { return seconds > 0 ? delivered / seconds : 0; }
	double lost_pct() const { return lost >= 0 && delivered + lost > 0 ? 100.0 * lost / (delivered + lost) : -1; }
};

// The frame stamp of the newest frame: the grabber's frame number, which
// also counts the frames the road lost on the way. -1 when there is none.
double newest_framestamp(benchroad &r)
{
	ZELOBUF_FRAME f;
	memset(&f, 0, sizeof(f));
	f.size = sizeof(f);
	f.iFrame = -1;
	if (r.fn<decltype(&zelobuf_lockframe)>("zelobuf_lockframe")(r.h, &f) < 0)
		return -1;
	return f.framestamp;
}

// Starts the road and lets every buffer fill a few times; false when the
// road did not start or stalled.
bool start_road(benchroad &r, int frames, int primarymode)
{
	if (!r.start(frames, primarymode))
		return false;
	auto wait = r.fn<decltype(&zelowait_start)>("zelowait_start");
	for (int i = 0; i < 4 * frames; i++)
		if (!wait_frame(r, wait))
			return false;
	return true;
}

// Counts a running road's frames from construction to finish().
class roadcounter
{
public:
	explicit roadcounter(benchroad &r)
		: m_road(r), m_first(r.framecount()), m_stamp(newest_framestamp(r)),
		  m_begin(std::chrono::steady_clock::now())
	{
	}
	roadcount finish() const
	{
		roadcount c;
		c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_begin).count();
		const int last = m_road.framecount();
		const double stamp = newest_framestamp(m_road);
		c.delivered = last - m_first;
		// The grabber's frames between the two newest frames against the
		// road's frames between them.
		if (m_stamp >= 0 && stamp >= m_stamp && stamp - m_stamp >= c.delivered)
			c.lost = stamp - m_stamp - c.delivered;
		return c;
	}

private:
	benchroad &m_road;
	int m_first;
	double m_stamp;
	std::chrono::steady_clock::time_point m_begin;
};

// A road opened and brought to speed, timed for `seconds`, then closed.
bool timed_round(bool phoenix, int width, int height, int frames, double seconds, roadcount &out)
{
	benchroad r(width, height, false, "", phoenix);
	if (!start_road(r, frames, 1))
		return false;
	auto wait = r.fn<decltype(&zelowait_start)>("zelowait_start");
	const roadcounter count(r);
	const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
	while (std::chrono::steady_clock::now() < until)
		if (!wait_frame(r, wait))
			break;
	out = count.finish();
	return out.delivered > 0;
}

// The simulated grabber's own road (the plain test view) over frames of
// the given size, free-running for two seconds: the yardstick the camera
// roads are timed against in the same benchmark.
bool grabsim_yardstick(int width, int height, int frames, roadcount &yard)
{
	return timed_round(false, width, height, frames, 2.0, yard);
}

void BM_StageCameraRoadFrames(benchmark::State &state)
{
	const int frames = 8;
	roadcount yard;
	if (!grabsim_yardstick(kSide, kSide, frames, yard)) {
		state.SkipWithError("the simulated grabber's road did not run");
		return;
	}
	benchroad r(kSide, kSide, false, stage_camera_keys(kStageCameras[state.range(0)]), false, ZELODIG_LIB, -1);
	if (!start_road(r, frames, 0)) {
		state.SkipWithError("the camera's road did not run");
		return;
	}
	auto wait = r.fn<decltype(&zelowait_start)>("zelowait_start");
	const roadcounter count(r);
	for (auto _ : state)
		wait_frame(r, wait);
	const roadcount cam = count.finish();
	state.SetLabel(kStageCameras[state.range(0)]);
	state.SetItemsProcessed(cam.delivered);
	state.SetBytesProcessed((int64_t)cam.delivered * (int64_t)kFrameBytes);
	state.counters["frames_per_s"] = cam.rate();
	state.counters["grabsim_frames_per_s"] = yard.rate();
	if (yard.rate() > 0)
		state.counters["vs_grabsim"] = cam.rate() / yard.rate();
	if (cam.lost_pct() >= 0)
		state.counters["lost_pct"] = cam.lost_pct();
	if (yard.lost_pct() >= 0)
		state.counters["grabsim_lost_pct"] = yard.lost_pct();
}
// The Phoenix road at 64 KB frames against the simulated grabber's road of
// the same frames, in alternating half-second rounds (each iteration one
// round of each, the order turned every iteration), so that both see the
// same load over the run (BM_PhoenixRoadFrames64K compares with the rate of
// another benchmark function of the run): "vs_grabsim" the median of the
// iterations' ratios of frames per second ("vs_grabsim_min" and
// "vs_grabsim_max" beside it), "frames_per_s" and "grabsim_frames_per_s"
// over all rounds, "extra_us_per_frame" what the Phoenix road spends more
// per frame over all rounds.
void BM_PhoenixRoadFrames64KPaired(benchmark::State &state)
{
	const int frames = 8;
	const double seconds = 0.5;
	std::vector<double> ratios;
	roadcount cam, yard; // sums over the rounds
	bool phoenixfirst = false;
	for (auto _ : state) {
		roadcount c, y;
		const bool ok = phoenixfirst ? timed_round(true, k64KWidth, k64KHeight, frames, seconds, c) &&
						       timed_round(false, k64KWidth, k64KHeight, frames, seconds, y)
					     : timed_round(false, k64KWidth, k64KHeight, frames, seconds, y) &&
						       timed_round(true, k64KWidth, k64KHeight, frames, seconds, c);
		if (!ok) {
			state.SkipWithError("a road did not run");
			return;
		}
		phoenixfirst = !phoenixfirst;
		ratios.push_back(c.rate() / y.rate());
		cam.delivered += c.delivered;
		cam.seconds += c.seconds;
		yard.delivered += y.delivered;
		yard.seconds += y.seconds;
	}
	state.SetItemsProcessed(cam.delivered);
	state.counters["frames_per_s"] = cam.rate();
	state.counters["grabsim_frames_per_s"] = yard.rate();
	if (!ratios.empty()) {
		state.counters["vs_grabsim"] = zelobench::median(ratios);
		state.counters["vs_grabsim_min"] = *std::min_element(ratios.begin(), ratios.end());
		state.counters["vs_grabsim_max"] = *std::max_element(ratios.begin(), ratios.end());
	}
	if (yard.rate() > 0 && cam.rate() > 0)
		state.counters["extra_us_per_frame"] = 1e6 / cam.rate() - 1e6 / yard.rate();
}
BENCHMARK(BM_PhoenixRoadFrames64KPaired)->Iterations(8)->UseRealTime();

BENCHMARK(BM_StageCameraRoadFrames)->DenseRange(0, 2)->ArgName("camera")->UseRealTime()->MinTime(2.0);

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
