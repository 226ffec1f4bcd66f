// The capture events a camera sends, against those its wait handles name
// in their supported-event word: an application is told which events may
// come, and every event that comes must be one of them. One capture run of
// an open device, through the public calls of a loaded front library, takes
// both.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include "zeloapi4.h"

namespace zelotest {

struct sentevents {
	int32_t named = 0;	// the wait handle's supported-event word
	int32_t sent = 0;	// every capture event bit a wait answered
};

// Runs a sequence on the open device `h` into `buffers` buffers (40 waits
// for any capture event), stops it and takes the events still kept, then
// (with `snap`) a snap until its cycle ends or it stops, and stops that
// too, each wait asking for every capture event bit; answers what the
// waits answered and the word of their handle. A call that fails is the
// test's failure.
inline sentevents capture_sent_events(void *lib, HZELO h, int buffers = 4, bool snap = true)
{
	auto fn = [lib](const char *name) { return dlsym(lib, name); };
	auto alloc = reinterpret_cast<decltype(&::zelobuf_alloc)>(fn("zelobuf_alloc"));
	auto release = reinterpret_cast<decltype(&::zelobuf_release)>(fn("zelobuf_release"));
	auto start = reinterpret_cast<decltype(&::zelocap_start)>(fn("zelocap_start"));
	auto stop = reinterpret_cast<decltype(&::zelocap_stop)>(fn("zelocap_stop"));
	auto wopen = reinterpret_cast<decltype(&::zelowait_open)>(fn("zelowait_open"));
	auto wstart = reinterpret_cast<decltype(&::zelowait_start)>(fn("zelowait_start"));
	auto wclose = reinterpret_cast<decltype(&::zelowait_close)>(fn("zelowait_close"));
	constexpr int32_t ALL = 0x3F;
	sentevents e;
	if (alloc(h, buffers) != 1) {
		ADD_FAILURE() << "zelobuf_alloc";
		return e;
	}
	ZELOWAIT_OPEN wo;
	memset(&wo, 0, sizeof(wo));
	wo.size = sizeof(wo);
	wo.hzelo = h;
	if (wopen(&wo) != 1) {
		ADD_FAILURE() << "zelowait_open";
		release(h, 0);
		return e;
	}
	e.named = wo.supportevent;
	// Waits for any event, `count` times or until one of `until` came,
	// then takes those still kept.
	auto collect = [&](int count, int32_t until) {
		bool waiting = count > 0;
		for (int i = 0; i < 1000; i++) {
			ZELOWAIT_START w;
			memset(&w, 0, sizeof(w));
			w.size = sizeof(w);
			w.eventmask = ALL;
			// The time-out only ends a wait for events that never come.
			w.timeout = waiting ? 60000 : 0;
			const int r = wstart(wo.hwait, &w);
			if (r != 1) {
				EXPECT_TRUE(!waiting && r == ZELOERR_TIMEOUT) << std::hex << r;
				return;
			}
			e.sent |= w.eventhappened;
			waiting = waiting && i + 1 < count && !(w.eventhappened & until);
		}
	};
	int started = start(h, ZELOCAP_START_SEQUENCE);
	if (started == 1) {
		collect(40, 0);
		EXPECT_EQ(1, stop(h));
		collect(0, 0);
	} else {
		ADD_FAILURE() << std::hex << "zelocap_start of the sequence: 0x" << started;
	}
	if (snap) {
		started = start(h, ZELOCAP_START_SNAP);
		if (started == 1) {
			collect(100, ZELOWAIT_CAPEVENT_CYCLEEND | ZELOWAIT_CAPEVENT_STOPPED);
			EXPECT_EQ(1, stop(h));
			collect(0, 0);
		} else
			ADD_FAILURE() << std::hex << "zelocap_start of the snap: 0x" << started;
	}
	EXPECT_EQ(1, wclose(wo.hwait));
	EXPECT_EQ(1, release(h, 0));
	return e;
}

} // namespace zelotest
