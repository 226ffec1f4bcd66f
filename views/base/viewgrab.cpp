/*
 * Grabber-backed view: binding, open and close, capture preparation, status,
 * delayed events and the device messages of the view.
 */
#include "viewgrab.h"

#include <string.h>

#include <initializer_list>

#include "callback_fromview.h"
#include "framebuffer.h"
#include "grabbase3.h"
#include "properties.h"
#include "qMisc.h"
#include "property.h"
#include "qThreadCopyData.h"
#include "qThreadCopyFrame.h"
#include "qThreadMakeDelay.h"
#include "timestamp.h"
#include "zeloerr.h"
#include "zelomsg.h"

namespace {

enum {
	GRABOPT_SELECTOR_REFUSES = 0x10,
	GRABOPT_CALLBACK_AT_OPEN = 0x20,
	GRABOPT2_SYNCMODE = 0x01,
	GRABOPT2_NEEDDATAMASK = 0x02,
	GRABOPT2_DATASTREAM_EMULATED = 0x08,
	CAPTUREMODE_DARKCALIB = 2,
	CAPTUREMODE_SHADINGCALIB = 3,
	CAPTUREMODE_BACKFOCUS = 5,
	DEFAULT_ATTACH_BUDGET = 0x3F00000,
	DEFAULT_COMM_TIMEOUT = 10000,
	ALIVE_OFFLINE = 1,
	/* A status read waits up to 2 s for a run's end in progress: an end
	 * whose exchanges are answered, even after a retry each, is over long
	 * before. */
	RUNEND_PAUSE_MS = 10,
	RUNEND_PAUSES = 200,
};

/* Slot of a property id in the static table; -1 when the id has none. */
int slot_of(int id)
{
	const PROPERTYDEF *d = find_propertydef(id);
	return d != nullptr ? d->slot : -1;
}

} // namespace

// Pointers start null and threads are not created here; initialize binds the grabber and
// preparecapture makes the threads.
viewgrab::viewgrab()
	: m_grabber(nullptr), m_commgrabber(nullptr), m_grabspec(), m_fgdevice_properties(),
	  m_skip_commgrabber_open(0), m_capture_prepared(0), m_capture_mode(0), m_buffer_framecount(0),
	  m_capture_framecount(0), m_softstart_supported(0), m_softstart_active(0), m_softstart_count(0),
	  m_softstart_pending(0), m_softstart_fired(0), m_comm_timeout_ms(DEFAULT_COMM_TIMEOUT), m_grab_options(0),
	  m_grab_options2(0), m_frames_to_capture(0), m_backfocus_capture(0), m_calib_state(0),
	  m_delayed_idle_ms(0), m_dark_calib_done(0), m_shading_calib_done(0), m_overflow_is_lost(0),
	  m_exposureend_events(0), m_frames_stopped(0), m_sample_pending(0), m_copyframe_thread(nullptr),
	  m_copydata_thread(nullptr), m_makedelay_thread(nullptr), m_attach_in_progress(0),
	  m_attach_bytes_budget(DEFAULT_ATTACH_BUDGET), m_frame_pointers(nullptr), m_copy_streamtype(),
	  m_copy_linebytes(0), m_copy_left(0), m_copy_top(0), m_copy_width(0), m_copy_height(0),
	  m_copy_linecount_a(0), m_copy_linecount_b(0), m_copy_rowbytes(0), m_copy_framebytes(0),
	  m_frameindex_ring(nullptr), m_frameindex_ringcount(0), m_ring_count(0), m_ring_framestamp(nullptr),
	  m_ring_word2(nullptr), m_ring_word3(nullptr), m_slot_count(0), m_stamp_time(nullptr),
	  m_stamp_frame(nullptr), m_stamp_camera(nullptr), m_stamp_attribute(nullptr), m_event_suspend(0),
	  m_footer_position(0), m_frame_records(nullptr), m_frame_recordcount(0), m_pair_index(-1),
	  m_grabmeta_kind(0), m_grabmeta_entrybytes(0), m_grabmeta_count(0), m_grabmeta_block(nullptr),
	  m_grabmeta_entries(nullptr)
{
	m_opening = 1;
	m_callback = nullptr;
	m_frameeventscheme = 1;
}

