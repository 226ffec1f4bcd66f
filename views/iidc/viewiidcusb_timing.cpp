/*
 * viewiidcusb: the frame readout time of the split-readout sensors (read
 * from the centre row outwards in two halves) and of the USB-bound K30910-57,
 * the snapshot of property values the timing object reads, and the pause
 * the K30910-57U-50 needs between two software triggers.
 */
#include "viewiidcusb.h"

#include <math.h>
#include <string.h>

#include "_timinginfo.h"
#include "grabbase3.h"
#include "property.h"
#include "syncTimer.h"
#include "zeloerr.h"

namespace {

/* Rows of the split-readout sensor's halves: they meet at this row. */
const int centre_row = 1024;

} // namespace

// Copies the current property values into the snapshot that the timing object computes from. A
// property the camera lacks reads as 0, so the timing object cannot tell absent from zero.
int viewiidcusb::getpropertyparam(IIDCUSB_PROPERTY *p)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPARAM;
	auto raw = [this](int id) {
		zelo_property *q = prop(id);
		return q != nullptr ? q->get_value(0) : 0.0;
	};
	p->value1 = raw(ZELO_IDPROP_SENSORMODE);
	// An unreadable shutter mode leaves value2 as the caller had it, so the snapshot has to be
	// zeroed before the call, as both callers below do.
	if (readable(prop(ZELO_IDPROP_SHUTTERMODE)))
		p->value2 = raw(ZELO_IDPROP_SHUTTERMODE);
	p->value3 = raw(ZELO_IDPROP_READOUTSPEED);
	p->value4 = raw(ZELO_IDPROP_TRIGGERSOURCE);
	p->value5 = raw(ZELO_IDPROP_TRIGGERMODE);
	p->value6 = raw(ZELO_IDPROP_TRIGGERACTIVE);
	p->value7 = raw(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
	p->value8 = raw(ZELO_IDPROP_EXPOSURETIME);
	return 1;
}

// Gives the frame readout time in seconds by one of three routes: method 5 chooses between the
// timing object's figure and the grabber's, method 8 takes the slower of bus and sensor, and the
// rest go to the base class.
int viewiidcusb::iidc_getframereadouttime(double &t)
{
	if (framereadout_method == 5) {
		int hpos = 0, vpos = 0, hsize = 0, vsize = 0;
		if (!property2subarrayparam(hpos, vpos, hsize, vsize))
			return ZELOERR_INVALIDPARAM;
		int h = 1, v = 1;
		get_binning(h, v);
		// Binned units become sensor rows and columns, since centre_row counts sensor rows: vpos
		// 256 at binning 2 is row 512.
		hpos *= h;
		hsize *= h;
		vpos *= v;
		vsize *= v;

		bool computed = false;
		if (!(is_triggersource_internal() || is_triggermode_start())) {
			int lines;
			// A window across the centre is read by both halves at once, so the longer part
			// decides: vpos 900 with vsize 300 has 124 rows before the centre and 176 after it,
			// giving 176.
			if (is_sensormode_splitview())
				lines = vsize;
			else if (vpos >= centre_row || vpos + vsize <= centre_row)
				lines = vsize;
			else
				lines = centre_row - vpos > vpos + vsize - centre_row ? centre_row - vpos :
											vpos + vsize - centre_row;
			zelo_property *speed = prop(ZELO_IDPROP_READOUTSPEED);
			zelo_property *binning = prop(ZELO_IDPROP_BINNING);
			if (speed != nullptr && speed->get_valuemax() > 1 && speed->get_value(0) <= 1)
				computed = true;
			else if (binning != nullptr && binning->get_value(0) > 1)
				computed = true;
			else if (hsize <= 512)
				computed = true;
			else if (is_triggeractive_syncreadout())
				computed = 2 * lines <= (viewbase_match_modelpattern("K30910-42U*", model_text) ? 24 : 16);
			else
				computed = 2 * lines <= 104;
		}
		IIDCUSB_PROPERTY snapshot = {};
		getpropertyparam(&snapshot);
		const double readout = timing != nullptr ? timing->get_sensor_readout(snapshot, hpos, hsize, vpos, vsize) : 0;
		double grabber = 0;
		// Queried even when the computed time will be used, so a grabber error fails the call
		// either way and leaves t unset.
		const int r = m_grabber->get_zeloprop_value(ZELO_IDPROP_TIMINGREADOUTTIME, grabber);
		if (r < 0)
			return r;
		t = computed ? readout : grabber;
		return 1;
	}
	if (framereadout_method == 8) {
		zelo_property *hs = prop(ZELO_IDPROP_SUBARRAYHSIZE), *vs = prop(ZELO_IDPROP_SUBARRAYVSIZE);
		const double p = hs != nullptr && vs != nullptr ? hs->get_value(0) * vs->get_value(0) : 0;
		const double whole = hs != nullptr && vs != nullptr ? hs->get_valuemax() * vs->get_valuemax() : 0;
		zelo_property *binning = prop(ZELO_IDPROP_BINNING);
		const int b = binning != nullptr ? (int)binning->get_value(0) : 1;
		const double f = b == 2 ? 11 : b == 4 ? 27 : 4;
		// The window's share of the full area, divided by f: the full area takes 1/4 s unbinned
		// and 1/11 s at binning 2. Unknown sizes give 0, which leaves the sensor time to decide.
		const double bus = whole > 0 ? p / (whole * f) : 0;
		IIDCUSB_PROPERTY snapshot = {};
		getpropertyparam(&snapshot);
		zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
		const double sensor = (timing != nullptr ? timing->get_sensor_readout(snapshot, 0, 0, 0, 0) : 0) +
				      (exposure != nullptr ? exposure->get_value(0) : 0);
		t = bus > sensor ? bus : sensor;
		return 1;
	}
	return viewiidc::iidc_getframereadouttime(t);
}

