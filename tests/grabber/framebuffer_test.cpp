// Frame buffer sets: allocation into blocks, the reader's lock, transfer
// targets of one and two senders, replace markers, status and footers.
#include "framebuffer.h"

#include <gtest/gtest.h>

#include <set>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

#include "testclock.h"

namespace {

struct alloccase {
	int framebytes, count, spare, copyframe, bundle;
	int answer, total, blocks;
	int64_t blockbytes;
};

TEST(FrameBuffer, AllocationCutsFramesFromBlocks)
{
	const alloccase cases[] = {
		// One block below the 63 MiB limit holds every frame.
		{ 1000, 10, 2, 1, 0, 10, 13, 1, 66060000 },
		// Frames above half the limit: one per block.
		{ 40000000, 3, 0, 0, 0, 3, 3, 3, 40000000 },
		// A bundle per block.
		{ 1000, 8, 1, 0, 4, 8, 12, 3, 4000 },
		// A frame that does not fit a block is refused.
		{ 70000000, 1, 0, 0, 0, 0, 0, 0, 0 },
		// Nothing to allocate.
		{ 0, 4, 0, 0, 0, 0, 0, 0, 0 },
		// Counts whose total does not fit 32 bits are refused, not wrapped.
		{ 16, 4, 0x7FFFFFFF, 1, 0, 0, 0, 0, 0 },
		{ 16, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0, 0, 0, 0 },
	};
	for (const alloccase &c : cases) {
		SCOPED_TRACE(testing::Message() << c.framebytes << " x " << c.count);
		framebuffer fb;
		EXPECT_EQ(fb.alloc(c.framebytes, c.count, c.spare, c.copyframe, c.bundle), c.answer);
		EXPECT_EQ(fb.get_total(), c.total);
		EXPECT_EQ(fb.get_blockcount(), c.blocks);
		EXPECT_EQ(fb.get_blockbytes(), c.blockbytes);
		EXPECT_EQ(fb.is_empty(), c.blocks == 0 ? 1 : 0);
	}
}

TEST(FrameBuffer, FramesAreContiguousAndTheCopyFrameIsTheLastBundle)
{
	framebuffer fb;
	ASSERT_EQ(fb.alloc(1000, 10, 2, 1, 0), 10);
	auto *f0 = static_cast<uint8_t *>(fb.peek_slot(0));
	for (int i = 1; i < 13; i++)
		EXPECT_EQ(static_cast<uint8_t *>(fb.peek_slot(i)), f0 + 1000 * i);
	EXPECT_EQ(fb.get_copyframe(), fb.peek_slot(12));

	framebuffer bundled;
	ASSERT_EQ(bundled.alloc(1000, 8, 1, 1, 4), 8);
	EXPECT_EQ(bundled.get_total(), 16);
	EXPECT_EQ(bundled.get_copyframe(), bundled.peek_slot(12));
}

TEST(FrameBuffer, LockTakesTheFrameOutOfItsSlot)
{
	framebuffer fb;
	ASSERT_EQ(fb.alloc(16, 6, 2, 0, 0), 6);
	void *f3 = fb.peek_slot(3);
	void *f5 = fb.peek_slot(5);

	EXPECT_EQ(fb.lock(3), f3);
	EXPECT_EQ(fb.peek_slot(3), nullptr);
	// A second lock puts the first frame back.
	EXPECT_EQ(fb.lock(5), f5);
	EXPECT_EQ(fb.peek_slot(3), f3);
	EXPECT_EQ(fb.get_locked_index(), 5);

	// A transfer refills slot 5 while it is locked: the old frame goes to
	// the spare pool on unlock.
	void *target = fb.lock_transfertarget_single();
	ASSERT_NE(target, nullptr);
	fb.attach_transfertarget(target, 5);
	EXPECT_EQ(fb.peek_slot(5), target);
	fb.unlock();
	EXPECT_EQ(fb.get_locked_index(), -1);
	std::set<void *> spares = { fb.peek_slot(6), fb.peek_slot(7) };
	EXPECT_TRUE(spares.count(f5));

	// Out of range indexes answer null and change nothing.
	EXPECT_EQ(fb.lock(-1), nullptr);
	EXPECT_EQ(fb.lock(6), nullptr);
}

TEST(FrameBuffer, AttachedFramesAreLentButNotOwned)
{
	uint8_t a[8], b[8], c[8], d[8];
	void *frames[] = { a, b, c, d };
	framebuffer fb;
	EXPECT_EQ(fb.attach(frames, 4), 4);
	EXPECT_EQ(fb.is_empty(), 1);
	void **table = nullptr;
	int count = 0;
	EXPECT_EQ(fb.get_framearray(table, count), 0);
	EXPECT_EQ(fb.lock(0), a);
	fb.unlock();
}

TEST(FrameBuffer, TwoSendersFillOneTarget)
{
	framebuffer fb;
	fb.set_transfer_mode(1, 32);
	ASSERT_EQ(fb.alloc(64, 4, 2, 0, 0), 4);
	int s1 = 0, s2 = 0;
	EXPECT_EQ(fb.register_sender(&s1), nullptr);
	EXPECT_EQ(fb.register_sender(&s2), &s1);

	void *side1 = nullptr, *side2 = nullptr;
	void *t1 = fb.lock_transfertarget(&s1, 7, &side1);
	void *t2 = fb.lock_transfertarget(&s2, 7, &side2);
	ASSERT_NE(t1, nullptr);
	EXPECT_EQ(t1, t2);
	EXPECT_EQ(side1, side2);
	EXPECT_NE(side1, nullptr);

	// An unregistered sender gets nothing.
	int stranger = 0;
	EXPECT_EQ(fb.lock_transfertarget(&stranger, 7, nullptr), nullptr);

	EXPECT_EQ(fb.unlock_transfertarget(&s1, t1), 0);
	EXPECT_EQ(fb.unlock_transfertarget(&s2, t1), 1);

	fb.attach_transfertarget(t1, 2);
	EXPECT_EQ(fb.peek_slot(2), t1);
}

TEST(FrameBuffer, TakeOverKeepsEveryFrameInTheSet)
{
	framebuffer fb;
	fb.set_transfer_mode(1, 0);
	ASSERT_EQ(fb.alloc(64, 2, 2, 0, 0), 2);
	int s1 = 0;
	fb.register_sender(&s1);
	std::set<void *> before;
	for (int i = 0; i < fb.get_total(); i++)
		before.insert(fb.peek_slot(i));

	void *a = fb.lock_transfertarget(&s1, 1, nullptr);
	void *b = fb.lock_transfertarget(&s1, 2, nullptr);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	// Every record holds a frame: frame index 3 takes over one of them.
	void *c = fb.lock_transfertarget(&s1, 3, nullptr);
	EXPECT_TRUE(c == a || c == b);

	std::set<void *> after = { a, b };
	for (int i = 0; i < fb.get_total(); i++) {
		if (fb.peek_slot(i))
			after.insert(fb.peek_slot(i));
	}
	EXPECT_EQ(before, after);

	// Without records (no spare frames) nothing leaves the set.
	framebuffer none;
	none.set_transfer_mode(1, 0);
	ASSERT_EQ(none.alloc(64, 2, 0, 0, 0), 2);
	none.register_sender(&s1);
	EXPECT_EQ(none.lock_transfertarget(&s1, 0, nullptr), nullptr);
	EXPECT_NE(none.peek_slot(0), nullptr);
	EXPECT_NE(none.peek_slot(1), nullptr);
}

// With every record holding a frame, a new frame index takes over the
// oldest record, and the oldest completed target is taken first, however
// far apart the records were locked: a second, days, a whole turn of the
// 32-bit tick, or across 2^31 and 2^32 ms of the clock (where the 32-bit
// stamps read the older record as the newer).
TEST(FrameBuffer, TheOldestRecordIsTheOldestAfterAnyTime)
{
	std::vector<std::pair<uint64_t, uint64_t>> cases; // first lock, time to the second
	for (const zelotest::stampage &age : zelotest::kStampAges)
		cases.push_back({ 1000, age.ms });
	cases.push_back({ 0x80000000ull - 10, 20 });
	cases.push_back({ 0x100000000ull - 10, 20 });
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.second) + " ms between locks from " + std::to_string(c.first));
		zelotest::testclock clock(c.first);
		framebuffer fb;
		fb.set_transfer_mode(1, 0);
		ASSERT_EQ(fb.alloc(64, 2, 2, 0, 0), 2);
		int s1 = 0;
		fb.register_sender(&s1);
		void *a = fb.lock_transfertarget(&s1, 1, nullptr);
		clock.advance(c.second);
		void *b = fb.lock_transfertarget(&s1, 2, nullptr);
		ASSERT_NE(a, nullptr);
		ASSERT_NE(b, nullptr);
		EXPECT_EQ(fb.unlock_transfertarget(&s1, a), 1);
		EXPECT_EQ(fb.unlock_transfertarget(&s1, b), 1);
		clock.advance(10);
		int index = 0;
		EXPECT_EQ(fb.get_completed_transfertarget(index), a);
		EXPECT_EQ(1, index);
		EXPECT_EQ(fb.lock_transfertarget(&s1, 3, nullptr), a);
	}
}

