// The features the CoaXPress IIDC2 view hides or ties together by firmware
// (the early K50050 hides the high dynamic range mode, the LUT, the fan and
// the conversion factors; the next firmware runs the LUT and 16 bits only
// with the high dynamic range mode on), the temperature and cooler
// status reads paced on the view's tick, OUTPUT INTENSITY, the conversion
// factors, the LUT upload and the bits the full well gives every sensor
// mode.
#include "iidc2view.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "coaxcamera.h"
#include "myIIDC2.h"
#include "property.h"
#include "testclock.h"
#include "viewiidc2coax.h"
#include "zeloapi4.h"

namespace {

using coaxtest::clockview;
using coaxtest::coaxtrigger;
using iidc2viewtest::contains;
using iidc2viewtest::readable_attr;
using iidc2viewtest::writable_attr;

const char hdrregister[] = "register HIGH DYNAMIC RANGE MODE\nvalues 0 1\nvalue 0\nregister COOLER FAN\nvalues 0 1\n";
// The camera without the high full well register, where the high dynamic
// range mode is a register of its own.
const std::vector<std::pair<std::string, std::string>> nofullwell = { { "register HIGH FULL WELL MODE\nvalues 0 1\n",
									  "" } };

TEST(Iidc2CoaxRestrictions, FirmwareHidesOrTiesFeatures)
{
	const struct {
		const char *version;
		uint8_t restrictions; // of the bits below
		bool hdr, lut, fan, conversion; // offered
	} cases[] = {
		{ "0.90", COAXHIDE_HDR | COAXHIDE_LUT | COAXHIDE_FAN | COAXHIDE_CONVERSIONFACTOR | COAXHIDE_HDRPIXELFORMAT,
		  false, false, false, false },
		{ "1.20", COAXHIDE_HDRINTERLOCK, true, true, true, true },
		{ "2.00", 0, true, true, true, true },
	};
	const uint8_t bits = COAXHIDE_HDR | COAXHIDE_LUT | COAXHIDE_FAN | COAXHIDE_CONVERSIONFACTOR |
			     COAXHIDE_HDRPIXELFORMAT | COAXHIDE_HDRINTERLOCK;
	for (const auto &c : cases) {
		coaxtrigger cam(hdrregister, c.version);
		clockview &v = *cam.view;
		EXPECT_EQ(c.restrictions, v.get_featurerestrictions() & bits) << c.version;
		unsigned int mask = 0;
		EXPECT_EQ(c.hdr, v._getsupporthighdynamicrangemode(mask) >= 0) << c.version;
		EXPECT_EQ(c.lut, v._getsupportintensitylutmode(mask) >= 0) << c.version;
		EXPECT_EQ(c.lut, v._is_support_intensitylutmode() != 0) << c.version;
		EXPECT_EQ(c.fan, v._getsupportcoolerfan(mask) >= 0) << c.version;
		if (!c.conversion) {
			EXPECT_EQ(0, v._is_support_conversionfactor()) << c.version;
			EXPECT_EQ(0, v._is_support_conversionfactor2()) << c.version;
		}
	}
}

// What the capability tests hide stays out of the properties open offers:
// the shared cooler refresh asks the view's test, not the camera alone.
TEST(Iidc2CoaxRestrictions, OpenOffersNothingTheFirmwareHides)
{
	const struct {
		const char *version;
		bool fan, lut; // offered
	} cases[] = { { "0.90", false, false }, { "2.00", true, true } };
	for (const auto &c : cases) {
		coaxtrigger cam(hdrregister, c.version);
		ASSERT_EQ(1, cam.open()) << c.version;
		EXPECT_EQ(c.fan, readable_attr(cam.prop(ZELO_IDPROP_SENSORCOOLERFAN))) << c.version;
		EXPECT_EQ(c.lut, readable_attr(cam.prop(ZELO_IDPROP_INTENSITYLUTMODE))) << c.version;
	}
}

TEST(Iidc2CoaxRestrictions, TiedFirmwareOffersNoLutWithoutHighDynamicRange)
{
	coaxtrigger cam(hdrregister, "1.20");
	clockview &v = *cam.view;
	ASSERT_NE(0, v.get_featurerestrictions() & COAXHIDE_HDRINTERLOCK);
	const struct {
		uint32_t hdr; // the register: 0 OFF, 1 ON
		bool page; // the LUT's PAGE offered
	} cases[] = { { 0, false }, { 1, true } };
	for (const auto &c : cases) {
		ASSERT_TRUE(cam.camera().set_value("HIGH DYNAMIC RANGE MODE", c.hdr));
		unsigned int lut = 0;
		ASSERT_GE(v._getsupportintensitylutmode(lut), 0);
		EXPECT_EQ(c.page, (lut & 0x2) != 0) << c.hdr;
		EXPECT_NE(0u, lut & 0x1) << "THROUGH stays";
	}
	// 16-bit output: the high dynamic range mode cannot be switched off.
	unsigned int format = 0, hdr = 0;
	ASSERT_TRUE(cam.map().getpixelformat(format));
	ASSERT_GE(v._getsupporthighdynamicrangemode(hdr), 0);
	EXPECT_EQ(format != 4, (hdr & 0x1) != 0) << "pixel format " << format;
}

// The LUT's PAGE comes and goes with the high dynamic range mode on the
// tied firmware: every refresh of the ALU group's attributes offers what
// the camera runs now, not what it ran at open.
TEST(Iidc2CoaxRestrictions, TiedLutOfferFollowsTheHighDynamicRangeMode)
{
	coaxtrigger cam(hdrregister, "1.20", "K50050-22", nofullwell);
	ASSERT_TRUE(cam.camera().set_value("HIGH DYNAMIC RANGE MODE", 1));
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_NE(0, v.get_featurerestrictions() & COAXHIDE_HDRINTERLOCK);
	zelo_property *lut = cam.prop(ZELO_IDPROP_INTENSITYLUTMODE);
	ASSERT_TRUE(lut->is_support(2)) << "PAGE with the mode on at open";
	const struct {
		uint32_t hdr; // the register: 0 OFF, 1 ON
		bool page, writable;
	} cases[] = { { 0, false, false }, { 1, true, true }, { 0, false, false } };
	for (const auto &c : cases) {
		ASSERT_TRUE(cam.camera().set_value("HIGH DYNAMIC RANGE MODE", c.hdr));
		ASSERT_EQ(1, v.update_properties_alu(0, 0x1000)) << c.hdr;
		EXPECT_EQ(c.page, lut->is_support(2)) << c.hdr;
		EXPECT_TRUE(lut->is_support(1)) << c.hdr;
		EXPECT_EQ(c.writable, writable_attr(lut)) << c.hdr;
	}
}

TEST(Iidc2CoaxRestrictions, HighDynamicRangeTakesTheLutAlong)
{
	coaxtrigger cam(hdrregister, "1.20", "K50050-22", nofullwell);
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_NE(0, v.get_featurerestrictions() & COAXHIDE_HDRINTERLOCK);
	zelo_property *hdr = cam.prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	zelo_property *lut = cam.prop(ZELO_IDPROP_INTENSITYLUTMODE);
	ASSERT_NE(nullptr, hdr);
	ASSERT_NE(nullptr, lut);
	hdr->reset_support();
	hdr->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	hdr->support_mode(1);
	hdr->support_mode(2);
	hdr->set_value(1, 0, 1);
	lut->reset_support();
	lut->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	lut->support_mode(1);
	lut->support_mode(2);
	const struct {
		double hdr;
		double lastlut; // INTENSITY LUT MODE as the application last set it
		uint32_t hdrreg, lutreg; // the camera afterwards
		double lut;
	} cases[] = {
		{ 2, 2, 1, 1, 2 }, // on: the application's PAGE comes back
		{ 1, 2, 0, 0, 1 }, // off: no LUT
		{ 2, 1, 1, 0, 1 },
	};
	for (const auto &c : cases) {
		lut->set_userset_lastvalue(c.lastlut, 1);
		ASSERT_EQ(1, v.set_propertyvalue_contrastenhance(hdr, 0, c.hdr)) << c.hdr;
		EXPECT_EQ(c.hdrreg, cam.reg("HIGH DYNAMIC RANGE MODE")) << c.hdr;
		EXPECT_EQ(c.lutreg, cam.reg("LUT ENABLE")) << c.hdr << " " << c.lastlut;
		EXPECT_DOUBLE_EQ(c.lut, lut->get_value(0)) << c.hdr << " " << c.lastlut;
		EXPECT_DOUBLE_EQ(c.hdr, hdr->get_value(0));
	}
}

/*
 * The cooler on the view's tick.
 */

// The camera's reads of the register `name` in its log.
int reads_of(coaxtrigger &cam, const char *name)
{
	int n = 0;
	for (const iidc2sim::transfer &t : cam.camera().get_log()) {
		if (t.direction == 'r' && t.where.compare(0, strlen(name), name) == 0)
			n++;
	}
	return n;
}

TEST(Iidc2CoaxCooler, ReadsPacedOnTheViewsTick)
{
	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *temperature = cam.prop(ZELO_IDPROP_SENSORTEMPERATURE);
	zelo_property *status = cam.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
	ASSERT_TRUE(readable_attr(temperature));
	auto reads = [&](const char *name) { return reads_of(cam, name); };
	// Whatever open read is a second old.
	v.now += 1000;
	cam.camera().clear_log();
	const struct {
		uint32_t advance; // ms on the view's tick before the read
		int reads; // of TEMPERATURE READING so far
	} steps[] = { { 0, 1 }, { 999, 1 }, { 1, 2 }, { 500, 2 }, { 0x7FFFFFFF, 3 } };
	for (const auto &s : steps) {
		v.now += s.advance;
		ASSERT_EQ(1, v.inquire_propertyvalue_sensorcooler(temperature)) << s.advance;
		EXPECT_EQ(s.reads, reads("TEMPERATURE READING")) << s.advance;
		EXPECT_DOUBLE_EQ(-20, temperature->get_value(0));
	}

	// The status likewise, with its codes.
	ASSERT_TRUE(readable_attr(status));
	const struct {
		uint32_t code; // the register (32 and 33 are the camera's errors)
		double value;
	} codes[] = { { 32, -1 }, { 33, -2 }, { 1, 2 }, { 0, 1 },
		      // The camera's further errors are NONE on this view.
		      { 34, 0 }, { 47, 0 } };
	for (const auto &c : codes) {
		v.now += 1000;
		ASSERT_TRUE(cam.camera().set_value("COOLER STATUS", c.code));
		ASSERT_EQ(1, v.inquire_propertyvalue_sensorcooler(status)) << c.code;
		EXPECT_DOUBLE_EQ(c.value, status->get_value(0)) << c.code;
		// Within the second the camera is not asked again.
		ASSERT_TRUE(cam.camera().set_value("COOLER STATUS", 2));
		ASSERT_EQ(1, v.inquire_propertyvalue_sensorcooler(status));
		EXPECT_DOUBLE_EQ(c.value, status->get_value(0)) << c.code;
	}
}

// The temperature and the cooler status read again at any age of the last
// read (more than 999 ms), and across the 32-bit wrap.
TEST(Iidc2CoaxCooler, AReadOfAnyAgeIsReadAgain)
{
	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *temperature = cam.prop(ZELO_IDPROP_SENSORTEMPERATURE);
	zelo_property *status = cam.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
	auto asked = [&](uint64_t at) {
		cam.camera().clear_log();
		v.now = at;
		EXPECT_EQ(1, v.inquire_propertyvalue_sensorcooler(temperature));
		EXPECT_EQ(1, v.inquire_propertyvalue_sensorcooler(status));
		return reads_of(cam, "TEMPERATURE READING") + reads_of(cam, "COOLER STATUS");
	};
	// The clock going back makes a read fresh.
	zelotest::expect_asked_again_after_any_age(asked, [&](uint64_t at) { asked(at - 100000); }, 999);
}

TEST(Iidc2CoaxContrast, FullWellDecidesTheBitsOfEveryMode)
{
	coaxtrigger cam(hdrregister, "2.00");
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *hdr = cam.prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	hdr->reset_support();
	hdr->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	hdr->support_mode(1);
	hdr->support_mode(2);
	hdr->set_value(1, 0, 1);
	const struct {
		double value;
		uint32_t fullwell;
		double bits;
	} cases[] = { { 2, 1, 16 }, { 1, 0, 12 } };
	for (const auto &c : cases) {
		ASSERT_EQ(1, v.set_propertyvalue_contrastenhance(hdr, 0, c.value)) << c.value;
		EXPECT_EQ(c.fullwell, cam.reg("HIGH FULL WELL MODE")) << c.value;
		EXPECT_EQ(0u, cam.reg("HIGH DYNAMIC RANGE MODE")) << "the full well is the camera's form";
		for (int i = 0; i < v.records(); i++) {
			if (v.record(i, 1) != 0) {
				EXPECT_DOUBLE_EQ(c.bits, v.record(i, 0)) << "record " << i;
			}
		}
	}
}

// A READOUT SPEED the camera took may have moved its high dynamic range
// mode; where the view shows that mode fixed, the application's goes to
// the camera again.
TEST(Iidc2CoaxContrast, ReadoutSpeedWriteGivesTheHighDynamicRangeModeBack)
{
	coaxtrigger cam(hdrregister, "2.00", "K50050-22", nofullwell);
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *hdr = cam.prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	zelo_property *speed = cam.prop(ZELO_IDPROP_READOUTSPEED);
	ASSERT_TRUE(writable_attr(speed));
	ASSERT_TRUE(speed->is_support(1) && speed->is_support(2));
	// Shown fixed, the application's ON kept by the view.
	hdr->reset_support();
	hdr->set_attribute(ZPROP_ATTR_READABLE);
	hdr->support_mode(2);
	hdr->set_userset_lastvalue(2, 1);
	ASSERT_EQ(0u, cam.reg("HIGH DYNAMIC RANGE MODE"));
	const double other = speed->get_value(0) == 1 ? 2 : 1;
	ASSERT_EQ(1, v.set_propertyvalue_readoutspeed(speed, other));
	EXPECT_EQ(1u, cam.reg("HIGH DYNAMIC RANGE MODE")) << "ON written again";
}

TEST(Iidc2CoaxAlu, HotPixelLevelDefaultsToTheCamerasLevel)
{
	const struct {
		uint32_t reg; // WHITE NOISE CORRECTION LEVEL at open
		double def;
	} cases[] = { { 0, 1 }, { 1, 2 }, { 2, 3 } };
	for (const auto &c : cases) {
		coaxtrigger cam("register WHITE NOISE CORRECTION LEVEL\nvalues 0 1 2\nvalue " + std::to_string(c.reg) + "\n");
		ASSERT_EQ(1, cam.open()) << c.reg;
		zelo_property *level = cam.prop(ZELO_IDPROP_HOTPIXELCORRECTLEVEL);
		ASSERT_TRUE(writable_attr(level)) << c.reg;
		EXPECT_DOUBLE_EQ(c.def, level->get_valuedefault()) << c.reg;
		EXPECT_DOUBLE_EQ(c.def, level->get_value(0)) << c.reg;
	}
}

// A cooler of type 2 (register value 1): the switch is the application's.
const char coolertype[] = "register COOLER TYPE\nvalues 0 1\nvalue 1\nreadonly\n";

TEST(Iidc2CoaxCooler, SwitchOnlyForACoolerTypeOtherThanOne)
{
	const struct {
		const char *what;
		const char *more;
		bool offered;
	} cases[] = {
		{ "type 2", coolertype, true },
		{ "type 1", "register COOLER TYPE\nvalues 0 1\nvalue 0\nreadonly\n", false },
		{ "no type", "", false },
	};
	for (const auto &c : cases) {
		coaxtrigger cam(c.more);
		ASSERT_EQ(1, cam.open()) << c.what;
		EXPECT_EQ(c.offered, readable_attr(cam.prop(ZELO_IDPROP_SENSORCOOLER))) << c.what;
		EXPECT_TRUE(readable_attr(cam.prop(ZELO_IDPROP_SENSORCOOLERSTATUS))) << c.what;
	}
}

TEST(Iidc2CoaxCooler, MaximumCoolingShowsAlwaysAndTheLowestTarget)
{
	coaxtrigger cam("register TARGET TEMPERATURE\nscale 1 10\nrange -500 0\nvalue -200\n" + std::string(coolertype));
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *cooler = cam.prop(ZELO_IDPROP_SENSORCOOLER);
	zelo_property *status = cam.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
	zelo_property *target = cam.prop(ZELO_IDPROP_SENSORTEMPERATURETARGET);
	ASSERT_TRUE(writable_attr(cooler));
	ASSERT_TRUE(cooler->is_support(4));
	ASSERT_TRUE(readable_attr(target));
	ASSERT_TRUE(status->is_support(4)) << "ALWAYS offered with MAX";
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SENSORCOOLER, 4, 0, 1));
	EXPECT_EQ(2u, cam.reg("COOLING SWITCH")) << "switch code 3";
	v.update_properties_sensorcooler(1, 1);
	EXPECT_DOUBLE_EQ(-50, target->get_value(0)) << "the target's minimum";
	v.now += 2000;
	cam.camera().clear_log();
	ASSERT_EQ(1, v.inquire_propertyvalue_sensorcooler(status));
	EXPECT_DOUBLE_EQ(4, status->get_value(0));
	EXPECT_TRUE(cam.camera().get_log().empty()) << "the camera is not asked";
}

