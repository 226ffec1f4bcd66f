/*
 * Setups of the K4199-98 family and its relatives (the TAVO2 cameras with
 * their Pch variants and the cooled K1946 models built on the same base):
 * the K4199-98 base with its exposure, area and readout-speed commands and
 * the ultra-shutter option "CAI O" 'M', and what each model changes.
 */
#include "TAVOCMD.h"

#include <stdlib.h>

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"
#include "timinginfo.h"

using namespace setupvocab;

// Fills the command object for one camera model: the letters, ranges and lists its commands
// accept, the sync slots and the scheme numbers. This base holds what K4199_98, BT, ER and HR
// share, while the Pch setup sets up its own commands without it. Callers set the sensor size,
// horzrule and vertrule before the call, because the rules decide whether the subarray setup runs,
// and make their own changes after it, or the base would overwrite them.
void TAVO_COMMAND::_setup_K4199_98_base()
{
	const bool ultrashutter = CAI_O.is_same("M");
	triggerscheme = 9;
	exposuretype_internal = 2;
	exposuretype_external = 3;
	exposuretiming = 2;
	letters(AMD, "NE");
	letters(ATP, "NP");
	letters(EMD, "EL");
	letters(ESC, "BI");
	setup_escmap("-B-IB---");
	if (ultrashutter) {
		// Replaces the "EL" list given above, so it has to stay below that line.
		letters(EMD, "ELU");
		synccmd_extmultigate = &SYNCCMD_EXTMULTIGATE;
		gatekind = 2;
	}

	range(AET, 0.02, 7200, 0.001, 0.02);
	range(CEO, 0, 255, 1, 0);
	range(CEG, 0, 255, 1, 0);
	range(CEG2, 0, 2, 1, 1);
	// With a rule other than 2 the subarray commands of that direction are left as they were.
	if (horzrule == 2)
		setup_subarray_horz(2);
	if (vertrule == 2)
		setup_subarray_vert(2);
	letters(SFD, "FO");
	texts(SHA, {"F", "HL", "HC", "HR", "QL", "QC", "QR", "EC", "K"});
	letters(SMD, "NSA");
	list(SPX, {1, 2, 4, 8});
	letters(SSP, "HS");
	addgroups(SSP, 0x100, 0x100);
	range(TMP, -150, 50, 0.2);
	readonly(TMP);
	range(CAI_H, 1, 65535, 1, 1);
	range(CAI_V, 1, 65535, 1, 1);
	readonly(CAI_H);
	readonly(CAI_V);
	list(CAI_I, {8, 10, 12, 14, 16});
	list(CAI_S, {8, 10, 12, 14, 16});
	readonly(CAI_I);
	readonly(CAI_S);
	if (ultrashutter) {
		// The largest offset 1499 plus the smallest width 1 makes 1500, the same figure as
		// usousw_limit below, so these change together. The default width 100 likewise equals
		// multigate_width.
		range(USO, 0, 1499, 1, 0);
		range(USW, 1, 1500, 1, 100);
		range(MGS, 1, 65535, 1, 1);
	}

	readoutspeed_scheme = 1;
	capture_scheme = 1;
	capturestart_scheme = 3;
	exposuretime_default = 0.02;
	triggerblanking_default = 0.002;
	if (ultrashutter) {
		uso_base = 1.14e-5;
		us_unit = 1e-7;
		usousw_limit = 1500;
		multigate_delay = 0;
		multigate_width = 100;
		setup_viewflags("_setup_K4199_98_base", "CAI O M");
	}
}

void TAVO_COMMAND::setup_K4199_98()
{
	sensorwidth = 1280;
	sensorheight = 1024;
	sensorkind = 4;
	horzrule = vertrule = 2;
	baseclock = 1e7;
	replace_timinginfo(new_timinginfo_K4199_98NR());
	_setup_K4199_98_base();
	// Takes back the ESC letters the base has just given; placed before the base call it would
	// have no effect.
	off(ESC);
	esc_letters[1] = esc_letters[2] = 0;
	synccmd_softedge = nullptr;
	readoutspeed_scheme = 1;
	grabber_mask = 2;
}

