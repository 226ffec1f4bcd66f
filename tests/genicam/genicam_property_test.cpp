// The GenICam view's property model: queries on the camera's exposure and
// line-interval grids, the cached temperature inquiry, value clamping, the
// capability words, and the capture mode with its calibration properties.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "giccamera.h"
#include "testclock.h"
#include "zeloerr.h"

using namespace gictest;

namespace {

// Exposure 0.001 .. 0.01 s in steps of 0.001 s.
const char *const exposuregrid = "float ExposureTime value=2000 min=1000 max=10000 unit=us\n"
				 "integer ExposureTimeMult access=3 value=1\n"
				 "integer ExposureTimeDiv access=3 value=1000";

} // namespace

TEST(GenicamQueries, ExposureTimeOnTheCamerasGrid)
{
	camera c(exposuregrid);
	ASSERT_GE(c.opened, 0);
	const uint32_t NEAREST = 0x80000000u, SINGLE = 0x81000000u, NEXT = 0x01000000u, PRIOR = 0xFF000000u;
	const struct {
		double asked;
		uint32_t option;
		int answer;
		double value;
	} rows[] = {
		{ 0.0054, 0, 1, 0.006 },	 // rounded up
		{ 0.0050005, 0, 1, 0.005 },	 // within a thousandth of a step
		{ 0.0055, NEAREST, 1, 0.005 },	 // halfway: the lower
		{ 0.0056, NEAREST, 1, 0.006 },	 { 0.0004, NEAREST, 1, 0.001 },
		{ 0.0004, 0, 1, 0.001 },	 { 0.02, 0, 1, 0.01 },
		{ 0.0054, SINGLE, 1, 0.006 },	 { 0.0005, SINGLE, 1, 0.001 },
		{ 0.005, NEXT, 1, 0.006 },	 { 0.005, PRIOR, 1, 0.004 },
		{ 0.01, NEXT, (int)ZELOERR_OUTOFRANGE, 0.01 },
		{ 0.001, PRIOR, (int)ZELOERR_OUTOFRANGE, 0.001 },
		{ 0.005, 0x02000000u, 1, 0.007 },
		// Steps that end on the grid's last and first points.
		{ 0.009, NEXT, 1, 0.01 },	 { 0.005, 0x05000000u, 1, 0.01 },
		{ 0.005, 0x06000000u, (int)ZELOERR_OUTOFRANGE, 0.005 },
		{ 0.002, PRIOR, 1, 0.001 },	 { 0.005, 0xFC000000u, 1, 0.001 },
	};
	for (const auto &r : rows) {
		double v = r.asked;
		EXPECT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_EXPOSURETIME, v, (int)r.option, 1), r.answer)
			<< r.asked << " " << std::hex << r.option;
		EXPECT_NEAR(v, r.value, 1e-12) << r.asked << " " << std::hex << r.option;
	}
	// A range that cannot be read.
	c.sim().refuse("ExposureTime", GICOP_ATTR, (int32_t)0x80000001);
	double v = 0.005;
	EXPECT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_EXPOSURETIME, v, 0, 1), (int)ZELOERR_NOTSUPPORT);
}

TEST(GenicamQueries, LineRateRoundsUpOnTheIntervalGrid)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	// Intervals 100 .. 100000 x 100 ns: a rate between two grid rates goes
	// to the shorter interval, the higher rate.
	double v = 1 / (1000.5e-7);
	ASSERT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, 0, 1), 1);
	EXPECT_NEAR(1 / v, 1000e-7, 1e-15);
	v = 1 / (1000e-7);
	ASSERT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, 0, 1), 1);
	EXPECT_NEAR(1 / v, 1000e-7, 1e-15);
	// The next rate is the next shorter interval.
	ASSERT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, 0x01000000, 1), 1);
	EXPECT_NEAR(1 / v, 999e-7, 1e-15);
	v = 1 / (100e-7);
	EXPECT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, 0x01000000, 1),
		  (int)ZELOERR_OUTOFRANGE);
	// The previous rate of the second longest interval is the longest one,
	// and none comes before that.
	v = 1 / (99999e-7);
	ASSERT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, (int)0xFF000000u, 1), 1);
	EXPECT_NEAR(1 / v, 100000e-7, 1e-15);
	EXPECT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, (int)0xFF000000u, 1),
		  (int)ZELOERR_OUTOFRANGE);
	// Rounded up in single precision: a rate on the grid stays, one between
	// two grid rates takes the higher.
	v = 1 / (1000e-7);
	ASSERT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, (int)0x81000000u, 1), 1);
	EXPECT_NEAR(1 / v, 1000e-7, 1e-12);
	v = 1 / (1000.5e-7);
	ASSERT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, (int)0x81000000u, 1), 1);
	EXPECT_NEAR(1 / v, 1000e-7, 1e-12);
	// Nearest by rate: 1000.6 is nearer 1001 by rate.
	v = 1 / (1000.6e-7);
	ASSERT_EQ(c.view.query_propertyvalue(ZELO_IDPROP_INTERNALLINERATE, v, (int)0x80000000u, 1), 1);
	EXPECT_NEAR(1 / v, 1001e-7, 1e-15);
}

