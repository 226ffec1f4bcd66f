/*
 * Trigger readiness, communication guards, capture suspension and the CDS
 * buffers of TAVO_COMMAND, on a test clock: deadlines, recovery delays
 * after a fire and their moves at frame start and end, the cyclic rule,
 * the no-command window, the wrapping decisions, and the guards across
 * the 32-bit tick wrap, a frame end that never comes and buffers that
 * cannot be had.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "syncTimer.h"
#include "tavocmd_fixture.h"
#include "testclock.h"
#include "zeloapi4.h"

namespace {

/* A pulse-triggered camera (scheme 7, "AMD" 'E', "EMD" 'S'): its minimum trigger blanking is the blanking time, 0 here. */
void pulse_trigger(TAVO_COMMAND &cmd)
{
	cmd.triggerscheme = 7;
	cmd.AMD.support("NE");
	cmd.EMD.support("ELS");
	cmd.AMD.set_value('E');
	cmd.EMD.set_value('S');
}

TEST(tavocmd_guard, triggerready_deadline_only_rises)
{
	tavofixture f;
	f.cmd.AET.set_triggerready_protectiontime(0.0505);
	f.cmd.SHT.set_triggerready_protectiontime(0.01);
	f.clock.now = 1000;
	f.cmd.update_triggerready_protection(&f.cmd.AET);
	EXPECT_EQ(1051u, f.cmd.tickcount_triggerready.load());
	f.clock.now = 1010;
	f.cmd.update_triggerready_protection(&f.cmd.SHT); // 1021 would shorten the wait
	EXPECT_EQ(1051u, f.cmd.tickcount_triggerready.load());
	f.clock.now = 1040;
	EXPECT_EQ(1, f.cmd.wait_triggerready());
	ASSERT_EQ(1u, f.clock.sleeps.size());
	EXPECT_EQ(11, f.clock.sleeps[0]);
	// A command without a stored protection time changes nothing, nor does a null one.
	f.cmd.update_triggerready_protection(&f.cmd.FBL);
	f.cmd.update_triggerready_protection(nullptr);
	EXPECT_EQ(1051u, f.cmd.tickcount_triggerready.load());
	// Past the deadline nothing is waited.
	EXPECT_EQ(1, f.cmd.wait_triggerready());
	EXPECT_EQ(1u, f.clock.sleeps.size());
}

/* Near the 32-bit wrap the deadline lies past it: it is still taken, and the wait is its distance. */
TEST(tavocmd_guard, triggerready_across_the_tick_wrap)
{
	tavofixture f;
	f.cmd.AET.set_triggerready_protectiontime(0.05);
	f.clock.now = 0xFFFFFFF0u;
	f.cmd.update_triggerready_protection(&f.cmd.AET);
	EXPECT_EQ(0xFFFFFFF0ull + 51, f.cmd.tickcount_triggerready.load());
	f.clock.now = 0xFFFFFFFAu;
	f.cmd.wait_triggerready();
	ASSERT_EQ(1u, f.clock.sleeps.size());
	EXPECT_EQ(41, f.clock.sleeps[0]);
	// Past the wrap an old deadline from before it is past, not 49 days ahead.
	f.clock.sleeps.clear();
	f.cmd.tickcount_triggerready = 0xFFFFFF00u;
	f.clock.now = 0x100000005ull;
	f.cmd.wait_triggerready();
	EXPECT_TRUE(f.clock.sleeps.empty());
	// A fresh command's deadline (0) against a clock past 2^31 ms is no
	// wait of 24 days: the capture start of a machine up that long hung.
	tavofixture fresh;
	fresh.clock.now = 0x82000000u;
	fresh.cmd.wait_triggerready();
	EXPECT_TRUE(fresh.clock.sleeps.empty());
	// And a new deadline replaces it.
	f.cmd.update_triggerready_protection(&f.cmd.AET);
	EXPECT_EQ(0x100000005ull + 51, f.cmd.tickcount_triggerready.load());
}

/*
 * The guards set at one moment and asked about later: a second later, days
 * later (past 2^31 ms the 32-bit differences read a stamp 24.7 days ahead),
 * a whole turn of the 32-bit tick later, and from just before the 32-bit
 * wrap to just past it. Set: the no-command window after a timing-generator
 * reset (101 ms), a fire whose delays are never waited out (127 ms), a frame
 * end under the cyclic rule (2620/130/30 ms, counted from the frame end for
 * ever) and the trigger-ready deadline (101 ms).
 */
