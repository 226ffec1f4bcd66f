// '|'-separated argument lists and the quoting builders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qArgumentA.h"

namespace {

// Checks how bar-separated text is cut into arguments, how values are then found by name or index,
// and whether text written by the quoting builders reads back unchanged. items() copies a list
// into plain strings through count() and get_wholearg(), so a test can compare content and order
// in one step. Each test fills its own qArgumentA, so nothing carries over between them.
std::vector<std::string> items(const qArgumentA &a)
{
	std::vector<std::string> v;
	for (int i = 0; i < a.count(); i++)
		v.push_back(a.get_wholearg(i));
	return v;
}

TEST(Argument, SplittingAndQuotes)
{
	// In a='x|y'|b the first bar is inside quotes and stays in the value, while the second one
	// splits. A doubled quote gives one literal quote, and that also holds for a='', which is not
	// read as an empty value. Empty pieces between bars are dropped, so ||a||b| gives two items.
	struct {
		const char *text;
		std::vector<std::string> items;
	} cases[] = {
		{"regpath=/a/b|multiview", {"regpath=/a/b", "multiview"}},
		{"a='x|y'|b", {"a=x|y", "b"}},
		{"a=''", {"a='"}},
		{"a='it''s'", {"a=it's"}},
		{"||a||b|", {"a", "b"}},
		{"a=\"x'y|z\"|c", {"a=x'y|z", "c"}},
		{"a='x\"\"y'", {"a=x\"\"y"}},  // the other kind is ordinary inside
		{"a='open|end", {"a=open|end"}},
		{"", {}},
		{"|||", {}},
	};
	for (const auto &c : cases) {
		qArgumentA a;
		a.add_source(c.text);
		EXPECT_EQ(items(a), c.items) << c.text;
	}
}

TEST(Argument, LookupsByName)
{
	qArgumentA a;
	a.add_source("regpath=/a/b|multiview|regpathx=1|k=v=w");
	EXPECT_STREQ(a.get("REGPATH"), "/a/b");
	// A name without '=' gives an empty string, so a null result is left to mean that the name is
	// absent.
	EXPECT_STREQ(a.get("multiview"), "");
	// Names match in whole, not by prefix.
	EXPECT_EQ(a.get("multi"), nullptr);
	EXPECT_STREQ(a.get("k"), "v=w");
	EXPECT_EQ(a.get(nullptr), nullptr);

	EXPECT_STREQ(a.get(0), "/a/b");
	EXPECT_EQ(a.get(1), nullptr);  // no '='
	EXPECT_EQ(a.get(4), nullptr);
	EXPECT_EQ(a.get(-1), nullptr);
	EXPECT_EQ(a.get_wholearg(4), nullptr);
	EXPECT_EQ(a.is_argname(1, "MultiView"), 1);
	EXPECT_EQ(a.is_argname(2, "regpath"), 0);
	EXPECT_EQ(a.is_argname(9, "regpath"), 0);
}

TEST(Argument, AddInsertRemoveAndCopy)
{
	qArgumentA a;
	a.add_source("a=1|b=2");
	a.add_source("c=3");
	a.insert_source("z=0");
	a.add_source(static_cast<const char *>(nullptr));
	EXPECT_EQ(items(a), (std::vector<std::string>{"z=0", "a=1", "b=2", "c=3"}));

	qArgumentA copy(a);
	EXPECT_EQ(a.remove("b"), 1);
	EXPECT_EQ(items(a), (std::vector<std::string>{"z=0", "a=1", "c=3"}));
	EXPECT_EQ(items(copy), (std::vector<std::string>{"z=0", "a=1", "b=2", "c=3"}));

	a.add_source("bare");
	// An item without '=' gets the same 0 as a name that is not in the list.
	EXPECT_EQ(a.remove("bare"), 0);
	EXPECT_EQ(a.remove("nothing"), 0);

	char arg0[] = "x=1|y=2";
	char arg1[] = "w";
	char *argv[] = {arg0, arg1};
	qArgumentA b;
	// Each argv string is split as well, so two strings give three items.
	b.add_source(2, argv);
	EXPECT_EQ(items(b), (std::vector<std::string>{"x=1", "y=2", "w"}));
}

TEST(Argument, QuotingBuilderRoundTrips)
{
	// An empty value or one made only of double quotes is written as a run of
	// doubled quotes, which the list reads as literal quote characters.
	const char *values[] = {"/plain/path", "/with|bar", "say \"hi\"", "it's", "\"lead", "a''b", "x\"|\"y", "tail\""};
	for (const char *v : values) {
		// Leaves room for every character doubled, plus 64 for the fixed parts and the enclosing
		// quotes.
		std::string text(64 + 2 * strlen(v), '\0');
		char *out = &text[0];
		strcpy_without_quote(out, "regpath=");
		char *quoted = out;
		strcpy_with_quote(out, v);
		// The builders advance out as they write, so the distance must equal the length that a
		// caller would use to size a buffer.
		EXPECT_EQ(out - quoted, strlen_with_quote(v)) << v;
		strcpy_without_quote(out, "|other=1");
		text.resize(static_cast<size_t>(out - text.data()));

		qArgumentA a;
		a.add_source(text.c_str());
		ASSERT_NE(a.get("regpath"), nullptr) << text;
		EXPECT_STREQ(a.get("regpath"), v) << text;
		// Finding the second argument proves that the quoted value ended where it should.
		EXPECT_STREQ(a.get("other"), "1") << text;
	}
}

} // namespace
