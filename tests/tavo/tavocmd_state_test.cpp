/*
 * State queries of TAVO_COMMAND: binning by sensor kind, the white-balance
 * bank table, the exposure command types, which gain commands are in
 * effect and the split-view emulation switch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TAVOCMD.h"

namespace {

// Each row starts from a fresh command object. The test sets the sensor kind, lets the row's
// lambda fill in the parameters, then asks get_binning() for the two factors. Many rows come in
// pairs that differ in one mode letter or flag, so a failing row points at the condition that
// decides.
TEST(tavocmd_state, binning_by_sensor_kind)
{
	struct binning_case
	{
		const char *what;
		int kind;
		// Runs after sensorkind is set and before the query, so a row can touch any public member
		// of the command, not just SMD and SPX.
		std::function<void(TAVO_COMMAND &)> state;
		// Expected horizontal and vertical factors. A three-digit SPX carries both: 204 is read as
		// 2 by 4 and 302 as 3 by 2, while a small value such as 4 counts for both directions.
		int h, v;
	} cases[] = {
		{"superpixel 204", 3, [](TAVO_COMMAND &c) { c.SMD.set_value('S'), c.SPX.set_value(204); }, 2, 4},
		{"superpixel 4", 3, [](TAVO_COMMAND &c) { c.SMD.set_value('S'), c.SPX.set_value(4); }, 4, 4},
		{"superpixel 0", 3, [](TAVO_COMMAND &c) { c.SMD.set_value('S'), c.SPX.set_value(0); }, 0, 0},
		{"normal mode", 3, [](TAVO_COMMAND &c) { c.SMD.set_value('N'), c.SPX.set_value(4); }, 1, 1},
		{"vertical from SVB", 29, [](TAVO_COMMAND &c) { c.SVB.set_value(4); }, 1, 4},
		{"kind 2 superpixel", 2, [](TAVO_COMMAND &c) { c.SMD.set_value('S'); }, 2, 2},
		{"kind 2 normal", 2, [](TAVO_COMMAND &c) { c.SMD.set_value('N'); }, 1, 1},
		{"kind 6 in mode I", 6, [](TAVO_COMMAND &c) { c.SMD.set_value('I'), c.SPX.set_value(4); }, 1, 1},
		{"kind 6 otherwise", 6, [](TAVO_COMMAND &c) { c.SMD.set_value('N'), c.SPX.set_value(4); }, 4, 4},
		{"kind 8 from the sub-array", 8,
		 [](TAVO_COMMAND &c) { c.SMD.set_value('E'), c.SAR.set_value(0, 0, 640, 480, 4); }, 4, 4},
		{"kind 8 otherwise", 8, [](TAVO_COMMAND &c) { c.SAR.set_value(0, 0, 640, 480, 4); }, 1, 1},
		{"kind 10 sub-array", 10, [](TAVO_COMMAND &c) { c.SMD.set_value('A'), c.SPX.set_value(4); }, 1, 1},
		{"kind 10 superpixel", 10, [](TAVO_COMMAND &c) { c.SMD.set_value('S'), c.SPX.set_value(2); }, 2, 2},
		{"kind 10 binning", 10,
		 [](TAVO_COMMAND &c) { c.SMD.set_value('B'), c.SHB.set_value(2), c.SVB.set_value(4); }, 2, 4},
		{"kind 12 TDI binning", 12,
		 [](TAVO_COMMAND &c) {
			 c.AMD.set_value('T');
			 c.SMD.set_value('N');
			 // For this kind the row declares SPX as supported as well as setting it. The row
			 // "kind 12 without SPX" has the same AMD letter and SPX value but no such call and no
			 // SMD letter, and expects 1 by 1.
			 c.SPX.support_mode(1, 4, 0);
			 c.SPX.set_value(4);
		 },
		 4, 4},
		{"kind 12 area", 12, [](TAVO_COMMAND &c) { c.AMD.set_value('N'), c.SPX.set_value(4); }, 1, 1},
		{"kind 12 without SPX", 12, [](TAVO_COMMAND &c) { c.AMD.set_value('T'), c.SPX.set_value(4); }, 1, 1},
		{"kind 23 TDI", 23, [](TAVO_COMMAND &c) { c.AMD.set_value('X'), c.SPX.set_value(4); }, 1, 1},
		{"kind 23 as 4", 23,
		 [](TAVO_COMMAND &c) { c.SMD.support("NA"), c.SMD.set_value('S'), c.SPX.set_value(302); }, 3, 2},
		{"kind 28 binning", 28, [](TAVO_COMMAND &c) { c.SMD.set_value('B'), c.SVB.set_value(8); }, 1, 8},
		{"kind 28 otherwise", 28, [](TAVO_COMMAND &c) { c.SVB.set_value(8); }, 1, 1},
		{"kind 32 reads the camera's SPX", 32,
		 [](TAVO_COMMAND &c) {
			 c.AMD.set_value('E');
			 c.SMD.set_value('W');
			 c.SPX.set_value(2);
			 // The stacked 4 must not show in the result: this kind answers with the 2 from
			 // set_value(). Kind 14 further down does the opposite and follows the stacked 8 over
			 // the current 1.
			 c.SPX.set_stackvalue(4);
		 },
		 2, 2},
		{"kind 32 in TDI", 32, [](TAVO_COMMAND &c) { c.AMD.set_value('T'), c.SMD.set_value('S'); }, 1, 1},
		{"kind 36 in mode D", 36, [](TAVO_COMMAND &c) { c.SMD.set_value('D'), c.SPX.set_value(3); }, 1, 1},
		{"kind 36 otherwise from SPX", 36, [](TAVO_COMMAND &c) { c.SMD.set_value('S'), c.SPX.set_value(3); }, 3,
		 3},
		{"kind 39 full frame", 39,
		 [](TAVO_COMMAND &c) {
			 // This flag is the sole difference from the next row. With it, mode 'N' yields 1 by 1
			 // even though SPX is supported and set to 2; without it the same state yields 2 by 2.
			 c.optflags22 = OPTFLAGS22_SMD_N_FULLFRAME;
			 c.SMD.set_value('N');
			 c.SPX.support_mode(2, 0);
			 c.SPX.set_value(2);
		 },
		 1, 1},
		{"kind 39 from SPX", 39,
		 [](TAVO_COMMAND &c) {
			 c.SMD.set_value('N');
			 c.SPX.support_mode(2, 0);
			 c.SPX.set_value(2);
		 },
		 2, 2},
		{"kind 39 SSM N", 39,
		 [](TAVO_COMMAND &c) {
			 // Here SSM and not SMD holds the 'N', and the supported SPX of 2 is ignored.
			 c.SSM.set_value('N');
			 c.SPX.support_mode(2, 0);
			 c.SPX.set_value(2);
		 },
		 1, 1},
		{"kind 14 follows a stacked SPX", 14,
		 [](TAVO_COMMAND &c) { c.SPX.set_value(1), c.SPX.set_stackvalue(8); }, 8, 8},
		{"kind 40 and above", 40, [](TAVO_COMMAND &c) { c.SPX.set_value(8); }, 1, 1},
		{"no kind", 0, [](TAVO_COMMAND &c) { c.SPX.set_value(8); }, 1, 1},
	};
	for (const binning_case &c : cases) {
		TAVO_COMMAND cmd;
		cmd.sensorkind = c.kind;
		c.state(cmd);
		// Starting from -1 exposes an output that get_binning() never wrote, which matters for the
		// row that expects 0 by 0.
		int h = -1, v = -1;
		// The return value is 1 in every row, including kind 0 and the zero superpixel, so it says
		// nothing about whether binning is active.
		EXPECT_EQ(1, cmd.get_binning(h, v)) << c.what;
		EXPECT_EQ(c.h, h) << c.what;
		EXPECT_EQ(c.v, v) << c.what;
	}
}

TEST(tavocmd_state, white_balance_banks)
{
	TAVO_COMMAND cmd;
	// Registered out of order on purpose, because the table has to sort itself by type and then by
	// key, not by order of arrival or bank number.
	cmd.support_WBL_bank(16, TAVOCMD_WBLTYPE_USERPRESET, 1);
	cmd.support_WBL_bank(0, TAVOCMD_WBLTYPE_FIXED, 0);
	cmd.support_WBL_bank(4, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 5000);
	struct entry
	{
		// The types appear as plain numbers: fixed is 1, colour temperature 3, user preset 4. The
		// all-zero row is the first free slot after the three entries.
		int bank, type, key;
	} expected[] = {{0, 1, 0}, {4, 3, 5000}, {16, 4, 1}, {0, 0, 0}};
	for (int i = 0; i < 4; ++i) {
		EXPECT_EQ(expected[i].bank, cmd.wbl_banks[i].bank) << i;
		EXPECT_EQ(expected[i].type, cmd.wbl_banks[i].type) << i;
		EXPECT_EQ(expected[i].key, cmd.wbl_banks[i].key) << i;
	}
	// Type and key identify an entry. Repeating colour temperature 5000 changes its bank from 4 to
	// 12 in place, and slot 3 stays free.
	cmd.support_WBL_bank(12, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 5000); // renumbered only
	EXPECT_EQ(12, cmd.wbl_banks[1].bank);
	EXPECT_EQ(0, cmd.wbl_banks[3].type);

	int bank = -1;
	EXPECT_EQ(1, cmd.search_WBL_bank(bank, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 5000));
	EXPECT_EQ(12, bank);
	bank = -1;
	EXPECT_EQ(0, cmd.search_WBL_bank(bank, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 3200));
	// A failed search leaves the caller's variable alone.
	EXPECT_EQ(-1, bank);
	TAVOCMD_WBLTYPE type = TAVOCMD_WBLTYPE_FREE;
	int key = -1;
	EXPECT_EQ(1, cmd.get_WBL_info(16, type, key));
	EXPECT_EQ(TAVOCMD_WBLTYPE_USERPRESET, type);
	EXPECT_EQ(1, key);
	EXPECT_EQ(0, cmd.get_WBL_info(8, type, key));

	// Colour temperatures sort by key; a ninth entry pushes the last out.
	for (int k = 0; k < 6; ++k)
		cmd.support_WBL_bank(20 + 4 * k, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 6000 + 100 * k);
	// Fixed, 5000 and the preset plus six new temperatures make nine entries for eight slots. The
	// preset sorts last, so it is lost and 6500 ends up in slot 7.
	EXPECT_EQ(TAVOCMD_WBLTYPE_COLORTEMPERATURE, cmd.wbl_banks[7].type); // the preset dropped out
	EXPECT_EQ(6500, cmd.wbl_banks[7].key);
	// 2800 goes in right behind the fixed entry in slot 0 and shifts the rest up by one, so 6500
	// falls out and 6400 becomes the last.
	cmd.support_WBL_bank(60, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 2800);
	EXPECT_EQ(2800, cmd.wbl_banks[1].key);
	EXPECT_EQ(6400, cmd.wbl_banks[7].key);
	cmd.support_WBL_bank(64, TAVOCMD_WBLTYPE_USERPRESET, 2); // sorts after a full table
	EXPECT_EQ(6400, cmd.wbl_banks[7].key);

	// A negative bank ends the searches.
	TAVO_COMMAND neg;
	// The fixed type sorts first, so bank -4 lands ahead of the preset, and neither lookup reaches
	// bank 8 although it is registered.
	neg.support_WBL_bank(-4, TAVOCMD_WBLTYPE_FIXED, 0);
	neg.support_WBL_bank(8, TAVOCMD_WBLTYPE_USERPRESET, 1);
	EXPECT_EQ(0, neg.search_WBL_bank(bank, TAVOCMD_WBLTYPE_USERPRESET, 1));
	EXPECT_EQ(0, neg.get_WBL_info(8, type, key));

	struct offset_case
	{
		char first, second;
		// The two letters add up: 'H' contributes 2 and 'O' contributes 1, so 'H','O' gives 3 and
		// 'L','N' gives 0.
		int offset;
	} offsets[] = {{'H', 'O', 3}, {'L', 'O', 1}, {'H', 'N', 2}, {'L', 'N', 0}};
	for (const offset_case &c : offsets)
		EXPECT_EQ(c.offset, cmd.get_WBL_offset_from_blocktop(c.first, c.second)) << c.first << c.second;
}

TEST(tavocmd_state, exposure_command_types)
{
	struct type_case
	{
		// The stored internal type is a starting point that the mode letters refine. Type 16
		// becomes 8 with AMD 'T', 26 with SMD 'N' when FBL is supported, and 3 otherwise. Type 24
		// depends on SMD alone here, and types 7 and 41 come back unchanged.
		int32_t internal;
		char amd, smd;
		bool fbl;
		int type;
	} cases[] = {
		{15, 'T', 0, false, 8},  {15, 'N', 0, false, 5},  {21, 'T', 0, false, 8},  {21, 'E', 0, false, 5},
		{16, 'T', 'A', true, 8}, {16, 'N', 'A', true, 3}, {16, 'N', 'N', true, 26}, {16, 'N', 'N', false, 3},
		{17, 'T', 0, false, 8},  {17, 'N', 0, false, 6},  {43, 'T', 0, false, 8},  {43, 'N', 0, false, 6},
		{19, 'N', 'B', false, 19}, {19, 'N', 'N', false, 6}, {20, 'T', 0, false, 8}, {20, 'N', 0, false, 27},
		{22, 'T', 0, false, 8},  {22, 'N', 0, false, 3},  {24, 'N', 'N', false, 6}, {24, 'N', 'S', false, 1},
		{28, 'N', 0, false, 2},  {28, 'E', 0, false, 28}, {32, 'N', 0, false, 3},  {32, 'T', 0, false, 32},
		{36, 'T', 0, false, 3},  {38, 'T', 0, false, 38}, {38, 'N', 0, false, 2},  {7, 'T', 0, false, 7},
		{41, 'N', 0, false, 41},
	};
	for (const type_case &c : cases) {
		TAVO_COMMAND cmd;
		cmd.exposuretype_internal = c.internal;
		cmd.AMD.set_value(c.amd);
		cmd.SMD.set_value(c.smd);
		if (c.fbl)
			cmd.FBL.support_range(1, 100, 1, 1);
		EXPECT_EQ(c.type, cmd.cmdtype_exposuretime_i()) << c.internal << " " << c.amd << c.smd << c.fbl;
	}
	TAVO_COMMAND e;
	e.exposuretype_external = 4;
	EXPECT_EQ(4, e.cmdtype_exposuretime_e());
	// The start-trigger letter alone turns external type 4 into 3.
	e.EMD.set_value('S');
	EXPECT_EQ(3, e.cmdtype_exposuretime_e());
	// The combination follows the trigger state: internal, then external.
	e.exposuretype_internal = 15;
	e.AMD.set_value('E');
	EXPECT_EQ(5, e.cmdtype_exposuretime());
	// Nothing but the trigger scheme changes between the two calls, so it alone moves the answer
	// from the internal rules (15 gives 5) to the external type 4.
	e.triggerscheme = 12;
	EXPECT_EQ(4, e.cmdtype_exposuretime());
}

/* Under an external trigger that is no start trigger, a model with an
 * external type takes its external rules. */