struct guardset
{
	tavofixture f;
	/* What the guards ask: the recovery (the fire's part while it lasts,
	 * then the cyclic rule's), the fire's part alone, and the sleeps of the
	 * no-command window and of the trigger-ready wait. */
	struct asked
	{
		unsigned recovery, fire;
		int window, ready;
	};

	explicit guardset(uint64_t stamp)
	{
		pulse_trigger(f.cmd);
		f.timing->exposure = 0.125;
		f.cmd.framereadouttime = 0.03125;
		f.cmd.optflags4 |= OPTFLAGS4_TGRESET_DENYCOMM;
		f.cmd.ignorecommand_period = 0.1;
		f.cmd.AET.set_triggerready_protectiontime(0.1);
		f.cmd.framerecover_period = 2620;
		f.cmd.framerecover_window = 130;
		f.cmd.framerecover_guard = 30;
		f.clock.now = stamp;
		f.cmd.on_reset_TG();
		f.cmd.on_firetrigger();
		f.cmd.on_vvalidend();
		f.cmd.update_triggerready_protection(&f.cmd.AET);
		f.clock.sleeps.clear();
	}
	asked ask_at(uint64_t now)
	{
		asked a;
		f.clock.now = now;
		a.recovery = f.cmd.tickcount_for_recover_trigger();
		f.cmd.framerecover_period = 0;
		a.fire = f.cmd.tickcount_for_recover_trigger();
		f.cmd.framerecover_period = 2620;
		a.window = first_sleep([&] { f.cmd.wait_allow_comm(); });
		f.clock.now = now;
		a.ready = first_sleep([&] { f.cmd.wait_triggerready(); });
		f.clock.now = now;
		return a;
	}
	template <typename F> int first_sleep(F call)
	{
		f.clock.sleeps.clear();
		call();
		return f.clock.sleeps.empty() ? 0 : f.clock.sleeps[0];
	}
	/* The sleeps of a recovery wait for the fire's part alone. */
	std::vector<int> fire_wait()
	{
		f.cmd.framerecover_period = 0;
		f.clock.sleeps.clear();
		EXPECT_EQ(1, f.cmd.wait_until_recover_trigger());
		return f.clock.sleeps;
	}
};

/* The cyclic rule's wait c ms after a frame end, with 2620/130/30. */
unsigned cyclic_wait(uint64_t c)
{
	c %= 2620;
	return c < 130 ? (unsigned)(130 - c) : c + 30 > 2620 ? 160u : 0u;
}

TEST(tavocmd_guard, guards_hold_for_a_stamp_of_any_age)
{
	zelotest::each_stamp_and_age("a stamp", [&](uint64_t stamp, uint64_t age) {
		guardset g(stamp);
		const guardset::asked a = g.ask_at(stamp + age);
		// The fire's delays, the window and the deadline have long run
		// out; the cyclic rule still counts from the frame end.
		EXPECT_EQ(0u, a.fire);
		EXPECT_EQ(cyclic_wait(age), a.recovery);
		EXPECT_EQ(0, a.window);
		EXPECT_EQ(0, a.ready);
		EXPECT_TRUE(g.fire_wait().empty());
	});
}

TEST(tavocmd_guard, guards_across_the_tick_wrap)
{
	// Set 50 ms before 2^32, asked 20 ms after it.
	const uint64_t stamp = 0x100000000ull - 50;
	guardset g(stamp);
	const guardset::asked a = g.ask_at(stamp + 70);
	EXPECT_EQ(127u - 70, a.fire);
	EXPECT_EQ(127u - 70, a.recovery);
	EXPECT_EQ(101 - 70, a.window);
	EXPECT_EQ(101 - 70, a.ready);
	EXPECT_EQ(std::vector<int>{ 127 - 70 }, g.fire_wait());
	// The rule's window after the frame end, 20 ms past the wrap as well.
	g.f.cmd.framerecover_period = 2620;
	g.f.clock.now = stamp + 70;
	EXPECT_EQ(130u - 70, g.f.cmd.tickcount_for_recover_trigger());
}

/*
 * The guards on the foundation layer's clock (the command set's default):
 * a step of the time of day between the stamp and the question moves none
 * of the delays. Each is asked 20 ms after it was set.
 */
