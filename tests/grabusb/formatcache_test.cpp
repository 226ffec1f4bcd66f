// The colour coding and bit depth that grabiidcusb keeps while a capture
// runs: the copy thread asks for them beside the application's property
// calls, which write them (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "iidctest.h"

using namespace iidctest;

namespace {

TEST(GrabIidcUsbFormatCache, CodingAndDepthAreReadWhileTheyAreWritten)
{
	iidcsim_config c;
	c.model = "K43896-23"; // its bit depth is a register
	c.bcddevice = 0x0101;
	usbgrabber u(c);
	ASSERT_EQ(1, u.initialized);
	grabiidcusb &g = *u.g;
	g.var().capturing = 1;
	int coding = 0;
	ASSERT_EQ(1, g.iidc_getcolorcoding(coding));
	ASSERT_EQ(5, coding);
	ASSERT_EQ(1, g.iidc_setbitsperchannel(12));

	// The copy thread: only the values kept, never the camera.
	std::atomic<bool> done{ false };
	std::atomic<int> wrong{ 0 };
	std::thread copy([&] {
		while (!done.load()) {
			int cc = 0, bc = 0;
			if (g.iidc_getcolorcoding(cc) != 1 || (cc != 2 && cc != 5))
				wrong++;
			if (g.iidc_getbitsperchannel(bc) != 1 || (bc != 12 && bc != 16))
				wrong++;
		}
	});
	for (int i = 0; i < 200; i++) {
		EXPECT_EQ(1, g.iidc_setcolorcoding(i % 2 ? 5 : 2)) << i;
		EXPECT_EQ(1, g.iidc_setbitsperchannel(i % 2 ? 12 : 16)) << i;
	}
	done = true;
	copy.join();
	EXPECT_EQ(0, wrong.load());
}

} // namespace
