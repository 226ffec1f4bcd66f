/*
 * The gen-2 model setups: sensor parameters, the timing object, and for
 * every command whether the model has it, with which ranges, lists,
 * defaults, access, links and query caches; last the commands whose
 * defaults the view sends at initialisation.
 */
#include "VEXORCMD2.h"

#include <string.h>

#include <initializer_list>

#include "vexortext.h"

namespace {

void always(xcommand2 *c)
{
	c->set_supported();
	c->sendflags |= CMD2_ALWAYSSEND;
}

void set_only(xcommand2 *c)
{
	c->set_access(CMD2_WRITABLE);
}

void query_only(xcommand2 *c)
{
	c->set_access(CMD2_READABLE);
}

void cache(xcommand2 *c)
{
	c->set_access(CMD2_READABLE);
	c->query_cache_ms = 60000;
}

/* The initialisation mark, on the commands the setup left supported. */
void initialised(std::initializer_list<xcommand2 *> commands)
{
	for (xcommand2 *c : commands)
		if (c->is_supported())
			c->initflags |= CMD2_INITIALISED;
}

// The top speed is both the maximum and the default. The step of 0.001 agrees with the three
// decimals.
void scanspeed(cmd2_xSS *ss, double min, double max)
{
	ss->support_range_mode(1, 2, 0);
	ss->support_range_speed(min, max, 0.001, max);
	ss->decimals = 3;
	ss->followbinning = 1;
}

/* Switch and polarity {0, 1} 0, the kinds (with or without kind 2) and their data. */
void testpattern(cmd2_xTP *tp, bool kind2)
{
	tp->support_range_switch(0, 1, 0);
	tp->support_range_polarity(0, 1, 0);
	if (kind2)
		tp->support_range_kind(0, 1, 2, 3, 8, 0);
	else
		tp->support_range_kind(0, 1, 3, 8, 0);
	tp->support_range_data(0, 0, 9, 1, 0);
	tp->support_range_data(1, 0, 9, 1, 0);
	if (kind2)
		tp->support_range_data(2, 0, 8, 1, 0);
	tp->support_range_data(3, 0, 255, 1, 0);
	tp->support_range_data(4, 0, 0, 1, 0);
}

/* CS: memories 0..last, kinds 0..2, always sent, long time-out, set only; CL the same ranges, always sent. */
void calibmemory(cmd2_xlong2 *cs, cmd2_xlong2 *cl, int last)
{
	cs->support_range(0, 0, last, 1, 0);
	cs->support_range(1, 0, 2, 1, 0);
	always(cs);
	cs->set_timeout(5000);
	set_only(cs);
	cl->support_range(0, 0, last, 1, 0);
	cl->support_range(1, 0, 2, 1, 0);
	always(cl);
}

/* pixels x rate as an int, held at the int's bounds (the width may come from a camera text). */
int32_t pixelrate(int32_t pixels, double rate)
{
	// The product is formed in double, so it can't overflow before the test: 1536 pixels at 50000
	// give 76800000, while 128000000 pixels at 4166.666 are held at 2147483647.
	double r = pixels * rate;
	return r >= 2147483647.0 ? 2147483647 : r <= 0 ? 0 : (int32_t)r;
}

void judgement(cmd2_xBJ *bj)
{
	bj->support_range(0, 1, 1);
	bj->flags |= CMD2_VOLATILE;
}

// The first two values can only be 0; the caller chooses the maximum and the default of the third
// alone.
void samples(cmd2_xlong3 *js, int max, int d)
{
	js->support_range(0, 0, 0, 1, 0);
	js->support_range(1, 0, 0, 1, 0);
	js->support_range(2, 0, max, 1, d);
}

} // namespace

