// The TAVO view's synchronous-timing setter over the simulated camera: the
// internal line rate, speed and interval in "HLN" counts, and the internal
// frame rate and interval made through the exposure or "RAT".
#include "timingcamera.h"

using tavotest::timingcamera;

namespace {

// HLN from 10 counts in steps of `step` of a 1 MHz clock, a line camera
// that makes its own line rate.
void lines(timingcamera &c, int step)
{
	TAVO_COMMAND &t = c.t();
	// One count lasts 1 us on this clock, so HLN covers lines of 10 us to 1 ms and starts at 100
	// us.
	t.baseclock = 1e6;
	t.HLN.support_range(10, 1000, step, 100);
	t.HLN.set_value(100);
	t.synccmd_lineinternal = &SYNCCMD_LINEINTERNAL;
}

zelo_property *rounding(timingcamera &c, int id, double value)
{
	// The starting value matters as much as the attribute: a refused set must leave it in place,
	// and an accepted one must replace it.
	zelo_property *p = c.prop(id);
	p->set_attribute(0x834000);
	p->set_value(value);
	return p;
}

} // namespace

// The setter turns a rate or an interval into a whole number of clock counts, sends that count
// where the camera makes the line, and stores the period it really got. A rate of 1 / 37e-6 is a
// period of 37 us, hence 37 counts.
TEST(tavosynctiming, line_rate_and_interval_in_clock_counts)
{
	struct row {
		const char *name;
		int id;
		double value;
		// A period between two steps goes to the next longer one. With step 4 the counts from 10
		// are 10, 14, 18 and 22, so a period of 21 us becomes HLN 22 and the rate shown is 1 /
		// 22e-6. A period exactly on a count must not be pushed up by floating-point error: 37
		// periods stay 37, not 38.
		int step;
		int result;
		// An empty list with result 1 means the value was accepted without a command, as when the
		// grabber makes the line or the idle camera keeps the count for the capture.
		std::vector<std::string> texts;
		// In the property's own unit, so hertz for a rate and seconds for an interval. Refused
		// rows show the 5000 the property started with.
		double shown;
		std::function<void(timingcamera &)> setup = nullptr;
	} rows[] = {
		{ "rate 0", ZELO_IDPROP_INTERNALLINERATE, 0, 1, ZELOERR_INVALIDPARAM, {}, 5000 },
		{ "negative rate", ZELO_IDPROP_INTERNALLINERATE, -1, 1, ZELOERR_INVALIDPARAM, {}, 5000 },
		{ "rate on a count", ZELO_IDPROP_INTERNALLINERATE, 1 / 37e-6, 1, 1, { "HLN 37" }, 1 / 37e-6 },
		{ "rate between steps rounds up", ZELO_IDPROP_INTERNALLINERATE, 1 / 21e-6, 4, 1, { "HLN 22" }, 1 / 22e-6 },
		{ "interval of exactly n periods", ZELO_IDPROP_INTERNALLINEINTERVAL, 37 * (1 / 1e6), 1, 1, { "HLN 37" },
		  37e-6 },
		{ "interval above the range", ZELO_IDPROP_INTERNALLINEINTERVAL, 2e-3, 1, 1, { "HLN 1000" }, 1e-3 },
		{ "the grabber makes the TDI line", ZELO_IDPROP_INTERNALLINERATE, 1 / 37e-6, 1, 1, {}, 1 / 37e-6,
		  [](timingcamera &c) { c.t().set_esc_switched_tdi(1); } },
		{ "extended line periods", ZELO_IDPROP_INTERNALLINERATE, 1 / 37e-6, 1, 1, { "HLX 37" }, 1 / 37e-6,
		  [](timingcamera &c) {
			  // With this model, AMD at 'X' and HLX supported, the same 37 us goes out through HLX
			  // and HLN is not sent.
			  c.t().cameramodel = 54;
			  timingcamera::letters(c.t().AMD, "IEX", 'X');
			  timingcamera::counts(c.t().HLX, 10, 1000, 100);
		  } },
		// Lines of 10 counts at least, exposures of 5: HLN counts past those 5.
		{ "line periods past the least exposure", ZELO_IDPROP_INTERNALLINERATE, 1 / 37e-6, 1, 1, { "HLN 32" },
		  1 / 37e-6,
		  [](timingcamera &c) {
			  c.t().cameramodel = 134;
			  c.timing->ranged = true;
			  c.timing->rangemin = 5e-6;
			  // The 5 us taken off the line: 37 us less 5 us leaves 32 counts for HLN, while the
			  // property still shows the whole 37 us.
			  c.timing->rangemax = 1;
			  c.timing->rangestep = 1e-6;
		  } },
		{ "kept for the capture while idle", ZELO_IDPROP_INTERNALLINERATE, 1 / 37e-6, 1, 1, {}, 1 / 37e-6,
		  [](timingcamera &c) { c.t().expo.hln_deferred_when_idle = 1; } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		lines(c, r.step);
		// The row's setup comes after the common line setup so that it can override it.
		if (r.setup)
			r.setup(c);
		zelo_property *p = rounding(c, r.id, 5000);
		// Cleared last, so that a mark found after the call was made by the setter and not by the
		// setup.
		c.view->clear_marks();
		EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(p, r.value), r.result);
		EXPECT_EQ(c.sim().texts(), r.texts);
		// The tolerance is relative because the rows mix rates near 27027 with intervals near
		// 37e-6.
		EXPECT_NEAR(p->get_value(0), r.shown, r.shown * 1e-9);
		if (r.result == 1) {
			// An accepted value marks the timing group even when no command went out.
			EXPECT_TRUE(c.view->marked(0) & TAVOGROUP_SYNCHRONOUSTIMING);
		}
	}
}

