// Camera-side calibration of the GenICam view: loads and stores of the
// camera's data pages with their status waits, a dark calibration run
// polled by the status thread, a stop that aborts it, the stop racing the
// status thread for the end of a run, and the correction switches after
// each way a load or a run's start can fail.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "giccamera.h"
#include "testclock.h"
#include "zeloerr.h"

using namespace gictest;

namespace {

// Waits (bounded) until the camera's status has been read n times.
bool status_reads(camera &c, const char *feature, int n)
{
	return c.sim().wait_count(std::string("get ") + feature, n);
}

// Subtraction on, as after a load of background data.
void subtraction_on(camera &c)
{
	c.view.m_dark_calib_done = 1;
	c.view.mark_groupupdate(0x1000);
	c.view.update_properties();
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_SUBTRACT, 2), 1);
	ASSERT_EQ(c.sim().value_text("BackgroundSubtractionMode"), "On");
}

} // namespace

TEST(GenicamCalibration, LoadingAPageKeepsSubtractionAsItWas)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	subtraction_on(c);
	c.sim().clear_traffic();
	EXPECT_EQ(c.view.setvalue(ZELO_IDPROP_SUBTRACTIMAGEMEMORY, 3), 1);
	std::vector<std::string> writes;
	for (const std::string &line : c.sim().traffic())
		if ((line.compare(0, 4, "set ") == 0 || line.compare(0, 5, "exec ") == 0) &&
		    line.find("Background") != std::string::npos)
			writes.push_back(line);
	EXPECT_EQ(writes, (std::vector<std::string>{ "set BackgroundSubtractionMode Off", "set BackgroundDataPage 3",
						     "exec BackgroundDataLoadCmd", "set BackgroundSubtractionMode On" }));
	EXPECT_EQ(c.view.m_dark_calib_done, 1);
	EXPECT_EQ(c.sim().value_text("BackgroundDataStatus"), "On");
}

TEST(GenicamCalibration, StatusWaitsEndWithTheCamerasAnswerOrTheirLimit)
{
	const struct {
		const char *sequence;
		int answer;
	} rows[] = {
		{ "SamplingAndMaking*2,On", 1 },
		{ "SamplingAndMaking*1,Error", (int)ZELOERR_FAILWRITECAMERA },
		// A camera that never reports the end: the wait has a limit.
		{ "SamplingAndMaking*1000000,Off", (int)ZELOERR_FAILWRITECAMERA },
	};
	for (const auto &r : rows) {
		camera c;
		ASSERT_GE(c.opened, 0);
		c.view.set_statuswait_limit(300);
		c.sim().set_effect("BackgroundDataLoadCmd", "BackgroundDataStatus", r.sequence);
		c.sim().set_effect("ShadingDataStoreCmd", "ShadingDataStatus", r.sequence);
		EXPECT_EQ(c.view.set_propvalue_tavo_bgp(2), r.answer) << r.sequence;
		EXPECT_EQ(c.view.set_propvalue_tavo_shd(2), r.answer) << r.sequence;
		EXPECT_EQ(c.view.m_dark_calib_done, r.answer == 1 ? 1 : 0) << r.sequence;
	}
	// A page the camera refuses is a bad parameter; nothing is loaded.
	camera c;
	c.sim().refuse("BackgroundDataPage", GICOP_SET, (int32_t)0x80000003);
	c.sim().clear_traffic();
	EXPECT_EQ(c.view.set_propvalue_tavo_bgp(9), (int)ZELOERR_INVALIDPARAM);
	EXPECT_EQ(c.sim().count("exec"), 0);
}

