// grabiidc2's capture against the simulated camera's stream: snaps, user-data
// blocks, frames larger than one read, errors in the middle of a frame,
// repeated frames after a recovery, buffer access, and camera lengths that
// do not fit the buffers (which ASan watches), footers, the no-wait stop and
// the temperature stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "grabiidc2_test.h"
#include "graberr.h"
#include "qThreadStreaming.h"

using namespace usbtest;

namespace {

constexpr int SNAP = 0x100;
constexpr int IMAGEBUFFER = 0x2;
constexpr int FRAMEINDEX = 0x1000;

class Stream : public ::testing::Test
{
protected:
	void SetUp() override
	{
		usbsim::instance();
		LIBUSB::g_max_bulksize = 0xA20000;
	}
};

// A grabber whose stop hook's waits for the streaming thread are seen: each
// is counted, and `on_wait` runs as it begins.
class watched_grabber : public grabiidc2
{
public:
	std::atomic<int> waits{ 0 };
	std::function<void()> on_wait;

protected:
	int wait_streamingend(int ms) override
	{
		waits++;
		if (on_wait)
			on_wait();
		return grabiidc2::wait_streamingend(ms);
	}
};

// One grabber prepared for capture: frames of width x height 16-bit pixels;
// a positive `timeout` sets the transfer time-out, `grabber` replaces the
// plain grabber.
class session
{
public:
	session(const std::string &serial, const u3vcam_config &config, int mode, int buffers = 4, int width = 64,
		int height = 8, int timeout = 0, grabiidc2 *grabber = nullptr)
		: v(serial, config, "K1369-23B", timeout, grabber)
	{
		initialized = v.g->initialize("");
		v.g->set_streamtype(streamtype((streamtype_value)16));
		v.g->open();
		ev.framebytes = width * height * 2;
		v.g->set_callback(&events::callback, &ev);
		GRABAREA area = {};
		area.width = width;
		area.height = height;
		allocated = v.g->allocbuffer(area, buffers, nullptr);
		v.g->iidc_precapture(mode);
	}
	~session()
	{
		stop();
		v.g->close(1);
	}
	session(const session &) = delete;
	session &operator=(const session &) = delete;

	int start(int count)
	{
		v.g->set_framepercycle(count);
		return v.g->captureex(count);
	}
	void stop()
	{
		v.g->idle();
		v.g->wait_idle();
	}
	int frames() { return ev.count(1); }
	bool wait_frames(int n) { return eventually([&] { return frames() >= n; }); }
	// Whether the streaming thread has asked the camera for stream data.
	bool reading()
	{
		for (const usbsim_event &e : v.cam->events(usbsim_event::URBIN))
			if (e.a == 0x83)
				return true;
		return false;
	}