viewgrab::~viewgrab()
{
	/* Threads first: none may still be running a copy into the members. */
	delete m_copyframe_thread;
	delete m_makedelay_thread;
	delete m_copydata_thread;
	// The metadata release is skipped when no grabber was bound.
	if (m_grabber != nullptr)
		release_grabmetaarray();
	release_internalstamparray();
	delete[] m_frame_records;
	delete[] m_footer_buffer;
	delete m_spotnoise_frames;
	delete[] m_frameindex_ring;
	delete[] m_frame_pointers;
}

/*
 * Binding.
 */

int viewgrab::initialize(grabbase3 *grabber, grabbase3 *second)
{
	// Runs before the grabber test, so even a view without a grabber has its properties set up.
	// The result 0 then says that nothing was bound.
	initialize_all_prop();
	if (grabber == nullptr)
		return 0;
	m_grabber = grabber;
	// Camera commands go through the second grabber when there is one, otherwise through the
	// capture grabber.
	m_commgrabber = second != nullptr ? second : grabber;
	// Cleared first, so fields the grabber does not fill read as zero.
	memset(&m_grabspec, 0, sizeof(m_grabspec));
	m_grabber->get_grabspec(&m_grabspec, sizeof(m_grabspec));
	m_capability_ipaddrv4 = (m_grabspec.word[0] & 0x3000000) ? 31 : 0;
	if (m_grabber->getstring(ZELO_IDSTR_FGDEVICE_PROPERTIES, m_fgdevice_properties,
				 sizeof(m_fgdevice_properties)) >= 0) {
		// Terminated by force, since the grabber may have filled the buffer to its end. The id
		// string points into this member and lives as long as the view.
		m_fgdevice_properties[sizeof(m_fgdevice_properties) - 1] = '\0';
		m_idstr[IDSTR_FGDEVICE_PROPERTIES] = m_fgdevice_properties;
	}
	return 1;
}

// Swaps the capture grabber and rereads its specification; the grabber used for commands stays as
// it was. A nonzero skip keeps open from opening that one.
void viewgrab::reset_grabcapt(grabbase3 *grabber, int skip)
{
	m_grabber = grabber;
	m_skip_commgrabber_open = skip;
	memset(&m_grabspec, 0, sizeof(m_grabspec));
	if (m_grabber != nullptr)
		m_grabber->get_grabspec(&m_grabspec, sizeof(m_grabspec));
}

/*
 * Property access by id, for the values the frame path reads.
 */

zelo_property *viewgrab::work_property(int id)
{
	// An id without a slot, or with one outside the view's table, gives null, which callers must
	// test.
	const int slot = slot_of(id);
	return slot >= 0 && slot < VIEWBASE_PROPERTYSLOTS ? m_workprop[slot] : nullptr;
}

/* Looked up once: every property update and cached read asks for it. */
zelo_property *viewgrab::lostcount_property()
{
	// The slot comes from the static table and is the same for each view, so one static serves
	// them all; the property itself is still taken from this view.
	static const int slot = slot_of(ZELO_IDPROP_TRANSFERINFOLOSTCOUNT);
	return slot >= 0 && slot < VIEWBASE_PROPERTYSLOTS ? m_workprop[slot] : nullptr;
}

int viewgrab::on_update_properties()
{
	// The base goes first, so the lost-frame count is written over whatever its update left there.
	// Its result is what the caller gets.
	const int r = viewbase::on_update_properties();
	zelo_property *lost = lostcount_property();
	if (lost != nullptr && (lost->get_attribute() & ZPROP_ATTR_READABLE))
		lost->set_value(m_lostframes.load(), 0, 1);
	return r;
}

/* The update writes the lost-frame count: a plain value that already holds
 * the count needs no writing (a rounded or channelled one is left to it). */
