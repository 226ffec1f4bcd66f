// The device side of a view for the view tests: records every event the
// view reports and hands out frames of its own as transfer targets.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "callback_fromview.h"

// Plays the device for a view: it counts or logs each report and lends slices of one flat storage
// block as transfer targets. A frame index wraps modulo the frame count, so a rising index reuses
// the same memory as a ring. Single and multi-lock targets share that mapping but are counted
// apart, which lets a test tell which way the view took and whether each target came back.
class fakedevice : public callback_fromview
{
public:
	explicit fakedevice(int frames = 4, int framebytes = 64)
		: storage((size_t)frames * framebytes), framebytes(framebytes), frames(frames)
	{
	}

	std::vector<unsigned char> storage;
	int framebytes, frames;
	bool give_targets = true;
	std::vector<int> codes, errors, attached;
	int frameends = 0, cycleends = 0, framestarts = 0, reloads = 0, unreadable = 0;
	std::atomic<int> idles{ 0 };
	int released = 0;

	void do_callback(int code) override { codes.push_back(code); }
	void *get_transfertarget_single(int index) override
	{
		// With 4 frames of 64 bytes, index 5 wraps to slice 1 and gives byte 64. The null answer
		// plays a device with no target to lend.
		return give_targets ? &storage[(size_t)(index % frames) * framebytes] : nullptr;
	}
	void release_transfertarget_single(void *) override { released++; }
	// Multi-lock targets: counted; a release answers whether the frame is
	// complete for all views.
	int multilock_gets = 0, multilock_releases = 0, complete_answer = 1;
	void *get_transfertarget(void *, int index, void **) override
	{
		multilock_gets++;
		// Counted even when the answer is null, so gets are attempts, not targets handed out.
		return get_transfertarget_single(index);
	}
	int release_transfertarget(void *, void *) override
	{
		multilock_releases++;
		return complete_answer;
	}
	void attach_transfertarget(void *, int index) override { attached.push_back(index); }
	void *get_completed_transfertarget(int &) override { return nullptr; }
	void lockmutex_transfertarget() override { lock.lock(); }
	void unlockmutex_transfertarget() override { lock.unlock(); }
	void make_zelostatus_unreadable() override { unreadable++; }
	int get_allocframecount() override { return frames; }
	int get_targetbuffer(int, int, void **) override { return 0; }
	int get_targetbuffer(int, int, void **, uint32_t &) override { return 0; }
	void on_zelowait_zeloerr(int err) override { errors.push_back(err); }
	void on_zelowait_framestart() override { framestarts++; }
	void on_zelowait_frameend() override { frameends++; }
	void on_zelowait_cycleend() override { cycleends++; }
	void on_zelowait_reloadframe() override { reloads++; }
	// Counts before answering, so the first call returns 1.
	int call_idle_internally(int) override { return ++idles; }
	bool check_needs_of_idle() override { return false; }

private:
	std::mutex lock;
};
