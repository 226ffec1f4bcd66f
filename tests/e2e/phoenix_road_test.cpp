// The road through a Phoenix frame grabber, by the public interface only:
// an installation tree with the front library, the camera module (test
// build) and libgrabphoenix, whose Phoenix library is our stand-in (linked
// into this test, so the module finds it loaded) serving the board set that
// the tree's etc/aslphx/tarnoweli_zelo.pcf describes. A Camera Link camera
// is found by its answer to "?CAI T" and gets the test view; a CoaXPress
// camera gets the test view in place of the CoaXPress view, which is not
// built yet. Open, allocate, capture with frame-ready waits, pixels, frame
// indexes and the board's hardware stamps checked, stop, close, uninit; a
// stop in the middle of a sequence; an uninit while capturing.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "apisession.h"
#include "phxsim.h"
#include "zeloapi4.h"

namespace {

const int kWidth = 64;
const int kHeight = 8;
const int kRowbytes = kWidth * 2;

// A FireBird Camera Link board (firmware 2.11: hardware stamps) whose first
// channel has a camera of the test's model; frames every 5 ms, 10 ms apart
// on the board's clock.
std::string clboards(int width, int height, int period = 5)
{
	return "board 1\ninfo 0x480\nproperties Model=AS-FBD-1XCLD-2PE4%0A\ndesign 1xCLD: Dual Base\n"
	       "revhw 0x020B00\nrevsw 0x070600\nrevfwlib 0x020B00\npcie 0x0E\n"
	       "channel 1\ncamera.model E2E-CL\nserial.cmd.0 ?SIZE%0D\nserial.ans.0 SIZE%20" +
	       std::to_string(width) + "%20" + std::to_string(height) + "%0D\nframe.period " + std::to_string(period) +
	       "\nstamp.frame 10000000\n";
}

// A FireBird CoaXPress board with the maker's IIDC2 camera on its first
// link.
std::string cxpboards(int period = 5)
{
	return "board 1\ninfo 0x400\nproperties Model=AS-FBD-2XCXP6-2PE8%0A\ndesign 2xCXP6: 1 Camera\n"
	       "revhw 0x02050B\nrevsw 0x070600\nrevfwlib 0x02050B\n"
	       "channel 1\nclinfo 0x301\ncxp.discovery 1\ncxp.vendor TARNOWELI\ncxp.model C-E2E\n"
	       "cxp.iidc2 " IIDC2SIM_CAMERAS "/k30910-52u.cam\nframe.period " +
	       std::to_string(period) + "\n";
}

class road
{
public:
	explicit road(const std::string &boards)
	{
		phxsim_reset();
		tree.addLibrary(ZELOAPI_LIB);
		tree.addLibrary(E2E_MODULE);
		tree.addLibrary(GRABPHOENIX_LIBRARY);
		tree.writeEtc("modules/zelodig.conf", "path\t" + tree.api() + "libe2ezelodig.so.4\n");
		tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\n");
		tree.writeEtc("aslphx/tarnoweli_zelo.pcf", boards);
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
	}
	~road()
	{
		if (lib != nullptr)
			dlclose(lib);
		phxsim_reset();
	}
	road(const road &) = delete;
	road &operator=(const road &) = delete;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	zelotest::ApiTree tree{ "phxroad" };
	void *lib = nullptr;
};

#define API(r, name) auto name = (r).fn<decltype(&::name)>(#name)

int init_and_count(road &r)
{
	API(r, zeloapi_init);
	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	const int err = zeloapi_init(&init);
	return err < 0 ? err : init.iDeviceCount;
}

int wait_for(road &r, HZELOWAIT hwait, int mask, int timeout = 5000)
{
	return zelotest::wait_for(r.lib, hwait, mask, timeout);
}

struct session : zelotest::ApiSession {
	road &r;
	session(road &rd, int frames) : ApiSession(rd.lib, frames), r(rd) {}
	ZELOBUF_FRAME lock(int index)
	{
		ZELOBUF_FRAME frame;
		EXPECT_EQ(1, zelotest::lock_frame(r.lib, h, index, frame)) << index;
		return frame;
	}
	// Pixels of a frame that differ from the board's frame `index`.
	static int wrong_pixels(const ZELOBUF_FRAME &frame, int index)
	{
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		int wrong = 0;
		for (int i = 0; i < kRowbytes * kHeight; i++)
			wrong += p[i] != phxsim_pattern(index, i);
		return wrong;
	}
	void snap()
	{
		API(r, zelocap_start);
		API(r, zelocap_stop);
		ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
		const int cycle = zelotest::wait_cycle_end(r.lib, hwait, 20, 5000);
		ASSERT_LT(0, cycle);
		ASSERT_TRUE(cycle & ZELOWAIT_CAPEVENT_CYCLEEND);
		EXPECT_EQ(1, zelocap_stop(h));
	}
};

int64_t usec_of(const ZELO_TIMESTAMP &t)
{
	return (int64_t)t.sec * 1000000 + t.microsec;
}

TEST(PhoenixRoad, CameraLinkSnapDeliversTheBoardsFramesAndStamps)
{
	road r(clboards(kWidth, kHeight));
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloapi_uninit);
	ASSERT_EQ(1, init_and_count(r));
	const int frames = 3;
	session s(r, frames);
	// The camera answered the serial inquiry at the line's speed.
	char sent[256] = {};
	phxsim_serial_transmitted(1, 1, sent, sizeof(sent) - 1);
	EXPECT_NE(std::string(sent).find("?CAI T\r"), std::string::npos);
	uint32_t speed = 0;
	EXPECT_EQ(1, phxsim_get_param(1, 1, PHX_COMMS_SPEED, &speed));
	EXPECT_EQ(38400u, speed);

