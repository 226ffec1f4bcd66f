// Opening the camera: the register bring-up of every open after the first,
// factory mode, the compatibility level the view writes into the camera,
// and the runtime version the camera requires.
#include "iidc2view.h"

#include <stdio.h>
#include <string.h>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::contains;
using iidc2viewtest::readable_attr;
using iidc2viewtest::viewcamera;

// The bring-up sets every register that has a camera default back to it.
const char BRINGUP[] = "EXPOSURE TIME+8 =0x4";

template <class VIEW>
void second_open_runs_the_bringup(const char *file, const char *model)
{
	viewcamera<VIEW> c(file, true, std::string("camera.model ") + model + "\n");
	c.make();
	c.clearlog();
	ASSERT_EQ(1, c.open());
	EXPECT_FALSE(contains(c.writes(), BRINGUP)) << "first open";
	c.view->close(0);
	c.clearlog();
	ASSERT_EQ(1, c.open());
	EXPECT_TRUE(contains(c.writes(), BRINGUP)) << "second open";
}

TEST(Iidc2Open, SecondOpenStartsWithTheBringUp)
{
	second_open_runs_the_bringup<viewiidc2>("k17816-20cu.cam", "K17816-20CU");
	second_open_runs_the_bringup<viewiidc2usb>("k68257-22up.cam", "K68257-22UP");
}

struct factorycase {
	bool usb;
	const char *file;
	const char *model;
	uint32_t configuration; // CONFIGRATION STATUS
	int oem;
	int result;
};

class Iidc2FactoryMode : public testing::TestWithParam<factorycase>
{
};

template <class VIEW>
void open_in_factorymode(const factorycase &c)
{
	viewcamera<VIEW> cam(c.file, true, std::string("camera.model ") + c.model + "\n");
	cam.sim().set_value("CONFIGRATION STATUS", c.configuration);
	cam.make(c.oem);
	EXPECT_EQ(c.result, cam.open());
	if (c.result == 1 && c.oem) {
		// Opened, but it shows no camera property.
		EXPECT_FALSE(readable_attr(cam.prop(ZELO_IDPROP_EXPOSURETIME)));
		EXPECT_EQ(0, cam.view->getvalue_capability_datatype());
	}
}

TEST_P(Iidc2FactoryMode, RefusedWithoutTheOemMode)
{
	const factorycase &c = GetParam();
	if (c.usb)
		open_in_factorymode<viewiidc2usb>(c);
	else
		open_in_factorymode<viewiidc2>(c);
}

INSTANTIATE_TEST_SUITE_P(
	Cameras, Iidc2FactoryMode,
	testing::Values(factorycase{ false, "k17816-20cu.cam", "K17816-20CU", 1, 0, (int)ZELOERR_RUNAS_FACTORYMODE },
			factorycase{ false, "k17816-20cu.cam", "K17816-20CU", 1, 0x400, 1 },
			factorycase{ false, "k17816-20cu.cam", "K50050-22", 0, 0, (int)ZELOERR_NOTSUPPORT },
			factorycase{ false, "k17816-20cu.cam", "K50050-22", 0, 0x400, 1 },
			factorycase{ true, "k68257-22up.cam", "K68257-22UP", 1, 0, (int)ZELOERR_RUNAS_FACTORYMODE },
			factorycase{ true, "k68257-22up.cam", "K68257-22UP", 1, 0x400, 1 }));

// The limited version of a K17816-20CU at camera version 4.02.01.
struct levelcase {
	const char *version; // camera firmware version
	const char *current; // DEVICE LIMTED VERSION before the open
	const char *keys; // further register keys of DEVICE LIMTED VERSION
	int result;
	bool written;
	bool bringup;
};

class Iidc2LimitedVersion : public testing::TestWithParam<levelcase>
{
};

std::string k17816_with_level(const levelcase &c)
{
	char text[512];
	snprintf(text, sizeof(text),
		 "register DEVICE FIRMWARE VERSION\ncount 16\ntext %s\n"
		 "register DEVICE LIMTED VERSION\ncount 16\ntext %s\n%s"
		 "register EXPOSURE TIME\nscale 1 1000000\nrange 10 10000000\nvalue 10000\ndefault 10000\n",
		 c.version, c.current, c.keys);
	return text;
}

