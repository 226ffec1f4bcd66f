// View geometry: row and frame bytes from the stream type, the output
// orientation shown through the application-side properties, binning words
// of the old interface, pixel and data types, and the sensor-mode tests.
#include <gtest/gtest.h>

#include <string.h>

#include "testview.h"

namespace {

enum {
	SLOT_SENSORMODE = 0,
	SLOT_COLORTYPE = 21,
	SLOT_BITPERCHANNEL = 22,
	SLOT_ORIENTATION = 23,
	SLOT_ROTATION = 24,
	SLOT_BINNING = 1462,
	SLOT_BINNINGINDEPENDENT = 1463,
	SLOT_BINNINGHORZ = 1464,
	SLOT_BINNINGVERT = 1465,
	SLOT_HPOS = 1466,
	SLOT_HSIZE = 1467,
	SLOT_VPOS = 1468,
	SLOT_VSIZE = 1469,
	SLOT_IMAGE_WIDTH = 4196,
	SLOT_IMAGE_HEIGHT = 4197,
	SLOT_IMAGE_ROWBYTES = 4198,
	SLOT_IMAGE_PIXELTYPE = 4201,
};

GRABAREA make_area(int left, int top, int width, int height, int extra = 0)
{
	GRABAREA a = {};
	a.left = left;
	a.top = top;
	a.width = width;
	a.height = height;
	a.extrapixels = extra;
	return a;
}

TEST(geometryRowBytesTest, RawRowBytesPerStreamFormat)
{
	struct {
		uint32_t word;
		int width;
		int rowbytes;
	} cases[] = {
		{ 0x0000300C, 100, 150 }, // 12-bit packed: three bytes per two pixels
		{ 0x0000D00C, 101, 160 }, // eight bytes per five pixels, whole groups only
		{ 0x0000700C, 100, 150 },
		{ 0x00000010, 100, 200 }, // 16 bits
		{ 0x00000008, 100, 100 },
		{ 0x00000310, 100, 200 }, // two-byte selector
		{ 0x00000108, 100, 100 }, // one-byte selector
		{ 0x0000020C, 100, 200 }, // packed selector without a packed format
		{ 0x0000000A, 100, 200 }, // 10 bits in two bytes
		{ 0x00008008, 100, 300 }, // three components
		{ 0x00008208, 100, 300 },
		{ 0x40008008, 100, 300 }, // one byte per component
		{ 0x0080330C, 100, 300 }, // two taps of 12 bits
		{ 0x00803310, 100, 400 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(viewbase::compute_raw_rowbytes(c.word, c.width), c.rowbytes) << std::hex << c.word;
}

TEST(geometryRowBytesTest, UserRowBytesPerStreamFormat)
{
	struct {
		uint32_t word;
		int packed12;
		int width;
		int rowbytes;
	} cases[] = {
		{ 0x0010, 0, 100, 200 },
		{ 0x000C, 0, 100, 200 },
		{ 0x000C, 1, 100, 150 }, // unpacked later: three bytes per two pixels
		{ 0x8008, 0, 100, 300 },
		{ 0xE408, 0, 100, 300 },
		{ 0x4010, 0, 100, 100 }, // halved formats
		{ 0x7410, 1, 100, 100 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(viewbase::compute_user_rowbytes(c.word, c.packed12, c.width), c.rowbytes) << std::hex << c.word;
}

TEST(geometryRowBytesTest, DimensionRecordStartsImageBufferAndFrameEqual)
{
	testview view;
	view.set_views_per_frame(2);
	const streamtype st(0x0000300C);
	const GRABAREA raw = make_area(0, 0, 100, 10, 4), user = make_area(8, 4, 64, 32);
	ASSERT_EQ(view.set_dimension_param(st, raw, user, 512), 1);
	const VIEW_DIMENSION &d = view.get_dimension();
	EXPECT_EQ(d.raw_rowbytes, 156); // extra pixels count in the raw row
	EXPECT_EQ(d.raw_framebytes, 512 + 10 * 156);
	EXPECT_EQ(d.user_width, 64);
	EXPECT_EQ(d.user_rowbytes, 128);
	EXPECT_EQ(d.user_framebytes, 32 * 128);
	EXPECT_EQ(d.image_rowbytes, d.user_rowbytes);
	EXPECT_EQ(d.buffer_framebytes, d.user_framebytes);
	EXPECT_EQ(d.frame_framebytes, d.user_framebytes);
	EXPECT_EQ(d.image_topoffset, 0);
	EXPECT_EQ(d.views_per_frame, 2);

	// A rotated stream exchanges the user width and height.
	const streamtype rotated(0x0500000C);
	ASSERT_EQ(view.set_dimension_param(rotated, raw, user, 0), 1);
	EXPECT_EQ(view.get_dimension().user_width, 32);
	EXPECT_EQ(view.get_dimension().user_height, 64);

	int bytes = 0;
	ASSERT_EQ(view.getvalue_localbuffer_byteperframe(bytes, 0), 1);
	EXPECT_EQ(bytes, 2 * 32 * 128 + 16); // two views and one footer
}

TEST(geometryOrientationTest, TypeFromOrientationAndRotation)
{
	struct {
		int orientation;
		double rotation;
		int type;
	} cases[] = {
		{ 1, 0, 0 }, { 1, 90, 4 }, { 1, 180, 3 }, { 1, 270, 6 },
		{ 2, 0, 1 }, { 2, 90, 5 }, { 2, 180, 2 }, { 2, 270, 7 },
		{ 3, 0, 2 }, { 3, 90, 7 }, { 3, 180, 1 }, { 3, 270, 5 },
		{ 2, 45, 0 }, { 4, 90, 0 }, { 0, 0, 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(viewbase::orientationtype_of(c.orientation, c.rotation), c.type)
			<< c.orientation << " at " << c.rotation;
}

class orientationTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		view.enable_properties();
		view.expose_modes(SLOT_ORIENTATION, { 1, 2, 3 }, 2); // MIRROR
		view.expose_modes(SLOT_ROTATION, { 0, 90, 180, 270 }, 90);
		view.expose_modes(SLOT_BITPERCHANNEL, { 16 }, 16);
		view.expose_modes(SLOT_COLORTYPE, { 1 }, 1);
		// A 2048 x 1024 camera with the sub-array Hp 0, Hs 100, Vp 10, Vs 50.
		view.expose_range(SLOT_HPOS, 0, 2044, 4, 0);
		view.expose_range(SLOT_HSIZE, 4, 2048, 4, 100);
		view.expose_range(SLOT_VPOS, 0, 1020, 2, 10);
		view.expose_range(SLOT_VSIZE, 2, 1024, 2, 50);
		view.expose_range(SLOT_IMAGE_WIDTH, 4, 2048, 4, 100);
		view.expose_range(SLOT_IMAGE_HEIGHT, 2, 1024, 2, 50);
		view.expose_range(SLOT_IMAGE_ROWBYTES, 8, 4096, 8, 200);
		view.support_property_outputdata_orientation();
		ASSERT_EQ(view.setup_default_propertyvalues(), 1);
		ASSERT_EQ(view.update_properties(), 1);
	}
	double read(int id)
	{
		double v = -1;
		EXPECT_EQ(view.get_propertyvalue(id, v, 0, 0), 1) << std::hex << id;
		return v;
	}
	testview view;
};

TEST_F(orientationTest, MirrorAndQuarterTurnMapTheSubArray)
{
	EXPECT_EQ(view.get_orientationtype(), 5);
	EXPECT_EQ(read(0x402110), 1024 - 50 - 10);
	EXPECT_EQ(read(0x402130), 2048 - 100 - 0);
	EXPECT_EQ(read(0x402120), 50);
	EXPECT_EQ(read(0x402140), 100);
	EXPECT_EQ(read(0x420210), 50); // image width from the camera's height
	EXPECT_EQ(read(0x420220), 100);
	EXPECT_EQ(read(0x420230), 100); // two bytes per pixel

	// The camera keeps its own values on the working objects.
	EXPECT_EQ(view.work(SLOT_HPOS)->get_value(), 0);
	EXPECT_EQ(view.work(SLOT_HSIZE)->get_value(), 100);

	// The application-side ranges follow the exchanged axes.
	EXPECT_EQ(view.base(SLOT_HSIZE)->get_valuemax(), 1024);
	EXPECT_EQ(view.base(SLOT_VSIZE)->get_valuemax(), 2048);
	EXPECT_EQ(view.base(SLOT_IMAGE_ROWBYTES)->get_valuemax(), 2048);

	// A write through the application-side object goes to the unique hook.
	EXPECT_TRUE(view.is_zeloprop_unique(view.base(SLOT_HPOS)));
	view.written.clear();
	EXPECT_EQ(view.set_propertyvalue(0x402110, 960, 0, 0), 1);
	EXPECT_TRUE(view.written.empty());
	EXPECT_EQ(view.base(SLOT_HPOS)->get_value(), 960);
}

// With the sub-array off a window written to the application-side object
// is the one read afterwards (the camera hears of it when the sub-array
// goes on): a set-and-get hands back the value taken, where it handed back
// the camera's mapped window and the write was lost. A change of the
// camera's own window shows again.
TEST_F(orientationTest, AWindowWrittenWhileTheSubArrayIsOffIsReadBack)
{
	double value = 960;
	EXPECT_EQ(view.setget_propertyvalue(0x402110, value, 0, 0), 1);
	EXPECT_EQ(value, 960);
	EXPECT_EQ(read(0x402110), 960);

	value = 20;
	EXPECT_EQ(view.setget_propertyvalue(0x402120, value, 0, 0), 1);
	EXPECT_EQ(value, 20);
	EXPECT_EQ(read(0x402120), 20);
	EXPECT_EQ(read(0x402110), 960);

	// The camera's height becomes 60 (type 5: HSIZE is Vs, HPOS H - Vs - Vp).
	view.work(SLOT_VSIZE)->set_value(60, 0, 1);
	EXPECT_EQ(read(0x402120), 60);
	EXPECT_EQ(read(0x402110), 1024 - 60 - 10);
	EXPECT_EQ(read(0x402130), 2048 - 100 - 0);
}

TEST_F(orientationTest, RefusedReadoutAreaPutsTheOldSubArrayBack)
{
	view.expose_modes(1470, { 1, 2 }, 2); // SUBARRAY MODE ON
	view.set_updatemasks(0, 0, 0, 0x800, 0x1000);
	view.reflect_result = ZELOERR_INVALIDSUBARRAY;
	EXPECT_EQ(view.set_propertyvalue(0x402110, 960, 0, 0), ZELOERR_INVALIDSUBARRAY);
	EXPECT_EQ(view.base(SLOT_HPOS)->get_value(), 964);
	uint32_t bits = 0;
	view.queryupdate(bits, 0);
	EXPECT_EQ(bits, 0u);

	view.reflect_result = 1;
	EXPECT_EQ(view.set_propertyvalue(0x402110, 960, 0, 0), 1);
	EXPECT_EQ(view.base(SLOT_HPOS)->get_value(), 960);
	view.queryupdate(bits, 0);
	EXPECT_EQ(bits, 0x882u);
}

// Every orientation type shows the camera's window Hp 0, Hs 100, Vp 10,
// Vs 50 of a 2048 x 1024 sensor as its row of the mapping says.
TEST(orientationTypesTest, EachTypeMapsTheCameraWindow)
{
	const int W = 2048, H = 1024, Hp = 0, Hs = 100, Vp = 10, Vs = 50;
	struct {
		int orientation;
		int rotation;
		int type;
		int hpos, vpos, hsize, vsize;
	} cases[] = {
		{ 1, 0, 0, Hp, Vp, Hs, Vs },
		{ 2, 0, 1, W - Hs - Hp, Vp, Hs, Vs },
		{ 3, 0, 2, Hp, H - Vs - Vp, Hs, Vs },
		{ 1, 180, 3, W - Hs - Hp, H - Vs - Vp, Hs, Vs },
		{ 1, 90, 4, H - Vs - Vp, Hp, Vs, Hs },
		{ 2, 90, 5, H - Vs - Vp, W - Hs - Hp, Vs, Hs },
		{ 1, 270, 6, Vp, W - Hs - Hp, Vs, Hs },
		{ 2, 270, 7, Vp, Hp, Vs, Hs },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " at " << c.rotation);
		testview view;
		view.enable_properties();
		view.expose_modes(SLOT_ORIENTATION, { 1, 2, 3 }, c.orientation);
		view.expose_modes(SLOT_ROTATION, { 0, 90, 180, 270 }, c.rotation);
		view.expose_modes(SLOT_BITPERCHANNEL, { 16 }, 16);
		view.expose_modes(SLOT_COLORTYPE, { 1 }, 1);
		view.expose_range(SLOT_HPOS, 0, W - 4, 4, Hp);
		view.expose_range(SLOT_HSIZE, 4, W, 4, Hs);
		view.expose_range(SLOT_VPOS, 0, H - 4, 2, Vp);
		view.expose_range(SLOT_VSIZE, 2, H, 2, Vs);
		view.expose_range(SLOT_IMAGE_WIDTH, 4, W, 4, Hs);
		view.expose_range(SLOT_IMAGE_HEIGHT, 2, H, 2, Vs);
		view.support_property_outputdata_orientation();
		ASSERT_EQ(view.setup_default_propertyvalues(), 1);
		ASSERT_EQ(view.update_properties(), 1);
		EXPECT_EQ(view.get_orientationtype(), c.type);
		const struct {
			int id;
			double expect;
		} reads[] = { { 0x402110, (double)c.hpos }, { 0x402130, (double)c.vpos },  { 0x402120, (double)c.hsize },
			      { 0x402140, (double)c.vsize }, { 0x420210, (double)c.hsize }, { 0x420220, (double)c.vsize } };
		for (const auto &r : reads) {
			double v = -1;
			EXPECT_EQ(view.get_propertyvalue(r.id, v, 0, 0), 1) << std::hex << r.id;
			EXPECT_EQ(v, r.expect) << std::hex << r.id;
		}
		// The ranges follow the axes the type shows.
		EXPECT_EQ(view.base(SLOT_HSIZE)->get_valuemax(), c.type < 4 ? W : H);
	}
}

TEST_F(orientationTest, AreaUnitTriplesExchangeForQuarterTurns)
{
	GRABAREAUNIT unit = {};
	int32_t *words = &unit.hpos_min;
	for (int i = 0; i < 12; i++)
		words[i] = i;
	int w = 2048, h = 1024;
	ASSERT_EQ(view.convert_subarray_areaunit_by_orientation(unit, w, h), 1);
	EXPECT_EQ(w, 1024);
	EXPECT_EQ(h, 2048);
	const int32_t expect[12] = { 3, 4, 5, 0, 1, 2, 9, 10, 11, 6, 7, 8 };
	EXPECT_EQ(memcmp(words, expect, sizeof expect), 0);

	view.work(SLOT_ROTATION)->set_value(180);
	view.base(SLOT_ROTATION)->set_value(180);
	ASSERT_EQ(view.convert_subarray_areaunit_by_orientation(unit, w, h), 1);
	EXPECT_EQ(w, 1024);
	EXPECT_EQ(memcmp(words, expect, sizeof expect), 0);
}

class binningTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		view.enable_properties();
		view.expose_modes(SLOT_BINNING, { 1, 2, 4 }, 1);
		view.expose_modes(SLOT_BINNINGINDEPENDENT, { 1, 2 }, 1);
		view.expose_modes(SLOT_BINNINGHORZ, { 1, 2, 4 }, 1);
		view.expose_modes(SLOT_BINNINGVERT, { 1, 2, 4 }, 1);
		ASSERT_EQ(view.setup_default_propertyvalues(), 1);
	}
	double value(int slot) { return view.work(slot)->get_value(); }
	testview view;
};

TEST_F(binningTest, TwoHalfWordsSwitchToIndependentBinning)
{
	EXPECT_EQ(view.setvalue_binning(0x00020002), 1);
	EXPECT_EQ(value(SLOT_BINNINGVERT), 2);
	EXPECT_EQ(value(SLOT_BINNINGHORZ), 2);
	EXPECT_EQ(value(SLOT_BINNINGINDEPENDENT), 2);

	// One value goes back to the joint binning.
	EXPECT_EQ(view.setvalue_binning(4), 1);
	EXPECT_EQ(value(SLOT_BINNING), 4);
	EXPECT_EQ(value(SLOT_BINNINGINDEPENDENT), 1);
}

TEST_F(binningTest, FailedHorizontalWriteRestoresTheVerticalBinning)
{
	view.failing[0x401130] = ZELOERR_INVALIDVALUE;
	EXPECT_EQ(view.setvalue_binning(0x00040002), ZELOERR_INVALIDVALUE);
	EXPECT_EQ(value(SLOT_BINNINGVERT), 1);
	EXPECT_EQ(value(SLOT_BINNINGINDEPENDENT), 1);

	view.failing.clear();
	view.failing[0x401120] = ZELOERR_FAILWRITECAMERA;
	ASSERT_EQ(view.set_propertyvalue(0x401120, 2, 0, 1), ZELOERR_FAILWRITECAMERA);
	view.work(SLOT_BINNINGINDEPENDENT)->set_value(2);
	EXPECT_EQ(view.setvalue_binning(2), ZELOERR_FAILWRITECAMERA);
	EXPECT_EQ(value(SLOT_BINNING), 1); // put back
}

TEST(pixeltypeTest, DataAndPixelTypesFollowEachOther)
{
	testview view;
	view.set_packedmono12(1);
	view.set_datatype_raw(4);
	int t = 0;
	EXPECT_EQ(view.getvalue_datatype(t, 0), ZELOERR_NEWAPIREQUIRED);
	EXPECT_EQ(view.getvalue_datatype(t, 1), 1);
	EXPECT_EQ(t, 4);
	EXPECT_EQ(view.getvalue_pixeltype(t, 0), 1);
	EXPECT_EQ(t, 3); // packed mono 12

	struct {
		double pixeltype;
		int datatype;
	} cases[] = { { 1, 1 }, { 2, 2 }, { 3, 4 }, { 5, 4 }, { 33, 0x40000 }, { 34, 0x100000 },
		      { 41, 0x400 }, { 42, 0x1000 }, { 22, 0 }, { 0, 0 }, { 43, 0 } };
	for (const auto &c : cases)
		EXPECT_EQ(view.get_datatype_from_pixeltype(c.pixeltype), c.datatype) << c.pixeltype;

	view.set_datatype_raw(2);
	EXPECT_EQ(view.setvalue_bitstype(2), ZELOERR_NOTSUPPORT);
	EXPECT_EQ(view.setvalue_bitstype(4), 1);
	view.set_datatype_raw(0x40000);
	EXPECT_EQ(view.setvalue_bitstype(1), ZELOERR_NOTSUPPORT);
	view.set_datatype_raw(0x400);
	EXPECT_EQ(view.setvalue_bitstype(4), ZELOERR_UNREACH);
}

TEST(pixeltypeTest, PixelTypePropertyOffersWhatTheCapabilityAllows)
{
	testview view;
	view.set_capability_datatype(0x1 | 0x2 | 0x40000);
	view.set_datatype_raw(2);
	ASSERT_EQ(view.update_property_imagepixeltype(1, 1), 1);
	zelo_property *p = view.work(SLOT_IMAGE_PIXELTYPE);
	EXPECT_TRUE(p->get_attribute() & ZPROP_ATTR_READABLE);
	EXPECT_TRUE(p->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_FALSE(p->get_attribute() & (ZPROP_ATTR_ACCESSREADY | ZPROP_ATTR_ACCESSBUSY));
	EXPECT_TRUE(p->is_support(1));
	EXPECT_TRUE(p->is_support(33));
	EXPECT_FALSE(p->is_support(41));
	EXPECT_EQ(p->get_value(), 2);

	testview single;
	single.set_capability_datatype(0x2);
	ASSERT_EQ(single.update_property_imagepixeltype(0, 1), 1);
	EXPECT_FALSE(single.work(SLOT_IMAGE_PIXELTYPE)->get_attribute() & ZPROP_ATTR_WRITABLE);
}

TEST(sensormodeTest, TestsReadTheSensorMode)
{
	testview view;
	zelo_property *sm = view.work(SLOT_SENSORMODE);
	sm->support_modearray(std::vector<int>{ 1, 4, 14 }.data(), 3);
	sm->set_value(4);
	// The area, line, TDI and progressive tests read the value even while the
	// property is not readable; the others need it readable.
	EXPECT_TRUE(view.is_sensormode_tdi());
	EXPECT_FALSE(view.is_sensormode_area());
	sm->set_value(14);
	EXPECT_FALSE(view.is_sensormode_splitview());
	sm->add_attribute(ZPROP_ATTR_READABLE);
	EXPECT_TRUE(view.is_sensormode_splitview());
	EXPECT_TRUE(view.is_onecamera_multiview_mode());
	EXPECT_EQ(view.get_sensormode(), 14);
}

} // namespace
