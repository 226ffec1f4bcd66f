// The trigger group of the CoaXPress IIDC2 view over a simulated camera on
// a CoaXPress grabber: the camera's trigger code read back at open and
// later, the delay kept while it does not act and written when it does, the
// master pulse started and stopped with the source during capture, the
// value maps of the connector, polarity and global exposure, the TDI
// exceptions of the per-format records; the fire's recovery time on a tick
// source the test drives (also across the 32-bit wrap); and the pre-HSYNC
// delay number of the light-sheet types.
#include "iidc2view.h"

#include <math.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "apitree.h"
#include "camera_regparam.h"
#include "coaxcamera.h"
#include "grabsim.h"
#include "iidc2reg.h"
#include "myIIDC2.h"
#include "property.h"
#include "qRegistry.h"
#include "syncEvent.h"
#include "syncTimer.h"
#include "testclock.h"
#include "viewiidc2coax.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::contains;
using iidc2viewtest::description;
using iidc2viewtest::effective_attr;
using iidc2viewtest::put;
using iidc2viewtest::readable_attr;
using iidc2viewtest::recordingdevice;
using iidc2viewtest::workprop;

using coaxtest::clockview;
using coaxtest::coaxtrigger;
using coaxtest::firinggrabber;

/*
 * The trigger code.
 */

TEST(Iidc2CoaxTrigger, CodeReadBackAtOpenAndLater)
{
	// 0: the property keeps the user's value after open.
	const struct {
		unsigned int code;
		double source, mode, active;
		double later; // ACTIVE after a later update with a user's 2
	} cases[] = {
		{ 5, 2, 6, 0, 2 }, // external START: no active at open
		{ 2, 2, 1, 1, 1 },
		{ 32, 3, 1, 1, 1 }, // software through input source 125
		{ 33, 3, 6, 0, 1 }, // only EDGE offered: the user's 2 shows as 1
	};
	for (const auto &c : cases) {
		coaxtrigger cam;
		ASSERT_EQ(1, cam.open()) << c.code;
		ASSERT_TRUE(cam.map().settriggerparam(c.code)) << c.code;
		zelo_property *source = cam.prop(ZELO_IDPROP_TRIGGERSOURCE);
		zelo_property *mode = cam.prop(ZELO_IDPROP_TRIGGERMODE);
		zelo_property *active = cam.prop(ZELO_IDPROP_TRIGGERACTIVE);
		// Not showing INTERNAL: a software START is no emulated internal
		// trigger.
		source->set_value(3, 0, 1);
		cam.view->complete_update(0x2, 0x2);
		EXPECT_DOUBLE_EQ(c.source, source->get_value(0)) << c.code;
		EXPECT_DOUBLE_EQ(c.mode, mode->get_value(0)) << c.code;
		EXPECT_DOUBLE_EQ(c.source, source->get_userset_lastvalue()) << c.code;
		EXPECT_DOUBLE_EQ(c.mode, mode->get_userset_lastvalue()) << c.code;
		EXPECT_DOUBLE_EQ(c.active, active->get_userset_lastvalue()) << c.code;

		// Later the code no longer decides what it leaves open.
		active->set_userset_lastvalue(2, 1);
		cam.view->update_properties_trigger(0x2, 0);
		EXPECT_DOUBLE_EQ(c.later, active->get_value(0)) << c.code;
	}
}

TEST(Iidc2CoaxTrigger, DelayWaitsUntilTheTriggerUsesIt)
{
	coaxtrigger cam;
	ASSERT_TRUE(cam.map().settriggerparam(1));
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *delay = cam.prop(ZELO_IDPROP_TRIGGERDELAY);
	ASSERT_TRUE(readable_attr(delay));
	ASSERT_FALSE(effective_attr(delay)) << "internal trigger";

	// Kept while it does not act: the camera keeps 0.
	ASSERT_EQ(1, cam.write(ZELO_IDPROP_TRIGGERDELAY, 0.004));
	EXPECT_EQ(0u, cam.reg("TRIGGER DELAY"));
	EXPECT_DOUBLE_EQ(0, v.kept_delay());

	// The range narrowed meanwhile: the source change writes the delay
	// clamped into it.
	delay->support_range(0, 0.002, 0.000001);
	cam.camera().clear_log();
	ASSERT_EQ(1, cam.write(ZELO_IDPROP_TRIGGERSOURCE, 2));
	EXPECT_EQ(2000u, cam.reg("TRIGGER DELAY"));
	EXPECT_DOUBLE_EQ(0, v.kept_delay()) << "only a write of the delay keeps one";

	// Acting now: written at once and kept.
	v.update_properties_trigger(0x2, 0x2);
	ASSERT_TRUE(effective_attr(delay));
	ASSERT_EQ(1, cam.write(ZELO_IDPROP_TRIGGERDELAY, 0.003));
	EXPECT_EQ(3000u, cam.reg("TRIGGER DELAY"));
	EXPECT_DOUBLE_EQ(0.003, v.kept_delay());

	// Leaving EXTERNAL: 0 goes to the camera at every change while the
	// kept delay is not 0.
	ASSERT_EQ(1, cam.write(ZELO_IDPROP_TRIGGERSOURCE, 1));
	EXPECT_EQ(0u, cam.reg("TRIGGER DELAY"));
	ASSERT_TRUE(cam.camera().set_value("TRIGGER DELAY", 7));
	v.update_properties_trigger(0x2, 0x2);
	ASSERT_EQ(1, cam.write(ZELO_IDPROP_TRIGGERSOURCE, 3));
	EXPECT_EQ(0u, cam.reg("TRIGGER DELAY"));
	EXPECT_DOUBLE_EQ(0.003, v.kept_delay());
}

