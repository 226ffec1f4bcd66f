// The gen-1 line-scan view end to end through the public header: an
// installation tree with the front library, the camera module and
// libgrabsim.so, whose grabber carries the gen-1 camera simulator on its
// serial line. Discovery finds the camera by camera type 2 (seven data
// bits), camera type 5 (the grabber names the camera) and the serial
// inquiry; the device strings, the open's default-settings transcript, a
// live status inquiry, and close and uninit leaving nothing behind; capture
// of a staggered TDI sensor with aligned output, pixels checked against the
// scene the simulated grabber's line pattern shows; a property write's
// update bits and its unsettling of a prepared capture, a calibration's
// regions reaching the camera with its preparation, and a channel past a
// property's channels refused with nothing sent.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apifront.h"
#include "apisession.h"
#include "channelcheck.h"
#include "grabsim_pattern.h"
#include "sequencerounds.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

class install : public zelotest::ApiFront
{
public:
	explicit install(const std::string &grabber) : ApiFront("vexore2e")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		log = tree.root() + "/vexor.log";
		addGrabber(GRABSIM_LIBRARY, "grabsim", "serial.recoverytime 0\n"
						      "serial.camera vexor\n"
						      "vexor.log " + log + "\n" + grabber);
		load();
	}
	// The commands the camera saw, in order.
	std::vector<std::string> commands() const
	{
		std::vector<std::string> out = lines();
		for (std::string &line : out)
			line = line.substr(0, line.find('\t'));
		return out;
	}
	// The commands with their line settings.
	std::vector<std::string> lines() const { return zelotest::fileLines(log); }

	std::string log;
};

} // namespace

TEST(vexore2e, discovery_open_status_and_close)
{
	struct row {
		const char *name;
		const char *grabber;
		const char *firstline; // the first command and its line setting
	} rows[] = {
		{ "camera type 2", "camera.type 2\nvexor.databits 7\n", "CT\t384,n,7,1" },
		{ "camera type 5", "camera.type 5\ncamera.model K90950-511\ncamera.version 3.10\n", "SR\t" },
		{ "serial inquiry", "camera.type 0\n", "?CAI T\t384,n,8,1" },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.name);
		install r(c.grabber);
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ZELO_API(r, zeloapi_uninit);
		ZELO_API(r, zelodev_close);
		ZELO_API(r, zeloprop_getvalue);

		ASSERT_EQ(1, r.init_count());
		std::vector<std::string> lines = r.lines();
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(c.firstline, lines[0]);
		const size_t discovered = r.commands().size();

		HZELO h = nullptr;
		ASSERT_EQ(1, r.open_device(h));
		EXPECT_EQ("K90950-511", r.device_string(h, ZELO_IDSTR_MODEL));
		EXPECT_EQ("3.10", r.device_string(h, ZELO_IDSTR_CAMERAVERSION));
		EXPECT_EQ("S/N: 240001", r.device_string(h, ZELO_IDSTR_CAMERAID));
		EXPECT_EQ("Tarnoweli", r.device_string(h, ZELO_IDSTR_VENDOR));

		std::vector<std::string> all = r.commands();
		const std::vector<std::string> opened(all.begin() + (long)discovered, all.end());
		// The default setup's exposure and timing refreshes read the line
		// timing (TL) of a camera that reports it.
		EXPECT_EQ((std::vector<std::string>{ "TL", "TL", "SR", "SP", "TL", "IT", "TP0,0,0,0" }), opened);

		double v = 0;
		ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_CAMERASTATUSINSTENSITY, &v));
		all = r.commands();
		ASSERT_EQ(discovered + opened.size() + 1, all.size());
		EXPECT_EQ("SR", all.back());
		ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_CAMERASTATUSINPUTTRIGGER, &v));
		EXPECT_EQ(1, v);

		EXPECT_EQ(1, zelodev_close(h));
		EXPECT_EQ(1, zeloapi_uninit());
	}
}

namespace {

// The grabber of a K90950-511: a staggered sensor of four 256-pixel
// segments 1536 pixels apart, each two lines later than the one before, as
// the simulated camera reports them (PS, PL, PY).
const char *const STAGGERED = "camera.type 0\n"
			      "frame.width 8192\nframe.height 4096\nframe.period 1\n"
			      "frame.pattern line\nframe.pattern.pitch 1536\n"
			      "frame.pattern.segments 0,256,0;256,256,2;512,256,4;768,256,6\n";

// Pixels of a delivered frame that differ from scene lines k x height on,
// every segment in step.
long long wrong_pixels(const ZELOBUF_FRAME &frame, int k, int pixelbytes)
{
	const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
	if (p == nullptr)
		return -1;
	long long wrong = 0;
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++) {
			const uint8_t *px = p + (long long)y * frame.rowbytes + pixelbytes * x;
			const uint16_t v = (uint16_t)(pixelbytes == 2 ? px[0] | px[1] << 8 : px[0]);
			const uint16_t expect = grabsim_linepattern((long long)k * frame.height + y, x);
			wrong += v != (pixelbytes == 2 ? expect : (expect & 0xFF));
		}
	return wrong;
}

