/*
 * Grabber-backed view: the frame callback, the copy of each filled capture
 * buffer into the device's frame, confirmation in place, and the auxiliary
 * data stream.
 */
#include "viewgrab.h"

#include <stdint.h>
#include <string.h>

#include "callback_fromview.h"
#include "framebuffer.h"
#include "grabbase3.h"
#include "qThreadCopyData.h"
#include "qThreadCopyFrame.h"
#include "timestamp.h"
#include "viewgrab_reasons.h"
#include "zeloerr.h"

namespace {

enum : int {
	RESULT_SKIPFRAME = (int)0x90000002,
	RESULT_ENDCAPTURE = (int)0x90000004,
	CAPTUREMODE_DARKCALIB = 2,
	CAPTUREMODE_SHADINGCALIB = 3,
	QVTI_HEADERBYTES = 16,
	// The device's event of a lost frame.
	VIEWCODE_LOSTFRAME = 3,
};

int with_index(int code, int index)
{
	return code + (int)((uint32_t)index << 16);
}

/* The reports of the camera's connection: they touch no buffer, and they
 * matter also while no capture runs. */
bool is_connection_report(GRAB_CALLBACK_REASON reason)
{
	return reason == GRAB_CALLBACK_REFRESHING || reason == GRAB_CALLBACK_RESUMED ||
	       reason == GRAB_CALLBACK_DISCONNECTED;
}

} // namespace

int entry_callback_fromgrab(grabbase3 *grabber, void *view, GRAB_CALLBACK_REASON reason, int32_t index, void *data)
{
	viewgrab *v = static_cast<viewgrab *>(view);
	/*
	 * Every report is inside the frame path while it runs: a buffer change
	 * waits for those under way (a grabber's stop need not wait for the
	 * report its event thread is making). While a change holds the path
	 * shut, a report belongs to a capture that ended (its frames, their
	 * edges and footers, their losses) and is not taken; only those of the
	 * camera's connection go on.
	 */
	framepath::pass inside(v->get_framepath());
	if (inside || is_connection_report(reason))
		v->on_callback_fromgrab(grabber, reason, index, data);
	return 0;
}

void viewgrab::send(int code)
{
	if (m_callback != nullptr)
		m_callback->do_callback(code);
}

int viewgrab::on_callback_fromgrab(grabbase3 *, int reason, int index, void *)
{
	if (reason == 0x1) {
		/* The host clock stamps the frame as it arrives. */
		stamp_filled_buffer();
		if (m_frameeventscheme == 1)
			send(with_index(1, index));
		else if (m_frameeventscheme == 13)
			on_bufferready_scheme13(index);
		return 1;
	}
	if (reason == 0x2 && (m_grab_options & 0x80)) {
		on_blocked_vvalidbegin();
		return 1;
	}
	if (reason == 0x4) {
		send(4);
		if (m_overflow_is_lost) {
			m_lostframes++;
			send(3);
		}
		return 1;
	}
	if (reason == 0x20)
		m_lostframes++;
	for (const VIEWGRAB_REASONROW *row = viewgrab_reasons; row->reason != 0; row++) {
		if (row->reason == reason) {
			send(row->withindex ? with_index(row->code, index) : row->code);
			return 1;
		}
	}
	return 0;
}

/*
 * Copy queueing.
 */

void *viewgrab::append_copyframe(int &)
{
	if (m_copyframe_thread == nullptr)
		return nullptr;
	return m_copyframe_thread->append_copyframe(this) ? this : nullptr;
}

int viewgrab::append_copyframedirect(void *dst, void *src)
{
	return m_copyframe_thread != nullptr ? m_copyframe_thread->append_copyframedirect(this, dst, src) : 0;
}

int viewgrab::append_copyframemultilock()
{
	return m_copyframe_thread != nullptr ? m_copyframe_thread->append_copyframemultilock(this) : 0;
}

int viewgrab::wait_copyframe()
{
	return m_copyframe_thread != nullptr ? m_copyframe_thread->wait_copyframe(-1) : 0;
}

