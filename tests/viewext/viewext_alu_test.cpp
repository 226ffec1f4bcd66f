// The processing group: routing of writes, the one-operation-at-a-time rule,
// the property model of the TAVO processing units and the high-contrast
// parameters.
#include <gtest/gtest.h>

#include "extview.h"

namespace {

// Checks how writes to the processing group are routed and refused, how its property model follows
// the unit's answers, and how filter parameters, process types and recording alignment are
// derived. The views here layer scripted unit answers over extview, each adding a little to the
// one below. A test first puts properties into a known state and sets the scripted answers,
// because the view reads both during the call. It then compares the returned code with the stored
// values and with the switches the unit received.
const uint32_t RW = ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE;
enum {
	SLOT_CAPTUREMODE = 4113,
	SLOT_ALUENABLE = 4114,
	SLOT_AVERAGING = 4123,
	SLOT_RECURSIVE = 4125,
	SLOT_SPOTNOISE = 4127,
};

// A family with a processing unit: the inter-frame switch and the frame
// counts are scripted.
struct aluview : extview {
	std::vector<std::pair<char, unsigned>> switches;
	int ipr_result = 1;
	// The three bits are the codes that the model test later reports as running: 2 averaging, 4
	// recursive, 8 spot noise. An imageop_code of -1 makes the read answer 0, while a code of 0 is
	// a successful read with no operation running.
	int imageop = 0x2 | 0x4 | 0x8, imageop_code = -1;
	array_long averaging_frames;
	int bgd_calls = 0;
	int bgs_writable = 0;

