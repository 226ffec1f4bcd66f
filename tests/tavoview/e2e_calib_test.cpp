// A TAVO camera's own calibrations end to end through the public header: a
// simulated K30910-10C-50 on a libgrabsim.so grabber, its ALU properties
// offered by the camera module, a capture in DARK CALIBRATION mode that
// starts the camera's sampling, counts its frames and stores the sampled
// image, and the store of that image to a memory page, and the same for its
// shading calibration; a K50289-C01 whose
// dark and shading samples run until its status letter says they are done.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "apifront.h"
#include "tavorig.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

#define API(r, name) ZELO_API(r, name)

// A K30910-10C-50 whose frames come every 5 ms with their V-valid edges,
// which its Camera Link grabber announces (by the camera type).
const char *const k30910_keys =
	"grabspec.0 8192\nframe.width 1920\nframe.height 1440\nframe.period 5\nframe.vvalid 1\ncallback.support 3\n";

int count_of(const std::vector<std::string> &texts, const std::string &text)
{
	return (int)std::count(texts.begin(), texts.end(), text);
}

// Polls the camera's calibration status until it reads 1 (done); the
// minute is a safety net against a camera that never ends, not a measure.
double wait_calibration_done(const std::function<int(double *)> &status)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	double value = 0;
	while (value != 1 && std::chrono::steady_clock::now() < deadline) {
		usleep(5000);
		if (status(&value) != 1)
			return -1;
	}
	return value;
}

// The texts from the first `from` on.
std::vector<std::string> after(const std::vector<std::string> &texts, const std::string &from)
{
	auto it = std::find(texts.begin(), texts.end(), from);
	return std::vector<std::string>(it, texts.end());
}

TEST(TavoCalibrationEndToEnd, DarkCalibrationSamplesCountsStoresAndKeepsItsImage)
{
	tavotest::openrig r("K30910-10C-50", k30910_keys);
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	API(r, zeloprop_getattr);
	API(r, zeloprop_getvalue);
	API(r, zeloprop_setvalue);
	API(r, zeloprop_queryvalue);
	API(r, zelobuf_alloc);
	API(r, zelobuf_release);
	API(r, zelocap_start);
	API(r, zelocap_stop);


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

	// The camera is done once the view stored the sampled image.
	EXPECT_EQ(1, wait_calibration_done([&](double *v) {
		return zeloprop_getvalue(h, ZELO_IDPROP_CAMERASTATUSCALIBRATION, v);
	}));
	EXPECT_EQ(1, zelocap_stop(h));

	const std::vector<std::string> texts = r.texts(before);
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
}

// The shading calibration of the same camera: SHADING CALIB SAMPLES sets
// SHN, a snap in the shading capture mode starts the camera's sampling
// (SHS) and stores the sampled image once (SHM), and the stored image may
// go to a memory page (SHD).
TEST(TavoCalibrationEndToEnd, ShadingCalibrationSamplesCountsStoresAndKeepsItsImage)
{
	tavotest::openrig r("K30910-10C-50", k30910_keys);
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	API(r, zeloprop_getattr);
	API(r, zeloprop_getvalue);
	API(r, zeloprop_setvalue);
	API(r, zelobuf_alloc);
	API(r, zelobuf_release);
	API(r, zelocap_start);
	API(r, zelocap_stop);

	const int samples = 8;
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SHADINGCALIBSAMPLES, samples));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 3));
	ASSERT_EQ(1, zelobuf_alloc(h, 2));
	const size_t before = r.texts().size();
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));

	EXPECT_EQ(1, wait_calibration_done([&](double *v) {
		return zeloprop_getvalue(h, ZELO_IDPROP_CAMERASTATUSCALIBRATION, v);
	}));
	EXPECT_EQ(1, zelocap_stop(h));

	const std::vector<std::string> texts = r.texts(before);
	EXPECT_EQ(count_of(r.texts(), "SHN " + std::to_string(samples)), 1);
	EXPECT_EQ(count_of(texts, "SHS"), 1);
	EXPECT_EQ(count_of(after(texts, "SHS"), "SHM"), 1);
	// No dark sampling on the way.
	EXPECT_EQ(count_of(texts, "BGS"), 0);

	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_STORESHADINGDATATOMEMORY;
	ASSERT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_TRUE(attr.attribute & 0x200);	// effective
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_STORESHADINGDATATOMEMORY, 1));
	EXPECT_EQ(r.texts().back(), "SHD 1");

	EXPECT_EQ(1, zelobuf_release(h, 0));
}

