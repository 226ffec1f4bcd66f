// The camera-side image processing of the register views: the averaging and
// page lists from the camera's ranges (and ranges that would never end),
// what the first update offers and reads, the line averaging write order
// and its undo, the look-up table blocks, the settings that take effect
// only with others, the sensor gap correction the binning switches, and the
// CoaXPress view's zigzag switch and the writes it leaves undone.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "iidc2camera.h"
#include "property.h"
#include "vexor2coaxcase.h"
#include "vexor2usbcamera.h"
#include "zeloapi4.h"

namespace {

using namespace vexor2test;

// Copies the list into a vector, which gtest can compare and print as a whole.
std::vector<int> listof(const array_long &list)
{
	return std::vector<int>(list.values(), list.values() + list.count());
}

// Probes each whole number from `from` to `to`, both included. Callers reach past the expected
// ends, so that a surplus value fails the comparison too. A null property gives an empty list.
std::vector<int> modes(zelo_property *p, int from, int to)
{
	std::vector<int> out;
	for (int v = from; v <= to; v++)
		if (p != nullptr && p->is_support(v))
			out.push_back(v);
	return out;
}

// True only when all of `bits` are set; a null property counts as having none.
bool has(const zelo_property *p, uint32_t bits)
{
	return p != nullptr && (p->get_attribute() & bits) == bits;
}

// The processing registers of a VEXOR line camera; `more` replaces blocks.
std::vector<std::string> processing(const std::vector<std::string> &more = {})
{
	// Raw register values, not property values. With "scale 2 1" the averaging register's 1 to 8
	// stand for 2 to 16 lines, and "implemented 0x2" is the bit that makes averaging available.
	std::vector<std::string> blocks = {
		"register PROCESSING METHOD ALL\nimplemented 0x2\nvalue 0\n",
		"register AVERAGOMG NUMBER\nscale 2 1\nrange 1 8\nvalue 2\n",
		"register IMAGE FILTER MODE\nvalues 0 1\nvalue 1\n",
		"register LUT ENABLE\nvalues 0 1\nvalue 0\n",
		"register LUT BANK SELECTOR\nvalues 0 1 2 3\nvalue 2\n",
		"register NUMBER OF LUT SEGMENTS\nrange 2 16\nvalue 2\n",
		"register LUT VALUE CONTROL\nvalues 0 1 8\n",
		"register LUT VALUE ALL EXPANDED\ncount 32\nrange 0 65535\n",
		"register GAMMA\nscale 1 100\nrange 50 200\nvalue 100\n",
		"register ADVANCED EDGE ENHANCEMENT MODE\nvalues 0 1\nvalue 1\n",
		"register ADVANCED EDGE ENHANCEMENT LEVEL\nvalues 1 2 3 4\nvalue 3\n",
		"register SENSOR GAP CORRECTION\nvalues 0 1\nvalue 0\n",
	};
	// Appended after the defaults, so a block naming a register already listed takes over from the
	// earlier one.
	blocks.insert(blocks.end(), more.begin(), more.end());
	return blocks;
}

// A USB view over the simulated camera with the registers above. Constructing it does not open it:
// tests change the model or the blocks first, then call open().
struct proccamera : usbcamera {
	explicit proccamera(const std::vector<std::string> &more = {}, const std::string &model = "K71032-01")
		: usbcamera(vexorcamera("1.02.00", processing(more)), model)
	{
	}
	// Goes straight to the processing group's setter instead of the general set_propertyvalue. The
	// two answer differently to a value off the list: ZELOERR_INVALIDPARAM here,
	// ZELOERR_INVALIDVALUE there.
	int write(int id, double value) { return view->set_propertyvalue_alu(prop(id), 0, value); }
};

TEST(Vexor2Processing, ListsFromTheCameraRanges)
{
	// The list begins with 1 (no averaging), then runs from the minimum in whole steps until a
	// value reaches or passes the maximum. The last entry may therefore exceed it: 2 to 15 by 4
	// gives 2, 6, 10, 14 and then 18. Minimum and step are cut to integers first, so 2.9 and 2.5
	// both become 2.
	struct {
		double min, max, step;
		std::vector<int> list;
	} const averaging[] = {
		{ 2, 16, 2, { 1, 2, 4, 6, 8, 10, 12, 14, 16 } },
		{ 2, 15, 4, { 1, 2, 6, 10, 14, 18 } },
		{ 2, 16, 0, { 1, 2 } }, // a step of 0 never reaches the maximum
		{ 2, 16, -3, { 1, 2 } },
		{ 2, 0, 2, { 1 } },
		{ 2.9, 8, 2.5, { 1, 2, 4, 6, 8 } }, // both truncated
	};
	for (const auto &c : averaging) {
		array_long list;
		vexor2_averaginglist(c.min, c.max, c.step, list);
		EXPECT_EQ(c.list, listof(list)) << c.min << ".." << c.max << " step " << c.step;
	}
	// Ranges as wide as a register: the list ends, and no value wraps.
	for (double max : { 1e9, 4294967295.0, 1e300 }) {
		// These maxima do not all fit an int. Strictly rising neighbours prove that no entry
		// wrapped, and 65537 is the leading 1 plus the 65536 numbers allowed after it.
		array_long list;
		vexor2_averaginglist(1, max, 1, list);
		ASSERT_GT(list.count(), 1) << max;
		EXPECT_LE(list.count(), 65537) << max;
		for (int i = 1; i < list.count(); i++)
			EXPECT_LT(list.values()[i - 1], list.values()[i]) << max;
	}
	// The guard against such ranges: 65536 averaging numbers past 1, so
	// a range of step 1 from 2 is whole up to 65537 and ends there beyond.
	struct {
		// With step 3 the limit counts entries, not values: the last one allowed is 2 + 65535 * 3
		// = 196607, whether the maximum lies there or one step further.
		double max, step;
		int count, last;
	} const edges[] = {
		{ 2000, 1, 2000, 2000 },
		{ 65536, 1, 65536, 65536 },
		{ 65537, 1, 65537, 65537 },
		{ 65538, 1, 65537, 65537 },
		{ 2.0 + 65535 * 3, 3, 65537, 2 + 65535 * 3 },
		{ 2.0 + 65536 * 3, 3, 65537, 2 + 65535 * 3 },
	};
	for (const auto &e : edges) {
		array_long list;
		vexor2_averaginglist(2, e.max, e.step, list);
		ASSERT_EQ(e.count, list.count()) << e.max << " step " << e.step;
		EXPECT_EQ(1, list.values()[0]);
		EXPECT_EQ(e.last, list.values()[list.count() - 1]) << e.max << " step " << e.step;
	}
	{
		array_long list;
		// 0x7FFFFFF0 + 0x10 is 0x80000000, one more than an int holds, so the list must stop
		// before adding rather than test the sum afterwards.
		vexor2_averaginglist(0x7FFFFFF0, 1e12, 0x10, list);
		EXPECT_EQ((std::vector<int>{ 1, 0x7FFFFFF0 }), listof(list)) << "the next value would pass INT_MAX";
	}
	// The number of bits set among the low four says how many pages are looked at, counting from
	// page 1, and each of those is listed if its own bit is set. 0xA has two bits, so pages 1 and
	// 2 are looked at: page 1 has no bit, page 2 is kept, and page 4 is not reached. Higher bits,
	// as in 0x30, do not count.
	struct {
		unsigned int mask;
		std::vector<int> pages;
	} const pages[] = {
		{ 0x3, { 1, 2 } }, { 0xA, { 2 } }, { 0xF, { 1, 2, 3, 4 } }, { 0x0, {} }, { 0x30, {} },
		{ 0x18, {} }, // one bit among the four: only page 1 is looked at
	};
	for (const auto &c : pages) {
		array_long list;
		vexor2_pagelist(c.mask, list);
		EXPECT_EQ(c.pages, listof(list)) << std::hex << c.mask;
	}
}

TEST(Vexor2Processing, TheFirstUpdateOffersAndReads)
{
	proccamera u;
	ASSERT_EQ(1, u.open());
	zelo_property *averaging = u.prop(ZELO_IDPROP_LINEAVERAGING);
	// The register's 1 to 8 doubled, with 1 put in front for averaging off.
	EXPECT_EQ((std::vector<int>{ 1, 2, 4, 6, 8, 10, 12, 14, 16 }), modes(averaging, 0, 20));
	EXPECT_TRUE(has(averaging, ZPROP_ATTR_WRITABLE));
	EXPECT_FALSE(has(averaging, ZPROP_ATTR_ACCESSBUSY)) << "locked while busy";
	// The number register holds 2, which would be 4 lines, but the method register is 0. The
	// switch decides, so the property must show 1.
	EXPECT_EQ(1, u.value(ZELO_IDPROP_LINEAVERAGING)) << "processing method off";
	EXPECT_EQ((std::vector<int>{ 0, 1 }), modes(u.prop(ZELO_IDPROP_IMAGEFILTER), -1, 3));
	EXPECT_EQ(1, u.value(ZELO_IDPROP_IMAGEFILTER)) << "filter code 2";
	// Two-way switches read one higher than their register: 0 and 1 become 1 and 2. Pages shift
	// the same way, banks 0 to 3 being pages 1 to 4. The image filter and the enhancement level
	// keep the register's number.
	EXPECT_EQ((std::vector<int>{ 1, 2 }), modes(u.prop(ZELO_IDPROP_INTENSITYLUTMODE), 0, 3));
	EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4 }), modes(u.prop(ZELO_IDPROP_INTENSITYLUTPAGE), 0, 5));
	EXPECT_EQ(1, u.value(ZELO_IDPROP_INTENSITYLUTPAGE)) << "the straight table went to page 1 at open";
	// The scale is hundredths: 50, 200 and 100 in the register are 0.5, 2 and 1 here.
	zelo_property *gamma = u.prop(ZELO_IDPROP_INTENSITYGAMMA);
	EXPECT_DOUBLE_EQ(0.5, gamma->get_valuemin());
	EXPECT_DOUBLE_EQ(2, gamma->get_valuemax());
	EXPECT_TRUE(has(gamma, ZPROP_ATTR_AUTOROUNDING | ZPROP_ATTR_WRITABLE));
	EXPECT_DOUBLE_EQ(1, gamma->get_value(0));
	EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4 }), modes(u.prop(ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTLEVEL), 0, 5));
	EXPECT_EQ(2, u.value(ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTMODE));
	EXPECT_EQ(3, u.value(ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTLEVEL));
	EXPECT_EQ((std::vector<int>{ 1, 2 }), modes(u.prop(ZELO_IDPROP_SENSORGAPCORRECTMODE), 0, 3));
	EXPECT_EQ(1, u.value(ZELO_IDPROP_SENSORGAPCORRECTMODE));

	// Later updates leave the lists and values to the writes.
	ASSERT_TRUE(u.cam.sim().set_value("PROCESSING METHOD ALL", 0x2));
	// Changed in the simulator behind the view's back. Had the update read the registers again,
	// averaging would show 4 and the page 4.
	ASSERT_TRUE(u.cam.sim().set_value("LUT BANK SELECTOR", 3));
	u.view->_update_properties_alu(1, 1);
	EXPECT_EQ(1, u.value(ZELO_IDPROP_LINEAVERAGING));
	EXPECT_EQ(1, u.value(ZELO_IDPROP_INTENSITYLUTPAGE));
}

