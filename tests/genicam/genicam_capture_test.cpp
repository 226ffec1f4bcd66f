// Capture hooks and direct access of the GenICam view: the acquisition mode
// at preparation, the buffer clear at stop, capture by capture mode, direct
// I/O blocks and the old interface's IO1394 blocks.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "giccamera.h"
#include "timestamp.h"
#include "zeloerr.h"

using namespace gictest;

TEST(GenicamCapture, PreparationSetsTheAcquisitionMode)
{
	const struct {
		int frames;
		const char *refuse; // feature whose write the camera refuses
		int answer;
		const char *mode;
		int countwrites;
	} rows[] = {
		{ -1, nullptr, 1, "Continuous", 0 },
		{ 10, nullptr, 1, "MultiFrame", 1 },
		{ 10, "AcquisitionFrameCount", 1, "Continuous", 1 },
		{ -1, "AcquisitionMode", (int)ZELOERR_FAILWRITECAMERA, "Continuous", 0 },
		{ 10, "AcquisitionMode", (int)ZELOERR_FAILWRITECAMERA, "Continuous", 1 },
	};
	for (const auto &r : rows) {
		camera c;
		ASSERT_GE(c.opened, 0);
		if (r.refuse != nullptr)
			c.sim().refuse(r.refuse, GICOP_SET, (int32_t)0x80000004);
		c.sim().clear_traffic();
		int frames = r.frames;
		EXPECT_EQ(c.view.on_prepare_captureex(frames), r.answer) << r.frames;
		EXPECT_EQ(c.sim().value_text("AcquisitionMode"), r.mode) << r.frames;
		EXPECT_EQ(c.sim().count("set AcquisitionFrameCount"), r.countwrites) << r.frames;
		if (r.refuse == nullptr && r.frames > 0) {
			EXPECT_EQ(c.sim().value_text("AcquisitionFrameCount"), "10");
		}
	}
}

TEST(GenicamCapture, StopWaitsForTheGrabberThenClearsTheImageBuffer)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	c.sim().clear_traffic();
	c.grabber.calls.clear();
	EXPECT_EQ(c.view.on_stop_capture(0), 1);
	EXPECT_EQ(c.grabber.calls, std::vector<std::string>{ "wait_idle" });
	EXPECT_EQ(c.sim().count("exec PlrImageBufferClear"), 1);

	// A camera without the clear command leaves a continuous acquisition
	// for a multi-frame one instead.
	gicgrabber grabber;
	grabber.camera->remove("PlrImageBufferClear");
	gicview view;
	ASSERT_GT(view.initialize(&grabber, nullptr), 0);
	CAMERA_REGPARAM record;
	clear_camera_regparam(record);
	ASSERT_EQ(view.initialize_genicam(record), 1);
	gicdevice device;
	ASSERT_GE(view.open(&device), 0);
	grabber.camera->set_value_text("AcquisitionMode", "Continuous");
	grabber.camera->clear_traffic();
	EXPECT_EQ(view.on_stop_capture(0), 1);
	EXPECT_EQ(grabber.camera->value_text("AcquisitionMode"), "MultiFrame");
	EXPECT_EQ(grabber.camera->count("exec"), 0);
}

TEST(GenicamCapture, CaptureModeChoosesTheAcquisition)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	zelo_property *mode = c.view.property(ZELO_IDPROP_CAPTUREMODE);
	const struct {
		int mode;
		int answer;
		int grabbercaptures;
	} rows[] = { { 1, 1, 1 }, { 2, 1, 0 }, { 3, 1, 0 }, { 0, 1, 1 } };
	for (const auto &r : rows) {
		// Mode 0: "CAPTURE MODE" cannot be read, as on a camera that offers
		// no calibration: its frames are captured.
		if (r.mode == 0)
			mode->remove_attribute(ZPROP_ATTR_READABLE);
		else
			mode->set_value(r.mode);
		const int before = c.grabber.captures;
		EXPECT_EQ(c.view.captureex(3), r.answer) << r.mode;
		EXPECT_EQ(c.grabber.captures - before, r.grabbercaptures) << r.mode;
	}

	// A camera without the sampling commands has no "CAPTURE MODE" to read
	// and captures through the grabber all the same.
	camera plain("command BackgroundDataSamplingStart access=0\ncommand ShadingDataSamplingStart access=0");
	ASSERT_GE(plain.opened, 0);
	EXPECT_FALSE(plain.view.attribute(ZELO_IDPROP_CAPTUREMODE) & ZPROP_ATTR_READABLE);
	EXPECT_EQ(plain.view.captureex(3), 1);
	EXPECT_EQ(plain.grabber.captures, 1);
}

namespace {

ZELODATA_DIRECTIO directio(int type, uint32_t high, uint32_t offset, void *data, int bytes)
{
	ZELODATA_DIRECTIO b;
	memset(&b, 0, sizeof(b));
	b.hdr.size = sizeof(b);
	b.type = type;
	b.high_offset = high;
	b.offset = offset;
	b.data = data;
	b.datasize = bytes;
	return b;
}

} // namespace

