/*
 * The per-model setups of the later families by their branches: firmware
 * and model-text conditions, the "INF" split, the sub-array ranges a base
 * derives from the size and its steps. Each case states what the camera
 * reports and what the command set must then offer.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "TAVOCMD.h"
#include "timinginfo.h"

namespace {

/* A command set after initial_setup with this model, version and code; the texts a setup reads are set first. */
struct camera
{
	// Public, so that a case can set option flags or stored values before run() and inspect the
	// result after it.
	TAVO_COMMAND cmd;
	// Return value of initial_setup. It stays 0 until run(), so an assertion for 1 also fails when
	// the setup was never run.
	int answer = 0;
	// A null argument leaves that reply as the command set constructor made it. An empty text is
	// different: it is set, and for the first and third argument also marked readable.
	explicit camera(const char *inf = nullptr, const char *caic = nullptr, const char *caio = nullptr)
	{
		if (inf) {
			cmd.INF.set_text(inf);
			cmd.INF.add_support(COMMAND_SUPPORT_READABLE);
		}
		// This reply gets only its text and no readable support, unlike the two around it, so
		// cases that use it rest on the text alone.
		if (caic)
			cmd.CAI_C.set_text(caic);
		if (caio) {
			cmd.CAI_O.set_text(caio);
			cmd.CAI_O.add_support(COMMAND_SUPPORT_READABLE);
		}
	}
	// Runs the setup and returns the camera itself, so that a case can build, run and assert on
	// the answer in one expression. The texts and flags a setup depends on must be in place before
	// this call.
	camera &run(const char *model, const char *version, CAMERAMODEL code)
	{
		answer = cmd.initial_setup(model, version, code, 0);
		return *this;
	}
};

struct span
{
	int32_t min, max, step;
};

// Collects the three out-parameters of get_support_range in one value, so that a single bound can
// be compared inside an expectation.
span rangeof(const cmd_long &c)
{
	// The return value of the call below is not looked at. Should it write nothing, the -1 values
	// remain and cannot be mistaken for a real bound of 0.
	span s{-1, -1, -1};
	c.get_support_range(s.min, s.max, s.step);
	return s;
}

TEST(tavocmd_setupfamilies, K8750_10_firmware)
{
	// Firmware 1.00 to 1.04 knows no external trigger; the minor number is read as a number.
	const struct
	{
		// "1.4" has the minor number 4 and is old just like "1.04", while "1.10" has 10 and is
		// not. "1." has no digits after the point and counts as 0, hence old. "0.9" is not old
		// although it is below 1.00, so the major number must match too. The long digit string
		// must not overflow into a small minor number.
		const char *version;
		bool old;
		bool csw;
	} rows[] = {
		{"1.04", true, false},  {"1.4", true, false},	{"1.00", true, false},	{"1.05", false, false},
		{"1.10", false, false}, {"2.02.00", false, true}, {"0.9", false, false}, {"1.", true, false},
		{"1.99999999999999999999", false, false},
	};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run("K8750-10", r.version, 38).answer) << r.version;
		// The trigger scheme, the 'E' letter, slots 5 and 6 and EMD all switch together on the
		// same firmware condition. A setup that changes one without the others would offer a
		// trigger it cannot drive.
		EXPECT_EQ(r.old ? 2 : 9, c.cmd.triggerscheme) << r.version;
		// The comparison with 0 turns the integer answer into a bool, so that any nonzero answer
		// matches true.
		EXPECT_EQ(!r.old, c.cmd.AMD.is_support('E') != 0) << r.version;
		EXPECT_EQ(1, c.cmd.AMD.is_support('N')) << r.version;
		// An empty slot is a null pointer, which is how the command set says that a trigger is not
		// offered.
		EXPECT_EQ(r.old, c.cmd.get_synccmd_slot(5) == nullptr) << r.version;
		EXPECT_EQ(r.old, c.cmd.get_synccmd_slot(6) == nullptr) << r.version;
		EXPECT_EQ(!r.old, c.cmd.EMD.is_supported() != 0) << r.version;
		EXPECT_EQ(r.csw, c.cmd.CSW.is_support('F') != 0) << r.version;
		EXPECT_EQ(nullptr, c.cmd.get_synccmd_slot(14));
		// The sub-array of the 640 x 480 sensor in steps of 8.
		EXPECT_EQ(632, rangeof(c.cmd.SHO).max);
		// 480 - 8 = 472 vertically, as 640 - 8 = 632 horizontally: the last offset that still
		// leaves one step of sensor behind it.
		EXPECT_EQ(472, rangeof(c.cmd.SVO).max);
	}
}

TEST(tavocmd_setupfamilies, K1369_02_variants)
{
	// The TDI variant 3 has no area at all; variant 2 with the stored option has a fixed one.
	camera v3;
	ASSERT_EQ(1, v3.run("K1369-03", "1.0", 54).answer);
	EXPECT_EQ(0, v3.cmd.SPX.is_supported());
	EXPECT_EQ(1, v3.cmd.SMD.is_support('N'));
	EXPECT_EQ(0, v3.cmd.SMD.is_support('S'));
	EXPECT_EQ(13, v3.cmd.sensorkind);
	EXPECT_EQ(1, v3.cmd.AMD.is_support('T'));
	EXPECT_EQ(1, v3.cmd.AMD.is_support('X'));

	camera fixed;
	// The stored option has to be set before run(), because the setup chooses between the fixed
	// and the adjustable area while it runs.
	fixed.cmd.optflags5 |= 0x08;
	ASSERT_EQ(1, fixed.run("K1369-02", "1.0", 53).answer);
	EXPECT_EQ(1, fixed.cmd.SMD.is_support('S'));
	EXPECT_EQ(0, fixed.cmd.SMD.is_support('A'));
	EXPECT_EQ(3, fixed.cmd.sensorkind);
	// Rule 1 in both directions goes with a fixed area: the offset and width commands below are
	// then not offered, while SPX still is.
	EXPECT_EQ(1, fixed.cmd.horzrule);
	EXPECT_EQ(1, fixed.cmd.vertrule);
	EXPECT_EQ(0, fixed.cmd.SHO.is_supported());
	EXPECT_EQ(0, fixed.cmd.SVW.is_supported());
	EXPECT_EQ(1, fixed.cmd.SPX.is_supported());

	// Without the option: 1000 x 1000 in steps of 8, and the pulse slot from firmware 1.1A.
	camera area;
	// The lower-case "1.1a" must satisfy the 1.1A condition, so the letter in the version is
	// compared without case.
	ASSERT_EQ(1, area.run("K1369-02", "1.1a", 53).answer);
	// 1000 is a multiple of 8, so the largest offset is 1000 - 8 = 992.
	EXPECT_EQ(992, rangeof(area.cmd.SHO).max);
	EXPECT_EQ(8, rangeof(area.cmd.SHO).step);
	EXPECT_EQ(4, area.cmd.sensorkind);
	EXPECT_NE(nullptr, area.cmd.get_synccmd_slot(7));
	// The 'S' of EMD belongs to the pulse slot 7; the two are expected together wherever this file
	// checks both.
	EXPECT_EQ(1, area.cmd.EMD.is_support('S'));
}

