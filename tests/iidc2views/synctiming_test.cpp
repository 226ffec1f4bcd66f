// The master pulse and synchronous timing groups of the IIDC2 views: the
// smallest master pulse interval of a model whose pulses follow its frames,
// the light-sheet frame interval as idle lines before the next horizontal
// sync, the line interval in clock ticks, and the clear answers where a
// divisor would be 0.
#include "iidc2view.h"

#include <math.h>

#include <fstream>
#include <sstream>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::description;
using iidc2viewtest::replaced;
using iidc2viewtest::put;
using iidc2viewtest::readable_attr;
using iidc2viewtest::viewcamera;
using iidc2viewtest::effective_attr;
using iidc2viewtest::writable_attr;

const char masterpulse[] = "register MASTER PULSE CONTROL\nvalues 0 1\n"
			   "register MASTER PULSE MODE\nvalues 0 1 2\n"
			   "register MASTER PULSE INTERVAL\nscale 1 1000\nrange 1 1000\nvalue 100\n";

/*
 * Master pulse.
 */

TEST(Iidc2MasterPulse, WithoutTheSourceTheGroupIsLeftAlone)
{
	const std::string text = replaced(description("k17816-20cu.cam"), "register TRIGGER SOURCE\nvalues 0 64 127",
					  "register TRIGGER SOURCE\nvalues 0 64") +
				 masterpulse;
	viewcamera<viewiidc2> cam(text, false, "camera.model K17816-20CU\n");
	cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_FALSE(cam.prop(ZELO_IDPROP_TRIGGERSOURCE)->is_support(4));
	EXPECT_FALSE(readable_attr(cam.prop(ZELO_IDPROP_MASTERPULSEMODE)));
	EXPECT_FALSE(readable_attr(cam.prop(ZELO_IDPROP_MASTERPULSEINTERVAL)));
}

