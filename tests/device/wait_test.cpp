// Wait handles, the device's wait hub and the proxy's wait messages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "testclock.h"
#include "waitdevice.h"
#include "zeloproxy.h"

namespace {

const int32_t ABORT = (int32_t)0x80000102;
const int32_t TIMEOUT = (int32_t)0x80000106;
const int32_t INVALIDWAITHANDLE = (int32_t)0x84002001;
const int32_t INFINITE = (int32_t)0x80000000;

struct waitresult {
	int32_t result;
	int32_t event;
};

waitresult start(zeloproxy &proxy, HZELOWAIT h, int32_t mask, int32_t timeout)
{
	ZELOWAIT_START rec = { (int32_t)sizeof(ZELOWAIT_START), 0, mask, timeout };
	ZELOMSG m = { 0x24F3, 0, &rec, (int32_t)sizeof(rec), (intptr_t)h };
	int32_t r = proxy.dispatch(&m);
	return { r, rec.eventhappened };
}

int32_t send(zeloproxy &proxy, int id, HZELOWAIT h)
{
	ZELOMSG m = { id, 0, nullptr, 0, (intptr_t)h };
	return proxy.dispatch(&m);
}

/* Aborts the handle until the waiting thread has left its wait. */
void abort_until_done(zeloproxy &proxy, HZELOWAIT h, const std::atomic<bool> &done)
{
	while (!done.load()) {
		send(proxy, 0x24F4, h);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

/* Waits until `n` calls are inside the hub's wait; false after a safety
 * limit that only ends a wait for a waiter that never comes. */
bool waiting(zelowait &hub, int n = 1)
{
	for (int i = 0; i < 30000 && hub.waiting_calls() < n; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	return hub.waiting_calls() >= n;
}

/* Waits until a call of the hub is asleep; false after a safety limit that
 * only ends a wait for a sleeper that never comes. */
bool asleep(zelowait &hub)
{
	for (int i = 0; i < 60000; i++) {
		int calls = 0;
		unsigned woken = 0, sliceends = 0;
		hub.sleeps(calls, woken, sliceends);
		if (calls > 0)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return false;
}

} // namespace

TEST(Wait, EventsAreAnsweredInTheOrderTheyHappened)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();
	ASSERT_NE(h, nullptr);

	dev.hub.on_cycleend();
	dev.hub.on_frameend();
	waitresult first = start(proxy, h, 6, 0);
	waitresult second = start(proxy, h, 6, 0);
	EXPECT_EQ(first.result, 1);
	EXPECT_EQ(first.event, 4);
	EXPECT_EQ(second.result, 1);
	EXPECT_EQ(second.event, 2);
	/* Each auto-reset event is consumed once. */
	EXPECT_EQ(start(proxy, h, 6, 0).result, TIMEOUT);
	/* An event nobody asks for stays until a wait for it comes. */
	dev.hub.on_captureend();
	EXPECT_EQ(start(proxy, h, 2, 0).result, TIMEOUT);
	EXPECT_EQ(start(proxy, h, 0x10, 0).event, 0x10);
	EXPECT_EQ(send(proxy, 0x24F2, h), 1);
}

TEST(Wait, DeviceEventsEndAnyWait)
{
	struct row {
		const char *what;
		void (*notice)(zelowait &);
		int32_t result;
	};
	const row rows[] = {
		{ "disconnected", [](zelowait &w) { w.on_disconnected(); }, (int32_t)0x80000F07 },
		{ "error", [](zelowait &w) { w.on_zeloerr((int32_t)0x80000F05); }, (int32_t)0x80000F05 },
		{ "invalid image", [](zelowait &w) { w.on_invalidimage(); }, (int32_t)0x80000321 },
		{ "lost frame", [](zelowait &w) { w.on_lostframe(); }, (int32_t)0x80000301 },
	};
	for (const row &r : rows) {
		waitdevice dev;
		zeloproxy proxy;
		HZELOWAIT h = dev.open_handle();
		r.notice(dev.hub);
		EXPECT_EQ(start(proxy, h, 2, 0).result, r.result) << r.what;
		send(proxy, 0x24F2, h);
	}
}

TEST(Wait, RefreshingStaysReportedUntilRefreshed)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT a = dev.open_handle();
	HZELOWAIT b = dev.open_handle();
	dev.hub.on_refreshing();
	EXPECT_EQ(start(proxy, a, 0x10000, 0).event, 0x10000);
	EXPECT_EQ(start(proxy, b, 0x10000, 0).event, 0x10000);
	EXPECT_EQ(start(proxy, a, 0x10000, 0).event, 0x10000);
	dev.hub.on_refreshed();
	EXPECT_EQ(start(proxy, a, 0x10000, 0).result, TIMEOUT);
	send(proxy, 0x24F2, a);
	send(proxy, 0x24F2, b);
}

TEST(Wait, CaptureStartClearsOldEvents)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();
	dev.hub.on_frameend();
	dev.hub.on_start_capture(0);
	EXPECT_EQ(start(proxy, h, 2, 0).result, TIMEOUT);
	send(proxy, 0x24F2, h);
}

TEST(Wait, NoticeFromAnotherThreadWakesASleepingWait)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();
	std::atomic<bool> done{ false };
	std::thread notifier([&] {
		while (!done.load()) {
			dev.hub.on_framestart();
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
	});
	waitresult r = start(proxy, h, 1, INFINITE);
	done = true;
	notifier.join();
	EXPECT_EQ(r.result, 1);
	EXPECT_EQ(r.event, 1);
	send(proxy, 0x24F2, h);
}

/* One notice ends a wait that is already asleep by waking its sleep. A lost
 * wake-up would still end the wait, at the end of its 200 ms slice, with
 * the same answer: the hub's count of the sleeps a notice woke tells the
 * two apart. A notice that comes while the call is between two slices ends
 * the wait without waking a sleep; such an attempt proves nothing and is
 * made again. */
TEST(Wait, OneNoticeWakesAWaitAlreadyAsleep)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();
	ASSERT_NE(h, nullptr);
	bool woke = false;
	unsigned slicesbefore = 0, slicesafter = 0;
	for (int attempt = 0; attempt < 20 && !woke; attempt++) {
		waitresult r = { 0, 0 };
		std::atomic<bool> done{ false };
		std::thread waiter([&] {
			r = start(proxy, h, 1, INFINITE);
			done = true;
		});
		const bool sleeping = asleep(dev.hub);
		int calls = 0;
		unsigned before = 0, after = 0;
		dev.hub.sleeps(calls, before, slicesbefore);
		if (sleeping)
			dev.hub.on_framestart();
		else
			abort_until_done(proxy, h, done);
		waiter.join();
		ASSERT_TRUE(sleeping) << "the wait never went to sleep";
		EXPECT_EQ(r.result, 1);
		EXPECT_EQ(r.event, 1);
		dev.hub.sleeps(calls, after, slicesafter);
		woke = after == before + 1;
	}
	EXPECT_TRUE(woke) << "no notice woke a sleeping wait; the last was found at a slice's end: "
			  << (slicesafter - slicesbefore);
	send(proxy, 0x24F2, h);
}

