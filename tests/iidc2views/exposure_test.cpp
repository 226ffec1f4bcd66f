// Exposure and timing of the IIDC2 views: the exposure offset of the
// abstract view, exposure control, the step the exposure resolution sets,
// the two views' common range, the buffer-filled estimate, the lines the
// generic view's sensor reads and the invalid exposure periods of the
// sensor timing objects.
#include "iidc2view.h"

#include <math.h>

#include "timinginfo_k17816.h"
#include "timinginfo_sonyIMX25x.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::contains;
using iidc2viewtest::put;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writable_attr;

TEST(Iidc2Exposure, OffsetIsSubtractedFromWritesAndAddedToReads)
{
	// The K68257-22UP's EXPOSURE TIME OFFSET is 100 us.
	viewcamera<viewiidc2usb> cam("k68257-22up.cam", true, "camera.model K68257-22UP\n");
	viewiidc2usb &v = cam.make();
	cam.clearlog();
	EXPECT_EQ(1, v._set_exposuretime(0.01, 0));
	uint32_t raw = 0;
	ASSERT_TRUE(cam.sim().get_value("EXPOSURE TIME", raw));
	EXPECT_EQ(9900u, raw);
	double read = 0;
	EXPECT_EQ(1, v._get_exposuretime(read));
	EXPECT_NEAR(0.01, read, 1e-12);
	double min = 0, max = 0, step = 0, def = 0;
	EXPECT_EQ(1, v._get_exposuretime_range(min, max, step, def));
	EXPECT_NEAR(0.00011, min, 1e-12);
	EXPECT_NEAR(1e-6, step, 1e-15);
}

TEST(Iidc2Exposure, ControlOffShrinksTheRangeAndWritesNothing)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_EXPOSURETIMECONTROL, 1, 0, 1));
	EXPECT_TRUE(contains(cam.writes(), "EXPOSURE TIME+8 =0x0"));

	// Before the next refresh EXPOSURE TIME still takes a write: stored,
	// nothing sent.
	cam.clearlog();
	EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.05, 0, 1));
	EXPECT_FALSE(contains(cam.writes(), "EXPOSURE TIME"));
	zelo_property *exposure = cam.prop(ZELO_IDPROP_EXPOSURETIME);
	EXPECT_DOUBLE_EQ(0.05, exposure->get_value(0));
	EXPECT_DOUBLE_EQ(0.05, exposure->get_userset_lastvalue());

	v.update_properties();
	EXPECT_EQ(exposure->get_valuemin(), exposure->get_valuemax());
	EXPECT_EQ(0, exposure->get_valuestep());
	EXPECT_FALSE(writable_attr(exposure));

	// Switching it on again sends the present exposure.
	cam.clearlog();
	EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_EXPOSURETIMECONTROL, 2, 0, 1));
	EXPECT_TRUE(contains(cam.writes(), "EXPOSURE TIME+8 =0x1"));
	EXPECT_TRUE(contains(cam.writes(), "EXPOSURE TIME+28"));
}

TEST(Iidc2Exposure, ControlValueOutsideOnAndOffIsRefused)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.update_properties();
	zelo_property *control = cam.prop(ZELO_IDPROP_EXPOSURETIMECONTROL);
	// The table's FULL (3) is never offered; were it, the write sets the
	// control back and still marks the groups it touches.
	static const int withfull[] = { 1, 2, 3 };
	control->support_modearray(withfull, 3);
	EXPECT_DOUBLE_EQ(2, control->get_value(0));
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, v.set_propertyvalue_exposure(control, ZELO_IDPROP_EXPOSURETIMECONTROL, 3));
	EXPECT_DOUBLE_EQ(2, control->get_value(0));
	EXPECT_EQ(0x1000Eu, v.get_groupupdate(0) & 0x1000Eu);
}