TEST(Iidc2MasterPulse, IntervalNoShorterThanAFrame)
{
	// Frames of 10.0004 ms, pulse steps of 1 ms.
	const std::string text = replaced(description("k78608-51u.cam"),
					  "register ACQUISITION FRAME INTERVAL\nscale 1 1000000\nrange 10000 10000000\nvalue 20000",
					  "register ACQUISITION FRAME INTERVAL\nscale 1 10000000\nrange 100000 100000000\n"
					  "value 100004") +
				 "register TRIGGER MODE\nvalues 0 1\nregister TRIGGER SEQUENCE\nvalues 0 127\n"
				 "register TRIGGER SOURCE\nvalues 0 64 127\n" +
				 masterpulse;
	viewcamera<viewiidc2> cam(text, false, "camera.model K78608-51U\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *interval = cam.prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	ASSERT_TRUE(iidc2viewtest::writable_attr(interval));
	EXPECT_NEAR(0.001, v.get_minimum_masterpulseinterval(), 1e-12) << "not on master pulse";

	put(v, ZELO_IDPROP_TRIGGERSOURCE, 4);
	EXPECT_NEAR(0.011, v.get_minimum_masterpulseinterval(), 1e-12);
	ASSERT_EQ(1, v.set_propertyvalue_masterpulse(interval, 0.005));
	uint32_t raw = 0;
	ASSERT_TRUE(cam.sim().get_value("MASTER PULSE INTERVAL", raw));
	EXPECT_EQ(11u, raw);
	EXPECT_DOUBLE_EQ(0.005, interval->get_userset_lastvalue());
	// The same interval again: nothing to write.
	cam.clearlog();
	EXPECT_EQ(1, v.set_propertyvalue_masterpulse_interval(0.011));
	EXPECT_TRUE(cam.writes().empty());
	v.update_properties_masterpulse(0, 1);
	EXPECT_NEAR(0.011, interval->get_valuemin(), 1e-12);
	// Without a step the frame interval itself, never a division by 0.
	interval->set_valuestep(0);
	EXPECT_NEAR(0.0100004, v.get_minimum_masterpulseinterval(), 1e-12);
}

// The master pulse group of a camera with all four registers: what each
// mode makes act once the trigger source is MASTER PULSE, the codes
// written, and the mode read again on inquiry.
template <class V>
void masterpulse_group(const char *view)
{
	const std::string text = description("k17816-20cu.cam") + masterpulse +
				 "register MASTER PULSE SYNCHRONOUS CHANNEL\nvalues 0 1\n"
				 "register MASTER PULSE NUMBER\nrange 1 100\nvalue 1\n";
	viewcamera<V> cam(text, false, "camera.model K17816-20CU\n");
	V &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *mode = cam.prop(ZELO_IDPROP_MASTERPULSEMODE);
	zelo_property *source = cam.prop(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
	zelo_property *interval = cam.prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	zelo_property *burst = cam.prop(ZELO_IDPROP_MASTERPULSEBURSTTIMES);
	for (zelo_property *p : { mode, source, interval, burst }) {
		ASSERT_TRUE(writable_attr(p)) << view << " " << std::hex << p->get_id();
		EXPECT_FALSE(effective_attr(p)) << view << " internal trigger: " << std::hex << p->get_id();
	}
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 4, 0, 0)) << view;
	const struct {
		int mode;
		uint32_t code;
		bool source, burst;
	} rows[] = { { 1, 0, false, false }, { 2, 1, true, false }, { 3, 2, true, true } };
	for (const auto &r : rows) {
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_MASTERPULSEMODE, r.mode, 0, 0)) << view << " " << r.mode;
		v.update_properties();
		uint32_t raw = 9;
		ASSERT_TRUE(cam.sim().get_value("MASTER PULSE MODE", raw));
		EXPECT_EQ(r.code, raw) << view << " " << r.mode;
		EXPECT_TRUE(effective_attr(mode)) << view << " " << r.mode;
		EXPECT_TRUE(effective_attr(interval)) << view << " " << r.mode;
		EXPECT_EQ(r.source, effective_attr(source)) << view << " " << r.mode;
		EXPECT_EQ(r.burst, effective_attr(burst)) << view << " " << r.mode;
	}
	uint32_t raw = 0;
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE, 2, 0, 0)) << view;
	ASSERT_TRUE(cam.sim().get_value("MASTER PULSE SYNCHRONOUS CHANNEL", raw));
	EXPECT_EQ(1u, raw) << view << " SOFTWARE";
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_MASTERPULSEBURSTTIMES, 7, 0, 0)) << view;
	ASSERT_TRUE(cam.sim().get_value("MASTER PULSE NUMBER", raw));
	EXPECT_EQ(7u, raw) << view;
	ASSERT_TRUE(cam.sim().add_fault("MASTER PULSE NUMBER", 28, 'w', (int32_t)0x83001003, 1));
	EXPECT_EQ((int32_t)0x80000F02, v.set_propertyvalue_masterpulse(burst, 8)) << view;

	// The camera went back to CONTINUOUS by itself: the inquiry shows it.
	ASSERT_TRUE(cam.sim().set_value("MASTER PULSE MODE", 0));
	ASSERT_EQ(1, v.inquire_propertyvalue_masterpulse(mode)) << view;
	EXPECT_EQ(1, mode->get_value(0)) << view;
	EXPECT_FALSE(mode->get_attribute() & 0x80000) << view << " no longer volatile";
	EXPECT_FALSE(effective_attr(source)) << view;
	EXPECT_EQ((int32_t)0x80000F03, v.inquire_propertyvalue_masterpulse(interval)) << view;
}

TEST(Iidc2MasterPulse, ModeDecidesWhatActs)
{
	masterpulse_group<viewiidc2>("generic");
	masterpulse_group<viewiidc2usb>("USB3");
}

/*
 * Synchronous timing.
 */

// A generic view whose sensor readout time and line interval the test
// sets.
class timingview : public viewiidc2
{
public:
	double readout = 0, line = 10e-6;
	int get_sensor_readouttime(double &seconds) override
	{
		seconds = readout;
		return 1;
	}
	int get_frame_lineinterval(double &seconds) override
	{
		seconds = line;
		return 1;
	}
	int get_acutalframereadouttime(double &) override { return 0; }
};

std::string lightsheetcamera(const char *delayrange)
{
	return description("k17816-20cu.cam") + "register OUTPUT PREHSYNC DELAY NUMBER\nrange " + delayrange +
	       "\nregister OUTPUT PREHSYNC PULSE NUMBER\nrange 0 100\n"
	       "register HORIZONTAL LINE NUMBER\nrange 100 5000\nvalue 1000\n";
}

struct delaycase {
	const char *name;
	const char *delayrange;
	int source;
	double interval, triggerdelay;
	uint32_t lines;
};

class Iidc2PreHsyncDelay : public testing::TestWithParam<delaycase>
{
};

