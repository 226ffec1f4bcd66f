// The module adapters and the open-time workarounds: how an old-style module
// receives each message as its old function, and the messages the
// workaround sends for each board and camera pair.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "fronttree.h"

namespace {

// Drives the API against two test camera modules and checks what each one receives. The old module
// keeps a text journal of its calls, and its fixture hands out only the part added since the last
// look. The recording module keeps message records, of which the workaround tests mostly examine
// those after the open message 0x2080. Both logs accumulate, so a test reads or clears them before
// the step it measures.
const int32_t PROP = 0x1F0110;

class OldModule : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ft.useModule(ft.oldPath());
		int32_t count = 0;
		ASSERT_EQ(FN(ft, zelo_init)(nullptr, &count, nullptr), 1);
		ASSERT_EQ(count, 2);
		ASSERT_EQ(FN(ft, zelo_open)(&h, 0, nullptr), 1);
		// Drops the calls made by the initialise and the open, so a test's first look starts
		// empty.
		journal();
	}

	// The calls the old module received since the last look.
	std::string journal()
	{
		std::string all = ft.old<frontold_journal_fn>("frontold_journal")();
		// The module returns its whole history, so the part already seen is cut off by length:
		// with 40 characters seen, a journal of 68 yields the last 28.
		std::string fresh = all.substr(seen);
		seen = all.size();
		return fresh;
	}

	FrontTree ft;
	HZELO h = nullptr;
	size_t seen = 0;
};

TEST_F(OldModule, MessagesBecomeTheOldCallsWithTheirArguments)
{
	// An empty journal text means that the old module must not be called at all. The property set
	// arrives under another name, as zelo_extended with command 0x2042 and 24 bytes.
	struct {
		const char *what;
		std::function<int32_t()> call;
		int32_t result;
		const char *journal;
	} cases[] = {
		{ "exposure", [&] { return FN(ft, zelo_setexposuretime)(h, 0.5); }, 1, "zelo_setexposuretime(h,0.5)\n" },
		{ "output lut", [&] { return FN(ft, zelo_setbitsoutputlutrange)(h, 200, 10); }, 1,
		  "zelo_setbitsoutputlutrange(h,200,10)\n" },
		{ "module id on a device", [&] { return FN(ft, zelo_extended)(h, 0x1319, nullptr, 0); }, 1,
		  "zelo_extended(h,0x1319,0)\n" },
		{ "property set", [&] { return FN(ft, zelo_setpropertyvalue)(h, PROP, 1.0); }, 1,
		  "zelo_extended(h,0x2042,24)\n" },
		{ "exposure read", [&] { double v = 0; return FN(ft, zelo_getexposuretime)(h, &v) && v == 0.125 ? 1 : 0; }, 1,
		  "zelo_getexposuretime(h)\n" },
		{ "missing function", [&] { int32_t b; return FN(ft, zelo_getbinning)(h, &b); }, 0, "" },
		{ "show panel", [&] { return FN(ft, zelo_showpanel)(h, nullptr, 0); }, 0, "" },
		{ "extended below 0x200", [&] { return FN(ft, zelo_extended)(h, 0x100, nullptr, 0); }, 0, "" },
	};
	for (auto &tc : cases) {
		SCOPED_TRACE(tc.what);
		EXPECT_EQ(tc.call(), tc.result);
		EXPECT_EQ(journal(), tc.journal);
	}
	auto lasterror = FN(ft, zelo_getlasterror);
	int32_t b;
	// Repeated because later rows of the table failed too, and the last error is that of the
	// latest failure.
	EXPECT_EQ(FN(ft, zelo_getbinning)(h, &b), 0);
	char text[96];
	EXPECT_EQ(lasterror(h, text, sizeof(text)), (int32_t)0x80000F03);
	EXPECT_STREQ(text, "0x80000F03: libfrontold.so: Not supported!");
	EXPECT_EQ(FN(ft, zelo_extended)(h, 0x100, nullptr, 0), 0);
	EXPECT_EQ(lasterror(h, nullptr, 0), (int32_t)0x80000801);
}

TEST_F(OldModule, AFailingOldCallAnswersTheModulesOwnError)
{
	ft.old<frontold_fail_fn>("frontold_fail")("zelo_setexposuretime", (int32_t)0x80000822);
	EXPECT_EQ(FN(ft, zelo_setexposuretime)(h, 2.0), 0);
	char text[96];
	EXPECT_EQ(FN(ft, zelo_getlasterror)(h, text, sizeof(text)), (int32_t)0x80000822);
	EXPECT_STREQ(text, "0x80000822: libfrontold.so: Value is out of range!");
}

