// The USB3 register view's property groups over the simulated camera:
// sensor mode and line bundle, binning and sub-array written to the
// camera's registers, the capture areas, the image information and the
// trigger group, and the channels of a dual-energy camera's properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channelcheck.h"
#include "myIIDC2.h"
#include "vexor2usbcamera.h"

namespace {

using namespace vexor2test;

// A line-scan camera in LINE mode with binning, trigger, pixel format and
// footer registers; `replace` as for vexorcamera.
std::string linecamera(const std::vector<std::string> &replace = {})
{
	std::vector<std::string> blocks = {
		"register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 19\n",
		"register APPLY IMAGE FORMAT\nvalues 0 1 8\n",
		"register IMAGE SIZE\nrectinq 0 4 4 4 4096 1 1 1 1 1024\nrect 0 4096 0 256\ndefault 0 4096 0 256\n",
		"register BINNING HORIZONTAL\nrange 1 8\nvalue 1\n",
		"register BINNING VERTICAL\nrange 1 4\nvalue 1\n",
		"register TRIGGER MODE\nvalues 0 1\nvalue 0\n",
		"register TRIGGER SEQUENCE\nvalues 0 1 124 126 127\n",
		"register TRIGGER SOURCE\nvalues 0 64 125 126 127\n",
		"register PIXEL CODING\nvalues 0 2\nvalue 0\n",
		"register PIXEL SIZE\nvalues 8 12 16\nvalue 16\n",
		"register FOOTER FORMAT\nvalues 0 8\nvalue 8\n",
		"register FOOTER SIZE\nrange 0 64\nvalue 32\nreadonly\n",
	};
	for (const std::string &r : replace) {
		const std::string head = r.substr(0, r.find('\n') + 1);
		bool found = false;
		for (std::string &b : blocks)
			if (b.compare(0, head.size(), head) == 0) {
				b = r;
				found = true;
			}
		if (!found)
			blocks.push_back(r);
	}
	return vexorcamera("1.02.00", blocks);
}

void imagesize(usbcamera &u, unsigned &x, unsigned &w, unsigned &y, unsigned &h)
{
	ASSERT_TRUE(u.view->registermap()->getimagesize(x, w, y, h));
}

// The capture areas of the view's present unit.
void grabareas(usbcamera &u, GRABAREA &raw, GRABAREA &user)
{
	GRABAREAUNIT unit;
	ASSERT_EQ(1, u.view->get_grabareaunit(unit, 0, 0));
	ASSERT_EQ(1, u.view->get_grabarea(unit, raw, user));
}

TEST(Vexor2UsbGroups, LineCameraOpensInLineMode)
{
	usbcamera u(linecamera());
	ASSERT_EQ(1, u.made);
	ASSERT_EQ(1, u.open());
	// The base sensor mode comes from the image format: the initial update
	// leaves SENSOR MODE as LINE, not AREA.
	EXPECT_EQ(3, u.value(ZELO_IDPROP_SENSORMODE));
	zelo_property *bundle = u.prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	ASSERT_NE(nullptr, bundle);
	EXPECT_EQ(256, bundle->get_value(0));
	EXPECT_NE(0u, bundle->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	EXPECT_EQ(1, u.value(ZELO_IDPROP_SUBARRAYMODE));
	EXPECT_EQ(0u, u.prop(ZELO_IDPROP_SUBARRAYVSIZE)->get_attribute() & ZPROP_ATTR_WRITABLE) << "line modes";
	EXPECT_EQ(4096, u.value(ZELO_IDPROP_IMAGEWIDTH));
	EXPECT_EQ(256, u.value(ZELO_IDPROP_IMAGEHEIGHT));
	EXPECT_EQ(8192, u.value(ZELO_IDPROP_IMAGEROWBYTES));
	GRABAREA raw = {}, user = {};
	grabareas(u, raw, user);
	EXPECT_EQ(4096, raw.width);
	EXPECT_EQ(256, raw.height);
	EXPECT_EQ(256, user.height);
	EXPECT_EQ(32, user.footerbytes) << "footer format 3 carries the footer";
}

TEST(Vexor2UsbGroups, SensorModeWrites)
{
	usbcamera u(linecamera());
	ASSERT_EQ(1, u.open());
	zelo_property *mode = u.prop(ZELO_IDPROP_SENSORMODE);
	ASSERT_TRUE(mode->is_support(1));
	u.cam.sim().clear_log();
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, u.view->set_propertyvalue_sensormode(mode, 1));
	EXPECT_EQ(3, mode->get_value(0));
	EXPECT_EQ(1, u.view->set_propertyvalue_sensormode(mode, 3)) << "the current value";
	EXPECT_TRUE(u.cam.writes().empty());
	zelo_property *bundle = u.prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	ASSERT_EQ(1, u.view->set_propertyvalue_sensormode(bundle, 512));
	unsigned x, w, y, h;
	imagesize(u, x, w, y, h);
	EXPECT_EQ(512u, h);
	EXPECT_EQ(0x30402u, u.view->get_groupupdate(0) & 0x30402u);
}

TEST(Vexor2UsbGroups, BinningWrittenAndReadBack)
{
	// Horizontal masks 1, 2, 4, 8 against vertical 1, 2, 4: they differ.
	struct {
		double value;
		unsigned h, v;
	} const writes[] = { { 2, 2, 1 }, { 204, 2, 4 }, { 8, 8, 1 } };
	for (const auto &c : writes) {
		usbcamera u(linecamera({ "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n" }));
		ASSERT_EQ(1, u.open());
		zelo_property *binning = u.prop(ZELO_IDPROP_BINNING);
		ASSERT_NE(0u, binning->get_attribute() & ZPROP_ATTR_WRITABLE);
		if (!binning->is_support(c.value))
			binning->support_mode((int)c.value);
		ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(binning, 0, c.value)) << c.value;
		unsigned h = 0, v = 0;
		ASSERT_TRUE(u.view->registermap()->getbinning(h, v));
		EXPECT_EQ(c.h, h) << c.value;
		EXPECT_EQ(c.v, v) << c.value;
	}
	struct {
		unsigned h, v;
		double shown;
	} const reads[] = { { 2, 1, 1 }, { 3, 3, 1 }, { 2, 2, 2 }, { 4, 4, 4 } };
	for (const auto &c : reads) {
		usbcamera u(linecamera({ "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n" }));
		// The register map starts the camera at 1 x 1; the camera is set
		// behind its back before the open.
		ASSERT_TRUE(u.cam.sim().set_value("BINNING HORIZONTAL", c.h));
		ASSERT_TRUE(u.cam.sim().set_value("BINNING VERTICAL", c.v));
		ASSERT_EQ(1, u.open());
		EXPECT_EQ(c.shown, u.value(ZELO_IDPROP_BINNING)) << c.h << "x" << c.v;
	}
}

