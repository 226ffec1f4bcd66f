// The property table every view instantiates: slots, ids, names, array
// elements, value kinds, and the name store that keeps element names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "onetime_memory.h"
#include "properties.h"
#include "testview.h"
#include "valuetable.h"

namespace {

// Each test gets a fresh view, so what one test exposes cannot reach the next. The view is not
// opened here; tests that look up or enumerate properties call setup_default_propertyvalues
// themselves, after exposing what they need.
class tableTest : public ::testing::Test
{
protected:
	void SetUp() override { view.enable_properties(); }
	testview view;
};

TEST_F(tableTest, EverySlotHoldsItsOwnObjectAndNothingIsExposedAtFirst)
{
	std::set<zelo_property *> seen;
	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++) {
		zelo_property *p = view.base(s);
		ASSERT_NE(p, nullptr) << "slot " << s;
		// Without output orientation the application-side and the working object are one and the
		// same. They part only in views that support it, so code must not rely on this equality in
		// general.
		EXPECT_EQ(p, view.work(s));
		// insert reports false when the pointer is already in the set, which catches one object
		// shared by two slots.
		EXPECT_TRUE(seen.insert(p).second) << "slot " << s;
		EXPECT_EQ(p->get_attribute() & (ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE), 0u) << "slot " << s;
	}

	ASSERT_EQ(view.setup_default_propertyvalues(), 1);
	EXPECT_EQ(view.get_exposedcount(), 0);
	double v = 0;
	// The id belongs to a property that has a slot, EXPOSURE TIME in slot 97. Having a slot is not
	// enough; an unexposed property is refused like an unknown id.
	EXPECT_EQ(view.get_propertyvalue(0x1F0110, v, 0, 0), ZELOERR_INVALIDPROPERTYID);
	int next = 0;
	EXPECT_EQ(view.getnextpropertyid(0, next, 0, 0), ZELOERR_NOPROPERTY);
}

TEST_F(tableTest, DefinitionRowsKeepTheirSlotIdNameAndKind)
{
	// Slots do not follow the order of the ids: slot 96 holds 0x1F0120 and slot 97 holds 0x1F0110.
	// Neither can be worked out from the other, so both are pinned here.
	struct row {
		int slot, id, group, level;
		const char *name;
		int type, unit;
		const PVT *texts;
	} rows[] = {
		{ 45, 0x100110, 0x2, 310, "TRIGGER SOURCE", ZPROP_TYPE_MODE, 0, pvt_triggersource },
		{ 97, 0x1F0110, 0x4, 310, "EXPOSURE TIME", ZPROP_TYPE_REAL, 1, nullptr },
		{ 13, 0x180110, 0x10000, 310, "BUS SPEED", ZPROP_TYPE_LONG, 0, nullptr },
		{ 85, 0x2002F0, 0x10, 300, "PHOTON IMAGING MODE", ZPROP_TYPE_MODE, 0, PVT_LONGMODE },
		{ 24, 0x400430, 0x2000, 310, "OUTPUT DATA ROTATION", ZPROP_TYPE_REAL, 6, nullptr },
		{ 70, 0x200310, 0x80, 300, "SENSOR TEMPERATURE", ZPROP_TYPE_REAL, 2, nullptr },
		{ 4183, 0x403840, 0x10000, 310, "INTERNAL LINE SPEED", ZPROP_TYPE_REAL, 4, nullptr },
		{ 96, 0x1F0120, 0x4, 310, "SYNCHRONOUS MULTI VIEW EXOPSURE", ZPROP_TYPE_MODE, 0, pvt_mode },
		{ 4178, 0x4030A0, 0x10000, 999, "TIMING INTEGOUT", ZPROP_TYPE_MODE, 0, pvt_timing_integout },
		{ 7249, 0xA00010, 0x8000000, 300, "DIAGNOSTIC NUMBER OF TEMPERATURE", ZPROP_TYPE_LONG, 0, nullptr },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		zelo_property *p = view.base(r.slot);
		EXPECT_EQ(p->get_id(), r.id);
		EXPECT_EQ(p->get_group(), r.group);
		EXPECT_EQ(p->get_apiversion(), r.level);
		EXPECT_STREQ(p->get_name(), r.name);
		// The attribute word holds the type together with the access and text flags, so it is
		// masked before the comparison.
		EXPECT_EQ((int)(p->get_attribute() & ZPROP_TYPE_MASK), r.type);
		EXPECT_EQ(p->get_unit(), r.unit);
		EXPECT_EQ(p->get_valuetexts(), r.texts);
		// A table of texts (not the empty one) marks the property as having texts.
		const bool hastext = r.texts != nullptr && r.texts != PVT_LONGMODE;
		EXPECT_EQ((p->get_attribute() & ZPROP_ATTR_HASVALUETEXT) != 0, hastext);
	}
}

