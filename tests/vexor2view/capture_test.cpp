// What the gen-2 view tells the camera around a capture over the simulated
// line: CP before or after the grabber starts, the forced internal line
// trigger, calibration starts refused with their reasons, the calibration
// ended exactly once by the polling thread or the stop, and the camera-status group (BJ judgement, SR input trigger).
#include "vexor2fixture.h"

#include <algorithm>

#include <chrono>
#include <thread>

#include "qThreadCalibStatus.h"
#include "zeloerr.h"

using namespace vexor2test;

namespace {

enum : int {
	CAPTUREMODE = 0x00380410,
	SUBTRACT = 0x00380210,
	SAMPLINGCALIB = 0x00400630,
	TRIGGERSOURCE = 0x00100110,
	INTENSITY = 0x004D1110,
	INPUTTRIGGER = 0x004D1120,
};

const char GIGE[] = "serial.recoverytime 0\ngrabspec.0 16777472\nenable.property2 310\n";

// Waits (bounded in rounds, not in time, with room for a loaded machine)
// until the calibration has ended, then collects the thread.
void join_calibration(viewvexor2cmd &view)
{
	for (int i = 0; i < 2000000 && view.is_calibrating(); i++)
		std::this_thread::yield();
	view.calibstatus_threads.current()->destroy();
}

} // namespace

TEST(vexor2capture, CP_goes_before_or_after_the_grab)
{
	struct row {
		const char *name;
		const char *settings;
		int gm;
		// Texts at captureex, at on_start_capture; after CP the refresh of
		// the correction group asks QF again.
		std::vector<std::string> before, after;
	} rows[] = {
		{ "GM 18: before", LINE, 18, { "CP", "QF" }, {} },
		{ "GM 8 on a GigE grabber: before", GIGE, 8, { "SS1000.0", "CP", "QF" }, {} },
		{ "GM 8 on another grabber: after", LINE, 8, {}, { "SS1000.0", "CP", "QF" } },
		{ "GM 0: none", LINE, 0, {}, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexor2line line("K59952-321", r.settings);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		view->command_table.GM->set_value(r.gm);
		view->command_table.SS->set_value_mode(2);
		view->command_table.SS->set_value_speed(1000);
		put(*view, CAPTUREMODE, 1);
		view->captureex(1);
		EXPECT_EQ(r.before, line.camera.texts());
		line.camera.clear_transcript();
		view->on_start_capture(1);
		EXPECT_EQ(r.after, line.camera.texts());
	}
}

TEST(vexor2capture, forced_internal_trigger_goes_back_at_the_stop)
{
	// GM 8 without TR: SS mode 1 before CP; at the stop SP and SS mode 2
	// again, unless the user's trigger source is INTERNAL.
	for (int usersource : { 2, 1 }) {
		SCOPED_TRACE(usersource);
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		view->command_table.GM->set_value(8);
		view->command_table.SS->set_value_mode(2);
		view->command_table.SS->set_value_speed(1000);
		put(*view, CAPTUREMODE, 1);
		view->vexor2_property(TRIGGERSOURCE)->set_userset_lastvalue(usersource, 1);
		EXPECT_EQ(1, view->on_start_capture(1));
		EXPECT_EQ(1, view->on_stop_capture(0));
		std::vector<std::string> expect = { "SS1000.0", "CP", "QF", "SP" };
		if (usersource != 1)
			expect.push_back("SS0.0");
		EXPECT_EQ(expect, line.camera.texts());
	}
}

TEST(vexor2capture, capture_modes_choose_the_path)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	put(*view, CAPTUREMODE, 4);
	EXPECT_EQ(0, view->captureex(1));
	EXPECT_FALSE(line.grabber->is_busy());
	EXPECT_TRUE(line.camera.texts().empty());
	// A calibration without sampling through the grabber starts nothing
	// there; with OUTPUT DATA SAMPLING CALIB ON it goes through it.
	put(*view, CAPTUREMODE, 2);
	EXPECT_EQ(1, view->captureex(1));
	EXPECT_FALSE(line.grabber->is_busy());
	// With sampling ON each mode takes the grabber's path, which refuses a
	// capture that was not prepared.
	put(*view, SAMPLINGCALIB, 2);
	for (int mode : { 1, 2, 3 }) {
		put(*view, CAPTUREMODE, mode);
		EXPECT_EQ((int)ZELOERR_NOTREADY, view->captureex(1)) << mode;
	}
	EXPECT_TRUE(line.camera.texts().empty());
}

TEST(vexor2capture, refused_calibration_start_tells_why)
{
	struct row {
		int sr;
		int result;
	} rows[] = {
		{ 21, (int)ZELOERR_NOTRIGGER },
		{ 5, (int)ZELOERR_NOTRIGGER },
		{ 7, (int)ZELOERR_UNREACH },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.sr);
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		put(*view, CAPTUREMODE, 2);
		line.camera.set_nak("DB", -1);
		line.camera.script_SR({ r.sr });
		EXPECT_EQ(r.result, view->on_start_capture(1));
		EXPECT_FALSE(view->is_calibrating());
		EXPECT_EQ(0, line.camera.count("SP"));
	}
}

