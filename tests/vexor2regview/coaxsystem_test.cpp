// The test pattern of the CoaXPress register view: the kinds and option
// ranges of the per-format records taken at open, and the pattern the user
// chose put back after a sensor-mode change, its option clamped into the
// new mode's range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "property.h"
#include "vexor2coaxcase.h"
#include "zeloapi4.h"

namespace {

using namespace vexor2test;

// OFF, FLAT (125), HORZGRADATION (16) and VERTGRADATION (33).
const std::string PATTERNS = "register TEST PATTERN\nvalues 0 125 16 33\nvalue 0\n";
const std::string OPTION = "register TEST PATTERN ADDITIONAL PARAMETER\nrange 0 100\nvalue 10\ndefault 10\n";

std::vector<int> modes(zelo_property *p, int from, int to)
{
	std::vector<int> out;
	for (int v = from; v <= to; v++)
		if (p != nullptr && p->is_support(v))
			out.push_back(v);
	return out;
}

uint32_t attribute(zelo_property *p, uint32_t bits)
{
	return p != nullptr ? p->get_attribute() & bits : 0;
}

TEST(Vexor2CoaxSystem, PatternsOfTheFormatRecords)
{
	coaxcase x({ PATTERNS, OPTION });
	ASSERT_EQ(1, x.open());
	const viewvexor2coax::patternrecord *line = x.view->get_patternrecord(viewvexor2coax::FORMAT_LINE);
	ASSERT_NE(nullptr, line);
	ASSERT_EQ(0xF, line->mask & 0xFFFFFF);
	zelo_property *intensity = x.prop(ZELO_IDPROP_OUTPUTINTENSITY);
	EXPECT_EQ((std::vector<int>{ 1, 2 }), modes(intensity, 0, 3));
	EXPECT_EQ(ZPROP_ATTR_WRITABLE, attribute(intensity, ZPROP_ATTR_WRITABLE));
	EXPECT_EQ(1, x.value(ZELO_IDPROP_OUTPUTINTENSITY));
	EXPECT_EQ((std::vector<int>{ 2, 4, 6 }), modes(x.prop(ZELO_IDPROP_TESTPATTERNKIND), 0, 12));
	zelo_property *option = x.prop(ZELO_IDPROP_TESTPATTERNOPTION);
	ASSERT_NE(0u, attribute(option, ZPROP_ATTR_READABLE));
	EXPECT_EQ(100, option->get_valuemax());
	EXPECT_EQ(10, option->get_value(0));
	EXPECT_EQ(0u, attribute(option, ZPROP_ATTR_EFFECTIVE)) << "NORMAL output";
	// The pattern the camera shows is taken at the next refresh.
	ASSERT_TRUE(x.cam.sim().set_value("TEST PATTERN", 16));
	x.view->update_properties_system(1, 1);
	EXPECT_EQ(2, x.value(ZELO_IDPROP_OUTPUTINTENSITY));
	EXPECT_EQ(4, x.value(ZELO_IDPROP_TESTPATTERNKIND));
	EXPECT_NE(0u, attribute(option, ZPROP_ATTR_EFFECTIVE));
}

TEST(Vexor2CoaxSystem, PatternAgainAfterAModeChange)
{
	struct {
		const char *name;
		double sensormode, intensity, kind, option;
		const char *fault; // TEST PATTERN writes refused
		int answer;
		std::vector<std::string> writes;
	} const cases[] = {
		{ "normal output", 3, 1, 2, 50, "", 1, { "TEST PATTERN+28 =0x0" } },
		{ "option above the range", 3, 2, 2, 500, "", 1,
		  { "TEST PATTERN+28 =0x7D", "TEST PATTERN ADDITIONAL PARAMETER+28 =0x64" } },
		{ "option below the range", 1, 2, 4, -7, "", 1,
		  { "TEST PATTERN+28 =0x10", "TEST PATTERN ADDITIONAL PARAMETER+28 =0x0" } },
		{ "option within, as an integer", 3, 2, 6, 42.7, "", 1,
		  { "TEST PATTERN+28 =0x21", "TEST PATTERN ADDITIONAL PARAMETER+28 =0x2A" } },
		{ "SLIT has no record", 2, 2, 2, 50, "", (int)ZELOERR_UNREACH, {} },
		{ "the pattern refused", 3, 2, 2, 50, "fault w 0x83002000 at 28\n", (int)ZELOERR_INVALIDPARAM,
		  { "TEST PATTERN+28 =0x7D !" } },
	};
	for (const auto &c : cases) {
		coaxcase x({ PATTERNS + c.fault, OPTION });
		ASSERT_EQ(1, x.open()) << c.name;
		zelo_property *mode = x.prop(ZELO_IDPROP_SENSORMODE);
		mode->support_range(1, 4);
		mode->set_value(c.sensormode);
		x.prop(ZELO_IDPROP_OUTPUTINTENSITY)->set_userset_lastvalue(c.intensity, 1);
		x.prop(ZELO_IDPROP_TESTPATTERNKIND)->set_value(c.kind);
		x.prop(ZELO_IDPROP_TESTPATTERNOPTION)->set_userset_lastvalue(c.option, 1);
		x.cam.sim().clear_log();
		EXPECT_EQ(c.answer, x.view->refresh_testpattern_parameter()) << c.name;
		EXPECT_EQ(c.writes, x.cam.writes()) << c.name;
	}
}

TEST(Vexor2CoaxSystem, PatternOnlyOff)
{
	struct {
		const char *name;
		std::vector<std::string> registers;
	} const cases[] = {
		{ "only off", { "register TEST PATTERN\nvalues 0\nvalue 0\n", OPTION } },
		{ "no generator", {} },
	};
	for (const auto &c : cases) {
		coaxcase x(c.registers);
		ASSERT_EQ(1, x.open()) << c.name;
		zelo_property *intensity = x.prop(ZELO_IDPROP_OUTPUTINTENSITY);
		EXPECT_EQ(0u, attribute(intensity, ZPROP_ATTR_WRITABLE)) << c.name;
		x.cam.sim().clear_log();
		EXPECT_EQ(1, x.view->refresh_testpattern_parameter()) << c.name;
		EXPECT_TRUE(x.cam.writes().empty()) << c.name;
	}
}

// A camera whose test pattern follows its image format and can only be off
// in LINE (the bank of IMAGE FORMAT SELECTOR value 19): in LINE the output,
// the pattern kind and its option are read-only and the output reads
// NORMAL, though the camera still showed its pattern; back in AREA they are
// writable again and show the camera's pattern.
TEST(Vexor2CoaxSystem, AFormatWhosePatternCanOnlyBeOff)
{
	coaxcase x({ PATTERNS + "bankedby IMAGE FORMAT SELECTOR\nbank 19 values 0\n", OPTION });
	ASSERT_EQ(1, x.open());
	ASSERT_EQ(1u, x.view->get_patternrecord(viewvexor2coax::FORMAT_LINE)->mask & 0xFFFFFF);
	ASSERT_EQ(0xFu, x.view->get_patternrecord(viewvexor2coax::FORMAT_AREA)->mask & 0xFFFFFF);
	ASSERT_EQ(3, x.value(ZELO_IDPROP_SENSORMODE));
	const int ids[] = { ZELO_IDPROP_OUTPUTINTENSITY, ZELO_IDPROP_TESTPATTERNKIND, ZELO_IDPROP_TESTPATTERNOPTION };
	auto writable = [&] {
		std::vector<bool> w;
		for (int id : ids)
			w.push_back(attribute(x.prop(id), ZPROP_ATTR_WRITABLE) != 0);
		return w;
	};
	EXPECT_EQ(std::vector<bool>(3, false), writable());
	ASSERT_TRUE(x.cam.sim().set_value("TEST PATTERN", 16, 0));
	ASSERT_TRUE(x.cam.sim().set_value("TEST PATTERN", 16, 19));
	x.view->update_properties_system(1, 1);
	EXPECT_EQ(1, x.value(ZELO_IDPROP_OUTPUTINTENSITY));

	ASSERT_EQ(1, x.view->set_propertyvalue_sensormode(x.prop(ZELO_IDPROP_SENSORMODE), 1));
	x.view->update_properties_system(1, 1);
	EXPECT_EQ(std::vector<bool>(3, true), writable());
	EXPECT_EQ(2, x.value(ZELO_IDPROP_OUTPUTINTENSITY));
	EXPECT_EQ(4, x.value(ZELO_IDPROP_TESTPATTERNKIND));
}

// A camera that can calibrate shows CAMERA STATUS CALIBRATION NOT YET,
// also as its default.
TEST(Vexor2CoaxSystem, CalibrationStatusNotYet)
{
	coaxcase x({ "register BGS CONTROL\nvalues 0 8 16 17\nvalue 0\n" });
	ASSERT_EQ(1, x.open());
	zelo_property *status = x.prop(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
	ASSERT_NE(0u, attribute(status, ZPROP_ATTR_READABLE));
	EXPECT_EQ((std::vector<int>{ 1, 2 }), modes(status, 0, 9));
	EXPECT_EQ(2, status->get_value(0));
	EXPECT_EQ(2, status->get_valuedefault());
}

} // namespace