void viewgrab::report_framestart()
{
	if (m_callback != nullptr)
		m_callback->on_zelowait_framestart();
}

int viewgrab::finish_direct_run(int last)
{
	send(14);
	if (last >= 0 || last == RESULT_SKIPFRAME)
		return 1;
	if (last == RESULT_ENDCAPTURE)
		return 0;
	if (m_callback != nullptr)
		m_callback->on_zelowait_zeloerr(last);
	return last == ZELOERR_FAILCALIBRATION ? 0 : 1;
}

/*
 * The copy run.
 */

int viewgrab::get_next_frameindex(int &frameindex, int &bufferindex)
{
	const int b = m_grabber->get_nextcopied_frameindex();
	if (b < 0)
		return 0;
	bufferindex = b;
	frameindex = get_updated_frameindex(1) + 1;
	return 1;
}

int viewgrab::is_reported(int frameindex)
{
	/*
	 * The grabber's thread makes a buffer ready before it reports it, and
	 * the report stamps it. Only once reports have stamped frames: a
	 * grabber that reports otherwise stamps nothing.
	 */
	if (m_ring_count <= 0 || m_timestamp == nullptr || m_timestamp->get_stamptype() != timestamp::TYPE_HOST ||
	    is_bundle_emulated())
		return 1;
	int stamped = -1;
	{
		/* Read under the lock the report holds while it stamps and fills
		 * the ring, so the frame's entry is there when the count is. */
		std::lock_guard<std::mutex> hold(m_stamplock);
		stamped = m_timestamp->get_last_frame();
	}
	const long long last_stamp = ((long long)frameindex + 1) * get_framesperbuffer() - 1;
	return stamped < 0 || stamped >= last_stamp;
}

void viewgrab::follow_skipped_frames(int frameindex, int bufferindex)
{
	/*
	 * A copier that fell behind by more than the grabber's buffers hold is
	 * handed the grabber's newest frame: the frames in between, at least
	 * as many as the buffers, are spent without device frames (otherwise
	 * the grabber hands out the frame after the one last confirmed). Only
	 * where the reports stamp every grabber frame does the ring hold their
	 * places (other stamps are taken per copied frame), and an emulated
	 * bundle takes several grabber frames per device frame by itself. The
	 * count only ever grows.
	 */
	if (bufferindex < 0 || frameindex < 0 || m_buffer_framecount <= 0 || m_timestamp == nullptr ||
	    m_timestamp->get_stamptype() != timestamp::TYPE_HOST || is_bundle_emulated())
		return;
	const long long expected = (long long)frameindex + m_swallowed.load();
	if (bufferindex - expected >= m_buffer_framecount)
		m_swallowed.fetch_add((int32_t)(bufferindex - expected));
}

void viewgrab::end_of_cycle(int result)
{
	const int mode = read_property_int(ZELO_IDPROP_CAPTUREMODE, -1);
	if (result == RESULT_ENDCAPTURE && (mode == CAPTUREMODE_DARKCALIB || mode == CAPTUREMODE_SHADINGCALIB))
		return;
	m_callback->on_zelowait_cycleend();
	on_cycleend(m_capture_mode);
}

