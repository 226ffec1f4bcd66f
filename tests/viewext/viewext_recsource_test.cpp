// What a recording session asks of a grabber-backed view while it writes:
// frame sources and markers from the device's frames or the view's own,
// bytes per recorded image, the recorded properties, buffered recording and
// the stamps written with each frame. Over the scripted grabber and device
// of the view tests and the session stand-in.
#include <gtest/gtest.h>

#include <string.h>

#include <utility>
#include <vector>

#include "fakedevice.h"
#include "fakegrabber.h"
#include "framebuffer.h"
#include "grabview.h"
#include "recstandin.h"

namespace {

// A device that hands its frames to the recording side, as the device
// object does after its margin check (not repeated here).
class recdevice : public fakedevice
{
public:
	using fakedevice::fakedevice;
	int answer = 1;
	std::vector<std::pair<int, int>> asked; // {newest, index}
	int get_targetbuffer(int newest, int index, void **frame) override
	{
		asked.emplace_back(newest, index);
		if (answer <= 0)
			return answer;
		*frame = &storage[(size_t)(index % frames) * framebytes];
		return 1;
	}
};

// A grabber whose own capture frames can be locked by index.
class lockgrabber : public fakegrabber
{
public:
	std::vector<unsigned char> frames = std::vector<unsigned char>(8 * 64);
	std::vector<int> locked;
	int unlocks = 0;
	int grab_lockdata(void **data, int *rowbytes, int index) override
	{
		locked.push_back(index);
		if (index < 0 || index >= 8)
			return ZELOERR_INVALIDPARAM;
		*data = &frames[(size_t)index * 64];
		*rowbytes = 16;
		return 1;
	}
	int grab_unlockdata() override
	{
		unlocks++;
		return 1;
	}
};

class recview : public grabview
{
public:
	using viewgrab::m_hrec;
	using viewgrab::m_opening;
	zelo_property *byid(int id) { return work_property(id); }
	int topdummy = 0;
	int primaryalloc = 0, qvterror_from = -1;
	int32_t geometry[3][6] = {};
	int alignment = 0;
	std::vector<int> qvt_checked;

