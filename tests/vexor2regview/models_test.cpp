// The model tables of the gen-2 register views: pattern matching, the
// exported classifier and the USB family settings; the footer layouts and
// the precapture word as pure functions.
#include <gtest/gtest.h>

#include <string.h>

#include "vexor2regmodels.h"
#include "viewvexor2usb.h"

namespace {

// The cases pin down the wildcards. "#" takes one digit, so "K4007#-*" accepts K40079-1 but not
// K4007A-1; "?" takes one character of any kind; "*" takes the rest, even an empty rest. Without
// "*" the model must end where the pattern does, except that a trailing carriage return is
// tolerated.
TEST(Vexor2Models, PatternsMatchFromTheStart)
{
	struct {
		const char *pattern, *model;
		int match;
	} const cases[] = {
		{ "K40071-01", "K40071-01", 1 },   { "K40071-01", "K40071-01X", 0 }, { "K40071-01", "K40071-02", 0 },
		{ "K40071-01", "K40071-01\r", 1 }, { "K40071-01", "K40071-0", 0 },   { "K40071-*", "K40071-", 1 },
		{ "K40071-*", "K40071-77Z", 1 },   { "K4007#-*", "K4007A-1", 0 },    { "K4007#-*", "K40079-1", 1 },
		{ "K?0071-*", "KX0071-1", 1 },     { "K?0071-*", "K", 0 },           { "*", "", 1 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.match, vexor2_modelmatch(c.pattern, c.model)) << c.pattern << " " << c.model;
}

TEST(Vexor2Models, ClassifierKnowsEveryK40071)
{
	// The tail after the dash is free here, even empty, whereas the plain pattern "K40071-01"
	// rejects "K40071-01X". The outputs start at 0 and -1, so finding 296 and 0 proves both were
	// written.
	for (const char *model : { "K40071-01", "K40071-01X", "K40071-02", "K40071-" }) {
		CAMERAMODEL m = 0;
		int v = -1;
		EXPECT_TRUE(vexor2_classify(model, "1.2.3 beta", m, v)) << model;
		EXPECT_EQ(296, m);
		EXPECT_EQ(0, v);
	}
	// Values no successful call above produces, so a write on the failing path would show. The
	// null version string goes with a model that is refused.
	CAMERAMODEL m = 7;
	int v = 9;
	EXPECT_FALSE(vexor2_classify("K40072-01", nullptr, m, v));
	EXPECT_EQ(7, m) << "untouched";
	EXPECT_EQ(9, v);
}

TEST(Vexor2Models, UsbFamilies)
{
	// The first two rows depend on how the table tells exact names from longer ones: K49895-901
	// has contrast 0, but one more digit gives 1.
	struct {
		const char *model;
		int found, unitfloor, contrast, multiline;
		uint32_t flags;
	} const cases[] = {
		{ "K49895-901", 1, 1, 0, 0, VEXOR2USB_FLAG_GAPFOLLOWSBINNING },
		{ "K49895-9011", 1, 1, 1, 0, VEXOR2USB_FLAG_GAPFOLLOWSBINNING },
		{ "K49895-902", 1, 1, 1, 0, VEXOR2USB_FLAG_GAPFOLLOWSBINNING },
		{ "K87179-01", 1, 1, 1, 0, 0 },
		{ "K81422-01", 1, 1, 0, 1, VEXOR2USB_FLAG_GAPFOLLOWSBINNING | VEXOR2USB_FLAG_READOUTDIRECTION },
		{ "K73233-01", 1, 1, 0, 1, VEXOR2USB_FLAG_GAPFOLLOWSBINNING | VEXOR2USB_FLAG_READOUTDIRECTION },
		{ "K71032-01", 1, 0, 0, 2, VEXOR2USB_FLAG_GAPFOLLOWSBINNING | VEXOR2USB_FLAG_READOUTDIRECTION },
		{ "K40071-01", 0, 0, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		const VEXOR2USB_MODELROW *row = vexor2usb_findmodel(c.model);
		ASSERT_EQ(c.found, row != nullptr) << c.model;
		// The assertion has already ended the test if the lookup differed from `found`, so a null
		// row here is an expected miss.
		if (row == nullptr)
			continue;
		EXPECT_EQ(c.unitfloor, row->unitfloor) << c.model;
		EXPECT_EQ(c.contrast, row->contrast) << c.model;
		EXPECT_EQ(c.multiline, row->multiline) << c.model;
		EXPECT_EQ(c.flags, row->flags) << c.model;
	}
}

TEST(Vexor2Footer, Layouts)
{
	// `at` is where the eight stamp bytes start. Format 3 is little-endian at offset 12, so 78 56
	// 34 12 reads 0x12345678; other formats are big-endian at offset 8. The 32-byte case shows
	// that this offset counts from the start of the record, not from its end.
	struct {
		const char *name;
		int format, bytes, at;
		uint8_t data[8];
		int decoded;
	} const cases[] = {
		{ "format 3", 3, 20, 12, { 0x78, 0x56, 0x34, 0x12, 0x02, 0x00, 0x01, 0x00 }, 1 },
		{ "other", 0, 16, 8, { 0x12, 0x34, 0x56, 0x78, 0x00, 0x02, 0x00, 0x01 }, 1 },
		{ "unreadable format", -1, 32, 8, { 0x12, 0x34, 0x56, 0x78, 0x00, 0x02, 0x00, 0x01 }, 1 },
		// Records too short for their layout are not decoded.
		{ "format 3, 19 bytes", 3, 19, 12, { 0x78, 0x56, 0x34, 0x12, 0x02, 0x00, 0x01, 0x00 }, 0 },
		{ "other, 15 bytes", 0, 15, 8, { 0x12, 0x34, 0x56, 0x78, 0x00, 0x02, 0x00, 0x01 }, 0 },
		{ "7 bytes", 0, 7, 0, { 0 }, 0 },
	};
	for (const auto &c : cases) {
		// Exactly `bytes` bytes, so ASan sees any read past the record.
		std::vector<uint8_t> record((size_t)c.bytes, 0);
		if (c.at + 8 <= c.bytes)
			memcpy(record.data() + c.at, c.data, 8);
		else if (c.at < c.bytes)
			memcpy(record.data() + c.at, c.data, (size_t)(c.bytes - c.at));
		// Sentinels that a rejected record must leave in place; the time counter is checked for
		// that below.
		VEXOR2STAMPINFO info = { 0xAAAA, 0xBB, 0xCC };
		EXPECT_EQ(c.decoded, vexor2_decodefooter(record.data(), c.bytes, c.format, info)) << c.name;
		if (c.decoded) {
			EXPECT_EQ(0x12345678u, info.timecounter) << c.name;
			EXPECT_EQ(2, info.framestamp) << c.name;
			EXPECT_EQ(1, info.secondstamp) << c.name;
		} else {
			EXPECT_EQ(0xAAAAu, info.timecounter) << c.name;
		}
	}
}

TEST(Vexor2Capture, PrecaptureWord)
{
	// The word is a sum of bits: any frame count from 0 up gives 0x100, buffered acquisition 0x2
	// and restart recovery 0x1000. Ten frames with both flags make 0x1102, and -1 drops the 0x100.
	// The count itself does not enter the word.
	struct {
		int frames;
		uint32_t flags, flags2;
		int32_t word;
	} const cases[] = {
		{ 10, VEXOR2USB_FLAG_BUFFEREDACQ, 0, 0x102 },
		{ -1, VEXOR2USB_FLAG_BUFFEREDACQ, 0, 0x2 },
		{ 10, VEXOR2USB_FLAG_BUFFEREDACQ, VEXOR2USB_FLAG2_RESTARTRECOVERY, 0x1102 },
		{ -1, VEXOR2USB_FLAG_BUFFEREDACQ, VEXOR2USB_FLAG2_RESTARTRECOVERY, 0x1002 },
		{ 0, 0, 0, 0x100 },
		{ -1, 0, 0, 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.word, vexor2usb_precaptureword(c.frames, c.flags, c.flags2)) << c.frames;
}

} // namespace
