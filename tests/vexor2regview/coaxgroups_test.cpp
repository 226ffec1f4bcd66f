// The CoaXPress register view's property groups where they differ from the
// USB view's: binning per axis or together, the image settings kept per
// sensor mode and applied again after a mode change, the trigger enable
// refresh, the blocks of a zigzag sensor's line, the camera's output limits,
// direct capture into the frame buffers and the old interface's words.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "cameraaddress.h"
#include "grabdef.h"
#include "iidc2camera.h"
#include "myIIDC2.h"
#include "property.h"
#include "vexor2usbcamera.h"
#include "viewfactory.h"
#include "viewvexor2coax.h"
#include "zeloapi4.h"
#include "zeloinitoption.h"

namespace {

using namespace vexor2test;

// The K40071-01 in LINE, with AREA (and LINE) formats unless replaced.
std::string camera(const std::vector<std::string> &replace = {})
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
		"register TRIGGER ENABLE\nvalues 0 8\nvalue 0\n",
		"register TRIGGER MODE\nvalues 0 1\nvalue 0\n",
		"register TRIGGER SEQUENCE\nvalues 0 1 126\n",
		"register TRIGGER SOURCE\nvalues 0 64\n",
	};
	blocks.insert(blocks.end(), replace.begin(), replace.end());
	return "wordorder coaxpress\n" + vexorcamera("1.02.00", blocks);
}

// Init option words for the views made while it lives.
struct initoptions {
	explicit initoptions(std::vector<int32_t> words)
	{
		words.push_back(0);
		struct {
			int32_t size, count, reserved, bytes;
			const int32_t *words;
			const void *guid;
		} init = { (int32_t)sizeof init, 0, 0, (int32_t)(words.size() * 4), words.data(), nullptr };
		int grabberword = 0;
		g_zeloinitoption.setinitoption("", &init, grabberword);
	}
	~initoptions() { g_zeloinitoption.setargA(""); }
};

struct coax {
	explicit coax(const std::string &text = camera(), const std::string &more = std::string())
		: cam(text, false, "camera.type 16\ncamera.model K40071-01\ngrabspec.0 268435456\n" + more)
	{
		VIEWFACTORY_ARGS args = { "", nullptr, cam.grabber.get(), nullptr, nullptr, 0 };
		view.reset(dynamic_cast<viewvexor2coax *>(new_viewvexor2coax(args)));
	}
	zelo_property *prop(int id) { return view->vexor2_property(id); }
	double value(int id) { return prop(id) != nullptr ? prop(id)->get_value(0) : -1; }
	void binning(unsigned &h, unsigned &v)
	{
		h = v = 0;
		EXPECT_TRUE(view->registermap()->getbinning(h, v));
	}
	// A later refresh of the groups, as after a write.
	void refresh(uint32_t groups)
	{
		view->mark_groupupdate(groups);
		view->update_properties();
	}
	iidc2test::camera cam;
	std::unique_ptr<viewvexor2coax> view;
};

// In a line mode a frame is the line bundle, not the sub-array's lines:
// SUBARRAY VSIZE defaults to one line there, to the whole height in AREA.
TEST(Vexor2CoaxGroups, SubarrayHeightDefaultsToOneLineInTheLineModes)
{
	struct {
		const char *name, *formats;
		bool line;
	} const cases[] = {
		{ "LINE", "register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 19\n", true },
		{ "TDI", "register IMAGE FORMAT SELECTOR\nvalues 0 20\nvalue 20\n", true },
		{ "AREA", "register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 0\n", false },
	};
	for (const auto &c : cases) {
		coax x(camera({ c.formats }));
		ASSERT_TRUE(x.view) << c.name;
		ASSERT_EQ(1, x.view->open(nullptr)) << c.name;
		zelo_property *vsize = x.prop(ZELO_IDPROP_SUBARRAYVSIZE);
		ASSERT_NE(nullptr, vsize) << c.name;
		ASSERT_GT(vsize->get_valuemax(), 1) << c.name;
		EXPECT_EQ(c.line ? 1 : vsize->get_valuemax(), vsize->get_valuedefault()) << c.name;
	}
}

