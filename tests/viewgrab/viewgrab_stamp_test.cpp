// Frame records handed out by a frame lock, stamp blocks, camera footers and
// the pairing of frames of two views.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "fakedevice.h"
#include "fakegrabber.h"
#include "grabview.h"
#include "timestamp.h"

namespace {

// A view with a ring of `frames` frames, `delivered` of them delivered.
struct delivered {
	fakegrabber grabber;
	fakedevice device;
	grabview view;
	delivered(int frames, int count) : device(frames, 64)
	{
		view.initialize(&grabber, nullptr);
		view.set_dimension(8, 4, 16);
		EXPECT_EQ(1, view.open(&device));
		EXPECT_EQ(1, view.preparecapture(1, 0));
		EXPECT_EQ(1, view.attachbuffer(nullptr, frames, 0));
		int n = 0;
		EXPECT_EQ(1, view.on_prepare_captureex(n));
		EXPECT_EQ(1, view.captureex(0));
		for (int i = 0; i < count; i++) {
			grabber.filled.push_back(i % frames);
			grabber.raise(0x1, i % frames);
			view.copy_frame();
		}
	}
	~delivered() { view.close(0); }
};

// A started capture whose capture buffers the view left to the grabber, as
// the module allocates them for copies: four device frames of 64 bytes,
// `buffers` capture buffers; frames are reported and copied by the test.
template <class VIEW = grabview>
struct copying {
	fakegrabber grabber;
	fakedevice device{ 4, 64 };
	VIEW view;
	int buffers = 0;
	copying()
	{
		view.initialize(&grabber, nullptr);
		view.set_dimension(8, 4, 16);
		EXPECT_EQ(1, view.open(&device));
		EXPECT_EQ(1, view.preparecapture(1, 0));
		view.set_zeloframecount(4);
		EXPECT_EQ(1, view.attachbuffer(nullptr, 0, 0));
		buffers = grabber.last_alloc_count;
		int n = 0;
		EXPECT_EQ(1, view.on_prepare_captureex(n));
		EXPECT_EQ(1, view.captureex(0));
	}
	~copying() { view.close(0); }
};

// The frame stamps the view hands out for device frames 0 .. count - 1, as
// many as it filled; none when the block is refused.
std::vector<int> first_framestamps(grabview &view, int count)
{
	std::vector<int> stamps((size_t)count, -1);
	VIEWGRAB_FRAMESTAMPBLOCK block = {};
	block.size = sizeof(block);
	block.first = 0;
	block.capacity = count;
	block.stamps = stamps.data();
	if (view.bufget_framestamp(&block) != 1)
		return {};
	stamps.resize((size_t)std::min(std::max((int)block.filled, 0), count));
	return stamps;
}

TEST(ViewgrabFrameAccess, RecordSizeBoundsWhatIsWritten)
{
	delivered d(4, 2);
	alignas(8) unsigned char record[80];

	memset(record, 0xAB, sizeof(record));
	ZELOBUF_FRAME *rec = reinterpret_cast<ZELOBUF_FRAME *>(record);
	rec->size = 32;
	rec->iFrame = 1;
	ASSERT_EQ(1, d.view.buf_lockframe(&d.device.storage[64], *rec));
	EXPECT_EQ(16, rec->rowbytes);
	EXPECT_EQ(0xAB, record[32]) << "a short record keeps what lies beyond its size";

	memset(record, 0xAB, sizeof(record));
	rec->size = 80;
	rec->iFrame = -1;
	ASSERT_EQ(1, d.view.buf_lockframe(&d.device.storage[64], *rec));
	EXPECT_EQ(&d.device.storage[64], rec->buf);
	EXPECT_EQ(16, rec->rowbytes);
	EXPECT_EQ(8, rec->width);
	EXPECT_EQ(4, rec->height);
	EXPECT_EQ(1, rec->framestamp) << "the newest frame is the second one";
	EXPECT_NE(0u, rec->timestamp.sec);
	for (int i = 64; i < 80; i++)
		EXPECT_EQ(0, record[i]) << "byte " << i;

	// A size word past the header's bound is refused, nothing written.
	memset(record, 0xAB, sizeof(record));
	rec->size = ZELO_RECORD_MAXSIZE + 1;
	rec->iFrame = -1;
	const std::vector<unsigned char> before(record, record + sizeof(record));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, d.view.buf_lockframe(&d.device.storage[64], *rec));
	EXPECT_EQ(before, std::vector<unsigned char>(record, record + sizeof(record)));
}