TEST(Iidc2Exposure, ResolutionCapsTheRegistersStep)
{
	struct {
		bool usb;
		const char *file;
		const char *model;
		double step;
	} const cases[] = {
		{ false, "k17816-20cu.cam", "K17816-20CU", 1e-8 }, // resolution 1e-8 below the step 1e-6
		{ true, "k21037-10.cam", "K21037-10", 1e-6 }, // no resolution: the register's step
		{ true, "tarnoweli-compatible.cam", "TARNOWELI%20ZELO%20Compatible", 1e-8 },
	};
	for (const auto &c : cases) {
		double min = 0, max = 0, step = 0, def = 0;
		if (c.usb) {
			viewcamera<viewiidc2usb> cam(c.file, true, std::string("camera.model ") + c.model + "\n");
			EXPECT_EQ(1, cam.make().get_exposuretime_range(min, max, step, def));
		} else {
			viewcamera<viewiidc2> cam(c.file, true, std::string("camera.model ") + c.model + "\n");
			EXPECT_EQ(1, cam.make().get_exposuretime_range(min, max, step, def));
		}
		EXPECT_NEAR(c.step, step, c.step * 1e-6) << c.model;
	}
}

// Where a write goes to the EXPOSURE TIME register as it is, the exposure
// values are the register's (whole microseconds here, rounded up by the
// register layer, with the USB3 view's offset added): the range offered
// starts at the first the register takes, a query answers what a write
// takes, and a nearest or stepped query walks the register's values, where
// they walked a 1e-8 s grid the register does not take (0.25 s answered
// 0.249999999173 s on the generic K17816 view).
TEST(Iidc2Exposure, QueriesAnswerTheValuesTheRegisterTakes)
{
	const struct {
		const char *name;
		double asked;
		uint32_t option;
		int result;
		double answer;
	} generic[] = {
		{ "between two values", 0.0012345, 0, 1, 0.001235 },
		{ "below the range", -1, 0, 1, 0.001004 },
		{ "above the range", 11, 0, 1, 10 },
		{ "nearest on a value", 0.25, 0x80000000, 1, 0.25 },
		{ "nearest below the middle", 0.2500004, 0x80000000, 1, 0.25 },
		{ "nearest above the middle", 0.2500006, 0x80000000, 1, 0.250001 },
		{ "nearest beyond the range", 10.5, 0x80000000, 1, 10 },
		{ "the next", 0.25, 0x01000000, 1, 0.250001 },
		{ "the one before", 0.25, 0xFF000000, 1, 0.249999 },
		{ "the next from between two", 0.2500004, 0x01000000, 1, 0.250001 },
		{ "the one before from between two", 0.2500004, 0xFF000000, 1, 0.25 },
		{ "the next from below the range", -1, 0x01000000, 1, 0.001004 },
		{ "the one before from above the range", 11, 0xFF000000, 1, 10 },
		{ "the next at the top", 10, 0x01000000, ZELOERR_OUTOFRANGE, 0 },
		{ "the one before at the bottom", 0.001004, 0xFF000000, ZELOERR_OUTOFRANGE, 0 },
	};
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.update_properties();
	// The sensor's shortest exposure (1.00367 ms) as the register takes it.
	EXPECT_NEAR(0.001004, cam.prop(ZELO_IDPROP_EXPOSURETIME)->get_valuemin(), 1e-15);
	for (const auto &c : generic) {
		SCOPED_TRACE(c.name);
		double value = c.asked;
		EXPECT_EQ(c.result, v.query_propertyvalue(ZELO_IDPROP_EXPOSURETIME, value, (int)c.option, 0));
		if (c.result != 1)
			continue;
		EXPECT_NEAR(c.answer, value, 1e-15);
		if (c.option == 0) {
			EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, c.asked, 0, 0));
			EXPECT_EQ(value, cam.value(ZELO_IDPROP_EXPOSURETIME));
		}
	}

	// The USB3 view's values carry the camera's offset of 100 us.
	viewcamera<viewiidc2usb> usb("k68257-22up.cam", true, "camera.model K68257-22UP\n");
	viewiidc2usb &u = usb.make();
	ASSERT_EQ(1, usb.open());
	u.update_properties();
	for (const auto &c : { std::make_pair(0.0123456, 0.012346), std::make_pair(0.0123461, 0.012347) }) {
		double value = c.first;
		EXPECT_EQ(1, u.query_propertyvalue(ZELO_IDPROP_EXPOSURETIME, value, 0, 0));
		EXPECT_NEAR(c.second, value, 1e-15) << c.first;
		EXPECT_EQ(1, u.set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, c.first, 0, 0));
		EXPECT_EQ(value, usb.value(ZELO_IDPROP_EXPOSURETIME)) << c.first;
	}
}