TEST_F(OldModule, StringsOfDevicesNotOpenComeFromModelInformation)
{
	char text[32] = "";
	// SetUp opened only device 0, so there is no handle for device 1 and the index itself reaches
	// the old module.
	EXPECT_EQ(FN(ft, zelo_getmodelinfo)(1, 0x4000104, text, sizeof(text)), 1);
	EXPECT_STREQ(text, "model1");
	EXPECT_EQ(journal(), "zelo_getmodelinfo(1,0x04000104)\n");
	// String ids outside the first eight go as an extended command, which needs a handle.
	EXPECT_EQ(FN(ft, zelo_getmodelinfo)(1, 0x4000109, text, sizeof(text)), 0);
	EXPECT_EQ(FN(ft, zelo_getlasterror)(nullptr, nullptr, 0), (int32_t)0x80000801);
	EXPECT_EQ(journal(), "");
}

TEST_F(OldModule, CloseForgetsTheModuleHandle)
{
	EXPECT_EQ(FN(ft, zelo_close)(h), 1);
	EXPECT_EQ(journal(), "zelo_close(h)\n");
	// The caller's handle is still accepted after the close and the call answers 1, but the old
	// module now gets null in place of its own handle.
	EXPECT_EQ(FN(ft, zelo_setexposuretime)(h, 0.25), 1);
	EXPECT_EQ(journal(), "zelo_setexposuretime(null,0.25)\n");
}

// Stands outside the OldModule fixture, whose SetUp would already have initialised through
// zelo_init.
TEST(OldModuleInit, TheCurrentInterfaceCannotInitialiseAnOldModule)
{
	FrontTree ft;
	ft.useModule(ft.oldPath());
	ZELOAPI_INIT init {};
	init.size = sizeof(init);
	EXPECT_EQ(FN(ft, zeloapi_init)(&init), (int32_t)0x80000204);
}

// The workaround's messages on the recording module, after the open.
class Workaround : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ZELOAPI_INIT init {};
		init.size = sizeof(init);
		ASSERT_EQ(FN(ft, zeloapi_init)(&init), 1);
	}

	std::vector<frontrec_msg> after_open()
	{
		std::vector<frontrec_msg> out;
		bool opened = false;
		for (int i = 0; i < ft.recCount(); i++) {
			frontrec_msg m = ft.recAt(i);
			// Tested before the flag is set, so the first 0x2080 message is itself left out.
			if (opened)
				out.push_back(m);
			if (m.id == 0x2080)
				opened = true;
		}
		return out;
	}

	FrontTree ft;
};

double value_of(const frontrec_msg &m)
{
	double v;
	memcpy(&v, m.content, 8);
	return v;
}

TEST_F(Workaround, RunsOnlyForTheListedPairs)
{
	// The two 2XCLD rows with K17816-20C differ only by a trailing X in the board name, which is
	// enough to turn the workaround off.
	struct {
		const char *bus;
		const char *model;
		bool snap;
	} cases[] = {
		{ "AS-PHX-D24CL", "K50289-5X", true },
		{ "AS-FBD-4XCXP6-2PE8", "K50289-5", false },
		{ "AS-FBD-2XCLD-2PE8", "K17816-20C", true },
		{ "AS-FBD-1XCLD-2PE8", "K72455-01", true },
		{ "AS-FBD-2XCLD-2PE8", "K30910-22", false },
		{ "AS-FBD-2XCLD-2PE8X", "K17816-20C", false },
		{ "OHCI 1394 bus", "K77262-10B", true },
		{ "USB3", "K50289-5", false },
	};
	auto set_string = ft.rec<frontrec_set_string_fn>("frontrec_set_string");
	for (auto &tc : cases) {
		SCOPED_TRACE(std::string(tc.bus) + " / " + tc.model);
		set_string(0, 0x4000101, tc.bus);
		set_string(0, 0x4000104, tc.model);
		ft.recClear();
		ZELODEV_OPEN open {};
		open.size = sizeof(open);
		ASSERT_EQ(FN(ft, zelodev_open)(&open), 1);
		auto msgs = after_open();
		ASSERT_GE(msgs.size(), 2u);
		EXPECT_EQ(msgs[0].id, 0x1314);
		EXPECT_EQ(msgs[0].param, 0x4000101);
		EXPECT_EQ(msgs[1].id, 0x1314);
		EXPECT_EQ(msgs[1].param, 0x4000104);
		// The two string reads come for every pair, so exactly 2 messages mean no snap and more
		// than 2 mean one was made.
		EXPECT_EQ(msgs.size() > 2, tc.snap);
	}
}

