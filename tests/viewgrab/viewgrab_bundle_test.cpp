// Several frames per device frame (emulated and real frame bundles), the
// one-camera multi-view allocation, the multi-lock hand-over, the frame
// records of frame-event scheme 13, camera footers read from frames the
// grabber wrote in place, and the set-up steps of the buffer attach.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "fakedevice.h"
#include "fakegrabber.h"
#include "framebuffer.h"
#include "grabview.h"

namespace {

// 8 x 4 16-bit pixels; the ZELO footer behind each frame takes 16 bytes, so
// emulated bundle frames lie 80 bytes apart.
const int FRAMEBYTES = 64;
const int STEP = 80;

// The view is declared last and so destroyed first, and the destructor body closes it before any
// member goes. The grabber and device it points to are therefore still alive during the close.
struct bundlecapture {
	fakegrabber grabber;
	fakedevice device;
	grabview view;
	bundlecapture(int devframes, int devframebytes) : device(devframes, devframebytes)
	{
		view.initialize(&grabber, nullptr);
		view.set_framebytes(FRAMEBYTES);
	}
	~bundlecapture() { view.close(0); }
	// A failed ASSERT leaves only this helper, not the test that called it. Properties and view
	// switches are set before this call, and attachbuffer comes between it and start().
	void open_and_prepare()
	{
		ASSERT_EQ(1, view.open(&device));
		ASSERT_EQ(1, view.preparecapture(1, 0));
	}
	void start()
	{
		// on_prepare_captureex takes the count by reference, so it needs a variable. It has to run
		// before captureex, the order the device uses.
		int n = 0;
		ASSERT_EQ(1, view.on_prepare_captureex(n));
		ASSERT_EQ(1, view.captureex(0));
	}
	void fill(int b)
	{
		// The index is queued before the callback is raised, so a view that looks for frames
		// inside the callback finds it. raise() runs the callback on the test's own thread, so
		// whatever the view sends from it is already logged when fill() returns.
		grabber.filled.push_back(b);
		grabber.raise(0x1, b);
	}
};

TEST(ViewgrabBundle, EmulationSplitsApplicationFramesAndMultipliesAllocations)
{
	// Each device frame takes a whole bundle: 3 steps of 80 bytes, 240 bytes.
	bundlecapture c(2, 3 * STEP);
	c.view.emulate_bundle = 1;
	c.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 3);
	c.open_and_prepare();

	std::vector<unsigned char> app(2 * 3 * STEP);
	void *frames[2] = { &app[0], &app[3 * STEP] };
	ASSERT_EQ(1, c.view.attachbuffer(frames, 2, 0));
	ASSERT_EQ(6u, c.grabber.attached_frames.size());
	// The grabber gets a flat list in frame order. Entry 5 is application frame 1, bundle frame 2,
	// at byte 240 + 160 = 400.
	for (int i = 0; i < 2; i++)
		for (int j = 0; j < 3; j++)
			EXPECT_EQ(static_cast<void *>(&app[(size_t)i * 3 * STEP + (size_t)j * STEP]),
				  c.grabber.attached_frames[(size_t)i * 3 + j])
				<< "frame " << i << " bundle frame " << j;
	ASSERT_EQ(1, c.view.releasebuffer());

	// More bundle frames than the grabber can count: refused before any
	// list is built or frame read.
	c.grabber.attached_frames.clear();
	// Three times 0x40000000 is 3221225472, above the largest int, 2147483647. The array holds
	// just two pointers, so walking it by this count would run far past its end.
	EXPECT_EQ(ZELOERR_INVALIDPARAM, c.view.attachbuffer(frames, 0x40000000, 0));
	EXPECT_TRUE(c.grabber.attached_frames.empty());

	// Without application frames the grabber allocates its own buffers, and the same factor
	// applies: 4 device frames of 3 bundle frames give 12.
	ASSERT_EQ(1, c.view.attachbuffer(nullptr, 4, 0));
	EXPECT_EQ(12, c.grabber.last_alloc_count) << "one capture buffer per bundle frame";

	// A capture of two device frames asks the grabber for six camera frames.
	int n = 2;
	ASSERT_EQ(1, c.view.on_prepare_captureex(n));
	ASSERT_EQ(1, c.view.captureex(2));
	EXPECT_EQ(6, c.grabber.last_capture);
}

// A bundle holds up to 65535 frames, what a 16-bit count carries: a larger
// FRAME BUNDLE NUMBER is cut to it, one below 1 counts as a single frame.
TEST(ViewgrabBundle, BundleNumberIsTakenUpTo65535)
{
	struct row
	{
		// 4e9 does not fit a 32-bit int, so this row holds only if the limit is applied to the
		// double before it is converted.
		double setting;
		int frames;
	} const rows[] = {
		{ 0, 1 }, { 1, 1 }, { 65534, 65534 }, { 65535, 65535 }, { 65536, 65535 }, { 4e9, 65535 },
	};
	for (const row &r : rows) {
		bundlecapture c(2, 3 * STEP);
		c.view.emulate_bundle = 1;
		c.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, r.setting);
		EXPECT_EQ(r.frames, c.view.get_framebundle_number()) << r.setting;
		EXPECT_EQ(r.frames, c.view.get_framesperbuffer()) << r.setting;
	}
}

TEST(ViewgrabBundle, EmulatedBundleFramesLandAtTheirPlaceAndDeliverOncePerBundle)
{
	bundlecapture c(2, 3 * STEP);
	c.view.emulate_bundle = 1;
	// The view's frame hook answers 0x90000002 for copies 1, 2, 4 and 5, and passes copies 3 and 6
	// on to the base class. Those two complete a device frame each, hence the two frame ends
	// below.
	c.view.bundle_frames = 3;
	c.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 3);
	c.open_and_prepare();
	ASSERT_EQ(1, c.view.attachbuffer(nullptr, 2, 0));
	c.start();
	for (int b = 0; b < 6; b++)
		c.fill(b);

	// One run takes all six capture buffers: the budget counts bundle
	// frames, not device frames.
	EXPECT_EQ(1, c.view.copy_frame());
	EXPECT_TRUE(c.grabber.filled.empty());
	EXPECT_EQ(2, c.device.frameends);
	// The attached indices are device frames, not capture buffers: buffers 0 to 2 make frame 0 and
	// buffers 3 to 5 make frame 1.
	EXPECT_EQ((std::vector<int>{ 0, 1 }), c.device.attached);
	EXPECT_EQ(0, c.device.released) << "a bundle's target stays locked between its frames";
	EXPECT_EQ(0, c.grabber.prelocks);
	for (int b = 0; b < 6; b++) {
		// Buffer 4 is bundle frame 1 of device frame 1, so it starts at 240 + 80 = 320. The fake
		// copy fills its 64 image bytes with the value 4, and the 16 bytes from 384 on must keep
		// their zeros.
		const size_t at = (size_t)(b / 3) * 3 * STEP + (size_t)(b % 3) * STEP;
		EXPECT_EQ(b, c.device.storage[at]) << "buffer " << b;
		EXPECT_EQ(b, c.device.storage[at + FRAMEBYTES - 1]) << "buffer " << b;
		EXPECT_EQ(0, c.device.storage[at + FRAMEBYTES]) << "the footer room stays free, buffer " << b;
	}
}