// A binning half the camera refuses fails the write: the half it took is
// written back and BINNING keeps its value.
TEST(Vexor2UsbGroups, BinningHalfRefusedPutsBothBack)
{
	for (const char *refused : { "BINNING HORIZONTAL", "BINNING VERTICAL" }) {
		usbcamera u(linecamera({ "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n",
					 "register BINNING VERTICAL\nrange 1 8\nvalue 1\n" }));
		ASSERT_EQ(1, u.open());
		zelo_property *binning = u.prop(ZELO_IDPROP_BINNING);
		ASSERT_TRUE(binning->is_support(2)) << refused;
		ASSERT_TRUE(u.cam.sim().add_fault(refused, 28, 'w', (int32_t)0x83002000, 1));
		u.view->clear_groupupdate(0xFFFFFFFFu);
		EXPECT_EQ((int)ZELOERR_INVALIDPARAM, u.view->set_propertyvalue_readoutarea(binning, 0, 2)) << refused;
		EXPECT_EQ(1, binning->get_value(0)) << refused;
		unsigned h = 0, v = 0;
		ASSERT_TRUE(u.view->registermap()->getbinning(h, v));
		EXPECT_EQ(1u, h) << refused;
		EXPECT_EQ(1u, v) << refused;
		EXPECT_EQ(0u, u.view->get_groupupdate(0) & 0x71505u) << refused;
	}
}

