// The USB IIDC camera view end to end through the public interface: an
// installation tree with the front library, the shipped camera module and
// libgrabusb, which finds a simulated K30910-22CU on the USB fixture through
// Debian's libusb 0.1. Discovery makes the view for camera type 11; the
// application bins by 2 and cuts a sub-array, which reach the camera's
// format registers; the captured frames hold the camera's image at the size
// the image information reports. An InGaAs camera with a bad defect-column
// list does not open. Open writes the camera's defaults; on the software
// trigger each fire gives one frame; the exposure and an output-trigger
// kind reach the camera's registers. Digital binning sums the pixels on the
// host. A K30910-50U-52 takes its presets and
// captures into attached buffers with room for its footers; a K57813-01
// runs its dark capture. The frames of a sequence that goes round the
// device's frames carry the stamps of their own footers. A set of frames
// whose tables the view cannot have beside it is refused.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "addresslimit.h"
#include "apifront.h"
#include "apisession.h"
#include "iidccam.h"
#include "sequencerounds.h"
#include "usbsim.h"
#include "zeloapi4.h"

namespace {

const uint32_t CSR = 0xF0F00000u;

class road : public zelotest::ApiFront
{
public:
	// `keys`: settings of the grabber module's section (the camera's too).
	explicit road(const std::string &keys = "") : ApiFront("usbiidcview")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		addGrabber(GRABUSB_LIBRARY, "grabusb", keys);
		load();
	}
};

double value(road &r, HZELO h, int id)
{
	ZELO_API(r, zeloprop_getvalue);
	double v = -1;
	EXPECT_EQ(1, zeloprop_getvalue(h, id, &v)) << std::hex << id;
	return v;
}

iidcsim_config k30910_22cu()
{
	return iidcsim_k30910_22cu("E2V1");
}

class UsbIidcViewRoad : public ::testing::Test
{
protected:
	void SetUp() override { usbsim::instance(); }
};

// The steps every run of the road shares, each with its assertions: a
// caller wraps them in ASSERT_NO_FATAL_FAILURE.

// Checks that the front loaded and initialises it with the camera as its
// one device.
void init_road(road &r)
{
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ASSERT_EQ(1, r.init_count());
}

// Loads and initialises the front and opens the camera into `h`.
void open_road(road &r, HZELO &h)
{
	ASSERT_NO_FATAL_FAILURE(init_road(r));
	ASSERT_EQ(1, r.open_device(h));
}

// Allocates `frames` buffers on the device and opens a wait on it into
// `hwait`.
void alloc_and_open_wait(road &r, HZELO h, int frames, HZELOWAIT &hwait)
{
	ZELO_API(r, zelobuf_alloc);
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
}

// umockdev notices a closed file a moment after the close: waits for that,
// then no file of the camera is open.
void expect_files_closed(const iidccam &cam)
{
	for (int i = 0; i < 10000 && cam.open_clients() > 0; i++)
		usleep(1000);
	EXPECT_EQ(0, cam.open_clients());
}

// Closes the wait, releases the buffers, closes the device and
// uninitialises the front, each answering 1, and the camera's files close.
void close_road(road &r, const iidccam &cam, HZELO h, HZELOWAIT hwait)
{
	ZELO_API(r, zeloapi_uninit);
	zelotest::expect_closed(r.lib, h, hwait);
	EXPECT_EQ(1, zeloapi_uninit());
	expect_files_closed(cam);
}