TEST(tavocmd_state, exposure_command_types_under_the_external_trigger)
{
	struct type_case
	{
		// The external type does not always win. Internal 38 stays 38 with AMD 'T' and becomes 2
		// with 'E', whatever the external 5 says, and internal 32 becomes 31 with 'E'. An external
		// 1 still gives 5, the internal type.
		int32_t internal, external;
		char amd, emd;
		bool multigate;
		int type;
	} cases[] = {
		{5, 19, 'E', 'E', false, 19}, {5, 28, 'T', 'E', false, 28}, {5, 28, 'E', 'E', false, 2},
		{38, 5, 'T', 'E', false, 38}, {38, 5, 'E', 'E', false, 2},  {32, 5, 'X', 'E', false, 32},
		{32, 5, 'E', 'E', false, 31}, {5, 36, 'E', 'S', false, 3},  {5, 36, 'E', 'E', false, 36},
		{5, 5, 'E', 'U', true, 30},   {5, 5, 'E', 'E', false, 5},   {5, 1, 'E', 'E', false, 5},
	};
	for (const type_case &c : cases) {
		TAVO_COMMAND cmd;
		cmd.triggerscheme = 3; // internal only with "AMD" 'I'
		cmd.exposuretype_internal = c.internal;
		cmd.exposuretype_external = c.external;
		cmd.AMD.support("IETXS");
		cmd.AMD.set_value(c.amd);
		cmd.EMD.support("ESU");
		cmd.EMD.set_value(c.emd);
		// Just the row with EMD 'U' sets the gate kind, and it expects type 30 where the stored
		// types are both 5.
		if (c.multigate)
			cmd.gatekind = 2;
		EXPECT_EQ(c.type, cmd.cmdtype_exposuretime()) << c.internal << "/" << c.external << " " << c.amd << c.emd;
	}
}