// Covers five model values. The V3 value is distinct from the plain 321 here, so each comparison
// with m has to name the variant it means.
void VEXOR2_COMMAND::setup_K59952(CAMERAMODEL m)
{
	bool is290 = m == CAMERAMODEL_K59952_121, is294 = m == CAMERAMODEL_K59952_461B;
	horzpixelcount = is290 ? 1536 : is294 ? 6144 : 4608;
	vertpixelcount = 150;
	pixelwidth = pixelheight = 4.8e-5;
	bitsperchannel = is294 ? 16 : 12;
	// Serves both the pixel rate and the upper end of SS: 50000 for the 121, 30000 for the 322 and
	// 461B, 20000 for both 321 variants. The 461B thus reaches 6144 * 30000 = 184320000.
	double top = is290 ? 50000 : (m == CAMERAMODEL_K59952_322 || is294) ? 30000 : 20000;
	maxpixelrate = pixelrate(horzpixelcount, top);
	frameheight = 150;
	frameheight_min = 1;
	frameheight_max = 65536;
	frameheight_step = 1;
	channelcount = 0;
	usersetfloor = m == CAMERAMODEL_K59952_321V3 ? 1024 : 0;
	// Releases the object of an earlier setup, so initial_setup can run again on the same object.
	// On the first run the pointer is null and the delete does nothing.
	delete timing;
	timing = new xcmd2timinginfo_K59952(m);

	GM->support_mode(0, 8, 18, 0);
	TD->support_range(1, 2, 1, 1);
	BG2->support_range(0, 1, 2, 1, 1);
	BG2->support_range(1, 1, 2, 1, 1);
	scanspeed(SS, is290 ? 300 : 200, top);
	FB->support_range(1, 255, 1, 1);
	testpattern(TP, !is294);

	always(DB);
	always(BA);
	always(CI);
	calibmemory(CS, CL, 15);
	AI->support_range(0, 3, 1, 0);
	always(AI);
	GW->support_range(1, 3, 1, 1);
	always(GW);
	// The upper limits follow bitsperchannel: 65535 is the largest 16-bit value, 4095 the largest
	// 12-bit value. Change them together with the depth above.
	if (is294) {
		BS2->support_range(0, 512, 65535, 1, 8191);
		BS2->support_range(1, 4096, 65535, 1, 8192);
	} else {
		BS2->support_range(0, 32, 4095, 1, 511);
		BS2->support_range(1, 256, 4095, 1, 512);
	}
	samples(JS, 10, is294 ? 8 : 7);
	judgement(BJ);
	CM->support_target(1, 1024, 0);
	if (is294)
		CM->support_userset_range(16384, 65535, 1, 65535);
	else if (m == CAMERAMODEL_K59952_321V3)
		CM->support_userset_range(32, 4095, 1, 4095);
	else
		CM->support_userset_range(1024, 4095, 1, 4095);
	featureflags |= VEXOR2_FEATURE_CMTARGET;
	// The width divided by 1536: 1, 3 or 4. The first GT2 value then runs to 6, 18 or 24, and that
	// top is also its default.
	int a = is290 ? 1 : is294 ? 4 : 3;
	GT2->support_range(0, 0, 6 * a, 1, 6 * a);
	GT2->support_range(1, 0, 63, 1, 0);
	set_only(GT2);
	// V3 is not included, so it gets neither RG nor GI from this setup.
	if (m == CAMERAMODEL_K59952_321 || m == CAMERAMODEL_K59952_322) {
		query_only(RG);
		GI->support_range(0, 1, 1, 0);
		GI->link_to(RG, 0);
	}
	if (m == CAMERAMODEL_K59952_322 || is294) {
		RO->support_range(0, 5, 1, 0);
		UI->support_mode(10, 30, 50, 100, 0);
	}
	if (is294) {
		// Four sensors of 1536 pixels make up the width of 6144. These three count from 0 to 1535,
		// whereas PL runs from 1 to 1536.
		for (cmd2_xZigzag *z : {PS, PY, PO}) {
			z->support_range(0, 1535, 1);
			z->set_sensorcount(4);
			query_only(z);
		}
		PL->support_range(1, 1536, 1);
		PL->set_sensorcount(4);
		query_only(PL);
	}

	query_only(QF);
	// Reads what the TD set-up above left behind, so it must stay below it.
	QF->twostatus = TD->is_supported();
	set_only(CP);
	set_only(SP);
	cache(WF);
	cache(MT1);
	featureflags |= VEXOR2_FEATURE_MT3;
	query_only(SR);
	// Comes last because unsupported commands are skipped. RO and UI can therefore be listed for
	// all variants, although only the 322 and the 461B give them ranges here.
	initialised({GM, TD, BG2, SS, FB, TP, CL, AI, RO, UI, BS2, JS, CM, GT2});
}

