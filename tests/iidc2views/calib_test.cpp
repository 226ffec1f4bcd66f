// The USB3 view's camera-side calibrations, in process: the registers a
// dark calibration capture writes in order, followed by the status thread
// to its finish; the trigger parameter around it; a capture stopped while
// the camera samples; loading a bank; a command that never completes; and
// the status thread running while the application writes.
#include "iidc2view.h"

#include <string>
#include <thread>
#include <vector>

#include "qMisc.h"
#include "testclock.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::contains;
using iidc2viewtest::effective_attr;
using iidc2viewtest::put;
using iidc2viewtest::viewcamera;

// Waits, bounded, until the device got capture end (event 10).
bool wait_captureend(iidc2viewtest::recordingdevice &device)
{
	for (int i = 0; i < 1000; i++) {
		for (int code : device.events()) {
			if ((code & 0xFFFF) == 10)
				return true;
		}
		qMisc::sleep(10);
	}
	return false;
}

// Index of the first line of `log` containing `text` at or after `from`;
// -1 when none.
int find(const std::vector<std::string> &log, const std::string &text, int from = 0)
{
	for (size_t i = (size_t)from; i < log.size(); i++) {
		if (log[i].find(text) != std::string::npos)
			return (int)i;
	}
	return -1;
}

// The K68257-22UP's description; with `never` its BGS CONTROL never
// returns to idle after a command.
std::string k68257(bool never)
{
	std::string text = zelotest::readFile(iidc2test::camera_file("k68257-22up.cam"));
	if (never) {
		const size_t at = text.find("complete reads 2");
		text.replace(at, 16, "complete never");
	}
	return text;
}

class usbcamera : public viewcamera<viewiidc2usb>
{
public:
	explicit usbcamera(bool never = false) : viewcamera<viewiidc2usb>(k68257(never), false, "camera.model K68257-22UP\n")
	{
		make();
		view->set_calibration_waitbound(500);
		EXPECT_EQ(1, open());
	}
};

TEST(Iidc2Calibration, DarkCalibrationFromStartToFinish)
{
	usbcamera c;
	viewiidc2usb &v = *c.view;
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBTRACT, 2, 0, 1));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CAPTUREMODE, 2, 0, 1));
	EXPECT_EQ(0x2000001u, v.get_calibration_state());
	EXPECT_FALSE(effective_attr(c.prop(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY)));
	c.clearlog();
	ASSERT_EQ(1, v.on_start_capture(0));
	EXPECT_EQ(1, v.is_busy());
	ASSERT_TRUE(wait_captureend(c.device));

	const std::vector<std::string> w = c.writes();
	const int off = find(w, "BGS MODE+28 =0x0");
	const int sample = find(w, "BGS CONTROL+28 =0x10");
	const int start = find(w, "ACQUISITION COMMAND+28 =0x8");
	const int second = find(w, "BGS CONTROL+28 =0x11");
	const int stop = find(w, "ACQUISITION COMMAND+28 =0x1");
	const int on = find(w, "BGS MODE+28 =0x1");
	ASSERT_GE(off, 0);
	EXPECT_LT(off, sample) << "the correction goes off before sampling";
	EXPECT_LT(sample, start) << "the calibration capture starts the camera itself";
	EXPECT_LT(start, second);
	EXPECT_LT(second, stop);
	EXPECT_LT(stop, on) << "and comes back on at the finish";
	EXPECT_EQ(0x2000004u, v.get_calibration_state());
	EXPECT_EQ(1, v.has_backgrounddata());
	EXPECT_EQ(0, v.is_busy());
	// SUBTRACT keeps showing on throughout.
	EXPECT_DOUBLE_EQ(2, c.value(ZELO_IDPROP_SUBTRACT));
	EXPECT_TRUE(effective_attr(c.prop(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY)));
	EXPECT_EQ(1, v.is_tavo_shs_writable());
}

