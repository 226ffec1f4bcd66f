// The USB3 register view of the line-scan cameras end to end through the
// public header: an installation tree with the front library, the camera
// module and libgrabsim.so presenting a K71032-01 of camera type 18 over a
// simulated IIDC2 camera in LINE mode. Discovery finds it, the open runs
// its checks, a capture with a sub-array delivers the sub-array's columns
// pixel by pixel, the frame stamps come from the camera's footers, and a
// direct register read reaches the camera after the init option. Built a
// second time with GRABUSB_LIBRARY, the same run goes through libgrabusb.so
// under umockdev's preload over a simulated USB3 Vision camera carrying the
// same description; the camera crops to the sub-array and its frames are
// checked byte by byte (its stamps are the USB3 Vision stream's, not the
// footers').
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>

#include <memory>

#include "apifront.h"
#include "sequencerounds.h"
#include "zeloapi4.h"

#ifdef GRABUSB_LIBRARY
#include "u3v_iidc2space.h"
#include "usbsim.h"
#else
#include "grabsim_pattern.h"
#endif

namespace {

// The camera's description (tests/sim/iidc2/cameras/k71032-01.cam): LINE
// mode, 4096 pixels, bundles of 16 lines, 16-bit pixels, a 32-byte footer
// of the K30910 layout after each frame, and a word of its own at an
// absolute address.
const char *const K71032 = IIDC2SIM_CAMERAS "/k71032-01.cam";

class install : public zelotest::ApiFront
{
public:
	install() : ApiFront("vexor2e2e")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		const std::string desc = K71032;
#ifdef GRABUSB_LIBRARY
		usbsim::instance();
		std::unique_ptr<u3v_iidc2space> space(new u3v_iidc2space);
		std::string error;
		if (!space->load(desc, &error))
			ADD_FAILURE() << error;
		const u3vcam_config config = space->config();
		usbsim_spec spec;
		spec.product = "K71032-01";
		spec.serial = "000901";
		spec.layout = 2;
		camera.reset(new u3vcam(spec, config));
		camera->set_registerspace(std::move(space));
		camera->plug();
		addGrabber(GRABUSB_LIBRARY, "grabusb");
#else
		addGrabber(GRABSIM_LIBRARY, "grabsim", "camera.type 18\n"
						      "camera.model K71032-01\n"
						      "camera.id S/N%20000901\n"
						      "frame.width 4096\nframe.height 16\nframe.period 2\n"
						      "frame.pattern line\n"
						      "iidc2.camera " + desc + "\n");
#endif
		load();
	}
#ifdef GRABUSB_LIBRARY
	/* The front goes before the simulated camera is unplugged. */
	~install()
	{
		if (lib != nullptr) {
			dlclose(lib);
			lib = nullptr;
		}
	}

	std::unique_ptr<u3vcam> camera;
#endif
};

double value(install &r, HZELO h, int id)
{
	ZELO_API(r, zeloprop_getvalue);
	double v = -1;
	EXPECT_EQ(1, zeloprop_getvalue(h, id, &v)) << std::hex << id;
	return v;
}

// Waits for the end of a snap's cycle; false when it never came.
bool wait_cycle(install &r, HZELO h)
{
	ZELO_API(r, zelowait_close);
	const HZELOWAIT hwait = r.open_wait(h);
	if (hwait == nullptr)
		return false;
	const int happened = r.wait_cycle_end(hwait, 40);
	zelowait_close(hwait);
	return (happened & ZELOWAIT_CAPEVENT_CYCLEEND) != 0;
}

TEST(Vexor2UsbEndToEnd, LineFramesWithASubArrayAndFooterStamps)
{
	install r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_init);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zelodev_getstring);
	ZELO_API(r, zelodev_getdata);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);

	static const int32_t options[] = { ZELOAPI_INITOPTION_DIRECTIO_HIGHOFFSET, 0 };
	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	init.initoption = options;
	init.initoptionbytes = sizeof(options);
	ASSERT_EQ(1, zeloapi_init(&init));
	ASSERT_EQ(1, init.iDeviceCount);
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	char text[64] = {};
	ZELODEV_STRING s;
	memset(&s, 0, sizeof(s));
	s.size = sizeof(s);
	s.iString = ZELO_IDSTR_CAMERAVERSION;
	s.text = text;
	s.textbytes = sizeof(text);
	ASSERT_EQ(1, zelodev_getstring(h, &s));
	EXPECT_STREQ("1.02.00", text);

	EXPECT_EQ(3, value(r, h, ZELO_IDPROP_SENSORMODE)) << "LINE from the image format";
	EXPECT_EQ(16, value(r, h, ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT));
	EXPECT_EQ(3, value(r, h, ZELO_IDPROP_IMAGEFOOTERFORMAT));

	// The camera's own word through direct register access.
	uint32_t word = 0;
	ZELODATA_DIRECTIO io;
	memset(&io, 0, sizeof(io));
	io.hdr.size = sizeof(io);
	io.hdr.iKind = ZELODATA_KIND__DIRECTIO;
	io.type = ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET;
	io.high_offset = 0xFFFF;
	io.offset = 0xFF000010;
	io.data = &word;
	io.datasize = 4;
	EXPECT_EQ(1, zelodev_getdata(h, &io.hdr));
	EXPECT_EQ(0x5A5A1234u, word);

	const int hpos = 128, hsize = 256;
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHPOS, hpos));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, hsize));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
	EXPECT_EQ(hsize, value(r, h, ZELO_IDPROP_IMAGEWIDTH));
	const int lines = (int)value(r, h, ZELO_IDPROP_IMAGEHEIGHT);
	EXPECT_EQ(16, lines);
	EXPECT_EQ(2 * hsize, value(r, h, ZELO_IDPROP_IMAGEROWBYTES));

	// Frames the module allocates: the sub-array's columns, line by line;
	// the camera stamps each frame's footer 250 us after the one before.
	const int frames = 3;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