// The camera stamp a frame record gets: the camera's own only where IMAGE
// CAMERA STAMP is in effect; the image attribute whenever it is asked for.
TEST(ViewgrabFrameAccess, CameraStampOnlyWhereTheCameraStampsItsFrames)
{
	struct stampingview : grabview {
		using viewgrab::work_property;
		int get_camerastamps(long long frame, int, VIEWGRAB_CAMERASTAMPS &out) override
		{
			out.camerastamp = (int32_t)(1000 + frame);
			out.attribute = (int32_t)(2000 + frame);
			out.fields = VIEWGRAB_STAMP_CAMERA | VIEWGRAB_STAMP_ATTRIBUTE;
			return 1;
		}
	};
	struct row {
		const char *what;
		int readable, effective; // IMAGE CAMERA STAMP offered, in effect
		int option;
		int32_t camerastamp;
	} const rows[] = {
		{ "in effect", 1, 1, 0, 1001 },
		{ "offered, not in effect", 1, 0, 0, 0 },
		{ "not offered", 0, 1, 0, 0 },
		{ "image attribute asked, in effect", 1, 1, 0x1000, 2001 },
		{ "image attribute asked, not in effect", 1, 0, 0x1000, 2001 },
	};
	for (const row &r : rows) {
		fakegrabber grabber;
		fakedevice device(4, 64);
		stampingview view;
		view.initialize(&grabber, nullptr);
		view.set_dimension(8, 4, 16);
		zelo_property *stamp = view.work_property(ZELO_IDPROP_IMAGECAMERASTAMP);
		ASSERT_NE(nullptr, stamp);
		stamp->set_attribute(r.readable ? ZPROP_ATTR_READABLE : 0);
		stamp->set_effective(r.effective);
		stamp->set_value(1, 0, 1);
		ASSERT_EQ(1, view.open(&device)) << r.what;
		ASSERT_EQ(1, view.preparecapture(1, 0)) << r.what;
		ASSERT_EQ(1, view.attachbuffer(nullptr, 4, 0)) << r.what;
		int n = 0;
		ASSERT_EQ(1, view.on_prepare_captureex(n)) << r.what;
		ASSERT_EQ(1, view.captureex(0)) << r.what;
		for (int i = 0; i < 2; i++) {
			grabber.filled.push_back(i);
			grabber.raise(0x1, i);
			view.copy_frame();
		}
		ZELOBUF_FRAME rec = {};
		rec.size = sizeof(rec);
		rec.iFrame = 1;
		rec.option = r.option;
		ASSERT_EQ(1, view.buf_lockframe(&device.storage[64], rec)) << r.what;
		EXPECT_EQ(r.camerastamp, rec.camerastamp) << r.what;
		view.close(0);
	}
}

TEST(ViewgrabFrameAccess, NewestBeforeAnyFrameIsNotReadable)
{
	delivered d(4, 0);
	ZELOBUF_FRAME rec = {};
	rec.size = sizeof(rec);
	rec.iFrame = -1;
	EXPECT_EQ(ZELOERR_NOTREADABLE, d.view.buf_lockframe(&d.device.storage[0], rec));
}

TEST(ViewgrabStamps, TimeStampBlockKeepsTheRingSpan)
{
	delivered d(10, 26); // frames 0 .. 25
	ZELO_TIMESTAMP stamps[12] = {};
	struct row {
		int first;
		int result;
		int filled;
	};
	const row rows[] = { { 16, 1, 10 }, { 20, 1, 6 }, { 15, ZELOERR_OUTOFRANGE, 0 }, { 26, ZELOERR_OUTOFRANGE, 0 } };
	for (const row &r : rows) {
		VIEWGRAB_TIMESTAMPBLOCK block = {};
		block.size = sizeof(block);
		block.first = r.first;
		block.capacity = 12;
		block.stamps = stamps;
		block.entrybytes = 8;
		EXPECT_EQ(r.result, d.view.bufget_timestamp(&block)) << r.first;
		EXPECT_EQ(r.filled, block.filled) << r.first;
	}

	int framestamps[4] = {};
	VIEWGRAB_FRAMESTAMPBLOCK fblock = {};
	fblock.size = sizeof(fblock);
	fblock.first = 22;
	fblock.capacity = 4;
	fblock.stamps = framestamps;
	ASSERT_EQ(1, d.view.bufget_framestamp(&fblock));
	EXPECT_EQ(4, fblock.filled);
	EXPECT_EQ(22, framestamps[0]);
	EXPECT_EQ(25, framestamps[3]);

	VIEWGRAB_TIMESTAMPBLOCK bad = {};
	bad.size = sizeof(bad);
	bad.first = 20;
	bad.capacity = 1;
	bad.stamps = stamps;
	bad.entrybytes = 4;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, d.view.bufget_timestamp(&bad));
}

