/*
 * Bins a region into a single output row, with the work shared between a worker thread and the
 * caller. initialize lets the base class compute the block offsets and then divides the row in
 * two; copy_frame gives the first part to the worker, sums the second itself and waits for the
 * worker. Regions with several output rows go to the base class's copy.
 */
#include "copyimage_digitalbinning_verticalline.h"

#include <new>

#include "binningsum.h"
#include "copythread_dbin_verticalline.h"
#include "imagingerr.h"

copyimage_digitalbinning_verticalline::copyimage_digitalbinning_verticalline() = default;

copyimage_digitalbinning_verticalline::~copyimage_digitalbinning_verticalline()
{
	if (m_worker) {
		m_worker->destroy();
		delete m_worker;
	}
}

// Called from initialize rather than the constructor, so a subclass's override is the one that
// runs.
copythread_dbin_verticalline *copyimage_digitalbinning_verticalline::new_worker()
{
	return new (std::nothrow) copythread_dbin_verticalline();
}

int copyimage_digitalbinning_verticalline::initialize(COPY_STREAMTYPE type, IMAGEPARAM src,
						      IMAGEPARAM dst, void *extra)
{
	int r = copyimage_digitalbinning::initialize(type, src, dst, extra);
	if (r < 0)
		return r;
	/* Every block is one column of v words; the block offsets already walk
	 * them in the orientation's direction. */
	m_lineoffsets = m_offsets;
	// m_lineoffsets points at the base's offsets and is not a copy, so the destructor leaves it
	// alone.
	m_linecount = m_blocksize;
	const int32_t Wd = m_samples;
	// For 7 samples the caller takes 3 and the worker 4; the caller then starts 4 sample steps
	// into the source and 8 bytes into the output.
	m_ownpixels = Wd / 2;
	m_ownsrcoffset = m_srcoffset + (Wd - Wd / 2) * m_samplestep;
	m_owndstoffset = (Wd - Wd / 2) * 2;
	// A worker from an earlier initialize is kept. If allocation fails, copy_frame sums both parts
	// on the calling thread.
	if (!m_worker) {
		m_worker = new_worker();
		if (m_worker)
			m_worker->start();
	}
	return imgerr::success;
}

int copyimage_digitalbinning_verticalline::copy_frame(void *dst, const char *src, void *extra)
{
	if (!m_valid)
		return imgerr::unreach;
	/* One output row is what this copy splits; several rows (rotated
	 * orientations) take the general walk. */
	if (m_rows != 1)
		return copyimage_digitalbinning::copy_frame(dst, src, extra);
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
	const int32_t theirs = m_samples - m_ownpixels;
	if (m_worker && m_worker->is_running()) {
		m_worker->copy_frame(reinterpret_cast<uint16_t *>(d), s + m_srcoffset, theirs,
				     m_samplestep, m_lineoffsets, m_linecount);
	} else {
		binning_sum_row(reinterpret_cast<uint16_t *>(d), s + m_srcoffset, theirs,
				m_samplestep, m_lineoffsets, m_linecount);
	}
	binning_sum_row(reinterpret_cast<uint16_t *>(d + m_owndstoffset), s + m_ownsrcoffset,
			m_ownpixels, m_samplestep, m_lineoffsets, m_linecount);
	// The worker still reads src and writes dst here, so returning before it finishes would hand
	// the caller a half-written row.
	if (m_worker && m_worker->is_running())
		m_worker->wait_finish();
	return imgerr::success;
}
