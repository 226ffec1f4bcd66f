// The Phoenix grabber's capture side: handing the frame buffers to the
// channel, start and abort (with the short restart after missing frames),
// taking captured buffers with their stamps, software and interface
// triggers, the control lines, and the channel's events turned into the
// framework's callback reasons.
#include "grabber_phoenix.h"

#include <string.h>

#include "framebuffer.h"
#include "phxclock.h"

namespace {

// Returned when the channel refuses to start a capture or to fire a trigger.
constexpr int32_t ERR_FAILIOACCESS = (int32_t)0x8300100A;

} // namespace

// Events

void grabphnx_callback::on_interrupt_framestart()
{
	m_grabber->on_interrupt_framestart();
}

void grabphnx_callback::on_interrupt_bufferready()
{
	m_grabber->on_interrupt_bufferready();
}

void grabphnx_callback::on_interrupt_lostframe()
{
	// The qualified call runs the base class version directly, so an override in the grabber is
	// bypassed. The two events above go to the grabber's own handlers instead, because these weigh
	// m_fire_state first.
	m_grabber->grabimpl::on_interrupt_lostframe();
}

void grabphnx_callback::on_interrupt_fifooverflow()
{
	m_grabber->grabimpl::on_interrupt_fifooverflow();
}

void grabphnx_callback::on_interrupt_timeout()
{
	m_grabber->grabimpl::on_interrupt_timeout();
}

void grabphnx_callback::on_interrupt_cxperror()
{
	m_grabber->grabimpl::on_interrupt_cxperror();
}

// m_fire_state links triggers to frames: 0 nothing pending, 1 trigger fired, 2 period changed
// after that trigger, 3 the frame of such a trigger has started. firetrigger sets 1,
// set_triggerperiod turns 1 into 2, this handler turns 2 into 3, and on_interrupt_bufferready goes
// back to 0.
void grabber_phoenix::on_interrupt_framestart()
{
	if (!m_capturing)
		return;
	int expected = 2;
	// A frame that will be dropped is not announced: neither the count nor the begin event moves
	// for it, so the numbers passed on stay without a gap.
	if (m_fire_state.compare_exchange_strong(expected, 3))
		return;
	// The count starts at -1 in on_start_capture, so the first frame of a capture is reported as
	// 0.
	on_vvalid_begin(++m_framestartcount);
}

void grabber_phoenix::on_interrupt_bufferready()
{
	// A buffer that completes while no capture runs still has to go back to the channel, but the
	// framework hears nothing of it.
	if (!m_capturing) {
		m_channel->abandon_frame();
		return;
	}
	// Reading and clearing are one atomic step, so a state set by another thread is either seen
	// here or kept for the next frame. State 2 counts as well as 3, for the case that no start
	// event came between the period change and this buffer.
	const int state = m_fire_state.exchange(0);
	if (state == 2 || state == 3) {
		// The trigger period changed after the trigger that started this
		// frame: it is not the frame asked for.
		m_channel->abandon_frame();
		on_interrupt_lostframe();
		return;
	}
	// The end of the frame is reported before its buffer, so the framework sees begin, end and
	// ready in that order.
	on_vvalid_end();
	on_buffer_ready(m_lastreadyframe + 1);
}

// Buffers

int grabber_phoenix::get_allocated_framecount()
{
	return m_channel->get_allocated_framecount();
}

// Hands the frame buffers of m_framebuffer to the channel. Bit 0 of m_stateflags is cleared here
// and set in on_attach_buffer, so it tells attached frames from these. The geometry goes to the
// channel before the buffers do.
int grabber_phoenix::on_prepare_buffer()
{
	m_stateflags &= ~1u;
	const int r = grabimpl::on_prepare_buffer();
	if (r < 0)
		return r;
	if (apply_geometry() < 0)
		return graberr::notsupport;
	void **table = nullptr;
	int count = 0;
	if (!m_framebuffer->get_framearray(table, count) || count <= 0)
		return graberr::notsupport;
	// The channel is given the size of one part: a frame of 8,000,000 bytes with a split of 2 is
	// passed as 4,000,000.
	const int split = m_buffersplit > 0 ? m_buffersplit : 1;
	return m_channel->set_userbuffer(table, count, m_framebytes / split) ? 1 : graberr::notsupport;
}

