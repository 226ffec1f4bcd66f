// The USB3 view's calibration runs back to back, in process: a calibration
// started while the status thread of the one before sleeps its last poll
// period, held there by the view's pause, is polled to its own end.
#include "iidc2view.h"

#include <atomic>
#include <vector>

#include "holdpoint.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::viewcamera;

// The USB3 view whose status thread's first pause after a calibration has
// ended (the last poll period) waits until go(); every other pause is the
// view's own.
class heldusb : public viewiidc2usb
{
public:
	void calibstatus_sleep(int ms) override
	{
		if (!is_busy() && m_armed.exchange(false)) {
			m_hold.hold();
			return;
		}
		viewiidc2usb::calibstatus_sleep(ms);
	}
	void hold_last_period() { m_armed = true; }
	// Until the held pause waits (bounded as a safety net).
	bool wait_held() { return m_hold.wait_held(); }
	void go() { m_hold.go(); }

private:
	std::atomic<bool> m_armed{ false };
	zelotest::holdpoint m_hold;
};

TEST(Iidc2CalibrationRuns, ACalibrationStartedInTheLastPollPeriodIsPolledToItsEnd)
{
	// The finish clears the calibrating flag, so a new calibration may
	// start while the status thread sleeps one more poll period. It gets a
	// thread of its own: the create of the old one would start nothing,
	// and the new calibration would stay busy until a capture stop.
	viewcamera<heldusb> c("k68257-22up.cam", true, "camera.model K68257-22UP\n");
	heldusb &v = c.make();
	v.set_calibration_waitbound(500);
	ASSERT_EQ(1, c.open());
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CAPTUREMODE, 2, 0, 1));
	v.hold_last_period();
	ASSERT_EQ(1, v.on_start_capture(0));
	ASSERT_TRUE(v.wait_held());
	EXPECT_EQ(0, v.is_busy());
	EXPECT_TRUE(c.device.wait_events(10, 1));

	ASSERT_EQ(1, v.on_start_capture(0));
	const bool second = c.device.wait_events(10, 2);
	v.go();
	EXPECT_TRUE(second) << "the second calibration is not polled";
	v.m_calibthreads.stop();
	EXPECT_EQ(0, v.is_busy());
	EXPECT_EQ(0x2000004u, v.get_calibration_state());
	EXPECT_EQ(1, v.has_backgrounddata());
	EXPECT_EQ((std::vector<int>{ 10, 10 }), c.device.events());
}

} // namespace
