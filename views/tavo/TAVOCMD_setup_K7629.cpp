/*
 * Setups of the K7003 camera, the K7629 family on its base (firmware and
 * second-model-text branches), the two board placeholders, the K7495 camera
 * with its control unit, and the K4957 camera.
 */
#include "TAVOCMD.h"

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

/* The K7495 control unit's image-processing letters: recursive filter, spot-noise reducer, background subtraction. */
const char ALUCMD_RECURSIVE_K7495[3] = {'O', 0, 0};
// Each array carries its 'O' at its own index, 0, 1 or 2. Read them by position, not as C strings:
// as strings, this one and the next would be empty.
const char ALUCMD_SPOTNOISEREDUCER_K7495[3] = {0, 'O', 0};
const char ALUCMD_SUBTRACTBACKGROUNDIMAGE_K7495[3] = {0, 0, 'O'};

/* The second model text ("ORG") when the camera reports one, or the model text, matches the pattern. */
bool org_or_model(const TAVO_COMMAND &c, const char *pattern)
{
	// ORG is tested for being readable before its text is fetched. A readable ORG that does not
	// match does not settle the answer; the model text is still tried.
	return (c.ORG.is_readable() && matches(c.ORG.get_text(), pattern)) || matches(c.CAI_T.get_text(), pattern);
}

} // namespace

void TAVO_COMMAND::setup_K7003()
{
	sensorwidth = 1344;
	sensorheight = 1024;
	replace_timinginfo(new_timinginfo_K7003());
	triggerscheme = 12;
	exposuretype_internal = 6;
	exposuretype_external = 7;
	exposuretiming = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = nullptr;
	synccmd_extlevel = nullptr;
	synccmd_softedge = nullptr;
	setup_escmap("IM-I-M--");

	// Only 'N' is offered, in line with the external and software edge entries cleared above.
	letters(AMD, "N");
	letters(NMD, "SN");
	range(SHT, 1, 260664, 1, 1061);
	letters(SMD, "NSA");
	list(SPX, {1, 2, 4});
	range(SHO, 0, 1336, 8, 0);
	// The largest offset leaves room for the smallest width: 1336 + 8 = 1344, and for the height
	// 1016 + 8 = 1024.
	range(SHW, 8, 1344, 8, 1344);
	range(SVO, 0, 1016, 8, 0);
	range(SVW, 8, 1024, 8, 1024);

	bitsperchannel_list[0] = matches(CAI_T.get_text(), "K7003-007") ? 14 : 12;
	baseclock = 22000000;
	sensorkind = 4;
	horzrule = vertrule = 2;
	grabber_mask = 1024;
	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 2;
	optflags15 |= 0x10;
}

