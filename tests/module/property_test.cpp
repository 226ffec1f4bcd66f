// The property model: accepting, rounding, stepping and clipping values,
// supported values, channels, value texts and the change snapshot.
#include "property.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

// Added by make() to the attribute of the properties it builds, so they start out effective; the
// snapshot test relies on that when it switches the effective and inhibit states.
const int kRW = ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE | ZPROP_ATTR_EFFECTIVE;

// Builds a fresh property carrying kRW, the type and the extra bits. No range, list or channel is
// set here, so a test adds those before it writes values that depend on them. The default id 0x100
// is an ordinary one: values written under it are rounded when the rounding bit is set, unlike the
// two ids in the tables below that keep their exact value.
zelo_property make(int type, int id = 0x100, uint32_t extra = 0, const PVT *texts = nullptr)
{
	zelo_property p;
	p.initialize("TEST", 1, id, 400, (int)(type | kRW | extra), 0, texts);
	return p;
}

// Separates what a write stores from what a read returns. With a range of 0 to 100, writing 150
// leaves 150 as the actual value while get_value answers 100: clipping happens on reading and does
// not alter the stored number.
TEST(PropertyModel, RoundingTable)
{
	// `stored` is compared with get_actualvalue and `read` with get_value. The real row works out
	// as (0.61 - 0.5) / 0.1 = 1.1 steps, taken up to 2, hence 0.5 + 2 * 0.1 = 0.7.
	struct Case {
		const char *what;
		int type;
		int id;
		double min, max, step;
		double write, stored, read;
	} cases[] = {
		{ "integer rounds up to step", ZPROP_TYPE_LONG, 0x100, 0, 100, 10, 41, 50, 50 },
		{ "integer on the maximum", ZPROP_TYPE_LONG, 0x100, 0, 100, 10, 100, 100, 100 },
		{ "integer outside not rounded, read clipped", ZPROP_TYPE_LONG, 0x100, 0, 100, 10, 150, 150, 100 },
		{ "integer below minimum read clipped", ZPROP_TYPE_LONG, 0x100, 10, 100, 10, -5, -5, 10 },
		{ "real rounds to step", ZPROP_TYPE_REAL, 0x100, 0.5, 2.0, 0.1, 0.61, 0.7, 0.7 },
		{ "real on a step stays", ZPROP_TYPE_REAL, 0x100, 0.5, 2.0, 0.1, 0.7, 0.7, 0.7 },
		{ "exposure keeps its exact value", ZPROP_TYPE_REAL, 0x1F0110, 0.5, 2.0, 0.1, 0.61, 0.61, 0.61 },
		{ "sensitivity keeps its exact value", ZPROP_TYPE_REAL, 0x200220, 0.5, 2.0, 0.1, 0.61, 0.61, 0.61 },
	};
	for (const Case &c : cases) {
		// The rounding bit is on for the whole table, so the two rows that keep 0.61 differ from
		// the plain real row in their id alone.
		zelo_property p = make(c.type, c.id, ZPROP_ATTR_AUTOROUNDING);
		// The range has to be in place before the write: 41 can become 50 only against a step that
		// is already known.
		p.support_range(c.min, c.max, c.step);
		p.set_value(c.write);
		EXPECT_NEAR(p.get_actualvalue(), c.stored, 1e-9) << c.what;
		EXPECT_NEAR(p.get_value(), c.read, 1e-9) << c.what;
	}
}

