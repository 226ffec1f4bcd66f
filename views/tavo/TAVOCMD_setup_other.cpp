/*
 * Setups of single models outside the large families: the K5006 colour
 * camera (with its line variant), the K8125 video cameras (with their line
 * variant) and the fake camera that lets the TAVO view run without one.
 */
#include "TAVOCMD.h"

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

/* Vertical presets of the K8125 line variant as fractions of the height: name, offset, height. */
const TAVOCMD_AREAPRESET k8125_sva_presets[] = {
	{7, 16, 1, 8, "EC"},
	{3, 8, 1, 4, "QC"},
	{1, 4, 1, 2, "HC"},
	{0, 1, 1, 1, "F"},
};

} // namespace

// Sets up the area camera and adds the line variant's parts wherever the flag is set. The sensor
// size must be assigned before the sub-array steps, which compute their ranges from it.
void TAVO_COMMAND::setup_K5006()
{
	const char *model = CAI_T.get_text();
	const bool k5006_51 = matches(model, "K5006-51");
	// K5006-51 counts as a line camera by its model text alone; other models need a readable CAI_O
	// containing 'T'.
	const bool line = k5006_51 || (CAI_O.is_readable() && CAI_O.is_include('T'));
	sensorwidth = 1344;
	sensorheight = 1024;
	sensorkind = 4;
	horzrule = vertrule = 2;
	replace_timinginfo(new_timinginfo_K5006v12(baseclock)); // the factory writes its clock
	triggerscheme = 7;
	exposuretiming = 1;
	if (line) {
		exposuretype_internal = exposuretype_external = 29;
		synccmd_tdiinternal2 = &SYNCCMD_TDIINTERNAL_NOTMD;
		synccmd_tdiedge = &SYNCCMD_TDIEDGE_NOTMD;
		synccmd_softlevel = nullptr;
		letters(AMD, "NET");
	} else {
		exposuretype_internal = exposuretype_external = 23;
		letters(AMD, "NE");
	}
	letters(EMD, "EL");
	queried(EMD);
	letters(ATP, "NP");
	letters(ESC, "DI");
	queried(ESC);
	setup_escmap("ID-I-D--");

	list(SPX, {1, 2, 4, 8});
	list(ADS, {12, 8});
	ADS.support_adj();
	letters(NMD, "SFN");
	MST.support_range(1, 95694, 1);
	MST.set_valuedefault(1052);
	for (cmd_long *c : {&SHT_R, &SHT_G, &SHT_B})
		range(*c, 1, 95694, 1, 1052);
	letters(SMD, "NSA");
	letters(SFD, "FO");
	letters(SHA_char, "MFK");
	range(CEG, 0, 2, 1, 0);
	MCG.support_range(0, 2, 1);
	// Rule 2 gives offsets 0 to 1336 and widths 8 to 1344 in steps of 8; the vertical call gives
	// offsets 0 to 1016 and heights 8 to 1024. A rule other than 2, 5 or 9 would set nothing.
	setup_subarray_horz(2);
	setup_subarray_vert(2);
	letters(LMD, "HL");
	letters(MTX, "FO");
	letters(OMD, "PS");
	letters(WBL, "BEPTM");
	sendonly(WBL);
	WBL.set_valuedefault(0);
	range(WBL_L, 0, 31, 1, 0);
	range(WBL_S, 16, 31, 1, 16);
	sendonly(WBL_S);
	// These six are sent even when unchanged, while the YOF and YOP commands below, with the same
	// range, are asked for at initialisation.
	for (cmd_long *c : {&YGW_R, &YGW_G, &YGW_B, &YGN_R, &YGN_G, &YGN_B}) {
		range(*c, 0, 4095, 1, 0);
		alwayssend(*c);
	}
	for (cmd_long *c : {&YOF_R, &YOF_G, &YOF_B, &YOP_R, &YOP_G, &YOP_B}) {
		range(*c, 0, 4095, 1, 0);
		queried(*c);
	}
	range(ADJ_ST, 0, 7, 1, 0);
	sendonly(ADJ_ST);
	protect(AMD, 0.11);
	if (line)
		range(USO, 16, 160, 1, 16);

	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 6;
	grabber_mask = 2;
	triggerblanking_default = 0.002;
	channel_count = 3;
	setup_viewflags("setup_K5006");
	if (line) {
		setup_viewflags("setup_K5006", "line");
		// K5006-51 always reaches this block because its match alone sets the line flag; it gets
		// the lower limit of 7540.
		linerate_max = k5006_51 ? 7540 : 8800;
		support_apiver = 310;
		us_unit = 6.25e-8;
		gatekind = 128;
		uso_base = 0;
		usw_base = 2.6e-6;
		multigate_delay = 16;
		linesensor_params[0] = 8;
		linesensor_params[1] = 65536;
		linesensor_params[2] = 8;
	}
}