// Takes the caller's frame addresses instead of the framework's. The table must hold m_framecount
// entries, since that count goes to the channel with it. The base class is told only after the
// channel has accepted both geometry and buffers.
int grabber_phoenix::on_attach_buffer(void **frames)
{
	m_stateflags |= 1u;
	imagegeometry g;
	update_imagegeometry(g);
	if (!m_channel->set_imagegeometry(g))
		return graberr::notsupport;
	// With channel distribution on (0x8), a frame is split into as many parts as the geometry has
	// horizontal taps. That is why the geometry is worked out before the split; otherwise a frame
	// stays one part.
	m_buffersplit = (m_stateflags & 0x8) ? g.htaps : 1;
	if (m_buffersplit < 1)
		m_buffersplit = 1;
	if (!m_channel->set_userbuffer(frames, m_framecount, m_framebytes / m_buffersplit))
		return graberr::notsupport;
	grabimpl::on_attach_buffer(frames);
	return 1;
}

int grabber_phoenix::on_release_buffer()
{
	const int r = grabimpl::on_release_buffer();
	// When the base class refuses the release, the channel keeps its buffers and bit 1 stays as it
	// was, so the two do not disagree about who holds the frames.
	if (r >= 0) {
		m_channel->release_userbuffer();
		m_stateflags &= ~2u;
	}
	return r;
}

int grabber_phoenix::is_support_attachbuffer()
{
	return 1;
}

int grabber_phoenix::set_attachbuffer_type(int value)
{
	grabimpl::set_attachbuffer_type(value);
	m_channel->set_captflag_control(value);
	return 1;
}

int grabber_phoenix::lockusermemory(void *memory, int64_t bytes)
{
	// A negative size is refused before the cast, which would turn -1 into the largest 64-bit
	// number.
	return bytes >= 0 && m_channel->lock_usermemory(memory, (uint64_t)bytes) ? 1 : graberr::invalidparam;
}

int grabber_phoenix::unlockusermemory(void *memory, int64_t bytes)
{
	return bytes >= 0 && m_channel->unlock_usermemory(memory, (uint64_t)bytes) ? 1 : graberr::invalidparam;
}

// Capture

int grabber_phoenix::on_start_capture()
{
	// The counters start over before the channel can raise its first event.
	const int r = grabimpl::on_start_capture();
	// Both counters are raised before they are used, so -1 makes the first frame start and the
	// first trigger number 0.
	m_framestartcount = -1;
	m_triggercount = -1;
	// The remembered interface trigger mode is sent to the channel again before each start.
	if (m_interfacetrigger_type)
		set_interfacetrigger(m_interfacetrigger_type);
	if (!m_channel->on_start_capture(m_callback_object, m_captureframecount))
		return ERR_FAILIOACCESS;
	return r;
}

int grabber_phoenix::on_abort_capture()
{
	// The missing-frame state is asked for first, while the channel has not been told to abort
	// yet.
	const int trouble = m_channel->check_missingframe_trouble();
	m_channel->on_abort_capture();
	if (trouble && m_framecount > 0) {
		void **addresses = new void *[(size_t)m_framecount];
		// The restart needs every address, because the buffers are released and registered again
		// from this array. If the channel returns fewer than m_framecount, its buffers are left
		// alone.
		if (m_channel->get_userbuffer(addresses, m_framecount) == m_framecount) {
			// A short run on the first buffers clears the board's state of
			// the missing frame; then all buffers go back.
			m_channel->release_userbuffer();
			imagegeometry g;
			update_imagegeometry(g);
			const int n = m_buffersplit > 0 ? m_buffersplit : 1;
			const int size = m_framebytes / n;
			// Only as many buffers as the frame has parts are registered, one when it is not
			// split, and the run is limited to that same number. The part size is the one used for
			// the full set afterwards.
			m_channel->set_userbuffer(addresses, n, size);
			m_channel->on_start_capture(m_callback_object, n);
			// Gives the short run time to take place; aborting at once would leave it none.
			phx_clock().sleep(30);
			m_channel->on_abort_capture();
			m_channel->release_userbuffer();
			m_channel->set_userbuffer(addresses, m_framecount, size);
		}
		// Frees only the array of addresses; the frames themselves are not touched.
		delete[] addresses;
	}
	return grabimpl::on_abort_capture();
}

