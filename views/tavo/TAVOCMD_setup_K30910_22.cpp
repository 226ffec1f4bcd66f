/*
 * Setups of the K30910-22 camera, whose firmware lines share one model code
 * (clock and timing by version, then commands and trigger sets step by step,
 * the light-sheet, split-view, dual-beam and shift-ROI firmwares recognised
 * by the first four characters of the version text), and of the K17816
 * cameras on their common base with every trigger set.
 */
#include "TAVOCMD.h"

#include <strings.h>

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

/* The first four characters of the version text, without regard to case. */
bool prefix(const char *version, const char *p)
{
	// At most four characters are compared, so "2.71" also matches a longer text such as "2.71.A".
	// A null version, or one shorter than the prefix, gives false.
	return version && strncasecmp(version, p, 4) == 0;
}

/* Copies slots: to[i] takes the entry of from[i]. */
void copyslots(TAVO_COMMAND &c, std::initializer_list<int> to, std::initializer_list<int> from)
{
	// Both lists must have the same length, because f moves on once per target with no check for
	// its end. The copy runs in order, so a source that is also an earlier target would deliver
	// its new entry.
	auto f = from.begin();
	for (int t : to)
		c.*tavocmd_syncslots[t].member = c.get_synccmd_slot(*f++);
}

// Overwrites the pointers without looking at what they held. A setup that wants the set empty for
// some flag must therefore clear it after this call, as the split-view letters do.
void lightsheet_set(TAVO_COMMAND &c)
{
	c.synccmd_lightsheet_internal = &SYNCCMD_LIGHTSHEET_INTERNAL;
	c.synccmd_lightsheet_extedge = &SYNCCMD_LIGHTSHEET_EXTEDGE;
	c.synccmd_lightsheet_extstart = &SYNCCMD_LIGHTSHEET_EXTSTART;
	c.synccmd_lightsheet_softedge = &SYNCCMD_LIGHTSHEET_SOFTEDGE;
	c.synccmd_lightsheet_softstart = &SYNCCMD_LIGHTSHEET_SOFTSTART;
}

// Fills the level and pulse entries too, which the light-sheet and dual-beam sets here don't have.
// The setups with shift-ROI bursts null the two start entries afterwards, so this call has to come
// first.
void splitview_set(TAVO_COMMAND &c)
{
	c.synccmd_splitview_internal = &SYNCCMD_SPLITVIEW_INTERNAL;
	c.synccmd_splitview_extedge = &SYNCCMD_SPLITVIEW_EXTEDGE;
	c.synccmd_splitview_extlevel = &SYNCCMD_SPLITVIEW_EXTLEVEL;
	c.synccmd_splitview_extpulse = &SYNCCMD_SPLITVIEW_EXTPULSE;
	c.synccmd_splitview_extstart = &SYNCCMD_SPLITVIEW_EXTSTART;
	c.synccmd_splitview_softedge = &SYNCCMD_SPLITVIEW_SOFTEDGE;
	c.synccmd_splitview_softstart = &SYNCCMD_SPLITVIEW_SOFTSTART;
}

void dualbeam_set(TAVO_COMMAND &c)
{
	c.synccmd_dualbeam_internal = &SYNCCMD_DUALBEAM_INTERNAL;
	c.synccmd_dualbeam_extedge = &SYNCCMD_DUALBEAM_EXTEDGE;
	c.synccmd_dualbeam_extstart = &SYNCCMD_DUALBEAM_EXTSTART;
	c.synccmd_dualbeam_softedge = &SYNCCMD_DUALBEAM_SOFTEDGE;
	c.synccmd_dualbeam_softstart = &SYNCCMD_DUALBEAM_SOFTSTART;
}

/* The light-sheet (42 to 47) and split-view (48 to 54) sets emptied. */
void empty_lightsheet_splitview(TAVO_COMMAND &c)
{
	// The two ranges adjoin, so one call covers both. The dual-beam slots begin at 55 and are left
	// alone.
	c.setup_emptyslots(42, 54);
}

/* The normal slots take the split-view letters. */
void splitview_normal_slots(TAVO_COMMAND &c, bool withstart)
{
	// The tables are named directly rather than read from the split-view members, so the callers
	// can empty slots 48 to 54 afterwards without losing what is set here.
	c.synccmd_internal = &SYNCCMD_SPLITVIEW_INTERNAL;
	c.synccmd_extedge = &SYNCCMD_SPLITVIEW_EXTEDGE;
	c.synccmd_extlevel = &SYNCCMD_SPLITVIEW_EXTLEVEL;
	c.synccmd_extpulse = &SYNCCMD_SPLITVIEW_EXTPULSE;
	c.synccmd_softedge = &SYNCCMD_SPLITVIEW_SOFTEDGE;
	// Without the start entries the two pointers are nulled, not just left, because the normal
	// start tables may already have been set by the calling setup.
	c.synccmd_extstart = withstart ? &SYNCCMD_SPLITVIEW_EXTSTART : nullptr;
	c.synccmd_softstart = withstart ? &SYNCCMD_SPLITVIEW_SOFTSTART : nullptr;
}