// This view's cooler attributes: a target temperature with a range is
// writable as the camera's range stands, with no rounding into it, and a fan
// that can only be in one state is shown read-only.
TEST(Iidc2CoaxCooler, TargetAndFanAsTheCameraOffersThem)
{
	const struct {
		const char *what;
		const char *fan;
		bool fanwritable;
	} cases[] = {
		{ "fan off or on", "register COOLER FAN\nvalues 0 1\nvalue 0\n", true },
		{ "fan off only", "register COOLER FAN\nvalues 0\nvalue 0\n", false },
	};
	for (const auto &c : cases) {
		coaxtrigger cam("register TARGET TEMPERATURE\nscale 1 10\nrange -500 0\nvalue -200\n" + std::string(coolertype) +
				c.fan);
		ASSERT_EQ(1, cam.open()) << c.what;
		zelo_property *target = cam.prop(ZELO_IDPROP_SENSORTEMPERATURETARGET);
		ASSERT_TRUE(writable_attr(target)) << c.what;
		EXPECT_EQ(0u, target->get_attribute() & 0x800000u) << c.what;
		EXPECT_DOUBLE_EQ(-50, target->get_valuemin()) << c.what;
		EXPECT_DOUBLE_EQ(0, target->get_valuemax()) << c.what;
		zelo_property *fan = cam.prop(ZELO_IDPROP_SENSORCOOLERFAN);
		ASSERT_TRUE(readable_attr(fan)) << c.what;
		EXPECT_EQ(c.fanwritable, writable_attr(fan)) << c.what;
		EXPECT_TRUE(fan->is_support(1)) << c.what;
	}
}

