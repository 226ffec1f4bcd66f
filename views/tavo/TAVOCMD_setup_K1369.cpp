/*
 * Setups of the K1369 EM-CCD cameras: the base that turns the slots, flags,
 * rules and size its callers set into letters and sub-array ranges, and the
 * models on it, with the cooled EM-CCD variants sharing one description.
 */
#include "TAVOCMD.h"

#include <string.h>
#include <strings.h>

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

/* Largest sub-array offset: one step short of the size, or the last whole step of a size that is not one. */
int largest_offset(int size, int step)
{
	// A step of 0 or less has no grid to stay on and would otherwise reach the modulo and division
	// below, so the offset stays at 0.
	if (step <= 0)
		return 0;
	// A size of 512 in steps of 16 gives 496, which leaves room for one step of width. A size of
	// 100 in steps of 16 is not a whole number of steps and gives 16 * 6 = 96.
	return size % step == 0 ? size - step : step * (size / step);
}

/*
 * Copies the text up to the next '-' (or its end) into a field, cut to the
 * field and always terminated; answers where the next part begins, or null
 * when no '-' followed.
 */
const char *inf_part(const char *text, char *field, size_t fieldsize)
{
	// The text must not be null, and the field needs at least one byte, because fieldsize - 1
	// would wrap round at 0.
	const char *dash = strchr(text, '-');
	const size_t n = dash ? (size_t)(dash - text) : strlen(text);
	// Only the copy is cut, not the step to the next part. "ABCDE-F" into a field of 4 bytes keeps
	// "ABC", and the answer still points at "F".
	const size_t kept = n < fieldsize - 1 ? n : fieldsize - 1;
	memcpy(field, text, kept);
	field[kept] = 0;
	return dash ? dash + 1 : nullptr;
}

/* What the cooled EM-CCD models change in the K1369-13 description. */
struct emccd
{
	// Only 1 and 2 are tested. Any value but 1 gets "IPR" and "AVN" instead of "REC", and only 2
	// adds the third "LLS" entry.
	int variant;            // 1: recursive filter; 2: image processing and EM warnings
	const char *ssp, *ssp2; // readout speed letters
	int shm_timeout;        // ms; 0: only from firmware above 1.0, with 5000 ms
	double tmp_step;
	int tst_w, tst_other;   // lowest "TST" default with a water cooler / else
	bool channel_outputs;   // three output channels instead of "OTP", "OTD", "OTW"
	int calibration_lists;  // 4: {1,2,3,4}; 1: {1}
	// Applies to "BGD" and "SHD" alone; "BGP" and "SHP" share their lists but keep their own
	// timeout.
	int calibration_timeout;
};

