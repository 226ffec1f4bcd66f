// The Phoenix grabber's capture over the simulated board: the buffers handed
// to the library, blocking and continuous acquisition, events turned into
// callback reasons, suspended and lost frames, the restart after missing
// frames, stamps of bundled frames, failures of the start and the software
// trigger, and start and stop racing the event thread.
#include "phxtest.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framebuffer.h"

using namespace phxtest;

namespace {

struct callbacks
{
	std::mutex lock;
	std::condition_variable changed;
	std::vector<std::pair<int, int>> seen;

	static int record(grabbase3 *, void *user, GRAB_CALLBACK_REASON reason, int32_t arg, void *)
	{
		callbacks *c = static_cast<callbacks *>(user);
		std::lock_guard<std::mutex> g(c->lock);
		c->seen.emplace_back((int)reason, arg);
		c->changed.notify_all();
		return 0;
	}
	// Waits until `reason` was reported since the last take; false when it
	// was not within the bound, which only ends a wait for a report that
	// never comes.
	bool wait_for(int reason)
	{
		std::unique_lock<std::mutex> l(lock);
		return changed.wait_for(l, std::chrono::seconds(30), [&] {
			return std::any_of(seen.begin(), seen.end(),
					   [&](const std::pair<int, int> &e) { return e.first == reason; });
		});
	}
	std::vector<std::pair<int, int>> take()
	{
		std::lock_guard<std::mutex> g(lock);
		std::vector<std::pair<int, int>> out;
		out.swap(seen);
		return out;
	}
};

class Capture : public PhoenixTest
{
protected:
	// A one-channel Camera Link board whose frames come only when asked.
	static std::string camlink() { return clboard(1, "AS-PHX-D24CL-PE1").channel(1, "frame.period -1\n").text; }

	// A CoaXPress board with one camera, whose frames come only when asked.
	static std::string coaxpress()
	{
		return cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B)
			.channel(1, cxpchannel(1, "frame.period -1\n"))
			.text;
	}

	// The Camera Link board (or `board`) ready to capture.
	grabber_phoenix *ready(const std::string &board = std::string(), int frames = 3, int width = 64, int height = 8)
	{
		const std::string boards = board.empty() ? camlink() : board;
		EXPECT_EQ(start(boards), 1);
		grabber_phoenix *g = grabber(0);
		EXPECT_EQ(g->open(), 1);
		g->set_streamtype(streamtype(16));
		g->set_callback(callbacks::record, &cb);
		GRABAREA area = {};
		area.width = width;
		area.height = height;
		area.st = streamtype(16);
		EXPECT_EQ(g->allocbuffer(area, frames, nullptr), 1);
		return g;
	}

	// A FireBird board: no blocking, line stamps in stream buffer objects.
	static std::string firebird(const std::string &channel = "frame.period -1\n")
	{
		return boardtext(1, "Model=AS-FBD-1XCLD-2PE4%0A", 0x480, 0x020B00, 0x070600, 0x020B00, "1xCLD: Dual Base")
			.channel(1, channel)
			.text;
	}

	// The FireBird board ready to capture, with stamp slots for its three
	// frames (the grabber keeps the table of slots, not a copy).
	grabber_phoenix *ready_stamping()
	{
		grabber_phoenix *g = ready(firebird());
		for (int i = 0; i < 3; i++)
			stampslots[i] = stampbytes[i].data();
		EXPECT_EQ(g->attach_footerbuffer(stampslots, 3, 2, 8), 1);
		return g;
	}

	// Stops the grabber, if there is one, and closes it with its buffers.
	void close_grabber()
	{
		if (grabber_phoenix *g = grabber(0)) {
			g->idle();
			g->wait_idle();
			g->releasebuffer();
			g->close(1);
		}
	}

	// Closes the grabber of the case before and starts the module and the
	// simulated library afresh, for the next case of a table.
	void afresh()
	{
		close_grabber();
		module.reset();
		phxsim_reset();
	}

	void TearDown() override
	{
		close_grabber();
		PhoenixTest::TearDown();
	}

	callbacks cb;
	std::vector<std::vector<uint8_t>> stampbytes = std::vector<std::vector<uint8_t>>(3, std::vector<uint8_t>(8, 0));
	void *stampslots[3] = {};
};

TEST_F(Capture, BuffersGoToTheLibraryAsIndexedPairs)
{
	grabber_phoenix *g = ready();
	const std::vector<phxsim_call> sets = calls("ParameterSet");
	std::string detail;
	for (const phxsim_call &c : sets) {
		if ((c.what & ~3u) == PHX_DST_PTRS_VIRT)
			detail = c.detail;
	}
	char expected[256];
	snprintf(expected, sizeof(expected), "{%p,1},{%p,2},{%p,3},{%p,0}", g->m_framebuffer->lock(0),
		 g->m_framebuffer->lock(1), g->m_framebuffer->lock(2), (void *)nullptr);
	EXPECT_EQ(detail, expected);
	EXPECT_EQ(param(PHX_ACQ_NUM_IMAGES), 3u);
	EXPECT_EQ(param(PHX_DST_PTR_TYPE), (uint32_t)PHX_DST_PTR_USER_VIRT);
	EXPECT_EQ(param(PHX_BUF_DST_XLENGTH), 128u);
	EXPECT_EQ(param(PHX_BUF_DST_YLENGTH), 8u);

	g->releasebuffer();
	EXPECT_EQ(param(PHX_DST_PTR_TYPE), (uint32_t)PHX_DST_PTR_INTERNAL);
	EXPECT_EQ(param(PHX_ACQ_NUM_IMAGES), 1u);
}

