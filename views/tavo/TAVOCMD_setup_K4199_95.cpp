/*
 * Setups of the K4199-95 family (and the K2827 and TAVO ER-SP1 cameras):
 * the shared base with the frame-blanking and shutter counts sized from the
 * model's timing object, and what each model changes on it. A setup runs
 * in this order: sensor geometry, timing object, base, commands, trigger
 * description, model constants and flags.
 */
#include "TAVOCMD.h"

#include <string.h>

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"
#include "timinginfo.h"

using namespace setupvocab;

// Reads horzrule, vertrule, sensorkind, timinginfo and the PIV slots, so a model's setup must set
// these before the call. What a model takes away or replaces has to come after it, or the base
// would put it back.
void TAVO_COMMAND::_setup_K4199_95_base()
{
	const char *model = CAI_T.get_text();
	exposuretype_internal = 4;
	exposuretype_external = 7;
	exposuretiming = 1;
	letters(AMD, "NE");
	letters(EMD, "EL");
	if (synccmd_extpivedge || synccmd_softpivedge)
		letters(EMD, "F"); // the PIV patterns need the letter
	letters(ATP, "NP");
	letters(ESC, "BDI");
	setup_escmap("IB-IBD--");

	list(SPX, {1, 2, 4, 8});
	const bool tenbit = matches(model, "K4199-~10*");
	// Ten-bit models lose the 12 in both lists, so the depths on offer and those reported by CAI_I
	// stay in agreement.
	if (tenbit) {
		list(ADS, {10, 8});
		list(CAI_I, {8, 10});
	} else {
		list(ADS, {12, 8});
		list(CAI_I, {8, 10, 12});
	}
	readonly(CAI_I);
	// Sensor kind 20 is tested first and wins over the rules. Rule pairs other than 1/1 and 5/5
	// take the last branch: the K2827 with 1 and 2 gets "NSA".
	if (sensorkind == 20)
		letters(SMD, "NA");
	else if (horzrule == 1 && vertrule == 1)
		letters(SMD, "NS");
	else if (horzrule == 5 && vertrule == 5)
		letters(SMD, "SIA");
	else
		letters(SMD, "NSA");
	letters(SFD, "FO");
	letters(SHA_char, "FK");
	range(CEO, 0, 255, 1, 0);
	range(CEG, 0, 255, 1, 0);
	setup_subarray_horz(horzrule);
	setup_subarray_vert(vertrule);
	letters(NMD, "SFN");
	// Starting at zero and testing both counts above zero keeps a failed or empty answer from
	// producing a range that ends below its start.
	int fblmax = 0, shtmax = 0;
	if (timinginfo && timinginfo->get_maxvalue_fblsht(*this, fblmax, shtmax) && fblmax > 0 && shtmax > 0) {
		range(SHT, 1, shtmax, 1, shtmax);
		// If the largest count is 1, the range holds a single value and the step is 0 instead of
		// 1.
		range(FBL, 1, fblmax, fblmax == 1 ? 0 : 1, 1);
		range(EST, 1, 95040, 1, shtmax);
	} else {
		// No timing object to size them: offered without a range.
		SHT.support();
		FBL.support();
		EST.support();
	}

	readoutspeed_scheme = 0;
	capture_scheme = 1;
	capturestart_scheme = 2;
	exposuretime_upper = 10;
	triggerblanking_default = 0.002;
	optflags4 |= OPTFLAGS4_TGRESET_DENYCOMM;
	optflags15 |= OPTFLAGS15_FIRE_AT_START;
	setup_viewflags("_setup_K4199_95_base");
}

void TAVO_COMMAND::setup_K4199_95_V1_0()
{
	sensorwidth = 1280;
	sensorheight = 1024;
	baseclock = 1e9;
	sensorkind = 2;
	horzrule = vertrule = 1;
	replace_timinginfo(new_timinginfo_K4199_95NR());
	_setup_K4199_95_base();
	triggerscheme = 7;
	// The base has just offered these three, so they can only be withdrawn after it has run.
	off(ATP);
	off(SPX);
	off(ADS);
	grabber_mask = 1;
	setup_viewflags("setup_K4199_95_V1_0");
}

void TAVO_COMMAND::setup_K4199_95NR(const char *model)
{
	sensorwidth = 1280;
	sensorheight = 1024;
	baseclock = 1e9;
	sensorkind = 3;
	horzrule = vertrule = 1;
	replace_timinginfo(new_timinginfo_K4199_95NR());
	_setup_K4199_95_base();
	triggerscheme = 7;
	// Drops the 1, 2, 4, 8 list of the base, because letters and lists given later don't take the
	// old entries away. The "SC" models get no new list here.
	SPX.reset_support();
	if (matches(model, "K4199-95-1?SC")) {
		// The superpixel list comes from the camera's "CAI B" at the initial update.
		readonly(CAI_B);
		initialupdate_rule = 2;
	} else if (matches(model, "K4199-95-1?NR*")) {
		list(SPX, {2, 4});
	} else {
		list(SPX, {2, 4, 8});
	}
	grabber_mask = 1;
	setup_viewflags("setup_K4199_95NR");
}

void TAVO_COMMAND::setup_K4199_95NRK()
{
	sensorwidth = 1344;
	sensorheight = 1024;
	baseclock = 1e9;
	sensorkind = 3;
	horzrule = vertrule = 1;
	replace_timinginfo(new_timinginfo_K4199_95NRK());
	_setup_K4199_95_base();
	triggerscheme = 7;
	letters(SHA_char, "M");
	only(SPX, {2, 4, 8});
	grabber_mask = 1;
	setup_viewflags("setup_K4199_95NRK");
}

