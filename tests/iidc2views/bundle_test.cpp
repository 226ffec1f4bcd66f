// The frame bundle group of the IIDC2 views: the number kept while bundle
// mode is off and written when it is switched on, the bundle limit when
// the bundle number leaves no rows, the USB3 view's modes when one frame
// fills the full frame, the modes each view offers under each limit, the
// models that offer no bundle, and the camera's internal buffer frame
// count at open.
#include "iidc2view.h"

#include <utility>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::put;
using iidc2viewtest::readable_attr;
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

// Where one full frame holds a single frame, the USB3 view keeps ON among
// the bundle modes, read only, and the number range collapses to 2; a
// band of a quarter of the sensor offers both, up to 4.
TEST(Iidc2FrameBundle, UsbViewKeepsOnWhenOneFrameFits)
{
	const struct {
		double vsize;
		bool writable;
		double max, step;
	} cases[] = { { 2048, false, 2, 0 }, { 512, true, 4, 1 } };
	for (const auto &c : cases) {
		viewcamera<viewiidc2usb> cam("k30910-52u.cam", true, "camera.model K68257-22UP\n");
		viewiidc2usb &v = cam.make();
		ASSERT_EQ(1, cam.open());
		put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
		put(v, ZELO_IDPROP_SUBARRAYVSIZE, c.vsize);
		ASSERT_EQ(2048 / (int)c.vsize, v.get_restricted_framebundlenumbermax()) << c.vsize;
		v.update_properties_framebundle(0, 1);
		zelo_property *mode = cam.prop(ZELO_IDPROP_FRAMEBUNDLEMODE);
		zelo_property *number = cam.prop(ZELO_IDPROP_FRAMEBUNDLENUMBER);
		const std::vector<int> modes(mode->get_supportlist(), mode->get_supportlist() + mode->get_supportcount());
		EXPECT_EQ((std::vector<int>{ 1, 2 }), modes) << c.vsize;
		EXPECT_EQ(c.writable, (mode->get_attribute() & ZPROP_ATTR_WRITABLE) != 0) << c.vsize;
		EXPECT_DOUBLE_EQ(c.max, number->get_valuemax()) << c.vsize;
		EXPECT_DOUBLE_EQ(c.step, number->get_valuestep()) << c.vsize;
	}
}

// A view whose bundle limit is `limit`, whatever the frame.
template <class VIEW>
class limitedview : public VIEW
{
public:
	int limit = 0;
	int get_restricted_framebundlenumbermax() override { return limit; }
};

// The modes FRAMEBUNDLE MODE offers under each bundle limit (0: none
// computed) and whether it is writable.
template <class VIEW>
std::pair<std::vector<int>, bool> modes_under(const char *file, const char *model, int limit)
{
	viewcamera<limitedview<VIEW>> cam(file, true, std::string("camera.model ") + model + "\n");
	limitedview<VIEW> &v = cam.make();
	EXPECT_EQ(1, cam.open()) << model;
	v.limit = limit;
	v.update_properties_framebundle(0, 1);
	zelo_property *mode = cam.prop(ZELO_IDPROP_FRAMEBUNDLEMODE);
	if (mode == nullptr)
		return {};
	return { std::vector<int>(mode->get_supportlist(), mode->get_supportlist() + mode->get_supportcount()),
		 (mode->get_attribute() & ZPROP_ATTR_WRITABLE) != 0 };
}

// The generic view offers ON only while more than one frame fits in a full
// frame: a limit of 0 or 1 leaves OFF alone, read only. The USB3 view keeps
// ON under every limit (its number range collapses instead).
TEST(Iidc2FrameBundle, OnIsOfferedByEachViewsLimit)
{
	const struct {
		int limit;
		std::vector<int> generic;
		bool genericwritable;
	} cases[] = {
		{ 0, { 1 }, false },
		{ 1, { 1 }, false },
		{ 2, { 1, 2 }, true },
		{ 8, { 1, 2 }, true },
	};
	for (const auto &c : cases) {
		const auto generic = modes_under<viewiidc2>("k30910-52u.cam", "K30910-52U", c.limit);
		EXPECT_EQ(c.generic, generic.first) << c.limit;
		EXPECT_EQ(c.genericwritable, generic.second) << c.limit;
		const auto usb = modes_under<viewiidc2usb>("k30910-52u.cam", "K68257-22UP", c.limit);
		EXPECT_EQ((std::vector<int>{ 1, 2 }), usb.first) << c.limit;
	}
}

