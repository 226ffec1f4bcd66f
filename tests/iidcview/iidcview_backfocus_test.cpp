// Tests of the back-focus calibration: the focus metric against a plain
// reference, the exposure check and its statuses, a whole run on a fake
// stage, a run without a stage, stage read and write failures, the sweep
// interval rules, and the backlash kept finite and the crossings inside the
// records for short or motionless sweeps.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "iidcviewtest.h"
#include "qThreadCalc.h"
#include "syncEvent.h"
#include "widekernel.h"
#include "zeloerr.h"

using namespace iidcviewtest;

namespace {

const int W = 320, H = 240;
const int NEXT = (int)0x90000002u;

// A frame of 320 × 240 8-bit pixels: `dark` left of column 160, `bright`
// from it on.
std::vector<uint8_t> edge_frame(int dark, int bright)
{
	std::vector<uint8_t> f((size_t)W * H);
	for (int y = 0; y < H; y++)
		for (int x = 0; x < W; x++)
			f[(size_t)y * W + x] = (uint8_t)(x < 160 ? dark : bright);
	return f;
}

// The metric written out plainly: rows 60, 68, ..., 180 and columns 80,
// 88, ..., 240 of the window, differences of pixels two apart.
double reference_metric(const std::vector<uint8_t> &f)
{
	double sum = 0;
	for (int y = 60; y <= 180; y += 8)
		for (int x = 80; x <= 240; x++)
			sum += abs((int)f[(size_t)y * W + x - 2] - (int)f[(size_t)y * W + x]);
	for (int x = 80; x <= 240; x += 8)
		for (int y = 60; y <= 180; y++)
			sum += abs((int)f[(size_t)(y - 2) * W + x] - (int)f[(size_t)y * W + x]);
	return sum;
}

// A view set up for a run on 8-bit 320 × 240 frames with the stage.
struct bfcrig : rig
{
	bfcrig() : rig(camera_of("K57813-01", "1.01"))
	{
		grabber->stage.on = true;
		testview &v = *view;
		v.bfc_colorcoding = 0;
		v.bfc_width = W;
		v.bfc_height = H;
		v.bfc_rowbytes = W;
		v.bfc_framebytes = W * H;
		v.bfc_saturation = 255 - 16;
		v.bfc_stage_present = 1;
		v.bfc_stage_min = 0;
		v.bfc_stage_max = 1000;
		v.bfc_backlash = 0;
		v.bfc_store = new uint8_t[(size_t)100 * W * H];
		v.bfc_storebytes = (int64_t)100 * W * H;
		for (int i = 0; i < 100; i++)
			v.bfc_frames[i] = v.bfc_store + (size_t)i * W * H;
		v.capturemode_kind = 3;
		v.calib_capture = 2;
	}
	// The frame the camera sees with the stage where it is: sharpest at 600.
	std::vector<uint8_t> frame_now()
	{
		const double d = fabs(grabber->stage_position() - 600);
		const int contrast = d >= 300 ? 5 : (int)(5 + (300 - d) * 140 / 300);
		return edge_frame(150 - contrast, 150);
	}
};

} // namespace

TEST(iidcview_backfocus, metric_over_the_centred_window)
{
	bfcrig r;
	ASSERT_GT(r.viewok, 0);
	struct row {
		int dark, bright;
	} rows[] = { { 0, 200 }, { 100, 100 }, { 200, 10 } };
	for (const row &c : rows) {
		const std::vector<uint8_t> f = edge_frame(c.dark, c.bright);
		EXPECT_EQ(reference_metric(f), r.view->backfocuscalib_process(f.data())) << c.dark;
	}
	// Texture inside and outside the window: only the window counts.
	std::vector<uint8_t> f = edge_frame(20, 90);
	for (int y = 0; y < H; y++)
		for (int x = 0; x < W; x++)
			if ((x * 7 + y * 3) % 11 == 0)
				f[(size_t)y * W + x] = (uint8_t)((x * y) & 0xFF);
	EXPECT_EQ(reference_metric(f), r.view->backfocuscalib_process(f.data()));
	r.view->bfc_colorcoding = 3;
	EXPECT_EQ(-1.0, r.view->backfocuscalib_process(f.data()));
}

