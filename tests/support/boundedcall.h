// A call that must return, made on a thread of its own: a test of a call
// that once hung waits for it with a time-out that is only a safety net, and
// fails instead of holding ctest until its own time-out.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace zelotest {

// Seconds a call that returns may take on a loaded machine running a
// sanitized build; far beyond any such call.
const int kHungCallSeconds = 60;

// Runs `call` (answering an int) on a thread and answers its result. When
// it has not returned within the safety net the test fails and the process
// ends at once: the thread cannot be joined, and what it holds would hold
// every later test (and the library's unload) too.
template <typename F>
int bounded_call(const std::string &what, F call)
{
	std::packaged_task<int()> task(call);
	std::future<int> result = task.get_future();
	std::thread runner(std::move(task));
	if (result.wait_for(std::chrono::seconds(kHungCallSeconds)) != std::future_status::ready) {
		ADD_FAILURE() << what << " has not returned after " << kHungCallSeconds << " s: it hangs";
		fprintf(stderr, "%s hangs: ending the test program\n", what.c_str());
		fflush(stdout);
		fflush(stderr);
		_Exit(1);
	}
	runner.join();
	return result.get();
}

} // namespace zelotest