// cai_t decides the binning list: only the exact text K49235-501 adds factor 4, and a null counts
// as a different text.
void VEXOR2_COMMAND::setup_K49235(const char *cai_t)
{
	horzpixelcount = 9216;
	vertpixelcount = 110;
	pixelwidth = pixelheight = 4.8e-5;
	bitsperchannel = 12;
	// 9216 pixels at the top SS rate of 8000, so the two numbers belong together.
	maxpixelrate = 73728000;
	frameheight = 110;
	frameheight_min = 1;
	frameheight_max = 65536;
	frameheight_step = 1;
	featureflags = VEXOR2_FEATURE_CMTARGET | VEXOR2_FEATURE_MT3;
	delete timing;
	timing = new xcmd2timinginfo_K49235;

	GM->support_mode(0, 8, 18, 0);
	// Byte for byte, its end included.
	if (strcmp(cai_t ? cai_t : "", "K49235-501") == 0)
		BG1->support_mode(1, 2, 4, 0);
	else
		BG1->support_mode(1, 2, 0);
	scanspeed(SS, 200, 8000);
	FB->support_range(1, 255, 1, 1);
	testpattern(TP, true);

	always(DB);
	always(BA);
	always(CI);
	// This model stops at memory 7, where the other setups pass 15.
	calibmemory(CS, CL, 7);
	AI->support_range(0, 3, 1, 0);
	always(AI);
	GW->support_range(1, 3, 1, 1);
	always(GW);
	BS2->support_range(0, 32, 4095, 1, 511);
	BS2->support_range(1, 256, 4095, 1, 512);
	samples(JS, 10, 7);
	judgement(BJ);
	CM->support_target(1, 1024, 0);
	CM->support_userset_range(1024, 4095, 1, 4095);
	// The default of 18 lies below the top of 24, unlike in setup_K59952, where the two are equal.
	GT2->support_range(0, 0, 24, 1, 18);
	GT2->support_range(1, 0, 31, 1, 0);
	set_only(GT2);
	query_only(RG);
	GI->support_range(0, 1, 1, 0);
	GI->link_to(RG, 0);
	query_only(QR);
	RO->support_range(0, 5, 1, 0);
	// RO and UI are both linked to QR, told apart by the indices 0 and 1.
	RO->link_to(QR, 0);
	UI->support_mode(10, 30, 50, 100, 0);
	UI->link_to(QR, 1);

	query_only(QF);
	QF->twostatus = TD->is_supported();
	set_only(CP);
	set_only(SP);
	cache(WF);
	cache(MT1);
	query_only(SR);
	initialised({GM, BG1, SS, FB, TP, CL, AI, BS2, JS, CM, GT2});
}

