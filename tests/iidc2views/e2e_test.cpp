// IIDC2 cameras end to end through the public header: an installation tree
// with the front library, the camera module and a grabber module that
// presents two IIDC2 cameras of camera type 18 (USB3): a K17816-20CU, which
// discovery gives the generic view, and a camera that presents itself as
// "TARNOWELI ZELO Compatible", which gets the USB3 view and turns out to be
// a K68257-22UP. The grabber module is a parameter of the run: libgrabsim.so,
// and (in the program built with GRABUSB_LIBRARY, run under umockdev's
// preload) libgrabusb.so over two simulated USB3 Vision cameras carrying the
// same descriptions.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "apifront.h"
#include "sequencerounds.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

#ifdef GRABUSB_LIBRARY
#include "u3v_iidc2space.h"
#include "usbsim.h"
#else
#include "grabsim_pattern.h"
#endif

namespace {

// A grabber module that can present the simulated IIDC2 cameras: its
// library and the settings that give it the two cameras. A grabber module
// of real USB3 cameras joins the parameters with a simulator of its own.
struct grabbermodule {
	const char *name;	// the module is lib<name>.so
	const char *library;
	// The module's settings file for the two cameras (descriptions by
	// absolute path), logging each camera's transfers to `log0`, `log1`.
	std::string (*settings)(const std::string &k17816, const std::string &compatible, const std::string &log0,
				const std::string &log1);
	// The camera ID the module gives the K17816-20CU (serial 000777), as
	// the view shows it.
	const char *k17816id;
	// Takes the simulated cameras away again (null: nothing to do).
	void (*teardown)();
	// Byte `offset` of the camera's frame number `frame`.
	uint8_t (*pattern)(int64_t frame, int64_t offset);
	// The number of camera `camera`'s next frame (0 the K17816-20CU, 1 the
	// compatible camera); null: every capture counts from 0.
	int64_t (*nextframe)(int camera);
};

#ifndef GRABUSB_LIBRARY
std::string grabsim_settings(const std::string &k17816, const std::string &compatible, const std::string &log0,
			     const std::string &log1)
{
	return "path libgrabsim.so\n"
	       "grabsim.count 2\n"
	       "camera.type 18\n"
	       "frame.width 64\nframe.height 8\nframe.period 2\n"
	       "grabber0.camera.model K17816-20CU\n"
	       "grabber0.camera.id S/N%20000777\n"
	       "grabber0.iidc2.camera " + k17816 + "\n"
	       "grabber0.iidc2.translog " + log0 + "\n"
	       "grabber1.camera.model TARNOWELI%20ZELO%20Compatible\n"
	       "grabber1.iidc2.camera " + compatible + "\n"
	       "grabber1.iidc2.translog " + log1 + "\n";
}

uint8_t grabsim_bytes(int64_t frame, int64_t offset)
{
	return grabsim_pattern((int)frame, offset);
}
#else
// The USB3 Vision cameras on the USB fixture, each with its description
// behind its IIDC2 base; they stay plugged until the test's teardown.
std::vector<std::unique_ptr<u3vcam>> &usbcameras()
{
	static std::vector<std::unique_ptr<u3vcam>> cameras;
	return cameras;
}

void plug_usbcamera(const std::string &description, const std::string &log, const char *product,
		    const char *serial)
{
	std::unique_ptr<u3v_iidc2space> space(new u3v_iidc2space);
	std::string error;
	if (!space->load(description, &error))
		ADD_FAILURE() << error;
	space->camera().set_logfile(log);
	const u3vcam_config config = space->config();
	usbsim_spec spec;
	spec.product = product;
	spec.serial = serial;
	spec.layout = 2;
	std::unique_ptr<u3vcam> cam(new u3vcam(spec, config));
	cam->set_registerspace(std::move(space));
	cam->plug();
	usbcameras().push_back(std::move(cam));
}

std::string grabusb_settings(const std::string &k17816, const std::string &compatible, const std::string &log0,
			     const std::string &log1)
{
	usbsim::instance();
	plug_usbcamera(k17816, log0, "K17816-20CU", "000777");
	plug_usbcamera(compatible, log1, "TARNOWELI ZELO Compatible", "000778");
	return "path libgrabusb.so\n";
}

void grabusb_teardown()
{
	usbcameras().clear();
}

// A USB3 Vision camera counts its frames from its start, across captures.
int64_t usbcamera_nextframe(int camera)
{
	return camera < (int)usbcameras().size() ? usbcameras()[camera]->frames_sent() : 0;
}
#endif

const grabbermodule grabbermodules[] = {
#ifdef GRABUSB_LIBRARY
	{ "grabusb", GRABUSB_LIBRARY, grabusb_settings, "S/N: 000777", grabusb_teardown, u3v_pattern,
	  usbcamera_nextframe },
#else
	{ "grabsim", GRABSIM_LIBRARY, grabsim_settings, "S/N 000777", nullptr, grabsim_bytes, nullptr },
#endif
};

std::string camera_file(const char *name)
{
	return std::string(IIDC2SIM_CAMERAS) + "/" + name;
}

class install : public zelotest::ApiFront
{
public:
	// `k17816` overrides the K17816-20CU's description (a text),
	// `compatible` the compatible camera's.
	install(const grabbermodule &g, const std::string &k17816 = "", const std::string &compatible = "")
	    : ApiFront("iidc2e2e"), module(g), teardown(g.teardown)
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		const std::string module = std::string(g.library);
		// Installed under its plain name (the build's file may carry the
		// version), the name its settings give.
		tree.addLibraryAs(module, std::string("lib") + g.name + ".so");
		const std::string k17816file =
			k17816.empty() ? camera_file("k17816-20cu.cam") : tree.writeEtc("cameras/k17816.cam", k17816);
		const std::string compatiblefile = compatible.empty() ? camera_file("tarnoweli-compatible.cam")
								      : tree.writeEtc("cameras/compatible.cam", compatible);
		log0 = tree.root() + "/k17816.log";
		log1 = tree.root() + "/compatible.log";
		tree.writeEtc(std::string("modules/") + g.name + ".conf",
			      g.settings(k17816file, compatiblefile, log0, log1));
		load();
	}
	~install()
	{
		/* The front goes before the grabber's simulated device. */
		if (lib != nullptr) {
			dlclose(lib);
			lib = nullptr;
		}
		if (teardown != nullptr)
			teardown();
	}

