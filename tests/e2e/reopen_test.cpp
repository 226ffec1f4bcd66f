// The old interface's open message sent with a device handle, through the
// public headers: after a close of either interface it opens the camera
// again (the open shuts the device's gate and must not pass it, or it waits
// for itself), the uninitialise from another thread returns, and the handle
// it writes needs room for a whole handle.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "boundedcall.h"
#include "testviewfront.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

const int32_t INVALIDPARAM = (int32_t)0x80000808;
const int32_t INVALIDHANDLE = (int32_t)0x80000807;
const uint8_t kFill = 0xA5;

#define API(front, name) ((front).fn<decltype(&::name)>(#name))

// One simulated camera behind the front library, opened and closed again
// through the old or the current interface.
struct closedcamera : zelotest::TestViewFront
{
	explicit closedcamera(bool old) : TestViewFront("e2ereopen", "frame.width 32\nframe.height 4\n"), old(old)
	{
		if (lib == nullptr)
			return;
		if (old) {
			int32_t count = 0;
			if (!API(*this, zelo_init)(nullptr, &count, nullptr) || count != 1 ||
			    !API(*this, zelo_open)(&h, 0, nullptr) || !API(*this, zelo_close)(h))
				h = nullptr;
		} else {
			h = init_and_open();
			if (h != nullptr && API(*this, zelodev_close)(h) != 1)
				h = nullptr;
		}
	}
	// Whether the camera answers as an open one.
	bool answers()
	{
		double exposure = 0;
		return API(*this, zelo_getexposuretime)(h, &exposure) != 0;
	}
	int32_t lasterror() { return API(*this, zelo_getlasterror)(h, nullptr, 0); }
	// zelo_extended(h, 0x131C, data, bytes) on a thread of its own, bounded:
	// 1, or the code of its failure (kept for that thread).
	int32_t open_message(void *data, int32_t bytes)
	{
		auto extended = API(*this, zelo_extended);
		auto lasterror = API(*this, zelo_getlasterror);
		const HZELO handle = h;
		return zelotest::bounded_call("the open message", [=] {
			return extended(handle, 0x131C, data, bytes) ? 1 : lasterror(handle, nullptr, 0);
		});
	}
	// The uninitialise of the interface that initialised, from a thread of its own.
	int uninit_elsewhere()
	{
		auto olduninit = API(*this, zelo_uninit);
		auto uninit = API(*this, zeloapi_uninit);
		const bool byold = old;
		return zelotest::bounded_call("the uninitialise", [=] {
			return byold ? (int)olduninit(nullptr, nullptr) : (int)uninit();
		});
	}

	bool old;
	HZELO h = nullptr;
};

class Reopen : public ::testing::TestWithParam<bool>
{
};

} // namespace

// zelo_extended(h, 0x131C, ...) on the closed camera: with no record it
// writes nothing, with a handle's room it writes the handle; either way the
// camera is open again and the uninitialise returns.
TEST_P(Reopen, OpenMessageWithTheHandleOpensTheClosedCameraAgain)
{
	for (bool withslot : { false, true }) {
		SCOPED_TRACE(withslot ? "with a slot for the handle" : "without a record");
		closedcamera cam(GetParam());
		ASSERT_NE(nullptr, cam.h) << dlerror();
		ASSERT_FALSE(cam.answers());
		uint8_t slot[sizeof(HZELO) + 8];
		memset(slot, kFill, sizeof(slot));
		const int32_t opened = withslot ? cam.open_message(slot, sizeof(HZELO)) : cam.open_message(nullptr, 0);
		EXPECT_EQ(1, opened) << std::hex << opened;
		EXPECT_TRUE(cam.answers()) << std::hex << cam.lasterror();
		if (withslot) {
			HZELO written = nullptr;
			memcpy(&written, slot, sizeof(written));
			EXPECT_NE(nullptr, written);
		}
		for (size_t i = withslot ? sizeof(HZELO) : 0; i < sizeof(slot); i++)
			EXPECT_EQ(kFill, slot[i]) << "byte " << i;
		EXPECT_EQ(1, cam.uninit_elsewhere());
	}
}

// A record without room for the handle is refused before anything opens,
// and touches nothing; a whole handle's room opens the camera and takes
// exactly the handle's bytes.
TEST_P(Reopen, OpenMessageNeedsRoomForAWholeHandle)
{
	closedcamera cam(GetParam());
	ASSERT_NE(nullptr, cam.h) << dlerror();
	uint8_t slot[sizeof(HZELO) + 8];
	for (int32_t bytes : { 1, (int32_t)sizeof(HZELO) - 1 }) {
		SCOPED_TRACE(bytes);
		memset(slot, kFill, sizeof(slot));
		EXPECT_EQ(INVALIDPARAM, cam.open_message(slot, bytes));
		for (size_t i = 0; i < sizeof(slot); i++)
			EXPECT_EQ(kFill, slot[i]) << "byte " << i;
		EXPECT_FALSE(cam.answers());
		EXPECT_EQ(INVALIDHANDLE, cam.lasterror());
	}
	memset(slot, kFill, sizeof(slot));
	EXPECT_EQ(1, cam.open_message(slot, sizeof(HZELO)));
	EXPECT_TRUE(cam.answers());
	for (size_t i = sizeof(HZELO); i < sizeof(slot); i++)
		EXPECT_EQ(kFill, slot[i]) << "byte " << i;
	// Open already: a second open message is refused and writes nothing.
	memset(slot, kFill, sizeof(slot));
	EXPECT_EQ((int32_t)0x82001001, cam.open_message(slot, sizeof(HZELO)));
	for (size_t i = 0; i < sizeof(slot); i++)
		EXPECT_EQ(kFill, slot[i]) << "byte " << i;
	EXPECT_EQ(1, cam.uninit_elsewhere());
}

INSTANTIATE_TEST_SUITE_P(Interfaces, Reopen, ::testing::Values(true, false),
			 [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Old" : "Current"; });
