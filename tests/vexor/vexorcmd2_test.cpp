// VEXOR2_COMMAND: model identification, set-up dispatch, time-outs,
// binning, stream types, timing by model, stepped queries, line delay and
// the model setups.
#include <gtest/gtest.h>

#include <math.h>

#include <memory>

#include "VEXORCMD2.h"

namespace {

// The optional VER and CT texts go in before initial_setup runs, so a model whose set-up depends
// on the version or the type text finds them there. Defaults follow last, because the value reads
// in the tests need a setting in place and nothing here talks to a camera.
std::unique_ptr<VEXOR2_COMMAND> set_up(CAMERAMODEL model, const char *cai_t = "", const char *ver = nullptr, const char *ct = nullptr)
{
	auto t = std::make_unique<VEXOR2_COMMAND>();
	if (ver)
		t->VER->set_text(ver);
	if (ct)
		t->CT->set_text(ct);
	// An ASSERT cannot be used here, since gtest's fatal checks return without a value and this
	// function returns the table.
	EXPECT_EQ(1, t->initial_setup(cai_t, "", model, 0)) << model;
	for (int i = 0; i < VEXORCMD2_SLOTCOUNT; i++)
		if (t->get_command(i)->initflags & CMD2_INITIALISED)
			t->get_command(i)->set_defaultvalue_to_allparameter();
	return t;
}

TEST(Vexor2Identification, ModelTable)
{
	// The version picks between 291 and 292 for the same type text, with 3.0.0 as the border, and
	// an unreadable version counts as the older side. One trailing X or a carriage return is
	// accepted after the number, but XY or a blank makes the lookup fail.
	struct
	{
		const char *model, *version;
		int found;
		CAMERAMODEL number;
		int flags;
	} cases[] = {
		{"K59952-321", "3.0.0 rev", 1, 292, 0}, {"K59952-321", "2.9.9", 1, 291, 0},    {"K59952-321X", "2.09.00", 1, 291, 0},
		{"K59952-321X", "3.00.00", 1, 292, 0},  {"K59952-321XY", "2.09.00", 0, -1, -1}, {"K59952-121 ", "", 0, -1, -1},
		{"K59952-121\r", "", 1, 290, 0},        {"K91374-40", "", 1, 297, 6},           {"K91374-", "", 1, 297, 6},
		{"K49235-621", "", 1, 295, 3},          {"K4369-JQ40460", "", 1, 299, 2},       {"K59952-323", "x", 1, 293, 0},
		{"K59952-321", "junk", 1, 291, 0},
	};
	for (auto &c : cases) {
		// Both outputs start at -1, so the rows with found 0 also prove that a failed lookup
		// leaves no half-made result in either.
		CAMERAMODEL model = -1;
		int flags = -1;
		EXPECT_EQ(c.found, get_vexortype2(c.model, c.version, model, flags)) << c.model;
		EXPECT_EQ(c.number, model) << c.model << " " << c.version;
		EXPECT_EQ(c.flags, flags) << c.model;
	}
	int rows = 0;
	// A row with a null pattern ends the table. Adding or removing a model row means changing the
	// expected count as well.
	while (vexortype2_table[rows].pattern)
		rows++;
	EXPECT_EQ(15, rows);
}

TEST(Vexor2Table, ConstructionSetupAndTimeouts)
{
	VEXOR2_COMMAND t;
	// Slot order in the table and in the object must agree, since get_command finds a command by
	// index alone. Before set-up no command may count as supported.
	for (int i = 0; i < VEXORCMD2_SLOTCOUNT; i++) {
		xcommand2 *c = t.get_command(i);
		ASSERT_NE(nullptr, c);
		EXPECT_STREQ(vexorcmd2_slottable[i].mnemonic, c->get_mnemonic());
		EXPECT_FALSE(c->is_supported()) << c->get_mnemonic();
	}
	EXPECT_TRUE(t.WF->flags & CMD2_VOLATILE);
	EXPECT_EQ(15000, t.lutwaittimeout);
	struct
	{
		int word, ms;
	} words[] = {{0, 5000}, {99, 5000}, {100, 6000}, {5000, 55000}};
	// The time-out is 5000 ms plus 1000 ms for each full hundred of the word: 99 adds nothing, 100
	// gives 6000, and 5000 gives 5000 + 50 * 1000 = 55000.
	for (auto &w : words) {
		t.AA->set_timeout(w.word);
		EXPECT_EQ(w.ms, t.get_timeout(t.AA));
	}
	// A model number that set-up does not handle returns 0 and leaves the type at 0.
	EXPECT_EQ(0, t.initial_setup("", "", 296, 0));
	EXPECT_EQ(0, t.get_vexortype());
	EXPECT_EQ(0, t.initial_setup("", "", 289, 0));

	// Model 292 is set up as a variant of 291, so the type read back afterwards is 291 and not the
	// number passed in.
	auto s = set_up(292);
	EXPECT_EQ(291, s->get_vexortype());
	EXPECT_EQ(55000, s->get_timeout(s->CS));
	EXPECT_EQ(150, s->frameheight_default);
}

TEST(Vexor2Table, BinningStreamAndAddress)
{
	// BG1 has a single value that bins horizontally only, so 2 reads back as 2 by 1.
	auto k = set_up(297, "", nullptr, "K91374-40");
	k->BG1->set_value(2);
	int h, v;
	k->get_binning(h, v);
	EXPECT_EQ(2, h);
	EXPECT_EQ(1, v);
	k->get_maxbinning(h, v);
	EXPECT_EQ(4, h); // OM doubles the horizontal maximum
	EXPECT_EQ(2, v);

	auto d = set_up(298);
	EXPECT_EQ(0x4028000C, d->get_streamtype().value);
	// Setting GM to 8 clears just the 0x40000000 bit; the rest of the stream type stays the same.
	d->GM->set_value(8);
	EXPECT_EQ(0x0028000C, d->get_streamtype().value);
	EXPECT_TRUE(d->is_dualenergy());

	auto j = set_up(299, "", "0.01.01");
	j->DC->set_value(3);
	EXPECT_EQ(0x00000010, j->get_streamtype().value);
	// With DC at 3 the output is a block of 16 lines by 1984 pixels, no longer one line after
	// another.
	CAMERAADDRESS a;
	EXPECT_EQ(1, j->get_output_cameraaddress(a));
	EXPECT_EQ(16, a.height);
	EXPECT_EQ(1984, a.width);
	j->DC->set_value(0);
	EXPECT_EQ(0x40000010, j->get_streamtype().value);
	EXPECT_TRUE(j->is_multilinesensor());
	EXPECT_TRUE(j->is_settable_multilinesensor_activeline());
	CAMERAADDRESSUNIT u;
	// The height limit is the 4096 passed by the caller, while the width limit comes from the
	// model.
	j->get_output_cameraaddressunit(u, 4096);
	EXPECT_EQ(1984, u.width.max);
	EXPECT_EQ(4096, u.height.max);
	EXPECT_EQ(0, u.hunit);
}

TEST(Vexor2Timing, RatesExposuresAndQueries)
{
	auto t = set_up(291);
	// The stored speed of 25000 reads back as 20000, so get_linerate limits the value to what the
	// camera can run. The exposure of 0.0075 s equals 150 line periods at that rate, 150 / 20000.
	t->SS->set_value_speed(25000);
	double hz = 0, e = 0;
	ASSERT_EQ(1, t->get_linerate(hz));
	EXPECT_DOUBLE_EQ(20000, hz);
	ASSERT_EQ(1, t->get_exposure(e));
	EXPECT_DOUBLE_EQ(0.0075, e);

	// With direction 0 the rate is cut down to the 0.001 grid. A query that finds no rate returns
	// 0 and must leave the caller's value as it was.
	double r = 1234.5678;
	EXPECT_EQ(1, t->query_linerate(r, 0));
	EXPECT_NEAR(1234.567, r, 1e-9);
	r = 200.0005;
	EXPECT_EQ(0, t->query_linerate(r, 1));
	EXPECT_DOUBLE_EQ(200.0005, r);
	int fb = 0;
	EXPECT_EQ(1, t->exposure_to_fb(0.1, fb));
	EXPECT_EQ(2, fb);
	// A time too long for FB is held at 255 and still succeeds, whereas TE is refused outright for
	// this model.
	EXPECT_EQ(1, t->exposure_to_fb(100, fb));
	EXPECT_EQ(255, fb);
	EXPECT_EQ(0, t->exposure_to_te(0.1, hz));

	auto w = set_up(290);
	double min, max, step, d;
	struct
	{
		int binning;
		double min, max;
	} bins[] = {{1, 300, 50000}, {2, 300, 40000}};
	for (auto &b : bins) {
		w->BG2->set_values(b.binning, b.binning);
		ASSERT_EQ(1, w->get_linerate_range(min, max, step, d));
		EXPECT_DOUBLE_EQ(b.min, min);
		EXPECT_DOUBLE_EQ(b.max, max);
	}

	// At binning 4 the rate tops out at 4500, and the exposure limits are 28 lines divided by the
	// highest and lowest rates. The conversion from SS counts 27 lines, so 27 / 4500 = 0.006 s
	// lies one line period below the range minimum.
	auto k = set_up(295, "K49235-501");
	k->BG1->set_value(4);
	ASSERT_EQ(1, k->get_linerate_range(min, max, step, d));
	EXPECT_DOUBLE_EQ(4500, max);
	ASSERT_EQ(1, k->get_exposure_range(min, max, step, d));
	EXPECT_DOUBLE_EQ(28.0 / 4500, min);
	EXPECT_DOUBLE_EQ(28.0 / 200, max);
	ASSERT_EQ(1, k->timing->ss_to_exposure(*k, 4500, e));
	EXPECT_DOUBLE_EQ(27.0 / 4500, e);
}

TEST(Vexor2Timing, MultiLineSensor)
{
	// TE 1000 gives a 1 ms period. Sixteen lines have 15 gaps, each delayed by 10 units of 6.4e-7
	// s, which takes away 0.000096 s and leaves 0.000904 s.
	auto t = set_up(299, "", "0.01.01");
	t->TR->set_value(2);
	t->DF->set_value(1);
	t->TI->set_values(0, 16);
	t->LD->set_values(10, 0);
	t->TE->set_value(1000);
	t->BG2->set_values(1, 1);
	double e = 0;
	ASSERT_EQ(1, t->get_exposure(e));
	EXPECT_NEAR(0.000904, e, 1e-12);

	int min, max, step, d;
	ASSERT_EQ(1, t->get_multilinesensor_linedelayunit_range(min, max, step, d));
	EXPECT_EQ(1, min);
	// The same figures give 0.000904 / 0.0000096 = 94.17, and the floor keeps the delay at 94 so
	// that it still fits in the period.
	EXPECT_EQ((int)floor((1.0 / 1000 - 10 * 6.4e-7 * 15) / (15 * 6.4e-7)), max);
	// With TR at 1 the delay cannot be chosen: the range shrinks to one value with a step of 0.
	t->TR->set_value(1);
	ASSERT_EQ(1, t->get_multilinesensor_linedelayunit_range(min, max, step, d));
	EXPECT_EQ(min, max);
	EXPECT_EQ(0, step);

	auto older = set_up(299, "", "0.01.00");
	EXPECT_EQ(0, older->get_multilinesensor_linedelayunit_range(min, max, step, d));
}

TEST(Vexor2Setup, Models)
{
	auto m290 = set_up(290);
	EXPECT_EQ(1536, m290->horzpixelcount);
	int32_t min, max, step, d;
	m290->GT2->get_support_range(0, min, max, step, d);
	EXPECT_EQ(6, max);
	EXPECT_EQ(6, d);
	EXPECT_FALSE(m290->GI->is_supported());
	EXPECT_FALSE(m290->RO->is_supported());
	EXPECT_FALSE(m290->UI->is_supported());

	auto m292 = set_up(292);
	m292->CM->get_support_range_userset(min, max, step, d);
	EXPECT_EQ(32, min);
	EXPECT_EQ(4095, max);
	EXPECT_EQ(1024, m292->usersetfloor);
	EXPECT_FALSE(m292->RG->is_supported());

	// The flag and the pointer go together: a command marked as linked must name the command it is
	// linked to.
	auto m291 = set_up(291);
	EXPECT_TRUE(m291->GI->flags & CMD2_LINKED);
	EXPECT_EQ(m291->RG, m291->GI->linked);

	auto m294 = set_up(294);
	EXPECT_EQ(4, m294->PS->get_sensorcount());
	EXPECT_FALSE(m294->TP->is_support(2, 2));
	EXPECT_TRUE(m294->TP->is_support(2, 8));
	EXPECT_EQ(16, m294->bitsperchannel);
	EXPECT_EQ(8, m294->JS->get_valuedefault(2));

	auto k = set_up(295, "K49235-621");
	EXPECT_TRUE(k->BG1->is_support(2));
	EXPECT_FALSE(k->BG1->is_support(4));
	auto k501 = set_up(295, "K49235-501 ");
	EXPECT_FALSE(k501->BG1->is_support(4));

	// The digits after the dash count blocks of 128 pixels, so 40 gives 5120. The last region
	// start is 5116, one step of 4 short of the width.
	auto w = set_up(297, "", nullptr, "K91374-40");
	EXPECT_EQ(5120, w->horzpixelcount);
	w->GT2->get_support_range(0, min, max, step, d);
	EXPECT_EQ(40, min);
	EXPECT_EQ(40, max);
	int32_t smin, smax, sstep, wmin, wmax, wstep;
	w->UE->get_support_region_range(smin, smax, sstep, wmin, wmax, wstep);
	EXPECT_EQ(0, smin);
	EXPECT_EQ(5116, smax);
	EXPECT_EQ(4, sstep);
	EXPECT_EQ(1, w->UE->get_usedcount());
	EXPECT_EQ(30, w->UI->get_valuedefault());
	EXPECT_EQ(0, w->featureflags & VEXOR2_FEATURE_MT3);
	auto none = set_up(297, "", nullptr, "K91374-X");
	EXPECT_EQ(0, none->horzpixelcount);
	// A width from the type text whose pixel rate an int cannot hold is held at its bound.
	auto wide = set_up(297, "", nullptr, "K91374-999999");
	// The width itself, 127999872, still fits in an int; only the rate derived from it has to be
	// held.
	EXPECT_EQ(128 * 999999, wide->horzpixelcount);
	EXPECT_EQ(2147483647, wide->maxpixelrate);

	// Version 0.01.01 is the border for this model: TI and GM 18 appear with it, and the default
	// of the second GT2 value drops from 255 to 155.
	auto older = set_up(299, "", "0.01.00");
	EXPECT_FALSE(older->TI->is_supported());
	EXPECT_FALSE(older->GM->is_support(18));
	older->GT2->get_support_range(1, min, max, step, d);
	EXPECT_EQ(255, d);
	auto newer = set_up(299, "", "0.01.01");
	EXPECT_TRUE(newer->TI->is_supported());
	EXPECT_TRUE(newer->GM->is_support(18));
	EXPECT_EQ(0x1E, newer->featureflags);
	newer->GT2->get_support_range(1, min, max, step, d);
	EXPECT_EQ(155, d);
	EXPECT_TRUE(newer->LG->is_supported());

	// One pair of type texts serves all these models, as each set-up reads only what it needs. SS
	// 0 stands for mode 2 and a negative speed for mode 3, so -300 is refused where the list holds
	// only 1 and 2.
	for (CAMERAMODEL m : {290, 291, 292, 293, 294, 295, 297, 298}) {
		auto t = set_up(m, "K49235-501", nullptr, "K91374-40");
		const array_long &modes = t->SS->get_modelist();
		ASSERT_EQ(2, modes.count()) << m;
		EXPECT_EQ(1, modes[0]);
		EXPECT_EQ(2, modes[1]);
		EXPECT_TRUE(t->SS->is_support(0));
		EXPECT_FALSE(t->SS->is_support(-300));
		EXPECT_NE(nullptr, t->timing);
	}
}

} // namespace
