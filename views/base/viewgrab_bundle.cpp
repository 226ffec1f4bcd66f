/*
 * Grabber-backed view: several frames per device frame (frame bundles, real
 * or emulated with one capture buffer per bundle frame), the hand-over of
 * targets that a multi-view parent locks per view (multi-lock), the frame
 * records of frame-event scheme 13, and camera footers read from frames the
 * grabber wrote in place.
 */
#include "viewgrab.h"

#include <string.h>

#include "callback_fromview.h"
#include "framebuffer.h"
#include "grabbase3.h"
#include "imageprocess.h"
#include "qMisc.h"
#include "timestamp.h"
#include "zeloerr.h"

namespace {

// CODE_ values are passed to send(), while the _BYTES and _OFFSET values bound or place reads
// inside a frame. RESULT_SKIPFRAME needs the cast because 0x90000002 exceeds INT_MAX; as an int it
// is negative, so it passes the same result < 0 tests as an error.
enum : int {
	RESULT_SKIPFRAME = (int)0x90000002,
	CAMERAFOOTER_BYTES = 16,
	IIDCFOOTER_BYTES = 8,
	QVTI_TOTALSIZE_OFFSET = 12,
	QVTI_HEADER_BYTES = 16,
	CODE_MULTILOCK_RELEASED = 20,
	CODE_INVALIDIMAGE = 21,
	CODE_SCHEME13 = 13,
};

// Puts the low 16 bits of index above the code, so code 13 with index 3 gives 0x0003000D. Higher
// index bits are lost: 65536 reads as 0, and -1 arrives as 0xFFFF in the upper half. The shift is
// done unsigned so that a negative index is well defined.
int with_index(int code, int index)
{
	return code + (int)((uint32_t)index << 16);
}

} // namespace

/*
 * Bundle geometry.
 */

int viewgrab::get_framebundle_number()
{
	// The number latched for the capture wins over the property, so a setting changed meanwhile
	// does not alter the geometry of buffers already laid out.
	const int latched = m_capture_bundlenumber.load();
	return latched > 0 ? latched : framebundle_number_setting();
}

// Reads the property afresh and clamps it to 1..65535, dropping fractions: 3.7 gives 3, 0.5 or an
// unreadable property gives 1, and 70000 gives 65535. Callers may therefore divide by the result.
int viewgrab::framebundle_number_setting()
{
	double n = 0;
	if (!read_property(ZELO_IDPROP_FRAMEBUNDLENUMBER, n) || n < 1)
		return 1;
	/* A bundle never holds more frames than a 16-bit count. */
	return n > 65535 ? 65535 : (int)n;
}

// With bundles on, real or emulated, this is the bundle number even though an emulated bundle
// frame fills a capture buffer of its own. Code that counts per capture buffer has to test
// is_bundle_emulated() first, as stamp_filled_buffer does.
int viewgrab::get_framesperbuffer()
{
	if (is_framebundlemode_on() || is_framebundle_emulation())
		return get_framebundle_number();
	return m_stampsets > 1 ? m_stampsets : 1;
}

int viewgrab::is_bundle_emulated()
{
	return is_framebundle_emulation() && !stream_is_bundle(m_copy_streamtype);
}

// Image bytes of one frame without footer. The raw size is taken as it stands, but the user size
// is per view and is multiplied by the views. The sum is made in 64 bits, and a size that does not
// fit an int becomes 0 instead of wrapping.
int viewgrab::get_packed_framebytes()
{
	long long bytes;
	if (is_necessary_alloc_direct(0) || is_delayed_unpack_12bitpack()) {
		bytes = m_dimension.raw_framebytes;
	} else {
		bytes = m_dimension.user_framebytes;
		if (m_dimension.views_per_frame >= 1)
			bytes *= m_dimension.views_per_frame;
	}
	return bytes < 0 || bytes > 0x7FFFFFFF ? 0 : (int)bytes;
}

