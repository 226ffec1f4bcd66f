// The TAVO view's output-trigger and master-pulse groups over the simulated
// camera: the kind texts of the single and per-channel forms, the delay an
// HSYNC-sourced output can take, the active edge, the pulse generator's
// interval counts and its deferred writes, and the grids of one point.
#include "timingcamera.h"

using tavotest::timingcamera;

namespace {

enum : uint32_t {
	KIND0 = 0x1C0160,
	ACTIVE0 = 0x1C0130,
	DELAY0 = 0x1C0140,
	UP = 0x01000000,
	DOWN = 0xFF000000,
	NEAREST = 0x80000000,
};

zelo_property *element(timingcamera &c, uint32_t first, int channel)
{
	zelo_property *p = c.view->array_property((int)first, channel);
	EXPECT_TRUE(p != nullptr);
	return p;
}

} // namespace

TEST(tavooutputtrigger, kind_letters_and_channel_texts)
{
	struct row {
		const char *name;
		bool perchannel;
		int channel;	// 0-based
		int kind;
		std::string text;
	} rows[] = {
		{ "programmable, single form", false, 1, 3, "OSS P" },
		{ "programmable, channel 2", true, 1, 3, "OSS P2/2" },
		{ "exposure, channel 1", true, 0, 2, "OSS E/1" },
		{ "trigger ready, single form", false, 0, 4, "OSS R" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		if (r.perchannel) {
			t.OSS.set_support(0);
			t.OSS_ch.set_channel_count(2);
			t.OSS_ch.support();
			t.OSS_ch.append_support_text("L", "E", "P1", "P2", "R", "H", nullptr);
		} else {
			timingcamera::letters(t.OSS, "LEPRH", 'L');
		}
		zelo_property *kind = c.writable(element(c, KIND0, r.channel), { 1, 2, 3, 4, 5 }, 1);
		EXPECT_EQ(c.view->set_propertyvalue_outputtrigger(kind, r.kind), 1);
		EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ r.text }));
		EXPECT_EQ(kind->get_value(0), r.kind);
	}
}

TEST(tavooutputtrigger, delay_under_the_line_interval_for_hsync_outputs)
{
	struct row {
		double delay, line, period, min, max, step, result;
	} rows[] = {
		{ 9e-6, 10e-6, 2e-6, 0, 1e-3, 1e-6, 7e-6 },	// 8 us lies on a step: one lower
		{ 9e-6, 10.5e-6, 2e-6, 0, 1e-3, 1e-6, 8e-6 },	// 8.5 us: the step below it
		{ 5.5e-6, 10e-6, 2e-6, 0, 1e-3, 1e-6, 5e-6 },	// room enough: down to the step
		{ 0, 10e-6, 2e-6, 3e-6, 1e-3, 1e-6, 3e-6 },	// at least the minimum
		{ 9e-6, 1e-6, 2e-6, 0, 1e-3, 1e-6, 0 },	// no room: the least delay
	};
	for (const row &r : rows) {
		EXPECT_NEAR(viewtavo::calc_outputtrigger_delay_on_enable_hsync(r.delay, r.line, r.period, r.min, r.max,
									       r.step),
			    r.result, 1e-12)
			<< r.delay << " " << r.line;
	}
}

TEST(tavooutputtrigger, the_active_edge_is_never_written_and_reads_edge)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.OTD.support_range(0, 1, 1e-6);
	c.view->mark_opened();
	c.view->update_properties_outputtrigger(t, TAVOGROUP_OUTPUTTRIGGER, TAVOGROUP_OUTPUTTRIGGER);
	zelo_property *active = element(c, ACTIVE0, 0);
	EXPECT_EQ(c.view->set_propertyvalue_outputtrigger(active, 1), ZELOERR_INVALIDPROPERTYID);
	EXPECT_EQ(active->get_value(0), 1);
	EXPECT_TRUE(active->get_attribute() & ZPROP_ATTR_READABLE);
	EXPECT_FALSE(active->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_TRUE(c.sim().texts().empty());
}

