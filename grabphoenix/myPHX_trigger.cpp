// A channel's triggers: the camera control line CC1 driven by the board's
// timers (Camera Link and LVDS) or CoaXPress trigger packets, the line
// trigger interval and exposure pulse period, suspend and resume, two
// channels in step, the software trigger, the data clock polarity and the
// fixed control-line set-ups of flat-panel cameras.
#include <math.h>

#include "PHXAPI.h"
#include "grabphoenix_globals.h"
#include "myPHX.h"

namespace {

// The whole microseconds of `seconds`, rounded up (a value a hair above a
// whole count through its binary form stays that count).
int32_t microseconds_up(double seconds)
{
	// The 1e-6 is taken off in microseconds: 100.0000001 still gives 100, while 100.5 gives 101.
	const double us = ceil(seconds * 1000000.0 - 1e-6);
	// The limits are tested on the double, because converting a value outside the range of int32_t
	// is undefined; a longer time is held at the largest count.
	if (us >= 2147483647.0)
		return INT32_MAX;
	return us <= -2147483648.0 ? INT32_MIN : (int32_t)us;
}

} // namespace

// Depends on trigger_polarity, so a new polarity must be stored before this word is taken, as
// set_triggerpolarity does.
uint32_t myPHX::trigger_off_value() const
{
	return var->trigger_polarity ? 0x02000001u : 0x01000001u;
}

// The counterpart of trigger_off_value on the same parameter: polarity 0 gives 0x08000001, any
// other value 0x04000001.
uint32_t myPHX::trigger_driven_value() const
{
	return var->trigger_polarity ? 0x04000001u : 0x08000001u;
}

uint32_t myPHX::cxp_trigger_mode() const
{
	return var->trigger_polarity ? PHX_CAMTRIG_CXPTRIG_RISEFALL : PHX_CAMTRIG_CXPTRIG_RISEFALL_INV;
}

// During a capture a write carries the flush flag; outside one it goes without, and
// trigger_on_start ends with a flushed write.
uint32_t myPHX::flush_when_capturing() const
{
	return var->capturing ? PHX_CACHE_FLUSH : 0;
}

int myPHX::interfacetrigger_disable()
{
	if (!var)
		return 0;
	const uint32_t flush = flush_when_capturing();
	if (is_interface_coax()) {
		phx_parameterset(PHX_CAMTRIG_CXPTRIG_SRC, PHX_CAMTRIG_CXPTRIG_NONE, flush);
	} else {
		phx_parameterset(PHX_IO_CCIO, trigger_off_value(), flush);
		// The line timer is stopped only in sync mode 1; in the other modes it is left as it is
		// and only CC1 changes.
		if (var->trigger_syncmode == 1)
			phx_parameterset(PHX_LINETRIG_TIMER_CTRL, PHX_LINETRIG_TIMER_STOP, flush);
	}
	phx_parameterset(PHX_EXPTRIG_SRC, PHX_EXPTRIG_NONE, flush);
	// Keeps the wanted state, which set_triggersyncmode applies again after a change of mode.
	var->interfacetrigger_on = 0;
	return 1;
}

int myPHX::interfacetrigger_enable()
{
	if (!var)
		return 0;
	// Outside a capture only the flag is set. trigger_on_start makes these same writes, so a
	// change to one belongs in the other too.
	if (var->capturing) {
		if (is_interface_coax()) {
			phx_parameterset(PHX_CAMTRIG_CXPTRIG_SRC, PHX_CAMTRIG_CXPTRIG_TIMERM1_CHX, PHX_CACHE_FLUSH);
			phx_parameterset(PHX_CAMTRIG_CXPTRIG_MODE, cxp_trigger_mode(), PHX_CACHE_FLUSH);
		} else {
			phx_parameterset(PHX_IO_CCIO, trigger_driven_value(), PHX_CACHE_FLUSH);
		}
	}
	var->interfacetrigger_on = 1;
	return 1;
}