TEST(Vexor2Processing, AveragingSupportFromTheCamera)
{
	// A range with a single number still lists it beside 1, but the property is then not writable.
	// In the second case the register's 3 reads as 6 through the scale of 2.
	struct {
		const char *method;
		const char *number;
		std::vector<int> list;
		bool writable;
		double value;
	} const cases[] = {
		{ "implemented 0x2\nvalue 0x2\n", "scale 1 1\nrange 4 4\nvalue 4\n", { 1, 4 }, false, 4 },
		{ "implemented 0x2\nvalue 0x2\n", "scale 2 1\nrange 1 8\nvalue 3\n", { 1, 2, 4, 6, 8, 10, 12, 14, 16 }, true, 6 },
		{ "implemented 0x1\nvalue 0\n", "scale 2 1\nrange 1 8\nvalue 3\n", {}, false, 1 }, // no averaging bit
	};
	for (const auto &c : cases) {
		proccamera u({ std::string("register PROCESSING METHOD ALL\n") + c.method,
			       std::string("register AVERAGOMG NUMBER\n") + c.number });
		ASSERT_EQ(1, u.open());
		zelo_property *averaging = u.prop(ZELO_IDPROP_LINEAVERAGING);
		EXPECT_EQ(c.list, modes(averaging, 0, 20)) << c.number;
		EXPECT_EQ(c.writable, has(averaging, ZPROP_ATTR_WRITABLE)) << c.number;
		// Without the averaging bit there is nothing to read, so the value column is not compared
		// in that case.
		if (!c.list.empty()) {
			EXPECT_EQ(c.value, u.value(ZELO_IDPROP_LINEAVERAGING)) << c.number;
		}
	}
}

