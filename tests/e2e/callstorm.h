// A storm of calls from several application threads on one camera,
// through the public header: one thread allocates, starts a sequence, stops
// and releases; one writes and reads the exposure, the sub-array window, the
// binning and the trigger source with values from their ranges and reads
// their attributes; one reads the frame size and update flags through the
// old interface, locks and copies the newest frame; with `reopen` a fourth
// closes the camera and opens it again. Bounded in iterations, never
// timed: every call answers 1 or a failure code, a handle from before a
// close is refused once the camera is open again, a capture cycle answers
// afterwards as it did before (or starts where it did not), and the
// sanitizers watch the rest. With frame waits asked for, the capturing
// thread waits for frames after each start: no wait answers a failure of
// the frames' copies, and frames come.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <math.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zeloapi3.h"
#include "zeloapi4.h"

namespace zelotest {

#define STORM_API(name) auto name = fn<decltype(&::name)>(#name)

// Answers outside the allowed set, the first one kept.
class answers
{
public:
	explicit answers(std::set<int> allowed) : m_allowed(std::move(allowed)) {}
	void see(int code)
	{
		if (code != 1 && m_allowed.count(code) == 0 && m_first.exchange(1) == 0)
			m_wrong = code;
	}
	// Success (an attribute read answers the record's size) or any failure
	// code: a value write may be refused for many reasons.
	void see_any_failure(int code)
	{
		if (code == 0 && m_first.exchange(1) == 0)
			m_wrong = code;
	}
	bool clean() const { return m_first.load() == 0; }
	int wrong() const { return m_wrong; }

private:
	std::set<int> m_allowed;
	std::atomic<int> m_first{ 0 };
	int m_wrong = 0;
};

// A property's range, and values in it (ends, middle, a step past the
// middle), taken before the threads start.
struct written {
	int32_t id;
	std::vector<double> values;
};

// The storm on camera `index` of an initialised front library `front`;
// `more` are properties of the camera's family the writer takes beside the
// common ones (a family without an exposure or a sub-array, say).
class callstorm
{
public:
	callstorm(void *front, int index, std::vector<int32_t> more = {})
	    : m_front(front), m_index(index), m_more(std::move(more))
	{
	}
	~callstorm()
	{
		HZELO last = h.load();
		if (last != nullptr) {
			STORM_API(zelodev_close);
			EXPECT_EQ(1, zelodev_close(last));
		}
	}
	void run(bool reopen);
	// After each start that answers 1 the capturing thread waits for up to
	// `waits` frames (0, the default: it stops at once), and the storm
	// ends only once one came, in a bounded number of capture cycles.
	void wait_for_frames(int waits) { m_waits = waits; }

private:
	template <typename F>
	F fn(const char *name) const
	{
		return reinterpret_cast<F>(dlsym(m_front, name));
	}

	HZELO open()
	{
		STORM_API(zelodev_open);
		ZELODEV_OPEN param;
		memset(&param, 0, sizeof(param));
		param.size = sizeof(param);
		param.index = m_index;
		return zelodev_open(&param) == 1 ? param.hzelo : nullptr;
	}

	std::vector<written> ranges()
	{
		STORM_API(zeloprop_getattr);
		std::vector<written> out;
		std::vector<int32_t> ids = { ZELO_IDPROP_EXPOSURETIME, ZELO_IDPROP_SUBARRAYMODE, ZELO_IDPROP_SUBARRAYHSIZE,
					     ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYVSIZE, ZELO_IDPROP_SUBARRAYVPOS,
					     ZELO_IDPROP_BINNING,      ZELO_IDPROP_TRIGGERSOURCE };
		ids.insert(ids.end(), m_more.begin(), m_more.end());
		for (int32_t id : ids) {
			ZELOPROP_ATTR attr;
			memset(&attr, 0, sizeof(attr));
			attr.size = sizeof(attr);
			attr.iProp = id;
			if (zeloprop_getattr(h.load(), &attr) <= 0 || !(attr.attribute & ZELOPROP_ATTR_WRITABLE))
				continue;
			const double step = attr.valuestep > 0 ? attr.valuestep : 1;
			const double mid = attr.valuemin + floor((attr.valuemax - attr.valuemin) / 2 / step) * step;
			out.push_back({ id, { attr.valuemin, attr.valuemax, mid, mid + step, attr.valuemin + step } });
		}
		return out;
	}