// Binning 2 and a sub-array through the view, then a snap of three frames.
// `switchfails`: the camera refuses the host's byte order, sends its 16-bit
// samples big-endian, and the copy swaps them.
void binned_subarray(bool switchfails)
{
	iidccam cam(k30910_22cu());
	if (switchfails)
		cam.camera().fail_writes(CSR + 0x630, -EIO, -1);
	cam.plug();
	road r;
	HZELO h = nullptr;
	ASSERT_NO_FATAL_FAILURE(open_road(r, h));
	ZELO_API(r, zelodev_getstring);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);

	char model[64] = {};
	ZELODEV_STRING s;
	memset(&s, 0, sizeof(s));
	s.size = sizeof(s);
	s.iString = ZELO_IDSTR_MODEL;
	s.text = model;
	s.textbytes = sizeof(model);
	EXPECT_EQ(1, zelodev_getstring(h, &s));
	EXPECT_STREQ("K30910-22CU", model);
	EXPECT_EQ(switchfails ? 0u : 0x00800000u, cam.camera().get(CSR + 0x630) & 0x00800000u);

	// Binning 2, then a sub-array of 32 x 8 pixels at (16, 4).
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_BINNING, 2));
	EXPECT_EQ(0x20000000u, cam.camera().get(CSR + 0x604));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, 32));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHPOS, 16));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYVSIZE, 8));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYVPOS, 4));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
	const uint32_t block = iidcsim::block(1);
	EXPECT_EQ(8u << 16 | 2u, cam.camera().get(block + 0x8));
	EXPECT_EQ(16u << 16 | 4u, cam.camera().get(block + 0xC));

	const int width = (int)value(r, h, ZELO_IDPROP_IMAGEWIDTH);
	const int height = (int)value(r, h, ZELO_IDPROP_IMAGEHEIGHT);
	const int rowbytes = (int)value(r, h, ZELO_IDPROP_IMAGEROWBYTES);
	EXPECT_EQ(16, width);
	EXPECT_EQ(4, height);
	EXPECT_EQ(32, rowbytes);
	EXPECT_EQ(rowbytes * height, (int)value(r, h, ZELO_IDPROP_IMAGEFRAMEBYTES));

	const int frames = 3;
	HZELOWAIT hwait = nullptr;
	ASSERT_NO_FATAL_FAILURE(alloc_and_open_wait(r, h, frames, hwait));
	const int64_t before = cam.camera().frames_sent();
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int cycle = r.wait_cycle_end(hwait);
	ASSERT_LT(0, cycle);
	EXPECT_TRUE(cycle & ZELOWAIT_CAPEVENT_CYCLEEND);
	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(h, f, frame)) << f;
		ASSERT_NE(nullptr, frame.buf);
		EXPECT_EQ(width, frame.width);
		EXPECT_EQ(height, frame.height);
		EXPECT_EQ(rowbytes, frame.rowbytes);
		// The camera sends exactly the sub-array: row after row of it.
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		int wrong = 0;
		for (int i = 0; i < rowbytes * height; i++)
			wrong += p[i] != iidcsim::pattern(before + f, i);
		EXPECT_EQ(0, wrong) << "frame " << f;
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_FALSE(cam.camera().capturing());
	close_road(r, cam, h, hwait);
}

TEST_F(UsbIidcViewRoad, BinnedSubarrayCapturedThroughTheView)
{
	binned_subarray(false);
}

TEST_F(UsbIidcViewRoad, BigEndianSamplesSwappedByTheCopy)
{
	binned_subarray(true);
}

// Digital binning is done on the host: the camera sends its whole sensor and
// each delivered pixel is the sum of the binned ones (at most 65535).
TEST_F(UsbIidcViewRoad, DigitalBinningSumsThePixelsOnTheHost)
{
	iidccam cam(k30910_22cu());
	cam.plug();
	road r("support.digital.binning\t65539\n"); // horizontal 1 and 2, vertical 1
	HZELO h = nullptr;
	ASSERT_NO_FATAL_FAILURE(open_road(r, h));
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ASSERT_EQ(5, value(r, h, ZELO_IDPROP_DIGITALBINNINGMEHOD));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_DIGITALBINNINGHORZ, 2));
	const int width = (int)value(r, h, ZELO_IDPROP_IMAGEWIDTH);
	const int height = (int)value(r, h, ZELO_IDPROP_IMAGEHEIGHT);
	ASSERT_EQ(32, width);
	ASSERT_EQ(16, height);

	HZELOWAIT hwait = nullptr;
	ASSERT_NO_FATAL_FAILURE(alloc_and_open_wait(r, h, 1, hwait));
	const int64_t sent = cam.camera().frames_sent();
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	ASSERT_LT(0, r.wait_cycle_end(hwait));
	ZELOBUF_FRAME frame;
	ASSERT_EQ(1, r.lock_frame(h, 0, frame));
	ASSERT_NE(nullptr, frame.buf);
	EXPECT_EQ(width, frame.width);
	// The camera's 16-bit samples of its 64-pixel rows.
	auto sample = [&](int x, int y) {
		const int i = (y * 64 + x) * 2;
		return (int)iidcsim::pattern(sent, i) | (int)iidcsim::pattern(sent, i + 1) << 8;
	};
	int wrong = 0;
	for (int y = 0; y < height; y++) {
		const uint16_t *row = reinterpret_cast<const uint16_t *>(static_cast<const uint8_t *>(frame.buf) +
									 (size_t)y * frame.rowbytes);
		for (int x = 0; x < width; x++) {
			const int sum = sample(2 * x, y) + sample(2 * x + 1, y);
			wrong += row[x] != (sum > 65535 ? 65535 : sum);
		}
	}
	EXPECT_EQ(0, wrong);
	EXPECT_EQ(1, zelocap_stop(h));
	close_road(r, cam, h, hwait);
}