// On the foundation layer's clock a status wait that never ends lasts its
// limit whatever the time of day does meanwhile, also across the 32-bit
// tick's wrap: it polls as often as without a step.
TEST(GenicamCalibration, AStepOfTheTimeOfDayMovesNoStatusWait)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	c.view.set_statuswait_limit(1000);
	c.sim().set_effect("BackgroundDataLoadCmd", "BackgroundDataStatus", "SamplingAndMaking*1000000,Off");
	auto polls = [&](int64_t step) {
		zelotest::testclock clock(zelotest::kBeforeWrap);
		clock.step_wall_on_sleep(2, step);
		EXPECT_EQ(c.view.set_propvalue_tavo_bgp(2), (int)ZELOERR_FAILWRITECAMERA);
		return clock.sleeps();
	};
	const std::vector<int> unstepped = polls(0);
	EXPECT_EQ(std::vector<int>(10, 100), unstepped);
	for (const int64_t step : { (int64_t)3600, (int64_t)-3600, (int64_t)86400 * 30 })
		EXPECT_EQ(unstepped, polls(step)) << "a step of " << step << " s";
}

TEST(GenicamCalibration, DarkRunEndsWhenTheCameraReportsOff)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	subtraction_on(c);
	c.sim().set_effect("BackgroundDataSamplingStart", "BackgroundDataStatus", "SamplingAndMaking*1000000,Off");
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_CAPTUREMODE, 2), 1);
	c.sim().clear_traffic();
	ASSERT_EQ(c.view.on_start_capture(1), 1);
	EXPECT_EQ(c.sim().value_text("BackgroundSubtractionMode"), "Off");
	EXPECT_EQ(c.sim().count("exec BackgroundDataSamplingStart"), 1);
	EXPECT_EQ(c.sim().count("exec AcquisitionStart"), 1);

	// "SamplingAndMaking" keeps the run going.
	ASSERT_TRUE(status_reads(c, "BackgroundDataStatus", 3));
	EXPECT_EQ(c.view.is_busy(), 1);
	EXPECT_EQ(c.view.get_calibration_word(), 0x02000002);
	EXPECT_EQ(c.device.count(10), 0);

	// "Off": completed, subtraction back on, capture end; the data is
	// there for the next property update.
	c.sim().set_sequence("BackgroundDataStatus", "Off");
	ASSERT_TRUE(c.device.wait_for(10));
	EXPECT_EQ(c.view.get_calibration_word(), 0x02000004);
	EXPECT_EQ(c.view.is_calibration_running(), 0);
	c.view.update_properties();
	EXPECT_EQ(c.view.m_dark_calib_done, 1);
	EXPECT_EQ(c.sim().value_text("BackgroundSubtractionMode"), "On");
	// The stop collects the thread; the counts are final then.
	EXPECT_EQ(c.view.on_stop_capture(0), 1);
	EXPECT_TRUE(c.view.status_thread_ended());
	EXPECT_EQ(c.sim().count("exec AcquisitionStop"), 1);
	EXPECT_EQ(c.device.count(10), 1);
	EXPECT_EQ(c.view.is_busy(), 0);
}

TEST(GenicamCalibration, StopAbortsTheCamerasSampling)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	subtraction_on(c);
	c.view.m_dark_calib_done = 0;
	c.sim().set_effect("BackgroundDataSamplingStart", "BackgroundDataStatus", "SamplingAndMaking*1000000,Off");
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_CAPTUREMODE, 2), 1);
	ASSERT_EQ(c.view.on_start_capture(1), 1);
	ASSERT_TRUE(status_reads(c, "BackgroundDataStatus", 1));
	EXPECT_EQ(c.view.on_stop_capture(0), 1);
	EXPECT_EQ(c.sim().count("exec BackgroundDataSamplingAbort"), 1);
	EXPECT_EQ(c.sim().value_text("BackgroundDataStatus"), "Aborted");
	EXPECT_EQ(c.view.get_calibration_word(), 0x02000008);
	EXPECT_EQ(c.view.is_busy(), 0);
	// The stop has ended the status thread: what follows is final.
	EXPECT_TRUE(c.view.status_thread_ended());
	// The camera stops acquiring, once, and subtracts again.
	EXPECT_EQ(c.sim().count("exec AcquisitionStop"), 1);
	EXPECT_EQ(c.sim().value_text("BackgroundSubtractionMode"), "On");
	// The run ended by the stop: no capture end from the view.
	EXPECT_EQ(c.device.count(10), 0);
	EXPECT_EQ(c.view.m_dark_calib_done, 0);
}

