/*
 * Model identification and the initial setup of TAVO_COMMAND: the model
 * table row by row, version texts compared as texts, initial_setup with its
 * options and timing-generator groups, the colour and white-balance setup,
 * the per-model setups of the first families with their branches, the fake
 * camera, one consistency check over every setup that is written, and the
 * table of the flags only the view reads.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TAVOCMD.h"
#include "TAVOCMD_setupvocab.h"
#include "timinginfo.h"
#include "timingtables.h"

namespace {

// Both model tables below use this record. The row number serves the reader: the first test prints
// it when a row fails, the second neither prints nor checks it, so a wrong number there goes
// unnoticed.
struct model_case
{
	int row;
	// Where one model text stands in several rows, the version decides between them:
	// "K4199-95-22HR" with "1.03.60" is row 66 and with "0.0" row 67, the same code but other
	// flags. A version of "0.0" therefore stands for the row that is left when no newer version
	// applies.
	const char *model, *version;
	CAMERAMODEL code;
	// The word is a set of bits written in decimal, so it is compared whole: 1811939328 is
	// 0x6C000000 and 1275068416 is 0x4C000000, which differ in the single bit 0x20000000.
	int flags;
};

/* The model table's rows, as the texts a camera of each row reports. */
const model_case every_model[] = {
	{1, "K2827-10-12NRK", "0.0", 36, 0},
	{2, "K2827", "0.0", 35, 0},
	{3, "K1369-01", "0.0", 52, 0},
	{4, "K1369-02", "0.0", 53, 0},
	{5, "K1369-03", "0.0", 54, 536870912},
	{6, "K1369-11", "0.0", 55, 0},
	{7, "K1369-12", "0.0", 56, 0},
	{8, "K1369-13", "2.0", 58, 1811939328},
	{9, "K1369-13", "0.0", 57, 1275068416},
	{10, "K1369-14S", "0.0", 60, 1275068416},
	{11, "K1369-14", "0.0", 59, 1811939328},
	{12, "K1369-15S", "0.0", 61, 1811939328},
	{13, "K1369-16", "0.0", 62, 1275068416},
	{14, "K1369-17", "0.0", 60, 1275068416},
	{15, "K1369-23", "0.0", 63, 1275068416},
	{16, "K1369-50", "0.0", 64, 0},
	{17, "K1369-51", "0.0", 65, 1610612736},
	{18, "K1369-52", "0.0", 65, 536870912},
	{19, "K1369-53", "0.0", 59, 1811939328},
	{20, "K1369-54", "0.0", 66, 1140850688},
	{21, "K1369-90", "0.0", 67, 0},
	{22, "K4199-98-26KW2-07U796", "0.0", 21, 33554432},
	{23, "K4199-98-24KAS2-07U796", "0.0", 21, 33554432},
	{24, "K4199-98-22KA2", "0.0", 14, 33554432},
	{25, "K4199-98-22KW2", "0.0", 15, 33554432},
	{26, "K4199-98-22LA2", "0.0", 16, 33554432},
	{27, "K4199-98-22LW2", "0.0", 17, 33554432},
	{28, "K4199-98-22KA", "0.0", 10, 33554432},
	{29, "K4199-98-22KW", "0.0", 11, 33554432},
	{30, "K4199-98-22LA", "0.0", 12, 33554432},
	{31, "K4199-98-22LW", "0.0", 13, 33554432},
	{32, "K4199-98-22JA", "0.0", 10, 33554432},
	{33, "K4199-64-22W", "0.0", 11, 33554432},
	{34, "K1946-20-23WDS", "0.0", 30, 33554432},
	{35, "K1946-22-26WDS", "0.0", 31, 33554432},
	{36, "K1946-22-46F", "0.0", 10, 33554432},
	{37, "K1946-51-24WDS-08Z058", "0.0", 30, 33554432},
	{38, "K1946-51-26WDS-08Z058", "0.0", 30, 33554432},
	{39, "K1946-52-22WDS", "0.0", 11, 33554432},
	{40, "K1946-52-22DS", "0.0", 28, 33554432},
	{41, "K1946-52-22WD", "0.0", 29, 33554432},
	{42, "K4199-98XAF", "0.0", 22, 33554432},
	{43, "K4199-98XAR", "0.0", 23, 33554432},
	{44, "K4199-98XAS", "0.0", 24, 33554432},
	{45, "K4199-98HR", "0.0", 20, 0},
	{46, "K1946-41S-026515", "0.0", 20, 0},
	{47, "K1946-41S-05R036", "0.0", 20, 0},
	{48, "K1946-41SF-08Z050", "0.0", 20, 0},
	{49, "K1946-41SF-09C355", "0.0", 20, 0},
	{50, "K1946-82", "0.0", 26, 0},
	{51, "K3355-80", "0.0", 26, 0},
	{52, "Universal", "0.0", 27, 0},
	{53, "K1946-20S-02A329", "0.0", 27, 0},
	{54, "K1946-92", "0.0", 0, 0},
	{55, "K8125-12", "0.0", 0, 0},
	{56, "K1946", "0.0", 25, 0},
	{57, "K8125-TDI", "0.0", 32, 1},
	{58, "K8125-22", "0.0", 32, 0},
	{59, "K8125-42", "0.0", 33, 0},
	{60, "K8125-52", "0.0", 34, 0},
	{61, "K8750-10", "0.0", 38, 0},
	{62, "K8750-20", "0.0", 39, 0},
	{63, "K8750-30N", "0.0", 40, 67108864},
	{64, "K8750-30", "0.0", 40, 67108864},
	{65, "K5006-", "0.0", 37, 536870912},
	{66, "K4199-95-22HR", "1.03.60", 6, 1073741824},
	{67, "K4199-95-22HR", "0.0", 6, 0},
	{68, "K4199-59-22HR", "0.0", 6, 0},
	{69, "K4199-51-22HR", "0.0", 6, 0},
	{70, "K4199-55-22HR", "0.0", 6, 0},
	{71, "K4199-95-22E03", "0.0", 5, 0},
	{72, "K4199-95-22ERSP1", "0.0", 8, 0},
	{73, "K4199-95-22ER", "1.2E", 4, 536870912},
	{74, "K4199-95-22ER", "0.0", 4, 0},
	{75, "K4199-55-22ER", "0.0", 4, 0},
	{76, "K4199-57-22ER", "0.0", 4, 0},
	{77, "K4199-95-22NRK", "0.0", 3, 0},
	{78, "K4199-95-22NR", "1.1c", 2, 2},
	{79, "K4199-95-22NR", "0.0", 2, 0},
	{80, "K4199-51-22NR", "0.0", 2, 0},
	{81, "K4199-57-22NR", "0.0", 2, 0},
	{82, "K4199-95-12SC", "0.0", 2, 0},
	{83, "K4199-95", "0.0", 1, 0},
	{84, "K4199-98ER", "0.0", 18, 0},
	{85, "K4199-98EW", "0.0", 19, 0},
	{86, "K4199-98-22ER", "0.0", 18, 536870912},
	{87, "K4199-98-22EW", "0.0", 19, 0},
	{88, "K4199-98", "0.0", 9, 0},
	{89, "K5101-00C", "0.0", 43, 0},
	{90, "K5101-53-15C", "0.0", 44, 0},
	{91, "K5101-50C", "0.0", 45, 0},
	{92, "K5101-16C", "0.0", 46, 0},
	{93, "K5101-01", "0.0", 42, 0},
	{94, "K5101-05C-forYQJ", "0.0", 47, 0},
	{95, "K5101", "0.0", 41, 0},
	{96, "K2506", "0.0", 41, 0},
	{97, "K1898-0586", "0.0", 50, 0},
	{98, "K1898S-026924", "0.0", 49, 0},
	{99, "K1898-53C", "0.0", 51, 0},
	{100, "K1898-55", "1.4", 49, 67108864},
	{101, "K1898", "0.0", 49, 536870912},
	{102, "K8891-", "0.0", 68, 0},
	{103, "K7629-501", "0.0", 70, 0},
	{104, "K7629-502", "0.0", 73, 0},
	{105, "K7629-506", "0.0", 71, 0},
	{106, "K7629-511", "0.0", 73, 1073741824},
	{107, "K7629-512", "0.0", 73, 1073741824},
	{108, "K7629-533", "0.0", 0, 268435456},
	{109, "K7629-233", "0.0", 72, 0},
	{110, "K7629-133", "0.0", 71, 0},
	{111, "K7629-033", "0.0", 70, 0},
	{112, "K7003-006", "0.0", 69, 0},
	{113, "K7003-007", "0.0", 69, 0},
	{114, "BOARD01", "0.0", 74, 0},
	{115, "BOARD02", "0.0", 75, 0},
	{116, "K7495-900", "0.0", 77, 0},
	{117, "K7495-", "0.0", 76, 0},
	{118, "K2043-90S", "0.0", 76, 0},
	{119, "K4957-69", "0.0", 78, 1140850688},
	{120, "K4957-7A", "0.0", 78, 1140883456},
	{121, "K60487-34HS", "0.0", 110, 67108864},
	{122, "K60487-34WS", "0.0", 109, 1140850688},
	{123, "K60487-34", "0.0", 109, 67108864},
	{124, "K43896-11", "0.0", 111, 67108864},
	{125, "K43896-11", "0.3", 112, 201326592},
	{126, "K43896-51", "0.0", 113, 67108864},
	{127, "K50289-504", "0.0", 80, 1090519040},
	{128, "K50289-507", "0.0", 80, 1090519040},
	{129, "K50289-509", "0.0", 80, 1090519040},
	{130, "K50289-510", "0.0", 82, 1090519040},
	{131, "K50289-512", "0.0", 80, 1098907648},
	{132, "K50289-513", "0.0", 80, 1098907648},
	{133, "K50289-514", "0.0", 82, 1090519040},
	{134, "K50289-515", "0.0", 83, 1098907648},
	{135, "K50289-518", "0.0", 84, 1090519040},
	{136, "K50289-520", "0.0", 85, 0},
	{137, "K50289-501", "0.0", 79, 0},
	{138, "K50289-201", "0.0", 79, 0},
	{139, "K50289-201S", "0.0", 79, 0},
	{140, "K50289-401", "0.90", 89, 1090519040},
	{141, "K50289-401", "0.90a", 89, 1090519040},
	{142, "K50289-401", "0.0", 88, 41943040},
	{143, "K50289-506", "0.0", 81, 1090519040},
	{144, "K50289-506", "1.1", 90, 1090519040},
	{145, "K50289-701A", "0.0", 91, 0},
	{146, "K50289-701B", "0.0", 91, 0},
	{147, "K50289-701B32", "0.0", 91, 0},
	{148, "K50289-701", "0.0", 91, 0},
	{149, "K50289-801", "0.0", 92, 41943040},
	{150, "K50289-516", "0.0", 90, 1073741824},
	{151, "K50289-527", "0.0", 86, 41943040},
	{152, "K50289-528", "0.0", 87, 67108864},
	{153, "K50289-A01", "0.0", 93, 1073741824},
	{154, "K50289-C01", "0.0", 94, 1175486464},
	{155, "K17021ProtoType", "0.0", 96, 1073741824},
	{156, "K30910-10", "0.0", 97, 1140850688},
	{157, "K30910-10C", "1.0", 97, 67108864},
	{158, "K30910-10C-50", "1.0", 97, 67108864},
	{159, "K30910-22C-52", "0.0", 99, 201326592},
	{160, "K30910-22C-54", "0.0", 99, 201326592},
	{161, "K30910-22C-55", "0.0", 99, 201326592},
	{162, "K30910-22C-58", "0.0", 101, 202375168},
	{163, "K30910-22C-60", "0.0", 99, 202375168},
	{164, "K30910-22C-62", "0.0", 99, 202375168},
	{165, "K30910-22C-63", "0.0", 102, 202375168},
	{166, "K30910-22C02", "0.0", 99, 202375168},
	{167, "K30910-22C", "4.0", 99, 739246080},
	{168, "K30910-22C", "2.5", 99, 202375168},
	{169, "K30910-22C", "0.0", 99, 201326592},
	{170, "K30910-33", "0.0", 103, 2097152},
	{171, "K30910-34C-01", "0.0", 108, 0},
	{172, "K30910-34", "0.12", 105, 0},
	{173, "K30910-34", "0.0", 104, 0},
	{174, "K30910QX1", "0.0", 106, 0},
	{175, "K22075-01CD", "0.0", 114, 201326592},
	{176, "K72455-01", "0.0", 99, 202375168},
	{177, "K17816-20C-60", "0.0", 116, 202113024},
	{178, "K17816-", "4.02", 115, 202113024},
	{179, "K17816-", "0.0", 115, 201850880},
	{180, "K24085-50E-50", "0.0", 132, 67108864},
	{181, "K24085-51E-51", "0.0", 133, 75497472},
	{182, "K53110-10E01", "0.0", 134, 67141632},
	{183, "K53110-10E", "2.00", 134, 67141632},
	{184, "K53110-10E", "0.0", 134, 67108864},
	{185, "K78561-01JQ22427", "0.0", 118, 67239936},
	{186, "K78561-01", "0.0", 119, 67305472},
	{187, "K45272-01", "0.0", 120, 67108864},
	{188, "K23343-02", "0.0", 120, 67108864},
	{189, "K41876-01", "0.0", 122, 1140850688},
	{190, "16V_ODUDUD", "0.0", 107, 0},
	{191, "K50289JIG", "0.0", 95, 4194304},
	{192, "K92531-JIG01", "0.0", 117, 4210688},
	{193, "V91611-DEMO-UNIT", "0.0", 121, 0},
};

