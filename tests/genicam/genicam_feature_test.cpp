// Features by name: the records the view hands its grabber byte for byte,
// the answers without a node, enumeration forms, the entry tests and the
// two value maps of "TriggerSource".
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>

#include "giccamera.h"

using namespace gictest;

namespace {

// A node that keeps a copy of every record it is handed (up to its size
// word) and lets the simulated camera answer it.
class recordingnode : public grabgenicamnode
{
public:
	// Takes ownership of the simulated camera through m_inner, so a raw pointer kept to it stays
	// good only as long as this node lives.
	explicit recordingnode(genicamsim *inner) : m_inner(inner) {}
	int get_attribute(GICAttrHdr *hdr) override
	{
		// Copied before the camera is asked: the record holds the request as the view sent it,
		// even where the answer is written into the same memory or the camera refuses.
		keep("attr", hdr, hdr->size);
		return m_inner->get_attribute(hdr);
	}
	int get_value(GICParamHdr *hdr) override
	{
		keep("get", hdr, hdr->size);
		return m_inner->get_value(hdr);
	}
	int set_value(GICParamHdr *hdr) override
	{
		keep("set", hdr, hdr->size);
		return m_inner->set_value(hdr);
	}
	struct record {
		std::string op;
		std::vector<uint8_t> bytes;
		// No bounds check: at + 4 must lie within the bytes kept. The copy through memcpy spares
		// the byte vector a cast to int32_t.
		int32_t word(int at) const
		{
			int32_t v;
			memcpy(&v, bytes.data() + at, 4);
			return v;
		}
		// Reads up to the first zero byte, so the field must be terminated inside the record.
		std::string text(int at) const { return std::string(reinterpret_cast<const char *>(bytes.data() + at)); }
	};
	std::vector<record> records;

private:
	// The length comes from the record's own size word, so that many bytes must be readable behind
	// rec. It also means that bytes.size() and word(0) agree by construction.
	void keep(const char *op, const void *rec, int32_t size)
	{
		const uint8_t *b = static_cast<const uint8_t *>(rec);
		records.push_back({ op, std::vector<uint8_t>(b, b + size) });
	}
	std::unique_ptr<genicamsim> m_inner;
};

// A view over a grabber whose node records what it is handed.
struct recorded {
	// Made without a node, so that the recording one can be installed. Declared before the view,
	// the grabber is also destroyed after it.
	gicgrabber grabber{ false };
	gicview view;
	recordingnode *node;
	genicamsim *sim;

	recorded()
	{
		// The order matters: the camera file is loaded first, and the node is in place before the
		// view initializes on the grabber. gtest's ASSERT macros cannot be used in a constructor,
		// hence EXPECT, which reports a failure but goes on.
		sim = new genicamsim;
		EXPECT_TRUE(sim->load(camera_file()));
		node = new recordingnode(sim);
		grabber.install_genicamnode(node);
		EXPECT_GT(view.initialize(&grabber, nullptr), 0);
		// Drops whatever the set-up requested, so that records[0] is the first request of the test
		// itself.
		node->records.clear();
	}
};

} // namespace

