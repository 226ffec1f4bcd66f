// Camera-side calibration of the GenICam view: loads and stores of the
// camera's data pages with their status waits, a dark calibration run
// polled by the status thread, a stop that aborts it, and the stop racing
// the status thread for the end of a run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "giccamera.h"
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
	EXPECT_EQ(c.sim().count("exec AcquisitionStop"), 1);
	EXPECT_EQ(c.sim().value_text("BackgroundSubtractionMode"), "On");
	EXPECT_EQ(c.view.on_stop_capture(0), 1);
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

