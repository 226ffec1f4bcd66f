// boardprog's dialogue end to end: the test build (a clock that sleeping
// advances, the reboot recorded) over the Phoenix stand-in's board set,
// answered on piped standard input and compared whole; one run on a
// pseudo-terminal checks that every prompt is shown before its read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "boardset.h"
#include "runner.h"

using namespace boardprogtest;

namespace {

const std::string dashes(49, '-');
const std::string stars(68, '*');
const std::string banner = dashes + "\n   FireBird Firmware Update Tool v24.2.6764\n" + dashes + "\n\n";
const std::string header =
	"| # | Board Model Name\t\t| Board Design (Firmware Rev.)\t| Overwrite Rev.\t| Update Status\t\t|\n";
const std::string frame = "\n" + stars + "\n** This can take many minutes.                                    **\n" +
			  "** DO NOT POWER DOWN THE COMPUTER until programming has finished. **\n" + stars + "\n";
const std::string progress = ".         .         .         .         .         100%\n"
			     "|*********|*********|*********|*********|*********|\n";
const std::string updated = frame + progress + "Firmware has been updated!\n";
const std::string failed = frame + progress + "Failed to update!\nTry to re-update this board.\n";
const std::string rebootno = "\nNeed Reboot your computer.\nRight now? (Y*/n) > Required to Restart your computer!\n";
const std::string rebootyes = "\nNeed Reboot your computer.\nRight now? (Y*/n) > Rebooting Automatically...... \n";
const std::string quit = "Input Any Key to Exit....";

std::string row(int n, const fbd &b, const char *status)
{
	char line[512];
	char hw[16], lib[16];
	snprintf(hw, sizeof(hw), "%x.%02x.%02x", b.revhw >> 16 & 0xFF, b.revhw >> 8 & 0xFF, b.revhw & 0xFF);
	snprintf(lib, sizeof(lib), "%x.%02x.%02x", b.revfwlib >> 16 & 0xFF, b.revfwlib >> 8 & 0xFF, b.revfwlib & 0xFF);
	snprintf(line, sizeof(line), "| %1d | %s\t| %s (%s)\t| %s\t\t|%s\n", n, b.model.c_str(), b.design.c_str(), hw, lib,
		 status);
	return line;
}

const char *const required = " Update Required\t|";
const char *const notrequired = " Not Required\t\t|";
const char *const reboot = " Reboot Required\t|";

result tool(const std::vector<std::string> &args, const std::string &input, const std::string &boards)
{
	result r = run(BOARDPROG_TESTBUILD, args, input, boards.empty() ? "# no boards\n" : boards);
	EXPECT_EQ(r.status, 0) << r.err;
	return r;
}

fbd board(int number)
{
	fbd b;
	b.number = number;
	return b;
}

std::string program(int board, int design, int status = 0)
{
	return "program board " + std::to_string(board) + " design " + std::to_string(design) + " status " +
	       std::to_string(status);
}

uint64_t slept_ticks(const result &r)
{
	const std::vector<std::string> s = report(r, "slept ");
	return s.empty() ? 0 : strtoull(s[0].c_str() + 6, nullptr, 10) / 10;
}

} // namespace

TEST(Dialogue, OneBoardIsUpdatedWithoutSelection)
{
	const fbd b = board(1);
	const result r = tool({}, "\nn\n\n", b.text());
	EXPECT_EQ(r.out, banner + header + row(0, b, required) + "\n" + "Target board is : AS-FBD-4XCXP6-2PE8\n" +
				 "Update Right Now? (Y*/n) > " + updated + rebootno + quit);
	EXPECT_EQ(report(r, "program"), std::vector<std::string>{ program(1, 1) });
	EXPECT_TRUE(report(r, "reboot").empty());
}