	const grabbermodule &module;
	std::string log0, log1;
	void (*teardown)() = nullptr;
};

int init(install &r, const int32_t *options = nullptr)
{
	ZELO_API(r, zeloapi_init);
	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	if (options != nullptr) {
		init.initoption = options;
		init.initoptionbytes = 2 * sizeof(int32_t);
	}
	const int err = zeloapi_init(&init);
	return err < 0 ? err : init.iDeviceCount;
}

// The index of the camera whose model is `model` before the open (the
// module may list the cameras in any order), -1 none.
std::string model_of(install &r, int index)
{
	ZELO_API(r, zelodev_getstring);
	char text[64] = {};
	ZELODEV_STRING s;
	memset(&s, 0, sizeof(s));
	s.size = sizeof(s);
	s.iString = ZELO_IDSTR_MODEL;
	s.text = text;
	s.textbytes = sizeof(text);
	return zelodev_getstring(reinterpret_cast<HZELO>((uintptr_t)index), &s) == 1 ? std::string(text) : "(none)";
}

int index_of(install &r, const char *model, int count = 2)
{
	for (int i = 0; i < count; i++)
		if (model_of(r, i) == model)
			return i;
	ADD_FAILURE() << "no " << model << " among " << model_of(r, 0) << ", " << model_of(r, 1);
	return -1;
}

HZELO open_camera(install &r, int index)
{
	ZELO_API(r, zelodev_open);
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	open.index = index;
	return zelodev_open(&open) == 1 ? open.hzelo : nullptr;
}

class Iidc2EndToEnd : public testing::TestWithParam<grabbermodule>
{
};

