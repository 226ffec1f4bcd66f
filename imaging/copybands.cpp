#include "copybands.h"

#include <chrono>
#include <new>

#include "copyimagethread_packed_iidcMono12.h"
#include "imagingerr.h"

copybands::copybands()
{
	for (auto &w : m_workers) {
		w = new (std::nothrow) copyimagethread_packed_iidcMono12();
		if (w) {
			w->serve(this, (int)(&w - m_workers));
			w->create();
		}
	}
}

copybands::~copybands()
{
	for (auto &w : m_workers) {
		if (w) {
			w->destroy();
			delete w;
		}
	}
}

int copybands::running_workers()
{
	int n = 0;
	for (auto *w : m_workers)
		n += w && w->is_running();
	return n;
}

bool copybands::claim(uint32_t frame, int32_t &chunk)
{
	uint64_t c = m_claim.load(std::memory_order_acquire);
	for (;;) {
		const uint32_t chunks = (uint32_t)(c >> 16) & 0xFFFF, next = (uint32_t)c & 0xFFFF;
		if ((uint32_t)(c >> 32) != frame || next >= chunks)
			return false;
		if (m_claim.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			chunk = (int32_t)next;
			return true;
		}
	}
}

void copybands::copy_chunk(int32_t chunk)
{
	/* The frame's record is read before the chunk counts as done: from
	 * then on the copy may return and the next frame overwrite it. */
	const int32_t chunks = m_chunks;
	const int32_t r0 = (int32_t)((int64_t)m_rows * chunk / chunks);
	const int32_t r1 = (int32_t)((int64_t)m_rows * (chunk + 1) / chunks);
	m_fn(m_job, r0, r1 - r0, nullptr);
	if (m_done.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) {
		std::lock_guard<std::mutex> l(m_lock);
		m_alldone.notify_all();
	}
}

void copybands::wake_from(int index)
{
	for (int i = index; i < WORKERS; i++) {
		if (m_workers[i] && m_workers[i]->is_running()) {
			m_workers[i]->wake();
			return;
		}
	}
}

void copybands::work(int index)
{
	const uint64_t c = m_claim.load(std::memory_order_acquire);
	const uint32_t frame = (uint32_t)(c >> 32);
	if (((uint32_t)c & 0xFFFF) < ((uint32_t)(c >> 16) & 0xFFFF))
		wake_from(index + 1);
	int32_t chunk;
	/* A claimed chunk keeps its frame's record valid: the copy waits for
	 * every chunk before it returns. */
	while (claim(frame, chunk))
		copy_chunk(chunk);
}

int copybands::run(copybandfn fn, const void *job, int32_t rows, int32_t minrows)
{
	if (rows <= 0)
		return imgerr::success;
	std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
	int32_t chunks = (WORKERS + 1) * CHUNKS_PER_THREAD;
	if (minrows < 1)
		minrows = 1;
	if (rows / minrows < chunks)
		chunks = rows / minrows;
	if (!busy.owns_lock() || chunks < 2 || running_workers() == 0) {
		fn(job, 0, rows, nullptr);
		return imgerr::success;
	}
	m_fn = fn;
	m_job = job;
	m_rows = rows;
	m_chunks = chunks;
	m_frame++;
	m_done.store(0, std::memory_order_relaxed);
	m_claim.store(claimword(m_frame, (uint32_t)chunks, 0), std::memory_order_release);
	wake_from(0);
	int32_t chunk;
	while (claim(m_frame, chunk))
		copy_chunk(chunk);

	/* Every chunk is claimed: wait for those still being copied. A
	 * claimed chunk only copies memory, so the wait ends; a worker the
	 * scheduler left behind makes the frame late, never lost. */
	std::unique_lock<std::mutex> l(m_lock);
	m_alldone.wait(l, [this] { return m_done.load(std::memory_order_acquire) == m_chunks; });
	return imgerr::success;
}