int myPHX::interfacetrigger_oneshot()
{
	if (!var)
		return 0;
	// The sources are set first and without a flush; during a capture the enable at the end
	// follows with flushed writes, so the trigger goes live on the new set-up.
	phx_parameterset(PHX_EXPTRIG_SRC, PHX_EXPTRIG_SWTRIG, 0);
	if (is_interface_coax()) {
		phx_parameterset(PHX_CAMTRIG_CXPTRIG_SRC, PHX_CAMTRIG_CXPTRIG_TIMERM1_CHX, 0);
	} else if (var->trigger_syncmode != 2) {
		// On a control line the timer must stop here, because interfacetrigger_repeat leaves it
		// running. Sync mode 2 leaves the timer and its source untouched.
		phx_parameterset(PHX_LINETRIG_TIMER_CTRL, PHX_LINETRIG_TIMER_STOP, 0);
		phx_parameterset(PHX_LINETRIG_SRC, PHX_LINETRIG_TIMER, 0);
	}
	if (var->capturing)
		interfacetrigger_enable();
	return 1;
}

int myPHX::interfacetrigger_repeat()
{
	if (!var)
		return 0;
	// In sync mode 2 no source changes, and a running capture only gets the trigger enabled again.
	// Otherwise the timer gives the exposures, and on a control line it has to be started as well.
	if (var->trigger_syncmode != 2) {
		phx_parameterset(PHX_EXPTRIG_SRC, PHX_EXPTRIG_TIMER, 0);
		if (is_interface_coax()) {
			phx_parameterset(PHX_CAMTRIG_CXPTRIG_SRC, PHX_CAMTRIG_CXPTRIG_TIMERM1_CHX, 0);
		} else {
			phx_parameterset(PHX_LINETRIG_TIMER_CTRL, PHX_LINETRIG_TIMER_START, 0);
			phx_parameterset(PHX_LINETRIG_SRC, PHX_LINETRIG_TIMER, 0);
		}
	}
	if (var->capturing)
		interfacetrigger_enable();
	return 1;
}

int myPHX::set_triggerpolarity(int p)
{
	if (!var)
		return 0;
	// A camera marked trigger_negonly stays at polarity 0 whatever is asked. The value is stored
	// first because the words written below are derived from it.
	var->trigger_polarity = var->trigger_negonly ? 0 : p;
	const uint32_t flush = flush_when_capturing();
	if (is_interface_coax()) {
		phx_parameterset(PHX_CAMTRIG_CXPTRIG_SRC, PHX_CAMTRIG_CXPTRIG_TIMERM1_CHX, flush);
		return phx_parameterset(PHX_CAMTRIG_CXPTRIG_MODE, cxp_trigger_mode(), flush);
	}
	phx_parameterset(PHX_IO_CCIO, trigger_off_value(), flush);
	return phx_parameterset(PHX_IO_CCIO_OUT, 1, flush);
}

int myPHX::support_triggerpolarity(int)
{
	return 1;
}

// PHX_CHAN_SYNC_MODE is written here only during a capture, when mode 1 is set or left for 0. In
// the other cases the mode is just stored, and trigger_on_start reads it.
int myPHX::set_triggersyncmode(int m)
{
	if (!var)
		return 0;
	var_myPHX &v = *var;
	bool reapply;
	if (v.capturing && m == 1) {
		phx_parameterset(PHX_CHAN_SYNC_MODE, PHX_CHAN_SYNC_ACQEXPTRIG, 0);
		v.trigger_syncmode = 1;
		reapply = true;
	} else if (v.capturing && m == 0 && v.trigger_syncmode == 1) {
		phx_parameterset(PHX_CHAN_SYNC_MODE, PHX_CHAN_SYNC_NONE, 0);
		v.trigger_syncmode = 0;
		reapply = true;
	} else {
		v.trigger_syncmode = m;
		// Mode 2 turns the trigger on, and sets interfacetrigger_on, whatever the flag held
		// before; so nothing is left to reapply.
		if (m == 2)
			interfacetrigger_enable();
		reapply = m != 2;
	}
	// Must follow the store of the mode, because interfacetrigger_disable looks at it to decide
	// whether the line timer stops.
	if (reapply) {
		if (v.interfacetrigger_on)
			interfacetrigger_enable();
		else
			interfacetrigger_disable();
	}
	return 1;
}

int myPHX::get_triggersyncmode() const
{
	return var ? var->trigger_syncmode : 0;
}