// A defect correction write the camera refuses answers what the camera's
// status tells.
TEST(Iidc2CoaxAlu, RefusedDefectCorrectionAnswersTheCamerasReason)
{
	const struct {
		int32_t fault;
		uint32_t status; // DEVICE STATUS ALL
		int result;
	} cases[] = {
		{ (int32_t)0x83002000, 1, (int)ZELOERR_COOLINGTROUBLE },
		{ (int32_t)0x83002000, 2, (int)ZELOERR_WRONGHANDSHAKE },
		{ (int32_t)0x83001003, 0, (int)ZELOERR_FAILWRITECAMERA },
	};
	for (const auto &c : cases) {
		coaxtrigger cam;
		ASSERT_EQ(1, cam.open()) << c.status;
		zelo_property *defect = cam.prop(ZELO_IDPROP_DEFECTCORRECTMODE);
		ASSERT_TRUE(writable_attr(defect));
		const double before = defect->get_value(0);
		ASSERT_TRUE(cam.camera().set_value("DEVICE STATUS ALL", c.status));
		ASSERT_TRUE(cam.camera().add_fault("DEFECT PIXEL CORRECTION CONTROL", -1, 'w', c.fault));
		EXPECT_EQ(c.result, cam.view->set_propertyvalue_alu_defectcorrect_mode(before == 1 ? 2 : 1)) << c.status;
		EXPECT_DOUBLE_EQ(before, defect->get_value(0)) << c.status;
	}
}

