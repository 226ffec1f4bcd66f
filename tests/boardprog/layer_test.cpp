// boardprog's board access layer in process over the Phoenix stand-in:
// enumeration, the board texts, the design queries and the design table,
// programming outside the dialogue, the camera queries and the connection
// status. The clock is the test build's: sleeping advances it.
#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "MyPhoenix.h"
#include "MyUpdate.h"
#include "boardprog_testos.h"
#include "boardset.h"
#include "pcieinfo_cases.h"
#include "phxsim.h"

using namespace boardprogtest;

namespace {

// Checks the board layer in MyPhoenix and MyUpdate against a simulated library: a test describes
// boards as text, loads and enumerates them, then compares texts, designs, programming results and
// camera data with expected values. The fixture puts the simulator and the test clock back to a
// known state before a test and terminates the layer after it. Simulator and layer state are
// global to the process, so tests that go through several boards call MyPhoenix::terminate()
// before loading the next one. Programming is judged from the simulator's call log, camera queries
// by waiting until their thread has ended.
class Layer : public ::testing::Test
{
protected:
	void SetUp() override
	{
		phxsim_reset();
		phxsim_clear_faults();
		phxsim_program_clock(1);
		boardprog_testos::reset();
	}
	// Terminating comes first, so the layer gives up its boards while the simulator still has the
	// programming clock switched on.
	void TearDown() override
	{
		MyPhoenix::terminate();
		phxsim_program_clock(0);
	}

	// Loads `boards` and enumerates; the number of records.
	int open(const std::string &boards)
	{
		// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
		// cannot be used in a function returning int. A board text that fails to load is reported
		// with its content, and enumeration still runs.
		EXPECT_EQ(phxsim_load_text(boards.c_str(), ""), 1) << boards;
		return MyPhoenix::initialize();
	}

	// Counts the recorded library calls named "Action", the call the programming tests look for.
	// The log belongs to the simulator, so the count covers what was recorded there, whichever
	// board it came from.
	int programs()
	{
		int n = 0;
		for (int i = 0; i < phxsim_call_count(); i++) {
			phxsim_call c;
			if (phxsim_get_call(i, &c) && strcmp(c.function, "Action") == 0)
				n++;
		}
		return n;
	}

	// The value of the last "Action" call, or 0 when there was none. It is one higher than the
	// design index: update_board(1) is seen here as 2, so 0 cannot be mistaken for the first
	// design.
	uint32_t last_program_design()
	{
		uint32_t design = 0;
		for (int i = 0; i < phxsim_call_count(); i++) {
			phxsim_call c;
			if (phxsim_get_call(i, &c) && strcmp(c.function, "Action") == 0)
				design = c.value;
		}
		return design;
	}

