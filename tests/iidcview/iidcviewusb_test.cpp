// The USB IIDC view: the model table, the camera's byte order and frame
// bundles, the timing objects of the K30910-22 firmware, the defect-column
// list checked at open, the dark offset table, the frame readout time of
// the split-readout sensors, the pause between software triggers and the
// long-exposure registers of old firmware.
#include <gtest/gtest.h>

#include <math.h>

#include <atomic>
#include <string>
#include <thread>

#include "_timinginfo_K30910_22V250.h"
#include "iidcviewtest.h"
#include "testclock.h"
#include "valuetable_contrastgain.h"

using namespace iidcviewtest;

namespace {

const uint32_t CSR = 0xF0F00000u;

TEST(IidcViewUsbModels, FirstMatchingRowChoosesTheSetup)
{
	struct Case {
		const char *model;
		int row;
	} cases[] = {
		{ "K30910-22CU", 0 },	       { "K30910-22CU-7", 0 },	       { "K30910-22CUA", -1 },
		{ "K30910-22CU02", 0 },	       { "K72455-01", 0 },	       { "K30910-42U-51", 1 },
		{ "K14003-E2E", 2 },	       { "K30910-62U", 3 },	       { "K30910-62U-1", -1 },
		{ "K30910-50U", 4 },	       { "Slide Scanning Device", 5 }, { "K31557-505", 6 },
		{ "K57813-01", 7 },	       { "K30910-36U-50", 8 },	       { "K43896-53", 9 },
		{ "K78178-22", 10 },	       { "K30910-57U-50", 11 },	       { "TARNOWELI IIDC2 Based Camera", 12 },
		{ "K30910-57U", -1 },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.row, viewiidcusb::find_model(c.model)) << c.model;
}

TEST(IidcViewUsbModels, ByteOrderAndFrameBundles)
{
	struct Case {
		const char *model;
		uint32_t basicinq, bundle;
		int endianmode;
		bool framebundle;
		bool switched; // 0x630 written with the host's order
	} cases[] = {
		// Taken as the host's order: the register is never touched.
		{ "K31557-505", 0x00400000, 0, 1, false, false },
		{ "K30910-52U", 0, 0, 2, false, false },
		{ "K30910-52U", 0x00400000, 0x80000000, 1, true, true },
		{ "K30910-52U", 0x00400000, 0x7FFFFFFF, 1, false, true },
	};
	for (const Case &c : cases) {
		iidcsim_config config = camera_of(c.model);
		config.basicinq = c.basicinq;
		config.registers[CSR + 0x3050] = c.bundle;
		rig r(config);
		ASSERT_GT(r.viewok, 0) << c.model;
		EXPECT_EQ(c.endianmode, r.view->endianmode) << c.model << std::hex << c.basicinq;
		EXPECT_EQ(c.framebundle, r.view->opt_framebundle != 0) << c.model << std::hex << c.bundle;
		const std::vector<uint32_t> writes = r.camera.writes_to(CSR + 0x630);
		EXPECT_EQ(c.switched ? std::vector<uint32_t>{ 0x00800000u } : std::vector<uint32_t>{}, writes) << c.model;
		if (std::string(c.model) == "K31557-505") {
			EXPECT_EQ(0, r.camera.count('r', CSR + 0x630));
		}
	}
}

TEST(IidcViewUsbModels, K30910_22TimingByFirmware)
{
	struct Case {
		const char *version;
		bool v250;
		double slowclocks, slowminimum;
	} cases[] = {
		{ "2.95", true, 25920, 1.0036691729323309e-2 },
		{ "2.96", true, 8640, 3.0207518796992482e-3 },
		{ "2.49", false, 0, 0 },
	};
	for (const Case &c : cases) {
		rig r(camera_of("K30910-22CU", c.version));
		ASSERT_GT(r.viewok, 0) << c.version;
		ASSERT_NE(nullptr, r.view->timing) << c.version;
		auto *v250 = dynamic_cast<_timinginfo_K30910_22V250 *>(r.view->timing);
		EXPECT_EQ(c.v250, v250 != nullptr) << c.version;
		if (v250 != nullptr) {
			EXPECT_EQ(c.slowclocks, v250->lineclocks_slow) << c.version;
			EXPECT_EQ(c.slowminimum, v250->min_exposure_slow) << c.version;
			EXPECT_EQ(10, v250->invalid_lines_c) << c.version;
		}
		auto *plain = dynamic_cast<_timinginfo_K30910_22 *>(r.view->timing);
		ASSERT_NE(nullptr, plain);
		EXPECT_EQ(2592, plain->lineclocks_normal);
		EXPECT_EQ(266e6, plain->pixelclock);
		EXPECT_EQ(5, r.view->framereadout_method);
	}
}

TEST(IidcViewUsbModels, ScientificCmosGainMapFromFirmware110)
{
	struct Case {
		const char *version;
		bool map;
	} cases[] = { { "1.05", false }, { "1.10", true }, { "2.00", true } };
	for (const Case &c : cases) {
		rig r(camera_of("K30910-36U", c.version));
		ASSERT_GT(r.viewok, 0) << c.version;
		EXPECT_EQ(c.map, r.view->opt_direct_gain != 0) << c.version;
		EXPECT_EQ(c.map, r.view->directgainlist() != nullptr) << c.version;
		if (!c.map)
			continue;
		ASSERT_EQ(241, r.view->directgaincount());
		const double *g = r.view->directgainlist();
		EXPECT_EQ(valuetable_contrastgain_sony_scmos, g); // the IIDC2 views' map
		// Tenths of a decibel, cut to three significant digits.
		const struct {
			int index;
			double gain;
		} points[] = { { 0, 1.0 }, { 6, 1.07 }, { 20, 1.25 }, { 100, 3.16 }, { 200, 10.0 }, { 206, 10.7 }, { 240, 15.8 } };
		for (const auto &p : points)
			EXPECT_EQ(p.gain, g[p.index]) << p.index;
		for (int i = 1; i < 241; i++) {
			EXPECT_LT(g[i - 1], g[i]) << i;
			EXPECT_LE(g[i], pow(10, i / 200.0)) << i;
			EXPECT_GT(g[i], pow(10, i / 200.0) * 0.99) << i;
		}
	}
	// The K30910-50 has no map: its contrast gain stays a register value.
	rig k50(camera_of("K30910-50U", "1.10"));
	ASSERT_GT(k50.viewok, 0);
	EXPECT_EQ(0, k50.view->opt_direct_gain);
	EXPECT_EQ(nullptr, k50.view->directgainlist());
}

TEST(IidcViewUsbDefects, ListsCheckedAtOpen)
{
	using list = std::vector<std::pair<uint16_t, uint16_t>>;
	struct Case {
		const char *what;
		list defects;
		int result;
		const char *record; // what reaches the grabber
	} cases[] = {
		{ "valid, sorted", { { 20, 5 }, { 10, 3 }, { 13, 2 } }, 1, "40 1 3 10:3 13:2 20:5" },
		{ "two columns apart", { { 10, 1 }, { 12, 1 } }, ZELOERR_NOTFOUNDCALIBDATA, nullptr },
		{ "first column", { { 0, 1 } }, ZELOERR_NOTFOUNDCALIBDATA, nullptr },
		{ "last column", { { 63, 1 } }, ZELOERR_NOTFOUNDCALIBDATA, nullptr },
		{ "value beyond the height", { { 10, 16 } }, ZELOERR_NOTFOUNDCALIBDATA, nullptr },
		{ "beyond the width", { { 64, 1 } }, ZELOERR_NOTFOUNDCALIBDATA, nullptr },
	};
	for (const Case &c : cases) {
		iidcsim_config config = camera_of("K43896-03", "1.01", 64, 16);
		config.defects = c.defects;
		rig r(config);
		ASSERT_GT(r.viewok, 0) << c.what;
		ASSERT_EQ(1, r.view->opt_ingaas);
		EXPECT_EQ(c.result, r.open()) << c.what;
		const std::vector<std::string> records = r.grabber->calls_to("set_ingaas_correctioninfo");
		if (c.record != nullptr)
			EXPECT_EQ(std::vector<std::string>{ c.record }, records) << c.what;
		else
			EXPECT_TRUE(records.empty()) << c.what;
	}
}

TEST(IidcViewUsbDefects, DarkOffsetTableReachesTheRescaledMaximum)
{
	iidcsim_config config = camera_of("K43896-03", "1.01", 64, 16);
	config.registers[0xF0E010A4u] = 8000; // the camera's gain
	rig r(config);
	ASSERT_GT(r.viewok, 0);
	const int max = (int)(4095.0 * 16383 / 8000);
	EXPECT_EQ(max, r.view->darkoffset_max);
	EXPECT_EQ((int)(1000.0 * 16383 / 8000), r.view->darkoffset);
	// Offsets up to the rescaled maximum are looked up: the table reaches it.
	ASSERT_NE(nullptr, r.view->darkoffset_table);
	ASSERT_EQ(max + 1, r.view->darkoffset_tablecount);
	EXPECT_EQ(0, r.view->darkoffset_table[0]);
	EXPECT_EQ((int)ceil((double)max * 8000 / 16383), r.view->darkoffset_table[max]);

	// With DIP switch bit 8 the fixed offset 300 and no table.
	config.registers[CSR + 0x1174] = 0x80000100u;
	rig fixed(config);
	ASSERT_GT(fixed.viewok, 0);
	EXPECT_EQ(300, fixed.view->darkoffset);
	EXPECT_EQ(nullptr, fixed.view->darkoffset_table);
}

/*
 * Frame readout time of the split-readout sensors (method 5).
 */

TEST(IidcViewUsbTiming, ComputedOrGrabberReadout)
{
	struct Case {
		const char *model;
		const char *version;
		int active; // 1 edge, 3 synchronous readout
		bool computed;
	} cases[] = {
		{ "K30910-42U", "2.00", 1, true },  // 2 x 10 rows is at most 104
		{ "K30910-42U", "2.00", 3, true },  // at most 24 on this model
		{ "K30910-22CU", "2.50", 3, false }, // above 16 on the others
		{ "K30910-22CU", "2.50", 1, true },
	};
	for (const Case &c : cases) {
		rig r(camera_of(c.model, c.version, 2048, 2048));
		ASSERT_GT(r.viewok, 0) << c.model;
		ASSERT_GE(r.open(), 0) << c.model;
		r.put(ZELO_IDPROP_SUBARRAYMODE, 2);
		r.p(ZELO_IDPROP_SUBARRAYHPOS)->set_value(0, 0, 1);
		r.p(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(2048, 0, 1);
		r.p(ZELO_IDPROP_SUBARRAYVPOS)->set_value(1014, 0, 1); // rows 1014 to 1033
		r.p(ZELO_IDPROP_SUBARRAYVSIZE)->set_value(20, 0, 1);
		r.put(ZELO_IDPROP_BINNING, 1);
		r.p(ZELO_IDPROP_READOUTSPEED)->support_longrange(1, 2, 1);
		r.put(ZELO_IDPROP_READOUTSPEED, 2);
		r.put(ZELO_IDPROP_TRIGGERSOURCE, 2);
		r.put(ZELO_IDPROP_TRIGGERMODE, 1);
		r.put(ZELO_IDPROP_TRIGGERACTIVE, c.active);
		r.grabber->answer("get_zeloprop_value", 5); // the grabber's readout: 5 s
		const double line = dynamic_cast<_timinginfo_K30910_22 *>(r.view->timing)->get_horizontalstep(2);
		double t = 0;
		ASSERT_EQ(1, r.view->iidc_getframereadouttime(t)) << c.model;
		if (c.computed)
			EXPECT_NEAR(10 * line, t, 1e-12) << c.model << " " << c.active;
		else
			EXPECT_EQ(5, t) << c.model << " " << c.active;
	}
}

/*
 * Trigger recovery of the K30910-57U-50.
 */

// Read by a copy path in one of the tests.
std::atomic<uint64_t> fake_tick{ 0 };
uint64_t fake_ticks()
{
	return fake_tick.load();
}
std::atomic<int> fake_reads{ 0 };
uint64_t counted_ticks()
{
	fake_reads++;
	return fake_tick.load();
}

// The readout the K30910-57U-50's recovery waits: the larger of the bus and
// the sensor, then six more lines.
int recovery_wait(rig &r)
{
	zelo_property *hs = r.p(ZELO_IDPROP_SUBARRAYHSIZE), *vs = r.p(ZELO_IDPROP_SUBARRAYVSIZE);
	const double line = 1875 / 74.25e6;
	const double bus = hs->get_value(0) * vs->get_value(0) / (hs->get_valuemax() * vs->get_valuemax() * 4);
	const double sensor = 1254 * line + r.p(ZELO_IDPROP_EXPOSURETIME)->get_value(0);
	return (int)ceil(((bus > sensor ? bus : sensor) + 6 * line) * 1000);
}

TEST(IidcViewUsbTiming, SecondFireWaitsForTheCamera)
{
	struct Case {
		const char *model;
		bool waits;
	} cases[] = { { "K30910-57U-50", true }, { "K30910-57U-51", false } };
	for (const Case &c : cases) {
		rig r(camera_of(c.model, "1.00", 64, 16));
		ASSERT_GT(r.viewok, 0) << c.model;
		ASSERT_EQ(1, r.view->triggerrecovery) << c.model;
		ASSERT_GE(r.open(), 0) << c.model;
		r.view->set_ticksource(fake_ticks);
		r.grabber->answer("firetrigger", 1);
		const int wait = recovery_wait(r);

		fake_tick = 1000;
		EXPECT_EQ(0, r.view->tickcount_for_recover_trigger()) << c.model; // nothing fired yet
		ASSERT_EQ(1, r.view->firetrigger(0, 0)) << c.model;
		fake_tick = 1010;
		EXPECT_EQ(c.waits ? wait - 10 : 0, r.view->tickcount_for_recover_trigger()) << c.model;
		fake_tick = 1000 + (uint32_t)wait;
		EXPECT_EQ(0, r.view->tickcount_for_recover_trigger()) << c.model;
		fake_tick = 1010;
		r.view->on_stop_capture(0);
		EXPECT_EQ(0, r.view->tickcount_for_recover_trigger()) << c.model;
		EXPECT_EQ(1, r.view->wait_until_recover_trigger()) << c.model;
	}
}

// A fire asked about a second, days, or a whole turn of the 32-bit tick later
// asks nothing, wherever the clock stood (the 32-bit difference read a fire
// 25 days old as 24.7 days ahead); a fire just before the wrap is waited for
// past it, and one past 2^31 ms (a negative 32-bit stamp, once taken for no
// fire at all) is waited for as any.
TEST(IidcViewUsbTiming, AFireOfAnyAgeAsksNothing)
{
	rig r(camera_of("K30910-57U-50", "1.00", 64, 16));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.view->set_ticksource(fake_ticks);
	r.grabber->answer("firetrigger", 1);
	const int wait = recovery_wait(r);
	ASSERT_GT(wait, 20);
	const uint64_t stamps[] = { 1000, zelotest::kBeforeWrap, 0x90000000ull };
	for (const uint64_t stamp : stamps) {
		for (const zelotest::stampage &age : zelotest::kStampAges) {
			SCOPED_TRACE(std::string(age.name) + " after a fire at " + std::to_string(stamp));
			fake_tick = stamp;
			ASSERT_EQ(1, r.view->firetrigger(0, 0));
			EXPECT_EQ(wait, r.view->tickcount_for_recover_trigger());
			fake_tick = stamp + age.ms;
			ASSERT_EQ(0, r.view->tickcount_for_recover_trigger()); // else the wait below is that long
			EXPECT_EQ(1, r.view->wait_until_recover_trigger());
		}
	}
	fake_tick = 0x100000000ull - 10;
	ASSERT_EQ(1, r.view->firetrigger(0, 0));
	fake_tick = 0x100000000ull + 5;
	EXPECT_EQ(wait - 15, r.view->tickcount_for_recover_trigger());
	r.view->set_ticksource(nullptr);
}

// On the foundation layer's clock (the view's own), a step of the time of
// day after a fire leaves the recovery as it was.
TEST(IidcViewUsbTiming, AStepOfTheTimeOfDayMovesNoRecovery)
{
	rig r(camera_of("K30910-57U-50", "1.00", 64, 16));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.grabber->answer("firetrigger", 1);
	const int wait = recovery_wait(r);
	const int64_t steps[] = { -3600, 3600, -86400 * 30, 86400 * 30 };
	for (const int64_t step : steps) {
		SCOPED_TRACE("a step of " + std::to_string(step) + " s");
		zelotest::testclock clock(70000);
		ASSERT_EQ(1, r.view->firetrigger(0, 0));
		clock.advance(10);
		clock.step_wall(step);
		EXPECT_EQ(wait - 10, r.view->tickcount_for_recover_trigger());
	}
}

// A frame of a dark or shading calibration waits on the copy path until the
// camera has sampled (phase 4), at most 300000 ms, and no longer than the
// capture runs.
TEST(IidcViewUsbCapture, CalibrationFrameWaitsForTheSampling)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.view->set_ticksource(fake_ticks);
	r.put(ZELO_IDPROP_CAPTUREMODE, 2);
	char frame[16] = {};

	// The sampling is done: the frame ends the calibration.
	r.view->set_calib_state(0x20000004);
	EXPECT_EQ((int)0x90000004, r.view->process_copied_frame(frame));

	// Sampling never ends: the copy path gives up after 300000 ms...
	r.view->set_calib_state(0x20000002);
	fake_tick = 5000;
	std::atomic<int> result{ 0 };
	std::thread copy([&] { result = r.view->process_copied_frame(frame); });
	while (result.load() == 0) {
		fake_tick += 1000;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	copy.join();
	EXPECT_EQ((int)0x90000002, result.load());

	// ...or when the capture stops, with the ticks standing still (the stop
	// comes once the copy path has looked at the clock twice: it waits).
	fake_tick = 5000;
	fake_reads = 0;
	r.view->set_ticksource(counted_ticks);
	result = 0;
	r.view->on_start_capture(0);
	std::thread waiting([&] { result = r.view->process_copied_frame(frame); });
	while (fake_reads.load() < 2)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	EXPECT_EQ(0, result.load());
	r.view->on_stop_capture(0);
	waiting.join();
	EXPECT_EQ((int)0x90000002, result.load());
	EXPECT_EQ(0x20000002, r.view->calib_state());

	// A normal capture's frame goes to the grab base.
	r.put(ZELO_IDPROP_CAPTUREMODE, 1);
	r.view->set_calib_state(0);
	EXPECT_NE((int)0x90000002, r.view->process_copied_frame(frame));
}

TEST(IidcViewUsbCapture, LongExposureRegistersOfOldFirmware)
{
	struct Case {
		double exposure;
		bool written;
	} cases[] = { { 0.2, true }, { 0.05, false } };
	for (const Case &c : cases) {
		rig r(camera_of("K30910-22CU", "2.49", 64, 16));
		ASSERT_GT(r.viewok, 0);
		ASSERT_EQ(1, r.view->longexposure_fix);
		ASSERT_GE(r.open(), 0);
		r.put(ZELO_IDPROP_BINNING, 1);
		r.put(ZELO_IDPROP_TRIGGERSOURCE, 1);
		r.put(ZELO_IDPROP_EXPOSURETIME, c.exposure);
		r.p(ZELO_IDPROP_READOUTSPEED)->support_longrange(1, 2, 1);
		r.put(ZELO_IDPROP_READOUTSPEED, 2);
		EXPECT_EQ(1, r.view->preparecapture(0, 3)) << c.exposure;
		EXPECT_EQ(c.written ? std::vector<uint32_t>{ 16 } : std::vector<uint32_t>{},
			  r.camera.writes_to(0xF0E0D008u))
			<< c.exposure;
		EXPECT_EQ(c.written ? std::vector<uint32_t>{ 0x100000 } : std::vector<uint32_t>{},
			  r.camera.writes_to(0xF0E03032u))
			<< c.exposure;
	}
}

} // namespace