// The width comes from the CT text, so that text has to be in place before initial_setup is
// called; without a usable number the width and pixel rate become 0.
void VEXOR2_COMMAND::setup_K91374()
{
	// The element count: digits from the type text's 8th character on.
	const char *type = CT->get_text();
	int n = 0;
	// The length is bounded by the buffer size plus one, so the scan stops even if no terminator
	// turns up. A length above 7 guarantees that type[7] is part of the text.
	int length = (int)strnlen(type, CT->get_buffersize() + 1);
	if (length > 7) {
		int digits = 0;
		n = vexortext_decimal(type + 7, length - 7, nullptr, &digits);
		// Testing the first character rejects a sign or blank ahead of the number. The limit of
		// 1000000 keeps 128 * n at 128000000 or less, well inside an int32_t.
		if (type[7] < '0' || type[7] > '9' || n < 0 || n > 1000000)
			n = 0;
	}
	// With n = 10 this gives 1280 pixels, and the rate below becomes 1280 * 4166.666, cut to
	// 5333332.
	horzpixelcount = 128 * n;
	vertpixelcount = 1;
	pixelwidth = pixelheight = 4.0e-4;
	bitsperchannel = 14;
	maxpixelrate = pixelrate(horzpixelcount, 4166.666);
	frameheight = 128;
	frameheight_min = 1;
	frameheight_max = 65536;
	frameheight_step = 1;
	featureflags = VEXOR2_FEATURE_CMTARGET;
	delete timing;
	timing = new xcmd2timinginfo;

	// Mode 8 is absent, which makes get_binning keep vert at 1 for this model even though BG1
	// holds a single factor.
	GM->support_mode(0, 18, 0);
	BG1->support_range(1, 2, 1, 1);
	OM->support_range(0, 1, 1, 0);
	DV->support_range(0, 1, 1, 0);
	scanspeed(SS, 166.667, 4166.666);
	testpattern(TP, false);

	always(DB);
	always(BA);
	always(CI);
	calibmemory(CS, CL, 15);
	BS2->support_range(0, 128, 16383, 1, 2047);
	BS2->support_range(1, 1024, 16383, 1, 2048);
	samples(JS, 10, 7);
	judgement(BJ);
	CM->support_target(1024, 0);
	CM->support_userset_range(4096, 16383, 1, 16383);
	// Minimum, maximum and default are all n, so the first GT2 value is fixed by the element count
	// read from the type text.
	GT2->support_range(0, n, n, 1, n);
	GT2->support_range(1, 0, 7, 1, 4);
	set_only(GT2);
	query_only(RG);
	GI->support_range(0, 1, 1, 0);
	GI->link_to(RG, 0);
	RO->support_range(0, 5, 1, 0);
	UI->support_mode(10, 30, 50, 100, 150, 200, 0);
	UI->set_valuedefault(30);
	UE->extent = horzpixelcount;
	UE->slotcount = 4;
	// Both numbers move in steps of 4, the first up to the width minus 4 and the second up to the
	// full width. By default slot 0 spans the whole width and slots 1 to 3 are 0, 0.
	UE->support_region_range(0, horzpixelcount - 4, 4, 0, horzpixelcount, 4);
	UE->set_valuedefault(0, 0, horzpixelcount);
	for (int i = 1; i < 4; i++)
		UE->set_valuedefault(i, 0, 0);

	query_only(QF);
	QF->twostatus = TD->is_supported();
	set_only(CP);
	set_only(SP);
	cache(MT1);
	query_only(SR);
	initialised({GM, DV, BG1, OM, SS, TP, CL, RO, UI, UE, BS2, JS, CM, GT2});
}