TEST(Vexor2UsbGroups, OnlyBinningOneIsReadOnly)
{
	usbcamera u(linecamera({ "register BINNING HORIZONTAL\nrange 1 1\nvalue 1\n" }));
	ASSERT_EQ(1, u.open());
	zelo_property *binning = u.prop(ZELO_IDPROP_BINNING);
	EXPECT_EQ(0u, binning->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(1, binning->get_supportcount());
}

// An area camera with offset step 4 and size step 8 under a unit floor.
std::string steppedcamera()
{
	return linecamera({ "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n",
			    "register BINNING HORIZONTAL\nrange 1 1\nvalue 1\n",
			    "register IMAGE SIZE\nrectinq 0 4 8 8 4096 1 1 1 1 1024\nrect 0 4096 0 1024\n"
			    "default 0 4096 0 1024\n" });
}

TEST(Vexor2UsbGroups, SubarrayAlignedToTheCameraSteps)
{
	struct {
		int hpos, hsize;
		int answer;
		int x, w;
	} const cases[] = {
		{ 6, 10, 1, 4, 16 },	  // the remainder 2 moves to the size, then 16
		{ 8, 8, 1, 8, 8 },	  // on the steps already
		{ 4088, 4, 1, 4088, 8 },  // the minimum size
		{ 4000, 200, 0, 0, 0 },	  // past the maximum
	};
	for (const auto &c : cases) {
		usbcamera u(steppedcamera(), "K49895-901");
		ASSERT_EQ(1, u.open());
		ASSERT_EQ(1, u.view->get_unitfloor());
		u.view->store_property(ZELO_IDPROP_SUBARRAYMODE, 2);
		u.view->store_property(ZELO_IDPROP_SUBARRAYHPOS, c.hpos);
		u.view->store_property(ZELO_IDPROP_SUBARRAYHSIZE, c.hsize);
		int x = 0, y = 0, w = 0, h = 0;
		EXPECT_EQ(c.answer, u.view->property2subarrayparam(x, y, w, h)) << c.hpos << "+" << c.hsize;
		if (c.answer) {
			EXPECT_EQ(c.x, x) << c.hpos << "+" << c.hsize;
			EXPECT_EQ(c.w, w) << c.hpos << "+" << c.hsize;
		}
	}
}

TEST(Vexor2UsbGroups, SubarrayPastTheMaximumIsRefused)
{
	usbcamera u(steppedcamera(), "K49895-901");
	ASSERT_EQ(1, u.open());
	zelo_property *mode = u.prop(ZELO_IDPROP_SUBARRAYMODE);
	zelo_property *hpos = u.prop(ZELO_IDPROP_SUBARRAYHPOS);
	zelo_property *hsize = u.prop(ZELO_IDPROP_SUBARRAYHSIZE);
	ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(hsize, 0, 200));
	ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(hpos, 0, 100));
	ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(mode, 0, 2));
	unsigned x, w, y, h;
	imagesize(u, x, w, y, h);
	EXPECT_EQ(100u, x);
	EXPECT_EQ(200u, w);
	u.cam.sim().clear_log();
	EXPECT_EQ((int)ZELOERR_INVALIDSUBARRAY, u.view->set_propertyvalue_readoutarea(hpos, 0, 4000));
	EXPECT_EQ(100, hpos->get_value(0)) << "old value kept";
	EXPECT_TRUE(u.cam.writes().empty());
	// A sub-array the camera cannot take forms no capture geometry.
	hpos->set_value(4000, 0, 1);
	GRABAREAUNIT unit;
	GRABAREA raw = {}, user = {};
	ASSERT_EQ(1, u.view->get_grabareaunit(unit, 0, 0));
	EXPECT_EQ(0, u.view->get_grabarea(unit, raw, user));
	EXPECT_EQ((int)ZELOERR_INVALIDSUBARRAY, u.view->preparecapture(0, 0));
}

