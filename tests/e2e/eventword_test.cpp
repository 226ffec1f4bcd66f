// Every capture event a camera sends is one its wait handles name in their
// supported-event word, on every camera family and every road a family's
// cameras take: the simulated grabber module, libgrabusb over the USB
// fixture (run under umockdev's preload) and libgrabphoenix over the
// Phoenix stand-in (linked here, so the module finds its board set). Each
// camera, in an installation of its own, runs a sequence, its stop and a
// snap, its waits asking for every capture event. What it sends follows
// its grabber: every camera its frames, the ends of its cycles and its
// stops; a grabber that reports the end of each frame adds the frame start
// (transferred); one that reports the start of each frame of an area
// stream whose view minds frame events, the exposure end too. A line
// sensor, whose view names no exposure end, sends none on any road.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "apifront.h"
#include "coaxunit.h"
#include "fpscamsim.h"
#include "iidccam.h"
#include "phxsim.h"
#include "phxsim_attach.h"
#include "sentevents.h"
#include "tavosim.h"
#include "u3v_iidc2space.h"
#include "usbsim.h"
#include "vexor2cam.h"
#include "vexorcam.h"
#include "zeloapi4.h"

namespace {

using zelotest::ApiFront;

enum : int32_t {
	TRANSFERRED = ZELOWAIT_CAPEVENT_TRANSFERRED,
	EXPOSUREEND = ZELOWAIT_CAPEVENT_EXPOSUREEND,
	// What every camera sends: its frames, the ends of its cycles, its stop.
	FRAMES = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND | ZELOWAIT_CAPEVENT_STOPPED,
};

// One camera's installation: the front, and the simulated camera that
// outlives it (a USB device plugged for it, or a serial camera at the end
// of a Camera Link line).
struct rig {
	std::unique_ptr<ApiFront> front;
	std::unique_ptr<usbsim_device> usb;
	std::unique_ptr<serialcam> line;
	bool phoenix = false;
};

/*
 * The simulated grabber module.
 */

// The shipped camera module, or the test module in its place.
void sim(rig &r, const std::string &keys, bool testmodule = false)
{
	if (testmodule)
		r.front->addFrontAndModule(ZELOAPI_LIB, E2E_MODULE, "libzelodig.so");
	else
		r.front->addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
	r.front->addGrabber(GRABSIM_LIBRARY, "grabsim", "serial.recoverytime 0\n" + keys);
}

// A K30910-22C at firmware 3.2 on Camera Link, whose grabber reports the
// start and the end of each frame (the staged installation's camera 2).
bool sim_tavo(rig &r)
{
	sim(r, "grabspec.0 2097152\nserial.camera tavo\ntavo.model " TAVOSIM_CAMERAS "/K30910-22C-32.model\n"
	       "frame.width 2048\nframe.height 2048\nframe.period 5\nframe.vvalid 1\ncallback.support 3\n");
	return true;
}

// A line sensor of the TAVO line, the demonstration unit (1024 pixels in
// bundles of lines), as a model file of the TAVO simulator.
const char *const kTavoLineSensor = "model V91611-DEMO-UNIT\nversion 1.00\nvalue ACT S\nvalue AMD N\nvalue ATP N\n"
				    "value ESC B\nvalue CEG 0\nvalue HLN 307\nrange HLN 307,450000\nvalue TMP 25.0\n"
				    "readonly TMP\nreadonly CAI T\nreadonly VER\n";

// The line sensor on the same grabber: its view offers no exposure end.
bool sim_tavoline(rig &r)
{
	const std::string model = r.front->tree.writeEtc("cameras/v91611.model", kTavoLineSensor);
	sim(r, "grabspec.0 1024\nserial.camera tavo\ntavo.model " + model +
		       "\nframe.width 1024\nframe.height 128\nframe.period 5\nframe.vvalid 1\ncallback.support 3\n");
	return true;
}

// The TAVO line's fake camera (camera type 10), the staged camera 0.
bool sim_tavofake(rig &r)
{
	sim(r, "camera.type 10\ngrabspec.0 268435456\nframe.width 2048\nframe.height 2048\nframe.period 5\n");
	return true;
}

// A K17816-20CU on USB3, the IIDC2 family's generic USB view.
bool sim_iidc2(rig &r)
{
	sim(r, "camera.type 18\ncamera.model K17816-20CU\niidc2.camera " IIDC2SIM_CAMERAS "/k17816-20cu.cam\n"
	       "frame.width 2048\nframe.height 2048\nframe.period 5\n");
	return true;
}

// The gen-2 line-scan K71032-01 on USB3 in LINE mode, the USB3 register
// view.
bool sim_vexor2usb(rig &r)
{
	sim(r, "camera.type 18\ncamera.model K71032-01\ncamera.id S/N%20000901\nframe.width 4096\nframe.height 16\n"
	       "frame.period 5\niidc2.camera " IIDC2SIM_CAMERAS "/k71032-01.cam\n");
	return true;
}

// The gen-1 line-scan K90950-511 on Camera Link (its rows of four elements
// in bundles of 128 lines).
bool sim_vexor(rig &r)
{
	sim(r, "serial.camera vexor\nframe.width 6144\nframe.height 128\nframe.period 5\ncallback.support 3\n");
	return true;
}

// The gen-2 line-scan K59952-321 on Camera Link, on its serial commands.
bool sim_vexor2(rig &r)
{
	sim(r, "serial.camera vexor2\ngrabspec.0 256\nenable.property2 310\nframe.width 4608\nframe.height 150\n"
	       "frame.period 5\ncallback.support 3\n");
	return true;
}

// The FPS K24579CK-40 on Camera Link, whose grabber reports the start and
// the end of each frame.
bool sim_fps(rig &r)
{
	sim(r, "serial.camera fps\nframe.width 1824\nframe.height 60\nframe.period 5\nframe.vvalid 1\n"
	       "callback.support 3\nfps.name FPSCAM\nfps.model K24579CK-40\nfps.version 1.00\nfps.serial 4711\n"
	       "fps.commands SMD=0,FHO=0,FHW=0,FVO=0,FVW=0,SVO=0,SHB=0,SVB=0,SPX=0,CEG=0,ACT=0,AMD=0,ESC=0,DGS=0,"
	       "FDH=0,FDV=0,TMP=0\n");
	return true;
}

// The GenICam line-scan camera behind an interface engine (the test module
// makes its view), on a grabber that reports the start and the end of
// each frame: its view offers no exposure end.
bool sim_genicam(rig &r)
{
	sim(r,
	    "camera.type 11\ncamera.model GENICAM\ngrabspec.0 16777216\nframe.period 5\nframe.blocking 2\n"
	    "frame.vvalid 1\ncallback.support 3\ngenicam.camera " GENICAMSIM_CAMERAS "/k40032-040e12.gic\n",
	    true);
	return true;
}

/*
 * libgrabusb on the USB fixture.
 */

bool usb(rig &r, usbsim_device *camera)
{
	usbsim::instance();
	r.usb.reset(camera);
	if (camera == nullptr)
		return false;
	camera->plug();
	r.front->addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
	r.front->addGrabber(GRABUSB_LIBRARY, "grabusb");
	return true;
}

// An IIDC camera, a K30910-22CU at firmware 4.10: the grabber reports the
// start of each frame's transfer.
bool usb_iidc(rig &r)
{
	return usb(r, new iidccam(iidcsim_k30910_22cu("EVENT1")));
}

// The IIDC2 camera of the description `path` behind a USB3 Vision camera's
// IIDC2 base, a frame every 5 ms.
usbsim_device *usb3vision(const std::string &path, const char *product, const char *serial)
{
	std::unique_ptr<u3v_iidc2space> space(new u3v_iidc2space);
	std::string error;
	if (!space->load(path, &error)) {
		ADD_FAILURE() << error;
		return nullptr;
	}
	u3vcam_config config = space->config();
	config.period_ms = 5;
	usbsim_spec spec;
	spec.product = product;
	spec.serial = serial;
	spec.layout = 2;
	u3vcam *cam = new u3vcam(spec, config);
	cam->set_registerspace(std::move(space));
	return cam;
}

// A K17816-20CU, cut to 256 x 64 pixels, on USB3 Vision (libgrabusb's
// IIDC2 grabber, the IIDC2 USB view).
bool usb_iidc2(rig &r)
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k17816-20cu.cam");
	const std::string size = "rectinq 0 4 4 4 2048 1 4 4 4 2048\nrect 0 2048 0 2048\ndefault 0 2048 0 2048";
	const size_t at = text.find(size);
	if (at == std::string::npos)
		return false;
	text.replace(at, size.size(), "rectinq 0 4 4 4 256 1 4 4 4 64\nrect 0 256 0 64\ndefault 0 256 0 64");
	return usb(r, usb3vision(r.front->tree.writeEtc("cameras/k17816.cam", text), "K17816-20CU", "000779"));
}