TEST(tavooutputtrigger, delay_grid_queries)
{
	struct row {
		const char *name;
		double step;
		double asked;
		uint32_t option;
		int result;
		double answer;
	} rows[] = {
		{ "rounded up", 1e-6, 2.3e-6, 0, 1, 3e-6 },
		{ "nearest", 1e-6, 2.3e-6, NEAREST, 1, 2e-6 },
		{ "a step down", 1e-6, 2.3e-6, DOWN, 1, 2e-6 },
		{ "a step up", 1e-6, 2.3e-6, UP, 1, 4e-6 },
		{ "a step up at the top", 1e-6, 10e-6, UP, ZELOERR_OUTOFRANGE, 10e-6 },
		{ "one point", 0, 5e-6, 0, 1, 0 },
		{ "a step on one point", 0, 5e-6, UP, ZELOERR_OUTOFRANGE, 5e-6 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		zelo_property *delay = element(c, DELAY0, 0);
		delay->set_attribute(0x830000 | ZPROP_TYPE_REAL);
		delay->support_range(0, 10e-6, r.step);
		double v = r.asked;
		EXPECT_EQ(c.view->on_query_propertyvalue(delay, v, (int)r.option), r.result);
		EXPECT_NEAR(v, r.answer, 1e-15);
	}
}

TEST(tavomasterpulse, interval_counts_of_both_forms)
{
	struct row {
		const char *name;
		bool clockform;
		double value;
		std::string text;
	} rows[] = {
		{ "clock counts round up", true, 0.0010004, "PGI 1001" },
		{ "a hundredth of a microsecond is no more", false, 0.00100001, "PGI 1000" },
		{ "a tenth is", false, 0.0010001, "PGI 1001" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.baseclock = 1e6;
		if (r.clockform)
			t.PGI2.support_range(1, 10000000, 1, 1);
		else
			t.PGI.support_range(1, 10000000, 1, 1);
		zelo_property *interval = c.prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
		interval->set_attribute(0x830000 | ZPROP_TYPE_REAL);
		EXPECT_EQ(c.view->set_propertyvalue_masterpulse(interval, r.value), 1);
		EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ r.text }));
		EXPECT_EQ(interval->get_value(0), r.value);
	}
}

TEST(tavomasterpulse, deferred_while_the_view_handles_the_internal_trigger)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.baseclock = 1e6;
	t.PGI2.support_range(1, 10000000, 1, 1);
	timingcamera::letters(t.ESC, "BIP", 'P');
	c.writable(c.prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING), { 1, 2 }, 1);
	c.writable(c.prop(ZELO_IDPROP_TRIGGERSOURCE), { 1, 2, 4 }, 1);
	zelo_property *interval = c.prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
	interval->set_attribute(0x830000 | ZPROP_TYPE_REAL);
	EXPECT_EQ(c.view->set_propertyvalue_masterpulse(interval, 0.002), 1);
	EXPECT_TRUE(c.sim().texts().empty());
	EXPECT_EQ(interval->get_value(0), 0.002);
	// Under the master pulse itself the interval goes out.
	c.prop(ZELO_IDPROP_TRIGGERSOURCE)->set_value(4);
	EXPECT_EQ(c.view->set_propertyvalue_masterpulse(interval, 0.003), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "PGI 3000" }));
	// The control is not this view's.
	zelo_property *control = c.writable(c.prop(ZELO_IDPROP_MASTERPULSECONTROL), { 1, 2, 3 }, 1);
	EXPECT_EQ(c.view->set_propertyvalue_masterpulse(control, 2), ZELOERR_NOTIMPLEMENT);
}

TEST(tavomasterpulse, interval_grid_queries)
{
	struct row {
		const char *name;
		int step;
		double asked;
		uint32_t option;
		int result;
		double answer;
	} rows[] = {
		{ "rounded up", 10, 0.0010004, 0, 1, 0.00101 },
		{ "nearest", 10, 0.0010004, NEAREST, 1, 0.001 },
		{ "a step up", 10, 0.001, UP, 1, 0.00101 },
		{ "a step down at the bottom", 10, 0.00001, DOWN, ZELOERR_OUTOFRANGE, 0.00001 },
		{ "one point", 0, 0.5, 0, 1, 0.00001 },
		{ "a step on one point", 0, 0.5, UP, ZELOERR_OUTOFRANGE, 0.5 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		c.t().baseclock = 1e6;
		c.t().PGI2.support_range(10, 10000000, r.step, 10);
		double v = r.asked;
		EXPECT_EQ(c.view->on_query_propertyvalue_masterpulseinterval(v, (int)r.option), r.result);
		EXPECT_NEAR(v, r.answer, 1e-12);
	}
}