#ifdef GRABUSB_LIBRARY
	const int64_t first = r.camera->frames_sent();
#endif
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	ASSERT_TRUE(wait_cycle(r, h));
	double previous = -1;
	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(h, f, frame)) << f;
		ASSERT_EQ(hsize, frame.width);
		ASSERT_EQ(lines, frame.height);
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		long long wrong = 0;
#ifdef GRABUSB_LIBRARY
		// The camera sends the sub-array the view wrote to IMAGE SIZE.
		(void)previous;
		const long long bytes = (long long)frame.rowbytes * lines;
		for (long long k = 0; k < bytes; k++)
			wrong += p[k] != u3v_pattern(first + f, k);
		EXPECT_EQ(0, wrong) << "frame " << f;
#else
		for (int y = 0; y < lines; y++)
			for (int x = 0; x < hsize; x++) {
				const uint8_t *px = p + (long long)y * frame.rowbytes + 2 * x;
				wrong += (uint16_t)(px[0] | px[1] << 8) !=
					 grabsim_linepattern((long long)f * lines + y, hpos + x);
			}
		EXPECT_EQ(0, wrong) << "frame " << f;
		const double t = frame.timestamp.sec + frame.timestamp.microsec * 1e-6;
		if (previous >= 0) {
			EXPECT_NEAR(250e-6, t - previous, 1e-7) << "frame " << f;
		}
		previous = t;
#endif
	}
	zelocap_stop(h);
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// Starts a capture in CAPTURE MODE `mode` and waits for its end; true
// when it ended.
bool calibrate(install &r, HZELO h, int mode)
{
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelowait_start);
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, mode)) << mode;
	const HZELOWAIT hwait = r.open_wait(h);
	if (hwait == nullptr)
		return false;
	bool ended = false;
	if (zelocap_start(h, ZELOCAP_START_SNAP) == 1) {
		for (int i = 0; i < 12 && !ended; i++) {
			ZELOWAIT_START start;
			memset(&start, 0, sizeof(start));
			start.size = sizeof(start);
			start.eventmask = ZELOWAIT_CAPEVENT_STOPPED;
			start.timeout = 5000;
			ended = zelowait_start(hwait, &start) == 1 &&
				(start.eventhappened & ZELOWAIT_CAPEVENT_STOPPED) != 0;
		}
	}
	zelowait_close(hwait);
	zelocap_stop(h);
	return ended;
}

// Sequences go round their buffers and on until they are stopped, every
// wait answering a frame.
TEST(Vexor2UsbEndToEnd, SequenceGoesRoundItsBuffers)
{
	install r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(1, r.init_count());
	for (int buffers : { 1, 3 }) {
		SCOPED_TRACE(buffers);
		zelotest::expect_sequence_rounds_on(r.lib, 0, buffers);
	}
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(Vexor2UsbEndToEnd, LineExposureAndCalibrations)
{
	install r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ASSERT_EQ(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));

	// EXPOSURE TIME is read-only in LINE mode: the exposure is the line
	// interval (the register reads 10 ms, the interval 50 us).
	EXPECT_NEAR(50e-6, value(r, h, ZELO_IDPROP_EXPOSURETIME), 1e-9);
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 100e-6));
	EXPECT_NEAR(100e-6, value(r, h, ZELO_IDPROP_EXPOSURETIME), 1e-9);

	ASSERT_EQ(1, zelobuf_alloc(h, 2));
	EXPECT_EQ(1, value(r, h, ZELO_IDPROP_SUBTRACT));
	ASSERT_TRUE(calibrate(r, h, 2)) << "dark calibration";
	EXPECT_EQ(2, value(r, h, ZELO_IDPROP_SUBTRACT));
	ASSERT_TRUE(calibrate(r, h, 3)) << "shading calibration, offered once SUBTRACT is on";
	EXPECT_EQ(2, value(r, h, ZELO_IDPROP_SHADINGCORRECTION));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 1));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY, 2));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBTRACTIMAGEMEMORY, 2));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_STORESHADINGDATATOMEMORY, 1));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SHADINGDATAMEMORY, 1));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

} // namespace