// What the K68257-22UP's correction registers offer (BGS and SHC CONTROL
// with every command, four banks, sampling up to 100 frames), and what acts
// in each capture mode.
TEST(Iidc2Calibration, PropertiesOfferWhatTheCameraCan)
{
	usbcamera c;
	viewiidc2usb &v = *c.view;
	auto offered = [&c](int id) {
		zelo_property *p = c.prop(id);
		return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
	};
	EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), offered(ZELO_IDPROP_CAPTUREMODE));
	EXPECT_EQ((std::vector<int>{ 1, 2, 4, 8, 16, 32, 64 }), offered(ZELO_IDPROP_DARKCALIBSAMPLES));
	EXPECT_EQ((std::vector<int>{ 1, 2, 4, 8, 16, 32, 64 }), offered(ZELO_IDPROP_SHADINGCALIBSAMPLES));
	EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3 }), offered(ZELO_IDPROP_SUBTRACTIMAGEMEMORY));
	EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3 }), offered(ZELO_IDPROP_STORESHADINGDATATOMEMORY));
	EXPECT_EQ((std::vector<int>{ 1, 3 }), offered(ZELO_IDPROP_SHADINGCALIBMETHOD)) << "AVERAGE and USE TARGET";
	// The store properties are written, never read; the load resends.
	zelo_property *store = c.prop(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY);
	EXPECT_EQ((uint32_t)(ZPROP_ATTR_WRITABLE | 0x400), store->get_attribute() & (ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE | 0x400));
	EXPECT_EQ(0x20000000u, c.prop(ZELO_IDPROP_SUBTRACTIMAGEMEMORY)->get_attribute2() & 0x20000000u);
	// Read at open: the camera's offset and sampling.
	EXPECT_EQ(100, c.value(ZELO_IDPROP_SUBTRACTOFFSET));
	EXPECT_EQ(8, c.value(ZELO_IDPROP_DARKCALIBSAMPLES));

	const struct {
		int mode;
		bool subtract, darksamples, shading, shadingsamples;
	} rows[] = { { 1, true, false, true, false }, { 2, false, true, false, false }, { 3, true, false, false, true } };
	for (const auto &r : rows) {
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CAPTUREMODE, r.mode, 0, 1)) << r.mode;
		v.update_properties();
		EXPECT_EQ(r.subtract, effective_attr(c.prop(ZELO_IDPROP_SUBTRACT))) << r.mode;
		EXPECT_EQ(r.darksamples, effective_attr(c.prop(ZELO_IDPROP_DARKCALIBSAMPLES))) << r.mode;
		EXPECT_EQ(r.shading, effective_attr(c.prop(ZELO_IDPROP_SHADINGCORRECTION))) << r.mode;
		EXPECT_EQ(r.shadingsamples, effective_attr(c.prop(ZELO_IDPROP_SHADINGCALIBSAMPLES))) << r.mode;
		// A correction that is off while its calibration is chosen may be
		// switched by the camera.
		EXPECT_EQ(r.mode == 2, (c.prop(ZELO_IDPROP_SUBTRACT)->get_attribute() & 0x80000) != 0) << r.mode;
		EXPECT_EQ(r.mode == 3, (c.prop(ZELO_IDPROP_SHADINGCORRECTION)->get_attribute() & 0x80000) != 0) << r.mode;
	}
	uint32_t raw = 9;
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SHADINGCALIBMETHOD, 3, 0, 1));
	ASSERT_TRUE(c.sim().get_value("SHC METHOD", raw));
	EXPECT_EQ(1u, raw) << "USE TARGET";
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, v.set_propvalue_tavo_shc_method(2));
}

TEST(Iidc2Calibration, SoftwareTriggerParameterDuringTheCalibration)
{
	usbcamera c;
	viewiidc2usb &v = *c.view;
	put(v, ZELO_IDPROP_TRIGGERSOURCE, 3); // software
	put(v, ZELO_IDPROP_TRIGGERMODE, 1); // normal
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CAPTUREMODE, 2, 0, 1));
	c.clearlog();
	ASSERT_EQ(1, v.on_start_capture(0));
	ASSERT_TRUE(wait_captureend(c.device));
	const std::vector<std::string> w = c.writes();
	// Parameter 17 is sequence 126 on the software source, 16 sequence 0.
	const int during = find(w, "TRIGGER SEQUENCE+28 =0x7E");
	const int sample = find(w, "BGS CONTROL+28 =0x10");
	const int after = find(w, "TRIGGER SEQUENCE+28 =0x0");
	ASSERT_GE(during, 0);
	EXPECT_LT(during, sample);
	EXPECT_GT(after, sample);
}

