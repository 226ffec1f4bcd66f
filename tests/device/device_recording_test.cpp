// The device's part in recording: it re-attaches a view's session when it
// makes the buffers again, releases it when capture stops, sizes direct
// allocations for a recording, lays out the frame footer once its frames
// exist, and hands frames to the recording side only while they are held.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "callback_fromview.h"
#include "recstandin.h"
#include "stubview.h"
#include "zeloview.h"

namespace {

const int32_t NOTSUPPORT = (int32_t)0x80000F03;
const int32_t NOIMAGE = (int32_t)0x84001804;

int32_t send(zelobase &dev, int id, int param = 0, void *data = nullptr, int bytes = 0)
{
	ZELOMSG m = { id, param, data, bytes, 0 };
	return dev.dispatch(&m);
}

class recview : public stubview
{
public:
	int footer_layouts = 0;
	int mincount_recording = 0;
	int set_zeloframefooter_param() override { return ++footer_layouts; }
	int get_interalloc_mincount_on_recording() override { return mincount_recording; }
};

struct device {
	recview *view;
	std::unique_ptr<zeloview> dev;
	recstandin session;

	device()
	{
		view = new recview;
		view->m_apiversion = 4000;
		dev.reset(new zeloview(view));
		send(*dev, 0x2413);
	}
	~device()
	{
		// The stand-in lives in the test; the view must not outlive it
		// holding it.
		view->release_hrec(1);
	}
	int attach_session() { return view->attach_hrec(&session, nullptr, 0); }
	int starts() const
	{
		int n = 0;
		for (const std::string &c : session.calls)
			n += c == "start";
		return n;
	}
};

TEST(DeviceRecording, SessionIsReattachedWhenBuffersAreMadeAgainAndReleasedAtStop)
{
	device d;
	d.dev->precapture(1);
	ASSERT_EQ(send(*d.dev, 0x2441, 3), 1);
	ASSERT_EQ(send(*d.dev, 0x2461, -1), 1);
	ASSERT_EQ(send(*d.dev, 0x2462), 1);
	ASSERT_EQ(d.attach_session(), 1);
	EXPECT_EQ(d.session.reattach, 0);

	// A snap on sequence buffers makes them again: the session is told the
	// new frames, without the top dummy for module-copied frames (state 5).
	ASSERT_EQ(send(*d.dev, 0x2461, 0), 1);
	EXPECT_EQ(d.starts(), 2);
	EXPECT_EQ(d.session.reattach, 1);
	EXPECT_EQ(d.session.topdummy, 0);
	EXPECT_TRUE(d.view->is_enable_hrec());

	// The stop ends the recording: the session is detached and forgotten.
	ASSERT_EQ(send(*d.dev, 0x2462), 1);
	EXPECT_EQ(d.session.calls.back(), "detach");
	EXPECT_FALSE(d.view->is_enable_hrec());

	// Without a session nothing is re-attached.
	d.session.calls.clear();
	ASSERT_EQ(send(*d.dev, 0x2461, -1), 1);
	ASSERT_EQ(send(*d.dev, 0x2462), 1);
	EXPECT_TRUE(d.session.calls.empty());
}

TEST(DeviceRecording, BufferedRecordingReattachesBeforeItPrepares)
{
	device d;
	d.dev->precapture(1);
	ASSERT_EQ(send(*d.dev, 0x2441, 3), 1);
	ASSERT_EQ(d.attach_session(), 1);
	EXPECT_EQ(d.dev->cap_bufrecord(), NOIMAGE);
	EXPECT_EQ(d.starts(), 1);

	d.view->set_frameindex(0);
	// The stand-in view cannot record from its buffers; the session was
	// re-attached first all the same.
	EXPECT_EQ(d.dev->cap_bufrecord(), NOTSUPPORT);
	EXPECT_EQ(d.starts(), 2);
	EXPECT_EQ(d.session.reattach, 1);

	// A session that fails to start again stops the buffered recording.
	d.session.start_result = (int32_t)0x80000808;
	EXPECT_EQ(d.dev->cap_bufrecord(), (int32_t)0x80000808);
}

TEST(DeviceRecording, ClosedSessionIsForgottenWithoutBeingTouched)
{
	device d;
	d.dev->precapture(1);
	ASSERT_EQ(send(*d.dev, 0x2441, 3), 1);
	ASSERT_EQ(d.attach_session(), 1);
	d.session.calls.clear();
	EXPECT_EQ(d.dev->on_closed_zelorec(), 1);
	EXPECT_TRUE(d.session.calls.empty());
	EXPECT_FALSE(d.view->is_enable_hrec());
}

TEST(DeviceRecording, DirectAllocationLeavesRoomForARecording)
{
	struct row {
		int sequence, recording, mincount, frames, allocated;
	};
	const row rows[] = {
		{ 1, 1, 0, 10, 100 },  // default minimum of 100
		{ 1, 1, 0, 69, 100 },  // still below 100 - 30
		{ 1, 1, 0, 70, 100 },  // 70 + 30
		{ 1, 1, 0, 71, 101 },
		{ 1, 1, 50, 10, 50 },
		{ 1, 1, 50, 25, 55 },
		{ 1, 0, 0, 10, 11 },   // no session: the normal rule
		{ 0, 1, 0, 10, 15 },   // snaps keep their own rule
	};
	for (const row &r : rows) {
		device d;
		d.view->direct = 1;
		d.view->mincount_recording = r.mincount;
		d.dev->precapture(r.sequence);
		if (r.recording) {
			// A session attached to a view with buffers made before.
			ASSERT_EQ(send(*d.dev, 0x2441, 1), 1);
			ASSERT_EQ(d.attach_session(), 1);
			ASSERT_EQ(send(*d.dev, 0x2443), 1);
		}
		ASSERT_EQ(send(*d.dev, 0x2441, r.frames), 1);
		EXPECT_EQ(d.dev->get_allocatedframes(), r.allocated)
			<< r.sequence << " " << r.recording << " " << r.mincount << " " << r.frames;
	}
}

TEST(DeviceRecording, FooterIsLaidOutOnceFramesExist)
{
	device d;
	d.dev->precapture(1);
	EXPECT_EQ(send(*d.dev, 0x2441, 0), (int32_t)0x80000808);
	EXPECT_EQ(d.view->footer_layouts, 0);
	ASSERT_EQ(send(*d.dev, 0x2441, 3), 1);
	EXPECT_EQ(d.view->footer_layouts, 1);
	ASSERT_EQ(send(*d.dev, 0x2443), 1);

	unsigned char a[stubview::FRAMEBYTES], b[stubview::FRAMEBYTES];
	void *frames[2] = { a, b };
	ZELOBUF_ATTACH rec = { (int32_t)sizeof(ZELOBUF_ATTACH), 0, frames, 2 };
	ASSERT_EQ(send(*d.dev, 0x2442, 0, &rec, sizeof(rec)), 1);
	EXPECT_EQ(d.view->footer_layouts, 2);
	// A session attached later gets the footer of the current frames too.
	ASSERT_EQ(d.attach_session(), 1);
	EXPECT_EQ(d.view->footer_layouts, 3);
}

TEST(DeviceRecording, TargetFramesOnlyWhileHeld)
{
	device d;
	d.dev->precapture(1);
	ASSERT_EQ(send(*d.dev, 0x2441, 10), 1);
	callback_fromview *cb = d.view->callback();
	ASSERT_NE(cb, nullptr);
	void *frame = nullptr;
	uint32_t bytes = 0;
	// {newest, index, answer}: frames not delivered yet are none; with ten
	// frames and a margin of 1 the writer may trail by up to 8.
	const struct {
		int newest, index, answer;
	} rows[] = {
		{ -1, 0, 0 }, { 3, 4, 0 }, { 3, -1, 0 }, { 12, 12, 1 }, { 12, 4, 1 }, { 12, 3, 0 },
	};
	for (const auto &r : rows) {
		frame = nullptr;
		EXPECT_EQ(cb->get_targetbuffer(r.newest, r.index, &frame), r.answer) << r.newest << " " << r.index;
		EXPECT_EQ(frame != nullptr, r.answer == 1) << r.newest << " " << r.index;
		EXPECT_EQ(cb->get_targetbuffer(r.newest, r.index, &frame, bytes), r.answer) << r.newest << " " << r.index;
	}
	// Frame 14 of a ring of ten is slot 4.
	void *slot4 = nullptr;
	ASSERT_EQ(cb->get_targetbuffer(14, 14, &slot4), 1);
	ASSERT_EQ(cb->get_targetbuffer(14, 4, &frame), 0);
	ASSERT_EQ(cb->get_targetbuffer(9, 4, &frame), 1);
	EXPECT_EQ(frame, slot4);
}

} // namespace