// The wait follows the model, and the reboot prompt's default reboots.
TEST(Dialogue, WaitByModelAndReboot)
{
	const struct {
		const char *model;
		uint64_t wait;
		uint64_t pause;
		const char *answer;
	} cases[] = {
		{ "AS-FBD-4XCXP6-2PE8", 8000, 9, "\n" },
		{ "AS-FBD-2XCXP6-2PE8", 8000, 9, "y\n" },
		{ "AS-FBD-4XCXP12-3PE4", 3000, 4, "n\n" },
		{ "AS-FBD-1XCLD-2PE8", 11000, 12, "N\n" },
		{ nullptr, 0, 0, nullptr },
	};
	for (int i = 0; cases[i].model; i++) {
		SCOPED_TRACE(cases[i].model);
		fbd b = board(1);
		b.model = cases[i].model;
		const result r = tool({}, std::string("\n") + cases[i].answer + "\n", b.text());
		const bool listed = cases[i].wait != 11000;
		const bool no = cases[i].answer[0] == 'n' || cases[i].answer[0] == 'N';
		EXPECT_EQ(r.out, banner + header + row(0, b, required) + "\n" + "Target board is : " + cases[i].model +
					 "\n" + (listed ? "" : "Not verified board!\n") + "Update Right Now? (Y*/n) > " +
					 updated + (no ? rebootno : rebootyes) + quit);
		// The whole wait ran, and not a pause more.
		EXPECT_GT(slept_ticks(r), cases[i].wait);
		EXPECT_LE(slept_ticks(r), cases[i].wait + 2 * cases[i].pause);
		EXPECT_EQ(report(r, "reboot"), no ? std::vector<std::string>{} : std::vector<std::string>{ "reboot shutdown -r now" });
	}
}

TEST(Dialogue, UpdateAllUpdatesEveryBoardWithoutPrompts)
{
	const fbd a = board(1), b = board(2);
	const result r = tool({}, "y\nn\n\n", a.text() + b.text());
	EXPECT_EQ(r.out, banner + header + row(0, a, required) + row(1, b, required) + "\n" +
				 "Found 2 boards.\nUpdate **ALL** boards?(y/N*) > " +
				 "\n** Update ALL boards at the same time **\n" + "Target board is : AS-FBD-4XCXP6-2PE8\n" +
				 updated + "Target board is : AS-FBD-4XCXP6-2PE8\n" + updated + rebootno + quit);
	EXPECT_EQ(report(r, "program"), (std::vector<std::string>{ program(1, 1), program(2, 1) }));
}

// The first selection of modes 0 and 1 refuses an answer longer than a
// digit; giving up is "Not update anymore.".
TEST(Dialogue, BoardNumberAnswers)
{
	const fbd a = board(1), b = board(2);
	const std::string listing = banner + header + row(0, a, required) + row(1, b, required) + "\n" +
				    "Found 2 boards.\nUpdate **ALL** boards?(y/N*) > \n** Update Selected Board **\n" +
				    "Select Board Number > ";
	const struct {
		const char *option;
		const char *answer;
		const char *message;
	} cases[] = {
		{ nullptr, "01\n", "Invalid Board Number!!\n" },
		{ "--autorun", "01\n", "Invalid Board Number!!\n" },
		{ nullptr, "2\n", "Invalid Board Number!!\n" },
		{ nullptr, "q\n", "Not update anymore.\n" },
		{ nullptr, "\n", "Not update anymore.\n" },
		{ "--autorun", "-1\n", "Not update anymore.\n" },
		{ nullptr, nullptr, nullptr },
	};
	for (int i = 0; cases[i].answer; i++) {
		SCOPED_TRACE(std::string(cases[i].option ? cases[i].option : "") + " " + cases[i].answer);
		std::vector<std::string> args;
		if (cases[i].option)
			args.push_back(cases[i].option);
		const result r = tool(args, std::string("n\n") + cases[i].answer + "\n", a.text() + b.text());
		EXPECT_EQ(r.out, listing + cases[i].message + quit);
		EXPECT_TRUE(report(r, "program").empty());
	}
}