TEST_F(UsbIidcViewRoad, DefaultsSoftwareTriggerExposureAndOutputTrigger)
{
	iidcsim_config c = k30910_22cu();
	c.codinginq = 0x84100000u; // 8 and 16 bits, and 12 bits packed
	c.strobes = 2;
	// The camera was left binned, cut and on a negative external trigger.
	c.registers[CSR + 0x604] = 0x20000000u;
	c.registers[iidcsim::block(0) + 0x8] = 8u << 16 | 4u;
	c.registers[iidcsim::block(0) + 0xC] = 32u << 16 | 8u;
	c.registers[CSR + 0x830] = 0x83000001u;
	iidccam cam(c);
	cam.plug();
	road r;
	HZELO h = nullptr;
	ASSERT_NO_FATAL_FAILURE(open_road(r, h));
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_firetrigger);
	ZELO_API(r, zelocap_transferinfo);

	// Binning 1, the whole sensor, 12 bits packed, the internal trigger
	// with the positive polarity, the exposure's default. This firmware
	// then runs its internal trigger as a software start.
	iidcsim &camera = cam.camera();
	EXPECT_EQ(0u, camera.get(CSR + 0x604));
	EXPECT_EQ(0u, camera.get(iidcsim::block(0) + 0x8));
	EXPECT_EQ(64u << 16 | 16u, camera.get(iidcsim::block(0) + 0xC));
	EXPECT_EQ(0x0B000000u, camera.get(iidcsim::block(0) + 0x10));
	const std::vector<uint32_t> triggers = camera.writes_to(CSR + 0x830);
	ASSERT_GE(triggers.size(), 2u);
	EXPECT_EQ(0u, triggers[0] & (1u << 25));	 // internal
	EXPECT_EQ(0x83000001u, triggers[0] | 0x83000000u); // then the polarity
	EXPECT_EQ(0u, triggers[1] & (1u << 24));
	EXPECT_EQ(0x82EF0000u, camera.get(CSR + 0x830) & 0xFFFF0000u);
	EXPECT_FALSE(camera.writes_to(0xF0F02008u).empty());
	EXPECT_EQ(1, value(r, h, ZELO_IDPROP_TRIGGERSOURCE));

	// The exposure reaches the shutter's absolute value.
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 0.05));
	float exposure = 0;
	const uint32_t word = camera.get(0xF0F02008u);
	memcpy(&exposure, &word, 4);
	EXPECT_FLOAT_EQ(0.05f, exposure);

	// An output-trigger kind reaches its connector's mode register.
	EXPECT_EQ(2, value(r, h, ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR));
	ASSERT_EQ(1, zeloprop_setvalue(h, 0x1C0160 + 0x100, 4)); // "TRIGGER READY"
	EXPECT_EQ(3u, camera.get(CSR + 0x1534) & 0xF);

	// The software trigger: one frame per fire, none without.
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 3));
	EXPECT_EQ(0x82E00000u, camera.get(CSR + 0x830) & 0xFFFF0000u);
	// An exposure long enough that the frame a trigger makes is not
	// taken for lost on a loaded machine: the lost-frame timer runs for
	// the exposure and 100 ms, while the simulated camera sends the frame
	// at once.
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 1.0));
	HZELOWAIT hwait = nullptr;
	ASSERT_NO_FATAL_FAILURE(alloc_and_open_wait(r, h, 8, hwait));
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
	const int64_t first = camera.frames_sent();
	EXPECT_EQ(ZELOERR_TIMEOUT, r.wait_for(hwait, ZELOWAIT_CAPEVENT_FRAMEREADY, 200));
	for (int fire = 1; fire <= 3; fire++) {
		ASSERT_EQ(1, zelocap_firetrigger(h, 0)) << fire;
		const int got = r.wait_for(hwait, ZELOWAIT_CAPEVENT_FRAMEREADY);
		ASSERT_GE(got, 0) << fire;
		EXPECT_TRUE(got & ZELOWAIT_CAPEVENT_FRAMEREADY) << fire;
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		ASSERT_EQ(1, zelocap_transferinfo(h, &info));
		EXPECT_EQ(fire, info.nFrameCount);
		EXPECT_EQ(fire, camera.frames_sent() - first);
	}
	EXPECT_EQ(3u, camera.writes_to(CSR + 0x62C).size());
	EXPECT_EQ(1, zelocap_stop(h));
	close_road(r, cam, h, hwait);
}