	// The view starts with the opening flag down; the model test raises it itself.
	aluview() { m_opening = 0; }
	int set_value_tavo_ipr(char letter, unsigned on) override
	{
		// Recorded before the scripted result is returned, so a refused switch is in the list too.
		switches.push_back({ letter, on });
		return ipr_result;
	}
	int get_support_imageop(int &bits) override
	{
		bits = imageop;
		return 1;
	}
	int get_value_imageop(int &code) override
	{
		code = imageop_code;
		return imageop_code >= 0;
	}
	int get_propattr_tavo_avn(int &attr, const array_long *&list) override
	{
		// The attributes are read-write even for an empty list, so the caller has to cope with a
		// list that has no entries. The pointer leads into this view and is good no longer than
		// the view.
		attr = RW;
		list = &averaging_frames;
		return 1;
	}
	int get_propvalue_tavo_avn(int &v) override
	{
		// The count is tested before element 0 is read, and an empty list makes the read answer 0.
		v = averaging_frames.count() > 0 ? averaging_frames.values()[0] : 0;
		return averaging_frames.count() > 0;
	}
	// Answers the running number of calls, so the first gives 1 and the second 2. That lets a test
	// see the setter's own answer come through.
	int set_propvalue_tavo_bgd(int) override { return ++bgd_calls; }
	int is_tavo_sensormode_area() override { return 1; }
	int is_tavo_bgs_writable() override { return bgs_writable; }
	int is_tavo_shs_writable() override { return 0; }
	zelo_property *mode(int slot, int value)
	{
		zelo_property *p = expose(slot, value, RW);
		static const int modes[] = { 1, 2, 3 };
		// The enable slot takes modes 1 to 3 and the other slots 1 and 2. The value is set once
		// more after the list is in place.
		p->support_modearray(modes, slot == SLOT_ALUENABLE ? 3 : 2);
		p->set_value(value);
		return p;
	}
};

TEST(aluTest, OneInterFrameOperationAtATime)
{
	aluview view;
	view.expose(extview::SLOT_TRIGGERSOURCE, 1);
	zelo_property *averaging = view.mode(SLOT_AVERAGING, 1);
	zelo_property *recursive = view.mode(SLOT_RECURSIVE, 2);
	zelo_property *spotnoise = view.mode(SLOT_SPOTNOISE, 2);
	spotnoise->remove_attribute(ZPROP_ATTR_WRITABLE); // not writable: left alone

	// Mode 2 goes out as switch value 1. Recursive drops from 2 to 1 without a switch of its own,
	// so a single pair is recorded, and the read-only spot noise stays at 2.
	ASSERT_EQ(view.set_propertyvalue_alu(averaging, 2), 1);
	EXPECT_EQ(view.switches, (std::vector<std::pair<char, unsigned>>{ { 'A', 1u } }));
	EXPECT_EQ(averaging->get_value(), 2);
	EXPECT_EQ(recursive->get_value(), 1);
	EXPECT_EQ(spotnoise->get_value(), 2);
	// Both bits of 0x41000 must be set; further bits in the group word do not matter here.
	EXPECT_EQ(view.get_groupupdate(0) & 0x41000u, 0x41000u);

	// A failed switch changes nothing.
	view.ipr_result = ZELOERR_UNREACH;
	// The unit is asked before anything is stored: after the refusal recursive stays at 1, and
	// averaging, which a success would have turned off, stays at 2.
	EXPECT_EQ(view.set_propertyvalue_alu(recursive, 2), ZELOERR_UNREACH);
	EXPECT_EQ(recursive->get_value(), 1);
	EXPECT_EQ(averaging->get_value(), 2);
}

TEST(aluTest, RoutingFailures)
{
	aluview view;
	zelo_property *averaging = view.mode(SLOT_AVERAGING, 1);
	// Mode 5 is outside the list of 1 and 2, while the property itself is still writable.
	EXPECT_EQ(view.set_propertyvalue_alu(averaging, 5), ZELOERR_INVALIDPARAM);
	averaging->remove_attribute(ZPROP_ATTR_WRITABLE);
	// Mode 2 is in the list, so the missing write attribute alone causes this answer.
	EXPECT_EQ(view.set_propertyvalue_alu(averaging, 2), ZELOERR_NOTWRITABLE);

	zelo_property *other = view.mode(extview::SLOT_TRIGGERSOURCE, 1);
	// Writable and given a listed mode, yet refused because the property is not one of this group.
	EXPECT_EQ(view.set_propertyvalue_alu(other, 2), ZELOERR_INVALIDPROPERTYID);

	// A family that does not offer the setter.
	zelo_property *capturemode = view.mode(SLOT_CAPTUREMODE, 1);
	// aluview does not override this setter, so the inherited answer comes back and the value
	// stays at 1.
	EXPECT_EQ(view.set_propertyvalue_alu(capturemode, 2), ZELOERR_UNREACH);
	EXPECT_EQ(capturemode->get_value(), 1);

	// Storing a subtract image needs calibration data first.
	zelo_property *bgd = view.byid(0x380230); // STORE SUBTRACT IMAGE TO MEMORY
	ASSERT_NE(bgd, nullptr);
	view.expose(bgd, 1, RW);
	bgd->support_range(1, 4, 1);
	// With effective at 0 the write is refused before the setter, which is why bgd_calls is still
	// 0 below.
	bgd->set_effective(0);
	EXPECT_EQ(view.set_propertyvalue_alu(bgd, 2), ZELOERR_NOCORRECTIONDATA);
	EXPECT_EQ(view.bgd_calls, 0);
	bgd->set_inhibit(1); // inhibited properties keep their data
	EXPECT_EQ(view.set_propertyvalue_alu(bgd, 2), 1);
	bgd->set_inhibit(0);
	bgd->set_effective(1);
	// This is the setter's second call, so its answer is 2. It is passed on unchanged, and the
	// value 3 is stored.
	EXPECT_EQ(view.set_propertyvalue_alu(bgd, 3), 2);
	EXPECT_EQ(bgd->get_value(), 3);
}

TEST(aluTest, PropertyModelOfTheProcessingUnit)
{
	aluview view;
	// Set by hand, because the constructor of aluview cleared it.
	view.m_opening = 1;
	ASSERT_EQ(view.update_properties_alu_luvari(1, 1), 1);
	zelo_property *capturemode = view.work(SLOT_CAPTUREMODE);
	// Neither correction is writable yet, so mode 1 is the sole choice and there is nothing to
	// write.
	EXPECT_EQ(capturemode->get_attribute() & RW, (uint32_t)ZPROP_ATTR_READABLE); // only NORMAL DATA
	EXPECT_EQ(capturemode->get_value(), 1);
	zelo_property *frames = view.byid(0x3803B0); // FRAME AVERAGING FRAMES
	ASSERT_NE(frames, nullptr);
	EXPECT_EQ(frames->get_valuedefault(), -1); // an empty frame-count list
	zelo_property *enable = view.work(SLOT_ALUENABLE);
	EXPECT_EQ(enable->get_attribute() & RW, RW);
	EXPECT_EQ(enable->get_value(), 3);
	EXPECT_EQ(enable->get_attribute() & 0x1000u, 0u); // locked while capturing

	view.bgs_writable = 1;
	view.averaging_frames.append(4);
	view.averaging_frames.append(8);
	// The same view is updated again and must pick up both changes: capture mode gains mode 2 and
	// write access, and the frame count defaults to 4, the first list entry.
	view.update_properties_alu_luvari(0, 1);
	EXPECT_EQ(capturemode->get_attribute() & RW, RW);
	EXPECT_TRUE(capturemode->is_support(2));
	EXPECT_EQ(frames->get_valuedefault(), 4);
	EXPECT_TRUE(frames->is_support(8));

	// The unit's operation code: one of the three, or none.
	const struct {
		// 2 means on and 1 off. Codes 16 and 0 match none of the three operations and leave all of
		// them off.
		int code, averaging, recursive, spotnoise;
	} rows[] = { { 2, 2, 1, 1 }, { 4, 1, 2, 1 }, { 8, 1, 1, 2 }, { 16, 1, 1, 1 }, { 0, 1, 1, 1 } };
	// The rows share one view, so each also checks that the previous operation is cleared: going
	// from code 2 to code 4 must take averaging from 2 back to 1.
	for (const auto &r : rows) {
		view.imageop_code = r.code;
		view.update_properties_alu_luvari(1, 0);
		EXPECT_EQ(view.work(SLOT_AVERAGING)->get_value(), r.averaging) << r.code;
		EXPECT_EQ(view.work(SLOT_RECURSIVE)->get_value(), r.recursive) << r.code;
		EXPECT_EQ(view.work(SLOT_SPOTNOISE)->get_value(), r.spotnoise) << r.code;
	}
}

// A camera with the weighted high-contrast filter.
struct contrastview : aluview {
	int hbin = 1;
	int is_support_bufproctype(int type) override { return type == 16; }
	int get_binning(int &h, int &v) override
	{
		// One field serves both axes, so these tests see equal binning in each direction.
		h = v = hbin;
		return 1;
	}
};

TEST(aluTest, HighContrastParameters)
{
	const int SLOT_BITPERCHANNEL = 22, SLOT_CONVERSIONOFFSET = 6683;
	const struct {
		// The level column is not checked in the first loop, only in the second one.
		int bits, offset, level;
	} rows[] = { { 8, 3, 9 }, { 12, 3, 12 }, { 16, 3, 27 } };
	for (const auto &r : rows) {
		// Only a 16-bit output takes the weighted filter.
		contrastview view;
		// 0x2 selects the weighted filter. The end of the test uses 0x4 for the plain one and 0
		// for none.
		view.m_cameraspec = 0x2;
		view.expose(SLOT_BITPERCHANNEL, r.bits);
		view.expose(SLOT_CONVERSIONOFFSET, r.offset);
		int size = 0, level = -1, factor = 0;
		double *weights = nullptr;
		EXPECT_EQ(view.get_highcontrast_param(size, weights, level, factor), r.bits == 16 ? 1 : 0) << r.bits;
		if (r.bits == 16) {
			EXPECT_EQ(size, 3);
			EXPECT_EQ(factor, 4);
			EXPECT_EQ(weights, nullptr); // no binning
		}
	}

	// Levels by bit depth, with the depth read apart from the enable test.
	struct levelview : contrastview {
		// Answers yes for every type, so the 8-bit and 12-bit rows, refused in the loop above,
		// also get as far as their level.
		int is_enable_bufproctype(int) override { return 1; }
	};
	for (const auto &r : rows) {
		levelview view;
		view.m_cameraspec = 0x2;
		// Binning of 2 is what yields a weight table; at 1 the pointer stayed null.
		view.hbin = 2;
		view.expose(SLOT_BITPERCHANNEL, r.bits);
		view.expose(SLOT_CONVERSIONOFFSET, r.offset);
		int size = 0, level = -1, factor = 0;
		double *weights = nullptr;
		ASSERT_EQ(view.get_highcontrast_param(size, weights, level, factor), 1);
		EXPECT_EQ(level, r.level) << r.bits;
		ASSERT_NE(weights, nullptr);
		EXPECT_EQ(weights[4], 4);
	}

	contrastview plain;
	plain.m_cameraspec = 0x4;
	int size = 0, level = -1, factor = 0;
	double *weights = nullptr;
	// The plain filter needs neither bit depth nor offset exposed, and reports level 0 and factor
	// 1.
	ASSERT_EQ(plain.get_highcontrast_param(size, weights, level, factor), 1);
	EXPECT_EQ(level, 0);
	EXPECT_EQ(factor, 1);
	plain.m_cameraspec = 0;
	EXPECT_EQ(plain.get_highcontrast_param(size, weights, level, factor), 0);
}

} // namespace

