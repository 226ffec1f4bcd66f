// Sensor mode, trigger and synchronous timing of the gen-1 view over the
// simulated camera: the camera trigger mode a trigger setting asks for,
// TRIGGER TIMES outside an external trigger, area mode forcing its source,
// GM failures restoring the value, line speed through LS and the frame
// interval from the bundle height and line rate.
#include "vexorfixture.h"

#include <algorithm>

#include "zeloerr.h"

using namespace vexortest;

namespace {

enum : int {
	SENSORMODE = 0x00400210,
	LINEBUNDLEHEIGHT = 0x00400250,
	TRIGGERSOURCE = 0x00100110,
	TRIGGERACTIVE = 0x00100120,
	TRIGGERMODE = 0x00100210,
	TRIGGERPOLARITY = 0x00100220,
	TRIGGERCONNECTOR = 0x00100230,
	TRIGGERTIMES = 0x00100240,
	PACECONTROLMODE = 0x004A0110,
	FRAMERATE = 0x00403810,
	FRAMEINTERVAL = 0x00403820,
	LINERATE = 0x00403830,
	LINESPEED = 0x00403840,
};

} // namespace

TEST(vexortrigger, external_edge_in_line_mode_sends_SS_in_mode_1)
{
	vexorline line("K52349-501");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.GM->clear_supported();
	put(*view, SENSORMODE, 3);
	put(*view, TRIGGERMODE, 1);
	put(*view, TRIGGERACTIVE, 1);
	writable(*view, TRIGGERSOURCE, 1, { 1, 2 });
	ASSERT_EQ(0, view->command.get_vexor_triggermode());
	EXPECT_EQ(1, view->set_propertyvalue_trigger(prop(*view, TRIGGERSOURCE), 2));
	// Mode 1 rides on the sign of the line rate.
	const std::vector<std::string> texts = line.camera.texts();
	ASSERT_FALSE(texts.empty());
	EXPECT_EQ(0u, texts[0].rfind("SS-", 0)) << texts[0];
	EXPECT_EQ(2, value(*view, TRIGGERSOURCE));
}

TEST(vexortrigger, trigger_times_polarity_and_connector)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.DT->support_range(1, 8, 1);
	put(*view, TRIGGERSOURCE, 1);
	put(*view, TRIGGERMODE, 1);
	writable(*view, TRIGGERTIMES, 2, { 1, 2, 4 });
	EXPECT_EQ(ZELOERR_INVALIDVALUE, view->set_propertyvalue_trigger(prop(*view, TRIGGERTIMES), 4));
	EXPECT_EQ(1, view->set_propertyvalue_trigger(prop(*view, TRIGGERTIMES), 1));
	EXPECT_EQ("1", line.camera.setting("DT"));
	put(*view, TRIGGERSOURCE, 2);
	EXPECT_EQ(1, view->set_propertyvalue_trigger(prop(*view, TRIGGERTIMES), 4));
	EXPECT_EQ("4", line.camera.setting("DT"));
	for (int id : { TRIGGERPOLARITY, TRIGGERCONNECTOR }) {
		writable(*view, id, 1, { 1, 2 });
		EXPECT_EQ(ZELOERR_NOTIMPLEMENT, view->set_propertyvalue_trigger(prop(*view, id), 2)) << std::hex << id;
	}
}

TEST(vexortrigger, area_mode_forces_its_trigger_source)
{
	struct row {
		const char *model;
		bool pace; // the model's pace control
		int source;
		const char *gm;
	} rows[] = { { "K90950-501", true, 3, "10" }, { "K90950-511", false, 1, "8" } };
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		vexorline line(r.model);
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		put(*view, SENSORMODE, 1);
		if (r.pace)
			put(*view, PACECONTROLMODE, 1);
		put(*view, TRIGGERMODE, 1);
		writable(*view, TRIGGERACTIVE, 1, { 1, 3 });
		put(*view, TRIGGERSOURCE, 2);
		EXPECT_EQ(1, view->set_propertyvalue_trigger(prop(*view, TRIGGERACTIVE), 3));
		EXPECT_EQ(r.source, value(*view, TRIGGERSOURCE));
		EXPECT_EQ(r.gm, line.camera.setting("GM"));
	}
}

TEST(vexortrigger, a_refused_GM_restores_the_value)
{
	vexorline line("K90950-501");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.GM->set_value(0);
	put(*view, PACECONTROLMODE, 1);
	put(*view, TRIGGERACTIVE, 1);
	put(*view, TRIGGERMODE, 1);
	writable(*view, SENSORMODE, 4, { 1, 4 });
	writable(*view, TRIGGERSOURCE, 1, { 1, 2 });
	line.camera.set_nak("GM", -1);
	EXPECT_GT(0, view->set_propertyvalue_sensormode(prop(*view, SENSORMODE), 1));
	EXPECT_EQ(4, value(*view, SENSORMODE));
	EXPECT_GT(0, view->set_propertyvalue_trigger(prop(*view, TRIGGERSOURCE), 2));
	EXPECT_EQ(1, value(*view, TRIGGERSOURCE));
	EXPECT_EQ(0, view->command.GM->get_value());

	line.camera.set_nak("GM", 0);
	EXPECT_EQ(1, view->set_propertyvalue_sensormode(prop(*view, SENSORMODE), 1));
	EXPECT_EQ("10", line.camera.setting("GM"));
}

