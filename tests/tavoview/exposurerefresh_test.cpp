// The TAVO view's exposure refresh and timing queries over the simulated
// camera with a test timing object: the exposure grid's nearest and
// stepped values, the 2100 s cap, the TDI line trigger the grabber makes,
// the line interval, rate and speed grid, and the small timing getters.
#include "timingcamera.h"

using tavotest::timingcamera;

namespace {

enum : uint32_t {
	NEAREST = 0x80000000,
	NEAREST_ABOVE = 0x81000000,
	UP = 0x01000000,
	DOWN = 0xFF000000,
	GRABSPEC3_EXPOSURECAP = 0x20000000,
};

// HLN from 10 to 100 counts of a 1 MHz clock: line intervals 10..100 us.
void lineclock(timingcamera &c, int step = 1)
{
	c.t().baseclock = 1e6;
	c.t().HLN.support_range(10, 100, step, 20);
	c.t().HLN.set_value(20);
}

} // namespace

TEST(tavoexposurequery, the_exposure_grid)
{
	struct row {
		const char *name;
		double asked;
		uint32_t option;
		double step;	// of the exposure range 1 ms .. 1 s
		int result;
		double answer;
		bool overshoot = false;	// the camera's grid passes the maximum
	} rows[] = {
		{ "nearest on a grid point", 0.005, NEAREST, 1e-3, 1, 0.005 },
		{ "nearest below the middle", 0.0054, NEAREST, 1e-3, 1, 0.005 },
		{ "nearest above the middle", 0.0056, NEAREST, 1e-3, 1, 0.006 },
		{ "nearest not below", 0.0051, NEAREST_ABOVE, 1e-3, 1, 0.006 },
		{ "settable", 0.0051, 0, 1e-3, 1, 0.006 },
		{ "below the range", 0.0001, 0, 1e-3, 1, 0.001 },
		{ "one step up", 0.005, UP, 1e-3, 1, 0.006 },
		{ "one step down", 0.005, DOWN, 1e-3, 1, 0.004 },
		{ "a step up at the top", 1, UP, 1e-3, ZELOERR_OUTOFRANGE, 1 },
		{ "a step on a grid of one point", 0.5, UP, 0, ZELOERR_OUTOFRANGE, 0.5 },
		// A grid of 4 ms steps ends at 0.997 s below the maximum of 1 s,
		// which the camera takes as it is: nothing answers beyond it.
		{ "settable above the last grid point", 0.999, 0, 4e-3, 1, 1, true },
		{ "settable above the range", 3, 0, 4e-3, 1, 1, true },
		{ "nearest above the last grid point", 0.9995, NEAREST, 4e-3, 1, 1, true },
		{ "nearest above the range", 1.5, NEAREST, 4e-3, 1, 1, true },
		{ "a step up from the last grid point", 0.997, UP, 4e-3, 1, 1, true },
		{ "a step down from above the range", 2, DOWN, 4e-3, 1, 1, true },
		{ "a step down from the maximum", 1, DOWN, 4e-3, 1, 0.997, true },
		{ "a step up from the maximum", 1, UP, 4e-3, ZELOERR_OUTOFRANGE, 1, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.timing->ranged = true;
		c.timing->rangemin = 0.001;
		c.timing->rangemax = 1;
		c.timing->rangestep = r.step;
		c.timing->overshoot = r.overshoot;
		double v = r.asked;
		EXPECT_EQ(c.view->on_query_propertyvalue_exposuretime(v, (int)r.option), r.result);
		EXPECT_NEAR(v, r.answer, 1e-12);
	}
}

TEST(tavoexposurequery, the_line_interval_grid)
{
	struct row {
		const char *name;
		int kind;	// 0 interval, 1 rate
		double asked;
		uint32_t option;
		int step;	// HLN's step
		int result;
		double answer;
	} rows[] = {
		{ "between points: the upper", 0, 15.5e-6, 0, 1, 1, 16e-6 },
		{ "just above a point: that point", 0, 15e-6 + 1e-13, 0, 1, 1, 15e-6 },
		{ "nearest: the lower", 0, 15.4e-6, NEAREST, 1, 1, 15e-6 },
		{ "nearest at the first point: the minimum", 0, 10e-6, NEAREST, 1, 1, 10e-6 },
		{ "nearest below the first point: the minimum", 0, 5e-6, NEAREST, 1, 1, 10e-6 },
		{ "a step down at the bottom", 0, 10e-6, DOWN, 1, ZELOERR_OUTOFRANGE, 10e-6 },
		{ "rate: a step up at the top", 1, 1 / 10e-6, UP, 1, ZELOERR_OUTOFRANGE, 1 / 10e-6 },
		{ "rate: a step up is a shorter interval", 1, 1 / 20e-6, UP, 1, 1, 1 / 19e-6 },
		{ "rate: a step down at the bottom", 1, 1 / 100e-6, DOWN, 1, ZELOERR_OUTOFRANGE, 1 / 100e-6 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		lineclock(c, r.step);
		double v = r.asked;
		const int result = r.kind == 0 ? c.view->on_query_propertyvalue_internallineinterval(v, (int)r.option)
					       : c.view->on_query_propertyvalue_internallinerate(v, (int)r.option);
		EXPECT_EQ(result, r.result);
		EXPECT_NEAR(v, r.answer, r.answer * 1e-9);
	}
}

TEST(tavoexposurerefresh, the_2100_second_cap_needs_the_option_and_the_grabber)
{
	for (int option : { 0, 1 }) {
		for (int grabberbit : { 0, 1 }) {
			SCOPED_TRACE(option * 2 + grabberbit);
			timingcamera c;
			ASSERT_TRUE(c.owner);
			c.timing->ranged = true;
			c.timing->rangemin = 0.001;
			c.timing->rangemax = 3000;
			c.timing->rangestep = 0.001;
			const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->enable_softwaretrigger_by_level = option;
			c.view->grabspec().word[3] = grabberbit ? (uint32_t)GRABSPEC3_EXPOSURECAP : 0u;
			c.view->opening(1);
			EXPECT_EQ(c.view->update_properties_exposure(c.t(), 0, TAVOGROUP_EXPOSURE), 1);
			zelo_property *p = c.prop(ZELO_IDPROP_EXPOSURETIME);
			EXPECT_EQ(p->get_valuemax(), option && grabberbit ? 2100.0 : 3000.0);
			EXPECT_EQ(p->get_attribute() & 0x830000u, 0x830000u);
		}
	}
}

// An exposure command type that sends nothing (one without a rule, as the
// fake camera's, or one that refuses every value) keeps the model's
// exposure, and EXPOSURE TIME says so: it is not writable, at open and at a
// later refresh, where it offered the write that then answered "Not
// implemented!". A type that sends is writable. The default offered is the
// value the camera takes for it (the grid value above 10.3 ms).
TEST(tavoexposurerefresh, a_type_that_sends_nothing_keeps_the_exposure)
{
	const struct {
		const char *name;
		int type;
		bool writable;
	} rows[] = {
		{ "a direct time", 2, true },
		{ "a type without a rule", 41, false },
		{ "a type that refuses", 25, false },
	};
	for (const auto &r : rows) {
		for (bool later : { false, true }) {
			SCOPED_TRACE(testing::Message() << r.name << (later ? ", a later refresh" : ", at open"));
			timingcamera c;
			ASSERT_TRUE(c.owner);
			TAVO_COMMAND &t = c.t();
			t.exposuretype_internal = t.exposuretype_external = r.type;
			t.exposuretime_default = 0.0103;
			c.timing->ranged = true;
			c.timing->rangemin = 0.001;
			c.timing->rangemax = 1;
			c.timing->rangestep = 0.004;
			c.view->opening(1);
			EXPECT_EQ(c.view->update_properties_exposure(t, 0, TAVOGROUP_EXPOSURE), 1);
			if (later) {
				c.view->opening(0);
				EXPECT_EQ(c.view->update_properties_exposure(t, 0, TAVOGROUP_EXPOSURE), 1);
			}
			zelo_property *p = c.prop(ZELO_IDPROP_EXPOSURETIME);
			EXPECT_NE(p->get_attribute() & ZPROP_ATTR_READABLE, 0u);
			EXPECT_EQ((p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.writable);
			EXPECT_NEAR(p->get_valuedefault(), 0.013, 1e-12);
		}
	}
}

TEST(tavoexposurerefresh, the_grabber_line_trigger_follows_the_tdi_exposure)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	timingcamera::letters(t.AMD, "IET", 'T');
	t.set_esc_switched_tdi(1);
	t.expo.tdi_stages = 4;
	t.USO.support_range(0, 10, 1, 0);
	t.uso_base = 1e-6;
	t.usw_base = 2e-6;
	c.timing->exposure = 0.004;
	c.timing->ranged = true;
	c.timing->rangemin = 0.001;
	c.timing->rangemax = 1;
	c.timing->rangestep = 0.001;
	c.view->opening(0);
	EXPECT_EQ(c.view->update_properties_exposure(t, TAVOGROUP_EXPOSURE, 0), 1);
	EXPECT_NEAR(c.grab->interval_now, 0.001 + 3e-6, 1e-15);
	EXPECT_NEAR(t.triggerinterval, 0.001 + 3e-6, 1e-15);
	EXPECT_EQ(c.prop(ZELO_IDPROP_EXPOSURETIME)->get_value(0), 0.004);
}

TEST(tavoexposurerefresh, a_model_without_timing_tables_opens_without_exposure_time)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	c.timing->ranged = false;
	zelo_property *p = c.prop(ZELO_IDPROP_EXPOSURETIME);
	const uint32_t before = p->get_attribute();
	c.view->opening(1);
	// A view that is not opened hears nothing of it; the others keep going.
	EXPECT_EQ(c.view->update_properties_exposure(c.t(), TAVOGROUP_EXPOSURE, TAVOGROUP_EXPOSURE), 1);
	EXPECT_EQ(p->get_attribute(), before);
	EXPECT_EQ(p->get_attribute() & ZPROP_ATTR_READABLE, 0u);
}

TEST(tavotiminggetters, readout_delayed_frames_and_transfer)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	double s = -1;
	c.t().framereadouttime = 0;
	EXPECT_EQ(c.view->get_framereadouttime(s), ZELOERR_INVALIDSUBARRAY);
	c.t().framereadouttime = 0.03;
	EXPECT_EQ(c.view->get_framereadouttime(s), 1);
	EXPECT_EQ(s, 0.03);
	s = -1;
	EXPECT_EQ(c.view->get_delayed_frametime(s), 0);
	EXPECT_EQ(s, 0);
	c.timing->blanking = 0.002;
	EXPECT_EQ(c.view->getvalue_vtransfertime(s), 1);
	EXPECT_EQ(s, 0.002);
	delete c.t().timinginfo;
	c.t().timinginfo = nullptr;
	EXPECT_EQ(c.view->getvalue_vtransfertime(s), ZELOERR_NOTSUPPORT);
}