/* A text for every row of the table: the row it must come from. */
TEST(tavocmd_setup, model_table_row_by_row)
{
	// The count pins this list, not the table inside get_tavotype. A row added to that table needs
	// its own text here and a new count, or nothing tests it.
	ASSERT_EQ(193u, sizeof every_model / sizeof every_model[0]);
	for (const model_case &c : every_model) {
		// Both outputs start at -1, which no row expects, so an answer of 1 that leaves one of
		// them unwritten fails the comparison below.
		CAMERAMODEL code = -1;
		int flags = -1;
		// An unrecognised text ends the test here, because code and flags would have no meaning
		// after it. Those two are only expected, so a row with both wrong reports both.
		ASSERT_EQ(1, get_tavotype(c.model, c.version, code, flags)) << "row " << c.row << " " << c.model;
		EXPECT_EQ(c.code, code) << "row " << c.row << " " << c.model;
		EXPECT_EQ(c.flags, flags) << "row " << c.row << " " << c.model;
	}
}

// Covers what the row-by-row test cannot: versions that lie between two rows, model texts that
// differ from the listed ones and still match, and texts that match no row at all.
TEST(tavocmd_setup, model_table_versions_and_ends)
{
	// Versions are ordered character by character. "1.03.5" is below "1.03.60" because '5' is
	// below '6', so it falls to row 67, while "4.10" is above "4.0" and gets row 167. "3.0" lies
	// between "2.5" and "4.0" and gets row 168. A longer row text goes before a shorter one:
	// "K2827-10" is too short for row 1 and falls to row 2. A trailing carriage return does not
	// stop "K4199-95" from matching.
	const model_case cases[] = {
		{66, "K4199-95-12HR", "1.03.60", 6, 1073741824},
		{67, "K4199-95-12HR", "1.03.5", 6, 0},
		{66, "K4199-95-12HR", "1.1", 6, 1073741824}, // texts: "1.1" sorts above "1.03.60"
		{167, "K30910-22C", "4.10", 99, 739246080},
		{168, "K30910-22C", "3.0", 99, 202375168},
		{169, "K30910-22C", "2.0", 99, 201326592},
		{162, "K30910-22C-58", "9.9", 101, 202375168},
		{124, "K43896-11", "0.21", 111, 67108864},
		{125, "K43896-11", "0.3", 112, 201326592},
		{141, "K50289-401", "0.90A", 89, 1090519040}, // without regard to case
		{142, "K50289-401", "0.91", 88, 41943040},
		{83, "K4199-95\r", "1.0", 1, 0},
		{107, "K7629-512", "1.0", 73, 1073741824},
		{108, "K7629-533", "1.0", 0, 268435456},
		{1, "K2827-10-12NRK", "", 36, 0},
		{2, "K2827-10", "", 35, 0},
	};
	for (const model_case &c : cases) {
		CAMERAMODEL code = -1;
		int flags = -1;
		ASSERT_EQ(1, get_tavotype(c.model, c.version, code, flags)) << c.model << " " << c.version;
		EXPECT_EQ(c.code, code) << c.model << " " << c.version;
		EXPECT_EQ(c.flags, flags) << c.model << " " << c.version;
	}
	CAMERAMODEL code = -1;
	int flags = -1;
	// The same two variables go through the whole loop, so a write by any failed lookup would show
	// in its own round and in the later ones. "k4199-95" fails because model texts are matched
	// with regard to case, unlike versions, and "K4199-95X" because one extra letter is enough to
	// miss the row.
	for (const char *none : {"K4199-95X", "", "X", "k4199-95"}) {
		EXPECT_EQ(0, get_tavotype(none, "1.0", code, flags)) << none;
		EXPECT_EQ(-1, code);
		EXPECT_EQ(-1, flags);
	}
	EXPECT_EQ(0, get_tavotype(nullptr, "1.0", code, flags));

	// The first differing character decides: '0' against '1' in the first pair, '1' against '5' in
	// "2.10" and "2.5". A text that continues where the other ends is the greater one. A null
	// version counts as the empty text, so it is equal to "" and below "0". Comparing by number
	// instead would change which table row a camera gets.
	EXPECT_LT(tavo_versioncompare("1.03.60", "1.1"), 0);
	EXPECT_EQ(0, tavo_versioncompare("0.90A", "0.90a"));
	EXPECT_LT(tavo_versioncompare("2.10", "2.5"), 0);
	EXPECT_GT(tavo_versioncompare("2.71", "2.7"), 0);
	EXPECT_LT(tavo_versioncompare(nullptr, "0"), 0);
	EXPECT_EQ(0, tavo_versioncompare(nullptr, ""));
}

