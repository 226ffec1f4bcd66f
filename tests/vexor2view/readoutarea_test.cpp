// The gen-2 view's readout-area group over the simulated line: the current
// value sends nothing, binning in area mode, a sub-array one pixel too
// wide, calibration regions that overlap (the restored list goes out
// again), the dual-energy split of the sub-array, and the K4369 fixed area
// in whole-lines mode.
#include "vexor2fixture.h"

#include "zeloerr.h"

using namespace vexor2test;

namespace {

enum : int {
	BINNING = 0x00401110,
	BINNINGINDEPENDENT = 0x00401120,
	BINNINGHORZ = 0x00401130,
	BINNINGVERT = 0x00401140,
	DIGITALMETHOD = 0x00402160,
	DIGITALBINNING = 0x00402170,
	SUBARRAYHPOS = 0x00402110,
	SUBARRAYHSIZE = 0x00402120,
	SUBARRAYVSIZE = 0x00402140,
	SUBARRAYMODE = 0x00402150,
	REGIONMODE = 0x00402410,
	REGIONCOUNT = 0x00402420,
	REGIONHPOS = 0x004B0000,
	REGIONHSIZE = 0x004B1000,
};

const char K4369[] = "K4369-JQ98803";

std::vector<int> offered(viewvexor2cmd &view, int id)
{
	zelo_property *p = view.vexor2_property(id);
	return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
}

double channelvalue(viewvexor2cmd &view, int id, int channel)
{
	zelo_property *p = view.vexor2_property(id);
	zelo_property *copy = view.get_targetproperty(p, channel);
	return copy != p ? copy->get_value(0) : -12345;
}

} // namespace

TEST(vexor2readoutarea, the_current_value_sends_nothing)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	zelo_property *binning = view->vexor2_property(BINNING);
	ASSERT_EQ(1, binning->get_value(0));
	view->clear_groupupdate(0xFFFFFFFFu);
	EXPECT_EQ(1, view->set_propertyvalue_readoutarea(binning, 0, 1));
	EXPECT_TRUE(line.camera.texts().empty());
	EXPECT_EQ(0x20400u, view->get_groupupdate(0) & 0x20400u);
	// Binning 2: BG and then DF's absence changes nothing more.
	EXPECT_EQ(1, view->set_propertyvalue_readoutarea(binning, 0, 2));
	EXPECT_EQ("BG2,2", line.camera.texts().at(0));
}

TEST(vexor2readoutarea, area_mode_binning)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	EXPECT_EQ((std::vector<int>{ 1, 2 }), offered(*view, BINNING));
	view->command_table.GM->set_value(8);
	view->update_properties_readoutarea(0, 1);
	EXPECT_EQ(std::vector<int>{ 1 }, offered(*view, BINNING));
	EXPECT_FALSE(view->vexor2_property(BINNING)->get_attribute() & ZPROP_ATTR_EFFECTIVE);
}

TEST(vexor2readoutarea, a_sub_array_one_pixel_too_wide)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	const int width = view->command_table.horzpixelcount;
	put(*view, SUBARRAYHPOS, 2);
	put(*view, SUBARRAYHSIZE, width - 1);
	zelo_property *mode = view->vexor2_property(SUBARRAYMODE);
	ASSERT_EQ((std::vector<int>{ 1, 2 }), offered(*view, SUBARRAYMODE));
	put(*view, SUBARRAYMODE, 1);
	EXPECT_EQ(ZELOERR_INVALIDSUBARRAY, view->set_propertyvalue_readoutarea(mode, 0, 2));
	EXPECT_EQ(1, mode->get_value(0));
	put(*view, SUBARRAYHSIZE, width - 2);
	EXPECT_EQ(1, view->set_propertyvalue_readoutarea(mode, 0, 2));
	EXPECT_EQ(2, mode->get_value(0));
}

