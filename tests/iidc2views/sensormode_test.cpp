// The sensor mode of the IIDC2 views: the modes offered for the camera's
// image formats, the format written for a mode and the mode read back, the
// readout direction of the two views of split view, the per-mode index, and
// selected lines checked before the mode is entered.
#include "iidc2view.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::description;
using iidc2viewtest::replaced;
using iidc2viewtest::put;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writes_to;

// The K30910-52U-50 with these IMAGE FORMAT SELECTOR values (0 area, 16
// progressive, 17 dual light sheet, 18 split view, 22 selected lines).
std::string formats(const std::string &values, const std::string &current = "")
{
	// Without a camera default the bring-up leaves the format as it is.
	return replaced(description("k30910-52u.cam"), "register IMAGE FORMAT SELECTOR\nvalues 0 16 17 65\ndefault 0\n",
			"register IMAGE FORMAT SELECTOR\nvalues " + values + "\n" + current);
}

struct offercase {
	const char *values;
	std::vector<int> modes;
	bool writable;
};

class Iidc2SensorModeOffer : public testing::TestWithParam<offercase>
{
};

TEST_P(Iidc2SensorModeOffer, ModesOfTheImageFormats)
{
	const offercase &c = GetParam();
	viewcamera<viewiidc2usb> cam(formats(c.values), false, "camera.model K30910-52U-50\n");
	cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *mode = cam.prop(ZELO_IDPROP_SENSORMODE);
	ASSERT_NE(nullptr, mode);
	std::vector<int> offered(mode->get_supportlist(), mode->get_supportlist() + mode->get_supportcount());
	EXPECT_EQ(c.modes, offered);
	EXPECT_TRUE(iidc2viewtest::readable_attr(mode));
	EXPECT_EQ(c.writable, iidc2viewtest::writable_attr(mode));
}

INSTANTIATE_TEST_SUITE_P(Masks, Iidc2SensorModeOffer,
			 testing::Values(offercase{ "0", { 1 }, false },
					 offercase{ "0 16 17 18", { 1, 12, 14, 16 }, true },
					 offercase{ "0 18 22", { 1, 7, 14 }, true }));

// Opening shows the mode the camera is in, whatever sensor mode the view
// base starts from: a camera with a TDI image format (whose view base
// starts in TDI, a mode SENSOR MODE does not offer) opened in area or in
// split view, read again by the trigger group after the sensor-mode group.
TEST(Iidc2SensorMode, OpeningShowsTheCamerasOwnMode)
{
	const struct {
		const char *values, *current;
		double shown;
	} cases[] = {
		{ "0 20", "value 0\n", 1 },
		{ "0 18 20", "value 18\n", 14 },
		{ "0 16 18", "value 16\n", 12 },
	};
	for (const auto &c : cases) {
		viewcamera<viewiidc2usb> cam(formats(c.values, c.current), false, "camera.model K30910-52U-50\n");
		viewiidc2usb &v = cam.make();
		ASSERT_EQ(1, cam.open()) << c.values;
		zelo_property *mode = cam.prop(ZELO_IDPROP_SENSORMODE);
		ASSERT_NE(nullptr, mode);
		EXPECT_DOUBLE_EQ(c.shown, mode->get_value(0)) << c.values;
		EXPECT_TRUE(mode->is_support(mode->get_value(0))) << c.values;
		EXPECT_EQ((int)c.shown, v.get_sensormode()) << c.values;
		// A refresh of the trigger group alone keeps it too.
		v.update_properties_trigger(1, 1);
		EXPECT_DOUBLE_EQ(c.shown, mode->get_value(0)) << c.values;
	}
}