int myPHX::set_triggerinterval(double seconds)
{
	if (!var)
		return 0;
	const int32_t us = microseconds_up(seconds);
	// The getter returns the rounded interval, not the one asked for: 0.0100005 s becomes 10001 us
	// and reads back as 0.010001 s.
	var->trigger_interval = us / 1000000.0;
	// An unchanged count causes no writes to the board, and with linetrigger_fixed the new value
	// is only stored.
	if (us != var->trigger_interval_us) {
		var->trigger_interval_us = us;
		if (!var->linetrigger_fixed)
			refresh_triggerinterval();
	}
	return 1;
}

double myPHX::get_triggerinterval() const
{
	return var ? var->trigger_interval : 0;
}

int myPHX::set_triggerperiod(double seconds)
{
	if (!var)
		return 0;
	const int32_t us = microseconds_up(seconds);
	int32_t count;
	// Counts of 1 to 9 are raised to 10, but anything below 1 becomes 1: 0 s gives 1, 0.000004 s
	// gives 10 and 0.00025 s gives 250. trigger_period follows the count, so the getter agrees
	// with what was written.
	if (us < 1) {
		count = 1;
		var->trigger_period = 0.000001;
	} else {
		count = us < 10 ? 10 : us;
		var->trigger_period = count / 1000000.0;
	}
	var->trigger_period_us = count;
	return phx_parameterset(PHX_IO_TIMER_1_PERIOD, (uint32_t)count, flush_when_capturing());
}

double myPHX::get_triggerperiod() const
{
	return var ? var->trigger_period : 0;
}

// Needs var to be set. Interval changes and suspension both come through here, so a new interval
// set during a suspension leaves the trigger off.
void myPHX::refresh_triggerinterval()
{
	var_myPHX &v = *var;
	phx_parameterset(PHX_LINETRIG_TIMER_PERIOD, (uint32_t)v.trigger_interval_us, 0);
	if (is_interface_coax()) {
		phx_parameterset(PHX_CAMTRIG_CXPTRIG_SRC,
				 v.trigger_suspended ? PHX_CAMTRIG_CXPTRIG_NONE : PHX_CAMTRIG_CXPTRIG_TIMERM1_CHX, 0);
		phx_parameterset(PHX_CAMTRIG_CXPTRIG_MODE, cxp_trigger_mode(), PHX_CACHE_FLUSH);
	} else {
		phx_parameterset(PHX_IO_CCIO, v.trigger_suspended ? trigger_off_value() : trigger_driven_value(),
				 flush_when_capturing());
	}
}

int myPHX::on_suspend_trigger()
{
	// Without a capture or an interval there is nothing to suspend, and sync mode 2 is left alone;
	// the 0 tells the caller that no state changed.
	if (!var || !var->capturing || var->trigger_interval_us == 0 || var->trigger_syncmode == 2)
		return 0;
	var->trigger_suspended = 1;
	if (!var->linetrigger_fixed)
		refresh_triggerinterval();
	return 1;
}

int myPHX::on_resume_trigger()
{
	if (!var)
		return 0;
	// Resuming has none of the conditions of suspending, so the flag is also cleared when the
	// capture has ended in the meantime.
	var->trigger_suspended = 0;
	if (!var->linetrigger_fixed)
		refresh_triggerinterval();
	return 1;
}

int myPHX::firetrigger(int line)
{
	if (!var || !var->phx_handle)
		return 0;
	// The driver call is made under api_mutex, and its 0 for success is turned into the 1 this
	// class returns.
	auto expose = [this] {
		var->api_mutex.lock();
		const int32_t st = phxapi().acquire(var->phx_handle, (uint32_t)PHX_EXPOSE, nullptr);
		var->api_mutex.unlock();
		return st == 0 ? 1 : 0;
	};
	if (line == 0)
		return expose();
	// For a line other than 0, CC1 is switched to its driven word for one exposure and then put
	// back to the value read here.
	uint32_t before = 1;
	phx_parameterget(PHX_IO_CCIO, &before);
	phx_parameterset(PHX_IO_CCIO, trigger_driven_value(), PHX_CACHE_FLUSH);
	expose();
	return phx_parameterset(PHX_IO_CCIO, before, PHX_CACHE_FLUSH);
}