TEST(tavocmd_setup, initial_setup_steps)
{
	// A code without a setup: 0 and no model; the texts and "SYO" stay.
	TAVO_COMMAND none;
	// No row of every_model carries code 48. The failed call is still not without effect, since
	// the texts are stored and the flag 8 is applied. A caller has to look at the answer or at
	// cameramodel, because a filled CAI_T does not prove that a setup ran.
	EXPECT_EQ(0, none.initial_setup("K4199-95", "1.0", 48, 8));
	EXPECT_EQ(0, none.cameramodel);
	EXPECT_STREQ("K4199-95", none.CAI_T.get_text());
	EXPECT_EQ(1, none.CAI_T.is_readable());
	EXPECT_EQ(0, none.CAI_T.is_settable());
	EXPECT_STREQ("1.0", none.VER.get_text());
	EXPECT_EQ(1, none.SYO.is_support('O'));

	// "SYO" by the flags word: 8 wins over 4.
	const struct
	{
		// 12 is 8 + 4, so its row shows which bit wins when both are set. With neither bit "SYO"
		// ends up unsupported and its default is 0, not a letter.
		int flags;
		char first;
		bool supported;
	} syo[] = {{8, 'O', true}, {12, 'O', true}, {4, 'F', true}, {0, 0, false}};
	for (const auto &s : syo) {
		TAVO_COMMAND cmd;
		ASSERT_EQ(1, cmd.initial_setup("fake", nullptr, 139, s.flags));
		EXPECT_EQ(s.supported, cmd.SYO.is_supported() != 0) << s.flags;
		EXPECT_EQ(s.first, cmd.SYO.get_valuedefault()) << s.flags;
	}

	// The software-start slots go with softtrigger_by_esc.
	TAVO_COMMAND esc;
	esc.optflags3 |= OPTFLAGS3_SOFTTRIGGER_BY_ESC;
	// Both pointers are filled before the setup so that the null slots below are the work of
	// initial_setup and not slots that were empty from the start. The option has to be set before
	// the call as well, since that is when it is applied.
	esc.synccmd_extstart = &SYNCCMD_EXTSTART;
	esc.synccmd_softstart = &SYNCCMD_SOFTSTART;
	ASSERT_EQ(1, esc.initial_setup(nullptr, nullptr, 67, 0));
	EXPECT_EQ(nullptr, esc.get_synccmd_slot(8));
	EXPECT_EQ(nullptr, esc.get_synccmd_slot(17));

	// softtrigger_as_internal survives only where the software edge is the internal pattern.
	TAVO_COMMAND same;
	same.optflags16 |= OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL;
	// The assignment makes the two patterns the same object before the setup, and they are still
	// the same after code 67, so the option stays. The second object goes through the fake
	// camera's setup, ends with two different patterns and loses the option it was given.
	same.synccmd_softedge = same.synccmd_internal;
	ASSERT_EQ(1, same.initial_setup(nullptr, nullptr, 67, 0));
	EXPECT_EQ(1, same.is_softtrigger_as_internal());
	TAVO_COMMAND differ;
	differ.optflags16 |= OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL;
	ASSERT_EQ(1, differ.initial_setup("fake", nullptr, 139, 0));
	EXPECT_EQ(0, differ.is_softtrigger_as_internal());

	// Code 116 stores model code 115 after its setup.
	TAVO_COMMAND m;
	// Afterwards cameramodel no longer tells this camera from one set up with code 115, so code
	// that needs the difference cannot take it from that member.
	ASSERT_EQ(1, m.initial_setup("K17816-20C-60", "1.0", 116, 0));
	EXPECT_EQ(115, m.cameramodel);
}

// What the view's capture start reads of the setups: the capture-start
// scheme is the re-arm of the generic start, and the lines of the
// temporary capture buffer are the line-bundle height of a calibration.
TEST(tavocmd_setup, capture_start_and_temporary_buffer_words_reach_the_start)
{
	const struct
	{
		const char *model, *version;
		CAMERAMODEL code;
		int rearm, bundle;
	} rows[] = {
		{"K4199-95-12HR", "1.03.60", 6, 4, 0},	// AET re-sent
		{"K30910-10C-50", "1.0", 97, 6, 0},	// AMD N forced
		{"K50289-528", "0.0", 87, 1, 256},
		{"K50289-A01", "0.0", 93, 1, 2048},
		{"fake", nullptr, 139, 1, 0},		// re-arm 1: nothing re-sent
	};
	// The flags argument is 0 and not the word from the model table, so both values come from
	// model, version and code alone. The trace names the model because the two comparisons print
	// no text of their own.
	for (const auto &r : rows) {
		SCOPED_TRACE(r.model);
		TAVO_COMMAND cmd;
		ASSERT_EQ(1, cmd.initial_setup(r.model, r.version, r.code, 0));
		EXPECT_EQ(r.rearm, cmd.rearm_scheme);
		EXPECT_EQ(r.bundle, cmd.calib_bundleheight);
	}
}

