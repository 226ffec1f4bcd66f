// The Phoenix grabber's triggers and camera control lines over the
// simulated board: timer periods and intervals, polarity on the boards that
// trigger on one edge only, the interface trigger kinds across a capture
// start, sync modes, the control lines of flat-panel cameras and the
// software trigger on CC1.
#include "phxtest.h"

using namespace phxtest;

namespace {

class Trigger : public PhoenixTest
{
protected:
	grabber_phoenix *cl(const std::string &board = std::string())
	{
		// EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
		// stand in a function that returns a pointer.
		EXPECT_EQ(start(board.empty() ? clboard(1, "AS-PHX-D24CL-PE1").channel(1, "camera.model K1\nframe.period -1\n").text
					       : board),
			  1);
		grabber_phoenix *g = grabber(0);
		EXPECT_EQ(g->open(), 1);
		phxsim_clear_calls();
		return g;
	}

	// Order matters: the capture is stopped and waited for before its buffers are released, and
	// all of it happens before the base class destroys the module that owns the grabber. Without a
	// module, grabber(0) is null and this part is skipped.
	void TearDown() override
	{
		if (grabber_phoenix *g = grabber(0)) {
			g->idle();
			g->wait_idle();
			g->releasebuffer();
		}
		PhoenixTest::TearDown();
	}

	void prepare(grabber_phoenix *g)
	{
		g->set_streamtype(streamtype(16));
		GRABAREA area = {};
		area.width = 16;
		area.height = 4;
		area.st = streamtype(16);
		ASSERT_EQ(g->allocbuffer(area, 3, nullptr), 1);
	}
};

TEST_F(Trigger, PeriodCounts)
{
	grabber_phoenix *g = cl();
	// Counts are whole microseconds, rounded up: 20.1 us becomes 21. A positive period below 10 us
	// is raised to 10, while zero and negative ones give a count of 1. The period read back is the
	// count written, not the seconds asked for.
	const struct {
		double seconds;
		uint32_t count;
		double period;
	} cases[] = {
		{ 0, 1, 0.000001 },
		{ -1, 1, 0.000001 },
		{ 0.000005, 10, 0.00001 },
		{ 0.00001, 10, 0.00001 },
		{ 0.00002, 20, 0.00002 },
		{ 0.0000201, 21, 0.000021 },
		{ 0.5, 500000, 0.5 },
	};
	for (const auto &c : cases) {
		ASSERT_EQ(g->set_triggerperiod(c.seconds), 1);
		// The record is not cleared between cases, so the newest write belongs to this one.
		EXPECT_EQ(writes(PHX_IO_TIMER_1_PERIOD).back(), c.count) << c.seconds;
		double p = 0;
		g->get_triggerperiod(p);
		EXPECT_DOUBLE_EQ(p, c.period) << c.seconds;
	}
}

TEST_F(Trigger, IntervalWrittenOncePerValue)
{
	grabber_phoenix *g = cl();
	ASSERT_EQ(g->set_triggerinterval(0.002), 1);
	// The same value again succeeds without a second write, so the list below holds a single 2000.
	ASSERT_EQ(g->set_triggerinterval(0.002), 1);
	EXPECT_EQ(writes(PHX_LINETRIG_TIMER_PERIOD), std::vector<uint32_t>{ 2000 });
	// 3000.4 us rounds up to 3001, and the getter then reports the rounded interval.
	ASSERT_EQ(g->set_triggerinterval(0.0030004), 1);
	EXPECT_EQ(writes(PHX_LINETRIG_TIMER_PERIOD), (std::vector<uint32_t>{ 2000, 3001 }));
	double v = 0;
	g->get_triggerinterval(v);
	EXPECT_DOUBLE_EQ(v, 0.003001);

	// A board whose line timer is fixed keeps it.
	module.reset();
	g = cl(boardtext(1, "Model=AS-FBD-1XCLD-2PE4%0A", 0x480, 0x020B00, 0x070600, 0x020B00, "1xCLD: Dual Base").channel(1).text);
	// The call still answers 1 here; only the missing write shows that the timer was left alone.
	ASSERT_EQ(g->set_triggerinterval(0.002), 1);
	EXPECT_TRUE(writes(PHX_LINETRIG_TIMER_PERIOD).empty());
}

TEST_F(Trigger, PolarityAndTheNegativeEdgeBoards)
{
	const struct {
		const char *model;
		uint32_t revhw;
		int polarity;
		uint32_t ccio;
	} cases[] = {
		{ "AS-PHX-D24CL-PE1", 0x020000, 1, 0x02000001 },
		{ "AS-PHX-D24CL-PE1", 0x020000, 0, 0x01000001 },
		// A FireBird Camera Link board: polarity 0 whatever is asked.
		{ "AS-FBD-1XCLD-2PE8", 0x010600, 1, 0x01000001 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.model);
		// start() loads the new boards before it replaces the module, so the previous grabber has
		// to go first.
		module.reset();
		grabber_phoenix *g = cl(clboard(1, c.model, c.revhw, 0x070600).channel(1).text);
		ASSERT_EQ(g->set_triggerpolarity(c.polarity), 1);
		EXPECT_EQ(writes(PHX_IO_CCIO), std::vector<uint32_t>{ c.ccio });
		EXPECT_EQ(writes(PHX_IO_CCIO_OUT), std::vector<uint32_t>{ 1 });
		// The channel keeps the polarity in effect, not the one requested: the FireBird case asks
		// for 1 and stores 0.
		EXPECT_EQ(g->get_channel()->var->trigger_polarity, c.ccio == 0x02000001 ? 1 : 0);
	}
	// The loop leaves its last module in place, so this is the spec of the FireBird Camera Link
	// board.
	GRABSPEC spec;
	grabber(0)->get_grabspec(&spec, sizeof(spec));
	EXPECT_EQ(spec.word[3] & 0x02000000u, 0x02000000u);

	// CoaXPress: trigger packets of the timer, the mode for the polarity.
	module.reset();
	boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B);
	grabber_phoenix *g = cl(b.channel(1, cxpchannel(1)).text);
	ASSERT_EQ(g->set_triggerpolarity(1), 1);
	EXPECT_EQ(writes(PHX_CAMTRIG_CXPTRIG_SRC), std::vector<uint32_t>{ (uint32_t)PHX_CAMTRIG_CXPTRIG_TIMERM1_CHX });
	EXPECT_EQ(writes(PHX_CAMTRIG_CXPTRIG_MODE), std::vector<uint32_t>{ (uint32_t)PHX_CAMTRIG_CXPTRIG_RISEFALL });
}

