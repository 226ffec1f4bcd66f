// Feature data a camera should not send: multipliers and divisors of 0,
// names and entry texts that fill their fields unterminated, geometry out
// of any sensible range. Each gives a clear answer and nothing is read or
// written past a buffer (the test runs under ASan).
#include <gtest/gtest.h>

#include <string.h>

#include "giccamera.h"
#include "zeloerr.h"

using namespace gictest;

TEST(GenicamBadData, ZeroMultiplierOrDivisorIsAFailedRead)
{
	const struct {
		const char *mult, *div;
	} features[] = {
		{ "ExposureTimeMult", "ExposureTimeDiv" },
		{ "AcquisitionLineIntervalMult", "AcquisitionLineIntervalDiv" },
		{ "GainMult", "GainDiv" },
		{ "DeviceTemperatureMult", "DeviceTemperatureDiv" },
	};
	for (const auto &f : features) {
		for (const char *zero : { f.mult, f.div }) {
			camera c;
			ASSERT_GE(c.opened, 0);
			c.sim().set_value_text(zero, "0");
			double a = 0, b = 0, s = 0;
			const bool exposure = strncmp(zero, "ExposureTime", 12) == 0;
			EXPECT_EQ(c.view.get_support_expousretime(a, b, s), exposure ? 0 : 1) << zero;
			if (exposure) {
				double v = 0.005;
				EXPECT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_EXPOSURETIME, v, 0, 1),
					  (int)ZELOERR_NOTSUPPORT);
			} else if (strncmp(zero, "AcquisitionLine", 15) == 0) {
				EXPECT_EQ(c.view.get_internallineinterval(s), 0);
				EXPECT_EQ(c.view.get_internallinerate(s), 0);
				EXPECT_EQ(c.view.set_internallineinterval(1e-4), 0);
				double v = 5000;
				EXPECT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, 0, 1),
					  (int)ZELOERR_NOTSUPPORT);
			} else if (strncmp(zero, "Gain", 4) == 0) {
				EXPECT_EQ(c.view.get_contrastgain(s), 0);
				EXPECT_EQ(c.view.get_support_contrastgain(a, b, s), 0);
			} else {
				EXPECT_EQ(c.view.get_sensortemperature(s), 0);
				EXPECT_EQ(c.view.get_support_sensortemperature(a, b, s), 0);
			}
			// A refresh of every group copes.
			c.view.mark_groupupdate(0xFFFFFFFF);
			EXPECT_EQ(c.view.update_properties(), 1) << zero;
		}
	}
}

TEST(GenicamBadData, TextsFillingTheirFieldsAreCut)
{
	const std::string model(128, 'K');
	const std::string id(128, '7');
	camera c;
	ASSERT_GE(c.opened, 0);
	c.sim().set_value_text("DeviceID", id);
	char text[200];
	memset(text, 'x', sizeof(text));
	ASSERT_EQ(c.view.genicam_getvalue_string("DeviceID", text, sizeof(text)), 1);
	EXPECT_EQ(strlen(text), 127u);
	memset(text, 'x', sizeof(text));
	ASSERT_EQ(c.view.genicam_getvalue_string("DeviceID", text, 10), 1);
	EXPECT_STREQ(text, "777777777");
	EXPECT_EQ(text[10], 'x');

	// A model of 128 characters is no model the view accepts.
	gicgrabber grabber;
	grabber.camera->set_value_text("DeviceModelName", model);
	EXPECT_EQ(new_viewgenicam(nullptr, &grabber), nullptr);
	// The camera id keeps 63 characters.
	gicgrabber idgrabber;
	idgrabber.camera->set_value_text("DeviceID", id);
	viewgenicam *view = new_viewgenicam(nullptr, &idgrabber);
	ASSERT_NE(view, nullptr);
	ASSERT_EQ(view->getstring(ZELO_IDSTR_CAMERAID, text, sizeof(text)), 1);
	EXPECT_EQ(strlen(text), 63u);
	EXPECT_EQ(strncmp(text, "S/N: 7777", 9), 0);
	delete view;
}

TEST(GenicamBadData, EntryNamesAndDisplayTextsFillingTheirFields)
{
	// Entry names of 128 characters (unterminated in the list and in the
	// value record) and display texts of 128: the maps keep 63 of each.
	const std::string longname = "Line0" + std::string(123, 'n');
	const std::string longdisplay = "BNC" + std::string(125, 'd');
	camera c("enumeration TriggerSource value=" + longname + " selector=TriggerSelector entries=" + longname +
		 ":" + longdisplay + ",Line1:Multi");
	ASSERT_GE(c.opened, 0);
	const valuemap &slot = c.view.m_triggerconnector_map[0];
	EXPECT_EQ(strlen(slot.name), 63u);
	EXPECT_EQ(strlen(slot.display), 63u);
	EXPECT_EQ(std::string(slot.name), longname.substr(0, 63));
	EXPECT_EQ(slot.value, 2);
	// Read back through the same cut it matches; written, the cut name is
	// no entry of the camera's, which it refuses.
	int v = 0;
	EXPECT_EQ(c.view.get_triggerconnector(v), 1);
	EXPECT_EQ(v, 2);
	EXPECT_EQ(c.view.set_triggerconnector(2), 0);
	EXPECT_EQ(c.view.is_support_genicamvalue("TriggerSource", longname.c_str()), 1);
	EXPECT_EQ(c.view.is_support_genicamvalue("TriggerSource", longname.substr(0, 127).c_str()), 0);
	// A text that names no entry of the tables reads as no mode.
	c.sim().set_entries("TestPattern", { std::string(128, 'P'), "Off" });
	c.sim().set_value_text("TestPattern", std::string(128, 'P'));
	EXPECT_EQ(c.view.get_outputintensity(v), 0);
	EXPECT_EQ(c.view.get_testpatternkind(v), 0);
	array_long kinds;
	EXPECT_EQ(c.view.get_support_testpatternkind(kinds), 1);
	EXPECT_EQ(kinds.count(), 0);
}

TEST(GenicamBadData, GeometryOutOfRangeIsNoImage)
{
	const char *const sizes[] = { "integer Width value=-16 min=-16 max=4096 inc=16",
				      "integer Height value=4000000000 min=1 max=4000000000 inc=1" };
	for (const char *s : sizes) {
		camera c(std::string(s) + "\nenumeration DeviceScanType access=3 value=Areascan entries=Areascan", false);
		unsigned x = 7, w = 7, y = 7, h = 7;
		EXPECT_EQ(c.view.get_imagesize(x, w, y, h), 0) << s;
		EXPECT_EQ(w, 7u);
		GRABAREAUNIT unit = {};
		GRABAREA grab = {}, user = {};
		EXPECT_EQ(c.view.get_grabarea(unit, grab, user), 0) << s;
	}
}
