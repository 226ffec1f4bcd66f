/*
 * Setups of the K50289 line and TDI cameras up to the K50289-801: the
 * K50289-201 with its size from the camera, the line-camera base of the
 * 504 to 518 models with their line timing constants, and the TDI models.
 */
#include "TAVOCMD.h"

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

// Fills the command object for line and TDI cameras, each setup naming its sensor size, timing
// object, sync slots, accepted command values and scheme numbers. Small helpers write the parts
// several models share, this one the first three line-sensor parameters. Two larger bases,
// _setup_K50289_Garvelle_base and tdi401, carry whole model groups: the caller sets the size
// first, calls the base, then overrides what differs. Firmware version and model text decide which
// calibration commands and buffer flags are added.
void linesensor(TAVO_COMMAND &c)
{
	c.linesensor_params[0] = 8;
	c.linesensor_params[1] = 65536;
	c.linesensor_params[2] = 8;
}

/* The TDI slots of the K50289 cameras: internal, pulse and the internal frame. */
void tdi_slots(TAVO_COMMAND &c)
{
	// Writes these three slots and no others; callers clear the edge and level slots they don't
	// want themselves.
	c.synccmd_internal = &SYNCCMD_INTERNAL;
	c.synccmd_tdipulse = &SYNCCMD_TDIPULSE_K50289;
	c.synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_K50289;
}

// Either text may match. ORG is looked at only when it is readable, and a readable ORG that fails
// to match still falls through to CAI_T.
bool org_or_model(const TAVO_COMMAND &c, const char *pattern)
{
	return (c.ORG.is_readable() && matches(c.ORG.get_text(), pattern)) || matches(c.CAI_T.get_text(), pattern);
}

} // namespace

// Code 81 is a fixed-size variant with its own SFD letters, HLN minimum and system_scheme. For
// other codes the members sensorwidth and sensorheight are also input, so a size left over from
// before the call is kept.
void TAVO_COMMAND::setup_K50289_201(CAMERAMODEL code)
{
	const char *version = VER.get_text();
	if (code == 81) {
		sensorwidth = 2048;
		sensorheight = 128;
	} else {
		// The size the view stored, else the camera's own, else the usual sensor.
		if (sensorwidth == 0 && CAI_H.is_readable())
			sensorwidth = CAI_H.get_value();
		if (sensorheight == 0 && CAI_V.is_readable())
			sensorheight = CAI_V.get_value();
		// The fallback replaces both numbers as a pair: a stored width of 1024 with no height from
		// either source becomes 2048 x 128, not 1024 x 128.
		if (sensorwidth == 0 || sensorheight == 0) {
			sensorwidth = 2048;
			sensorheight = 128;
		}
	}
	replace_timinginfo(new_timinginfo_K50289_201());
	triggerscheme = 10;
	exposuretype_internal = 15;
	exposuretype_external = 1;
	exposuretiming = 3;
	tdi_slots(*this);
	setup_escmap("IB-IB---");

	letters(AMD, "TN");
	letters(TMD, "IE");
	letters(ATP, "NP");
	letters(ESC, "BI");
	list(ADS, {8, 12});
	letters(TRD, "FR");
	range(FBL, 2, 256, 1, 16);
	if (code == 81)
		letters(SFD, "FO");
	letters(SMD, "N");
	// SMD has the one letter N, so its value is set first and then locked.
	SMD.set_value('N');
	readonly(SMD);
	range(CEG, 0, 15, 1, 0);
	// The shortest line depends on the variant: 3300 for code 81, 600 for K50289-501 or version
	// 1.02 and up, 1000 for the rest. The minimum is also the default in each case.
	if (code == 81)
		range(HLN, 3300, 65535, 1, 3300);
	else if (matches(CAI_T.get_text(), "K50289-501") || atleast(version, "1.02"))
		range(HLN, 600, 65535, 1, 600);
	else
		range(HLN, 1000, 65535, 1, 1000);

	bitsperchannel_list[0] = 12;
	baseclock = 30000000;
	sensorkind = 1;
	horzrule = vertrule = 1;
	grabber_mask = 196608;
	triggerblanking_default = 0.001;
	support_apiver = 310;
	linesensor(*this);
	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 1;
	if (code == 81)
		system_scheme = 2;
	// Or-ed in, so bits that are already set in the word survive.
	optflags15 |= 0x40;
}

