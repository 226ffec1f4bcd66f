// The family hooks of the grabber-backed view at the moments the view calls
// them (footer hook per stamp source, stamp reset per capture preparation,
// the grabber time-stamp gate on the module's build), the application's
// stamp targets, and what the main road had left open: frames per cycle of
// emulated bundles, in-place reads of emulated bundle frames, the reload's
// own bound, the mirrored restore of the six-argument data lock and the
// marker-list forms of the copies.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "fakedevice.h"
#include "fakegrabber.h"
#include "framebuffer.h"
#include "grabview.h"
#include "timestamp.h"

namespace {

// 8 x 4 16-bit pixels; 16 bytes of footer room behind each frame.
const int FRAMEBYTES = 64;
const int STEP = 80;

// A family view that records the hooks the base calls.
class hookview : public grabview
{
public:
	std::vector<int> footerhooks; // buffer index of each do_confirm_footerinfo
	uint32_t counter = 0; // camera counter the footer hook puts into the ring
	std::vector<unsigned> resets; // stamp timing seen by each reset_stamp
	int reset_answer = 1;
	int timing = 1;
	int family_grabstamps = -1; // >= 0: the family's own answer

	using viewgrab::m_timestamp;

	int do_confirm_footerinfo(int bufferindex) override
	{
		footerhooks.push_back(bufferindex);
		m_timestamp->set_stamp_from_usec_counter(counter);
		return 1;
	}
	int reset_stamp() override
	{
		resets.push_back(m_timestamp->get_stamp_timing());
		return reset_answer;
	}
	int get_timestamp_timing(int &t) override
	{
		t = timing;
		return 1;
	}
	int is_support_grabtimestamp() override
	{
		return family_grabstamps >= 0 ? family_grabstamps : viewgrab::is_support_grabtimestamp();
	}
};

// A grabber that keeps the frames per cycle it was given.
class cyclegrabber : public fakegrabber
{
public:
	int framepercycle = -1;
	int set_framepercycle(int value) override
	{
		framepercycle = value;
		return 1;
	}
};

// An opened, prepared view over four device frames; frames written in
// place into the application's frames, or copied into the device's.
struct capture {
	cyclegrabber grabber;
	fakedevice device;
	hookview view;
	std::vector<unsigned char> app;
	void *frames[4];
	explicit capture(int devframebytes = STEP) : device(4, devframebytes), app(4 * (size_t)devframebytes)
	{
		for (int i = 0; i < 4; i++)
			frames[i] = &app[(size_t)i * devframebytes];
		view.initialize(&grabber, nullptr);
		view.set_framebytes(FRAMEBYTES);
	}
	~capture() { view.close(0); }
	void open_and_prepare()
	{
		ASSERT_EQ(1, view.open(&device));
		ASSERT_EQ(1, view.preparecapture(1, 0));
	}
	void attach_inplace()
	{
		open_and_prepare();
		ASSERT_EQ(1, view.attachbuffer(frames, 4, 0));
	}
	void start()
	{
		int n = 0;
		ASSERT_EQ(1, view.on_prepare_captureex(n));
		ASSERT_EQ(1, view.captureex(0));
	}
	void fill(int b)
	{
		grabber.filled.push_back(b);
		grabber.raise(0x1, b);
	}
	void confirm(int b)
	{
		fill(b);
		int stop = 0;
		EXPECT_EQ(1, view.notify_frame_arrived(stop));
	}
};

TEST(ViewgrabHooks, FooterHookRunsForCameraStampSourcesBeforeTheirStampsAreRead)
{
	struct row {
		int stamptype;
		int qvt;
		bool hook;
	};
	const row rows[] = {
		{ (int)timestamp::TYPE_HOST, 0, false },
		{ (int)timestamp::TYPE_PAIR, 0, false },
		{ (int)timestamp::TYPE_USEC, 0, true },
		{ (int)timestamp::TYPE_NSEC, 0, true },
		{ (int)timestamp::TYPE_USEC, 1, false }, // the maker's frames carry their own stamps
	};
	for (const row &r : rows) {
		capture c;
		c.view.stamptype = r.stamptype;
		c.view.qvt = r.qvt;
		c.view.counter = 2000005;
		c.attach_inplace();
		c.start();
		c.confirm(2);
		c.confirm(3);
		const std::vector<int> expected = r.hook ? std::vector<int>{ 2, 3 } : std::vector<int>{};
		EXPECT_EQ(expected, c.view.footerhooks) << "stamp type " << r.stamptype << " qvt " << r.qvt;
		if (r.stamptype == (int)timestamp::TYPE_USEC && !r.qvt) {
			// The counter the hook put into the ring is the frame's stamp.
			ZELO_TIMESTAMP ts = {};
			ASSERT_EQ(1, c.view.get_zelotimestamp(1, ts, 1));
			EXPECT_EQ(2u, ts.sec);
			EXPECT_EQ(5, ts.microsec);
		}
	}
}

TEST(ViewgrabHooks, StampResetAtEachCapturePreparationAfterTheTiming)
{
	capture c;
	c.view.timing = 8;
	c.view.reset_answer = ZELOERR_INVALIDVALUE; // a camera that refuses: the capture goes on
	c.attach_inplace();
	int n = 0;
	EXPECT_EQ(1, c.view.on_prepare_captureex(n));
	EXPECT_EQ(1, c.view.on_prepare_captureex(n));
	EXPECT_EQ((std::vector<unsigned>{ 8, 8 }), c.view.resets);
}

TEST(ViewgrabHooks, GrabberMetadataOnlyFromModuleBuild5106)
{
	struct row {
		const char *version;
		int timestamps, framestamps;
		int family; // -1: the base's answer
		int info, kind, entrybytes;
	};
	const row rows[] = {
		{ "0.0.0.0", 1, 1, -1, ZELOERR_NOTSUPPORT, 0, 0 },
		{ "4.1.5105.99", 1, 0, -1, ZELOERR_NOTSUPPORT, 0, 0 },
		{ "0.0.5106.0", 1, 0, -1, 1, 2, 8 },
		{ "1.2.9999.0", 1, 1, -1, 1, 4, 16 },
		{ "1.2.9999.0", 0, 1, -1, ZELOERR_NOTSUPPORT, 0, 0 }, // the grabber stamps nothing
		{ "0.0.0.0", 1, 1, 1, 1, 4, 16 }, // a family that trusts its grabber anyway
		{ "0.0.5106.0", 1, 1, 0, ZELOERR_NOTSUPPORT, 0, 0 }, // or does not
	};
	for (const row &r : rows) {
		moduleversion version(r.version);
		capture c(FRAMEBYTES);
		c.grabber.timestamps = r.timestamps;
		c.grabber.framestamps = r.framestamps;
		c.view.family_grabstamps = r.family;
		c.view.stamptype = 2;
		int kind = 0, entrybytes = 0;
		EXPECT_EQ(r.info, c.view.get_grabmetainfo(kind, entrybytes)) << r.version << " family " << r.family;
		EXPECT_EQ(r.kind, kind) << r.version;
		EXPECT_EQ(r.entrybytes, entrybytes) << r.version;

		// The buffer attach asks for the entries only where they are used.
		c.open_and_prepare();
		ASSERT_EQ(1, c.view.attachbuffer(nullptr, 4, 0));
		EXPECT_EQ(r.info > 0 ? 4 : 0, c.grabber.footercount) << r.version << " family " << r.family;
		if (r.info < 0)
			continue;
		c.start();
		const int32_t entry[4] = { 77, -1, 1000, 5 };
		memcpy(c.grabber.footers[1], entry, (size_t)entrybytes);
		c.fill(1);
		c.view.copy_frame();
		ZELO_TIMESTAMP ts = {};
		ASSERT_EQ(1, c.view.get_zelotimestamp(0, ts, 1));
		EXPECT_EQ(r.kind == 4 ? 1000u : 77u, ts.sec) << r.version;
	}

	moduleversion version(moduleversion::grabstamps);
	capture c(FRAMEBYTES);
	c.grabber.timestamps = 1;
	EXPECT_EQ(ZELOERR_INVALIDVALUE, c.view.attach_grabmetaarray(-1));
	EXPECT_EQ(0, c.grabber.footercount);
}

// A view with `frames` device frames, every delivered frame copied.
struct copying : capture {
	explicit copying(int frames) : capture(FRAMEBYTES)
	{
		device.frames = frames;
		device.storage.assign((size_t)frames * FRAMEBYTES, 0);
		open_and_prepare();
		EXPECT_EQ(1, view.attachbuffer(nullptr, frames, 0));
		start();
	}
	int buffers = 0;
	void deliver(int count)
	{
		for (int i = 0; i < count; i++, buffers++) {
			fill(buffers % device.frames);
			view.copy_frame();
		}
	}
	ZELO_TIMESTAMP stamp(int frame)
	{
		ZELO_TIMESTAMP ts = {};
		EXPECT_EQ(1, view.get_zelotimestamp(frame, ts, 1));
		return ts;
	}
};

bool same(const ZELO_TIMESTAMP &a, const ZELO_TIMESTAMP &b)
{
	return a.sec == b.sec && a.microsec == b.microsec;
}

TEST(ViewgrabStampTargets, EveryTargetTakesItsFramesStampsUntilReleased)
{
	copying c(8);
	ZELO_TIMESTAMP user[3] = {}, primary[5] = {};
	int32_t userframes[2] = { -7, -7 }, primaryframes[4] = { -7, -7, -7, -7 };
	{
		// The pointer arrays are the application's to free once attached.
		std::vector<ZELO_TIMESTAMP *> pointers = { &user[0], nullptr, &user[2] };
		ASSERT_EQ(1, c.view.attach_timestamp(pointers.data(), 3));
		std::vector<int32_t *> framepointers = { &userframes[0], &userframes[1] };
		ASSERT_EQ(1, c.view.attach_framestamp(framepointers.data(), 2));
	}
	ASSERT_EQ(1, c.view.attach_primary_timestamp(primary, 5));
	ASSERT_EQ(1, c.view.attach_primary_framestamp(primaryframes, 4));

	c.deliver(6); // frames 0 .. 5: the newest frame at each place wins
	EXPECT_TRUE(same(c.stamp(3), user[0]));
	EXPECT_TRUE(same(c.stamp(5), user[2]));
	for (int i = 0; i < 5; i++)
		EXPECT_TRUE(same(c.stamp(i < 1 ? 5 : i), primary[i])) << i;
	EXPECT_EQ(4, userframes[0]);
	EXPECT_EQ(5, userframes[1]);
	EXPECT_EQ((std::vector<int32_t>{ 4, 5, 2, 3 }), std::vector<int32_t>(primaryframes, primaryframes + 4));

	// Released targets are left alone; the others go on.
	ASSERT_EQ(1, c.view.release_timestamp(1, 0));
	ASSERT_EQ(1, c.view.release_framestamp(0, 1));
	memset(user, 0, sizeof user);
	c.deliver(1); // frame 6
	EXPECT_EQ(0u, user[0].sec);
	EXPECT_TRUE(same(c.stamp(6), primary[1]));
	EXPECT_EQ(6, userframes[0]);
	EXPECT_EQ((std::vector<int32_t>{ 4, 5, 2, 3 }), std::vector<int32_t>(primaryframes, primaryframes + 4));

	// Attached again, a target takes the next frames.
	ZELO_TIMESTAMP again = {};
	ZELO_TIMESTAMP *one[1] = { &again };
	ASSERT_EQ(1, c.view.attach_timestamp(one, 1));
	c.deliver(1); // frame 7
	EXPECT_TRUE(same(c.stamp(7), again));

	EXPECT_EQ(ZELOERR_INVALIDPARAM, c.view.attach_timestamp(nullptr, 1));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, c.view.attach_primary_timestamp(primary, 0));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, c.view.attach_primary_framestamp(nullptr, 4));
}

