/*
 * FPS sensor information rules: mode and binning from the CC lines, the
 * record of the current mode, supported bit depths, the binned height of
 * the vertical-tap cameras, and the frame-rate bounds of every class's rule,
 * the window formulas included.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <memory>

#include "fpsfactories.h"

namespace {

/* A record told apart by its width. */
OUTPUTDATAINFO record_of_width(int width, int bits = 12)
{
	// Value-initialising first leaves every field not set below at zero; the reset test relies on
	// this when it expects a subarray value to return to 0.
	OUTPUTDATAINFO r = {};
	r.htapcount = r.vtapcount = 1;
	r.width = width;
	r.height = 100;
	r.bitdepth = bits;
	r.framerate_min = 1;
	// The top rate equals the width, so a rate read from one of these records also tells which
	// record it came from.
	r.framerate_max = width;
	return r;
}

/* Selects a base mode of a sensor-mode object through CC3 and CC4. */
void select_basemode(fpssensorinfo &s, int basemode)
{
	// Fast and partial raise CC3, fine and fast raise CC4, and panoramic leaves both low. Fast
	// therefore gives (1, 1) and partial (1, 0), the same pairs that the sensor-mode test decodes.
	const int cc3 = (basemode == FPS_BASESENSORMODE_FAST || basemode == FPS_BASESENSORMODE_PARTIAL) ? 1 : 0;
	const int cc4 = (basemode == FPS_BASESENSORMODE_FINE || basemode == FPS_BASESENSORMODE_FAST) ? 1 : 0;
	// Line indexes count from 0, so index 2 is CC3 and index 3 is CC4.
	s.set_ccvalue(2, cc3);
	s.set_ccvalue(3, cc4);
}

// The binning is worked out from the line values at each call, and the record follows the binning.
// One object can therefore run through all the cases by changing only its two lines.
TEST(fpssensorinfo_lines, standard_binning_from_type_3_and_4_lines)
{
	fpssensorinfo_standard s;
	ASSERT_TRUE(s.is_valid());
	*s.ccinfo = FPSCCINFO{{1, 2, 3, 4}, {2, 1, 0, 0}};
	// Records 0, 1 and 2 serve binnings 1, 2 and 4, so widths 100, 101 and 102 show which one was
	// picked.
	for (int i = 0; i < 3; ++i)
		*s.record(i) = record_of_width(100 + i);
	// Binning 4 needs both lines at 1, while CC4 alone still means binning 1. In the last row CC3
	// holds 2, which does not count as set, so the answer is binning 1 even though CC4 is 1.
	struct line_case
	{
		int cc3, cc4;
		int binning;
		int width;
	} cases[] = {{1, 1, 4, 102}, {0, 1, 1, 100}, {1, 0, 2, 101}, {0, 0, 1, 100}, {2, 1, 1, 100}};
	for (const line_case &tc : cases) {
		SCOPED_TRACE(testing::Message() << "CC3 " << tc.cc3 << ", CC4 " << tc.cc4);
		s.set_ccvalue(2, tc.cc3);
		s.set_ccvalue(3, tc.cc4);
		EXPECT_EQ(s.get_binning(), tc.binning);
		OUTPUTDATAINFO r = {};
		ASSERT_EQ(s.get_outputdatainfo(r), 1);
		EXPECT_EQ(r.width, tc.width);
		// In this class the lines carry only the binning; the sensor mode stays area and the base
		// mode fine for each pair.
		EXPECT_EQ(s.get_fpssensormode(), FPS_SENSORMODE_AREA);
		EXPECT_EQ(s.get_fpsbasesensormode(), FPS_BASESENSORMODE_FINE);
	}

	// Setting a binning goes back through the same lines.
	EXPECT_EQ(s.set_binning_ccvalue(4), 1);
	EXPECT_EQ(s.get_binning(), 4);
	EXPECT_EQ(s.set_binning_ccvalue(1), 1);
	// Binning 1 has to lower both lines. If CC3 stayed up after binning 4, the pair (1, 0) would
	// read back as binning 2.
	EXPECT_EQ(s.get_ccvalue(2), 0);
	EXPECT_EQ(s.get_ccvalue(3), 0);
	// A binning with no line pattern is refused with 0.
	EXPECT_EQ(s.set_binning_ccvalue(3), 0);
	EXPECT_TRUE(s.is_support_binning(4));
}