TEST(Vexor2UsbGroups, CaptureAreasOnTheGrabberSteps)
{
	struct {
		int ostep, sstep;
		int rawx, raww, userx;
		int digital = 1; // DIGITALBINNING HORZ
		int userw = 300;
	} const cases[] = {
		{ 16, 32, 96, 320, 4 },	 // 100 + 300 - 96 = 304 up to 320
		{ 0, 32, 0, 4096, 100 }, // no offset step: the whole width
		// Under digital binning the registers, the unit and both areas
		// count the summed pixels: 50 + 150 of them.
		{ 16, 32, 48, 160, 2, 2, 150 },
		{ 0, 32, 0, 4096, 50, 2, 150 },
	};
	for (const auto &c : cases) {
		usbcamera u(linecamera({ "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n",
					 "register BINNING HORIZONTAL\nrange 1 1\nvalue 1\n",
					 "register BINNING VERTICAL\nrange 1 1\nvalue 1\n",
					 "register EXPANDED BINNING HORIZONTAL\nrange 1 2\nvalue 1\n" }),
			    "K71032-01");
		ASSERT_EQ(1, u.open());
		ASSERT_NE(0u, u.prop(ZELO_IDPROP_DIGITALBINNINGHORZ)->get_attribute() & ZPROP_ATTR_READABLE);
		u.view->store_property(ZELO_IDPROP_DIGITALBINNINGHORZ, c.digital);
		u.view->store_property(ZELO_IDPROP_SUBARRAYMODE, 2);
		u.view->store_property(ZELO_IDPROP_SUBARRAYHPOS, 100);
		u.view->store_property(ZELO_IDPROP_SUBARRAYHSIZE, 300);
		GRABAREAUNIT unit = {};
		unit.hpos_step = c.ostep;
		unit.hsize_step = c.sstep;
		unit.hsize_max = 4096;
		unit.vsize_max = 256;
		GRABAREA raw = {}, user = {};
		ASSERT_EQ(1, u.view->get_grabarea(unit, raw, user));
		EXPECT_EQ(c.rawx, raw.left) << c.ostep;
		EXPECT_EQ(c.raww, raw.width) << c.ostep;
		EXPECT_EQ(c.userx, user.left) << c.ostep;
		EXPECT_EQ(c.userw, user.width) << c.ostep;
	}
}

// A sub-array written to a camera that sums two pixels digitally: the raw
// area is the image the camera then sends (its image size registers) and the
// user area lies in it at the sub-array's place, both in summed pixels.
TEST(Vexor2UsbGroups, TheDigitallyBinnedCaptureAreaIsTheCamerasImage)
{
	struct {
		int digital;
		int hpos, hsize;
		int userx, userw;
	} const cases[] = {
		{ 1, 100, 300, 4, 300 },
		{ 2, 100, 300, 2, 150 },
		{ 2, 64, 512, 0, 256 },
	};
	for (const auto &c : cases) {
		usbcamera u(linecamera({ "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n",
					 "register BINNING HORIZONTAL\nrange 1 1\nvalue 1\n",
					 "register EXPANDED BINNING HORIZONTAL\nrange 1 2\nvalue 1\n",
					 "register IMAGE SIZE\nrectinq 0 8 8 8 4096 1 1 1 1 1024\nrect 0 4096 0 1024\n"
					 "default 0 4096 0 1024\n" }),
			    "K49895-901");
		ASSERT_EQ(1, u.open());
		zelo_property *digital = u.prop(ZELO_IDPROP_DIGITALBINNINGHORZ);
		ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(digital, 0, c.digital)) << c.digital;
		ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(u.prop(ZELO_IDPROP_SUBARRAYHSIZE), 0, c.hsize));
		ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(u.prop(ZELO_IDPROP_SUBARRAYHPOS), 0, c.hpos));
		ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(u.prop(ZELO_IDPROP_SUBARRAYMODE), 0, 2));
		unsigned x, w, y, h;
		imagesize(u, x, w, y, h);
		GRABAREAUNIT unit;
		GRABAREA raw = {}, user = {};
		ASSERT_EQ(1, u.view->get_grabareaunit(unit, 0, 0));
		ASSERT_EQ(1, u.view->get_grabarea(unit, raw, user));
		EXPECT_EQ((int)x, raw.left) << c.digital << " " << c.hpos;
		EXPECT_EQ((int)w, raw.width) << c.digital << " " << c.hpos;
		EXPECT_EQ(c.userx, user.left) << c.digital << " " << c.hpos;
		EXPECT_EQ(c.userw, user.width) << c.digital << " " << c.hpos;
	}
}