TEST(ViewgrabBundle, FramesWrittenInPlaceGetAFooterBehindEachBundleFrame)
{
	bundlecapture c(1, 3 * STEP);
	framebuffer frames;
	ASSERT_GT(frames.alloc(3 * STEP, 1, 0, 0, 0), 0);
	// Footers go into this frame set, which is memory apart from the application frame the grabber
	// writes to. That is why the stamps are read back through frames.lock() and not from the
	// device storage.
	c.view.m_frameset = &frames;
	c.view.emulate_bundle = 1;
	c.view.bundle_frames = 3;
	c.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 3);
	c.open_and_prepare();
	void *app[1] = { &c.device.storage[0] };
	ASSERT_EQ(1, c.view.attachbuffer(app, 1, 0));
	ASSERT_EQ(3u, c.grabber.attached_frames.size());
	c.start();
	for (int b = 0; b < 3; b++)
		c.fill(b);
	int stop = 0;
	// Frames the grabber wrote in place need no copy, so they are taken through
	// notify_frame_arrived instead of copy_frame.
	EXPECT_EQ(1, c.view.notify_frame_arrived(stop));
	EXPECT_EQ(1, c.device.frameends) << "one device frame for three camera frames";
	const uint8_t *frame = static_cast<const uint8_t *>(frames.lock(0));
	ASSERT_NE(nullptr, frame);
	for (int i = 0; i < 3; i++) {
		int32_t stamp = -1;
		// The stamps are expected at bytes 64, 144 and 224, directly behind the image of each
		// bundle frame. They count camera frames, so one device frame carries 0, 1 and 2.
		memcpy(&stamp, frame + FRAMEBYTES + (size_t)i * STEP, 4);
		EXPECT_EQ(i, stamp) << "footer of bundle frame " << i;
	}
	frames.unlock();
	// The frame set is declared after the capture and so destroyed before it. The pointer is
	// cleared so that the view does not hold a dead frame set when the capture's destructor closes
	// it.
	c.view.m_frameset = nullptr;
}

TEST(ViewgrabBundle, BundleFramePastTheDeviceFrameIsRefused)
{
	bundlecapture c(1, 3 * STEP);
	framebuffer frames;
	// The device keeps only two bundle frames' worth per frame.
	ASSERT_GT(frames.alloc(2 * STEP, 1, 0, 0, 0), 0);
	c.view.m_frameset = &frames;
	c.view.emulate_bundle = 1;
	c.view.bundle_frames = 3;
	c.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 3);
	c.open_and_prepare();
	ASSERT_EQ(1, c.view.attachbuffer(nullptr, 1, 0));
	c.start();
	// Buffer 2 is the third frame of the bundle and would fill bytes 160 to 223, but the frame set
	// keeps 160 bytes per frame. The fake device's own slice is 240 bytes, so the refusal must
	// come from the frame set's size.
	c.fill(2);
	EXPECT_EQ(1, c.view.copy_frame());
	// The fake logs an index before it writes, so an empty log shows that the view refused before
	// it called the copy.
	EXPECT_TRUE(c.grabber.copied.empty());
	EXPECT_EQ(std::vector<int>{ ZELOERR_INVALIDPARAM }, c.device.errors);
	EXPECT_EQ(std::vector<int>{ 2 }, c.grabber.confirmed) << "the buffer still goes back to the grabber";
	c.view.m_frameset = nullptr;
}

TEST(ViewgrabBundle, CopyOutsideTheDeviceFrameIsRefusedOnEitherRoad)
{
	// A top offset that does not fit the device frame, on the plain copy and
	// on the copy the grabber makes from its own device buffer.
	struct row {
		const char *what;
		// The image is 4 rows of 16 bytes and fills the 64-byte frame exactly. A shift of one row
		// either way already leaves it: 16 would end at byte 80, and -16 would start before byte
		// 0.
		int devicebuffer, top;
	} rows[] = {
		{ "plain copy, offset past the end", 0, 16 },
		{ "plain copy, offset before the start", 0, -16 },
		{ "device-buffer copy, offset past the end", 1, 16 },
		{ "device-buffer copy, offset before the start", 1, -16 },
	};
	for (const row &w : rows) {
		bundlecapture c(1, FRAMEBYTES);
		framebuffer frames;
		ASSERT_GT(frames.alloc(FRAMEBYTES, 1, 0, 0, 0), 0);
		c.view.m_frameset = &frames;
		c.view.expose(ZELO_IDPROP_IMAGETOPOFFSETBYTES, w.top);
		if (w.devicebuffer)
			c.view.expose(ZELO_IDPROP_DEVICEBUFFERMODE, 2);
		c.open_and_prepare();
		ASSERT_EQ(1, c.view.attachbuffer(nullptr, 1, 0));
		c.start();
		c.fill(0);
		EXPECT_EQ(1, c.view.copy_frame()) << w.what;
		EXPECT_TRUE(c.grabber.copied.empty()) << w.what;
		EXPECT_EQ(std::vector<int>{ ZELOERR_INVALIDPARAM }, c.device.errors) << w.what;
		EXPECT_EQ(std::vector<int>{ 0 }, c.grabber.confirmed) << w.what << ": the buffer goes back once";
		// The target is taken before the refusal, so it has to be released on this way out too, or
		// the device frame would stay locked.
		EXPECT_EQ(1, c.device.released) << w.what << ": the target goes back";
		EXPECT_EQ(0, c.device.frameends) << w.what;
		c.view.m_frameset = nullptr;
	}
}

TEST(ViewgrabBundle, RealBundleCopyGeometryAndMetadataEntries)
{
	struct row {
		uint32_t word;
		int bundleformat;
		// Four 8 x 4 frames side by side give 32 x 4 with rows of 64 bytes; stacked they give 8 x
		// 16 with rows of 16 bytes. Both come to 256 bytes, the size of one device frame here.
		int width, height, rowbytes;
		// Metadata is counted per camera frame: 3 buffers of 4 frames need 12 entries, while the
		// stream that is not a bundle needs one per buffer, 3.
		int entries;
	};
	// Four frames per buffer, 8 x 4 16-bit frames, three device frames.
	const row rows[] = {
		{ 0x50000010, 1, 32, 4, 64, 12 }, // each frame one long row
		{ 0x70000010, 1, 8, 16, 16, 12 }, // frames stacked
		{ 0x00000010, 0, 8, 4, 16, 3 }, // not a bundle stream
	};
	for (const row &r : rows) {
		// Declared before the capture, so the version text stays in force until the view has been
		// closed, and is put back at the end of every row.
		moduleversion version(moduleversion::grabstamps);
		bundlecapture c(3, 4 * FRAMEBYTES);
		c.view.streamword = r.word;
		c.view.stamptype = 2;
		c.grabber.timestamps = 1;
		c.view.expose(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
		c.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 4);
		c.open_and_prepare();
		ASSERT_EQ(1, c.view.attachbuffer(nullptr, 3, 0));
		// A real bundle arrives whole in one buffer, so the count stays at 3. An emulated bundle
		// would multiply it by the bundle number.
		EXPECT_EQ(3, c.grabber.last_alloc_count) << std::hex << r.word;
		EXPECT_EQ(r.width, c.view.m_copy_width) << std::hex << r.word;
		EXPECT_EQ(r.height, c.view.m_copy_height) << std::hex << r.word;
		EXPECT_EQ(r.rowbytes, c.view.m_copy_rowbytes) << std::hex << r.word;
		EXPECT_EQ(r.width, c.view.m_copy_linecount_a) << std::hex << r.word;
		EXPECT_EQ(r.height, c.view.m_copy_linecount_b) << std::hex << r.word;
		EXPECT_EQ(r.entries, c.grabber.footercount) << "grab metadata entries " << std::hex << r.word;
	}
}