// A camera's averaging range is offered to its maximum, and every number on
// it is written.
TEST(Vexor2Processing, AveragingRunsToTheCamerasMaximum)
{
	// A scale of 1 makes register and property numbers the same, and the method bit is already on,
	// so each write below must be the number alone.
	proccamera u({ "register PROCESSING METHOD ALL\nimplemented 0x2\nvalue 0x2\n",
		       "register AVERAGOMG NUMBER\nscale 1 1\nrange 2 2000\nvalue 4\n" });
	ASSERT_EQ(1, u.open());
	zelo_property *averaging = u.prop(ZELO_IDPROP_LINEAVERAGING);
	ASSERT_NE(nullptr, averaging);
	EXPECT_EQ(1, averaging->get_valuemin());
	EXPECT_EQ(2000, averaging->get_valuemax());
	std::vector<int> all;
	for (int n = 1; n <= 2000; n++)
		all.push_back(n);
	EXPECT_EQ(all, modes(averaging, 0, 2001));
	// One value inside the range and one at its very end, through the general setter that checks
	// the list; 2001 is then refused by that same path.
	for (double n : { 1500.0, 2000.0 }) {
		u.cam.sim().clear_log();
		EXPECT_EQ(1, u.view->set_propertyvalue(ZELO_IDPROP_LINEAVERAGING, n, 0, 0)) << n;
		char sent[64];
		snprintf(sent, sizeof sent, "AVERAGOMG NUMBER+28 =0x%X", (unsigned)n);
		EXPECT_EQ(std::vector<std::string>{ sent }, u.cam.writes()) << n;
		EXPECT_EQ(n, u.value(ZELO_IDPROP_LINEAVERAGING));
	}
	EXPECT_EQ(ZELOERR_INVALIDVALUE, u.view->set_propertyvalue(ZELO_IDPROP_LINEAVERAGING, 2001, 0, 0));
}

