/*
 * viewvexor2base: construction and the initialisation order of the gen-2
 * line-scan views, the capture path chosen by CAPTURE MODE, the busy
 * answer, the capabilities of the old interface and the calibration
 * polling loop.
 */
#include "viewvexor2base.h"

#include <string.h>

#include "properties.h"
#include "property.h"
#include "qThreadCalibStatus.h"
#include "zeloerr.h"

namespace {

enum : int {
	POLL_MS = 100,
	SENSORMODE_TDI = 4,
};

/* Binning factors and the capability bit each gives. */
const struct {
	int factor;
	// Bits do not rise evenly with the factor: 12 and 6 sit far above the others. The row with
	// factor 0 ends the table, and a factor without a row, such as 1, adds nothing.
	uint32_t bit;
} binningbits[] = {
	{ 32, 0x20 }, { 16, 0x10 }, { 12, 0x2000000 }, { 8, 0x8 }, { 6, 0x1000000 }, { 4, 0x4 }, { 2, 0x2 }, { 0, 0 },
};

} // namespace

viewvexor2base::viewvexor2base()
	: sensorblock_count(0), sensorblock_width(0), sensorblock_height(0), sensorblock_layout(),
	  calibstatus_threads([this] { return new qThreadCalibStatus(this); }), was_opened(0), m_calibrating(0),
	  m_pending_from_poll(0), m_clock(&vexorclock::library()), m_info()
{
	m_grab_options |= 0x02;
}

// The concrete view's part is already destroyed when this runs, while a poll calls its pure
// virtual status and finish methods. A concrete view therefore has to stop the threads in its own
// destructor first.
viewvexor2base::~viewvexor2base()
{
	stop_calibstatus_thread();
}

int viewvexor2base::start_calibstatus_thread()
{
	return calibstatus_threads.start();
}

void viewvexor2base::end_calibstatus_thread()
{
	calibstatus_threads.end();
}

void viewvexor2base::collect_calibstatus_threads()
{
	calibstatus_threads.collect();
}

void viewvexor2base::stop_calibstatus_thread()
{
	calibstatus_threads.stop();
}

int viewvexor2base::wait_copyframe()
{
	collect_calibstatus_threads();
	return viewgrab::wait_copyframe();
}

int viewvexor2base::wait_idle(int timeout)
{
	collect_calibstatus_threads();
	return viewgrab::wait_idle(timeout);
}

int viewvexor2base::initialize_vexor2(const char *, const CAMERA_REGPARAM *, const VIEWSTRINGINFO &info,
				      int apiversion, const char *)
{
	// Stored before the first slot runs, so that the slots can already read identity() and the API
	// level. A slot answering 0 ends the sequence at once, and nothing done by earlier slots is
	// undone here.
	m_info = info;
	set_propertyapilevel(apiversion);
	if (!preinitialize(info.viewflags))
		return 0;
	if (!initialize_camerastatus())
		return 0;
	if (!initial_inquire(info.viewflags))
		return 0;
	if (!initial_setup(info.model, info.version, info.cameramodel, info.viewflags))
		return 0;
	if (!initial_string())
		return 0;
	if (!initial_sensorinfo())
		return 0;
	// The result is ignored, so this last step cannot fail the initialisation.
	set_parameter_at_initialize();
	return 1;
}

int viewvexor2base::open(callback_fromview *callback)
{
	const int r = viewgrab::open(callback);
	if (r >= 0)
		was_opened = 1;
	return r;
}

int viewvexor2base::is_busy()
{
	// A running calibration reads busy whatever the grabber reports, until one caller takes the
	// busy word.
	return is_calibrating() ? 1 : viewgrab::is_busy();
}

int viewvexor2base::captureex(int frames)
{
	/* Without CAPTURE MODE the camera delivers normal data. */
	switch ((int)property_value(VEXOR2_PROP_CAPTUREMODE, 1)) {
	case 1:
		return viewgrab::captureex(frames);
	case 2:
	case 3:
		if (is_property_readable(VEXOR2_PROP_OUTPUTDATASAMPLINGCALIB) &&
		    property_value(VEXOR2_PROP_OUTPUTDATASAMPLINGCALIB, 1) == 2)
			return viewgrab::captureex(frames);
		// Calls viewbase directly and so passes over viewgrab's own captureex. Modes 2 and 3 come
		// here unless the sampling calibration property is readable and holds 2.
		return viewbase::captureex(frames);
	default:
		return 0;
	}
}

