// The K4369 models' dark and shading correction and their intensity LUT
// over the simulated line: nothing to calibrate in area mode, CF per
// readout direction, the memories FC reports, the in-use flags of QH, the
// data status modes, and the LUT through ZELODATA_LUT and INTENSITY GAMMA
// with the wait while the camera builds the table (also across the wrap
// of the tick count).
#include "vexor2fixture.h"

#include <string.h>

#include "zeloapi4.h"
#include "zeloerr.h"

using namespace vexor2test;

namespace {

// The switch properties here take 1 for OFF and 2 for ON. That is why the tests write 1 and 2
// while the commands they expect carry 0 and 1.
enum : int {
	CAPTUREMODE = 0x00380410,
	SUBTRACT = 0x00380210,
	SUBTRACTMEMORY = 0x00380220,
	SHADING = 0x00380310,
	SHADINGMEMORY = 0x00380320,
	SUBTRACTSTATUS = 0x003802F0,
	SENSORMODE = 0x00400210,
	LUTMODE = 0x00380510,
	GAMMA = 0x00380560,
};

const char K4369[] = "K4369-JQ98803";
const char NEWER[] = "0.02.00";

// Copies the support list out of the property, so that one comparison checks the values, their
// number and their order.
std::vector<int> offered(viewvexor2cmd &view, int id)
{
	zelo_property *p = view.vexor2_property(id);
	return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
}

bool writable(viewvexor2cmd &view, int id)
{
	return (view.vexor2_property(id)->get_attribute() & ZPROP_ATTR_WRITABLE) != 0;
}

// Marks the QF, QH and FC answers stale before the update, so that it works from what the camera
// reports now. Without the marks, a reply changed after opening could be hidden by the answer kept
// from start-up.
void refresh(viewvexor2cmd &view)
{
	viewvexor2cmd::mark_stale(view.command_table.QF);
	viewvexor2cmd::mark_stale(view.command_table.QH);
	viewvexor2cmd::mark_stale(view.command_table.FC);
	view.update_properties_alu(1, 1);
}

// A correction switch the test writes: readable and writable, OFF and ON.
zelo_property *switchprop(viewvexor2cmd &view, int id, double v)
{
	put(view, id, v);
	zelo_property *p = view.vexor2_property(id);
	p->add_attribute(ZPROP_ATTR_WRITABLE);
	// The list is emptied first, so that it ends as just 1 and 2, whatever the view offered at
	// opening.
	p->reset_support();
	p->support_mode(1);
	p->support_mode(2);
	return p;
}

// A LUT block of `points` {input, output} pairs.
struct lutblock
{
	ZELODATA_LUT lut;
	// Three pairs of 32-bit numbers, 24 bytes, so the "three points" case still describes memory
	// that exists.
	int32_t points[6];
	// The default of 16 bytes is two points: each is an input and an output of 4 bytes.
	explicit lutblock(int type = 1, int page = 0, int bytes = 16)
	{
		memset(&lut, 0, sizeof lut);
		lut.hdr.size = sizeof lut;
		lut.luttype = type;
		lut.page = page;
		// The block points into its own object. A plain copy would still point at the array of the
		// object it was copied from, so whoever copies a lutblock must set data again.
		lut.data = points;
		lut.datasize = bytes;
		const int32_t p[6] = { 100, 0, 16000, 16383, 16383, 16383 };
		memcpy(points, p, sizeof points);
	}
};

} // namespace

// Sensor modes 1 and 19 leave nothing to calibrate; mode 3 is the counter-case that shows the same
// properties opening up.
TEST(vexor2k4369alu, no_calibration_in_area_or_whole_lines)
{
	for (int mode : { 1, 19, 3 }) {
		SCOPED_TRACE(mode);
		vexor2line line(K4369, LINE, NEWER);
		// Memory 2 gets both kinds of data, so an empty memory can't be the reason when the memory
		// properties come out read-only.
		line.camera.set_memory(2, 3);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		put(*view, SENSORMODE, mode);
		refresh(*view);
		const bool possible = mode == 3;
		EXPECT_EQ(possible ? 2u : 1u, offered(*view, CAPTUREMODE).size());
		EXPECT_EQ(possible, writable(*view, SUBTRACT));
		EXPECT_EQ(possible, writable(*view, SUBTRACTMEMORY));
		EXPECT_EQ(possible, writable(*view, SHADINGMEMORY));
		if (!possible) {
			EXPECT_EQ(std::vector<int>{ 1 }, offered(*view, SUBTRACT));
			EXPECT_EQ(std::vector<int>{ 1 }, offered(*view, SHADING));
		}
	}
}

