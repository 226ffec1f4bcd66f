/*
 * Recording hooks of the view base: the margin that decides whether a frame
 * wanted by a recording session is still in the ring, the extra bytes that
 * files, sessions and frames carry in a recording, and which cameras can
 * record at all.
 */
#include "viewbase.h"

#include <string.h>

#include "property.h"
#include "zeloerr.h"
#include "zelorec.h"

namespace {

/* Record sizes of a recording file, before alignment. */
const int32_t recsizes[] = { 112, 144, 88, 104, 32, 16, 24, 56, 56, 32, 248, 32, 0 };

/* Size of the buffer-processing record a session carries. */
const int32_t BUFPROC_RECORDBYTES = 216;

enum {
	SLOT_COMPRESSIONMODE = 4161,
	SLOT_EXTRACTIONMODE = 4162,
	SLOT_FRAMEBUNDLE_NUMBER = 4188,
	SLOT_IMAGE_ROWBYTES = 4198,
	SLOT_NUMBEROFVIEW = 6686,
};

/* Models whose sessions cannot be recorded. */
const char *const norecording_models[] = { "K5006-", "K77262-", nullptr };

// Rounds up to the next multiple: 112 bytes at an alignment of 64 become 175 / 64 * 64 = 128. A
// zero or negative alignment means no padding, which also keeps the modulo from dividing by zero.
int32_t align_up(int32_t bytes, int32_t alignment)
{
	if (alignment <= 0 || bytes % alignment == 0)
		return bytes;
	return (bytes + alignment - 1) / alignment * alignment;
}

} // namespace

int viewbase::is_enable_recording_alignment()
{
	return 0;
}

void viewbase::reset_recording_margin()
{
	std::lock_guard<std::mutex> lock(m_recmarginlock);
	m_recmargin = 1;
	m_reclastdistance = 0;
}

// Returns 1 when the frame is closer than the ring size less the margin, and resets the margin;
// otherwise returns 0 and widens it for the next check. With 8 frames and margin 1, distance 6
// passes. Distance 7 fails and sets the margin to 2, so the next frame must be at distance 5 or
// less.
int viewbase::check_recording_margin(int frames, int distance)
{
	std::lock_guard<std::mutex> lock(m_recmarginlock);
	if (distance < frames - m_recmargin) {
		m_recmargin = 1;
		m_reclastdistance = 0;
		return 1;
	}
	// The writer fell behind: keep a wider distance from the newest frame
	// next time, growing with how fast the gap widens.
	if (distance >= m_reclastdistance) {
		// A zero last distance marks the first miss since a reset, so there is no growth to
		// measure yet and the margin widens by one. A later miss at 9 after one at 7 adds 2.
		if (m_reclastdistance != 0 && m_reclastdistance != distance)
			m_recmargin += distance - m_reclastdistance;
		else
			m_recmargin += 1;
		m_reclastdistance = distance;
	}
	// The cap stops repeated misses from using up the ring: with 8 frames the margin ends at 4, so
	// distances 0 to 3 still pass.
	if (m_recmargin > frames / 2)
		m_recmargin = frames / 2;
	return 0;
}

// Word 12 yields the alignment itself, not a record size; the zero closing the table is never
// read. Words outside 0 to 12 yield 0.
int viewbase::get_recording_sizeword(int word) const
{
	if (word < 0 || word > 12)
		return 0;
	if (word == 12)
		return m_recalignment;
	return align_up(recsizes[word], m_recalignment);
}

int viewbase::get_file_appended_datasize() const
{
	return get_recording_sizeword(1) + get_recording_sizeword(0);
}

// At an alignment of 8 the fixed records come to 800 bytes. The optional parts are added unpadded,
// apart from the buffer-processing record: 3 recprops add 12 * 3 + 20 = 56 bytes, and each view
// beyond the first adds 88.
int viewbase::get_session_appended_datasize(int bufproc, int recprops, int rectbytes, int views) const
{
	int bytes = 0;
	for (int w = 1; w <= 8; w++)
		bytes += get_recording_sizeword(w);
	bytes += get_recording_sizeword(10) + get_recording_sizeword(11);
	if (recprops > 0)
		bytes += 12 * recprops + 20;
	if (rectbytes > 0)
		bytes += rectbytes + 16;
	if (bufproc & 0x10)
		bytes += align_up(BUFPROC_RECORDBYTES, m_recalignment);
	if (views >= 2)
		bytes += 88 * (views - 1);
	return bytes;
}

