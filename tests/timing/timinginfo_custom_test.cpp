/*
 * The fixed-mode customer models: the K8125 mode index from scan mode,
 * binning and the sub-array preset, with a stored 0 meaning not available;
 * the K5101 variant's SHT steps of 20.85 us.
 */
#include <memory>

#include <gtest/gtest.h>

#include "timingfactories.h"
#include "timingfixture.h"
#include "timinginfo_K8125_20_custom.h"

namespace {

TEST(timinginfo_custom, k8125_mode_index)
{
	TAVO_COMMAND cmd;
	struct mode_case
	{
		char smd;
		int32_t spx;
		const char *sva;
		int index;
	} cases[] = {
		{'A', 4, "QC", 10},
		{'A', 1, "EC", 3},
		{'A', 8, "HC", 13},
		{'A', 2, "QCX", 4}, // compared as a whole text
		{'A', 3, "F", 0},
		{'S', 2, "QC", 4},
		{'S', 8, "", 12},
		{'S', 16, "", 0},
		{'N', 8, "QC", 0},
	};
	for (const mode_case &c : cases) {
		cmd.SMD.set_value(c.smd);
		cmd.SPX.set_value(c.spx);
		cmd.SVA.set_text(c.sva);
		EXPECT_EQ(c.index, timinginfo_K8125_20_custom::modeindex(cmd)) << c.smd << c.spx << c.sva;
	}

	// Mode 10: binning 4, the "QC" preset.
	std::unique_ptr<timinginfo_K8125_20_custom> t(static_cast<timinginfo_K8125_20_custom *>(new_timinginfo_K8125_2x(1)));
	cmd.SMD.set_value('A');
	cmd.SPX.set_value(4);
	cmd.SVA.set_text("QC");
	double e = 0, b = 0, R = 0, min = 0, max = 0, step = -1;
	ASSERT_EQ(1, t->get_exposuretime(cmd, e));
	EXPECT_EQ(0.00483, e);
	ASSERT_EQ(1, t->get_framereadouttime(cmd, R));
	EXPECT_DOUBLE_EQ(1.0 / 164, R);
	ASSERT_EQ(1, t->get_blankingtime(cmd, b));
	EXPECT_DOUBLE_EQ(1.0 / 164 - 0.00483, b);
	ASSERT_EQ(1, t->get_exposuretime_range(cmd, min, max, step));
	EXPECT_EQ(0.00483, min);
	EXPECT_EQ(0.00483, max);
	EXPECT_EQ(0, step);
	EXPECT_EQ(0, t->get_cyclictriggerperiod(cmd, R));

	// A mode stored as 0 has no value: written, but not available.
	t->mode_exposure[10] = 0;
	e = -1;
	EXPECT_EQ(0, t->get_exposuretime(cmd, e));
	EXPECT_EQ(0, e);
	EXPECT_EQ(0, t->get_defaultexposuretime(cmd, e));
	EXPECT_EQ(0, t->get_exposuretime_range(cmd, min, max, step));
	t->mode_readout[10] = 0;
	EXPECT_EQ(0, t->get_framereadouttime(cmd, R));
	t->mode_frame_period[10] = 0;
	EXPECT_EQ(0, t->get_blankingtime(cmd, b));
}

TEST(timinginfo_custom, k5101_for_yqj_sht_steps)
{
	TAVO_COMMAND cmd;
	std::unique_ptr<timinginfo> t(new_timinginfo_K5101_forYQJ());
	struct sht_case
	{
		double exposure;
		int sht;
	} cases[] = {
		{4.4e-6, 1},                 // the first exposure
		{1e-6, 1},
		{4.4e-6 + 20.85e-6, 2},      // exactly one step
		{4.4e-6 + 20.86e-6, 3},      // a little more: the next
		{4.4e-6 + 85 * 20.85e-6, 86},
		{4.4e-6 + 86 * 20.85e-6, 86}, // above 85 steps: the last
		{1.0, 86},
	};
	for (const sht_case &c : cases) {
		int sht = 0;
		ASSERT_EQ(0, t->exposuretime_to_sht(cmd, c.exposure, sht));
		EXPECT_EQ(c.sht, sht) << c.exposure;
	}
	double e = 0;
	ASSERT_EQ(0, t->exposuretime_from_sht(cmd, e, 2));
	EXPECT_DOUBLE_EQ(25.25e-6, e);

	// The normal mode exposes by SHT, the fast modes one fixed time.
	cmd.NMD.set_value('S');
	cmd.SHT.set_value(3);
	ASSERT_EQ(1, t->get_exposuretime(cmd, e));
	EXPECT_DOUBLE_EQ(2 * 20.85e-6 + 4.4e-6, e);
	cmd.NMD.set_value('F');
	ASSERT_EQ(1, t->get_exposuretime(cmd, e));
	EXPECT_EQ(0.0006043501121069458, e);
	int fbl = -1, sht = -1;
	cmd.SMD.set_value('N');
	ASSERT_EQ(0, t->exposuretime_to_fblsht(cmd, 0.001, fbl, sht));
	EXPECT_EQ(1, fbl);
	EXPECT_EQ(0, sht);
	cmd.SMD.set_value('S');
	fbl = -1;
	ASSERT_EQ(0, t->exposuretime_to_fblsht(cmd, 0.001, fbl, sht));
	EXPECT_EQ(-1, fbl);
	EXPECT_EQ(48, sht);
	// Readout: the fast 4x mode is short, everything else the long frame.
	cmd.SPX.set_value(4);
	double R = 0;
	ASSERT_EQ(1, t->get_framereadouttime(cmd, R));
	EXPECT_EQ(0.0006043501121069458, R);
	cmd.SMD.set_value('N');
	ASSERT_EQ(1, t->get_framereadouttime(cmd, R));
	EXPECT_EQ(0.00177665, R);
	EXPECT_EQ(nullptr, t->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
}

} // namespace