TEST(Vexor2Processing, LineAveragingWrites)
{
	// Which registers are written depends on where the value comes from. Leaving 1 switches the
	// method on before the number, 4 to 8 sends just the number (halved by the scale, so 0x4), and
	// going to 1 just switches the method off. A refused number undoes the switch only if this
	// same write turned it on: 4 to 8 failing leaves averaging on at 4.
	struct {
		const char *fault; // on AVERAGOMG NUMBER's value
		double from, to;
		int answer;
		std::vector<std::string> writes;
		double value;
	} const cases[] = {
		{ "", 1, 4, 1, { "PROCESSING METHOD ALL+16 =0x2", "AVERAGOMG NUMBER+28 =0x2" }, 4 },
		{ "", 4, 8, 1, { "AVERAGOMG NUMBER+28 =0x4" }, 8 },
		{ "", 4, 1, 1, { "PROCESSING METHOD ALL+16 =0x0" }, 1 },
		// The number refused right after averaging went on: off again.
		{ "fault w 0x83002000 at 28\n", 1, 4, (int)ZELOERR_INVALIDPARAM,
		  { "PROCESSING METHOD ALL+16 =0x2", "AVERAGOMG NUMBER+28 =0x2 !", "PROCESSING METHOD ALL+16 =0x0" }, 1 },
		{ "fault w 0x83002000 at 28\n", 4, 8, (int)ZELOERR_INVALIDPARAM, { "AVERAGOMG NUMBER+28 =0x4 !" }, 4 },
	};
	for (const auto &c : cases) {
		proccamera u({ std::string("register AVERAGOMG NUMBER\nscale 2 1\nrange 1 8\nvalue 2\n") + c.fault });
		ASSERT_EQ(1, u.open());
		// Plants the starting value in the property without touching the camera. The setter goes
		// by this value, not by the method register, which is still 0 in the cases that start from
		// 4.
		u.prop(ZELO_IDPROP_LINEAVERAGING)->set_value(c.from);
		u.cam.sim().clear_log();
		// Empties the pending group bits left by open, so that 0x10000 below can only come from
		// this write. It must be raised on success and stay clear on a refusal.
		u.view->clear_groupupdate(0xFFFFFFFFu);
		EXPECT_EQ(c.answer, u.write(ZELO_IDPROP_LINEAVERAGING, c.to)) << c.from << "->" << c.to;
		EXPECT_EQ(c.writes, u.cam.writes()) << c.from << "->" << c.to;
		EXPECT_EQ(c.value, u.value(ZELO_IDPROP_LINEAVERAGING)) << c.from << "->" << c.to;
		EXPECT_EQ(c.answer == 1 ? 0x10000u : 0u, u.view->get_groupupdate(0) & 0x10000u);
	}
}

