/*
 * Where the camera's output image lies on the sensor and what may change
 * about it: the output camera address, its units and ranges, the
 * superpixel factor, which sub-array commands may be written, a horizontal
 * sub-array moved onto the camera's grid, and the initial update that
 * completes the model description from the camera's first answers. Only
 * initial_update changes the command set.
 */
#include "TAVOCMD.h"

namespace {

/* A binning factor as a divisor: below 1 counts as 1. */
int divisor(int b)
{
	return b < 1 ? 1 : b;
}

/* A width rounded down to whole groups of `rule` binned pixels. */
int32_t granular(int32_t width, int rule, int bh)
{
	// Rounding is done on the binned width and scaled back to sensor pixels. With width 2050, bh 2
	// and rule 4, q is 1025, one over a group of 4, so the result is 256 * 4 * 2 = 2048. Both
	// callers check that rule is above 0 and pass bh through divisor(), so neither division meets
	// a zero.
	int32_t q = width / bh;
	if (q % rule > 0)
		return (q / rule) * rule * bh;
	return width;
}

CAMERAADDRESSUNIT::range range_of(const cmd_long &c)
{
	CAMERAADDRESSUNIT::range r = {0, 0, 0};
	c.get_support_range(r.min, r.max, r.step);
	return r;
}

CAMERAADDRESSUNIT::range range_of(const cmd_SDHV &c, int i)
{
	CAMERAADDRESSUNIT::range r = {0, 0, 0};
	c.get_support_range(i, r.min, r.max, r.step);
	return r;
}

} // namespace

int TAVO_COMMAND::is_linedataoutmode() const
{
	// Kind 38 counts whatever its trigger type. For other kinds each set bit n of the mask stands
	// for trigger type 28 + n, which gives 28 to 31, 36 and 38 to 40. The range test must come
	// before the shift, because shifting by a negative count or by 32 or more is undefined.
	if (sensorkind == 38)
		return 1;
	int t = get_sensortriggertype(0) - 28;
	return t >= 0 && t < 32 && ((0x1d0fu >> t) & 1) != 0;
}

