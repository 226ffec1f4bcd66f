// Image information of the IIDC view: colour types and depths offered, the
// stamp producers, where the camera's footer lies in a frame, and the row
// bytes of packed 12-bit data.
#include <gtest/gtest.h>

#include "iidcviewtest.h"

using namespace iidcviewtest;

namespace {

std::vector<int> supported(zelo_property *p)
{
	return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
}

// One refresh of the group as while the view opens.
void refresh_opening(rig &r)
{
	r.view->set_opening(1);
	r.view->update_properties_imageinformation(1, 1);
	r.view->set_opening(0);
}

TEST(IidcViewImageInformation, ColourTypesAndDepths)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	r.grabber->answer("iidc_getsupportcolortype", 0x13);
	r.grabber->answer("iidc_getsupportbitsperchannel", 1 << 12 | 1 << 16);
	refresh_opening(r);
	zelo_property *colortype = r.p(ZELO_IDPROP_COLORTYPE);
	EXPECT_EQ((std::vector<int>{ 1, 2, 6 }), supported(colortype));
	EXPECT_EQ(6, colortype->get_valuedefault());
	zelo_property *bits = r.p(ZELO_IDPROP_BITPERCHANNEL);
	EXPECT_EQ((std::vector<int>{ 12, 16 }), supported(bits));
	EXPECT_NE(0u, bits->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(16, bits->get_valuedefault());

	// An InGaAs camera shows its one depth: 14 bits, or 16 in the
	// adjustment mode.
	struct Case {
		int adjustment, depth;
	} cases[] = { { 0, 14 }, { 1, 16 } };
	for (const Case &c : cases) {
		r.view->sensor_category = 7;
		r.view->adjustment_setting = (uint16_t)c.adjustment;
		refresh_opening(r);
		EXPECT_EQ(std::vector<int>{ c.depth }, supported(bits)) << c.adjustment;
		EXPECT_EQ(0u, bits->get_attribute() & ZPROP_ATTR_WRITABLE) << c.adjustment;
	}
}

TEST(IidcViewImageInformation, StampProducers)
{
	struct Case {
		int counters;
		int timestamp, framestamp;
	} cases[] = { { 0x1, 5, 2 }, { 0x2, 2, 5 }, { 0x0, 2, 2 } };
	for (const Case &c : cases) {
		rig r(camera_of("K30910-52U"));
		ASSERT_GT(r.viewok, 0);
		r.grabber->answer("iidc_getsupportcameracounter", c.counters);
		refresh_opening(r);
		EXPECT_EQ(c.timestamp, r.p(ZELO_IDPROP_TIMESTAMPPRODUCER)->get_value(0)) << c.counters;
		EXPECT_EQ(c.framestamp, r.p(ZELO_IDPROP_FRAMESTAMPPRODUCER)->get_value(0)) << c.counters;
	}
}

TEST(IidcViewImageInformation, CameraFooterFollowsTheImage)
{
	rig r(camera_of("K30910-52U", "1.00", 64, 16));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.view->appended = 32;
	r.put(ZELO_IDPROP_IMAGEFOOTERFORMAT, 3);
	r.view->update_properties_imageinformation(1, 1);
	const double rows = r.p(ZELO_IDPROP_FRAMEROWBYTES)->get_value(0);
	const double height = r.p(ZELO_IDPROP_FRAMEHEIGHT)->get_value(0);
	EXPECT_EQ(128, rows);
	EXPECT_EQ(16, height);
	EXPECT_EQ(32 + rows * height, r.p(ZELO_IDPROP_FRAMEFRAMEBYTES)->get_value(0));
	EXPECT_EQ(rows * height, r.p(ZELO_IDPROP_IMAGEFOOTERTOPOFFSETBYTES)->get_value(0));
	// The whole sensor's frame is the largest, footer counted once (the
	// buffer's maximum had it twice).
	for (int id : { ZELO_IDPROP_FRAMEFRAMEBYTES, ZELO_IDPROP_IMAGEFRAMEBYTES, ZELO_IDPROP_BUFFERFRAMEBYTES }) {
		EXPECT_EQ(32 + rows * height, r.p(id)->get_value(0)) << std::hex << id;
		EXPECT_EQ(32 + rows * height, r.p(id)->get_valuemax()) << std::hex << id;
	}

	// Any other footer format leaves the footer out of the frame.
	r.put(ZELO_IDPROP_IMAGEFOOTERFORMAT, 1);
	r.view->update_properties_imageinformation(1, 1);
	EXPECT_EQ(rows * height, r.p(ZELO_IDPROP_FRAMEFRAMEBYTES)->get_value(0));
	EXPECT_EQ(rows * height, r.p(ZELO_IDPROP_BUFFERFRAMEBYTES)->get_valuemax());
}

TEST(IidcViewImageInformation, Packed12BitRowBytes)
{
	streamtype st((streamtype_value)0x320C);
	EXPECT_EQ(3072, viewiidc::rowbytes_of(st, 2048));

	rig r(camera_of("K30910-52U", "1.00", 2048, 4));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.grabber->answer("iidc_getcolorcoding", 11);
	r.grabber->answer("iidc_getbitsperchannel", 12);
	r.view->update_properties_imageinformation(1, 0);
	EXPECT_EQ(2048, r.p(ZELO_IDPROP_IMAGEWIDTH)->get_value(0));
	EXPECT_EQ(3072, r.p(ZELO_IDPROP_IMAGEROWBYTES)->get_value(0));
}

// The buffer names the image's pixel type from the opening on and follows a
// change of it in the same refresh, offering the types of the new data.
TEST(IidcViewImageInformation, BufferPixelTypeFollowsTheImageAtOnce)
{
	rig r(camera_of("K30910-52U", "1.00", 64, 16));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	zelo_property *buffer = r.p(ZELO_IDPROP_BUFFERPIXELTYPE);
	EXPECT_EQ(2, r.p(ZELO_IDPROP_IMAGEPIXELTYPE)->get_value(0));
	EXPECT_EQ(2, buffer->get_value(0));
	EXPECT_EQ(std::vector<int>{ 2 }, supported(buffer));
	for (int type : { 1, 2, 1 }) {
		ASSERT_EQ(1, r.write(ZELO_IDPROP_IMAGEPIXELTYPE, type)) << type;
		r.view->on_update_properties();
		EXPECT_EQ(type, buffer->get_value(0)) << type;
		EXPECT_EQ(std::vector<int>{ type }, supported(buffer)) << type;
	}
}

} // namespace