TEST(ViewgrabStamps, GrabberMetadataGivesTheStamps)
{
	struct metaview : grabview {
		int get_stamptype() override { return 2; }
	};
	moduleversion version(moduleversion::grabstamps);
	fakegrabber grabber;
	grabber.timestamps = grabber.framestamps = 1;
	fakedevice device(4, 64);
	metaview view;
	view.initialize(&grabber, nullptr);
	view.set_dimension(8, 4, 16);
	ASSERT_EQ(1, view.open(&device));
	ASSERT_EQ(1, view.preparecapture(1, 0));
	ASSERT_EQ(1, view.attachbuffer(nullptr, 4, 0));
	ASSERT_EQ(4, grabber.footercount);
	int n = 0;
	ASSERT_EQ(1, view.on_prepare_captureex(n));
	ASSERT_EQ(1, view.captureex(0));

	// Entry of buffer 1: frame stamp, 4 unread bytes, seconds, microseconds.
	const int32_t entry[4] = { 77, -1, 1000, 5 };
	memcpy(grabber.footers[1], entry, sizeof(entry));
	grabber.filled.push_back(1);
	grabber.raise(0x1, 1);
	view.copy_frame();

	ZELOBUF_FRAME rec = {};
	rec.size = sizeof(rec);
	rec.iFrame = -1;
	ASSERT_EQ(1, view.buf_lockframe(&device.storage[0], rec));
	EXPECT_EQ(77, rec.framestamp);
	EXPECT_EQ(1000u, rec.timestamp.sec);
	EXPECT_EQ(5, rec.timestamp.microsec);
	EXPECT_EQ(1, view.releasebuffer());
	EXPECT_EQ(0, grabber.footercount);
	view.close(0);
}

// The grabber's thread makes a buffer ready before its report stamps it. A
// copy run that comes in between leaves the buffer to the run the report
// queues; copied at once, the frame would keep the stamps of the frame a
// ring before it.
TEST(ViewgrabStamps, BufferReadyBeforeItsReportWaitsForTheStamp)
{
	delivered d(4, 4); // frames 0 .. 3, stamps running
	// Frame 4 in buffer 0, ready but not reported yet.
	d.grabber.filled.push_back(0);
	d.view.copy_frame();
	EXPECT_EQ(4u, d.grabber.copied.size()) << "the unreported buffer is left for the next run";
	// The fake hands a ready buffer out once; the default grabber answers it
	// again until it is confirmed.
	if (d.grabber.filled.empty() && d.grabber.copied.size() == 4)
		d.grabber.filled.push_back(0);

	d.grabber.raise(0x1, 0);
	d.view.copy_frame();
	EXPECT_EQ(5u, d.grabber.copied.size());
	ZELOBUF_FRAME rec = {};
	rec.size = sizeof(rec);
	rec.iFrame = -1;
	ASSERT_EQ(1, d.view.buf_lockframe(&d.device.storage[0], rec));
	EXPECT_EQ(4, rec.framestamp);
}

// The grabber can be as many frames ahead of the copy thread as it has
// buffers (more than the device's frames for small frames): a frame copied
// that late still gets its own stamps, not none (the stop of a loaded
// capture hands out such a frame as the newest).
TEST(ViewgrabStamps, FramesCopiedFarBehindTheirReportsKeepTheirStamps)
{
	copying<> d;
	ASSERT_GE(d.buffers, 15) << "more capture buffers than device frames";
	for (int i = 0; i < 15; i++) {
		d.grabber.filled.push_back(i);
		d.grabber.raise(0x1, i);
	}
	d.view.copy_frame(); // frames 0 .. 3, eleven reports behind
	ASSERT_EQ(4u, d.grabber.copied.size());
	ZELOBUF_FRAME rec = {};
	rec.size = sizeof(rec);
	rec.iFrame = -1;
	ASSERT_EQ(1, d.view.buf_lockframe(&d.device.storage[3 * 64], rec));
	EXPECT_EQ(3, rec.framestamp);
	EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3 }), first_framestamps(d.view, 4));
}

