// Who the camera is: the camera-type list, the generic view's model kinds
// and limited-version lists, the real identity of cameras that present
// themselves as compatible models, and the settings of the camera types
// the USB3 view treats specially.
#include "iidc2view.h"

#include <string.h>

namespace {

using iidc2viewtest::readable_attr;
using iidc2viewtest::viewcamera;

// The text a register of the simulated camera holds.
std::string simtext(iidc2sim &sim, const std::string &name, int bytes = 16)
{
	// The text starts 16 bytes past the register's address and is read word by word, so bytes
	// should be a multiple of 4: asking for 6 would still return 8.
	const uint64_t a = sim.address_of(name) + 16;
	std::string text;
	for (int i = 0; i < bytes; i += 4) {
		uint32_t w = 0;
		sim.peek(a + i, w);
		text.append(reinterpret_cast<const char *>(&w), 4);
	}
	// The result keeps its full length, zero bytes included. A caller that compares it with a
	// shorter literal has to cut it at the first zero through c_str().
	return text;
}

// type is both what set_cameratype returns and what get_cameratype reports afterwards; value is
// what it stores through its reference argument.
struct cameratypecase {
	const char *model;
	const char *version;
	int type;
	int value;
};

class Iidc2CameraType : public testing::TestWithParam<cameratypecase>
{
};

TEST_P(Iidc2CameraType, FirstMatchingRowGivesTypeAndValue)
{
	const cameratypecase &c = GetParam();
	viewiidc2usb view;
	// Starts at -1, which no row expects, so an expected 0 proves that the call wrote it, also
	// where no type matches.
	int value = -1;
	EXPECT_EQ(c.type, view.set_cameratype(c.model, c.version, value));
	EXPECT_EQ(c.type, view.get_cameratype());
	EXPECT_EQ(c.value, value);
}

// The version text matters beyond its number: K50050-22 is type 123 with a leading V and 124
// without, and V0.90 differs from V1.05 just in the value. K21037-10 shares type 142 with K21037,
// while the shorter K2103 matches nothing and gives type 0.
INSTANTIATE_TEST_SUITE_P(Rows, Iidc2CameraType,
			 testing::Values(cameratypecase{ "K50050-22", "V1.05", 123, 0 },
					 cameratypecase{ "K50050-22", "V0.90", 123, 1 },
					 cameratypecase{ "K50050-22", "1.20", 124, 0 },
					 cameratypecase{ "K21037", "1.00", 142, 0 },
					 cameratypecase{ "K21037-10", "1.00", 142, 0 },
					 cameratypecase{ "K2103", "1.00", 0, 0 },
					 cameratypecase{ "K68257-22UP", "1.21", 0x7E, 0 }));

// A camera of the generic view with just its version texts: the grabber
// names the model.
std::string versions(const char *firmware, const char *limited)
{
	return std::string("register DEVICE FIRMWARE VERSION\ncount 16\ntext ") + firmware +
	       "\nregister DEVICE LIMTED VERSION\ncount 16\ntext " + limited + "\n";
}

struct modelcase {
	const char *model;
	int kind;
	// The level the open writes for camera version 1.13 and a register at
	// 0.50, "" for none.
	const char *level;
};

class Iidc2ModelKind : public testing::TestWithParam<modelcase>
{
};

// The kind is known after make() alone, and the limited-version check is called directly, without
// opening the camera. The level is judged by the text left in the register, not by the log: a row
// with 0.50 expects the starting text to be still there, while K78608-51U has to replace it with
// 1.12.
TEST_P(Iidc2ModelKind, KindAndLimitedVersionList)
{
	const modelcase &c = GetParam();
	viewcamera<viewiidc2> cam(versions("1.13", "0.50"), false, std::string("camera.model ") + c.model + "\n");
	viewiidc2 &v = cam.make();
	EXPECT_EQ(c.kind, v.get_modelkind());
	cam.clearlog();
	EXPECT_EQ(1, v.check_zelo_limitedversion());
	EXPECT_EQ(std::string(c.level), simtext(cam.sim(), "DEVICE LIMTED VERSION").c_str());
}

INSTANTIATE_TEST_SUITE_P(Models, Iidc2ModelKind,
			 testing::Values(modelcase{ "K17816-20CU", 1, "0.50" },
					 modelcase{ "K17816", 0, "0.50" },
					 modelcase{ "K72455-01", 1, "0.50" },
					 modelcase{ "K78608-51U", 2, "1.12" },
					 modelcase{ "K78608-51UX", 2, "1.00" },
					 modelcase{ "K31248-20", 4, "1.00" },
					 modelcase{ "K30910-52U-50", 5, "1.00" },
					 modelcase{ "K95143-20", 6, "1.00" },
					 modelcase{ "K50050-22", 7, "0.50" },
					 modelcase{ "TARNOWELI IIDC2 Based Camera", 0, "0.50" }));

// The versions sit on both sides of two limits. From 4.19 to 4.20 the extraction lines go from 0
// to 64 and the restriction bit clears; from 4.03 to 4.04 just the firmware switches change.
TEST(Iidc2Identity, GenericViewSwitchesByModelAndVersion)
{
	struct {
		const char *model;
		const char *version;
		// 64 is half the lowest subarray that still extracts: 128 lines work from 4.20 on, 112 do
		// not.
		int extractionlines;
		int restriction; // view switch bit 1
		// 0xF at 4.03 becomes 3 at 4.04: bits 2 and 3 clear, bits 0 and 1 stay set.
		int firmware;
	} const cases[] = {
		{ "K17816-20CU", "4.19", 0, 1, 3 },
		{ "K17816-20CU", "4.20", 64, 0, 3 },
		{ "K17816-20CU", "4.03", 0, 1, 0xF },
		{ "K17816-20CU", "4.04", 0, 1, 3 },
	};
	for (const auto &c : cases) {
		viewcamera<viewiidc2> cam(versions(c.version, "4.02"), false, std::string("camera.model ") + c.model + "\n");
		viewiidc2 &v = cam.make();
		EXPECT_EQ(c.extractionlines, v.get_extractionlines()) << c.version;
		EXPECT_EQ(c.restriction, (v.get_viewswitches() >> 1) & 1) << c.version;
		EXPECT_EQ(c.firmware, v.get_firmwareswitches()) << c.version;
		EXPECT_DOUBLE_EQ(1e-8, v.get_exposuretime_resolution());
	}
}

TEST(Iidc2Identity, SonyModelsGetTheDirectGainTableButTheImageBufferModelsDoNot)
{
	viewcamera<viewiidc2> k31248("k31248-20.cam", true, "camera.model K31248-20\n");
	k31248.make();
	k31248.open();
	EXPECT_TRUE(readable_attr(k31248.prop(ZELO_IDPROP_DIRECTGAINMODE)));

	viewcamera<viewiidc2> k78608("k78608-51u.cam", true, "camera.model K78608-51U\n");
	viewiidc2 &v = k78608.make();
	k78608.open();
	EXPECT_FALSE(readable_attr(k78608.prop(ZELO_IDPROP_DIRECTGAINMODE)));
	// Version 1.13 allows the master pulse; the image buffer command gives
	// precapture flag 2.
	EXPECT_EQ(0x4, v.get_modelswitches() & 0x4);
	// The expected value equals the mask, so both bits 3 and 4 have to be set; one alone fails.
	EXPECT_EQ(0x18, v.get_viewswitches() & 0x18);
}

// model, version and cameraid are the texts the view reports after make(). GRAB-ID as cameraid
// means that the grabber's own text was kept.
struct compatiblecase {
	const char *grabbermodel;
	bool blankfirst; // the model register starts with a blank
	const char *model;
	const char *version;
	const char *cameraid;
};

class Iidc2CompatibleIdentity : public testing::TestWithParam<compatiblecase>
{
};

// The grabber's version 9.99 and id GRAB-ID differ from what the registers hold, so each reported
// text shows which source it came from.
TEST_P(Iidc2CompatibleIdentity, RealIdentityRegistersReplaceTheGrabbersTexts)
{
	const compatiblecase &c = GetParam();
	viewcamera<viewiidc2usb> cam("tarnoweli-compatible.cam", true,
				     std::string("camera.model ") + c.grabbermodel +
					     "\ncamera.version 9.99\ncamera.id GRAB-ID\n");
	// Poked before make(), because the texts are checked right after it. The word is stored low
	// byte first, so 0x20, the blank, becomes the first character and 0x4B, the K, the second.
	if (c.blankfirst)
		cam.sim().poke(0xFFFFF3000090ull, 0x38364B20); // " K68..."
	viewiidc2usb &v = cam.make();
	char text[64];
	ASSERT_EQ(1, v.getstring(ZELO_IDSTR_MODEL, text, sizeof(text)));
	EXPECT_STREQ(c.model, text);
	ASSERT_EQ(1, v.getstring(ZELO_IDSTR_CAMERAID, text, sizeof(text)));
	EXPECT_STREQ(c.cameraid, text);
	// The firmware register's text replaces the version in every case.
	ASSERT_EQ(1, v.getstring(ZELO_IDSTR_CAMERAVERSION, text, sizeof(text)));
	EXPECT_STREQ(c.version, text);
}

// Model and id are decided separately. A blank at the start of the model register keeps the
// grabber's model, with %20 turned into blanks, yet the id still comes from the camera. The longer
// "compatible camera" name keeps both grabber texts and takes just the version from the register.
INSTANTIATE_TEST_SUITE_P(
	Models, Iidc2CompatibleIdentity,
	testing::Values(compatiblecase{ "TARNOWELI%20ZELO%20Compatible", false, "K68257-22UP", "1.30", "S/N 424242" },
			compatiblecase{ "Tarnoweli%20ZELO-USB3%20Compatible", false, "K68257-22UP", "1.30",
					"S/N 424242" },
			compatiblecase{ "Tarnoweli%20ZELO-USB3%20compatible%20camera", false,
					"Tarnoweli ZELO-USB3 compatible camera", "1.30", "GRAB-ID" },
			compatiblecase{ "TARNOWELI%20ZELO%20Compatible", true, "TARNOWELI ZELO Compatible", "1.30",
					"S/N 424242" }));

// The type is 0x7E, the one K68257-22UP has in the type list, so it follows the model read from
// the camera's registers and not the name the grabber gives.
TEST(Iidc2Identity, CompatibleCameraGetsItsRealCameraType)
{
	viewcamera<viewiidc2usb> cam("tarnoweli-compatible.cam", true, "camera.model TARNOWELI%20ZELO%20Compatible\n");
	viewiidc2usb &v = cam.make();
	EXPECT_EQ(0x7E, v.get_cameratype());
	EXPECT_EQ(0, v.get_usbtypeswitches() & 0x1) << "version 1.30";
	EXPECT_DOUBLE_EQ(1e-8, v.get_exposuretime_resolution());
}

// restriction is bit 0 of the USB type switches; shown is the model text the view reports, which
// can differ from the model the grabber names.
struct darovacase {
	const char *model;
	uint32_t dip;
	const char *version;
	int v3;
	int darova;
	int restriction;
	const char *shown;
};

class Iidc2Darova : public testing::TestWithParam<darovacase>
{
};

TEST_P(Iidc2Darova, SoftDipSwitchSelectsTheCompatibilityModes)
{
	const darovacase &c = GetParam();
	viewcamera<viewiidc2usb> cam("k68257-22up.cam", true, std::string("camera.model ") + c.model + "\n");
	// The switch and the version below are set before make(), since the modes, the restriction and
	// the model text are checked without opening the camera.
	cam.sim().set_value("SOFTWARE DIPSW ALL", c.dip);
	const uint64_t version = cam.sim().address_of("DEVICE FIRMWARE VERSION") + 16;
	uint32_t w = 0;
	// Exactly four characters fit the one word poked, without a terminator; the rest of the
	// register's text stays as the camera file has it. A longer version in a row would be cut
	// here.
	memcpy(&w, c.version, 4);
	cam.sim().poke(version, w);
	viewiidc2usb &v = cam.make();
	EXPECT_EQ(c.v3, v.is_v3_emulation_mode());
	EXPECT_EQ(c.darova, v.is_darova_compatibility_mode());
	EXPECT_EQ(c.restriction, v.get_usbtypeswitches() & 0x1);
	char text[64];
	ASSERT_EQ(1, v.getstring(ZELO_IDSTR_MODEL, text, sizeof(text)));
	EXPECT_STREQ(c.shown, text);
}

// Bit 0x8000 turns on the V3 emulation and 0x4000 the darova mode, independently of each other.
// Emulation also changes the model shown and keeps a trailing X: K68257-22UPX reads K17816-20CUX.
// The restriction is left at version 1.21 with both bits clear; 1.22, or 0x4000 at 1.21, removes
// it.
INSTANTIATE_TEST_SUITE_P(Modes, Iidc2Darova,
			 testing::Values(darovacase{ "K68257-22UP", 0xC000, "1.21", 1, 1, 0, "K17816-20CU" },
					 darovacase{ "K68257-22UPX", 0x8000, "1.22", 1, 0, 0, "K17816-20CUX" },
					 darovacase{ "K68257-22UP", 0x0000, "1.21", 0, 0, 1, "K68257-22UP" },
					 darovacase{ "K68257-22UP", 0x4000, "1.21", 0, 1, 0, "K68257-22UP" },
					 darovacase{ "K68257-22UP", 0x0000, "1.22", 0, 0, 0, "K68257-22UP" }));

TEST(Iidc2Identity, UsbCameraTypeSettings)
{
	viewcamera<viewiidc2usb> k21037("k21037-10.cam", true, "camera.model K21037-10\n");
	viewiidc2usb &a = k21037.make();
	// 0x8E is the 142 that the type list gives for K21037-10.
	EXPECT_EQ(0x8E, a.get_cameratype());
	EXPECT_EQ(0x2, a.get_usbtypeswitches() & 0x2);

	viewcamera<viewiidc2usb> k82200("k82200-22u.cam", true, "camera.model K82200-22U\n");
	viewiidc2usb &b = k82200.make();
	EXPECT_EQ(0x8F, b.get_cameratype());
	EXPECT_EQ(0, b.get_extrawidth());
	EXPECT_EQ(9999, k82200.prop(ZELO_IDPROP_IMAGEFOOTERFORMAT)->get_apiversion());
	zelo_property *frequency = k82200.prop(ZELO_IDPROP_READOUTFREQUECY);
	EXPECT_TRUE(frequency->is_support(2.5e6));
	EXPECT_FALSE(frequency->is_support(3e6));

	// Same camera file as the K82200-22U above with another model name, so the extra width of 4
	// instead of 0 comes from the model and not from a register.
	viewcamera<viewiidc2usb> k59186("k82200-22u.cam", true, "camera.model K59186\n");
	EXPECT_EQ(4, k59186.make().get_extrawidth());
}

} // namespace