TEST_P(Iidc2PreHsyncDelay, LinesBeforeTheNextSync)
{
	const delaycase &c = GetParam();
	viewcamera<timingview> cam(lightsheetcamera(c.delayrange), false, "camera.model K17816-20CU\n");
	timingview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// PROGRESSIVE; L 10 us; the frame itself 3 ms: a line, 2 ms of
	// exposure and 0.99 ms of readout.
	put(v, ZELO_IDPROP_SENSORMODE, 12);
	put(v, ZELO_IDPROP_TRIGGERSOURCE, c.source);
	put(v, ZELO_IDPROP_TRIGGERMODE, 1);
	put(v, ZELO_IDPROP_EXPOSURETIME, 0.002);
	put(v, ZELO_IDPROP_TRIGGERDELAY, c.triggerdelay);
	put(v, ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT, 0);
	v.readout = 0.00099;
	ASSERT_EQ(1, v.update_lightsheet_perhsync_triggerdelay(cam.prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL), c.interval));
	uint32_t raw = 0;
	ASSERT_TRUE(cam.sim().get_value("OUTPUT PREHSYNC DELAY NUMBER", raw));
	EXPECT_EQ(c.lines, raw);
	ASSERT_TRUE(cam.sim().get_value("OUTPUT PREHSYNC PULSE NUMBER", raw));
	EXPECT_EQ(0u, raw);
}

INSTANTIATE_TEST_SUITE_P(Cases, Iidc2PreHsyncDelay,
			 testing::Values(delaycase{ "FreeRunWaitsTwoMilliseconds", "0 10000", 1, 0.005, 0, 200 },
					 delaycase{ "ShorterThanTheFrame", "5 10000", 1, 0.002, 0, 5 },
					 delaycase{ "ExternalWithItsDelay", "5 10000", 2, 0.005, 0.001, 105 },
					 delaycase{ "SoftwareWithoutWait", "5 10000", 3, 0.005, 0.001, 5 },
					 delaycase{ "LoweredToTheMaximum", "0 150", 1, 0.005, 0, 150 }),
			 [](const testing::TestParamInfo<delaycase> &info) { return std::string(info.param.name); });

// The timing the group reports from the view's frame timing: the frame
// rate's range the reciprocal of the interval's, and the shortest trigger
// interval the readout while the camera runs free, k lines and a frame
// (k 5 in the generic view, 2 in the USB3 view) under an external trigger.
template <class V>
void reported_timing(const char *file, const char *model, int k)
{
	viewcamera<V> cam(file, true, std::string("camera.model ") + model + "\n");
	V &v = cam.make();
	ASSERT_EQ(1, cam.open());
	double min = 0, max = 0, step = 0, interval = 0, readout = 0, line = 0;
	ASSERT_EQ(1, v.get_frameinterval_range(min, max, step));
	ASSERT_EQ(1, v.get_frameinterval(interval));
	ASSERT_EQ(1, v.get_acutalframereadouttime(readout));
	ASSERT_EQ(1, v.get_frame_lineinterval(line));
	ASSERT_LT(0, min);
	ASSERT_LT(0, line);
	zelo_property *rate = cam.prop(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *frame = cam.prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	zelo_property *shortest = cam.prop(ZELO_IDPROP_TIMINGMINTRIGGERINTERVAL);
	EXPECT_DOUBLE_EQ(min, frame->get_valuemin()) << model;
	EXPECT_DOUBLE_EQ(max, frame->get_valuemax()) << model;
	EXPECT_DOUBLE_EQ(1 / max, rate->get_valuemin()) << model;
	EXPECT_DOUBLE_EQ(1 / min, rate->get_valuemax()) << model;
	EXPECT_DOUBLE_EQ(interval, cam.value(ZELO_IDPROP_INTERNALFRAMEINTERVAL)) << model;
	EXPECT_DOUBLE_EQ(1 / interval, cam.value(ZELO_IDPROP_INTERNALFRAMERATE)) << model;
	EXPECT_DOUBLE_EQ(readout, cam.value(ZELO_IDPROP_TIMINGREADOUTTIME)) << model;
	EXPECT_DOUBLE_EQ(readout, cam.value(ZELO_IDPROP_TIMINGMINTRIGGERINTERVAL)) << model << " free running";
	EXPECT_FALSE(iidc2viewtest::effective_attr(shortest)) << model;
	EXPECT_TRUE(iidc2viewtest::effective_attr(frame)) << model;

	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 2, 0, 0)) << model;
	v.update_properties();
	const double triggered = k * line + interval;
	EXPECT_DOUBLE_EQ(triggered > readout ? triggered : readout, cam.value(ZELO_IDPROP_TIMINGMINTRIGGERINTERVAL))
		<< model;
	EXPECT_TRUE(iidc2viewtest::effective_attr(shortest)) << model;
	EXPECT_FALSE(iidc2viewtest::effective_attr(frame)) << model;
	EXPECT_FALSE(iidc2viewtest::effective_attr(rate)) << model;
}

