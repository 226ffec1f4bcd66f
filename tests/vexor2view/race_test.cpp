// A capture stop racing the gen-2 polling thread's end of a calibration,
// bounded in rounds: exactly one of them ends it (one SP, at most one
// capture-end event) and the serial line is free afterwards; a stop
// through the device meeting a poll that takes the view's property lock;
// a start right after a run that a poll ended, whose thread still runs, and
// one while that poll still ends its run.
#include "vexor2fixture.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "holdpoint.h"
#include "propertylock.h"
#include "qThreadCalibStatus.h"
#include "zelomsg.h"
#include "zeloview.h"

using namespace vexor2test;

namespace {

enum : int {
	CAPTUREMODE = 0x00380410,
};

} // namespace

TEST(vexor2capture, stop_racing_the_polling_thread_ends_the_calibration_once)
{
	// The camera reports the end at once: the polling thread and the stop
	// race for the busy word. Whoever takes it sends the one SP; only the
	// thread reports the end.
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	put(*view, CAPTUREMODE, 2);
	for (int i = 0; i < 200; i++) {
		line.camera.script_SR({ 2 });
		line.camera.clear_transcript();
		const size_t before = line.device.events().size();
		ASSERT_EQ(1, view->on_start_capture(1));
		if (i % 2)
			std::this_thread::yield();
		EXPECT_EQ(1, view->on_stop_capture(0));
		// The device's wait for the view after the stop joins the thread
		// the stop told to end; one that ended the run itself is joined
		// here.
		EXPECT_EQ(1, view->wait_idle(-1));
		view->calibstatus_threads.current()->destroy();
		EXPECT_FALSE(view->is_busy());
		EXPECT_EQ(1, line.camera.count("SP")) << i;
		EXPECT_GE(before + 1, line.device.events().size());
	}
}

namespace {

// The test clock, and a poll step that takes the view's property lock: the
// next sleep of a polling thread after arm() waits there until go(), then
// reads under the lock (as a refresh would) and returns as a sleep that was
// over before the thread was told to end, so that the poll goes on to its
// last round. The read that finds the lock held waits for it until
// give_up().
class holdingclock : public vexortest::testclock
{
public:
	void sleep(int ms) override
	{
		if (qThread::in_qthread() && m_armed.exchange(false)) {
			m_hold.hold();
			read_under_the_lock();
			now.fetch_add((uint32_t)ms);
			return;
		}
		testclock::sleep(ms);
	}
	void arm(viewbase *view)
	{
		m_view = view;
		m_armed = true;
	}
	// Until the armed poll waits in its sleep (bounded as a safety net).
	bool wait_parked() { return m_hold.wait_held(); }
	void go() { m_hold.go(); }
	void give_up() { m_giveup = true; }

private:
	void read_under_the_lock()
	{
		propertylock &lock = m_view->property_lock();
		while (!m_giveup.load()) {
			const int slot = lock.enter_reader();
			if (slot >= 0) {
				lock.leave_reader(slot);
				return;
			}
			std::this_thread::yield();
		}
	}

	viewbase *m_view = nullptr;
	std::atomic<bool> m_armed{ false }, m_giveup{ false };
	zelotest::holdpoint m_hold;
};

int32_t send(zelobase &device, int id, int param = 0, void *data = nullptr, int bytes = 0)
{
	ZELOMSG m = { id, param, data, bytes, 0 };
	return device.dispatch(&m);
}

} // namespace