	vision_grabber v;
	events ev;
	int initialized = 0;
	int allocated = 0;
};

TEST_F(Stream, SnapOfThreeDeliversZeroOneTwoThenStops)
{
	session s("S01", u3vcam_config(), SNAP);
	ASSERT_EQ(1, s.allocated);
	ASSERT_EQ(1, s.start(3));
	qThreadStreaming *t = s.v.g->get_streamingthread();
	ASSERT_EQ(1, t->wait_aborted(10000));
	EXPECT_EQ((std::vector<int>{ 0, 1, 2 }), s.ev.args(1));
	ASSERT_EQ(3u, s.ev.frames.size());
	for (int i = 0; i < 3; i++)
		EXPECT_TRUE(is_image(s.ev.frames[i], i)) << i;
	// Each frame is announced by the end of its valid period first.
	EXPECT_EQ(3, s.ev.count(0x100));
	s.v.g->confirm_frame(2);
	s.stop();
	EXPECT_FALSE(s.v.cam->streaming());
	// The capture shim runs the stop hook from idle and again from
	// wait_idle: the abort is reported at least once.
	EXPECT_GE(s.ev.count(0x400), 1);
}

// Whether the stop hook waited for the thread: a thread still in a read
// when the hook returns was not waited for. The stop comes once the thread
// is in its read, which waits in slices longer than the test and ends only
// on the empty packet the camera sends when the hook begins a wait (or,
// for the confirmed snap, once the stop is over).
TEST_F(Stream, StopWaitsForTheThreadUnlessTheSnapWasTaken)
{
	for (int confirmed : { 0, 1 }) {
		u3vcam_config c;
		c.transfermode = 1u << 29;  // reads wait in slices of the time-out
		c.maxframes = 0;	     // the camera sends nothing
		watched_grabber *w = new watched_grabber;
		session s(confirmed ? "S02a" : "S02b", c, SNAP, 4, 64, 8, 60000, w);
		w->on_wait = [&] { s.v.cam->empty_packet(0x83); };
		ASSERT_EQ(1, s.v.g->is_nowait());
		ASSERT_EQ(1, s.start(3));
		ASSERT_TRUE(eventually([&] { return s.reading(); })) << confirmed;
		if (confirmed)
			s.v.g->confirm_frame(2);
		s.stop();
		qThreadStreaming *t = s.v.g->get_streamingthread();
		EXPECT_EQ(confirmed ? 0 : 1, t->wait_aborted(0)) << confirmed;
		EXPECT_EQ(confirmed == 0, w->waits.load() > 0) << confirmed;
		if (confirmed) {
			s.v.cam->empty_packet(0x83);
			EXPECT_EQ(1, t->wait_aborted(30000));
		}
	}
}

// Capture straight into the application's frames: each holds one image and
// nothing more, so a camera that starts every payload with its vendor
// header (the image would be read in behind it, past the frame's end) is
// refused at the attach and captures nothing; without a header the images
// land in the application's frames.
TEST_F(Stream, AttachedFramesTakeImagesButNoVendorHeader)
{
	for (int header : { 0, 64 }) {
		u3vcam_config c;
		c.headerbytes = header;
		session s(header ? "SAT1" : "SAT0", c, SNAP);
		ASSERT_EQ(1, s.allocated);
		ASSERT_GE(s.v.g->releasebuffer(), 0);
		std::vector<std::vector<uint8_t>> memory(4, std::vector<uint8_t>((size_t)s.ev.framebytes, 0xEE));
		void *frames[4];
		for (int i = 0; i < 4; i++)
			frames[i] = memory[(size_t)i].data();
		GRABAREA area = {};
		area.width = 64;
		area.height = 8;
		const int r = s.v.g->attachbuffer(area, frames, 4, nullptr);
		if (header > 0) {
			EXPECT_EQ(graberr::notsupport, r);
			EXPECT_GE(0, s.start(3)) << "no buffers to capture into";
			EXPECT_TRUE(std::all_of(memory[0].begin(), memory[0].end(), [](uint8_t b) { return b == 0xEE; }));
			continue;
		}
		ASSERT_EQ(1, r);
		ASSERT_EQ(1, s.start(3));
		ASSERT_EQ(1, s.v.g->get_streamingthread()->wait_aborted(10000));
		s.stop();
		ASSERT_EQ(3u, s.ev.frames.size());
		for (int i = 0; i < 3; i++) {
			EXPECT_TRUE(is_image(s.ev.frames[(size_t)i], i)) << i;
			EXPECT_TRUE(is_image(memory[(size_t)i], i)) << "the application's frame " << i;
		}
	}
}

TEST_F(Stream, UserBlocksGoToTheDataBuffersAndLeaveTheFrameCounter)
{
	u3vcam_config c;
	c.headerbytes = 64;
	session s("S03", c, 0);
	ASSERT_EQ(1, s.v.g->allocdatabuffer(256, 2, 0, 0));
	std::vector<uint8_t> data(100, 0x5A);
	s.v.cam->user_block(data, 16 + 100);
	// A block claiming more than the item holds is cut to the item.
	s.v.cam->user_block(std::vector<uint8_t>(600, 0x33), 16 + 600);
	ASSERT_EQ(1, s.start(0));
	ASSERT_TRUE(s.wait_frames(2));
	s.stop();
	EXPECT_EQ((std::vector<int>{ 0, 1 }), s.ev.args(0x2000));
	const std::vector<int> frames = s.ev.args(1);
	ASSERT_GE(frames.size(), 2u);
	EXPECT_EQ(0, frames[0]);
	EXPECT_EQ(1, frames[1]);
	EXPECT_TRUE(is_image(s.ev.frames[0], 0));

	int bytes = 0;
	const uint8_t *item = static_cast<const uint8_t *>(s.v.g->lock_capture_databuffer(0, bytes));
	ASSERT_NE(nullptr, item);
	EXPECT_EQ(116, bytes);
	EXPECT_EQ(0, memcmp(item, "USER", 4));
	EXPECT_EQ(0x5A, item[16]);
	s.v.g->unlock_capture_databuffer();
	item = static_cast<const uint8_t *>(s.v.g->lock_capture_databuffer(-1, bytes));
	ASSERT_NE(nullptr, item);
	EXPECT_EQ(256, bytes);
	EXPECT_EQ(0x33, item[255]);
	s.v.g->unlock_capture_databuffer();
}

TEST_F(Stream, UserBlockWithoutDataBuffersIsDropped)
{
	u3vcam_config c;
	c.headerbytes = 64;
	session s("S04", c, 0);
	s.v.cam->user_block(std::vector<uint8_t>(40, 1), 56);
	ASSERT_EQ(1, s.start(0));
	ASSERT_TRUE(s.wait_frames(2));
	s.stop();
	EXPECT_EQ(0, s.ev.count(0x2000));
	EXPECT_TRUE(is_image(s.ev.frames[0], 0));
	EXPECT_TRUE(is_image(s.ev.frames[1], 1));
}

TEST_F(Stream, FrameLargerThanOneReadArrivesWhole)
{
	u3vcam_config c;
	c.imagebytes = 1024 * 4 * 2;
	session s("S05", c, 0, 3, 1024, 4);
	LIBUSB::g_max_bulksize = 1000;
	ASSERT_EQ(1, s.start(0));
	ASSERT_TRUE(s.wait_frames(3));
	s.stop();
	for (int i = 0; i < 3; i++)
		EXPECT_TRUE(is_image(s.ev.frames[i], i)) << i;
}

TEST_F(Stream, ErrorInTheMiddleOfAFrameReadsItAgain)
{
	u3vcam_config c;
	c.imagebytes = 1024 * 4 * 2;
	session s("S06", c, 0, 3, 1024, 4);
	s.v.cam->stall_after(0x83, 8192 + 3000);  // in the second frame
	ASSERT_EQ(1, s.start(0));
	ASSERT_TRUE(s.wait_frames(3));
	s.stop();
	for (int i = 0; i < 3; i++)
		EXPECT_TRUE(is_image(s.ev.frames[i], i)) << i;
	auto resets = s.v.cam->events(usbsim_event::RESETEP);
	ASSERT_FALSE(resets.empty());
	EXPECT_EQ(0x83, resets[0].a);
	// The camera was restarted the way of the other modes.
	auto cmds = s.v.cam->acquisition_commands();
	ASSERT_GE(cmds.size(), 3u);
	EXPECT_EQ((std::vector<uint32_t>{ 1, 8, 1, 8 }), std::vector<uint32_t>(cmds.begin(), cmds.begin() + 4));
}

TEST_F(Stream, RepeatedFrameIndexAfterRecoveryIsDropped)
{
	for (int form : { 1, 2 }) {
		u3vcam_config c;
		c.footerbytes = 32;
		c.indexform = form;
		session s(form == 1 ? "S07a" : "S07b", c, IMAGEBUFFER | FRAMEINDEX);
		s.v.cam->stall_after(0x83, 1024 + 32 + 500);  // in the second frame
		s.v.cam->repeat_after_recovery(true);
		ASSERT_EQ(1, s.start(0));
		ASSERT_TRUE(s.wait_frames(3));
		s.stop();
		for (int i = 0; i < 3; i++)
			EXPECT_TRUE(is_image(s.ev.frames[i], i)) << form << " " << i;
		auto cmds = s.v.cam->acquisition_commands();
		EXPECT_NE(cmds.end(), std::find(cmds.begin(), cmds.end(), 16u)) << form;
	}
}

TEST_F(Stream, LockingTheLastBufferSkipsTheHeader)
{
	u3vcam_config c;
	c.headerbytes = 64;
	session s("S08", c, SNAP);
	EXPECT_EQ(nullptr, [&] {
		int rowbytes = 0;
		return s.v.g->lock_capture_buffer(-1, rowbytes);
	}());
	ASSERT_EQ(1, s.start(1));
	ASSERT_EQ(1, s.v.g->get_streamingthread()->wait_aborted(10000));
	int rowbytes = 0;
	char *image = static_cast<char *>(s.v.g->lock_capture_buffer(-1, rowbytes));
	s.v.g->unlock_capture_buffer();
	void *start = nullptr;
	int lockrowbytes = 0;
	ASSERT_EQ(1, s.v.g->grab_lockdata(&start, &lockrowbytes, -1));
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(static_cast<char *>(start) + 64, image);
	EXPECT_EQ(128, rowbytes);
	EXPECT_EQ(128, lockrowbytes);
	int firstrowbytes = 0;
	EXPECT_EQ(image, s.v.g->lock_capture_buffer(0, firstrowbytes));
	s.v.g->unlock_capture_buffer();
}

TEST_F(Stream, HeaderTotalsTheBufferCannotHoldAreDropped)
{
	u3vcam_config c;
	c.headerbytes = 64;
	c.framed = false;  // the vendor header's total sizes the payload
	session s("S09", c, 0);
	s.v.cam->header_total(0, 0x7FFFFFF0);
	s.v.cam->header_total(1, 8);
	ASSERT_EQ(1, s.start(0));
	ASSERT_TRUE(s.wait_frames(2));
	s.stop();
	EXPECT_TRUE(is_image(s.ev.frames[0], 2));
	EXPECT_TRUE(is_image(s.ev.frames[1], 3));
}

TEST_F(Stream, TransferSizesBeyondTheBufferAreReadOnlyToItsEnd)
{
	u3vcam_config c;
	c.transfersize = 4096;
	c.transfercount = 8;  // the camera claims 32 KiB per payload
	c.footerbytes = 32;
	c.indexform = 1;
	session s("S10", c, 0);
	ASSERT_EQ(1, s.start(0));
	ASSERT_TRUE(s.wait_frames(3));
	s.stop();
	EXPECT_EQ(s.v.g->get_capturebufferbytes(), (uint32_t)s.v.g->get_streamingthread()->get_readsize());
	EXPECT_EQ(1024u + 32u, s.v.g->get_capturebufferbytes());
}

TEST_F(Stream, FootersAndFrameIndexesStayInTheirBuffers)
{
	u3vcam_config c;
	c.footerbytes = 64;
	c.indexform = 2;
	session s("S11", c, FRAMEINDEX);
	std::vector<std::vector<uint8_t>> entries(2, std::vector<uint8_t>(24, 0xEE));
	void *pointers[2] = { entries[0].data(), entries[1].data() };
	// Entries of 24 bytes take the first 24 of each 64-byte footer.
	ASSERT_EQ(1, s.v.g->attach_footerbuffer(pointers, 2, 1, 24));
	ASSERT_EQ(1, s.start(0));
	ASSERT_TRUE(s.wait_frames(3));
	s.stop();
	qThreadStreaming *t = s.v.g->get_streamingthread();
	EXPECT_GE(t->get_lastframeindex(), 2);
	// Frame 2's footer (little-endian form) in entry 0.
	const uint8_t expect[2] = { 0xFF, 0xFF };
	EXPECT_EQ(0, memcmp(entries[0].data(), expect, 2));

	// Index from a footer: both forms, garbage, and a footer the read
	// does not hold.
	std::vector<char> buffer(1024 + 64, 0);
	char *f = buffer.data() + 1024;
	f[2] = f[3] = f[6] = f[7] = (char)0xFF;
	f[12] = 0x12;
	f[13] = 0x34;
	EXPECT_EQ(0x1234, t->get_frameindex_from_footer(buffer.data(), (uint32_t)buffer.size()));
	memset(f, 0, 64);
	f[0] = f[1] = f[4] = f[5] = (char)0xFF;
	f[16] = 0x78;
	f[17] = 0x56;
	EXPECT_EQ(0x5678, t->get_frameindex_from_footer(buffer.data(), (uint32_t)buffer.size()));
	f[4] = 0;
	EXPECT_EQ(-1, t->get_frameindex_from_footer(buffer.data(), (uint32_t)buffer.size()));
	EXPECT_EQ(-1, t->get_frameindex_from_footer(buffer.data(), 40));
}

TEST_F(Stream, FrameWithoutRowsCountsAsOneImagePerPayload)
{
	session s("S12", u3vcam_config(), 0, 2, 64, 0);
	EXPECT_EQ(1, s.v.g->get_capturerecord().framespertransfer);
}

TEST_F(Stream, NoWaitStopStillEndsTheThread)
{
	u3vcam_config c;
	c.transfermode = 1u << 29;
	c.maxframes = 2;
	session s("S13", c, 0);
	ASSERT_EQ(1, s.v.g->is_nowait());
	ASSERT_EQ(1, s.start(0));
	ASSERT_TRUE(s.wait_frames(2));
	s.stop();
	EXPECT_EQ(1, s.v.g->get_streamingthread()->wait_aborted(5000));
	EXPECT_TRUE(is_image(s.ev.frames[1], 1));
}

// The camera reports its temperature stop on an acknowledge: the next one,
// whichever command it answers (the streaming thread polls the frame count
// meanwhile), or every answer of the thread's own poll.
TEST_F(Stream, TemperatureStopEndsStreaming)
{
	struct row
	{
		const char *serial;
		uint64_t at;  // the register whose answers carry the status, 0 the next answer
	} const rows[] = {
		{ "S14a", 0 },
		{ "S14b", grabiidc2::REG_FRAMEBUFFERSTATUS },
	};
	for (const row &r : rows) {
		u3vcam_config c;
		c.period_ms = 5;
		session s(r.serial, c, 0);
		ASSERT_EQ(1, s.start(0));
		ASSERT_TRUE(s.wait_frames(1));
		if (r.at)
			s.v.cam->ack_status_at(r.at, 0x4010);
		else
			s.v.cam->ack_status(0x4010);
		uint32_t value = 0;
		EXPECT_EQ(1, s.v.g->iidc2_getregister(0x40, &value, 4, -1, 0)) << r.serial;
		EXPECT_EQ(1, s.v.g->get_streamingthread()->wait_aborted(10000)) << r.serial;
		// The end mark is the capture loop's last act: the count is
		// final, and the stop of the run finds nothing more to deliver
		// nor a capture started again.
		const int frames = s.frames();
		s.stop();
		EXPECT_EQ(frames, s.frames()) << r.serial;
		EXPECT_EQ(1, s.v.g->get_streamingthread()->wait_aborted(0)) << r.serial;
		int alive = 0;
		EXPECT_EQ((int32_t)0x80000304, s.v.g->get_systemalive(alive)) << r.serial;
	}
}

TEST_F(Stream, CapturesRepeatOnTheSameBuffers)
{
	session s("S15", u3vcam_config(), SNAP);
	for (int round = 0; round < 3; round++) {
		ASSERT_EQ(1, s.start(2));
		ASSERT_EQ(1, s.v.g->get_streamingthread()->wait_aborted(10000)) << round;
		s.stop();
	}
	EXPECT_EQ(6, s.frames());
	EXPECT_EQ(6, s.v.cam->frames_sent());
	EXPECT_TRUE(is_image(s.ev.frames[5], 5));
}

} // namespace

