// One register map used from several threads at once, as a view's API
// threads and its calibration-status thread use it: the selector write of
// an accessor and the transfers after it stay together. Bounded in
// iterations; run under the sanitizers.
#include <atomic>
#include <thread>

#include "iidc2camera.h"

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

} // namespace