int grabber_phoenix::idle()
{
	return grabimpl::idle();
}

int grabber_phoenix::is_busy()
{
	return m_channel->is_busy() ? 1 : grabimpl::is_busy();
}

// There is no waiting here. Ready buffers are announced through on_interrupt_bufferready.
int grabber_phoenix::wait_bufferready(int)
{
	return -1;
}

int grabber_phoenix::is_required_delayed_idle()
{
	return m_channel->is_required_delayed_idle();
}

// Writes a stamp into the footer of a frame. A missing footer table or entry is passed over
// silently, so callers need not check for one.
void grabber_phoenix::store_stamp(int slot, const ZELO_TIMESTAMP &stamp)
{
	if (!m_footers || m_footercount <= 0)
		return;
	// The double remainder keeps negative slots in range as well: with 4 footers, slot 9 goes to
	// entry 1 and slot -1 to entry 3.
	uint8_t *entry = static_cast<uint8_t *>(m_footers[((slot % m_footercount) + m_footercount) % m_footercount]);
	if (!entry)
		return;
	const uint32_t sec = stamp.sec;
	const int32_t usec = stamp.microsec;
	// Kind 4 footers carry seconds at byte 8 and microseconds at byte 12, the others at 0 and 4. A
	// footer shorter than 8 bytes is left untouched. memcpy is used because an entry need not be
	// aligned for 32-bit access.
	if (m_footerkind == 4 && m_footerbytes >= 16) {
		memcpy(entry + 8, &sec, 4);
		memcpy(entry + 12, &usec, 4);
	} else if (m_footerbytes >= 8) {
		memcpy(entry, &sec, 4);
		memcpy(entry + 4, &usec, 4);
	}
}

// Takes the next captured buffer and, on boards with timestamps, stores its stamps on the way. The
// result may be null, and rowbytes is set even then. Boards without timestamps take the plain
// acquire path and write no footer here.
void *grabber_phoenix::lock_capture_buffer(int index, int &rowbytes)
{
	rowbytes = m_rawrowbytes;
	if (!m_channel->is_support_timestamp())
		return m_channel->acquire_buffer_get();
	void *address = m_channel->streamread_buffer_get();
	if (!address || !m_footers || m_footercount <= 0)
		return address;
	const int line = m_channel->get_first_line();
	ZELO_TIMESTAMP stamp = { 0, 0 };
	if (m_bundlelines <= 0) {
		if (m_channel->acquire_timestamp_get(line, stamp))
			store_stamp(index, stamp);
		return address;
	}
	const int frames = m_height / m_bundlelines;
	// Distance in lines between the first lines of two bundled frames. With 100 lines per frame, a
	// gap of 4096 bytes and rows of 2048 bytes it is 102, so the stamp of frame 3 is read 306
	// lines after the first line.
	const int step = m_bundlelines + (m_bundlegap > 0 && m_bundlerowbytes > 0 ? m_bundlegap / m_bundlerowbytes : 0);
	for (int k = 0; k < frames; k++) {
		// Each bundled frame has its own footer slot: with 8 frames per bundle, index 2 fills
		// slots 16 to 23. A stamp that can't be read leaves its slot as it was.
		if (m_channel->acquire_timestamp_get(line + k * step, stamp))
			store_stamp(index * frames + k, stamp);
	}
	return address;
}

void grabber_phoenix::unlock_capture_buffer()
{
	m_channel->acquire_buffer_release();
}