// Sequences go round their buffers and on until they are stopped (a
// sequence into 3 buffers once stopped after its third frame: the grabber
// was given the frame count where it takes the capture mode); a snap still
// ends after its frames.
TEST_F(UsbIidcViewRoad, SequenceGoesRoundItsBuffersAndSnapEnds)
{
	iidccam cam(k30910_22cu());
	cam.plug();
	road r;
	HZELO h = nullptr;
	ASSERT_NO_FATAL_FAILURE(open_road(r, h));
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	for (int buffers : { 1, 3, 8 }) {
		SCOPED_TRACE(buffers);
		zelotest::expect_sequence_rounds(r.lib, h, buffers);
		EXPECT_FALSE(cam.camera().capturing());
	}
	HZELOWAIT hwait = nullptr;
	ASSERT_NO_FATAL_FAILURE(alloc_and_open_wait(r, h, 3, hwait));
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int cycle = r.wait_cycle_end(hwait);
	EXPECT_TRUE(cycle > 0 && (cycle & ZELOWAIT_CAPEVENT_CYCLEEND)) << std::hex << cycle;
	EXPECT_EQ(ZELOWAIT_CAPEVENT_STOPPED, r.wait_for(hwait, ZELOWAIT_CAPEVENT_STOPPED));
	EXPECT_EQ(1, zelocap_stop(h));
	close_road(r, cam, h, hwait);
}

// MECHANICAL SHUTTER shows where the camera left its shutter (the optical
// filter feature: on and manual is closed, off is open), and a write moves
// the camera's shutter there.
TEST_F(UsbIidcViewRoad, MechanicalShutterReadAndMovedOnTheCamera)
{
	const uint32_t on = 1u << 25, autobit = 1u << 24;
	const struct {
		uint32_t control; // the camera's shutter control word at open
		int shown;	  // what the view then shows
		int written;	  // what the application then writes
		uint32_t after;	  // and the control word that leaves
	} cases[] = {
		{ on, 2, 3, 0 },		 // closed; opened
		{ 0, 3, 2, on },		 // open; closed
		{ on | autobit, 1, 3, autobit }, // automatic; opened, the mode bit kept
	};
	for (const auto &c : cases) {
		iidcsim_config config = k30910_22cu();
		config.registers[CSR + 0x58C] = (1u << 31) | (1u << 26) | (1u << 25) | (1u << 24); // present, on/off, auto, manual
		config.registers[CSR + 0x88C] = c.control;
		iidccam cam(config);
		cam.plug();
		road r;
		HZELO h = nullptr;
		ASSERT_NO_FATAL_FAILURE(open_road(r, h));
		ZELO_API(r, zeloprop_setvalue);
		ZELO_API(r, zelodev_close);
		ZELO_API(r, zeloapi_uninit);
		EXPECT_EQ(c.shown, value(r, h, ZELO_IDPROP_MECHANICALSHUTTER)) << std::hex << c.control;
		EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_MECHANICALSHUTTER, c.written)) << std::hex << c.control;
		EXPECT_EQ(c.after, cam.camera().get(CSR + 0x88C) & (on | autobit)) << std::hex << c.control;
		EXPECT_EQ(c.written, value(r, h, ZELO_IDPROP_MECHANICALSHUTTER)) << std::hex << c.control;
		EXPECT_EQ(1, zelodev_close(h));
		EXPECT_EQ(1, zeloapi_uninit());
		expect_files_closed(cam);
	}
}

