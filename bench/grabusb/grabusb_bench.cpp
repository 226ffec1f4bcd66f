// 1 MiB frames per second from simulated cameras: through the grabbers and,
// as the yardstick of each, a bare libusb loop on the same device handle and
// the same stream in the same process. A USB3 Vision camera streams: its
// yardstick is a bare loop of usb_bulk_read calls (leader, payload,
// trailer) against grabiidc2 (streaming
// thread, register polls, frame events). An IIDC camera sends a frame when
// its request register is written: its yardstick is a bare loop of that
// request and one usb_bulk_read of the frame against grabiidcusb (bulk-read
// thread, counter polls, footer copy, frame events). Each grabber benchmark
// times its yardstick on its own camera and handle just before the grabber
// starts, and reports its frames per second ("frames_per_s") and their
// ratio to the yardstick's ("vs_bare").
//
// What limits all of them is the simulation's per-URB round trip through
// umockdev, so the ratio shows what a grabber adds per frame.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <usb.h>

#include <atomic>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "LIBUSB.h"
#include "grabiidc2.h"
#include "grabiidcusb.h"
#include "iidccam.h"
#include "u3vcam.h"
#include "usbsim.h"
#include "yardstick.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;
constexpr uint32_t kFrameBytes = kWidth * kHeight * 2;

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

// Frames per second of a bare loop of `read_frame` calls (false: the read
// failed, 0 returned) over about a second.
template <typename F>
double bare_rate(F &&read_frame)
{
	bool ok = true;
	const double seconds = zelobench::seconds_per_call(
		[&] {
			if (ok)
				ok = read_frame();
		},
		1.0);
	return ok ? 1.0 / seconds : 0;
}

// Puts the grabber's frames per second (the loop of `state` just timed)
// and their ratio to the bare loop's.
void set_rates(benchmark::State &state, double loop_seconds, double bare)
{
	const double rate = loop_seconds > 0 ? (double)state.iterations() / loop_seconds : 0;
	state.counters["frames_per_s"] = benchmark::Counter(rate);
	zelobench::set_ratio(state, "vs_bare", rate, bare);
}

// The camera's stream started as a bare host starts it: the stream's
// transfer sizes written, the stream enabled, the acquisition started
// (through the grabber's register calls, outside the timed loop).
void bare_start(rig &r)
{
	r.g->setup_streaminfo();
	r.g->setup_sicontrol(1);
	r.g->setup_acquisitionstart();
}

void bare_stop(rig &r)
{
	r.g->setup_acquisitionstop();
	r.g->setup_sicontrol(0);
}

// One frame of a USB3 Vision stream as a bare host reads it: the leader,
// the payload in the transfers the camera sends it in, the trailer.
class bareframe
{
public:
	explicit bareframe(usb_dev_handle *h) : m_h(h), m_frame(kFrameBytes), m_edge(1024) {}
	bool read()
	{
		if (usb_bulk_read(m_h, 0x83, m_edge.data(), (int)m_edge.size(), 1000) != (int)U3V_LEADERBYTES)
			return false;
		for (uint32_t at = 0; at < kFrameBytes;) {
			const int n = usb_bulk_read(m_h, 0x83, m_frame.data() + at, (int)(kFrameBytes - at), 1000);
			if (n <= 0)
				return false;
			at += (uint32_t)n;
		}
		return usb_bulk_read(m_h, 0x83, m_edge.data(), (int)m_edge.size(), 1000) == (int)U3V_TRAILERBYTES;
	}

private:
	usb_dev_handle *m_h;
	std::vector<char> m_frame, m_edge;
};

