// Synchronous timing and frame rate of the IIDC view: the frame-skip unit
// and its queries, the preferred frame rate, the timing kinds of the group
// refresh and the camera's frame-rate step.
#include <gtest/gtest.h>

#include "iidcviewtest.h"

using namespace iidcviewtest;

namespace {

// An opened K30910-52U with a 10 ms exposure and a grabber readout time of
// 5 ms, skipping 0 to 10 frames.
struct timingrig : rig
{
	timingrig() : rig(camera_of("K30910-52U", "2.00"))
	{
		if (viewok <= 0)
			return;
		grabber->feature(14, { 0x30000, 1e-5, 10, 1e-6, 0.01 });
		grabber->featurevalue(14, 0.01);
		grabber->propvalue(ZELO_IDPROP_TIMINGREADOUTTIME, 0.005);
		grabber->propvalue(ZELO_IDPROP_INTERNALFRAMEINTERVAL, 0);
		grabber->propvalue(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER, 0);
		if (open() < 0)
			return;
		view->framereadout_method = 0; // the grabber's readout time
		put(ZELO_IDPROP_EXPOSURETIME, 0.010);
		view->frameskip_min = 0;
		view->frameskip_max = 10;
		ready = true;
	}
	bool ready = false;
};

TEST(IidcViewTiming, FrameSkipUnitAndQueries)
{
	timingrig r;
	ASSERT_TRUE(r.ready);
	EXPECT_NEAR(0.01000868, r.view->frameskip_unit(), 1e-12);
	EXPECT_EQ(2, r.view->frameinterval2frameskip(0.030, 1));
	EXPECT_EQ(1, r.view->frameinterval2frameskip(0.030, 0));
	EXPECT_NEAR(0.0300260, r.view->frameskip2frameinterval(2, 0), 1e-12);
	// Clamped to the grabber's range unless asked not to.
	EXPECT_NEAR(0.1100955, r.view->frameskip2frameinterval(20, 0), 1e-12);
	EXPECT_NEAR(0.2101823, r.view->frameskip2frameinterval(20, 1), 1e-12);

	r.view->frameskip_mode = 1;
	double v = 0.030;
	ASSERT_EQ(1, r.view->on_query_propertyvalue_internalframeinterval(v, 0));
	EXPECT_NEAR(0.0300260, v, 1e-12);
	v = 0.030;
	ASSERT_EQ(1, r.view->on_query_propertyvalue_internalframeinterval(v, 0x10));
	EXPECT_NEAR(0.0200174, v, 1e-12); // the next lower: one skip less
	v = 0.030;
	EXPECT_EQ(ZELOERR_NOTIMPLEMENT, r.view->on_query_propertyvalue_internalframeinterval(v, (int)0x81000000));

	// A rate that needs no skip has no next higher rate.
	double rate = 200;
	EXPECT_EQ(0, r.view->framerate2frameskip(rate));
	EXPECT_EQ(ZELOERR_OUTOFRANGE, r.view->on_query_propertyvalue_internalframerate(rate, 0x1000000));
	rate = 40;
	ASSERT_EQ(1, r.view->on_query_propertyvalue_internalframerate(rate, 0x1000000));
	EXPECT_NEAR(1 / 0.0100087, rate, 1e-9); // one skip less: none
}

TEST(IidcViewTiming, NeitherSkipNorCameraRate)
{
	timingrig r;
	ASSERT_TRUE(r.ready);
	r.view->frameskip_mode = 0;
	r.view->opt_reapply_exposure = 0;
	zelo_property *rate = r.p(ZELO_IDPROP_INTERNALFRAMERATE);
	rate->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	rate->support_range(1, 100, 0);
	EXPECT_EQ(ZELOERR_UNREACH, r.view->set_propertyvalue_synchronoustiming(rate, 30));
	double v = 30;
	EXPECT_EQ(ZELOERR_NOTIMPLEMENT, r.view->on_query_propertyvalue_internalframerate(v, 0));
	EXPECT_EQ(ZELOERR_NOTIMPLEMENT, r.view->on_query_propertyvalue_internalframeinterval(v, 0));

	// With the skip the write becomes the grabber's skip count.
	r.view->frameskip_mode = 1;
	r.grabber->clear_log();
	EXPECT_EQ(1, r.view->set_propertyvalue_synchronoustiming(rate, 30));
	EXPECT_EQ(std::vector<std::string>{ "0x403080 2" }, r.grabber->calls_to("set_zeloprop_value"));
}

TEST(IidcViewTiming, PreferredFrameRateChoosesTheSkip)
{
	struct Case {
		double rate;
		int skip;
	} cases[] = {
		{ 150, 0 },  // at or above the property's maximum
		{ 0.5, 10 }, // at or below its minimum
		// The rate without skipping is 1 / 10.0087 ms = 99.9130756.
		{ 99.95, 0 },
		{ 99, 1 },
		{ 40, 2 },	   // 2.5 periods: every third frame
		{ 49.9565378, 1 }, // exactly every second frame
		{ 49.9, 2 },
	};
	for (const Case &c : cases) {
		timingrig r;
		ASSERT_TRUE(r.ready);
		r.view->frameskip_mode = 1;
		zelo_property *handling = r.p(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
		handling->support_mode(6);
		r.put(ZELO_IDPROP_INTERNALTRIGGERHANDLING, 6);
		zelo_property *preferred = r.p(ZELO_IDPROP_INTERNALPREFERREDFRAMERATE);
		preferred->support_range(1, 100, 1e-6);
		r.grabber->clear_log();
		EXPECT_EQ(1, r.view->update_internal_maximumframerate(c.rate)) << c.rate;
		EXPECT_EQ(std::vector<std::string>{ "0x403080 " + std::to_string(c.skip) },
			  r.grabber->calls_to("set_zeloprop_value"))
			<< c.rate;
	}

	// Another handling returns to the least skip.
	timingrig r;
	ASSERT_TRUE(r.ready);
	r.view->frameskip_min = 1;
	r.put(ZELO_IDPROP_INTERNALTRIGGERHANDLING, 1);
	r.grabber->clear_log();
	EXPECT_EQ(1, r.view->update_internal_maximumframerate(0.5));
	EXPECT_EQ(std::vector<std::string>{ "0x403080 1" }, r.grabber->calls_to("set_zeloprop_value"));
}

TEST(IidcViewTiming, TimingKindsOfTheRefresh)
{
	struct Case {
		int kind;
		int source, active;
		double interval, cyclic;
		int shown;
	} cases[] = {
		// Kind 4, the grabber's interval 0, an external edge: the
		// exposure and its gap, or the readout, then the transfer (here
		// the readout).
		{ 4, 2, 1, 0.01000868 + 0.005, 0, 3 },
		{ 4, 1, 1, 0.005, 0, 3 },
		{ 2, 1, 1, 0.01, 0.005, 2 },
		{ 1, 1, 1, 0.015, 0, 1 },
		// Kind 3 runs as overlapped readout under the internal trigger.
		{ 3, 1, 1, 0.01, 0.005, 2 },
		{ 3, 2, 3, 0.01, 0.005, 2 },
		{ 3, 2, 1, 0.015, 0, 1 },
	};
	for (const Case &c : cases) {
		timingrig r;
		ASSERT_TRUE(r.ready);
		r.view->invalidexposure_minimum = 8.68e-6;
		r.grabber->answer("iidc_getsupporttimingexposure", 0x1F);
		r.grabber->answer("iidc_gettimingexposure", c.kind);
		r.choose(ZELO_IDPROP_TRIGGERSOURCE, c.source);
		r.choose(ZELO_IDPROP_TRIGGERACTIVE, c.active);
		r.put(ZELO_IDPROP_SENSORMODE, 1);
		r.view->update_properties_synchronoustiming(1, 1);
		const std::string what = std::to_string(c.kind) + " " + std::to_string(c.source) + "/" +
					 std::to_string(c.active);
		EXPECT_NEAR(c.interval, r.p(ZELO_IDPROP_INTERNALFRAMEINTERVAL)->get_value(0), 1e-12) << what;
		EXPECT_NEAR(1 / c.interval, r.p(ZELO_IDPROP_INTERNALFRAMERATE)->get_value(0), 1e-6) << what;
		EXPECT_NEAR(c.cyclic, r.p(ZELO_IDPROP_TIMINGCYCLICTRIGGERPERIOD)->get_value(0), 1e-12) << what;
		EXPECT_EQ(c.shown, r.p(ZELO_IDPROP_TIMINGEXPOSURE)->get_value(0)) << what;
		EXPECT_EQ(0.005, r.p(ZELO_IDPROP_TIMINGREADOUTTIME)->get_value(0)) << what;
	}
}

TEST(IidcViewTiming, CameraRateWithoutAStepIsOnlyClamped)
{
	timingrig r;
	ASSERT_TRUE(r.ready);
	zelo_property *rate = r.p(ZELO_IDPROP_INTERNALFRAMERATE);
	rate->support_range(1, 100, 0.5);
	EXPECT_DOUBLE_EQ(30, r.view->get_actualframerate_from_interval(1 / 30.3));
	EXPECT_DOUBLE_EQ(100, r.view->get_actualframerate_from_interval(0.001));
	// The camera gave no step: no division by it.
	rate->support_range(1, 100, 0);
	EXPECT_DOUBLE_EQ(30.3, r.view->get_actualframerate_from_interval(1 / 30.3));
	EXPECT_DOUBLE_EQ(1, r.view->get_actualframerate_from_interval(10));
}

} // namespace