// A binning can be set only when the line types it needs are assigned. The first array of the line
// information holds the types and the second the values.
TEST(fpssensorinfo_lines, standard_binning_without_its_line_changes_nothing)
{
	fpssensorinfo_standard s;
	*s.ccinfo = FPSCCINFO{{1, 2, 3, 0}, {2, 1, 1, 7}};
	// CC4 has no type here, so binning 4 must fail before it writes anything. The odd value 7 on
	// CC4 would reveal a partial write.
	EXPECT_EQ(s.set_binning_ccvalue(4), 0);
	EXPECT_EQ(s.get_ccvalue(2), 1);
	EXPECT_EQ(s.get_ccvalue(3), 7);
	EXPECT_FALSE(s.is_support_binning(4));
	EXPECT_TRUE(s.is_support_binning(2));
	// Binning 2 depends on the type 3 line alone, so the missing type 4 line does not stop it.
	EXPECT_EQ(s.set_binning_ccvalue(2), 1);

	*s.ccinfo = FPSCCINFO{{1, 2, 0, 0}, {2, 1, 0, 0}};
	// With the type 3 line gone too, binning 2 is refused, but binning 1 still succeeds because it
	// needs no line raised.
	EXPECT_EQ(s.set_binning_ccvalue(2), 0);
	EXPECT_EQ(s.set_binning_ccvalue(1), 1);
	EXPECT_FALSE(s.is_support_binning(2));

	// Lines outside CC1..CC4 are neither read nor written.
	s.set_ccvalue(4, 9);
	EXPECT_EQ(s.get_ccvalue(4), 0);
	int type = -1;
	// A failed query leaves the caller's variable as it was, hence the -1 set beforehand.
	EXPECT_EQ(s.get_cccontroltype(4, type), 0);
	EXPECT_EQ(type, -1);
	EXPECT_EQ(s.get_cccontroltype(1, type), 1);
	EXPECT_EQ(type, 2);
}

// Here the same two lines select a sensor mode instead of a plain binning, and only the fast pair
// (1, 1) reports binning 2.
TEST(fpssensorinfo_lines, base_modes_of_the_sensor_mode_lines)
{
	fpssensorinfo_sensormodebase s;
	ASSERT_TRUE(s.is_valid());
	// All four combinations of 0 and 1 are covered. The last row puts 5 on CC4 and still expects
	// fine mode, so a value other than 1 can count as a raised line here, unlike CC3 in the
	// standard class.
	struct mode_case
	{
		int cc3, cc4;
		int mode, binning, basemode;
	} cases[] = {
		{0, 1, FPS_SENSORMODE_AREA, 1, FPS_BASESENSORMODE_FINE},
		{1, 1, FPS_SENSORMODE_AREA, 2, FPS_BASESENSORMODE_FAST},
		{1, 0, FPS_SENSORMODE_PARTIAL, 1, FPS_BASESENSORMODE_PARTIAL},
		{0, 0, FPS_SENSORMODE_PANORAMIC, 1, FPS_BASESENSORMODE_PANORAMIC},
		{0, 5, FPS_SENSORMODE_AREA, 1, FPS_BASESENSORMODE_FINE},
	};
	for (const mode_case &tc : cases) {
		SCOPED_TRACE(testing::Message() << "CC3 " << tc.cc3 << ", CC4 " << tc.cc4);
		s.set_ccvalue(2, tc.cc3);
		s.set_ccvalue(3, tc.cc4);
		EXPECT_EQ(s.get_fpssensormode(), tc.mode);
		EXPECT_EQ(s.get_binning(), tc.binning);
		EXPECT_EQ(s.get_fpsbasesensormode(), tc.basemode);
	}
	// Without mode lines the camera is in fine mode.
	s.ccinfo->cctype[2] = s.ccinfo->cctype[3] = 0;
	EXPECT_EQ(s.get_fpsbasesensormode(), FPS_BASESENSORMODE_FINE);

	// This class reads the pair CC3 1, CC4 0 as panoramic, where the base class above reads it as
	// partial.
	fpssensorinfo_K25495D_40 k(7);
	k.set_ccvalue(3, 0);
	k.set_ccvalue(2, 1);
	EXPECT_EQ(k.get_fpssensormode(), FPS_SENSORMODE_PANORAMIC);
}