// A connector that pulses a delay after each line (PROGRAMABLE from
// HSYNC) keeps its delay inside the new line: 25 us wanted, a line of
// 10 us with a 2 us pulse leaves room up to 7 us. Other connectors keep
// their delay.
TEST(tavosynctiming, a_line_interval_refits_the_delay_of_connectors_pulsing_after_each_line)
{
	struct row {
		const char *name;
		// Kind 3 is programmable and 4 trigger ready; source 4 is HSYNC and 3 VSYNC. Only the pair
		// 3 and 4 ties the pulse to each line and gets its delay refitted.
		double kind, source;
		// The line goes out before the delay that is fitted into it. A delay of 7 us and a pulse
		// of 2 us end at 9 us, one 1 us step before the next line.
		std::vector<std::string> texts;
	} rows[] = {
		{ "programmable from HSYNC", 3, 4, { "HLN 10", "OTD 7US/P1" } },
		{ "programmable from VSYNC", 3, 3, { "HLN 10" } },
		{ "trigger ready from VSYNC", 4, 3, { "HLN 10" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		lines(c, 1);
		// The simulated camera, the command object and the delay property below all start at the
		// same 25 us, so a delay command can only come from the refit.
		c.sim().add_line("value OTD 25US");
		t.OTS_P_list.set_channel_count(1);
		t.OTS_P_list.support();
		t.OTS_P_list.append_support_text("RE", "VS", "HS", "T", nullptr);
		t.OTD_P.set_channel_count(1);
		t.OTD_P.support_range(0, 1e-3, 1e-6);
		t.OTD_P.set_target_channel(1);
		t.OTD_P.set_value(25e-6);
		c.writable(c.view->array_property(0x1C0160, 0), { 1, 2, 3, 4, 5 }, r.kind);
		c.writable(c.view->array_property(0x1C0110, 0), { 1, 2, 3, 4, 6 }, r.source);
		zelo_property *delay = c.view->array_property(0x1C0140, 0);
		delay->set_attribute(0x834000);
		delay->support_range(0, 1e-3, 1e-6);
		delay->set_userset_lastvalue(25e-6, 1);
		zelo_property *period = c.view->array_property(0x1C0150, 0);
		period->set_attribute(0x834000);
		// The 2 us pulse is the lower end of this range; the test gives the period no other value.
		period->support_range(2e-6, 1e-3, 1e-6);
		zelo_property *p = rounding(c, ZELO_IDPROP_INTERNALLINEINTERVAL, 100e-6);
		EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(p, 10e-6), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
	}
}

TEST(tavosynctiming, frame_interval_by_rat_in_microseconds)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.RAT_long.support_range(1000, 1000000, 1, 33333);
	// Starts away from the expected count, since a value the command already holds is not sent
	// again.
	t.RAT_long.set_value(1000);
	zelo_property *p = rounding(c, ZELO_IDPROP_INTERNALFRAMEINTERVAL, 0.05);
	// 0.0333333 s is 33333.3 us, which goes out as 33333.
	EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(p, 0.0333333), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "RAT 33333" }));
	// The property keeps the interval as asked, not the 0.033333 s of the count sent.
	EXPECT_EQ(p->get_value(0), 0.0333333);
	// A count the camera does not take puts the old value back.
	c.sim().clear_transcript();
	// 2 s would be 2000000 counts, past the upper limit of 1000000, so it is refused before
	// anything is sent.
	EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(p, 2.0), ZELOERR_INVALIDPARAM);
	EXPECT_TRUE(c.sim().texts().empty());
	EXPECT_EQ(p->get_value(0), 0.0333333);
	// The frame rate has no such form.
	zelo_property *rate = rounding(c, ZELO_IDPROP_INTERNALFRAMERATE, 30);
	// 20 frames a second would be 50000 counts, well inside the range, yet RAT serves only the
	// interval.
	EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(rate, 20), ZELOERR_NOTSUPPORT);
}

