// The cameras on the Phoenix stand-in through libgrabphoenix under the call
// storm of callstorm.h, without and with a close and open beside it: the
// FPS camera at the end of a Camera Link channel's serial line, and a
// K50050-22 on the master link of a CoaXPress board (the IIDC2 CoaXPress
// view). Each camera on a board set of its own.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "apifront.h"
#include "callstorm.h"
#include "sequencerounds.h"
#include "coaxunit.h"
#include "fpscamsim.h"
#include "phxsim.h"
#include "phxsim_attach.h"
#include "zeloapi4.h"

namespace {

using zelotest::ApiFront;

// The installation with libgrabphoenix and the board set `boards`; the
// stand-in reads the set from the installation's folder.
void install(ApiFront &f, const std::string &boards)
{
	f.addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
	f.tree.addLibrary(GRABPHOENIX_LIBRARY);
	f.tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\n");
	f.tree.writeEtc("aslphx/tarnoweli_zelo.pcf", boards);
}

// A FireBird Camera Link board with one channel, frames every 5 ms, and the
// FPS camera on its serial line.
bool fps(ApiFront &f, fpscamsim &cam)
{
	const char *boards = "board 1\ninfo 0x480\nproperties Model=AS-FBD-1XCLD-2PE4%0A\ndesign 1xCLD: Dual Base\n"
			     "revhw 0x020B00\nrevsw 0x070600\nrevfwlib 0x020B00\npcie 0x0E\n"
			     "channel 1\ncamera.model unused\nframe.period 5\n";
	cam.set_model("FPSCAM", "K24579CK-40");
	cam.set_version("1.00");
	cam.set_serial("4711");
	for (const char *m : { "SMD", "FHO", "FHW", "FVO", "FVW", "SVO", "SHB", "SVB", "SPX", "CEG", "ACT", "AMD", "ESC",
			       "DGS", "FDH", "FDV", "TMP" })
		cam.add_command(m, "0");
	install(f, boards);
	return phxsim_load_text(boards, f.tree.etc().c_str()) == 1 && phxsim_attach_serialcam(1, 1, &cam) == 1;
}

// A FireBird CoaXPress board with the K30910-52U-50's registers in the
// CoaXPress word order (the board takes no packed data: no 12-bit pixels,
// no high full well mode) as a K50050-22 at firmware 1.20 on its master
// link, in the camera's default connection; a frame every `period` ms (-1:
// only the frames the test makes).
bool coaxpress_board(ApiFront &f, int period)
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k30910-52u.cam");
	if (!coaxunit::unpacked(text))
		return false;
	const std::string camera = f.tree.writeEtc("cameras/k50050.cam", text);
	install(f, "board 1\ninfo 0x400\nproperties Model=AS-FBD-2XCXP6-2PE8%0A\ndesign 2xCXP6: 1 Camera\n"
		   "revhw 0x02050B\nrevsw 0x070600\nrevfwlib 0x02050B\n"
		   "channel 1\nclinfo 0x301\ncxp.discovery 1\ncxp.vendor TARNOWELI\ncxp.model K50050-22\n"
		   "cxp.version 1.20\ncxp.connection 65536\ncxp.connectiondefault 65536\ncxp.iidc2 " +
			   camera + "\nframe.period " + std::to_string(period) + "\n");
	return true;
}

// The view's own buffers for the board (an extra primary buffer), which
// the frames are copied from as the board hands them out; without it the
// board writes the frames straight into the module's buffers.
void copied_from_the_boards_buffers(ApiFront &f)
{
	f.tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\nforce.extra.primary.buffer 1\n");
}

// The CoaXPress camera on a board whose frames the test makes one by one,
// copied from the board's buffers, opened on a fresh stand-in.
void open_paced_coaxpress(const char *name, std::unique_ptr<ApiFront> &front, HZELO &h)
{
	phxsim_reset();
	front.reset(new ApiFront(name));
	ASSERT_TRUE(coaxpress_board(*front, -1));
	copied_from_the_boards_buffers(*front);
	front->load();
	ASSERT_NE(nullptr, front->lib) << dlerror();
	ASSERT_EQ(1, front->init_count());
	ASSERT_EQ(1, front->open_device(h));
}

bool coaxpress(ApiFront &f, fpscamsim &)
{
	return coaxpress_board(f, 2);
}

struct racecase {
	const char *name;
	// Makes the installation and the board set; false when it cannot.
	bool (*install)(ApiFront &, fpscamsim &);
};

const racecase kCameras[] = {
	{ "FpsCameraLink", fps },
	{ "CoaXPress", coaxpress },
};