TEST(Vexor2UsbGroups, ImageInformationByPixelFormat)
{
	struct {
		const char *coding, *size;
		double bits;
		int bytes; // per pixel for the application
	} const cases[] = {
		{ "0", "8", 8, 1 },
		{ "0", "12", 12, 2 },
		{ "2", "12", 12, 2 }, // packed 12-bit
		{ "0", "16", 16, 2 },
	};
	for (const auto &c : cases) {
		usbcamera u(linecamera({ std::string("register PIXEL CODING\nvalues 0 2\nvalue ") + c.coding + "\n",
					 std::string("register PIXEL SIZE\nvalues 8 12 16\nvalue ") + c.size + "\n" }));
		ASSERT_EQ(1, u.open());
		EXPECT_EQ(c.bits, u.value(ZELO_IDPROP_BITPERCHANNEL)) << c.coding << "/" << c.size;
		EXPECT_EQ(4096 * c.bytes, u.value(ZELO_IDPROP_IMAGEROWBYTES)) << c.coding << "/" << c.size;
		EXPECT_EQ(4096 * c.bytes * 256, u.value(ZELO_IDPROP_IMAGEFRAMEBYTES)) << c.coding << "/" << c.size;
	}
	struct {
		const char *reg;
		double shown;
	} const footers[] = { { "8", 3 }, { "0", 1 } };
	for (const auto &f : footers) {
		usbcamera u(linecamera({ std::string("register FOOTER FORMAT\nvalues 0 8\nvalue ") + f.reg + "\n" }));
		ASSERT_EQ(1, u.open());
		EXPECT_EQ(f.shown, u.value(ZELO_IDPROP_IMAGEFOOTERFORMAT)) << f.reg;
	}
}

// The footer bytes and the pixel format a capture is laid out with are the
// camera's at the last refresh of the image information outside a capture
// (after a line bundle or readout area change, say), not those of the open:
// a camera whose format changed gets buffers with room for its footer, and
// the stream type comes from that refresh without asking the camera again.
TEST(Vexor2UsbGroups, FooterAndPixelFormatReadAgainAtTheImageRefresh)
{
	usbcamera u(linecamera());
	ASSERT_EQ(1, u.open());
	ASSERT_TRUE(u.cam.sim().set_value("FOOTER SIZE", 64));
	ASSERT_TRUE(u.cam.sim().set_value("PIXEL SIZE", 12));
	ASSERT_EQ(1, u.view->set_propertyvalue_sensormode(u.prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT), 512));
	ASSERT_NE(0u, u.view->get_groupupdate(0) & 0x20000u);
	ASSERT_EQ(1, u.view->update_properties());
	EXPECT_EQ(12, u.value(ZELO_IDPROP_BITPERCHANNEL));
	GRABAREA raw = {}, user = {};
	grabareas(u, raw, user);
	EXPECT_EQ(64, user.footerbytes);
	u.cam.sim().clear_log();
	streamtype st;
	ASSERT_EQ(1, u.view->get_cameraoutput_type(st, 0));
	EXPECT_EQ(0x30Cu, (uint32_t)st.value);
	EXPECT_EQ(0u, u.cam.reads());
}

TEST(Vexor2UsbGroups, TriggerReadBack)
{
	usbcamera u(linecamera());
	ASSERT_EQ(1, u.open());
	zelo_property *source = u.prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = u.prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = u.prop(ZELO_IDPROP_TRIGGERACTIVE);
	EXPECT_EQ(1, source->get_value(0)) << "code 1 at open";
	source->set_userset_lastvalue(3, 1);
	mode->set_userset_lastvalue(6, 1);
	active->set_userset_lastvalue(1, 1);
	struct {
		unsigned code;
		double source, mode, active;
	} const cases[] = {
		{ 7, 2, 9, 1 },	 // external sequential
		{ 32, 3, 6, 1 }, // not in the table: the user's last values
		{ 3, 2, 1, 2 },
	};
	for (const auto &c : cases) {
		ASSERT_TRUE(u.view->registermap()->settriggerparam(c.code)) << c.code;
		u.view->mark_pending(0x2);
		u.view->on_update_properties();
		EXPECT_EQ(c.source, source->get_value(0)) << c.code;
		EXPECT_EQ(c.mode, mode->get_value(0)) << c.code;
		EXPECT_EQ(c.active, active->get_value(0)) << c.code;
	}
}

TEST(Vexor2UsbGroups, TriggerCodeWithoutActiveAtOpen)
{
	// Codes 5 and 17 have a mode but no active: TRIGGER ACTIVE keeps a value
	// of its own list.
	for (const char *source : { "0", "64" }) {
		usbcamera u(linecamera({ "register TRIGGER MODE\nvalues 0 1\nvalue 1\n",
					 "register TRIGGER SEQUENCE\nvalues 0 1 124 126 127\nvalue 126\n",
					 std::string("register TRIGGER SOURCE\nvalues 0 64 125 126 127\nvalue ") + source +
						 "\n" }));
		ASSERT_EQ(1, u.open());
		zelo_property *active = u.prop(ZELO_IDPROP_TRIGGERACTIVE);
		EXPECT_EQ(6, u.value(ZELO_IDPROP_TRIGGERMODE)) << source;
		EXPECT_NE(0, active->get_value(0)) << source;
		EXPECT_TRUE(active->is_support(active->get_value(0))) << source;
	}
}

