/*
 * Setups of the infrared and line test cameras: the K60487-34 with its
 * firmware steps and frame recovery, the K43896 cameras, the K53110-10 line
 * camera and the V91611 demonstration unit.
 */
#include "TAVOCMD.h"

#include <ctype.h>
#include <string.h>

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

/*
 * The board revision of a K60487-34WS: the decimal number that starts two
 * characters after the first '-' of the "INF" text. Read only inside the
 * text: a text ending at the '-' or one character after it, or without '-',
 * or without a digit there, has no revision (answers -1).
 */
long k60487_board_revision(const char *inf)
{
	// A null text also counts as having no revision.
	if (!inf)
		return -1;
	const char *dash = strchr(inf, '-');
	// The order matters: dash[2] is read only once dash[1] is known not to be the terminator, so
	// the test never runs past the end of the text.
	if (!dash || dash[1] == 0 || dash[2] == 0)
		return -1;
	// Skips the '-' and the one character after it, whatever that is: "1-A4" gives 4, and "1-23"
	// gives 3, not 23.
	const char *p = dash + 2;
	// The cast keeps a negative char from reaching isdigit, for which that would be undefined.
	if (!isdigit((unsigned char)*p))
		return -1;
	long n = 0;
	for (; isdigit((unsigned char)*p); ++p) {
		// Tested before the multiplication, so n is at most 100000 there and the result at most
		// 1000009, which fits any long. A text of digits "12345678" stops at 123456.
		if (n > 100000)
			break; // far above any revision: the comparison is decided
		n = n * 10 + (*p - '0');
	}
	return n;
}

} // namespace

// Firmware 2.5 splits this setup in two: later versions get the full set of trigger commands, the
// letters that go with them and the frame recovery values, while older ones keep only the internal
// and software edge entries. The model code matters only at the end, for the ndr fields.
void TAVO_COMMAND::setup_K60487_34(CAMERAMODEL code)
{
	const char *model = CAI_T.get_text();
	const char *version = VER.get_text();
	const bool later = atleast(version, "2.5");
	sensorwidth = 640;
	sensorheight = 512;
	replace_timinginfo(new_timinginfo_K60487_34());
	exposuretype_internal = exposuretype_external = 33;
	exposuretiming = 8;
	sensorkind = 1;
	horzrule = vertrule = 1;
	triggerscheme = 13;
	baseclock = 400000;
	if (later) {
		// These commands go with the AMD, EMD, ESC and ATP letters given further down under the
		// same condition; a change to one block usually needs the matching change in the other.
		synccmd_internal = &SYNCCMD_INTERNAL;
		synccmd_extedge = &SYNCCMD_EXTEDGE;
		synccmd_extlevel = &SYNCCMD_EXTLEVEL;
		synccmd_softedge = &SYNCCMD_SOFTEDGE;
		synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
		synccmd_softstart = &SYNCCMD_SOFTSTART_K60487_34;
		setup_escmap("IB-IB---");
	} else {
		// Older firmware is not given the AMD letters below, so its two remaining entries use the
		// command set without AMD, and the external and software level entries are cleared.
		synccmd_internal = &SYNCCMD_NONAMD;
		synccmd_softedge = &SYNCCMD_NONAMD;
		synccmd_extedge = nullptr;
		synccmd_extlevel = nullptr;
		synccmd_softlevel = nullptr;
	}
	// Divides by baseclock, so it must stay below the line that stores 400000 there.
	triggerblanking_default = 50444 / baseclock;
	protect(MON, 0.12);

	sendonly(ACQ);
	sendonly(MON);
	sendonly(CAN);
	range(ACN, 1, 128, 1, 1);
	// Only the HS model can choose between 1 and 4; for the others 4 is the single value.
	if (matches(model, "K60487-34HS"))
		list(TNS, {1, 4});
	else
		list(TNS, {4});
	range(AET, 1e-5, 11000, 1e-5, 0.5);
	// Matches the step of 1e-5 in the range above: the unit is the power of ten, -5. Change both
	// together.
	AET.set_decimal_fraction_unit(-5);
	letters(CSW, "FO");
	queried(CSW);
	range(TMP, -100, 50, 0.2);
	readonly(TMP);
	letters(SMD, "ND");
	letters(SHE_char, "OF");
	// Takes the size from the fields stored at the top, so the single permitted value is 640 here
	// and 512 for CAI_V.
	list(CAI_H, {sensorwidth});
	list(CAI_V, {sensorheight});
	readonly(CAI_H);
	readonly(CAI_V);
	if (later) {
		letters(AMD, "NE");
		letters(EMD, "EL");
		letters(ESC, "BI");
		letters(ATP, "PN");
	}

	bitsperchannel_list[0] = 12;
	support_apiver = 310;
	grabber_mask = 1;
	// The flag bytes are changed with |= so that bits set elsewhere survive.
	optflags11 |= 0x01 | 0x02;
	aet_max_counts = 10797;
	readoutspeed_scheme = 7;
	capture_scheme = 14;
	capturestart_scheme = 1;
	imageop_scheme = 10;
	cooler_scheme = 3;
	if (later) {
		optflags17 |= 0x01;
		// Being inside the "later" branch, this covers versions from 2.5 up to and including 2.7.
		if (tavo_versioncompare(version, "2.7") <= 0)
			optflags18 |= 0x02;
		// Boards after revision 3 of the WS model recover from a lost frame by themselves.
		if (!(matches(model, "K60487-34WS") && k60487_board_revision(INF.get_text()) > 3)) {
			// A WS model with revision 4 skips these values. Revision 3 gets them, and so does a
			// WS whose revision cannot be read, because -1 is not above 3. Models other than the
			// WS get them whatever their text says.
			framerecover_period = 2620;
			framerecover_window = 130;
			framerecover_guard = 30;
		}
	}
	// Code 110 is the only one that gets mode 1 with its view states and reset time; every other
	// code takes mode 2 and leaves those three fields as they were.
	if (code == 110) {
		ndr_mode = 1;
		ndr_option = 1;
		ndr_viewstate2 = 1;
		ndr_viewstate3 = 4;
		ndr_reset_time = 0.1;
	} else {
		ndr_mode = 2;
		ndr_option = 1;
	}
}

