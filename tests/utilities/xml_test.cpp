// The minimal XML reader: parsing rules, searches, value reads and writing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qXml.h"

namespace {

// Exercises an XML reader and writer through its answers: attach_text parses a string,
// find_element and qXmlFind follow paths from the top level, and copy_as_text writes the tree out
// again. The value reads share one rule: a success counts the terminating zero, so 0 is left to
// mean not found or no room. This text feeds two tests and carries a repeated b, an attribute
// without a value and an unquoted one.
const char doc_ab[] = "<?xml version=\"1.0\"?>\r\n<a id=\"12\" flag k=v>\r\n\t<b>1</b>\r\n\t<b>2</b>\r\n\t<c> x </c>\r\n</a>\r\n";

TEST(Xml, SearchAndReadValues)
{
	qXml x;
	ASSERT_EQ(x.attach_text(doc_ab), 1);
	qXmlElement *b1 = x.find_element("a/b");
	ASSERT_NE(b1, nullptr);
	EXPECT_EQ(b1->is_value_match("1"), 1);
	qXmlFind f;
	qXmlElement *first = f.first("a/b", &x);
	ASSERT_EQ(first, b1);
	qXmlElement *b2 = f.next(first);
	ASSERT_NE(b2, nullptr);
	EXPECT_EQ(b2->is_value_match("2"), 1);
	EXPECT_EQ(f.next(b2), nullptr);
	EXPECT_EQ(x.find_element("a/d"), nullptr);
	EXPECT_EQ(x.find_element("b"), nullptr);  // searches start at the top level

	qXmlElement *a = x.find_element("a");
	ASSERT_NE(a, nullptr);
	char buf[16];
	memset(buf, 'z', sizeof(buf));
	// Index -1 collects the values of both b elements, each with its own zero: 1, 0, 2, 0 makes 4.
	// A fifth zero closes the list uncounted, and the fill with z proves that it was written.
	EXPECT_EQ(a->get_elementvalue("b", buf, 16, -1), 4);
	EXPECT_EQ(memcmp(buf, "1\0" "2\0\0", 5), 0);
	// The list needs 5 characters with its closing zero, so 4 are refused.
	EXPECT_EQ(a->get_elementvalue("b", buf, 4, -1), 0);
	EXPECT_EQ(a->get_elementvalue("b", buf, 16, 0), 2);
	EXPECT_STREQ(buf, "1");
	// A miss also empties the buffer, which still held "1".
	EXPECT_EQ(a->get_elementvalue("none", buf, 16, 0), 0);
	EXPECT_STREQ(buf, "");

	unsigned v = 0;
	EXPECT_EQ(a->get_elementvalue("b", v, 0), 1);
	EXPECT_EQ(v, 1u);
	// A single number cannot take a list, so -1 is refused here.
	EXPECT_EQ(a->get_elementvalue("b", v, -1), 0);

	wchar_t wbuf[8];
	// Counted in characters, not bytes.
	EXPECT_EQ(a->get_elementvalue("b", wbuf, 8, -1), 4);
	EXPECT_EQ(wbuf[0], L'1');
	EXPECT_EQ(wbuf[2], L'2');

	// Leading blank skipped, trailing blank kept.
	qXmlElement *c = a->get_element("c");
	ASSERT_NE(c, nullptr);
	EXPECT_EQ(c->is_value_match("x "), 1);
	// The second b matches; the first holds "1".
	EXPECT_EQ(a->compare_elementvalue("b", "2"), 1);
	EXPECT_EQ(a->compare_elementvalue("b", "3"), 0);
	EXPECT_EQ(a->is_element_oneofvalues("b", ",7,,2", ','), 1);
	EXPECT_EQ(b1->is_oneofvalues_match("3;4", ';'), 0);
}

TEST(Xml, Attributes)
{
	qXml x;
	ASSERT_EQ(x.attach_text(doc_ab), 1);
	qXmlElement *a = x.find_element("a");
	ASSERT_NE(a, nullptr);
	char buf[8];
	EXPECT_EQ(a->get_attributevalue("id", buf, sizeof(buf)), 3);
	EXPECT_STREQ(buf, "12");
	EXPECT_EQ(a->get_attributevalue("id", buf, 2), 0);  // too small
	EXPECT_EQ(a->get_attributevalue("k", buf, sizeof(buf)), 2);
	EXPECT_STREQ(buf, "v");
	// 1 is the terminator alone: present but empty, unlike 0 for an absent name.
	EXPECT_EQ(a->get_attributevalue("flag", buf, sizeof(buf)), 1);
	EXPECT_EQ(a->get_attributevalue("ID", buf, sizeof(buf)), 0);
	// A match returns the rest of the path; "ab" fails because the tag must end where the path
	// step does.
	EXPECT_STREQ(a->compare_tag("a/b"), "/b");
	EXPECT_EQ(a->compare_tag("ab"), nullptr);
}

TEST(Xml, ParseOutcomes)
{
	struct {
		const char *text;
		// An answer of 1 does not promise elements, nor 0 their absence, so top() is checked
		// separately.
		int answer;
		bool has_elements;
	} cases[] = {
		{"<a><b>1</b></a>", 1, false},                               // no declaration
		{"<?xml version=\"1.0\"?><a></a >", 1, false},               // blank before '>' of the end tag
		{"<?xml version=\"1.0\"?><a>1</a><b></c>", 0, true},         // a later element fails
		{"<?xml version=\"1.0\"?><a>1<b/>2</a>", 1, false},          // a second text run
		{"<?xml version=\"1.0\"?><a><b>", 1, false},                 // the end inside an element
		{"<?xml version=\"1.0\"?><a/>\n<b x=\"1\"/>", 1, true},
		{"<?xml version=\"1.0\"?>\n<a>\xC3\xA9</a>", 0, false},      // not printable ASCII
		{"<?xml version=\"1.0\"", 1, false},                         // malformed declaration
		{"<?xml version=\"1.0\"?><a><!-- c --></a>", 1, false},      // comments are not understood
	};
	for (const auto &c : cases) {
		qXml x;
		EXPECT_EQ(x.attach_text(c.text), c.answer) << c.text;
		EXPECT_EQ(x.top() != nullptr, c.has_elements) << c.text;
	}
}

TEST(Xml, DeepNestingFailsCleanly)
{
	std::string text = "<?xml version=\"1.0\"?>";
	for (int i = 0; i < 5000; i++)
		text += "<a>";
	qXml x;
	EXPECT_EQ(x.attach_text(text.c_str()), 1);
	EXPECT_EQ(x.top(), nullptr);
}

TEST(Xml, WriteBack)
{
	qXml x;
	qXmlElement *r = x.append_element("root");
	ASSERT_NE(r, nullptr);
	r->set_value("v");
	const std::string expect = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>v</root>\r\n";
	char buf[128];
	EXPECT_EQ(x.copy_as_text(buf, sizeof(buf)), expect.size());
	EXPECT_EQ(std::string(buf, expect.size()), expect);
	// Too small for the declaration: only counted.
	memset(buf, 'z', sizeof(buf));
	// The declaration takes 38 characters without its line break, so 37 cannot hold it.
	EXPECT_EQ(x.copy_as_text(buf, 37), expect.size());
	EXPECT_EQ(buf[0], 'z');
	// Writing stops at the first chunk that does not fit.
	memset(buf, 'z', sizeof(buf));
	// 40 characters of declaration and line break plus "<root" fill 45 exactly; no terminator is
	// added.
	EXPECT_EQ(x.copy_as_text(buf, 45), expect.size());
	EXPECT_EQ(std::string(buf, 46), expect.substr(0, 45) + "z");

	qXml y;
	ASSERT_EQ(y.attach_text("<?xml version=\"1.0\"?><a k=\"1\"><b>x</b></a>"), 1);
	char out[256] = {};
	unsigned n = y.copy_as_text(out, sizeof(out));
	EXPECT_EQ(std::string(out, n),
		  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a k=\"1\">\r\n\t<b>x</b>\r\n</a>\r\n");
}

} // namespace
