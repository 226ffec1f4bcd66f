// The USB cameras through libgrabusb and Debian's libusb 0.1 on the USB
// fixture (run under umockdev's preload) under the call storm of
// callstorm.h, without and with a close and open beside it: a K30910-22CU
// into the IIDC view, and a K17816-20CU whose IIDC2 registers sit behind a
// USB3 Vision camera's IIDC2 base (libgrabusb's IIDC2 grabber, the IIDC2
// USB view). Each camera plugged for its test alone.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "apifront.h"
#include "callstorm.h"
#include "sequencerounds.h"
#include "iidccam.h"
#include "u3v_iidc2space.h"
#include "usbsim.h"
#include "zeloapi4.h"

namespace {

using zelotest::ApiFront;

// A K30910-22CU at firmware 4.10 that can switch its byte order.
usbsim_device *iidc(ApiFront &)
{
	return new iidccam(iidcsim_k30910_22cu("RACE1"));
}

// The K17816-20CU's description, cut to a 256 x 64 sensor, behind a USB3
// Vision camera's IIDC2 base, a frame every 5 ms: frames as small and as
// frequent as the other storms' (a copy of the newest frame that outlasts
// the ring of frames meets the capture overwriting it, as the interface
// allows).
usbsim_device *iidc2(ApiFront &f)
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k17816-20cu.cam");
	const std::string size = "rectinq 0 4 4 4 2048 1 4 4 4 2048\nrect 0 2048 0 2048\ndefault 0 2048 0 2048";
	const size_t at = text.find(size);
	if (at == std::string::npos) {
		ADD_FAILURE() << "no sensor size in the description";
		return nullptr;
	}
	text.replace(at, size.size(), "rectinq 0 4 4 4 256 1 4 4 4 64\nrect 0 256 0 64\ndefault 0 256 0 64");
	std::unique_ptr<u3v_iidc2space> space(new u3v_iidc2space);
	std::string error;
	if (!space->load(f.tree.writeEtc("cameras/k17816.cam", text), &error)) {
		ADD_FAILURE() << error;
		return nullptr;
	}
	u3vcam_config config = space->config();
	config.period_ms = 5;
	usbsim_spec spec;
	spec.product = "K17816-20CU";
	spec.serial = "000779";
	spec.layout = 2;
	u3vcam *cam = new u3vcam(spec, config);
	cam->set_registerspace(std::move(space));
	return cam;
}

struct racecase {
	const char *name;
	// The simulated camera, not plugged yet.
	usbsim_device *(*camera)(ApiFront &);
};

const racecase kCameras[] = {
	{ "IidcK30910_22CU", iidc },
	{ "Iidc2K17816_20CU", iidc2 },
};

class UsbRaces : public ::testing::TestWithParam<racecase>
{
protected:
	void SetUp() override
	{
		usbsim::instance();
		front.reset(new ApiFront(std::string("usbrace") + GetParam().name));
		cam.reset(GetParam().camera(*front));
		ASSERT_NE(nullptr, cam);
		cam->plug();
		front->addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		front->addGrabber(GRABUSB_LIBRARY, "grabusb");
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
		// The front goes before the camera; umockdev notices a closed
		// file a moment after the close.
		front.reset();
		for (int i = 0; i < 10000 && cam != nullptr && cam->open_clients() > 0; i++)
			usleep(1000);
		if (cam != nullptr) {
			EXPECT_EQ(0, cam->open_clients());
		}
		cam.reset();
	}
	void storm(bool reopen)
	{
		zelotest::callstorm run(front->lib, 0);
		run.run(reopen);
	}

	std::unique_ptr<ApiFront> front;
	std::unique_ptr<usbsim_device> cam;
	bool initialised = false;
};

TEST_P(UsbRaces, CaptureWritesAndFrameLocksAtOnce)
{
	storm(false);
}

TEST_P(UsbRaces, CaptureWritesFrameLocksAndReopens)
{
	storm(true);
}

// A sequence into three buffers goes round them twice and on: every wait
// answers a frame, and the frames keep coming.
TEST_P(UsbRaces, SequenceGoesRoundItsBuffers)
{
	zelotest::expect_sequence_rounds_on(front->lib, 0);
}

INSTANTIATE_TEST_SUITE_P(Cameras, UsbRaces, ::testing::ValuesIn(kCameras),
			 [](const testing::TestParamInfo<racecase> &info) { return std::string(info.param.name); });

} // namespace
