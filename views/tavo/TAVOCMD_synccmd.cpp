/*
 * Trigger-mode patterns: the match of a trigger state against a pattern,
 * the constant patterns the per-model setups put into the slots (letters of
 * "AMD", "EMD", "TMD", "LSM", "WMD", 0 for any; source 0 any, 1 software,
 * 2 external, 3 master pulse), and the 72 slots with the sensor trigger
 * type a match in each gives.
 */
#include "TAVOCMD.h"

// Decides whether a trigger state fits a pattern, and supplies the patterns and the slot table
// such a comparison needs. A slot holds a pointer to a pattern, and the table entry with the same
// index gives the sensor trigger type, so the pattern says when and the slot says what. The test
// is one-sided: a 0 in the pattern accepts anything, but a 0 in the state does not satisfy a
// pattern that asks for a letter. Several patterns are equal or overlap, so more than one slot can
// match one state. A null pattern matches nothing, which lets the result of get_synccmd_slot go
// straight into match.
int SYNCCMD::match(const SYNCCMD *pattern) const
{
	if (!pattern)
		return 0;
	for (int i = 0; i < 5; ++i) {
		if (pattern->letters[i] && pattern->letters[i] != letters[i])
			return 0;
	}
	return pattern->source == 0 || pattern->source == source;
}