int viewgrab::copy_frame()
{
	if (m_callback == nullptr || m_grabber == nullptr)
		return 1;
	const int framecount = m_callback->get_allocframecount();
	if (framecount <= 0)
		return 1;
	const int top = read_property_int(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0);
	const int devbufmode = read_property_int(ZELO_IDPROP_DEVICEBUFFERMODE, -1);
	const bool from_devicebuffer = devbufmode >= 0 && (devbufmode & ~4) == 2;
	const int multilock = is_multilock_target();
	const int emulated = is_bundle_emulated();

	/* An emulated bundle takes one capture buffer per bundle frame. */
	const int budget_frames = emulated ? framecount * get_framebundle_number() : framecount;
	for (int budget = budget_frames; budget > 0; budget--) {
		int frameindex = 0, bufferindex = 0;
		if (!get_next_frameindex(frameindex, bufferindex))
			return 1;
		follow_skipped_frames(frameindex, bufferindex);
		/* A buffer found before its report is left to the run the report
		 * queues: copied now, the frame would keep the stamps of the frame
		 * a ring before it. */
		if (!is_reported(frameindex + m_swallowed.load()))
			return 1;
		const bool cycle_last = frameindex % framecount + 1 == framecount;
		const int lastflag = cycle_last && m_partner == nullptr && m_capture_mode == 0;

		/* Every buffer taken here is handed back to the grabber once
		 * (confirmed), so that the next pass is given the next buffer. */
		char *target = static_cast<char *>(acquire_transfertarget(frameindex, multilock));
		if (target == nullptr)
			m_grabber->confirm_frame(bufferindex);
		int result = 1;
		int delayed = 0;
		int skipped = 0;
		if (target != nullptr) {
			char *dst = target + top;
			/* The copy must lie inside the device frame, as on the
			 * other road; a refused buffer still goes back. */
			if (from_devicebuffer && !devicecopy_fits(top)) {
				m_grabber->confirm_frame(bufferindex);
				result = ZELOERR_INVALIDPARAM;
			} else if (from_devicebuffer) {
				uint32_t status = 0x10000000;
				if (do_copy_frame_used_devicebuffer(dst, frameindex, bufferindex) < 0) {
					postphone_copy_frame_used_devicebuffer(bufferindex);
					status = 0x20000000;
					delayed = 1;
				} else {
					m_grabber->confirm_frame(bufferindex);
				}
				result = process_copied_frame(dst);
				if (result >= 0 && m_frameset != nullptr && m_frameset->get_framecount() > 0)
					m_frameset->set_buffer_status(frameindex % m_frameset->get_framecount(),
								      (int)(status | ((uint32_t)bufferindex & 0xFFFFF)));
			} else {
				/* Emulated bundle frames go to their place inside the
				 * device frame; a place past its end is refused. */
				dst = get_copy_destination(target, top, bufferindex);
				if (dst == nullptr)
					result = ZELOERR_INVALIDPARAM;
				else if (!emulated)
					result = prelock_capture_buffer(bufferindex);
				/* A copy the grabber refuses is a failed frame, not a
				 * delivered one. */
				if (result >= 0)
					result = do_copy_frame(dst, frameindex, bufferindex, lastflag);
				m_grabber->confirm_frame(bufferindex);
				/* A frame the grabber holds no capture buffer for any
				 * more (given back or written over before its copy)
				 * cannot be delivered: it is lost, counted and reported
				 * as the grabber's lost frames are, and the capture
				 * goes on. */
				if (result == ZELOERR_UNREACH) {
					m_lostframes++;
					send(VIEWCODE_LOSTFRAME);
					result = RESULT_SKIPFRAME;
				}
				if (result >= 0)
					result = process_copied_frame(dst);
			}
			if (result == 2)
				m_callback->on_zelowait_framestart();
		}

		if (result < 0) {
			if (target != nullptr && !emulated)
				giveback_transfertarget(target, multilock);
			/* The grabber's frame is spent without a device frame (an
			 * emulated bundle's members are counted by the bundle). */
			if (!emulated)
				m_swallowed.fetch_add(1);
			if (result == RESULT_SKIPFRAME || result == ZELOERR_FAILLOCKBUFFER)
				continue;
			if (result == RESULT_ENDCAPTURE) {
				m_callback->make_zelostatus_unreadable();
				end_of_cycle(result);
				return 0;
			}
			m_callback->on_zelowait_zeloerr(result);
			if (result == ZELOERR_FAILCALIBRATION) {
				m_callback->make_zelostatus_unreadable();
				end_of_cycle(result);
				return 0;
			}
			continue;
		}

		/* Frames unpacked later stay packed in the device's frame: the
		 * footer goes behind the packed bytes, not the unpacked size. */
		const int latched = m_capture_framebytes.load();
		int datasize = is_delayed_unpack_12bitpack() ? get_packed_framebytes()
			       : latched > 0			 ? latched
							 : read_property_int(ZELO_IDPROP_IMAGEFRAMEBYTES,
									     m_dimension.user_framebytes);
		/* The maker's header is only read from a frame that was copied, and
		 * the size it claims must fit the device's frame. */
		if (target != nullptr && is_cameraoutput_qvtformat()) {
			uint32_t total = 0;
			memcpy(&total, target + top + 12, sizeof(total));
			const int64_t room = m_frameset != nullptr ? m_frameset->get_framebytes() - top : INT32_MAX;
			if (check_qvtformat_errorstatus(target + top, 0) < 0 || (int64_t)total > room) {
				send(21);
				skipped = 1;
			} else {
				datasize = (int)total;
			}
		}

		if (m_partner != nullptr && m_footer_type == 2)
			update_footerinfo();
		record_stamps(frameindex, bufferindex,
			      target != nullptr && is_cameraoutput_qvtformat() ? target + top : nullptr);
		if (target != nullptr && !skipped && !emulated)
			store_zelofooter(frameindex, datasize);

		m_callback->lockmutex_transfertarget();
		lock_access_frameindex();
		/* A multi-lock target goes back first: only the view that
		 * completes the frame for all views attaches it. */
		const int released = multilock && target != nullptr ? giveback_transfertarget(target, 1) : 1;
		if (!set_updated_frameindex(this, frameindex, target)) {
			if (!emulated)
				m_swallowed.fetch_add(1);
			if (target != nullptr && !multilock)
				giveback_transfertarget(target, 0);
			unlock_access_frameindex();
			m_callback->unlockmutex_transfertarget();
			continue;
		}
		if (m_frameindex_ring != nullptr && m_frameindex_ringcount > 0)
			m_frameindex_ring[frameindex % m_frameindex_ringcount] = frameindex;
		if (target != nullptr && released)
			m_callback->attach_transfertarget(target, frameindex);
		unlock_access_frameindex();
		m_callback->unlockmutex_transfertarget();
		if (!delayed)
			record_delivered_frame(frameindex, skipped);
		if (!skipped) {
			if (delayed)
				m_callback->on_zelowait_zeloerr(ZELOERR_DELAYEDFRAME);
			else
				m_callback->on_zelowait_frameend();
		}

		if (m_frames_to_capture > 0) {
			if (--m_frames_to_capture == 0) {
				m_callback->make_zelostatus_unreadable();
				end_of_cycle(result);
				return 0;
			}
		}
		if (cycle_last)
			end_of_cycle(result);
	}
	return 1;
}