void grabber_phoenix::on_confirm_frame(int index)
{
	// Groups 4 and 5 are those update_imagegeometry marks as not area scan; for them a confirm
	// gives nothing back.
	const uint32_t group = (uint32_t)m_streamtype.value >> 28;
	if (group == 4 || group == 5)
		return;
	// The copy of a frame gave the library that frame's buffer back when
	// it let go of it: its confirm gives back only a stream buffer a stamp
	// read took since. Abandoning one more there took the next ready
	// frame's buffer on a board that blocks, and that frame's copy found
	// none. A frame confirmed without its copy (no target for it, a copy
	// refused before it took the buffer) is given back here.
	if (index == m_lastcopiedframe)
		m_channel->giveback_streambuffer();
	else
		m_channel->abandon_frame();
}

void grabber_phoenix::on_confirm_timestamp(int index)
{
	if (!m_footers || m_footercount <= 0)
		return;
	ZELO_TIMESTAMP stamp = { 0, 0 };
	// Reads the stamp of the first line only, through the channel's confirm call, and not one
	// stamp per bundled frame as lock_capture_buffer does.
	if (m_channel->confirm_timestamp_get(m_channel->get_first_line(), stamp))
		store_stamp(index, stamp);
}

int grabber_phoenix::abandon_frame(int)
{
	m_channel->abandon_frame();
	return 1;
}

int grabber_phoenix::check_missingframe_trouble()
{
	return m_channel->check_missingframe_trouble();
}

int grabber_phoenix::get_missingframe_trouble()
{
	return m_channel->get_missingframe_trouble();
}

int grabber_phoenix::suspend_capture(int value)
{
	// Only 0 suspends the channel; other values are accepted without effect.
	if (value == 0)
		m_channel->on_suspend_capture();
	return 1;
}

int grabber_phoenix::resume_capture()
{
	m_channel->on_resume_capture();
	return 1;
}

int grabber_phoenix::stop_to_recover()
{
	m_channel->on_stop_to_recover();
	return 1;
}

int grabber_phoenix::restart_to_recover()
{
	m_channel->on_restart_to_recover();
	return 1;
}

int grabber_phoenix::set_ignoreframeevent(int value)
{
	m_channel->set_ignoreframeevent(value);
	return 1;
}

int grabber_phoenix::is_support_timestamp()
{
	return m_channel->is_support_timestamp();
}

int grabber_phoenix::is_happen_crcerror()
{
	return m_channel->is_happen_crcerror();
}

int grabber_phoenix::is_support_recover_coaxmissorder_by_restart()
{
	return m_channel->is_support_recover_coaxmissorder_by_restart();
}

int grabber_phoenix::is_support_notify_coaxmissorder()
{
	return m_channel->is_support_notify_coaxmissorder();
}

int grabber_phoenix::set_ignore_cxp_acktimeout(int value)
{
	m_channel->set_ignore_cxp_acktimeout(value);
	return 1;
}

int grabber_phoenix::set_protectiontime_for_recovery(int value)
{
	m_channel->set_protectiontime_for_recovery(value);
	return 1;
}

// Triggers

int grabber_phoenix::firetrigger(int value)
{
	// The first trigger after a start is number 0. The fill below uses this number to pick the
	// frame it presets with m_fillbyte.
	const int counter = ++m_triggercount;
	// Only frames that are there are filled: none after a release or a
	// close (bit 1: buffers ready).
	if (m_fillbyte && (m_stateflags & 2u))
		m_channel->fill_userframe(counter, m_framebytes, (int)m_fillbyte);
	// Set before the channel fires, so that events raised during the call already find the trigger
	// pending.
	m_fire_state = 1;
	return m_channel->firetrigger(value == 0x8000001 ? 1 : 0) ? 1 : ERR_FAILIOACCESS;
}

int grabber_phoenix::set_interfacetrigger(int value)
{
	switch (value) {
	case 0:
		m_channel->interfacetrigger_disable();
		return 1;
	case 1:
		// The mode is remembered so that on_start_capture can issue it again.
		m_channel->interfacetrigger_oneshot();
		m_interfacetrigger_type = 1;
		return 1;
	case 2:
		m_channel->interfacetrigger_repeat();
		m_interfacetrigger_type = 2;
		return 1;
	default:
		return graberr::invalidparam;
	}
}

