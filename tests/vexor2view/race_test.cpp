// A capture stop racing the gen-2 polling thread's end of a calibration,
// bounded in rounds: exactly one of them ends it (one SP, at most one
// capture-end event) and the serial line is free afterwards.
#include "vexor2fixture.h"

#include <thread>

#include "qThreadCalibStatus.h"

using namespace vexor2test;

namespace {

enum : int {
	CAPTUREMODE = 0x00380410,
};

} // namespace

TEST(vexor2capture, stop_racing_the_polling_thread_ends_the_calibration_once)
{
	// The camera reports the end at once: the polling thread and the stop
	// race for the busy word. Whoever takes it sends the one SP; only the
	// thread reports the end.
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	put(*view, CAPTUREMODE, 2);
	for (int i = 0; i < 200; i++) {
		line.camera.script_SR({ 2 });
		line.camera.clear_transcript();
		const size_t before = line.device.events().size();
		ASSERT_EQ(1, view->on_start_capture(1));
		if (i % 2)
			std::this_thread::yield();
		EXPECT_EQ(1, view->on_stop_capture(0));
		view->calibstatus_thread->destroy();
		EXPECT_FALSE(view->is_busy());
		EXPECT_EQ(1, line.camera.count("SP")) << i;
		EXPECT_GE(before + 1, line.device.events().size());
	}
}
