// Child processes of the boardprog tests, with their input and output in
// files of a temporary folder.
#include "runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Runs a program as a child process and hands back its exit status and everything it wrote. run()
// puts the input and board text into a temporary folder, starts the child with its standard
// streams on files there, waits, and reads the files before the folder goes away. report() then
// picks the test lines out of the error output.
extern char **environ;

namespace boardprogtest {

namespace {

// A file that cannot be opened reads as an empty string.
std::string read_all(const std::string &path)
{
	std::ifstream f(path);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

} // namespace

tempdir::tempdir()
{
	// A writable array, because mkdtemp() fills in the X characters in place.
	char pattern[] = "/tmp/boardprogtest.XXXXXX";
	const char *p = mkdtemp(pattern);
	m_path = p ? p : "/tmp";
}

tempdir::~tempdir()
{
	// The shared fallback folder is not this object's to remove.
	if (m_path == "/tmp")
		return;
	// rmdir() removes only an empty folder, so a new file name used in run() must be added here.
	const std::string command[] = { "in", "out", "err", "boards.txt" };
	for (const std::string &name : command)
		unlink((m_path + "/" + name).c_str());
	rmdir(m_path.c_str());
}

std::string tempdir::write(const std::string &name, const std::string &text) const
{
	const std::string path = m_path + "/" + name;
	std::ofstream f(path, std::ios::binary);
	f << text;
	// The stream is closed on return, so the text is complete before a child opens it.
	return path;
}

result run(const std::string &binary, const std::vector<std::string> &args, const std::string &input,
	   const std::string &boards, const std::vector<std::string> &env)
{
	tempdir dir;
	const std::string in = dir.write("in", input);
	const std::string out = dir.path() + "/out";
	const std::string err = dir.path() + "/err";
	std::vector<std::string> environment;
	for (char **e = environ; *e; e++) {
		// Drops an inherited board set; 19 is the length of the name with its equals sign.
		if (strncmp(*e, "BOARDPROG_BOARDSET=", 19) != 0)
			environment.push_back(*e);
	}
	if (!boards.empty())
		environment.push_back("BOARDPROG_BOARDSET=" + dir.write("boards.txt", boards));
	for (const std::string &e : env)
		environment.push_back(e);

	std::vector<char *> argv;
	argv.push_back(const_cast<char *>(binary.c_str()));
	for (const std::string &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	// These pointers lead into the strings of environment, which must not change until the child
	// is started.
	std::vector<char *> envp;
	for (std::string &e : environment)
		envp.push_back(const_cast<char *>(e.c_str()));
	envp.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	result r;
	pid_t pid = 0;
	const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (rc != 0) {
		r.err = "cannot start " + binary;
		return r;
	}
	int status = 0;
	// A wait interrupted by a signal is repeated.
	while (waitpid(pid, &status, 0) < 0) {
	}
	// A child ended by a signal gives -1.
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	r.out = read_all(out);
	r.err = read_all(err);
	return r;
}

std::vector<std::string> report(const result &r, const std::string &what)
{
	std::vector<std::string> lines;
	std::istringstream in(r.err);
	std::string line;
	const std::string head = "boardprog test: " + what;
	while (std::getline(in, line)) {
		if (line.compare(0, head.size(), head) == 0)
			lines.push_back(line.substr(16));
	}
	return lines;
}

} // namespace boardprogtest