int viewgrab::needs_property_update()
{
	if (viewbase::needs_property_update())
		return 1;
	const zelo_property *lost = lostcount_property();
	// A locked or unreadable property does not call for an update on its own.
	if (lost == nullptr || !(lost->get_attribute() & ZPROP_ATTR_READABLE) || lost->is_locked())
		return 0;
	// Rounding could keep the stored value different from the count, and channels hold several
	// values, so comparing one value would prove nothing.
	if ((lost->get_attribute() & ZPROP_ATTR_AUTOROUNDING) || lost->is_channel_supported())
		return 1;
	return lost->get_value(0) != (double)m_lostframes.load();
}

// Returns 0 and leaves value untouched when the property is missing or unreadable, so the caller's
// starting value survives.
int viewgrab::read_property(int id, double &value)
{
	zelo_property *p = work_property(id);
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_READABLE))
		return 0;
	value = p->get_value(0);
	return 1;
}

int viewgrab::read_property_int(int id, int fallback)
{
	double v = 0;
	return read_property(id, v) ? (int)v : fallback;
}

// Freezes the values for the length of a run and sets them back to 0 when on is 0. They are
// atomics, so another thread can read them during the capture.
void viewgrab::latch_capture_settings(int on)
{
	viewbase::latch_capture_settings(on);
	m_capture_framebytes.store(on ? read_property_int(ZELO_IDPROP_IMAGEFRAMEBYTES, m_dimension.user_framebytes) : 0);
	m_capture_bundlenumber.store(on ? framebundle_number_setting() : 0);
	/* Frames read out in either direction are turned back by their image
	 * attribute word: the footer carries that word where a reader of the
	 * frame (a recording) looks for it. */
	m_capture_footerattributes.store(on && is_necessary_bidirection_imageprocess() ? 1 : 0);
}

/*
 * Open and close.
 */

int viewgrab::close_grabbers(int code)
{
	// Hands code back unchanged, so open can clean up and return its first error in one statement.
	m_grabber->closeex(1, 1);
	m_grabber->close(1);
	return code;
}

int viewgrab::open(callback_fromview *callback)
{
	m_opening = 1;
	m_capability_event = 0x17;
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;

	int r = m_grabber->open();
	// The second grabber is opened when it is a different object and opening it is not switched
	// off. Its failure also closes the first.
	if (r >= 0 && !m_skip_commgrabber_open && m_commgrabber != m_grabber)
		r = m_commgrabber->open();
	if (r < 0) {
		m_capability_event = 0;
		return close_grabbers(r);
	}

	// Builds the event mask from 0x17: bit 0x2 of the grabber's answer adds 0x08, and bits 0x30000
	// pass straight through. An answer of 0x10002 gives 0x1001F, before the bits that API version
	// 4000 and later add.
	const int support = m_grabber->get_support_callback();
	if ((support & 0x2) || m_exposureend_events)
		m_capability_event |= 0x08;
	m_capability_event |= (uint32_t)support & 0x30000;
	if (m_apiversion >= 4000) {
		if (is_support_auxdata())
			m_capability_event |= 0x40;
		m_capability_event |= 0x3700;
	}
	// The callback is set here or in captureex, depending on this option.
	if (m_grab_options & GRABOPT_CALLBACK_AT_OPEN)
		m_grabber->set_callback(entry_callback_fromgrab, this);

	r = viewbase::open(callback);
	if (r < 0)
		return close_grabbers(r);
	if (m_grab_options2 & GRABOPT2_NEEDDATAMASK)
		m_grabber->set_needdatamask(1);
	// A freshly opened view counts as unprepared, so an idle status reads unstable until
	// preparecapture.
	m_capture_prepared = 0;
	use_interfacetrigger(1);
	return r;
}

/*
 * The grabber keeps the view's callback past a close (a capture start sets
 * it again); the view takes it back before it goes. The grabber answers
 * once an event its capture thread is handing to the view has returned.
 */
void viewgrab::detach()
{
	if (m_grabber != nullptr)
		m_grabber->set_callback(nullptr, nullptr);
}

int viewgrab::closeex(int, int)
{
	return 1;
}