TEST(ViewgrabBundle, RealBundleStampsEveryFrameOfABuffer)
{
	bundlecapture c(3, 4 * FRAMEBYTES);
	c.view.streamword = 0x70000010;
	c.view.expose(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	c.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 2);
	c.open_and_prepare();
	ASSERT_EQ(1, c.view.attachbuffer(nullptr, 3, 0));
	c.start();
	c.fill(0);
	c.fill(1);
	EXPECT_EQ(1, c.view.copy_frame());
	EXPECT_EQ(2, c.device.frameends);
	// Buffer 1 holds frames 2 and 3; each has its own frame stamp.
	for (int f = 0; f < 4; f++) {
		int stamp = -1;
		// With a last argument of 0 the index counts camera frames: two buffers of two frames
		// answer for 0 to 3.
		ASSERT_EQ(1, c.view.get_zeloframestamp(f, stamp, 0));
		EXPECT_EQ(f, stamp);
	}
	// Asked per device frame, the stamp is that of its first bundle frame.
	int stamp = -1;
	// With a last argument of 1 the index counts device frames, so 1 means camera frame 1 x 2 = 2.
	ASSERT_EQ(1, c.view.get_zeloframestamp(1, stamp, 1));
	EXPECT_EQ(2, stamp);
}

// A frame lock of a device frame holding a bundle hands out the stamps of its
// first bundle frame, the image attribute asked for instead of the camera
// stamp among them.
TEST(ViewgrabBundle, FrameLockOfABundleTakesEveryStampFromItsFirstFrame)
{
	struct stampingview : grabview {
		// The stamps are built from the frame number the view asks for, so the values read back
		// reveal which bundle frame was used. The fields mask names the members that were filled
		// in.
		int get_camerastamps(long long frame, int, VIEWGRAB_CAMERASTAMPS &out) override
		{
			out.framestamp = (int32_t)(100 + frame);
			out.attribute = (int32_t)(2000 + frame);
			out.fields = VIEWGRAB_STAMP_FRAME | VIEWGRAB_STAMP_ATTRIBUTE;
			return 1;
		}
	};
	fakegrabber grabber;
	fakedevice device(3, 4 * FRAMEBYTES);
	stampingview view;
	// This test needs its own view class, so it repeats by hand what bundlecapture does, including
	// the close at the end.
	view.initialize(&grabber, nullptr);
	view.set_framebytes(FRAMEBYTES);
	view.streamword = 0x70000010;
	view.expose(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 2);
	ASSERT_TRUE(start_capture(view, &device, 3, 0));
	for (int b = 0; b < 3; b++) {
		grabber.filled.push_back(b);
		grabber.raise(0x1, b);
	}
	EXPECT_EQ(1, view.copy_frame());
	// Device frame d holds bundle frames 2d and 2d + 1.
	for (int d = 0; d < 3; d++) {
		ZELOBUF_FRAME rec = {};
		rec.size = sizeof(rec);
		rec.iFrame = d;
		rec.option = 0x1000;
		// The frame is named by its address in the device storage as well as by its index; device
		// frame 2 starts at byte 512.
		ASSERT_EQ(1, view.buf_lockframe(&device.storage[(size_t)d * 4 * FRAMEBYTES], rec)) << d;
		// Device frame 2 begins with bundle frame 4, so the frame stamp is 104 and the attribute
		// 2004. Stamps of its second frame would read 105 and 2005.
		EXPECT_EQ(100 + 2 * d, rec.framestamp) << d;
		EXPECT_EQ(2000 + 2 * d, rec.camerastamp) << d;
	}
	view.close(0);
}

TEST(ViewgrabMultiview, OneCameraMultiviewAllocatesTwoAreasAndDoublesTheCopyHeight)
{
	bundlecapture c(4, 2 * FRAMEBYTES);
	c.view.multiview = 1;
	c.view.expose(ZELO_IDPROP_NUMBEROFVIEW, 2);
	c.open_and_prepare();
	ASSERT_EQ(1, c.view.attachbuffer(nullptr, 4, 0));
	// Form 4 is the fake's mark for the overload that takes an array of areas, so this also proves
	// that none of the simpler allocations was used last.
	EXPECT_EQ(4, c.grabber.last_alloc_form);
	ASSERT_EQ(2u, c.grabber.view_areas.size());
	EXPECT_EQ(4, c.grabber.view_areas[0].height);
	EXPECT_EQ(6, c.grabber.view_areas[1].height) << "the second area grows by half the copy height";
	// Two views of 4 rows each are copied as one image of 8 rows. At 16 bytes a row that is 128
	// bytes, the size given to each device frame.
	EXPECT_EQ(8, c.view.m_copy_height);
	EXPECT_EQ(8, c.view.m_copy_linecount_b);
}

// A view whose device frames belong to a parent view that hands out
// multi-lock transfer targets.
struct multilockcapture : bundlecapture {
	grabview parent;
	multilockcapture() : bundlecapture(4, FRAMEBYTES)
	{
		// The parent is never opened; it is there to answer that multi-lock targets are in use,
		// which sends the view down that path.
		parent.multilock = 1;
		view.m_partner = &parent;
	}
	// The parent is a member of this struct and is gone before the base destructor closes the
	// view. The link has to be cut here, the last point at which both still exist.
	~multilockcapture() { view.m_partner = nullptr; }
	void attach_and_start()
	{
		open_and_prepare();
		ASSERT_EQ(1, view.attachbuffer(nullptr, 4, 0));
		start();
	}
};

TEST(ViewgrabMultiview, MultilockTargetsGoBackAndOnlyCompleteFramesAreAttached)
{
	struct row {
		int complete;
		std::vector<int> attached;
	};
	// With an answer of 0 the other views of the frame are still pending: both targets go back,
	// but neither frame may be attached yet.
	const row rows[] = { { 1, { 0, 1 } }, { 0, {} } };
	for (const row &r : rows) {
		multilockcapture c;
		c.device.complete_answer = r.complete;
		c.attach_and_start();
		c.fill(0);
		c.fill(1);
		EXPECT_EQ(1, c.view.copy_frame());
		EXPECT_EQ(2, c.device.multilock_gets);
		EXPECT_EQ(2, c.device.multilock_releases);
		EXPECT_EQ(0, c.device.released) << "no single-target release on the multi-lock path";
		EXPECT_EQ(r.attached, c.device.attached) << "complete " << r.complete;
		// This view reports the end of its own frames in both rows, whether or not the frame is
		// complete for the others.
		EXPECT_EQ(2, c.device.frameends);
	}
}

