// The TAVO view's exposure setter over the simulated camera: what each
// exposure command type sends and in which order, the per-colour ratios,
// EXPOSURE TIME CONTROL, and the writes refused before anything is sent.
#include "timingcamera.h"

#include <algorithm>

using tavotest::timingcamera;

namespace {

// The top bit of the id turns a write into one of a colour ratio, with the channel in the low
// digits: RATIO | 2 writes the ratio of channel 2. The cast is there because 0x80000000 does not
// fit a signed int.
enum { RATIO = (int)0x80000000 };

// std::to_string keeps six decimals, so 0.02 becomes "0.020000", and a difference below a
// millionth of a second does not show in the comparison.
std::string exactly(double v)
{
	return std::to_string(v);
}

} // namespace

// Each row gets its own camera, sets the internal exposure type, runs its setup and writes one
// exposure. The whole list of texts is compared, so a command too many or in another order fails
// as well as a missing one.
TEST(tavoexposure, each_command_type_sends_its_commands)
{
	struct row {
		const char *name;
		int type;		// the model's internal exposure type
		double value;
		std::function<void(timingcamera &)> setup;
		int result;
		std::vector<std::string> texts;
	} rows[] = {
		{ "frame blanking 0: shutter first", 4, 0.0002,
		  [](timingcamera &c) { c.timing->fbl = 0, c.timing->sht = 20; }, 1, { "SHT 20", "NMD S" } },
		{ "frame blanking 3", 4, 0.003,
		  [](timingcamera &c) {
			  // The counts the test timing object answers for the exposure. The "not convertible"
			  // row leaves them alone and gets ZELOERR_UNREACH.
			  c.timing->fbl = 3, c.timing->sht = 0;
			  // With the ready rule off FBL goes out at once; with it on, a view that is not ready
			  // keeps the count pending, as the next test shows.
			  c.t().set_fbl_when_ready(0);
		  },
		  1, { "FBL 3", "NMD F" } },
		{ "frame blanking 1 without shutter", 4, 0.001, [](timingcamera &c) { c.timing->fbl = 1, c.timing->sht = 0; },
		  1, { "NMD N" } },
		{ "not convertible", 4, 0.001, nullptr, ZELOERR_UNREACH, {} },
		{ "microseconds by the raw text", 14, 0.0123456789, nullptr, 1, { "RAT 12345" } },
		{ "not supported", 25, 0.01, nullptr, ZELOERR_NOTSUPPORT, {} },
		{ "no rule", 15 + 100, 0.01, nullptr, ZELOERR_NOTIMPLEMENT, {} },
		{ "direct time", 2, 0.25, nullptr, 1, { "AET 250MS" } },
		{ "frame blanking count", 5, 0.004, nullptr, 1, { "FBL 4" } },
		{ "electronic shutter from the line branch", 18, 1e-5,
		  [](timingcamera &c) { timingcamera::counts(c.t().EST, 1, 1000, 7); }, 1, { "EST 2" } },
		{ "line periods of a whole count", 19, 123e-6,	// 123.00000000000001 periods in doubles
		  [](timingcamera &c) {
			  // At 1 MHz one count is 1 us. A plain round up of 123.00000000000001 would send 124,
			  // so the conversion has to absorb the error of the doubles.
			  c.t().baseclock = 1e6;
			  timingcamera::letters(c.t().SMD, "NB", 'B');
		  },
		  1, { "HLN 123" } },
		{ "stage lines over the binning", 8, 0.0128,
		  [](timingcamera &c) {
			  // 12.8 ms spread over 64 stages is 200 us a line, hence HLN 200.
			  c.t().expo.tdi_stages = 64;
			  c.t().SMD.set_value('N');
		  },
		  1, { "HLN 200" } },
		{ "multigate: the gate's width", 30, 80e-6,
		  [](timingcamera &c) {
			  TAVO_COMMAND &t = c.t();
			  // The width is counted in units of 0.1 us: 80 us / 1e-7 = 800. Both bases are zero,
			  // so nothing is taken off the count.
			  t.us_unit = 1e-7;
			  t.uso_base = t.usw_base = 0;
			  timingcamera::counts(t.USO, 0, 1499, 0);
			  timingcamera::counts(t.USW, 1, 1500, 100);
			  t.multigate_delay = 0;
			  t.multigate_width = 100;
			  // The simulated camera holds the same delay and width as the command state. The
			  // delay stays at 0, and only the width is expected to be sent.
			  c.sim().set_value("USO", "0");
			  c.sim().set_value("USW", "100");
		  },
		  1, { "USW 800" } },
		{ "multigate without a width command", 30, 80e-6, nullptr, ZELOERR_NOTSUPPORT, {} },
		{ "no stage line to spread over", 8, 0.0128,
		  [](timingcamera &c) {
			  // With no stages there is nothing to divide the exposure by; the write must fail
			  // before any text goes out.
			  c.t().expo.tdi_stages = 0;
			  c.t().SMD.set_value('N');
		  },
		  ZELOERR_UNREACH, {} },
		{ "shutter after the stacked scan mode", 6, 0.0002,
		  [](timingcamera &c) {
			  // The scan mode and SPX are only stacked here, not sent. The exposure write has to
			  // flush them ahead of its own SHT and NMD.
			  timingcamera::letters(c.t().SMD, "NSB", 'S');
			  timingcamera::counts(c.t().SPX, 1, 4, 2);
			  c.view->_stack_char(&c.t().SMD, 'N');
			  c.view->_stack_long(&c.t().SPX, 1);
		  },
		  1, { "SMD N", "SPX 1", "SHT 20", "NMD S" } },
		{ "electronic shutter", 7, 0.0002, nullptr, 1, { "EST 20" } },
		{ "frame readouts, rounded up", 11, 0.025,
		  [](timingcamera &c) {
			  // 25 ms over a 10 ms readout is 2.5 frames, which is sent as 3.
			  c.t().AET_long.support_range(1, 100, 1, 1);
			  c.t().framereadouttime = 0.01;
		  },
		  1, { "AET 3" } },
		{ "shutter register by the raw text", 13, 0.0002, nullptr, 1, { "!TGW 0x1A,0x0014" } },
		{ "electronic shutter outside the line letters", 19, 1e-5,
		  [](timingcamera &c) {
			  // The loop sets only the internal type. The external one is made equal, so type 19
			  // applies whichever of the two the letter 'E' selects.
			  c.t().exposuretype_external = 19;
			  c.t().AMD.set_value('E');
			  timingcamera::counts(c.t().EST, 1, 1000, 7);
		  },
		  1, { "EST 2" } },
		{ "per-colour shutters under the internal trigger", 23, 0.001, nullptr, 1, { "MST 100,100,100", "NMD S" } },
		{ "line periods over the sensor height", 28, 0.0205,
		  [](timingcamera &c) {
			  // 20.5 ms over 2048 lines is about 10.01 us, just above 10 counts of 1 us, so it
			  // rounds up to 11.
			  c.t().baseclock = 1e6;
			  c.t().setup_dimension(2048, 2048);
		  },
		  1, { "HLN 11" } },
		{ "extended line periods", 32, 0.0205,
		  [](timingcamera &c) {
			  c.t().baseclock = 1e6;
			  c.t().setup_dimension(2048, 2048);
			  c.t().exposuretype_external = 32;
			  timingcamera::letters(c.t().AMD, "IEX", 'X');
			  timingcamera::counts(c.t().HLX, 1, 100000, 100);
		  },
		  1, { "HLX 11" } },
		{ "direct time held in the range", 31, 5,
		  [](timingcamera &c) {
			  // The 5 s asked lie above the maximum of 1 s, so the maximum is sent and the write
			  // still succeeds.
			  c.timing->ranged = true;
			  c.timing->rangemin = 0.001;
			  c.timing->rangemax = 1;
			  c.timing->rangestep = 0.001;
		  },
		  1, { "AET 1000MS" } },
		{ "frames counted by the view in the double scan", 33, 0.2,
		  [](timingcamera &c) { timingcamera::letters(c.t().SMD, "ND", 'D'); }, 1, {} },
		{ "direct time outside the double scan", 34, 0.2,
		  [](timingcamera &c) { timingcamera::letters(c.t().SMD, "ND", 'N'); }, 1, { "AET 200MS" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.t().exposuretype_internal = r.type;
		if (r.setup)
			r.setup(c);
		zelo_property *p = c.exposure(0.01, r.type == 23);
		// Type 23 sends one shutter per colour; ratios of 1 make the three counts equal, 100 each
		// for 1 ms.
		for (int ch = 1; r.type == 23 && ch <= 3; ch++)
			p->set_ratio(1, ch, 1);
		// The mask drops the property number and keeps the ratio bit, the view index and the
		// channel digit, the parts of an id that the setter is given in these tests.
		EXPECT_EQ(c.view->set_propertyvalue_exposure(p, ZELO_IDPROP_EXPOSURETIME & 0x8F00000F, r.value), r.result);
		EXPECT_EQ(c.sim().texts(), r.texts);
	}
}

TEST(tavoexposure, frame_blanking_waits_for_a_ready_view_with_the_ready_rule)
{
	for (int busy : { 0, 1 }) {
		SCOPED_TRACE(busy);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.t().exposuretype_internal = 4;
		c.t().set_fbl_when_ready(1);
		c.timing->fbl = 3;
		c.timing->sht = 0;
		c.view->busy = busy;
		int status = 0;
		// The status is read before the write because it decides which outcome is expected: an
		// idle view may or may not count as ready.
		ASSERT_GE(c.view->getvalue_status(status, 1), 0);
		zelo_property *p = c.exposure(0.01);
		EXPECT_EQ(c.view->set_propertyvalue_exposure(p, 0, 0.003), 1);
		const bool now = status == ZELOCAP_STATUS_BUSY || status == ZELOCAP_STATUS_READY;
		if (now) {
			EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "FBL 3", "NMD F" }));
		} else {
			EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "NMD F" }));
			// The count that was held back must survive as a pending value of 3, otherwise the
			// blanking would be lost while NMD F is already in force.
			EXPECT_TRUE(c.t().FBL.is_pending());
			EXPECT_EQ(c.t().FBL.get_stackvalue(), 3);
		}
		// A capturing view must take the immediate branch, so at least one pass is certain to
		// check it.
		if (busy) {
			EXPECT_TRUE(now);
		}
	}
}

