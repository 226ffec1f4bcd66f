/*
 * The clock state with which the TAVO view and its command submission pace
 * triggers and commands: the trigger-ready deadline after a protected
 * command, the recovery delays after a fired trigger (moved on by frame
 * start, frame end, a timing-generator reset or a new trigger period, with
 * the cyclic rule of some models), the no-command window after a reset,
 * the capture state, the wrapping of commands sent during a capture, and
 * the sum and frame buffers of the non-destructive readout.
 *
 * Ticks, sleeps and timer waits come from the command set's clock. Ticks
 * are the monotonic clock's 64-bit milliseconds: a stamp of any age compares
 * as what it is, and a step of the time of day moves no delay. The frame
 * events run on the grabber's capture thread; the
 * members they share with the command path are atomic and are read afresh
 * on every use.
 */
#include "TAVOCMD.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include <new>

#include "syncTimer.h"
#include "timingmath.h"
#include "zeloapi4.h"

namespace {

/* ceil(1000 t + 1) ms, the rounding of every delay below but the readout-only ones. */
int32_t ms_plus1(double t)
{
	return timing_ceil32(1000 * t + 1);
}

int32_t ms(double t)
{
	return timing_ceil32(1000 * t);
}

/* A time the command set may not give: 0 then. */
template <typename F> double seconds(F f)
{
	double t = 0;
	if (!f(t))
		return 0;
	return t;
}

/* Longest wait for a started frame to end beyond its readout and blanking. */
const int32_t FRAMEEND_MARGIN_MS = 100;

} // namespace

void TAVO_COMMAND::set_pmd_submitted(int on)
{
	if (on)
		optflags20.fetch_or(OPTFLAGS20_PMD_SUBMITTED);
	else
		optflags20.fetch_and((uint8_t)~OPTFLAGS20_PMD_SUBMITTED);
}

/* ---- Trigger readiness ---- */

void TAVO_COMMAND::update_triggerready_protection(const command *cmd)
{
	if (!cmd || !(cmd->get_stored_protectiontime() > 0))
		return;
	const double t = cmd->get_triggerready_protectiontime();
	const uint64_t now = clocksource->tickcount();
	const int64_t deadline = (int64_t)now + timing_int64(1000 * t) + 1;
	// A deadline already passed is replaced; a pending one is only ever raised.
	if (deadline > (int64_t)tickcount_triggerready.load())
		tickcount_triggerready.store((uint64_t)deadline);
}

int TAVO_COMMAND::wait_triggerready()
{
	const int64_t left = tavoclock_elapsed(tickcount_triggerready.load(), clocksource->tickcount());
	if (left > 0)
		clocksource->sleep(left < INT32_MAX ? (int)left : INT32_MAX);
	return 1;
}

/* ---- Trigger recovery ---- */

void TAVO_COMMAND::on_firetrigger()
{
	waiting_next_vvalidbegin.store(1);
	trigger_inprogress.store(1);
	tickcount_firetrigger.store(clocksource->tickcount());

	const double C = seconds([&](double &t) { return get_cyclictriggerperiod(t); });
	const double E = seconds([&](double &t) { return get_exposuretime(t); });
	const double B = seconds([&](double &t) { return get_minimum_trigger_blanking(t); });
	const double K = seconds([&](double &t) { return get_calibrationtime(t); });
	const double R = seconds([&](double &t) { return get_framereadouttime(t); });
	const double V = seconds([&](double &t) { return get_invalidexposureperiod(t); });

	if (C > E) {
		recoverdelay_pre.store(ms(E));
		recoverdelay_post.store(ms_plus1(B + (C - E) + K));
	} else if (C > 0) {
		recoverdelay_pre.store(ms_plus1(K + (E + B)));
		recoverdelay_post.store(0);
	} else {
		// Negative when the readout outlasts exposure, blanking and invalid period together.
		recoverdelay_pre.store(ms_plus1(B + (E + V) - R + K));
		recoverdelay_post.store(ms(R));
	}
	update_trigger_available();
}

void TAVO_COMMAND::on_vvalidbegin()
{
	if (recoverdelay_pre.load() != 0) {
		recoverdelay_pre.store(0);
		tickcount_firetrigger.store(clocksource->tickcount());
		update_trigger_available();
	}
	set_pmd_submitted(0);
}

void TAVO_COMMAND::on_vvalidend()
{
	trigger_inprogress.store(0);
	if (framerecover_period > 0)
		tickcount_vvalidend.store(clocksource->tickcount());
	set_pmd_submitted(0);
}

unsigned TAVO_COMMAND::tickcount_for_recover_trigger() const
{
	const uint64_t now = clocksource->tickcount();
	const int64_t sum = (int64_t)recoverdelay_pre.load() + recoverdelay_post.load();
	if (sum != 0) {
		const int64_t elapsed = tavoclock_elapsed(now, tickcount_firetrigger.load());
		if (elapsed < sum)
			return (unsigned)(sum - elapsed);
	}
	if (framerecover_period <= 0)
		return 0;
	const int32_t c = (int32_t)(tavoclock_elapsed(now, tickcount_vvalidend.load()) % framerecover_period);
	if (c < framerecover_window)
		return (unsigned)(framerecover_window - c);
	if ((int64_t)c + framerecover_guard > framerecover_period)
		return (unsigned)(framerecover_window + framerecover_guard);
	return 0;
}