// Common part of the K7629 setups. It reads sensorwidth, sensorheight and vertrule, so callers
// store these first. A vertrule of 0 means the caller left the choice open and is turned into 2
// here; 1 means no vertical subarray. sensorkind, cooler_scheme and the flags written here can be
// changed only after the call.
void TAVO_COMMAND::_setup_K7629_base()
{
	const char *model = CAI_T.get_text();
	const char *version = VER.get_text();
	triggerscheme = 7;
	exposuretype_internal = 6;
	exposuretype_external = 7;
	exposuretiming = 5;
	synccmd_cmdsoftedge = &SYNCCMD_SOFTEDGE;
	synccmd_cmdsoftlevel = &SYNCCMD_SOFTLEVEL;
	synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
	// The same command goes into either the pulse or the edge entry, depending on the model.
	if (matches(model, "K7629-201-07W220"))
		synccmd_extpivpulse = &SYNCCMD_EXTPIVEDGE;
	else
		synccmd_extpivedge = &SYNCCMD_EXTPIVEDGE;
	// The external trigger letters: the 512 has no PIV, the later 2## and the 502/511 firmwares a pulse trigger.
	if (matches(model, "K7629-512")) {
		letters(EMD, "EL");
		// Undoes the assignment made a few lines above, so this branch has to come after it.
		synccmd_extpivedge = nullptr;
	} else if (org_or_model(*this, "K7629-2##*") || matches(model, "K7629-502") || matches(model, "K7629-511")) {
		// From 1.04 on, three things go together: the pulse command, the extra letter 'S' and the
		// flag for stopping. Firmware such as 1.03 gets none of them.
		if (below(version, "1.04")) {
			letters(EMD, "ELF");
		} else {
			synccmd_extpulse = &SYNCCMD_EXTPULSE;
			letters(EMD, "ELFS");
			optflags8 |= OPTFLAGS8_STOP_AMD_E_PULSE;
		}
	} else {
		letters(EMD, "ELF");
	}
	setup_escmap("IM-I-M--");

	letters(AMD, "NE");
	letters(ATP, "NP");
	letters(ESC, "MI");
	list(SPX, {1, 2, 4, 8});
	// Tests 0 as well as 2 because the 0 is only replaced further down. With a height of 2048 the
	// offset runs from 0 to 2040 and the size from 8 to 2048, in steps of 8. Without these ranges
	// the letter 'A' is not offered either.
	if (vertrule == 0 || vertrule == 2) {
		range(SVO, 0, sensorheight - 8, 8, 0);
		range(SVW, 8, sensorheight, 8, sensorheight);
		letters(SMD, "NSA");
	} else {
		letters(SMD, "NS");
	}
	letters(NMD, "NS");
	// The default is one less than the height: 479 for 480 lines, 2047 for 2048.
	range(SHT, 1, 13055, 1, sensorheight - 1);
	range(EST, 1, 73892, 1, sensorheight - 1);
	range(CEG, 0, 15, 1, 0);
	list(ADS, {12});
	list(TNS, {1, 2});
	list(CAI_H, {sensorwidth});
	list(CAI_V, {sensorheight});
	list(CAI_I, {12});
	readonly(CAI_H);
	readonly(CAI_V);
	readonly(CAI_I);
	readonly(CAI_O);
	// Needs both the K7629-221 text and firmware 2.13; the result also selects cooler_scheme 1
	// near the end.
	const bool fan = org_or_model(*this, "K7629-221") && atleast(version, "2.13");
	if (fan)
		letters(FAN, "OF");

	horzrule = 1;
	// Must stay below the subarray test and above the choice of sensorkind, which looks for 2
	// only.
	if (vertrule == 0)
		vertrule = 2;
	// Rule 2 gives kind 4 whatever the model; the model text matters only for rule 1, giving 19
	// for the 502, 511 and 512 and 3 for the rest.
	if (vertrule == 2)
		sensorkind = 4;
	else if (matches(model, "K7629-502") || matches(model, "K7629-511") || matches(model, "K7629-512"))
		sensorkind = 19;
	else
		sensorkind = 3;
	grabber_mask = 8704;
	readoutspeed_scheme = 4;
	capture_scheme = 1;
	capturestart_scheme = 6;
	if (fan)
		cooler_scheme = 1;
	optflags24 |= 0x02;
}

void TAVO_COMMAND::setup_K7629_000()
{
	const char *version = VER.get_text();
	const bool m510 = org_or_model(*this, "K7629-510");
	// The 510 takes precedence, so the two flags are never both true, even if ORG names one model
	// and the model text the other.
	const bool m024 = !m510 && org_or_model(*this, "K7629-024");
	sensorwidth = sensorheight = 2048;
	if (m510)
		replace_timinginfo(new_timinginfo_K7629_510());
	else if (m024)
		replace_timinginfo(atleast(version, "1.2") ? new_timinginfo_K7629_024v120() : new_timinginfo_K7629_024v112());
	else
		replace_timinginfo(atleast(version, "1.01") ? new_timinginfo_K7629_000v101() : new_timinginfo_K7629_000v100());
	// Settled before the base call, which derives the subarray ranges and sensorkind from
	// vertrule. For models other than the 510, firmware 1.1 gets rule 1 and so no subarray,
	// firmware 1.2 gets rule 2.
	if (m510) {
		vertrule = 1;
		exposureindex_rule = 1;
	} else {
		vertrule = below(version, "1.2") ? 1 : 2;
	}
	_setup_K7629_base();
	baseclock = m510 ? 40000000 : 60000000;
	if (m024)
		optflags26 |= 0x01;
}

