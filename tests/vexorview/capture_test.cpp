// The capture hooks over the simulated line and grabber: camera-side
// corrections started by the capture start and ended by the status thread
// or the stop, the readiness wait of the preparation on the test clock, the
// deferred CP, the capture's mask or calibration regions sent by the
// preparation, the software trigger's recovery time (with pace control the
// paced frame's), the status properties by SR code, a stop racing the status
// thread's end of a correction, and the zigzag correction's start anew with
// each capture.
#include "vexorfixture.h"

#include <stdint.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framebuffer.h"
#include "qThreadGetStatus.h"
#include "testclock.h"
#include "zeloerr.h"

using namespace vexortest;

namespace {

enum : int {
	CAPTUREMODE = 0x00380410,
	DARKCALIBTARGET = 0x003803E0,
	SUBTRACT = 0x00380210,
	INTENSITY = 0x004D1110,
	INPUTTRIGGER = 0x004D1120,
	CALIBRATION = 0x004D1130,
	EXPOSURETIME = 0x001F0110,
	TAPCALIBGAIN = 0x00381000,
	TAPCALIBOFFSET0 = 0x00382000,
	CALIBREGIONMODE = 0x00402410,
	CALIBREGIONCOUNT = 0x00402420,
	CALIBREGIONHPOS = 0x004B0000,
	CALIBREGIONHSIZE = 0x004B1000,
	MASKREGIONMODE = 0x00402510,
	MASKREGIONCOUNT = 0x00402520,
	MASKREGIONHPOS = 0x004C0000,
	MASKREGIONHSIZE = 0x004C1000,
	PACECONTROLMODE = 0x004A0110,
	NUMBEROFPACECONTROL = 0x004A0120,
	PACECONTROLLINECOUNT = 0x004A1000,
	PACECONTROLLINEINTERVAL = 0x004A2000,
};

// Writes a property as the application does; the write must be taken.
void write_property(viewvexor &view, int id, double v)
{
	view.update_properties();
	ASSERT_EQ(1, view.set_propertyvalue(id, v, 0, 0)) << std::hex << id;
}

// Both region sets with two regions each and the set of `mode` (1 off,
// 2 on), through the property writes.
void write_regions(viewvexor &view, int mode)
{
	write_property(view, CALIBREGIONMODE, 2);
	write_property(view, CALIBREGIONCOUNT, 2);
	write_property(view, CALIBREGIONHPOS, 0);
	write_property(view, CALIBREGIONHSIZE, 512);
	write_property(view, CALIBREGIONHPOS + 16, 1024);
	write_property(view, CALIBREGIONHSIZE + 16, 0);
	write_property(view, MASKREGIONMODE, 2);
	write_property(view, MASKREGIONCOUNT, 2);
	write_property(view, MASKREGIONHPOS, 100);
	write_property(view, MASKREGIONHSIZE, 200);
	write_property(view, MASKREGIONHPOS + 16, 1024);
	write_property(view, MASKREGIONHSIZE + 16, 64);
	if (mode != 2) {
		write_property(view, CALIBREGIONMODE, mode);
		write_property(view, MASKREGIONMODE, mode);
	}
}

// Waits until the correction has ended, then collects its thread. The
// bound is generous (a loaded machine may keep the status thread off the
// processor for long): it only keeps a broken run from hanging.
void join_correction(viewvexor &view)
{
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (view.is_correcting() && std::chrono::steady_clock::now() < until)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	view.status_threads.current()->destroy();
}

} // namespace