// A dark calibration that a software fire starts takes no second fire on
// this model until the capture stops: the camera samples on its own once
// fired, and a second fire would reach it in the middle.
TEST(TavoCalibrationEndToEnd, ASoftwareFireStartsTheCalibrationAndHoldsOffTheNext)
{
	tavotest::openrig r("K30910-10C-50", k30910_keys);
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	API(r, zeloprop_setvalue);
	API(r, zelobuf_alloc);
	API(r, zelobuf_release);
	API(r, zelocap_start);
	API(r, zelocap_stop);
	API(r, zelocap_firetrigger);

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
}

// A K50289-C01 line camera samples its dark and flat images on its own once
// a capture starts them with the letter forms "BGS S" and "SHS S"; the view
// reads the camera's status letter every 100 ms and ends the calibration
// when the letter says the camera is done. `line` is a model line over the
// camera's own (a status process of the test's).
struct lettercamera : tavotest::openrig
{
	explicit lettercamera(const std::string &line = "")
		: openrig("K50289-C01", "grabspec.0 2097152\nframe.width 2048\nframe.height 256\nframe.period 5\n"
				    "frame.vvalid 1\ncallback.support 3\n" +
				    (line.empty() ? "" : "tavo.line.0 " + setting(line) + "\n"))
	{
	}

	// A settings value: its blanks escaped.
	static std::string setting(std::string text)
	{
		for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at))
			text.replace(at, 1, "%20");
		return text;
	}

	// What a calibration capture in `mode` showed the application.
	struct run {
		int events;			// the wait's event bits, or its error
		std::vector<std::string> sent;	// from the start to the end of the stop
	};

	// Starts a calibration capture in `mode`, waits for the capture's end
	// (a bounded wait: `timeout` ms) and stops it.
	run calibrate(HZELO h, int mode, int timeout = 30000)
	{
		ZELO_API(*this, zeloprop_setvalue);
		ZELO_API(*this, zelobuf_alloc);
		ZELO_API(*this, zelobuf_release);
		ZELO_API(*this, zelocap_start);
		ZELO_API(*this, zelocap_stop);
		ZELO_API(*this, zelowait_close);
		run out{ 0, {} };
		EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, mode));
		EXPECT_EQ(1, zelobuf_alloc(h, 2));
		const HZELOWAIT hwait = open_wait(h);
		EXPECT_NE(nullptr, hwait);
		const size_t before = texts().size();
		EXPECT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
		out.events = wait_for(hwait, ZELOWAIT_CAPEVENT_STOPPED, timeout);
		EXPECT_EQ(1, zelocap_stop(h));
		out.sent = texts(before);
		EXPECT_EQ(1, zelowait_close(hwait));
		EXPECT_EQ(1, zelobuf_release(h, 0));
		return out;
	}
};

// Whether the property counts (its effective bit).
bool effective(zelotest::ApiFront &r, HZELO h, int id)
{
	ZELO_API(r, zeloprop_getattr);
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = id;
	return zeloprop_getattr(h, &attr) > 0 && (attr.attribute & 0x200) != 0;
}

