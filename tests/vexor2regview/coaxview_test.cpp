// The VEXOR CoaXPress register view over the simulated IIDC2 camera (in
// CoaXPress word order) of the simulated grabber: the factory's master-link
// test and the model settings, the set-up at open (a record per image
// format, line-bundle limits), the frame count and acquisition commands it
// writes itself, the pause after stopping, host stamps and direct IO.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "grabdef.h"
#include "iidc2camera.h"
#include "property.h"
#include "timestamp.h"
#include "vexor2usbcamera.h"
#include "viewfactory.h"
#include "viewvexor2coax.h"
#include "zeloapi4.h"
#include "zelobase.h"

namespace {

using namespace vexor2test;

// A clock whose sleeps only add up.
class fakeclock : public vexorclock
{
public:
	uint64_t tick() override { return now; }
	void sleep(int ms) override
	{
		slept.push_back(ms);
		now += (uint64_t)ms;
	}
	uint64_t now = 0;
	std::vector<int> slept;
};

// The K40071-01: AREA and LINE formats, in LINE now.
std::string coaxcamera(const std::vector<std::string> &replace = {})
{
	std::vector<std::string> blocks = {
		"register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 19\n",
		"register APPLY IMAGE FORMAT\nvalues 0 1 8\n",
		"register PIXEL CODING\nvalues 0\nvalue 0\n",
		"register PIXEL SIZE\nvalues 12 16\nvalue 16\n",
		"register BINNING HORIZONTAL\nrange 1 2\nvalue 1\n",
		"register BINNING VERTICAL\nrange 1 2\nvalue 1\n",
		"register ACQUISITION FRAME COUNT\nrange 0 0x7FFFFFFF\nvalue 0\n",
		"register DEVICE STATUS ALL\nvalue 0\nreadonly\n",
	};
	blocks.insert(blocks.end(), replace.begin(), replace.end());
	return "wordorder coaxpress\n" + vexorcamera("1.02.00", blocks);
}

struct coaxfixture {
	explicit coaxfixture(const std::string &text = coaxcamera(), uint32_t spec0 = 0x10000000,
			     const std::string &more = std::string())
		: cam(text, false,
		      "camera.type 16\ncamera.model K40071-01\ngrabspec.0 " + std::to_string(spec0) + "\n" + more)
	{
		VIEWFACTORY_ARGS args = { "", nullptr, cam.grabber.get(), nullptr, nullptr, 0 };
		view.reset(dynamic_cast<viewvexor2coax *>(new_viewvexor2coax(args)));
		if (view)
			view->set_clock(&clock);
		cam.sim().clear_log();
	}
	int open() { return view->open(nullptr); }
	double value(int id)
	{
		zelo_property *p = view->vexor2_property(id);
		return p != nullptr ? p->get_value(0) : -1;
	}
	iidc2test::camera cam;
	fakeclock clock;
	std::unique_ptr<viewvexor2coax> view;
};

TEST(Vexor2Coax, OnlyTheMasterLinkGetsAView)
{
	struct {
		uint32_t spec0;
		bool made;
	} const cases[] = { { 0x10000000, true }, { 0x20000000, false }, { 0, false } };
	for (const auto &c : cases) {
		coaxfixture x(coaxcamera(), c.spec0);
		EXPECT_EQ(c.made, x.view != nullptr) << std::hex << c.spec0;
	}
}

TEST(Vexor2Coax, ModelSettings)
{
	coaxfixture x;
	ASSERT_TRUE(x.view);
	EXPECT_EQ(1, x.view->get_unitfloor());
	EXPECT_EQ(190, x.view->get_idlewait());
	EXPECT_EQ(1024, x.view->get_linebundle().current);
	EXPECT_EQ(viewvexor2coax::COAXFLAG_CONTAINER16 | viewvexor2coax::COAXFLAG_COOLER |
			  viewvexor2coax::COAXFLAG_LINETIMING | viewvexor2coax::COAXFLAG_RATEROUNDING,
		  x.view->get_coaxflags());
	EXPECT_TRUE(x.view->is_proc_bigendian());
	EXPECT_EQ(1000, x.view->get_coolervalue());
}

TEST(Vexor2Coax, OpenVisitsEachFormatAndTakesTheGrabbersLineLimits)
{
	struct {
		const char *name;
		const char *formats;
		int32_t min, max, step;
		bool line;
	} const cases[] = {
		{ "AREA and LINE", "register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 19\n", 1, 0x10000, 1, true },
		{ "AREA only", "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n", 0, 0, 0, false },
	};
	for (const auto &c : cases) {
		coaxfixture x(coaxcamera({ c.formats }));
		ASSERT_TRUE(x.view) << c.name;
		ASSERT_EQ(1, x.open()) << c.name;
		const viewvexor2coax::linebundle &b = x.view->get_linebundle();
		EXPECT_EQ(c.min, b.min) << c.name;
		EXPECT_EQ(c.max, b.max) << c.name;
		EXPECT_EQ(c.step, b.step) << c.name;
		// The model's bundle height whatever the formats.
		EXPECT_EQ(1024, b.def) << c.name;
		EXPECT_EQ(1024, b.current) << c.name;
		const double *area = x.view->get_formatrecord(viewvexor2coax::FORMAT_AREA);
		const double *line = x.view->get_formatrecord(viewvexor2coax::FORMAT_LINE);
		const double *tdi = x.view->get_formatrecord(viewvexor2coax::FORMAT_TDI);
		EXPECT_EQ(16, area[viewvexor2coax::REC_BITS]) << c.name;
		EXPECT_EQ(4096, area[viewvexor2coax::REC_HSIZE]) << c.name;
		EXPECT_EQ(c.line ? 16 : 0, line[viewvexor2coax::REC_BITS]) << c.name;
		EXPECT_EQ(0, tdi[viewvexor2coax::REC_BITS]) << c.name;
		// The camera's own format is selected again after the visit.
		const std::vector<std::string> w = x.cam.writes();
		ASSERT_FALSE(w.empty()) << c.name;
		unsigned int format = 0;
		ASSERT_TRUE(x.view->registermap()->getimageformat(format));
		EXPECT_EQ(c.line ? 5u : 1u, format) << c.name;
		EXPECT_EQ(c.line ? 3 : 1, x.value(ZELO_IDPROP_SENSORMODE)) << c.name;
		if (c.line) {
			EXPECT_EQ(1024, x.value(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT)) << c.name;
		}
	}
}

// The view opens in the sensor mode of the camera's image format, not in
// the richest mode the camera offers, and leaves the camera in it: a
// camera offering TDI but standing in LINE sends single lines, not TDI
// stages.
TEST(Vexor2Coax, OpensInTheCamerasSensorMode)
{
	struct {
		const char *name, *formats;
		unsigned format;
		int mode, record;
	} const cases[] = {
		{ "LINE of three", "register IMAGE FORMAT SELECTOR\nvalues 0 19 20\nvalue 19\n", 5, 3,
		  viewvexor2coax::FORMAT_LINE },
		{ "AREA of three", "register IMAGE FORMAT SELECTOR\nvalues 0 19 20\nvalue 0\n", 1, 1,
		  viewvexor2coax::FORMAT_AREA },
		{ "TDI of three", "register IMAGE FORMAT SELECTOR\nvalues 0 19 20\nvalue 20\n", 6, 4,
		  viewvexor2coax::FORMAT_TDI },
		{ "AREA of two", "register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 0\n", 1, 1,
		  viewvexor2coax::FORMAT_AREA },
	};
	for (const auto &c : cases) {
		coaxfixture x(coaxcamera({ c.formats }));
		ASSERT_TRUE(x.view) << c.name;
		ASSERT_EQ(1, x.open()) << c.name;
		EXPECT_EQ(c.mode, x.value(ZELO_IDPROP_SENSORMODE)) << c.name;
		EXPECT_EQ(c.mode, x.view->get_sensormode()) << c.name;
		EXPECT_EQ(c.record, x.view->get_sensormodeindex()) << c.name;
		unsigned int format = 0;
		ASSERT_TRUE(x.view->registermap()->getimageformat(format)) << c.name;
		EXPECT_EQ(c.format, format) << c.name;
	}
}

// What the capture preparation and start write: the frame count in lines
// (frames times the bundle height) and command 9, or no count and
// command 8 for a continuous capture; the pause after the stop.
TEST(Vexor2Coax, FrameCountAndAcquisitionCommands)
{
	struct {
		int frames;
		const char *count; // the FRAME COUNT write, null: none
		const char *command;
	} const cases[] = {
		{ 10, "ACQUISITION FRAME COUNT+28 =0x2800", "ACQUISITION COMMAND+28 =0x9" },
		{ -1, nullptr, "ACQUISITION COMMAND+28 =0x8" },
	};
	for (const auto &c : cases) {
		coaxfixture x;
		ASSERT_TRUE(x.view);
		ASSERT_EQ(1, x.open());
		x.cam.sim().clear_log();
		int frames = c.frames;
		x.view->on_prepare_captureex(frames);
		x.view->on_start_capture(frames);
		std::vector<std::string> w = x.cam.writes();
		if (c.count != nullptr) {
			ASSERT_GE(w.size(), 2u) << c.frames;
			EXPECT_EQ(c.count, w[0]) << c.frames;
		}
		ASSERT_FALSE(w.empty());
		EXPECT_EQ(c.command, w.back()) << c.frames;
		x.cam.sim().clear_log();
		EXPECT_EQ(1, x.view->idle());
		w = x.cam.writes();
		ASSERT_EQ(1u, w.size());
		EXPECT_EQ("ACQUISITION COMMAND+28 =0x1", w[0]);
		EXPECT_EQ(std::vector<int>{ 190 }, x.clock.slept);
	}
}

// A command the camera refuses as a device error answers what DEVICE
// STATUS ALL tells: bit 0 the cooler, else a wrong handshake.
TEST(Vexor2Coax, RefusedCommandAnswersTheCamerasReason)
{
	struct {
		const char *status;
		int answer;
	} const cases[] = {
		{ "0", (int)ZELOERR_WRONGHANDSHAKE },
		{ "0x1", (int)ZELOERR_COOLINGTROUBLE },
		{ "0x3", (int)ZELOERR_COOLINGTROUBLE },
		{ "0x2", (int)ZELOERR_WRONGHANDSHAKE },
	};
	for (const auto &c : cases) {
		coaxfixture x(coaxcamera({ std::string("register DEVICE STATUS ALL\nvalue ") + c.status + "\nreadonly\n" }));
		ASSERT_TRUE(x.view) << c.status;
		ASSERT_EQ(1, x.open()) << c.status;
		x.cam.sim().clear_log();
		ASSERT_TRUE(x.cam.sim().add_fault("ACQUISITION COMMAND", -1, 'w', (int32_t)0x83002000));
		int frames = -1;
		x.view->on_prepare_captureex(frames);
		EXPECT_EQ(c.answer, x.view->on_start_capture(frames)) << c.status;
	}
}

// The CoaXPress view carries the camera's footer in the frame's last row,
// never as the USB camera's record: whatever the camera's footer format,
// IMAGE FOOTER FORMAT shows "NONE".
TEST(Vexor2Coax, FooterFormatShownAsNone)
{
	for (const char *reg : { "8", "0" }) {
		coaxfixture x(coaxcamera({ std::string("register FOOTER FORMAT\nvalues 0 8\nvalue ") + reg + "\n" }));
		ASSERT_TRUE(x.view) << reg;
		ASSERT_EQ(1, x.open()) << reg;
		EXPECT_EQ(1, x.value(ZELO_IDPROP_IMAGEFOOTERFORMAT)) << reg;
		zelo_property *p = x.view->vexor2_property(ZELO_IDPROP_IMAGEFOOTERFORMAT);
		ASSERT_NE(nullptr, p) << reg;
		EXPECT_FALSE(p->is_support(3)) << reg;
	}
}

TEST(Vexor2Coax, DirectIoWithoutTheInitOptionOrForUserSpace)
{
	coaxfixture x;
	ASSERT_TRUE(x.view);
	int a = -1, b = -1, c = -1;
	EXPECT_EQ(0, x.view->getvalue_capability_directio_size(a, b, c));
	EXPECT_EQ(0, x.view->is_support_directio_highoffset());
	// A user-space block is this camera's to refuse as not implemented.
	uint32_t word = 0;
	ZELODATA_DIRECTIO io;
	memset(&io, 0, sizeof io);
	io.hdr.size = sizeof io;
	io.type = ZELODATA_DIRECTIOTYPE__USER;
	io.data = &word;
	io.datasize = 4;
	EXPECT_EQ((int)ZELOERR_NOTIMPLEMENT, vexor2_directio(x.cam.grabber.get(), &io, 0, ZELOERR_NOTIMPLEMENT));
	io.type = 7;
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, vexor2_directio(x.cam.grabber.get(), &io, 0, ZELOERR_NOTIMPLEMENT));
}