// Distance from one bundle frame to the next: image bytes plus footer room. With 1000 image bytes
// and a 32-byte footer the step is 1032, or 1064 under a parent that allocates direct.
int viewgrab::get_bundle_framestep()
{
	int footer = 0;
	getvalue_zelofooter_byteperframe(footer, 0);
	/* A parent that allocates direct keeps a footer per view. */
	if (m_partner != nullptr && m_partner->is_necessary_alloc_direct(0))
		footer *= 2;
	return get_packed_framebytes() + footer;
}

// The allocated frame set decides when it knows its size; otherwise the size is worked out from
// the bundle layout. The product is 64-bit because large bundles can exceed an int.
long long viewgrab::get_frame_capacity()
{
	if (m_frameset != nullptr && m_frameset->get_framebytes() > 0)
		return m_frameset->get_framebytes();
	return (long long)get_bundle_framestep() * get_framesperbuffer();
}

// Finds where the copy of this buffer starts in the target, or null if it would not fit. With 4
// emulated frames per bundle and a step of 1000, buffer 6 is bundle frame 2 and lands at top +
// 2000. The upper bound is tested only when the frame set reports a size.
char *viewgrab::get_copy_destination(char *target, int top, int bufferindex)
{
	if (target == nullptr)
		return nullptr;
	long long offset = top;
	if (is_bundle_emulated())
		offset += (long long)(bufferindex % get_framebundle_number()) * get_bundle_framestep();
	/* The copy of a bundle frame must lie inside the device frame. */
	if (offset < 0)
		return nullptr;
	if (m_frameset != nullptr && m_frameset->get_framebytes() > 0 &&
	    offset + (long long)m_copy_framebytes > m_frameset->get_framebytes())
		return nullptr;
	return target + offset;
}

// Expands count device frames into count * n pointers, in frame order: with n = 3, bundle frame 2
// of device frame 1 is entry 5. The pointers refer into the given frames, but the array itself is
// new and has to be freed with delete[].
void **viewgrab::make_bundle_framelist(void **frames, int count, int n)
{
	const long long step = get_bundle_framestep();
	void **list = new void *[(size_t)count * n];
	for (int i = 0; i < count; i++)
		for (int j = 0; j < n; j++)
			list[(size_t)i * n + j] = static_cast<char *>(frames[i]) + j * step;
	return list;
}

/*
 * Transfer targets.
 */

int viewgrab::is_multilock_target()
{
	return m_partner != nullptr && m_partner->is_use_multilock_transfertarget();
}

void *viewgrab::acquire_transfertarget(int frameindex, int multilock)
{
	if (multilock)
		return m_callback->get_transfertarget(this, frameindex, nullptr);
	return m_callback->get_transfertarget_single(frameindex);
}

// Must be called with the same multilock value as the acquire, since the two kinds of target are
// released through different calls. A null target counts as nothing released; a single target
// reports 1.
int viewgrab::giveback_transfertarget(void *target, int multilock)
{
	if (target == nullptr)
		return 0;
	if (multilock)
		return m_callback->release_transfertarget(this, target);
	m_callback->release_transfertarget_single(target);
	return 1;
}