TEST(Iidc2Calibration, StopWhileSamplingAbortsWithoutAFinish)
{
	// The camera samples for ever.
	usbcamera c(true);
	viewiidc2usb &v = *c.view;
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBTRACT, 2, 0, 1));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CAPTUREMODE, 2, 0, 1));
	ASSERT_EQ(1, v.on_start_capture(0));
	EXPECT_EQ(1, v.is_busy());
	c.clearlog();
	ASSERT_EQ(1, v.on_stop_capture(0));
	EXPECT_TRUE(contains(c.writes(), "BGS CONTROL+28 =0x8"));
	EXPECT_FALSE(contains(c.writes(), "BGS MODE+28 =0x1"));
	EXPECT_EQ(0x2000008u, v.get_calibration_state());
	EXPECT_EQ(0, v.has_backgrounddata());
	EXPECT_EQ(0, v.is_busy());
	uint32_t mode = 1;
	c.sim().get_value("BGS MODE", mode);
	EXPECT_EQ(0u, mode) << "left off until a later calibration finishes";
	for (int code : c.device.events())
		EXPECT_NE(10, code & 0xFFFF);
	EXPECT_FALSE(effective_attr(c.prop(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY)));
}

TEST(Iidc2Calibration, LoadingABankSwitchesTheCorrectionOffAround)
{
	usbcamera c;
	viewiidc2usb &v = *c.view;
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBTRACT, 2, 0, 1));
	c.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBTRACTIMAGEMEMORY, 2, 0, 1));
	const std::vector<std::string> w = c.writes();
	ASSERT_EQ(4u, w.size());
	EXPECT_EQ("BGS MODE+28 =0x0", w[0]);
	EXPECT_EQ("BGS BANK SELECTOR+28 =0x2", w[1]);
	EXPECT_EQ("BGS CONTROL+28 =0x19", w[2]);
	EXPECT_EQ("BGS MODE+28 =0x1", w[3]);
	// The load waited for the control register to come back to idle.
	int reads = 0;
	for (const iidc2sim::transfer &t : c.sim().get_log())
		reads += t.direction == 'r' && t.where == "BGS CONTROL+28";
	EXPECT_GE(reads, 2);
	EXPECT_EQ(1, v.has_backgrounddata());
}

TEST(Iidc2Calibration, CommandThatNeverCompletesFailsTheWrite)
{
	usbcamera c(true);
	EXPECT_EQ((int)ZELOERR_FAILWRITECAMERA, c.view->set_propvalue_tavo_bgp(1));
	EXPECT_EQ((int)ZELOERR_FAILWRITECAMERA, c.view->set_propvalue_tavo_bgd(1));
}

TEST(Iidc2Calibration, StatusThreadAndApplicationWritesDoNotInterleave)
{
	usbcamera c;
	viewiidc2usb &v = *c.view;
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CAPTUREMODE, 2, 0, 1));
	ASSERT_EQ(1, v.on_start_capture(0));
	// Meanwhile the application loads banks and writes properties that may
	// change during capture.
	for (int i = 0; i < 20; i++) {
		v.set_propvalue_tavo_bgp(i % 4);
		v.set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.01 + 0.001 * (i % 5), 0, 1);
		v.get_calibration_state();
	}
	ASSERT_TRUE(wait_captureend(c.device));
	// Each bank load is one sequence on BGS CONTROL: its command, then
	// only reads until the camera is idle again.
	const std::vector<iidc2sim::transfer> log = c.sim().get_log();
	int loads = 0;
	for (size_t i = 0; i < log.size(); i++) {
		if (log[i].direction != 'w' || log[i].where.compare(0, 17, "BGS BANK SELECTOR") != 0)
			continue;
		loads++;
		size_t k = i + 1;
		while (k < log.size() && log[k].where.compare(0, 11, "BGS CONTROL") != 0)
			k++;
		ASSERT_LT(k, log.size());
		EXPECT_EQ('w', log[k].direction);
		EXPECT_EQ(25u, log[k].value);
		for (k++; k < log.size(); k++) {
			if (log[k].where.compare(0, 11, "BGS CONTROL") != 0)
				continue;
			ASSERT_EQ('r', log[k].direction) << "a write inside the load's sequence";
			if (log[k].value == 0)
				break;
		}
	}
	EXPECT_EQ(20, loads);
}

} // namespace

