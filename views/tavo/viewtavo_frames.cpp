/*
 * The TAVO view's frame events: the V-valid begin and end of each frame
 * (the grabber's capture thread) and each copied frame (the copy thread).
 * They keep the command set's trigger state in step, count and end the
 * camera-side calibration captures, and let through one frame of each
 * group of a bundle model's frame skipping.
 */
#include "viewtavo.h"

#include "softtrigemulation.h"
#include "timestamp.h"
#include "viewtavo_capture.h"

namespace {

/* Whether the scheme counts the frames of a dark / shading calibration. */
int counts_dark(int scheme)
{
	switch (scheme) {
	case 6: case 7: case 10: case 11: case 13: case 15: case 17:
		return 1;
	default:
		return 0;
	}
}

int counts_shading(int scheme)
{
	return scheme == 9 || counts_dark(scheme);
}

enum { CALIB_POLL_MS = 10, STAMP_AT_VVALIDBEGIN = 8, STAMP_AT_VVALIDEND = 1 };

} // namespace

/* The host clock stamps a frame at the edge the stamp timing names (8 its
 * V-valid begin, 1 its end): the frame's filled buffer takes that time
 * (every frame of a bundle) instead of its arrival's. A view with a child
 * view leaves its frames the arrival's time. */
void viewtavo::hold_vvalid_stamp(unsigned timing)
{
	if (m_timestamp != nullptr && m_timestamp->get_stamp_timing() == timing && get_childview(0) == nullptr)
		hold_framevalid_stamp();
}

int viewtavo::on_vvalidbegin(int)
{
	hold_vvalid_stamp(STAMP_AT_VVALIDBEGIN);
	tavocmd.reset_wating_next_vvalidbegin();
	tavocmd.on_vvalidbegin();
	if (tavocmd.is_capturing())
		m_cap.inreadout.store(1);
	if (m_cap.extpoint.load() || samples_calibdata(frame_capture_kind()) ||
	    (is_non_destructive_readout() && is_non_destructive_cds_process() == 1))
		return 0;
	if (is_softtrigger_emulation())
		return softtrig->on_vvalidbegin();
	const int n = m_cap.skip_n.load();
	if (n > 0) {
		/* The first begin of each group of n reaches the device. */
		if (m_cap.skip_begin.load() > 0) {
			m_cap.skip_begin.fetch_sub(1);
			return 0;
		}
		m_cap.skip_begin.store(n - 1);
	}
	return 1;
}