TEST(Iidc2CoaxTrigger, MasterPulseFollowsTheSourceOnlyDuringCapture)
{
	coaxtrigger cam("register MASTER PULSE CONTROL\nvalues 0 1\n");
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *source = cam.prop(ZELO_IDPROP_TRIGGERSOURCE);
	// The camera's master pulse source as a choice.
	source->support_mode(4);
	source->add_attribute(ZPROP_ATTR_WRITABLE);
	const struct {
		int busy;
		double from, to;
		int pulses; // the pulse generator after the change; -1 no write
	} cases[] = {
		{ 1, 4, 1, 0 },
		{ 1, 1, 4, 1 },
		{ 0, 4, 1, -1 },
		{ 0, 1, 4, -1 },
	};
	for (const auto &c : cases) {
		v.busy = 0;
		ASSERT_EQ(1, cam.write(ZELO_IDPROP_TRIGGERSOURCE, c.from));
		v.busy = c.busy;
		cam.camera().clear_log();
		ASSERT_EQ(1, cam.write(ZELO_IDPROP_TRIGGERSOURCE, c.to));
		const std::vector<std::string> control = iidc2viewtest::writes_to(cam.writes(), "MASTER PULSE CONTROL");
		if (c.pulses < 0) {
			EXPECT_TRUE(control.empty()) << c.from << " -> " << c.to;
		} else {
			EXPECT_EQ(1u, control.size()) << c.from << " -> " << c.to;
			EXPECT_EQ((uint32_t)c.pulses, cam.reg("MASTER PULSE CONTROL")) << c.from << " -> " << c.to;
		}
	}
	v.busy = 0;
}

TEST(Iidc2CoaxTrigger, ValueMapsOfConnectorPolarityAndGlobalExposure)
{
	coaxtrigger cam;
	ASSERT_TRUE(cam.map().settriggerparam(2));
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	const uint32_t ANYBIT = 0xFFFFFFFFu;
	const struct {
		int id;
		double value;
		const char *reg;
		uint32_t camera; // the register's value written (ANYBIT: not 0)
	} writes[] = {
		// The interface connector is input 125 where the camera has it.
		{ ZELO_IDPROP_TRIGGERCONNECTOR, 1, "TRIGGER SOURCE", 125 },
		{ ZELO_IDPROP_TRIGGERCONNECTOR, 2, "TRIGGER SOURCE", 0 },
		{ ZELO_IDPROP_TRIGGERCONNECTOR, 11, "TRIGGER SOURCE", 126 },
		{ ZELO_IDPROP_TRIGGERPOLARITY, 1, "IO LINE INVERTER ALL", 0 },
		{ ZELO_IDPROP_TRIGGERPOLARITY, 2, "IO LINE INVERTER ALL", ANYBIT },
	};
	for (const auto &w : writes) {
		zelo_property *p = cam.prop(w.id);
		// Offered whatever the camera's support answered.
		p->support_mode((int)w.value);
		p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE | ZPROP_ATTR_EFFECTIVE);
		p->set_attribute2(0, (int)ZPROP_ATTR2_INHIBIT);
		uint32_t before = 0;
		if (!cam.camera().get_value(w.reg, before))
			continue; // the description lacks the register
		ASSERT_EQ(1, cam.write(w.id, w.value)) << w.reg << " " << w.value;
		if (w.camera == ANYBIT)
			EXPECT_NE(0u, cam.reg(w.reg)) << w.value;
		else
			EXPECT_EQ(w.camera, cam.reg(w.reg)) << w.value;
		// And back again from the camera.
		p->set_value(0, 0, 1);
		v.update_properties_trigger(0x2, 0);
		EXPECT_DOUBLE_EQ(w.value, p->get_value(0)) << w.reg << " " << w.value;
	}
	// Values no map row has are refused before the camera.
	zelo_property *global = cam.prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
	global->support_mode(4);
	global->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	cam.camera().clear_log();
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, cam.write(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE, 4));
	EXPECT_TRUE(cam.writes().empty());
}

TEST(Iidc2CoaxTrigger, RecordsFollowTheTriggerWithTheTdiExceptions)
{
	coaxtrigger cam;
	ASSERT_TRUE(cam.map().settriggerparam(1));
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_GT(v.records(), 5);
	ASSERT_EQ(1, cam.write(ZELO_IDPROP_TRIGGERSOURCE, 2));
	for (int i = 0; i < v.records(); i++) {
		EXPECT_DOUBLE_EQ(2, v.record(i, 7)) << i;
		EXPECT_DOUBLE_EQ(cam.prop(ZELO_IDPROP_TRIGGERMODE)->get_userset_lastvalue(), v.record(i, 8)) << i;
	}
	EXPECT_DOUBLE_EQ(cam.prop(ZELO_IDPROP_TRIGGERACTIVE)->get_userset_lastvalue(), v.record(0, 9));

	// TDI: record 0 on its own clock, record 5 read out synchronously.
	put(v, ZELO_IDPROP_SENSORMODE, 4);
	ASSERT_TRUE(v.is_sensormode_tdi());
	ASSERT_EQ(1, cam.write(ZELO_IDPROP_TRIGGERSOURCE, 3));
	EXPECT_DOUBLE_EQ(1, v.record(0, 7));
	EXPECT_DOUBLE_EQ(3, v.record(5, 9));
	EXPECT_DOUBLE_EQ(3, v.record(1, 7));
}

TEST(Iidc2CoaxTrigger, RefusedCodeRestoresTheProperty)
{
	coaxtrigger cam;
	ASSERT_TRUE(cam.map().settriggerparam(1));
	ASSERT_EQ(1, cam.open());
	zelo_property *source = cam.prop(ZELO_IDPROP_TRIGGERSOURCE);
	// The camera stops taking trigger codes.
	for (const char *reg : { "TRIGGER MODE", "TRIGGER SEQUENCE", "TRIGGER SOURCE" })
		ASSERT_TRUE(cam.camera().add_fault(reg, -1, 'w', (int32_t)0x83002000)) << reg;
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, cam.write(ZELO_IDPROP_TRIGGERSOURCE, 2));
	cam.camera().clear_faults();
	EXPECT_DOUBLE_EQ(1, source->get_value(0));
	EXPECT_DOUBLE_EQ(1, source->get_userset_lastvalue());
}