int viewgrab::close(int mode)
{
	if (!is_grabber_excluded())
		qMisc::sleep(100);
	// Each thread is stopped before it is deleted and its pointer cleared, so a second close or
	// the destructor finds nothing left. preparecapture creates them again when needed.
	if (m_copyframe_thread != nullptr) {
		m_copyframe_thread->destroy(mode);
		delete m_copyframe_thread;
		m_copyframe_thread = nullptr;
	}
	if (m_copydata_thread != nullptr) {
		m_copydata_thread->destroy(mode);
		delete m_copydata_thread;
		m_copydata_thread = nullptr;
	}
	if (m_makedelay_thread != nullptr) {
		m_makedelay_thread->destroy(0);
		delete m_makedelay_thread;
		m_makedelay_thread = nullptr;
	}
	// The base closes last, when no copy or delay thread of this view is left.
	return viewbase::close(mode);
}

/*
 * Capture preparation and control.
 */

int viewgrab::preparecapture(int mode, int framepercycle)
{
	// From here an idle view reads stable instead of unstable, until open or message 0xFFB clears
	// the flag.
	m_capture_prepared = 1;
	m_capture_mode = mode;

	streamtype st;
	get_cameraoutput_type(st, framepercycle);
	// The grabber gets a copy that may be marked as packed; st keeps the camera's own output for
	// the bundle test below.
	streamtype given;
	given.assign(st);
	if (is_delayed_unpack_12bitpack())
		given.packedoutput = 1;
	m_grabber->set_streamtype(given);
	if (framepercycle > 0) {
		/* Emulated bundles take one capture buffer per bundle frame: a
		 * cycle of device frames is n times as many buffers. */
		long long buffers = framepercycle;
		if (is_framebundle_emulation() && !stream_is_bundle(st))
			buffers *= get_framebundle_number();
		// Counted in 64 bits and capped at the int limit: 10 device frames with bundles of 4 give
		// 40 buffers.
		m_grabber->set_framepercycle(buffers > 0x7FFFFFFF ? 0x7FFFFFFF : (int)buffers);
	}

	GRABAREAUNIT unit = {};
	GRABAREA raw = {}, user = {};
	get_grabareaunit(unit, 0, 0);
	// An area that does not resolve ends the preparation before a thread is created.
	if (get_grabarea(unit, raw, user) <= 0)
		return ZELOERR_INVALIDSUBARRAY;

	// Threads survive from one capture to the next; one that was destroyed in between is started
	// again on the same object.
	if (m_copyframe_thread == nullptr)
		m_copyframe_thread = new qThreadCopyFrame(this);
	if (m_copyframe_thread->is_destroyed())
		m_copyframe_thread->create();
	double v = 0;
	// This thread is made when both auxiliary data properties are readable; the values themselves
	// are not used.
	if (m_copydata_thread == nullptr && read_property(ZELO_IDPROP_AUXDATABUFFERCOUNT, v) &&
	    read_property(ZELO_IDPROP_AUXDATABUFFERSIZE, v))
		m_copydata_thread = new qThreadCopyData(this);
	if (m_copydata_thread != nullptr && m_copydata_thread->is_destroyed())
		m_copydata_thread->create();
	if (m_makedelay_thread == nullptr)
		m_makedelay_thread = new qThreadMakeDelay();
	if (m_makedelay_thread->is_destroyed())
		m_makedelay_thread->create();

	int emulated = 0;
	// If the grabber cannot answer, the option bit keeps its earlier state.
	if (m_grabber->is_datastream_emulated(emulated) >= 0) {
		if (emulated & 1)
			m_grab_options2 |= GRABOPT2_DATASTREAM_EMULATED;
		else
			m_grab_options2 &= ~GRABOPT2_DATASTREAM_EMULATED;
	}
	return viewbase::preparecapture(mode, framepercycle);
}

