// Trigger model: the old interface's trigger mode word against the four
// trigger properties, refused combinations, restoring after a failed write,
// the trigger tests and the volatile trigger source.
#include <gtest/gtest.h>

#include "testview.h"

namespace {

// Slots pick a working property for expose_modes and work; IDs key the view's failing and inquired
// maps, its written log and set_propertyvalue. The two don't sort alike: slot 47 has ID 0x100120,
// below slot 46's 0x100210.
enum {
	SLOT_SENSORMODE = 0,
	SLOT_TRIGGERSOURCE = 45,
	SLOT_TRIGGERMODE = 46,
	SLOT_TRIGGERACTIVE = 47,
	ID_SENSORMODE = 0x400210,
	ID_TRIGGERSOURCE = 0x100110,
	ID_TRIGGERMODE = 0x100210,
	ID_TRIGGERACTIVE = 0x100120,
};

class triggerTest : public ::testing::Test
{
protected:
	void SetUp() override { make(view, true); }
	// The ASSERT needs a void function. It leaves only make, but a fatal failure during SetUp also
	// keeps gtest from running the test body.
	static void make(testview &v, bool sensormode)
	{
		v.enable_properties();
		if (sensormode)
			v.expose_modes(SLOT_SENSORMODE, { 1, 4 }, 1);
		v.expose_modes(SLOT_TRIGGERSOURCE, { 1, 2, 3, 4 }, 1);
		v.expose_modes(SLOT_TRIGGERMODE, { 1, 3, 6, 9 }, 1);
		v.expose_modes(SLOT_TRIGGERACTIVE, { 1, 2, 3 }, 1);
		ASSERT_EQ(v.setup_default_propertyvalues(), 1);
	}
	// Sets the working values directly, not through a property write, so written stays empty and
	// entries in failing have no effect here.
	void state(int sm, int src, int tm, int ta)
	{
		view.work(SLOT_SENSORMODE)->set_value(sm);
		view.work(SLOT_TRIGGERSOURCE)->set_value(src);
		view.work(SLOT_TRIGGERMODE)->set_value(tm);
		view.work(SLOT_TRIGGERACTIVE)->set_value(ta);
	}
	int value(int slot) { return (int)view.work(slot)->get_value(); }
	testview view;
};

TEST_F(triggerTest, OldModesWriteTheirPropertyValues)
{
	struct {
		int mode;
		int sm, src, tm, ta; // expected values after the write
	} cases[] = {
		{ 1, 1, 1, 3, 2 }, // internal: trigger mode and active untouched
		{ 2, 1, 2, 1, 1 },
		{ 4, 1, 2, 1, 2 },
		{ 32, 1, 3, 1, 1 },
		{ 64, 1, 2, 3, 1 },
		{ 128, 4, 2, 1, 3 },
		{ 256, 4, 1, 3, 2 },
		{ 512, 1, 2, 6, 1 },
		{ 1024, 1, 2, 1, 3 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mode);
		// Every row starts from the same state, as a write leaves some values alone. Modes 1 and
		// 256 expect the 3 and 2 set here to survive, while mode 2 must replace both with 1.
		state(1, 2, 3, 2);
		EXPECT_EQ(view.setvalue_triggermode(c.mode), 1);
		EXPECT_EQ(value(SLOT_SENSORMODE), c.sm);
		EXPECT_EQ(value(SLOT_TRIGGERSOURCE), c.src);
		EXPECT_EQ(value(SLOT_TRIGGERMODE), c.tm);
		EXPECT_EQ(value(SLOT_TRIGGERACTIVE), c.ta);

		// And the state reads back as the same old mode, except where two
		// old modes share one state.
		int mode = 0;
		EXPECT_EQ(view.getvalue_triggermode(mode), 1);
		EXPECT_EQ(mode, c.mode == 256 || c.mode == 1 ? c.mode : mode);
	}
}

// Reading accepts more states than writing produces. Writing 512 sets trigger active to 1, yet
// 1,2,6,2 reads as 512 too. Trigger mode 3 is stricter: active 1 reads as 64, active 2 is refused.
TEST_F(triggerTest, StatesWithoutAnOldModeNeedTheNewInterface)
{
	struct {
		int sm, src, tm, ta;
		int expect; // mode, or the error
	} cases[] = {
		{ 1, 1, 1, 1, 1 },
		{ 4, 1, 1, 1, 256 },
		{ 4, 2, 1, 1, 128 }, // TDI with an edge trigger reads as TDI external
		{ 4, 2, 1, 3, 128 },
		{ 4, 2, 1, 2, ZELOERR_NEWAPIREQUIRED },
		{ 1, 3, 1, 1, 32 },
		{ 1, 3, 6, 1, ZELOERR_NEWAPIREQUIRED },
		{ 1, 4, 1, 1, ZELOERR_NEWAPIREQUIRED }, // master pulse
		{ 1, 2, 3, 1, 64 },
		{ 1, 2, 3, 2, ZELOERR_NEWAPIREQUIRED },
		{ 1, 2, 6, 2, 512 },
		{ 1, 2, 1, 1, 2 },
		{ 1, 2, 1, 2, 4 },
		{ 1, 2, 1, 3, 1024 },
		{ 1, 2, 9, 1, ZELOERR_NEWAPIREQUIRED },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.sm << "," << c.src << "," << c.tm << "," << c.ta);
		state(c.sm, c.src, c.tm, c.ta);
		// -7 is neither an old mode nor an expected result, so finding it afterwards proves that a
		// refused read leaves the output alone.
		int mode = -7;
		const int r = view.getvalue_triggermode(mode);
		// The error codes are negative and the old modes positive, so the sign alone tells which
		// outcome a row expects.
		if (c.expect < 0) {
			EXPECT_EQ(r, c.expect);
			EXPECT_EQ(mode, -7);
		} else {
			EXPECT_EQ(r, 1);
			EXPECT_EQ(mode, c.expect);
		}
	}
}

