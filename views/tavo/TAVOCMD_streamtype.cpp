/*
 * The stream type the frame grabber is told to expect: one type word
 * chosen by trigger scheme, model code, the bits per pixel and the current
 * letters (a stacked letter counts at once). Every other field is 0.
 */
#include "TAVOCMD.h"

namespace {

/* (x10 / x12 / x8): by the bits, 8-bit for any other count. */
uint32_t bybits(int b, uint32_t x10, uint32_t x12, uint32_t x8)
{
	return b == 10 ? x10 : b == 12 ? x12 : x8;
}

/* The bits when they are a deep count, else 8. */
uint32_t bw(int b)
{
	// The result is added to a flag word as its low part: 0x40000000 with 12 bits becomes
	// 0x4000000c, and 9 bits count as 8.
	return b == 10 || b == 12 || b == 14 || b == 16 ? (uint32_t)b : 8u;
}

/* The plain mono word of 8 to 16 bits; 0 for any other count. */
uint32_t L(int b)
{
	switch (b) {
	case 8:
		return 0xa00008;
	case 10:
		return 0xa0310a;
	case 12:
		return 0xa0310c;
	case 14:
		return 0xa0310e;
	case 16:
		return 0xa03110;
	default:
		return 0;
	}
}

/* b 12, b 16, any other b. */
uint32_t by12or16(int b, uint32_t x12, uint32_t x16, uint32_t x8)
{
	return b == 12 ? x12 : b == 16 ? x16 : x8;
}

} // namespace