// 16-bit frames over the whole sample range, with each build of the column
// loop the processor runs, on two widths whose sampled columns end inside a
// vector and at its end: the plain reference's metric every time.
TEST(iidcview_backfocus, metric_of_16bit_frames_with_each_loop_build)
{
	bfcrig r;
	ASSERT_GT(r.viewok, 0);
	const struct {
		int width;
		int x0, x1; // the window's first and last sampled column
	} cases[] = { { 320, 80, 240 }, { 344, 80, 264 } };
	for (const auto &c : cases) {
		std::vector<uint16_t> f((size_t)c.width * H);
		uint32_t seed = 7u + (uint32_t)c.width;
		for (uint16_t &p : f) {
			seed = seed * 1103515245u + 12345u;
			p = (uint16_t)(seed >> 16);
		}
		double reference = 0;
		for (int y = 60; y <= 180; y++) {
			const uint16_t *row = f.data() + (size_t)y * c.width, *above = row - 2 * c.width;
			for (int x = c.x0; x <= c.x1; x++) {
				if ((y - 60) % 8 == 0)
					reference += abs((int)row[x - 2] - (int)row[x]);
				if ((x - c.x0) % 8 == 0)
					reference += abs((int)above[x] - (int)row[x]);
			}
		}
		testview &v = *r.view;
		v.bfc_colorcoding = 5;
		v.bfc_width = c.width;
		v.bfc_rowbytes = 2 * c.width;
		v.bfc_framebytes = 2 * c.width * H;
		for (int level : { WIDEKERNEL_BASELINE, WIDEKERNEL_SSSE3, WIDEKERNEL_AVX2 }) {
			if (!widekernel_runs(level))
				continue;
			widekernel_cap(level);
			EXPECT_EQ(reference, v.backfocuscalib_process(f.data())) << c.width << " level " << level;
		}
		widekernel_cap(WIDEKERNEL_WIDEST);
	}
}

TEST(iidcview_backfocus, exposure_check_holds_the_run_until_the_light_is_right)
{
	bfcrig r;
	ASSERT_GT(r.viewok, 0);
	r.view->capturemode_kind = 6;
	const std::vector<uint8_t> dark = edge_frame(10, 100);	      // peak below 0.5 × 239
	const std::vector<uint8_t> bright = edge_frame(250, 250);     // every pixel saturated
	const std::vector<uint8_t> good = edge_frame(10, 200);
	EXPECT_EQ(ZELOERR_FAILCALIBRATION, r.view->process_backfocus_frame(dark.data()));
	EXPECT_EQ(7, r.view->calib_capture);
	EXPECT_EQ(6, r.view->capturemode_kind);
	EXPECT_EQ(ZELOERR_FAILCALIBRATION, r.view->process_backfocus_frame(bright.data()));
	EXPECT_EQ(8, r.view->calib_capture);
	EXPECT_EQ(NEXT, r.view->process_backfocus_frame(good.data()));
	EXPECT_EQ(13, r.view->capturemode_kind);
}

TEST(iidcview_backfocus, a_whole_run_on_the_fake_stage)
{
	bfcrig r;
	ASSERT_GT(r.viewok, 0);
	int result = NEXT, frames = 0;
	while (result == NEXT && frames < 200000) {
		const std::vector<uint8_t> f = r.frame_now();
		result = r.view->process_backfocus_frame(f.data());
		frames++;
	}
	EXPECT_EQ((int)0x90000004u, result) << "state " << r.view->capturemode_kind;
	EXPECT_EQ(1, r.view->calib_capture);
	EXPECT_EQ(29, r.view->capturemode_kind);
	// Parked near the sharpest position, inside the narrowed interval.
	EXPECT_GE(r.view->bfc_upper, r.view->bfc_lower);
	EXPECT_NEAR(600, r.grabber->stage_position(), 150);
	EXPECT_TRUE(isfinite(r.view->bfc_backlash));
}

TEST(iidcview_backfocus, without_a_stage_frames_are_swallowed)
{
	bfcrig r;
	ASSERT_GT(r.viewok, 0);
	r.view->capturemode_kind = 2;
	r.view->calib_capture = 5;
	const std::vector<uint8_t> f = edge_frame(10, 200);
	for (int i = 0; i < 10; i++)
		EXPECT_EQ(NEXT, r.view->process_backfocus_frame(f.data()));
	EXPECT_EQ(2, r.view->capturemode_kind);
	EXPECT_EQ(5, r.view->calib_capture);
	EXPECT_EQ(2, r.view->on_vvalidend(0));
}