TEST_P(Iidc2EndToEnd, GenericViewForTheK17816)
{
	install r(GetParam());
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_getattr);
	ZELO_API(r, zelodev_setdata);
	ZELO_API(r, zelodev_getdata);

	static const int32_t options[] = { ZELOAPI_INITOPTION_DIRECTIO_HIGHOFFSET, 0 };
	ASSERT_EQ(2, init(r, options));
	const int index = index_of(r, "K17816-20CU");
	ASSERT_LE(0, index);
	HZELO h = open_camera(r, index);
	ASSERT_NE(nullptr, h);
	EXPECT_EQ("K17816-20CU", r.device_string(h, ZELO_IDSTR_MODEL));
	EXPECT_EQ("4.02.01", r.device_string(h, ZELO_IDSTR_CAMERAVERSION));
	EXPECT_EQ(GetParam().k17816id, r.device_string(h, ZELO_IDSTR_CAMERAID));

	// The generic view's K17816 timing: the shortest exposure the sensor
	// takes (1.00367 ms), not the register's, as the register takes it (in
	// whole microseconds).
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_EXPOSURETIME;
	ASSERT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_NEAR(0.001004, attr.valuemin, 1e-12);

	double value = 0;
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 0.02));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &value));
	EXPECT_DOUBLE_EQ(0.02, value);

	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORCOOLER, &value));
	EXPECT_DOUBLE_EQ(2, value);
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SENSORCOOLER, 4));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORCOOLER, &value));
	EXPECT_DOUBLE_EQ(4, value);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORCOOLERSTATUS, &value));
	EXPECT_DOUBLE_EQ(4, value);

	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_INTENSITYLUTMODE, 2));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_INTENSITYLUTMODE, &value));
	EXPECT_DOUBLE_EQ(2, value);

	uint32_t points[8] = { 0, 100, 1000, 20000, 40000, 50000, 65535, 65535 };
	ZELODATA_LUT lut;
	memset(&lut, 0, sizeof(lut));
	lut.hdr.size = sizeof(lut);
	lut.hdr.iKind = ZELODATA_KIND__LUT;
	lut.luttype = 1;
	lut.page = 1;
	lut.data = points;
	lut.datasize = sizeof(points);
	EXPECT_EQ(1, zelodev_setdata(h, &lut.hdr));

	uint32_t word = 0x5A5A1234, back = 0;
	ZELODATA_DIRECTIO io;
	memset(&io, 0, sizeof(io));
	io.hdr.size = sizeof(io);
	io.hdr.iKind = ZELODATA_KIND__DIRECTIO;
	io.type = ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET;
	io.high_offset = 1;
	io.offset = 0x100;
	io.data = &word;
	io.datasize = 4;
	EXPECT_EQ(1, zelodev_setdata(h, &io.hdr));
	io.data = &back;
	EXPECT_EQ(1, zelodev_getdata(h, &io.hdr));
	EXPECT_EQ(word, back);

	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORTEMPERATURE, &value));
	EXPECT_DOUBLE_EQ(-20, value);

	EXPECT_EQ(1, zelodev_close(h));
	const size_t before = zelotest::readFile(r.log0).size();
	h = open_camera(r, index);
	ASSERT_NE(nullptr, h);
	const std::string reopened = zelotest::readFile(r.log0).substr(before);
	EXPECT_NE(std::string::npos, reopened.find("w EXPOSURE TIME+8 4 =0x4")) << "the bring-up of the second open";
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST_P(Iidc2EndToEnd, UsbViewForTheCompatibleCamera)
{
	install r(GetParam());
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelodev_setdata);

	ASSERT_EQ(2, init(r));
	const int index = index_of(r, "K68257-22UP");
	ASSERT_LE(0, index);
	HZELO h = open_camera(r, index);
	ASSERT_NE(nullptr, h);
	// The real identity registers: only the USB3 view reads them.
	EXPECT_EQ("K68257-22UP", r.device_string(h, ZELO_IDSTR_MODEL));
	EXPECT_EQ("1.30", r.device_string(h, ZELO_IDSTR_CAMERAVERSION));
	EXPECT_EQ("S/N 424242", r.device_string(h, ZELO_IDSTR_CAMERAID));

	double value = 0;
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 0.02));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &value));
	EXPECT_DOUBLE_EQ(0.02, value);
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SENSORCOOLER, 1));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORCOOLER, &value));
	EXPECT_DOUBLE_EQ(1, value);
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_INTENSITYLUTMODE, 2));
	uint32_t points[4] = { 0, 0, 65535, 65535 };
	ZELODATA_LUT lut;
	memset(&lut, 0, sizeof(lut));
	lut.hdr.size = sizeof(lut);
	lut.hdr.iKind = ZELODATA_KIND__LUT;
	lut.luttype = 1;
	lut.data = points;
	lut.datasize = sizeof(points);
	EXPECT_EQ(1, zelodev_setdata(h, &lut.hdr));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORTEMPERATURE, &value));
	EXPECT_DOUBLE_EQ(-15, value);
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// Sequences of both cameras (the generic view's and the USB view's) go
// round their buffers and on until they are stopped, every wait answering a
// frame.
TEST_P(Iidc2EndToEnd, SequencesGoRoundTheirBuffers)
{
	install r(GetParam());
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(2, init(r));
	for (const char *model : { "K17816-20CU", "K68257-22UP" }) {
		SCOPED_TRACE(model);
		const int index = index_of(r, model);
		ASSERT_LE(0, index);
		zelotest::expect_sequence_rounds_on(r.lib, index, 3);
	}
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST_P(Iidc2EndToEnd, FactoryModeRefusesTheOpen)
{
	std::string k17816 = zelotest::readFile(camera_file("k17816-20cu.cam"));
	const std::string status = "register CONFIGRATION STATUS\nreadonly\n";
	k17816.replace(k17816.find(status), status.size(), status + "value 1\n");
	install r(GetParam(), k17816);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_open);
	ZELO_API(r, zelo_getlasterror);
	ZELO_API(r, zeloapi_uninit);
	ASSERT_EQ(2, init(r));
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	open.index = index_of(r, "K17816-20CU");
	ASSERT_LE(0, open.index);
	EXPECT_EQ((int)ZELOERR_RUNAS_FACTORYMODE, zelodev_open(&open));
	char text[64] = {};
	EXPECT_EQ((int)ZELOERR_RUNAS_FACTORYMODE, zelo_getlasterror(nullptr, text, sizeof(text)));
	EXPECT_STREQ("Running as factory mode!", text);
	EXPECT_EQ(1, zeloapi_uninit());
}