// Closes the wait, releases the buffers, closes the device and
// uninitialises the front, each answering 1.
void close_all(install &r, HZELO h, HZELOWAIT hwait)
{
	ZELO_API(r, zeloapi_uninit);
	zelotest::expect_closed(r.lib, h, hwait);
	EXPECT_EQ(1, zeloapi_uninit());
}

} // namespace

TEST(vexore2e, tdi_capture_with_aligned_output_shows_the_scene_line_by_line)
{
	install r(STAGGERED);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_transferinfo);
	ASSERT_LE(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));

	double operation = 0, width = 0, height = 0, rowbytes = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_OUTPUTDATAOPERATION, &operation));
	EXPECT_EQ(2, operation);
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &width));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &height));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEROWBYTES, &rowbytes));
	EXPECT_EQ(1024, width);
	const int pixelbytes = (int)rowbytes / 1024;
	ASSERT_TRUE(pixelbytes == 1 || pixelbytes == 2) << rowbytes;
	ASSERT_GT(height, 8);

	// A line camera runs in sequence: the capture goes on until a few
	// frames arrived, into a ring of buffers.
	const int buffers = 16, wanted = 4;
	ASSERT_EQ(1, zelobuf_alloc(h, buffers));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
	ZELOCAP_TRANSFERINFO info;
	memset(&info, 0, sizeof(info));
	info.size = sizeof(info);
	for (int i = 0; i < 50 && info.nFrameCount < wanted; i++) {
		if (r.wait_for(hwait, ZELOWAIT_CAPEVENT_FRAMEREADY) <= 0)
			break;
		ASSERT_EQ(1, zelocap_transferinfo(h, &info));
	}
	EXPECT_EQ(1, zelocap_stop(h));
	ASSERT_EQ(1, zelocap_transferinfo(h, &info));
	ASSERT_GE(info.nFrameCount, wanted);

	// The first raw frame only feeds the correction: delivered frame k is
	// raw frame k + 1 corrected, scene lines k x height on, every segment
	// in step.
	const int h_ = (int)height;
	const int count = info.nFrameCount;
	for (int b = 0; b < buffers && b < count; b++) {
		// The newest frame that went into buffer b.
		const int k = (count - 1) - (((count - 1) - b) % buffers + buffers) % buffers;
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(h, b, frame)) << b;
		ASSERT_NE(nullptr, frame.buf);
		ASSERT_EQ((int)width, frame.width);
		ASSERT_EQ(h_, frame.height);
		EXPECT_EQ(0, wrong_pixels(frame, k, pixelbytes)) << "frame " << k;
		// Its stamps are those of the raw frame it shows.
		EXPECT_EQ(k + 1, frame.framestamp);
	}
	close_all(r, h, hwait);
}

