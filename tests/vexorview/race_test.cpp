// A capture stop racing the status thread's end of a correction, bounded in
// rounds: exactly one of them ends it (one SP, at most one callback) and the
// serial lock is free afterwards; a correction started while the status
// thread of the one before still runs, held there by the test clock; a start
// that reads the status first, as the device's does, during that end.
#include "vexorfixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "holdpoint.h"
#include "qThreadGetStatus.h"
#include "zeloapi4.h"

using namespace vexortest;

namespace {

enum : int {
	CAPTUREMODE = 0x00380410,
};

} // namespace

TEST(vexorstatus, stop_racing_the_thread_ends_the_correction_once)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	line.grabber->set_recoverytime_for_recvcomm(0);
	ASSERT_EQ(1, view->open(&line.device));
	put(*view, CAPTUREMODE, 2);
	line.camera.script_SR({ 2 });
	for (int i = 0; i < 200; i++) {
		SCOPED_TRACE(i);
		line.camera.clear_transcript();
		const size_t before = line.device.events().size();
		ASSERT_EQ(1, view->on_start_capture(1));
		view->on_stop_capture(0);
		view->status_threads.current()->destroy();
		EXPECT_FALSE(view->is_correcting());
		EXPECT_EQ(1, line.camera.count("SP"));
		EXPECT_LE(line.device.events().size() - before, 1u);
		// The serial lock is free: the next exchange goes through.
		EXPECT_EQ(1, view->_submit_noparam(view->command.SP));
	}
}

