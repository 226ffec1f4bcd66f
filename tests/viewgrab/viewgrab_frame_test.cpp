// The grabber callback, frame delivery into the device's frames, and the
// capture buffer set-up of the grabber-backed view.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "fakedevice.h"
#include "fakegrabber.h"
#include "framebuffer.h"
#include "grabbridge.h"
#include "grabmsg.h"
#include "grabview.h"
#include "qMisc.h"
#include "qThreadCopyFrame.h"

namespace {

// A prepared view over a device of `frames` frames of 8 x 4 16-bit pixels.
struct capture {
	fakegrabber grabber;
	fakedevice device;
	grabview view;
	explicit capture(int frames = 4) : device(frames, 64)
	{
		view.initialize(&grabber, nullptr);
		EXPECT_EQ(1, view.open(&device));
		EXPECT_EQ(1, view.preparecapture(1, 0));
		EXPECT_EQ(1, view.attachbuffer(nullptr, frames, 0));
	}
	~capture() { view.close(0); }
	void start(int count)
	{
		int n = count;
		ASSERT_EQ(1, view.on_prepare_captureex(n));
		ASSERT_EQ(1, view.captureex(count));
	}
	// The grabber fills buffer b: the callback stamps it, the test runs the
	// copy the device would queue.
	void fill(int b)
	{
		grabber.filled.push_back(b);
		grabber.raise(0x1, b);
	}
};

TEST(ViewgrabCallback, ReasonsBecomeDeviceEvents)
{
	struct row {
		int reason;
		int index;
		int scheme;
		int options;
		int overflow_lost;
		std::vector<int> codes;
	};
	const row rows[] = {
		{ 0x1, 3, 1, 0, 0, { 1 + 3 * 65536 } },
		{ 0x1, 3, 13, 0, 0, { 13 + 3 * 65536 } },
		{ 0x1, 3, 7, 0, 0, {} },
		{ 0x2, 2, 1, 0, 0, { 2 + 2 * 65536 } },
		{ 0x2, 2, 1, 0x80, 0, {} },
		{ 0x4, 0, 1, 0, 0, { 4 } },
		{ 0x4, 0, 1, 0, 1, { 4, 3 } },
		{ 0x8, 0, 1, 0, 0, { 5 } },
		{ 0x20, 0, 1, 0, 0, { 3 } },
		{ 0x100, 0, 1, 0, 0, { 11 } },
		{ 0x200, 0, 1, 0, 0, { 12 } },
		{ 0x400, 0, 1, 0, 0, { 16 } },
		{ 0x800, 0, 1, 0, 0, { 17 } },
		{ 0x1000, 5, 1, 0, 0, { 18 + 5 * 65536 } },
		{ 0x2000, 0, 1, 0, 0, { 22 } },
		{ 0x4000, 0, 1, 0, 0, { 29 } },
		{ 0x8000, 0, 1, 0, 0, { 30 } },
		{ 0x10000, 0, 1, 0, 0, { 23 } },
		{ 0x20000, 6, 1, 0, 0, { 24 + 6 * 65536 } },
		{ 0x100000, 0, 1, 0, 0, { 27 } },
		{ 0x40, 0, 1, 0, 0, {} },
	};
	for (const row &r : rows) {
		fakegrabber grabber;
		fakedevice device;
		grabview view;
		view.initialize(&grabber, nullptr);
		view.m_grab_options = (uint8_t)(r.options | 0x20);
		ASSERT_EQ(1, view.open(&device));
		view.m_frameeventscheme = r.scheme;
		view.m_overflow_is_lost = r.overflow_lost;
		grabber.raise(r.reason, r.index);
		EXPECT_EQ(r.codes, device.codes) << std::hex << "reason 0x" << r.reason << " scheme " << r.scheme;
	}
}

// TRANSFER INFO LOST COUNT, by its own id beside FRAME COUNT, is the number
// of lost frames the grabber reported since the capture was prepared; an
// overflow counts when the family says it loses a frame.
TEST(ViewgrabCallback, LostCountIsTheGrabbersLostFrames)
{
	fakegrabber grabber;
	fakedevice device(4, 64);
	grabview view;
	view.initialize(&grabber, nullptr);
	view.expose(ZELO_IDPROP_TRANSFERINFOFRAMECOUNT, 0);
	view.expose(ZELO_IDPROP_TRANSFERINFOLOSTCOUNT, 0);
	view.m_grab_options = 0x20; // the callback is registered at open
	ASSERT_EQ(1, view.open(&device));
	ASSERT_EQ(1, view.preparecapture(1, 0));
	ASSERT_EQ(1, view.attachbuffer(nullptr, 4, 0));
	auto read = [&](int id) {
		double v = -1;
		EXPECT_EQ(1, view.get_propertyvalue(id, v, 0, 1)) << std::hex << id;
		return v;
	};
	for (int round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		int n = 0;
		ASSERT_EQ(1, view.on_prepare_captureex(n));
		EXPECT_EQ(0, read(ZELO_IDPROP_TRANSFERINFOLOSTCOUNT));
		view.m_overflow_is_lost = 0;
		grabber.raise(0x20, 0);
		grabber.raise(0x4, 0); // an overflow alone loses nothing
		grabber.raise(0x20, 0);
		view.m_overflow_is_lost = 1;
		grabber.raise(0x4, 0);
		EXPECT_EQ(3, read(ZELO_IDPROP_TRANSFERINFOLOSTCOUNT));
		EXPECT_EQ(0, read(ZELO_IDPROP_TRANSFERINFOFRAMECOUNT));
	}
	view.close(0);
}

TEST(ViewgrabDelivery, CaptureOfNDeliversExactlyNFramesThenCycleEnd)
{
	capture c(4);
	c.start(3);
	for (int b = 0; b < 5; b++)
		c.fill(b % 4);
	EXPECT_EQ(0, c.view.copy_frame()) << "the third frame ends the capture";
	EXPECT_EQ(3, c.device.frameends);
	EXPECT_EQ(1, c.device.cycleends);
	EXPECT_EQ(1, c.device.unreadable);
	EXPECT_EQ((std::vector<int>{ 0, 1, 2 }), c.device.attached);
	EXPECT_EQ(2, c.view.get_updated_frameindex(0));
	// Each device frame holds its capture buffer's copy.
	EXPECT_EQ(1, c.device.storage[64]);
	EXPECT_EQ(2, c.device.storage[2 * 64 + 63]);
}

TEST(ViewgrabDelivery, SequenceReportsEachCycleAndGoesOn)
{
	capture c(4);
	c.start(0);
	for (int b = 0; b < 4; b++)
		c.fill(b);
	EXPECT_EQ(1, c.view.copy_frame());
	EXPECT_EQ(4, c.device.frameends);
	EXPECT_EQ(1, c.device.cycleends);
	EXPECT_EQ(0, c.device.unreadable);
}

TEST(ViewgrabDelivery, SnapConfirmedInPlaceStopsAtTheCycleEnd)
{
	fakegrabber grabber;
	fakedevice device(4, 64);
	grabview view;
	view.initialize(&grabber, nullptr);
	ASSERT_EQ(1, view.open(&device));
	ASSERT_EQ(1, view.preparecapture(0, 0));
	void *frames[4] = { &device.storage[0], &device.storage[64], &device.storage[128], &device.storage[192] };
	ASSERT_EQ(1, view.attachbuffer(frames, 4, 0));
	int n = 0;
	ASSERT_EQ(1, view.on_prepare_captureex(n));
	ASSERT_EQ(1, view.captureex(0));
	for (int b = 0; b < 6; b++)
		grabber.filled.push_back(b % 4);
	int stop = 0;
	EXPECT_EQ(1, view.notify_frame_arrived(stop));
	EXPECT_EQ(1, stop);
	EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3 }), grabber.confirmed);
	EXPECT_EQ(4, device.frameends);
	EXPECT_EQ(1, device.cycleends);
	EXPECT_EQ(1, device.unreadable);
	EXPECT_EQ(3, view.get_updated_frameindex(0));
	view.close(0);
}