TEST(vexore2e, snap_with_segment_correction_delivers_every_frame_and_ends)
{
	install r(STAGGERED);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelowait_start);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_status);
	ZELO_API(r, zelocap_transferinfo);
	ASSERT_LE(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	double operation = 0, rowbytes = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_OUTPUTDATAOPERATION, &operation));
	ASSERT_EQ(2, operation);
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEROWBYTES, &rowbytes));
	const int pixelbytes = (int)rowbytes / 1024;

	// The first raw frame only feeds the correction: the snap still
	// delivers one frame per buffer, reports its cycle end and stops;
	// delivered frame k shows raw frame k + 1 and carries its stamps.
	for (int frames : { 1, 3 }) {
		SCOPED_TRACE(frames);
		ASSERT_EQ(1, zelobuf_alloc(h, frames));
		const HZELOWAIT hwait = r.open_wait(h);
		ASSERT_NE(nullptr, hwait);
		ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
		const int happened = r.wait_cycle_end(hwait);
		EXPECT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);
		ZELOWAIT_START stopped;
		memset(&stopped, 0, sizeof(stopped));
		stopped.size = sizeof(stopped);
		stopped.eventmask = ZELOWAIT_CAPEVENT_STOPPED;
		stopped.timeout = 5000;
		EXPECT_EQ(1, zelowait_start(hwait, &stopped));
		int32_t status = 0;
		EXPECT_EQ(1, zelocap_status(h, &status));
		EXPECT_NE(ZELOCAP_STATUS_BUSY, status);
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		ASSERT_EQ(1, zelocap_transferinfo(h, &info));
		EXPECT_EQ(frames, info.nFrameCount);
		for (int k = 0; k < frames; k++) {
			ZELOBUF_FRAME frame;
			ASSERT_EQ(1, r.lock_frame(h, k, frame)) << k;
			EXPECT_EQ(0, wrong_pixels(frame, k, pixelbytes)) << "frame " << k;
			EXPECT_EQ(k + 1, frame.framestamp);
		}
		zelocap_stop(h);
		EXPECT_EQ(1, zelowait_close(hwait));
		EXPECT_EQ(1, zelobuf_release(h, 0));
	}
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// Sequences go round their buffers and on until they are stopped, every
// wait answering a frame.
TEST(vexore2e, sequence_goes_round_its_buffers)
{
	install r(STAGGERED);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ASSERT_LE(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	for (int buffers : { 1, 3 }) {
		SCOPED_TRACE(buffers);
		zelotest::expect_sequence_rounds(r.lib, h, buffers);
	}
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

namespace {

// The commands the camera saw from `from` on.
std::vector<std::string> commands_from(install &r, size_t from)
{
	std::vector<std::string> all = r.commands();
	return from < all.size() ? std::vector<std::string>(all.begin() + (long)from, all.end())
				 : std::vector<std::string>();
}

HZELO open_first(install &r)
{
	HZELO h = nullptr;
	if (r.init_count() < 1 || r.open_device(h) != 1)
		return nullptr;
	return h;
}

// Snaps one buffer and waits for the capture's end (its cycle end or its
// stop): the wait in `hwait`, the commands the camera saw from the start on
// in `sent`. The caller wraps it in ASSERT_NO_FATAL_FAILURE.
void snap_one(install &r, HZELO h, HZELOWAIT &hwait, std::vector<std::string> &sent)
{
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelocap_start);
	ASSERT_EQ(1, zelobuf_alloc(h, 1));
	hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	const size_t before = r.commands().size();
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	EXPECT_LT(0, r.wait_for(hwait, ZELOWAIT_CAPEVENT_CYCLEEND | ZELOWAIT_CAPEVENT_STOPPED));
	sent = commands_from(r, before);
}

} // namespace

TEST(vexore2e, dark_calibration_capture_runs_in_the_camera_and_ends_the_wait)
{
	install r("camera.type 0\nframe.width 8192\nframe.height 4096\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelocap_stop);
	HZELO h = open_first(r);
	ASSERT_NE(nullptr, h);
	double subtract = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SUBTRACT, &subtract));
	EXPECT_EQ(1, subtract);
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 2));
	HZELOWAIT hwait = nullptr;
	std::vector<std::string> sent;
	ASSERT_NO_FATAL_FAILURE(snap_one(r, h, hwait, sent));

	// DB starts the calibration; the status thread polls SR until the
	// camera reports it done.
	const auto db = std::find(sent.begin(), sent.end(), "DB");
	ASSERT_NE(sent.end(), db);
	EXPECT_NE(sent.end(), std::find(db, sent.end(), "SR"));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SUBTRACT, &subtract));
	EXPECT_EQ(2, subtract);
	zelocap_stop(h);
	close_all(r, h, hwait);
}