#ifndef GRABUSB_LIBRARY
// The K17816-20CU with a 32-byte footer per frame: the camera's
// microsecond counter and frame counter become each frame's stamps.
TEST_P(Iidc2EndToEnd, CaptureStampsFramesFromTheirFooters)
{
	const std::string footer = "register FOOTER INQ ALL\nvalue 0x3\nreadonly\n"
				   "register FOOTER SIZE\nvalue 32\nreadonly\n"
				   "register FOOTER RESET ALL\nimplemented 3\n"
				   "register FOOTER FORMAT\nvalues 0\n"
				   "footer.usperframe 2500\n";
	install r(GetParam(), zelotest::readFile(camera_file("k17816-20cu.cam")) + footer);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ASSERT_EQ(2, init(r));
	const int index = index_of(r, "K17816-20CU");
	ASSERT_LE(0, index);
	HZELO h = open_camera(r, index);
	ASSERT_NE(nullptr, h);

	const int frames = 3;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int happened = r.wait_cycle_end(hwait);
	ASSERT_LT(0, happened);
	ASSERT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);

	double width = 0, height = 0, rowbytes = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &width));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &height));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEROWBYTES, &rowbytes));
	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(h, f, frame)) << f;
		ASSERT_NE(nullptr, frame.buf);
		EXPECT_EQ((int)width, frame.width);
		EXPECT_EQ((int)height, frame.height);
		EXPECT_EQ((int)rowbytes, frame.rowbytes);
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		long long wrong = 0;
		for (long long k = 0; k < (long long)frame.rowbytes * frame.height; k++)
			wrong += p[k] != grabsim_pattern(f, k);
		EXPECT_EQ(0, wrong) << "frame " << f;
		// The camera counts from its first frame: 2500 us a frame.
		EXPECT_EQ(f, frame.framestamp);
		EXPECT_EQ(0u, frame.timestamp.sec);
		EXPECT_EQ(2500 * f, frame.timestamp.microsec) << f;
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}
#endif