void VEXOR2_COMMAND::setup_K27160_30_50()
{
	horzpixelcount = 4096;
	vertpixelcount = 128;
	pixelwidth = pixelheight = 1.465e-4;
	bitsperchannel = 12;
	// 4096 pixels at the top SS rate of 17500.
	maxpixelrate = 71680000;
	frameheight = 128;
	frameheight_min = 1;
	frameheight_max = 65536;
	frameheight_step = 1;
	channelcount = 2;
	featureflags = VEXOR2_FEATURE_CMTARGET;
	delete timing;
	timing = new xcmd2timinginfo_K27160_30_50;

	GM->support_mode(0, 8, 18, 0);
	BG2->support_range(0, 1, 2, 1, 1);
	BG2->support_range(1, 1, 2, 1, 1);
	scanspeed(SS, 200, 17500);
	FB->support_range(1, 255, 1, 1);
	testpattern(TP, false);

	always(DB);
	always(BA);
	always(CI);
	calibmemory(CS, CL, 15);
	AI->support_range(0, 3, 1, 0);
	always(AI);
	GW->support_range(1, 3, 1, 1);
	always(GW);
	// Two pairs with equal limits, at indices 0 and 1 and at 2 and 3; each pair has the ranges
	// that BS2 gets on the other 12-bit models. Support for BS4 or GT3 also makes is_dualenergy
	// true.
	BS4->support_range(0, 32, 4095, 1, 511);
	BS4->support_range(1, 256, 4095, 1, 512);
	BS4->support_range(2, 32, 4095, 1, 511);
	BS4->support_range(3, 256, 4095, 1, 512);
	samples(JS, 10, 7);
	judgement(BJ);
	CM->support_target(1, 1024, 0);
	CM->support_userset_range(1024, 4095, 1, 4095);
	GT3->support_range(0, 0, 4, 1, 4);
	GT3->support_range(1, 0, 63, 1, 0);
	GT3->support_range(2, 0, 63, 1, 0);
	set_only(GT3);

	query_only(QF);
	QF->twostatus = TD->is_supported();
	set_only(CP);
	set_only(SP);
	cache(MT1);
	query_only(SR);
	initialised({GM, BG2, SS, FB, TP, CL, AI, BS4, JS, CM, GT3});
}