TEST(vexor2readoutarea, calibration_regions_in_order)
{
	vexor2line line(K4369, LINE, "0.02.00");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	ASSERT_EQ((std::vector<int>{ 1, 2 }), offered(*view, REGIONMODE));
	put(*view, REGIONMODE, 2);
	put(*view, REGIONCOUNT, 3);
	put(*view, REGIONHPOS, 100);
	put(*view, REGIONHSIZE, 50);
	put(*view, REGIONHPOS + 16, 200);
	put(*view, REGIONHSIZE + 16, 10);
	put(*view, REGIONHPOS + 32, 300);
	put(*view, REGIONHSIZE + 32, 0); // skipped
	zelo_property *pos1 = view->vexor2_property(REGIONHPOS + 16);
	pos1->add_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(ZELOERR_WRONGPROPERTYVALUE, view->set_propertyvalue_readoutarea(pos1, 0, 120));
	EXPECT_EQ(200, pos1->get_value(0));
	EXPECT_EQ((std::vector<std::string>{ "OE2,100,149,200,209", "ES2,100,149,200,209" }), line.camera.texts());
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->set_propertyvalue_readoutarea(pos1, 0, 160));
	EXPECT_EQ((std::vector<std::string>{ "OE2,100,149,160,169", "ES2,100,149,160,169" }), line.camera.texts());
}

TEST(vexor2readoutarea, dual_energy_split)
{
	const struct {
		int hpos, hsize;
		int pos[2], width[2];
	} cases[] = {
		{ 2000, 100, { 2000, 0 }, { 48, 52 } },
		{ 0, 4096, { 0, 0 }, { 2048, 2048 } },
		{ 100, 200, { 100, 0 }, { 200, 0 } },
		{ 3000, 2000, { 0, 952 }, { 0, 2000 } },
	};
	vexor2line line("K27160-30-50A");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	ASSERT_EQ(4096, view->command_table.horzpixelcount);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.hpos);
		put(*view, SUBARRAYHPOS, c.hpos);
		put(*view, SUBARRAYHSIZE, c.hsize);
		view->update_properties_readoutarea(1, 0);
		for (int k = 0; k < 2; k++) {
			EXPECT_EQ(c.pos[k], channelvalue(*view, SUBARRAYHPOS, k + 1)) << k;
			EXPECT_EQ(c.width[k], channelvalue(*view, SUBARRAYHSIZE, k + 1)) << k;
		}
	}
}

TEST(vexor2readoutarea, K4369_whole_lines_are_one_row)
{
	vexor2line line(K4369, LINE, "0.02.00");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	VEXOR2_COMMAND &t = view->command_table;
	t.GM->set_value(0);
	t.DC->set_value(3);
	view->update_properties_readoutarea(1, 1);
	zelo_property *hsize = view->vexor2_property(SUBARRAYHSIZE);
	zelo_property *vsize = view->vexor2_property(SUBARRAYVSIZE);
	EXPECT_EQ(1984 * 16, hsize->get_valuemin());
	EXPECT_EQ(1984 * 16, hsize->get_valuemax());
	EXPECT_EQ(1, vsize->get_valuemin());
	EXPECT_EQ(1, vsize->get_valuemax());
	EXPECT_EQ(1984 * 16, hsize->get_value(0));
	EXPECT_FALSE(hsize->get_attribute() & ZPROP_ATTR_WRITABLE);
}

