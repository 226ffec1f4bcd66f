/*
 * The FPS frame gate and the emulated software trigger: which frames reach
 * the device under internal and software trigger, the wait bound and the
 * recovery of a trigger, the bounded wait for the first frame at capture
 * start, the failures of firetrigger, and a bounded stress of triggers
 * beside a running frame stream.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "fpsrig.h"
#include "framebuffer.h"
#include "testclock.h"
#include "zeloapi4.h"

namespace {

using fpstest::rig;

enum : int { SKIP = (int)0x90000002 };

/* One frame as the device sees it: delivered when its end is reported and
 * its copy kept (its begin is reported only where the gate counts begins). */
struct framesteps {
	int begin, end, copy;
	bool delivered() const { return end == 1 && copy == 1; }
};

framesteps frame(viewfps &v)
{
	framesteps f;
	f.begin = v.on_vvalidbegin(0);
	f.end = v.on_vvalidend(0);
	f.copy = v.process_copied_frame(nullptr);
	return f;
}

/* A camera at 10 frames per second (readout 0.1 s), exposures up to 1 s. */
void open_at_10fps(rig &r)
{
	ASSERT_TRUE(r.build());
	r.shape(64, 32, 2, 1, 1, 1, 12, 10);
	ASSERT_GE(r.open(), 0);
	r.grab.busy = 1;
}

TEST(fpsview_capture, internal_trigger_withholds_the_first_frame)
{
	rig r("K91016DK-41");
	open_at_10fps(r);
	/* The start's wait for the camera thread's begin is a wall-clock one:
	 * scaled up, it only ends a wait for a begin that never comes. */
	r.view->set_clock({ fpstest::tick, fpstest::sleep, 100 });
	r.view->capture_ctrl.use_vvalidend = 0;
	/* captureex returns only after the first frame-valid begin. */
	std::atomic<int> first{ -1 };
	std::thread camera([&] {
		while (r.view->get_capture_ctrl().active == 0)
			std::this_thread::yield();
		first = r.view->on_vvalidbegin(0);
	});
	EXPECT_GE(r.view->captureex(10), 0);
	camera.join();
	EXPECT_EQ(first, 0);
	EXPECT_EQ(r.view->on_vvalidend(0), SKIP);
	EXPECT_EQ(r.view->process_copied_frame(nullptr), SKIP);
	for (int i = 2; i <= 10; i++) {
		const framesteps f = frame(*r.view);
		EXPECT_TRUE(f.delivered()) << i;
		EXPECT_EQ(f.begin, 1) << i;
	}
	r.view->close(0);
}

TEST(fpsview_capture, the_host_stamp_is_taken_at_the_frame_valid_end)
{
	/* A grabber without stamps and no exposure-end event: stamp timing 1.
	 * The end of every frame, a withheld one too, holds the host time for
	 * the frame's buffer; the begin holds nothing. */
	rig r("K91016DK-41");
	open_at_10fps(r);
	ASSERT_EQ(r.view->alloc_internalstamparray(4), 1);
	int count = 4;
	ASSERT_GE(r.view->on_prepare_captureex(count), 0);
	ASSERT_GE(r.view->captureex(4), 0);
	for (int i = 1; i <= 3; i++) {
		r.view->on_vvalidbegin(0);
		EXPECT_EQ(r.view->is_edge_stamp_held(), 0) << i;
		const int end = r.view->on_vvalidend(0);
		EXPECT_EQ(end, i == 1 ? SKIP : 1) << i;
		EXPECT_EQ(r.view->is_edge_stamp_held(), 1) << i;
		r.view->stamp_filled_buffer();
		EXPECT_EQ(r.view->is_edge_stamp_held(), 0) << i;
		r.view->process_copied_frame(nullptr);
	}
	r.view->close(0);
}

TEST(fpsview_capture, a_software_trigger_ends_at_the_frame_end_unless_the_exposure_end_is_reported)
{
	/* The exposure's end among the wait events the view offers (the
	 * grabber's callback bit 0x2) makes a software trigger complete at the
	 * frame-valid begin and the host stamp the exposure end's; the current
	 * interface's further events (0x3700) are no exposure end. */
	struct row {
		int callbacks, apiversion;
		int use_vvalidend, timing;
	} rows[] = {
		{ 1, 3200, 1, 1 },
		{ 1, 4000, 1, 1 },
		{ 3, 3200, 0, 8 },
		{ 3, 4000, 0, 8 },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(testing::Message() << c.callbacks << " " << c.apiversion);
		rig r("K91016DK-41");
		r.grab.callbacks = c.callbacks;
		ASSERT_TRUE(r.build());
		r.view->m_apiversion = c.apiversion;
		ASSERT_GE(r.open(), 0);
		EXPECT_EQ(r.view->get_capture_ctrl().use_vvalidend, c.use_vvalidend);
		int timing = -1;
		EXPECT_EQ(r.view->get_timestamp_timing(timing), 1);
		EXPECT_EQ(timing, c.timing);
		r.view->close(0);
	}
}