// The camera's "Off" (sampling done) is on its way to the status thread
// when the stop aborts the run: the thread ends the camera's acquisition
// and the stop, which waits for "Aborted" meanwhile, must not send its
// own. Both answers are held by the camera until the other side's command
// has gone out, so the two ends meet in this order on every run.
TEST(GenicamCalibration, StopMeetingTheStatusThreadsEndStopsTheCameraOnce)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	subtraction_on(c);
	c.sim().set_effect("BackgroundDataSamplingStart", "BackgroundDataStatus", "SamplingAndMaking*1000000,Off");
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_CAPTUREMODE, 2), 1);
	ASSERT_EQ(c.view.on_start_capture(1), 1);
	ASSERT_TRUE(status_reads(c, "BackgroundDataStatus", 1));
	// The thread's next read answers "Off" once the abort went out; the
	// stop's wait after its abort reads "Aborted" once the camera was
	// told to stop acquiring.
	c.sim().hold_answer("BackgroundDataStatus", "Off", "BackgroundDataSamplingAbort");
	c.sim().hold_answer("BackgroundDataStatus", "Aborted", "AcquisitionStop");
	ASSERT_TRUE(c.sim().wait_held(1));
	EXPECT_EQ(c.view.on_stop_capture(0), 1);
	EXPECT_TRUE(c.sim().wait_held(2));
	EXPECT_TRUE(c.view.status_thread_ended());
	EXPECT_EQ(c.sim().count("exec BackgroundDataSamplingAbort"), 1);
	EXPECT_EQ(c.sim().count("exec AcquisitionStop"), 1);
	EXPECT_EQ(c.sim().value_text("BackgroundSubtractionMode"), "On");
	// The stop took the run: aborted, no capture end.
	EXPECT_EQ(c.view.get_calibration_word(), 0x02000008);
	EXPECT_EQ(c.device.count(10), 0);
	EXPECT_EQ(c.view.is_busy(), 0);
}

TEST(GenicamCalibration, ShadingRunAndACaptureModeChangedWhileRunning)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	c.sim().set_effect("ShadingDataSamplingStart", "ShadingDataStatus", "SamplingAndMaking*2,Off");
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_CAPTUREMODE, 3), 1);
	ASSERT_EQ(c.view.on_start_capture(1), 1);
	ASSERT_TRUE(c.device.wait_for(10));
	EXPECT_EQ(c.view.get_calibration_word(), 0x04000004);
	c.view.on_stop_capture(0);
	// "SHADING CORRECTION" can now be switched on.
	c.view.update_properties();
	EXPECT_EQ(c.view.m_shading_calib_done, 1);
	EXPECT_TRUE(c.view.attribute(ZELO_IDPROP_SHADINGCORRECTION) & ZPROP_ATTR_WRITABLE);

	// A run whose capture mode becomes "NORMAL DATA" reports state 1 and
	// ends as a success.
	camera m;
	ASSERT_GE(m.opened, 0);
	m.sim().set_effect("BackgroundDataSamplingStart", "BackgroundDataStatus", "SamplingAndMaking*1000000,Off");
	ASSERT_EQ(m.view.setvalue(ZELO_IDPROP_CAPTUREMODE, 2), 1);
	ASSERT_EQ(m.view.on_start_capture(1), 1);
	m.view.set_propertyvalue_alu_capturemode(1);
	ASSERT_TRUE(m.device.wait_for(10));
	EXPECT_EQ(m.view.get_calibration_word(), 0x01000001);
	m.view.on_stop_capture(0);
}