// The gen-2 line-scan K71032-01 of sim_vexor2usb on USB3 Vision.
bool usb_vexor2(rig &r)
{
	return usb(r, usb3vision(IIDC2SIM_CAMERAS "/k71032-01.cam", "K71032-01", "000901"));
}

/*
 * libgrabphoenix on the Phoenix stand-in.
 */

bool phoenix(rig &r, const std::string &boards)
{
	r.phoenix = true;
	phxsim_reset();
	r.front->addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
	r.front->tree.addLibrary(GRABPHOENIX_LIBRARY);
	r.front->tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\n");
	r.front->tree.writeEtc("aslphx/tarnoweli_zelo.pcf", boards);
	return phxsim_load_text(boards.c_str(), r.front->tree.etc().c_str()) == 1;
}

// A FireBird Camera Link board of the design `design` with one channel, a
// frame every 5 ms, and the serial camera `camera` on its line.
bool cameralink(rig &r, serialcam *camera, const std::string &design = "1xCLD: Dual Base")
{
	r.line.reset(camera);
	const std::string boards = "board 1\ninfo 0x480\nproperties Model=AS-FBD-1XCLD-2PE4%0A\ndesign " + design +
				   "\nrevhw 0x020B00\nrevsw 0x070600\nrevfwlib 0x020B00\npcie 0x0E\n"
				   "channel 1\ncamera.model unused\nframe.period 5\n";
	return phoenix(r, boards) && phxsim_attach_serialcam(1, 1, camera) == 1;
}

