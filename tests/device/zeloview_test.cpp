// The device over a view: open and close, buffers and capture, frame access, view events.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "callback_fromview.h"
#include "framebuffer.h"
#include "stubview.h"
#include "zeloproxy.h"
#include "zeloview.h"

namespace {

// Runs a zeloview on top of a stubview and checks how messages become view calls, buffer states
// and frame data. The tests work from both ends: send plays the application, and the view's
// callback object delivers frames and events as the camera side would. Order matters: 0x2413
// opens, 0x2441 or 0x2442 provides buffers, 0x2461 starts and 0x2462 stops a capture, 0x2443
// releases attached buffers and 0x2414 closes. With api version 3200 the buffers come from 0x1301
// instead, which needs a successful 0x131D first.
const int32_t INVALIDPARAM = (int32_t)0x80000808;
const int32_t BUSY = (int32_t)0x80000101;
const int32_t NOTREADY = (int32_t)0x80000103;
const int32_t NOTSTABLE = (int32_t)0x80000104;

int32_t send(zelobase &dev, int id, int param = 0, void *data = nullptr, int bytes = 0, intptr_t extra = 0)
{
	ZELOMSG m = { id, param, data, bytes, extra };
	return dev.dispatch(&m);
}

struct device {
	// Raw pointer for scripting and inspecting the view that dev was built on. This struct does
	// not delete it.
	stubview *view;
	std::unique_ptr<zeloview> dev;

	explicit device(int apiversion = 4000)
	{
		view = new stubview;
		// Set before the zeloview is built, so the device does not see another version first. The
		// tests treat versions up to 3999 as the old interface.
		view->m_apiversion = apiversion;
		dev.reset(new zeloview(view));
	}
	int32_t open() { return send(*dev, 0x2413); }
	/* A frame arrives in ring index `index`, filled with `fill`. */
	void arrive(int index, unsigned char fill)
	{
		// Plays the view's part of a transfer: fetch the target, fill it, hand it back, then move
		// the frame index on. The index moves last, so that a lock of the newest frame finds its
		// data already written.
		callback_fromview *cb = view->callback();
		void *target = cb->get_transfertarget_single(index);
		// A failed ASSERT returns from this helper only; the calling test goes on.
		ASSERT_NE(target, nullptr);
		memset(target, fill, stubview::FRAMEBYTES);
		cb->attach_transfertarget(target, index);
		view->set_frameindex(index);
	}
	int32_t lock(ZELOBUF_FRAME &rec, int index, int option = 0)
	{
		// Clearing the record keeps a buf left from an earlier lock from passing as a result of
		// this one.
		memset(&rec, 0, sizeof(rec));
		rec.size = sizeof(rec);
		rec.iFrame = index;
		rec.option = option;
		return send(*dev, 0x2448, 0, &rec, sizeof(rec));
	}
};

} // namespace

TEST(DeviceOpen, SecondOpenAndFailingCameraAndClose)
{
	device d;
	EXPECT_EQ(d.open(), 1);
	EXPECT_TRUE(d.dev->is_opened(1));
	// The second open has an answer of its own and does not add up: a single 0x2414 then closes
	// the device.
	EXPECT_EQ(d.open(), (int32_t)0x82001001);
	EXPECT_EQ(send(*d.dev, 0x2414), 1);
	EXPECT_FALSE(d.dev->is_opened(0));
	EXPECT_EQ(d.open(), 1);

	device failing;
	failing.view->camerastatus = (int32_t)0x80000F07;
	EXPECT_EQ(failing.open(), (int32_t)0x80000F07);
	EXPECT_FALSE(failing.dev->is_opened(0));
}

TEST(DeviceOpen, StatusComesFromTheView)
{
	device d;
	d.open();
	for (int s : { 1, 2, 3, 4 }) {
		d.view->status = s;
		int32_t status = 0;
		EXPECT_EQ(send(*d.dev, 0x2460, 0, &status, 4), 1);
		EXPECT_EQ(status, s);
	}
	EXPECT_EQ(send(*d.dev, 0x2460, 0, nullptr, 0), INVALIDPARAM);
}

TEST(DeviceBuffers, OldInterfaceNeedsPrecapture)
{
	device d(3200);
	d.open();
	EXPECT_EQ(send(*d.dev, 0x1301, 5), NOTSTABLE);
	EXPECT_EQ(send(*d.dev, 0x131D, 1), 1);
	EXPECT_EQ(send(*d.dev, 0x1301, 5), 1);
	EXPECT_EQ(d.dev->get_allocframecount(), 5);
	/* Buffers exist: the status is ready. */
	EXPECT_EQ(send(*d.dev, 0x1301, 5), NOTSTABLE);
	EXPECT_EQ(send(*d.dev, 0x1306), 1);
	EXPECT_EQ(d.dev->get_bufferstate(), 0);
}