// The stop and the status thread race for the end of a run that the camera
// completes at once: exactly one of them ends it, the camera is told once
// to stop acquiring, after its start, and the capture end is reported
// exactly when the run completed.
TEST(GenicamCalibration, StopAndStatusThreadEndARunOnce)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	subtraction_on(c);
	c.sim().set_effect("BackgroundDataSamplingStart", "BackgroundDataStatus", "Off");
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_CAPTUREMODE, 2), 1);
	int completed = 0, aborted = 0;
	for (int i = 0; i < 60; i++) {
		const int before = c.device.count(10);
		c.sim().clear_traffic();
		ASSERT_EQ(c.view.on_start_capture(1), 1);
		if (i % 3 == 1)
			std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 7)));
		ASSERT_EQ(c.view.on_stop_capture(0), 1);
		std::vector<std::string> acquisition;
		for (const std::string &line : c.sim().traffic())
			if (line.compare(0, 16, "exec Acquisition") == 0)
				acquisition.push_back(line);
		EXPECT_EQ(acquisition, (std::vector<std::string>{ "exec AcquisitionStart", "exec AcquisitionStop" })) << i;
		const int ends = c.device.count(10) - before;
		const int32_t word = c.view.get_calibration_word();
		ASSERT_LE(ends, 1) << i;
		// Completed (by the thread, or taken by the stop just after), or
		// aborted by the stop: never both, and the capture end only from
		// the thread's completion.
		c.view.update_properties();
		if (word == 0x02000004) {
			EXPECT_EQ(c.view.m_dark_calib_done, 1) << i;
			completed++;
		} else {
			EXPECT_EQ(word, 0x02000008) << i;
			EXPECT_EQ(ends, 0) << i;
			aborted++;
		}
		EXPECT_EQ(c.view.is_busy(), 0);
		EXPECT_EQ(c.sim().value_text("BackgroundSubtractionMode"), "On") << i;
		c.view.m_dark_calib_done = 0;
	}
	EXPECT_EQ(completed + aborted, 60);
}

namespace {

// Subtraction and shading correction on, as after loads of their data.
void corrections_on(camera &c)
{
	c.view.m_dark_calib_done = 1;
	c.view.m_shading_calib_done = 1;
	c.view.mark_groupupdate(0x1000);
	c.view.update_properties();
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_SUBTRACT, 2), 1);
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_SHADINGCORRECTION, 2), 1);
	ASSERT_EQ(c.sim().value_text("BackgroundSubtractionMode"), "On");
	ASSERT_EQ(c.sim().value_text("ShadingCorrectionMode"), "On");
}

// The camera's correction switches as they are expected to end, and each
// property says what its switch does ("OFF" 1, "ON" 2).
void expect_switches(camera &c, const char *subtraction, const char *shading, const std::string &trace)
{
	const struct {
		int id;
		const char *feature, *expected;
	} switches[] = { { ZELO_IDPROP_SUBTRACT, "BackgroundSubtractionMode", subtraction },
			 { ZELO_IDPROP_SHADINGCORRECTION, "ShadingCorrectionMode", shading } };
	for (const auto &s : switches) {
		const std::string now = c.sim().value_text(s.feature);
		EXPECT_EQ(now, s.expected) << trace << ": " << s.feature;
		EXPECT_EQ(c.view.value(s.id), now == "On" ? 2 : 1) << trace << ": the property of " << s.feature << " ("
								    << now << ")";
	}
}

const int32_t refusal = genicamsim::BADVALUE;

// The features of one kind of calibration data.
struct datakind {
	const char *mode, *page, *load, *status;
	int shading;
};

} // namespace

