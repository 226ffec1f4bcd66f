// The application guide docs/api.md, the old interface's page docs/api3.md
// and their examples (examples/guide/*.c): every example is shown whole on
// one page, and each one, built the way the README builds an application
// (pkg-config on the simulated installation) and run as a user runs it,
// prints the facts the page states about it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "apitree.h"
#include "stagerun.h"

namespace {

using stagetest::lines_of;
using zelotest::readFile;

const std::string source = GUIDE_SOURCE;

// Runs a shell command; its standard output and error, and its exit status.
int shell(const std::string &command, std::string &out)
{
	out.clear();
	FILE *p = popen((command + " 2>&1").c_str(), "r");
	if (p == nullptr)
		return -1;
	char buf[4096];
	for (size_t n; (n = fread(buf, 1, sizeof(buf), p)) > 0;)
		out.append(buf, n);
	const int status = pclose(p);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pages that show the examples.
const char *const pages[] = { "docs/api.md", "docs/api3.md" };

// The code blocks of the pages that show an example: a line
// [`examples/guide/<name>.c`](../examples/guide/<name>.c): opens it, then
// a ```c block follows; the text of each by its file name.
std::multimap<std::string, std::string> guide_blocks()
{
	const std::regex link(R"(^\[`examples/guide/([a-z]+\.c)`\]\(\.\./examples/guide/\1\):$)");
	std::multimap<std::string, std::string> blocks;
	for (const char *page : pages) {
		const std::vector<std::string> doc = lines_of(readFile(source + "/" + page));
		EXPECT_FALSE(doc.empty()) << page;
		for (size_t i = 0; i < doc.size(); i++) {
			std::smatch m;
			if (!std::regex_match(doc[i], m, link))
				continue;
			size_t j = i + 1;
			while (j < doc.size() && doc[j].empty())
				j++;
			EXPECT_TRUE(j < doc.size() && doc[j] == "```c") << "no C block after line " << i + 1 << " of " << page;
			std::string text;
			for (j++; j < doc.size() && doc[j] != "```"; j++)
				text += doc[j] + "\n";
			EXPECT_LT(j, doc.size()) << "the block of " << m[1] << " does not end";
			blocks.emplace(m[1], text);
		}
	}
	return blocks;
}

TEST(Guide, ShowsEachExampleAsItsFileIs)
{
	const std::multimap<std::string, std::string> blocks = guide_blocks();
	std::vector<std::string> files;
	if (DIR *d = opendir((source + "/examples/guide").c_str())) {
		while (dirent *e = readdir(d)) {
			const std::string name = e->d_name;
			if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0)
				files.push_back(name);
		}
		closedir(d);
	}
	ASSERT_FALSE(files.empty());
	for (const std::string &name : files) {
		EXPECT_EQ(blocks.count(name), 1u) << name << " is shown once in docs/api.md or docs/api3.md";
		auto b = blocks.find(name);
		if (b != blocks.end()) {
			EXPECT_EQ(b->second, readFile(source + "/examples/guide/" + name)) << name;
		}
	}
	for (const auto &b : blocks)
		EXPECT_NE(std::find(files.begin(), files.end(), b.first), files.end()) << b.first << " has no file";
}

// Does `lines` match `patterns`, each a regular expression one line
// matches whole, or "*" and an expression any number of lines match?
bool matches(const std::vector<std::string> &lines, size_t l, const std::vector<std::string> &patterns, size_t p)
{
	if (p == patterns.size())
		return l == lines.size();
	const std::string &pattern = patterns[p];
	if (!pattern.empty() && pattern[0] == '*') {
		const std::regex each(pattern.substr(1));
		for (size_t k = l;; k++) {
			if (matches(lines, k, patterns, p + 1))
				return true;
			if (k == lines.size() || !std::regex_match(lines[k], each))
				return false;
		}
	}
	return l < lines.size() && std::regex_match(lines[l], std::regex(pattern)) &&
	       matches(lines, l + 1, patterns, p + 1);
}

struct example {
	const char *name;
	const char *args;
	std::vector<std::string> output;
	// Lines added to the simulated grabber's settings of a copy of the
	// installation the example then runs on (none: the installation itself),
	// and a word that names that run.
	const char *settings = "";
	const char *variant = "";
};

// Patterns of the mode walk: any number of lines of properties with a range.
const std::string ranged = "*(?!.*no range).*";

// The old interface's capture on camera `camera`: the events it names, the
// capture mode before the buffers, a snap and a sequence with their events,
// a frame replaced before it was locked, and a wait for an exposure end
// after the stop (camera 2's came during the capture; the others never send
// one, and the wait runs to its time-out).
std::vector<std::string> oldcapture_output(int camera)
{
	std::vector<std::string> lines = {
		camera == 2 ? "events the camera names: 0x1F" : "events the camera names: 0x17",
		"no capture mode:",
		"  zelo_allocframe\\(3\\) +FALSE 0x80000104 0x80000104: libzelodig\\.so\\.4: Status is not stable!",
		"snap \\(capture mode 0\\):",
		"  zelo_precapture\\(0\\) +TRUE",
		"  zelo_allocframe\\(3\\) +TRUE",
		"  zelo_getframecount +TRUE",
		"    3 buffers",
		"  zelo_precapture\\(1\\) +FALSE 0x80000104 0x80000104: libzelodig\\.so\\.4: Status is not stable!",
		"  zelo_capture +TRUE",
		"*  zelo_wait +event 0x02, [1-3] frames",
		"  zelo_wait +event 0x04, 3 frames",
		"  zelo_wait +event 0x10, 3 frames",
		"  zelo_idle \\(stopped\\) +TRUE",
		"  zelo_lockdata\\(2\\) +TRUE",
		"    4096 bytes a row, first pixel [0-9]+",
		"  zelo_unlockdata +TRUE",
		"  zelo_freeframe +TRUE",
		"sequence \\(capture mode 1\\):",
		"  zelo_precapture\\(1\\) +TRUE",
		"  zelo_allocframe\\(4\\) +TRUE",
		"  zelo_capture +TRUE",
		"*  zelo_wait +event 0x02, [0-9]+ frames",
		"  zelo_wait +event 0x04, [0-9]+ frames",
		"  zelo_lockdata\\(0\\) +TRUE",
		"    (9|[1-9][0-9]+) frames came: frame 0 was replaced",
		"  zelo_wait, no events +FALSE 0x80000808 0x80000808: libzelodig\\.so\\.4: Invalid Parameter!",
		"  zelo_freeframe +FALSE 0x80000101 0x80000101: libzelodig\\.so\\.4: Status is busy!",
		"  zelo_idle +TRUE",
	};
	if (camera == 2) {
		lines.insert(lines.end(), { "  zelo_wait\\(0x08\\) +TRUE", "    event 0x08" });
	} else {
		lines.push_back("  zelo_wait\\(0x08\\) +FALSE 0x80000106 0x80000106: libzelodig\\.so\\.4: Process Timeout!");
	}
	lines.insert(lines.end(), { "  zelo_wait\\(0x18\\) +TRUE", "    event 0x10", "  zelo_freeframe +TRUE" });
	return lines;
}

// The capture example on camera `camera`: the events it names, a snap whose
// buffers lock at one address (camera 1) or one each, a sequence, and a wait
// for an exposure end after the stop.
std::vector<std::string> capture_output(int camera)
{
	return {
		camera == 2 ? "events the camera names: 0x0000371F" : "events the camera names: 0x00003717",
		"snap: stopped 0x00000001 after 4 frames",
		"snap: one frame-ready event 0x00000001 stands for all 4",
		"snap: no second one 0x80000106",
		camera == 1 ? "snap: buffers 0 to 3 locked one after another at 1 address"
			    : "snap: buffers 0 to 3 locked one after another at 4 addresses",
		"sequence: one event, frames 0 to [0-9]+",
		"*sequence: one event, frames [0-9]+ to [0-9]+|  frame ([0-9]+) in buffer [0-3], stamp \\1|"
		"  frame [0-9]+ overwritten by frame [0-9]+",
		"sequence: stopped after [0-9]+ frames, status 2",
		camera == 2 ? "after the stop: a wait for an exposure end 0x00000001, for it or the stop 0x00000001 event 0x10"
			    : "after the stop: a wait for an exposure end 0x80000106, for it or the stop 0x00000001 event 0x10",
	};
}

// What the write example prints on camera 0 (SENSOR MODE and EXPOSURE TIME
// not writable, BINNING 1 alone, no TRIGGER ACTIVE value) and camera 2.
const std::vector<std::string> writes_output_0 = {
	"BINNING +3 +query 0x80000821 3 +set 0x80000821  set-and-get 0x80000821 3 +holds 1",
	"BINNING +2\\.5 +query 0x80000821 2\\.5 +set 0x80000821  set-and-get 0x80000821 2\\.5 +holds 1",
	"BINNING +1\\.75 +nearest 0x00000001 1",
	"BINNING +2\\.5 +next +0x80000822 2\\.5",
	"SENSOR MODE +1 +query 0x00000001 1 +set 0x00000001  set-and-get 0x00000001 1 +holds 1",
	"SENSOR MODE +12 +query 0x80000821 12 +set 0x80000821  set-and-get 0x80000823 12 +holds 1",
	"EXPOSURE TIME +not writable, every value is taken \\(0x00800000\\)",
	"EXPOSURE TIME +0\\.02 +query 0x00000001 0\\.01 +set 0x80000823  set-and-get 0x80000823 0\\.02 +holds 0\\.01",
	"TRIGGER ACTIVE 0 +query 0x80000821 0 +set 0x80000821  set-and-get 0x00000001 0 +holds 0",
	"TRIGGER ACTIVE 1 +query 0x80000821 1 +set 0x80000821  set-and-get 0x80000823 1 +holds 0",
};
const std::vector<std::string> writes_output_2 = {
	"BINNING +3 +query 0x80000821 3 +set 0x80000821  set-and-get 0x80000821 3 +holds 1",
	"BINNING +2\\.5 +query 0x00000001 2\\.5 +set 0x00000001  set-and-get 0x00000001 2 +holds 2",
	"BINNING +1\\.75 +nearest 0x00000001 1",
	"BINNING +2\\.5 +next +0x00000001 4",
	"SENSOR MODE +1 +query 0x00000001 1 +set 0x00000001  set-and-get 0x00000001 1 +holds 1",
	"SENSOR MODE +12 +query 0x00000001 12 +set 0x00000001  set-and-get 0x00000001 12 +holds 12",
	"EXPOSURE TIME +writable, every value is taken \\(0x00800000\\)",
	"EXPOSURE TIME +0\\.02 +query 0x00000001 ([0-9.]+) +set 0x00000001  set-and-get 0x00000001 \\1 +holds \\1",
	"TRIGGER ACTIVE 0 +query 0x80000821 0 +set 0x80000821  set-and-get 0x80000821 0 +holds 1",
	"TRIGGER ACTIVE 1 +query 0x00000001 1 +set 0x00000001  set-and-get 0x00000001 1 +holds 1",
};

// The sub-array example on a camera whose positions and sizes go in steps
// of `step` over a sensor 2048 wide.
std::vector<std::string> subarray_output(int step)
{
	const std::string off = "HPOS 1024, HSIZE 1024, MODE 1", invalid = "0x8000082B Invalid Subarray! +";
	return {
		"sensor width 2048, HSIZE " + std::to_string(step) + " to 2048 in steps of " + std::to_string(step),
		"SUBARRAY MODE 1 +0x00000001 +HPOS 0, HSIZE 2048, MODE 1",
		"HPOS +1024 +0x00000001 +HPOS 1024, HSIZE 2048, MODE 1",
		"SUBARRAY MODE 2 +" + invalid + "HPOS 1024, HSIZE 2048, MODE 1",
		"HSIZE +1024 +0x00000001 +" + off,
		"SUBARRAY MODE 2 +0x00000001 +HPOS 1024, HSIZE 1024, MODE 2",
		"HPOS +" + std::to_string(1024 + step) + " +" + invalid + "HPOS 1024, HSIZE 1024, MODE 2",
		"SUBARRAY MODE 1 +0x00000001 +" + off,
		"HPOS +0 +0x00000001 +HPOS 0, HSIZE 1024, MODE 1",
		"HSIZE +2048 +0x00000001 +HPOS 0, HSIZE 2048, MODE 1",
	};
}

// What the pages say each example prints on the simulated cameras.
const example examples[] = {
	{ "walk",
	  "2",
	  { "0x00400210 SENSOR MODE +RW [0-9]+", "*0x00[0-9A-F]{6} [A-Z][^[]* +R[-W]( .*)?",
	    "0x001C0010 NUMBER OF OUTPUT TRIGGER CONNECTOR +R- 3", "0x001C0110 OUTPUT TRIGGER SOURCE\\[0\\] +RW [0-9]+",
	    "  3 elements \\(0x001C0010\\), ids 0x100 apart:", "  0x001C0210 OUTPUT TRIGGER SOURCE\\[1\\] +RW [0-9]+",
	    "  0x001C0310 OUTPUT TRIGGER SOURCE\\[2\\] +RW [0-9]+", "0x001C0120 OUTPUT TRIGGER POLARITY +RW [0-9]+",
	    "0x001C0220 OUTPUT TRIGGER POLARITY +RW [0-9]+", "0x001C0320 OUTPUT TRIGGER POLARITY +RW [0-9]+", "*.*",
	    "0x00410A20 FRAME STAMP PRODUCER +R- 2", "[0-9]+ properties, then 0x80000828" } },
	{ "attributes",
	  "1",
	  { "EXPOSURE TIME: real, unit s, group 0x4, answer 88", "  readable, writable at any time",
	    "  minimum [0-9.e-]+, maximum [0-9.e-]+", "  step [0-9.e-]+", "  default [0-9.e-]+",
	    "TRIGGER MODE: mode, unit none, group 0x2, answer 88", "  readable, writable while not capturing, value texts",
	    "  minimum 1, maximum 6", "  default 1", "SUBARRAY HSIZE: integer, unit none, group 0x400, answer 88",
	    "  readable, writable only without buffers, changes the image", "  minimum 4, maximum 2048", "  step 4",
	    "  default 2048", "SENSOR TEMPERATURE: real, unit degree Celsius, group 0x80, answer 88",
	    "  readable, changes by itself", "  minimum -50, maximum 50", "  step 0.1",
	    "TIMING READOUT TIME: real, unit s, group 0x10000, answer 88", "  readable", "0x00100260: 0x80000825" } },
	// Each camera's mode properties without a range show their values,
	// found from their value back; a default that is no value is named.
	{ "modes",
	  "0",
	  { ranged, "TRIGGER MODE \\(no range\\): 1 NORMAL", "TRIGGER ACTIVE \\(no range\\): none", ranged,
	    "IMAGE PIXEL TYPE: 2 MONO16; default 0, not offered", ranged, "BINNING 3: 3 \\(0x80000821\\)",
	    "EXPOSURE TIME: 0.01 \\(0x8000082D\\)" } },
	{ "modes",
	  "1",
	  { "SENSOR MODE: 1 AREA", "COLORTYPE: 1 B/W",
	    "TRIGGER SOURCE: 1 INTERNAL 2 EXTERNAL 3 SOFTWARE 4 MASTER PULSE", "TRIGGER MODE: 1 NORMAL 6 START", ranged,
	    "BINNING: 1 1x1 2 2x2 4 4x4", ranged, "IMAGE PIXEL TYPE: 2 MONO16 3 MONO12; default 0, not offered",
	    "BUFFER PIXEL TYPE: 2 MONO16 3 MONO12; default 0, not offered", ranged, "BINNING 3: 3 \\(0x80000821\\)",
	    "EXPOSURE TIME: 0.01 \\(0x8000082D\\)" } },
	{ "modes",
	  "2",
	  { ranged, "TRIGGER MODE \\(no range\\): 1 NORMAL 6 START",
	    "TRIGGER ACTIVE \\(no range\\): 1 EDGE 2 LEVEL 3 SYNCREADOUT", "TRIGGER GLOBAL EXPOSURE \\(no range\\): 3 DELAYED",
	    ranged, "SYNC READOUT SYSTEM BLANK \\(no range\\): 1 STANDARD 2 MINIMUM", ranged,
	    "IMAGE PIXEL TYPE: 2 MONO16; default 0, not offered", ranged, "BINNING 3: 3 \\(0x80000821\\)",
	    "EXPOSURE TIME: 0.01 \\(0x8000082D\\)" } },
	{ "order",
	  "1",
	  { "no buffers: status 4", "  BINNING \\(no buffers\\) +0x00000001",
	    "  TRIGGER MODE \\(not capturing\\) +0x00000001", "  EXPOSURE TIME \\(any time\\) +0x00000001",
	    "  zelocap_start +0x80000103 Status is not ready!", "  zelobuf_alloc +0x00000001", "buffers: status 2",
	    "  BINNING \\(no buffers\\) +0x80000104 Status is not stable!",
	    "  TRIGGER MODE \\(not capturing\\) +0x00000001", "  EXPOSURE TIME \\(any time\\) +0x00000001",
	    "  zelobuf_alloc again +0x80000104 Status is not stable!", "  zelobuf_lockframe +0x80000101 Status is busy!",
	    "  zelocap_firetrigger +0x80000107 Status is not busy!", "  zelocap_start +0x00000001", "capturing: status 1",
	    "  BINNING \\(no buffers\\) +0x80000101 Status is busy!",
	    "  TRIGGER MODE \\(not capturing\\) +0x80000101 Status is busy!", "  EXPOSURE TIME \\(any time\\) +0x00000001",
	    "  zelobuf_release +0x80000101 Status is busy!", "  zelocap_start again +0x80000101 Status is busy!",
	    "  zelocap_stop +0x00000001", "stopped: status 2", "  BINNING \\(no buffers\\) +0x80000104 Status is not stable!",
	    "  TRIGGER MODE \\(not capturing\\) +0x00000001", "  EXPOSURE TIME \\(any time\\) +0x00000001",
	    "  zelobuf_release +0x00000001", "released: status 3", "  BINNING \\(no buffers\\) +0x00000001",
	    "  TRIGGER MODE \\(not capturing\\) +0x00000001", "  EXPOSURE TIME \\(any time\\) +0x00000001" } },
	{ "capture", "0", capture_output(0) },
	{ "capture", "1", capture_output(1) },
	{ "capture", "2", capture_output(2) },
	{ "writes", "0", writes_output_0 },
	{ "writes", "2", writes_output_2 },
	{ "subarray", "0", subarray_output(1) },
	{ "subarray", "2", subarray_output(4) },
	// A program slower than the camera: no wait reports the frames it
	// missed, the buffers hold the newest; a frame the grabber lost is one
	// wait's 0x80000301 and nothing else.
	{ "lostframes",
	  "0",
	  { "waits: [0-9]+ answered a frame-ready event, 0 answered 0x80000301",
	    "frames: [0-9]+ came; the buffers hold the newest 4, stamps [0-9]+ to [0-9]+; [0-9]+ were overwritten unread",
	    "TRANSFER INFO LOST COUNT: 0x80000825" } },
	{ "lostframes",
	  "0",
	  { "waits: [0-9]+ answered a frame-ready event, 1 answered 0x80000301",
	    "frames: [0-9]+ came; the buffers hold the newest 4, stamps [0-9]+ to [0-9]+; [0-9]+ were overwritten unread",
	    "TRANSFER INFO LOST COUNT: 0x80000825" },
	  "grabber0.inject.lostframe 3\n",
	  "grabberlost" },
	{ "timestamps",
	  "1",
	  { "time stamp producer 2 ZELO MODULE", "blocks 0x00000001 0x00000001: 4 time stamps \\(producer 2\\), 4 frame stamps",
	    "frame 0: ([0-9]+\\.[0-9]{6}) s, stamp 0; block \\1 s, 0; array \\1 s",
	    "frame 1: ([0-9]+\\.[0-9]{6}) s, stamp 1; block \\1 s, 1; array \\1 s",
	    "frame 2: ([0-9]+\\.[0-9]{6}) s, stamp 2; block \\1 s, 2; array \\1 s",
	    "frame 3: ([0-9]+\\.[0-9]{6}) s, stamp 3; block \\1 s, 3; array \\1 s", "frame 4: 0x80000822" } },
	{ "errors",
	  "",
	  { "init failed: 0x80000808 -> 0x00000001 \"Invalid Parameter!\"",
	    "another code: 0x80000206 -> 0x80000808 \"\"", "open failed: 0x80000206 -> 0x80000807 \"\"",
	    "asked of camera 0: 0x80000206 -> 0x00000001 \"No cameras!\"",
	    "a capture failure: 0x80000103 -> 0x00000001 \"Status is not ready!\"",
	    "no such code: 0x80000999 -> 0x00000001 \"Undescribable!\"", "a success: 0x00000001 -> 0x80000802 \"\"" } },
	// The old interface (docs/api3.md): the capture mode before the
	// buffers, a snap and a sequence with their events.
	{ "oldcapture", "0", oldcapture_output(0) },
	{ "oldcapture", "1", oldcapture_output(1) },
	{ "oldcapture", "2", oldcapture_output(2) },
	// The old interface's codes: the one-value calls fold a refusal, the
	// property calls name it, and the last error stays after a success.
	{ "oldcodes",
	  "0",
	  { "zelo_setexposuretime\\(0\\.02\\) +FALSE 0x80000808 0x80000808: libzelodig\\.so\\.4: Invalid Parameter!",
	    "zelo_setpropertyvalue\\(EXPOSURE TIME, 0\\.02\\) +FALSE 0x80000823 0x80000823: libzelodig\\.so\\.4: Property is "
	    "not writable!",
	    "zelo_setbinning\\(3\\) +FALSE 0x80000808 0x80000808: libzelodig\\.so\\.4: Invalid Parameter!",
	    "zelo_setpropertyvalue\\(BINNING, 3\\) +FALSE 0x80000821 0x80000821: libzelodig\\.so\\.4: Invalid Value!",
	    "zelo_getlasterror\\(h, NULL, 0\\): 0x80000821", "zelo_setbinning\\(1\\) +TRUE",
	    "zelo_getlasterror\\(h, NULL, 0\\): 0x80000821" } },
};

void PrintTo(const example &e, std::ostream *os)
{
	*os << e.name << " " << e.args << " " << e.variant;
}

// The name of a run: the example, its arguments and its variant.
std::string run_name(const example &e)
{
	std::string name = e.name;
	if (e.args[0] != '\0')
		name += std::string("_") + e.args;
	if (e.variant[0] != '\0')
		name += std::string("_") + e.variant;
	return name;
}

class GuideExample : public testing::TestWithParam<example> {};

TEST_P(GuideExample, BuildsAndPrintsWhatTheGuideSays)
{
	const example &e = GetParam();
	const std::string program = std::string(GUIDE_WORK) + "/" + run_name(e);
	std::string out;
	// The README's build line, with the flags the kit was built with.
	const std::string build = "PKG_CONFIG_PATH=" GUIDE_STAGE "/lib/pkgconfig " GUIDE_CC " " GUIDE_CFLAGS
				  " -std=c99 -Wall -Wextra -Werror " + source + "/examples/guide/" + e.name +
				  ".c $(PKG_CONFIG_PATH=" GUIDE_STAGE "/lib/pkgconfig pkg-config --cflags --libs zeloapi) -o " +
				  program;
	ASSERT_EQ(shell(build, out), 0) << build << "\n" << out;
	// Run as a user runs it: no library path, the run path finds the kit.
	namespace fs = std::filesystem;
	std::string environment = "env -u LD_LIBRARY_PATH ";
	const std::string copy = std::string(GUIDE_WORK) + "/stage-" + run_name(e);
	std::error_code ignored;
	if (e.settings[0] != '\0') {
		// A copy of the installation with more settings, its libraries
		// taken from the copy (they read the settings beside them).
		fs::remove_all(copy, ignored);
		fs::copy(GUIDE_STAGE, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
		std::ofstream(copy + "/api/etc/modules/grabsim.conf", std::ios::app) << e.settings;
		environment = "env LD_LIBRARY_PATH=" + copy + "/api ";
	}
	const int status = shell(environment + program + " " + e.args, out);
	fs::remove_all(copy, ignored);
	ASSERT_EQ(status, 0) << out;
	EXPECT_TRUE(matches(lines_of(out), 0, e.output, 0)) << e.name << " printed:\n" << out;
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideExample, testing::ValuesIn(examples),
			 [](const testing::TestParamInfo<example> &info) { return run_name(info.param); });

} // namespace