// A USB3 view whose two views report their own exposure ranges.
class twoviewrange : public viewiidc2usb
{
public:
	int get_propertyvalue_multiple_exposuretimerange(double &min, double &max, double &step, double &def,
							 int view) override
	{
		min = view == 1 ? 10e-6 : 20e-6;
		max = view == 1 ? 1 : 2;
		step = view == 1 ? 1e-6 : 2e-6;
		def = view == 1 ? 0.01 : 0.02;
		return 1;
	}
};

TEST(Iidc2Exposure, TwoViewsShareTheNarrowerRange)
{
	viewcamera<twoviewrange> cam("k21037-10.cam", true, "camera.model K21037-10\n");
	twoviewrange &v = cam.make();
	put(v, ZELO_IDPROP_SENSORMODE, 14); // split view
	double min = 0, max = 0, step = 0, def = 0;
	EXPECT_EQ(1, v.get_exposuretime_range(min, max, step, def));
	EXPECT_DOUBLE_EQ(20e-6, min);
	EXPECT_DOUBLE_EQ(1, max);
	EXPECT_DOUBLE_EQ(1e-6, step);
	EXPECT_DOUBLE_EQ(0.01, def);
}

TEST(Iidc2Timing, BufferFilledEstimate)
{
	struct {
		int capturemode;
		int bundle; // frames per bundle, 0: bundle mode off
		double estimate;
	} const cases[] = { { 1, 0, 0.131 }, { 1, 4, 0.191 }, { 2, 0, 0 } };
	for (const auto &c : cases) {
		// A frame interval of 20 ms.
		viewcamera<viewiidc2> cam("register ACQUISITION FRAME INTERVAL\nscale 1 1000000\nrange 1000 1000000\n"
					  "value 20000\nreadonly\n",
					  false, "camera.model K17816-20CU\n");
		viewiidc2 &v = cam.make();
		put(v, ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD, 0.0001);
		put(v, ZELO_IDPROP_EXPOSURETIME, 0.01);
		put(v, ZELO_IDPROP_TIMINGREADOUTTIME, 0.01);
		put(v, ZELO_IDPROP_CAPTUREMODE, c.capturemode);
		if (c.bundle) {
			put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
			put(v, ZELO_IDPROP_FRAMEBUNDLENUMBER, c.bundle);
		}
		EXPECT_NEAR(c.estimate, v.get_estimated_bufferfilled(), 1e-9) << c.capturemode << " " << c.bundle;
	}
}

TEST(Iidc2Timing, GenericViewCountsTheLinesItsSensorReads)
{
	struct {
		int subarray; // SUBARRAY MODE
		int vpos, vsize;
		int lines;
	} const cases[] = {
		{ 2, 512, 1024, 512 }, // across the centre line 1024: the longer half
		{ 2, 1100, 200, 200 }, // below the centre
		{ 2, 100, 200, 200 }, // above the centre
		{ 1, 0, 2048, 1026 }, // the full sensor in free run: two lines more
	};
	for (const auto &c : cases) {
		viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
		viewiidc2 &v = cam.make();
		ASSERT_EQ(1, cam.open());
		put(v, ZELO_IDPROP_TRIGGERSOURCE, 1); // internal: free run
		put(v, ZELO_IDPROP_BINNING, 1);
		put(v, ZELO_IDPROP_SUBARRAYMODE, c.subarray);
		for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYVPOS, ZELO_IDPROP_SUBARRAYHSIZE,
				ZELO_IDPROP_SUBARRAYVSIZE }) {
			zelo_property *p = cam.prop(id);
			p->add_attribute(ZPROP_ATTR_READABLE);
			p->support_range(id == ZELO_IDPROP_SUBARRAYHSIZE || id == ZELO_IDPROP_SUBARRAYVSIZE ? 1 : 0, 2048, 1);
		}
		cam.prop(ZELO_IDPROP_SUBARRAYHPOS)->set_value(0, 0, 1);
		cam.prop(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(2048, 0, 1);
		cam.prop(ZELO_IDPROP_SUBARRAYVPOS)->set_value(c.vpos, 0, 1);
		cam.prop(ZELO_IDPROP_SUBARRAYVSIZE)->set_value(c.vsize, 0, 1);
		double line = 0, readout = 0;
		ASSERT_EQ(1, v.get_frame_lineinterval(line));
		ASSERT_EQ(1, v.get_sensor_readouttime(readout));
		EXPECT_EQ(c.lines, (int)lround(readout / line)) << c.vpos << " " << c.vsize;
	}
}