/*
 * OUTPUT INTENSITY: the sensor's image or the camera's test pattern.
 */

TEST(Iidc2CoaxSystem, OutputIntensityWritesTheTestPattern)
{
	const struct {
		uint32_t atopen; // TEST PATTERN at open
		double shown;
	} opens[] = { { 0, 1 }, { 120, 2 } };
	for (const auto &o : opens) {
		coaxtrigger cam;
		ASSERT_TRUE(cam.camera().set_value("TEST PATTERN", o.atopen));
		ASSERT_EQ(1, cam.open());
		zelo_property *output = cam.prop(ZELO_IDPROP_OUTPUTINTENSITY);
		ASSERT_TRUE(writable_attr(output)) << o.atopen;
		EXPECT_TRUE(output->is_support(1) && output->is_support(2));
		EXPECT_EQ(0u, output->get_attribute() & (ZPROP_ATTR_ACCESSREADY | ZPROP_ATTR_ACCESSBUSY))
			<< "fixed while capturing";
		EXPECT_DOUBLE_EQ(o.shown, output->get_value(0)) << o.atopen;
		EXPECT_DOUBLE_EQ(o.shown, output->get_valuedefault()) << o.atopen;
	}

	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *output = cam.prop(ZELO_IDPROP_OUTPUTINTENSITY);
	const struct {
		double value;
		int32_t fault; // on the TEST PATTERN write, 0 none
		int result;
		uint32_t pattern; // TEST PATTERN afterwards
		double shown;
		bool written;
	} cases[] = {
		{ 2, 0, 1, 120, 2, true },
		{ 1, 0, 1, 0, 1, true },
		{ 3, 0, (int)ZELOERR_INVALIDPARAM, 0, 1, false }, // not offered: the camera is not asked
		{ 2, (int32_t)0x83001003, (int)ZELOERR_INVALIDPARAM, 0, 1, true },
	};
	for (const auto &c : cases) {
		cam.camera().clear_faults();
		if (c.fault != 0) {
			ASSERT_TRUE(cam.camera().add_fault("TEST PATTERN", -1, 'w', c.fault));
		}
		cam.camera().clear_log();
		v.clear_groupupdate(0xFFFFFFFFu);
		EXPECT_EQ(c.result, v.set_propertyvalue_system(output, c.value)) << c.value;
		EXPECT_EQ(c.pattern, cam.reg("TEST PATTERN")) << c.value;
		EXPECT_DOUBLE_EQ(c.shown, output->get_value(0)) << c.value;
		EXPECT_EQ(c.written, !cam.writes().empty()) << c.value;
		EXPECT_EQ(c.result == 1, (v.get_groupupdate(0) & 0x40000) != 0) << "system group marked";
	}
}