// Needs three things from the caller first: sensorheight for the SVO and SVW ranges,
// bitsperchannel_list[0] for the ADS list, and the HLN range that is clipped here. It sets
// baseclock itself, so any timing worked out from the clock has to come after the call.
void TAVO_COMMAND::_setup_K50289_Garvelle_base()
{
	replace_timinginfo(new_timinginfo_K50289_504());
	triggerscheme = 10;
	exposuretype_internal = 16;
	exposuretype_external = 1;
	exposuretiming = 4;
	synccmd_internal = &SYNCCMD_INTERNAL;
	// These slots are cleared because the models on this base take their triggers through the TDI
	// and line slots set below.
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = synccmd_softlevel = nullptr;
	synccmd_softpulse = synccmd_softstart = synccmd_softpivedge = synccmd_softpivpulse = nullptr;
	synccmd_tdipulse = &SYNCCMD_TDIPULSE_K50289;
	synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_K50289;
	synccmd_linepulse = &SYNCCMD_LINEPULSE_K50289_504;
	synccmd_lineinternal = &SYNCCMD_LINEINTERNAL_K50289_504;
	setup_escmap("-I-IB---");

	// Works on the range the caller gave HLN, which is why each of the four models sets it before
	// the call.
	clip(HLN);
	HLN.set_remainder(1, 2);
	letters(AMD, "TN");
	AMD.resend_AMD_T();
	addgroups(AMD, 0x2, 0x2);
	letters(TMD, "EI");
	letters(ATP, "NP");
	letters(ESC, "IB");
	// Offers the single depth the caller stored, 16 for the 504 group and 12 for the 510, 515 and
	// 518.
	list(ADS, {bitsperchannel_list[0]});
	sendonly(ADS);
	range(FBL, 2, 255, 1, 16);
	range(AET, 5e-5, 1, 5e-5);
	letters(SMD, "SNA");
	list(SPX, {1, 2});
	// With 128 lines the offset runs from 0 to 127. A sensor of one line leaves 0 as the sole
	// offset, hence the step of 0.
	range(SVO, 0, sensorheight - 1, sensorheight == 1 ? 0 : 1, 0);
	queried(SVO);
	range(SVW, 1, sensorheight, 1, sensorheight);
	queried(SVW);
	range(CEG_A, 0, 15, 1, 0);
	range(CEG_B, 0, 15, 1, 0);

	// The 504 and 510 setups divide by this value after the call; the 518 replaces it with
	// 10000000.
	baseclock = 5000000;
	pixelwidth = pixelheight = 1.2e-5;
	sensorkind = 12;
	horzrule = 1;
	vertrule = 7;
	triggersource = 3;
	imageinfo_rule = 2;
	triggerblanking_default = 0;
	support_apiver = 310;
	linesensor(*this);
	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 1;
	optflags2 |= OPTFLAGS2_SMD_A_NOT_SUBARRAY;
	optflags4 |= 0x40;
	optflags5 |= 0x04;
}

// The first two line timing constants are the same for the whole group, while the later ones
// depend on the model text. linetiming[4] is written for K50289-512 alone and otherwise keeps its
// earlier value.
void TAVO_COMMAND::setup_K50289_504()
{
	const char *model = CAI_T.get_text();
	sensorwidth = 4096;
	sensorheight = 128;
	bitsperchannel_list[0] = 16;
	grabber_mask = 1280;
	linetiming[0] = 546;
	linetiming[1] = 539;
	range(HLN, 575, 65535, 1, 575);
	_setup_K50289_Garvelle_base();
	if (matches(model, "K50289-512")) {
		linetiming[4] = 1.4;
		linetiming[2] = 5.76e-7;
		// Written as 3.0 so that the division is done in floating point; 3 / 7000000 in integers
		// would be 0. The result is about 4.29e-7.
		linetiming[3] = 3.0 / 7000000;
	} else if (matches(model, "K50289-513") || matches(model, "K50289-509F")) {
		linetiming[2] = 5.76e-7;
		linetiming[3] = 3.0 / 7000000;
	} else {
		linetiming[2] = 8.96e-7;
		// Uses the clock of 5000000 set by the base, which gives 6e-7; moved above the base call
		// it would use whatever clock was there before.
		linetiming[3] = 3 / baseclock;
	}
}

void TAVO_COMMAND::setup_K50289_510()
{
	sensorwidth = 4096;
	sensorheight = 64;
	bitsperchannel_list[0] = 12;
	grabber_mask = 8192;
	linetiming[0] = 579;
	linetiming[1] = 284.5;
	range(HLN, 319, 65535, 1, 319);
	_setup_K50289_Garvelle_base();
	linetiming[2] = 7.97e-7;
	// With the clock of 5000000 from the base this is 5 / 10000000, or 5e-7.
	linetiming[3] = 5 / (2 * baseclock);
}

void TAVO_COMMAND::setup_K50289_515()
{
	sensorwidth = 4096;
	sensorheight = 64;
	bitsperchannel_list[0] = 12;
	grabber_mask = 8192;
	linetiming[0] = 579;
	linetiming[1] = 286.5;
	range(HLN, 300, 65535, 1, 300);
	_setup_K50289_Garvelle_base();
	linetiming[2] = 5.3e-7;
	// Given as a plain number, so unlike in the 510 setup it does not follow the base clock.
	linetiming[3] = 6.6e-7;
}

