// grabiidcusb's capture and its bulk-read thread against the simulated IIDC
// camera (no USB): requests per poll, snaps, empty reads, recovery with and
// without reading the frame again, the calibration modes, a camera that
// stops answering its frame counter or never reaches its capture state,
// footers larger than the view's entries, transfers larger than the capture
// buffers, the resident thread, and start and stop in a loop.
#include <gtest/gtest.h>

#include "iidctest.h"
#include "qThreadBulkRead.h"

using namespace iidctest;

namespace {

constexpr uint32_t CSR = 0xF0F00000u;
constexpr uint32_t REG_STATE = CSR + 0x634;
constexpr uint32_t REG_REQUEST = CSR + 0x61C;

iidcsim_config camera(const std::string &model, uint16_t bcd = 0x0100)
{
	iidcsim_config c;
	c.model = model;
	c.bcddevice = bcd;
	return c;
}

// A grabber with capture buffers of width x height 16-bit pixels.
class session
{
public:
	explicit session(const iidcsim_config &c, int method = 1, int buffers = 4, int width = 64, int height = 8)
		: u(c, true, method), g(*u.g)
	{
		g.set_streamtype(streamtype((streamtype_value)16));
		g.open();
		ev.framebytes = width * height * 2;
		g.set_callback(&events::callback, &ev);
		GRABAREA area = {};
		area.width = width;
		area.height = height;
		allocated = g.allocbuffer(area, buffers, nullptr);
	}
	~session()
	{
		stop();
		g.close(1);
	}
	session(const session &) = delete;
	session &operator=(const session &) = delete;

	int start(int count, bool sequence)
	{
		g.iidc_precapture(sequence ? 1 : 0);
		g.set_framepercycle(count);
		return g.captureex(count);
	}
	void stop()
	{
		g.idle();
		g.wait_idle();
	}
	int frames() { return ev.count(GRAB_CALLBACK_FRAMEREADY); }
	bool wait_frames(int n) { return eventually([&] { return frames() >= n; }); }
	bool wait_finished()
	{
		return eventually([&] { return !g.get_thread()->is_running(); });
	}

	usbgrabber u;
	grabiidcusb &g;
	events ev;
	int allocated = 0;
};

TEST(BulkRead, ReadyFramesRequestedBeforeTheNextPoll)
{
	struct row
	{
		int method;	// 1: one frame per poll
		int requests;
	} const rows[] = { { 2, 3 }, { 1, 1 } };
	for (const row &r : rows) {
		iidcsim_config c = camera("K30910-50U-50");
		c.freerunning = false;
		session s(c, r.method);
		ASSERT_EQ(1, s.allocated);
		s.u.camera.add_frames(3);
		s.u.camera.clear_log();
		ASSERT_EQ(1, s.start(0, true));
		ASSERT_TRUE(s.wait_frames(3)) << "method " << r.method;
		s.stop();
		// From the poll before the first request to the next poll.
		const std::vector<iidcsim::transfer> log = s.u.camera.log();
		size_t first = 0;
		while (first < log.size() && !(log[first].kind == 'w' && log[first].address == REG_REQUEST))
			first++;
		ASSERT_LT(first, log.size());
		int requests = 0;
		for (size_t i = first; i < log.size(); i++) {
			if (log[i].kind == 'r' && log[i].address == REG_STATE)
				break;
			requests += log[i].kind == 'w' && log[i].address == REG_REQUEST && log[i].value == 0x40000001u;
		}
		EXPECT_EQ(r.requests, requests) << "method " << r.method;
		EXPECT_EQ(3, s.frames());
	}
}

TEST(BulkRead, SnapOfFiveEndsAtBufferFourWithFooters)
{
	session s(camera("K30910-50U-50"), 1, 3);
	ASSERT_EQ(1, s.allocated);
	std::vector<std::vector<uint8_t>> entries(5, std::vector<uint8_t>(16, 0));
	void *pointers[5];
	for (int i = 0; i < 5; i++)
		pointers[i] = entries[i].data();
	ASSERT_EQ(1, s.g.attach_footerbuffer(pointers, 5, 4, 16));
	ASSERT_EQ(1, s.start(5, false));
	ASSERT_TRUE(s.wait_finished());
	EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3, 4 }), s.ev.args(GRAB_CALLBACK_FRAMEREADY));
	EXPECT_EQ(5, s.u.camera.frames_sent());
	for (int k = 0; k < 5; k++) {
		EXPECT_TRUE(is_image(s.ev.frames[k], k)) << k;
		const std::vector<uint8_t> f = iidcsim::footer(k, 32);
		EXPECT_TRUE(std::equal(entries[k].begin(), entries[k].end(), f.begin())) << k;
	}
	// The newest filled buffer.
	int rowbytes = 0;
	void *newest = s.g.lock_capture_buffer(-1, rowbytes);
	s.g.unlock_capture_buffer();
	void *second = s.g.lock_capture_buffer(1, rowbytes);
	s.g.unlock_capture_buffer();
	EXPECT_EQ(second, newest);
	EXPECT_EQ(128, rowbytes);
	s.stop();
	EXPECT_EQ(0, s.g.var().stoprequest.load());
	EXPECT_EQ(0, s.g.var().capturing.load());
}