int viewgrab::on_prepare_captureex(int &count)
{
	// The image layout is copied into members and one frame buffer allocated per wanted frame. All
	// five properties must be readable, or the capture is refused.
	if (m_spotnoise_enabled && m_spotnoise_wanted > 0) {
		double w = 0, rb = 0, h = 0, fb = 0, pt = 0;
		if (!read_property(ZELO_IDPROP_IMAGEFRAMEBYTES, fb) || !read_property(ZELO_IDPROP_IMAGEWIDTH, w) ||
		    !read_property(ZELO_IDPROP_IMAGEROWBYTES, rb) || !read_property(ZELO_IDPROP_IMAGEHEIGHT, h) ||
		    !read_property(ZELO_IDPROP_IMAGEPIXELTYPE, pt))
			return ZELOERR_UNREACH;
		m_image_framebytes = (int)fb;
		m_image_width = (int)w;
		m_image_rowbytes = (int)rb;
		m_image_height = (int)h;
		m_image_pixeltype = (int)pt;
		if (m_spotnoise_frames == nullptr)
			m_spotnoise_frames = new framebuffer();
		const int got = m_spotnoise_frames->alloc(m_image_framebytes, m_spotnoise_wanted, 0, 0, 0);
		// The allocation reports how many frames it got; fewer than wanted counts as out of
		// memory.
		if (got < m_spotnoise_wanted)
			return ZELOERR_NOMEMORY;
		m_spotnoise_count = got;
	}
	// No frame has been taken yet, so the first one will be index 0.
	m_spotnoise_index = -1;

	int timing = 0;
	get_timestamp_timing(timing);
	if (m_timestamp != nullptr)
		m_timestamp->set_stamp_timing((unsigned)timing);
	/* A family resets the camera's counters here; a refusal does not stop
	 * the capture. */
	reset_stamp();
	// The base stamp is set after the camera's counters were reset, so the two belong to the same
	// start.
	if (m_timestamp != nullptr)
		m_timestamp->set_base_stamp();
	m_framevalid_stamp = 0;
	m_filledpos = -1;
	prepare_recording_capture();
	m_frames_to_capture = count;
	m_lostframes = 0;
	m_swallowed = 0;
	// The counters shown to the application go back to zero along with the members, so they do not
	// carry the last run's totals.
	for (int id : { ZELO_IDPROP_TRANSFERINFOFRAMECOUNT, ZELO_IDPROP_TRANSFERINFOLOSTCOUNT }) {
		zelo_property *p = work_property(id);
		if (p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE))
			p->set_value(0, 0, 1);
	}
	m_reload_abort = 0;
	return 1;
}

int viewgrab::captureex(int count)
{
	// The fallback -1 matches no capture mode, so a camera without the property is not in back
	// focus capture.
	m_backfocus_capture = read_property_int(ZELO_IDPROP_CAPTUREMODE, -1) == CAPTUREMODE_BACKFOCUS;
	// Set before the grabber starts, so that the first events already find the view.
	if (!(m_grab_options & GRABOPT_CALLBACK_AT_OPEN))
		m_grabber->set_callback(entry_callback_fromgrab, this);
	// With a soft start the grabber is not started here. The count is kept and is_busy reports the
	// pending start as busy.
	if (m_softstart_supported && m_softstart_active) {
		m_softstart_fired = 0;
		m_softstart_pending = 1;
		m_softstart_count = count;
	} else {
		/* With emulated bundles the grabber counts bundle frames: a
		 * capture of n device frames needs n bundles of them. */
		int grabcount = count;
		const int bundle = is_bundle_emulated() ? get_framebundle_number() : 1;
		// 10 device frames in bundles of 4 ask the grabber for 40. A count of 0 or less is passed
		// on as it is.
		if (count > 0 && (long long)count * bundle <= 0x7FFFFFFF)
			grabcount = count * bundle;
		const int r = m_grabber->captureex(grabcount);
		if (r < 0)
			return r;
	}
	// Without a positive count, the capture length is the number of frames in the buffer.
	m_capture_framecount = count > 0 ? count : m_buffer_framecount;
	const int r = viewbase::captureex(count);
	// Frame copying is enabled once both the grabber and the base have accepted the start.
	if (r >= 0 && m_copyframe_thread != nullptr)
		m_copyframe_thread->enable_copyframe(1);
	// Sets all bits of the records, so entries of an earlier run cannot be taken for new ones.
	if (m_frameeventscheme == 13 && m_frame_records_on && m_frame_records != nullptr)
		memset(m_frame_records, 0xFF, sizeof(*m_frame_records) * (size_t)m_frame_recordcount);
	return r;
}