// Takes the base and then removes or replaces much of it: ADS, FBL and SPX go off, AET gets a new
// range, the clock doubles and the two line slots are cleared. All of this has to stay below the
// base call. From version 2.1 the calibration commands come in as well.
void TAVO_COMMAND::setup_K50289_518()
{
	const bool v21 = atleast(VER.get_text(), "2.1");
	sensorwidth = 6400;
	sensorheight = 64;
	bitsperchannel_list[0] = 12;
	grabber_mask = 8192;
	linetiming[0] = 250;
	linetiming[1] = 250;
	range(HLN, 219, 65535, 1, 219);
	_setup_K50289_Garvelle_base();
	off(ADS);
	range(AET, 0.005, 10, 1e-6, 0.02);
	off(FBL);
	off(SPX);
	// Narrows the "SNA" list from the base by dropping S.
	only(SMD, "NA");
	letters(TRD, "FR");
	// The two taps' gains are the same command on two ports.
	CEG_A.set_suffix("/1");
	CEG_B.set_suffix("/2");
	range(CEG_A, 0, 15, 1, 0);
	range(CEG_B, 0, 15, 1, 0);
	letters(ACT, "SI");
	alwayssend(ACT);
	// Gives the commands for calibration from version 2.1; the second v21 block below sets the
	// image operation, correction rule and buffer size that go with them. Keep the two conditions
	// the same.
	if (v21) {
		letters(BGC, "OF");
		range(BGO, 0, 1000, 1, 100);
		sendonly(BGS);
		sendonly(BGD);
		timeout(BGD, 4500);
		alwayssend(BGD);
		readwrite(BGP);
		timeout(BGP, 3500);
		letters(SHC, "OF");
		sendonly(SHS);
		list(SHM_long, {1, 2});
		sendonly(SHD);
		timeout(SHD, 4500);
		alwayssend(SHD);
		readwrite(SHP);
		timeout(SHP, 3500);
	}
	baseclock = 10000000;
	capture_scheme = 10;
	capturestart_scheme = 1;
	if (v21) {
		optflags24 |= 0x01;
		imageop_scheme = 4;
		correction_rule = 1;
		optflags18 |= 0x10;
		tempbuffer_lines = 256;
	}
	// The base filled both slots, so they are emptied here to keep this model from using the 504
	// line commands.
	synccmd_linepulse = nullptr;
	synccmd_lineinternal = nullptr;
}

void TAVO_COMMAND::setup_K50289_520()
{
	const bool v210 = atleast(VER.get_text(), "2.10");
	sensorwidth = 1024;
	sensorheight = 128;
	replace_timinginfo(new_timinginfo_K50289_520());
	triggerscheme = 10;
	exposuretype_internal = 15;
	exposuretype_external = 1;
	exposuretiming = 3;
	tdi_slots(*this);
	// Follows tdi_slots, which leaves these four untouched.
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = synccmd_softlevel = nullptr;
	setup_escmap("IB-IB---");

	letters(AMD, "TN");
	letters(TMD, "IE");
	// Counts in threes from 600; the top value fits the grid, as 65535 - 600 = 64935 is 3 x 21645.
	range(HLN, 600, 65535, 3, 600);
	range(FBL, 2, 255, 1, 16);
	letters(ATP, "NP");
	letters(ESC, "BI");
	range(CEG, 0, 15, 1, 0);
	letters(SMD, "N");
	SMD.set_value('N');
	readonly(SMD);
	// Older firmware gets no background or TMH commands, and the matching image operation is set
	// under the same condition at the end.
	if (v210) {
		letters(BGC, "FO");
		sendonly(BGS);
		range(BGO, 0, 1000, 1, 100);
		range(TMH, -50, 100, 0.1);
		readonly(TMH);
		TMH.add_textbits(COMMAND_TEXT_QUESTIONREPLY);
	}

	bitsperchannel_list[0] = 12;
	baseclock = 30000000;
	sensorkind = 1;
	horzrule = vertrule = 1;
	triggerblanking_default = 0.001;
	grabber_mask = 8192;
	support_apiver = 310;
	linesensor(*this);
	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 1;
	if (v210) {
		optflags24 |= 0x01;
		imageop_scheme = 3;
	}
}

