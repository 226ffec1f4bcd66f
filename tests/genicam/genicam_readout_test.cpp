// Geometry of the GenICam view: the binning list and capability, the
// sub-array ranges in sensor pixels, writes of the readout area, the two
// capture areas and the row bytes of the stream kinds.
#include <gtest/gtest.h>

#include "giccamera.h"
#include "zeloerr.h"

using namespace gictest;

namespace {

const char *const areacamera = "enumeration DeviceScanType access=3 value=Areascan entries=Areascan\n"
			       "integer Height value=1024 min=8 max=1024 inc=8\n"
			       "integer OffsetY value=0 min=0 max=1016 inc=8";

} // namespace

TEST(GenicamBinning, ListOnlyWhenBothAxesOfferTheSameFactors)
{
	const struct {
		const char *horz, *vert;
		std::vector<int> list;
		uint32_t bits;
		bool writable;
	} rows[] = {
		{ "min=1 max=4 inc=1", "min=1 max=2 inc=1", {}, 0, true },
		{ "min=1 max=4 inc=1", "min=1 max=4 inc=1", { 1, 2, 4 }, 0x6, true },
		{ "min=1 max=1 inc=1", "min=1 max=1 inc=1", { 1 }, 0, false },
	};
	for (const auto &r : rows) {
		camera c(std::string("integer BinningHorizontal value=1 ") + r.horz +
			 "\ninteger BinningVertical value=1 " + r.vert);
		ASSERT_GE(c.opened, 0);
		EXPECT_EQ(c.view.list(ZELO_IDPROP_BINNING), r.list) << r.horz << " / " << r.vert;
		EXPECT_EQ((uint32_t)c.view.getvalue_capability_functions() & 0x6u, r.bits);
		const uint32_t a = c.view.attribute(ZELO_IDPROP_BINNING);
		EXPECT_EQ((a & ZPROP_ATTR_WRITABLE) != 0, r.writable);
		// Locked while ready or busy only when it can be written.
		EXPECT_EQ((a & 0x3000u) == 0, r.writable);
	}
}

TEST(GenicamBinning, CodesWriteBothAxesAndAWrittenValueIsKept)
{
	camera c(std::string(areacamera) + "\ninteger BinningHorizontal value=1 min=1 max=4 inc=1\n"
					   "integer BinningVertical value=1 min=1 max=4 inc=1");
	ASSERT_GE(c.opened, 0);
	// Outside interface kind 1 the width needs no fix.
	c.view.set_interfacekind(2);
	zelo_property *binning = c.view.property(ZELO_IDPROP_BINNING);
	binning->support_mode(102);
	const struct {
		int code;
		const char *h, *v;
	} rows[] = { { 102, "1", "2" }, { 4, "4", "4" }, { 2, "2", "2" } };
	for (const auto &r : rows) {
		ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_BINNING, r.code), 1) << r.code;
		EXPECT_EQ(c.sim().value_text("BinningHorizontal"), r.h) << r.code;
		EXPECT_EQ(c.sim().value_text("BinningVertical"), r.v) << r.code;
	}
	c.sim().clear_traffic();
	EXPECT_EQ(c.view.set_propertyvalue_readoutarea(binning, 0, 2), 1);
	EXPECT_EQ(c.sim().count("set "), 0);
}

// Behind an interface engine (kind 1) an area camera cannot take a binning
// change: the property keeps its value and the camera its binning.
TEST(GenicamBinning, RefusedWidthFixPutsTheCamerasBinningBack)
{
	camera c(std::string(areacamera) + "\ninteger BinningHorizontal value=1 min=1 max=2 inc=1\n"
					   "integer BinningVertical value=1 min=1 max=2 inc=1");
	ASSERT_GE(c.opened, 0);
	EXPECT_EQ(c.view.setvalue(ZELO_IDPROP_BINNING, 2), (int)ZELOERR_NOTSUPPORT);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_BINNING), 1);
	EXPECT_EQ(c.sim().value_text("BinningHorizontal"), "1");
	EXPECT_EQ(c.sim().value_text("BinningVertical"), "1");
	// A line-scan camera takes it, with the width fixed for the binning.
	camera line;
	ASSERT_GE(line.opened, 0);
	ASSERT_EQ(line.view.setvalue(ZELO_IDPROP_BINNING, 2), 1);
	EXPECT_EQ(line.sim().value_text("BinningHorizontal"), "2");
	EXPECT_EQ(line.sim().value_text("Width"), "2048");
}