TEST(GenicamRecords, EachTypeCrossesAtItsOwnSizeAndOffsets)
{
	struct row {
		const char *what;
		std::function<int(gicview &)> call;
		const char *op;
		// Expected size word and type word of the record. The sizes follow from the fields: a set
		// integer is 136 bytes up to the type, 4 for the type and 8 for the value, 148 in all; a
		// boolean ends at 144 and a command, which has no value, at 140.
		int32_t size, type;
		// Byte offset of the type word: 136 in the value records, 264 in the attribute records.
		int typeat;
	};
	alignas(8) GICAttrHead plain;
	alignas(8) GICAttrInteger integer;
	alignas(8) GICAttrFloat real;
	alignas(8) GICAttrEnumeration enumeration;
	alignas(8) GICAttrCommand command;
	alignas(8) GICAttrBoolean boolean;
	// Outputs that the lambdas capture by reference. The rows share them, and their contents are
	// not checked here, only the requests are.
	char text[64];
	int64_t n = 0;
	float f = 0;
	bool b = false;
	const row rows[] = {
		{ "set integer", [](gicview &v) { return v.genicam_setvalue_integer("Width", 1024); }, "set", 148, 3, 136 },
		{ "get integer", [&](gicview &v) { return v.genicam_getvalue_integer("Width", n); }, "get", 148, 3, 136 },
		{ "set float", [](gicview &v) { return v.genicam_setvalue_float("Gain", 2.5f); }, "set", 148, 6, 136 },
		{ "get float", [&](gicview &v) { return v.genicam_getvalue_float("Gain", f); }, "get", 148, 6, 136 },
		{ "set boolean", [](gicview &v) { return v.genicam_setvalue_boolean("ReverseX", true); }, "set", 144, 4, 136 },
		{ "get boolean", [&](gicview &v) { return v.genicam_getvalue_boolean("ReverseX", b); }, "get", 144, 4, 136 },
		{ "command", [](gicview &v) { return v.genicam_setvalue_command("AcquisitionStop"); }, "set", 140, 5, 136 },
		{ "get string", [&](gicview &v) { return v.genicam_getvalue_string("DeviceID", text, 64); }, "get", 268, 7, 136 },
		{ "set enumeration", [](gicview &v) { return v.genicam_setvalue_enumeration("TestPattern", "GreyFlat"); },
		  "set", 280, 10, 136 },
		{ "get enumeration", [&](gicview &v) { return v.genicam_getvalue_enumeration("TestPattern", n, text, 64); },
		  "get", 280, 10, 136 },
		{ "plain attribute", [&](gicview &v) { return v.genicam_getattr("Width", &plain); }, "attr", 276, 0, 264 },
		{ "integer attribute", [&](gicview &v) { return v.genicam_getattr_integer("Width", &integer); }, "attr",
		  376, 3, 264 },
		{ "float attribute", [&](gicview &v) { return v.genicam_getattr_float("Gain", &real); }, "attr", 376, 6,
		  264 },
		{ "enumeration attribute",
		  [&](gicview &v) { return v.genicam_getattr_enumeration("TestPattern", &enumeration); }, "attr", 284, 10,
		  264 },
		{ "command attribute", [&](gicview &v) { return v.genicam_getattr_command("PlrSetDefault", &command); },
		  "attr", 276, 5, 264 },
		{ "boolean attribute", [&](gicview &v) { return v.genicam_getattr_boolean("ReverseX", &boolean); }, "attr",
		  276, 4, 264 },
	};
	for (const row &r : rows) {
		// A fresh view and node for each row, so the one record found belongs to this row's call.
		recorded c;
		EXPECT_EQ(r.call(c.view), 1) << r.what;
		// Must stop the test on a mismatch, as the next line indexes the first record.
		ASSERT_EQ(c.node->records.size(), 1u) << r.what;
		const recordingnode::record &rec = c.node->records[0];
		EXPECT_EQ(rec.op, r.op) << r.what;
		EXPECT_EQ((int32_t)rec.bytes.size(), r.size) << r.what;
		EXPECT_EQ(rec.word(0), r.size) << r.what;
		EXPECT_EQ(rec.word(4), 0) << r.what;
		EXPECT_EQ(rec.word(r.typeat), r.type) << r.what;
	}

	// The values at their offsets: the int64 unaligned at 140, the boolean
	// byte with three zero bytes, the enumeration's form and entry name.
	recorded c;
	// The value has bit 32 set: cut to 32 bits it would arrive as 0x02030400 and fail the
	// comparison below. The answers of these four calls are not looked at, since a request is kept
	// whether or not the camera accepts it.
	c.view.genicam_setvalue_integer("Width", 0x0000000102030400LL);
	c.view.genicam_setvalue_boolean("ReverseX", true);
	c.view.genicam_setvalue_enumeration("TestPattern", "GreyFlat");
	c.view.genicam_setvalue_float("Gain", 2.5f);
	const auto &r = c.node->records;
	ASSERT_EQ(r.size(), 4u);
	int64_t v64;
	// Offset 140 is not a multiple of 8, so the value is copied out rather than read through an
	// int64_t pointer.
	memcpy(&v64, r[0].bytes.data() + 140, 8);
	EXPECT_EQ(v64, 0x0000000102030400LL);
	EXPECT_EQ(r[0].text(8), "Width");
	EXPECT_EQ(r[1].bytes[140], 1);
	EXPECT_EQ(r[1].bytes[141] | r[1].bytes[142] | r[1].bytes[143], 0);
	EXPECT_EQ(r[2].word(140), GICENUMFORM_NAME);
	EXPECT_EQ(r[2].text(152), "GreyFlat");
	double d;
	// The view takes a float but the record carries a double. 2.5 is exact in both, which allows
	// the comparison without a tolerance.
	memcpy(&d, r[3].bytes.data() + 140, 8);
	EXPECT_EQ(d, 2.5);
	// Zero-filled: nothing but the fields set.
	for (size_t i = 8 + strlen("Width"); i < 136; i++)
		ASSERT_EQ(r[0].bytes[i], 0) << i;
}