void TAVO_COMMAND::setup_K50289_701()
{
	const char *version = VER.get_text();
	// Strictly above 1.00, so a camera reporting exactly 1.00 counts as not calibrating.
	const bool calibrating = tavo_versioncompare(version, "1.00") > 0;
	sensorwidth = 4096;
	sensorheight = 128;
	replace_timinginfo(new_timinginfo_K50289_401());
	triggerscheme = 10;
	exposuretype_internal = 17;
	exposuretype_external = 1;
	exposuretiming = 3;
	tdi_slots(*this);
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = nullptr;
	synccmd_tdisoftstart = nullptr;
	// Set to null for versions below 1.11 rather than left alone, so no earlier value can remain
	// in the slot.
	synccmd_tdiextstart = atleast(version, "1.11") ? &SYNCCMD_TDIEXTSTART : nullptr;
	setup_escmap("IM-I-M--");

	letters(AMD, "TN");
	letters(TMD, "IES");
	range(SHT, 256, 50200, 1, 256);
	range(HLN, 300, 65646, 1, 300);
	clip(HLN);
	letters(ESC, "MI");
	letters(ATP, "NP");
	range(TDN, 1, 65535, 1, 1);
	texts(TRD_list, {"F", "R", "M", "C2", "C3"});
	list(SPX, {1, 2});
	const bool eightbit = org_or_model(*this, "K50289-701A");
	// The list holds one depth, so exactly one of the two grabber tests below succeeds: 1048576
	// for the 701A, 2228224 for the others.
	list(ADS, {eightbit ? 8 : 12});
	letters(ACT, "SI");
	alwayssend(ACT);
	letters(LIX, "FO");
	list(FSN, {1, 3, 7, 15});
	letters(SMD, "NS");
	range(CEG, 0, 15, 1, 0);
	if (calibrating) {
		letters(BGC, "FO");
		sendonly(BGS);
		range(BGO, 0, 1000, 1, 0);
		letters(SHC, "FO");
		sendonly(SHM);
		timeout(SHM, 4000);
		sendonly(SHS);
	}
	// The grabbers follow the output depth the camera offers (before the #2 unit turns it off).
	grabber_mask = 0;
	if (ADS.is_support(8))
		grabber_mask |= 1048576;
	if (ADS.is_support(12))
		grabber_mask |= 2228224;
	if (matches(CAI_T.get_text(), "K50289-701B#2")) {
		off(ADS);
		off(SSP);
		off(CAI_I);
	}

	bitsperchannel_list[0] = 12;
	baseclock = 30000000;
	sensorkind = 25;
	horzrule = vertrule = 1;
	support_apiver = 310;
	linesensor(*this);
	// linesensor() fills entries 0 to 2; this fourth one is particular to this model.
	linesensor_params[3] = 512;
	synctiming_value = 1;
	// Needs baseclock set above it: 300 / 30000000 is 1e-5, the time of the shortest HLN of 300.
	triggerblanking_default = 300 / baseclock;
	readoutspeed_scheme = 0;
	capture_scheme = 7;
	capturestart_scheme = 1;
	system_scheme = 2;
	// Version 1.05 lands in the inner else and gets flag 0x01 with no buffer size set, 1.11 gets
	// 0x04 and 256 lines, and 1.00 skips calibration and gets the correction rule instead.
	if (calibrating) {
		imageop_scheme = 3;
		calibrationtime = 0;
		calibration_period = 4;
		if (atleast(version, "1.11")) {
			optflags13 |= 0x04;
			tempbuffer_lines = 256;
		} else {
			optflags13 |= 0x01;
		}
	} else {
		correction_rule = 1;
	}
	optflags9 |= 0x01;
	optflags15 |= 0x40;
	optflags24 |= 0x01;
}