int grabber_phoenix::suspend_trigger()
{
	return m_channel->on_suspend_trigger() ? 1 : graberr::notsupport;
}

int grabber_phoenix::resume_trigger()
{
	m_channel->on_resume_trigger();
	return 1;
}

int grabber_phoenix::set_triggerinterval(double value)
{
	return m_channel->set_triggerinterval(value) ? 1 : graberr::invalidparam;
}

int grabber_phoenix::get_triggerinterval(double &value)
{
	value = m_channel->get_triggerinterval();
	return 1;
}

int grabber_phoenix::set_triggerperiod(double value)
{
	int expected = 1;
	// Only a pending trigger (state 1) is marked. With state 0 nothing changes, so altering the
	// period between frames costs no frame. The mark is set before the channel gets the new
	// period, so an event arriving meanwhile already sees it.
	m_fire_state.compare_exchange_strong(expected, 2);
	return m_channel->set_triggerperiod(value) ? 1 : graberr::invalidparam;
}

int grabber_phoenix::get_triggerperiod(double &value)
{
	value = m_channel->get_triggerperiod();
	return 1;
}

int grabber_phoenix::support_triggerpolarity(int value)
{
	return m_channel->support_triggerpolarity(value) ? 1 : graberr::invalidparam;
}

int grabber_phoenix::set_triggerpolarity(int value)
{
	return m_channel->set_triggerpolarity(value) ? 1 : graberr::invalidparam;
}

int grabber_phoenix::support_triggersyncmode(int value)
{
	return value >= 0 && value <= 2 ? 1 : graberr::invalidparam;
}

int grabber_phoenix::set_triggersyncmode(int value)
{
	// The cast turns negative values into very large ones, so one comparison refuses both -1 and
	// 3.
	if ((unsigned)value > 2)
		return graberr::invalidparam;
	return m_channel->set_triggersyncmode(value) ? 1 : graberr::invalidparam;
}

int grabber_phoenix::get_triggersyncmode(int &value)
{
	value = m_channel->get_triggersyncmode();
	return 1;
}

int grabber_phoenix::support_cc2_on_grabber(int value)
{
	return value == 0 || value == 1 ? 1 : graberr::outofrange;
}

namespace {

// The control line mode of a grabber value.
uint32_t GRABVALUE_to_Phoenix(int value)
{
	// 1 and 0x10002 have modes of their own; every other value, 0 included, gets the last one.
	return value == 1 ? 0x1000000u : value == 0x10002 ? 0xA000000u : 0x2000000u;
}

} // namespace

int grabber_phoenix::set_cc2_on_grabber(int value)
{
	m_channel->set_cameracontrolline(2, GRABVALUE_to_Phoenix(value));
	return 1;
}

int grabber_phoenix::get_cc2_on_grabber(int &value)
{
	// Only the mode written for value 1 reads back as 1.
	value = m_channel->get_cameracontrolline(2) == 0x1000000u ? 1 : 0;
	return 1;
}

int grabber_phoenix::set_cc3_on_grabber(int value)
{
	m_channel->set_cameracontrolline(3, GRABVALUE_to_Phoenix(value));
	return 1;
}

int grabber_phoenix::set_fps_sensormode(int)
{
	return 1;
}

int grabber_phoenix::set_fps_binning(int value)
{
	m_channel->set_fps_binning(value);
	return 1;
}

int grabber_phoenix::set_fps_triggermode(int value)
{
	m_channel->set_fps_triggermode(value);
	return 1;
}

int grabber_phoenix::set_dataclock_polarity(int value)
{
	return m_channel->set_dataclock_polarity(value) ? 1 : graberr::invalidparam;
}

int grabber_phoenix::trust_datavalid_signal(int value)
{
	return m_channel->trust_datavalid_signal(value) ? 1 : graberr::invalidparam;
}

int grabber_phoenix::is_datastream_emulated(int &value)
{
	value = m_channel->get_datarate_test() != 0 ? 1 : 0;
	return 1;
}
