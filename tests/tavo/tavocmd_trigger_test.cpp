/*
 * The trigger description: the current trigger state and its source, the
 * sensor trigger type the model's slots give, the per-scheme tests over
 * trigger schemes 3 to 21 and 0, and the trigger-mode tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TAVOCMD.h"

namespace {

/* A command set whose trigger commands offer every letter the tests use. */
void letters(TAVO_COMMAND &cmd)
{
	// The strings fix only which letters each command offers, not a current value; a test sets the
	// values afterwards with apply or set_value. SMD is offered here too, although apply never
	// writes it.
	cmd.AMD.support("NEITXSLDWR");
	cmd.EMD.support("ELSTU");
	cmd.TMD.support("IE");
	cmd.LSM.support("IES");
	cmd.WMD.support("IELRSU");
	cmd.SMD.support("NSDB");
}

// One combination of letters for the five trigger commands. A zero stands for no letter, and what
// is only used to name the state in a failure message.
struct trigger_state
{
	const char *what;
	char amd, emd, tmd, lsm, wmd;
};

// Writes all five commands, so a zero in the state replaces a letter left from before. SMD is not
// among them: a test that needs a sensor mode sets it itself, before or after this call.
void apply(TAVO_COMMAND &cmd, const trigger_state &s)
{
	cmd.AMD.set_value(s.amd);
	cmd.EMD.set_value(s.emd);
	cmd.TMD.set_value(s.tmd);
	cmd.LSM.set_value(s.lsm);
	cmd.WMD.set_value(s.wmd);
}

// The position in this array is the column of the answers table below. A new state needs a new
// answer string in every row, a larger answers array and a larger loop bound, all of which are
// fixed at 7.
const trigger_state kStates[] = {
	{"AMD N, EMD E", 'N', 'E', 0, 0, 0}, {"AMD E, EMD E", 'E', 'E', 0, 0, 0}, {"AMD E, EMD L", 'E', 'L', 0, 0, 0},
	{"AMD E, EMD S", 'E', 'S', 0, 0, 0}, {"AMD T, TMD I", 'T', 0, 'I', 0, 0}, {"AMD E, EMD T", 'E', 'T', 0, 0, 0},
	{"AMD L, LSM I", 'L', 0, 0, 'I', 0},
};

/* Per scheme, per state above: internal, edge, level, pulse. */
TEST(tavocmd_trigger, scheme_truth_table)
{
	// Several digits can be set at once, or none: scheme 10 answers 1001 for AMD T with TMD I,
	// internal and pulse together, while schemes 3 and 4 answer 0000 for AMD N. Scheme 22, past
	// the last described one, has to answer like scheme 0.
	struct scheme_row
	{
		int scheme;
		const char *answers[7];
	} rows[] = {
		{3, {"0000", "0100", "0100", "0100", "0000", "0100", "0000"}},
		{4, {"0000", "0100", "0100", "0100", "0000", "0100", "0000"}},
		{5, {"1000", "0100", "0010", "0001", "1000", "0000", "0000"}},
		{6, {"1000", "1000", "1000", "1000", "1000", "1000", "1000"}},
		{7, {"1000", "0100", "0010", "0001", "1000", "0000", "0000"}},
		{8, {"1000", "0100", "0010", "0001", "1000", "0000", "0000"}},
		{9, {"1000", "0100", "0010", "0001", "1000", "0100", "0000"}},
		{10, {"1000", "0000", "0000", "0000", "1001", "0000", "0000"}},
		{11, {"0000", "0000", "0000", "0000", "0000", "0000", "0000"}},
		{12, {"1000", "0100", "0100", "0100", "0000", "0100", "0000"}},
		{13, {"1000", "0100", "0010", "0000", "0000", "0000", "0000"}},
		{14, {"1000", "0100", "0010", "0001", "0000", "0000", "0000"}},
		{15, {"1000", "0100", "0010", "0000", "0000", "0000", "0000"}},
		{16, {"1000", "0100", "0010", "0001", "0000", "0000", "0000"}},
		{17, {"1000", "0100", "0010", "0001", "0000", "0000", "1000"}},
		{18, {"1000", "0100", "0010", "0001", "0000", "0000", "0000"}},
		{19, {"1000", "0000", "0000", "0000", "1001", "0000", "0000"}},
		{20, {"1000", "0100", "0010", "0001", "0000", "0000", "0000"}},
		{21, {"1000", "0100", "0100", "0100", "0000", "0100", "0010"}},
		{0, {"1000", "1000", "1000", "1000", "1000", "1000", "1000"}},
		{22, {"1000", "1000", "1000", "1000", "1000", "1000", "1000"}},
	};
	for (const scheme_row &r : rows) {
		// A new command set for every cell keeps letters and registered defaults of one state from
		// reaching the next.
		for (int i = 0; i < 7; ++i) {
			TAVO_COMMAND cmd;
			letters(cmd);
			cmd.triggerscheme = r.scheme;
			apply(cmd, kStates[i]);
			// Joining the four answers lets one comparison check them all and show which digit
			// differs. It also demands exactly 0 or 1: a non-zero answer such as 2 would fail here
			// although it counts as true elsewhere.
			std::string got = std::to_string(cmd.is_triggersource_internal()) +
					  std::to_string(cmd.is_triggeractive_edge()) +
					  std::to_string(cmd.is_triggeractive_level()) +
					  std::to_string(cmd.is_triggeractive_pulse());
			EXPECT_EQ(r.answers[i], got) << "scheme " << r.scheme << ", " << kStates[i].what;
		}
	}
}