TEST(FrameBuffer, ReplaceMarkerSavesAndOverwritesWithinTheFrame)
{
	framebuffer fb;
	ASSERT_EQ(fb.alloc(16, 2, 0, 0, 0), 2);
	memset(fb.peek_slot(1), 0xAA, 16);

	// The marker must fit in the frame, unit included.
	EXPECT_EQ(fb.enable_replace_firstdata_in_frame(4, 16), 0);
	EXPECT_EQ(fb.enable_replace_firstdata_in_frame(4, 13), 0);
	EXPECT_EQ(fb.enable_replace_firstdata_in_frame(-1, 0), 0);
	ASSERT_EQ(fb.enable_replace_firstdata_in_frame(4, 12), 1);

	const uint8_t marker[4] = { 1, 2, 3, 4 };
	auto *saved = static_cast<uint8_t *>(fb.replace_data(1, marker));
	ASSERT_NE(saved, nullptr);
	EXPECT_EQ(saved[0], 0xAA);
	EXPECT_EQ(memcmp(static_cast<uint8_t *>(fb.peek_slot(1)) + 12, marker, 4), 0);
	int offset = -1;
	EXPECT_EQ(fb.get_replaced_data(1, &offset), saved);
	EXPECT_EQ(offset, 4);
	EXPECT_EQ(fb.get_replaced_data(2), nullptr);

	MARKERINFO over[2] = { { 4, 0 }, { 4, 14 } };
	EXPECT_EQ(fb.enable_replace_firstdata_in_frame(over, 2), 0);
	MARKERINFO ok[2] = { { 4, 0 }, { 4, 8 } };
	EXPECT_EQ(fb.enable_replace_firstdata_in_frame(ok, 2), 1);
	EXPECT_EQ(fb.get_replace_dataunit(), 4);
	EXPECT_EQ(fb.get_replace_dataoffset(), 0);
}

