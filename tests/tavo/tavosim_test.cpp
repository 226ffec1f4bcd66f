// The simulated TAVO camera on its own: the text forms it answers, the
// scripts that replace answers, the bank rule and the transcript.
#include <gtest/gtest.h>

#include <string>

#include "tavosim.h"

namespace {

std::string whole(const serialreply &r)
{
	std::string s;
	for (const std::string &p : r.pieces)
		s += p;
	return s;
}

TEST(tavosim, answers_the_text_forms_of_the_command_set)
{
	tavosim cam;
	ASSERT_EQ(cam.load(std::string(TAVOSIM_CAMERAS) + "/K5006-01.model"), "");
	ASSERT_EQ(cam.add_line("range SHT 1,4095"), "");
	struct row {
		const char *text;
		const char *reply;
	} rows[] = {
		{ "?CAI T\r", "CAI T K5006-01\r" },
		{ "?VER\r", "VER 1.00\r" },
		{ "?AMD\r", "AMD N\r" },
		{ "AMD E\r", "AMD E\r" },
		{ "?AMD\r", "AMD E\r" },
		{ "%SHT\r", "SHT 1,4095\r" },
		{ "SHT ?\r", "SHT ? 1,4095\r" },
		{ "SHT 900/R\r", "SHT 900/R\r" },
		{ "?SHT/R\r", "SHT/R 900\r" },
		{ "?SHT/G\r", "SHT/G 1052\r" },
		{ "ADJ ST 5\r", "ADJ ST,5\r" },	// a longer mnemonic echoes with a comma
		{ "WBL L,4\r", "WBL L,4\r" },
		{ "?YGW/R\r", "YGW/R 120\r" },	// the bank's gains
		{ "?YGW/B\r", "YGW/B 90\r" },
		{ "CAI O X\r", "E1\r" },		// read-only
		{ "?XYZ\r", "E1\r" },		// unknown
		{ "INI\r", "INI\r" },
		{ "CAN\r", "CAN\r" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.text);
		EXPECT_EQ(whole(cam.respond(r.text)), r.reply);
	}
}

TEST(tavosim, scripts_answer_first_then_the_camera_again)
{
	tavosim cam;
	ASSERT_EQ(cam.load_text("model K30910-22C\nversion 2.99\n"
				"script ?CAI T=E3|!silent|!fault:83001003|!pieces:CAI^ T K1|!nocr:VER|!long:70\n"),
		  "");
	serialreply r = cam.respond("?CAI T\r");
	EXPECT_EQ(whole(r), "E3\r");
	r = cam.respond("?CAI T\r");
	EXPECT_TRUE(r.pieces.empty());
	EXPECT_EQ(r.fault, 0);
	r = cam.respond("?CAI T\r");
	EXPECT_EQ(r.fault, (int)0x83001003);
	r = cam.respond("?CAI T\r");
	EXPECT_EQ(r.pieces, (std::vector<std::string>{ "CAI", " T K1\r" }));
	EXPECT_EQ(whole(cam.respond("?CAI T\r")), "VER");
	EXPECT_EQ(whole(cam.respond("?CAI T\r")), std::string(70, 'A') + "\r");
	EXPECT_EQ(whole(cam.respond("?CAI T\r")), "CAI T K30910-22C\r");
}

TEST(tavosim, baud_ports_and_transcript)
{
	tavosim cam;
	uint64_t tick = 100;
	cam.set_tickcount([&tick] { return tick++; });
	ASSERT_EQ(cam.load(std::string(TAVOSIM_CAMERAS) + "/K7495-900.model"), "");
	ASSERT_EQ(cam.add_line("baud 9600"), "");
	cam.set_baud(38400);
	EXPECT_TRUE(cam.respond("?CAI T\r").pieces.empty());
	cam.set_baud(9600);
	EXPECT_EQ(whole(cam.respond("?CAI T/2\r")), "CAI T K7495-900/2\r");
	EXPECT_EQ(whole(cam.respond("AMD N/1\r")), "AMD N/1\r");
	const std::vector<tavosim::line> t = cam.transcript();
	ASSERT_EQ(t.size(), 3u);
	EXPECT_EQ(t[0].baud, 38400);
	EXPECT_EQ(t[1].text, "?CAI T");
	EXPECT_EQ(t[1].port, "/2");
	EXPECT_EQ(t[2].tick, 102u);
	EXPECT_EQ(cam.texts(), (std::vector<std::string>{ "?CAI T", "?CAI T/2", "AMD N/1" }));
	EXPECT_NE(cam.load_text("nonsense 1\n"), "");
}

// Each line of the transcript keeps what the camera answered to it, so a
// test tells the texts it refused from those it took.
TEST(tavosim, the_transcript_keeps_each_answer)
{
	tavosim cam;
	ASSERT_EQ(cam.load_text("model K30910-22C\nversion 2.99\nbaud 38400\nvalue AMD N\nreadonly VER\n"
				"script ?AMD=!fault:83001003|!silent\n"),
		  "");
	cam.set_baud(38400);
	struct row {
		const char *text;
		const char *reply;
	} rows[] = {
		{ "?AMD\r", "" },		// the line failed
		{ "?AMD\r", "" },		// silent
		{ "?AMD\r", "AMD N" },
		{ "AMD E\r", "AMD E" },
		{ "VER 3.0\r", "E1" },	// read-only
		{ "?XYZ\r", "E1" },		// unknown
	};
	for (const row &r : rows)
		cam.respond(r.text);
	cam.set_baud(9600);
	cam.respond("?AMD\r");	// not at the camera's rate: no answer
	const std::vector<tavosim::line> t = cam.transcript();
	ASSERT_EQ(t.size(), 7u);
	for (size_t i = 0; i < 6; i++)
		EXPECT_EQ(t[i].reply, rows[i].reply) << rows[i].text;
	EXPECT_EQ(t[6].reply, "");
}

// An "answer" line gives one reply to a text every time, after the scripts
// and in place of the camera's own answer.
TEST(tavosim, a_fixed_answer_replaces_the_cameras_own)
{
	tavosim cam;
	ASSERT_EQ(cam.load_text("model K1369-13\nversion 2.0\nvalue CAI O M\nanswer ?CAI O=E5\n"
				"script ?CAI O=E3\n"),
		  "");
	EXPECT_EQ(whole(cam.respond("?CAI O\r")), "E3\r");
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(whole(cam.respond("?CAI O\r")), "E5\r");
	EXPECT_EQ(whole(cam.respond("?CAI T\r")), "CAI T K1369-13\r");
	EXPECT_NE(cam.add_line("answer ?CAI O"), "");
}

TEST(tavosim, status_letters_run_over_the_polls_after_a_process_starts)
{
	tavosim cam;
	ASSERT_EQ(cam.load(std::string(TAVOSIM_CAMERAS) + "/K30910-10C-50.model"), "");
	ASSERT_EQ(cam.add_line("process SHQ SHD DBE 7"), "");
	struct row {
		const char *text;
		const char *reply;
	} rows[] = {
		{ "?BGQ\r", "BGQ F\r" },	// nothing started yet
		{ "BGS\r", "BGS\r" },
		{ "?BGQ\r", "BGQ S\r" },
		{ "?BGQ\r", "BGQ S\r" },
		{ "?BGQ\r", "BGQ F\r" },
		{ "?BGQ\r", "BGQ F\r" },	// the last letter stays
		{ "BGP 3\r", "BGP 3\r" },
		{ "?BGQ\r", "BGQ P\r" },
		{ "BGD 2\r", "BGD 2\r" },	// a new process replaces the running one
		{ "?BGQ\r", "BGQ D\r" },
		{ "SHD 1\r", "SHD 1\r" },
		{ "?SHQ\r", "SHQ D\r" },
		{ "?SHE\r", "SHE 0\r" },
		{ "?SHQ\r", "SHQ B\r" },
		{ "?SHQ\r", "SHQ E\r" },
		{ "?SHE\r", "SHE 7\r" },	// the error number of the failed process
		{ "?BGQ\r", "BGQ D\r" },	// each status its own process
		{ "BGS A\r", "BGS A\r" },	// the letter A cancels
		{ "?BGQ\r", "BGQ A\r" },
		{ "?BGQ\r", "BGQ A\r" },
	};
	for (const row &r : rows)
		EXPECT_EQ(whole(cam.respond(r.text)), r.reply) << r.text;
	EXPECT_NE(cam.add_line("process BGQ BGS"), "");
}

} // namespace