// Support is a mask of base modes. When the lines select a mode outside the mask, the record
// queries return 0, although a record object exists at that index.
TEST(fpssensorinfo_records, a_mode_the_model_lacks_has_no_record)
{
	fpssensorinfo_sensormodebase s;
	// Width and bit depth both differ for each record, so either one identifies the source: record
	// 1 has 201 and 13 bits, record 2 has 202 and 14 bits.
	for (int i = 0; i < 4; ++i)
		*s.record(i) = record_of_width(200 + i, 12 + i);
	s.set_support_sensormode(FPS_BASESENSORMODE_FAST | FPS_BASESENSORMODE_PANORAMIC);
	EXPECT_FALSE(s.is_support_finemode());
	EXPECT_TRUE(s.is_support_fastmode());
	EXPECT_TRUE(s.is_support_panoramicmode());
	EXPECT_FALSE(s.is_support_partialmode());

	select_basemode(s, FPS_BASESENSORMODE_FINE);
	// Width 7 belongs to no record of the model, so finding it afterwards proves the failed call
	// did not write to the output.
	OUTPUTDATAINFO r = record_of_width(7);
	EXPECT_EQ(s.get_outputdatainfo(r), 0);
	EXPECT_EQ(r.width, 7);
	int bits = -1, h = -1, v = -1, a = -1, b = -1;
	EXPECT_EQ(s.get_bitdepth(bits), 0);
	EXPECT_EQ(bits, -1);
	EXPECT_EQ(s.get_subarrayinfo(h, v, a, b), 0);
	// Unlike the other getters, this one clears its outputs on failure. Had they been left alone,
	// the sum would be -4.
	EXPECT_EQ(h + v + a + b, 0);
	double fps = -1;
	EXPECT_EQ(s.get_maxframerate(fps), 0);

	select_basemode(s, FPS_BASESENSORMODE_PANORAMIC);
	ASSERT_EQ(s.get_outputdatainfo(r), 1);
	EXPECT_EQ(r.width, 202);

	array_long depths;
	// The list is gathered from the supported modes only: fast gives 13 and panoramic 14, while
	// the 12 and 15 bits of the fine and partial records are left out.
	EXPECT_EQ(s.get_support_bitdepth(depths), 1);
	ASSERT_EQ(depths.count(), 2);
	EXPECT_EQ(depths[0], 13);
	EXPECT_EQ(depths[1], 14);

	// The defaults go back over changed records and lines.
	ASSERT_EQ(s.copy_default_value(), 1);
	s.set_subarrayinfo(1, 2, 3, 4);
	s.set_ccvalue(3, 1);
	// The default record is looked up by the current lines, not by the saved ones. CC4 is now 1,
	// which selects the unsupported fine mode, so there is no answer.
	EXPECT_EQ(s.get_outputdatainfo_default(r), 0);
	s.reset_value_with_defaultvalue();
	// Restoring the lines puts the object back in panoramic mode, which is why the subarray query
	// below succeeds again.
	EXPECT_EQ(s.get_ccvalue(3), 0);
	EXPECT_EQ(s.get_subarrayinfo(h, v, a, b), 1);
	// The value 3 written before the reset is gone, and the record's zero is back.
	EXPECT_EQ(a, 0);
	EXPECT_EQ(s.get_ccvalue_default(3), 0);
}

// The height is divided by the vertical binning factor, and if the quotient is odd one factor is
// taken off the height.
TEST(fpssensorinfo_records, binned_height_of_the_vertical_taps)
{
	// Traced: 1310 / 4 = 327 is odd, so 1310 - 4 = 1306. At SMD N the factor is 1 whatever SPX
	// says, so 1309 itself is odd and becomes 1308. A quotient of 654 is even, and 1309 stays as
	// it is, remainder included.
	struct height_case
	{
		int height;
		int spx;
		int smd; // 0: no SMD
		int expected;
	} cases[] = {
		{1309, 2, 0, 1309},   // 654 binned lines: even
		{1310, 4, 0, 1306},   // 327: odd, one binned line less
		{1310, 204, 0, 1306}, // the vertical factor is the code's last two digits
		{1309, 2, 'A', 1309},
		{1309, 2, 'N', 1308}, // unbinned outside A and S
		{1310, 0, 0, 1310},   // no factor confirmed yet: nothing to divide
		{1310, -2, 0, 1310},
	};
	for (const height_case &tc : cases) {
		SCOPED_TRACE(testing::Message() << tc.height << " lines, SPX " << tc.spx);
		// Each case needs a new object, because SMD support granted in one case would otherwise
		// carry over to those that run without SMD.
		fpssensorinfo_verttap s;
		*s.record(0) = record_of_width(3072);
		s.record(0)->height = tc.height;
		s.set_support_sensormode(FPS_BASESENSORMODE_FINE);
		*s.ccinfo = FPSCCINFO{{1, 2, 0, 0}, {2, 1, 0, 0}};
		int list[] = {1, 2, 4};
		s.fpscmd.SPX()->support_modearray(list, 3);
		// The values 204, 0 and -2 are not in the list of supported modes; setting one stores it
		// all the same, which lets the test reach the height rule with unusual codes.
		s.fpscmd.SPX()->set_value(tc.spx);
		if (tc.smd) {
			s.fpscmd.SMD()->support("NAS");
			s.fpscmd.SMD()->set_value((char)tc.smd);
		}
		OUTPUTDATAINFO r = {};
		ASSERT_EQ(s.get_outputdatainfo(r), 1);
		EXPECT_EQ(r.height, tc.expected);
		// The correction applies to the returned copy. The stored record keeps its full height, so
		// repeated calls do not shrink it further.
		EXPECT_EQ(s.record(0)->height, tc.height);
	}
}

/* One frame-rate case: an object set up by a factory and a few settings, and the answers expected. */
struct rate_case
{
	const char *what;
	// The factory returns a raw pointer, which the loop takes into a unique_ptr and so frees.
	std::function<fpssensorinfo *()> make;
	std::function<void(fpssensorinfo &)> set;
	// The return value expected of both the minimum and the maximum query; the two rates are
	// compared only when it is nonzero.
	int ok;
	double min, max;
};