TEST(tavocmd_setupfamilies, K1369_02_inf_split)
{
	// Each part one longer than its field (15, 31, 15 characters): cut, terminated, the next part still found.
	const std::string long12 = std::string(16, 'x') + "-" + std::string(32, 'y') + "-";
	const std::string long3 = "a-b-" + std::string(16, 'z') + "-c";
	// The rows below hold bare pointers from c_str(), so the long texts need named strings that
	// outlive the loop; a temporary would leave the pointers dangling.
	const std::string x15(15, 'x'), y31(31, 'y'), z15(15, 'z');
	const struct
	{
		// The split starts at firmware 2.0K, in either case: "2.0J" sorts before it and leaves all
		// three parts empty. A text without '-' goes whole into the first part, a leading '-'
		// makes the first part empty, and a fourth part such as the "D" of "A-%B-C-D" is dropped.
		const char *version, *inf;
		const char *part1, *part2, *part3;
		// Expected state of the 0x10 flag. It is set in the rows whose second part begins with
		// '%', even when the first part is empty, and it stays clear when the firmware is too
		// early to split at all.
		bool percent;
	} rows[] = {
		{"2.0K", "A-%B-C-D", "A", "%B", "C", true},
		{"2.0k", "A-B", "A", "B", "", false},
		{"2.0K", "ABC", "ABC", "", "", false},
		{"2.0K", "-%", "", "%", "", true},
		{"2.0J", "A-%B-C-D", "", "", "", false},
		{"2.1", long12.c_str(), x15.c_str(), y31.c_str(), "", false},
		{"2.1", long3.c_str(), "a", "b", z15.c_str(), false},
	};
	for (const auto &r : rows) {
		camera c(r.inf);
		ASSERT_EQ(1, c.run("K1369-02", r.version, 53).answer);
		// The string comparison also checks the terminator. With 16 'x' in the first part, 15 must
		// remain and the 16th must be thrown away, not carried into the second part.
		EXPECT_STREQ(r.part1, c.cmd.infpart1) << r.version << " " << r.inf;
		EXPECT_STREQ(r.part2, c.cmd.infpart2) << r.version << " " << r.inf;
		EXPECT_STREQ(r.part3, c.cmd.infpart3) << r.version << " " << r.inf;
		EXPECT_EQ(r.percent, (c.cmd.optflags5 & 0x10) != 0) << r.version << " " << r.inf;
	}
}

TEST(tavocmd_setupfamilies, K1369_base_subarray)
{
	// The largest offset: one step short of a size that is a multiple of the step, else the last whole step.
	const struct
	{
		// Worked rows: 1000 / 16 leaves a remainder of 8, so the largest offset is 62 * 16 = 992.
		// 1000 / 24 leaves 16, giving 41 * 24 = 984. 512 divides evenly and gives 512 - 16 = 496.
		// A sensor of one single step, 16 / 16, leaves only offset 0.
		int width, step, max;
	} rows[] = {{1000, 8, 992}, {1000, 16, 992}, {512, 16, 496}, {1000, 24, 984}, {16, 16, 0}};
	for (const auto &r : rows) {
		// The base is called directly, without initial_setup, so the size and the two rules that
		// it works from must be filled in by hand first.
		TAVO_COMMAND cmd;
		cmd.sensorwidth = r.width;
		cmd.sensorheight = r.width;
		cmd.horzrule = 2;
		cmd.vertrule = 2;
		cmd._setup_K1369_base(r.step, r.step);
		EXPECT_EQ(0, rangeof(cmd.SHO).min) << r.width << "/" << r.step;
		EXPECT_EQ(r.max, rangeof(cmd.SHO).max) << r.width << "/" << r.step;
		// The step is reported unchanged even in the 16 / 16 row, where 0 is the only offset. That
		// differs from the fixed width further down, which reports step 0.
		EXPECT_EQ(r.step, rangeof(cmd.SHO).step) << r.width << "/" << r.step;
		EXPECT_EQ(r.max, rangeof(cmd.SVO).max) << r.width << "/" << r.step;
		// The width may reach the full sensor even when the step does not divide it, as with 1000
		// and 24; only the offset is rounded down.
		EXPECT_EQ(r.width, rangeof(cmd.SHW).max);
	}
	// Rule 6 is the whole width, fixed.
	TAVO_COMMAND whole;
	whole.sensorwidth = whole.sensorheight = 512;
	// The horizontal and the vertical rule are independent: here the width is fixed by rule 6
	// while the vertical direction has rule 1.
	whole.horzrule = 6;
	whole.vertrule = 1;
	whole._setup_K1369_base(16, 16);
	const span sho = rangeof(whole.SHO), shw = rangeof(whole.SHW);
	EXPECT_EQ(0, sho.max);
	EXPECT_EQ(0, sho.step);
	// A fixed value is expressed as a range whose minimum is already the full width and whose step
	// is 0.
	EXPECT_EQ(512, shw.min);
	EXPECT_EQ(0, shw.step);
	EXPECT_EQ(1, whole.SMD.is_support('A'));

	camera k01;
	ASSERT_EQ(1, k01.run("K1369-01", "1.0", 52).answer);
	// The steps are 16 here: 640 - 16 = 624 horizontally and 480 - 16 = 464 vertically.
	EXPECT_EQ(624, rangeof(k01.cmd.SHO).max);
	EXPECT_EQ(16, rangeof(k01.cmd.SHO).step);
	EXPECT_EQ(464, rangeof(k01.cmd.SVO).max);
}

TEST(tavocmd_setupfamilies, K1369_12_pulse_firmware)
{
	const struct
	{
		// The pulse trigger does not follow one rising limit: 1.1A and 1.1b have it, 1.2C does not
		// and 1.2D has it again, while the low 0.90 has everything. "1.1" and "1.10" lack the
		// letter and stay without it. Changing the condition to a plain "from version" test breaks
		// several of these rows.
		const char *version;
		bool pulse, atn;
	} rows[] = {
		{"1.1A", true, false}, {"1.1b", true, false}, {"1.1", false, false}, {"1.10", false, false},
		{"1.1C", true, true},  {"0.90", true, true},  {"1.2D", true, false}, {"1.2C", false, false},
	};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run("K1369-12", r.version, 56).answer);
		// Slots 7 and 16 and the EMD letter 'S' come from the same condition and must agree in
		// each row.
		EXPECT_EQ(r.pulse, c.cmd.get_synccmd_slot(7) != nullptr) << r.version;
		EXPECT_EQ(r.pulse, c.cmd.get_synccmd_slot(16) != nullptr) << r.version;
		EXPECT_EQ(r.pulse, c.cmd.EMD.is_support('S') != 0) << r.version;
		// One expression covers both outcomes: where ATN is not offered, -1 is expected and its
		// range is not read. The upper bound 16777215 is 2 to the power of 24, less 1.
		EXPECT_EQ(r.atn ? 16777215 : -1, c.cmd.ATN.is_supported() ? rangeof(c.cmd.ATN).max : -1) << r.version;
		EXPECT_EQ(nullptr, c.cmd.get_synccmd_slot(3));
		EXPECT_NE(nullptr, c.cmd.get_synccmd_slot(2));
	}
}

TEST(tavocmd_setupfamilies, K1369_emccd_conditions)
{
	// "INF" A09 on firmware 1.0 marks the later board; above 1.0 every board, with the calibration command.
	const struct
	{
		// "1.0" is the only version here for which the INF text matters. With "1.01" the same
		// "A08" that fails on 1.0 is accepted as the later board.
		const char *version, *inf;
		bool later, shm;
	} rows[] = {{"1.0", "A08", false, false}, {"1.0", "A09", true, false}, {"1.01", "A08", true, true}};
	for (const auto &r : rows) {
		camera c(r.inf);
		ASSERT_EQ(1, c.run("K1369-13", r.version, 57).answer);
		EXPECT_EQ(r.later, (c.cmd.optflags24 & 0x01) != 0) << r.version << " " << r.inf;
		// SHM needs firmware above 1.0; the later board alone is not enough, as the row with "A09"
		// shows. It can be written but not read back.
		EXPECT_EQ(r.shm, c.cmd.SHM.is_settable() != 0) << r.version << " " << r.inf;
		EXPECT_EQ(0, c.cmd.SHM.is_readable());
	}
	// The K1369-53 prefix is read without case, its pattern with it.
	camera lower("1.4r000");
	// This camera and the next differ both in the case of the model name and in the INF text. The
	// first must end with only the optflags16 bit, the second with only the optflags10 bit.
	ASSERT_EQ(1, lower.run("k1369-53", "1.1", 59).answer);
	EXPECT_EQ(0x01, lower.cmd.optflags16 & 0x01);
	EXPECT_EQ(0, lower.cmd.optflags10 & 0x01);
	camera upper("1.4r001");
	ASSERT_EQ(1, upper.run("K1369-53", "1.1", 59).answer);
	EXPECT_EQ(0, upper.cmd.optflags16 & 0x01);
	EXPECT_EQ(0x01, upper.cmd.optflags10 & 0x01);
	EXPECT_EQ(310, upper.cmd.support_apiver);
	// A water-cooled camera: its own letters and set point.
	camera water(nullptr, "W");
	ASSERT_EQ(1, water.run("K1369-14", "1.1", 59).answer);
	EXPECT_EQ(1, water.cmd.CSW.is_support('M'));
	EXPECT_EQ(0, water.cmd.FAN.is_supported());
	// The water-cooled variant has no fan command, so the cooler scheme and the default set point
	// of -70 must be its own.
	EXPECT_EQ(7, water.cmd.cooler_scheme);
	EXPECT_EQ(-70, water.cmd.TST.get_valuedefault());
}

