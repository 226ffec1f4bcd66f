/*
 * Setups of the other K30910 cameras (the K30910-10, the K30910-3x, the
 * QX1 and the 34C-01) and of the K17021 prototype.
 */
#include "TAVOCMD.h"

#include <string.h>

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

/* The default is not sent at view initialisation unless forced. */
void nodefault(command &c)
{
	// Adds bit 0 to the bits already there, so other initialisation settings of the command
	// survive.
	c.set_initbits(c.get_initbits() | 0x1);
}

/* The firmware names a board without the colour correction: "A" after the version's second '.'. */
bool board_a(const char *version)
{
	// A null version or one with fewer than two dots gives false. "1.10.A" gives true: the second
	// search starts behind the first dot, and the character after the second dot is 'A'. Reading
	// dot[1] stays inside the string, since at worst it is the terminator.
	const char *dot = version ? strchr(version, '.') : nullptr;
	dot = dot ? strchr(dot + 1, '.') : nullptr;
	return dot && dot[1] == 'A';
}

} // namespace

// Describes a TDI camera with internal and external pulse operation. TMD has no 'S' here, and the
// two TDI start entries are cleared to match; the K78561-01 setup offers 'S' and fills both.
void TAVO_COMMAND::setup_K17021_proto()
{
	sensorwidth = 2048;
	sensorheight = 688;
	replace_timinginfo(new_timinginfo_K17021_PROTO());
	triggerscheme = 10;
	exposuretype_internal = 17;
	exposuretype_external = 1;
	exposuretiming = 3;
	sensorkind = 1;
	horzrule = vertrule = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = nullptr;
	synccmd_tdiextstart = synccmd_tdisoftstart = nullptr;
	synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_K50289;
	synccmd_tdipulse = &SYNCCMD_TDIPULSE_K50289;
	trigger_rule = 2;

	letters(AMD, "TN");
	letters(TMD, "IE");
	range(HLN, 333, 100000000, 1, 333);
	range(SHT, 1536, 10000, 1, 1536);

	baseclock = 10000000;
	bitsperchannel_list[0] = 12;
	support_apiver = 310;
	grabber_mask = 8192;
	linesensor_params[0] = 8;
	linesensor_params[1] = 65536;
	linesensor_params[2] = 8;
	// Repeats the sensor height assigned at the top, so the two must change together.
	linesensor_params[3] = 688;
	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 1;
	imageop_scheme = 0;
}