TEST(GenicamQueries, TemperatureIsReadOncePerSecond)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	zelo_property *t = c.view.property(ZELO_IDPROP_SENSORTEMPERATURE);
	ASSERT_TRUE(t->get_attribute() & 0x80000u);
	// The view's clock is the test's from here, a second after the open's
	// read (and across the tick's wrap).
	const uint64_t start = c.view.m_temperature_tick + 1000;
	c.view.tick = start;
	c.view.fixed_tick = true;
	c.sim().clear_traffic();
	// Reads of the temperature itself (the prefix also finds its factor's).
	auto reads = [&] {
		return c.sim().count("get DeviceTemperature") - c.sim().count("get DeviceTemperatureMult") -
		       c.sim().count("get DeviceTemperatureDiv");
	};
	double first = 0, second = 0, third = 0;
	EXPECT_EQ(c.view.get_propertyvalue(ZELO_IDPROP_SENSORTEMPERATURE, first, 0, 1), 1);
	EXPECT_EQ(reads(), 1);
	// Within the second after a read the camera is not asked again.
	c.sim().set_value_text("DeviceTemperature", "40");
	c.view.tick = start + 999;
	EXPECT_EQ(c.view.get_propertyvalue(ZELO_IDPROP_SENSORTEMPERATURE, second, 0, 1), 1);
	EXPECT_EQ(reads(), 1);
	EXPECT_EQ(first, second);
	// A second after it, it is.
	c.view.tick = start + 1000;
	EXPECT_EQ(c.view.get_propertyvalue(ZELO_IDPROP_SENSORTEMPERATURE, third, 0, 1), 1);
	EXPECT_EQ(reads(), 2);
	EXPECT_EQ(third, 40);
	// A failed read after the second is "Failed to read from the camera!".
	camera fresh("", false);
	fresh.sim().refuse("DeviceTemperature", GICOP_GET, (int32_t)0x80000005);
	zelo_property *p = fresh.view.property(ZELO_IDPROP_SENSORTEMPERATURE);
	EXPECT_EQ(fresh.view.inquire_propertyvalue_sensorcooler(p), (int)ZELOERR_FAILREADCAMERA);
	EXPECT_EQ(fresh.view.inquire_propertyvalue_sensorcooler(fresh.view.property(ZELO_IDPROP_CONTRASTGAIN)),
		  (int)ZELOERR_NOTIMPLEMENT);
}

// The temperature read again at any age of the last read (1000 ms or more),
// and across the 32-bit wrap.
TEST(GenicamQueries, ATemperatureReadOfAnyAgeIsReadAgain)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	c.view.fixed_tick = true;
	auto asked = [&](uint64_t at) {
		c.sim().clear_traffic();
		c.view.tick = at;
		double t = 0;
		EXPECT_EQ(c.view.get_propertyvalue(ZELO_IDPROP_SENSORTEMPERATURE, t, 0, 1), 1);
		return c.sim().count("get DeviceTemperature") - c.sim().count("get DeviceTemperatureMult") -
		       c.sim().count("get DeviceTemperatureDiv");
	};
	// The clock going back makes a read fresh.
	zelotest::expect_asked_again_after_any_age(asked, [&](uint64_t at) { asked(at - 100000); }, 999);
	c.view.fixed_tick = false;
}

TEST(GenicamProperties, ClampedWritesReachTheCameraAtTheLimit)
{
	camera c(exposuregrid);
	ASSERT_GE(c.opened, 0);
	zelo_property *e = c.view.property(ZELO_IDPROP_EXPOSURETIME);
	ASSERT_TRUE(e->get_attribute() & 0x800000u);
	EXPECT_EQ(c.view.on_set_propertyvalue(e, 0, 0.5), 1);
	EXPECT_EQ(c.sim().value_text("ExposureTime"), "10000");
	EXPECT_NEAR(c.view.value(ZELO_IDPROP_EXPOSURETIME), 0.01, 1e-9);
	EXPECT_EQ(c.view.setvalue(ZELO_IDPROP_EXPOSURETIME, 0.0042), 1);
	EXPECT_EQ(c.sim().value_text("ExposureTime"), "4200");
}