// The step also serves as the smallest width: a delay may be 0, a width may not. With step 1e-5
// and width 0.001 the width runs from 1e-5 to 10 and starts at 0.001.
void outputs(TAVO_COMMAND &c, double step, double width)
{
	channels(c.OSS_ch, 3);
	texts(c.OSS_ch, {"R", "P1", "P2", "P3", "E", "H", "L"});
	c.OSS_ch.set_defaulttext("R");
	channels(c.OTP_ch, 3);
	letters(c.OTP_ch, "NP");
	c.OTP_ch.set_valuedefault('N');
	channels(c.OTD_P, 3);
	range(c.OTD_P, 0, 10, step, 0);
	channels(c.OTW_P, 3);
	range(c.OTW_P, step, 10, step, width);
}

} // namespace

int is_k30910_22_dualbeam_demo(TAVO_COMMAND *cmd)
{
	// A null cmd becomes a null text, which prefix() turns down, so the answer is 0. The version
	// must have been read into VER before this is called.
	const char *v = cmd ? cmd->VER.get_text() : nullptr;
	return prefix(v, "2.72") || prefix(v, "3.10") ? 1 : 0;
}

// Works from what has already been read from the camera (VER, CAI_T, CAI_O, CAI_C, SSW) and from
// the option flags, so all of these must be filled in first. The steps depend on their order:
// later ones replace letters and slots given by earlier ones, and step 15 asks which commands
// ended up supported.
void TAVO_COMMAND::setup_K30910_22()
{
	const char *version = VER.get_text();
	const char *model = CAI_T.get_text();
	// These lines are recognised by exact prefix, yet their numbers also pass the atleast() tests
	// below. "2.99" passes atleast "2.5" and "2.6", for instance, so each place where they differ
	// has to test for them first or shut them out.
	const bool p299 = prefix(version, "2.99"), p290 = prefix(version, "2.90"), p295 = prefix(version, "2.95");
	const bool p278 = prefix(version, "2.78");
	const bool shiftroi = prefix(version, "2.71") || prefix(version, "2.73") || p278;
	const bool special = p299 || p290 || p295;
	const bool dualbeam = is_k30910_22_dualbeam_demo(this) != 0;
	const bool v3 = atleast(version, "4.00") && option(CAI_O, "V3");
	// With this bit set, step 8 leaves 'A' out of OMD on 2.99 and changes the order of the AMD
	// letters on the general line.
	const bool lsn = (optflags18 & 0x04) != 0;

	// 1. Geometry.
	sensorwidth = sensorheight = 2048;
	pixelwidth = pixelheight = 6.5e-6;
	bitsperchannel_list[0] = 16;
	support_apiver = 310;
	grabber_mask = 2097152;

	// 2. Clock and timing: firmware 0.12 and before run the slower clock.
	if (tavo_versioncompare(version, "0.12") <= 0) {
		baseclock = 250000000;
		replace_timinginfo(new_timinginfo_K30910_22v012());
	} else {
		baseclock = 266000000;
		triggerblanking_default = 0.0001;
		// The first match wins, so the special lines stand before the descending version tests.
		// 2.99 takes the v104 timing although its number is above 2.6, while 2.11 falls through to
		// the 1.04 test, 1.03 gets v103 and anything older v101.
		if (p299)
			replace_timinginfo(new_timinginfo_K30910_22v104(1));
		else if (p290)
			replace_timinginfo(new_timinginfo_K30910_22v250(1));
		else if (p295)
			replace_timinginfo(new_timinginfo_K30910_22v295(1));
		else if (shiftroi || dualbeam || atleast(version, "2.6"))
			replace_timinginfo(new_timinginfo_K30910_22v260(1));
		else if (atleast(version, "2.5"))
			replace_timinginfo(new_timinginfo_K30910_22v250(1));
		else if (atleast(version, "1.04"))
			replace_timinginfo(new_timinginfo_K30910_22v104(1));
		else if (atleast(version, "1.03"))
			replace_timinginfo(new_timinginfo_K30910_22v103());
		else
			replace_timinginfo(new_timinginfo_K30910_22v101());
	}

	// 3. Only internal triggering to begin with.
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = synccmd_extpulse = synccmd_extstart = nullptr;
	// letters() adds to what a command already offers, so step 5 can widen these to more letters
	// from 0.92 on. Older firmware keeps just 'N', in line with the external slots emptied above,
	// which step 12 fills from the same version on.
	letters(AMD, "N");
	letters(SMD, "N");

	// 4. Exposure by firmware.
	if (below(version, "0.80"))
		range(AET, 1e-5, 2.7, 1e-5, 0.01);
	else if (below(version, "0.94"))
		range(AET, 1e-8, 2.7, 1e-8, 0.00999771);
	else if (below(version, "1.04"))
		range(AET, 1e-8, 10, 1e-8, 0.00999771);
	else
		range(AET, 0.001, 10, 1e-8, 0.00999771);
	// The exponent is the power of ten of the 1e-8 step; ATD below pairs -5 with its 1e-5 step in
	// the same way.
	AET.set_decimal_fraction_unit(-8);
	letters(ACT, "SI");

	// 5 to 7. External triggering, outputs, counts.
	if (atleast(version, "0.92")) {
		letters(AMD, "NES");
		letters(EMD, "ELS");
		letters(SMD, "NSW");
		optflags4 |= 0x01;
		letters(ATP, "NP");
		list(SPX, {1, 2, 4});
		// Indexes 0 and 1 may be 0, while 2 and 3 need at least 4, all in steps of 4. The largest
		// of the first pair and the smallest of the second give 1020 + 4 = 1024, half of the 2048
		// lines.
		SDV.support_range(0, 0, 1020, 4, 0);
		SDV.support_range(1, 0, 1020, 4, 0);
		SDV.support_range(2, 4, 1024, 4, 1024);
		SDV.support_range(3, 4, 1024, 4, 1024);
		optflags21 |= 0x01;
		letters(ESC, "BI");
	}
	if (atleast(version, "0.94")) {
		range(ATN, 1, 10000, 1, 1);
		range(ATD, 0, 10, 1e-5);
		ATD.set_decimal_fraction_unit(-5);
		letters(PEC, "OF");
		// The step of 1e-5 holds for firmware below 2.5 and for the 2.99 and 2.90 lines; the
		// general branch of step 8 refines delay and width to 1e-6.
		outputs(*this, 1e-5, 0.001);
	}
	if (atleast(version, "1.1"))
		range(ACN, 0, 10000, 1, 0);

	// 8. The 2.5 firmwares and their special lines.
	if (atleast(version, "2.5")) {
		if (p299) {
			// OMD may already be supported when this setup runs. In that case only() replaces its
			// letters instead of adding to them.
			if (!OMD.is_supported()) {
				letters(OMD, lsn ? "P" : "AP");
			} else {
				only(OMD, lsn ? "PB" : "ABP");
			}
			range(HLN, 2592, 266000, 1, 2592);
			letters(FRD, "FB");
			channels(OTS_P_list, 3);
			OTS_P_list.set_allchannels(0);
			texts(OTS_P_list, {"RE", "FVAL", "LVAL"});
			OTS_P_list.set_defaulttext("RE");
		} else if (p290) {
			imageinfo_rule = 2;
			// The single letter 'W' agrees with step 13, which clears the normal internal and
			// external slots of this line and fills the internal split-view one.
			only(AMD, "W");
			// Takes back the SMD and SDV support that step 5 gave to every firmware from 0.92 on.
			off(SMD);
			off(SDV);
			letters(WMD, "I");
			// The loop goes over pointers so that the members themselves are changed, not copies
			// of them.
			for (cmd_time *t : {&WET_T, &WET_B}) {
				range(*t, 1e-8, 2.0, 1e-8, 0.00999771);
				t->set_decimal_fraction_unit(-8);
			}
			optflags20 |= 0x80;
			readonly(ECP);
			letters(SSP, "HS");
		} else {
			// The letters of step 5 have to go first, since letters() would only add to them. 'L'
			// is left out when bits 0x02 and 0x08 are both set; a flag value of 0x08 alone still
			// gets it.
			AMD.reset_support();
			if ((splitviewflags & 0x0a) == 0x0a)
				letters(AMD, "NES");
			else
				letters(AMD, lsn ? "LESN" : "NESL");
			rangeform(AET, 1);
			letters(LSM, "IES");
			// The highest offset and the smallest width together reach the sensor edge: 2044 + 4 =
			// 2048.
			range(SVO, 0, 2044, 4, 0);
			range(SVW, 4, 2048, 4, 2048);
			OPH.support_range(0, 9, 2047, 1, 9);
			OPH.support_range(1, 0, 2047, 1, 0);
			readonly(ECP);
			range(HLN, 2592, 266000, 1, 2592);
			letters(FRD, "FB");
			// Inside the 2.5 block this leaves just the firmwares from 2.5 up to, but not
			// including, 2.6.
			if (below(version, "2.6")) {
				optflags18 |= 0x08;
				initialize_rule = 100;
			}
			channels(OTS_P_list, 3);
			OTS_P_list.set_allchannels(0);
			texts(OTS_P_list, {"RE", "VS", "HS"});
			OTS_P_list.set_defaulttext("RE");
			if (prefix(version, "2.75") || matches(model, "K30910-22C-60"))
				optflags26 |= 0x04;
			letters(SSP, "HS");
			letters(ATG, "FO");
			// Replaces the 1e-5 step that outputs() set in step 7 with 1e-6. No default is passed
			// here.
			range(OTD_P, 0, 10, 1e-6);
			range(OTW_P, 1e-6, 10, 1e-6);
		}
		// Bit 0x100 of SSW decides whether TMP is offered. The 2.74 firmware gets TMP, and TST
		// with it, whatever that bit says.
		const uint32_t ssw = (uint32_t)SSW.get_value();
		if (prefix(version, "2.74")) {
			range(TMP, -100, 50, 0.1);
			readonly(TMP);
			// The default depends on the cooling text: -20 with "W" in CAI_C, otherwise -10.
			range(TST, -100, 50, 1, textis(CAI_C, "W") ? -20 : -10);
			queried(TST);
		} else if (ssw & 0x100) {
			range(TMP, -100, 50, 0.1);
			readonly(TMP);
			if (v3) {
				rangeform(TMP, 3);
				TMP.add_textbits(COMMAND_TEXT_ROUNDSTEP);
			}
		}
	}

	// 9 and 10. External-signal output and the extra "PEC" letters.
	if (atleast(version, "2.6") && !special) {
		// The special lines must be shut out by name, because 2.90, 2.95 and 2.99 all pass the 2.6
		// test.
		letters(ESP, "NF");
		readonly(ESN);
	}
	// The comparison is strict, so 2.61 itself keeps "OF". A 2.71 camera with bit 0x01 set gets
	// "OFDN".
	if (tavo_versioncompare(version, "2.61") > 0 && (splitviewflags & 0x01) && !special)
		only(PEC, "OFDN");

	// 11. Shift-ROI and dual-beam letters.
	if (shiftroi) {
		// Drops the letters that step 8 gave, as bit 0x08 must leave 'W' alone on offer. The same
		// bit makes step 13 put the split-view tables into the normal slots, so the two tests have
		// to stay in agreement.
		AMD.reset_support();
		letters(AMD, (splitviewflags & 0x08) ? "W" : "NESLW");
		splitviewflags |= 0x10;
		letters(WMD, p278 ? "IELRU" : "IELSR");
		letters(WRD, "FBDC");
		letters(SRM, "O");
		range(SRS, 4, 16, 4, 4);
		letters(SRD, "FBDC");
		// 2.71 takes SRN from 16 to 256 and gets no SRT; 2.73 and 2.78 count from 1 to 65535 and
		// have SRT as well.
		if (prefix(version, "2.71")) {
			range(SRN, 16, 256, 1, 16);
		} else {
			range(SRN, 1, 65535, 1, 1);
			range(SRT, 1, 255, 1, 1);
		}
	} else if (dualbeam) {
		only(AMD, "NESLD");
		optflags21 |= 0x04;
		letters(WRD, "FB");
	}

	// 12. The standard trigger slots.
	if (atleast(version, "0.92")) {
		// Cleared here and given back only from 0.94 on or with bit 0x02 of optflags16. Firmware
		// 0.92 without that bit thus has the external entries but no software edge in this slot.
		synccmd_softedge = nullptr;
		synccmd_extedge = &SYNCCMD_EXTEDGE;
		synccmd_extlevel = &SYNCCMD_EXTLEVEL;
		if (atleast(version, "0.94") || (optflags16 & 0x02)) {
			synccmd_softedge = &SYNCCMD_SOFTEDGE;
			if (atleast(version, "1.03")) {
				// The start rule, the wait and the software start entry are set together, from
				// 1.03 on.
				triggerstart_rule = 1;
				capturestart_wait = 200;
				synccmd_softstart = &SYNCCMD_SOFTSTART;
			}
		}
		setup_escmap("IB-IB---");
		synccmd_extpulse = &SYNCCMD_EXTPULSE;
		synccmd_extstart = &SYNCCMD_EXTSTART;
		synccmd_cmdsoftedge = &SYNCCMD_SOFTEDGE;
		synccmd_cmdsoftpulse = &SYNCCMD_SOFTPULSE;
	}

	// 13. The trigger sets of each firmware line.
	if (p299) {
		// Step 12 has just filled these because 2.99 passes its version tests, so they are taken
		// back here. The internal and external entries stay.
		synccmd_softedge = synccmd_softstart = synccmd_cmdsoftedge = synccmd_cmdsoftpulse = nullptr;
		triggerstart_rule = 0;
	} else if (p290) {
		synccmd_internal = synccmd_extedge = synccmd_extlevel = synccmd_softedge = nullptr;
		synccmd_extpulse = synccmd_extstart = nullptr;
		synccmd_splitview_internal = &SYNCCMD_SPLITVIEW_INTERNAL;
	} else if (p295) {
		lightsheet_set(*this);
	} else if (shiftroi) {
		lightsheet_set(*this);
		splitview_set(*this);
		if (p278) {
			// Goes with the WMD letters of step 11, where 2.78 has 'U' in place of the 'S' of the
			// other shift-ROI firmwares. The nulls must follow splitview_set(), which fills both
			// pointers.
			synccmd_splitview_extstart = synccmd_splitview_softstart = nullptr;
			synccmd_shiftroi_extburst = &SYNCCMD_SHIFTROI_EXTBURST;
			synccmd_shiftroi_softburst = &SYNCCMD_SHIFTROI_SOFTBURST;
		}
		if (splitviewflags & 0x08) {
			// Puts the split-view tables into the normal slots, with start entries on 2.71 and
			// 2.73 but not on 2.78. The separate light-sheet and split-view sets are then emptied.
			splitview_normal_slots(*this, !p278);
			empty_lightsheet_splitview(*this);
		}
	} else if (dualbeam) {
		lightsheet_set(*this);
		dualbeam_set(*this);
	} else {
		if (atleast(version, "2.5"))
			lightsheet_set(*this);
		// Lets the split-view slots reuse the normal entries pair by pair: 48 takes slot 0, 49
		// takes 5, and so on to 54, which takes 17. This relies on step 12 having filled the
		// normal slots. Bit 0x08 below empties the copies again.
		if (splitviewflags & SPLITVIEWFLAGS_EMULATION_ALLOWED)
			copyslots(*this, {48, 49, 50, 51, 52, 53, 54}, {0, 5, 6, 7, 8, 14, 17});
		if (splitviewflags & 0x08)
			empty_lightsheet_splitview(*this);
	}

	// 14. High contrast; software edge as internal in every set.
	if (splitviewflags & 0x80)
		highcontrast_level = 100;
	if (optflags16 & OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL) {
		// The arrays pair up by index: 14 takes slot 0, 46 takes 44, 53 takes 48 and 59 takes 55.
		// An empty software slot is skipped, so a firmware without that trigger, such as 2.99,
		// doesn't gain one. This has to run after step 13 has settled the sets.
		const int soft[] = {14, 46, 53, 59}, internal[] = {0, 44, 48, 55};
		for (int i = 0; i < 4; ++i) {
			if (get_synccmd_slot(soft[i]))
				this->*tavocmd_syncslots[soft[i]].member = get_synccmd_slot(internal[i]);
		}
	}

	// 15. Schemes and codes.
	triggerscheme = p299 || (below(version, "2.5") && !p290 && !p295) ? 16 : 17;
	// Asks the command itself, so it must come after step 8 has offered SSP. The ATG test for
	// synctiming_scheme below depends on that step in the same way.
	readoutspeed_scheme = SSP.is_supported() ? 9 : 0;
	horzrule = 1;
	// The 2.90 line has its SDV support removed in step 8 and takes vertical rule 1 instead of 12.
	vertrule = p290 ? 1 : 12;
	optflags13 |= 0x08;
	exposuretype_internal = exposuretype_external = 37;
	exposuretiming = 7;
	sensorkind = p290 ? 1 : 32;
	capture_scheme = 11;
	capturestart_scheme = 6;
	imageop_scheme = 8;
	synctiming_scheme = ATG.is_supported() ? 2 : 3;

	// 16 and 17. Cooling and the cooler status.
	if (textis(CAI_C, "W")) {
		// Firmware below 1.03 and the 2.74 line do without the letter 'M'.
		letters(CSW, below(version, "1.03") || prefix(version, "2.74") ? "OF" : "OFM");
		queried(CSW);
		cooler_scheme = 3;
	} else if (textis(CAI_C, "A")) {
		if (prefix(version, "2.11")) {
			letters(FAN, "OF");
			cooler_scheme = 1;
		} else if (fansetting == 1 || fansetting == 2) {
			// A single letter is offered, so the fan can't be switched: 'F' for a setting of 1,
			// 'O' for 2. With other values FAN and cooler_scheme stay as they were.
			letters(FAN, fansetting == 1 ? "F" : "O");
			FAN.remove_support(COMMAND_SUPPORT_QUERYINIT);
			cooler_scheme = 0;
		}
	}
	if (atleast(version, "1.1")) {
		letters(CSS, "FPR");
		readonly(CSS);
	}

	// 18. Frame bundle off; the idle letter and kept exposure of the stored settings.
	optflags18 &= (uint8_t)~OPTFLAGS18_FRAMEBUNDLE;
	if (optflags20 & 0x02) {
		AMD.use_AMD_N_on_areaidle();
		AET.keep_defaultvalue(1);
	}
}