TEST(Iidc2SyncTiming, ReportedTimingFollowsTheTrigger)
{
	reported_timing<viewiidc2>("k17816-20cu.cam", "K17816-20CU", 5);
	reported_timing<viewiidc2usb>("k68257-22up.cam", "K68257-22UP", 2);
	// The K68257's sensor exposes rolling.
	viewcamera<viewiidc2usb> cam("k68257-22up.cam", true, "camera.model K68257-22UP\n");
	cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *timing = cam.prop(ZELO_IDPROP_TIMINGEXPOSURE);
	ASSERT_TRUE(readable_attr(timing));
	EXPECT_EQ(1, timing->get_supportcount());
	EXPECT_EQ(3, cam.value(ZELO_IDPROP_TIMINGEXPOSURE)) << "ROLLING";
}

TEST(Iidc2SyncTiming, ZeroDivisorsGiveClearCodes)
{
	viewcamera<timingview> cam(lightsheetcamera("0 10000"), false, "camera.model K17816-20CU\n");
	timingview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// Outside the light-sheet modes there is no idle-line frame interval.
	zelo_property *interval = cam.prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	EXPECT_EQ((int32_t)0x80000F01, v.update_lightsheet_perhsync_triggerdelay(interval, 0.005));

	put(v, ZELO_IDPROP_SENSORMODE, 12);
	put(v, ZELO_IDPROP_TRIGGERSOURCE, 1);
	v.line = 0;
	cam.clearlog();
	EXPECT_EQ((int32_t)0x80000808, v.update_lightsheet_perhsync_triggerdelay(interval, 0.005));
	EXPECT_TRUE(cam.writes().empty());

	// A rate of 0 has no interval.
	zelo_property *rate = cam.prop(ZELO_IDPROP_INTERNALFRAMERATE);
	rate->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	rate->support_range(0, 100, 0);
	EXPECT_EQ((int32_t)0x80000808, v.set_propertyvalue_synchronoustiming(rate, 0));
	// The values refresh with an interval of 0 shows a rate of 0.
	v.update_properties_synchronoustiming(1, 1);
	EXPECT_FALSE(isnan(rate->get_value(0)) || isinf(rate->get_value(0)));
}

TEST(Iidc2SyncTiming, FrameIntervalOutsideLightSheetIsUnreachable)
{
	viewcamera<timingview> cam(lightsheetcamera("0 10000"), false, "camera.model K17816-20CU\n");
	timingview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *interval = cam.prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	interval->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	interval->support_range(0.001, 1, 0);
	cam.clearlog();
	EXPECT_EQ((int32_t)0x80000F01, v.set_propertyvalue_synchronoustiming(interval, 0.005));
	EXPECT_TRUE(cam.writes().empty());
}

template <class V>
void line_interval_case(viewcamera<V> &cam, V &v, double asked, uint32_t raw, double shown)
{
	zelo_property *line = cam.prop(ZELO_IDPROP_INTERNALLINEINTERVAL);
	line->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	line->support_range(1e-6, 1e-3, 0);
	ASSERT_EQ(1, v.set_propertyvalue_synchronoustiming(line, asked)) << asked;
	uint32_t value = 0;
	ASSERT_TRUE(cam.sim().get_value("HORIZONTAL LINE NUMBER", value));
	EXPECT_EQ(raw, value) << asked;
	EXPECT_NEAR(shown, line->get_value(0), 1e-15) << asked;
}