class PhoenixRaces : public ::testing::TestWithParam<racecase>
{
protected:
	void SetUp() override
	{
		phxsim_reset();
		front.reset(new ApiFront(std::string("phxrace") + GetParam().name));
		ASSERT_TRUE(GetParam().install(*front, cam));
		front->load();
		ASSERT_NE(nullptr, front->lib) << dlerror();
		ASSERT_EQ(1, front->init_count());
		initialised = true;
	}
	void TearDown() override
	{
		if (initialised) {
			EXPECT_EQ(1, front->fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")());
		}
		// The front goes before the boards and the camera on them.
		front.reset();
		phxsim_reset();
	}
	void storm(bool reopen)
	{
		zelotest::callstorm run(front->lib, 0);
		run.run(reopen);
	}

	fpscamsim cam;
	std::unique_ptr<ApiFront> front;
	bool initialised = false;
};

TEST_P(PhoenixRaces, CaptureWritesAndFrameLocksAtOnce)
{
	storm(false);
}

TEST_P(PhoenixRaces, CaptureWritesFrameLocksAndReopens)
{
	storm(true);
}

// A sequence into three buffers goes round them twice and on: every wait
// answers a frame, and the frames keep coming.
TEST_P(PhoenixRaces, SequenceGoesRoundItsBuffers)
{
	zelotest::expect_sequence_rounds_on(front->lib, 0);
}

// The interleaving the storm's reader may meet: it locks the newest frame,
// and before its copy of that frame's rectangle the buffers are released,
// the frame made smaller and the buffers allocated and filled again. The
// copy answers "invalid parameter", which the storm takes from a copy
// (and only from a copy).
TEST_P(PhoenixRaces, CopyOfARectangleLockedBeforeTheFrameShrank)
{
	ZELO_API(*front, zelobuf_alloc);
	ZELO_API(*front, zelobuf_release);
	ZELO_API(*front, zelobuf_copyframe);
	ZELO_API(*front, zelocap_start);
	ZELO_API(*front, zelocap_stop);
	ZELO_API(*front, zeloprop_getattr);
	ZELO_API(*front, zeloprop_setvalue);
	ZELO_API(*front, zelodev_close);
	ZELO_API(*front, zelowait_close);
	HZELO h = nullptr;
	ASSERT_EQ(1, front->open_device(h));
	// A capture until the first frame is ready; the newest frame's lock.
	const auto captured = [&](ZELOBUF_FRAME &frame) {
		EXPECT_EQ(1, zelobuf_alloc(h, 2));
		const HZELOWAIT hwait = front->open_wait(h);
		EXPECT_NE(nullptr, hwait);
		// The FPS camera's start waits for the first frame-valid begin
		// for about the length of a frame: on a loaded machine it may
		// answer "time-out" and is made again (bounded in tries).
		int started = 0;
		for (int attempt = 0; attempt < 20; attempt++) {
			started = zelocap_start(h, ZELOCAP_START_SEQUENCE);
			if (started != ZELOERR_TIMEOUT)
				break;
			zelocap_stop(h);
		}
		EXPECT_EQ(1, started) << std::hex << started;
		EXPECT_TRUE(front->wait_for(hwait, ZELOWAIT_CAPEVENT_FRAMEREADY) & ZELOWAIT_CAPEVENT_FRAMEREADY);
		EXPECT_EQ(1, zelocap_stop(h));
		zelowait_close(hwait);
		return front->lock_frame(h, -1, frame);
	};
	ZELOBUF_FRAME before;
	ASSERT_EQ(1, captured(before));
	ASSERT_GT(before.width, 1);
	ASSERT_GT(before.height, 1);
	ASSERT_EQ(1, zelobuf_release(h, 0));

	// The smallest window the camera takes (or, without a window, the
	// largest binning).
	const auto lowest = [&](int32_t id, bool largest = false) {
		ZELOPROP_ATTR attr;
		memset(&attr, 0, sizeof(attr));
		attr.size = sizeof(attr);
		attr.iProp = id;
		if (zeloprop_getattr(h, &attr) <= 0 || !(attr.attribute & ZELOPROP_ATTR_WRITABLE))
			return false;
		return zeloprop_setvalue(h, id, largest ? attr.valuemax : attr.valuemin) == 1;
	};
	const bool window = zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2 /* on */) == 1 &&
			    lowest(ZELO_IDPROP_SUBARRAYHSIZE) && lowest(ZELO_IDPROP_SUBARRAYVSIZE);
	if (!window) {
		ASSERT_TRUE(lowest(ZELO_IDPROP_BINNING, true));
	}
	ZELOBUF_FRAME after;
	ASSERT_EQ(1, captured(after));
	ASSERT_TRUE(after.width < before.width || after.height < before.height)
		<< after.width << "x" << after.height << " after " << before.width << "x" << before.height;