// Collects the member names of the commands that carry the reset-timing bit. It relies on cmdtable
// and tavocmd_slottable running in step, with index i meaning the same command in both; if one
// were reordered alone, the names would belong to other commands.
std::set<std::string> resetting(const TAVO_COMMAND &cmd)
{
	std::set<std::string> names;
	for (int i = 0; i < TAVOCMD_SLOTCOUNT; ++i) {
		if (cmd.cmdtable[i]->get_exchange() & COMMAND_EXCHANGE_RESETTIMING)
			names.insert(tavocmd_slottable[i].member);
	}
	return names;
}

TEST(tavocmd_setup, timing_generator_groups)
{
	const std::set<std::string> g1 = {"ACT", "ASL", "AMD", "EMD", "TRD", "TRD_list", "TMD", "ATP", "SSP", "SSP2", "ESC"};
	const std::set<std::string> g2 = {"NMD", "FBL", "SHT", "EST", "AET", "AET_long"};
	const std::set<std::string> g3 = {"REC",      "IPR", "BGD",	 "BGD_long", "BGP", "BGP_long",
					  "SHP",      "SHP_long", "SHD", "SHD_long", "SHM", "LLS"};
	// The argument is three independent bits, and 0 to 7 runs through every combination: 5, for
	// example, expects the first and third set together. Comparing whole sets catches a command
	// that got the bit wrongly as well as one that lacks it.
	for (int groups = 0; groups < 8; ++groups) {
		TAVO_COMMAND cmd;
		cmd.setup_reset_TG(groups);
		std::set<std::string> expected;
		if (groups & 1)
			expected.insert(g1.begin(), g1.end());
		if (groups & 2)
			expected.insert(g2.begin(), g2.end());
		if (groups & 4)
			expected.insert(g3.begin(), g3.end());
		EXPECT_EQ(expected, resetting(cmd)) << groups;
	}
	// Through initial_setup: the row's groups, none for the fake camera.
	TAVO_COMMAND k1369;
	ASSERT_EQ(1, k1369.initial_setup("K1369-13", "1.0", 57, 0));
	// "LLS" stands only in the third set above, so finding it shows that code 57 switched on the
	// group with bit 4. The flags argument was 0, so the groups do not come from there.
	EXPECT_EQ(1u, resetting(k1369).count("LLS"));
	TAVO_COMMAND fake;
	ASSERT_EQ(1, fake.initial_setup("fake", nullptr, 139, 0));
	EXPECT_TRUE(resetting(fake).empty());
}

TEST(tavocmd_setup, colour_output)
{
	// The converter depth is not always the depth asked for: 0x80000 gives 12 for a request of 8,
	// 0x20000 gives 12 for 10, and 0x2 gives 12 for 16. Rows with answer 0 expect -1 and 'x', the
	// values set before the call, so a refusal must leave both outputs alone. A letter of 0 also
	// comes with answer 1, so only the answer tells success from failure.
	const struct
	{
		int support, bits;
		int answer, adsbits;
		char omd;
	} params[] = {
		{0x80000, 8, 1, 12, 'P'}, {0x40000, 8, 1, 8, 'P'},  {0x2, 8, 1, 8, 0},	 {0x10000, 8, 0, -1, 'x'},
		{0x10000, 12, 1, 12, 'P'}, {0x20000, 10, 1, 12, 'S'}, {0x2, 16, 1, 12, 0}, {0x1, 12, 0, -1, 'x'},
		{0, 8, 0, -1, 'x'},
	};
	for (const auto &p : params) {
		TAVO_COMMAND cmd;
		cmd.cmdcolorsupport = p.support;
		int ads = -1;
		char omd = 'x';
		EXPECT_EQ(p.answer, cmd.get_cmdcolorparam(p.bits, ads, omd)) << p.support << "/" << p.bits;
		EXPECT_EQ(p.adsbits, ads) << p.support << "/" << p.bits;
		EXPECT_EQ(p.omd, omd) << p.support << "/" << p.bits;
	}

	// With several bits set one type is chosen: 0x10000 wins over 0x40000 and brings 12 bits
	// instead of 8, and 0x3 gives 0xF208 where 0x1 alone gives 0xF210. With no support at all the
	// type is 0 and the defaults are the first entries of the two lists, 'A' and 16.
	const struct
	{
		int support, type;
		char omd;
		int ads;
	} defaults[] = {
		{0x10000 | 0x40000, 0x10000, 'P', 12}, {0x40000, 0x40000, 'P', 8}, {0x20000, 0x20000, 'S', 12},
		{0x80000, 0x80000, 'P', 12},	       {0x3, 0xF208, 'A', 8},	   {0x1, 0xF210, 'A', 16},
		{0, 0, 'A', 16},
	};
	for (const auto &d : defaults) {
		TAVO_COMMAND cmd;
		// The letters and depths go in before the colour support, because set_cmdcolorsupport
		// picks its defaults from what these commands offer.
		cmd.OMD.support("APS");
		cmd.ADS.support_mode(16, 12, 8, 0);
		cmd.set_cmdcolorsupport(d.support);
		EXPECT_EQ(d.type, cmd.cmdcolor) << d.support;
		EXPECT_EQ(d.omd, cmd.OMD.get_valuedefault()) << d.support;
		EXPECT_EQ(d.ads, cmd.ADS.get_valuedefault()) << d.support;
	}
	TAVO_COMMAND kept;
	// 'P' is offered and 0x10000 would normally make it the default, as the table above shows.
	// With the option set the colour type still changes and only the default letter stays.
	kept.optflags17 |= OPTFLAGS17_COLORDEFAULTS_KEPT;
	kept.OMD.support("AP");
	kept.set_cmdcolorsupport(0x10000);
	EXPECT_EQ(0x10000, kept.cmdcolor);
	EXPECT_EQ('A', kept.OMD.get_valuedefault());
	// The type is stored as given and not checked against the support word, which is still 0x10000
	// here.
	kept.set_cmdcolor(0xF20A);
	EXPECT_EQ(0xF20A, kept.cmdcolor);
}

TEST(tavocmd_setup, white_balance)
{
	TAVO_COMMAND cmd;
	// The banks are entered while the model code is still 0. They are kept all the same, so
	// setting cameramodel to 37 further down is enough to make the same questions succeed.
	cmd.support_WBL_bank(1, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 4000);
	cmd.support_WBL_bank(2, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 3200);
	cmd.support_WBL_bank(3, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 5600);
	cmd.support_WBL_bank(4, TAVOCMD_WBLTYPE_USERPRESET, 1);
	double min = 0, max = 0, step = 0;
	int first = 0, last = 0;
	EXPECT_EQ(0, cmd.get_whitebalance_supporttemperaturerange(min, max, step)); // model 37 only
	EXPECT_EQ(0, cmd.is_support_whitebalancemode(TAVOCMD_WBLTYPE_USERPRESET));
	EXPECT_EQ(0, cmd.get_whitebalance_userpresetrange(first, last));
	cmd.cameramodel = 37;
	ASSERT_EQ(1, cmd.get_whitebalance_supporttemperaturerange(min, max, step));
	// The range comes from the three temperature banks whatever their order: 3200 is bank 2 and
	// 5600 is bank 3. The step of 800 is the distance from 3200 to 4000 and divides the span of
	// 2400 into three parts, so 4800 lies on the grid although no bank holds it.
	EXPECT_EQ(3200, min);
	EXPECT_EQ(5600, max);
	EXPECT_EQ(800, step);
	EXPECT_EQ(1, cmd.is_support_whitebalancemode(TAVOCMD_WBLTYPE_USERPRESET));
	EXPECT_EQ(0, cmd.is_support_whitebalancemode(TAVOCMD_WBLTYPE_FIXED));
	ASSERT_EQ(1, cmd.get_whitebalance_userpresetrange(first, last));
	// The answer spans banks 1 to 4, although only bank 4 was entered as a user preset.
	EXPECT_EQ(1, first);
	EXPECT_EQ(4, last);

	TAVO_COMMAND empty;
	empty.cameramodel = 37;
	EXPECT_EQ(0, empty.get_whitebalance_supporttemperaturerange(min, max, step));
	EXPECT_EQ(0, empty.is_support_whitebalancemode(TAVOCMD_WBLTYPE_FREE));
	// The argument is not a plain yes or no: 1 sets the bit and 2 clears it again. Both results
	// are compared with the whole word, so no other bit may appear in it.
	empty.support_colortemperature(1);
	EXPECT_EQ(OPTFLAGS24_COLORTEMPERATURE, empty.optflags24);
	empty.support_colortemperature(2);
	EXPECT_EQ(0, empty.optflags24);
}