// Copies pending frames into targets locked for this view, and returns 1 on every path: failures
// reach the application through the callback, not through the result.
int viewgrab::do_copy_frame_multilock()
{
	if (m_callback == nullptr || m_grabber == nullptr)
		return 1;
	const int top = read_property_int(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0);
	int optionbytes = 0;
	get_multilock_optionsize(optionbytes);
	uint8_t *block = optionbytes > 0 ? new uint8_t[optionbytes]() : nullptr;

	const int framecount = m_callback->get_allocframecount();
	// Failed and skipped frames use up the budget too, so one call ends after at most as many
	// rounds as there are allocated frames, even if the camera keeps delivering.
	for (int budget = framecount > 0 ? framecount : 1; budget > 0; budget--) {
		int frameindex = 0, bufferindex = 0;
		if (!get_next_frameindex(frameindex, bufferindex))
			break;
		follow_skipped_frames(frameindex, bufferindex);
		char *target = nullptr;
		// With option data, the block is read before a target is requested because
		// interpret_optiondata may change the frame index used for the request. The side buffer
		// then receives the same bytes that chose the target.
		if (block != nullptr) {
			VIEWGRAB_MULTILOCKINFO info = {};
			info.frameindex = frameindex;
			get_multilock_optiondata(bufferindex, block, optionbytes);
			interpret_optiondata(block, &info);
			void *side = nullptr;
			target = static_cast<char *>(m_callback->get_transfertarget(this, info.frameindex, &side));
			if (target != nullptr && side != nullptr)
				memcpy(side, block, (size_t)optionbytes);
		} else {
			target = static_cast<char *>(m_callback->get_transfertarget(this, frameindex, nullptr));
		}
		// Without a target the frame is dropped, but its capture buffer is still confirmed so that
		// it does not stay taken.
		if (target == nullptr) {
			m_grabber->confirm_frame(bufferindex);
			continue;
		}
		char *dst = get_copy_destination(target, top, bufferindex);
		int result = dst != nullptr ? do_copy_frame(dst, frameindex, bufferindex, 0) : ZELOERR_INVALIDPARAM;
		/* Each buffer taken is handed back once, as on the plain copy path. */
		m_grabber->confirm_frame(bufferindex);
		if (result >= 0)
			result = process_copied_frame(dst);
		// The target was locked above and has to be released on failure as well. A skipped frame
		// or a failed buffer lock is dropped silently; other errors are reported.
		if (result < 0) {
			m_callback->release_transfertarget(this, target);
			if (result != RESULT_SKIPFRAME && result != ZELOERR_FAILLOCKBUFFER)
				m_callback->on_zelowait_zeloerr(result);
			continue;
		}

		// On this path the target is only released: no frame index is published, no footer is
		// stored and no frame end is signalled from here.
		if (block != nullptr) {
			m_callback->lockmutex_transfertarget();
			lock_access_frameindex();
			const int released = m_callback->release_transfertarget(this, target);
			unlock_access_frameindex();
			m_callback->unlockmutex_transfertarget();
			if (released)
				send(CODE_MULTILOCK_RELEASED);
			continue;
		}

		int skipped = 0;
		long long datasize = (long long)m_copy_linebytes * m_copy_height;
		if (is_cameraoutput_qvtformat()) {
			uint32_t total = 0;
			memcpy(&total, dst + QVTI_TOTALSIZE_OFFSET, sizeof(total));
			// The size in the header comes from the camera, so it is checked against the space
			// left after the top offset before it is used as the footer position. With a capacity
			// of 10000 and top 16, a total of 9985 is refused.
			if (check_qvtformat_errorstatus(dst, 0) < 0 || (long long)total > get_frame_capacity() - top) {
				send(CODE_INVALIDIMAGE);
				skipped = 1;
			} else {
				datasize = total;
			}
		}
		if (m_footer_type == 2)
			update_footerinfo();
		record_stamps(frameindex, bufferindex, is_cameraoutput_qvtformat() ? dst : nullptr);
		if (!skipped && get_framesperbuffer() < 2)
			store_zelofooter(frameindex, (int)datasize);

		// The target mutex is taken before the frame index lock and released after it, here and in
		// the option branch; keep that order to avoid a deadlock between the two. Release and
		// index update happen under both locks, so a thread holding either one does not see one
		// without the other.
		m_callback->lockmutex_transfertarget();
		lock_access_frameindex();
		const int released = m_callback->release_transfertarget(this, target);
		const int updated = set_updated_frameindex(this, frameindex, target);
		if (updated && m_frameindex_ring != nullptr && m_frameindex_ringcount > 0)
			m_frameindex_ring[frameindex % m_frameindex_ringcount] = frameindex;
		unlock_access_frameindex();
		m_callback->unlockmutex_transfertarget();
		// Callbacks and events go out after both locks are dropped. An invalid image may still
		// advance the frame index, but it does not signal a frame end.
		if (updated && !skipped)
			m_callback->on_zelowait_frameend();
		if (released)
			send(CODE_MULTILOCK_RELEASED);
	}
	delete[] block;
	return 1;
}