// Counts the buffer-processing record unconditionally, giving 800 + 216 = 1016 bytes for one view
// at an alignment of 8.
int viewbase::get_session_appended_max_datasize(int views) const
{
	int bytes = 0;
	for (int w = 1; w <= 8; w++)
		bytes += get_recording_sizeword(w);
	bytes += get_recording_sizeword(10) + get_recording_sizeword(11);
	bytes += align_up(BUFPROC_RECORDBYTES, m_recalignment);
	if (views >= 2)
		bytes += 88 * (views - 1);
	return bytes;
}

// Only the table record is aligned; extra and the 12 bytes are added as they are. A view count
// below 2 is taken as one view.
int viewbase::get_frame_appended_datasize(int extra, int views) const
{
	return (extra + get_recording_sizeword(4) + 12) * (views < 2 ? 1 : views);
}

int viewbase::get_frame_appended_datasize_excep_zelofooter(int views) const
{
	return get_recording_sizeword(4) * (views < 2 ? 1 : views);
}

// Matches by prefix including the dash, so "K5006-" followed by anything is refused while a bare
// "K5006" is not. A null model counts as recordable.
int viewbase::not_support_recording_cameramodel(const char *model) const
{
	if (model == nullptr)
		return 0;
	for (int i = 0; norecording_models[i] != nullptr; i++)
		if (strncmp(model, norecording_models[i], strlen(norecording_models[i])) == 0)
			return 1;
	return 0;
}

int viewbase::not_support_recording_cameramodel()
{
	return not_support_recording_cameramodel(m_idstr[IDSTR_MODEL]);
}

/*
 * Frame information and sessions.
 */

int viewbase::get_viewgeometry(int, int32_t[6])
{
	return 0;
}

// On return the caller owns the array in info and must release it with delete[] through its real
// type, as start_hrec() does.
int viewbase::get_recframeinfo_v100(void *&info, int &count)
{
	// Scratch value shared by the slot reads below; each comparison runs only after its own read
	// succeeded, so a stale value is never tested.
	double v = 0;
	count = readable_value(SLOT_NUMBEROFVIEW, v) && v >= 1 ? (int)v : 1;
	const bool reduced = (readable_value(SLOT_EXTRACTIONMODE, v) && v == 2) ||
			     (readable_value(SLOT_COMPRESSIONMODE, v) && v == 2);
	const bool bundle = is_framebundlemode_on() != 0;
	const bool emulated = is_framebundle_emulation() != 0;
	const int bundlecount = readable_value(SLOT_FRAMEBUNDLE_NUMBER, v) && v >= 1 ? (int)v : 1;
	const bool nochild = get_childview(0) == nullptr;
	const bool attached = (m_captureoption & 0x02) != 0; /* the application's frames */
	const bool direct = is_necessary_alloc_direct(0) != 0;
	const VIEW_DIMENSION &d = m_dimension;

	// The trailing parentheses zero every record, so fields that a branch below leaves alone are
	// 0.
	ZELOREC_FRAMEINFOv100 *recs = new ZELOREC_FRAMEINFOv100[count]();
	int pixeltype = 0;
	if (getvalue_pixeltype(pixeltype, 1) == 0 || pixeltype == 0)
		pixeltype = 2;
	for (int i = 0; i < count; i++) {
		recs[i].size = (int32_t)sizeof(ZELOREC_FRAMEINFOv100);
		recs[i].pixeltype = pixeltype;
		int footer = 0;
		if (getvalue_zelofooter_byteperframe(footer, 0) >= 0)
			recs[i].footerbytes = footer;
	}

	if (count == 1) {
		ZELOREC_FRAMEINFOv100 &r = recs[0];
		if (nochild && (attached || is_support_primaryallocframe()) && bundle) {
			if (!reduced) {
				r.left = d.user_area[0];
				r.top = d.user_area[1];
				r.width = d.user_area[2];
				r.height = d.user_area[3];
				r.rowbytes = d.raw_rowbytes;
				// Outside emulation the raw size is split over the bundle: 4000000 bytes with 4
				// frames give 1000000 per record.
				r.framebytes = d.raw_framebytes / (emulated ? 1 : bundlecount);
			}
		} else if (reduced) {
			r.left = d.user_area[0];
			r.top = d.user_area[1];
			r.width = d.user_width;
			r.height = d.user_height;
			r.rowbytes = d.raw_rowbytes;
			r.framebytes = d.raw_rowbytes * d.user_height;
		} else {
			r.width = d.user_width;
			r.height = d.user_height;
			if (nochild && (attached || (is_extra_primary_buffer() && direct))) {
				r.left = d.user_area[0];
				r.rowbytes = d.raw_rowbytes;
			} else {
				r.rowbytes = bundle ? d.buffer_rowbytes : d.user_rowbytes;
			}
			r.framebytes = r.rowbytes * r.height;
		}
	} else {
		for (int i = 0; i < count; i++) {
			ZELOREC_FRAMEINFOv100 &r = recs[i];
			int32_t g[6] = {};
			// Views are numbered from 1 here. The base version writes nothing, so the zeroed array
			// then supplies an empty geometry.
			get_viewgeometry(i + 1, g);
			r.width = g[2];
			r.height = g[3];
			if (!direct) {
				r.rowbytes = bundle ? d.buffer_rowbytes : g[4];
				r.framebytes = bundle ? d.buffer_framebytes : g[5];
			} else if (reduced) {
				double rowbytes = 0;
				r.rowbytes = readable_value(SLOT_IMAGE_ROWBYTES, rowbytes) ? (int)rowbytes : 0;
				r.framebytes = d.raw_framebytes;
			} else {
				r.left = g[0];
				r.top = g[1];
				r.rowbytes = d.raw_rowbytes;
				// With 1000100 raw bytes, a head offset of 100 and 2 views, the first view gets
				// 500000 and the last 500100.
				int share = (d.raw_framebytes - d.head_offset) / count;
				// The last view also carries the bytes in front of the frame.
				if (i == count - 1)
					share += d.head_offset;
				r.framebytes = bundle ? share / bundlecount : share;
			}
		}
	}
	info = recs;
	return 1;
}