// The digital binning method takes effect while the camera bins its
// lines digitally, as the camera stands at open.
TEST(Vexor2CoaxGroups, DigitalBinningMethodTakesEffectFromTheCamerasFactor)
{
	for (int factor : { 1, 2 }) {
		coax x(camera({ "register EXPANDED BINNING HORIZONTAL\nrange 1 2\nvalue " + std::to_string(factor) + "\n",
				"register BINNING HORIZONTAL METHOD\nvalues 0\nvalue 0\n" }));
		ASSERT_TRUE(x.view) << factor;
		ASSERT_EQ(1, x.view->open(nullptr)) << factor;
		ASSERT_EQ(factor, x.value(ZELO_IDPROP_DIGITALBINNINGHORZ));
		zelo_property *method = x.prop(ZELO_IDPROP_DIGITALBINNINGMEHOD);
		ASSERT_NE(nullptr, method);
		ASSERT_NE(0u, method->get_attribute() & ZPROP_ATTR_READABLE) << factor;
		EXPECT_EQ(factor > 1, (method->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0) << factor;
	}
}

// In a line mode the camera bins each axis on its own: with BINNING
// INDEPENDENT off BINNING sets both factors and the axes' own properties
// wait; on, the axes' factors are written and BINNING waits. A factor the
// camera refuses leaves the property as it was.
TEST(Vexor2CoaxGroups, BinningPerAxisOrTogether)
{
	coax x;
	ASSERT_TRUE(x.view);
	ASSERT_EQ(1, x.view->open(nullptr));
	zelo_property *independent = x.prop(ZELO_IDPROP_BINNINGINDEPENDENT);
	ASSERT_NE(nullptr, independent);
	ASSERT_NE(0u, independent->get_attribute() & ZPROP_ATTR_WRITABLE);
	struct {
		int id;
		double value;
		unsigned h, v;
	} const steps[] = {
		{ ZELO_IDPROP_BINNING, 2, 2, 2 },	     // off: both axes
		{ ZELO_IDPROP_BINNINGHORZ, 1, 2, 2 },	     // off: the axis waits
		{ ZELO_IDPROP_BINNINGINDEPENDENT, 2, 1, 1 }, // on: the axes' own
		{ ZELO_IDPROP_BINNINGVERT, 2, 1, 2 },
		{ ZELO_IDPROP_BINNING, 1, 1, 2 },	     // on: BINNING waits
		{ ZELO_IDPROP_BINNINGINDEPENDENT, 1, 1, 1 }, // off: BINNING's again
	};
	for (const auto &s : steps) {
		zelo_property *p = x.prop(s.id);
		ASSERT_NE(nullptr, p) << std::hex << s.id;
		EXPECT_EQ(1, x.view->set_propertyvalue_readoutarea(p, 0, s.value)) << std::hex << s.id << " " << s.value;
		EXPECT_EQ(s.value, p->get_value(0));
		unsigned h, v;
		x.binning(h, v);
		EXPECT_EQ(s.h, h) << std::hex << s.id << " " << s.value;
		EXPECT_EQ(s.v, v) << std::hex << s.id << " " << s.value;
	}
	ASSERT_EQ(1, x.view->set_propertyvalue_readoutarea(x.prop(ZELO_IDPROP_BINNINGHORZ), 0, 2));
	for (const char *axis : { "BINNING HORIZONTAL", "BINNING VERTICAL" })
		ASSERT_TRUE(x.cam.sim().add_fault(axis, -1, 'w', (int32_t)0x83001003));
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, x.view->set_propertyvalue_readoutarea(independent, 0, 2));
	EXPECT_EQ(1, independent->get_value(0));
}

// A binning half the camera refuses fails the write: the half it took is
// written back and BINNING keeps its value.
TEST(Vexor2CoaxGroups, BinningHalfRefusedPutsBothBack)
{
	for (const char *refused : { "BINNING HORIZONTAL", "BINNING VERTICAL" }) {
		coax x;
		ASSERT_TRUE(x.view);
		ASSERT_EQ(1, x.view->open(nullptr));
		zelo_property *binning = x.prop(ZELO_IDPROP_BINNING);
		ASSERT_NE(nullptr, binning);
		ASSERT_TRUE(binning->is_support(2)) << refused;
		ASSERT_TRUE(x.cam.sim().add_fault(refused, 28, 'w', (int32_t)0x83002000, 1));
		x.view->clear_groupupdate(0xFFFFFFFFu);
		EXPECT_EQ((int)ZELOERR_INVALIDPARAM, x.view->set_propertyvalue_readoutarea(binning, 0, 2)) << refused;
		EXPECT_EQ(1, binning->get_value(0)) << refused;
		unsigned h, v;
		x.binning(h, v);
		EXPECT_EQ(1u, h) << refused;
		EXPECT_EQ(1u, v) << refused;
		EXPECT_EQ(0u, x.view->get_groupupdate(0) & 0x71504u) << refused;
	}
}

