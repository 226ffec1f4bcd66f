// Value tables, value maps and dotted names.
#include "text_zeloid.h"
#include "valuetable.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Checks lookups in constant tables and the parsing of dotted names into numeric ids and options.
// The property parser uses a table installed by a global setter; the fixture sets it before each
// of its tests and clears it afterwards, so tests outside the fixture see only the built-in names.
// Parsers take the text cursor by reference, and a successful property parse moves it past the
// name.
TEST(ValueTable, SearchFromValuemap)
{
	const double values[] = { 1, 2, 4, 8 };
	// The answer is the index of the first value not below x, held to the last index: 2.5 gives 2
	// (value 4), and 9 gives 3.
	struct {
		double x;
		int index;
	} cases[] = { { 2.5, 2 }, { 0.5, 0 }, { 9, 3 }, { 2, 1 }, { 8, 3 } };
	for (auto &c : cases)
		EXPECT_EQ(search_from_valuemap(c.x, values, 4), c.index) << c.x;
}

TEST(ValueTable, TextsAndMaps)
{
	EXPECT_STREQ(pvt_text_of(pvt_calibdatastatus, 2), "FORWARD");
	EXPECT_EQ(pvt_text_of(pvt_calibdatastatus, 5), nullptr);
	EXPECT_STREQ(pvt_text_of(pvt_coolerstatus, -16), "ERROR16");
	EXPECT_STREQ(pvt_text_of(pvt_image_pixelformat, 4098), "BGGR16");
	EXPECT_STREQ(pvt_text_of(pvt_tapgaincalib_method, 1), "Average");
	EXPECT_EQ(pvt_text_of(PVT_LONGMODE, 0), nullptr);

	// every map ends after its rows
	int n = 0;
	for (const VALUEMAP *r = valuemap_trigger_connector; r->code != 0; r++)
		n++;
	EXPECT_EQ(n, 5);
	EXPECT_EQ(valuemap_readoutspeed_ssp_shu[2].code, 'U');
	EXPECT_EQ(valuemap_readoutspeed_ssp_shu[2].value, 3);
	EXPECT_STREQ(valuemap_outputtrigger_source_string[1].code, "RE");
	// A map with string codes ends at a null pointer, where the character maps end at code 0.
	EXPECT_EQ(valuemap_outputtrigger_source_string[5].code, nullptr);
}

// The names use spaces where the dotted text has dots. One name begins another on purpose: the
// parser must prefer the longer match. The last row ends the table, which is passed without a
// count.
const ZELOID_PROPERTYROW kRows[] = {
	{ 0x1F0110, {}, "EXPOSURE TIME" },
	{ 0x100110, {}, "TRIGGER SOURCE" },
	{ 0x1F0120, {}, "EXPOSURE TIME CONTROL" },
	{ 0, {}, nullptr },
};

class DottedNames : public ::testing::Test
{
protected:
	void SetUp() override { set_zeloid_propertytable(kRows); }
	void TearDown() override { set_zeloid_propertytable(nullptr); }
};

