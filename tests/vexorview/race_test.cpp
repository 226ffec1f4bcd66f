// A capture stop racing the status thread's end of a correction, bounded in
// rounds: exactly one of them ends it (one SP, at most one callback) and the
// serial lock is free afterwards; a correction started while the status
// thread of the one before still runs, held there by the test clock.
#include "vexorfixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "qThreadGetStatus.h"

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

namespace {

// The test clock, holding one sleep of a status thread open: the next sleep
// a status thread makes after arm() waits there until go(), then goes on as
// the test clock's sleep (a thread told to end meanwhile ends there).
class holdingclock : public testclock
{
public:
	void sleep(int ms) override
	{
		if (qThread::in_qthread() && m_armed.exchange(false)) {
			std::unique_lock<std::mutex> l(m_lock);
			m_parked = true;
			m_cond.notify_all();
			m_cond.wait_for(l, std::chrono::seconds(60), [&] { return m_go; });
		}
		testclock::sleep(ms);
	}
	void arm() { m_armed = true; }
	// Until the armed sleep waits (bounded as a safety net).
	bool wait_parked()
	{
		std::unique_lock<std::mutex> l(m_lock);
		return m_cond.wait_for(l, std::chrono::seconds(60), [&] { return m_parked; });
	}
	void go()
	{
		std::lock_guard<std::mutex> l(m_lock);
		m_go = true;
		m_cond.notify_all();
	}

private:
	std::atomic<bool> m_armed{ false };
	std::mutex m_lock;
	std::condition_variable m_cond;
	bool m_parked = false, m_go = false;
};

// Until the device got `n` capture-end events (bounded as a safety net).
bool wait_captureends(recordingdevice &device, size_t n)
{
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	for (;;) {
		size_t ends = 0;
		for (int code : device.events())
			ends += code == 10;
		if (ends >= n)
			return true;
		if (std::chrono::steady_clock::now() >= until)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

} // namespace

TEST(vexorstatus, a_correction_started_as_the_last_one_ends_is_polled_to_its_end)
{
	// The status thread of a correction that ended sleeps one more poll
	// period; the end clears the correction flag before that, and before
	// the end's own steps (the SP, the results, the capture end), so a new
	// correction may start meanwhile. It gets a thread of its own: the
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
		holdingclock clock;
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
		const bool second = wait_captureends(line.device, r.in_the_end ? 1 : 2);
		clock.go();
		EXPECT_TRUE(second) << "the second correction is not polled";
		EXPECT_TRUE(wait_captureends(line.device, 2));
		EXPECT_FALSE(view->is_correcting());
		view->status_threads.stop();
		EXPECT_EQ((std::vector<int>{ 10, 10 }), line.device.events());
		EXPECT_EQ(r.in_the_end ? 3 : 2, line.camera.count("SP"));
	}
}
