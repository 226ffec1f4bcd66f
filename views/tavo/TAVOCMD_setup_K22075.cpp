/*
 * Setups of the cooled scientific cameras K22075-01 and 16V_ODUDUD and of the
 * K78561-01 TDI camera.
 */
#include "TAVOCMD.h"

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

// One method serves several variants, told apart by two flags: w from the CAI_C text and cd from
// the model text. Both commands must hold the camera's answers before the call. The flags decide
// the CSW letters, the TST range and the cooler scheme; the rest is common to the variants.
void TAVO_COMMAND::setup_K22075_01()
{
	const bool w = textis(CAI_C, "W");
	const bool cd = matches(CAI_T.get_text(), "K22075-01CD");
	sensorwidth = sensorheight = 1024;
	replace_timinginfo(new_timinginfo_K22075_01());
	triggerscheme = 9;
	exposuretype_internal = exposuretype_external = 36;
	exposuretiming = 2;
	sensorkind = 4;
	horzrule = vertrule = 2;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_cmdsoftedge = &SYNCCMD_MASTERPULSE_EDGE;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extpulse = &SYNCCMD_EXTPULSE;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = &SYNCCMD_SOFTEDGE;
	synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	// Both alternatives point to the same object as synccmd_cmdsoftedge, so a change to that table
	// reaches three places.
	synccmd_extstart_alt = &SYNCCMD_MASTERPULSE_EDGE;
	synccmd_softstart_alt = &SYNCCMD_MASTERPULSE_EDGE;
	setup_escmap("IMPI---M");
	// Index 32 lies beyond the eight positions of the map string and is therefore set by itself,
	// after the map.
	esc_letters[32] = 'P';
	triggerblanking_default = 0.002;
	// Must be assigned before the AET range below, which takes it as its default. OTW_P repeats
	// 0.3065 as a literal, so a change here does not carry over to it.
	exposuretime_default = 0.3065;

	letters(AMD, "NES");
	letters(EMD, "ELS");
	letters(SMD, "NSA");
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	range(ATN, 1, 10000, 1, 1);
	letters(ATP, "NP");
	range(ATD, 0, 10, 1e-5, 0);
	range(AET, 1e-5, 7200, 1e-5, exposuretime_default);
	range(CEG, 0, 255, 1, 0);
	range(CEG2, 0, 2, 1, 0);
	letters(SSP, "HS");
	list(SPX, {1, 2, 4, 8});
	// Offsets end at 1016 because the smallest window is 8: 1016 + 8 = 1024, the full sensor size.
	// The horizontal pair follows the same sum.
	range(SVO, 0, 1016, 8, 0);
	range(SVW, 8, 1024, 8, 1024);
	range(SHO, 0, 1016, 8, 0);
	range(SHW, 8, 1024, 8, 1024);
	letters(ESC, "MIP");
	letters(FAN, "FO");
	// TST gets a range in the w branch alone, -80 to -50 in steps of 5, which makes seven
	// settings. When w is set, cd has no influence on the letters.
	if (w) {
		letters(CSW, "OMF");
		range(TST, -80, -50, 5, -75);
	} else {
		letters(CSW, cd ? "FO" : "OM");
	}
	range(TMP, -100, 50, 0.1);
	readonly(TMP);
	letters(PSC, "MI");
	letters(PMD, "NSB");
	letters(PGO, "FO");
	range(PGN, 1, 10000, 1, 1);
	range(PGI, 1, 10000000, 1, 316579);
	// Five output commands, from OTP_ch to OSS_ch, are each given three channels before their
	// limits and defaults. The counts are separate literals and have to be changed together.
	channels(OTP_ch, 3);
	letters(OTP_ch, "NP");
	OTP_ch.set_valuedefault('N');
	channels(OTD_P, 3);
	OTD_P.set_allchannels(0);
	range(OTD_P, 0, 10, 1e-5, 0);
	channels(OTW_P, 3);
	OTW_P.set_allchannels(0);
	range(OTW_P, 1e-5, 7200, 1e-5, 0.3065);
	channels(OTS_P, 3);
	OTS_P.set_allchannels(0);
	letters(OTS_P, "IT");
	OTS_P.set_valuedefault('I');
	channels(OSS_ch, 3);
	// Texts instead of letters, since "P1" to "P3" have two characters. The default "L" stands
	// last in the list and is named explicitly.
	texts(OSS_ch, {"R", "P1", "P2", "P3", "E", "H", "L"});
	OSS_ch.set_defaulttext("L");

	baseclock = 5000000;
	bitsperchannel_list[0] = 16;
	support_apiver = 310;
	grabber_mask = 1024;
	optflags23 |= 0x01;
	readoutspeed_scheme = 1;
	capture_scheme = 1;
	capturestart_scheme = 1;
	imageop_scheme = 0;
	// w is tested first: a camera with both flags gets 3, one with cd alone 4, and one with
	// neither 2.
	cooler_scheme = w ? 3 : cd ? 4 : 2;
}