TEST(Vexor2Coax, StreamKindByPixelFormatAndContainer)
{
	struct {
		int format;
		bool container16;
		uint32_t kind;
	} const cases[] = {
		{ 1, false, 0x8 },   { 2, false, 0x30C }, { 2, true, 0x310 }, { 3, false, 0x320C },
		{ 3, true, 0x210 },  { 5, true, 0x30E },  { 4, false, 0x310 }, { 0, true, 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.kind, vexor2_streamkind(c.format, c.container16)) << c.format << " " << c.container16;
	// The camera in LINE format: a line stream.
	coaxfixture x;
	ASSERT_TRUE(x.view);
	streamtype st;
	ASSERT_EQ(1, x.view->get_cameraoutput_type(st, 0));
	EXPECT_EQ(0x40000310u, (uint32_t)st.value);
}

} // namespace

namespace {

struct areacase {
	const char *name;
	const char *grabber;   // the simulated grabber's frame size
	const char *rect;      // the camera's image size now
	int mode, hpos, hsize; // SUBARRAY MODE and the horizontal sub-array
	struct { int left, width, height; } raw, user;
};

// The capture areas lie on the camera's output: off, the whole output; a
// camera already cropped to the sub-array, offsets 0; a grabber taking
// less than the camera sends, the user's width too; the line modes, the
// bundle height whatever the vertical sub-array says.
TEST(Vexor2Coax, CaptureAreasOnTheCamerasOutput)
{
	const areacase cases[] = {
		{ "off", "frame.width 4096\nframe.height 1024\n", "rect 0 4096 0 1024", 1, 0, 0,
		  { 0, 4096, 16 }, { 0, 4096, 16 } },
		{ "cropped by the camera", "frame.width 4096\nframe.height 1024\n", "rect 128 256 0 16", 2, 128, 256,
		  { 0, 256, 16 }, { 0, 256, 16 } },
		{ "narrowed by the grabber", "frame.width 2048\nframe.height 1024\n", "rect 0 4096 0 1024", 1, 0, 0,
		  { 0, 2048, 16 }, { 0, 2048, 16 } },
	};
	for (const areacase &c : cases) {
		// The camera keeps its size through the format visit at open.
		const std::string size = std::string("register IMAGE SIZE\nrectinq 0 4 4 4 4096 1 1 1 1 1024\n") +
					 c.rect + "\ndefault" + (c.rect + 4) + "\n";
		coaxfixture x(coaxcamera({ size }), 0x10000000, c.grabber);
		ASSERT_TRUE(x.view) << c.name;
		ASSERT_EQ(1, x.open()) << c.name;
		x.view->store_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 16);
		x.view->store_property(ZELO_IDPROP_SUBARRAYMODE, c.mode);
		for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE }) {
			zelo_property *p = x.view->vexor2_property(id);
			ASSERT_NE(nullptr, p);
			p->set_value(id == ZELO_IDPROP_SUBARRAYHPOS ? c.hpos : c.hsize, 0, 1);
			p->set_effective(c.mode == 2);
		}
		GRABAREAUNIT unit = GRABAREAUNIT();
		GRABAREA raw = GRABAREA(), user = GRABAREA();
		ASSERT_EQ(1, x.view->get_grabarea(unit, raw, user)) << c.name;
		EXPECT_EQ(c.raw.left, raw.left) << c.name;
		EXPECT_EQ(c.raw.width, raw.width) << c.name;
		EXPECT_EQ(c.raw.height, raw.height) << c.name;
		EXPECT_EQ(c.user.left, user.left) << c.name;
		EXPECT_EQ(c.user.width, user.width) << c.name;
		EXPECT_EQ(c.user.height, user.height) << c.name;
	}
}

