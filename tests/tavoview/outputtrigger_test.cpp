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

// The pulse generator's interval in one form, on a line clock of 1 MHz:
// clock counts, else microseconds, from `min` to `max` in `step`s.
void pgi_form(timingcamera &c, bool clockform, int min, int max, int step)
{
	TAVO_COMMAND &t = c.t();
	t.baseclock = 1e6;
	(clockform ? t.PGI2 : t.PGI).support_range(min, max, step, min);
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

// A value on the grid as written in decimal is taken as it is, and the
// ends are the range's own values, whatever the error of a sum of steps: 1 ms
// on a grid of 1 us from 1 us stays 1 ms (it became 1.001 ms), and 10 s stays
// 10 s.
TEST(tavooutputtrigger, a_value_on_the_grid_is_taken_as_it_is)
{
	struct row {
		const char *name;
		double asked;
		uint32_t option;
		double answer;
	} rows[] = {
		{ "a grid point", 0.001, 0, 0.001 },
		{ "a grid point, nearest", 0.001, NEAREST, 0.001 },
		{ "the maximum", 10, 0, 10 },
		{ "above the maximum", 11, 0, 10 },
		{ "nearest above the maximum", 11, NEAREST, 10 },
		{ "below the minimum", -1, 0, 1e-6 },
		{ "between two grid points", 0.0012345, 0, 0.001235 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		// The delay's grid; the period's query is the same routine.
		zelo_property *delay = element(c, DELAY0, 0);
		delay->set_attribute(0x830000 | ZPROP_TYPE_REAL);
		delay->support_range(1e-6, 10, 1e-6);
		double v = r.asked;
		EXPECT_EQ(c.view->on_query_propertyvalue(delay, v, (int)r.option), 1);
		if (r.answer == 0.001235) {
			EXPECT_NEAR(v, r.answer, 1e-15);
		} else {
			EXPECT_EQ(v, r.answer);
		}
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
		{ "a whole count stays whole", true, 123e-6, "PGI 123" },	// 123.00000000000001 in doubles
		{ "a hundredth of a microsecond is no more", false, 0.00100001, "PGI 1000" },
		{ "a tenth is", false, 0.0010001, "PGI 1001" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		pgi_form(c, r.clockform, 1, 10000000, 1);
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

TEST(tavomasterpulse, the_nearest_interval_is_judged_on_the_count_sent)
{
	// A grid of 10 to 1000 in steps of 10, in microseconds or in counts of
	// a 1 MHz line clock. The asked interval is first made the count a
	// write would send (microseconds down unless more than a hundredth is
	// left, counts up); the nearer grid value to that count is the answer,
	// a tie the lower.
	struct row {
		const char *name;
		bool clockform;
		double asked_us;
		double answer_us;
	} rows[] = {
		{ "a hundredth short of a half step", false, 25.005, 20 },
		{ "just above a half step", false, 25.02, 30 },
		{ "just below a half step", false, 24.99, 20 },
		{ "a tie near the bottom", false, 15.008, 10 },
		{ "a tie near the top", false, 995.005, 990 },
		{ "on the grid", false, 20, 20 },
		{ "on the grid, above", false, 30, 30 },
		{ "below the range", false, 3, 10 },
		{ "the minimum", false, 10, 10 },
		{ "the maximum", false, 1000, 1000 },
		{ "above the range", false, 2000, 1000 },
		{ "a whole count within the tolerance", true, 25.0000005, 20 },
		{ "counts rounded up past the half step", true, 25.1, 30 },
		{ "counts rounded up to the half step", true, 24.1, 20 },
		{ "counts on the grid", true, 40, 40 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		pgi_form(c, r.clockform, 10, 1000, 10);
		double v = r.asked_us * 1e-6;
		EXPECT_EQ(c.view->on_query_propertyvalue_masterpulseinterval(v, (int)NEAREST), 1);
		EXPECT_NEAR(v, r.answer_us * 1e-6, 1e-12);
	}
}

namespace {

enum : uint32_t {
	SOURCE0 = 0x1C0110,
	POLARITY0 = 0x1C0120,
	PERIOD0 = 0x1C0150,
	BASESENSOR0 = 0x1C0170,
};

// Three connectors set by per-channel texts, as the light-sheet cameras
// have them: channel 1 programmable from HSYNC, 2 on the exposure of view
// 1, 3 low; lines of 10 us.
void threechannels(timingcamera &c)
{
	TAVO_COMMAND &t = c.t();
	t.OSS.set_support(0);
	t.OSS_ch.set_channel_count(3);
	t.OSS_ch.support();
	t.OSS_ch.append_support_text("R", "P1", "P2", "P3", "E", "H", "L", nullptr);
	t.OTS_P_list.set_channel_count(3);
	t.OTS_P_list.support();
	t.OTS_P_list.append_support_text("RE", "VS", "HS", "T", nullptr);
	t.OSE_ch.set_channel_count(3);
	t.OSE_ch.support();
	t.OSE_ch.append_support_text("S", "L", "V1", "V2", nullptr);
	t.OTP_ch.set_channel_count(3);
	t.OTP_ch.support("NP");
	t.OTD_P.set_channel_count(3);
	t.OTD_P.support_range(0, 1e-3, 1e-6);
	t.OTW_P.set_channel_count(3);
	t.OTW_P.support_range(2e-6, 1e-3, 1e-6);
	const char *kinds[3] = { "P1", "E", "L" }, *sources[3] = { "HS", "RE", "RE" }, *sensors[3] = { "S", "V1", "S" };
	for (int ch = 1; ch <= 3; ch++) {
		t.OSS_ch.set_target_channel(ch);
		t.OSS_ch.set_text(kinds[ch - 1]);
		t.OTS_P_list.set_target_channel(ch);
		t.OTS_P_list.set_text(sources[ch - 1]);
		t.OSE_ch.set_target_channel(ch);
		t.OSE_ch.set_text(sensors[ch - 1]);
		t.OTP_ch.set_target_channel(ch);
		t.OTP_ch.set_value(ch == 2 ? 'P' : 'N');
		t.OTD_P.set_target_channel(ch);
		t.OTD_P.set_value(ch * 1e-6);
	}
	t.baseclock = 1e6;
	timingcamera::counts(t.HLN, 1, 100000, 10);
	timingcamera::letters(t.AMD, "NIL", 'L');
	c.view->mark_opened();
}

bool effective(timingcamera &c, uint32_t first, int channel)
{
	return (element(c, first, channel)->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0;
}

} // namespace

TEST(tavooutputtrigger, refresh_of_per_channel_connectors)
{
	timingcamera c;
	ASSERT_TRUE(c.owner);
	threechannels(c);
	TAVO_COMMAND &t = c.t();
	c.view->update_properties_outputtrigger(t, TAVOGROUP_OUTPUTTRIGGER, TAVOGROUP_OUTPUTTRIGGER);
	zelo_property *count = c.prop(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR);
	EXPECT_EQ(count->get_value(0), 3);
	EXPECT_FALSE(count->get_attribute() & ZPROP_ATTR_WRITABLE);

	struct row {
		int channel;
		double kind, source, polarity, delay, sensor;
		bool sourceeffective, polarityeffective, sensoreffective;
	} rows[] = {
		{ 0, 3, 4, 1, 1e-6, 16, true, true, false },	// programmable from HSYNC
		{ 1, 2, 2, 2, 2e-6, 1, false, true, true },	// the exposure of view 1
		{ 2, 1, 2, 1, 3e-6, 16, false, false, false },	// low
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.channel);
		zelo_property *kind = element(c, KIND0, r.channel);
		EXPECT_EQ(kind->get_value(0), r.kind);
		EXPECT_EQ(std::vector<int>(kind->get_supportlist(), kind->get_supportlist() + kind->get_supportcount()),
			  std::vector<int>({ 1, 2, 3, 4, 5 }));
		EXPECT_EQ(element(c, SOURCE0, r.channel)->get_value(0), r.source);
		EXPECT_EQ(element(c, POLARITY0, r.channel)->get_value(0), r.polarity);
		EXPECT_NEAR(element(c, DELAY0, r.channel)->get_value(0), r.delay, 1e-15);
		EXPECT_EQ(element(c, BASESENSOR0, r.channel)->get_value(0), r.sensor);
		EXPECT_EQ(effective(c, SOURCE0, r.channel), r.sourceeffective);
		EXPECT_EQ(effective(c, DELAY0, r.channel), r.sourceeffective);
		EXPECT_EQ(effective(c, PERIOD0, r.channel), r.sourceeffective);
		EXPECT_EQ(effective(c, POLARITY0, r.channel), r.polarityeffective);
		EXPECT_EQ(effective(c, BASESENSOR0, r.channel), r.sensoreffective);
	}
	// The HSYNC-sourced programmable output keeps its delay below a line
	// less the shortest period: 10 us - 2 us lies on a step, so 7 us.
	EXPECT_NEAR(element(c, DELAY0, 0)->get_valuemax(), 7e-6, 1e-12);
	EXPECT_NEAR(element(c, DELAY0, 1)->get_valuemax(), 1e-3, 1e-12);
	// The first channel is told apart from the others.
	EXPECT_NE(element(c, KIND0, 0)->get_attribute2(), element(c, KIND0, 1)->get_attribute2());

	// A model whose polarity counts on programmable outputs only.
	timingcamera d;
	ASSERT_TRUE(d.owner);
	threechannels(d);
	d.t().expo.polarity_programmable_only = 1;
	d.view->update_properties_outputtrigger(d.t(), TAVOGROUP_OUTPUTTRIGGER, TAVOGROUP_OUTPUTTRIGGER);
	EXPECT_TRUE(effective(d, POLARITY0, 0));
	EXPECT_FALSE(effective(d, POLARITY0, 1));
}

TEST(tavomasterpulse, refresh_of_the_pulse_generator)
{
	struct row {
		const char *name;
		bool opened;
		double source;	// TRIGGER SOURCE
		bool declared, effective;
	} rows[] = {
		{ "under the master pulse", true, 4, true, true },
		{ "under another source", true, 1, true, false },
		{ "before opening", false, 4, false, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		timingcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		timingcamera::letters(t.PMD, "NSB", 'B');
		timingcamera::letters(t.PSC, "BI", 'I');
		timingcamera::counts(t.PGI, 10, 10000000, 2000);
		timingcamera::counts(t.PGN, 1, 10000, 5);
		t.baseclock = 0;	// no clock: PGI counts microseconds
		c.writable(c.prop(ZELO_IDPROP_TRIGGERSOURCE), { 1, 2, 3, 4 }, r.source);
		if (r.opened)
			c.view->mark_opened();
		c.view->update_properties_masterpulse(t, TAVOGROUP_MASTERPULSE, TAVOGROUP_MASTERPULSE);
		zelo_property *mode = c.prop(ZELO_IDPROP_MASTERPULSEMODE);
		zelo_property *source = c.prop(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
		zelo_property *interval = c.prop(ZELO_IDPROP_MASTERPULSEINTERVAL);
		zelo_property *burst = c.prop(ZELO_IDPROP_MASTERPULSEBURSTTIMES);
		EXPECT_EQ((mode->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.declared);
		if (!r.declared)
			continue;
		EXPECT_EQ(std::vector<int>(mode->get_supportlist(), mode->get_supportlist() + mode->get_supportcount()),
			  std::vector<int>({ 1, 2, 3 }));
		EXPECT_EQ(std::vector<int>(source->get_supportlist(), source->get_supportlist() + source->get_supportcount()),
			  std::vector<int>({ 1, 2 }));
		EXPECT_NEAR(interval->get_valuemin(), 1e-5, 1e-15);
		EXPECT_NEAR(interval->get_valuemax(), 10, 1e-9);
		EXPECT_EQ(mode->get_value(0), 3);
		EXPECT_EQ(source->get_value(0), 2);
		EXPECT_NEAR(interval->get_value(0), 0.002, 1e-12);
		EXPECT_EQ(burst->get_value(0), 5);
		for (zelo_property *p : { mode, source, interval, burst })
			EXPECT_EQ((p->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0, r.effective) << std::hex << p->get_id();
	}
}
