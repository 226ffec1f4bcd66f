/*
 * The timing table data set: every table by name and model part, the table
 * and row counts per model part, the printed tables row for row, and the
 * unknown-values mark of the others.
 */
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "timingtables.h"

namespace {

// One expected table: the library's array next to a second copy of its rows written out by hand.
// printed_tables_row_for_row compares the two, so a deliberate change to one of these tables has
// to be made in both places.
struct printed_table
{
	// The address matters as well as the contents, because timingtable_find must return this same
	// pointer for the name.
	const timingtable *table;
	// Has to match the catalog's spelling exactly, since it is looked up with strcmp and also
	// labels failures through SCOPED_TRACE.
	const char *name;
	// The vector's size is itself an expected value. It must equal the rows found by walking the
	// table plus one, and also the catalog's own row count.
	std::vector<timingtable> rows; // terminator included
};

// Compares field by field, so padding bytes cannot matter and a difference in one column is enough
// to fail the row. A field added to timingtable has to be added here too, or its values go
// unchecked.
bool same(const timingtable &a, const timingtable &b)
{
	return a.flags == b.flags && a.lines == b.lines && a.voffset_divisor == b.voffset_divisor &&
	       a.vsize_divisor == b.vsize_divisor && a.clocks_per_hpixel == b.clocks_per_hpixel && a.clocks == b.clocks;
}

// Columns follow the order compared in same(): flags, lines, the two divisors, clocks per
// horizontal pixel, clocks. For timingtable_K4199_95NR_spx1 the frame is 81690 once, 1038 lines of
// 106880 and one line of 132070, together 111155200 clocks or 0.1111552 s at 1 GHz. The flags
// value 0x80000000 needs its cast because it does not fit int32_t, and brace initialization
// rejects such a narrowing.
const printed_table printed[] = {
	{timingtable_K4199_95NR_spx1, "timingtable_K4199_95NR_spx1",
		{
			{0x04000000, 0, 0, 0, 0, 81690},
			{0x05000000, 1038, 0, 0, 0, 106880},
			{0x05000000, 1, 0, 0, 0, 132070},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timingtable_K4199_95NR_AMD_E, "timingtable_K4199_95NR_AMD_E",
		{
			{0x05000000, 1, 0, 0, 0, 132070},
			{0x05200000, 93599, 0, 0, 0, 132070},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timingtable_K4199_98ER_sspS_smdN, "timingtable_K4199_98ER_sspS_smdN",
		{
			{0x08000000, 0, 0, 0, 0, 1620},
			{0x08000000, 15, 0, 0, 0, 166},
			{0x08000000, 3, 0, 0, 0, 1620},
			{0x08000001, 1024, 0, 0, 7, 1956},
			{0x08000000, 1, 0, 0, 0, 1620},
			{0x08000000, 9, 0, 0, 0, 166},
			{0x05300000, 0, 0, 0, 0, 100},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timingtable_K1369_13_amdN_sspH_spx1, "timingtable_K1369_13_amdN_sspH_spx1",
		{
			{0x08000000, 0, 0, 0, 0, 8576},
			{0x04000000, 1, 0, 0, 0, 16},
			{0x04000000, 4, 1, 0, 0, 16},
			{0x04000000, 1, 0, 0, 0, 128},
			{0x04000000, 4, 0, 0, 0, 640},
			{0x04400000, 0, 0, 1, 0, 640},
			{0x04000000, 6, 0, 0, 0, 640},
			{0x04000000, 1, 0, 0, 0, 16},
			{0x04000000, 518, -1, -1, 0, 16},
			{0x04000000, 1, 0, 0, 0, 128},
			{0x04000000, 1, 0, 0, 0, 640},
			{0x04000000, 1, 0, 0, 0, 640},
			{0x05300000, 0, 0, 0, 0, 110},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timimgtable_K7003_amdN_spx1, "timimgtable_K7003_amdN_spx1",
		{
			{0x25000000, 1, 0, 0, 0, 864},
			{0x25000000, 4, 0, 0, 0, 1688},
			{0x05000000, 12, 0, 0, 0, 1688},
			{0x05000000, 0, 1, 0, 0, 226},
			{0x05000000, 8, 0, 0, 0, 1688},
			{0x05800000, 0, 0, 1, 0, 1688},
			{0x05000000, 1024, -1, -1, 0, 226},
			{0x05000000, 19, 0, 0, 0, 1688},
			{0x05000000, 1, 0, 0, 0, 2512},
			{0x05200000, 0, 0, 0, 0, 1688},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timimgtable_K7003_amdN_spx1_subarray_voffset0, "timimgtable_K7003_amdN_spx1_subarray_voffset0",
		{
			{0x25000000, 1, 0, 0, 0, 864},
			{0x25000000, 4, 0, 0, 0, 1688},
			{0x05000000, 12, 0, 0, 0, 1688},
			{0x05000000, 0, 1, 0, 0, 226},
			{0x05800000, 0, 0, 1, 0, 1688},
			{0x05000000, 1024, -1, -1, 0, 226},
			{0x05000000, 19, 0, 0, 0, 1688},
			{0x05000000, 1, 0, 0, 0, 2512},
			{0x05200000, 0, 0, 0, 0, 1688},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timimgtable_K7003_amdE_spx1, "timimgtable_K7003_amdE_spx1",
		{
			{0x05000000, 1, 0, 0, 0, 2512},
			{0x05200000, 260663, 0, 0, 0, 1688},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timingtable_K7629_201_tap2_subarray8, "timingtable_K7629_201_tap2_subarray8",
		{
			{0x05000000, 1, 0, 0, 0, 868},
			{0x05000000, 0, 8, 0, 0, 480},
			{0x05800000, 1, 0, 8, 0, 1372},
			{0x05000000, 60, -8, -8, 0, 480},
			{0x05000000, 1, 0, 0, 0, 984},
			{0x05200000, 0, 0, 0, 0, 1372},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timingtable_K5006v12_sequence4, "timingtable_K5006v12_sequence4",
		{
			{0x04000000, 0, 0, 0, 0, 81100},
			{0x05000000, 2, 0, 0, 0, 104500},
			{(int32_t)0x80000000, 263, 0, 0, 0, 3},
			{0x05000000, 1, 0, 0, 0, 104500},
			{0x05000000, 1, 0, 0, 0, 104500},
			{0x05000000, 1, 0, 0, 0, 118500},
			{0x05000000, 2, 0, 0, 0, 104500},
			{0x05000000, 1, 0, 0, 0, 127900},
			{0x05200000, 0, 0, 0, 0, 104500},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timingtable_K30910_22_v101_spx1, "timingtable_K30910_22_v101_spx1",
		{
			{0x05000000, 1026, 0, 0, 0, 2592},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timingtable_dummy_ntsc, "timingtable_dummy_ntsc",
		{
			{0x04000000, 1, 0, 0, 0, 33333},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
	{timingtable_K12852_22B_ssp1_spx1_hclk, "timingtable_K12852_22B_ssp1_spx1_hclk",
		{
			{0x08000000, 0, 0, 0, 0, 50000},
			{0x04000000, 0, 1, 0, 0, 48},
			{0x04000000, 4, 0, 0, 0, 410},
			{0x04000000, 2, 0, 0, -1, 1471},
			{0x04000000, 0, 0, 1, -1, 1471},
			{0x04000000, 1024, -1, -1, 0, 48},
			{0x04000000, 1, 0, 0, 0, 1491},
			{0x00000000, 0, 0, 0, 0, 0},
		}},
};

/* Tables that class operations and the IIDC formula sets name (none of them a factory). */
const char *const named_by_classes[] = {
	"timingtable_K30910_10_spx1",
	"timingtable_K30910QX1_temp",
	"timingtable_K50289_401_spx1",
	"timingtable_K50289_401v090_area",
	"timingtable_K50289_401v090_line",
	"timingtable_K50289_506_area",
	"timingtable_K50289_506_slitline",
	"timingtable_K50289JIG_K50289_511_area512",
	"timingtable_K50289JIG_K50289_511_area1024",
	"timingtable_K12852_22B_ssp1_spx1_hclk",
	"timingtable_K12852_22B_ssp1_spx1_sclk",
	"timingtable_K12852_22B_ssp1_spx2_hclk",
	"timingtable_K12852_22B_ssp1_spx2_sclk",
	"timingtable_K12852_22B_ssp1_spx4_hclk",
	"timingtable_K12852_22B_ssp1_spx4_sclk",
	"timingtable_K12852_22B_ssp1_spx8_hclk",
	"timingtable_K12852_22B_ssp1_spx8_sclk",
	"timingtable_K12852_22B_ssp2_spx1",
	"timingtable_K12852_22B_ssp2_spx2",
	"timingtable_K12852_22B_ssp2_spx4",
	"timingtable_K12852_22B_ssp2_spx8",
	"timingtable_K1369_23B_asl_N_spx1",
	"timingtable_K1369_23B_asl_N_spx16",
	"timingtable_K1369_23B_asl_N_spx2",
	"timingtable_K1369_23B_asl_N_spx4",
	"timingtable_K1369_23B_asl_N_spx8",
	"timingtable_K1369_23B_ssp1_spx1",
	"timingtable_K1369_23B_ssp1_spx16",
	"timingtable_K1369_23B_ssp1_spx2",
	"timingtable_K1369_23B_ssp1_spx4",
	"timingtable_K1369_23B_ssp1_spx8",
	"timingtable_K1369_23B_ssp2_spx1",
	"timingtable_K1369_23B_ssp2_spx16",
	"timingtable_K1369_23B_ssp2_spx2",
	"timingtable_K1369_23B_ssp2_spx4",
	"timingtable_K1369_23B_ssp2_spx8",
	"timingtable_K1369_23B_ssp2cr_spx1",
	"timingtable_K1369_23B_ssp2cr_spx16",
	"timingtable_K1369_23B_ssp2cr_spx2",
	"timingtable_K1369_23B_ssp2cr_spx4",
	"timingtable_K1369_23B_ssp2cr_spx8",
	"timingtable_K1369_23B_ssp3_spx1",
	"timingtable_K1369_23B_ssp3_spx16",
	"timingtable_K1369_23B_ssp3_spx2",
	"timingtable_K1369_23B_ssp3_spx4",
	"timingtable_K1369_23B_ssp3_spx8",
	"timingtable_K1369_23B_ssp3cr_spx1",
	"timingtable_K1369_23B_ssp3cr_spx16",
	"timingtable_K1369_23B_ssp3cr_spx2",
	"timingtable_K1369_23B_ssp3cr_spx4",
	"timingtable_K1369_23B_ssp3cr_spx8",
	"timingtable_K1369_24B_asl_N_spx1",
	"timingtable_K1369_24B_asl_N_spx2",
	"timingtable_K1369_24B_asl_N_spx4",
	"timingtable_K1369_24B_ssp1_spx1",
	"timingtable_K1369_24B_ssp1_spx2",
	"timingtable_K1369_24B_ssp1_spx4",
	"timingtable_K1369_24B_ssp2_spx1",
	"timingtable_K1369_24B_ssp2_spx2",
	"timingtable_K1369_24B_ssp2_spx4",
	"timingtable_K1369_24B_ssp2cr_spx1",
	"timingtable_K1369_24B_ssp2cr_spx2",
	"timingtable_K1369_24B_ssp2cr_spx4",
	"timingtable_K1369_24B_ssp3_spx1",
	"timingtable_K1369_24B_ssp3_spx2",
	"timingtable_K1369_24B_ssp3_spx4",
	"timingtable_K1369_24B_ssp3cr_spx1",
	"timingtable_K1369_24B_ssp3cr_spx2",
	"timingtable_K1369_24B_ssp3cr_spx4",
};

// Tallies the catalog by model part, then holds that tally against timingtable_parts. The fixed
// totals at the end have to be updated whenever a table or a part is added or removed.
TEST(timingtables, names_and_parts)
{
	// A set, so that a repeated name shows up as a failed insertion. Uniqueness matters because a
	// lookup by name could reach only one of two entries spelled alike.
	std::set<std::string> names;
	std::map<std::string, int> tables;
	int timimg = 0;
	// The catalog has no separate length: an entry with a null name ends it.
	for (const timingtable_entry *e = timingtable_catalog; e->name; ++e) {
		EXPECT_TRUE(names.insert(e->name).second) << e->name;
		// The null checks are fatal ones because the part is passed to strlen and used as a map
		// key further down.
		ASSERT_NE(nullptr, e->table) << e->name;
		ASSERT_NE(nullptr, e->part) << e->name;
		std::string name = e->name;
		// Both accepted prefixes are 12 characters long, so the part starts at offset 12 whichever
		// one the name has. The odd spelling belongs to the real symbol names, and changing it in
		// the catalog alone would break lookups.
		bool typo = name.compare(0, 12, "timimgtable_") == 0;
		timimg += typo;
		EXPECT_TRUE(typo || name.compare(0, 12, "timingtable_") == 0) << name;
		// The model part follows the prefix.
		EXPECT_EQ(0, name.compare(12, strlen(e->part), e->part)) << name;
		// Indexing the map creates a missing part at 0, so the first table of a part brings its
		// count to 1.
		tables[e->part] += 1;
	}
	EXPECT_EQ(678u, names.size());
	// Pins how many names use the second prefix, so a name moved from one spelling to the other is
	// noticed even though both pass the check in the loop.
	EXPECT_EQ(15, timimg);

	int alltables = 0, allrows = 0;
	for (const timingtable_part *p = timingtable_parts; p->part; ++p) {
		// A listed part without any catalog entry reads as 0 here and gets added to the map, so it
		// also raises the map's size checked below.
		EXPECT_EQ(p->tables, tables[p->part]) << p->part;
		alltables += p->tables;
		allrows += p->rows;
	}
	// With each part's count matched above, this total shows that the list accounts for the whole
	// catalog. A catalog part left out of the list would make the sum fall short of 678.
	EXPECT_EQ(678, alltables);
	EXPECT_EQ(5334, allrows);
	EXPECT_EQ(tables.size(), 68u);
}

// Checks the row totals as far as they can be known. Parts whose tables all have values must match
// exactly, while parts with unknown tables can only be given a lower bound.
TEST(timingtables, row_counts_agree_with_the_parts)
{
	std::map<std::string, int> rows, unknown;
	for (const timingtable_entry *e = timingtable_catalog; e->name; ++e) {
		// A row count of 0 in the catalog stands for unknown values, not for an empty table, so
		// the table itself must carry the unknown mark. These entries are counted apart and add
		// nothing to the row sum.
		if (e->rows == 0) {
			unknown[e->part] += 1;
			EXPECT_TRUE(timingtable_unknown(e->table)) << e->name;
			continue;
		}
		// Counts include the terminator, so 2 means a single row and its end.
		EXPECT_GE(e->rows, 2) << e->name;
		EXPECT_LE(e->rows, 15) << e->name;
		rows[e->part] += e->rows;
	}
	for (const timingtable_part *p = timingtable_parts; p->part; ++p) {
		// The part's total also covers its unknown tables, each taken as at least one row and a
		// terminator. With 10 known rows and 3 unknown tables, for example, the listed total must
		// be 10 + 2 * 3 = 16 or more.
		if (unknown[p->part] == 0)
			EXPECT_EQ(p->rows, rows[p->part]) << p->part;
		else
			EXPECT_LE(rows[p->part] + 2 * unknown[p->part], p->rows) << p->part;
	}
}

TEST(timingtables, printed_tables_row_for_row)
{
	// A fatal check inside this loop ends the whole test, so the printed tables after a failing
	// one are not compared in that run.
	for (const printed_table &p : printed) {
		SCOPED_TRACE(p.name);
		EXPECT_EQ(p.table, timingtable_find(p.name));
		EXPECT_FALSE(timingtable_unknown(p.table));
		// Counts the rows before the terminator. The test is against 0 and not for a positive
		// value, because the flags 0x80000000 are negative as int32_t and would otherwise end
		// timingtable_K5006v12_sequence4 after two rows.
		size_t n = 0;
		while (p.table[n].flags != 0)
			++n;
		// Must be fatal and come before the comparison: the loop below indexes the library's table
		// by the expected size and would read past its end if that table were shorter.
		ASSERT_EQ(p.rows.size(), n + 1);
		for (size_t i = 0; i < p.rows.size(); ++i)
			EXPECT_TRUE(same(p.rows[i], p.table[i])) << "row " << i;
		// The terminator is all zero.
		EXPECT_TRUE(same(timingtable{0, 0, 0, 0, 0, 0}, p.table[n]));
		// Searches the catalog directly because timingtable_find returns only the table, while the
		// row count is in the entry. Running into the null name means the name is absent, and the
		// assertion then stops before strcmp or the row count can matter.
		const timingtable_entry *e = timingtable_catalog;
		while (e->name && strcmp(e->name, p.name) != 0)
			++e;
		ASSERT_NE(nullptr, e->name);
		EXPECT_EQ((int32_t)p.rows.size(), e->rows);
	}
}

TEST(timingtables, every_name_in_use_resolves)
{
	// Only names are listed for these, so the check is that each one resolves, not which table it
	// gives.
	for (const char *name : named_by_classes)
		EXPECT_NE(nullptr, timingtable_find(name)) << name;
	// Names of the factories, as the factories will spell them.
	struct symbol
	{
		const char *name;
		// Taken from the symbol itself, so a catalog entry that pairs a valid name with another
		// model's table fails here.
		const timingtable *table;
	} symbols[] = {
		{"timingtable_K4199_95NRK_AMD_E", timingtable_K4199_95NRK_AMD_E},
		{"timingtable_K5101_C_V13_SUBARRAY_8", timingtable_K5101_C_V13_SUBARRAY_8},
		{"timingtable_K5101_50C_spx816", timingtable_K5101_50C_spx816},
		{"timingtable_K4199_98HR_v10b_sspH_spx4_vfull", timingtable_K4199_98HR_v10b_sspH_spx4_vfull},
		{"timingtable_K4199_98BTL_sspH_subarray8", timingtable_K4199_98BTL_sspH_subarray8},
		{"timingtable_K1369_13_amdE_emdS_sspM_spx16", timingtable_K1369_13_amdE_emdS_sspM_spx16},
		{"timingtable_K1369_23C_amdN_sspU_spx1", timingtable_K1369_23C_amdN_sspU_spx1},
		{"timingtable_K1369_14v10_amdE_sspS_spx8", timingtable_K1369_14v10_amdE_sspS_spx8},
		{"timingtable_K1369_51_tdi_x_spx1", timingtable_K1369_51_tdi_x_spx1},
		{"timimgtable_K7003_amdN_spx4_subarray_voffset0", timimgtable_K7003_amdN_spx4_subarray_voffset0},
		{"timimgtable_K8750_30_amdE_spx4", timimgtable_K8750_30_amdE_spx4},
		{"timingtable_K7629_221_tap2_subarray8", timingtable_K7629_221_tap2_subarray8},
		{"timingtable_K7629_512v314_tap2_spx2", timingtable_K7629_512v314_tap2_spx2},
		{"timingtable_K7629_502_tap2_spx12", timingtable_K7629_502_tap2_spx12},
		{"timingtable_K60487_34_tns4_amdE", timingtable_K60487_34_tns4_amdE},
		{"timingtable_K30910_22_v103_spx1_Ext", timingtable_K30910_22_v103_spx1_Ext},
		{"timingtable_K22075_01_sspH_amdE_8x8", timingtable_K22075_01_sspH_amdE_8x8},
		{"timingtable_16VODUDUD_sspH_amdE_spx8", timingtable_16VODUDUD_sspH_amdE_spx8},
		{"timingtable_K17816_sspS_spx1", timingtable_K17816_sspS_spx1},
		{"timingtable_K50289_spx1", timingtable_K50289_spx1},
		{"timingtable_K8750_10_subarray8_sspH", timingtable_K8750_10_subarray8_sspH},
		{"timingtable_TAVO2_PchMini_sspS_spx4", timingtable_TAVO2_PchMini_sspS_spx4},
	};
	for (const symbol &s : symbols)
		EXPECT_EQ(s.table, timingtable_find(s.name)) << s.name;
	// Differs by one letter from timingtable_K1369_23C_amdN_sspU_spx1 in the list above, so a
	// lookup that settled for a near match would be caught.
	EXPECT_EQ(nullptr, timingtable_find("timingtable_K1369_23C_amdN_sspM_spx1"));
	// A null name is a permitted argument and gives a null result.
	EXPECT_EQ(nullptr, timingtable_find(nullptr));
}

TEST(timingtables, unknown_values_mark)
{
	// Distinct from no table, and a walk over it ends at once.
	EXPECT_FALSE(timingtable_unknown(nullptr));
	// An unknown table is a real array with its own address, so comparing the pointer with null
	// does not reveal it.
	const timingtable *t = timingtable_K1369_13_amdE_sspS_spx2;
	ASSERT_TRUE(timingtable_unknown(t));
	// The first row already looks like a terminator, which is why the sums below come to 0. A null
	// table gives the same 0, so callers need timingtable_unknown to tell the two apart.
	EXPECT_EQ(0, t->flags);
	EXPECT_EQ(0, calc_framereadouttime(1e6, t, 0, 0, 0));
	EXPECT_EQ(0, calc_vertical_dump(1e6, t, 0, 0, 0));
	// The two K50289JIG tables are three rows and a terminator each.
	EXPECT_NE(nullptr, timingtable_find("timingtable_K50289JIG_K50289_511_area512"));
	EXPECT_NE(nullptr, timingtable_find("timingtable_K50289JIG_K50289_511_area1024"));
}

} // namespace