streamtype TAVO_COMMAND::get_streamtype() const
{
	const int b = get_current_bitsperchannel();
	const bool T = AMD.get_value() == 'T';
	// Tr also asks that "AMD" be readable; T goes by the value alone. The cases below use one or
	// the other, so they are not interchangeable.
	const bool Tr = AMD.is_readable() && AMD.get_value() == 'T';
	uint32_t v = 0;

	// Scheme 10 has its own model list and returns from it, so the model rules further down, line
	// output included, do not apply to it.
	if (triggerscheme == 10) {
		switch (cameramodel) {
		case 80:
			v = T ? 0x40000010 : 0x10;
			break;
		case 82:
		case 83:
		case 85:
			v = T ? 0x4028000c : 0x28000c;
			break;
		case 84:
			v = T ? 0x4020000c : 0x20000c;
			break;
		case 86:
		case 88:
		case 92:
		case 93:
		case 96:
			v = Tr ? bybits(b, 0x4028000a, 0x4028000c, 0x40280008) : bybits(b, 0x28000a, 0x28000c, 0x280008);
			break;
		case 89:
		case 90:
			// Here the letter of "SMD", not of "AMD", sets the 0x40000000 bit.
			v = SMD.get_value() == 'B' ? 0x4028000c : 0x28000c;
			break;
		case 91:
			v = Tr ? bybits(b, 0x4088000a, 0x4088000c, 0x40880008) : bybits(b, 0x88000a, 0x88000c, 0x880008);
			break;
		case 94:
			if (Tr)
				v = b == 12 ? 0x40a03110 : 0x40a00008;
			else
				v = b == 12 ? 0xa03110 : 0xa00008;
			break;
		case 95:
			v = AMD.is_readable() && AMD.get_value() == 'N' ? 0x48000a : 0x4048000a;
			break;
		case 118:
		case 119:
			v = Tr ? 0x4020000c : 0x20000c;
			break;
		default:
			// For 12 bits this is 0x4048000c in "AMD" T and 0x48000c otherwise; 14 or 16 bits get
			// the 8-bit word.
			v = Tr ? bybits(b, 0x4048000a, 0x4048000c, 0x40480008) : bybits(b, 0x48000a, 0x48000c, 0x480008);
			break;
		}
		return streamtype((streamtype_value)v);
	}

	const bool ipr_i = IPR.is_readable() && IPR.is_same('I');
	switch (cameramodel) {
	case 117:
		v = AMD.is_readable() && AMD.get_value() == 'N' ? 0x40000c : 0x4040000c;
		break;
	case 37: {
		// The support test comes first, so the T words are used only where T is among the
		// supported letters.
		bool a = AMD.is_support('T') && AMD.is_same('T');
		switch (cmdcolor) {
		case 0x40000:
			v = a ? 0x40008008 : 0x8008;
			break;
		case 0x80000:
			// The colour value changes the word only outside T: 0x8208 here against 0x8008 above,
			// while in T both give 0x40008008.
			v = a ? 0x40008008 : 0x8208;
			break;
		case 0x20000:
			v = a ? 0x4000900c : 0x900c;
			break;
		default:
			v = a ? 0x4000800c : 0x800c;
			break;
		}
		break;
	}
	case 20:
		// In "SMD" I, 12 bits give 0x100c instead of 0xc.
		v = SMD.is_same('I') ? 0x1000 + bw(b) : bw(b);
		break;
	case 54:
	case 60:
	case 62:
	case 65:
		v = T || AMD.get_value() == 'X' ? 0x40000000 + bw(b) : bw(b);
		break;
	case 97: {
		bool smdrule = SMD.is_same('N') || SPX.get_cameravalue() < 2;
		if (OMD.is_readable() && OMD.is_same('B')) {
			if (smdrule && !(SMD.is_same('N') && ipr_i))
				v = bybits(b, 0x7028000a, 0x7028000c, 0x70280008);
			else
				v = 0x70000000 + bw(b);
		} else if (smdrule && !ipr_i) {
			v = bybits(b, 0x28000a, 0x28000c, 0x280008);
		} else {
			v = bw(b);
		}
		break;
	}
	case 99:
	case 101:
	case 102:
	case 115:
		if (DXO.is_same('O')) {
			v = 0xa0a03110;
		} else if (AMD.is_same('L')) {
			v = by12or16(b, 0x80310c, 0xa03110, 0x800008);
			// The mask clears bits 24 to 26 before bit 25 is set, leaving the other bits alone:
			// 0x80310c becomes 0x280310c.
			if (FRD.is_readable() && FRD.is_same('B'))
				v = (v & 0xf8ffffff) | 0x2000000;
		} else if (!AMD.is_same('W') && !AMD.is_same('D')) {
			// The "AMD" letters other than L, W and D end here. W and D go on to the "WRD" letter
			// and, if it is none of F, B and C, get these same words.
			v = by12or16(b, 0x3080310c, 0x30a03110, 0x30800008);
		} else if (WRD.is_supported() && WRD.is_same('F')) {
			v = by12or16(b, 0x8080310c, 0x80a03110, 0x80800008);
		} else if (WRD.is_supported() && WRD.is_same('B')) {
			v = by12or16(b, 0x9080310c, 0x90a03110, 0x90800008);
		} else if (WRD.is_supported() && WRD.is_same('C')) {
			v = by12or16(b, 0x2080310c, 0x20a03110, 0x20800008);
		} else {
			v = by12or16(b, 0x3080310c, 0x30a03110, 0x30800008);
		}
		break;
	case 103:
		if (cmdcolorsupport == 0 || (optflags17 & OPTFLAGS17_STREAMTYPE_PLAIN)) {
			v = L(b);
		} else {
			int h = 0, vb = 0;
			get_binning(h, vb);
			// The special words are for unbinned readout only: at 12 bits 1 by 1 gives 0xa0e50c, 2
			// by 2 gives 0xa0310c. The letters are read through get_binning, so a change to its
			// rules changes this word too.
			if (h == 1 && vb == 1) {
				switch (b) {
				case 8:
					v = 0xa0e408;
					break;
				case 10:
					v = 0xa0e50a;
					break;
				case 12:
					v = 0xa0e50c;
					break;
				case 14:
					v = 0xa0e50e;
					break;
				case 16:
					v = 0xa0e510;
					break;
				default:
					v = 0;
					break;
				}
			} else {
				v = L(b);
			}
		}
		break;
	case 104:
		// Unlike bybits, a count other than 8, 10 or 12 gives 0 and not the 8-bit word.
		v = b == 10 ? 0x88000a : b == 12 ? 0x88000c : b == 8 ? 0x880008 : 0;
		break;
	case 105:
		v = L(b);
		break;
	case 106:
		v = RGB.is_readable() && RGB.is_same('O') ? 0xa08008 : L(b);
		break;
	case 108:
		v = SSP.is_same('H') ? 0xa00008 : 0x20000c;
		break;
	default: {
		// The rule of the remaining models: line output first, then by model.
		const bool tns2 = TNS.is_readable() && TNS.get_value() == 2;
		// Line output goes before the fixed words: model 61 at 12 bits without "TNS" 2 gives
		// 0x5000000c here, not 0x1000010.
		if (OMD.is_readable() && OMD.is_same('L')) {
			v = tns2 ? bybits(b, 0x5024000a, 0x5024000c, 0x50240008) : 0x50000000 + bw(b);
			break;
		}
		switch (cameramodel) {
		case 49:
			v = AMD.is_support('T') && AMD.is_same('T') ? 0x40000000 + bw(b) : bw(b);
			break;
		case 61:
			v = 0x1000010;
			break;
		case 78:
			v = 0x10;
			break;
		case 107:
			v = 0x20000010;
			break;
		case 109:
		case 110:
		case 111:
			v = 0x1000000 + bw(b);
			break;
		case 121:
			v = 0x40000010;
			break;
		case 122:
			v = b == 12 ? 0x20000c : 0x10;
			break;
		case 134:
			v = 0x4000000e;
			break;
		default:
			// "TNS" 2 selects another word for the same bits: 0x24000c against 0xc at 12 bits.
			v = tns2 ? bybits(b, 0x24000a, 0x24000c, 0x240008) : bw(b);
			break;
		}
		break;
	}
	}
	return streamtype((streamtype_value)v);
}