TEST(vexorcapture, dark_correction_runs_in_the_camera_until_the_status_thread_ends_it)
{
	struct row {
		const char *name;
		int target; // DARKCALIB TARGET, 0 not readable
		const char *command;
		int darkcorrect;
	} rows[] = {
		{ "target not offered", 0, "DB", 1 },
		{ "target ALL", 1, "DB", 1 },
		{ "target ANALOG", 2, "AA", 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		put(*view, CAPTUREMODE, 2);
		if (r.target)
			put(*view, DARKCALIBTARGET, r.target);
		line.camera.script_SR({ 12, 11, 2 });
		EXPECT_EQ(1, view->captureex(1));
		EXPECT_FALSE(line.grabber->is_busy());
		EXPECT_EQ(1, view->on_start_capture(1));
		join_correction(*view);
		EXPECT_EQ((std::vector<std::string>{ r.command, "SR", "SR", "SR", "SP" }), line.camera.texts());
		EXPECT_EQ((std::vector<int>{ 10 }), line.device.events());
		EXPECT_EQ(2, value(*view, SUBTRACT));
		EXPECT_EQ(r.darkcorrect, view->darkcorrect_flag);
		EXPECT_EQ(4, value(*view, INTENSITY));
		EXPECT_EQ(1, value(*view, INPUTTRIGGER));
		EXPECT_EQ(1, value(*view, CALIBRATION));
		EXPECT_EQ((std::vector<int>{ 100, 100 }), line.clock.slept());
	}
}

TEST(vexorcapture, stop_during_a_correction_aborts_it_without_a_callback)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	put(*view, CAPTUREMODE, 2);
	line.camera.script_SR({ 12 });
	ASSERT_EQ(1, view->on_start_capture(1));
	EXPECT_TRUE(view->is_busy());
	EXPECT_EQ(1, view->on_stop_capture(0));
	view->status_threads.current()->destroy();
	EXPECT_FALSE(view->is_busy());
	EXPECT_EQ(1, line.camera.count("SP"));
	EXPECT_TRUE(line.device.events().empty());
	EXPECT_EQ(4, value(*view, INTENSITY));
	EXPECT_NE(2, value(*view, SUBTRACT));
}

TEST(vexorcapture, refused_correction_start_tells_why)
{
	struct row {
		int sr;
		int result;
		int trigger, calibration;
	} rows[] = {
		{ 21, ZELOERR_NOTRIGGER, 2, 3 },
		{ 3, ZELOERR_TOOFREQUENTTRIGGER, 3, 4 },
		{ 12, ZELOERR_NOTIMPLEMENT, 1, 2 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.sr);
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		put(*view, CAPTUREMODE, 2);
		line.camera.set_nak("DB", -1);
		line.camera.script_SR({ r.sr });
		EXPECT_EQ(r.result, view->on_start_capture(1));
		EXPECT_FALSE(view->is_correcting());
		EXPECT_EQ(r.trigger, value(*view, INPUTTRIGGER));
		EXPECT_EQ(r.calibration, value(*view, CALIBRATION));
	}
}

TEST(vexorcapture, preparation_waits_for_the_camera)
{
	struct row {
		std::vector<int> sr;
		int result;
	} rows[] = {
		{ { 12, 12, 2 }, 1 },
		{ { 12, 21 }, 1 },
		{ { 12, 3 }, ZELOERR_TOOFREQUENTTRIGGER },
		{ { 12 }, ZELOERR_UNREACH },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.result);
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		line.camera.script_SR(r.sr);
		int count = 1;
		const int got = view->on_prepare_captureex(count);
		if (r.result == 1)
			EXPECT_GE(got, 0);
		else
			EXPECT_EQ(r.result, got);
		std::vector<std::string> texts = line.camera.texts();
		ASSERT_FALSE(texts.empty());
		EXPECT_EQ("SP", texts[0]);
	}
}

