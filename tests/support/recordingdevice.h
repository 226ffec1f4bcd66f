// The device side of a view under test: records the events the view reports
// and answers every other call from the view as a device without frames
// does. Thread-safe: a view's status threads report too.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "callback_fromview.h"

namespace zelotest {

class recordingdevice : public callback_fromview
{
public:
	void do_callback(int code) override
	{
		std::lock_guard<std::mutex> l(lock);
		codes.push_back(code);
		reported.notify_all();
	}
	std::vector<int> events()
	{
		std::lock_guard<std::mutex> l(lock);
		return codes;
	}
	// Until the view reported `code` `n` times (bounded by a minute, a
	// safety net against a report that never comes).
	bool wait_events(int code, size_t n)
	{
		std::unique_lock<std::mutex> l(lock);
		return reported.wait_for(l, std::chrono::seconds(60), [&] {
			return (size_t)std::count(codes.begin(), codes.end(), code) >= n;
		});
	}
	void *get_transfertarget_single(int) override { return nullptr; }
	void release_transfertarget_single(void *) override {}
	void *get_transfertarget(void *, int, void **) override { return nullptr; }
	int release_transfertarget(void *, void *) override { return 1; }
	void attach_transfertarget(void *, int) override {}
	void *get_completed_transfertarget(int &) override { return nullptr; }
	void lockmutex_transfertarget() override {}
	void unlockmutex_transfertarget() override {}
	void make_zelostatus_unreadable() override {}
	int get_allocframecount() override { return 0; }
	int get_targetbuffer(int, int, void **) override { return 0; }
	int get_targetbuffer(int, int, void **, uint32_t &) override { return 0; }
	void on_zelowait_zeloerr(int) override {}
	void on_zelowait_framestart() override {}
	void on_zelowait_frameend() override {}
	void on_zelowait_cycleend() override {}
	void on_zelowait_reloadframe() override {}
	int call_idle_internally(int) override { return 1; }
	bool check_needs_of_idle() override { return false; }

private:
	std::mutex lock;
	std::condition_variable reported;
	std::vector<int> codes;
};

} // namespace zelotest