// The property table of a view, as the timing objects read it.
std::vector<const zelo_property *> table_of(viewbase &v)
{
	std::vector<const zelo_property *> props(VIEWBASE_PROPERTYSLOTS);
	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++)
		props[(size_t)s] = v.get_workprop(s);
	return props;
}

TEST(Iidc2Timing, InvalidExposurePeriodOfTheTimingObjects)
{
	const double fastline = 2592 / 266e6;
	const double sonyline = 519 / 74.25e6;
	struct {
		bool sony;
		int source, mode, active;
		double t, exposure;
		double period;
	} const cases[] = {
		{ false, 1, 1, 1, 0.05, 0.02, 0.03 }, // internal: t above E
		{ false, 1, 1, 1, 0.01, 0.02, 0.01 }, // internal: E above t, below the threshold
		{ false, 1, 1, 1, 0.05, 0.2, 4 * fastline + 0.1 }, // standard blank
		{ false, 2, 1, 1, 0.05, 0.02, 10 * fastline }, // external edge
		{ true, 2, 1, 1, 0.05, 0.02, 4 * sonyline }, // external edge: 3 lines and 1
		{ true, 2, 1, 3, 0.05, 0.02, 15 * sonyline }, // sync readout
	};
	for (const auto &c : cases) {
		viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
		viewiidc2 &v = cam.make();
		put(v, ZELO_IDPROP_TRIGGERSOURCE, c.source);
		put(v, ZELO_IDPROP_TRIGGERMODE, c.mode);
		put(v, ZELO_IDPROP_TRIGGERACTIVE, c.active);
		put(v, ZELO_IDPROP_EXPOSURETIME, c.exposure);
		const std::vector<const zelo_property *> props = table_of(v);
		timinginfo_k17816 k17816;
		timinginfo_sonyIMX25x sony(519);
		const iidc2timinginfo &timing = c.sony ? (const iidc2timinginfo &)sony : k17816;
		EXPECT_NEAR(c.period, timing.get_invalidexposureperiod(props.data(), c.t, 0), 1e-12)
			<< c.sony << " " << c.source << " " << c.exposure;
	}
}

TEST(Iidc2Timing, K17816SlowReadoutUsesTheSlowLineClocks)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	zelo_property *speed = cam.prop(ZELO_IDPROP_READOUTSPEED);
	speed->add_attribute(ZPROP_ATTR_READABLE);
	speed->support_range(1, 2, 1);
	speed->set_value(1, 0, 1);
	const std::vector<const zelo_property *> props = table_of(v);
	const iidc2timinginfo *timing = v.get_timinginfo();
	ASSERT_NE(nullptr, timing);
	EXPECT_DOUBLE_EQ(8640 / 266e6, timing->get_linereadouttime(props.data()));
	EXPECT_DOUBLE_EQ(0.0030207518796992482, timing->get_clipped_minimumexposure(props.data()));
	speed->set_value(2, 0, 1);
	EXPECT_DOUBLE_EQ(2592 / 266e6, timing->get_linereadouttime(props.data()));
}

} // namespace
