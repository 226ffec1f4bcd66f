/*
 * Setups of the two test jigs: the K50289 jig and the K92531 jig, each
 * configured by the line camera on its second port.
 */
#include "TAVOCMD.h"

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

// Fills in the command set for two jig cameras. Both methods first test CAI_T_1, the camera text
// of the second port, and keep the answer in a flag that picks model values all the way down.
// Sensor sizes come early because a later step copies sensorheight into linesensor_params[3]; for
// a camera that is not recognised they stay as they were on entry.
void TAVO_COMMAND::setup_K50289jig()
{
	const bool m511 = matches(CAI_T_1.get_text(), "K50289-511");
	if (m511) {
		sensorwidth = 2048;
		sensorheight = 1024;
	}
	replace_timinginfo(new_timinginfo_K50289JIG());
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = nullptr;
	synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_K50289;
	synccmd_tdipulse = &SYNCCMD_TDIPULSE_K50289;
	triggerscheme = 10;
	sensorkind = 30;
	// Has to follow the general assignments: for K50289-511 the sensor kind 30 stored above is
	// replaced by 1.
	if (m511) {
		sensorkind = 1;
		exposuretype_internal = 22;
		exposuretype_external = 1;
		exposuretiming = 3;
		horzrule = vertrule = 1;
	}
	setup_escmap("-B-IB-O-");
	triggersource = 3;

	letters(AMD, "TN");
	letters(TMD, "EI");
	range(DPC, 1, 2, 1, 1);
	letters(ACT, "SIM");
	letters(ESC, "BIO");
	letters(CSC, "BIOS");
	if (m511)
		range(HLN, 33, 4883, 1, 62);
	else
		range(HLN, 0, 0, 1, 0);
	letters(ATP, "NP");
	letters(ACP, "NP");
	list(DVI, {1, 2, 3, 4, 5, 6, 7, 8, 9});
	range(SVW, 8, 1024, 1, 1024);
	texts(TRD_list, {"F", "R"});
	// Step 512 leaves just two values, 512 and 1024, with 1024 as the default.
	range(TSG, 512, 1024, 512, 1024);
	range(CEG, 0, 15, 1, 0);
	range(CPN, 1, 100, 1, 100);
	if (m511)
		range(AET, 0.0128, 2.0, 1e-6, 0.0128);
	else
		range(AET, 0, 0, 1e-6, 0);
	AET.set_decimal_fraction_unit(-5);
	letters(BGC, "FO");
	sendonly(BGS);
	range(BGO, 0, 1000, 1, 0);
	letters(SHC, "FO");
	calibration_period = 2.0;
	sendonly(SHM);
	// Reads calibration_period, so that must be set first: 2.0 gives a time-out of 2000 ms.
	timeout(SHM, (int)(1000 * calibration_period));
	sendonly(SHS);
	for (cmd_long *l : {&BGD_long, &SHD_long, &BGP_long, &SHP_long})
		list(*l, {1, 2, 3, 4, 5, 6, 7, 8});
	readwrite(CST);

	support_apiver = 310;
	linesensor_params[0] = 8;
	linesensor_params[1] = 65536;
	linesensor_params[2] = 8;
	if (m511) {
		baseclock = 10000000;
		bitsperchannel_list[0] = 10;
		grabber_mask = 131072;
		tempbuffer_lines = 256;
		optflags13 |= 0x04;
		linesensor_params[3] = 1024;
	} else {
		linesensor_params[3] = sensorheight;
	}
	optflags24 |= 0x01;
	capture_scheme = 9;
	capturestart_scheme = 1;
	imageop_scheme = 6;
}

void TAVO_COMMAND::setup_K92531_jig01()
{
	// May be null, so the pointer is tested before the first byte. That byte is compared as
	// unsigned, since a plain char of 128 or above can be negative and would pass as a control
	// character.
	const char *second = CAI_T_1.get_text();
	// No camera on the second port (an empty or control-character text) is the K50289-624 it was built for.
	const bool unanswered = !second || (unsigned char)second[0] < 32;
	const bool m624 = unanswered || matches(second, "K50289-624");
	if (m624) {
		sensorwidth = 4096;
		sensorheight = 256;
	}
	replace_timinginfo(new_timinginfo_K92531_JIG01());
	triggerscheme = 19;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = synccmd_extlevel = synccmd_softedge = synccmd_tdipulse = nullptr;
	synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_K50289;
	synccmd_tdi_masterpulse_pulse = &SYNCCMD_TDI_MASTERPULSE_PULSE;
	setup_escmap("--P-----");
	// setup_escmap writes at most entries 0 to 7, here 'P' at index 2, so entry 32 is set
	// directly.
	esc_letters[32] = 'P';
	triggersource = 5;
	optflags26 |= OPTFLAGS26_MASTERPULSE_BY_ESC;
	if (m624) {
		exposuretype_internal = 21;
		exposuretype_external = 8;
		exposuretiming = 3;
		sensorkind = 1;
		horzrule = vertrule = 1;
	}

	letters(AMD, "TN");
	letters(TMD, "IE");
	letters(ACT, "SI");
	letters(ESC, "P");
	if (m624) {
		range(HLN, 100, 65535, 1, 100);
		range(FBL, 2, 1173, 1, 2);
	} else {
		range(HLN, 0, 0, 1, 0);
		range(FBL, 0, 0, 1, 0);
	}
	// The first value of a list is its default: 1 when the port is unanswered, but 0 for a camera
	// that answered, even a K50289-624.
	if (unanswered)
		list(TPS, {1});
	else
		list(TPS, {0, 1});
	list(BLN, {256, 162816});
	range(PGI2, 100, 65535, 1, 100);
	letters(PMD, "N");
	letters(PGO, "FO");
	letters(TRD, "FR");

	support_apiver = 310;
	linesensor_params[0] = 8;
	linesensor_params[1] = 65536;
	linesensor_params[2] = 8;
	linesensor_params[3] = sensorheight;
	if (m624) {
		baseclock = 30000000;
		pixelwidth = pixelheight = 7e-6;
		bitsperchannel_list[0] = 12;
		grabber_mask = 131072;
		readoutspeed_scheme = 0;
		capture_scheme = 21;
		capturestart_scheme = 1;
	}
}
