// zelosnap as a user runs it on the simulated installation: what it makes
// of its arguments (each bad one named in one line, exit status 1; help,
// exit status 0), an output file that cannot be written refused before
// anything is captured, and a long capture whose memory does not grow
// with the frame count.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "stagerun.h"

namespace {

using stagetest::result;

// Runs zelosnap with `args`; `watch` sees standard output as it grows and
// may end the run early (it is then killed) by answering false.
result run(const std::vector<std::string> &args, const std::function<bool(pid_t, const std::string &)> &watch = {})
{
	return stagetest::run(ZELOSNAP, args, "", "", watch);
}

size_t lines(const std::string &text)
{
	size_t n = 0;
	for (char c : text)
		n += c == '\n';
	return n;
}

TEST(Zelosnap, EachBadArgumentIsNamedInOneLine)
{
	const struct {
		std::vector<std::string> args;
		const char *named;
	} cases[] = {
		{ { "abc" }, "\"abc\"" },
		{ { "1x" }, "\"1x\"" },
		{ { "-1" }, "\"-1\"" },
		{ { "0", "1" }, "\"1\"" },
		{ { "-n", "1.5" }, "\"1.5\"" },
		{ { "-n", "0" }, "\"0\"" },
		{ { "-n", "abc" }, "\"abc\"" },
		{ { "-n", "-3" }, "\"-3\"" },
		{ { "-n", "4294967297" }, "\"4294967297\"" },
		{ { "-n", "2147483648" }, "\"2147483648\"" },
		{ { "-n", "" }, "\"\"" },
		{ { "-n" }, "\"-n\"" },
		{ { "-o" }, "\"-o\"" },
		{ { "-x" }, "\"-x\"" },
		{ { "--frames=3" }, "\"--frames=3\"" },
		{ { "--", "-n3" }, "\"-n3\"" },
	};
	for (const auto &c : cases) {
		std::string shown;
		for (const std::string &a : c.args)
			shown += "[" + a + "] ";
		SCOPED_TRACE(shown);
		const result r = run(c.args);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(lines(r.err), 1u) << r.err;
		EXPECT_EQ(r.err.rfind("zelosnap: ", 0), 0u) << r.err;
		EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
	}
}

TEST(Zelosnap, HelpAndTheUsualFormsOfOptions)
{
	for (const char *help : { "-h", "--help" }) {
		const result r = run({ help });
		EXPECT_EQ(r.status, 0) << help;
		EXPECT_EQ(r.out.rfind("usage: zelosnap [-n FRAMES] [-o FILE] [INDEX]\n", 0), 0u) << r.out;
		EXPECT_EQ(r.err, "");
	}
	char folder[] = "/tmp/zelosnap.XXXXXX";
	ASSERT_NE(mkdtemp(folder), nullptr);
	const std::string pgm = std::string(folder) + "/one.pgm";
	// -n2 and -oFILE joined, "--" before the index.
	const result r = run({ "-n2", "-o" + pgm, "--", "1" });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_TRUE(std::regex_search(r.out, std::regex("^camera 1: K17816-20CU.*\nframe 0: time .*\nframe 1: time .*\n"
							"wrote frame 1 to .*one\\.pgm: 2048 x 2048, 16 bits\n$")))
		<< r.out;
	std::ifstream file(pgm, std::ios::binary | std::ios::ate);
	EXPECT_EQ((long)file.tellg(), (long)(strlen("P5\n2048 2048\n65535\n") + 2048 * 2048 * 2));
	unlink(pgm.c_str());
	rmdir(folder);
}

// The output is opened before the camera: a path that cannot be written is
// said with the system's reason and nothing is captured.
TEST(Zelosnap, OutputThatCannotBeWrittenIsRefusedFirst)
{
	const struct {
		const char *path;
		const char *reason;
	} cases[] = {
		{ "/nonexistent-folder/frame.pgm", "No such file or directory" },
		{ "/tmp", "Is a directory" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		const result r = run({ "-n", "2", "-o", c.path });
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, std::string("zelosnap: cannot write ") + c.path + ": " + c.reason + "\n");
	}
}

// The highest frame number standard output names so far ("frame N: ..."
// or "frames A to B: lost ..."); -1 before the first.
int newest_frame(const std::string &out)
{
	static const std::regex line("(?:^|\n)frames? (?:[0-9]+ to )?([0-9]+):");
	int newest = -1;
	for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
		newest = std::max(newest, atoi((*it)[1].str().c_str()));
	return newest;
}

long peak_kib(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string key;
	long value = -1;
	while (status >> key) {
		if (key == "VmHWM:") {
			status >> value;
			break;
		}
	}
	return value;
}

// A capture of a hundred thousand frames of 8 MiB runs through a ring of a
// few buffers: the peak memory after some hundred frames is that after the
// first twenty. (It is ended there; the whole run would take an hour.)
TEST(Zelosnap, ManyFramesRunInBoundedMemory)
{
	long early = -1, late = -1;
	const result r = run({ "-n", "100000" }, [&](pid_t pid, const std::string &out) {
		const int newest = newest_frame(out);
		if (early < 0 && newest >= 20)
			early = peak_kib(pid);
		if (early >= 0 && newest >= 150) {
			late = peak_kib(pid);
			return false;
		}
		return true;
	});
	ASSERT_GT(early, 0) << r.out << r.err;
	ASSERT_GT(late, 0) << r.out << r.err;
	EXPECT_LT(late - early, 32 * 1024) << "peak " << early << " KiB at frame 20, " << late << " KiB at frame 150";
	// Far below the 800 GB that a buffer per frame would take.
	EXPECT_LT(late, 2 * 1024 * 1024);
}

} // namespace
