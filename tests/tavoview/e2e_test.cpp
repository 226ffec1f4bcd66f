// TAVO cameras end to end through the public header: an installation tree
// with the front library, the camera module and libgrabsim.so presenting
// simulated TAVO cameras on its grabbers' serial lines. Discovery asks each
// line, the TAVO view is made for each camera served, opening a camera
// runs its bring-up, and the camera's texts land in a transcript file.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "apifront.h"
#include "grabsim_pattern.h"
#include "sequencerounds.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

std::string model_file(const char *name)
{
	return std::string(TAVOSIM_CAMERAS) + "/" + name + ".model";
}

// One simulated grabber: its settings lines (without the "grabber<n>."
// prefix), the transcript file they name.
struct line {
	std::string keys;
};

class install : public zelotest::ApiFront
{
public:
	// `root` holds settings of every camera (the module section's own keys).
	explicit install(const std::vector<line> &lines, const std::string &root = std::string()) : ApiFront("tavoe2e")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		std::string settings = "grabsim.count " + std::to_string(lines.size()) +
				       "\nserial.camera tavo\nserial.recoverytime 0\nframe.width 64\nframe.height 8\n" + root;
		for (size_t i = 0; i < lines.size(); i++) {
			const std::string prefix = "grabber" + std::to_string(i) + ".";
			transcripts.push_back(tree.root() + "/line" + std::to_string(i) + ".txt");
			settings += prefix + "tavo.transcript " + transcripts.back() + "\n";
			std::istringstream in(lines[i].keys);
			std::string key;
			while (std::getline(in, key))
				settings += prefix + key + "\n";
		}
		addGrabber(GRABSIM_LIBRARY, "grabsim", settings);
		load();
	}

	// The texts line i received ("<baud> <text>").
	std::vector<std::string> texts(size_t i) { return zelotest::fileLines(transcripts[i]); }

	std::vector<std::string> transcripts;
};

HZELO index_handle(int index)
{
	return reinterpret_cast<HZELO>((uintptr_t)index);
}

HZELO open_camera(install &r, int index)
{
	HZELO h = nullptr;
	return r.open_device(h, index) == 1 ? h : nullptr;
}

int count_of(const std::vector<std::string> &texts, const std::string &text)
{
	return (int)std::count(texts.begin(), texts.end(), text);
}

TEST(TavoEndToEnd, CamerasFoundOpenedAndClosed)
{
	install r({
		{ "tavo.model " + model_file("K30910-22C") + "\ngrabspec.0 2097152" },
		{ "tavo.model " + model_file("K4199-95-12HR") + "\ngrabspec.0 3" },
		{ "tavo.model " + model_file("K7495-900") + "\ngrabspec.0 3" },
	});
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);

	ASSERT_EQ(2, r.init_count());
	std::vector<std::string> models = { r.device_string(index_handle(0), ZELO_IDSTR_MODEL),
					    r.device_string(index_handle(1), ZELO_IDSTR_MODEL) };
	std::sort(models.begin(), models.end());
	EXPECT_EQ(models, (std::vector<std::string>{ "K30910-22C", "K4199-95-12HR" }));

	// Each camera answered at the speed it talks: the K30910-22C at 38400
	// baud, the K4199-95-12HR (on a line asked only at 9600) at 9600.
	EXPECT_GE(count_of(r.texts(0), "38400 ?VER"), 1);
	EXPECT_EQ(count_of(r.texts(1), "38400 ?VER"), 0);
	EXPECT_GE(count_of(r.texts(1), "9600 ?VER"), 1);

	for (int i = 0; i < 2; i++) {
		const std::string model = r.device_string(index_handle(i), ZELO_IDSTR_MODEL);
		SCOPED_TRACE(model);
		const size_t lineindex = model == "K30910-22C" ? 0 : 1;
		const size_t before = r.texts(lineindex).size();
		HZELO h = open_camera(r, i);
		ASSERT_NE(nullptr, h);
		EXPECT_EQ(model, r.device_string(h, ZELO_IDSTR_MODEL));
		EXPECT_EQ(model == "K30910-22C" ? "2.99" : "1.03.60", r.device_string(h, ZELO_IDSTR_CAMERAVERSION));
		EXPECT_EQ("Tarnoweli", r.device_string(h, ZELO_IDSTR_VENDOR));
		// The bring-up sent the model's defaults.
		const std::vector<std::string> texts = r.texts(lineindex);
		EXPECT_GT(texts.size(), before + 5);
		EXPECT_GE(count_of(texts, (lineindex == 0 ? "38400 " : "9600 ") + std::string("AMD N")), 1);
		if (lineindex == 1) {
			// The model's legacy record, set and read back in one call.
			ZELO_API(r, zelo_extended);
			int32_t rec[19] = {};
			rec[0] = 76;
			rec[1] = (int32_t)0xC00181E1;
			rec[2] = 0x100 | 0x1;
			rec[8] = 900;	// SHT at byte 32
			rec[4] = 'N';	// AMD at byte 16
			EXPECT_TRUE(zelo_extended(h, 0x203, rec, sizeof(rec)));
			EXPECT_EQ(rec[3] & 0x101, 0x101);
			EXPECT_EQ(rec[8], 900);
			EXPECT_EQ(count_of(r.texts(1), "9600 SHT 900"), 1);
		}
		EXPECT_EQ(1, zelodev_close(h));
	}
	// The two-port camera was classified and nothing went to its ports.
	for (const std::string &t : r.texts(2))
		EXPECT_EQ(t.find('/'), std::string::npos) << t;
	zeloapi_uninit();
}