// The frame-valid hooks during a run: the frame starts and ends of the
// calibration's frames are not reported to the device, the frame-boundary
// event still follows each frame (reset at the begin, set at the end) and a
// fired trigger is still answered by the frame's begin.
TEST(iidcview_backfocus, frame_starts_of_a_run_are_not_reported)
{
	const struct {
		int kind;
		int begin, end;
	} cases[] = {
		{ 0, 1, 1 },
		{ 2, 0, 2 },
		{ 3, 0, 2 },
		{ 13, 0, 2 },
	};
	for (const auto &c : cases) {
		bfcrig r;
		ASSERT_GT(r.viewok, 0);
		syncEvent *boundary = new syncEvent();
		boundary->use_manualreset(1);
		ASSERT_NE(0, boundary->create());
		boundary->setevent();
		r.view->vvalid_event = boundary; // the view deletes it
		r.view->capturemode_kind = c.kind;
		r.view->trigger_fired = 1;
		EXPECT_EQ(c.begin, r.view->on_vvalidbegin(0)) << c.kind;
		EXPECT_EQ(258, boundary->is_signaled()) << c.kind;
		EXPECT_EQ(0, r.view->trigger_fired.load()) << c.kind;
		EXPECT_EQ(c.end, r.view->on_vvalidend(0)) << c.kind;
		EXPECT_EQ(0, boundary->is_signaled()) << c.kind;
	}
}

TEST(iidcview_backfocus, stage_failures_end_the_run)
{
	const std::vector<uint8_t> f = edge_frame(10, 200);
	{
		// A position that cannot be read: state 34, then "Unreach error!".
		bfcrig r;
		ASSERT_GT(r.viewok, 0);
		r.view->capturemode_kind = 14;
		r.view->bfc_target = 0;
		r.grabber->fail("get_zeloprop_value", ZELOERR_NOCONNECTION);
		EXPECT_EQ(ZELOERR_UNREACH, r.view->process_backfocus_frame(f.data()));
		EXPECT_EQ(34, r.view->capturemode_kind);
		EXPECT_EQ(ZELOERR_UNREACH, r.view->process_backfocus_frame(f.data()));
	}
	{
		// A refused move: state 33 and "Failed to write to the camera!".
		bfcrig r;
		ASSERT_GT(r.viewok, 0);
		r.view->capturemode_kind = 13;
		r.grabber->fail("set_zeloprop_value", ZELOERR_NOCONNECTION);
		EXPECT_EQ(ZELOERR_FAILWRITECAMERA, r.view->process_backfocus_frame(f.data()));
		EXPECT_EQ(33, r.view->capturemode_kind);
		EXPECT_EQ(ZELOERR_FAILWRITECAMERA, r.view->process_backfocus_frame(f.data()));
	}
}

// The run copies and scores whole frames of the sub-array the camera
// reports: a capture whose frames hold fewer bytes (a short copy, or one
// divided by digital binning), or a camera answering a sub-array of no
// pixels or of more bytes than a frame can count, goes on as a normal
// capture instead of reading past the frames.
TEST(iidcview_backfocus, a_run_needs_frames_that_hold_the_cameras_subarray)
{
	struct Case {
		const char *what;
		int width, height; // the camera's answer (0: its own sub-array)
		int divide, less;  // the delivered frame: frame bytes / divide - less
		int kind;	   // capturemode_kind once started
	} cases[] = {
		{ "whole frames", 0, 0, 1, 0, 3 },
		{ "a byte short", 0, 0, 1, 1, 0 },
		{ "2 x 2 digital binning", 0, 0, 4, 0, 0 },
		{ "no pixels", 64, 0, 1, 0, 0 },
		{ "more bytes than a frame counts", 65535, 65535, 1, 0, 0 },
	};
	for (const Case &c : cases) {
		rig r(camera_of("K57813-01", "1.01"));
		ASSERT_GT(r.viewok, 0) << c.what;
		r.grabber->stage.on = true;
		ASSERT_GE(r.open(), 0) << c.what;
		int coding = -1, hpos = 0, vpos = 0, width = 0, height = 0;
		ASSERT_GE(r.grabber->iidc_getcolorcoding(coding), 0);
		ASSERT_GE(r.grabber->iidc_getsubarray(hpos, vpos, width, height), 0);
		ASSERT_EQ(5, coding) << "16-bit frames";
		int64_t framebytes = (int64_t)width * height * 2;
		ASSERT_GT(framebytes, 0);
		if (c.width != 0 || c.height != 0) {
			r.grabber->subarray_scripted = true;
			r.grabber->subarray_answer[2] = c.width;
			r.grabber->subarray_answer[3] = c.height;
			framebytes = (int64_t)c.width * c.height * 2;
		}
		const int64_t copy = framebytes / c.divide - c.less;
		r.put(ZELO_IDPROP_CAPTUREMODE, 5);
		r.view->calib_capture = 1;
		r.view->set_copy_framebytes(copy > INT32_MAX ? INT32_MAX : (int)copy);
		r.view->captureex(0);
		EXPECT_EQ(c.kind, r.view->capturemode_kind) << c.what;
		EXPECT_EQ(c.kind == 3 ? 2 : 1, r.view->calib_capture) << c.what;
		if (c.kind == 3) {
			EXPECT_EQ(framebytes, r.view->bfc_framebytes) << c.what;
		}
		r.view->on_stop_capture(0);
		r.view->idle();
	}
}