int myPHX::set_cameracontrolline(int line, uint32_t mode)
{
	return phx_parameterset(PHX_IO_CCIO, (uint32_t)line | mode, PHX_CACHE_FLUSH);
}

uint32_t myPHX::get_cameracontrolline(int line)
{
	// The line goes into the variable before the read, and the result comes back in the same
	// place. A returned 0 can also mean that the read failed.
	uint32_t value = (uint32_t)line;
	if (!phx_parameterget(PHX_IO_CCIO, &value))
		return 0;
	return value;
}

int myPHX::set_dataclock_polarity(int p)
{
	if (!var)
		return 0;
	var->dataclock_polarity = p;
	return phx_parameterset(PHX_CAM_CLOCK_POLARITY, p ? PHX_CAM_CLOCK_POS : PHX_CAM_CLOCK_NEG, 0);
}

int myPHX::set_fps_binning(int b)
{
	if (!var)
		return 0;
	const uint32_t flush = flush_when_capturing();
	phx_parameterset(PHX_IO_CCIO_B, 0x02000001, flush);
	phx_parameterset(PHX_IO_CCIO_B, 0x02000002, flush);
	// Binning 2 gives 0x01000001 and 4 gives 0x01000003; any other value gets the same word as 1.
	phx_parameterset(PHX_IO_CCIO_B, b == 2 ? 0x01000001u : b == 4 ? 0x01000003u : 0x01000000u, flush);
	phx_parameterset(PHX_IO_CCIO_B_OUT, 1, flush);
	phx_parameterset(PHX_IO_CCIO_A_OUT, 1, flush);
	return 1;
}

int myPHX::set_fps_triggermode(int m)
{
	if (!var)
		return 0;
	const uint32_t flush = flush_when_capturing();
	// The timer and the word on PHX_IO_CCIO_A change together: mode 0 starts the timer and writes
	// 0x04000001, any other mode stops it and writes 0x01000001.
	phx_parameterset(PHX_LINETRIG_TIMER_CTRL, m ? PHX_LINETRIG_TIMER_STOP : PHX_LINETRIG_TIMER_START, flush);
	phx_parameterset(PHX_IO_CCIO_A, m ? 0x01000001u : 0x04000001u, flush);
	phx_parameterset(PHX_IO_CCIO_A, 0x01000002u, flush);
	phx_parameterset(PHX_IO_CCIO_A_OUT, 1, flush);
	return 1;
}

int myPHX::set_fps_sensormode(int)
{
	return 1;
}

// Needs var to be set. The sync mode is written before the trigger is switched on, so that the
// first trigger already finds the channels set up.
void myPHX::trigger_on_start()
{
	var_myPHX &v = *var;
	if (v.trigger_syncmode == 1 || v.trigger_syncmode == 2)
		phx_parameterset(PHX_CHAN_SYNC_MODE, PHX_CHAN_SYNC_ACQEXPTRIG, 0);
	if (is_interface_coax()) {
		phx_parameterset(PHX_CAMTRIG_CXPTRIG_SRC, PHX_CAMTRIG_CXPTRIG_TIMERM1_CHX, PHX_CACHE_FLUSH);
		phx_parameterset(PHX_CAMTRIG_CXPTRIG_MODE, cxp_trigger_mode(), PHX_CACHE_FLUSH);
	} else {
		phx_parameterset(PHX_IO_CCIO, trigger_driven_value(), PHX_CACHE_FLUSH);
	}
}

// Unlike interfacetrigger_disable this leaves interfacetrigger_on alone, so the wanted state
// outlives the abort.
void myPHX::trigger_on_abort()
{
	if (is_interface_coax())
		phx_parameterset(PHX_CAMTRIG_CXPTRIG_SRC, PHX_CAMTRIG_CXPTRIG_NONE, PHX_CACHE_FLUSH);
	else
		phx_parameterset(PHX_IO_CCIO, trigger_off_value(), PHX_CACHE_FLUSH);
}

// Needs var to be set, and takes back the channel sync that trigger_on_start set for mode 1.
void myPHX::trigger_after_abort()
{
	if (var->trigger_syncmode == 1)
		phx_parameterset(PHX_CHAN_SYNC_MODE, PHX_CHAN_SYNC_NONE, 0);
}