TEST(TavoEndToEnd, TheExternalTriggerSourceIsTheBringUpsDefault)
{
	// The installation names the external trigger connector: the bring-up
	// sends it as ESC's default instead of the model's own.
	for (const char *source : { "", "Input" }) {
		SCOPED_TRACE(source);
		install r({ { "tavo.model " + model_file("K30910-22C") + "\ngrabspec.0 2097152" } },
			  source[0] != '\0' ? std::string("trigger.source.external ") + source + "\n" : std::string());
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ZELO_API(r, zelodev_close);
		ZELO_API(r, zeloapi_uninit);
		ASSERT_EQ(1, r.init_count());
		HZELO h = open_camera(r, 0);
		ASSERT_NE(nullptr, h);
		const std::vector<std::string> texts = r.texts(0);
		EXPECT_EQ(count_of(texts, "38400 ESC I"), source[0] != '\0' ? 1 : 0);
		EXPECT_EQ(count_of(texts, "38400 ESC B"), source[0] != '\0' ? 0 : 1);
		EXPECT_EQ(1, zelodev_close(h));
		zeloapi_uninit();
	}
}

TEST(TavoEndToEnd, TheFakeCameraNeedsNoSerialText)
{
	install r({ { "camera.type 10\ntavo.model " + model_file("K30910-22C") + "\ngrabspec.0 268435456" } });
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(1, r.init_count());
	EXPECT_EQ("FakeCamera", r.device_string(index_handle(0), ZELO_IDSTR_MODEL));
	EXPECT_EQ("0.00", r.device_string(index_handle(0), ZELO_IDSTR_CAMERAVERSION));
	EXPECT_TRUE(r.texts(0).empty());
	zeloapi_uninit();
}

double property(install &r, HZELO h, int32_t id)
{
	ZELO_API(r, zeloprop_getvalue);
	double v = -1;
	return zeloprop_getvalue(h, id, &v) == 1 ? v : -1;
}

