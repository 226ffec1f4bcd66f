// INI readers, text cursors and the small containers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "array.h"
#include "mytextA.h"
#include "qBuffer.h"
#include "qIniMem.h"
#include "qIniPref.h"
#include "qStatistics.h"
#include "wstring.h"

namespace {

// Checks lookups in INI text held in memory, the path built for a preference file, a line cursor
// and several small containers. For the INI reader, setup() hands over the text and set_section()
// picks where later lookups begin; the tests call them in either order. That selection lasts until
// another section is found, so the order of the checks matters.
TEST(IniMem, SectionsAndKeys)
{
	const char text[] = "[a]\r\nx=1\r\ns=two words\r\n[b]\r\ny=2\r\nx=\r\n\r\nz=3\r\n";
	qIniMem ini;
	ASSERT_EQ(ini.setup(text, sizeof(text) - 1), 1);  // no section: whole document
	EXPECT_EQ(ini.set_section("a"), 1);
	EXPECT_STREQ(ini.get_section(), "a");
	char buf[32];
	EXPECT_EQ(ini.get_string(buf, sizeof(buf), "y", nullptr), 1);  // runs past the section end
	EXPECT_STREQ(buf, "2");
	// The result is the length of the value without its terminator.
	EXPECT_EQ(ini.get_string(buf, sizeof(buf), "s", nullptr), 9);
	EXPECT_STREQ(buf, "two words");
	EXPECT_EQ(ini.get_string(buf, sizeof(buf), "z", nullptr), 0);  // after an empty line
	EXPECT_EQ(ini.get_string(buf, sizeof(buf), nullptr, nullptr), 0);
	int v = -1;
	EXPECT_EQ(ini.get_long(v, "x"), 1);
	EXPECT_EQ(v, 1);

	EXPECT_EQ(ini.set_section("b"), 1);
	// The search starts at [b], so it does not see the x=1 of [a].
	EXPECT_EQ(ini.get_string(buf, sizeof(buf), "x", nullptr), 0);  // x= has no value
	EXPECT_EQ(ini.set_section("missing"), 0);
	EXPECT_EQ(ini.get_string(buf, sizeof(buf), "y", nullptr), 1);  // the previous selection stays

	// The value is cut to the buffer and terminated.
	char small[4];
	EXPECT_EQ(ini.set_section("a"), 1);
	// The full length 9 is returned although only three characters fit, so a result not below the
	// buffer size tells the caller that the value was cut.
	EXPECT_EQ(ini.get_string(small, sizeof(small), "s", nullptr), 9);
	EXPECT_STREQ(small, "two");
}

TEST(IniMem, EntriesOfASection)
{
	const char text[] = "[a]\r\nx=1\r\nnoeq\r\nlong=2\r\n\r\nafter=3\r\n";
	qIniMem ini;
	ini.set_section("a");
	ASSERT_EQ(ini.setup(text, sizeof(text) - 1), 1);
	char buf[32];
	// The filler makes sure that the zeros compared below were really written.
	memset(buf, 'z', sizeof(buf));
	// Two bytes for x, five for long and one closing zero make 8. The line without '=' is skipped,
	// and the empty line ends the section before after=3.
	EXPECT_EQ(ini.get_entries(buf, sizeof(buf)), 8);
	EXPECT_EQ(memcmp(buf, "x\0long\0\0", 8), 0);
	char tiny[4];
	EXPECT_EQ(ini.get_entries(tiny, sizeof(tiny)), 3);  // "long" does not fit
	EXPECT_EQ(memcmp(tiny, "x\0\0", 3), 0);
}

TEST(IniMem, LineEndPairs)
{
	// Two line-end characters in a row count as one line end, even when they are equal. So \n\n
	// and \r\r add no empty line, while the \r\n\r\n after c does.
	char text[] = "a\n\nb\r\rc\r\n\r\nd";
	mytextA t(text, static_cast<int>(strlen(text)));
	std::string lines;
	char *line;
	int len;
	while (t.getline(line, len))
		lines += std::string(line, static_cast<size_t>(len)) + "|";
	EXPECT_EQ(lines, "a|b|c||d|");
}

TEST(IniPref, BuildsPathButNeverReads)
{
	qIniPref pref;
	EXPECT_EQ(pref.set_zeloprefpath(nullptr), 0);
	EXPECT_EQ(pref.set_zeloprefpath("backfocuspos"), 1);
	EXPECT_STREQ(pref.get_path(), "/etc/ZELOAPI/backfocuspos.conf");
	char buf[8] = "keep";
	// On 0 the default is not copied either, and the buffer keeps its content.
	EXPECT_EQ(pref.get_string(buf, sizeof(buf), "k", "def"), 0);
	EXPECT_STREQ(buf, "keep");
	int v = 5;
	EXPECT_EQ(pref.get_long(v, "k"), 0);
	EXPECT_EQ(v, 5);
	EXPECT_EQ(pref.set_zeloprefpath(std::string(400, 'n').c_str()), 0);
}

TEST(Containers, SortedArrayGrowsBy8)
{
	array<int> a;
	// The second 5 is dropped, so four appends leave three items.
	for (int v : {5, 3, 5, 9})
		a.append(v);
	ASSERT_EQ(a.count(), 3);
	EXPECT_EQ(a[0], 3);
	EXPECT_EQ(a[1], 5);
	EXPECT_EQ(a[2], 9);
	// Five more values fill the first 8 places exactly; the ninth item then takes the capacity to
	// 16.
	for (int v = 10; v < 15; v++)
		a.append(v);
	EXPECT_EQ(a.count(), 8);
	EXPECT_EQ(a.capacity(), 8);
	a.append(-1);
	EXPECT_EQ(a.capacity(), 16);
	EXPECT_EQ(a[0], -1);
	array<int> copy(a);
	EXPECT_EQ(copy.count(), 9);
	EXPECT_EQ(copy.contains(14), 1);
}

TEST(Containers, SortedArrayReservedForAKnownLength)
{
	// Room made at once keeps the order and the 8-place growth past it.
	array<int> a;
	a.append(7);
	ASSERT_EQ(a.reserve(10), 1);
	EXPECT_EQ(a.capacity(), 10);
	// Asking for less than the present room succeeds and does not shrink it.
	EXPECT_EQ(a.reserve(4), 1);
	EXPECT_EQ(a.capacity(), 10);
	// With the 7 already there and 8 given twice, this makes nine items. 15 takes the tenth place,
	// and 0 forces the growth from 10 to 18.
	for (int v : {8, 9, 1, 8, 10, 11, 12, 13, 14})
		a.append(v);
	ASSERT_EQ(a.count(), 9);
	EXPECT_EQ(a[0], 1);
	EXPECT_EQ(a[1], 7);
	EXPECT_EQ(a[8], 14);
	EXPECT_EQ(a.capacity(), 10);
	a.append(15);
	a.append(0);
	EXPECT_EQ(a.capacity(), 18);
	EXPECT_EQ(a[0], 0);
	EXPECT_EQ(a[10], 15);
}

TEST(Containers, Statistics)
{
	qStatistics s;
	EXPECT_EQ(s.calc(), 0);
	s.add(2, 1);
	s.add(4, 2);
	s.add(9, 3);
	EXPECT_EQ(s.calc(), 1);
	EXPECT_DOUBLE_EQ(s.mean, 5.0);
	// Mean of the squares less the square of the mean: (4 + 16 + 81) / 3 - 25.
	EXPECT_DOUBLE_EQ(s.stddev, std::sqrt(101.0 / 3 - 25));
	EXPECT_DOUBLE_EQ(s.max, 9);
	EXPECT_EQ(s.tagmax, 3);
	EXPECT_DOUBLE_EQ(s.min, 2);
	EXPECT_EQ(s.tagmin, 0);
	s.remove(9);
	EXPECT_EQ(s.calc(), 1);
	EXPECT_DOUBLE_EQ(s.mean, 3.0);
	EXPECT_DOUBLE_EQ(s.max, 9);  // extremes stay
}

TEST(Containers, BufferReuse)
{
	qBuffer b(100);
	unsigned char *first = static_cast<unsigned char *>(b.get());
	memset(first, 0xAA, 100);
	// A smaller request keeps the block and its size, and clears only the ten bytes asked for.
	EXPECT_EQ(b.alloc(10), first);
	EXPECT_EQ(b.size(), 100);
	EXPECT_EQ(first[9], 0);
	EXPECT_EQ(first[10], 0xAA);
	void *grown = b.alloc(200);
	ASSERT_NE(grown, nullptr);
	EXPECT_EQ(b.size(), 200);
}

TEST(Containers, WideString)
{
	wstring w;
	EXPECT_EQ(w.setup("", 5), 0);
	ASSERT_EQ(w.setup("abcdef", 3), 1);
	wchar_t *s = nullptr;
	int len = 0;
	ASSERT_EQ(w.transfer_to(s, len), 1);
	// Three characters were taken from the text, and the length counts the terminator too.
	EXPECT_EQ(len, 4);
	EXPECT_EQ(std::wstring(s), L"abc");
	// After the transfer the caller owns the array, and the string has nothing left to give.
	delete[] s;
	EXPECT_EQ(w.transfer_to(s, len), 0);
}

} // namespace