TEST(tavocmd_setupfamilies, K1898_option_letter)
{
	// A "T" that the camera did not report (not readable) is no TDI option.
	camera stored;
	// Set directly and not through the constructor argument, which would also mark the reply
	// readable and so turn this into the TDI case.
	stored.cmd.CAI_O.set_text("T");
	ASSERT_EQ(1, stored.run("K1898-55", "1.4", 49).answer);
	EXPECT_EQ(0, stored.cmd.AMD.is_support('T'));
	EXPECT_EQ(2, stored.cmd.exposuretype_internal);
	camera tdi(nullptr, nullptr, "T");
	ASSERT_EQ(1, tdi.run("K1898-55", "1.4", 49).answer);
	EXPECT_EQ(1, tdi.cmd.AMD.is_support('T'));
	// The internal exposure type differs with the option: 38 for TDI against 2 for the area camera
	// above.
	EXPECT_EQ(38, tdi.cmd.exposuretype_internal);
	// The TDI setup must empty slot 15, which the command set constructor fills, and offer its
	// trigger in slot 25 instead.
	EXPECT_EQ(nullptr, tdi.cmd.get_synccmd_slot(15));
	EXPECT_NE(nullptr, tdi.cmd.get_synccmd_slot(25));
}

TEST(tavocmd_setupfamilies, K7629_000_firmware)
{
	// Firmware 1.19 sorts below 1.2: the old K7629-024 timing and a fixed vertical area.
	const struct
	{
		// The texts are compared character by character: "1.19" has '1' where "1.2" has '2' and so
		// comes first, although 19 is the larger number. "1.20" continues "1.2" and sorts after
		// it.
		const char *version;
		int vertrule;
		bool subarray;
	} rows[] = {{"1.19", 1, false}, {"1.2", 2, true}, {"1.20", 2, true}, {"1.1", 1, false}};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run("K7629-024", r.version, 70).answer);
		EXPECT_EQ(r.vertrule, c.cmd.vertrule) << r.version;
		EXPECT_EQ(r.subarray, c.cmd.SVO.is_supported() != 0) << r.version;
		EXPECT_EQ(r.subarray, c.cmd.SMD.is_support('A') != 0) << r.version;
		// The sensor kind follows the area: 4 with an adjustable sub-array and 3 without, the same
		// pair as for the K1369-02.
		EXPECT_EQ(r.subarray ? 4 : 3, c.cmd.sensorkind) << r.version;
		EXPECT_EQ(0x01, c.cmd.optflags26 & 0x01);
		EXPECT_EQ(60000000, c.cmd.baseclock);
		// The ranges are read only where the commands are offered. The bounds follow from 2048
		// lines in steps of 8: the largest offset is 2048 - 8 = 2040 and the smallest height is
		// one step.
		if (r.subarray) {
			EXPECT_EQ(2040, rangeof(c.cmd.SVO).max);
			EXPECT_EQ(8, rangeof(c.cmd.SVO).step);
			EXPECT_EQ(8, rangeof(c.cmd.SVW).min);
			EXPECT_EQ(2048, rangeof(c.cmd.SVW).max);
		}
	}
	// A model reported as the 510 in "ORG": its own clock.
	camera org;
	// The text needs readable support to count as reported. The model passed to run() is the 033,
	// so the different clock can only come from this reply.
	org.cmd.ORG.set_text("K7629-510");
	org.cmd.ORG.add_support(COMMAND_SUPPORT_READABLE);
	ASSERT_EQ(1, org.run("K7629-033", "1.0", 70).answer);
	EXPECT_EQ(40000000, org.cmd.baseclock);
	EXPECT_EQ(1, org.cmd.exposureindex_rule);
	// The flag that each K7629-024 row above sets must stay clear for this model.
	EXPECT_EQ(0, org.cmd.optflags26 & 0x01);
}

TEST(tavocmd_setupfamilies, K7629_100_firmware)
{
	const struct
	{
		// The versions are again ordered as texts, so "1.15" lies below "1.3" and keeps the
		// shorter exposure limit. The R212 model keeps four binnings and the 'S' default at 1.1
		// and 1.2, whereas the plain model is already down to one binning at 1.15.
		const char *model, *version;
		int spxcount;
		char smd;
		// Upper exposure limit after the setup. In the two rows with firmware 1.08 it is expected
		// to be 0, so the limit of 10 starts at 1.09 for the plain model.
		double expmax;
		bool tns1, caib, option24;
	} rows[] = {
		{"K7629-124", "1.3", 1, 'N', 30, true, false, false},
		{"K7629-124", "1.4", 1, 'N', 30, true, true, false},
		{"K7629-124", "1.15", 1, 'N', 10, false, false, true},
		{"K7629-124", "1.09", 4, 'S', 10, false, false, true},
		{"K7629-124", "1.08", 4, 'S', 0, false, false, true},
		{"K7629-124A-06R212", "1.1", 4, 'S', 10, false, false, true},
		{"K7629-124A-06R212", "1.08", 4, 'S', 0, false, false, true},
		{"K7629-124A-06R212", "1.2", 4, 'S', 10, false, false, true},
	};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run(r.model, r.version, 71).answer);
		const std::string where = std::string(r.model) + " " + r.version;
		// This has to stop the test on failure, since the next line dereferences the array.
		ASSERT_NE(nullptr, c.cmd.SPX.get_support_array()) << where;
		EXPECT_EQ(r.spxcount, c.cmd.SPX.get_support_array()->count()) << where;
		EXPECT_EQ(r.smd, c.cmd.SMD.get_valuedefault()) << where;
		EXPECT_EQ(r.expmax, c.cmd.exposuremax_initial) << where;
		EXPECT_EQ(r.caib, c.cmd.CAI_B.is_readable() != 0) << where;
		EXPECT_EQ(r.option24, (c.cmd.optflags24 & 0x02) != 0) << where;
		EXPECT_EQ(r.tns1, c.cmd.TNS.get_support_array()->count() == 1) << where;
		// The same default of 2671 is expected for both commands, whatever the model and firmware
		// of the row.
		EXPECT_EQ(2671, c.cmd.SHT.get_valuedefault());
		EXPECT_EQ(2671, c.cmd.EST.get_valuedefault());
	}
	camera exact;
	ASSERT_EQ(1, exact.run("K7629-124", "1.3", 71).answer);
	EXPECT_EQ(0x01, exact.cmd.optflags26 & 0x01);
	camera r212;
	ASSERT_EQ(1, r212.run("K7629-124A-06R212", "1.1", 71).answer);
	// The R212 model differs from the plain 124 above in this flag and has its own clock and
	// longest readout time.
	EXPECT_EQ(0, r212.cmd.optflags26 & 0x01);
	EXPECT_EQ(40000000, r212.cmd.baseclock);
	EXPECT_DOUBLE_EQ(0.675, r212.cmd.framereadouttime_max);
}