// Firmware features are switched on in steps. c50 passes the version tests in advance, so for that
// model the reported version has no say. The v04 and v110 flags are each tested twice, once for
// the commands and once for the matching schemes at the end; a feature moved to another version
// needs both places changed.
void TAVO_COMMAND::setup_K30910_10()
{
	const char *version = VER.get_text();
	// The C-50 model runs the newest firmware whatever it reports.
	const bool c50 = matches(CAI_T.get_text(), "K30910-10C-50");
	const bool v04 = c50 || atleast(version, "0.4");
	const bool v110 = c50 || atleast(version, "1.10");
	sensorwidth = 1920;
	sensorheight = 1440;
	replace_timinginfo(new_timinginfo_K30910_10());
	triggerscheme = 16;
	exposuretype_internal = exposuretype_external = 37;
	exposuretiming = 7;
	sensorkind = 31;
	horzrule = 1;
	vertrule = 11;
	synccmd_extpulse = &SYNCCMD_EXTPULSE;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	setup_escmap("IM-I-M--");

	// Older firmware gets no ATD range from this method. The fraction unit -5 matches the step of
	// 1e-5; the two belong together, as do -8 and 1e-8 for AET below.
	if (c50 || atleast(version, "1.0A")) {
		range(ATD, 0, 10, 1e-5);
		ATD.set_decimal_fraction_unit(-5);
	}
	letters(AMD, "NES");
	letters(EMD, "ELS");
	letters(ATG, "FO");
	letters(ATC, "FO");
	letters(SMD, "NSA");
	letters(ESC, "MI");
	letters(ACT, "SI");
	// The board letter alone is not enough: "1.10.A" switches CC1 off, while a version below 1.10
	// with the same letter still gets it as a send-only command.
	if (c50 || (atleast(version, "1.10") && board_a(version)))
		off(CC1);
	else
		sendonly(CC1);
	range(ACN, 0, 10000, 1, 0);
	range(ATN, 1, 10000, 1, 1);
	letters(ATP, "NP");
	range(AET, 2e-5, 10, 1e-8, 0.0219913);
	AET.set_decimal_fraction_unit(-8);
	range(CEG, 0, 255, 1, 0);
	// The list shrinks to 1 only if three things hold: not the C-50, version below 0.4, and an INF
	// text below "0.3r016". One failed test is enough to offer 2 as well.
	if (!c50 && below(version, "0.4") && below(INF.get_text(), "0.3r016"))
		list(SPX, {1});
	else
		list(SPX, {1, 2});
	range(SVO, 8, 1336, 8, 8);
	range(SVW, 8, 1336, 8, 1336);
	if (v04) {
		letters(OTP, "NP");
		range(OTD, 0, 10, 1e-5);
		range(OTW, 1e-5, 10, 1e-5, 0.022);
		letters(OSS, "LRPE");
		letters(PEC, "OF");
		letters(BGC, "FO");
		list(BGP_long, {1, 2, 3, 4});
		range(BGN, 1, 256, 1, 100);
		sendonly(BGS);
		sendonly(BGM);
		list(BGD_long, {1, 2, 3, 4});
		alwayssend(BGD_long);
		timeout(BGD_long, 7300);
		sendonly(BGD_long);
		range(BGO, 0, 10000, 1, 0);
		letters(SHC, "FO");
		list(SHP_long, {1, 2, 3, 4});
		range(SHN, 1, 256, 1, 100);
		sendonly(SHS);
		sendonly(SHM);
		list(SHD_long, {1, 2, 3, 4});
		timeout(SHD_long, 7300);
		alwayssend(SHD_long);
		sendonly(SHD_long);
	}
	if (v110) {
		letters(OMD, "AB");
		range(OBN, 2, 1000, 1, 2);
		list(ADS, {12, 14});
	}
	if (c50) {
		letters(IPR, "IF");
		range(IFN, 2, 16, 1, 2);
		// The casts give the differently typed commands one common pointer type, which a braced
		// list in a range-for needs. The loop comes after the letters and ranges of all six have
		// been set.
		for (command *c : {(command *)&IPR, (command *)&AMD, (command *)&SMD, (command *)&ACN, (command *)&BGC,
				   (command *)&SHC})
			nodefault(*c);
	}

	baseclock = 148500000;
	bitsperchannel_list[0] = 12;
	bitsperchannel_list[2] = 14;
	bitsperchannel_list[3] = 16;
	cameraoutput_word = 125672601;
	optflags12 |= 0x01 | OPTFLAGS12_BITS_BY_READOUTMODE;
	// 4094 is one below 4095, the largest 12-bit value; it applies to firmware before 1.0A.
	if (!c50 && below(version, "1.0A"))
		output_maxvalue = 4094;
	// The bit is written in both branches, so the result does not depend on its earlier state.
	if (c50 || atleast(version, "1.1"))
		optflags15 |= 0x80;
	else
		optflags15 &= (uint8_t)~0x80;
	grabber_mask = 8192;
	support_apiver = 310;
	optflags13 |= 0x08;
	readoutspeed_scheme = 0;
	capture_scheme = 11;
	capturestart_scheme = 6;
	synctiming_scheme = 1;
	if (v04) {
		outputtrigger_rule = 1;
		optflags13 |= 0x04;
		optflags24 |= 0x01;
		imageop_scheme = 7;
	}
	if (v110)
		framebundle_scheme = 1;
	if (c50)
		initialize_rule = 98;
}