// A property whose attribute says values are moved stores a value rounded
// up onto its step, and a query answers what a write leaves it reading
// (moved_value): held in the range first. A value on a step as written in
// decimal, or read back a little above it in single precision, stays on that
// step: the error of the sum of steps moves nothing a whole step.
TEST(PropertyModel, AMovedValueIsWhatAWriteLeaves)
{
	// The nearest float lies about 4e-10 above 0.012501. Counted from the minimum in steps of 1e-6
	// that is slightly more than 12500 steps, so a plain round-up would give 0.012502.
	const float readback = (float)0.012501;
	// One `read` column serves both the query and the write, since the two must agree. Rounding
	// comes before the final hold in the range: with a maximum of 95 and a step of 10, 91 goes up
	// to 100 and is then held at 95.
	struct Case {
		const char *what;
		int type;
		int id;
		double min, max, step;
		double write, read;
	} cases[] = {
		{ "integer rounds up", ZPROP_TYPE_LONG, 0x100, 0, 100, 10, 41, 50 },
		{ "integer above the range", ZPROP_TYPE_LONG, 0x100, 0, 100, 10, 150, 100 },
		{ "integer below the range", ZPROP_TYPE_LONG, 0x100, 0, 100, 10, -5, 0 },
		{ "integer up to a maximum off the step", ZPROP_TYPE_LONG, 0x100, 0, 95, 10, 91, 95 },
		{ "real rounds up", ZPROP_TYPE_REAL, 0x100, 0.5, 2.0, 0.1, 0.61, 0.7 },
		{ "real above the range", ZPROP_TYPE_REAL, 0x100, 0.5, 2.0, 0.1, 5, 2.0 },
		{ "exposure within the range as it is", ZPROP_TYPE_REAL, 0x1F0110, 0.5, 2.0, 0.1, 0.61, 0.61 },
		{ "exposure held in the range", ZPROP_TYPE_REAL, 0x1F0110, 0.5, 2.0, 0.1, 5, 2.0 },
		{ "the maximum of a fine step", ZPROP_TYPE_REAL, 0x100, 1e-6, 10, 1e-6, 10, 10 },
		{ "a step as written", ZPROP_TYPE_REAL, 0x100, 1e-6, 10, 1e-6, 0.001, 0.001 },
		{ "a step read back in single precision", ZPROP_TYPE_REAL, 0x100, 1e-6, 10, 1e-6, readback, 0.012501 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		zelo_property p = make(c.type, c.id, ZPROP_ATTR_AUTOROUNDING);
		p.support_range(c.min, c.max, c.step);
		// Asked before the write, so the answer cannot come from a value the write has already
		// stored.
		const double moved = p.moved_value(c.write);
		p.set_value(c.write);
		// The tolerance is far below the float error of the single precision row, so handing the
		// read-back value through unchanged would fail here as well as moving it a whole step.
		EXPECT_NEAR(moved, c.read, 1e-12);
		EXPECT_NEAR(p.get_value(), c.read, 1e-12);
		// What a write of the moved value leaves is that value.
		p.set_value(moved);
		// Exact equality on purpose: moving an already moved value must change nothing, otherwise
		// repeated writes of a value read back would creep upwards.
		EXPECT_EQ(p.get_value(), moved);
	}
	// The maximum is 9999999 steps above the minimum here, enough for the error of a computed grid
	// point to show. The exact comparisons demand the bound as it was given, both for a write of
	// 10 and for a query of 11.
	zelo_property fine = make(ZPROP_TYPE_REAL, 0x100, ZPROP_ATTR_AUTOROUNDING);
	fine.support_range(1e-6, 10, 1e-6);
	fine.set_value(10);
	EXPECT_EQ(fine.get_value(), 10);
	EXPECT_EQ(fine.moved_value(11), 10);
}

TEST(PropertyModel, NoRoundingWithoutTheBit)
{
	zelo_property p = make(ZPROP_TYPE_LONG);
	p.support_range(0, 100, 10);
	p.set_value(41);
	EXPECT_EQ(p.get_value(), 41);
	// Without the rounding bit set_value takes 41 as it is, although is_support refuses it:
	// storing a value is no proof that the property supports it.
	EXPECT_FALSE(p.is_support(41));
	EXPECT_TRUE(p.is_support(40));
}

// Adding single integers derives the range, the step and their attribute bits from the list, with
// no call to support_range.
TEST(PropertyModel, SupportLongBuildsRangeAndStep)
{
	zelo_property p = make(ZPROP_TYPE_LONG);
	p.support_long(10);
	// A single entry has no neighbour to measure a distance to, so the step stays 0.
	EXPECT_EQ(p.get_valuestep(), 0);
	p.support_long(30);
	p.support_long(20);
	// A duplicate is dropped: the count below is 3 after four calls.
	p.support_long(20);
	EXPECT_EQ(p.get_valuemin(), 10);
	EXPECT_EQ(p.get_valuemax(), 30);
	EXPECT_EQ(p.get_valuestep(), 10);
	EXPECT_TRUE(p.get_attribute() & ZPROP_ATTR_HASSTEP);
	EXPECT_TRUE(p.get_attribute() & ZPROP_ATTR_HASRANGE);
	ASSERT_EQ(p.get_supportcount(), 3);
	// The list is kept in ascending order whatever the order of the calls; 20 was added after 30
	// and still sits between 10 and 30.
	EXPECT_EQ(p.get_supportlist()[1], 20);
	// the list grows past its first block of eight
	for (int v = 100; v < 120; v++)
		p.support_long(v);
	EXPECT_EQ(p.get_supportcount(), 23);
	// The entries 10, 20, 30 and 100 to 119 lie 10, 70 and 1 apart, and the step follows the new
	// entries down from 10 to 1.
	EXPECT_EQ(p.get_valuestep(), 1);
}

TEST(PropertyModel, ListSupportAndQuery)
{
	const int modes[] = { 1, 2, 4 };
	zelo_property p = make(ZPROP_TYPE_LONG);
	p.support_modearray(modes, 3);
	// The gaps 1 to 2 and 2 to 4 differ, so no single step describes the list and the attribute
	// says so.
	EXPECT_TRUE(p.get_attribute() & ZPROP_ATTR_STEPPING_INCONSISTENT);
	EXPECT_EQ(p.get_valuedefault(), 1);
	EXPECT_TRUE(p.is_support(4.000000000001));
	EXPECT_FALSE(p.is_support(3));
	EXPECT_TRUE(p.is_support(2));

	// `n` is the number of entries to move, with 0 asking about the value itself; `out` is checked
	// only where `ok` is 1. From 2, one entry on is 4 and two on is past the end. 2.5 is taken as
	// 2, while 3 is no entry and is refused for n = 0, yet it can still be stepped down to 2 or up
	// to 4.
	struct Q {
		double x;
		int n;
		int ok;
		double out;
	} qs[] = {
		{ 2, +1, 1, 4 }, { 2, +2, 0, 2 }, { 3, -1, 1, 2 }, { 3, +1, 1, 4 },
		{ 3, 0, 0, 3 }, { 2.5, 0, 1, 2 }, { 1, -1, 0, 1 }, { 0, +1, 1, 1 },
	};
	for (const Q &q : qs) {
		// query_value writes its answer through the reference, so it gets a copy and the table row
		// stays usable in the messages.
		double x = q.x;
		EXPECT_EQ(p.query_value(x, q.n), q.ok) << q.x << " " << q.n;
		if (q.ok) {
			EXPECT_EQ(x, q.out) << q.x << " " << q.n;
		}
	}
}

// No value that is not a number is supported by any kind of property (no
// comparison refuses it), and none beyond every int is one of a list's
// entries; neither is stepped to an entry by a query.
TEST(PropertyModel, NoNumberAndValuesBeyondEveryIntAreNoEntry)
{
	const int modes[] = { 1, 2, 4 };
	zelo_property list = make(ZPROP_TYPE_LONG);
	list.support_modearray(modes, 3);
	zelo_property mode = make(ZPROP_TYPE_MODE);
	mode.support_modearray(modes, 3);
	zelo_property stepped = make(ZPROP_TYPE_LONG);
	stepped.support_range(0, 100, 10);
	zelo_property real = make(ZPROP_TYPE_REAL);
	real.support_range(0.5, 2.0, 0.25);
	// A rounding property moves values outside its range to an end, so it is listed separately:
	// NaN must not be turned into a bound that way.
	zelo_property rounding = make(ZPROP_TYPE_REAL, 0x100, ZPROP_ATTR_AUTOROUNDING);
	rounding.support_range(0.5, 2.0, 0.25);
	const double values[] = { 0.5, 2.5 };
	// The table property is created on the heap and belongs to the test, which deletes it at the
	// end.
	zelo_property_w_valuetable *table = new_zelo_property_w_valuetable(&real, values, 2);
	ASSERT_NE(table, nullptr);
	const struct {
		const char *name;
		const zelo_property *p;
	} kinds[] = { { "integer list", &list },   { "modes", &mode },		{ "integer steps", &stepped },
		      { "real steps", &real },	    { "rounding", &rounding }, { "value table", table } };
	for (const auto &k : kinds) {
		SCOPED_TRACE(k.name);
		EXPECT_FALSE(k.p->is_support(NAN));
		// Covers the value itself and a step in either direction, because a search for the next or
		// prior entry runs on comparisons too, and comparing with NaN is false whichever way it is
		// asked.
		for (int n : { 0, 1, -1 }) {
			double x = NAN;
			EXPECT_EQ(k.p->query_value(x, n), 0) << n;
		}
	}
	for (const zelo_property *p : { &list, &mode }) {
		// 4294967297 is 2^32 + 1: cut down to 32 bits it would become 1, which is an entry. The
		// check has to happen before the conversion to int.
		for (double x : { 1e300, -1e300, (double)INFINITY, -(double)INFINITY, 4294967297.0 })
			EXPECT_FALSE(p->is_support(x)) << x;
		double x = 1e300;
		// A huge value is still ordered against the entries, so a step towards the list works:
		// down from 1e300 reaches 4, and up from -1e300 reaches 1.
		EXPECT_EQ(p->query_value(x, -1), 1);
		EXPECT_EQ(x, 4);	// the last entry below it
		x = -1e300;
		EXPECT_EQ(p->query_value(x, 1), 1);
		EXPECT_EQ(x, 1);
	}
	delete table;
}

// A value a property supports is taken for the entry it matched: a list's
// entry within the tolerance, an integer step; a real keeps its value.
TEST(PropertyModel, ASupportedValueIsTakenForTheEntryItMatched)
{
	const int modes[] = { 1, 2, 4 };
	zelo_property list = make(ZPROP_TYPE_LONG);
	list.support_modearray(modes, 3);
	zelo_property mode = make(ZPROP_TYPE_MODE);
	mode.support_modearray(modes, 3);
	zelo_property stepped = make(ZPROP_TYPE_LONG);
	stepped.support_range(0, 100, 10);
	zelo_property real = make(ZPROP_TYPE_REAL);
	real.support_range(0.5, 2.0, 0.25);
	// `taken` is what match_support leaves in its argument; for an unsupported value that is the
	// input unchanged. The row 39.999999999999995 must give 40, where simply cutting off the
	// fraction would give 39.
	const struct {
		const char *name;
		const zelo_property *p;
		double x;
		int supported;
		double taken;
	} cases[] = {
		{ "between two list entries", &list, 1.37, 1, 1 },
		{ "within the tolerance below an entry", &list, 3.999999999999999, 1, 4 },
		{ "within the tolerance above an entry", &list, 4.000000000001, 1, 4 },
		{ "no entry", &list, 3, 0, 3 },
		{ "between two modes", &mode, 2.5, 1, 2 },
		{ "within the tolerance of a step", &stepped, 40.000000000001, 1, 40 },
		{ "within the tolerance below a step", &stepped, 39.999999999999995, 1, 40 },
		{ "off the steps", &stepped, 45, 0, 45 },
		{ "a real on its grid", &real, 0.75, 1, 0.75 },
		{ "a real within the tolerance", &real, 0.75 + 1e-12, 1, 0.75 + 1e-12 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		double x = c.x;
		// match_support gives its verdict and replaces x in one call, while is_support gives the
		// same verdict without handing the entry back.
		EXPECT_EQ(c.p->match_support(x), c.supported);
		EXPECT_EQ(c.p->is_support(c.x), c.supported);
		// Compared exactly, since the entry itself must come back and not a number close to it;
		// the last real row likewise shows that its 1e-12 excess is kept.
		EXPECT_EQ(x, c.taken);
	}
}

// Modes are names and not quantities, so 1 and 2 yield no step, whereas support_long derives one
// from such neighbours. The default is the first mode given and not the smallest.
TEST(PropertyModel, ModesWithoutStep)
{
	zelo_property p = make(ZPROP_TYPE_MODE);
	p.support_mode(2);
	p.support_mode(1);
	EXPECT_EQ(p.get_valuedefault(), 2); // the first mode given
	EXPECT_EQ(p.get_valuestep(), 0);
	EXPECT_FALSE(p.get_attribute() & ZPROP_ATTR_HASSTEP);
	EXPECT_TRUE(p.is_support(1));
	EXPECT_FALSE(p.is_support(3));
	// The array has an element only because C++ allows no array of length zero; the count of 0
	// passed below keeps it from being taken as a mode, and the default of an empty list is -1.
	const int none[] = { 0 };
	zelo_property q = make(ZPROP_TYPE_MODE);
	q.support_modearray(none, 0);
	EXPECT_EQ(q.get_valuedefault(), -1);
}

TEST(PropertyModel, RealRangeSupportAndStepping)
{
	zelo_property p = make(ZPROP_TYPE_REAL);
	p.support_range(0.5, 2.0, 0.25);
	EXPECT_TRUE(p.is_support(0.75));
	EXPECT_FALSE(p.is_support(0.8));
	EXPECT_FALSE(p.is_support(0.4));
	EXPECT_FALSE(p.is_support(2.1));
	// Slightly above the maximum still counts as the maximum, so a bound that comes out of a
	// calculation is not refused.
	EXPECT_TRUE(p.is_support(2.0 + 1e-12));

	// The grid holds seven values, 0.5 to 2.0. From -9 the first move lands on 0.5 and six more
	// reach 2.0, so +7 succeeds and +8 fails. From 0.8, between two grid points, a move goes to
	// the neighbour on that side; with n = 0 it is refused, as this property does not round.
	struct Q {
		double x;
		int n;
		int ok;
		double out;
	} qs[] = {
		{ 0.75, +1, 1, 1.0 }, { 0.8, +1, 1, 1.0 }, { 0.8, -1, 1, 0.75 }, { 0.8, 0, 0, 0 },
		{ 0.75, 0, 1, 0.75 }, { 0.5, -1, 0, 0 }, { 2.0, +1, 0, 0 },
		{ 2.0, -2, 1, 1.5 }, { 1.9, +1, 1, 2.0 },
		// From beyond an end the first value towards the range is the end.
		{ 0.2, +1, 1, 0.5 }, { 0.2, +2, 1, 0.75 }, { 0.2, -1, 0, 0 }, { -9, +7, 1, 2.0 }, { -9, +8, 0, 0 },
		{ 2.3, -1, 1, 2.0 }, { 2.3, -2, 1, 1.75 }, { 2.3, +1, 0, 0 }, { 9, -7, 1, 0.5 }, { 9, -8, 0, 0 },
		{ 0.5, +1, 1, 0.75 }, { 2.0, -1, 1, 1.75 },
	};
	for (const Q &q : qs) {
		double x = q.x;
		EXPECT_EQ(p.query_value(x, q.n), q.ok) << q.x << " " << q.n;
		if (q.ok) {
			EXPECT_NEAR(x, q.out, 1e-9) << q.x << " " << q.n;
		}
	}
}

// A stepped range whose maximum lies off its grid offers the maximum after
// the last grid point: a next query from that point reaches the maximum, a
// prior query from the maximum (or from above it) answers the last grid
// point (the maximum).
TEST(PropertyModel, AMaximumOffTheGridIsTheLastValue)
{
	// The grid ends at 0.5 + 6 * 0.25 = 2.0 and the maximum 2.1 follows as an eighth value, which
	// is why +8 from 0.2 succeeds and +9 does not.
	zelo_property real = make(ZPROP_TYPE_REAL);
	real.support_range(0.5, 2.1, 0.25);
	zelo_property size = make(ZPROP_TYPE_LONG);
	// The last grid point is 1 + 511 * 4 = 2045; the next would be 2049, so the final move is 3
	// instead of 4.
	size.support_range(1, 2048, 4);
	struct Q {
		const char *what;
		const zelo_property *p;
		double x;
		int n;
		int ok;
		double out;
	} qs[] = {
		{ "next from the last grid point", &real, 2.0, +1, 1, 2.1 },
		{ "next from between it and the maximum", &real, 2.05, +1, 1, 2.1 },
		{ "two on from below the last grid point", &real, 1.8, +2, 1, 2.1 },
		{ "next from the maximum", &real, 2.1, +1, 0, 0 },
		{ "prior from the maximum", &real, 2.1, -1, 1, 2.0 },
		{ "two before the maximum", &real, 2.1, -2, 1, 1.75 },
		{ "prior from above the maximum", &real, 2.3, -1, 1, 2.1 },
		{ "two before a value above the maximum", &real, 2.3, -2, 1, 2.0 },
		{ "from below the minimum to the maximum", &real, 0.2, +8, 1, 2.1 },
		{ "from below the minimum past the maximum", &real, 0.2, +9, 0, 0 },
		{ "the maximum as it is", &real, 2.1, 0, 1, 2.1 },
		{ "integer: next from the last grid point", &size, 2045, +1, 1, 2048 },
		{ "integer: prior from the maximum", &size, 2048, -1, 1, 2045 },
		{ "integer: prior from above the maximum", &size, 2050, -1, 1, 2048 },
		{ "integer: next from the minimum", &size, 1, +1, 1, 5 },
	};
	for (const Q &q : qs) {
		double x = q.x;
		EXPECT_EQ(q.p->query_value(x, q.n), q.ok) << q.what;
		if (q.ok) {
			EXPECT_NEAR(x, q.out, 1e-9) << q.what;
		}
	}
}

// A range without a step has no grid: a value inside it is supported as it
// is, one outside it is not (a rounding property moves it to the end), and
// only from beyond an end is there a first value towards the range.
TEST(PropertyModel, RangeWithoutAStep)
{
	zelo_property p = make(ZPROP_TYPE_REAL);
	p.support_range(0.5, 2.0);
	zelo_property rounding = make(ZPROP_TYPE_REAL, 0x100, ZPROP_ATTR_AUTOROUNDING);
	rounding.support_range(0.5, 2.0);
	// Outside the range exactly one move is possible, to the nearer end: from 3, -1 gives 2.0 but
	// -2 fails because nothing defines a second value. Inside, 1.3 has no next value at all.
	struct Q {
		const zelo_property *p;
		double x;
		int n;
		int ok;
		double out;
	} qs[] = {
		{ &p, 1.3, 0, 1, 1.3 },	       { &p, 3, 0, 0, 0 },	 { &p, 0.1, 0, 0, 0 },
		{ &p, 3, -1, 1, 2.0 },	       { &p, 0.1, +1, 1, 0.5 }, { &p, 3, +1, 0, 0 },
		{ &p, 0.1, -1, 0, 0 },	       { &p, 1.3, +1, 0, 0 },	 { &p, 3, -2, 0, 0 },
		{ &rounding, 3, 0, 1, 2.0 },   { &rounding, 0.1, 0, 1, 0.5 }, { &rounding, 1.3, 0, 1, 1.3 },
	};
	for (const Q &q : qs) {
		double x = q.x;
		EXPECT_EQ(q.p->query_value(x, q.n), q.ok) << q.x << " " << q.n;
		if (q.ok) {
			EXPECT_EQ(x, q.out) << q.x << " " << q.n;
		}
	}
}

// The lock makes the value, range and default setters do nothing, without reporting it. Taking an
// attribute away still works under the lock, while putting it back does not.
TEST(PropertyModel, LockedPropertyIgnoresSetters)
{
	zelo_property p = make(ZPROP_TYPE_LONG);
	p.support_range(0, 10, 1);
	p.set_value(5);
	p.set_valuedefault(3);
	// The first argument holds the bits to set and the second the bits to remove. The values above
	// are written first because the lock would block them.
	p.set_attribute2(ZPROP_ATTR2_LOCKED, 0);
	p.set_value(7);
	p.support_range(0, 100, 2);
	p.set_valuedefault(9);
	p.remove_attribute(ZPROP_ATTR_WRITABLE);
	// Both this call and add_attribute try to bring back the writable bit removed just before; it
	// must stay off.
	p.set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	p.add_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(p.get_value(), 5);
	EXPECT_EQ(p.get_valuemax(), 10);
	EXPECT_EQ(p.get_valuedefault(), 3);
	EXPECT_FALSE(p.get_attribute() & ZPROP_ATTR_WRITABLE);
	p.set_userset_lastvalue(4);
	EXPECT_EQ(p.get_userset_lastvalue(), 0);
	// The second argument overrides the lock, which the same call without it did not.
	p.set_userset_lastvalue(4, 1);
	EXPECT_EQ(p.get_userset_lastvalue(), 4);
}

TEST(PropertyModel, SetAttributeKeepsTypeAndTexts)
{
	zelo_property p = make(ZPROP_TYPE_MODE, 0x100, 0, pvt_mode);
	EXPECT_TRUE(p.get_attribute() & ZPROP_ATTR_HASVALUETEXT);
	// No type is passed here, so the old type and the value texts that go with it are kept.
	p.set_attribute(ZPROP_ATTR_READABLE);
	EXPECT_EQ(p.get_attribute() & ZPROP_TYPE_MASK, (uint32_t)ZPROP_TYPE_MODE);
	EXPECT_TRUE(p.get_attribute() & ZPROP_ATTR_HASVALUETEXT);
	EXPECT_EQ(p.get_attribute() & 0x3200u, 0x3200u);
	// Passing a different type replaces the old one and drops the value text flag with it.
	p.set_attribute(ZPROP_TYPE_REAL | ZPROP_ATTR_READABLE);
	EXPECT_EQ(p.get_attribute() & ZPROP_TYPE_MASK, (uint32_t)ZPROP_TYPE_REAL);
	EXPECT_FALSE(p.get_attribute() & ZPROP_ATTR_HASVALUETEXT);

	p.set_attribute2(0x3, 0x1); // bits in both: set wins only where not removed
	EXPECT_EQ(p.get_attribute2() & 0x3u, 0x2u);
	// Bit 0x2, left from the call above, is removed, and 0x1, named in both arguments, stays
	// clear.
	p.set_attribute2(0x1, 0x3);
	EXPECT_EQ(p.get_attribute2() & 0x3u, 0x0u);
}

// Unless the channels are independent, a channel is held as a ratio to the main value: writing a
// channel changes its ratio, and writing the main value moves the channels along by theirs.
TEST(PropertyModel, ChannelsAndRatios)
{
	zelo_property p = make(ZPROP_TYPE_LONG, 0x100, ZPROP_ATTR_HASRATIO);
	p.support_range(0, 100, 1);
	p.set_value(10);
	// New channels start at the main value with a ratio of 1, so the main value is written first.
	p.support_channel(3);
	EXPECT_EQ(p.get_maxchannel(), 3);
	EXPECT_EQ(p.get_value(2), 10);
	EXPECT_EQ(p.get_ratio(2), 1);
	p.set_value(5, 2); // a ratio of 0.5 against the main value
	EXPECT_DOUBLE_EQ(p.get_ratio(2), 0.5);
	p.set_value(15); // spread: 7.5 rounds up
	EXPECT_EQ(p.get_value(1), 15);
	EXPECT_EQ(p.get_value(2), 8);
	// 15 * 20 = 300, which a read cuts to the maximum of 100.
	p.set_ratio(20, 3);
	EXPECT_EQ(p.get_value(3), 100); // clipped to the range
	EXPECT_EQ(p.get_ratio(9), 1);
	p.set_value(42, 9); // beyond the channels: nothing
	EXPECT_EQ(p.get_value(), 15);

	// main value 0: the first channel written takes over
	zelo_property q = make(ZPROP_TYPE_REAL, 0x100, ZPROP_ATTR_HASRATIO);
	q.support_channel(2);
	// No ratio can be formed against a main value of 0, so the 3 becomes the main value and
	// channel 2 gets ratio 1. Channel 1 gets ratio 0 and is not pulled up to 3.
	q.set_value(3, 2);
	EXPECT_EQ(q.get_actualvalue(), 3);
	EXPECT_EQ(q.get_ratio(2), 1);
	EXPECT_EQ(q.get_ratio(1), 0);
	// A single channel is the same as having none, so the count goes back to 0.
	q.support_channel(1);
	EXPECT_EQ(q.get_maxchannel(), 0);

	// independent channels leave the main value alone
	zelo_property r = make(ZPROP_TYPE_LONG);
	r.set_attribute2(ZPROP_ATTR2_CHANNELINDEPENDENT, 0);
	r.support_channel(2);
	r.set_value(7, 1);
	EXPECT_EQ(r.get_actualvalue(), 0);
	EXPECT_EQ(r.get_value(1), 7);
}

TEST(PropertyModel, ValueTexts)
{
	char text[32];
	double v = 2;
	zelo_property plain = make(ZPROP_TYPE_MODE);
	// Without a text table the call answers an error code. The cast is needed because the literal
	// does not fit a signed int while the function returns one.
	EXPECT_EQ(plain.get_valuetext(&v, 0, text, sizeof text), (int)0x8000082D);

	zelo_property p = make(ZPROP_TYPE_MODE, 0x100, 0, pvt_calibdatastatus);
	for (int m = 1; m <= 4; m++)
		p.support_mode(m);
	ASSERT_EQ(p.get_valuetext(&v, 0, text, sizeof text), 1);
	EXPECT_STREQ(text, "FORWARD");
	// 5 is not among the modes added above, and an unsupported value gets an error instead of a
	// text.
	v = 5;
	EXPECT_EQ(p.get_valuetext(&v, 0, text, sizeof text), (int)0x80000821);
	v = 3;
	// The size includes the terminating zero, leaving room for four characters; the call still
	// answers 1, so a caller is not told that the text was cut.
	ASSERT_EQ(p.get_valuetext(&v, 0, text, 5), 1);
	EXPECT_STREQ(text, "BACK"); // cut to the caller's size
	double back = 0;
	EXPECT_EQ(p.get_propertyvalue_fromtext(back, "both"), 1);
	EXPECT_EQ(back, 4);
	EXPECT_EQ(p.get_propertyvalue_fromtext(back, "neither"), 0);

	// This marker sets no value text flag, yet get_valuetext works: it prints the number itself,
	// after checking it against the range.
	zelo_property l = make(ZPROP_TYPE_LONG, 0x100, 0, PVT_LONGMODE);
	EXPECT_FALSE(l.get_attribute() & ZPROP_ATTR_HASVALUETEXT);
	l.support_range(0, 1000, 1);
	v = 640;
	ASSERT_EQ(l.get_valuetext(&v, 0, text, sizeof text), 1);
	EXPECT_STREQ(text, "640");
	v = 2000;
	EXPECT_EQ(l.get_valuetext(&v, 0, text, sizeof text), (int)0x80000821);
}

// reset_value_updated records the current state and is_value_updated compares against it. Changes
// add up until the next reset, so a check that is meant to see one change needs a reset before it.
TEST(PropertyModel, SnapshotTellsChanges)
{
	zelo_property p = make(ZPROP_TYPE_LONG);
	p.support_range(0, 10, 1);
	p.reset_value_updated();
	EXPECT_FALSE(p.is_value_updated());

	p.set_effective(0);
	EXPECT_TRUE(p.is_value_updated());
	p.reset_value_updated();
	p.set_inhibit(1); // not effective either way
	EXPECT_FALSE(p.is_value_updated());
	// The snapshot still dates from the reset before set_inhibit, when the property was not
	// effective. Being effective but inhibited looks the same from outside, so only lifting the
	// inhibit below counts as a change.
	p.set_effective(1);
	EXPECT_FALSE(p.is_value_updated()); // effective but inhibited
	p.set_inhibit(0);
	EXPECT_TRUE(p.is_value_updated());

	zelo_property q = make(ZPROP_TYPE_LONG);
	q.support_range(0, 10, 1);
	q.reset_value_updated();
	// The range and step bits are passed because support_range had added them; leaving them out
	// would change the attribute too and hide what is tested here.
	q.initialize("TEST", 1, 0x100, 400, ZPROP_TYPE_LONG | kRW | ZPROP_ATTR_HASRANGE | ZPROP_ATTR_HASSTEP, 7,
		     nullptr); // only the unit differs
	EXPECT_FALSE(q.is_value_updated());
	q.set_value(20); // read clipped to 10: still the same for an application
	q.set_value(3);
	EXPECT_TRUE(q.is_value_updated());
	q.reset_value_updated();
	q.support_channel(2);
	EXPECT_TRUE(q.is_value_updated());
	q.reset_value_updated();
	q.set_value(4, 1);
	EXPECT_TRUE(q.is_value_updated());
	q.reset_value_updated();
	q.support_long(12);
	EXPECT_TRUE(q.is_value_updated());
}

// A cached read skips marking a property read only when the mark would leave
// its snapshot as it is: every change the mark copies counts, also those the
// application is not told about (a value clipped to the same, the unit-less
// attribute bits), and a value table's entries.
TEST(PropertyModel, SnapshotCurrentOnlyWhenTheMarkChangesNothing)
{
	// The lambdas capture nothing, so they convert to plain function pointers. Each runs on a
	// fresh property, which keeps one change from covering for another.
	const struct {
		const char *what;
		void (*change)(zelo_property &);
	} cases[] = {
		{ "value", [](zelo_property &p) { p.set_value(4); } },
		{ "range", [](zelo_property &p) { p.support_range(0, 11, 1); } },
		{ "default", [](zelo_property &p) { p.set_valuedefault(2); } },
		{ "attribute", [](zelo_property &p) { p.add_attribute(ZPROP_ATTR_DATASTREAM); } },
		{ "attribute 2", [](zelo_property &p) { p.set_invisible(1); } },
		{ "ratio flag", [](zelo_property &p) { p.add_attribute(ZPROP_ATTR_HASRATIO); } },
		{ "channels", [](zelo_property &p) { p.support_channel(2); } },
		{ "mode list", [](zelo_property &p) { p.support_long(12); } },
		{ "minus zero", [](zelo_property &p) { p.set_value(-0.0); } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		zelo_property p = make(ZPROP_TYPE_LONG);
		p.support_range(0, 10, 1);
		// The value is 0 for the sake of the minus zero row: -0.0 == 0.0 is true, so only a
		// comparison finer than == notices that write.
		p.set_value(0);
		p.reset_value_updated();
		EXPECT_TRUE(p.is_snapshot_current());
		c.change(p);
		EXPECT_FALSE(p.is_snapshot_current());
		p.reset_value_updated();
		EXPECT_TRUE(p.is_snapshot_current());
	}

	zelo_property r = make(ZPROP_TYPE_LONG);
	r.support_range(0, 10, 1);
	r.set_value(10);
	r.reset_value_updated();
	r.set_value(20);
	EXPECT_FALSE(r.is_value_updated()) << "read clipped to the same";
	EXPECT_FALSE(r.is_snapshot_current()) << "but the mark copies the value";

	zelo_property q = make(ZPROP_TYPE_LONG);
	q.support_channel(3);
	q.reset_value_updated();
	q.set_value(5, 2);
	EXPECT_FALSE(q.is_snapshot_current()) << "a channel's value";

	const double values[] = { 1.0, 2.5 };
	zelo_property_w_valuetable *t = new_zelo_property_w_valuetable(&q, values, 2);
	ASSERT_NE(t, nullptr);
	t->reset_value_updated();
	EXPECT_TRUE(t->is_snapshot_current());
	// Shares its first entry and its length with the earlier table, so comparing the number of
	// entries or the first one would not be enough.
	const double other[] = { 1.0, 3.5 };
	t->support_table(other, 2);
	EXPECT_FALSE(t->is_snapshot_current()) << "a table entry";
	delete t;
}

TEST(PropertyModel, AttributeRecord)
{
	unsigned char rec[88];
	// The fill pattern makes bytes that the call leaves alone recognisable afterwards.
	memset(rec, 0xAB, sizeof rec);
	zelo_property p = make(ZPROP_TYPE_REAL);
	p.initialize_arrayinfo(4, 0x1C0110, 0x100);
	p.support_range(1, 9, 0.5);
	p.set_valuedefault(2);
	p.support_channel(2);
	ASSERT_EQ(p.get_propertyattr(rec), 1);
	uint32_t attr;
	double min, max, step, def;
	int32_t maxch, zero, count, base, estep;
	// The fields are copied out by byte offset, which pins the binary layout of the record
	// independently of any struct declaration and avoids unaligned reads.
	memcpy(&attr, rec + 16, 4);
	memcpy(&min, rec + 32, 8);
	memcpy(&max, rec + 40, 8);
	memcpy(&step, rec + 48, 8);
	memcpy(&def, rec + 56, 8);
	memcpy(&maxch, rec + 64, 4);
	memcpy(&zero, rec + 68, 4);
	memcpy(&count, rec + 76, 4);
	memcpy(&base, rec + 80, 4);
	memcpy(&estep, rec + 84, 4);
	// The channel bit is added to the record alone; the property's own attribute does not carry
	// it.
	EXPECT_TRUE(attr & ZPROP_ATTR_HASCHANNEL);
	EXPECT_FALSE(p.get_attribute() & ZPROP_ATTR_HASCHANNEL);
	EXPECT_EQ(min, 1);
	EXPECT_EQ(max, 9);
	EXPECT_EQ(step, 0.5);
	EXPECT_EQ(def, 2);
	EXPECT_EQ(maxch, 2);
	EXPECT_EQ(zero, 0);
	EXPECT_EQ(count, 4);
	EXPECT_EQ(base, 0x1C0110);
	EXPECT_EQ(estep, 0x100);
	EXPECT_EQ(rec[0], 0xAB); // the caller's size and id stay
}

TEST(PropertyModel, ArrayElementNameIsCut)
{
	zelo_property p;
	p.initialize("OUTPUT TRIGGER SOURCE[0]", 8, 0x1C0110, 400, ZPROP_TYPE_MODE, 0, pvt_outputtrigger_source);
	p.initialize_arrayinfo(2, 0x1C0110, 0x100);
	// Taken before the name is cut: the copy must own its name, or the cut would show up in it as
	// well.
	zelo_property copy(p);
	p.remove_arrayproperty_attributes();
	EXPECT_STREQ(p.get_name(), "OUTPUT TRIGGER SOURCE");
	EXPECT_EQ(p.get_arraycount(), 0);
	EXPECT_STREQ(copy.get_name(), "OUTPUT TRIGGER SOURCE[0]");
	zelo_property again(p);
	EXPECT_STREQ(again.get_name(), "OUTPUT TRIGGER SOURCE");
}

TEST(PropertyModel, ValueTableProperty)
{
	zelo_property src = make(ZPROP_TYPE_REAL);
	src.support_range(0, 10);
	EXPECT_EQ(new_zelo_property_w_valuetable(&src, nullptr, 3), nullptr);
	// Unsorted and with 0.5 twice: the table is stored in ascending order without the duplicate,
	// so it has three entries and starts with 0.1.
	const double values[] = { 0.5, 0.1, 2.5, 0.5 };
	EXPECT_EQ(new_zelo_property_w_valuetable(&src, values, 0), nullptr);
	zelo_property_w_valuetable *t = new_zelo_property_w_valuetable(&src, values, 4);
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(t->get_tablecount(), 3);
	EXPECT_EQ(t->get_table()[0], 0.1);
	EXPECT_TRUE(t->is_support(2.5));
	// 1.0 lies within the source's range of 0 to 10, but the table alone decides what is
	// supported.
	EXPECT_FALSE(t->is_support(1.0));
	double x = 0.05;
	EXPECT_EQ(t->query_value(x, 1), 1);
	EXPECT_EQ(x, 0.1);
	x = 0.5;
	EXPECT_EQ(t->query_value(x, 1), 1);
	EXPECT_EQ(x, 2.5);
	x = 2.5;
	EXPECT_EQ(t->query_value(x, 1), 0);
	t->reset_value_updated();
	EXPECT_FALSE(t->is_value_updated());
	const double more[] = { 5.0 };
	t->support_table(more, 1);
	EXPECT_TRUE(t->is_value_updated());
	delete t;
}

// The settings carry a mask of what was given, and update_settings applies just that. It answers 1
// if the property changed and 0 if it already matched, so applying the same settings twice gives 1
// and then 0.
TEST(PropertyModel, SettingsOverride)
{
	zelo_property p = make(ZPROP_TYPE_LONG);
	p.support_range(0, 10, 1);
	p.set_valuedefault(1);
	propertysettings s;
	EXPECT_EQ(p.update_settings(s), 0);
	s.support_range(0, 20, 2);
	EXPECT_EQ(s.get_mask(), propertysettings::MASK_RANGE);
	EXPECT_EQ(p.update_settings(s), 1);
	EXPECT_EQ(p.get_valuemax(), 20);
	EXPECT_EQ(p.update_settings(s), 0);
	s.set_valuedefault(4);
	// The access bits are taken over, which costs the property its writable bit, but the type in
	// the settings is ignored and it stays an integer.
	s.set_attribute(ZPROP_TYPE_REAL | ZPROP_ATTR_READABLE);
	EXPECT_EQ(p.update_settings(s), 1);
	EXPECT_EQ(p.get_valuedefault(), 4);
	EXPECT_FALSE(p.get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(p.get_attribute() & ZPROP_TYPE_MASK, (uint32_t)ZPROP_TYPE_LONG);
}

TEST(PropertyModel, UnionAndMaximum)
{
	zelo_property empty;
	zelo_property src = make(ZPROP_TYPE_LONG);
	src.support_range(1, 50, 1);
	src.set_value(7);
	// An uninitialised property takes over the source's range and value as they are, as it has
	// nothing of its own to combine them with.
	empty.union_attributes(&src, 0);
	EXPECT_EQ(empty.get_valuemax(), 50);
	EXPECT_EQ(empty.get_actualvalue(), 7);

	zelo_property a = make(ZPROP_TYPE_LONG);
	a.support_range(0, 40, 2);
	a.set_value(3);
	// Despite the name this narrows the range: the minimum is the larger of 0 and 1, the maximum
	// the smaller of 40 and 50, the step the larger of 2 and 1. The current value comes from the
	// source.
	a.set_maximum_attributes(&src);
	EXPECT_EQ(a.get_valuemin(), 1);
	EXPECT_EQ(a.get_valuemax(), 40);
	EXPECT_EQ(a.get_valuestep(), 2);
	EXPECT_EQ(a.get_actualvalue(), 7);
}

// A view refreshes its properties from per-view copies while a capture's
// threads read them: copying the same attributes again must leave the
// property as it is (a reader may hold its list or channel values), and
// copying other attributes takes them all.
TEST(PropertyModel, CopyingTheSameAttributesLeavesThePropertyAsItIs)
{
	const int modes[] = { 1, 2, 4 };
	zelo_property p = make(ZPROP_TYPE_LONG);
	p.support_modearray(modes, 3);
	p.support_channel(2);
	p.set_value(2);
	p.set_value(4, 1);
	const zelo_property same(p);
	// The address is kept, not the contents: a list rebuilt with equal entries would still leave a
	// reader on another thread with a stale pointer.
	const int *list = p.get_supportlist();
	ASSERT_NE(list, nullptr);
	const zelo_property before(p);

	p.copy_attributes(&same, 1);
	EXPECT_EQ(p.get_supportlist(), list);
	EXPECT_EQ(p.get_supportcount(), 3);
	EXPECT_EQ(p.get_value(1), 4);
	EXPECT_EQ(p.get_actualvalue(), before.get_actualvalue());
	EXPECT_EQ(p.get_attribute(), before.get_attribute());

	const int others[] = { 8, 16 };
	zelo_property other = make(ZPROP_TYPE_LONG);
	other.support_modearray(others, 2);
	other.set_value(16);
	// The shorter list must replace the old one completely, so 4 is no longer supported. The call
	// with 1 further down is the one after which the value 16 is expected too.
	p.copy_attributes(&other, 0);
	EXPECT_EQ(p.get_supportcount(), 2);
	ASSERT_NE(p.get_supportlist(), nullptr);
	EXPECT_EQ(p.get_supportlist()[1], 16);
	EXPECT_TRUE(p.is_support(8));
	EXPECT_FALSE(p.is_support(4));
	EXPECT_EQ(p.get_valuedefault(), other.get_valuedefault());
	p.copy_attributes(&other, 1);
	EXPECT_EQ(p.get_actualvalue(), 16);
}

} // namespace
