// The gen-2 view's system group over the simulated line: the pattern kinds
// in the camera's order, the way between pattern values and TP's polarity
// and kind code, TP writes, the K4369 model without patterns in area mode,
// SYSTEM ALIVE from the grabber or "?VER", the pixel size, and the user's
// pattern sent again after a K4369 mode change.
#include "vexor2fixture.h"

#include "zeloerr.h"

using namespace vexor2test;

namespace {

enum : int {
	OUTPUTINTENSITY = 0x00400410,
	KIND = 0x00400510,
	OPTION = 0x00400520,
	SYSTEMALIVE = 0x00FF0010,
	PIXELWIDTH = 0x00420810,
	SENSORMODE = 0x00400210,
};

const char K4369[] = "K4369-JQ98803";

// Copies the support list in its own order, so comparing the result with a vector checks the order
// of the values as well as which ones are offered.
std::vector<int> offered(viewvexor2cmd &view, int id)
{
	zelo_property *p = view.vexor2_property(id);
	return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
}

} // namespace

// Value 2 (code 3, polarity 0) leads the list and the rest follow the camera's code order,
// polarity 0 before 1: code 0 gives 4, 5, code 1 gives 6, 7, code 3 gives the remaining 3, code 8
// gives 10, 11. The second model also has code 2, which puts 8, 9 between 7 and 3.
TEST(vexor2system, pattern_kinds_in_the_camera_s_order)
{
	const struct {
		const char *model;
		std::vector<int> kinds;
	} cases[] = {
		{ "K59952-461B", { 2, 4, 5, 6, 7, 3, 10, 11 } },    // codes 0, 1, 3, 8
		{ "K59952-321", { 2, 4, 5, 6, 7, 8, 9, 3, 10, 11 } }, // and the line
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.model);
		vexor2line line(c.model);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		EXPECT_EQ(c.kinds, offered(*view, KIND));
		EXPECT_EQ(4, view->vexor2_property(KIND)->get_valuedefault()); // code 0, polarity 0
		EXPECT_EQ(1, value(*view, OUTPUTINTENSITY));
	}
}

TEST(vexor2system, pattern_values_and_TP_codes)
{
	const struct {
		int value, polarity, code;
	} rows[] = {
		{ 2, 0, 3 }, { 3, 1, 3 }, { 4, 0, 0 }, { 5, 1, 0 }, { 6, 0, 1 }, { 7, 1, 1 },
		{ 8, 0, 2 }, { 9, 1, 2 }, { 10, 0, 8 }, { 11, 1, 8 },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.value);
		// Neither -1 is a valid result, so an output the call leaves unset shows up in the checks
		// below.
		int polarity = -1, code = -1;
		EXPECT_EQ(1, viewvexor2cmd::interpret_testpattern_kind(r.value, polarity, code));
		EXPECT_EQ(r.polarity, polarity);
		EXPECT_EQ(r.code, code);
		EXPECT_EQ(r.value, viewvexor2cmd::testpattern_value(r.code, r.polarity));
	}
	int polarity = -1, code = -1;
	// A value outside the table returns 0 and leaves the caller's polarity as it was.
	EXPECT_EQ(0, viewvexor2cmd::interpret_testpattern_kind(12, polarity, code));
	EXPECT_EQ(-1, polarity);
	// Codes without a pattern of their own read as the horizontal gradation.
	EXPECT_EQ(5, viewvexor2cmd::testpattern_value(5, 1));
	// Only the code falls back to 0; the polarity is kept, so polarity 0 gives 4 here where
	// polarity 1 gave 5 above.
	EXPECT_EQ(4, viewvexor2cmd::testpattern_value(9, 0));
}

