// The front library over the test camera module and one simulated grabber
// whose camera reports type 11, so that the test view of the camera's model
// serves it: the installation tree the single-camera end-to-end tests share.
#pragma once

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "apifront.h"

namespace zelotest {

struct TestViewFront : ApiFront
{
	// `keys` are the grabber's settings beside the camera type (the
	// model, the frame size, ...); the library is loaded when it can be
	// (`lib` null otherwise: dlerror() tells why).
	TestViewFront(const std::string &tag, const std::string &keys) : ApiFront(tag)
	{
		addFrontAndModule(ZELOAPI_LIB, E2E_MODULE, "libzelodig.so");
		addGrabber(GRABSIM_LIBRARY, "grabsim", "camera.type 11\n" + keys);
		load();
	}

	// Initialises the front, which must find the one camera, and opens it:
	// the handle, or null when a call does not answer 1 (the failure is
	// reported).
	HZELO open_the_camera()
	{
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		const int err = fn<decltype(&::zeloapi_init)>("zeloapi_init")(&init);
		EXPECT_EQ(1, err);
		EXPECT_EQ(1, init.iDeviceCount);
		if (err != 1 || init.iDeviceCount != 1)
			return nullptr;
		HZELO h = nullptr;
		const int opened = open_device(h);
		EXPECT_EQ(1, opened);
		return opened == 1 ? h : nullptr;
	}
};

} // namespace zelotest
