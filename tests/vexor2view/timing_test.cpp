// The gen-2 view's exposure and line timing, sensor mode and binning over
// the simulated line: the line rate rounded down to the SS step, an
// exposure write whose exchange fails, the value queries by option, the
// K4369 exposure by mode and trigger, the commands of a sensor-mode change
// and the K4369 mode-change reset, the lines per frame in effect from the
// opening, and the commands of the K4369 sensor-mode writes.
#include "vexor2fixture.h"

#include "zeloerr.h"

using namespace vexor2test;

namespace {

enum : int {
	EXPOSURETIME = 0x001F0110,
	LINERATE = 0x00403830,
	SENSORMODE = 0x00400210,
	BUNDLEHEIGHT = 0x00400250,
	BINNING = 0x00401110,
	TRIGGERENABLEACTIVE = 0x00100410,
	TRIGGERSOURCE = 0x00100110,
	TRIGGERACTIVE = 0x00100120,
};

// A property the test writes through its group: readable, writable, any
// value between min and max.
zelo_property *writable(viewvexor2cmd &view, int id, double value, double min, double max)
{
	put(view, id, value);
	zelo_property *p = view.vexor2_property(id);
	p->add_attribute(ZPROP_ATTR_WRITABLE);
	p->support_range(min, max);
	return p;
}

} // namespace

TEST(vexor2timing, line_rate_goes_down_to_the_step)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	cmd2_xSS *ss = view->command_table.SS;
	ss->support_range_speed(100, 20000, 10, 1000);
	ss->set_value_mode(1);
	zelo_property *rate = writable(*view, LINERATE, 1000, 1, 1e6);
	EXPECT_EQ(1, view->set_propertyvalue_synchronoustiming(rate, 1234.5));
	EXPECT_EQ((std::vector<std::string>{ "SS1230.0" }), line.camera.texts());
	EXPECT_EQ(1230, rate->get_value(0));
	// Refused by the camera: the code, and the property keeps its value.
	line.camera.set_nak("SS", -1);
	EXPECT_GT(0, view->set_propertyvalue_synchronoustiming(rate, 2000));
	EXPECT_EQ(1230, rate->get_value(0));
}

TEST(vexor2timing, a_failed_exposure_write_answers_its_code)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	ASSERT_NE(1, view->get_sensormode()); // not area: SS carries the exposure
	view->command_table.SS->set_value_mode(1);
	zelo_property *exposure = writable(*view, EXPOSURETIME, 0.001, 1e-6, 10);
	line.camera.set_nak("SS", -1);
	EXPECT_GT(0, view->set_propertyvalue_exposure(exposure, 0, 0.015));
	EXPECT_EQ(0.001, exposure->get_value(0));
	line.camera.set_nak("SS", 0);
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->set_propertyvalue_exposure(exposure, 0, 0.015));
	EXPECT_EQ((std::vector<std::string>{ "SS10000.0" }), line.camera.texts());
	double actual = 0;
	ASSERT_TRUE(view->command_table.get_exposure(actual));
	EXPECT_EQ(actual, exposure->get_value(0));
}

TEST(vexor2timing, queries_step_in_the_property_s_own_values)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	const VEXOR2_COMMAND &t = view->command_table;
	// Two neighbouring exposures of the camera.
	double hi = 0.015;
	ASSERT_TRUE(t.query_exposure(hi, 0));
	double lo = hi, longer = hi;
	ASSERT_TRUE(t.query_exposure(lo, -1));
	ASSERT_TRUE(t.query_exposure(longer, 1));
	ASSERT_LT(lo, hi);
	ASSERT_GT(longer, hi);

	double v = (lo + hi) / 2;
	EXPECT_EQ(1, view->on_query_propertyvalue_exposuretime(v, (int)0x80000000));
	EXPECT_EQ(hi, v); // halfway: the upper one
	v = hi;
	EXPECT_EQ(1, view->on_query_propertyvalue_exposuretime(v, (int)0xFF000000));
	EXPECT_EQ(lo, v); // the previous value is one step shorter
	v = hi;
	EXPECT_EQ(1, view->on_query_propertyvalue_exposuretime(v, (int)0x01000000));
	EXPECT_EQ(longer, v);
	v = -1;
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, view->on_query_propertyvalue_exposuretime(v, 0));

	// The next line rate is one step higher.
	double r = 1000;
	ASSERT_TRUE(t.query_linerate(r, 0));
	double next = r;
	EXPECT_EQ(1, view->on_query_propertyvalue_internallinerate(next, (int)0x01000000));
	EXPECT_GT(next, r);
	double back = next;
	EXPECT_EQ(1, view->on_query_propertyvalue_internallinerate(back, (int)0xFF000000));
	EXPECT_EQ(r, back);
}

