/*
 * State queries of the command set: the sensor-mode classes, the binning by
 * sensor kind, the split-view emulation switch, which gain commands are in
 * effect, the white-balance bank table and the exposure command types.
 */
#include "TAVOCMD.h"

// Answers questions about the current mode from the present letters and values of the commands and
// from a few fields such as sensorkind and the two exposure types. The sensor-mode tests sort
// get_sensortriggertype(0) into ranges that do not overlap, so a type outside them, such as 26 or
// 47, gives 0 from each. support_WBL_bank fills the table that search_WBL_bank and get_WBL_info
// scan, and cmdtype_exposuretime chooses between the external and the internal translation of the
// exposure type.
int TAVO_COMMAND::is_sensormode_area() const
{
	int t = get_sensortriggertype(0);
	return t >= 2 && t <= 25;
}

int TAVO_COMMAND::is_sensormode_line() const
{
	int t = get_sensortriggertype(0);
	return t >= 36 && t <= 41;
}

int TAVO_COMMAND::is_sensormode_tdi() const
{
	int t = get_sensortriggertype(0);
	return t >= 28 && t <= 33;
}

int TAVO_COMMAND::get_binning(int &h, int &v) const
{
	// Zero means undecided: a branch that leaves h or v at 0 hands the result to the "SPX" step at
	// the end.
	h = v = 0;
	int k = sensorkind;
	char amd = AMD.get_value();
	auto both = [&](int b) { h = v = b; };
	if (k == 12) {
		both(amd == 'T' && SMD.get_value() != 'B' && SPX.is_supported() ? SPX.get_value() : 1);
	} else if (k == 23 && (amd == 'X' || amd == 'T')) {
		both(1);
	} else if (k == 36) {
		if (SMD.is_same('D') || SMD.is_same('N'))
			both(1);
	} else {
		// Reached by kind 23 only when "AMD" is neither X nor T. Kinds 3 and 4 share one case: 1
		// in "SMD" N, else "SPX".
		if (k == 23)
			k = SMD.is_support('A') ? 4 : 3;
		switch (k) {
		case 2:
			both(SMD.is_same('S') ? 2 : 1);
			break;
		case 3:
		case 4:
		case 5:
		case 15:
		case 18:
		case 19:
		case 20:
		case 31:
			if (SMD.is_same('N'))
				both(1);
			break; // else from "SPX" below
		case 6:
		case 7:
			both(SMD.is_same('I') || SMD.is_same('O') ? 1 : SPX.get_value());
			break;
		case 8:
			both(SMD.is_same('E') ? SAR.get_binning() : 1);
			break;
		case 10:
		case 11:
			if (SMD.is_same('N') || SMD.is_same('A')) {
				both(1);
			} else if (SMD.is_same('S')) {
				both(SPX.get_value());
			} else {
				// The two factors come from separate commands here. A 0 from either one makes the
				// last step replace both with "SPX".
				h = SHB.get_value();
				v = SVB.get_value();
			}
			break;
		case 14:
		case 34:
			both(SPX.get_value());
			break;
		case 24:
		case 25:
		case 26:
		case 27:
			both(AMD.is_same('T') && SMD.is_same('S') ? SPX.get_value() : 1);
			break;
		case 28:
			h = 1;
			v = SMD.is_same('B') ? SVB.get_value() : 1;
			break;
		case 29:
			h = 1;
			v = SVB.get_value();
			break;
		case 32:
		case 33: {
			bool mode = AMD.is_same('N') || AMD.is_same('E') || AMD.is_same('S') || AMD.is_same('W');
			both(mode && (SMD.is_same('S') || SMD.is_same('W')) ? SPX.get_cameravalue() : 1);
			break;
		}
		case 35:
			both(SMD.is_same('S') ? SPX.get_cameravalue() : 1);
			break;
		case 39:
			if ((optflags22 & OPTFLAGS22_SMD_N_FULLFRAME) && SMD.is_same('N'))
				both(1);
			else if (SSM.is_same('N'))
				both(1);
			else
				both(SPX.is_supported() ? SPX.get_value() : 1);
			break;
		default:
			both(1);
			break;
		}
	}
	if (h == 0 || v == 0) {
		// "SPX" may carry both factors: 204 is 2 by 4.
		int x = SPX.get_value();
		// Up to 100 the value is one factor for both directions: 2 gives 2 by 2.
		if (x > 100) {
			h = x / 100;
			v = x % 100;
		} else {
			h = v = x;
		}
	}
	return 1;
}

void TAVO_COMMAND::enable_splitview_emulation(int on)
{
	if (AMD.is_support('W') || !(splitviewflags & SPLITVIEWFLAGS_EMULATION_ALLOWED))
		return;
	// Only bit 0 counts: 3 switches the emulation on, 2 switches it off.
	if (on & 1)
		splitviewflags |= SPLITVIEWFLAGS_EMULATION_ON;
	else
		splitviewflags &= (uint8_t)~SPLITVIEWFLAGS_EMULATION_ON;
}

int TAVO_COMMAND::is_contrastgain_amplifiergain() const
{
	return !ASL.is_supported() && SSP.is_readable() && SSP.get_value() == 'S' && SAG.is_readable();
}

// Without "ASL", an S in "SSP" turns this to 0; is_contrastgain_amplifiergain gives 1 for that
// same letter if "SAG" is readable.
int TAVO_COMMAND::is_contrastoffset_effective() const
{
	if (ASL.is_supported() || !SSP.is_readable())
		return 1;
	return SSP.get_value() != 'S';
}