TEST(Dialogue, AutorunListsOnlyCoaXPressBoardsThatDiffer)
{
	fbd cl = clboard(1);
	fbd same = board(2);
	same.revfwlib = same.revhw;
	fbd differ = board(3);
	differ.model = "AS-FBD-2XCXP6-2PE8";
	// Every board in the interactive listing.
	result r = tool({}, "q\n\n\n", cl.text() + same.text() + differ.text());
	EXPECT_EQ(r.out.find(header + row(0, cl, notrequired) + row(1, same, notrequired) + row(2, differ, required) + "\n"),
		  banner.size());
	// Only the third with "--autorun=1": one board, no selection prompt.
	r = tool({ "--autorun=1" }, "n\n\n", cl.text() + same.text() + differ.text());
	EXPECT_EQ(r.out, banner + header + row(0, differ, required) + "\n" + "Target board is : AS-FBD-2XCXP6-2PE8\n" +
				 "Update Right Now? (Y*/n) > \nDon't update this board.\n" + quit);
	r = tool({ "--autorun" }, "\n", cl.text() + same.text());
	EXPECT_EQ(r.out, banner + "Not found ASL board!\n" + quit);
	r = tool({}, "\n", "");
	EXPECT_EQ(r.out, banner + "Not found ASL board!\n" + quit);
}

TEST(Dialogue, ChannelZeroFailingEndsTheListing)
{
	fbd first = board(1);
	fbd second = board(2);
	first.channels = "channel 1\nopen.status -5\nchannel 2\n";
	result r = tool({}, "\n", first.text() + second.text());
	EXPECT_EQ(r.out, banner + "Not found ASL board!\n" + quit);
	// A later channel that fails skips only itself.
	first.channels = "channel 1\nchannel 2\nopen.status -5\nchannel 3\n";
	r = tool({}, "q\n\n", first.text() + second.text());
	EXPECT_EQ(r.out.find(header + row(0, first, required) + row(1, second, required) + "\nFound 2 boards.\n"),
		  banner.size());
}

TEST(Dialogue, DesignByArgumentOrMenu)
{
	const fbd b = board(1);
	const std::string listing = banner + header + row(0, b, required) + "\n" + "Target board is : AS-FBD-4XCXP6-2PE8\n";
	result r = tool({ "--design", "1" }, "\nn\n\n", b.text());
	EXPECT_EQ(r.out, listing + "Update Right Now? (Y*/n) > " + updated + rebootno + quit);
	EXPECT_EQ(report(r, "program"), std::vector<std::string>{ program(1, 2) });

	const std::string menu =
		listing + "Select Firmware Design\n[1]\t4xCXP6: 1 Camera\n[2]\t4xCXP6: 2 Camera\nInput Number (1 - 2) > ";
	r = tool({ "--design" }, "2\n\nn\n\n", b.text());
	EXPECT_EQ(r.out, menu + "Update Right Now? (Y*/n) > " + updated + rebootno + quit);
	EXPECT_EQ(report(r, "program"), std::vector<std::string>{ program(1, 2) });

	r = tool({ "--design" }, "3\n\n", b.text());
	EXPECT_EQ(r.out, menu + "Invalid Design Number : 3\n" + quit);
	EXPECT_TRUE(report(r, "program").empty());
}

// The command line chooses only among the board's designs.
TEST(Dialogue, DesignArgumentIsChecked)
{
	const fbd b = board(1);
	const struct {
		const char *argument;
		const char *shown;
	} cases[] = {
		{ "x", "0" }, { "-1", "-1" }, { "2", "2" }, { "1x", "1" }, { "99999999999", "2147483647" }, { "", "0" },
		{ nullptr, nullptr },
	};
	for (int i = 0; cases[i].argument; i++) {
		SCOPED_TRACE(cases[i].argument);
		const result r = tool({ "--design", cases[i].argument }, "\n\n\n", b.text());
		EXPECT_EQ(r.out, banner + header + row(0, b, required) + "\n" + "Target board is : AS-FBD-4XCXP6-2PE8\n" +
					 "Invalid Design Number : " + cases[i].shown + "\n" + quit);
		EXPECT_TRUE(report(r, "program").empty());
		EXPECT_TRUE(report(r, "reboot").empty());
	}
}

