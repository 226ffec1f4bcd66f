// Calls from several application threads at once, through the public
// interface only: buffer changes against capture start and stop, a device
// closed while another thread is inside it, uninitialise while other
// threads call into devices, and several threads initialising at once.
// Stress tests bounded in iterations: what they check is that every call
// answers one of the codes its state allows, and the sanitizers check the
// rest.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apifront.h"
#include "callstorm.h"
#include "zeloapi4.h"

namespace {

// The front library loaded from a fresh tree with simulated cameras. The
// grabber delivers frames as fast as it can, but waits for the copy of a
// frame before it refills that frame's buffer (a camera never writes into
// the buffer being read here, so what the sanitizers see is the module's).
class road : public zelotest::ApiFront
{
public:
	explicit road(const std::string &grabberkeys = "", int period = 0) : ApiFront("race")
	{
		addFrontAndModule(ZELOAPI_LIB, E2E_MODULE, "libzelodig.so");
		addGrabber(GRABSIM_LIBRARY, "grabsim", "camera.type 11\nframe.width 64\n"
						      "frame.height 8\nframe.period " +
							      std::to_string(period) + "\nframe.blocking 2\n" + grabberkeys);
		load();
	}
};

HZELO open_device(road &r, int index = 0)
{
	ZELO_API(r, zelodev_open);
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	open.index = index;
	return zelodev_open(&open) == 1 ? open.hzelo : nullptr;
}

using zelotest::answers;

// Spins until counter reaches n or the bound is used up.
void await_count(const std::atomic<long> &counter, long n)
{
	for (long spin = 0; spin < 50000000 && counter.load() < n; spin++)
		std::this_thread::yield();
}

// One thread allocates and releases frames while another starts and stops
// capture: a buffer change waits for the copy run to leave the frames or is
// refused as busy, and a start on frames being released is refused as not
// ready. The copy thread never writes into freed frames.
TEST(Races, BufferChangesAgainstCaptureStartAndStop)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(1, r.init_count());
	HZELO h = open_device(r);
	ASSERT_NE(nullptr, h);

	answers buffers({ 1, ZELOERR_BUSY, ZELOERR_NOTSTABLE });
	// A start in the other mode makes the buffers again, and finds them
	// made already by the other thread when it comes in between.
	answers capture({ 1, ZELOERR_BUSY, ZELOERR_NOTREADY, ZELOERR_NOTSTABLE });
	const int rounds = 150;
	std::thread changer([&] {
		for (int i = 0; i < rounds; i++) {
			buffers.see(zelobuf_alloc(h, 2 + i % 3));
			buffers.see(zelobuf_release(h, 0));
		}
	});
	std::thread capturer([&] {
		for (int i = 0; i < rounds; i++) {
			// Mostly sequences: a change of mode re-makes the buffers, which is slow.
			const int s = zelocap_start(h, i % 8 == 7 ? ZELOCAP_START_SNAP : ZELOCAP_START_SEQUENCE);
			capture.see(s);
			capture.see(zelocap_stop(h));
		}
	});
	changer.join();
	capturer.join();
	EXPECT_TRUE(buffers.clean()) << std::hex << buffers.wrong();
	EXPECT_TRUE(capture.clean()) << std::hex << capture.wrong();

	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// zelodev_close while other threads are inside the device (setting a
// property, reading the capture status): the close waits for them to
// leave, and from then on every call on the handle answers "invalid
// handle".
TEST(Races, CloseWhileOtherThreadsAreInsideTheDevice)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelocap_status);
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(1, r.init_count());

	for (int round = 0; round < 20; round++) {
		HZELO h = open_device(r);
		ASSERT_NE(nullptr, h) << round;
		answers calls({ 1, ZELOERR_INVALIDHANDLE });
		std::atomic<long> made{ 0 };
		std::atomic<int> after_close{ 0 };
		auto caller = [&](int setter) {
			for (long i = 0; i < 1000000; i++) {
				int32_t status = 0;
				const int c = setter ? zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 0.01 + (i % 7) * 0.001)
						     : zelocap_status(h, &status);
				calls.see(c);
				made++;
				if (c == ZELOERR_INVALIDHANDLE) {
					after_close++;
					return;
				}
			}
		};
		std::thread setter(caller, 1), status(caller, 0);
		await_count(made, 20);
		EXPECT_EQ(1, zelodev_close(h)) << round;
		setter.join();
		status.join();
		EXPECT_TRUE(calls.clean()) << round << ": " << std::hex << calls.wrong();
		EXPECT_EQ(2, after_close.load()) << round;
		double value = 0;
		EXPECT_EQ(ZELOERR_INVALIDHANDLE, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &value));
	}
	EXPECT_EQ(1, zeloapi_uninit());
}