/*
 * Stamps on arrival.
 */

void viewgrab::stamp_filled_buffer()
{
	if (m_timestamp == nullptr || m_timestamp->get_stamptype() != timestamp::TYPE_HOST)
		return;
	/* A buffer may carry several frames: each gets a stamp, so the ring
	 * counts frames, not buffers (an emulated bundle frame has a buffer
	 * of its own). */
	const int n = is_bundle_emulated() ? 1 : get_framesperbuffer();
	/* The count of stamped frames and the ring's entries change together:
	 * a copy run that sees the count (is_reported) finds the frame's own
	 * entry, not that of the frame a ring before it. */
	const uint64_t held = m_framevalid_stamp.exchange(0);
	std::lock_guard<std::mutex> hold(m_stamplock);
	int ok;
	// A held time is used for one buffer only, as the exchange above cleared it. Seconds come from
	// the 32 bits starting at bit 20 and microseconds from the low 20 bits. Without a held time
	// the stamp is taken now.
	if (held != 0)
		ok = m_timestamp->set_stamp_hosttime((unsigned)(held >> 20 & 0xFFFFFFFFu), (unsigned)(held & 0xFFFFF),
						     n);
	else
		ok = n > 1 ? m_timestamp->set_stamp_bundled(n) : m_timestamp->set_stamp();
	if (!ok || m_ring_count <= 0)
		return;
	const int last = m_timestamp->get_last_frame();
	// Walks back from the newest frame. With n = 4, last = 9 and a ring of 8, frames 9, 8, 7 and 6
	// go to slots 1, 0, 7 and 6; the second test stops before frame numbers below zero.
	for (int i = 0; i < n && last - i >= 0; i++)
		m_ring_framestamp[(last - i) % m_ring_count] = last - i;
}

void viewgrab::hold_framevalid_stamp()
{
	if (m_timestamp == nullptr || m_timestamp->get_stamptype() != timestamp::TYPE_HOST)
		return;
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	// Bit 63 marks the value as present, so even time zero differs from the empty 0. Microseconds
	// reach 999999, which fits in 20 bits. One 64-bit value lets the time be handed over in a
	// single exchange; a later hold replaces one not yet used.
	m_framevalid_stamp = 1ull << 63 | (uint64_t)sec << 20 | (usec & 0xFFFFF);
}

/*
 * Frame-event scheme 13.
 */

int viewgrab::footer_packed_of(uint32_t word)
{
	// The mask drops the low seven bits, which carry the bit count, and bits 8 and 9. Thus 0x400C
	// is compared as 0x4000 and matches.
	const uint32_t kind = word & 0xFC80;
	return kind == 0x4000 || kind == 0x4400 || kind == 0x7000 || kind == 0x7400;
}

// Returns the start of the frame data and, in room, the bytes from there to the end of the device
// frame. When locked comes back as 1 the caller must call grab_unlockdata() after its last read;
// frames from the pointer list need no unlock.
const uint8_t *viewgrab::lock_inplace_frame(int bufferindex, int &locked, long long &room)
{
	locked = 0;
	room = 0;
	if (bufferindex < 0)
		return nullptr;
	const long long capacity = get_frame_capacity();
	if (m_frame_pointers != nullptr) {
		if (m_frame_pointercount <= 0)
			return nullptr;
		/* Frames handed to the view hold n emulated bundle frames, one
		 * capture buffer each: buffer b is bundle frame b mod n of frame
		 * b / n. */
		long long frame = bufferindex, offset = 0;
		// With n = 3, buffer 7 is bundle frame 1 of frame 2, so the pointer is one step into that
		// frame and room shrinks by the same step.
		if (is_bundle_emulated()) {
			const int n = get_framebundle_number();
			frame = bufferindex / n;
			offset = (long long)(bufferindex % n) * get_bundle_framestep();
		}
		room = capacity - offset;
		const uint8_t *base = static_cast<const uint8_t *>(m_frame_pointers[frame % m_frame_pointercount]);
		if (base == nullptr || room <= 0) {
			room = 0;
			return nullptr;
		}
		return base + offset;
	}
	if (m_buffer_framecount <= 0)
		return nullptr;
	void *data = nullptr;
	int rowbytes = 0;
	if (m_grabber->grab_lockdata(&data, &rowbytes, bufferindex % m_buffer_framecount) < 0 || data == nullptr)
		return nullptr;
	locked = 1;
	room = capacity;
	return static_cast<const uint8_t *>(data);
}

