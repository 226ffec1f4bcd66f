/*
 * The frame events of TAVO_COMMAND on a thread of their own against the
 * command path, as the grabber's capture thread and the view's exchange
 * meet on one command set. Built under ThreadSanitizer as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tavocmd_fixture.h"

namespace {

/*
 * The frame events run on a thread of their own while the command path
 * fires, resets and asks: the shared members are atomic, and the readout
 * protection always comes back. Bounded in iterations.
 */
TEST(tavocmd_guard, frame_events_race_the_command_path)
{
	tavofixture f;
	f.clock.record = false;
	f.cmd.framereadouttime = 0.001;
	f.cmd.framerecover_period = 50;
	f.cmd.framerecover_window = 5;
	std::atomic<bool> stop{false};
	std::thread frames([&]() {
		while (!stop.load()) {
			f.cmd.reset_wating_next_vvalidbegin();
			f.cmd.on_vvalidbegin();
			f.cmd.on_vvalidend();
			f.cmd.set_pmd_submitted(1);
		}
	});
	for (int i = 0; i < 20000; ++i) {
		f.cmd.on_firetrigger();
		f.cmd.update_fireprotection_for_readout((int)f.clock.tickcount());
		(void)f.cmd.tickcount_for_recover_trigger();
		f.clock.now.fetch_add(1);
	}
	stop = true;
	frames.join();
	f.cmd.on_stop_capture();
	EXPECT_EQ(0, f.cmd.trigger_inprogress.load());
}

} // namespace
