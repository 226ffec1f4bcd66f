// The simulated grabber module driven through its grabproc, as the camera
// module drives a grabber module: module messages, the bridge, capture on the
// module's thread and the serial camera.
#include "grabbridge.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apitree.h"
#include "failingnew.h"
#include "grabsim_fill.h"
#include "streamcopy.h"
#include "widekernel.h"

namespace {

class GrabSim : public testing::Test
{
protected:
	void load(const std::string &config)
	{
		tree = new zelotest::ApiTree("grabsim");
		std::string lib = tree->addLibrary(GRABSIM_LIBRARY);
		section = tree->writeEtc("modules/grabsim.conf", config);
		dll = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
		ASSERT_NE(dll, nullptr) << dlerror();
		entry = reinterpret_cast<GRABPROC>(dlsym(dll, "grabproc"));
		ASSERT_NE(entry, nullptr);

		_grabmsg_init init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		init.id = GRABMSG_INITIALIZE;
		init.regpath = section.c_str();
		ASSERT_EQ(entry(nullptr, reinterpret_cast<_grabmsg *>(&init)), 1);
	}

	grabbridge *grabber(int index)
	{
		_grabmsg_hgrab h = { sizeof(h), GRABMSG_HGRAB, index, 0, nullptr, 0 };
		if (entry(nullptr, reinterpret_cast<_grabmsg *>(&h)) < 0)
			return nullptr;
		bridges.push_back(new grabbridge(entry, 0, h.handle));
		return bridges.back();
	}

	void TearDown() override { unload(); }

	// Uninitialises and unloads the module, so that load may come again.
	void unload()
	{
		for (grabbridge *b : bridges)
			delete b;
		bridges.clear();
		if (entry) {
			_grabmsg m = { 8, GRABMSG_UNINITIALIZE };
			entry(nullptr, &m);
		}
		entry = nullptr;
		if (dll)
			dlclose(dll);
		dll = nullptr;
		delete tree;
		tree = nullptr;
	}

	// The capture log that the settings name "capture.log": it sits beside
	// them.
	std::string capturelog() const { return section.substr(0, section.find_last_of('/') + 1) + "capture.log"; }

	zelotest::ApiTree *tree = nullptr;
	std::string section;
	void *dll = nullptr;
	GRABPROC entry = nullptr;
	std::vector<grabbridge *> bridges;
};

struct collector {
	std::mutex lock;
	std::condition_variable changed;
	std::vector<std::pair<int, int>> events;
	std::thread::id thread;

	static int callback(grabbase3 *, void *user, GRAB_CALLBACK_REASON reason, int32_t arg, void *)
	{
		auto *c = static_cast<collector *>(user);
		std::lock_guard<std::mutex> g(c->lock);
		c->events.push_back({ (int)reason, arg });
		c->thread = std::this_thread::get_id();
		c->changed.notify_all();
		return 0;
	}

