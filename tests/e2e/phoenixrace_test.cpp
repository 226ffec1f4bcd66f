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
			     "revhw 0x020B00\nrevsw 0x070600\nrevfwlib 0x020B00\npcie 0x0402\n"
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
// link, in the camera's default connection.
bool coaxpress(ApiFront &f, fpscamsim &)
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k30910-52u.cam");
	if (!coaxunit::unpacked(text))
		return false;
	const std::string camera = f.tree.writeEtc("cameras/k50050.cam", text);
	install(f, "board 1\ninfo 0x400\nproperties Model=AS-FBD-2XCXP6-2PE8%0A\ndesign 2xCXP6: 1 Camera\n"
		   "revhw 0x02050B\nrevsw 0x070600\nrevfwlib 0x02050B\n"
		   "channel 1\nclinfo 0x301\ncxp.discovery 1\ncxp.vendor TARNOWELI\ncxp.model K50050-22\n"
		   "cxp.version 1.20\ncxp.connection 65536\ncxp.connectiondefault 65536\ncxp.iidc2 " +
			   camera + "\nframe.period 2\n");
	return true;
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

INSTANTIATE_TEST_SUITE_P(Cameras, PhoenixRaces, ::testing::ValuesIn(kCameras),
			 [](const testing::TestParamInfo<racecase> &info) { return std::string(info.param.name); });

} // namespace