// A nonzero pecoff leaves PEC, BGC, BGO and SHC without a setup from this method. The version, the
// SSP value and cameramodel must be known before the call, since they choose the output commands,
// delay limits and exposure defaults.
void TAVO_COMMAND::setup_K30910_3x(int pecoff)
{
	const char *version = VER.get_text();
	// Taken before SSP is set up again below. 'H' lowers the shortest exposure from 3e-5 to 2.5e-5
	// and the default from 0.02643 to 0.00553, which is also the default width of OTW_P.
	const bool high = SSP.get_value() == 'H';
	const CAMERAMODEL code = cameramodel;
	sensorwidth = sensorheight = 2048;
	replace_timinginfo(new_timinginfo_K30910_3x());
	triggerscheme = 16;
	exposuretype_internal = exposuretype_external = 37;
	exposuretiming = 7;
	sensorkind = 31;
	horzrule = 1;
	vertrule = 2;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extpulse = &SYNCCMD_EXTPULSE;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = &SYNCCMD_SOFTEDGE;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	setup_escmap("IM-I---M");

	letters(AMD, "NES");
	letters(EMD, "ELS");
	letters(SMD, "NSA");
	letters(SSP, "HS");
	readonly(SSP);
	if (atleast(version, "1.02")) {
		channels(OSS_ch, 3);
		OSS_ch.set_allchannels(0);
		texts(OSS_ch, {"R", "P1", "P2", "P3", "E", "H", "L"});
		OSS_ch.set_defaulttext("L");
		channels(OTP_ch, 3);
		OTP_ch.set_allchannels(0);
		letters(OTP_ch, "NP");
		OTP_ch.set_valuedefault('N');
		channels(OTW_P, 3);
		OTW_P.set_allchannels(0);
		range(OTW_P, 1e-5, 10, 1e-5, high ? 0.00553 : 0.02643);
		channels(OTD_P, 3);
		OTD_P.set_allchannels(0);
		range(OTD_P, 0, 1.0, 1e-5, 0);
		channels(OTS_P, 3);
		OTS_P.set_allchannels(0);
		letters(OTS_P, "IT");
		OTS_P.set_valuedefault('I');
	}
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	letters(ATP, "NP");
	// Code 104 takes its delay as a whole number in ATD_long. Its 1000000 in steps of 10 makes
	// 100000 steps, as many as 1.0 in steps of 1e-5 for code 103 from version 1.02. The remaining
	// cases go up to 10.
	if (code == 104)
		range(ATD_long, 0, 1000000, 10, 0);
	else if (code == 103 && atleast(version, "1.02"))
		range(ATD, 0, 1.0, 1e-5, 0);
	else
		range(ATD, 0, 10, 1e-5, 0);
	range(AET, high ? 2.5e-5 : 3e-5, 1.0, 1e-6, high ? 0.00553 : 0.02643);
	AET.set_decimal_fraction_unit(-8);
	range(CEG, 0, 3, 1, 0);
	list(SPX, {1, 2, 4});
	range(SVO, 0, 2040, 8, 0);
	range(SVW, 8, 2048, 8, 2048);
	letters(ESC, "MPI");
	letters(FAN, "OF");
	letters(OMD, "AB");
	range(OBN, 2, 1000, 1, 8);
	if (!pecoff) {
		letters(PEC, "OF");
		letters(BGC, "OF");
		range(BGO, 0, 4095, 1, 30);
		letters(SHC, "OF");
	}
	// Comes after the range so that 0.01 is the value left in place rather than the default. It
	// lies within the limits of both SSP settings.
	AET.set_value(0.01);

	baseclock = 62500000;
	pixelwidth = pixelheight = 6.5e-6;
	bitsperchannel_list[0] = 8;
	grabber_mask = code == 104 ? 1048576 : 2097152;
	support_apiver = 310;
	triggerstart_rule = 1;
	capturestart_wait = 200;
	optflags13 |= 0x08;
	readoutspeed_scheme = 0;
	capture_scheme = 11;
	capturestart_scheme = 6;
}