TEST(tavocmd_guard, a_step_of_the_time_of_day_moves_no_delay)
{
	const int64_t steps[] = { -3600, 3600, -86400 * 30, 86400 * 30 };
	for (const int64_t step : steps) {
		SCOPED_TRACE("a step of " + std::to_string(step) + " s");
		zelotest::testclock clock(50000);
		guardset g(0);
		g.f.cmd.set_clock(nullptr);
		// Set again on the foundation layer's clock.
		g.f.cmd.on_reset_TG();
		g.f.cmd.on_firetrigger();
		g.f.cmd.on_vvalidend();
		g.f.cmd.tickcount_triggerready = 0;
		g.f.cmd.update_triggerready_protection(&g.f.cmd.AET);
		clock.advance(20);
		clock.step_wall(step);
		EXPECT_EQ(127u - 20, g.f.cmd.tickcount_for_recover_trigger());
		clock.clear_sleeps();
		g.f.cmd.wait_allow_comm();
		EXPECT_EQ(std::vector<int>{ 101 - 20 }, clock.sleeps());
		clock.clear_sleeps();
		clock.now = 50020;
		g.f.cmd.wait_triggerready();
		EXPECT_EQ(std::vector<int>{ 101 - 20 }, clock.sleeps());
	}
}

/*
 * Right after a frame end the cyclic rule asks for its window (K60487:
 * 130 ms) while the recovery timer is still signalled from the last
 * trigger that was let through. The wait sleeps the window once on the
 * timer; a signalled timer would answer each wait at once and the wait
 * would spin until the window had passed. The clock counts both: a wait
 * on a signalled timer is a spin (it lets 1 ms pass), one on an armed or
 * unsignalled timer sleeps what it asks.
 */
class timerclock : public testclock
{
public:
	int spins = 0;
	int wait(syncTimer &timer, int ms) override
	{
		timespec due;
		if (!timer.get_timer_until(due) && timer.is_signaled() == 0) {
			spins++;
			now.fetch_add(1);
			return 0;
		}
		sleep(ms);
		return 258;
	}
};

TEST(tavocmd_guard, the_cyclic_window_after_a_frame_end_is_slept_not_spun)
{
	tavofixture f;
	timerclock clock;
	f.cmd.set_clock(&clock);
	f.cmd.framerecover_period = 2620;
	f.cmd.framerecover_window = 130;
	f.cmd.framerecover_guard = 30;
	clock.now = 10000;
	f.cmd.update_trigger_available(); // nothing to wait for: signalled
	ASSERT_EQ(0, f.cmd.recovertimer->is_signaled());
	f.cmd.on_vvalidend();
	ASSERT_EQ(130u, f.cmd.tickcount_for_recover_trigger());
	EXPECT_EQ(1, f.cmd.wait_until_recover_trigger());
	EXPECT_EQ(0, clock.spins);
	EXPECT_EQ(std::vector<int>{ 130 }, clock.sleeps);
	EXPECT_EQ(10130u, clock.now.load());
	f.cmd.set_clock(nullptr);
}

struct recovery_case
{
	const char *what;
	double C, E, R; // cyclic period, exposure, frame readout (B = V = K = 0)
	int pre, post;
	unsigned right_after; // the wait right after the fire
	unsigned at_frame_start_plus20; // the wait 20 ms after a frame start at +20 ms (i.e. at +40)
};

