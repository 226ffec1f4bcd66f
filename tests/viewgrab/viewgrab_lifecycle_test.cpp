// Binding, open, capture preparation, status, capture start and the
// software trigger of the grabber-backed view.
#include <gtest/gtest.h>

#include "fakedevice.h"
#include "fakegrabber.h"
#include "grabview.h"

namespace {

// Binds the view to the fake grabber but does not open it, so a test calls open, and
// preparecapture where needed, itself. The view is declared last and therefore destroyed first,
// while the grabber and device it was given still exist.
struct bound {
	fakegrabber grabber;
	fakedevice device;
	grabview view;
	bound() { view.initialize(&grabber, nullptr); }
};

TEST(ViewgrabLifecycle, InitializeWithoutGrabberLeavesViewUnbound)
{
	grabview view;
	// Binding without a grabber answers 0, not an error code; the readiness query then reports
	// ZELOERR_UNREACH.
	EXPECT_EQ(0, view.initialize(nullptr, nullptr));
	EXPECT_EQ(0, view.is_grabber_excluded());
	EXPECT_EQ(ZELOERR_UNREACH, view.is_grabber_captureready(0));
}

TEST(ViewgrabLifecycle, FailingSecondGrabberClosesTheFirst)
{
	fakegrabber first, second;
	second.open_result = ZELOERR_NOCONNECTION;
	fakedevice device;
	grabview view;
	view.initialize(&first, &second);
	EXPECT_EQ(ZELOERR_NOCONNECTION, view.open(&device));
	EXPECT_EQ(1, first.opens);
	// The first grabber was already open when the second failed, so open has to undo it with one
	// close and one closeex, and publish no event capability.
	EXPECT_EQ(1, first.closes);
	EXPECT_EQ(1, first.closeexs);
	EXPECT_EQ(0u, view.m_capability_event);
}

TEST(ViewgrabLifecycle, EventCapabilityFollowsGrabberSupportAndInterface)
{
	struct row {
		int support;
		int apiversion;
		uint32_t expected;
	};
	// Support 0x1 gives 0x17, and 0x2 adds 0x08 to make 0x1F. Bits 0x10000 and 0x20000 pass
	// through on top of 0x17, while interface 4000 adds 0x3700.
	const row rows[] = {
		{ 0x1, 3200, 0x17 },
		{ 0x2, 3200, 0x1F },
		{ 0x10000 | 0x20000, 3200, 0x30017 },
		{ 0x1, 4000, 0x3717 },
	};
	for (const row &r : rows) {
		bound b;
		b.grabber.support_callback = r.support;
		b.view.m_apiversion = r.apiversion;
		ASSERT_EQ(1, b.view.open(&b.device)) << r.support;
		EXPECT_EQ(r.expected, b.view.m_capability_event) << std::hex << r.support << " " << r.apiversion;
		b.view.close(0);
	}
}

TEST(ViewgrabLifecycle, InvalidGrabAreaStartsNoThread)
{
	bound b;
	ASSERT_EQ(1, b.view.open(&b.device));
	b.view.area_ok = 0;
	EXPECT_EQ(ZELOERR_INVALIDSUBARRAY, b.view.preparecapture(1, 0));
	int index = 0;
	// A null answer shows that the refused preparation left no copy thread to take frames; the
	// same view recovers once the area is valid.
	EXPECT_EQ(nullptr, b.view.append_copyframe(index));
	b.view.area_ok = 1;
	EXPECT_EQ(1, b.view.preparecapture(1, 0));
	EXPECT_NE(nullptr, b.view.append_copyframe(index));
	b.view.close(0);
}

TEST(ViewgrabLifecycle, StatusBeforeAndAfterPrepare)
{
	bound b;
	ASSERT_EQ(1, b.view.open(&b.device));
	int status = -1;
	ASSERT_EQ(1, b.view.getvalue_status(status, 0));
	EXPECT_EQ(ZELOCAP_STATUS_UNSTABLE, status);
	ASSERT_EQ(1, b.view.preparecapture(1, 0));
	ASSERT_EQ(1, b.view.getvalue_status(status, 0));
	EXPECT_EQ(ZELOCAP_STATUS_STABLE, status);
	b.grabber.ready = 1;
	ASSERT_EQ(1, b.view.getvalue_status(status, 0));
	EXPECT_EQ(ZELOCAP_STATUS_READY, status);
	// ready is still 1 here, so this also pins that busy takes precedence over ready.
	b.grabber.busy = 1;
	ASSERT_EQ(1, b.view.getvalue_status(status, 0));
	EXPECT_EQ(ZELOCAP_STATUS_BUSY, status);

	// An offline grabber is a lost connection unless the caller is quiet.
	b.grabber.alive = 1;
	EXPECT_EQ(ZELOERR_NOCONNECTION, b.view.getvalue_status(status, 0));
	EXPECT_EQ(1, b.view.getvalue_status(status, 1));
	// With busy cleared the answer is still the lost connection, so the error does not depend on a
	// running capture.
	b.grabber.busy = 0;
	EXPECT_EQ(ZELOERR_NOCONNECTION, b.view.getvalue_status(status, 0));

	// A message 0xFFB forgets the preparation.
	b.grabber.alive = 2;
	// ready has been 1 since the earlier step; it is withdrawn so that the status depends on the
	// preparation alone.
	b.grabber.ready = ZELOERR_NOTREADY;
	ZELOMSG msg = {};
	msg.id = 0xFFB;
	// The message takes effect although dispatch answers that the id is unknown.
	EXPECT_EQ(ZELOERR_UNKNOWNMSGID, b.view.dispatch(&msg));
	ASSERT_EQ(1, b.view.getvalue_status(status, 0));
	EXPECT_EQ(ZELOCAP_STATUS_UNSTABLE, status);
	b.view.close(0);
}

TEST(ViewgrabLifecycle, CaptureCountAndDeferredStart)
{
	bound b;
	ASSERT_EQ(1, b.view.open(&b.device));
	ASSERT_EQ(1, b.view.preparecapture(1, 0));
	ASSERT_EQ(1, b.view.attachbuffer(nullptr, 5, 0));
	int count = 0;
	ASSERT_EQ(1, b.view.getvalue_framecount(count));
	EXPECT_EQ(5, count);

	// The grabber's refusal comes back before anything starts.
	b.grabber.capture_result = ZELOERR_NOTREADY;
	EXPECT_EQ(ZELOERR_NOTREADY, b.view.captureex(0));
	b.grabber.capture_result = 1;
	EXPECT_EQ(1, b.view.captureex(0));
	EXPECT_EQ(0, b.grabber.last_capture);
	EXPECT_NE(nullptr, b.grabber.callback) << "the frame callback is registered at capture start";

	// Sets the soft-start members directly, standing in for a view that defers its start.
	struct softview : grabview {
		void defer() { m_softstart_supported = m_softstart_active = 1; }
		void fired() { m_softstart_fired = 1; }
	};
	fakegrabber g;
	softview v;
	v.initialize(&g, nullptr);
	ASSERT_EQ(1, v.open(&b.device));
	v.defer();
	EXPECT_EQ(1, v.captureex(3));
	EXPECT_EQ(0, g.captures);
	// Busy comes from the pending soft start, since the grabber has captured nothing; firing it
	// ends the busy state.
	EXPECT_EQ(1, v.is_busy());
	v.fired();
	EXPECT_EQ(0, v.is_busy());
	v.close(0);
	b.view.close(0);
}

TEST(ViewgrabLifecycle, FireAnswersWhatTheGrabberDid)
{
	// Only param 0 reaches the grabber and returns its answer. -1 succeeds without firing, even
	// with a grabber that would refuse, and 2 is rejected first.
	const struct {
		int param;
		int grabber; // the grabber's answer to the fire
		int result;
		int fires;
	} cases[] = {
		{ 0, 1, 1, 1 },
		{ 0, ZELOERR_NOTSUPPORT, ZELOERR_NOTSUPPORT, 1 }, // nothing fired: no success
		{ 0, ZELOERR_FAILIOACCESS, ZELOERR_FAILIOACCESS, 1 },
		{ -1, ZELOERR_NOTSUPPORT, 1, 0 },
		{ 2, 1, ZELOERR_INVALIDPARAM, 0 },
	};
	for (const auto &c : cases) {
		// A new fixture per row starts the fire count at zero; the view is bound but never opened.
		bound b;
		b.grabber.fire_result = c.grabber;
		EXPECT_EQ(c.result, b.view.firetrigger(0, c.param)) << c.param << " " << c.grabber;
		EXPECT_EQ(c.fires, b.grabber.fires) << c.param;
	}
}

} // namespace