namespace {

TEST(imageprocessTest, ProcessTypeFromTheDeliveredStream)
{
	const int SLOT_PIXELTYPE = 4201;
	const struct {
		// A set `qvt` wins over the rest, as the first row gives 4 with all three set. For pixel
		// type 5, direct allocation or packed support alone is enough for 0x302. Upper bits of the
		// word carry over: 0x5000010 holds 5 in bits 24 to 27, which lands in bits 16 to 19 as
		// 0x50001.
		int qvt, direct, packed12;
		uint32_t word;
		int pixeltype, flag;
		uint32_t type;
	} rows[] = {
		{ 1, 1, 1, 0x300C, 3, 1, 4 },
		{ 0, 0, 0, 0x300C, 3, 1, 1 }, // copied as it is
		{ 0, 1, 0, 0x28300C, 3, 1, 0x102 },
		{ 0, 1, 0, 0x300C, 3, 1, 0x202 },
		{ 0, 1, 0, 0x300C, 3, 0, 1 },
		{ 0, 1, 0, 0x300C, 5, 1, 0x302 },
		{ 0, 1, 0, 0x3000300C, 5, 1, 0x10000302 },
		{ 0, 0, 1, 0x300C, 5, 1, 0x302 }, // packed support without direct allocation
		{ 0, 1, 0, 0x20000010, 2, 1, 0x20000001 },
		{ 0, 1, 0, 0x90000010, 2, 1, 0x40000001 },
		{ 0, 1, 0, 0x10, 2, 1, 1 },
		{ 0, 1, 0, 0x5000010, 2, 1, 0x50001 },
	};
	for (const auto &r : rows) {
		netgrabber grabber;
		extview view;
		view.bind(&grabber);
		// The view reads this word back through get_grabout_streamtype(), so it must be set before
		// the type is asked for.
		grabber.outword = r.word;
		view.qvt = r.qvt;
		view.direct = r.direct;
		view.packed12 = r.packed12;
		view.expose(SLOT_PIXELTYPE, r.pixeltype);
		int type = -1;
		ASSERT_EQ(view.get_imageprocess_type(type, r.flag), 1);
		EXPECT_EQ((uint32_t)type, r.type) << std::hex << r.word << " pixel type " << r.pixeltype;
	}
}

TEST(imageprocessTest, RecordingAlignmentFollowsTheGrabber)
{
	netgrabber grabber;
	extview view;
	// The default is read first, as it is what both ignored attempts must leave in place.
	const int before = view.get_recording_alignmentsize();
	view.set_recording_alignmentsize(4096);
	EXPECT_EQ(view.get_recording_alignmentsize(), before); // no grabber
	view.bind(&grabber);
	view.set_recording_alignmentsize(4096);
	// A grabber alone is not enough: its specification is still all zero, so the size is ignored.
	EXPECT_EQ(view.get_recording_alignmentsize(), before);
	// This bit in the first word makes the view accept the size, so the same call now takes
	// effect.
	grabber.spec.word[0] = 0x10000000;
	view.set_recording_alignmentsize(4096);
	EXPECT_EQ(view.get_recording_alignmentsize(), 4096);
}

} // namespace