TEST(Vexor2Processing, SettingWritesAndTheirCodes)
{
	// Expected writes are in register codes: modes and pages go out one lower (page 3 as 0x2),
	// filter and level unchanged, and gamma 1.5 times 100 is 150, or 0x96.
	struct {
		int id;
		double value;
		int answer;
		std::string write;
	} const cases[] = {
		{ ZELO_IDPROP_IMAGEFILTER, 0, 1, "IMAGE FILTER MODE+28 =0x0" },
		{ ZELO_IDPROP_INTENSITYLUTMODE, 2, 1, "LUT ENABLE+28 =0x1" },
		{ ZELO_IDPROP_INTENSITYLUTPAGE, 3, 1, "LUT BANK SELECTOR+28 =0x2" },
		{ ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTMODE, 1, 1, "ADVANCED EDGE ENHANCEMENT MODE+28 =0x0" },
		{ ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTLEVEL, 4, 1, "ADVANCED EDGE ENHANCEMENT LEVEL+28 =0x4" },
		{ ZELO_IDPROP_SENSORGAPCORRECTMODE, 2, 1, "SENSOR GAP CORRECTION+28 =0x1" },
		{ ZELO_IDPROP_INTENSITYGAMMA, 1.5, 1, "GAMMA+28 =0x96" },
		{ ZELO_IDPROP_INTENSITYLUTPAGE, 5, (int)ZELOERR_INVALIDPARAM, "" }, // off the list
	};
	for (const auto &c : cases) {
		// A fresh camera for each case, so no setting carries over into the next.
		proccamera u;
		ASSERT_EQ(1, u.open());
		u.cam.sim().clear_log();
		EXPECT_EQ(c.answer, u.write(c.id, c.value)) << std::hex << c.id;
		const std::vector<std::string> writes = u.cam.writes();
		if (c.write.empty())
			EXPECT_TRUE(writes.empty()) << std::hex << c.id;
		else
			EXPECT_EQ(std::vector<std::string>{ c.write }, writes) << std::hex << c.id;
		if (c.answer == 1) {
			EXPECT_EQ(c.value, u.value(c.id));
		}
	}
	// Values no register code stands for, whatever the list says.
	proccamera u;
	ASSERT_EQ(1, u.open());
	// These calls reach the individual setters directly, past the list check in
	// set_propertyvalue_alu. Page 5, refused there with ZELOERR_INVALIDPARAM, gets
	// ZELOERR_INVALIDVALUE here. Each setter must guard its own range, and the table setter also
	// refuses a property that is not its own, such as gamma.
	EXPECT_EQ(ZELOERR_INVALIDVALUE, u.view->set_propertyvalue_alu_imagefilter(2));
	EXPECT_EQ(ZELOERR_INVALIDVALUE, u.view->set_propertyvalue_alu_sensorgapcorrect_mode(0));
	EXPECT_EQ(ZELOERR_INVALIDVALUE, u.view->set_propertyvalue_alu_intensitylut(u.prop(ZELO_IDPROP_INTENSITYLUTMODE), 3));
	EXPECT_EQ(ZELOERR_INVALIDVALUE, u.view->set_propertyvalue_alu_intensitylut(u.prop(ZELO_IDPROP_INTENSITYLUTPAGE), 5));
	EXPECT_EQ(ZELOERR_INVALIDPROPERTYID,
		  u.view->set_propertyvalue_alu_intensitylut(u.prop(ZELO_IDPROP_INTENSITYGAMMA), 1));
	EXPECT_EQ(ZELOERR_INVALIDVALUE,
		  u.view->set_propertyvalue_alu_advancededgeenhancement(u.prop(ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTLEVEL), 0));
	// A refused register write leaves the value.
	ASSERT_TRUE(u.cam.sim().add_fault("SENSOR GAP CORRECTION", 28, 'w', (int32_t)0x83002000));
	// The same simulated fault gives a different error in each setter: ZELOERR_INVALIDVALUE here,
	// ZELOERR_INVALIDPARAM for line averaging and ZELOERR_FAILWRITECAMERA for zigzag.
	EXPECT_EQ(ZELOERR_INVALIDVALUE, u.write(ZELO_IDPROP_SENSORGAPCORRECTMODE, 2));
	EXPECT_EQ(1, u.value(ZELO_IDPROP_SENSORGAPCORRECTMODE));
}

