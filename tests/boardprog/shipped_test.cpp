// The shipped boardprog, where the Phoenix module starts it, on the paths
// that cannot reach a reboot: the options that end at the help text, and a
// computer without boards (with and without a Phoenix library).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "firmwareupdate.h"
#include "runner.h"

using namespace boardprogtest;

namespace {

const std::string dashes(49, '-');
const std::string banner = dashes + "\n   FireBird Firmware Update Tool v24.2.6764\n" + dashes + "\n\n";
const std::string usage =
	"Usage : \n\t$./boardprog\t: Updating inserted FireBird\n\t\t -h, --help: display this help message\n";

} // namespace

TEST(Shipped, OptionsThatEndAtTheHelp)
{
	const struct {
		const char *option;
		bool invalid;
	} cases[] = {
		{ "--help", false }, { "-h", false }, { "-hx", false }, { "--helpme", false },
		{ "--bogus", true }, { "-x", true }, { "", true }, { nullptr, false },
	};
	for (int i = 0; cases[i].option; i++) {
		SCOPED_TRACE(cases[i].option);
		// Input that would answer every prompt: none is asked.
		const result r = run(BOARDPROG_SHIPPED, { cases[i].option, "2" }, "y\ny\n\n");
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.out, banner + (cases[i].invalid ? "Invalid Option!\n" : "") + usage);
	}
}

TEST(Shipped, NoBoardEndsAtTheExitPrompt)
{
	const std::string expected = banner + "Not found ASL board!\nInput Any Key to Exit....";
	// No Phoenix library at all.
	result r = run(BOARDPROG_SHIPPED, {}, "\n", "", { "LD_LIBRARY_PATH=/nonexistent" });
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, expected);
	// The stand-in library without a board set, every mode.
	for (const char *option : { "", "--autorun", "--design" }) {
		std::vector<std::string> args;
		if (*option)
			args.push_back(option);
		r = run(BOARDPROG_SHIPPED, args, "", "", { std::string("LD_LIBRARY_PATH=") + PHXAPI_FOLDER });
		EXPECT_EQ(r.status, 0) << option;
		EXPECT_EQ(r.out, expected) << option;
	}
}

// The Phoenix module starts "<root>/tools/boardprog" of the installation
// whose configuration folder is "<root>/api/etc/": the staged tree has the
// tool there.
TEST(Shipped, StagedWhereTheModuleStartsIt)
{
	const std::string stage = BOARDPROG_STAGE;
	char root[1024];
	installation_root((stage + "/api/etc/").c_str(), root, sizeof(root));
	ASSERT_STREQ(root, (stage + "/").c_str());
	const std::string tool = std::string(root) + "tools/boardprog";
	struct stat st;
	ASSERT_EQ(stat(tool.c_str(), &st), 0) << tool;
	EXPECT_EQ(access(tool.c_str(), X_OK), 0);
	struct stat built;
	ASSERT_EQ(stat(BOARDPROG_SHIPPED, &built), 0);
	EXPECT_EQ(st.st_ino, built.st_ino);
}