// Works in stages: the whole sensor, then one branch that narrows it by scan mode or sensor kind,
// then the model list, then the horzrule and vertrule codes, and last the margins and the width
// rounding. The first stage that claims the camera clears `rules` and so shuts out the later ones.
// On a 0 return the area is still filled in, but without margins or rounding.
int TAVO_COMMAND::get_output_cameraaddress(CAMERAADDRESS &a) const
{
	const int32_t W = sensorwidth, H = sensorheight;
	// Branches below overwrite only the fields they change, so an axis that no rule touches stays
	// at full sensor size.
	a = CAMERAADDRESS{0, 0, W, H};
	auto sub_h = [&]() {
		a.hoffset = SHO.get_value();
		a.width = SHW.get_value();
	};
	auto sub_v = [&]() {
		a.voffset = SVO.get_value();
		a.height = SVW.get_value();
	};
	// A preset text outside the list (or a list without presets) leaves the area as it is.
	auto preset = [&](const TAVOCMD_AREAPRESET *table, int32_t count, const cmd_textlist &list, int32_t size,
			  int32_t &offset, int32_t &extent) {
		int i = list.get_textindex();
		if (!table || i < 0 || i >= count)
			return;
		const TAVOCMD_AREAPRESET &p = table[i];
		if (p.offset_denominator == 0 || p.width_denominator == 0)
			return;
		// The product is formed in 64 bits because size times numerator may not fit in 32. On 2048
		// pixels, an offset of 1/4 and a width of 1/2 give 512 and 1024.
		offset = (int32_t)((int64_t)size * p.offset_numerator / p.offset_denominator);
		extent = (int32_t)((int64_t)size * p.width_numerator / p.width_denominator);
	};
	const bool unsplit_d = (optflags21 & OPTFLAGS21_AMD_D_UNSPLIT) != 0;
	const bool halves = AMD.is_same('W') || is_splitview_emulation_on() || (AMD.is_same('D') && !unsplit_d);

	bool rules = true; // the model and scan-mode rules below still apply
	if (is_scanmode_sar()) {
		int32_t bin = 0;
		// The binning comes back with the area but is not used here; get_superpixel asks SAR for
		// it separately.
		SAR.get_value(a.hoffset, a.voffset, a.width, a.height, bin);
		rules = false;
	} else if (sensorkind == 12 && !AMD.is_same('T') && SMD.is_same('A')) {
		a.voffset = 0;
		a.height = SVW.get_value();
		rules = false;
	} else if (sensorkind == 16) {
		a.voffset = 0;
		a.height = SVW.get_value();
		rules = false;
	} else if (sensorkind == 32 || sensorkind == 33) {
		// SDV holds two offsets followed by two sizes, one pair for each half of the sensor.
		const int32_t O1 = SDV.get_cameravalue(0), O2 = SDV.get_cameravalue(1);
		const int32_t S1 = SDV.get_cameravalue(2), S2 = SDV.get_cameravalue(3);
		if (sensorkind == 32 && SMD.is_same('W')) {
			if (AMD.is_same('L')) {
				sub_v();
			} else if (halves) {
				// The start is counted back from the middle row. With H 2048, O2 0 and S2 256 it
				// is row 768.
				a.voffset = H / 2 - O2 - S2;
				a.height = S1;
			} else {
				a.voffset = O1;
				// Without split output both halves arrive as one image, so their sizes add up.
				a.height = S1 + S2;
			}
		} else if (sensorkind == 32) {
			if (halves) {
				a.voffset = 0;
				a.height = H / 2;
			}
		} else if (SMD.is_same('W')) {
			if (AMD.is_same('L')) {
				sub_h();
				sub_v();
			} else {
				a.hoffset = SDH.get_cameravalue(0);
				a.width = SDH.get_cameravalue(2);
				a.voffset = O1;
				a.height = AMD.is_same('W') || AMD.is_same('D') ? S1 : S1 + S2;
			}
		} else if (AMD.is_same('W') || AMD.is_same('D')) {
			a.voffset = 0;
			a.height = H / 2;
		}
		// Kinds 32 and 33 end here even when no branch above changed the area; the codes in
		// horzrule and vertrule do not apply to them.
		rules = false;
	}

	if (rules) {
		switch (cameramodel) {
		case 80:
		case 82:
		case 83:
		case 84:
		case 90:
			rules = false;
			break;
		case 118:
		case 119:
			if (is_sensormode_area())
				a.width = W - 8;
			rules = false;
			break;
		default:
			break;
		}
	}

	if (rules) {
		// Code 5 in horzrule governs both axes and is tested before code 10 in vertrule, which
		// also governs both. subarray_writable and does_SMD_A_mean_subarray test in the same
		// order, so the three must be kept in step.
		if (is_SMD_A() || is_SMD_B()) {
			const bool as = SMD.is_same('A') || SMD.is_same('S');
			if (horzrule == 5) {
				if (as)
					sub_h();
			} else if (vertrule == 10) {
				if (!is_linedataoutmode())
					sub_h();
			} else if (horzrule == 2 || horzrule == 8 || horzrule == 9) {
				sub_h();
			} else if (horzrule == 3) {
				preset(sha_presets, sha_presetcount, SHA, W, a.hoffset, a.width);
			} else if (horzrule == 6) {
				a.hoffset = 0;
				a.width = W;
			}
			if (horzrule == 5) {
				if (as)
					sub_v();
			} else {
				switch (vertrule) {
				case 10:
					if (!is_linedataoutmode())
						sub_v();
					break;
				case 2:
				case 6:
				case 8:
				case 9:
				case 11:
					sub_v();
					break;
				case 3:
					preset(sva_presets, sva_presetcount, SVA, H, a.voffset, a.height);
					break;
				default:
					break; // 7, 14 and the rest: unchanged
				}
			}
		} else if (is_SMD_M()) {
			a.height = readoutarea_value2;
		} else if (SSM.is_supported() && horzrule == 14 && vertrule != 10 &&
			   !(is_smd_n_fullframe() && SMD.is_same('N')) && SSM.is_same('A')) {
			// Reached only with SSM at 'A' and code 14, and not while 'N' is bound to the full
			// frame.
			sub_h();
			sub_v();
		}
	}

	// Tested before the margins are added, since invalid and dummy pixels may take the output
	// beyond the sensor size. The sums are 64-bit so that a large offset cannot wrap and pass.
	if ((int64_t)a.hoffset + a.width > W || (int64_t)a.voffset + a.height > H)
		return 0;
	if (invalidoffset > 0) {
		// The band lies on both sides of each axis, so a value of 4 adds 8 columns and 8 rows. The
		// offsets stay in sensor coordinates and are not moved.
		a.width += 2 * invalidoffset;
		a.height += 2 * invalidoffset;
	}
	int left = 0, right = 0, top = 0, bottom = 0;
	get_horz_dummypixel(left, right);
	get_vert_dummypixel(top, bottom);
	a.width += left + right;
	a.height += top + bottom;
	// Rounding comes last so that it covers the width with its dummy columns. Height is never
	// rounded.
	if (cameraaddress_rule > 0) {
		int bh = 0, bv = 0;
		get_binning(bh, bv);
		a.width = granular(a.width, cameraaddress_rule, divisor(bh));
	}
	return 1;
}

