/*
 * Device object: frame access. Locks hand out a frame of the module's ring
 * (or a copy of it in the calling thread's scratch buffer); copies write a
 * rectangle into the caller's memory. Every access holds the frame-access
 * mutex, so it is serialised with freeing and releasing the buffers.
 */
#include "zeloview.h"

#include <string.h>

#include "bitmapbuffer.h"
#include "deverr.h"
#include "framebuffer.h"
#include "viewbase.h"
#include "zeloview_scratch.h"

#include "dbglog.h"

namespace {

// Property ids read through get_propertyvalue; lockdata and lockbits choose among the row byte ids
// by buffer state and bundle mode.
enum {
	PROP_NUMBEROFVIEW = 0x004201C0,
	PROP_FRAMEBUNDLE_MODE = 0x00421010,
	PROP_FRAMEBUNDLE_ROWBYTES = 0x00421030,
	PROP_FRAMEBUNDLE_STEPBYTES = 0x00421040,
	PROP_BUFFER_ROWBYTES = 0x00420330,
	PROP_FRAME_ROWBYTES = 0x00420530,
	PROP_IMAGE_ROWBYTES = 0x00420230,
};

// OPTION_VIEW and OPTION_PROC are fields of several bits, the others single flags. OPTION_DEBUG is
// the sign bit, so test it with != 0 and not with > 0.
enum : int32_t {
	OPTION_VIEW = 0x00F00000,
	OPTION_PROC = 0x00000FF0,
	OPTION_DISTORTION = 0x20,
	OPTION_CAMERASTAMP = 0x1000,
	OPTION_ENCODED = 0x10000000,
	OPTION_DEBUG = (int32_t)0x80000000,
};

// get_replace_marker hands out the address of this table with const cast away, so callers must
// treat it as read-only.
const unsigned char overrun_marker[8] = { 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF };

} // namespace

/* The first bytes of a frame handed out, for the module's debug log when it is on. */
void zeloview::debug_record(const void *frame, int rowbytes)
{
	if (frame == nullptr || rowbytes <= 0)
		return;
	// At most 16 bytes are logged, and fewer for a shorter row: a row of 12 bytes logs 12.
	debuglog_binary(frame, rowbytes < 16 ? rowbytes : 16, 0);
}

/*
 * Common steps 3 to 7: the slot of a frame index, a frame still in the
 * device buffer, and the lock that keeps the frame out of the ring.
 */
int zeloview::frame_common(int32_t &index, void *&frame, int &slot)
{
	// This test also keeps the modulo operations below from dividing by zero.
	if (m_framecount == 0)
		return deverr::NOTREADY;
	// t is a running frame number that is not wrapped to the ring, and a negative value means no
	// frame has arrived. With 4 frames and t = 10, an index of -1 becomes 10 % 4 = 2.
	int t = m_view->get_updated_frameindex(1);
	if (index == -1) {
		if (t < 0)
			return deverr::BUSY;
		index = t % m_framecount;
	} else {
		/* An index outside the ring never arrives: say so rather than "busy". */
		if (index < 0 || index >= m_framecount)
			return deverr::INVALIDFRAMEINDEX;
		// This matters during the first lap: with t = 1, index 3 has not been filled yet. Later t
		// is at least m_framecount, so every index in range passes.
		if (t < 0 || t < index)
			return deverr::BUSY;
	}
	int allocated = m_allocatedframes > 0 ? m_allocatedframes : m_framecount;
	if (m_bufferstate == BUFSTATE_ALLOC_DIRECT_COPY || m_bufferstate == BUFSTATE_ALLOC_DIRECT) {
		// The number of allocated buffers can differ from the ring's frame count, so the index is
		// first turned back into a running frame number. With 4 frames, 6 buffers, t = 10 and
		// index 1, back is (4 + 2 - 1) % 4 = 1, the frame is number 9 and its slot is 9 % 6 = 3.
		int back = (m_framecount + t % m_framecount - index) % m_framecount;
		slot = ((t - back) % allocated + allocated) % allocated;
	} else {
		slot = index % allocated;
	}
	BUFFERSTATUS status = 0;
	// The top four bits of the status hold the state compared here; the unsigned cast keeps a set
	// sign bit from smearing into the shift. A failed status read is not an error and the lock
	// goes ahead.
	if (m_frameset->get_buffer_status(slot, status) >= 0 && ((uint32_t)status >> 28) == 2)
		return deverr::DELAYEDFRAME;
	/* The frame held by the previous lock goes back to the ring. */
	if (m_lockedframe != nullptr) {
		// The old lock is dropped after every check above has passed, so a call that ends in BUSY
		// or DELAYEDFRAME leaves the previously locked frame held.
		m_frameset->unlock();
		m_lockedframe = nullptr;
		m_lockedslot = -1;
	}
	// If this fails, no frame is held any more: the previous lock is already gone and
	// m_lockedframe stays null.
	frame = m_frameset->lock(slot);
	if (frame == nullptr)
		return deverr::NOTREADY;
	m_lockedframe = frame;
	m_lockedslot = slot;
	return 1;
}