TEST_F(Trigger, InterfaceTriggerKindsAcrossACaptureStart)
{
	grabber_phoenix *g = cl();
	prepare(g);
	phxsim_clear_calls();
	EXPECT_EQ(g->set_interfacetrigger(3), (int32_t)0x80000808);
	EXPECT_TRUE(calls("ParameterSet").empty());
	ASSERT_EQ(g->set_interfacetrigger(2), 1);
	EXPECT_EQ(writes(PHX_EXPTRIG_SRC), std::vector<uint32_t>{ (uint32_t)PHX_EXPTRIG_TIMER });
	EXPECT_EQ(writes(PHX_LINETRIG_TIMER_CTRL), std::vector<uint32_t>{ (uint32_t)PHX_LINETRIG_TIMER_START });
	// Kind 0 switches the trigger off but does not forget the kind: the type still reads 2, and
	// the capture start below relies on that.
	ASSERT_EQ(g->set_interfacetrigger(0), 1);
	EXPECT_EQ(writes(PHX_EXPTRIG_SRC).back(), (uint32_t)PHX_EXPTRIG_NONE);
	EXPECT_EQ(writes(PHX_IO_CCIO).back(), 0x01000001u);
	EXPECT_EQ(g->get_interfacetrigger_type(), 2);

	// The next start switches the repeated trigger on again and drives CC1.
	phxsim_clear_calls();
	ASSERT_EQ(g->captureex(-1), 1);
	EXPECT_EQ(writes(PHX_EXPTRIG_SRC), std::vector<uint32_t>{ (uint32_t)PHX_EXPTRIG_TIMER });
	EXPECT_EQ(writes(PHX_IO_CCIO).back(), 0x08000001u);
	EXPECT_EQ(phxsim_ccline(1, 1, 1), 8);

	// Suspend and resume hold the repeated trigger (an interval is set).
	ASSERT_EQ(g->set_triggerinterval(0.001), 1);
	ASSERT_EQ(g->suspend_trigger(), 1);
	EXPECT_EQ(writes(PHX_IO_CCIO).back(), 0x01000001u);
	ASSERT_EQ(g->resume_trigger(), 1);
	EXPECT_EQ(writes(PHX_IO_CCIO).back(), 0x08000001u);

	g->idle();
	g->wait_idle();
	// Not capturing, the trigger cannot be held.
	EXPECT_EQ(g->suspend_trigger(), (int32_t)0x80000F03);
}

TEST_F(Trigger, SyncModes)
{
	grabber_phoenix *g = cl();
	EXPECT_EQ(g->support_triggersyncmode(3), (int32_t)0x80000808);
	EXPECT_EQ(g->support_triggersyncmode(-1), (int32_t)0x80000808);
	EXPECT_EQ(g->set_triggersyncmode(-1), (int32_t)0x80000808);
	EXPECT_EQ(g->set_triggersyncmode(3), (int32_t)0x80000808);
	int mode = -1;
	g->get_triggersyncmode(mode);
	EXPECT_EQ(mode, 0);
	EXPECT_EQ(g->support_triggersyncmode(2), 1);
	// A valid mode is remembered here; the capture start has to write it, as the record is cleared
	// in between. The refused values above left mode 0 in place.
	ASSERT_EQ(g->set_triggersyncmode(1), 1);
	g->get_triggersyncmode(mode);
	EXPECT_EQ(mode, 1);
	prepare(g);
	phxsim_clear_calls();
	ASSERT_EQ(g->captureex(-1), 1);
	EXPECT_EQ(writes(PHX_CHAN_SYNC_MODE), std::vector<uint32_t>{ (uint32_t)PHX_CHAN_SYNC_ACQEXPTRIG });
	g->idle();
	// The checks below need the stop to be complete, since it is the stop that writes the sync
	// mode and CC1 back.
	g->wait_idle();
	EXPECT_EQ(writes(PHX_CHAN_SYNC_MODE).back(), (uint32_t)PHX_CHAN_SYNC_NONE);
	// The interface trigger was on: the abort switched CC1 off.
	EXPECT_EQ(writes(PHX_IO_CCIO).back(), 0x01000001u);
}