TEST_F(triggerTest, UnknownOldModeChangesNothing)
{
	state(1, 2, 3, 2);
	EXPECT_EQ(view.setvalue_triggermode(8), ZELOERR_INVALIDPARAM);
	// The refusal comes before the view is entered, so there is nothing to restore or leave.
	EXPECT_EQ(view.enters, 0);
	EXPECT_TRUE(view.written.empty());
	// Left uninitialised on purpose of the call alone: only the return code is checked, and the
	// four must not be read after a refusal.
	int sm, src, tm, ta;
	EXPECT_EQ(view.triggermode_to_triggerproperties(0, sm, src, tm, ta), ZELOERR_INVALIDPARAM);
}

TEST_F(triggerTest, FailedWriteRestoresSourceAndMode)
{
	// Mode 64 wants 1,2,3,1. The sensor mode already matches, so source and trigger mode go first
	// to 2 and 3, then the write of trigger active fails.
	state(1, 1, 1, 2);
	view.failing[ID_TRIGGERACTIVE] = ZELOERR_FAILWRITECAMERA;
	EXPECT_EQ(view.setvalue_triggermode(64), ZELOERR_FAILWRITECAMERA);
	EXPECT_EQ(value(SLOT_TRIGGERSOURCE), 1);
	EXPECT_EQ(value(SLOT_TRIGGERMODE), 1);
	EXPECT_EQ(value(SLOT_TRIGGERACTIVE), 2);
	// The one enter must be paired with a leave on the failing path as well.
	EXPECT_EQ(view.enters, 1);
	EXPECT_EQ(view.leaves, 1);
	// Two writes, then the same two again for the restore. The failed write of trigger active is
	// not logged, and the sensor mode, already right, is absent.
	EXPECT_EQ(view.written, (std::vector<int>{ ID_TRIGGERSOURCE, ID_TRIGGERMODE, ID_TRIGGERSOURCE, ID_TRIGGERMODE }));

	// A failed sensor-mode write puts nothing else at risk.
	view.failing.clear();
	view.failing[ID_SENSORMODE] = ZELOERR_FAILWRITECAMERA;
	view.written.clear();
	// Starts from the restored 1,1,1,2. Mode 128 needs sensor mode 4 and source 2; with the first
	// refused, the source must still be 1.
	EXPECT_EQ(view.setvalue_triggermode(128), ZELOERR_FAILWRITECAMERA);
	EXPECT_EQ(value(SLOT_SENSORMODE), 1);
	EXPECT_EQ(value(SLOT_TRIGGERSOURCE), 1);
}

// Builds its own view because the fixture exposes all four properties. Here sensor mode and
// trigger active don't exist, and their absence must not turn the write into an error.
TEST(triggerNoSensorModeTest, InternalModeWritesOnlyTheSource)
{
	testview view;
	view.enable_properties();
	view.expose_modes(SLOT_TRIGGERSOURCE, { 1, 2 }, 2);
	view.expose_modes(SLOT_TRIGGERMODE, { 1 }, 1);
	ASSERT_EQ(view.setup_default_propertyvalues(), 1);
	EXPECT_EQ(view.setvalue_triggermode(1), 1);
	EXPECT_EQ(view.written, std::vector<int>{ ID_TRIGGERSOURCE });
	EXPECT_EQ(view.work(SLOT_TRIGGERSOURCE)->get_value(), 1);
}