TEST(TavoEndToEnd, TheFakeCameraCapturesThroughTheView)
{
	// The fake camera over the simulated grabber: 2048 x 2048 frames of 16
	// bits, its geometry and image information the view's, its frames the
	// grabber's pattern.
	install r({ { "camera.type 10\ngrabspec.0 268435456\nframe.period 33\nframe.width 2048\nframe.height 2048\n"
		      "frame.streamtype 16" } });
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelobuf_lockframe);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_transferinfo);
	ZELO_API(r, zelowait_start);
	ZELO_API(r, zelowait_close);
	ASSERT_EQ(1, r.init_count());
	EXPECT_EQ("Tarnoweli FAKE", r.device_string(index_handle(0), ZELO_IDSTR_VENDOR));
	HZELO h = open_camera(r, 0);
	ASSERT_NE(nullptr, h);
	EXPECT_TRUE(r.texts(0).empty());
	EXPECT_EQ(2048, property(r, h, ZELO_IDPROP_IMAGEWIDTH));
	EXPECT_EQ(2048, property(r, h, ZELO_IDPROP_IMAGEHEIGHT));
	EXPECT_EQ(16, property(r, h, ZELO_IDPROP_BITPERCHANNEL));
	EXPECT_EQ(4096, property(r, h, ZELO_IDPROP_IMAGEROWBYTES));
	EXPECT_EQ(8388608, property(r, h, ZELO_IDPROP_IMAGEFRAMEBYTES));

	const int frames = 3;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	int done = 0;
	for (int tries = 0; done < frames && tries < 50; tries++) {
		ZELOWAIT_START w;
		memset(&w, 0, sizeof(w));
		w.size = sizeof(w);
		w.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_STOPPED;
		w.timeout = 10000;
		ASSERT_EQ(1, zelowait_start(hwait, &w));
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		ASSERT_EQ(1, zelocap_transferinfo(h, &info));
		done = info.nFrameCount;
		if (w.eventhappened & ZELOWAIT_CAPEVENT_STOPPED)
			break;
	}
	EXPECT_EQ(done, frames);
	EXPECT_EQ(1, zelocap_stop(h));
	for (int i = 0; i < frames && i < done; i++) {
		SCOPED_TRACE(i);
		ZELOBUF_FRAME f;
		memset(&f, 0, sizeof(f));
		f.size = sizeof(f);
		f.iFrame = i;
		ASSERT_EQ(1, zelobuf_lockframe(h, &f));
		EXPECT_EQ(2048, f.width);
		EXPECT_EQ(2048, f.height);
		EXPECT_EQ(4096, f.rowbytes);
		const uint8_t *bytes = (const uint8_t *)f.buf;
		for (int64_t at : { (int64_t)0, (int64_t)4095, (int64_t)8388607 })
			EXPECT_EQ(grabsim_pattern(i, at), bytes[at]) << at;
	}
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(TavoEndToEnd, SuperpixelCameraOffersTheBinningsTheGrabberTakes)
{
	// A K4199-95-12NR (1280 x 1024, superpixels 2 and 4) on a grabber
	// whose lines need 400 pixels: a 320-pixel line of superpixel 4 does
	// not reach it.
	install r({ { "tavo.model " + model_file("K4199-95-12NR") +
			      "\ngrabspec.0 1\ngrabspec.10 400\nframe.width 1280\nframe.height 1024" } });
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_queryvalue);
	ASSERT_EQ(1, r.init_count());
	EXPECT_EQ("K4199-95-12NR", r.device_string(index_handle(0), ZELO_IDSTR_MODEL));
	HZELO h = open_camera(r, 0);
	ASSERT_NE(nullptr, h);
	EXPECT_GE(count_of(r.texts(0), "9600 AMD N"), 1);
	EXPECT_EQ(1280, property(r, h, ZELO_IDPROP_IMAGEWIDTH));
	EXPECT_EQ(1024, property(r, h, ZELO_IDPROP_IMAGEHEIGHT));
	EXPECT_EQ(1, property(r, h, ZELO_IDPROP_BINNING));
	for (double binning : { 1.0, 2.0, 4.0 }) {
		SCOPED_TRACE(binning);
		double v = binning;
		EXPECT_EQ(zeloprop_queryvalue(h, ZELO_IDPROP_BINNING, &v, 0) == 1, binning < 4);
	}
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(TavoEndToEnd, TwoViewCameraShowsItsShiftedRoi)
{
	// The K30910-22C of firmware 2.78 splits its sensor in two views and
	// shifts each view's window by the direction SRD gives.
	install r({ { "tavo.model " + model_file("K30910-22C-278") + "\ngrabspec.0 2097152" } });
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(1, r.init_count());
	HZELO h = open_camera(r, 0);
	ASSERT_NE(nullptr, h);
	EXPECT_EQ("2.78", r.device_string(h, ZELO_IDSTR_CAMERAVERSION));
	EXPECT_EQ(1, property(r, h, ZELO_IDPROP_SHIFTROIVDIRECTION));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(TavoEndToEnd, BadRepliesGiveNoCamera)
{
	// Garbage, over-long and missing replies: no device, and nothing hangs.
	install r({
		{ "tavo.script.0 ?CAI%20T=XQ|XQ|XQ|XQ|XQ|XQ|XQ|XQ\ngrabspec.0 3" },
		{ "tavo.script.0 ?CAI%20T=!long:500|!long:500|!long:500|!long:500|!long:500|!long:500\ngrabspec.0 3" },
		{ "serial.silent.baud 9600\ngrabspec.0 3" },
		{ "tavo.model " + model_file("K30910-22C") + "\ntavo.script.0 ?VER=!nocr:VER|!nocr:VER\ngrabspec.0 3" },
	});
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	const int n = r.init_count();
	EXPECT_TRUE(n == 0 || n == (int)ZELOERR_NOCAMERA) << std::hex << n;
	zeloapi_uninit();
}

// Waits for `frames` frames of a started capture; the frames counted.
int wait_frames(install &r, HZELO h, int frames)
{
	ZELO_API(r, zelowait_start);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelocap_transferinfo);
	const HZELOWAIT hwait = r.open_wait(h);
	if (hwait == nullptr)
		return -1;
	int done = 0;
	for (int tries = 0; done < frames && tries < 50; tries++) {
		ZELOWAIT_START w;
		memset(&w, 0, sizeof(w));
		w.size = sizeof(w);
		w.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_STOPPED;
		w.timeout = 10000;
		if (zelowait_start(hwait, &w) != 1)
			break;
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		if (zelocap_transferinfo(h, &info) != 1)
			break;
		done = info.nFrameCount;
		if (w.eventhappened & ZELOWAIT_CAPEVENT_STOPPED)
			break;
	}
	zelowait_close(hwait);
	return done;
}