TEST(vexor2capture, a_stop_returns_when_the_poll_it_ends_takes_the_property_lock)
{
	// The device holds the view's property lock around the view's stop; the
	// polling thread the stop ends is waited for after the lock is let go,
	// so a poll that needs the lock on its way to its end still gets there.
	// Joined under the lock, the stop and the poll wait for each other for
	// good: bounded here, the test fails instead.
	vexor2line line("K59952-321");
	holdingclock clock;
	std::unique_ptr<viewvexor2cmd> made = line.make();
	ASSERT_NE(nullptr, made);
	viewvexor2cmd *view = made.get();
	view->set_clock(&clock);
	view->m_apiversion = 4000;
	zeloview device(made.release());
	ASSERT_EQ(1, send(device, ZELOMSG_ID_ZELODEV_OPEN));
	put(*view, CAPTUREMODE, 2);
	ASSERT_EQ(1, send(device, ZELOMSG_ID_ZELOBUF_ALLOC, 1));
	line.camera.script_SR({ 12 }); // the calibration runs until stopped
	line.camera.clear_transcript();
	ASSERT_EQ(1, send(device, ZELOMSG_ID_ZELOCAP_START, -1));
	ASSERT_TRUE(view->is_calibrating());

	clock.arm(view);
	ASSERT_TRUE(clock.wait_parked());
	std::promise<int32_t> stopped;
	std::future<int32_t> result = stopped.get_future();
	std::thread stopper([&] { stopped.set_value(send(device, ZELOMSG_ID_ZELOCAP_STOP)); });
	// SP goes out under the property lock: the stop holds it from then on
	// until the view's stop returns.
	for (int i = 0; i < 2000000 && line.camera.count("SP") == 0; i++)
		std::this_thread::yield();
	EXPECT_EQ(1, line.camera.count("SP"));
	clock.go();
	if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
		ADD_FAILURE() << "the stop waits for the poll while it holds the property lock the poll needs";
		clock.give_up();
	}
	stopper.join();
	EXPECT_EQ(1, result.get());
	EXPECT_FALSE(view->is_calibrating());
	EXPECT_EQ(1, line.camera.count("SP"));
	EXPECT_EQ(1, send(device, ZELOMSG_ID_ZELODEV_CLOSE));
}

TEST(vexor2capture, a_start_right_after_the_end_a_poll_made_waits_for_no_poll)
{
	// The poll that ended a run itself sleeps a last poll period before its
	// thread ends, and here it needs the property lock there. A new
	// calibration started meanwhile (under the property lock, as the device
	// runs the start) does not wait for that thread: it gets a thread of
	// its own, and the old one is joined by the device's wait for the view
	// after a stop. Bounded: a start that waits for it fails the test.
	vexor2line line("K59952-321");
	holdingclock clock;
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	view->set_clock(&clock);
	put(*view, CAPTUREMODE, 2);
	line.camera.script_SR({ 2 }); // the first poll finds the run ended
	clock.arm(view.get());
	ASSERT_EQ(1, view->on_start_capture(1));
	ASSERT_TRUE(clock.wait_parked());
	EXPECT_FALSE(view->is_calibrating());
	EXPECT_EQ(1, line.camera.count("SP"));
	EXPECT_EQ((std::vector<int>{ 10 }), line.device.events());

	line.camera.script_SR({ 12 }); // the next run goes on until stopped
	std::promise<int> started;
	std::future<int> result = started.get_future();
	std::thread starter([&] {
		view->lock_update_properties();
		started.set_value(view->on_start_capture(1));
		view->unlock_update_properties();
	});
	if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
		ADD_FAILURE() << "the start waits for the last run's poll under the property lock";
		clock.give_up();
	}
	clock.go();
	starter.join();
	EXPECT_EQ(1, result.get());
	EXPECT_TRUE(view->is_calibrating());

	EXPECT_EQ(1, view->on_stop_capture(0));
	EXPECT_EQ(1, view->wait_idle(-1));
	EXPECT_FALSE(view->is_calibrating());
	EXPECT_EQ(2, line.camera.count("SP"));
	EXPECT_EQ((std::vector<int>{ 10 }), line.device.events());
}

TEST(vexor2capture, a_start_during_the_end_a_poll_makes_leaves_that_end_whole)
{
	// The poll takes the busy word before the steps of the calibration's
	// end (SP, the capture end), so a new calibration may start while they
	// run: here the end waits to send SP again. The new run gets a thread
	// of its own and the old thread is not told to end before it has ended
	// its run: told at the start, it ended at that wait, without its SP and
	// its capture end.
	vexor2line line("K59952-321");
	vexortest::pausingclock clock;
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	view->set_clock(&clock);
	put(*view, CAPTUREMODE, 2);
	line.camera.script_SR({ 2 }); // each run's first poll finds it ended
	line.camera.set_silent_for("SP", 1);
	clock.arm();
	ASSERT_EQ(1, view->on_start_capture(1));
	ASSERT_TRUE(clock.wait_parked());
	EXPECT_FALSE(view->is_calibrating());

	ASSERT_EQ(1, view->on_start_capture(1));
	EXPECT_TRUE(line.device.wait_events(10, 1)) << "the second calibration is not polled";
	clock.go();
	EXPECT_TRUE(line.device.wait_events(10, 2)) << "the first calibration's end was cut short";
	view->calibstatus_threads.stop();
	EXPECT_FALSE(view->is_calibrating());
	EXPECT_EQ(3, line.camera.count("SP"));
	EXPECT_EQ((std::vector<int>{ 10, 10 }), line.device.events());
}