/*
 * Trigger recovery.
 */

TEST(Iidc2CoaxRecovery, SecondFireWaitsForTheFrameIntervalAndThreeMilliseconds)
{
	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_EQ(1, v.get_wait_trigger_recovery()) << "input source 125";
	// Through the grabber (input source not 64).
	ASSERT_TRUE(cam.map().settriggerinputsource(1));
	const uint32_t first = v.now;
	ASSERT_GE(v.firetrigger(0, 0), 0);
	EXPECT_EQ(53u, v.tickcount_for_recover_trigger());
	EXPECT_NE(0, v.get_trigger_available_event()->is_signaled());
	v.now += 10;
	ASSERT_GE(v.firetrigger(0, 0), 0);
	EXPECT_EQ(2, cam.sim->fires);
	ASSERT_FALSE(v.waits.empty());
	EXPECT_EQ(43, v.waits[0]);
	// The second went off 53 ms after the first and starts its own.
	EXPECT_EQ(first + 53, v.now.load());
	EXPECT_EQ(53u, v.tickcount_for_recover_trigger());

	// The capture start's own fire sets no recovery.
	ASSERT_EQ(1, v.wait_until_recover_trigger());
	EXPECT_EQ(0u, v.tickcount_for_recover_trigger());
	v.waits.clear();
	ASSERT_GE(v.firetrigger(3, 0), 0);
	EXPECT_EQ(0u, v.tickcount_for_recover_trigger());
	EXPECT_TRUE(v.waits.empty());
	EXPECT_EQ(0, v.get_trigger_available_event()->is_signaled());
}

TEST(Iidc2CoaxRecovery, TickBehindNowIsNothingLeftAcrossTheWrap)
{
	// First fire tick and how far the clock moves afterwards.
	const struct {
		uint32_t fired;
		uint32_t later;
		uint32_t left;
	} cases[] = {
		{ 1000, 60, 0 },	 { 1000, 20, 33 },
		{ 0xFFFFFFF0u, 20, 33 },			 // the recovery tick wrapped past 0
		{ 0xFFFFFFF0u, 60, 0 },	 { 0xFFFFFFCBu, 53, 0 }, // due exactly at tick 0
	};
	for (const auto &c : cases) {
		coaxtrigger cam;
		ASSERT_EQ(1, cam.open());
		clockview &v = *cam.view;
		ASSERT_TRUE(cam.map().settriggerinputsource(1));
		v.now = c.fired;
		ASSERT_GE(v.firetrigger(0, 0), 0);
		v.now += c.later;
		EXPECT_EQ(c.left, v.tickcount_for_recover_trigger())
			<< std::hex << c.fired << " +" << std::dec << c.later;
		v.update_trigger_available();
		EXPECT_EQ(c.left == 0 ? 0 : 258, v.get_trigger_available_event()->is_signaled()) << c.fired;
		v.waits.clear();
		EXPECT_EQ(1, v.wait_until_recover_trigger());
		EXPECT_EQ(c.left == 0, v.waits.empty()) << c.fired;
	}
}

// A fire asked about a second, days, or a whole turn of the 32-bit tick
// later has nothing left (the 32-bit difference read one 25 days old as 24.7
// days ahead), nor has its exposure: a reset then loses no frame.
TEST(Iidc2CoaxRecovery, AFireOfAnyAgeHasNothingLeft)
{
	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_TRUE(cam.map().settriggerinputsource(1));
	ASSERT_TRUE(cam.map().setexposuretime(0.02, 0));
	zelotest::each_stamp_and_age("a fire", [&](uint64_t stamp, uint64_t age) {
		v.clear_trigger_recovery(); // the clock goes back to the stamp
		v.now = stamp;
		ASSERT_GE(v.firetrigger(0, 0), 0);
		ASSERT_EQ(53u, v.tickcount_for_recover_trigger());
		v.now = stamp + age;
		EXPECT_EQ(0u, v.tickcount_for_recover_trigger());
		v.update_trigger_available();
		EXPECT_EQ(0, v.get_trigger_available_event()->is_signaled());
		v.waits.clear();
		EXPECT_EQ(1, v.wait_until_recover_trigger());
		EXPECT_TRUE(v.waits.empty());
		ASSERT_GE(v.firetrigger(0, 0), 0); // a fresh fire, then its reset long after
		v.now += age;
		const size_t before = cam.device.events().size();
		v.update_trigprotect_by_TGReset();
		EXPECT_EQ(before, cam.device.events().size());
	});
}

TEST(Iidc2CoaxRecovery, ResetDuringTheExposureLosesOneFrame)
{
	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_TRUE(cam.map().settriggerinputsource(1));
	ASSERT_TRUE(cam.map().setexposuretime(0.02, 0));
	const struct {
		uint32_t after; // ms after the fire
		size_t lost;
	} cases[] = { { 5, 1 }, { 25, 0 } };
	for (const auto &c : cases) {
		ASSERT_EQ(1, v.wait_until_recover_trigger());
		const size_t before = cam.device.events().size();
		ASSERT_GE(v.firetrigger(0, 0), 0);
		v.now += c.after;
		v.update_trigprotect_by_TGReset();
		std::vector<int> events = cam.device.events();
		events.erase(events.begin(), events.begin() + (long)before);
		EXPECT_EQ(c.lost, (size_t)std::count(events.begin(), events.end(), 12)) << c.after;
		EXPECT_EQ(0u, v.tickcount_for_recover_trigger());
		EXPECT_EQ(0, v.get_trigger_available_event()->is_signaled());
		// A second reset has nothing left to lose.
		v.update_trigprotect_by_TGReset();
		EXPECT_EQ(events.size() + before, cam.device.events().size());
	}
}