TEST(GenicamRecords, WithoutANodeEveryOperationFailsAndLeavesItsOutputs)
{
	gicgrabber grabber(false);
	gicview view;
	ASSERT_GT(view.initialize(&grabber, nullptr), 0);
	// Marker values: each output starts with something a failed read must not overwrite, and they
	// are compared after the calls.
	int64_t n = 77;
	float f = 7.5f;
	bool b = true;
	char text[8] = "keep";
	alignas(8) GICAttrHead plain;
	plain.access = 99;
	alignas(8) GICAttrInteger integer;
	integer.minimum = 99;
	alignas(8) GICAttrEnumeration enumeration;
	enumeration.list = nullptr;
	EXPECT_EQ(view.genicam_setvalue_integer("Width", 1), 0);
	EXPECT_EQ(view.genicam_setvalue_float("Gain", 1), 0);
	EXPECT_EQ(view.genicam_setvalue_boolean("ReverseX", true), 0);
	EXPECT_EQ(view.genicam_setvalue_enumeration("TestPattern", "Off"), 0);
	EXPECT_EQ(view.genicam_setvalue_command("PlrSetDefault"), 0);
	EXPECT_EQ(view.genicam_getvalue_integer("Width", n), 0);
	EXPECT_EQ(view.genicam_getvalue_float("Gain", f), 0);
	EXPECT_EQ(view.genicam_getvalue_boolean("ReverseX", b), 0);
	EXPECT_EQ(view.genicam_getvalue_string("DeviceID", text, 8), 0);
	EXPECT_EQ(view.genicam_getvalue_enumeration("TestPattern", n, text, 8), 0);
	EXPECT_EQ(view.genicam_getattr("Width", &plain), 0);
	EXPECT_EQ(view.genicam_getattr_integer("Width", &integer), 0);
	EXPECT_EQ(view.genicam_getattr_enumeration("TestPattern", &enumeration), 0);
	// The entry tests answer 0 here too, the same as for a value that differs or an entry that is
	// not offered, so a caller cannot tell these cases apart.
	EXPECT_EQ(view.is_same_genicamvalue("TestPattern", "Off"), 0);
	EXPECT_EQ(view.is_support_genicamvalue("TestPattern", "Off"), 0);
	EXPECT_EQ(n, 77);
	EXPECT_EQ(f, 7.5f);
	EXPECT_TRUE(b);
	EXPECT_STREQ(text, "keep");
	// Copied to locals first because EXPECT_EQ takes its arguments by reference, and a field of
	// these records may not be aligned for that.
	const int32_t access = plain.access;
	const int64_t minimum = integer.minimum;
	EXPECT_EQ(access, 99);
	EXPECT_EQ(minimum, 99);
	// And no view comes of such a grabber.
	EXPECT_EQ(new_viewgenicam(nullptr, &grabber), nullptr);
}

TEST(GenicamRecords, EnumerationFormsFillOnlyTheirPart)
{
	const struct {
		int form;
		const char *value;
		bool integer, textfilled;
	} rows[] = {
		{ GICENUMFORM_BOTH, "GreyFlat", true, true },
		{ GICENUMFORM_VALUE, "GreyFlat", true, false },
		{ GICENUMFORM_NAME, "GreyFlat", false, true },
	};
	for (const auto &r : rows) {
		camera c("", false);
		c.sim().set_form("TestPattern", r.form);
		c.sim().set_value_text("TestPattern", r.value);
		// Markers again: -7 and the run of 'x' survive where the form does not carry that part.
		// "GreyFlat" has the integer 3, so the name-only form must leave -7.
		int64_t n = -7;
		char text[16];
		memset(text, 'x', sizeof(text));
		EXPECT_EQ(c.view.genicam_getvalue_enumeration("TestPattern", n, text, sizeof(text)), 1);
		EXPECT_EQ(n, r.integer ? 3 : -7) << r.form;
		if (r.textfilled)
			EXPECT_STREQ(text, "GreyFlat");
		else
			EXPECT_EQ(text[0], 'x');
	}
	// An empty entry name clears the caller's whole text.
	camera c("", false);
	c.sim().set_value_text("TestPattern", "");
	char text[16];
	memset(text, 'x', sizeof(text));
	int64_t n = 0;
	EXPECT_EQ(c.view.genicam_getvalue_enumeration("TestPattern", n, text, sizeof(text)), 1);
	// Checks all 16 bytes, not just the first: the rest of the buffer must not keep its old 'x'.
	for (char ch : text)
		EXPECT_EQ(ch, 0);
}

TEST(GenicamRecords, EntryTests)
{
	camera c("", false);
	EXPECT_EQ(c.view.is_same_genicamvalue("TestPattern", "Off"), 1);
	EXPECT_EQ(c.view.is_same_genicamvalue("TestPattern", "GreyFlat"), 0);
	EXPECT_EQ(c.view.is_same_genicamvalue("DeviceModelName", "K40032-040E12"), 1);
	// Not a text feature: never the same, whatever the value.
	EXPECT_EQ(c.view.is_same_genicamvalue("Width", "4096"), 0);
	EXPECT_EQ(c.view.is_support_genicamvalue("TestPattern", "GreyFlat"), 1);
	// The whole name has to match; a leading part of "GreyFlat" is not enough.
	EXPECT_EQ(c.view.is_support_genicamvalue("TestPattern", "Grey"), 0);
	c.sim().set_entries("TestPattern", {});
	EXPECT_EQ(c.view.is_support_genicamvalue("TestPattern", "Off"), 0);
}