// A copy that fails is not delivered: its failure goes to the wait, or,
// when the grabber no longer holds the frame (no capture buffer for it: it
// went back or was written over), the frame is a lost one, counted and
// reported as the grabber's lost frames are. The frames after it are
// delivered.
TEST(ViewgrabDelivery, FailedCopiesAreReportedNotDelivered)
{
	const struct {
		int copy;
		std::vector<int> errors, codes;
		int lost;
	} cases[] = {
		{ ZELOERR_NOMEMORY, { ZELOERR_NOMEMORY }, {}, 0 },
		{ ZELOERR_UNREACH, {}, { 3 }, 1 },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(std::to_string(k.copy));
		capture c(4);
		zelo_property *lostcount = c.view.expose(ZELO_IDPROP_TRANSFERINFOLOSTCOUNT, 0);
		c.start(0);
		c.grabber.copy_result = k.copy;
		c.fill(0);
		EXPECT_EQ(1, c.view.copy_frame());
		EXPECT_EQ(0, c.device.frameends);
		EXPECT_EQ(k.errors, c.device.errors);
		// Besides the filled buffer's report (1).
		std::vector<int> codes;
		for (int code : c.device.codes) {
			if (code != 1)
				codes.push_back(code);
		}
		EXPECT_EQ(k.codes, codes);
		EXPECT_EQ(1, c.device.released);
		EXPECT_EQ(-1, c.view.get_updated_frameindex(0));
		c.view.on_update_properties();
		EXPECT_EQ(k.lost, lostcount->get_value(0));
		// The next frame is delivered.
		c.grabber.copy_result = 1;
		c.fill(1);
		EXPECT_EQ(1, c.view.copy_frame());
		EXPECT_EQ(1, c.device.frameends);
		EXPECT_EQ(k.errors, c.device.errors);
	}
}