void BM_BareBulkRead(benchmark::State &state)
{
	rig r(false);
	bare_start(r);
	bareframe frame(r.g->get_transport()->get_handle());
	for (auto _ : state) {
		if (!frame.read()) {
			state.SkipWithError("short frame");
			break;
		}
	}
	bare_stop(r);
	state.counters["frames_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * (int64_t)kFrameBytes);
}

void grabber_stream(benchmark::State &state, bool nowait)
{
	rig r(nowait);
	double bare = 0;
	{
		bare_start(r);
		bareframe frame(r.g->get_transport()->get_handle());
		bare = bare_rate([&] { return frame.read(); });
		bare_stop(r);
	}
	if (bare <= 0) {
		state.SkipWithError("the bare loop lost a frame");
		return;
	}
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
	zelobench::stopwatch loop;
	for (auto _ : state) {
		while (r.frames.load() == seen)
			std::this_thread::yield();
		seen++;
	}
	const double seconds = loop.seconds();
	r.g->idle();
	r.g->wait_idle();
	r.g->close(1);
	set_rates(state, seconds, bare);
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

// The IIDC camera and its grabber, set up once per benchmark.
struct iidcrig {
	std::unique_ptr<iidccam> cam;
	std::unique_ptr<grabiidcusb> g;
	std::atomic<int> frames{ 0 };
	static constexpr uint32_t kFooterBytes = 32;

	iidcrig()
	{
		iidcsim_config c;
		c.model = "K30910-50U-50";
		c.serial = "BENCH3";
		c.width = kWidth;
		c.height = kHeight;
		c.footer = 0xE0000000u | kFooterBytes;
		cam.reset(new iidccam(c));
		cam->plug();
		tagLIBUSBINFO *list = nullptr;
		int count = 0;
		LIBUSB::gethandles(list, count);
		for (int i = 0; i < count; i++) {
			if (c.serial == list[i].serial)
				g.reset(new grabiidcusb(list[i]));
			else
				usb_close(list[i].handle);
		}
		if (g)
			g->initialize("");
		cam->clear_events();
	}
	~iidcrig()
	{
		g.reset();
		cam.reset();
	}
	static int callback(grabbase3 *, void *user, GRAB_CALLBACK_REASON reason, int32_t, void *)
	{
		if (reason & 1)
			static_cast<iidcrig *>(user)->frames++;
		return 0;
	}
};

void BM_BareIidcRequestRead(benchmark::State &state)
{
	iidcrig r;
	if (!r.g) {
		state.SkipWithError("no camera");
		return;
	}
	// The camera in its capturing state, then request and read, frame by
	// frame, as the grabber's thread does at the least.
	r.g->transit_to_capture_ready(1);
	usb_dev_handle *h = r.g->get_transport()->get_handle();
	const uint32_t bytes = kFrameBytes + iidcrig::kFooterBytes;
	std::vector<char> frame(bytes);
	for (auto _ : state) {
		uint32_t request = 0x40000001u;
		if (usb_control_msg(h, 0x40, 0x7F, 0x061C, 0xF0F0, reinterpret_cast<char *>(&request), 4, 1000) != 4) {
			state.SkipWithError("request refused");
			break;
		}
		if (usb_bulk_read(h, 0x81, frame.data(), (int)bytes, 1000) != (int)bytes) {
			state.SkipWithError("short frame");
			break;
		}
	}
	r.g->transit_to_capture_ready(0);
	state.counters["frames_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * (int64_t)kFrameBytes);
}

void BM_GrabiidcusbStream(benchmark::State &state)
{
	iidcrig r;
	if (!r.g) {
		state.SkipWithError("no camera");
		return;
	}
	double bare = 0;
	{
		r.g->transit_to_capture_ready(1);
		usb_dev_handle *h = r.g->get_transport()->get_handle();
		const uint32_t bytes = kFrameBytes + iidcrig::kFooterBytes;
		std::vector<char> frame(bytes);
		bare = bare_rate([&] {
			uint32_t request = 0x40000001u;
			return usb_control_msg(h, 0x40, 0x7F, 0x061C, 0xF0F0, reinterpret_cast<char *>(&request), 4, 1000) ==
				       4 &&
			       usb_bulk_read(h, 0x81, frame.data(), (int)bytes, 1000) == (int)bytes;
		});
		r.g->transit_to_capture_ready(0);
	}
	if (bare <= 0) {
		state.SkipWithError("the bare loop lost a frame");
		return;
	}
	r.g->set_streamtype(streamtype((streamtype_value)16));
	r.g->open();
	r.g->set_callback(&iidcrig::callback, &r);
	GRABAREA area = {};
	area.width = kWidth;
	area.height = kHeight;
	r.g->iidc_precapture(1);
	if (r.g->allocbuffer(area, 4, nullptr) != 1 || r.g->captureex(0) != 1) {
		state.SkipWithError("capture did not start");
		return;
	}
	int seen = r.frames.load();
	zelobench::stopwatch loop;
	for (auto _ : state) {
		while (r.frames.load() == seen)
			std::this_thread::yield();
		seen++;
	}
	const double seconds = loop.seconds();
	r.g->idle();
	r.g->wait_idle();
	r.g->close(1);
	set_rates(state, seconds, bare);
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * (int64_t)kFrameBytes);
}

} // namespace

BENCHMARK(BM_BareBulkRead)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grabiidc2Stream)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grabiidc2StreamNoWait)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareIidcRequestRead)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabiidcusbStream)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
	// The testbed before libusb's first look at the buses.
	usbsim::instance();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