	VIEW_DIMENSION &dim() { return m_dimension; }
	void set_recprops(const int32_t *list) { m_recproplist = list; }
	void set_stampsets(int n) { m_stampsets = n; }
	int get_topdummy_datasize(int &bytes) override
	{
		bytes = topdummy;
		return 1;
	}
	int is_support_primaryallocframe() override { return primaryalloc; }
	int get_viewgeometry(int view, int32_t g[6]) override
	{
		memcpy(g, geometry[view], sizeof geometry[view]);
		return 1;
	}
	int get_extraction_alignment() override { return alignment; }
	int timestamptype = 1;
	int get_timestamp_type(int &type) override
	{
		type = timestamptype;
		return 1;
	}
	// Frames whose first byte is at least `qvterror_from` carry an error.
	int check_qvtformat_errorstatus(const void *frame, int) override
	{
		const int first = *static_cast<const unsigned char *>(frame);
		qvt_checked.push_back(first);
		return qvterror_from >= 0 && first >= qvterror_from ? ZELOERR_INVALIDIMAGE : 1;
	}
};

// A view with `buffers` capture buffers over a device of `frames` frames;
// frames are delivered by filling buffers and running the copy.
struct recording {
	lockgrabber grabber;
	recdevice device;
	recview view;
	recstandin session;
	int buffers;
	recording(int frames, int buffers, void **userframes = nullptr) : device(frames, 64), buffers(buffers)
	{
		view.initialize(&grabber, nullptr);
		EXPECT_EQ(1, view.open(&device));
		EXPECT_EQ(1, view.preparecapture(1, 0));
		view.set_zeloframecount(frames);
		EXPECT_EQ(1, view.attachbuffer(userframes, buffers, 0));
		int n = 0;
		EXPECT_EQ(1, view.on_prepare_captureex(n));
		EXPECT_EQ(1, view.captureex(0));
	}
	~recording()
	{
		view.m_hrec = nullptr;
		view.close(0);
	}
	void deliver(int count)
	{
		for (int i = 0; i < count; i++) {
			grabber.filled.push_back(i % buffers);
			grabber.raise(0x1, i % buffers);
		}
		// One copy run takes at most a device ring of frames.
		while (!grabber.filled.empty())
			view.copy_frame();
	}
};

TEST(recordingSource, NothingBeforeTheFirstFrame)
{
	recording r(4, 3);
	void *src = nullptr;
	uint32_t marker = 0;
	int bytes = 0;
	for (int fromdevice = 0; fromdevice <= 1; fromdevice++) {
		EXPECT_EQ(r.view.get_recording_src(0, src, fromdevice), ZELOERR_RECORDINGBUFFER_OVERRUN);
		EXPECT_EQ(r.view.get_recording_src(0, src, marker, fromdevice), ZELOERR_RECORDINGBUFFER_OVERRUN);
		EXPECT_EQ(r.view.get_recording_src(0, src, bytes, marker, fromdevice),
			  ZELOERR_RECORDINGBUFFER_OVERRUN);
		EXPECT_EQ(r.view.get_recording_srcmarker(0, marker, fromdevice), ZELOERR_RECORDINGBUFFER_OVERRUN);
	}
	EXPECT_TRUE(r.device.asked.empty()) << "no frame to ask the device for";
}

TEST(recordingSource, DeviceFramesComeFromTheDevice)
{
	recording r(4, 3);
	r.view.topdummy = 32; // only the view's own frames carry it
	r.deliver(6);
	ASSERT_EQ(r.view.get_updated_frameindex(0), 5);

	void *src = nullptr;
	ASSERT_EQ(r.view.get_recording_src(4, src, 1), 1);
	EXPECT_EQ(src, &r.device.storage[0]);
	EXPECT_EQ(r.device.asked.back(), std::make_pair(5, 4));

	// A frame not delivered yet is not asked for; one the device no longer
	// holds is refused.
	const size_t asked = r.device.asked.size();
	EXPECT_EQ(r.view.get_recording_src(6, src, 1), ZELOERR_RECORDINGBUFFER_OVERRUN);
	EXPECT_EQ(r.device.asked.size(), asked);
	r.device.answer = 0;
	EXPECT_EQ(r.view.get_recording_src(3, src, 1), ZELOERR_RECORDINGBUFFER_OVERRUN);
}

TEST(recordingSource, ApplicationFramesWithTopDummyAndMargin)
{
	// Eight application frames over a device ring of four: the view's own
	// ring, not the device's, decides what is still held.
	unsigned char frames[8][64] = {};
	void *list[8];
	for (int i = 0; i < 8; i++)
		list[i] = frames[i];
	recording r(4, 8, list);
	r.view.topdummy = 32;
	r.deliver(10);

	void *src = nullptr;
	uint32_t marker = 0;
	ASSERT_EQ(r.view.get_recording_src(9, src, 0), 1);
	EXPECT_EQ(src, frames[1] + 32);
	// The marker form points at the frame itself.
	ASSERT_EQ(r.view.get_recording_src(4, src, marker, 0), 1);
	EXPECT_EQ(src, frames[4]);

	// Trailing by 7 of 8 frames is refused and widens the margin to 2, so
	// that trailing by 6 is refused too; 5 is held again.
	EXPECT_EQ(r.view.get_recording_src(2, src, 0), ZELOERR_RECORDINGBUFFER_OVERRUN);
	EXPECT_EQ(r.view.get_recording_src(3, src, 0), ZELOERR_RECORDINGBUFFER_OVERRUN);
	EXPECT_EQ(r.view.get_recording_src(4, src, 0), 1);
	EXPECT_EQ(r.view.get_recording_src(3, src, 0), 1);
	EXPECT_TRUE(r.grabber.locked.empty()) << "the application's frames need no lock";
}

TEST(recordingSource, GrabberFramesAreLockedByBufferIndex)
{
	recording r(4, 3);
	r.deliver(5);
	void *src = nullptr;
	ASSERT_EQ(r.view.get_recording_src(4, src, 0), 1);
	EXPECT_EQ(r.grabber.locked, std::vector<int>{ 1 }); // 4 % 3
	EXPECT_EQ(r.grabber.unlocks, 1);
	EXPECT_EQ(src, &r.grabber.frames[64]);
}

TEST(recordingSource, MarkerOfEachRingIsTheNewestFrameInThatSlot)
{
	recording r(4, 3);
	r.deliver(6);
	// Frame 5 sits in device slot 1 (5 % 4) and in buffer slot 2 (5 % 3).
	std::vector<uint32_t> stamp(6);
	for (int i = 0; i < 6; i++) {
		int fs = 0;
		ASSERT_EQ(r.view.get_zeloframestamp(i, fs, 1), 1);
		stamp[(size_t)i] = (uint32_t)fs;
	}
	struct row {
		int index, fromdevice, frame;
	} rows[] = {
		{ 5, 1, 5 }, { 1, 1, 5 }, { 4, 1, 4 }, { 2, 1, 2 }, { 5, 0, 5 }, { 2, 0, 5 }, { 3, 0, 3 }, { 0, 0, 3 },
	};
	for (const row &w : rows) {
		uint32_t marker = 0xFFFFFFFF;
		ASSERT_EQ(r.view.get_recording_srcmarker(w.index, marker, w.fromdevice), 1) << w.index;
		EXPECT_EQ(marker, stamp[(size_t)w.frame]) << w.index << " from device " << w.fromdevice;
	}
	uint32_t marker = 0;
	ASSERT_EQ(r.view.get_recording_marker(5, marker), 1);
	EXPECT_EQ(marker, stamp[5]);

	// The size form answers the image bytes of the same source.
	void *src = nullptr;
	int bytes = -1;
	marker = 0;
	ASSERT_EQ(r.view.get_recording_src(5, src, bytes, marker, 1), 1);
	EXPECT_EQ(marker, stamp[5]);
	EXPECT_EQ(bytes, r.view.get_recimage_datasize(src));
}

TEST(recordingImage, BytesPerViewsBundleAndReduction)
{
	enum { NONE, COMPRESSED, EXTRACTED };
	struct row {
		const char *what;
		int views, bundle, emulated, attached, primaryalloc, direct, reduction, expected;
	};
	// User 100 x 50 at 200 bytes a row, raw rows of 256 bytes (12800 a
	// frame), bundled buffer rows of 240 bytes, 16 footer bytes per image;
	// two views of 6000 and 7000 bytes.
	const row rows[] = {
		{ "user frame + footer", 1, 0, 0, 0, 0, 0, NONE, 200 * 50 + 16 },
		{ "application frame, raw rows, no footer", 1, 0, 0, 1, 0, 0, NONE, 256 * 50 },
		{ "application bundle", 1, 4, 0, 1, 0, 0, NONE, 12800 },
		{ "application bundle emulated", 1, 4, 1, 1, 0, 0, NONE, 12800 * 4 },
		{ "primary bundle", 1, 4, 0, 0, 1, 0, NONE, 12800 + 16 * 4 },
		{ "module bundle", 1, 4, 0, 0, 0, 0, NONE, 240 * 50 * 4 + 16 * 4 },
		{ "two views direct", 2, 0, 0, 0, 0, 1, NONE, 12800 + 16 * 2 },
		{ "two views bundled", 2, 3, 0, 0, 0, 0, NONE, 240 * 50 * 3 * 2 + 16 * 2 * 3 },
		{ "two views apart", 2, 0, 0, 0, 0, 0, NONE, 6000 + 7000 + 16 * 2 },
		{ "compressed", 1, 0, 0, 0, 0, 0, COMPRESSED, 16 },
		{ "extracted", 1, 0, 0, 0, 0, 0, EXTRACTED, 1000 + 16 },
		{ "extracted application frame", 1, 0, 0, 1, 0, 0, EXTRACTED, 1000 },
	};
	for (const row &w : rows) {
		fakegrabber grabber;
		recview view;
		view.initialize(&grabber, nullptr);
		VIEW_DIMENSION &d = view.dim();
		d.user_width = 100;
		d.user_height = 50;
		d.user_rowbytes = 200;
		d.raw_rowbytes = 256;
		d.raw_framebytes = 12800;
		d.buffer_rowbytes = 240;
		view.geometry[1][5] = 6000;
		view.geometry[2][5] = 7000;
		view.expose(ZELO_IDPROP_NUMBEROFVIEW, w.views);
		if (w.bundle) {
			view.expose(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
			view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, w.bundle);
		}
		view.emulate_bundle = w.emulated;
		view.primaryalloc = w.primaryalloc;
		view.direct = w.direct;
		if (w.attached)
			view.m_captureoption |= 0x02;
		if (w.reduction == COMPRESSED)
			view.expose(ZELO_IDPROP_COMPRESSIONMODE, 2);
		if (w.reduction == EXTRACTED)
			view.expose(ZELO_IDPROP_EXTRACTIONMODE, 2);
		unsigned char image[64] = {};
		const uint32_t length = 1000;
		memcpy(image + 12, &length, 4);
		EXPECT_EQ(view.get_recimage_datasize(image), w.expected) << w.what;
	}
}

TEST(recordingImage, ExtractedLengthIsAlignedAndBoundedByTheFrame)
{
	fakegrabber grabber;
	recview view;
	view.initialize(&grabber, nullptr);
	view.expose(ZELO_IDPROP_EXTRACTIONMODE, 2);
	view.m_captureoption |= 0x02; // no footer: only the data
	view.dim().raw_framebytes = 4096;
	unsigned char image[16] = {};
	const struct {
		uint32_t length;
		int alignment, expected;
	} rows[] = {
		{ 1000, 0, 1000 },
		{ 1000, 512, 1024 },
		{ 1024, 512, 1024 },
		{ 4096, 0, 4096 },
		{ 4097, 0, ZELOERR_INVALIDIMAGE },
		{ 4000, 1000, 4000 },
		{ 0xFFFFFFFF, 512, ZELOERR_INVALIDIMAGE },
	};
	for (const auto &w : rows) {
		memcpy(image + 12, &w.length, 4);
		view.alignment = w.alignment;
		EXPECT_EQ(view.get_recimage_datasize(image), w.expected) << w.length << " / " << w.alignment;
	}
	EXPECT_EQ(view.get_recimage_datasize(nullptr), ZELOERR_INVALIDPARAM);
}

TEST(recordingProperties, SessionListCountsReadableIdsOncePerView)
{
	fakegrabber grabber;
	recview view;
	view.initialize(&grabber, nullptr);
	const int32_t list[] = { ZELO_IDPROP_IMAGEWIDTH, ZELO_IDPROP_IMAGEHEIGHT, ZELO_IDPROP_CAPTUREMODE,
				 ZELO_IDPROP_IMAGEROWBYTES, 0 };
	view.set_recprops(list);
	view.expose(ZELO_IDPROP_IMAGEWIDTH, 640);
	view.expose(ZELO_IDPROP_IMAGEHEIGHT, 480, ZPROP_ATTR_READABLE | ZPROP_ATTR_HASVIEW);
	// CAPTUREMODE stays unreadable; IMAGE ROWBYTES is readable.
	view.expose(ZELO_IDPROP_IMAGEROWBYTES, 1280);

	const int32_t W = ZELO_IDPROP_IMAGEWIDTH, H = ZELO_IDPROP_IMAGEHEIGHT, R = ZELO_IDPROP_IMAGEROWBYTES;
	struct row {
		int views;
		std::vector<int32_t> ids;
	} rows[] = {
		{ 1, { W, H | 1 << 24, R } },
		{ 2, { W, H | 1 << 24, H | 2 << 24, R } },
	};
	for (const row &w : rows) {
		view.expose(ZELO_IDPROP_NUMBEROFVIEW, w.views);
		const int n = view.get_numberof_recprop_for_session();
		ASSERT_EQ(n, (int)w.ids.size()) << w.views;
		std::vector<int32_t> got((size_t)n + 1, -1);
		EXPECT_EQ(view.get_recproplist_for_session(got.data(), n), 1);
		got.pop_back();
		EXPECT_EQ(got, w.ids) << w.views;
		// A list of another length is not the session's list, and nothing
		// is written past the room given.
		std::vector<int32_t> short_list((size_t)n - 1 + 1, -1);
		EXPECT_EQ(view.get_recproplist_for_session(short_list.data(), n - 1), 0);
		EXPECT_EQ(short_list.back(), -1);
	}
	EXPECT_EQ(view.get_recproplist_for_session(nullptr, 2), ZELOERR_INVALIDPARAM);
	view.set_recprops(nullptr);
	EXPECT_EQ(view.get_numberof_recprop_for_session(), 0);
	EXPECT_EQ(view.get_recproplist_for_session(nullptr, 0), 1);
}

TEST(recordingProperties, FixedBytesPerFileSessionAndFrame)
{
	fakegrabber grabber;
	recview view;
	view.initialize(&grabber, nullptr);
	zelo_property *height = view.expose(ZELO_IDPROP_IMAGEHEIGHT, 480);
	height->support_range(1, 2048, 1);
	zelo_property *width = view.expose(ZELO_IDPROP_IMAGEWIDTH, 640);
	width->support_range(1, 2048, 1);
	view.expose(ZELO_IDPROP_IMAGEROWBYTES, 1280);
	view.dim().raw_rowbytes = 1536;

	view.m_opening = 1;
	ASSERT_EQ(view.update_properties_recordinfo(1, 1), 1);
	view.m_opening = 0;
	zelo_property *file = view.byid(ZELO_IDPROP_RECORDFIXEDBYTESPERFILE);
	zelo_property *session = view.byid(ZELO_IDPROP_RECORDFIXEDBYTESPERSESSION);
	zelo_property *frame = view.byid(ZELO_IDPROP_RECORDFIXEDBYTESPERFRAME);
	ASSERT_TRUE(file->get_attribute() & ZPROP_ATTR_READABLE);
	ASSERT_TRUE(session->get_attribute() & ZPROP_ATTR_READABLE);
	ASSERT_TRUE(frame->get_attribute() & ZPROP_ATTR_READABLE);

	// Alignment 8 leaves every record size as it is.
	EXPECT_EQ(file->get_value(0), 144 + 112);
	EXPECT_EQ(file->get_valuemax(), 144 + 112);
	const int session_base = 144 + 88 + 104 + 32 + 16 + 24 + 56 + 56 + 248 + 32;
	EXPECT_EQ(session->get_value(0), session_base);
	EXPECT_EQ(session->get_valuemax(), session_base + 216);
	// 16-bit pixels: the widest row is 4096 bytes; 16 footer bytes; the
	// frame record without its footer part is 32 bytes.
	EXPECT_EQ(frame->get_valuemax(), 2048.0 * 4096 + 16 + 32);
	EXPECT_EQ(frame->get_value(0), 480.0 * 1280 + 16 + 32);

	// The application's frames are recorded with the camera's raw rows.
	view.m_captureoption |= 0x02;
	view.update_properties_recordinfo(1, 0);
	EXPECT_EQ(frame->get_value(0), 480.0 * 1536 + 16 + 32);
}

// Buffered recording: the frames already captured are written.
struct bufrecording : recording {
	framebuffer frameset;
	bufrecording() : recording(4, 3) {}
	// The device's frames as the device hands them to the view once the
	// frames are delivered.
	void share_frames()
	{
		void *list[4];
		for (int i = 0; i < 4; i++)
			list[i] = &device.storage[(size_t)i * 64];
		frameset.attach(list, 4);
		view.m_frameset = &frameset;
	}
	~bufrecording() { view.m_frameset = nullptr; }
	int prepare(int capacity)
	{
		session.capacity = capacity;
		return view.on_prepare_bufrecord();
	}
};

TEST(recordingBuffered, CodesAndTheNumberOfFramesToWrite)
{
	{
		bufrecording b;
		b.deliver(3);
		EXPECT_EQ(b.prepare(8), ZELOERR_INVALIDRECHANDLE);
		EXPECT_EQ(b.view.on_record_bufimage(0), ZELOERR_INVALIDRECHANDLE);
		b.view.m_hrec = &b.session;
		EXPECT_EQ(b.view.on_record_bufimage(0), 1);
		b.view.expose(ZELO_IDPROP_CAPTUREMODE, 2);
		EXPECT_EQ(b.prepare(8), ZELOERR_INVALIDPARAM);
		EXPECT_EQ(b.view.viewgrab::bufrecord(), ZELOERR_INVALIDPARAM);
		b.view.expose(ZELO_IDPROP_CAPTUREMODE, 1);
		EXPECT_EQ(b.view.viewgrab::bufrecord(), ZELOERR_UNREACH);
	}
	// {frames delivered, session capacity} against a device of 4 frames.
	const struct {
		int delivered, capacity, expected;
	} rows[] = {
		{ 3, 8, 3 }, { 6, 8, 4 }, { 6, 4, 4 }, { 6, 2, 2 }, { 2, 3, 2 }, { 0, 8, ZELOERR_NOIMAGE },
		{ 6, 0, ZELOERR_NOIMAGE },
	};
	for (const auto &w : rows) {
		bufrecording b;
		b.deliver(w.delivered);
		b.view.m_hrec = &b.session;
		const int r = b.prepare(w.capacity);
		if (w.expected < 0) {
			EXPECT_EQ(r, w.expected) << w.delivered << "/" << w.capacity;
			EXPECT_TRUE(b.session.calls.empty());
		} else {
			EXPECT_EQ(r, 1) << w.delivered << "/" << w.capacity;
			EXPECT_EQ(b.view.get_bufrecord_count(), w.expected) << w.delivered << "/" << w.capacity;
			EXPECT_EQ(b.session.calls, std::vector<std::string>{ "refresh" });
		}
	}
}

TEST(recordingBuffered, EncodedFramesWithErrorsAreNotCountedOrWritten)
{
	bufrecording b;
	b.deliver(6);
	b.view.m_hrec = &b.session;
	b.share_frames();
	b.view.qvt = 1;
	// Device frames 0..3 hold copies of buffers 0, 1, 2, 0 (frames 4 and 5
	// overwrote slots 0 and 1 with buffers 1 and 2).
	b.view.qvterror_from = 2;
	ASSERT_EQ(b.prepare(2), 1);
	// Walking back from frame 5 (buffer 2: error), 4 (buffer 1), 3 (0).
	EXPECT_EQ(b.view.get_bufrecord_count(), 2);
	EXPECT_EQ(b.view.qvt_checked, (std::vector<int>{ 2, 1, 0 }));

	b.view.qvterror_from = 0;
	EXPECT_EQ(b.prepare(2), ZELOERR_NOIMAGE);

	b.view.qvterror_from = 2;
	EXPECT_EQ(b.view.viewgrab::do_rec_bufframe(5), 0);
	EXPECT_EQ(b.session.skipped, std::vector<int>{ 5 });
	EXPECT_EQ(b.view.viewgrab::do_rec_bufframe(4), 1);
	ASSERT_EQ(b.session.images.size(), 1u);
	EXPECT_EQ(b.session.images[0].data, &b.device.storage[0]); // 4 % 4
}

TEST(recordingMetadata, StampsPerImageOfAFrame)
{
	enum { PERFRAME, PERIMAGE, EMULATED };
	// Two images per frame, frame 1 written with stamp entry `index`.
	struct row {
		const char *what;
		int mode, index;
		int entries[2]; // stamp entries the two images take; -1: the frame's
	} rows[] = {
		{ "one stamp per frame", PERFRAME, 1, { -1, -1 } },
		{ "one stamp per image", PERIMAGE, 1, { 2, 3 } },
		{ "emulated bundle", EMULATED, 3, { 2, 3 } },
	};
	for (const row &w : rows) {
		recording r(4, 3);
		r.deliver(4);
		r.view.m_hrec = &r.session;
		r.view.set_stampsets(2);
		r.view.emulate_bundle = w.mode == EMULATED;
		if (w.mode == EMULATED)
			r.view.expose(ZELO_IDPROP_FRAMEBUNDLENUMBER, 2);
		r.view.timestamptype = w.mode == PERIMAGE ? 3 : 1;
		ASSERT_EQ(r.view.send_record_datainfo(7, w.index), 1) << w.what;
		ASSERT_EQ(r.session.meta.cells.size(), 2u) << w.what;
		int own = 0;
		ZELO_TIMESTAMP ownts = {};
		r.view.get_zeloframestamp(w.index, own, 0);
		r.view.get_zelotimestamp(w.index, ownts, 0);
		for (int i = 0; i < 2; i++) {
			const recmetablock::cell &c = r.session.meta.cells[(size_t)i];
			// Rows are views, columns the images of one write.
			EXPECT_EQ(c.row, 0) << w.what << " image " << i;
			EXPECT_EQ(c.column, i) << w.what << " image " << i;
			int fs = 0;
			ZELO_TIMESTAMP ts = {};
			if (w.entries[i] < 0) {
				// The images share the frame's time and count on from its
				// frame stamp.
				fs = own * 2 + i;
				ts = ownts;
			} else {
				r.view.get_zeloframestamp(w.entries[i], fs, 0);
				r.view.get_zelotimestamp(w.entries[i], ts, 0);
			}
			EXPECT_EQ(c.framestamp, (uint32_t)fs) << w.what << " image " << i;
			EXPECT_EQ(c.seconds, ts.sec) << w.what << " image " << i;
			EXPECT_EQ(c.microseconds, (uint32_t)ts.microsec) << w.what << " image " << i;
		}
		ASSERT_EQ(r.session.images.size(), 1u);
		EXPECT_EQ(r.session.images[0].frame, 7);
		EXPECT_EQ(r.session.images[0].data, r.session.meta.block);
		EXPECT_EQ(r.session.images[0].bytes, (int)sizeof r.session.meta.block);
	}
	// Entries that differ per frame, so that the rows above tell them apart.
	recording r(4, 3);
	r.deliver(4);
	int fs2 = 0, fs3 = 0;
	r.view.get_zeloframestamp(2, fs2, 0);
	r.view.get_zeloframestamp(3, fs3, 0);
	EXPECT_NE(fs2, fs3);

	EXPECT_EQ(r.view.send_record_datainfo(7, 1), ZELOERR_INVALIDRECHANDLE);
	EXPECT_EQ(r.view.send_record_skipimage(9), ZELOERR_INVALIDRECHANDLE);
	r.view.m_hrec = &r.session;
	EXPECT_EQ(r.view.send_record_skipimage(9), 1);
	EXPECT_EQ(r.session.skipped, std::vector<int>{ 9 });
}

} // namespace

