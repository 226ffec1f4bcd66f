// The features the CoaXPress IIDC2 view hides or ties together by firmware
// (the early K50050 hides the high dynamic range mode, the LUT, the fan and
// the conversion factors; the next firmware runs the LUT and 16 bits only
// with the high dynamic range mode on), and the temperature and cooler
// status reads paced on the view's tick.
#include "iidc2view.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "coaxcamera.h"
#include "myIIDC2.h"
#include "property.h"
#include "viewiidc2coax.h"
#include "zeloapi4.h"

namespace {

using coaxtest::clockview;
using coaxtest::coaxtrigger;
using iidc2viewtest::readable_attr;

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

TEST(Iidc2CoaxCooler, ReadsPacedOnTheViewsTick)
{
	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *temperature = cam.prop(ZELO_IDPROP_SENSORTEMPERATURE);
	zelo_property *status = cam.prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
	ASSERT_TRUE(readable_attr(temperature));
	auto reads = [&](const char *name) {
		int n = 0;
		for (const iidc2sim::transfer &t : cam.camera().get_log()) {
			if (t.direction == 'r' && t.where.compare(0, strlen(name), name) == 0)
				n++;
		}
		return n;
	};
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
	} codes[] = { { 32, -1 }, { 33, -2 }, { 1, 2 }, { 0, 1 } };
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

} // namespace