// A change of sensor mode applies the settings kept for the new mode: the
// trigger kept at open is internal, whatever the camera was set to.
TEST(Vexor2CoaxGroups, SensorModeChangeAppliesTheModesSettings)
{
	coax x;
	ASSERT_TRUE(x.view);
	ASSERT_EQ(1, x.view->open(nullptr));
	myIIDC2 *map = x.view->registermap();
	ASSERT_TRUE(map->settriggerparam(3)); // external, level
	x.refresh(0x2);
	ASSERT_EQ(2, x.value(ZELO_IDPROP_TRIGGERSOURCE));
	struct {
		double mode;
		unsigned format;
	} const changes[] = { { 1, 1 }, { 3, 5 } };
	for (const auto &c : changes) {
		ASSERT_TRUE(map->settriggerparam(3));
		EXPECT_EQ(1, x.view->set_propertyvalue_sensormode(x.prop(ZELO_IDPROP_SENSORMODE), c.mode)) << c.mode;
		unsigned format = 0, code = 0;
		ASSERT_TRUE(map->getimageformat(format));
		EXPECT_EQ(c.format, format);
		ASSERT_TRUE(map->gettriggerparam(code));
		EXPECT_EQ(1u, code) << c.mode;
		x.view->update_properties();
		EXPECT_EQ(1, x.value(ZELO_IDPROP_TRIGGERSOURCE)) << c.mode;
		// The binning list follows the mode: only the line modes bin.
		EXPECT_EQ(c.mode != 1, x.prop(ZELO_IDPROP_BINNING)->is_support(2)) << c.mode;
	}
	// SLIT has no image format: refused, nothing changed, even where the
	// property offers it.
	x.prop(ZELO_IDPROP_SENSORMODE)->support_mode(2);
	EXPECT_EQ((int)ZELOERR_NOTSUPPORT, x.view->set_propertyvalue_sensormode(x.prop(ZELO_IDPROP_SENSORMODE), 2));
	EXPECT_EQ(3, x.value(ZELO_IDPROP_SENSORMODE));
}

// TRIGGER ENABLE ACTIVE follows the camera on every refresh, and a camera
// with the AREA format has its list rebuilt on every capability refresh;
// a line-only camera keeps the list of the open.
TEST(Vexor2CoaxGroups, TriggerEnableFollowsTheCamera)
{
	struct {
		const char *name, *formats;
		bool rebuilt;
	} const cases[] = {
		{ "AREA and LINE", "register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 19\n", true },
		{ "LINE only", "register IMAGE FORMAT SELECTOR\nvalues 19\nvalue 19\n", false },
	};
	for (const auto &c : cases) {
		coax x(camera({ c.formats }));
		ASSERT_TRUE(x.view) << c.name;
		ASSERT_EQ(1, x.view->open(nullptr)) << c.name;
		zelo_property *enable = x.prop(ZELO_IDPROP_TRIGGERENABLEACTIVE);
		ASSERT_NE(nullptr, enable) << c.name;
		ASSERT_EQ(2, enable->get_supportcount()) << c.name;
		EXPECT_EQ(2, enable->get_value(0)) << c.name;
		ASSERT_TRUE(x.view->registermap()->settriggerenable(2)) << c.name;
		enable->reset_support();
		x.refresh(0x2);
		EXPECT_EQ(4, enable->get_value(0)) << c.name;
		EXPECT_EQ(c.rebuilt ? 2 : 0, enable->get_supportcount()) << c.name;
	}
}