TEST_F(Capture, BlockingAndContinuousByFrameCount)
{
	grabber_phoenix *g = ready();
	const struct {
		int frames;
		uint32_t on;
	} cases[] = {
		{ -1, (uint32_t)PHX_ENABLE },
		{ 0, (uint32_t)PHX_DISABLE },
		{ 3, (uint32_t)PHX_DISABLE },
		{ 4, (uint32_t)PHX_ENABLE },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.frames);
		ASSERT_EQ(g->captureex(c.frames), 1);
		EXPECT_EQ(param(PHX_ACQ_BLOCKING), c.on);
		EXPECT_EQ(param(PHX_ACQ_CONTINUOUS), c.on);
		EXPECT_EQ(g->is_required_delayed_idle(), c.on == (uint32_t)PHX_ENABLE ? 0 : 1);
		g->idle();
		g->wait_idle();
	}
}

TEST_F(Capture, EventsBecomeCallbackReasons)
{
	grabber_phoenix *g = ready();
	ASSERT_EQ(g->captureex(-1), 1);
	cb.take();
	ASSERT_EQ(phxsim_raise(1, 1, PHX_INTRPT_FRAME_START, 2000), 1);
	EXPECT_EQ(cb.take(), (std::vector<std::pair<int, int>>{ { GRAB_CALLBACK_VVALID_BEGIN, 0 } }));
	ASSERT_EQ(phxsim_raise(1, 1, PHX_INTRPT_BUFFER_READY, 2000), 1);
	EXPECT_EQ(cb.take(), (std::vector<std::pair<int, int>>{ { GRAB_CALLBACK_VVALID_END, 0 }, { GRAB_CALLBACK_FRAMEREADY, 0 } }));
	// The other hooks report their reasons.
	ASSERT_EQ(phxsim_raise(1, 1, PHX_INTRPT_TIMEOUT, 2000), 1);
	EXPECT_EQ(cb.take(), (std::vector<std::pair<int, int>>{ { GRAB_CALLBACK_TIMEOUT, 0 } }));
	ASSERT_EQ(phxsim_raise(1, 1, PHX_INTRPT_FRAME_START | PHX_INTRPT_FRAME_END | PHX_INTRPT_BUFFER_READY, 2000), 1);
	EXPECT_EQ(cb.take(), (std::vector<std::pair<int, int>>{
				     { GRAB_CALLBACK_VVALID_BEGIN, 1 }, { GRAB_CALLBACK_VVALID_END, 0 }, { GRAB_CALLBACK_FRAMEREADY, 1 } }));

	// While suspended a ready buffer is given back, nothing reported.
	g->suspend_capture(0);
	phxsim_clear_calls();
	ASSERT_EQ(phxsim_raise(1, 1, PHX_INTRPT_BUFFER_READY, 2000), 1);
	EXPECT_TRUE(cb.take().empty());
	bool released = false;
	for (const phxsim_call &c : calls("Acquire"))
		released = released || c.what == (uint32_t)PHX_BUFFER_RELEASE;
	EXPECT_TRUE(released);
	g->resume_capture();

	// Not capturing: nothing.
	g->idle();
	g->wait_idle();
	cb.take();
	phxsim_raise(1, 1, PHX_INTRPT_FRAME_START | PHX_INTRPT_BUFFER_READY, 2000);
	for (const auto &s : cb.take())
		EXPECT_NE(s.first, (int)GRAB_CALLBACK_FRAMEREADY);
}

// A trigger period change between a software trigger and its frame drops
// that frame as lost.
TEST_F(Capture, PeriodChangeAfterTriggerLosesTheFrame)
{
	grabber_phoenix *g = ready();
	ASSERT_EQ(g->captureex(-1), 1);
	cb.take();
	ASSERT_EQ(g->firetrigger(0), 1);
	EXPECT_EQ(g->get_fire_state(), 1);
	ASSERT_EQ(g->set_triggerperiod(0.001), 1);
	EXPECT_EQ(g->get_fire_state(), 2);
	ASSERT_EQ(phxsim_raise(1, 1, PHX_INTRPT_FRAME_START, 2000), 1);
	EXPECT_EQ(g->get_fire_state(), 3);
	ASSERT_EQ(phxsim_raise(1, 1, PHX_INTRPT_BUFFER_READY, 2000), 1);
	EXPECT_EQ(cb.take(), (std::vector<std::pair<int, int>>{ { GRAB_CALLBACK_LOSTFRAME, 0 } }));
	EXPECT_EQ(g->get_fire_state(), 0);

	// Without a period change the triggered frame is delivered.
	ASSERT_EQ(g->firetrigger(0), 1);
	ASSERT_EQ(phxsim_raise(1, 1, PHX_INTRPT_FRAME_START | PHX_INTRPT_BUFFER_READY, 2000), 1);
	EXPECT_EQ(cb.take(), (std::vector<std::pair<int, int>>{
				     { GRAB_CALLBACK_VVALID_BEGIN, 0 }, { GRAB_CALLBACK_VVALID_END, 0 }, { GRAB_CALLBACK_FRAMEREADY, 0 } }));
}

