// A sequence capture that goes round its buffers, through the public calls
// of a loaded front library: the capture must go on past the buffer count
// (frame n in buffer n % count) until it is stopped, and every wait on the
// way must answer a frame, never a stop, a time-out or a failure.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <functional>
#include <vector>

#include "apifront.h"
#include "zeloapi4.h"

namespace zelotest {

// What a sequence into `buffers` frames delivered: the wait answers (event
// bits, or the failure code) and the frames counted after each wait.
struct sequencerun {
	int started = 0;
	std::vector<int> waits;
	std::vector<int> counts;
	int stopped = 0;
	int released = 0;

	int frames() const { return counts.empty() ? 0 : counts.back(); }
	// The first wait that did not answer a frame alone (a stop, a time-out,
	// a failure), or -1.
	int first_wrong() const
	{
		for (size_t i = 0; i < waits.size(); i++) {
			if (waits[i] != ZELOWAIT_CAPEVENT_FRAMEREADY)
				return (int)i;
		}
		return -1;
	}
};

// Allocates `buffers` frames on the open device `h`, starts a sequence and
// waits for frames until the capture has gone round the buffers `rounds`
// times and one frame further, or a wait answers anything but a frame;
// then stops and releases. A start that answers time-out is made again,
// bounded in tries: a camera whose start waits for its first frame-valid
// begin may miss it on a loaded machine. `pace`, when given, is called
// before each wait with the frames counted so far (a camera whose frames
// the test makes one by one).
inline sequencerun run_sequence(void *lib, HZELO h, int buffers, int rounds = 2,
				const std::function<void(int)> &pace = nullptr)
{
	auto alloc = reinterpret_cast<decltype(&::zelobuf_alloc)>(dlsym(lib, "zelobuf_alloc"));
	auto release = reinterpret_cast<decltype(&::zelobuf_release)>(dlsym(lib, "zelobuf_release"));
	auto start = reinterpret_cast<decltype(&::zelocap_start)>(dlsym(lib, "zelocap_start"));
	auto stop = reinterpret_cast<decltype(&::zelocap_stop)>(dlsym(lib, "zelocap_stop"));
	auto transferinfo = reinterpret_cast<decltype(&::zelocap_transferinfo)>(dlsym(lib, "zelocap_transferinfo"));
	auto waitclose = reinterpret_cast<decltype(&::zelowait_close)>(dlsym(lib, "zelowait_close"));
	sequencerun run;
	const int allocated = alloc(h, buffers);
	if (allocated != 1) {
		run.started = allocated;
		return run;
	}
	const HZELOWAIT hwait = open_wait(lib, h);
	if (hwait == nullptr) {
		release(h, 0);
		return run;
	}
	for (int attempt = 0; attempt < 20; attempt++) {
		run.started = start(h, ZELOCAP_START_SEQUENCE);
		if (run.started != ZELOERR_TIMEOUT)
			break;
		stop(h);
	}
	if (run.started == 1) {
		const int wanted = rounds * buffers + 1;
		// A frame answered is at least one frame more: the bound only
		// ends a run whose count does not grow.
		for (int i = 0; i < 4 * wanted && run.frames() < wanted; i++) {
			if (pace)
				pace(run.frames());
			const int got =
				wait_for(lib, hwait, ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_STOPPED);
			run.waits.push_back(got);
			ZELOCAP_TRANSFERINFO info;
			memset(&info, 0, sizeof(info));
			info.size = sizeof(info);
			run.counts.push_back(transferinfo(h, &info) == 1 ? info.nFrameCount : -1);
			if (got != ZELOWAIT_CAPEVENT_FRAMEREADY)
				break;
		}
	}
	run.stopped = stop(h);
	waitclose(hwait);
	run.released = release(h, 0);
	return run;
}

// The checks of a sequence run into `buffers` frames gone round `rounds`
// times: started, every wait a frame, the count growing past the rounds.
inline void expect_rounds(const sequencerun &run, int buffers, int rounds = 2)
{
	ASSERT_EQ(1, run.started) << std::hex << run.started;
	const int wrong = run.first_wrong();
	EXPECT_EQ(-1, wrong) << "wait " << wrong << " of " << run.waits.size() << " answered 0x" << std::hex
			     << (wrong >= 0 ? run.waits[(size_t)wrong] : 0) << std::dec << " after "
			     << (wrong > 0 ? run.counts[(size_t)wrong - 1] : 0) << " frames";
	for (size_t i = 1; i < run.counts.size(); i++)
		EXPECT_LE(run.counts[i - 1], run.counts[i]) << "wait " << i;
	EXPECT_GT(run.frames(), rounds * buffers) << "frames after " << run.waits.size() << " waits";
	EXPECT_EQ(1, run.stopped) << std::hex << run.stopped;
	EXPECT_EQ(1, run.released) << std::hex << run.released;
}

// Opens camera `index` of the initialised front `lib`, runs a sequence
// into `buffers` frames that goes round them `rounds` times, and closes it.
inline void expect_sequence_rounds_on(void *lib, int index, int buffers = 3, int rounds = 2)
{
	auto open = reinterpret_cast<decltype(&::zelodev_open)>(dlsym(lib, "zelodev_open"));
	auto close = reinterpret_cast<decltype(&::zelodev_close)>(dlsym(lib, "zelodev_close"));
	ZELODEV_OPEN param;
	memset(&param, 0, sizeof(param));
	param.size = sizeof(param);
	param.index = index;
	ASSERT_EQ(1, open(&param));
	expect_rounds(run_sequence(lib, param.hzelo, buffers, rounds), buffers, rounds);
	EXPECT_EQ(1, close(param.hzelo));
}

// Both: a sequence into `buffers` frames on `h` that goes round them twice.
inline void expect_sequence_rounds(void *lib, HZELO h, int buffers = 3, int rounds = 2)
{
	expect_rounds(run_sequence(lib, h, buffers, rounds), buffers, rounds);
}

} // namespace zelotest