namespace {

/* What the K50289-401, -801 and -527 TDI cameras share; full: the later-firmware commands. */
void tdi401(TAVO_COMMAND &c, bool v20, bool extstart)
{
	// Callers set the size and timing object first and add SPX or SVB afterwards. sensorkind,
	// cameraoutput_word and bgshp_rule written here are starting values that some callers replace.
	c.triggerscheme = 10;
	c.exposuretype_internal = 17;
	c.exposuretype_external = 8;
	c.exposuretiming = 3;
	tdi_slots(c);
	// Without extstart the slot is left as it was, not cleared.
	if (extstart)
		c.synccmd_tdiextstart = &SYNCCMD_TDIEXTSTART;
	c.synccmd_extedge = c.synccmd_extlevel = c.synccmd_softedge = nullptr;
	c.setup_escmap("IM-I-M--");

	letters(c.AMD, "TN");
	letters(c.TMD, "IES");
	range(c.SHT, 256, 50200, 1, 256);
	range(c.HLN, 600, 65646, 1, 600);
	// Clips the range set on the line before, so the two stay in this order.
	clip(c.HLN);
	letters(c.ESC, "MI");
	letters(c.ATP, "NP");
	range(c.TDN, 1, 65535, 1, 1);
	texts(c.TRD_list, {"F", "R", "M", "C2", "C3"});
	if (v20)
		list(c.ADS, {8, 12});
	letters(c.SMD, "NS");
	range(c.CEG, 0, 15, 1, 0);
	letters(c.BGC, "FO");
	sendonly(c.BGS);
	range(c.BGO, 0, 1000, 1, 0);
	letters(c.SHC, "FO");
	sendonly(c.SHM);
	sendonly(c.SHS);
	if (v20) {
		// The four commands accept the numbers 1 to 8. Of these, the two D commands are also made
		// send-only, are sent even when unchanged and get a longer wait of 6300.
		for (cmd_long *l : {&c.BGD_long, &c.BGP_long, &c.SHD_long, &c.SHP_long})
			list(*l, {1, 2, 3, 4, 5, 6, 7, 8});
		for (cmd_long *l : {&c.BGD_long, &c.SHD_long}) {
			timeout(*l, 6300);
			alwayssend(*l);
			sendonly(*l);
		}
	}

	c.bitsperchannel_list[0] = 12;
	c.pixelwidth = c.pixelheight = 1.2e-5;
	c.baseclock = 30000000;
	c.sensorkind = 24;
	c.horzrule = c.vertrule = 1;
	c.grabber_mask = 12288;
	c.support_apiver = 310;
	linesensor(c);
	// With the clock from above this is 600 / 30000000 = 2e-5, the time of the shortest HLN of
	// 600.
	c.triggerblanking_default = 600 / c.baseclock;
	c.cameraoutput_word = 102400000;
	c.initialize_divisor = 2;
	c.correction_rule = 1;
	c.readoutspeed_scheme = 0;
	c.capture_scheme = 6;
	c.capturestart_scheme = 1;
	c.imageop_scheme = 3;
	c.optflags9 |= 0x01;
	c.optflags15 |= 0x40;
	c.optflags18 |= 0x10;
	c.optflags24 |= 0x01;
	if (v20)
		c.bgshp_rule = 1;
}

/* The firmware-2.20 and 2.30 steps of the TDI cameras. */
void tdi401_buffer(TAVO_COMMAND &c, const char *version)
{
	// The two tests overlap on purpose of range: version 2.10 gets 0x01 and 0x02, 2.25 gets 0x04
	// and 0x02 with the 256-line buffer, and 2.30 gets 0x04 with the buffer alone.
	if (atleast(version, "2.20")) {
		c.optflags13 |= 0x04;
		c.tempbuffer_lines = 256;
	} else {
		c.optflags13 |= 0x01;
	}
	if (below(version, "2.30"))
		c.optflags13 |= 0x02;
}

} // namespace

void TAVO_COMMAND::setup_K50289_401(CAMERAMODEL)
{
	const char *version = VER.get_text();
	sensorwidth = 2048;
	sensorheight = 128;
	replace_timinginfo(new_timinginfo_K50289_401());
	// The firmware version decides only the v20 part here; the external start is given to all
	// versions.
	tdi401(*this, atleast(version, "2.0"), true);
	list(SPX, {1, 2});
	tdi401_buffer(*this, version);
}

// Does not read the camera's version: it passes true for the later commands and the fixed text
// "2.30" for the buffer step, so it gets flag 0x04 and 256 lines.
void TAVO_COMMAND::setup_K50289_801(CAMERAMODEL)
{
	sensorwidth = 2048;
	sensorheight = 128;
	replace_timinginfo(new_timinginfo_K50289_401());
	tdi401(*this, true, true);
	list(SPX, {1, 2, 4});
	tdi401_buffer(*this, "2.30");
	// Replaces the 24 that tdi401 stored, so it has to come after that call.
	sensorkind = 26;
}

void TAVO_COMMAND::setup_K50289_527()
{
	sensorwidth = 2048;
	sensorheight = 128;
	replace_timinginfo(new_timinginfo_K50289_401());
	tdi401(*this, true, true);
	list(SVB, {1, 2, 4, 8});
	only(SMD, "NB");
	tdi401_buffer(*this, "2.30");
	sensorkind = 28;
	// tdi401 set 102400000 and, because v20 is true, a bgshp_rule of 1; both go back to 0 for this
	// model.
	cameraoutput_word = 0;
	bgshp_rule = 0;
}