/*
 * The conversion factors from pixel value to electrons.
 */

TEST(Iidc2CoaxSystem, ConversionFactorsOfBothSets)
{
	const std::string first = "register CONVERTION COEFF\nrange 0 1000\nvalue 4\n"
				  "register CONVERTION OFFSET\nrange 0 1000\nvalue 100\n";
	const std::string second = "register CONVERTION COEFF2\nrange 0 1000\nvalue 8\n"
				   "register CONVERTION OFFSET2\nrange 0 1000\nvalue 300\n"
				   "register CONVERTION BASE ELECTRON\nrange 0 1000\nvalue 400\n";
	const struct {
		const char *what;
		bool second; // the camera has the second set
		double pixeltype; // 1 MONO8, 2 MONO16
		double lutmode; // INTENSITY LUT MODE
		double offsetmin, offsetmax;
		double coeff, offset;
	} cases[] = {
		{ "16 bits", false, 2, 1, 0, 65535, 4, 100 },
		{ "8 bits", false, 1, 1, 0, 255, 4, 100 },
		{ "second set, through", true, 2, 1, -65535, 65535, 4, 100 },
		// With a LUT the second set, shifted by the base electrons.
		{ "second set, LUT", true, 2, 2, -65535, 65535, 8, 300 - 400.0 / 8 },
	};
	for (const auto &c : cases) {
		coaxtrigger cam(first + (c.second ? second : ""), "2.00");
		ASSERT_EQ(1, cam.open()) << c.what;
		clockview &v = *cam.view;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_IMAGEPIXELTYPE, c.pixeltype, 0, 1)) << c.what;
		if (c.lutmode != 1) {
			ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTENSITYLUTMODE, c.lutmode, 0, 1)) << c.what;
		}
		v.update_properties_system(1, 1);
		zelo_property *coeff = cam.prop(ZELO_IDPROP_CONVERSIONFACTORCOEFF);
		zelo_property *offset = cam.prop(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
		ASSERT_TRUE(readable_attr(coeff)) << c.what;
		ASSERT_TRUE(readable_attr(offset)) << c.what;
		EXPECT_DOUBLE_EQ(c.offsetmin, offset->get_valuemin()) << c.what;
		EXPECT_DOUBLE_EQ(c.offsetmax, offset->get_valuemax()) << c.what;
		EXPECT_DOUBLE_EQ(255.99, coeff->get_valuemax()) << c.what;
		EXPECT_DOUBLE_EQ(c.coeff, coeff->get_value(0)) << c.what;
		EXPECT_DOUBLE_EQ(c.offset, offset->get_value(0)) << c.what;
	}
}

