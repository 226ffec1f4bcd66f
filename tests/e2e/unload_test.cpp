// An application that leaves without zeloapi_uninit: the camera module's
// devices, their copy threads and the grabber module's capture thread are
// still there when the process exits or when the front library is unloaded.
// Each case runs in a child process; the parent waits for it with a
// generous time-out, so that a child that never ends fails the test
// instead of hanging the run. Either way the camera module ends its use of
// the grabber module (its surprise termination) before the grabber module's
// static objects go: the simulated grabber module logs both.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "apifront.h"
#include "zeloapi4.h"

namespace {

// How the child leaves once it has left its camera as the case says.
enum class leaving {
	exit_process,  // exit() with everything still loaded
	unload_front,  // dlclose of the front library, then _exit
};

enum class left {
	opened,     // the device open, no buffers
	capturing,  // a sequence capture running
	stopped,    // frames captured, the capture stopped, buffers kept
};

struct unloadcase {
	const char *name;
	left state;
	leaving how;
};

// The child's exit codes for set-up failures (kept apart from the sanitizers').
enum { CHILD_OK = 0, CHILD_NOLOAD = 40, CHILD_NOINIT, CHILD_NOFRAME, CHILD_NOSTOP };

int run_child(zelotest::ApiFront &front, const unloadcase &c)
{
	if (!front.load())
		return CHILD_NOLOAD;
	HZELO h = front.init_and_open();
	if (h == nullptr)
		return CHILD_NOINIT;
	if (c.state != left::opened) {
		ZELO_API(front, zelobuf_alloc);
		ZELO_API(front, zelowait_open);
		ZELO_API(front, zelocap_start);
		ZELO_API(front, zelocap_stop);
		if (zelobuf_alloc(h, 4) != 1)
			return CHILD_NOINIT;
		ZELOWAIT_OPEN wopen;
		memset(&wopen, 0, sizeof(wopen));
		wopen.size = sizeof(wopen);
		wopen.hzelo = h;
		if (zelowait_open(&wopen) != 1 || zelocap_start(h, ZELOCAP_START_SEQUENCE) != 1)
			return CHILD_NOINIT;
		// Frames have gone through the copy thread before the child leaves.
		for (int n = 0; n < 3; n++) {
			const int got = front.wait_for(wopen.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY);
			if (got < 0 || !(got & ZELOWAIT_CAPEVENT_FRAMEREADY))
				return CHILD_NOFRAME;
		}
		if (c.state == left::stopped && zelocap_stop(h) != 1)
			return CHILD_NOSTOP;
	}
	switch (c.how) {
	case leaving::exit_process:
		exit(CHILD_OK);
	case leaving::unload_front:
		dlclose(front.lib);
		front.lib = nullptr;
		_exit(CHILD_OK);
	}
	return CHILD_OK;
}

class Unload : public testing::TestWithParam<unloadcase>
{
};

TEST_P(Unload, LeavingWithoutUninitEnds)
{
	const unloadcase &c = GetParam();
	// The tree belongs to the parent, which removes it; the child only loads
	// from it.
	zelotest::ApiFront front("unload");
	front.addFrontAndModule(ZELOAPI_LIB, E2E_MODULE, "libzelodig.so");
	const std::string modulelog = front.tree.root() + "/modulelog";
	front.addGrabber(GRABSIM_LIBRARY, "grabsim",
			 "camera.type 11\nframe.width 64\nframe.height 8\nframe.period 2\ngrabsim.modulelog " +
				 modulelog + "\n");

	fflush(nullptr);
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
		_exit(run_child(front, c));

	// The time-out only ends a child that never ends; a sound one takes a
	// fraction of a second even under a loaded sanitizer build.
	int status = 0;
	pid_t done = 0;
	const time_t deadline = time(nullptr) + 120;
	while ((done = waitpid(child, &status, WNOHANG)) == 0 && time(nullptr) < deadline) {
		const timespec pause = { 0, 20 * 1000 * 1000 };
		nanosleep(&pause, nullptr);
	}
	if (done == 0) {
		kill(child, SIGKILL);
		waitpid(child, &status, 0);
		FAIL() << c.name << ": the process did not end";
	}
	ASSERT_EQ(child, done);
	ASSERT_TRUE(WIFEXITED(status)) << c.name << ": ended by signal " << WTERMSIG(status);
	EXPECT_EQ(CHILD_OK, WEXITSTATUS(status)) << c.name;
	const std::vector<std::string> ends = { "surprise termination", "unloaded" };
	EXPECT_EQ(ends, zelotest::fileLines(modulelog)) << c.name;
}

const unloadcase unloadcases[] = {
	{ "OpenedThenExit", left::opened, leaving::exit_process },
	{ "OpenedThenUnload", left::opened, leaving::unload_front },
	{ "CapturingThenExit", left::capturing, leaving::exit_process },
	{ "CapturingThenUnload", left::capturing, leaving::unload_front },
	{ "StoppedThenExit", left::stopped, leaving::exit_process },
	{ "StoppedThenUnload", left::stopped, leaving::unload_front },
};

INSTANTIATE_TEST_SUITE_P(Cases, Unload, testing::ValuesIn(unloadcases),
			 [](const testing::TestParamInfo<unloadcase> &info) { return std::string(info.param.name); });

} // namespace