int viewgrab::do_copy_frame(void *dst, int frameindex, int bufferindex, int)
{
	streamtype st;
	get_cameraoutput_type(st, frameindex);
	int a = 0, b = 0;
	void *p = nullptr;
	if (!get_append_footerinfo(a, b) && !get_extract_footerinfo(p, a, b)) {
		a = 0;
		b = 0;
		p = nullptr;
	}
	const int r = m_grabber->copy_frame(dst, m_copy_rowbytes, bufferindex, m_copy_left, m_copy_top, m_copy_width,
					    m_copy_height, st, a, b, p);
	if (m_timestamp != nullptr && m_timestamp->get_stamptype() == timestamp::TYPE_PAIR)
		do_copy_grabmeta(bufferindex);
	else if (p != nullptr && read_property_int(ZELO_IDPROP_TIMESTAMPPRODUCER, 0) == 5)
		do_copy_imagingdevicemeta(bufferindex, p);
	return r;
}

void viewgrab::do_copy_grabmeta(int bufferindex)
{
	if (m_grabmeta_count <= 0 || m_grabmeta_entries == nullptr || bufferindex < 0)
		return;
	/* A bundle buffer has one entry per bundle frame. */
	const int n = is_framebundlemode_on() && !is_bundle_emulated() ? get_framebundle_number() : 1;
	for (int i = 0; i < n; i++)
		do_copy_grabmeta_entry((int)(((long long)bufferindex * n + i) % m_grabmeta_count));
}