// One capture of `frames` frames from camera `camera` (0 the K17816-20CU, 1
// the compatible camera): each frame locked has the size the IMAGE
// properties give; with `pattern` its bytes are the simulated camera's for
// the frame (a bundle of n frames locks as its first frame, the others
// behind it). The stamps of the frames in `stamps`.
struct stamp {
	int framestamp;
	uint32_t sec, usec;
};

void capture(install &r, HZELO h, int frames, bool pattern, std::vector<stamp> *stamps = nullptr, int camera = 0)
{
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	const int64_t first = r.module.nextframe != nullptr ? r.module.nextframe(camera) : 0;
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	const int happened = r.wait_cycle_end(hwait);
	ASSERT_LT(0, happened);
	EXPECT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);
	// A frame's rows (IMAGE ROWBYTES is a whole frame in a bundle).
	double width = 0, height = 0, rowbytes = 0, bundlemode = 1, bundle = 1;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &width));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &height));
	zeloprop_getvalue(h, ZELO_IDPROP_FRAMEBUNDLEMODE, &bundlemode);
	if (bundlemode == 2) {
		EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_FRAMEBUNDLEROWBYTES, &rowbytes));
		EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_FRAMEBUNDLENUMBER, &bundle));
	} else {
		EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEROWBYTES, &rowbytes));
	}
	const int n = (int)bundle;
	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, r.lock_frame(h, f, frame)) << f;
		ASSERT_NE(nullptr, frame.buf);
		EXPECT_EQ((int)width, frame.width);
		EXPECT_EQ((int)height, frame.height);
		EXPECT_EQ((int)rowbytes, frame.rowbytes);
		if (pattern) {
			const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
			long long wrong = 0;
			const long long bytes = (long long)frame.rowbytes * frame.height * n;
			for (long long k = 0; k < bytes; k++)
				wrong += p[k] != r.module.pattern(first + f, k);
			EXPECT_EQ(0, wrong) << "frame " << f;
		}
		if (stamps != nullptr)
			stamps->push_back(stamp{ frame.framestamp, frame.timestamp.sec, (uint32_t)frame.timestamp.microsec });
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
}

// The K17816-20CU's sub-array and binning changed between captures: each
// capture's frames are the size of the area the camera then reads. Over the
// simulated USB a whole 2048 x 2048 frame is 512 URBs of 16 KiB, each a
// handful of socket exchanges with umockdev's thread: on a loaded machine a
// frame takes seconds to come whole (none is lost or read again), which the
// frame wait's default time-out allows for.
TEST_P(Iidc2EndToEnd, GeometryChangesBetweenCaptures)
{
	install r(GetParam());
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ASSERT_EQ(2, init(r));
	HZELO h = open_camera(r, index_of(r, "K17816-20CU"));
	ASSERT_NE(nullptr, h);
	capture(r, h, 2, true);

	// A band of 512 x 256 from column 96 and line 64: the camera reads
	// only that.
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, 512));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYVSIZE, 256));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHPOS, 96));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYVPOS, 64));
	double value = 0;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &value));
	EXPECT_DOUBLE_EQ(512, value);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &value));
	EXPECT_DOUBLE_EQ(256, value);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEROWBYTES, &value));
	EXPECT_DOUBLE_EQ(1024, value);
	capture(r, h, 3, true);
	const std::string log = zelotest::readFile(r.log0);
	EXPECT_NE(std::string::npos, log.find("w IMAGE SIZE")) << "the rectangle goes to the camera";

	// Binning 2 halves the band; the camera, which took the whole sensor
	// again with the new binning, is given the band in binned pixels.
	const size_t beforebinning = log.size();
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_BINNING, 2));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &value));
	EXPECT_DOUBLE_EQ(256, value);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &value));
	EXPECT_DOUBLE_EQ(128, value);
	const std::string binned = zelotest::readFile(r.log0).substr(beforebinning);
	EXPECT_NE(std::string::npos, binned.find("w IMAGE SIZE+56 4 =0x100")) << binned;
	EXPECT_NE(std::string::npos, binned.find("w IMAGE SIZE+64 4 =0x80")) << binned;
	capture(r, h, 2, true);

	// The whole sensor binned.
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 1));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &value));
	EXPECT_DOUBLE_EQ(1024, value);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &value));
	EXPECT_DOUBLE_EQ(1024, value);
	capture(r, h, 1, true);
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));

	// A sub-array past the sensor is refused and changes nothing.
	EXPECT_EQ((int)ZELOERR_INVALIDSUBARRAY, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHPOS, 1600));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SUBARRAYHPOS, &value));
	EXPECT_DOUBLE_EQ(96, value);
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// Frame bundle registers and a 32-byte footer for the K17816-20CU.
const char bundleregisters[] = "register FRAME BUNDLE MODE\nvalues 0 1\n"
			       "register FRAME BUNDLE NUMBER\nrange 1 16\nvalue 1\n"
			       "register FOOTER INQ ALL\nvalue 0x3\nreadonly\n"
			       "register FOOTER SIZE\nvalue 32\nreadonly\n"
			       "register FOOTER RESET ALL\nimplemented 3\n"
			       "register FOOTER FORMAT\nvalues 0\n"
			       "footer.usperframe 1000\n";