// A page load that fails at any of its steps puts the correction it
// switched off back on; where the camera refuses that too, the property
// shows the correction off. The other correction is left alone.
TEST(GenicamCalibration, AFailedPageLoadLeavesTheSwitchesAsThePropertiesSay)
{
	const datakind kinds[] = { { "BackgroundSubtractionMode", "BackgroundDataPage", "BackgroundDataLoadCmd", "BackgroundDataStatus", 0 },
		      { "ShadingCorrectionMode", "ShadingDataPage", "ShadingDataLoadCmd", "ShadingDataStatus", 1 } };
	struct row {
		const char *name;
		int answer;
		bool ends_on; // the loaded kind's correction
		std::function<void(genicamsim &, const datakind &)> fail;
	};
	const row rows[] = {
		{ "the switch-off refused", (int)ZELOERR_FAILWRITECAMERA, true,
		  [](genicamsim &s, const datakind &k) { s.refuse(k.mode, GICOP_SET, refusal, 1); } },
		{ "the page refused", (int)ZELOERR_INVALIDPARAM, true,
		  [](genicamsim &s, const datakind &k) { s.refuse(k.page, GICOP_SET, refusal); } },
		{ "the load command refused", (int)ZELOERR_FAILWRITECAMERA, true,
		  [](genicamsim &s, const datakind &k) { s.refuse(k.load, GICOP_SET, refusal); } },
		{ "the status ending in Error", (int)ZELOERR_FAILWRITECAMERA, true,
		  [](genicamsim &s, const datakind &k) { s.set_effect(k.load, k.status, "SamplingAndMaking*1,Error"); } },
		{ "the status never finishing", (int)ZELOERR_FAILWRITECAMERA, true,
		  [](genicamsim &s, const datakind &k) {
			  s.set_effect(k.load, k.status, "SamplingAndMaking*1000000,On");
		  } },
		{ "the status unreadable", (int)ZELOERR_FAILWRITECAMERA, true,
		  [](genicamsim &s, const datakind &k) { s.refuse(k.status, GICOP_GET, refusal); } },
		{ "the switch-on after the load refused", 1, false,
		  [](genicamsim &s, const datakind &k) { s.refuse(k.mode, GICOP_SET, refusal, -1, 1); } },
		{ "the page and the switch-on refused", (int)ZELOERR_INVALIDPARAM, false,
		  [](genicamsim &s, const datakind &k) {
			  s.refuse(k.page, GICOP_SET, refusal);
			  s.refuse(k.mode, GICOP_SET, refusal, -1, 1);
		  } },
	};
	for (const auto &k : kinds) {
		for (const row &r : rows) {
			const std::string trace = std::string(k.mode) + ", " + r.name;
			camera c;
			ASSERT_GE(c.opened, 0);
			c.view.set_statuswait_limit(300);
			corrections_on(c);
			r.fail(c.sim(), k);
			EXPECT_EQ(k.shading ? c.view.set_propvalue_tavo_shp(3) : c.view.set_propvalue_tavo_bgp(3), r.answer)
				<< trace;
			const char *loaded = r.ends_on ? "On" : "Off";
			expect_switches(c, k.shading ? "On" : loaded, k.shading ? loaded : "On", trace);
		}
	}
}