TEST(ViewgrabDelivery, FailedDeviceBufferCopyIsMarkedDelayed)
{
	capture c(4);
	framebuffer frames;
	ASSERT_GT(frames.alloc(64, 4, 0, 0, 0), 0);
	c.view.m_frameset = &frames;
	c.view.expose(ZELO_IDPROP_DEVICEBUFFERMODE, 2);
	c.start(0);
	c.grabber.copy_result = ZELOERR_NOCONNECTION;
	c.fill(3);
	EXPECT_EQ(1, c.view.copy_frame());
	BUFFERSTATUS status = 0;
	ASSERT_TRUE(frames.get_buffer_status(0, status));
	EXPECT_EQ(0x20000003, status);
	EXPECT_EQ(std::vector<int>{ 3 }, c.grabber.confirmed) << "the postponed buffer goes back to the grabber";
	EXPECT_EQ(std::vector<int>{ ZELOERR_DELAYEDFRAME }, c.device.errors);
	EXPECT_EQ(0, c.device.frameends);

	// After capture the postponed frame is reloaded from the camera.
	c.view.reload_needed = 1;
	c.grabber.copy_result = 1;
	EXPECT_EQ(1, c.view.reload_devicebuffer());
	ASSERT_TRUE(frames.get_buffer_status(0, status));
	EXPECT_EQ(0x10000003, status);
	EXPECT_EQ(1, c.device.reloads);
	EXPECT_EQ(1, c.view.reload_devicebuffer()) << "nothing left to reload";
	EXPECT_EQ(1, c.device.reloads);
	c.view.m_frameset = nullptr;
}

TEST(ViewgrabDelivery, NoTargetMeansNoHeaderCheckButTheFrameCounts)
{
	capture c(4);
	c.view.qvt = 1;
	c.start(0);
	c.device.give_targets = false;
	c.fill(0);
	EXPECT_EQ(1, c.view.copy_frame());
	EXPECT_EQ(0, c.view.qvt_checks);
	EXPECT_TRUE(c.grabber.copied.empty());
	EXPECT_EQ(0, c.view.get_updated_frameindex(0));
	c.device.give_targets = true;
	c.fill(1);
	EXPECT_EQ(1, c.view.copy_frame());
	EXPECT_EQ(1, c.view.qvt_checks);
	EXPECT_EQ(2, c.device.frameends);
}