// A family that lets only some copied frames through (a camera's host-side
// processing, a software-trigger emulation) delivers them to consecutive
// device frames: each keeps the stamps of the grabber frame it was made
// from, not those of the grabber frame with its device frame's number.
TEST(ViewgrabStamps, FramesAfterSwallowedOnesKeepTheirOwnStamps)
{
	copying<> d;
	d.view.bundle_frames = 2;	// every second copied frame goes on
	ASSERT_GE(d.buffers, 8);
	for (int i = 0; i < 8; i++) {
		d.grabber.filled.push_back(i);
		d.grabber.raise(0x1, i);
		d.view.copy_frame();
	}
	ASSERT_EQ(8u, d.grabber.copied.size());
	EXPECT_EQ((std::vector<int>{ 1, 3, 5, 7 }), first_framestamps(d.view, 4));
	ZELOBUF_FRAME rec = {};
	rec.size = sizeof(rec);
	rec.iFrame = -1;
	ASSERT_EQ(1, d.view.buf_lockframe(&d.device.storage[3 * 64], rec));
	EXPECT_EQ(7, rec.framestamp);
}

// A copy thread that falls behind by more than the grabber's buffers hold is
// handed the grabber's newest frame, the frames in between never copied. The
// frame copied goes to the next device frame with its own time and frame
// stamps, not those of the grabber frame with that device frame's number, and
// the frames after it keep theirs.
TEST(ViewgrabStamps, FrameCopiedAfterTheGrabberJumpedAheadKeepsItsOwnStamps)
{
	struct stampview : grabview {
		using viewgrab::m_timestamp;
	};
	copying<stampview> d;
	const int buffers = d.buffers;
	ASSERT_GE(buffers, 4);
	for (int i = 0; i < 2; i++) {
		d.grabber.filled.push_back(i);
		d.grabber.raise(0x1, i);
		d.view.copy_frame();
	}
	// Grabber frames 2 .. newest reported while the copier stood; it is
	// handed the newest, more than the buffers ahead of the last confirmed.
	const int newest = 1 + buffers + 1;
	for (int i = 2; i <= newest; i++)
		d.grabber.raise(0x1, i);
	d.grabber.filled.push_back(newest);
	d.view.copy_frame();
	// And the next one in turn.
	d.grabber.filled.push_back(newest + 1);
	d.grabber.raise(0x1, newest + 1);
	d.view.copy_frame();
	ASSERT_EQ((std::vector<int>{ 0, 1, newest, newest + 1 }), d.grabber.copied);

	EXPECT_EQ((std::vector<int>{ 0, 1, newest, newest + 1 }), first_framestamps(d.view, 4));
	for (int k = 0; k < 2; k++) {
		const int device_frame = 2 + k, grabber_frame = newest + k;
		ZELOBUF_FRAME rec = {};
		rec.size = sizeof(rec);
		rec.iFrame = device_frame;
		ASSERT_EQ(1, d.view.buf_lockframe(&d.device.storage[(size_t)device_frame * 64], rec)) << k;
		EXPECT_EQ(grabber_frame & 0xFF, (int)d.device.storage[(size_t)device_frame * 64]) << k;
		EXPECT_EQ(grabber_frame, rec.framestamp) << k;
		unsigned sec = 0;
		int usec = 0;
		ASSERT_TRUE(d.view.m_timestamp->get_stamp(grabber_frame, sec, usec)) << k;
		EXPECT_EQ(sec, rec.timestamp.sec) << k;
		EXPECT_EQ(usec, rec.timestamp.microsec) << k;
	}
}

TEST(ViewgrabStamps, BlocksBeforeAnyFrame)
{
	delivered d(4, 0);
	ZELO_TIMESTAMP stamps[4];
	VIEWGRAB_TIMESTAMPBLOCK block = {};
	block.size = sizeof(block);
	block.capacity = 4;
	block.stamps = stamps;
	block.entrybytes = 8;
	EXPECT_EQ(ZELOERR_NOTREADABLE, d.view.bufget_timestamp(&block));
}

