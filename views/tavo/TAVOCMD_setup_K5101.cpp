/*
 * Setups of the K5101 family (and the K8891 camera, built on the K5101-00C):
 * the K5101 base over the K4199-95 base, and what each model changes.
 */
#include "TAVOCMD.h"

#include <string.h>

#include "TAVOCMD_setupvocab.h"
#include "timingfactories.h"

using namespace setupvocab;

// Lays the settings shared by the models that call it over those of the K4199-95 base. A model
// setup first stores its kind, rules, clock and timing info, then calls this, then changes what
// differs; its own changes must follow the call, since values such as grabber_mask are overwritten
// here. setup_K5101_00C does not pass through this base but sets its values directly, and
// setup_K8891 starts from that one.
void TAVO_COMMAND::_setup_K5101_base()
{
	const char *model = CAI_T.get_text();
	const bool kind20 = sensorkind == 20;
	// Kind 20 comes from setup_K5101_forYQJ, which has already stored its own 288 x 64 size; the
	// other callers rely on the size set here.
	if (!kind20) {
		sensorwidth = 1344;
		sensorheight = 1024;
		// A "P" behind the eighth character: the PIV option (the base then offers EMD 'F').
		if (strlen(model) > 8 && strchr(model + 8, 'P'))
			synccmd_extpivedge = &SYNCCMD_EXTPIVEDGE;
	}
	// Needs the size and the PIV pointer in place. The lines below adjust what it leaves, so they
	// cannot move above it.
	_setup_K4199_95_base();
	triggerscheme = 7;
	only(ESC, "MI");
	setup_escmap("IM-IBM--");
	letters(LMD, "HL");
	letters(SHA_char, "M");
	AMD.set_tries(6);
	off(CEO);
	CEG.reset_support();
	range(CEG, 0, 1, 1, 0);
	rangeform(FBL, 1);
	readoutspeed_scheme = 0;
	grabber_mask = 1024;
	setup_viewflags("_setup_K5101_base");
	if (!kind20)
		setup_viewflags("_setup_K5101_base", "kind not 20");
}

void TAVO_COMMAND::setup_K5101()
{
	sensorkind = 4;
	horzrule = vertrule = 2;
	baseclock = 4e7;
	const char *version = VER.get_text();
	// Version "1.2" takes the v12 timing, "1.3" and later the v13 one.
	replace_timinginfo(below(version, "1.3") ? new_timinginfo_K5101v12(1) : new_timinginfo_K5101v13());
	_setup_K5101_base();
	if (below(version, "1.1"))
		setup_emptyslots(14, 19);
	setup_viewflags("setup_K5101");
}

void TAVO_COMMAND::setup_K5101_01()
{
	sensorkind = 4;
	horzrule = vertrule = 2;
	baseclock = 29491200;
	replace_timinginfo(new_timinginfo_K5101v12(0));
	_setup_K5101_base();
	// Replaces the 1024 stored by the base, so it must stay after the call.
	grabber_mask = 2;
}

void TAVO_COMMAND::setup_K5101_53_15C()
{
	sensorkind = 9;
	horzrule = vertrule = 1;
	baseclock = 4e7;
	replace_timinginfo(new_timinginfo_K5101_50C());
	_setup_K5101_base();
	triggerscheme = 7;
}

void TAVO_COMMAND::setup_K5101_50C()
{
	sensorkind = 3;
	horzrule = vertrule = 1;
	baseclock = 4e7;
	replace_timinginfo(new_timinginfo_K5101_50C());
	_setup_K5101_base();
	triggerscheme = 7;
	// The limit here is "1.0H", not the "1.1" that setup_K5101 and setup_K5101_16C use.
	if (below(VER.get_text(), "1.0H"))
		setup_emptyslots(14, 19);
	only(SPX, {1, 2, 4, 8, 816});
}

void TAVO_COMMAND::setup_K5101_16C()
{
	sensorkind = 4;
	horzrule = vertrule = 2;
	baseclock = 4e7;
	replace_timinginfo(new_timinginfo_K5101_16C());
	_setup_K5101_base();
	triggerscheme = 7;
	if (below(VER.get_text(), "1.1"))
		setup_emptyslots(14, 19);
	only(SPX, {1, 2, 4});
	// The base has just offered LMD with "HL"; this model withdraws it.
	off(LMD);
	range(FBL, 1, 65535, 1, 1);
}

void TAVO_COMMAND::setup_K5101_forYQJ()
{
	// Stored before the base call, which leaves the size alone for kind 20.
	sensorwidth = 288;
	sensorheight = 64;
	baseclock = 4e7;
	sensorkind = 20;
	horzrule = vertrule = 9;
	replace_timinginfo(new_timinginfo_K5101_forYQJ());
	_setup_K5101_base();
	exposuretype_internal = 24;
	only(SPX, {4});
	letters(OMD, "AL");
	framebundle_scheme = 1;
}

void TAVO_COMMAND::setup_K5101_00C()
{
	sensorkind = 1;
	horzrule = vertrule = 1;
	triggerscheme = 1;
	letters(AMD, "NE");
	letters(TMD, "IE");
	letters(NMD, "NSF");
	range(FBL, 1, 100, 1, 1);
	range(SVB, 1, 29999, 1, 1);
	range(HLN, 1500, 30000, 1, 1500);
	range(CEG, 0, 255, 1, 0);
	readoutspeed_scheme = 0;
	grabber_mask = 1024;
}

void TAVO_COMMAND::setup_K8891()
{
	setup_K5101_00C();
	sensorkind = 4;
	horzrule = vertrule = 2;
	triggerscheme = 7;
	letters(ATP, "NP");
	letters(ESC, "BI");
	setup_escmap("IB-IB---");
	// setup_K5101_00C gave HLN 1500 to 30000; that is cleared before the wider range from 696 is
	// given.
	HLN.reset_support();
	range(HLN, 696, 65535, 1, 696);
	UNQ_1.support();
	grabber_mask = 1024;
}
