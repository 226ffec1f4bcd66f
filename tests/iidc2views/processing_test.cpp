// Image processing, contrast and the sensor cooler of the IIDC2 views: the
// look-up table block, the pixel corrections, the direct gain table, and
// the temperature, cooler switch and status.
#include "iidc2view.h"

#include <string.h>

#include "testclock.h"
#include "valuetable_contrastgain.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::contains;
using iidc2viewtest::effective_attr;
using iidc2viewtest::put;
using iidc2viewtest::readable_attr;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writable_attr;

// The block keeps only the pointer, so the caller's points must live until the block has been
// used. `bytes` is a size in bytes, not a number of points. Clearing the structure first leaves
// the fields not set here at zero.
ZELODATA_LUT lut_block(int type, int page, void *points, int bytes)
{
	ZELODATA_LUT b;
	memset(&b, 0, sizeof(b));
	b.hdr.size = sizeof(b);
	b.hdr.iKind = ZELODATA_KIND__LUT;
	b.luttype = type;
	b.page = page;
	b.data = points;
	b.datasize = bytes;
	return b;
}

// Page 0 stands for the page that INTENSITY LUT PAGE shows. Where `bank` is -1 the block is
// refused and `segments` is not looked at.
struct lutcase {
	int page;
	int bytes;
	int result;
	int bank; // LUT BANK SELECTOR written, -1 none
	int segments; // NUMBER OF LUT SEGMENTS after the write
};

class Iidc2LutBlock : public testing::TestWithParam<lutcase>
{
};

// Each case sends one block and looks at the result, the bank selected and the segment count. A
// refused block must leave no write behind, not even the bank selection.
TEST_P(Iidc2LutBlock, PageAndPoints)
{
	const lutcase &c = GetParam();
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_EQ(16, v.getvalue_capability_lut_linearpointmax());
	// INTENSITY LUT PAGE shows page 3 when the block names none.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTENSITYLUTMODE, 2, 0, 1));
	// The mode is switched on and refreshed before the page is set, so the page is set with the
	// table already in use.
	v.update_properties();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTENSITYLUTPAGE, 3, 0, 1));
	// One pair more than the 16 allowed, so that the case with 17 points has real data behind its
	// size. Pair i is (4096 * i, 65535 - 4096 * i), a falling line: i = 1 gives (4096, 61439).
	uint32_t points[2 * 17];
	for (int i = 0; i < 17; i++) {
		points[2 * i] = (uint32_t)(i * 4096);
		points[2 * i + 1] = (uint32_t)(65535 - i * 4096);
	}
	ZELODATA_LUT block = lut_block(1, c.page, points, c.bytes);
	cam.clearlog();
	EXPECT_EQ(c.result, v.devsetdata_lut(&block, sizeof(block)));
	const std::vector<std::string> writes = cam.writes();
	// A refused block ends here, since there is no bank or segment count to check.
	if (c.bank < 0) {
		EXPECT_TRUE(writes.empty());
		return;
	}
	// Pages count from 1 and banks from 0, so page 4 selects bank 3. The decimal digits serve as
	// hexadecimal ones because the banks used stay below 10.
	EXPECT_TRUE(contains(writes, "LUT BANK SELECTOR+28 =0x" + std::to_string(c.bank)));
	uint32_t segments = 0;
	cam.sim().get_value("NUMBER OF LUT SEGMENTS", segments);
	EXPECT_EQ((uint32_t)c.segments, segments);
	// An accepted block also marks group 0x40000 for update.
	EXPECT_EQ(0x40000u, v.get_groupupdate(0) & 0x40000u);
}

// A point takes 8 bytes, two 32-bit numbers, and the byte count is divided down: 24 bytes are 3
// points, 20 bytes are 2 with 4 bytes ignored, and 15 bytes are only 1, which is too few. 16 * 8
// bytes just fit the 16 segments.
INSTANTIATE_TEST_SUITE_P(Blocks, Iidc2LutBlock,
			 testing::Values(lutcase{ 0, 16, 1, 2, 2 }, // the current page, 3: bank 2
					 lutcase{ 1, 16, 1, 0, 2 }, lutcase{ 4, 24, 1, 3, 3 },
					 lutcase{ 5, 16, (int)ZELOERR_INVALIDVALUE, -1, 0 }, // a four-page camera
					 lutcase{ 1, 15, (int)ZELOERR_INVALIDVALUE, -1, 0 }, // less than two points
					 lutcase{ 1, 20, 1, 0, 2 }, // two points and a remainder
					 lutcase{ 1, 16 * 8, 1, 0, 16 },
					 lutcase{ 1, 17 * 8, (int)ZELOERR_INVALIDVALUE, -1, 0 })); // above the segments