/*
 * The LUT upload.
 */

ZELODATA_LUT lut_block(int kind, int page, void *points, int bytes)
{
	ZELODATA_LUT b;
	memset(&b, 0, sizeof(b));
	b.hdr.size = sizeof(b);
	b.hdr.iKind = ZELODATA_KIND__LUT;
	b.luttype = kind;
	b.page = page;
	b.data = points;
	b.datasize = bytes;
	return b;
}

TEST(Iidc2CoaxLut, PointsPagesAndRefusals)
{
	const struct {
		const char *what;
		int kind, page, bytes;
		int32_t fault; // on the table's writes, 0 none
		uint32_t status; // DEVICE STATUS ALL
		int result;
		int bank; // LUT BANK SELECTOR afterwards, -1 not written
		uint32_t segments;
	} cases[] = {
		{ "the page shown", 1, 0, 16, 0, 0, 1, 2, 2 }, // INTENSITY LUT PAGE 3
		{ "page 4, three points", 1, 4, 24, 0, 0, 1, 3, 3 },
		{ "sixteen points", 1, 1, 16 * 8, 0, 0, 1, 0, 16 },
		{ "one point", 1, 1, 8, 0, 0, (int)ZELOERR_INVALIDVALUE, -1, 0 },
		{ "past the segments", 1, 1, 17 * 8, 0, 0, (int)ZELOERR_INVALIDVALUE, -1, 0 },
		{ "page 5", 1, 5, 16, 0, 0, (int)ZELOERR_INVALIDVALUE, -1, 0 },
		{ "kind 2", 2, 1, 16, 0, 0, (int)ZELOERR_NOTSUPPORT, -1, 0 },
		{ "refused while cooling", 1, 1, 16, (int32_t)0x83002000, 1, (int)ZELOERR_COOLINGTROUBLE, 0, 2 },
		{ "refused while busy", 1, 1, 16, (int32_t)0x83002000, 2, (int)ZELOERR_WRONGHANDSHAKE, 0, 2 },
		{ "the write failed", 1, 1, 16, (int32_t)0x83001003, 0, (int)ZELOERR_FAILWRITECAMERA, 0, 2 },
	};
	uint32_t points[2 * 17];
	for (int i = 0; i < 17; i++) {
		points[2 * i] = (uint32_t)(i * 4000);
		points[2 * i + 1] = (uint32_t)(65535 - i * 4000);
	}
	for (const auto &c : cases) {
		coaxtrigger cam("", "2.00");
		ASSERT_EQ(1, cam.open()) << c.what;
		clockview &v = *cam.view;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTENSITYLUTMODE, 2, 0, 1)) << c.what;
		v.update_properties_alu(1, 1);
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTENSITYLUTPAGE, 3, 0, 1)) << c.what;
		ASSERT_TRUE(cam.camera().set_value("DEVICE STATUS ALL", c.status));
		ASSERT_TRUE(cam.camera().set_value("LUT BANK SELECTOR", 1));
		if (c.fault != 0) {
			ASSERT_TRUE(cam.camera().add_fault("LUT VALUE ALL EXPANDED", -1, 'w', c.fault));
		}
		cam.camera().clear_log();
		v.clear_groupupdate(0xFFFFFFFFu);
		ZELODATA_LUT block = lut_block(c.kind, c.page, points, c.bytes);
		EXPECT_EQ(c.result, v.devsetdata_lut(&block, sizeof(block))) << c.what;
		if (c.bank < 0) {
			EXPECT_TRUE(cam.writes().empty()) << c.what;
			continue;
		}
		EXPECT_EQ((uint32_t)c.bank, cam.reg("LUT BANK SELECTOR")) << c.what;
		EXPECT_EQ(c.segments, cam.reg("NUMBER OF LUT SEGMENTS")) << c.what;
		EXPECT_EQ(c.result == 1, (v.get_groupupdate(0) & 0x40000) != 0) << c.what;
		if (c.result == 1) {
			// The last point, two words as given, in its element.
			const int last = c.bytes / 8 - 1;
			char x[64], y[64];
			snprintf(x, sizeof(x), "LUT VALUE ALL EXPANDED+%d =0x%X", 32 + 8 * last, points[2 * last]);
			snprintf(y, sizeof(y), "LUT VALUE ALL EXPANDED+%d =0x%X", 36 + 8 * last, points[2 * last + 1]);
			EXPECT_TRUE(contains(cam.writes(), x)) << c.what << ": " << x;
			EXPECT_TRUE(contains(cam.writes(), y)) << c.what << ": " << y;
		}
	}
}