// Four frames a bundle: the camera's frames arrive four to a transfer, and
// each bundle locks with its four frames one behind the other.
TEST_P(Iidc2EndToEnd, BundledCapture)
{
	install r(GetParam(), zelotest::readFile(camera_file("k17816-20cu.cam")) + bundleregisters);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ASSERT_EQ(2, init(r));
	HZELO h = open_camera(r, index_of(r, "K17816-20CU"));
	ASSERT_NE(nullptr, h);
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYVSIZE, 256));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_FRAMEBUNDLENUMBER, 4));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_FRAMEBUNDLEMODE, 2));
	const std::string log = zelotest::readFile(r.log0);
	EXPECT_NE(std::string::npos, log.find("w FRAME BUNDLE NUMBER+28 4 =0x4"));
	double rowbytes = 0, framebytes = 0;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEROWBYTES, &rowbytes));
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEFRAMEBYTES, &framebytes));
	EXPECT_DOUBLE_EQ(4096.0 * 256, rowbytes) << "one frame";
	EXPECT_DOUBLE_EQ(4 * rowbytes, framebytes);
	capture(r, h, 3, true);
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// The background calibration registers of the K68257-22UP, for the
// compatible camera.
std::string calibrationregisters()
{
	const std::string k68257 = zelotest::readFile(camera_file("k68257-22up.cam"));
	const size_t from = k68257.find("register BGS CONTROL"), to = k68257.find("# Cooler");
	EXPECT_NE(std::string::npos, from);
	EXPECT_NE(std::string::npos, to);
	return k68257.substr(from, to - from);
}

// A dark calibration on the USB3 view: the capture ends by itself with the
// capture-end event once the camera holds the dark image, which can then
// be stored.
TEST_P(Iidc2EndToEnd, DarkCalibrationEndsTheCapture)
{
	const std::string compatible =
		zelotest::readFile(camera_file("tarnoweli-compatible.cam")) + calibrationregisters();
	install r(GetParam(), "", compatible);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getattr);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelowait_start);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ASSERT_EQ(2, init(r));
	HZELO h = open_camera(r, index_of(r, "K68257-22UP"));
	ASSERT_NE(nullptr, h);
	// The attribute bit that tells a property is effective.
	const int32_t effective = 0x200;
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY;
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBTRACT, 2));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 2));
	ASSERT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_EQ(0, attr.attribute & effective) << "no dark image yet";

	ASSERT_EQ(1, zelobuf_alloc(h, 3));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
	ZELOWAIT_START start;
	memset(&start, 0, sizeof(start));
	start.size = sizeof(start);
	start.eventmask = ZELOWAIT_CAPEVENT_STOPPED;
	start.timeout = 10000;
	EXPECT_EQ(1, zelowait_start(hwait, &start));
	EXPECT_EQ(ZELOWAIT_CAPEVENT_STOPPED, start.eventhappened);
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	ASSERT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_NE(0, attr.attribute & effective) << "the dark image can be stored";
	const std::string log = zelotest::readFile(r.log1);
	EXPECT_NE(std::string::npos, log.find("w BGS CONTROL+28 4 =0x10")) << "the camera sampled";
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// Extraction registers for the K17816-20CU: blocks of 16 lines, a bit row
// of 16 bytes for the 2048 columns.
const char extractionregisters[] = "register EXTRACTION MODE\nvalues 0 1\n"
				   "register EXTRACTION WRITE DATA\nvalues 0 8 16\n"
				   "register EXTRACTION START LINE INDEX\nscale 16 1\nrange 0 127\n"
				   "register EXTRACTION WRITE LINE COUNT\nscale 16 1\nrange 1 128\nvalue 1\n"
				   "register EXTRACTION SET DATA\ncount 64\n";

