// 1 MiB frames per second from a simulated USB3 Vision camera: through the
// grabber (streaming thread, register polls, frame events) and, as the
// yardstick, a bare usb_bulk_read loop on the same device handle and the
// same stream in the same process. The grabber's benchmarks report their
// ratio to the yardstick ("vs_bare"), which runs first.
//
// The simulated camera sends a frame whenever one is asked for; what limits
// both is the simulation's per-URB round trip through umockdev, so the ratio
// shows what the grabber adds per frame.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <usb.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "LIBUSB.h"
#include "grabiidc2.h"
#include "u3vcam.h"
#include "usbsim.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;
constexpr uint32_t kFrameBytes = kWidth * kHeight * 2;

double g_barerate = 0;

// One camera and its grabber, set up once per benchmark.
struct rig {
	std::unique_ptr<u3vcam> cam;
	std::unique_ptr<grabiidc2> g;
	std::atomic<int> frames{ 0 };

	explicit rig(bool nowait)
	{
		u3vcam_config c;
		c.imagebytes = kFrameBytes;
		if (nowait)
			c.transfermode = 1u << 29;
		usbsim_spec s;
		s.pid = 0x1429;
		s.serial = nowait ? "BENCH2" : "BENCH1";
		cam.reset(new u3vcam(s, c));
		cam->plug();
		tagLIBUSBINFO *list = nullptr;
		int count = 0;
		LIBUSB::gethandles(list, count);
		g.reset(new grabiidc2);
		for (int i = 0; i < count; i++) {
			if (s.serial == list[i].serial)
				g->setup(list[i]);
			else
				usb_close(list[i].handle);
		}
		g->initialize("");
		// No URB of the stream is recorded while it runs.
		cam->clear_events();
	}
	~rig()
	{
		g.reset();
		cam.reset();
	}
	static int callback(grabbase3 *, void *user, GRAB_CALLBACK_REASON reason, int32_t, void *)
	{
		if (reason & 1)
			static_cast<rig *>(user)->frames++;
		return 0;
	}
};

void BM_BareBulkRead(benchmark::State &state)
{
	rig r(false);
	r.g->setup_acquisitionstart();
	usb_dev_handle *h = r.g->get_transport()->get_handle();
	std::vector<char> frame(kFrameBytes);
	for (auto _ : state) {
		const int n = usb_bulk_read(h, 0x83, frame.data(), (int)kFrameBytes, 1000);
		if (n != (int)kFrameBytes) {
			state.SkipWithError("short frame");
			break;
		}
	}
	r.g->setup_acquisitionstop();
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * (int64_t)kFrameBytes);
}

void grabber_stream(benchmark::State &state, bool nowait)
{
	rig r(nowait);
	r.g->set_streamtype(streamtype((streamtype_value)16));
	r.g->open();
	r.g->set_callback(&rig::callback, &r);
	GRABAREA area = {};
	area.width = kWidth;
	area.height = kHeight;
	if (r.g->allocbuffer(area, 4, nullptr) != 1 || r.g->captureex(0) != 1) {
		state.SkipWithError("capture did not start");
		return;
	}
	int seen = r.frames.load();
	for (auto _ : state) {
		while (r.frames.load() == seen)
			std::this_thread::yield();
		seen++;
	}
	r.g->idle();
	r.g->wait_idle();
	r.g->close(1);
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * (int64_t)kFrameBytes);
}

void BM_Grabiidc2Stream(benchmark::State &state)
{
	grabber_stream(state, false);
}

void BM_Grabiidc2StreamNoWait(benchmark::State &state)
{
	grabber_stream(state, true);
}

// Frames per second of a finished run, for the ratio.
class ratio_reporter : public benchmark::ConsoleReporter
{
public:
	ratio_reporter() : ConsoleReporter(OO_Tabular) {}
	void ReportRuns(const std::vector<Run> &runs) override
	{
		std::vector<Run> out = runs;
		for (Run &run : out) {
			const double seconds = run.real_accumulated_time;
			const double rate = seconds > 0 ? run.iterations / seconds : 0;
			if (run.run_name.function_name == "BM_BareBulkRead")
				g_barerate = rate;
			else if (g_barerate > 0)
				run.counters["vs_bare"] = benchmark::Counter(rate / g_barerate);
			run.counters["frames_per_s"] = benchmark::Counter(rate);
		}
		ConsoleReporter::ReportRuns(out);
	}
};

} // namespace

BENCHMARK(BM_BareBulkRead)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grabiidc2Stream)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grabiidc2StreamNoWait)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
	// The testbed before libusb's first look at the buses.
	usbsim::instance();
	benchmark::Initialize(&argc, argv);
	ratio_reporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