void TAVO_COMMAND::setup_K43896_11_v021()
{
	// True for version 0.21 exactly, neither older nor newer. It decides whether CSW is offered
	// and queried and whether cooler_scheme becomes 3.
	const bool v021 = tavo_versioncompare(VER.get_text(), "0.21") == 0;
	sensorwidth = 640;
	sensorheight = 512;
	replace_timinginfo(new_timinginfo_K43896_11v021());
	triggerscheme = 14;
	exposuretype_internal = exposuretype_external = 34;
	exposuretiming = 9;
	sensorkind = 1;
	horzrule = vertrule = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = &SYNCCMD_SOFTEDGE;
	// The software level trigger of this firmware sends the start letters.
	synccmd_softlevel = &SYNCCMD_SOFTSTART;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	setup_escmap("IM-I---M");
	triggerblanking_default = 0.126;

	letters(AMD, "NES");
	letters(EMD, "EL");
	letters(SHE_char, "FO");
	letters(SMD, "N");
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	letters(ATP, "NP");
	range(ATD, 0, 1.0, 1e-5, 0);
	range(AET, 1e-6, 10, 1e-6, 0.001);
	// Follows the 1e-6 step of the range above.
	AET.set_decimal_fraction_unit(-6);
	letters(ESC, "MPI");
	if (v021) {
		letters(CSW, "FO");
		queried(CSW);
		cooler_scheme = 3;
	}

	baseclock = 10000000;
	bitsperchannel_list[0] = 16;
	support_apiver = 310;
	grabber_mask = 1024;
	optflags24 |= 0x01;
	readoutspeed_scheme = 0;
	capture_scheme = 15;
	capturestart_scheme = 1;
	imageop_scheme = 11;
}