// Page and size are ones that type 1 accepts, so the type alone decides the result.
TEST(Iidc2Lut, KindTwoIsNotSupported)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	uint32_t points[4] = { 0, 0, 65535, 65535 };
	ZELODATA_LUT block = lut_block(2, 1, points, 16);
	EXPECT_EQ((int)ZELOERR_NOTSUPPORT, v.devsetdata_lut(&block, sizeof(block)));
}

// The description holds nothing but the model name, so there is no table register to write. The
// reset still reports success, and the camera is not opened, which keeps the writes of an open out
// of the log.
TEST(Iidc2Lut, ResetWithoutATableWritesNothing)
{
	viewcamera<viewiidc2> cam("register DEVICE MODEL NAME\ncount 16\ntext K17816-20CU\n", false,
				  "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	cam.clearlog();
	EXPECT_EQ(1, v.reset_lutparam(1, 0, 0xFFFF));
	EXPECT_TRUE(cam.writes().empty());
}

TEST(Iidc2Lut, ResetWritesTheStraightLineAtOpen)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	cam.make();
	// Cleared between make and open, so the log covers just the open; no table is set in this
	// test, and the line found must come from the open itself.
	cam.clearlog();
	ASSERT_EQ(1, cam.open());
	// Page 1 (bank 0) holds the line from (0, 0) to (65535, 65535).
	EXPECT_TRUE(contains(cam.writes(), "LUT BANK SELECTOR+28 =0x0"));
	EXPECT_TRUE(contains(cam.writes(), "LUT VALUE ALL EXPANDED+40 =0xFFFF"));
	EXPECT_TRUE(contains(cam.writes(), "LUT VALUE ALL EXPANDED+44 =0xFFFF"));
}

// Hot-pixel level and LUT page each act only while their mode is on. At open the first is
// effective and the second is not; the test then swaps the modes and expects the opposite.
TEST(Iidc2Processing, CorrectionsReadAtOpenAndEffectiveByMode)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// DEFECT CORRECT MODE on (register 1), hot-pixel level default 2 from
	// the soft DIP switch (bits 4 to 6 hold 1).
	EXPECT_DOUBLE_EQ(2, cam.value(ZELO_IDPROP_DEFECTCORRECTMODE));
	// The default comes from the DIP switch in the same way as the mode from its register: 1 in
	// the camera is shown as 2.
	EXPECT_DOUBLE_EQ(2, cam.prop(ZELO_IDPROP_HOTPIXELCORRECTLEVEL)->get_valuedefault());
	EXPECT_TRUE(effective_attr(cam.prop(ZELO_IDPROP_HOTPIXELCORRECTLEVEL)));
	EXPECT_FALSE(effective_attr(cam.prop(ZELO_IDPROP_INTENSITYLUTPAGE)));
	// The modes are fixed during capture.
	EXPECT_EQ(0u, cam.prop(ZELO_IDPROP_INTENSITYLUTMODE)->get_attribute() & ZPROP_ATTR_ACCESSBUSY);

	cam.clearlog();
	// Property values lie one above the register's here, so mode 1 (off) is written as 0.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_DEFECTCORRECTMODE, 1, 0, 1));
	EXPECT_TRUE(contains(cam.writes(), "DEFECT PIXEL CORRECTION CONTROL+28 =0x0"));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTENSITYLUTMODE, 2, 0, 1));
	v.update_properties();
	EXPECT_FALSE(effective_attr(cam.prop(ZELO_IDPROP_HOTPIXELCORRECTLEVEL)));
	EXPECT_TRUE(effective_attr(cam.prop(ZELO_IDPROP_INTENSITYLUTPAGE)));
}

// Samples of the table at chosen indexes, followed by a check of its order over the full length.
// Equal neighbours are allowed; a falling step is not.
TEST(Iidc2Contrast, SonyGainTable)
{
	struct {
		int index;
		double ratio;
	} const rows[] = { { 0, 1.0 }, { 20, 1.25 }, { 96, 3.01 }, { 100, 3.16 },
			   { 200, 10.0 }, { 206, 10.7 }, { 240, 15.8 } };
	for (const auto &r : rows)
		EXPECT_DOUBLE_EQ(r.ratio, valuetable_contrastgain_sony_scmos[r.index]) << r.index;
	for (int i = 1; i < VALUETABLE_CONTRASTGAIN_SONY_SCMOS_COUNT; i++)
		EXPECT_LE(valuetable_contrastgain_sony_scmos[i - 1], valuetable_contrastgain_sony_scmos[i]) << i;
}

