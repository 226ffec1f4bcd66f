/*
 * Setups of the K1946 cameras: the cooled K1946 with its horizontal area
 * presets, the K1946 DS variants on the K4199-98 base, the K1946-80 family
 * with its count exposure, and the VELKORA board.
 */
#include "TAVOCMD.h"

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

namespace {

/* Horizontal presets as fractions of the width: name, offset, width. */
const TAVOCMD_AREAPRESET k1946_sha_presets[] = {
	{7, 16, 1, 8, "EC"}, {3, 8, 1, 4, "QC"}, {5, 8, 1, 4, "QL"}, {1, 8, 1, 4, "QR"},
	{1, 4, 1, 2, "HC"},  {0, 1, 1, 2, "HL"}, {1, 2, 1, 2, "HR"}, {0, 1, 1, 1, "F"},
};
// The count follows the table, eight rows now, so a new row needs no second edit. It has to be
// taken from the array itself, not from a pointer to it.
const int k1946_sha_presetcount = sizeof k1946_sha_presets / sizeof k1946_sha_presets[0];

} // namespace

// Works in layers: sensor values first, then the shared base setup, then the settings particular
// to these variants. Lines after the base call win over what it assigns to the same member, so
// moving one above it can undo it. CAI_H and CAI_V must already hold the sensor size. A nonzero aw
// changes the order of the CSW letters and the cooler scheme.
void TAVO_COMMAND::setup_K1946_DS(int aw)
{
	sensorwidth = CAI_H.get_value();
	sensorheight = CAI_V.get_value();
	sensorkind = 11;
	horzrule = 3;
	vertrule = 2;
	baseclock = 625000;
	replace_timinginfo(new_timinginfo_K1946_DS());
	_setup_K4199_98_base();
	exposuretype_internal = 3;
	letters(ACT, "SIOD");
	setup_AMD_Z();
	// Copies entry 3 as it stands at this moment, so it belongs after the calls that may fill the
	// map.
	esc_letters[0] = esc_letters[3];

	range(ACN, 0, 9999, 1, 0);
	range(AET, 0.02, 7200, 0.001);
	letters(CSW, aw ? "OF" : "FO");
	queried(CSW);
	range(TMP, -150, 50, 0.2);
	readonly(TMP);
	setup_presets(SHA, sha_presets, sha_presetcount, k1946_sha_presets, k1946_sha_presetcount, "F");
	off(CEO);
	only(SSP, "HMS");
	letters(SMD, "B");
	list(SHB, {1, 2, 4, 8});
	list(SVB, {1, 2, 4, 8, 16, 32, 64, 128});
	range(TST, -50, 23, 1, -50);
	queried(TST);
	rangeform(TST, 2);

	readoutspeed_scheme = 6;
	capture_scheme = 3;
	capturestart_scheme = 1;
	cooler_scheme = aw ? 2 : 3;
	grabber_mask = 2;
}