TEST_F(UsbIidcViewRoad, BadDefectListFailsTheOpen)
{
	iidcsim_config c;
	c.model = "K43896-03";
	c.serial = "E2V2";
	c.bcddevice = 0x1010; // firmware 1.01
	c.width = 64;
	c.height = 16;
	c.defects = { { 10, 1 }, { 12, 1 } }; // two columns apart
	iidccam cam(c);
	cam.plug();
	road r;
	ASSERT_NO_FATAL_FAILURE(init_road(r));
	ZELO_API(r, zeloapi_uninit);
	HZELO h = nullptr;
	EXPECT_EQ(ZELOERR_NOTFOUNDCALIBDATA, r.open_device(h));
	EXPECT_EQ(1, zeloapi_uninit());
	expect_files_closed(cam);
}

// A K30910-50U-52 takes its preset count and a preset's exposure through
// 0x5000 and 0x5100 on, and captures into attached application buffers
// sized for the footer appended after each image: each buffer holds its
// frame's image and the camera's footer behind it, and the attached time
// and frame stamp targets get the stamps of that footer.
TEST_F(UsbIidcViewRoad, PresetsAndAppendedFootersOfTheK30910_50U_52)
{
	iidcsim_config c;
	c.model = "K30910-50U-52";
	c.serial = "E2V3";
	c.bcddevice = 0x1100; // firmware 1.10
	c.width = 64;
	c.height = 16;
	c.footerlayout = 3;
	c.basicinq = 0x00400000; // the byte order can be switched
	c.registers[CSR + 0x5000] = 0x80000000u; // sequential trigger present
	c.registers[CSR + 0x5004] = 8u << 8;	  // up to 8 presets
	iidccam cam(c);
	cam.plug();
	road r;
	HZELO h = nullptr;
	ASSERT_NO_FATAL_FAILURE(open_road(r, h));
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelobuf_attach);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	iidcsim &camera = cam.camera();

	// Presets: the count into bits 8-15 of 0x5000, preset 2's exposure as
	// its single-precision pattern after the 8 gains. The exposure moves
	// onto the exposure time's grid (from its single-precision minimum in
	// steps of 1 us): the camera gets the value the preset reads, where it
	// got 0.0125 while the preset read the step above.
	EXPECT_EQ(1, (int)value(r, h, 0x00900010)); // one preset in use after opening
	ASSERT_EQ(1, zeloprop_setvalue(h, 0x00900010, 4));
	EXPECT_EQ(4u, (camera.get(CSR + 0x5000) >> 8) & 0xFF);
	ASSERT_EQ(1, zeloprop_setvalue(h, 0x00902000 + 16 * 2, 0.0125));
	const double taken = value(r, h, 0x00902000 + 16 * 2);
	EXPECT_NEAR(0.0125, taken, 1e-6);
	const float pattern = (float)taken;
	uint32_t bits = 0;
	memcpy(&bits, &pattern, sizeof(bits));
	EXPECT_EQ(bits, camera.get(CSR + 0x5100 + 4 * (8 + 2)));

	const int framebytes = (int)value(r, h, ZELO_IDPROP_BUFFERFRAMEBYTES);
	ASSERT_GT(framebytes, 0);
	const int frames = 4;
	std::vector<std::vector<uint8_t>> memory(frames, std::vector<uint8_t>((size_t)framebytes));
	void *buffers[frames];
	for (int i = 0; i < frames; i++)
		buffers[i] = memory[(size_t)i].data();
	ZELOBUF_ATTACH attach;
	memset(&attach, 0, sizeof(attach));
	attach.size = sizeof(attach);
	attach.buffer = buffers;
	attach.buffercount = frames;
	ASSERT_EQ(1, zelobuf_attach(h, &attach));
	// Time and frame stamp targets, one per frame.
	ZELO_TIMESTAMP times[frames] = {};
	int32_t framestamps[frames] = {};
	void *timetargets[frames], *frametargets[frames];
	for (int i = 0; i < frames; i++) {
		timetargets[i] = &times[i];
		frametargets[i] = &framestamps[i];
	}
	ZELOBUF_ATTACH stamps = { (int32_t)sizeof(ZELOBUF_ATTACH), 1, timetargets, frames };
	ASSERT_EQ(1, zelobuf_attach(h, &stamps));
	stamps.iKind = 2;
	stamps.buffer = frametargets;
	ASSERT_EQ(1, zelobuf_attach(h, &stamps));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	const int64_t before = camera.frames_sent();
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int cycle = r.wait_cycle_end(hwait);
	ASSERT_LT(0, cycle);
	EXPECT_TRUE(cycle & ZELOWAIT_CAPEVENT_CYCLEEND);
	// Each buffer holds the image and the frame's footer behind it.
	EXPECT_EQ(2048 + 32, framebytes);
	EXPECT_GE(camera.frames_sent() - before, frames);
	for (int i = 0; i < frames; i++) {
		const int64_t n = before + i;
		const uint8_t *p = memory[(size_t)i].data();
		int wrong = 0;
		for (int k = 0; k < 2048; k++)
			wrong += p[k] != iidcsim::pattern(n, k);
		EXPECT_EQ(0, wrong) << "image of frame " << i;
		const std::vector<uint8_t> footer = iidcsim::footer(n, 32, 3);
		EXPECT_EQ(0, memcmp(footer.data(), p + 2048, 32)) << "footer of frame " << i;
		const uint32_t us = iidcsim::stamp_microseconds(n);
		EXPECT_EQ(us / 1000000u, times[i].sec) << i;
		EXPECT_EQ((int32_t)(us % 1000000u), times[i].microsec) << i;
		EXPECT_EQ(iidcsim::stamp_frame(n), framestamps[i]) << i;
	}
	EXPECT_EQ(1, zelocap_stop(h));
	close_road(r, cam, h, hwait);
}