TEST(TavoEndToEnd, AK4199CaptureDeliversItsFrames)
{
	// A K4199-95-12NR over the simulated grabber: its frames reach the
	// application, and its start and stop leave the camera on its own
	// trigger (the model's start has no AMD Z, ACN or ACT to send, only
	// its re-arm).
	install r({ { "tavo.model " + model_file("K4199-95-12NR") +
			      "\ngrabspec.0 1\nframe.width 1280\nframe.height 1024\nframe.period 20" } });
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelobuf_lockframe);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ASSERT_EQ(1, r.init_count());
	HZELO h = open_camera(r, 0);
	ASSERT_NE(nullptr, h);
	const int frames = 3;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	const size_t before = r.texts(0).size();
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	EXPECT_EQ(wait_frames(r, h, frames), frames);
	EXPECT_EQ(1, zelocap_stop(h));
	std::vector<std::string> sent = r.texts(0);
	sent.erase(sent.begin(), sent.begin() + (long)before);
	// The start re-arms the camera: in its shutter mode (NMD S) the
	// shutter it holds is sent again, unchanged; the stop sends nothing.
	const std::vector<std::string> all = r.texts(0);
	std::string shutter;
	for (size_t i = 0; i < before; i++) {
		if (all[i].rfind("9600 SHT ", 0) == 0)
			shutter = all[i];
	}
	ASSERT_FALSE(shutter.empty());
	EXPECT_EQ(sent, std::vector<std::string>{ shutter });
	const long long rowbytes = (long long)property(r, h, ZELO_IDPROP_IMAGEROWBYTES);
	for (int i = 0; i < frames; i++) {
		SCOPED_TRACE(i);
		ZELOBUF_FRAME f;
		memset(&f, 0, sizeof(f));
		f.size = sizeof(f);
		f.iFrame = i;
		ASSERT_EQ(1, zelobuf_lockframe(h, &f));
		EXPECT_EQ(1280, f.width);
		EXPECT_EQ(1024, f.height);
		EXPECT_EQ(rowbytes, f.rowbytes);
		const uint8_t *bytes = (const uint8_t *)f.buf;
		for (int64_t at : { (int64_t)0, (int64_t)rowbytes - 1, (int64_t)rowbytes * 1024 - 1 })
			EXPECT_EQ(grabsim_pattern(i, at), bytes[at]) << at;
	}
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

} // namespace

// Captures `frames` frames into the camera's own buffers; the frames the
// transfer counted.
int capture_frames(install &r, HZELO h, int frames)
{
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	const int alloc = zelobuf_alloc(h, frames);
	if (alloc != 1) {
		ADD_FAILURE() << "zelobuf_alloc " << std::hex << alloc;
		return -1;
	}
	int done = -1;
	const int start = zelocap_start(h, ZELOCAP_START_SNAP);
	if (start != 1)
		ADD_FAILURE() << "zelocap_start " << std::hex << start;
	if (start == 1) {
		done = wait_frames(r, h, frames);
		zelocap_stop(h);
	}
	zelobuf_release(h, 0);
	return done;
}