TEST(GenicamProperties, CapabilityWords)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	// External edge and sync-readout triggers, both polarities, the line
	// binning factors 2 (masks 1, 2), 16-bit data.
	const uint32_t functions = (uint32_t)c.view.getvalue_capability_functions();
	EXPECT_EQ(functions & 0x930100u, 0x930100u) << std::hex << functions;
	EXPECT_EQ(functions & 0x100000u, 0x100000u);
	EXPECT_EQ(functions & 0x2u, 0x2u);
	EXPECT_EQ(functions & 0x4u, 0u);
	EXPECT_EQ(c.view.getvalue_capability_datatype() & 0x2, 0x2);
	EXPECT_EQ(c.view.getvalue_capability_bitstype(), 1);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_IMAGEPIXELTYPE), 2);
}

// A page list holds up to 4096 pages: a camera's 4096 pages are offered
// whole, a longer range its first 4096.
TEST(GenicamProperties, PageListsHoldUpTo4096Pages)
{
	for (const char *last : { "4096", "4097", "1000000000" }) {
		camera c(std::string("integer BackgroundDataPage value=1 min=1 max=") + last + " inc=1");
		ASSERT_GE(c.opened, 0);
		const std::vector<int> l = c.view.list(ZELO_IDPROP_SUBTRACTIMAGEMEMORY);
		ASSERT_EQ(4096u, l.size()) << last;
		EXPECT_EQ(1, l.front()) << last;
		EXPECT_EQ(4096, l.back()) << last;
	}
}

TEST(GenicamProperties, CaptureModeAndTheCalibrationProperties)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	EXPECT_EQ(c.view.list(ZELO_IDPROP_CAPTUREMODE), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(c.view.value(ZELO_IDPROP_CAPTUREMODE), 1);
	// Without background data "SUBTRACT" is read-only, though the camera
	// offers both.
	EXPECT_EQ(c.view.list(ZELO_IDPROP_SUBTRACT), (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(c.view.attribute(ZELO_IDPROP_SUBTRACT) & 0x30000u, 0x10000u);
	EXPECT_EQ(c.view.list(ZELO_IDPROP_DARKCALIBSAMPLES), (std::vector<int>{ 1, 2, 4, 8, 16, 32, 64, 128, 256 }));
	EXPECT_EQ(c.view.list(ZELO_IDPROP_SUBTRACTIMAGEMEMORY), (std::vector<int>{ 1, 2, 3, 4 }));

	const struct {
		int mode;
		bool subtract, darksamples, shading, method, shsamples;
		int32_t word;
	} rows[] = {
		{ 2, false, true, false, false, false, 0x02000001 },
		{ 3, true, false, false, true, true, 0x04000001 },
		{ 1, true, false, true, false, false, 0x01000001 },
	};
	for (const auto &r : rows) {
		ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_CAPTUREMODE, r.mode), 1) << r.mode;
		c.view.update_properties();
		EXPECT_EQ(c.view.get_calibration_word(), r.word);
		auto effective = [&](int id) { return (c.view.attribute(id) & ZPROP_ATTR_EFFECTIVE) != 0; };
		EXPECT_EQ(effective(ZELO_IDPROP_SUBTRACT), r.subtract) << r.mode;
		EXPECT_EQ(effective(ZELO_IDPROP_DARKCALIBSAMPLES), r.darksamples) << r.mode;
		EXPECT_EQ(effective(ZELO_IDPROP_SHADINGCORRECTION), r.shading) << r.mode;
		EXPECT_EQ(effective(ZELO_IDPROP_SHADINGCALIBMETHOD), r.method) << r.mode;
		EXPECT_EQ(effective(ZELO_IDPROP_SHADINGCALIBSAMPLES), r.shsamples) << r.mode;
		EXPECT_FALSE(effective(ZELO_IDPROP_SHADINGCALIBTARGET)) << r.mode;
	}
	// The target counts only with the method "USE TARGET".
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_CAPTUREMODE, 3), 1);
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_SHADINGCALIBMETHOD, 3), 1);
	c.view.update_properties();
	EXPECT_TRUE(c.view.attribute(ZELO_IDPROP_SHADINGCALIBTARGET) & ZPROP_ATTR_EFFECTIVE);
	EXPECT_EQ(c.sim().value_text("ShadingDataTargetControl"), "UserSetValue");
}