// In direct gain mode the property shows a ratio while the GAIN register keeps the table index.
// The limits change with the mode: 480 is a register value, 15.8 the ratio at the table's last
// index, 240.
TEST(Iidc2Contrast, DirectGainModeShowsTheRatioAndWritesItsIndex)
{
	viewcamera<viewiidc2> cam("k31248-20.cam", true, "camera.model K31248-20\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *gain = cam.prop(ZELO_IDPROP_CONTRASTGAIN);
	EXPECT_DOUBLE_EQ(480, gain->get_valuemax());

	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_DIRECTGAINMODE, 2, 0, 1));
	v.update_properties();
	// The GAIN register reaches 480; the table ends at 240.
	EXPECT_DOUBLE_EQ(1.0, gain->get_valuemin());
	EXPECT_DOUBLE_EQ(15.8, gain->get_valuemax());

	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CONTRASTGAIN, 3.0, 0, 1));
	// 3.0 is not in the table. Index 96, which is 0x60, holds 3.01, and that entry's ratio is what
	// the property shows afterwards.
	EXPECT_TRUE(contains(cam.writes(), "GAIN+28 =0x60"));
	EXPECT_DOUBLE_EQ(3.01, cam.value(ZELO_IDPROP_CONTRASTGAIN));

	// A camera value past the table shows its last entry.
	cam.sim().set_value("GAIN", 300);
	// Marking the group makes the next read of the value go to the camera; without it the 300 set
	// behind the view's back could go unnoticed.
	v.mark_groupupdate(0x100);
	EXPECT_DOUBLE_EQ(15.8, cam.value(ZELO_IDPROP_CONTRASTGAIN));
}

// The USB3 view's gain is the plain GAIN register (no direct gain table),
// and its high dynamic range mode follows the camera, fixed once buffers
// are prepared.
TEST(Iidc2Contrast, UsbGainAndHighDynamicRange)
{
	viewcamera<viewiidc2usb> cam(iidc2viewtest::description("k68257-22up.cam") +
					     "register GAIN\nrange 0 100\nvalue 10\n"
					     "register HIGH DYNAMIC RANGE MODE\nvalues 0 1\nvalue 1\n",
				     false, "camera.model K68257-22UP\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// With no direct gain mode on offer, the gain passes unchanged: 20 is written as 0x14.
	EXPECT_FALSE(readable_attr(cam.prop(ZELO_IDPROP_DIRECTGAINMODE)));
	zelo_property *gain = cam.prop(ZELO_IDPROP_CONTRASTGAIN);
	ASSERT_TRUE(writable_attr(gain));
	EXPECT_EQ(100, gain->get_valuemax());
	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CONTRASTGAIN, 20, 0, 1));
	EXPECT_TRUE(contains(cam.writes(), "GAIN+28 =0x14"));
	// The refused write of 30 must leave the 20 written before on show.
	ASSERT_TRUE(cam.sim().add_fault("GAIN", 28, 'w', (int32_t)0x83001003, 1));
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, v.set_propertyvalue(ZELO_IDPROP_CONTRASTGAIN, 30, 0, 1));
	EXPECT_EQ(20, cam.value(ZELO_IDPROP_CONTRASTGAIN));

	zelo_property *hdr = cam.prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	ASSERT_TRUE(writable_attr(hdr));
	EXPECT_EQ(0u, hdr->get_attribute() & 0x3000u) << "not while ready or busy";
	// Register value 1 is shown as 2, and the mode found at open also becomes the default.
	EXPECT_EQ(2, hdr->get_valuedefault()) << "the camera's mode at open";
	EXPECT_EQ(2, cam.value(ZELO_IDPROP_HIGHDYNAMICRANGEMODE));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_HIGHDYNAMICRANGEMODE, 1, 0, 1));
	// Starts at a value that is not expected, so that a read that left it alone could not pass for
	// the 0 written.
	uint32_t raw = 9;
	ASSERT_TRUE(cam.sim().get_value("HIGH DYNAMIC RANGE MODE", raw));
	EXPECT_EQ(0u, raw);
	ASSERT_TRUE(cam.sim().set_value("HIGH DYNAMIC RANGE MODE", 1));
	// The register was changed in the simulator, so the group has to be marked before the view
	// reads it anew.
	v.mark_groupupdate(0x100);
	EXPECT_EQ(2, cam.value(ZELO_IDPROP_HIGHDYNAMICRANGEMODE)) << "read again";
}