// A band of 2048 x 256 on the 2048 x 2048 sensor leaves room for bundles of
// up to 8 frames, and the camera has the bundle registers; the
// K30910-52U-50 still offers no bundle (its trigger capabilities are fixed),
// so bundle mode cannot be switched on there and the camera is not written.
TEST(Iidc2FrameBundle, FixedTriggerCapabilitiesOfferNoBundle)
{
	const struct {
		const char *model;
		bool offered;
	} cases[] = { { "K30910-52U-50", false }, { "K30910-52U", true } };
	for (const auto &c : cases) {
		viewcamera<viewiidc2> cam("k30910-52u.cam", true, std::string("camera.model ") + c.model + "\n");
		viewiidc2 &v = cam.make();
		ASSERT_EQ(1, cam.open()) << c.model;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYVSIZE, 256, 0, 1)) << c.model;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 2, 0, 1)) << c.model;
		v.update_properties();
		EXPECT_EQ(8, v.get_restricted_framebundlenumbermax()) << c.model;
		unsigned int mask = 0;
		EXPECT_EQ(c.offered ? 1 : (int)ZELOERR_NOTSUPPORT, v._getsupportframebundlemode(mask)) << c.model;
		zelo_property *mode = cam.prop(ZELO_IDPROP_FRAMEBUNDLEMODE);
		ASSERT_NE(nullptr, mode);
		EXPECT_EQ(c.offered, readable_attr(mode)) << c.model;
		EXPECT_EQ(c.offered, mode->is_support(2) && readable_attr(mode)) << c.model;
		cam.clearlog();
		const int r = v.set_propertyvalue(ZELO_IDPROP_FRAMEBUNDLEMODE, 2, 0, 1);
		uint32_t on = 0;
		ASSERT_TRUE(cam.sim().get_value("FRAME BUNDLE MODE", on));
		if (c.offered) {
			EXPECT_EQ(1, r) << c.model;
			EXPECT_EQ(1u, on) << c.model;
		} else {
			EXPECT_EQ((int)ZELOERR_INVALIDPROPERTYID, r) << c.model; // not offered
			EXPECT_EQ(0u, on) << c.model;
			EXPECT_TRUE(writes_to(cam.writes(), "FRAME BUNDLE").empty()) << c.model;
		}
	}
}

// At open a K17816 asks its camera for 8 internal buffer frames, or for
// "expand.device.buffercount": a camera that holds as many or more is left
// alone, one that holds fewer is given the count within its range (1 to 32).
TEST(Iidc2FrameBundle, InternalBufferFrameCountAtOpen)
{
	const struct {
		uint32_t holds;
		int expand;
		uint32_t after;
		bool written;
	} cases[] = {
		{ 4, 0, 8, true },	// the model's 8
		{ 16, 0, 16, false },	// holds more: left alone
		{ 8, 0, 8, false },	// holds as many
		{ 4, 64, 32, true },	// asked for more than the camera has
		{ 4, 20, 20, true },	// the setting's count
		{ 32, 64, 32, true },	// fewer than asked: the most written again
	};
	for (const auto &c : cases) {
		viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
		ASSERT_TRUE(cam.sim().set_value("INTERNAL BUFFER FRAME COUNT", c.holds));
		CAMERA_REGPARAM settings;
		clear_camera_regparam(settings);
		settings.expand_device_buffercount = c.expand;
		cam.make(0, &settings);
		cam.clearlog();
		ASSERT_EQ(1, cam.open()) << c.holds << " " << c.expand;
		uint32_t n = 0;
		ASSERT_TRUE(cam.sim().get_value("INTERNAL BUFFER FRAME COUNT", n));
		EXPECT_EQ(c.after, n) << c.holds << " " << c.expand;
		EXPECT_EQ(c.written, !writes_to(cam.writes(), "INTERNAL BUFFER FRAME COUNT").empty())
			<< c.holds << " " << c.expand;
	}
}

} // namespace
