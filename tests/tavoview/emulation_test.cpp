// The internal-trigger emulation of a TAVO camera through the device: a
// K4199 whose model allows the emulation, with the camera setting on, in
// front of the device object and its wait hub. Under the internal trigger
// the capture start fires once and arms the lost-frame timer of that
// fire; every frame after it fires again from the device's emulation
// thread. Under any other trigger source there is no emulation.
#include "tavoview.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "zelomsg.h"
#include "zeloproxy.h"
#include "zeloview.h"

using tavotest::camera;

namespace {

const char *const K4199 = "K4199-95-12NR";
const char *const K4199_VERSION = "1.20";

enum : uint8_t {
	EMULATION_ALLOWED = 0x1,	// the model's internal emulation may be switched on
};

enum : int {
	TRIGGERSOURCE_INTERNAL = 1,
	TRIGGERSOURCE_EXTERNAL = 2,
	LOSTFRAME = (int)0x80000301,
	WAIT_TIMEOUT = (int)0x80000106,
};

// The grabber telling the test of each trigger it fires.
struct firinggrabber : tavotest::testgrabber
{
	using testgrabber::testgrabber;
	std::mutex lock;
	std::condition_variable fired;
	int fires = 0;
	int firetrigger(int value) override
	{
		const int r = testgrabber::firetrigger(value);
		{
			std::lock_guard<std::mutex> hold(lock);
			fires++;
		}
		fired.notify_all();
		return r;
	}
	// Waits (a minute at most) until `count` triggers went out.
	bool wait_fires(int count)
	{
		std::unique_lock<std::mutex> hold(lock);
		return fired.wait_for(hold, std::chrono::seconds(60), [&] { return fires >= count; });
	}
	int count()
	{
		std::lock_guard<std::mutex> hold(lock);
		return fires;
	}
};

// The camera with the emulation on, its view inside a device object.
struct emulated : camera
{
	firinggrabber *grab = nullptr;
	viewtavo *view = nullptr;
	std::unique_ptr<zeloview> device;
	zeloproxy proxy;
	HZELOWAIT wait = nullptr;

