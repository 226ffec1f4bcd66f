// Buffer changes meeting the report of a frame that a grabber's stop did
// not wait for. A K30910-22C writes its frames straight into the module's
// buffers; its grabber stops as a board library whose event thread may
// still be making a report when the stop returns. The report of the
// capture's first frame is held while the application stops the capture,
// releases the buffers and makes them again: inside the view's frame
// callback, in the write of the frame's footer into the module's frame
// (past the callback's look at the module's frames), or before it reaches
// the view. A change waits for the report inside before it changes any
// buffer, no report reaches the view while a change goes on, and the frame
// counts in no buffers made after the capture.
#include "tavoview.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boundedcall.h"
#include "zelomsg.h"
#include "zeloview.h"

using tavotest::camera;

namespace {

const char *const K30910 = "K30910-22C";
const char *const K30910_VERSION = "2.99";

// Where the report is held.
enum holdpoint { IN_THE_FOOTER, BEFORE_THE_VIEW };
// The buffer change that meets it: the release, or the buffers made after
// it (allocated, or the application's frames attached).
enum change { RELEASE, ALLOCATION, ATTACHMENT };

// The held report and the buffer changes, as the test, the view and the
// grabber see them; each wait is bounded by a minute as a safety net.
struct meeting
{
	holdpoint where = IN_THE_FOOTER;
	change meets = RELEASE;
	viewbase *view = nullptr;
	const std::thread::id test = std::this_thread::get_id();
	std::mutex lock;
	std::condition_variable changed;
	// The buffer change the test makes now (none: -1), whether the one the
	// report meets returned, and whether that one reached the grabber's
	// buffers.
	int making = -1;
	bool held = false, returned = false, at_buffers = false;
	int reports = 0;	// reports the grabber made (returned from)
	int reports_in_changes = 0;	// reports that reached the view during a buffer change

	bool shut() { return view->get_framepath().is_shut(); }
	// On a thread of the kit (the capture thread), the first time at the
	// test's hold point: waits until the change it meets holds the view's
	// frame path shut (a change that waits for the report lets it finish
	// first), or else until that change reached the grabber's buffers (a
	// report held before the view) or returned (one held inside). The shut
	// path is seen by looking: the hold polls.
	void hold_once(holdpoint here)
	{
		if (here != where || std::this_thread::get_id() == test)
			return;
		std::unique_lock<std::mutex> l(lock);
		if (held)
			return;
		held = true;
		changed.notify_all();
		const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (!(making == meets && (shut() || (where == BEFORE_THE_VIEW ? at_buffers : returned))) &&
		       std::chrono::steady_clock::now() < bound)
			changed.wait_for(l, std::chrono::milliseconds(1));
	}
	// A buffer change reaches the grabber's buffers: the one a report held
	// before the view meets waits there until that report came in.
	void grabbers_buffers()
	{
		std::unique_lock<std::mutex> l(lock);
		if (where != BEFORE_THE_VIEW || !held || making != meets)
			return;
		at_buffers = true;
		changed.notify_all();
		changed.wait_for(l, std::chrono::seconds(60), [&] { return reports > 0; });
	}
	void reported()
	{
		{
			std::lock_guard<std::mutex> l(lock);
			reports++;
		}
		changed.notify_all();
	}
	void view_reported()
	{
		std::lock_guard<std::mutex> l(lock);
		if (making >= 0)
			reports_in_changes++;
	}
	// The test makes buffer change `c` (answering its result).
	template <typename F>
	int32_t make(change c, F call)
	{
		{
			std::lock_guard<std::mutex> l(lock);
			making = c;
		}
		changed.notify_all();
		const int32_t r = zelotest::bounded_call("the buffer change", call);
		std::lock_guard<std::mutex> l(lock);
		making = -1;
		returned = returned || c == meets;
		changed.notify_all();
		return r;
	}
	bool wait_held()
	{
		std::unique_lock<std::mutex> l(lock);
		return changed.wait_for(l, std::chrono::seconds(60), [&] { return held; });
	}
	// Until the held report returned; the reports that came during changes.
	int wait_reported()
	{
		std::unique_lock<std::mutex> l(lock);
		if (!changed.wait_for(l, std::chrono::seconds(60), [&] { return reports > 0; }))
			return -1;
		return reports_in_changes;
	}
};

// The view holding a frame callback in its footer write, and telling of
// the reports it sees.
struct holdingview : viewtavo
{
	meeting *at = nullptr;
	int on_callback_fromgrab(grabbase3 *grabber, int reason, int index, void *data) override
	{
		at->view_reported();
		return viewtavo::on_callback_fromgrab(grabber, reason, index, data);
	}
	int set_zeloframefooter_param() override
	{
		at->hold_once(IN_THE_FOOTER);
		return viewtavo::set_zeloframefooter_param();
	}
};

// The simulated grabber holding a report before it reaches the view and
// telling of each report it made.
struct holdinggrabber : tavotest::testgrabber
{
	using testgrabber::testgrabber;
	meeting *at = nullptr;
	int on_buffer_ready(int index) override
	{
		at->hold_once(BEFORE_THE_VIEW);
		const int r = testgrabber::on_buffer_ready(index);
		at->reported();
		return r;
	}
	int on_release_buffer() override
	{
		at->grabbers_buffers();
		return testgrabber::on_release_buffer();
	}
	int on_prepare_buffer() override
	{
		at->grabbers_buffers();
		return testgrabber::on_prepare_buffer();
	}
	int on_attach_buffer(void **frames) override
	{
		at->grabbers_buffers();
		return testgrabber::on_attach_buffer(frames);
	}
};

// The camera's view inside a device object, on a grabber whose stop and
// release do not wait for a report under way.
struct directcamera : camera
{
	meeting at;
	viewtavo *view = nullptr;
	std::unique_ptr<zeloview> device;