TEST(Dialogue, LibraryResultDecidesTheOutcome)
{
	const fbd plain = board(1);
	const std::string listing = banner + header + row(0, plain, required) + "\n" +
				    "Target board is : AS-FBD-4XCXP6-2PE8\nUpdate Right Now? (Y*/n) > ";
	fbd b = board(1);
	b.programstatus = -7;
	result r = tool({}, "\n\n", b.text());
	EXPECT_EQ(r.out, listing + failed + quit);
	EXPECT_EQ(report(r, "program"), std::vector<std::string>{ program(1, 1, -7) });
	EXPECT_TRUE(report(r, "reboot").empty());

	// A partial update is an update.
	b.programstatus = 70;
	r = tool({}, "\nn\n\n", b.text());
	EXPECT_EQ(r.out, listing + updated + rebootno + quit);

	// The old libraries program through the revision write.
	b.programstatus = 0;
	b.revsw = 0x070105;
	r = tool({}, "\nn\n\n", b.text());
	EXPECT_EQ(r.out, listing + updated + rebootno + quit);
	EXPECT_EQ(report(r, "program"), std::vector<std::string>{ program(1, 1) });
}

TEST(Dialogue, NoRebootAfterAFailedLastAttempt)
{
	const fbd a = board(1);
	fbd b = board(2);
	b.programstatus = -7;
	const std::string boards = a.text() + b.text();
	const result r = tool({}, "n\n0\n\ny\n1\n\nn\n\n", boards);
	EXPECT_EQ(r.out, banner + header + row(0, a, required) + row(1, b, required) + "\n" +
				 "Found 2 boards.\nUpdate **ALL** boards?(y/N*) > \n** Update Selected Board **\n" +
				 "Select Board Number > Target board is : AS-FBD-4XCXP6-2PE8\nUpdate Right Now? (Y*/n) > " +
				 updated + "Update other boards? (y/N*) > " + header + row(0, a, reboot) + row(1, b, required) +
				 "\n" + "Select Board Number > Target board is : AS-FBD-4XCXP6-2PE8\nUpdate Right Now? (Y*/n) > " +
				 failed + "Update other boards? (y/N*) > " + quit);
	EXPECT_EQ(report(r, "program"), (std::vector<std::string>{ program(1, 1), program(2, 1, -7) }));
}

// A programming that outlasts the wait fails, the board is not started
// again beside it, and the tool ends only after it.
TEST(Dialogue, BoardStillProgrammingIsRefused)
{
	fbd a = board(1);
	a.programms = 200000;
	const fbd b = board(2);
	const result r = tool({}, "n\n0\n\ny\n0\n\nn\n\n", a.text() + b.text());
	EXPECT_EQ(r.out, banner + header + row(0, a, required) + row(1, b, required) + "\n" +
				 "Found 2 boards.\nUpdate **ALL** boards?(y/N*) > \n** Update Selected Board **\n" +
				 "Select Board Number > Target board is : AS-FBD-4XCXP6-2PE8\nUpdate Right Now? (Y*/n) > " +
				 failed + "Update other boards? (y/N*) > " + header + row(0, a, required) + row(1, b, required) +
				 "\n" + "Select Board Number > Target board is : AS-FBD-4XCXP6-2PE8\nUpdate Right Now? (Y*/n) > " +
				 frame + "\nFailed to update!\nTry to re-update this board.\n" + "Update other boards? (y/N*) > " +
				 quit);
	// One programming, which ended before the tool did.
	EXPECT_EQ(report(r, "program"), std::vector<std::string>{ program(1, 1) });
	EXPECT_GE(slept_ticks(r), 20000u);
}

// An answer is one line: what a line says beyond its first 255 characters
// does not answer the next prompt.
TEST(Dialogue, LongAnswerIsOneLine)
{
	const fbd a = board(1), b = board(2);
	const std::string longline = "n" + std::string(400, '7') + "\n";
	const result r = tool({}, longline + "0\nn\nn\n\n", a.text() + b.text());
	EXPECT_EQ(r.out, banner + header + row(0, a, required) + row(1, b, required) + "\n" +
				 "Found 2 boards.\nUpdate **ALL** boards?(y/N*) > \n** Update Selected Board **\n" +
				 "Select Board Number > Target board is : AS-FBD-4XCXP6-2PE8\nUpdate Right Now? (Y*/n) > " +
				 "\nDon't update this board.\nUpdate other boards? (y/N*) > " + quit);
}