TEST(GenicamSubarray, RangesInSensorPixels)
{
	camera c(areacamera);
	ASSERT_GE(c.opened, 0);
	zelo_property *hpos = c.view.property(ZELO_IDPROP_SUBARRAYHPOS);
	zelo_property *hsize = c.view.property(ZELO_IDPROP_SUBARRAYHSIZE);
	EXPECT_EQ(hpos->get_valuemin(), 0);
	EXPECT_EQ(hpos->get_valuemax(), 4080);
	EXPECT_EQ(hpos->get_valuestep(), 16);
	EXPECT_EQ(hsize->get_valuemin(), 16);
	EXPECT_EQ(hsize->get_valuemax(), 4096);
	EXPECT_EQ(hsize->get_valuestep(), 16);
	EXPECT_EQ(hsize->get_valuedefault(), 4096);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_SUBARRAYHSIZE), 4096);
	EXPECT_TRUE(hsize->get_attribute() & ZPROP_ATTR_WRITABLE);
	// An area camera's vertical unit comes from "OffsetY" and "Height".
	EXPECT_TRUE(c.view.attribute(ZELO_IDPROP_SUBARRAYVSIZE) & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(c.view.property(ZELO_IDPROP_SUBARRAYVSIZE)->get_valuemax(), 1024);
	EXPECT_EQ(c.view.list(ZELO_IDPROP_SUBARRAYMODE), (std::vector<int>{ 1, 2 }));

	// At binning 2 the unit is scaled by 2.
	GRABAREAUNIT unit;
	int hbin = 2, vbin = 2;
	ASSERT_EQ(c.view.get_subarray_areaunit(unit, hbin, vbin), 1);
	EXPECT_EQ(unit.hsize_min, 32);
	EXPECT_EQ(unit.hsize_max, 8192);
	EXPECT_EQ(unit.hsize_step, 32);

	// A fixed width: read-only, one value, position fixed at 0.
	camera fixed("integer Width value=1024 min=1024 max=1024 inc=16\n"
		     "integer OffsetX value=0 min=0 max=0 inc=16");
	ASSERT_GE(fixed.opened, 0);
	zelo_property *w = fixed.view.property(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *x = fixed.view.property(ZELO_IDPROP_SUBARRAYHPOS);
	EXPECT_FALSE(w->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(w->get_valuemin(), 1024);
	EXPECT_EQ(w->get_valuemax(), 1024);
	EXPECT_FALSE(x->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(x->get_valuemax(), 0);
	// Line-scan: the vertical properties are read-only and not effective.
	camera line;
	ASSERT_GE(line.opened, 0);
	EXPECT_FALSE(line.view.attribute(ZELO_IDPROP_SUBARRAYVSIZE) & ZPROP_ATTR_WRITABLE);
}

// A camera opened at a binning has its sub-array ranges in sensor pixels
// from the open on, as after any later refresh.
TEST(GenicamSubarray, RangesAtOpenFollowTheCamerasBinning)
{
	const struct {
		int binning;
		int hsize_min, hsize_max, step;
	} rows[] = { { 1, 16, 4096, 16 }, { 2, 32, 8192, 32 }, { 4, 64, 16384, 64 } };
	for (const auto &r : rows) {
		const std::string b = std::to_string(r.binning);
		camera c(std::string(areacamera) + "\ninteger BinningHorizontal value=" + b + " min=1 max=4 inc=1\n" +
			 "integer BinningVertical value=" + b + " min=1 max=4 inc=1");
		ASSERT_GE(c.opened, 0) << r.binning;
		EXPECT_EQ(c.view.value(ZELO_IDPROP_BINNING), r.binning);
		for (int refreshed = 0; refreshed < 2; refreshed++) {
			zelo_property *hpos = c.view.property(ZELO_IDPROP_SUBARRAYHPOS);
			zelo_property *hsize = c.view.property(ZELO_IDPROP_SUBARRAYHSIZE);
			EXPECT_EQ(hsize->get_valuemin(), r.hsize_min) << r.binning << " " << refreshed;
			EXPECT_EQ(hsize->get_valuemax(), r.hsize_max) << r.binning << " " << refreshed;
			EXPECT_EQ(hsize->get_valuestep(), r.step) << r.binning << " " << refreshed;
			EXPECT_EQ(hsize->get_valuedefault(), r.hsize_max) << r.binning << " " << refreshed;
			EXPECT_EQ(hpos->get_valuemax(), r.hsize_max - r.step) << r.binning << " " << refreshed;
			EXPECT_EQ(hpos->get_valuestep(), r.step) << r.binning << " " << refreshed;
			c.view.update_properties_readoutarea(1, 1);
		}
	}
}

TEST(GenicamSubarray, WritesAreRefusedAndKeepTheirValue)
{
	camera c(areacamera);
	ASSERT_GE(c.opened, 0);
	const struct {
		int busy, ready;
		int answer;
	} rows[] = {
		{ 0, (int)ZELOERR_NOTREADY, (int)ZELOERR_NOTIMPLEMENT },
		{ 1, (int)ZELOERR_NOTREADY, (int)ZELOERR_BUSY },
		{ 0, 1, (int)ZELOERR_NOTSTABLE },
	};
	for (const auto &r : rows) {
		c.grabber.busy = r.busy;
		c.grabber.ready = r.ready;
		zelo_property *hsize = c.view.property(ZELO_IDPROP_SUBARRAYHSIZE);
		EXPECT_EQ(c.view.set_propertyvalue_readoutarea(hsize, 0, 2048), r.answer) << r.busy << r.ready;
		EXPECT_EQ(hsize->get_value(0), 4096);
	}
}

TEST(GenicamGrabArea, SubarrayAreasFromTheUnit)
{
	camera c(areacamera);
	ASSERT_GE(c.opened, 0);
	c.view.property(ZELO_IDPROP_BINNING)->set_value(2);
	c.view.property(ZELO_IDPROP_SUBARRAYMODE)->set_value(2);
	for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
			ZELO_IDPROP_SUBARRAYVSIZE })
		c.view.property(id)->set_effective(1);
	c.view.property(ZELO_IDPROP_SUBARRAYHPOS)->set_value(100);
	c.view.property(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(200);
	c.view.property(ZELO_IDPROP_SUBARRAYVPOS)->set_value(16);
	c.view.property(ZELO_IDPROP_SUBARRAYVSIZE)->set_value(64);
	const struct {
		int hposstep, hsizestep;
		int grableft, grabwidth;
	} rows[] = {
		{ 0, 16, 0, 160 },  // 50 + 100 rounded up to 16
		{ 0, 0, 0, 2048 },  // the camera width over the binning
		{ 16, 16, 0, 4096 }, // the camera positions: never a 0-wide area
	};
	for (const auto &r : rows) {
		GRABAREAUNIT unit = {};
		unit.hpos_step = r.hposstep;
		unit.hsize_step = r.hsizestep;
		unit.vsize_step = 8;
		GRABAREA grab = {}, user = {};
		ASSERT_EQ(c.view.get_grabarea(unit, grab, user), 1);
		EXPECT_EQ(user.left, 50);
		EXPECT_EQ(user.width, 100);
		EXPECT_EQ(user.top, 8);
		EXPECT_EQ(user.height, 32);
		EXPECT_EQ(grab.left, r.grableft) << r.hposstep << "/" << r.hsizestep;
		EXPECT_EQ(grab.width, r.grabwidth) << r.hposstep << "/" << r.hsizestep;
		EXPECT_EQ(grab.height, 40);
	}
	// Sub-array off: both areas are the camera's image.
	c.view.property(ZELO_IDPROP_SUBARRAYMODE)->set_value(1);
	GRABAREAUNIT unit = {};
	GRABAREA grab = {}, user = {};
	ASSERT_EQ(c.view.get_grabarea(unit, grab, user), 1);
	EXPECT_EQ(grab.width, 4096);
	EXPECT_EQ(grab.height, 1024);
	EXPECT_EQ(user.width, 4096);
	// An image size the camera does not give: no area.
	c.sim().refuse("OffsetY", GICOP_GET, (int32_t)0x80000005);
	EXPECT_EQ(c.view.get_grabarea(unit, grab, user), 0);
}

TEST(GenicamGrabArea, LineScanAreasTakeTheLineBundleHeight)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 256), 1);
	EXPECT_EQ(c.sim().value_text("Height"), "256");
	c.view.update_properties();
	GRABAREAUNIT unit;
	ASSERT_EQ(c.view.get_grabareaunit(unit, 0, 0), 1);
	EXPECT_EQ(unit.vsize_min, 1);
	EXPECT_EQ(unit.vsize_max, 65536);
	EXPECT_EQ((uint32_t)unit.st.value, 0x40000310u);
	GRABAREA grab = {}, user = {};
	ASSERT_EQ(c.view.get_grabarea(unit, grab, user), 1);
	EXPECT_EQ(grab.height, 256);
	EXPECT_EQ(user.height, 256);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_IMAGEHEIGHT), 256);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_IMAGEFRAMEBYTES), 4096 * 2 * 256);
	// The camera refusing the height: 0x80000F01.
	c.sim().refuse("Height", GICOP_SET, (int32_t)0x80000004);
	EXPECT_EQ(c.view.setvalue(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 512), (int)ZELOERR_UNREACH);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT), 256);
}