// What the view base refuses of a LUT block is refused before any page or
// point is looked at, and nothing reaches the camera: a missing or short
// record, a block without points, a kind that has no bit of the LUT
// capability (a kind sharing one passes on to the view, which takes linear
// points only), a write while capturing (the LUT MODE is locked then; prepared buffers do not
// stop it), a page below 1, and a firmware that hides the LUT.
TEST(Iidc2CoaxLut, BlocksRefusedBeforeTheCameraIsAsked)
{
	uint32_t points[4] = { 0, 0, 65535, 65535 };
	enum { WHOLE, NORECORD, SHORT, NOPOINTS };
	const struct {
		const char *what;
		const char *version;
		int shape;
		int kind, page, status;
		int result;
	} cases[] = {
		{ "the whole block", "2.00", WHOLE, 1, 1, 0, 1 },
		{ "no record", "2.00", NORECORD, 1, 1, 0, (int)ZELOERR_INVALIDPARAM },
		{ "a record cut short", "2.00", SHORT, 1, 1, 0, (int)ZELOERR_INVALIDPARAM },
		{ "no points", "2.00", NOPOINTS, 1, 1, 0, (int)ZELOERR_INVALIDVALUE },
		{ "kind 4, no bit of the capability", "2.00", WHOLE, 4, 1, 0, (int)ZELOERR_NOTSUPPORT },
		{ "kind 3, the view's linear points only", "2.00", WHOLE, 3, 1, 0, (int)ZELOERR_INVALIDVALUE },
		{ "page below 1", "2.00", WHOLE, 1, -1, 0, (int)ZELOERR_INVALIDVALUE },
		{ "while capturing", "2.00", WHOLE, 1, 1, ZELOCAP_STATUS_BUSY, (int)ZELOERR_BUSY },
		{ "buffers prepared", "2.00", WHOLE, 1, 1, ZELOCAP_STATUS_READY, 1 },
		{ "firmware without the LUT", "0.90", WHOLE, 1, 1, 0, (int)ZELOERR_NOTSUPPORT },
	};
	for (const auto &c : cases) {
		coaxtrigger cam(hdrregister, c.version);
		ASSERT_EQ(1, cam.open()) << c.what;
		clockview &v = *cam.view;
		if (readable_attr(cam.prop(ZELO_IDPROP_INTENSITYLUTMODE))) {
			ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTENSITYLUTMODE, 2, 0, 1)) << c.what;
			v.update_properties_alu(1, 1);
		}
		v.status = c.status;
		cam.camera().clear_log();
		ZELODATA_LUT block = lut_block(c.kind, c.page, c.shape == NOPOINTS ? nullptr : points, sizeof(points));
		const int bytes = c.shape == SHORT ? (int)sizeof(block) - 4 : (int)sizeof(block);
		EXPECT_EQ(c.result, v.devsetdata_lut(c.shape == NORECORD ? nullptr : &block, bytes)) << c.what;
		EXPECT_EQ(c.result == 1, !cam.writes().empty()) << c.what;
	}
}

/*
 * SYSTEM ALIVE and the detector.
 */