// A frame whose end never came makes the abort restart the channel on the
// first buffer for a moment, then hand all buffers back.
TEST_F(Capture, MissingFrameAbortRestartsOnOneBuffer)
{
	grabber_phoenix *g = ready(std::string(), 10);
	phxsim_fault(1, 1, PHXSIM_FAULT_DROP_FRAMEEND, 0, 0, 1);
	ASSERT_EQ(g->captureex(-1), 1);
	ASSERT_EQ(phxsim_emit(1, 1, 1, 5000), 1);
	EXPECT_EQ(g->check_missingframe_trouble(), 1);
	phxsim_clear_calls();
	g->idle();

	std::vector<uint32_t> handed;
	bool started = false;
	int startsbetween = 0;
	for (const phxsim_call &c : calls()) {
		if (strcmp(c.function, "ParameterSet") == 0 && (c.what & ~3u) == PHX_DST_PTRS_VIRT)
			handed.push_back(c.value);
		if (strcmp(c.function, "Acquire") == 0 && c.what == (uint32_t)PHX_START) {
			started = true;
			startsbetween += handed.size() == 1 ? 1 : 0;
		}
	}
	EXPECT_EQ(handed, (std::vector<uint32_t>{ 1, 10 }));
	EXPECT_TRUE(started);
	EXPECT_EQ(startsbetween, 1);
	EXPECT_GE(clock.slept.load(), 30);
	void *addresses[10];
	EXPECT_EQ(g->get_channel()->get_userbuffer(addresses, 10), 10);
	EXPECT_EQ(addresses[9], g->m_framebuffer->lock(9));

	// Without trouble no restart.
	ASSERT_EQ(g->captureex(-1), 1);
	ASSERT_EQ(phxsim_emit(1, 1, 1, 5000), 1);
	phxsim_clear_calls();
	g->idle();
	for (const phxsim_call &c : calls("ParameterSet"))
		EXPECT_NE(c.what & ~3u, (uint32_t)PHX_DST_PTRS_VIRT);
}

// Bundles of 4 frames per buffer: buffer 2 fills stamp slots 8 to 11, each
// at its frame's first line.
TEST_F(Capture, BundleStampsFillTheirSlots)
{
	ASSERT_EQ(start(firebird("frame.period -1\nstamp.line 1000000\n")), 1);
	grabber_phoenix *g = grabber(0);
	ASSERT_EQ(g->open(), 1);
	ASSERT_EQ(g->is_support_timestamp(), 1);
	g->set_streamtype(streamtype(16));
	GRABAREA area = {};
	area.width = 16;
	area.height = 16;
	area.bundlelines = 4;
	area.bundlerowbytes = 32;
	area.st = streamtype(16);
	ASSERT_EQ(g->allocbuffer(area, 3, nullptr), 1);
	std::vector<std::vector<uint8_t>> entries(16, std::vector<uint8_t>(8, 0));
	void *slots[16];
	for (int i = 0; i < 16; i++)
		slots[i] = entries[i].data();
	ASSERT_EQ(g->attach_footerbuffer(slots, 16, 2, 8), 1);
	ASSERT_EQ(g->captureex(-1), 1);
	ASSERT_EQ(phxsim_emit(1, 1, 1, 5000), 1);

	int rowbytes = 0;
	void *frame = g->lock_capture_buffer(2, rowbytes);
	ASSERT_NE(frame, nullptr);
	EXPECT_EQ(frame, g->m_framebuffer->lock(0));
	EXPECT_EQ(rowbytes, 32);
	g->unlock_capture_buffer();

	auto usec = [&](int i) {
		uint32_t sec = 0;
		int32_t us = 0;
		memcpy(&sec, entries[i].data(), 4);
		memcpy(&us, entries[i].data() + 4, 4);
		return (int64_t)sec * 1000000 + us;
	};
	for (int i = 0; i < 16; i++) {
		if (i >= 8 && i < 12)
			EXPECT_NE(usec(i), 0) << i;
		else
			EXPECT_EQ(usec(i), 0) << i;
	}
	// Frame k of the bundle starts at line 4k: 4 ms apart.
	for (int i = 9; i < 12; i++)
		EXPECT_EQ(usec(i) - usec(i - 1), 4000) << i;
}