void TAVO_COMMAND::setup_K8125_20()
{
	const char *model = CAI_T.get_text();
	const bool e402 = matches(model, "K8125-23-03E402");
	// Both conditions are needed: one of the two models and a version text not below "1.0J". As
	// the comparison is textual, "1.0H" fails and "1.0K" passes.
	const bool line = (e402 || matches(model, "K8125-43-04E642")) && atleast(VER.get_text(), "1.0J");
	sensorwidth = 640;
	sensorheight = 480;
	sensorkind = line ? 18 : 1;
	horzrule = 1;
	vertrule = line ? 3 : 1;
	replace_timinginfo(new_timinginfo_K8125_2x(line ? 1 : 0));
	triggerscheme = 2;
	exposuretype_internal = exposuretype_external = 25;
	exposuretiming = 6;
	// Only the E402 line model replaces trigger scheme 2 with 12; the E642 line model keeps 2.
	if (line && e402) {
		letters(AMD, "NE");
		triggerscheme = 12;
	}

	range(CAI_A, 12, 12, 0, 12);
	readonly(CAI_A);
	readonly(CAI_H);
	readonly(CAI_V);
	range(CEG, 0, 100, 1, 0);
	range(CEO, 0, 100, 1, 100);
	letters(HVC, "FO");
	range(HVN, 0, 100, 1, 0);
	letters(REC, "FO");
	REC.set_inhibitvalue('F');
	auto eightchars = [](const char *t) { return matches(t, "K8125-4?") || matches(t, "K8125-5?"); };
	// Either the model or a readable ORG text may match. "S" is then added to "F" and "O", not put
	// in their place.
	if (eightchars(model) || (ORG.is_readable() && eightchars(ORG.get_text())))
		letters(REC, "S");
	list(RCN, {2, 4, 8, 16, 32, 64});
	letters(BGC, "FO");
	range(BGO, 0, 100, 1, 0);
	sendonly(BGS);
	// The casts give the braced list a single element type, which the loop needs because the
	// commands are of different classes.
	for (command *c : {(command *)&CEG, (command *)&CEO, (command *)&HVC, (command *)&HVN, (command *)&REC,
			   (command *)&RCN, (command *)&BGC, (command *)&BGO})
		alwayssend(*c);
	// Must come after the setup above: off clears the readable and settable flags, including the
	// one readonly gave CAI_V, and a later helper could set them again.
	if (optflags6 & OPTFLAGS6_TIMING_OPTION) {
		for (command *c : {(command *)&REC, (command *)&RCN, (command *)&BGC, (command *)&BGO, (command *)&CAI_V})
			off(*c);
	}
	if (line) {
		// The presets are copied into a new array and the previous one is deleted. For the height
		// of 480, "EC" means offset 210 and height 60; the default "F" is the full height.
		setup_presets(SVA, sva_presets, sva_presetcount, k8125_sva_presets,
			      (int)(sizeof k8125_sva_presets / sizeof k8125_sva_presets[0]), "F");
		letters(SMD, "NSA");
		list(SPX, {1, 2, 4, 8});
		readonly(CAI_B);
		initialupdate_rule = 2;
	}

	readoutspeed_scheme = 0;
	imageop_scheme = 1;
	capture_scheme = 5;
	capturestart_scheme = 1;
	sensitivity_scheme[0] = 1;
	sensitivity_scheme[1] = 2;
	grabber_mask = 1;
	setup_viewflags("setup_K8125_20");
}

// Sets sizes, timing and schemes but no ranges or letters, so command support stays as it was on
// entry. Of the sync commands assigned here only the internal one is non-null.
void TAVO_COMMAND::setup_fake()
{
	sensorwidth = sensorheight = 2048;
	replace_timinginfo(new_timinginfo_fake(0.01, 0.01, 0));
	triggerscheme = 2;
	exposuretype_internal = 41;
	exposuretiming = 7;
	sensorkind = 41;
	horzrule = vertrule = 1;
	synccmd_internal = &SYNCCMD_INTERNAL;
	synccmd_extedge = nullptr;
	synccmd_extlevel = nullptr;
	synccmd_softedge = nullptr;
	bitsperchannel_list[0] = 16;
	support_apiver = 310;
	grabber_mask = 268435456; // the fake grabber only
	fake_exposure[3] = 0.01;
	capture_scheme = 1;
	capturestart_scheme = 1;
}
