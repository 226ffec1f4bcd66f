/*
 * timinginfo_aetsht: table choice by AMD, EMD, scan mode and binning, the
 * per-speed matrices of its subclasses, and the readout, default exposure
 * and count limits of the AET models.
 */
#include "timinginfo_aetsht.h"

#include "TAVOCMD.h"

timinginfo_aetsht::timinginfo_aetsht()
	: N(nullptr), B2(nullptr), B4(nullptr), B8(nullptr), B16(nullptr), A1(nullptr), A2(nullptr), A4(nullptr),
	  A8(nullptr), A16(nullptr), EN(nullptr), E2(nullptr), E4(nullptr), E8(nullptr), E16(nullptr), T(nullptr),
	  spare_t{nullptr, nullptr, nullptr, nullptr}, X(nullptr), spare_x{nullptr, nullptr, nullptr, nullptr},
	  fbl_max{0, 0, 0, 0, 0}, sht_max{0, 0, 0, 0, 0}, reserved(0), aet_unit(1e-5)
{
	exposuretime_max = 10;
}

int timinginfo_aetsht::binindex(int32_t binning)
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
	case 16:
		return 4;
	default:
		return -1;
	}
}

const timingtable *timinginfo_aetsht::get_timingtable(triggersource, const TAVO_COMMAND &cmd, int) const
{
	char amd = cmd.AMD.get_value();
	char emd = cmd.EMD.get_value();
	char smd = cmd.SMD.get_value();
	// i is -1 for a binning outside the five. The tests below ask for i > 0, so such a value ends
	// at the full-area table just as binning 1 does.
	int i = binindex(cmd.SPX.get_value());
	if (amd == 'T')
		return T;
	if (amd == 'X')
		return X;
	// Without EN the model has no external edge/level set, and selection carries on with the scan
	// mode tables below.
	if (amd == 'E' && (emd == 'E' || emd == 'L') && EN) {
		const timingtable *ext[5] = {EN, E2, E4, E8, E16};
		if ((smd == 'A' || smd == 'S') && i > 0)
			return ext[i];
		return EN;
	}
	const timingtable *bin[5] = {N, B2, B4, B8, B16};
	if (smd == 'A') {
		// A sub-array table that is null falls back to the plain table of the same binning, and A1
		// to N.
		const timingtable *sub[5] = {A1, A2, A4, A8, A16};
		if (i > 0)
			return sub[i] ? sub[i] : bin[i];
		return A1 ? A1 : N;
	}
	if (smd == 'S' && i > 0)
		return bin[i];
	return N;
}

bool timinginfo_aetsht::matrix_table(const TAVO_COMMAND &cmd, const timingtable *const *normal,
	const timingtable *const *external, const timingtable *const *sync, bool luvari, const timingtable *&table) const
{
	char amd = cmd.AMD.get_value();
	char emd = cmd.EMD.get_value();
	// Synchronous triggering uses its own group only when entry 2, the full-area slot of speed
	// 'H', is filled. Otherwise EMD 'S' is served by the normal group.
	const timingtable *const *group;
	if (amd == 'E' && (emd == 'E' || emd == 'L'))
		group = external;
	else if (amd == 'E' && emd == 'S' && luvari && sync && sync[2])
		group = sync;
	else if (amd == 'E' || amd == 'N' || amd == 'S')
		group = normal;
	else
		return false;

	// The speed letter: one of the two SSP commands by ASL, the other when
	// the chosen one marks that its twin answers.
	const cmd_char *first = &cmd.SSP, *second = &cmd.SSP2;
	if (cmd.ASL.get_value() == 'N') {
		first = &cmd.SSP2;
		second = &cmd.SSP;
	}
	const cmd_char *ssp = (first->get_support() & COMMAND_SUPPORT_ALTERNATE) ? second : first;
	char letter = ssp->get_value();
	// A letter matched by no test, 'S' among them, stays at speed 0. 'U' counts only with luvari
	// set.
	int speed = 0;
	if (letter == 'H')
		speed = 2;
	else if (letter == 'M')
		speed = 1;
	else if (letter == 'U' && luvari)
		speed = 3;

	char smd = cmd.SMD.get_value();
	int i = binindex(cmd.SPX.get_value());
	// Scan mode 'S' with binning 4 and letter 'M' gives block 2 and speed 1, so entry 9. The
	// answer is true even when that entry is null, so a caller does not go on to the base lookup.
	int block = (smd == 'A' || smd == 'S') && i > 0 ? i : 0;
	table = group[block * 4 + speed];
	return true;
}

int timinginfo_aetsht::get_maxvalue_fblsht(const TAVO_COMMAND &cmd, int &fblmax, int &shtmax) const
{
	char smd = cmd.SMD.get_value();
	int i = binindex(cmd.SPX.get_value());
	// Other scan modes and unlisted binnings take the limits of binning 1, which also keeps -1
	// from being used as an index.
	if (!(smd == 'A' || smd == 'S') || i < 0)
		i = 0;
	fblmax = fbl_max[i];
	shtmax = sht_max[i];
	return 1;
}

int timinginfo_aetsht::get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const
{
	const timingtable *t = get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1);
	if (timingtable_unknown(t))
		return 0;
	// The lines of the exposure-step rows are summed in 64 bits and capped at INT32_MAX. A null
	// table leaves 0, which the exposure code of the base class reads as no SHT limit.
	int64_t sum = 0;
	for (; t && t->flags != 0; ++t)
		if (t->flags & TIMINGTABLE_EXPOSURESTEP)
			sum += t->lines;
	shtmax = sum > INT32_MAX ? INT32_MAX : (int)sum;
	return 1;
}

int timinginfo_aetsht::get_maxvalue_aet(const TAVO_COMMAND &, double &max, double &unit) const
{
	max = exposuretime_max;
	unit = aet_unit;
	return 1;
}

int timinginfo_aetsht::get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	if (!cmd.is_linedataoutmode())
		return 0;
	// The base method is named explicitly because this class's override multiplies by
	// lines_per_frame for AMD 'T' and 'X', which would turn the line time into a frame time.
	return timinginfo::get_framereadouttime(cmd, t);
}

int timinginfo_aetsht::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	double r = 0;
	if (!timinginfo::get_framereadouttime(cmd, r))
		return 0;
	if (cmd.AMD.is_same('T') || cmd.AMD.is_same('X'))
		r *= cmd.lines_per_frame;
	t = r;
	return 1;
}

int timinginfo_aetsht::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	char amd = cmd.AMD.get_value();
	if (amd == 'T' || amd == 'X') {
		if (!(cmd.baseclock > 0))
			return 0;
		const cmd_long &lines = amd == 'T' ? cmd.HLN : cmd.HLX;
		// One line's default time multiplied by the sensor height: 1000 clocks at 10 MHz and 1024
		// lines give 0.1024 s.
		t = lines.get_valuedefault() / cmd.baseclock * cmd.get_sensor_height();
		return 1;
	}
	return timinginfo::get_defaultexposuretime(cmd, t);
}