void TAVO_COMMAND::setup_K43896_11()
{
	// A "W" in CAI_C adds the CSW letters and, near the end, cooler_scheme 3. The two belong
	// together.
	const bool w = textis(CAI_C, "W");
	sensorwidth = 640;
	sensorheight = 512;
	replace_timinginfo(new_timinginfo_K43896_11());
	triggerscheme = 14;
	exposuretype_internal = 12;
	exposuretype_external = 1;
	exposuretiming = 9;
	sensorkind = 36;
	horzrule = vertrule = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = &SYNCCMD_SOFTEDGE;
	synccmd_softstart = &SYNCCMD_SOFTSTART;
	setup_escmap("IM-I-M--");
	triggerblanking_default = 0.126;

	letters(AMD, "NES");
	letters(EMD, "EL");
	letters(SMD, "NS");
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	letters(ATP, "NP");
	range(ATD, 0, 1.0, 1e-6);
	range(AET, 1e-4, 10, 1e-4, 0.1385);
	// The step is 1e-4, hence unit -4; four significant digits are set as well, unlike in
	// setup_K43896_11_v021.
	AET.set_decimal_fraction_unit(-4);
	AET.set_significant_digits(4);
	list(SPX, {1, 2, 4});
	letters(ESC, "MI");
	letters(ASH, "RG");
	// The commands from here to OSS_ch each get three channels, and the letters, ranges and
	// defaults given next are the same for all three.
	channels(OTS_P, 3);
	letters(OTS_P, "IT");
	OTS_P.set_valuedefault('I');
	channels(OTD_P, 3);
	range(OTD_P, 0, 1.0, 1e-6, 0);
	channels(OTW_P, 3);
	range(OTW_P, 1e-6, 10, 1e-6, 0.01);
	channels(OTP_ch, 3);
	letters(OTP_ch, "NP");
	OTP_ch.set_valuedefault('N');
	channels(OSS_ch, 3);
	texts(OSS_ch, {"R", "P1", "P2", "P3", "E", "H", "L"});
	OSS_ch.set_defaulttext("L");
	letters(PEC, "OF");
	letters(BGC, "FO");
	readwrite(BGP);
	// Timeouts differ by command in this group: 5000 for BGP and SHP, 60000 for BGD and SHD, and
	// 105000 for SHM, the longest.
	timeout(BGP, 5000);
	alwayssend(BGP);
	list(BGN, {1, 2, 4, 8, 16, 32, 64, 128, 256});
	BGN.set_valuedefault(256);
	sendonly(BGS);
	readwrite(BGD);
	timeout(BGD, 60000);
	alwayssend(BGD);
	range(BGO, 0, 4095, 1, 1000);
	letters(SHC, "FO");
	readwrite(SHP);
	timeout(SHP, 5000);
	alwayssend(SHP);
	list(SHN, {1, 2, 4, 8, 16, 32, 64, 128, 256});
	SHN.set_valuedefault(256);
	sendonly(SHS);
	sendonly(SHM);
	timeout(SHM, 105000);
	readwrite(SHD);
	timeout(SHD, 60000);
	alwayssend(SHD);
	if (w)
		letters(CSW, "FO");
	range(TMP, -300, 200, 0.1);
	readonly(TMP);

	baseclock = 10000000;
	bitsperchannel_list[0] = 16;
	support_apiver = 310;
	grabber_mask = 1024;
	optflags24 |= 0x01;
	optflags13 |= 0x04;
	readoutspeed_scheme = 0;
	capture_scheme = 15;
	capturestart_scheme = 1;
	imageop_scheme = 11;
	synctiming_scheme = 2;
	// The same condition as the CSW letters above.
	if (w)
		cooler_scheme = 3;
}

void TAVO_COMMAND::setup_K43896_51()
{
	sensorwidth = 640;
	sensorheight = 512;
	replace_timinginfo(new_timinginfo_K43896_51());
	triggerscheme = 2;
	exposuretype_internal = 12;
	exposuretype_external = 1;
	exposuretiming = 10;
	sensorkind = 1;
	horzrule = vertrule = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	// This camera is given only the internal entry. The external and software pointers are cleared
	// explicitly, in step with AMD offering nothing but 'N'.
	synccmd_extedge = nullptr;
	synccmd_extlevel = nullptr;
	synccmd_extstart = nullptr;
	synccmd_softedge = nullptr;
	synccmd_softlevel = nullptr;
	synccmd_softstart = nullptr;

	letters(AMD, "N");
	letters(SMD, "ND");
	letters(ACT, "SI");
	range(ACN, 0, 10000, 1, 0);
	// The lower end is also the default, 0.1385; the K43896-11 has the same default but may go
	// down to 1e-4.
	range(AET, 0.1385, 10, 1e-4, 0.1385);
	AET.set_decimal_fraction_unit(-4);
	AET.set_significant_digits(4);
	letters(CSW, "OF");
	letters(PEC, "OF");
	range(TMP, -300, 200, 0.1);
	// Writable here, whereas the K43896-11 marks the same range read only.
	readwrite(TMP);

	baseclock = 10000000;
	bitsperchannel_list[0] = 16;
	support_apiver = 310;
	grabber_mask = 1024;
	optflags24 |= 0x01;
	readoutspeed_scheme = 0;
	capture_scheme = 16;
	capturestart_scheme = 1;
	cooler_scheme = 3;
}

