/* A frame copy's rows split over a few row-band workers and the calling
 * thread. The frame is cut into chunks of rows that every thread claims in
 * turn until none is left, so a worker that wakes late takes fewer chunks
 * instead of holding the frame up; the copy returns once every chunk is
 * done (a worker that wakes after that claims nothing and touches nothing).
 * Waking a thread costs its waker several microseconds (far more in a
 * virtual machine), so the calling thread wakes only the first worker and
 * each worker the next one before it starts. One frame at a time: a copy
 * that finds the set busy with another frame runs on its own thread. */
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "copybandfn.h"

class copyimagethread_packed_iidcMono12;

class copybands
{
public:
	static constexpr int WORKERS = 4;
	/* Chunks per thread of a frame: enough that a late thread costs little. */
	static constexpr int CHUNKS_PER_THREAD = 4;
	/* Work from which a copy is split, in bytes of a memcpy taking as long
	 * (a copy's output bytes times its cost against memcpy): waking a
	 * worker costs tens of microseconds on a busy or virtual machine, so
	 * copies shorter than a few hundred microseconds run on one thread. */
	static constexpr int64_t SPLIT_BYTES = (int64_t)4 << 20;

	copybands();
	~copybands();

	copybands(const copybands &) = delete;
	copybands &operator=(const copybands &) = delete;

	/* Copies rows 0..rows-1 of job through fn in chunks of at least
	 * minrows rows, the calling thread taking chunks too; answers 1 once
	 * every chunk is copied (nothing writes the destination after). */
	int run(copybandfn fn, const void *job, int32_t rows, int32_t minrows = 1);

	/* True for a copy of this much work (smaller ones run on the calling
	 * thread). */
	bool worth_splitting(int64_t work) const { return work >= m_splitbytes; }
	/* The work from which copies are split (tests split every frame). */
	void set_split_bytes(int64_t work) { m_splitbytes = work; }

	/* Workers whose threads run (a frame is copied on the calling thread
	 * alone when none does). */
	int running_workers();

	/* Worker index's part: wakes the next worker while chunks are left,
	 * then claims and copies chunks of the current frame until none is. */
	void work(int index);

private:
	/* The claim word: frame number (32 bits), chunk count (16), next
	 * chunk (16). */
	static uint64_t claimword(uint32_t frame, uint32_t chunks, uint32_t next)
	{
		return (uint64_t)frame << 32 | (uint64_t)chunks << 16 | next;
	}
	/* Claims the next chunk of frame; false when none is left or another
	 * frame has begun. */
	bool claim(uint32_t frame, int32_t &chunk);
	void copy_chunk(int32_t chunk);
	/* Wakes the first running worker from index on. */
	void wake_from(int index);

	copyimagethread_packed_iidcMono12 *m_workers[WORKERS] = {};
	std::mutex m_busy;
	int64_t m_splitbytes = SPLIT_BYTES;

	/* The current frame: written before its claim word is published and
	 * kept until all its chunks are done. */
	copybandfn m_fn = nullptr;
	const void *m_job = nullptr;
	int32_t m_rows = 0;
	int32_t m_chunks = 0;
	uint32_t m_frame = 0;
	std::atomic<uint64_t> m_claim{ 0 };
	std::atomic<int32_t> m_done{ 0 };
	std::mutex m_lock;
	std::condition_variable m_alldone;
};
