// The gen-2 view's dark and shading correction over the simulated line:
// what area mode and missing dark data leave, the calibration method and
// its targets, the sample counts as powers of two, a load that leaves no
// data refused, CI to switch off, a channel's stability level, and the
// data status of both readout directions, the stability levels following
// dark correction at once, the commands of the other writes, and the
// channels of the dual-energy camera's properties ending with the second.
#include "vexor2fixture.h"

#include "channelcheck.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace vexor2test;

namespace {

enum : int {
	CAPTUREMODE = 0x00380410,
	SUBTRACT = 0x00380210,
	SUBTRACTMEMORY = 0x00380220,
	DARKSTABLEMAX = 0x00380250,
	SHADING = 0x00380310,
	SHADINGMEMORY = 0x00380320,
	METHOD = 0x00380340,
	TARGET = 0x00380350,
	SAMPLES = 0x00380370,
	TARGETMIN = 0x00380680,
	SUBTRACTSTATUS = 0x003802F0,
	SHADINGSTATUS = 0x00380300,
};

std::vector<int> offered(viewvexor2cmd &view, int id)
{
	zelo_property *p = view.vexor2_property(id);
	return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
}

bool writable(viewvexor2cmd &view, int id)
{
	return (view.vexor2_property(id)->get_attribute() & ZPROP_ATTR_WRITABLE) != 0;
}

// The group refreshed after the camera's data changed.
void refresh(viewvexor2cmd &view)
{
	viewvexor2cmd::mark_stale(view.command_table.QF);
	view.update_properties_alu(1, 1);
}

} // namespace

TEST(vexor2alu, what_area_mode_and_missing_data_leave)
{
	const struct {
		const char *name;
		bool area;
		int data;
		std::vector<int> capture;
		bool subtract, shading, shadingmemory;
	} cases[] = {
		{ "line, dark data", false, 1, { 1, 2, 3 }, true, true, true },
		{ "line, no data", false, 0, { 1, 2 }, true, false, false },
		{ "area", true, 1, { 1 }, false, false, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		line.camera.set_data(c.data);
		view->command_table.GM->set_value(c.area ? 8 : 0);
		refresh(*view);
		EXPECT_EQ(c.capture, offered(*view, CAPTUREMODE));
		EXPECT_EQ(c.capture.size() > 1, writable(*view, CAPTUREMODE));
		EXPECT_EQ(c.subtract, writable(*view, SUBTRACT));
		EXPECT_EQ(c.shading, writable(*view, SHADING));
		EXPECT_EQ(c.shadingmemory, writable(*view, SHADINGMEMORY));
		EXPECT_EQ(!c.area, writable(*view, SUBTRACTMEMORY));
		if (c.area) {
			EXPECT_EQ(std::vector<int>{ 1 }, offered(*view, SUBTRACT));
			EXPECT_EQ(std::vector<int>{ 1 }, offered(*view, SHADING));
		}
		EXPECT_EQ(c.data && !c.area ? 2 : 1, value(*view, SUBTRACT));
	}
}

TEST(vexor2alu, calibration_method_and_targets)
{
	const struct {
		const char *name, *model, *version;
		bool oem;
		std::vector<int> method;
		bool methodwritable;
		std::vector<int> targetmin;
		double targetmindefault, targetlow;
	} cases[] = {
		{ "user target only", "K91374-01", "", false, { 3 }, false, {}, 0, 4096 },
		{ "both targets", "K59952-321", "", false, { 2, 3 }, true, {}, 0, 1024 },
		{ "292: target floor", "K59952-321", "3.00.00", false, { 2, 3 }, true, { 32, 1024 }, 1024, 1024 },
		{ "292 in OEM mode", "K59952-321", "3.00.00", true, { 2, 3 }, true, { 32, 1024 }, 32, 32 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(c.model, LINE, c.version);
		std::unique_ptr<viewvexor2cmd> view = line.make();
		ASSERT_NE(nullptr, view);
		if (c.oem)
			view->set_viewoem_mode(0x1000000);
		ASSERT_EQ(1, view->open(&line.device));
		EXPECT_EQ(c.method, offered(*view, METHOD));
		EXPECT_EQ(c.methodwritable, writable(*view, METHOD));
		zelo_property *min = view->vexor2_property(TARGETMIN);
		if (c.targetmin.empty()) {
			EXPECT_FALSE(min->get_attribute() & ZPROP_ATTR_READABLE);
		} else {
			EXPECT_EQ(c.targetmin, offered(*view, TARGETMIN));
			EXPECT_EQ(c.targetmindefault, min->get_valuedefault());
		}
		EXPECT_EQ(c.targetlow, view->vexor2_property(TARGET)->get_valuemin());
	}
}

TEST(vexor2alu, a_target_minimum_above_the_target_raises_it)
{
	vexor2line line("K59952-321", LINE, "3.00.00");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	view->command_table.CM->set_values(1024, 1024);
	put(*view, METHOD, 3);
	put(*view, TARGET, 1024);
	put(*view, TARGETMIN, 32);
	zelo_property *min = view->vexor2_property(TARGETMIN);
	min->add_attribute(ZPROP_ATTR_WRITABLE);
	// Down to 32: TARGET may follow after the next refresh.
	view->update_properties_alu(0, 1);
	EXPECT_EQ(32, view->vexor2_property(TARGET)->get_valuemin());
	line.camera.clear_transcript();
	ASSERT_EQ(1, view->set_propertyvalue_alu(min, 0, 1024));
	EXPECT_TRUE(line.camera.texts().empty()); // CM already holds 1024
	put(*view, TARGET, 500);
	ASSERT_EQ(1, view->set_propertyvalue_alu(min, 0, 1024));
	EXPECT_EQ(1024, value(*view, TARGET));
}

TEST(vexor2alu, samples_are_powers_of_two)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.make();
	ASSERT_NE(nullptr, view);
	view->command_table.JS->support_range(2, 0, 11, 1, 7);
	ASSERT_EQ(1, view->open(&line.device));
	line.camera.clear_transcript();
	EXPECT_EQ((std::vector<int>{ 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048 }), offered(*view, SAMPLES));
	zelo_property *samples = view->vexor2_property(SAMPLES);
	EXPECT_EQ(128, samples->get_valuedefault());
	EXPECT_EQ(1, view->set_propertyvalue_alu(samples, 0, 64));
	EXPECT_EQ((std::vector<std::string>{ "JS0,0,6" }), line.camera.texts());
	EXPECT_EQ(64, samples->get_value(0));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, view->set_propertyvalue_alu(samples, 0, 63));
}