TEST(tavocmd_state, gains_in_effect)
{
	struct gain_case
	{
		const char *what;
		std::function<void(TAVO_COMMAND &)> state;
		// In these rows the contrast offset is in effect exactly when the amplifier gain is not.
		// CEG2 is decided separately.
		int amplifier, offset, ceg2;
	} cases[] = {
		{"nothing", [](TAVO_COMMAND &) {}, 0, 1, 0},
		{"slow scan with the amplifier gain",
		 [](TAVO_COMMAND &c) {
			 c.SSP.support("SH");
			 c.SSP.set_value('S');
			 c.SAG.support("LH");
			 c.CEG2.support_range(0, 255, 1, 0);
		 },
		 1, 0, 1},
		{"high speed",
		 [](TAVO_COMMAND &c) {
			 c.SSP.support("SH");
			 c.SSP.set_value('H');
			 c.SAG.support("LH");
			 c.CEG2.support_range(0, 255, 1, 0);
		 },
		 0, 1, 0},
		{"gain selected by ASL",
		 [](TAVO_COMMAND &c) {
			 // Same state as the slow scan row plus ASL at 'N': the amplifier gain is no longer in
			 // effect, yet CEG2 still is.
			 c.ASL.support("NH");
			 c.ASL.set_value('N');
			 c.SSP.support("SH");
			 c.SSP.set_value('S');
			 c.SAG.support("LH");
			 c.CEG2.support_range(0, 255, 1, 0);
		 },
		 0, 1, 1},
		{"ASL at another letter",
		 [](TAVO_COMMAND &c) {
			 c.ASL.support("NH");
			 c.ASL.set_value('H');
			 c.CEG2.support_range(0, 255, 1, 0);
		 },
		 0, 1, 0},
	};
	for (const gain_case &c : cases) {
		TAVO_COMMAND cmd;
		c.state(cmd);
		EXPECT_EQ(c.amplifier, cmd.is_contrastgain_amplifiergain()) << c.what;
		EXPECT_EQ(c.offset, cmd.is_contrastoffset_effective()) << c.what;
		EXPECT_EQ(c.ceg2, cmd.is_CEG2_effective()) << c.what;
	}
}