void TAVO_COMMAND::setup_K7629_100()
{
	const char *model = CAI_T.get_text();
	const char *version = VER.get_text();
	const bool r212 = matches(model, "K7629-124A-06R212");
	sensorwidth = 4000;
	sensorheight = 2672;
	replace_timinginfo(new_timinginfo_K7629_100(1.0));
	_setup_K7629_base();
	// These defaults follow the base call because that is where SPX and SMD receive their values;
	// some firmware branches below change the SMD default back to 'N'.
	SPX.set_valuedefault(4);
	SMD.set_valuedefault('S');
	CAI_H.add_exchange(COMMAND_EXCHANGE_NOVALUE);
	CAI_V.add_exchange(COMMAND_EXCHANGE_NOVALUE);
	framereadouttime_max = 0.45;
	baseclock = 60000000;
	// The R212 model is handled first and so never reaches the firmware steps of the other models.
	// Those steps run from newest to oldest: 1.3 stops at the 1.2 branch, 1.15 at 1.1. In the
	// opposite order the 1.09 test would catch them all.
	if (r212) {
		letters(CSW, "OF");
		if (tavo_versioncompare(version, "1.1") <= 0)
			CSW.support_underbar_as_reply_separator();
		baseclock = 40000000;
		// The clock drops from 60000000 to 40000000, a factor of 1.5, and the longest readout time
		// grows by the same factor, from 0.45 to 0.675.
		framereadouttime_max = 1.5 * 0.45;
		cooler_scheme = 3;
		timeoutmode = 1;
		finalizemode = 1;
		if (atleast(version, "1.09"))
			exposuremax_initial = 10;
	} else if (atleast(version, "1.2")) {
		only(SPX, {1});
		SMD.set_valuedefault('N');
		only(TNS, {1});
		if (atleast(version, "1.4"))
			readonly(CAI_B);
		// Takes back the bit that the base has just set, leaving the others alone.
		optflags24 &= (uint8_t)~0x02;
		exposuremax_initial = 30;
	} else if (atleast(version, "1.1")) {
		only(SPX, {1});
		SMD.set_valuedefault('N');
		exposuremax_initial = 10;
	} else if (atleast(version, "1.09")) {
		exposuremax_initial = 10;
	}
	if (matches(model, "K7629-124"))
		optflags26 |= 0x01;
}

void TAVO_COMMAND::setup_K7629_200()
{
	const bool m221 = org_or_model(*this, "K7629-221");
	sensorwidth = 640;
	sensorheight = 480;
	replace_timinginfo(m221 ? new_timinginfo_K7629_221() : new_timinginfo_K7629_200());
	optflags4 |= 0x01;
	_setup_K7629_base();
	letters(OMD, "AL");
	framebundle_scheme = 1;
	baseclock = 60000000;
	optflags26 |= 0x01;
	// The kind set here replaces the one chosen by the base, so this block cannot move above the
	// call.
	if (m221) {
		readonly(CAI_B);
		exposurerange_rule = 1;
		sensorkind = 5;
	}
}

void TAVO_COMMAND::setup_K7629_502()
{
	const char *model = CAI_T.get_text();
	const char *version = VER.get_text();
	const bool m511 = matches(model, "K7629-511"), m512 = matches(model, "K7629-512");
	sensorwidth = 640;
	sensorheight = 480;
	if (m511)
		replace_timinginfo(atleast(version, "3.14") ? new_timinginfo_K7629_511v314() : new_timinginfo_K7629_511());
	else if (m512)
		replace_timinginfo(new_timinginfo_K7629_512v314());
	else
		replace_timinginfo(new_timinginfo_K7629_502());
	cameraaddress_rule = 2;
	// With rule 1 the base leaves out the vertical subarray and picks kind 19 for these models.
	vertrule = 1;
	_setup_K7629_base();
	letters(OMD, "AL");
	readonly(CAI_B);
	framebundle_scheme = 1;
	baseclock = 60000000;
	// The 511 and 512 run at 80000000 instead of the value stored just above.
	if (m511 || m512) {
		letters(DCE, "FO");
		baseclock = 80000000;
		if (m512 || atleast(version, "3.14"))
			splitviewflags |= 0x40;
		// Boards before 3.13-2.50 address the camera and count the width in units of 8.
		if (below(INF.get_text(), "3.13-2.50")) {
			// Replaces the 2 stored before the base call.
			cameraaddress_rule = 8;
			horzunit = 8;
		}
	}
}