// Builds its own setup instead of using tdi401, with line slots in place of the TDI ones. Version
// 0.90a splits it in three places, the trigger slots, the command ranges and the line interval,
// and these belong together.
void TAVO_COMMAND::setup_K50289_401v090()
{
	const bool v090a = atleast(VER.get_text(), "0.90a");
	sensorwidth = 2048;
	sensorheight = 128;
	replace_timinginfo(new_timinginfo_K50289_401v090());
	triggerscheme = 10;
	exposuretype_internal = exposuretype_external = 18;
	exposuretiming = 3;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_lineinternal = &SYNCCMD_LINEINTERNAL;
	synccmd_extlevel = synccmd_softedge = nullptr;
	// From 0.90a the pulse slots are used and the edge slots are emptied; before that the edge
	// slots are filled and the pulse slots are left alone.
	if (v090a) {
		synccmd_extedge = nullptr;
		synccmd_lineedge = nullptr;
		synccmd_extpulse = &SYNCCMD_EXTPULSE_NOEMD;
		synccmd_linepulse = &SYNCCMD_LINEPULSE_NOEMD;
	} else {
		synccmd_extedge = &SYNCCMD_EXTEDGE_NOEMD;
		synccmd_lineedge = &SYNCCMD_LINEEDGE;
	}
	setup_escmap("IM-I-M--");

	if (v090a) {
		letters(AMD, "NE");
		range(SHT, 128, 25000, 1, 128);
		range(EST, 1, 100000, 1, 1);
		range(HLN, 0, 65535, 1, 0);
		range(SVB, 20, 128, 1, 20);
	} else {
		letters(AMD, "NEI");
		range(SHT, 256, 50200, 1, 256);
		range(EST, 1, 100000, 1, 1);
		range(HLN, 3000, 65535, 1, 3000);
		range(SVB, 1, 128, 1, 128);
	}
	letters(ESC, "M");
	letters(ATP, "NP");
	letters(SMD, "BN");
	range(CEG, 0, 15, 1, 0);
	letters(BGC, "FO");
	sendonly(BGS);
	letters(SHC, "FO");
	sendonly(SHM);
	sendonly(SHS);

	bitsperchannel_list[0] = 12;
	pixelwidth = pixelheight = 1.2e-5;
	baseclock = 30000000;
	sensorkind = 22;
	horzrule = vertrule = 1;
	grabber_mask = 12288;
	support_apiver = 310;
	linesensor(*this);
	triggerblanking_default = 0.0012;
	internallinerate = 1;
	lineinterval_unit = 1e-6;
	readoutspeed_scheme = 0;
	capture_scheme = 6;
	capturestart_scheme = 1;
	imageop_scheme = 3;
	optflags24 |= 0x01 | 0x02;
	// The offset goes with the rule flag, so older firmware gets neither.
	if (v090a) {
		optflags25 |= OPTFLAGS25_LINEINTERVAL_RULE;
		lineinterval_offset = 1.9e-5;
	}
}

// Close to the 0.90 setup in its slots and commands, but it fills the second pair of line slots,
// lineedge2 and lineinternal2. The pattern for the model has no wildcard, and the calibration
// commands depend on it.
void TAVO_COMMAND::setup_K50289_506()
{
	const bool m506 = matches(CAI_T.get_text(), "K50289-506");
	sensorwidth = 2048;
	sensorheight = 81;
	replace_timinginfo(new_timinginfo_K50289_506());
	triggerscheme = 10;
	exposuretype_internal = exposuretype_external = 19;
	exposuretiming = 3;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = &SYNCCMD_EXTEDGE_NOEMD;
	synccmd_extpoint = &SYNCCMD_EXTPOINT;
	synccmd_lineedge2 = &SYNCCMD_LINEEDGE;
	synccmd_lineinternal2 = &SYNCCMD_LINEINTERNAL;
	synccmd_extlevel = synccmd_softedge = nullptr;
	setup_escmap("IM-I-M--");

	letters(AMD, "NEI");
	range(SHT, 0, 50200, 1, 256);
	range(EST, 1, 100000, 1, 1);
	range(HLN, 3000, 65535, 1, 3000);
	// The upper limit and default are the full sensor height of 81 set above, so a new height has
	// to be changed here too.
	range(SVB, 1, 81, 1, 81);
	letters(ESC, "M");
	letters(ATP, "NP");
	letters(LIX, "FO");
	letters(SMD, "NB");
	range(CEG, 0, 15, 1, 0);
	if (m506) {
		letters(BGC, "FO");
		sendonly(BGS);
		letters(SHC, "FO");
		sendonly(SHM);
		sendonly(SHS);
	}

	bitsperchannel_list[0] = 12;
	pixelwidth = pixelheight = 1.2e-5;
	baseclock = 30000000;
	sensorkind = 21;
	horzrule = vertrule = 1;
	grabber_mask = 12288;
	support_apiver = 310;
	linesensor(*this);
	triggerblanking_default = 0.0012;
	internallinerate = 1;
	lineinterval_unit = 1e-6;
	exposureindex_rule = 1;
	systemvalue = 1;
	readoutspeed_scheme = 0;
	capture_scheme = 6;
	capturestart_scheme = 1;
	system_scheme = 2;
	optflags24 |= 0x02;
	// Goes with the first m506 block: the image operation is chosen only where the background and
	// shading commands exist.
	if (m506) {
		optflags24 |= 0x01;
		imageop_scheme = 3;
	}
}