TEST(TavoEndToEnd, ModelFilesOfLaterCamerasOpenAndCapture)
{
	// Each camera file opened once: the model the detection reads, the
	// sensor the view shows, a short capture through its start scheme.
	struct row {
		const char *model;
		const char *keys;
		int width, height;	// IMAGE DETECTOR PIXEL NUM HORZ and VERT
		const char *start;	// a text the start sends
	} rows[] = {
		{ "K50289-C01", "grabspec.0 2097152\nframe.width 2048\nframe.height 256", 2048, 256, "ACT I" },
		{ "K60487-34", "grabspec.0 1\nframe.width 640\nframe.height 512", 640, 512, "MON" },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.model);
		install r({ { "tavo.model " + model_file(c.model) + "\n" + c.keys + "\nframe.period 5" } });
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ZELO_API(r, zelodev_close);
		ZELO_API(r, zeloapi_uninit);
		ASSERT_EQ(1, r.init_count());
		EXPECT_EQ(c.model, r.device_string(index_handle(0), ZELO_IDSTR_MODEL));
		HZELO h = open_camera(r, 0);
		ASSERT_NE(nullptr, h);
		EXPECT_EQ(c.width, property(r, h, ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ));
		EXPECT_EQ(c.height, property(r, h, ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT));
		EXPECT_GT(property(r, h, ZELO_IDPROP_IMAGEWIDTH), 0);
		const size_t before = r.texts(0).size();
		EXPECT_EQ(2, capture_frames(r, h, 2));
		// The start's text came after the bring-up's.
		const std::vector<std::string> texts = r.texts(0);
		bool started = false;
		for (size_t i = before; i < texts.size(); i++)
			started = started || texts[i].find(c.start) != std::string::npos;
		EXPECT_TRUE(started) << c.start;
		EXPECT_EQ(1, zelodev_close(h));
		EXPECT_EQ(1, zeloapi_uninit());
	}
}

// Sequences of cameras of each start scheme go round their buffers and on
// until they are stopped, every wait answering a frame.
TEST(TavoEndToEnd, SequencesGoRoundTheirBuffers)
{
	const struct {
		const char *model;
		const char *keys;
	} rows[] = {
		{ "K4199-95-12NR", "grabspec.0 1\nframe.width 1280\nframe.height 1024\nframe.period 5" },
		{ "K50289-C01", "grabspec.0 2097152\nframe.width 2048\nframe.height 256\nframe.period 5" },
		{ "K60487-34", "grabspec.0 1\nframe.width 640\nframe.height 512\nframe.period 5" },
	};
	for (const auto &c : rows) {
		SCOPED_TRACE(c.model);
		install r({ { "tavo.model " + model_file(c.model) + "\n" + c.keys } });
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ZELO_API(r, zeloapi_uninit);
		ASSERT_EQ(1, r.init_count());
		zelotest::expect_sequence_rounds_on(r.lib, 0, 3);
		EXPECT_EQ(1, zeloapi_uninit());
	}
}

// The texts a line received from `from` on, without their baud rates and
// without the queries (the view's refreshes may ask at any time).
std::vector<std::string> sets_from(install &r, size_t from)
{
	std::vector<std::string> out;
	const std::vector<std::string> texts = r.texts(0);
	for (size_t i = from; i < texts.size(); i++) {
		const std::string text = texts[i].substr(texts[i].find(' ') + 1);
		if (!text.empty() && text[0] != '?')
			out.push_back(text);
	}
	return out;
}