void TAVO_COMMAND::setup_BOARD01()
{
	triggerscheme = 1;
	sensorkind = 1;
	horzrule = vertrule = 1;
	grabber_mask = 1024;
	readoutspeed_scheme = 0;
}

void TAVO_COMMAND::setup_BOARD02()
{
	setup_BOARD01();
}

void TAVO_COMMAND::setup_K7495()
{
	sensorwidth = 640;
	sensorheight = 480;
	replace_timinginfo(new_timinginfo_K7495());
	triggerscheme = 7;
	exposuretype_internal = exposuretype_external = 6;
	exposuretiming = 5;
	setup_escmap("IM-I-M--");

	letters(AMD, "NES");
	range(CEG, 0, 15, 1, 0);
	letters(HVC, "FO");
	timeout(HVC, 4000);
	changing(HVC);
	range(HVN, 0, 255, 1, 0);
	range(IIG, 0, 255, 1, 0);
	letters(ATP, "NP");
	range(SHT, 1, 100000, 1, 480);
	letters(ESC, "IM");
	// Two letters are listed, but the value is put at 'I' and the command marked read only.
	ESC.set_value('I');
	readonly(ESC);
	letters(NMD, "SN");
	letters(EMD, "ELST");
	list(SPX, {1, 2, 4, 8});
	letters(SMD, "NSA");
	// For 480 lines: offset 0 to 472, size 8 to 480, in steps of 8.
	range(SVO, 0, sensorheight - 8, 8, 0);
	range(SVW, 8, sensorheight, 8, sensorheight);

	bitsperchannel_list[0] = 14;
	baseclock = 24000000;
	sensorkind = 4;
	horzrule = 1;
	vertrule = 2;
	sensitivity_scheme[0] = 1;
	sensitivity_scheme[1] = 1;
	sensitivity_scheme[2] = 0;
	sensitivity_scheme[3] = 2;
	grabber_mask = 1024;
	porttimeout = 2000;
	support_apiver = 310;
	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 6;
}

void TAVO_COMMAND::setup_K7495_ccu()
{
	sensorwidth = 640;
	sensorheight = 480;
	replace_timinginfo(new_timinginfo_K7495());
	triggerscheme = 11;
	exposuretype_internal = exposuretype_external = 14;
	exposuretiming = 5;
	synccmd_internal = &SYNCCMD_INTERNAL;
	// The edge entries use the variants without EMD, since this setup, unlike setup_K7495, offers
	// no EMD letters.
	synccmd_extedge = &SYNCCMD_EXTEDGE_NOEMD;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = &SYNCCMD_SOFTEDGE_NOEMD;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	synccmd_softlevel = nullptr;
	setup_escmap("IB-IBC--");

	letters(AMD, "NESZ");
	AMD.support_AMD_Z();
	AMD.use_AMD_S_as_idle(1);
	letters(ATP, "NP");
	letters(ESC, "BCI");
	range(RAT_long, 1, 20000000, 1, 33000);
	letters(REC, "FO");
	REC.set_inhibitvalue('F');
	letters(BGC, "FO");
	list(RCN, {2, 4, 8, 16, 32, 64});
	sendonly(BGS);
	range(BGO, 0, 16383, 1, 0);

	bitsperchannel_list[0] = 14;
	baseclock = 24000000;
	sensorkind = 4;
	// These point at the constant arrays at the top of the file, which live as long as the
	// program, so nothing has to be copied or freed.
	alucmd_recursive = ALUCMD_RECURSIVE_K7495;
	alucmd_spotnoisereducer = ALUCMD_SPOTNOISEREDUCER_K7495;
	alucmd_subtractbackground = ALUCMD_SUBTRACTBACKGROUNDIMAGE_K7495;
	grabber_mask = 0;
	porttimeout = 4000;
	triggerblanking_default = 1e-5;
	exposure_us = 33333;
	support_apiver = 310;
	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 1;
}