TEST(ViewgrabMultiview, FailedMultilockCopyReturnsTheTargetToTheParent)
{
	multilockcapture c;
	c.attach_and_start();
	// The failure is set after the capture has started, so the target is already taken when the
	// copy fails. It must go back exactly once, and through the multi-lock release, because the
	// single release belongs to the other kind of target.
	c.grabber.copy_result = ZELOERR_NOMEMORY;
	c.fill(0);
	EXPECT_EQ(1, c.view.copy_frame());
	EXPECT_EQ(1, c.device.multilock_releases);
	EXPECT_EQ(0, c.device.released);
	EXPECT_EQ(std::vector<int>{ ZELOERR_NOMEMORY }, c.device.errors);
}

TEST(ViewgrabMultiview, MultilockCopyRunReportsHandedBackFrames)
{
	struct row {
		int complete;
		int code20;
	};
	const row rows[] = { { 1, 2 }, { 0, 0 } };
	for (const row &r : rows) {
		multilockcapture c;
		c.device.complete_answer = r.complete;
		c.attach_and_start();
		// Buffers 2 and 3 are used so that buffer index and device frame differ: they land in
		// device frames 0 and 1, in order of arrival.
		c.fill(2);
		c.fill(3);
		// Forgets the codes sent during set-up and by the callbacks, so that just those of the
		// copy run are counted.
		c.device.codes.clear();
		EXPECT_EQ(1, c.view.do_copy_frame_multilock());
		EXPECT_EQ((std::vector<int>{ 2, 3 }), c.grabber.copied);
		EXPECT_EQ((std::vector<int>{ 2, 3 }), c.grabber.confirmed);
		// Code 20 is expected once for each frame whose release answered complete: twice in the
		// first row, never in the second. The frame ends below do not depend on that answer.
		EXPECT_EQ(r.code20, (int)std::count(c.device.codes.begin(), c.device.codes.end(), 20));
		EXPECT_EQ(2, c.device.frameends);
		EXPECT_EQ(1, c.view.get_updated_frameindex(0));
		EXPECT_EQ(3, c.device.storage[FRAMEBYTES]) << "frame 1 holds buffer 3";
	}
}

TEST(ViewgrabMultiview, MultilockOptionBlocksChooseTheDeviceFrame)
{
	multilockcapture c;
	// A size above 0 makes the option block count. The view class writes the frame index into its
	// first 4 bytes and reads it back from there; the rest is zero.
	c.view.optionbytes = 8;
	c.view.optionframe = 2;
	c.attach_and_start();
	c.fill(1);
	c.device.codes.clear();
	EXPECT_EQ(1, c.view.do_copy_frame_multilock());
	EXPECT_EQ(1, c.device.storage[2 * FRAMEBYTES]) << "buffer 1 lands in the frame its block names";
	// Frame 0 is where the first buffer would go by order of arrival, so its zeros show that the
	// block took precedence.
	EXPECT_EQ(0, c.device.storage[0]);
	EXPECT_EQ(std::vector<int>{ 20 }, c.device.codes);
	EXPECT_EQ(1, c.device.multilock_releases);
}

// Application frames of 80 bytes: 64 image bytes, then 16 bytes where the
// camera writes its footer.
struct inplacecapture : bundlecapture {
	std::vector<unsigned char> app;
	void *frames[4];
	inplacecapture() : bundlecapture(4, STEP), app(4 * STEP)
	{
		// The pointers stay valid because the vector keeps its size after this; resizing it would
		// leave the grabber with stale addresses.
		for (int i = 0; i < 4; i++)
			frames[i] = &app[(size_t)i * STEP];
	}
	unsigned char *footer(int frame) { return &app[(size_t)frame * STEP + FRAMEBYTES]; }
	void attach()
	{
		open_and_prepare();
		// Passing frames instead of null makes the grabber write straight into application memory,
		// so tests can put camera data there before they announce a buffer.
		ASSERT_EQ(1, view.attachbuffer(frames, 4, 0));
	}
};

TEST(ViewgrabScheme13, RecordsStartUnsetAndTakeTheFrameIndexFromThePixels)
{
	inplacecapture c;
	// Both switches are set before the attach, since the records are already expected to exist
	// right after it.
	c.view.m_frameeventscheme = 13;
	c.view.m_frame_records_on = 1;
	c.attach();
	ASSERT_NE(nullptr, c.view.m_frame_records);
	ASSERT_EQ(4, c.view.m_frame_recordcount);
	c.start();
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(-1, c.view.m_frame_records[i].key) << "captureex marks every record unset";

	// 16-bit samples: 00 00 then the index 5 with bit 15 set.
	const unsigned char index5[4] = { 0x00, 0x00, 0x05, 0x80 };
	// Written before fill(), because the view reads the footer inside the callback.
	memcpy(c.footer(1), index5, sizeof index5);
	c.device.codes.clear();
	c.fill(1);
	// The code keeps 13 in the low 16 bits and the frame index in the high ones. The sample 0x8005
	// loses its bit 15 and leaves 5, so the code is 5 x 65536 + 13 = 327693.
	EXPECT_EQ(std::vector<int>{ 13 + 5 * 65536 }, c.device.codes);
	EXPECT_EQ(1, c.view.m_frame_records[1].buffer);
	EXPECT_EQ(5, c.view.m_frame_records[1].key);
	EXPECT_EQ(0, c.view.m_frame_records[1].paired);
	// The lookup goes from the index in the pixels back to the frame: index 5 was found in buffer
	// 1, so it answers 1.
	EXPECT_EQ(1, c.view.find_frameindex_with_footer(5, 1));

	// A frame without a valid index keeps -1 and sends 13 with index -1.
	c.device.codes.clear();
	// The application memory starts zeroed, so the footer of frame 2 has no sample with bit 15 set
	// and counts as having no index.
	c.fill(2);
	EXPECT_EQ(-1, c.view.m_frame_records[2].key);
	// Index -1 is cut to 0xFFFF for the high half, which makes the whole code negative: -65536 +
	// 13 = -65523.
	EXPECT_EQ(std::vector<int>{ 13 + (int)(0xFFFFu << 16) }, c.device.codes);
}

TEST(ViewgrabScheme13, BigEndianCameraFooterFillsTheRecordAndSendsZero)
{
	inplacecapture c;
	c.view.m_frameeventscheme = 13;
	c.view.m_frame_records_on = 1;
	c.view.m_footer_type = 2;
	// Read as big-endian 16-bit words, the second half is 1, 2, 3, 4. Words 1 and 2 join to the
	// counter 0x00010002, word 3 is the key and word 4 the extra value.
	const unsigned char footer[16] = { 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF,
					   0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04 };
	// Here the footer comes from the view's hook and not from the application frame, whose own
	// footer bytes stay zero.
	c.view.footer_pointer = const_cast<unsigned char *>(footer);
	c.attach();
	c.start();
	c.device.codes.clear();
	c.fill(3);
	// The high half stays 0 although the key is 3: with this kind of footer the index is kept in
	// the record and not sent.
	EXPECT_EQ(std::vector<int>{ 13 }, c.device.codes);
	const VIEWGRAB_FRAMERECORD &rec = c.view.m_frame_records[3];
	EXPECT_EQ(3, rec.buffer);
	EXPECT_EQ(3, rec.key);
	EXPECT_EQ(0x00010002u, rec.counter);
	EXPECT_EQ(4, rec.extra);
}

