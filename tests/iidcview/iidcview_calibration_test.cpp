// Tests of the IIDC calibration registers: offsets in 16s on 8-bit output,
// the power-of-two samples, page commands waited for, a command the camera
// never finishes, several pending commands refused, an offset kept while
// subtraction is off, a refused write putting the field back, and the frame
// that ends a dark sampling.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "iidcviewtest.h"
#include "testclock.h"
#include "zeloerr.h"

using namespace iidcviewtest;

namespace {

std::atomic<uint64_t> fake_tick{ 0 };
uint64_t ticks()
{
	return fake_tick.load();
}
void pause(int ms)
{
	fake_tick += (uint64_t)ms;
}

// A K57813-01 "1.01" (dark and shading models) on 8-bit output, with the
// start, pages, store and samples capabilities.
struct calibrig : rig
{
	calibrig() : rig(camera_of("K57813-01", "1.01"))
	{
		view->set_calibclock(ticks, pause);
		view->dark_caps = (int32_t)0xB8000000u;
		view->shading_caps = (int32_t)0xB8000000u;
		grabber->answer("iidc_getcolorcoding", 0);
		grabber->clear_log();
	}
};

} // namespace

TEST(iidcview_calibration, offset_is_scaled_by_16_on_8bit_output)
{
	calibrig r;
	ASSERT_GT(r.viewok, 0);
	r.view->dark_on = 1;
	r.view->dark_modebit = 0;
	ASSERT_GE(r.view->set_propvalue_tavo_bgo(10), 0);
	EXPECT_EQ((std::vector<std::string>{ "0x1190 0x8000A0" }), r.grabber->calls_to("iidc_regwrite"));
	r.view->darkoffset = 100;
	int v = 0;
	ASSERT_EQ(1, r.view->get_propvalue_tavo_bgo(v));
	EXPECT_EQ(6, v);
	EXPECT_EQ(0, r.view->calc_darkoffset_from_propvalue(0x08000001));
}

TEST(iidcview_calibration, power_of_two_samples)
{
	struct row {
		int samples, field;
	} rows[] = { { 64, 6 }, { 100, 6 }, { 1, 0 }, { 2, 1 } };
	calibrig r;
	ASSERT_GT(r.viewok, 0);
	r.view->darksamples_pow2 = 1;
	for (const row &c : rows) {
		r.grabber->clear_log();
		ASSERT_GE(r.view->set_propvalue_tavo_bgn(c.samples), 0) << c.samples;
		char want[32];
		snprintf(want, sizeof want, "0x1194 0x%X", (unsigned)c.field << 24);
		EXPECT_EQ((std::vector<std::string>{ want }), r.grabber->calls_to("iidc_regwrite")) << c.samples;
		int v = 0;
		r.view->get_propvalue_tavo_bgn(v);
		EXPECT_EQ(1 << c.field, v) << c.samples;
	}
}

TEST(iidcview_calibration, page_command_waits_and_a_stuck_one_times_out)
{
	calibrig r;
	ASSERT_GT(r.viewok, 0);
	r.view->darksamples = 0;
	// Page 1 is page 0 with the select bit, polled until the bit clears.
	ASSERT_GE(r.view->set_propvalue_tavo_bgp(1), 0);
	EXPECT_EQ((std::vector<std::string>{ "0x1194 0x80" }), r.grabber->calls_to("iidc_regwrite"));
	EXPECT_EQ(1, r.grabber->count("iidc_regread"));

	// A store the camera never finishes: time-out after the limit, then
	// the next command starts clean.
	r.camera.set_datacommand_frames(-1);
	r.view->dark_timeout_ms = 1000;
	fake_tick = 0;
	EXPECT_EQ(ZELOERR_TIMEOUT, r.view->set_propvalue_tavo_bgd(2));
	EXPECT_GT(fake_tick.load(), 1000u);
	EXPECT_EQ(0, r.view->req_dark_storepage);
	r.camera.set_datacommand_frames(0);
	EXPECT_GE(r.view->set_propvalue_tavo_bgp(2), 0);
}