// Ranges are picked first from SAR, then from fixed-size cameras, then from the sub-array commands
// of each axis; the scan mode then overrides parts of that choice. A step of 0 with equal ends
// marks a value that cannot change.
int TAVO_COMMAND::get_output_cameraaddressunit(CAMERAADDRESSUNIT &u, int lines) const
{
	const int32_t W = sensorwidth, H = sensorheight;
	const CAMERAADDRESSUNIT::range none = {0, 0, 0};
	bool decided = false;
	if (SAR.is_supported()) {
		// The largest offset leaves room for the smallest width: with W 2048 it is 2040, plus 8
		// columns.
		u.hoffset = {0, W - 8, 8};
		u.voffset = {0, H - 8, 8};
		u.width = {8, W, 8};
		u.height = {8, H, 8};
		decided = true;
	} else if ((cameramodel == 35 && !SMD.is_same('A')) || sensorkind == 27) {
		u.hoffset = none;
		u.width = {W, W, 0};
		u.voffset = none;
		if (sensorkind == 27) {
			int32_t L = LVW.get_value();
			u.height = {L, L, 0};
		} else {
			u.height = {H, H, 0};
		}
		decided = true;
	}
	if (!decided) {
		// Elements 0 and 2 are the first offset and the first size, as get_output_cameraaddress
		// reads them. Under 'L' the single sub-array commands are used instead of the paired ones.
		if (SDH.is_supported() && !AMD.is_same('L')) {
			u.hoffset = range_of(SDH, 0);
			u.width = range_of(SDH, 2);
		} else if (SHO.is_supported()) {
			u.hoffset = range_of(SHO);
			u.width = range_of(SHW);
		} else {
			u.hoffset = none;
			u.width = {W, W, 0};
			if ((cameramodel == 118 || cameramodel == 119) && is_sensormode_area())
				u.width.min = u.width.max = W - 8;
			if (cameraaddress_rule > 0) {
				int bh = 0, bv = 0;
				get_binning(bh, bv);
				// The maximum is rounded first and then copied to the minimum, which keeps the
				// range a single value.
				u.width.max = granular(u.width.max, cameraaddress_rule, divisor(bh));
				u.width.min = u.width.max;
			}
		}
		if (SDV.is_supported() && !AMD.is_same('L')) {
			if (AMD.is_same('W') || AMD.is_same('D') || is_splitview_emulation_on()) {
				u.voffset = range_of(SDV, 0);
				u.height = range_of(SDV, 2);
				if (DXO.is_same('O') && extraction_unit > 0)
					u.height.min = extraction_unit;
			} else {
				u.voffset = none;
				u.height = {H, H, 0};
			}
		} else if (SVO.is_supported() && !is_linedataoutmode()) {
			u.voffset = range_of(SVO);
			u.height = range_of(SVW);
		} else {
			u.voffset = none;
			u.height = {H, H, 0};
		}
	}

	// Here height counts lines the caller asks for rather than sensor rows, so `lines` replaces
	// the maximum. It is not used in other modes.
	if (is_sensormode_line() || is_sensormode_tdi()) {
		u.height.min = 1;
		u.height.max = lines;
	} else if (is_SMD_M()) {
		u.voffset = {0, H - 1, 1};
		u.height.min = 1;
		u.height.step = 1;
	} else if (SSM.is_supported() && is_smd_n_fullframe() && SMD.is_same('N')) {
		// The full frame is fixed by collapsing offsets onto their minimum but sizes onto their
		// maximum; the steps are cleared to show that nothing can move.
		u.hoffset.max = u.hoffset.min;
		u.voffset.max = u.voffset.min;
		u.width.min = u.width.max;
		u.height.min = u.height.max;
		u.hoffset.step = u.voffset.step = u.width.step = u.height.step = 0;
	}
	u.hunit = horzunit;
	return horzunit;
}