// zeloapi_uninit while other threads read properties, wait for frames and
// lock frames of a capturing camera: uninit waits for the calls in flight
// and unloads nothing under them; the threads' later calls answer
// "invalid handle". Again after a fresh initialisation.
TEST(Races, UninitWhileOtherThreadsCallIntoTheDevice)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_lockframe);
	ZELO_API(r, zelowait_start);
	ZELO_API(r, zelocap_start);

	for (int round = 0; round < 6; round++) {
		ASSERT_EQ(1, r.init_count()) << round;
		HZELO h = open_device(r);
		ASSERT_NE(nullptr, h);
		ASSERT_EQ(1, zelobuf_alloc(h, 3));
		const HZELOWAIT hwait = r.open_wait(h);
		ASSERT_NE(nullptr, hwait);
		ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));

		// A wait ended by the uninitialise answers abort or "invalid handle"
		// (its device or its handle already gone); a lock may find the
		// newest frame being written, or, while the device closes, no frame
		// yet ("busy") or no buffer ("not ready").
		answers props({ 1, ZELOERR_INVALIDHANDLE });
		answers waits({ 1, ZELOERR_ABORT, ZELOERR_INVALIDHANDLE, ZELOERR_INVALIDWAITHANDLE });
		answers locks({ 1, ZELOERR_INVALIDHANDLE, ZELOERR_DELAYEDFRAME, ZELOERR_BUSY, ZELOERR_NOTREADY });
		std::atomic<long> made{ 0 };
		auto until_gone = [&](answers &seen, auto call) {
			for (long i = 0; i < 1000000; i++) {
				const int c = call();
				seen.see(c);
				made++;
				if (c == ZELOERR_INVALIDHANDLE)
					return;
			}
		};
		std::vector<std::thread> threads;
		threads.emplace_back([&] {
			until_gone(props, [&] {
				double value = 0;
				return zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &value);
			});
		});
		threads.emplace_back([&] {
			until_gone(waits, [&] {
				ZELOWAIT_START start;
				memset(&start, 0, sizeof(start));
				start.size = sizeof(start);
				start.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY;
				start.timeout = 5000;
				const int c = zelowait_start(hwait, &start);
				// A handle that is gone is gone for good.
				return c == ZELOERR_INVALIDWAITHANDLE ? ZELOERR_INVALIDHANDLE : c;
			});
		});
		threads.emplace_back([&] {
			until_gone(locks, [&] {
				ZELOBUF_FRAME frame;
				memset(&frame, 0, sizeof(frame));
				frame.size = sizeof(frame);
				frame.iFrame = -1;
				return zelobuf_lockframe(h, &frame);
			});
		});
		await_count(made, 30);
		EXPECT_EQ(1, zeloapi_uninit()) << round;
		for (auto &t : threads)
			t.join();
		EXPECT_TRUE(props.clean()) << round << ": " << std::hex << props.wrong();
		EXPECT_TRUE(waits.clean()) << round << ": " << std::hex << waits.wrong();
		EXPECT_TRUE(locks.clean()) << round << ": " << std::hex << locks.wrong();
		double value = 0;
		EXPECT_EQ(ZELOERR_INVALIDHANDLE, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &value));
	}
}

// Six threads call zeloapi_init at once: one initialisation runs, the
// others answer its result with the same device count; one uninitialise
// undoes it.
TEST(Races, SixThreadsInitialiseAtOnce)
{
	road r("grabsim.count 2\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_init);
	ZELO_API(r, zeloapi_uninit);
	for (int round = 0; round < 3; round++) {
		const int n = 6;
		std::atomic<int> ready{ 0 };
		std::vector<int> results(n), counts(n);
		std::vector<std::thread> threads;
		for (int t = 0; t < n; t++) {
			threads.emplace_back([&, t] {
				ZELOAPI_INIT init;
				memset(&init, 0, sizeof(init));
				init.size = sizeof(init);
				ready++;
				while (ready.load() < n)
					std::this_thread::yield();
				results[t] = zeloapi_init(&init);
				counts[t] = init.iDeviceCount;
			});
		}
		for (auto &t : threads)
			t.join();
		for (int t = 0; t < n; t++) {
			EXPECT_EQ(1, results[t]) << round << ":" << t;
			EXPECT_EQ(2, counts[t]) << round << ":" << t;
		}
		EXPECT_EQ(1, zeloapi_uninit());
	}
}

} // namespace
