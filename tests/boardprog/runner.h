// Runs a boardprog binary as a child process: its arguments, standard
// input from a text, a board set description for the test build, and what
// it wrote on standard output and error.
#pragma once

#include <string>
#include <vector>

namespace boardprogtest {

struct result {
	std::string out;
	std::string err;
	int status = -1;	// exit status, -1 when it did not exit normally
};

// A temporary folder removed with the object.
class tempdir
{
public:
	tempdir();
	~tempdir();
	const std::string &path() const { return m_path; }
	std::string write(const std::string &name, const std::string &text) const;

private:
	std::string m_path;
};

// `boards` (a description text) is handed to the test build through
// BOARDPROG_BOARDSET when not empty; `env` adds NAME=VALUE entries.
result run(const std::string &binary, const std::vector<std::string> &args, const std::string &input,
	   const std::string &boards = std::string(), const std::vector<std::string> &env = {});

// The lines of the test build's report (standard error) that begin with
// "boardprog test: " followed by `what`, without that beginning.
std::vector<std::string> report(const result &r, const std::string &what);

} // namespace boardprogtest
