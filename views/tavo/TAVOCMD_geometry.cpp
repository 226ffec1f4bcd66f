/*
 * Geometry queries of the command set: the scan-mode code, a vertical
 * sub-array moved onto the camera's grid, the area presets that cover a
 * region, the invalid and dummy bands the readout adds, and the bits and
 * data types the camera can deliver in its current state. They read the
 * current values (a stacked value counts at once) and change nothing.
 */
#include "TAVOCMD.h"

#include <string.h>

// Most kinds are their own code. Kinds 12, 23 and 36 are split further by the current AMD and SMD
// values, so the result can change when those are written.
int TAVO_COMMAND::cmdtype_scanmode() const
{
	switch (sensorkind) {
	case 12:
		if (AMD.get_value() == 'T') {
			if (SMD.get_value() == 'B')
				return 17;
			return SPX.is_supported() ? 14 : 13;
		}
		return SMD.get_value() == 'A' ? 16 : 13;
	case 23: {
		char amd = AMD.get_value();
		if (amd == 'X' || amd == 'T')
			return 13;
		return SMD.is_support('A') ? 4 : 3;
	}
	case 36:
		return SMD.is_same('D') ? 1 : 3;
	default:
		return sensorkind;
	}
}

// Vertical counterpart of get_best_SHO_SHW, but its size grid starts at the minimum height and no
// grabber limit applies. Offset 10 and height 100, with steps of 4 and a minimum of 8, become 8
// and 104. On a 0 return the arguments are unchanged.
int TAVO_COMMAND::get_best_SVO_SVW(int &offset, int &height) const
{
	int hb = 0, vb = 0;
	get_binning(hb, vb);
	if (offset < 0 || (int64_t)offset + height > sensorheight)
		return 0;

	int32_t min = 0, max = 0, step = 0;
	SVO.get_support_range(min, max, step);
	int64_t o = offset;
	if (step == 0)
		o = min;
	else if (o < min)
		o = min;
	else if (o > max)
		o = max;
	else
		o -= (o - min) % step;

	int32_t wmin = 0, wmax = 0, wstep = 0;
	SVW.get_support_range(wmin, wmax, wstep);
	if (wstep < vb)
		wstep = vb;
	// The minimum follows the binning too, as one binned row is the least that can be read.
	if (wmin < vb)
		wmin = vb;
	// Without a step the height is fixed at its maximum. Returning here also protects the modulo
	// below from a zero divisor.
	if (wstep == 0) {
		offset = (int)o;
		height = wmax;
		return 1;
	}
	// The new height keeps the old end, then grows onto the grid.
	int64_t h = (int64_t)offset + height - o;
	int64_t r = (h - wmin) % wstep; // truncated toward zero: negative below the minimum
	if (r != 0)
		h += wstep - r;
	// The offset is kept and the height gives way, unlike the horizontal case, which moves the
	// offset. Model 53 also needs whole steps: with wmax 2048, offset 2000 and step 32, it gets 32
	// rows where others get 48.
	if (o + h > wmax) {
		if (cameramodel == 53)
			h = o == 0 ? wmax : ((wmax - o) / wstep) * wstep;
		else
			h = wmax - o;
	}
	offset = (int)o;
	height = (int)h;
	return 1;
}

// Tests limits only; whether offset and height lie on their steps is not checked.
int TAVO_COMMAND::is_enable_finite_SVO_SVW(int offset, int height) const
{
	int32_t omin = 0, omax = 0, ostep = 0, wmin = 0, wmax = 0, wstep = 0;
	SVO.get_support_range(omin, omax, ostep);
	SVW.get_support_range(wmin, wmax, wstep);
	if (offset < omin || offset > omax || height < wmin)
		return 0;
	return height <= wmax && (int64_t)offset + height <= (int64_t)omin + wmax;
}

int TAVO_COMMAND::area_preset(const TAVOCMD_AREAPRESET *table, int32_t count, int size, int offset, int extent,
			      char *text, int textsize) const
{
	if (!table || count <= 0)
		return 0;
	// The first preset that covers the region wins, so the table's order decides between
	// overlapping ones. On 2048 pixels a preset of offset 1/4 and width 1/2 spans 512 to 1536 and
	// covers offset 600 with extent 800.
	for (int i = 0; i < count; ++i) {
		const TAVOCMD_AREAPRESET &p = table[i];
		if (p.offset_denominator == 0 || p.width_denominator == 0)
			continue; // a preset without a fraction covers nothing
		int64_t start = (int64_t)size * p.offset_numerator / p.offset_denominator;
		int64_t span = (int64_t)size * p.width_numerator / p.width_denominator;
		if (start > offset || start + span < (int64_t)offset + extent)
			continue;
		// Without a buffer the call still answers whether a preset fits. A longer text is cut to
		// textsize - 1 characters so that the terminator has room.
		if (text && textsize > 0) {
			const char *t = p.text ? p.text : "";
			size_t n = strlen(t);
			if (n > (size_t)textsize - 1)
				n = (size_t)textsize - 1;
			memcpy(text, t, n);
			text[n] = 0;
		}
		return 1;
	}
	return 0;
}

int TAVO_COMMAND::get_best_SHA(int offset, int width, char *text, int size) const
{
	return area_preset(sha_presets, sha_presetcount, sensorwidth, offset, width, text, size);
}

int TAVO_COMMAND::get_best_SVA(int offset, int height, char *text, int size) const
{
	return area_preset(sva_presets, sva_presetcount, sensorheight, offset, height, text, size);
}

