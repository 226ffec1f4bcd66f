/*
 * Bits, data types, stream types and the scan-mode and exposure command
 * codes of TAVO_COMMAND: what the frame grabber is told to expect in each
 * state, and which pixel formats the view may offer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TAVOCMD.h"

namespace {

// Each row starts from a fresh command object, gets its scheme and model, then has its lambda
// applied, and the whole 32-bit word from get_streamtype is compared. In rows that set a depth the
// low byte carries it, so 14 bits ends in 0e and 16 bits in 10. The two 9-bit rows differ: model
// 105 gives a word of 0, the other model falls back to a low byte of 8.
TEST(tavocmd_stream, stream_type_words)
{
	struct stream_case
	{
		const char *what;
		int scheme, model;
		// Runs after scheme and model are set, so a row only states what differs from a newly
		// constructed object.
		std::function<void(TAVO_COMMAND &)> state;
		uint32_t word;
	} cases[] = {
		{"model 105 at 14 bits", 0, 105, [](TAVO_COMMAND &c) { c.bitsperchannel_list[0] = 14; }, 0xa0310e},
		{"model 105 at 9 bits", 0, 105, [](TAVO_COMMAND &c) { c.bitsperchannel_list[0] = 9; }, 0},
		{"model 103 colour 1x1", 0, 103,
		 [](TAVO_COMMAND &c) {
			 c.bitsperchannel_list[0] = 12;
			 c.cmdcolorsupport = 1;
		 },
		 0xa0e50c},
		{"model 103 colour 2x2", 0, 103,
		 [](TAVO_COMMAND &c) {
			 c.bitsperchannel_list[0] = 12;
			 c.cmdcolorsupport = 1;
			 // Compared with the row above, only the sensor kind and the "SMD" letter change,
			 // which moves the second-lowest byte from e5 to 31.
			 c.sensorkind = 2;
			 c.SMD.set_value('S');
		 },
		 0xa0310c},
		{"model 103 plain stream", 0, 103,
		 [](TAVO_COMMAND &c) {
			 c.bitsperchannel_list[0] = 12;
			 c.cmdcolorsupport = 1;
			 // The settings of the 1x1 row plus this flag yield the same word as the 2x2 row.
			 c.optflags17 |= OPTFLAGS17_STREAMTYPE_PLAIN;
		 },
		 0xa0310c},
		{"scheme 10 model 95, AMD unreadable", 10, 95, [](TAVO_COMMAND &) {}, 0x4048000a},
		{"scheme 10 model 95, AMD N", 10, 95,
		 [](TAVO_COMMAND &c) {
			 // A readable "AMD" of N leaves 0x40000000 out of the word; the row above, where "AMD"
			 // is unsupported, has it.
			 c.AMD.support("NT");
			 c.AMD.set_value('N');
		 },
		 0x48000a},
		{"scheme 10 other model in TDI, 12 bits", 10, 1,
		 [](TAVO_COMMAND &c) {
			 c.bitsperchannel_list[0] = 12;
			 c.AMD.support("NT");
			 c.AMD.set_value('T');
		 },
		 0x4048000c},
		{"model 99 line mode, backward FRD", 0, 99,
		 [](TAVO_COMMAND &c) {
			 c.bitsperchannel_list[0] = 16;
			 c.AMD.support("NL");
			 c.AMD.set_value('L');
			 c.FRD.support("FB");
			 c.FRD.set_value('B');
		 },
		 0x02a03110},
		{"model 99 split view, WRD unsupported", 0, 99,
		 [](TAVO_COMMAND &c) {
			 c.bitsperchannel_list[0] = 12;
			 c.AMD.support("NW");
			 c.AMD.set_value('W');
		 },
		 0x3080310c},
		{"model 99 extraction", 0, 99, [](TAVO_COMMAND &c) { c.DXO.set_value('O'); }, 0xa0a03110},
		{"model 37 colour 0x80000", 0, 37, [](TAVO_COMMAND &c) { c.cmdcolor = 0x80000; }, 0x8208},
		{"other model, two taps, 10 bits", 0, 1,
		 [](TAVO_COMMAND &c) {
			 c.bitsperchannel_list[0] = 10;
			 c.TNS.support_range(1, 2, 1, 2);
			 c.TNS.set_value(2);
		 },
		 0x24000a},
		{"other model, line output", 0, 1,
		 [](TAVO_COMMAND &c) {
			 c.bitsperchannel_list[0] = 14;
			 c.OMD.support("LP");
			 c.OMD.set_value('L');
		 },
		 0x5000000e},
		{"other model, 9 bits", 0, 1, [](TAVO_COMMAND &c) { c.bitsperchannel_list[0] = 9; }, 8},
	};
	for (const stream_case &c : cases) {
		TAVO_COMMAND cmd;
		cmd.triggerscheme = c.scheme;
		cmd.cameramodel = c.model;
		c.state(cmd);
		streamtype s = cmd.get_streamtype();
		EXPECT_EQ(c.word, (uint32_t)s.value) << c.what;
		EXPECT_EQ(0, s.digitalbinning) << c.what;
		EXPECT_EQ(0, s.binning_horz) << c.what;
	}
}

// The checks on the first object build on each other: each step leaves the earlier sources set and
// adds one that takes precedence, from the list entry through "CAI_I", "ADS" and the 16-bit flag
// with "DXO" to "RGB". Reordering them would change the expected depths.
TEST(tavocmd_stream, bits_per_channel)
{
	TAVO_COMMAND cmd;
	cmd.bitsperchannel_list[0] = 16;
	EXPECT_EQ(16, cmd.get_current_bitsperchannel());
	cmd.CAI_I.support_mode(12, 0);
	cmd.CAI_I.set_value(12);
	EXPECT_EQ(12, cmd.get_current_bitsperchannel());
	cmd.ADS.support_mode(8, 12, 0);
	cmd.ADS.set_value(8);
	EXPECT_EQ(8, cmd.get_current_bitsperchannel());
	// A stacked "ADS" counts at once.
	cmd.ADS.set_stackvalue(12);
	EXPECT_EQ(12, cmd.get_current_bitsperchannel());
	cmd.optflags21 |= OPTFLAGS21_QVTFORMAT_16BIT;
	cmd.DXO.set_value('O');
	EXPECT_EQ(16, cmd.get_current_bitsperchannel());
	cmd.RGB.support("FO");
	cmd.RGB.set_value('O');
	EXPECT_EQ(8, cmd.get_current_bitsperchannel());

	TAVO_COMMAND m;
	m.cameramodel = 108;
	// No list entry is filled here, so the depth follows the "SSP" letter: H gives 8, S gives 12.
	m.SSP.set_value('H');
	EXPECT_EQ(8, m.get_current_bitsperchannel());
	m.SSP.set_value('S');
	EXPECT_EQ(12, m.get_current_bitsperchannel());

	TAVO_COMMAND r;
	r.optflags12 |= OPTFLAGS12_BITS_BY_READOUTMODE;
	r.bitsperchannel_list[0] = 12;
	// Entries 0 and 2 hold different depths so that the result shows which one was read: "SMD" S
	// with "SPX" 2 reads 16, and "SMD" N reads 12 although "SPX" is still 2.
	r.bitsperchannel_list[2] = 16;
	r.SMD.set_value('S');
	r.SPX.set_value(2); // its camera value
	EXPECT_EQ(16, r.get_current_bitsperchannel());
	r.SMD.set_value('N');
	EXPECT_EQ(12, r.get_current_bitsperchannel());
}

TEST(tavocmd_stream, bits_and_data_types)
{
	TAVO_COMMAND m37;
	m37.cameramodel = 37;
	EXPECT_EQ(1, m37.query_support_tavobitstype(4));
	EXPECT_EQ(0, m37.query_support_tavobitstype(1));
	m37.cmdcolorsupport = 0x80000;
	EXPECT_EQ(1, m37.query_support_tavodatatype(0x400));
	EXPECT_EQ(0, m37.query_support_tavodatatype(0x1000));
	EXPECT_EQ(0, m37.query_support_tavodatatype(1));

	TAVO_COMMAND mono;
	mono.cameramodel = 1;
	EXPECT_EQ(1, mono.query_support_tavobitstype(1));
	EXPECT_EQ(0, mono.query_support_tavobitstype(4));
	mono.bitsperchannel_list[0] = 12;
	EXPECT_EQ(0, mono.query_support_tavodatatype(1));
	EXPECT_EQ(1, mono.query_support_tavodatatype(2));
	// Offering an 8-bit mode on "ADS" is enough, with no value set, to swap the offered type from
	// 2 to 1 although the list entry still says 12.
	mono.ADS.support_mode(8, 0);
	EXPECT_EQ(1, mono.query_support_tavodatatype(1));
	EXPECT_EQ(0, mono.query_support_tavodatatype(2));
	EXPECT_EQ(0, mono.query_support_tavodatatype(0x400));
	mono.cmdcolorsupport = 0x2;
	EXPECT_EQ(1, mono.query_support_tavodatatype(0x400));
	EXPECT_EQ(1, mono.query_support_tavodatatype(0x100000));
	EXPECT_EQ(0, mono.query_support_tavodatatype(0x8));

	TAVO_COMMAND m103;
	m103.cameramodel = 103;
	m103.cmdcolorsupport = 2;
	m103.SPX.support_mode(1, 2, 0);
	EXPECT_EQ(1, m103.query_support_tavodatatype(0x1000));
	EXPECT_EQ(1, m103.query_support_tavodatatype(0x400));
	EXPECT_EQ(0, m103.query_support_tavodatatype(2)); // colour: no monochrome types
}

// What a command supports decides the code as well as its current letter. For kind 12, "AMD" T
// with "SMD" N gives 14 when "SPX" has a range and 13 when it has none.
TEST(tavocmd_stream, scan_mode_code)
{
	struct scan_case
	{
		int kind;
		char amd, smd;
		bool spx, smd_a;
		int code;
	} cases[] = {
		{12, 'T', 'B', true, false, 17}, {12, 'T', 'N', true, false, 14}, {12, 'T', 'N', false, false, 13},
		{12, 'N', 'A', false, false, 16}, {12, 'N', 'N', false, false, 13}, {23, 'X', 0, false, false, 13},
		{23, 'N', 0, false, true, 4},	  {23, 'N', 0, false, false, 3},	{36, 0, 'D', false, false, 1},
		{36, 0, 'N', false, false, 3},	  {29, 0, 0, false, false, 29},
	};
	for (const scan_case &c : cases) {
		TAVO_COMMAND cmd;
		cmd.sensorkind = c.kind;
		cmd.AMD.set_value(c.amd);
		cmd.SMD.set_value(c.smd);
		if (c.spx)
			cmd.SPX.support_range(1, 4, 1, 1);
		// The flag makes A an available letter rather than the current one; for kind 23 with "AMD"
		// N this raises the code from 3 to 4.
		if (c.smd_a)
			cmd.SMD.support("NA");
		EXPECT_EQ(c.code, cmd.cmdtype_scanmode()) << c.kind << c.amd << c.smd;
	}
}

/* The grabber-made exposure gives type 10 under every trigger; otherwise the external and internal rules. */
TEST(tavocmd_stream, exposure_command_type)
{
	TAVO_COMMAND cmd;
	cmd.exposuretype_internal = 22;
	cmd.exposuretype_external = 5;
	// Internal type 22 is translated to command type 3, while the external type 5 is returned
	// unchanged further down.
	EXPECT_EQ(3, cmd.cmdtype_exposuretime());
	cmd.set_grabber_pulse_exposure(1);
	EXPECT_EQ(10, cmd.cmdtype_exposuretime());
	cmd.triggerscheme = 3; // external: internal only with "AMD" 'I'
	EXPECT_EQ(10, cmd.cmdtype_exposuretime());
	cmd.set_grabber_pulse_exposure(0);
	EXPECT_EQ(5, cmd.cmdtype_exposuretime());
	cmd.exposuretype_external = 1; // no external type: the internal rules
	EXPECT_EQ(3, cmd.cmdtype_exposuretime());
	// The trigger period stands for the exposure while either bit of the pair is set.
	cmd.set_reread_trigger_interval(1);
	EXPECT_EQ(1, cmd.is_fixed_exposure());
	EXPECT_EQ(0, cmd.is_alternatetrigger());
}

} // namespace