TEST(vexore2e, parameter_block_through_the_old_interface)
{
	install r("camera.type 0\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zelo_extended);
	HZELO h = open_first(r);
	ASSERT_NE(nullptr, h);

	// Write: the action bits DB, BA, DB in their order.
	uint8_t block[136] = {};
	const int32_t head[3] = { 136, (int32_t)0xC00281EC, 0x4000000 | 0x8000000 | 0x10000000 };
	memcpy(block, head, sizeof head);
	const size_t before = r.commands().size();
	EXPECT_NE(0, zelo_extended(h, 0x201, block, sizeof block));
	EXPECT_EQ((std::vector<std::string>{ "DB", "BA", "DB" }), commands_from(r, before));
	uint32_t done = 0;
	memcpy(&done, block + 12, 4);
	EXPECT_EQ(0x4000000u | 0x8000000u | 0x10000000u, done);

	// Read: the pixel count and a fresh status.
	uint8_t read[136] = {};
	const int32_t rhead[3] = { 136, (int32_t)0xC00281EC, (int32_t)(0x10 | 0x40000000u) };
	memcpy(read, rhead, sizeof rhead);
	const size_t mid = r.commands().size();
	EXPECT_NE(0, zelo_extended(h, 0x202, read, sizeof read));
	EXPECT_EQ((std::vector<std::string>{ "SR" }), commands_from(r, mid));
	int32_t pixels = 0, status = -1;
	memcpy(&pixels, read + 16, 4);
	memcpy(&status, read + 120, 4);
	memcpy(&done, read + 12, 4);
	EXPECT_EQ(6144, pixels);
	EXPECT_EQ(2, status);
	EXPECT_EQ(0x10u | 0x40000000u, done);

	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(vexore2e, line_camera_with_a_sub_array_delivers_its_columns)
{
	install r("camera.type 0\nvexor.model K77048-01\nframe.width 8192\nframe.height 4096\nframe.period 1\n"
		  "frame.pattern line\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	HZELO h = open_first(r);
	ASSERT_NE(nullptr, h);
	double mode = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORMODE, &mode));
	EXPECT_EQ(3, mode);
	const int hpos = 128, hsize = 256;
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHPOS, hpos));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, hsize));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
	double width = 0, height = 0, rowbytes = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &width));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &height));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEROWBYTES, &rowbytes));
	EXPECT_EQ(hsize, width);
	const int pixelbytes = (int)rowbytes / hsize;
	ASSERT_TRUE(pixelbytes == 1 || pixelbytes == 2) << rowbytes;

	// The camera has two energy channels of 512 pixels: the sub-array lies
	// in the first, each channel reports its part, its width and where its
	// pixels start in a row; a channel is not written.
	const struct {
		int id;
		double expect;
	} channels[] = {
		{ ZELO_IDPROP_SUBARRAYHPOS + 1, hpos },	{ ZELO_IDPROP_SUBARRAYHSIZE + 1, hsize },
		{ ZELO_IDPROP_SUBARRAYHPOS + 2, 0 },	{ ZELO_IDPROP_SUBARRAYHSIZE + 2, 0 },
		{ ZELO_IDPROP_IMAGEWIDTH + 1, hsize },	{ ZELO_IDPROP_IMAGEWIDTH + 2, 0 },
		{ ZELO_IDPROP_IMAGETOPOFFSETBYTES + 1, 0 }, { ZELO_IDPROP_IMAGETOPOFFSETBYTES + 2, (double)(hsize * pixelbytes) },
	};
	for (const auto &c : channels) {
		double v = -1;
		EXPECT_EQ(1, zeloprop_getvalue(h, c.id, &v)) << std::hex << c.id;
		EXPECT_EQ(c.expect, v) << std::hex << c.id;
	}
	EXPECT_EQ(ZELOERR_NOTWRITABLE, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHPOS + 1, 0));
	double whole = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SUBARRAYHPOS, &whole));
	EXPECT_EQ(hpos, whole);

	const int frames = 2;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int happened = r.wait_cycle_end(hwait);
	EXPECT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);
	const int h_ = (int)height;
	for (int f = 0; f < frames && (happened & ZELOWAIT_CAPEVENT_CYCLEEND); f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(h, f, frame)) << f;
		ASSERT_EQ(hsize, frame.width);
		ASSERT_EQ(h_, frame.height);
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		long long wrong = 0;
		for (int y = 0; y < h_; y++)
			for (int x = 0; x < frame.width; x++) {
				const uint8_t *px = p + (long long)y * frame.rowbytes + pixelbytes * x;
				const uint16_t v = (uint16_t)(pixelbytes == 2 ? px[0] | px[1] << 8 : px[0]);
				const uint16_t expect = grabsim_linepattern((long long)f * h_ + y, hpos + x);
				wrong += v != (pixelbytes == 2 ? expect : (expect & 0xFF));
			}
		EXPECT_EQ(0, wrong) << "frame " << f;
	}
	zelocap_stop(h);
	close_all(r, h, hwait);
}