TEST(tavocmd_trigger, scheme_special_cases)
{
	// Scheme 13 without "AMD": internal only.
	TAVO_COMMAND none;
	// No letters are offered on this command set, unlike in the table, where scheme 13 takes AMD E
	// with EMD E as an edge trigger.
	none.triggerscheme = 13;
	EXPECT_EQ(1, none.is_triggersource_internal());
	EXPECT_EQ(0, none.is_triggeractive_edge());
	EXPECT_EQ(0, none.is_triggeractive_level());
	EXPECT_EQ(0, none.is_triggeractive_pulse());

	// Scheme 14 in sensor mode 'D' is internal whatever "AMD" says.
	TAVO_COMMAND d;
	letters(d);
	d.triggerscheme = 14;
	// State 3 is AMD E with EMD S, which the table has as 0001 for scheme 14. The change to
	// internal below can therefore only come from SMD.
	apply(d, kStates[3]);
	d.SMD.set_value('D');
	EXPECT_EQ(1, d.is_triggersource_internal());
	EXPECT_EQ(0, d.is_triggeractive_pulse());

	// Scheme 10 with the internal line rate: "TMD" 'I' alone is not internal.
	TAVO_COMMAND line;
	letters(line);
	line.triggerscheme = 10;
	// In the table, scheme 10 answers 0000 for AMD E without a TMD letter, so it is the 'I' that
	// makes this state internal until the line rate is switched on.
	apply(line, {"AMD E, TMD I", 'E', 0, 'I', 0, 0});
	EXPECT_EQ(1, line.is_triggersource_internal());
	line.internallinerate = 1;
	EXPECT_EQ(0, line.is_triggersource_internal());

	// Scheme 11 reads the registered letter of the acquire mode.
	TAVO_COMMAND idle;
	// Offering letters does not register one, so scheme 11 still answers 0. This is also why its
	// row in the table is all zeros, although AMD holds a letter there.
	idle.AMD.support("NE");
	idle.triggerscheme = 11;
	EXPECT_EQ(0, idle.is_triggersource_internal());
	idle.AMD.use_AMD_N_on_areaidle(); // registers the default 'N'
	EXPECT_EQ(1, idle.is_triggersource_internal());

	// Scheme 21: a pulse trigger where "AMD" offers 'R' but not 'E'.
	TAVO_COMMAND r;
	// No letter is set, so the answer rests on what AMD offers. With both 'E' and 'R' on offer, as
	// in the table, scheme 21 has no pulse state.
	r.AMD.support("NR");
	r.triggerscheme = 21;
	EXPECT_EQ(1, r.is_triggeractive_pulse());
}