// `shown` is the status property's value for the register value `reg`, and `usb` chooses the view
// that translates it.
struct statuscase {
	bool usb;
	uint32_t reg;
	int shown;
};

class Iidc2CoolerStatus : public testing::TestWithParam<statuscase>
{
};

// The status is put into the simulator before the view is made and opened, so the value shown
// comes from this register value from the start.
template <class VIEW>
void cooler_status(const statuscase &c, const char *file, const char *model)
{
	viewcamera<VIEW> cam(file, true, std::string("camera.model ") + model + "\n");
	cam.sim().set_value("COOLER STATUS", c.reg);
	cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_DOUBLE_EQ(c.shown, cam.value(ZELO_IDPROP_SENSORCOOLERSTATUS)) << c.reg;
}

TEST_P(Iidc2CoolerStatus, RegisterValueToStatus)
{
	const statuscase &c = GetParam();
	// The view is a template argument, fixed at compile time, so the flag of the case has to be
	// turned into one of two calls.
	if (c.usb)
		cooler_status<viewiidc2usb>(c, "tarnoweli-compatible.cam", "TARNOWELI%20ZELO%20Compatible");
	else
		cooler_status<viewiidc2>(c, "k17816-20cu.cam", "K17816-20CU");
}

// Low values are shown one higher: 0 as 1 and 2 as 3. From 32 on they turn negative, as 31 minus
// the register: 32 gives -1 and 33 gives -2. The views differ at 40, where the USB3 view goes on
// to -9 and the generic view shows 0.
INSTANTIATE_TEST_SUITE_P(Values, Iidc2CoolerStatus,
			 testing::Values(statuscase{ false, 0, 1 }, statuscase{ false, 2, 3 },
					 statuscase{ false, 32, -1 }, statuscase{ false, 33, -2 },
					 statuscase{ false, 40, 0 }, statuscase{ true, 33, -2 },
					 statuscase{ true, 40, -9 }));

TEST(Iidc2Cooler, TemperatureIsReadAtMostOncePerSecond)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *temperature = cam.prop(ZELO_IDPROP_SENSORTEMPERATURE);
	EXPECT_TRUE(readable_attr(temperature));
	// The open has just read the temperature, and the log starts after it. Both inquiries
	// therefore fall within the second and have to be answered from the stored value, although the
	// simulator's reading changes between them.
	cam.clearlog();
	EXPECT_EQ(1, v.on_inquire_propertyvalue(temperature, ZELO_IDPROP_SENSORTEMPERATURE));
	cam.sim().set_value("TEMPERATURE READING", (uint32_t)-150);
	EXPECT_EQ(1, v.on_inquire_propertyvalue(temperature, ZELO_IDPROP_SENSORTEMPERATURE));
	int reads = 0;
	for (const iidc2sim::transfer &t : cam.sim().get_log())
		reads += t.direction == 'r' && t.where.find("TEMPERATURE READING") != std::string::npos;
	EXPECT_EQ(0, reads) << "read at open, within the second";
	// The temperature from the open is still shown, not the new reading.
	EXPECT_DOUBLE_EQ(-20, temperature->get_value(0));
}