TEST(ViewgrabLeftOpen, EmulatedBundlesAskForFramesPerCycleOfBundleFrames)
{
	struct row {
		int emulate;
		uint32_t word;
		int expected;
	};
	const row rows[] = {
		{ 0, 16, 4 },
		{ 1, 16, 12 }, // one capture buffer per bundle frame
		{ 1, 0x50000010, 4 }, // a bundle-format stream carries the bundle in one buffer
	};
	for (const row &r : rows) {
		capture c;
		c.view.emulate_bundle = r.emulate;
		c.view.streamword = r.word;
		c.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 3);
		ASSERT_EQ(1, c.view.open(&c.device));
		ASSERT_EQ(1, c.view.preparecapture(1, 4));
		EXPECT_EQ(r.expected, c.grabber.framepercycle) << r.emulate << " " << std::hex << r.word;
	}
}

// Two application frames of three emulated bundle frames each, written in
// place: capture buffer b is bundle frame b mod 3 of frame b / 3.
struct inplacebundle : capture {
	std::vector<unsigned char> big;
	void *bigframes[2];
	inplacebundle() : capture(3 * STEP), big(2 * 3 * STEP)
	{
		bigframes[0] = &big[0];
		bigframes[1] = &big[3 * STEP];
		view.emulate_bundle = 1;
		view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 3);
	}
	unsigned char *at(int b, int offset)
	{
		return &big[(size_t)(b / 3) * 3 * STEP + (size_t)(b % 3) * STEP + (size_t)offset];
	}
	void attach()
	{
		open_and_prepare();
		ASSERT_EQ(1, view.attachbuffer(bigframes, 2, 0));
		ASSERT_EQ(6u, grabber.attached_frames.size());
	}
};