// The model and version texts steer the branches below, so CAI_T and VER must hold the camera's
// answers before this call.
void TAVO_COMMAND::setup_K1946()
{
	const char *model = CAI_T.get_text();
	const char *version = VER.get_text();
	sensorwidth = sensorheight = 1024;
	optflags2 |= OPTFLAGS2_WIDTH_FROM_CAI_H | OPTFLAGS2_HEIGHT_FROM_CAI_V;
	sensorkind = 10;
	horzrule = 3;
	vertrule = 2;
	replace_timinginfo(new_timinginfo_K1946());
	triggerscheme = 3;
	exposuretype_internal = exposuretype_external = 3;
	exposuretiming = 3;
	synccmd_internal = &SYNCCMD_INTERNAL_K1946;
	synccmd_extedge = &SYNCCMD_EXTEDGE_K1946;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL_K1946;
	synccmd_extpulse = &SYNCCMD_EXTPULSE_K1946;
	synccmd_softedge = &SYNCCMD_SOFTEDGE_K1946;
	synccmd_softlevel = nullptr;
	letters(AMD, "ITLS");
	removegroups(AMD, 0x10004);
	letters(ATP, "NP");

	range(ACN, 1, 9999, 1, 1);
	range(ATN, 1, 9999, 1, 1);
	letters(ASH, "ACO");
	model_family = 10;
	letters(CEC, "EFV");
	range(CEG, 0, 255, 1, 0);
	range(CEO, 0, 255, 1, 0);
	letters(CSW, "FO");
	queried(CSW);
	if (matches(model, "K1946-20-03E241"))
		range(FCN, 1, 9999, 1, 1);
	letters(PSW, "DE");
	letters(SAG, "HLS");
	if (atleast(version, "2.7A"))
		letters(SFD, "FO");
	list(SHB, {1, 2, 4, 8});
	list(SVB, {1, 2, 4, 8});
	letters(SMD, "NSAB");
	list(SPX, {2, 4, 8});
	removegroups(SPX, 0x4);
	letters(SSP, "HS");
	range(SVO, 0, 1016, 8, 0);
	range(SVW, 8, 1024, 8, 1024);
	// On 1024 columns "EC" starts at 7/16, column 448, and is 1/8 or 128 wide, which leaves 448
	// columns on each side. "F" names the full-width row.
	setup_presets(SHA, sha_presets, sha_presetcount, k1946_sha_presets, k1946_sha_presetcount, "F");
	if (matches(model, "K1946-51*"))
		off(SHA); // the presets stay, the command is not offered
	range(TMP, -150, 50, 0.2);
	readonly(TMP);
	const bool cooled = matches(model, "K1946-\?\?-\?\?N*") || matches(model, "K1946-51*");
	if (cooled) {
		range(TST, -150, 0, 5, -100);
		range(AET, 0.02, 86400, 0.001, 0.02);
	} else {
		range(TST, -80, 0, 5, -50);
		range(AET, 0.02, 7200, 0.001, 0.02);
	}
	queried(TST);
	range(CAI_H, 1, 65535, 1, 1);
	range(CAI_V, 1, 65535, 1, 1);
	readonly(CAI_H);
	readonly(CAI_V);
	list(CAI_I, {8, 10, 12, 14, 16});
	list(CAI_S, {8, 10, 12, 14, 16});
	readonly(CAI_I);
	readonly(CAI_S);

	readoutspeed_scheme = 2;
	capture_scheme = 4;
	capturestart_scheme = 1;
	cooler_scheme = cooled ? 5 : 8;
	grabber_mask = 1;
}

void TAVO_COMMAND::setup_K1946_80(const char *model)
{
	sensorwidth = 640;
	sensorheight = 480;
	sensorkind = 8;
	horzrule = vertrule = 4;
	replace_timinginfo(new_timinginfo_K1946_80());
	set_k1946_80_readout_variant(model);
	triggerscheme = 4;
	exposuretype_internal = exposuretype_external = 42;
	exposuretiming = 12;
	synccmd_internal = &SYNCCMD_INTERNAL_K1946;
	synccmd_extedge = &SYNCCMD_EXTEDGE_TOLVI;
	synccmd_softedge = &SYNCCMD_SOFTEDGE_TOLVI;
	letters(AMD, "IE");
	removegroups(AMD, 0x10004);

	// Exposure is a whole number from 1 to 255 held in AET_long; this setup gives AET itself no
	// range.
	range(AET_long, 1, 255, 1, 1);
	range(SHT, 0, 509, 1, 0);
	range(ACN, 1, 999, 1, 1);
	range(FCN, 0, 255, 1, 0);
	letters(SAG, "LHS");
	letters(SSP, "HS");
	letters(SMD, "E");
	SAR.support();
	// 'R' is the single letter allowed, so the value set next is the one the command can hold.
	letters(SAR_char, "R");
	SAR_char.set_value('R');
	sentagain(SAR_char);
	letters(CEC, "EFV");
	range(CEG, 0, 255, 1, 0);
	range(CEO, 0, 255, 1, 0);
	range(CVG, 0, 255, 1, 0);
	range(CVO, 0, 255, 1, 0);
	readonly(CVG);
	readonly(CVO);
	alwayssend(CVG);
	alwayssend(CVO);
	readonly(FRT);
	readonly(SCA);
	// The lists take the size assigned at the top, 640 and 480, as their one entry, so those
	// assignments must come first.
	list(CAI_H, {sensorwidth});
	list(CAI_V, {sensorheight});
	list(CAI_I, {8, 10, 12, 14, 16});
	list(CAI_S, {8, 10, 12, 14, 16});
	readonly(CAI_H);
	readonly(CAI_V);
	readonly(CAI_I);
	readonly(CAI_S);

	readoutspeed_scheme = 2;
	capture_scheme = 4;
	capturestart_scheme = 1;
	grabber_mask = 1;
	porttimeout = 2500; // the reply time-out the view gives its port at open
}

// Sets a few schemes and rules and no commands, sensor size or timing info; those stay as the
// object had them before the call.
void TAVO_COMMAND::setup_K1946_VELKORA()
{
	sensorkind = 1;
	horzrule = vertrule = 1;
	triggerscheme = 3;
	readoutspeed_scheme = 2;
	grabber_mask = 1;
}