TEST(vexorcapture, preparation_sends_the_capture_s_regions_before_it_readies_the_camera)
{
	// The capture mode picks the set and its command: mask regions by ME for
	// normal data, calibration regions by OE (dark) or ES (shading), in
	// pixels of the binned line; a calibration set that is off covers the
	// whole line, a mask set that is off is none. A set the camera holds
	// already (its report at open) is not sent again. The camera: 1536
	// pixels, without segments.
	struct row {
		const char *name;
		int capturemode;
		int regionmode;
		int binning;
		const char *first; // the first command of the preparation
	} rows[] = {
		{ "dark, regions on", 2, 2, 1, "OE1,0,511" },
		{ "dark, regions on, binning 2", 2, 2, 2, "OE1,0,255" },
		{ "shading, regions on", 3, 2, 1, "ES1,0,511" },
		{ "normal, mask on", 1, 2, 1, "ME2,100,299,1024,1087" },
		{ "dark, regions off", 2, 1, 1, "OE1,0,1535" },
		{ "normal, mask off as the camera holds it", 1, 1, 1, "SP" },
		{ "tap gain, no regions", 4, 2, 1, "SP" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line("K90950-501");
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		write_regions(*view, r.regionmode);
		put(*view, CAPTUREMODE, r.capturemode);
		if (r.binning != 1) {
			view->command.BG->set_supported();
			view->command.BG->set_value2(r.binning, r.binning);
		}
		line.camera.clear_transcript();
		int count = 1;
		EXPECT_LE(0, view->on_prepare_captureex(count));
		const std::vector<std::string> texts = line.camera.texts();
		ASSERT_FALSE(texts.empty());
		EXPECT_EQ(r.first, texts[0]);
		EXPECT_EQ(1, line.camera.count("SP"));
		if (std::string(r.first) != "SP") {
			ASSERT_LE(2u, texts.size());
			EXPECT_EQ("SP", texts[1]);
		}
	}
}

TEST(vexorcapture, a_region_the_camera_cannot_take_stops_the_preparation)
{
	struct row {
		const char *name;
		bool nak;   // the camera refuses OE
		int hpos;   // of the first calibration region
		int result;
		std::vector<std::string> sent;
	} rows[] = {
		{ "refused by the camera", true, 0, ZELOERR_WRONGHANDSHAKE, { "OE1,0,511", "OE1,0,511", "OE1,0,511" } },
		{ "past the camera's positions", false, 1600, ZELOERR_WRONGPROPERTYVALUE, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line("K90950-501");
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		write_regions(*view, 2);
		// A position the property would refuse: as a region kept from a
		// camera with more pixels.
		if (r.hpos)
			put(*view, CALIBREGIONHPOS, r.hpos);
		put(*view, CAPTUREMODE, 2);
		if (r.nak)
			line.camera.set_nak("OE", -1);
		line.camera.clear_transcript();
		int count = 1;
		EXPECT_EQ(r.result, view->on_prepare_captureex(count));
		EXPECT_EQ(r.sent, line.camera.texts());
	}
}

TEST(vexorcapture, deferred_CP_goes_out_once_at_the_next_start)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	array_long codes;
	codes.append(0);
	codes.append(1);
	view->command.GM->support_range(codes);
	view->command.GM->set_value(1);
	view->command.sensor_type = 0x10100011;
	put(*view, CAPTUREMODE, 1);
	int count = 1;
	view->on_prepare_captureex(count);
	EXPECT_EQ(1, view->start_pending);
	EXPECT_EQ(0, line.camera.count("CP"));
	view->on_start_capture(1);
	view->on_stop_capture(0);
	view->on_start_capture(1);
	EXPECT_EQ(1, line.camera.count("CP"));
	EXPECT_EQ(0, view->start_pending);
}

TEST(vexorcapture, each_capture_starts_the_zigzag_correction_anew_before_the_grabber_runs)
{
	// The copy thread takes frames as soon as the grabber runs, and the
	// start hook runs after the grabber started: a capture's first frame
	// may come before that hook. It is kept only, to correct the next frame
	// with, in every capture; never corrected against the last capture's
	// frame. The second capture's first frame comes before its start hook.
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->zigzag_count = 1;
	view->zigzag_segments[0] = { 0, 4, 1 };
	view->zigzag_rowbytes = 4;
	view->zigzag_height = 2;
	view->zigzag_framebytes = 8;
	ASSERT_GT(view->zigzag_buffers->alloc(8, 2, 1, 0, 1), 0);
	put(*view, 0x00400210, 4);  // SENSORMODE: TDI
	put(*view, 0x00400440, 2);  // OUTPUTDATAOPERATION: aligned
	put(*view, CAPTUREMODE, 1);
	ASSERT_TRUE(view->is_zigzagcorrect_necessary());
	line.camera.script_SR({ 2 });
	for (const bool start_first : { true, false }) {
		SCOPED_TRACE(start_first ? "start hook before the first frame" : "first frame before the start hook");
		const uint8_t base = start_first ? 0 : 100;
		int count = 2;
		ASSERT_GE(view->on_prepare_captureex(count), 0);
		if (start_first) {
			ASSERT_EQ(1, view->on_start_capture(count));
		}
		uint8_t first[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
		for (uint8_t &b : first)
			b += base;
		EXPECT_EQ(ZELOERR_CODE_(0x90000002), view->process_copied_frame(first)) << "kept only";
		if (!start_first) {
			ASSERT_EQ(1, view->on_start_capture(count));
		}
		uint8_t next[8] = { 11, 12, 13, 14, 15, 16, 17, 18 };
		for (uint8_t &b : next)
			b += base;
		EXPECT_EQ(1, view->process_copied_frame(next));
		const std::vector<uint8_t> corrected = { 5, 6, 7, 8, 11, 12, 13, 14 };
		std::vector<uint8_t> expected;
		for (uint8_t b : corrected)
			expected.push_back((uint8_t)(b + base));
		EXPECT_EQ(expected, std::vector<uint8_t>(next, next + 8)) << "corrected against this capture's first frame";
		view->on_stop_capture(0);
	}
	view->zigzag_buffers->free();
}

TEST(vexorcapture, software_trigger_recovery)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	ASSERT_TRUE(view->command.GM->is_supported());
	put(*view, EXPOSURETIME, 0.25);
	EXPECT_EQ(1, view->firetrigger(1, 0));
	EXPECT_EQ(1, line.camera.count("FT"));
	EXPECT_EQ(250, view->trigger_recovery_ms);
	EXPECT_EQ(1250.0, view->get_estimated_bufferfilled());
	const int left = view->tickcount_for_recover_trigger();
	EXPECT_GT(left, 0);
	EXPECT_LE(left, 250);
	EXPECT_EQ(1, view->wait_until_recover_trigger());
	EXPECT_EQ(0, view->trigger_recovery_ms);
	EXPECT_EQ(0, view->tickcount_for_recover_trigger());
	EXPECT_EQ(1u, line.clock.slept().size());
}

// A fire asked about a second, days, or a whole turn of the 32-bit tick
// later asks nothing (the 32-bit difference took one 2^32 ms and 100 ms old
// for one 100 ms old), from 1000 ms or from just before the 32-bit wrap.
TEST(vexorcapture, a_software_trigger_of_any_age_asks_nothing)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	put(*view, EXPOSURETIME, 0.25);
	zelotest::each_stamp_and_age("a fire", [&](uint64_t stamp, uint64_t age) {
		line.clock.now = stamp;
		view->on_firetrigger();
		ASSERT_EQ(250, view->trigger_recovery_ms);
		line.clock.now = stamp + age - 5; // read 5 ms on
		EXPECT_EQ(0, view->tickcount_for_recover_trigger());
	});
	line.clock.now = 0x100000000ull - 105; // the fire is read at 2^32 - 100
	view->on_firetrigger();
	line.clock.now = 0x100000000ull + 45;
	EXPECT_EQ(100, view->tickcount_for_recover_trigger());
}