// A fixed description without version tests. Only the edge letter is offered in EMD.
void TAVO_COMMAND::setup_K30910QX1()
{
	sensorwidth = 4012;
	sensorheight = 3024;
	replace_timinginfo(new_timinginfo_K30910QX1());
	triggerscheme = 2;
	exposuretype_internal = exposuretype_external = 37;
	exposuretiming = 7;
	sensorkind = 3;
	horzrule = vertrule = 1;
	synccmd_extedge = synccmd_extlevel = nullptr;
	setup_escmap("IM-I---M");

	letters(AMD, "NE");
	letters(EMD, "E");
	letters(SMD, "NS");
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	letters(ATP, "NP");
	range(AET, 4e-5, 1.0, 1e-6, 0.02852);
	AET.set_decimal_fraction_unit(-8);
	range(CEG, 0, 2233, 1, 513);
	list(SPX, {1, 2});
	// Has to precede the test below, which asks ESC for its letters. With "I" alone the test finds
	// no 'M', and entry 1 of the map changes from 'M' to 'I'.
	letters(ESC, "I");
	// The camera has no 'M' connector letter: its position takes the internal one.
	if (!ESC.is_support('M'))
		esc_letters[1] = esc_letters[3];
	list(ADS, {8, 12});
	letters(BGC, "FO");
	range(BGO, 0, 4095, 1, 0);
	letters(SHC, "FO");
	letters(RGB, "FO");

	baseclock = 72000000;
	pixelwidth = pixelheight = 6.5e-6;
	bitsperchannel_list[0] = 8;
	invalidoffset = 6;
	horzunit = 128;
	support_apiver = 310;
	grabber_mask = 2097152;
	optflags13 |= 0x08;
	readoutspeed_scheme = 0;
	capture_scheme = 11;
	capturestart_scheme = 1;
	imageop_scheme = 16;
}

// Version 1.11 is the dividing line: it changes the timing info and the shortest exposure
// together, while SSP chooses just the default exposure. VER and SSP must therefore be answered
// first.
void TAVO_COMMAND::setup_K30910_34C_01()
{
	const char *version = VER.get_text();
	const bool early = below(version, "1.11");
	const bool high = SSP.get_value() == 'H';
	sensorwidth = sensorheight = 2048;
	replace_timinginfo(early ? new_timinginfo_K30910_34C_01() : new_timinginfo_K30910_34C_01v111());
	triggerscheme = 18;
	exposuretype_internal = exposuretype_external = 3;
	exposuretiming = 7;
	sensorkind = 37;
	horzrule = vertrule = 1;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = nullptr;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = &SYNCCMD_SOFTEDGE;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	setup_escmap("IM-I---M");

	letters(AMD, "NES");
	letters(EMD, "E");
	letters(SMD, "NA");
	letters(SSP, "HS");
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	letters(ATP, "NP");
	// Before version 1.11 exposures start at 0.001, afterwards at 2.6e-5. Both defaults, 0.00553
	// and 0.02643, lie above either limit, so each combination starts with a valid value.
	range(AET, early ? 0.001 : 2.6e-5, 1.0, 1e-8, high ? 0.00553 : 0.02643);
	AET.set_decimal_fraction_unit(-8);
	letters(ESC, "MI");

	baseclock = 48000000;
	pixelwidth = pixelheight = 5.5e-6;
	bitsperchannel_list[0] = 8;
	support_apiver = 310;
	// 2105344 is 2097152 + 8192, two bits that other setups in this file use singly.
	grabber_mask = 2105344;
	optflags13 |= 0x08;
	readoutspeed_scheme = 10;
	capture_scheme = 1;
	capturestart_scheme = 6;
}