	// Waits until `n` events arrived (bounded so a broken grabber fails the
	// test instead of hanging it).
	bool wait_for(size_t n)
	{
		std::unique_lock<std::mutex> l(lock);
		return changed.wait_for(l, std::chrono::seconds(10), [&] { return events.size() >= n; });
	}
};

// Opens `g`, has it report to `events` and allocates two buffers of 8 x 2
// pixels; false when a step fails.
bool ready_to_capture(grabbridge *g, collector &events)
{
	if (g == nullptr || g->open() != 1 || g->set_callback(collector::callback, &events) != 1)
		return false;
	GRABAREA a = {};
	a.width = 8;
	a.height = 2;
	return g->allocbuffer(a, 2, nullptr) == 1;
}

// Lines of the capture log at `path` that read `line`.
int logged(const std::string &path, const std::string &line)
{
	std::ifstream in(path);
	int n = 0;
	for (std::string l; std::getline(in, l);)
		n += l == line;
	return n;
}

// Waits until the capture log holds `line` `n` times; false after a safety
// limit that only ends a wait for a step that never comes.
bool wait_logged(const std::string &path, const std::string &line, int n = 1)
{
	for (int i = 0; i < 30000 && logged(path, line) < n; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	return logged(path, line) >= n;
}

// An allocation that fails inside a message answers no memory instead of
// ending the program; the module takes the next message as usual.
TEST_F(GrabSim, FailedAllocationInAMessageAnswersNoMemory)
{
	if (!failingnew::available)
		GTEST_SKIP() << "allocations cannot be made to fail under this sanitizer";
	load("grabsim.count 2\n");
	_grabmsg m = { 8, GRABMSG_UNINITIALIZE };
	ASSERT_EQ(entry(nullptr, &m), 1);
	_grabmsg_init init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	init.id = GRABMSG_INITIALIZE;
	init.regpath = section.c_str();
	failingnew::arm();
	const int32_t answer = entry(nullptr, reinterpret_cast<_grabmsg *>(&init));
	const long failed = failingnew::disarm();
	EXPECT_EQ(answer, graberr::nomemory);
	EXPECT_GT(failed, 0);
	EXPECT_EQ(entry(nullptr, &m), 1);
	ASSERT_EQ(entry(nullptr, reinterpret_cast<_grabmsg *>(&init)), 1);
	_grabmsg_long count = { 16, GRABMSG_GETLONG, GRABATTR_GRABBERCOUNT, 0 };
	EXPECT_EQ(entry(nullptr, reinterpret_cast<_grabmsg *>(&count)), 16);
	EXPECT_EQ(count.value, 2);
}

TEST_F(GrabSim, ModuleMessagesAndRejections)
{
	load("grabsim.count 2\ngrabber1.camera.type 2\n");
	_grabmsg_long count = { 16, GRABMSG_GETLONG, GRABATTR_GRABBERCOUNT, 0 };
	EXPECT_EQ(entry(nullptr, reinterpret_cast<_grabmsg *>(&count)), 16);
	EXPECT_EQ(count.value, 2);

	struct rejectcase {
		const char *what;
		_grabbase *handle;
		int32_t size, id, attribute;
		int answer;
	};
	grabbridge *g0 = grabber(0);
	ASSERT_NE(g0, nullptr);
	_grabbase *h = g0->get_handle();
	int stale = 0;
	const rejectcase cases[] = {
		{ "null-handle size 7", nullptr, 7, GRABMSG_GETLONG, GRABATTR_GRABBERCOUNT, graberr::badmessage },
		{ "grabber size 7", h, 7, GRABMSG_GETLONG, GRABATTR_SET_CAMERATYPE, graberr::badmessage },
		{ "count with another attribute", nullptr, 16, GRABMSG_GETLONG, 0x01000003, graberr::badmessage },
		{ "count too short", nullptr, 15, GRABMSG_GETLONG, GRABATTR_GRABBERCOUNT, graberr::badmessage },
		{ "unknown id", h, 16, 0x7777, 0, graberr::badmessage },
		{ "unknown attribute", h, 16, GRABMSG_GETLONG, 0x0100FFF2, graberr::badmessage },
		{ "stale handle", reinterpret_cast<_grabbase *>(&stale), 16, GRABMSG_GETLONG, GRABATTR_SET_CAMERATYPE, graberr::invalidhandle },
		{ "null handle, grabber id", nullptr, 16, GRABMSG_PUTLONG, GRABATTR_SET_CAMERATYPE, graberr::invalidhandle },
		{ "commport index 3", h, 16, GRABMSG_PUTLONG, GRABATTR_SET_COMMPORTINDEX, graberr::invalidparam },
		{ "cc2 not supported", h, 16, GRABMSG_GETLONG, GRABATTR_SUPPORT_CC2_ON_GRABBER, graberr::notsupport },
		{ "multi-grabber", nullptr, 48, GRABMSG_NEWGRABMULTI, 0, graberr::notsupport },
	};
	for (const rejectcase &c : cases) {
		uint8_t raw[64] = {};
		auto *m = reinterpret_cast<_grabmsg_long *>(raw);
		m->size = c.size;
		m->id = c.id;
		m->attribute = c.attribute;
		m->value = 3;
		EXPECT_EQ(entry(c.handle, reinterpret_cast<_grabmsg *>(raw)), c.answer) << c.what;
	}
	EXPECT_EQ(entry(nullptr, nullptr), graberr::badmessage);
	_grabmsg_logsink sink = { 24, GRABMSG_LOGSINK, nullptr, 0, 0 };
	EXPECT_EQ(entry(nullptr, reinterpret_cast<_grabmsg *>(&sink)), graberr::badmessage);
	sink.sink = &sink;
	EXPECT_EQ(entry(nullptr, reinterpret_cast<_grabmsg *>(&sink)), 24);
	sink.size = 23;
	EXPECT_EQ(entry(nullptr, reinterpret_cast<_grabmsg *>(&sink)), graberr::badmessage);

	_grabmsg_hgrab outside = { sizeof(outside), GRABMSG_HGRAB, 5, 0, nullptr, 0 };
	EXPECT_LT(entry(nullptr, reinterpret_cast<_grabmsg *>(&outside)), 0);
	grabbridge *g1 = grabber(1);
	ASSERT_NE(g1, nullptr);
	EXPECT_EQ(g1->get_cameratype(), 2);
	EXPECT_EQ(g0->get_cameratype(), 0);
}

TEST_F(GrabSim, ValuesCrossTheModuleBoundaryBothWays)
{
	load("");
	grabbridge *g = grabber(0);
	ASSERT_NE(g, nullptr);
	struct pair {
		const char *name;
		std::function<int(grabbase3 &)> set;
		std::function<int(grabbase3 &)> get;	// the value read back
		int setanswer, value;
	};
	const pair cases[] = {
		{ "camera type", [](grabbase3 &b) { return b.set_cameratype(0xD002); }, [](grabbase3 &b) { return b.get_cameratype(); }, 1, 0xD002 },
		{ "line footer", [](grabbase3 &b) { return b.set_embedded_linefooter(8); },
		  [](grabbase3 &b) { int v = 0; b.get_embedded_linefooter(v); return v; }, 1, 8 },
		{ "stream type", [](grabbase3 &b) { return b.set_streamtype(streamtype(0x0000E810)); },
		  [](grabbase3 &b) { streamtype st; b.get_streamtype(st); return (int)st.value; }, 1, 0xE810 },
		{ "recovery time", [](grabbase3 &b) { return b.set_recoverytime_for_recvcomm(300); },
		  [](grabbase3 &b) { int v = 0; b.get_recoverytime_for_recvcomm(v); return v; }, 1, 300 },
		{ "time-out", [](grabbase3 &b) { return b.settimeoutcomm(250); }, [](grabbase3 &b) { return b.settimeoutcomm(100); }, 1000, 250 },
		{ "open status", [](grabbase3 &b) { return b.set_openstatus(0); }, [](grabbase3 &b) { return b.is_channel_free(); }, 1, 1 },
		{ "trigger sync", [](grabbase3 &b) { return b.set_triggersyncmode(1); },
		  [](grabbase3 &b) { int v = 5; b.get_triggersyncmode(v); return v; }, graberr::notsupport, 0 },
		{ "bit depth", [](grabbase3 &b) { return b.set_bitdepth_alignment(1); }, [](grabbase3 &b) { return b.set_bitdepth_alignment(2); }, 1, graberr::notsupport },
		{ "initial commands", [](grabbase3 &b) { return b.start_sending_initialize_commands(); },
		  [](grabbase3 &b) { return b.finish_sending_initialize_commands(); }, 1, 1 },
	};
	for (const pair &c : cases) {
		EXPECT_EQ(c.set(*g), c.setanswer) << c.name;
		EXPECT_EQ(c.get(*g), c.value) << c.name;
	}
}

TEST_F(GrabSim, IdentityAndSettingsComeFromTheSection)
{
	load("camera.model C1234-10\ncamera.version 1.5%20beta\ngrabspec.0 268435458\ngrabspec.13 8\n"
	     "frame.streamtype 12300\n");
	grabbridge *g = grabber(0);
	ASSERT_NE(g, nullptr);
	char text[64];
	EXPECT_EQ(g->getstring(GRABSTR_MODEL, text, sizeof(text)), 8);
	EXPECT_STREQ(text, "C1234-10");
	EXPECT_GT(g->getstring(GRABSTR_CAMERAVERSION, text, sizeof(text)), 0);
	EXPECT_STREQ(text, "1.5 beta");
	EXPECT_GT(g->getstring(GRABSTR_CAMERAID, text, sizeof(text)), 0);
	EXPECT_STREQ(text, "COM1");
	GRABSPEC spec;
	EXPECT_EQ(g->get_grabspec(&spec, sizeof(spec)), 56);
	EXPECT_EQ(spec.word[0], 268435458u);
	EXPECT_EQ(spec.word[13], 8u);
	streamtype st;
	EXPECT_GE(g->get_streamtype(st), 0);
	EXPECT_EQ(st.value, 12300);
	EXPECT_EQ(g->get_support_callback(), 1);
}

TEST_F(GrabSim, SerialInquiryBusySilenceAndScript)
{
	load("camera.model C11440-22C\nserial.busy.count 2\nserial.silent.baud 38400\n"
	     "serial.cmd.0 ?RET%20VER%0D\nserial.ans.0 RET%20VER%201.00%0D\nserial.unknown E3%0D\n");
	grabbridge *g = grabber(0);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(g->open(), 1);
	char reply[128];

	EXPECT_EQ(g->settimeoutcomm(100), 1000);
	EXPECT_EQ(g->settimeoutcomm(200), 100);

	EXPECT_EQ(g->setupcomm("384,n,8,1"), 1);
	ASSERT_GE(g->lock_sendrecv(), 0);
	EXPECT_EQ(g->sendrecvcomm("?CAI T\r", reply, sizeof(reply)), 0);
	g->unlock_sendrecv();

	EXPECT_EQ(g->setupcomm("96,n,8,1"), 1);
	EXPECT_EQ(g->sendrecvcomm("?CAI T\r", reply, sizeof(reply)), 5);
	EXPECT_STREQ(reply, "E100\r");
	EXPECT_EQ(g->sendrecvcomm("?CAI T\r", reply, sizeof(reply)), 5);
	EXPECT_EQ(g->sendrecvcomm("?CAI T\r", reply, sizeof(reply)), 17);
	EXPECT_STREQ(reply, "CAI T C11440-22C\r");

	EXPECT_GT(g->sendrecvcomm("?RET VER\r", reply, sizeof(reply)), 0);
	EXPECT_STREQ(reply, "RET VER 1.00\r");
	EXPECT_GT(g->sendrecvcomm("?XYZ\r", reply, sizeof(reply)), 0);
	EXPECT_STREQ(reply, "E3\r");
	// A small reply buffer cuts the answer.
	EXPECT_EQ(g->sendrecvcomm("?CAI T\r", reply, 6), 5);
	EXPECT_STREQ(reply, "CAI T");
	EXPECT_EQ(g->close(0), 1);
}

TEST_F(GrabSim, CaptureDeliversPatternedFramesOnTheModuleThread)
{
	load("frame.period 1\nframe.streamtype 8\ncapture.log capture.log\n");
	grabbridge *g = grabber(0);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(g->open(), 1);
	ASSERT_EQ(g->set_streamtype(streamtype(8)), 1);
	collector c;
	ASSERT_EQ(g->set_callback(collector::callback, &c), 1);
	GRABAREA a = {};
	a.width = 16;
	a.height = 4;
	EXPECT_EQ(g->captureex(0), graberr::notready);
	ASSERT_EQ(g->allocbuffer(a, 4, &c), 1);
	EXPECT_EQ(g->is_capture_ready(), 1);
	ASSERT_EQ(g->captureex(3), 1);
	ASSERT_TRUE(c.wait_for(3));
	EXPECT_NE(c.thread, std::this_thread::get_id());
	{
		std::lock_guard<std::mutex> l(c.lock);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(c.events[i].first, GRAB_CALLBACK_FRAMEREADY);
			EXPECT_EQ(c.events[i].second, i);
		}
	}
	uint8_t frame[64] = {};
	ASSERT_EQ(g->copy_frame(frame, 16, 2, 0, 0, 16, 4, streamtype(8), 0, 0, nullptr), 1);
	for (int i = 0; i < 64; i++)
		ASSERT_EQ(frame[i], grabsim_pattern(2, i)) << i;
	EXPECT_EQ(g->confirm_frame(2), 1);

	EXPECT_EQ(g->idle(), 1);
	EXPECT_EQ(g->wait_idle(), 1);
	EXPECT_EQ(g->is_busy(), 0);
	EXPECT_EQ(g->releasebuffer(), 1);

	// Buffers released while the capture still runs: the capture thread ends
	// with them, so nothing writes freed frames or reports them afterwards.
	ASSERT_EQ(g->allocbuffer(a, 4, &c), 1);
	ASSERT_EQ(g->captureex(0), 1);
	ASSERT_TRUE(c.wait_for(6));
	EXPECT_EQ(g->releasebuffer(), 1);
	// The thread had ended (after its last report) when the release
	// returned: the first capture's end and this one's are in the log.
	EXPECT_EQ(logged(capturelog(), "end"), 2);
	EXPECT_EQ(g->close(0), 1);
}

TEST_F(GrabSim, CaptureIntoAttachedFrames)
{
	load("frame.period 1\nframe.streamtype 8\n");
	grabbridge *g = grabber(0);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(g->open(), 1);
	collector c;
	ASSERT_EQ(g->set_callback(collector::callback, &c), 1);
	uint8_t f0[32] = {}, f1[32] = {};
	void *frames[2] = { f0, f1 };
	GRABAREA a = {};
	a.width = 8;
	a.height = 4;
	EXPECT_EQ(g->attachbuffer(a, nullptr, 2, nullptr), graberr::badmessage);
	ASSERT_EQ(g->attachbuffer(a, frames, 2, &c), 1);
	ASSERT_EQ(g->captureex(2), 1);
	ASSERT_TRUE(c.wait_for(2));
	EXPECT_EQ(g->idle(), 1);
	EXPECT_EQ(g->wait_idle(), 1);
	for (int i = 0; i < 32; i++) {
		ASSERT_EQ(f0[i], grabsim_pattern(0, i)) << i;
		ASSERT_EQ(f1[i], grabsim_pattern(1, i)) << i;
	}
	EXPECT_EQ(g->releasebuffer(), 1);
	EXPECT_EQ(g->close(0), 1);
}

// A set-up reports only the events its callback support announces: V-valid
// begins (frame.vvalid) need bit 0x2, which the Camera Link grabber's byte 3
// gives by the camera type (not for type 0xD003), refreshing notices
// (inject.refresh) the notices of callback.refresh. Any other set-up is
// refused at its capture start. A line-scan stream (readout group 4 or 5)
// has no V-valid begins, as the Camera Link grabber asks for none: its
// frames come with their ends alone, whatever the support.
TEST_F(GrabSim, CaptureReportsOnlyWhatItsCallbackSupportAnnounces)
{
	const struct {
		const char *keys;
		int32_t stream;	// the stream type the view sets (0: none)
		int support;	// get_support_callback's answer
		int started;	// captureex's answer
		int reason;	// a reason that arrives once started (0: frames alone)
		int absent;	// a reason that never arrives (0: none looked for)
	} cases[] = {
		{ "", 0, 1, 1, 0, 0 },
		{ "frame.vvalid 1\n", 0, 1, graberr::invalidparam, 0, 0 },
		{ "frame.vvalid 1\ncallback.support 3\n", 0, 3, 1, GRAB_CALLBACK_VVALID_BEGIN, 0 },
		{ "frame.vvalid 1\ncallback.support 3\ncamera.type 16\n", 0, 3, 1, GRAB_CALLBACK_VVALID_BEGIN, 0 },
		{ "frame.vvalid 1\ncallback.support 3\ncamera.type 53251\n", 0, 1, graberr::invalidparam, 0, 0 },
		{ "inject.refresh 1\n", 0, 1, graberr::invalidparam, 0, 0 },
		{ "inject.refresh 1\ncallback.refresh 1\n", 0, 0x30001, 1, GRAB_CALLBACK_REFRESHING, 0 },
		{ "frame.vvalid 1\ncallback.support 3\n", 0x4000000E, 3, 1, GRAB_CALLBACK_VVALID_END,
		  GRAB_CALLBACK_VVALID_BEGIN },
		{ "frame.vvalid 1\n", 0x50000010, 1, 1, GRAB_CALLBACK_VVALID_END, GRAB_CALLBACK_VVALID_BEGIN },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.keys) + " stream " + std::to_string(c.stream));
		load(std::string("frame.period 1\n") + c.keys);
		grabbridge *g = grabber(0);
		collector events;
		ASSERT_TRUE(ready_to_capture(g, events));
		if (c.stream != 0) {
			ASSERT_EQ(g->set_streamtype(streamtype(c.stream)), 1);
		}
		EXPECT_EQ(g->get_support_callback(), c.support);
		ASSERT_EQ(g->captureex(2), c.started);
		if (c.started == 1) {
			ASSERT_TRUE(events.wait_for(2));
			EXPECT_EQ(g->idle(), 1);
			EXPECT_EQ(g->wait_idle(), 1);
			std::lock_guard<std::mutex> l(events.lock);
			bool arrived = false, absent = false;
			for (const auto &e : events.events) {
				arrived = arrived || e.first == c.reason;
				absent = absent || (c.absent != 0 && e.first == c.absent);
			}
			EXPECT_EQ(arrived, c.reason != 0);
			EXPECT_FALSE(absent);
		}
		EXPECT_EQ(g->releasebuffer(), 1);
		EXPECT_EQ(g->close(0), 1);
		unload();
	}
}