// The frame events come late by the delayed-frame time where the model's
// setup gives a delayed-frame value, under an external edge or level
// trigger only.
TEST(tavotiminggetters, the_delayed_frame_time_of_a_model_with_delayed_frames)
{
	struct row {
		int delayedframe;
		int source, active;	// TRIGGER SOURCE, TRIGGER ACTIVE
		int result;
		double seconds;
	} rows[] = {
		{ 1, 2, 1, 1, 0.004 },
		{ 1, 2, 2, 1, 0.004 },
		{ 1, 2, 3, 0, 0 },
		{ 1, 1, 1, 0, 0 },
		{ 0, 2, 1, 0, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(testing::Message() << r.delayedframe << " " << r.source << " " << r.active);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.timing->delayed = 0.004;
		c.t().delayedframe_count = r.delayedframe;
		tavotest::offer_modes(*c.view, ZELO_IDPROP_TRIGGERSOURCE, r.source, { 1, 2, 3 });
		tavotest::offer_modes(*c.view, ZELO_IDPROP_TRIGGERACTIVE, r.active, { 1, 2, 3 });
		EXPECT_EQ(c.view->is_use_delayedframe(), r.delayedframe);
		double s = -1;
		EXPECT_EQ(c.view->get_delayed_frametime(s), r.result);
		EXPECT_EQ(s, r.seconds);
	}
}

TEST(tavotiminggetters, the_frame_interval_is_the_grabbers)
{
	for (int reread : { 0, 1 }) {
		SCOPED_TRACE(reread);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.t().set_reread_trigger_interval(reread);
		c.t().triggerinterval = 0;
		EXPECT_EQ(c.view->setvalue_frameinterval(0.05), 1);
		double s = 0;
		EXPECT_EQ(c.view->getvalue_frameinterval(s), 1);
		EXPECT_EQ(s, 0.05);
		EXPECT_EQ(c.t().triggerinterval, reread ? 0.05 : 0);
	}
}

TEST(tavoexposurerefresh, per_view_copies_hold_the_views_exposures)
{
	struct row {
		const char *name;
		bool perview;		// the model holds one exposure per view in split view
		int type;		// the exposure command type (44: per-view AET)
		double t1, t2;
		double copies[4];	// -1: not looked at
		int independent;	// copy 1's view independence (-1: not looked at)
		double shown;		// EXPOSURE TIME, from the holder
	} rows[] = {
		{ "two views, two exposures", true, 37, 0.01, 0.03, { -1, 0.03, 0.01, 0.03 }, 1, 0.03 },
		{ "two views, one exposure", true, 37, 0.02, 0.02, { -1, 0.02, 0.02, 0.02 }, 0, 0.02 },
		{ "split view sharing its exposure", false, 37, 0.01, 0.03, { 0.01, -1, -1, -1 }, -1, 0.01 },
		{ "per-view exposure commands", false, 44, 0.01, 0.03, { 0.03, 0.03, 0.01, 0.03 }, 1, 0.03 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.cameramodel = 115;
		t.channel_count = 0;
		timingcamera::letters(t.AMD, "NIEW", 'W');
		t.exposuretype_internal = t.exposuretype_external = r.type;
		t.expo.splitview_per_view_exposure = r.perview;
		c.timing->exposure = r.t1;
		c.timing->second = r.t2;
		c.view->on_init_multiprop();
		ASSERT_EQ(c.view->count_viewcopies(ZELO_IDPROP_EXPOSURETIME), 4);
		if (r.type != 44)
			c.writable(c.prop(ZELO_IDPROP_SENSORMODE), { 1, 14 }, 14);
		c.writable(c.prop(ZELO_IDPROP_NUMBEROFVIEW), { 1, 2 }, 2);
		EXPECT_EQ(c.view->update_properties_exposure(t, TAVOGROUP_EXPOSURE, 0), 1);
		for (int i = 0; i < 4; i++) {
			if (r.copies[i] >= 0) {
				EXPECT_EQ(c.view->get_viewcopy(ZELO_IDPROP_EXPOSURETIME, i)->get_value(0), r.copies[i]) << i;
			}
		}
		if (r.independent >= 0) {
			EXPECT_EQ(c.view->get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 1)->is_multiprop_viewindependent(),
				  r.independent);
		}
		EXPECT_EQ(c.prop(ZELO_IDPROP_EXPOSURETIME)->get_value(0), r.shown);
	}
}

TEST(tavoexposurequery, the_light_sheet_frame_interval_in_line_intervals)
{
	// Exposure 10 ms, readout 10 ms, lines of 10 us, OPH's first value
	// from 9: the intervals are 20 ms + (1 + extra pre-HSYNC pulses) lines
	// + k lines.
	struct row {
		const char *name;
		int prehsync;
		double asked;
		uint32_t option;
		int result;
		double answer;
	} rows[] = {
		{ "settable: the next line up", 0, 0.020015, 0, 1, 0.02002 },
		{ "settable on a line: that line", 0, 0.02006, 0, 1, 0.02006 },
		{ "settable below the first: the first", 0, 0.015, 0, 1, 0.02001 },
		{ "nearest: the lower line", 0, 0.020013, NEAREST, 1, 0.02001 },
		{ "nearest not below: the upper", 0, 0.020013, NEAREST_ABOVE, 1, 0.02002 },
		{ "one step up", 0, 0.02002, UP, 1, 0.02003 },
		{ "one step down", 0, 0.02002, DOWN, 1, 0.02001 },
		{ "a step down from the first", 0, 0.02001, DOWN, ZELOERR_OUTOFRANGE, 0.02001 },
		{ "pre-HSYNC pulses above the minimum lengthen it", 20, 0.015, 0, 1, 0.02012 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		c.timing->exposure = 0.01;
		c.timing->readout = 0.01;
		c.timing->ranged = true;
		c.timing->rangemin = 0.001;
		c.timing->rangemax = 10;
		c.timing->rangestep = 1e-6;
		t.baseclock = 1e6;
		t.update_framereadouttime();
		timingcamera::counts(t.HLN, 1, 100000, 10);
		timingcamera::letters(t.AMD, "NIL", 'L');
		timingcamera::letters(t.LSM, "IES", 'I');
		t.OPH.support();
		t.OPH.support_range(0, 9, 2047, 1, 9);
		t.OPH.support_range(1, 0, 2047, 1, 0);
		zelo_property *prehsync = c.prop(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT);
		prehsync->set_attribute(0x30000);
		prehsync->support_longrange(0, 2047, 1);
		prehsync->set_value(r.prehsync);
		double lo = 0, hi = 0, step = 0;
		ASSERT_TRUE(t.get_frameinterval_range(lo, hi, step));
		ASSERT_LT(lo, 0.015);
		ASSERT_GT(hi, 0.021);
		double v = r.asked;
		EXPECT_EQ(c.view->on_query_propertyvalue_internalframeinterval(v, (int)r.option), r.result);
		EXPECT_NEAR(v, r.answer, 1e-12);
	}
	// Outside the light-sheet letters the camera has no such grid.
	timingcamera c;
	ASSERT_TRUE(c.owner);
	c.timing->ranged = true;
	c.timing->rangemin = 0.001;
	c.timing->rangemax = 10;
	c.timing->rangestep = 1e-6;
	double v = 0.02;
	EXPECT_EQ(c.view->on_query_propertyvalue_internalframeinterval(v, 0), ZELOERR_NOTIMPLEMENT);
}

// A model that makes its frame interval through the exposure rounds a
// frame interval (or rate) on the exposure's grid: here the interval is
// the exposure, 1 ms steps from 10 ms to 1 s.
TEST(tavoexposurequery, the_frame_interval_on_the_exposure_grid)
{
	struct row {
		const char *name;
		int kind;	// 0 interval, 1 rate
		double asked;	// as an interval
		uint32_t option;
		int result;
		double answer;	// as an interval
	} rows[] = {
		{ "settable: the next step up", 0, 0.0515, 0, 1, 0.052 },
		{ "nearest: the lower", 0, 0.0514, NEAREST, 1, 0.051 },
		{ "nearest not below", 0, 0.05101, NEAREST_ABOVE, 1, 0.052 },
		{ "one step up", 0, 0.051, UP, 1, 0.052 },
		{ "one step down", 0, 0.051, DOWN, 1, 0.05 },
		{ "a step up beyond the range", 0, 2, UP, ZELOERR_OUTOFRANGE, 2 },
		{ "rate: one step up is a shorter interval", 1, 0.051, UP, 1, 0.05 },
		{ "rate: nearest", 1, 0.0514, NEAREST, 1, 0.051 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.t().expo.frameinterval_by_exposure = 1;
		c.t().exposuretype_internal = 2;
		c.timing->readout = 0.01;
		c.timing->ranged = true;
		c.timing->rangemin = 0.001;
		c.timing->rangemax = 1;
		c.timing->rangestep = 0.001;
		c.t().update_framereadouttime();
		double v = r.kind == 0 ? r.asked : 1 / r.asked;
		const int result = r.kind == 0 ? c.view->on_query_propertyvalue_internalframeinterval(v, (int)r.option)
					       : c.view->on_query_propertyvalue_internalframerate(v, (int)r.option);
		EXPECT_EQ(result, r.result);
		EXPECT_NEAR(r.kind == 0 ? v : 1 / v, r.answer, 1e-9);
	}
}
