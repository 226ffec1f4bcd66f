// The stage tests' runner of a program of the simulated installation as a
// user runs it (no library path: the run path finds ../api), its standard
// output and error read whole, bounded so that a run that hangs fails, and
// the lines of a text.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace stagetest {

struct result {
	std::string out;
	std::string err;
	int status = -1;
	pid_t pid = -1;
};

// Runs `program` with `args` and HOME set to `home` (when given). `input`
// becomes its standard input when given. `watch` sees standard output as
// it grows and may end the run early (it is then killed) by answering false.
inline result run(const std::string &program, const std::vector<std::string> &args, const std::string &home = "",
		  const std::string &input = "", const std::function<bool(pid_t, const std::string &)> &watch = {})
{
	std::vector<std::string> all{ program };
	all.insert(all.end(), args.begin(), args.end());
	std::vector<char *> argv;
	for (std::string &a : all)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	std::vector<std::string> env;
	for (char **e = environ; *e; e++) {
		if (strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0 && (home.empty() || strncmp(*e, "HOME=", 5) != 0))
			env.push_back(*e);
	}
	if (!home.empty())
		env.push_back("HOME=" + home);
	std::vector<char *> envp;
	for (std::string &e : env)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);

	int out[2], err[2];
	EXPECT_EQ(pipe(out), 0);
	EXPECT_EQ(pipe(err), 0);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (!input.empty())
		posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	posix_spawn_file_actions_addclose(&actions, out[0]);
	posix_spawn_file_actions_addclose(&actions, err[0]);
	result r;
	const int rc = posix_spawn(&r.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	close(out[1]);
	close(err[1]);
	if (rc != 0) {
		close(out[0]);
		close(err[0]);
		ADD_FAILURE() << "cannot start " << program;
		return r;
	}
	// Bounded: a run that hangs is ended and fails.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
	bool outopen = true, erropen = true, killed = false;
	while (outopen || erropen) {
		pollfd p[2] = { { outopen ? out[0] : -1, POLLIN, 0 }, { erropen ? err[0] : -1, POLLIN, 0 } };
		if (poll(p, 2, 1000) < 0)
			break;
		char buf[4096];
		for (int i = 0; i < 2; i++) {
			if (!(p[i].revents & (POLLIN | POLLHUP)))
				continue;
			const ssize_t n = read(p[i].fd, buf, sizeof(buf));
			if (n <= 0) {
				(i == 0 ? outopen : erropen) = false;
				continue;
			}
			(i == 0 ? r.out : r.err).append(buf, (size_t)n);
			if (i == 0 && watch && !killed && !watch(r.pid, r.out)) {
				kill(r.pid, SIGKILL);
				killed = true;
			}
		}
		if (!killed && std::chrono::steady_clock::now() > deadline) {
			ADD_FAILURE() << program << " did not end";
			kill(r.pid, SIGKILL);
			killed = true;
		}
	}
	close(out[0]);
	close(err[0]);
	int status = 0;
	waitpid(r.pid, &status, 0);
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return r;
}

inline std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	std::stringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

} // namespace stagetest