void TAVO_COMMAND::update_trigger_available()
{
	if (!recovertimer)
		return;
	const unsigned a = tickcount_for_recover_trigger();
	if (a != 0) {
		// Arming keeps an earlier signal: clear it, or a wait would return before the delay.
		recovertimer->resetevent();
		recovertimer->settimer((int)a);
	} else {
		recovertimer->setevent();
	}
}

int TAVO_COMMAND::wait_until_recover_trigger()
{
	if (is_no_recover_wait())
		return 1;
	int a = (int)tickcount_for_recover_trigger();
	if (a <= 0)
		return 1;
	while (a > 0) {
		if (recovertimer) {
			// Armed for this wait: the timer may still be signalled from
			// before (the frame end opens the cyclic window without touching
			// it), and a signalled timer would make the wait a spin. A stop
			// that signals it meanwhile still ends the wait.
			recovertimer->resetevent();
			recovertimer->settimer(a);
			clocksource->wait(*recovertimer, a);
		} else {
			clocksource->sleep(a);
		}
		a = (int)tickcount_for_recover_trigger();
	}
	recoverdelay_pre.store(0);
	recoverdelay_post.store(0);
	update_trigger_available();
	return 1;
}

int TAVO_COMMAND::set_triggerperiod(double t)
{
	triggerperiod = t;
	if ((int64_t)recoverdelay_pre.load() + recoverdelay_post.load() != 0) {
		recoverdelay_pre.store(0);
		update_fireprotection_for_readout(clocksource->tickcount());
	}
	return 1;
}

void TAVO_COMMAND::update_fireprotection_for_readout(uint64_t tick)
{
	const double R = seconds([&](double &t) { return get_framereadouttime(t); });
	const double B = seconds([&](double &t) { return get_minimum_trigger_blanking(t); });
	if (trigger_inprogress.load()) {
		if (waiting_next_vvalidbegin.load()) {
			trigger_inprogress.store(0); // the frame has not started
		} else {
			// The started frame ends within its readout and blanking; a frame end that never
			// comes (a lost event, a stopped grabber) must not hold the exchange for ever.
			const int32_t limit = ms(R + B) + FRAMEEND_MARGIN_MS;
			const uint64_t start = clocksource->tickcount();
			while (trigger_inprogress.load() && tavoclock_elapsed(clocksource->tickcount(), start) < limit)
				clocksource->sleep(10);
			trigger_inprogress.store(0);
		}
	}
	tickcount_firetrigger.store(tick);
	recoverdelay_post.store(ms_plus1(R + B));
}

void TAVO_COMMAND::on_reset_TG()
{
	const bool f = is_triggersource_internal() ? true : is_triggeractive_edge() != 0;
	if (is_tgreset_denycomm() && AMD.is_same('E')) {
		const uint64_t tick = clocksource->tickcount();
		update_denycomm(tick);
		if (f)
			update_fireprotection_for_readout(tick);
	} else if (f) {
		update_fireprotection_for_readout(clocksource->tickcount());
	}
}

/* ---- Communication guard ---- */

void TAVO_COMMAND::get_periodIgnoreCommand(double &t) const
{
	if (ignorecommand_period > 0 && !is_triggersource_internal())
		t = ignorecommand_period;
	else
		get_minimum_trigger_blanking(t);
}

void TAVO_COMMAND::update_denycomm(uint64_t tick)
{
	double P = 0;
	get_periodIgnoreCommand(P);
	denycomm_tick = tick;
	denycomm_period = ms_plus1(P);
}

void TAVO_COMMAND::wait_allow_comm()
{
	if (denycomm_period == 0)
		return;
	const int64_t elapsed = tavoclock_elapsed(clocksource->tickcount(), denycomm_tick);
	if (elapsed < denycomm_period)
		clocksource->sleep((int)(denycomm_period - elapsed));
	denycomm_period = 0;
}

/* ---- Capture state ---- */

void TAVO_COMMAND::on_prepare_capture(TAVO_CAPTUREMODE mode)
{
	waiting_next_vvalidbegin.store(0);
	capturing.store(1);
	capturemode.store(mode);
	if (is_fire_at_start() && !is_triggersource_internal())
		on_firetrigger();
}

void TAVO_COMMAND::on_stop_capture()
{
	waiting_next_vvalidbegin.store(0);
	capturing.store(0);
	capturemode.store(0);
	trigger_inprogress.store(0);
	if (recoverdelay_pre.load() != 0) {
		recoverdelay_pre.store(0);
		if (recovertimer)
			recovertimer->setevent();
	}
}