// Works in three stages: the base with shared changes, one branch by model, then defaults for what
// the branch left open. kl goes only to the default timing object. aw and deep pick the cooler
// range for models without a branch, and aw also picks the CSW letter order and the cooler scheme.
void TAVO_COMMAND::setup_K4199_98BT(int kl, int aw, int deep)
{
	const char *model = CAI_T.get_text();
	const char *version = VER.get_text();
	sensorwidth = matches(model, "K4199-98-24KAS2-07U796") ? 2048 : CAI_H.get_value();
	sensorheight = CAI_V.get_value();
	sensorkind = 4;
	horzrule = vertrule = 2;
	_setup_K4199_98_base();
	// The base set both of these to 2, so the change has to follow the base call.
	exposuretype_internal = 3;
	exposuretiming = 3;
	letters(ACT, "SIOD");
	esc_letters[0] = esc_letters[3];
	range(ACN, 0, 9999, 1, 0);
	range(AET, 0.02, 7200, 0.001);
	letters(CSW, aw ? "OF" : "FO");
	queried(CSW);
	range(TMP, -150, 50, 0.2);
	readonly(TMP);
	readoutspeed_scheme = 1;

	// The cooler set point by variant, and what each variant changes.
	int tstmin = 0, tstmax = 0, tststep = 5, tstdefault = 0;
	bool form2 = false;
	bool variant_c = false;
	if (matches(model, "K4199-64-2?W*")) {
		readonly(EMD);
		off(SHO);
		off(SHW);
		off(SVO);
		off(SVW);
		setup_emptyslots(14, 19);
		synccmd_tdipulse = &SYNCCMD_TDIPULSE_TAVOER;
		only(ACT, "SI");
		only(SSP, "S");
		// The base has already run its subarray setup under rule 2, so lowering the rules here
		// does not undo it; that is why the four subarray commands are turned off one by one
		// above.
		horzrule = vertrule = 1;
		tstmin = -40, tstmax = 0, tstdefault = -40;
	} else if (matches(model, "K1946-22-26WDS")) {
		baseclock = 625000;
		only(SSP, "S");
		readoutspeed_scheme = 0;
		replace_timinginfo(new_timinginfo_K1946_22_26WDS());
		tstmin = -100, tstmax = 0, tstdefault = -80;
	} else if (matches(model, "K1946-22-46F")) {
		// This branch installs no timing object of its own; the flag reaches the default one below
		// as its second argument, 1.
		variant_c = true;
		off(SFD);
		off(SHO);
		off(SHW);
		range(SVB, 1, 512, 1, 1);
		list(SHB, {1, 2, 4, 8});
		only(ACT, "SI");
		only(SSP, "S");
		// The value goes in before the command is made read-only.
		SSP.set_value('S');
		readonly(SSP);
		queried(SSP);
		// Only the horizontal rule drops to 1, matching SHO and SHW being off; the vertical rule
		// stays 2, so the view flag at the end is not set.
		horzrule = 1;
		letters(SMD, "B");
		tstmin = -50, tstmax = 0, tstdefault = -50;
	} else if (matches(model, "K1946-52-??WDS")) {
		off(CEO);
		only(SSP, "HMS");
		setup_AMD_Z();
		// The step is 1 here because 23 lies 73 above -50, which the usual step of 5 would miss.
		tstmin = -50, tstmax = 23, tststep = 1, tstdefault = -50;
		acquire_delay = 2.05; // the post-start time of the capture start
	} else if (matches(model, "K1946-20-2#WDS")) {
		setup_squaresensor(4096, 512);
		letters(MSL, "SNEK");
		setup_sensorkind(15, 8, 8, "A");
		replace_timinginfo(new_timinginfo_K1946_20WDS());
		tstmin = -60, tstmax = 0, tstdefault = -60;
		form2 = true;
		setup_viewflags("setup_K4199_98BT", "fixed area");
	} else if (matches(model, "K1946-51-24WDS-08Z058") || matches(model, "K1946-51-26WDS-08Z058")) {
		// Version "2.10" gives 2 and takes the else arm, "3.00" gives 3 and takes this one. A null
		// or non-numeric version counts as 0 and also takes the else arm.
		if (strtol(version ? version : "", nullptr, 10) > 2) { // the leading number, without atoi's overflow
			sensorwidth = 1232;
			sensorheight = 1136;
			off(SHA);
			off(SHO);
			off(SHW);
			off(SVO);
			off(SVW);
			setup_sensorkind(34, 1, 1, "A");
			readonly(SMD);
		} else {
			sensorwidth = 1744;
			sensorheight = 1648;
			// The offsets are pinned to 0 and only the sizes vary: widths 1232 to 1744 and heights
			// 1136 to 1648, both 512 apart, which is 64 steps of 8.
			range(SHO, 0, 0, 0, 0);
			range(SVO, 0, 0, 0, 0);
			readonly(SHO);
			readonly(SVO);
			range(SHW, 1232, sensorwidth, 8, 1232);
			range(SVW, 1136, sensorheight, 8, 1136);
			setup_sensorkind(15, 8, 8, "A");
			setup_viewflags("setup_K4199_98BT", "square area");
		}
		replace_timinginfo(new_timinginfo_K1946_51_24WDS_08Z058());
		tstmin = -80, tstmax = 0, tstdefault = -60;
		form2 = true;
		setup_viewflags("setup_K4199_98BT", "fixed area");
	} else if (matches(model, "K4199-98-26KW2-07U796") || matches(model, "K4199-98-24KAS2-07U796")) {
		setup_squaresensor(2048, 1024);
		only(ESC, "B");
		// The base map without its I, in line with ESC now taking B alone.
		setup_escmap("-B--B---");
		setup_emptyslots(14, 19);
		setup_sensorkind(15, 8, 8, "A");
		replace_timinginfo(new_timinginfo_K4199_98KW2_07U796());
		if (matches(model, "K4199-98-26KW2-07U796"))
			tstmin = -90, tstmax = 0, tstdefault = -75;
		else
			tstmin = -100, tstmax = 50, tstdefault = -50;
		form2 = true;
		setup_viewflags("setup_K4199_98BT", "fixed area");
	} else {
		// For example, aw without deep gives -55 as both minimum and default, while deep without
		// aw gives -90 and -75. The step stays at 5.
		if (aw && deep)
			tstmin = -90, tstdefault = -65;
		else if (aw)
			tstmin = -55, tstdefault = -55;
		else if (deep)
			tstmin = -90, tstdefault = -75;
		else
			tstmin = -60, tstdefault = -60;
		tstmax = 0;
		form2 = atleast(version, "2.1");
	}
	// Applied once for all branches, so a new branch must fill the limits or it gets the range 0
	// to 0.
	range(TST, tstmin, tstmax, tststep, tstdefault);
	if (form2)
		rangeform(TST, 2);

	// Keeps the object a branch installed, and equally one that was already there on entry.
	// Branches therefore need not know about kl.
	if (!timinginfo)
		replace_timinginfo(new_timinginfo_K4199_98BT(kl, variant_c ? 1 : 0));
	if (baseclock == 0)
		baseclock = 1e7;
	capture_scheme = 3;
	capturestart_scheme = 3;
	grabber_mask = 2;
	// The model test comes first, so K1946-22-46F gets 4 whatever aw is.
	cooler_scheme = matches(model, "K1946-22-46F") ? 4 : aw ? 2 : 3;
	optflags1 |= OPTFLAGS1_NO_OVERLAP_INTERNAL | OPTFLAGS1_NO_OVERLAP_EXTERNAL;
	// Tested last, because the branches may have changed the kind or the rules since the start.
	if (sensorkind == 4 && horzrule == 2 && vertrule == 2)
		setup_viewflags("setup_K4199_98BT", "kind 4 rules 2/2");
}