int TAVO_COMMAND::get_vtapsubarray_invalidoffset(int hoffset, int) const
{
	// Only areas starting in the right half of the sensor are shifted, by twice the second SDV
	// value: 10 gives 20.
	if (!SDV.is_supported() || hoffset < sensorwidth / 2)
		return 0;
	int a = 0, b = 0, c = 0, d = 0;
	SDV.get_value(a, b, c, d);
	return 2 * b;
}

int TAVO_COMMAND::get_horz_invalidoffset(int, int) const
{
	return invalidoffset > 0 && RGB.is_same('F') ? invalidoffset : 0;
}

int TAVO_COMMAND::get_vert_invalidoffset(int voffset, int) const
{
	// A positive invalidoffset settles the answer alone, even when that answer is 0, so SDV is
	// consulted only on cameras without one.
	if (invalidoffset > 0)
		return RGB.is_same('F') ? invalidoffset : 0;
	if (SDV.is_supported() && SMD.is_same('W') && voffset >= sensorheight / 2) {
		int a = 0, b = 0, c = 0, d = 0;
		SDV.get_value(a, b, c, d);
		return 2 * b;
	}
	return 0;
}

void TAVO_COMMAND::get_vert_dummypixel(int &top, int &bottom) const
{
	top = bottom = 0;
	if (cameramodel != 101)
		return;
	int h = 0, v = 0;
	get_binning(h, v);
	if (h == 1)
		top = bottom = 1;
}

int TAVO_COMMAND::query_support_tavobitstype(TAVO_BITSTYPE type) const
{
	if (cameramodel == 37)
		return type == 4;
	return type == 1;
}

// The first source that applies wins: model exceptions, the readout-mode list, a fixed 8 for RGB
// 'O', then ADS, and after it the CAI values. The first entry of bitsperchannel_list is the last
// resort.
int TAVO_COMMAND::get_current_bitsperchannel() const
{
	if (cameramodel == 108)
		return SSP.is_same('H') ? 8 : 12;
	if (cameramodel == 122)
		return IPR.is_same('I') ? 16 : 12;
	if (optflags12 & OPTFLAGS12_BITS_BY_READOUTMODE) {
		// Binned readout has its own depth, taken from ADS where readable and otherwise from the
		// list; IPR matters only when this does not apply.
		if (!SMD.is_same('N') && SPX.get_cameravalue() > 1)
			return ADS.is_readable() ? ADS.get_value() : bitsperchannel_list[2];
		return IPR.is_readable() && IPR.is_same('I') ? bitsperchannel_list[3] : bitsperchannel_list[0];
	}
	if (RGB.is_readable() && RGB.is_same('O'))
		return 8;
	if (ADS.is_readable()) {
		// This must precede the ADS value, which it overrides while DXO or DCO is at 'O'.
		if ((optflags21 & OPTFLAGS21_QVTFORMAT_16BIT) && (DXO.is_same('O') || DCO.is_same('O')))
			return 16;
		return ADS.get_value();
	}
	if (SSP.is_readable() && SSP.is_same('S') && CAI_S.is_readable())
		return CAI_S.get_value();
	if (CAI_A.is_readable())
		return CAI_A.get_value();
	if (CAI_I.is_readable())
		return CAI_I.get_value();
	return bitsperchannel_list[0];
}

namespace {

bool deep(int b)
{
	return b == 10 || b == 12 || b == 14 || b == 16;
}

} // namespace

int TAVO_COMMAND::query_support_tavodatatype(TAVO_DATATYPE type) const
{
	const int b = get_current_bitsperchannel();
	const int32_t cs = cmdcolorsupport;
	auto monochrome = [&]() -> int {
		// With ADS readable, the answer covers every depth that can be selected; otherwise only
		// the current depth b counts.
		if (type == 1)
			return ADS.is_readable() ? ADS.is_support(8) : b == 8;
		if (type == 2) {
			if (ADS.is_readable())
				return ADS.is_support(10) || ADS.is_support(12) || ADS.is_support(14) || ADS.is_support(16);
			return deep(b);
		}
		return 0;
	};
	switch (cameramodel) {
	case 37:
		if (type == 0x400 || type == 0x40000)
			return (cs & 0xc0000) != 0;
		if (type == 0x1000 || type == 0x100000)
			return (cs & 0x30000) != 0;
		return 0;
	case 103:
		if (type == 0x400 || type == 0x40000)
			return (cs & 0x2) != 0;
		if (type == 0x1000 || type == 0x100000) {
			// Compared as a whole value here, while the other cases test bits. With 2, the type
			// depends on SPX supporting 2.
			if (cs == 1)
				return 1;
			if (cs == 2)
				return SPX.is_support(2);
			return 0;
		}
		if (type == 1 || type == 2)
			return cs == 0 ? monochrome() : 0;
		return 0;
	case 108:
		if (type == 1)
			return SSP.is_support('H');
		if (type == 2)
			return SSP.is_support('S');
		return 0;
	case 106:
		if (type == 0x40000)
			return RGB.is_supported();
		// Other types of this model go on to the general rules below.
		break;
	default:
		break;
	}
	// Bit 0x2 allows both colour groups, while bit 0x1 allows only 0x1000 and 0x100000.
	if (type == 0x400 || type == 0x40000)
		return (cs & 0x2) != 0;
	if (type == 0x1000 || type == 0x100000)
		return (cs & 0x3) != 0;
	return monochrome();
}