void *zeloview::scratch_pointer()
{
	return m_scratch->getpointer();
}

// Writes the saved bytes back over the marker positions in a copy of the frame. A null copy is
// accepted because the callers test the pointer after this call.
void zeloview::restore_markers(void *copy, int slot)
{
	if (copy == nullptr)
		return;
	int unit = m_frameset->get_replace_dataunit();
	if (unit <= 0)
		return;
	int offset = 0;
	void *saved = m_frameset->get_replaced_data(slot, &offset);
	if (saved == nullptr)
		return;
	/* A marker list saved the first marker's unit at every marker, one
	 * after another (the frame set checked each place lies in the frame). */
	int count = 0;
	const MARKERINFO *markers = m_frameset->get_replace_markers(count);
	if (markers != nullptr) {
		// The saved units lie packed while the markers are spread over the frame: with a unit of
		// 8, marker 2 takes its bytes from saved + 16.
		for (int k = 0; k < count; k++)
			memcpy((char *)copy + markers[k].offset, (char *)saved + (size_t)k * unit, (size_t)unit);
		return;
	}
	memcpy((char *)copy + m_frameset->get_replace_dataoffset(), saved, (size_t)unit);
}

// Chooses between marker list and single marker as restore_markers does, but passes the frame and
// the saved bytes to the view, which builds the target from both.
int zeloview::marker_copy(void *target, void *frame, int slot, int index)
{
	void *saved = m_frameset->get_replaced_data(slot, nullptr);
	int count = 0;
	const MARKERINFO *markers = m_frameset->get_replace_markers(count);
	if (markers != nullptr)
		return m_view->copy_lockdata(target, frame, saved, markers, count, index);
	return m_view->copy_lockdata(target, frame, saved, m_frameset->get_replace_dataoffset(),
				     m_frameset->get_replace_dataunit(), index);
}

int zeloview::get_replace_marker(int index, void **marker, void **saved)
{
	// A ring without frames is refused here, before index is wrapped by m_framecount below; with 4
	// frames, index 5 reads the saved data of slot 1.
	if (m_frameset->get_replace_dataunit() <= 0 || m_framecount <= 0)
		return deverr::NOTSUPPORT;
	*marker = (void *)overrun_marker;
	*saved = m_frameset->get_replaced_data(index % m_framecount, nullptr);
	return 1;
}

/* buf_lockframe steps 2 to 4: option additions and their checks. */
int zeloview::lock_prepare(ZELOBUF_FRAME &rec, int &view, int &proc, bool &encoded)
{
	// These bits are added to the caller's own record and stay set after the call, unlike iFrame,
	// which is put back.
	if (m_view->m_cameracode == 138 && (m_view->m_cameraspec & 0x80))
		rec.option |= OPTION_DISTORTION;
	if (m_view->m_camerastamp != 0)
		rec.option |= OPTION_CAMERASTAMP;
	view = rec.option & OPTION_VIEW;
	if (view != 0) {
		double views = 0;
		// View n is stored as n * 0x100000. With two views the limit is 0x200000, so view 2 passes
		// and view 3 gives INVALIDVIEW. If the property cannot be read, the limit stays at one
		// view.
		int64_t limit = 0x100000;
		if (get_propertyvalue(1, PROP_NUMBEROFVIEW, views, 0) >= 0)
			limit = (int64_t)views * 0x100000;
		if (view > limit)
			return deverr::INVALIDVIEW;
	}
	proc = rec.option & OPTION_PROC;
	if (proc != 0 && !m_view->is_enable_bufproctype(proc))
		return deverr::INVALIDMEMBER_3;
	encoded = (rec.option & OPTION_ENCODED) != 0;
	// Encoded data can be asked for only while the camera output is in the qvt format; otherwise
	// the request is refused before any frame is locked.
	if (encoded && !m_view->is_cameraoutput_qvtformat())
		return deverr::INVALIDMEMBER_3;
	return 1;
}