TEST(GenicamDirectIo, OneWordThroughTheRegisterFeaturesMoreInOneTransfer)
{
	camera c("", true, true, camera::HIGHOFFSET);
	ASSERT_GE(c.opened, 0);
	EXPECT_EQ(c.view.getvalue_capability_directio_type() & 0x3000002, 0x3000002);

	// One word out and back through "DirectRegisterAccessAddress"/"Data".
	uint32_t word = 0x12345678;
	ZELODATA_DIRECTIO w = directio(2, 0, 0x10020, &word, 4);
	c.sim().clear_traffic();
	EXPECT_EQ(c.view.devsetdata_directio(&w, sizeof(w)), 1);
	EXPECT_EQ(c.sim().count("set DirectRegisterAccessAddress 65568"), 1);
	EXPECT_EQ(c.sim().count("set DirectRegisterAccessData 305419896"), 1);
	uint32_t back = 0;
	ZELODATA_DIRECTIO r = directio(2, 0, 0x10020, &back, 4);
	EXPECT_EQ(c.view.devgetdata_directio(&r, sizeof(r)), 1);
	EXPECT_EQ(back, 0x12345678u);
	EXPECT_TRUE(c.grabber.calls.empty());

	// Eight bytes: one block transfer, the same memory.
	uint8_t eight[8] = {};
	ZELODATA_DIRECTIO b = directio(2, 0, 0x10020, eight, 8);
	EXPECT_EQ(c.view.devgetdata_directio(&b, sizeof(b)), 1);
	EXPECT_EQ(c.grabber.calls, std::vector<std::string>{ "readmemory 8" });
	uint32_t first;
	memcpy(&first, eight, 4);
	EXPECT_EQ(first, 0x12345678u);
}

TEST(GenicamDirectIo, Refusals)
{
	camera c("", true, true, camera::HIGHOFFSET);
	ASSERT_GE(c.opened, 0);
	uint32_t word = 0;
	// The address cannot be set; the data cannot be read.
	c.sim().refuse("DirectRegisterAccessAddress", GICOP_SET, (int32_t)0x80000002, 1);
	ZELODATA_DIRECTIO b = directio(2, 0, 0x10000, &word, 4);
	EXPECT_EQ(c.view.devgetdata_directio(&b, sizeof(b)), (int)ZELOERR_INVALIDADDRESS);
	c.sim().refuse("DirectRegisterAccessData", GICOP_GET, (int32_t)0x80000005, 1);
	word = 0xABCD;
	EXPECT_EQ(c.view.devgetdata_directio(&b, sizeof(b)), (int)ZELOERR_FAILREADCAMERA);
	EXPECT_EQ(word, 0xABCDu);
	c.sim().refuse("DirectRegisterAccessData", GICOP_SET, (int32_t)0x80000004, 1);
	EXPECT_EQ(c.view.devsetdata_directio(&b, sizeof(b)), (int)ZELOERR_FAILWRITECAMERA);

	// Type and size checks of the view base, then the types this view takes.
	const struct {
		int type, bytes;
		int answer;
	} rows[] = {
		{ 1, 4, (int)ZELOERR_NOTSUPPORT },   // user type not announced
		{ 2, 6, (int)ZELOERR_INVALIDVALUE }, // not a multiple of 4
		{ 2, 0, (int)ZELOERR_INVALIDVALUE },
		{ 0x01000002, 4, 1 },		     // only the low 24 bits are the type
	};
	for (const auto &r : rows) {
		uint8_t data[8] = {};
		ZELODATA_DIRECTIO d = directio(r.type, 0, 0x10000, data, r.bytes);
		EXPECT_EQ(c.view.devsetdata_directio(&d, sizeof(d)), r.answer) << r.type << "/" << r.bytes;
	}
	// Without the high-offset option nothing is announced.
	camera none;
	ZELODATA_DIRECTIO d = directio(2, 0, 0x10000, &word, 4);
	EXPECT_EQ(none.view.devsetdata_directio(&d, sizeof(d)), (int)ZELOERR_NOTSUPPORT);
}

namespace {

struct io1394 {
	int32_t size;
	uint32_t id;
	int32_t inputflag, outputflag;
	uint32_t nodebushigh;
	uint32_t offset;
	int32_t quadlets;
	int32_t reserved;
	uint32_t *values;
};
static_assert(sizeof(io1394) == 40, "IO1394 block");

io1394 block(uint32_t id, uint32_t high, uint32_t offset, int32_t quadlets, uint32_t *values)
{
	io1394 b = { 40, id, 0, 0, (high << 16) | 0x3C1u, offset, quadlets, 0, values };
	return b;
}

int param(gicview &v, io1394 &b, int kind, int bytes = 40)
{
	return v.setgetparam(reinterpret_cast<_ZELO_HDR_PARAM *>(&b), bytes, kind);
}

const uint32_t WRITE = 0x40108161, INFO = 0x801081A1, READ = 0x801081A2;

} // namespace