// Runs before _setup_K1369_base and describes the commands the base does not know. The texts of
// "CAI C" and "VER" must already stand, since the cooler ranges and the "SHM" support are chosen
// from them.
void emccd_commands(TAVO_COMMAND &c, const emccd &e)
{
	// emccd_constants repeats this test to choose the cooler scheme. The two must agree, or the
	// ranges here would belong to another cooler than the scheme.
	const bool w = textis(c.CAI_C, "W");
	range(c.AET, 1e-5, 7200, 1e-5);
	range(c.EMG, 0, 255, 1, 0);
	letters(c.EMC, "FO");
	range(c.CEG, 0, 5, 1, 1);
	clip(c.CEG);
	range(c.CEG2, 1, 5, 1, 1);
	letters(c.ASL, "GN");
	timeout(c.ASL, 3000);
	letters(c.SSP, e.ssp);
	timeout(c.SSP, 3000);
	letters(c.SSP2, e.ssp2);
	timeout(c.SSP2, 3000);
	range(c.ATN, 1, 10000, 1, 1);
	// The K1369-13 passes 0, so firmware 1.0 gets no "SHM" while a later one gets it with 5000 ms.
	// The K1369-23 and K1369-14 pass 5000 and 1000 and get it whatever their firmware.
	if (e.shm_timeout || tavo_versioncompare(c.VER.get_text(), "1.0") > 0) {
		sendonly(c.SHM);
		timeout(c.SHM, e.shm_timeout ? e.shm_timeout : 5000);
	}
	if (w) {
		letters(c.CSW, "FOM");
		// The same number is upper limit and default: with -80 the range runs from -100 to -80 and
		// starts at -80.
		range(c.TST, -100, e.tst_w, 20, e.tst_w);
	} else {
		letters(c.FAN, "OF");
		letters(c.CSW, "OM");
		range(c.TST, -100, e.tst_other, 35, e.tst_other);
	}
	readonly(c.TST);
	if (e.variant == 2)
		list(c.LLS, {1, 2, 3});
	else
		list(c.LLS, {1, 2});
	if (e.variant == 1) {
		letters(c.REC, "FO");
		c.REC.set_inhibitvalue('F');
	} else {
		letters(c.IPR, "FRSA");
		c.IPR.set_inhibitvalue('F');
		list(c.AVN, {2, 4});
	}
	list(c.RCN, {2, 4, 8, 16});
	letters(c.BGC, "FO");
	sendonly(c.BGS);
	letters(c.SHC, "FO");
	sendonly(c.SHS);
	for (cmd_long *l : {&c.BGD_long, &c.BGP_long, &c.SHD_long, &c.SHP_long}) {
		if (e.calibration_lists == 1)
			list(*l, {1});
		else
			list(*l, {1, 2, 3, 4});
	}
	// Only these two of the four list commands are made send-only and sent every time; "BGP" and
	// "SHP" get nothing beyond their list.
	for (cmd_long *l : {&c.BGD_long, &c.SHD_long}) {
		timeout(*l, e.calibration_timeout);
		alwayssend(*l);
		sendonly(*l);
	}
	range(c.BGO, 0, 10000, 1, 0);
	// Either the per-channel output commands or the single ones are described, not both. Of the
	// models here only the K1369-23 takes the three channels.
	if (e.channel_outputs) {
		channels(c.OSS_ch, 3);
		texts(c.OSS_ch, {"R", "P1", "P2", "P3", "E", "L"});
		c.OSS_ch.set_defaulttext("L");
		channels(c.OTS_P, 3);
		letters(c.OTS_P, "IT");
		c.OTS_P.set_valuedefault('I');
		channels(c.OTP_ch, 3);
		letters(c.OTP_ch, "NP");
		c.OTP_ch.set_valuedefault('N');
		channels(c.OTD_P, 3);
		range(c.OTD_P, 0, 10, 1e-5, 0);
		channels(c.OTW_P, 3);
		range(c.OTW_P, 1e-5, 7200, 1e-5, 0.0139);
	} else {
		letters(c.OTP, "NP");
		range(c.OTD, 0, 10, 1e-5);
		range(c.OTW, 1e-5, 7200, 1e-5, 0.001);
	}
	range(c.TMP, -100, 50, e.tmp_step);
	readonly(c.TMP);
}

} // namespace

// Derives letters and ranges from state the caller has set: sensor size, horzrule and vertrule,
// the synccmd slots and the clip flags must stand before the call, as a later change does not
// reach what was built here. The reverse holds for what the base writes itself, such as "SPX",
// "OMD", "ESC", "CEO", "ACN", triggerscheme and the scheme numbers: a model that differs must
// change them after the call, or the base overwrites them.
void TAVO_COMMAND::_setup_K1369_base(int hstep, int vstep)
{
	const bool m = option(CAI_O, "M");
	triggerscheme = 7;
	setup_escmap("IM-I-M--");
	letters(AMD, "NE");
	if (synccmd_extstart)
		letters(AMD, "S");
	if (synccmd_tdiinternal)
		letters(AMD, "T");
	if (synccmd_tdi2internal)
		letters(AMD, "X");
	// Has to follow the "AMD" letters, because the choice below asks whether 'T' is supported.
	// Both clips give types 3 and 31 even with 'T'. A single clip gives 32 for both triggers with
	// 'T', else 3 and 31. Without a clip the "T" option of "CAI O" decides between 28 and 2.
	const bool clipi = is_clip_by_readout_internal(), clipe = is_clip_by_readout_external();
	if (clipi && clipe) {
		exposuretype_internal = 3;
		exposuretype_external = 31;
	} else if ((clipi || clipe) && AMD.is_support('T')) {
		exposuretype_internal = exposuretype_external = 32;
	} else if (clipi || clipe) {
		exposuretype_internal = 3;
		exposuretype_external = 31;
	} else {
		exposuretype_internal = exposuretype_external = option(CAI_O, "T") ? 28 : 2;
	}
	// The letter 'S' depends on the external pulse slot, so a model that gains the slot by
	// firmware, such as the K1369-02 from 1.1A, must fill it before calling the base.
	letters(EMD, synccmd_extpulse ? "ELS" : "EL");
	letters(ATP, "NP");
	letters(ESC, "MI");
	range(EMG, 0, 255, 1, 0);
	AET.set_decimal_fraction_unit(-5);
	list(SPX, {1, 2, 4, 8, 16});
	// Rules 2 and 10 give a stepped range: a width of 512 in steps of 16 allows offsets 0 to 496
	// and widths 16 to 512. Rule 6 pins the offset to 0 and the width to the full sensor. Other
	// rules, such as 1, leave both commands as they were.
	if (horzrule == 2 || horzrule == 10) {
		range(SHO, 0, largest_offset(sensorwidth, hstep), hstep, 0);
		range(SHW, hstep, sensorwidth, hstep, sensorwidth);
	} else if (horzrule == 6) {
		range(SHO, 0, 0, 0, 0);
		range(SHW, sensorwidth, sensorwidth, 0, sensorwidth);
	}
	// Vertically there is no pinned form: every rule but 1 gets the stepped range, so a model with
	// rules 6 and 2 can cut its area in height only.
	if (vertrule != 1) {
		range(SVO, 0, largest_offset(sensorheight, vstep), vstep, 0);
		range(SVW, vstep, sensorheight, vstep, sensorheight);
	}
	if (m) {
		letters(SMD, "NSAM");
		MBS.init_pattern(sensorheight);
	} else {
		// The sub-array letter 'A' is left out only when neither direction has an area. With the
		// "M" option it is offered whatever the rules are.
		letters(SMD, horzrule == 1 && vertrule == 1 ? "NS" : "NSA");
		off(MBS);
	}
	range(CEO, -255, 0, 1, 0);
	readonly(INF);
	letters(OMD, "AL");
	letters(ACT, "SI");
	alwayssend(ACT);
	range(ACN, 0, 0, 0, 0);
	list(CAI_H, {sensorwidth});
	list(CAI_V, {sensorheight});
	list(CAI_I, {12, 14, 16});
	readonly(CAI_H);
	readonly(CAI_V);
	readonly(CAI_I);
	readonly(CAI_O);

	// The TDI internal slot alone decides the kind; the K1369-02 without an area replaces it after
	// the call.
	sensorkind = synccmd_tdiinternal ? 23 : 4;
	sensitivity_scheme[0] = 2;
	sensitivity_scheme[1] = 3;
	grabber_mask = 1024;
	readoutspeed_scheme = 0;
	capture_scheme = 2;
	// Being non-zero, this is also copied to rearm_scheme by initial_setup once the model's setup
	// returns.
	capturestart_scheme = 1;
	framebundle_scheme = 1;
	if (m)
		support_apiver = 310;
}