// On a terminal every prompt is on the screen before the tool reads.
TEST(Dialogue, PromptsShownBeforeReadsOnATerminal)
{
	tempdir dir;
	const std::string boards = dir.write("boards.txt", board(1).text() + board(2).text());
	int master = -1;
	const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		setenv("BOARDPROG_BOARDSET", boards.c_str(), 1);
		execl(BOARDPROG_TESTBUILD, BOARDPROG_TESTBUILD, (char *)nullptr);
		_exit(127);
	}
	const struct {
		const char *prompt;
		const char *answer;
	} steps[] = {
		{ "Update **ALL** boards?(y/N*) > ", "n\n" },
		{ "Select Board Number > ", "1\n" },
		{ "Update Right Now? (Y*/n) > ", "\n" },
		{ "Update other boards? (y/N*) > ", "n\n" },
		{ "Right now? (Y*/n) > ", "n\n" },
		{ "Input Any Key to Exit....", "\n" },
		{ nullptr, nullptr },
	};
	std::string seen;
	size_t from = 0;
	for (int i = 0; steps[i].prompt; i++) {
		// The tool waits for its answer: only a prompt already written can
		// arrive (the limit only ends a hung run).
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		size_t at;
		while ((at = seen.find(steps[i].prompt, from)) == std::string::npos &&
		       std::chrono::steady_clock::now() < until) {
			struct pollfd p = { master, POLLIN, 0 };
			if (poll(&p, 1, 100) <= 0)
				continue;
			char buffer[4096];
			const ssize_t n = read(master, buffer, sizeof(buffer));
			if (n <= 0)
				break;
			seen.append(buffer, (size_t)n);
		}
		ASSERT_NE(at, std::string::npos) << "no prompt " << steps[i].prompt << " in:\n" << seen;
		from = at + strlen(steps[i].prompt);
		ASSERT_EQ(write(master, steps[i].answer, strlen(steps[i].answer)), (ssize_t)strlen(steps[i].answer));
	}
	// Drain until the child has gone.
	int status = 0;
	for (;;) {
		if (waitpid(pid, &status, WNOHANG) == pid)
			break;
		struct pollfd p = { master, POLLIN, 0 };
		if (poll(&p, 1, 100) <= 0)
			continue;
		char buffer[4096];
		const ssize_t n = read(master, buffer, sizeof(buffer));
		if (n <= 0) {
			waitpid(pid, &status, 0);
			break;
		}
		seen.append(buffer, (size_t)n);
	}
	close(master);
	EXPECT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_NE(seen.find("Firmware has been updated!"), std::string::npos) << seen;
}

// The end of input is no consent: whatever prompt it meets, nothing is
// programmed and nothing restarted.
TEST(Dialogue, EndOfInputProgramsAndRestartsNothing)
{
	const fbd b = board(1);
	const std::string listing = banner + header + row(0, b, required) + "\n" + "Target board is : AS-FBD-4XCXP6-2PE8\n";
	const std::string menu = listing + "Select Firmware Design\n[1]\t4xCXP6: 1 Camera\n[2]\t4xCXP6: 2 Camera\n" +
				 "Input Number (1 - 2) > ";
	const struct {
		const char *what;
		std::vector<std::string> args;
		const char *input;
		std::string out;
		bool programmed;
	} cases[] = {
		{ "autorun, no input", { "--autorun" }, "", listing + "Update Right Now? (Y*/n) > Not update anymore.\n" + quit,
		  false },
		{ "no input", {}, "", listing + "Update Right Now? (Y*/n) > Not update anymore.\n" + quit, false },
		{ "design menu", { "--design" }, "", menu + "Not update anymore.\n" + quit, false },
		{ "after the design", { "--design" }, "2\n",
		  menu + "Update Right Now? (Y*/n) > Not update anymore.\n" + quit, false },
		// Programmed on a typed consent; the reboot prompt then meets the end.
		{ "reboot prompt", {}, "y\n", listing + "Update Right Now? (Y*/n) > " + updated + rebootno + quit, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const result r = tool(c.args, c.input, b.text());
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(c.programmed, !report(r, "program").empty());
		EXPECT_TRUE(report(r, "reboot").empty());
	}
}

// Numbers beyond the int range never wrap onto a board or a design.
TEST(Dialogue, LongNumbersDoNotWrap)
{
	const fbd a = board(1), b = board(2);
	// Mode 2 selects a board by its number: one past 2^32 is beyond the
	// list, which ends the loop without programming.
	result r = tool({ "--design" }, "4294967296\n\n", a.text() + b.text());
	EXPECT_EQ(r.out, banner + header + row(0, a, required) + row(1, b, required) + "\n" + "Select Board Number > " + quit);
	EXPECT_TRUE(report(r, "program").empty());

	const std::string menu = banner + header + row(0, a, required) + "\n" + "Target board is : AS-FBD-4XCXP6-2PE8\n" +
				 "Select Firmware Design\n[1]\t4xCXP6: 1 Camera\n[2]\t4xCXP6: 2 Camera\nInput Number (1 - 2) > ";
	const struct {
		const char *typed;
		const char *shown;
	} cases[] = { { "4294967297", "2147483647" }, { "-4294967295", "-2147483648" }, { "4294967298", "2147483647" } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.typed);
		r = tool({ "--design" }, std::string(c.typed) + "\n\n", a.text());
		EXPECT_EQ(r.out, menu + "Invalid Design Number : " + c.shown + "\n" + quit);
		EXPECT_TRUE(report(r, "program").empty());
	}
}