TEST(tavocmd_guard, recovery_delays_after_a_fire)
{
	const recovery_case cases[] = {
		{"no cyclic period", -1, 0.125, 0.03125, 95, 32, 127, 12},
		{"readout longer than exposure", -1, 0.125, 0.5, -374, 500, 126, 480},
		{"cyclic period above the exposure", 0.25, 0.125, 0, 125, 126, 251, 106},
		{"cyclic period below the exposure", 0.125, 0.25, 0, 251, 0, 251, 0},
	};
	for (const recovery_case &c : cases) {
		tavofixture f;
		pulse_trigger(f.cmd);
		f.timing->exposure = c.E;
		f.cmd.framereadouttime = c.R;
		if (c.C >= 0) {
			f.cmd.optflags2 |= OPTFLAGS2_CYCLIC_TRIGGER;
			f.timing->cyclic = c.C;
		}
		f.clock.now = 10000;
		f.cmd.on_firetrigger();
		EXPECT_EQ(c.pre, f.cmd.recoverdelay_pre.load()) << c.what;
		EXPECT_EQ(c.post, f.cmd.recoverdelay_post.load()) << c.what;
		EXPECT_EQ(1, f.cmd.is_waiting_next_vvalidbegin()) << c.what;
		EXPECT_EQ(1, f.cmd.trigger_inprogress.load()) << c.what;
		EXPECT_EQ(c.right_after, f.cmd.tickcount_for_recover_trigger()) << c.what;
		// The frame starts at +20: only the readout part still counts, from there.
		f.clock.now = 10020;
		f.cmd.on_vvalidbegin();
		EXPECT_EQ(0, f.cmd.recoverdelay_pre.load()) << c.what;
		f.clock.now = 10040;
		EXPECT_EQ(c.at_frame_start_plus20, f.cmd.tickcount_for_recover_trigger()) << c.what;
		// The frame end clears the in-progress mark.
		f.cmd.on_vvalidend();
		EXPECT_EQ(0, f.cmd.trigger_inprogress.load()) << c.what;
	}
}

TEST(tavocmd_guard, cyclic_rule_after_the_frame_end)
{
	tavofixture f;
	f.cmd.framerecover_period = 2620;
	f.cmd.framerecover_window = 130;
	f.cmd.framerecover_guard = 30;
	f.clock.now = 1000;
	f.cmd.on_vvalidend();
	EXPECT_EQ(1000u, f.cmd.tickcount_vvalidend.load());
	const struct
	{
		uint32_t after;
		unsigned wait;
	} cases[] = {{5300, 70}, {2600, 160}, {1000, 0}, {2620 * 1000 + 10, 120}};
	for (const auto &c : cases) {
		f.clock.now = 1000 + c.after;
		EXPECT_EQ(c.wait, f.cmd.tickcount_for_recover_trigger()) << c.after;
	}
	// A period of 0 skips the rule: the frame end is not even recorded.
	f.cmd.framerecover_period = 0;
	f.clock.now = 9999;
	f.cmd.on_vvalidend();
	EXPECT_EQ(1000u, f.cmd.tickcount_vvalidend.load());
	EXPECT_EQ(0u, f.cmd.tickcount_for_recover_trigger());
}

TEST(tavocmd_guard, wait_until_recover_trigger)
{
	// With no_recover_wait, or nothing to wait for, the delays stay.
	tavofixture f;
	f.cmd.recoverdelay_pre = 0;
	f.cmd.recoverdelay_post = 0;
	EXPECT_EQ(1, f.cmd.wait_until_recover_trigger());
	EXPECT_TRUE(f.clock.sleeps.empty());

	pulse_trigger(f.cmd);
	f.timing->exposure = 0.125;
	f.cmd.framereadouttime = 0.03125;
	f.clock.now = 500;
	f.cmd.on_firetrigger();
	f.cmd.optflags3 |= OPTFLAGS3_NO_RECOVER_WAIT;
	EXPECT_EQ(1, f.cmd.wait_until_recover_trigger());
	EXPECT_EQ(95, f.cmd.recoverdelay_pre.load());
	EXPECT_TRUE(f.clock.sleeps.empty());

	// Otherwise it waits the whole recovery on the timer, then clears both delays and signals it.
	f.cmd.optflags3 &= (uint8_t)~OPTFLAGS3_NO_RECOVER_WAIT;
	EXPECT_EQ(1, f.cmd.wait_until_recover_trigger());
	ASSERT_EQ(1u, f.clock.sleeps.size());
	EXPECT_EQ(127, f.clock.sleeps[0]);
	EXPECT_EQ(0, f.cmd.recoverdelay_pre.load());
	EXPECT_EQ(0, f.cmd.recoverdelay_post.load());
	EXPECT_EQ(0, f.cmd.recovertimer->is_signaled());
}

TEST(tavocmd_guard, recovery_timer_follows_the_delay)
{
	tavofixture f;
	pulse_trigger(f.cmd);
	f.timing->exposure = 0.125;
	f.cmd.framereadouttime = 0.03125;
	f.cmd.recovertimer->setevent();
	f.cmd.on_firetrigger(); // armed: an earlier signal no longer stands
	EXPECT_EQ(SYNC_WAIT_TIMEOUT, f.cmd.recovertimer->is_signaled());
	f.cmd.on_stop_capture(); // the first part ends: the trigger is available again
	EXPECT_EQ(0, f.cmd.recoverdelay_pre.load());
	EXPECT_EQ(32, f.cmd.recoverdelay_post.load());
	EXPECT_EQ(0, f.cmd.recovertimer->is_signaled());
}