// A K57813-01 (firmware 1.01) offers the dark calibration capture; its
// capture starts the camera's sampling through 0x1194 with the command bit
// and the sample count.
TEST_F(UsbIidcViewRoad, DarkCaptureOfTheK57813_01)
{
	iidcsim_config c;
	c.model = "K57813-01";
	c.serial = "E2V4";
	c.bcddevice = 0x1010; // firmware 1.01
	c.width = 64;
	c.height = 16;
	c.datacommand_frames = 1;
	c.darkcaps = 0xB8000000u; // start, pages, store and samples
	iidccam cam(c);
	cam.plug();
	road r;
	HZELO h = nullptr;
	ASSERT_NO_FATAL_FAILURE(open_road(r, h));
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_queryvalue);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	iidcsim &camera = cam.camera();

	double mode = 2;
	ASSERT_EQ(1, zeloprop_queryvalue(h, ZELO_IDPROP_CAPTUREMODE, &mode, 0)) << "CAPTURE MODE offers 2";
	EXPECT_EQ(2, mode);
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 2));
	const int samples = (int)value(r, h, ZELO_IDPROP_DARKCALIBSAMPLES);
	HZELOWAIT hwait = nullptr;
	ASSERT_NO_FATAL_FAILURE(alloc_and_open_wait(r, h, 2, hwait));
	camera.clear_log();
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	r.wait_for(hwait, ZELOWAIT_CAPEVENT_CYCLEEND, 3000);
	const std::vector<uint32_t> commands = camera.writes_to(CSR + 0x1194);
	ASSERT_FALSE(commands.empty());
	EXPECT_NE(0u, commands[0] & 0x80000000u) << std::hex << commands[0];
	int log2 = 0;
	while (samples > 0 && (1 << log2) < samples)
		log2++;
	EXPECT_EQ((uint32_t)log2, (commands[0] >> 24) & 0x7F) << std::hex << commands[0];
	zelocap_stop(h);
	close_road(r, cam, h, hwait);
}