// The two questions whose shown default is yes take the empty line, y and
// yes as yes, n and no as no; any other answer (a stray blank, a digit, an
// arrow key, a NUL byte, line noise) answers nothing and the question is
// asked again, and the end of input never consents.
TEST(Dialogue, DefaultYesQuestionsTakeOnlyTheirAnswers)
{
	std::string noise;
	uint32_t seed = 12345;
	for (int i = 0; i < 200; i++) {
		seed = seed * 1103515245u + 12345u;
		const char c = (char)(seed >> 16);
		noise += c == '\n' ? 'x' : c;
	}
	const struct {
		std::string answer;
		int verdict; // 1 yes, 0 no, -1 asked again
	} cases[] = {
		{ "", 1 }, { "\r", 1 }, { "y", 1 }, { "Y", 1 }, { "yes", 1 }, { "YES", 1 },
		{ "n", 0 }, { "N", 0 }, { "no", 0 }, { "No\r", 0 },
		{ "x", -1 }, { "ok", -1 }, { "1", -1 }, { " n", -1 }, { "y ", -1 }, { "\x1b[A", -1 },
		{ std::string("\0", 1), -1 }, { std::string("y\0", 2), -1 }, { "yes please", -1 }, { "nope", -1 },
		{ noise, -1 },
	};
	const fbd b = board(1);
	const std::string listing =
		banner + header + row(0, b, required) + "\n" + "Target board is : AS-FBD-4XCXP6-2PE8\n";
	const std::string ask = "Update Right Now? (Y*/n) > ";
	const std::string askreboot = "\nNeed Reboot your computer.\nRight now? (Y*/n) > ";
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.answer));
		// The update question: an answer that is none is followed by "n".
		result r = tool({}, c.answer + "\nn\n\n", b.text());
		if (c.verdict == 1) {
			EXPECT_EQ(r.out, listing + ask + updated + rebootno + quit);
			EXPECT_EQ(report(r, "program"), std::vector<std::string>{ program(1, 1) });
		} else {
			EXPECT_EQ(r.out, listing + ask + (c.verdict < 0 ? ask : "") + "\nDon't update this board.\n" + quit);
			EXPECT_TRUE(report(r, "program").empty());
		}
		// The reboot question, after an update: "n" follows here too.
		r = tool({}, "\n" + c.answer + "\nn\n\n", b.text());
		const std::string again = c.verdict < 0 ? "Right now? (Y*/n) > " : "";
		EXPECT_EQ(r.out, listing + ask + updated + askreboot + again +
					 (c.verdict == 1 ? "Rebooting Automatically...... \n"
							 : "Required to Restart your computer!\n") +
					 quit);
		EXPECT_EQ(report(r, "reboot"), c.verdict == 1 ? std::vector<std::string>{ "reboot shutdown -r now" }
							       : std::vector<std::string>{});
		// An answer that is none, then the end of input: nothing is done.
		if (c.verdict < 0) {
			r = tool({}, "\n" + c.answer, b.text());
			EXPECT_TRUE(report(r, "reboot").empty());
			r = tool({}, c.answer, b.text());
			EXPECT_TRUE(report(r, "program").empty());
		}
	}
}
