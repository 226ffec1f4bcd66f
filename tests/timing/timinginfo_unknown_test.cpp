/*
 * A mode whose table has unknown values answers "not available" in every
 * operation family (getters 0, queries and conversions 5) and says so, while
 * a mode without a table keeps the empty-table results.
 */
#include <gtest/gtest.h>

#include "timingfixture.h"
#include "timinginfo_aetsht.h"
#include "timinginfo_fblsht.h"
#include "timingtables.h"

namespace {

struct unknowntable : ::testing::Test
{
	TAVO_COMMAND cmd;
	timinginfo_fblsht timing;

	void SetUp() override
	{
		setup_command(cmd, 1e9);
		cmd.sensorwidth = 1360;
		cmd.sensorheight = 1024;
		// Binning 1 has printed values, binning 2 does not; binning 8 has no table at all.
		timing.N = timingtable_K4199_95NR_spx1;
		timing.B2 = timingtable_K4199_95NR_spx2;
		timing.B4 = timingtable_K4199_95NR_spx4;
		timing.E1 = timing.E2 = timing.E4 = timingtable_K4199_95NR_AMD_E;
		int32_t fbl[5] = {90, 180, 325, 534, 0}, shtfbl[5] = {1039, 519, 260, 133, 0};
		for (int i = 0; i < 5; ++i) {
			timing.fbl_max[i] = fbl[i];
			timing.sht_max_fbl[i] = shtfbl[i];
			timing.sht_max[i] = 93600;
		}
		cmd.SMD.support("NS");
		cmd.SMD.set_value('S');
		cmd.SPX.set_support(COMMAND_SUPPORT_READABLE);
		cmd.SPX.set_value(2);
		cmd.FBL.support_range(1, 180, 1, 1);
		cmd.SHT.support_range(1, 519, 1, 1);
		cmd.AET_long.support_range(1, 100, 1, 1);
		cmd.AMD.set_value('N');
	}
};

TEST_F(unknowntable, getters_answer_not_available)
{
	EXPECT_EQ(1, timing.is_timingtable_unknown(cmd));
	for (int type : {4, 5, 6, 7, 11, 2}) {
		cmd.exposuretype_internal = type == 6 ? 17 : type;
		double t = -1, min = -1, max = -1, step = -1;
		EXPECT_EQ(0, timing.get_exposuretime(cmd, t)) << type;
		EXPECT_EQ(0, timing.get_exposuretime_range(cmd, min, max, step)) << type;
	}
	double t = -1;
	EXPECT_EQ(0, timing.get_framereadouttime(cmd, t));
	EXPECT_EQ(0, timing.get_defaultexposuretime(cmd, t));
	EXPECT_EQ(0, timing.get_blankingtime(cmd, t));
	EXPECT_EQ(0, timing.get_delayed_frametime(cmd, t));
	EXPECT_EQ(-1, t);
}

TEST_F(unknowntable, queries_and_conversions_answer_5)
{
	for (int type : {4, 5, 6, 11, 22}) {
		cmd.exposuretype_internal = type == 6 ? 17 : type;
		cmd.AET.support_range(0, 10, 1e-5);
		double t = 0.01;
		int r = timing.query_exposuretime(cmd, t, 0);
		if (type == 22) {
			// The AET grid needs no table: the answer stands.
			EXPECT_EQ(0, r);
			continue;
		}
		EXPECT_EQ(5, r) << type;
		EXPECT_EQ(0.01, t) << type;
	}
	int k = -1, fbl = -1, sht = -1;
	double t = -1;
	EXPECT_EQ(5, timing.exposuretime_to_index(cmd, 0.01, k));
	EXPECT_EQ(5, timing.index_to_exposuretime(cmd, t, 3));
	EXPECT_EQ(5, timing.exposuretime_to_fblsht(cmd, 0.01, fbl, sht));
	EXPECT_EQ(5, timing.exposuretime_to_fbl(cmd, 0.01, fbl));
	EXPECT_EQ(5, timing.exposuretime_to_sht(cmd, 0.01, sht));
	EXPECT_EQ(5, timing.exposuretime_to_aet(cmd, 0.01, t));
	EXPECT_EQ(5, timing.exposuretime_from_sht(cmd, t, 3));
	EXPECT_EQ(-1, k);
	EXPECT_EQ(-1, fbl);
	EXPECT_EQ(-1, sht);
	EXPECT_EQ(-1, t);
}

TEST_F(unknowntable, printed_and_missing_tables_still_answer)
{
	// Binning 1: the printed table.
	cmd.SPX.set_value(1);
	EXPECT_EQ(0, timing.is_timingtable_unknown(cmd));
	double t = 0;
	ASSERT_EQ(1, timing.get_framereadouttime(cmd, t));
	EXPECT_NEAR((81690 + 1038 * 106880.0 + 132070) * 1e-9, t, 1e-12);
	cmd.exposuretype_internal = 4;
	cmd.NMD.set_value('S');
	cmd.SHT.set_value(2);
	ASSERT_EQ(1, timing.get_exposuretime(cmd, t));
	// The last two SHT lines of the frame.
	EXPECT_NEAR((132070 + 106880) * 1e-9, t, 1e-15);

	// Binning 8: no table, so the empty-table results.
	cmd.SPX.set_value(8);
	EXPECT_EQ(0, timing.is_timingtable_unknown(cmd));
	ASSERT_EQ(1, timing.get_framereadouttime(cmd, t));
	EXPECT_EQ(0, t);

	// An external trigger reads the printed external table.
	cmd.SPX.set_value(2);
	cmd.triggerscheme = 3; // internal only with "AMD" 'I'
	int sht = 0;
	EXPECT_EQ(0, timing.exposuretime_to_sht(cmd, 0.01, sht));
	// The readout still comes from the internal table, which is unknown.
	EXPECT_EQ(1, timing.is_timingtable_unknown(cmd));
}

TEST(unknowntable_aet, sht_maximum_not_available)
{
	timinginfo_aetsht t;
	t.N = timingtable_K1369_01_spx1;
	TAVO_COMMAND cmd;
	int m = -1;
	EXPECT_EQ(0, t.get_maxvalue_sht(cmd, m));
	EXPECT_EQ(-1, m);
	t.N = timingtable_K4199_95NR_spx1;
	ASSERT_EQ(1, t.get_maxvalue_sht(cmd, m));
	EXPECT_EQ(1039, m);
}

} // namespace
