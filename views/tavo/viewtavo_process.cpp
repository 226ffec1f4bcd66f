/*
 * The TAVO view's host-side processing of copied frames: non-destructive
 * readout (CDS by sums, or subtraction of the cycle's first frame), the
 * marked frames of the external point emulation and the CMOS correction.
 * Each frame is measured by the image properties and must fit the frame
 * bytes and the buffers prepared for the capture, else it is left alone.
 */
#include "viewtavo.h"

#include <string.h>

#include <new>

#include "copybands.h"
#include "grabbase3.h"
#include "tavoclock.h"
#include "viewtavo_capture.h"

namespace {

enum {
	SUBARRAY_ON = 2,
	CMOSMODE_SECOND = 2,
	MARKER_MODEL = 90,	// the camera model that marks its triggered frames
	TRIGGERSOURCE_INTERNAL = 1,
};

} // namespace

/* The frame's geometry, 0 when the image properties do not describe a
 * frame that fits its bytes. */
int viewtavo::frame_geometry(int &w, int &h, int &bits)
{
	w = read_property_int(ZELO_IDPROP_IMAGEWIDTH, 0);
	h = read_property_int(ZELO_IDPROP_IMAGEHEIGHT, 0);
	bits = read_property_int(ZELO_IDPROP_BITPERCHANNEL, 8);
	const long long bytes = read_property_int(ZELO_IDPROP_IMAGEFRAMEBYTES, -1);
	if (w <= 0 || h <= 0)
		return 0;
	const long long need = (long long)w * h * (bits > 8 ? 2 : 1);
	return bytes < 0 || need <= bytes;
}

int viewtavo::is_non_destructive_readout() const
{
	return tavocmd.SMD.is_supported() && tavocmd.SMD.get_value() == 'D';
}

int viewtavo::process_non_destructive_readout(void *frame)
{
	int w = 0, h = 0, bits = 0;
	if (frame == nullptr || !frame_geometry(w, h, bits))
		return 0;
	const int64_t pixels = (int64_t)w * h;
	int32_t &counter = tavocmd.ndr_viewstate1;
	const int skip = tavocmd.ndr_viewstate2;
	const int n = tavocmd.ndr_viewstate3;
	switch (tavocmd.ndr_mode) {
	case 1: {
		if (n < 1)
			return 0;
		if (counter < 0) {
			counter++;
			return 0;
		}
		if (tavocmd.cds_sum1 == nullptr || tavocmd.cds_sum2 == nullptr || pixels > tavocmd.cds_pixelcount)
			return 0;
		uint32_t *a = (uint32_t *)tavocmd.cds_sum1, *b = (uint32_t *)tavocmd.cds_sum2;
		const int index = counter;
		if (++counter < n) {
			tavo_cds_frame(frame, bits, pixels, n, index, a, b, m_cdscycle, m_processbands);
			return 0;
		}
		counter = -skip;
		reset_non_destructive();
		/* The last frame is summed and the result written in one pass.
		 * The sums are not cleared: the next cycle starts them afresh
		 * and counts one it has not reached as 0. */
		tavo_cds_frame(frame, bits, pixels, n, index, a, b, m_cdscycle, m_processbands);
		if (tavocmd.cds_store != nullptr)
			memset(tavocmd.cds_store, 0, (size_t)tavocmd.cds_storebytes);
		return 1;
	}
	case 2: {
		if (counter < 0) {
			counter++;
			return 0;
		}
		const int64_t bytes = pixels * ((bits + 7) / 8 == 1 ? 1 : 2);
		if (tavocmd.cds_store == nullptr || bytes > tavocmd.cds_storebytes)
			return 0;
		if (++counter == 1) {
			memcpy(tavocmd.cds_store, frame, (size_t)bytes);
			return 0;
		}
		tavo_subtract_reference(frame, tavocmd.cds_store, bits, pixels);
		return 1;
	}
	default:
		return 0;
	}
}

int viewtavo::reset_non_destructive()
{
	m_grabber->suspend_capture(0);
	int r = _submit(&tavocmd.CAN);
	if (r < 0)
		return r;
	m_grabber->suspend_capture(1);
	m_grabber->resume_capture();
	if (read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) == TRIGGERSOURCE_INTERNAL) {
		if (tavocmd.ndr_reset_time > 0)
			tavocmd.clocksource->sleep((int)(tavocmd.ndr_reset_time * 1000));
		r = _submit(&tavocmd.MON);
	}
	return r;
}

int viewtavo::process_externalpoint_trigger(void *frame)
{
	int expected = 1;
	if (m_cap.extpoint_pending.compare_exchange_strong(expected, 0))
		return 1;
	int w = 0, h = 0, bits = 0;
	if (tavocmd.cameramodel != MARKER_MODEL || frame == nullptr || !frame_geometry(w, h, bits))
		return 0;
	/* The first pixel of the last row, at the frame's pixel size. */
	const int64_t at = (int64_t)w * (h - 1);
	const unsigned marker = bits > 8 ? ((const uint16_t *)frame)[at] : ((const uint8_t *)frame)[at];
	if (marker != 1)
		return 0;
	m_cap.extpoint_pending.store(1);
	return 1;
}

int viewtavo::is_need_cmos_correct() const
{
	return tavocmd.host_cmos_correction != 0 && m_cmosswitches.load() != 0;
}

int viewtavo::process_cmos_correct(void *frame, int already_subtracted)
{
	tavoframe f = {};
	if (frame == nullptr || !frame_geometry(f.width, f.height, f.bits))
		return 1;
	f.pixels = frame;
	if (read_property_int(ZELO_IDPROP_SUBARRAYMODE, 1) == SUBARRAY_ON) {
		f.left = read_property_int(ZELO_IDPROP_SUBARRAYHPOS, 0);
		f.top = read_property_int(ZELO_IDPROP_SUBARRAYVPOS, 0);
	}
	const tavocmosdata &set = m_cmosset[read_property_int(ZELO_IDPROP_CMOSMODE, 1) == CMOSMODE_SECOND ? 1 : 0];
	tavo_cmos_correct(f, set, m_cmosswitches.load(), already_subtracted, m_processbands);
	return 1;
}

/* A camera whose frames the host corrects or sums for CDS gets row workers
 * of its own for frames large enough to share, started when a capture is
 * prepared (not on the copy path) and kept until the view goes. */
void viewtavo::prepare_processing_bands()
{
	if ((tavocmd.host_cmos_correction == 0 && tavocmd.cds_sum1 == nullptr) || m_processbands != nullptr)
		return;
	/* Either pass reads and writes about four bytes a pixel. */
	const int64_t pixels =
		(int64_t)read_property_int(ZELO_IDPROP_IMAGEWIDTH, 0) * read_property_int(ZELO_IDPROP_IMAGEHEIGHT, 0);
	if (pixels * 4 >= copybands::SPLIT_BYTES)
		m_processbands = new (std::nothrow) copybands();
}
