// The property engine: write checks in their order, reads of channel and
// view values, supported-value queries, attribute records, enumeration,
// names and value texts, and the old interface's update bits.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "testview.h"

namespace {

enum {
	ID_TRIGGERSOURCE = 0x100110,
	ID_EXPOSURETIME = 0x1F0110,
	ID_READOUTSPEED = 0x400110,
	ID_SENSITIVITY = 0x200220,
	ID_BINNING = 0x401110,
	SLOT_TRIGGERSOURCE = 45,
	SLOT_EXPOSURETIME = 97,
	SLOT_READOUTSPEED = 15,
	SLOT_DIRECTEMGAINMODE = 80,
	SLOT_SENSITIVITY = 82,
	SLOT_BINNING = 1462,
	SLOT_SUBARRAY_HSIZE = 1467,
	SLOT_DIAGNOSTIC_COUNT = 7249,
};

class engineTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		view.enable_properties();
		// TRIGGER SOURCE: INTERNAL, EXTERNAL, SOFTWARE; currently INTERNAL.
		view.expose_modes(SLOT_TRIGGERSOURCE, { 1, 2, 3 }, 1);
		view.expose_range(SLOT_EXPOSURETIME, 0.001, 10, 0.001, 0.01);
		view.expose_range(SLOT_READOUTSPEED, 1, 3, 1, 2);
		view.expose_modes(SLOT_BINNING, { 1, 2, 4 }, 1);
	}
	void open() { ASSERT_EQ(view.setup_default_propertyvalues(), 1); }
	testview view;
};

struct writecase {
	const char *name;
	std::function<void(testview &)> setup;
	int id;
	double value;
	int option;
	int expect;
	bool hooked;
};

// The view the write cases start from: TRIGGER SOURCE offering 1, 2, 3 at 1,
// EXPOSURE TIME 0.001 to 10 s in steps of 0.001 at 0.01.
bool open_writecase_view(testview &v)
{
	v.enable_properties();
	v.expose_modes(SLOT_TRIGGERSOURCE, { 1, 2, 3 }, 1);
	v.expose_range(SLOT_EXPOSURETIME, 0.001, 10, 0.001, 0.01);
	return v.setup_default_propertyvalues() == 1;
}

TEST_F(engineTest, WriteChecksAnswerInTheirOrder)
{
	const writecase cases[] = {
		{ "busy without the busy-access bit",
		  [](testview &v) {
			  v.status = ZELOCAP_STATUS_BUSY;
			  v.work(SLOT_TRIGGERSOURCE)->set_attribute_busylocked();
		  },
		  ID_TRIGGERSOURCE, 2, 0, ZELOERR_BUSY, false },
		{ "ready without the ready-access bit",
		  [](testview &v) {
			  v.status = ZELOCAP_STATUS_READY;
			  v.work(SLOT_TRIGGERSOURCE)->set_attribute_readylocked();
		  },
		  ID_TRIGGERSOURCE, 2, 0, ZELOERR_NOTSTABLE, false },
		{ "busy with the busy-access bit", [](testview &v) { v.status = ZELOCAP_STATUS_BUSY; }, ID_TRIGGERSOURCE, 2,
		  0, 1, true },
		{ "the current value", [](testview &) {}, ID_TRIGGERSOURCE, 1, 0, 1, false },
		{ "a value outside the list", [](testview &) {}, ID_TRIGGERSOURCE, 4, 0, ZELOERR_INVALIDVALUE, false },
		{ "a value the check finds invalid before the status gate",
		  [](testview &v) {
			  v.status = ZELOCAP_STATUS_BUSY;
			  v.work(SLOT_TRIGGERSOURCE)->set_attribute_busylocked();
		  },
		  ID_TRIGGERSOURCE, 7, 0, ZELOERR_INVALIDVALUE, false },
		{ "an option with top byte 0x02", [](testview &) {}, ID_TRIGGERSOURCE, 2, 0x02000000, ZELOERR_INVALIDPARAM,
		  false },
		{ "a readable property that is not writable",
		  [](testview &v) { v.work(SLOT_TRIGGERSOURCE)->remove_attribute(ZPROP_ATTR_WRITABLE); }, ID_TRIGGERSOURCE,
		  2, 0, ZELOERR_NOTWRITABLE, false },
		{ "an id that is not exposed", [](testview &) {}, 0x100120, 1, 0, ZELOERR_INVALIDPROPERTYID, false },
		{ "the maximum sentinel on another property", [](testview &) {}, ID_EXPOSURETIME, 2147483647.0, 0,
		  ZELOERR_INVALIDVALUE, false },
		{ "a negative ratio", [](testview &) {}, (int)(0x80000000u | ID_EXPOSURETIME), -0.5, 0,
		  ZELOERR_INVALIDVALUE, false },
		{ "a failing setter", [](testview &v) { v.failing[ID_TRIGGERSOURCE] = ZELOERR_FAILWRITECAMERA; },
		  ID_TRIGGERSOURCE, 2, 0, ZELOERR_FAILWRITECAMERA, false },
	};
	for (const writecase &c : cases) {
		SCOPED_TRACE(c.name);
		testview v;
		ASSERT_TRUE(open_writecase_view(v));
		v.work(SLOT_TRIGGERSOURCE)->set_userset_lastvalue(1);
		c.setup(v);

		EXPECT_EQ(v.set_propertyvalue(c.id, c.value, c.option, 0), c.expect);
		EXPECT_EQ(!v.written.empty(), c.hooked);
		// Only an accepted application write becomes the user-set value.
		EXPECT_EQ(v.work(SLOT_TRIGGERSOURCE)->get_userset_lastvalue(),
			  c.hooked && c.id == ID_TRIGGERSOURCE ? c.value : 1);
	}
}

TEST_F(engineTest, ReadoutSpeedSentinelsSelectItsEnds)
{
	open();
	ASSERT_EQ(view.set_propertyvalue(ID_READOUTSPEED, 2147483647.0, 0, 0), 1);
	EXPECT_EQ(view.work(SLOT_READOUTSPEED)->get_value(), 3);
	ASSERT_EQ(view.set_propertyvalue(ID_READOUTSPEED, 1, 0, 0), 1);
	EXPECT_EQ(view.work(SLOT_READOUTSPEED)->get_value(), 1);
}

