/*
 * Lays out an installation tree, starts the zeloconfig copied into it as a child process, and
 * returns what it printed with its exit status. The constructor and the two setters only write
 * files, so settings must be in place before a run starts. Piped runs send the whole input at once
 * through run_program, while typed runs hold each answer back until its prompt has been seen. Both
 * prepare their argument and environment arrays before forking and collect the child through
 * wait_status.
 */
#include "configrun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace zeloconfigtest {

// The unlock word, adjust commands and open reply must match those the tests put in their cameras'
// settings; change both sides together.
const char KEYS[] = "# write access of the simulated cameras\n"
		    "unlock 0x4E5A7C31\n"
		    "adjust.open !ADJOP\n"
		    "adjust.openreply OK\n"
		    "adjust.enable !ADJEN\n"
		    "adjust.close !ADJCL\n";

namespace {

// Long enough for a loaded machine running the sanitizer build; only a
// hung run ever reaches it.
const int PATIENCE_MS = 120000;

// The result points into the strings of texts, so that vector must outlive it and stay unmodified
// until execve. The closing null pointer is how execve finds the end.
std::vector<char *> pointers(std::vector<std::string> &texts)
{
	std::vector<char *> p;
	for (std::string &t : texts)
		p.push_back(&t[0]);
	p.push_back(nullptr);
	return p;
}

// The tests' environment (their sanitizer options too) without their
// library path; `extra` names the tree's.
std::vector<std::string> child_environment(const std::vector<std::string> &extra)
{
	std::vector<std::string> env;
	for (char **e = environ; *e; e++) {
		// 16 counts the equals sign, so a variable whose name merely starts the same way is kept.
		if (strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0)
			env.push_back(*e);
	}
	for (const std::string &e : extra)
		env.push_back(e);
	return env;
}

// A child killed by a signal gives 128 plus its number: SIGKILL, 9, becomes 137. An interrupted
// wait is simply repeated.
int wait_status(pid_t pid)
{
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::string run_program(const std::string &program, const std::string &input, const std::vector<std::string> &extra,
			int *status)
{
	int in[2], out[2];
	if (pipe(in) != 0 || pipe(out) != 0)
		return "pipe failed";
	std::vector<std::string> args{ program };
	std::vector<std::string> env = child_environment(extra);
	std::vector<char *> argv = pointers(args), envp = pointers(env);
	const pid_t pid = fork();
	if (pid == 0) {
		dup2(in[0], 0);
		dup2(out[1], 1);
		// The child must drop its own copy of the input's write end, or its standard input would
		// never reach the end.
		close(in[0]);
		close(in[1]);
		close(out[0]);
		close(out[1]);
		execve(program.c_str(), argv.data(), envp.data());
		// _exit skips the exit handlers and stdio buffers copied from the test process. Status 127
		// marks a program that could not be started.
		_exit(127);
	}
	// While the parent held out[1], the read loop below would never see the end of output.
	close(in[0]);
	close(out[1]);
	// A child that ends without reading makes write fail instead of killing the test. The setting
	// stays in force for the process.
	signal(SIGPIPE, SIG_IGN);
	// The answers fit the pipe: written at once, then the end of input.
	size_t done = 0;
	while (done < input.size()) {
		const ssize_t n = write(in[1], input.data() + done, input.size() - done);
		if (n <= 0)
			break;
		done += (size_t)n;
	}
	close(in[1]);
	std::string output;
	char buf[4096];
	ssize_t n;
	while ((n = read(out[0], buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR)) {
		if (n > 0)
			output.append(buf, (size_t)n);
	}
	close(out[0]);
	// Waiting comes after the output is drained: a child blocked on a full pipe would never exit.
	const int s = wait_status(pid);
	if (status)
		*status = s;
	return output;
}

installation::installation(const std::string &tag, const std::string &grabber, const std::string &grabbername,
			   const std::string &grabberconf, const std::string &module)
	: tree(tag), conf(grabberconf)
{
	tree.addLibrary(ZELOAPI_LIB);
	const std::string zelodig = tree.addLibrary(module);
	tree.addLibraryAs(grabber, grabbername);
	// The configuration names the module by file name only, so the path addLibrary returns is cut
	// down.
	tree.writeEtc("modules/zelodig.conf", "path\t" + fs::path(zelodig).filename().string() + "\n");
	tree.writeEtc("modules/" + conf, "path " + grabbername + "\n");
	fs::create_directories(tree.root() + "/bin");
	bin = tree.root() + "/bin/zeloconfig";
	fs::copy_file(ZELOCONFIG_BIN, bin, fs::copy_options::overwrite_existing);
	set_keys(KEYS);
}

void installation::set_grabber(const std::string &settings)
{
	tree.writeEtc("modules/" + conf, settings);
}

void installation::set_keys(const std::string &text)
{
	if (text.empty())
		tree.removeEtc("zeloconfig.conf");
	else
		tree.writeEtc("zeloconfig.conf", text);
}

std::string installation::run(const std::string &input, int *status) const
{
	// A sanitizer's dlopen loses the front library's run path: the folder is
	// named as well, as for any tool of the kit under a sanitizer.
	return run_program(bin, input, { "LD_LIBRARY_PATH=" + tree.api() }, status);
}

std::string installation::run_typed(const std::vector<std::pair<std::string, std::string>> &dialogue, int *status,
				    bool *allprompts) const
{
	if (allprompts)
		*allprompts = false;
	int master = -1;
	std::vector<std::string> args{ bin };
	std::vector<std::string> env = child_environment({ "LD_LIBRARY_PATH=" + tree.api() });
	std::vector<char *> argv = pointers(args), envp = pointers(env);
	const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
	if (pid < 0)
		return "forkpty failed";
	if (pid == 0) {
		execve(bin.c_str(), argv.data(), envp.data());
		_exit(127);
	}
	std::string output;
	// Search start, just past the last answered prompt, so a repeated prompt text must appear
	// anew. Searching the collected output also finds a prompt split over two reads.
	size_t seen = 0;
	size_t step = 0;
	bool ended = false;
	while (!ended) {
		if (step < dialogue.size()) {
			const size_t at = output.find(dialogue[step].first, seen);
			if (at != std::string::npos) {
				seen = at + dialogue[step].first.size();
				const std::string line = dialogue[step].second + "\n";
				if (write(master, line.data(), line.size()) < 0)
					break;
				step++;
				// One read may have brought the next prompt too, so look again before waiting for
				// more output.
				continue;
			}
		}
		pollfd p = { master, POLLIN, 0 };
		// The limit applies to each silence, not to the whole run, as every wait starts afresh.
		const int r = poll(&p, 1, PATIENCE_MS);
		if (r <= 0)
			break;
		char buf[4096];
		const ssize_t n = read(master, buf, sizeof(buf));
		// On Linux the master's read fails with EIO once the child's side is closed, so an error
		// here is also the normal end.
		if (n <= 0)
			ended = true;
		else
			output.append(buf, (size_t)n);
	}
	// Leaving the loop early means the child may still be waiting for input; without the kill,
	// wait_status could block for ever.
	if (!ended)
		kill(pid, SIGKILL);
	close(master);
	const int s = wait_status(pid);
	if (status)
		*status = s;
	if (allprompts)
		*allprompts = step == dialogue.size();
	return output;
}

} // namespace zeloconfigtest