TEST(vexor2capture, the_polling_thread_ends_a_calibration_once)
{
	struct row {
		int mode;
		std::vector<int> sr;
		const char *start;
	} rows[] = {
		{ 2, { 12, 2 }, "DB" },
		{ 2, { 12, 11, 5 }, "DB" },
		{ 3, { 40 }, "BA" },
		{ 3, { 12, 21 }, "BA" }, // failed: ended the same way
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.start + std::to_string(r.sr.back()));
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		put(*view, CAPTUREMODE, r.mode);
		line.camera.script_SR(r.sr);
		EXPECT_EQ(1, view->on_start_capture(1));
		join_calibration(*view);
		EXPECT_FALSE(view->is_busy());
		std::vector<std::string> expect = { r.start };
		for (size_t i = 0; i < r.sr.size(); i++)
			expect.push_back("SR");
		expect.push_back("SP");
		// A refresh that runs after the end reads the data the calibration
		// left (QF); whether the start's own refresh comes late enough for
		// that depends on the polling thread.
		std::vector<std::string> sent = line.camera.texts();
		sent.erase(std::remove(sent.begin(), sent.end(), "QF"), sent.end());
		EXPECT_EQ(expect, sent);
		EXPECT_EQ((std::vector<int>{ 10 }), line.device.events());
		// The stop after the end sends nothing more and reports nothing.
		EXPECT_EQ(1, view->on_stop_capture(0));
		EXPECT_EQ(1, line.camera.count("SP"));
		EXPECT_EQ((std::vector<int>{ 10 }), line.device.events());
		view->finish_correction_processing(1);
		EXPECT_EQ(1, line.camera.count("SP"));
	}
}

TEST(vexor2capture, a_stop_ends_a_running_calibration_without_a_callback)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	put(*view, CAPTUREMODE, 2);
	line.camera.script_SR({ 12 });
	ASSERT_EQ(1, view->on_start_capture(1));
	EXPECT_TRUE(view->is_busy());
	EXPECT_EQ(1, view->on_stop_capture(0));
	EXPECT_FALSE(view->is_busy());
	EXPECT_EQ(1, line.camera.count("SP"));
	EXPECT_TRUE(line.device.events().empty());
	// Told to end by the stop, joined by the device's wait for the view.
	EXPECT_EQ(1, view->wait_idle(-1));
	EXPECT_TRUE(view->calibstatus_threads.current()->is_destroyed());
	EXPECT_TRUE(line.device.events().empty());
}

TEST(vexor2capture, calibrations_back_to_back_each_get_their_end)
{
	// On the library's clock the polling thread of an ended run sleeps a
	// last poll period: a shading calibration started at once after the
	// dark one still gets a thread that ends it.
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	view->set_clock(nullptr);
	for (int mode : { 2, 3 }) {
		SCOPED_TRACE(mode);
		put(*view, CAPTUREMODE, mode);
		line.camera.script_SR({ 12, 2 });
		ASSERT_EQ(1, view->on_start_capture(1));
		for (int i = 0; i < 30000 && view->is_calibrating(); i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		ASSERT_FALSE(view->is_calibrating());
		EXPECT_EQ(1, view->on_stop_capture(0));
	}
	view->calibstatus_threads.current()->destroy();
	EXPECT_EQ((std::vector<int>{ 10, 10 }), line.device.events());
}

TEST(vexor2status, intensity_is_judged_by_BJ)
{
	struct row {
		const char *name;
		int mode, subtract;
		const char *query, *reply;
		int intensity;
	} rows[] = {
		{ "dark NG: too bright", 2, 1, "BJ0", "NG", 3 },
		{ "shading NG: too dark", 3, 1, "BJ1", "NG", 2 },
		{ "normal with SUBTRACT on: target 1", 1, 2, "BJ1", "OK", 1 },
		{ "normal: target 0, no data", 1, 1, "BJ0", "\x15", 7 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		put(*view, CAPTUREMODE, r.mode);
		put(*view, SUBTRACT, r.subtract);
		line.camera.set_report(r.query, r.reply);
		EXPECT_EQ(1, view->inquire_propertyvalue_camerastatus(view->vexor2_property(INTENSITY)));
		EXPECT_EQ((std::vector<std::string>{ r.query }), line.camera.texts());
		EXPECT_EQ(r.intensity, value(*view, INTENSITY));
	}
}

TEST(vexor2status, status_during_a_calibration)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	put(*view, CAPTUREMODE, 2);
	line.camera.script_SR({ 21 });
	view->begin_calibration();
	EXPECT_EQ((int)ZELOERR_BUSY, view->inquire_propertyvalue_camerastatus(view->vexor2_property(INTENSITY)));
	// Input trigger: busy unless readable while busy; then the last SR.
	zelo_property *trigger = view->vexor2_property(INPUTTRIGGER);
	trigger->remove_attribute(ZPROP_ATTR_ACCESSBUSY);
	EXPECT_EQ((int)ZELOERR_BUSY, view->inquire_propertyvalue_camerastatus(trigger));
	view->take_calibration();
	EXPECT_EQ(1, view->inquire_propertyvalue_camerastatus(trigger));
	EXPECT_EQ(2, value(*view, INPUTTRIGGER)); // SR 21: no trigger
	line.camera.script_SR({ 2 });
	EXPECT_EQ(1, view->inquire_propertyvalue_camerastatus(trigger));
	EXPECT_EQ(1, value(*view, INPUTTRIGGER));
}

TEST(vexor2status, calibration_data_flags_by_direction)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	line.camera.set_report("QF", "1,2");
	viewvexor2cmd::mark_stale(view->command_table.QF);
	int a = -1, b = -1;
	view->command_table.TD->set_value(2);
	ASSERT_EQ(1, view->get_calibration_enableflag(a, b, -1));
	EXPECT_EQ(0, a); // backward status 2
	EXPECT_EQ(1, b);
	// Without TD the forward status counts, whatever direction is asked.
	view->command_table.TD->set_access(0);
	ASSERT_EQ(1, view->get_calibration_enableflag(a, b, -1));
	EXPECT_EQ(1, a);
	EXPECT_EQ(0, b);
	EXPECT_EQ(1, line.camera.count("QF"));
}