TEST(fpsview_capture, a_first_frame_that_never_comes_ends_the_capture_start)
{
	rig r("K91016DK-41");
	open_at_10fps(r);
	r.view->capture_ctrl.use_vvalidend = 0;
	EXPECT_EQ(r.view->captureex(10), (int)ZELOERR_TIMEOUT);
	r.view->close(0);
}

TEST(fpsview_capture, software_trigger_delivers_one_frame_per_trigger)
{
	struct trigger_case {
		int use_vvalidend;
		int delivered_at; /* frame-valid period after the trigger's arrival */
	} cases[] = { { 0, 3 }, { 1, 2 } };
	for (const trigger_case &c : cases) {
		rig r("K91016DK-41");
		open_at_10fps(r);
		/* The trigger's wait for the frame the test thread steps is a
		 * wall-clock one: scaled up, it only ends a wait for a frame that
		 * never comes (the waits it reports are unscaled). */
		r.view->set_clock({ fpstest::tick, fpstest::sleep, 100 });
		ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.2, 0, 1), 1);
		ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 3, 0, 1), 1);
		r.view->capture_ctrl.use_vvalidend = c.use_vvalidend;
		ASSERT_GE(r.view->captureex(0), 0);
		for (int i = 0; i < 5; i++)
			EXPECT_FALSE(frame(*r.view).delivered()) << "no trigger yet, frame " << i;

		for (int round = 0; round < 2; round++) {
			std::atomic<int> result{ 0 };
			std::thread app([&] { result = r.view->firetrigger(0, 0); });
			while (r.view->swtrigger_pending == 0)
				std::this_thread::yield();
			int delivered_at = 0;
			for (int i = 1; i <= 5 && delivered_at == 0; i++) {
				if (frame(*r.view).delivered())
					delivered_at = i;
			}
			app.join();
			EXPECT_EQ(result, 1);
			EXPECT_EQ(delivered_at, c.delivered_at) << c.use_vvalidend << " round " << round;
			EXPECT_EQ(r.view->firetrigger_wait_ms.load(), 400.0);
			EXPECT_EQ(r.view->recovertrigger_ms.load(), 205);
			for (int i = 0; i < 3; i++)
				EXPECT_FALSE(frame(*r.view).delivered()) << "after the trigger's frame";
			r.view->wait_until_recover_trigger();
			EXPECT_EQ(r.view->tickcount_for_recover_trigger(), 0);
		}
		r.view->close(0);
	}
}

/* A trigger that completed (or one still pending) asked about a second,
 * days, or a whole turn of the 32-bit tick later asks nothing (the 32-bit
 * difference read one 25 days old as 24.7 days ahead), from 1000 ms or
 * from just before the 32-bit wrap; one done just before the wrap still
 * counts past it. */
TEST(fpsview_capture, a_trigger_of_any_age_asks_nothing)
{
	rig r("K91016DK-41");
	open_at_10fps(r);
	auto asked = [&](uint64_t fired, uint64_t done, uint64_t at) {
		r.view->tick_fired = fired;
		r.view->tick_triggerdone = done;
		r.view->recovertrigger_ms = 205;
		fpstest::clock().now = at;
		return r.view->tickcount_for_recover_trigger();
	};
	zelotest::each_stamp_and_age("a trigger", [&](uint64_t stamp, uint64_t age) {
		EXPECT_EQ(0, asked(stamp + 10, stamp, stamp + 10 + age)) << "pending";
		ASSERT_EQ(0, asked(stamp, stamp + 10, stamp + 10 + age)) << "done";
		fpstest::sleeps_taken();
		r.view->wait_until_recover_trigger();
		EXPECT_TRUE(fpstest::sleeps_taken().empty()); // nothing waited
	});
	EXPECT_EQ(100, asked(0x100000000ull - 100, 0x100000000ull - 90, 0x100000000ull + 15));
	EXPECT_EQ(95, asked(0x100000000ull - 90, 0x100000000ull - 100, 0x100000000ull + 20));
	r.view->recovertrigger_ms = 0;
	r.view->close(0);
}

TEST(fpsview_capture, firetrigger_failures)
{
	rig r("K91016DK-41");
	open_at_10fps(r);
	ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 3, 0, 1), 1);
	ASSERT_GE(r.view->captureex(0), 0);
	EXPECT_EQ(r.view->firetrigger(0, -1), 1);
	EXPECT_EQ(r.view->swtrigger_pending, 0);
	EXPECT_EQ(r.view->firetrigger(0, 1), (int)ZELOERR_INVALIDPARAM);

	r.view->set_clock({ fpstest::tick, fpstest::sleep, 0.01 });
	EXPECT_EQ(r.view->firetrigger(0, 0), (int)ZELOERR_NOTRIGGER);
	EXPECT_EQ(r.view->swtrigger_pending, 0);
	EXPECT_EQ(r.view->tickcount_for_recover_trigger(), 0);

	r.grab.busy = 0;
	EXPECT_EQ(r.view->firetrigger(0, 0), (int)ZELOERR_NOTBUSY);
	r.view->close(0);
}