int viewgrab::idle()
{
	// A delayed event still under way is waited for, within a limit, before the grabber is
	// stopped.
	if (m_makedelay_thread != nullptr)
		m_makedelay_thread->wait_done(5000);
	// Read before the stop, because afterwards the view no longer looks busy and the end event
	// would not be suspended.
	const int busy = is_busy();
	const int r = m_grabber->idle();
	// A pending soft start is forgotten once the grabber has accepted the stop; on failure it
	// stays pending.
	if (r >= 0 && m_softstart_supported) {
		m_softstart_pending = 0;
		m_softstart_fired = 0;
	}
	if (busy)
		suspend_eventcaptureend();
	return r;
}

// The timeout given is not used; the grabber waits by its own rule. If it is still busy
// afterwards, that is reported as an error.
int viewgrab::wait_idle(int)
{
	const int r = m_grabber->wait_idle();
	if (r < 0)
		return r;
	return m_grabber->is_busy() ? ZELOERR_BUSY : 1;
}

int viewgrab::is_busy()
{
	// A soft start that waits for its trigger counts as busy although the grabber has not started
	// yet.
	if (m_softstart_supported && m_softstart_active && m_softstart_pending && !m_softstart_fired)
		return 1;
	return m_grabber != nullptr ? m_grabber->is_busy() : 0;
}

int viewgrab::is_grabber_excluded()
{
	return m_grabber != nullptr ? m_grabber->is_grabber_excluded(this) : 0;
}

int viewgrab::is_grabber_captureready(int quiet)
{
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	int alive = 0;
	const int r = m_grabber->get_systemalive(alive);
	// Three errors and the offline state are reported unless quiet. Other failures of the alive
	// query fall through to the readiness test.
	if (!quiet) {
		if (r < 0 && (r == ZELOERR_UNLOADED || r == ZELOERR_NOCONNECTION || r == ZELOERR_TEMPERATURE_TROUBLE))
			return r;
		if (r >= 0 && alive == ALIVE_OFFLINE)
			return ZELOERR_NOCONNECTION;
	}
	return m_grabber->is_capture_ready();
}

int viewgrab::getvalue_status(int &status, int quiet)
{
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	// Busy is decided first, then ready, then stable or unstable. On an error status is left
	// unwritten.
	if (is_busy()) {
		int alive = 0;
		const int r = m_grabber->get_systemalive(alive);
		if (!quiet) {
			if (r >= 0 && alive == ALIVE_OFFLINE)
				return ZELOERR_NOCONNECTION;
			if (r < 0 && (r == ZELOERR_TEMPERATURE_TROUBLE || r == ZELOERR_NOCONNECTION))
				return r;
		}
		status = ZELOCAP_STATUS_BUSY;
		return 1;
	}
	const int r = is_grabber_captureready(quiet);
	if (r >= 0) {
		status = ZELOCAP_STATUS_READY;
		return 1;
	}
	// Quiet turns the remaining errors into stable or unstable as well, so a quiet read fails only
	// without a grabber.
	if (r == ZELOERR_NOTREADY || quiet) {
		status = m_capture_prepared ? ZELOCAP_STATUS_STABLE : ZELOCAP_STATUS_UNSTABLE;
		return 1;
	}
	return r;
}

// Reads the status, and while ending still reports a run's end in progress, pauses and reads
// again. The waiting is passed in as a function, so the caller decides how to pause.
int viewgrab::getvalue_status_after_runend(int &status, int quiet, const std::function<int()> &ending,
					   const std::function<void(int)> &pause)
{
	for (int pauses = 0;; pauses++) {
		const int r = viewgrab::getvalue_status(status, quiet);
		// An error or a busy status is final at once; ending is not asked then.
		if (r < 0 || status == ZELOCAP_STATUS_BUSY || !ending())
			return r;
		// After 200 pauses the run's end is still going on, so the view is reported busy rather
		// than ready or stable.
		if (pauses == RUNEND_PAUSES) {
			status = ZELOCAP_STATUS_BUSY;
			return 1;
		}
		pause(RUNEND_PAUSE_MS);
	}
}

int viewgrab::getvalue_framecount(int &count)
{
	if (m_buffer_framecount <= 0)
		return ZELOERR_NOTREADY;
	count = m_buffer_framecount;
	return 1;
}