TEST(tavocmd_trigger, current_state_and_source)
{
	// The source expected for a trigger source, two flag bytes and four letters. Neighbouring rows
	// differ in one input where possible: with source 4 and the ESC flag, PSC 'I' gives 3 and PSC
	// 'M' gives 1, while source 3 with 'M' gives 3.
	struct source_case
	{
		const char *what;
		int triggersource;
		uint8_t optflags3, optflags26;
		char amd, esc, pmd, psc;
		int32_t source;
	} cases[] = {
		{"internal", 1, 0, 0, 'N', 'P', 0, 0, 0},
		{"internal, software trigger by ESC 'P'", 1, OPTFLAGS3_SOFTTRIGGER_BY_ESC, 0, 'N', 'P', 0, 0, 3},
		{"internal, software trigger by ESC, other letter", 1, OPTFLAGS3_SOFTTRIGGER_BY_ESC, 0, 'N', 'B', 0, 0,
		 1},
		{"TDI reads its own ESC bit", 1, OPTFLAGS3_SOFTTRIGGER_BY_ESC, 0, 'T', 'P', 0, 0, 0},
		{"TDI with its ESC bit", 0, OPTFLAGS3_SOFTTRIGGER_BY_ESC_TDI, 0, 'T', 'P', 0, 0, 3},
		{"software", 4, 0, 0, 'E', 0, 0, 0, 1},
		{"internal by software", 2, 0, 0, 'E', 0, 0, 0, 1},
		{"software over ESC, PMD, PSC", 4, OPTFLAGS3_SOFTTRIGGER_BY_ESC, 0, 'E', 'P', 'S', 'I', 3},
		{"software over ESC, other PSC", 4, OPTFLAGS3_SOFTTRIGGER_BY_ESC, 0, 'E', 'P', 'S', 'M', 1},
		{"external", 3, 0, 0, 'E', 0, 0, 0, 2},
		{"external over ESC, PMD, PSC", 3, OPTFLAGS3_SOFTTRIGGER_BY_ESC, 0, 'E', 'P', 'S', 'M', 3},
		{"master pulse keeps the caller's source", 5, 0, 0, 'E', 0, 0, 0, 7},
		{"master pulse by ESC", 3, 0, OPTFLAGS26_MASTERPULSE_BY_ESC, 'E', 'P', 0, 0, 3},
	};
	for (const source_case &c : cases) {
		TAVO_COMMAND cmd;
		cmd.AMD.support("NETS");
		cmd.AMD.set_value(c.amd);
		cmd.ESC.set_value(c.esc);
		cmd.PMD.set_value(c.pmd);
		cmd.PSC.set_value(c.psc);
		cmd.optflags3 = c.optflags3;
		cmd.optflags26 = c.optflags26;
		// The source is chosen after the letters are set, and AMD must still read back as the
		// row's letter below, so this call may not change it.
		cmd.set_triggersource(c.triggersource);
		// The structure is filled with values no row expects from a written field: a letter left
		// alone would show as 'x', and source 7 may survive only in the master pulse row that says
		// so.
		SYNCCMD s = {{'x', 'x', 'x', 'x', 'x'}, 7};
		cmd.get_current_synccmd(s);
		EXPECT_EQ(c.source, s.source) << c.what;
		// Only the supported commands give their letters.
		EXPECT_EQ(c.amd, s.letters[0]) << c.what;
		for (int i = 1; i < 5; ++i)
			EXPECT_EQ(0, s.letters[i]) << c.what;
	}
}

