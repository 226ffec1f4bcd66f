// The simulated cameras' setting words the configurator's tests run
// against: the EEPROM commands of a serial camera in and out of its adjust
// mode, the register window of a register camera with its unlock word, and
// the state file that carries a change to the next process.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "apitree.h"
#include "camsim.h"
#include "eepromcam.h"
#include "sswregs.h"

namespace {

std::string statefile(zelotest::ApiTree &tree)
{
	return tree.root() + "/words.state";
}

TEST(EepromCamera, AdjustModeGatesTheWords)
{
	zelotest::ApiTree tree("eepromcam");
	camsim *inner = new camsim;
	inner->set_model("K30910-22C");
	eepromcam cam(inner);
	cam.set_adjust("!ADJOP", "OK", "!ADJEN", "!ADJCL");
	ASSERT_TRUE(cam.words().load("00fc:0800,00fe:ffff", statefile(tree)));

	struct {
		const char *text, *reply;
	} steps[] = {
		{ "!EPR 0x00fc\r", "E1\r" },
		{ "!ADJEN\r", "E1\r" },
		{ "!ADJOP\r", "OK\r" },
		{ "!ADJEN\r", "!ADJEN\r" },
		{ "!EPR 0x00fc\r", "!EPR 0x00fc 0800\r" },
		{ "!EPR 0x00f8\r", "!EPR 0x00f8 0000\r" },
		{ "!EPW 0x00fc,0xc800\r", "!EPW 0x00fc,0xc800\r" },
		{ "!EPR 0x00fc\r", "!EPR 0x00fc C800\r" },
		{ "!EPR 0x00fc,1\r", "E2\r" },
		{ "!EPW 0x00fc\r", "E2\r" },
		{ "!EPR 0xfffff\r", "E2\r" },
		{ "?CAI T\r", "CAI T K30910-22C\r" },
		{ "!ADJCL\r", "!ADJCL\r" },
		{ "!EPW 0x00fc,0x0000\r", "E1\r" },
	};
	for (const auto &s : steps)
		EXPECT_EQ(s.reply, cam.answer(s.text)) << s.text;
	EXPECT_EQ(0xC800, cam.words().get(0x00FC));

	// The next camera on the same state file keeps the change.
	eepromcam again;
	ASSERT_TRUE(again.words().load("00fc:0800", statefile(tree)));
	EXPECT_EQ(0xC800, again.words().get(0x00FC));
	EXPECT_EQ(0xFFFF, again.words().get(0x00FE));

	// A word the camera refuses to change answers a write with silence.
	again.set_adjust("!ADJOP", "OK", "!ADJEN", "!ADJCL");
	again.words().set_readonly(0x00FC);
	again.answer("!ADJOP\r");
	again.answer("!ADJEN\r");
	EXPECT_EQ("", again.answer("!EPW 0x00fc,0x0000\r"));
	EXPECT_EQ(0xC800, again.words().get(0x00FC));
	EXPECT_EQ("", again.answer("?CAI T\r"));
}

TEST(RegisterWords, UnlockWordGatesWrites)
{
	zelotest::ApiTree tree("sswregs");
	sswregs regs;
	ASSERT_TRUE(regs.load("10fc:0800,10fe:00ff,e0c0:0400", statefile(tree), true, 0x4E5A7C31, "K17816-20CU"));
	const uint64_t window = 0xFFFFFE000000ull;
	uint32_t v = 0;
	ASSERT_EQ(1, regs.read(window | 0x10FC, &v, 4));
	EXPECT_EQ(0x080000FFu, v);
	ASSERT_EQ(1, regs.read(window | 0xE0C0, &v, 4));
	EXPECT_EQ(0x04000000u, v);

	uint32_t w = 0xC8001234;
	EXPECT_EQ((int32_t)0x83002000u, regs.write(window | 0x10FC, &w, 4));
	uint32_t wrong = 0x4E5A7C30;
	EXPECT_EQ((int32_t)0x83002000u, regs.write(window, &wrong, 4));
	EXPECT_FALSE(regs.is_unlocked());
	uint32_t unlock = 0x4E5A7C31;
	EXPECT_EQ(1, regs.write(window, &unlock, 4));
	EXPECT_EQ(1, regs.write(window | 0x10FC, &w, 4));
	// Only the value word changes; the visibility is the camera's.
	ASSERT_EQ(1, regs.read(window | 0x10FC, &v, 4));
	EXPECT_EQ(0xC80000FFu, v);
	EXPECT_EQ((int32_t)0x80000841u, regs.read(window | 0x10FC, &v, 2));

	char text[256];
	ASSERT_EQ(1, regs.read(0xFFFFF2002010ull, text, sizeof(text)));
	EXPECT_STREQ("K17816-20CU", text);
	EXPECT_FALSE(regs.handles(0xFFFFF2002010ull, 257));
	EXPECT_FALSE(regs.handles(0xFFFFF2000000ull, 4));
	EXPECT_FALSE(regs.handles(0xEE0010FCull, 4));

	sswregs again;
	ASSERT_TRUE(again.load("10fc:0000", statefile(tree), false, 0, ""));
	ASSERT_EQ(1, again.read(window | 0x10FC, &v, 4));
	EXPECT_EQ(0xC80000FFu, v);
	// Without an unlock word no write is ever taken.
	EXPECT_EQ((int32_t)0x83002000u, again.write(window, &unlock, 4));
}

TEST(RegisterWords, FireBirdWindowsAndFilledModelText)
{
	sswregs regs;
	ASSERT_TRUE(regs.load("10fc:0800,10fe:00ff", "", true, 7, "K17816-20CU", true, 'x'));
	EXPECT_FALSE(regs.handles(0xFFFFFE0010FCull, 4));
	uint32_t v = 0;
	ASSERT_EQ(1, regs.read(0xEE0010FCull, &v, 4));
	EXPECT_EQ(0x080000FFu, v);
	char text[256];
	ASSERT_EQ(1, regs.read(0xE2002010ull, text, sizeof(text)));
	// Each word byte-swapped, as that board delivers it; the fill runs to
	// the end without a terminator.
	EXPECT_EQ(0, memcmp(text, "871K2-61xUC0", 12));
	EXPECT_EQ('x', text[255]);
}

} // namespace