// Puts the object in fine mode and sets the three command values that the flexible window timing
// reads. Cases that need another camera type set it after this call.
void set_window(fpssensorinfo &s, char smd, int spx, int fvw)
{
	select_basemode(s, FPS_BASESENSORMODE_FINE);
	s.fpscmd.SMD()->set_value(smd);
	s.fpscmd.SPX()->set_value(spx);
	s.fpscmd.FVW()->set_value(fvw);
}

// The rate is either a stored one, from the record or one of its binning entries, or the inverse
// of a frame time. That time adds a cost for each line read, with a few extra lines, to a much
// smaller cost for each line skipped.
TEST(fpssensorinfo_rates, frame_rate_rules)
{
	const double k = 1.42 * 1e-7;
	// The flexible-area window at SMD A, binning code 2, full window of
	// 1324 lines: (662 + 1) lines read, -1 skipped.
	const double t252 = (662 + 1) * 2.142e-5 + (1324 - 2 * 662 - 1) * 1.4199999999999997e-7;
	// The expected rates are written out as formulas so that each constant can be compared with
	// the class's rule. For t252 the sum is 663 * 2.142e-5 less one skipped line, about 0.0142013
	// s, or 70.42 frames per second.
	const rate_case cases[] = {
		{"subarray window, fine, full height", [] { return new_fpssensorinfo_K91016DK_44v31(); },
		 [](fpssensorinfo &s) {
			 // At full height the formula alone would give 1 / (1328 * 3.665e-5), about 20.5, but
			 // the expected answer is the whole number 20.
			 select_basemode(s, FPS_BASESENSORMODE_FINE);
			 s.fpscmd.SMD()->set_value('A');
			 s.fpscmd.FVW()->set_value(1324);
		 },
		 1, 10, 20},
		{"subarray window, fine, 1000 lines", [] { return new_fpssensorinfo_K91016DK_44v31(); },
		 [](fpssensorinfo &s) {
			 select_basemode(s, FPS_BASESENSORMODE_FINE);
			 s.fpscmd.SMD()->set_value('A');
			 s.fpscmd.FVW()->set_value(1000);
		 },
		 1, 10, 1 / ((1000 + 4) * 3.665e-5 + (1324 - 1000) * k)},
		{"subarray window, fast, 1001 lines", [] { return new_fpssensorinfo_K91016DK_44v31(); },
		 [](fpssensorinfo &s) {
			 // Fast mode bins by 2, so 1001 lines become 500 binned ones by integer division. The
			 // odd line is dropped from the skipped part as well: 1324 - 1000, not 1324 - 1001.
			 // The result is about 77.08.
			 select_basemode(s, FPS_BASESENSORMODE_FAST);
			 s.fpscmd.SMD()->set_value('A');
			 s.fpscmd.FVW()->set_value(1001);
		 },
		 1, 10, 1 / ((500 + 3) * 2.57e-5 + (1324 - 1000) * k)},
		{"subarray window at SMD N: the record", [] { return new_fpssensorinfo_K91016DK_44v31(); },
		 [](fpssensorinfo &s) {
			 // SMD N switches the window off, so no FVW value is needed and the record's rate
			 // stands.
			 select_basemode(s, FPS_BASESENSORMODE_FINE);
			 s.fpscmd.SMD()->set_value('N');
		 },
		 1, 10, 20},
		{"vertical binning 2 of type 175 in fast mode: the record", [] { return new_fpssensorinfo_K91016DK_44v31(); },
		 [](fpssensorinfo &s) {
			 // Fast mode already bins by 2, so SVB 2 adds nothing to the record's 58; only SVB 4
			 // in the next case moves on to a binning entry.
			 select_basemode(s, FPS_BASESENSORMODE_FAST);
			 s.fpscmd.SVB()->set_value(2);
		 },
		 1, 10, 58},
		{"vertical binning 4 of type 175 in fast mode: entry 1", [] { return new_fpssensorinfo_K91016DK_44v31(); },
		 [](fpssensorinfo &s) {
			 select_basemode(s, FPS_BASESENSORMODE_FAST);
			 s.fpscmd.SVB()->set_value(4);
		 },
		 1, 10, 96},
		{"vertical binning 2 of type 196 in fine mode: entry 1", [] { return new_fpssensorinfo_K61594DK_44(); },
		 [](fpssensorinfo &s) {
			 // In fine mode SVB 2 is already a step beyond the mode's own binning, so it selects
			 // entry 1, where in fast mode it kept the record.
			 select_basemode(s, FPS_BASESENSORMODE_FINE);
			 s.fpscmd.SVB()->set_value(2);
		 },
		 1, 10, 40},
		{"independent binning 1 x 2 of K22374D-70 model 184", [] { return new_fpssensorinfo_K22374D_70(184); },
		 [](fpssensorinfo &s) { s.fpscmd.SVB()->set_value(2); }, 1, 50, 780},
		{"K22374D-70 unbinned", [] { return new_fpssensorinfo_K22374D_70(165); }, [](fpssensorinfo &) {}, 1, 50,
		 310},
		{"two windows, variant 1, binning 4, 1533 lines", [] { return new_fpssensorinfo_K82193DK_81(247); },
		 [](fpssensorinfo &s) {
			 // In mode W the height comes from FDV at index 2. 1533 / 4 truncates to 383, so the
			 // time is 386 * 21.1 + 170 = 8314.6 microseconds, about 120.3 frames per second.
			 s.fpscmd.SMD()->set_value('W');
			 s.fpscmd.SPX()->set_value(4);
			 s.fpscmd.FDV()->set_value(2, 1533);
		 },
		 1, 10, 1 / (((383 + 3) * 21.1 + 170) / 1000 / 1000)},
		{"two windows, variant 2, binning 2, 1000 lines", [] { return new_fpssensorinfo_K82193DK_81(248); },
		 [](fpssensorinfo &s) {
			 // This variant also charges for skipped lines, counted unbinned: 503 * 28.2 + 533 *
			 // 2.5 + 250 = 15767.1 microseconds, about 63.4 frames per second.
			 s.fpscmd.SMD()->set_value('W');
			 s.fpscmd.SPX()->set_value(2);
			 s.fpscmd.FDV()->set_value(2, 1000);
		 },
		 1, 10, 1 / (((500 + 3) * 28.2 + (1533 - 1000) * 2.5 + 250) / 1000 / 1000)},
		{"two windows without a timing variant: binning entry", [] { return new_fpssensorinfo_K82193DK_81(1); },
		 [](fpssensorinfo &s) {
			 // Without a variant the rates come from the binning entry, which holds zeros here.
			 // The calls still return 1, so a caller must not take success to mean a positive
			 // rate.
			 s.fpscmd.SMD()->set_value('W');
			 s.fpscmd.SPX()->set_value(2);
		 },
		 1, 0, 0},
		{"vertical taps at SMD S, binning 2: entry", [] { return new_fpssensorinfo_K82193DK_81(248); },
		 [](fpssensorinfo &s) {
			 s.fpscmd.SMD()->set_value('S');
			 s.fpscmd.SPX()->set_value(2);
		 },
		 1, 10, 45},
		{"vertical taps without subarray, binning 2: entry", [] { return new_fpssensorinfo_K13021DK_80(0); },
		 [](fpssensorinfo &s) { s.fpscmd.SPX()->set_value(2); }, 1, 10, 45},
		{"flexible window, SMD A, binning 2, type 252: the fraction stays",
		 [] { return new_fpssensorinfo_K78425DK_51(0); },
		 [](fpssensorinfo &s) {
			 // Same window as the next case, with a different rounding rule. Type 252 keeps its
			 // 70.42, while type 193 works out at about 70.2 and is cut to 70.
			 set_window(s, 'A', 2, 1324);
			 s.set_cameratype(252);
		 },
		 1, 10, 1 / t252},
		{"flexible window, SMD A, binning 2, type 193: whole frames at full height",
		 [] { return new_fpssensorinfo_K78425DK_51(0); }, [](fpssensorinfo &s) { set_window(s, 'A', 2, 1324); }, 1,
		 10, floor(1 / ((662 + 3) * 2.142e-5 + (1324 - 2 * 662 - 4) * 1.4199999999999997e-7))},
		{"flexible window, SMD A, binning 204, 1000 lines", [] { return new_fpssensorinfo_K78425DK_51(0); },
		 [](fpssensorinfo &s) { set_window(s, 'A', 204, 1000); }, 1, 10,
		 1 / ((250 + 4) * 2.7e-5 + (1324 - 1000 - 4) * 1.4199999999999997e-7)},
		{"flexible window, SMD A, unbinned, type 259", [] { return new_fpssensorinfo_K59289DK_51(261); },
		 [](fpssensorinfo &s) { set_window(s, 'A', 1, 1000); }, 1, 10,
		 1 / ((1000 + 3) * 3.5000000000000004e-5 + (1408 - 1000) * 2.6000000000000005e-7 + 0.00011)},
		{"flexible window, SMD A, binning 2, a type without a formula: the record",
		 [] { return new_fpssensorinfo_K78425DK_51(0); },
		 [](fpssensorinfo &s) {
			 // The type is replaced after the window is set. The window is valid, but with no
			 // formula for type 999 the rate falls back to the record's 30.
			 set_window(s, 'A', 2, 1324);
			 s.set_cameratype(999);
		 },
		 1, 10, 30},
		{"flexible window, SMD A, binning 102, type 0: the record", [] { return new_fpssensorinfo_K78425DK_51(0); },
		 [](fpssensorinfo &s) {
			 set_window(s, 'A', 102, 0);
			 s.set_cameratype(0);
		 },
		 1, 10, 30},
		{"flexible window, SMD S, binning 102: entry 1", [] { return new_fpssensorinfo_K91016DK_41(7); },
		 [](fpssensorinfo &s) {
			 // At SMD S the rate is the one stored for the binning, so the window of 1000 lines
			 // has no part in the 3000 expected.
			 s.fpscmd.SMD()->support("S");
			 set_window(s, 'S', 102, 1000);
		 },
		 1, 10, 3000},
		{"flexible emulated panoramic mode", [] { return new_fpssensorinfo_K78425DK_51(249); },
		 [](fpssensorinfo &s) { s.enable_emu_panoramicmode(1); }, 1, 50, 422},
		{"first generation: the record of the binning", [] { return new_fpssensorinfo_K2145CA_02(); },
		 [](fpssensorinfo &s) { s.set_binning_ccvalue(4); }, 1, 0.1, 30},
		{"K72585D partial record", [] { return new_fpssensorinfo_K72585D(152, 15); },
		 [](fpssensorinfo &s) {
			 // CC4 low and CC3 high select the partial mode, whose record gives 70.
			 s.set_ccvalue(3, 0);
			 s.set_ccvalue(2, 1);
		 },
		 1, 10, 70},
	};
	for (const rate_case &tc : cases) {
		SCOPED_TRACE(tc.what);
		std::unique_ptr<fpssensorinfo> s(tc.make());
		ASSERT_NE(s, nullptr);
		tc.set(*s);
		// Starting from -1 keeps an output that was not written from passing as a rate.
		double min = -1, max = -1;
		EXPECT_EQ(s->get_minframerate(min), tc.ok);
		EXPECT_EQ(s->get_maxframerate(max), tc.ok);
		if (tc.ok) {
			EXPECT_DOUBLE_EQ(min, tc.min);
			EXPECT_DOUBLE_EQ(max, tc.max);
		}
	}
}