	void *m_front;
	int m_index;
	std::vector<int32_t> m_more;
	int m_waits = 0;
	std::atomic<HZELO> h{ nullptr };
};

// Failures a call may meet while other threads change the camera's state:
// a capture running, starting or stopping, buffers missing or being made
// (a window another thread wrote that the buffers cannot take), no frame
// captured yet, the camera being closed (a closed handle).
inline const std::set<int> kStateAnswers = {
	ZELOERR_BUSY,	       ZELOERR_NOTREADY,	ZELOERR_NOTSTABLE,     ZELOERR_UNSTABLE,
	ZELOERR_NOTBUSY,       ZELOERR_INVALIDHANDLE, ZELOERR_INVALIDSUBARRAY, ZELOERR_NOTREADABLE,
};

// A copy names its rectangle, which another thread's release and new
// allocation for a smaller frame may leave outside the frame between the
// lock that gave the rectangle and the copy.
inline const std::set<int> kCopyAnswers = [] {
	std::set<int> out = kStateAnswers;
	out.insert(ZELOERR_INVALIDPARAM);
	return out;
}();

// A frame wait beside the storm may time out (another thread chose a
// trigger source whose frames do not come), be ended by the stop or the
// close another thread makes, or name a camera closed meanwhile; it never
// answers a failure of the frames' copies (a window outside the frame).
inline const std::set<int> kWaitAnswers = {
	ZELOERR_TIMEOUT,	 ZELOERR_ABORT,	   ZELOERR_INVALIDHANDLE, ZELOERR_INVALIDWAITHANDLE,
	ZELOERR_NOTREADY,	 ZELOERR_NOTBUSY,	   ZELOERR_NOTSTABLE,	  ZELOERR_UNSTABLE,
};

inline void callstorm::run(bool reopen)
{
	STORM_API(zelobuf_alloc);
	STORM_API(zelobuf_release);
	STORM_API(zelobuf_lockframe);
	STORM_API(zelobuf_copyframe);
	STORM_API(zelocap_start);
	STORM_API(zelocap_stop);
	STORM_API(zeloprop_setvalue);
	STORM_API(zeloprop_getvalue);
	STORM_API(zeloprop_getattr);
	STORM_API(zelodev_close);
	STORM_API(zelowait_open);
	STORM_API(zelowait_start);
	STORM_API(zelowait_close);
	// The old interface's reads of the frame size and the update flags.
	STORM_API(zelo_getdatasize);
	STORM_API(zelo_queryupdate);

	h = open();
	ASSERT_NE(nullptr, h.load());
	const std::vector<written> props = ranges();
	ASSERT_FALSE(props.empty());
	// What the camera opened with, of every property the writer takes.
	std::vector<std::pair<int32_t, double>> opening;
	for (const written &p : props) {
		double v = 0;
		if (zeloprop_getvalue(h.load(), p.id, &v) == 1)
			opening.push_back({ p.id, v });
	}
	// A capture cycle before the storm: after it the camera answers the same.
	const auto cycle = [&](HZELO now) {
		std::vector<int> out;
		out.push_back(zelobuf_alloc(now, 2));
		out.push_back(zelocap_start(now, ZELOCAP_START_SEQUENCE));
		out.push_back(zelocap_stop(now));
		out.push_back(zelobuf_release(now, 0));
		return out;
	};
	const std::vector<int> baseline = cycle(h.load());
	ASSERT_EQ(1, baseline[0]);

	answers capture(kStateAnswers);
	answers properties(kStateAnswers);
	answers locks(kStateAnswers);
	answers copies(kCopyAnswers);
	answers lifecycle({});
	answers waited(kWaitAnswers);
	std::atomic<int> done{ 0 };
	std::atomic<bool> captured{ false };
	int frames = 0;
	const int rounds = 8;
	// The other threads go on while the capture cycles last, within a bound.
	const int bound = 20000;

	// Up to m_waits frames of the capture just started; a wait that
	// answers no frame ends them (the time-out only ends a wait for frames
	// that do not come).
	const auto wait_frames = [&](HZELO now) {
		ZELOWAIT_OPEN wo;
		memset(&wo, 0, sizeof(wo));
		wo.size = sizeof(wo);
		wo.hzelo = now;
		const int opened = zelowait_open(&wo);
		waited.see(opened);
		if (opened != 1)
			return;
		for (int k = 0; k < m_waits; k++) {
			ZELOWAIT_START ws;
			memset(&ws, 0, sizeof(ws));
			ws.size = sizeof(ws);
			ws.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_STOPPED;
			ws.timeout = 3000;
			const int r = zelowait_start(wo.hwait, &ws);
			waited.see(r);
			if (r != 1 || !(ws.eventhappened & ZELOWAIT_CAPEVENT_FRAMEREADY))
				break;
			frames++;
		}
		waited.see(zelowait_close(wo.hwait));
	};

	// While the camera is being closed and opened again.
	std::atomic<bool> reopening{ reopen };
	std::thread capturer([&] {
		// With frame waits the cycles go on until a frame came: another
		// thread may hold a trigger source whose frames do not come for a
		// while, or close the camera under the capture. Once the closes
		// are over, within a bound.
		int spare = 8 * rounds;
		for (int i = 0;; i++) {
			if (i >= rounds && (m_waits == 0 || frames > 0 || (!reopening.load() && spare-- <= 0)))
				break;
			const HZELO now = h.load();
			capture.see(zelobuf_alloc(now, 2 + i % 2));
			// A camera may refuse a start whose settings another thread
			// changes meanwhile.
			const int started = zelocap_start(now, ZELOCAP_START_SEQUENCE);
			capture.see_any_failure(started);
			if (started == 1 && m_waits > 0)
				wait_frames(now);
			capture.see(zelocap_stop(now));
			capture.see(zelobuf_release(now, 0));
		}
		captured = true;
		done++;
	});
	std::thread writer([&] {
		for (int i = 0; i < bound && (i < 8 * rounds || !captured.load()); i++) {
			const HZELO now = h.load();
			const written &p = props[(size_t)i % props.size()];
			properties.see_any_failure(zeloprop_setvalue(now, p.id, p.values[(size_t)i % p.values.size()]));
			double v = 0;
			properties.see_any_failure(zeloprop_getvalue(now, p.id, &v));
			ZELOPROP_ATTR attr;
			memset(&attr, 0, sizeof(attr));
			attr.size = sizeof(attr);
			attr.iProp = p.id;
			properties.see_any_failure(zeloprop_getattr(now, &attr));
			properties.see_any_failure(zeloprop_getvalue(now, ZELO_IDPROP_EXPOSURETIME, &v));
		}
		done++;
	});
	std::thread reader([&] {
		std::vector<uint8_t> copy;
		for (int i = 0; i < bound && (i < 4 * rounds || !captured.load()); i++) {
			const HZELO now = h.load();
			ZELOBUF_FRAME f;
			memset(&f, 0, sizeof(f));
			f.size = sizeof(f);
			f.iFrame = -1;
			// The old interface's reads of the frame size and the
			// update flags beside the writer: only that they answer.
			ZELO_SIZE size = { 0, 0 };
			zelo_getdatasize(now, &size);
			uint32_t flags = 0;
			zelo_queryupdate(now, &flags, 0);
			const int r = zelobuf_lockframe(now, &f);
			locks.see(r);
			if (r != 1 || f.rowbytes <= 0 || f.height <= 0)
				continue;
			copy.resize((size_t)f.rowbytes * (size_t)f.height);
			ZELOBUF_FRAME out = f;
			out.buf = copy.data();
			out.left = 0;
			out.top = 0;
			copies.see(zelobuf_copyframe(now, &out));
		}
		done++;
	});
	std::thread reopener;
	if (reopen) {
		reopener = std::thread([&] {
			for (int i = 0; i < 6; i++) {
				std::this_thread::sleep_for(std::chrono::milliseconds(50));
				const HZELO before = h.load();
				lifecycle.see(zelodev_close(before));
				const HZELO again = open();
				if (again == nullptr) {
					lifecycle.see(-1);
					break;
				}
				h = again;
				// The handle from before the close names the camera no
				// more, though the camera is the same.
				double v = 0;
				if (zeloprop_getvalue(before, ZELO_IDPROP_EXPOSURETIME, &v) != ZELOERR_INVALIDHANDLE)
					lifecycle.see(-2);
				if (done.load() == 3)
					break;
			}
			reopening = false;
		});
	}
	capturer.join();
	writer.join();
	reader.join();
	if (reopener.joinable())
		reopener.join();

	EXPECT_TRUE(capture.clean()) << std::hex << capture.wrong();
	EXPECT_TRUE(properties.clean()) << std::hex << properties.wrong();
	EXPECT_TRUE(locks.clean()) << std::hex << locks.wrong();
	EXPECT_TRUE(copies.clean()) << std::hex << copies.wrong();
	EXPECT_TRUE(lifecycle.clean()) << std::hex << lifecycle.wrong();
	EXPECT_TRUE(waited.clean()) << std::hex << waited.wrong();
	if (m_waits > 0) {
		EXPECT_GT(frames, 0) << "no frame came in the storm's captures";
	}

	// Whatever the storm left, the camera captures as it did before it.
	const HZELO now = h.load();
	zelocap_stop(now);
	zelobuf_release(now, 0);
	// The settings the camera opened with: the writer may have left an
	// external trigger source, or a window the buffers cannot take (a
	// position past the size it opened with). Positions go back first, so
	// that the window fits at every step.
	for (int pass = 0; pass < 2; pass++) {
		for (const auto &o : opening) {
			const bool position = o.first == ZELO_IDPROP_SUBARRAYHPOS || o.first == ZELO_IDPROP_SUBARRAYVPOS;
			if (position == (pass == 0))
				zeloprop_setvalue(now, o.first, o.second);
		}
	}
	// A start may answer 1 where the one before the storm did not (the FPS
	// camera of the simulated grabber waits for a first frame the loaded
	// machine may deliver late).
	const std::vector<int> after = cycle(now);
	EXPECT_EQ(1, after[0]);
	EXPECT_TRUE(after[1] == 1 || after[1] == baseline[1]) << std::hex << after[1];
	EXPECT_EQ(baseline[2], after[2]);
	EXPECT_EQ(baseline[3], after[3]);
}

#undef STORM_API

} // namespace zelotest