TEST(Wait, AbortEndsAnEndlessWait)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();
	std::atomic<bool> done{ false };
	std::thread aborter([&] { abort_until_done(proxy, h, done); });
	waitresult r = start(proxy, h, 2, INFINITE);
	done = true;
	aborter.join();
	EXPECT_EQ(r.result, ABORT);
	/* The next start clears the abort mark. */
	dev.hub.on_frameend();
	EXPECT_EQ(start(proxy, h, 2, 0).event, 2);
	send(proxy, 0x24F2, h);
}

TEST(Wait, LostFrameTimerEndsAWait)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();
	dev.hub.on_start_capture(0);
	dev.hub.prepare_lostframe(0.03, 0);
	EXPECT_EQ(start(proxy, h, 2, INFINITE).result, (int32_t)0x80000301);

	/* A frame start clears the pending timer. */
	dev.hub.on_start_capture(0);
	dev.hub.prepare_lostframe(0.03, 0);
	dev.hub.on_framestart();
	EXPECT_EQ(start(proxy, h, 8, 100).result, TIMEOUT);
	send(proxy, 0x24F2, h);
}

/* A lost-frame timer asked about a second, days, or a whole turn of the
 * 32-bit tick after it was set has run out (the 32-bit difference read one
 * run out 25 days before as 24.7 days ahead), from 1000 ms or just before the
 * 32-bit wrap; one due just past the wrap has not run out before it. The
 * waits only look (a time-out of 0). */