TEST(vexorcapture, software_trigger_recovery_under_pace_control_lasts_the_paced_frame)
{
	// Pace entries of 5000 lines at 1 ms and 3000 at 2 ms, of which the DF
	// maximum of 7000 lines takes 2000: with pace control a fired frame
	// lasts those lines and the sensor's lines at the first interval, not
	// the exposure time of 0.25 s.
	struct row {
		const char *name;
		int mode;
		bool paced;
	} rows[] = { { "off", 1, false }, { "interval", 2, true }, { "thinning", 3, true } };
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line("K90950-501");
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		put(*view, EXPOSURETIME, 0.25);
		put(*view, PACECONTROLMODE, r.mode);
		put(*view, NUMBEROFPACECONTROL, 2);
		put(*view, PACECONTROLLINECOUNT, 5000);
		put(*view, PACECONTROLLINEINTERVAL, 0.001);
		put(*view, PACECONTROLLINECOUNT + 16, 3000);
		put(*view, PACECONTROLLINEINTERVAL + 16, 0.002);
		const int vsize = view->get_device_vsize();
		ASSERT_LT(0, vsize);
		const double frame = r.paced ? 5000 * 0.001 + 2000 * 0.002 + vsize * 0.001 : 0.25;
		const size_t sleeps = line.clock.slept().size();
		EXPECT_EQ(1, view->firetrigger(1, 0));
		// In whole milliseconds, rounded up.
		const int recovery = view->trigger_recovery_ms;
		EXPECT_LE(1000 * frame, recovery);
		EXPECT_GT(1000 * frame + 1, recovery);
		EXPECT_EQ(1000.0 + recovery, view->get_estimated_bufferfilled());
		// The wait lets the next trigger out only after the paced frame (on
		// the test clock: less the few milliseconds its readings take).
		EXPECT_EQ(1, view->wait_until_recover_trigger());
		const std::vector<int> slept = line.clock.slept();
		ASSERT_EQ(sleeps + 1, slept.size());
		EXPECT_LT(recovery - 50, slept.back());
		EXPECT_GE(recovery, slept.back());
	}
}