int viewbase::attach_hrec(ZELOREC *session, callback_fromrecctrl *controller, int without_topdummy)
{
	int status = 0;
	getvalue_status(status, 0);
	int r;
	if (status == ZELOCAP_STATUS_BUSY) {
		r = ZELOERR_BUSY;
	} else if (status != ZELOCAP_STATUS_READY || session == nullptr) {
		r = ZELOERR_NOTREADY;
	} else {
		{
			// The lock covers only the pointer store. It is not recursive, so it must be free
			// again before code that may call is_enable_hrec() runs.
			std::lock_guard<std::mutex> lock(m_hreclock);
			m_hrec = session;
		}
		session->set_callback_fromrecctrl(controller);
		r = start_hrec(without_topdummy, 0);
	}
	update_capabilities();
	return r;
}

int viewbase::reattach_hrec(int without_topdummy)
{
	int status = 0;
	getvalue_status(status, 0);
	if (status == ZELOCAP_STATUS_BUSY)
		return ZELOERR_BUSY;
	if (status != ZELOCAP_STATUS_READY || m_hrec == nullptr)
		return ZELOERR_NOTREADY;
	// Extraction data forces the top dummy off, whatever the caller asked for.
	return start_hrec(without_topdummy || is_extraction_data(), 1);
}

int viewbase::set_zeloframefooter_param()
{
	/* The view base stores no footer behind its frames. */
	return 1;
}

int viewbase::get_zeloframefooter_offset(int, int &offset)
{
	offset = -1;
	return 0;
}

int viewbase::get_appendwrite_footersize()
{
	return 0;
}

// Requires m_hrec to be set; attach_hrec() and reattach_hrec() check the session before calling.
int viewbase::start_hrec(int without_topdummy, int reattach)
{
	// The session is told the footer bytes of each frame, so the footer's
	// layout must match the current buffers first.
	set_zeloframefooter_param();
	void *info = nullptr;
	int count = 0;
	int r = get_recframeinfo_v100(info, count);
	if (r < 0)
		return r;
	int topdummy = 0;
	// The top dummy stays 0 in frame bundle mode, and also when its size cannot be read.
	if (!without_topdummy && !is_framebundlemode_on() && get_topdummy_datasize(topdummy) < 0)
		topdummy = 0;
	r = m_hrec->start_session((const ZELOREC_FRAMEINFOv100 *)info, count, topdummy, reattach);
	// Freed whether or not the session started. The cast is needed because delete[] on a void
	// pointer is undefined.
	delete[] (ZELOREC_FRAMEINFOv100 *)info;
	return r;
}

// A nonzero keep only forgets the pointer and leaves the session's own link untouched. The session
// object is not deleted in either case.
int viewbase::release_hrec(int keep)
{
	{
		std::lock_guard<std::mutex> lock(m_hreclock);
		if (m_hrec != nullptr) {
			if (!keep && m_hrec->is_valid())
				m_hrec->attach_hzelo(nullptr);
			m_hrec = nullptr;
		}
	}
	update_capabilities();
	return 1;
}

int viewbase::is_enable_hrec() const
{
	std::lock_guard<std::mutex> lock(m_hreclock);
	return m_hrec != nullptr && m_hrec->is_valid() ? 1 : 0;
}