// Window heights arrive as plain integers, so the timing has to cope with negative and extreme
// ones. Where the time is not positive, the window classes return 0 and leave the output alone.
TEST(fpssensorinfo_rates, window_timing_never_divides_by_a_non_positive_time)
{
	std::unique_ptr<fpssensorinfo> s(new_fpssensorinfo_K91016DK_44v31());
	select_basemode(*s, FPS_BASESENSORMODE_FINE);
	s->fpscmd.SMD()->set_value('A');
	// A window height no camera reports makes the frame time negative.
	s->fpscmd.FVW()->set_value(-100000);
	double max = -1;
	EXPECT_EQ(s->get_maxframerate(max), 0);
	EXPECT_EQ(max, -1);
	// The largest int plus the extra lines would overflow in integer arithmetic and could turn
	// negative. The expected result is a tiny but positive rate, so the sum must be formed in a
	// wider type.
	s->fpscmd.FVW()->set_value(2147483647);
	EXPECT_EQ(s->get_maxframerate(max), 1);
	EXPECT_GT(max, 0);

	std::unique_ptr<fpssensorinfo> flexible(new_fpssensorinfo_K78425DK_51(0));
	// The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
	set_window(*flexible, 'A', 1, -2147483647 - 1);
	max = -1;
	EXPECT_EQ(flexible->get_maxframerate(max), 0);
	EXPECT_EQ(max, -1);

	// 247 is a variant with a two-window formula, so it is the negative height, not a missing
	// formula, that sends the query to the binning entry.
	std::unique_ptr<fpssensorinfo> taps(new_fpssensorinfo_K82193DK_81(247));
	taps->fpscmd.SMD()->set_value('W');
	taps->fpscmd.SPX()->set_value(1);
	taps->fpscmd.FDV()->set_value(2, -1000);
	// No two-window time: the binning entry instead.
	EXPECT_EQ(taps->get_maxframerate(max), 1);
	// Unlike the two window classes above, this class still succeeds, with the 15 stored for
	// binning 1.
	EXPECT_EQ(max, 15);
}