void TAVO_COMMAND::setup_K1369_01()
{
	sensorwidth = 640;
	sensorheight = 480;
	replace_timinginfo(new_timinginfo_K1369_01());
	exposuretiming = 1;
	range(AET, 0.0001, 10, 1e-5);
	baseclock = 11000000;
	// With 640 by 480 in steps of 16, the largest offsets come out as 624 and 464.
	horzrule = vertrule = 2;
	_setup_K1369_base(16, 16);
}

// Variants 51 and 3 are the TDI forms, 50 differs in its timing, and other values are the plain
// model. The area is taken away after the base, for variant 3 or when bit 0x08 of optflags5 is
// already set on entry.
void TAVO_COMMAND::setup_K1369_02(int variant)
{
	const char *version = VER.get_text();
	const bool tdi = variant == 51 || variant == 3;
	const bool noarea = variant == 3 || (optflags5 & 0x08);
	sensorwidth = sensorheight = 1000;
	if (tdi)
		replace_timinginfo(new_timinginfo_K1369_51());
	else if (variant == 50)
		replace_timinginfo(new_timinginfo_K1369_50());
	else
		replace_timinginfo(new_timinginfo_K1369_02());
	exposuretiming = 5;
	synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
	// These slots must be filled before the base, which reads the internal ones to offer "AMD"
	// letters 'T' and 'X' and to choose the sensor kind.
	if (tdi) {
		synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_K50289;
		synccmd_tdipulse = &SYNCCMD_TDIPULSE_K50289;
		synccmd_tdi2internal = &SYNCCMD_TDI2INTERNAL;
		synccmd_tdi2pulse = &SYNCCMD_TDI2PULSE;
	}
	if (atleast(version, "1.1A"))
		synccmd_extpulse = &SYNCCMD_EXTPULSE;
	range(AET, 0.0001, 10, 1e-5);
	rangeform(AET, 1);
	if (tdi) {
		letters(TMD, "IE");
		range(HLN, 1131, 2260, 1, 1131);
		range(HLX, 2200, 350000, 1, 2200);
		letters(LIX, "FO");
	}
	pixelwidth = pixelheight = 8e-6;
	baseclock = 35000000;
	horzunit = 8;
	optflags2 |= OPTFLAGS2_CYCLIC_TRIGGER;
	optflags4 |= OPTFLAGS4_SAR_STACK_RULE;
	// The base treats 10 like 2 in both directions, so variant 51 gets the same ranges: offsets 0
	// to 992 and sizes 8 to 1000 in steps of 8.
	horzrule = vertrule = variant == 51 ? 10 : 2;
	if (tdi)
		system_scheme = 2;
	_setup_K1369_base(8, 8);

	if (tdi) {
		// The base has just offered "AL" and set framebundle_scheme to 1, so both are corrected
		// only now.
		only(OMD, "A");
		framebundle_scheme = 0;
		linesensor_params[0] = 8;
		linesensor_params[1] = 65536;
		linesensor_params[2] = 8;
		support_apiver = 310;
	}
	// The base ran with area rules and has already built the ranges and the 'A' of "SMD". They are
	// withdrawn here one by one, and the rules go to 1 last so that the remaining state agrees.
	// The sensor kind is replaced too: variant 51 without an area ends at 3, not 23.
	if (noarea) {
		off(SHO);
		off(SHW);
		off(SVO);
		off(SVW);
		if (variant == 3) {
			only(SMD, "N");
			off(SPX);
		} else {
			only(SMD, "NS");
		}
		horzrule = vertrule = 1;
		sensorkind = variant == 3 ? 13 : 3;
	}
	if (atleast(version, "2.0K")) {
		// "INF" reads "part1-part2-part3-..."; a part without a following '-' takes the rest.
		if (INF.is_readable()) {
			// Each call hands on the start of the next part, and a null ends the chain, leaving
			// the later fields as they were. With room in the fields, "X-%Y-Z" fills "X", "%Y" and
			// "Z", and the '%' then sets bit 0x10 below. Text after a third '-' is dropped.
			const char *rest = inf_part(INF.get_text(), infpart1, sizeof infpart1);
			if (rest)
				rest = inf_part(rest, infpart2, sizeof infpart2);
			if (rest)
				inf_part(rest, infpart3, sizeof infpart3);
		}
		if (infpart2[0] == '%')
			optflags5 |= 0x10;
	}
}