// Fills in a table block around the caller's points. The block holds the pointer, not a copy, so
// the points must outlive it. `bytes` is a byte count, not a number of points.
ZELODATA_LUT lutblock(int type, int page, void *points, int bytes)
{
	ZELODATA_LUT b;
	memset(&b, 0, sizeof b);
	b.hdr.size = sizeof b;
	b.hdr.iKind = ZELODATA_KIND__LUT;
	b.luttype = type;
	b.page = page;
	b.data = points;
	b.datasize = bytes;
	return b;
}

TEST(Vexor2Processing, LutBlocks)
{
	// A point is two 32-bit words, so 8 bytes. 20 bytes hold two points, and the 4 left over are
	// dropped; 17 * 8 is one point more than the 16 segments the register allows. Page 0 means the
	// current page, and the bank written is the page less one. Refusals must come before the first
	// register write, as a half-sent table would otherwise stay in the camera.
	struct {
		int type, page, bytes;
		int answer;
		int bank; // LUT BANK SELECTOR after the block, -1: no write at all
	} const cases[] = {
		{ 1, 0, 16, 1, 2 }, // the current page, 3
		{ 1, 1, 16 * 8, 1, 0 },
		{ 1, 4, 20, 1, 3 }, // two points and a remainder
		{ 1, 1, 8, (int)ZELOERR_INVALIDVALUE, -1 }, // one point
		{ 1, 1, 17 * 8, (int)ZELOERR_INVALIDVALUE, -1 }, // above the camera's segments
		{ 1, 5, 16, (int)ZELOERR_INVALIDVALUE, -1 },
		{ 1, -1, 16, (int)ZELOERR_INVALIDVALUE, -1 },
		{ 1, 1, -8, (int)ZELOERR_INVALIDVALUE, -1 },
		{ 2, 1, 16, (int)ZELOERR_NOTSUPPORT, -1 },
	};
	for (const auto &c : cases) {
		proccamera u;
		ASSERT_EQ(1, u.open());
		// Makes page 3 current in the view alone. Open left the camera's bank at 0, so finding
		// bank 2 after the page 0 case proves that the block selected it.
		u.prop(ZELO_IDPROP_INTENSITYLUTPAGE)->set_value(3);
		EXPECT_EQ(16, u.view->getvalue_capability_lut_linearpointmax());
		// Sized for 17 points, so the case above the limit still describes memory that exists. The
		// outputs fall while the inputs rise, unlike the straight table written at open.
		uint32_t points[2 * 17];
		for (int i = 0; i < 17; i++) {
			points[2 * i] = (uint32_t)(i * 1000);
			points[2 * i + 1] = (uint32_t)(16000 - i * 1000);
		}
		ZELODATA_LUT block = lutblock(c.type, c.page, points, c.bytes);
		u.cam.sim().clear_log();
		u.view->clear_groupupdate(0xFFFFFFFFu);
		EXPECT_EQ(c.answer, u.view->devsetdata_lut(&block, sizeof block)) << c.page << " " << c.bytes;
		if (c.bank < 0) {
			EXPECT_TRUE(u.cam.writes().empty()) << c.page << " " << c.bytes;
			continue;
		}
		uint32_t bank = 0, first = 0;
		EXPECT_TRUE(u.cam.sim().get_value("LUT BANK SELECTOR", bank));
		EXPECT_EQ((uint32_t)c.bank, bank);
		EXPECT_EQ(0x40000u, u.view->get_groupupdate(0) & 0x40000u);
		EXPECT_TRUE(u.cam.sim().get_value("NUMBER OF LUT SEGMENTS", first));
		EXPECT_EQ((uint32_t)(c.bytes / 8), first);
	}
}

TEST(Vexor2Processing, ResetWritesTheStraightTableAtOpen)
{
	// The bank tells the two cameras apart. It starts at 2; writing page 1 moves it to 0, while a
	// camera without the LUT ENABLE register keeps the 2.
	for (bool lut : { true, false }) {
		proccamera u(lut ? std::vector<std::string>{} : std::vector<std::string>{ "register LUT ENABLE\nabsent\n" });
		ASSERT_EQ(1, u.open());
		uint32_t segments = 0, bank = 9;
		ASSERT_TRUE(u.cam.sim().get_value("NUMBER OF LUT SEGMENTS", segments));
		ASSERT_TRUE(u.cam.sim().get_value("LUT BANK SELECTOR", bank));
		EXPECT_EQ(2u, segments);
		EXPECT_EQ(lut ? 0u : 2u, bank) << "page 1 written only with the LUT switch";
		u.cam.sim().clear_log();
		// Resetting answers 1 even where there is no table to write, so callers cannot tell from
		// the answer whether the camera was touched.
		EXPECT_EQ(1, u.view->reset_lutparam(1, 0, 0x3FFF));
		EXPECT_EQ(lut, !u.cam.writes().empty());
	}
}