TEST(tavocmd_guard, readout_protection_of_a_reset_and_a_trigger_period)
{
	tavofixture f;
	f.cmd.framereadouttime = 0.03125;
	f.timing->mintriggerblanking = 0;
	// Not started yet: the fire is simply forgotten.
	f.cmd.trigger_inprogress = 1;
	f.cmd.waiting_next_vvalidbegin = 1;
	f.cmd.update_fireprotection_for_readout(2000);
	EXPECT_EQ(0, f.cmd.trigger_inprogress.load());
	EXPECT_EQ(2000u, f.cmd.tickcount_firetrigger.load());
	// R + B + 1 ms; with overlap B is R - C + M, here R.
	EXPECT_EQ(64, f.cmd.recoverdelay_post.load());
	EXPECT_TRUE(f.clock.sleeps.empty());

	// A new trigger period restarts the readout protection only while a recovery runs.
	f.cmd.recoverdelay_pre = 7;
	f.clock.now = 2100;
	EXPECT_EQ(1, f.cmd.set_triggerperiod(0.5));
	EXPECT_EQ(0.5, f.cmd.triggerperiod);
	EXPECT_EQ(0, f.cmd.recoverdelay_pre.load());
	EXPECT_EQ(2100u, f.cmd.tickcount_firetrigger.load());
}

/* A started frame whose end never arrives (a lost event) holds the exchange only for its readout and a margin. */
TEST(tavocmd_guard, readout_protection_waits_a_bounded_time_for_the_frame_end)
{
	tavofixture f;
	f.cmd.framereadouttime = 0.03125;
	f.cmd.trigger_inprogress = 1;
	f.cmd.waiting_next_vvalidbegin = 0; // the frame has started
	f.clock.now = 3000;
	f.cmd.update_fireprotection_for_readout(3000);
	EXPECT_EQ(0, f.cmd.trigger_inprogress.load());
	EXPECT_GE(f.clock.now.load(), 3000u + 64);	   // at least the readout and blanking
	EXPECT_LE(f.clock.now.load(), 3000u + 64 + 110); // and a margin, in 10 ms steps
}

TEST(tavocmd_guard, timing_generator_reset)
{
	tavofixture f;
	f.cmd.triggerscheme = 7;
	f.cmd.AMD.support("NE");
	f.cmd.EMD.support("EL");
	f.cmd.AMD.set_value('E');
	f.cmd.EMD.set_value('E'); // external edge
	f.cmd.optflags4 |= OPTFLAGS4_TGRESET_DENYCOMM;
	f.cmd.ignorecommand_period = 0.0125;
	f.clock.now = 4000;
	f.cmd.on_reset_TG();
	EXPECT_EQ(4000u, f.cmd.denycomm_tick);
	EXPECT_EQ(14, f.cmd.denycomm_period);
	EXPECT_EQ(4000u, f.cmd.tickcount_firetrigger.load());
	f.clock.now = 4003;
	f.cmd.wait_allow_comm();
	ASSERT_EQ(1u, f.clock.sleeps.size());
	EXPECT_EQ(11, f.clock.sleeps[0]);
	// Each window is waited once.
	f.cmd.wait_allow_comm();
	EXPECT_EQ(1u, f.clock.sleeps.size());

	// With the internal trigger the minimum trigger blanking is the period.
	double t = 0;
	f.cmd.AMD.set_value('N');
	f.cmd.get_periodIgnoreCommand(t);
	EXPECT_DOUBLE_EQ(0.0005, t);
	// Level triggering is no edge: a reset outside 'E' protects nothing.
	f.cmd.AMD.set_value('E');
	f.cmd.EMD.set_value('L');
	f.cmd.optflags4 = 0;
	f.clock.now = 5000;
	f.cmd.on_reset_TG();
	EXPECT_EQ(4000u, f.cmd.tickcount_firetrigger.load());
}