// clang-format off
const SYNCCMD SYNCCMD_AMD_E_ONLY                   = {{'E', 0, 0, 0, 0}, 0};
const SYNCCMD SYNCCMD_DUALBEAM_EXTEDGE             = {{'D', 0, 0, 'E', 0}, 2};
const SYNCCMD SYNCCMD_DUALBEAM_EXTSTART            = {{'D', 0, 0, 'S', 0}, 2};
const SYNCCMD SYNCCMD_DUALBEAM_INTERNAL            = {{'D', 0, 0, 'I', 0}, 0};
const SYNCCMD SYNCCMD_DUALBEAM_MASTERPULSE_EDGE    = {{'D', 0, 0, 'E', 0}, 3};
const SYNCCMD SYNCCMD_DUALBEAM_SOFTEDGE            = {{'D', 0, 0, 'E', 0}, 1};
const SYNCCMD SYNCCMD_DUALBEAM_SOFTSTART           = {{'D', 0, 0, 'S', 0}, 1};
// Needs both letters. The second one separates this pattern from level L, pulse S, multigate U and
// the F and T forms, which share the first letter and the source.
const SYNCCMD SYNCCMD_EXTEDGE                      = {{'E', 'E', 0, 0, 0}, 2};
// Equal to SYNCCMD_TDIEDGE_NOTMD and SYNCCMD_TDIPULSE_NOTMD. What a match means depends on the
// slot: 4 in synccmd_extedge, 29 in synccmd_tdiedge, 31 in synccmd_tdipulse.
const SYNCCMD SYNCCMD_EXTEDGE_K1946                = {{'T', 0, 0, 0, 0}, 2};
// Leaves the second letter open, so a state with E, L and source 2 fits this pattern as well as
// SYNCCMD_EXTLEVEL. SYNCCMD_EXTPULSE_NOEMD, SYNCCMD_EXT_AMDE, SYNCCMD_LINEEDGE_AMD and
// SYNCCMD_LINEPULSE_NOEMD hold the same values; only the slot tells edge from pulse or area from
// line.
const SYNCCMD SYNCCMD_EXTEDGE_NOEMD                = {{'E', 0, 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_EXTEDGE_T                    = {{'E', 'T', 0, 0, 0}, 2};
// Wider than SYNCCMD_EXTEDGE_NOEMD: with source 0 it also accepts the software and master-pulse
// sources.
const SYNCCMD SYNCCMD_EXTEDGE_TOLVI                = {{'E', 0, 0, 0, 0}, 0};
const SYNCCMD SYNCCMD_EXTLEVEL                     = {{'E', 'L', 0, 0, 0}, 2};
// Here the first letter itself stands for level. Since the fourth letter is open, a light-sheet
// state with L and source 2 matches too.
const SYNCCMD SYNCCMD_EXTLEVEL_K1946               = {{'L', 0, 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_EXTMULTIGATE                 = {{'E', 'U', 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_EXTPIVEDGE                   = {{'E', 'F', 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_EXTPOINT                     = {{'I', 0, 0, 0, 0}, 2};
// In the second letter S is the pulse; in the third, fourth and fifth letters of the patterns here
// S is a start. A letter has a meaning only together with its position.
const SYNCCMD SYNCCMD_EXTPULSE                     = {{'E', 'S', 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_EXTPULSE_K1946               = {{'E', 0, 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_EXTPULSE_NOEMD               = {{'E', 0, 0, 0, 0}, 2};
// The first letter settles the start mode and the source separates this pattern from
// SYNCCMD_SOFTSTART: 2 here, 1 there.
const SYNCCMD SYNCCMD_EXTSTART                     = {{'S', 0, 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_EXT_AMDE                     = {{'E', 0, 0, 0, 0}, 2};
// Shares its values with the two line-internal patterns ending in no model number and with
// SYNCCMD_SOFTSTART_K60487_34. The state N thus gives 2 in synccmd_internal, 36 in
// synccmd_lineinternal and 16 in synccmd_softstart.
const SYNCCMD SYNCCMD_INTERNAL                     = {{'N', 0, 0, 0, 0}, 0};
const SYNCCMD SYNCCMD_INTERNAL_K1946               = {{'I', 0, 0, 0, 0}, 0};
// Built like the dual-beam group, with L as first letter and the same fourth letters and sources.
const SYNCCMD SYNCCMD_LIGHTSHEET_EXTEDGE           = {{'L', 0, 0, 'E', 0}, 2};
const SYNCCMD SYNCCMD_LIGHTSHEET_EXTSTART          = {{'L', 0, 0, 'S', 0}, 2};
const SYNCCMD SYNCCMD_LIGHTSHEET_INTERNAL          = {{'L', 0, 0, 'I', 0}, 0};
const SYNCCMD SYNCCMD_LIGHTSHEET_MASTERPULSE_EDGE  = {{'L', 0, 0, 'E', 0}, 3};
const SYNCCMD SYNCCMD_LIGHTSHEET_SOFTEDGE          = {{'L', 0, 0, 'E', 0}, 1};
const SYNCCMD SYNCCMD_LIGHTSHEET_SOFTSTART         = {{'L', 0, 0, 'S', 0}, 1};
const SYNCCMD SYNCCMD_LINEEDGE                     = {{'E', 0, 0, 0, 0}, 0};
const SYNCCMD SYNCCMD_LINEEDGE_AMD                 = {{'E', 0, 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_LINEINTERNAL                 = {{'N', 0, 0, 0, 0}, 0};
const SYNCCMD SYNCCMD_LINEINTERNAL_AMD             = {{'N', 0, 0, 0, 0}, 0};
// Same values as SYNCCMD_TDIINTERNAL_K50289; the slot makes it line (36) or TDI (28).
const SYNCCMD SYNCCMD_LINEINTERNAL_K50289_504      = {{'T', 0, 'I', 0, 0}, 0};
const SYNCCMD SYNCCMD_LINEPULSE_AMD                = {{'R', 0, 0, 0, 0}, 2};
// Accepts any source, so the states that fit SYNCCMD_TDIPULSE_K50289 (source 2) and
// SYNCCMD_TDI_MASTERPULSE_PULSE (source 3) fit this one as well.
const SYNCCMD SYNCCMD_LINEPULSE_K50289_504         = {{'T', 0, 'E', 0, 0}, 0};
const SYNCCMD SYNCCMD_LINEPULSE_NOEMD              = {{'E', 0, 0, 0, 0}, 2};
// Same letters as SYNCCMD_EXTEDGE and SYNCCMD_SOFTEDGE. Dropping the source test would make the
// three indistinguishable.
const SYNCCMD SYNCCMD_MASTERPULSE_EDGE             = {{'E', 'E', 0, 0, 0}, 3};
const SYNCCMD SYNCCMD_MASTERPULSE_PULSE            = {{'E', 'S', 0, 0, 0}, 3};
// With no letter and no source asked for, this matches any state, whatever the other slots hold.
const SYNCCMD SYNCCMD_NONAMD                       = {{0, 0, 0, 0, 0}, 0};
// The burst patterns share the first letter W with the split-view group; the fifth letter U keeps
// the two apart.
const SYNCCMD SYNCCMD_SHIFTROI_EXTBURST            = {{'W', 0, 0, 0, 'U'}, 2};
const SYNCCMD SYNCCMD_SHIFTROI_SOFTBURST           = {{'W', 0, 0, 0, 'U'}, 1};
const SYNCCMD SYNCCMD_SOFTEDGE                     = {{'E', 'E', 0, 0, 0}, 1};
// Equal to SYNCCMD_INTERNAL_K1946, and source 0 means a software source is not required for a
// match.
const SYNCCMD SYNCCMD_SOFTEDGE_K1946               = {{'I', 0, 0, 0, 0}, 0};
const SYNCCMD SYNCCMD_SOFTEDGE_NOEMD               = {{'E', 0, 0, 0, 0}, 1};
const SYNCCMD SYNCCMD_SOFTEDGE_TOLVI               = {{'I', 0, 0, 0, 0}, 0};
const SYNCCMD SYNCCMD_SOFTLEVEL                    = {{'E', 'L', 0, 0, 0}, 1};
const SYNCCMD SYNCCMD_SOFTPULSE                    = {{'E', 'S', 0, 0, 0}, 1};
const SYNCCMD SYNCCMD_SOFTSTART                    = {{'S', 0, 0, 0, 0}, 1};
const SYNCCMD SYNCCMD_SOFTSTART_K60487_34          = {{'N', 0, 0, 0, 0}, 0};
const SYNCCMD SYNCCMD_SPLITVIEW_EXTEDGE            = {{'W', 0, 0, 0, 'E'}, 2};
const SYNCCMD SYNCCMD_SPLITVIEW_EXTLEVEL           = {{'W', 0, 0, 0, 'L'}, 2};
// The pulse letter is R in this position, because S is taken by the start pattern below.
const SYNCCMD SYNCCMD_SPLITVIEW_EXTPULSE           = {{'W', 0, 0, 0, 'R'}, 2};
const SYNCCMD SYNCCMD_SPLITVIEW_EXTSTART           = {{'W', 0, 0, 0, 'S'}, 2};
const SYNCCMD SYNCCMD_SPLITVIEW_INTERNAL           = {{'W', 0, 0, 0, 'I'}, 0};
const SYNCCMD SYNCCMD_SPLITVIEW_MASTERPULSE_EDGE   = {{'W', 0, 0, 0, 'E'}, 3};
const SYNCCMD SYNCCMD_SPLITVIEW_MASTERPULSE_PULSE  = {{'W', 0, 0, 0, 'R'}, 3};
const SYNCCMD SYNCCMD_SPLITVIEW_SOFTEDGE           = {{'W', 0, 0, 0, 'E'}, 1};
const SYNCCMD SYNCCMD_SPLITVIEW_SOFTSTART          = {{'W', 0, 0, 0, 'S'}, 1};
const SYNCCMD SYNCCMD_TDI2EXTSTART                 = {{'X', 0, 'S', 0, 0}, 2};
const SYNCCMD SYNCCMD_TDI2INTERNAL                 = {{'X', 0, 'I', 0, 0}, 0};
const SYNCCMD SYNCCMD_TDI2PULSE                    = {{'X', 0, 'E', 0, 0}, 2};
const SYNCCMD SYNCCMD_TDIEDGE_NOTMD                = {{'T', 0, 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_TDIEXTSTART                  = {{'T', 0, 'S', 0, 0}, 2};
const SYNCCMD SYNCCMD_TDIINTERNAL_K50289           = {{'T', 0, 'I', 0, 0}, 0};
// Relies on source 1 instead of the third letter. With that letter open, a state with T, S and
// source 1 fits this pattern and SYNCCMD_TDISOFTSTART.
const SYNCCMD SYNCCMD_TDIINTERNAL_NOTMD            = {{'T', 0, 0, 0, 0}, 1};
const SYNCCMD SYNCCMD_TDIPULSE_K50289              = {{'T', 0, 'E', 0, 0}, 2};
const SYNCCMD SYNCCMD_TDIPULSE_NOTMD               = {{'T', 0, 0, 0, 0}, 2};
// Same values as SYNCCMD_EXTEDGE_T: the state E, T with source 2 gives 31 in synccmd_tdipulse and
// 4 in synccmd_extedge.
const SYNCCMD SYNCCMD_TDIPULSE_TAVOER              = {{'E', 'T', 0, 0, 0}, 2};
const SYNCCMD SYNCCMD_TDISOFTSTART                 = {{'T', 0, 'S', 0, 0}, 1};
const SYNCCMD SYNCCMD_TDI_MASTERPULSE_PULSE        = {{'T', 0, 'E', 0, 0}, 3};
// clang-format on

/* Slot order; a type of 0 marks the slots only the view reads. */
const TAVOCMD_SYNCSLOT tavocmd_syncslots[TAVOCMD_SYNCSLOTCOUNT] = {
	{&TAVO_COMMAND::synccmd_internal, 2, "synccmd_internal"},
	{&TAVO_COMMAND::synccmd_cmdsoft, 0, "synccmd_cmdsoft"},
	{&TAVO_COMMAND::synccmd_cmdsoftedge, 0, "synccmd_cmdsoftedge"},
	{&TAVO_COMMAND::synccmd_cmdsoftlevel, 0, "synccmd_cmdsoftlevel"},
	{&TAVO_COMMAND::synccmd_cmdsoftpulse, 0, "synccmd_cmdsoftpulse"},
	{&TAVO_COMMAND::synccmd_extedge, 4, "synccmd_extedge"},
	{&TAVO_COMMAND::synccmd_extlevel, 5, "synccmd_extlevel"},
	{&TAVO_COMMAND::synccmd_extpulse, 6, "synccmd_extpulse"},
	{&TAVO_COMMAND::synccmd_extstart, 8, "synccmd_extstart"},
	{&TAVO_COMMAND::synccmd_extpivedge, 9, "synccmd_extpivedge"},
	{&TAVO_COMMAND::synccmd_extpivlevel, 10, "synccmd_extpivlevel"},
	{&TAVO_COMMAND::synccmd_extpivpulse, 11, "synccmd_extpivpulse"},
	{&TAVO_COMMAND::synccmd_extpoint, 7, "synccmd_extpoint"},
	{&TAVO_COMMAND::synccmd_extmultigate, 12, "synccmd_extmultigate"},
	{&TAVO_COMMAND::synccmd_softedge, 13, "synccmd_softedge"},
	{&TAVO_COMMAND::synccmd_softlevel, 14, "synccmd_softlevel"},
	{&TAVO_COMMAND::synccmd_softpulse, 15, "synccmd_softpulse"},
	{&TAVO_COMMAND::synccmd_softstart, 16, "synccmd_softstart"},
	{&TAVO_COMMAND::synccmd_softpivedge, 17, "synccmd_softpivedge"},
	{&TAVO_COMMAND::synccmd_softpivpulse, 18, "synccmd_softpivpulse"},
	{&TAVO_COMMAND::synccmd_tdiedge, 29, "synccmd_tdiedge"},
	{&TAVO_COMMAND::synccmd_tdilevel, 30, "synccmd_tdilevel"},
	{&TAVO_COMMAND::synccmd_tdipulse, 31, "synccmd_tdipulse"},
	{&TAVO_COMMAND::synccmd_tdiinternal, 28, "synccmd_tdiinternal"},
	{&TAVO_COMMAND::synccmd_tdiinternal2, 28, "synccmd_tdiinternal2"},
	{&TAVO_COMMAND::synccmd_tdiinternal3, 28, "synccmd_tdiinternal3"},
	{&TAVO_COMMAND::synccmd_tdi2pulse, 31, "synccmd_tdi2pulse"},
	{&TAVO_COMMAND::synccmd_tdi2internal, 28, "synccmd_tdi2internal"},
	{&TAVO_COMMAND::synccmd_tdiextstart, 32, "synccmd_tdiextstart"},
	{&TAVO_COMMAND::synccmd_tdisoftstart, 33, "synccmd_tdisoftstart"},
	{&TAVO_COMMAND::synccmd_tdi2extstart, 32, "synccmd_tdi2extstart"},
	{&TAVO_COMMAND::synccmd_tdi2softstart, 33, "synccmd_tdi2softstart"},
	{&TAVO_COMMAND::synccmd_lineedge, 38, "synccmd_lineedge"},
	{&TAVO_COMMAND::synccmd_linelevel, 39, "synccmd_linelevel"},
	{&TAVO_COMMAND::synccmd_linepulse, 40, "synccmd_linepulse"},
	{&TAVO_COMMAND::synccmd_lineinternal, 36, "synccmd_lineinternal"},
	{&TAVO_COMMAND::synccmd_lineedge2, 38, "synccmd_lineedge2"},
	{&TAVO_COMMAND::synccmd_linelevel2, 0, "synccmd_linelevel2"},
	{&TAVO_COMMAND::synccmd_linepulse2, 0, "synccmd_linepulse2"},
	{&TAVO_COMMAND::synccmd_lineinternal2, 36, "synccmd_lineinternal2"},
	{&TAVO_COMMAND::synccmd_linestart2, 0, "synccmd_linestart2"},
	{&TAVO_COMMAND::synccmd_linepoint2, 41, "synccmd_linepoint2"},
	{&TAVO_COMMAND::synccmd_lightsheet_extedge, 47, "synccmd_lightsheet_extedge"},
	{&TAVO_COMMAND::synccmd_lightsheet_extlevel, 48, "synccmd_lightsheet_extlevel"},
	{&TAVO_COMMAND::synccmd_lightsheet_internal, 46, "synccmd_lightsheet_internal"},
	{&TAVO_COMMAND::synccmd_lightsheet_extstart, 49, "synccmd_lightsheet_extstart"},
	{&TAVO_COMMAND::synccmd_lightsheet_softedge, 50, "synccmd_lightsheet_softedge"},
	{&TAVO_COMMAND::synccmd_lightsheet_softstart, 51, "synccmd_lightsheet_softstart"},
	{&TAVO_COMMAND::synccmd_splitview_internal, 54, "synccmd_splitview_internal"},
	{&TAVO_COMMAND::synccmd_splitview_extedge, 55, "synccmd_splitview_extedge"},
	{&TAVO_COMMAND::synccmd_splitview_extlevel, 56, "synccmd_splitview_extlevel"},
	{&TAVO_COMMAND::synccmd_splitview_extpulse, 57, "synccmd_splitview_extpulse"},
	{&TAVO_COMMAND::synccmd_splitview_extstart, 58, "synccmd_splitview_extstart"},
	{&TAVO_COMMAND::synccmd_splitview_softedge, 59, "synccmd_splitview_softedge"},
	{&TAVO_COMMAND::synccmd_splitview_softstart, 60, "synccmd_splitview_softstart"},
	{&TAVO_COMMAND::synccmd_dualbeam_internal, 67, "synccmd_dualbeam_internal"},
	{&TAVO_COMMAND::synccmd_dualbeam_extedge, 68, "synccmd_dualbeam_extedge"},
	{&TAVO_COMMAND::synccmd_dualbeam_extlevel, 69, "synccmd_dualbeam_extlevel"},
	{&TAVO_COMMAND::synccmd_dualbeam_extstart, 70, "synccmd_dualbeam_extstart"},
	{&TAVO_COMMAND::synccmd_dualbeam_softedge, 71, "synccmd_dualbeam_softedge"},
	{&TAVO_COMMAND::synccmd_dualbeam_softstart, 72, "synccmd_dualbeam_softstart"},
	{&TAVO_COMMAND::synccmd_shiftroi_extburst, 63, "synccmd_shiftroi_extburst"},
	{&TAVO_COMMAND::synccmd_shiftroi_softburst, 64, "synccmd_shiftroi_softburst"},
	{&TAVO_COMMAND::synccmd_masterpulse_edge, 19, "synccmd_masterpulse_edge"},
	{&TAVO_COMMAND::synccmd_masterpulse_pulse, 20, "synccmd_masterpulse_pulse"},
	{&TAVO_COMMAND::synccmd_lightsheet_masterpulse_edge, 21, "synccmd_lightsheet_masterpulse_edge"},
	{&TAVO_COMMAND::synccmd_splitview_masterpulse_edge, 22, "synccmd_splitview_masterpulse_edge"},
	{&TAVO_COMMAND::synccmd_splitview_masterpulse_pulse, 23, "synccmd_splitview_masterpulse_pulse"},
	{&TAVO_COMMAND::synccmd_dualbeam_masterpulse_edge, 24, "synccmd_dualbeam_masterpulse_edge"},
	{&TAVO_COMMAND::synccmd_tdi_masterpulse_pulse, 25, "synccmd_tdi_masterpulse_pulse"},
	{&TAVO_COMMAND::synccmd_extstart_alt, 8, "synccmd_extstart_alt"},
	{&TAVO_COMMAND::synccmd_softstart_alt, 16, "synccmd_softstart_alt"},
};

// Reads the slot through the member pointer in the table, so callers can walk the slots by index
// instead of by name. The index also finds the type in the same table row; moving a row changes
// which slot an index names.
const SYNCCMD *TAVO_COMMAND::get_synccmd_slot(int i) const
{
	// An index below 0 or past the last row gives null, which match answers with 0.
	if (i < 0 || i >= TAVOCMD_SYNCSLOTCOUNT)
		return nullptr;
	return this->*tavocmd_syncslots[i].member;
}