// A sub-array that the camera's output does not hold (wider, or starting
// left of it) forms no area.
TEST(Vexor2Coax, SubArrayOutsideTheCamerasOutputFormsNoArea)
{
	struct {
		int hpos, hsize;
	} const cases[] = { { 128, 512 }, { 0, 256 } };
	for (const auto &c : cases) {
		coaxfixture x(coaxcamera({ "register IMAGE SIZE\nrectinq 0 4 4 4 4096 1 1 1 1 1024\nrect 128 256 0 16\n"
					   "default 128 256 0 16\n" }));
		ASSERT_TRUE(x.view);
		ASSERT_EQ(1, x.open());
		x.view->store_property(ZELO_IDPROP_SUBARRAYMODE, 2);
		for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE }) {
			zelo_property *p = x.view->vexor2_property(id);
			ASSERT_NE(nullptr, p);
			p->set_value(id == ZELO_IDPROP_SUBARRAYHPOS ? c.hpos : c.hsize, 0, 1);
			p->set_effective(true);
		}
		GRABAREAUNIT unit = GRABAREAUNIT();
		GRABAREA raw = GRABAREA(), user = GRABAREA();
		EXPECT_EQ(0, x.view->get_grabarea(unit, raw, user)) << c.hpos << " " << c.hsize;
	}
}

// Only the line modes bin: an AREA camera offers BINNING {1} whatever its
// masks say.
TEST(Vexor2Coax, BinningOnlyInTheLineModes)
{
	struct {
		const char *name;
		const char *formats;
		std::vector<double> binning;
	} const cases[] = {
		{ "LINE", "register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 19\n", { 1, 2 } },
		{ "AREA", "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n", { 1 } },
	};
	for (const auto &c : cases) {
		coaxfixture x(coaxcamera({ c.formats }));
		ASSERT_TRUE(x.view) << c.name;
		ASSERT_EQ(1, x.open()) << c.name;
		zelo_property *b = x.view->vexor2_property(ZELO_IDPROP_BINNING);
		ASSERT_NE(nullptr, b) << c.name;
		std::vector<double> offered;
		for (double v = 1; v <= 8; v *= 2)
			if (b->is_support(v))
				offered.push_back(v);
		EXPECT_EQ(c.binning, offered) << c.name;
	}
}

} // namespace