// Common base of the K17816 setups, which add their own changes after calling it. Most values are
// fixed; the version decides only the timing object (0.22), the extraction settings (4.20) and the
// top of ACN (4.30). SSW_1, SSW_2, CAI_C and the option flags must have been read before.
void TAVO_COMMAND::_setup_K17816_v4_05()
{
	const char *version = VER.get_text();
	const uint32_t ssw1 = (uint32_t)SSW_1.get_value(), ssw2 = (uint32_t)SSW_2.get_value();
	const bool w = textis(CAI_C, "W");
	sensorwidth = sensorheight = 2048;
	replace_timinginfo(below(version, "0.22") ? new_timinginfo_K17816v021(1) : new_timinginfo_K17816v022(1));
	triggerscheme = 17;
	exposuretype_internal = exposuretype_external = 37;
	exposuretiming = 7;
	sensorkind = 33;
	horzrule = 13;
	vertrule = 12;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extpulse = &SYNCCMD_EXTPULSE;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = &SYNCCMD_SOFTEDGE;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	synccmd_cmdsoftedge = &SYNCCMD_SOFTEDGE;
	synccmd_cmdsoftpulse = &SYNCCMD_SOFTPULSE;
	lightsheet_set(*this);
	splitview_set(*this);
	dualbeam_set(*this);
	synccmd_masterpulse_edge = &SYNCCMD_MASTERPULSE_EDGE;
	synccmd_masterpulse_pulse = &SYNCCMD_MASTERPULSE_PULSE;
	synccmd_lightsheet_masterpulse_edge = &SYNCCMD_LIGHTSHEET_MASTERPULSE_EDGE;
	synccmd_splitview_masterpulse_edge = &SYNCCMD_SPLITVIEW_MASTERPULSE_EDGE;
	synccmd_splitview_masterpulse_pulse = &SYNCCMD_SPLITVIEW_MASTERPULSE_PULSE;
	synccmd_dualbeam_masterpulse_edge = &SYNCCMD_DUALBEAM_MASTERPULSE_EDGE;
	// Every set is filled by now, so the software edges are replaced without testing for empty
	// slots. The normal one copies synccmd_internal, which this method doesn't set and which must
	// therefore be in place beforehand.
	if (optflags16 & OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL) {
		synccmd_softedge = synccmd_internal;
		synccmd_lightsheet_softedge = &SYNCCMD_LIGHTSHEET_INTERNAL;
		synccmd_splitview_softedge = &SYNCCMD_SPLITVIEW_INTERNAL;
		synccmd_dualbeam_softedge = &SYNCCMD_DUALBEAM_INTERNAL;
	}
	// The 'P' in third place goes with the "BIP" offered for ESC below; the setups here that offer
	// "BI" have '-' in that place.
	setup_escmap("IBPIB---");

	letters(AMD, "NESLWD");
	letters(EMD, "ELS");
	letters(SMD, "NSW");
	// With bit 0x02 set, 16 bits is the one depth on offer; otherwise 12 and 8 can be chosen as
	// well.
	if (optflags21 & 0x02)
		list(ADS, {16});
	else
		list(ADS, {16, 12, 8});
	letters(ATG, "FO");
	letters(ATP, "NP");
	range(ATN, 1, 10000, 1, 1);
	range(ATD, 0, 10, 1e-6);
	ATD.set_decimal_fraction_unit(-6);
	letters(SSP, "HS");
	list(SPX, {1, 2, 4});
	// Offsets move in steps of 4 but widths in steps of 128, and 1920 + 128 = 2048 keeps the last
	// offset inside the sensor. The vertical limits below stop at 1024, half the lines.
	SDH.support_range(0, 0, 1920, 4, 0);
	SDH.support_range(1, 0, 1920, 4, 0);
	SDH.support_range(2, 128, 2048, 128, 2048);
	SDH.support_range(3, 128, 2048, 128, 2048);
	SDV.support_range(0, 0, 1020, 4, 0);
	SDV.support_range(1, 0, 1020, 4, 0);
	SDV.support_range(2, 4, 1024, 4, 1024);
	SDV.support_range(3, 4, 1024, 4, 1024);
	letters(ESC, "BIP");
	letters(PSC, "BI");
	letters(PMD, "NSB");
	letters(PGO, "FO");
	range(PGN, 1, 10000, 1, 1);
	range(PGI, 10, 10000000, 1, 100000);
	range(AET, 0.001, 10, 1e-8, 0.00999771);
	AET.set_decimal_fraction_unit(-8);
	rangeform(AET, 1);
	letters(ACT, "SI");
	if (below(version, "4.30"))
		range(ACN, 0, 10000, 1, 0);
	else
		range(ACN, 0, 65535, 1, 0);
	letters(PEC, (splitviewflags & 0x01) ? "OFDN" : "OF");
	// The stored pixel-correction mode (bits 4 to 6): 1 'M', 2 'A', anything else 'S'.
	letters(PCL, "SMA");
	// For example, 0x20 shifts down to 2 and gives 'A', while 0x30 gives 3 and falls back to 'S'.
	const uint32_t pcl = (ssw2 >> 4) & 7;
	PCL.set_valuedefault(pcl == 1 ? 'M' : pcl == 2 ? 'A' : 'S');
	channels(OSS_ch, 3);
	texts(OSS_ch, {"R", "P1", "P2", "P3", "E", "H", "L"});
	OSS_ch.set_defaulttext("L");
	channels(OTP_ch, 3);
	letters(OTP_ch, "NP");
	OTP_ch.set_valuedefault('N');
	channels(OTD_P, 3);
	range(OTD_P, 0, 10, 1e-6, 0);
	channels(OTW_P, 3);
	range(OTW_P, 1e-6, 10, 1e-6, 1e-6);
	channels(OTS_P_list, 3);
	OTS_P_list.set_allchannels(0);
	texts(OTS_P_list, {"RE", "VS", "HS", "T"});
	OTS_P_list.set_defaulttext("RE");
	// Output selection: the channels' defaults are the stored ones, two bits each.
	channels(OSE_ch, 3);
	texts(OSE_ch, {"S", "L", "V1", "V2"});
	OSE_ch.set_defaulttext("S");
	// The order is that of the stored codes 0 to 3, so the two bits index the array directly and
	// can't run past its end.
	const char *const ose[] = {"S", "L", "V1", "V2"};
	const int shift[] = {12, 10, 8};
	for (int ch = 1; ch <= 3; ++ch) {
		// Selects the channel whose default the next line sets. With ssw2 = 0x1000, channel 1
		// reads (0x1000 >> 12) & 3 = 1 and gets "L"; channels 2 and 3 read 0 and get "S".
		OSE_ch.set_target_channel(ch);
		OSE_ch.set_defaulttext(ose[(ssw2 >> shift[ch - 1]) & 3]);
	}
	// Leaves the per-channel selection, which would otherwise stay on channel 3 after the loop.
	OSE_ch.set_target_channel(0);
	letters(LUT, "FO");
	LTD.support_param(1, 2);
	// Two end points that map to themselves, so the default table leaves the values unchanged.
	const LUTSEGMENT points[] = {{0, 0}, {65535, 65535}};
	LTD.set_valuedefault(2, points);
	range(TMP, -50, 100, 1.0);
	TMP.add_textbits(COMMAND_TEXT_ROUNDSTEP);
	rangeform(TMP, 3);
	readonly(TMP);
	if (ssw2 & 0x4000) {
		// The lower default of -20 needs both "W" cooling and a clear bit 0x200 in ssw1; every
		// other case starts at -10.
		range(TST, -50, 50, 1, w && !(ssw1 & 0x200) ? -20 : -10);
		queried(TST);
		rangeform(TST, 3);
	}
	letters(LSM, "IES");
	range(SHO, 0, 1920, 4, 0);
	range(SHW, 128, 2048, 128, 2048);
	range(SVO, 0, 2044, 4, 0);
	range(SVW, 4, 2048, 4, 2048);
	OPH.support_range(0, 9, 2047, 1, 9);
	OPH.support_range(1, 0, 2047, 1, 0);
	readonly(ECP);
	readonly(ECP2);
	range(HLN, 2592, 26600000, 1, 2592);
	letters(FRD, "FB");
	letters(WMD, "IELRS");
	letters(WRD, "FBCD");
	for (cmd_time *t : {&WET_T, &WET_B}) {
		range(*t, 0.001, 10, 1e-8, 0.00999771);
		t->set_decimal_fraction_unit(-8);
	}
	letters(ESP, "NF");
	readonly(ESN);
	letters(DXO, "FO");
	sendonly(DXC);
	// Uses sensorwidth, so the geometry at the top must be set before this. For DXW, index 0 then
	// ends at 2048 - 4 = 2044 and index 1 at 2048.
	DXS.support_step(sensorwidth, 4, 4);
	DXS.set_escapeform(0);
	DXW.support_range(0, 0, sensorwidth - 4, 4, 0);
	DXW.support_range(1, 4, sensorwidth, 4, 4);
	sendonly(DXW);
	timeout(DXW, 12000);
	range(DXA, 0, 1, 1, 0);
	sendonly(DXA);
	timeout(DXA, 12000);
	sendonly(DMX);
	if (w) {
		letters(CSW, "OFM");
		queried(CSW);
		cooler_scheme = 3;
	} else if (textis(CAI_C, "A") && (fansetting == 1 || fansetting == 2)) {
		letters(FAN, fansetting == 1 ? "F" : "O");
		FAN.remove_support(COMMAND_SUPPORT_QUERYINIT);
		cooler_scheme = 0;
	}
	letters(CSS, "FPR");
	readonly(CSS);

	baseclock = 266000000;
	pixelwidth = pixelheight = 6.5e-6;
	bitsperchannel_list[0] = 16;
	triggerblanking_default = 0.0001;
	support_apiver = 310;
	grabber_mask = 2097152;
	optflags4 |= 0x01;
	optflags21 |= 0x20 | 0x40 | OPTFLAGS21_QVTFORMAT_16BIT;
	optflags26 |= OPTFLAGS26_MASTERPULSE_BY_ESC | 0x10;
	optflags13 |= 0x08;
	// The complement of the flag is computed as an int; the cast brings the mask back to eight
	// bits.
	optflags18 &= (uint8_t)~OPTFLAGS18_FRAMEBUNDLE;
	// Both branches write bit 0x01, so its earlier value doesn't matter. From 4.20 on the bit is
	// cleared and an extraction unit of 64 is set instead.
	if (below(version, "4.20")) {
		optflags22 |= 0x01;
	} else {
		optflags22 &= (uint8_t)~0x01;
		extraction_unit = 64;
	}
	/* Extraction needs at least 64 lines of each half of the window. */
	extraction_limitation = 1;
	extraction_minlines = 64;
	triggerstart_rule = 1;
	capturestart_wait = 200;
	if (splitviewflags & 0x80)
		highcontrast_level = 100;
	readoutspeed_scheme = 9;
	capture_scheme = 11;
	capturestart_scheme = 6;
	imageop_scheme = 9;
	synctiming_scheme = 2;
}