TEST(vexor2system, writes_go_as_one_TP)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	cmd2_xTP *tp = view->command_table.TP;
	// The arguments are in the order TP sends them: output, polarity, code, data. The next call
	// makes code 0 current with data 0, so the 5 in the first TP below can only come from the data
	// kept for code 2.
	tp->set_values(0, 0, 2, 5); // the data kept for the line
	tp->set_values(0, 0, 0, 0);
	zelo_property *kind = view->vexor2_property(KIND);
	zelo_property *intensity = view->vexor2_property(OUTPUTINTENSITY);
	// 9 splits into polarity 1 and code 2 while the output stays 0, hence TP0,1,2,5. Intensity 2
	// then changes just the first field to 1.
	EXPECT_EQ(1, view->set_propertyvalue_system(kind, 9)); // ILINE
	EXPECT_EQ(1, view->set_propertyvalue_system(intensity, 2));
	// The option's range follows the kind, 8 for code 2 and 255 for code 3, so the properties are
	// updated after a change of kind before the range is read.
	view->update_properties_system(1, 1);
	zelo_property *option = view->vexor2_property(OPTION);
	EXPECT_EQ(8, option->get_valuemax()); // the line's data range
	EXPECT_EQ(5, option->get_value(0));
	EXPECT_TRUE(kind->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	EXPECT_EQ(1, view->set_propertyvalue_system(option, 7));
	EXPECT_EQ((std::vector<std::string>{ "TP0,1,2,5", "TP1,1,2,5", "TP1,1,2,7" }), line.camera.texts());
	EXPECT_EQ(1, view->set_propertyvalue_system(kind, 2)); // FLAT
	view->update_properties_system(1, 1);
	EXPECT_EQ(255, option->get_valuemax());
	// Refused: the old value stays.
	line.camera.set_nak("TP", -1);
	// Asks for a negative result, as 0 has to be greater than the returned code.
	EXPECT_GT(0, view->set_propertyvalue_system(intensity, 1));
	EXPECT_EQ(2, intensity->get_value(0));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, view->set_propertyvalue_system(kind, 12));
	zelo_property *alive = view->vexor2_property(SYSTEMALIVE);
	EXPECT_EQ(ZELOERR_NOTWRITABLE, view->set_propertyvalue_system(alive, 2));
	// Once the property is writable the call gets past the first refusal and ends in a different
	// error, as this group has no write for it.
	alive->add_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(ZELOERR_UNREACH, view->set_propertyvalue_system(alive, 2));
}

TEST(vexor2system, K4369_shows_no_pattern_in_area_mode)
{
	vexor2line line(K4369, LINE, "0.02.00");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	VEXOR2_COMMAND &t = view->command_table;
	// Output 1 with code 3 stays set in TP for both modes: intensity reads it as 2 with GM 0, but
	// as 1 and not writable with GM 8.
	t.TP->set_values(1, 0, 3, 0);
	for (int gm : { 0, 8 }) {
		SCOPED_TRACE(gm);
		t.GM->set_value(gm);
		view->update_properties_system(1, 1);
		zelo_property *intensity = view->vexor2_property(OUTPUTINTENSITY);
		EXPECT_EQ(gm != 8, (intensity->get_attribute() & ZPROP_ATTR_WRITABLE) != 0);
		EXPECT_EQ(gm == 8 ? 1 : 2, intensity->get_value(0));
	}
}

TEST(vexor2system, alive_from_the_grabber_or_the_camera)
{
	const struct {
		const char *name;
		const char *settings;
		bool silent;
		int alive, ver;
	} cases[] = {
		{ "the grabber answers", "", false, 2, 0 },
		{ "the grabber answers error, which is not offered", "camera.alive 3\n", false, 3, 0 },
		{ "the camera answers ?VER", "camera.alive 0\n", false, 2, 1 },
		{ "nobody answers", "camera.alive 0\n", true, 1, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line("K59952-321", std::string(LINE) + c.settings);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		// Set after the opening, so the silence affects only the inquiry below.
		line.camera.set_silent(c.silent);
		zelo_property *alive = view->vexor2_property(SYSTEMALIVE);
		EXPECT_EQ(1, view->inquire_propertyvalue_system(alive));
		EXPECT_EQ(c.alive, alive->get_value(0));
		// A lower bound: 1 asks for at least one ?VER, while 0 accepts any number.
		EXPECT_LE(c.ver, line.camera.count("?VER"));
	}
}

TEST(vexor2system, pixel_size_in_micrometres)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	zelo_property *w = view->vexor2_property(PIXELWIDTH);
	EXPECT_EQ(48, w->get_value(0));
	EXPECT_EQ(48, w->get_valuemin());
	EXPECT_EQ(48, w->get_valuemax());
}

TEST(vexor2system, K4369_sends_the_user_s_pattern_again_after_area_mode)
{
	vexor2line line(K4369, LINE, "0.02.00");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	// The run starts in area mode, so the later write of 3 is a change that leaves it.
	view->command_table.GM->set_value(8);
	put(*view, SENSORMODE, 1);
	zelo_property *mode = view->vexor2_property(SENSORMODE);
	mode->add_attribute(ZPROP_ATTR_WRITABLE);
	zelo_property *intensity = view->vexor2_property(OUTPUTINTENSITY);
	intensity->add_attribute(ZPROP_ATTR_READABLE);
	intensity->set_userset_lastvalue(2, 1);
	view->vexor2_property(KIND)->set_userset_lastvalue(3, 1); // IFLAT
	view->vexor2_property(OPTION)->set_userset_lastvalue(100, 1);
	EXPECT_EQ(1, view->set_propertyvalue_sensormode(mode, 3)); // LINE
	// The user's last values make up the one expected command: intensity 2 gives output 1, kind 3
	// gives polarity 1 and code 3, and the option gives 100.
	EXPECT_EQ(1, line.camera.count("TP1,1,3,100"));
}