TEST(vexor2alu, a_load_without_data_is_refused)
{
	vexor2line line("K59952-321");
	line.camera.set_data(0);
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	zelo_property *subtract = view->vexor2_property(SUBTRACT);
	ASSERT_EQ(1, subtract->get_value(0));
	EXPECT_EQ(ZELOERR_NOCORRECTIONDATA, view->set_propertyvalue_alu(subtract, 0, 2));
	EXPECT_EQ(1, subtract->get_value(0));
	EXPECT_EQ("CL0,1", line.camera.texts().at(0));

	// Memory 3 holds dark data: the load brings it, CM goes again.
	line.camera.set_memory(3, 1);
	put(*view, SUBTRACTMEMORY, 3);
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->set_propertyvalue_alu(subtract, 0, 2));
	std::vector<std::string> sent = line.camera.texts();
	ASSERT_EQ(3u, sent.size());
	EXPECT_EQ("CL3,1", sent[0]);
	EXPECT_EQ("QF", sent[1]);
	EXPECT_EQ("CM", sent[2].substr(0, 2));
	EXPECT_EQ(2, subtract->get_value(0));

	// The same value again: nothing.
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->set_propertyvalue_alu(subtract, 0, 2));
	EXPECT_TRUE(line.camera.texts().empty());
	// Off: CI, for shading as well.
	EXPECT_EQ(1, view->set_propertyvalue_alu(subtract, 0, 1));
	EXPECT_EQ(1, subtract->get_value(0));
	refresh(*view);
	zelo_property *shading = view->vexor2_property(SHADING);
	put(*view, SHADING, 2);
	shading->add_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(1, view->set_propertyvalue_alu(shading, 0, 1));
	EXPECT_EQ(2, line.camera.count("CI"));
}

TEST(vexor2alu, a_channel_s_stability_level_keeps_the_other)
{
	vexor2line line("K27160-30-50A");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	zelo_property *dark = view->vexor2_property(DARKSTABLEMAX);
	ASSERT_TRUE(dark->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(1, view->set_propertyvalue_alu(dark, 2, 600));
	EXPECT_EQ((std::vector<std::string>{ "BS511,512,600,512" }), line.camera.texts());
	EXPECT_EQ(1, view->set_propertyvalue_alu(dark, 0, 700));
	EXPECT_EQ("BS700,512,700,512", line.camera.texts().back());
}

TEST(vexor2alu, data_status_by_direction)
{
	const struct {
		const char *qf;
		int dark, shading;
	} cases[] = {
		{ "0,1", 3, 1 }, { "1,0", 2, 1 }, { "3,1", 4, 2 }, { "2,2", 1, 4 }, { "0,0", 1, 1 },
	};
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	ASSERT_TRUE(view->command_table.QF->twostatus);
	EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4 }), offered(*view, SUBTRACTSTATUS));
	for (const auto &c : cases) {
		SCOPED_TRACE(c.qf);
		line.camera.set_report("QF", c.qf);
		viewvexor2cmd::mark_stale(view->command_table.QF);
		view->update_properties_alu(1, 0);
		EXPECT_EQ(c.dark, value(*view, SUBTRACTSTATUS));
		EXPECT_EQ(c.shading, value(*view, SHADINGSTATUS));
	}
}