TEST(Iidc2SyncTiming, LineIntervalInClockTicks)
{
	// Outside the light-sheet modes the camera's base clock counts: the
	// K17816's line period is given at 100 MHz.
	viewcamera<viewiidc2> cam(lightsheetcamera("0 10000"), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	double clock = 0;
	ASSERT_EQ(1, v.get_baseclock(clock));
	ASSERT_EQ(1e8, clock);
	line_interval_case(cam, v, 10.3e-6, 1030, 10.3e-6);
	line_interval_case(cam, v, 10.301e-6, 1031, 10.31e-6);
}

TEST(Iidc2SyncTiming, UsbLineIntervalLessTheOffset)
{
	viewcamera<viewiidc2usb> cam(lightsheetcamera("0 10000") +
					     "register HORIZONTAL LINE NUMBER OFFSET\nrange 0 100\nvalue 30\nreadonly\n",
				     false, "camera.model K17816-20CU\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	double min = 0, max = 0, step = 0, def = 0;
	ASSERT_EQ(1, v._getsupporthorizontallinenumber(min, max, step, def));
	EXPECT_EQ(130, min);
	EXPECT_EQ(5030, max);
	line_interval_case(cam, v, 10.3e-6, 1000, 10.3e-6);
}

TEST(Iidc2SyncTiming, LightSheetLineIntervalCountsInTheSensorClock)
{
	// In the light-sheet modes the K17816's line number counts at its
	// sensor's 266 MHz, in the range and in the writes alike: the register's
	// 100 to 5000 ticks are 0.376 to 18.8 us, and each value of the range
	// is written as the ticks it stands for.
	const double clock = 266e6;
	const struct {
		int mode;
		double asked;
		uint32_t ticks;
	} cases[] = {
		{ 12, 5000 / clock, 5000 }, { 12, 101 / clock, 101 }, { 12, 10e-6, 2660 }, { 16, 5000 / clock, 5000 },
		{ 16, 1001 / clock, 1001 },
	};
	for (const auto &c : cases) {
		viewcamera<viewiidc2> cam(lightsheetcamera("0 10000"), false, "camera.model K17816-20CU\n");
		viewiidc2 &v = cam.make();
		ASSERT_EQ(1, cam.open());
		put(v, ZELO_IDPROP_SENSORMODE, c.mode);
		put(v, ZELO_IDPROP_TRIGGERSOURCE, 1);
		v.update_properties_synchronoustiming(1, 1);
		zelo_property *line = cam.prop(ZELO_IDPROP_INTERNALLINEINTERVAL);
		ASSERT_TRUE(writable_attr(line)) << c.mode;
		EXPECT_DOUBLE_EQ(100 / clock, line->get_valuemin()) << c.mode;
		EXPECT_DOUBLE_EQ(5000 / clock, line->get_valuemax()) << c.mode;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTERNALLINEINTERVAL, c.asked, 0, 0)) << c.mode << " " << c.asked;
		uint32_t ticks = 0;
		ASSERT_TRUE(cam.sim().get_value("HORIZONTAL LINE NUMBER", ticks));
		EXPECT_EQ(c.ticks, ticks) << c.mode << " " << c.asked;
		EXPECT_NEAR(c.ticks / clock, line->get_value(0), 1e-15) << c.mode << " " << c.asked;
	}
}

TEST(Iidc2SyncTiming, PreHsyncCountWritesBothNumbersInLightSheet)
{
	// The output trigger group needs a connector.
	viewcamera<timingview> cam(lightsheetcamera("0 10000") + "register IO LINE SELECTOR\nvalues 0 1\n", false,
				   "camera.model K17816-20CU\n");
	timingview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *count = cam.prop(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT);
	ASSERT_TRUE(iidc2viewtest::writable_attr(count));
	EXPECT_EQ((int32_t)0x80000808, v.set_propertyvalue_outputtrigger(count, 0, 20000)) << "past the delay numbers";

	// Outside the light-sheet modes only the value changes.
	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue_outputtrigger(count, 0, 7));
	EXPECT_TRUE(cam.writes().empty());
	EXPECT_DOUBLE_EQ(7, count->get_value(0));

	// PROGRESSIVE, external with 1 ms of delay: 100 lines of 10 us after
	// the 5 pulses.
	put(v, ZELO_IDPROP_SENSORMODE, 12);
	put(v, ZELO_IDPROP_TRIGGERSOURCE, 2);
	put(v, ZELO_IDPROP_TRIGGERMODE, 1);
	put(v, ZELO_IDPROP_TRIGGERDELAY, 0.001);
	ASSERT_EQ(1, v.set_propertyvalue_outputtrigger(count, 0, 5));
	uint32_t raw = 0;
	ASSERT_TRUE(cam.sim().get_value("OUTPUT PREHSYNC PULSE NUMBER", raw));
	EXPECT_EQ(5u, raw);
	ASSERT_TRUE(cam.sim().get_value("OUTPUT PREHSYNC DELAY NUMBER", raw));
	EXPECT_EQ(105u, raw);
	EXPECT_DOUBLE_EQ(5, count->get_value(0));

	// Numbers that cannot be counted: the old count stays, nothing written.
	v.line = 0;
	cam.clearlog();
	EXPECT_EQ((int32_t)0x80000808, v.set_propertyvalue_outputtrigger(count, 0, 9));
	EXPECT_TRUE(cam.writes().empty());
	EXPECT_DOUBLE_EQ(5, count->get_value(0));
	ASSERT_TRUE(cam.sim().get_value("OUTPUT PREHSYNC PULSE NUMBER", raw));
	EXPECT_EQ(5u, raw);
}

} // namespace