int viewgrab::firetrigger(int, int param)
{
	if (param == 0) {
		// A grabber that fired nothing says so: no success to report.
		const int r = m_grabber->firetrigger(0);
		// Positive results of the grabber are evened out to 1.
		return r < 0 ? r : 1;
	}
	return param < 0 ? 1 : ZELOERR_INVALIDPARAM;
}

int viewgrab::use_interfacetrigger(int kind)
{
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	// These two values are commands to pause and resume the trigger; other kinds select the
	// interface trigger.
	if (kind == 0x100)
		return m_grabber->suspend_trigger();
	if (kind == 0x200)
		return m_grabber->resume_trigger();
	return m_grabber->set_interfacetrigger(kind);
}

int viewgrab::set_syncmode(int mode)
{
	m_grabber->set_triggersyncmode(mode);
	if (mode != 0)
		m_grab_options2 |= GRABOPT2_SYNCMODE;
	else
		m_grab_options2 &= ~GRABOPT2_SYNCMODE;
	return 1;
}

int viewgrab::get_syncmode()
{
	int m = 0;
	// A grabber that cannot tell its mode counts as mode 0.
	return m_grabber->get_triggersyncmode(m) < 0 ? 0 : m;
}

int viewgrab::is_necessary_wait_idle()
{
	// A delayed idle takes precedence: no wait is asked for, even if the device buffer must be
	// reloaded.
	if (m_grabber->is_required_delayed_idle())
		return 0;
	if (is_necessary_to_reload_devicebuffer())
		return 1;
	return m_waitidle;
}

long viewgrab::check_missingframe_trouble()
{
	return m_grabber->check_missingframe_trouble();
}

long viewgrab::get_missingframe_trouble()
{
	return m_grabber->get_missingframe_trouble();
}

int viewgrab::lockusermemory(void *memory, long long bytes)
{
	return m_grabber->lockusermemory(memory, bytes);
}

int viewgrab::unlockusermemory(void *memory, long long bytes)
{
	return m_grabber->unlockusermemory(memory, bytes);
}

int viewgrab::suspend_capture(int keep)
{
	return m_grabber->suspend_capture(keep);
}

int viewgrab::resume_capture()
{
	return m_grabber->resume_capture();
}

int viewgrab::abandon_copy_frame(int index)
{
	return m_grabber->abandon_frame(index);
}

int viewgrab::on_start_capture(int)
{
	m_frames_stopped = 0;
	return 1;
}

int viewgrab::on_stop_capture(int)
{
	m_capture_framecount = 0;
	m_frames_stopped = 0;
	return 1;
}

/*
 * Delayed events.
 */

void viewgrab::on_makeeventdelay(int code, int delay_ms)
{
	if (m_makedelay_thread != nullptr)
		m_makedelay_thread->make_delay(this, code, delay_ms);
}

int viewgrab::use_delayedidle()
{
	// Zero tells the caller that no delay is set and nothing was scheduled. Otherwise code 17 goes
	// to the delay thread and comes back through do_make_delay.
	if (m_delayed_idle_ms == 0)
		return 0;
	on_makeeventdelay(17, m_delayed_idle_ms);
	return 1;
}

// Called back with the code given to make_delay. Code 17 is passed straight on; other codes
// advance a running calibration capture.
void viewgrab::do_make_delay(int code)
{
	if (code == 17) {
		send(17);
		return;
	}
	const int mode = read_property_int(ZELO_IDPROP_CAPTUREMODE, -1);
	if (mode == CAPTUREMODE_SHADINGCALIB) {
		if (m_sample_pending) {
			fire_tavo_shs();
			m_sample_pending = 0;
		}
		// Moves from 0x40000002 or 0x40000010 to 0x40000100 during the call and ends at
		// 0x40000004. The done flag is set on this path alone, so an earlier state leaves shading
		// unfinished.
		if (m_calib_state == 0x40000002 || m_calib_state == 0x40000010) {
			m_calib_state = 0x40000100;
			fire_tavo_shm();
			m_calib_state = 0x40000004;
			m_shading_calib_done = 1;
		}
	} else if (mode == CAPTUREMODE_DARKCALIB) {
		// A pending sample turns 0x20000002 into 0x20000010, which the test below picks up in the
		// same pass and takes to 0x20000004.
		if (m_sample_pending) {
			fire_tavo_bgs();
			m_sample_pending = 0;
			if (m_calib_state == 0x20000002)
				m_calib_state = 0x20000010;
		}
		// Where the step is not writable it is skipped and the state goes straight to its end
		// value.
		if (!is_tavo_bgm_writable()) {
			m_calib_state = 0x20000004;
		} else if (m_calib_state == 0x20000010) {
			fire_tavo_bgm();
			m_calib_state = 0x20000004;
		}
		m_dark_calib_done = 1;
	} else {
		// Outside the two calibration modes the event ends here, without an update or a message.
		return;
	}
	m_pendingupdate |= 0x1000;
	on_update_properties();
	// Codes 1 and 11 are held back while calibration data is still being sampled; other codes are
	// not sent from here.
	if (!is_sampling_calibdata() && (code == 1 || code == 11))
		send(code);
}