// Covers two values that depend on the binning and the mode: the bit depth of a frame and the gain
// code in force.
TEST(fpssensorinfo_flexible, bits_of_binned_sums_and_fixed_gain)
{
	std::unique_ptr<fpssensorinfo_flexiblearea> s(new_fpssensorinfo_K91016DK_41(7));
	ASSERT_NE(s, nullptr);
	// The base depth is 14 bits. Codes 2 and 204 add one bit and code 4 adds two, code 16 stops at
	// 16 bits, and code 102 adds none. At SMD N the SPX value is ignored, and code 0 counts as
	// unbinned.
	struct bits_case
	{
		char smd;
		int spx;
		int basemode;
		int bits;
	} cases[] = {
		{'A', 1, FPS_BASESENSORMODE_FINE, 14},   {'A', 2, FPS_BASESENSORMODE_FINE, 15},
		{'A', 102, FPS_BASESENSORMODE_FINE, 14}, {'A', 204, FPS_BASESENSORMODE_FINE, 15},
		{'A', 4, FPS_BASESENSORMODE_FINE, 16},   {'A', 16, FPS_BASESENSORMODE_FINE, 16},
		{'N', 2, FPS_BASESENSORMODE_FINE, 14},   {'A', 2, FPS_BASESENSORMODE_FAST, 15},
		{'A', 0, FPS_BASESENSORMODE_FINE, 14},
	};
	for (const bits_case &tc : cases) {
		SCOPED_TRACE(testing::Message() << tc.smd << " " << tc.spx << " " << tc.basemode);
		// All the cases share one object, so each must set the mode, SMD and SPX again.
		select_basemode(*s, tc.basemode);
		s->fpscmd.SMD()->set_value(tc.smd);
		s->fpscmd.SPX()->set_value(tc.spx);
		int bits = 0;
		ASSERT_EQ(s->get_bitdepth(bits), 1);
		EXPECT_EQ(bits, tc.bits);
	}

	std::unique_ptr<fpssensorinfo_flexiblearea> fixed(new_fpssensorinfo_K78425DK_51(254));
	ASSERT_NE(fixed, nullptr);
	set_window(*fixed, 'A', 2, 1308);
	// CEG is given 1 because the fixed gain answers 2 and the emulated panoramic mode 0, so each
	// of the three sources can be told apart.
	fixed->fpscmd.CEG()->set_value(1);
	EXPECT_EQ(fixed->get_fixedgain_value(), 2);
	fixed->enable_emu_panoramicmode(1);
	EXPECT_EQ(fixed->get_fixedgain_value(), 0);
	fixed->enable_emu_panoramicmode(0);
	// Without the fixed-gain option the camera's CEG value holds.
	fixed->sensorinfo_options &= ~FPSINFO_OPTION_FIXEDGAIN;
	EXPECT_EQ(fixed->get_fixedgain_value(), 1);
}