// The return value tells whether sp may be used. Some branches write sp and still return 0, and
// kind 29 returns 0 without touching it, so a caller must test the result first.
int TAVO_COMMAND::get_superpixel(int &sp) const
{
	const int spx = SPX.get_value();
	switch (sensorkind) {
	case 2:
		sp = SMD.is_same('S') ? 2 : 1;
		return 1;
	case 3:
	case 4:
	case 5:
	case 15:
	case 18:
	case 19:
	case 20:
	case 24:
	case 25:
	case 26:
	case 27:
	case 31:
		sp = SMD.is_same('N') ? 1 : spx;
		return 1;
	case 6:
	case 7:
		sp = SMD.is_same('I') || SMD.is_same('O') ? 1 : spx;
		return 1;
	case 8:
		// In mode 'E' the factor belongs to the SAR area setting, not to SPX.
		sp = SMD.is_same('E') ? SAR.get_binning() : 1;
		return 1;
	case 10:
	case 11:
		if (SMD.is_same('N') || SMD.is_same('A')) {
			sp = 1;
			return 1;
		}
		sp = spx;
		return SMD.is_same('S') ? 1 : 0;
	case 12:
		// All three conditions must hold for SPX to count; the conditional operator binds last, so
		// any failure gives 1.
		sp = AMD.is_same('T') && !SMD.is_same('B') && SPX.is_supported() ? spx : 1;
		return 1;
	case 14:
	case 34:
		sp = spx;
		return 1;
	case 23:
		if (AMD.is_same('X') || AMD.is_same('T'))
			sp = 1;
		else
			sp = SMD.is_same('N') ? 1 : spx;
		return 1;
	case 28:
		sp = 1;
		return SMD.is_same('B') ? 0 : 1;
	case 29:
		return 0;
	case 32:
	case 33:
		if (AMD.is_same('L') || AMD.is_same('D'))
			sp = 1;
		else if (SMD.is_same('S') || SMD.is_same('W'))
			sp = SPX.get_cameravalue();
		else
			sp = 1;
		return 1;
	case 35:
		sp = SMD.is_same('S') ? spx : 1;
		return 1;
	case 36:
		sp = SMD.is_same('D') || SMD.is_same('N') ? 1 : spx;
		return 1;
	case 39:
		// Two separate states force 1 here: 'N' bound to the full frame, or SSM at 'N'.
		if ((is_smd_n_fullframe() && SMD.is_same('N')) || SSM.is_same('N'))
			sp = 1;
		else
			sp = SPX.is_supported() ? spx : 1;
		return 1;
	default:
		sp = 1;
		return 1;
	}
}

