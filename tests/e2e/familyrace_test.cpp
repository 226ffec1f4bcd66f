// The serial camera families of the simulated grabber (a gen-1 line-scan
// camera, a gen-2 line-scan camera and an FPS area camera, one grabber
// each, answering the callback support of the Camera Link grabber it stands
// for) under the call storm of callstorm.h, without and with a close and
// open beside it, its captures waiting for frames; and a sequence of each
// that goes round its buffers. Each grabber's frames are as large as what
// its view copies out of them: the gen-1 K90950-511's rows of four
// 1536-pixel elements (its segments lie across all of them) in bundles of
// 128 lines, the gen-2 camera's 2048 x 150, the FPS camera's 1816 pixels
// behind 8 front dummies, 60 lines.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>

#include "apifront.h"
#include "callstorm.h"
#include "sequencerounds.h"
#include "zeloapi4.h"

namespace {

class cameras : public zelotest::ApiFront
{
public:
	cameras() : ApiFront("familyrace")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		addGrabber(GRABSIM_LIBRARY, "grabsim",
			   "grabsim.count 3\n"
			   "serial.recoverytime 0\n"
			   "frame.period 5\n"
			   "grabber0.serial.camera vexor\n"
			   "grabber0.callback.support 3\n"
			   "grabber0.frame.width 6144\n"
			   "grabber0.frame.height 128\n"
			   "grabber1.serial.camera vexor2\n"
			   "grabber1.callback.support 3\n"
			   "grabber1.grabspec.0 256\n"
			   "grabber1.enable.property2 310\n"
			   "grabber1.frame.width 4608\n"
			   "grabber1.frame.height 150\n"
			   "grabber2.serial.camera fps\n"
			   "grabber2.frame.vvalid 1\n"
			   "grabber2.callback.support 3\n"
			   "grabber2.frame.width 1824\n"
			   "grabber2.frame.height 60\n"
			   "grabber2.fps.name FPSCAM\n"
			   "grabber2.fps.model K24579CK-40\n"
			   "grabber2.fps.version 1.00\n"
			   "grabber2.fps.serial 4711\n"
			   "grabber2.fps.commands SMD=0,FHO=0,FHW=0,FVO=0,FVW=0,SVO=0,SHB=0,SVB=0,SPX=0,"
			   "CEG=0,ACT=0,AMD=0,ESC=0,DGS=0,FDH=0,FDV=0,TMP=0\n");
		load();
	}
};

class FamilyRaces : public ::testing::TestWithParam<int>
{
protected:
	static void SetUpTestSuite() { c = new cameras(); }
	static void TearDownTestSuite()
	{
		delete c;
		c = nullptr;
	}
	void SetUp() override
	{
		ASSERT_NE(nullptr, c->lib) << dlerror();
		ASSERT_EQ(3, c->init_count());
		initialised = true;
	}
	void TearDown() override
	{
		if (initialised) {
			EXPECT_EQ(1, c->fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")());
		}
	}
	void storm(bool reopen)
	{
		zelotest::callstorm run(c->lib, GetParam());
		run.wait_for_frames(3);
		run.run(reopen);
	}

	static cameras *c;
	bool initialised = false;
};

cameras *FamilyRaces::c = nullptr;

TEST_P(FamilyRaces, CaptureWritesAndFrameLocksAtOnce)
{
	storm(false);
}

TEST_P(FamilyRaces, CaptureWritesFrameLocksAndReopens)
{
	storm(true);
}

// A sequence into three buffers goes round them twice and on: every wait
// answers a frame, and the frames keep coming.
TEST_P(FamilyRaces, SequenceGoesRoundItsBuffers)
{
	zelotest::expect_sequence_rounds_on(c->lib, GetParam());
}

std::string camera_name(const testing::TestParamInfo<int> &info)
{
	static const char *const names[] = { "Vexor", "Vexor2", "Fps" };
	return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Cameras, FamilyRaces, ::testing::Values(0, 1, 2), camera_name);

} // namespace