TEST(ViewgrabLeftOpen, InPlaceReadsOfEmulatedBundlesAddressTheBundleFrame)
{
	// Footer in the padding: each bundle frame carries a big-endian camera
	// footer whose frame stamp names it.
	{
		inplacebundle c;
		c.view.m_footer_in_padding = 1;
		c.view.m_footer_type = 2;
		c.attach();
		c.start();
		for (int b = 0; b < 6; b++) {
			const unsigned char footer[16] = { 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF,
							   0, 0, 0,    0,    0, (unsigned char)(40 + b), 0, 0 };
			memcpy(c.at(b, FRAMEBYTES), footer, sizeof footer);
		}
		for (int b = 0; b < 6; b++) {
			c.confirm(b);
			EXPECT_EQ(40 + b, c.view.m_frame_records[b % 2].key) << "buffer " << b;
		}
	}
	// Frame-event scheme 13: the frame index the camera wrote into the
	// pixels at the footer position of each bundle frame.
	{
		inplacebundle c;
		c.view.m_frameeventscheme = 13;
		c.view.m_frame_records_on = 1;
		c.attach();
		c.start();
		for (int b = 0; b < 6; b++) {
			const unsigned char index[4] = { 0, 0, (unsigned char)(20 + b), 0x80 };
			memcpy(c.at(b, c.view.m_footer_position), index, sizeof index);
		}
		for (int b = 0; b < 6; b++) {
			c.device.codes.clear();
			c.fill(b);
			EXPECT_EQ(std::vector<int>{ 13 + (20 + b) * 65536 }, c.device.codes) << "buffer " << b;
		}
	}
}