TEST(vexorcapture, no_buffer_filled_estimate_without_GM)
{
	vexorline line("K5576-01TC");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	ASSERT_FALSE(view->command.GM->is_supported());
	EXPECT_EQ(2147487491.0, view->get_estimated_bufferfilled());
}

TEST(vexorstatus, status_properties_by_code)
{
	// Expected values after the code: intensity, input trigger, calibration
	// (0: left at the 9 put before), with and without a correction running.
	struct row {
		int code;
		int off[3];
		int on[3];
	} rows[] = {
		{ -1, { 9, 9, 9 }, { 9, 9, 9 } },   { 2, { 9, 1, 9 }, { 1, 1, 1 } },  { 3, { 9, 3, 9 }, { 9, 3, 4 } },
		{ 4, { 9, 9, 9 }, { 9, 9, 5 } },    { 5, { 9, 1, 9 }, { 1, 1, 1 } },  { 10, { 9, 9, 9 }, { 3, 9, 9 } },
		{ 11, { 9, 9, 9 }, { 1, 9, 9 } },   { 12, { 9, 9, 9 }, { 2, 9, 9 } }, { 13, { 9, 9, 9 }, { 1, 9, 9 } },
		{ 14, { 9, 9, 9 }, { 9, 9, 9 } },   { 15, { 9, 9, 9 }, { 1, 9, 9 } }, { 16, { 9, 9, 9 }, { 3, 9, 9 } },
		{ 17, { 9, 9, 9 }, { 1, 9, 9 } },   { 20, { 9, 9, 9 }, { 9, 9, 9 } }, { 21, { 9, 2, 9 }, { 9, 2, 3 } },
		{ 30, { 9, 9, 9 }, { 9, 9, 6 } },   { 31, { 9, 9, 9 }, { 9, 9, 6 } }, { 32, { 9, 9, 9 }, { 9, 9, 5 } },
	};
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	put(*view, CAPTUREMODE, 1);
	for (int correcting = 0; correcting < 2; correcting++) {
		if (correcting) {
			line.camera.script_SR({ 12 });
			view->process_correction_start();
		}
		for (const row &r : rows) {
			SCOPED_TRACE(testing::Message() << "code " << r.code << " correcting " << correcting);
			for (int id : { INTENSITY, INPUTTRIGGER, CALIBRATION })
				put(*view, id, 9);
			view->set_camerastatus(r.code);
			const int *want = correcting ? r.on : r.off;
			EXPECT_EQ(want[0], value(*view, INTENSITY));
			EXPECT_EQ(want[1], value(*view, INPUTTRIGGER));
			EXPECT_EQ(want[2], value(*view, CALIBRATION));
		}
	}
	view->process_correction_abort();
	EXPECT_FALSE(view->is_correcting());
}

// UNSUITABLE TABLE (6) is offered only where the camera has a GA command;
// a camera without one that reports it (SR 30 during a correction) still
// shows it.
TEST(vexorstatus, calibration_status_shows_what_the_camera_reports)
{
	for (bool ga : { true, false }) {
		SCOPED_TRACE(ga ? "with GA" : "without GA");
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->command.GA3->clear_supported();
		if (ga)
			view->command.GA2->set_supported();
		else
			view->command.GA2->clear_supported();
		view->update_properties_camerastatus(view->command, 0, 1);
		zelo_property *calibration = prop(*view, CALIBRATION);
		std::vector<int> offered = { 1, 2, 3, 4, 5 };
		if (ga)
			offered.push_back(6);
		EXPECT_EQ(offered, std::vector<int>(calibration->get_supportlist(),
						    calibration->get_supportlist() + calibration->get_supportcount()));
		put(*view, CAPTUREMODE, 1);
		line.camera.script_SR({ 12 });
		view->process_correction_start();
		view->set_camerastatus(30);
		EXPECT_EQ(6, calibration->get_value(0));
		view->process_correction_abort();
	}
}

TEST(vexorstatus, inquiry_of_a_status_property_asks_SR_live)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	line.camera.script_SR({ 21 });
	EXPECT_EQ(1, view->inquire_propertyvalue_camerastatus(prop(*view, INTENSITY)));
	EXPECT_EQ(1, line.camera.count("SR"));
	EXPECT_EQ(2, value(*view, INPUTTRIGGER));
	EXPECT_EQ(ZELOERR_NOTSUPPORT, view->inquire_propertyvalue_camerastatus(prop(*view, EXPOSURETIME)));
}