int viewtavo::on_vvalidend(int)
{
	hold_vvalid_stamp(STAMP_AT_VVALIDEND);
	tavocmd.reset_wating_next_vvalidbegin();
	tavocmd.on_vvalidend();
	m_cap.inreadout.store(0);
	const int scheme = tavocmd.capture_scheme;
	const uint32_t flags = m_cap.flags.load();
	const int kind = frame_capture_kind();
	int result = FRAME_DELIVERED;
	if (kind == CAPKIND_DARK || kind == CAPKIND_SHADING) {
		const int dark = kind == CAPKIND_DARK;
		const uint32_t running = dark ? TAVOCAP_DARK : TAVOCAP_SHADING;
		const int base = dark ? CALIBSTATE_DARK : CALIBSTATE_SHADING;
		if (!(flags & running)) {
			result = FRAME_SWALLOWED;
			if (dark) {
				if (move_calibstate(base | CALIB_RUNNING, base | CALIB_DONE)) {
					if (scheme == 9)
						_submit_char(&tavocmd.ACT, 'S', 0);
					result = FRAME_DELIVERED;
				}
				/* The application's thread refreshes the ALU group from it. */
				m_cap.darkupdated.store(1);
			}
			return result;
		}
		int ended = 0;
		if (scheme == 8) {
			result = FRAME_DELIVERED;
		} else if (dark ? counts_dark(scheme) : counts_shading(scheme)) {
			if (tavocmd.calibration_captures_frames && m_cap.calibends.load() > 0) {
				if (m_cap.calibends.fetch_sub(1) > 1) {
					result = FRAME_SWALLOWED;
				} else {
					m_cap.calibends.store(-1);
					result = FRAME_CALIBEND;
				}
			} else if (m_cap.calibframes.fetch_sub(1) > 1) {
				result = FRAME_SWALLOWED;
			} else {
				ended = 1;
			}
		} else {
			ended = 1;
			if (scheme == 9)
				_submit_char(&tavocmd.ACT, 'S', 0);
		}
		if (ended) {
			m_cap.flags.fetch_and(~running);
			m_cap.calibrating.store(0);
			move_calibstate(base | CALIB_RUNNING, base | CALIB_TOSTORE);
			result = FRAME_CALIBEND;
		}
		if (ended || scheme == 8) {
			const int storeable = dark ? tavocmd.BGM.is_settable() : tavocmd.SHM.is_settable();
			if (!storeable) {
				switch_corrections_back();
				/* A scheme-8 capture runs on after the status thread
				 * finished it: a failed finish stays failed. */
				if (ended)
					m_cap.calibstate.store(base | CALIB_DONE);
				else
					move_calibstate(base | CALIB_RUNNING, base | CALIB_DONE);
			}
		}
		return result;
	}
	if (m_cap.extpoint.load() || is_softtrigger_emulation() ||
	    (is_non_destructive_readout() && is_non_destructive_cds_process()))
		return FRAME_BYCOPY;
	const int n = m_cap.skip_n.load();
	if (n > 0) {
		/* The last end of each group of n reaches the device. */
		if (m_cap.skip_end.load() > 0) {
			m_cap.skip_end.fetch_sub(1);
			return FRAME_SWALLOWED;
		}
		m_cap.skip_end.store(n - 1);
	}
	return result;
}

int viewtavo::process_copied_frame(void *frame)
{
	if (samples_calibdata(frame_capture_kind())) {
		if (m_cap.calibframes.load() > 0)
			return FRAME_SWALLOWED;
		/* The camera finishes on its own; an idle (failed) or a stop of
		 * the copy path ends the wait too. */
		for (;;) {
			const int low = m_cap.calibstate.load() & 0x1F;
			if (low == CALIB_DONE || low == CALIB_FAILED)
				return FRAME_CONSUMED;
			if (m_cap.stopping.load())
				return FRAME_SWALLOWED;
			tavocmd.clocksource->sleep(CALIB_POLL_MS);
		}
	}
	if (m_cap.extpoint.load())
		return process_externalpoint_trigger(frame) ? FRAME_BYCOPY : FRAME_SWALLOWED;
	if (is_softtrigger_emulation())
		return softtrig->on_copied_frame() ? FRAME_BYCOPY : FRAME_SWALLOWED;
	const int n = m_cap.skip_n.load();
	if (n > 0) {
		if (m_cap.skip_copy.load() > 0) {
			m_cap.skip_copy.fetch_sub(1);
			return FRAME_SWALLOWED;
		}
		m_cap.skip_copy.store(n - 1);
		if (frame == nullptr)
			return 1;
	}
	if (is_non_destructive_readout() && is_non_destructive_cds_process()) {
		std::lock_guard<std::mutex> cycle(m_cap.ndr_lock);
		/* A frame the stop overtook belongs to no cycle: the stop has
		 * started the next capture's afresh. */
		if (m_cap.stopping.load() || !process_non_destructive_readout(frame))
			return FRAME_SWALLOWED;
		if (is_need_cmos_correct())
			process_cmos_correct(frame, 1);
		return FRAME_BYCOPY;
	}
	if (is_need_cmos_correct())
		process_cmos_correct(frame, 0);
	return viewgrab::process_copied_frame(frame);
}

void viewtavo::on_cycleend(int n)
{
	if (tavocmd.capture_scheme == 4 && n != 0 && !tavocmd.is_triggersource_internal())
		_submit(&tavocmd.ACQ);
	viewgrab::on_cycleend(n);
}