void TAVO_COMMAND::setup_K4199_95ER()
{
	sensorwidth = 1344;
	sensorheight = 1024;
	baseclock = 1e9;
	horzrule = vertrule = 2;
	// The letters behind "ER" in the model text name the camera's options.
	char options[64] = {0};
	int n = 0;
	const char *er = strstr(CAI_T.get_text(), "ER");
	// This model is recognised before the letter scan, so it has no options and takes rule 1 in
	// both directions.
	if (er && strncmp(er, "ER-04H864", 9) == 0) {
		horzrule = vertrule = 1;
	} else if (er) {
		// Letters other than 'P' and 'T' are skipped. The loop stops one short of the array size,
		// and the zeroed array keeps the text terminated. A text ending in "ERT" gives the options
		// "T", fills the TDI slot and sets both rules to 1.
		for (const char *p = er + 2; *p && n < (int)sizeof options - 1; ++p) {
			if (*p == 'P') {
				options[n++] = 'P';
				synccmd_extpivedge = &SYNCCMD_EXTPIVEDGE;
			} else if (*p == 'T') {
				options[n++] = 'T';
				synccmd_tdipulse = &SYNCCMD_TDIPULSE_TAVOER;
				horzrule = vertrule = 1;
			}
		}
	}
	// Must be settled before the base runs, since the base picks the SMD letters by sensorkind.
	if (synccmd_tdipulse) {
		triggerscheme = 6;
		sensorkind = 1;
	} else {
		triggerscheme = 7;
		sensorkind = 4;
	}
	replace_timinginfo(new_timinginfo_K4199_95ER());
	_setup_K4199_95_base();
	letters(LMD, "HL");
	letters(SHA_char, "M");
	readonly(CAI_O);
	CAI_O.set_text_safely(options);
	protect(AMD, 0.12);
	protect(EST, 0.12);
	ignorecommand_period = 0.12;
	grabber_mask = 1;
	setup_viewflags("setup_K4199_95ER");
}

void TAVO_COMMAND::setup_K4199_95e03()
{
	sensorwidth = 1344;
	sensorheight = 1024;
	sensorkind = 2;
	horzrule = vertrule = 1;
	// No timing object is created in this setup. The base sizes SHT, FBL and EST from one already
	// in place, or offers them without ranges if there is none.
	_setup_K4199_95_base();
	triggerscheme = 7;
	gatekind = 2;
	letters(LMD, "HL");
	letters(SHA_char, "M");
	range(USO, 0, 1814, 1, 0);
	range(USW, 1, 1815, 1, 1);
	range(MGS, 1, 65535, 1, 1);
	us_unit = 6.781e-8;
	uso_base = 1.58e-5;
	multigate_delay = 0;
	multigate_width = 1;
	grabber_mask = 1;
	setup_viewflags("setup_K4199_95e03");
}

void TAVO_COMMAND::setup_K4199_95HR()
{
	sensorwidth = 4000;
	sensorheight = 2624;
	baseclock = 1e8;
	sensorkind = 6;
	horzrule = vertrule = 5;
	replace_timinginfo(new_timinginfo_K4199_95HR());
	_setup_K4199_95_base();
	triggerscheme = 8;
	exposuretype_internal = exposuretype_external = 3;
	// Replaces the base's letters, as do the other only() calls here; 'T' was not among them
	// before.
	only(EMD, "ELT");
	synccmd_extedge = &SYNCCMD_EXTEDGE_T;
	setup_emptyslots(14, 15);
	only(ESC, "B");
	only(NMD, "TSN");
	range(AET, 0, 10, 0.001);
	if (atleast(VER.get_text(), "1.03.40"))
		rangeform(AET, 1);
	off(SHA_char);
	only(SPX, {2, 4});
	// A new superpixel factor changes the trigger group, and what SMD changes.
	addgroups(SPX, 0x2, 0x2 | SMD.get_updatemask2());
	capturestart_scheme = 4;
	grabber_mask = 2;
	// An empty revision text or a first letter up to 'B' sets the flag; from 'C' on it is left as
	// it was.
	if (infpart2[0] == 0 || infpart2[0] <= 'B')
		optflags5 |= OPTFLAGS5_SUBARRAY_INTERNAL_ONLY;
	// The base sets this flag, so it has to be cleared after that call.
	optflags15 &= (uint8_t)~OPTFLAGS15_FIRE_AT_START;
}

void TAVO_COMMAND::setup_K2827()
{
	sensorwidth = 1280;
	sensorheight = 1024;
	baseclock = 1e9;
	sensorkind = 35;
	horzrule = 1;
	vertrule = 2;
	replace_timinginfo(new_timinginfo_K2827());
	_setup_K4199_95_base();
	triggerscheme = 7;
	only(SPX, {1, 2});
	readoutspeed_scheme = 0;
	exposuretime_upper = 1;
	grabber_mask = 1;
}

// Changes these fields alone. The base isn't run, so geometry, timing object and command support
// stay as they were before the call.
void TAVO_COMMAND::setup_K2827_10NRK()
{
	sensorkind = 4;
	horzrule = vertrule = 2;
	triggerscheme = 7;
	readoutspeed_scheme = 0;
	grabber_mask = 1;
}

void TAVO_COMMAND::setup_TAVOERSP1()
{
	// As with the K2827-10NRK, only constants are set and the base isn't called.
	sensorkind = 1;
	horzrule = vertrule = 1;
	triggerscheme = 7;
}
