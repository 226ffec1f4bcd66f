// Exposure and line timing of the USB3 register view over the simulated
// camera (the exposure carried by the line interval in line modes, refused
// writes, the line timing group) and the grid rounding both register views
// answer queries and fit line intervals with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "myIIDC2.h"
#include "vexor2grid.h"
#include "vexor2usbcamera.h"

namespace {

using namespace vexor2test;

// Each exposure and timing test builds a register script, opens a usbcamera on it, writes through
// the view's setters and compares the property with the simulated register behind it. Properties
// hold seconds while the scaled registers count microseconds, so US turns a register number into
// the property's value. Requests for a refresh of other property groups are read from
// get_groupupdate after a write. The grid tests need no camera: they call vexor2grid and
// vexor2_ratestep directly on plain numbers.
const double US = 1e-6;

// A camera in LINE mode (format 19) or AREA mode (format 0) with line
// interval and line rate registers in microseconds and lines per second.
std::string timingcamera(int format, const std::vector<std::string> &more = {})
{
	// The interval of 50 us and the rate of 20000 lines per second describe the same timing, so
	// the camera starts out consistent.
	std::vector<std::string> blocks = {
		"register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue " + std::to_string(format) + "\n",
		"register APPLY IMAGE FORMAT\nvalues 0 1 8\n",
		"register IMAGE SIZE\nrectinq 0 4 4 4 4096 1 1 1 1 1024\nrect 0 4096 0 256\ndefault 0 4096 0 256\n",
		"register ACQUISITION LINE INTERVAL\nscale 1 1000000\nrange 10 1000\nvalue 50\ndefault 50\n",
		"register ACQUISITION LINE RATE\nrange 1000 100000\nvalue 20000\ndefault 20000\n",
	};
	// Appended last: ReadOnlyLineIntervalCollapsesTheRange names the line interval a second time
	// and relies on its later block taking effect.
	blocks.insert(blocks.end(), more.begin(), more.end());
	return vexorcamera("1.02.00", blocks);
}

// Reads the simulator and not the property, so a check sees what reached the camera. EXPECT is
// used because ASSERT cannot stand in a function that returns a value.
uint32_t reg(usbcamera &u, const char *name)
{
	uint32_t v = 0;
	EXPECT_TRUE(u.cam.sim().get_value(name, v)) << name;
	return v;
}

TEST(Vexor2UsbExposure, RegisterCarryingTheExposure)
{
	// A writable EXPOSURE TIME carries the exposure in every mode; a
	// read-only one hands it to the line interval in LINE mode only.
	struct {
		int format;
		bool exposure_readonly;
		const char *carrier;
		// In seconds: the register's 10 to 10000000 at a scale of 1/1000000 is 10 us to 10 s.
		double min, max;
	} const cases[] = {
		{ 19, true, "ACQUISITION LINE INTERVAL", 10 * US, 1000 * US },
		{ 19, false, "EXPOSURE TIME", 10 * US, 10 },
		{ 0, false, "EXPOSURE TIME", 10 * US, 10 },
	};
	for (const auto &c : cases) {
		const std::string exposure = std::string("register EXPOSURE TIME\nscale 1 1000000\nrange 10 10000000\n") +
					     "value 800\ndefault 800\n" + (c.exposure_readonly ? "readonly\n" : "");
		usbcamera u(timingcamera(c.format, { exposure }));
		ASSERT_EQ(1, u.open()) << c.carrier;
		zelo_property *p = u.prop(ZELO_IDPROP_EXPOSURETIME);
		ASSERT_NE(nullptr, p);
		EXPECT_DOUBLE_EQ(c.min, p->get_valuemin()) << c.carrier;
		EXPECT_DOUBLE_EQ(c.max, p->get_valuemax()) << c.carrier;
		EXPECT_NE(0u, p->get_attribute() & ZPROP_ATTR_WRITABLE) << c.carrier;
		// The two registers start at different values, 50 and 800, so the value read tells which
		// one was the source.
		const bool line = std::string(c.carrier) != "EXPOSURE TIME";
		EXPECT_DOUBLE_EQ(line ? 50 * US : 800 * US, p->get_value(0)) << "read from the carrier";
		EXPECT_DOUBLE_EQ(p->get_value(0), p->get_userset_lastvalue());
		// Clears the requests pending so far; the masks below are compared whole and must come
		// from this write alone.
		u.view->clear_groupupdate(0xFFFFFFFFu);
		ASSERT_EQ(1, u.view->set_propertyvalue_exposure(p, 0, 100 * US));
		EXPECT_EQ(100u, reg(u, c.carrier)) << c.carrier;
		EXPECT_EQ(line ? 800u : 50u, reg(u, line ? "EXPOSURE TIME" : "ACQUISITION LINE INTERVAL"))
			<< "the other register untouched";
		EXPECT_DOUBLE_EQ(100 * US, p->get_value(0));
		EXPECT_EQ(0x10004u, u.view->get_groupupdate(0));
		EXPECT_EQ(0x10000u, u.view->get_groupupdate(1));
	}
}

TEST(Vexor2UsbExposure, ReadOnlyLineIntervalCollapsesTheRange)
{
	usbcamera u(timingcamera(19, {
		"register EXPOSURE TIME\nscale 1 1000000\nrange 10 10000000\nvalue 800\nreadonly\n",
		"register ACQUISITION LINE INTERVAL\nscale 1 1000000\nrange 10 1000\nvalue 50\ndefault 50\nreadonly\n",
	}));
	ASSERT_EQ(1, u.open());
	zelo_property *p = u.prop(ZELO_IDPROP_EXPOSURETIME);
	// The range shrinks to the interval's lower end of 10 us, not to the 50 us the register holds,
	// and the default follows it.
	EXPECT_DOUBLE_EQ(10 * US, p->get_valuemin());
	EXPECT_DOUBLE_EQ(10 * US, p->get_valuemax());
	EXPECT_DOUBLE_EQ(10 * US, p->get_valuedefault());
	EXPECT_EQ(0u, p->get_attribute() & ZPROP_ATTR_WRITABLE);
	// Even the single value left in the range is refused, because the property is not writable.
	EXPECT_EQ((int)ZELOERR_NOTWRITABLE, u.view->set_propertyvalue_exposure(p, 0, 10 * US));
	double min, max, step, def;
	ASSERT_EQ(1, u.view->get_exposuretime_range(min, max, step, def));
	EXPECT_EQ(0, step);
}

TEST(Vexor2UsbExposure, RefusedWritesKeepTheValue)
{
	// With EXPOSURE TIME read-only in LINE mode the line interval carries the exposure, so the
	// fault set on that register below hits the exposure write.
	usbcamera u(timingcamera(19, { "register EXPOSURE TIME\nscale 1 1000000\nrange 10 10000000\nreadonly\n" }));
	ASSERT_EQ(1, u.open());
	zelo_property *exposure = u.prop(ZELO_IDPROP_EXPOSURETIME);
	zelo_property *rate = u.prop(ZELO_IDPROP_INTERNALLINERATE);
	ASSERT_NE(nullptr, rate);
	ASSERT_NE(0u, rate->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_DOUBLE_EQ(20000, rate->get_value(0));
	ASSERT_TRUE(u.cam.sim().add_fault("ACQUISITION LINE INTERVAL", -1, 'w', ZELOERR_CODE_(0x83002000)));
	ASSERT_TRUE(u.cam.sim().add_fault("ACQUISITION LINE RATE", -1, 'w', ZELOERR_CODE_(0x83002000)));
	// Both registers fail with the same camera error, yet the exposure path answers INVALIDVALUE
	// and the line rate path INVALIDPARAM.
	struct {
		zelo_property *p;
		double value;
		int answer;
	} const cases[] = {
		{ exposure, 100 * US, (int)ZELOERR_INVALIDVALUE },
		{ rate, 30000, (int)ZELOERR_INVALIDPARAM },
	};
	for (const auto &c : cases) {
		// Both the current value and the user's last value must survive a refused write, so they
		// are taken afresh for each case and compared exactly.
		const double before = c.p->get_value(0), last = c.p->get_userset_lastvalue();
		const int answer = c.p == exposure ? u.view->set_propertyvalue_exposure(c.p, 0, c.value)
						   : u.view->set_propertyvalue_synchronoustiming(c.p, c.value);
		EXPECT_EQ(c.answer, answer) << c.value;
		EXPECT_EQ(before, c.p->get_value(0)) << c.value;
		EXPECT_EQ(last, c.p->get_userset_lastvalue()) << c.value;
	}
	// The same 30000 now succeeds, which shows that the fault and not the value caused the
	// refusal.
	u.cam.sim().clear_faults();
	ASSERT_EQ(1, u.view->set_propertyvalue_synchronoustiming(rate, 30000));
	EXPECT_EQ(30000u, reg(u, "ACQUISITION LINE RATE"));
	// Masked because requests from before this write were not cleared; just these bits have to be
	// set.
	EXPECT_EQ(0x10006u, u.view->get_groupupdate(0) & 0x10006u);
}

TEST(Vexor2UsbExposure, LineTimingGroup)
{
	usbcamera u(timingcamera(19, { "register TRIGGER SOURCE\nvalues 0 64\nvalue 0\n" }));
	ASSERT_EQ(1, u.open());
	zelo_property *rate = u.prop(ZELO_IDPROP_INTERNALLINERATE);
	EXPECT_EQ(1000, rate->get_valuemin());
	EXPECT_EQ(100000, rate->get_valuemax());
	// The default is the top of the range, not the 20000 the register script gives as its default.
	EXPECT_EQ(100000, rate->get_valuedefault());
	EXPECT_EQ((int)ZELOERR_NOTIMPLEMENT, u.view->set_propertyvalue_multilinesensorlinedelay(rate, 1));
	// 123.4 lies below the range of 1000 to 100000, so any rounding or clamping by the query would
	// change it.
	double v = 123.4;
	EXPECT_EQ(1, u.view->on_query_propertyvalue_internallinerate(v, (int)0x80000000u));
	EXPECT_EQ(123.4, v) << "the USB view leaves queries as asked";
	EXPECT_EQ((int)ZELOERR_NOTIMPLEMENT, u.view->_on_query_propertyvalue_internallineinterval(v, 0, 0));
}

TEST(Vexor2Grid, Queries)
{
	// Line intervals 10..1000 us step 1 us, read in microseconds.
	const vexor2grid interval = { 10, 1000, 1, false, false, true };
	// The rate grid differs from interval in its fourth and fifth values, and exposure only in its
	// last; the paired cases below show what each difference does to the same input.
	const vexor2grid rate = { 10, 1000, 1, true, true, true };
	const vexor2grid flat = { 10, 1000, 0, false, false, true };
	const vexor2grid exposure = { 10, 1000, 1, false, false, false };
	// The top byte holds a signed step count: 0x01 is one up and 0xFF is one down. The steps count
	// from the rounded value, so 20.4 becomes 21 first and then 22 or 20. SINGLE gives the same
	// results here as option 0.
	const int NEAREST = (int)0x80000000u, SINGLE = (int)0x81000000u, UP1 = 0x01000000, DOWN1 = (int)0xFF000000u;
	struct {
		const vexor2grid *g;
		double v;
		int option;
		int answer;
		double result;
	} const cases[] = {
		{ &interval, 20.4, 0, 1, 21 },
		{ &interval, 20.0005, 0, 1, 20 },    // within step/1000
		{ &exposure, 20.0005, 0, 1, 21 },    // the exposure grid has no tolerance
		{ &interval, 20.4, NEAREST, 1, 20 },
		{ &interval, 20.6, NEAREST, 1, 21 },
		{ &interval, 20.5, NEAREST, 1, 20 }, // halfway: the lower
		{ &interval, 5, NEAREST, 1, 10 },
		{ &interval, 2000, 0, 1, 1000 },
		{ &interval, 20.4, SINGLE, 1, 21 },
		{ &interval, 20.4, UP1, 1, 22 },
		{ &interval, 20.4, DOWN1, 1, 20 },
		{ &interval, 20.4, 0x00000001, 1, 20 }, // count 0 still steps down
		{ &interval, 1000, UP1, (int)ZELOERR_OUTOFRANGE, 1000 },
		{ &interval, 10, DOWN1, (int)ZELOERR_OUTOFRANGE, 10 },
		{ &rate, 20.4, 0, 1, 20 },   // rate rounding: the interval at or below
		{ &rate, 20.4, UP1, 1, 19 }, // a higher rate is a shorter interval
		{ &rate, 20.4, SINGLE, 1, 20 },
		{ &flat, 500, 0, 1, 10 }, // step 0: one point
		{ &flat, 500, UP1, (int)ZELOERR_OUTOFRANGE, 500 },
	};
	for (const auto &c : cases) {
		// round works in place, hence the copy. When it answers OUTOFRANGE the value must stay as
		// asked: 500 on the flat grid remains 500 and does not become 10.
		double v = c.v;
		EXPECT_EQ(c.answer, c.g->round(v, c.option)) << c.v << " " << std::hex << c.option;
		EXPECT_NEAR(c.result, v, 1e-9) << c.v << " " << std::hex << c.option;
	}
}

TEST(Vexor2Grid, FittingAndRateSteps)
{
	// fit clamps 5 and 2000 to the ends of the range, and 20.0001 is within step/1000, so it
	// passes through without being rounded to 20.
	const vexor2grid g = { 10, 1000, 1, true, true, true };
	struct {
		double li, written;
	} const cases[] = { { 5, 10 }, { 20.5, 19.5 }, { 20.0001, 20.0001 }, { 1000, 1000 }, { 2000, 1000 } };
	for (const auto &c : cases)
		EXPECT_DOUBLE_EQ(c.written, g.fit(c.li)) << c.li;
	// With step 0 fit leaves a value inside the range alone, whereas round on such a grid answers
	// the minimum.
	const vexor2grid flat = { 10, 1000, 0, true, true, true };
	EXPECT_DOUBLE_EQ(20.5, flat.fit(20.5));
	// The smallest rate change lies at the longest interval: from 1000 to 999 the rate grows by
	// about 0.000001. If the step equals the maximum, the shorter interval would be 0 and its rate
	// a division by zero, so the answer is 0.
	EXPECT_DOUBLE_EQ(1.0 / 999 - 1.0 / 1000, vexor2_ratestep(1, 1000, 1));
	EXPECT_EQ(0, vexor2_ratestep(1, 10, 10)) << "a step reaching the maximum";
	EXPECT_EQ(0, vexor2_ratestep(1, 0, 0));
}

} // namespace
