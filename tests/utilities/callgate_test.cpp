// The call gate: calls pass while it is open, are refused while it is shut,
// and shutting returns only once the calls inside have left.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qCallGate.h"

namespace {

TEST(CallGate, PassesRefusesAndReopens)
{
	qCallGate gate;
	{
		qCallGate::pass a(gate);
		qCallGate::pass b(gate);
		EXPECT_TRUE(a);
		EXPECT_TRUE(b);
		EXPECT_EQ(2, gate.inside());
	}
	EXPECT_EQ(0, gate.inside());
	gate.shut();
	EXPECT_TRUE(gate.is_shut());
	{
		qCallGate::pass refused(gate);
		EXPECT_FALSE(refused);
	}
	EXPECT_EQ(0, gate.inside());
	gate.open();
	qCallGate::pass again(gate);
	EXPECT_TRUE(again);
}

// The owner shuts while a call is inside: shut() comes back only after the
// call has left, and what the call did before leaving is seen.
TEST(CallGate, ShutWaitsForTheCallInside)
{
	qCallGate gate;
	std::atomic<bool> entered{ false }, done{ false };
	std::thread caller([&] {
		qCallGate::pass p(gate);
		ASSERT_TRUE(p);
		entered = true;
		// Stays inside until the owner has started to shut.
		while (!gate.is_shut())
			std::this_thread::yield();
		done = true;
	});
	while (!entered)
		std::this_thread::yield();
	gate.shut();
	EXPECT_TRUE(done);
	EXPECT_EQ(0, gate.inside());
	caller.join();
}

// Many callers against an owner that shuts and opens: while shut, nobody is
// inside, and every call either passed whole or was refused.
TEST(CallGate, NoCallIsInsideWhileShut)
{
	qCallGate gate;
	std::atomic<int> inside{ 0 };
	std::atomic<bool> stop{ false };
	std::atomic<long> passed{ 0 }, refused{ 0 };
	std::vector<std::thread> callers;
	for (int t = 0; t < 4; t++) {
		callers.emplace_back([&] {
			while (!stop) {
				qCallGate::pass p(gate);
				if (!p) {
					refused++;
					continue;
				}
				inside++;
				passed++;
				inside--;
			}
		});
	}
	int violations = 0;
	for (int round = 0; round < 300; round++) {
		gate.shut();
		violations += inside.load() != 0;
		gate.open();
		// Lets some calls through before the next shut.
		const long seen = passed;
		for (int spin = 0; spin < 1000 && passed == seen; spin++)
			std::this_thread::yield();
	}
	stop = true;
	for (auto &t : callers)
		t.join();
	EXPECT_EQ(0, violations);
	EXPECT_GT(passed.load(), 0);
	EXPECT_EQ(0, gate.inside());
}

} // namespace