TEST_P(Iidc2LimitedVersion, WrittenReadBackAndBroughtUp)
{
	const levelcase &c = GetParam();
	viewcamera<viewiidc2> cam(k17816_with_level(c), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	cam.clearlog();
	EXPECT_EQ(c.result, v.check_zelo_limitedversion());
	bool written = false;
	for (const iidc2sim::transfer &t : cam.sim().get_log()) {
		if (t.direction != 'w' || t.where.find("DEVICE LIMTED VERSION") == std::string::npos)
			continue;
		written = true;
		EXPECT_EQ(16u, t.bytes) << "the level goes as 16 bytes";
		EXPECT_EQ(0x32302E34u, t.value) << "\"4.02\"";
	}
	EXPECT_EQ(c.written, written);
	EXPECT_EQ(c.bringup, contains(cam.writes(), BRINGUP));
	if (c.written && c.result == 1) {
		// Zero padded behind the level.
		const uint64_t a = cam.sim().address_of("DEVICE LIMTED VERSION") + 16;
		uint32_t w[4] = {};
		for (int i = 0; i < 4; i++)
			cam.sim().peek(a + 4 * i, w[i]);
		EXPECT_EQ(0x32302E34u, w[0]);
		EXPECT_EQ(0u, w[1] | w[2] | w[3]);
	}
}

INSTANTIATE_TEST_SUITE_P(
	Levels, Iidc2LimitedVersion,
	testing::Values(levelcase{ "4.02.01", "3.00", "", 1, true, true },
			levelcase{ "4.02.01", "4.02", "", 1, false, false },
			levelcase{ "4.01", "3.00", "", 1, false, false },
			levelcase{ "4.02.01", "3.00", "fault w 0x83002000\n", (int)ZELOERR_FAILWRITECAMERA, true, false },
			levelcase{ "4.02.01", "3.00", "readonly\n", (int)ZELOERR_FAILWRITECAMERA, false, false },
			levelcase{ "4.02.01", "3.00", "discard\n", (int)ZELOERR_VERSIONMISMATCH, true, false }));

TEST(Iidc2Open, LevelRefusedFailsTheOpen)
{
	levelcase c = { "4.02.01", "3.00", "discard\n", 0, false, false };
	viewcamera<viewiidc2> cam(k17816_with_level(c), false, "camera.model K17816-20CU\n");
	cam.make();
	EXPECT_EQ((int)ZELOERR_VERSIONMISMATCH, cam.open());
}

// The camera module's own build number (the third number of its version).
int module_build(viewbase &v)
{
	char text[64] = {};
	v.getstring(ZELO_IDSTR_MODULEVERSION, text, sizeof(text));
	int n[4] = {};
	sscanf(text, "%d.%d.%d.%d", &n[0], &n[1], &n[2], &n[3]);
	return n[2];
}

TEST(Iidc2Open, RequiredRuntimeVersion)
{
	struct {
		int build; // added to the module's build; -1: the text "00.00.0000"
		int result;
	} const cases[] = { { -1, 1 }, { 0, 1 }, { 1, (int)ZELOERR_NEWRUNTIMEREQUIRED } };
	for (const auto &c : cases) {
		viewcamera<viewiidc2> probe("register CONFIGRATION STATUS\nreadonly\n", false, "camera.model K17816-20CU\n");
		const int build = module_build(probe.make());
		char text[256];
		if (c.build < 0)
			snprintf(text, sizeof(text), "register MINIMUM ZELO VERSION\ncount 16\nreadonly\ntext 00.00.0000\n");
		else
			snprintf(text, sizeof(text), "register MINIMUM ZELO VERSION\ncount 16\nreadonly\ntext 04.00.%d\n",
				 build + c.build);
		viewcamera<viewiidc2> cam(text, false, "camera.model K17816-20CU\n");
		cam.make();
		EXPECT_EQ(c.result, cam.open()) << text;
	}
}

TEST(Iidc2Open, RequiredVersionFillingTheWholeBlockIsReadAsOneText)
{
	// 1024 characters and no terminator in the camera's block: the view
	// reads the text within the block it was given.
	const std::string digits = "04.00." + std::string(1018, '7');
	viewcamera<viewiidc2> cam("register MINIMUM ZELO VERSION\ncount 1024\nreadonly\ntext " + digits + "\n", false,
				  "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	EXPECT_EQ((int)ZELOERR_NEWRUNTIMEREQUIRED, v.check_camera_requestversion());
	char text[64] = {};
	EXPECT_EQ(1, v.getstring(ZELO_IDSTR_REQUIREDRUNTIMEVERSION, text, sizeof(text)));
	EXPECT_EQ(digits.substr(0, 63), text);
}

// The capture preparation hands the grabber its capture mode: 0x100 for a
// counted capture, 2 for the K78608-51U's image buffer and 0x1000 when its
// camera has acquisition command 16; the start then records the command of
// that mode (10 for the image buffer, else 8), which a camera without it
// refuses.
TEST(Iidc2Open, CaptureModeAndStartCommand)
{
	const struct {
		const char *file, *model;
		const char *commands; // ACQUISITION COMMAND values, "" as described
		int count;
		int mode;
		int start;
	} cases[] = {
		{ "k17816-20cu.cam", "K17816-20CU", "", 4, 0x100, 1 },
		{ "k17816-20cu.cam", "K17816-20CU", "", -1, 0, 1 },
		{ "k17816-20cu.cam", "K17816-20CU", "1 9 10", 4, 0x100, (int)ZELOERR_FAILWRITECAMERA },
		{ "k78608-51u.cam", "K78608-51U", "", 4, 0x1102, 1 },
		{ "k78608-51u.cam", "K78608-51U", "1 8 9 10", 4, 0x102, 1 }, // no command 16
		{ "k78608-51u.cam", "K78608-51U", "1 9 10 16", 4, 0x1102, 1 }, // no command 8
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.model) + " " + c.commands + " " + std::to_string(c.count));
		std::string text = iidc2viewtest::description(c.file);
		if (*c.commands != '\0') {
			const size_t at = text.find("register ACQUISITION COMMAND\nvalues ");
			ASSERT_NE(std::string::npos, at);
			const size_t end = text.find('\n', at + 29);
			text.replace(at, end - at, std::string("register ACQUISITION COMMAND\nvalues ") + c.commands);
		}
		viewcamera<viewiidc2> cam(text, false, std::string("camera.model ") + c.model + "\n");
		viewiidc2 &v = cam.make();
		ASSERT_EQ(1, cam.open());
		int count = c.count;
		ASSERT_EQ(1, v.on_prepare_captureex(count));
		EXPECT_EQ(c.mode, cam.camera.grabber->get_precapture());
		EXPECT_EQ(c.start, v.on_start_capture(0));
		v.idle();
	}
}

// A camera sending packed 12-bit pixels has its frames taken into the
// module's own buffers; only frames the application attached keep it out.
// The module's own frames, once attached to the grabber, must not turn the
// decision round in the middle of a capture.
TEST(Iidc2Open, PackedPixelsGoStraightIntoTheModulesFrames)
{
	viewcamera<viewiidc2usb> usb("k68257-22up.cam", true, "camera.model K68257-22UP\n");
	viewiidc2usb &v = usb.make();
	ASSERT_GE(usb.open(), 0);
	ASSERT_EQ(1, v.is_support_pixeltype_packedmono12());
	struct {
		const char *name;
		uint8_t captureoption;
		int direct;
	} const cases[] = {
		{ "nothing attached", 0x00, 1 },
		{ "the module's frames attached", 0x01, 1 },
		{ "the application's frames", 0x03, 0 },
	};
	for (const auto &c : cases) {
		v.m_captureoption = c.captureoption;
		EXPECT_EQ(c.direct, v.is_necessary_alloc_direct(0)) << c.name;
	}
	v.m_captureoption = 0;
}

} // namespace