	ASSERT_NO_FATAL_FAILURE(s.snap());
	std::vector<ZELOBUF_FRAME> got;
	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame = s.lock(f);
		ASSERT_NE(nullptr, frame.buf);
		EXPECT_EQ(kRowbytes, frame.rowbytes);
		EXPECT_EQ(kWidth, frame.width);
		EXPECT_EQ(kHeight, frame.height);
		EXPECT_EQ(0, session::wrong_pixels(frame, f)) << "frame " << f;
		got.push_back(frame);
	}
	// The board's stamps: 10 ms apart on its clock, from a base taken at
	// the capture start (the board counts 1 s at its first frame).
	for (int f = 1; f < frames; f++)
		EXPECT_EQ(10000, usec_of(got[f].timestamp) - usec_of(got[f - 1].timestamp)) << f;
	EXPECT_GT(got[0].timestamp.sec, 1000000000u);
	// The board counts a frame once its event callback returned, which may
	// come after the application took the frame (the bound only ends a
	// wait for a frame the board never made).
	for (int i = 0; i < 30000 && phxsim_frames(1, 1) < frames; i++)
		usleep(1000);
	EXPECT_GE(phxsim_frames(1, 1), frames);
	s.close();
	EXPECT_EQ(1, zeloapi_uninit());
	EXPECT_EQ(0, phxsim_handle_count());
}

TEST(PhoenixRoad, CameraLinkSequenceStopsAndStartsAgain)
{
	road r(clboards(kWidth, kHeight, 2));
	API(r, zelocap_start);
	API(r, zelocap_stop);
	API(r, zelocap_status);
	API(r, zeloapi_uninit);
	ASSERT_EQ(1, init_and_count(r));
	session s(r, 4);
	for (int round = 0; round < 2; round++) {
		ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE)) << round;
		int ready = 0;
		for (int i = 0; i < 50 && ready < 5; i++) {
			if (wait_for(r, s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY) & ZELOWAIT_CAPEVENT_FRAMEREADY)
				ready++;
		}
		EXPECT_EQ(5, ready) << round;
		EXPECT_EQ(1, zelocap_stop(s.h)) << round;
		int32_t status = 0;
		EXPECT_EQ(1, zelocap_status(s.h, &status));
		EXPECT_EQ(ZELOCAP_STATUS_READY, status);
		// The newest frame is one whole frame of the board.
		const ZELOBUF_FRAME frame = s.lock(-1);
		int image = -1;
		for (int k = 0; k <= phxsim_frames(1, 1) && image < 0; k++)
			image = session::wrong_pixels(frame, k) == 0 ? k : -1;
		EXPECT_GE(image, 0) << round;
	}
	s.close();
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(PhoenixRoad, UninitWhileCapturing)
{
	road r(clboards(kWidth, kHeight, 1));
	API(r, zelocap_start);
	API(r, zeloapi_uninit);
	ASSERT_EQ(1, init_and_count(r));
	session s(r, 3);
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	EXPECT_GT(wait_for(r, s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY), 0);
	EXPECT_EQ(1, zeloapi_uninit());
	EXPECT_EQ(0, phxsim_handle_count());
}

// The CoaXPress channel through the test view (the CoaXPress view is not
// built yet): frames and stops.
TEST(PhoenixRoad, CoaXPressSnapAndSequence)
{
	road r(cxpboards());
	API(r, zelocap_start);
	API(r, zelocap_stop);
	API(r, zeloapi_uninit);
	ASSERT_EQ(1, init_and_count(r));
	session s(r, 3);
	ASSERT_NO_FATAL_FAILURE(s.snap());
	for (int f = 0; f < 3; f++) {
		const ZELOBUF_FRAME frame = s.lock(f);
		ASSERT_NE(nullptr, frame.buf);
		EXPECT_EQ(f, frame.framestamp);
		EXPECT_EQ(0, session::wrong_pixels(frame, f)) << "frame " << f;
	}
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	int ready = 0;
	for (int i = 0; i < 50 && ready < 5; i++) {
		if (wait_for(r, s.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY) & ZELOWAIT_CAPEVENT_FRAMEREADY)
			ready++;
	}
	EXPECT_EQ(5, ready);
	EXPECT_EQ(1, zelocap_stop(s.h));
	// The board stopped the camera's acquisition when it attached.
	EXPECT_GT(phxsim_acquisition_writes(1, 1, 1), 0);
	s.close();
	EXPECT_EQ(1, zeloapi_uninit());
	EXPECT_EQ(0, phxsim_handle_count());
}

TEST(PhoenixRoad, NoBoardNoDevice)
{
	road r("");
	API(r, zeloapi_uninit);
	EXPECT_GE(0, init_and_count(r));
	zeloapi_uninit();
}

} // namespace