// On the view's own clock (the foundation layer's), a step of the time of
// day in the middle of a command that never finishes neither ends its wait
// early nor stretches it: it polls as often as without the step.
TEST(iidcview_calibration, a_step_of_the_time_of_day_moves_no_command_wait)
{
	calibrig r;
	ASSERT_GT(r.viewok, 0);
	r.view->darksamples = 0;
	r.view->set_calibclock(nullptr, nullptr);
	r.camera.set_datacommand_frames(-1);
	r.view->dark_timeout_ms = 1000;
	auto polls = [&](int64_t step) {
		zelotest::testclock clock(0x100000000ull - 500); // across the 32-bit wrap too
		clock.step_wall_on_sleep(2, step);
		EXPECT_EQ(ZELOERR_TIMEOUT, r.view->set_propvalue_tavo_bgd(2));
		return clock.sleeps();
	};
	const std::vector<int> unstepped = polls(0);
	EXPECT_EQ(11u, unstepped.size()); // 100 ms apart, until more than 1000 ms have passed
	for (const int64_t step : { (int64_t)3600, (int64_t)-3600, (int64_t)86400 * 30 })
		EXPECT_EQ(unstepped, polls(step)) << "a step of " << step << " s";
	r.view->set_calibclock(ticks, pause);
}

TEST(iidcview_calibration, two_pending_commands_write_nothing)
{
	calibrig r;
	ASSERT_GT(r.viewok, 0);
	r.view->req_dark_start = 1;
	r.view->req_dark_store = 1;
	EXPECT_EQ(ZELOERR_UNREACH, r.view->iidc_writereg_darkdata());
	EXPECT_EQ(0, r.grabber->count("iidc_regwrite"));
}

TEST(iidcview_calibration, shading_store_polls_its_status_register)
{
	calibrig r;
	ASSERT_GT(r.viewok, 0);
	ASSERT_EQ(0x11A0, r.view->shading_status_register);
	ASSERT_GE(r.view->fire_tavo_shm(), 0);
	EXPECT_EQ(1, r.grabber->count("iidc_regread"));
	EXPECT_EQ((std::vector<std::string>{ "0x11A0" }), r.grabber->calls_to("iidc_regread"));
}

TEST(iidcview_calibration, offset_waits_for_subtraction_and_refusals_restore)
{
	calibrig r;
	ASSERT_GT(r.viewok, 0);
	r.put(ZELO_IDPROP_SUBTRACT, 1);
	r.view->dark_on = 0;
	ASSERT_EQ(1, r.view->set_propvalue_tavo_bgo(5));
	EXPECT_EQ(0, r.grabber->count("iidc_regwrite"));
	ASSERT_GE(r.view->set_propvalue_tavo_bgc(2), 0);
	EXPECT_EQ((std::vector<std::string>{ "0x1190 0x800050" }), r.grabber->calls_to("iidc_regwrite"));

	r.put(ZELO_IDPROP_SUBTRACT, 2);
	r.grabber->fail("iidc_regwrite", ZELOERR_NOCONNECTION);
	EXPECT_EQ(ZELOERR_NOCONNECTION, r.view->set_propvalue_tavo_bgo(9));
	EXPECT_EQ(80, r.view->darkoffset);
	r.grabber->fail("iidc_regwrite", ZELOERR_NOCONNECTION);
	EXPECT_EQ(ZELOERR_NOCONNECTION, r.view->set_propvalue_tavo_bgc(1));
	EXPECT_EQ(1, r.view->dark_on);
}

TEST(iidcview_calibration, frame_end_of_a_dark_sampling)
{
	calibrig r;
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.view->fire_tavo_bgs(), 0);
	r.view->set_calib_state(0x20000002);
	EXPECT_EQ((int)0x90000001u, r.view->on_vvalidend(0));
	EXPECT_EQ(0x20000010, r.view->calib_state());
	EXPECT_EQ(0, r.view->req_dark_start);
}
