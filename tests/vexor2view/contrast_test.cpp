// The gen-2 view's contrast and real-time gain correction over the
// simulated line: one gain or one per tap by GT's tap range, the level
// stored while correction is off, the interval in units of 60, regions
// that must fit the sensor, the settings effective only on corrected
// data, and the tap gains of two channels with the tap memories.
#include "vexor2fixture.h"

#include "zeloerr.h"

using namespace vexor2test;

namespace {

enum : int {
	SUBTRACT = 0x00380210,
	SHADING = 0x00380310,
	CONTRASTGAIN = 0x00300120,
	NUMBEROFTAPCALIB = 0x00380FF0,
	TAPCALIBGAIN = 0x00381000,
	RTGCMODE = 0x00300170,
	RTGCLEVEL = 0x00300180,
	RTGCINTERVAL = 0x00300190,
	RTGCREGIONS = 0x003001A0,
	RTGCHPOS = 0x00301000,
	RTGCHSIZE = 0x00302000,
};

std::vector<int> offered(viewvexor2cmd &view, int id)
{
	zelo_property *p = view.vexor2_property(id);
	return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
}

bool readable(viewvexor2cmd &view, int id)
{
	return (view.vexor2_property(id)->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

} // namespace

TEST(vexor2contrast, one_gain_or_one_per_tap)
{
	{
		SCOPED_TRACE("taps 0 to 0");
		vexor2line line("K4369-JQ98803", LINE, "0.02.00");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		EXPECT_TRUE(readable(*view, CONTRASTGAIN));
		EXPECT_FALSE(readable(*view, NUMBEROFTAPCALIB));
		EXPECT_EQ(155, value(*view, CONTRASTGAIN));
		EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(view->vexor2_property(CONTRASTGAIN), 0, 20));
		EXPECT_EQ((std::vector<std::string>{ "GT0,20" }), line.camera.texts());
	}
	{
		SCOPED_TRACE("taps 0 to 18");
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		EXPECT_FALSE(readable(*view, CONTRASTGAIN));
		EXPECT_EQ(18, value(*view, NUMBEROFTAPCALIB));
		EXPECT_TRUE(readable(*view, TAPCALIBGAIN + 17 * 16));
		EXPECT_FALSE(readable(*view, TAPCALIBGAIN + 18 * 16));
		zelo_property *tap5 = view->vexor2_property(TAPCALIBGAIN + 5 * 16);
		EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(tap5, 0, 10));
		EXPECT_EQ((std::vector<std::string>{ "GT5,10" }), line.camera.texts());
		// The current value again: nothing sent, 1.
		EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(tap5, 0, 10));
		EXPECT_EQ(1u, line.camera.texts().size());
		line.camera.set_nak("GT", -1);
		EXPECT_GT(0, view->set_propertyvalue_contrastenhance(tap5, 0, 11));
		EXPECT_EQ(10, tap5->get_value(0));
	}
}

TEST(vexor2contrast, level_interval_and_mode)
{
	vexor2line line("K59952-461B");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	EXPECT_EQ((std::vector<int>{ 600, 1800, 3000, 6000 }), offered(*view, RTGCINTERVAL));
	EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4, 5 }), offered(*view, RTGCLEVEL));
	EXPECT_EQ(1, value(*view, RTGCMODE));
	zelo_property *level = view->vexor2_property(RTGCLEVEL);
	zelo_property *mode = view->vexor2_property(RTGCMODE);
	EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(level, 0, 3));
	EXPECT_TRUE(line.camera.texts().empty());
	EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(mode, 0, 2));
	EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(level, 0, 4));
	EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(mode, 0, 1));
	EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(view->vexor2_property(RTGCINTERVAL), 0, 1800));
	EXPECT_EQ((std::vector<std::string>{ "RO3", "RO4", "RO0", "UI30" }), line.camera.texts());

	// Effective only while both corrections are on and RO is above 0.
	for (bool corrected : { false, true }) {
		SCOPED_TRACE(corrected);
		put(*view, SUBTRACT, 2);
		put(*view, SHADING, corrected ? 2 : 1);
		view->command_table.RO->set_value(2);
		view->update_properties_contrastenhance(0, 1);
		EXPECT_EQ(corrected, (level->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0);
	}
}

TEST(vexor2contrast, regions_must_fit_the_sensor)
{
	for (int mode : { 2, 1 }) {
		SCOPED_TRACE(mode);
		vexor2line line("K91374-01");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		ASSERT_EQ(128, view->command_table.UE->extent);
		put(*view, RTGCMODE, mode);
		put(*view, RTGCHPOS + 16, 100);
		put(*view, RTGCHSIZE + 16, 40);
		zelo_property *number = view->vexor2_property(RTGCREGIONS);
		ASSERT_EQ(1, number->get_value(0));
		if (mode == 2) {
			EXPECT_EQ(ZELOERR_INVALIDPARAM, view->set_propertyvalue_contrastenhance(number, 0, 2));
			EXPECT_EQ(1, number->get_value(0));
			EXPECT_TRUE(line.camera.texts().empty());
			put(*view, RTGCHSIZE + 16, 28);
			EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(number, 0, 2));
			EXPECT_EQ((std::vector<std::string>{ "UE0,128,100,28,0,0,0,0" }), line.camera.texts());
			EXPECT_EQ(2, view->command_table.UE->get_usedcount());
		} else {
			EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(number, 0, 2));
			EXPECT_EQ(2, number->get_value(0));
			EXPECT_TRUE(line.camera.texts().empty());
		}
	}
}

namespace {

enum : int {
	STORETAPCALIB = 0x00380F30,
	TAPCALIBMEMORY = 0x00380F40,
};

} // namespace

// A two-channel camera's tap gains go out with both channels' gains, the
// written channel replaced (channel 0: both); the tap memories by GW and
// AI, which the camera takes again even when the value stays.
TEST(vexor2contrast, tap_gains_per_channel_and_the_tap_memories)
{
	const struct {
		int id, channel;
		double value;
		const char *sent;
	} steps[] = {
		{ TAPCALIBGAIN + 16, 2, 30, "GT1,0,30" },
		{ TAPCALIBGAIN + 16, 0, 40, "GT1,40,40" },
		{ TAPCALIBGAIN + 16, 1, 5, "GT1,5,40" },
		{ STORETAPCALIB, 0, 2, "GW2" },
		{ TAPCALIBMEMORY, 0, 3, "AI3" },
		{ TAPCALIBMEMORY, 0, 3, "AI3" },
	};
	vexor2line line("K27160-30-50A");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	EXPECT_EQ(4, value(*view, NUMBEROFTAPCALIB));
	for (const auto &s : steps) {
		SCOPED_TRACE(s.sent);
		line.camera.clear_transcript();
		EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(view->vexor2_property(s.id), s.channel, s.value));
		EXPECT_EQ(std::vector<std::string>{ s.sent }, line.camera.texts());
	}
}