TEST(Vexor2UsbGroups, TriggerModeWaitsForAnEffectiveSource)
{
	usbcamera u(linecamera());
	ASSERT_EQ(1, u.open());
	zelo_property *source = u.prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = u.prop(ZELO_IDPROP_TRIGGERMODE);
	ASSERT_EQ(0u, mode->get_attribute() & ZPROP_ATTR_EFFECTIVE) << "internal trigger";
	u.cam.sim().clear_log();
	ASSERT_EQ(1, u.view->set_propertyvalue_trigger(mode, 6));
	EXPECT_TRUE(u.cam.writes().empty());
	ASSERT_EQ(1, u.view->set_propertyvalue_trigger(source, 2));
	unsigned code = 0;
	ASSERT_TRUE(u.view->registermap()->gettriggerparam(code));
	EXPECT_EQ(5u, code) << "external start from the stored mode";
}

TEST(Vexor2UsbGroups, MultiLineHeightsFollowTheBinning)
{
	usbcamera u(linecamera({ "register IMAGE FORMAT SELECTOR\nvalues 0\nvalue 0\n",
				 "register MULTI LINE SENSOR READOUT MODE\nvalues 0 1\n",
				 "register MULTI LINE SENSOR HEIGHT\nscale 2 1\nrange 1 8\nvalue 2\n" }),
		    "K81422-01");
	ASSERT_EQ(1, u.open());
	// A binning write asks for the sensor-mode group again; its refresh
	// keeps the heights that are multiples of the binning.
	ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(u.prop(ZELO_IDPROP_BINNING), 0, 2));
	u.view->on_update_properties();
	zelo_property *height = u.prop(ZELO_IDPROP_MULTILINESENSORHEIGHT);
	ASSERT_EQ(2, height->get_supportcount());
	EXPECT_EQ(4, height->get_supportlist()[0]);
	EXPECT_EQ(16, height->get_supportlist()[1]);
}

} // namespace

namespace {

// A dual-energy camera: two sensor channels of 2048 pixels side by side.
// The horizontal sub-array gets a read-only copy per channel holding the
// channel's part of it (the camera's split; nothing is written).
TEST(Vexor2UsbGroups, DualEnergyChannelsSplitTheSubarray)
{
	struct {
		int hpos, hsize;
		int x1, w1, x2, w2;
	} const cases[] = {
		{ 0, 1024, 0, 1024, 0, 0 },	 // within channel 1
		{ 1024, 2048, 1024, 1024, 0, 1024 }, // across the boundary
		{ 2560, 1024, 0, 0, 512, 1024 },	 // within channel 2
		{ 0, 4096, 0, 2048, 0, 2048 },	 // both whole
	};
	usbcamera u(linecamera({ "register ARRAY OF GAIN\ncount 2\ncount2 1\nrange 0 100\n" }));
	ASSERT_EQ(2, u.view->get_gainchannels());
	ASSERT_EQ(1, u.open());
	for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE }) {
		for (int k = 1; k <= 2; k++) {
			zelo_property *copy = u.view->copy(id, k);
			ASSERT_NE(nullptr, copy) << std::hex << id << " " << k;
			EXPECT_NE(0u, copy->get_attribute() & ZPROP_ATTR_READABLE);
			EXPECT_EQ(0u, copy->get_attribute() & ZPROP_ATTR_WRITABLE);
		}
	}
	for (const auto &c : cases) {
		u.prop(ZELO_IDPROP_SUBARRAYHPOS)->set_value(c.hpos, 0, 1);
		u.prop(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(c.hsize, 0, 1);
		u.cam.sim().clear_log();
		u.view->update_properties_readoutarea(1, 0);
		EXPECT_EQ(c.x1, u.view->copy(ZELO_IDPROP_SUBARRAYHPOS, 1)->get_value(0)) << c.hpos << "+" << c.hsize;
		EXPECT_EQ(c.w1, u.view->copy(ZELO_IDPROP_SUBARRAYHSIZE, 1)->get_value(0)) << c.hpos << "+" << c.hsize;
		EXPECT_EQ(c.x2, u.view->copy(ZELO_IDPROP_SUBARRAYHPOS, 2)->get_value(0)) << c.hpos << "+" << c.hsize;
		EXPECT_EQ(c.w2, u.view->copy(ZELO_IDPROP_SUBARRAYHSIZE, 2)->get_value(0)) << c.hpos << "+" << c.hsize;
		EXPECT_TRUE(u.cam.writes().empty());
	}
	// Each channel's copy ranges over its own half.
	zelo_property *w2 = u.view->copy(ZELO_IDPROP_SUBARRAYHSIZE, 2);
	EXPECT_EQ(2048, w2->get_valuemax());
}