TEST(vexore2e, a_property_write_goes_on_to_the_view_base_after_its_group)
{
	// The group's setter does the camera's part; the view base then records
	// the write: the update bits the old interface reports, and a data-stream
	// setting that unsettles the capture prepared before it.
	struct row {
		const char *name;
		int32_t id;
		double factor; // the value written: the one read times this
		uint32_t updated;
		int32_t status;
	} rows[] = {
		{ "EXPOSURE TIME", ZELO_IDPROP_EXPOSURETIME, 2, 0x10, ZELOCAP_STATUS_STABLE },
		{ "OUTPUT INTENSITY", ZELO_IDPROP_OUTPUTINTENSITY, 2, 0, ZELOCAP_STATUS_UNSTABLE },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.name);
		install r("camera.type 0\nframe.width 8192\nframe.height 4096\n");
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ZELO_API(r, zeloapi_uninit);
		ZELO_API(r, zelodev_close);
		ZELO_API(r, zeloprop_getvalue);
		ZELO_API(r, zeloprop_setvalue);
		ZELO_API(r, zelobuf_alloc);
		ZELO_API(r, zelobuf_release);
		ZELO_API(r, zelocap_status);
		ZELO_API(r, zelo_queryupdate);
		HZELO h = open_first(r);
		ASSERT_NE(nullptr, h);

		int32_t status = 0;
		ASSERT_EQ(1, zelobuf_alloc(h, 1));
		ASSERT_EQ(1, zelocap_status(h, &status));
		EXPECT_EQ(ZELOCAP_STATUS_READY, status);
		ASSERT_EQ(1, zelobuf_release(h, 0));
		ASSERT_EQ(1, zelocap_status(h, &status));
		ASSERT_EQ(ZELOCAP_STATUS_STABLE, status);

		uint32_t updated = 0xFFFFFFFFu;
		ASSERT_NE(0, zelo_queryupdate(h, &updated, 0));
		double v = 0;
		ASSERT_EQ(1, zeloprop_getvalue(h, c.id, &v));
		ASSERT_EQ(1, zeloprop_setvalue(h, c.id, v * c.factor));
		ASSERT_NE(0, zelo_queryupdate(h, &updated, 0));
		EXPECT_EQ(c.updated, updated);
		ASSERT_EQ(1, zelocap_status(h, &status));
		EXPECT_EQ(c.status, status);

		EXPECT_EQ(1, zelodev_close(h));
		EXPECT_EQ(1, zeloapi_uninit());
	}
}

TEST(vexore2e, a_calibration_sends_its_regions_before_the_camera_is_readied)
{
	// Calibration regions written through the header reach the camera with
	// the dark calibration's preparation, before SP readies it.
	install r("camera.type 0\nvexor.model K90950-501\nframe.width 8192\nframe.height 4096\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelocap_stop);
	HZELO h = open_first(r);
	ASSERT_NE(nullptr, h);
	// The region elements have no names in the header: element i of the
	// positions and of the sizes.
	const int32_t hpos0 = 0x004B0000, hsize0 = 0x004B1000;
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CALIBRATEREGIONMODE, 2));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_NUMBEROFCALIBRATEREGION, 2));
	ASSERT_EQ(1, zeloprop_setvalue(h, hpos0, 256));
	ASSERT_EQ(1, zeloprop_setvalue(h, hsize0, 512));
	ASSERT_EQ(1, zeloprop_setvalue(h, hpos0 + 16, 1024));
	ASSERT_EQ(1, zeloprop_setvalue(h, hsize0 + 16, 128));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 2));
	HZELOWAIT hwait = nullptr;
	std::vector<std::string> sent;
	ASSERT_NO_FATAL_FAILURE(snap_one(r, h, hwait, sent));
	ASSERT_LE(2u, sent.size());
	EXPECT_EQ("OE2,256,767,1024,1151", sent[0]);
	EXPECT_EQ("SP", sent[1]);
	EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), "DB"));
	zelocap_stop(h);
	close_all(r, h, hwait);
}

TEST(vexore2e, a_channel_past_a_propertys_channels_is_refused_and_nothing_sent)
{
	// The two-channel K77048-01 with its tap gain unit: the stability
	// values of both energy channels and the four taps' gains have two
	// channels, the image geometry of the two channels is kept apart. Every
	// property answers ZELOERR_INVALIDCHANNEL for the channel after its
	// last (channel 1 of one without channels) and the camera hears nothing.
	install r("camera.type 0\nvexor.model K77048-01\nvexor.options W8836-01\n"
		  "frame.width 8192\nframe.height 4096\nframe.period 1\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	HZELO h = open_first(r);
	ASSERT_NE(nullptr, h);

	const zelotest::propertycalls calls = zelotest::front_propertycalls(r, h, [&] { return r.commands().size(); });
	// Its seven properties with channels, TAPCALIB GAIN's four elements.
	EXPECT_EQ(zelotest::dualenergy_linecamera_channels(), zelotest::expect_channels_refused(calls));
	// The sub-array's and the image's channels are read-only copies.
	EXPECT_EQ(8, zelotest::expect_channelcopies_readonly(calls, zelotest::dualenergy_linecamera_channels()));

	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}