void TAVO_COMMAND::setup_K1369_11()
{
	sensorwidth = sensorheight = 512;
	replace_timinginfo(new_timinginfo_K1369_11v04E());
	exposuretiming = 1;
	synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
	range(AET, 0.001, 10, 1e-5);
	baseclock = 11000000;
	horzrule = vertrule = 2;
	// Both clips are set before the base, which therefore chooses exposure types 3 and 31.
	optflags1 |= OPTFLAGS1_CLIP_BY_READOUT_INTERNAL | OPTFLAGS1_CLIP_BY_READOUT_EXTERNAL;
	optflags2 |= OPTFLAGS2_SMD_PRIORITY;
	_setup_K1369_base(16, 16);
}

void TAVO_COMMAND::setup_K1369_12()
{
	const char *version = VER.get_text();
	const char *model = CAI_T.get_text();
	const auto is = [version](const char *v) { return tavo_versioncompare(version, v) == 0; };
	// 1.1A to 1.1Z (and their lower-case forms) are the 1.1 firmwares with the pulse trigger.
	const bool v11letter = version && strncmp(version, "1.1", 3) == 0 && atleast(version + 3, "A");
	// These firmwares get the pulse slots and also the wide "ATN" range. 0.90 and 0.91 fail the
	// "1.1" prefix test, so this flag is what gives them the pulse trigger.
	const bool early = is("1.1C") || is("0.90") || is("0.91");
	const bool cooled = matches(model, "K1369-12S-04L157");
	sensorwidth = sensorheight = 512;
	replace_timinginfo(new_timinginfo_K1369_12());
	exposuretiming = 1;
	synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
	if (atleast(version, "1.2D") || v11letter || early) {
		synccmd_extpulse = &SYNCCMD_EXTPULSE;
		synccmd_softpulse = &SYNCCMD_SOFTPULSE;
	}
	range(AET, 0.001, 10, 1e-5);
	if (early)
		range(ATN, 1, 16777215, 1, 1);
	if (cooled) {
		letters(CSW, "FO");
		range(TMP, -150, 50, 0.2);
		readonly(TMP);
		// Unlike the EM-CCD models, where "TST" is read-only, this one model keeps a real range of
		// -80 to 0 in steps of 5, starting at -50.
		range(TST, -80, 0, 5, -50);
		queried(TST);
		cooler_scheme = 3;
	}
	baseclock = 11000000;
	horzrule = vertrule = 2;
	optflags1 |= OPTFLAGS1_CLIP_BY_READOUT_INTERNAL | OPTFLAGS1_NO_OVERLAP_EXTERNAL;
	optflags2 |= OPTFLAGS2_SMD_PRIORITY;
	optflags23 |= 0x01;
	_setup_K1369_base(16, 16);
	synccmd_cmdsoftlevel = nullptr;
	synccmd_cmdsoftedge = &SYNCCMD_SOFTEDGE;
}