// Stands alone without the K4199-98 base, so a change there does not reach these cameras. CAI_H
// and CAI_V must already hold the sensor size on entry. Rule 1 in both directions goes with no
// subarray setup at all.
void TAVO_COMMAND::setup_TAVO2_Pch()
{
	sensorwidth = CAI_H.get_value();
	sensorheight = CAI_V.get_value();
	sensorkind = 3;
	horzrule = vertrule = 1;
	baseclock = 312500;
	switch (cameramodel) {
	case 23:
		replace_timinginfo(new_timinginfo_TAVO2_PchHR());
		break;
	case 24:
		replace_timinginfo(new_timinginfo_TAVO2_PchHS());
		break;
	// Any cameramodel other than 23 and 24 ends here.
	default:
		replace_timinginfo(new_timinginfo_TAVO2_PchMini());
		break;
	}
	triggerscheme = 9;
	exposuretype_internal = exposuretype_external = 3;
	exposuretiming = 2;
	letters(AMD, "NE");
	letters(ATP, "NP");
	letters(EMD, "EL");
	letters(ESC, "BI");
	setup_escmap("IB-IB---");

	letters(ACT, "SIOD");
	range(AET, 0.02, 7200, 0.001, 0.02);
	range(CEG2, 0, 2, 1, 1);
	off(CEO);
	letters(SFD, "FO");
	letters(SMD, "NS");
	list(SPX, {1, 2, 4});
	letters(SSP, "S");
	range(TMP, -150, 50, 0.2);
	readonly(TMP);
	range(CAI_H, 1, 65535, 1, 1);
	range(CAI_V, 1, 65535, 1, 1);
	readonly(CAI_H);
	readonly(CAI_V);
	list(CAI_I, {8, 10, 12, 14, 16});
	list(CAI_S, {8, 10, 12, 14, 16});
	readonly(CAI_I);
	readonly(CAI_S);
	range(ACN, 0, 9999, 1, 0);
	letters(CSW, "FO");
	queried(CSW);
	range(TST, -60, 50, 5, -60);
	queried(TST);
	rangeform(TST, 2);

	exposuretime_default = 0.02;
	readoutspeed_scheme = 0;
	capture_scheme = 3;
	capturestart_scheme = 1;
	cooler_scheme = 3;
	grabber_mask = 2;
}