// A single fixed description that reads nothing back from the camera. It assigns no synccmd_
// pointer, so those keep their earlier values.
void TAVO_COMMAND::setup_16VODUDUD()
{
	sensorwidth = sensorheight = 4096;
	replace_timinginfo(new_timinginfo_16VODUDUD());
	triggerscheme = 9;
	exposuretype_internal = exposuretype_external = 3;
	exposuretiming = 3;
	sensorkind = 3;
	horzrule = vertrule = 1;
	setup_escmap("IB-IB---");
	triggerblanking_default = 0;

	letters(AMD, "NES");
	letters(EMD, "EL");
	letters(SMD, "NS");
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	letters(ATP, "PN");
	range(AET, 0.02, 7200, 0.001, 0.02);
	range(CEG, 0, 2, 1, 0);
	range(CEG2, 0, 15, 1, 0);
	list(SPX, {1, 2, 4, 8});
	letters(ESC, "BI");
	letters(SSP, "HS");
	letters(OSS, "EL");
	letters(CSW, "OF");
	queried(CSW);
	range(TST, -100, 0, 5, -60);
	letters(BGC, "FO");
	sendonly(BGS);
	range(BGO, 0, 10000, 1, 0);
	letters(SHC, "FO");
	sendonly(SHS);
	sendonly(SHM);
	timeout(SHM, 20000);
	range(TMP, -100, 50, 0.1);
	readonly(TMP);
	list(TPS, {0, 4});
	// Lower and upper limit are equal and the step is 0, so 0.01 is the one value possible; it is
	// stored here and then made read-only.
	range(PET, 0.01, 0.01, 0);
	PET.set_value(0.01);
	readonly(PET);

	baseclock = 2000000;
	bitsperchannel_list[0] = 16;
	support_apiver = 310;
	grabber_mask = 1024;
	optflags24 |= 0x01;
	calibration_period = 20.0;
	calibrationtime = 0;
	readoutspeed_scheme = 2;
	capture_scheme = 19;
	capturestart_scheme = 1;
	imageop_scheme = 15;
	cooler_scheme = 8;
}

// The camera code and the firmware version together select the variant. VER, HSW and BGN are read
// here, so their answers must be in before the call.
void TAVO_COMMAND::setup_K78561_01(CAMERAMODEL code)
{
	const char *version = VER.get_text();
	const bool early = below(version, "1.02");
	sensorwidth = 520;
	sensorheight = 512;
	// The v102 timing needs both conditions: code 119 with version 1.02 or later. Code 118 gets
	// the plain timing whatever its version.
	replace_timinginfo(code == 119 && !early ? new_timinginfo_K78561_01v102() : new_timinginfo_K78561_01());
	triggerscheme = 10;
	exposuretype_internal = 43;
	exposuretype_external = 8;
	exposuretiming = 3;
	sensorkind = 1;
	horzrule = vertrule = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = nullptr;
	synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_K50289;
	synccmd_tdipulse = &SYNCCMD_TDIPULSE_K50289;
	synccmd_tdiextstart = &SYNCCMD_TDIEXTSTART;
	synccmd_tdisoftstart = &SYNCCMD_TDISOFTSTART;
	setup_escmap("IM-I-M--");

	letters(AMD, "TN");
	letters(TMD, "IES");
	range(SHT, 50, 10000, 1, 50);
	range(HLN, 114, 24000, 1, 1142);
	letters(ESC, "MI");
	letters(ATP, "NP");
	letters(TRD, "MFR");
	letters(ACT, "SI");
	list(CEG, {1, 3, 7, 10});
	letters(BGC, "FO");
	sendonly(BGS);
	range(BGO, 0, 1000, 1, 0);
	letters(SHC, "FO");
	sendonly(SHS);
	sendonly(SHM);
	// The loops go over addresses so that the members themselves are changed; a braced list of the
	// objects would hold copies.
	for (cmd_long *l : {&BGD_long, &BGP_long, &SHD_long, &SHP_long})
		list(*l, {1, 2, 3});
	for (cmd_long *l : {&BGD_long, &SHD_long}) {
		timeout(*l, 6000);
		alwayssend(*l);
		sendonly(*l);
	}
	// Bit 3 of HSW only swaps the order of the two letters; both stay allowed.
	letters(FAN, (HSW.get_value() & 0x08) ? "FO" : "OF");
	letters(CSS, code == 118 ? "FPR" : "FWE");
	readonly(CSS);

	baseclock = 24000000;
	pixelwidth = pixelheight = 1.3e-5;
	bitsperchannel_list[0] = 12;
	support_apiver = 310;
	grabber_mask = 8192;
	linesensor_params[0] = 8;
	linesensor_params[1] = 65536;
	linesensor_params[2] = 8;
	optflags24 |= 0x01;
	optflags13 |= 0x04;
	// Code 118 has a fixed 512 lines. Otherwise the number follows BGN, with 512 added for early
	// firmware: a BGN of 100 gives 612 before version 1.02 and 100 from then on.
	if (code == 118)
		tempbuffer_lines = 512;
	else
		tempbuffer_lines = BGN.get_value() + (early ? 512 : 0);
	if (code == 119 && early)
		optflags20 |= 0x04 | 0x10;
	readoutspeed_scheme = 0;
	capture_scheme = 17;
	capturestart_scheme = 1;
	imageop_scheme = 3;
	cooler_scheme = 1;
}
