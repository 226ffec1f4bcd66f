// The simulated IIDC2 camera on its own: description files, the camera's
// rules on writes, selectors banking their registers, command completion,
// faults, the transfer log, footers and concurrent transfers.
#include "iidc2sim.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <thread>

namespace {

// Camera base for absolute addresses. A relative transfer adds the low 32 bits of its address to
// the base, so relative 0x40060 and BASE + 0x40060 are the same word.
const uint64_t BASE = 0xFFFFF2000000ull;

// Flags 1 makes the address absolute and 0 makes it relative. The start pattern keeps a read that
// answers 1 but fills nothing from passing for a zero.
uint32_t rd(iidc2sim &s, uint64_t a, uint32_t flags = 1)
{
	uint32_t v = 0xDEADBEEF;
	EXPECT_EQ(s.read(a, &v, 4, flags), 1) << std::hex << a;
	return v;
}

// Hands the answer back unchecked, since many cases here expect a refusal: 1 is success, a
// negative code says why the camera refused.
int32_t wr(iidc2sim &s, uint64_t a, uint32_t v, uint32_t flags = 1)
{
	return s.write(a, &v, 4, flags);
}

TEST(Iidc2Sim, EveryCameraFileLoads)
{
	for (const char *f : { "k30910-52u.cam", "k66471-20c.cam", "k90584-confocal.cam" }) {
		iidc2sim s;
		std::string error;
		EXPECT_TRUE(s.load(std::string(IIDC2SIM_CAMERAS) + "/" + f, &error)) << error;
	}
}

TEST(Iidc2Sim, DescriptionErrorsNameTheLine)
{
	struct row {
		const char *text;
		const char *error;
	} rows[] = {
		{ "register NO SUCH THING\n", "description:1: no register NO SUCH THING" },
		{ "register GAIN\nrange 0 x10\n", "description:2: not a number: x10" },
		{ "register GAIN\nregister GAIN\n", "description:2: register twice: GAIN" },
		{ "\nvalue 3\n", "description:2: unknown key value" },
		{ "register GAIN\nfrobnicate\n", "description:2: unknown register key frobnicate" },
		{ "register GAIN\nbank 1 value 3\n", "description:1: GAIN has no selector" },
		// DEVICE VENDOR NAME's text runs into DEVICE MODEL NAME's block.
		{ "register DEVICE VENDOR NAME\ncount 64\nregister DEVICE MODEL NAME\ncount 4\n", "overlaps" },
	};
	for (const row &r : rows) {
		iidc2sim s;
		std::string error;
		EXPECT_FALSE(s.load_text(r.text, &error)) << r.text;
		EXPECT_NE(error.find(r.error), std::string::npos) << error;
	}
	iidc2sim s;
	std::string error;
	EXPECT_FALSE(s.load("/nonexistent/camera.cam", &error));
	EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(Iidc2Sim, RegistersSitWhereTheDirectorySays)
{
	iidc2sim s;
	ASSERT_TRUE(s.load_text("register GAIN\nscale 1 10\nrange 0 480\nvalue 7\n"
				"register CONFIGRATION STATUS\nvalue 3\n"));
	// Relative addresses take the base and the low 32 bits.
	// A vendor directory: the main directory runs to category 31.
	EXPECT_EQ(rd(s, 8, 0), 32u);
	// The directory starts at 32 and holds one word per category, so category 4 sits at 32 + 16 =
	// 48 and points to 4 * 0x10000.
	EXPECT_EQ(rd(s, 32 + 4 * 4, 0), 0x40000u);
	// The upper half of this address is dropped, which leaves 0x4007C: GAIN at 0x40060 plus 28,
	// its value word.
	EXPECT_EQ(rd(s, 0xFFFF000000040000ull + 0x60 + 28, 0), 7u);
	EXPECT_EQ(s.address_of("GAIN"), BASE + 0x40060);
	const uint32_t gain = rd(s, BASE + 0x40060);
	// The inquiry word is 0xC3300000 in all: four single bits in the top byte and 0x30 in the byte
	// below it.
	EXPECT_EQ(gain, 0x80000000u | 0x01000000u | 0x02000000u | 0x40000000u | (0x30u << 16));
	// Category 39 through the vendor directory reached by the value word of
	// EXPANDED VENDOR UNIQUE OFFSET.
	const uint32_t v31 = rd(s, 32 + 4 * 31, 0);
	// Category 31's block leads to the vendor directory. Its entries begin 16 bytes in and start
	// at category 32, so category 39 is seven words further, at x + 44.
	const uint32_t x = rd(s, v31 + 0x2C, 0);
	EXPECT_EQ(rd(s, x + 16 + 4 * (39 - 32), 0), 39u * 0x10000);
	// CONFIGRATION STATUS keeps its value at +16, where GAIN has its own at +28.
	EXPECT_EQ(rd(s, 39 * 0x10000 + 0x60 + 16, 0), 3u);
	// Nothing else: zeros, and writes there are refused.
	EXPECT_EQ(rd(s, BASE + 0x500000), 0u);
	EXPECT_EQ(wr(s, BASE + 0x500000, 1), (int32_t)0x80000841);
}

TEST(Iidc2Sim, CameraRulesOnWrites)
{
	iidc2sim s;
	// Only GAIN has a default here and only EXPOSURE TIME has the control switch; the CONTROL rows
	// below depend on both.
	ASSERT_TRUE(s.load_text("register GAIN\nrange 0 480\nvalue 7\ndefault 20\n"
				"register TEST PATTERN\nvalues 0 16\n"
				"register TEMPERATURE READING\nrange -500 500\nreadonly\n"
				"register IMAGE SIZE\nrectinq 0 4 4 4 2048 1 4 4 4 1024\nrect 0 2048 0 1024\n"
				"register EXPOSURE TIME\nrange 1 100\ncontrol 1\n"));
	const uint64_t gain = s.address_of("GAIN"), pattern = s.address_of("TEST PATTERN"),
		       temp = s.address_of("TEMPERATURE READING"), rect = s.address_of("IMAGE SIZE"),
		       exposure = s.address_of("EXPOSURE TIME");
	// The rows run in order on one camera, so each starts from what the accepted writes before it
	// left. With the full width of 2048 an offset of 8 would end at 2056 and is refused; once the
	// width is 1024 the same offset ends at 1032 and is accepted. Moving a row can therefore
	// change its answer.
	struct row {
		const char *what;
		uint64_t address;
		uint32_t value;
		int32_t answer;
	} rows[] = {
		{ "raw value in range", gain + 28, 480, 1 },
		{ "raw value past the maximum", gain + 28, 481, (int32_t)0x83002000 },
		{ "range words are the camera's", gain + 24, 1000, (int32_t)0x83002000 },
		{ "listed enum value", pattern + 28, 16, 1 },
		{ "unlisted enum value", pattern + 28, 17, (int32_t)0x83002000 },
		{ "enum word past 127", pattern + 28, 0xFFFFFFFF, 1 },
		{ "read-only register", temp + 28, 1, (int32_t)0x83002000 },
		{ "width past the sensor", rect + 56, 4096, (int32_t)0x83002000 },
		{ "offset leaving the sensor", rect + 52, 8, (int32_t)0x83002000 },
		{ "narrower first", rect + 56, 1024, 1 },
		{ "then the offset", rect + 52, 8, 1 },
		{ "CONTROL switch without the switch", gain + 8, 1, (int32_t)0x83002000 },
		{ "CONTROL switch", exposure + 8, 0, 1 },
		{ "CONTROL 4 without a default", exposure + 8, 4, (int32_t)0x83002000 },
		{ "CONTROL 4 resets to the default", gain + 8, 4, 1 },
	};
	for (const row &r : rows)
		EXPECT_EQ(wr(s, r.address, r.value), r.answer) << r.what;
	// The first row raised the gain from 7 to 480, and CONTROL 4 then put back the default 20, so
	// neither the start value nor a refused write can give this result.
	EXPECT_EQ(rd(s, gain + 28), 20u);
	// The refused CONTROL 4 left the 0 of the row before it in place.
	EXPECT_EQ(rd(s, exposure + 8), 0u);
	// A write must lie in one block.
	uint32_t two[2] = { 1, 2 };
	// Eight bytes from GAIN+28 run to GAIN+36, past the end of the register's block, so the whole
	// write is refused.
	EXPECT_EQ(s.write(gain + 28, two, 8, 1), (int32_t)0x80000841);
	// A block read spans registers and gaps.
	std::vector<uint32_t> big(64);
	EXPECT_EQ(s.read(gain, big.data(), 256, 1), 1);
}

TEST(Iidc2Sim, SelectorsBankTheirRegisters)
{
	iidc2sim s;
	ASSERT_TRUE(s.load(std::string(IIDC2SIM_CAMERAS) + "/k90584-confocal.cam"));
	// These addresses are taken once and stay the same for all four units; the selector alone
	// decides which bank they reach.
	const uint64_t sel = s.address_of("SUBUNIT SELECTOR") + 28, power = s.address_of("LASERPOWER") + 28;
	const uint64_t text = s.address_of("DEVICE MODEL NAME SUBUNIT") + 16;
	for (uint32_t unit = 0; unit < 4; unit++) {
		ASSERT_EQ(wr(s, sel, unit), 1);
		EXPECT_EQ(rd(s, power), 100 * (unit + 1));
		// One byte more than is read, all zero, so a text that fills the 16 bytes still ends.
		char name[17] = {};
		ASSERT_EQ(s.read(text, name, 16, 0x91000001), 1);
		EXPECT_EQ(std::string(name), std::string("UNIT-") + (char)('A' + unit));
	}
	// A write reaches only the selected bank.
	ASSERT_EQ(wr(s, sel, 1), 1);
	ASSERT_EQ(wr(s, power, 555), 1);
	ASSERT_EQ(wr(s, sel, 2), 1);
	// Unit 2 still has its first value, 100 * 3, after the 555 went to unit 1.
	EXPECT_EQ(rd(s, power), 300u);
	uint32_t v = 0;
	// Names bank 1 directly while the selector stands at 2, so a bank can be checked without
	// moving the selector.
	EXPECT_TRUE(s.get_value("LASERPOWER", v, 1));
	EXPECT_EQ(v, 555u);
}

TEST(Iidc2Sim, CommandsCompleteAfterReadsTimeOrNever)
{
	// One write, then the answers expected from successive reads. Without a completion rule the
	// register is already 0 at the first read; "reads 2" shows the written value twice before
	// that. `result` replaces the final 0, and `pending` replaces the written value while the
	// command runs, so 24 reads as 8 and then 0.
	struct row {
		const char *complete;
		uint32_t written;
		std::vector<uint32_t> reads;
	} rows[] = {
		{ "", 8, { 0, 0 } },
		{ "complete reads 2", 8, { 8, 8, 0, 0 } },
		{ "complete reads 1\nresult 16", 16, { 16, 16, 16 } },
		{ "complete never", 24, { 24, 24, 24, 24 } },
		{ "complete reads 1\npending 8", 24, { 8, 0 } },
	};
	for (const row &r : rows) {
		iidc2sim s;
		ASSERT_TRUE(s.load_text(std::string("register BGS CONTROL\nvalues 0 8 16 24\n") + r.complete + "\n"));
		const uint64_t a = s.address_of("BGS CONTROL") + 28;
		ASSERT_EQ(wr(s, a, r.written), 1);
		for (size_t i = 0; i < r.reads.size(); i++)
			EXPECT_EQ(rd(s, a), r.reads[i]) << r.complete << " read " << i;
	}
	// Apply registers show 8 while the apply is pending.
	iidc2sim s;
	ASSERT_TRUE(s.load_text("register APPLY IMAGE FORMAT\nvalues 0 1 8\nvalue 8\ncomplete reads 1\n"));
	const uint64_t a = s.address_of("APPLY IMAGE FORMAT") + 28;
	// This 8 comes from the description's value key. After the write of 1 the register shows 8 for
	// one read and then 0; the 1 itself is never read back.
	EXPECT_EQ(rd(s, a), 8u);
	ASSERT_EQ(wr(s, a, 1), 1);
	EXPECT_EQ(rd(s, a), 8u);
	EXPECT_EQ(rd(s, a), 0u);
	// Time: a register that completes 1 ms after the write is still
	// pending right after it and done once the time has passed.
	ASSERT_TRUE(s.load_text("register SOFTWARE TRIGGER\nvalues 0 8\ncomplete ms 1\n"));
	const uint64_t t = s.address_of("SOFTWARE TRIGGER") + 28;
	ASSERT_EQ(wr(s, t, 8), 1);
	uint32_t v = 8;
	// v starts at 8 so that the loop reads at least once. It leaves at the first other answer,
	// which must be 0.
	while (v == 8)
		v = rd(s, t);
	EXPECT_EQ(v, 0u);
}

TEST(Iidc2Sim, FaultsSkipCountAndDirection)
{
	iidc2sim s;
	ASSERT_TRUE(s.load_text("register GAIN\nvalue 1\nfault w 0x83001003 at 28 count 1\n"));
	const uint64_t gain = s.address_of("GAIN");
	// The described fault hits one write only, so the same write goes through when repeated.
	EXPECT_EQ(wr(s, gain + 28, 2), (int32_t)0x83001003);
	EXPECT_EQ(wr(s, gain + 28, 2), 1);
	// The last two arguments are the count and then the number of transfers to let pass. The first
	// read of the word succeeds, the next two fail and the fourth succeeds again; the read of the
	// inquiry word in between does not count.
	s.add_fault(gain + 28, 'r', (int32_t)0x80000841, 2, 1);
	EXPECT_EQ(rd(s, gain + 28), 2u);
	uint32_t v;
	EXPECT_EQ(s.read(gain, &v, 4, 1), 1) << "the inquiry word is outside the fault";
	EXPECT_EQ(s.read(gain + 28, &v, 4, 1), (int32_t)0x80000841);
	EXPECT_EQ(s.read(gain + 24, &v, 8, 1), (int32_t)0x80000841) << "a block touching the word";
	EXPECT_EQ(rd(s, gain + 28), 2u);
	// Offset -1 covers the whole register, so even the inquiry word, which the fault at +28
	// spared, now fails.
	ASSERT_TRUE(s.add_fault("GAIN", -1, 'r', (int32_t)0x83002000));
	EXPECT_EQ(s.read(gain, &v, 4, 1), (int32_t)0x83002000);
	s.clear_faults();
	EXPECT_EQ(s.read(gain, &v, 4, 1), 1);
}

TEST(Iidc2Sim, TransferLogNamesRegisterAndField)
{
	iidc2sim s;
	ASSERT_TRUE(s.load_text("register GAIN\nvalues 1\nrange 0 10\n"));
	// Loading comes before this, so the expected list starts with the first transfer below.
	s.clear_log();
	uint32_t v, w = 9;
	s.read(8, &v, 4, 0);
	wr(s, s.address_of("GAIN") + 28, 5);
	s.write(s.address_of("GAIN") + 28, &w, 4, 1, 15000);
	// 50 is past the maximum of 10. The refused write is logged all the same, with its answer
	// after the exclamation mark.
	wr(s, s.address_of("GAIN") + 28, 50);
	// No register lies here, so the log gives the bare address instead of a name and offset.
	s.read(0x1000090, &v, 4, 0x91000001);
	const std::vector<std::string> expected = {
		"r DIRECTORY+8 4",
		"w GAIN+28 4 =0x5 f1",
		"w GAIN+28 4 =0x9 t15000 f1",
		"w GAIN+28 4 =0x32 f1 !83002000",
		"r 0x1000090 4 f91000001",
	};
	EXPECT_EQ(s.get_logtext(), expected);
}

TEST(Iidc2Sim, FootersFollowTheFormatAndTheResets)
{
	iidc2sim s;
	ASSERT_TRUE(s.load_text("footer.usperframe 4660\nfooter.attribute 9\n"
				"register FOOTER FORMAT\nvalues 0 127\n"
				"register FOOTER RESET ALL\nimplemented 3\n"
				"register CAMERA STAMP\nvalue 0x0102\n"));
	uint8_t f[32];
	s.make_footer(f, sizeof(f));
	s.make_footer(f, sizeof(f));
	// The second footer, with numbers stored high byte first: time 4660 = 0x1234 in bytes 8 to 11,
	// frame 1 in bytes 12 and 13, the camera stamp 0x0102 in bytes 14 and 15, and the attribute 9
	// in byte 27. The first footer had time 0 and frame 0.
	const uint8_t second[28] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9 };
	EXPECT_EQ(memcmp(f, second, sizeof(second)), 0);
	// Resetting the frame counter alone keeps the time running.
	ASSERT_EQ(wr(s, s.address_of("FOOTER RESET ALL") + 16, 2), 1);
	s.make_footer(f, sizeof(f));
	// Two frame periods have passed: 2 * 4660 = 9320 = 0x2468, of which this is the low byte.
	EXPECT_EQ(f[11], 0x68);
	EXPECT_EQ(f[13], 0);
	// The line footer: the frame stamp little-endian at 4.
	ASSERT_EQ(wr(s, s.address_of("FOOTER FORMAT") + 28, 127), 1);
	s.make_footer(f, 8);
	// The footer before this one was frame 0 after the reset, so this is frame 1, now with its low
	// byte first.
	EXPECT_EQ(f[4], 1);
	EXPECT_EQ(f[5], 0);
}

TEST(Iidc2Sim, ConcurrentTransfersStayWhole)
{
	// The camera serialises transfers, not sequences of them: each thread
	// keeps to a register of its own.
	iidc2sim s;
	ASSERT_TRUE(s.load(std::string(IIDC2SIM_CAMERAS) + "/k30910-52u.cam"));
	const uint64_t gain = s.address_of("GAIN") + 28, black = s.address_of("BLACK LEVEL") + 28;
	// Each write is read back at once by the thread that made it. The two threads use separate
	// values, 100 to 199 and 0 to 99, so a value that strayed between the registers would be
	// noticed.
	auto worker = [&](uint64_t a, uint32_t base) {
		for (uint32_t i = 0; i < 2000; i++) {
			EXPECT_EQ(wr(s, a, base + i % 100), 1);
			const uint32_t v = rd(s, a);
			EXPECT_EQ(v, base + i % 100);
		}
	};
	std::thread one(worker, gain, 100), two(worker, black, 0);
	one.join();
	two.join();
	// Two threads with 2000 rounds of one write and one read give 8000 transfers; a lost log entry
	// would show here.
	EXPECT_EQ(s.get_log().size(), 8000u);
}

} // namespace