TEST(vexor2timing, K4369_exposure_by_mode_and_trigger)
{
	// The K4369 cameras: AE in area mode with the rate AQ reads back, TE
	// under an edge trigger (with the line delay when it is on), the time
	// SS otherwise; the exposure then reads what the camera took.
	const struct {
		const char *name;
		int sensormode, gm, tr, triggeractive, df;
		const char *aq;
		double exposure;
		std::vector<std::string> sent;
		double readback;
	} rows[] = {
		{ "area: AE, then the rate AQ reports", 1, 8, 0, 1, 0, "333.4", 0.003, { "AE333.333", "AQ" }, 1 / 333.4 },
		{ "area: an AQ without a number keeps the rate sent", 1, 8, 0, 1, 0, "x", 0.003, { "AE333.333", "AQ" },
		  1 / 333.333 },
		{ "line, edge trigger: TE", 3, 0, 2, 1, 0, "", 0.002, { "TE500.0" }, 0.002 },
		{ "line, edge trigger, line delay on: TE takes the delay too", 3, 0, 2, 1, 1, "", 0.001,
		  { "TE912.408" }, 1 / 912.408 - 15 * 10 * 6.4e-7 },
		{ "line, sync readout: the time SS", 3, 0, 1, 3, 0, "", 0.002, { "SS500.0" }, 1 / 10000.0 },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		vexor2line line("K4369-JQ98803", LINE, "0.02.00");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		VEXOR2_COMMAND &t = view->command_table;
		t.GM->set_value(r.gm);
		t.TR->set_value(r.tr);
		t.DF->set_value(r.df);
		t.LD->set_values(10, 0);
		put(*view, SENSORMODE, r.sensormode);
		put(*view, TRIGGERSOURCE, r.tr != 0 ? 2 : 1);
		put(*view, TRIGGERACTIVE, r.triggeractive);
		line.camera.set_report("AQ", r.aq);
		zelo_property *exposure = writable(*view, EXPOSURETIME, 0.01, 1e-6, 10);
		line.camera.clear_transcript();
		EXPECT_EQ(1, view->set_propertyvalue_exposure(exposure, 0, r.exposure));
		EXPECT_EQ(r.sent, line.camera.texts());
		EXPECT_NEAR(r.readback, exposure->get_value(0), 1e-9);
	}
}

TEST(vexor2sensormode, mode_changes_send_binning_and_GM)
{
	struct row {
		const char *model;
		std::vector<std::string> area; // from TDI, binning 2
		const char *period;             // half the sensor's lines in the user's exposure
	} rows[] = {
		{ "K59952-321", { "BG1,1", "GM8" }, "SS5000.0" },
		{ "K49235-501", { "BG1", "GM8" }, "SS3666.666" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		vexor2line line(r.model);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		VEXOR2_COMMAND &t = view->command_table;
		if (viewvexor2cmd::present(t.BG1))
			t.BG1->set_value(2);
		else
			t.BG2->set_values(2, 2);
		ASSERT_EQ(4, value(*view, SENSORMODE));
		EXPECT_EQ(1, view->set_propertyvalue(SENSORMODE, 1, 0, 0));
		EXPECT_EQ(r.area, line.camera.texts());
		EXPECT_EQ(1, value(*view, SENSORMODE));
		// Back to TDI with the start trigger: GM 18, then the user's binning.
		line.camera.clear_transcript();
		put(*view, TRIGGERENABLEACTIVE, 4);
		view->vexor2_property(BINNING)->set_userset_lastvalue(2, 1);
		view->vexor2_property(EXPOSURETIME)->set_userset_lastvalue(0.015, 1);
		EXPECT_EQ(1, view->set_propertyvalue(SENSORMODE, 4, 0, 0));
		// The line period follows the binning.
		std::vector<std::string> tdi = { "GM18", viewvexor2cmd::present(t.BG1) ? "BG2" : "BG2,2", r.period };
		EXPECT_EQ(tdi, line.camera.texts());
	}
}

TEST(vexor2sensormode, GM_18_reads_as_TDI_and_a_refused_GM_keeps_the_mode)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	view->command_table.GM->set_value(18);
	view->mark_pending(VEXOR2_GROUP_SENSORMODE);
	view->update_properties();
	EXPECT_EQ(4, value(*view, SENSORMODE));
	line.camera.set_nak("GM", -1);
	EXPECT_GT(0, view->set_propertyvalue(SENSORMODE, 1, 0, 0));
	EXPECT_EQ(4, value(*view, SENSORMODE));
}

