/*
 * timinginfo_fblsht: table choice by scan mode, binning and trigger, and the
 * FBL and SHT maxima with the exposure ceiling and FBL cap of the model.
 */
#include "timinginfo_fblsht.h"

#include "TAVOCMD.h"
#include "timingmath.h"

// Picks a timing table and the FBL and SHT limits from the scan mode, the binning and the trigger
// source. The constructor leaves the table pointers null and the limits 0, so they have to be
// filled in before the answers mean anything. binindex turns a binning value into a position that
// the local table lists and the limit arrays share, so all of them must keep the same order.
timinginfo_fblsht::timinginfo_fblsht()
	: N(nullptr), B2(nullptr), B4(nullptr), B8(nullptr), B816(nullptr), A1(nullptr), A2(nullptr), A4(nullptr),
	  A8(nullptr), A816(nullptr), E1(nullptr), E2(nullptr), E4(nullptr), E8(nullptr), E816(nullptr),
	  spare{nullptr, nullptr, nullptr, nullptr, nullptr}, fbl_max{0, 0, 0, 0, 0}, sht_max_fbl{0, 0, 0, 0, 0},
	  sht_max{0, 0, 0, 0, 0}
{
	exposuretime_max = 10;
}

int timinginfo_fblsht::binindex(int32_t binning)
{
	switch (binning) {
	case 1:
		return 0;
	case 2:
		return 1;
	case 4:
		return 2;
	case 8:
		return 3;
	case 816:
		return 4;
	default:
		return -1;
	}
}

const timingtable *timinginfo_fblsht::get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int) const
{
	if (source == TRIGGERSOURCE_CURRENT)
		source = cmd.is_triggersource_internal() ? TRIGGERSOURCE_INTERNAL : TRIGGERSOURCE_EXTERNAL;
	bool internal = source == TRIGGERSOURCE_INTERNAL;
	char smd = cmd.SMD.get_value();
	if (!cmd.SMD.is_readable() || (smd != 'S' && smd != 'A'))
		return internal ? N : E1;
	// Without SPX the binned modes run at binning 2.
	int32_t b = cmd.SPX.is_readable() ? cmd.SPX.get_value() : 2;
	if (!internal) {
		if (!cmd.SPX.is_readable())
			return E2;
		const timingtable *ext[5] = {E1, E2, E4, E8, E816};
		int i = binindex(b);
		// Testing for above 0 also catches the -1 of an unlisted binning, which falls back to the
		// binning 1 table instead of indexing before the list.
		return i > 0 ? ext[i] : E1;
	}
	int i = binindex(b);
	if (smd == 'S') {
		const timingtable *bin[5] = {N, B2, B4, B8, B816};
		return i > 0 ? bin[i] : N;
	}
	const timingtable *sub[5] = {A1, A2, A4, A8, A816};
	return i >= 0 ? sub[i] : N;
}

int timinginfo_fblsht::get_maxvalue_fblsht(const TAVO_COMMAND &cmd, int &fblmax, int &shtmax) const
{
	int fbl = fbl_max[0];
	int sht = sht_max_fbl[0];
	char smd = cmd.SMD.get_value();
	if (cmd.SMD.is_readable() && (smd == 'S' || smd == 'A')) {
		int32_t b = cmd.SPX.is_readable() ? cmd.SPX.get_value() : 2;
		int i = binindex(b);
		// An unlisted binning keeps the binning 1 limits loaded above.
		if (i > 0 || (i == 0 && smd == 'A')) {
			fbl = fbl_max[i];
			sht = sht_max_fbl[i];
		}
	}
	if (cmd.is_fbl_follows_camera()) {
		fbl = cmd.FBL.get_value();
	} else {
		if (cmd.exposuretime_upper > 0) {
			// As many frames as the ceiling holds.
			tablecontext c = context(cmd, TRIGGERSOURCE_INTERNAL);
			// The outputs are written only at the end, so this return leaves them untouched.
			if (!c.usable())
				return 0;
			double F = calc_frameexposuretime(c.clock, c.table, c.V, c.H, c.W);
			if (F > 0) {
				int32_t q = timing_int32(cmd.exposuretime_upper / F);
				// Rounds the count up: with a ceiling of 10 and F of 0.3, 33 frames cover 9.9, so
				// q becomes 34.
				if ((double)q * F < cmd.exposuretime_upper && q < INT32_MAX)
					q += 1;
				if (smd == 'A' || q < fbl)
					fbl = q;
			}
		}
		// Applied last, so it also bounds the count from the ceiling; an FBL that follows the
		// camera skips both.
		if (cmd.fbl_cap > 0 && cmd.fbl_cap < fbl)
			fbl = cmd.fbl_cap;
	}
	fblmax = fbl;
	shtmax = sht;
	return 1;
}

int timinginfo_fblsht::get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const
{
	char smd = cmd.SMD.get_value();
	shtmax = sht_max[0];
	if (cmd.SMD.is_readable() && (smd == 'S' || smd == 'A')) {
		int i = cmd.SPX.is_readable() ? binindex(cmd.SPX.get_value()) : 1;
		if (i > 0)
			shtmax = sht_max[i];
	}
	return 1;
}

int timinginfo_fblsht::exposuretime_from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const
{
	tablecontext c = context(cmd, TRIGGERSOURCE_CURRENT);
	if (c.unknown || !(c.clock > 0))
		return TIMING_NOTSUPPORTED;
	if (!c.address)
		return TIMING_NOADDRESS;
	t = sht_time(cmd, c, sht);
	return TIMING_OK;
}
