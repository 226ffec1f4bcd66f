/*
 * viewfps: the capture life cycle. After every capture start, and after
 * every software-triggered frame, the frame gate withholds frames from the
 * device (their frame-valid events go unreported, their copies are
 * dropped). The software trigger sends nothing to the camera, which keeps
 * running on its internal timing: firetrigger marks a trigger pending and
 * waits, bounded by exposure and readout time, until the frame-valid
 * signal shows the next frame under way; the gate then delivers that
 * frame. The grabber's interface trigger generator follows the exposure
 * time (interval) and half of it (period), changed in an order that never
 * lets the period exceed the interval.
 */
#include "viewfps.h"

#include <math.h>

#include "callback_fromview.h"
#include "fpssensorinfo.h"
#include "framebuffer.h"
#include "grabbase3.h"
#include "property.h"
#include "syncEvent.h"
#include "timestamp.h"
#include "zeloerr.h"

namespace {

enum : int {
	RESULT_SKIPFRAME = (int)0x90000002,
};

} // namespace

int viewfps::on_prepare_captureex(int &count)
{
	zelo_property *mode = prop(ZELO_IDPROP_DEVICEBUFFERMODE);
	if (readable(mode)) {
		if (((int)mode->get_value(0) & ~4) == 2) {
			if ((int)value_of(ZELO_IDPROP_TRIGGERSOURCE, 1) == 3)
				return ZELOERR_MISSPROP_TRIGGERSOURCE;
			if (count > (int)value_of(ZELO_IDPROP_DEVICEBUFFERFRAMECOUNTMAX, 0))
				return ZELOERR_NODEVICEBUFFER;
			if (count <= 0)
				return ZELOERR_REQUIREDSNAP;
			set_used_devicebuffercount(count);
		} else {
			set_used_devicebuffercount(0);
		}
	}
	return viewgrab::on_prepare_captureex(count);
}

int viewfps::captureex(int count)
{
	fcmd_char *act = sensorinfo != nullptr ? sensorinfo->fpscmd.ACT() : nullptr;
	if (act != nullptr && act->is_settable()) {
		const int r = _submit_char(act, 'I');
		if (r < 0)
			return r;
	}
	capture_framecount = count;
	/* Armed before the start, so that no frame of this capture passes
	 * the gate before it counts. */
	capture_ctrl.active = 1;
	capture_ctrl.reset_param();
	count_copied = 0;
	gate_target = swtrigger_mode ? -1 : 1;
	captureend_cancel = 0;
	const int r = viewgrab::captureex(count);
	if (r < 0) {
		capture_ctrl.active = 0;
		gate_target = 1;
		return r;
	}
	if (!swtrigger_mode && !exttrigger_mode && capture_ctrl.use_vvalidend == 0) {
		/* The first frame-valid begin is awaited at most as long as a
		 * software trigger would be. */
		const double e = value_of(ZELO_IDPROP_EXPOSURETIME, 0);
		const double ro = get_framereadouttime();
		const int bound = scaled((int)ceil((e + ro + 0.1) * 1000));
		const uint64_t start = now();
		while (capture_ctrl.count_vvalidbegin == 0 && capture_ctrl.use_vvalidend == 0) {
			if ((int64_t)(now() - start) > bound)
				return ZELOERR_TIMEOUT;
			if (clock.sleep != nullptr)
				clock.sleep(1);
		}
	}
	return r;
}

int viewfps::on_start_capture(int frames)
{
	return viewgrab::on_start_capture(frames);
}

int viewfps::on_stop_capture(int mode)
{
	const int r = viewgrab::on_stop_capture(mode);
	fcmd_char *act = sensorinfo != nullptr ? sensorinfo->fpscmd.ACT() : nullptr;
	if (r >= 0 && act != nullptr && act->is_settable())
		return _submit_char(act, 'S');
	return r;
}

void viewfps::hold_edge_stamp(unsigned timing)
{
	if (m_timestamp != nullptr && get_stamptype() == 1 && m_timestamp->get_stamp_timing() == timing)
		hold_framevalid_stamp();
}

