// Runs the real zeloconfig binary for the tests: an installation tree with
// the front library, the camera module and a grabber module, the tool in
// <root>/bin (finding ../api as an installation does), its standard input
// piped from a text or typed on a pseudo-terminal once each prompt shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "apitree.h"

namespace zeloconfigtest {

// The write-access keys the tests' simulated cameras take (from their
// settings) and the tool reads from etc/zeloconfig.conf.
extern const char KEYS[];

class installation
{
public:
	// A tree with libzeloapi, a camera module (the shipped one unless
	// given) and the grabber module `grabber`
	// copied as `grabbername` with the registry file `grabberconf`.
	installation(const std::string &tag, const std::string &grabber, const std::string &grabbername,
		     const std::string &grabberconf, const std::string &module = ZELODIG_LIB);

	// The grabber module's settings (etc/modules/<conf>).
	void set_grabber(const std::string &settings);
	// etc/zeloconfig.conf; empty removes it.
	void set_keys(const std::string &text);

	// One run with `input` on standard input: everything written on
	// standard output, and the exit status in `status`.
	std::string run(const std::string &input, int *status = nullptr) const;
	// One run on a pseudo-terminal: each answer is typed once its prompt
	// has appeared in the output; the output so far is returned when a
	// prompt never comes (the run is then ended).
	std::string run_typed(const std::vector<std::pair<std::string, std::string>> &dialogue, int *status = nullptr,
			      bool *allprompts = nullptr) const;

	zelotest::ApiTree tree;
	std::string conf;
	std::string bin;
};

// A program run with piped input (output collected until it ends).
std::string run_program(const std::string &program, const std::string &input, const std::vector<std::string> &env,
			int *status);

} // namespace zeloconfigtest