namespace {

/* The slots of the K1369-13 description (and of the models described as it). */
void emccd_slots(TAVO_COMMAND &c)
{
	// Must come before the base: the external pulse and start slots add 'S' to "EMD" and to "AMD"
	// there, and the two rules shape the area.
	c.exposuretiming = 1;
	// Width is pinned to the full sensor, while the vertical rule 2 keeps sub-arrays in height and
	// with them the 'A' of "SMD".
	c.horzrule = 6;
	c.vertrule = 2;
	c.synccmd_cmdsoftedge = &SYNCCMD_SOFTEDGE;
	c.synccmd_cmdsoftpulse = &SYNCCMD_SOFTPULSE;
	c.synccmd_extpulse = &SYNCCMD_EXTPULSE;
	c.synccmd_extstart = &SYNCCMD_EXTSTART;
	c.synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
	c.synccmd_softpulse = &SYNCCMD_SOFTPULSE;
	c.synccmd_softstart = &SYNCCMD_SOFTSTART;
}

/* The model constants of the K1369-13 description before its base. */
void emccd_constants(TAVO_COMMAND &c, double clock, double period)
{
	c.bitsperchannel_list[0] = 16;
	c.baseclock = clock;
	c.suspendcapture_letter = 'S';
	c.delayedframe_count = 1;
	c.triggerblanking_default = 0.0015;
	c.calibrationtime = 0;
	// In seconds. get_calibrationtime answers it in capture mode 4 and calibrationtime in mode 2,
	// and on_firetrigger adds the answer to the recovery delay. A period of 5 thus holds the next
	// trigger back 5000 ms longer in mode 4.
	c.calibration_period = period;
	c.optflags1 |= OPTFLAGS1_CLIP_BY_READOUT_INTERNAL | OPTFLAGS1_NO_OVERLAP_EXTERNAL;
	c.optflags2 |= 0x80;
	c.cooler_scheme = textis(c.CAI_C, "W") ? 7 : 6;
}

/* After the base: sensor info read-only, the narrower lists, the scheme and ESC map. */
void emccd_after_base(TAVO_COMMAND &c, int variant, const char *escletters, const char *escmap)
{
	// Everything from here on corrects what the base has written, so calling this before the base
	// would lose the narrower "SPX" and "ESC", the removed "OMD" and "CEO", and the scheme
	// numbers.
	list(c.CAI_S, {12, 14, 16});
	readonly(c.CAI_S);
	readonly(c.CAI_B);
	only(c.SPX, {1, 2, 4});
	off(c.OMD);
	// Letters and ESC map belong together: the callers that offer 'B' pass a map with 'B' in it,
	// and the K1369-23, which does not, passes one without.
	only(c.ESC, escletters);
	off(c.CEO);
	range(c.ACN, 0, 10000, 1, 0);
	if (variant == 2) {
		letters(c.EMW, "NWP");
		readonly(c.EMW);
		changing(c.EMW);
		range(c.EML, 1, 3, 1, 3);
		letters(c.EMA, "FO");
		range(c.EMP, 0, 255, 1, 0);
		c.optflags24 |= 0x10;
		// need_to_reset_act_e_at_idle also requires "EMP" to be readable and non-zero, which is
		// why the flag is set beside that command.
		c.optflags3 |= OPTFLAGS3_RESET_ACT_E_AT_IDLE;
	}
	c.triggerscheme = 9;
	c.setup_escmap(escmap);
	c.readoutspeed_scheme = 5;
	// initial_setup copies a non-zero value to alu_type after the setup, so this number also
	// chooses the view's ALU type.
	c.imageop_scheme = 2;
	c.framebundle_scheme = 0;
	c.sensitivity_scheme[1] = 4;
}

} // namespace

void TAVO_COMMAND::setup_K1369_13(int variant)
{
	const char *version = VER.get_text();
	sensorwidth = sensorheight = 512;
	replace_timinginfo(new_timinginfo_K1369_13());
	emccd_slots(*this);
	// The 0 leaves "SHM" to the firmware test in emccd_commands; the true-or-false field keeps the
	// single output commands.
	emccd_commands(*this, {variant, "HMS", "MS", 0, 0.2, -80, -65, false, 4, 6300});
	protect(AET, 0.033);
	emccd_constants(*this, 11000000, 5);
	optflags23 |= 0x01;
	if (tavo_versioncompare(INF.get_text(), "2.2r010") < 0)
		optflags16 |= 0x01;
	// Firmware above 1.0 sets the bit by itself, while exactly 1.0 needs an "INF" revision of at
	// least A09 as well.
	const int v10 = tavo_versioncompare(version, "1.0");
	if (v10 > 0 || (v10 == 0 && atleast(INF.get_text(), "A09")))
		optflags24 |= 0x01;
	_setup_K1369_base(16, 16);
	emccd_after_base(*this, variant, "BMI", "IB-IBM--");
}

