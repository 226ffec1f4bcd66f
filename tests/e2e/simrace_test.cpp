// The IIDC2 and GenICam cameras of the simulated grabber under the call
// storm of callstorm.h, without and with a close and open beside it: the
// confocal unit (its two sub-units and distortion tables, with its scan
// lines and zoom written beside the common properties), a K50050-22 behind
// a CoaXPress grabber, and the GenICam camera behind an interface engine
// (made by the test camera module, as the shipped discovery never makes
// it). Each camera in an installation of its own.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "apifront.h"
#include "callstorm.h"
#include "sequencerounds.h"
#include "confocalunit.h"
#include "zeloapi4.h"

namespace {

using zelotest::ApiFront;

// The confocal unit on one simulated grabber, frames of its image size.
void confocal(ApiFront &f)
{
	f.addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
	const std::string camera = f.tree.writeEtc("cameras/confocal.cam", confocal::unit(0));
	f.addGrabber(GRABSIM_LIBRARY, "grabsim",
		     "camera.type 18\nframe.width 128\nframe.height 240\nframe.period 2\n"
		     "camera.model K90584-01\niidc2.camera " +
			     camera + "\n");
}

// The K17816-20CU's registers in the CoaXPress word order on the link's
// default connection, 16-bit pixels (the simulated grabber takes no packed
// data), as a K50050-22 at firmware 1.20 behind a CoaXPress grabber.
void coaxpress(ApiFront &f)
{
	f.addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k17816-20cu.cam");
	const std::string sizes = "register PIXEL SIZE\nvalues 12 16";
	const size_t at = text.find(sizes);
	EXPECT_NE(std::string::npos, at);
	if (at != std::string::npos)
		text.replace(at, sizes.size(), "register PIXEL SIZE\nvalues 16");
	text += "\nwordorder coaxpress\narea 0x4014 8 LINK\narea.word 0x4014 65536\narea.word 0x4018 65536\n";
	const std::string camera = f.tree.writeEtc("cameras/k50050.cam", text);
	// grabspec.0 268435456: the grabber sits on a CoaXPress link.
	f.addGrabber(GRABSIM_LIBRARY, "grabsim",
		     "camera.type 16\ngrabspec.0 268435456\nframe.width 64\nframe.height 8\nframe.period 1\n"
		     "camera.model K50050-22\ncamera.version 1.20\niidc2.camera " +
			     camera + "\n");
}

// The GenICam camera: the test module makes its view for the model text
// "GENICAM"; grabspec.0 16777216 puts an interface engine in front of it.
void genicam(ApiFront &f)
{
	f.addFrontAndModule(ZELOAPI_LIB, E2E_MODULE, "libzelodig.so");
	f.addGrabber(GRABSIM_LIBRARY, "grabsim",
		     "camera.type 11\ncamera.model GENICAM\ngrabspec.0 16777216\nframe.period 5\n"
		     "frame.blocking 2\ngenicam.camera " +
			     std::string(GENICAMSIM_CAMERAS) + "/k40032-040e12.gic\n");
}

struct racecase {
	const char *name;
	void (*install)(ApiFront &);
	// The family's own properties the writer takes too.
	std::vector<int32_t> more;
};

const racecase kCameras[] = {
	{ "Confocal", confocal, { ZELO_IDPROP_CONFOCALSCANLINES, ZELO_IDPROP_CONFOCALZOOM } },
	{ "CoaXPress", coaxpress, {} },
	{ "GenICam", genicam, {} },
};

class SimRaces : public ::testing::TestWithParam<racecase>
{
protected:
	void SetUp() override
	{
		install.reset(new ApiFront(std::string("simrace") + GetParam().name));
		GetParam().install(*install);
		install->load();
		ASSERT_NE(nullptr, install->lib) << dlerror();
		ASSERT_EQ(1, install->init_count());
		initialised = true;
	}
	void TearDown() override
	{
		if (initialised) {
			EXPECT_EQ(1, install->fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")());
		}
		install.reset();
	}
	void storm(bool reopen)
	{
		zelotest::callstorm run(install->lib, 0, GetParam().more);
		run.run(reopen);
	}

	std::unique_ptr<ApiFront> install;
	bool initialised = false;
};

TEST_P(SimRaces, CaptureWritesAndFrameLocksAtOnce)
{
	storm(false);
}

TEST_P(SimRaces, CaptureWritesFrameLocksAndReopens)
{
	storm(true);
}

// A sequence into three buffers goes round them twice and on: every wait
// answers a frame, and the frames keep coming.
TEST_P(SimRaces, SequenceGoesRoundItsBuffers)
{
	zelotest::expect_sequence_rounds_on(install->lib, 0);
}

INSTANTIATE_TEST_SUITE_P(Cameras, SimRaces, ::testing::ValuesIn(kCameras),
			 [](const testing::TestParamInfo<racecase> &info) { return std::string(info.param.name); });

} // namespace