TEST(GenicamIo1394, BlocksThroughTheRegisterFeaturesOrOneTransfer)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	// No value pointer: the quadlet field holds the value (node and bus
	// ignored, the high offset from the address word).
	io1394 w = block(WRITE, 0, 0x10040, 0x5A5A1234, nullptr);
	EXPECT_EQ(param(c.view, w, 1), 1);
	io1394 r = block(READ, 0, 0x10040, 0, nullptr);
	EXPECT_EQ(param(c.view, r, 2), 1);
	EXPECT_EQ((uint32_t)r.quadlets, 0x5A5A1234u);
	// A pointer to one quadlet: the same route.
	uint32_t one = 0;
	io1394 p = block(READ, 0, 0x10040, 1, &one);
	EXPECT_EQ(param(c.view, p, 2), 1);
	EXPECT_EQ(one, 0x5A5A1234u);
	EXPECT_TRUE(c.grabber.calls.empty());
	// Four quadlets: one transfer of 16 bytes.
	uint32_t four[4] = {};
	io1394 m = block(READ, 0, 0x10040, 4, four);
	EXPECT_EQ(param(c.view, m, 2), 1);
	EXPECT_EQ(c.grabber.calls, std::vector<std::string>{ "readmemory 16" });
	EXPECT_EQ(four[0], 0x5A5A1234u);
}

TEST(GenicamIo1394, KindsSizesAndCountsAreChecked)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	uint32_t values[4] = {};
	const struct {
		uint32_t id;
		int kind, bytes, blocksize, quadlets;
		int answer;
	} rows[] = {
		{ READ, 3, 40, 40, 1, (int)ZELOERR_INVALIDPARAM },
		{ READ, 1, 40, 40, 1, (int)ZELOERR_INVALIDPARAM },
		{ WRITE, 2, 40, 40, 1, (int)ZELOERR_INVALIDPARAM },
		{ READ, 2, 36, 40, 1, (int)ZELOERR_INVALIDPARAM },
		{ READ, 2, 40, 36, 1, (int)ZELOERR_INVALIDPARAM },
		{ INFO, 2, 40, 40, 1, (int)ZELOERR_NOTSUPPORT },
		// The application's count sizes the transfer: negative or
		// overflowing counts are refused.
		{ READ, 2, 40, 40, -4, (int)ZELOERR_INVALIDPARAM },
		{ WRITE, 1, 40, 40, 0x40000000, (int)ZELOERR_INVALIDPARAM },
		{ READ, 2, 40, 40, 0, (int)ZELOERR_INVALIDPARAM },
	};
	for (const auto &r : rows) {
		io1394 b = block(r.id, 0, 0x10000, r.quadlets, values);
		b.size = r.blocksize;
		c.grabber.calls.clear();
		EXPECT_EQ(param(c.view, b, r.kind, r.bytes), r.answer) << std::hex << r.id << " kind " << r.kind;
		EXPECT_TRUE(c.grabber.calls.empty());
	}
	// Other parameter ids are not this view's.
	io1394 other = block(0x80108999, 0, 0, 1, values);
	EXPECT_EQ(param(c.view, other, 2), (int)ZELOERR_UNKNOWNPARAMID);

	// Without an interface engine the block goes to the grabber as it is.
	camera plain("", false);
	plain.view.m_genicamoption &= ~0x8u;
	io1394 b = block(READ, 0, 0x10000, 1, values);
	EXPECT_EQ(param(plain.view, b, 3), 1);
	EXPECT_EQ(plain.grabber.setgetparams, 1);
	EXPECT_EQ(plain.view.setgetparam_io1394_pleora(reinterpret_cast<_ZELO_HDR_PARAM *>(&b), 40, 2),
		  (int)ZELOERR_UNREACH);
}

// Host stamps: the frame-valid hook that matches the stamp timing stamps
// the frame, and its arrival takes that stamp; a frame whose hook did not
// come is stamped as it arrives. Every frame has one stamp.
TEST(GenicamStamps, FrameValidHooksStampEachFrameOnce)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	ASSERT_EQ(c.view.alloc_internalstamparray(16), 1);
	timestamp *ts = c.view.m_timestamp;
	const struct {
		unsigned timing;
		bool begin;
	} rows[] = { { 8, true }, { 1, false } };
	for (const auto &r : rows) {
		ts->set_stamp_timing(r.timing);
		const int start = ts->get_last_frame();
		// The hook of the other timing does nothing.
		if (r.begin)
			c.view.on_vvalidend(0);
		else
			c.view.on_vvalidbegin(0);
		EXPECT_EQ(ts->get_last_frame(), start);
		EXPECT_EQ(r.begin ? c.view.on_vvalidbegin(0) : c.view.on_vvalidend(0), 1);
		EXPECT_EQ(ts->get_last_frame(), start + 1);
		c.view.on_callback_fromgrab(&c.grabber, GRAB_CALLBACK_FRAMEREADY, 3, nullptr);
		EXPECT_EQ(ts->get_last_frame(), start + 1) << r.timing;
		EXPECT_EQ(c.device.count(1 + (3 << 16)), r.begin ? 1 : 2);
		c.view.on_callback_fromgrab(&c.grabber, GRAB_CALLBACK_FRAMEREADY, 4, nullptr);
		EXPECT_EQ(ts->get_last_frame(), start + 2) << r.timing;
	}
}