	explicit emulated(const std::string &keys)
		: camera(K4199, "frame.vvalid 1\ncallback.support 3\nframe.width 1280\nframe.height 1024\n" + keys)
	{
		grab = new firinggrabber(settings.get(), 0, tree.etc() + "modules/");
		grabber.reset(grab);
		sim().set_baud(9600);
		regparam.internal_emulation = 1;
		std::unique_ptr<viewtavo> made = make(K4199, K4199_VERSION, 0, [](viewtavo &v) {
			v.get_tavocmd().emulation_options = EMULATION_ALLOWED;
		});
		if (!made)
			return;
		view = made.get();
		view->m_apiversion = 4000;	// an application of the current interface
		device.reset(new zeloview(made.release()));
	}
	~emulated()
	{
		if (wait != nullptr) {
			ZELOMSG m = { ZELOMSG_ID_ZELOWAIT_CLOSE, 0, nullptr, 0, (intptr_t)wait };
			proxy.dispatch(&m);
		}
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
	// A property write through the device (as the module's own, which
	// needs no list of the ids an application sees).
	int32_t set(int32_t id, double value) { return device->set_propertyvalue(1, id, value, 0); }
	// Opened, buffers allocated and a wait handle on the device: empty,
	// or the step that failed.
	std::string ready(int source)
	{
		if (!device)
			return "no view";
		int32_t r = send(ZELOMSG_ID_ZELODEV_OPEN);
		if (r != 1)
			return "open " + std::to_string(r);
		if (view->get_internalemulation_mode() != 1)
			return "the emulation is off";
		r = set(ZELO_IDPROP_TRIGGERSOURCE, source);
		if (r != 1)
			return "TRIGGER SOURCE " + std::to_string(r);
		r = send(ZELOMSG_ID_ZELOBUF_ALLOC, 4);
		if (r != 1)
			return "alloc " + std::to_string(r);
		ZELOWAIT_OPEN open = {};
		open.size = sizeof(open);
		r = send(ZELOMSG_ID_ZELOWAIT_OPEN, 0, &open, sizeof(open));
		if (r != 1)
			return "wait " + std::to_string(r);
		wait = open.hwait;
		return "";
	}
	// One wait for a ready frame, with a minute as its safety net: the
	// event, or the wait's error.
	int32_t frameready()
	{
		ZELOWAIT_START rec = { (int32_t)sizeof(ZELOWAIT_START), 0, ZELOWAIT_CAPEVENT_FRAMEREADY, 60000 };
		ZELOMSG m = { ZELOMSG_ID_ZELOWAIT_START, 0, &rec, (int32_t)sizeof(rec), (intptr_t)wait };
		const int32_t r = proxy.dispatch(&m);
		return r == 1 ? rec.eventhappened : r;
	}
};

TEST(tavoemulation, the_emulation_runs_under_the_internal_trigger_only)
{
	struct row {
		int source;
		int running;
	} rows[] = {
		{ TRIGGERSOURCE_INTERNAL, 1 },
		{ TRIGGERSOURCE_EXTERNAL, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.source);
		emulated c("");
		ASSERT_EQ(c.ready(r.source), "");
		EXPECT_EQ(c.view->is_triggersource_internalemulation(), r.running);
		// The emulation mode itself stays on.
		EXPECT_EQ(c.view->get_internalemulation_mode(), 1);
	}
}

TEST(tavoemulation, every_frame_fires_the_next_from_the_emulation)
{
	// The camera's frames come every 5 ms with their V-valid edges, each
	// event carrying its frame's index: the start's own fire, then the
	// emulation thread's after every frame, the first and all later ones.
	emulated c("frame.period 5\n");
	ASSERT_EQ(c.ready(TRIGGERSOURCE_INTERNAL), "");
	ASSERT_EQ(c.send(ZELOMSG_ID_ZELOCAP_START, -1), 1);
	EXPECT_TRUE(c.grab->wait_fires(10)) << "fired " << c.grab->count();
	EXPECT_EQ(c.send(ZELOMSG_ID_ZELOCAP_STOP), 1);
}

TEST(tavoemulation, the_start_arms_the_lost_frame_timer_of_its_fire)
{
	// A camera whose next frame would come ten minutes on: the start's
	// fire brings none, and its lost-frame timer (the exposure, readout
	// and the settings' 100 ms) ends the wait with a lost frame.
	emulated c("frame.period 600000\n");
	ASSERT_EQ(c.ready(TRIGGERSOURCE_INTERNAL), "");
	ASSERT_EQ(c.send(ZELOMSG_ID_ZELOCAP_START, -1), 1);
	EXPECT_TRUE(c.grab->wait_fires(1));
	const double estimate = c.view->get_estimated_bufferfilled();
	EXPECT_GE(estimate, 0.1);
	EXPECT_LT(estimate, 60);
	EXPECT_EQ(c.frameready(), LOSTFRAME);
	EXPECT_EQ(c.send(ZELOMSG_ID_ZELOCAP_STOP), 1);
}

TEST(tavoemulation, a_grabber_that_makes_the_trigger_itself_runs_the_emulation)
{
	// A grabber whose GRABSPEC record says it makes the internal trigger
	// itself (its fourth word's bit 0x20000000): the trigger group gives
	// its interface trigger the repeating kind, and the device, running no
	// emulation of its own, fires nothing after the start's own fire,
	// frame after frame.
	emulated c("grabspec.3 536870912\nframe.period 5\n");
	ASSERT_EQ(c.ready(TRIGGERSOURCE_INTERNAL), "");
	EXPECT_EQ(c.view->is_support_internalemulation_selftrigger(), 1);
	const std::vector<std::string> &calls = c.grab->calls;
	EXPECT_NE(std::find(calls.begin(), calls.end(), "interfacetrigger 2"), calls.end());
	const int before = c.grab->count();
	ASSERT_EQ(c.send(ZELOMSG_ID_ZELOCAP_START, -1), 1);
	for (int i = 0; i < 10; i++)
		ASSERT_EQ(c.frameready(), ZELOWAIT_CAPEVENT_FRAMEREADY) << i;
	EXPECT_EQ(c.grab->count(), before + 1);
	EXPECT_EQ(c.send(ZELOMSG_ID_ZELOCAP_STOP), 1);
}

} // namespace