TEST(tavocmd_setup, oem_defaults_and_dimension)
{
	TAVO_COMMAND cmd;
	cmd.OSS.support("HL");
	cmd.OTP.support("N");
	cmd.setup_OEM_default(2);
	EXPECT_EQ('H', cmd.OSS.get_valuedefault());
	cmd.setup_OEM_default(1);
	EXPECT_EQ('L', cmd.OSS.get_valuedefault());
	EXPECT_EQ('N', cmd.OTP.get_valuedefault()); // it does not take 'P'
	// Zero is stored as a size, while a negative value leaves that side as it was. The second call
	// therefore changes the height to 480 and keeps the width of 640.
	cmd.setup_dimension(640, 0);
	EXPECT_EQ(640, cmd.sensorwidth);
	EXPECT_EQ(0, cmd.sensorheight);
	cmd.setup_dimension(-1, 480);
	EXPECT_EQ(640, cmd.sensorwidth);
	EXPECT_EQ(480, cmd.sensorheight);
}

TEST(tavocmd_setup, vocabulary)
{
	using namespace setupvocab;
	TAVO_COMMAND cmd;
	// The helper adds to the letters already there, and the default stays the first letter of the
	// first call, 'N'. The replacing helper below drops the old letters and moves the default to
	// the first new one, 'S'.
	letters(cmd.SMD, "NS");
	letters(cmd.SMD, "A");
	EXPECT_EQ(1, cmd.SMD.is_support('N'));
	EXPECT_EQ('N', cmd.SMD.get_valuedefault());
	only(cmd.SMD, "SIA");
	EXPECT_EQ(0, cmd.SMD.is_support('N'));
	EXPECT_EQ('S', cmd.SMD.get_valuedefault());

	// The default is the first entry and not the smallest, so the order of the list matters: 4
	// here, although 0 is in the list.
	list(cmd.TPS, {4, 0}); // 0 is a value like any other
	EXPECT_EQ(1, cmd.TPS.is_support(0));
	EXPECT_EQ(4, cmd.TPS.get_valuedefault());
	only(cmd.SPX, {2, 1, 4});
	// The second call replaces the first list instead of extending it, so 2 is gone and the
	// default moves to 8.
	only(cmd.SPX, {8});
	EXPECT_EQ(0, cmd.SPX.is_support(2));
	EXPECT_EQ(8, cmd.SPX.get_valuedefault());
	// Equal ends with a step of 0 mark a value that cannot be changed, so the command becomes
	// readable but not settable. The consistency test below leaves out ranges of this form for the
	// same reason.
	range(cmd.CAI_A, 12, 12, 0, 12); // a fixed value the camera reports
	EXPECT_EQ(1, cmd.CAI_A.is_readable());
	EXPECT_EQ(0, cmd.CAI_A.is_settable());

	readonly(cmd.TMP);
	// The mask with 3 keeps the readable and settable bits together, so the equality also proves
	// that the other bit is off.
	EXPECT_EQ(COMMAND_SUPPORT_READABLE, cmd.TMP.get_support() & 3);
	sendonly(cmd.BGS);
	EXPECT_EQ(COMMAND_SUPPORT_SETTABLE, cmd.BGS.get_support() & 3);
	off(cmd.TMP);
	EXPECT_EQ(0, cmd.TMP.is_supported());
	protect(cmd.AMD, 0.11);
	EXPECT_EQ(0.11, cmd.AMD.get_stored_protectiontime());
	rangeform(cmd.TST, 2);
	EXPECT_EQ(2, cmd.TST.get_rangeform());
	addgroups(cmd.SSP, 0x100, 0x200);
	// 0x20900 contains the 0x100 given as the first group argument but not the 0x200 given as the
	// second, which does not show in this mask. The mask 0x20f00 leaves the remaining bits out of
	// the comparison.
	EXPECT_EQ(0x20900u, cmd.SSP.get_updatemask1() & 0x20f00);
	removegroups(cmd.SSP, 0x100);
	EXPECT_EQ(0u, cmd.SSP.get_updatemask1() & 0x100);
	EXPECT_TRUE(atleast("1.1", "1.03.60"));
	EXPECT_TRUE(below("2.10", "2.5"));

	cmd.setup_AMD_Z();
	EXPECT_EQ(1, cmd.has_suspend_capture());
	EXPECT_EQ(1, cmd.AMD.is_AMD_Z_supported());
	// One edge length serves for both sides, so the height is 1024 as well. The second argument
	// becomes the default of "SVW", and the horizontal offset can no longer be set.
	cmd.setup_squaresensor(1024, 256);
	EXPECT_EQ(1024, cmd.sensorheight);
	EXPECT_EQ(0, cmd.SHO.is_settable());
	EXPECT_EQ(256, cmd.SVW.get_valuedefault());
	EXPECT_EQ(1, cmd.overclock());
	// Each '-' becomes a zero byte, and the positions after it keep their place. The comparison
	// therefore goes over all 8 bytes with memcmp, since a string compare would stop at the third.
	cmd.setup_escmap("IB-IBD--");
	EXPECT_EQ(0, memcmp(cmd.esc_letters, "IB\0IBD\0\0", 8));
	cmd.setup_emptyslots(0, 71);
	for (int i = 0; i < TAVOCMD_SYNCSLOTCOUNT; ++i)
		EXPECT_EQ(nullptr, cmd.get_synccmd_slot(i)) << i;
}

/* A command set after initial_setup for a model and version, with the camera's sizes already read. */
struct setupcase
{
	// The sizes go in before initial_setup, because setups may take the sensor dimension from
	// them; set afterwards they would come too late. The answer is kept in a member since a
	// constructor cannot return it and the ASSERT macros cannot be used in one. The flags argument
	// is 0 throughout, so effects of the model table's flags word do not show in tests built on
	// this.
	TAVO_COMMAND cmd;
	int answer;
	setupcase(const char *model, const char *version, CAMERAMODEL code, int width = 2048, int height = 2048)
	{
		cmd.CAI_H.set_value(width);
		cmd.CAI_V.set_value(height);
		answer = cmd.initial_setup(model, version, code, 0);
	}
};

