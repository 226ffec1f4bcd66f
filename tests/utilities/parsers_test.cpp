// Number, list, version and line-mode readers.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "misccomm.h"
#include "misctext.h"

namespace {

// Checks text readers for numbers, lists, versions and serial line modes, mostly through tables
// that run one call per row. The number readers move a cursor passed by reference, so a row pins
// the success flag, the value and the unread rest together. Two families differ on overflow: _atoi
// clamps to the int limits and reads on past the digits, while reply_atoi and reply_atof refuse
// the number and leave the cursor and the variable as they were.
struct AtoiCase {
	const char *text;
	int ok;
	int value;
	const char *rest;  // where the cursor stops
};

TEST(Parsers, AtoiTable)
{
	// A lone minus is consumed even though the read fails ("-x" leaves "x"), whereas a plus is not
	// accepted at all and stays unread.
	const AtoiCase cases[] = {
		{" \t-12x", 1, -12, "x"},
		{"-x", 0, 0, "x"},
		{"+5", 0, 0, "+5"},
		{"x", 0, 0, "x"},
		{"", 0, 0, ""},
		{"007,", 1, 7, ","},
		{"2147483647", 1, INT_MAX, ""},
		{"-2147483648", 1, INT_MIN, ""},
		{"2147483648", 1, INT_MAX, ""},
		{"99999999999999999999999999 tail", 1, INT_MAX, " tail"},
		{"-99999999999999999999999999", 1, INT_MIN, ""},
	};
	for (const auto &c : cases) {
		const char *cur = c.text;
		int v = 12345;
		EXPECT_EQ(_atoi(cur, v), c.ok) << c.text;
		// After a failure the value is left unchecked here; only the reply_ readers are held to
		// leaving it alone.
		if (c.ok) {
			EXPECT_EQ(v, c.value) << c.text;
		}
		EXPECT_STREQ(cur, c.rest) << c.text;
	}
}

TEST(Parsers, AtofTable)
{
	// Unlike _atoi, a bare "-" or "." counts as a successful 0.0, and the dangling exponent mark
	// of "1e" is swallowed.
	struct {
		const char *text;
		int ok;
		double value;
		const char *rest;
	} cases[] = {
		{" 1.5e3,", 1, 1500.0, ","},
		{"-2.25x", 1, -2.25, "x"},
		{"-", 1, 0.0, ""},
		{".", 1, 0.0, ""},
		{"1e", 1, 1.0, ""},
		{"abc", 0, 0, "abc"},
		{"1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
		 "1234567890123456789012345678901234567890",
		 1, 1.2345678901234568e139, ""},
	};
	for (const auto &c : cases) {
		const char *cur = c.text;
		double v = -1;
		EXPECT_EQ(_atof(cur, v), c.ok) << c.text;
		if (c.ok) {
			EXPECT_DOUBLE_EQ(v, c.value) << c.text;
		}
		EXPECT_STREQ(cur, c.rest) << c.text;
	}
}

TEST(Parsers, ReplyNumbersThatDoNotFitAreNoNumbers)
{
	// Both tables share this struct, so the int limits are held as doubles; a double represents
	// each 32-bit int exactly, and the cast back loses nothing.
	struct {
		const char *text;
		int ok;
		double value;
		const char *rest;
	} ints[] = {
		{" -12x", 1, -12, "x"},
		{"2147483647,", 1, INT_MAX, ","},
		{"-2147483648", 1, INT_MIN, ""},
		{"0000000000002147483647", 1, INT_MAX, ""},
		{"2147483648", 0, 0, "2147483648"},
		{"-2147483649", 0, 0, "-2147483649"},
		{"99999999999", 0, 0, "99999999999"},
		{"abc", 0, 0, "abc"},
	}, reals[] = {
		{"-12.5e1 ", 1, -125.0, " "},
		{"1e308", 1, 1e308, ""},
		{"1e999", 0, 0, "1e999"},
		{"-1e999", 0, 0, "-1e999"},
		{"INF", 0, 0, "INF"},
		{"NAN", 0, 0, "NAN"},
	};
	for (const auto &c : ints) {
		const char *cur = c.text;
		int v = 12345;
		EXPECT_EQ(reply_atoi(cur, v), c.ok) << c.text;
		EXPECT_EQ(v, c.ok ? (int)c.value : 12345) << c.text;
		EXPECT_STREQ(cur, c.rest) << c.text;
	}
	for (const auto &c : reals) {
		const char *cur = c.text;
		double v = 12345;
		EXPECT_EQ(reply_atof(cur, v), c.ok) << c.text;
		EXPECT_EQ(v, c.ok ? c.value : 12345) << c.text;
		EXPECT_STREQ(cur, c.rest) << c.text;
	}
}

TEST(Parsers, BlanksAndWords)
{
	EXPECT_STREQ(passspc(" \t ab c"), "ab c");
	EXPECT_STREQ(skipword("ab\tc"), "\tc");
	EXPECT_STREQ(skipword("abc"), "");
}

TEST(Parsers, CsvLists)
{
	int v[4] = {-1, -1, -1, -1};
	EXPECT_EQ(csv2long("1, 2 3,4", v, 3), 3);
	EXPECT_EQ(v[0], 1);
	EXPECT_EQ(v[1], 2);
	EXPECT_EQ(v[2], 3);
	EXPECT_EQ(v[3], -1);
	EXPECT_EQ(csv2long("1,2", v, 0), 0);
	// The list ends at the first item that is no number, so the 9 after "x" is not reached.
	EXPECT_EQ(csv2long("7,x,9", v, 4), 1);

	double d[3] = {};
	EXPECT_EQ(csv2double("0.5,-1e2 3", d, 3), 3);
	EXPECT_DOUBLE_EQ(d[1], -100.0);
	EXPECT_DOUBLE_EQ(d[2], 3.0);
}

TEST(Parsers, OmittedItemsKeepTheirValues)
{
	int v[4] = {10, 11, 12, 13};
	// Omitted items count towards the answer: nothing, 5, nothing, 7 makes four, with 10 and 12
	// left in place.
	EXPECT_EQ(omitted_csv2long(",5,,7", v, 4), 4);
	EXPECT_EQ(v[0], 10);
	EXPECT_EQ(v[1], 5);
	EXPECT_EQ(v[2], 12);
	EXPECT_EQ(v[3], 7);

	int w[3] = {1, 2, 3};
	// A blank between a number and its comma makes the comma a further item.
	EXPECT_EQ(omitted_csv2long("4 ,6", w, 3), 3);
	EXPECT_EQ(w[0], 4);
	EXPECT_EQ(w[1], 2);
	EXPECT_EQ(w[2], 6);

	double d[2] = {1.5, 2.5};
	EXPECT_EQ(omitted_csv2double(",9", d, 2), 2);
	EXPECT_DOUBLE_EQ(d[0], 1.5);
	EXPECT_DOUBLE_EQ(d[1], 9.0);
	// Empty text holds no items, not one omitted item.
	EXPECT_EQ(omitted_csv2long("", w, 3), 0);
}

TEST(Parsers, VersionFields)
{
	// n is the number of fields asked for, answer the number found. An empty field reads as 0, and
	// "-" separates fields rather than negating.
	struct {
		const char *text;
		int n;
		int answer;
		int f[4];
	} cases[] = {
		{"4.2.1", 3, 3, {4, 2, 1, 0}},
		{"4..1", 3, 3, {4, 0, 1, 0}},
		{"1.2", 4, 2, {1, 2, 0, 0}},
		{"10-20 30", 2, 2, {10, 20, 0, 0}},
		{"99999999999999.1", 2, 2, {INT_MAX, 1, 0, 0}},
	};
	for (const auto &c : cases) {
		// Filling with -1 shows that fields missing from the text are really set to 0, as in "1.2"
		// read for four fields.
		int out[4] = {-1, -1, -1, -1};
		EXPECT_EQ(version_str2long(c.text, out, c.n), c.answer) << c.text;
		for (int i = 0; i < c.n; i++)
			EXPECT_EQ(out[i], c.f[i]) << c.text << " field " << i;
	}
}

TEST(Parsers, ReplaceLastVersionDigit)
{
	char v[16] = "1.2.3";
	EXPECT_EQ(replace_last_version_digit(v, sizeof(v), "4.5.6"), 1);
	EXPECT_STREQ(v, "1.2.6");
	EXPECT_EQ(replace_last_version_digit(v, sizeof(v), "7"), 0);
	EXPECT_STREQ(v, "1.2.6");
	char nodot[8] = "12";
	EXPECT_EQ(replace_last_version_digit(nodot, sizeof(nodot), "1.2"), 0);
	// A result that would not fit leaves the text as it was.
	char small[6] = "1.2.3";
	// "1.2.12345" needs 10 bytes with its terminator, and the buffer has 6.
	EXPECT_EQ(replace_last_version_digit(small, sizeof(small), "0.12345"), 0);
	EXPECT_STREQ(small, "1.2.3");
}

TEST(Parsers, CommModeTable)
{
	// "96" is short for 9600. Parity is 0 for n, 1 for o and 2 for e in either case; stopbits is a
	// code, 0 for 1, 1 for 1.5 and 2 for 2.
	struct {
		const char *text;
		int fields;
		int baud;
		int parity;
		int databits;
		int stopbits;
	} cases[] = {
		{"96", 1, 9600, 0, 8, 0},
		{"19200,E,7,2", 4, 19200, 2, 7, 2},
		{"9600,n,8,1", 4, 9600, 0, 8, 0},
		{"4800,o,8,1.5", 4, 4800, 1, 8, 1},
		{"115200,O,8", 3, 115200, 1, 8, 0},
		{"38400,e", 2, 38400, 2, 8, 0},
		{"x", 0, 1, 0, 8, 0},
		{"99999999999999999999,E,7,2", 4, INT_MAX, 2, 7, 2},
		{"-99999999999999999999", 1, INT_MIN, 0, 8, 0},
	};
	for (const auto &c : cases) {
		// The baud rate of 1 makes an untouched field visible: the "x" row must still show it.
		MISCCOMMPARAM p{1, 8, 0, 0};
		EXPECT_EQ(p.parse_commmode(c.text), c.fields) << c.text;
		EXPECT_EQ(p.baudrate, c.baud) << c.text;
		EXPECT_EQ(p.parity, c.parity) << c.text;
		EXPECT_EQ(p.databits, c.databits) << c.text;
		EXPECT_EQ(p.stopbits, c.stopbits) << c.text;
	}
	MISCCOMMPARAM p{1, 8, 0, 0};
	EXPECT_EQ(p.parse_commmode(nullptr), 0);
}

TEST(Parsers, CommModeText)
{
	MISCCOMMPARAM p{};
	p.parse_commmode("96,n,8,1");
	char buf[32];
	// The answer excludes the terminator: 9 characters up to the last comma plus 8 for "1.000000".
	EXPECT_EQ(p.get_commmode_str(buf, sizeof(buf)), 17);
	EXPECT_STREQ(buf, "9600,n,8,1.000000");

	p.parse_commmode("19200,e,7,2");
	int baud, bits;
	char parity;
	double stop;
	EXPECT_EQ(p._get_commmode(baud, parity, bits, stop), 2);
	EXPECT_EQ(parity, 'e');
	EXPECT_DOUBLE_EQ(stop, 2.0);

	char tiny[6];
	// Cut output returns the characters stored, not the full length: 5 plus the terminator fill
	// the 6 bytes.
	EXPECT_EQ(p.get_commmode_str(tiny, sizeof(tiny)), 5);
	EXPECT_STREQ(tiny, "19200");
}

} // namespace