TEST(vexorstatus, tap_gain_loops_stay_inside_the_slots)
{
	// A camera reporting more taps than the 256 TAPCALIB GAIN slots: the
	// elements past them would be other properties (TAPCALIB OFFSET[0]
	// follows GAIN[255] in id), so the loops stop at the last slot.
	struct row {
		int reported;
		int succeeded;
	} rows[] = { { 300, 1 }, { 300, 0 }, { 3, 1 } };
	for (const row &r : rows) {
		SCOPED_TRACE(testing::Message() << r.reported << " taps, succeeded " << r.succeeded);
		vexorline line;
		line.camera.set_options("W8836-01");
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->command.gain_tap_count = r.reported;
		view->command.GL1->set_numberof_tap(r.reported, 0);
		put(*view, CAPTUREMODE, 4);
		put(*view, TAPCALIBOFFSET0, 9);
		for (int i = 0; i < 256; i++)
			put(*view, TAPCALIBGAIN + 16 * i, 2);
		line.camera.script_SR({ 12 });
		view->process_correction_start();
		view->process_correction_finish(r.succeeded);
		EXPECT_EQ(9, value(*view, TAPCALIBOFFSET0));
		const int touched = r.reported < 256 ? r.reported : 256;
		if (r.succeeded) {
			// The camera's table (1 for every tap) replaced the taps it has.
			EXPECT_EQ(1, value(*view, TAPCALIBGAIN));
			EXPECT_EQ(1, value(*view, TAPCALIBGAIN + 16 * (touched - 1)));
			if (touched < 256) {
				EXPECT_EQ(2, value(*view, TAPCALIBGAIN + 16 * touched));
			}
		} else {
			// The user's gains went back where the camera's differ.
			EXPECT_EQ(1, line.camera.count("GT0,2"));
			EXPECT_EQ(0, line.camera.count("GT256,2"));
		}
	}
}

TEST(vexorstatus, a_camera_with_two_gains_a_tap_keeps_both_channels)
{
	// K77048-01 with the tap gain unit: four taps with two gain table
	// entries each (GT takes the tap and both gains, GL reports all first
	// gains, then all second ones). A write of one channel sends the
	// other channel's gain as it is; a tap gain calibration's result lands
	// in both channels; a failed one puts back only the taps that differ.
	vexorline line("K77048-01");
	line.camera.set_options("W8836-01");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	ASSERT_TRUE(view->command.GT3->is_present());
	view->update_properties();
	struct write {
		int tap, channel, gain;
		const char *sent;
	} writes[] = { { 0, 2, 3, "GT0,0,3" }, { 0, 1, 2, "GT0,2,3" }, { 1, 0, 1, "GT1,1,1" } };
	for (const write &w : writes) {
		SCOPED_TRACE(w.sent);
		line.camera.clear_transcript();
		view->update_properties();
		EXPECT_EQ(1, view->set_propertyvalue((TAPCALIBGAIN + 16 * w.tap) | w.channel, w.gain, 0, 0));
		EXPECT_EQ((std::vector<std::string>{ w.sent }), line.camera.texts());
	}
	EXPECT_EQ(2, value(*view, TAPCALIBGAIN, 1));
	EXPECT_EQ(3, value(*view, TAPCALIBGAIN, 2));

	// The calibration: the camera's table goes into both channels.
	put(*view, CAPTUREMODE, 4);
	line.camera.script_SR({ 2 });
	ASSERT_EQ(1, view->on_start_capture(1));
	join_correction(*view);
	EXPECT_EQ(1, line.camera.count("GL4"));
	EXPECT_EQ(2, value(*view, TAPCALIBGAIN, 1));
	EXPECT_EQ(3, value(*view, TAPCALIBGAIN, 2));
	EXPECT_EQ(1, value(*view, TAPCALIBGAIN + 16, 2));

	// A failed calibration: the user's gains differ from the camera's for
	// tap 0 only.
	ASSERT_EQ(1, view->set_propertyvalue(TAPCALIBGAIN | 2, 0, 0, 0));
	ASSERT_EQ("0,2,0", line.camera.setting("GT"));
	put(*view, TAPCALIBGAIN, 3, 2);
	line.camera.clear_transcript();
	line.camera.script_SR({ 12 });
	view->process_correction_start();
	view->process_correction_finish(0);
	EXPECT_EQ((std::vector<std::string>{ "SR", "GL4", "GT0,2,3" }), line.camera.texts());
}