// The view reads up to 4096 entries of an enumeration: the 4096th is still
// found, an entry past it is not.
TEST(GenicamRecords, EntriesAreReadUpTo4096)
{
	std::vector<std::string> names;
	for (int i = 0; i < 4097; i++)
		names.push_back("Entry" + std::to_string(i));
	camera c("", false);
	// Exactly 4096 names, Entry0 to Entry4095, fill the limit. The second list has one more, which
	// must hide only that last entry and not make the read fail as a whole.
	c.sim().set_entries("TestPattern", std::vector<std::string>(names.begin(), names.begin() + 4096));
	EXPECT_EQ(c.view.is_support_genicamvalue("TestPattern", "Entry0"), 1);
	EXPECT_EQ(c.view.is_support_genicamvalue("TestPattern", "Entry4095"), 1);
	c.sim().set_entries("TestPattern", names);
	EXPECT_EQ(c.view.is_support_genicamvalue("TestPattern", "Entry4095"), 1);
	EXPECT_EQ(c.view.is_support_genicamvalue("TestPattern", "Entry4096"), 0);
}

TEST(GenicamValueMaps, DisplayPrefixesGiveTheConnectorAndEnableValues)
{
	// Ten entries: the first eight are considered, one slot per entry.
	camera c("enumeration TriggerSource value=Line0 selector=TriggerSelector "
		 "entries=Line0:BNC%20In,Line1:Multi%20IO,Line2:SMA%20In,Soft:Software,Line3:BNC%20Two,"
		 "Line4:MultiX,Line5:SMA,Line6:bnc,Line7:BNC%20Late,Line8:SMA%20Late");
	ASSERT_GE(c.opened, 0);
	// A display name starting with "BNC" gives 2, "Multi" 3 and "SMA" 4, with nothing needed after
	// the prefix ("MultiX", "SMA"). Case counts, so "bnc" finds nothing. An entry without a match
	// leaves its slot empty rather than closing the gap: "Soft" empties slot 3 and Line3 stays in
	// slot 4. Line7 and Line8 are the ninth and tenth entries and get no slot.
	const struct {
		const char *name;
		int connector;
	} slots[8] = {
		{ "Line0", 2 }, { "Line1", 3 }, { "Line2", 4 }, { "", 0 },
		{ "Line3", 2 }, { "Line4", 3 }, { "Line5", 4 }, { "", 0 },
	};
	for (int i = 0; i < 8; i++) {
		EXPECT_STREQ(c.view.m_triggerconnector_map[i].name, slots[i].name) << i;
		EXPECT_EQ(c.view.m_triggerconnector_map[i].value, slots[i].connector) << i;
		// The enable map uses the same slots with other numbers: connector 2 becomes 5, 3 becomes
		// 7, 4 becomes 8, and an empty slot stays 0.
		const int enable = slots[i].connector == 2 ? 5 : slots[i].connector == 3 ? 7 : slots[i].connector == 4 ? 8 : 0;
		EXPECT_EQ(c.view.m_triggerenablesource_map[i].value, enable) << i;
	}
	// The first slot of a value wins; nothing found gives 0 or no name.
	char name[16];
	// Value 2 stands in slots 0 (Line0) and 4 (Line3); the search ends at the lower one.
	c.view.convert_propvalue_to_genicam(c.view.m_triggerconnector_map, 2, name, sizeof(name));
	EXPECT_STREQ(name, "Line0");
	c.view.convert_propvalue_to_genicam(c.view.m_triggerconnector_map, 9, name, sizeof(name));
	EXPECT_STREQ(name, "");
	int value = -1;
	EXPECT_EQ(c.view.convert_genicamvalue_to_propvalue(c.view.m_triggerconnector_map, "Line4", value), 3);
	EXPECT_EQ(value, 3);
	// The way back gives the value both as the answer and in the output. For a name without a slot
	// both are 0, so the 3 from the call before is overwritten.
	EXPECT_EQ(c.view.convert_genicamvalue_to_propvalue(c.view.m_triggerconnector_map, "Line8", value), 0);
	EXPECT_EQ(value, 0);
	// Building the maps leaves the selector on the last one they selected.
	EXPECT_EQ(c.view.create_genicam_valuemap(), 1);
	// The selector is not put back, so code that reads or writes a feature under "TriggerSelector"
	// after this has to select its own entry first.
	EXPECT_EQ(c.sim().value_text("TriggerSelector"), "FrameBurstStart");
}