// The camera's stream type: a monochrome kind of 16-bit pixels (the one
// pixel size the view knows, taken also when the camera does not tell it),
// in LINE also the line-scan bits; a coding the view does not know gives no
// kind.
// SENSOR MODE is never written to the camera: the view knows the scan type
// "Linescan" alone, so the property offers at most one mode and is read-only
// also where the camera lists two; a write of another value is refused as
// not offered, of the same one answers without a write, and the group's
// setter refuses it as read-only before anything else.
TEST(GenicamSensorMode, AWriteNeverReachesTheCamera)
{
	for (const std::string &statements :
	     { std::string(), std::string("enumeration DeviceScanType access=4 value=Linescan entries=Areascan,Linescan") }) {
		camera c(statements);
		ASSERT_GE(c.opened, 0) << statements;
		EXPECT_EQ(c.view.list(ZELO_IDPROP_SENSORMODE), std::vector<int>{ 3 }) << statements;
		EXPECT_EQ(c.view.attribute(ZELO_IDPROP_SENSORMODE) & ZPROP_ATTR_WRITABLE, 0u) << statements;
		c.sim().clear_traffic();
		EXPECT_EQ(c.view.setvalue(ZELO_IDPROP_SENSORMODE, 1), (int)ZELOERR_INVALIDVALUE) << statements;
		EXPECT_EQ(c.view.setvalue(ZELO_IDPROP_SENSORMODE, 3), 1) << statements;
		EXPECT_EQ(c.view.set_propertyvalue_sensormode(c.view.property(ZELO_IDPROP_SENSORMODE), 0, 3),
			  (int)ZELOERR_NOTWRITABLE)
			<< statements;
		EXPECT_EQ(c.sim().count("set DeviceScanType"), 0) << statements;
		EXPECT_EQ(c.view.value(ZELO_IDPROP_SENSORMODE), 3) << statements;
	}
}