TEST(TavoEndToEnd, StartAndStopTextsReachTheCameraInOrder)
{
	// Cameras whose command sets start and stop their acquisition: what
	// a capture sends, from the start to the end of the stop, in order.
	struct row {
		const char *what;
		const char *model;
		const char *keys;
		int32_t mode;	// ZELOCAP_START_*
		std::vector<std::string> sent;
	} rows[] = {
		// Frame accumulation on (IPR I) is re-armed instead of a count;
		// the camera starts from the external source for one ACT I and
		// is re-armed to AMD N.
		{ "a sequence of the generic start", "K30910-10C-50", "grabspec.0 8192\nframe.width 1920\nframe.height 1440",
		  ZELOCAP_START_SEQUENCE, { "IPR F", "IPR I", "AMD E", "ACT I", "AMD N", "ACT S" } },
		{ "a line camera's start and stop", "K50289-C01", "grabspec.0 2097152\nframe.width 2048\nframe.height 256",
		  ZELOCAP_START_SEQUENCE, { "ACT I", "ACT S" } },
		{ "a readout started by MON and stopped by CAN", "K60487-34",
		  "grabspec.0 1\nframe.width 640\nframe.height 512", ZELOCAP_START_SEQUENCE, { "MON", "CAN" } },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.what);
		install r({ { "tavo.model " + model_file(c.model) + "\n" + c.keys + "\nframe.period 5" } });
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ZELO_API(r, zelodev_close);
		ZELO_API(r, zeloapi_uninit);
		ZELO_API(r, zelobuf_alloc);
		ZELO_API(r, zelobuf_release);
		ZELO_API(r, zelocap_start);
		ZELO_API(r, zelocap_stop);
		ASSERT_EQ(1, r.init_count());
		HZELO h = open_camera(r, 0);
		ASSERT_NE(nullptr, h);
		const int frames = 2;
		ASSERT_EQ(1, zelobuf_alloc(h, frames));
		const size_t before = r.texts(0).size();
		ASSERT_EQ(1, zelocap_start(h, c.mode));
		// A sequence goes on while the frames are counted: on a loaded
		// machine more than two may have come by the count.
		EXPECT_GE(wait_frames(r, h, frames), frames);
		EXPECT_EQ(1, zelocap_stop(h));
		// From the start's first text on (the preparation before it
		// flushes what waited).
		std::vector<std::string> sent = sets_from(r, before);
		const auto first = std::find(sent.begin(), sent.end(), c.sent.front());
		EXPECT_EQ(std::vector<std::string>(first, sent.end()), c.sent);
		EXPECT_EQ(1, zelobuf_release(h, 0));
		EXPECT_EQ(1, zelodev_close(h));
		EXPECT_EQ(1, zeloapi_uninit());
	}
}

TEST(TavoEndToEnd, ExposureTimeOnTheCamerasGridAndTheReadoutFromItsTable)
{
	install r({ { "tavo.model " + model_file("K30910-22C") + "\ngrabspec.0 2097152" } });
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_getattr);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_setgetvalue);
	ZELO_API(r, zeloprop_queryvalue);
	ASSERT_EQ(1, r.init_count());
	HZELO h = open_camera(r, 0);
	ASSERT_NE(nullptr, h);

	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_EXPOSURETIME;
	ASSERT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_TRUE(attr.attribute & ZELOPROP_ATTR_WRITABLE);
	EXPECT_GT(attr.valuemin, 0);

	// 12.3 ms lies between two points of the camera's line-period grid:
	// nearest is the lower, a write takes the upper and reads it back.
	double lower = 0.0123, upper = 0.0123;
	EXPECT_EQ(1, zeloprop_queryvalue(h, ZELO_IDPROP_EXPOSURETIME, &lower, (int32_t)0x80000000));
	EXPECT_EQ(1, zeloprop_queryvalue(h, ZELO_IDPROP_EXPOSURETIME, &upper, 0));
	EXPECT_LT(lower, 0.0123);
	EXPECT_GT(upper, 0.0123);
	const double line = upper - lower;
	EXPECT_GT(line, 1e-6);
	EXPECT_LT(line, 2e-5);
	double v = 0.0123;
	EXPECT_EQ(1, zeloprop_setgetvalue(h, ZELO_IDPROP_EXPOSURETIME, &v, 0));
	EXPECT_NEAR(v, upper, 1e-9);
	double back = 0;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &back));
	EXPECT_NEAR(back, upper, 1e-9);
	bool sent = false;
	for (const std::string &t : r.texts(0))
		sent = sent || t.rfind("38400 AET 0.0123", 0) == 0;
	EXPECT_TRUE(sent);

	// The frame's readout is the table's: 1024 rows and two more, each a
	// line period of that grid.
	double readout = 0;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_TIMINGREADOUTTIME, &readout));
	EXPECT_NEAR(readout, 1026 * line, 1e-8);
	EXPECT_EQ(1, zelodev_close(h));
	zeloapi_uninit();
}