// A rate of 20 means an interval of 0.05 s, which the command layer converts to the exposure that
// gives it; that exposure is what gets sent.
TEST(tavosynctiming, frame_rate_through_the_exposure)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.expo.frameinterval_by_exposure = 1;
	t.exposuretype_internal = 2;
	c.timing->readout = 0.01;
	// The exposure goes through the view's general setter: the properties
	// it finds are those an opened view exposes.
	c.exposure(0.001);
	ASSERT_GE(c.view->setup_default_propertyvalues(), 0);
	// Set again because the defaults have just been applied, so the test starts from 1 ms whatever
	// they left.
	c.exposure(0.001);
	t.AMD.set_value('I');
	c.sim().clear_transcript();
	double e = 0;
	// The expected exposure comes from the command layer's own conversion, so this test checks the
	// route to AET and not the formula.
	ASSERT_TRUE(t.frameinterval_to_exposure(0.05, e));
	ASSERT_GT(e, 0);
	zelo_property *rate = rounding(c, ZELO_IDPROP_INTERNALFRAMERATE, 10);
	EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(rate, 20), 1);
	ASSERT_EQ(c.sim().texts().size(), 1u);
	// Only the command name is compared; the value is checked through AET below, whatever unit the
	// text uses.
	EXPECT_EQ(c.sim().texts()[0].rfind("AET ", 0), 0u) << c.sim().texts()[0];
	EXPECT_NEAR(t.AET.get_value(), e, 1e-6);
	EXPECT_EQ(rate->get_value(0), 20);
}

namespace {

// The timing group refreshed as the engine does, attributes and values.
int refresh(timingcamera &c, int values = 1, int attributes = 1)
{
	// Passing 0 for attributes refreshes the values alone and leaves attributes and ranges a test
	// has set by hand.
	return c.view->update_properties_synchronoustiming(c.t(), values, attributes);
}

// The camera under its own internal trigger (TRIGGER SOURCE and the
// command layer agree), readout 10 ms.
void internal_trigger(timingcamera &c, bool internal = true)
{
	c.writable(c.prop(ZELO_IDPROP_TRIGGERSOURCE), { 1, 2, 3 }, internal ? 1 : 2);
	// The two layers number the external source differently: 2 in the property, 3 in the command
	// layer. Both must change together with AMD.
	c.t().set_triggersource(internal ? 1 : 3);
	c.t().AMD.set_value(internal ? 'I' : 'E');
	c.timing->readout = 0.01;
	// Has to follow the new readout, so that the command layer works from the 10 ms.
	c.t().update_framereadouttime();
}

} // namespace