namespace {

bool effective(viewvexor2cmd &view, int id)
{
	return (view.vexor2_property(id)->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0;
}

} // namespace

// BINNING INDEPENDENT on a camera that bins each axis (BG with two factors):
// off, BINNING sends one factor for both axes; on, BINNING HORZ and BINNING
// VERT (unbinned after the opening) take over (and BINNING sends nothing), and turning it off again
// sends BINNING's factor for both. The effective flags follow the choice.
TEST(vexor2readoutarea, independent_binning_per_axis)
{
	vexor2line line("K27160-30-50A");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	EXPECT_EQ((std::vector<int>{ 1, 2 }), offered(*view, BINNINGINDEPENDENT));
	EXPECT_EQ((std::vector<int>{ 1, 2 }), offered(*view, BINNINGHORZ));
	EXPECT_EQ((std::vector<int>{ 1, 2 }), offered(*view, BINNINGVERT));
	EXPECT_TRUE(effective(*view, BINNING));
	EXPECT_FALSE(effective(*view, BINNINGHORZ) || effective(*view, BINNINGVERT));
	// The axes start at an offered factor, as BINNING does.
	EXPECT_EQ(1, view->vexor2_property(BINNINGHORZ)->get_value(0));
	EXPECT_EQ(1, view->vexor2_property(BINNINGVERT)->get_value(0));

	const struct {
		int id;
		double value;
		const char *sent; // nullptr: nothing
		bool perAxis;	  // HORZ and VERT effective afterwards
	} steps[] = {
		{ BINNING, 2, "BG2,2", false },
		{ BINNINGINDEPENDENT, 2, "BG1,1", true }, // the axes' own factors
		{ BINNINGHORZ, 2, "BG2,1", true },
		{ BINNINGVERT, 2, "BG2,2", true },
		{ BINNINGHORZ, 1, "BG1,2", true },
		{ BINNING, 1, nullptr, true }, // stored only: the axes rule
		{ BINNINGINDEPENDENT, 1, "BG1,1", false },
	};
	for (const auto &c : steps) {
		SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.value));
		line.camera.clear_transcript();
		ASSERT_EQ(1, view->set_propertyvalue(c.id, c.value, 0, 0));
		if (c.sent != nullptr) {
			ASSERT_FALSE(line.camera.texts().empty());
			EXPECT_EQ(c.sent, line.camera.texts().at(0));
		} else {
			EXPECT_TRUE(line.camera.texts().empty());
		}
		view->update_properties_readoutarea(0, 1);
		EXPECT_EQ(c.perAxis, effective(*view, BINNINGHORZ));
		EXPECT_EQ(c.perAxis, effective(*view, BINNINGVERT));
		EXPECT_EQ(!c.perAxis, effective(*view, BINNING));
		EXPECT_TRUE(effective(*view, BINNINGINDEPENDENT));
	}

	// A camera that bins both axes alike only offers no independent choice.
	vexor2line equal(K4369, LINE, "0.02.00");
	std::unique_ptr<viewvexor2cmd> k4369 = equal.opened();
	ASSERT_NE(nullptr, k4369);
	EXPECT_FALSE(k4369->vexor2_property(BINNINGINDEPENDENT)->get_attribute() & ZPROP_ATTR_READABLE);
}

// Digital binning (OM) of a line camera: offered OFF and ON outside the area
// mode, sent at once, and its method in effect only while it is on; in the
// area mode neither takes effect.
TEST(vexor2readoutarea, digital_binning_goes_to_the_camera)
{
	vexor2line line("K91374-01");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	zelo_property *digital = view->vexor2_property(DIGITALBINNING);
	ASSERT_NE(0u, digital->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_TRUE(digital->is_support(1) && digital->is_support(2));
	EXPECT_TRUE(effective(*view, DIGITALBINNING));
	EXPECT_FALSE(effective(*view, DIGITALMETHOD));
	const struct {
		double value;
		const char *sent;
		bool method;
	} steps[] = { { 2, "OM1", true }, { 1, "OM0", false } };
	for (const auto &c : steps) {
		line.camera.clear_transcript();
		ASSERT_EQ(1, view->set_propertyvalue(DIGITALBINNING, c.value, 0, 0)) << c.value;
		ASSERT_FALSE(line.camera.texts().empty()) << c.value;
		EXPECT_EQ(c.sent, line.camera.texts().at(0));
		EXPECT_EQ(c.value == 2 ? 1 : 0, view->command_table.OM->get_value()) << c.value;
		view->update_properties_readoutarea(0, 1);
		EXPECT_EQ(c.method, effective(*view, DIGITALMETHOD)) << c.value;
	}
}