// SYSTEM ALIVE is asked of the grabber at every read, and a grabber that
// cannot tell shows OFFLINE; the detector's pixel counts are the sensor's,
// its pixel size the camera's own registers.
TEST(Iidc2CoaxSystem, AliveFromTheGrabberAndTheDetectorsSize)
{
	const std::vector<std::pair<std::string, std::string>> detector = {
		{ "register IMAGE DETECTOR SIZE HORIZONTAL\nrange 2048 2048\nvalue 2048\n",
		  "register IMAGE DETECTOR SIZE HORIZONTAL\nrange 11 11\nvalue 11\n" },
		{ "register IMAGE DETECTOR SIZE VERTICAL\nrange 2048 2048\nvalue 2048\n",
		  "register IMAGE DETECTOR SIZE VERTICAL\nrange 13 13\nvalue 13\n" },
	};
	const struct {
		const char *keys;
		double shown;
	} alive[] = { { "camera.alive 2\n", 2 }, { "camera.alive 0\n", 1 } }; // 0: the grabber cannot tell
	for (const auto &a : alive) {
		coaxtrigger cam("", "2.00", "K50050-22", detector, a.keys);
		ASSERT_EQ(1, cam.open()) << a.keys;
		zelo_property *p = cam.prop(ZELO_IDPROP_SYSTEMALIVE);
		ASSERT_TRUE(readable_attr(p));
		EXPECT_TRUE(p->is_support(1) && p->is_support(2) && !p->is_support(3));
		EXPECT_DOUBLE_EQ(2, p->get_valuedefault());
		p->set_value(3, 0, 1);
		double v = 0;
		ASSERT_GE(cam.view->get_propertyvalue(ZELO_IDPROP_SYSTEMALIVE, v, 0, 1), 0) << a.keys;
		EXPECT_DOUBLE_EQ(a.shown, v) << a.keys;
		EXPECT_DOUBLE_EQ(11, cam.prop(ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH)->get_value(0));
		EXPECT_DOUBLE_EQ(13, cam.prop(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT)->get_value(0));
		EXPECT_DOUBLE_EQ(2048, cam.prop(ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ)->get_value(0));
		EXPECT_DOUBLE_EQ(2048, cam.prop(ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT)->get_value(0));
	}
}

/*
 * The full well decides the bits a sensor mode's frames carry.
 */

TEST(Iidc2CoaxContrast, HighDynamicRangeOfferedByEitherRegister)
{
	const std::pair<std::string, std::string> fullwellon = { "register HIGH FULL WELL MODE\nvalues 0 1\n",
								 "register HIGH FULL WELL MODE\nvalues 0 1\nvalue 1\n" };
	const struct {
		const char *what;
		const char *more, *version;
		std::vector<std::pair<std::string, std::string>> edits;
		bool offered;
		double value, def;
	} cases[] = {
		{ "the full well alone, off", "", "2.00", {}, true, 1, 1 },
		{ "the full well alone, on", "", "2.00", { fullwellon }, true, 2, 2 },
		{ "both, the full well on", hdrregister, "2.00", { fullwellon }, true, 2, 1 },
		{ "the dynamic range register alone", hdrregister, "2.00", nofullwell, true, 1, 1 },
		// The early firmware hides its high dynamic range register.
		{ "hidden, no full well", hdrregister, "0.90", nofullwell, false, 0, 0 },
		{ "hidden, the full well on", hdrregister, "0.90", { fullwellon }, true, 2, 2 },
	};
	for (const auto &c : cases) {
		coaxtrigger cam(c.more, c.version, "K50050-22", c.edits);
		ASSERT_EQ(1, cam.open()) << c.what;
		zelo_property *hdr = cam.prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
		ASSERT_EQ(c.offered, readable_attr(hdr)) << c.what;
		if (!c.offered)
			continue;
		EXPECT_TRUE(writable_attr(hdr)) << c.what;
		EXPECT_TRUE(hdr->is_support(1) && hdr->is_support(2)) << c.what;
		EXPECT_DOUBLE_EQ(c.value, hdr->get_value(0)) << c.what;
		EXPECT_DOUBLE_EQ(c.def, hdr->get_valuedefault()) << c.what;
	}
}

TEST(Iidc2CoaxContrast, FullWellBitsReachTheCameraOnAModeChange)
{
	coaxtrigger cam("", "2.00", "K50050-22", { { "values 0 16 17 65", "values 0 16 17 18 20 21 65" } });
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *hdr = cam.prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	zelo_property *mode = cam.prop(ZELO_IDPROP_SENSORMODE);
	zelo_property *bits = cam.prop(ZELO_IDPROP_BITPERCHANNEL);
	ASSERT_TRUE(writable_attr(hdr));
	ASSERT_TRUE(mode->is_support(12));
	const struct {
		double hdr;
		double mode; // SENSOR MODE written afterwards
		uint32_t pixelsize; // PIXEL SIZE afterwards
	} cases[] = { { 2, 12, 16 }, { 1, 1, 12 }, { 2, 4, 16 }, { 1, 12, 12 } };
	for (const auto &c : cases) {
		ASSERT_EQ(1, v.set_propertyvalue_contrastenhance(hdr, 0, c.hdr)) << c.hdr;
		ASSERT_GE(v.set_propertyvalue_sensormode(mode, ZELO_IDPROP_SENSORMODE, c.mode), 0) << c.mode;
		EXPECT_EQ(c.pixelsize, cam.reg("PIXEL SIZE")) << c.hdr << " then mode " << c.mode;
		EXPECT_DOUBLE_EQ(c.pixelsize, bits->get_value(0)) << c.hdr << " then mode " << c.mode;
		EXPECT_EQ(2, v.datatype()) << c.hdr << " then mode " << c.mode;
	}
}

} // namespace