// Resolves the frame index to a slot, picks the memory to hand out (the ring frame itself or this
// thread's scratch copy), and lets the view's buf_lockframe complete the record for that memory.
int zeloview::buf_lockframe(ZELOBUF_FRAME &rec)
{
	if (m_frameaccessmutex == nullptr)
		return deverr::NOTREADY;
	std::lock_guard<std::mutex> lock(*m_frameaccessmutex);
	/* The frame's geometry, pixel type and view layout come from the
	 * properties a write on another thread changes. */
	modelhold model(*this);
	if (m_bufferstate == BUFSTATE_NONE || is_attached())
		return deverr::NOTREADY;
	int view = 0, proc = 0;
	bool encoded = false;
	int r = lock_prepare(rec, view, proc, encoded);
	if (r < 0)
		return r;
	// The caller's index is put back on the way out, so a record holding -1 still asks for the
	// newest frame when it is used again.
	const int32_t caller = rec.iFrame;
	bool debug = (rec.option & OPTION_DEBUG) != 0;

	// This state bypasses the ring: the view supplies the pointer, and neither frame_common nor
	// the scratch buffer is used.
	if (m_bufferstate == BUFSTATE_PRIMARY) {
		void *p = nullptr;
		int rowbytes = 0;
		r = m_view->primary_lockdata(&p, &rowbytes, rec.iFrame);
		if (r < 0)
			return r;
		r = m_view->buf_lockframe(p, rec);
		rec.iFrame = caller;
		return r;
	}

	int32_t index = rec.iFrame;
	void *f = nullptr;
	int slot = 0;
	r = frame_common(index, f, slot);
	if (r < 0) {
		rec.iFrame = caller;
		return r;
	}
	rec.iFrame = index;
	bool qvt = m_view->is_cameraoutput_qvtformat() != 0;
	bool markers = m_view->is_prepared_replace_marker() != 0;
	void *result = nullptr;
	void *scratch = nullptr;

	// Processing and qvt conversion need the real bytes under the markers, so these are first
	// restored in the frame set's copy, and the scratch buffer receives the output. With
	// BUFSTATE_ALLOC_DIRECT there is no such copy step: result stays null and the call ends in
	// UNREACH.
	if ((proc != 0 || qvt) && markers) {
		if (m_bufferstate != BUFSTATE_ALLOC_DIRECT) {
			void *copy = m_frameset->get_copybuf_lockeddata();
			restore_markers(copy, slot);
			scratch = scratch_pointer();
			if (copy != nullptr && scratch != nullptr) {
				if (encoded) {
					int e = m_view->check_qvtformat_errorstatus(copy, 1);
					// A bad error status stops the encoded copy, unless the debug option asks for
					// the data anyway.
					if (e >= 0 || debug)
						r = m_view->copy_lockdata_encodeddata(scratch, copy);
					else
						r = e;
				} else if (proc != 0) {
					r = m_view->copy_lockdata_proc(scratch, copy, index, proc);
				} else {
					r = m_view->copy_lockdata(scratch, copy, index);
				}
				result = scratch;
			}
		}
	} else if (m_bufferstate == BUFSTATE_ALLOC_DIRECT_COPY) {
		// Markers come first here because the branch above has already taken every marker case
		// with processing or qvt output. A single view is cut out only for a one-camera multiview
		// setup with frame bundling on.
		scratch = scratch_pointer();
		if (markers)
			r = marker_copy(scratch, f, slot, index);
		else if (encoded) {
			int e = m_view->check_qvtformat_errorstatus(f, 1);
			r = (e >= 0 || debug) ? m_view->copy_lockdata_encodeddata(scratch, f) : e;
		} else if (proc != 0)
			r = m_view->copy_lockdata_proc(scratch, f, index, proc);
		else if (view != 0 && m_view->is_onecamera_multiview_mode() && m_view->is_framebundlemode_on())
			r = m_view->copy_lockdata_multiview_single(scratch, f, view);
		else
			r = m_view->copy_lockdata(scratch, f, index);
		result = scratch;
	} else if (m_bufferstate == BUFSTATE_ALLOC_DIRECT) {
		// No copy is made in this state; the pointer just skips the dummy bytes ahead of the
		// image, so 64 dummy bytes give f + 64.
		int dummy = 0;
		m_view->get_topdummy_datasize(dummy);
		result = (char *)f + dummy;
	} else if (qvt) {
		if (!encoded) {
			scratch = scratch_pointer();
			m_view->copy_lockdata(scratch, f, index);
			result = scratch;
		} else {
			// Encoded output needs no conversion, so the ring frame itself is handed out once its
			// status is accepted.
			int e = m_view->check_qvtformat_errorstatus(f, 1);
			if (e >= 0 || debug)
				result = f;
			else
				r = e;
		}
	} else if (m_view->is_delayed_unpack_12bitpack()) {
		scratch = scratch_pointer();
		r = m_view->copy_lockdata(scratch, f, index);
		result = scratch;
	} else if (markers) {
		scratch = scratch_pointer();
		r = marker_copy(scratch, f, slot, index);
		result = scratch;
	} else if (proc != 0) {
		scratch = scratch_pointer();
		r = m_view->copy_lockdata_proc(scratch, f, index, proc);
		result = scratch;
	} else {
		// The caller gets the ring memory directly. It stays locked through m_lockedframe until a
		// later frame_common call replaces it or lockbits releases it.
		result = f;
	}

	if (r < 0) {
		rec.iFrame = caller;
		return r;
	}
	if (result == nullptr) {
		rec.iFrame = caller;
		return deverr::UNREACH;
	}
	r = m_view->buf_lockframe(result, rec);
	if (r >= 0)
		debug_record(result, rec.rowbytes);
	rec.iFrame = caller;
	return r;
}

