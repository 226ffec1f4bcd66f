/* Worker of the vertical-line binning copy: sums its half of the one output
 * row while the calling thread sums the other half. */
#pragma once

#include <condition_variable>
#include <mutex>
#include <stdint.h>

#include "qThread.h"

class copythread_dbin_verticalline : public qThread
{
public:
	copythread_dbin_verticalline();
	~copythread_dbin_verticalline() override;

	int on_signal(int i) override;

	/* Hands out one job: pixels output words at dst, block k of pixel c at
	 * src + c * pixstep + offsets[k], n words per block. */
	int copy_frame(uint16_t *dst, const uint8_t *src, int32_t pixels, int32_t pixstep,
		       const int32_t *offsets, int32_t n);
	/* Waits for the job handed out last. */
	int wait_finish();

	bool start();
	bool is_running() { return m_running && !is_destroyed(); }

private:
	struct job {
		uint16_t *dst = nullptr;
		const uint8_t *src = nullptr;
		int32_t pixels = 0;
		int32_t pixstep = 0;
		const int32_t *offsets = nullptr;
		int32_t n = 0;
	};

	std::mutex m_jobmutex;
	std::mutex m_donemutex;
	std::condition_variable m_donecond;
	int m_done = 0;
	job m_job;
	bool m_running = false;
	bool m_held = false;
};