// Cameras of flag 0x10 show their capture readiness in register 0x11A0.
TEST(BulkRead, CaptureReadinessByItsOwnRegister)
{
	session s(camera("K30910-36U", 0x1050));
	ASSERT_EQ(0x5B, s.g.var().flags);
	s.u.camera.clear_log();
	ASSERT_EQ(1, s.start(2, false));
	ASSERT_TRUE(s.wait_finished());
	EXPECT_EQ(2, s.frames());
	EXPECT_GT(s.u.camera.count('r', CSR + 0x11A0), 0);
}

TEST(BulkRead, EmptyReadsFailAFrame)
{
	struct row
	{
		uint8_t flags;
		int empty;
		int lost;
	} const rows[] = { { 0, 2, 0 }, { 0, 3, 1 }, { 0x08, 1, 1 } };
	for (const row &r : rows) {
		session s(camera("K30910-50U-50"));
		s.g.var().flags |= r.flags;
		s.u.camera.empty_reads(r.empty);
		ASSERT_EQ(1, s.start(0, true));
		ASSERT_TRUE(s.wait_frames(2)) << r.empty;
		s.stop();
		EXPECT_EQ(r.lost, s.ev.count(GRAB_CALLBACK_LOSTFRAME)) << "flags " << (int)r.flags << " empty " << r.empty;
		EXPECT_GE(s.ev.count(GRAB_CALLBACK_FRAMEREADY), 2);
		// Frames came after the lost one: the stop leaves the camera
		// connected.
		EXPECT_NE(_var_grabiidcusb::CONNECTION_LOST, s.g.var().connection.load());
		uint32_t v = 0;
		EXPECT_EQ(1, s.g.iidc_regread(0x400, v));
		if (!r.lost) {
			EXPECT_TRUE(is_image(s.ev.frames[0], 0));
		}
	}
}

// A transfer that times out on a camera with recovery: nothing is reset
// before the transfer has timed out; a camera that reads the frame
// again after the reset delivers it, the other drops it and goes on.
TEST(BulkRead, RecoveryWaitsThenRereadsOrDrops)
{
	struct row
	{
		const char *model;
		int firstimage;
		int lost;
	} const rows[] = { { "K30910-50U-54", 0, 0 }, { "K43896-23", 1, 1 } };
	for (const row &r : rows) {
		session s(camera(r.model));
		ASSERT_EQ(1, s.g.var().recovery) << r.model;
		s.u.camera.stream_timeouts(1);
		s.u.camera.clear_log();
		ASSERT_EQ(1, s.start(0, true));
		ASSERT_TRUE(s.wait_frames(2)) << r.model;
		s.stop();
		EXPECT_TRUE(is_image(s.ev.frames[0], r.firstimage)) << r.model;
		EXPECT_EQ(r.lost, s.ev.count(GRAB_CALLBACK_LOSTFRAME)) << r.model;
		// The order of what the camera saw, not a clock: the frame was
		// requested, the stream read then timed out, and only after that
		// was anything reset.
		int request = -1, timedout = -1, reset = -1;
		const std::vector<iidcsim::transfer> log = s.u.camera.log();
		for (int i = 0; i < (int)log.size(); i++) {
			const iidcsim::transfer &t = log[i];
			if (request < 0 && t.kind == 'w' && t.address == REG_REQUEST)
				request = i;
			if (request >= 0 && timedout < 0 && t.kind == 'b' && t.result == IIDCSIM_PENDING)
				timedout = i;
			if (reset < 0 && (t.kind == 'E' || t.kind == 'R'))
				reset = i;
		}
		ASSERT_GE(request, 0) << r.model;
		ASSERT_GE(reset, 0) << r.model;
		ASSERT_GE(timedout, 0) << r.model;
		EXPECT_LT(timedout, reset) << r.model;
		if (r.firstimage == 0) {
			EXPECT_FALSE(s.u.camera.writes_to(REG_REQUEST).empty());
			const std::vector<uint32_t> w = s.u.camera.writes_to(REG_REQUEST);
			EXPECT_NE(w.end(), std::find(w.begin(), w.end(), 0x80000000u)) << "asked again";
		}
	}
}