TEST(tavocmd_setupfamilies, K7629_base_branches)
{
	// The 221 offers its fan from firmware 2.13; the 2## models the pulse trigger from 1.04.
	const struct
	{
		// The two limits are tested from both sides: 2.12 against 2.13 for the fan and 1.03
		// against 1.04 for the pulse trigger. The 2.12 row also shows that the pulse trigger does
		// not depend on the fan.
		const char *model, *version;
		bool fan, pulse;
	} rows[] = {
		{"K7629-221", "2.12", false, true},
		{"K7629-221", "2.13", true, true},
		{"K7629-233", "1.03", false, false},
		{"K7629-201-07W220", "1.04", false, true},
	};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run(r.model, r.version, 72).answer);
		const std::string where = std::string(r.model) + " " + r.version;
		EXPECT_EQ(r.fan, c.cmd.FAN.is_supported() != 0) << where;
		// The cooler scheme is not a separate choice: it is 1 exactly where the fan is offered and
		// 0 otherwise.
		EXPECT_EQ(r.fan ? 1 : 0, c.cmd.cooler_scheme) << where;
		EXPECT_EQ(r.pulse, c.cmd.get_synccmd_slot(7) != nullptr) << where;
		EXPECT_EQ(r.pulse, c.cmd.EMD.is_support('S') != 0) << where;
		// The option bit, slot 7 and the EMD letter 'S' describe the same pulse trigger and must
		// be set or left out together.
		EXPECT_EQ(r.pulse, (c.cmd.optflags8 & 0x01) != 0) << where;
		EXPECT_EQ(0, c.cmd.imageop_supported()) << where; // the view flag keeps a bit of its own
		EXPECT_EQ(1, c.cmd.EMD.is_support('F')) << where;
	}
	camera w220;
	ASSERT_EQ(1, w220.run("K7629-201-07W220", "1.0", 72).answer);
	// This model takes its trigger entry in slot 11 in place of slot 9. The K7629-512 below leaves
	// slot 9 empty as well and also drops the 'F' that each row above offers.
	EXPECT_NE(nullptr, w220.cmd.get_synccmd_slot(11));
	EXPECT_EQ(nullptr, w220.cmd.get_synccmd_slot(9));
	camera m512;
	ASSERT_EQ(1, m512.run("K7629-512", "3.20", 73).answer);
	EXPECT_EQ(nullptr, m512.cmd.get_synccmd_slot(9));
	EXPECT_EQ(0, m512.cmd.EMD.is_support('F'));
	EXPECT_EQ(19, m512.cmd.sensorkind);
}

TEST(tavocmd_setupfamilies, K7629_502_board_address)
{
	const struct
	{
		// INF holds two versions around a '-'. The 511 gets address rule 2 only if both are new
		// enough: "3.13-2.49" fails on the second half, and "3.12-9.99" fails on the first however
		// high the second is. "2.5a" passes because 'a' sorts after '0'. The 502 has rule 2 even
		// with "1.00-1.00".
		const char *model, *version, *inf;
		int address, unit;
		bool splitview;
	} rows[] = {
		{"K7629-511", "3.13", "3.13-2.49", 8, 8, false},
		{"K7629-511", "3.13", "3.13-2.50", 2, 0, false},
		{"K7629-511", "3.14", "3.13-2.5a", 2, 0, true},
		{"K7629-512", "3.0", "3.12-9.99", 8, 8, true},
		{"K7629-502", "3.0", "1.00-1.00", 2, 0, false},
	};
	for (const auto &r : rows) {
		camera c(r.inf);
		ASSERT_EQ(1, c.run(r.model, r.version, 73).answer);
		const std::string where = std::string(r.model) + " " + r.version + " " + r.inf;
		EXPECT_EQ(r.address, c.cmd.cameraaddress_rule) << where;
		// The horizontal unit goes with the address rule: 8 with rule 8, and 0 with rule 2.
		EXPECT_EQ(r.unit, c.cmd.horzunit) << where;
		// Split view depends on the model and its firmware, not on INF: the 511 gains it between
		// 3.13 and 3.14, while the 512 has it at 3.0 already.
		EXPECT_EQ(r.splitview, (c.cmd.splitviewflags & 0x40) != 0) << where;
		// Only the 502 row runs at 60 MHz; the others expect 80 MHz, including the 511 rows that
		// share address rule 2 with it. The model is a char pointer, so it is compared with
		// strcmp.
		EXPECT_EQ(r.address == 2 && !strcmp(r.model, "K7629-502") ? 60000000 : 80000000, c.cmd.baseclock) << where;
	}
}

TEST(tavocmd_setupfamilies, K4957_and_K7495)
{
	const struct
	{
		// The two models are complementary: the first has one line more and BFL, the second has
		// its own sensor kind and SSM. Neither offers both commands.
		const char *model;
		int height, kind;
		bool ssm, bfl;
	} rows[] = {{"K4957-69", 513, 1, false, true}, {"K4957-7A", 512, 39, true, false}};
	for (const auto &r : rows) {
		camera c;
		c.cmd.framereadouttime = 99; // a stale value the setup must replace
		ASSERT_EQ(1, c.run(r.model, "1.0", 78).answer);
		EXPECT_EQ(r.height, c.cmd.sensorheight) << r.model;
		EXPECT_EQ(r.kind, c.cmd.sensorkind) << r.model;
		EXPECT_EQ(r.ssm, c.cmd.SSM.is_supported() != 0) << r.model;
		EXPECT_EQ(r.bfl, c.cmd.BFL.is_supported() != 0) << r.model;
		// The setup ends with the defaults as camera values and the readout time cached from its timing.
		EXPECT_EQ(c.cmd.TNS.get_valuedefault(), c.cmd.TNS.get_value()) << r.model;
		if (r.ssm) {
			EXPECT_EQ(c.cmd.SSM.get_valuedefault(), c.cmd.SSM.get_value());
			EXPECT_EQ('N', c.cmd.SSM.get_value());
		}
		// The expected time is worked out here from the same timing object the setup uses, with 0
		// as the result when the timing has no answer. That is why an exact comparison is right
		// and no tolerance is needed.
		double t = 0;
		// The pointer is dereferenced right below, so a missing timing object has to end the test
		// here.
		ASSERT_NE(nullptr, c.cmd.timinginfo);
		if (!c.cmd.timinginfo->get_framereadouttime(c.cmd, t))
			t = 0;
		EXPECT_EQ(t, c.cmd.framereadouttime) << r.model;
		EXPECT_EQ(128, c.cmd.BGN.get_valuedefault());
	}
	camera ccu;
	ASSERT_EQ(1, ccu.run("K7495-900", "1.0", 77).answer);
	for (char l : {'N', 'E', 'S', 'Z'})
		EXPECT_EQ(1, ccu.cmd.AMD.is_support(l)) << l;
	EXPECT_EQ(0, ccu.cmd.grabber_mask);
	ASSERT_NE(nullptr, ccu.cmd.alucmd_spotnoisereducer);
	// The spot noise reducer table is indexed by its setting: entry 1 holds the letter 'O' and
	// entry 0 holds none.
	EXPECT_EQ('O', ccu.cmd.alucmd_spotnoisereducer[1]);
	EXPECT_EQ(0, ccu.cmd.alucmd_spotnoisereducer[0]);
	camera board;
	ASSERT_EQ(1, board.run("BOARD02", "1.0", 75).answer);
	// A setup may succeed without a timing object, as here, so code that uses timinginfo has to
	// check it for null first.
	EXPECT_EQ(nullptr, board.cmd.timinginfo);
	EXPECT_EQ(1024, board.cmd.grabber_mask);
}

TEST(tavocmd_setupfamilies, K60487_34_firmware)
{
	// Versions compare as texts: 2.10 sorts below 2.5 and is early firmware.
	const struct
	{
		const char *version;
		// This option has an upper limit as well. It covers "2.5" to "2.7", and "2.71", which
		// sorts just after "2.7", is already outside.
		bool later, option18;
	} rows[] = {{"2.10", false, false}, {"2.5", true, true}, {"2.7", true, true}, {"2.71", true, false},
		    {"2.6", true, true}, {"3.0", true, false}};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run("K60487-34", r.version, 109).answer);
		// The addresses are compared, so the slot must point at this very table entry and not
		// merely at one with equal content.
		EXPECT_EQ(r.later ? &SYNCCMD_INTERNAL : &SYNCCMD_NONAMD, c.cmd.get_synccmd_slot(0)) << r.version;
		EXPECT_EQ(r.later ? &SYNCCMD_SOFTEDGE : &SYNCCMD_NONAMD, c.cmd.get_synccmd_slot(14)) << r.version;
		EXPECT_EQ(r.later, c.cmd.get_synccmd_slot(5) != nullptr) << r.version;
		// Early firmware has no AMD command at all, which is why its slots 0 and 14 hold the entry
		// that works without one and its slot 5 stays empty.
		EXPECT_EQ(r.later, c.cmd.AMD.is_supported() != 0) << r.version;
		EXPECT_EQ(r.option18, (c.cmd.optflags18 & 0x02) != 0) << r.version;
		EXPECT_EQ(r.later ? 2620 : 0, c.cmd.framerecover_period) << r.version;
		EXPECT_NEAR(0.12611, c.cmd.triggerblanking_default, 1e-9);
		EXPECT_EQ(2, c.cmd.ndr_mode);
	}
	camera hs;
	ASSERT_EQ(1, hs.run("K60487-34HS", "2.5", 110).answer);
	// The HS model has its own NDR mode, 1 where the rows above expect 2.
	EXPECT_EQ(1, hs.cmd.ndr_mode);
	EXPECT_EQ(4, hs.cmd.ndr_viewstate3);
	EXPECT_EQ(2, hs.cmd.TNS.get_support_array()->count());
}