int TAVO_COMMAND::is_CEG2_effective() const
{
	if (!CEG2.is_readable())
		return 0;
	// A readable "ASL" decides alone; "SSP" is not asked even when "ASL" is not N.
	if (ASL.is_readable())
		return ASL.is_same('N');
	if (SSP.is_readable())
		return SSP.is_same('S');
	return 0;
}

void TAVO_COMMAND::support_WBL_bank(int bank, TAVOCMD_WBLTYPE type, int key)
{
	const int count = 8;
	int used = 0;
	// Used entries lie together at the front, so the first free one gives their number.
	while (used < count && wbl_banks[used].type != TAVOCMD_WBLTYPE_FREE)
		++used;
	for (int i = 0; i < used; ++i) {
		if (wbl_banks[i].type == type && wbl_banks[i].key == key) {
			wbl_banks[i].bank = bank; // known: renumbered only
			return;
		}
	}
	// Kept sorted by type, then key.
	int at = used;
	for (int i = 0; i < used; ++i) {
		if (wbl_banks[i].type > type || (wbl_banks[i].type == type && wbl_banks[i].key > key)) {
			at = i;
			break;
		}
	}
	if (at >= count)
		return; // a full table keeps its entries when the new one sorts after all of them
	// With 5 entries and at 2, entries 2 to 4 move to 3 to 5. With a full table and at 3, entries
	// 3 to 6 move to 4 to 7 and the old entry 7 is dropped.
	int last = used < count ? used : count - 1;
	for (int i = last; i > at; --i)
		wbl_banks[i] = wbl_banks[i - 1];
	wbl_banks[at] = TAVOCMD_WBLBANK{bank, type, key};
}

int TAVO_COMMAND::search_WBL_bank(int &bank, TAVOCMD_WBLTYPE type, int key) const
{
	for (const TAVOCMD_WBLBANK &e : wbl_banks) {
		// The end is told by a negative bank here, while support_WBL_bank goes by the type, so a
		// free entry has to carry both marks. When nothing is found, the caller's bank is left as
		// it was.
		if (e.bank < 0)
			break;
		if (e.type == type && e.key == key) {
			bank = e.bank;
			return 1;
		}
	}
	return 0;
}

int TAVO_COMMAND::get_WBL_info(int bank, TAVOCMD_WBLTYPE &type, int &key) const
{
	for (const TAVOCMD_WBLBANK &e : wbl_banks) {
		if (e.bank < 0)
			break;
		// If two entries carry the same bank number, the one first in type and key order is
		// returned.
		if (e.bank == bank) {
			type = e.type;
			key = e.key;
			return 1;
		}
	}
	return 0;
}

int TAVO_COMMAND::get_WBL_offset_from_blocktop(int first, int second) const
{
	// Gives 0 to 3: H with O is 3, H with another second letter is 2.
	return (first == 'H' ? 2 : 0) + (second == 'O' ? 1 : 0);
}

int TAVO_COMMAND::cmdtype_exposuretime_e() const
{
	return EMD.get_value() == 'S' ? 3 : exposuretype_external;
}

int TAVO_COMMAND::cmdtype_exposuretime_i() const
{
	char amd = AMD.get_value();
	switch (exposuretype_internal) {
	case 15:
	case 21:
		return amd == 'T' ? 8 : 5;
	case 16:
		if (amd == 'T')
			return 8;
		if (SMD.is_same('A'))
			return 3;
		// Type 16 is 8 in "AMD" T; otherwise 26 needs "FBL" and an "SMD" other than A.
		return FBL.is_supported() ? 26 : 3;
	case 17:
	case 43:
		return amd == 'T' ? 8 : 6;
	case 19:
		return SMD.get_value() == 'B' ? 19 : 6;
	case 20:
		return amd == 'T' ? 8 : 27;
	case 22:
		return amd == 'T' ? 8 : 3;
	case 24:
		return SMD.get_value() == 'N' ? 6 : 1;
	case 28:
		return amd == 'N' ? 2 : 28;
	case 32:
		return amd == 'N' ? 3 : 32;
	case 36:
		return 3;
	case 38:
		return amd == 'T' ? 38 : 2;
	default:
		return exposuretype_internal;
	}
}

int TAVO_COMMAND::cmdtype_exposuretime_external() const
{
	char amd = AMD.get_value();
	int32_t I = exposuretype_internal, E = exposuretype_external;
	// The order decides when both fields have a rule: external 28 with internal 38 in "AMD" T
	// gives 28, not 38.
	if (E == 19)
		return 19;
	if (E == 28)
		return amd == 'T' || amd == 'X' ? 28 : 2;
	if (I == 38)
		return amd == 'T' ? 38 : 2;
	if (I == 32)
		return amd == 'T' || amd == 'X' ? 32 : 31;
	if (E == 36)
		return amd == 'S' || EMD.get_value() == 'S' ? 3 : 36;
	if (is_triggermode_multigate())
		return 30;
	return E;
}

/*
 * Computed on every use: the grabber-made exposure first (whatever the
 * trigger), then the external rules for a trigger that is neither internal
 * nor a start trigger on a model with an external type, else the internal.
 */
int TAVO_COMMAND::cmdtype_exposuretime() const
{
	if (grabber_pulse_exposure())
		return 10;
	if (!is_triggersource_internal() && !is_triggermode_start() && exposuretype_external > 1)
		return cmdtype_exposuretime_external();
	return cmdtype_exposuretime_i();
}
