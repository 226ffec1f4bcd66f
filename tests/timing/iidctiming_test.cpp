/*
 * The IIDC timing formulas and the USB IIDC timing family: the K12852-22B
 * sums with their signed line clocks, the LUVARI x2 mode lists and
 * threshold groups, the Kelto 2.8 formulas, and the _timinginfo classes.
 */
#include <memory>

#include <gtest/gtest.h>

#include "_timinginfo_K30910_22.h"
#include "_timinginfo_K30910_22V250.h"
#include "_timinginfo_k30910_36.h"
#include "_timinginfo_k43896_03.h"
#include "_timinginfo_k43896_52.h"
#include "_timinginfo_k57813_01.h"
#include "iidctiming.h"
#include "timingtables.h"

namespace {

TEST(iidctiming, k12852_line_clocks_follow_the_fifth_field)
{
	const timingtable rows[] = {
		{0x08000000, 0, 0, 0, 0, 50000},  // does not expose: counts nothing here
		{0x04000000, 2, 0, 0, -1, 1471}, // h fewer clocks per line
		{0x04000000, 3, 0, 0, 1, 100},   // h more
		{0x04000000, 0, 1, -2, 0, 10},   // voffset lines, minus half the height
		{0x04000000, 0, 0, 0, 0, 999},   // no count at all: nothing
		{0x04200000, 7, 0, 0, 0, 1000},  // the end row ends the walk
		{0x04000000, 7, 0, 0, 0, 1000},
		{0, 0, 0, 0, 0, 0},
	};
	double t = get_framereadouttime_k12852_22b(rows, 5000000, 40, 20, 100);
	EXPECT_DOUBLE_EQ((2 * 1371 + 3 * 200 + (40 - 10) * 10) / 5e6, t);
	EXPECT_EQ(0, get_framereadouttime_k12852_22b(rows, 0, 40, 20, 100));
	EXPECT_EQ(0, get_framereadouttime_k12852_22b(nullptr, 5000000, 40, 20, 100));

	// The printed table of binning 1 at the fast clock.
	double printed = get_framereadouttime_k12852_22b(timingtable_K12852_22B_ssp1_spx1_hclk, 5000000, 10, 100, 100);
	EXPECT_DOUBLE_EQ((10 * 48 + 4 * 410 + 2 * 1371 + 100 * 1371 + (1024 - 10 - 100) * 48 + 1491) / 5e6, printed);
	// Its leading non-exposing row is the invalid period.
	EXPECT_DOUBLE_EQ(50000 / 5e6, get_invalidexposureperiod_k12852_22b(1, 1));
}

TEST(iidctiming, k12852_modes_without_values_or_binning)
{
	// Binning 3 has no tables.
	EXPECT_EQ(0, get_defaultexposuretime_k12852_22b(1, 3, 0, 100, 0, 1024));
	EXPECT_EQ(0, get_defaultexposuretime_k12852_22b(2, 3, 0, 100, 0, 1024));
	EXPECT_EQ(0, get_invalidexposureperiod_k12852_22b(1, 3));
	// The slow clock's table and the second speed's have no known values: not available.
	EXPECT_EQ(0, get_defaultexposuretime_k12852_22b(1, 1, 0, 100, 0, 1024));
	EXPECT_EQ(0, get_defaultexposuretime_k12852_22b(2, 1, 0, 100, 0, 1024));
	EXPECT_EQ(0, get_invalidexposureperiod_k12852_22b(2, 1));
}

TEST(iidctiming, luvarix2_mode_lists_by_height_and_model)
{
	struct model_case
	{
		int height;
		const char *model;
		const luvarix2_vmode *list;
	} cases[] = {
		{1024, "K1369-55B", k1369_55b_vmode},
		{1024, "K1369-5#B", k1369_55b_vmode},
		{1024, "K1369*", k1369_55b_vmode},
		{1024, "K1369-5?B", k1369_55b_vmode},
		{1024, "K1369-24B", k1369_24b_vmode},
		{1024, "K1369-55BX", k1369_24b_vmode},
		{1024, "K1369-55", k1369_24b_vmode},
		{1024, "K1369-#5B", k1369_55b_vmode},
		{1024, "K1369-5#", k1369_24b_vmode},  // ends before "K1369-55B" does
		{1024, "K1369-55#", k1369_24b_vmode}, // '#' is a digit, not 'B'
		// Unlike the TAVO model patterns, a '?' finds no character past the end.
		{1024, "K1369-55B?", k1369_24b_vmode},
		{1024, nullptr, k1369_24b_vmode},
		{512, "K1369-55B", k1369_23b_vmode},
	};
	for (const model_case &c : cases)
		EXPECT_EQ(c.list, luvarix2_vmodetable(c.height, c.model)) << c.height << (c.model ? c.model : "(null)");

	// The lists hold 30, 18 and 12 modes; the 55B reads speeds 2 and 3 alike.
	struct list_case
	{
		const luvarix2_vmode *list;
		int modes;
	} lists[] = {{k1369_23b_vmode, 30}, {k1369_24b_vmode, 18}, {k1369_55b_vmode, 12}};
	for (const list_case &l : lists) {
		int n = 0;
		for (const luvarix2_vmode *m = l.list; m->table; ++m)
			++n;
		EXPECT_EQ(l.modes, n);
	}
	const timingtable *speed2 = nullptr, *speed3 = nullptr;
	for (const luvarix2_vmode *m = k1369_55b_vmode; m->table; ++m) {
		if (m->key1 == 1 && m->key3 == 1 && m->key2 == 2)
			speed2 = m->table;
		if (m->key1 == 1 && m->key3 == 1 && m->key2 == 3)
			speed3 = m->table;
	}
	EXPECT_NE(nullptr, speed2);
	EXPECT_EQ(speed2, speed3);
	// A mode not in the list, and every mode of the lists (no known values), give no time.
	EXPECT_EQ(0, get_frameinterval_luvarix2(1024, 1, 9, 1, 0, 0, 0, 0, 1024, "K1369-24B"));
	EXPECT_EQ(0, get_framereadouttime_luvarix2(512, 1, 1, 1, 0, 0, 0, 0, 512, "K1369-23B"));
	EXPECT_EQ(0, get_invalidexposureperiod_luvarix2(512, 1, 1, 1, 0, "K1369-23B"));
}

TEST(iidctiming, luvarix2_threshold_groups)
{
	// Two alternative rows by remaining height, then an ordinary row of 1000 clocks.
	const timingtable rows[] = {
		{0x08000000, 0, 0, 0, 0, 500},
		{0x04000000, 10, 0, 0, 500, 100},
		{0x04000000, 20, 0, 0, 300, 100},
		{0x04000000, 1, 0, 0, 0, 1000},
		{0x04000000, 0, 0, 1, 0, 10},
		{0, 0, 0, 0, 0, 0},
	};
	struct threshold_case
	{
		int s, height;
		int clocks;
	} cases[] = {
		{0, 600, 10 * 100 + 1000 + 50 * 10}, // the first row is reached
		{100, 600, 10 * 100 + 1000 + 50 * 10},
		{100, 500, 20 * 100 + 1000 + 50 * 10}, // the start counts against the height
		{0, 400, 20 * 100 + 1000 + 50 * 10}, // only the second
		{0, 200, 1000 + 50 * 10},            // neither: the group adds nothing
	};
	for (const threshold_case &c : cases)
		EXPECT_DOUBLE_EQ(c.clocks / 22e6, get_framereadouttime(rows, 0, 50, c.s, c.height)) << c.s << " " << c.height;
}

TEST(iidctiming, kelto28_formulas)
{
	struct hclock_case
	{
		int type, flag, clocks;
	} cases[] = {{1, 0, 1100}, {2, 0, 1666}, {4, 0, 1666}, {3, 0, 0}, {3, 1, 1100}, {4, 1, 1100}};
	for (const hclock_case &c : cases)
		EXPECT_EQ(c.clocks, get_hclock(c.type, c.flag)) << c.type << c.flag;

	// Type 3 has no line clock: every time is 0.
	EXPECT_EQ(0, get_sensorreadouttime_tavokelto28(3, 0, 2048, 0, 2048, 0));
	EXPECT_EQ(0, get_defaultexposuretime_tavokelto28(3, 0, 2048, 0, 2048, 0));
	EXPECT_EQ(0, get_triggerblanking_tavokelto28(3, 0));
	EXPECT_EQ(0, get_transfertime_tavokelto28(3, 1, 0, 2048, 0, 2048, 0, 0));

	// 8 bits, 2048 lines: 1100 / 74.25 us x 2093 lines = 31007 us whole.
	EXPECT_DOUBLE_EQ(0.031007, get_sensorreadouttime_tavokelto28(1, 0, 2048, 0, 2048, 0));
	EXPECT_DOUBLE_EQ(0.030998, get_defaultexposuretime_tavokelto28(1, 0, 2048, 0, 2048, 0));
	EXPECT_DOUBLE_EQ(666e-6, get_triggerblanking_tavokelto28(1, 0));
	EXPECT_EQ(0, get_triggerblanking_tavokelto28(1, 1));
	// 512 packets of 8192 bytes, plus 4, at 125 us: three readouts, less 0.5 ms.
	EXPECT_NEAR(3 * 0.031007 - 0.0005, get_transfertime_tavokelto28(1, 1, 0, 2048, 0, 2048, 0, 0), 1e-15);
	// No binning gives no transfer time instead of a division by zero.
	EXPECT_EQ(0, get_transfertime_tavokelto28(1, 0, 0, 2048, 0, 2048, 0, 0));
}

TEST(iidctiming, k30910_22_reads_from_the_centre_line)
{
	_timinginfo_K30910_22 t;
	t.lineclocks_normal = 2592;
	t.pixelclock = 266e6;
	double step = 2592 / 266e6;
	IIDCUSB_PROPERTY p = {};
	struct readout_case
	{
		int voffset, vsize;
		int lines;
	} cases[] = {
		{1000, 100, 76}, // 24 below line 1024, 76 above
		{0, 2048, 1024},
		{1024, 10, 10},
		{900, 100, 100},
		{2000, 48, 48},
	};
	for (const readout_case &c : cases)
		EXPECT_NEAR(c.lines * step, t.get_sensor_readout(p, 0, 0, c.voffset, c.vsize), 1e-15) << c.voffset;
	// Sensor mode 14 reads the region straight.
	p.value1 = 14;
	EXPECT_NEAR(100 * step, t.get_sensor_readout(p, 0, 0, 1000, 100), 1e-15);
}

TEST(iidctiming, k30910_22_invalid_period)
{
	_timinginfo_K30910_22V250 t;
	t.lineclocks_normal = 2592;
	t.lineclocks_slow = 8640;
	t.pixelclock = 266e6;
	t.invalid_offset = 0.1;
	t.invalid_lines_a = 10;
	t.invalid_lines_b = 18;
	t.invalid_lines_c = 4;
	t.clipped_min_exposure = 1.0036691729323308e-3;
	t.min_exposure_slow = 3.0207518796992482e-3;
	double fast = 2592 / 266e6, slow = 8640 / 266e6;
	EXPECT_EQ(fast, t.get_horizontalstep(2));
	EXPECT_EQ(slow, t.get_horizontalstep(1));
	EXPECT_EQ(1.00366e-3, t.get_clipped_minimum_exposuretime(2)); // to whole 10 ns
	EXPECT_EQ(3.0207518796992482e-3, t.get_clipped_minimum_exposuretime(1));
	EXPECT_NEAR(3.0207518796992482e-3 + 5 * slow, t.get_minimumexposuretime_level(1), 1e-15);

	IIDCUSB_PROPERTY p = {};
	p.value3 = 2;
	struct period_case
	{
		double source, mode, kind, global, level;
		double exposure;
		double expected;
	} cases[] = {
		{2, 1, 1, 0, 0, 0, 10 * fast},
		{2, 1, 2, 5, 0, 0, 4 * fast},
		{2, 1, 3, 0, 0, 0, 18 * fast},
		{2, 1, 4, 0, 0, 0, 0},
		{1, 1, 1, 0, 0.05, 0.06, 0.01},                // exposure past the global time
		{1, 1, 1, 0, 0.05, 0.01, 0.04},                // global time below the offset
		{2, 6, 1, 0, 0.5, 0.01, 17 * fast + 0.1},      // otherwise a fixed period
	};
	for (const period_case &c : cases) {
		p.value4 = c.source;
		p.value5 = c.mode;
		p.value6 = c.kind;
		p.value7 = c.global;
		p.value8 = c.level;
		EXPECT_NEAR(c.expected, t.get_invalidexposureperiod(p, c.exposure), 1e-15) << c.source << c.kind;
	}
	double min = -1, max = -1, step = -1;
	ASSERT_EQ(1, t.get_invalidexposureperiod_range(p, min, max, step));
	EXPECT_EQ(0, min);
	EXPECT_NEAR(17 * fast + 0.1, max, 1e-15);
	EXPECT_EQ(fast, step);
}

TEST(iidctiming, family_readout_and_invalid_periods)
{
	IIDCUSB_PROPERTY p = {};
	p.value4 = 2;
	p.value6 = 1;

	_timinginfo_k57813_01 k57813;
	k57813.lineclocks = 660;
	k57813.pixelclock = 72e6;
	k57813.lines_p = 84;
	k57813.lines_q = 36;
	k57813.lines_r = 15;
	k57813.invalid_lines = 3;
	double l57813 = 660 / 72e6;
	EXPECT_NEAR(135 * l57813, k57813.get_sensor_readout(p, 0, 0, 0, 100), 1e-15);
	EXPECT_NEAR((127 * 660 + 201) / 72e6, k57813.get_clipped_minimum_exposuretime(0), 1e-15);
	double min = -1, max = -1, step = -1;
	ASSERT_EQ(1, k57813.get_invalidexposureperiod_range(p, min, max, step));
	EXPECT_NEAR(3 * l57813, min, 1e-15);
	EXPECT_EQ(min, max);
	EXPECT_EQ(0, step);

	_timinginfo_k30910_36 k36;
	k36.lineclocks = 462;
	k36.pixelclock = 37.125e6;
	k36.invalid_lines_12 = 3;
	k36.invalid_lines_3 = 14;
	k36.extra_readout_lines = 38;
	k36.min_exposure_offset = 1.373e-5;
	double l36 = 462 / 37.125e6;
	EXPECT_NEAR(138 * l36, k36.get_sensor_readout(p, 0, 0, 0, 100), 1e-15);
	EXPECT_NEAR(3 * l36, k36.get_invalidexposureperiod(p, 0), 1e-15);
	ASSERT_EQ(1, k36.get_invalidexposureperiod_range(p, min, max, step));
	EXPECT_EQ(0, min);
	EXPECT_NEAR(3 * l36, max, 1e-15);
	EXPECT_EQ(max, step);
	p.value4 = 1; // an internal source has no invalid period
	EXPECT_EQ(0, k36.get_invalidexposureperiod(p, 0));
	ASSERT_EQ(1, k36.get_invalidexposureperiod_range(p, min, max, step));
	EXPECT_EQ(0, step);

	_timinginfo_k43896_03 k03;
	k03.lineclocks = 784;
	k03.pixelclock = 24e6;
	k03.readout_clocks = 401459;
	k03.readout_clocks_alt = 401414;
	k03.invalid_clocks = 790;
	k03.invalid_clocks_alt = 3;
	k03.level_min_clocks = 400727;
	k03.level_min_clocks_alt = 2400;
	p.value4 = 3;
	p.value2 = 1.7; // read truncated: the alternative
	EXPECT_DOUBLE_EQ(401414 / 24e6, k03.get_sensor_readout(p, 0, 0, 0, 0));
	EXPECT_DOUBLE_EQ(3 / 24e6, k03.get_invalidexposureperiod(p, 0));
	p.value2 = 0;
	EXPECT_DOUBLE_EQ(790 / 24e6, k03.get_invalidexposureperiod(p, 0));
	EXPECT_DOUBLE_EQ(2400 / 24e6, k03.get_minimumexposuretime_level(1));
	EXPECT_DOUBLE_EQ(400727 / 24e6, k03.get_minimumexposuretime_level(2));

	// Without a pixel clock every time is 0, not a division by zero.
	_timinginfo_k43896_52 k52;
	k52.readout_clocks = 397190;
	EXPECT_EQ(0, k52.get_sensor_readout(p, 0, 0, 0, 0));
	EXPECT_EQ(0, k52.get_horizontalstep(0));
}

/* A timing object that notes its own destruction. */
struct noted : _timinginfo_k43896_52
{
	explicit noted(bool &gone) : flag(gone) {}
	~noted() override { flag = true; }
	bool &flag;
};

TEST(iidctiming, deleted_through_the_family_base)
{
	// The view owns its object as a _timinginfo: deleting it must run the subclass's destructor.
	bool gone = false;
	_timinginfo *t = new noted(gone);
	delete t;
	EXPECT_TRUE(gone);
}

} // namespace