int TAVO_COMMAND::get_calibrationtime(double &t) const
{
	if (!capturing.load())
		return 0;
	switch (capturemode.load()) {
	case 1:
		t = 0;
		return 1;
	case 2:
		t = calibrationtime;
		return 1;
	case 4:
		t = calibration_period;
		return 1;
	default:
		return 0;
	}
}

void TAVO_COMMAND::update_tickcount_etimated_bufferfilled()
{
	const double E = seconds([&](double &t) { return get_exposuretime(t); });
	const double V = seconds([&](double &t) { return get_invalidexposureperiod(t); });
	const double R = seconds([&](double &t) { return get_framereadouttime(t); });
	const double K = seconds([&](double &t) { return get_calibrationtime(t); });
	bufferfilled_delay = ms(E + V + R + K);
}

int TAVO_COMMAND::need_to_reset_act_e_at_idle() const
{
	return is_reset_act_e_at_idle() && EMP.is_readable() && EMP.get_value() != 0;
}

/* ---- Capture suspension ---- */

int TAVO_COMMAND::is_command_need_suspendcapture(const char *text) const
{
	if (!has_suspend_capture() || !text || text[0] == '?')
		return 0;
	return strncasecmp(text, "ACT ", 4) != 0 && strncasecmp(text, "AMD ", 4) != 0;
}

int TAVO_COMMAND::suspend_capture(char *buf, int size) const
{
	if (!has_suspend_capture() || !buf || size < 6)
		return 0;
	memcpy(buf, "AMD Z", 6);
	return 1;
}

int TAVO_COMMAND::resume_capture(char *buf, int size) const
{
	if (!buf || size < 6)
		return 0;
	buf[0] = 'A';
	buf[1] = 'M';
	buf[2] = 'D';
	buf[3] = ' ';
	buf[4] = AMD.get_value();
	buf[5] = 0;
	return 5;
}

/* ---- Non-destructive readout buffers ---- */

namespace {

/* A zeroed array of n elements, or null when it cannot be had. */
template <typename T> T *zeroed(int64_t n)
{
	if (n <= 0 || n > INT32_MAX / (int64_t)sizeof(T))
		return nullptr;
	return new (std::nothrow) T[(size_t)n]();
}

} // namespace

int TAVO_COMMAND::update_nondestructive_cds_buffer(int width, int height, int bits, int frames)
{
	const int64_t n = (int64_t)width * height;
	// The sums of mode 1 hold one frame's pixels whatever the frame count;
	// the store of mode 2 holds the frames.
	if ((ndr_mode == 1 && n <= 0) || (ndr_mode == 2 && (n <= 0 || frames <= 0))) {
		// Nothing to hold: no buffer is kept.
		delete[] cds_sum1;
		delete[] cds_sum2;
		delete[] cds_store;
		cds_sum1 = cds_sum2 = nullptr;
		cds_store = nullptr;
		cds_pixelcount = cds_storebytes = 0;
		return 1;
	}
	if (ndr_mode == 1) {
		if (n != cds_pixelcount) {
			delete[] cds_sum1;
			delete[] cds_sum2;
			cds_sum1 = cds_sum2 = nullptr;
		}
		cds_pixelcount = (int32_t)timing_clamp64(n, 0, INT32_MAX);
		if (!cds_sum1)
			cds_sum1 = zeroed<int32_t>(n);
		if (cds_sum1 && !cds_sum2)
			cds_sum2 = zeroed<int32_t>(n);
		if (!cds_sum1 || !cds_sum2) {
			// Nothing is left that a later frame could be written through.
			delete[] cds_sum1;
			delete[] cds_sum2;
			cds_sum1 = cds_sum2 = nullptr;
			cds_pixelcount = 0;
			return ZELOERR_NOMEMORY;
		}
		return 1;
	}
	if (ndr_mode == 2) {
		const int64_t bytes = bits == 8 ? n * frames : n * 2 * frames;
		if (bytes != cds_storebytes) {
			delete[] cds_store;
			cds_store = nullptr;
		}
		cds_pixelcount = (int32_t)timing_clamp64(n, 0, INT32_MAX);
		cds_storebytes = (int32_t)timing_clamp64(bytes, 0, INT32_MAX);
		if (!cds_store)
			cds_store = zeroed<uint8_t>(bytes);
		if (!cds_store || cds_storebytes != bytes) {
			delete[] cds_store;
			cds_store = nullptr;
			cds_storebytes = 0;
			cds_pixelcount = 0;
			return ZELOERR_NOMEMORY;
		}
		return 1;
	}
	return 1;
}

void TAVO_COMMAND::reset_cds_buffer()
{
	if (cds_sum1)
		memset(cds_sum1, 0, sizeof(int32_t) * (size_t)cds_pixelcount);
	if (cds_sum2)
		memset(cds_sum2, 0, sizeof(int32_t) * (size_t)cds_pixelcount);
	if (cds_store)
		memset(cds_store, 0, (size_t)cds_storebytes);
}