// The line stamps are bounded by the buffer's rows, which the grabber reads
// once and again after each parameter write: a capture of one-frame
// bundles (4 rows) and then one of four-frame bundles (16 rows) stamps
// every frame of the second at its first line.
TEST_F(Capture, BundleStampsFollowTheRowsOfANewGeometry)
{
	ASSERT_EQ(start(firebird("frame.period -1\nstamp.line 1000000\n")), 1);
	grabber_phoenix *g = grabber(0);
	ASSERT_EQ(g->open(), 1);
	ASSERT_EQ(g->is_support_timestamp(), 1);
	g->set_streamtype(streamtype(16));
	std::vector<std::vector<uint8_t>> entries(16, std::vector<uint8_t>(8, 0));
	void *slots[16];
	for (int i = 0; i < 16; i++)
		slots[i] = entries[i].data();
	auto usec = [&](int i) {
		uint32_t sec = 0;
		int32_t us = 0;
		memcpy(&sec, entries[i].data(), 4);
		memcpy(&us, entries[i].data() + 4, 4);
		return (int64_t)sec * 1000000 + us;
	};
	for (const int height : { 4, 16 }) {
		SCOPED_TRACE(height);
		for (auto &e : entries)
			std::fill(e.begin(), e.end(), 0);
		GRABAREA area = {};
		area.width = 16;
		area.height = height;
		area.bundlelines = 4;
		area.bundlerowbytes = 32;
		area.st = streamtype(16);
		ASSERT_EQ(g->allocbuffer(area, 3, nullptr), 1);
		ASSERT_EQ(g->attach_footerbuffer(slots, 16, 2, 8), 1);
		ASSERT_EQ(g->captureex(-1), 1);
		ASSERT_EQ(phxsim_emit(1, 1, 1, 5000), 1);
		int rowbytes = 0;
		ASSERT_NE(g->lock_capture_buffer(2, rowbytes), nullptr);
		g->unlock_capture_buffer();
		const int frames = height / 4;
		for (int i = 0; i < 16; i++) {
			if (i >= 2 * frames && i < 3 * frames)
				EXPECT_NE(usec(i), 0) << i;
			else
				EXPECT_EQ(usec(i), 0) << i;
		}
		g->idle();
		g->wait_idle();
		g->releasebuffer();
	}
}

// With bit 1 of "phxlog.enable" each capture start saves the channel's
// camera configuration beside the log file, named by the start's tick and
// the channel: a log file in the home folder ("~") and no log file name
// (the board configuration file's folder) as well.
TEST_F(Capture, ConfigurationDumpsGoBesideTheLog)
{
	const char *home = getenv("HOME");
	const std::string oldhome = home ? home : "";
	setenv("HOME", (tree.root() + "/home").c_str(), 1);
	for (const char *folder : { "/logs", "/home", "/home/logs", "/api/etc/aslphx" })
		mkdir((tree.root() + folder).c_str(), 0755);
	const struct {
		const char *output;
		std::string folder;
	} cases[] = {
		{ "%ROOT%/logs/phx.log", tree.root() + "/logs/" },
		{ "~/logs/phx.log", tree.root() + "/home/logs/" },
		{ "", tree.etc() + "aslphx/" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.output);
		afresh();
		std::string output = c.output;
		if (output.compare(0, 6, "%ROOT%") == 0)
			output = tree.root() + output.substr(6);
		conf = "path libgrabphoenix.so\nphxlog.enable 3\n";
		if (!output.empty())
			conf += "phxlog.output " + output + "\n";
		grabber_phoenix *g = ready();
		ASSERT_NE(g, nullptr);
		const uint32_t tick = clock.now;
		ASSERT_EQ(g->captureex(-1), 1);
		char name[32];
		snprintf(name, sizeof(name), "%08X(PHX1A).pcf", tick);
		const std::string file = c.folder + name;
		EXPECT_TRUE(access(file.c_str(), F_OK) == 0) << file;
	}
	module.reset();
	if (m_phxlog.is_valid())
		m_phxlog.finish();
	setenv("HOME", oldhome.c_str(), 1);
}

// A buffer get that finds no frame gives nothing back and keeps no lock:
// the next get, once a frame came, is served.
TEST_F(Capture, EmptyBufferGetKeepsNoLock)
{
	grabber_phoenix *g = ready();
	ASSERT_EQ(g->captureex(-1), 1);
	int rowbytes = 0;
	EXPECT_EQ(g->lock_capture_buffer(0, rowbytes), nullptr);
	ASSERT_EQ(phxsim_emit(1, 1, 1, 5000), 1);
	EXPECT_EQ(g->lock_capture_buffer(0, rowbytes), g->m_framebuffer->lock(0));
	g->unlock_capture_buffer();
}