TEST_F(GrabSim, InjectedReasonsArriveInOrder)
{
	load("frame.period 1\ninject.lostframe 2\ninject.timeout 3\ninject.refresh 3\ninject.disconnect 4\ndelayed.idle 1\n"
	     "callback.refresh 1\ncapture.log capture.log\n");
	grabbridge *g = grabber(0);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(g->open(), 1);
	collector c;
	ASSERT_EQ(g->set_callback(collector::callback, &c), 1);
	GRABAREA a = {};
	a.width = 8;
	a.height = 2;
	ASSERT_EQ(g->allocbuffer(a, 2, nullptr), 1);
	ASSERT_EQ(g->captureex(0), 1);
	ASSERT_TRUE(c.wait_for(7));
	const std::pair<int, int> expected[] = {
		{ GRAB_CALLBACK_FRAMEREADY, 0 }, { GRAB_CALLBACK_LOSTFRAME, 0 }, { GRAB_CALLBACK_FRAMEREADY, 1 },
		{ GRAB_CALLBACK_TIMEOUT, 0 }, { GRAB_CALLBACK_REFRESHING, 0 }, { GRAB_CALLBACK_FRAMEREADY, 2 },
		{ GRAB_CALLBACK_DISCONNECTED, 0 },
	};
	{
		std::lock_guard<std::mutex> l(c.lock);
		ASSERT_GE(c.events.size(), 7u);
		for (size_t i = 0; i < 7; i++)
			EXPECT_EQ(c.events[i], expected[i]) << i;
	}

	// The abort with delayed idle gives its two events, on the caller's
	// thread, once for the stop: the wait after idle aborts nothing more.
	{
		std::lock_guard<std::mutex> l(c.lock);
		c.events.clear();
	}
	EXPECT_EQ(g->idle(), 1);
	EXPECT_EQ(g->wait_idle(), 1);
	EXPECT_EQ(g->wait_idle(), 1);
	{
		std::lock_guard<std::mutex> l(c.lock);
		ASSERT_EQ(c.events.size(), 2u);
		EXPECT_EQ(c.events[0].first, GRAB_CALLBACK_ABORTCAPTURE);
		EXPECT_EQ(c.events[1].first, GRAB_CALLBACK_DELAYEDIDLE);
		EXPECT_EQ(c.thread, std::this_thread::get_id());
		c.events.clear();
	}

	// After the last close no callback arrives, even when capture restarts.
	EXPECT_EQ(g->close(0), 1);
	ASSERT_EQ(g->open(), 1);
	ASSERT_EQ(g->allocbuffer(a, 2, nullptr), 1);
	const int ends = logged(capturelog(), "end");
	ASSERT_EQ(g->captureex(2), 1);
	// The snap of two frames ran to its end, its reports going nowhere.
	ASSERT_TRUE(wait_logged(capturelog(), "end", ends + 1));
	g->idle();
	g->wait_idle();
	std::lock_guard<std::mutex> l(c.lock);
	EXPECT_TRUE(c.events.empty());
}