int viewgrab::do_confirm_grabmeta(int bufferindex)
{
	const int r = m_grabber->confirm_grabmeta(bufferindex);
	if (m_grabmeta_count > 0 && m_grabmeta_entries != nullptr && bufferindex >= 0)
		do_copy_grabmeta_entry(bufferindex % m_grabmeta_count);
	return r;
}

void viewgrab::do_copy_grabmeta_entry(int entryindex)
{
	/* The grabber fills one entry per capture buffer; the index is taken
	 * modulo the entries this view attached, never beyond them. */
	const uint8_t *entry = static_cast<const uint8_t *>(m_grabmeta_entries[entryindex]);
	uint32_t sec = 0, usec = 0;
	if (m_grabmeta_kind == 4) {
		int32_t framestamp = 0;
		memcpy(&framestamp, entry, 4);
		memcpy(&sec, entry + 8, 4);
		memcpy(&usec, entry + 12, 4);
		if (m_ring_count > 0)
			m_ring_framestamp[(m_timestamp->get_last_frame() + 1) % m_ring_count] = framestamp;
	} else {
		memcpy(&sec, entry, 4);
		memcpy(&usec, entry + 4, 4);
	}
	m_timestamp->set_stamp(sec, (int)usec);
}

int viewgrab::do_copy_frame_used_devicebuffer(void *dst, int frameindex, int bufferindex)
{
	streamtype st;
	get_cameraoutput_type(st, frameindex);
	return m_grabber->copy_frame(dst, m_copy_rowbytes, bufferindex, m_copy_left, m_copy_top, m_copy_width,
				     m_copy_height, st, 0, 0, nullptr);
}

int viewgrab::postphone_copy_frame_used_devicebuffer(int bufferindex)
{
	return m_grabber->confirm_frame(bufferindex);
}

int viewgrab::prelock_capture_buffer(int bufferindex)
{
	return m_grabber->prelock_capture_buffer(bufferindex);
}

int viewgrab::do_copy_frame_direct(void *dst, void *src)
{
	const int r = m_grabber->copy_frame_direct(dst, m_copy_rowbytes, src, m_copy_left, m_copy_top, m_copy_width,
						   m_copy_height);
	send(15);
	return r;
}

namespace {

/* Per sample: the delivered frame keeps the smaller of itself and the
 * previous raw frame; the store takes this frame's raw value. */
template <typename T>
void reduce_spotnoise(char *frame, const char *previous, char *store, int width, int height, int rowbytes)
{
	for (int y = 0; y < height; y++) {
		T *f = reinterpret_cast<T *>(frame + (size_t)y * rowbytes);
		const T *p = reinterpret_cast<const T *>(previous + (size_t)y * rowbytes);
		T *s = reinterpret_cast<T *>(store + (size_t)y * rowbytes);
		for (int x = 0; x < width; x++) {
			const T current = f[x];
			if (p[x] < current)
				f[x] = p[x];
			s[x] = current;
		}
	}
}

} // namespace

int viewgrab::process_copied_frame(void *frame)
{
	if (!m_spotnoise_enabled || m_spotnoise_frames == nullptr || m_spotnoise_count <= 0 || frame == nullptr)
		return 1;
	void **history = nullptr;
	int count = 0;
	if (!m_spotnoise_frames->get_framearray(history, count) || count <= 0)
		return 1;
	if (m_spotnoise_index < 0) {
		if (history[0] != nullptr)
			memcpy(history[0], frame, (size_t)m_image_framebytes);
		m_spotnoise_index = 0;
		return 1;
	}
	const int next = (m_spotnoise_index + 1) % m_spotnoise_count;
	char *previous = static_cast<char *>(history[m_spotnoise_index % count]);
	char *store = static_cast<char *>(history[next % count]);
	if (previous == nullptr || store == nullptr)
		return 1;
	const int samplebytes = m_image_pixeltype == 2 ? 2 : 1;
	/* The geometry must lie inside one history frame. */
	if (m_image_width < 0 || m_image_height < 0 || (long long)m_image_width * samplebytes > m_image_rowbytes ||
	    (long long)m_image_rowbytes * m_image_height > m_image_framebytes)
		return 1;
	if (m_image_pixeltype == 1)
		reduce_spotnoise<uint8_t>(static_cast<char *>(frame), previous, store, m_image_width, m_image_height,
					  m_image_rowbytes);
	else if (m_image_pixeltype == 2)
		reduce_spotnoise<uint16_t>(static_cast<char *>(frame), previous, store, m_image_width, m_image_height,
					   m_image_rowbytes);
	else
		return 1;
	m_spotnoise_index = next;
	return 1;
}