TEST_F(Trigger, ControlLines)
{
	grabber_phoenix *g = cl();
	EXPECT_EQ(g->support_cc2_on_grabber(1), 1);
	EXPECT_EQ(g->support_cc2_on_grabber(2), (int32_t)0x80000822);
	ASSERT_EQ(g->set_cc2_on_grabber(0x10002), 1);
	EXPECT_EQ(writes(PHX_IO_CCIO), std::vector<uint32_t>{ 0x0A000002u });
	EXPECT_EQ(phxsim_ccline(1, 1, 2), 0xA);
	int value = -1;
	g->get_cc2_on_grabber(value);
	EXPECT_EQ(value, 0);
	ASSERT_EQ(g->set_cc2_on_grabber(1), 1);
	g->get_cc2_on_grabber(value);
	EXPECT_EQ(value, 1);
	ASSERT_EQ(g->set_cc3_on_grabber(7), 1);
	EXPECT_EQ(writes(PHX_IO_CCIO).back(), 0x02000003u);
	EXPECT_EQ(phxsim_ccline(1, 1, 3), 2);

	phxsim_clear_calls();
	g->set_fps_binning(4);
	// One binning value sets three lines in a fixed order: low digits 1 and 2 get top byte 2, low
	// digit 3 gets 1.
	EXPECT_EQ(writes(PHX_IO_CCIO_B), (std::vector<uint32_t>{ 0x02000001, 0x02000002, 0x01000003 }));
	g->set_fps_triggermode(0);
	EXPECT_EQ(writes(PHX_IO_CCIO_A), (std::vector<uint32_t>{ 0x04000001, 0x01000002 }));
	EXPECT_EQ(writes(PHX_LINETRIG_TIMER_CTRL), std::vector<uint32_t>{ (uint32_t)PHX_LINETRIG_TIMER_START });
}

// The software trigger on line 1 drives CC1 for the pulse and leaves it as
// it was.
TEST_F(Trigger, SoftwareTriggerOnTheControlLine)
{
	grabber_phoenix *g = cl();
	ASSERT_EQ(g->set_cc2_on_grabber(1), 1);
	ASSERT_EQ(g->set_triggerpolarity(0), 1);
	const uint32_t before = param(PHX_IO_CCIO);
	phxsim_clear_calls();
	ASSERT_EQ(g->firetrigger(0x8000001), 1);
	EXPECT_EQ(writes(PHX_IO_CCIO), (std::vector<uint32_t>{ 0x08000001u, 0x01000000u }));
	EXPECT_EQ(phxsim_ccline(1, 1, 1), 1);
	EXPECT_EQ(phxsim_pulses(1, 1), 1);
	EXPECT_EQ(before & 0x0F000000u, 0x01000000u);
	// Line 0: the exposure alone.
	phxsim_clear_calls();
	ASSERT_EQ(g->firetrigger(0), 1);
	EXPECT_TRUE(writes(PHX_IO_CCIO).empty());
}

TEST_F(Trigger, DataClockAndDataValid)
{
	grabber_phoenix *g = cl();
	ASSERT_EQ(g->set_dataclock_polarity(1), 1);
	ASSERT_EQ(g->set_dataclock_polarity(0), 1);
	EXPECT_EQ(writes(PHX_CAM_CLOCK_POLARITY),
		  (std::vector<uint32_t>{ (uint32_t)PHX_CAM_CLOCK_POS, (uint32_t)PHX_CAM_CLOCK_NEG }));
	// Set before prepare(), and checked only after the buffers are allocated.
	ASSERT_EQ(g->trust_datavalid_signal(0), 1);
	prepare(g);
	EXPECT_EQ(param(PHX_CAM_DATA_VALID), (uint32_t)PHX_DISABLE);
	int emulated = -1;
	g->is_datastream_emulated(emulated);
	EXPECT_EQ(emulated, 0);
	// Passing 0 turns the emulation answer from 0 to 1 on the same open grabber, so the answer
	// follows the channel's current setting.
	g->get_channel()->enable_datarate_test(0);
	g->is_datastream_emulated(emulated);
	EXPECT_EQ(emulated, 1);
}

} // namespace