/*
 * Device messages.
 */

int viewgrab::dispatch(ZELOMSG *msg)
{
	// The base has the first say; only ids it does not know are handled below.
	const int r = viewbase::dispatch(msg);
	if (r != ZELOERR_UNKNOWNMSGID)
		return r;
	switch (msg->id) {
	case 0xFFB:
		// Takes note of the message but still returns the base's unknown-id result.
		m_capture_prepared = 0;
		return r;
	case 0xFFE: {
		if (msg->data == nullptr || msg->bytes <= 0)
			return ZELOERR_INVALIDPARAM;
		if ((m_grab_options & GRABOPT_SELECTOR_REFUSES) && m_grabber->is_used_as_selectormode())
			return ZELOERR_NOTSUPPORT;
		char *buffer = static_cast<char *>(msg->data);
		const int timeout = m_comm_timeout_ms < 1 ? 1 : m_comm_timeout_ms;
		// An empty command sends nothing and just receives into the buffer.
		if (buffer[0] == '\0')
			return sendrecvcomm(m_commgrabber, timeout, buffer, msg->bytes, nullptr);
		/* The command is the caller's text, bounded by the message's byte
		 * count: it need not be terminated inside the buffer. */
		char command[256];
		// The search stops at the byte count. The buffer also takes the reply, hence the separate
		// copy of the command, which may hold up to 255 characters.
		const size_t n = strnlen(buffer, (size_t)msg->bytes);
		if (n >= sizeof(command))
			return ZELOERR_INVALIDPARAM;
		memcpy(command, buffer, n);
		command[n] = '\0';
		// Passed through a fixed format, so a percent sign in the command is sent as it stands.
		return sendrecvcomm(m_commgrabber, timeout, buffer, msg->bytes, "%s", command);
	}
	case 0xFFA: {
		if (msg->data == nullptr || msg->bytes < 48)
			return ZELOERR_INVALIDPARAM;
		if ((m_grab_options & GRABOPT_SELECTOR_REFUSES) && m_grabber->is_used_as_selectormode())
			return ZELOERR_NOTSUPPORT;
		uint8_t *block = static_cast<uint8_t *>(msg->data);
		char *sendbytes;
		char *recv;
		int32_t sendsize, recvbufsize, recvsize, timeout;
		// The block is raw bytes: pointers at 8 and 24, sizes at 16, 32 and 36, timeout at 44,
		// with 48 bytes as the checked minimum. Copying the fields out avoids relying on the
		// alignment of the caller's memory.
		memcpy(&sendbytes, block + 8, sizeof(sendbytes));
		memcpy(&sendsize, block + 16, 4);
		memcpy(&recv, block + 24, sizeof(recv));
		memcpy(&recvbufsize, block + 32, 4);
		memcpy(&recvsize, block + 36, 4);
		memcpy(&timeout, block + 44, 4);
		const int res = sendrecvcomm_bin(m_commgrabber, sendbytes, sendsize, recv, recvbufsize, recvsize,
						 reinterpret_cast<char *>(block + 40), timeout);
		// The received size goes back into the block on failure as well.
		memcpy(block + 36, &recvsize, 4);
		return res;
	}
	default:
		return r;
	}
}