int viewfps::on_vvalidbegin(int)
{
	/* The host stamp of a frame is taken at the edge the stamp timing
	 * names, before the gate: a withheld frame's buffer still takes its
	 * own time. */
	hold_edge_stamp(8);
	if (gate_target < 0)
		return 0;
	if (capture_ctrl.active == 0)
		return 1;
	const int begins = ++capture_ctrl.count_vvalidbegin;
	if (!swtrigger_mode)
		return begins > gate_target ? 1 : 0;
	if (swtrigger_pending && gate_target - count_copied == 1)
		event_vvalidbegin->setevent();
	return begins == gate_target + 1 ? 1 : 0;
}

int viewfps::on_vvalidend(int)
{
	hold_edge_stamp(1);
	if (swtrigger_mode && swtrigger_pending) {
		int expected = -1;
		gate_target.compare_exchange_strong(expected, 1);
		if (capture_ctrl.use_vvalidend && gate_target - count_copied == 1)
			event_vvalidend->setevent();
	}
	if (gate_target < 0)
		return RESULT_SKIPFRAME;
	if (capture_ctrl.active) {
		int ends = capture_ctrl.count_vvalidend;
		if (capture_ctrl.use_vvalidend || capture_ctrl.count_vvalidbegin > 0)
			ends = ++capture_ctrl.count_vvalidend;
		if (swtrigger_mode) {
			if (ends != gate_target + 1)
				return RESULT_SKIPFRAME;
		} else if (gate_target >= ends) {
			return RESULT_SKIPFRAME;
		}
	}
	swtrigger_pending = 0;
	return 1;
}

int viewfps::process_copied_frame(void *frame)
{
	if (gate_target < 0)
		return RESULT_SKIPFRAME;
	if (capture_ctrl.active) {
		int copied = count_copied;
		if (capture_ctrl.count_vvalidend > 0)
			copied = ++count_copied;
		if (copied <= gate_target)
			return RESULT_SKIPFRAME;
		capture_ctrl.active = 0;
	}
	if (swtrigger_mode) {
		/* Every further frame waits for the next trigger. */
		capture_ctrl.reset_param();
		count_copied = 0;
		gate_target = -1;
		capture_ctrl.active = 1;
	}
	return viewgrab::process_copied_frame(frame);
}

int viewfps::firetrigger(int, int param)
{
	if (param < 0)
		return 1;
	if (param > 0)
		return ZELOERR_INVALIDPARAM;
	swtrigger_pending = 1;
	tick_fired = now();
	const double r = get_framereadouttime();
	const double e = value_of(ZELO_IDPROP_EXPOSURETIME, 0);
	recovertrigger_ms = (int)ceil((r + 2 * e) * 1000 + 5);
	const int w = (int)ceil((e + r + 0.1) * 1000 - 1e-9);
	firetrigger_wait_ms = w;
	int waited;
	if (capture_ctrl.use_vvalidend) {
		recovertrigger_ms += (int)(1000 * r);
		waited = event_vvalidend->wait(scaled(w));
	} else {
		waited = event_vvalidbegin->wait(scaled(w));
	}
	if (!is_busy())
		return ZELOERR_NOTBUSY;
	if (waited != SYNC_WAIT_OBJECT_0) {
		swtrigger_pending = 0;
		recovertrigger_ms = 0;
		return ZELOERR_NOTRIGGER;
	}
	tick_triggerdone = now();
	recovertrigger_ms = (int)ceil(1000 * e + 5 - 1e-9);
	return 1;
}

int viewfps::tickcount_for_recover_trigger() const
{
	const int recover = recovertrigger_ms;
	if (recover == 0)
		return 0;
	const uint64_t fired = tick_fired, done = tick_triggerdone;
	const uint64_t start = done > fired ? done : fired;
	const int64_t elapsed = (int64_t)(now() - start);
	return elapsed < recover ? (int)(recover - elapsed) : 0;
}

