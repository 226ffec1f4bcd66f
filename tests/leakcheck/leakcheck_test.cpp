// The leak check at a test program's exit, under the sanitizer options the
// tests run with (test.sh's ASAN_OPTIONS): leakcheck_child runs each case
// and the test reads its exit and its error output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

namespace {

struct outcome {
	bool exited = false;
	int code = -1; // exit status, or the signal that ended it
	std::string err;
};

outcome run_child(const std::string &which)
{
	outcome o;
	int pipefd[2];
	if (pipe(pipefd) != 0)
		return o;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
	posix_spawn_file_actions_addclose(&actions, pipefd[0]);
	posix_spawn_file_actions_addclose(&actions, pipefd[1]);
	std::string program = LEAKCHECK_CHILD;
	std::vector<char *> argv{ &program[0], const_cast<char *>(which.c_str()), nullptr };
	pid_t pid = 0;
	const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(pipefd[1]);
	if (rc != 0) {
		close(pipefd[0]);
		o.err = "spawn failed";
		return o;
	}
	char buf[4096];
	ssize_t n;
	while ((n = read(pipefd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
		if (n > 0)
			o.err.append(buf, static_cast<size_t>(n));
	}
	close(pipefd[0]);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	o.exited = WIFEXITED(status);
	o.code = o.exited ? WEXITSTATUS(status) : WTERMSIG(status);
	return o;
}

// LLVM 14's leak check takes a thread's copy of a loaded library's
// thread-local data that starts 16 bytes past a page boundary for an older C
// library's layout, reads a bogus range from the heap block's header in front
// of it and crashes scanning it ("Tracer caught signal 11"), after every
// test passed; test.sh turns that guess off (intercept_tls_get_addr=0).
TEST(LeakCheck, ThreadLocalDataAtAPageOffsetOf16LeavesTheCheckWhole)
{
	const outcome o = run_child("tls");
	EXPECT_TRUE(o.exited && o.code == 0) << (o.exited ? "exit status " : "signal ") << o.code << "\n" << o.err;
	EXPECT_EQ(o.err.find("Tracer caught"), std::string::npos) << o.err;
}

// Heap blocks that only a loaded library's thread-local data points to (in
// the main thread and in a thread still running at exit) are not leaks.
TEST(LeakCheck, BlocksKeptByThreadLocalDataAreNotLeaks)
{
	const outcome o = run_child("kept");
	EXPECT_TRUE(o.exited && o.code == 0) << (o.exited ? "exit status " : "signal ") << o.code << "\n" << o.err;
	EXPECT_EQ(o.err.find("LeakSanitizer"), std::string::npos) << o.err;
}

// A block nothing points to is reported and fails the program.
TEST(LeakCheck, ABlockNothingPointsToIsReported)
{
	const outcome o = run_child("leak");
	EXPECT_FALSE(o.exited && o.code == 0) << o.err;
	EXPECT_NE(o.err.find("Direct leak of 77 byte(s) in 1 object(s)"), std::string::npos) << o.err;
}

} // namespace