TEST(DeviceBuffers, AllocationCounts)
{
	struct row {
		int direct;
		int sequence;
		int frames;
		int allocated;
	};
	const row rows[] = {
		{ 0, 1, 10, 10 },
		{ 1, 1, 10, 11 },
		{ 1, 1, 3, 8 },
		{ 1, 0, 3, 8 },
	};
	for (const row &r : rows) {
		device d;
		d.view->direct = r.direct;
		d.open();
		// Chooses what the next allocation is made for: 1 is a sequence, 0 a snap.
		d.dev->precapture(r.sequence);
		EXPECT_EQ(send(*d.dev, 0x2441, r.frames), 1);
		EXPECT_EQ(d.dev->get_allocframecount(), r.frames);
		// The application's count stays as asked; this one also holds the extra frames of direct
		// capture. Without direct capture 10 stay 10. With it a sequence of 10 becomes 11, and 3
		// become 8 for a sequence and for a snap.
		EXPECT_EQ(d.dev->get_allocatedframes(), r.allocated) << r.direct << r.sequence << r.frames;
		// The two states differ in bit 2, which is set when the view captures directly into the
		// frames.
		EXPECT_EQ(d.dev->get_bufferstate(), r.direct ? 7 : 5);
		EXPECT_EQ(send(*d.dev, 0x2441, r.frames), NOTSTABLE);
	}
	device bad;
	bad.open();
	EXPECT_EQ(send(*bad.dev, 0x2441, 0), INVALIDPARAM);
}

/* Frames captured into come on top of the application's count; a count
 * whose sum with them no count holds is refused as memory the system cannot
 * give, before anything is allocated or handed to the view. */
TEST(DeviceBuffers, CountsPastWhatACountHoldsAreRefused)
{
	const int32_t NOMEMORY = (int32_t)0x80000203;
	struct row {
		const char *name;
		int direct;
		int sequence;
		int frames;
	};
	// 0x7FFFFFFF is the largest int32_t, so one extra frame already overflows it. 0x7FFFFFFF - 4
	// fits by itself, but not with five frames on top. The last row has no direct capture, so
	// there the application's count alone is refused.
	const row rows[] = {
		{ "captured into, a sequence", 1, 1, 0x7FFFFFFF },
		{ "captured into, a snap", 1, 0, 0x7FFFFFFF - 4 },
		{ "module frames", 0, 1, 0x7FFFFFFF },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		device d;
		d.view->direct = r.direct;
		d.open();
		d.dev->precapture(r.sequence);
		// Drops the calls made by open and precapture, so the loop below looks at those of the
		// allocation alone.
		d.view->calls.clear();
		EXPECT_EQ(send(*d.dev, 0x2441, r.frames), NOMEMORY);
		// rfind with position 0 tries the start of the string only, so this is a prefix test: an
		// entry beginning with attachbuffer gives 0 and fails.
		for (const std::string &c : d.view->calls)
			EXPECT_NE(c.rfind("attachbuffer", 0), 0u) << c;
		EXPECT_EQ(d.dev->get_bufferstate(), 0);
		EXPECT_EQ(d.dev->get_allocframecount(), 0);
		EXPECT_EQ(d.dev->get_frameset()->get_framecount(), 0);
	}
}

/* A view that refuses to prepare the capture (its camera cannot take the
 * area or mode) gets no buffers: the allocation answers the view's code, no
 * frame is made or handed to the view, and the device is as before, so that
 * the same call succeeds once the view prepares. */
