// VEXOR_COMMAND: model identification, option units, firmware level, the
// facts read from the identity replies, the common attributes, the model
// setups with their line timing, and the exposure and line-rate ranges and
// queries.
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>

#include "VEXORCMD.h"
#include "xtiminginfo.h"

namespace {

/* A table with the identity replies a camera gave. */
struct camera
{
	const char *type;
	const char *version;
	CAMERAMODEL model;
	const char *options = "";
	const char *report = "";
	// Null here, or 0 in the two fields below, means that the camera gave no such reply and
	// nothing is fed in for it.
	const char *binning = nullptr; // "?CAI B"
	int width_H = 0;               // "?CAI H"
	int bits_I = 0;                // "?CAI I"
};

// Plays back the identity replies and then runs initial_setup, in that order because set-up
// derives its facts from them. The outcome goes to result when the caller wants it and is not
// checked here.
std::unique_ptr<VEXOR_COMMAND> set_up(const camera &c, int *result = nullptr)
{
	auto t = std::make_unique<VEXOR_COMMAND>();
	t->CT->set_text(c.type);
	t->RR->set_text(c.version);
	t->OT->set_text(c.options);
	t->MR1->set_text(c.report);
	t->MR1->set_supported();
	char reply[64];
	if (c.binning) {
		// The letter must be selected before its reply is read, since the reply has to echo it.
		// CAI serves several inquiries in turn, and set-up later uses what each one left behind.
		t->CAI->set_value('B');
		snprintf(reply, sizeof reply, "CAI B %s", c.binning);
		t->CAI->interpret_response(reply, -1);
	}
	if (c.width_H) {
		t->CAI->set_value('H');
		snprintf(reply, sizeof reply, "CAI H %d", c.width_H);
		t->CAI->interpret_response(reply, -1);
	}
	if (c.bits_I) {
		t->CAI->set_value('I');
		snprintf(reply, sizeof reply, "CAI I %d", c.bits_I);
		t->CAI->interpret_response(reply, -1);
	}
	int r = t->initial_setup(c.type, c.version, c.model, 0);
	if (result)
		*result = r;
	return t;
}

TEST(VexorIdentification, PatternTable)
{
	// Versions compare by number, so "3.4.0 build" equals 3.04.00. A letter after K90950-961 still
	// matches its row, but another digit falls through to the general 282 row, as does a blank
	// after K90950-511. Unknown and empty types end at 278, so the lookup succeeds for every row
	// here, even with a null version.
	struct
	{
		const char *type, *version;
		CAMERAMODEL model;
		int flags;
	} cases[] = {
		{"K90950-961", "3.04.00", 286, 0x20000002},
		{"K90950-961", "3.4.0 build", 286, 0x20000002},
		{"K90950-961", "3.03.01", 286, 0x0},
		{"K90950-961S", "3.04.00", 286, 0x20000002},
		{"K90950-9610", "3.04.00", 282, 0x2},
		{"K1368-20", "3.01.00", 280, 0x1},
		{"K1368-20", "3.02.00", 280, 0x0},
		{"X1234", "3.02.00", 278, 0x1},
		{"K90950-511\r", "1.00.00", 286, 0x20000002},
		{"K90950-511 ", "1.00.00", 282, 0x2},
		{"K52349-961", "", 288, 0x20000002},
		{"K52349-501", nullptr, 287, 0x2},
		{"K77048-01", "x", 285, 0x10000000},
		{"", "", 278, 0x1},
	};
	for (auto &c : cases) {
		CAMERAMODEL model = -1;
		int flags = -1;
		EXPECT_EQ(1, get_vexortype(c.type, c.version, model, flags));
		EXPECT_EQ(c.model, model) << c.type << " " << (c.version ? c.version : "(null)");
		EXPECT_EQ(c.flags, flags) << c.type;
	}
	int rows = 0;
	// The null pattern ends the table, so the row count must be raised here when a model is added.
	while (vexortype_table[rows].pattern)
		rows++;
	EXPECT_EQ(18, rows);
}

TEST(VexorTable, ConstructionAndTimeout)
{
	VEXOR_COMMAND t;
	int present = 0;
	// Slot order must match the table, since commands are fetched by index; one past the last slot
	// gives null. Until set-up has run, SR is the single command that counts as present.
	for (int i = 0; i < VEXORCMD_SLOTCOUNT; i++) {
		xcommand *c = t.get_command(i);
		ASSERT_NE(nullptr, c);
		EXPECT_STREQ(vexorcmd_slottable[i].mnemonic, c->get_mnemonic());
		EXPECT_EQ(vexorcmd_slottable[i].attr, c->attr);
		EXPECT_EQ(5000, t.get_timeout(c));
		present += c->is_present();
	}
	EXPECT_EQ(nullptr, t.get_command(VEXORCMD_SLOTCOUNT));
	EXPECT_EQ(1, present); // SR only
	EXPECT_TRUE(t.SR->is_present());
	EXPECT_EQ(1000, t.comm_timeout_ms);
	EXPECT_EQ(1, t.has_bp);
	// A refused model returns 0 and must not leave its number behind in camera_model.
	EXPECT_EQ(0, t.initial_setup("K1", "3.00.00", 290, 0));
	EXPECT_EQ(0, t.camera_model);
}

TEST(VexorTable, OptionUnits)
{
	VEXOR_COMMAND t;
	// A # in the pattern stands for one varying character, so W8836-0# finds W8836-03. Each
	// comma-separated unit must match in full: W81845-0 does not match W81845-01.
	t.OT->set_text("W81845-01,W8836-03");
	EXPECT_TRUE(t.check_optiontype("W8836-0#"));
	EXPECT_FALSE(t.check_optiontype("W8836-01"));
	EXPECT_TRUE(t.check_optiontype("W81845-01"));
	EXPECT_FALSE(t.check_optiontype("W81845-0"));
	// Extra characters in the unit break the match too, so a longer number is not mistaken for its
	// own beginning.
	t.OT->set_text("W8836-011");
	EXPECT_FALSE(t.check_optiontype("W8836-01"));
	t.OT->set_text("");
	EXPECT_FALSE(t.check_optiontype("W8836-0#"));
}

TEST(VexorTable, FirmwareLevel)
{
	// The level is 310 from 3.01.00 and 320 from 3.02.00, where it stays even for 4.00.00.
	// Anything older or unreadable gives 0.
	struct
	{
		const char *version;
		int level;
	} cases[] = {{"3.01.00", 310}, {"3.00.05", 0}, {"3.02.00", 320}, {"4.00.00", 320}, {"2.09.00", 0}, {"junk", 0}};
	for (auto &c : cases) {
		auto t = set_up({"K5576-20", c.version, 279});
		EXPECT_EQ(c.level, t->firmware_level) << c.version;
		EXPECT_EQ(310, t->support_apiver);
	}
}

TEST(VexorTable, FactsAndCommonAttributes)
{
	// 12 bits from the type text's fourth character after '-'.
	auto t = set_up({"K5576-20AC", "3.01.00", 279, "", "8,2,0"});
	EXPECT_EQ(12, t->bits_per_pixel);
	// The first two fields of the report "8,2,0" are the gain tap count and the pixel size index.
	EXPECT_EQ(8, t->gain_tap_count);
	EXPECT_EQ(2, t->pixel_size_index);
	// The 20 in the type text is the element count, and with no width reply the width follows from
	// it as 20 * 128 = 2560.
	EXPECT_EQ(20, t->element_count);
	EXPECT_EQ(20 * 128, t->sensor_width);
	EXPECT_TRUE(t->BS2->is_support(32, 256));
	EXPECT_FALSE(t->BS2->is_support(31, 256));
	EXPECT_TRUE(t->CM->is_support_value(1024));
	// 4095 is the largest 12-bit level, so the upper limit of CM follows from the bit depth found
	// above.
	EXPECT_TRUE(t->CM->is_support_value(4095));
	EXPECT_FALSE(t->CM->is_support_value(4096));
	EXPECT_TRUE(t->CM->is_support_mode(3));
	EXPECT_EQ(10, t->JS->get_defaultvalue(0));

	auto old = set_up({"X1234-511", "3.01.00", 278});
	EXPECT_EQ(4, old->element_count);
	EXPECT_EQ(0, old->bits_per_pixel); // zero ranges of BS and CM
	EXPECT_FALSE(old->BS2->is_support(32, 256));

	// Two channels side by side: positions per channel.
	auto two = set_up({"K77048-01", "3.02.00", 285, "", "8,1", nullptr, 4096});
	// The width reply covers both channels. Each has 4096 / 2 = 2048 pixels, hence a last position
	// of 2047, and the 8 gain taps of the report are likewise halved to 4.
	EXPECT_EQ(4096, two->sensor_width);
	int32_t min, max, step;
	two->ME->get_support_position_range(min, max, step);
	EXPECT_EQ(2047, max);
	two->OE->get_support_position_range(min, max, step);
	EXPECT_EQ(2047, max);
	EXPECT_EQ(4, two->gain_tap_count);
	EXPECT_FALSE(two->BP->is_present());

	// The output height range of a model without GM.
	CAMERAADDRESSUNIT unit;
	old->get_output_cameraaddressunit(unit);
	EXPECT_EQ(1, unit.height.min);
	EXPECT_EQ(old->vsize_default, unit.height.max);
}

TEST(VexorTable, GainCommandsWithTheGainOption)
{
	// Built by hand because GN, RM and FR must also hold replies before initial_setup, and the
	// helper does not fill them.
	VEXOR_COMMAND t;
	t.CT->set_text("K1368-20");
	t.OT->set_text("W8836-01");
	t.MR1->set_text("3,1");
	t.MR1->set_supported();
	t.GN->set_text("4");
	t.RM->set_text("7");
	t.FR->set_text("16");
	ASSERT_EQ(1, t.initial_setup("K1368-20", "3.02.00", 280, 0));
	int32_t min, max, step;
	// GN and FR are counts, so the highest index is one less: 4 gives 3 and 16 gives 15. RM is
	// already the highest value and is used as it stands.
	t.GA2->get_support_range(0, min, max, step);
	EXPECT_EQ(3, max);
	t.AI->get_support_range(min, max, step);
	EXPECT_EQ(7, max);
	t.CS->get_support_range(0, min, max, step);
	EXPECT_EQ(15, max);
	EXPECT_TRUE(t.CS->flags2 & XCMD2_ATTR400);
	// With the gain option GL1 takes the place of GT3, with one entry for each of the 3 taps in
	// the report.
	EXPECT_TRUE(t.GL1->is_present());
	EXPECT_EQ(3, t.GL1->get_tapcount());
	EXPECT_FALSE(t.GT3->is_present());
}

TEST(VexorSetup, LinePeriodsAndBounds)
{
	auto t = set_up({"K90950-511", "3.04.00", 286, "", "4,2", "1,2,4", 6144});
	// The width reply decides the count at 1536 pixels an element: 6144 / 1536 = 4.
	EXPECT_EQ(4, t->element_count);
	double min, max, step;
	// The shortest exposure depends on the current binning, so BG must be set before the range is
	// asked for.
	t->BG->set_value2(4, 4);
	ASSERT_TRUE(t->get_exposuretime_range(min, max, step));
	EXPECT_NEAR(5.38e-4, min, 1e-12);
	t->BG->set_value2(1, 1);
	ASSERT_TRUE(t->get_exposuretime_range(min, max, step));
	EXPECT_NEAR(4.74e-4, min, 1e-12);
	EXPECT_TRUE(t->BG->same_values);

	struct
	{
		// The rate limit is the whole part of one over the shortest exposure: 1 / 0.000474 gives
		// 2109 and 1 / 0.000538 gives 1858. Binning 8 has no such figure, so its limit is one over
		// the readout period, cut to three decimals.
		int binning;
		double ssmax;
	} cases[] = {{1, 2109}, {2, 1858}, {4, 1858}, {8, floor(1000.0 / t->line_timing.shortest_period(8)) / 1000.0}};
	for (auto &c : cases) {
		t->BG->set_value2(c.binning, c.binning);
		// The ranges are kept in the table, so they must be worked out again after each change of
		// binning before the line rate range is read.
		ASSERT_TRUE(t->update_exposuretime_range());
		t->get_linerate_range(min, max, step);
		EXPECT_NEAR(c.ssmax, max, 1e-9) << c.binning;
		EXPECT_DOUBLE_EQ(62, min);
	}
}

TEST(VexorSetup, K90950RangesByFirmware)
{
	// From 3.04.00 the shortest period is longer, 474 instead of 442 microseconds, which lowers
	// the top rate from 2262 to 2109. The lower rate of 62 matches the longest exposure, 1 / 62 =
	// 0.016129 s.
	struct
	{
		const char *version;
		double etmin, ssmax;
	} cases[] = {{"3.03.00", 0.000442, 2262}, {"3.04.00", 0.000474, 2109}};
	for (auto &c : cases) {
		auto t = set_up({"K90950-221", c.version, 282, "", "4,2"});
		EXPECT_EQ(512, t->interface_type);
		double min, max, step;
		t->ET->get_support_range(min, max, step);
		EXPECT_DOUBLE_EQ(c.etmin, min) << c.version;
		EXPECT_DOUBLE_EQ(0.016129, max);
		t->SS->get_support_range(min, max, step);
		EXPECT_DOUBLE_EQ(62, min);
		EXPECT_DOUBLE_EQ(c.ssmax, max) << c.version;
	}
}

TEST(VexorSetup, QueriesStepOnTheGrid)
{
	auto t = set_up({"K90950-221", "3.03.00", 282, "", "4,2"});
	// Direction 0 moves 100.0004 up to the next grid value and -1 down to the one below. A value
	// above the range is brought to its maximum, but a step past either end fails, as 2262 upwards
	// and 10 downwards show.
	struct
	{
		double in;
		int direction;
		bool ok;
		double out;
	} cases[] = {{100.0004, 0, true, 100.001}, {100.0004, -1, true, 100.0}, {5000, 0, true, 2262}, {2262, 1, false, 2262}, {10, -1, false, 10}};
	for (auto &c : cases) {
		double v = c.in;
		EXPECT_EQ(c.ok, t->query_linerate(v, c.direction)) << c.in << " " << c.direction;
		if (c.ok) {
			EXPECT_NEAR(c.out, v, 1e-9);
		}
	}
	// The value starts below the minimum, so it is first lifted to 0.000442 and then moved one
	// step of 1e-6 up, to 0.000443.
	double e = 0.0001;
	EXPECT_TRUE(t->query_exposuretime(e, 1));
	EXPECT_NEAR(0.000442 + 1e-6, e, 1e-12);
	double s = 1.0;
	EXPECT_TRUE(t->query_linespeed(s, 0));
}

TEST(VexorSetup, SegmentsAndFrameHeight)
{
	// Firmware older than 3.04.00: no segments, frame height from the element count.
	auto t = set_up({"K90950-961", "3.03.00", 286, "", "4,2"});
	EXPECT_EQ(0, t->zigzag_supported);
	EXPECT_EQ(0, t->element_count); // no "?CAI H" value
	EXPECT_EQ(10000, t->vsize_max);  // a count of 0 counts as 1

	// Four elements share the 10000 lines, which leaves 2500 for each.
	auto c = set_up({"K90950-961", "3.03.00", 286, "", "4,2", nullptr, 6144});
	EXPECT_EQ(10000 / 4, c->vsize_max);

	// The helper has no place for PY offsets, so the replies are fed by hand. The width 4608
	// stands for 3 elements, hence the three offsets.
	auto s = std::make_unique<VEXOR_COMMAND>();
	s->CAI->set_value('H');
	s->CAI->interpret_response("CAI H 4608", -1);
	const int offsets[] = {3, 10, 7};
	for (int i = 0; i < 3; i++) {
		// PY stores a reply under the current target index, so the index must be moved before each
		// reply or the offsets would overwrite one another.
		s->PY->set_targetindex(i);
		char reply[8];
		snprintf(reply, sizeof reply, "%d", offsets[i]);
		s->PY->interpret_response(reply, -1);
	}
	ASSERT_EQ(1, s->initial_setup("K90950-961", "3.04.00", 286, 0));
	EXPECT_EQ(3, s->element_count);
	EXPECT_EQ(1, s->zigzag_supported);
	EXPECT_EQ(7, s->vsize_min);
	EXPECT_EQ(65535, s->vsize_max);
	EXPECT_EQ(128, s->vsize_default);
}

TEST(VexorSetup, K52349Timing)
{
	auto t = set_up({"K52349-501", "3.02.00", 287, "", "2,2", "1,2,4"});
	ASSERT_NE(nullptr, t->timing);
	double min, max, step, d;
	// Both ranges describe the same line period: 1 / 8000 = 0.000125 s and 1 / 1000 = 0.001 s.
	t->SS->get_support_range(min, max, step);
	EXPECT_DOUBLE_EQ(1000, min);
	EXPECT_DOUBLE_EQ(8000, max);
	t->ET->get_support_range(min, max, step);
	EXPECT_NEAR(0.000125, min, 1e-12);
	EXPECT_DOUBLE_EQ(0.001, max);

	t->BG->set_value2(2, 2);
	ASSERT_TRUE(t->timing->get_XSS_range(*t, min, max, step, d));
	EXPECT_DOUBLE_EQ(6400, max);
	// Binning 4 has no bounds of its own: the readout time alone bounds the rate.
	t->BG->set_value2(4, 4);
	ASSERT_TRUE(t->timing->get_XSS_range(*t, min, max, step, d));
	// One over 0.00022 s is 4545.4545, cut to 4545.454. The lower bound stays at 1000 in this case
	// too.
	EXPECT_NEAR(floor(1000.0 / 2.2e-4) / 1000.0, max, 1e-9);
	EXPECT_DOUBLE_EQ(1000, min);
	ASSERT_TRUE(t->update_exposuretime_range());
}

} // namespace