TEST(Iidc2CoaxRecovery, FireThroughTheCameraOrTheGrabber)
{
	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	// Input source 64: the camera's own software trigger register.
	ASSERT_TRUE(cam.map().settriggerinputsource(2));
	cam.camera().clear_log();
	ASSERT_GE(v.firetrigger(0, 0), 0);
	EXPECT_EQ(0, cam.sim->fires);
	EXPECT_TRUE(contains(cam.writes(), "SOFTWARE TRIGGER"));
	ASSERT_EQ(1, v.wait_until_recover_trigger());
	ASSERT_TRUE(cam.map().settriggerinputsource(4));
	cam.camera().clear_log();
	ASSERT_GE(v.firetrigger(0, 0), 0);
	EXPECT_EQ(1, cam.sim->fires);
	EXPECT_FALSE(contains(cam.writes(), "SOFTWARE TRIGGER"));
}

TEST(Iidc2CoaxRecovery, FiresWaitsAndStopsOnSeveralThreads)
{
	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_TRUE(cam.map().settriggerinputsource(1));
	ASSERT_TRUE(cam.map().setexposuretime(0.02, 0));
	const int rounds = 300;
	std::thread firing([&] {
		for (int i = 0; i < rounds; i++)
			v.firetrigger(0, 0);
	});
	std::thread waiting([&] {
		for (int i = 0; i < rounds; i++)
			v.wait_until_recover_trigger();
	});
	std::thread stopping([&] {
		for (int i = 0; i < rounds; i++) {
			if (i % 2)
				v.clear_trigger_recovery();
			else
				v.update_trigprotect_by_TGReset();
		}
	});
	firing.join();
	waiting.join();
	stopping.join();
	EXPECT_EQ(rounds, cam.sim->fires);
	// Whatever was left pending ends with one last wait.
	EXPECT_EQ(1, v.wait_until_recover_trigger());
	EXPECT_EQ(0u, v.tickcount_for_recover_trigger());
	EXPECT_EQ(0, v.get_trigger_available_event()->is_signaled());
}

/*
 * The pre-HSYNC delay number.
 */

// Type 123 (a K50050 before 1.00) in a light-sheet mode with the pre-HSYNC
// registers.
const char prehsync[] = "register OUTPUT PREHSYNC DELAY NUMBER\nrange 0 100\n"
			"register OUTPUT PREHSYNC PULSE NUMBER\nrange 0 100\n";

class lightsheetview : public clockview
{
public:
	double line = 0.001;
	int lightsheet = 1;
	int freerun = 0;
	int get_frame_lineinterval(double &seconds) override
	{
		seconds = line;
		return 1;
	}
	int get_sensor_readouttime(double &seconds) override
	{
		seconds = 0.01;
		return 1;
	}
	int is_sensormode_kindof_lightsheet() override { return lightsheet; }
	int is_camera_freerun() override { return freerun; }
};

TEST(Iidc2CoaxHsync, DelayNumberFromTheTriggerDelay)
{
	coaxtrigger cam(prehsync, "0.90");
	cam.view.reset(new lightsheetview);
	ASSERT_EQ(1, cam.view->initialize(cam.sim.get(), nullptr));
	ASSERT_EQ(1, cam.view->initialize_iidc2coax(cam.settings));
	ASSERT_EQ(1, cam.open());
	lightsheetview &v = static_cast<lightsheetview &>(*cam.view);
	if (v.get_cameratype() != 123)
		GTEST_SKIP() << "type " << v.get_cameratype();
	const struct {
		int freerun;
		double source, delaylines, exposure, frameinterval;
		int prehsync;
		int expect; // delay number, or an error
	} cases[] = {
		{ 0, 2, 3.0, 0, 0, 0, 3 },
		{ 0, 2, 3.005, 0, 0, 0, 3 }, // a hundredth of a line is noise
		{ 0, 2, 3.02, 0, 0, 2, 6 },  // after 2 pulses
		{ 0, 3, 50, 0, 0, 2, 2 },    // a software trigger waits for none
		{ 0, 2, 500, 0, 0, 0, 100 }, // the camera's maximum
		{ 0, 1, 3, 0, 0, 0, (int)ZELOERR_UNREACH },
		{ 1, 1, 0, 0.05, 0.01, 4, 4 }, // free running past the interval: b
		// 0.1 - (0.02 + 0.01 + (4 + 1) lines) = 65 lines after b = 4
		{ 1, 1, 0, 0.02, 0.1, 4, 69 },
	};
	// The delay as the case gives it, not rounded onto whole lines.
	cam.prop(ZELO_IDPROP_TRIGGERDELAY)->remove_attribute(ZPROP_ATTR_AUTOROUNDING);
	for (const auto &c : cases) {
		v.freerun = c.freerun;
		put(v, ZELO_IDPROP_TRIGGERSOURCE, c.source);
		put(v, ZELO_IDPROP_TRIGGERDELAY, c.delaylines * v.line);
		put(v, ZELO_IDPROP_EXPOSURETIME, c.exposure);
		put(v, ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT, c.prehsync);
		put(v, ZELO_IDPROP_INTERNALFRAMEINTERVAL, c.frameinterval);
		cam.prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL)->set_userset_lastvalue(c.frameinterval, 1);
		ASSERT_TRUE(cam.camera().set_value("OUTPUT PREHSYNC DELAY NUMBER", 77));
		const int r = v.update_lightsheet_perhsync_triggerdelay(nullptr, 0);
		if (c.expect < 0) {
			EXPECT_EQ(c.expect, r) << c.source;
			EXPECT_EQ(77u, cam.reg("OUTPUT PREHSYNC DELAY NUMBER"));
			continue;
		}
		ASSERT_EQ(1, r) << c.delaylines;
		EXPECT_EQ((uint32_t)c.expect, cam.reg("OUTPUT PREHSYNC DELAY NUMBER")) << c.delaylines;
		EXPECT_EQ((uint32_t)c.prehsync, cam.reg("OUTPUT PREHSYNC PULSE NUMBER"));
	}
	// Outside the light-sheet modes the type has no such delay.
	v.lightsheet = 0;
	EXPECT_EQ((int)ZELOERR_UNREACH, v.update_lightsheet_perhsync_triggerdelay(nullptr, 0));
	// No line interval: nothing to count in.
	v.lightsheet = 1;
	v.freerun = 0;
	put(v, ZELO_IDPROP_TRIGGERSOURCE, 2);
	v.line = 0;
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, v.update_lightsheet_perhsync_triggerdelay(nullptr, 0));
}