TEST(Vexor2Processing, SettingsThatFollowOthers)
{
	// Page and gamma take effect only while the table is on (mode 2). Edge enhancement depends on
	// the output intensity instead, so the table mode leaves it alone.
	struct {
		double lutmode, outputintensity;
		bool page, gamma, edge;
	} const cases[] = {
		{ 1, 1, false, false, true },
		{ 2, 1, true, true, true },
		{ 2, 3, true, true, false }, // a test pattern: no edges to enhance
	};
	for (const auto &c : cases) {
		proccamera u;
		ASSERT_EQ(1, u.open());
		u.prop(ZELO_IDPROP_INTENSITYLUTMODE)->set_value(c.lutmode);
		u.view->put(ZELO_IDPROP_OUTPUTINTENSITY, c.outputintensity);
		u.view->_update_properties_alu(0, 1);
		EXPECT_EQ(c.page, has(u.prop(ZELO_IDPROP_INTENSITYLUTPAGE), ZPROP_ATTR_EFFECTIVE)) << c.lutmode;
		EXPECT_EQ(c.gamma, has(u.prop(ZELO_IDPROP_INTENSITYGAMMA), ZPROP_ATTR_EFFECTIVE)) << c.lutmode;
		EXPECT_EQ(c.edge, has(u.prop(ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTMODE), ZPROP_ATTR_EFFECTIVE));
		EXPECT_EQ(c.edge, has(u.prop(ZELO_IDPROP_ADVANCEDEDGEENHANCEMENTLEVEL), ZPROP_ATTR_EFFECTIVE));
	}
}

TEST(Vexor2Processing, SensorGapFollowsTheBinning)
{
	// On a model with VEXOR2USB_FLAG_GAPFOLLOWSBINNING the camera switches the correction itself
	// when binning changes. Back at binning 1 the view restores the user's choice by writing 0; at
	// binning 2 it leaves the register alone and shows the camera's 1 as 2. Without the flag
	// nothing is written, even at binning 1.
	struct {
		const char *model;
		double binning;
		bool writesback;
		double shown;
	} const cases[] = {
		{ "K49895-01", 1, true, 1 }, // the user's OFF back at binning 1
		{ "K49895-01", 2, false, 2 },
		{ "K87179-01", 1, false, 2 }, // a model without the flag shows the camera's
	};
	for (const auto &c : cases) {
		proccamera u({}, c.model);
		ASSERT_EQ(1, u.open());
		// The correction is off to begin with. This is the user's choice that the update has to
		// remember once the register changes below.
		ASSERT_EQ(1, u.value(ZELO_IDPROP_SENSORGAPCORRECTMODE));
		// The camera turned the correction on with a binning change.
		ASSERT_TRUE(u.cam.sim().set_value("SENSOR GAP CORRECTION", 1));
		u.view->put(ZELO_IDPROP_BINNING, c.binning);
		u.cam.sim().clear_log();
		u.view->_update_properties_alu(1, 0);
		const std::vector<std::string> back = { "SENSOR GAP CORRECTION+28 =0x0" };
		EXPECT_EQ(c.writesback ? back : std::vector<std::string>{}, u.cam.writes()) << c.model << " " << c.binning;
		EXPECT_EQ(c.shown, u.value(ZELO_IDPROP_SENSORGAPCORRECTMODE)) << c.model << " " << c.binning;
	}
}

TEST(Vexor2Processing, ReadBackOfTheGroup)
{
	proccamera u;
	ASSERT_EQ(1, u.open());
	// Line averaging has no read-back in this group, although it is readable. For a property that
	// is not readable, or a null one, the answer is ZELOERR_NOTREADABLE.
	EXPECT_EQ(ZELOERR_NOTSUPPORT, u.view->inquire_propertyvalue_alu(u.prop(ZELO_IDPROP_LINEAVERAGING)));
	zelo_property *filter = u.prop(ZELO_IDPROP_IMAGEFILTER);
	filter->remove_attribute(ZPROP_ATTR_READABLE);
	EXPECT_EQ(ZELOERR_NOTREADABLE, u.view->inquire_propertyvalue_alu(filter));
	EXPECT_EQ(ZELOERR_NOTREADABLE, u.view->inquire_propertyvalue_alu(nullptr));
}