void TAVO_COMMAND::setup_K4957_69()
{
	const char *model = CAI_T.get_text();
	// Decides the height, the SSM command, the subarray, cooling and the rules below, so the 7A
	// differs from the other models at many points.
	const bool m7a = matches(model, "K4957-7A");
	sensorwidth = 640;
	sensorheight = m7a ? 512 : 513;
	replace_timinginfo(new_timinginfo_K4957_69());
	triggerscheme = 15;
	exposuretype_internal = exposuretype_external = 35;
	exposuretiming = 11;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = nullptr;

	letters(BGC, "FO");
	sendonly(BGS);
	list(BGP_long, {1, 2, 3});
	timeout(BGP_long, 8000);
	list(BGN, {1, 2, 4, 8, 16, 32, 64, 128, 256});
	BGN.set_valuedefault(128);
	list(BGD_long, {1, 2, 3});
	alwayssend(BGD_long);
	sendonly(BGD_long);
	range(BGO, 0, 4095, 1, 0);
	letters(PEC, "OF");
	letters(AMD, "NES");
	letters(EMD, "EL");
	letters(SMD, "ND");
	list(TNS, {1, 4});
	if (m7a) {
		timeout(SMD, 3000);
		letters(SSM, "NA");
		timeout(SSM, 3000);
		// The steps are 4 here: 636 + 4 = 640 and 508 + 4 = 512, the 7A's own size rather than the
		// 513 lines of the others.
		range(SHO, 0, 636, 4, 0);
		range(SHW, 4, 640, 4, 640);
		range(SVO, 0, 508, 4, 0);
		range(SVW, 4, 512, 4, 512);
	}
	letters(ACT, "SI");
	range(ACN, 0, 4095, 1, 0);
	letters(ATP, "NP");
	range(ATD, 0, 10, 0.0001);
	range(AET, 0.000103, 10, 1e-6, 0.000103);
	letters(OSS, "LHE");
	range(TMP, -250, 50, 1);
	readonly(TMP);
	if (m7a) {
		letters(CSW, "FO");
		queried(CSW);
		range(TST, -150, 0, 5, -65);
		queried(TST);
	}
	letters(ATI, "HL");
	range(ATT, 200, 3200, 200, 1600);
	letters(TTP, "NP");
	letters(TTI, "HL");
	range(TTT, 200, 3200, 200, 1600);
	list(CAI_H, {sensorwidth});
	list(CAI_V, {sensorheight});
	readonly(CAI_H);
	readonly(CAI_V);
	if (matches(model, "K4957-69"))
		list(BFL, {0, 1});
	// The view starts from the defaults of these two rather than asking the camera.
	TNS.set_value(TNS.get_valuedefault());
	// SSM gets its letters only in the 7A branch above; the test keeps a value from being set on a
	// camera that lacks it.
	if (SSM.is_supported())
		SSM.set_value(SSM.get_valuedefault());

	bitsperchannel_list[0] = 16;
	baseclock = 20000000;
	support_apiver = 310;
	triggerblanking_default = 0.008082;
	grabber_mask = 1024;
	readoutspeed_scheme = 7;
	capture_scheme = 13;
	capturestart_scheme = 1;
	imageop_scheme = 12;
	if (m7a) {
		sensorkind = 39;
		horzrule = vertrule = 14;
		cooler_scheme = 3;
		grabarea_rule = 1;
		optflags22 |= OPTFLAGS22_SMD_N_FULLFRAME | OPTFLAGS22_ALU_DUALSCAN | 0x08;
	} else {
		sensorkind = 1;
		horzrule = vertrule = 1;
	}
	optflags13 |= 0x04;
	optflags24 |= 0x01;
	// Kept last, so that the size, timing info, clock, rules and the TNS value are final when it
	// runs.
	update_framereadouttime();
}
