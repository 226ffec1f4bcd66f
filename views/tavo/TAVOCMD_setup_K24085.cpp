/*
 * Setups of the K24085 area cameras, the K45272 and the K41876 two-channel
 * camera: small models described in a few lines each.
 */
#include "TAVOCMD.h"

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

/* What the two K24085 cameras share. */
void k24085(TAVO_COMMAND &c)
{
	// Works on the object passed in and leaves sensor size, timing info and exposuretiming to the
	// two callers, which must set them themselves.
	c.triggerscheme = 9;
	c.exposuretype_internal = c.exposuretype_external = 3;
	c.sensorkind = 1;
	c.horzrule = c.vertrule = 1;
	c.synccmd_internal = &SYNCCMD_INTERNAL;
	c.synccmd_extedge = &SYNCCMD_EXTEDGE;
	// With these cleared, external edge is the one external mode assigned here, in line with the
	// single letter "E" given to EMD.
	c.synccmd_extlevel = c.synccmd_softedge = c.synccmd_extpulse = c.synccmd_extstart = nullptr;
	c.triggerblanking_default = 1e-5;

	letters(c.AMD, "NE");
	letters(c.EMD, "E");
	letters(c.ACT, "SI");
	range(c.AET, 2e-5, 1.0, 1e-6, 2e-5);

	c.baseclock = 10000000;
	c.pixelwidth = c.pixelheight = 1.2e-5;
	c.bitsperchannel_list[0] = 14;
	c.support_apiver = 310;
	c.grabber_mask = 1024;
	c.readoutspeed_scheme = 0;
	c.capture_scheme = 20;
	c.capturestart_scheme = 1;
}

} // namespace

void TAVO_COMMAND::setup_K24085_50E_50()
{
	sensorwidth = 1024;
	sensorheight = 500;
	replace_timinginfo(new_timinginfo_K24085_50E_50());
	k24085(*this);
	exposuretiming = 13;
	// The two K24085 setups differ in this bit: it is set here and cleared in the other one, so
	// neither relies on its earlier state.
	optflags2 |= OPTFLAGS2_CYCLIC_TRIGGER;
}

void TAVO_COMMAND::setup_K24085_51E_51()
{
	sensorwidth = 1024;
	sensorheight = 1000;
	replace_timinginfo(new_timinginfo_K24085_51E_51());
	k24085(*this);
	exposuretiming = 14;
	// The ~ operator yields an int; the cast cuts it back to eight bits, so that the AND clears
	// this flag and keeps the others.
	optflags2 &= (uint8_t)~OPTFLAGS2_CYCLIC_TRIGGER;
	letters(OSS, "LHRE");
}

void TAVO_COMMAND::setup_K45272_01()
{
	sensorwidth = 648;
	sensorheight = 482;
	replace_timinginfo(new_timinginfo_K45272_01());
	triggerscheme = 12;
	exposuretype_internal = exposuretype_external = 5;
	exposuretiming = 6;
	sensorkind = 1;
	horzrule = vertrule = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	// AMD offers "E" but this setup gives EMD no letters, hence an entry of its own instead of
	// SYNCCMD_EXTEDGE.
	synccmd_extedge = &SYNCCMD_AMD_E_ONLY;
	synccmd_extlevel = synccmd_softedge = synccmd_softlevel = nullptr;

	letters(AMD, "NE");
	range(FBL, 1, 100000, 1, 1187);
	letters(ATP, "NP");

	// Clock and interface version stay the constructor's: the camera reports neither.
	pixelwidth = pixelheight = 9.9e-6;
	bitsperchannel_list[0] = 12;
	grabber_mask = 512;
	optflags24 &= (uint8_t)~0x01;
	capture_scheme = 5;
	capturestart_scheme = 5;
	cooler_scheme = 0;
}

void TAVO_COMMAND::setup_K41876_01()
{
	sensorwidth = 1600;
	sensorheight = 1100;
	replace_timinginfo(new_timinginfo_K41876_01());
	triggerscheme = 20;
	exposuretype_internal = exposuretype_external = 44;
	exposuretiming = 15;
	sensorkind = 40;
	horzrule = vertrule = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_extstart = &SYNCCMD_EXTSTART;
	synccmd_softedge = synccmd_softstart = nullptr;

	letters(AMD, "NES");
	letters(EMD, "EL");
	letters(IPR, "IF");
	range(IFN, 16, 4096, 16, 16);
	letters(ACT, "SI");
	// The channel count comes before the range, here and for AET_ch. Gain and exposure thus exist
	// twice, and both counts must stay equal.
	channels(CEG2_ch, 2);
	range(CEG2_ch, 0, 90, 1, 0);
	letters(ATP, "NP");
	channels(AET_ch, 2);
	range(AET_ch, 0.001, 1.0, 0.001, 0.001);
	letters(PEC, "OF");

	baseclock = 74250000;
	pixelwidth = pixelheight = 9e-6;
	bitsperchannel_list[0] = 12;
	support_apiver = 310;
	// 9216 is 8192 + 1024, two bits that other setups use singly.
	grabber_mask = 9216;
	optflags22 |= 0x10;
	optflags24 &= (uint8_t)~0x01;
	readoutspeed_scheme = 0;
	capture_scheme = 20;
	capturestart_scheme = 1;
	imageop_scheme = 14;
	cooler_scheme = 0;
}