namespace {

/* The writability rule of one sub-array command: its support, then the rules, then its set of rule codes. */
int subarray_writable(const TAVO_COMMAND &c, const command &cmd, int code, uint32_t mask)
{
	// The order decides the answer: a command that cannot be set is refused before any rule, and
	// codes 5 and 10 answer for all four commands without looking at the mask.
	if (!cmd.is_settable())
		return 0;
	if (c.horzrule == 5)
		return c.SMD.is_same('A') || c.SMD.is_same('S');
	if (c.vertrule == 10)
		return !c.is_linedataoutmode();
	if (code == 14 && c.is_smd_n_fullframe() && c.SMD.is_same('N'))
		return 0;
	// Bit n of the mask stands for rule code n + 2, since codes 0 and 1 give no sub-array. The
	// test on k keeps those codes from shifting by a negative count.
	int k = code - 2;
	return k >= 0 && k < 32 && ((mask >> k) & 1) != 0;
}

} // namespace

int TAVO_COMMAND::is_SHO_writable() const
{
	// Mask 0x1085 has bits 0, 2, 7 and 12, which are codes 2, 4, 9 and 14.
	return subarray_writable(*this, SHO, horzrule, 0x1085);
}

int TAVO_COMMAND::is_SHW_writable() const
{
	// Code 8 is added to the offset's set, so under it the width can be written while the offset
	// cannot.
	return subarray_writable(*this, SHW, horzrule, 0x10c5);
}

int TAVO_COMMAND::is_SVO_writable() const
{
	// The vertical axis also accepts code 6, which the horizontal masks leave out.
	return subarray_writable(*this, SVO, vertrule, 0x1095);
}

int TAVO_COMMAND::is_SVW_writable() const
{
	// As with the width, code 8 allows the size but not the offset.
	return subarray_writable(*this, SVW, vertrule, 0x10d5);
}

int TAVO_COMMAND::does_SMD_A_mean_subarray() const
{
	if (optflags2 & OPTFLAGS2_SMD_A_NOT_SUBARRAY)
		return 0;
	if (horzrule == 5)
		return SMD.is_same('A') || SMD.is_same('S');
	if (vertrule == 10)
		return !is_linedataoutmode();
	const bool pinned = is_smd_n_fullframe() && SMD.is_same('N');
	// Codes above 1 count, except 14 while 'N' is bound to the full frame. Vertical code 7 is left
	// out below.
	auto counts = [&](int rule) { return rule > 1 && !(rule == 14 && pinned); };
	return counts(horzrule) || (vertrule != 7 && counts(vertrule));
}

// unit is written only when 1 is returned. The step comes from the size command in force: SVW
// under 'L', the first size of SDV under 'D'.
int TAVO_COMMAND::is_need_subarrayvunit_match_cmdstep(int &unit) const
{
	if (horzrule == 5 || vertrule != 12)
		return 0;
	int32_t min = 0, max = 0, step = 0;
	if (AMD.is_same('L')) {
		SVW.get_support_range(min, max, step);
		unit = step;
		return 1;
	}
	if (AMD.is_same('D')) {
		SDV.get_support_range(2, min, max, step);
		unit = step;
		return 1;
	}
	return 0;
}

void TAVO_COMMAND::get_horz_dummypixel(int &left, int &right) const
{
	left = horzdummy_left;
	right = horzdummy_right;
	// Any one failed condition keeps the model's fixed margins.
	if (horzrule != 13 || vertrule == 10 || ADS.get_value() != 16 || DXO.is_same('O') || !SMD.is_same('W'))
		return;
	int32_t w = AMD.is_same('L') ? SHW.get_cameravalue() : SDH.get_cameravalue(2);
	left = 0;
	// Pads the line to the full sensor: a width of 1024 on a 2048 sensor gets 1024 dummy columns
	// on the right.
	right = sensorwidth - w;
}