// The camera's output limits by the binning: in AREA the image size
// support, in a line mode 1 to the given lines, not movable.
TEST(Vexor2CoaxGroups, CameraOutputLimits)
{
	struct {
		const char *name, *formats;
		CAMERAADDRESSUNIT::range voffset, height;
	} const cases[] = {
		{ "AREA", "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n", { 0, 1023, 1 }, { 1, 1024, 1 } },
		{ "LINE", "register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 19\n", { 0, 0, 0 }, { 1, 256, 0 } },
	};
	for (const auto &c : cases) {
		coax x(camera({ c.formats }));
		ASSERT_TRUE(x.view) << c.name;
		ASSERT_EQ(1, x.view->open(nullptr)) << c.name;
		CAMERAADDRESSUNIT u = {};
		ASSERT_EQ(1, x.view->get_output_cameraaddressunit(u, 256)) << c.name;
		EXPECT_EQ(0, u.hoffset.min) << c.name;
		EXPECT_EQ(4092, u.hoffset.max) << c.name;
		EXPECT_EQ(4, u.hoffset.step) << c.name;
		EXPECT_EQ(4, u.width.min) << c.name;
		EXPECT_EQ(4096, u.width.max) << c.name;
		EXPECT_EQ(4, u.width.step) << c.name;
		EXPECT_EQ(c.voffset.min, u.voffset.min) << c.name;
		EXPECT_EQ(c.voffset.max, u.voffset.max) << c.name;
		EXPECT_EQ(c.voffset.step, u.voffset.step) << c.name;
		EXPECT_EQ(c.height.min, u.height.min) << c.name;
		EXPECT_EQ(c.height.max, u.height.max) << c.name;
		EXPECT_EQ(c.height.step, u.height.step) << c.name;
	}
}

// A camera whose gain comes per energy channel is no dual-energy camera on
// this view: the sub-array and the image width keep no channel parts and
// the sub-array stays writable.
TEST(Vexor2CoaxGroups, GainChannelsMakeNoDualEnergyCamera)
{
	coax x(camera({ "register ARRAY OF GAIN\ncount 2\ncount2 1\nrange 0 100\n" }));
	ASSERT_TRUE(x.view);
	ASSERT_EQ(2, x.view->get_gainchannels()) << "the gain has its channels";
	ASSERT_EQ(1, x.view->open(nullptr));
	EXPECT_EQ(2, x.prop(ZELO_IDPROP_CONTRASTGAIN)->get_maxchannel());
	EXPECT_EQ(0, x.view->is_camera_support_dualenergy());
	for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_IMAGEWIDTH }) {
		zelo_property *p = x.prop(id);
		ASSERT_NE(nullptr, p) << std::hex << id;
		EXPECT_EQ(0, p->get_maxchannel()) << std::hex << id;
		EXPECT_EQ(0u, p->get_attribute2() & 0x40000u) << std::hex << id;
	}
	EXPECT_NE(0u, x.prop(ZELO_IDPROP_SUBARRAYHPOS)->get_attribute() & ZPROP_ATTR_WRITABLE);
}

// A zigzag sensor sends its line as blocks: where each block's pixels
// start in a frame line and where they lie on the sensor. Block 1 starts
// its actual offset x before the end of block 0; the y positions count
// down from the highest.
TEST(Vexor2CoaxGroups, ImageBlocksOfAZigzagSensor)
{
	coax x(camera({
		"register ZIGZAG SENSOR CONFIGURATION SELECTOR\nvalues 0 1 8 9\nvalue 0\n",
		"register ACTUAL OFFSET X\nrange 0 4096\nvalue 0\nbank 1 value 16\n",
		"register ACTUAL POSITION Y\nrange 0 4096\nvalue 3\nbank 1 value 0\n",
		"register ACTUAL SIZE X\nrange 0 2048\nvalue 2048\nbank 1 value 2032\n",
	}));
	ASSERT_TRUE(x.view);
	ASSERT_EQ(1, x.view->open(nullptr));
	ASSERT_EQ(2, x.view->get_zigzagcount());
	ASSERT_EQ(2048, x.view->get_zigzagwidth());
	EXPECT_EQ(2, x.value(ZELO_IDPROP_NUMBEROFIMAGEBLOCK));
	struct {
		int id;
		double block0, block1;
	} const elements[] = {
		{ 0x4E1000, 0, 4096 }, // first bytes: 2048 16-bit pixels
		{ 0x4E2000, 0, 2032 },
		{ 0x4E3000, 0, 3 },
		{ 0x4E4000, 2048, 2048 },
		{ 0x4E5000, 1024, 1024 },
	};
	for (const auto &e : elements) {
		EXPECT_EQ(e.block0, x.value(e.id)) << std::hex << e.id;
		EXPECT_EQ(e.block1, x.value(e.id + 16)) << std::hex << e.id;
		zelo_property *p = x.prop(e.id + 16);
		ASSERT_NE(nullptr, p);
		EXPECT_EQ(0u, p->get_attribute() & ZPROP_ATTR_WRITABLE) << std::hex << e.id;
	}
}

