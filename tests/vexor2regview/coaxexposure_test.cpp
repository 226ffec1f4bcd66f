// Exposure and line timing of the CoaXPress register view: the exposure
// as the line interval in LINE and times the stage count in TDI, the line
// rate as the reciprocal of the line interval written at or below the
// interval asked for, and the value queries rounded on the line interval's
// grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "property.h"
#include "vexor2coaxcase.h"
#include "zeloapi4.h"

namespace {

using namespace vexor2test;

const double US = 1e-6;

// A TDI sensor of 64 rows whose line interval runs from 10 to 1000 us in
// steps of 1 us, with AREA, LINE and TDI formats.
std::vector<std::string> tdicamera()
{
	return {
		"register IMAGE FORMAT SELECTOR\nvalues 0 19 20\nvalue 20\n",
		"register IMAGE SIZE\nrectinq 0 4 4 4 4096 1 1 1 1 64\nrect 0 4096 0 64\ndefault 0 4096 0 64\n",
		"register ACQUISITION LINE INTERVAL\nscale 1 1000000\nrange 10 1000\nvalue 100\ndefault 100\n",
	};
}

// The view opened, then in sensor mode `mode` (1 AREA, 3 LINE, 4 TDI) with
// its timing groups refreshed.
void openin(coaxcase &x, int mode)
{
	ASSERT_EQ(1, x.open());
	zelo_property *p = x.prop(ZELO_IDPROP_SENSORMODE);
	p->support_range(1, 4);
	p->set_value(mode);
	x.view->update_properties_exposure(1, 1);
	x.view->update_properties_synchronoustiming(1, 1);
}

uint32_t reg(coaxcase &x, const char *name)
{
	uint32_t v = 0;
	EXPECT_TRUE(x.cam.sim().get_value(name, v)) << name;
	return v;
}

TEST(Vexor2CoaxExposure, ExposureFollowsTheSensorMode)
{
	struct {
		const char *name;
		int mode;
		double min, max, step; // microseconds
		double write;
		const char *reg;
		uint32_t raw;
		double readback;
	} const cases[] = {
		{ "TDI", 4, 640, 64000, 64, 6400, "ACQUISITION LINE INTERVAL", 100, 6400 },
		{ "LINE", 3, 10, 1000, 1, 640, "ACQUISITION LINE INTERVAL", 640, 640 },
		{ "AREA", 1, 10, 10000000, 1, 6400, "EXPOSURE TIME", 6400, 6400 },
	};
	for (const auto &c : cases) {
		coaxcase x(tdicamera());
		openin(x, c.mode);
		ASSERT_EQ(64, x.view->stagecount());
		double min = 0, max = 0, step = 0, def = 0;
		ASSERT_EQ(1, x.view->get_exposuretime_range(min, max, step, def)) << c.name;
		EXPECT_NEAR(c.min * US, min, 1e-12) << c.name;
		EXPECT_NEAR(c.max * US, max, 1e-12) << c.name;
		EXPECT_NEAR(c.step * US, step, 1e-12) << c.name;
		zelo_property *exposure = x.prop(ZELO_IDPROP_EXPOSURETIME);
		EXPECT_NEAR(c.max * US, exposure->get_valuemax(), 1e-12) << c.name;
		ASSERT_EQ(1, x.view->set_propertyvalue_exposure(exposure, 0, c.write * US)) << c.name;
		EXPECT_EQ(c.raw, reg(x, c.reg)) << c.name;
		EXPECT_NEAR(c.readback * US, exposure->get_value(0), 1e-12) << c.name;
		EXPECT_NEAR(c.write * US, exposure->get_userset_lastvalue(), 1e-12) << c.name;
	}
	// A failed line interval write changes nothing.
	coaxcase x(tdicamera());
	openin(x, 4);
	zelo_property *exposure = x.prop(ZELO_IDPROP_EXPOSURETIME);
	const double before = exposure->get_value(0), last = exposure->get_userset_lastvalue();
	ASSERT_TRUE(x.cam.sim().add_fault("ACQUISITION LINE INTERVAL", 28, 'w', (int32_t)0x83002000));
	EXPECT_EQ(ZELOERR_INVALIDVALUE, x.view->set_propertyvalue_exposure(exposure, 0, 6400 * US));
	EXPECT_EQ(before, exposure->get_value(0));
	EXPECT_EQ(last, exposure->get_userset_lastvalue());
}

TEST(Vexor2CoaxExposure, QueriesOnTheLineIntervalGrid)
{
	struct {
		const char *name;
		int mode;
		int id;
		double asked;
		int option;
		int answer;
		double rounded;
	} const cases[] = {
		{ "TDI up", 4, ZELO_IDPROP_EXPOSURETIME, 6400.5 * US, 0, 1, 6464 * US },
		{ "TDI halfway takes the lower", 4, ZELO_IDPROP_EXPOSURETIME, 6432 * US, (int)0x80000000, 1, 6400 * US },
		{ "TDI nearer", 4, ZELO_IDPROP_EXPOSURETIME, 6440 * US, (int)0x80000000, 1, 6464 * US },
		{ "TDI one step down", 4, ZELO_IDPROP_EXPOSURETIME, 6400 * US, (int)0xFF000000, 1, 6336 * US },
		{ "TDI past the last point", 4, ZELO_IDPROP_EXPOSURETIME, 64000 * US, 0x01000000,
		  (int)ZELOERR_CODE_(0x80000822), 0 },
		// One line interval: no stage count in LINE.
		{ "LINE up", 3, ZELO_IDPROP_EXPOSURETIME, 99.5 * US, 0, 1, 100 * US },
		{ "AREA on the exposure grid", 1, ZELO_IDPROP_EXPOSURETIME, 99.5 * US, 0, 1, 100 * US },
		// 1/100.5 us lies between grid points: the interval below it.
		{ "rate", 3, ZELO_IDPROP_INTERNALLINERATE, 1 / (100.5 * US), 0, 1, 1 / (100 * US) },
		{ "rate on a point", 3, ZELO_IDPROP_INTERNALLINERATE, 1 / (100 * US), 0, 1, 1 / (100 * US) },
		{ "rate of 0", 3, ZELO_IDPROP_INTERNALLINERATE, 0, 0, 1, 1 / (1000 * US) },
	};
	for (const auto &c : cases) {
		coaxcase x(tdicamera());
		openin(x, c.mode);
		double v = c.asked;
		EXPECT_EQ(c.answer, x.view->on_query_propertyvalue(x.prop(c.id), v, c.option)) << c.name;
		if (c.answer == 1) {
			EXPECT_NEAR(c.rounded, v, c.rounded * 1e-9) << c.name;
		}
	}
}

TEST(Vexor2CoaxTiming, LineRateFromTheLineInterval)
{
	coaxcase x(tdicamera());
	openin(x, 3);
	zelo_property *rate = x.prop(ZELO_IDPROP_INTERNALLINERATE);
	ASSERT_NE(0u, rate->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_NEAR(1000, rate->get_valuemin(), 1e-6);
	EXPECT_NEAR(100000, rate->get_valuemax(), 1e-6);
	EXPECT_NEAR(1 / (999 * US) - 1 / (1000 * US), rate->get_valuestep(), 1e-9);
	EXPECT_NEAR(10000, rate->get_value(0), 1e-6) << "1 / 100 us";
	x.cam.sim().clear_log();
	ASSERT_EQ(1, x.view->set_propertyvalue_synchronoustiming(rate, 1 / (100.5 * US)));
	EXPECT_EQ(100u, reg(x, "ACQUISITION LINE INTERVAL")) << "lowered one step";
	EXPECT_NEAR(10000, rate->get_value(0), 1e-6);
	ASSERT_EQ(1, x.view->set_propertyvalue_synchronoustiming(rate, 1 / (250 * US)));
	EXPECT_EQ(250u, reg(x, "ACQUISITION LINE INTERVAL"));
	EXPECT_EQ(0x10006u, x.view->get_groupupdate(0) & 0x10006u);
	// AREA: one rate, the maximum, read-only.
	coaxcase area(tdicamera());
	openin(area, 1);
	rate = area.prop(ZELO_IDPROP_INTERNALLINERATE);
	EXPECT_EQ(0u, rate->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_NEAR(100000, rate->get_valuemin(), 1e-6);
	EXPECT_NEAR(100000, rate->get_valuemax(), 1e-6);
}

} // namespace