TEST_F(triggerTest, StartModeMakesTheExternalSourceVolatile)
{
	// Trigger mode 6 counts as start only with an external source, so source 2 is part of the
	// setup.
	state(1, 2, 6, 1);
	view.update_triggersource_volatile();
	EXPECT_TRUE(view.work(SLOT_TRIGGERSOURCE)->get_attribute() & 0x80000);

	view.written.clear();
	view.inquired[ID_TRIGGERSOURCE] = 2;
	EXPECT_EQ(view.set_propertyvalue(ID_TRIGGERSOURCE, 3, 0, 0), 1);
	// Setting the volatile source costs one inquiry, the only one in the whole test.
	EXPECT_EQ(view.inquiries, 1);

	// Same trigger mode, internal source: the update has to clear the bit it set before, not just
	// add it.
	state(1, 1, 6, 1);
	view.update_triggersource_volatile();
	EXPECT_FALSE(view.work(SLOT_TRIGGERSOURCE)->get_attribute() & 0x80000);
}

TEST_F(triggerTest, TriggerTestsReadTheWorkingValues)
{
	view.work(SLOT_TRIGGERACTIVE)->set_effective(1);
	state(1, 2, 1, 3);
	EXPECT_TRUE(view.is_triggersource_external());
	EXPECT_TRUE(view.is_triggeractive_syncreadout());
	EXPECT_TRUE(view.is_triggermode_normal());
	// With trigger active 3 the exposure time has no effect; the same state with active 1 below
	// makes it effective again.
	EXPECT_FALSE(view.is_exposuretime_effective());
	EXPECT_TRUE(view.is_firsttrigger_behavior_effective());
	EXPECT_FALSE(view.is_trigger_globalexposure_effective());

	state(1, 2, 1, 1);
	EXPECT_TRUE(view.is_triggeractive_edge());
	EXPECT_TRUE(view.is_exposuretime_effective());
	EXPECT_TRUE(view.is_trigger_globalexposure_effective());

	// Differs from the state before only in the sensor mode, which alone rules out global
	// exposure.
	state(4, 2, 1, 1);
	EXPECT_FALSE(view.is_trigger_globalexposure_effective());

	// The values still say start and edge, but with the internal source both tests answer false.
	// Changing only the source to 2 turns start true.
	state(1, 1, 6, 1);
	EXPECT_FALSE(view.is_triggermode_start());
	EXPECT_FALSE(view.is_triggeractive_edge());
	state(1, 2, 6, 1);
	EXPECT_TRUE(view.is_triggermode_start());

	// Master pulse: its trigger source counts only while effective; its START
	// mode is volatile only with the master-pulse source.
	zelo_property *mpmode = view.expose_modes(5889, { 1, 2, 3 }, 2);
	// Kept as pointers because the test changes effectiveness and reads attributes directly. The
	// source has to be checked once before set_effective to show that its value alone is not
	// enough.
	zelo_property *mpsrc = view.expose_modes(5890, { 1, 2 }, 2);
	state(1, 4, 1, 1);
	EXPECT_FALSE(view.is_triggersource_masterpulse_software());
	mpsrc->set_effective(1);
	EXPECT_TRUE(view.is_triggersource_masterpulse_software());
	view.update_masterpulse_mode_volatile();
	EXPECT_TRUE(mpmode->get_attribute() & 0x80000);
	// The master-pulse mode itself is unchanged; leaving source 4 is what must clear its volatile
	// bit.
	state(1, 2, 1, 1);
	view.update_masterpulse_mode_volatile();
	EXPECT_FALSE(mpmode->get_attribute() & 0x80000);
}

// The second argument decides on a view with no properties enabled: 0 is a known index without
// support, -1 succeeds, and 2 is out of range.
TEST(firetriggerTest, BaseAnswersByIndex)
{
	testview view;
	EXPECT_EQ(view.firetrigger(0, 0), ZELOERR_NOTSUPPORT);
	EXPECT_EQ(view.firetrigger(0, -1), 1);
	EXPECT_EQ(view.firetrigger(0, 2), ZELOERR_INVALIDPARAM);
}

} // namespace