bool phoenix_fps(rig &r)
{
	fpscamsim *cam = new fpscamsim;
	cam->set_model("FPSCAM", "K24579CK-40");
	cam->set_version("1.00");
	cam->set_serial("4711");
	for (const char *m : { "SMD", "FHO", "FHW", "FVO", "FVW", "SVO", "SHB", "SVB", "SPX", "CEG", "ACT", "AMD",
			       "ESC", "DGS", "FDH", "FDV", "TMP" })
		cam->add_command(m, "0");
	return cameralink(r, cam);
}

bool phoenix_tavo(rig &r)
{
	tavosim *cam = new tavosim;
	if (!cam->load(TAVOSIM_CAMERAS "/K30910-22C-32.model").empty()) {
		delete cam;
		return false;
	}
	// The K30910-22C runs on the full configuration's inputs.
	return cameralink(r, cam, "1xCLD: Single Deca");
}

// The TAVO line sensor of sim_tavoline: the board takes its line-scan
// frames without frame-valid events.
bool phoenix_tavoline(rig &r)
{
	tavosim *cam = new tavosim;
	if (!cam->load_text(kTavoLineSensor).empty()) {
		delete cam;
		return false;
	}
	return cameralink(r, cam);
}

bool phoenix_vexor(rig &r)
{
	return cameralink(r, new vexorcam("K90950-511"));
}

bool phoenix_vexor2(rig &r)
{
	return cameralink(r, new vexor2cam("K59952-321"));
}

// A FireBird CoaXPress board with the K30910-52U-50's registers in the
// CoaXPress word order (no packed pixels) as a K50050-22 at firmware 1.20
// on its master link (the IIDC2 CoaXPress view), a frame every 5 ms.
bool phoenix_iidc2(rig &r)
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k30910-52u.cam");
	if (!coaxunit::unpacked(text))
		return false;
	const std::string camera = r.front->tree.writeEtc("cameras/k50050.cam", text);
	return phoenix(r, "board 1\ninfo 0x400\nproperties Model=AS-FBD-2XCXP6-2PE8%0A\ndesign 2xCXP6: 1 Camera\n"
			  "revhw 0x02050B\nrevsw 0x070600\nrevfwlib 0x02050B\n"
			  "channel 1\nclinfo 0x301\ncxp.discovery 1\ncxp.vendor TARNOWELI\ncxp.model K50050-22\n"
			  "cxp.version 1.20\ncxp.connection 65536\ncxp.connectiondefault 65536\ncxp.iidc2 " +
				  camera + "\nframe.period 5\n");
}

// The gen-2 line-scan K40071-01 on the master link of a CoaXPress board,
// the CoaXPress register view.
bool phoenix_vexor2coax(rig &r)
{
	return phoenix(r, "board 1\ninfo 0x400\nproperties Model=AS-FBD-2XCXP6-2PE8%0A\ndesign 2xCXP6: 1 Camera\n"
			  "revhw 0x02050B\nrevsw 0x070600\nrevfwlib 0x02050B\n"
			  "channel 1\nclinfo 0x301\ncxp.discovery 1\ncxp.vendor TARNOWELI\ncxp.model K40071-01\n"
			  "cxp.iidc2 " IIDC2SIM_CAMERAS "/k40071-01.cam\nframe.period 5\n");
}