void TAVO_COMMAND::setup_K1369_23()
{
	sensorwidth = sensorheight = 512;
	replace_timinginfo(new_timinginfo_K1369_23());
	emccd_slots(*this);
	// The variant is fixed at 2, so this model has the image processing and EM warning commands
	// without a choice by the caller.
	emccd_commands(*this, {2, "UHS", "S", 5000, 0.1, -80, -65, true, 4, 6300});
	protect(AET, 0.033);
	emccd_constants(*this, 22000000, 5);
	optflags23 |= 0x01;
	optflags3 |= 0x01;
	optflags24 |= 0x01;
	_setup_K1369_base(16, 16);
	emccd_after_base(*this, 2, "MI", "IM-I-M--");
}

void TAVO_COMMAND::setup_K1369_14()
{
	const char *version = VER.get_text();
	const char *model = CAI_T.get_text();
	// The K1369-53 firmware numbers its "INF" revisions one higher; the model prefix is read without case.
	const bool prefix53 = model && strncasecmp(model, "K1369-53", 8) == 0;
	const bool is53 = matches(model, "K1369-53");
	sensorwidth = sensorheight = 1024;
	replace_timinginfo(atleast(version, "1.1") ? new_timinginfo_K1369_14() : new_timinginfo_K1369_14v10());
	emccd_slots(*this);
	// The calibration lists hold only the entry 1 here, against 1 to 4 on the K1369-13, and the
	// timeout is 20000 instead of 6300.
	emccd_commands(*this, {2, "HMS", "MS", 1000, 0.2, -70, -55, false, 1, 20000});
	protect(AET, 0.105);
	if (is53)
		AMD.use_AMD_E_on_idle();
	emccd_constants(*this, 11000000, 1);
	optflags23 |= 0x01;
	// An "INF" of 1.4r000 is below the limit on a K1369-53 and sets the bit; on the other models
	// it equals the limit and does not.
	if (tavo_versioncompare(INF.get_text(), prefix53 ? "1.4r001" : "1.4r000") < 0)
		optflags16 |= 0x01;
	optflags24 |= 0x01;
	stopcapture_wait = 0.01;
	if (is53) {
		optflags10 |= 0x01;
		// Survives the base, which writes support_apiver only with the "M" option and then with
		// the same 310.
		support_apiver = 310;
	}
	_setup_K1369_base(16, 16);
	emccd_after_base(*this, 2, "BMI", "IB-IBM--");
}

