// The confocal unit end to end through the public header: an installation
// tree with the front library, the camera module and a grabber module
// presenting a K90584-01 (camera type 18) with two 64-pixel sub-units and
// distortion tables in its memory. Open reads the tables through the
// grabber's parameter pass-through; the sub-units' texts and strips reach
// the application; a capture with DISTORTION CORRECTION ON hands out frames
// marked as corrected, and their copies are the camera's frames resampled
// through the joined table. The grabber module is libgrabsim.so, or (in the
// program built with GRABUSB_LIBRARY, run under umockdev's preload)
// libgrabusb.so over a simulated USB3 Vision camera carrying the same
// description.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apifront.h"
#include "confocalunit.h"
#include "selvatable.h"
#include "sequencerounds.h"
#include "zeloapi4.h"

#ifdef GRABUSB_LIBRARY
#include <memory>

#include "u3v_iidc2space.h"
#include "usbsim.h"
#else
#include "failingnew.h"
#include "grabsim_pattern.h"
#endif

namespace {

using confocal::HEIGHT;
using confocal::STRIP;
using confocal::WIDTH;
using confocal::unit;

#ifdef GRABUSB_LIBRARY
// The unit on the USB fixture: its description behind the IIDC2 base of a
// USB3 Vision camera, plugged until the installation goes.
std::unique_ptr<u3vcam> &usbunit()
{
	static std::unique_ptr<u3vcam> unit;
	return unit;
}

const char *const GRABBER_LIBRARY = GRABUSB_LIBRARY;
const char *const GRABBER_NAME = "grabusb";

std::string grabber_settings(const std::string &description, const std::string &log)
{
	usbsim::instance();
	std::unique_ptr<u3v_iidc2space> space(new u3v_iidc2space);
	std::string error;
	if (!space->load(description, &error))
		ADD_FAILURE() << error;
	space->camera().set_logfile(log);
	const u3vcam_config config = space->config();
	usbsim_spec spec;
	spec.product = "K90584-01";
	spec.serial = "000901";
	spec.layout = 2;
	usbunit().reset(new u3vcam(spec, config));
	usbunit()->set_registerspace(std::move(space));
	usbunit()->plug();
	return "path libgrabusb.so\n";
}

void grabber_teardown()
{
	usbunit().reset();
}

// A USB3 Vision camera counts its frames from its start.
int64_t next_cameraframe()
{
	return usbunit() ? usbunit()->frames_sent() : 0;
}

uint8_t camera_byte(int64_t frame, int64_t offset)
{
	return u3v_pattern(frame, offset);
}
#else
const char *const GRABBER_LIBRARY = GRABSIM_LIBRARY;
const char *const GRABBER_NAME = "grabsim";

std::string grabber_settings(const std::string &description, const std::string &log)
{
	return "path libgrabsim.so\n"
	       "grabsim.count 1\n"
	       "camera.type 18\n"
	       "frame.width 128\nframe.height 240\nframe.period 2\n"
	       "grabber0.camera.model K90584-01\n"
	       "grabber0.iidc2.camera " +
	       description + "\ngrabber0.iidc2.translog " + log + "\n";
}

void grabber_teardown()
{
}

// Every capture of the simulated grabber counts from 0.
int64_t next_cameraframe()
{
	return 0;
}

uint8_t camera_byte(int64_t frame, int64_t offset)
{
	return grabsim_pattern((int)frame, offset);
}
#endif

class install : public zelotest::ApiFront
{
public:
	explicit install(uint32_t reversex) : ApiFront("selvae2e")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		tree.addLibraryAs(GRABBER_LIBRARY, std::string("lib") + GRABBER_NAME + ".so");
		const std::string camera = tree.writeEtc("cameras/confocal.cam", unit(reversex));
		log = tree.root() + "/confocal.log";
		tree.writeEtc(std::string("modules/") + GRABBER_NAME + ".conf", grabber_settings(camera, log));
		load();
	}
	~install()
	{
		/* The front goes before the grabber's simulated device. */
		if (lib != nullptr) {
			dlclose(lib);
			lib = nullptr;
		}
		grabber_teardown();
	}

	std::string log;
};

// The 16-bit pixel of the camera's frame `f` at row y, column x.
uint16_t camera_pixel(int64_t f, int y, int x)
{
	const int64_t at = 2 * ((int64_t)y * WIDTH + x);
	return (uint16_t)(camera_byte(f, at) | camera_byte(f, at + 1) << 8);
}

struct correctioncase {
	const char *name;
	uint32_t reversex;
	// The camera column within its strip that output column c of the
	// strip takes.
	int (*source)(int c);
};

class SelvaEndToEnd : public testing::TestWithParam<correctioncase>
{
};

