/*
 * Every factory's object under command states that give it nothing to work
 * with: no clock, no ranges, ranges without steps, no output area, line
 * rates of 0 or below, every acquire and scan mode. Whatever it answers,
 * a value it reports as given is a number (and UBSan sees no undefined
 * arithmetic on the way).
 */
#include <math.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TAVOCMD.h"
#include "timingfactory_fixture.h"
#include "timingfixture.h"

namespace {

/* Runs every operation; returns the first operation that gave a value that is not a number. */
std::string first_nan(const timinginfo &t, const TAVO_COMMAND &cmd)
{
	double a = 0, b = 0, c = 0;
	int i = 0, j = 0;
#define GETTER(call, ...)                                                                                                \
	do {                                                                                                             \
		a = b = c = 0;                                                                                           \
		if (t.call && !(isfinite(a) && isfinite(b) && isfinite(c)))                                              \
			return #call;                                                                                    \
	} while (0)
	GETTER(get_exposuretime(cmd, a));
	GETTER(get_exposuretime(cmd, a, b));
	GETTER(get_rgbexposuretime(cmd, a, b, c));
	GETTER(get_blankingtime(cmd, a));
	GETTER(get_exposuretime_range(cmd, a, b, c));
	GETTER(get_framereadouttime(cmd, a));
	GETTER(get_linereadouttime(cmd, a));
	GETTER(get_defaultexposuretime(cmd, a));
	GETTER(get_cyclictriggerperiod(cmd, a));
	GETTER(get_delayed_frametime(cmd, a));
	GETTER(get_mintriggerblanking(cmd, a));
	GETTER(get_invalidexposureperiod(cmd, a));
	GETTER(get_invalidexposureperiod_range(cmd, a, b, c));
	GETTER(get_maxvalue_aet(cmd, a, b));
#undef GETTER
	// Conversions and queries: 0 means a value was written.
#define CONVERSION(out, call)                                                                                            \
	do {                                                                                                             \
		out = 0;                                                                                                 \
		if (t.call == 0 && !isfinite(out))                                                                       \
			return #call;                                                                                    \
	} while (0)
	for (double e : {0.0, 0.01, 1e7, -1.0}) {
		i = j = 0;
		t.exposuretime_to_index(cmd, e, i);
		t.exposuretime_to_fblsht(cmd, e, i, j);
		t.exposuretime_to_fbl(cmd, e, i);
		t.exposuretime_to_sht(cmd, e, i);
		t.exposuretime_to_hln(cmd, e, i);
		CONVERSION(a, exposuretime_to_aet(cmd, e, a));
		CONVERSION(a, exposuretime_to_aet_vw(cmd, e, 1, a));
		for (int k : {-1, 0, 2}) {
			// The queries the classes here override; the base ones have their own tests.
			typedef int (timinginfo::*query)(const TAVO_COMMAND &, double &, int) const;
			static const query queries[] = {&timinginfo::query_exposuretime, &timinginfo::query_exposuretime_aet,
				&timinginfo::query_exposuretime_fbl};
			for (size_t q = 0; q < sizeof queries / sizeof queries[0]; ++q) {
				a = e;
				if ((t.*queries[q])(cmd, a, k) == 0 && !isfinite(a))
					return "query " + std::to_string(q) + " k " + std::to_string(k);
			}
		}
	}
	for (double r : {0.0, -1.0, 1e-300, 1000.0}) {
		for (int k : {-1, 0, 1}) {
			a = r;
			if (t.query_linerate(cmd, a, k) == 0 && !isfinite(a))
				return "query_linerate " + std::to_string(r);
		}
	}
	for (int n : {0, 1, -5, 100000}) {
		CONVERSION(a, index_to_exposuretime(cmd, a, n));
		CONVERSION(a, exposuretime_from_sht(cmd, a, n));
	}
#undef CONVERSION
	t.get_maxvalue_fblsht(cmd, i, j);
	t.get_maxvalue_sht_auto(cmd, i);
	t.get_maxvalue_sht(cmd, i);
	t.get_minvalue_sht(cmd, i);
	t.get_maxvalue_frameaet(cmd, i, j);
	t.is_timingtable_unknown(cmd);
	return "";
}

/* Command states from empty to full of zero-step ranges. */
void command_state(TAVO_COMMAND &cmd, int state)
{
	if (state == 0)
		return; // nothing at all: no clock, no sensor, no support
	cmd.baseclock = state == 1 ? 0 : 10e6;
	cmd.sensorwidth = 64;
	cmd.sensorheight = 48;
	set_no_cameraaddress(cmd, state == 3);
	if (state == 4) {
		cmd.triggerscheme = 3; // internal only with "AMD" 'I', which no state below uses
		cmd.sensorkind = 29;   // binning from "SVB", here 0, so both factors from "SPX": 0 as well
		cmd.SVB.set_value(0);
	}
	for (cmd_char *c : {static_cast<cmd_char *>(&cmd.AMD), &cmd.EMD, &cmd.TMD, &cmd.ASH, &cmd.NMD, &cmd.SSP, &cmd.SMD, &cmd.SSM, &cmd.OMD,
		     &cmd.IPR, &cmd.ATG, &cmd.ATC, &cmd.LSM, &cmd.WMD, &cmd.ESP, &cmd.SRM})
		c->support("NESLDWTXAHMUIBFOPRG");
	// Ranges without a step, some without any width.
	cmd.AET.support_range(0, 0, 0);
	cmd.AET_ch.support_range(0, 1, 0);
	cmd.AET_ch.set_channel_count(2);
	cmd.AET.set_significant_digits(3);
	for (cmd_long *l : {static_cast<cmd_long *>(&cmd.FBL), &cmd.SHT, &cmd.EST, &cmd.HLN, &cmd.HLX, &cmd.AET_long, &cmd.SPX, &cmd.USW, &cmd.TSG})
		l->support_range(0, state == 2 ? 0 : 10, 0, 0);
	cmd.linetiming[4] = state == 2 ? 1e-300 : 0;
	cmd.CLK.set_value(0);
	cmd.lines_per_frame = 0;
	cmd.framelines = 0;
	cmd.exposure_limit = 1;
	cmd.dualmode_selector = 1;
	cmd.exposuretype_internal = 2;
}

TEST(timinginfo_robust, nothing_to_work_with_gives_no_nan)
{
	for (int state = 0; state < 5; ++state) {
		for (const factory_case *f = factory_cases; f->name; ++f) {
			std::unique_ptr<timinginfo> t(f->make());
			for (char amd : {'N', 'E', 'S', 'L', 'D', 'W', 'T', 'X'}) {
				for (char smd : {'N', 'A', 'S', 'B'}) {
					for (char ssp : {'S', 'H'}) {
						TAVO_COMMAND cmd;
						command_state(cmd, state);
						cmd.AMD.set_value(amd);
						cmd.SMD.set_value(smd);
						cmd.SSP.set_value(ssp);
						cmd.EMD.set_value(amd == 'E' ? 'S' : 'L');
						cmd.TNS.set_value(ssp == 'H' ? 4 : 1);
						std::string nan = first_nan(*t, cmd);
						EXPECT_EQ("", nan) << f->name << " state " << state << " AMD " << amd << " SMD " << smd
								   << " SSP " << ssp;
					}
				}
			}
		}
	}
}

} // namespace