TEST(ViewgrabDelivery, HeaderSizeBeyondTheFrameIsAnInvalidImage)
{
	capture c(4);
	framebuffer frames;
	ASSERT_GT(frames.alloc(64, 4, 0, 0, 0), 0);
	c.view.m_frameset = &frames;
	c.view.qvt = 1;
	c.start(0);
	// The copy writes the buffer index into every byte: buffer 1 claims a
	// frame of 0x01010101 bytes, buffer 0 one of 0 bytes.
	c.fill(1);
	EXPECT_EQ(1, c.view.copy_frame());
	EXPECT_EQ(std::vector<int>{ 21 }, std::vector<int>(c.device.codes.end() - 1, c.device.codes.end()));
	EXPECT_EQ(0, c.device.frameends);
	c.fill(0);
	EXPECT_EQ(1, c.view.copy_frame());
	EXPECT_EQ(1, c.device.frameends);
	c.view.m_frameset = nullptr;
}

TEST(ViewgrabDelivery, CopyThreadRunsQueuedCopies)
{
	capture c(4);
	c.start(2);
	c.fill(0);
	c.fill(1);
	int index = 0;
	ASSERT_NE(nullptr, c.view.append_copyframe(index));
	// The run ends the capture; the thread asks the device to idle (the
	// bound only keeps a broken run from hanging).
	for (int i = 0; i < 5000 && c.device.idles == 0; i++)
		qMisc::sleep(2);
	c.view.wait_copyframe();
	EXPECT_EQ(2, c.device.frameends);
	EXPECT_EQ(1, c.device.idles);
}

