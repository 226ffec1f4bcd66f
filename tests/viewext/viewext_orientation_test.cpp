// Output orientation and rotation, the application's sub-array in sensor
// coordinates, and the line lists of the line-scan sensor modes.
#include <gtest/gtest.h>

#include "extview.h"

namespace {

enum { MIRROR = 2, FLIP = 3, NORMAL = 1 };

// Puts code in bits 24 to 26 among other set bits, so a transform that disturbs its neighbours
// shows up. Code 5 gives 0x35000010.
streamtype stream_with_code(int code)
{
	return streamtype((streamtype_value)(0x10 | (code << 24) | 0x30000000));
}

// The transform is composed with the code already in the stream, incoming code first, then
// orientation, then rotation. Alone, MIRROR gives 1, FLIP 2, a half turn 3, 90 gives 4 and 270
// gives 6. FLIP with 90 on code 3: a half turn plus a flip is a mirror, and a mirror turned by 90
// is 5. Incoming codes of 4 and above come back unchanged whatever the properties say, as the last
// row of the table shows.
TEST(orientationTest, TransformFoldsIntoTheStreamCode)
{
	const struct {
		int orientation, rotation, streamcode, expected;
	} rows[] = {
		{ NORMAL, 0, 0, 0 },	{ MIRROR, 0, 0, 1 },  { FLIP, 0, 0, 2 },     { NORMAL, 180, 0, 3 },
		{ MIRROR, 90, 0, 5 },	{ FLIP, 270, 0, 5 },  { NORMAL, 90, 0, 4 },  { NORMAL, 270, 0, 6 },
		{ FLIP, 90, 0, 7 },	{ MIRROR, 180, 0, 2 }, { FLIP, 90, 3, 5 },   { MIRROR, 90, 3, 7 },
		{ MIRROR, 0, 1, 0 },	{ FLIP, 0, 1, 3 },     { NORMAL, 90, 2, 7 }, { MIRROR, 270, 2, 4 },
		{ MIRROR, 90, 4, 4 },	{ FLIP, 0, 5, 5 },     { NORMAL, 180, 6, 6 }, { MIRROR, 270, 7, 7 },
	};
	for (const auto &r : rows) {
		extview view;
		view.set_transform(r.orientation, r.rotation);
		streamtype in = stream_with_code(r.streamcode);
		in.digitalbinning = 7;
		const streamtype out = view._process_orientation_rotation_streamtype(in);
		EXPECT_EQ(((uint32_t)out.value >> 24) & 7, (uint32_t)r.expected)
			<< r.orientation << " " << r.rotation << " on " << r.streamcode;
		// Masks out the three code bits; the rest of the word must come through untouched.
		EXPECT_EQ((uint32_t)out.value & ~0x7000000u, (uint32_t)in.value & ~0x7000000u);
		EXPECT_EQ(out.digitalbinning, 7);
	}

	// Properties the application cannot read do not transform anything.
	extview hidden;
	hidden.base(extview::SLOT_ORIENTATION)->set_value(MIRROR);
	EXPECT_EQ(((uint32_t)hidden._process_orientation_rotation_streamtype(stream_with_code(0)).value >> 24) & 7, 0u);
}

// A quarter turn is offered only in mode 4 without synchronous mode, while 180 and FLIP need only
// a sensor that is not in line mode. MIRROR stays available even there, so orientation remains
// writable in every row.
TEST(orientationTest, RotationsOfferedPerOutputMode)
{
	const struct {
		int mode;
		int syncmode;
		int sensormode;
		bool rotation_readable;
		bool rotate90, rotate180, flip;
	} rows[] = {
		{ 4, 0, 1, true, true, true, true },
		{ 3, 0, 1, true, false, true, true },
		{ 4, 1, 1, true, false, true, true }, // synchronous mode counts as 3
		{ 4, 0, 3, false, false, false, false }, // line sensor: no rotation, no flip
	};
	for (const auto &r : rows) {
		extview view;
		view.expose(extview::SLOT_SENSORMODE, r.sensormode);
		view.m_outputdatamode = r.mode;
		view.m_grab_options2 = (uint8_t)r.syncmode;
		view.m_opening = 1;
		ASSERT_EQ(view.update_properties_outputdatamode(0, 1), 1);
		zelo_property *o = view.base(extview::SLOT_ORIENTATION);
		zelo_property *rot = view.base(extview::SLOT_ROTATION);
		EXPECT_TRUE(o->get_attribute() & ZPROP_ATTR_WRITABLE) << r.mode;
		EXPECT_EQ(o->get_attribute() & 0x3000u, 0u); // not while ready or busy
		EXPECT_TRUE(o->is_support(MIRROR));
		EXPECT_EQ(o->is_support(FLIP) != 0, r.flip) << r.mode << " " << r.sensormode;
		EXPECT_EQ(o->get_valuedefault(), NORMAL);
		EXPECT_EQ((rot->get_attribute() & ZPROP_ATTR_READABLE) != 0, r.rotation_readable) << r.mode;
		// The line sensor row has no readable rotation, so its list of supported values is not
		// examined.
		if (r.rotation_readable) {
			EXPECT_EQ(rot->is_support(90) != 0, r.rotate90) << r.mode << " " << r.syncmode;
			EXPECT_EQ(rot->is_support(180) != 0, r.rotate180);
		}
	}

	// The view in the next test exposes no sensor mode either and still gets its orientation
	// property, so here it is the untouched m_outputdatamode that keeps the property unreadable.
	// The update reports success all the same.
	extview none;
	none.m_opening = 1;
	EXPECT_EQ(none.update_properties_outputdatamode(0, 1), 1);
	EXPECT_FALSE(none.base(extview::SLOT_ORIENTATION)->get_attribute() & ZPROP_ATTR_READABLE);
}

// A write to either property also re-applies the sub-array, and a failure there must leave both
// the property value and m_geometry_changed as they were.
TEST(orientationTest, WriteReappliesTheSubarrayAndKeepsTheOldValueOnFailure)
{
	extview view;
	view.m_outputdatamode = 4;
	view.m_opening = 1;
	view.update_properties_outputdatamode(0, 1);
	view.m_opening = 0;
	view.make_subarray_copies(2048, 1024);
	view.m_sensor_width = 2048;
	view.m_sensor_height = 1024;
	view.set_subarray(100, 0, 500, 1024);
	zelo_property *rot = view.base(extview::SLOT_ROTATION);
	zelo_property *o = view.base(extview::SLOT_ORIENTATION);

	// 45 is not an offered angle, whereas the next call is refused because HPOS is not a property
	// this handler deals with.
	EXPECT_EQ(view.set_propertyvalue_outputdatamode(rot, 45), ZELOERR_INVALIDPARAM);
	EXPECT_EQ(view.set_propertyvalue_outputdatamode(view.work(extview::SLOT_HPOS), 1), ZELOERR_NOTSUPPORT);

	// Under MIRROR the position would convert to 2048 - 100 - 500 = 1448, so HPOS still reading
	// 100 below tells the old transform from the new one.
	ASSERT_EQ(view.set_propertyvalue_outputdatamode(o, MIRROR), 1);
	EXPECT_EQ(o->get_value(), MIRROR);
	EXPECT_EQ(view.m_geometry_changed, 1);
	// Compared with the whole mask because all three bits must be set, not just one of them.
	EXPECT_EQ(view.get_groupupdate(0) & 0x22400u, 0x22400u);
	// Written under the transform in force before the write (none).
	EXPECT_EQ(view.work(extview::SLOT_HPOS)->get_value(), 100);

	// The family shrinks the sensor: the sub-array no longer fits.
	view.m_geometry_changed = 0;
	// The area fails either way round: unrotated, 500 columns exceed 400; turned by 90, the 1024
	// lines do.
	view.m_sensor_width = 400;
	EXPECT_EQ(view.set_propertyvalue_outputdatamode(rot, 90), ZELOERR_INVALIDSUBARRAY);
	EXPECT_EQ(rot->get_value(), 0);
	EXPECT_EQ(view.m_geometry_changed, 0);

	// 180 is an offered value and the sub-array still does not fit, so this answer shows that
	// writability is tested before the sub-array is re-applied.
	rot->remove_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(view.set_propertyvalue_outputdatamode(rot, 180), ZELOERR_NOTWRITABLE);
}

// A reversed axis counts from the far edge: 2048 - 100 - 500 = 1448 across and 1024 - 10 - 200 =
// 814 down. A quarter turn also swaps the axes and sizes; 90 reverses the output's horizontal axis
// and 270 its vertical one.
TEST(subarrayTest, ConversionToSensorCoordinates)
{
	// HPOS 100, HSIZE 500 of 2048; VPOS 10, VSIZE 200 of 1024.
	const struct {
		int orientation, rotation;
		int hpos, vpos, hsize, vsize;
	} rows[] = {
		{ NORMAL, 0, 100, 10, 500, 200 },  { MIRROR, 0, 1448, 10, 500, 200 },
		{ FLIP, 0, 100, 814, 500, 200 },   { NORMAL, 180, 1448, 814, 500, 200 },
		{ NORMAL, 90, 10, 1448, 200, 500 }, { NORMAL, 270, 814, 100, 200, 500 },
	};
	for (const auto &r : rows) {
		extview view;
		view.make_subarray_copies(2048, 1024);
		view.set_subarray(100, 10, 500, 200);
		view.set_transform(r.orientation, r.rotation);
		int h = -1, v = -1, w = -1, l = -1;
		ASSERT_EQ(view.convert_subarrayparam(h, v, w, l), 1);
		EXPECT_EQ(h, r.hpos) << r.orientation << " " << r.rotation;
		EXPECT_EQ(v, r.vpos) << r.orientation << " " << r.rotation;
		EXPECT_EQ(w, r.hsize);
		EXPECT_EQ(l, r.vsize);
	}
}

// The order keeps position plus size within the limit between the two writes. Going from 0/2048 to
// 100/500, moving first would reach 2148; going back, resizing first would. Each axis is finished
// before the next begins.
TEST(subarrayTest, GrowingMovesFirstShrinkingResizesFirst)
{
	extview view;
	view.make_subarray_copies(2048, 2048);
	const int HPOS = 0x402110, HSIZE = 0x402120, VPOS = 0x402130, VSIZE = 0x402140;
	view.on_set_propertysubarray(0, 0, 100, 100);
	view.written.clear();
	view.on_set_propertysubarray(50, 50, 200, 200);
	EXPECT_EQ(view.written, (std::vector<int>{ HPOS, HSIZE, VPOS, VSIZE }));
	view.written.clear();
	view.on_set_propertysubarray(0, 0, 100, 100);
	EXPECT_EQ(view.written, (std::vector<int>{ HSIZE, HPOS, VSIZE, VPOS }));
	EXPECT_EQ(view.work(extview::SLOT_HSIZE)->get_value(), 100);
}

TEST(subarrayTest, ReapplyChecksTheSensorUnlessTheModeScansLines)
{
	extview plain;
	plain.set_subarray(0, 0, 100, 100);
	EXPECT_EQ(plain.reflect_propertyvalue_readoutarea(), 1); // the family keeps no copies
	EXPECT_TRUE(plain.written.empty());

	const struct {
		int sensormode, rotation, hsize, vsize, answer;
	} rows[] = {
		{ 1, 0, 2048, 1024, 1 },
		{ 1, 0, 2049, 100, (int)ZELOERR_INVALIDSUBARRAY },
		{ 1, 0, 100, 1025, (int)ZELOERR_INVALIDSUBARRAY },
		{ 3, 0, 100, 1500, 1 }, // line sensor: any height
		{ 1, 90, 1024, 2048, 1 }, // a rotated output is checked against the rotated sensor
		{ 1, 90, 2048, 1024, (int)ZELOERR_INVALIDSUBARRAY },
	};
	for (const auto &r : rows) {
		extview view;
		// The copies are made larger than the sensor, so that a width of 2049 is refused by the
		// check against m_sensor_width and not by the properties' own range.
		view.make_subarray_copies(4096, 4096);
		view.expose(extview::SLOT_SENSORMODE, r.sensormode);
		view.m_sensor_width = 2048;
		view.m_sensor_height = 1024;
		view.set_subarray(0, 0, r.hsize, r.vsize);
		view.set_transform(NORMAL, r.rotation);
		EXPECT_EQ(view.reflect_propertyvalue_readoutarea(), r.answer)
			<< r.sensormode << " " << r.rotation << " " << r.hsize << "x" << r.vsize;
		// A refused area must not be written even in part.
		EXPECT_EQ(view.written.empty(), r.answer != 1);
	}
}

// The list starts as one line entry covering all 1024 rows, with the second entry at height 1.
// Positions run from 0, hence the maximum of 1023, and element 15 is the last of the 16.
TEST(linelistTest, SelectedLinesSetUpAndEffectiveElements)
{
	extview view;
	view.m_opening = 0;
	view.initialize_selectedlines_props(16, 1024);
	zelo_property *number = view.work(extview::SLOT_NUMBEROF_SELECTEDLINES);
	EXPECT_EQ(number->get_value(), 1);
	EXPECT_EQ(number->get_valuemax(), 16);
	EXPECT_EQ(view.work(extview::SLOT_SELECTEDLINES_VSIZE)->get_value(), 1024);
	EXPECT_EQ(view.work(extview::SLOT_SELECTEDLINES_VSIZE + 1)->get_value(), 1);
	EXPECT_EQ(view.work(extview::SLOT_SELECTEDLINES_VPOS + 3)->get_valuemax(), 1023);
	EXPECT_TRUE(view.work(extview::SLOT_SELECTEDLINES_VSIZE)->get_attribute2() & 0x8000000);
	EXPECT_TRUE(view.work(extview::SLOT_SELECTEDLINES_VSIZE + 15)->get_attribute2() & 0x4000000);
	EXPECT_FALSE(view.work(extview::SLOT_SELECTEDLINES_VSIZE + 16)->get_attribute() & ZPROP_ATTR_READABLE);

	// The update works from both the line count and the sensor mode, so both are set before it is
	// called.
	number->set_value(5);
	view.expose(extview::SLOT_SENSORMODE, 7);
	view.update_effective_selectedlines_props();
	const uint32_t EFFECTIVE = 0x200;
	EXPECT_TRUE(number->get_attribute() & EFFECTIVE);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ((view.work(extview::SLOT_SELECTEDLINES_VPOS + i)->get_attribute() & EFFECTIVE) != 0, i < 5) << i;
		EXPECT_EQ((view.work(extview::SLOT_SELECTEDLINES_VSIZE + i)->get_attribute() & EFFECTIVE) != 0, i < 5) << i;
	}

	// The count is still 5, so it is the sensor mode alone that clears the effective bit from the
	// count and from the positions.
	view.work(extview::SLOT_SENSORMODE)->set_value(1);
	view.update_effective_selectedlines_props();
	EXPECT_FALSE(number->get_attribute() & EFFECTIVE);
	for (int i = 0; i < 16; i++)
		EXPECT_FALSE(view.work(extview::SLOT_SELECTEDLINES_VPOS + i)->get_attribute() & EFFECTIVE) << i;
}

} // namespace