int viewvexor2base::update_capabilities()
{
	uint32_t trigger = 0x100000;
	zelo_property *sensormode = vexor2_property(VEXOR2_PROP_SENSORMODE);
	// Trigger source and active bits are looked at only when TDI is offered. With TDI, source 1,
	// active 3 and binning 2 and 4, the word is 0x100000 | 0x8000 | 0x4000 | 0x20000 | 0x6 =
	// 0x12C006.
	if (sensormode != nullptr && sensormode->is_support(SENSORMODE_TDI)) {
		zelo_property *source = vexor2_property(VEXOR2_PROP_TRIGGERSOURCE);
		zelo_property *active = vexor2_property(VEXOR2_PROP_TRIGGERACTIVE);
		if (source != nullptr && source->is_support(1))
			trigger |= 0x8000;
		if (active != nullptr && active->is_support(3))
			trigger |= 0x4000;
		trigger |= 0x20000;
	}
	uint32_t binning = 0;
	zelo_property *b = vexor2_property(VEXOR2_PROP_BINNING);
	for (int i = 0; b != nullptr && binningbits[i].factor != 0; i++)
		if (b->is_support(binningbits[i].factor))
			binning |= binningbits[i].bit;
	m_capability_functions[0] = trigger | binning;
	m_capability_datatype = 2;
	m_capability_bitstype = 1;
	// The direct-IO type word is the one a direct register block is
	// checked against; in a function word it would read as binning bits.
	if (is_support_directio_highoffset())
		m_capability_directio_type |= 0x3000002;
	return 1;
}

int viewvexor2base::get_subarray_areaunit(GRABAREAUNIT &, int &, int &)
{
	return ZELOERR_CODE_(0x80000F03);
}

int viewvexor2base::setup_default_propertyvalues()
{
	// The refresh comes first so that the base class works on property values that match the
	// camera's present state.
	update_properties();
	return viewgrab::setup_default_propertyvalues();
}

void viewvexor2base::run_calibstatus_poll(qThreadPoll *thread)
{
	for (;;) {
		int s = get_calibration_status();
		if (s != 0) {
			// Only status 1 counts as success; any other nonzero status ends the run as failed.
			finish_correction_processing(s == 1 ? 1 : 0);
			thread->ended_run();
			m_clock->sleep(POLL_MS);
			return;
		}
		m_clock->sleep(POLL_MS);
		if (thread->is_destroyed()) {
			// A stopped thread asks once more, so a calibration that finished during the sleep
			// still counts as succeeded. A status of 0, still running, is passed on as failed. The
			// capture stop may have ended the run already, so the finish must do its work only if
			// it takes the busy word.
			s = get_calibration_status();
			finish_correction_processing(s == 1 ? 1 : 0);
			return;
		}
	}
}

/* Properties. */

namespace {

/* The slot of a property id, array elements included; -1 when none. */
int slot_of_id(int id)
{
	const PROPERTYDEF *d = find_propertydef(id);
	// The low four bits of the id are ignored: 0x00400212 matches a definition with id 0x00400210.
	// A definition with another id is kept only as the last resort, after the arrays.
	if (d != nullptr && d->id == (id & ~0xF))
		return d->slot;
	for (const PROPERTYARRAYDEF *a = propertyarrays; a->format != nullptr; a++) {
		// Skipping steps of 0 or less keeps the division below valid, and skipping smaller ids
		// keeps the index from going negative.
		if (a->step <= 0 || id < a->firstid)
			continue;
		const int i = (id - a->firstid) / a->step;
		// Multiplying back rejects ids between elements. With first id 0x1000, step 0x10, count 4
		// and first slot 20, id 0x1020 gives index 2 and slot 22, while 0x1028 also divides to 2
		// but does not match.
		if (i < a->count && a->firstid + i * a->step == id)
			return a->firstslot + i;
	}
	return d != nullptr ? d->slot : -1;
}

} // namespace

zelo_property *viewvexor2base::vexor2_property(int id)
{
	const int slot = slot_of_id(id);
	return slot >= 0 && slot < VIEWBASE_PROPERTYSLOTS ? m_workprop[slot] : nullptr;
}

zelo_property *viewvexor2base::vexor2_baseproperty(int id)
{
	const int slot = slot_of_id(id);
	return slot >= 0 && slot < VIEWBASE_PROPERTYSLOTS ? m_baseprop[slot] : nullptr;
}

int viewvexor2base::is_property_readable(int id)
{
	zelo_property *p = vexor2_property(id);
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

double viewvexor2base::property_value(int id, double fallback)
{
	zelo_property *p = vexor2_property(id);
	// The fallback also covers a property that exists but is not readable at present, so callers
	// cannot tell the two cases apart.
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_READABLE))
		return fallback;
	return p->get_value(0);
}

void viewvexor2base::store_property(int id, double value)
{
	zelo_property *p = vexor2_property(id);
	// Readability is not checked here, unlike in property_value; a value for a property the view
	// lacks is dropped silently.
	if (p != nullptr)
		update_property_value(p, 0, value);
}