TEST(tavocmd_state, split_view_emulation_and_scan_modes)
{
	TAVO_COMMAND cmd;
	cmd.enable_splitview_emulation(1);
	EXPECT_EQ(0, cmd.splitviewflags); // not allowed
	cmd.splitviewflags = SPLITVIEWFLAGS_EMULATION_ALLOWED;
	cmd.enable_splitview_emulation(3);
	EXPECT_EQ(SPLITVIEWFLAGS_EMULATION_ALLOWED | SPLITVIEWFLAGS_EMULATION_ON, cmd.splitviewflags);
	// A nonzero argument is not enough to switch on: 3 sets the emulation bit, while 2 clears it
	// and keeps the permission bit.
	cmd.enable_splitview_emulation(2);
	EXPECT_EQ(SPLITVIEWFLAGS_EMULATION_ALLOWED, cmd.splitviewflags);
	cmd.AMD.support("NW"); // the camera splits the view itself
	cmd.enable_splitview_emulation(1);
	EXPECT_EQ(SPLITVIEWFLAGS_EMULATION_ALLOWED, cmd.splitviewflags);

	TAVO_COMMAND modes;
	modes.SMD.set_value('A');
	EXPECT_EQ(0, modes.is_SMD_A()); // not settable
	// The 'A' set earlier survives the support call, so the same value now counts.
	modes.SMD.support("NASBM");
	EXPECT_EQ(1, modes.is_SMD_A());
	// The stacked 'S' takes precedence over the current 'A' in the scan mode query.
	modes.SMD.set_stackvalue('S');
	EXPECT_EQ(1, modes.is_scanmode_superpixel());
	EXPECT_EQ(0, modes.is_scanmode_sar());
	// Declaring SAR support is enough to turn the sub-array answer from 0 to 1, with the mode
	// letters untouched.
	modes.SAR.support();
	EXPECT_EQ(1, modes.is_scanmode_sar());
	modes.cameramodel = 121;
	EXPECT_EQ(1, modes.is_linesensor());
	EXPECT_EQ(0, modes.is_sensormode_slit());
}

} // namespace