// On the view's own clock (the foundation layer's), a step of the time of
// day neither brings the next read nearer nor puts it off.
TEST(Iidc2Cooler, AStepOfTheTimeOfDayPacesNoRead)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *temperature = cam.prop(ZELO_IDPROP_SENSORTEMPERATURE);
	uint64_t start = 0;
	// Makes one fresh read at a known time, steps the time of day, lets `ms` pass and counts the
	// reads of a second inquiry. `start` is captured by reference and grows from case to case, so
	// each first inquiry is due again.
	auto reads_after = [&](int64_t step, uint64_t ms) {
		cam.clearlog();
		start += 100000; // past the last case's read: read afresh
		zelotest::testclock clock(start);
		EXPECT_EQ(1, v.on_inquire_propertyvalue(temperature, ZELO_IDPROP_SENSORTEMPERATURE)); // read afresh
		// Drops the fresh read from the log, so that only the second inquiry is counted.
		cam.clearlog();
		clock.step_wall(step);
		clock.advance(ms);
		EXPECT_EQ(1, v.on_inquire_propertyvalue(temperature, ZELO_IDPROP_SENSORTEMPERATURE));
		int reads = 0;
		for (const iidc2sim::transfer &t : cam.sim().get_log())
			reads += t.direction == 'r' && t.where.find("TEMPERATURE READING") != std::string::npos;
		return reads;
	};
	// Forward steps with 10 ms passed must not bring a read; backward steps with 1000 ms passed
	// must not hold one back. At exactly 1000 ms the read is already due.
	const struct {
		int64_t step; // s
		uint64_t ms;  // then passed
		int reads;
	} cases[] = { { 3600, 10, 0 }, { 86400 * 30, 10, 0 }, { -3600, 1000, 1 }, { -86400 * 30, 1000, 1 } };
	for (const auto &c : cases)
		EXPECT_EQ(c.reads, reads_after(c.step, c.ms)) << c.step << " s, then " << c.ms << " ms";
}

// Cooler value 4 is maximum cooling, written as 2. The view then shows the lowest target, -50, and
// status 4 on its own account.
TEST(Iidc2Cooler, MaximumCoolingShowsAlwaysAndTheLowestTarget)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *cooler = cam.prop(ZELO_IDPROP_SENSORCOOLER);
	ASSERT_TRUE(writable_attr(cooler));
	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SENSORCOOLER, 4, 0, 1));
	EXPECT_TRUE(contains(cam.writes(), "COOLING SWITCH+28 =0x2"));
	v.update_properties();
	EXPECT_DOUBLE_EQ(-50, cam.prop(ZELO_IDPROP_SENSORTEMPERATURETARGET)->get_value(0));
	cam.clearlog();
	EXPECT_EQ(1, v.on_inquire_propertyvalue(cam.prop(ZELO_IDPROP_SENSORCOOLERSTATUS),
						 ZELO_IDPROP_SENSORCOOLERSTATUS));
	EXPECT_DOUBLE_EQ(4, cam.prop(ZELO_IDPROP_SENSORCOOLERSTATUS)->get_value(0));
	// The whole log is searched, reads included: in this mode the status is given without asking
	// the camera.
	EXPECT_FALSE(contains(cam.log(), "COOLER STATUS"));

	// With the cooler set to 1 the target temperature no longer acts.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SENSORCOOLER, 1, 0, 1));
	v.update_properties();
	EXPECT_FALSE(effective_attr(cam.prop(ZELO_IDPROP_SENSORTEMPERATURETARGET)));
}

TEST(Iidc2Cooler, FlaggedModelHasNoFan)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	cam.make();
	ASSERT_EQ(1, cam.open());
	// The fan is hidden by the model's flag and not for want of a register: the USB3 view offers
	// it on the same description.
	EXPECT_FALSE(readable_attr(cam.prop(ZELO_IDPROP_SENSORCOOLERFAN)));
	// Cooler type 2 (register 1): the K17816 shows its cooler switch.
	EXPECT_TRUE(readable_attr(cam.prop(ZELO_IDPROP_SENSORCOOLER)));
}

// The USB3 view has no model flags: the same camera's fan is offered and
// switched.
TEST(Iidc2Cooler, UsbViewSwitchesTheFan)
{
	viewcamera<viewiidc2usb> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *fan = cam.prop(ZELO_IDPROP_SENSORCOOLERFAN);
	ASSERT_TRUE(writable_attr(fan));
	// Two values, off and on, shown as 1 and 2 for the register's 0 and 1.
	EXPECT_EQ(2, fan->get_supportcount());
	EXPECT_EQ(2, cam.value(ZELO_IDPROP_SENSORCOOLERFAN)) << "register 1: on";
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SENSORCOOLERFAN, 1, 0, 1));
	uint32_t raw = 9;
	ASSERT_TRUE(cam.sim().get_value("COOLER FAN", raw));
	EXPECT_EQ(0u, raw);
	// Switching the fan on again is made to fail, and the property has to stay at 1, the last
	// value the camera accepted.
	ASSERT_TRUE(cam.sim().add_fault("COOLER FAN", 28, 'w', (int32_t)0x83001003, 1));
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, v.set_propertyvalue(ZELO_IDPROP_SENSORCOOLERFAN, 2, 0, 1));
	EXPECT_EQ(1, fan->get_value(0));
}

} // namespace