TEST(BulkRead, FailedRecoveryReportsTheLostFrame)
{
	// Re-read after reset; the camera is not found again.
	session s(camera("K30910-50U-54"));
	s.u.camera.stream_timeouts(1000);
	s.u.camera.fail_redetection(1000);
	ASSERT_EQ(1, s.start(0, true));
	ASSERT_TRUE(eventually([&] { return s.ev.count(GRAB_CALLBACK_LOSTFRAME) >= 1; }, 20000));
	s.stop();
	EXPECT_EQ(0, s.frames());
	EXPECT_EQ(0, s.g.var().stoprequest.load());
}

TEST(BulkRead, CalibrationModeWaitsForTheCameraAlone)
{
	session s(camera("K30910-50U-50"));
	ASSERT_EQ(1, s.g.iidc_setcapturemode(3));
	ASSERT_EQ(2, s.g.var().capturemode);
	s.u.camera.set_busy(CSR + 0x119C, 2);
	s.u.camera.clear_log();
	ASSERT_EQ(1, s.start(1, false));
	ASSERT_TRUE(s.wait_finished());
	EXPECT_EQ((std::vector<int>{ GRAB_CALLBACK_VVALID_END, GRAB_CALLBACK_FRAMEREADY }), s.ev.reasons());
	EXPECT_EQ(std::vector<int>{ 0 }, s.ev.args(GRAB_CALLBACK_FRAMEREADY));
	EXPECT_EQ((std::vector<uint32_t>{ 0xC0000000u, 0x40000000u }), s.u.camera.writes_to(REG_STATE));
	EXPECT_EQ(0, s.u.camera.count('b'));
	EXPECT_EQ(0, s.u.camera.count('w', REG_REQUEST));

	// A stop while the camera is still busy ends the wait.
	s.stop();
	s.u.camera.set_busy(CSR + 0x119C, 1 << 30);
	s.ev.seen.clear();
	ASSERT_EQ(1, s.start(1, false));
	s.stop();
	EXPECT_TRUE(s.wait_finished());
	EXPECT_EQ(0, s.frames());
}

TEST(BulkRead, TenFailedCounterReadsMeanDisconnected)
{
	iidcsim_config c = camera("K30910-50U-50");
	c.freerunning = false;
	session s(c);
	ASSERT_EQ(1, s.start(0, true));
	ASSERT_TRUE(eventually([&] { return s.u.camera.count('r', REG_STATE) > 5; }));
	s.u.camera.fail_reads(REG_STATE, -EIO, 10);
	ASSERT_TRUE(s.wait_finished());
	EXPECT_EQ(_var_grabiidcusb::CONNECTION_LOST, s.g.var().connection.load());
	uint32_t v = 0;
	EXPECT_EQ((int)0x80000F07, s.g.iidc_regread(0x634, v));
	s.stop();
	EXPECT_EQ(0, s.g.var().stoprequest.load());
	EXPECT_EQ(0, s.g.var().capturing.load());
}

TEST(BulkRead, CaptureStateMustComeWithin100ms)
{
	usbgrabber u(camera("K30910-50U-50"));
	u.camera.set_statedelay(-1);
	EXPECT_EQ((int)0x80000F01, u.g->transit_to_capture_ready(1));
	u.camera.set_statedelay(30);
	EXPECT_EQ(1, u.g->transit_to_capture_ready(0));
	EXPECT_EQ(1, u.g->transit_to_capture_ready(1));
	u.camera.clear_log();
	EXPECT_EQ(1, u.g->transit_to_capture_ready(1)) << "already there";
	EXPECT_TRUE(u.camera.writes_to(REG_STATE).empty());
}