TEST(tavocmd_trigger, sensor_trigger_type)
{
	// Each setup changes a command set that already offers all letters and holds AMD E and EMD E,
	// so a row lists only what differs from an external-edge setting.
	struct type_case
	{
		const char *what;
		std::function<void(TAVO_COMMAND &)> setup;
		int type;
	} cases[] = {
		{"internal", [](TAVO_COMMAND &) {}, 2},
		{"external edge", [](TAVO_COMMAND &c) { c.set_triggersource(3); }, 4},
		{"external level",
		 [](TAVO_COMMAND &c) {
			 c.set_triggersource(3);
			 c.EMD.set_value('L');
		 },
		 5},
		{"both external slots match: the earlier wins",
		 [](TAVO_COMMAND &c) {
			 c.set_triggersource(3);
			 c.EMD.set_value('L');
			 // The letters are those of the previous row, which gives 5. Only the edge slot is
			 // exchanged for one that matches here too, and the result becomes 4, so the edge slot
			 // is tried before the level slot.
			 c.synccmd_extedge = &SYNCCMD_EXTEDGE_NOEMD;
		 },
		 4},
		{"external start by the alternate slot",
		 [](TAVO_COMMAND &c) {
			 c.set_triggersource(3);
			 // The edge slot has to be emptied first. With AMD E and EMD E it would match and give
			 // 4, as in the external edge row, and the alternate slot would not decide.
			 c.synccmd_extedge = nullptr;
			 c.synccmd_extstart_alt = &SYNCCMD_EXTEDGE_NOEMD;
		 },
		 8},
		{"software edge", [](TAVO_COMMAND &c) { c.set_triggersource(4); }, 13},
		{"software pulse",
		 [](TAVO_COMMAND &c) {
			 c.set_triggersource(4);
			 c.EMD.set_value('S');
			 c.synccmd_softpulse = &SYNCCMD_SOFTPULSE;
		 },
		 15},
		{"master pulse",
		 [](TAVO_COMMAND &c) {
			 c.set_triggersource(5);
			 c.optflags26 = OPTFLAGS26_MASTERPULSE_BY_ESC;
			 c.ESC.set_value('P');
			 c.synccmd_masterpulse_edge = &SYNCCMD_MASTERPULSE_EDGE;
		 },
		 19},
		{"line kind: internal without line slots",
		 [](TAVO_COMMAND &c) {
			 // The source is external, yet a line kind with no line slot filled gives 36, the
			 // internal line type, and not the area type 4.
			 c.sensorkind = 38;
			 c.set_triggersource(3);
		 },
		 36},
		{"line kind: edge whatever the source",
		 [](TAVO_COMMAND &c) {
			 c.sensorkind = 38;
			 // The source is left at its default here, and the filled edge slot still decides the
			 // type.
			 c.synccmd_lineedge = &SYNCCMD_LINEEDGE;
		 },
		 38},
		{"kind 12 in mode 'B' is a line",
		 [](TAVO_COMMAND &c) {
			 c.sensorkind = 12;
			 c.SMD.set_value('B');
			 c.set_triggersource(3);
			 c.synccmd_linepulse = &SYNCCMD_LINEPULSE_NOEMD;
		 },
		 40},
		{"kind 21 in mode 'B', internal line",
		 [](TAVO_COMMAND &c) {
			 c.sensorkind = 21;
			 c.SMD.set_value('B');
			 c.AMD.set_value('N');
			 c.synccmd_lineinternal2 = &SYNCCMD_LINEINTERNAL;
		 },
		 36},
		{"kind 21 in mode 'B' without a match falls through",
		 [](TAVO_COMMAND &c) {
			 c.sensorkind = 21;
			 c.SMD.set_value('B');
			 // Without a matching line slot the search goes on to the area slots, where AMD E with
			 // EMD E on an external source gives 4.
			 c.set_triggersource(3);
		 },
		 4},
		{"kind 7, the one model in mode 'I'",
		 [](TAVO_COMMAND &c) {
			 c.sensorkind = 7;
			 // The whole model text counts: the next row differs only in its last digit and gets
			 // the ordinary external edge type 4 in place of 2.
			 c.CAI_T.set_text("K1946-41SF-09C355");
			 c.SMD.set_value('I');
			 c.set_triggersource(3);
		 },
		 2},
		{"kind 7, another model",
		 [](TAVO_COMMAND &c) {
			 c.sensorkind = 7;
			 c.CAI_T.set_text("K1946-41SF-09C356");
			 c.SMD.set_value('I');
			 c.set_triggersource(3);
		 },
		 4},
		{"kind 41", [](TAVO_COMMAND &c) {
			 c.sensorkind = 41;
			 c.set_triggersource(3);
		 },
		 2},
		{"TDI internal whatever the source",
		 [](TAVO_COMMAND &c) {
			 c.AMD.set_value('T');
			 c.TMD.set_value('I');
			 c.synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_K50289;
			 c.set_triggersource(3);
		 },
		 28},
		{"light sheet, software edge",
		 [](TAVO_COMMAND &c) {
			 c.AMD.set_value('L');
			 c.LSM.set_value('E');
			 c.synccmd_lightsheet_softedge = &SYNCCMD_LIGHTSHEET_SOFTEDGE;
			 c.set_triggersource(4);
		 },
		 50},
		{"light sheet software slot on an external trigger",
		 [](TAVO_COMMAND &c) {
			 c.AMD.set_value('L');
			 c.LSM.set_value('E');
			 // Both light-sheet slots are filled with the same AMD and LSM letters. On an external
			 // source the software slot must be passed over, giving 47 and not the 50 of the row
			 // above.
			 c.synccmd_lightsheet_softedge = &SYNCCMD_LIGHTSHEET_SOFTEDGE;
			 c.synccmd_lightsheet_extedge = &SYNCCMD_LIGHTSHEET_EXTEDGE;
			 c.set_triggersource(3);
		 },
		 47},
		{"split view internal",
		 [](TAVO_COMMAND &c) {
			 c.AMD.set_value('W');
			 c.WMD.set_value('I');
			 c.synccmd_splitview_internal = &SYNCCMD_SPLITVIEW_INTERNAL;
		 },
		 54},
		{"shift ROI burst",
		 [](TAVO_COMMAND &c) {
			 c.AMD.set_value('W');
			 c.WMD.set_value('U');
			 c.synccmd_shiftroi_extburst = &SYNCCMD_SHIFTROI_EXTBURST;
			 c.set_triggersource(3);
		 },
		 63},
		{"dual beam internal",
		 [](TAVO_COMMAND &c) {
			 c.AMD.set_value('D');
			 c.LSM.set_value('I');
			 c.synccmd_dualbeam_internal = &SYNCCMD_DUALBEAM_INTERNAL;
		 },
		 67},
	};
	for (const type_case &c : cases) {
		TAVO_COMMAND cmd;
		letters(cmd);
		cmd.AMD.set_value('E');
		cmd.EMD.set_value('E');
		// The setup runs after the common letters so that it can overwrite them, as the rows for
		// AMD T, L, W and D do.
		c.setup(cmd);
		int type = cmd.get_sensortriggertype(0);
		EXPECT_EQ(c.type, type) << c.what;
		// The type number alone decides the mode: 2 to 25 area, 28 to 33 TDI, 36 to 41 line. Types
		// such as 47, 54 or 67 lie in none of these ranges, so all three tests have to answer 0
		// for them.
		EXPECT_EQ(type >= 2 && type <= 25, cmd.is_sensormode_area() != 0) << c.what;
		EXPECT_EQ(type >= 36 && type <= 41, cmd.is_sensormode_line() != 0) << c.what;
		EXPECT_EQ(type >= 28 && type <= 33, cmd.is_sensormode_tdi() != 0) << c.what;
	}
}