void viewgrab::on_bufferready_scheme13(int index)
{
	const bool records = m_frame_records_on && m_frame_records != nullptr && m_frame_recordcount > 0 &&
			     m_buffer_framecount > 0;
	int value = index;
	int frameindex = 0, bufferindex = 0;
	// Without records there is no key to read: the event carries the caller's index, and under a
	// parent the buffer index stands in as the frame stamp.
	if (!records) {
		if (m_partner != nullptr && get_next_frameindex(frameindex, bufferindex) && m_ring_count > 0)
			m_ring_framestamp[bufferindex % m_ring_count] = bufferindex;
		send(with_index(CODE_SCHEME13, value));
		return;
	}
	// The event value stays 0 unless the key is read from the frame below, so footer type 2 and a
	// missing next frame both send index 0.
	value = 0;
	if (get_next_frameindex(frameindex, bufferindex)) {
		const int s = bufferindex % m_buffer_framecount;
		streamtype st;
		get_cameraoutput_type(st, s);
		if (s < m_frame_recordcount) {
			VIEWGRAB_FRAMERECORD &rec = m_frame_records[s];
			// Record slots are reused as buffers wrap around, so the old contents are cleared
			// first. A type 2 footer that cannot be read then leaves zeros, whereas the other
			// branch stores -1.
			memset(&rec, 0, sizeof rec);
			rec.buffer = bufferindex;
			if (m_footer_type == 2) {
				VIEWGRAB_CAMERAFOOTER footer = {};
				const void *p = get_footer_pointer(bufferindex);
				if (p != nullptr && read_camerafooter(p, 1, footer)) {
					rec.key = footer.framestamp;
					rec.counter = footer.counter;
					rec.extra = footer.extra;
				}
			} else {
				int locked = 0;
				long long room = 0;
				const uint8_t *frame = lock_inplace_frame(bufferindex, locked, room);
				int key = -1;
				/* The index sits at the footer position of the frame:
				 * never read past the frame the device holds. */
				if (frame != nullptr && m_footer_position >= 0 &&
				    m_footer_position + IIDCFOOTER_BYTES <= room)
					key = get_footer1394_index(frame, m_footer_position,
								   st.get_input_bitperchannel(),
								   footer_packed_of((uint32_t)st.value));
				// Unlocking waits until the key has been read, because the pointer is only held
				// for as long as the lock.
				if (locked)
					m_grabber->grab_unlockdata();
				rec.key = key;
				if (m_partner != nullptr && m_ring_count > 0)
					m_ring_framestamp[bufferindex % m_ring_count] = key;
				value = key;
			}
		}
	}
	send(with_index(CODE_SCHEME13, value));
}

/*
 * Camera footers of frames written in place.
 */

