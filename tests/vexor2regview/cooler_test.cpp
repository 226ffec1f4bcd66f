// The sensor cooler group of the USB3 register view: the lists the cooling
// registers give, the values read, the temperature and status asked of the
// camera at most once a second (a clock the test moves), and writes that
// never reach the camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testclock.h"
#include "vexor2usbcamera.h"

namespace {

using namespace vexor2test;

class fakeclock : public vexorclock
{
public:
	uint64_t tick() override { return now; }
	void sleep(int ms) override { now += (uint64_t)ms; }
	uint64_t now = 5;
};

std::string coolercamera(const std::string &switches, const std::string &status)
{
	return vexorcamera("1.02.00", {
		"register COOLING SWITCH\nvalues " + switches + "\nvalue 1\n",
		"register TEMPERATURE READING\nscale 1 10\nrange -500 500\nvalue -123\n",
		"register TARGET TEMPERATURE\nscale 1 10\nrange -300 200\nvalue -200\n",
		"register COOLER STATUS\nvalues " + status + "\n",
		"register COOLER FAN\nvalues 0 1\nvalue 1\n",
		"register COOLER TYPE\nvalues 0 1\nvalue 1\n",
	});
}

size_t reads_of(usbcamera &u, const std::string &name)
{
	size_t n = 0;
	for (const iidc2sim::transfer &t : u.cam.sim().get_log())
		n += t.direction == 'r' && t.where.compare(0, name.size(), name) == 0;
	return n;
}

TEST(Vexor2UsbCooler, ListsAndValues)
{
	struct {
		const char *switches;
		std::vector<int> modes;
	} const cases[] = { { "0 1 2", { 1, 2, 4 } }, { "0 1", { 1, 2 } } };
	for (const auto &c : cases) {
		usbcamera u(coolercamera(c.switches, "0 1 2 32 33\nvalue 1"));
		ASSERT_EQ(1, u.open());
		zelo_property *cooler = u.prop(ZELO_IDPROP_SENSORCOOLER);
		ASSERT_NE(nullptr, cooler);
		std::vector<int> modes;
		for (int v = 0; v <= 4; v++)
			if (cooler->is_support(v))
				modes.push_back(v);
		EXPECT_EQ(c.modes, modes) << c.switches;
		EXPECT_EQ(2, cooler->get_value(0)) << "switch value 1 is ON";
		zelo_property *status = u.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
		EXPECT_TRUE(status->is_support(-2) && status->is_support(-1) && status->is_support(3));
		EXPECT_EQ(c.modes.size() == 3, status->is_support(4) != 0) << "ALWAYS with MAX";
		EXPECT_DOUBLE_EQ(-12.3, u.value(ZELO_IDPROP_SENSORTEMPERATURE));
		EXPECT_DOUBLE_EQ(-20, u.value(ZELO_IDPROP_SENSORTEMPERATURETARGET));
		EXPECT_EQ(2, u.value(ZELO_IDPROP_SENSORCOOLERSTATUS));
		EXPECT_NE(0u, u.prop(ZELO_IDPROP_SENSORTEMPERATURE)->get_attribute() & 0x80000) << "volatile";
		EXPECT_EQ(0u, u.prop(ZELO_IDPROP_SENSORCOOLERFAN)->get_attribute() & ZPROP_ATTR_READABLE)
			<< "no fan list for cooler type 2";
	}
}

// The status read is the camera's, by the code the register gives: also
// where the list its support mask builds leaves that value out (a camera
// without the error bits offers OFF, READY and BUSY alone, yet a code of
// 32 reads ERROR1 and one it does not know NONE).
TEST(Vexor2UsbCooler, StatusCodes)
{
	struct {
		uint32_t reg;
		int value;
	} const codes[] = { { 0, 1 }, { 2, 3 }, { 32, -1 }, { 33, -2 }, { 40, 0 } };
	struct {
		const char *status;
		std::vector<int> offered;
	} const cameras[] = {
		{ "0 1 2 32 33 40\nvalue 0", { -2, -1, 1, 2, 3 } },
		{ "0 1 2\nvalue 0", { 1, 2, 3 } },
	};
	for (const auto &cam : cameras) {
		SCOPED_TRACE(cam.status);
		fakeclock clock;
		usbcamera u(coolercamera("0 1", cam.status));
		u.view->set_clock(&clock);
		ASSERT_EQ(1, u.open());
		zelo_property *status = u.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
		std::vector<int> offered;
		for (int v = -16; v <= 5; v++)
			if (status->is_support(v))
				offered.push_back(v);
		EXPECT_EQ(cam.offered, offered);
		for (const auto &c : codes) {
			clock.now += 1000;
			ASSERT_TRUE(u.cam.sim().set_value("COOLER STATUS", c.reg));
			EXPECT_EQ(1, u.view->inquire_propertyvalue_sensorcooler(status));
			EXPECT_EQ(c.value, status->get_value(0)) << c.reg;
		}
	}
}

TEST(Vexor2UsbCooler, ReadsThrottledToOnePerSecond)
{
	fakeclock clock;
	usbcamera u(coolercamera("0 1", "0 1 2\nvalue 0"));
	u.view->set_clock(&clock);
	ASSERT_EQ(1, u.open());
	zelo_property *temperature = u.prop(ZELO_IDPROP_SENSORTEMPERATURE);
	clock.now += 1000;
	u.cam.sim().clear_log();
	ASSERT_TRUE(u.cam.sim().set_value("TEMPERATURE READING", (uint32_t)-100));
	struct {
		uint32_t advance;
		double value;
		size_t reads;
	} const steps[] = { { 0, -10, 1 }, { 500, -10, 1 }, { 499, -10, 1 }, { 1, -10, 2 } };
	for (const auto &s : steps) {
		clock.now += s.advance;
		EXPECT_EQ(1, u.view->inquire_propertyvalue_sensorcooler(temperature));
		EXPECT_DOUBLE_EQ(s.value, temperature->get_value(0));
		EXPECT_EQ(s.reads, reads_of(u, "TEMPERATURE READING")) << "after " << s.advance;
	}
	// A failed read keeps the value and the time: the next call asks again.
	clock.now += 1000;
	ASSERT_TRUE(u.cam.sim().add_fault("TEMPERATURE READING", -1, 'r', ZELOERR_CODE_(0x83002000), 1));
	EXPECT_EQ(ZELOERR_CODE_(0x83001002), u.view->inquire_propertyvalue_sensorcooler(temperature));
	EXPECT_DOUBLE_EQ(-10, temperature->get_value(0));
	EXPECT_EQ(1, u.view->inquire_propertyvalue_sensorcooler(temperature));
}

// The temperature and the cooler status read again at any age of the last
// read (1000 ms or more), and across the 32-bit wrap.
TEST(Vexor2UsbCooler, AReadOfAnyAgeIsReadAgain)
{
	fakeclock clock;
	usbcamera u(coolercamera("0 1", "0 1 2\nvalue 0"));
	u.view->set_clock(&clock);
	ASSERT_EQ(1, u.open());
	zelo_property *temperature = u.prop(ZELO_IDPROP_SENSORTEMPERATURE);
	zelo_property *status = u.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
	auto asked = [&](uint64_t at) {
		u.cam.sim().clear_log();
		clock.now = at;
		EXPECT_EQ(1, u.view->inquire_propertyvalue_sensorcooler(temperature));
		EXPECT_EQ(1, u.view->inquire_propertyvalue_sensorcooler(status));
		return reads_of(u, "TEMPERATURE READING") + reads_of(u, "COOLER STATUS");
	};
	// The clock going back makes a read fresh.
	zelotest::expect_asked_again_after_any_age(asked, [&](uint64_t at) { asked(at - 100000); }, 999);
}

TEST(Vexor2UsbCooler, WritesNotImplemented)
{
	usbcamera u(coolercamera("0 1 2", "0 1 2\nvalue 0"));
	ASSERT_EQ(1, u.open());
	u.cam.sim().clear_log();
	for (int id : { ZELO_IDPROP_SENSORCOOLER, ZELO_IDPROP_SENSORTEMPERATURETARGET, ZELO_IDPROP_SENSORCOOLERFAN }) {
		const double before = u.value(id);
		EXPECT_EQ((int)ZELOERR_NOTIMPLEMENT, u.view->set_propertyvalue_sensorcooler(u.prop(id), 1)) << std::hex << id;
		EXPECT_EQ(before, u.value(id));
	}
	EXPECT_TRUE(u.cam.writes().empty());
}

} // namespace