TEST(ViewgrabPadding, CameraFooterInPaddingFillsTheRecordAndTheStamps)
{
	struct row {
		int type;
		unsigned char bytes[16];
		// For type 2 the ring holds the view's own count, 0 for the first frame. For type 1 it
		// holds 3, the key from the footer.
		int framestamp_in_ring;
	};
	// Both rows spell the same words, 1 to 4, in opposite byte order: type 2 high byte first, type
	// 1 low byte first. The record must therefore come out the same for both.
	const row rows[] = {
		{ 2, { 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04 }, 0 },
		{ 1, { 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00 }, 3 },
	};
	for (const row &r : rows) {
		inplacecapture c;
		c.view.m_footer_in_padding = 1;
		c.view.m_footer_type = r.type;
		c.attach();
		EXPECT_EQ(1, c.view.is_support_localprimarybuffer());
		c.start();
		memcpy(c.footer(0), r.bytes, sizeof r.bytes);
		c.fill(0);
		int stop = 0;
		EXPECT_EQ(1, c.view.notify_frame_arrived(stop));
		const VIEWGRAB_FRAMERECORD &rec = c.view.m_frame_records[0];
		EXPECT_EQ(0, rec.buffer);
		// Buffer 0 with key 3 shows that the key is taken from the footer and is not the buffer
		// index.
		EXPECT_EQ(3, rec.key) << "type " << r.type;
		EXPECT_EQ(0x00010002u, rec.counter) << "type " << r.type;
		EXPECT_EQ(4, rec.extra) << "type " << r.type;
		// Footer type 1 also feeds the frame-stamp ring of the frame.
		int stamp = -1;
		ASSERT_EQ(1, c.view.get_zeloframestamp(0, stamp, 0));
		EXPECT_EQ(r.framestamp_in_ring, stamp) << "type " << r.type;
	}

	inplacecapture plain;
	plain.attach();
	EXPECT_EQ(0, plain.view.is_support_localprimarybuffer());
}

TEST(ViewgrabPadding, FooterPositionPastTheFrameReadsNothing)
{
	inplacecapture c;
	c.view.m_footer_in_padding = 1;
	c.view.m_footer_type = 2;
	c.attach();
	c.start();
	// With every byte 0xFF, even a partial read of the footer would leave something other than
	// zero in the record.
	memset(c.app.data(), 0xFF, c.app.size());
	c.view.m_footer_position = STEP - 8; // the footer would run 8 bytes past the frame
	c.fill(0);
	int stop = 0;
	EXPECT_EQ(1, c.view.notify_frame_arrived(stop));
	EXPECT_EQ(0, c.view.m_frame_records[0].key);
	EXPECT_EQ(0u, c.view.m_frame_records[0].counter);
}

TEST(ViewgrabQvt, InPlaceFrameWithABadHeaderGetsUnsetStamps)
{
	inplacecapture c;
	// The application frame holds nothing but zeros and so lacks the signature that qvtframe()
	// writes at the start of a valid header.
	c.view.qvt = 1;
	c.attach();
	c.start();
	c.fill(0);
	int stop = 0;
	EXPECT_EQ(1, c.view.notify_frame_arrived(stop));
	// Starts at 0 so that the -1 below must have been written by the call.
	int stamp = 0;
	ASSERT_EQ(1, c.view.get_zeloframestamp(0, stamp, 0));
	EXPECT_EQ(-1, stamp);
	ZELO_TIMESTAMP ts = {};
	ASSERT_EQ(1, c.view.get_zelotimestamp(0, ts, 0));
	EXPECT_EQ(-1, (int)ts.sec);
	EXPECT_EQ(-1, (int)ts.microsec);
}

TEST(ViewgrabInPlace, GrabberMetadataStampsAFrameConfirmedInPlace)
{
	moduleversion version(moduleversion::grabstamps);
	inplacecapture c;
	c.view.stamptype = 2;
	c.grabber.timestamps = c.grabber.framestamps = 1;
	c.attach();
	ASSERT_EQ(4, c.grabber.footercount);
	c.start();
	// Entry of buffer 2: frame stamp, 4 unread bytes, seconds, microseconds.
	const int32_t entry[4] = { 77, -1, 1000, 5 };
	// The fake keeps the entry pointers the view attached, so the test writes the metadata where a
	// grabber would. It has to be there before the buffer is announced.
	memcpy(c.grabber.footers[2], entry, sizeof(entry));
	c.fill(2);
	int stop = 0;
	EXPECT_EQ(1, c.view.notify_frame_arrived(stop));
	int stamp = 0;
	// Buffer 2 is the first frame to arrive, so its stamps are asked for as frame 0. The 77 shows
	// that the grabber's stamp replaced the view's own count.
	ASSERT_EQ(1, c.view.get_zeloframestamp(0, stamp, 0));
	EXPECT_EQ(77, stamp);
	ZELO_TIMESTAMP ts = {};
	ASSERT_EQ(1, c.view.get_zelotimestamp(0, ts, 0));
	EXPECT_EQ(1000u, (unsigned)ts.sec);
	EXPECT_EQ(5, (int)ts.microsec);
}

TEST(ViewgrabInPlace, BackFocusCaptureEndsWhenTheFamilySaysSo)
{
	inplacecapture c;
	c.view.expose(ZELO_IDPROP_CAPTUREMODE, 5);
	// The second call of the frame hook answers 0x90000004, which ends the capture while a third
	// buffer is still waiting.
	c.view.end_on_call = 2;
	c.attach();
	c.start();
	for (int b = 0; b < 3; b++)
		c.grabber.filled.push_back(b);
	int stop = 0;
	EXPECT_EQ(1, c.view.notify_frame_arrived(stop));
	EXPECT_EQ(1, stop);
	EXPECT_EQ(1, c.device.unreadable);
	EXPECT_EQ(0, c.device.frameends) << "measured frames are not delivered";
	// The buffer that ended the capture is confirmed too, so the grabber gets back everything that
	// was taken from it.
	EXPECT_EQ((std::vector<int>{ 0, 1 }), c.grabber.confirmed);
	EXPECT_EQ(1u, c.grabber.filled.size()) << "nothing is taken after the end";
}

