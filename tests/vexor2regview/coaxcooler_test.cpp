// The sensor cooler of the CoaXPress register view: the K40071 tells its
// cooler's state through DEVICE STATUS ALL, not through the cooler status
// register, read at most once per cooler interval.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "property.h"
#include "testclock.h"
#include "vexor2coaxcase.h"
#include "zeloapi4.h"

namespace {

using namespace vexor2test;

// A cooler whose own status register says BUSY.
const std::vector<std::string> COOLER = {
	"register COOLING SWITCH\nvalues 0 1\nvalue 1\n",
	"register TEMPERATURE READING\nscale 1 10\nrange -500 500\nvalue -123\n",
	"register COOLER STATUS\nvalues 0 1 2\nvalue 2\n",
};

size_t reads_of(coaxcase &x, const std::string &name)
{
	size_t n = 0;
	for (const iidc2sim::transfer &t : x.cam.sim().get_log())
		n += t.direction == 'r' && t.where.compare(0, name.size(), name) == 0;
	return n;
}

TEST(Vexor2CoaxCooler, StatusFromTheDeviceStatus)
{
	struct {
		uint32_t devicestatus;
		int status; // READY 2, WARNING 5
	} const cases[] = { { 0, 2 }, { 0x1, 5 }, { 0x2, 2 }, { 0x3, 5 }, { 0x8, 2 } };
	for (const auto &c : cases) {
		coaxcase x(COOLER);
		ASSERT_TRUE(x.cam.sim().set_value("DEVICE STATUS ALL", c.devicestatus));
		ASSERT_EQ(1, x.open()) << c.devicestatus;
		zelo_property *status = x.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
		ASSERT_NE(nullptr, status);
		EXPECT_NE(0u, status->get_attribute() & 0x80000) << "volatile";
		std::vector<int> modes;
		for (int v = -2; v <= 5; v++)
			if (status->is_support(v))
				modes.push_back(v);
		EXPECT_EQ((std::vector<int>{ 2, 5 }), modes) << c.devicestatus;
		EXPECT_EQ(c.status, status->get_value(0)) << c.devicestatus;
	}
}

TEST(Vexor2CoaxCooler, DeviceStatusReadOncePerInterval)
{
	coaxcase x(COOLER);
	ASSERT_EQ(1, x.open());
	zelo_property *status = x.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
	ASSERT_NE(nullptr, status);
	ASSERT_EQ(1000, x.view->get_coolervalue());
	struct {
		uint32_t advance, devicestatus;
		int status;
		size_t reads;
	} const steps[] = {
		{ 5000, 0x1, 5, 1 },
		{ 1000, 0x0, 5, 1 }, // not more than the interval: the stored value
		{ 1, 0x0, 2, 2 },
	};
	x.cam.sim().clear_log();
	for (const auto &s : steps) {
		x.clock.now += s.advance;
		ASSERT_TRUE(x.cam.sim().set_value("DEVICE STATUS ALL", s.devicestatus));
		EXPECT_EQ(1, x.view->inquire_propertyvalue_sensorcooler(status)) << s.advance;
		EXPECT_EQ(s.status, status->get_value(0)) << s.advance;
		EXPECT_EQ(s.reads, reads_of(x, "DEVICE STATUS ALL")) << s.advance;
		EXPECT_EQ(0u, reads_of(x, "COOLER STATUS")) << s.advance;
	}
}

// The device status read again at any age of the last read (more than the
// cooler interval of 1000 ms), and across the 32-bit wrap.
TEST(Vexor2CoaxCooler, AReadOfAnyAgeIsReadAgain)
{
	coaxcase x(COOLER);
	ASSERT_EQ(1, x.open());
	zelo_property *status = x.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
	auto asked = [&](uint64_t at) {
		x.cam.sim().clear_log();
		x.clock.now = at;
		EXPECT_EQ(1, x.view->inquire_propertyvalue_sensorcooler(status));
		return reads_of(x, "DEVICE STATUS ALL");
	};
	// The clock going back makes a read fresh.
	zelotest::expect_asked_again_after_any_age(asked, [&](uint64_t at) { asked(at - 100000); }, 1000);
}

} // namespace