TEST(tavocmd_setupfamilies, K60487_34WS_board_revision)
{
	// The revision starts two characters after the first '-'; a text that ends before it has none
	// (the frame-recovery words are set) and nothing past the text is read.
	const struct
	{
		// In "A-x4" the first '-' is at index 1, so the revision is read from index 3 and is 4;
		// "A-x3" gives 3, and the limit lies between them. "A-r12-b" gives 12, because only the
		// first '-' counts. "A-rz" has no digits and counts as none. The long digit string must
		// not overflow into a small revision. The plain K60487-34 ignores the revision, even 9.
		const char *model, *inf;
		bool recover;
	} rows[] = {
		{"K60487-34WS", "-", true},	{"K60487-34WS", "A-", true},	 {"K60487-34WS", "A-x", true},
		{"K60487-34WS", "A-x4", false},	{"K60487-34WS", "A-x3", true},	 {"K60487-34WS", "A-r12-b", false},
		{"K60487-34WS", "A-rz", true},	{"K60487-34WS", "NODASH", true}, {"K60487-34WS", "", true},
		{"K60487-34", "A-x9", true},	{"K60487-34WS", "A-x99999999999999999999", false},
	};
	for (const auto &r : rows) {
		// An earlier, longer reply leaves a revision 9 behind the end of the text: a read past the end finds it.
		camera c("Z-x9999999999");
		// Replaces the text only; the readable support from the constructor stays. For "A-" the
		// revision would start at index 3, behind the terminator at index 2, exactly where the
		// earlier text has a '9'. A setup that reads on would find a high revision and leave the
		// recovery words at 0.
		c.cmd.INF.set_text(r.inf);
		ASSERT_EQ(1, c.run(r.model, "2.6", 109).answer) << r.inf;
		// The three words belong together: they are either all set or all 0.
		EXPECT_EQ(r.recover ? 2620 : 0, c.cmd.framerecover_period) << r.model << " " << r.inf;
		EXPECT_EQ(r.recover ? 130 : 0, c.cmd.framerecover_window) << r.model << " " << r.inf;
		EXPECT_EQ(r.recover ? 30 : 0, c.cmd.framerecover_guard) << r.model << " " << r.inf;
	}
}

TEST(tavocmd_setupfamilies, line_and_demo_slots)
{
	const struct
	{
		// One name is the beginning of the other, so the longer one must be tested before a plain
		// prefix match. With the "01" the second letter is 'E' on slot 32, without it 'R' on slot
		// 34.
		const char *model;
		char second;
		int slot;
	} rows[] = {{"K53110-10E01", 'E', 32}, {"K53110-10E", 'R', 34}};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run(r.model, "1.0", 134).answer);
		EXPECT_EQ(1, c.cmd.AMD.is_support('N')) << r.model;
		EXPECT_EQ(1, c.cmd.AMD.is_support(r.second)) << r.model;
		// The letter of the other model must be absent, which shows that the two are not simply
		// offered side by side.
		EXPECT_EQ(0, c.cmd.AMD.is_support(r.second == 'E' ? 'R' : 'E')) << r.model;
		// The line slots, and no area trigger but the constructor's software level (slot 15).
		for (int i = 32; i <= 41; ++i)
			EXPECT_EQ(i == 35 || i == r.slot, c.cmd.get_synccmd_slot(i) != nullptr) << r.model << " slot " << i;
		for (int i : {0, 5, 6, 7, 8, 14})
			EXPECT_EQ(nullptr, c.cmd.get_synccmd_slot(i)) << r.model << " slot " << i;
	}
	camera demo;
	ASSERT_EQ(1, demo.run("V91611-DEMO-UNIT", "1.0", 121).answer);
	// The loop covers the whole table, so here even slot 15, which the line models above keep from
	// the constructor, must have been emptied.
	for (int i = 0; i < TAVOCMD_SYNCSLOTCOUNT; ++i)
		EXPECT_EQ(i == 35 || i == 32, demo.cmd.get_synccmd_slot(i) != nullptr) << "slot " << i;
	EXPECT_EQ(0, demo.cmd.support_apiver);

	// The K43896-11 firmware 0.21: its software level trigger sends the start letters.
	camera v021;
	ASSERT_EQ(1, v021.run("K43896-11", "0.21", 111).answer);
	EXPECT_EQ(&SYNCCMD_SOFTSTART, v021.cmd.get_synccmd_slot(15));
	// Both software level slots point at the same start entry, so the same letters go out
	// whichever of them is used.
	EXPECT_EQ(&SYNCCMD_SOFTSTART, v021.cmd.get_synccmd_slot(17));
	EXPECT_EQ(1, v021.cmd.CSW.is_supported());
	EXPECT_EQ(3, v021.cmd.cooler_scheme);
}

TEST(tavocmd_setupfamilies, K30910_22_clock_and_dualbeam)
{
	// Firmware 0.12 and before: the slower clock; versions are texts, so "0.120" sorts above "0.12".
	const struct
	{
		// Dual beam appears at 2.72, 3.10 and 3.10b but not at 3.1, so the 3.10 condition needs
		// all four characters. The clock limit lies directly after "0.12".
		const char *version;
		double clock;
		bool dualbeam;
	} rows[] = {{"0.12", 250000000, false}, {"0.11", 250000000, false}, {"0.120", 266000000, false},
		    {"0.13", 266000000, false},	{"2.72", 266000000, true},	{"3.10", 266000000, true},
		    {"3.10b", 266000000, true},	{"3.1", 266000000, false}};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run("K30910-22C", r.version, 99).answer) << r.version;
		EXPECT_EQ(r.clock, c.cmd.baseclock) << r.version;
		// An untouched command set supplies the constructor's default, so the slow-clock rows
		// check that the setup leaves the blanking alone without repeating its number here.
		const TAVO_COMMAND fresh;
		EXPECT_EQ(r.clock > 250000000 ? 0.0001 : fresh.triggerblanking_default, c.cmd.triggerblanking_default)
			<< r.version;
		EXPECT_EQ(r.dualbeam, is_k30910_22_dualbeam_demo(&c.cmd) != 0) << r.version;
		if (r.dualbeam) {
			for (char l : {'N', 'E', 'S', 'L', 'D'})
				EXPECT_EQ(1, c.cmd.AMD.is_support(l)) << r.version << " " << l;
			EXPECT_EQ(0, c.cmd.AMD.is_support('W')) << r.version;
			EXPECT_EQ(1, c.cmd.WRD.is_support('F'));
			EXPECT_EQ(1, c.cmd.WRD.is_support('B'));
			EXPECT_EQ(0, c.cmd.WRD.is_support('D'));
			EXPECT_NE(nullptr, c.cmd.get_synccmd_slot(44)); // light sheet
			EXPECT_NE(nullptr, c.cmd.get_synccmd_slot(55)); // dual beam
		}
	}
	// The query accepts a null command set and answers no instead of dereferencing it.
	EXPECT_EQ(0, is_k30910_22_dualbeam_demo(nullptr));
}

