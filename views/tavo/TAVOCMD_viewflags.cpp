/*
 * The flags only the TAVO view reads: the flags by name (byte and bit, from
 * TAVOCMD_VIEWFLAGS), and the one table of which setup sets which, under
 * which of its conditions. The setups apply their rows through
 * setup_viewflags, so the table is the only place that says it.
 */
#include "TAVOCMD.h"

#include <string.h>

// Joins two constant tables at run time to switch single bits in a TAVO_COMMAND. One table ties a
// flag's name to a member byte and a bit mask; the other ties a setup name and an optional
// condition to a flag and to setting or clearing it. setup_viewflags picks the rows that match its
// two arguments, finds the flag by name and changes that bit. Both walks stop at an entry with a
// null name, so new entries belong before it.
const TAVOCMD_VIEWFLAG tavocmd_viewflags[] = {
#define TAVOCMD_VIEWFLAG_ROW(name, byte, bit) {#name, &TAVO_COMMAND::byte, (uint8_t)(bit)},
	TAVOCMD_VIEWFLAGS(TAVOCMD_VIEWFLAG_ROW)
#undef TAVOCMD_VIEWFLAG_ROW
	{nullptr, nullptr, 0},
};

// clang-format off
const TAVOCMD_VIEWFLAGROW tavocmd_viewflagrows[] = {
	// setup                   flag                           condition                  set
	{"_setup_K4199_95_base",   "fbl_when_ready",              nullptr,                   1},
	{"setup_K4199_95_V1_0",    "emulation_filter",            nullptr,                   1},
	{"setup_K4199_95NR",       "emulation_filter",            nullptr,                   1},
	{"setup_K4199_95NRK",      "emulation_filter",            nullptr,                   1},
	{"setup_K4199_95ER",       "emulation_filter",            nullptr,                   1},
	{"setup_K4199_95e03",      "amd_restore_at_prepare",      nullptr,                   1},
	{"_setup_K5101_base",      "initialize_with_ini",         "kind not 20",             1},
	{"_setup_K5101_base",      "fbl_follows_subarray",        nullptr,                   1},
	{"_setup_K5101_base",      "full_area_is_no_subarray",    nullptr,                   1},
	{"_setup_K5101_base",      "fbl_when_ready",              nullptr,                   1},
	{"setup_K5101",            "nmd_exposure_control",        nullptr,                   1},
	{"_setup_K4199_98_base",   "amd_restore_at_prepare",      "CAI O M",                 1},
	{"setup_squaresensor",     "overclock",                   nullptr,                   1},
	{"setup_K4199_98BT",       "overclock",                   "square area",             1},
	{"setup_K4199_98BT",       "subarray_always_on",          "fixed area",              1},
	{"setup_K4199_98BT",       "resend_subarray_after_smd_a", "kind 4 rules 2/2",        1},
	{"setup_K4199_98ER",       "resend_subarray_after_smd_a", nullptr,                   1},
	{"setup_K4199_98HR",       "amd_restore_at_prepare",      "K1946-41SF-09C355",       0},
	{"setup_K5006",            "nmd_resend_on_internal",      nullptr,                   1},
	{"setup_K5006",            "mst_always",                  nullptr,                   1},
	{"setup_K5006",            "imageop_supported",           nullptr,                   1},
	{"setup_K5006",            "clear_smd_for_tdi",           "line",                    1},
	{"setup_K5006",            "tdi_exit_trigger_flush",      "line",                    1},
	{"setup_K8125_20",         "inverted_offset",             nullptr,                   1},
	{nullptr,                  nullptr,                       nullptr,                   0},
};
// clang-format on

void TAVO_COMMAND::setup_viewflags(const char *setup, const char *when)
{
	for (const TAVOCMD_VIEWFLAGROW *row = tavocmd_viewflagrows; row->setup; ++row) {
		// The whole name must match, leading underscore included: "setup_K5101" does not pick up
		// the rows of "_setup_K5101_base".
		if (strcmp(row->setup, setup) != 0)
			continue;
		// A null condition takes only the unconditional rows, a given one only the rows with that
		// same text. For "_setup_K5101_base", null applies three rows and "kind not 20" applies
		// just initialize_with_ini, so a setup with both sorts needs a call for each.
		if (when ? !row->when || strcmp(row->when, when) != 0 : row->when != nullptr)
			continue;
		for (const TAVOCMD_VIEWFLAG *flag = tavocmd_viewflags; flag->name; ++flag) {
			if (strcmp(flag->name, row->flag) != 0)
				continue;
			// Flags may share a byte, so only the row's own bit may change: for a bit of 0x04,
			// setting ORs in 0x04 and clearing ANDs with 0xFB. A clearing row undoes a flag only
			// when it is applied after the setup that set it.
			uint8_t &byte = this->*flag->byte;
			if (row->set)
				byte |= flag->bit;
			else
				byte &= (uint8_t)~flag->bit;
		}
	}
}
