/*
 * Setups of the K8750 video-rate cameras and of the K1898 cameras with their
 * evaluation board and lifetime-imaging variant.
 */
#include "TAVOCMD.h"

#include <stdlib.h>
#include <string.h>

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

/*
 * The K8750-10 firmware before 1.05 knows no external trigger. Its version
 * is read as a number only here: "1." then the minor number, leading zeros
 * skipped; anything else is newer firmware.
 */
bool k8750_oldfirmware(const char *version)
{
	// A null text, or one that starts with anything but "1.", counts as newer firmware.
	if (!version || strncmp(version, "1.", 2) != 0)
		return false;
	const char *p = version + 2;
	while (*p == '0')
		++p;
	// "1.04" leaves "4" and is old; "1.05" gives 5 and "1.10" gives 10, so both are newer. For
	// "1.00" the zeros are used up, strtol finds no digits and returns 0, which is old.
	return strtol(p, nullptr, 10) <= 4;
}

} // namespace

void TAVO_COMMAND::setup_K8750_10()
{
	const char *version = VER.get_text();
	// Tested at three places that must agree: the trigger scheme, the cleared external entries and
	// the letters of AMD, EMD and ATP.
	const bool old = k8750_oldfirmware(version);
	sensorwidth = 640;
	sensorheight = 480;
	baseclock = 48000000;
	sensorkind = 4;
	horzrule = vertrule = 2;
	replace_timinginfo(new_timinginfo_K8750_10());
	triggerscheme = old ? 2 : 9;
	exposuretype_internal = exposuretype_external = 11;
	exposuretiming = 1;
	synccmd_softedge = nullptr;
	synccmd_softlevel = nullptr;
	if (old) {
		synccmd_extedge = nullptr;
		synccmd_extlevel = nullptr;
	}

	letters(SSP, "HMS");
	if (old) {
		letters(AMD, "N");
	} else {
		letters(AMD, "NE");
		removegroups(AMD, 0x10004);
		letters(EMD, "EL");
		letters(ATP, "NP");
	}
	range(AET_long, 1, 30, 1, 1);
	letters(SMD, "NSA");
	list(SPX, {1, 2, 4, 8});
	SHA.support();
	SHA.set_defaulttext("F");
	letters(SFD, "FO");
	// The limits come from the size stored above: offset 0 to 632 for 640 columns and 0 to 472 for
	// 480 lines, leaving room for the smallest width of 8.
	range(SHO, 0, sensorwidth - 8, 8, 0);
	range(SHW, 8, sensorwidth, 8, sensorwidth);
	range(SVO, 0, sensorheight - 8, 8, 0);
	range(SVW, 8, sensorheight, 8, sensorheight);
	range(CEG, 0, 255, 1, 0);
	range(CEO, 0, 255, 1, 0);
	list(CAI_I, {12});
	readonly(CAI_I);
	// Applies to this one version exactly, not to later ones.
	if (tavo_versioncompare(version, "2.02.00") == 0)
		letters(CSW, "FO");

	grabber_mask = 1;
	readoutspeed_scheme = 3;
	capture_scheme = 1;
	capturestart_scheme = 5;
	optflags14 |= 0x01;
}

void TAVO_COMMAND::setup_K8750_20()
{
	sensorwidth = 640;
	sensorheight = 480;
	replace_timinginfo(new_timinginfo_K8750_20());
	triggerscheme = 2;
	exposuretype_internal = exposuretype_external = 39;
	exposuretiming = 6;
	// No AMD letters are given in this setup, so both entries use the command set without AMD.
	synccmd_internal = &SYNCCMD_NONAMD;
	synccmd_softedge = &SYNCCMD_NONAMD;
	synccmd_extedge = nullptr;
	synccmd_extlevel = nullptr;

	range(CEG, 0, 100, 1, 0);
	range(CEO, 0, 100, 1, 0);
	letters(REC, "FO");
	REC.set_inhibitvalue('F');
	list(RCN, {1, 2, 4, 8, 16, 32, 64});
	letters(BGC, "FO");
	range(BGO, 0, 100, 1, 0);
	sendonly(BGS);
	readonly(CAI_H);
	readonly(CAI_V);
	// Both ends and the default are 12, with a step of 0: a single fixed value.
	range(CAI_A, 12, 12, 0, 12);
	// The casts give the list one common element type, as the commands are of different types.
	// add_support adds the volatile mark to the support already given above.
	for (command *c : {(command *)&CEG, (command *)&CEO, (command *)&REC, (command *)&RCN, (command *)&BGC,
			   (command *)&BGO})
		c->add_support(COMMAND_SUPPORT_VOLATILE);

	sensorkind = 1;
	horzrule = vertrule = 1;
	grabber_mask = 1;
	readoutspeed_scheme = 0;
	capture_scheme = 5;
	capturestart_scheme = 1;
	imageop_scheme = 1;
	optflags3 |= OPTFLAGS3_NO_RECOVER_WAIT;
	optflags24 |= 0x01;
}

