// The frame bundle group of the IIDC2 views: the number kept while bundle
// mode is off and written when it is switched on, and the bundle limit when
// the bundle number leaves no rows.
#include "iidc2view.h"

#include "zeloapi4.h"

namespace {

using iidc2viewtest::put;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writes_to;

// Makes a property writable over [min, max] by 1.
void writable_range(zelo_property *p, double min, double max)
{
	p->set_attribute(0x230000);
	p->support_range(min, max, 1);
}

TEST(Iidc2FrameBundle, NumberWaitsForTheModeAndIsLimitedThen)
{
	viewcamera<viewiidc2> cam("k30910-52u.cam", true, "camera.model K30910-52U-50\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *mode = cam.prop(ZELO_IDPROP_FRAMEBUNDLEMODE);
	zelo_property *number = cam.prop(ZELO_IDPROP_FRAMEBUNDLENUMBER);
	ASSERT_NE(nullptr, mode);
	ASSERT_NE(nullptr, number);
	mode->set_attribute(0x230000);
	const int modes[] = { 1, 2 };
	mode->support_modearray(modes, 2);
	mode->set_value(1, 0, 1);
	writable_range(number, 2, 100);
	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue_framebundle(number, 50));
	EXPECT_TRUE(writes_to(cam.writes(), "FRAME BUNDLE").empty());
	writable_range(number, 2, 16);
	ASSERT_EQ(1, v.set_propertyvalue_framebundle(mode, 2));
	uint32_t n = 0;
	ASSERT_TRUE(cam.sim().get_value("FRAME BUNDLE NUMBER", n));
	EXPECT_EQ(16u, n);
	EXPECT_EQ(16, number->get_value(0));
	EXPECT_EQ(0x32002u, v.get_groupupdate(0) & 0x32002u);
}

TEST(Iidc2FrameBundle, LimitWithoutRowsIsNoLimit)
{
	viewcamera<viewiidc2> cam("k30910-52u.cam", true, "camera.model K30910-52U-50\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
	put(v, ZELO_IDPROP_SUBARRAYVSIZE, 256);
	zelo_property *vsize = cam.prop(ZELO_IDPROP_SUBARRAYVSIZE);
	if (vsize->get_valuemax() <= 256)
		vsize->support_range(0, 2048);
	put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	// A bundle number of 0 sets no limit; one above the frame's height
	// still gives the frame of 256 lines back from the bundle.
	const struct {
		double number;
		int max;
	} cases[] = { { 0, 0 }, { 100000, 8 }, { 4, 8 } };
	for (const auto &c : cases) {
		put(v, ZELO_IDPROP_FRAMEBUNDLENUMBER, c.number);
		EXPECT_EQ(c.max, v.get_restricted_framebundlenumbermax()) << c.number;
	}
}

} // namespace