TEST(BulkRead, FooterLargerThanTheEntriesAndTransferLargerThanTheBuffers)
{
	iidcsim_config c = camera("K30910-50U-50");
	c.footer = 0xE0000000u | 200;
	// Capture buffers of 32 x 8 pixels for a camera sending 64 x 8.
	session s(c, 1, 2, 32, 8);
	ASSERT_EQ(1, s.allocated);
	std::vector<std::unique_ptr<uint8_t[]>> entries;
	void *pointers[3];
	for (int i = 0; i < 3; i++) {
		entries.emplace_back(new uint8_t[16]());
		pointers[i] = entries.back().get();
	}
	ASSERT_EQ(1, s.g.attach_footerbuffer(pointers, 3, 4, 16));
	ASSERT_EQ(1, s.start(3, false));
	ASSERT_TRUE(s.wait_finished());
	ASSERT_EQ(3, s.frames());
	for (int k = 0; k < 3; k++) {
		EXPECT_TRUE(is_image(s.ev.frames[k], k)) << k;
		const std::vector<uint8_t> f = iidcsim::footer(k, 200);
		EXPECT_TRUE(std::equal(entries[k].get(), entries[k].get() + 16, f.begin())) << k;
	}
}

// A capture raises only the events the grabber's callback support
// announces, which its view offers its application: the thread that asks
// for each frame reports the start of its transfer (a V-valid begin),
// announced by the support decided by the camera type; the K30910-57U's
// resident thread reads frames without one, and its support leaves it
// out. Refresh notifications add their two notices.
TEST(BulkRead, CaptureRaisesOnlyWhatItsCallbackSupportAnnounces)
{
	struct row
	{
		const char *model;
		uint16_t bcd;
		bool resident;
		int support;
	} const rows[] = {
		{ "K30910-50U-50", 0x0100, false, 0x3 },
		{ "K72455-01", 0x3400, false, 0x30003 },
		{ "K30910-57U-50", 0x0100, true, 0x1 },
	};
	for (const row &r : rows) {
		iidcsim_config c = camera(r.model, r.bcd);
		c.streaming = r.resident;
		session s(c, 2);
		const int support = s.g.get_support_callback();
		EXPECT_EQ(r.support, support) << r.model;
		ASSERT_EQ(1, s.start(0, true)) << r.model;
		ASSERT_TRUE(s.wait_frames(3)) << r.model;
		s.stop();
		const struct {
			int reason, bit;
		} announced[] = {
			{ GRAB_CALLBACK_VVALID_BEGIN, 0x2 },
			{ GRAB_CALLBACK_REFRESHING, 0x10000 },
			{ GRAB_CALLBACK_RESUMED, 0x20000 },
		};
		for (const auto &a : announced) {
			EXPECT_TRUE(s.ev.count(a.reason) == 0 || (support & a.bit))
				<< r.model << " " << std::hex << a.reason;
		}
		EXPECT_EQ(!r.resident, s.ev.count(GRAB_CALLBACK_VVALID_BEGIN) >= 3) << r.model;
	}
}

TEST(BulkRead, ResidentThreadStaysBetweenCaptures)
{
	iidcsim_config c = camera("K30910-57U-50");
	c.streaming = true;
	session s(c, 2);
	ASSERT_EQ(0x0C, s.g.var().flags);
	for (int round = 0; round < 2; round++) {
		s.ev.seen.clear();
		ASSERT_EQ(1, s.start(0, true)) << round;
		ASSERT_TRUE(s.wait_frames(3)) << round;
		s.stop();
		EXPECT_TRUE(s.g.get_thread()->is_running()) << round;
		EXPECT_EQ(0, s.ev.args(GRAB_CALLBACK_FRAMEREADY)[0]) << "counted anew at each start";
	}
	s.g.uninitialize();
	EXPECT_FALSE(s.g.get_thread()->is_running());
}

// Start and stop in a loop while frames flow: every stop ends the thread
// (or suspends the resident one) and leaves the flags at 0.
TEST(BulkRead, StartStopStress)
{
	for (const char *model : { "K30910-50U-50", "K30910-50U-54" }) {
		session s(camera(model));
		for (int round = 0; round < 25; round++) {
			const int before = s.frames();
			ASSERT_EQ(1, s.start(0, true)) << model << " " << round;
			if (round % 3 == 0) {
				ASSERT_TRUE(s.wait_frames(before + 1)) << model << " " << round;
			}
			s.stop();
			ASSERT_FALSE(s.g.get_thread()->is_running()) << model << " " << round;
			ASSERT_EQ(0, s.g.var().stoprequest.load());
			ASSERT_EQ(0, s.g.var().capturing.load());
		}
		EXPECT_FALSE(s.u.camera.capturing());
	}
}

} // namespace