TEST_F(Workaround, SnapsWithInternalTriggerAndRestoresTheSettings)
{
	auto set_string = ft.rec<frontrec_set_string_fn>("frontrec_set_string");
	auto set_value = ft.rec<frontrec_set_value_fn>("frontrec_set_value");
	set_string(0, 0x4000101, "AS-PHX-D48CL");
	set_string(0, 0x4000104, "K50289-50");
	// Only the start value 2.0 needs changing: it adds one 0x2042 before and one after the common
	// eleven messages, which makes 17 messages in all against 15 for 1.0.
	for (double trigger : { 2.0, 1.0 }) {
		SCOPED_TRACE(trigger);
		set_value(0x100110, trigger);
		ft.recClear();
		HZELO h = nullptr;
		ASSERT_EQ(FN(ft, zelo_open)(&h, 0, nullptr), 1);
		auto msgs = after_open();
		std::vector<int32_t> ids;
		for (auto &m : msgs)
			ids.push_back(m.id);
		std::vector<int32_t> expect = { 0x1314, 0x1314, 0x2041 };
		if (trigger != 1.0)
			expect.push_back(0x2042);
		for (int32_t id : { 0x2040, 0x2042, 0x131D, 0x130B, 0x1302, 0x1303, 0x132C, 0x1318, 0x132C, 0x131F, 0x2042 })
			expect.push_back(id);
		if (trigger != 1.0)
			expect.push_back(0x2042);
		expect.push_back(4091);
		// Fatal on a mismatch, since the checks below index msgs by position.
		ASSERT_EQ(ids, expect);

		// k becomes the index of the 0x2040 message: 3 after the two string reads and 0x2041, or 4
		// when the trigger had to be set first. With k = 4 the restoring 0x2042 is at k + 11 = 15.
		size_t k = 3;
		if (trigger != 1.0) {
			EXPECT_EQ(msgs[k].param, 0x100110);
			EXPECT_EQ(value_of(msgs[k]), 1.0);
			k++;
		}
		EXPECT_EQ(msgs[k + 1].param, 0x1F0110);
		EXPECT_EQ(value_of(msgs[k + 1]), 0.001);
		EXPECT_EQ(msgs[k + 4].bytes, (int32_t)(3 * sizeof(void *)));
		EXPECT_EQ(msgs[k + 6].param, 1000);
		EXPECT_EQ(msgs[k + 8].param, 10);
		EXPECT_EQ(value_of(msgs[k + 10]), 0.01);
		if (trigger != 1.0) {
			EXPECT_EQ(msgs[k + 11].param, 0x100110);
			EXPECT_EQ(value_of(msgs[k + 11]), trigger);
		}
	}
}

TEST_F(Workaround, AFailedOpenRunsNone)
{
	auto set_string = ft.rec<frontrec_set_string_fn>("frontrec_set_string");
	// This board and camera are the pair that snaps in the test above, so a missing snap here
	// comes from the failed open.
	set_string(0, 0x4000101, "AS-PHX-D48CL");
	set_string(0, 0x4000104, "K50289-50");
	ft.rec<frontrec_set_answer_fn>("frontrec_set_answer")(0x2080, (int32_t)0x82001001);
	ft.recClear();
	ZELODEV_OPEN open {};
	open.size = sizeof(open);
	EXPECT_EQ(FN(ft, zelodev_open)(&open), (int32_t)0x82001001);
	HZELO h = nullptr;
	EXPECT_EQ(FN(ft, zelo_open)(&h, 0, nullptr), 0);
	// Even the string reads 0x1314 must be missing; besides the open itself only 0x2002 may
	// appear.
	for (int i = 0; i < ft.recCount(); i++)
		EXPECT_TRUE(ft.recAt(i).id == 0x2080 || ft.recAt(i).id == 0x2002) << ft.recAt(i).id;
}

} // namespace