TEST(vexorstatus, a_correction_started_as_the_last_one_ends_is_polled_to_its_end)
{
	// The status thread of a correction that ended sleeps one more poll
	// period; the end clears the correction flag before that, and before
	// the end's own steps (the SP, the results, the capture end), so a new
	// correction may start meanwhile on the capture hooks alone (the
	// device's start reads the status first, which waits for the end's
	// steps: the test after this one). It gets a thread of its own: the
	// create of the old one would start nothing, and the new correction
	// would stay busy until a stop. The old thread is not cut short before
	// it has ended its correction: its SP and capture end still come.
	struct row {
		const char *name;
		bool in_the_end; // held in the end's SP retry, else in the last period
	} rows[] = {
		{ "in the last poll period", false },
		{ "in the end's retry of SP", true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		pausingclock clock;
		view->set_clock(&clock);
		put(*view, CAPTUREMODE, 2);
		// The start's SR and the poll's for each correction: running, done.
		line.camera.script_SR({ 12, 2, 12, 2 });
		if (r.in_the_end)
			line.camera.set_silent_for("SP", 1);
		clock.arm();
		ASSERT_EQ(1, view->on_start_capture(1));
		ASSERT_TRUE(clock.wait_parked());
		EXPECT_FALSE(view->is_correcting());

		ASSERT_EQ(1, view->on_start_capture(1));
		const bool second = line.device.wait_events(10, r.in_the_end ? 1 : 2);
		clock.go();
		EXPECT_TRUE(second) << "the second correction is not polled";
		EXPECT_TRUE(line.device.wait_events(10, 2));
		EXPECT_FALSE(view->is_correcting());
		view->status_threads.stop();
		EXPECT_EQ((std::vector<int>{ 10, 10 }), line.device.events());
		EXPECT_EQ(r.in_the_end ? 3 : 2, line.camera.count("SP"));
	}
}

namespace {

// The test clock for a start that meets a correction's end: the status
// thread's first pause after it took the correction flag (its end's retry
// of SP) waits until go(); a pause of the starting thread (its status read
// waiting for that end) is counted and lasts until the end is over, or
// until a minute after the first such pause (a safety net: the pauses then
// pass at once).
class endclock : public testclock
{
public:
	std::function<bool()> correcting; // the correction flag is set
	std::function<bool()> ended;      // the held end is over
	std::atomic<std::thread::id> starter{};

	void sleep(int ms) override
	{
		if (qThread::in_qthread()) {
			if (!correcting() && !m_held.exchange(true))
				m_hold.hold();
		} else if (std::this_thread::get_id() == starter) {
			if (m_starterpauses.fetch_add(1) == 0)
				m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
			while (!ended() && std::chrono::steady_clock::now() < m_deadline)
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		testclock::sleep(ms);
	}
	int starterpauses() const { return m_starterpauses.load(); }
	// Until the status thread waits in the held pause (bounded as a
	// safety net).
	bool wait_holding() { return m_hold.wait_held(); }
	void go() { m_hold.go(); }

private:
	std::atomic<bool> m_held{ false };
	std::atomic<int> m_starterpauses{ 0 };
	std::chrono::steady_clock::time_point m_deadline;
	zelotest::holdpoint m_hold;
};

// What a start as the device makes it found: the device reads the view's
// status and starts only when it is not busy.
struct startseen {
	int status = -1;
	int started = 0;
	size_t events = 0; // capture ends the device had when the hooks began
};

startseen start_after_status(viewvexor &view, recordingdevice &device)
{
	startseen s;
	int32_t status = 0;
	if (view.getvalue_status(status, 0) < 0)
		return s;
	s.status = status;
	if (status == ZELOCAP_STATUS_BUSY)
		return s;
	s.events = device.events().size();
	s.started = view.on_start_capture(1);
	return s;
}

} // namespace

TEST(vexorstatus, a_start_during_a_corrections_end_comes_after_the_whole_end)
{
	// The end takes the correction flag before its steps (the SP, the
	// results, the capture end); here it waits to send SP again. A start
	// made then, as the device makes it, waits in its status read until
	// the end is over: before, the status read ready at once, the new
	// correction's DB went out before the old end's SP, and the old end's
	// capture end arrived during the new correction.
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	endclock clock;
	clock.correcting = [&] { return view->is_correcting() != 0; };
	// The first correction's thread; read only until that end is over
	// (after it the next start may join and delete it).
	qThreadPoll *first = nullptr;
	clock.ended = [&] { return first->has_ended_run() != 0; };
	view->set_clock(&clock);
	put(*view, CAPTUREMODE, 2);
	// The start's SR and the poll's for each correction: running, done.
	line.camera.script_SR({ 12, 2, 12, 2 });
	line.camera.set_silent_for("SP", 1);
	ASSERT_EQ(1, start_after_status(*view, line.device).started);
	first = view->status_threads.current();
	ASSERT_TRUE(clock.wait_holding());

	std::atomic<bool> done{ false };
	startseen second;
	std::thread starter([&] {
		clock.starter = std::this_thread::get_id();
		second = start_after_status(*view, line.device);
		done = true;
	});
	// Until the start waits for the end, or has gone past it.
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (!done && clock.starterpauses() == 0 && std::chrono::steady_clock::now() < until)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	clock.go();
	starter.join();
	EXPECT_TRUE(line.device.wait_events(10, 2));
	view->status_threads.stop();

	EXPECT_NE(ZELOCAP_STATUS_BUSY, second.status);
	EXPECT_EQ(1, second.started);
	EXPECT_EQ(1u, second.events) << "the start came before the last correction's capture end";
	EXPECT_EQ((std::vector<int>{ 10, 10 }), line.device.events());
	// Each correction whole and in turn: the first end's SP (sent again
	// after the silence) before the second correction's DB.
	EXPECT_EQ((std::vector<std::string>{ "DB", "SR", "SR", "SP", "SP", "DB", "SR", "SR", "SP" }),
		  line.camera.texts());
	EXPECT_FALSE(view->is_correcting());
	EXPECT_EQ(2, value(*view, 0x00380210)); // SUBTRACT ON
	EXPECT_EQ(4, value(*view, 0x004D1110)); // INTENSITY UNCARE
	EXPECT_EQ(1, view->darkcorrect_flag);
}