TEST(iidcview_backfocus, sweep_interval_rules)
{
	bfcrig r;
	ASSERT_GT(r.viewok, 0);
	testview &v = *r.view;
	auto record = [&](std::vector<double> metric) {
		v.bfc_fwd_count = (int)metric.size();
		for (size_t i = 0; i < metric.size(); i++) {
			v.bfc_fwd_pos[i] = 100 + 10 * (int)i;
			v.bfc_fwd_metric[i] = metric[i];
		}
	};
	// Fewer than 5 samples: the interval stays.
	v.bfc_lower = 11;
	v.bfc_upper = 22;
	record({ 1, 5, 9, 2 });
	EXPECT_EQ(0, v.backfocuscalib_setup_stagecalib_range());
	EXPECT_EQ(11, v.bfc_lower);
	EXPECT_EQ(22, v.bfc_upper);
	// The best sample at an edge: the interval collapses onto it.
	struct row {
		std::vector<double> metric;
		int at;
	} rows[] = { { { 9, 5, 3, 2, 1, 1 }, 100 }, { { 5, 9, 3, 2, 1, 1 }, 110 }, { { 1, 1, 2, 3, 9, 5 }, 140 },
		     { { 1, 1, 2, 3, 5, 9 }, 150 } };
	for (const row &c : rows) {
		record(c.metric);
		EXPECT_EQ(1, v.backfocuscalib_setup_stagecalib_range());
		EXPECT_EQ(c.at, v.bfc_lower);
		EXPECT_EQ(c.at, v.bfc_upper);
	}
	// Inside: around the centre of the best pair, 3 steps below and 1 above
	// without a backlash.
	record({ 1, 2, 4, 9, 6, 2, 1 });
	EXPECT_EQ(1, v.backfocuscalib_setup_stagecalib_range());
	EXPECT_EQ(135 - 30, v.bfc_lower);
	EXPECT_EQ(135 + 10, v.bfc_upper);
}

TEST(iidcview_backfocus, short_or_motionless_sweeps_give_a_finite_backlash)
{
	struct row {
		int forward, backward;
		int fstep, bstep; // position step per sample
	} rows[] = {
		{ 2, 3, 10, -10 }, // forward crossing would start below the record
		{ 1, 5, 10, -10 },
		{ 6, 6, 0, 0 },    // the stage never moved: both steps 0
		{ 100, 100, 0, 0 },
		{ 6, 1, 10, -10 },
	};
	for (const row &c : rows) {
		bfcrig r;
		ASSERT_GT(r.viewok, 0);
		testview &v = *r.view;
		v.bfc_backlash = 7;
		// Frames whose metric rises and falls, sharpest in the middle.
		const int n = c.forward > c.backward ? c.forward : c.backward;
		for (int i = 0; i < n && i < 100; i++) {
			const int contrast = 10 + 60 - abs(i - n / 2) * 60 / (n / 2 + 1);
			const std::vector<uint8_t> f = edge_frame(150 - contrast, 150);
			memcpy(v.bfc_frames[i], f.data(), f.size());
		}
		v.bfc_fwd_count = c.forward;
		for (int i = 0; i < c.forward && i < 100; i++)
			v.bfc_fwd_pos[i] = 500 + c.fstep * i;
		v.bfc_phase = 0;
		v.do_backfocuscalib_calculate();
		v.bfc_bwd_count = c.backward;
		for (int i = 0; i < c.backward && i < 100; i++)
			v.bfc_bwd_pos[i] = 900 + c.bstep * i;
		v.bfc_phase = 2;
		v.do_backfocuscalib_calculate();
		EXPECT_TRUE(isfinite(v.bfc_backlash)) << c.forward << " " << c.backward;
		if (c.fstep == 0) {
			EXPECT_EQ(0, v.bfc_backlash) << "not measured";
		}
		// The interval that follows stays finite too.
		if (v.backfocuscalib_setup_stagecalib_range() == 1) {
			EXPECT_GE(v.bfc_upper, v.bfc_lower);
		}
	}
}

