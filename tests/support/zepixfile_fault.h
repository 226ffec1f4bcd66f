// A recording file layer for tests: a plain file underneath, and faults on
// request: the n-th frame write fails with a chosen file-layer code, frame
// writes wait at a gate the test opens (so the writer's rings fill without
// any timing), and a disk of a given size answers "disk full" past it.
// Frame writes are the writes made on the writer's thread.
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "zepixfile_plain.h"

namespace zelotest {

// The faults, shared by the file layer and the test that steers it (the
// file layer goes with the writer when the recording closes).
struct zepixfault {
	std::mutex lock;
	std::condition_variable changed;
	int failwrite = 0; // the n-th frame write fails (1: the first); 0 never
	int failcode = 0; // the file-layer code of that failure
	int failevery = 0; // 1: every frame write from the n-th on fails
	bool gated = false; // frame writes wait until the gate opens
	int64_t budget = 0; // bytes the disk holds; 0 unlimited
	int framewrites = 0; // frame writes begun
	int waiting = 0; // frame writes waiting at the gate
	// Called on the writer's thread after a frame write, with its bytes
	// (the tests overwrite a frame's buffer there).
	void (*afterwrite)(void *context, int nth) = nullptr;
	void *context = nullptr;

	void open_gate();
	// Waits until `count` frame writes wait at the gate; false after
	// `limitms` (a safety net against a hang, not a measured time).
	bool wait_waiting(int count, int limitms = 10000);
};

class zepixfile_fault : public zepixfile
{
public:
	explicit zepixfile_fault(std::shared_ptr<zepixfault> faults);

	int create(const char *path) { return m_plain.create(path); }

	int setposition(int64_t position) override;
	int write(const void *data, int64_t bytes) override;
	int read(void *buffer, int64_t bytes) override;
	int setend() override;
	int close(int64_t bytes) override;
	int last_error() const override;

private:
	std::shared_ptr<zepixfault> m_faults;
	zepixfile_plain m_plain;
	int64_t m_position = 0;
	std::atomic<int> m_injected{ 0 }; // the code of the last injected failure
};

} // namespace zelotest