// The table's formulas hold where the prose examples differ: element 255 of
// the selected-line positions is 0x441000 + 255 * 16 and element 15 of the
// output trigger sources is 0x1C0110 + 15 * 256.
TEST_F(tableTest, ArrayElementsFollowTheirFamilyFormula)
{
	// An element's id is the first id plus its index times the step, for instance 0x460000 + 511 *
	// 16 = 0x461FF0. Later elements carry the same count id, first id and step, so the family can
	// be reached from them too.
	struct element {
		int slot, id;
		const char *name;
		int countid, first, step;
	} elements[] = {
		{ 1498, 0x441000, "SELECTED LINES VPOS[0]", 0x440010, 0x441000, 16 },
		{ 1753, 0x441FF0, "SELECTED LINES VPOS[255]", 0x440010, 0x441000, 16 },
		{ 5790, 0x1C1010, "OUTPUT TRIGGER SOURCE[15]", 0x1C0010, 0x1C0110, 256 },
		{ 3034, 0x461FF0, "MULTILINE VSIZE[511]", 0x44F010, 0x460000, 16 },
		{ 6700, 0x910410, "SUBUNIT PINHOLESIZE[1]", 0x9100F0, 0x910400, 16 },
		{ 41, 0x4009F0, "OUTPUT DATA COMPONENT[15]", 0x400800, 0x400900, 16 },
	};
	for (const element &e : elements) {
		SCOPED_TRACE(e.name);
		zelo_property *p = view.base(e.slot);
		EXPECT_EQ(p->get_id(), e.id);
		EXPECT_STREQ(p->get_name(), e.name);
		EXPECT_EQ(p->get_arraycount(), e.countid);
		EXPECT_EQ(p->get_arraybase(), e.first);
		EXPECT_EQ(p->get_arraystep(), e.step);
	}
	EXPECT_EQ(view.base(6700)->get_valuetexts(), pvt_subunit_pinholesize);
}

TEST_F(tableTest, RowsSharingANameResolveToTheUsableOne)
{
	// All three slots are exposed in the same way, so a difference in access or range cannot be
	// what picks slot 15.
	for (int slot : { 15, 16, 17 }) {
		EXPECT_STREQ(view.base(slot)->get_name(), "READOUT SPEED");
		view.expose_range(slot, 1, 3, 1, 2);
	}
	ASSERT_EQ(view.setup_default_propertyvalues(), 1);

	zelo_property *found = nullptr;
	// The name is given in lower case on purpose: the search ignores case.
	ASSERT_EQ(view.find_property(found, "readout speed"), 1);
	EXPECT_EQ(found, view.base(15));

	// The two others keep their slots but are never found or enumerated.
	VIEWERR err = 0;
	EXPECT_EQ(view.find_property(err, 0x7FFFFFFF, 0, 1, 0), nullptr);
	EXPECT_EQ(err, ZELOERR_INVALIDPROPERTYID);
	int next = 0;
	ASSERT_EQ(view.getnextpropertyid(0, next, 0, 0), 1);
	EXPECT_EQ(next, 0x400110);
	// The walk ends after one id, so the three exposed slots appear to an application as a single
	// property.
	EXPECT_EQ(view.getnextpropertyid(next, next, 0, 0), ZELOERR_NOPROPERTY);
}

TEST_F(tableTest, ValueTextRowOfValueZeroIsARealRow)
{
	view.set_propertyapilevel(400); // sub-unit properties start at level 400
	view.expose_modes(4065, { 0, 1, 2 }, 0); // SUBUNIT CONTROL[0]
	ASSERT_EQ(view.setup_default_propertyvalues(), 1);

	// Value 0 has a text of its own, so a search that took 0 as the end of the table would lose
	// NOT INSTALLED. The values are asked out of order, so the text has to be found by value.
	for (auto [value, text] : { std::pair<double, const char *>{ 0, "NOT INSTALLED" }, { 2, "ON" }, { 1, "OFF" } }) {
		char buf[32] = "";
		_ZELOPARAM_PROPERTYVALUETEXT q = { 0x910100, 0, &value, 8, buf, (int32_t)sizeof buf };
		EXPECT_EQ(view.propertyvaluetext(&q, sizeof q, 0), 1);
		EXPECT_STREQ(buf, text);
	}
}

TEST(onetimeMemoryTest, CopiesStayValidAcrossBlocks)
{
	// The small block size forces new blocks. "first" takes 6 bytes with its terminator and the
	// ten digits take 11, together 17, one more than a block holds. All copies are compared only
	// after the last one is made, so a store that moved or reused earlier blocks while growing
	// would fail.
	onetime_memory store(16);
	std::string longer(40, 'x');
	const char *a = store.duplicate("first");
	const char *b = store.duplicate(longer.c_str()); // larger than a block
	const char *c = store.duplicate("0123456789");
	const char *d = store.duplicate("after");
	EXPECT_STREQ(a, "first");
	EXPECT_EQ(longer, b);
	EXPECT_STREQ(c, "0123456789");
	EXPECT_STREQ(d, "after");
	EXPECT_EQ(store.duplicate(nullptr), nullptr);
}

} // namespace
