// A TAVO camera's own dark calibration end to end through the public header:
// a simulated K30910-10C-50 on a libgrabsim.so grabber, its ALU properties
// offered by the camera module, a capture in DARK CALIBRATION mode that
// starts the camera's sampling, counts its frames and stores the sampled
// image, and the store of that image to a memory page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apifront.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

// The installation tree with libgrabsim.so: one grabber whose serial line
// serves the simulated camera; the texts it received land in a transcript.
struct calibinstall : zelotest::ApiFront
{
	explicit calibinstall(const std::string &keys) : ApiFront("tavocalibe2e")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		transcript = tree.root() + "/line0.txt";
		addGrabber(GRABSIM_LIBRARY, "grabsim",
			   "grabsim.count 1\nserial.camera tavo\nserial.recoverytime 0\ngrabber0.tavo.transcript " +
				   transcript + "\n" + keys);
		load();
	}

	// The texts the camera received, without the baud rate.
	std::vector<std::string> texts()
	{
		std::vector<std::string> out;
		for (const std::string &l : zelotest::fileLines(transcript))
			out.push_back(l.substr(l.find(' ') + 1));
		return out;
	}

	std::string transcript;
};

#define API(r, name) ZELO_API(r, name)

int count_of(const std::vector<std::string> &texts, const std::string &text)
{
	return (int)std::count(texts.begin(), texts.end(), text);
}

// The texts from the first `from` on.
std::vector<std::string> after(const std::vector<std::string> &texts, const std::string &from)
{
	auto it = std::find(texts.begin(), texts.end(), from);
	return std::vector<std::string>(it, texts.end());
}

TEST(TavoCalibrationEndToEnd, DarkCalibrationSamplesCountsStoresAndKeepsItsImage)
{
	calibinstall r("grabber0.tavo.model " + std::string(TAVOSIM_CAMERAS) +
		       "/K30910-10C-50.model\ngrabber0.grabspec.0 8192\nframe.width 1920\nframe.height 1440\n"
		       "frame.period 5\nframe.vvalid 1\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloprop_getattr);
	API(r, zeloprop_getvalue);
	API(r, zeloprop_setvalue);
	API(r, zeloprop_queryvalue);
	API(r, zelobuf_alloc);
	API(r, zelobuf_release);
	API(r, zelocap_start);
	API(r, zelocap_stop);

	HZELO h = r.init_and_open();
	ASSERT_NE(nullptr, h);

	// The camera samples dark and flat images: all three capture modes.
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_CAPTUREMODE;
	ASSERT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_TRUE(attr.attribute & ZELOPROP_ATTR_WRITABLE);
	for (double mode : { 1.0, 2.0, 3.0 }) {
		double v = mode;
		EXPECT_EQ(1, zeloprop_queryvalue(h, ZELO_IDPROP_CAPTUREMODE, &v, 0)) << mode;
	}
	double v = -1;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_CAPTUREMODE, &v));
	EXPECT_EQ(1, v);

	const int samples = 4;
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_DARKCALIBSAMPLES, samples));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 2));
	ASSERT_EQ(1, zelobuf_alloc(h, 2));
	const size_t before = r.texts().size();
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));

	// The camera is done once the view stored the sampled image; the wait
	// is bounded in rounds, not in time.
	double status = 0;
	for (int round = 0; round < 2000 && status != 1; round++) {
		usleep(5000);
		ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_CAMERASTATUSCALIBRATION, &status));
	}
	EXPECT_EQ(1, status);
	EXPECT_EQ(1, zelocap_stop(h));

	std::vector<std::string> texts = r.texts();
	texts.erase(texts.begin(), texts.begin() + (long)std::min(before, texts.size()));
	EXPECT_EQ(count_of(r.texts(), "BGN " + std::to_string(samples)), 1);
	// The sampling started with the capture and the image was stored once.
	EXPECT_EQ(count_of(texts, "BGS"), 1);
	EXPECT_EQ(count_of(texts, "BGM"), 1);
	const std::vector<std::string> tail = after(texts, "BGS");
	EXPECT_EQ(count_of(tail, "BGM"), 1);

	// The stored image may now go to a memory page.
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY;
	ASSERT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_TRUE(attr.attribute & 0x200);	// effective
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY, 1));
	EXPECT_EQ(r.texts().back(), "BGD 1");

	EXPECT_EQ(1, zelobuf_release(h, 0));
	r.close_and_uninit(h);
}

// A dark calibration that a software fire starts takes no second fire on
// this model until the capture stops: the camera samples on its own once
// fired, and a second fire would reach it in the middle.
TEST(TavoCalibrationEndToEnd, ASoftwareFireStartsTheCalibrationAndHoldsOffTheNext)
{
	calibinstall r("grabber0.tavo.model " + std::string(TAVOSIM_CAMERAS) +
		       "/K30910-10C-50.model\ngrabber0.grabspec.0 8192\nframe.width 1920\nframe.height 1440\n"
		       "frame.period 5\nframe.vvalid 1\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloprop_setvalue);
	API(r, zelobuf_alloc);
	API(r, zelobuf_release);
	API(r, zelocap_start);
	API(r, zelocap_stop);
	API(r, zelocap_firetrigger);

	HZELO h = r.init_and_open();
	ASSERT_NE(nullptr, h);
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 3));	// SOFTWARE
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_DARKCALIBSAMPLES, 4));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 2));
	ASSERT_EQ(1, zelobuf_alloc(h, 2));
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	EXPECT_EQ(1, zelocap_firetrigger(h, 0));
	EXPECT_EQ(ZELOERR_BUSY, zelocap_firetrigger(h, 0));
	EXPECT_EQ(ZELOERR_BUSY, zelocap_firetrigger(h, 0));
	EXPECT_EQ(1, zelocap_stop(h));

	// A normal capture fires as often as the application asks.
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 1));
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
	EXPECT_EQ(1, zelocap_firetrigger(h, 0));
	EXPECT_EQ(1, zelocap_firetrigger(h, 0));
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	r.close_and_uninit(h);
}

} // namespace