TEST(Iidc2SensorMode, FormatWrittenAndModeReadBack)
{
	// The camera starts in dual light sheet; a model of no kind of its own
	// (the K30910-52U-50 reads area only in the generic view).
	const std::string text = replaced(formats("0 16 17 18", "value 17\n"), "text K30910-52U-50", "text K99999-10");
	viewcamera<viewiidc2> cam(text, false, "camera.model K99999-10\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_DOUBLE_EQ(16, cam.prop(ZELO_IDPROP_SENSORMODE)->get_value(0));
	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SENSORMODE, 14, 0, 0));
	uint32_t selector = 0;
	ASSERT_TRUE(cam.sim().get_value("IMAGE FORMAT SELECTOR", selector));
	EXPECT_EQ(18u, selector);
	EXPECT_DOUBLE_EQ(14, cam.prop(ZELO_IDPROP_SENSORMODE)->get_value(0));
	// Back to area: the sub-array kept for it is written again.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SENSORMODE, 1, 0, 0));
	ASSERT_TRUE(cam.sim().get_value("IMAGE FORMAT SELECTOR", selector));
	EXPECT_EQ(0u, selector);
	// The generic view knows no selected-lines or photon-number modes.
	EXPECT_EQ(1, v.sensormode_of_imageformat(8));
	EXPECT_EQ(0, v.get_sensormodeindex(18));
}

TEST(Iidc2SensorMode, UsbIndexOfPhotonNumberResolving)
{
	viewcamera<viewiidc2usb> cam("k68257-22up.cam", true, "camera.model K68257-22UP\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_EQ(6, v.get_sensormodeindex(18));
	EXPECT_EQ(18, v.sensormode_of_imageformat(7));
}

TEST(Iidc2SensorMode, PhotonNumberResolvingAsASwitchOfItsOwn)
{
	// Image formats area, progressive and photon number resolving (21);
	// the camera's settings keep the mode as a switch.
	viewcamera<viewiidc2usb> cam(formats("0 16 21", "value 21\n"), false, "camera.model K30910-52U-50\n");
	CAMERA_REGPARAM settings;
	clear_camera_regparam(settings);
	settings.support_idprop_photonnumberresolving_mode = 1;
	viewiidc2usb &v = cam.make(0, &settings);
	ASSERT_EQ(1, cam.open());
	zelo_property *mode = cam.prop(ZELO_IDPROP_SENSORMODE);
	EXPECT_FALSE(mode->is_support(18)) << "not a sensor mode then";
	zelo_property *pnr = cam.prop(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE);
	EXPECT_DOUBLE_EQ(1, mode->get_value(0)) << "format 7 reads as area";
	ASSERT_TRUE(iidc2viewtest::writable_attr(pnr));
	EXPECT_DOUBLE_EQ(2, pnr->get_value(0)) << "the camera is in format 7";
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE, 1, 0, 0));
	uint32_t selector = 99;
	ASSERT_TRUE(cam.sim().get_value("IMAGE FORMAT SELECTOR", selector));
	EXPECT_EQ(0u, selector);
	// Progressive readout has no photon number resolving.
	put(v, ZELO_IDPROP_SENSORMODE, 12);
	v.update_properties_sensormode(0, 1);
	EXPECT_EQ(1, pnr->get_supportcount());
	EXPECT_FALSE(iidc2viewtest::writable_attr(pnr));
}