namespace {

TEST(recordingFramePath, CaptureStartRefreshesAndDeliveredFramesAreWritten)
{
	recording r(4, 3);
	r.view.m_hrec = &r.session;
	// A writer that fell behind in the last capture starts afresh.
	EXPECT_EQ(r.view.check_recording_margin(10, 9), 0);
	int n = 0;
	ASSERT_EQ(r.view.on_prepare_captureex(n), 1);
	EXPECT_EQ(r.session.calls, std::vector<std::string>{ "refresh" });
	EXPECT_EQ(r.view.check_recording_margin(10, 8), 1);

	// The session's writer looks each frame up by the newest frame the
	// view has published: a frame is handed over once that counts it.
	r.session.published = [&] { return r.view.get_updated_frameindex(1); };
	r.deliver(3);
	ASSERT_EQ(r.session.images.size(), 3u);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(r.session.images[(size_t)i].frame, i);
		EXPECT_EQ(r.session.images[(size_t)i].published, i);
	}

	// Frames whose header reports an error are recorded as skipped.
	r.view.qvt = 1;
	r.view.qvterror_from = 1;
	r.deliver(3); // buffers 0, 1, 2 again
	EXPECT_EQ(r.session.images.size(), 4u);
	EXPECT_EQ(r.session.skipped, (std::vector<int>{ 4, 5 }));

	// Frames the grabber wrote in place are written when confirmed.
	r.view.qvt = 0;
	r.grabber.filled.push_back(0);
	int stop = 0;
	r.view.notify_frame_arrived(stop);
	ASSERT_EQ(r.session.images.size(), 5u);
	EXPECT_EQ(r.session.images.back().frame, 6);
	EXPECT_EQ(r.session.images.back().published, 6);
}

} // namespace