// Needs the VER text beforehand, because the version decides which commands exist.
void VEXOR2_COMMAND::setup_K4369_JQ98803()
{
	// Strictly above: a camera reporting exactly 0.01.00 still gets the smaller command set.
	bool newer = vexortext_compare(VER->get_text(), "0.01.00") > 0;
	horzpixelcount = 1984;
	vertpixelcount = 16;
	pixelwidth = pixelheight = 2.0e-4;
	bitsperchannel = 14;
	maxpixelrate = 19840000;
	frameheight = 16;
	frameheight_min = 1;
	frameheight_max = 65536;
	frameheight_step = 1;
	// Both values hold the channel area, TD orientation and exposure-by-BG bits; 0x1E adds
	// VEXOR2_FEATURE_GMSEND. The assignment drops bits set earlier.
	featureflags = newer ? 0x1E : 0x0E;
	delete timing;
	timing = new xcmd2timinginfo_K4369_JQ98803;

	if (newer)
		GM->support_mode(0, 8, 18, 0);
	else
		GM->support_mode(0, 8, 0);
	TD->support_range(1, 2, 1, 1);
	BG2->support_mode(0, 1, 2, 4, 0);
	BG2->support_mode(1, 1, 2, 4, 0);
	BG2->binningflag = 1;
	// DC mode 3 is offered only here. It is the value that makes the output address cover the
	// whole sensor height and that rules out a settable active line.
	if (newer) {
		OM->support_range(0, 1, 1, 0);
		DC->support_mode(0, 3, 4, 0);
		TI->support_range(0, 0, 15, 1, 0);
		TI->support_range(1, 1, 16, 1, 16);
		TI->stepadjust = 1;
		TR->support_mode(0, 1, 2, 0);
		DF->support_mode(0, 1, 0);
		LD->unittime = 6.4e-7;
		// The upper count gives 2343 * 6.4e-7 = 0.00149952; one more unit would pass 0.0015.
		LD->support_range_unitcount(1, 2343, 1, 1);
		LD->set_valuedefault_dir(1);
	} else {
		DC->support_mode(0, 4, 0);
	}
	cmd2_xtime_sp1 *const rates[2] = {SST, TE};
	// SST and TE share the same ranges, but the older version runs the loop once and so sets up
	// SST alone.
	for (int i = 0; i < (newer ? 2 : 1); i++) {
		cmd2_xtime_sp1 *r = rates[i];
		r->support_range(83.334, 10000, 0.001, 10000);
		// Both limits halve from one index to the next, in step with BG2's factors 1, 2 and 4. The
		// overall range above runs from the lowest minimum, 83.334, to the highest maximum, 10000.
		r->support_range_bin(0, 333.333, 10000);
		r->support_range_bin(1, 166.667, 5000);
		r->support_range_bin(2, 83.334, 2500);
		r->support_range_sp1(166.667, 600);
		r->perbinning = 1;
		r->decimals = 3;
	}
	AE->support_range(166.667, 600, 0.001, 600);
	AE->decimals = 3;
	query_only(AQ);
	testpattern(TP, false);

	always(DB);
	always(BA);
	calibmemory(CS, CL, 15);
	BS2->support_range(0, 10, 16383, 1, 1024);
	BS2->support_range(1, 10, 16383, 1, 1024);
	samples(JS, 11, 6);
	judgement(BJ);
	CM->support_target(1024, 0);
	CM->support_userset_range(512, 16383, 1, 16383);
	GT2->support_range(0, 0, 0, 1, 0);
	GT2->support_range(1, 0, 255, 1, newer ? 155 : 255);
	set_only(GT2);
	QH->support_range(0, 1, 1);
	FC->set_tablecount(16);
	query_only(FC);
	CF->support_range(0, 0, 2, 1, 0);
	CF->support_range(1, 0, 1, 1, 0);
	CF->support_range(2, 0, 1, 1, 0);
	for (cmd2_xregionarray *r : {OE, ES}) {
		r->support_regioncount_range(1, 4, 1);
		r->set_regioncount_default(1);
		// The bounds are inclusive pixel indices, hence the width minus 1: the default region 0 to
		// 1983 covers all 1984 pixels.
		r->support_region_range(0, horzpixelcount - 1, 1, 0, horzpixelcount - 1, 1);
		r->set_region_default(0, {0, horzpixelcount - 1});
	}
	if (newer) {
		LT->support_range(0, 1, 1, 0);
		// 16383 is the largest 14-bit value, matching bitsperchannel. The default parameters use
		// this full span and gamma defaults to 1.0.
		LG->support_range_lut(0, 16383, 1);
		LG->set_valuedefault_lutparams(0, 16383, 0, 16383);
		LG->support_range_gamma(0.01, 5.0, 0.01, 1.0);
	}

	query_only(QF);
	// Set directly instead of asking TD, which this setup gives a range in both versions.
	QF->twostatus = 1;
	QF->modeflag = 1;
	set_only(CP);
	set_only(SP);
	cache(MT2);
	query_only(SR);
	// Marked whatever the setup left supported.
	for (xcommand2 *c : {(xcommand2 *)GM, (xcommand2 *)DC, (xcommand2 *)TD, (xcommand2 *)BG2, (xcommand2 *)SST, (xcommand2 *)AE,
	                     (xcommand2 *)TP, (xcommand2 *)CF, (xcommand2 *)CL, (xcommand2 *)BS2, (xcommand2 *)JS, (xcommand2 *)CM,
	                     (xcommand2 *)OE, (xcommand2 *)ES, (xcommand2 *)GT2})
		c->initflags |= CMD2_INITIALISED;
	// These get their ranges only in the newer branches above, so the version test here has to
	// match those. The casts give the braced list one element type, which the loop needs to deduce
	// it.
	if (newer)
		for (xcommand2 *c : {(xcommand2 *)TI, (xcommand2 *)TR, (xcommand2 *)DF, (xcommand2 *)LD, (xcommand2 *)TE, (xcommand2 *)OM,
		                     (xcommand2 *)LT, (xcommand2 *)LG})
			c->initflags |= CMD2_INITIALISED;
}
