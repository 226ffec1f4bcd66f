// One register map used from several threads at once, as a view's API
// threads and its calibration-status thread use it: the selector write of
// an accessor and the transfers after it stay together. Bounded in
// iterations; run under the sanitizers.
#include <atomic>
#include <thread>

#include "iidc2camera.h"
#include "syncMutex.h"

namespace {

using iidc2test::camera;

TEST(Iidc2Lock, SelectorAccessorsDoNotInterleave)
{
	camera c("k30910-52u.cam", true);
	myIIDC2 &m = c.build();
	std::atomic<int> misses(0);
	auto timer = [&](unsigned int t) {
		for (unsigned int i = 1; i <= 300; i++) {
			const double value = (i + 1000 * t) * 1e-6;
			if (!m.setoutputtriggerdelay(value, t)) {
				misses++;
				continue;
			}
			double back = -1;
			if (!m.getoutputtriggerdelay(back, t) || back != value)
				misses++;
		}
	};
	auto line = [&](unsigned int connector) {
		for (unsigned int i = 0; i < 300; i++) {
			const unsigned int kind = i % 2 ? 2 : 3;
			unsigned int back = 0;
			if (!m.setoutputtriggerkind(kind, connector) || !m.getoutputtriggerkind(back, connector) || back != kind)
				misses++;
		}
	};
	std::thread a(timer, 0), b(timer, 1), d(line, 0), e(line, 1);
	a.join();
	b.join();
	d.join();
	e.join();
	EXPECT_EQ(misses.load(), 0);
	// Each timer's bank holds its own last value.
	uint32_t raw = 0;
	EXPECT_TRUE(c.sim().get_value("TIMER DELAY", raw, 0));
	EXPECT_EQ(raw, 300u);
	EXPECT_TRUE(c.sim().get_value("TIMER DELAY", raw, 1));
	EXPECT_EQ(raw, 1300u);
}

// The map's lock counts as a held lock of this library: a worker thread
// being stopped is not ended in the middle of an accessor.
class heldprobe : public grabsim
{
public:
	using grabsim::grabsim;
	int iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override
	{
		held = syncMutex::locks_held();
		return grabsim::iidc2_getregister(address, data, bytes, timeout, flags);
	}
	int held = -1;
};

TEST(Iidc2Lock, TheMapLockCountsAsHeld)
{
	camera c("register GAIN\nrange 0 480\n");
	heldprobe grabber(c.registry.get(), 0, c.tree.etc() + "modules/");
	myIIDC2 m(&grabber, 0);
	double v;
	ASSERT_TRUE(m.getgain(v));
	EXPECT_EQ(grabber.held, 1);
	EXPECT_EQ(syncMutex::locks_held(), 0);
}

// Counts the camera's register reads, from any thread.
class readcounter : public grabsim
{
public:
	using grabsim::grabsim;
	int iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override
	{
		reads++;
		return grabsim::iidc2_getregister(address, data, bytes, timeout, flags);
	}
	std::atomic<int> reads{ 0 };
};

// A calibration that waits for the camera polls without keeping the map: a
// second thread's write goes through while the first still polls, and the
// write (the control back to 0) is what ends the wait. Were the map held
// across the pauses, the write would wait for the poll's time-out and the
// calibration would answer false.
TEST(Iidc2Lock, CalibrationWaitLeavesTheMapBetweenPolls)
{
	camera c("register BGS CONTROL\nvalues 0 8 16\ncomplete never\n");
	readcounter grabber(c.registry.get(), 0, c.tree.etc() + "modules/");
	myIIDC2 m(&grabber, 0);
	grabber.reads = 0;
	std::atomic<bool> done(false);
	bool waited = false;
	std::thread calib([&] {
		waited = m.setbgscontrol(2, 1, 3000);
		done = true;
	});
	// The calibration's first poll follows its write at once.
	for (long i = 0; i < 100000000L && grabber.reads.load() == 0 && !done.load(); i++)
		std::this_thread::yield();
	EXPECT_TRUE(m.setbgscontrol(1, 0, 0));
	calib.join();
	EXPECT_TRUE(waited);
}

} // namespace