TEST(iidcview_backfocus, stage_properties)
{
	bfcrig r;
	ASSERT_GT(r.viewok, 0);
	r.grabber->stage.pos = 250;
	r.grabber->stage.target = 250;
	ASSERT_GE(r.view->update_properties_stage(1, 1), 0);
	zelo_property *target = r.p(ZELO_IDPROP_BACKFOCUSPOSITIONTARGET);
	zelo_property *current = r.p(ZELO_IDPROP_BACKFOCUSPOSITIONCURRENT);
	EXPECT_EQ(1000, target->get_valuemax());
	EXPECT_NE(0u, target->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(0u, current->get_attribute() & ZPROP_ATTR_WRITABLE);
	ASSERT_EQ(1, r.view->set_propertyvalue_stage(target, 400));
	EXPECT_EQ(400, r.grabber->stage.target);
	ASSERT_EQ(1, r.view->inquire_propertyvalue_stage(current));
	EXPECT_EQ(275, current->get_value(0)); // on its way: 25 units a reading at speed 3
	EXPECT_EQ(ZELOERR_NOTWRITABLE, r.view->set_propertyvalue_stage(current, 1));
}

TEST(iidcview_backfocus, worker_requests_and_results_meet_through_its_flags)
{
	// The copy path asks, polls the done flag and reads the metric the
	// worker wrote; repeated, with requests while it is busy dropped.
	bfcrig r;
	ASSERT_GT(r.viewok, 0);
	testview &v = *r.view;
	const std::vector<uint8_t> f = edge_frame(10, 90);
	for (int i = 0; i < 8; i++)
		memcpy(v.bfc_frames[i], f.data(), f.size());
	const double want = reference_metric(f);
	for (int round = 0; round < 200; round++) {
		v.bfc_fwd_count = 8;
		for (int i = 0; i < 8; i++)
			v.bfc_fwd_metric[i] = -5;
		v.backfocuscalib_forward_finish(round & 1);
		v.backfocuscalib_forward_finish(0); // dropped while busy, or a second run
		long spins = 0;
		while (!v.is_backfocuscalib_finish_calculate() && spins < 50000000)
			spins++;
		ASSERT_TRUE(v.is_backfocuscalib_finish_calculate()) << round;
		// A second request may still run: wait for it too.
		while (v.backfocus_worker()->is_busy() && spins < 100000000)
			spins++;
		for (int i = 0; i < 8; i++)
			ASSERT_EQ(want, v.bfc_fwd_metric[i]) << round;
	}
}

// A run started again at once while the worker still scores the last
// sweep: the new set-up changes the geometry and the frame store only once
// the worker is idle, and the new run starts without the old result.
TEST(iidcview_backfocus, a_new_run_waits_for_the_last_sweeps_calculation)
{
	for (int round = 0; round < 5; round++) {
		bfcrig r;
		ASSERT_GT(r.viewok, 0);
		ASSERT_GE(r.open(), 0);
		testview &v = *r.view;
		// The last sweep: 100 frames of 320 x 240, scored on the worker.
		const std::vector<uint8_t> f = edge_frame(10, 90);
		for (int i = 0; i < 100; i++)
			memcpy(v.bfc_frames[i], f.data(), f.size());
		v.bfc_fwd_count = 100;
		v.backfocuscalib_forward_finish(1);
		// Started again at once, on the camera's own sub-array (16-bit
		// frames, larger than the last sweep's).
		r.put(ZELO_IDPROP_CAPTUREMODE, 5);
		v.calib_capture = 1;
		v.set_copy_framebytes(INT32_MAX);
		v.captureex(0);
		EXPECT_EQ(3, v.capturemode_kind) << round;
		EXPECT_EQ(0, v.backfocus_worker()->is_busy()) << round;
		EXPECT_EQ(0, v.is_backfocuscalib_finish_calculate()) << round << ": the last run's result";
		EXPECT_EQ(5, v.bfc_colorcoding) << round;
		EXPECT_EQ(reference_metric(f), v.bfc_fwd_metric[99]) << round << ": scored on its own sweep";
		v.on_stop_capture(0);
		v.idle();
	}
}