/*
 * The CoaXPress view.
 */

TEST(Vexor2CoaxProcessing, ZigzagSwitch)
{
	// The zigzag register starts at 1, which the property shows as 2, one higher like the other
	// switches.
	coaxcase x(processing({ "register ZIGZAG CORRECTION\nvalues 0 1\nvalue 1\n" }));
	ASSERT_EQ(1, x.open());
	zelo_property *op = x.prop(ZELO_IDPROP_OUTPUTDATAOPERATION);
	ASSERT_NE(nullptr, op);
	EXPECT_EQ((std::vector<int>{ 1, 2 }), modes(op, 0, 3));
	EXPECT_EQ(2, op->get_value(0)) << "zigzag code 2";
	EXPECT_FALSE(has(x.prop(ZELO_IDPROP_IMAGEFILTER), ZPROP_ATTR_READABLE)) << "no image filter on CoaXPress";
	struct {
		double value;
		const char *write;
	} const cases[] = { { 1, "ZIGZAG CORRECTION+28 =0x0" }, { 2, "ZIGZAG CORRECTION+28 =0x1" } };
	for (const auto &c : cases) {
		x.cam.sim().clear_log();
		// Cleared for each case, so all three bits of 0x20402 must be raised again by each write.
		x.view->clear_groupupdate(0xFFFFFFFFu);
		EXPECT_EQ(1, x.view->set_propertyvalue_alu(op, 0, c.value));
		EXPECT_EQ(std::vector<std::string>{ c.write }, x.cam.writes());
		EXPECT_EQ(c.value, op->get_value(0));
		EXPECT_EQ(0x20402u, x.view->get_groupupdate(1) & 0x20402u);
	}
	// The loop ended on 2. Neither the value off the list nor the refused write of 1 may move the
	// property from there.
	EXPECT_EQ(ZELOERR_INVALIDPARAM, x.view->set_propertyvalue_alu(op, 0, 3));
	ASSERT_TRUE(x.cam.sim().add_fault("ZIGZAG CORRECTION", 28, 'w', (int32_t)0x83002000));
	EXPECT_EQ(ZELOERR_FAILWRITECAMERA, x.view->set_propertyvalue_alu(op, 0, 1));
	EXPECT_EQ(2, op->get_value(0));
	// Effective in TDI only.
	for (double mode : { 4.0, 3.0 }) {
		zelo_property *sensormode = x.prop(ZELO_IDPROP_SENSORMODE);
		sensormode->support_range(1, 4);
		sensormode->set_value(mode);
		x.view->_update_properties_alu(0, 1);
		EXPECT_EQ(mode == 4, has(op, ZPROP_ATTR_EFFECTIVE)) << mode;
	}
}

TEST(Vexor2CoaxProcessing, ProcessingWritesStayOnTheHost)
{
	coaxcase x(processing());
	ASSERT_EQ(1, x.open());
	// The page list is still offered as on USB, though a page from it cannot be written on this
	// view.
	EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4 }), modes(x.prop(ZELO_IDPROP_INTENSITYLUTPAGE), 0, 5));
	x.cam.sim().clear_log();
	EXPECT_EQ(ZELOERR_UNREACH, x.view->set_propertyvalue_alu(x.prop(ZELO_IDPROP_INTENSITYLUTPAGE), 0, 3));
	EXPECT_EQ(ZELOERR_UNREACH, x.view->set_propertyvalue_alu(x.prop(ZELO_IDPROP_LINEAVERAGING), 0, 4));
	EXPECT_TRUE(x.cam.writes().empty());
	// Zero segments although the register's range goes to 16, which the USB view reports for the
	// same blocks.
	EXPECT_EQ(0, x.view->getvalue_capability_lut_linearpointmax());
	// A valid table block is refused rather than taken without reaching the
	// camera.
	uint32_t points[4] = { 0, 0, 16000, 16000 };
	// Two points for page 1, a shape the USB view accepts, so the refusal comes from the view and
	// not from the block.
	ZELODATA_LUT block = lutblock(1, 1, points, sizeof points);
	EXPECT_EQ(ZELOERR_NOTSUPPORT, x.view->devsetdata_lut(&block, sizeof block));
	EXPECT_TRUE(x.cam.writes().empty());
}

} // namespace