// Moves the offset down to the grid and widens the area so that it still reaches the requested
// end. Offset 10 and width 100 with steps of 4 from 0 become offset 8 and width 102, rounded up to
// 104. On a 0 return both arguments are unchanged.
int TAVO_COMMAND::get_best_SHO_SHW(int &offset, int &width) const
{
	const int32_t W = sensorwidth;
	if (offset < 0 || (int64_t)offset + width > W)
		return 0;
	const int64_t end = (int64_t)offset + width;

	int32_t min = 0, max = 0, step = 0;
	SHO.get_support_range(min, max, step);
	int64_t o = offset;
	// A step of 0 means a fixed offset, and this case also keeps the modulo below from dividing by
	// zero.
	if (step == 0)
		o = min;
	else if (o < min)
		o = min;
	else if (o > max)
		o = max;
	else
		o -= (o - min) % step;

	int bh = 0, bv = 0;
	get_binning(bh, bv);
	int32_t wmin = 0, wmax = 0, wstep = 0;
	SHW.get_support_range(wmin, wmax, wstep);
	// A step smaller than one binned pixel would be of no use, so the binning factor is its lower
	// limit.
	if (wstep < bh)
		wstep = bh;

	int64_t w = end - o;
	const int64_t g = grabspec_value2;
	if (g > 0) {
		// The grabber takes no fewer than g binned pixels (per line, or per frame in line output).
		if (OMD.is_readable() && OMD.is_same('L')) {
			CAMERAADDRESS a = {0, 0, 0, 0};
			get_output_cameraaddress(a);
			// The minimum is scaled to sensor pixels before it is shared among the rows. With g
			// 4096 and 2x2 binning that is 16384, so 64 rows need a width of 256.
			const int64_t need = g * bh * bv;
			if (a.height > 0 && w * a.height < need)
				w = need / a.height;
		} else if (w < g * bh) {
			w = g * bh;
		}
	}
	// Full width from column 0 is left alone, because rounding it up could push it past wmax when
	// wmax is not a multiple of the step.
	if (!(o == 0 && w == wmax)) {
		if (wstep > 0)
			w = (w + wstep - 1) / wstep * wstep;
		// An area past the right edge slides back instead of shrinking: with wmax 2048, offset
		// 2000 and width 104 give offset 1944. Model 53 takes the full width instead.
		if (o + w > wmax) {
			if (cameramodel == 53) {
				o = 0;
				w = wmax;
			} else {
				o = wmax - w;
			}
		}
	}
	offset = (int)o;
	width = (int)w;
	return 1;
}

int TAVO_COMMAND::get_cai_a(int &a, int &b, int &c, int &d, int &e, int &f) const
{
	CAMERAADDRESS area = {0, 0, 0, 0};
	get_output_cameraaddress(area);
	int bh = 0, bv = 0;
	get_binning(bh, bv);
	// Guards the divisions below against a binning of 0. Offset 100 and width 2048 at binning 2
	// are reported as 50 and 1024.
	bh = divisor(bh);
	bv = divisor(bv);
	a = 0;
	d = 0;
	b = area.hoffset / bh;
	c = area.width / bh;
	e = area.voffset / bv;
	f = area.height / bv;
	return f;
}

