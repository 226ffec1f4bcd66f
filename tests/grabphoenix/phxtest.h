// The in-process fixture of the Phoenix module tests: the stand-in library
// linked into the test (so the module's loader finds the same simulated
// board set), a temporary installation tree whose etc/ holds the module's
// registry file, a clock of the test's own, the firmware launcher replaced by
// a recorder, and helpers that write board descriptions and read back what
// the module wrote.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "PHXAPI.h"
#include "apitree.h"
#include "firmwareupdate.h"
#include "grabber_phoenix.h"
#include "grabphoenix_globals.h"
#include "grabmsg.h"
#include "module_grabphoenix.h"
#include "myPHX.h"
#include "phxclock.h"
#include "phxsim.h"

namespace phxtest {

// Time that passes only when the module waits: every wait is instant.
class fakeclock : public phxclock
{
public:
	uint32_t tickcount() override { return (uint32_t)now.load(); }
	uint64_t tickcount64() override { return now.load(); }
	void sleep(int ms) override
	{
		slept += ms > 0 ? ms : 0;
		now += ms > 0 ? (uint64_t)ms : 1;
	}
	std::atomic<uint64_t> now{ 100000 };
	std::atomic<int> slept{ 0 };
};

// What the firmware launcher was asked to run.
inline std::vector<std::vector<std::string>> &launches()
{
	static std::vector<std::vector<std::string>> l;
	return l;
}

inline void record_launch(const char *const argv[])
{
	std::vector<std::string> one;
	for (int i = 0; argv[i]; i++)
		one.push_back(argv[i]);
	launches().push_back(one);
}

// A board of a description: its lines; channels are added with channel().
struct boardtext
{
	std::string text;

	boardtext(int number, const std::string &properties, uint32_t info, uint32_t revhw, uint32_t revsw,
		  uint32_t revfwlib, const std::string &design = std::string())
	{
		char line[256];
		snprintf(line, sizeof(line), "board %d\ninfo 0x%X\nrevhw 0x%06X\nrevsw 0x%06X\nrevfwlib 0x%06X\npcie 0x0E\n",
			 number, info, revhw, revsw, revfwlib);
		text = line;
		text += "properties " + properties + "\n";
		if (!design.empty())
			text += "design " + design + "\n";
	}
	boardtext &channel(int position, const std::string &keys = std::string())
	{
		text += "channel " + std::to_string(position) + "\n" + keys;
		return *this;
	}
};

// A Camera Link board of the table row with `model` in its properties.
inline boardtext clboard(int number, const std::string &model, uint32_t revhw = 0x020000, uint32_t revsw = 0x055811)
{
	return boardtext(number, "Model=" + model + "%0A", 0x480, revhw, revsw, revhw);
}

// The keys of a CoaXPress channel whose camera is discovered on its own
// master link and is the maker's.
inline std::string cxpchannel(int position, const std::string &extra = std::string())
{
	const uint32_t link = position >= 2 && position <= 4 ? (uint32_t)position - 1 : 0;
	char line[128];
	snprintf(line, sizeof(line), "clinfo 0x%X\ncxp.discovery 1\ncxp.bitrate 6250\n",
		 1u | (0x300u << (2 * link)));
	return std::string(line) + "cxp.vendor TARNOWELI\ncxp.model C-TEST\ncxp.version 1.0\ncxp.iidc2address 0x10000000\n" +
	       extra;
}

inline boardtext cxpboard(int number, const std::string &model, const std::string &design, uint32_t revhw,
			  uint32_t revfwlib = 0)
{
	return boardtext(number, "Model=" + model + "%0A", 0x400, revhw, 0x070600, revfwlib ? revfwlib : revhw, design);
}

// Calls the stand-in served, with this function name.
inline std::vector<phxsim_call> calls(const char *function = nullptr)
{
	std::vector<phxsim_call> out;
	const int n = phxsim_call_count();
	for (int i = 0; i < n; i++) {
		phxsim_call c;
		if (phxsim_get_call(i, &c) && (!function || strcmp(c.function, function) == 0))
			out.push_back(c);
	}
	return out;
}

// Parameter writes of `param` (options ignored) on (board, position).
inline std::vector<uint32_t> writes(uint32_t param, int board = 1, int position = 1)
{
	std::vector<uint32_t> out;
	for (const phxsim_call &c : calls("ParameterSet")) {
		if ((c.what & ~3u) == param && c.board == board && c.position == position && c.status == 0)
			out.push_back(c.value);
	}
	return out;
}

inline uint32_t param(uint32_t id, int board = 1, int position = 1)
{
	uint32_t v = 0;
	phxsim_get_param(board, position, id, &v);
	return v;
}

class PhoenixTest : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		PHXAPI::libraryname = PHXAPI_LIBRARY;
		ASSERT_EQ(phxapi().load(), 1);
	}

	void SetUp() override
	{
		phxsim_reset();
		phx_set_clock(&clock);
		set_firmwareupdate_launcher(record_launch);
		launches().clear();
		conf = "path libgrabphoenix.so\n";
	}

	void TearDown() override
	{
		module.reset();
		phxsim_reset();
		phx_set_clock(nullptr);
		set_firmwareupdate_launcher(nullptr);
	}

	// Loads the boards, writes the registry file (with the Phoenix log into
	// the tree when `log`) and initialises a fresh module; its answer.
	int32_t start(const std::string &boards, bool log = false, int32_t flags = 0)
	{
		if (!boards.empty()) {
			EXPECT_EQ(phxsim_load_text(boards.c_str(), IIDC2SIM_CAMERAS), 1) << error();
		}
		if (log)
			conf += "phxlog.enable 1\nphxlog.output " + logpath() + "\n";
		regpath = tree.writeEtc("modules/grabphoenix.conf", conf);
		module.reset(new module_grabphoenix);
		module->set_configuration_folder(tree.etc());
		_grabmsg_init init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		init.id = GRABMSG_INITIALIZE;
		init.regpath = regpath.c_str();
		init.flags = flags;
		return module->initialize(init);
	}

	static std::string error()
	{
		char e[512] = "";
		phxsim_get_error(e, sizeof(e));
		return e;
	}

	std::string logpath() const { return tree.root() + "/phx.log"; }

	// The log lines after the module was uninitialised, without their
	// "tick=..;\tthreadid=..;\t" lead.
	std::vector<std::string> loglines()
	{
		if (module)
			module->uninitialize();
		if (m_phxlog.is_valid())
			m_phxlog.finish();
		std::vector<std::string> out;
		std::string text = zelotest::readFile(logpath());
		size_t at = 0;
		while (at < text.size()) {
			size_t end = text.find("\r\n", at);
			if (end == std::string::npos)
				end = text.size();
			std::string line = text.substr(at, end - at);
			at = end + 2;
			const size_t lead = line.find("threadid=");
			if (line.compare(0, 5, "tick=") == 0 && lead != std::string::npos) {
				const size_t tab = line.find('\t', lead);
				line = tab == std::string::npos ? line : line.substr(tab + 1);
			}
			out.push_back(line + "\r\n");
		}
		return out;
	}

	grabber_phoenix *grabber(int i = 0) { return module ? module->get_phxgrabber(i) : nullptr; }

	fakeclock clock;
	zelotest::ApiTree tree{ "phx" };
	std::string conf;
	std::string regpath;
	std::unique_ptr<module_grabphoenix> module;
};

} // namespace phxtest
