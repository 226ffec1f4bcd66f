// Exposure of the IIDC view: the calibration line of the exposure feature,
// the exposure time control "OFF", the split-view exposure registers, the
// TDI line rate, the re-applied user's exposure and the answer to a fired
// trigger, and the timing quantities of a sub-array the camera cannot
// give.
#include <gtest/gtest.h>

#include <string.h>

#include <cmath>
#include <functional>

#include "iidcviewtest.h"

using namespace iidcviewtest;

namespace {

const uint32_t CSR = 0xF0F00000u;

uint32_t word_of(float f)
{
	uint32_t w;
	memcpy(&w, &f, 4);
	return w;
}

// An opened K30910-52U whose exposure feature answers from the script.
struct exposurerig : rig
{
	explicit exposurerig(const iidcsim_config &config = camera_of("K30910-52U", "2.00")) : rig(config)
	{
		if (viewok <= 0)
			return;
		grabber->feature(14, { 0x30000, 1e-5, 10, 1e-6, 0.01 });
		grabber->featurevalue(14, 0.01);
		if (open() < 0)
			return;
		view->opt_internal_on_areaidle = 0;
		ready = true;
	}
	zelo_property *exposure() { return p(ZELO_IDPROP_EXPOSURETIME); }
	bool ready = false;
};

TEST(IidcViewExposure, CalibrationLineOfTheFeature)
{
	exposurerig r;
	ASSERT_TRUE(r.ready);
	r.view->opt_feature_access = 1;
	r.grabber->clear_log();
	ASSERT_EQ(1, r.view->set_iidcfeaturevalue(14, 0.010));
	// Whole camera milliseconds: ceil((10 - 0.04294) / 0.9984) = 10.
	EXPECT_EQ(std::vector<std::string>{ "14 0.01" }, r.grabber->calls_to("iidc_setfeaturevalue"));
	double v = 0;
	ASSERT_EQ(1, r.view->get_iidcfeaturevalue(14, v));
	EXPECT_NEAR(0.01002694, v, 1e-12);
	int flags = 0;
	double min = 0, max = 0, step = 0, def = 0;
	ASSERT_EQ(1, r.view->get_iidcfeatureinfo(14, flags, min, max, step, def));
	EXPECT_NEAR((1000 * 1e-5 * 0.9984 + 0.04294) * 0.001, min, 1e-12);
	EXPECT_NEAR((1000 * 10 * 0.9984 + 0.04294) * 0.001, max, 1e-12);
	EXPECT_EQ(1e-6, step);
	EXPECT_EQ(0.01, def);

	// Other features, and the view without the option, pass unchanged.
	r.grabber->clear_log();
	r.view->opt_feature_access = 0;
	ASSERT_EQ(1, r.view->set_iidcfeaturevalue(14, 0.0123456));
	EXPECT_EQ(std::vector<std::string>{ "14 0.0123456" }, r.grabber->calls_to("iidc_setfeaturevalue"));
}

TEST(IidcViewExposure, ControlOffKeepsTheExposureLocal)
{
	exposurerig r;
	ASSERT_TRUE(r.ready);
	r.put(ZELO_IDPROP_EXPOSURETIMECONTROL, 1);
	int flags = 0;
	double min = 0, max = 0, step = 1, def = 0;
	ASSERT_EQ(1, r.view->get_exposuretime_range(flags, min, max, step, def));
	EXPECT_EQ(0.01, min);
	EXPECT_EQ(0.01, max);
	EXPECT_EQ(0.01, def);
	EXPECT_EQ(0, step);

	r.exposure()->add_attribute(ZPROP_ATTR_WRITABLE);
	r.exposure()->support_range(1e-5, 10, 1e-6);
	r.grabber->clear_log();
	EXPECT_EQ(1, r.view->set_propertyvalue_exposure(r.exposure(), 0, 0.02));
	EXPECT_EQ(0, r.grabber->count("iidc_setfeaturevalue"));
	EXPECT_EQ(0.02, r.exposure()->get_value(0));
	EXPECT_EQ(0.02, r.exposure()->get_userset_lastvalue());
}

TEST(IidcViewExposure, SplitViewRegisters)
{
	iidcsim_config c = camera_of("K30910-42U", "2.00", 64, 32);
	c.splitview = true;
	c.registers[CSR + 0x3130] = word_of(0.0001f);
	c.registers[CSR + 0x3134] = word_of(1.0f);
	c.registers[CSR + 0x3138] = word_of(0.005f);
	c.registers[CSR + 0x3120] = word_of(0.0002f);
	c.registers[CSR + 0x3124] = word_of(2.0f);
	c.registers[CSR + 0x3128] = word_of(0.006f);
	exposurerig r(c);
	ASSERT_TRUE(r.ready);
	ASSERT_EQ(1, r.write(ZELO_IDPROP_SENSORMODE, 14));
	ASSERT_TRUE(r.view->is_sensormode_splitview());
	ASSERT_NE(nullptr, r.view->viewcopy(IIDCCOPY_EXPOSURETIME, 3));

	double min = 0, max = 0, v = 0;
	ASSERT_EQ(1, r.view->get_propertyvalue_multiple_exposuretimerange(min, max, 2));
	EXPECT_FLOAT_EQ(0.0002f, (float)min);
	EXPECT_FLOAT_EQ(2.0f, (float)max);
	EXPECT_EQ(ZELOERR_INVALIDPARAM, r.view->get_propertyvalue_multiple_exposuretime(v, 3));
	r.camera.fail_reads(CSR + 0x3134, -EIO, 1);
	EXPECT_EQ(ZELOERR_FAILREADCAMERA, r.view->get_propertyvalue_multiple_exposuretimerange(min, max, 1));

	// The range is what both views take.
	int flags = 0;
	double step = 0, def = 0;
	ASSERT_EQ(1, r.view->get_exposuretime_range(flags, min, max, step, def));
	EXPECT_FLOAT_EQ(0.0002f, (float)min);
	EXPECT_FLOAT_EQ(1.0f, (float)max);

	zelo_property *p = r.exposure();
	p->add_attribute(ZPROP_ATTR_WRITABLE);
	p->support_range(1e-5, 1, 1e-6);
	r.view->viewcopy(IIDCCOPY_EXPOSURETIME, 1)->support_range(1e-5, 1, 1e-6);
	r.view->viewcopy(IIDCCOPY_EXPOSURETIME, 2)->set_value(0.005, 0, 1);
	r.camera.clear_log();
	// Selector 3 is no view.
	EXPECT_EQ(ZELOERR_UNREACH, r.view->set_propertyvalue_exposure(p, 3 << 24, 0.02));
	EXPECT_TRUE(r.camera.writes_to(CSR + 0x3138).empty());
	EXPECT_TRUE(r.camera.writes_to(CSR + 0x3128).empty());

	// View 2 refuses: view 1 gets its old exposure back.
	r.camera.fail_writes(CSR + 0x3128, -EIO, 1);
	EXPECT_EQ(ZELOERR_INVALIDVALUE, r.view->set_propertyvalue_exposure(p, 0, 0.02));
	EXPECT_EQ((std::vector<uint32_t>{ word_of(0.02f), word_of(0.005f) }), r.camera.writes_to(CSR + 0x3138));

	// Selector 2 writes view 2 alone; copy 1 shows the larger, by view.
	r.camera.clear_log();
	EXPECT_EQ(1, r.view->set_propertyvalue_exposure(p, 2 << 24, 0.03));
	EXPECT_TRUE(r.camera.writes_to(CSR + 0x3138).empty());
	EXPECT_EQ(std::vector<uint32_t>{ word_of(0.03f) }, r.camera.writes_to(CSR + 0x3128));
}

TEST(IidcViewExposure, TdiExposureIsTheLineRate)
{
	exposurerig r;
	ASSERT_TRUE(r.ready);
	r.grabber->answer("get_numberof_tdistage", 64);
	r.grabber->propvalue(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 4);
	r.grabber->feature(256, { 0x30000, 1000, 100000, 1, 10000 });
	r.grabber->featurevalue(256, 0);
	r.put(ZELO_IDPROP_SENSORMODE, 4);
	r.put(ZELO_IDPROP_SENSORMODETDIEXPOSURE, 1);
	ASSERT_EQ(256, r.view->get_idfeature_exposuretime());
	r.exposure()->add_attribute(ZPROP_ATTR_WRITABLE);
	r.exposure()->support_range(0, 1, 0);
	ASSERT_EQ(1, r.view->set_propertyvalue_exposure(r.exposure(), 0, 0.001));
	// stages / (bundle height x exposure)
	EXPECT_DOUBLE_EQ(16000, r.grabber->featurevalue(256));

	// A line rate of 0 is an exposure of 0, not a division.
	r.grabber->featurevalue(256, 0);
	r.view->update_properties_exposure(1, 0);
	EXPECT_EQ(0, r.exposure()->get_value(0));
	r.grabber->featurevalue(256, 32000);
	r.view->update_properties_exposure(1, 0);
	EXPECT_DOUBLE_EQ(0.0005, r.exposure()->get_value(0));

	// With the shutter exposure the exposure feature is used.
	r.put(ZELO_IDPROP_SENSORMODETDIEXPOSURE, 3);
	EXPECT_EQ(14, r.view->get_idfeature_exposuretime());
}

TEST(IidcViewExposure, UsersExposureReappliedWithinTheRange)
{
	struct Case {
		double max;	 // of "EXPOSURE TIME"
		double expected; // value after the refresh
		int writes;
	} cases[] = {
		{ 2.0, 1.00004, 1 },
		// 1.00004 is the maximum: not strictly inside, the camera's stays.
		{ 1.00004, 1.0, 0 },
		{ 1.00003999, 1.0, 0 }, // the same after rounding to 100 ns
	};
	for (const Case &c : cases) {
		exposurerig r;
		ASSERT_TRUE(r.ready);
		r.view->opt_reapply_exposure = 1;
		r.grabber->featurevalue(14, 1.0);
		r.exposure()->support_range(1e-5, c.max, 0);
		r.exposure()->set_userset_lastvalue(1.00004, 1);
		r.grabber->clear_log();
		r.view->update_properties_exposure(1, 0);
		EXPECT_DOUBLE_EQ(c.expected, r.exposure()->get_value(0)) << c.max;
		EXPECT_EQ(c.writes, r.grabber->count("iidc_setfeaturevalue")) << c.max;
	}
}

TEST(IidcViewExposure, WriteAfterAFireAnswersTheTrigger)
{
	exposurerig r;
	ASSERT_TRUE(r.ready);
	recordingdevice device;
	r.view->set_callback(&device);
	r.exposure()->add_attribute(ZPROP_ATTR_WRITABLE);
	r.exposure()->support_range(1e-5, 10, 0);
	ASSERT_EQ(1, r.view->firetrigger(0, 0));
	ASSERT_EQ(1, r.view->trigger_fired.load());
	ASSERT_EQ(1, r.view->set_propertyvalue_exposure(r.exposure(), 0, 0.02));
	EXPECT_EQ(std::vector<int>{ 6 }, device.events());
	EXPECT_EQ(0, r.view->trigger_fired.load());
	// Nothing fired: nothing to answer.
	ASSERT_EQ(1, r.view->set_propertyvalue_exposure(r.exposure(), 0, 0.03));
	EXPECT_EQ(std::vector<int>{ 6 }, device.events());
	r.view->set_callback(nullptr);
}

// A K30910-50U-54 computes its readout and transfer times and, under an
// emulated global exposure, its shortest exposure from the sub-array. With
// SUBARRAY MODE off the sub-array is the camera's size; when that query
// fails there is no sub-array: the readout time answers "unreach", the
// transfer time stays 0 with the binning query's answer, and the range is
// the exposure feature's own, not one computed for an empty sub-array.
TEST(IidcViewExposure, TimingOfASubarrayTheCameraCannotGive)
{
	const double featuremin = 1e-5, featuredef = 0.01;
	struct effect {
		const char *name;
		// The quantity's answer and value on the opened rig.
		std::function<int(exposurerig &, double &)> take;
		int invalid;	     // the answer without a sub-array
		double invalidvalue; // the value then (NAN: not looked at)
	};
	const effect effects[] = {
		{ "readout time", [](exposurerig &r, double &t) { return r.view->iidc_getframereadouttime(t); },
		  ZELOERR_UNREACH, NAN },
		{ "transfer time", [](exposurerig &r, double &t) { return r.view->iidc_gettransfertime(t); }, 1, 0 },
		{ "emulated global exposure's minimum",
		  [](exposurerig &r, double &min) {
			  int flags = 0;
			  double max = 0, step = 0, def = 0;
			  return r.view->get_exposuretime_range(flags, min, max, step, def);
		  },
		  1, featuremin },
	};
	for (const effect &e : effects) {
		for (bool fails : { false, true }) {
			SCOPED_TRACE(std::string(e.name) + (fails ? ", size query failing" : ""));
			exposurerig r(camera_of("K30910-50U-54", "1.10"));
			ASSERT_TRUE(r.ready);
			r.grabber->feature(14, { 0x30000, featuremin, 10, 1e-6, featuredef });
			r.put(ZELO_IDPROP_SUBARRAYMODE, 1);
			r.put(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE, 4);
			if (fails)
				r.grabber->fail("iidc_getsubarrayinfo", ZELOERR_FAILREADCAMERA, -1);
			double v = -1;
			const int a = e.take(r, v);
			if (!fails) {
				// The whole sensor's figure.
				EXPECT_EQ(1, a);
				EXPECT_GT(v, 0);
				EXPECT_NE(featuremin, v);
				continue;
			}
			EXPECT_EQ(e.invalid, a) << std::hex << a;
			if (!std::isnan(e.invalidvalue)) {
				EXPECT_EQ(e.invalidvalue, v);
			}
		}
	}
}

} // namespace