void TAVO_COMMAND::setup_K17816()
{
	_setup_K17816_v4_05();
	if (atleast(VER.get_text(), "4.02")) {
		sendonly(LTV);
		LTV.set_defaulttext("4.02");
	}
	if (optflags20 & 0x02) {
		AMD.use_AMD_N_on_areaidle();
		AET.keep_defaultvalue(1);
	}
}

void TAVO_COMMAND::setup_K17816_20C_60()
{
	// Takes the base as it stands; the LTV, idle-letter and kept-exposure steps of setup_K17816()
	// are not part of it.
	_setup_K17816_v4_05();
	optflags26 |= 0x04;
}

void TAVO_COMMAND::setup_K30910_22C_58()
{
	const bool w = textis(CAI_C, "W");
	sensorwidth = sensorheight = 1000;
	// The dummy columns fill the row up to the width of the larger sensors: 524 + 1000 + 524 =
	// 2048.
	horzdummy_left = horzdummy_right = 524;
	replace_timinginfo(new_timinginfo_K30910_22C_58(1));
	triggerscheme = 17;
	exposuretype_internal = exposuretype_external = 37;
	exposuretiming = 7;
	sensorkind = 32;
	horzrule = vertrule = 1;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extpulse = &SYNCCMD_EXTPULSE;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	setup_escmap("IB-IB---");

	letters(AMD, "NES");
	letters(EMD, "ELS");
	letters(SMD, "NS");
	letters(ATG, "FO");
	letters(SSP, "HS");
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	range(ATN, 1, 10000, 1, 1);
	letters(ATP, "NP");
	range(ATD, 0, 10, 1e-5);
	ATD.set_decimal_fraction_unit(-5);
	range(AET, 0.001, 30, 1e-8, 0.01);
	AET.set_decimal_fraction_unit(-8);
	rangeform(AET, 1);
	list(SPX, {1, 2, 4});
	letters(ESC, "BI");
	outputs(*this, 1e-6, 0.01);
	channels(OTS_P_list, 3);
	OTS_P_list.set_allchannels(0);
	texts(OTS_P_list, {"RE", "VS"});
	OTS_P_list.set_defaulttext("RE");
	letters(PEC, "OF");
	// Each start and its matching size stay within the 1000 pixels: 995 + 5 for indexes 0 and 2,
	// 999 + 1 for 1 and 3.
	UNQ_50.support_range(0, 0, 995, 1, 0);
	UNQ_50.support_range(1, 0, 999, 1, 0);
	UNQ_50.support_range(2, 5, 1000, 1, 1000);
	UNQ_50.support_range(3, 1, 1000, 1, 1000);
	if (w) {
		letters(CSW, "OFM");
		queried(CSW);
		cooler_scheme = 3;
	}
	letters(CSS, "FPR");
	readonly(CSS);

	baseclock = 266000000;
	pixelwidth = pixelheight = 6.5e-6;
	bitsperchannel_list[0] = 16;
	triggerblanking_default = 0.0001;
	support_apiver = 310;
	grabber_mask = 2097152;
	optflags13 |= 0x08;
	optflags18 &= (uint8_t)~OPTFLAGS18_FRAMEBUNDLE;
	triggerstart_rule = 1;
	capturestart_wait = 200;
	readoutspeed_scheme = 9;
	capture_scheme = 11;
	capturestart_scheme = 6;
	imageop_scheme = 8;
	synctiming_scheme = 2;
}

