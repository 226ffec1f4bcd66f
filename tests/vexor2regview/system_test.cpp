// The system and camera status groups of the USB3 register view over the
// simulated camera: the test pattern kinds a camera offers, the pattern
// selected only while the output shows it, the option's range, SYSTEM
// ALIVE and the calibration status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexor2usbcamera.h"

namespace {

using namespace vexor2test;

const std::string PATTERNS = "register TEST PATTERN\nvalues 0 125 16 33\nvalue 0\n";
const std::string INVERTER = "register TEST PATTERN INVERTER\nvalues 0 1\nvalue 0\n";
const std::string OPTION = "register TEST PATTERN ADDITIONAL PARAMETER\nrange 0 100\nvalue 10\ndefault 10\n";

// Reads the register from the simulated camera itself, not through the view, so an expectation
// shows what reached the device and not what a property remembers. A name that cannot be read
// fails the test but does not stop it.
uint32_t reg(usbcamera &u, const char *name)
{
	uint32_t v = 0;
	EXPECT_TRUE(u.cam.sim().get_value(name, v)) << name;
	return v;
}

// A nonzero pattern value gives an even kind, and the inverter register adds the odd kind after
// it: 125 gives 2 and 3, 16 gives 4 and 5, 33 gives 6, 127 gives 10 and 11. Pattern value 0 adds
// no kind. Where 125 is the register's sole value there is nothing to choose, and bit 0x20000 is
// missing from the expected attribute.
TEST(Vexor2UsbSystem, KindsOfTheCapabilityMask)
{
	struct {
		std::vector<std::string> registers;
		std::vector<int> kinds;
		int attribute;
	} const cases[] = {
		{ { "register TEST PATTERN\nvalues 0 125 16\nvalue 0\n", INVERTER }, { 2, 3, 4, 5 }, 0x230000 },
		{ { "register TEST PATTERN\nvalues 125\nvalue 125\n" }, { 2 }, 0x210000 },
		{ { PATTERNS }, { 2, 4, 6 }, 0x230000 },
		{ { "register TEST PATTERN\nvalues 0 127\nvalue 0\n", INVERTER }, { 10, 11 }, 0x230000 },
	};
	for (const auto &c : cases) {
		usbcamera u(vexorcamera("1.02.00", c.registers));
		ASSERT_EQ(1, u.open());
		zelo_property *kind = u.prop(ZELO_IDPROP_TESTPATTERNKIND);
		ASSERT_NE(nullptr, kind);
		std::vector<int> offered;
		// Asks for the kinds one by one from 0 to 14, so a kind offered by mistake fails the
		// comparison just as a missing one does.
		for (int k = 0; k <= 14; k++)
			if (kind->is_support(k))
				offered.push_back(k);
		EXPECT_EQ(c.kinds, offered) << c.registers[0];
		EXPECT_EQ(c.attribute, (int)kind->get_attribute() & 0x230000) << c.registers[0];
	}
}

TEST(Vexor2UsbSystem, CameraPatternReadAtOpen)
{
	// Pattern 33 with the inverter set is code 7: IVERTGRADATION.
	usbcamera u(vexorcamera("1.02.00", { PATTERNS, "register TEST PATTERN INVERTER\nvalues 0 1\nvalue 1\n" }));
	// Set before the open, because the view has to take the pattern over from the camera's
	// registers; no property is written in this test.
	ASSERT_TRUE(u.cam.sim().set_value("TEST PATTERN", 33));
	ASSERT_EQ(1, u.open());
	// The output value 2 follows from the nonzero pattern register alone. With the register at 0
	// the next test finds 1 after the open.
	EXPECT_EQ(2, u.value(ZELO_IDPROP_OUTPUTINTENSITY));
	EXPECT_EQ(7, u.value(ZELO_IDPROP_TESTPATTERNKIND));
	EXPECT_NE(0u, u.prop(ZELO_IDPROP_TESTPATTERNKIND)->get_attribute() & ZPROP_ATTR_EFFECTIVE);
}

TEST(Vexor2UsbSystem, KindStoredUntilTheOutputShowsIt)
{
	usbcamera u(vexorcamera("1.02.00", { PATTERNS, INVERTER }));
	ASSERT_EQ(1, u.open());
	zelo_property *intensity = u.prop(ZELO_IDPROP_OUTPUTINTENSITY);
	zelo_property *kind = u.prop(ZELO_IDPROP_TESTPATTERNKIND);
	ASSERT_EQ(1, intensity->get_value(0));
	ASSERT_EQ(0u, kind->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	// Drops the transfers of the open, so that the check for no writes covers the set call alone.
	u.cam.sim().clear_log();
	ASSERT_EQ(1, u.view->set_propertyvalue_system(kind, 5));
	EXPECT_TRUE(u.cam.writes().empty()) << "NORMAL output: only stored";
	EXPECT_EQ(5, kind->get_value(0));
	// Comparing the masked word with the mask itself demands both bits; a test for nonzero would
	// pass with one of them.
	EXPECT_EQ(0x41000u, u.view->get_groupupdate(1) & 0x41000u);
	// Switching the output is what sends the stored kind: 5 is split into pattern 16 and inverter
	// 1. Switching back to 1 writes pattern 0.
	ASSERT_EQ(1, u.view->set_propertyvalue_system(intensity, 2));
	EXPECT_EQ(16u, reg(u, "TEST PATTERN"));
	EXPECT_EQ(1u, reg(u, "TEST PATTERN INVERTER"));
	ASSERT_EQ(1, u.view->set_propertyvalue_system(intensity, 1));
	EXPECT_EQ(0u, reg(u, "TEST PATTERN"));
	// Kind 10 belongs to pattern 127, which PATTERNS does not list.
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, u.view->set_propertyvalue_system(kind, 10)) << "not offered";
}

TEST(Vexor2UsbSystem, OptionWithinTheKindsRange)
{
	usbcamera u(vexorcamera("1.02.00", { PATTERNS, INVERTER, OPTION }));
	// Pattern 125 is already showing when the view opens, and the option is then writable with the
	// range and value of its register.
	ASSERT_TRUE(u.cam.sim().set_value("TEST PATTERN", 125));
	ASSERT_EQ(1, u.open());
	zelo_property *option = u.prop(ZELO_IDPROP_TESTPATTERNOPTION);
	ASSERT_NE(nullptr, option);
	ASSERT_NE(0u, option->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(100, option->get_valuemax());
	EXPECT_EQ(10, option->get_value(0));
	u.cam.sim().clear_log();
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, u.view->set_propertyvalue_system(option, 101));
	EXPECT_TRUE(u.cam.writes().empty());
	// A refused value must not become the user's last value: the refresh further down writes that
	// value back to the camera, so 101 would reach it later.
	EXPECT_EQ(10, option->get_userset_lastvalue());
	ASSERT_EQ(1, u.view->set_propertyvalue_system(option, 42));
	EXPECT_EQ(42u, reg(u, "TEST PATTERN ADDITIONAL PARAMETER"));
	// The camera moved away from the user's value: the next refresh puts
	// the user's value back.
	ASSERT_TRUE(u.cam.sim().set_value("TEST PATTERN ADDITIONAL PARAMETER", 7));
	EXPECT_EQ(1, u.view->update_properties_system_testpatternoption());
	EXPECT_EQ(42u, reg(u, "TEST PATTERN ADDITIONAL PARAMETER"));
	EXPECT_EQ(42, option->get_value(0));
}

// The view is made but not opened here. An error from the grabber is not passed on: the inquiry
// still answers 1 and the property shows 1.
TEST(Vexor2UsbSystem, SystemAlive)
{
	struct {
		const char *alive;
		int value, answer;
	} const cases[] = { { "2", 2, 1 }, { "0", 1, 1 } };
	for (const auto &c : cases) {
		// camera.alive 0: the grabber answers an error.
		usbcamera u(vexorcamera(), std::string("K71032-01\ncamera.alive ") + c.alive);
		ASSERT_EQ(1, u.made);
		zelo_property *alive = u.prop(ZELO_IDPROP_SYSTEMALIVE);
		ASSERT_NE(nullptr, alive);
		EXPECT_EQ(c.answer, u.view->inquire_propertyvalue_system(alive)) << c.alive;
		EXPECT_EQ(c.value, alive->get_value(0)) << c.alive;
		// The inquiry serves the properties of its own group; one from elsewhere, such as the
		// exposure time, gets an error code.
		EXPECT_EQ((int)ZELOERR_NOTIMPLEMENT, u.view->inquire_propertyvalue_system(u.prop(ZELO_IDPROP_EXPOSURETIME)));
	}
}

// An opened view offers OFFLINE and ONLINE and shows the grabber's state as
// it answers it, ERROR too.
TEST(Vexor2UsbSystem, SystemAliveOfAnOpenedViewShowsAnError)
{
	for (int state : { 1, 2, 3 }) {
		usbcamera u(vexorcamera(), "K71032-01\ncamera.alive " + std::to_string(state));
		ASSERT_EQ(1, u.open()) << state;
		zelo_property *alive = u.prop(ZELO_IDPROP_SYSTEMALIVE);
		ASSERT_NE(nullptr, alive);
		EXPECT_EQ(1, u.view->inquire_propertyvalue_system(alive)) << state;
		// State 3 is shown although the property does not offer it as a value, so the inquiry must
		// not check the grabber's answer against the supported values.
		EXPECT_EQ(state, alive->get_value(0)) << state;
		EXPECT_TRUE(alive->is_support(1) && alive->is_support(2) && !alive->is_support(3)) << state;
	}
}

TEST(Vexor2UsbSystem, CalibrationStatusFromTheStateWord)
{
	usbcamera u(vexorcamera("1.02.00", { "register BGS CONTROL\nvalues 0 8 16 17\nvalue 0\n" }));
	ASSERT_EQ(1, u.open());
	zelo_property *status = u.prop(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
	ASSERT_NE(nullptr, status);
	ASSERT_NE(0u, status->get_attribute() & ZPROP_ATTR_READABLE);
	EXPECT_EQ(2, status->get_value(0));
	struct {
		int32_t state;
		int value;
	} const cases[] = { { 0x2000004, 1 }, { 0x2000002, 2 }, { 0x4000004, 1 }, { 0x2000010, 2 } };
	for (const auto &c : cases) {
		// The status follows the low part of the word: 4 gives 1 under both 0x2000000 and
		// 0x4000000, while 2 and 0x10 give 2.
		u.view->set_calibration_state(c.state);
		EXPECT_EQ(1, u.view->inquire_propertyvalue_camerastatus(status));
		EXPECT_EQ(c.value, status->get_value(0)) << std::hex << c.state;
	}
	// The default camera, made without the BGS CONTROL block added above, has to answer an error
	// and not a status value.
	usbcamera plain;
	ASSERT_EQ(1, plain.open());
	EXPECT_EQ((int)ZELOERR_NOTREADABLE,
		  plain.view->inquire_propertyvalue_camerastatus(plain.prop(ZELO_IDPROP_CAMERASTATUSCALIBRATION)))
		<< "a camera that cannot calibrate";
}

} // namespace