// Frames come frame.period apart, or, with frame.followtrigger, at the
// trigger interval a view sets (as a TAVO view sets its internal frame
// interval) once it has set one, a new interval taking over in a running
// capture. The capture log names the period the capture thread keeps to
// when it starts and when it changes.
TEST_F(GrabSim, FramesComeAtTheTriggerIntervalWhenTheyFollowIt)
{
	const struct {
		const char *settings;
		double interval; // set before the capture; 0: none
		const char *first;
		double next; // set during the capture
		const char *then;
	} cases[] = {
		{ "frame.followtrigger 1\n", 0.004, "period 0.004", 0.003, "period 0.003" },
		{ "frame.followtrigger 1\n", 0, "period 0.002", 0.003, "period 0.003" },
		{ "", 0.004, "period 0.002", 0.003, nullptr },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(std::string(k.settings) + std::to_string(k.interval));
		unload();
		load(std::string("frame.period 2\nframe.streamtype 8\ncapture.log capture.log\n") + k.settings);
		grabbridge *g = grabber(0);
		collector c;
		ASSERT_TRUE(ready_to_capture(g, c));
		if (k.interval > 0) {
			ASSERT_EQ(g->set_triggerinterval(k.interval), 1);
		}
		ASSERT_EQ(g->captureex(0), 1);
		EXPECT_TRUE(wait_logged(capturelog(), k.first));
		ASSERT_EQ(g->set_triggerinterval(k.next), 1);
		if (k.then != nullptr) {
			EXPECT_TRUE(wait_logged(capturelog(), k.then));
		} else {
			// Frames after the new interval came: the period stayed.
			size_t seen = 0;
			{
				std::lock_guard<std::mutex> l(c.lock);
				seen = c.events.size();
			}
			ASSERT_TRUE(c.wait_for(seen + 3));
		}
		EXPECT_EQ(g->idle(), 1);
		EXPECT_EQ(g->wait_idle(), 1);
		// Only the periods named above were kept to.
		std::ifstream in(capturelog());
		for (std::string l; std::getline(in, l);) {
			if (l.rfind("period ", 0) == 0) {
				EXPECT_TRUE(l == k.first || (k.then != nullptr && l == k.then)) << l;
			}
		}
		EXPECT_EQ(g->releasebuffer(), 1);
		EXPECT_EQ(g->close(0), 1);
	}
}