void TAVO_COMMAND::initial_update()
{
	if (AET.is_readable() && !AMD.is_same('T'))
		AET.set_valuedefault(get_exposuretime_default());

	if (optflags2 & OPTFLAGS2_WIDTH_FROM_CAI_H) {
		// Stored before the ranges are rebuilt, since they and the later geometry queries depend
		// on it.
		sensorwidth = CAI_H.get_value();
		int32_t min = 0, max = 0, step = 0;
		if (is_SHO_writable()) {
			SHO.get_support_range(min, max, step);
			// The upper limit leaves room for one step: width 2048 and step 4 give a largest
			// offset of 2044.
			SHO.support_range(min, sensorwidth - step, step, min);
		}
		if (is_SHW_writable()) {
			min = max = step = 0;
			SHW.get_support_range(min, max, step);
			SHW.support_range(min, sensorwidth, step, sensorwidth);
		}
	}
	if (optflags2 & OPTFLAGS2_HEIGHT_FROM_CAI_V) {
		sensorheight = CAI_V.get_value();
		int32_t min = 0, max = 0, step = 0;
		if (SVO.is_settable()) {
			SVO.get_support_range(min, max, step);
			SVO.support_range(min, sensorheight - step, step, min);
		}
		if (SVW.is_settable()) {
			min = max = step = 0;
			SVW.get_support_range(min, max, step);
			SVW.support_range(min, sensorheight, step, sensorheight);
		}
	}

	if (initialupdate_rule != 0) {
		// Ascending, without duplicates (the list keeps that order itself).
		array_long values;
		auto add = [&](const array_long *from) {
			if (!from)
				return;
			for (int i = 0; i < from->count(); ++i)
				values.append((*from)[i]);
		};
		// Under rule 1 the values SPX already has are merged with those of CAI_B; any other
		// nonzero rule replaces them. They must be collected before reset_support() below.
		if (initialupdate_rule == 1)
			add(SPX.get_support_array());
		add(CAI_B.get_support_array());
		SPX.reset_support();
		SPX.support_modearray(&values);
	}

	// The flags are only added here, never cleared. 'M', 'C' and 'D' of ESC share one flag.
	if (ATP.is_supported()) {
		if (ATP.is_support('N'))
			optflags23 |= OPTFLAGS23_ATP_N_SUPPORTED;
		if (ATP.is_support('P'))
			optflags23 |= OPTFLAGS23_ATP_P_SUPPORTED;
	}
	if (ESC.is_supported()) {
		if (ESC.is_support('I'))
			optflags23 |= OPTFLAGS23_ESC_I_SUPPORTED;
		if (ESC.is_support('B'))
			optflags23 |= OPTFLAGS23_ESC_B_SUPPORTED;
		if (ESC.is_support('M') || ESC.is_support('C') || ESC.is_support('D'))
			optflags23 |= OPTFLAGS23_ESC_MCD_SUPPORTED;
	}
}

int TAVO_COMMAND::get_sensor_pixel_length(double &x, double &y) const
{
	// Written as a negated comparison so that NaN is refused as well as zero and negative sizes.
	if (!(pixelwidth > 0) || !(pixelheight > 0))
		return 0;
	int bh = 0, bv = 0;
	get_binning(bh, bv);
	// Vertical binning does not lengthen the pixel in line mode, so a height of 6.5 stays 6.5 even
	// at binning 2.
	if (is_sensormode_line())
		bv = 1;
	x = bh * pixelwidth;
	y = bv * pixelheight;
	return 1;
}

int TAVO_COMMAND::get_camera_footerinfo(int &width, int &left, int &lines) const
{
	// The model and binning conditions match those in get_vert_dummypixel, which adds a row above
	// and below the image. With 2048 sensor rows, lines is 2049.
	if (cameramodel != 101)
		return 0;
	int bh = 0, bv = 0;
	get_binning(bh, bv);
	if (bh != 1)
		return 0;
	width = sensorwidth;
	left = horzdummy_left;
	lines = sensorheight + 1;
	return 1;
}

void TAVO_COMMAND::get_support_maxtap(int &taps, int &step) const
{
	step = 1;
	switch (cameramodel) {
	case 79:
	case 81:
		taps = 4;
		break;
	case 85:
	case 88:
	case 89:
	case 90:
	case 92:
		taps = 2;
		break;
	case 91:
		taps = 8;
		break;
	default:
		// Models not listed depend on what the camera reports: two taps if TNS is readable and
		// supports 2, otherwise one.
		taps = TNS.is_readable() && TNS.is_support(2) ? 2 : 1;
		break;
	}
}

int TAVO_COMMAND::is_support_qvtformat() const
{
	// Asks what can be selected, not what is selected now; get_current_bitsperchannel tests the
	// current values.
	return DXO.is_support('O') || DCO.is_support('O');
}