// A region given through set-data becomes the camera's extraction data,
// and extraction can then be switched on.
TEST_P(Iidc2EndToEnd, RegionThenExtraction)
{
	install r(GetParam(), zelotest::readFile(camera_file("k17816-20cu.cam")) + extractionregisters);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelodev_setdata);
	ASSERT_EQ(2, init(r));
	HZELO h = open_camera(r, index_of(r, "K17816-20CU"));
	ASSERT_NE(nullptr, h);
	// Without a region extraction has nothing to extract.
	EXPECT_GT(0, zeloprop_setvalue(h, ZELO_IDPROP_EXTRACTIONMODE, 2));

	// The region block: the header, the map's type and the map.
	struct {
		ZELODATA_HDR hdr;
		int32_t reserved;
		int32_t type;
		void *data;
		int32_t datasize;
		int32_t reserved2;
	} region;
	static_assert(sizeof(region) == 40, "region block");
	std::vector<uint8_t> map(2048 * 2048, 0);
	for (int y = 100; y < 200; y++)
		for (int x = 300; x < 400; x++)
			map[(size_t)y * 2048 + x] = 1;
	memset(&region, 0, sizeof(region));
	region.hdr.size = sizeof(region);
	region.hdr.iKind = ZELODATA_KIND__REGION;
	region.type = 1;
	region.data = map.data();
	region.datasize = (int32_t)map.size();
	const size_t before = zelotest::readFile(r.log0).size();
	ASSERT_EQ(1, zelodev_setdata(h, &region.hdr));
	const std::string written = zelotest::readFile(r.log0).substr(before);
	EXPECT_NE(std::string::npos, written.find("w EXTRACTION")) << "the region reaches the camera";

	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_EXTRACTIONMODE, 2));
	double value = 0;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_EXTRACTIONMODE, &value));
	EXPECT_DOUBLE_EQ(2, value);
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// A region block is laid out in the blocks of the camera's extraction data:
// both register views answer the step of its write line count, across and
// down, as the region capability's step.
TEST_P(Iidc2EndToEnd, RegionStepIsTheExtractionLineStep)
{
	install r(GetParam(), zelotest::readFile(camera_file("k17816-20cu.cam")) + extractionregisters,
		  zelotest::readFile(camera_file("tarnoweli-compatible.cam")) + extractionregisters);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_getcapability);
	ASSERT_EQ(2, init(r));
	for (const char *model : { "K17816-20CU", "K68257-22UP" }) {
		HZELO h = open_camera(r, index_of(r, model));
		ASSERT_NE(nullptr, h) << model;
		ZELODEV_CAPABILITY_EX cap;
		memset(&cap, 0, sizeof(cap));
		cap.hdr.size = sizeof(cap);
		cap.hdr.domain = 1;
		cap.hdr.kind = ZELODATA_KIND__REGION;
		EXPECT_EQ(1, zelodev_getcapability(h, &cap.hdr)) << model;
		EXPECT_EQ(16, cap.result[0]) << model;
		EXPECT_EQ(16, cap.result[1]) << model;
		EXPECT_EQ(1, zelodev_close(h));
	}
	EXPECT_EQ(1, zeloapi_uninit());
}

INSTANTIATE_TEST_SUITE_P(GrabberModules, Iidc2EndToEnd, testing::ValuesIn(grabbermodules),
			 [](const testing::TestParamInfo<grabbermodule> &info) { return std::string(info.param.name); });

} // namespace