TEST(ViewgrabLeftOpen, ReloadWritesOnlyInsideTheDeviceFrame)
{
	struct row {
		int top;
		int reloads;
	};
	// The copy region fills the whole 64-byte device frame.
	const row rows[] = { { 0, 1 }, { 8, 0 }, { -8, 0 } };
	for (const row &r : rows) {
		capture c(FRAMEBYTES);
		framebuffer frames;
		ASSERT_GT(frames.alloc(FRAMEBYTES, 4, 0, 0, 0), 0);
		c.view.m_frameset = &frames;
		c.view.reload_needed = 1;
		c.view.expose(ZELO_IDPROP_IMAGETOPOFFSETBYTES, r.top);
		c.open_and_prepare();
		ASSERT_EQ(1, c.view.attachbuffer(nullptr, 4, 0));
		// The last device frame: a copy 8 bytes in would end past the storage.
		ASSERT_EQ(1, frames.set_buffer_status(3, 0x20000002));
		EXPECT_EQ(1, c.view.reload_devicebuffer()) << r.top;
		EXPECT_EQ(r.reloads, c.grabber.reloads) << r.top;
		BUFFERSTATUS status = 0;
		ASSERT_TRUE(frames.get_buffer_status(3, status));
		EXPECT_EQ(r.reloads ? 0x10000002 : 0x20000002, status) << "a frame not reloaded stays delayed";
		c.view.m_frameset = nullptr;
	}
}

} // namespace