TEST(Wait, ALostFrameTimerOfAnyAgeHasRunOut)
{
	auto asked = [](uint64_t stamp, uint64_t after) {
		waitdevice dev;
		zeloproxy proxy;
		HZELOWAIT h = dev.open_handle();
		int32_t r;
		{
			zelotest::testclock clock(stamp);
			dev.hub.on_start_capture(0);
			dev.hub.prepare_lostframe(0.03, 0);
			clock.advance(after);
			r = start(proxy, h, 2, 0).result;
		}
		send(proxy, 0x24F2, h);
		return r;
	};
	zelotest::each_stamp_and_age("a lost-frame timer", [&](uint64_t stamp, uint64_t age) {
		EXPECT_EQ(asked(stamp, age), (int32_t)0x80000301);
	});
	EXPECT_EQ(asked(0x100000000ull - 20, 25), TIMEOUT);
	EXPECT_EQ(asked(0x100000000ull - 20, 30), (int32_t)0x80000301);
}

TEST(Wait, DelayedModeReportsFrameStartThroughItsTimer)
{
	waitdevice dev(1);
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();
	dev.hub.on_start_capture(0.02);
	dev.hub.on_framestart();
	waitresult r = start(proxy, h, 1, INFINITE);
	EXPECT_EQ(r.result, 1);
	EXPECT_EQ(r.event, 1);
	send(proxy, 0x24F2, h);
}

TEST(Wait, HandleChecks)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();

	ZELOWAIT_START small = { 12, 0, 2, 0 };
	ZELOMSG m = { 0x24F3, 0, &small, 12, (intptr_t)h };
	EXPECT_EQ(proxy.dispatch(&m), (int32_t)0x80000808);
	EXPECT_EQ(start(proxy, h, 0, 0).result, (int32_t)0x80000808);

	EXPECT_EQ(send(proxy, 0x24F2, h), 1);
	EXPECT_EQ(start(proxy, h, 2, 0).result, INVALIDWAITHANDLE);
	EXPECT_EQ(send(proxy, 0x24F4, h), INVALIDWAITHANDLE);
	EXPECT_EQ(send(proxy, 0x24F2, h), INVALIDWAITHANDLE);
	EXPECT_EQ(send(proxy, 0x24F3, nullptr), INVALIDWAITHANDLE);

	int foreign = 0;
	EXPECT_EQ(send(proxy, 0x24F4, (HZELOWAIT)&foreign), INVALIDWAITHANDLE);

	ZELOWAIT_OPEN shortopen = {};
	shortopen.size = 16;
	ZELOMSG o = { 0x2418, 0, &shortopen, 16, 0 };
	EXPECT_EQ(dev.dispatch(&o), (int32_t)0x80000808);
}

TEST(Wait, ManyHandlesStayValidWhenOneInTheMiddleCloses)
{
	waitdevice dev;
	zeloproxy proxy;
	std::vector<HZELOWAIT> handles;
	for (int i = 0; i < 17; i++)
		handles.push_back(dev.open_handle());
	EXPECT_EQ(send(proxy, 0x24F2, handles[8]), 1);
	for (int i = 0; i < 17; i++) {
		dev.hub.on_frameend();
		int32_t r = start(proxy, handles[i], 2, 0).result;
		EXPECT_EQ(r, i == 8 ? INVALIDWAITHANDLE : 1) << i;
	}
	for (int i = 0; i < 17; i++) {
		if (i != 8) {
			EXPECT_EQ(send(proxy, 0x24F2, handles[i]), 1);
		}
	}
}

TEST(Wait, ClosingAHandleWhileAnotherThreadWaitsOnIt)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();
	std::atomic<int32_t> result{ 0 };
	std::thread waiter([&] { result = start(proxy, h, 2, INFINITE).result; });
	EXPECT_TRUE(waiting(dev.hub)) << "the wait never began";
	/* Close returns once the waiter has left; nothing is freed under it. */
	EXPECT_EQ(send(proxy, 0x24F2, h), 1);
	waiter.join();
	EXPECT_EQ(result, ABORT) << std::hex << result;
	/* A wait that begins after the close finds the handle gone. */
	EXPECT_EQ(start(proxy, h, 2, INFINITE).result, INVALIDWAITHANDLE);
}