TEST(tavocmd_setupfamilies, K30910_22_special_lines)
{
	// Prefix 2.90: split view only, on its own slot; the rest of the text does not matter.
	for (const char *v : {"2.90", "2.90.7", "2.9Z"}) {
		camera c;
		ASSERT_EQ(1, c.run("K30910-22C", v, 99).answer) << v;
		// Only the first four characters are compared: "2.90.7" belongs to the special line, while
		// "2.9Z" shares three of them and must get the ordinary setup.
		const bool p290 = strncmp(v, "2.90", 4) == 0;
		EXPECT_EQ(p290, c.cmd.AMD.is_support('W') && !c.cmd.AMD.is_support('N')) << v;
		EXPECT_EQ(p290 ? 1 : 32, c.cmd.sensorkind) << v;
		EXPECT_EQ(p290 ? 1 : 12, c.cmd.vertrule) << v;
		if (p290) {
			for (int i : {0, 5, 6, 7, 8, 14})
				EXPECT_EQ(nullptr, c.cmd.get_synccmd_slot(i)) << v << " slot " << i;
			// Of the extended slots 42 to 62 only 48 may be filled, so light sheet, dual beam and
			// shift ROI must all be gone for this firmware.
			for (int i = 42; i <= 62; ++i)
				EXPECT_EQ(i == 48, c.cmd.get_synccmd_slot(i) != nullptr) << v << " slot " << i;
			EXPECT_EQ(1, c.cmd.WMD.is_support('I'));
			EXPECT_EQ(0, c.cmd.SMD.is_supported());
		}
	}
	// Prefix 2.78 with the normal slots taking the split-view letters: start slots empty, shift ROI kept.
	camera sv;
	// The flag has to be set before run(), since it decides which entries the setup puts into the
	// normal slots.
	sv.cmd.splitviewflags |= 0x08;
	ASSERT_EQ(1, sv.run("K30910-22C", "2.78", 99).answer);
	EXPECT_EQ(1, sv.cmd.AMD.is_support('W'));
	for (char l : {'N', 'E', 'S', 'L'})
		EXPECT_EQ(0, sv.cmd.AMD.is_support(l)) << l;
	const struct
	{
		int slot;
		// Expected entry of the slot; null means that the slot must be empty.
		const SYNCCMD *entry;
	} slots[] = {{0, &SYNCCMD_SPLITVIEW_INTERNAL}, {5, &SYNCCMD_SPLITVIEW_EXTEDGE}, {6, &SYNCCMD_SPLITVIEW_EXTLEVEL},
		     {7, &SYNCCMD_SPLITVIEW_EXTPULSE},	{14, &SYNCCMD_SPLITVIEW_SOFTEDGE}, {8, nullptr},
		     {17, nullptr},			{61, &SYNCCMD_SHIFTROI_EXTBURST}, {62, &SYNCCMD_SHIFTROI_SOFTBURST}};
	for (const auto &s : slots)
		EXPECT_EQ(s.entry, sv.cmd.get_synccmd_slot(s.slot)) << "slot " << s.slot;
	// With the split-view entries in the normal slots, their own range 42 to 54 must be empty, or
	// the same mode would be offered twice.
	for (int i = 42; i <= 54; ++i)
		EXPECT_EQ(nullptr, sv.cmd.get_synccmd_slot(i)) << "slot " << i;
	EXPECT_EQ(0x10, sv.cmd.splitviewflags & 0x10);
	// Without the flag the same firmware offers both sets, less the split-view start slots.
	camera plain;
	ASSERT_EQ(1, plain.run("K30910-22C", "2.78", 99).answer);
	EXPECT_NE(nullptr, plain.cmd.get_synccmd_slot(44));
	EXPECT_NE(nullptr, plain.cmd.get_synccmd_slot(48));
	// Slots 52 and 54 are the split-view counterparts of the start slots 8 and 17, as the pairing
	// at the end of this test shows.
	EXPECT_EQ(nullptr, plain.cmd.get_synccmd_slot(52));
	EXPECT_EQ(nullptr, plain.cmd.get_synccmd_slot(54));
	EXPECT_EQ(1, plain.cmd.AMD.is_support('N'));
	EXPECT_EQ(1, plain.cmd.AMD.is_support('W'));

	// Emulated split view copies the normal slots.
	camera emu;
	emu.cmd.splitviewflags |= SPLITVIEWFLAGS_EMULATION_ALLOWED;
	ASSERT_EQ(1, emu.run("K30910-22C", "2.6", 99).answer);
	// The two lists are read in pairs: slot 48 must equal slot 0, slot 49 slot 5, and so on up to
	// slot 54 and slot 17. The loop count of 7 has to match both lists.
	const int to[] = {48, 49, 50, 51, 52, 53, 54}, from[] = {0, 5, 6, 7, 8, 14, 17};
	for (int i = 0; i < 7; ++i)
		EXPECT_EQ(emu.cmd.get_synccmd_slot(from[i]), emu.cmd.get_synccmd_slot(to[i])) << to[i];
	// The comparison above would also succeed if both sides were null, so at least one copied slot
	// is checked to be filled.
	EXPECT_NE(nullptr, emu.cmd.get_synccmd_slot(48));
}

TEST(tavocmd_setupfamilies, K17816_firmware_and_stored_settings)
{
	const struct
	{
		// Three limits are bracketed: LTV arrives between 4.01 and 4.19, the extraction unit
		// between 4.19 and 4.29, and the large ACN range at 4.30. "4.4" counts as later than
		// "4.30", so these versions too are compared as texts and not by the minor number.
		const char *version;
		int acnmax, extraction;
		bool ltv;
	} rows[] = {{"4.30", 65535, 64, true}, {"4.4", 65535, 64, true},  {"4.29", 10000, 64, true},
		    {"4.19", 10000, 0, true},  {"4.01", 10000, 0, false}, {"0.21", 10000, 0, false}};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run("K17816-", r.version, 115).answer) << r.version;
		EXPECT_EQ(r.acnmax, rangeof(c.cmd.ACN).max) << r.version;
		EXPECT_EQ(r.extraction, c.cmd.extraction_unit) << r.version;
		// Extraction takes a window of at least 64 lines a half on every firmware.
		EXPECT_EQ(64, c.cmd.extraction_minlines) << r.version;
		// The flag is the opposite of the extraction unit: it is set exactly where the unit is 0.
		EXPECT_EQ(r.extraction == 0, (c.cmd.optflags22 & 0x01) != 0) << r.version;
		EXPECT_EQ(r.ltv, c.cmd.LTV.is_settable() != 0) << r.version;
		EXPECT_EQ(0, c.cmd.LTV.is_readable());
	}
	// The stored pixel-correction mode sits in bits 4 to 6; only 1 and 2 name a mode of their own.
	const struct
	{
		int bits;
		// Default letter expected for the mode. The values 3 and 7 must fall back to 'S' like 0;
		// masking only two of the three bits would misread 7.
		char pcl;
	} modes[] = {{0, 'S'}, {1, 'M'}, {2, 'A'}, {3, 'S'}, {7, 'S'}};
	for (const auto &m : modes) {
		camera c;
		c.cmd.SSW_2.set_value((m.bits << 4) | 0x8f); // neighbouring bits set, which must not matter
		ASSERT_EQ(1, c.run("K17816-", "4.30", 115).answer);
		EXPECT_EQ(m.pcl, c.cmd.PCL.get_valuedefault()) << m.bits;
	}
	// Output selections per channel from two bits each: channel 1 bits 12-13, 2 bits 10-11, 3 bits 8-9.
	camera ose;
	// Gives channel 1 the value 1, channel 2 the value 3 and channel 3 the value 2. All three
	// differ, so swapped channels or shifts would show: 1 is expected as "L", 2 as "V1" and 3 as
	// "V2".
	ose.cmd.SSW_2.set_value((1 << 12) | (3 << 10) | (2 << 8));
	ASSERT_EQ(1, ose.run("K17816-", "4.30", 115).answer);
	const char *expected[] = {"L", "V2", "V1"};
	for (int ch = 1; ch <= 3; ++ch) {
		// One command object serves all three channels, so the channel has to be selected before
		// its default text is read. Channels count from 1, the expected texts from 0.
		ose.cmd.OSE_ch.set_target_channel(ch);
		EXPECT_STREQ(expected[ch - 1], ose.cmd.OSE_ch.get_defaulttext()) << ch;
	}
	// The 20C-60 is a K17816 with one more option, and is stored as one.
	camera c60;
	ASSERT_EQ(1, c60.run("K17816-20C-60", "4.30", 116).answer);
	// Run with code 116 but stored as 115, so later code that tests the camera model sees the
	// K17816.
	EXPECT_EQ(115, c60.cmd.cameramodel);
	EXPECT_EQ(0x04, c60.cmd.optflags26 & 0x04);
	EXPECT_EQ(64, c60.cmd.extraction_minlines);
}