TEST(vexor2k4369alu, CF_per_readout_direction)
{
	// In the expected text the first number is 1 for SUBTRACT and 2 for SHADING, the second is 1
	// for ON and 0 for OFF, and the third is TD less one. SHADING going from 2 to 1 with TD 2 thus
	// gives CF2,0,1. The last row writes the value already held and must send nothing.
	const struct {
		int id, from, to, td;
		std::string sent;
	} cases[] = {
		{ SUBTRACT, 1, 2, 2, "CF1,1,1" },
		{ SUBTRACT, 1, 2, 1, "CF1,1,0" },
		{ SHADING, 2, 1, 2, "CF2,0,1" },
		{ SHADING, 2, 1, 1, "CF2,0,0" },
		{ SUBTRACT, 2, 2, 1, "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.sent);
		vexor2line line(K4369, LINE, NEWER);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		view->command_table.TD->set_value(c.td);
		// The starting value goes straight into the property and must send nothing itself, since
		// the first text in the transcript is taken as the answer to the write below.
		zelo_property *p = switchprop(*view, c.id, c.from);
		EXPECT_EQ(1, view->set_propertyvalue_alu(p, 0, c.to));
		EXPECT_EQ(c.to, p->get_value(0));
		std::vector<std::string> sent = line.camera.texts();
		if (c.sent.empty())
			EXPECT_TRUE(sent.empty());
		else
			EXPECT_EQ(c.sent, sent.at(0));
	}
}

TEST(vexor2k4369alu, memories_as_FC_reports_them)
{
	// The second number of a memory tells what it holds: 1 and 3 count as dark, 2 does not, so
	// memory 7 is missing from the first list. With no memory reported, all sixteen are listed but
	// the property is read-only.
	const struct {
		const char *name;
		std::vector<std::pair<int, int>> memories;
		std::vector<int> dark;
		bool writable;
	} cases[] = {
		{ "dark in 2 and 5", { { 2, 1 }, { 5, 3 }, { 7, 2 } }, { 2, 5 }, true },
		{ "none", {}, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(K4369, LINE, NEWER);
		for (const auto &m : c.memories)
			line.camera.set_memory(m.first, m.second);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		// Mode 3 allows calibration; in area mode the memory property would be read-only whatever
		// FC reports.
		put(*view, SENSORMODE, 3);
		refresh(*view);
		EXPECT_EQ(c.dark, offered(*view, SUBTRACTMEMORY));
		EXPECT_EQ(c.writable, writable(*view, SUBTRACTMEMORY));
	}
	// A memory write loads even while SUBTRACT is off.
	vexor2line line(K4369, LINE, NEWER);
	line.camera.set_memory(5, 1);
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	put(*view, SUBTRACT, 1);
	zelo_property *memory = switchprop(*view, SUBTRACTMEMORY, 0);
	// switchprop offers only 1 and 2, so memory 5 has to be added before it can be written.
	memory->support_mode(5);
	EXPECT_EQ(1, view->set_propertyvalue_alu(memory, 0, 5));
	EXPECT_EQ("CL5,1", line.camera.texts().at(0));
	EXPECT_EQ(5, memory->get_value(0));
}

TEST(vexor2k4369alu, in_use_flags_and_status_modes)
{
	// The QH answer is read as bits: 1 stands for SUBTRACT and 2 for SHADING, so "3" turns both on
	// and "1" leaves SHADING at OFF.
	const struct {
		const char *qh;
		double subtract, shading;
	} cases[] = { { "3", 2, 2 }, { "1", 2, 1 }, { "0", 1, 1 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.qh);
		vexor2line line(K4369, LINE, NEWER);
		line.camera.set_data(0); // the stored-data flags say nothing here
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		EXPECT_EQ((std::vector<int>{ 1, 4 }), offered(*view, SUBTRACTSTATUS));
		// QH0 is the query that goes with TD 1, numbered from zero as in CF. The reply is set
		// after opening, so it shows only once refresh has asked again.
		line.camera.set_report("QH0", c.qh);
		view->command_table.TD->set_value(1);
		refresh(*view);
		EXPECT_EQ(c.subtract, value(*view, SUBTRACT));
		EXPECT_EQ(c.shading, value(*view, SHADING));
	}
}

TEST(vexor2k4369lut, the_block_is_checked)
{
	// The size is counted in whole points of 8 bytes: 20 / 8 gives two and passes, while 8 gives
	// one and 24 gives three, both refused.
	const struct {
		const char *name;
		lutblock block;
		int bytes;
		bool nulldata;
		int answer;
	} cases[] = {
		{ "two points", lutblock(), (int)sizeof(ZELODATA_LUT), false, 1 },
		{ "20 bytes: two points", lutblock(1, 0, 20), (int)sizeof(ZELODATA_LUT), false, 1 },
		{ "page 1", lutblock(1, 1), (int)sizeof(ZELODATA_LUT), false, 1 },
		{ "type 0", lutblock(0), (int)sizeof(ZELODATA_LUT), false, ZELOERR_NOTSUPPORT },
		{ "type 2", lutblock(2), (int)sizeof(ZELODATA_LUT), false, ZELOERR_NOTSUPPORT },
		{ "type 3", lutblock(3), (int)sizeof(ZELODATA_LUT), false, ZELOERR_INVALIDVALUE },
		{ "one point", lutblock(1, 0, 8), (int)sizeof(ZELODATA_LUT), false, ZELOERR_INVALIDVALUE },
		{ "three points", lutblock(1, 0, 24), (int)sizeof(ZELODATA_LUT), false, ZELOERR_INVALIDVALUE },
		{ "negative size", lutblock(1, 0, -16), (int)sizeof(ZELODATA_LUT), false, ZELOERR_INVALIDVALUE },
		{ "page 2", lutblock(1, 2), (int)sizeof(ZELODATA_LUT), false, ZELOERR_INVALIDVALUE },
		{ "short block", lutblock(), (int)sizeof(ZELODATA_LUT) - 1, false, ZELOERR_INVALIDPARAM },
		{ "no data", lutblock(), (int)sizeof(ZELODATA_LUT), true, ZELOERR_INVALIDVALUE },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(K4369, LINE, NEWER);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		lutblock b = c.block;
		// The copy's pointer still leads to the array in the table of cases, so it is set to the
		// copy's own points, or to null for the last case.
		b.lut.data = c.nulldata ? nullptr : b.points;
		EXPECT_EQ(c.answer, view->devsetdata_lut(&b.lut, c.bytes));
		// The command lists both inputs, then both outputs: {100, 0} and {16000, 16383} become
		// 100,16000,0,16383. A refused block must not send it.
		EXPECT_EQ(c.answer == 1 ? 1 : 0, line.camera.count("LG100,16000,0,16383,1.0"));
	}
	// Inverted inputs, and the same table twice: sent once.
	vexor2line line(K4369, LINE, NEWER);
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	lutblock inverted;
	// The first input now lies above the second, 16000 against 100.
	inverted.points[0] = 16000;
	inverted.points[2] = 100;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, view->devsetdata_lut(&inverted.lut, sizeof(ZELODATA_LUT)));
	lutblock b;
	EXPECT_EQ(1, view->devsetdata_lut(&b.lut, sizeof(ZELODATA_LUT)));
	// Drops the first LG from the transcript, so that anything found afterwards comes from the
	// repeated table.
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->devsetdata_lut(&b.lut, sizeof(ZELODATA_LUT)));
	EXPECT_TRUE(line.camera.texts().empty());
}