TEST(TavoEndToEnd, AModelWithoutTimingTablesOpensWithoutExposureTime)
{
	install r({ { "tavo.model " + model_file("K4199-95-12HR") + "\ngrabspec.0 3" } });
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_getattr);
	ASSERT_EQ(1, r.init_count());
	HZELO h = open_camera(r, 0);
	ASSERT_NE(nullptr, h);
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_EXPOSURETIME;
	EXPECT_LT(zeloprop_getattr(h, &attr), 0);
	// The readout area is there as ever.
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_SUBARRAYHSIZE;
	EXPECT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_EQ(1, zelodev_close(h));
	zeloapi_uninit();
}

namespace {

// A camera that never answers the bring-up's exposure ("AET" with the
// model's default) still opens, but its exposure is not made up: the first
// read asks the camera again and shows what it holds, or answers the
// camera's failure while it stays silent.
TEST(TavoEndToEnd, AnExposureTheBringUpGotNoAnswerForIsAskedAgain)
{
	struct row {
		const char *name;
		const char *query;	// the camera's answers to "?AET"
		int firstread;		// the first read's answer
	} rows[] = {
		{ "the camera answers the query", "", 1 },
		{ "the camera stays silent", "\ntavo.script.1 ?AET=!silent|!silent|!silent", ZELOERR_FAILREADCAMERA },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		// The camera holds 20 ms; the bring-up's "AET 0.00999771" never
		// reaches it.
		install c({ { "tavo.model " + model_file("K30910-22C") +
			      "\ngrabspec.0 2097152\ntavo.line.0 value%20AET%200.02"
			      "\ntavo.script.0 AET%200.00999771=!silent|!silent|!silent" +
			      r.query } });
		ASSERT_NE(nullptr, c.lib) << dlerror();
		ZELO_API(c, zelodev_close);
		ZELO_API(c, zeloapi_uninit);
		ZELO_API(c, zeloprop_getvalue);
		ZELO_API(c, zeloprop_setvalue);
		ASSERT_EQ(1, c.init_count());
		HZELO h = open_camera(c, 0);
		ASSERT_NE(nullptr, h);
		EXPECT_EQ(count_of(c.texts(0), "38400 AET 0.00999771"), 3);

		double v = -1;
		EXPECT_EQ(r.firstread, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &v));
		if (r.firstread == 1) {
			EXPECT_NEAR(v, 0.02, 2e-5);
		}
		EXPECT_GE(count_of(c.texts(0), "38400 ?AET"), 1);
		// Once the camera answers, its value is shown and writes go through.
		v = -1;
		EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &v));
		EXPECT_NEAR(v, 0.02, 2e-5);
		EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 0.05));
		EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &v));
		EXPECT_NEAR(v, 0.05, 2e-5);
		EXPECT_EQ(1, zelodev_close(h));
		zeloapi_uninit();
	}
}

} // namespace

TEST(TavoEndToEnd, AModelWithoutTimingTablesStartsOnlyUnderTheExternalTrigger)
{
	// The K4199-95-12HR re-arms an internal start by sending its exposure
	// (AET) again. Without timing values the view never sets an exposure:
	// the camera's AET is the bring-up's default, below the range the
	// camera reports, so the internal start is refused as not supported and
	// sends nothing; the external trigger starts.
	install r({ { "tavo.model " + model_file("K4199-95-12HR") + "\ngrabspec.0 3\nframe.period 5" } });
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zeloprop_setvalue);
	ASSERT_EQ(1, r.init_count());
	HZELO h = open_camera(r, 0);
	ASSERT_NE(nullptr, h);
	ASSERT_EQ(1, property(r, h, ZELO_IDPROP_TRIGGERSOURCE));	// INTERNAL
	ASSERT_EQ(1, zelobuf_alloc(h, 2));
	size_t before = r.texts(0).size();
	EXPECT_EQ(ZELOERR_NOTSUPPORT, zelocap_start(h, ZELOCAP_START_SNAP));
	EXPECT_TRUE(sets_from(r, before).empty());
	EXPECT_EQ(ZELOERR_NOTSUPPORT, zelocap_start(h, ZELOCAP_START_SEQUENCE));

	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 2));	// EXTERNAL
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	zeloapi_uninit();
}