int viewgrab::do_confirm_frame(int frameindex, int bufferindex)
{
	const unsigned type = m_timestamp != nullptr ? m_timestamp->get_stamptype() : 0;
	if (type == timestamp::TYPE_PAIR)
		do_confirm_grabmeta(bufferindex);
	else if (type != timestamp::TYPE_HOST && !is_cameraoutput_qvtformat())
		/* Stamps the ring does not take by itself (camera counters,
		 * footers) are the family's to put there first. */
		do_confirm_footerinfo(bufferindex);
	record_stamps(frameindex, bufferindex);
	return m_grabber->confirm_frame(bufferindex);
}

int viewgrab::notify_frame_arrived(int &stop)
{
	stop = 0;
	if (m_callback == nullptr)
		return 1;
	const int backfocus_top = m_backfocus_capture ? read_property_int(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0) : 0;
	int frameindex = 0, bufferindex = 0;
	while (!stop && get_next_frameindex(frameindex, bufferindex)) {
		if (m_frames_stopped) {
			m_grabber->confirm_frame(bufferindex);
			continue;
		}
		if (m_footer_in_padding)
			support_footer_in_padding_data(frameindex, bufferindex);
		do_confirm_frame(frameindex, bufferindex);
		if (m_backfocus_capture && m_frame_pointers != nullptr && m_buffer_framecount > 0) {
			/* A back-focus capture measures each frame and ends when
			 * the family has what it needs. */
			int locked = 0;
			long long room = 0;
			const uint8_t *frame = lock_inplace_frame(bufferindex, locked, room);
			char *measured = nullptr;
			if (frame != nullptr && backfocus_top >= 0 && backfocus_top < room)
				measured = const_cast<char *>(reinterpret_cast<const char *>(frame)) + backfocus_top;
			if (process_copied_frame(measured) != RESULT_ENDCAPTURE)
				continue;
			m_callback->make_zelostatus_unreadable();
			stop = 1;
			return 1;
		}
		if (is_bundle_emulated() && process_copied_frame(nullptr) == RESULT_SKIPFRAME)
			continue;
		int skipped = 0;
		store_inplace_zelofooter(frameindex, bufferindex, skipped);
		int updated = 0;
		if (m_capture_mode != 0 || frameindex < m_zeloframecount || m_zeloframecount <= 0)
			updated = set_updated_frameindex(this, frameindex, nullptr) && !skipped;
		/* The recording's writer looks the frame up by the newest index:
		 * it is handed over once that index counts it. */
		record_delivered_frame(frameindex, skipped);
		const int count = m_zeloframecount > 0 ? m_zeloframecount : m_buffer_framecount;
		const bool cycle_last = count > 0 && count == frameindex % count + 1;
		if (cycle_last && m_capture_mode == 0)
			stop = 1;
		if (m_frames_to_capture > 0) {
			if (--m_frames_to_capture == 0) {
				stop = 1;
				m_callback->make_zelostatus_unreadable();
			}
		} else if (stop) {
			m_callback->make_zelostatus_unreadable();
		}
		if (updated)
			m_callback->on_zelowait_frameend();
		if (cycle_last) {
			m_callback->on_zelowait_cycleend();
			on_cycleend(m_capture_mode);
		}
		if (stop && m_grabber->is_required_delayed_idle()) {
			m_frames_stopped = 1;
			m_grabber->idle();
			stop = 0;
		}
	}
	return 1;
}