// The emulated panoramic mode reads a band of 84 lines out of the area sensor. It has a record and
// a start line of its own, and while it is on, binning and the camera subarray are unavailable.
TEST(fpssensorinfo_flexible, emulated_panoramic_band)
{
	std::unique_ptr<fpssensorinfo_flexiblearea> s(new_fpssensorinfo_K78425DK_51(249));
	ASSERT_NE(s, nullptr);
	// The defaults must be stored before anything is changed, since the reset further down returns
	// to them.
	ASSERT_EQ(s->copy_default_value(), 1);
	EXPECT_TRUE(s->is_support_emu_panoramicmode());
	EXPECT_TRUE(s->is_support_emu_panoramicstartv());
	int min = -1, max = -1, step = -1;
	ASSERT_EQ(s->get_emu_panoramicstartvrange(min, max, step), 1);
	EXPECT_EQ(min, 0);
	// The last start line is the one at which the 84-line band still fits: 1308 - 84 = 1224.
	EXPECT_EQ(max, 1308 - 84);
	EXPECT_EQ(step, 1);
	int hpos, width, vpos, height;
	ASSERT_EQ(s->get_emu_panoramic_setting(hpos, width, vpos, height), 1);
	EXPECT_EQ(hpos, 0);
	EXPECT_EQ(width, 1344);
	// 620 centres 84 lines in 1324, (1324 - 84) / 2, whereas the default start line of 612 checked
	// below centres them in 1308.
	EXPECT_EQ(vpos, 620);
	EXPECT_EQ(height, 84);

	s->enable_emu_panoramicmode(1);
	select_basemode(*s, FPS_BASESENSORMODE_FINE);
	EXPECT_TRUE(s->is_support_binning(1));
	EXPECT_FALSE(s->is_support_binning(2));
	EXPECT_FALSE(s->is_enable_camerasubarray());
	EXPECT_FALSE(s->is_enable_independent_bin());
	s->set_subarrayinfo(0, 600, 1344, 84);
	// The start line is kept apart from the subarray position: after it is set to 100, the record
	// still reports the 600 set just before.
	s->set_emu_panoramicstartv(100);
	OUTPUTDATAINFO r = {};
	ASSERT_EQ(s->get_outputdatainfo(r), 1);
	EXPECT_EQ(r.height, 84);
	EXPECT_EQ(r.subarray_vpos, 600);
	// The fine-mode record keeps position 0, so the subarray values went into the band's own
	// record.
	EXPECT_EQ(s->record(0)->subarray_vpos, 0);

	s->reset_value_with_defaultvalue();
	EXPECT_EQ(s->get_emu_panoramicstartv(), 612);
	ASSERT_EQ(s->get_outputdatainfo(r), 1);
	EXPECT_EQ(r.subarray_vpos, 0);
	// Turning the mode off brings the camera subarray and the SPX binnings back; 102 is offered
	// again, while 4 is not on this camera's list.
	s->enable_emu_panoramicmode(0);
	EXPECT_TRUE(s->is_enable_camerasubarray());
	EXPECT_TRUE(s->is_support_binning(102));
	EXPECT_FALSE(s->is_support_binning(4));

	std::unique_ptr<fpssensorinfo_flexiblearea> none(new_fpssensorinfo_K78425DK_51(250));
	EXPECT_EQ(none->get_emu_panoramic_setting(hpos, width, vpos, height), 0);
	// A null setting leaves the mode unsupported even though the other two arguments are not zero.
	none->set_emu_panoramicmode_param(nullptr, 5, 1);
	EXPECT_FALSE(none->is_support_emu_panoramicmode());
}