void TAVO_COMMAND::setup_K30910_22C_63()
{
	const bool w = textis(CAI_C, "W");
	// Bit 0x08 decides both the trigger slots and the AMD letters below. Reading it once keeps the
	// two in step.
	const bool svletters = (splitviewflags & 0x08) != 0;
	sensorwidth = sensorheight = 2048;
	replace_timinginfo(new_timinginfo_K30910_22v260(1));
	triggerscheme = 17;
	exposuretype_internal = exposuretype_external = 37;
	exposuretiming = 7;
	sensorkind = 32;
	horzrule = 1;
	vertrule = 12;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extpulse = &SYNCCMD_EXTPULSE;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = &SYNCCMD_SOFTEDGE;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	synccmd_cmdsoftedge = &SYNCCMD_SOFTEDGE;
	synccmd_cmdsoftpulse = &SYNCCMD_SOFTPULSE;
	lightsheet_set(*this);
	splitview_set(*this);
	// Must follow splitview_set(), which fills both. The burst entries below take their place, and
	// WMD offers 'U' but no 'S'.
	synccmd_splitview_extstart = synccmd_splitview_softstart = nullptr;
	synccmd_shiftroi_extburst = &SYNCCMD_SHIFTROI_EXTBURST;
	synccmd_shiftroi_softburst = &SYNCCMD_SHIFTROI_SOFTBURST;
	if (svletters) {
		// The false argument also clears the normal start entries set above, in line with the
		// missing split-view ones.
		splitview_normal_slots(*this, false);
		empty_lightsheet_splitview(*this);
	}
	setup_escmap("IB-IB---");

	letters(AMD, svletters ? "W" : "NESLW");
	letters(SSP, "HS");
	letters(EMD, "ELS");
	letters(LSM, "IES");
	letters(WMD, "IELRU");
	letters(ATP, "NP");
	letters(ESC, "BI");
	range(ATD, 0, 10, 1e-5);
	ATD.set_decimal_fraction_unit(-5);
	range(ATN, 1, 10000, 1, 1);
	letters(ATG, "FO");
	letters(ESP, "NF");
	readonly(ESN);
	letters(SMD, "NSW");
	list(SPX, {1, 2, 4});
	SDV.support_range(0, 0, 1020, 4, 0);
	SDV.support_range(1, 0, 1020, 4, 0);
	SDV.support_range(2, 4, 1024, 4, 1024);
	SDV.support_range(3, 4, 1024, 4, 1024);
	range(SVO, 0, 2044, 4, 0);
	range(SVW, 4, 2048, 4, 2048);
	range(AET, 0.001, 10, 1e-8, 0.00999771);
	AET.set_decimal_fraction_unit(-8);
	rangeform(AET, 1);
	range(HLN, 2592, 266000, 1, 2592);
	letters(SRM, "O");
	range(SRN, 1, 65535, 1, 1);
	range(SRS, 4, 16, 4, 4);
	range(SRT, 1, 255, 1, 1);
	letters(SRD, "FBDC");
	letters(FRD, "FB");
	letters(WRD, "FBDC");
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	outputs(*this, 1e-6, 0.001);
	channels(OTS_P_list, 3);
	OTS_P_list.set_allchannels(0);
	texts(OTS_P_list, {"RE", "VS", "HS"});
	OTS_P_list.set_defaulttext("RE");
	OPH.support_range(0, 9, 2047, 1, 9);
	OPH.support_range(1, 0, 2047, 1, 0);
	if (w) {
		letters(CSW, "OFM");
		queried(CSW);
		cooler_scheme = 3;
	} else if (textis(CAI_C, "A") && (fansetting == 1 || fansetting == 2)) {
		letters(FAN, fansetting == 1 ? "F" : "O");
		FAN.remove_support(COMMAND_SUPPORT_QUERYINIT);
		cooler_scheme = 0;
	}
	letters(CSS, "FPR");
	readonly(CSS);
	// TMP is offered only when the camera reports bit 0x100 in SSW; otherwise it is left
	// untouched.
	if ((uint32_t)SSW.get_value() & 0x100) {
		range(TMP, -100, 50, 0.1);
		readonly(TMP);
	}
	readonly(ECP);
	letters(PEC, "OF");

	baseclock = 266000000;
	pixelwidth = pixelheight = 6.5e-6;
	bitsperchannel_list[0] = 16;
	triggerblanking_default = 0.0001;
	support_apiver = 310;
	grabber_mask = 2097152;
	optflags4 |= 0x01;
	optflags21 |= 0x01;
	splitviewflags |= 0x10;
	optflags13 |= 0x08;
	optflags18 &= (uint8_t)~OPTFLAGS18_FRAMEBUNDLE;
	triggerstart_rule = 1;
	capturestart_wait = 200;
	if (splitviewflags & 0x80)
		highcontrast_level = 100;
	readoutspeed_scheme = 9;
	capture_scheme = 11;
	capturestart_scheme = 6;
	imageop_scheme = 8;
	synctiming_scheme = 2;
}