// The simulator writes frames from a cached block of one period: every byte
// of any size and frame number is the pattern's, and nothing outside the
// frame is written; with ordinary stores and streamed (every build of the
// streaming loops), into frames at odd addresses too.
TEST(GrabSimPattern, FillWritesThePatternAndNothingBeyond)
{
	const int64_t sizes[] = { 0, 1, 255, 256, 4095, 4096, 4097, 3 * 4096 + 300 };
	const int frames[] = { 0, 1, 19, 256, 1001 };
	const int64_t threshold = streamcopy_threshold();
	const int cap = widekernel_get_cap();
	for (int level = WIDEKERNEL_BASELINE; level <= WIDEKERNEL_WIDEST; level++) {
		if (!widekernel_runs(level))
			continue;
		widekernel_cap(level);
		for (int64_t streaming : { (int64_t)0, (int64_t)STREAMCOPY_NEVER }) {
			streamcopy_set_threshold(streaming);
			for (int64_t size : sizes) {
				for (int n : frames) {
					const size_t at = (size_t)(n & 7);
					std::vector<uint8_t> buffer((size_t)size + 64, 0xA5);
					grabsim_fill(buffer.data() + at, size, n);
					int wrong = 0;
					for (int64_t i = 0; i < size; i++)
						wrong += buffer[at + (size_t)i] != grabsim_pattern(n, i);
					EXPECT_EQ(wrong, 0) << "size " << size << " frame " << n << " level " << level;
					for (size_t i = 0; i < buffer.size(); i++) {
						if (i < at || i >= at + (size_t)size) {
							ASSERT_EQ(buffer[i], 0xA5) << "size " << size << " frame " << n << " byte " << i;
						}
					}
				}
			}
		}
	}
	widekernel_cap(cap);
	streamcopy_set_threshold(threshold);
}