int viewgrab::support_footer_in_padding_data(int frameindex, int bufferindex)
{
	// Returns 0 when there is no record slot for this buffer. Once the slot is filled the result
	// is 1, even if the footer itself could not be read.
	if (m_frame_records == nullptr || m_buffer_framecount <= 0 || bufferindex < 0)
		return 0;
	const int s = bufferindex % m_buffer_framecount;
	if (s >= m_frame_recordcount)
		return 0;
	streamtype st;
	get_cameraoutput_type(st, s);
	int locked = 0;
	long long capacity = 0;
	const uint8_t *frame = lock_inplace_frame(bufferindex, locked, capacity);
	VIEWGRAB_FRAMERECORD &rec = m_frame_records[s];
	memset(&rec, 0, sizeof rec);
	rec.buffer = bufferindex;
	if (m_footer_type == 1 || m_footer_type == 2) {
		VIEWGRAB_CAMERAFOOTER footer = {};
		// The whole 16-byte footer has to lie inside the room: with 4096 bytes, position 4080 is
		// the last one accepted. Otherwise the footer stays zero, and those zeros go into the
		// record.
		if (frame != nullptr && m_footer_position >= 0 && m_footer_position + CAMERAFOOTER_BYTES <= capacity)
			read_camerafooter(frame + m_footer_position, m_footer_type == 2, footer);
		rec.key = footer.framestamp;
		rec.counter = footer.counter;
		rec.extra = footer.extra;
		if (m_footer_type == 1) {
			m_timestamp->set_stamp_from_usec_counter(footer.counter);
			if (m_ring_count > 0 && frameindex >= 0) {
				m_ring_framestamp[frameindex % m_ring_count] = footer.framestamp;
				m_ring_word2[frameindex % m_ring_count] = footer.extra;
			}
		}
	} else {
		rec.key = -1;
		if (frame != nullptr && m_footer_position >= 0 && m_footer_position + IIDCFOOTER_BYTES <= capacity)
			rec.key = get_footer1394_index(frame, m_footer_position, st.get_input_bitperchannel(),
						       footer_packed_of((uint32_t)st.value));
	}
	if (locked)
		m_grabber->grab_unlockdata();
	return 1;
}

void viewgrab::store_inplace_zelofooter(int frameindex, int bufferindex, int &skipped)
{
	skipped = 0;
	if (m_frameset == nullptr || m_frameset->get_framecount() <= 0 || frameindex < 0)
		return;
	const long long capacity = m_frameset->get_framebytes();
	// The footer normally follows the packed image; for QVT output the size in the header replaces
	// this offset unless it is 0.
	long long offset = get_packed_framebytes();
	const int n = get_framesperbuffer();
	if (is_cameraoutput_qvtformat()) {
		int locked = 0;
		long long room = 0;
		const uint8_t *frame = lock_inplace_frame(bufferindex, locked, room);
		uint32_t total = 0;
		int bad = frame == nullptr || room < QVTI_HEADER_BYTES;
		if (!bad) {
			memcpy(&total, frame + QVTI_TOTALSIZE_OFFSET, sizeof(total));
			bad = check_qvtformat_errorstatus(frame, 0) < 0;
		}
		if (locked)
			m_grabber->grab_unlockdata();
		if (bad) {
			send(CODE_INVALIDIMAGE);
			skipped = 1;
			return;
		}
		if (total != 0)
			offset = total;
	}
	if (is_bundle_emulated()) {
		/* Each emulated bundle frame carries its own footer behind it. */
		for (int i = 0; i < n; i++) {
			// With an offset of 900 and a step of 1000 the footers go to 900, 1900 and 2900. The
			// loop stops at the first position beyond the device frame, as later ones lie further
			// still.
			const long long at = offset + (long long)i * get_bundle_framestep();
			if (at > capacity)
				break;
			store_zelofooter(frameindex, (int)at, i);
		}
		return;
	}
	if (offset > capacity) {
		/* A size from the camera's header that does not fit the device
		 * frame makes the frame invalid; no footer is written. */
		if (is_cameraoutput_qvtformat()) {
			send(CODE_INVALIDIMAGE);
			skipped = 1;
		}
		return;
	}
	store_zelofooter(frameindex, (int)offset);
}

/*
 * Attach steps that configure the processing and the data reduction.
 */