TEST(TavoCalibrationEndToEnd, LetterFormCalibrationEndsWhenTheCameraReadsDone)
{
	// The camera says S (sampling) twice, then F (done); the end of the
	// calibration reaches the application as the capture's end, and the
	// image now waits to be stored to a memory page. The last "ACT S" is
	// the application's stop.
	struct row {
		const char *what;
		int mode;
		std::vector<std::string> sent;
		int store;	// the store-to-memory property that now counts
	} rows[] = {
		{ "dark", 2, { "ACT I", "BGS S", "?BGQ", "?BGQ", "?BGQ", "ACT S", "ACT S" },
		  ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY },
		{ "shading", 3, { "ACT I", "SHS S", "?SHQ", "?SHQ", "?SHQ", "ACT S", "ACT S" },
		  ZELO_IDPROP_STORESHADINGDATATOMEMORY },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.what);
		lettercamera r;
		HZELO h = r.h;
		ASSERT_NE(nullptr, h) << r.failure;
		API(r, zeloprop_queryvalue);
		double mode = c.mode;
		ASSERT_EQ(1, zeloprop_queryvalue(h, ZELO_IDPROP_CAPTUREMODE, &mode, 0));
		EXPECT_FALSE(effective(r, h, c.store));
		const lettercamera::run run = r.calibrate(h, c.mode);
		EXPECT_EQ(ZELOWAIT_CAPEVENT_STOPPED, run.events);
		EXPECT_EQ(c.sent, run.sent);
		EXPECT_TRUE(effective(r, h, c.store));
	}
}

TEST(TavoCalibrationEndToEnd, LetterFormCalibrationTheCameraFailsOrNeverEnds)
{
	struct row {
		const char *what;
		const char *line;
		int events;
		std::vector<std::string> sent;	// a run of the same text as one
		int polls;			// -1: as many as the time allows
	} rows[] = {
		// The error letter ends the calibration: the application sees
		// the capture's end, and there is no image to store.
		{ "an error letter", "process BGQ BGS SE 5", ZELOWAIT_CAPEVENT_STOPPED,
		  { "ACT I", "BGS S", "?BGQ", "ACT S" }, 2 },
		// A camera that samples for ever: no end reaches the application;
		// the stop cancels the sampling, which the camera then reports.
		{ "sampling for ever", "process BGQ BGS S", (int)ZELOERR_TIMEOUT,
		  { "ACT I", "BGS S", "?BGQ", "BGS A", "?BGQ", "ACT S" }, -1 },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.what);
		lettercamera r(c.line);
		HZELO h = r.h;
		ASSERT_NE(nullptr, h) << r.failure;
		const lettercamera::run run = r.calibrate(h, 2, 1000);
		EXPECT_EQ(c.events, run.events);
		std::vector<std::string> sent;
		for (const std::string &t : run.sent) {
			if (sent.empty() || t != sent.back())
				sent.push_back(t);
		}
		EXPECT_EQ(c.sent, sent);
		if (c.polls >= 0) {
			EXPECT_EQ(c.polls, count_of(run.sent, "?BGQ"));
		}
		EXPECT_FALSE(effective(r, h, ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY));
	}
}

TEST(TavoCalibrationEndToEnd, LetterFormCameraStoresToAMemoryPageUntilItsStatusSaysSo)
{
	// The sampled image goes to page 1 with "BGD 1"; the camera reads D
	// (storing) until it is done. An error letter fails the write at once,
	// a store that never ends after exactly the polls of 100 ms that the
	// store's reply time-out allows (three times its 2 s and one more: 7 s),
	// and the application's call returns.
	struct row {
		const char *what;
		const char *line;
		int result;
		int polls;
		int errorreads;	// "?BGE"
	} rows[] = {
		{ "stored", "", 1, 2, 0 },
		{ "an error letter", "process BGQ BGD DE 5", (int)ZELOERR_FAILWRITECAMERA, 2, 1 },
		{ "storing for ever", "process BGQ BGD D", (int)ZELOERR_FAILWRITECAMERA, 70, 0 },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.what);
		lettercamera r(c.line);
		HZELO h = r.h;
		ASSERT_NE(nullptr, h) << r.failure;
		API(r, zeloprop_setvalue);
		ASSERT_EQ(ZELOWAIT_CAPEVENT_STOPPED, r.calibrate(h, 2).events);
		ASSERT_TRUE(effective(r, h, ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY));
		const size_t before = r.texts().size();
		EXPECT_EQ(c.result, zeloprop_setvalue(h, ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY, 1));
		const std::vector<std::string> sent = r.texts(before);
		ASSERT_FALSE(sent.empty());
		EXPECT_EQ("BGD 1", sent.front());
		EXPECT_EQ(c.polls, count_of(sent, "?BGQ"));
		EXPECT_EQ(c.errorreads, count_of(sent, "?BGE"));
	}
}

} // namespace