// A FIFO overflow or a CoaXPress error is reported and the channel starts
// again from the buffer after the last ready one; a line-scan overflow
// waits 190 ms first, on either interface; on CoaXPress the camera is
// stopped and started.
TEST_F(Capture, OverflowAndLinkErrorsRestartTheChannel)
{
	const struct {
		const char *name;
		bool coax;
		uint32_t streamtype;
		int kind;
		int reason;
		int slept;
	} cases[] = {
		{ "area scan overflow", false, 16, PHXSIM_FAULT_FIFO_OVERFLOW, GRAB_CALLBACK_FIFOOVERFLOW, 0 },
		{ "line scan overflow", false, 0x40000010, PHXSIM_FAULT_FIFO_OVERFLOW, GRAB_CALLBACK_FIFOOVERFLOW, 190 },
		{ "CoaXPress error", true, 16, PHXSIM_FAULT_CXP_ERROR, GRAB_CALLBACK_CXPERROR, 0 },
		// A line-scan camera on CoaXPress waits as long as one on Camera Link.
		{ "CoaXPress line scan overflow", true, 0x40000010, PHXSIM_FAULT_FIFO_OVERFLOW, GRAB_CALLBACK_FIFOOVERFLOW, 190 },
		{ "CoaXPress line scan error", true, 0x40000010, PHXSIM_FAULT_CXP_ERROR, GRAB_CALLBACK_CXPERROR, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		afresh();
		ASSERT_EQ(start(c.coax ? coaxpress() : camlink()), 1);
		grabber_phoenix *g = grabber(0);
		ASSERT_EQ(g->open(), 1);
		g->set_streamtype(streamtype((streamtype_value)c.streamtype));
		g->set_callback(callbacks::record, &cb);
		GRABAREA area = {};
		area.width = 64;
		area.height = 8;
		area.st = streamtype((streamtype_value)c.streamtype);
		ASSERT_EQ(g->allocbuffer(area, 3, nullptr), 1);
		phxsim_fault(1, 1, c.kind, 2, 0, 1);
		ASSERT_EQ(g->captureex(-1), 1);
		const int stops = phxsim_acquisition_writes(1, 1, 1);
		const int slept = clock.slept;
		ASSERT_EQ(phxsim_emit(1, 1, 2, 5000), 1);
		cb.take();
		phxsim_clear_calls();
		ASSERT_EQ(phxsim_emit(1, 1, 1, 5000), 1);
		std::vector<int> reasons;
		for (const auto &e : cb.take())
			reasons.push_back(e.first);
		EXPECT_NE(std::find(reasons.begin(), reasons.end(), c.reason), reasons.end());
		// The restart: abort, stop, the next buffer, start.
		std::vector<std::string> ops;
		for (const phxsim_call &k : calls()) {
			if (strcmp(k.function, "Acquire") == 0 &&
			    (k.what == (uint32_t)PHX_ABORT || k.what == (uint32_t)PHX_STOP || k.what == (uint32_t)PHX_START))
				ops.push_back(k.what == (uint32_t)PHX_START ? "start" : "stop");
			if (strcmp(k.function, "ParameterSet") == 0 && (k.what & ~3u) == PHX_ACQ_BUFFER_START) {
				EXPECT_EQ(k.what & 3u, (uint32_t)PHX_CACHE_FLUSH);
				EXPECT_EQ(k.value, 3u);
				ops.push_back("buffer");
			}
		}
		EXPECT_EQ(ops, (std::vector<std::string>{ "stop", "stop", "buffer", "start" }));
		EXPECT_EQ(clock.slept - slept, c.slept);
		if (c.coax) {
			EXPECT_EQ(phxsim_acquisition_writes(1, 1, 1), stops + 1);
			EXPECT_EQ(phxsim_acquisition_writes(1, 1, 0), 1);
		}
	}
}

// Frames given back on the event thread (capture suspended) while the
// caller takes and returns buffers with their stamps: the buffer state is
// touched by one of them at a time.
TEST_F(Capture, GivingBackRacesTakingBuffers)
{
	grabber_phoenix *g = ready_stamping();
	ASSERT_EQ(g->captureex(-1), 1);
	g->suspend_capture(0);
	std::atomic<bool> done{ false };
	std::thread frames([&] {
		for (int i = 0; i < 300; i++)
			phxsim_emit(1, 1, 1, 2000);
		done = true;
	});
	for (int i = 0; !done; i++) {
		int rowbytes = 0;
		if (g->lock_capture_buffer(i, rowbytes))
			g->unlock_capture_buffer();
		g->on_confirm_timestamp(i);
	}
	frames.join();
	g->resume_capture();
}

// The buffer calls a frame's confirm makes to the library when no copy
// took the frame: a board that blocks gets a buffer taken and given back
// (so that it may go on), a board that does not block gets back the stream
// buffer a stamp read took, and nothing when none is held.
std::vector<uint32_t> buffer_calls()
{
	std::vector<uint32_t> out;
	for (const phxsim_call &c : calls())
		if (strcmp(c.function, "Acquire") == 0 || strcmp(c.function, "StreamRead") == 0)
			out.push_back(c.what);
	return out;
}

TEST_F(Capture, ConfirmOnABoardThatBlocksFreesABuffer)
{
	grabber_phoenix *g = ready();
	ASSERT_EQ(g->captureex(-1), 1);
	ASSERT_EQ(phxsim_emit(1, 1, 1, 5000), 1);
	phxsim_clear_calls();
	g->on_confirm_frame(0);
	EXPECT_EQ(buffer_calls(), (std::vector<uint32_t>{ (uint32_t)PHX_BUFFER_GET, (uint32_t)PHX_BUFFER_RELEASE }));
}

TEST_F(Capture, ConfirmWithoutBlockingGivesBackOnlyAHeldStreamBuffer)
{
	grabber_phoenix *g = ready_stamping();
	ASSERT_EQ(g->captureex(-1), 1);
	ASSERT_EQ(phxsim_emit(1, 1, 2, 5000), 1);
	phxsim_clear_calls();
	g->on_confirm_frame(0);
	EXPECT_EQ(buffer_calls(), std::vector<uint32_t>{});
	g->on_confirm_timestamp(0);
	g->on_confirm_frame(0);
	EXPECT_EQ(buffer_calls(),
		  (std::vector<uint32_t>{ (uint32_t)PHX_BUFFER_OBJECT_GET, (uint32_t)PHX_BUFFER_RELEASE }));
	phxsim_clear_calls();
	g->on_confirm_frame(1);
	EXPECT_EQ(buffer_calls(), std::vector<uint32_t>{});
}

// A copy gives its frame's buffer back as it lets go of it; the stamp read
// of the frame's confirm on a board with time stamps then takes a stream
// buffer of its own, and the confirm gives that one back. Without a stamp
// read the confirm after a copy gives nothing back.
TEST_F(Capture, ConfirmAfterACopyGivesBackTheStampReadsBuffer)
{
	const struct {
		const char *name;
		bool stampread;
		std::vector<uint32_t> calls;
	} cases[] = {
		{ "stamp read", true, { (uint32_t)PHX_BUFFER_OBJECT_GET, (uint32_t)PHX_BUFFER_RELEASE } },
		{ "no stamp read", false, {} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		afresh();
		grabber_phoenix *g = ready_stamping();
		ASSERT_TRUE(g->is_support_timestamp());
		ASSERT_EQ(g->captureex(-1), 1);
		ASSERT_EQ(phxsim_emit(1, 1, 2, 5000), 1);
		std::vector<uint8_t> frame(64 * 2 * 8);
		ASSERT_EQ(g->copy_frame(frame.data(), 64 * 2, 0, 0, 0, 64, 8, streamtype(16), 0, 0, nullptr), 1);
		phxsim_clear_calls();
		if (c.stampread) {
			ASSERT_EQ(g->confirm_grabmeta(0), 1);
		}
		EXPECT_EQ(g->confirm_frame(0), 1);
		EXPECT_EQ(buffer_calls(), c.calls);
	}
}

// Frames copied and confirmed as the view's copy run does it, with frames
// ready ahead of the copy: each copy takes its own frame, and gives the
// library back that frame's buffer once. The confirm after a copy gives
// back no second buffer (on a board that blocks it took the next frame's,
// whose copy then found none), and a board that blocks goes on into the
// buffers given back.
TEST_F(Capture, CopiedFramesGiveTheirBuffersBackOnce)
{
	const struct {
		const char *name;
		int board; // 0 Camera Link (blocks), 1 CoaXPress (blocks), 2 FireBird with stamps
		int ahead; // frames ready before the first copy
	} cases[] = {
		{ "Camera Link, two ahead", 0, 2 },
		{ "Camera Link, every buffer ahead", 0, 3 },
		{ "CoaXPress, two ahead", 1, 2 },
		{ "CoaXPress, every buffer ahead", 1, 3 },
		{ "stamping FireBird, two ahead", 2, 2 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		afresh();
		grabber_phoenix *g = ready(c.board == 0 ? camlink() : c.board == 1 ? coaxpress() : firebird());
		ASSERT_NE(g, nullptr);
		ASSERT_EQ(g->captureex(-1), 1);
		ASSERT_EQ(phxsim_emit(1, 1, c.ahead, 5000), 1);
		std::vector<uint8_t> frame(64 * 2 * 8);
		int copied = 0;
		const auto copy = [&](int n) {
			SCOPED_TRACE(n);
			ASSERT_EQ(g->copy_frame(frame.data(), 64 * 2, n, 0, 0, 64, 8, streamtype(16), 0, 0, nullptr), 1);
			int wrong = 0;
			for (size_t i = 0; i < frame.size(); i++)
				wrong += frame[i] != phxsim_pattern(n, (int64_t)i);
			EXPECT_EQ(wrong, 0);
			EXPECT_EQ(g->confirm_frame(n), 1);
			copied++;
		};
		for (int n = 0; n < c.ahead; n++)
			copy(n);
		// Round the buffers twice more, a frame at a time.
		for (int n = c.ahead; n < c.ahead + 6; n++) {
			ASSERT_EQ(phxsim_emit(1, 1, 1, 5000), 1) << n;
			copy(n);
		}
		EXPECT_EQ(copied, c.ahead + 6);
		EXPECT_EQ(phxsim_frames(1, 1), c.ahead + 6);
	}
}

TEST_F(Capture, StartAndTriggerFailuresAreReported)
{
	grabber_phoenix *g = ready();
	phxsim_fault(1, 1, PHXSIM_FAULT_ACQUIRE, (uint32_t)PHX_START, -7, 1);
	EXPECT_EQ(g->captureex(-1), (int32_t)0x8300100A);
	EXPECT_EQ(g->is_busy(), 0);

	ASSERT_EQ(g->captureex(-1), 1);
	phxsim_fault(1, 1, PHXSIM_FAULT_ACQUIRE, (uint32_t)PHX_EXPOSE, -7, 1);
	EXPECT_EQ(g->firetrigger(0), (int32_t)0x8300100A);
	EXPECT_EQ(g->firetrigger(0), 1);
}

// Released frames are gone, and so is the table of them the channel was
// given: a software trigger with a fill value set fills nothing, whether
// the frames were the grabber's, the caller's (which it may free once
// released) or went with a close, one that closes the channel or one that
// keeps it open. The channel itself no longer hands out or fills the
// frames of a released table.
TEST_F(Capture, TriggerAfterReleaseFillsNoFrame)
{
	enum road { released, attached, closed, kept };
	const struct {
		const char *name;
		road how;
	} cases[] = {
		{ "allocated frames released", released },
		{ "attached frames released", attached },
		{ "frames gone with a close", closed },
		{ "frames gone with a close that keeps the channel", kept },
	};
	const int bytes = 64 * 2 * 8;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		afresh();
		ASSERT_EQ(start(camlink()), 1);
		grabber_phoenix *g = grabber(0);
		ASSERT_EQ(g->open(), 1);
		g->set_streamtype(streamtype(16));
		ASSERT_EQ(g->set_initialize_buffer(0x5A), 1);
		GRABAREA area = {};
		area.width = 64;
		area.height = 8;
		area.st = streamtype(16);
		std::vector<std::vector<uint8_t>> own(3, std::vector<uint8_t>(bytes, 0x11));
		void *frames[3] = { own[0].data(), own[1].data(), own[2].data() };
		if (c.how == attached) {
			ASSERT_EQ(g->attachbuffer(area, frames, 3, nullptr), 1);
		} else {
			ASSERT_EQ(g->allocbuffer(area, 3, nullptr), 1);
		}
		myPHX *channel = g->get_channel();
		void *table[3] = {};
		ASSERT_EQ(channel->get_userbuffer(table, 3), 3);
		if (c.how == closed || c.how == kept) {
			ASSERT_EQ(g->close(c.how == closed ? 1 : 0), 1);
			ASSERT_EQ(g->open(), 1);
		} else {
			ASSERT_EQ(g->releasebuffer(), 1);
		}
		// A close of the channel takes the table with the handle.
		if (c.how != kept) {
			EXPECT_EQ(channel->get_userbuffer(table, 3), 0);
			EXPECT_EQ(channel->fill_userframe(0, bytes, 0x5A), 0);
		}
		// The caller's frames after their release are the caller's again.
		for (auto &f : own)
			std::fill(f.begin(), f.end(), 0x22);
		for (int n = 0; n < 4; n++)
			g->firetrigger(0);
		for (const auto &f : own)
			EXPECT_EQ(std::count(f.begin(), f.end(), 0x22), bytes);
	}
}

// Software-triggered frames: one frame per trigger, with the pattern of its
// number in the buffer the library filled.
TEST_F(Capture, TriggeredFramesCarryTheirPattern)
{
	grabber_phoenix *g = ready(clboard(1, "AS-PHX-D24CL-PE1").channel(1, "frame.period 1\nframe.trigger 1\n").text);
	ASSERT_EQ(g->set_interfacetrigger(1), 1);
	ASSERT_EQ(g->captureex(-1), 1);
	EXPECT_EQ(param(PHX_EXPTRIG_SRC), (uint32_t)PHX_EXPTRIG_SWTRIG);
	for (int n = 0; n < 4; n++) {
		ASSERT_EQ(g->firetrigger(0), 1);
		for (int wait = 0; wait < 5000 && phxsim_frames(1, 1) < n + 1; wait++)
			usleep(1000);
		ASSERT_EQ(phxsim_frames(1, 1), n + 1);
		int rowbytes = 0;
		const uint8_t *f = static_cast<const uint8_t *>(g->lock_capture_buffer(n, rowbytes));
		ASSERT_NE(f, nullptr);
		EXPECT_EQ(f, g->m_framebuffer->lock(n % 3));
		for (int64_t i = 0; i < 64 * 2 * 8; i += 37)
			ASSERT_EQ(f[i], phxsim_pattern(n, i)) << n << " " << i;
		g->unlock_capture_buffer();
		g->confirm_frame(n);
	}
}

// Start and stop from the caller's thread while the event thread delivers
// frames as fast as it can: every run reports a ready frame before its
// stop, and every stop ends the run.
TEST_F(Capture, StartStopWhileFramesFlow)
{
	grabber_phoenix *g = ready(clboard(1, "AS-PHX-D24CL-PE1").channel(1, "frame.period 0\n").text, 4);
	for (int i = 0; i < 40; i++) {
		SCOPED_TRACE(i);
		cb.take();
		ASSERT_EQ(g->captureex(-1), 1);
		ASSERT_TRUE(cb.wait_for(GRAB_CALLBACK_FRAMEREADY));
		g->idle();
		g->wait_idle();
		EXPECT_EQ(g->is_busy(), 0);
		// A callback the stop did not wait for has returned once the
		// event thread served an empty raise: no report of this run
		// counts for the next.
		ASSERT_EQ(phxsim_raise(1, 1, 0, 30000), 1);
	}
}

// A debug image file whose bytes do not all reach the disk is no image:
// the store answers 0 and leaves no file, also when the loss shows only as
// the file's buffered tail is written out at close (here a file size limit
// below the image, which the writes into the stream's buffer do not meet).
TEST(phxcapture, debug_image_lost_at_close_is_reported_and_removed)
{
	zelotest::ApiTree tree{ "phximg" };
	std::vector<uint8_t> a(64, 0x11), b(64, 0x22);
	void *buffers[] = { a.data(), b.data() };
	struct row {
		rlim_t limit;
		int result;
		off_t size;	// -1: no file
	} rows[] = {
		{ RLIM_INFINITY, 1, 32 + 2 * 64 },
		{ 100, 0, -1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.limit);
		const std::string path = tree.writeEtc("image.bin", "");
		struct rlimit old;
		ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
		struct rlimit limited = old;
		limited.rlim_cur = r.limit;
		void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
		const int stored = myPHX::store_phximg(path.c_str(), 64, 7, buffers, 2);
		setrlimit(RLIMIT_FSIZE, &old);
		signal(SIGXFSZ, previous);
		EXPECT_EQ(stored, r.result);
		struct stat st;
		const bool exists = stat(path.c_str(), &st) == 0;
		EXPECT_EQ(exists ? st.st_size : (off_t)-1, r.size);
	}
}

} // namespace

namespace {

// What one stop sent the library: its aborts and stops, the trigger-off
// writes of CC1, and the reasons reported.
struct stopsent {
	int aborts = 0, stops = 0, triggeroffs = 0;
	std::vector<std::pair<int, int>> reasons;
};

stopsent sent_since_clear(callbacks &cb)
{
	stopsent s;
	for (const phxsim_call &c : calls("Acquire")) {
		s.aborts += c.what == (uint32_t)PHX_ABORT;
		s.stops += c.what == (uint32_t)PHX_STOP;
	}
	for (uint32_t v : writes(PHX_IO_CCIO))
		s.triggeroffs += v == 0x01000001u;
	s.reasons = cb.take();
	return s;
}

} // namespace

// A stop is one abort of the channel, whichever of the framework's calls
// reach it and how often: idle sends the trigger-off write, PHX_ABORT and
// PHX_STOP once and reports capture aborted (and the delayed idle of a
// capture of a known frame count) once; the wait for the idle that follows,
// as often as a view calls it, sends and reports nothing more. A capture
// stopped by the wait alone is aborted by it, once.
TEST_F(Capture, AStopAbortsTheChannelOnce)
{
	struct road {
		const char *what;
		int frames;
		bool idle;	// the stop's idle comes before its waits
		int waits;
		std::vector<std::pair<int, int>> reasons;
	};
	const std::pair<int, int> aborted{ GRAB_CALLBACK_ABORTCAPTURE, 0 }, delayed{ GRAB_CALLBACK_DELAYEDIDLE, 0 };
	const road roads[] = {
		{ "a continuous capture, idle and its wait", -1, true, 1, { aborted } },
		{ "a capture of three frames, idle and its wait", 3, true, 1, { aborted, delayed } },
		{ "a wait inside the stop and the stop's own", 3, true, 2, { aborted, delayed } },
		{ "the wait alone", -1, false, 1, { aborted } },
	};
	grabber_phoenix *g = ready();
	for (const road &r : roads) {
		SCOPED_TRACE(r.what);
		ASSERT_EQ(g->set_interfacetrigger(2), 1);
		ASSERT_EQ(g->captureex(r.frames), 1);
		cb.take();
		phxsim_clear_calls();
		if (r.idle) {
			EXPECT_EQ(g->idle(), 1);
		}
		for (int i = 0; i < r.waits; i++) {
			EXPECT_EQ(g->wait_idle(), 1);
		}
		const stopsent s = sent_since_clear(cb);
		EXPECT_EQ(s.aborts, 1);
		EXPECT_EQ(s.stops, 1);
		EXPECT_EQ(s.triggeroffs, 1);
		EXPECT_EQ(s.reasons, r.reasons);
		EXPECT_EQ(g->is_busy(), 0);
	}
}