TEST(tavocmd_setup, K4199_95_branches)
{
	// All three objects use code 2, and the model text alone decides the binning: "SC" gets no
	// list, "NRA" two entries without 8, and the "-51-" camera three with 8. A command without a
	// list answers null, so the pointer has to be tested before count() is called.
	setupcase sc("K4199-95-12SC", "1.0", 2);
	ASSERT_EQ(1, sc.answer);
	EXPECT_EQ(nullptr, sc.cmd.SPX.get_support_array());
	EXPECT_EQ(1, sc.cmd.CAI_B.is_readable());
	EXPECT_EQ(0, sc.cmd.CAI_B.is_settable());
	setupcase nra("K4199-95-12NRA", "1.0", 2);
	ASSERT_NE(nullptr, nra.cmd.SPX.get_support_array());
	EXPECT_EQ(2, nra.cmd.SPX.get_support_array()->count());
	EXPECT_EQ(1, nra.cmd.SPX.is_support(4));
	EXPECT_EQ(0, nra.cmd.SPX.is_support(8));
	setupcase nr("K4199-51-12NR", "1.0", 2);
	EXPECT_EQ(1, nr.cmd.SPX.is_support(8));
	EXPECT_EQ(3, nr.cmd.SPX.get_support_array()->count());

	// The ending "PT" of the model text is stored in CAI_O and selects the PIV branch. The plain
	// "ER" camera below has the same code 4 and serves as the counterpart: it has other rules,
	// trigger scheme and sensor kind, and slot 9 is empty.
	setupcase pt("K4199-95-12ERPT", "1.0", 4);
	EXPECT_STREQ("PT", pt.cmd.CAI_O.get_text());
	EXPECT_EQ(&SYNCCMD_EXTPIVEDGE, pt.cmd.get_synccmd_slot(9));
	EXPECT_EQ(&SYNCCMD_TDIPULSE_TAVOER, pt.cmd.get_synccmd_slot(22));
	EXPECT_EQ(1, pt.cmd.horzrule);
	EXPECT_EQ(1, pt.cmd.vertrule);
	EXPECT_EQ(6, pt.cmd.triggerscheme);
	EXPECT_EQ(1, pt.cmd.sensorkind);
	EXPECT_EQ(1, pt.cmd.EMD.is_support('F')); // the PIV pattern's letter
	setupcase er("K4199-95-12ER", "1.0", 4);
	EXPECT_STREQ("", er.cmd.CAI_O.get_text());
	EXPECT_EQ(2, er.cmd.horzrule);
	EXPECT_EQ(7, er.cmd.triggerscheme);
	EXPECT_EQ(4, er.cmd.sensorkind);
	EXPECT_EQ(nullptr, er.cmd.get_synccmd_slot(9));
	EXPECT_EQ(0.12, er.cmd.AMD.get_stored_protectiontime());
}

TEST(tavocmd_setup, K5101_version_branches)
{
	// "1.2" sorts below "1.3": the version-1.2 timing object; above "1.1": the software slots stay.
	setupcase v12("K5101-02", "1.2", 41);
	// The next call goes through this pointer, so the test has to stop here when it is null.
	ASSERT_NE(nullptr, v12.cmd.timinginfo);
	int sht = 0;
	v12.cmd.timinginfo->get_maxvalue_sht(v12.cmd, sht);
	EXPECT_EQ(9504, sht);
	EXPECT_NE(nullptr, v12.cmd.get_synccmd_slot(14));
	setupcase v13("K5101-02", "1.3", 41);
	// The variable still holds 9504 from the camera before, so a call that wrote nothing would
	// fail the comparison with 12930.
	v13.cmd.timinginfo->get_maxvalue_sht(v13.cmd, sht);
	EXPECT_EQ(12930, sht);
	// "1.0" sorts below both "1.1" and "1.3", so this camera loses the software slots that the
	// "1.2" camera keeps.
	setupcase v10("K5101-02", "1.0", 41);
	EXPECT_EQ(nullptr, v10.cmd.get_synccmd_slot(14));
	EXPECT_EQ(nullptr, v10.cmd.get_synccmd_slot(19));
	EXPECT_EQ(6, v10.cmd.AMD.get_tries());
	EXPECT_EQ(1024, v10.cmd.grabber_mask);
}

TEST(tavocmd_setup, K4199_98_branches)
{
	setupcase bt("K4199-98-22KA2", "1.0", 14);
	int32_t min = 0, max = 0, step = 0;
	ASSERT_EQ(1, bt.cmd.TST.get_support_range(min, max, step));
	EXPECT_EQ(-90, min);
	EXPECT_EQ(0, max);
	EXPECT_EQ(5, step);
	// The default lies on the grid of the range: from -90 in steps of 5, -65 is the fifth step.
	EXPECT_EQ(-65, bt.cmd.TST.get_valuedefault());
	EXPECT_EQ(2, bt.cmd.cooler_scheme);
	EXPECT_EQ(0, bt.cmd.TST.get_rangeform()); // form 2 only from version "2.1"
	EXPECT_EQ(1, bt.cmd.resend_subarray_after_smd_a());
	EXPECT_EQ(2048, bt.cmd.sensorwidth);

	setupcase kw("K4199-98-26KW2-07U796", "2.1", 21);
	EXPECT_EQ(2048, kw.cmd.sensorwidth);
	EXPECT_EQ(1, kw.cmd.overclock());
	EXPECT_EQ(1, kw.cmd.subarray_always_on());
	EXPECT_EQ(0, kw.cmd.SHO.is_settable());
	EXPECT_EQ(-75, kw.cmd.TST.get_valuedefault());
	EXPECT_EQ(2, kw.cmd.TST.get_rangeform());

	setupcase hr("K1946-41SF-09C355", "1.2", 20);
	ASSERT_EQ(1, hr.cmd.MGS.get_support_range(min, max, step));
	// This is one below the largest int32_t, so code that adds to a value near the end of the
	// range must mind overflow. The same model at version "1.0" ends at 65535, as checked below.
	EXPECT_EQ(2147483646, max);
	EXPECT_EQ(1, hr.cmd.has_suspend_capture());
	EXPECT_EQ(1, hr.cmd.AMD.is_support('Z'));
	EXPECT_EQ(&SYNCCMD_EXTMULTIGATE, hr.cmd.get_synccmd_slot(13));
	EXPECT_EQ(310, hr.cmd.support_apiver);
	setupcase hr10("K1946-41SF-09C355", "1.0", 20);
	hr10.cmd.MGS.get_support_range(min, max, step);
	EXPECT_EQ(65535, max);

	// The 08Z058 cameras read the version's leading number (12 is above 2, though "12.0" sorts below "2").
	const struct
	{
		// "2.9" counts as 2, which is not above 2, and an empty version also takes the larger
		// size. The version with twenty digits does not fit an int and must still count as a large
		// number instead of wrapping to a small or negative one. Every object is given 2048 by
		// 2048, so both sizes can only come from the setup itself.
		const char *version;
		int width, height;
	} z058[] = {{"3.0", 1232, 1136}, {"12.0", 1232, 1136}, {"2.9", 1744, 1648}, {"", 1744, 1648},
		    {"99999999999999999999", 1232, 1136}};
	for (const auto &c : z058) {
		setupcase z("K1946-51-24WDS-08Z058", c.version, 30);
		EXPECT_EQ(c.width, z.cmd.sensorwidth) << c.version;
		EXPECT_EQ(c.height, z.cmd.sensorheight) << c.version;
	}

	// Model code 24: the HS timing object.
	setupcase hs("K4199-98XAS", "1.0", 24, 1024, 1024);
	ASSERT_NE(nullptr, hs.cmd.timinginfo);
	// The sensor mode is set before asking because the choice of table depends on it. The table is
	// compared by address, so a copy with equal contents would not pass.
	hs.cmd.SMD.set_value('N');
	EXPECT_EQ(timingtable_TAVO2_PchHS_sspS_smdN, hs.cmd.timinginfo->get_timingtable(TRIGGERSOURCE_INTERNAL, hs.cmd, 1));
	EXPECT_EQ(1024, hs.cmd.sensorwidth);
}