TEST(tavocmd_trigger, trigger_modes)
{
	TAVO_COMMAND cmd;
	// The letter is set before any is offered: a value on a command that cannot be read must not
	// count as a start trigger.
	cmd.AMD.set_value('S');
	EXPECT_EQ(0, cmd.is_triggermode_start()); // "AMD" not readable
	letters(cmd);
	struct start_case
	{
		char amd, lsm, wmd;
		int start;
	} starts[] = {{'S', 0, 0, 1}, {'L', 'S', 0, 1}, {'D', 'S', 0, 1}, {'D', 'I', 0, 0},
		      {'W', 0, 'S', 1}, {'W', 'S', 'I', 0}, {'E', 'S', 'S', 0}};
	for (const start_case &c : starts) {
		apply(cmd, {"", c.amd, 0, 0, c.lsm, c.wmd});
		EXPECT_EQ(c.start, cmd.is_triggermode_start()) << c.amd << c.lsm << c.wmd;
	}

	TAVO_COMMAND gate;
	EXPECT_EQ(0, gate.is_triggermode_multigate());
	gate.gatekind = 2;
	EXPECT_EQ(1, gate.is_triggermode_multigate()); // no 'U' to choose
	// Once EMD offers 'U' the gate kind alone no longer decides, and the current letter does.
	gate.EMD.support("EU");
	gate.EMD.set_value('E');
	EXPECT_EQ(0, gate.is_triggermode_multigate());
	gate.EMD.set_value('U');
	EXPECT_EQ(1, gate.is_triggermode_multigate());

	TAVO_COMMAND pulse;
	letters(pulse);
	pulse.triggerscheme = 17;
	apply(pulse, {"", 'L', 0, 0, 'I', 0});
	EXPECT_EQ(1, pulse.is_using_master_pulse());
	pulse.LSM.set_value('E');
	EXPECT_EQ(0, pulse.is_using_master_pulse());
	pulse.LSM.set_value('S');
	pulse.triggerscheme = 16;
	EXPECT_EQ(0, pulse.is_using_master_pulse());

	TAVO_COMMAND sub;
	EXPECT_EQ(0, sub.is_subarray_available());
	sub.SMD.support("NA");
	EXPECT_EQ(1, sub.is_subarray_available());
	// With this flag the subarray depends on the trigger: scheme 12 takes AMD E as an external
	// edge and AMD N as internal, so only the latter keeps it available.
	sub.optflags5 = OPTFLAGS5_SUBARRAY_INTERNAL_ONLY;
	sub.triggerscheme = 12;
	sub.AMD.set_value('E');
	EXPECT_EQ(0, sub.is_subarray_available());
	sub.AMD.set_value('N');
	EXPECT_EQ(1, sub.is_subarray_available());

	// The software level trigger can be taken away for good.
	TAVO_COMMAND level;
	EXPECT_EQ(1, level.is_support_triggerlevel_on_interface());
	EXPECT_EQ(0, level.is_support_triggersyncreadout_on_interface());
	level.disable_softtrig_by_leveltrig();
	EXPECT_EQ(0, level.is_support_triggerlevel_on_interface());
}

} // namespace