TEST(tavocmd_guard, capture_state_and_calibration_time)
{
	tavofixture f;
	f.cmd.calibrationtime = 0.5;
	f.cmd.calibration_period = 2;
	double t = -1;
	EXPECT_EQ(0, f.cmd.get_calibrationtime(t));
	const struct
	{
		TAVO_CAPTUREMODE mode;
		int answer;
		double t;
	} cases[] = {{1, 1, 0}, {2, 1, 0.5}, {4, 1, 2}, {3, 0, -1}};
	for (const auto &c : cases) {
		f.cmd.on_prepare_capture(c.mode);
		EXPECT_EQ(1, f.cmd.is_capturing());
		t = -1;
		EXPECT_EQ(c.answer, f.cmd.get_calibrationtime(t)) << c.mode;
		EXPECT_EQ(c.t, t) << c.mode;
	}
	f.cmd.on_stop_capture();
	EXPECT_EQ(0, f.cmd.is_capturing());
	EXPECT_EQ(0, f.cmd.capturemode.load());

	// The start counts as a fire with fire_at_start under an external trigger only.
	f.cmd.optflags15 |= OPTFLAGS15_FIRE_AT_START;
	f.cmd.on_prepare_capture(1);
	EXPECT_EQ(0, f.cmd.trigger_inprogress.load());
	pulse_trigger(f.cmd);
	f.cmd.on_prepare_capture(1);
	EXPECT_EQ(1, f.cmd.trigger_inprogress.load());
}

TEST(tavocmd_guard, buffer_filled_delay_and_act_reset)
{
	tavofixture f;
	f.timing->exposure = 0.125;
	f.cmd.framereadouttime = 0.03125;
	f.cmd.update_tickcount_etimated_bufferfilled();
	EXPECT_EQ(157, f.cmd.bufferfilled_delay);

	EXPECT_EQ(0, f.cmd.need_to_reset_act_e_at_idle());
	f.cmd.optflags3 |= OPTFLAGS3_RESET_ACT_E_AT_IDLE;
	f.cmd.EMP.support_range(0, 10, 1, 0);
	EXPECT_EQ(0, f.cmd.need_to_reset_act_e_at_idle());
	f.cmd.EMP.set_value(3);
	EXPECT_EQ(1, f.cmd.need_to_reset_act_e_at_idle());
}

TEST(tavocmd_guard, capture_suspension)
{
	TAVO_COMMAND cmd;
	const struct
	{
		const char *text;
		int wrapped;
	} cases[] = {
		{"SHT 100", 1}, {"?AMD", 0}, {"?SHT", 0}, {"amd x", 0}, {"AMD E", 0}, {"act I", 0},
		{"ACT", 1},	    {"ACTI", 1}, {"AMDZ", 1}, {"", 1},	   {"A", 1},
	};
	for (const auto &c : cases)
		EXPECT_EQ(0, cmd.is_command_need_suspendcapture(c.text)) << c.text;
	char buf[64];
	memset(buf, 'x', sizeof buf);
	EXPECT_EQ(0, cmd.suspend_capture(buf, sizeof buf));
	EXPECT_EQ('x', buf[0]);

	cmd.optflags2 |= OPTFLAGS2_SUSPEND_CAPTURE;
	for (const auto &c : cases)
		EXPECT_EQ(c.wrapped, cmd.is_command_need_suspendcapture(c.text)) << c.text;
	EXPECT_EQ(0, cmd.is_command_need_suspendcapture(nullptr));
	EXPECT_EQ(1, cmd.suspend_capture(buf, sizeof buf));
	EXPECT_STREQ("AMD Z", buf);
	cmd.AMD.support("NE");
	cmd.AMD.set_value('E');
	EXPECT_EQ(5, cmd.resume_capture(buf, sizeof buf));
	EXPECT_STREQ("AMD E", buf);
	// A buffer that cannot hold the text is left alone.
	char small[4] = {'x', 'x', 'x', 'x'};
	EXPECT_EQ(0, cmd.suspend_capture(small, sizeof small));
	EXPECT_EQ(0, cmd.resume_capture(small, sizeof small));
	EXPECT_EQ('x', small[0]);
}