// A calibration run that cannot start, at any step after the view began
// switching the corrections off, puts back what it switched off (and
// shows off what the camera keeps off); nothing runs.
TEST(GenicamCalibration, AFailedCalibrationStartLeavesTheSwitchesAsThePropertiesSay)
{
	const struct {
		const char *name;
		int capturemode;
		std::function<void(genicamsim &)> fail;
		const char *subtraction, *shading; // how the camera's switches end
	} rows[] = {
		{ "dark: the subtraction switch-off refused", 2,
		  [](genicamsim &s) { s.refuse("BackgroundSubtractionMode", GICOP_SET, refusal, 1); }, "On", "On" },
		{ "dark: the shading switch-off refused", 2,
		  [](genicamsim &s) { s.refuse("ShadingCorrectionMode", GICOP_SET, refusal, 1); }, "On", "On" },
		{ "dark: the sampling start refused", 2,
		  [](genicamsim &s) { s.refuse("BackgroundDataSamplingStart", GICOP_SET, refusal); }, "On", "On" },
		{ "dark: the shading switch-off and the subtraction switch-on refused", 2,
		  [](genicamsim &s) {
			  s.refuse("ShadingCorrectionMode", GICOP_SET, refusal);
			  s.refuse("BackgroundSubtractionMode", GICOP_SET, refusal, -1, 1);
		  },
		  "Off", "On" },
		{ "dark: the sampling start and both switch-ons refused", 2,
		  [](genicamsim &s) {
			  s.refuse("BackgroundDataSamplingStart", GICOP_SET, refusal);
			  s.refuse("BackgroundSubtractionMode", GICOP_SET, refusal, -1, 1);
			  s.refuse("ShadingCorrectionMode", GICOP_SET, refusal, -1, 1);
		  },
		  "Off", "Off" },
		{ "shading: the shading switch-off refused", 3,
		  [](genicamsim &s) { s.refuse("ShadingCorrectionMode", GICOP_SET, refusal, 1); }, "On", "On" },
		{ "shading: the sampling start refused", 3,
		  [](genicamsim &s) { s.refuse("ShadingDataSamplingStart", GICOP_SET, refusal); }, "On", "On" },
		{ "shading: the sampling start and the switch-on refused", 3,
		  [](genicamsim &s) {
			  s.refuse("ShadingDataSamplingStart", GICOP_SET, refusal);
			  s.refuse("ShadingCorrectionMode", GICOP_SET, refusal, -1, 1);
		  },
		  "On", "Off" },
	};
	for (const auto &r : rows) {
		camera c;
		ASSERT_GE(c.opened, 0);
		corrections_on(c);
		ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_CAPTUREMODE, r.capturemode), 1) << r.name;
		r.fail(c.sim());
		c.sim().clear_traffic();
		EXPECT_EQ(c.view.on_start_capture(1), (int)ZELOERR_FAILWRITECAMERA) << r.name;
		EXPECT_EQ(c.view.is_busy(), 0) << r.name;
		EXPECT_TRUE(c.view.status_thread_ended()) << r.name;
		EXPECT_EQ(c.sim().count("exec AcquisitionStart"), 0) << r.name;
		// The stop that follows a failed start changes nothing.
		EXPECT_EQ(c.view.on_stop_capture(0), 1) << r.name;
		EXPECT_EQ(c.sim().count("exec AcquisitionStop"), 0) << r.name;
		expect_switches(c, r.subtraction, r.shading, r.name);
	}
}

// A run whose end finds the camera refusing to switch subtraction back on,
// ended by the camera's "Off" or by a stop: the property shows it off.
TEST(GenicamCalibration, ARunEndingWithTheSwitchOnRefusedShowsTheCorrectionOff)
{
	for (const bool stopped : { false, true }) {
		const char *trace = stopped ? "ended by a stop" : "completed";
		camera c;
		ASSERT_GE(c.opened, 0);
		subtraction_on(c);
		c.sim().set_effect("BackgroundDataSamplingStart", "BackgroundDataStatus",
				   stopped ? "SamplingAndMaking*1000000,Off" : "SamplingAndMaking*2,Off");
		ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_CAPTUREMODE, 2), 1);
		c.sim().refuse("BackgroundSubtractionMode", GICOP_SET, refusal, -1, 1);
		ASSERT_EQ(c.view.on_start_capture(1), 1) << trace;
		if (stopped)
			ASSERT_TRUE(status_reads(c, "BackgroundDataStatus", 1)) << trace;
		else
			ASSERT_TRUE(c.device.wait_for(10)) << trace;
		EXPECT_EQ(c.view.on_stop_capture(0), 1) << trace;
		EXPECT_EQ(c.sim().count("set BackgroundSubtractionMode refused"), 1) << trace;
		expect_switches(c, "Off", "Off", trace);
	}
}