namespace {

/* The calibration commands of the later line cameras, with their reply time-out. */
void calibration8(TAVO_COMMAND &c, int ms)
{
	// All four commands get the numbers 1 to 8, but the reply time-out applies to the two D
	// commands alone, which are also send-only.
	for (cmd_long *l : {&c.BGP_long, &c.BGD_long, &c.SHP_long, &c.SHD_long})
		list(*l, {1, 2, 3, 4, 5, 6, 7, 8});
	for (cmd_long *l : {&c.BGD_long, &c.SHD_long}) {
		timeout(*l, ms);
		alwayssend(*l);
		sendonly(*l);
	}
}

} // namespace

void TAVO_COMMAND::setup_K50289_528()
{
	sensorwidth = 768;
	sensorheight = 256;
	replace_timinginfo(new_timinginfo_K50289_528());
	triggerscheme = 10;
	exposuretype_internal = 20;
	exposuretype_external = 8;
	exposuretiming = 3;
	sensorkind = 29;
	horzrule = vertrule = 1;
	tdi_slots(*this);
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = nullptr;
	setup_escmap("IB-IB---");

	letters(AMD, "TN");
	letters(TMD, "IE");
	range(FBL, 5, 500, 1, 5);
	// At the clock of 301250000 set below, the shortest line of 1506 takes about 5e-6 and the
	// longest, 60250, takes 2e-4.
	range(HLN, 1506, 60250, 1, 1506);
	clip(HLN);
	letters(ESC, "BI");
	letters(ATP, "NP");
	list(SVB, {1, 2, 4});
	// Gain and offset are held per channel: each command is given 12 channels, a start value of 0
	// in all of them, then its range. The target is put on channel 0 once both are ready.
	channels(CEG_ch, 12);
	CEG_ch.set_allchannels(0);
	range(CEG_ch, 0, 15, 1, 0);
	channels(CEO_ch, 12);
	CEO_ch.set_allchannels(0);
	range(CEO_ch, 0, 1023, 1, 128);
	CEG_ch.set_target_channel(0);
	CEO_ch.set_target_channel(0);
	letters(BGC, "FO");
	sendonly(BGS);
	range(BGO, 0, 1000, 1, 0);
	sendonly(BGD);
	timeout(BGD, 6300);
	alwayssend(BGD);
	letters(SHC, "FO");
	sendonly(SHS);
	sendonly(SHM);
	sendonly(SHD);
	timeout(SHD, 6300);
	alwayssend(SHD);

	baseclock = 301250000;
	pixelwidth = pixelheight = 1.8e-5;
	bitsperchannel_list[0] = 12;
	// Needs the clock set above; it comes to about 5e-6, the time of the shortest line.
	triggerblanking_default = 1506 / baseclock;
	support_apiver = 310;
	grabber_mask = 131072;
	linesensor(*this);
	tempbuffer_lines = 256;
	optflags9 |= 0x01;
	optflags20 |= 0x40;
	optflags24 |= 0x01;
	optflags13 |= 0x01;
	readoutspeed_scheme = 0;
	capture_scheme = 6;
	capturestart_scheme = 1;
	imageop_scheme = 3;
}

// Sets everything directly, without tdi401 and without looking at the version, so the calibration
// commands are given to each camera of this model. All its calibration time-outs are 1000.
void TAVO_COMMAND::setup_K50289_A01()
{
	sensorwidth = 2048;
	sensorheight = 128;
	replace_timinginfo(new_timinginfo_K50289_A01());
	triggerscheme = 10;
	exposuretype_internal = 21;
	exposuretype_external = 8;
	exposuretiming = 3;
	sensorkind = 24;
	horzrule = vertrule = 1;
	tdi_slots(*this);
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = nullptr;
	setup_escmap("IM-I-M--");

	letters(AMD, "TN");
	letters(TMD, "IE");
	range(FBL, 2, 255, 1, 16);
	range(HLN, 600, 65535, 1, 600);
	letters(ESC, "MI");
	letters(ATP, "NP");
	range(TDN, 1, 10000, 1, 1);
	texts(TRD_list, {"F", "R", "C2", "C3", "C4"});
	letters(SMD, "NS");
	list(SPX, {1, 2});
	list(ADS, {12, 8});
	range(CEG, 0, 15, 1, 0);
	letters(BGC, "FO");
	sendonly(BGS);
	range(BGO, 0, 1000, 1, 0);
	sendonly(BGD);
	timeout(BGD, 1000);
	alwayssend(BGD);
	readwrite(BGP);
	timeout(BGP, 1000);
	letters(SHC, "FO");
	sendonly(SHS);
	sendonly(SHM);
	sendonly(SHD);
	timeout(SHD, 1000);
	alwayssend(SHD);
	readwrite(SHP);
	timeout(SHP, 1000);

	baseclock = 30000000;
	pixelwidth = pixelheight = 1.2e-5;
	bitsperchannel_list[0] = 12;
	// 600 / 30000000 gives 2e-5, the time of the shortest HLN above.
	triggerblanking_default = 600 / baseclock;
	cameraoutput_word = 102400000;
	correction_rule = 1;
	support_apiver = 310;
	grabber_mask = 12288;
	linesensor(*this);
	// Eight times the 256 lines the other TDI setups use.
	tempbuffer_lines = 2048;
	optflags13 |= 0x04;
	optflags24 |= 0x01;
	readoutspeed_scheme = 0;
	capture_scheme = 6;
	capturestart_scheme = 1;
	imageop_scheme = 3;
}