// Support depends on both the class and the base mode set on the lines, so each case builds an
// object and selects the mode before asking.
TEST(fpssensorinfo_binning, binnings_each_class_offers)
{
	// From 100 up, a binning code holds the horizontal factor in its hundreds and the vertical
	// factor in its last two digits: 102 is 1 x 2 and 204 is 2 x 4. Smaller codes bin equally both
	// ways.
	struct binning_case
	{
		const char *what;
		std::function<fpssensorinfo *()> make;
		int basemode;
		int binning;
		int supported;
	} cases[] = {
		{"flexible fine: SPX list", [] { return new_fpssensorinfo_K91016DK_41(7); }, FPS_BASESENSORMODE_FINE, 204, 1},
		{"flexible fine: not in SPX list", [] { return new_fpssensorinfo_K91016DK_41(7); }, FPS_BASESENSORMODE_FINE,
		 4, 0},
		{"flexible panoramic", [] { return new_fpssensorinfo_K91016DK_41(7); }, FPS_BASESENSORMODE_PANORAMIC, 1, 1},
		{"sensor-mode partial needs binning 2", [] { return new_fpssensorinfo_K24579DK_41(15); },
		 FPS_BASESENSORMODE_PARTIAL, 2, 1},
		{"vertical 1 x 2 in panoramic mode", [] { return new_fpssensorinfo_K91016DK_44v31(); },
		 FPS_BASESENSORMODE_PANORAMIC, 102, 1},
		{"vertical 2 x 4 in fast mode", [] { return new_fpssensorinfo_K91016DK_44v31(); }, FPS_BASESENSORMODE_FAST,
		 204, 1},
		{"vertical 2 x 4 in panoramic mode", [] { return new_fpssensorinfo_K91016DK_44v31(); },
		 FPS_BASESENSORMODE_PANORAMIC, 204, 0},
		{"SHB and SVB factors", [] { return new_fpssensorinfo_K60543D_40(); }, FPS_BASESENSORMODE_PANORAMIC, 102, 1},
		{"SVB range ends at 2", [] { return new_fpssensorinfo_K60543D_40(); }, FPS_BASESENSORMODE_PANORAMIC, 103, 0},
		{"K22374D-70 model 184 independent", [] { return new_fpssensorinfo_K22374D_70(184); },
		 FPS_BASESENSORMODE_FINE, 102, 1},
		{"K22374D-70 model 218 not", [] { return new_fpssensorinfo_K22374D_70(218); }, FPS_BASESENSORMODE_FINE, 102,
		 0},
		{"vertical taps: SPX list", [] { return new_fpssensorinfo_K82193DK_80(0); }, FPS_BASESENSORMODE_FINE, 4, 1},
		{"K24579CK word 6, area: fast", [] { return new_fpssensorinfo_K51350DK_40E(6); }, FPS_BASESENSORMODE_FAST, 2,
		 1},
		{"K24579CK word 6, area: no fine", [] { return new_fpssensorinfo_K51350DK_40E(6); }, FPS_BASESENSORMODE_FINE,
		 1, 0},
		{"K72585D word 0x17, partial full resolution", [] { return new_fpssensorinfo_K72585D_42(840, 26); },
		 FPS_BASESENSORMODE_PARTIAL, 1, 1},
	};
	for (const binning_case &tc : cases) {
		SCOPED_TRACE(tc.what);
		std::unique_ptr<fpssensorinfo> s(tc.make());
		ASSERT_NE(s, nullptr);
		select_basemode(*s, tc.basemode);
		// Both sides are reduced to true or false, so any nonzero answer counts as support.
		EXPECT_EQ(s->is_support_binning(tc.binning) != 0, tc.supported != 0);
	}

	// The horizontal defect count follows the current mode: the same object answers 8 in fast mode
	// and 0 once its lines select fine.
	std::unique_ptr<fpssensorinfo> k61439(new_fpssensorinfo_K61439D_40(0));
	select_basemode(*k61439, FPS_BASESENSORMODE_FAST);
	EXPECT_EQ(k61439->get_defect_horz_pixelcount(), 8);
	select_basemode(*k61439, FPS_BASESENSORMODE_FINE);
	EXPECT_EQ(k61439->get_defect_horz_pixelcount(), 0);
}

} // namespace