// Frames go straight into the frame buffers only on a grabber that takes
// attached buffers; a forced extra primary buffer keeps them out unless
// the caller asks for a given frame.
TEST(Vexor2CoaxGroups, DirectCaptureIntoTheFrameBuffers)
{
	struct {
		const char *name;
		bool attach, extra;
		int a, direct;
	} const cases[] = {
		{ "grabber without attached buffers", false, false, 1, 0 },
		{ "attached buffers", true, false, 0, 1 },
		{ "a forced extra primary buffer", true, true, 0, 0 },
		{ "a forced extra primary buffer, asked", true, true, 1, 1 },
	};
	for (const auto &c : cases) {
		initoptions options(c.extra ? std::vector<int32_t>{ 0xFF0082 } : std::vector<int32_t>{});
		coax x(camera(), c.attach ? "grabber.attachbuffer 1\n" : "");
		ASSERT_TRUE(x.view) << c.name;
		EXPECT_EQ(c.direct, x.view->is_necessary_alloc_direct(c.a)) << c.name;
	}
	// The grabber bundles frames for a camera without FRAME BUNDLE MODE
	// when it offers to.
	for (uint32_t word3 : { 0u, 0x1000000u }) {
		coax x(camera(), "grabspec.3 " + std::to_string(word3) + "\n");
		ASSERT_TRUE(x.view);
		EXPECT_EQ(word3 != 0, x.view->is_enable_grabber_framebundle() != 0) << std::hex << word3;
	}
}

// Direct register access shows in the direct-IO type word only: the
// function words the old interface reports keep to the trigger and
// binning bits.
TEST(Vexor2CoaxGroups, DirectIoTypeWordOnly)
{
	initoptions options({ 0xFF0083 });
	coax x(camera({ "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n" }));
	ASSERT_TRUE(x.view);
	ASSERT_EQ(1, x.view->open(nullptr));
	x.view->update_capabilities();
	EXPECT_EQ(0x3000002, x.view->getvalue_capability_directio_type());
	EXPECT_EQ(0, x.view->getvalue_capability_functions() & 0x3000002);
}

// Direct register access in the camera's own steps: whole 4-byte words at
// word offsets, read at the absolute address given; anything else is
// refused before the camera is asked.
TEST(Vexor2CoaxGroups, DirectIoInWholeWords)
{
	initoptions options({ 0xFF0083 });
	struct {
		const char *name;
		bool write;
		uint32_t offset;
		int bytes, answer;
	} const cases[] = {
		{ "a word read", false, 0x1000, 4, 1 },
		{ "two words read", false, 0x1000, 8, 1 },
		{ "six bytes written", true, 0x1000, 6, (int)ZELOERR_INVALIDVALUE },
		{ "six bytes read", false, 0x1000, 6, (int)ZELOERR_INVALIDVALUE },
		{ "off the word", false, 0x1002, 4, (int)ZELOERR_INVALIDVALUE },
	};
	for (const auto &c : cases) {
		coax x;
		ASSERT_TRUE(x.view) << c.name;
		ASSERT_EQ(1, x.view->open(nullptr)) << c.name;
		int a = 0, b = 0, unit = 0;
		ASSERT_EQ(1, x.view->getvalue_capability_directio_size(a, b, unit)) << c.name;
		EXPECT_EQ(4, unit) << c.name;
		const uint64_t base = x.cam.sim().get_registerbase();
		uint32_t words[4] = { 0, 0, 0, 0 };
		ZELODATA_DIRECTIO io;
		memset(&io, 0, sizeof io);
		io.hdr.size = sizeof io;
		io.type = ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET;
		io.high_offset = (uint32_t)(base >> 32);
		io.offset = (uint32_t)base + c.offset;
		io.data = words;
		io.datasize = c.bytes;
		x.cam.sim().clear_log();
		const int r = c.write ? x.view->devsetdata_directio(&io, sizeof io) : x.view->devgetdata_directio(&io, sizeof io);
		EXPECT_EQ(c.answer, r) << c.name;
		const std::vector<iidc2sim::transfer> log = x.cam.sim().get_log();
		if (c.answer == 1) {
			ASSERT_EQ(1u, log.size()) << c.name;
			EXPECT_EQ(base + c.offset, log[0].address) << c.name;
			EXPECT_EQ((uint32_t)c.bytes, log[0].bytes) << c.name;
		} else {
			EXPECT_TRUE(log.empty()) << c.name;
		}
	}
}