void TAVO_COMMAND::setup_K50289_C01()
{
	// The width comes from the camera and decides the shortest line below, so CAI_H has to hold
	// its value before this runs. The height is fixed.
	sensorwidth = CAI_H.get_value();
	sensorheight = 256;
	replace_timinginfo(new_timinginfo_K50289_C01());
	triggerscheme = 10;
	exposuretype_internal = 21;
	exposuretype_external = 8;
	exposuretiming = 3;
	sensorkind = 27;
	horzrule = vertrule = 1;
	tdi_slots(*this);
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = nullptr;
	setup_escmap("IB-IB---");

	// The 4096-pixel sensor needs twice the shortest line of the 2048-pixel one.
	const int line = sensorwidth == 4096 ? 320 : 160;
	letters(AMD, "TN");
	letters(TMD, "IE");
	letters(ATP, "NP");
	range(TDN, 1, 10000, 1, 1);
	letters(ESC, "BI");
	letters(SMD, "NS");
	list(SPX, {1, 2});
	// Quarters of the 256-line sensor; the default is the full height.
	list(LVW, {64, 128, 192, 256});
	LVW.set_valuedefault(256);
	list(ADS, {12, 8});
	range(FBL, 2, 391, 1, 2);
	// The shortest line is also the default, so a 4096-pixel sensor starts at 320 and any other
	// width at 160.
	range(HLN, line, 65535, 1, line);
	letters(ACT, "SI");
	alwayssend(ACT);
	letters(TRD, "FR");
	range(CEG, 0, 15, 1, 0);
	letters(DEM, "NE");
	letters(DEP, "NP");
	range(DEN, 0, 10000, 1, 0);
	letters(WPT, "NW");
	readonly(WPT);
	range(TMH, -50, 100, 0.1);
	readonly(TMH);
	letters(BGC, "FO");
	range(BGO, 0, 1000, 1, 0);
	letters(BGS_char, "SA");
	sendonly(BGS_char);
	letters(SHC, "FO");
	letters(SHS_char, "SA");
	sendonly(SHS_char);
	// Both commands accept the powers of two from 1 to 65536, 17 values in all. The default 1024
	// is one of them. The list is built afresh for each command because it is declared inside the
	// loop.
	for (cmd_long *n : {&BGN, &SHN}) {
		array_long powers;
		for (int v = 1; v <= 65536; v *= 2)
			powers.append(v);
		n->support_modearray(&powers);
		n->set_valuedefault(1024);
	}
	calibration8(*this, 2000);
	letters(BGQ, "FOABSDPE");
	readonly(BGQ);
	range(BGE, 0, 65535, 1, 0);
	readonly(BGE);
	range(SHV, 1000, 4095, 1, 3200);
	letters(SHQ, "FOABSDPE");
	readonly(SHQ);
	range(SHE, 0, 65535, 1, 0);
	readonly(SHE);
	letters(LUT, "FO");
	LTD.support_param(1, 2);
	// Two points, (0, 0) and (4095, 4095), make a straight line that leaves a 12-bit value as it
	// is; 4095 is the largest such value.
	const LUTSEGMENT points[] = {{0, 0}, {4095, 4095}};
	LTD.set_valuedefault(2, points);

	baseclock = 32000000;
	pixelwidth = pixelheight = 7e-6;
	bitsperchannel_list[0] = 12;
	// The 320 is fixed and not taken from line, so both widths get 320 / 32000000 = 1e-5.
	triggerblanking_default = 320 / baseclock;
	support_apiver = 310;
	grabber_mask = 2097152;
	linesensor(*this);
	optflags21 |= 0x08 | 0x10;
	optflags24 |= 0x01;
	readoutspeed_scheme = 0;
	capture_scheme = 8;
	capturestart_scheme = 1;
	imageop_scheme = 5;
}