TEST(ViewgrabMarker, CopiedFrameGetsTheMarkerAndItsFooterTheReplacedData)
{
	bundlecapture c(4, FRAMEBYTES);
	framebuffer frames;
	const int footerat = FRAMEBYTES;
	// A frame needs 64 image bytes and 24 of footer: frame stamp 4, time stamp 8, replaced bytes
	// 8, last part 4. That makes 88, so 128 leaves room.
	ASSERT_GT(frames.alloc(128, 4, 0, 0, 0), 0);
	ASSERT_EQ(1, frames.enable_replace_firstdata_in_frame(8, 0));
	c.view.m_frameset = &frames;
	c.open_and_prepare();
	ASSERT_EQ(1, c.view.attachbuffer(nullptr, 4, 0));
	c.start();
	uint8_t *frame0 = static_cast<uint8_t *>(frames.lock(0));
	ASSERT_NE(nullptr, frame0);
	// The fake copy writes to the device storage and not to this frame set, so the pattern 0x11 to
	// 0x88 is still in place when the marker overwrites it. It must then turn up in the footer, at
	// bytes 76 to 83.
	for (int i = 0; i < 8; i++)
		frame0[i] = (uint8_t)(0x11 * (i + 1));
	frames.unlock();
	c.fill(0);
	EXPECT_EQ(1, c.view.copy_frame());

	frame0 = static_cast<uint8_t *>(frames.lock(0));
	const uint8_t marker[8] = { 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF };
	EXPECT_EQ(0, memcmp(marker, frame0, 8));
	// Footer: frame stamp (4), time stamp (8), then the replaced bytes.
	for (int i = 0; i < 8; i++)
		EXPECT_EQ((uint8_t)(0x11 * (i + 1)), frame0[footerat + 12 + i]) << i;
	frames.unlock();
	c.view.m_frameset = nullptr;
}

// 12-bit frames that are unpacked only when the application reads them:
// the device's frame holds the packed bytes.
class delayedunpackview : public grabview
{
public:
	int delayed = 0;
	int is_delayed_unpack_12bitpack() override { return delayed; }
	void set_rawframebytes(int bytes) { m_dimension.raw_framebytes = bytes; }
};

TEST(ViewgrabFooters, CopiedFrameFooterFollowsTheBytesTheDeviceFrameHolds)
{
	// 32 pixels of 12 bits take 32 x 12 / 8 = 48 bytes, against 64 once they are unpacked to 16
	// bits.
	const int PACKED = 48;
	struct row {
		const char *what;
		int delayed, footerat;
	} rows[] = {
		{ "unpacked frame", 0, FRAMEBYTES },
		{ "packed until read", 1, PACKED },
	};
	for (const row &w : rows) {
		fakegrabber grabber;
		fakedevice device(4, 128);
		delayedunpackview view;
		view.initialize(&grabber, nullptr);
		view.set_framebytes(FRAMEBYTES);
		view.set_rawframebytes(PACKED);
		view.delayed = w.delayed;
		framebuffer frames;
		ASSERT_GT(frames.alloc(128, 4, 0, 0, 0), 0);
		uint8_t *frame1 = static_cast<uint8_t *>(frames.lock(1));
		ASSERT_NE(nullptr, frame1);
		// A filler that no expected stamp contains, so an untouched byte can be told from a
		// written one.
		memset(frame1, 0xEE, 128);
		frames.unlock();
		view.m_frameset = &frames;
		ASSERT_EQ(1, view.open(&device));
		ASSERT_EQ(1, view.preparecapture(1, 0));
		ASSERT_EQ(1, view.attachbuffer(nullptr, 4, 0));
		int n = 0;
		ASSERT_EQ(1, view.on_prepare_captureex(n));
		ASSERT_EQ(1, view.captureex(0));
		for (int b = 0; b < 2; b++) {
			grabber.filled.push_back(b);
			grabber.raise(0x1, b);
		}
		EXPECT_EQ(1, view.copy_frame());
		EXPECT_EQ(2, device.frameends) << w.what;

		frame1 = static_cast<uint8_t *>(frames.lock(1));
		// Frame 1 is checked rather than frame 0, because a stamp of 0 could be mistaken for
		// cleared memory.
		int32_t stamp = -1;
		memcpy(&stamp, frame1 + w.footerat, 4);
		EXPECT_EQ(1, stamp) << w.what << ": the frame stamp opens the footer";
		// In the packed row the footer takes bytes 48 to 63, so byte 64 is the first one behind
		// it. In the other row byte 48 lies inside the image, which the fake copy does not write
		// in this frame set.
		const int other = w.delayed ? FRAMEBYTES : PACKED;
		EXPECT_EQ(0xEE, frame1[other]) << w.what << ": no footer at the other place";
		frames.unlock();
		view.m_frameset = nullptr;
		view.close(0);
	}
}

// A camera whose frames carry their own camera stamp (1000 + frame) and
// image attribute (2000 + frame); its frames may be read out in either
// direction.
class stampingview : public grabview
{
public:
	using viewgrab::get_zeloframefooter_offset;
	using viewgrab::set_zeloframefooter_param;
	int bidirectional = 0;
	int is_necessary_bidirection_imageprocess() override { return bidirectional; }
	int get_camerastamps(long long frame, int, VIEWGRAB_CAMERASTAMPS &out) override
	{
		// Camera stamp and attribute come from different ranges, so the last footer part shows by
		// its value which of the two was stored: for frame 1, 1001 or 2001.
		out.camerastamp = (int32_t)(1000 + frame);
		out.attribute = (int32_t)(2000 + frame);
		out.fields = VIEWGRAB_STAMP_CAMERA | VIEWGRAB_STAMP_ATTRIBUTE;
		return 1;
	}
};