void TAVO_COMMAND::setup_K53110_10()
{
	sensorwidth = 1024;
	sensorheight = 1;
	replace_timinginfo(new_timinginfo_K53110_10());
	triggerscheme = 21;
	exposuretype_internal = exposuretype_external = 9;
	exposuretiming = 6;
	sensorkind = 38;
	horzrule = vertrule = 1;
	// The E01 board triggers on an edge, the others by pulse width.
	letters(AMD, matches(CAI_T.get_text(), "K53110-10E01") ? "NE" : "NR");
	// A sensor one line high uses the line entries only, so the other entries are cleared before
	// the line ones are filled.
	synccmd_internal = nullptr;
	synccmd_extedge = nullptr;
	synccmd_extlevel = nullptr;
	synccmd_softedge = nullptr;
	synccmd_extpulse = nullptr;
	synccmd_extstart = nullptr;
	synccmd_lineinternal = &SYNCCMD_LINEINTERNAL_AMD;
	// Asks AMD which letters it was given above, so the letters must come first. With "NE" (the
	// E01 board) only the edge entry is filled, with "NR" only the pulse entry.
	if (AMD.is_support('E'))
		synccmd_lineedge = &SYNCCMD_LINEEDGE_AMD;
	if (AMD.is_support('R'))
		synccmd_linepulse = &SYNCCMD_LINEPULSE_AMD;
	setup_escmap("-B--BM--");
	optflags1 |= OPTFLAGS1_NO_OVERLAP_EXTERNAL;

	range(HLN, 21, 1000000, 1, 100);
	letters(ACT, "SI");
	range(TMP, -50, 100, 0.1);
	readonly(TMP);
	letters(ESC, "BM");
	letters(ATP, "NP");
	range(CEG, 0, 3, 1, 0);
	letters(BGC, "FO");
	letters(BGS_char, "SA");
	sendonly(BGS_char);
	list(BGP_long, {1, 2, 3, 4, 5, 6, 7, 8});
	list(BGN, {1, 2, 4, 8, 16, 32, 64, 128, 256});
	BGN.set_valuedefault(256);
	list(BGD_long, {1, 2, 3, 4, 5, 6, 7, 8});
	alwayssend(BGD_long);
	sendonly(BGD_long);
	range(BGO, 0, 4095, 1, 500);
	letters(BGQ, "FOABSDPE");
	readonly(BGQ);
	range(BGE, 0, 65535, 1, 0);
	readonly(BGE);
	letters(SHC, "FO");
	list(SHP_long, {1, 2, 3, 4, 5, 6, 7, 8});
	list(SHN, {1, 2, 4, 8, 16, 32, 64, 128, 256});
	SHN.set_valuedefault(256);
	letters(SHS_char, "SA");
	sendonly(SHS_char);
	list(SHD_long, {1, 2, 3, 4, 5, 6, 7, 8});
	alwayssend(SHD_long);
	sendonly(SHD_long);
	letters(SHQ, "FOABSDPE");
	readonly(SHQ);
	range(SHE, 0, 65535, 1, 0);
	readonly(SHE);

	baseclock = 1000000;
	pixelwidth = pixelheight = 1.25e-5;
	bitsperchannel_list[0] = 14;
	support_apiver = 310;
	grabber_mask = 1024;
	optflags25 |= 0x02 | 0x04;
	optflags24 |= 0x01;
	optflags13 |= 0x04;
	linesensor_params[0] = 16;
	linesensor_params[1] = 65536;
	linesensor_params[2] = 1;
	readoutspeed_scheme = 0;
	capture_scheme = 18;
	capturestart_scheme = 1;
	imageop_scheme = 13;
	cooler_scheme = 0;
}

void TAVO_COMMAND::setup_V91611demo()
{
	sensorwidth = 1024;
	sensorheight = 1;
	replace_timinginfo(new_timinginfo_V91611demo());
	triggerscheme = 12;
	exposuretype_internal = exposuretype_external = 9;
	exposuretiming = 6;
	sensorkind = 38;
	horzrule = vertrule = 1;
	// Clears the whole slot table from 0 to the last index. The two line entries must be filled
	// after this call or they would be lost.
	setup_emptyslots(0, TAVOCMD_SYNCSLOTCOUNT - 1);
	synccmd_lineinternal = &SYNCCMD_INTERNAL;
	synccmd_lineedge = &SYNCCMD_EXT_AMDE;

	letters(AMD, "NE");
	range(HLN, 307, 450000, 1, 307);
	letters(ATP, "NP");
	letters(ESC, "BI");
	letters(ACT, "SI");
	range(CEG, 0, 3, 1, 0);
	range(TMP, 10, 80, 0.1);
	readonly(TMP);

	baseclock = 15000000;
	pixelwidth = pixelheight = 1.25e-5;
	bitsperchannel_list[0] = 16;
	grabber_mask = 1024;
	// Clears the lowest bit, which the K43896 and K53110-10 setups set, and keeps the rest: 0x03
	// becomes 0x02. The cast brings the int result of ~ back to one byte, 0xFE.
	optflags24 &= (uint8_t)~0x01;
	optflags25 |= 0x02 | 0x04;
	linesensor_params[0] = 8;
	linesensor_params[1] = 65536;
	linesensor_params[2] = 8;
	linesensor_params[3] = 128;
	capture_scheme = 20;
	capturestart_scheme = 1;
	cooler_scheme = 0;
}