TEST(tavocmd_setupfamilies, K30910_22C_63_split_view_letters)
{
	const bool flags[] = {false, true};
	for (bool sv : flags) {
		camera c;
		// The flag goes in before run() in one of the two passes; everything else is the same, so
		// each difference below comes from it.
		if (sv)
			c.cmd.splitviewflags |= 0x08;
		ASSERT_EQ(1, c.run("K30910-22C-63", "1.0", 102).answer) << sv;
		// With the flag the normal letter disappears, since the normal slots then hold the
		// split-view entries. 'W' is offered either way.
		EXPECT_EQ(!sv, c.cmd.AMD.is_support('N') != 0) << sv;
		EXPECT_EQ(1, c.cmd.AMD.is_support('W')) << sv;
		EXPECT_EQ(sv ? &SYNCCMD_SPLITVIEW_INTERNAL : &SYNCCMD_INTERNAL, c.cmd.get_synccmd_slot(0)) << sv;
		EXPECT_EQ(sv ? nullptr : &SYNCCMD_EXTSTART, c.cmd.get_synccmd_slot(8)) << sv;
		EXPECT_EQ(sv ? nullptr : &SYNCCMD_LIGHTSHEET_INTERNAL, c.cmd.get_synccmd_slot(44)) << sv;
		// Slot 52 stays empty and slot 61 filled in both passes: the split-view start is never
		// offered here and shift ROI does not depend on the flag.
		EXPECT_EQ(nullptr, c.cmd.get_synccmd_slot(52)) << sv;
		EXPECT_EQ(&SYNCCMD_SHIFTROI_EXTBURST, c.cmd.get_synccmd_slot(61)) << sv;
		EXPECT_EQ(0x10, c.cmd.splitviewflags & 0x10);
	}
	camera c58;
	ASSERT_EQ(1, c58.run("K30910-22C-58", "1.0", 101).answer);
	EXPECT_EQ(524, c58.cmd.horzdummy_left);
	EXPECT_EQ(1000, c58.cmd.sensorwidth);
	int32_t min = 0, max = 0, step = 0;
	// The index selects one range of a command that has several; the return value of 1 is asserted
	// first because the bounds are only meaningful then.
	ASSERT_EQ(1, c58.cmd.UNQ_50.get_support_range(2, min, max, step));
	EXPECT_EQ(5, min);
	EXPECT_EQ(1000, max);
}

TEST(tavocmd_setupfamilies, K50289_201_size_and_firmware)
{
	// No size stored and none reported: the usual 2048 x 128.
	TAVO_COMMAND none;
	// initial_setup is called directly here, on a command set whose size replies are untouched.
	ASSERT_EQ(1, none.initial_setup("K50289-201", "1.01", 79, 0));
	EXPECT_EQ(2048, none.sensorwidth);
	EXPECT_EQ(128, none.sensorheight);
	EXPECT_EQ(1000, rangeof(none.HLN).min);
	// The camera's own size when it reports one.
	TAVO_COMMAND reported;
	reported.CAI_H.set_value(1024);
	reported.CAI_V.set_value(64);
	// The values alone are only stored; the readable support is what marks the size as reported by
	// the camera.
	reported.CAI_H.add_support(COMMAND_SUPPORT_READABLE);
	reported.CAI_V.add_support(COMMAND_SUPPORT_READABLE);
	ASSERT_EQ(1, reported.initial_setup("K50289-201", "1.02", 79, 0));
	EXPECT_EQ(1024, reported.sensorwidth);
	EXPECT_EQ(64, reported.sensorheight);
	// The shortest line falls from 1000 at firmware 1.01 to 600 at 1.02.
	EXPECT_EQ(600, rangeof(reported.HLN).min);
	EXPECT_EQ(65535, rangeof(reported.HLN).max);
	// The 501 runs the short line at any firmware; code 81 has its own size and line.
	TAVO_COMMAND m501;
	ASSERT_EQ(1, m501.initial_setup("K50289-501", "1.0", 79, 0));
	EXPECT_EQ(600, rangeof(m501.HLN).min);
	TAVO_COMMAND c81;
	c81.CAI_H.set_value(1024);
	c81.CAI_H.add_support(COMMAND_SUPPORT_READABLE);
	ASSERT_EQ(1, c81.initial_setup("K50289-506", "1.0", 81, 0));
	// The camera reports 1024, but this code must keep its own width of 2048.
	EXPECT_EQ(2048, c81.sensorwidth);
	EXPECT_EQ(3300, rangeof(c81.HLN).min);
	EXPECT_EQ(2, c81.system_scheme);
}

TEST(tavocmd_setupfamilies, K50289_line_base)
{
	// A one-line area: the vertical offset is fixed at 0.
	const int heights[] = {1, 64};
	for (int h : heights) {
		TAVO_COMMAND cmd;
		cmd.sensorwidth = 4096;
		cmd.sensorheight = h;
		// The first entry of the bit depth list must be set before the base runs, because the base
		// offers it as the ADS value.
		cmd.bitsperchannel_list[0] = 12;
		cmd._setup_K50289_Garvelle_base();
		const span svo = rangeof(cmd.SVO);
		EXPECT_EQ(h - 1, svo.max) << h;
		// With 64 lines the offset runs from 0 to 63 in steps of 1. With one line the maximum is 1
		// - 1 = 0, and the step must be 0 as well to mark a fixed value.
		EXPECT_EQ(h == 1 ? 0 : 1, svo.step) << h;
		EXPECT_EQ(h, rangeof(cmd.SVW).max) << h;
		EXPECT_EQ(1, cmd.ADS.is_support(12));
		EXPECT_EQ(0, cmd.ADS.is_readable());
	}
	// The line timing constants of the 504 models.
	const struct
	{
		const char *model;
		// The first two constants are the same for all three models, so only entries 2 to 4 are
		// listed. The 512 and 513 differ in the last entry alone.
		double t2, t3, t4;
	} rows[] = {
		{"K50289-504", 8.96e-7, 6e-7, 0},
		{"K50289-512", 5.76e-7, 3.0 / 7000000, 1.4},
		{"K50289-513", 5.76e-7, 3.0 / 7000000, 0},
	};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run(r.model, "1.0", 80).answer);
		EXPECT_EQ(546, c.cmd.linetiming[0]) << r.model;
		EXPECT_EQ(539, c.cmd.linetiming[1]) << r.model;
		EXPECT_DOUBLE_EQ(r.t2, c.cmd.linetiming[2]) << r.model;
		EXPECT_DOUBLE_EQ(r.t3, c.cmd.linetiming[3]) << r.model;
		EXPECT_DOUBLE_EQ(r.t4, c.cmd.linetiming[4]) << r.model;
		EXPECT_EQ(1, c.cmd.ADS.is_support(16)) << r.model;
	}
	camera k510;
	ASSERT_EQ(1, k510.run("K50289-510", "1.0", 82).answer);
	EXPECT_DOUBLE_EQ(5e-7, k510.cmd.linetiming[3]);
	camera k518;
	ASSERT_EQ(1, k518.run("K50289-518", "2.1", 84).answer);
	EXPECT_EQ(nullptr, k518.cmd.get_synccmd_slot(34));
	EXPECT_EQ(nullptr, k518.cmd.get_synccmd_slot(35));
	EXPECT_EQ(256, k518.cmd.tempbuffer_lines);
	EXPECT_EQ(10000000, k518.cmd.baseclock);
	// The two gain commands are told apart by their suffix, so a missing or swapped suffix would
	// address the wrong one.
	EXPECT_STREQ("/1", k518.cmd.CEG_A.get_suffix());
	EXPECT_STREQ("/2", k518.cmd.CEG_B.get_suffix());
	EXPECT_EQ(0, k518.cmd.ADS.is_supported());
}