namespace {

/* The TDI EM-CCD models: what the K1369-14S and K1369-16 share. */
void emccd_tdi(TAVO_COMMAND &c, int hln, int hlnmax, int hlx, int tst_w, int tst_other, bool lists4, int shm_timeout)
{
	// Plays the part that emccd_slots, emccd_commands and emccd_constants have for the area
	// models, and like them must run before the base. It leaves calibration_period to the caller,
	// which sets it for its own sensor.
	const bool w = textis(c.CAI_C, "W");
	c.exposuretiming = 1;
	// With both rules at 1 the base gives no offset or size ranges and, without the "M" option, no
	// 'A' in "SMD".
	c.horzrule = c.vertrule = 1;
	c.synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
	c.synccmd_softpulse = &SYNCCMD_SOFTPULSE;
	c.synccmd_tdipulse = &SYNCCMD_TDIPULSE_K50289;
	// Together with the internal clip flag set below, this slot leads the base to exposure type 32
	// for both trigger sides and to sensor kind 23.
	c.synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_K50289;
	c.synccmd_tdi2pulse = &SYNCCMD_TDI2PULSE;
	c.synccmd_tdi2internal = &SYNCCMD_TDI2INTERNAL;
	c.synccmd_tdiextstart = &SYNCCMD_TDIEXTSTART;
	c.synccmd_tdi2extstart = &SYNCCMD_TDI2EXTSTART;

	range(c.AET, 1e-5, 7200, 1e-5);
	letters(c.TMD, "IES");
	// The lower limit is also the default: the K1369-16 passes 600 and 1200 and so starts at 600.
	range(c.HLN, hln, hlnmax, 1, hln);
	range(c.HLX, hlx, 110000, 1, hlx);
	range(c.TDN, 1, 10000, 1, 1);
	range(c.EMG, 0, 255, 1, 0);
	letters(c.EMC, "FO");
	range(c.CEG, 0, 5, 1, 1);
	clip(c.CEG);
	range(c.ATN, 1, 10000, 1, 1);
	if (w) {
		letters(c.CSW, "FOM");
		range(c.TST, -100, tst_w, 20, tst_w);
	} else {
		letters(c.FAN, "OF");
		letters(c.CSW, "OM");
		range(c.TST, -100, tst_other, 35, tst_other);
	}
	readonly(c.TST);
	letters(c.BGC, "FO");
	sendonly(c.BGS);
	letters(c.SHC, "FO");
	sendonly(c.SHS);
	for (cmd_long *l : {&c.BGD_long, &c.BGP_long, &c.SHD_long, &c.SHP_long}) {
		if (lists4)
			list(*l, {1, 2, 3, 4});
		else
			list(*l, {1});
	}
	for (cmd_long *l : {&c.BGD_long, &c.SHD_long}) {
		timeout(*l, 20000);
		alwayssend(*l);
		sendonly(*l);
	}
	range(c.BGO, 0, 10000, 1, 0);
	sendonly(c.SHM);
	timeout(c.SHM, shm_timeout);
	letters(c.OTP, "NP");
	range(c.OTD, 0, 10, 1e-5);
	range(c.OTW, 1e-5, 7200, 1e-5, 0.001);
	range(c.TMP, -100, 50, 0.2);
	readonly(c.TMP);

	c.bitsperchannel_list[0] = 16;
	c.baseclock = 11000000;
	c.support_apiver = 310;
	c.suspendcapture_letter = 'S';
	c.delayedframe_count = 1;
	c.linesensor_params[0] = 8;
	c.linesensor_params[1] = 65536;
	c.linesensor_params[2] = 8;
	c.triggerblanking_default = 0.0015;
	c.calibrationtime = 0;
	c.optflags1 |= OPTFLAGS1_CLIP_BY_READOUT_INTERNAL | OPTFLAGS1_NO_OVERLAP_EXTERNAL;
	c.optflags2 |= 0x80;
	c.optflags24 |= 0x01;
	c.cooler_scheme = w ? 7 : 6;
}

/* After the base of the TDI EM-CCD models. */
void emccd_tdi_after_base(TAVO_COMMAND &c)
{
	// "EMD" is fixed at 'E' below, so the external level slot is emptied and both edge slots
	// change to their _NOEMD forms.
	c.synccmd_extlevel = nullptr;
	c.synccmd_extedge = &SYNCCMD_EXTEDGE_NOEMD;
	c.synccmd_softedge = &SYNCCMD_SOFTEDGE_NOEMD;
	c.triggerscheme = 9;
	c.setup_escmap("IB-IBM--");
	only(c.EMD, "E");
	// The value is set to the one letter left before the command becomes read-only.
	c.EMD.set_value('E');
	readonly(c.EMD);
	only(c.SPX, {1, 2, 4});
	off(c.OMD);
	only(c.ESC, "BMI");
	off(c.CEO);
	range(c.EML, 1, 3, 1, 3);
	letters(c.EMA, "FO");
	range(c.EMP, 0, 255, 1, 0);
	range(c.ACN, 0, 10000, 1, 0);
	c.optflags15 |= 0x01;
	c.optflags24 |= 0x10;
	c.optflags3 |= OPTFLAGS3_RESET_ACT_E_AT_IDLE;
	c.readoutspeed_scheme = 0;
	c.imageop_scheme = 2;
	c.framebundle_scheme = 0;
	c.sensitivity_scheme[1] = 4;
}

} // namespace

void TAVO_COMMAND::setup_K1369_14S()
{
	sensorwidth = sensorheight = 1024;
	replace_timinginfo(new_timinginfo_K1369_14S());
	emccd_tdi(*this, 1111, 2200, 2200, -70, -55, false, 20000);
	pixelwidth = pixelheight = 1.3e-5;
	// Seconds, for capture mode 4 only: on_firetrigger then adds 20000 ms to the recovery delay,
	// four times that of the K1369-16.
	calibration_period = 20;
	_setup_K1369_base(16, 16);
	emccd_tdi_after_base(*this);
}

void TAVO_COMMAND::setup_K1369_16()
{
	sensorwidth = sensorheight = 512;
	replace_timinginfo(new_timinginfo_K1369_16());
	emccd_tdi(*this, 600, 1200, 1157, -80, -65, true, 5000);
	pixelwidth = pixelheight = 1.6e-5;
	calibration_period = 5;
	_setup_K1369_base(16, 16);
	emccd_tdi_after_base(*this);
}