namespace {

// The K68257 that keeps saying it is not ready, with a time-out period of 30 s.
std::string never_ready_k68257()
{
	std::string text = k68257(false);
	const std::string status = "register DEVICE STATUS ALL\nreadonly\n";
	text.replace(text.find(status), status.size(),
		     status + "value 2\nregister TIMEOUT PERIOD\nscale 1 1000\nrange 0 60000\nvalue 30000\nreadonly\n");
	return text;
}

TEST(Iidc2CaptureHooks, WaitForImageReadyEndsAtItsBound)
{
	// The view waits no longer than its bound and starts anyway.
	viewcamera<viewiidc2usb> c(never_ready_k68257(), false, "camera.model K68257-22UP\n");
	viewiidc2usb &v = c.make();
	v.set_imageready_waitbound(100);
	ASSERT_EQ(1, c.open());
	EXPECT_EQ(1, v.is_necessray_to_wait_imageready());
	c.clearlog();
	int frames = 3;
	EXPECT_EQ(1, v.on_prepare_captureex(frames));
	int polls = 0;
	for (const iidc2sim::transfer &t : c.sim().get_log())
		polls += t.direction == 'r' && t.where.find("DEVICE STATUS ALL") != std::string::npos;
	EXPECT_GE(polls, 2);
	EXPECT_EQ(0x100, c.camera.grabber->get_precapture());
}

// On the foundation layer's clock the wait for image ready lasts its bound
// whatever the time of day does meanwhile, also across the 32-bit tick's
// wrap: it polls as often as without a step.
TEST(Iidc2CaptureHooks, AStepOfTheTimeOfDayMovesNoImageReadyWait)
{
	viewcamera<viewiidc2usb> c(never_ready_k68257(), false, "camera.model K68257-22UP\n");
	viewiidc2usb &v = c.make();
	v.set_imageready_waitbound(1000);
	ASSERT_EQ(1, c.open());
	auto sleeps = [&](int64_t step) {
		zelotest::testclock clock(zelotest::kBeforeWrap);
		clock.step_wall_on_sleep(2, step);
		int frames = 3;
		EXPECT_EQ(1, v.on_prepare_captureex(frames));
		return clock.sleeps();
	};
	const std::vector<int> unstepped = sleeps(0);
	EXPECT_FALSE(unstepped.empty());
	for (const int64_t step : { (int64_t)3600, (int64_t)-3600, (int64_t)86400 * 30 })
		EXPECT_EQ(unstepped, sleeps(step)) << "a step of " << step << " s";
}

// The precapture mode the USB3 view hands the grabber: a multi-frame snap
// (ACQUISITION COMMAND 9) only with "use.multiframe.in.snap", its frame
// count written first (bundled frames count each), and 0 for a capture
// without a count.
TEST(Iidc2CaptureHooks, PrecaptureModeAndFrameCount)
{
	const struct {
		bool multiframe;
		int frames, bundle;
		int mode;
		uint32_t count; // ACQUISITION FRAME COUNT after, 0: not written
	} rows[] = { { false, 10, 0, 0x100, 0 }, { true, 10, 0, 0x101, 10 }, { true, 10, 4, 0x101, 40 },
		     { true, -1, 0, 0, 0 } };
	for (const auto &r : rows) {
		viewcamera<viewiidc2usb> c(k68257(false) + "register ACQUISITION FRAME COUNT\nrange 1 1000\n", false,
					   "camera.model K68257-22UP\n");
		CAMERA_REGPARAM settings;
		clear_camera_regparam(settings);
		settings.use_multiframe_in_snap = r.multiframe;
		viewiidc2usb &v = c.make(0, &settings);
		ASSERT_EQ(1, c.open());
		if (r.bundle) {
			put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
			put(v, ZELO_IDPROP_FRAMEBUNDLENUMBER, r.bundle);
		}
		int frames = r.frames;
		EXPECT_EQ(1, v.on_prepare_captureex(frames));
		EXPECT_EQ(r.mode, c.camera.grabber->get_precapture()) << r.multiframe << " " << r.frames << " x " << r.bundle;
		uint32_t count = 0;
		c.sim().get_value("ACQUISITION FRAME COUNT", count);
		EXPECT_EQ(r.count, count) << r.multiframe << " " << r.frames << " x " << r.bundle;
	}
}

} // namespace