TEST(tavoexposure, the_grabber_pulse_is_the_exposure)
{
	for (int internal : { 1, 0 }) {
		SCOPED_TRACE(internal);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.t().set_grabber_pulse_exposure(1);
		zelo_property *source = c.prop(ZELO_IDPROP_TRIGGERSOURCE);
		source->set_attribute(0x30000);
		source->set_value(internal ? 1 : 2);
		// Setting up the trigger source may leave marks of its own; clearing them leaves only
		// those made by the exposure write.
		c.view->clear_marks();
		zelo_property *p = c.exposure(0.01);
		EXPECT_EQ(c.view->set_propertyvalue_exposure(p, 0, 0.02), 1);
		EXPECT_TRUE(c.sim().texts().empty());
		EXPECT_EQ(c.grab->calls, std::vector<std::string>({ "period " + exactly(0.02) }));
		// Only under source 1 does the new pulse period also mark the synchronous timing for a
		// refresh.
		EXPECT_EQ((c.view->marked(0) & TAVOGROUP_SYNCHRONOUSTIMING) != 0, internal != 0);
		EXPECT_EQ(c.t().triggerperiod, 0.02);
	}
	// A refusal of the grabber is returned before the camera hears anything.
	timingcamera d;
	ASSERT_TRUE(d.owner);
	d.t().set_grabber_pulse_exposure(1);
	d.grab->period_result = ZELOERR_NOTSUPPORT;
	EXPECT_EQ(d.view->set_propertyvalue_exposure(d.exposure(0.01), 0, 0.02), ZELOERR_NOTSUPPORT);
	// The period is stored only after the grabber has accepted it, so a refusal leaves the old
	// value of 0.
	EXPECT_EQ(d.t().triggerperiod, 0);
}