TEST(DeviceBuffers, AViewThatRefusesToPrepareGetsNoBuffers)
{
	const int32_t REFUSED = (int32_t)0x80000830; /* disharmony: settings the camera cannot take together */
	struct row {
		const char *name;
		int apiversion;
		int primaryalloc;
		int direct;
		bool precaptured; /* the old interface prepared before the refusal */
	};
	const row rows[] = {
		{ "module frames", 4000, 0, 0, false },
		{ "frames captured into directly", 4000, 0, 1, false },
		{ "the view's primary buffer", 4000, 1, 0, false },
		{ "old interface, refused at the allocation", 3200, 0, 0, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		device d(r.apiversion);
		d.view->primaryalloc = r.primaryalloc;
		d.view->direct = r.direct;
		d.open();
		if (r.precaptured) {
			ASSERT_EQ(send(*d.dev, 0x131D, 1), 1);
		}
		const int alloc = r.apiversion <= 3999 ? 0x1301 : 0x2441;
		// Set after 0x131D has been accepted, so on the old interface the refusal hits the
		// allocation's own call to prepare.
		d.view->prepare_answer = REFUSED;
		d.view->calls.clear();
		EXPECT_EQ(send(*d.dev, alloc, 3), REFUSED);
		// The log reads mode, then frame count. The old interface carries over mode 1 from 0x131D;
		// the current one, with no precapture call made, uses 0.
		EXPECT_TRUE(d.view->called(r.precaptured ? "preparecapture:1:3" : "preparecapture:0:3"));
		for (const std::string &c : d.view->calls)
			EXPECT_NE(c.rfind("attachbuffer", 0), 0u) << c;
		EXPECT_EQ(d.dev->get_bufferstate(), 0);
		EXPECT_EQ(d.dev->get_allocframecount(), 0);
		EXPECT_EQ(d.dev->get_allocatedframes(), 0);
		EXPECT_EQ(d.dev->get_frameset()->get_framecount(), 0);
		// 4 is the status without buffers. A device stopped with its buffers kept shows 2, as the
		// fire trigger test checks.
		EXPECT_EQ(d.view->status.load(), 4);

		d.view->prepare_answer = 1;
		// Nothing is reopened or prepared anew before this retry, so on the old interface the
		// earlier 0x131D must still count after a refused allocation.
		EXPECT_EQ(send(*d.dev, alloc, 3), 1);
		EXPECT_EQ(d.dev->get_allocframecount(), 3);
	}
}

/* The old interface's prepare answers the view's refusal and leaves the
 * device unprepared: the allocation that follows is refused as one without
 * a prepare, and a prepare the view takes lets it go on. */
TEST(DeviceBuffers, APrepareTheViewRefusesLeavesTheDeviceUnprepared)
{
	const int32_t REFUSED = (int32_t)0x80000830; /* disharmony: settings the camera cannot take together */
	device d(3200);
	d.open();
	d.view->prepare_answer = REFUSED;
	EXPECT_EQ(send(*d.dev, 0x131D, 1), REFUSED);
	// 0x131D knows the mode but not yet the number of frames, so the view is told -1. The
	// allocation prepares again with the real count, as preparecapture:1:5 shows further down.
	EXPECT_TRUE(d.view->called("preparecapture:1:-1"));
	d.view->prepare_answer = 1;
	d.view->calls.clear();
	// The view would accept by now, so this refusal comes from the device's own record of not
	// being prepared, and the view is not asked.
	EXPECT_EQ(send(*d.dev, 0x1301, 5), NOTSTABLE);
	EXPECT_FALSE(d.view->called("preparecapture:1:5"));
	EXPECT_EQ(d.dev->get_bufferstate(), 0);

	EXPECT_EQ(send(*d.dev, 0x131D, 1), 1);
	EXPECT_EQ(send(*d.dev, 0x1301, 5), 1);
	EXPECT_TRUE(d.view->called("preparecapture:1:5"));
	EXPECT_EQ(d.dev->get_allocframecount(), 5);
}

TEST(DeviceBuffers, AttachCountsFramesPerTarget)
{
	device d;
	// With this property at 2, the two pointers attached below count as one frame.
	d.view->props[0x004201E0] = 2;
	d.open();
	void *frames[2] = { nullptr, nullptr };
	unsigned char a[stubview::FRAMEBYTES], b[stubview::FRAMEBYTES];
	frames[0] = a;
	frames[1] = b;
	ZELOBUF_ATTACH rec = { (int32_t)sizeof(ZELOBUF_ATTACH), 0, frames, 2 };
	EXPECT_EQ(send(*d.dev, 0x2442, 0, &rec, sizeof(rec)), 1);
	EXPECT_EQ(d.dev->get_allocframecount(), 1);
	EXPECT_TRUE(d.dev->is_attached());
	/* Locks read module frames only. */
	ZELOBUF_FRAME f;
	EXPECT_EQ(d.lock(f, 0), NOTREADY);
	// The param of 0x2443 is the attach kind to release; 0 means the frames.
	EXPECT_EQ(send(*d.dev, 0x2443, 0), 1);
	EXPECT_FALSE(d.dev->is_attached());
}

TEST(DeviceBuffers, StampTargetsGoToTheViewAndLeaveTheFramesAlone)
{
	device d;
	d.open();
	ASSERT_EQ(send(*d.dev, 0x2441, 2), 1);
	ASSERT_TRUE(d.dev->is_allocated());

	/* Kinds 1 and 2: count pointers to one stamp each; 3 and 4: one
	 * pointer to an array of count stamps. */
	ZELO_TIMESTAMP one = {}, many[3] = {};
	int32_t frame = 0, frames[3] = {};
	void *timepointers[1] = { &one }, *framepointers[1] = { &frame };
	void *timearray[1] = { many }, *framearray[1] = { frames };
	struct row {
		int kind;
		void **buffer;
		int count;
	};
	const row rows[] = {
		{ 1, timepointers, 1 }, { 2, framepointers, 1 }, { 3, timearray, 3 }, { 4, framearray, 3 },
	};
	// Attaching kinds 1 to 4 is accepted while allocated frames exist. Kind 0 in the same state
	// answers NOTSTABLE, as the next test shows.
	for (const row &r : rows) {
		ZELOBUF_ATTACH rec = { (int32_t)sizeof(ZELOBUF_ATTACH), r.kind, r.buffer, r.count };
		EXPECT_EQ(send(*d.dev, 0x2442, 0, &rec, sizeof(rec)), 1) << r.kind;
	}
	// The index wraps by each target's own count: 2 modulo 3 is entry 2 of the arrays, and 2
	// modulo 1 is the single stamp. That is why both one and many[2] receive this time.
	d.view->set_timestamp_to_attachbuf(2, ZELO_TIMESTAMP{ 7, 8 });
	d.view->set_framestamp_to_attachbuf(2, 9);
	EXPECT_EQ(7u, one.sec);
	EXPECT_EQ(8, many[2].microsec);
	EXPECT_EQ(9, frame);
	EXPECT_EQ(9, frames[2]);

	/* Released one kind at a time; the frames stay. */
	EXPECT_EQ(send(*d.dev, 0x2443, 1), 1);
	EXPECT_EQ(send(*d.dev, 0x2443, 4), 1);
	d.view->set_timestamp_to_attachbuf(0, ZELO_TIMESTAMP{ 1, 2 });
	d.view->set_framestamp_to_attachbuf(0, 3);
	// Kinds 1 and 4 are gone, so one keeps 7 and frames[0] stays 0. Kinds 2 and 3 are still
	// attached and take the new stamps.
	EXPECT_EQ(7u, one.sec);
	EXPECT_EQ(1u, many[0].sec);
	EXPECT_EQ(3, frame);
	EXPECT_EQ(0, frames[0]);
	EXPECT_TRUE(d.dev->is_allocated());

	EXPECT_EQ(send(*d.dev, 0x2443, 0), 1);
}

/* Whatever an attach was for, frames or stamp targets, a refused one
 * releases the frames first: no buffer that a failed attach may have half
 * changed stays behind. */
TEST(DeviceBuffers, EveryRefusedAttachReleasesTheFrames)
{
	ZELO_TIMESTAMP stamps[3] = {};
	unsigned char frame[stubview::FRAMEBYTES];
	// none is a valid array whose single entry is null. It differs from passing no array at all,
	// which the second frame stamp row does with nullptr.
	void *none[1] = { nullptr }, *stamparray[1] = { stamps }, *frames[1] = { frame };
	struct row {
		const char *name;
		int32_t size;
		int kind;
		void **buffer;
		int count;
		int32_t answer;
	};
	const row rows[] = {
		{ "frames while there are buffers", (int32_t)sizeof(ZELOBUF_ATTACH), 0, frames, 1, NOTSTABLE },
		{ "time stamp targets, none", (int32_t)sizeof(ZELOBUF_ATTACH), 1, stamparray, 0, INVALIDPARAM },
		{ "frame stamp targets without an array", (int32_t)sizeof(ZELOBUF_ATTACH), 2, nullptr, 1, INVALIDPARAM },
		{ "a time stamp array of no entries", (int32_t)sizeof(ZELOBUF_ATTACH), 3, stamparray, 0, INVALIDPARAM },
		{ "a time stamp array that is not there", (int32_t)sizeof(ZELOBUF_ATTACH), 3, none, 3, INVALIDPARAM },
		{ "a frame stamp array that is not there", (int32_t)sizeof(ZELOBUF_ATTACH), 4, none, 3, INVALIDPARAM },
		{ "an attach kind no one knows", (int32_t)sizeof(ZELOBUF_ATTACH), 5, stamparray, 1, INVALIDPARAM },
		{ "a record cut short", 16, 3, stamparray, 3, INVALIDPARAM },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		// A fresh device for each row, because a refused attach takes away the frames the next row
		// needs to start from.
		device d;
		d.open();
		ASSERT_EQ(send(*d.dev, 0x2441, 2), 1);
		ASSERT_TRUE(d.dev->is_allocated());
		ZELOBUF_ATTACH rec = { r.size, r.kind, r.buffer, r.count };
		// r.size serves as the record's own size and as the message's, so the row cut short is
		// short in both places.
		EXPECT_EQ(send(*d.dev, 0x2442, 0, &rec, r.size), r.answer);
		EXPECT_FALSE(d.dev->is_allocated());
		EXPECT_EQ(d.dev->get_bufferstate(), 0);
		EXPECT_EQ(d.dev->get_allocframecount(), 0);
	}
}

TEST(DeviceCapture, FireTriggerNeedsABusyDevice)
{
	device d;
	d.view->software = 1;
	d.open();
	EXPECT_EQ(send(*d.dev, 0x2465, 0), (int32_t)0x80000107);
	send(*d.dev, 0x2441, 3);
	// -1 starts a sequence, 0 a snap.
	EXPECT_EQ(send(*d.dev, 0x2461, -1), 1);
	EXPECT_EQ(send(*d.dev, 0x2465, 0), 1);
	EXPECT_EQ(d.view->fired.load(), 1);
	// Switched off while the capture runs: the next trigger is refused with another code, so an
	// accepted trigger earlier in the capture does not settle later ones.
	d.view->software = 0;
	EXPECT_EQ(send(*d.dev, 0x2465, 0), (int32_t)0x80000F03);
	EXPECT_EQ(send(*d.dev, 0x2462), 1);
	// Stopping keeps the buffers, hence status 2 and not 4.
	EXPECT_EQ(d.view->status.load(), 2);
}

TEST(DeviceFrames, IndexesAndArrival)
{
	device d;
	d.open();
	ASSERT_EQ(send(*d.dev, 0x2441, 10), 1);
	ZELOBUF_FRAME rec;
	EXPECT_EQ(d.lock(rec, -1), BUSY);
	EXPECT_EQ(rec.iFrame, -1);
	for (int i = 0; i < 3; i++)
		d.arrive(i, (unsigned char)(0x10 + i));
	EXPECT_EQ(d.lock(rec, -1), 1);
	// The record keeps the -1 it was asked with, so the frame found shows only in its data: 0x10 +
	// 2 = 0x12, the last to arrive.
	EXPECT_EQ(rec.iFrame, -1);
	ASSERT_NE(rec.buf, nullptr);
	EXPECT_EQ(((unsigned char *)rec.buf)[0], 0x12);
	// With ten frames the indexes run from 0 to 9, so 10 is out of range. Index 5 is in range but
	// has not arrived, which answers BUSY.
	EXPECT_EQ(d.lock(rec, 10), (int32_t)0x80000833);
	EXPECT_EQ(d.lock(rec, 5), BUSY);
	EXPECT_EQ(d.lock(rec, 1), 1);
	EXPECT_EQ(((unsigned char *)rec.buf)[0], 0x11);
	EXPECT_EQ(d.lock(rec, -1, 0x200000), (int32_t)0x8000082A);

	/* A frame whose data are still in the device buffer. */
	d.dev->get_frameset()->set_buffer_status(1, BUFFERSTATUS_POSTPONED | 1);
	EXPECT_EQ(d.lock(rec, 1), (int32_t)0x80000F09);

	ZELOBUF_FRAME copy = {};
	copy.size = sizeof(copy);
	// The zero width is what gets this copy refused; the same record passes once width and height
	// are real.
	copy.width = 0;
	copy.height = 1;
	unsigned char out[stubview::FRAMEBYTES];
	copy.buf = out;
	copy.rowbytes = stubview::WIDTH;
	EXPECT_EQ(send(*d.dev, 0x2449, 0, &copy, sizeof(copy)), INVALIDPARAM);
	copy.width = stubview::WIDTH;
	copy.height = stubview::HEIGHT;
	copy.iFrame = 2;
	EXPECT_EQ(send(*d.dev, 0x2449, 0, &copy, sizeof(copy)), 1);
	EXPECT_EQ(out[0], 0x12);
}

TEST(DeviceFrames, MetadataRecords)
{
	device d;
	d.open();
	struct row {
		int kind;
		int size;
		int32_t result;
	};
	// Kind 7 has an answer of its own, apart from INVALIDPARAM. Kind 1 is refused even with the
	// whole 64-byte block as its size.
	const row rows[] = {
		{ 0x10000, 40, INVALIDPARAM }, { 0x20000, 32, INVALIDPARAM },
		{ 1, 64, INVALIDPARAM }, { 7, 64, (int32_t)0x80000803 },
	};
	for (const row &r : rows) {
		unsigned char block[64] = {};
		ZELO_METADATAHDR *hdr = (ZELO_METADATAHDR *)block;
		hdr->size = r.size;
		hdr->iKind = r.kind;
		EXPECT_EQ(send(*d.dev, 0x2450, 0, block, r.size), r.result) << std::hex << r.kind;
	}
}

TEST(DeviceFrames, EachThreadKeepsItsOwnCopy)
{
	device d;
	d.view->copies = 1;
	d.open();
	ASSERT_EQ(send(*d.dev, 0x2441, 4), 1);
	for (int i = 0; i < 4; i++)
		d.arrive(i, (unsigned char)(0x40 + i));

	/* More threads than the scratch pool's slots, each locking another frame. */
	const int threads = 12;
	std::vector<void *> pointers(threads);
	std::vector<int> results(threads);
	std::atomic<int> locked{ 0 };
	std::atomic<bool> check{ false };
	// int and not bool: the threads write neighbouring elements at the same time. Elements of
	// vector<int> are separate objects, while vector<bool> may pack several into one word and make
	// those writes a race.
	std::vector<int> intact(threads, 0);
	std::vector<std::thread> pool;
	for (int t = 0; t < threads; t++) {
		pool.emplace_back([&, t] {
			ZELOBUF_FRAME rec;
			memset(&rec, 0, sizeof(rec));
			rec.size = sizeof(rec);
			rec.iFrame = t % 4;
			results[t] = send(*d.dev, 0x2448, 0, &rec, sizeof(rec));
			pointers[t] = rec.buf;
			locked++;
			// No thread checks or ends before all twelve have locked. A copy shared between
			// threads would have been overwritten by then, and memory tied to a thread cannot be
			// reused by a later one.
			while (!check.load())
				std::this_thread::yield();
			unsigned char want = (unsigned char)(0x40 + t % 4);
			const unsigned char *p = (const unsigned char *)pointers[t];
			int ok = p != nullptr;
			for (int i = 0; ok && i < stubview::FRAMEBYTES; i++)
				ok = p[i] == want;
			intact[t] = ok;
		});
	}
	while (locked.load() < threads)
		std::this_thread::yield();
	check = true;
	for (auto &th : pool)
		th.join();
	for (int t = 0; t < threads; t++) {
		EXPECT_EQ(results[t], 1) << t;
		EXPECT_EQ(intact[t], 1) << t;
		// Holds also for threads that locked the same frame: 0, 4 and 8 all ask for frame 0 but
		// need three different copies.
		for (int u = 0; u < t; u++)
			EXPECT_NE(pointers[t], pointers[u]);
	}
}

TEST(DeviceEvents, ViewCodesSignalTheirWaitBits)
{
	device d;
	d.open();
	ASSERT_EQ(send(*d.dev, 0x2441, 10), 1);
	callback_fromview *cb = d.view->callback();
	zeloproxy proxy;
	ZELOWAIT_OPEN open = {};
	open.size = sizeof(open);
	ASSERT_EQ(send(*d.dev, 0x2418, 0, &open, sizeof(open)), 1);
	// Returns the events that happened, or the failure code when the wait does not answer 1. The
	// wait handle travels in the message's extra field.
	auto poll = [&](int32_t mask) {
		ZELOWAIT_START rec = { (int32_t)sizeof(ZELOWAIT_START), 0, mask, 0 };
		ZELOMSG m = { 0x24F3, 0, &rec, (int32_t)sizeof(rec), (intptr_t)open.hwait };
		int32_t r = proxy.dispatch(&m);
		return r == 1 ? rec.eventhappened : r;
	};

	/* A filled frame carries its index; module frames that the view copies are queued. */
	cb->do_callback(0x00050001);
	EXPECT_EQ(d.view->filled, 5);
	EXPECT_TRUE(d.view->called("append_copyframe"));

	cb->on_zelowait_frameend();
	EXPECT_EQ(poll(2), 2);
	cb->do_callback(10);
	EXPECT_EQ(poll(0x10), 0x10);
	cb->do_callback(23);
	EXPECT_EQ(poll(0x10000), 0x10000);
	cb->do_callback(24);
	// After code 24 a wait for 0x10000 fails, while the code's own bit, 0x20000, is still reported
	// as an event.
	EXPECT_EQ(poll(0x10000), (int32_t)0x80000106);
	EXPECT_EQ(poll(0x20000), 0x20000);
	cb->do_callback(21);
	// The newer code decides: a wait for bit 2 now gives 0x80000321, not the 0x80000106 that code
	// 24 brought.
	EXPECT_EQ(poll(2), (int32_t)0x80000321);
	cb->do_callback(25);
	// The mask holds the low 18 bits, 0x10000 and 0x20000 among them, and the wait still fails
	// after code 25.
	EXPECT_EQ(poll(0x3FFFF), (int32_t)0x80000106);
	cb->do_callback(27);
	EXPECT_EQ(poll(2), (int32_t)0x80000F07);

	/* The old wait refuses an empty mask. */
	uint32_t events = 0;
	EXPECT_EQ(send(*d.dev, 0x132C, 0, &events, 4), INVALIDPARAM);

	// The handle is closed while the device it was opened on still exists.
	ZELOMSG close = { 0x24F2, 0, nullptr, 0, (intptr_t)open.hwait };
	EXPECT_EQ(proxy.dispatch(&close), 1);
}

TEST(DeviceEvents, DirectFramesAreNotifiedNotQueued)
{
	device d;
	d.view->direct = 1;
	d.open();
	ASSERT_EQ(send(*d.dev, 0x2441, 4), 1);
	// Code 1 for frame 0. The view has captured straight into the frame, so there is nothing to
	// copy and it is told of the arrival instead.
	d.view->callback()->do_callback(1);
	EXPECT_TRUE(d.view->called("notify_frame_arrived"));
	EXPECT_FALSE(d.view->called("append_copyframe"));
}

TEST(DeviceOpen, StringIds)
{
	device d;
	d.open();
	char text[16];
	EXPECT_EQ(d.dev->getstring(0x04000104, text, 0), INVALIDPARAM);
	// This id lacks the 0x04000000 of the one above and is refused as an id, not as a bad
	// parameter.
	EXPECT_EQ(d.dev->getstring(0x00000104, text, sizeof(text)), (int32_t)0x80000802);
}

TEST(DeviceCapture, SnapStartOnSequenceBuffersMakesThemAgain)
{
	device d;
	d.open();
	d.dev->precapture(1);
	ASSERT_EQ(send(*d.dev, 0x2441, 3), 1);
	EXPECT_EQ(send(*d.dev, 0x2461, -1), 1);
	EXPECT_EQ(send(*d.dev, 0x2462), 1);
	// Cleared so that the release and prepare found below must come from the snap start, not from
	// the first allocation.
	d.view->calls.clear();
	EXPECT_EQ(send(*d.dev, 0x2461, 0), 1);
	EXPECT_TRUE(d.view->called("releasebuffer"));
	// Mode 0 replaces the sequence's 1, while the count of 3 is carried over to the new buffers.
	EXPECT_TRUE(d.view->called("preparecapture:0:3"));
	EXPECT_EQ(d.dev->get_allocframecount(), 3);
	EXPECT_EQ(send(*d.dev, 0x2462), 1);
	EXPECT_EQ(send(*d.dev, 0x2414), 1);
}

TEST(DeviceCapture, StopsRacingStatusReadersAndViewThreads)
{
	device d;
	d.view->software = 1;
	d.open();
	ASSERT_EQ(send(*d.dev, 0x2441, 4), 1);
	std::atomic<bool> done{ false };
	std::thread reader([&] {
		while (!done.load()) {
			int32_t status = 0;
			int32_t r = send(*d.dev, 0x2460, 0, &status, 4);
			EXPECT_EQ(r, 1);
			EXPECT_TRUE(status >= 1 && status <= 4) << status;
		}
	});
	std::thread viewthread([&] {
		callback_fromview *cb = d.view->callback();
		int n = 0;
		while (!done.load()) {
			// The index runs 0 to 3 over the four frames: n = 6 gives 0x00020001, code 1 for frame
			// 2.
			cb->do_callback(((n % 4) << 16) | 1);
			cb->on_zelowait_frameend();
			if (n % 7 == 0)
				cb->do_callback(17); /* the view asks for a stop */
			n++;
			std::this_thread::yield();
		}
	});
	for (int i = 0; i < 50; i++) {
		int32_t r = send(*d.dev, 0x2461, -1);
		// The view thread's stop request can cross with this start, so BUSY is accepted as well.
		// The answers to the trigger and the stop depend on timing and go unchecked.
		EXPECT_TRUE(r == 1 || r == BUSY) << std::hex << r;
		send(*d.dev, 0x2465, 0);
		send(*d.dev, 0x2462);
	}
	done = true;
	// Both threads must end before the close: the reader expects 1 for each status, which a closed
	// device does not answer, and the view thread still uses the callback.
	reader.join();
	viewthread.join();
	EXPECT_EQ(send(*d.dev, 0x2414), 1);
}

TEST(DeviceOpen, UnknownIdsGoToTheView)
{
	device d(3200);
	d.open();
	// The 7 is the view's answer and comes back unchanged, yet the last error records the id as
	// unknown.
	EXPECT_EQ(send(*d.dev, 0x5555), 7);
	EXPECT_EQ(d.dev->get_lasterror(), (int32_t)0x80000801);
	/* 0xFFB also forgets the old interface's prepared capture. */
	EXPECT_EQ(send(*d.dev, 0x131D, 1), 1);
	send(*d.dev, 0xFFB);
	EXPECT_EQ(send(*d.dev, 0x1301, 2), NOTSTABLE);
}

TEST(DeviceOpen, PairedDevicesOpenAndCloseOnEachOthersBehalf)
{
	device a, b;
	a.dev->set_relation(b.dev.get());
	b.dev->set_relation(a.dev.get());
	EXPECT_EQ(a.open(), 1);
	EXPECT_TRUE(b.dev->is_opened(0));
	// With 0, is_opened counts being open on the partner's behalf; with 1 it asks for the device's
	// own open.
	EXPECT_FALSE(b.dev->is_opened(1));
	EXPECT_EQ(b.open(), 1);
	// B's own open finds its view already opened for A and does not open it again.
	EXPECT_EQ(b.view->opens, 1);
	/* Closing B while A is open leaves B's view open for the pair. */
	EXPECT_EQ(send(*b.dev, 0x2414), 1);
	EXPECT_TRUE(b.view->is_opened());
	// A was the last one open, so this close ends both views.
	EXPECT_EQ(send(*a.dev, 0x2414), 1);
	EXPECT_FALSE(a.view->is_opened());
	EXPECT_FALSE(b.view->is_opened());
}

TEST(DeviceOpen, CapabilityOfAMissingDataKind)
{
	device d;
	d.open();
	ZELODEV_CAPABILITY_EX cap = {};
	cap.hdr.size = sizeof(cap);
	cap.hdr.domain = 1;
	cap.hdr.kind = 4;
	// A mark that must be overwritten: the flag comes back as 0 even though the answer is a
	// failure.
	cap.hdr.capflag = -1;
	EXPECT_EQ(send(*d.dev, 0x2416, 0, &cap, sizeof(cap)), (int32_t)0x80000F03);
	EXPECT_EQ(cap.hdr.capflag, 0);
	cap.hdr.domain = 9;
	EXPECT_EQ(send(*d.dev, 0x2416, 0, &cap, sizeof(cap)), (int32_t)0x80000F03);
}

TEST(DeviceOpen, UpdatedMarkClearsOnlyWhenTheValueIsKept)
{
	for (int rounding : { 0, 1 }) {
		device d;
		// With rounding on, the view is meant to keep another value than the 2.5 sent, and then
		// the updated mark must stay.
		d.view->rounding = rounding;
		d.view->props[0x001F0110] = 0;
		d.open();
		d.view->calls.clear();
		double value = 2.5;
		EXPECT_EQ(send(*d.dev, 0x2422, 0x001F0110, &value, 8), 1);
		EXPECT_EQ(d.view->called("reset_property_updated:" + std::to_string(0x001F0110)), rounding == 0);
	}
}

TEST(DeviceFrames, AttachedTargetsAndTransferInfo)
{
	device d;
	d.open();
	unsigned char frames[10][stubview::FRAMEBYTES];
	void *pointers[10];
	for (int i = 0; i < 10; i++)
		pointers[i] = frames[i];
	ZELOBUF_ATTACH rec = { (int32_t)sizeof(ZELOBUF_ATTACH), 0, pointers, 10 };
	ASSERT_EQ(send(*d.dev, 0x2442, 0, &rec, sizeof(rec)), 1);
	callback_fromview *cb = d.view->callback();
	// Frame numbers wrap by the ten targets: 12 gives target 2 and 19 gives target 9.
	EXPECT_EQ(cb->get_transfertarget_single(12), frames[2]);
	EXPECT_EQ(cb->get_transfertarget(nullptr, 19, nullptr), frames[9]);

	ZELOCAP_TRANSFERINFO info = { (int32_t)sizeof(info), 0, 0, 0 };
	// Frame number 12 means 13 frames so far, counted from 0, and the newest sits in slot 12
	// modulo 10 = 2.
	d.view->set_frameindex(12);
	EXPECT_EQ(send(*d.dev, 0x246F, 0, &info, sizeof(info)), 1);
	EXPECT_EQ(info.nNewestFrameIndex, 2);
	EXPECT_EQ(info.nFrameCount, 13);
	// Kind 1 is accepted but has no frames here: newest -1, count 0. Kind 2 is refused.
	info.iKind = 1;
	EXPECT_EQ(send(*d.dev, 0x246F, 0, &info, sizeof(info)), 1);
	EXPECT_EQ(info.nNewestFrameIndex, -1);
	EXPECT_EQ(info.nFrameCount, 0);
	info.iKind = 2;
	EXPECT_EQ(send(*d.dev, 0x246F, 0, &info, sizeof(info)), (int32_t)0x80000821);
	// frames is declared after d and so is destroyed first; the targets are released while they
	// still exist.
	EXPECT_EQ(send(*d.dev, 0x2443, 0), 1);
}

TEST(DeviceEvents, OldWaitReportsLostFramesByTheCameraPath)
{
	for (long trouble : { 0L, 1L }) {
		device d;
		d.view->trouble = trouble;
		d.open();
		ASSERT_EQ(send(*d.dev, 0x2441, 2), 1);
		// Code 3 reports a lost frame. Whether the wait answers 0x80000F06 or 0x80000301 depends
		// on the view's trouble value.
		d.view->callback()->do_callback(3);
		uint32_t events = 2;
		int32_t want = trouble ? (int32_t)0x80000F06 : (int32_t)0x80000301;
		EXPECT_EQ(d.dev->wait(&events, 0, nullptr), want);
		/* The old message answers an event with its bit. */
		d.view->callback()->on_zelowait_cycleend();
		events = 4;
		EXPECT_EQ(send(*d.dev, 0x132C, 0, &events, 4), 1);
		EXPECT_EQ(events, 4u);
	}
}

TEST(DeviceOpen, StatusOfAClosedDeviceIsUnreachable)
{
	device d;
	int32_t status = 0;
	EXPECT_EQ(send(*d.dev, 0x2460, 0, &status, 4), (int32_t)0x80000F01);
	d.open();
	EXPECT_EQ(send(*d.dev, 0x2460, 0, &status, 4), 1);
	send(*d.dev, 0x2414);
	EXPECT_EQ(send(*d.dev, 0x2460, 0, &status, 4), (int32_t)0x80000F01);
	EXPECT_EQ(send(*d.dev, 0x2441, 2), (int32_t)0x80000F01);
	// A reopened device answers again; neither the close nor the refused requests leave it
	// unreachable.
	d.open();
	EXPECT_EQ(send(*d.dev, 0x2460, 0, &status, 4), 1);
}

TEST(DeviceFrames, OldLocksOfDataAndBitmap)
{
	device d(3200);
	d.open();
	ASSERT_EQ(send(*d.dev, 0x131D, 1), 1);
	ASSERT_EQ(send(*d.dev, 0x1301, 4), 1);
	void *data = nullptr;
	int32_t rowbytes = 0;
	// -1 asks for the newest frame, data receives the address, 8 is the size of a 64-bit pointer,
	// and extra carries the address that receives the row length.
	EXPECT_EQ(send(*d.dev, 0x131B, -1, &data, 8, (intptr_t)&rowbytes), BUSY);
	d.arrive(0, 0x21);
	d.arrive(1, 0x22);
	EXPECT_EQ(send(*d.dev, 0x131B, -1, &data, 8, (intptr_t)&rowbytes), 1);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(((unsigned char *)data)[0], 0x22);
	// The data lock reports the plain row, WIDTH bytes; the bitmap lock below reports the padded
	// one.
	EXPECT_EQ(rowbytes, stubview::WIDTH);
	EXPECT_EQ(send(*d.dev, 0x131B, 0, nullptr, 0), INVALIDPARAM);

	char *bits = nullptr;
	EXPECT_EQ(send(*d.dev, 0x131A, 0, &bits, 8, (intptr_t)&rowbytes), 1);
	ASSERT_NE(bits, nullptr);
	EXPECT_EQ((unsigned char)bits[0], 0x21);
	EXPECT_EQ(rowbytes, 8); /* 8-bit rows padded to four bytes */
	EXPECT_EQ(send(*d.dev, 0x132A), 1);
	EXPECT_EQ(send(*d.dev, 0x132B), 1);
}