// The extra 2 ms is added only in capture mode 3, giving 12 ms; the other modes, or no readable
// mode, show the plain 10 ms.
TEST(tavosynctiming, the_readout_shown_and_the_shading_calibrations_extra)
{
	struct row {
		const char *name;
		double capturemode;	// 0: CAPTURE MODE not readable
		double extra;
		double shown;
	} rows[] = {
		{ "normal capture", 1, 0.002, 0.01 },
		{ "shading calibration adds its extra readout", 3, 0.002, 0.012 },
		{ "dark calibration does not", 2, 0.002, 0.01 },
		{ "no capture mode", 0, 0.002, 0.01 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		internal_trigger(c);
		c.t().expo.shading_extra_readout = r.extra;
		if (r.capturemode > 0)
			c.writable(c.prop(ZELO_IDPROP_CAPTUREMODE), { 1, 2, 3 }, r.capturemode);
		ASSERT_EQ(refresh(c), 1);
		zelo_property *readout = c.prop(ZELO_IDPROP_TIMINGREADOUTTIME);
		EXPECT_NEAR(readout->get_value(0), r.shown, 1e-12);
		EXPECT_TRUE(readout->get_attribute() & ZPROP_ATTR_READABLE);
		EXPECT_FALSE(readout->get_attribute() & ZPROP_ATTR_WRITABLE);
	}
}

TEST(tavosynctiming, exposure_timing_by_the_models_rule)
{
	struct row {
		const char *name;
		int rule;
		bool internal;
		char smd, amd;
		int countmode;
		// Compared with the whole support list, order included. In these rows 1 is after readout,
		// 2 overlapping, 3 rolling and 5 TDI.
		std::vector<int> offered;
		int shown;
	} rows[] = {
		{ "plain rule, internal: overlapping", 0, true, 'N', 'I', 0, { 1, 2 }, 2 },
		{ "plain rule, external edge: after readout", 0, false, 'N', 'E', 0, { 1, 2 }, 1 },
		{ "plain rule, start trigger overlaps", 0, false, 'N', 'S', 0, { 1, 2 }, 2 },
		{ "TDI", 4, true, 'N', 'I', 0, { 5 }, 5 },
		{ "rolling", 7, true, 'N', 'I', 0, { 3 }, 3 },
		{ "counted frames while double scanning", 8, true, 'D', 'I', 2, { 1, 2 }, 2 },
		{ "counted frames of one kind", 8, true, 'D', 'I', 1, { 1 }, 1 },
		{ "overlapping under the internal trigger only", 12, false, 'N', 'E', 0, { 1, 2 }, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		internal_trigger(c, r.internal);
		TAVO_COMMAND &t = c.t();
		t.exposuretiming = r.rule;
		t.expo.exposure_count_mode = r.countmode;
		t.SMD.support("NDA");
		t.SMD.set_value(r.smd);
		// Comes after internal_trigger, which has already put AMD at 'I' or 'E'; the row's letter,
		// such as 'S', must be the last one set.
		t.AMD.support("IES");
		t.AMD.set_value(r.amd);
		ASSERT_EQ(refresh(c), 1);
		zelo_property *timing = c.prop(ZELO_IDPROP_TIMINGEXPOSURE);
		EXPECT_EQ(std::vector<int>(timing->get_supportlist(), timing->get_supportlist() + timing->get_supportcount()),
			  r.offered);
		EXPECT_EQ(timing->get_value(0), r.shown);
	}
}

TEST(tavosynctiming, the_frame_interval_reaches_the_grabber_under_the_internal_trigger)
{
	struct row {
		const char *name;
		bool viewinternal, camerainternal;
		bool grabbercall;
		int effective;
	} rows[] = {
		{ "internal", true, true, true, 1 },
		{ "external", false, false, false, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		internal_trigger(c, r.camerainternal);
		c.timing->exposure = 0.005;
		c.timing->blanking = 0.001;
		c.timing->ranged = true;	// the frame properties are declared from the exposure range
		c.timing->rangemin = 0.001;
		c.timing->rangemax = 1;
		c.timing->rangestep = 1e-6;
		double f = 0;
		// Under the external trigger the command layer may have no interval to give, so failure is
		// accepted there; f is used only in the internal row.
		ASSERT_TRUE(c.t().get_frameinterval(f) || !r.camerainternal);
		// No real interval is negative, so a -1 still there after the refresh shows that the
		// grabber was not called.
		c.grab->interval_now = -1;
		ASSERT_EQ(refresh(c), 1);
		zelo_property *interval = c.prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
		zelo_property *rate = c.prop(ZELO_IDPROP_INTERNALFRAMERATE);
		if (r.grabbercall) {
			EXPECT_NEAR(c.grab->interval_now, f, 1e-12);
			EXPECT_NEAR(interval->get_value(0), f, 1e-12);
			EXPECT_NEAR(rate->get_value(0), 1 / f, 1e-9);
		} else {
			EXPECT_EQ(c.grab->interval_now, -1);
		}
		EXPECT_EQ((interval->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0, r.effective == 1);
	}
}

TEST(tavosynctiming, frame_skip_and_the_global_exposure_delay_on_opening)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	internal_trigger(c);
	TAVO_COMMAND &t = c.t();
	t.FSN.support_range(0, 8, 1, 0);
	t.FSN.set_value(0);
	// Competes with the command's own default of 0. As 2 lies within 0 to 8, it becomes the
	// property's default.
	t.expo.default_frameskip = 2;
	timingcamera::letters(t.ATG, "FO", 'F');
	t.expo.globalexposure_kind = 1;
	// The refresh runs between opening(1) and opening(0), and the frame skip then takes its
	// default of 2 as its value, although FSN stood at 0.
	c.view->opening(1);
	ASSERT_EQ(refresh(c), 1);
	c.view->opening(0);
	zelo_property *skip = c.prop(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER);
	EXPECT_EQ(skip->get_valuedefault(), 2);
	EXPECT_EQ(skip->get_value(0), 2);
	EXPECT_TRUE(skip->get_attribute() & ZPROP_ATTR_WRITABLE);
	zelo_property *delay = c.prop(ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY);
	EXPECT_EQ(delay->get_valuemin(), 0);
	// The longest delay offered equals the 10 ms readout.
	EXPECT_NEAR(delay->get_valuemax(), 0.01, 1e-12);
	// A default the command does not take gives way to its own.
	timingcamera d;
	ASSERT_TRUE(d.owner);
	internal_trigger(d);
	// Here 2 is above the maximum of 1, so the default falls back to the command's 0.
	d.t().FSN.support_range(0, 1, 1, 0);
	d.t().expo.default_frameskip = 2;
	ASSERT_EQ(refresh(d), 1);
	EXPECT_EQ(d.prop(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER)->get_valuedefault(), 0);
}

// The values the timing group makes of the readout (10 ms) and the invalid
// exposure period (3 ms): the global exposure delay by the scan-mode type,
// the invalid period by the model, and the integration output's mode.
TEST(tavosynctiming, values_made_of_the_readout_and_the_invalid_period)
{
	struct row {
		const char *name;
		int id;
		std::function<void(timingcamera &)> setup;
		double shown;
	} rows[] = {
		{ "global delay: readout and invalid period", ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY,
		  [](timingcamera &c) { c.t().sensorkind = 32; }, 0.013 },
		{ "global delay: the invalid period under a global exposure", ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY,
		  [](timingcamera &c) {
			  c.t().sensorkind = 32;
			  timingcamera::letters(c.t().ATG, "FO", 'O');
			  // Replaces the internal trigger set up for all rows; with ATG at 'O' and the
			  // properties below, the readout drops out and only the 3 ms remain.
			  internal_trigger(c, false);
			  c.writable(c.prop(ZELO_IDPROP_TRIGGERMODE), { 1 }, 1);
			  c.writable(c.prop(ZELO_IDPROP_TRIGGERACTIVE), { 1, 2 }, 1);
			  c.writable(c.prop(ZELO_IDPROP_SENSORMODE), { 1 }, 1);
		  },
		  0.003 },
		{ "global delay: the readout with ATG off", ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY,
		  [](timingcamera &c) {
			  c.t().sensorkind = 31;
			  timingcamera::letters(c.t().ATG, "FO", 'F');
		  },
		  0.01 },
		{ "global delay of the rolling readout", ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY,
		  [](timingcamera &c) {
			  // Under this scheme ASH decides: 'R' gives 10 ms plus 3 ms, 'G' the 3 ms alone.
			  c.t().expo.readout_scheme = 15;
			  timingcamera::letters(c.t().ASH, "RG", 'R');
		  },
		  0.013 },
		{ "global delay of the global shutter", ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY,
		  [](timingcamera &c) {
			  c.t().expo.readout_scheme = 15;
			  timingcamera::letters(c.t().ASH, "RG", 'G');
		  },
		  0.003 },
		{ "invalid period: the readout beyond the exposure", ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD,
		  [](timingcamera &c) {
			  c.t().cameramodel = 97;
			  // 10 ms of readout less 4 ms of exposure gives 6 ms; the 3 ms the timing reports is
			  // not used for this model.
			  c.exposure(0.004);
		  },
		  0.006 },
		{ "invalid period: none with ATG on", ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD,
		  [](timingcamera &c) {
			  c.t().cameramodel = 97;
			  timingcamera::letters(c.t().ATG, "FO", 'O');
			  c.exposure(0.004);
		  },
		  0 },
		{ "invalid period of a TDI timing: the readout", ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD,
		  [](timingcamera &c) {
			  c.t().expo.tdi_line_time = 1e-5;
			  // Set by hand because the refresh in this test leaves attributes alone.
			  c.prop(ZELO_IDPROP_TIMINGREADOUTTIME)->set_attribute(0x14000);
		  },
		  0.01 },
		{ "integration output under the internal trigger", ZELO_IDPROP_TIMINGINTEGOUT,
		  [](timingcamera &c) {
			  c.t().cameramodel = 58;
			  c.t().expo.integout_extra_modes = 1;
		  },
		  3 },
		{ "integration output without its extra modes", ZELO_IDPROP_TIMINGINTEGOUT,
		  [](timingcamera &c) { c.t().cameramodel = 58; }, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		internal_trigger(c);
		c.timing->invalid = 0.003;
		// Runs after the common trigger and timing values, so a row can replace them.
		r.setup(c);
		zelo_property *p = c.prop(r.id);
		p->set_attribute(0x14000);
		p->support_range(0, 10);
		// No row expects -1, so a value the refresh fails to write cannot pass by chance.
		p->set_value(-1, 0, 1);
		ASSERT_EQ(refresh(c, 1, 0), 1);
		EXPECT_NEAR(p->get_value(0), r.shown, 1e-12);
	}
}