// 1 ms is 100 counts, and a ratio of 0.5 on channel 2 makes that colour 50. The external form
// sends all three colours, the unchanged ones too; MST carries them in one text.
TEST(tavoexposure, a_colour_ratio_goes_by_colour_under_external_trigger_and_by_mst_under_internal)
{
	struct row {
		const char *name;
		char amd;
		int mst_always;
		std::vector<std::string> texts;
	} rows[] = {
		{ "external", 'E', 0, { "SHT 100/R", "SHT 50/G", "SHT 100/B" } },
		{ "internal", 'I', 0, { "MST 100,50,100" } },
		{ "external, always MST", 'E', 1, { "MST 100,50,100" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.t().AMD.set_value(r.amd);
		c.t().set_mst_always(r.mst_always);
		zelo_property *p = c.exposure(0.001, true);
		for (int ch = 1; ch <= 3; ch++)
			p->set_ratio(1, ch, 1);
		EXPECT_EQ(c.view->set_propertyvalue_exposure(p, RATIO | 2, 0.5), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(p->get_ratio(2), 0.5);
		EXPECT_EQ(p->get_ratio(1), 1);
		// The state remembers which form went out last; a single text in the row means it was MST.
		EXPECT_EQ(c.t().expo.mst_last_used, r.texts.size() == 1 ? 1 : 0);
	}
}

// View 1 is the one row that succeeds: a normal mode read as split view accepts it, while view 2
// is refused for want of a copy of its own.
TEST(tavoexposure, writes_refused_before_anything_is_sent)
{
	struct row {
		const char *name;
		int id;
		double value;
		uint32_t attribute;
		int normal_as_split;
		int result;
	} rows[] = {
		{ "negative ratio", RATIO | 1, -0.5, 0x930000, 0, ZELOERR_INVALIDPARAM },
		{ "ratio without ratios", RATIO | 1, 0.5, 0x830000, 0, ZELOERR_NOTWRITABLE },
		{ "view 2 without per-view copies", 0x02000000, 0.01, 0x830000, 1, ZELOERR_NOTWRITABLE },
		{ "view 1 of a normal mode read as split view", 0x01000000, 0.02, 0x830000, 1, 1 },
		{ "not writable", 0, 0.01, 0x810000, 0, ZELOERR_NOTWRITABLE },
		{ "outside the range without rounding", 0, 11, 0x30000, 0, ZELOERR_INVALIDPARAM },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.t().exposuretype_internal = 2;
		if (r.normal_as_split)
			c.t().splitviewflags |= SPLITVIEWFLAGS_NORMAL_AS_SPLIT;
		zelo_property *p = c.exposure(0.01, (r.attribute & 0x100000) != 0);
		// This replaces the whole attribute. 0x20000 is the write bit, missing from 0x810000, and
		// 0x100000 goes with the colour ratios.
		p->set_attribute((int)r.attribute);
		p->support_range(0, 10);
		EXPECT_EQ(c.view->set_propertyvalue_exposure(p, r.id, r.value), r.result);
		EXPECT_EQ(c.sim().texts().size(), r.result == 1 ? 1u : 0u);
	}
}

// Switching the control sends a single NMD text and no FBL or SHT. Only type 4 looks at the
// blanking count, so type 2 answers NMD S even with a count of 3.
TEST(tavoexposure, exposure_control_off_sends_nmd_n_whatever_the_exposure)
{
	struct row {
		const char *name;
		int type;
		int value;
		int fbl, sht;
		const char *text;
	} rows[] = {
		{ "off", 4, 1, 3, 0, "NMD N" },
		{ "normal with frame blanking", 4, 2, 3, 0, "NMD F" },
		{ "normal without frame blanking", 4, 2, 0, 20, "NMD S" },
		{ "normal on another type", 2, 2, 3, 0, "NMD S" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.t().exposuretype_internal = r.type;
		// The mode starts at 'T', which no row expects, so each expected letter is a real change.
		timingcamera::letters(c.t().NMD, "NSFT", 'T');
		c.t().DCE.reset_support();
		c.t().DCE.set_support(0);
		c.timing->fbl = r.fbl;
		c.timing->sht = r.sht;
		c.exposure(0.01)->set_userset_lastvalue(0.003, 1);
		zelo_property *control = c.prop(ZELO_IDPROP_EXPOSURETIMECONTROL);
		control->set_attribute(0x30000);
		const int offered[2] = { 1, 2 };
		control->support_modearray(offered, 2);
		EXPECT_EQ(c.view->set_propertyvalue_exposure(control, 0, r.value), 1);
		EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ r.text }));
		EXPECT_EQ(control->get_value(0), r.value);
	}
}

namespace {

// Hands the time back unchanged, so the number in a WET or AET text is the time asked: 0.2 s gives
// 200MS.
struct viewtiming : tavotest::testtiming
{
	int exposuretime_to_aet_vw(const TAVO_COMMAND &, double t, int, double &aet) const override
	{
		aet = t;
		return TIMING_OK;
	}
};

} // namespace

// The light-sheet halves (top and bottom WET) by the view or channel the
// write names, the dual light sheet's pair, a single sheet's AET, and the
// per-view AET of the view named.
TEST(tavoexposure, light_sheet_halves_and_per_view_times)
{
	enum { SPLIT = 14, DUAL = 16 };
	struct row {
		const char *name;
		int type;
		char amd;
		int sensormode;		// 0: SENSOR MODE not read
		bool views;		// NUMBER OF VIEW readable
		int swapped;
		int id;			// view index << 24 | colour channel
		std::vector<std::string> texts;
		double shown;		// EXPOSURE TIME after (-1: not looked at)
		const char *refused = nullptr;	// a text the camera refuses
	} rows[] = {
		{ "split view, both halves", 37, 'W', SPLIT, true, 0, 0, { "WET 200MS/T", "WET 200MS/B" }, 0.05 },
		{ "split view 1 is the top", 37, 'W', SPLIT, true, 0, 0x01000000, { "WET 200MS/T" }, 0.05 },
		{ "split view 1 is the bottom when swapped", 37, 'W', SPLIT, true, 1, 0x01000000, { "WET 200MS/B" }, 0.05 },
		{ "split view by the channel", 37, 'W', SPLIT, false, 0, 2, { "WET 200MS/B" }, -1 },
		{ "dual light sheet: the value itself on both", 37, 'D', DUAL, false, 0, 0, { "WET 200MS/T", "WET 200MS/B" },
		  0.05 },
		{ "a single sheet", 37, 'L', 0, false, 0, 0, { "AET 200MS" }, 0.05 },
		{ "the second view's own time", 44, 'N', 0, false, 0, 0x02000000, { "AET 200MS/2" }, 0.05 },
		// A refused half is sent its earlier time again; the half the
		// camera took keeps the new one.
		{ "a refused bottom half", 37, 'W', SPLIT, true, 0, 0, { "WET 200MS/T", "WET 200MS/B", "WET 40MS/B" }, -1,
		  "WET 200MS/B" },
		{ "a refused top half", 37, 'W', SPLIT, true, 0, 0, { "WET 200MS/T", "WET 30MS/T" }, -1, "WET 200MS/T" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		viewtiming *timing = new viewtiming;
		// The command state's earlier timing object is freed before the new one takes its place;
		// the settings below go through the local pointer.
		delete t.timinginfo;
		t.timinginfo = timing;
		// Differs from the 0.2 s written on purpose: EXPOSURE TIME must afterwards show what the
		// timing reports, not an echo of the request.
		timing->exposure = 0.05;
		t.cameramodel = 115;
		t.channel_count = 0;
		timingcamera::letters(t.AMD, "NIEWLD", r.amd);
		t.exposuretype_internal = t.exposuretype_external = r.type;
		t.expo.wet_halves_swapped = (uint8_t)r.swapped;
		t.WET_T.support_range(1e-5, 10, 1e-5);
		t.WET_B.support_range(1e-5, 10, 1e-5);
		t.AET_ch.support_range(1e-5, 10, 1e-5);
		t.AET_ch.set_channel_count(2);
		t.AET_ch.set_allchannels(1);
		c.sim().add_line("value AET 10MS");
		if (r.sensormode != 0)
			c.writable(c.prop(ZELO_IDPROP_SENSORMODE), { 1, r.sensormode }, r.sensormode);
		if (r.views)
			c.writable(c.prop(ZELO_IDPROP_NUMBEROFVIEW), { 1, 2 }, 2);
		zelo_property *p = c.exposure(0.01);
		p->add_attribute(0x8000);
		// Without a readable NUMBER OF VIEW the half is named by the colour channel, so the
		// property needs channels: 2 is the bottom.
		if (!r.views)
			p->support_channel(3);
		if (r.refused != nullptr) {
			// The earlier times differ for the two halves, so the restoring text shows which one
			// was put back: 30MS on top, 40MS at the bottom.
			t.WET_T.set_value(0.03);
			t.WET_B.set_value(0.04);
			c.sim().add_script(r.refused, "E1|E1|E1|E1|E1|E1");
		}
		const int answer = c.view->set_propertyvalue_exposure(p, r.id, 0.2);
		if (r.refused != nullptr)
			EXPECT_LT(answer, 0);
		else
			EXPECT_EQ(answer, 1);
		std::vector<std::string> texts = c.sim().texts();
		// Only neighbouring duplicates are merged, so the order of the texts is still checked, but
		// a text sent twice in a row goes unnoticed in every row.
		texts.erase(std::unique(texts.begin(), texts.end()), texts.end());	// the retries of a refused text
		EXPECT_EQ(texts, r.texts);
		if (r.shown >= 0) {
			EXPECT_EQ(p->get_value(0), r.shown);
		}
	}
}