struct eventcase {
	const char *name;
	// Builds the installation and its camera; false when it cannot.
	bool (*install)(rig &);
	// The capture events the camera sends.
	int32_t sends;
	// Whether a snap gets its frames: the FPS view withholds the first
	// frame of every capture, so that a snap of the frames the simulated
	// grabber sends never gets its last one.
	bool snaps = true;
};

void PrintTo(const eventcase &c, std::ostream *os)
{
	*os << c.name;
}

const eventcase kCameras[] = {
	{ "SimTavoK30910_22C", sim_tavo, FRAMES | TRANSFERRED | EXPOSUREEND },
	{ "SimTavoLineSensor", sim_tavoline, FRAMES | TRANSFERRED },
	{ "SimTavoFake", sim_tavofake, FRAMES },
	{ "SimIidc2K17816_20CU", sim_iidc2, FRAMES },
	{ "SimVexor2UsbK71032_01", sim_vexor2usb, FRAMES | TRANSFERRED },
	{ "SimVexorK90950_511", sim_vexor, FRAMES },
	{ "SimVexor2K59952_321", sim_vexor2, FRAMES },
	{ "SimFpsK24579CK_40", sim_fps, FRAMES | TRANSFERRED | EXPOSUREEND, false },
	{ "SimGenicamLineScan", sim_genicam, FRAMES | TRANSFERRED },
	{ "UsbIidcK30910_22CU", usb_iidc, FRAMES | TRANSFERRED | EXPOSUREEND },
	{ "UsbIidc2K17816_20CU", usb_iidc2, FRAMES | TRANSFERRED },
	{ "UsbVexor2K71032_01", usb_vexor2, FRAMES | TRANSFERRED },
	// The board reports the end of each frame with its buffer; the start
	// only of an area stream whose view minds frame events, which the
	// K30910-22C's and the CoaXPress view do not.
	{ "PhoenixTavoK30910_22C", phoenix_tavo, FRAMES | TRANSFERRED },
	{ "PhoenixTavoLineSensor", phoenix_tavoline, FRAMES | TRANSFERRED },
	{ "PhoenixVexorK90950_511", phoenix_vexor, FRAMES | TRANSFERRED },
	{ "PhoenixVexor2K59952_321", phoenix_vexor2, FRAMES | TRANSFERRED },
	{ "PhoenixFpsK24579CK_40", phoenix_fps, FRAMES | TRANSFERRED | EXPOSUREEND },
	{ "PhoenixIidc2CoaXPress", phoenix_iidc2, FRAMES | TRANSFERRED },
	{ "PhoenixVexor2CoaXPressK40071_01", phoenix_vexor2coax, FRAMES | TRANSFERRED },
};

class EventWord : public ::testing::TestWithParam<eventcase>
{
protected:
	void TearDown() override
	{
		if (initialised) {
			EXPECT_EQ(1, r.front->fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")());
		}
		// The front goes before its camera; umockdev notices a closed
		// file a moment after the close.
		r.front.reset();
		for (int i = 0; i < 10000 && r.usb != nullptr && r.usb->open_clients() > 0; i++)
			usleep(1000);
		r.usb.reset();
		if (r.phoenix)
			phxsim_reset();
		r.line.reset();
	}

	rig r;
	bool initialised = false;
};

TEST_P(EventWord, EveryEventTheCameraSendsIsOneItNames)
{
	r.front.reset(new ApiFront(std::string("eventword") + GetParam().name));
	ASSERT_TRUE(GetParam().install(r));
	ASSERT_TRUE(r.front->load()) << dlerror();
	ASSERT_EQ(1, r.front->init_count());
	initialised = true;
	HZELO h = nullptr;
	ASSERT_EQ(1, r.front->open_device(h));
	const zelotest::sentevents e = zelotest::capture_sent_events(r.front->lib, h, 4, GetParam().snaps);
	EXPECT_EQ(0, e.sent & ~e.named) << std::hex << "sent 0x" << e.sent << ", named 0x" << e.named;
	EXPECT_EQ(GetParam().sends, e.sent) << std::hex << "sent 0x" << e.sent;
	EXPECT_EQ(1, r.front->fn<decltype(&::zelodev_close)>("zelodev_close")(h));
}

INSTANTIATE_TEST_SUITE_P(Cameras, EventWord, ::testing::ValuesIn(kCameras),
			 [](const testing::TestParamInfo<eventcase> &info) { return std::string(info.param.name); });

} // namespace