TEST(vexortiming, line_speed_and_frame_interval)
{
	vexorline line("K52349-501");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.LS->support_range(1, 100, 0.001);
	writable(*view, LINESPEED, 0, {});
	prop(*view, LINESPEED)->support_range(0.01, 2, 0.001);
	EXPECT_EQ(1, view->set_propertyvalue_synchronoustiming(prop(*view, LINESPEED), 0.25));
	EXPECT_EQ("15.000", line.camera.setting("LS"));
	EXPECT_DOUBLE_EQ(0.25, value(*view, LINESPEED));
	EXPECT_EQ(3, view->exposure_command);
	EXPECT_EQ(ZELOERR_INVALIDPARAM, view->set_propertyvalue_synchronoustiming(prop(*view, LINESPEED), 0));

	put(*view, LINEBUNDLEHEIGHT, 1000);
	prop(*view, LINEBUNDLEHEIGHT)->support_range(1, 4096, 1);
	view->command.SS->support_range(1, 10000, 0.001);
	view->command.SS->set_value(500);
	// The in-process grabber sets no line unit: the ranges the refresh
	// gave these are empty, so they are read unclipped.
	for (int id : { FRAMEINTERVAL, FRAMERATE, LINERATE })
		put(*view, id, 0);
	view->update_synchronoustiming_values();
	EXPECT_DOUBLE_EQ(2, value(*view, FRAMEINTERVAL));
	EXPECT_DOUBLE_EQ(0.5, value(*view, FRAMERATE));
	EXPECT_DOUBLE_EQ(500, value(*view, LINERATE));
}

TEST(vexortiming, frame_interval_steps_by_the_bundle_step_times_the_line_step)
{
	// A grabber that takes line counts in steps of 2 from 2 to 4096: the
	// frame interval spans the bundle range times the line time range and
	// steps by 2 line steps.
	vexorline line("K5576-01TC");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.vsize_min = 2;
	view->command.vsize_step = 2;
	view->command.vsize_max = 4096;
	view->update_properties_sensormode(view->command, 0, 1);
	ASSERT_EQ(2, prop(*view, LINEBUNDLEHEIGHT)->get_valuestep());
	view->update_properties_synchronoustiming(view->command, 0, 1);
	double min, max, step;
	ASSERT_TRUE(view->command.get_exposuretime_range(min, max, step));
	zelo_property *interval = prop(*view, FRAMEINTERVAL);
	EXPECT_DOUBLE_EQ(2 * min, interval->get_valuemin());
	EXPECT_DOUBLE_EQ(4096 * max, interval->get_valuemax());
	EXPECT_DOUBLE_EQ(2 * step, interval->get_valuestep());
	zelo_property *rate = prop(*view, FRAMERATE);
	EXPECT_DOUBLE_EQ(1 / (4096 * max), rate->get_valuemin());
	EXPECT_DOUBLE_EQ(1 / (2 * min), rate->get_valuemax());
}

TEST(vexortiming, the_line_rate_goes_out_in_the_trigger_mode_the_camera_reports)
{
	// The trigger setting puts the camera's trigger mode into the sign of
	// SS, and the camera's TL report carries it back: a later line rate
	// goes out in the same mode (negative for edge, zero for synchronous
	// readout).
	struct row {
		int source, active;
		const char *sent;
	} rows[] = { { 1, 1, "SS500.000" }, { 2, 1, "SS-500.000" }, { 2, 3, "SS0.000" } };
	for (const row &r : rows) {
		SCOPED_TRACE(r.sent);
		vexorline line("K90950-501");
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->update_properties();
		ASSERT_EQ(1, view->set_propertyvalue(TRIGGERSOURCE, r.source, 0, 0));
		view->update_properties();
		ASSERT_EQ(1, view->set_propertyvalue(TRIGGERACTIVE, r.active, 0, 0));
		view->update_properties();
		line.camera.clear_transcript();
		ASSERT_EQ(1, view->set_propertyvalue(LINERATE, 500, 0, 0));
		EXPECT_EQ((std::vector<std::string>{ r.sent, "TL" }), line.camera.texts());
	}
}
namespace {

// A grabber behind the module's bridge: it answers the line unit, limiting
// nothing.
class unlimitedgrabber : public grabsim
{
public:
	using grabsim::grabsim;
	int inquiry_grablineunit(GRABLINEUNIT &) override { return 1; }
};

} // namespace

TEST(vexortiming, the_frame_rate_is_offered_when_the_segments_share_one_line)
{
	// The segments' line offsets set the least bundle height: 6 for
	// offsets 0, 2, 4, 6, none when all four share one line. The fastest
	// frame rate is that of the least bundle, a bundle of one line when
	// the least is none, never a division by 0.
	const struct {
		const char *offsets;
		int bundlemin;
	} rows[] = { { "", 6 }, { "0", 0 } };
	for (const auto &r : rows) {
		SCOPED_TRACE(r.bundlemin);
		vexorline line("K90950-511");
		unlimitedgrabber *grabber = new unlimitedgrabber(line.settings.get(), 0, line.tree.etc() + "modules/");
		line.grabber.reset(grabber);
		grabber->set_serialcam(&line.camera);
		for (int i = 0; r.offsets[0] != '\0' && i < 4; i++)
			line.camera.set_report("PY" + std::to_string(i), r.offsets);
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		zelo_property *bundle = prop(*view, LINEBUNDLEHEIGHT);
		ASSERT_EQ(r.bundlemin, bundle->get_valuemin());
		double min, max, step;
		ASSERT_TRUE(view->command.get_exposuretime_range(min, max, step));
		zelo_property *rate = prop(*view, FRAMERATE);
		EXPECT_NE(0u, rate->get_attribute() & ZPROP_ATTR_READABLE);
		EXPECT_DOUBLE_EQ(1 / (bundle->get_valuemax() * max), rate->get_valuemin());
		EXPECT_DOUBLE_EQ(1 / (std::max(r.bundlemin, 1) * min), rate->get_valuemax());
		EXPECT_DOUBLE_EQ(1 / value(*view, FRAMEINTERVAL), value(*view, FRAMERATE));
	}
}
