// The TAVO view's synchronous-timing setter over the simulated camera: the
// internal line rate, speed and interval in "HLN" counts, and the internal
// frame rate and interval made through the exposure or "RAT".
#include "timingcamera.h"

using tavotest::timingcamera;

namespace {

// HLN from 10 counts in steps of `step` of a 1 MHz clock, a line camera
// that makes its own line rate.
void lines(timingcamera &c, int step)
{
	TAVO_COMMAND &t = c.t();
	t.baseclock = 1e6;
	t.HLN.support_range(10, 1000, step, 100);
	t.HLN.set_value(100);
	t.synccmd_lineinternal = &SYNCCMD_LINEINTERNAL;
}

zelo_property *rounding(timingcamera &c, int id, double value)
{
	zelo_property *p = c.prop(id);
	p->set_attribute(0x834000);
	p->set_value(value);
	return p;
}

} // namespace

TEST(tavosynctiming, line_rate_and_interval_in_clock_counts)
{
	struct row {
		const char *name;
		int id;
		double value;
		int step;
		int result;
		std::vector<std::string> texts;
		double shown;
	} rows[] = {
		{ "rate 0", ZELO_IDPROP_INTERNALLINERATE, 0, 1, ZELOERR_INVALIDPARAM, {}, 5000 },
		{ "negative rate", ZELO_IDPROP_INTERNALLINERATE, -1, 1, ZELOERR_INVALIDPARAM, {}, 5000 },
		{ "rate on a count", ZELO_IDPROP_INTERNALLINERATE, 1 / 37e-6, 1, 1, { "HLN 37" }, 1 / 37e-6 },
		{ "rate between steps rounds up", ZELO_IDPROP_INTERNALLINERATE, 1 / 21e-6, 4, 1, { "HLN 22" }, 1 / 22e-6 },
		{ "interval of exactly n periods", ZELO_IDPROP_INTERNALLINEINTERVAL, 37 * (1 / 1e6), 1, 1, { "HLN 37" },
		  37e-6 },
		{ "interval above the range", ZELO_IDPROP_INTERNALLINEINTERVAL, 2e-3, 1, 1, { "HLN 1000" }, 1e-3 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		lines(c, r.step);
		zelo_property *p = rounding(c, r.id, 5000);
		c.view->clear_marks();
		EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(p, r.value), r.result);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_NEAR(p->get_value(0), r.shown, r.shown * 1e-9);
		if (r.result == 1) {
			EXPECT_TRUE(c.view->marked(0) & TAVOGROUP_SYNCHRONOUSTIMING);
		}
	}
}

TEST(tavosynctiming, frame_interval_by_rat_in_microseconds)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.RAT_long.support_range(1000, 1000000, 1, 33333);
	t.RAT_long.set_value(1000);
	zelo_property *p = rounding(c, ZELO_IDPROP_INTERNALFRAMEINTERVAL, 0.05);
	EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(p, 0.0333333), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "RAT 33333" }));
	EXPECT_EQ(p->get_value(0), 0.0333333);
	// A count the camera does not take puts the old value back.
	c.sim().clear_transcript();
	EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(p, 2.0), ZELOERR_INVALIDPARAM);
	EXPECT_TRUE(c.sim().texts().empty());
	EXPECT_EQ(p->get_value(0), 0.0333333);
	// The frame rate has no such form.
	zelo_property *rate = rounding(c, ZELO_IDPROP_INTERNALFRAMERATE, 30);
	EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(rate, 20), ZELOERR_NOTSUPPORT);
}

TEST(tavosynctiming, frame_rate_through_the_exposure)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.expo.frameinterval_by_exposure = 1;
	t.exposuretype_internal = 2;
	c.timing->readout = 0.01;
	// The exposure goes through the view's general setter: the properties
	// it finds are those an opened view exposes.
	c.exposure(0.001);
	ASSERT_GE(c.view->setup_default_propertyvalues(), 0);
	c.exposure(0.001);
	t.AMD.set_value('I');
	c.sim().clear_transcript();
	double e = 0;
	ASSERT_TRUE(t.frameinterval_to_exposure(0.05, e));
	ASSERT_GT(e, 0);
	zelo_property *rate = rounding(c, ZELO_IDPROP_INTERNALFRAMERATE, 10);
	EXPECT_EQ(c.view->set_propertyvalue_synchronoustiming(rate, 20), 1);
	ASSERT_EQ(c.sim().texts().size(), 1u);
	EXPECT_EQ(c.sim().texts()[0].rfind("AET ", 0), 0u) << c.sim().texts()[0];
	EXPECT_NEAR(t.AET.get_value(), e, 1e-6);
	EXPECT_EQ(rate->get_value(0), 20);
}