/*
 * Exposure and line timing.
 */

// A view whose line timing the test answers: the line clock, the line
// number range and the line interval grid, recording what is written.
class timingview : public clockview
{
public:
	int linenumber_writable = 0;
	double clock = 1e6; // ticks per second
	std::vector<double> numbers, intervals;
	double interval = 0;
	double granted = 0; // what the camera makes of a write (0: as written)
	int is_horizontallinenumber_writable() override { return linenumber_writable; }
	int get_baseclock(double &c) override
	{
		c = clock;
		return 1;
	}
	int _getsupporthorizontallinenumber(double &min, double &max, double &step, double &def) override
	{
		min = 10;
		max = 100000;
		step = 1;
		def = 10;
		return 1;
	}
	int _set_horizontallinenumber(double n) override
	{
		numbers.push_back(n);
		return 1;
	}
	int get_lineinterval_range(double &min, double &max, double &step) override
	{
		min = 0.00001;
		max = 0.001;
		step = 0.000002;
		return 1;
	}
	int set_lineinterval(double t) override
	{
		intervals.push_back(t);
		interval = granted > 0 ? granted : t;
		return 1;
	}
	int get_lineinterval(double &t) override
	{
		t = interval;
		return interval > 0;
	}
	int update_lightsheet_perhsync_triggerdelay(zelo_property *, double) override { return 1; }
};

std::unique_ptr<coaxtrigger> timingcamera(const std::string &model = "K50050-22")
{
	std::unique_ptr<coaxtrigger> cam(new coaxtrigger("", "1.20", model));
	cam->view.reset(new timingview);
	EXPECT_EQ(1, cam->view->initialize(cam->sim.get(), nullptr));
	EXPECT_EQ(1, cam->view->initialize_iidc2coax(cam->settings));
	EXPECT_EQ(1, cam->open());
	return cam;
}

// A property writable over the range the case needs.
zelo_property *writable_over(coaxtrigger &cam, int id, double min, double max)
{
	zelo_property *p = cam.prop(id);
	p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE | ZPROP_ATTR_EFFECTIVE);
	p->remove_attribute(ZPROP_ATTR_AUTOROUNDING);
	p->support_range(min, max);
	return p;
}

// The timing camera in TDI over a 2048-line sensor with its exposure
// writable; a test is skipped where the exposure does not act.
class Iidc2CoaxTdiTiming : public ::testing::Test
{
protected:
	void SetUp() override
	{
		cam = timingcamera();
		tdiview = static_cast<timingview *>(cam->view.get());
		tdiview->set_sensorsize(2048, 1000);
		put(*tdiview, ZELO_IDPROP_SENSORMODE, 4);
		ASSERT_TRUE(tdiview->is_sensormode_tdi());
		exposure = writable_over(*cam, ZELO_IDPROP_EXPOSURETIME, 0, 1);
		if (!tdiview->is_exposuretime_effective())
			GTEST_SKIP() << "exposure not effective";
	}

	std::unique_ptr<coaxtrigger> cam;
	timingview *tdiview = nullptr;
	zelo_property *exposure = nullptr;
};

TEST_F(Iidc2CoaxTdiTiming, ExposureThroughTheLineInterval)
{
	timingview &v = *tdiview;
	ASSERT_EQ(1, v.set_propertyvalue_exposure(exposure, ZELO_IDPROP_EXPOSURETIME, 0.01));
	ASSERT_EQ(1u, v.intervals.size());
	EXPECT_NEAR(0.00001, v.intervals[0], 1e-15);
	// The camera's interval read back, times the height.
	v.granted = 0.000011;
	ASSERT_EQ(1, v.set_propertyvalue_exposure(exposure, ZELO_IDPROP_EXPOSURETIME, 0.01));
	EXPECT_NEAR(0.011, exposure->get_value(0), 1e-12);
	EXPECT_DOUBLE_EQ(0.01, exposure->get_userset_lastvalue());
}

// The refresh after a TDI exposure shows what the write set: the sensor's
// height at the camera's line interval, not the camera's exposure register
// (which the line interval does not move).
TEST_F(Iidc2CoaxTdiTiming, ExposureRefreshShowsTheLineTime)
{
	timingview &v = *tdiview;
	ASSERT_TRUE(cam->map().setexposuretime(0.02, 0));
	v.granted = 0.000011;
	ASSERT_EQ(1, v.set_propertyvalue_exposure(exposure, ZELO_IDPROP_EXPOSURETIME, 0.01));
	ASSERT_NEAR(0.011, exposure->get_value(0), 1e-12);
	ASSERT_EQ(1, v.update_properties_exposure(0x4, 0));
	EXPECT_NEAR(0.011, exposure->get_value(0), 1e-12);
	// The camera's line interval moved by itself: the refresh follows it.
	v.interval = 0.000012;
	ASSERT_EQ(1, v.update_properties_exposure(0x4, 0));
	EXPECT_NEAR(0.012, exposure->get_value(0), 1e-12);
	// Outside TDI the exposure register (with its offset) is the value.
	put(v, ZELO_IDPROP_SENSORMODE, 1);
	ASSERT_FALSE(v.is_sensormode_tdi());
	ASSERT_EQ(1, v.update_properties_exposure(0x4, 0));
	double registered = 0;
	ASSERT_GE(v._get_exposuretime(registered), 0);
	EXPECT_NEAR(0.02, registered, 1e-6);
	EXPECT_DOUBLE_EQ(registered, exposure->get_value(0));
}