namespace {

enum : int {
	STORESUBTRACT = 0x00380230,
	STORESHADING = 0x00380330,
	SHADINGSTABLEMIN = 0x00380360,
	GAPCORRECT = 0x00380620,
};

bool effective(viewvexor2cmd &view, int id)
{
	return (view.vexor2_property(id)->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0;
}

} // namespace

// The stability levels follow dark correction at the refresh that turns it
// on or off: at the opening, and at the first refresh after a calibration
// left dark data (or after the data went away).
TEST(vexor2alu, stability_levels_follow_the_data_at_once)
{
	const struct {
		const char *name;
		int atopen, later; // data at the opening, then after a calibration (-1: none)
	} cases[] = {
		{ "dark data at the opening", 1, -1 },
		{ "no data at the opening", 0, -1 },
		{ "dark data after a calibration", 0, 1 },
		{ "data gone after a load", 1, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line("K59952-321");
		line.camera.set_data(c.atopen);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		int data = c.atopen;
		if (c.later >= 0) {
			data = c.later;
			line.camera.set_data(data);
			viewvexor2cmd::mark_stale(view->command_table.QF);
			view->mark_pending(0x101000);
			view->update_properties();
		}
		EXPECT_EQ(data ? 2 : 1, value(*view, SUBTRACT));
		EXPECT_EQ(!data, effective(*view, DARKSTABLEMAX));
		EXPECT_EQ(data != 0, effective(*view, SHADINGSTABLEMIN));
	}
}

// What the writes of the regular models send, one after the other from the
// opening with dark and shading data: the capture mode nothing (the
// capture start acts on it), the stores CS, the method and the target CM
// (1 for the maximum, the target level for a user target), the sensor gap
// correction GI; a store out of effect is refused unless inhibited.
TEST(vexor2alu, writes_and_their_commands)
{
	const struct {
		int id;
		double value;
		int answer;
		std::vector<std::string> sent;
	} steps[] = {
		{ CAPTUREMODE, 2, 1, {} },
		{ STORESUBTRACT, 7, 1, { "CS7,1" } },
		{ STORESHADING, 8, 1, { "CS8,2" } },
		{ METHOD, 3, 1, { "CM4095" } },
		{ TARGET, 2000, 1, { "CM2000" } },
		{ METHOD, 2, 1, { "CM1" } },
		{ GAPCORRECT, 2, 1, { "GI1" } },
		{ GAPCORRECT, 1, 1, { "GI0" } },
	};
	vexor2line line("K59952-321");
	line.camera.set_data(3);
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	for (const auto &s : steps) {
		SCOPED_TRACE(std::to_string(s.id) + " " + std::to_string(s.value));
		line.camera.clear_transcript();
		zelo_property *p = view->vexor2_property(s.id);
		EXPECT_EQ(s.answer, view->set_propertyvalue_alu(p, 0, s.value));
		EXPECT_EQ(s.sent, line.camera.texts());
		EXPECT_EQ(s.value, p->get_value(0));
	}
	EXPECT_EQ(0x101000u, view->get_groupupdate(0) & 0x101000u);
	zelo_property *store = view->vexor2_property(STORESUBTRACT);
	store->set_effective(0);
	line.camera.clear_transcript();
	EXPECT_EQ(ZELOERR_NOCORRECTIONDATA, view->set_propertyvalue_alu(store, 0, 9));
	EXPECT_TRUE(line.camera.texts().empty());
	store->set_inhibit(1);
	EXPECT_EQ(1, view->set_propertyvalue_alu(store, 0, 9));
	EXPECT_EQ(std::vector<std::string>{ "CS9,1" }, line.camera.texts());
}

TEST(vexor2alu, a_channel_past_a_propertys_channels_is_refused)
{
	// The dual-energy K27160-30-50A through the property calls: each
	// property with channels refuses channel 3, every other one channel 1,
	// before anything is sent.
	vexor2line line("K27160-30-50A");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	view->update_properties();
	const zelotest::propertycalls calls =
		zelotest::view_propertycalls(*view, [&] { return line.camera.texts().size(); });
	// The sub-array's channels are read-only copies of their own.
	EXPECT_EQ(zelotest::dualenergy_linecamera_channels(), zelotest::expect_channels_refused(calls));
	EXPECT_EQ(8, zelotest::expect_channelcopies_readonly(calls, zelotest::dualenergy_linecamera_channels()));
}
