// A capture stop racing the status thread's end of a correction, bounded in
// rounds: exactly one of them ends it (one SP, at most one callback) and the
// serial lock is free afterwards.
#include "vexorfixture.h"

#include "qThreadGetStatus.h"

using namespace vexortest;

namespace {

enum : int {
	CAPTUREMODE = 0x00380410,
};

} // namespace

TEST(vexorstatus, stop_racing_the_thread_ends_the_correction_once)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	line.grabber->set_recoverytime_for_recvcomm(0);
	ASSERT_EQ(1, view->open(&line.device));
	put(*view, CAPTUREMODE, 2);
	line.camera.script_SR({ 2 });
	for (int i = 0; i < 200; i++) {
		SCOPED_TRACE(i);
		line.camera.clear_transcript();
		const size_t before = line.device.events().size();
		ASSERT_EQ(1, view->on_start_capture(1));
		view->on_stop_capture(0);
		view->status_threads.current()->destroy();
		EXPECT_FALSE(view->is_correcting());
		EXPECT_EQ(1, line.camera.count("SP"));
		EXPECT_LE(line.device.events().size() - before, 1u);
		// The serial lock is free: the next exchange goes through.
		EXPECT_EQ(1, view->_submit_noparam(view->command.SP));
	}
}