TEST(vexor2k4369lut, the_wait_while_the_camera_builds_the_table)
{
	// A busy count of -1 never ends. The start 0xFFFFF000 is 4096 ms before the wrap, so a 15 s
	// wait runs through it. The sleeps column is not used for the timeouts, which are checked by a
	// range.
	const struct {
		const char *name;
		uint32_t start;
		int busy;
		int answer;
		size_t sleeps;
	} cases[] = {
		{ "three reads of 40", 0x10000000u, 3, 1, 3 },
		{ "three reads of 40 across the wrap", 0xFFFFF000u, 3, 1, 3 },
		{ "40 for good: 15 s", 0x10000000u, -1, ZELOERR_TIMEOUT, 0 },
		{ "40 for good across the wrap", 0xFFFFF000u, -1, ZELOERR_TIMEOUT, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(K4369, LINE, NEWER);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		line.camera.set_lgbusy(c.busy);
		// Set after opening, so that start-up doesn't use up the time left before the wrap.
		line.clock.now.store(c.start);
		// Sleeps made while opening are in the same list, so only the difference belongs to the
		// wait.
		const size_t before = line.clock.slept().size();
		lutblock b;
		if (c.answer == 1) {
			EXPECT_EQ(1, view->set_and_wait_lutparam_setting(100, 16000, 0, 16383, 1.0));
			EXPECT_EQ(c.sleeps, line.clock.slept().size() - before);
		} else {
			EXPECT_EQ(c.answer, view->set_and_wait_lutparam_setting(100, 16000, 0, 16383, 1.0));
			// Steps of 200 ms up to 15 s on the view's clock.
			const size_t steps = line.clock.slept().size() - before;
			// 15000 / 200 gives 75 steps at most; the lower bound leaves room for time that passes
			// outside the sleeps.
			EXPECT_GE(steps, 70u);
			EXPECT_LE(steps, 75u);
		}
	}
}

TEST(vexor2k4369lut, mode_and_gamma)
{
	vexor2line line(K4369, LINE, NEWER);
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	EXPECT_EQ((std::vector<int>{ 1, 2 }), offered(*view, LUTMODE));
	zelo_property *mode = view->vexor2_property(LUTMODE);
	zelo_property *gamma = view->vexor2_property(GAMMA);
	EXPECT_EQ(1, mode->get_value(0));
	EXPECT_FALSE(gamma->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	EXPECT_EQ(1, view->set_propertyvalue_alu(mode, 0, 2));
	EXPECT_EQ("LT1", line.camera.texts().back());
	// GAMMA becomes effective through this update, which follows the LUT mode just written.
	view->update_properties_alu(1, 1);
	EXPECT_TRUE(gamma->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	line.camera.clear_transcript();
	// Writing the gamma alone sends a whole LG over the full range, 0 to 16383 for input and
	// output.
	EXPECT_EQ(1, view->set_propertyvalue_alu(gamma, 0, 2.2));
	EXPECT_EQ("LG0,16383,0,16383,2.2", line.camera.texts().at(0));
	EXPECT_EQ(2.2, view->command_table.LG->get_gamma());
}