	// Waits (real time, bounded: a fault ends as a failure) until the
	// camera query of `phx` has ended.
	static bool query_ended(MyPhoenix *phx)
	{
		// The limit uses the steady clock because the query runs on a thread of its own, and a
		// wait on the test clock would not give that thread real time to finish.
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (phx->is_querying_cameramodel()) {
			if (std::chrono::steady_clock::now() > until)
				return false;
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return true;
	}
};

} // namespace

// An open.status line applies to the channel above it. Board 1 keeps channels 1, 3 and 8, board 2
// loses everything with its first channel, and board 3 adds one record: 3 + 0 + 1 = 4.
TEST_F(Layer, EnumerationSkipsChannelsThatDoNotOpen)
{
	fbd a = board_of(1);
	a.channels = "channel 1\nchannel 2\nopen.status -5\nchannel 3\nchannel 8\n";
	fbd b = board_of(2);
	b.channels = "channel 1\nopen.status -5\nchannel 2\n";
	fbd c = board_of(3);
	EXPECT_EQ(open(a.text() + b.text() + c.text()), 4);
	EXPECT_NE(MyPhoenix::from_index(0, 0), nullptr);
	EXPECT_EQ(MyPhoenix::from_index(0, 1), nullptr);
	EXPECT_NE(MyPhoenix::from_index(0, 2), nullptr);
	// The second index is the channel number less one, not a position among the opened channels:
	// channel 8 is found at 7 although only three channels opened.
	EXPECT_NE(MyPhoenix::from_index(0, 7), nullptr);
	// Board 2 without its first channel is not there, its second neither.
	EXPECT_EQ(MyPhoenix::from_index(1, 0), nullptr);
	EXPECT_EQ(MyPhoenix::from_index(1, 1), nullptr);
	EXPECT_NE(MyPhoenix::from_index(2, 0), nullptr);
	// The board index keeps the gap left by board 2, so the third board is still 2 and not 1.
	EXPECT_EQ(MyPhoenix::from_index(2, 0)->boardindex(), 2);
	// The channels that failed were destroyed: only the records' handles stay.
	EXPECT_EQ(phxsim_handle_count(), 4);
	MyPhoenix::terminate();
	EXPECT_EQ(phxsim_handle_count(), 0);
}

// Each row sets the variant, the revisions, the link word and the info word, and names the bus
// text they must give. Link word 0x13 reads "PCIe3 x8" in the 3PE8 row, yet "PCIe2 x4" for a 3PE4
// with hardware revision 0x0A0100, so the word is not used for every board.
TEST_F(Layer, BusTexts)
{
	const struct {
		const char *variant;
		uint32_t revsw;
		uint32_t revhw;
		uint32_t pcie;
		uint32_t info;
		bool pciefails;
		const char *bus;
	} cases[] = {
		{ "2PE8", 0x0645FF, 0x020500, 0x13, 0x400, false, "PCIe2 x8" },
		{ "2PE4", 0x064500, 0x020500, 0x13, 0x400, false, "PCIe2 x4" },
		{ "3PE8", 0x070600, 0x020500, 0x13, 0x400, false, "PCIe3 x8" },
		{ "3PE4", 0x070600, 0x020500, 0x0D, 0x400, false, "PCIe x4" },
		{ "3PE4", 0x070600, 0x0A0100, 0x13, 0x400, false, "PCIe2 x4" },
		{ "2PE8", 0x070600, 0x020500, 0x13, 0x400, true, "PCIe2 x8" },
		{ "2PE4", 0x070600, 0x020500, 0x00, 0x400, false, "PCIe?" },
		{ "PE1", 0x070600, 0x020500, 0, 0x400, false, "PCIe x1" },
		{ "PE4H", 0x070600, 0x020500, 0, 0x400, false, "PCIe x4" },
		{ "PCI64", 0x070600, 0x020500, 0, 0x20 | 0x1 | 0x8, false, "64 bit PCI (3.3V) @ 66 MHz" },
		{ "PCI32", 0x070600, 0x020500, 0, 0, false, "32 bit PCI (5V) @ 33 MHz" },
		{ nullptr, 0, 0, 0, 0, false, nullptr },
	};
	// The row with a null variant ends the table.
	for (int i = 0; cases[i].variant; i++) {
		SCOPED_TRACE(std::string(cases[i].variant) + " " + cases[i].bus);
		fbd b = board_of(1);
		b.variant = cases[i].variant;
		b.revsw = cases[i].revsw;
		b.revhw = cases[i].revhw;
		b.pcie = cases[i].pcie;
		b.info = cases[i].info;
		ASSERT_EQ(phxsim_load_text(b.text().c_str(), ""), 1);
		// The fault is set after loading and before initialize(), so that it hits the read of the
		// link word made for this board. The expected "PCIe2 x8" then follows the variant 2PE8,
		// not the word 0x13.
		if (cases[i].pciefails)
			phxsim_fault(1, 1, PHXSIM_FAULT_GET, PHX_PCIE_INFO, PHX_ERROR_BAD_PARAM, -1);
		ASSERT_EQ(MyPhoenix::initialize(), 1);
		EXPECT_STREQ(MyPhoenix::from_index(0, 0)->pcbusinfo(), cases[i].bus);
		MyPhoenix::terminate();
		// Without this the failing read would carry over into the rows that follow.
		phxsim_clear_faults();
	}
}

// The link word of a board whose library reads it out: each raw word reads
// as the text of its generation and width fields.
TEST_F(Layer, BusTextOfEachLinkWord)
{
	for (int i = 0; pcieinfo_cases[i].text; i++) {
		const pcieinfo_case &c = pcieinfo_cases[i];
		SCOPED_TRACE(testing::Message() << "0x" << std::hex << c.word);
		fbd b = board_of(1);
		// 3PE8 is a variant whose text follows the link word, as its row in BusTexts shows.
		b.variant = "3PE8";
		b.pcie = c.word;
		ASSERT_EQ(phxsim_load_text(b.text().c_str(), ""), 1);
		ASSERT_EQ(MyPhoenix::initialize(), 1);
		EXPECT_STREQ(MyPhoenix::from_index(0, 0)->pcbusinfo(), c.text);
		MyPhoenix::terminate();
	}
}

// Revision words are shown as three hexadecimal bytes, the first without a leading zero and the
// others with two digits: 0x0A0B0C gives "a.0b.0c" and 0x020600 gives "2.06.00".
TEST_F(Layer, RevisionsAndNames)
{
	fbd b = board_of(1);
	b.revhw = 0x0A0B0C;
	b.revsw = 0x070605;
	b.revfwlib = 0x020600;
	b.channels = "channel 1\nport /dev/ttyPHX0\n";
	ASSERT_EQ(open(b.text()), 1);
	MyPhoenix *phx = MyPhoenix::from_index(0, 0);
	EXPECT_STREQ(phx->boardhwrev(), "a.0b.0c");
	EXPECT_STREQ(phx->boardswrev(), "7.06.05");
	EXPECT_STREQ(phx->libfwrev(), "2.06.00");
	EXPECT_STREQ(phx->boardmodel(), "AS-FBD-4XCXP6-2PE8");
	EXPECT_STREQ(phx->boardname(), "FireBird");
	EXPECT_STREQ(phx->camerainterface(), "CoaXPress");
	EXPECT_TRUE(phx->is_camera_coaxpress());
	EXPECT_FALSE(phx->is_camera_cameralink());
	EXPECT_TRUE(phx->is_firmware_update_required());
	EXPECT_STREQ(phx->boarddesign(), "4xCXP6: 1 Camera");
	ASSERT_EQ(phx->get_numberof_fwdesign(), 2);
	EXPECT_STREQ(phx->get_fwdesign(1), "4xCXP6: 2 Camera");
	// An index outside the design list, on either side, gives null instead of a text.
	EXPECT_EQ(phx->get_fwdesign(8), nullptr);
	EXPECT_EQ(phx->get_fwdesign(-1), nullptr);
	EXPECT_EQ(phx->max_numberof_connectors(), 4);
	EXPECT_TRUE(phx->is_firmware_updateable());
}

TEST_F(Layer, FlashRevisionWord)
{
	fbd b = board_of(1);
	// The channel text is emptied so that the revfwflash line can stand among the board's own
	// lines, ahead of the channel line added by hand.
	b.channels = "";
	ASSERT_EQ(open(b.text() + "revfwflash 0x01020F\nchannel 1\n"), 1);
	EXPECT_STREQ(MyPhoenix::from_index(0, 0)->flashfwrev(), "1.02.0f");
}

// A board without a design list can still be programmed: setup_fwdesign() makes one entry that has
// no name, and updating entry 0 sends the value 1, which is index 0 plus one.
TEST_F(Layer, PhoenixBoardHasNoDesigns)
{
	fbd b = board_of(1);
	b.model = "AS-PHX-D24CL-PE1";
	b.name = "Phoenix";
	b.interface = "Camera Link";
	b.channels = "channel 1\nport /dev/ttyPHX0\n";
	ASSERT_EQ(open(b.text()), 1);
	MyPhoenix *phx = MyPhoenix::from_index(0, 0);
	EXPECT_EQ(phx->get_numberof_fwdesign(), 0);
	EXPECT_EQ(phx->boarddesign(), nullptr);
	EXPECT_EQ(phx->find_current_firmware_in_lib(), -1);
	EXPECT_TRUE(phx->is_camera_cameralink());
	// Its one entry programs design index 0.
	std::unique_ptr<MyUpdate> u(MyUpdate::new_update(phx));
	ASSERT_TRUE(u->setup_fwdesign());
	ASSERT_EQ(u->get_numberof_updatable_design(), 1);
	EXPECT_EQ(u->get_fwdesign(0), nullptr);
	EXPECT_TRUE(u->update_board(0));
	EXPECT_EQ(last_program_design(), 1u);
}

// Keywords only at a line start, values cut to their fields, a text whose
// last character is no line end: every field ends within itself.
TEST_F(Layer, BoardPropertiesTextsAreBounded)
{
	const struct {
		const char *properties;
		const char *model;
		const char *name;
	} cases[] = {
		{ "XModel=AS-FBD-4XCXP6-2PE8%0AName=FireBird%0A", "", "FireBird" },
		{ "Name=FireBird%0AModel=AS-FBD-4XCXP6-2PE8%0A", "AS-FBD-4XCXP6-2PE8", "FireBird" },
		{ "Name=FireBird%0D%0AModel=AB%0D%0A", "AB%0D", "FireBird%0D" },
		{ "Model=0123456789012345678901234567890123456789%0A", "0123456789012345678901234567890", "" },
		{ "Model=AS-FBD%0AName=FireBird", "AS-FBD%0AName=FireBir", "FireBir" },
		{ "Model=", "", "" },
		{ "%0A", "", "" },
		{ nullptr, nullptr, nullptr },
	};
	for (int i = 0; cases[i].properties; i++) {
		SCOPED_TRACE(cases[i].properties);
		// The text is written out here instead of taken from board_of(), because the raw
		// properties string is what is being tested.
		std::string text = "board 1\ninfo 0x400\nrevsw 0x070600\nproperties " + std::string(cases[i].properties) +
				   "\ndesign.lib 4xCXP6: 1 Camera\nchannel 1\n";
		ASSERT_EQ(phxsim_load_text(text.c_str(), ""), 1);
		ASSERT_EQ(MyPhoenix::initialize(), 1);
		MyPhoenix *phx = MyPhoenix::from_index(0, 0);
		// Turns the escapes of the table into the real characters, so the expected values can be
		// written in the same notation as the properties. The loops end because a replacement
		// never contains the escape again.
		auto unescape = [](std::string s) {
			for (size_t at; (at = s.find("%0A")) != std::string::npos;)
				s.replace(at, 3, "\n");
			for (size_t at; (at = s.find("%0D")) != std::string::npos;)
				s.replace(at, 3, "\r");
			return s;
		};
		EXPECT_EQ(std::string(phx->boardmodel()), unescape(cases[i].model).substr(0, 31));
		EXPECT_EQ(std::string(phx->boardname()), unescape(cases[i].name));
		EXPECT_LT(strlen(phx->pcbusinfo()), 32u);
		MyPhoenix::terminate();
	}
}

// The flash names its design in other letter case and still matches. Two designs fit, at index 0
// and 2: the lookup reports the first, while update_board(-1, ...) programs the last, seen as 2 +
// 1 = 3.
TEST_F(Layer, DesignChosenForTheFlash)
{
	fbd b = board_of(1);
	b.design = "4xcxp6: 1 CAMERA";
	b.designs = { "4xCXP6: 1 Camera", "4xCXP6: 2 Camera", "4xCXP6: 1 Camera", "other" };
	ASSERT_EQ(open(b.text()), 1);
	MyPhoenix *phx = MyPhoenix::from_index(0, 0);
	EXPECT_EQ(phx->find_current_firmware_in_lib(), 0);
	// The later of the two designs named as the flash's.
	EXPECT_TRUE(phx->update_board(-1, 100));
	EXPECT_EQ(last_program_design(), 3u);
	EXPECT_EQ(phx->get_firmupd_progress_goal(), 60000);
	EXPECT_TRUE(phx->is_success_update());
	EXPECT_FALSE(phx->is_partial_update());
}

// Index -1 asks for the flash's own design. With none to be found, both forms of update_board()
// return false before anything starts: no sleep on the test clock and no programming call in the
// log.
TEST_F(Layer, NoFlashDesignProgramsNothing)
{
	fbd b = board_of(1);
	b.design = "";
	ASSERT_EQ(open(b.text()), 1);
	MyPhoenix *phx = MyPhoenix::from_index(0, 0);
	EXPECT_FALSE(phx->is_firmware_updateable());
	EXPECT_FALSE(phx->update_board(-1, 8000));
	EXPECT_FALSE(phx->update_board((long)-1));
	EXPECT_FALSE(phx->is_updating());
	EXPECT_EQ(boardprog_testos::slept_ms(), 0u);
	EXPECT_EQ(programs(), 0);
}

// The form with one argument polls the library until programming has ended, sleeping between
// polls. Since sleeping advances the test clock, 3000 ms of programming pass without a real wait,
// and slept_ms() shows how closely the polling followed.
TEST_F(Layer, PolledProgrammingFollowsTheLibrary)
{
	fbd b = board_of(1);
	b.programms = 3000;
	ASSERT_EQ(open(b.text()), 1);
	MyPhoenix *phx = MyPhoenix::from_index(0, 0);
	EXPECT_TRUE(phx->update_board((long)1));
	EXPECT_EQ(last_program_design(), 2u);
	// It waited for the programming, not more than a pause beyond.
	EXPECT_GE(boardprog_testos::slept_ms(), 3000u);
	// Allows 200 ms beyond the programming time, so a longer pause between two polls can break
	// this bound.
	EXPECT_LE(boardprog_testos::slept_ms(), 3200u);

	// The second argument is the programming time in milliseconds and the third the result it ends
	// with. A partial update counts as done and returns true, with is_partial_update() telling it
	// apart; a refusal returns false.
	phxsim_set_program(1, 0, PHX_WARNING_FW_PARTIALLY_UPDATED);
	EXPECT_TRUE(phx->update_board((long)0));
	EXPECT_TRUE(phx->is_partial_update());
	phxsim_set_program(1, 0, PHX_ERROR_REFUSED);
	EXPECT_FALSE(phx->update_board((long)0));
	EXPECT_FALSE(phx->is_success_update());
	// Longer than 800 s: the wait gives up; the programming goes on.
	phxsim_set_program(1, 900000, PHX_OK);
	EXPECT_FALSE(phx->update_board((long)0));
	EXPECT_TRUE(phx->is_updating());
	EXPECT_FALSE(phx->update_board(0, 100));
}

// The model decides which library designs are offered. A 4XCXP6 board gets "4xCXP6: 1 Camera" but
// neither the 2 Camera design nor the one for 2xCXP6, while 1XCLD takes the whole list. An unknown
// model makes setup_fwdesign() fail, whereas a known one with no fitting design succeeds with an
// empty selection.
TEST_F(Layer, DesignsByModel)
{
	const struct {
		const char *model;
		std::vector<std::string> designs;
		bool known;
		// Indices into designs, in the order in which MyUpdate must list them.
		std::vector<int> picked;
	} cases[] = {
		{ "AS-FBD-4XCXP6-2PE8", { "4xCXP6: 2 Camera", "4xCXP6: 1 Camera", "2xCXP6: 1 Camera" }, true, { 1 } },
		{ "AS-FBD-2XCXP6-2PE8", { "4xCXP6: 2 Camera" }, true, {} },
		{ "AS-FBD-4XCXP12-3PE8", { "x", "4xCXP12: 1 Camera" }, true, { 1 } },
		{ "AS-FBD-2XCLD-2PE8", { "2xCLD: Special" }, true, { 0 } },
		{ "AS-FBD-2XCLM-2PE8", { "a", "2xCLM: Standard", "b Standard" }, true, { 1 } },
		{ "AS-FBD-1XCLD-2PE4L", { "a", "b", "c" }, true, { 0, 1, 2 } },
		{ "AS-FBD-9XYZ", { "a" }, false, {} },
		{ "", {}, false, {} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.model);
		fbd b = board_of(1);
		b.model = c.model;
		b.designs = c.designs;
		ASSERT_EQ(open(b.text()), 1);
		std::unique_ptr<MyUpdate> u(MyUpdate::new_update(MyPhoenix::from_index(0, 0)));
		EXPECT_EQ(u->setup_fwdesign(), c.known);
		ASSERT_EQ(u->get_numberof_updatable_design(), (long)c.picked.size());
		for (size_t i = 0; i < c.picked.size(); i++)
			EXPECT_EQ(std::string(u->get_fwdesign((long)i)), c.designs[(size_t)c.picked[i]]);
		// One past the last entry is the nearest invalid index: it has no name and cannot be
		// programmed. For an empty selection this is entry 0.
		EXPECT_EQ(u->get_fwdesign((long)c.picked.size()), nullptr);
		EXPECT_FALSE(u->update_board((long)c.picked.size()));
		EXPECT_STREQ(u->get_boardmodel(), c.model);
		EXPECT_STREQ(u->get_boardver(), "2.05.00");
		EXPECT_STREQ(u->get_libraryver(), "2.06.00");
		MyPhoenix::terminate();
	}
	EXPECT_EQ(MyUpdate::new_update(nullptr), nullptr);
}

namespace {

// A Camera Link board whose channel has a TAVO camera answering the
// query's commands (each a scripted command and reply).
fbd tavoboard(const std::vector<std::pair<std::string, std::string>> &replies)
{
	fbd b = clboard(1);
	// Replaces the channel text that clboard() gave, so only this one channel and the scripted
	// replies remain.
	b.channels = "channel 1\ncamera.model C-TEST\n";
	for (size_t i = 0; i < replies.size(); i++) {
		// The carriage return that ends a command is added here, while the replies bring their
		// own, which lets a case leave it out. Command and answer are paired by the number i.
		b.channels += "serial.cmd." + std::to_string(i) + " " + replies[i].first + "%0D\n";
		b.channels += "serial.ans." + std::to_string(i) + " " + replies[i].second + "\n";
	}
	return b;
}

} // namespace

// Each case scripts only some of the commands, and what is not answered must stay unset. A missing
// or malformed reply leaves model, serial number or version null, but the two cooler texts become
// empty strings. In the first case "CAI C W" gives WATER and "CSW M" gives MAX; the unknown letter
// Z is passed on within the text.
TEST_F(Layer, SerialCameraQuery)
{
	const struct {
		std::vector<std::pair<std::string, std::string>> replies;
		const char *model;
		const char *serial;
		const char *version;
		const char *cooler;
		const char *coolersw;
	} cases[] = {
		{ { { "?TEST", "E3%0D" }, { "?CAI N", "CAI N 000123%0D" }, { "?VER", "VER 1.20%0D" }, { "?CAI C", "CAI C W%0D" },
		    { "?CSW", "CSW M%0D" } },
		  "C-TEST", "000123", "1.20", "WATER", "MAX" },
		{ { { "?TEST", "E3%0D" }, { "?CAI N", "CAI N 9%0D" }, { "?CAI C", "CAI C A%0D" } },
		  "C-TEST", "9", nullptr, "AIR", "" },
		{ { { "?TEST", "E3%0D" }, { "?CAI N", "X%0D" }, { "?CAI C", "CAI C W%0D" }, { "?CSW", "CSW Z%0D" } },
		  "C-TEST", nullptr, nullptr, "WATER", "Unknown Type 'Z" },
		// Two replies other than E3: no camera.
		{ { { "?TEST", "E5%0D" } }, nullptr, nullptr, nullptr, "", "" },
		// A model beyond its field is cut.
		{ { { "?TEST", "E3%0D" }, { "?CAI T", "CAI T " + std::string(60, 'M') + "%0D" }, { "?CAI N", "CAI N 1%0D" },
		    { "?CAI C", "CAI C O%0D" } },
		  "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "1", nullptr, "", "" },
		// 256 bytes without a line end: nothing past the reply buffer.
		{ { { "?TEST", "E3%0D" }, { "?CAI T", std::string(256, 'A') } }, nullptr, nullptr, nullptr, "", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.replies[0].second + (c.replies.size() > 1 ? " " + c.replies[1].second : ""));
		ASSERT_EQ(open(tavoboard(c.replies).text()), 1);
		MyPhoenix *phx = MyPhoenix::from_index(0, 0);
		phx->start_query_cameramodel();
		ASSERT_TRUE(query_ended(phx));
		// Keeps null and empty apart: where null is expected an empty string fails, and a null
		// result never reaches the std::string constructor.
		auto same = [](const char *got, const char *want) {
			if (!want)
				return got == nullptr;
			return got && std::string(got) == want;
		};
		EXPECT_TRUE(same(phx->cameramodel(), c.model)) << (phx->cameramodel() ? phx->cameramodel() : "(null)");
		EXPECT_TRUE(same(phx->cameraserialno(), c.serial));
		EXPECT_TRUE(same(phx->cameraverinfo(), c.version));
		EXPECT_STREQ(phx->sensorcoolertype(), c.cooler);
		EXPECT_STREQ(phx->sensorcoolersw(), c.coolersw);
		MyPhoenix::terminate();
	}
}

// The connection word covers several channels, and each must find its own part in it: 0x801 means
// a camera for channel 2 but none for channel 1. When there is none, model and serial number stay
// null.
TEST_F(Layer, CoaXPressCameraQuery)
{
	const struct {
		int channel;
		uint32_t clinfo;
		bool found;
	} cases[] = {
		{ 1, 0x201, true }, { 1, 0x801, false }, { 2, 0x801, true }, { 4, 0x8001, true }, { 3, 0x1001, false },
		{ 0, 0, false },
	};
	for (int i = 0; cases[i].channel; i++) {
		SCOPED_TRACE(i);
		fbd b = board_of(1);
		char keys[256];
		snprintf(keys, sizeof(keys), "channel %d\nclinfo 0x%X\ncxp.model C-CXP-%s\ncxp.serial S%s\ncxp.version V9\n",
			 cases[i].channel, cases[i].clinfo, std::string(40, 'L').c_str(), std::string(20, '7').c_str());
		// Channel 1 is always described, because a board whose first channel does not open is not
		// enumerated at all. The keys come last so that they belong to the channel under test.
		b.channels = std::string(cases[i].channel != 1 ? "channel 1\n" : "") + keys;
		// One record for channel 1 alone, two when another channel is tested.
		ASSERT_GE(open(b.text()), 1);
		MyPhoenix *phx = MyPhoenix::from_index(0, cases[i].channel - 1);
		ASSERT_NE(phx, nullptr);
		phx->start_query_cameramodel();
		ASSERT_TRUE(query_ended(phx));
		if (cases[i].found) {
			ASSERT_NE(phx->cameramodel(), nullptr);
			// The scripted model has 46 characters and is cut to 31, the 6 of "C-CXP-" and 25
			// more. The serial number is cut from 21 to 16 in the same way.
			EXPECT_EQ(std::string(phx->cameramodel()), "C-CXP-" + std::string(25, 'L'));
			ASSERT_NE(phx->cameraserialno(), nullptr);
			EXPECT_EQ(std::string(phx->cameraserialno()), "S" + std::string(15, '7'));
			ASSERT_NE(phx->cameraverinfo(), nullptr);
			EXPECT_STREQ(phx->cameraverinfo(), "V9");
		} else {
			EXPECT_EQ(phx->cameramodel(), nullptr);
			EXPECT_EQ(phx->cameraserialno(), nullptr);
		}
		MyPhoenix::terminate();
	}
}

// A query asked for while one runs changes nothing; an aborted one may be
// started again. Bounded rounds of start, second start and abort against
// the query thread's own status changes.
TEST_F(Layer, QueryWhileOneRuns)
{
	fbd b = clboard(1);
	ASSERT_EQ(open(b.text()), 1);
	MyPhoenix *phx = MyPhoenix::from_index(0, 0);
	for (int round = 0; round < 100; round++) {
		phx->start_query_cameramodel();
		// Holds right after the start only if start_query_cameramodel() marks the query as running
		// before it returns, not once the thread gets going.
		EXPECT_TRUE(phx->is_querying_cameramodel());
		phx->start_query_cameramodel();
		phx->abort_query_cameramodel();
		// The round must see the query end before the next one starts, as a start during a running
		// query would be ignored.
		ASSERT_TRUE(query_ended(phx));
		EXPECT_EQ(phx->cameramodel(), nullptr);
	}
}

// The flag reports a difference from the status of the previous call, so the first call already
// counts as a change and a repeated result clears it.
TEST_F(Layer, ConnectionStatus)
{
	fbd b = board_of(1);
	b.channels = "channel 1\nclinfo 0x201\n";
	ASSERT_EQ(open(b.text()), 1);
	MyPhoenix *phx = MyPhoenix::from_index(0, 0);
	bool changed = false;
	EXPECT_EQ(phx->update_connect_status(changed), connect_status_connect);
	EXPECT_TRUE(changed);
	EXPECT_EQ(phx->update_connect_status(changed), connect_status_connect);
	EXPECT_FALSE(changed);
	// The fault is limited to one read. A failed read gives "unknown" instead of keeping the last
	// status, and the call after it reads the parameter again.
	phxsim_fault(1, 1, PHXSIM_FAULT_GET, PHX_CXP_INFO, PHX_ERROR_BAD_PARAM, 1);
	EXPECT_EQ(phx->update_connect_status(changed), connect_status_unknown);
	EXPECT_TRUE(changed);
	// 0x200 differs from the connected 0x201 only in its lowest bit, which is enough to count as
	// disconnected.
	phxsim_set_param(1, 1, PHX_CXP_INFO, 0x200);
	EXPECT_EQ(phx->update_connect_status(changed), connect_status_disconnect);
	EXPECT_TRUE(changed);
}