TEST(Iidc2CoaxTiming, ExposureWriteEndsTheRecovery)
{
	std::unique_ptr<coaxtrigger> cam = timingcamera();
	timingview &v = static_cast<timingview &>(*cam->view);
	ASSERT_TRUE(cam->map().settriggerinputsource(1));
	ASSERT_TRUE(cam->map().setexposuretime(0.02, 0));
	ASSERT_GE(v.firetrigger(0, 0), 0);
	ASSERT_GT(v.tickcount_for_recover_trigger(), 0u);
	v.now += 5; // within the exposure
	zelo_property *exposure = writable_over(*cam, ZELO_IDPROP_EXPOSURETIME, 0, 1);
	const size_t before = cam->device.events().size();
	ASSERT_GE(v.set_propertyvalue_exposure(exposure, ZELO_IDPROP_EXPOSURETIME, 0.01), 0);
	const std::vector<int> events = cam->device.events();
	ASSERT_EQ(before + 1, events.size());
	EXPECT_EQ(12, events.back());
	EXPECT_EQ(0u, v.tickcount_for_recover_trigger());
}

TEST(Iidc2CoaxTiming, FrameRateAndIntervalFollowEachOther)
{
	std::unique_ptr<coaxtrigger> cam = timingcamera();
	timingview &v = static_cast<timingview &>(*cam->view);
	zelo_property *rate = writable_over(*cam, ZELO_IDPROP_INTERNALFRAMERATE, 1, 1000);
	zelo_property *interval = writable_over(*cam, ZELO_IDPROP_INTERNALFRAMEINTERVAL, 0.001, 1);
	ASSERT_EQ(1, v.set_propertyvalue_synchronoustiming(rate, 20));
	EXPECT_DOUBLE_EQ(20, rate->get_value(0));
	EXPECT_DOUBLE_EQ(0.05, interval->get_userset_lastvalue());
	ASSERT_EQ(1, v.set_propertyvalue_synchronoustiming(interval, 0.25));
	EXPECT_DOUBLE_EQ(0.25, interval->get_value(0));
	EXPECT_DOUBLE_EQ(4, rate->get_userset_lastvalue());
}

TEST(Iidc2CoaxTiming, LineIntervalInTicksOfTheLineClock)
{
	std::unique_ptr<coaxtrigger> cam = timingcamera();
	timingview &v = static_cast<timingview &>(*cam->view);
	v.linenumber_writable = 1;
	zelo_property *line = writable_over(*cam, ZELO_IDPROP_INTERNALLINEINTERVAL, 0, 1);
	zelo_property *rate = writable_over(*cam, ZELO_IDPROP_INTERNALLINERATE, 1, 1e6);
	const struct {
		double seconds;
		double ticks;
	} cases[] = {
		{ 0.000020, 20 },
		{ 0.00002000000005, 20 }, // 5e-8 of a tick above: that tick
		{ 0.0000200002, 21 },
		{ 0.000001, 10 }, // the smallest line number
	};
	for (const auto &c : cases) {
		v.numbers.clear();
		ASSERT_EQ(1, v.set_propertyvalue_synchronoustiming(line, c.seconds)) << c.seconds;
		ASSERT_EQ(1u, v.numbers.size());
		EXPECT_DOUBLE_EQ(c.ticks, v.numbers[0]) << c.seconds;
		EXPECT_DOUBLE_EQ(c.ticks / v.clock, line->get_value(0)) << c.seconds;
	}
	// The rate is no line count.
	v.numbers.clear();
	EXPECT_EQ((int)ZELOERR_UNREACH, v.set_propertyvalue_synchronoustiming(rate, 1000));
	// A locked line property takes any write and does nothing.
	line->set_attribute2((int)ZPROP_ATTR2_LOCKED, 0);
	EXPECT_EQ(1, v.set_propertyvalue_synchronoustiming(line, 0.00005));
	EXPECT_TRUE(v.numbers.empty());
}

// The K50050's firmware 1.51 lets its line number be written outside the
// light-sheet readout too, as far as the camera's register is writable:
// INTERNAL LINE INTERVAL is then written as a count of the line clock.
TEST(Iidc2CoaxTiming, LineNumberWritableInEveryModeOnFirmware151)
{
	const struct {
		const char *version;
		bool writable;
	} cases[] = { { "1.51", true }, { "1.51.a", true }, { "1.50", false }, { "1.52", false } };
	for (const auto &c : cases) {
		coaxtrigger cam("register HORIZONTAL LINE NUMBER\nrange 100 5000\nvalue 1000\n", c.version);
		ASSERT_EQ(1, cam.open()) << c.version;
		clockview &v = *cam.view;
		ASSERT_TRUE(v.is_sensormode_area()) << c.version;
		EXPECT_EQ(c.writable ? 1 : 0, v.is_horizontallinenumber_writable()) << c.version;
		v.update_properties_synchronoustiming(0x10000, 0x10000);
		zelo_property *line = cam.prop(ZELO_IDPROP_INTERNALLINEINTERVAL);
		EXPECT_EQ(c.writable, iidc2viewtest::writable_attr(line)) << c.version;
		if (!c.writable)
			continue;
		double clock = 0;
		ASSERT_EQ(1, v.get_baseclock(clock));
		ASSERT_EQ(1, v.set_propertyvalue_synchronoustiming(line, 2000 / clock)) << c.version;
		EXPECT_EQ(2000u, cam.reg("HORIZONTAL LINE NUMBER")) << c.version;
	}
}

