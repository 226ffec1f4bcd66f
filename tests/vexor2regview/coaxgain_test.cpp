// The tap gains and user gain tables of the CoaXPress register view: tap
// gains as elements of ARRAY OF GAIN (per energy channel only stored), the
// channel a write names checked against the property's (also through the
// property calls, every property's channels), and the table
// loads and stores that end when the camera never finishes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channelcheck.h"
#include "myIIDC2.h"
#include "property.h"
#include "vexor2coaxcase.h"
#include "zeloapi4.h"

namespace {

using namespace vexor2test;

const int TAPGAIN = 0x00381000;

TEST(Vexor2CoaxGain, TapGains)
{
	struct {
		const char *name;
		const char *array;
		int taps, channels;
		bool written; // the tap write reaches the camera
	} const cases[] = {
		{ "one dimension", "count 4\nrange 0 100\nelements 10 11 12 13\n", 4, 0, true },
		{ "one channel of four taps", "count 1\ncount2 4\nrange 0 100\nelements 10 11 12 13\n", 4, 0, true },
		{ "two channels", "count 2\ncount2 4\nrange 0 100\nelements 10 11 12 13 20 21 22 23\n", 4, 2, false },
	};
	for (const auto &c : cases) {
		coaxcase x({ std::string("register ARRAY OF GAIN\n") + c.array });
		ASSERT_EQ(1, x.open()) << c.name;
		zelo_property *count = x.prop(ZELO_IDPROP_NUMBEROFTAPCALIB);
		ASSERT_NE(nullptr, count) << c.name;
		EXPECT_EQ(c.taps, count->get_value(0)) << c.name;
		EXPECT_EQ(0u, count->get_attribute() & ZPROP_ATTR_WRITABLE) << c.name;
		zelo_property *tap3 = x.prop(TAPGAIN + 0x30);
		ASSERT_NE(nullptr, tap3) << c.name;
		ASSERT_NE(0u, tap3->get_attribute() & ZPROP_ATTR_WRITABLE) << c.name;
		EXPECT_EQ(c.channels, tap3->get_maxchannel()) << c.name;
		if (c.channels == 0)
			EXPECT_EQ(13, tap3->get_value(0)) << c.name;
		else
			EXPECT_EQ(23, tap3->get_value(2)) << c.name << ": channel 2 of tap 3";
		x.cam.sim().clear_log();
		ASSERT_EQ(1, x.view->set_propertyvalue_contrastenhance(tap3, c.channels, 42)) << c.name;
		EXPECT_EQ(42, tap3->get_value(c.channels)) << c.name;
		EXPECT_EQ(c.written, !x.cam.writes().empty()) << c.name;
		double v = 0;
		unsigned int at[2] = { 0, 3 };
		myIIDC2 &map = x.cam.build(1);
		const bool read = c.taps == 4 && std::string(c.array).find("count2") != std::string::npos
					  ? map.getarrayofgain(v, at, 2)
					  : map.getarrayofgain(v, 3u);
		ASSERT_TRUE(read) << c.name;
		EXPECT_EQ(c.written ? 42 : 13, v) << c.name << ": element {0, 3}";
	}
}

TEST(Vexor2CoaxGain, ChannelBeyondTheProperty)
{
	coaxcase x({ "register ARRAY OF GAIN\ncount 2\ncount2 4\nrange 0 100\n" });
	ASSERT_EQ(1, x.open());
	zelo_property *tap = x.prop(TAPGAIN);
	ASSERT_EQ(2, tap->get_maxchannel());
	struct {
		int channel;
		int answer;
	} const cases[] = { { 3, (int)ZELOERR_INVALIDPARAM }, { 0xF, (int)ZELOERR_INVALIDPARAM }, { 0x12, 1 }, { 1, 1 } };
	for (const auto &c : cases)
		EXPECT_EQ(c.answer, x.view->set_propertyvalue_contrastenhance(tap, c.channel, 7)) << std::hex << c.channel;
	EXPECT_EQ(7, tap->get_value(2));
}

// Through the property calls, a channel past the two of the tap gains
// (channel 1 of every other property: gains per energy channel make no
// dual-energy camera here, so the sub-array and the image keep no copies)
// is refused before a register is written.
TEST(Vexor2CoaxGain, AChannelPastAPropertysChannelsIsRefused)
{
	coaxcase x({ "register ARRAY OF GAIN\ncount 2\ncount2 4\nrange 0 100\n" });
	ASSERT_EQ(1, x.open());
	ASSERT_EQ(1, x.view->update_properties());
	const zelotest::propertycalls calls = zelotest::view_propertycalls(*x.view, [&] { return x.cam.writes().size(); });
	const std::vector<zelotest::channelproperty> expected = {
		{ TAPGAIN, 2 },
		{ TAPGAIN + 0x10, 2 },
		{ TAPGAIN + 0x20, 2 },
		{ TAPGAIN + 0x30, 2 },
	};
	EXPECT_EQ(expected, zelotest::expect_channels_refused(calls));
}

TEST(Vexor2CoaxGain, UserGainTables)
{
	struct {
		const char *complete;
		int id;
		int answer;
		const char *control; // the control code written
	} const cases[] = {
		{ "complete reads 2", ZELO_IDPROP_STORETAPCALIBDATATOMEMORY, 1, "USER GAIN TABLE CONTROL+28 =0x18" },
		{ "complete reads 2", ZELO_IDPROP_TAPCALIBDATAMEMORY, 1, "USER GAIN TABLE CONTROL+28 =0x19" },
		// A camera that never finishes: the wait ends on the view's clock.
		{ "complete never", ZELO_IDPROP_STORETAPCALIBDATATOMEMORY, (int)ZELOERR_FAILWRITECAMERA,
		  "USER GAIN TABLE CONTROL+28 =0x18" },
		{ "complete never", ZELO_IDPROP_TAPCALIBDATAMEMORY, (int)ZELOERR_FAILWRITECAMERA,
		  "USER GAIN TABLE CONTROL+28 =0x19" },
	};
	for (const auto &c : cases) {
		coaxcase x({ "register USER GAIN TABLE NUMBER\nvalues 0 1 2 3\nvalue 0\n",
			     std::string("register USER GAIN TABLE CONTROL\nvalues 0 24 25\nvalue 0\n") + c.complete + "\n" });
		ASSERT_EQ(1, x.open()) << c.complete;
		zelo_property *p = x.prop(c.id);
		ASSERT_NE(nullptr, p);
		EXPECT_EQ(0x20000u, p->get_attribute() & (ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE)) << "write-only";
		for (int t = 0; t <= 3; t++)
			EXPECT_TRUE(p->is_support(t)) << t;
		EXPECT_FALSE(p->is_support(4));
		x.cam.sim().clear_log();
		const uint32_t before = x.clock.now;
		EXPECT_EQ(c.answer, x.view->set_propertyvalue_contrastenhance(p, 0, 2)) << c.complete;
		const std::vector<std::string> writes = x.cam.writes();
		ASSERT_EQ(2u, writes.size()) << c.complete;
		EXPECT_EQ("USER GAIN TABLE NUMBER+28 =0x2", writes[0]);
		EXPECT_EQ(c.control, writes[1]);
		if (c.answer != 1) {
			EXPECT_GE(x.clock.now - before, (uint32_t)viewvexor2iidc2::CONTROL_WAIT_MS) << "waited out";
		}
	}
}

} // namespace