// Follows the same steps as buf_lockframe, but the output goes straight into rec.buf, so the
// thread's scratch buffer is not used.
int zeloview::buf_copyframe(ZELOBUF_FRAME &rec)
{
	if (m_frameaccessmutex == nullptr)
		return deverr::NOTREADY;
	std::lock_guard<std::mutex> lock(*m_frameaccessmutex);
	modelhold model(*this);
	// Only a zero rowbytes is refused here; a negative one passes on to the view.
	if (rec.width < 1 || rec.height < 1 || rec.left < 0 || rec.top < 0 || rec.rowbytes == 0 ||
	    rec.buf == nullptr)
		return deverr::INVALIDPARAM;
	if (m_bufferstate == BUFSTATE_NONE || is_attached())
		return deverr::NOTREADY;
	int view = 0, proc = 0;
	bool encoded = false;
	int r = lock_prepare(rec, view, proc, encoded);
	if (r < 0)
		return r;
	const int32_t caller = rec.iFrame;
	bool debug = (rec.option & OPTION_DEBUG) != 0;

	if (m_bufferstate == BUFSTATE_PRIMARY) {
		void *p = nullptr;
		int rowbytes = 0;
		r = m_view->primary_lockdata(&p, &rowbytes, rec.iFrame);
		if (r < 0)
			return r;
		r = m_view->buf_copyframe(p, rec);
		rec.iFrame = caller;
		return r;
	}

	int32_t index = rec.iFrame;
	void *f = nullptr;
	int slot = 0;
	r = frame_common(index, f, slot);
	if (r < 0) {
		rec.iFrame = caller;
		return r;
	}
	rec.iFrame = index;
	bool qvt = m_view->is_cameraoutput_qvtformat() != 0;
	bool markers = m_view->is_prepared_replace_marker() != 0;

	if ((proc != 0 || qvt) && markers) {
		if (m_bufferstate == BUFSTATE_ALLOC_DIRECT) {
			r = 1;
		} else {
			void *c = m_frameset->get_copybuf_lockeddata();
			restore_markers(c, slot);
			if (c == nullptr) {
				r = deverr::UNREACH;
			} else if (encoded) {
				int e = m_view->check_qvtformat_errorstatus(c, 1);
				// The encoded copy is not given the rectangle. After it, the view's buf_lockframe
				// runs on the caller's buffer to complete the record.
				r = (e >= 0 || debug) ? m_view->copy_lockdata_encodeddata(rec.buf, c) : e;
				if (r >= 0)
					r = m_view->buf_lockframe(rec.buf, rec);
			} else {
				r = m_view->buf_copyframe(c, rec);
			}
		}
	} else if (m_bufferstate == BUFSTATE_ALLOC_DIRECT) {
		int dummy = 0;
		m_view->get_topdummy_datasize(dummy);
		r = m_view->buf_copyframe((char *)f + dummy, rec);
	} else if (encoded) {
		int e = m_view->check_qvtformat_errorstatus(f, 1);
		r = (e >= 0 || debug) ? m_view->copy_lockdata_encodeddata(rec.buf, f) : e;
		if (r >= 0)
			r = m_view->buf_lockframe(rec.buf, rec);
	} else if (markers) {
		void *saved = m_frameset->get_replaced_data(slot, nullptr);
		int count = 0;
		const MARKERINFO *list = m_frameset->get_replace_markers(count);
		if (list != nullptr)
			r = m_view->buf_copyframe(f, saved, list, count, rec);
		else
			r = m_view->buf_copyframe(f, saved, m_frameset->get_replace_dataoffset(),
						  m_frameset->get_replace_dataunit(), rec);
	} else {
		r = m_view->buf_copyframe(f, rec);
	}
	if (r >= 0)
		debug_record(rec.buf, rec.rowbytes);
	rec.iFrame = caller;
	return r;
}