TEST(Iidc2CoaxTiming, LineCameraSnapsTheIntervalOntoItsGrid)
{
	std::unique_ptr<coaxtrigger> cam = timingcamera("K50289-535");
	timingview &v = static_cast<timingview &>(*cam->view);
	ASSERT_EQ(130, v.get_cameratype());
	zelo_property *rate = writable_over(*cam, ZELO_IDPROP_INTERNALLINERATE, 1, 1e6);
	zelo_property *line = writable_over(*cam, ZELO_IDPROP_INTERNALLINEINTERVAL, 0, 1);
	// Grid: 10 us + k x 2 us up to 1 ms.
	const struct {
		double rate;
		double written;
	} cases[] = {
		{ 1 / 0.000020, 0.000020 },		  // on the grid
		{ 1 / 0.000021, 0.000019 },		  // half a step above: a step lower
		{ 1 / 0.000005, 0.000010 },		  // below the range
		{ 1 / 0.002, 0.001 },			  // past it
		{ 1 / 0.0000200000001, 0.0000200000001 }, // within a thousandth of a step
	};
	for (const auto &c : cases) {
		v.intervals.clear();
		ASSERT_EQ(1, v.set_propertyvalue_synchronoustiming(rate, c.rate)) << c.rate;
		ASSERT_EQ(1u, v.intervals.size());
		EXPECT_NEAR(c.written, v.intervals[0], 1e-12) << c.rate;
	}
	EXPECT_EQ((int)ZELOERR_UNREACH, v.set_propertyvalue_synchronoustiming(line, 0.00002));
}

/*
 * The synchronous timing refresh.
 */

TEST(Iidc2CoaxSyncTiming, LineCameraRatesFollowItsIntervalGrid)
{
	std::unique_ptr<coaxtrigger> cam = timingcamera("K50289-535");
	timingview &v = static_cast<timingview &>(*cam->view);
	ASSERT_NE(0, v.get_timingflags() & COAXTIMING_LINECONTROL);
	double hd = 0, vd = 0;
	ASSERT_TRUE(cam->map().getimagedetectorsize(hd, vd));
	const double h = vd * 1e-6;
	zelo_property *mode = cam->prop(ZELO_IDPROP_SENSORMODE);
	mode->support_mode(4);
	zelo_property *rate = cam->prop(ZELO_IDPROP_INTERNALLINERATE);
	zelo_property *speed = cam->prop(ZELO_IDPROP_INTERNALLINESPEED);
	v.interval = 0.00002;
	// Grid: 10 us + k x 2 us up to 1 ms.
	const struct {
		double mode, source;
		bool writable;
		double min, max; // of the rate
	} cases[] = {
		{ 4, 1, true, 1000, 100000 },	   // TDI under the internal trigger
		{ 4, 2, false, 1000, 100000 },	   // TDI under an external one
		{ 1, 1, false, 100000, 100000 }, // no TDI: the fastest, fixed
	};
	for (const auto &c : cases) {
		put(v, ZELO_IDPROP_SENSORMODE, c.mode);
		put(v, ZELO_IDPROP_TRIGGERSOURCE, c.source);
		v.update_properties_synchronoustiming(0x10000, 0x10000);
		ASSERT_TRUE(readable_attr(rate)) << c.mode;
		EXPECT_EQ(c.writable, (rate->get_attribute() & ZPROP_ATTR_WRITABLE) != 0) << c.mode << "/" << c.source;
		EXPECT_EQ(c.writable, effective_attr(rate)) << c.mode << "/" << c.source;
		EXPECT_NEAR(c.min, rate->get_valuemin(), 1e-6) << c.mode;
		EXPECT_NEAR(c.max, rate->get_valuemax(), 1e-6) << c.mode;
		EXPECT_NEAR(c.max, rate->get_valuedefault(), 1e-6) << c.mode;
		EXPECT_NEAR(c.max * h, speed->get_valuemax(), 1e-9) << c.mode;
		if (c.mode != 4)
			continue;
		// The values from the camera's interval.
		EXPECT_NEAR(50000, rate->get_value(0), 1e-6) << c.source;
		EXPECT_NEAR(h / 0.00002, speed->get_value(0), 1e-9) << c.source;
	}
}

// A view whose readout figures the test gives.
class syncview : public timingview
{
public:
	int freerun = 1;
	double actual = 0.01; // the camera's frame readout time
	double line = 0.00001;
	int is_camera_freerun() override { return freerun; }
	int get_acutalframereadouttime(double &t) override
	{
		t = actual;
		return 1;
	}
	int get_frame_lineinterval(double &t) override
	{
		t = line;
		return line > 0;
	}
};

TEST(Iidc2CoaxSyncTiming, MinimumTriggerIntervalAndGlobalExposureDelay)
{
	std::unique_ptr<coaxtrigger> cam(new coaxtrigger);
	syncview *view = new syncview;
	cam->view.reset(view);
	ASSERT_EQ(1, view->initialize(cam->sim.get(), nullptr));
	ASSERT_EQ(1, view->initialize_iidc2coax(cam->settings));
	ASSERT_EQ(1, cam->open());
	syncview &v = *view;
	double rt = 0, d = 0;
	ASSERT_TRUE(v.get_sensor_readouttime(rt));
	ASSERT_TRUE(v.get_exposuredelay(d));
	zelo_property *mininterval = cam->prop(ZELO_IDPROP_TIMINGMINTRIGGERINTERVAL);
	zelo_property *delay = cam->prop(ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY);
	const struct {
		int freerun;
		double actual, line;
		bool shown;
		double interval;
	} cases[] = {
		{ 1, 0.01, 0.00001, true, rt },	 // free-running: the readout time
		{ 0, 0.01, 0.00001, true, 0.00002 + 0.05 }, // two lines and the frame interval
		{ 0, 0, 0.00001, false, 0 },	 // no readout figure: not shown
		{ 0, 0.01, 0, false, rt },	 // no line interval: not shown
	};
	for (const auto &c : cases) {
		v.freerun = c.freerun;
		v.actual = c.actual;
		v.line = c.line;
		mininterval->set_attribute(0);
		v.update_properties_synchronoustiming(0x10000, 0x10000);
		EXPECT_EQ(c.shown, readable_attr(mininterval)) << c.freerun << " " << c.actual << " " << c.line;
		if (c.shown) {
			EXPECT_NEAR(c.interval > rt ? c.interval : rt, mininterval->get_value(0), 1e-12) << c.freerun;
		}
	}

	// The delay alone while the exposure ends within the readout.
	v.freerun = 1;
	v.line = 0.00001;
	if (!readable_attr(delay) || !v.is_exposuretime_effective() || v.is_trigger_globalexposure_effective())
		GTEST_SKIP() << "no global exposure delay here";
	const struct {
		double exposure, value;
	} delays[] = { { rt / 2, d }, { rt, d }, { rt * 2, rt + d } };
	for (const auto &c : delays) {
		put(v, ZELO_IDPROP_EXPOSURETIME, c.exposure);
		v.update_properties_synchronoustiming(0x10000, 0);
		EXPECT_NEAR(c.value, delay->get_value(0), 1e-12) << c.exposure;
	}
}