/*
 * Trigger recovery of the K30910-57U-50.
 */

int viewiidcusb::tickcount_for_recover_trigger()
{
	// Milliseconds still to wait; 0 also covers other models, no trigger fired yet and an unknown
	// readout time.
	if (!triggerrecovery || lastfire_tick < 1 || strcmp(model_text, "K30910-57U-50") != 0)
		return 0;
	double readout = 0;
	if (iidc_getframereadouttime(readout) < 0)
		return 0;
	const double line = timing != nullptr ? timing->get_horizontalstep(0) : 0;
	// Rounded up so the wait is never short: 0.0101 s plus six lines of 0.00001 s is 10.16 ms,
	// hence 11; with 4 elapsed, 7 remain.
	const int wait = (int)ceil((readout + 6 * line) * 1000);
	const int64_t elapsed = (int64_t)now() - lastfire_tick;
	return wait - elapsed > 0 ? (int)(wait - elapsed) : 0;
}

void viewiidcusb::update_trigger_available()
{
	// Signals the event at once when recovery is over, otherwise leaves that to the timer.
	const int remaining = tickcount_for_recover_trigger();
	if (remaining == 0)
		recover_event->setevent();
	else
		recover_event->settimer(remaining);
}

int viewiidcusb::firetrigger(int kind, int param)
{
	const int r = viewiidc::firetrigger(kind, param);
	if (r >= 0 && triggerrecovery) {
		const uint64_t tick = now();
		// A tick of 0 is stored as 1, because values below 1 mean that no trigger has fired.
		lastfire_tick = tick != 0 ? (int64_t)tick : 1;
		update_trigger_available();
	}
	return r;
}

int viewiidcusb::wait_until_recover_trigger()
{
	int remaining = tickcount_for_recover_trigger();
	if (remaining == 0)
		return 1;
	// Waking up does not prove recovery; the recomputed remainder ends the loop.
	while (remaining > 0) {
		// Armed afresh each round: the tick and the timer need not agree to
		// the millisecond. A stop signals the event and clears the wait.
		recover_event->resetevent();
		recover_event->settimer(remaining);
		recover_event->wait(remaining);
		remaining = tickcount_for_recover_trigger();
	}
	recover_event->resetevent();
	return 1;
}