TEST(ViewgrabFooters, CameraFooterBothByteOrders)
{
	const unsigned char big[16] = { 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 1, 0, 2, 0, 3, 0, 4 };
	const unsigned char little[16] = { 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 1, 0, 2, 0, 3, 0, 4, 0 };
	const unsigned char broken[16] = { 0, 1, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 1, 0, 2, 0, 3, 0, 4 };
	VIEWGRAB_CAMERAFOOTER f;
	ASSERT_EQ(1, viewgrab::read_camerafooter(big, 1, f));
	EXPECT_EQ(0x00010002u, f.counter);
	EXPECT_EQ(3, f.framestamp);
	EXPECT_EQ(4, f.extra);
	ASSERT_EQ(1, viewgrab::read_camerafooter(little, 0, f));
	EXPECT_EQ(0x00010002u, f.counter);
	EXPECT_EQ(3, f.framestamp);
	EXPECT_EQ(0, viewgrab::read_camerafooter(broken, 1, f));
	EXPECT_EQ(0u, f.counter);
	EXPECT_EQ(0, f.framestamp);
}

TEST(ViewgrabFooters, FrameIndexWrittenIntoPixels)
{
	struct row {
		std::vector<unsigned char> bytes;
		int bits;
		int packed;
		int expected;
	};
	const row rows[] = {
		{ { 0, 0x85 }, 8, 0, 5 },
		{ { 0, 0x80 }, 8, 0, -1 },
		{ { 0, 0, 0x34, 0x81 }, 16, 0, 0x134 },
		{ { 0, 0, 0x34, 0x01 }, 16, 0, -1 },
		{ { 0x07, 0x77, 0x07, 0x07, 0x77, 0x07 }, 12, 0, 0x77 },
		{ { 0x07, 0x77, 0x08, 0x07, 0x77, 0x07 }, 12, 0, -1 },
		{ { 9, 0x89, 9, 0x89 }, 8, 1, 9 },
		{ { 9, 0x89, 9, 0x88 }, 8, 1, -1 },
		{ { 0, 9, 0, 0x89, 0, 9, 0, 0x89 }, 16, 1, 9 },
	};
	for (const row &r : rows) {
		// Four bytes before the footer, the footer, eight bytes after it.
		std::vector<unsigned char> frame(4 + r.bytes.size() + 8, 0);
		std::fill(frame.begin(), frame.begin() + 4, 0xEE);
		std::copy(r.bytes.begin(), r.bytes.end(), frame.begin() + 4);
		EXPECT_EQ(r.expected, viewgrab::get_footer1394_index(frame.data(), 4, r.bits, r.packed))
			<< r.bits << " bits, packed " << r.packed << ", first byte " << (int)r.bytes[0];
	}
}

TEST(ViewgrabFooters, NewestRecordAndPairing)
{
	struct recordview : grabview {
		void set_keys(std::vector<VIEWGRAB_FRAMERECORD> &records, const std::vector<int> &keys)
		{
			records.assign(keys.size(), VIEWGRAB_FRAMERECORD());
			for (size_t i = 0; i < keys.size(); i++)
				records[i].key = keys[i];
			m_frame_records = records.data();
			m_frame_recordcount = (int)records.size();
		}
		~recordview() override
		{
			m_frame_records = nullptr;
			m_frame_recordcount = 0;
		}
	};
	struct row {
		std::vector<int> keys;
		int modulus;
		int expected;
	};
	const row rows[] = {
		{ { 10, 11, 12, 3, 4 }, 16, 12 },
		{ { 14, 15, 0, 1 }, 16, 17 },
		{ { 1, 2, 3 }, 16, 3 },
		{ {}, 16, -1 },
	};
	std::vector<VIEWGRAB_FRAMERECORD> records;
	for (const row &r : rows) {
		recordview view;
		view.set_keys(records, r.keys);
		EXPECT_EQ(r.expected, view.get_latestframeindex_with_footer(r.modulus)) << r.keys.size();
	}

	recordview view;
	view.set_keys(records, { 5, 7, 5 });
	ASSERT_EQ(1, view.find_frameindex_with_footer(5, 1));
	view.mark_paired_for_multiview();
	EXPECT_EQ(1, records[0].paired);
	ASSERT_EQ(1, view.find_frameindex_with_footer(5, 1));
	view.mark_paired_for_multiview();
	EXPECT_EQ(1, records[2].paired);
	EXPECT_EQ(0, view.find_frameindex_with_footer(5, 1));
	EXPECT_EQ(1, view.find_frameindex_with_footer(5, 0));
	EXPECT_EQ(0, view.find_frameindex_with_footer(9, 0));
}

} // namespace