TEST(tavocmd_setup, setups_without_a_timing_object)
{
	// The width stays 0 although the camera reported 2048, so a successful setup does not
	// guarantee a known dimension. A null timinginfo is a regular outcome for codes 36 and 5, and
	// users of the pointer have to test for it.
	setupcase k("K2827-10-12NRK", "1.0", 36);
	EXPECT_EQ(0, k.cmd.sensorwidth);
	EXPECT_EQ(nullptr, k.cmd.timinginfo);
	EXPECT_EQ(4, k.cmd.sensorkind);
	EXPECT_EQ(7, k.cmd.triggerscheme);
	setupcase e03("K4199-95-12E03", "1.0", 5);
	EXPECT_EQ(nullptr, e03.cmd.timinginfo);
	EXPECT_EQ(1, e03.cmd.SHT.is_supported());
	EXPECT_EQ(2, e03.cmd.gatekind);
}

TEST(tavocmd_setup, fake_camera)
{
	setupcase f("fake", nullptr, 139);
	ASSERT_EQ(1, f.answer);
	EXPECT_EQ(139, f.cmd.cameramodel);
	EXPECT_EQ(2048, f.cmd.sensorwidth);
	EXPECT_EQ(2048, f.cmd.sensorheight);
	EXPECT_EQ(16, f.cmd.bitsperchannel_list[0]);
	EXPECT_EQ(16, f.cmd.get_current_bitsperchannel());
	EXPECT_EQ(41, f.cmd.sensorkind);
	EXPECT_EQ(41, f.cmd.exposuretype_internal);
	EXPECT_EQ(41, f.cmd.cmdtype_exposuretime());
	EXPECT_EQ(268435456, f.cmd.grabber_mask);
	EXPECT_EQ(0.01, f.cmd.fake_exposure[3]);
	EXPECT_EQ(310, f.cmd.get_support_apiver());
	EXPECT_EQ(&SYNCCMD_INTERNAL, f.cmd.get_synccmd_slot(0));
	for (int slot : {5, 6, 14})
		EXPECT_EQ(nullptr, f.cmd.get_synccmd_slot(slot)) << slot;
	ASSERT_NE(nullptr, f.cmd.timinginfo);
	double e = 0;
	// Nothing was set or read between the setup and this call, so the fake camera can answer its
	// exposure from the setup alone. The range has both ends at 0.01, so no other exposure is on
	// offer.
	ASSERT_EQ(1, f.cmd.get_exposuretime(e));
	EXPECT_DOUBLE_EQ(0.01, e);
	double min = 0, max = 0, step = 0;
	ASSERT_EQ(1, f.cmd.get_exposuretime_range(min, max, step));
	EXPECT_DOUBLE_EQ(0.01, min);
	EXPECT_DOUBLE_EQ(0.01, max);
	// The address starts zeroed so that the width can only come from the call. It is the full
	// sensor width, as no sub-array was set.
	CAMERAADDRESS a = {0, 0, 0, 0};
	ASSERT_EQ(1, f.cmd.get_output_cameraaddress(a));
	EXPECT_EQ(2048, a.width);
}


/* Model and version texts of every row that identifies as this code ("fake" for the fake camera). */
std::vector<std::pair<const char *, const char *>> models_of(CAMERAMODEL code)
{
	// The pairs hold pointers to the string literals of every_model, which live as long as the
	// program, so the result may be copied freely. Code 20, for example, yields five pairs, from
	// rows 45 to 49.
	std::vector<std::pair<const char *, const char *>> found;
	for (const model_case &r : every_model) {
		if (r.code == code)
			found.emplace_back(r.model, r.version);
	}
	// The list is never empty, so the consistency test runs at least once for every setup row,
	// also for a code like 139 that no model text leads to.
	if (found.empty())
		found.emplace_back("fake", "1.0");
	return found;
}

/*
 * Every setup, run for each model-table row of its code at the row's version
 * and a later one: letter defaults among the letters,
 * defaults inside their ranges (or the command fixed), per-channel commands
 * with channels, and a timing object unless the setup makes none.
 */