	directcamera(holdpoint where, change meets) : camera(K30910, "grabber.attachbuffer 1\ncapture.stopwait 0\n")
	{
		at.where = where;
		at.meets = meets;
		holdinggrabber *grab = new holdinggrabber(settings.get(), 0, tree.etc() + "modules/");
		grab->at = &at;
		grabber.reset(grab);
		holdingview *fresh = new holdingview;
		fresh->at = &at;
		std::unique_ptr<viewtavo> made = make(K30910, K30910_VERSION, 0, nullptr, fresh);
		if (!made)
			return;
		view = made.get();
		view->m_apiversion = 4000;
		at.view = view;
		device.reset(new zeloview(made.release()));
	}
	~directcamera()
	{
		if (device) {
			send(ZELOMSG_ID_ZELOCAP_STOP);
			send(ZELOMSG_ID_ZELOBUF_RELEASE);
			send(ZELOMSG_ID_ZELODEV_CLOSE);
		}
	}
	int32_t send(int id, int param = 0, void *data = nullptr, int bytes = 0)
	{
		ZELOMSG m = { id, param, data, bytes, 0 };
		return device->dispatch(&m);
	}
	ZELOCAP_TRANSFERINFO transferred()
	{
		ZELOCAP_TRANSFERINFO info = { (int32_t)sizeof(ZELOCAP_TRANSFERINFO), 0, 0, 0 };
		EXPECT_EQ(1, send(ZELOMSG_ID_ZELOCAP_TRANSFERINFO, 0, &info, (int32_t)sizeof(info)));
		return info;
	}
};

TEST(tavoframepath, a_buffer_change_waits_for_the_frame_report_under_way)
{
	const struct {
		const char *what;
		int start;	// the capture's start parameter: -1 a sequence, 0 a snap
		int frames;	// the application's frames
		holdpoint where;
		change meets;
	} rows[] = {
		{ "a sequence's first frame, held in its footer's write", -1, 3, IN_THE_FOOTER, RELEASE },
		// The snap's last frame ends the capture: its report then asks for
		// the capture mutex, which the release holds.
		{ "a snap's last frame, held in its footer's write", 0, 1, IN_THE_FOOTER, RELEASE },
		// The report comes in while the change goes on (the change waits
		// at the grabber's buffers until it did).
		{ "a sequence's first frame, held before it reaches the view, meeting the release", -1, 3,
		  BEFORE_THE_VIEW, RELEASE },
		{ "a sequence's first frame, held before it reaches the view, meeting the buffers made again", -1, 3,
		  BEFORE_THE_VIEW, ALLOCATION },
		{ "a sequence's first frame, held before it reaches the view, meeting the application's frames", -1, 3,
		  BEFORE_THE_VIEW, ATTACHMENT },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.what);
		directcamera c(r.where, r.meets);
		ASSERT_TRUE(c.device);
		ASSERT_EQ(1, c.send(ZELOMSG_ID_ZELODEV_OPEN));
		ASSERT_EQ(1, c.send(ZELOMSG_ID_ZELOBUF_ALLOC, r.frames));
		ASSERT_EQ(zeloview::BUFSTATE_ALLOC_DIRECT_COPY, c.device->get_bufferstate());
		double framebytes = 0;
		ASSERT_EQ(1, c.device->get_propertyvalue(1, ZELO_IDPROP_IMAGEFRAMEBYTES, framebytes, 0));
		ASSERT_EQ(1, c.send(ZELOMSG_ID_ZELOCAP_START, r.start));
		ASSERT_TRUE(c.at.wait_held());

		EXPECT_EQ(1, c.send(ZELOMSG_ID_ZELOCAP_STOP));
		EXPECT_EQ(1, c.at.make(RELEASE, [&] { return c.send(ZELOMSG_ID_ZELOBUF_RELEASE); }));
		// Buffers made again: no frame was captured into them.
		std::vector<std::vector<uint8_t>> frames((size_t)r.frames, std::vector<uint8_t>((size_t)framebytes));
		std::vector<void *> pointers;
		for (auto &f : frames)
			pointers.push_back(f.data());
		ZELOBUF_ATTACH attach = { (int32_t)sizeof(ZELOBUF_ATTACH), 0, pointers.data(), r.frames };
		if (r.meets == ATTACHMENT)
			EXPECT_EQ(1, c.at.make(ATTACHMENT, [&] {
				return c.send(ZELOMSG_ID_ZELOBUF_ATTACH, 0, &attach, (int32_t)sizeof(attach));
			}));
		else
			EXPECT_EQ(1, c.at.make(ALLOCATION, [&] { return c.send(ZELOMSG_ID_ZELOBUF_ALLOC, r.frames); }));
		// No report reached the view during a change.
		EXPECT_EQ(0, c.at.wait_reported());
		const ZELOCAP_TRANSFERINFO info = c.transferred();
		EXPECT_EQ(-1, info.nNewestFrameIndex);
		EXPECT_EQ(0, info.nFrameCount);
	}
}

} // namespace