TEST(tavocmd_setupfamilies, K50289_701_output_depth)
{
	const struct
	{
		const char *model;
		// The depth and the grabber mask go together: 1048576 is one bit, 0x100000, while 2228224
		// is two, 0x220000. In the last row ADS is not offered and the 12 is not compared.
		int ads, grabbers;
		bool adsoff;
	} rows[] = {
		{"K50289-701A", 8, 1048576, false},
		{"K50289-701", 12, 2228224, false},
		{"K50289-701B", 12, 2228224, false},
		{"K50289-701B52", 12, 2228224, true},
	};
	for (const auto &r : rows) {
		camera c;
		ASSERT_EQ(1, c.run(r.model, "1.11", 91).answer) << r.model;
		EXPECT_EQ(r.grabbers, c.cmd.grabber_mask) << r.model;
		EXPECT_EQ(r.adsoff, c.cmd.ADS.is_supported() == 0) << r.model;
		if (!r.adsoff) {
			ASSERT_NE(nullptr, c.cmd.ADS.get_support_array()) << r.model;
			// Exactly one depth is offered, so the array must have a single entry in addition to
			// containing the right value.
			EXPECT_EQ(1, c.cmd.ADS.get_support_array()->count()) << r.model;
			EXPECT_EQ(1, c.cmd.ADS.is_support(r.ads)) << r.model;
		}
		EXPECT_NE(nullptr, c.cmd.get_synccmd_slot(28));
	}
	camera early;
	ASSERT_EQ(1, early.run("K50289-701", "1.00", 91).answer);
	// Slot 28 depends on the firmware: it is filled in the 1.11 rows above and empty at 1.00,
	// where BGC is missing too.
	EXPECT_EQ(nullptr, early.cmd.get_synccmd_slot(28));
	EXPECT_EQ(0, early.cmd.BGC.is_supported());
	EXPECT_EQ(1, early.cmd.correction_rule);
}

TEST(tavocmd_setupfamilies, K50289_C01_line_by_width)
{
	const struct
	{
		// The boundary is at 4096: one pixel less, 4095, already gets the shorter line of 160, and
		// so does a width of 0.
		int width, line;
	} rows[] = {{4096, 320}, {2048, 160}, {4095, 160}, {0, 160}};
	for (const auto &r : rows) {
		TAVO_COMMAND cmd;
		// The width is set without readable support, and this setup must take it over as it is,
		// even 0; no usual size is put in its place.
		cmd.CAI_H.set_value(r.width);
		ASSERT_EQ(1, cmd.initial_setup("K50289-C01", "1.0", 94, 0));
		EXPECT_EQ(r.width, cmd.sensorwidth);
		EXPECT_EQ(r.line, rangeof(cmd.HLN).min) << r.width;
		EXPECT_EQ(r.line, cmd.HLN.get_valuedefault()) << r.width;
		EXPECT_EQ(65535, rangeof(cmd.HLN).max);
		EXPECT_DOUBLE_EQ(1e-5, cmd.triggerblanking_default) << r.width;
		// BGN is a list of single values, not a continuous range: 65536 is in it and 3 is not.
		EXPECT_EQ(1, cmd.BGN.is_support(65536));
		EXPECT_EQ(0, cmd.BGN.is_support(3));
		EXPECT_EQ(1024, cmd.BGN.get_valuedefault());
	}
}

TEST(tavocmd_setupfamilies, jigs_by_second_port)
{
	// The K50289 jig without its K50289-511 keeps the constructor's size and offers single zero values.
	camera bare;
	// The text of the second port selects the branch, so it must be set before run(). This one
	// names a model the jig does not know.
	bare.cmd.CAI_T_1.set_text("K50289-999");
	ASSERT_EQ(1, bare.run("K50289JIG", "1.0", 95).answer);
	// Supplies the constructor's values for comparison, which proves that the setup left them
	// alone without fixing their numbers here.
	const TAVO_COMMAND fresh;
	EXPECT_EQ(fresh.sensorwidth, bare.cmd.sensorwidth);
	EXPECT_EQ(30, bare.cmd.sensorkind);
	EXPECT_EQ(fresh.exposuretype_internal, bare.cmd.exposuretype_internal);
	EXPECT_EQ(0, rangeof(bare.cmd.HLN).max);
	camera with511;
	with511.cmd.CAI_T_1.set_text("K50289-511");
	ASSERT_EQ(1, with511.run("K50289JIG", "1.0", 95).answer);
	EXPECT_EQ(2048, with511.cmd.sensorwidth);
	EXPECT_EQ(1, with511.cmd.sensorkind);
	EXPECT_EQ(4883, rangeof(with511.cmd.HLN).max);
	EXPECT_EQ(2000, with511.cmd.SHM.get_timeout());

	// The K92531 jig: no second camera (empty or a control character) is the K50289-624.
	const struct
	{
		// The escape ends after "05" because 'j' is no hexadecimal digit, so the text starts with
		// the control character 5 followed by "junk".
		const char *second;
		bool m624, tps0;
	} rows[] = {{"", true, false}, {"\x05junk", true, false}, {"K50289-624", true, true}, {"K50289-511", false, true}};
	for (const auto &r : rows) {
		camera c;
		c.cmd.CAI_T_1.set_text(r.second);
		ASSERT_EQ(1, c.run("K92531-JIG01", "1.0", 117).answer);
		EXPECT_EQ(r.m624 ? 1173 : 0, rangeof(c.cmd.FBL).max) << r.second;
		// TPS 0 needs a second camera that is really named. An empty or unreadable reply gets the
		// K50289-624 setup in FBL but offers only TPS 1.
		EXPECT_EQ(r.tps0, c.cmd.TPS.is_support(0) != 0) << r.second;
		EXPECT_EQ(1, c.cmd.TPS.is_support(1)) << r.second;
		EXPECT_EQ('P', c.cmd.esc_letters[32]);
	}
}

TEST(tavocmd_setupfamilies, K30910_others)
{
	// The C-50 takes every newest-firmware branch whatever its version.
	camera c50;
	// The version 0.1 is deliberately low: a setup that still compared it would miss the commands
	// expected below.
	ASSERT_EQ(1, c50.run("K30910-10C-50", "0.1", 97).answer);
	EXPECT_EQ(1, c50.cmd.IPR.is_supported());
	EXPECT_EQ(1, c50.cmd.IFN.is_supported());
	EXPECT_EQ(0, c50.cmd.CC1.is_supported());
	EXPECT_EQ(98, c50.cmd.initialize_rule);
	EXPECT_EQ(1, c50.cmd.framebundle_scheme);
	// Without a readout-speed reply the slower-speed exposure and defaults; the value is set last.
	camera k3x;
	ASSERT_EQ(1, k3x.run("K30910-34", "0.12", 105).answer);
	double min = 0, max = 0, step = 0;
	k3x.cmd.AET.get_support_range(min, max, step);
	EXPECT_DOUBLE_EQ(3e-5, min);
	EXPECT_DOUBLE_EQ(0.02643, k3x.cmd.AET.get_valuedefault());
	// The current value of 0.01 differs from the default of 0.02643, so it must be set after the
	// default; the reverse order would let the default overwrite it.
	EXPECT_DOUBLE_EQ(0.01, k3x.cmd.AET.get_value());
	camera c34;
	ASSERT_EQ(1, c34.run("K30910-34C-01", "1.2", 108).answer);
	EXPECT_DOUBLE_EQ(0.02643, c34.cmd.AET.get_valuedefault());
	camera qx1;
	ASSERT_EQ(1, qx1.run("K30910QX1", "1.0", 106).answer);
	// Position 1 takes the internal letter, the camera having no 'M' connector.
	EXPECT_EQ(qx1.cmd.esc_letters[3], qx1.cmd.esc_letters[1]);
	// The equality above would also hold if both letters were 0, so the letter is checked to be a
	// real one.
	EXPECT_NE(0, qx1.cmd.esc_letters[1]);
}

} // namespace