TEST(fpsview_capture, lost_frames_are_reported_at_capture_end_on_the_first_interface)
{
	/* Models of interface 0x1000000 report the grabber's lost frames to
	 * the device when a capture ends (event 3); others, and a capture
	 * without lost frames, report nothing. */
	struct end_case {
		const char *model;
		uint32_t kind;
		int lost;
		bool reported;
	} cases[] = {
		{ "K91016DK-41", 0x1000000, 3, true },
		{ "K91016DK-41", 0x1000000, 0, false },
		{ "K22374D-57", 0x2000000, 3, false },
	};
	for (const end_case &c : cases) {
		SCOPED_TRACE(std::string(c.model) + " lost " + std::to_string(c.lost));
		rig r(c.model, "1.00", c.kind);
		ASSERT_TRUE(r.build());
		ASSERT_GE(r.open(), 0);
		r.grab.lost = c.lost;
		r.device.codes.clear();
		EXPECT_EQ(r.view->process_before_captureend(), 1);
		EXPECT_EQ(r.device.codes, c.reported ? std::vector<int>{ 3 } : std::vector<int>{});
		r.view->close(0);
	}
}

TEST(fpsview_capture, frames_held_in_the_device_buffer_are_counted_reloaded_or_left)
{
	/* Frames 1 and 2 of three came without their copy (held in the
	 * camera's buffer): they are pending, not transferred, and keep the
	 * view busy until the capture end reloads them, or until the end's
	 * work is cancelled, which only the snapshot mode 2 allows. */
	struct end_case {
		int mode;
		bool cancel;
		bool busy_after_cancel;
	} cases[] = {
		{ 2, false, true },
		{ 2, true, false },
		{ 6, true, true },
	};
	for (const end_case &c : cases) {
		SCOPED_TRACE(std::to_string(c.mode) + (c.cancel ? " cancelled" : ""));
		rig r("K22374D-57", "1.00", 0x2000000);
		r.grab.devinfo.word[0] = 8;
		r.grab.devinfo.word[2] = 1 << 20;
		ASSERT_TRUE(r.build());
		ASSERT_GE(r.open(), 0);
		ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_DEVICEBUFFERMODE, c.mode, 0, 1), 1);
		framebuffer frames;
		ASSERT_GT(frames.alloc(64, 4, 0, 0, 0), 0);
		r.view->m_frameset = &frames;
		frames.set_buffer_status(0, 0x10000000);
		frames.set_buffer_status(1, 0x20000001);
		frames.set_buffer_status(2, 0x20000002);
		r.view->set_updated_frameindex(nullptr, 2, nullptr);
		r.grab.busy = 0;
		int count = -1, pending = -1;
		EXPECT_EQ(r.view->get_transfered_framecount(count, pending), 1);
		EXPECT_EQ(count, 1);
		EXPECT_EQ(pending, 2);
		EXPECT_EQ(r.view->is_busy(), 1);
		if (c.cancel) {
			EXPECT_EQ(r.view->cancel_captureend_process(), 1);
		}
		EXPECT_EQ(r.view->is_busy(), c.busy_after_cancel ? 1 : 0);

		EXPECT_EQ(r.view->process_before_captureend(), 1);
		EXPECT_EQ(r.grab.reloaded, (std::vector<int>{ 1, 2 }));
		EXPECT_EQ(r.device.reloads, 2);
		BUFFERSTATUS status = 0;
		ASSERT_TRUE(frames.get_buffer_status(2, status));
		EXPECT_EQ(status, 0x10000002);
		EXPECT_EQ(r.view->get_transfered_framecount(count, pending), 1);
		EXPECT_EQ(count, 3);
		EXPECT_EQ(pending, 0);
		EXPECT_EQ(r.view->is_busy(), 0);
		r.view->m_frameset = nullptr;
		r.view->close(0);
	}
}

TEST(fpsview_capture, triggers_beside_a_running_stream)
{
	rig r("K91016DK-41");
	open_at_10fps(r);
	ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 3, 0, 1), 1);
	r.view->set_clock({ fpstest::tick, fpstest::sleep, 0.01 });
	ASSERT_GE(r.view->captureex(0), 0);
	std::atomic<bool> stop{ false };
	std::atomic<int> delivered{ 0 };
	std::thread camera([&] {
		while (!stop) {
			if (frame(*r.view).delivered())
				delivered++;
			std::this_thread::yield();
		}
	});
	int fired = 0;
	for (int i = 0; i < 200; i++) {
		const int result = r.view->firetrigger(0, 0);
		EXPECT_TRUE(result == 1 || result == (int)ZELOERR_NOTRIGGER) << result;
		if (result == 1)
			fired++;
		r.view->wait_until_recover_trigger();
	}
	stop = true;
	camera.join();
	EXPECT_LE(delivered.load(), 200);
	EXPECT_GT(fired, 0);
	r.view->close(0);
}

} // namespace