// Works like buf_lockframe without options: no view, processing or encoded choice. On failure
// *pointer is left unwritten in the ring states.
int zeloview::lockdata(void **pointer, int32_t *rowbytes, int index)
{
	if (pointer == nullptr)
		return deverr::INVALIDPARAM;
	if (m_frameaccessmutex == nullptr)
		return deverr::NOTREADY;
	std::lock_guard<std::mutex> lock(*m_frameaccessmutex);
	modelhold model(*this);
	if (m_bufferstate == BUFSTATE_NONE || is_attached())
		return deverr::NOTREADY;
	if (m_bufferstate == BUFSTATE_PRIMARY) {
		// A local receives the row bytes because the caller may pass null for rowbytes.
		int rb = 0;
		int r = m_view->primary_lockdata(pointer, &rb, index);
		if (r >= 0 && rowbytes != nullptr)
			*rowbytes = rb;
		return r;
	}
	int32_t i = index;
	void *f = nullptr;
	int slot = 0;
	int r = frame_common(i, f, slot);
	if (r < 0)
		return r;
	bool qvt = m_view->is_cameraoutput_qvtformat() != 0;
	bool markers = m_view->is_prepared_replace_marker() != 0;
	bool unpack = m_view->is_delayed_unpack_12bitpack() != 0;
	void *result = nullptr;
	if (qvt && markers) {
		void *copy = m_frameset->get_copybuf_lockeddata();
		restore_markers(copy, slot);
		result = scratch_pointer();
		r = copy != nullptr ? m_view->copy_lockdata(result, copy, i) : deverr::UNREACH;
	} else if (m_bufferstate == BUFSTATE_ALLOC_DIRECT_COPY) {
		result = scratch_pointer();
		if (m_frameset->get_replace_dataunit() > 0)
			r = marker_copy(result, f, slot, i);
		else
			r = m_view->copy_lockdata(result, f, i);
	} else if (m_bufferstate == BUFSTATE_ALLOC_DIRECT) {
		int dummy = 0;
		m_view->get_topdummy_datasize(dummy);
		result = (char *)f + dummy;
	} else if (!qvt && !unpack) {
		if (markers) {
			result = scratch_pointer();
			r = marker_copy(result, f, slot, i);
		} else {
			result = f;
		}
	} else {
		result = scratch_pointer();
		r = m_view->copy_lockdata(result, f, i);
	}
	if (r < 0)
		return r;
	if (rowbytes != nullptr) {
		double mode = 0, rb = 0;
		int id = PROP_FRAME_ROWBYTES;
		// The row size must match the memory handed out: the bundle step when the bundle mode
		// reads 2, the raw buffer's rows for direct frames, and the frame's rows otherwise.
		if (get_propertyvalue(1, PROP_FRAMEBUNDLE_MODE, mode, 0) >= 0 && mode == 2.0)
			id = PROP_FRAMEBUNDLE_STEPBYTES;
		else if (m_bufferstate == BUFSTATE_ALLOC_DIRECT)
			id = PROP_BUFFER_ROWBYTES;
		r = get_propertyvalue(1, id, rb, 0);
		if (r < 0)
			return r;
		*rowbytes = (int32_t)rb;
		debug_record(result, *rowbytes);
	}
	*pointer = result;
	return 1;
}