// The image information tells each channel's part of a frame line: its
// width (the channel's part of the sub-array, or half the line with the
// sub-array off) and where its bytes start in the line.
TEST(Vexor2UsbGroups, DualEnergyImageWidthAndOffsetPerChannel)
{
	struct {
		const char *name;
		int mode, hpos, hsize;
		int w1, w2, offset2; // pixels, and bytes of 16-bit pixels
	} const cases[] = {
		{ "sub-array off", 1, 0, 4096, 2048, 2048, 4096 },
		{ "across the boundary", 2, 1024, 2048, 1024, 1024, 2048 },
		{ "within channel 2", 2, 2560, 1024, 0, 1024, 0 },
	};
	for (const auto &c : cases) {
		usbcamera u(linecamera({ "register ARRAY OF GAIN\ncount 2\ncount2 1\nrange 0 100\n" }));
		ASSERT_EQ(1, u.open()) << c.name;
		zelo_property *mode = u.prop(ZELO_IDPROP_SUBARRAYMODE);
		ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(u.prop(ZELO_IDPROP_SUBARRAYHSIZE), 0, c.hsize)) << c.name;
		ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(u.prop(ZELO_IDPROP_SUBARRAYHPOS), 0, c.hpos)) << c.name;
		ASSERT_EQ(1, u.view->set_propertyvalue_readoutarea(mode, 0, c.mode)) << c.name;
		ASSERT_EQ(1, u.view->update_properties()) << c.name;
		const int widths[] = { c.w1, c.w2 }, offsets[] = { 0, c.offset2 };
		for (int k = 1; k <= 2; k++) {
			zelo_property *width = u.view->copy(ZELO_IDPROP_IMAGEWIDTH, k);
			zelo_property *offset = u.view->copy(ZELO_IDPROP_IMAGETOPOFFSETBYTES, k);
			ASSERT_NE(nullptr, width) << c.name << " " << k;
			ASSERT_NE(nullptr, offset) << c.name << " " << k;
			EXPECT_EQ(0u, width->get_attribute() & ZPROP_ATTR_WRITABLE) << c.name << " " << k;
			EXPECT_EQ(2048, width->get_valuemax()) << c.name << " " << k;
			EXPECT_EQ(4096, offset->get_valuemax()) << c.name << " " << k;
			EXPECT_EQ(widths[k - 1], width->get_value(0)) << c.name << " " << k;
			EXPECT_EQ(offsets[k - 1], offset->get_value(0)) << c.name << " " << k;
		}
	}
}

} // namespace

namespace {

// The dual-energy camera's channels end with the second: the sub-array's
// position and size, the image width and top offset and the gain answer
// ZELOERR_INVALIDCHANNEL for channel 3 (every other property for channel 1),
// and no register is written.
TEST(Vexor2UsbGroups, AChannelPastAPropertysChannelsIsRefused)
{
	usbcamera u(linecamera({ "register ARRAY OF GAIN\ncount 2\ncount2 1\nrange 0 100\n" }));
	ASSERT_EQ(1, u.open());
	ASSERT_EQ(1, u.view->update_properties());
	const zelotest::propertycalls calls = zelotest::view_propertycalls(*u.view, [&] { return u.cam.writes().size(); });
	const std::vector<zelotest::channelproperty> expected = {
		{ ZELO_IDPROP_CONTRASTGAIN, 2 }, { ZELO_IDPROP_SUBARRAYHPOS, 2 }, { ZELO_IDPROP_SUBARRAYHSIZE, 2 },
		{ ZELO_IDPROP_IMAGEWIDTH, 2 }, { ZELO_IDPROP_IMAGETOPOFFSETBYTES, 2 },
	};
	EXPECT_EQ(expected, zelotest::expect_channels_refused(calls));
	// The sub-array's and the image's channels are read-only copies.
	EXPECT_EQ(8, zelotest::expect_channelcopies_readonly(calls, expected));
}

} // namespace