namespace {

// The last value written at `address`; 0 (the camera's) when none was.
uint32_t last_write(const u3vcam &cam, uint64_t address, size_t *at = nullptr)
{
	uint32_t v = 0;
	const auto writes = cam.register_writes();
	for (size_t i = 0; i < writes.size(); i++) {
		if (writes[i].first == address && writes[i].second.size() == 4) {
			memcpy(&v, writes[i].second.data(), 4);
			if (at)
				*at = i;
		}
	}
	return v;
}

// The same camera framing its payloads (leader, payload transfers,
// trailer) or sending them bare: the same images, frame indexes and
// footers, and with framing the block ids of the leaders.
TEST_F(Stream, FramedAndBarePayloadsGiveTheSameFramesAndStamps)
{
	std::vector<std::vector<uint8_t>> footers[2];
	for (int framed : { 1, 0 }) {
		u3vcam_config c;
		c.framed = framed != 0;
		c.footerbytes = 32;
		c.indexform = 2;
		session s(framed ? "S30a" : "S30b", c, SNAP | FRAMEINDEX);
		std::vector<std::vector<uint8_t>> entries(3, std::vector<uint8_t>(32, 0xEE));
		void *pointers[3] = { entries[0].data(), entries[1].data(), entries[2].data() };
		ASSERT_EQ(1, s.v.g->attach_footerbuffer(pointers, 3, 1, 32)) << framed;
		ASSERT_EQ(1, s.start(3)) << framed;
		qThreadStreaming *t = s.v.g->get_streamingthread();
		ASSERT_EQ(1, t->wait_aborted(10000)) << framed;
		ASSERT_EQ(3u, s.ev.frames.size()) << framed;
		for (int i = 0; i < 3; i++)
			EXPECT_TRUE(is_image(s.ev.frames[i], i)) << framed << " " << i;
		EXPECT_EQ(2, t->get_lastframeindex()) << framed;
		EXPECT_EQ(framed ? 2 : -1, t->get_lastblockid()) << framed;
		EXPECT_EQ(0, t->get_lostframes()) << framed;
		footers[framed] = entries;
	}
	EXPECT_EQ(footers[0], footers[1]);
}

// Stream sizes the camera leaves to the host: written before the stream
// is enabled, as multiples of the camera's alignment, holding the leader,
// the payload (its rest past whole transfers in the final transfers) and
// the trailer; the frames arrive whole.
TEST_F(Stream, HostWritesTheStreamSizesBeforeEnablingTheStream)
{
	struct row
	{
		const char *serial;
		uint32_t alignshift, width, height;
		uint32_t leader, size, count, final1, final2, trailer;
	} rows[] = {
		{ "S31a", 0, 64, 8, 52, 1024, 1, 0, 0, 32 },
		{ "S31b", 4, 60, 7, 64, 832, 1, 0, 16, 32 },
		{ "S31c", 3, 30, 5, 56, 296, 1, 0, 8, 32 },
	};
	for (const row &r : rows) {
		u3vcam_config c;
		c.alignshift = r.alignshift;
		c.imagebytes = r.width * r.height * 2;
		session s(r.serial, c, 0, 4, (int)r.width, (int)r.height);
		ASSERT_EQ(1, s.start(0)) << r.serial;
		ASSERT_TRUE(s.wait_frames(3)) << r.serial;
		s.stop();
		for (int i = 0; i < 3; i++)
			EXPECT_TRUE(is_image(s.ev.frames[i], i)) << r.serial << " " << i;
		const uint64_t si = c.sirm;
		size_t sizeat = 0, enableat = 0;
		EXPECT_EQ(r.leader, last_write(*s.v.cam, si + 0x18)) << r.serial;
		EXPECT_EQ(r.size, last_write(*s.v.cam, si + 0x1C, &sizeat)) << r.serial;
		EXPECT_EQ(r.count, last_write(*s.v.cam, si + 0x20)) << r.serial;
		EXPECT_EQ(r.final1, last_write(*s.v.cam, si + 0x24)) << r.serial;
		EXPECT_EQ(r.final2, last_write(*s.v.cam, si + 0x28)) << r.serial;
		EXPECT_EQ(r.trailer, last_write(*s.v.cam, si + 0x2C)) << r.serial;
		const auto writes = s.v.cam->register_writes();
		for (size_t i = 0; i < writes.size(); i++)
			if (writes[i].first == si + 0x04 && writes[i].second.size() == 4 && (writes[i].second[0] & 1)) {
				enableat = i;
				break;
			}
		EXPECT_LT(sizeat, enableat) << r.serial;
	}
}

// A trailer that reports the payload failed: that frame is counted lost
// and the stream goes on with the next.
TEST_F(Stream, TrailerStatusOtherThanSuccessLosesTheFrame)
{
	session s("S32", u3vcam_config(), 0);
	s.v.cam->trailer_status(1, 0xA001);
	ASSERT_EQ(1, s.start(0));
	ASSERT_TRUE(s.wait_frames(3));
	s.stop();
	EXPECT_TRUE(is_image(s.ev.frames[0], 0));
	EXPECT_TRUE(is_image(s.ev.frames[1], 2));
	EXPECT_TRUE(is_image(s.ev.frames[2], 3));
	EXPECT_EQ(1, s.v.g->get_streamingthread()->get_lostframes());
}

// Leaders and trailers of up to 1024 bytes, the most the streaming thread
// keeps of either, frame the payloads whole. One byte longer, the block is
// not taken as the camera's frame (no overrun; the thread still stops).
TEST_F(Stream, FramingOfTheLargestSizeTaken)
{
	struct row
	{
		const char *serial;
		uint32_t leader, trailer;
		bool taken;
	} const rows[] = {
		{ "S34a", 1024, 32, true },
		{ "S34b", 52, 1024, true },
		{ "S34c", 1025, 32, false },
		{ "S34d", 52, 1025, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.serial);
		u3vcam_config c;
		c.framedleader = r.leader;
		c.framedtrailer = r.trailer;
		session s(r.serial, c, 0);
		ASSERT_EQ(1, s.start(0));
		if (r.taken) {
			ASSERT_TRUE(s.wait_frames(3));
		} else {
			// Several blocks' worth of stream transfers read.
			EXPECT_TRUE(eventually([&] {
				int reads = 0;
				for (const usbsim_event &e : s.v.cam->events(usbsim_event::URBIN))
					reads += e.a == 0x83;
				return reads >= 12;
			}));
		}
		s.stop();
		const size_t n = s.ev.frames.size();
		for (size_t i = 0; i < n; i++)
			EXPECT_EQ(r.taken, is_image(s.ev.frames[i], (int64_t)i)) << i;
	}
}

} // namespace

namespace {

// Payload transfer size and count are two 32-bit camera values: their
// product is taken in 64 bits and bounded, never overflowed.
TEST_F(Stream, HugeTransferSizeTimesCountIsBounded)
{
	u3vcam_config c;
	c.framed = false;
	session s("S33", c, 0);
	s.v.cam->set_register(c.sirm + 0x1C, 0xA0A0A0A0u);
	s.v.cam->set_register(c.sirm + 0x20, 0xF0F0F0F0u);
	ASSERT_EQ(1, s.v.g->setup_streaminfo());
	EXPECT_EQ(INT32_MAX, s.v.g->get_capturerecord().transferbytes);
}

} // namespace
