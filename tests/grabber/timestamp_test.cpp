// The time-stamp ring: which frames it still holds and the arithmetic of each
// stamp type.
#include "timestamp.h"

#include <gtest/gtest.h>

namespace {

// Checks a ring of time stamps addressed by frame number, from allocation to reading back seconds
// and microseconds. Normally alloc() fixes the stamp type and the slot count, set_base_stamp() and
// any base time follow, each store then appends the next frame, and get_stamp() answers 1 for a
// frame still held. Here ten stamps go into four slots, which leaves frames 6 to 9: frame 5 is
// overwritten, 10 is not stored yet and -1 is no frame, so these answer 0.
TEST(TimeStamp, RingKeepsTheNewestFrames)
{
	timestamp ts;
	ASSERT_EQ(ts.alloc(timestamp::TYPE_PAIR, 4), 1);
	ts.set_base_stamp();
	unsigned sec = 0;
	int usec = 0;
	EXPECT_EQ(ts.get_stamp(0, sec, usec), 0);
	for (int i = 0; i < 10; i++)
		ASSERT_EQ(ts.set_stamp(100 + i, i), 1);
	for (int f = 6; f <= 9; f++) {
		ASSERT_EQ(ts.get_stamp(f, sec, usec), 1) << f;
		EXPECT_EQ(sec, 100u + f);
		EXPECT_EQ(usec, f);
	}
	EXPECT_EQ(ts.get_stamp(5, sec, usec), 0);
	EXPECT_EQ(ts.get_stamp(10, sec, usec), 0);
	EXPECT_EQ(ts.get_stamp(-1, sec, usec), 0);
}

// A store that does not suit the ring's type answers 0 instead of converting: an explicit pair
// needs TYPE_PAIR, and the microsecond counter is taken by TYPE_HOST and TYPE_USEC but not by the
// other two.
TEST(TimeStamp, StoresFollowTheStampType)
{
	struct storecase {
		unsigned type;
		int host, pair, usec;
	};
	// Answers of set_stamp(), set_stamp(sec, usec), set_stamp_from_usec_counter.
	const storecase cases[] = {
		{ timestamp::TYPE_HOST, 1, 0, 1 },
		{ timestamp::TYPE_PAIR, 1, 1, 0 },
		{ timestamp::TYPE_USEC, 1, 0, 1 },
		{ timestamp::TYPE_NSEC, 1, 0, 0 },
	};
	for (const storecase &c : cases) {
		timestamp ts;
		ts.alloc(c.type, 4);
		ts.set_base_stamp();
		EXPECT_EQ(ts.set_stamp(), c.host) << c.type;
		EXPECT_EQ(ts.set_stamp(1, 2), c.pair) << c.type;
		EXPECT_EQ(ts.set_stamp_from_usec_counter(5), c.usec) << c.type;
	}

	// A ring allocated for a type without stamps keeps whole slots: the type
	// may change afterwards and the counter stores write whatever it is.
	timestamp other;
	ASSERT_EQ(other.alloc(0, 2), 1);
	other.set_base_stamp();
	// The nominal size for type 0 is one byte; slots of that size could not hold the counters and
	// the pair stored below.
	EXPECT_EQ(timestamp::get_stamp_datasize(0), 1);
	EXPECT_EQ(other.set_timestamp_grabphnx(7), 1);
	EXPECT_EQ(other.set_timestamp_grabphnx(9), 1);
	other.set_stamptype(timestamp::TYPE_PAIR);
	EXPECT_EQ(other.set_stamp(3, 4), 1);
	unsigned sec = 0;
	int usec = 0;
	// The two counter stores were frames 0 and 1, so the pair is frame 2, which reuses the first
	// of the two slots.
	EXPECT_EQ(other.get_stamp(2, sec, usec), 1);
	EXPECT_EQ(sec, 3u);
	EXPECT_EQ(usec, 4);

	// Without alloc() there are no slots, and the stores must answer 0.
	timestamp empty;
	EXPECT_EQ(empty.set_stamp(), 0);
	EXPECT_EQ(empty.set_timestamp_grabphnx(1), 0);
	EXPECT_EQ(empty.set_stamp_bundled(2), 0);
}

TEST(TimeStamp, MicrosecondCounterSplitsIntoSecondsAndMicroseconds)
{
	timestamp ts;
	ts.alloc(timestamp::TYPE_USEC, 4);
	ts.set_base_stamp();
	ASSERT_EQ(ts.set_stamp_from_usec_counter(2500001), 1);
	unsigned sec = 0;
	int usec = 0;
	ASSERT_EQ(ts.get_stamp(0, sec, usec), 1);
	EXPECT_EQ(sec, 2u);
	EXPECT_EQ(usec, 500001);
}

TEST(TimeStamp, CounterStampsAddToTheBaseTime)
{
	timestamp ns;
	ns.alloc(timestamp::TYPE_NSEC, 4);
	ns.set_base_stamp();
	ns.set_base_time(1000, 999000);
	// 2001500000 ns is 2 s and 1500 us; added to 1000 s and 999000 us it gives 1000500 us, which
	// carries into 1003 s and 500 us.
	ASSERT_EQ(ns.set_timestamp_grabphnx(2001500000ull), 1);
	unsigned sec = 0;
	int usec = 0;
	ASSERT_EQ(ns.get_stamp(0, sec, usec), 1);
	EXPECT_EQ(sec, 1003u);
	EXPECT_EQ(usec, 500);

	timestamp clk;
	clk.alloc(timestamp::TYPE_CLOCK, 4);
	clk.set_stamp_clkfreq(1000);
	clk.set_base_stamp();
	clk.set_base_time(10, 0);
	// 2500 ticks at 1000 per second are 2.5 s, added to the base of 10 s.
	ASSERT_EQ(clk.set_timestamp_gigevision(2500), 1);
	ASSERT_EQ(clk.get_stamp(0, sec, usec), 1);
	EXPECT_EQ(sec, 12u);
	EXPECT_EQ(usec, 500000);
}

TEST(TimeStamp, CounterWrapRaisesTheWrapCount)
{
	timestamp ts;
	ts.alloc(timestamp::TYPE_NSEC, 8);
	ts.set_base_stamp();
	ts.set_base_time(0, 0);
	// Starts at -1 so that the first 0 proves the call wrote it.
	double wrap = -1;
	ts.set_timestamp_grabphnx(10, &wrap);
	EXPECT_EQ(wrap, 0);
	ts.set_timestamp_grabphnx(UINT64_MAX - 255, &wrap);
	EXPECT_EQ(wrap, 0);
	// A counter lower than the one before means a wrap: 256 follows 2^64 - 256. The next value,
	// 300, is higher again and leaves the count at 1.
	ts.set_timestamp_grabphnx(256, &wrap);
	EXPECT_EQ(wrap, 1);
	ts.set_timestamp_grabphnx(300, &wrap);
	EXPECT_EQ(wrap, 1);

	// 2^64 ns + 256 ns = 18446744073 s + 709551872 ns.
	unsigned sec = 0;
	int usec = 0;
	ASSERT_EQ(ts.get_stamp(2, sec, usec), 1);
	// The seconds exceed 32 bits, so only their low 32 bits come back.
	EXPECT_EQ(sec, (unsigned)(18446744073ull & 0xFFFFFFFFu));
	EXPECT_EQ(usec, 709551);
}

TEST(TimeStamp, BundleStampsShareOneHostTime)
{
	timestamp ts;
	ts.alloc(timestamp::TYPE_HOST, 8);
	ts.set_base_stamp();
	for (int i = 0; i < 5; i++)
		ts.set_stamp();
	// Frames 0 to 4 exist, so a bundle of 3 becomes frames 5 to 7, and the eight slots still hold
	// them all.
	ASSERT_EQ(ts.set_stamp_bundled(3), 1);
	EXPECT_EQ(ts.get_last_frame(), 7);
	unsigned s5 = 0, s6 = 0, s7 = 0;
	int u5 = 0, u6 = 0, u7 = 0;
	ASSERT_EQ(ts.get_stamp(5, s5, u5), 1);
	ASSERT_EQ(ts.get_stamp(6, s6, u6), 1);
	ASSERT_EQ(ts.get_stamp(7, s7, u7), 1);
	EXPECT_EQ(s5, s6);
	EXPECT_EQ(u5, u6);
	EXPECT_EQ(s6, s7);
	EXPECT_EQ(u6, u7);
}

} // namespace