TEST_F(engineTest, VolatilePropertyIsInquiredAndAlwaysWritten)
{
	view.work(SLOT_TRIGGERSOURCE)->add_attribute(0x80000);
	open();

	// The camera's own value is fetched first; a volatile value is never
	// trusted for the comparison, so even an equal value is written.
	view.inquired[ID_TRIGGERSOURCE] = 2;
	EXPECT_EQ(view.set_propertyvalue(ID_TRIGGERSOURCE, 2, 0, 0), 1);
	EXPECT_EQ(view.inquiries, 1);
	EXPECT_EQ(view.written, std::vector<int>{ ID_TRIGGERSOURCE });

	// A refused write still inquires first.
	view.status = ZELOCAP_STATUS_BUSY;
	view.work(SLOT_TRIGGERSOURCE)->set_attribute_busylocked();
	EXPECT_EQ(view.set_propertyvalue(ID_TRIGGERSOURCE, 3, 0, 0), ZELOERR_BUSY);
	EXPECT_EQ(view.inquiries, 1);

	// A non-volatile property compares without asking the camera.
	view.status = ZELOCAP_STATUS_STABLE;
	view.work(SLOT_TRIGGERSOURCE)->remove_attribute(0x80000);
	EXPECT_EQ(view.set_propertyvalue(ID_TRIGGERSOURCE, 2, 0, 0), 1);
	EXPECT_EQ(view.inquiries, 1);
	EXPECT_EQ(view.written.size(), 1u);
}

TEST_F(engineTest, SetgetAnswersTheCurrentValueBeforeTheStatusGate)
{
	open();
	view.status = ZELOCAP_STATUS_BUSY;
	view.work(SLOT_TRIGGERSOURCE)->set_attribute_busylocked();

	double value = 1;
	EXPECT_EQ(view.setget_propertyvalue(ID_TRIGGERSOURCE, value, 0, 0), 1);
	value = 2;
	EXPECT_EQ(view.setget_propertyvalue(ID_TRIGGERSOURCE, value, 0, 0), ZELOERR_BUSY);
	EXPECT_EQ(view.setget_propertyvalue(ID_TRIGGERSOURCE, value, 0x80000000, 0), ZELOERR_INVALIDPARAM);

	view.status = ZELOCAP_STATUS_STABLE;
	value = 3;
	EXPECT_EQ(view.setget_propertyvalue(ID_TRIGGERSOURCE, value, 0, 0), 1);
	EXPECT_EQ(value, 3);
	EXPECT_EQ(view.work(SLOT_TRIGGERSOURCE)->get_userset_lastvalue(), 3);
}

// A set-and-get checks in its own order: the current value, writability,
// the status gate, then what the property offers; a value it does not offer
// answers "Invalid Value!" as a plain write does, and no family hears of it.
TEST_F(engineTest, SetgetChecksAnswerInTheirOrder)
{
	const writecase cases[] = {
		{ "a value outside the list", [](testview &) {}, ID_TRIGGERSOURCE, 4, 0, ZELOERR_INVALIDVALUE, false },
		{ "a value below the list", [](testview &) {}, ID_TRIGGERSOURCE, 0, 0, ZELOERR_INVALIDVALUE, false },
		{ "a value outside a stepped range", [](testview &) {}, ID_EXPOSURETIME, 11, 0, ZELOERR_INVALIDVALUE,
		  false },
		{ "a negative ratio", [](testview &) {}, (int)(0x80000000u | ID_EXPOSURETIME), -0.5, 0,
		  ZELOERR_INVALIDVALUE, false },
		{ "an offered value", [](testview &) {}, ID_TRIGGERSOURCE, 3, 0, 1, true },
		{ "a value outside the list while busy without the busy-access bit",
		  [](testview &v) {
			  v.status = ZELOCAP_STATUS_BUSY;
			  v.work(SLOT_TRIGGERSOURCE)->set_attribute_busylocked();
		  },
		  ID_TRIGGERSOURCE, 7, 0, ZELOERR_BUSY, false },
		{ "a value outside the list of a property that is not writable",
		  [](testview &v) { v.work(SLOT_TRIGGERSOURCE)->remove_attribute(ZPROP_ATTR_WRITABLE); }, ID_TRIGGERSOURCE,
		  7, 0, ZELOERR_NOTWRITABLE, false },
		{ "the current value of a property that is not writable",
		  [](testview &v) { v.work(SLOT_TRIGGERSOURCE)->remove_attribute(ZPROP_ATTR_WRITABLE); }, ID_TRIGGERSOURCE,
		  1, 0, 1, false },
	};
	for (const writecase &c : cases) {
		SCOPED_TRACE(c.name);
		testview v;
		ASSERT_TRUE(open_writecase_view(v));
		c.setup(v);

		double value = c.value;
		EXPECT_EQ(v.setget_propertyvalue(c.id, value, c.option, 0), c.expect);
		EXPECT_EQ(!v.written.empty(), c.hooked);
		if (c.expect < 0) {
			EXPECT_EQ(value, c.value) << "a refusal hands back nothing";
		}
		EXPECT_EQ(v.work(SLOT_TRIGGERSOURCE)->get_value(), c.hooked && c.id == ID_TRIGGERSOURCE ? c.value : 1);
		EXPECT_EQ(v.work(SLOT_EXPOSURETIME)->get_value(), 0.01);
	}
}

// A value that is no number, or no finite one, is no value of any
// property: every entry refuses it before a family hook hears of it, for a
// list, a stepped range and a ratio alike, whatever the option.
TEST_F(engineTest, NonFiniteValuesAreRefusedByEveryEntry)
{
	open();
	const int ids[] = { ID_TRIGGERSOURCE, ID_EXPOSURETIME, ID_BINNING, (int)(0x80000000u | ID_EXPOSURETIME) };
	for (double bad : { (double)NAN, (double)INFINITY, -(double)INFINITY }) {
		for (int id : ids) {
			SCOPED_TRACE(testing::Message() << bad << " on " << std::hex << id);
			for (int option : { 0, (int)0x80000000, (int)0x81000000 }) {
				EXPECT_EQ(view.set_propertyvalue(id, bad, option, 0), ZELOERR_INVALIDVALUE) << option;
			}
			double v = bad;
			EXPECT_EQ(view.setget_propertyvalue(id, v, 0, 0), ZELOERR_INVALIDVALUE);
			for (int option : { 0, (int)0x80000000, (int)0x81000000, 0x01000000, (int)0xFF000000 }) {
				v = bad;
				EXPECT_EQ(view.query_propertyvalue(id, v, option, 0), ZELOERR_INVALIDVALUE) << option;
			}
		}
	}
	EXPECT_TRUE(view.written.empty());
	EXPECT_EQ(view.work(SLOT_EXPOSURETIME)->get_value(), 0.01);
	// An unknown id is still told apart from a bad value.
	EXPECT_EQ(view.set_propertyvalue(0x100120, NAN, 0, 0), ZELOERR_INVALIDPROPERTYID);
}