TEST(GenicamImageInformation, TheCamerasStreamTypeCountsItsPixelSize)
{
	const struct {
		const char *what;
		std::string statements;
		bool sizeunreadable;
		uint32_t word;
	} rows[] = {
		{ "area", areacamera, false, 0x310 },
		{ "area without its pixel size", areacamera, true, 0x310 },
		{ "line", "", false, 0x40000310 },
		{ "another coding", std::string(areacamera) + "\nenumeration PixelCoding access=3 value=Raw entries=Raw", false,
		  0 },
	};
	for (const auto &r : rows) {
		camera c(r.statements);
		ASSERT_GE(c.opened, 0) << r.what;
		if (r.sizeunreadable)
			c.sim().refuse("PixelSize", GICOP_GET, (int32_t)0x80000005);
		streamtype st;
		ASSERT_EQ(c.view.get_cameraoutput_type(st, 0), 1) << r.what;
		EXPECT_EQ((uint32_t)st.value, r.word) << r.what;
	}
}

TEST(GenicamImageInformation, RowBytesOfTheStreamKinds)
{
	const struct {
		uint32_t word;
		int packed, width, rowbytes, step;
	} rows[] = {
		{ 0x0010, 0, 100, 200, 2 }, // 16-bit monochrome
		{ 0x000C, 1, 100, 150, 3 }, // 12-bit packed
		{ 0x8008, 0, 100, 300, 3 }, // 8-bit colour
		{ 0x4010, 0, 100, 100, 1 }, // halved group
		{ 0x0008, 0, 100, 100, 1 },
	};
	for (const auto &r : rows) {
		streamtype st((streamtype_value)r.word);
		st.packedoutput = (uint32_t)r.packed;
		EXPECT_EQ(viewgenicam::genicam_rowbytes(st, r.width), r.rowbytes) << std::hex << r.word;
		EXPECT_EQ(viewgenicam::genicam_rowstep(st), r.step) << std::hex << r.word;
	}
}

TEST(GenicamImageInformation, SizesAndProducersAfterOpen)
{
	camera c(areacamera);
	ASSERT_GE(c.opened, 0);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_IMAGEWIDTH), 4096);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_IMAGEHEIGHT), 1024);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_IMAGEROWBYTES), 8192);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_IMAGEFRAMEBYTES), 8192.0 * 1024);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_BUFFERROWBYTES), 8192);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_COLORTYPE), 1);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_BITPERCHANNEL), 16);
	// The pixel description is fixed while capture is prepared or runs.
	for (int id : { ZELO_IDPROP_COLORTYPE, ZELO_IDPROP_BITPERCHANNEL })
		EXPECT_EQ(c.view.attribute(id) & 0x233000u, 0x210000u) << std::hex << id;
	// No grabber stamps: the module stamps, and says so read-only.
	EXPECT_EQ(c.view.value(ZELO_IDPROP_TIMESTAMPPRODUCER), 2);
	EXPECT_EQ(c.view.attribute(ZELO_IDPROP_TIMESTAMPPRODUCER) & 0x30000u, 0x10000u);
	EXPECT_EQ(c.view.get_dimension().user_rowbytes, 8192);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ), 4096);
	EXPECT_NEAR(c.view.value(ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH), 7.5, 1e-9);
}