int viewfps::wait_until_recover_trigger()
{
	int remain = tickcount_for_recover_trigger();
	while (remain > 0) {
		const uint64_t fired = tick_fired, done = tick_triggerdone;
		const int recover = recovertrigger_ms;
		if (fired > done) {
			if ((int64_t)(now() - fired) > recover)
				break;
			pause(1);
		} else {
			/* Nothing signals the timer: waiting on it is a sleep, taken
			 * on the view's clock. */
			pause(remain);
			remain = tickcount_for_recover_trigger();
			if (remain == 0 || (int64_t)(now() - done) > recover)
				break;
		}
		if (clock.sleep != nullptr)
			clock.sleep(0);
		remain = tickcount_for_recover_trigger();
	}
	recovertrigger_ms = 0;
	swtrigger_pending = 0;
	return 1;
}

int viewfps::refresh_triggertiming(int)
{
	const bool suspend = grabber_kind() == 0x2000000;
	if (suspend)
		m_grabber->suspend_capture(1);
	int r = 1;
	const bool interval_changed = triggerinterval_target != triggerinterval_applied;
	const bool period_changed = triggerperiod_applied != triggerperiod_target;
	if (period_changed && interval_changed) {
		if (triggerperiod_applied > triggerperiod_target)
			m_grabber->set_triggerperiod(triggerperiod_target);
		m_grabber->set_triggerinterval(triggerinterval_target);
		m_grabber->set_triggerperiod(triggerperiod_target);
		m_grabber->get_triggerinterval(triggerinterval_applied);
		r = m_grabber->get_triggerperiod(triggerperiod_applied);
	} else if (period_changed) {
		m_grabber->set_triggerperiod(triggerperiod_target);
		r = m_grabber->get_triggerperiod(triggerperiod_applied);
	} else if (interval_changed) {
		if (triggerperiod_applied > triggerinterval_target / 2) {
			triggerperiod_target = triggerinterval_target / 2;
			m_grabber->set_triggerperiod(triggerperiod_target);
			m_grabber->get_triggerperiod(triggerperiod_applied);
		}
		m_grabber->set_triggerinterval(triggerinterval_target);
		r = m_grabber->get_triggerinterval(triggerinterval_applied);
	}
	if (suspend)
		m_grabber->resume_capture();
	return r;
}

int viewfps::get_transfered_framecount(int &count, int &pending)
{
	count = pending = 0;
	if (m_frameset == nullptr)
		return 1;
	count = get_updated_frameindex(0) + 1;
	if (count < 0)
		count = 0;
	zelo_property *mode = prop(ZELO_IDPROP_DEVICEBUFFERMODE);
	if (readable(mode) && ((int)mode->get_value(0) & ~4) == 2) {
		const int frames = m_frameset->get_framecount();
		for (int i = 0; i < count && i < frames; i++) {
			BUFFERSTATUS status = 0;
			if (m_frameset->get_buffer_status(i, status) >= 0 && ((uint32_t)status >> 28) == 2)
				pending++;
		}
		count -= pending;
	}
	return 1;
}

int viewfps::is_busy()
{
	if (viewgrab::is_busy())
		return 1;
	if (is_necessary_to_reload_devicebuffer() && !captureend_cancel) {
		int count = 0, pending = 0;
		get_transfered_framecount(count, pending);
		return pending > 0 ? 1 : 0;
	}
	return 0;
}

int viewfps::process_before_captureend()
{
	if (is_necessary_to_reload_devicebuffer()) {
		reload_devicebuffer();
	} else if (lostframe_at_captureend) {
		int lost = 0;
		if (m_grabber->get_lostframe_totalcount(lost) >= 0 && lost > 0 && m_callback != nullptr)
			m_callback->do_callback(3);
	}
	return 1;
}

int viewfps::cancel_captureend_process()
{
	if (is_necessary_to_reload_devicebuffer() && (int)value_of(ZELO_IDPROP_DEVICEBUFFERMODE, 0) == 2)
		captureend_cancel = 1;
	return 1;
}