TEST(tavocmd_guard, cds_buffers)
{
	TAVO_COMMAND cmd;
	cmd.ndr_mode = 2;
	ASSERT_EQ(1, cmd.update_nondestructive_cds_buffer(2048, 2048, 16, 1));
	EXPECT_EQ(8388608, cmd.cds_storebytes);
	ASSERT_NE(nullptr, cmd.cds_store);
	cmd.cds_store[100] = 7;
	uint8_t *store = cmd.cds_store;
	ASSERT_EQ(1, cmd.update_nondestructive_cds_buffer(2048, 2048, 16, 1));
	EXPECT_EQ(store, cmd.cds_store); // kept with its contents
	EXPECT_EQ(7, cmd.cds_store[100]);
	cmd.reset_cds_buffer();
	EXPECT_EQ(0, cmd.cds_store[100]);
	ASSERT_EQ(1, cmd.update_nondestructive_cds_buffer(100, 10, 8, 1));
	EXPECT_EQ(1000, cmd.cds_storebytes);

	cmd.ndr_mode = 1;
	ASSERT_EQ(1, cmd.update_nondestructive_cds_buffer(64, 32, 16, 1));
	EXPECT_EQ(2048, cmd.cds_pixelcount);
	ASSERT_NE(nullptr, cmd.cds_sum1);
	ASSERT_NE(nullptr, cmd.cds_sum2);
	cmd.cds_sum2[2047] = 9;
	cmd.reset_cds_buffer();
	EXPECT_EQ(0, cmd.cds_sum2[2047]);
}

/*
 * The sums of mode 1 hold one frame's pixels whatever the frame count
 * asked; only the store of mode 2 holds frames, and nothing is held
 * without pixels. A buffer kept keeps its contents.
 */
TEST(tavocmd_guard, cds_buffers_by_frame_count)
{
	struct {
		int mode, width, frames;
		bool held;
	} cases[] = {
		{1, 64, 0, true},
		{1, 64, 1, true},
		{1, 64, 5, true},
		{1, 0, 1, false},
		{2, 64, 0, false},
		{2, 64, 3, true},
		{2, 0, 3, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", width " << c.width << ", " << c.frames << " frames");
		TAVO_COMMAND cmd;
		cmd.ndr_mode = c.mode;
		ASSERT_EQ(1, cmd.update_nondestructive_cds_buffer(64, 32, 16, 1));
		int32_t *sum1 = cmd.cds_sum1, *sum2 = cmd.cds_sum2;
		uint8_t *store = cmd.cds_store;
		if (c.mode == 1) {
			sum2[2047] = 9;
		} else {
			ASSERT_NE(nullptr, store);
			store[100] = 7;
		}
		EXPECT_EQ(1, cmd.update_nondestructive_cds_buffer(c.width, 32, 16, c.frames));
		if (c.mode == 1) {
			EXPECT_EQ(c.held ? sum1 : nullptr, cmd.cds_sum1);
			EXPECT_EQ(c.held ? sum2 : nullptr, cmd.cds_sum2);
			EXPECT_EQ(c.held ? 2048 : 0, cmd.cds_pixelcount);
			if (c.held)
				EXPECT_EQ(9, cmd.cds_sum2[2047]);
		} else {
			EXPECT_EQ(c.held, cmd.cds_store != nullptr);
			EXPECT_EQ(c.held ? 64 * 32 * 2 * c.frames : 0, cmd.cds_storebytes);
		}
		cmd.reset_cds_buffer();
	}
}

/*
 * Buffers the size of which cannot be had (beyond what an int32 byte count
 * holds) are refused: no buffer is left that a frame could be written
 * through, and the answer lets capture preparation report no memory.
 */
TEST(tavocmd_guard, cds_buffers_that_cannot_be_had)
{
	TAVO_COMMAND cmd;
	cmd.ndr_mode = 2;
	ASSERT_EQ(1, cmd.update_nondestructive_cds_buffer(64, 64, 16, 1));
	EXPECT_EQ(ZELOERR_NOMEMORY, cmd.update_nondestructive_cds_buffer(40000, 40000, 16, 1));
	EXPECT_EQ(nullptr, cmd.cds_store);
	EXPECT_EQ(0, cmd.cds_storebytes);
	cmd.reset_cds_buffer(); // nothing to write through

	cmd.ndr_mode = 1;
	EXPECT_EQ(ZELOERR_NOMEMORY, cmd.update_nondestructive_cds_buffer(30000, 30000, 16, 1));
	EXPECT_EQ(nullptr, cmd.cds_sum1);
	EXPECT_EQ(nullptr, cmd.cds_sum2);
	EXPECT_EQ(0, cmd.cds_pixelcount);
	cmd.reset_cds_buffer();
}

} // namespace