TEST(vexor2sensormode, GM_with_CP_and_SP_by_the_feature_bit)
{
	for (bool feature : { false, true }) {
		SCOPED_TRACE(feature);
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		if (feature)
			view->command_table.featureflags |= VEXOR2_FEATURE_GMSEND;
		view->command_table.GM->set_value(0);
		EXPECT_EQ(1, view->send_GM(18));
		std::vector<std::string> expect = { "GM18" };
		if (feature)
			expect.insert(expect.end(), { "CP", "SP" });
		EXPECT_EQ(expect, line.camera.texts());
		EXPECT_EQ((int)ZELOERR_NOTSUPPORT, view->send_GM(5));
	}
}

TEST(vexor2sensormode, K4369_resets_its_commands_after_a_mode_change_only_on_newer_firmware)
{
	for (const char *version : { "0.01.00", "0.02.00" }) {
		SCOPED_TRACE(version);
		vexor2line line("K4369-JQ98803", LINE, version);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		VEXOR2_COMMAND &t = view->command_table;
		t.GM->set_value(0);
		t.TD->set_value(2); // default 1
		EXPECT_EQ(1, view->send_GM(8));
		const bool newer = std::string(version) != "0.01.00";
		EXPECT_EQ(newer ? 1 : 2, t.TD->get_value());
	}
}

TEST(vexor2sensormode, bundle_height_is_kept_without_a_command)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	EXPECT_EQ(1, view->set_propertyvalue(BUNDLEHEIGHT, 64, 0, 0));
	EXPECT_TRUE(line.camera.texts().empty());
	EXPECT_EQ(64, view->command_table.frameheight);
	EXPECT_EQ(64, value(*view, BUNDLEHEIGHT));
}

// The lines per frame are in effect from the opening on wherever the frame
// is a line bundle, and not in area mode.
TEST(vexor2sensormode, bundle_height_in_effect_from_the_opening)
{
	for (const char *model : { "K59952-321", "K49235-501", "K91374-01", "K27160-30-50A" }) {
		SCOPED_TRACE(model);
		vexor2line line(model);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		zelo_property *bundle = view->vexor2_property(BUNDLEHEIGHT);
		EXPECT_NE(1, value(*view, SENSORMODE));
		EXPECT_TRUE(bundle->get_attribute() & ZPROP_ATTR_EFFECTIVE);
		if (!view->vexor2_property(SENSORMODE)->is_support(1))
			continue;
		ASSERT_EQ(1, view->set_propertyvalue(SENSORMODE, 1, 0, 0));
		view->update_properties();
		EXPECT_FALSE(bundle->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	}
}

namespace {

enum : int {
	MULTILINEREADOUT = 0x00400380,
	MULTILINETOP = 0x00400390,
	MULTILINEHEIGHT = 0x004003A0,
	READOUTDIRECTION = 0x00400130,
};

} // namespace

// What the K4369 models are sent for the writes of the sensor-mode group, one
// after the other from the opening (line mode, binning 1, the test pattern
// off): area mode, back to line mode with the user's binning 2 restored and
// the test pattern and the readout direction sent again, whole lines (DC 3),
// line again, the multi-line readout averaged, the active lines, and the
// readout direction.
TEST(vexor2sensormode, K4369_writes_and_their_commands)
{
	const struct {
		int id;
		double value;
		std::vector<std::string> sent;
		uint32_t refresh;
	} steps[] = {
		{ SENSORMODE, 1, { "GM8", "CP", "SP" }, 0x121407 },
		{ SENSORMODE, 3, { "GM0", "CP", "SP", "BG2,2", "TP0,0,0,0", "TD1" }, 0x121407 },
		{ SENSORMODE, 19, { "CP", "SP", "DC3" }, 0x121407 },
		{ SENSORMODE, 3, { "CP", "SP", "DC0", "BG2,2", "TP0,0,0,0" }, 0x121407 },
		{ MULTILINEREADOUT, 2, { "DC4" }, 0x1 },
		{ MULTILINEHEIGHT, 4, { "TI0,4" }, 0x20000005 },
		{ READOUTDIRECTION, 2, { "TD2" }, 0x3001 },
	};
	vexor2line line("K4369-JQ98803", LINE, "0.02.00");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	ASSERT_EQ(3, value(*view, SENSORMODE));
	view->vexor2_property(BINNING)->set_userset_lastvalue(2, 1);
	for (const auto &s : steps) {
		SCOPED_TRACE(std::to_string(s.id) + " " + std::to_string(s.value));
		line.camera.clear_transcript();
		view->clear_groupupdate(0xFFFFFFFFu);
		ASSERT_EQ(1, view->set_propertyvalue(s.id, s.value, 0, 0));
		EXPECT_EQ(s.sent, line.camera.texts());
		EXPECT_EQ(s.refresh, view->get_groupupdate(0) & s.refresh);
		EXPECT_EQ(s.value, value(*view, s.id));
		view->update_properties();
	}
	EXPECT_EQ(4, view->command_table.TI->get_value(1));
}