void TAVO_COMMAND::setup_K8750_30()
{
	const char *model = CAI_T.get_text();
	// The N model gets no CSW letters and cooler_scheme 0; the others get CSW, queried, and scheme
	// 8.
	const bool n = matches(model, "K8750-30N");
	sensorwidth = 640;
	sensorheight = 480;
	replace_timinginfo(new_timinginfo_K8750_30());
	triggerscheme = 7;
	exposuretype_internal = exposuretype_external = 40;
	exposuretiming = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_cmdsoftedge = &SYNCCMD_SOFTEDGE;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extpulse = &SYNCCMD_EXTPULSE;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = &SYNCCMD_SOFTEDGE;
	setup_escmap("IM-I-M--");

	letters(AMD, "NES");
	letters(NMD, "SN");
	range(SHT, 0, 65535, 1, 500);
	range(CEG, 0, 15, 1, 0);
	letters(SMD, "NSA");
	// 'S' goes with the pulse entry filled above.
	letters(EMD, "ELS");
	letters(ESC, "MI");
	list(SPX, {1, 2, 4});
	letters(ATP, "NP");
	range(SVO, 0, 472, 8, 0);
	range(SVW, 8, 480, 8, 480);
	letters(REC, "FO");
	REC.set_inhibitvalue('F');
	list(RCN, {2, 4, 8, 16, 32, 64});
	letters(BGC, "FO");
	sendonly(BGS);
	range(BGO, 0, 4095, 1, 0);
	if (!n) {
		letters(CSW, "OF");
		queried(CSW);
	}

	bitsperchannel_list[0] = 12;
	baseclock = 24000000;
	sensorkind = 4;
	horzrule = 1;
	vertrule = 2;
	grabber_mask = 512;
	capture_scheme = 12;
	capturestart_scheme = 1;
	imageop_scheme = 1;
	cooler_scheme = n ? 0 : 8;
	optflags15 |= 0x04 | 0x08;
	optflags23 |= 0x01;
	optflags24 |= 0x01;
}

void TAVO_COMMAND::setup_K1898()
{
	const char *model = CAI_T.get_text();
	// CAI_O is checked for being readable before its text is compared, and the text must be
	// exactly "T". The result selects the timing info, the synchronization entries, the extra AMD
	// letter and the line values at the end.
	const bool tdi = CAI_O.is_readable() && strcmp(CAI_O.get_text(), "T") == 0;
	const bool s026924 = matches(model, "K1898S-026924");
	sensorwidth = 1000;
	sensorheight = 1000;
	baseclock = 40000000;
	sensorkind = 4;
	// These rules control the subarray further down, so they must be known before the ranges and
	// SMD letters are given.
	if (s026924)
		horzrule = vertrule = 1;
	else
		horzrule = vertrule = 2;
	replace_timinginfo(tdi ? new_timinginfo_K1898TDI() : new_timinginfo_K1898());
	triggerscheme = 7;
	exposuretiming = 1;
	setup_escmap("IM-I-M--");
	if (tdi) {
		exposuretype_internal = exposuretype_external = 38;
		synccmd_tdiinternal3 = &SYNCCMD_TDIINTERNAL_NOTMD;
		synccmd_tdipulse = &SYNCCMD_TDIPULSE_NOTMD;
		synccmd_softlevel = nullptr;
	} else {
		exposuretype_internal = exposuretype_external = 2;
		synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
	}

	letters(AMD, tdi ? "NET" : "NE");
	// Looks at the pointer as it stands on entry, since this setup never assigns it: 'S' is
	// offered only if a pulse command is already there.
	letters(EMD, synccmd_extpulse ? "ELS" : "EL");
	letters(ATP, "NP");
	letters(ESC, "MI");
	range(AET, 0.0005, 10, 0.0005);
	rangeform(AET, 1);
	list(SPX, {1, 2, 4, 8});
	// Rule 2 gives an offset of 0 to 992 and a width of 8 to 1000. The K1898S-026924 has rule 1 in
	// both directions, so it gets no subarray ranges and SMD without 'A'.
	if (horzrule == 2) {
		range(SHO, 0, sensorwidth - 8, 8, 0);
		range(SHW, 8, sensorwidth, 8, sensorwidth);
	}
	if (vertrule == 2) {
		range(SVO, 0, sensorheight - 8, 8, 0);
		range(SVW, 8, sensorheight, 8, sensorheight);
	}
	letters(SMD, horzrule == 2 || vertrule == 2 ? "NSA" : "NS");
	list(CAI_H, {sensorwidth});
	list(CAI_V, {sensorheight});
	list(CAI_I, {12, 14, 16});
	readonly(CAI_H);
	readonly(CAI_V);
	readonly(CAI_I);
	readonly(CAI_O);
	if (s026924) {
		letters(CSW, "FO");
		range(TMP, -50, 50, 0.2);
		readonly(TMP);
		range(TST, -50, 0, 5, -50);
		readonly(TST);
		queried(TST);
		range(CEG, 0, 1, 1, 0);
	} else {
		range(CEO, 0, 255, 1, 0);
		range(CEG, 0, 15, 1, 0);
	}
	// These two models get CSW here and cooler_scheme 4 below, while the K1898S-026924 gets CSW
	// with scheme 3 and its own TMP and TST ranges.
	const bool cooled = matches(model, "K1898-21C-07Y113") || matches(model, "K1898-21C-11AQ54");
	if (cooled)
		letters(CSW, "FO");

	horzunit = 8;
	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 7;
	grabber_mask = s026924 ? 2 : 1024;
	if (s026924)
		cooler_scheme = 3;
	if (cooled)
		cooler_scheme = 4;
	if (tdi) {
		linerate_max = 33300;
		support_apiver = 310;
		linesensor_params[0] = 8;
		linesensor_params[1] = 65536;
		linesensor_params[2] = 8;
	}
}

void TAVO_COMMAND::setup_EVAK1898()
{
	triggerscheme = 1;
	sensorkind = 4;
	grabber_mask = 1024;
	readoutspeed_scheme = 0;
}

void TAVO_COMMAND::setup_K1898_FLIM()
{
	// Runs first so that the lines below have the last word, for example on grabber_mask, which
	// setup_K1898 chooses by model.
	setup_K1898();
	triggerscheme = 7;
	only(SPX, {1, 2, 4, 8, 108, 208, 408, 808});
	sensorkind = 4;
	horzrule = vertrule = 2;
	grabber_mask = 1024;
	readoutspeed_scheme = 0;
}