// Direct copies a family view queues (no view of the kit queues one): the
// grabber copies each from its capture-buffer address into the target with
// the copy area, each is reported (15) and so is the end of the run (14); a
// run whose last frame ends the capture idles the device, and a calibration
// failure is reported and idles it too.
TEST(ViewgrabDelivery, DirectCopiesGoThroughTheGrabberWithTheCopyArea)
{
	struct directgrabber : fakegrabber {
		std::vector<std::string> direct;
		int copy_frame_direct(void *dst, int rowbytes, void *src, int left, int top, int width,
				      int height) override
		{
			char text[160];
			snprintf(text, sizeof text, "%p %d %p %d %d %d %d", dst, rowbytes, src, left, top, width, height);
			direct.push_back(text);
			return 1;
		}
	};
	struct row {
		const char *what;
		int end_on_call;	// the frame hook's call that ends the capture (0: none)
		int result;		// else what the last frame's hook answers
		int idles;
		std::vector<int> errors;
	} rows[] = {
		{ "two frames", 0, 1, 0, {} },
		{ "the last frame ends the capture", 2, 1, 1, {} },
		{ "a failed calibration", 0, (int)ZELOERR_FAILCALIBRATION, 1, { (int)ZELOERR_FAILCALIBRATION } },
		{ "another failure", 0, (int)ZELOERR_NOMEMORY, 0, { (int)ZELOERR_NOMEMORY } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		struct answering : grabview {
			int last = 1, calls = 0;
			int process_copied_frame(void *frame) override
			{
				const int a = grabview::process_copied_frame(frame);
				return ++calls == 2 && last != 1 ? last : a;
			}
		};
		// The end of a run is counted where the copy thread reports it.
		struct rundevice : fakedevice {
			using fakedevice::fakedevice;
			std::atomic<int> runs{ 0 };
			void do_callback(int code) override
			{
				fakedevice::do_callback(code);
				if (code == 14)
					runs++;
			}
		};
		directgrabber grabber;
		rundevice device(2, 64);
		answering view;
		view.initialize(&grabber, nullptr);
		ASSERT_TRUE(start_capture(view, &device, 2, 2));
		view.end_on_call = r.end_on_call;
		view.last = r.result;
		char targets[2][64] = {}, sources[2][64] = {};
		device.codes.clear();
		// The thread held while the first copy is queued: both copies
		// are one run.
		view.m_copyframe_thread->enable_copyframe(0);
		ASSERT_EQ(1, view.append_copyframedirect(targets[0], sources[0]));
		view.wait_copyframe();
		view.m_copyframe_thread->enable_copyframe(1);
		ASSERT_EQ(1, view.append_copyframedirect(targets[1], sources[1]));
		// The bound only keeps a broken run from hanging; the wait then
		// covers the rest of the run.
		for (int i = 0; i < 5000 && device.runs.load() == 0; i++)
			qMisc::sleep(2);
		view.wait_copyframe();
		std::vector<std::string> expected;
		for (int f = 0; f < 2; f++) {
			char text[160];
			snprintf(text, sizeof text, "%p %d %p %d %d %d %d", (void *)targets[f], view.m_copy_rowbytes,
				 (void *)sources[f], 0, 0, view.m_copy_width, view.m_copy_height);
			expected.push_back(text);
		}
		EXPECT_EQ(expected, grabber.direct);
		std::vector<int> reports;
		for (int code : device.codes)
			if (code == 14 || code == 15)
				reports.push_back(code);
		EXPECT_EQ((std::vector<int>{ 15, 15, 14 }), reports);
		EXPECT_EQ(r.idles, device.idles.load());
		EXPECT_EQ(r.errors, device.errors);
		view.close(0);
	}
}

// The grabber runs before the view enables its copy thread: a short snap
// may fill all its buffers in between, and the runs their reports queue
// are refused. Enabling the thread runs them; else no frame is copied and
// the snap never ends.
TEST(ViewgrabDelivery, CopiesQueuedAsTheGrabberStartsRunOnceTheThreadIsEnabled)
{
	struct earlygrabber : fakegrabber {
		grabview *view = nullptr;
		int captureex(int n) override
		{
			const int r = fakegrabber::captureex(n);
			for (int b : { 0, 1 }) {
				filled.push_back(b);
				raise(0x1, b);
			}
			int index = 0;
			EXPECT_NE(nullptr, view->append_copyframe(index)); // as the device does on each report
			return r;
		}
	};
	earlygrabber grabber;
	fakedevice device(4, 64);
	grabview view;
	grabber.view = &view;
	view.initialize(&grabber, nullptr);
	ASSERT_EQ(1, view.open(&device));
	ASSERT_EQ(1, view.preparecapture(1, 0));
	ASSERT_EQ(1, view.attachbuffer(nullptr, 4, 0));
	int n = 2;
	ASSERT_EQ(1, view.on_prepare_captureex(n));
	ASSERT_EQ(1, view.captureex(2));
	for (int i = 0; i < 5000 && device.idles == 0; i++)
		qMisc::sleep(2);
	view.wait_copyframe();
	EXPECT_EQ(2, device.frameends);
	EXPECT_EQ(1, device.idles);
	view.close(0);
}

// A run that ends the capture stops the device before the run counts as
// ended: the application's stop, which waits for the run, is never
// followed by the run's own stop (that one would end the next capture).
TEST(ViewgrabDelivery, ARunThatEndsTheCaptureHasStoppedTheDeviceWhenItEnds)
{
	// The device's stop holds until the test lets it go.
	struct heldstop : fakedevice {
		std::mutex m;
		std::condition_variable changed;
		bool entered = false, release = false;
		int call_idle_internally(int flag) override
		{
			std::unique_lock<std::mutex> l(m);
			entered = true;
			changed.notify_all();
			changed.wait_for(l, std::chrono::seconds(60), [this] { return release; });
			return fakedevice::call_idle_internally(flag);
		}
	};
	fakegrabber grabber;
	heldstop device;
	grabview view;
	view.initialize(&grabber, nullptr);
	ASSERT_TRUE(start_capture(view, &device, 4, 2));
	for (int b : { 0, 1 }) {
		grabber.filled.push_back(b);
		grabber.raise(0x1, b);
	}
	int index = 0;
	ASSERT_NE(nullptr, view.append_copyframe(index));
	{
		std::unique_lock<std::mutex> l(device.m);
		ASSERT_TRUE(device.changed.wait_for(l, std::chrono::seconds(60), [&] { return device.entered; }));
	}
	// The run is stopping the device: it has not ended yet.
	EXPECT_NE(0, view.m_copyframe_thread->wait_copyframe(0));
	{
		std::lock_guard<std::mutex> l(device.m);
		device.release = true;
	}
	device.changed.notify_all();
	EXPECT_EQ(0, view.wait_copyframe());
	EXPECT_EQ(1, device.idles);
	EXPECT_EQ(2, device.frameends);
	view.close(0);
}

// Grabber messages as a grabber module receives them: the copy request is
// kept byte for byte, everything else succeeds.
std::vector<unsigned char> g_copyrequest;

_graberr record_copyrequest(_grabbase *, _grabmsg *message)
{
	const int32_t *words = reinterpret_cast<const int32_t *>(message);
	if (words[1] == 0x1A50) {
		const unsigned char *bytes = reinterpret_cast<const unsigned char *>(message);
		g_copyrequest.assign(bytes, bytes + words[0]);
	}
	return 1;
}

TEST(ViewgrabDelivery, CopyRequestLayout)
{
	struct footerview : grabview {
		int get_append_footerinfo(int &a, int &b) override
		{
			a = 24;
			b = 40;
			return 1;
		}
	};
	grabbridge bridge(record_copyrequest, 0, nullptr);
	footerview view;
	view.streamword = 16 | 0x5000000;
	view.initialize(&bridge, nullptr);
	ASSERT_EQ(1, view.attachbuffer(nullptr, 3, 0));
	alignas(8) char frame[64];
	g_copyrequest.clear();
	view.do_copy_frame(frame, 7, 2, 0);
	ASSERT_EQ(80u, g_copyrequest.size());
	auto word = [](int offset) {
		int32_t v;
		memcpy(&v, &g_copyrequest[offset], 4);
		return v;
	};
	void *dst = nullptr;
	memcpy(&dst, &g_copyrequest[8], sizeof(dst));
	EXPECT_EQ(80, word(0));
	EXPECT_EQ(0x1A50, word(4));
	EXPECT_EQ(frame, dst);
	EXPECT_EQ(8, word(16)) << "rotated stream: row bytes of the copy height";
	EXPECT_EQ(2, word(20));
	EXPECT_EQ(0, word(24));
	EXPECT_EQ(0, word(28));
	EXPECT_EQ(8, word(32));
	EXPECT_EQ(4, word(36));
	EXPECT_EQ(16 | 0x5000000, word(44));
	EXPECT_EQ(24, word(60));
	EXPECT_EQ(40, word(64));
	void *footer = &frame;
	memcpy(&footer, &g_copyrequest[72], sizeof(footer));
	EXPECT_EQ(nullptr, footer);
}

TEST(ViewgrabDelivery, SpotNoiseKeepsTheSmallerOfTwoRawFrames)
{
	struct spotview : grabview {
		void enable(int wanted)
		{
			m_spotnoise_enabled = 1;
			m_spotnoise_wanted = wanted;
		}
	};
	fakegrabber grabber;
	spotview view;
	view.initialize(&grabber, nullptr);
	int count = 0;
	// The image geometry serves the reduction alone: without it a view that
	// cannot read it still captures.
	EXPECT_EQ(1, view.on_prepare_captureex(count));
	view.enable(2);
	EXPECT_EQ(ZELOERR_UNREACH, view.on_prepare_captureex(count)) << "the image geometry is unreadable";
	view.expose(ZELO_IDPROP_IMAGEWIDTH, 4);
	view.expose(ZELO_IDPROP_IMAGEHEIGHT, 2);
	view.expose(ZELO_IDPROP_IMAGEROWBYTES, 8);
	view.expose(ZELO_IDPROP_IMAGEFRAMEBYTES, 16);
	view.expose(ZELO_IDPROP_IMAGEPIXELTYPE, 2);
	ASSERT_EQ(1, view.on_prepare_captureex(count));

	const std::vector<uint16_t> raw[] = {
		{ 10, 20, 30, 40, 50, 60, 70, 80 },
		{ 15, 15, 35, 35, 5, 65, 65, 90 },
		{ 20, 10, 20, 40, 6, 6, 70, 80 },
	};
	const std::vector<uint16_t> delivered[] = {
		raw[0],
		{ 10, 15, 30, 35, 5, 60, 65, 80 },
		{ 15, 10, 20, 35, 5, 6, 65, 80 },
	};
	for (int i = 0; i < 3; i++) {
		std::vector<uint16_t> frame = raw[i];
		EXPECT_EQ(1, view.process_copied_frame(frame.data()));
		EXPECT_EQ(delivered[i], frame) << "frame " << i;
	}
	view.process_on_captureend();
}

TEST(ViewgrabBuffers, CountFromFrameSizeAndBudget)
{
	struct row {
		int width, height; // 16-bit pixels
		int direct;
		int count;
		int expected;
		int ring = 0; // the views that cap a set by their ring frame count (option 0x20): its count
	};
	const row rows[] = {
		{ 1024, 1024, 0, 0, 20 }, // 2 MB: 31 by the budget, 20 for a large set
		{ 2048, 2048, 0, 0, 7 }, // 8 MB
		{ 3840, 4096, 0, 0, 3 }, // 30 MB: 2 by the budget, at least 3
		{ 640, 1024, 0, 0, 20 },
		{ 16, 16, 0, 12, 10 },
		{ 16, 16, 0, 5, 5 },
		{ 16, 16, 1, 12, 100 },
		{ 16, 16, 1, 20000, 10000 },
		// Capped at 100 rings instead of the 10 or 20 of a large set.
		{ 1024, 1024, 0, 0, 31, 10 },
		{ 16, 16, 0, 0, 200, 2 },
		{ 16, 16, 0, 12, 12, 2 },
		{ 16, 16, 0, 2, 3, 2 },
	};
	for (const row &r : rows) {
		fakegrabber grabber;
		grabview view;
		view.initialize(&grabber, nullptr);
		view.width = r.width;
		view.height = r.height;
		view.direct = r.direct;
		if (r.ring > 0) {
			view.m_option |= 0x20;
			view.set_zeloframecount(r.ring);
		}
		ASSERT_EQ(1, view.attachbuffer(nullptr, r.count, 0));
		EXPECT_EQ(r.expected, grabber.last_alloc_count) << r.width << "x" << r.height << " count " << r.count;
	}
}

TEST(ViewgrabBuffers, UserSetCountGrabSpecLimitAndRefusal)
{
	fakegrabber grabber;
	grabview view;
	view.initialize(&grabber, nullptr);
	view.width = 1024;
	view.height = 1024;
	view.expose(ZELO_IDPROP_PRIMARYBUFFERMODE, 3, ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
	view.expose(ZELO_IDPROP_PRIMARYBUFFERCOUNT, 7);
	ASSERT_EQ(1, view.attachbuffer(nullptr, 0, 0));
	EXPECT_EQ(7, grabber.last_alloc_count);

	fakegrabber limited;
	limited.spec.word[13] = 4;
	grabview small;
	small.initialize(&limited, nullptr);
	ASSERT_EQ(1, small.attachbuffer(nullptr, 0, 0));
	EXPECT_EQ(4, limited.last_alloc_count);

	int count = 0;
	limited.alloc_result = ZELOERR_NOMEMORY;
	EXPECT_EQ(ZELOERR_NOMEMORY, small.attachbuffer(nullptr, 0, 0));
	ASSERT_EQ(1, small.getvalue_framecount(count));
	EXPECT_EQ(4, count) << "a refused allocation keeps the set in place";

	limited.excluded = 1;
	EXPECT_EQ(ZELOERR_EXCLUDED, small.attachbuffer(nullptr, 0, 0));
}

// The allocation hands the grabber the copy area beside the main one for the
// streams it converts with a copy object chosen then: packed 12-bit rows it
// hands on packed, and binning on the host; the other streams take the form
// with one area.
TEST(ViewgrabBuffers, StreamsConvertedByTheGrabberGetTheCopyArea)
{
	struct row {
		const char *what;
		uint32_t word;
		int64_t grabout; // the stream the grabber hands on (-1 the same)
		int digital, horz, vert;
		int form; // 1 one area, 2 main and copy area
	} const rows[] = {
		{ "16 bits", 0x10, -1, 0, 0, 0, 1 },
		{ "packed 12 bits", 0x320C, -1, 0, 0, 0, 2 },
		{ "packed 12 bits the grabber unpacks", 0x320C, 0x10, 0, 0, 0, 1 },
		{ "packed 12 bits in 16-bit words", 0x330C, -1, 0, 0, 0, 1 },
		{ "two taps, 12 bits", 0x0020310C, -1, 0, 0, 0, 2 },
		{ "two taps, packed", 0x0028320C, -1, 0, 0, 0, 2 },
		{ "other taps, 12 bits", 0x0080310C, -1, 0, 0, 0, 1 },
		{ "other taps, packed", 0x0080320C, -1, 0, 0, 0, 2 },
		{ "binning 2 x 1", 0x10, -1, 1, 2, 1, 2 },
		{ "binning 1 x 2", 0x10, -1, 1, 1, 2, 2 },
		{ "binning 1 x 1", 0x10, -1, 1, 1, 1, 1 },
		{ "binning factors, not binned", 0x10, -1, 0, 2, 2, 1 },
	};
	for (const row &r : rows) {
		fakegrabber grabber;
		grabber.grabout_word = r.grabout < 0 ? r.word : r.grabout;
		grabview view;
		view.initialize(&grabber, nullptr);
		view.streamword = r.word;
		view.digitalbinning = r.digital;
		view.binning_horz = r.horz;
		view.binning_vert = r.vert;
		ASSERT_EQ(1, view.attachbuffer(nullptr, 0, 0)) << r.what;
		EXPECT_EQ(r.form, grabber.last_alloc_form) << r.what;
	}
}

TEST(ViewgrabBuffers, RotatedStreamSwapsCopyLines)
{
	struct row {
		uint32_t word;
		int a, b, rowbytes;
	};
	const row rows[] = {
		{ 16, 8, 4, 16 },
		{ 16 | 0x5000000, 4, 8, 8 },
		{ 8 | 0x7000000, 4, 8, 4 },
	};
	for (const row &r : rows) {
		fakegrabber grabber;
		grabview view;
		view.initialize(&grabber, nullptr);
		view.streamword = r.word;
		ASSERT_EQ(1, view.attachbuffer(nullptr, 3, 0));
		EXPECT_EQ(r.a, view.m_copy_linecount_a) << std::hex << r.word;
		EXPECT_EQ(r.b, view.m_copy_linecount_b) << std::hex << r.word;
		EXPECT_EQ(r.rowbytes, view.m_copy_rowbytes) << std::hex << r.word;
	}
}

TEST(ViewgrabBuffers, ApplicationFramesAreAttached)
{
	fakegrabber grabber;
	grabview view;
	view.initialize(&grabber, nullptr);
	std::vector<char> memory(4 * 64);
	void *frames[4] = { &memory[0], &memory[64], &memory[128], &memory[192] };
	ASSERT_EQ(1, view.attachbuffer(frames, 4, 0));
	EXPECT_EQ(3, grabber.last_alloc_form);
	EXPECT_EQ(4, grabber.last_alloc_count);
	EXPECT_EQ(1, view.releasebuffer());
	int count = 0;
	EXPECT_EQ(ZELOERR_NOTREADY, view.getvalue_framecount(count));
	EXPECT_EQ(1, view.releasebuffer()) << "a second release still reaches the grabber";
}

} // namespace