// Every part of the frame footer the view says is there lies where it says:
// the frame stamp, the time stamp, the bytes under a marker, and the last
// part, present in every footer, with the camera stamp, or the image
// attribute of a frame read out in either direction (which a recording reads
// back from there to turn the frame).
TEST(ViewgrabFooters, EachPartLiesAtTheOffsetTheViewAnswers)
{
	struct row {
		const char *what;
		int marker, bidirectional;
		// Each offset is the sum of the parts before it: the frame stamp takes 4 bytes and the
		// time stamp 8, which gives 12. The 8 bytes kept under a marker move the last part to 20.
		int offsets[4]; // -1: absent
		int32_t last;
	} const rows[] = {
		{ "plain", 0, 0, { 0, 4, -1, 12 }, 1001 },
		{ "with a marker", 1, 0, { 0, 4, 12, 20 }, 1001 },
		{ "either direction", 0, 1, { 0, 4, -1, 12 }, 2001 },
		{ "either direction, with a marker", 1, 1, { 0, 4, 12, 20 }, 2001 },
	};
	for (const row &r : rows) {
		fakegrabber grabber;
		fakedevice device(4, 128);
		stampingview view;
		view.initialize(&grabber, nullptr);
		view.set_dimension(8, 4, 16);
		view.set_framebytes(FRAMEBYTES);
		view.bidirectional = r.bidirectional;
		framebuffer frames;
		ASSERT_GT(frames.alloc(128, 4, 0, 0, 0), 0) << r.what;
		if (r.marker) {
			ASSERT_EQ(1, frames.enable_replace_firstdata_in_frame(8, 0)) << r.what;
		}
		uint8_t *frame1 = static_cast<uint8_t *>(frames.lock(1));
		ASSERT_NE(nullptr, frame1);
		memset(frame1, 0xEE, 128);
		frames.unlock();
		view.m_frameset = &frames;
		ASSERT_EQ(1, view.open(&device)) << r.what;
		ASSERT_EQ(1, view.preparecapture(1, 0)) << r.what;
		ASSERT_EQ(1, view.attachbuffer(nullptr, 4, 0)) << r.what;
		int n = 0;
		ASSERT_EQ(1, view.on_prepare_captureex(n)) << r.what;
		ASSERT_EQ(1, view.captureex(0)) << r.what;
		view.latch_capture_settings(1); // as the device does when the capture starts
		for (int b = 0; b < 2; b++) {
			grabber.filled.push_back(b);
			grabber.raise(0x1, b);
		}
		ASSERT_EQ(1, view.copy_frame()) << r.what;
		ASSERT_EQ(2, device.frameends) << r.what;

		int offsets[4];
		for (int part = 0; part < 4; part++) {
			// An absent part answers 0 and still sets the offset, to -1, so a caller can test
			// either one.
			const int present = view.get_zeloframefooter_offset(part, offsets[part]);
			EXPECT_EQ(r.offsets[part] >= 0 ? 1 : 0, present) << r.what << ", part " << part;
			EXPECT_EQ(r.offsets[part], offsets[part]) << r.what << ", part " << part;
		}
		int dummy = 0;
		// There are four parts, 0 to 3, so 4 is the first number to be turned down.
		EXPECT_EQ(0, view.get_zeloframefooter_offset(4, dummy)) << r.what;

		ZELOBUF_FRAME rec = {};
		rec.size = sizeof(rec);
		rec.iFrame = 1;
		// The lock record supplies the time stamp to compare with, since its value is not known in
		// advance. Byte 128 is the start of device frame 1.
		ASSERT_EQ(1, view.buf_lockframe(&device.storage[128], rec)) << r.what;
		frame1 = static_cast<uint8_t *>(frames.lock(1));
		const uint8_t *footer = frame1 + FRAMEBYTES;
		int32_t word = -1;
		memcpy(&word, footer + offsets[0], 4);
		EXPECT_EQ(1, word) << r.what << ": frame stamp";
		ZELO_TIMESTAMP ts = {};
		memcpy(&ts, footer + offsets[1], 8);
		EXPECT_EQ(rec.timestamp.sec, ts.sec) << r.what << ": time stamp";
		EXPECT_EQ(rec.timestamp.microsec, ts.microsec) << r.what << ": time stamp";
		if (r.marker) {
			// The frame was filled with 0xEE before the capture, so that is what the marker
			// displaced and what the footer must have kept.
			EXPECT_EQ(0, memcmp(footer + offsets[2], std::vector<uint8_t>(8, 0xEE).data(), 8))
				<< r.what << ": the bytes under the marker";
		}
		memcpy(&word, footer + offsets[3], 4);
		EXPECT_EQ(r.last, word) << r.what << ": last part";
		EXPECT_EQ(0xEE, footer[offsets[3] + 4]) << r.what << ": the footer ends after the last part";
		frames.unlock();
		view.m_frameset = nullptr;
		view.close(0);
	}
}

// The last part closes the footer for any number of views and bundle frames.
TEST(ViewgrabFooters, TheLastPartEndsTheFooter)
{
	struct row {
		int views, bundle;
		// Each view of each bundle frame has its own 12 bytes of stamps, and all of these come
		// before the last parts. Two views of 3 bundle frames give 6 x 12 = 72.
		int offset;
	} const rows[] = { { 1, 1, 12 }, { 2, 1, 24 }, { 1, 3, 36 }, { 2, 3, 72 } };
	for (const row &r : rows) {
		fakegrabber grabber;
		stampingview view;
		view.initialize(&grabber, nullptr);
		view.expose(ZELO_IDPROP_NUMBEROFVIEW, r.views);
		view.expose(ZELO_IDPROP_FRAMEBUNDLEMODE, r.bundle > 1 ? 2 : 1);
		view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, r.bundle);
		// This call works out the layout from the properties, so it comes after they are set and
		// before an offset is asked for. No open or attach is needed.
		const int total = view.set_zeloframefooter_param();
		int offset = -1;
		ASSERT_EQ(1, view.get_zeloframefooter_offset(3, offset)) << r.views << " x " << r.bundle;
		EXPECT_EQ(r.offset, offset) << r.views << " x " << r.bundle;
		// The last part holds 4 bytes per view and bundle frame: with 2 x 3 it runs from 72 to 96,
		// which must equal the total.
		EXPECT_EQ(total, offset + 4 * r.views * r.bundle) << r.views << " x " << r.bundle;
	}
}

TEST(ViewgrabReload, AbortStopsTheReloadUntilTheNextCapture)
{
	bundlecapture c(4, FRAMEBYTES);
	framebuffer frames;
	ASSERT_GT(frames.alloc(FRAMEBYTES, 4, 0, 0, 0), 0);
	c.view.m_frameset = &frames;
	c.view.reload_needed = 1;
	c.open_and_prepare();
	ASSERT_EQ(1, c.view.attachbuffer(nullptr, 4, 0));
	// Marks one of the four frames for reloading, so exactly one reload is expected once the abort
	// is lifted.
	ASSERT_EQ(1, frames.set_buffer_status(1, 0x20000002));
	// No reload is running at this point; the abort is remembered and turns down the next one
	// before the grabber is asked for anything.
	c.view.abort_reload_devicebuffer();
	EXPECT_EQ((int)0x90000005, c.view.reload_devicebuffer());
	EXPECT_EQ(0, c.grabber.reloads);

	c.start(); // a new capture clears the abort
	EXPECT_EQ(1, c.view.reload_devicebuffer());
	EXPECT_EQ(1, c.grabber.reloads);
	BUFFERSTATUS status = 0;
	ASSERT_TRUE(frames.get_buffer_status(1, status));
	// The successful reload has moved the frame from 0x20000002 to 0x10000002, so it is no longer
	// marked.
	EXPECT_EQ(0x10000002, status);
	c.view.m_frameset = nullptr;
}