// Converts the frame into the module's bitmap and hands out the bitmap's memory, so unlike
// lockdata it does not keep the ring frame locked.
int zeloview::lockbits(char **pointer, int32_t *rowbytes, int index)
{
	if (pointer == nullptr)
		return deverr::INVALIDPARAM;
	if (m_frameaccessmutex == nullptr)
		return deverr::NOTREADY;
	std::lock_guard<std::mutex> lock(*m_frameaccessmutex);
	modelhold model(*this);
	if (m_bufferstate == BUFSTATE_NONE || is_attached())
		return deverr::NOTREADY;
	if (m_bufferstate == BUFSTATE_PRIMARY) {
		int rb = 0;
		int r = m_view->primary_lockbits(pointer, &rb, index);
		if (r >= 0 && rowbytes != nullptr)
			*rowbytes = rb;
		return r;
	}
	int32_t i = index;
	void *f = nullptr;
	int slot = 0;
	int r = frame_common(i, f, slot);
	// With frames in the ring, NOTREADY can only mean that the frame set refused the lock, and
	// that is reported as INVALIDPARAM. An empty ring still gives NOTREADY.
	if (r == deverr::NOTREADY && m_framecount > 0)
		return deverr::INVALIDPARAM;
	if (r < 0)
		return r;
	unsigned char *bits = (unsigned char *)m_bitmap->lock();
	if (bits == nullptr) {
		// frame_common has already locked the frame, so this early exit must release it and clear
		// both fields together.
		m_frameset->unlock();
		m_lockedframe = nullptr;
		m_lockedslot = -1;
		return deverr::NOMEMORY;
	}
	if (m_bufferstate == BUFSTATE_ALLOC_DIRECT_COPY || m_bufferstate == BUFSTATE_ALLOC_DIRECT) {
		/* Raw frames: the view converts them with its processing and
		 * puts the bytes under the marker back. */
		void *saved = m_frameset->get_replaced_data(slot, nullptr);
		int offset = m_frameset->get_replace_dataoffset();
		int unit = m_frameset->get_replace_dataunit();
		r = m_view->copy_bitmap(bits, m_bitmap->get_rowbytes(), m_bitmap->get_dibitssize(), f, saved, offset,
					unit);
	} else {
		/* Frames in the output layout: rows of the image (or of the
		 * bundle) become bitmap rows. */
		double srcrowbytes = 0;
		const int id = m_view->is_framebundlemode_on() ? PROP_FRAMEBUNDLE_ROWBYTES : PROP_IMAGE_ROWBYTES;
		r = get_propertyvalue(1, id, srcrowbytes, 0);
		if (r >= 0)
			r = m_view->copy_bitmap(bits, m_bitmap->get_rowbytes(), m_bitmap->get_dibitssize(), f,
						(int)srcrowbytes);
	}
	*pointer = (char *)bits;
	if (rowbytes != nullptr)
		*rowbytes = m_bitmap->get_rowbytes();
	m_bitmap->unlock();
	// The conversion is done, so the frame returns to the ring now, whether or not copy_bitmap
	// succeeded.
	m_frameset->unlock();
	m_lockedframe = nullptr;
	m_lockedslot = -1;
	return r;
}

// Outside the primary state this releases nothing: the frame from lockdata stays held until the
// next lock takes its place.
int zeloview::unlockdata()
{
	if (m_bufferstate == BUFSTATE_PRIMARY)
		return m_view->primary_unlockdata();
	return 1;
}

int zeloview::unlockbits()
{
	if (m_bufferstate == BUFSTATE_PRIMARY)
		return m_view->primary_unlockbits();
	return 1;
}

int zeloview::buf_getmetadata(ZELO_METADATAHDR &hdr)
{
	// Each supported kind needs a minimum header size before the view fills it in: 48 bytes for
	// the timestamp and 40 for the frame stamp.
	switch (hdr.iKind) {
	case 0x10000:
		if (hdr.size <= 47)
			return deverr::INVALIDPARAM;
		return m_view->bufget_timestamp(&hdr);
	case 0x20000:
		if (hdr.size <= 39)
			return deverr::INVALIDPARAM;
		return m_view->bufget_framestamp(&hdr);
	case 1:
	case 2:
		return deverr::INVALIDPARAM;
	default:
		return deverr::UNKNOWNPARAMID;
	}
}