	std::vector<uint8_t> copy((size_t)before.rowbytes * (size_t)before.height);
	ZELOBUF_FRAME out = before;
	out.buf = copy.data();
	const int r = zelobuf_copyframe(h, &out);
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, r) << std::hex << r;
	zelotest::answers copies(zelotest::kCopyAnswers);
	copies.see(r);
	EXPECT_TRUE(copies.clean()) << std::hex << copies.wrong();
	// The rectangle of the frame as it is now is copied.
	out = after;
	out.buf = copy.data();
	EXPECT_EQ(1, zelobuf_copyframe(h, &out));

	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
}

// The CoaXPress camera's frames made one by one, the second arriving while
// the copy of the first gives its buffer back, before that frame is
// confirmed: the board blocks, and a confirm that gave a second buffer back
// took the new frame's, whose copy then found none (its wait answered
// "unreach"). Sequences into 1, 2, 3 and 8 buffers go round them twice,
// every wait answering a frame.
TEST(PhoenixCoaXPress, FrameArrivingWhileACopyGivesItsBufferBack)
{
	std::unique_ptr<ApiFront> front;
	HZELO h = nullptr;
	ASSERT_NO_FATAL_FAILURE(open_paced_coaxpress("phxracecoaxpaced", front, h));
	for (int buffers : { 1, 2, 3, 8 }) {
		SCOPED_TRACE(buffers);
		ASSERT_EQ(1, phxsim_fault(1, 1, PHXSIM_FAULT_FRAME_AT_RELEASE, 0, 0, 1));
		const int before = phxsim_frames(1, 1);
		// A frame is made only when the view delivered every frame before it.
		const zelotest::sequencerun run = zelotest::run_sequence(front->lib, h, buffers, 2, [&](int counted) {
			if (phxsim_frames(1, 1) - before <= counted) {
				ASSERT_EQ(1, phxsim_emit(1, 1, 1, 60000));
			}
		});
		zelotest::expect_rounds(run, buffers);
		// The frame made at the first release is among those delivered.
		EXPECT_EQ(phxsim_frames(1, 1) - before, run.frames());
		phxsim_clear_faults();
	}
	EXPECT_EQ(1, front->fn<decltype(&::zelodev_close)>("zelodev_close")(h));
	EXPECT_EQ(1, front->fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")());
	front.reset();
	phxsim_reset();
}

// A frame whose buffer the board does not hand out when its copy asks for
// it cannot be delivered: its wait answers a lost frame (not an unreachable
// state), and the frames after it come.
TEST(PhoenixCoaXPress, FrameTheBoardDoesNotHandOutIsLost)
{
	std::unique_ptr<ApiFront> front;
	HZELO h = nullptr;
	ASSERT_NO_FATAL_FAILURE(open_paced_coaxpress("phxracecoaxlost", front, h));
	ZELO_API(*front, zelobuf_alloc);
	ZELO_API(*front, zelobuf_release);
	ZELO_API(*front, zelocap_start);
	ZELO_API(*front, zelocap_stop);
	ZELO_API(*front, zelowait_close);
	ZELO_API(*front, zelodev_close);
	ZELO_API(*front, zeloapi_uninit);
	ASSERT_EQ(1, zelobuf_alloc(h, 3));
	const HZELOWAIT hwait = front->open_wait(h);
	ASSERT_NE(nullptr, hwait);
	// The run's first buffer request: the copy of its first frame.
	ASSERT_EQ(1, phxsim_fault(1, 1, PHXSIM_FAULT_ACQUIRE, (uint32_t)PHX_BUFFER_GET, PHX_ERROR_NO_BUFFER, 1));
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
	const int mask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_STOPPED;
	ASSERT_EQ(1, phxsim_emit(1, 1, 1, 60000));
	EXPECT_EQ((int)ZELOERR_LOSTFRAME, front->wait_for(hwait, mask));
	for (int n = 1; n < 7; n++) {
		ASSERT_EQ(1, phxsim_emit(1, 1, 1, 60000)) << n;
		EXPECT_EQ(ZELOWAIT_CAPEVENT_FRAMEREADY, front->wait_for(hwait, mask)) << n;
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
	front.reset();
	phxsim_reset();
}

INSTANTIATE_TEST_SUITE_P(Cameras, PhoenixRaces, ::testing::ValuesIn(kCameras),
			 [](const testing::TestParamInfo<racecase> &info) { return std::string(info.param.name); });

} // namespace