void TAVO_COMMAND::setup_K4199_98ER(int aw)
{
	sensorwidth = 1344;
	sensorheight = 1024;
	baseclock = 1e7;
	sensorkind = 4;
	horzrule = vertrule = 2;
	bitsperchannel_list[0] = 12;
	bitsperchannel_list[1] = 14;
	replace_timinginfo(new_timinginfo_K4199_98ER());
	_setup_K4199_98_base();
	esc_letters[0] = esc_letters[3];
	letters(LMD, "HL");
	SHA.set_defaulttext("M");
	// With aw, neither CSW nor cooler_scheme is touched, so both keep the state they had on entry.
	if (aw) {
		off(TMP);
	} else {
		letters(CSW, "FO");
		queried(CSW);
		cooler_scheme = 3;
	}
	readoutspeed_scheme = 1;
	grabber_mask = 2;
	optflags1 |= OPTFLAGS1_NO_OVERLAP_EXTERNAL;
	setup_viewflags("setup_K4199_98ER");
}

void TAVO_COMMAND::setup_K4199_98HR()
{
	const char *model = CAI_T.get_text();
	const char *version = VER.get_text();
	// c355 implies sf, so the 09C355 model gets all the sf settings and its own on top.
	const bool sf = matches(model, "K1946-41SF-08Z050") || matches(model, "K1946-41SF-09C355");
	const bool c355 = matches(model, "K1946-41SF-09C355");
	const bool r036 = matches(model, "K1946-41S-05R036");
	sensorwidth = 4000;
	sensorheight = 2624;
	baseclock = 1e8;
	sensorkind = 7;
	horzrule = vertrule = 2;
	if (sf) {
		replace_timinginfo(new_timinginfo_K1946_41SF_08Z050());
		// Acts on the object installed one line earlier, and has to match the AET maximum of 72000
		// given further down.
		timinginfo->set_exposuretime_max(72000);
	} else {
		replace_timinginfo(new_timinginfo_K4199_98HR(atleast(version, "1.0B") ? 1 : 0));
	}
	_setup_K4199_98_base();
	synccmd_softedge = nullptr;
	// Turns the ultra shutter on by model, whatever CAI_O says; it follows the base call, which
	// would otherwise put EMD back to "EL".
	if (c355) {
		letters(EMD, "ELU");
		synccmd_extmultigate = &SYNCCMD_EXTMULTIGATE;
		gatekind = 2;
	}
	only(SMD, "SIA");
	only(SPX, {2, 1, 4});
	off(SFD);
	letters(CSW, "FO");
	queried(CSW);
	range(TST, -80, 0, 5, r036 ? -50 : -30);
	queried(TST);
	if ((r036 && atleast(version, "1.0C")) || sf)
		setup_AMD_Z();
	if (sf)
		range(AET, 2e-5, 72000, 2e-5, 0.02);
	if (c355) {
		range(USO, 0, 65535, 1, 0);
		range(USW, 1, 65535, 1, 100);
		// From version 1.1 the limit is 2147483646, one below the largest signed 32-bit integer.
		range(MGS, 1, below(version, "1.1") ? 65535 : 2147483646, 1, 1);
		uso_base = 7e-6;
		// A hundred times the unit in the base, so the default count of 100 comes to 1e-3 here
		// instead of 1e-5.
		us_unit = 1e-5;
		multigate_delay = 0;
		multigate_width = 100;
		support_apiver = 310;
		setup_viewflags("setup_K4199_98HR", "K1946-41SF-09C355");
	}
	readoutspeed_scheme = 1;
	cooler_scheme = 8;
	grabber_mask = 2;
}