void viewgrab::setup_imageprocess_on_attach(const streamtype &st, const GRABAREA &main_area)
{
	const uint32_t word = (uint32_t)st.value;
	const int bits = (int)(word & 0x7F);
	int pixeltype = 0;
	getvalue_pixeltype(pixeltype, 1);
	// Both tables map 0..4095, the full 12-bit range, onto itself, so only the flags differ by
	// pixel type. The grabber gets its table even when there is no image processing.
	if ((word & 0xFC80) == 0x3000 && bits == 12 && is_support_pixeltype_packedmono12()) {
		const uint32_t flags = m_packedmono12_pixeltype == 5 ? 0xA000000Fu : 0x9000000Fu;
		if (m_imageprocess != nullptr) {
			COPYLUTPARAM lut = { (int32_t)flags, 0, 4095, 0, 4095 };
			m_imageprocess->set_lutparam(lut);
		}
		GRAB_LUTPARAM grablut = { (int32_t)flags, 0, 4095, 0, 4095 };
		m_grabber->set_lutparam(grablut);
	}
	if (m_imageprocess != nullptr) {
		/* Width and height are what the processing reads; the other words
		 * carry bytes per sample, line bytes and the header to skip. */
		IMAGEPROCESS_IMAGEFORMAT format = {};
		format.size = sizeof format;
		// Bits rounded up to whole bytes: 12 bits give (1 + 1) - 0 = 2, and 8 bits give (1 + 1) -
		// 1 = 1.
		format.reserved1 = ((bits >> 3) + 1) - ((bits & 7) == 0 ? 1 : 0);
		format.width = main_area.width;
		format.height = main_area.height;
		format.reserved2 = stream_linebytes(st, main_area.width);
		format.reserved3 = is_cameraoutput_qvtformat() ? 16 : 0;
		format.pixelkind = pixeltype;
		m_imageprocess->set_imageformat(format);
	}
}

int viewgrab::send_datareduction_zelometa()
{
	double v = 0;
	// Either mode being readable is enough to send the record; with neither, nothing is sent and
	// the result is 0.
	if (!read_property(ZELO_IDPROP_COMPRESSIONMODE, v) && !read_property(ZELO_IDPROP_EXTRACTIONMODE, v))
		return 0;
	// Layout: pixel type at byte 0, view count at 2, first rectangle at 8, second at 16, each
	// rectangle as left, top, width and height in 16 bits. Bytes not filled stay zero, including
	// the second rectangle for a single view.
	uint8_t record[24] = {};
	const uint16_t pixeltype = (uint16_t)read_property_int(ZELO_IDPROP_IMAGEPIXELTYPE, 0);
	memcpy(record, &pixeltype, 2);
	double views = 1;
	if (!read_property(ZELO_IDPROP_NUMBEROFVIEW, views) || views < 1)
		views = 1;
	record[2] = (uint8_t)(views > 255 ? 255 : (int)views);
	const uint16_t rect[4] = { (uint16_t)m_copy_left, (uint16_t)m_copy_top, (uint16_t)m_copy_width,
				   (uint16_t)m_copy_height };
	memcpy(record + 8, rect, sizeof rect);
	if (record[2] >= 2) {
		int offset = 0;
		// If no offset is known, the second view is taken to start halfway down: a copy height of
		// 480 moves its top by 240.
		if (!get_view2voffset_on_extraction(offset))
			offset = m_copy_height / 2;
		uint16_t second[4] = { rect[0], (uint16_t)(rect[1] + offset), rect[2], rect[3] };
		memcpy(record + 16, second, sizeof second);
	}
	return set_datareduction_zelometa(record, (int)sizeof record);
}

int viewgrab::alloc_onecamera_multiview(GRABAREAUNIT &unit, GRABAREA &main_area, const GRABAREA &copy_area,
				      const streamtype &st, int framecount)
{
	GRABAREA areas[2] = { copy_area, copy_area };
	get_copyrect_eachview(unit, main_area, areas);
	int grow = copy_area.height;
	const int n = get_framebundle_number();
	// In a bundle stream the copy height covers all frames, so the growth is based on one frame. A
	// height of 4000 with 4 frames gives 1000, and the second area grows by 500.
	if (n > 1 && stream_is_bundle(st))
		grow /= n;
	areas[1].height += grow / 2;
	return m_grabber->allocbuffer(main_area, areas, 2, framecount, this);
}