int viewgrab::process_on_captureend()
{
	resume_eventcycleend();
	resume_eventcaptureend();
	if (m_spotnoise_frames != nullptr)
		m_spotnoise_frames->free();
	m_spotnoise_count = 0;
	return 1;
}

void viewgrab::resume_eventcycleend()
{
	if (m_event_suspend & 0x08) {
		m_event_suspend &= ~0x08u;
		if (m_callback != nullptr)
			m_callback->on_zelowait_cycleend();
	}
}

void viewgrab::resume_eventcaptureend()
{
	if (m_event_suspend & 0x10) {
		m_event_suspend &= ~0x10u;
		send(10);
	}
}

/*
 * Auxiliary data.
 */

void viewgrab::append_copydata()
{
	if (m_copydata_thread != nullptr)
		m_copydata_thread->append_copydata();
}

int viewgrab::copy_data(int n)
{
	if (m_callback == nullptr)
		return 1;
	for (;;) {
		const int bufferindex = m_grabber->get_nextcopied_dataindex();
		if (bufferindex < 0)
			return 1;
		const int dataindex = get_updated_dataindex() + 1;
		void *target = m_callback->get_datatransfertarget(-1);
		int bytes = 0, count = 0;
		getvalue_localbuffer_auxdata(bytes, count);
		if (target != nullptr)
			m_grabber->copy_data(n, target, bytes, bufferindex, 0);
		if (set_updated_dataindex(this, dataindex, target)) {
			m_callback->attach_datatransfertarget(target, dataindex);
			m_callback->on_zelowait_dataend();
			return 1;
		}
		m_callback->release_datatransfertarget(target);
	}
}

/*
 * Grabber metadata.
 */

int viewgrab::is_support_grabtimestamp()
{
	/* Modules before build 5106 do not trust the grabbers' time stamps. */
	static const int firstbuild[3] = { 0, 0, 5106 };
	if (m_grabber == nullptr || !check_zelolimitedversion(firstbuild))
		return 0;
	return m_grabber->is_support_timestamp() > 0 ? 1 : 0;
}

int viewgrab::is_support_grabframestamp()
{
	return m_grabber != nullptr && m_grabber->is_support_framestamp() > 0 ? 1 : 0;
}

int viewgrab::get_grabmetainfo(int &kind, int &entrybytes)
{
	if (!is_support_grabtimestamp())
		return ZELOERR_NOTSUPPORT;
	if (is_support_grabframestamp()) {
		kind = 4;
		entrybytes = 16;
	} else {
		kind = 2;
		entrybytes = 8;
	}
	return 1;
}

int viewgrab::attach_grabmetaarray(int count)
{
	int kind = 0, entrybytes = 0;
	const int info = get_grabmetainfo(kind, entrybytes);
	if (info < 0)
		return info;
	if (count < 0)
		return ZELOERR_INVALIDVALUE;
	release_grabmetaarray();
	m_grabmeta_block = new uint8_t[(size_t)count * entrybytes]();
	m_grabmeta_entries = new void *[count > 0 ? count : 1];
	for (int i = 0; i < count; i++)
		m_grabmeta_entries[i] = m_grabmeta_block + (size_t)i * entrybytes;
	const int r = m_grabber->attach_footerbuffer(m_grabmeta_entries, count, (uint32_t)kind, entrybytes);
	if (r < 0) {
		delete[] m_grabmeta_block;
		delete[] m_grabmeta_entries;
		m_grabmeta_block = nullptr;
		m_grabmeta_entries = nullptr;
		return r;
	}
	m_grabmeta_kind = kind;
	m_grabmeta_entrybytes = entrybytes;
	m_grabmeta_count = count;
	return r;
}

int viewgrab::release_grabmetaarray()
{
	if (m_grabmeta_count > 0 || m_grabmeta_entries != nullptr)
		m_grabber->release_footerbuffer();
	delete[] m_grabmeta_block;
	delete[] m_grabmeta_entries;
	m_grabmeta_block = nullptr;
	m_grabmeta_entries = nullptr;
	m_grabmeta_count = 0;
	return 1;
}