TEST(FrameBuffer, ReplaceMarkerGoesIntoTheFrameBeingDelivered)
{
	// Slot 0 holds an earlier frame; the new one is filled in a spare
	// target, marked, and then attached into slot 0.
	framebuffer fb;
	ASSERT_EQ(fb.alloc(16, 2, 1, 0, 0), 2);
	memset(fb.peek_slot(0), 0xAA, 16);
	ASSERT_EQ(fb.enable_replace_firstdata_in_frame(4, 0), 1);
	auto *target = static_cast<uint8_t *>(fb.lock_transfertarget_single());
	ASSERT_NE(target, nullptr);
	memset(target, 0x55, 16);

	const uint8_t marker[4] = { 1, 2, 3, 4 };
	auto *saved = static_cast<uint8_t *>(fb.replace_data(0, marker));
	ASSERT_NE(saved, nullptr);
	EXPECT_EQ(saved[0], 0x55) << "the delivered frame's own first data";
	EXPECT_EQ(memcmp(target, marker, 4), 0);
	EXPECT_EQ(static_cast<uint8_t *>(fb.peek_slot(0))[0], 0xAA) << "the earlier frame is left alone";
	fb.attach_transfertarget(target, 0);
	EXPECT_EQ(fb.peek_slot(0), target);
}

TEST(FrameBuffer, StatusAndFooters)
{
	framebuffer fb;
	ASSERT_EQ(fb.alloc(32, 3, 1, 0, 0), 3);
	EXPECT_EQ(fb.is_necessary_reload_devicebuffer(), 0);
	EXPECT_EQ(fb.set_buffer_status(1, BUFFERSTATUS_POSTPONED + 5), 1);
	EXPECT_EQ(fb.set_buffer_status(3, 1), 0);
	BUFFERSTATUS s = 0;
	EXPECT_EQ(fb.get_buffer_status(1, s), 1);
	EXPECT_EQ(s, BUFFERSTATUS_POSTPONED + 5);
	EXPECT_EQ(fb.is_necessary_reload_devicebuffer(), 1);

	const char footer[8] = "FOOTER";
	EXPECT_EQ(fb.set_zelofooter(2, 24, footer, 8), 1);
	EXPECT_EQ(memcmp(static_cast<char *>(fb.peek_slot(2)) + 24, footer, 8), 0);
	EXPECT_EQ(fb.set_zelofooter(2, 25, footer, 8), 0);
	EXPECT_EQ(fb.set_zelofooter(3, 0, footer, 8), 0);
}

} // namespace