// In blocking mode the capture runs at most "frame.blocking" frames ahead of
// the reader's confirms, so no buffer is refilled before it was read; a stop
// ends a capture that waits for the reader.
TEST_F(GrabSim, BlockingCaptureWaitsForTheReader)
{
	load("frame.period 0\nframe.blocking 2\nframe.streamtype 8\ncapture.log capture.log\n");
	grabbridge *g = grabber(0);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(g->open(), 1);
	collector c;
	ASSERT_EQ(g->set_callback(collector::callback, &c), 1);
	GRABAREA a = {};
	a.width = 16;
	a.height = 4;
	ASSERT_EQ(g->allocbuffer(a, 4, &c), 1);
	ASSERT_EQ(g->captureex(0), 1);
	auto count = [&c] {
		std::lock_guard<std::mutex> l(c.lock);
		return c.events.size();
	};
	// Two frames ahead of the reader, frame 2 waits for the confirm of
	// frame 0 (the wait has no time-out: a reader slower than any
	// patience, on a loaded machine or under a sanitizer, holds it back).
	ASSERT_TRUE(wait_logged(capturelog(), "wait 0"));
	EXPECT_EQ(count(), 2u);

	// Each confirm lets one more frame in, and the next waits.
	EXPECT_EQ(g->confirm_frame(0), 1);
	ASSERT_TRUE(wait_logged(capturelog(), "wait 1"));
	EXPECT_EQ(count(), 3u);
	EXPECT_EQ(g->confirm_frame(1), 1);
	ASSERT_TRUE(wait_logged(capturelog(), "wait 2"));
	EXPECT_EQ(count(), 4u);
	uint8_t frame[64] = {};
	ASSERT_EQ(g->copy_frame(frame, 16, 3, 0, 0, 16, 4, streamtype(8), 0, 0, nullptr), 1);
	for (int i = 0; i < 64; i++)
		ASSERT_EQ(frame[i], grabsim_pattern(3, i)) << i;

	EXPECT_EQ(g->idle(), 1);
	EXPECT_EQ(g->wait_idle(), 1);
	EXPECT_EQ(g->is_busy(), 0);
	EXPECT_EQ(g->releasebuffer(), 1);
	EXPECT_EQ(g->close(0), 1);
	{
		std::lock_guard<std::mutex> l(c.lock);
		for (size_t i = 0; i < c.events.size(); i++) {
			if (c.events[i].first == GRAB_CALLBACK_FRAMEREADY) {
				EXPECT_EQ(c.events[i].second, (int)i);
			}
		}
	}
}