/*
 * Readout speed.
 */

TEST(Iidc2CoaxSpeed, RestrictedCameraOffersTwoSpeeds)
{
	// The K68257 standing in for another model: top code 3, alternative 2.
	coaxtrigger cam("", "1.20", "K68257-22UP",
			{ { "implemented 0xFF\nvalue 0x5", "implemented 0xFFFF\nvalue 32768" } });
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_NE(0, v.get_featurerestrictions() & COAXHIDE_TWOSPEEDS);
	zelo_property *speed = cam.prop(ZELO_IDPROP_READOUTSPEED);
	ASSERT_TRUE(readable_attr(speed));
	EXPECT_TRUE(speed->is_support(1));
	EXPECT_TRUE(speed->is_support(2));
	EXPECT_FALSE(speed->is_support(3));
	const struct {
		double value;
		uint32_t code;
	} cases[] = { { 2, 3 }, { 1, 2 } };
	for (const auto &c : cases) {
		ASSERT_EQ(1, v.set_propertyvalue_readoutspeed(speed, c.value)) << c.value;
		EXPECT_EQ(c.code, cam.reg("READOUT SPEED")) << c.value;
		speed->set_value(0, 0, 1);
		v.update_properties_readoutspeed(0x800, 0);
		EXPECT_DOUBLE_EQ(c.value, speed->get_value(0)) << c.value;
	}
}

/*
 * Master pulse.
 */

const char masterpulse[] =
	"register MASTER PULSE CONTROL\nvalues 0 1\n"
	"register MASTER PULSE MODE\nvalues 0 1 2\n"
	"register MASTER PULSE SYNCHRONOUS CHANNEL\nvalues 0 1 2\n"
	"register MASTER PULSE INTERVAL\nscale 1 1000000\nrange 100 1000000\nvalue 5000\ndefault 1000\n";

TEST(Iidc2CoaxMasterPulse, SoftwareChannelOfTheModelReadsBackAsSoftware)
{
	const struct {
		bool input125;	  // the camera takes the software trigger on input 125
		uint32_t channel; // the register written for SOFTWARE
	} cases[] = { { true, 2 }, { false, 1 } };
	for (const auto &c : cases) {
		std::vector<std::pair<std::string, std::string>> edits;
		if (!c.input125)
			edits.push_back({ "values 0 64 125 126 127", "values 0 64 126 127" });
		coaxtrigger cam(masterpulse, "1.20", "K50050-22", edits);
		ASSERT_EQ(1, cam.open());
		clockview &v = *cam.view;
		ASSERT_EQ(c.input125 ? 1 : 0, v.get_wait_trigger_recovery());
		zelo_property *channel = cam.prop(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
		channel->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
		channel->support_mode(1);
		channel->support_mode(2);
		ASSERT_EQ(1, v.set_propertyvalue_masterpulse(channel, 2)) << c.input125;
		EXPECT_EQ(c.channel, cam.reg("MASTER PULSE SYNCHRONOUS CHANNEL")) << c.input125;
		channel->set_value(1, 0, 1);
		v.complete_masterpulse();
		EXPECT_DOUBLE_EQ(2, channel->get_value(0)) << c.input125;

		// The camera refuses: the write is not implemented there.
		ASSERT_TRUE(cam.camera().add_fault("MASTER PULSE SYNCHRONOUS CHANNEL", -1, 'w', (int32_t)0x83002000));
		EXPECT_EQ((int)ZELOERR_NOTIMPLEMENT, v.set_propertyvalue_masterpulse(channel, 1));
		EXPECT_DOUBLE_EQ(2, channel->get_value(0));
		cam.camera().clear_faults();
	}
}

TEST(Iidc2CoaxMasterPulse, IntervalOffItsDefaultAtOpenIsSetBack)
{
	coaxtrigger cam(masterpulse);
	ASSERT_EQ(1, cam.open());
	zelo_property *interval = cam.prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	if (!readable_attr(interval))
		GTEST_SKIP() << "no master pulse interval";
	EXPECT_EQ(1000u, cam.reg("MASTER PULSE INTERVAL"));
	EXPECT_DOUBLE_EQ(0.001, interval->get_value(0));
}

/*
 * Restrictions of the early firmware.
 */

TEST(Iidc2CoaxRestrictions, SixteenBitsHiddenWhileTheDynamicRangeModeIsOff)
{
	const struct {
		const char *version;
		uint32_t hdr; // the camera's register
		bool sixteen; // 16-bit format and size offered
	} cases[] = {
		{ "0.90", 0, false }, { "0.90", 1, true }, { "1.20", 0, true }, // the firmware that has them
	};
	for (const auto &c : cases) {
		coaxtrigger cam("register HIGH DYNAMIC RANGE MODE\nvalues 0 1\nvalue " + std::to_string(c.hdr) + "\n",
				c.version);
		clockview &v = *cam.view;
		unsigned int formats = 0, sizes = 0;
		ASSERT_GE(v._getsupportpixelformat(formats), 0) << c.version;
		ASSERT_GE(v._getsupportpixelsize(sizes), 0) << c.version;
		EXPECT_EQ(c.sixteen, (formats & 0x8) != 0) << c.version << " " << c.hdr;
		EXPECT_EQ(c.sixteen, (sizes & 0x10000) != 0) << c.version << " " << c.hdr;
		EXPECT_NE(0u, formats & 0x1) << "8 bits stay";
	}
}

} // namespace