/*
 * A close that comes between the start's handle check and its wait: the
 * close's abort must reach the wait, which would otherwise run to its
 * time-out while the close waits for it.
 */
TEST(Wait, CloseDuringTheStartOfAWaitIsNotLost)
{
	struct closingdevice : waitdevice {
		zeloproxy *proxy = nullptr;
		HZELOWAIT handle = nullptr;
		std::thread closer;
		int32_t closed = 0;
		bool is_opened(int) override
		{
			if (handle != nullptr && !closer.joinable()) {
				closer = std::thread([this] { closed = send(*proxy, 0x24F2, handle); });
				/* The handle leaves the registry once its close has aborted it. */
				while (((ZELOWAIT *)handle)->is_valid())
					std::this_thread::yield();
			}
			return opened;
		}
	};
	closingdevice dev;
	zeloproxy proxy;
	dev.proxy = &proxy;
	dev.handle = dev.open_handle();
	EXPECT_EQ(start(proxy, dev.handle, 2, 3000).result, ABORT);
	dev.closer.join();
	EXPECT_EQ(dev.closed, 1);
}

TEST(Wait, HandleOfAGoneOrClosedDeviceIsInvalid)
{
	zeloproxy proxy;
	auto dev = std::make_unique<waitdevice>();
	HZELOWAIT h = dev->open_handle();
	dev->opened = false;
	EXPECT_EQ(start(proxy, h, 2, 0).result, INVALIDWAITHANDLE);
	dev->opened = true;

	std::atomic<int32_t> result{ 0 };
	std::thread waiter([&] { result = start(proxy, h, 2, INFINITE).result; });
	EXPECT_TRUE(waiting(dev->hub)) << "the wait never began";
	dev.reset();
	waiter.join();
	EXPECT_EQ(result, ABORT) << std::hex << result;
	EXPECT_EQ(start(proxy, h, 2, 0).result, INVALIDWAITHANDLE);
	/* The handle itself is still the application's to close. */
	EXPECT_EQ(send(proxy, 0x24F2, h), 1);
}

TEST(Wait, HubClosingWakesItsWaiters)
{
	waitdevice dev;
	zeloproxy proxy;
	HZELOWAIT h = dev.open_handle();
	std::atomic<int32_t> result{ 0 };
	std::thread waiter([&] { result = start(proxy, h, 2, INFINITE).result; });
	EXPECT_TRUE(waiting(dev.hub)) << "the wait never began";
	dev.hub.on_close();
	waiter.join();
	EXPECT_EQ(result, ABORT);
	/* A wait that begins once the hub closed ends at once. */
	EXPECT_EQ(start(proxy, h, 2, INFINITE).result, ABORT);
	send(proxy, 0x24F2, h);
}

TEST(Proxy, RecordingAndForeignMessages)
{
	zeloproxy proxy;
	ZELOREC_STATUS status = {};
	status.size = sizeof(status);
	ZELOMSG rec = { 0x24CB, 0, &status, (int32_t)sizeof(status), 0 };
	EXPECT_EQ(proxy.dispatch(&rec), (int32_t)0x84001002);
	ZELO_METADATAHDR meta = { 16, 1, 0, 0 };
	ZELOMSG write = { 0x24CF, 0, &meta, 16, 0 };
	EXPECT_EQ(proxy.dispatch(&write), (int32_t)0x80000807);
	int notarecording = 0;
	ZELOMSG shortrec = { 0x24CB, 0, &status, 16, (intptr_t)&notarecording };
	EXPECT_EQ(proxy.dispatch(&shortrec), (int32_t)0x80000808);
	ZELOMSG foreign = { 0x24CB, 0, &status, (int32_t)sizeof(status), (intptr_t)&notarecording };
	EXPECT_EQ(proxy.dispatch(&foreign), (int32_t)0x84001002);

	for (int id : { 0x2461, 0x2441, 0x2422, 0x1304 }) {
		ZELOMSG m = { id, 0, nullptr, 0, 0 };
		EXPECT_EQ(proxy.dispatch(&m), (int32_t)0x80000801) << std::hex << id;
	}
	HZELO handle = nullptr;
	EXPECT_EQ(proxy.open(handle, nullptr), (int32_t)0x80000F02);
}