// A frame in the maker's format with one whole row of 8 pixels and `pad`
// bytes of padding, its trailer holding the microsecond counter 0x01020304,
// frame stamp 0x0506 and the extra word 0x0708.
std::vector<uint8_t> qvtframe(int pad = 0)
{
	// 96 bytes come before the pixel data, then 2 more, the row of 8 x 2 = 16 bytes, the padding
	// and a 32-byte tail. Without padding that is 146 bytes, with 14 bytes of it 160.
	std::vector<uint8_t> f(96 + 2 + 16 + (size_t)pad + 32, 0);
	// Stores the low byte first, unlike the trailer below, whose bytes are laid out high byte
	// first.
	auto put16 = [&f](size_t at, uint32_t v) {
		f[at] = (uint8_t)v;
		f[at + 1] = (uint8_t)(v >> 8);
	};
	memcpy(f.data(), "QVTI", 4);
	f[7] = 1;
	// The header states the whole length, padding and tail included.
	put16(12, (uint32_t)f.size());
	put16(16, 1);
	put16(20, 8);
	put16(22, 1);
	put16(24, 3);
	put16(26, 0x0101);
	memcpy(&f[64], "EXRL", 4);
	f[71] = 1;
	put16(76, 0x0101);
	put16(96, 0x8000);
	const uint8_t trailer[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	// The trailer starts 8 bytes into the 32-byte tail, at byte 122 of a frame of 146. Counting
	// from the end keeps it right for any padding.
	memcpy(&f[f.size() - 32 + 8], trailer, sizeof trailer);
	return f;
}

TEST(ViewgrabQvt, InPlaceFrameStampsComeFromItsTrailer)
{
	// The frame room of 160 bytes is larger than the 146 the frame uses, and 16 more are left for
	// a footer.
	const int framebytes = 160, step = framebytes + 16;
	bundlecapture c(4, step);
	c.view.qvt = 1;
	c.view.set_framebytes(framebytes);
	std::vector<uint8_t> app(4 * (size_t)step, 0);
	void *frames[4];
	for (int i = 0; i < 4; i++)
		frames[i] = &app[(size_t)i * step];
	const std::vector<uint8_t> f = qvtframe();
	// The frame is put into buffer 1 alone. It is the first to arrive, so its stamps are asked for
	// as frame 0 further down.
	memcpy(&app[(size_t)step], f.data(), f.size());
	c.open_and_prepare();
	ASSERT_EQ(1, c.view.attachbuffer(frames, 4, 0));
	c.start();
	c.fill(1);
	int stop = 0;
	EXPECT_EQ(1, c.view.notify_frame_arrived(stop));
	int stamp = 0, camera = 0;
	ASSERT_EQ(1, c.view.get_zeloframestamp(0, stamp, 0));
	ASSERT_EQ(1, c.view.get_zelocamerastamp(0, camera, 0));
	EXPECT_EQ(0x0506, stamp);
	EXPECT_EQ(0x0708, camera);
}

TEST(ViewgrabQvt, InPlaceFooterGoesBehindTheSizeTheHeaderGives)
{
	struct row {
		int pad;
		uint32_t total; // a size word that overrides the frame's own, or 0
		int footerat; // -1: the frame is invalid, no footer
	};
	const int framebytes = 160, step = framebytes + 16;
	// The footer follows the length in the header and not the 160 bytes of room: 146 without
	// padding, 160 with 14 bytes of it. A stated length of 1000 exceeds the room, so that frame is
	// invalid.
	const row rows[] = { { 0, 0, 146 }, { 14, 0, 160 }, { 0, 1000, -1 } };
	for (const row &r : rows) {
		bundlecapture c(4, step);
		framebuffer frames;
		ASSERT_GT(frames.alloc(step, 4, 0, 0, 0), 0);
		c.view.m_frameset = &frames;
		c.view.qvt = 1;
		c.view.set_framebytes(framebytes);
		std::vector<uint8_t> app(4 * (size_t)step, 0);
		void *appframes[4];
		for (int i = 0; i < 4; i++)
			appframes[i] = &app[(size_t)i * step];
		std::vector<uint8_t> f = qvtframe(r.pad);
		if (r.total != 0)
			memcpy(&f[12], &r.total, 4);
		memcpy(app.data(), f.data(), f.size());
		c.open_and_prepare();
		ASSERT_EQ(1, c.view.attachbuffer(appframes, 4, 0));
		c.start();
		c.device.codes.clear();
		c.fill(0);
		int stop = 0;
		EXPECT_EQ(1, c.view.notify_frame_arrived(stop));
		const uint8_t *frame = static_cast<const uint8_t *>(frames.lock(0));
		ASSERT_NE(nullptr, frame);
		if (r.footerat < 0) {
			EXPECT_EQ(0, c.device.frameends) << r.total;
			// An invalid frame is answered with code 21, sent once, in place of a frame end.
			EXPECT_EQ(1, std::count(c.device.codes.begin(), c.device.codes.end(), 21)) << r.total;
		} else {
			EXPECT_EQ(1, c.device.frameends) << r.total;
			int32_t stamp = 0;
			// Byte 146 is not on a 4-byte boundary, so the stamp is copied out rather than read
			// through a pointer.
			memcpy(&stamp, frame + r.footerat, 4);
			EXPECT_EQ(0x0506, stamp) << r.total;
		}
		frames.unlock();
		c.view.m_frameset = nullptr;
	}
}

TEST(ViewgrabAttach, PackedTwelveBitStreamsSetTheLookUpTable)
{
	struct row {
		uint32_t word;
		int supported;
		int luts;
	};
	const row rows[] = {
		{ 0x300C, 1, 1 }, // packed 12-bit, pixel type supported
		{ 0x300C, 0, 0 },
		{ 0x0010, 1, 0 }, // plain 16-bit
	};
	for (const row &r : rows) {
		bundlecapture c(4, FRAMEBYTES);
		c.view.streamword = r.word;
		c.view.packedmono12 = r.supported;
		c.open_and_prepare();
		ASSERT_EQ(1, c.view.attachbuffer(nullptr, 4, 0));
		// This has to be a fatal check, since the lines below index the first entry.
		ASSERT_EQ((size_t)r.luts, c.grabber.luts.size()) << std::hex << r.word;
		if (r.luts) {
			EXPECT_EQ((int32_t)0x9000000F, c.grabber.luts[0].flags);
			// 4095 is 2^12 - 1, the largest 12-bit value. With the same limit for input and output
			// the full range is kept.
			EXPECT_EQ(4095, c.grabber.luts[0].hi_in);
			EXPECT_EQ(4095, c.grabber.luts[0].hi_out);
		}
	}
}

TEST(ViewgrabAttach, DataReductionRecordCarriesTheCopyRectanglePerView)
{
	bundlecapture c(4, FRAMEBYTES);
	c.view.expose(ZELO_IDPROP_COMPRESSIONMODE, 1);
	c.view.expose(ZELO_IDPROP_IMAGEPIXELTYPE, 2);
	c.view.expose(ZELO_IDPROP_NUMBEROFVIEW, 2);
	c.open_and_prepare();
	ASSERT_EQ(1, c.view.attachbuffer(nullptr, 4, 0));
	// The record is an 8-byte head and 8 bytes per view: 8 + 2 x 8 = 24.
	ASSERT_EQ(24u, c.view.reduction.size());
	// All values are 16-bit, low byte first. The second view repeats the rectangle with its top at
	// 4 / 2 = 2.
	const std::vector<uint8_t> expected = {
		2, 0, 2, 0, 0, 0, 0, 0, // pixel type, two views
		0, 0, 0, 0, 8, 0, 4, 0, // left, top, width, height
		0, 0, 2, 0, 8, 0, 4, 0, // view 2: half the height down
	};
	EXPECT_EQ(expected, c.view.reduction);

	bundlecapture none(4, FRAMEBYTES);
	none.open_and_prepare();
	ASSERT_EQ(1, none.view.attachbuffer(nullptr, 4, 0));
	EXPECT_TRUE(none.view.reduction.empty()) << "no record without compression or extraction";
}

} // namespace