// Frames from the copy workers' split size on are copied in parts on
// several threads: many frames in a row, each read while the capture writes
// the next, come out whole and in order, into contiguous rows (copied in
// blocks) and into rows with gaps (copied in bands of rows).
TEST_F(GrabSim, LargeFramesCopiedInPartsComeOutWholeAndInOrder)
{
	load("frame.period 0\nframe.blocking 2\nframe.streamtype 8\n");
	grabbridge *g = grabber(0);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(g->open(), 1);
	collector c;
	ASSERT_EQ(g->set_callback(collector::callback, &c), 1);
	const int W = 2048, H = 2048; // 4 MiB of 8-bit samples
	GRABAREA a = {};
	a.width = W;
	a.height = H;
	ASSERT_EQ(g->allocbuffer(a, 3, &c), 1);
	ASSERT_EQ(g->captureex(0), 1);
	std::vector<uint8_t> want((size_t)W * H), frame;
	for (int n = 0; n < 12; n++) {
		ASSERT_TRUE(c.wait_for((size_t)n + 1));
		{
			std::lock_guard<std::mutex> l(c.lock);
			ASSERT_EQ(c.events[(size_t)n].first, GRAB_CALLBACK_FRAMEREADY);
			ASSERT_EQ(c.events[(size_t)n].second, n);
		}
		const int step = n & 1 ? W + 13 : W;
		frame.assign((size_t)step * H, 0xA5);
		ASSERT_EQ(g->copy_frame(frame.data(), step, n, 0, 0, W, H, streamtype(8), 0, 0, nullptr), 1);
		grabsim_fill(want.data(), (int64_t)want.size(), n);
		for (int r = 0; r < H; r++) {
			ASSERT_EQ(0, memcmp(&frame[(size_t)r * step], &want[(size_t)r * W], W)) << "frame " << n << " row " << r;
			for (int i = W; i < step; i++)
				ASSERT_EQ(0xA5, frame[(size_t)r * step + i]) << "frame " << n << " row " << r;
		}
		EXPECT_EQ(g->confirm_frame(n), 1);
	}
	EXPECT_EQ(g->idle(), 1);
	EXPECT_EQ(g->wait_idle(), 1);
	EXPECT_EQ(g->releasebuffer(), 1);
	EXPECT_EQ(g->close(0), 1);
}

} // namespace