// Each frame of a sequence that goes round the device's frames is locked
// with the time and frame stamps of its own footer, in either footer layout
// (the K30910-50U-52's little-endian one after the image, the others'
// big-endian one).
TEST_F(UsbIidcViewRoad, FramesCarryTheStampsOfTheirFooters)
{
	struct row {
		const char *model;
		uint16_t firmware;
		int layout;
	} rows[] = { { "K30910-22CU", 0x4100, 1 }, { "K30910-50U-52", 0x1100, 3 } };
	for (const row &w : rows) {
		SCOPED_TRACE(w.model);
		iidcsim_config c = k30910_22cu();
		c.model = w.model;
		c.bcddevice = w.firmware;
		c.footerlayout = w.layout;
		iidccam cam(c);
		cam.plug();
		road r;
		HZELO h = nullptr;
		ASSERT_NO_FATAL_FAILURE(open_road(r, h));
		ZELO_API(r, zelocap_start);
		ZELO_API(r, zelocap_stop);
		const int frames = 3;
		HZELOWAIT hwait = nullptr;
		ASSERT_NO_FATAL_FAILURE(alloc_and_open_wait(r, h, frames, hwait));
		const int64_t before = cam.camera().frames_sent();
		ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
		int ready = 0;
		for (int i = 0; i < 100 && ready < 2 * frames + 1; i++) {
			if (r.wait_for(hwait, ZELOWAIT_CAPEVENT_FRAMEREADY) & ZELOWAIT_CAPEVENT_FRAMEREADY)
				ready++;
		}
		EXPECT_EQ(1, zelocap_stop(h));
		ASSERT_EQ(2 * frames + 1, ready);
		const int64_t sent = cam.camera().frames_sent();
		for (int f = 0; f < frames; f++) {
			ZELOBUF_FRAME frame;
			ASSERT_EQ(1, r.lock_frame(h, f, frame)) << f;
			ASSERT_NE(nullptr, frame.buf);
			// The camera's image in this frame: its pattern starts the frame.
			const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
			int64_t image = -1;
			for (int64_t k = before; k < sent && image < 0; k++) {
				bool same = true;
				for (int i = 0; i < 64 && same; i++)
					same = p[i] == iidcsim::pattern(k, i);
				if (same)
					image = k;
			}
			ASSERT_LE(before + frames, image) << "frame " << f << " holds no image of the second round";
			const uint32_t us = iidcsim::stamp_microseconds(image);
			EXPECT_EQ(us / 1000000u, frame.timestamp.sec) << f;
			EXPECT_EQ((int32_t)(us % 1000000u), frame.timestamp.microsec) << f;
			EXPECT_EQ(iidcsim::stamp_frame(image), frame.framestamp) << f;
		}
		close_road(r, cam, h, hwait);
	}
}

// The view keeps stamp rings and a frame index for each frame of the
// device's set, more bytes than a frame of a camera of 8 x 2 pixels holds: a
// count whose frames the address-space limit leaves room for may leave none
// for those tables, and is refused with the no-memory code before the view
// allocates them (they had been allocated regardless, and their failure
// ended the process); the camera captures into a set it can have afterwards.
TEST_F(UsbIidcViewRoad, FramesWhoseTablesTheSystemCannotGiveAreRefused)
{
	iidcsim_config c = k30910_22cu();
	c.width = 8;
	c.height = 2;
	iidccam cam(c);
	cam.plug();
	road r;
	HZELO h = nullptr;
	ASSERT_NO_FATAL_FAILURE(open_road(r, h));
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_status);
	const int framebytes = (int)value(r, h, ZELO_IDPROP_IMAGEFRAMEBYTES);
	ASSERT_EQ(32, framebytes);
	// Once allocated and released, so that what a first allocation starts
	// is there before the limited ones.
	ASSERT_EQ(1, zelobuf_alloc(h, 2));
	ASSERT_EQ(1, zelobuf_release(h, 0));

	struct row {
		const char *what;
		long long images; // image bytes of the set, against the room the limit leaves
		int32_t answer;
	};
	const long long room = 1LL << 30;
	const row rows[] = {
		{ "a billion frames", (1LL << 30) * framebytes, ZELOERR_NOMEMORY },
		{ "frames the limit holds, without their tables", room / 3, ZELOERR_NOMEMORY },
		{ "frames the limit holds with their tables", room / 16, 1 },
	};
	for (const row &w : rows) {
		SCOPED_TRACE(w.what);
		int32_t answer = 0;
		{
			zelotest::addresslimit limit(room);
			if (!limit.ok())
				GTEST_SKIP() << "no address-space limit to run under (a hard limit too low, or no /proc)";
			answer = zelobuf_alloc(h, (int32_t)(w.images / framebytes));
		}
		EXPECT_EQ(w.answer, answer);
		int32_t status = 0;
		EXPECT_EQ(1, zelocap_status(h, &status));
		EXPECT_EQ(answer == 1 ? ZELOCAP_STATUS_READY : ZELOCAP_STATUS_STABLE, status);
		if (answer == 1) {
			EXPECT_EQ(1, zelobuf_release(h, 0));
		}
	}

	HZELOWAIT hwait = nullptr;
	ASSERT_NO_FATAL_FAILURE(alloc_and_open_wait(r, h, 3, hwait));
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int cycle = r.wait_cycle_end(hwait);
	EXPECT_TRUE(cycle > 0 && (cycle & ZELOWAIT_CAPEVENT_CYCLEEND)) << std::hex << cycle;
	EXPECT_EQ(1, zelocap_stop(h));
	close_road(r, cam, h, hwait);
}

} // namespace