TEST(tavocmd_setup, every_written_setup_is_consistent)
{
	// A setup row whose name is missing here is skipped without a message, so a new setup is
	// checked only after it has been added. The opposite mistake, a name that no row carries,
	// fails at the end of the test.
	const std::set<std::string> written = {
		"setup_K4199_95_V1_0", "setup_K4199_95NR",  "setup_K4199_95NRK",  "setup_K4199_95ER",
		"setup_K4199_95e03",   "setup_K4199_95HR",  "setup_K5101",	  "setup_K5101_01",
		"setup_K5101_53_15C",  "setup_K5101_50C",   "setup_K5101_16C",	  "setup_K5101_forYQJ",
		"setup_K5101_00C",     "setup_K8891",	    "setup_TAVOERSP1",	  "setup_K4199_98",
		"setup_K4199_98BT",    "setup_K1946_DS",    "setup_TAVO2_Pch",	  "setup_K4199_98ER",
		"setup_K4199_98HR",    "setup_K1946",	    "setup_K1946_80",	  "setup_K1946_VELKORA",
		"setup_K2827",	       "setup_K2827_10NRK", "setup_K5006",	  "setup_K8125_20",
		"setup_fake",
		// K8750, K1898, K1369
		"setup_K8750_10", "setup_K8750_20", "setup_K8750_30", "setup_K1898", "setup_EVAK1898", "setup_K1898_FLIM",
		"setup_K1369_01", "setup_K1369_02", "setup_K1369_11", "setup_K1369_12", "setup_K1369_13", "setup_K1369_14",
		"setup_K1369_14S", "setup_K1369_15S", "setup_K1369_16", "setup_K1369_23", "setup_K1369_54",
		"setup_K1369_90",
		// K7003, K7629, boards, K7495, K4957
		"setup_K7003", "setup_K7629_000", "setup_K7629_100", "setup_K7629_200", "setup_K7629_502", "setup_BOARD01",
		"setup_BOARD02", "setup_K7495", "setup_K7495_ccu", "setup_K4957_69",
		// K60487, K43896, K53110, V91611
		"setup_K60487_34", "setup_K43896_11_v021", "setup_K43896_11", "setup_K43896_51", "setup_K53110_10",
		"setup_V91611demo",
		// K30910-22
		"setup_K30910_22", "setup_K17816", "setup_K17816_20C_60", "setup_K30910_22C_58", "setup_K30910_22C_63",
		// K50289 up to the 801
		"setup_K50289_201", "setup_K50289_504", "setup_K50289_510", "setup_K50289_515", "setup_K50289_518",
		"setup_K50289_520", "setup_K50289_701", "setup_K50289_401", "setup_K50289_801", "setup_K50289_527",
		"setup_K50289_401v090", "setup_K50289_506", "setup_K50289_528", "setup_K50289_A01", "setup_K50289_C01",
		// K24085, K45272, K41876
		"setup_K24085_50E_50", "setup_K24085_51E_51", "setup_K45272_01", "setup_K41876_01",
		// K22075, 16V_ODUDUD, K78561, the jigs, the other K30910 and the K17021
		"setup_K22075_01", "setup_16VODUDUD", "setup_K78561_01", "setup_K50289jig", "setup_K92531_jig01",
		"setup_K17021_proto", "setup_K30910_10", "setup_K30910_3x", "setup_K30910QX1", "setup_K30910_34C_01",
	};
	// These codes must leave timinginfo null. The comparison below works both ways, so a setup
	// that gains a timing object has to leave this set, and one that loses it has to join.
	const std::set<CAMERAMODEL> without_timing = {5, 8, 27, 36, 43, 50, 67, 68, 74, 75};
	std::set<std::string> reached;
	int checked = 0;
	for (const TAVOCMD_SETUPROW *row = tavocmd_setuprows; row->setup; ++row) {
		if (!written.count(row->setup))
			continue;
		reached.insert(row->setup);
		for (const auto &texts : models_of(row->code)) {
			// "9.9" sorts above every version text in every_model, so the second run takes the
			// branches for late versions. A setup that is right only at its row's own version
			// fails here.
			for (const char *v : {texts.second, "9.9"}) {
				const char *model = texts.first;
				setupcase s(model, v, row->code);
				ASSERT_EQ(1, s.answer) << row->code;
				const std::string where = std::string(row->setup) + " " + model + " " + v;
				EXPECT_EQ(without_timing.count(row->code) == 0, s.cmd.timinginfo != nullptr) << where;
				for (int i = 0; i < TAVOCMD_SLOTCOUNT; ++i) {
					command *c = s.cmd.cmdtable[i];
					if (!c->is_supported())
						continue;
					const std::string name = where + " " + tavocmd_slottable[i].member;
					if (cmd_char *l = dynamic_cast<cmd_char *>(c)) {
						// A default of 0 means that no letter was chosen and is let through. Any
						// other letter must be one the command supports, or the program would
						// start with a value the camera does not take.
						char d = l->get_valuedefault();
						if (d) {
							EXPECT_TRUE(l->is_support(d)) << name << " default " << d;
						}
					} else if (cmd_long *n = dynamic_cast<cmd_long *>(c)) {
						int32_t min = 0, max = 0, step = 0;
						const int32_t d = n->get_valuedefault();
						// A list takes precedence over a range: where there is one, only
						// membership counts. A range is checked only if the command has one and it
						// is not the fixed form of equal ends with step 0, whose default need not
						// match.
						if (const array_long *list = n->get_support_array()) {
							EXPECT_TRUE(list->contains(d)) << name << " default " << d;
						} else if (n->get_support_range(min, max, step) && !(min == max && step == 0)) {
							EXPECT_TRUE(min <= d && d <= max) << name << " " << min << ".." << max << " default " << d;
						}
					} else if (cmd_real *r = dynamic_cast<cmd_real *>(c)) {
						double min = 0, max = 0, step = 0;
						// The answer is not used. If the call leaves the ends at 0, a default that
						// was set has to be 0 as well.
						r->get_support_range(min, max, step);
						// For a real number 0 cannot serve as the sign of a missing default, as it
						// does for letters, so a bit of the command tells whether one was set.
						if (r->get_textbits() & COMMAND_TEXT_DEFAULTSET) {
							// Seconds are not exact in binary: a default at an end may sit a rounding away.
							const double d = r->get_valuedefault(), slack = 1e-9 * (fabs(min) + fabs(max));
							// The slack grows with the range: ends of 0 and 10 allow 1e-9 * 10 =
							// 1e-8 beyond either end, while ends that are both 0 allow none.
							EXPECT_TRUE(min - slack <= d && d <= max + slack)
								<< name << " " << min << ".." << max << " default " << d;
						}
					}
					// A channel count of 0 is normal for plain commands and an error only for the
					// per-channel classes, which are recognised by the class name in the slot
					// table.
					if (c->get_channel_count() == 0) {
						const char *suffix = tavocmd_slottable[i].suffix;
						EXPECT_FALSE(strcmp(tavocmd_slottable[i].classname, "cmd_long_ch") == 0 ||
							     strcmp(tavocmd_slottable[i].classname, "cmd_real_ch") == 0 ||
							     strcmp(tavocmd_slottable[i].classname, "cmd_time_ch") == 0 ||
							     strcmp(tavocmd_slottable[i].classname, "cmd_char_ch") == 0 ||
							     strcmp(tavocmd_slottable[i].classname, "cmd_textlist_ch") == 0)
							<< name << " has no channels" << suffix;
					}
				}
				++checked;
			}
		}
	}
	EXPECT_EQ(written, reached); // every setup named is reached by a model code
	// Each setup reached is run with at least one model text and two versions, so two per name is
	// the least possible count. This fails if the inner loops are ever passed over.
	EXPECT_GE(checked, 2 * (int)written.size());
}

TEST(tavocmd_setup, view_flag_table)
{
	std::set<std::string> flags;
	// insert answers false in its second member for a name already in the set, so the loop fills
	// the set and finds duplicates at once.
	for (const TAVOCMD_VIEWFLAG *f = tavocmd_viewflags; f->name; ++f)
		EXPECT_TRUE(flags.insert(f->name).second) << f->name;
	// No two flags share a bit.
	for (const TAVOCMD_VIEWFLAG *f = tavocmd_viewflags; f->name; ++f) {
		// Starting behind f compares each pair once and never a flag with itself. Only byte and
		// bit together identify a flag, so equal bits in different bytes are allowed.
		for (const TAVOCMD_VIEWFLAG *g = f + 1; g->name; ++g)
			EXPECT_FALSE(f->byte == g->byte && f->bit == g->bit) << f->name << " " << g->name;
	}
	std::set<std::string> setups;
	for (const TAVOCMD_SETUPROW *row = tavocmd_setuprows; row->setup; ++row)
		setups.insert(row->setup);
	// Flag rows may also name these shared helpers, so they are added by hand to the names from
	// the setup table. A further helper used in a flag row has to be added here too.
	for (const char *base : {"_setup_K4199_95_base", "_setup_K5101_base", "_setup_K4199_98_base", "setup_squaresensor"})
		setups.insert(base);
	int rows = 0;
	for (const TAVOCMD_VIEWFLAGROW *r = tavocmd_viewflagrows; r->setup; ++r, ++rows) {
		EXPECT_EQ(1u, flags.count(r->flag)) << r->setup << " " << r->flag;
		EXPECT_EQ(1u, setups.count(r->setup)) << r->setup;
	}
	// Without this an empty flag-row table would pass, since the loop above would check nothing.
	EXPECT_GT(rows, 0);

	setupcase k5006("K5006-51", "1.0", 37);
	EXPECT_EQ(1, k5006.cmd.mst_always());
	EXPECT_EQ(1, k5006.cmd.nmd_resend_on_internal());
	EXPECT_EQ(1, k5006.cmd.clear_smd_for_tdi());
	EXPECT_EQ(3, k5006.cmd.channel_count);
	// This has the same code 37 and version as the "-51" camera before it, so the flag for TDI
	// depends on the model text alone.
	setupcase area("K5006-01", "1.0", 37);
	EXPECT_EQ(0, area.cmd.clear_smd_for_tdi());
	setupcase k5101("K5101-02", "1.3", 41);
	EXPECT_EQ(1, k5101.cmd.initialize_with_ini());
	EXPECT_EQ(1, k5101.cmd.fbl_when_ready());
	EXPECT_EQ(1, k5101.cmd.is_fbl_follows_camera());
	setupcase yqj("K5101-05C-forYQJ", "1.3", 47);
	EXPECT_EQ(0, yqj.cmd.initialize_with_ini());
	setupcase c355("K1946-41SF-09C355", "1.2", 20);
	EXPECT_EQ(0, c355.cmd.amd_restore_at_prepare());
	TAVO_COMMAND m;
	// The text has to be in place before the setup runs. The object is therefore built by hand, as
	// setupcase calls initial_setup in its constructor and leaves no moment to set it.
	m.CAI_O.set_text("M");
	ASSERT_EQ(1, m.initial_setup("K4199-98-22KA2", "1.0", 14, 0));
	EXPECT_EQ(1, m.amd_restore_at_prepare());
	EXPECT_EQ(1500, m.usousw_limit);
}

} // namespace