// A camera opened on a cropped sub-array keeps that crop in each mode's
// settings. A sensor-mode change writes them with the sub-array off in
// between, so the new width is taken beside an old position it would not
// fit (3072 + 2048 past 4096); the sub-array then goes back on (the
// camera crops to the mode's settings) or stays off (the whole width).
TEST(Vexor2CoaxGroups, SensorModeChangeKeepsACroppedSubarray)
{
	struct {
		const char *name;
		double mode; // SUBARRAY MODE before the change
		unsigned x, w;
	} const cases[] = {
		{ "sub-array on", 2, 64, 2048 },
		{ "sub-array off", 1, 0, 4096 },
	};
	for (const auto &c : cases) {
		coax x(camera({ "register IMAGE SIZE\nrectinq 0 4 4 4 4096 1 1 1 1 1024\nrect 64 2048 0 1024\n"
				"default 64 2048 0 1024\n" }),
		       "frame.width 4096\nframe.height 1024\n");
		ASSERT_TRUE(x.view) << c.name;
		ASSERT_EQ(1, x.view->open(nullptr)) << c.name;
		for (int format : { viewvexor2coax::FORMAT_AREA, viewvexor2coax::FORMAT_LINE }) {
			const double *rec = x.view->get_formatrecord(format);
			EXPECT_EQ(64, rec[viewvexor2coax::REC_HPOS]) << c.name;
			EXPECT_EQ(2048, rec[viewvexor2coax::REC_HSIZE]) << c.name;
		}
		// The user's sub-array in LINE, at the right end of the line.
		zelo_property *hpos = x.prop(ZELO_IDPROP_SUBARRAYHPOS), *hsize = x.prop(ZELO_IDPROP_SUBARRAYHSIZE);
		zelo_property *submode = x.prop(ZELO_IDPROP_SUBARRAYMODE);
		ASSERT_EQ(1, x.view->set_propertyvalue_readoutarea(hsize, 0, 1024)) << c.name;
		ASSERT_EQ(1, x.view->set_propertyvalue_readoutarea(hpos, 0, 3072)) << c.name;
		ASSERT_EQ(1, x.view->set_propertyvalue_readoutarea(submode, 0, c.mode)) << c.name;
		x.view->update_properties();
		ASSERT_EQ(1, x.view->set_propertyvalue_sensormode(x.prop(ZELO_IDPROP_SENSORMODE), 1)) << c.name;
		x.view->update_properties();
		EXPECT_EQ(64, hpos->get_value(0)) << c.name;
		EXPECT_EQ(2048, hsize->get_value(0)) << c.name;
		EXPECT_EQ(c.mode, submode->get_value(0)) << c.name;
		unsigned cx = 0, cw = 0, cy = 0, ch = 0;
		ASSERT_TRUE(x.view->registermap()->getimagesize(cx, cw, cy, ch)) << c.name;
		EXPECT_EQ(c.x, cx) << c.name;
		EXPECT_EQ(c.w, cw) << c.name;
		EXPECT_EQ(0u, cy) << c.name;
		EXPECT_EQ(1024u, ch) << c.name;
		// The frames are the camera's output.
		EXPECT_EQ(c.w, x.value(ZELO_IDPROP_IMAGEWIDTH)) << c.name;
	}
}

} // namespace