TEST_F(DottedNames, PropertyNames)
{
	struct Case {
		const char *text;
		int ok;
		int id;
		// A suffix after "@" gives 1 to 4 for MIN, MAX, STEP and DEFAULT, and 5 for an unknown
		// word such as MAXIMUM. A "/3" goes into the upper half, 3 << 16 = 0x30000, while "/16"
		// yields 0.
		int option;
		// Only prefix and name are counted, not the suffix: 10 for "zelo.prop." plus 13 for
		// "exposure.time" is 23.
		int consumed;
	} cases[] = {
		{ "zelo.prop.exposure.time@MAX", 1, 0x1F0110, 2, 23 },
		{ "ZELO.PROP.EXPOSURE.TIME", 1, 0x1F0110, 0, 23 },
		{ "zelo.prop.exposure.time@min", 1, 0x1F0110, 1, 23 },
		{ "zelo.prop.exposure.time@STEP", 1, 0x1F0110, 3, 23 },
		{ "zelo.prop.exposure.time@DEFAULT/2", 1, 0x1F0110, 4, 23 },
		{ "zelo.prop.exposure.time@MAXIMUM", 1, 0x1F0110, 5, 23 },
		{ "zelo.prop.exposure.time/3", 1, 0x1F0110, 0x30000, 23 },
		{ "zelo.prop.exposure.time/16", 1, 0x1F0110, 0, 23 },
		{ "zelo.prop.exposure.time.control", 1, 0x1F0120, 0, 31 },
		{ "zelo.prop.trigger.source rest", 1, 0x100110, 0, 24 },
		{ "zelo.prop.slide.zoom.ratio", 1, 0xEF2420, 0, 26 },
		{ "zelo.prop.imagedetector.pixelheight", 1, 0x420820, 0, 35 },
		{ "zelo.prop.exposure", 0, 0, 0, 0 },
		{ "zelo.prop.", 0, 0, 0, 0 },
		{ "zelo.property.exposure.time", 0, 0, 0, 0 },
		{ "zelo.str.model", 0, 0, 0, 0 },
	};
	for (const Case &c : cases) {
		const char *cursor = c.text;
		int id = -1, option = -1;
		EXPECT_EQ(dottext_to_zeloidprop_option(cursor, id, option), c.ok) << c.text;
		if (c.ok) {
			EXPECT_EQ(id, c.id) << c.text;
			EXPECT_EQ(option, c.option) << c.text;
			EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
		} else {
			// A failed parse leaves the cursor at the start, so the caller can try another kind of
			// name.
			EXPECT_EQ(cursor, c.text) << c.text;
		}
	}
}

TEST(DottedNamesWithoutTable, OnlyAdditionalNames)
{
	const char *text = "zelo.prop.exposure.time";
	int id = 0, option = 0;
	EXPECT_EQ(dottext_to_zeloidprop_option(text, id, option), 0);
	text = "zelo.prop.slide.depth.pos@MIN";
	EXPECT_EQ(dottext_to_zeloidprop_option(text, id, option), 1);
	EXPECT_EQ(id, 0xEF2740);
	EXPECT_EQ(option, 1);
}

TEST(DottedNamesStrings, StringNames)
{
	struct Case {
		const char *text;
		int ok;
		int id;
	} cases[] = {
		{ "zelo.str.version.zeloapi", 1, 0x04000108 },
		{ "zelo.string.ver", 1, 0x04000105 },
		{ "ZELO.STRING.MODEL", 1, 0x04000104 },
		{ "zelo.string.bus", 1, 0x04000101 },
		{ "zelo.string.serial", 0, 0 },
		{ "zelo.strings.model", 0, 0 },
	};
	for (const Case &c : cases) {
		const char *cursor = c.text;
		// Starting at 7 shows that a successful call sets the option to 0 itself.
		int id = 0, option = 7;
		EXPECT_EQ(dottext_to_zeloidstr(cursor, id, option), c.ok) << c.text;
		if (c.ok) {
			EXPECT_EQ(id, c.id) << c.text;
			EXPECT_EQ(option, 0);
		}
	}
}

TEST(DottedNamesSort, SortsRecordsById)
{
	// The id is the second field, and the tag shows that whole records move. The extreme ids catch
	// a comparison by subtraction, which would overflow.
	struct Rec {
		int32_t tag;
		int32_t id;
	} recs[] = { { 1, 0x7FFFFFFF }, { 2, -0x7FFFFFFF }, { 3, 5 } };
	qsort(recs, 3, sizeof(Rec), proc_sort_propid);
	EXPECT_EQ(recs[0].tag, 2);
	EXPECT_EQ(recs[1].tag, 3);
	EXPECT_EQ(recs[2].tag, 1);
}

} // namespace