// Takes the slots of the K1369-13 but lists its commands itself, because it has none of the
// background and shading calibration commands that emccd_commands would add. The corrections after
// the base are likewise its own.
void TAVO_COMMAND::setup_K1369_15S()
{
	const bool w = textis(CAI_C, "W");
	sensorwidth = sensorheight = 128;
	replace_timinginfo(new_timinginfo_K1369_15S());
	// Rules 6 and 2 on a sensor of 128 by 128 pin the width to 128 and allow vertical offsets 0 to
	// 112 in steps of 16.
	emccd_slots(*this);
	range(AET, 1e-5, 7200, 1e-5);
	range(EMG, 0, 255, 1, 0);
	range(CEG, 0, 5, 1, 1);
	clip(CEG);
	range(CEG2, 1, 5, 1, 1);
	range(ATN, 1, 10000, 1, 1);
	if (w) {
		letters(CSW, "FOM");
		range(TST, -100, -80, 20, -80);
	} else {
		letters(FAN, "OF");
		letters(CSW, "OM");
		range(TST, -100, -65, 35, -65);
	}
	readonly(TST);
	letters(OTP, "NP");
	range(OTD, 0, 10, 1e-5);
	range(OTW, 1e-5, 7200, 1e-5, 0.001);
	range(TMP, -100, 50, 0.2);
	readonly(TMP);
	bitsperchannel_list[0] = 16;
	baseclock = 22000000;
	suspendcapture_letter = 'S';
	delayedframe_count = 1;
	triggerblanking_default = 0.0015;
	stopcapture_wait = 0.01;
	optflags1 |= OPTFLAGS1_CLIP_BY_READOUT_INTERNAL | OPTFLAGS1_NO_OVERLAP_EXTERNAL;
	optflags2 |= 0x80;
	optflags23 |= 0x01;
	cooler_scheme = w ? 7 : 6;
	_setup_K1369_base(16, 16);

	list(CAI_S, {12, 14, 16});
	readonly(CAI_S);
	readonly(CAI_B);
	only(SPX, {1, 2, 4});
	off(OMD);
	only(ESC, "BMI");
	off(CEO);
	range(ACN, 0, 10000, 1, 0);
	triggerscheme = 9;
	setup_escmap("IB-IBM--");
	readoutspeed_scheme = 0;
	// A 0 is not copied by initial_setup, so alu_type keeps the value it had.
	imageop_scheme = 0;
	framebundle_scheme = 0;
}

// Does not call _setup_K1369_base, so the letters, schemes and sensor kind this model needs are
// written here, and a change to the base does not reach it.
void TAVO_COMMAND::setup_K1369_54()
{
	sensorwidth = sensorheight = 512;
	replace_timinginfo(new_timinginfo_K1369_54());
	triggerscheme = 2;
	exposuretype_internal = exposuretype_external = 2;
	exposuretiming = 1;
	horzrule = vertrule = 1;
	// "AMD" offers only 'N' below, so the edge and level slots are emptied to match.
	synccmd_extedge = nullptr;
	synccmd_extlevel = nullptr;
	synccmd_softedge = nullptr;

	range(AET, 1e-5, 7200, 1e-5);
	AET.set_decimal_fraction_unit(-5);
	letters(AMD, "N");
	range(EMG, 0, 1023, 1, 0);
	letters(ACT, "SI");
	alwayssend(ACT);
	letters(LIX, "F");
	letters(ASL, "G");
	// "ASL", "SSP" and "SMD" have one letter each, and their value is set to it at once.
	ASL.set_value('G');
	letters(SSP, "U");
	queried(SSP);
	SSP.set_value('U');
	letters(SMD, "N");
	SMD.set_value('N');
	letters(FAN, "OF");
	letters(CSW, "OM");
	range(TST, -100, -65, 35, -65);
	readonly(TST);

	bitsperchannel_list[0] = 16;
	baseclock = 22000000;
	suspendcapture_letter = 'S';
	sensorkind = 1;
	sensitivity_scheme[0] = 2;
	sensitivity_scheme[1] = 3;
	grabber_mask = 1024;
	capture_scheme = 2;
	capturestart_scheme = 1;
	cooler_scheme = 6;
	// Does not alter the exposure types: without the base nothing derives them from the clip
	// flags, and both stay at the 2 set above.
	optflags1 |= OPTFLAGS1_CLIP_BY_READOUT_INTERNAL;
	optflags4 |= 0x10;
}

void TAVO_COMMAND::setup_K1369_90()
{
	// A placeholder model: the command set keeps what its constructor built.
}
