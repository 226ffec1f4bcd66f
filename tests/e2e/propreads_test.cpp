// Property calls from several threads on one device, through the public
// interface: readers of a cached value, a writer of that value and a thread
// whose attribute calls refresh the view and mark properties read. Every
// value read is one the writer wrote (or the first), the fixed values never
// change, and the sanitizers watch the reads that share the property lock.
// Bounded in iterations, never timed.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testviewfront.h"
#include "zeloapi4.h"

namespace {

const int kWidth = 64;
const int kHeight = 8;

class device : public zelotest::TestViewFront
{
public:
	device()
	    : TestViewFront("propreads", "frame.width " + std::to_string(kWidth) + "\nframe.height " +
						 std::to_string(kHeight) + "\nframe.period 2\n")
	{
		if (lib != nullptr)
			h = init_and_open();
	}
	~device()
	{
		if (lib != nullptr)
			close_and_uninit(h);
	}

	HZELO h = nullptr;
};

// The values the writer cycles through, as the camera keeps them.
template <typename S, typename G>
std::set<double> written_values(device &d, S setvalue, G getvalue)
{
	std::set<double> kept;
	for (double v : { 0.002, 0.005, 0.01, 0.25, 1.5 }) {
		EXPECT_EQ(setvalue(d.h, ZELO_IDPROP_EXPOSURETIME, v), 1);
		double read = 0;
		EXPECT_EQ(getvalue(d.h, ZELO_IDPROP_EXPOSURETIME, &read), 1);
		kept.insert(read);
	}
	return kept;
}

TEST(PropertyReads, AReadAfterAWriteSeesItAndAgainFromTheCache)
{
	device d;
	ASSERT_NE(d.h, nullptr);
	auto getvalue = d.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	auto setvalue = d.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	for (double v : { 0.002, 0.5, 0.002 }) {
		SCOPED_TRACE(v);
		ASSERT_EQ(setvalue(d.h, ZELO_IDPROP_EXPOSURETIME, v), 1);
		double first = 0, second = 0;
		ASSERT_EQ(getvalue(d.h, ZELO_IDPROP_EXPOSURETIME, &first), 1);
		ASSERT_EQ(getvalue(d.h, ZELO_IDPROP_EXPOSURETIME, &second), 1);
		EXPECT_NEAR(first, v, 1e-9);
		EXPECT_EQ(first, second);
	}
	// A refusal answers as before.
	double v = 0;
	EXPECT_EQ(getvalue(d.h, 0x7FFF10, &v), ZELOERR_INVALIDPROPERTYID);
}

TEST(PropertyReads, ReadersBesideAWriterAndARefresherOnOneDevice)
{
	device d;
	ASSERT_NE(d.h, nullptr);
	auto getvalue = d.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	auto setvalue = d.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto getattr = d.fn<decltype(&zeloprop_getattr)>("zeloprop_getattr");
	const std::set<double> kept = written_values(d, setvalue, getvalue);
	ASSERT_EQ(kept.size(), 5u);
	const std::vector<double> cycle(kept.begin(), kept.end());

	const int readers = 4, reads = 3000, writes = 600, refreshes = 600;
	std::atomic<int> ready{ 0 };
	std::atomic<int> strays{ 0 }, failures{ 0 };
	auto start_together = [&] {
		ready.fetch_add(1);
		while (ready.load() < readers + 2)
			std::this_thread::yield();
	};
	std::vector<std::thread> pool;
	for (int t = 0; t < readers; t++)
		pool.emplace_back([&, t] {
			start_together();
			for (int i = 0; i < reads; i++) {
				double v = -1;
				// Every fourth read is of a value nobody writes.
				const bool fixed = (i + t) % 4 == 0;
				const int id = fixed ? ZELO_IDPROP_IMAGEWIDTH : ZELO_IDPROP_EXPOSURETIME;
				if (getvalue(d.h, id, &v) != 1)
					failures.fetch_add(1);
				else if (fixed ? v != kWidth : kept.count(v) == 0)
					strays.fetch_add(1);
			}
		});
	pool.emplace_back([&] {
		start_together();
		for (int i = 0; i < writes; i++) {
			if (setvalue(d.h, ZELO_IDPROP_EXPOSURETIME, cycle[i % cycle.size()]) != 1)
				failures.fetch_add(1);
		}
	});
	pool.emplace_back([&] {
		start_together();
		for (int i = 0; i < refreshes; i++) {
			ZELOPROP_ATTR attr;
			memset(&attr, 0, sizeof(attr));
			attr.size = sizeof(attr);
			attr.iProp = i % 2 ? ZELO_IDPROP_EXPOSURETIME : ZELO_IDPROP_IMAGEHEIGHT;
			// The answer is the record's size.
			if (getattr(d.h, &attr) < 0)
				failures.fetch_add(1);
		}
	});
	for (auto &th : pool)
		th.join();
	EXPECT_EQ(failures.load(), 0);
	EXPECT_EQ(strays.load(), 0);
	double last = 0;
	EXPECT_EQ(getvalue(d.h, ZELO_IDPROP_EXPOSURETIME, &last), 1);
	EXPECT_EQ(last, cycle[(writes - 1) % cycle.size()]);
}

} // namespace