// A value a list property (or an integer step) takes for one of its entries
// is that entry from then on: the family writes the entry and the property
// holds it; a value taken for the current entry writes nothing.
TEST_F(engineTest, AValueBetweenEntriesIsTheEntryItWasTakenFor)
{
	open();
	struct {
		const char *name;
		int id;
		int slot;
		double value;
		bool setget;
		double holds;
		bool written;
	} cases[] = {
		{ "between two modes", ID_TRIGGERSOURCE, SLOT_TRIGGERSOURCE, 2.37, false, 2, true },
		{ "just above the current mode", ID_TRIGGERSOURCE, SLOT_TRIGGERSOURCE, 1.37, false, 1, false },
		{ "within the tolerance below a mode", ID_BINNING, SLOT_BINNING, 3.999999999999999, false, 4, true },
		{ "between two modes, written and read back", ID_TRIGGERSOURCE, SLOT_TRIGGERSOURCE, 3.5, true, 3, true },
		{ "just above the current mode, read back", ID_TRIGGERSOURCE, SLOT_TRIGGERSOURCE, 1.5, true, 1, false },
		{ "within the tolerance of a step", ID_READOUTSPEED, SLOT_READOUTSPEED, 3.000000000001, false, 3, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		testview v;
		v.enable_properties();
		v.expose_modes(SLOT_TRIGGERSOURCE, { 1, 2, 3 }, 1);
		v.expose_modes(SLOT_BINNING, { 1, 2, 4 }, 1);
		v.expose_range(SLOT_READOUTSPEED, 1, 5, 1, 2);
		ASSERT_EQ(v.setup_default_propertyvalues(), 1);
		double value = c.value;
		EXPECT_EQ(c.setget ? v.setget_propertyvalue(c.id, value, 0, 0) : v.set_propertyvalue(c.id, value, 0, 0), 1);
		EXPECT_EQ(v.work(c.slot)->get_value(), c.holds);
		EXPECT_EQ(!v.written.empty(), c.written);
		if (c.written) {
			EXPECT_EQ(v.work(c.slot)->get_userset_lastvalue(), c.holds);
		}
		if (c.setget) {
			EXPECT_EQ(value, c.holds);
		}
	}
}

TEST_F(engineTest, NearestQueriesRoundHalfWayUp)
{
	view.expose_modes(SLOT_BINNING, { 1, 2, 4 }, 1);
	open();
	struct {
		double in;
		int option;
		int expect;
		double out;
	} cases[] = {
		{ 3, (int)0x80000000, 1, 4 }, // half-way between 2 and 4
		{ 2.9, (int)0x80000000, 1, 2 },
		{ 9, (int)0x80000000, 1, 4 },
		{ 2, 0x01000000, 1, 4 },
		{ 2, (int)0xFF000000, 1, 1 },
		{ 4, 0x01000000, ZELOERR_OUTOFRANGE, 4 },
		{ 3, 0, ZELOERR_INVALIDVALUE, 3 },
		{ 2, 0, 1, 2 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.in << " option " << std::hex << c.option);
		double v = c.in;
		EXPECT_EQ(view.query_propertyvalue(ID_BINNING, v, c.option, 0), c.expect);
		EXPECT_EQ(v, c.out);
	}

	// A write with the nearest option writes the rounded value.
	EXPECT_EQ(view.set_propertyvalue(ID_BINNING, 3, (int)0x80000000, 0), 1);
	EXPECT_EQ(view.work(SLOT_BINNING)->get_value(), 4);
}

// Between two supported values at unequal distances the nearest query takes
// the nearer one, on either side: when the support test rounds the value up
// (a stepped range with rounding, so the value below has to be asked for) and
// when it refuses the value (a range without rounding, a list), so that the
// values before and after it are compared.
TEST_F(engineTest, NearestQueriesTakeTheNearerOfTwoUnequalNeighbours)
{
	struct {
		const char *name;
		std::function<void(testview &)> setup;
		double in;
		double out;
	} cases[] = {
		{ "rounded up, the value below is nearer",
		  [](testview &v) {
			  v.expose_range(SLOT_READOUTSPEED, 0, 10, 2, 0)->add_attribute(ZPROP_ATTR_AUTOROUNDING);
		  },
		  2.5, 2 },
		{ "rounded up, the value above is nearer",
		  [](testview &v) {
			  v.expose_range(SLOT_READOUTSPEED, 0, 10, 2, 0)->add_attribute(ZPROP_ATTR_AUTOROUNDING);
		  },
		  3.5, 4 },
		{ "refused by a range, the value below is nearer",
		  [](testview &v) { v.expose_range(SLOT_READOUTSPEED, 0, 10, 2, 0); }, 6.4, 6 },
		{ "refused by a range, the value above is nearer",
		  [](testview &v) { v.expose_range(SLOT_READOUTSPEED, 0, 10, 2, 0); }, 7.6, 8 },
		{ "refused by a list, the value below is nearer",
		  [](testview &v) { v.expose_modes(SLOT_READOUTSPEED, { 1, 2, 8 }, 1); }, 3, 2 },
		{ "refused by a list, the value above is nearer",
		  [](testview &v) { v.expose_modes(SLOT_READOUTSPEED, { 1, 2, 8 }, 1); }, 7, 8 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		testview v;
		v.enable_properties();
		c.setup(v);
		ASSERT_EQ(v.setup_default_propertyvalues(), 1);
		double value = c.in;
		EXPECT_EQ(v.query_propertyvalue(ID_READOUTSPEED, value, (int)0x80000000, 0), 1);
		EXPECT_EQ(value, c.out);
	}
}

// A value beyond either end of a stepped range has that end as its nearest
// supported value, as the first value towards the range before or after it,
// on an integer range and a real one, with and without rounding.
TEST_F(engineTest, QueriesFromBeyondARangeAnswerItsEnd)
{
	struct {
		const char *name;
		int slot, id;
		double min, max, step;
		bool rounding;
	} kinds[] = {
		{ "integer steps", SLOT_SUBARRAY_HSIZE, 0x402120, 4, 2048, 4, false },
		{ "real steps", SLOT_EXPOSURETIME, ID_EXPOSURETIME, 0.5, 2.0, 0.25, false },
		{ "real steps with rounding", SLOT_EXPOSURETIME, ID_EXPOSURETIME, 0.5, 2.0, 0.25, true },
	};
	for (const auto &k : kinds) {
		SCOPED_TRACE(k.name);
		testview v;
		v.enable_properties();
		zelo_property *p = v.expose_range(k.slot, k.min, k.max, k.step, k.min);
		if (k.rounding)
			p->add_attribute(ZPROP_ATTR_AUTOROUNDING);
		ASSERT_EQ(v.setup_default_propertyvalues(), 1);
		const struct {
			double in;
			uint32_t option;
			double out;
		} cases[] = {
			{ k.max + 1.5 * k.step, 0x80000000, k.max },
			{ k.max + 1.5 * k.step, 0xFF000000, k.max },
			{ k.max + 1.5 * k.step, 0xFE000000, k.max - k.step },
			{ k.min - 1.5 * k.step, 0x80000000, k.min },
			{ k.min - 1.5 * k.step, 0x01000000, k.min },
			{ k.min - 1.5 * k.step, 0x02000000, k.min + k.step },
			{ k.max, 0xFF000000, k.max - k.step },
			{ k.min, 0x01000000, k.min + k.step },
		};
		for (const auto &c : cases) {
			SCOPED_TRACE(testing::Message() << c.in << " option " << std::hex << c.option);
			double value = c.in;
			EXPECT_EQ(v.query_propertyvalue(k.id, value, (int)c.option, 0), 1);
			EXPECT_DOUBLE_EQ(value, c.out);
		}
		// Nothing lies further out than an end.
		double value = k.max + 1.5 * k.step;
		EXPECT_EQ(v.query_propertyvalue(k.id, value, 0x01000000, 0), ZELOERR_OUTOFRANGE);
		value = k.min - 1.5 * k.step;
		EXPECT_EQ(v.query_propertyvalue(k.id, value, (int)0xFF000000, 0), ZELOERR_OUTOFRANGE);
	}

	// A range without a step: the value outside it is refused and its
	// nearest supported value is the end on its side.
	testview v;
	v.enable_properties();
	v.expose(SLOT_EXPOSURETIME)->support_range(0.5, 2.0);
	ASSERT_EQ(v.setup_default_propertyvalues(), 1);
	for (double end : { 0.5, 2.0 }) {
		const double beyond = end == 2.0 ? 3 : 0.1;
		double value = beyond;
		EXPECT_EQ(v.query_propertyvalue(ID_EXPOSURETIME, value, 0, 0), ZELOERR_INVALIDVALUE);
		EXPECT_EQ(v.query_propertyvalue(ID_EXPOSURETIME, value, (int)0x80000000, 0), 1);
		EXPECT_EQ(value, end);
		value = beyond;
		EXPECT_EQ(v.query_propertyvalue(ID_EXPOSURETIME, value, end == 2.0 ? (int)0xFF000000 : 0x01000000, 0), 1);
		EXPECT_EQ(value, end);
	}
	double value = 1.3;
	EXPECT_EQ(v.query_propertyvalue(ID_EXPOSURETIME, value, (int)0x80000000, 0), 1);
	EXPECT_EQ(value, 1.3);
}

// A family whose camera takes an exposure on a grid of its own (0.004 s
// steps from 0.002 s, up to 0.998 s) and refuses any other: its query moves
// a value where the camera takes it. TRIGGER SOURCE's query is the base's.
class gridview : public testview
{
public:
	int on_query_propertyvalue(zelo_property *prop, double &value, int option) override
	{
		if (prop == nullptr || prop->get_id() != ID_EXPOSURETIME || option != 0)
			return testview::on_query_propertyvalue(prop, value, option);
		queries++;
		const double v = value < 0.002 ? 0.002 : value > 0.998 ? 0.998 : value;
		value = 0.002 + ceil((v - 0.002) / 0.004 - 1e-9) * 0.004;
		return 1;
	}
	int on_set_propertyvalue(zelo_property *prop, int id, double value) override
	{
		if (prop->get_id() == ID_EXPOSURETIME) {
			const double k = (value - 0.002) / 0.004;
			if (value < 0.002 || value > 0.998 + 1e-12 || fabs(k - floor(k + 0.5)) > 1e-6)
				return ZELOERR_INVALIDPARAM;
		}
		return testview::on_set_propertyvalue(prop, id, value);
	}
	int queries = 0;
};

// A property whose attribute says values are moved (0x00800000) answers a
// query (option 0) with the value the write takes, and the write takes the
// value its query answers: the family's query where it has one (whose
// camera refuses the value as asked), else the property's own rounding (held
// in the range, rounded up onto the step). A property without the attribute
// answers the value itself or "Invalid Value!". Family writes (internal) and
// a property that cannot be written are not moved.
TEST(movedValuesTest, AQueryAnswersTheValueTheWriteTakes)
{
	struct {
		const char *name;
		int id;
		double asked;
		int answer;	// of the query and of the write
		double taken;	// the value the query answers and the write leaves
	} cases[] = {
		{ "family grid: off the grid", ID_EXPOSURETIME, 0.0125, 1, 0.014 },
		{ "family grid: below the range", ID_EXPOSURETIME, -1, 1, 0.002 },
		{ "family grid: above the range", ID_EXPOSURETIME, 5, 1, 0.998 },
		{ "family grid: on the grid", ID_EXPOSURETIME, 0.01, 1, 0.01 },
		{ "own rounding: between two steps", ID_READOUTSPEED, 3.5, 1, 4 },
		{ "own rounding: below the range", ID_READOUTSPEED, -7, 1, 2 },
		{ "own rounding: above the range", ID_READOUTSPEED, 11, 1, 10 },
		{ "no attribute: a supported value", ID_BINNING, 2, 1, 2 },
		{ "no attribute: another value", ID_BINNING, 3, ZELOERR_INVALIDVALUE, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		for (bool setget : { false, true }) {
			gridview v;
			v.enable_properties();
			v.expose_range(SLOT_EXPOSURETIME, 0.002, 0.998, 0.004, 0.006)->add_attribute(ZPROP_ATTR_AUTOROUNDING);
			v.expose_range(SLOT_READOUTSPEED, 2, 10, 2, 6)->add_attribute(ZPROP_ATTR_AUTOROUNDING);
			v.expose_modes(SLOT_BINNING, { 1, 2, 4 }, 1);
			ASSERT_EQ(v.setup_default_propertyvalues(), 1);
			double queried = c.asked;
			EXPECT_EQ(v.query_propertyvalue(c.id, queried, 0, 0), c.answer);
			if (c.answer == 1) {
				EXPECT_NEAR(queried, c.taken, 1e-12);
			}
			double handed = c.asked;
			const int r = setget ? v.setget_propertyvalue(c.id, handed, 0, 0)
					     : v.set_propertyvalue(c.id, c.asked, 0, 0);
			EXPECT_EQ(r, c.answer) << (setget ? "set and get" : "set");
			double read = -1;
			EXPECT_EQ(v.get_propertyvalue(c.id, read, 0, 0), 1);
			EXPECT_NEAR(read, c.taken, 1e-12);
			if (setget) {
				// A refusal hands back the value as it was asked.
				EXPECT_NEAR(handed, c.answer == 1 ? c.taken : c.asked, 1e-12);
			}
		}
	}

	// The family's own write is not moved: its camera refuses the value.
	gridview v;
	v.enable_properties();
	v.expose_range(SLOT_EXPOSURETIME, 0.002, 0.998, 0.004, 0.006)->add_attribute(ZPROP_ATTR_AUTOROUNDING);
	ASSERT_EQ(v.setup_default_propertyvalues(), 1);
	EXPECT_EQ(v.set_propertyvalue(ID_EXPOSURETIME, 0.0125, 0, 1), ZELOERR_INVALIDPARAM);
	EXPECT_EQ(v.queries, 0);
	// Nor is a write to a property that cannot be written.
	v.work(SLOT_EXPOSURETIME)->remove_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(v.set_propertyvalue(ID_EXPOSURETIME, 0.0125, 0, 0), ZELOERR_NOTWRITABLE);
	EXPECT_EQ(v.queries, 0);
}

TEST_F(engineTest, SinglePrecisionQueryAcceptsAValueOneFloatStepAway)
{
	view.expose_modes(SLOT_BINNING, { 1, 2, 3 }, 1);
	open();
	// 2.9999999 is within one float step of 3: the plain nearest query
	// keeps the mode below, the single-precision one takes 3.
	double v = 2.9999999;
	EXPECT_EQ(view.query_propertyvalue(ID_BINNING, v, (int)0x81000000, 0), 1);
	EXPECT_EQ(v, 3);
	v = 2.9999999;
	EXPECT_EQ(view.query_propertyvalue(ID_BINNING, v, (int)0x80000000, 0), 1);
	EXPECT_EQ(v, 2);
	v = 2;
	EXPECT_EQ(view.query_propertyvalue(ID_BINNING, v, (int)0x81000000, 0), 1);
	EXPECT_EQ(v, 2);
}

TEST_F(engineTest, ValueMapStepsPriorAndNextOverDistinctEntries)
{
	const double values[] = { 1, 2, 2, 4 };
	struct {
		double in;
		uint32_t option;
		int expect;
		double out;
	} cases[] = {
		{ 2, 0xFF000000, 1, 1 },
		{ 2, 0x01000000, 1, 4 },
		{ 1.5, 0x01000000, 1, 4 }, // between entries: the upper one is skipped
		{ 1, 0x02000000, 1, 4 },
		{ 4, 0x01000000, ZELOERR_OUTOFRANGE, 4 },
		{ 1, 0xFF000000, ZELOERR_OUTOFRANGE, 1 },
		{ 3, 0x80000000, 1, 4 }, // half-way rounds up
		{ 2.5, 0x80000000, 1, 2 },
		{ 0.5, 0x80000000, 1, 1 },
		{ 5, 0x00000000, 1, 4 },
		{ 3, 0x00000000, 1, 4 },
		{ 2.00000001, 0x81000000, 1, 2 }, // equal to 2 in single precision
		{ 2.00000001, 0x00000000, 1, 4 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.in << " option " << std::hex << c.option);
		double v = c.in;
		EXPECT_EQ(view.on_query_propertyvalue_by_valuemap(values, 4, v, (int)c.option), c.expect);
		EXPECT_EQ(v, c.out);
	}
}

TEST_F(engineTest, DirectEmGainModeQueriesTheGainList)
{
	static const double gains[] = { 1, 10, 100 };
	view.set_emgainlist(gains, 3);
	view.expose_range(SLOT_SENSITIVITY, 0, 255, 1, 0);
	view.expose_modes(SLOT_DIRECTEMGAINMODE, { 1, 2 }, 2);
	open();

	double v = 40;
	EXPECT_EQ(view.query_propertyvalue(ID_SENSITIVITY, v, (int)0x80000000, 0), 1);
	EXPECT_EQ(v, 10);
	v = 10;
	EXPECT_EQ(view.query_propertyvalue(ID_SENSITIVITY, v, 0x01000000, 0), 1);
	EXPECT_EQ(v, 100);
	v = 40; // between entries the next one up counts as reached
	EXPECT_EQ(view.query_propertyvalue(ID_SENSITIVITY, v, 0x01000000, 0), ZELOERR_OUTOFRANGE);

	// With the mode OFF the property's own range answers.
	view.work(SLOT_DIRECTEMGAINMODE)->set_value(1);
	v = 40;
	EXPECT_EQ(view.query_propertyvalue(ID_SENSITIVITY, v, (int)0x80000000, 0), 1);
	EXPECT_EQ(v, 40);
}

TEST_F(engineTest, AttributeRecordIsCutOrZeroFilledToTheCallersSize)
{
	open();
	unsigned char buf[100];
	memset(buf, 0xAA, sizeof buf);
	ZELOPROP_ATTR *attr = (ZELOPROP_ATTR *)buf;
	attr->iProp = ID_TRIGGERSOURCE;
	attr->option = 0;
	EXPECT_EQ(view.propertyattr(attr, 100, 0), 88);
	EXPECT_EQ(attr->size, 88);
	EXPECT_EQ(attr->iProp, ID_TRIGGERSOURCE);
	EXPECT_EQ(attr->valuemax, 3);
	EXPECT_TRUE(attr->attribute & ZPROP_ATTR_WRITABLE);
	for (int i = 88; i < 100; i++)
		EXPECT_EQ(buf[i], 0) << "byte " << i;

	memset(buf, 0xAA, sizeof buf);
	attr->iProp = ID_TRIGGERSOURCE;
	attr->option = 0;
	EXPECT_EQ(view.propertyattr(attr, 40, 0), 40);
	EXPECT_EQ(buf[40], 0xAA);

	attr->option = 0x01000000;
	EXPECT_EQ(view.propertyattr(attr, 88, 0), ZELOERR_INVALIDPARAM);

	// Zeroed up to the header's bound and no further: a larger size is
	// refused with nothing written.
	std::vector<unsigned char> big(ZELO_RECORD_MAXSIZE, 0xAA);
	attr = (ZELOPROP_ATTR *)big.data();
	attr->iProp = ID_TRIGGERSOURCE;
	attr->option = 0;
	EXPECT_EQ(view.propertyattr(attr, ZELO_RECORD_MAXSIZE, 0), 88);
	EXPECT_EQ(std::vector<unsigned char>(ZELO_RECORD_MAXSIZE - 88, 0), std::vector<unsigned char>(big.begin() + 88, big.end()));
	memset(buf, 0xAA, sizeof buf);
	attr = (ZELOPROP_ATTR *)buf;
	attr->iProp = ID_TRIGGERSOURCE;
	attr->option = 0;
	EXPECT_EQ(view.propertyattr(attr, ZELO_RECORD_MAXSIZE + 1, 0), ZELOERR_INVALIDPARAM);
	EXPECT_EQ(std::vector<unsigned char>(sizeof buf - 12, 0xAA), std::vector<unsigned char>(buf + 12, buf + sizeof buf));
}

TEST_F(engineTest, ViewAndChannelReadsRefuseAmbiguousValues)
{
	view.make_multiview(SLOT_EXPOSURETIME, 2, 1);
	view.viewcopy(SLOT_EXPOSURETIME, 1)->set_value(0.02);
	view.viewcopy(SLOT_EXPOSURETIME, 2)->set_value(0.03);
	zelo_property *hsize = view.expose_range(SLOT_SUBARRAY_HSIZE, 4, 2048, 4, 2048);
	hsize->support_channel(2);
	hsize->set_value(1024, 1);
	hsize->set_value(512, 2);
	open();

	double v = 0;
	EXPECT_EQ(view.get_propertyvalue(ID_EXPOSURETIME, v, 0, 0), ZELOERR_VIEWDEPENDENTVALUE);
	EXPECT_EQ(view.get_propertyvalue(ID_EXPOSURETIME | 0x2000000, v, 0, 0), 1);
	EXPECT_EQ(v, 0.03);
	EXPECT_EQ(view.get_propertyvalue(ID_EXPOSURETIME | 0x3000000, v, 0, 0), ZELOERR_INVALIDVIEW);

	EXPECT_EQ(view.get_propertyvalue(0x402120, v, 0, 0), ZELOERR_CHANNELDEPENDENTVALUE);
	EXPECT_EQ(view.get_propertyvalue(0x402122, v, 0, 0), 1);
	EXPECT_EQ(v, 512);
	hsize->set_value(1024, 2);
	EXPECT_EQ(view.get_propertyvalue(0x402120, v, 0, 0), 1);
	EXPECT_EQ(v, 1024);

	// Attribute records of a multi-view property report the views.
	ZELOPROP_ATTR attr = {};
	attr.iProp = ID_EXPOSURETIME;
	EXPECT_EQ(view.propertyattr(&attr, sizeof attr, 0), 88);
	EXPECT_EQ(attr.nMaxView, 2);
}

TEST_F(engineTest, WritesForAllViewsRecordTheUserValueOnEveryCopy)
{
	view.make_multiview(SLOT_EXPOSURETIME, 2, 0);
	open();
	ASSERT_EQ(view.set_propertyvalue(ID_EXPOSURETIME, 0.5, 0, 0), 1);
	for (int v = 0; v <= 2; v++)
		EXPECT_EQ(view.viewcopy(SLOT_EXPOSURETIME, v)->get_userset_lastvalue(), 0.5) << "view " << v;
	ASSERT_EQ(view.set_propertyvalue(ID_EXPOSURETIME | 0x1000000, 0.25, 0, 0), 1);
	EXPECT_EQ(view.viewcopy(SLOT_EXPOSURETIME, 1)->get_userset_lastvalue(), 0.25);
	EXPECT_EQ(view.viewcopy(SLOT_EXPOSURETIME, 2)->get_userset_lastvalue(), 0.5);
	EXPECT_EQ(view.work(SLOT_EXPOSURETIME)->get_userset_lastvalue(), 0.25);
	// Internal writes record nothing.
	ASSERT_EQ(view.set_propertyvalue(ID_EXPOSURETIME, 0.75, 0, 1), 1);
	EXPECT_EQ(view.work(SLOT_EXPOSURETIME)->get_userset_lastvalue(), 0.25);
	EXPECT_EQ(view.viewcopy(SLOT_EXPOSURETIME, 0)->get_userset_lastvalue(), 0.5);
}

// TRANSFER INFO LOST COUNT owns the id 0x410B11 beside FRAME COUNT 0x410B10:
// each id reaches its own row, and the enumeration passes each once.
TEST_F(engineTest, RowsOwningLowBitsAreReachedByTheirOwnId)
{
	const int ID_FRAMECOUNT = 0x410B10, ID_LOSTCOUNT = 0x410B11;
	view.expose_range(6677, 0, 1000, 1, 40); // FRAME COUNT
	view.expose_range(6678, 0, 1000, 1, 2);  // LOST COUNT
	open();
	double v = 0;
	ASSERT_EQ(view.get_propertyvalue(ID_LOSTCOUNT, v, 0, 0), 1);
	EXPECT_EQ(v, 2);
	ASSERT_EQ(view.get_propertyvalue(ID_FRAMECOUNT, v, 0, 0), 1);
	EXPECT_EQ(v, 40);
	VIEWERR err = 0;
	EXPECT_EQ(view.find_property(err, ID_LOSTCOUNT, 0, 0, 0), view.base(6678));
	EXPECT_EQ(view.find_property(err, ID_FRAMECOUNT, 0, 0, 0), view.base(6677));
	// The low bits of an id whose row does not own them stay a channel.
	EXPECT_EQ(view.find_property(err, ID_EXPOSURETIME | 1, 0, 0, 0), view.base(SLOT_EXPOSURETIME));

	std::vector<int> ids;
	int id = 0, next = 0;
	while (ids.size() < 100 && view.getnextpropertyid(id, next, 0, 0) == 1) {
		ids.push_back(next);
		id = next;
	}
	EXPECT_EQ(std::count(ids.begin(), ids.end(), ID_FRAMECOUNT), 1);
	EXPECT_EQ(std::count(ids.begin(), ids.end(), ID_LOSTCOUNT), 1);
	EXPECT_LT(ids.size(), 100u) << "the enumeration does not end";
	EXPECT_EQ(view.getnextpropertyid(ID_LOSTCOUNT, next, (int)0xFF000000, 0), 1);
	EXPECT_EQ(next, ID_FRAMECOUNT);
}

TEST_F(engineTest, EnumerationWalksSlotOrderAndSkipsWhatItMust)
{
	view.expose(SLOT_DIAGNOSTIC_COUNT);
	view.expose(1753); // SELECTED LINES VPOS[255], an array element
	view.work(1753)->set_attribute2(0x4000000, 0);
	view.expose(4063)->set_invisible(1); // SUBUNIT IMAGEWIDTH, hidden
	view.set_propertyapilevel(400);
	open();

	std::vector<int> ids;
	int id = 0, next = 0;
	while (view.getnextpropertyid(id, next, 0, 0) == 1) {
		ids.push_back(next);
		id = next;
	}
	// Slot order: READOUT SPEED 15, TRIGGER SOURCE 45, EXPOSURE TIME 97, BINNING 1462.
	EXPECT_EQ(ids, (std::vector<int>{ ID_READOUTSPEED, ID_TRIGGERSOURCE, ID_EXPOSURETIME, ID_BINNING }));

	// Backwards from the last one, and array elements on request.
	EXPECT_EQ(view.getnextpropertyid(ID_BINNING, next, (int)0xFF000000, 0), 1);
	EXPECT_EQ(next, ID_EXPOSURETIME);
	EXPECT_EQ(view.getnextpropertyid(ID_BINNING, next, 0x01000004, 0), 1);
	EXPECT_EQ(next, 0x441FF0);

	// The diagnostic group enumerates from its own start id.
	EXPECT_EQ(view.getnextpropertyid(0xA00000, next, 0, 0), 1);
	EXPECT_EQ(next, 0xA00010);
	EXPECT_EQ(view.getnextpropertyid(0xA00010, next, 0, 0), ZELOERR_NOPROPERTY);

	// Updated and volatile walks.
	view.work(SLOT_EXPOSURETIME)->set_value(0.02);
	EXPECT_EQ(view.getnextpropertyid(0, next, 1, 0), 1);
	EXPECT_EQ(next, ID_EXPOSURETIME);
	VIEWERR err = 0;
	EXPECT_EQ(view.find_property(err, ID_READOUTSPEED, 0x02000000, 0, 0), nullptr);
	EXPECT_EQ(err, ZELOERR_NOPROPERTY);
	EXPECT_EQ(view.find_property(err, ID_READOUTSPEED, 0x00000008, 0, 0), nullptr);
	EXPECT_EQ(err, ZELOERR_INVALIDPROPERTYID);
	EXPECT_EQ(view.find_property(err, ID_READOUTSPEED, 0x02000008, 0, 0), nullptr);
	EXPECT_EQ(err, ZELOERR_INVALIDPARAM);
}

TEST_F(engineTest, LevelAboveTheViewsHidesAPropertyFromPublicCalls)
{
	view.expose(4202); // IMAGE CAMERA STAMP, level 400
	open();
	double v = 0;
	EXPECT_EQ(view.get_propertyvalue(0x420300, v, 0, 0), ZELOERR_INVALIDPROPERTYID);
	EXPECT_EQ(view.get_propertyvalue(0x420300, v, 0, 1), 1);
	view.set_propertyapilevel(400);
	EXPECT_EQ(view.get_propertyvalue(0x420300, v, 0, 0), 1);
}

TEST_F(engineTest, NameCopyIsBoundedByTheCallersBuffer)
{
	open();
	char buf[16];
	memset(buf, '#', sizeof buf);
	_ZELOPARAM_PROPERTYNAME q = { ID_EXPOSURETIME, 0, buf, 5 };
	EXPECT_EQ(view.propertyname(&q, sizeof q, 0), 1);
	EXPECT_STREQ(buf, "EXPO");
	EXPECT_EQ(buf[5], '#');

	q.textbytes = (int32_t)sizeof buf;
	EXPECT_EQ(view.propertyname(&q, sizeof q, 0), 1);
	EXPECT_STREQ(buf, "EXPOSURE TIME");

	q.reserved = 1;
	EXPECT_EQ(view.propertyname(&q, sizeof q, 0), ZELOERR_INVALIDPARAM);
	q.reserved = 0;
	q.iProp = 0x100120;
	EXPECT_EQ(view.propertyname(&q, sizeof q, 0), ZELOERR_INVALIDPROPERTYID);
}

TEST_F(engineTest, ValueTextsAndUpdateBits)
{
	open();
	double value = 2;
	char buf[32] = "";
	_ZELOPARAM_PROPERTYVALUETEXT q = { ID_TRIGGERSOURCE, 0, &value, 8, buf, (int32_t)sizeof buf };
	EXPECT_EQ(view.propertyvaluetext(&q, sizeof q, 0), 1);
	EXPECT_STREQ(buf, "EXTERNAL");

	view.set_updatemasks(0x100, 0x200, 0x400, 0x800, 0x1000);
	struct {
		int id;
		double value;
		uint32_t bits;
	} cases[] = {
		{ ID_TRIGGERSOURCE, 2, 0x30 },
		{ ID_EXPOSURETIME, 0.02, 0x10 },
		{ ID_READOUTSPEED, 3, 0x100 },
		{ ID_BINNING, 2, 0x483 },
	};
	for (const auto &c : cases) {
		uint32_t bits = 0xFFFF;
		ASSERT_EQ(view.set_propertyvalue(c.id, c.value, 0, 0), 1);
		EXPECT_EQ(view.queryupdate(bits, 0), 1);
		EXPECT_EQ(bits, c.bits) << std::hex << c.id;
		EXPECT_EQ(view.queryupdate(bits, 0), 1);
		EXPECT_EQ(bits, 0u);
	}
}

// The old interface's update bits of a write follow the property and, for
// some, the state of another: a sensor-mode height counts only while
// effective, a single binning axis only with independent binning, a
// sub-array window only with the sub-array on; of an array family only
// element 0 counts.
TEST(updateBitsTest, BitsFollowThePropertyAndItsCondition)
{
	const int MASK_BINNING = 0x400, MASK_H = 0x800, MASK_V = 0x1000;
	struct {
		const char *name;
		int slot, id;
		bool on; // effective, BINNING INDEPENDENT ON or SUBARRAY MODE ON
		uint32_t bits;
	} cases[] = {
		{ "trigger polarity", 50, 0x100220, false, 0x20 },
		{ "slit height, not effective", 1, 0x400220, false, 0 },
		{ "slit height, effective", 1, 0x400220, true, 0x80 },
		{ "frame bundle number", 4188, 0x421020, false, 0x80 },
		{ "output data orientation", 23, 0x400420, false, 0x02 },
		{ "horizontal binning, joint binning", 1464, 0x401130, false, 0 },
		{ "horizontal binning, independent binning", 1464, 0x401130, true, MASK_BINNING | 0x83 },
		{ "sub-array hpos, sub-array off", 1466, 0x402110, false, 0 },
		{ "sub-array hpos, sub-array on", 1466, 0x402110, true, MASK_H | 0x82 },
		{ "sub-array vsize, sub-array on", 1469, 0x402140, true, MASK_V | 0x82 },
		{ "digital binning", 1471, 0x402170, false, MASK_H | MASK_V | 0x82 },
		{ "defect correct hpos, element 0", 947, 0x471000, false, MASK_H | MASK_V | 0x82 },
		{ "defect correct hpos, element 1", 948, 0x471010, false, 0 },
		{ "colour type", 21, 0x420120, false, 0x84 },
		{ "image pixel type", 4201, 0x420270, false, 0xC4 },
		{ "bit depth alignment", 4205, 0x420260, false, 0x40 },
		{ "trigger times", 52, 0x100240, false, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		testview v;
		v.enable_properties();
		v.set_updatemasks(0x100, 0x200, MASK_BINNING, MASK_H, MASK_V);
		v.expose_modes(1463, { 1, 2 }, c.on ? 2 : 1); // BINNING INDEPENDENT
		v.expose_modes(1470, { 1, 2 }, c.on ? 2 : 1); // SUBARRAY MODE
		v.expose_range(c.slot, 0, 100, 1, 1)->set_effective(c.on);
		ASSERT_EQ(v.setup_default_propertyvalues(), 1);
		uint32_t bits = 0xFFFF;
		ASSERT_EQ(v.set_propertyvalue(c.id, 5, 0, 1), 1);
		EXPECT_EQ(v.queryupdate(bits, 0), 1);
		EXPECT_EQ(bits, c.bits);
	}
}

} // namespace

namespace {

TEST_F(engineTest, ElementExposedAloneIsShownUnderItsFamilyName)
{
	view.expose(1498); // SELECTED LINES VPOS[0]
	view.expose(1754); // SELECTED LINES VSIZE[0], kept as an array element
	view.work(1754)->set_attribute2(0x4000000, 0);
	open();
	EXPECT_STREQ(view.base(1498)->get_name(), "SELECTED LINES VPOS");
	EXPECT_EQ(view.base(1498)->get_arraybase(), 0);
	EXPECT_STREQ(view.base(1754)->get_name(), "SELECTED LINES VSIZE[0]");
	EXPECT_EQ(view.base(1754)->get_arraybase(), 0x442000);
}

TEST_F(engineTest, DefaultsAndRelatedUserValues)
{
	zelo_property *rate = view.expose_range(4182, 1, 1000, 1, 100); // INTERNAL LINE RATE
	zelo_property *speed = view.expose_range(4183, 0, 10, 0.001, 5); // INTERNAL LINE SPEED
	zelo_property *interval = view.expose_range(4184, 0.001, 1, 0.001, 0.01); // INTERNAL LINE INTERVAL
	open();
	EXPECT_EQ(view.update_relatedprop_userset_lastvalue(0x403830), 1);
	EXPECT_EQ(rate->get_userset_lastvalue(), 0);
	EXPECT_EQ(speed->get_userset_lastvalue(), 5);
	EXPECT_EQ(interval->get_userset_lastvalue(), 0.01);
	EXPECT_EQ(view.update_relatedprop_userset_lastvalue(ID_EXPOSURETIME), 1);

	// The first default also becomes the value; a later one only the default.
	zelo_property *exposure = view.work(SLOT_EXPOSURETIME);
	view.set_property_defaultvalue(exposure, 0.1);
	EXPECT_EQ(exposure->get_value(), 0.1);
	EXPECT_EQ(exposure->get_userset_lastvalue(), 0.1);
	view.set_property_defaultvalue(exposure, 0.2);
	EXPECT_EQ(exposure->get_value(), 0.1);
	EXPECT_EQ(exposure->get_valuedefault(), 0.2);

	EXPECT_EQ(view.get_safe_propertyvalue(nullptr, 7), 7);
	EXPECT_EQ(view.get_safe_propertyvalue(view.work(4185), 7), 7); // not readable
	EXPECT_EQ(view.get_safe_propertyvalue(exposure, 7), 0.1);
}

TEST_F(engineTest, ReplacedPropertyIsFoundInBothArrays)
{
	zelo_property *old = view.work(SLOT_BINNING);
	zelo_property *replacement = view.new_zelo_property(old);
	ASSERT_EQ(view.replace_zelo_property(old, replacement), 1);
	EXPECT_EQ(view.base(SLOT_BINNING), replacement);
	EXPECT_EQ(view.work(SLOT_BINNING), replacement);
	open();
	double v = 0;
	EXPECT_EQ(view.get_propertyvalue(ID_BINNING, v, 0, 0), 1);
	EXPECT_EQ(v, 1);
	zelo_property stranger;
	EXPECT_EQ(view.replace_zelo_property(&stranger, replacement), 0);
}

TEST_F(engineTest, SeparatedChannelsReadTheirOwnCopies)
{
	zelo_property *hsize = view.expose_range(SLOT_SUBARRAY_HSIZE, 4, 2048, 4, 2048);
	ASSERT_EQ(view.initialize_separatedchannelproperty(hsize, 2), 1);
	EXPECT_EQ(view.initialize_separatedchannelproperty(view.work(SLOT_BINNING), 2), 0);
	int channel = 2;
	zelo_property *copy = view.get_targetproperty(hsize, channel);
	ASSERT_NE(copy, hsize);
	EXPECT_EQ(channel, 0);
	copy->set_value(640);
	open();

	double v = 0;
	EXPECT_EQ(view.get_propertyvalue(0x402122, v, 0, 0), 1);
	EXPECT_EQ(v, 640);
	EXPECT_EQ(view.get_propertyvalue(0x402121, v, 0, 0), 1);
	EXPECT_EQ(v, 2048);
	channel = 3; // beyond the copies: the property itself
	EXPECT_EQ(view.get_targetproperty(hsize, channel), hsize);
}

} // namespace

namespace {

// The entries that take an id's channel, each answering its code.
struct channelcall {
	const char *name;
	std::function<int(testview &, int id)> call;
};

const channelcall channelcalls[] = {
	{ "get",
	  [](testview &v, int id) {
		  double x = -1;
		  const int r = v.get_propertyvalue(id, x, 0, 0);
		  if (r < 0)
			  EXPECT_EQ(x, -1);
		  return r;
	  } },
	{ "set", [](testview &v, int id) { return v.set_propertyvalue(id, 0.5, 0, 0); } },
	{ "set nearest", [](testview &v, int id) { return v.set_propertyvalue(id, 0.5, (int)0x80000000, 0); } },
	{ "internal set", [](testview &v, int id) { return v.set_propertyvalue(id, 0.5, 0, 1); } },
	{ "setget",
	  [](testview &v, int id) {
		  double x = 0.5;
		  const int r = v.setget_propertyvalue(id, x, 0, 0);
		  if (r < 0)
			  EXPECT_EQ(x, 0.5);
		  return r;
	  } },
	{ "attributes",
	  [](testview &v, int id) {
		  ZELOPROP_ATTR attr = {};
		  attr.size = sizeof attr;
		  attr.iProp = id;
		  return v.propertyattr(&attr, sizeof attr, 0);
	  } },
};

} // namespace

// A channel the property does not have holds no value: every entry that
// takes the id's channel refuses it before anything is inquired, written or
// kept, for a property of two channels (value and ratio), properties
// without channels and one whose channels are separated copies; the
// property's own channels still answer.
TEST_F(engineTest, ChannelsPastThePropertysAreRefused)
{
	zelo_property *exposure = view.work(SLOT_EXPOSURETIME);
	exposure->support_channel(2);
	exposure->add_attribute(0x80000); // volatile: a read or write inquires first
	exposure->set_value(0.02, 1);
	exposure->set_value(0.03, 2);
	zelo_property *hsize = view.expose_range(SLOT_SUBARRAY_HSIZE, 4, 2048, 4, 2048);
	ASSERT_EQ(view.initialize_separatedchannelproperty(hsize, 2), 1);
	open();

	const int ratio = (int)0x80000000;
	for (int id : { ID_EXPOSURETIME | 3, ID_EXPOSURETIME | 0xF, ratio | ID_EXPOSURETIME | 3, ID_TRIGGERSOURCE | 1,
			ID_READOUTSPEED | 2, 0x402123 }) {
		for (const channelcall &call : channelcalls) {
			SCOPED_TRACE(testing::Message() << call.name << " of 0x" << std::hex << id);
			view.written.clear();
			view.inquiries = 0;
			EXPECT_EQ(call.call(view, id), (int)ZELOERR_INVALIDCHANNEL);
			EXPECT_TRUE(view.written.empty());
			EXPECT_EQ(view.inquiries, 0);
		}
	}
	EXPECT_EQ(exposure->get_value(1), 0.02);
	EXPECT_EQ(exposure->get_value(2), 0.03);
	EXPECT_EQ(exposure->get_ratio(1), 1);
	EXPECT_EQ(view.work(SLOT_TRIGGERSOURCE)->get_value(), 1);
	EXPECT_EQ(view.work(SLOT_READOUTSPEED)->get_value(), 2);
	EXPECT_EQ(hsize->get_value(), 2048);

	for (int id : { ID_EXPOSURETIME | 2, ratio | ID_EXPOSURETIME | 1, 0x402122, (int)ID_TRIGGERSOURCE }) {
		for (const channelcall &call : channelcalls) {
			SCOPED_TRACE(testing::Message() << call.name << " of 0x" << std::hex << id);
			EXPECT_NE(call.call(view, id), (int)ZELOERR_INVALIDCHANNEL);
		}
	}
	EXPECT_EQ(exposure->get_value(2), 0.5);
}