TEST_P(SelvaEndToEnd, OpenReadsTheTablesAndCopiesAreCorrected)
{
	const correctioncase &k = GetParam();
	install r(k.reversex);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelobuf_copyframe);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);

	ASSERT_EQ(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));

	// Open read the tables of both sub-units in 512-byte blocks.
	const std::string log = zelotest::readFile(r.log);
	EXPECT_NE(std::string::npos, log.find("FFFFF8000000")) << "sub-unit 0's table";
	EXPECT_NE(std::string::npos, log.find("FFFFF8080000")) << "sub-unit 1's table";
	EXPECT_EQ("LASER-488(S/N:7001)", r.device_string(h, ZELO_IDSTR_SUBUNIT_INFO1));
	EXPECT_EQ("LASER-561(S/N:7002)", r.device_string(h, ZELO_IDSTR_SUBUNIT_INFO2));
	EXPECT_EQ("(none)", r.device_string(h, ZELO_IDSTR_SUBUNIT_INFO3));

	double value = 0;
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_DISTORTIONCORRECTION, 2));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &value));
	ASSERT_EQ(WIDTH, value);
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &value));
	ASSERT_EQ(HEIGHT, value);

	// Each sub-unit's strip through the channel-separated properties.
	for (int channel = 1; channel <= 4; channel++) {
		const bool on = channel <= 2;
		ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH + channel, &value)) << channel;
		EXPECT_EQ(on ? STRIP : 0, value) << channel;
		ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGETOPOFFSETBYTES + channel, &value)) << channel;
		EXPECT_EQ(channel == 2 ? STRIP * 2 : 0, value) << channel;
	}

	const int frames = 2;
	const int64_t first = next_cameraframe();
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int happened = r.wait_cycle_end(hwait);
	ASSERT_LT(0, happened);
	ASSERT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);

	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(h, f, frame)) << f;
		EXPECT_EQ(0x20, frame.option & 0x20) << "a corrected frame, " << f;
		std::vector<uint16_t> copy((size_t)WIDTH * HEIGHT, 0xFFFF);
		ZELOBUF_FRAME out;
		memset(&out, 0, sizeof(out));
		out.size = sizeof(out);
		out.iFrame = f;
		out.buf = copy.data();
		out.rowbytes = WIDTH * 2;
		out.width = WIDTH;
		out.height = HEIGHT;
		out.type = frame.type;
		ASSERT_EQ(1, zelobuf_copyframe(h, &out)) << f;
		long long wrong = 0;
		for (int y = 0; y < HEIGHT; y++) {
			const int sy = std::min(y, HEIGHT - 2);
			for (int x = 0; x < WIDTH; x++) {
				const int strip = x / STRIP * STRIP;
				const uint16_t expect = camera_pixel(first + f, sy, strip + k.source(x % STRIP));
				if (copy[(size_t)y * WIDTH + x] != expect && wrong++ < 5)
					ADD_FAILURE() << k.name << " frame " << f << " at " << y << "," << x << ": "
						      << copy[(size_t)y * WIDTH + x] << " not " << expect;
			}
		}
		EXPECT_EQ(0, wrong) << k.name << " frame " << f;
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// Identity tables: each pixel from its own place, the last column of a
// strip from the one before. Mirrored tables (the unit reverses its
// columns): stored column c holds output column 63 - c sampling the
// mirrored position, which on an identity map is the camera's own column
// c, the first column taking the second.
const correctioncase cases[] = {
	{ "identity", 0, [](int c) { return std::min(c, STRIP - 2); } },
	{ "mirrored", 1, [](int c) { return std::max(c, 1); } },
};

INSTANTIATE_TEST_SUITE_P(Tables, SelvaEndToEnd, testing::ValuesIn(cases),
			 [](const testing::TestParamInfo<correctioncase> &i) { return std::string(i.param.name); });

// Sequences of the unit, its distortion correction on, go round their
// buffers and on until they are stopped, every wait answering a frame.
TEST(SelvaSequence, GoesRoundItsBuffers)
{
	install r(0);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_setvalue);
	ASSERT_EQ(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_DISTORTIONCORRECTION, 2));
	for (int buffers : { 1, 3 }) {
		SCOPED_TRACE(buffers);
		zelotest::expect_sequence_rounds(r.lib, h, buffers);
	}
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

#ifndef GRABUSB_LIBRARY
// The k-th allocation of the opening thread fails, wherever that falls (the
// front, the camera module, the view's open reading the tables, a grabber
// message on the way): the open answers, 1 or a failure (no memory where it
// reached the edge, No Correction Data where a table read got the grabber's
// no-memory answer), instead of ending the program, and the unit opens
// afterwards.
TEST(SelvaAllocationFailure, OpenAnswersNoMemoryAndTheUnitOpensAfterwards)
{
	if (!failingnew::available)
		GTEST_SKIP() << "allocations cannot be made to fail under this sanitizer";
	install r(0);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ASSERT_EQ(1, r.init_count());
	int failures = 0;
	for (const long spare : { 0L, 3L, 10L, 30L, 100L, 300L, 1000L, 3000L }) {
		HZELO h = nullptr;
		failingnew::arm(spare);
		const int answer = r.open_device(h);
		const long failed = failingnew::disarm();
		failures += failed > 0 ? 1 : 0;
		EXPECT_TRUE(answer == 1 || answer < 0) << spare << ": " << std::hex << answer;
		if (failed == 0) {
			EXPECT_EQ(1, answer) << spare;
		}
		if (answer == 1)
			zelodev_close(h);
	}
	EXPECT_GT(failures, 0);
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	EXPECT_EQ("LASER-488(S/N:7001)", r.device_string(h, ZELO_IDSTR_SUBUNIT_INFO1));
	r.close_and_uninit(h);
}
#endif

} // namespace
