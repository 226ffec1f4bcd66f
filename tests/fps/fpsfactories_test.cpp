/*
 * FPS model factories: what single models offer (modes, records, commands,
 * binning entries, model variants and option words), read back through the
 * objects' own operations.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <vector>

#include "fpsfactories.h"

namespace {

// Keeps the concrete class, so tests can read members such as timing_variant without a cast. Used
// inside an expression, the object lives until the end of that full expression; a pointer into it
// must not be kept longer.
template <typename T>
std::unique_ptr<T> own(T *object)
{
	return std::unique_ptr<T>(object);
}

// Compares minimum, maximum, step and default in one go, and is false when the command has no
// range. A call with 0, 1224, 1, 612 therefore means 0 to 1224 in steps of 1 with default 612.
bool has_range(const fcmd_long *c, int min, int max, int step, int valuedefault)
{
	int a = 0, b = 0, s = 0;
	return c->get_support_range(a, b, s) && a == min && b == max && s == step && c->get_valuedefault() == valuedefault;
}

// Copies the values out, so the result stays valid after the object is gone and can be compared
// with a plain vector. A command without a list gives an empty vector.
std::vector<int> list_of(const fcmd_long *c)
{
	std::vector<int> values;
	if (const array_long *list = c->get_support_array())
		for (int i = 0; i < list->count(); ++i)
			values.push_back((*list)[i]);
	return values;
}

// Builds the same model with different option words. Word 1 leaves fine mode alone, 7 gives fine,
// fast and panoramic, and 0x1f adds bits 8 and 16 to 7 without changing the modes of this model.
TEST(fpsfactories, option_word_selects_the_modes)
{
	struct option_case
	{
		int option;
		bool fine, fast, panoramic;
		// Whether SVO is supported. In these cases it goes together with panoramic mode.
		bool svo;
	} cases[] = {
		{7, true, true, true, true},
		{1, true, false, false, false},
		{8, false, false, false, false},
		{0x1f, true, true, true, true},
	};
	for (const option_case &tc : cases) {
		SCOPED_TRACE(tc.option);
		auto s = own(new_fpssensorinfo_K91016DK_41(tc.option));
		ASSERT_NE(s, nullptr);
		// The object answers with an int, so it is reduced to true or false before the comparison
		// with the expected bool.
		EXPECT_EQ(s->is_support_finemode() != 0, tc.fine);
		EXPECT_EQ(s->is_support_fastmode() != 0, tc.fast);
		EXPECT_EQ(s->is_support_panoramicmode() != 0, tc.panoramic);
		EXPECT_FALSE(s->is_support_partialmode());
		EXPECT_EQ(s->fpscmd.SVO()->is_supported() != 0, tc.svo);
		if (tc.svo) {
			// The default lies in the middle of the range: 1224 / 2 = 612.
			EXPECT_TRUE(has_range(s->fpscmd.SVO(), 0, 1224, 1, 612));
		}
		// The window and binning declarations do not depend on the modes.
		EXPECT_EQ(list_of(s->fpscmd.SPX()), (std::vector<int>{1, 2, 102, 204}));
		EXPECT_EQ(s->fpscmd.SPX()->get_valuedefault(), 1);
		EXPECT_TRUE(s->fpscmd.SMD()->is_support('N'));
		EXPECT_EQ(s->fpscmd.SMD()->get_valuedefault(), 'N');
		EXPECT_TRUE(has_range(s->fpscmd.FVW(), 1, 1324, 1, 1308));
		EXPECT_EQ(s->get_cameratype(), 193);
		EXPECT_EQ(s->sensorinfo_options, FPSINFO_OPTION_CAMERAWINDOW);
		EXPECT_EQ(s->binsum_bitdepth, 1);
	}

	// Word 8 gives this model partial mode, while the model in the loop above gets no mode from
	// it. The meaning of a word therefore has to be read together with the model.
	auto partial = own(new_fpssensorinfo_K24579DK_41(8));
	EXPECT_EQ(partial->support_sensormode, FPS_BASESENSORMODE_PARTIAL);
	EXPECT_TRUE(partial->is_support_partialmode());
	EXPECT_FALSE(partial->is_support_finemode());
	EXPECT_FALSE(partial->is_support_panoramicmode());
	EXPECT_FALSE(partial->fpscmd.SVO()->is_supported());

	// Word 15 sets bits 1, 2, 4 and 8, yet only the two area modes appear: a bit for a mode the
	// model lacks has no effect.
	auto area = own(new_fpssensorinfo_K44632DK_41(15));
	EXPECT_EQ(area->support_sensormode, FPS_BASESENSORMODE_FINE | FPS_BASESENSORMODE_FAST);
	EXPECT_FALSE(area->is_support_panoramicmode());
	EXPECT_FALSE(area->is_support_partialmode());
}

// This model fills record 0 only. The test checks that the other slots stay empty and that calls
// for a binning the model lacks are refused.
TEST(fpsfactories, first_generation_single_record)
{
	auto s = own(new_fpssensorinfo_K7093SK_06());
	ASSERT_NE(s, nullptr);
	OUTPUTDATAINFO r = {};
	ASSERT_EQ(s->get_outputdatainfo(r), 1);
	EXPECT_EQ(r.width, 2472);
	EXPECT_EQ(r.height, 2184);
	EXPECT_EQ(r.htapcount, 1);
	EXPECT_EQ(r.vtapcount, 2);
	EXPECT_EQ(r.subarray_hsize, 2472);
	EXPECT_EQ(r.subarray_vsize, 2184);
	// A width of 0 marks a slot without a record.
	EXPECT_EQ(s->record(1)->width, 0);
	EXPECT_EQ(s->record(2)->width, 0);
	EXPECT_TRUE(s->is_support_binning(1));
	EXPECT_FALSE(s->is_support_binning(2));
	EXPECT_FALSE(s->is_support_binning(4));
	// A refused binning is reported by a return of 0.
	EXPECT_EQ(s->set_binning_ccvalue(2), 0);
	EXPECT_EQ(s->is_have_exttrigger_port(), 1);
	array_long depths;
	EXPECT_EQ(s->get_support_bitdepth(depths), 1);
	EXPECT_EQ(depths.count(), 1);

	// Subarrays go into the filled records only.
	s->set_subarrayinfo(0, 0, 100, 100);
	// The new size replaces the 2472 columns read above, while the empty slot keeps its 0.
	EXPECT_EQ(s->record(0)->subarray_hsize, 100);
	EXPECT_EQ(s->record(1)->subarray_hsize, 0);

	// A second model of this kind answers 0, so the trigger port is a property of the single
	// model.
	EXPECT_EQ(own(new_fpssensorinfo_K62293D())->is_have_exttrigger_port(), 0);
}

// Codes 218 and 184 share the record size but not the commands: 184 adds SVB with independent
// binning and drops ACT. Code 1 shows what a code outside the known ones gets.
TEST(fpsfactories, model_variants_of_K22374D_70)
{
	auto plain = own(new_fpssensorinfo_K22374D_70(218));
	auto binned = own(new_fpssensorinfo_K22374D_70(184));
	ASSERT_NE(plain, nullptr);
	ASSERT_NE(binned, nullptr);
	OUTPUTDATAINFO a = {}, b = {};
	ASSERT_EQ(plain->get_outputdatainfo(a), 1);
	ASSERT_EQ(binned->get_outputdatainfo(b), 1);
	EXPECT_EQ(a.width, 1860);
	EXPECT_EQ(b.width, 1860);
	EXPECT_EQ(a.height, b.height);
	// Binning entries are picked by FPSBIN index, and each has its own rate limits beside those of
	// the record.
	EXPECT_EQ(a.bininfo[FPSBIN_102].framerate_max, 780);

	EXPECT_FALSE(plain->fpscmd.SVB()->is_supported());
	EXPECT_FALSE(plain->is_support_independent_bin());
	EXPECT_FALSE(plain->is_enable_independent_bin());
	EXPECT_TRUE(plain->fpscmd.ACT()->is_support('S'));

	EXPECT_TRUE(has_range(binned->fpscmd.SVB(), 1, 2, 1, 1));
	EXPECT_TRUE(binned->is_support_independent_bin());
	EXPECT_TRUE(binned->is_enable_independent_bin());
	EXPECT_FALSE(binned->fpscmd.ACT()->is_supported());
	// The camera type is not the model code: code 184 reports type 164.
	EXPECT_EQ(binned->get_cameratype(), 164);

	// An unlisted code still gets an object here, not null, with the narrower 1480 record and a
	// limit of 500 in place of 780.
	auto other = own(new_fpssensorinfo_K22374D_70(1));
	OUTPUTDATAINFO c = {};
	ASSERT_EQ(other->get_outputdatainfo(c), 1);
	EXPECT_EQ(c.width, 1480);
	EXPECT_EQ(c.bininfo[FPSBIN_102].framerate_max, 500);
}

// Compares three codes of one factory: 254 has a fixed gain and an emulated band, 249 has the band
// without the gain, and 241 has a wider record and no band.
TEST(fpsfactories, fixed_gain_and_emulated_panoramic_of_K78425DK_51)
{
	auto s = own(new_fpssensorinfo_K78425DK_51(254));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->record(FPSSLOT_FINE)->fixedgain, 2);
	EXPECT_EQ(s->record(FPSSLOT_FAST)->fixedgain, 2);
	// Counts the binning entries with gain 2; the comparison is made first and adds 1 or 0. The
	// total of 4 shows that the gain reaches the entries as well as the record itself.
	int gained = 0;
	for (const FPSBININFO &e : s->record(FPSSLOT_FINE)->bininfo)
		gained += e.fixedgain == 2;
	EXPECT_EQ(gained, 4);
	// The default of 2 matches the fixed gain in the records of this model.
	EXPECT_TRUE(has_range(s->fpscmd.CEG(), 0, 2, 1, 2));
	// 0x18 is 0x10 plus 0x8. Model 249 below, without the fixed gain, has only the 0x8.
	EXPECT_EQ(s->sensorinfo_options, 0x18);
	ASSERT_TRUE(s->is_support_emu_panoramicmode());
	EXPECT_EQ(s->emu_panoramic_outputdatainfo.width, 1328);
	EXPECT_EQ(s->emu_panoramic_outputdatainfo.height, 84);
	EXPECT_EQ(s->emu_panoramic_outputdatainfo.vstart_offset, 8);
	// The emulated band keeps gain 0 although the fine record of the same object has 2.
	EXPECT_EQ(s->emu_panoramic_outputdatainfo.fixedgain, 0);
	EXPECT_EQ(s->get_emu_panoramicstartv(), 612);
	// The emulated band is no mode of the camera's own.
	EXPECT_FALSE(s->is_support_panoramicmode());

	auto plain = own(new_fpssensorinfo_K78425DK_51(249));
	ASSERT_TRUE(plain->is_support_emu_panoramicmode());
	EXPECT_EQ(plain->emu_panoramic_outputdatainfo.height, 84);
	EXPECT_EQ(plain->record(FPSSLOT_FINE)->fixedgain, 0);
	EXPECT_EQ(plain->record(FPSSLOT_FINE)->bininfo[FPSBIN_OWN].fixedgain, 0);
	EXPECT_EQ(plain->sensorinfo_options, 0x8);
	EXPECT_FALSE(plain->fpscmd.CEG()->is_supported());

	auto full = own(new_fpssensorinfo_K78425DK_51(241));
	EXPECT_EQ(full->record(FPSSLOT_FINE)->width, 1344);
	// A filled record does not prove that its mode is offered, so callers have to ask for the mode
	// and not look at the width.
	EXPECT_EQ(full->record(FPSSLOT_PANORAMIC)->width, 1328); // not offered, kept from the common block
	EXPECT_TRUE(has_range(full->fpscmd.FHW(), 1, 1344, 1, 1344));
	EXPECT_FALSE(full->is_support_emu_panoramicmode());
}

// Models 269 and 276 share the temperature command and the longer ACT time-out but differ in CEG.
// Model 254 serves as the counterexample without TMP and with a time-out of 0.
TEST(fpsfactories, temperature_and_action_time_out_of_K78425DK_51)
{
	for (int model : {269, 276}) {
		SCOPED_TRACE(model);
		auto s = own(new_fpssensorinfo_K78425DK_51(model));
		fcmd_real *tmp = s->fpscmd.TMP();
		double min, max, step;
		tmp->get_support_range(min, max, step);
		EXPECT_EQ(min, 0);
		EXPECT_EQ(max, 100);
		EXPECT_EQ(step, 0.1);
		EXPECT_TRUE(tmp->is_queryable());
		EXPECT_TRUE(tmp->is_volatile());
		EXPECT_FALSE(tmp->is_settable());
		EXPECT_EQ(s->fpscmd.ACT()->get_timeout(), 5000);
		// The command set answers 55000 for the command whose own value is 5000, so the two calls
		// can't replace each other.
		EXPECT_EQ(s->fpscmd.get_timeout(s->fpscmd.ACT()), 55000);
		EXPECT_EQ(s->fpscmd.CEG()->is_supported() != 0, model == 276);
	}
	auto other = own(new_fpssensorinfo_K78425DK_51(254));
	EXPECT_FALSE(other->fpscmd.TMP()->is_supported());
	EXPECT_EQ(other->fpscmd.ACT()->get_timeout(), 0);
}

// Model 233 differs from the others only in the unbinned entry. The values are compared exactly as
// doubles, so a changed last digit fails.
TEST(fpsfactories, binning_entries_by_model)
{
	struct entry_case
	{
		int model;
		double read_unbinned, read_102;
	} cases[] = {{232, 4.242e-5, 4.242e-5}, {233, 3.9200000000000004e-5, 4.242e-5}, {1, 4.242e-5, 4.242e-5}};
	for (const entry_case &tc : cases) {
		SCOPED_TRACE(tc.model);
		auto s = own(new_fpssensorinfo_K44632DK_41R(tc.model, 15));
		const OUTPUTDATAINFO *fine = s->record(FPSSLOT_FINE);
		EXPECT_EQ(fine->bininfo[FPSBIN_OWN].linetime_read, tc.read_unbinned);
		EXPECT_EQ(fine->bininfo[FPSBIN_102].linetime_read, tc.read_102);
		EXPECT_EQ(fine->bininfo[FPSBIN_204].linetime_read, 3.0600000000000005e-5);
		// Written as a product because its rounding may differ in the last bit from a literal
		// 1.42e-7, and the comparison is exact.
		EXPECT_EQ(fine->bininfo[FPSBIN_OWN].linetime_skip, 1.42 * 1e-7);
		EXPECT_TRUE(s->fpscmd.AMD()->is_support('E'));
	}

	auto variant2 = own(new_fpssensorinfo_K82193DK_81(248));
	EXPECT_EQ(variant2->timing_variant, 2);
	const OUTPUTDATAINFO *fine = variant2->record(FPSSLOT_FINE);
	// The upper limit doubles from 45 to 90 between binning 2 and binning 4, while the lower one
	// stays at 10.
	EXPECT_EQ(fine->bininfo[FPSBIN_2].framerate_min, 10);
	EXPECT_EQ(fine->bininfo[FPSBIN_2].framerate_max, 45);
	EXPECT_EQ(fine->bininfo[FPSBIN_4].framerate_min, 10);
	EXPECT_EQ(fine->bininfo[FPSBIN_4].framerate_max, 90);
	int parts[4];
	variant2->fpscmd.FDV()->get_valuedefault(parts[0], parts[1], parts[2], parts[3]);
	// Index 2 is the third of the four window parts; 1536 is half of the 3072 accepted for FDH
	// below.
	EXPECT_EQ(parts[2], 1536);
	EXPECT_TRUE(variant2->fpscmd.FDH()->is_support(0, 0, 3072, 3072));

	EXPECT_EQ(own(new_fpssensorinfo_K82193DK_81(247))->timing_variant, 1);
	EXPECT_EQ(own(new_fpssensorinfo_K82193DK_81(277))->record(0)->framerate_min, 0.1);
	// An unknown code still gives an object, but with variant 0 and no rates in its binning
	// entries.
	auto unknown = own(new_fpssensorinfo_K82193DK_81(5));
	EXPECT_EQ(unknown->timing_variant, 0);
	for (const FPSBININFO &e : unknown->record(FPSSLOT_FINE)->bininfo)
		EXPECT_EQ(e.framerate_max, 0);
}

// Covers lists that start at 1, lists that start at 0 and a model without the command. An empty
// vector stands for the last case, and the default is the first value of the list.
TEST(fpsfactories, gain_lists_by_model)
{
	struct gain_case
	{
		int model;
		std::vector<int> values;
	} cases[] = {{231, {1, 2, 3}}, {232, {0, 1, 2, 3}}, {230, {}}};
	for (const gain_case &tc : cases) {
		SCOPED_TRACE(tc.model);
		auto s = own(new_fpssensorinfo_K60543D_48B(tc.model));
		EXPECT_EQ(list_of(s->fpscmd.CEG()), tc.values);
		EXPECT_EQ(s->fpscmd.CEG()->is_supported() != 0, !tc.values.empty());
		// The guard is needed because an empty list has no first value to compare.
		if (!tc.values.empty()) {
			EXPECT_EQ(s->fpscmd.CEG()->get_valuedefault(), tc.values[0]);
		}
	}
	EXPECT_EQ(list_of(own(new_fpssensorinfo_K70995D_48B(243, 152, 15))->fpscmd.CEG()), (std::vector<int>{0, 1}));
	EXPECT_FALSE(own(new_fpssensorinfo_K70995D_48B(244, 152, 15))->fpscmd.CEG()->is_supported());
}

// Arguments and option words change the records while the object is built. For 840 lines and 26
// frames per second, the height, the subarray and the highest rate must all follow.
TEST(fpsfactories, reshaped_constructor_records)
{
	auto s = own(new_fpssensorinfo_K72585D_42(840, 26));
	ASSERT_NE(s, nullptr);
	// Partial mode: CC4 0, CC3 1.
	s->set_ccvalue(3, 0);
	s->set_ccvalue(2, 1);
	OUTPUTDATAINFO r = {};
	ASSERT_EQ(s->get_outputdatainfo(r), 1);
	EXPECT_EQ(r.width, 1216);
	EXPECT_EQ(r.height, 840);
	EXPECT_EQ(r.framerate_max, 26);
	EXPECT_EQ(r.subarray_hsize, 1216);
	EXPECT_EQ(r.subarray_vsize, 840);
	EXPECT_EQ(s->get_cameratype(), 152);
	EXPECT_EQ(s->sensorinfo_options & FPSINFO_OPTION_FULLPARTIAL, 0);
	// Again the default is the middle of the range, 1160 / 2 = 580.
	EXPECT_TRUE(has_range(s->fpscmd.SVO(), 0, 1160, 1, 580));

	auto plain = own(new_fpssensorinfo_K72585D(151, 15));
	EXPECT_FALSE(plain->fpscmd.SVO()->is_supported());
	EXPECT_EQ(plain->get_cameratype(), 151);
	EXPECT_EQ(plain->record(2)->height, 310);
	// Word 0x10 changes record 2 from 310 to 616 lines and sets the FULLPARTIAL option with it, so
	// the height and the flag have to stay in step.
	auto full = own(new_fpssensorinfo_K72585D(152, 0x10));
	EXPECT_EQ(full->record(2)->height, 616);
	EXPECT_EQ(full->sensorinfo_options & FPSINFO_OPTION_FULLPARTIAL, FPSINFO_OPTION_FULLPARTIAL);
	int type = 0;
	// Index 2 is the CC3 line, as indexes count from zero.
	full->get_cccontroltype(2, type);
	EXPECT_EQ(type, FPSCC_BINNING2_ALT);

	auto k61439 = own(new_fpssensorinfo_K61439D_40R());
	EXPECT_EQ(k61439->record(0)->width, 1400);
	EXPECT_EQ(k61439->record(3)->height, 60);
	EXPECT_TRUE(has_range(k61439->fpscmd.SVO(), 0, 1152, 1, 576));

	auto k40r = own(new_fpssensorinfo_K24579DK_40R());
	EXPECT_EQ(k40r->record(2)->width, 1216);
	EXPECT_EQ(k40r->record(2)->bitdepth, 15);
	EXPECT_EQ(k40r->sensorinfo_options & FPSINFO_OPTION_FULLPARTIAL, 0);
	EXPECT_EQ(k40r->get_cameratype(), 176);
	// Differs from the 40R object above in the depth of record 2: 14 bits against 15.
	EXPECT_EQ(own(new_fpssensorinfo_K24579DK_40Rv33())->record(2)->bitdepth, 14);
	EXPECT_EQ(own(new_fpssensorinfo_K24579DK_63())->record(2)->subarray_vsize, 888);
	EXPECT_EQ(own(new_fpssensorinfo_K51350DK_40E(6))->record(1)->framerate_max, 43);

	// Record 1 has half the width of record 3, 620 against 1240, while record 0 keeps a width of
	// its own.
	auto k70995 = own(new_fpssensorinfo_K70995D_48B(0, 152, 15));
	EXPECT_EQ(k70995->record(1)->width, 620);
	EXPECT_EQ(k70995->record(3)->width, 1240);
	EXPECT_EQ(k70995->record(0)->width, 1216);
}

TEST(fpsfactories, same_record_in_fine_and_panoramic_slots)
{
	auto s = own(new_fpssensorinfo_K74773D_56());
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->support_sensormode, FPS_BASESENSORMODE_FINE | FPS_BASESENSORMODE_PANORAMIC);
	const OUTPUTDATAINFO *fine = s->record(FPSSLOT_FINE);
	const OUTPUTDATAINFO *panoramic = s->record(FPSSLOT_PANORAMIC);
	EXPECT_EQ(fine->width, 1234);
	EXPECT_EQ(fine->height, 50);
	// Compares all bytes of the two records, so a field changed in one slot only would fail here.
	EXPECT_EQ(memcmp(fine, panoramic, sizeof *fine), 0);
}

// Some factories return null for an unknown code and others return an empty object, so a caller
// has to be ready for both.
TEST(fpsfactories, model_codes_without_records)
{
	// The line-camera families know only their listed models.
	EXPECT_EQ(new_fpssensorinfo_K22374D_71(1), nullptr);
	EXPECT_EQ(new_fpssensorinfo_K77486D_71(254), nullptr);
	// Code 262 is used with another factory but not with this one; codes belong to a family.
	EXPECT_EQ(new_fpssensorinfo_K59289DK_51(262), nullptr);
	EXPECT_NE(own(new_fpssensorinfo_K22374D_71(258)), nullptr);

	// The test models: another code gets an object without record or type.
	auto other = own(new_fpssensorinfo_PROB_TEST(1));
	ASSERT_NE(other, nullptr);
	EXPECT_EQ(other->get_cameratype(), 0);
	EXPECT_EQ(other->record(FPSSLOT_FINE)->width, 0);
	// Code and type differ for all four test models, for example 272 reports type 193, and the
	// width shows that the right record was taken.
	struct type_case
	{
		int model, type, width;
	} cases[] = {{272, 193, 1344}, {273, 196, 1920}, {274, 259, 2016}, {275, 177, 2208}};
	for (const type_case &tc : cases) {
		auto s = own(new_fpssensorinfo_PROB_TEST(tc.model));
		EXPECT_EQ(s->get_cameratype(), tc.type);
		EXPECT_EQ(s->record(FPSSLOT_FINE)->width, tc.width);
	}
}

// Building by name must answer null for an unknown name and also for a null name, without reading
// through it.
TEST(fpsfactories, a_table_naming_no_factory_builds_nothing)
{
	fpsfactory_args args;
	EXPECT_EQ(fpsfactory_build("K0000", args), nullptr);
	EXPECT_EQ(fpsfactory_build(nullptr, args), nullptr);
}

} // namespace