TEST(Iidc2SensorMode, ReadoutDirectionOfTwoViews)
{
	viewcamera<viewiidc2usb> cam(formats("0 16 17 18", "value 18\n"), false, "camera.model K30910-52U-50\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	ASSERT_DOUBLE_EQ(14, cam.prop(ZELO_IDPROP_SENSORMODE)->get_value(0));
	ASSERT_TRUE(cam.sim().set_value("READOUT DIRECTION", 0));
	zelo_property *direction = cam.prop(ZELO_IDPROP_READOUTDIRECTION);
	ASSERT_NE(nullptr, v.viewcopy(ZELO_IDPROP_READOUTDIRECTION, 4));
	// View 2 backward with the camera forward both: code 3 (forward,
	// backward).
	ASSERT_EQ(1, v.set_propertyvalue_sensormode(direction, ZELO_IDPROP_READOUTDIRECTION | 0x2000000, 2));
	uint32_t code = 0;
	ASSERT_TRUE(cam.sim().get_value("READOUT DIRECTION", code));
	EXPECT_EQ(8u, code);
	EXPECT_DOUBLE_EQ(1, v.viewcopy(ZELO_IDPROP_READOUTDIRECTION, 3)->get_value(0));
	EXPECT_DOUBLE_EQ(2, v.viewcopy(ZELO_IDPROP_READOUTDIRECTION, 4)->get_value(0));
	zelo_property *all = v.viewcopy(ZELO_IDPROP_READOUTDIRECTION, 2);
	EXPECT_DOUBLE_EQ(1, all->get_value(0));
	EXPECT_TRUE(all->is_multiprop_viewindependent());
	// View 1 backward too: code 2, the all-views copy backward.
	ASSERT_EQ(1, v.set_propertyvalue_sensormode(direction, ZELO_IDPROP_READOUTDIRECTION | 0x1000000, 2));
	ASSERT_TRUE(cam.sim().get_value("READOUT DIRECTION", code));
	EXPECT_EQ(1u, code);
	EXPECT_DOUBLE_EQ(2, all->get_value(0));
	EXPECT_FALSE(all->is_multiprop_viewindependent());
	// The refresh reads the pair back from the camera.
	ASSERT_TRUE(cam.sim().set_value("READOUT DIRECTION", 9));
	v.update_properties_sensormode(1, 0);
	EXPECT_DOUBLE_EQ(2, v.viewcopy(ZELO_IDPROP_READOUTDIRECTION, 3)->get_value(0));
	EXPECT_DOUBLE_EQ(1, v.viewcopy(ZELO_IDPROP_READOUTDIRECTION, 4)->get_value(0));
	EXPECT_DOUBLE_EQ(1, direction->get_value(0));
}

class linesview : public viewiidc2usb
{
public:
	zelo_property *element(int id) { return arrayelement(id); }
};

TEST(Iidc2SensorMode, SelectedLinesCheckedBeforeTheModeIsEntered)
{
	std::string text = replaced(formats("0 22"), "register ABANDON QUADLETS\ncount 4\n",
				    "register ABANDON QUADLETS\ncount 8\n");
	viewcamera<linesview> cam(text, false, "camera.model K30910-52U-50\n");
	linesview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	ASSERT_TRUE(cam.prop(ZELO_IDPROP_SENSORMODE)->is_support(7));
	ASSERT_TRUE(iidc2viewtest::writable_attr(cam.prop(ZELO_IDPROP_NUMBEROFSELECTEDLINES)));
	// Outside the mode no block is effective.
	EXPECT_FALSE(iidc2viewtest::effective_attr(v.element(0x441000)));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_NUMBEROFSELECTEDLINES, 2, 0, 0));
	const struct {
		int top0, count0, top1, count1;
		int result;
	} cases[] = { { 0, 10, 9, 11, ZELOERR_INVALID_SELECTEDLINES },
		      { 10, 10, 0, 10, ZELOERR_INVALID_SELECTEDLINES },
		      { 0, 10, 10, 10, 1 } };
	for (const auto &c : cases) {
		v.element(0x441000)->set_value(c.top0, 0, 1);
		v.element(0x442000)->set_value(c.count0, 0, 1);
		v.element(0x441010)->set_value(c.top1, 0, 1);
		v.element(0x442010)->set_value(c.count1, 0, 1);
		cam.clearlog();
		EXPECT_EQ(c.result, v.set_propertyvalue(ZELO_IDPROP_SENSORMODE, 7, 0, 0)) << c.top1;
		const std::vector<std::string> writes = cam.writes();
		// Lines 0 to 19 read: the first mask word drops only 20 to 31.
		EXPECT_EQ(c.result == 1, iidc2viewtest::contains(writes_to(writes, "ABANDON"), "=0xFFF00000")) << c.top1;
		EXPECT_EQ(c.result == 1, !writes_to(writes, "IMAGE FORMAT").empty()) << c.top1;
	}
	EXPECT_DOUBLE_EQ(7, cam.prop(ZELO_IDPROP_SENSORMODE)->get_value(0));
	// In the mode the first two blocks are effective, the third not.
	v.update_properties_readoutarea(1, 0);
	EXPECT_TRUE(iidc2viewtest::effective_attr(v.element(0x442010)));
	EXPECT_FALSE(iidc2viewtest::effective_attr(v.element(0x442020)));
}

} // namespace
