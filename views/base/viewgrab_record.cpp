/*
 * Grabber-backed view: what a recording session asks of the view while it
 * writes frames. Where a frame lies (the device's frame or the view's own
 * capture frame) and its marker, how many bytes one recorded image takes,
 * the fixed bytes files, sessions and frames add, buffered recording of the
 * frames already captured, and the stamps written beside each frame.
 *
 * A session asks by running frame index. The device's frames form a ring of
 * the device's frame count, the view's own frames a ring of the capture
 * buffer count; the two counts differ, so every lookup says which ring it
 * reads and is bounded by the array it reads.
 */
#include "viewgrab.h"

#include <limits.h>
#include <string.h>

#include <vector>

#include "callback_fromview.h"
#include "framebuffer.h"
#include "property.h"
#include "zeloerr.h"
#include "zelorec.h"

namespace {

enum {
	BUFPROC_HIGHCONTRAST = 16,
	BUFPROC_SECOND = 32,
	CAPTUREMODE_NORMAL = 1,
	FRAMEBUNDLE_ON = 2,
	STAMPTYPE_PERIMAGE = 3,
	/* The camera's header of an extracted image: its data length. */
	EXTRACTION_LENGTH_OFFSET = 12,
};

int wrap(int index, int count)
{
	const int r = index % count;
	return r < 0 ? r + count : r;
}

int atleast1(int count)
{
	return count > 1 ? count : 1;
}

int clamp_bytes(long long bytes)
{
	if (bytes > INT_MAX)
		return INT_MAX;
	return bytes < 0 ? 0 : (int)bytes;
}

/* Keeps `marker` for frame `index` in a ring of `count` entries. */
void keep_marker(std::vector<uint32_t> &ring, int count, int index, uint32_t marker)
{
	if (count <= 0)
		return;
	if (ring.size() != (size_t)count)
		ring.assign((size_t)count, 0);
	ring[(size_t)wrap(index, count)] = marker;
}

/* The device-side frame of running index i, where buffered frames lie. */
void *bufrecord_frame(framebuffer *set, void **pointers, int pointercount, int i)
{
	if (set != nullptr && set->get_framecount() > 0) {
		void *p = set->lock(wrap(i, set->get_framecount()));
		if (p != nullptr)
			set->unlock();
		return p;
	}
	if (pointers != nullptr && pointercount > 0)
		return pointers[wrap(i, pointercount)];
	return nullptr;
}

} // namespace

/*
 * Markers.
 */

int viewgrab::set_updated_frameindex(viewbase *view, int index, void *target)
{
	const int r = viewbase::set_updated_frameindex(view, index, target);
	if (!r || index < 0)
		return r;
	// The frame stamp marks the frame; without stamps the running index does.
	int stamp = 0;
	const uint32_t marker = get_zeloframestamp(index, stamp, 1) >= 0 ? (uint32_t)stamp : (uint32_t)index;
	std::lock_guard<std::mutex> lock(m_recmarker_lock);
	keep_marker(m_recmarker_device, m_zeloframecount, index, marker);
	keep_marker(m_recmarker_buffer, m_buffer_framecount, index, marker);
	return r;
}

int viewgrab::get_recording_marker(int index, uint32_t &marker)
{
	return get_recording_srcmarker(index, marker, 0);
}

int viewgrab::get_recording_srcmarker(int index, uint32_t &marker, int fromdevice)
{
	const int n = fromdevice ? m_zeloframecount : m_buffer_framecount;
	std::lock_guard<std::mutex> lock(m_recmarker_lock);
	const std::vector<uint32_t> &ring = fromdevice ? m_recmarker_device : m_recmarker_buffer;
	// Nothing delivered into a ring of this size yet.
	if (n <= 0 || ring.size() != (size_t)n)
		return ZELOERR_RECORDINGBUFFER_OVERRUN;
	marker = ring[(size_t)wrap(index, n)];
	return 1;
}

/*
 * Frame sources.
 */

void *viewgrab::locate_recording_frame(int index, int fromdevice)
{
	const int newest = get_updated_frameindex(1);
	// A frame not delivered yet is no source either.
	if (newest < 0 || index > newest || index < 0)
		return nullptr;
	if (fromdevice) {
		void *frame = nullptr;
		if (m_callback == nullptr || m_callback->get_targetbuffer(newest, index, &frame) <= 0)
			return nullptr;
		return frame;
	}
	const int n = m_buffer_framecount;
	if (n <= 0 || !check_recording_margin(n, newest - index))
		return nullptr;
	const int slot = wrap(index, n);
	if (m_frame_pointers != nullptr)
		return slot < m_frame_pointercount ? m_frame_pointers[slot] : nullptr;
	void *data = nullptr;
	int rowbytes = 0;
	if (primary_lockdata(&data, &rowbytes, slot) < 0)
		return nullptr;
	primary_unlockdata();
	return data;
}

int viewgrab::get_recording_src(int index, void *&src, int fromdevice)
{
	void *frame = locate_recording_frame(index, fromdevice);
	if (frame == nullptr)
		return ZELOERR_RECORDINGBUFFER_OVERRUN;
	int top = 0;
	if (!fromdevice && (get_topdummy_datasize(top) < 0 || top < 0))
		top = 0;
	src = static_cast<char *>(frame) + top;
	return 1;
}

int viewgrab::get_recording_src(int index, void *&src, uint32_t &marker, int fromdevice)
{
	void *frame = locate_recording_frame(index, fromdevice);
	if (frame == nullptr)
		return ZELOERR_RECORDINGBUFFER_OVERRUN;
	const int r = get_recording_srcmarker(index, marker, fromdevice);
	if (r < 0)
		return r;
	src = frame;
	return 1;
}

int viewgrab::get_recording_src(int index, void *&src, int &bytes, uint32_t &marker, int fromdevice)
{
	const int r = get_recording_src(index, src, marker, fromdevice);
	if (r < 0)
		return r;
	const int size = get_recimage_datasize(src);
	if (size < 0)
		return size;
	bytes = size;
	return r;
}

/*
 * Bytes of one recorded image.
 */

int viewgrab::get_recimage_datasize(void *image)
{
	const int views = atleast1(read_property_int(ZELO_IDPROP_NUMBEROFVIEW, 1));
	const bool bundle = read_property_int(ZELO_IDPROP_FRAMEBUNDLEMODE, 0) == FRAMEBUNDLE_ON;
	const int bundlecount = bundle ? atleast1(read_property_int(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1)) : 1;
	const bool attached = (m_captureoption & 0x02) != 0; /* the application's frames */
	const bool nochild = get_childview(0) == nullptr;
	const VIEW_DIMENSION &d = m_dimension;

	long long bytes;
	if (is_compression_data()) {
		bytes = 0;
	} else if (is_extraction_data()) {
		if (image == nullptr)
			return ZELOERR_INVALIDPARAM;
		uint32_t length = 0;
		memcpy(&length, static_cast<const char *>(image) + EXTRACTION_LENGTH_OFFSET, sizeof length);
		bytes = length;
		const int alignment = get_extraction_alignment();
		if (alignment > 0)
			bytes = (bytes + alignment - 1) / alignment * alignment;
		// The length comes from the camera: a session must never be told
		// to write past the frame that holds the image.
		const long long room = m_frameset != nullptr && m_frameset->get_framebytes() > 0 ?
					       m_frameset->get_framebytes() :
					       d.raw_framebytes;
		if (room > 0 && bytes > room)
			return ZELOERR_INVALIDIMAGE;
	} else if (views > 1) {
		if (is_necessary_alloc_direct(0)) {
			bytes = d.raw_framebytes;
		} else if (bundle) {
			bytes = (long long)d.buffer_rowbytes * d.user_height * bundlecount * views;
		} else {
			int32_t g1[6] = {}, g2[6] = {};
			get_viewgeometry(1, g1);
			get_viewgeometry(2, g2);
			bytes = (long long)g1[5] + g2[5];
		}
	} else if (nochild && (attached || is_support_primaryallocframe()) && bundle) {
		bytes = is_framebundle_emulation() ? (long long)d.raw_framebytes * bundlecount : d.raw_framebytes;
	} else if (nochild && attached) {
		bytes = (long long)d.raw_rowbytes * d.user_height;
	} else if (bundle) {
		bytes = (long long)d.buffer_rowbytes * d.user_height * bundlecount;
	} else {
		bytes = (long long)d.user_rowbytes * d.user_height;
	}
	// The application's frames carry no footer behind them: the session
	// appends it when it writes.
	if (!attached) {
		int footer = 0;
		if (getvalue_zelofooter_byteperframe(footer, 0) >= 0 && footer > 0)
			bytes += (long long)footer * views * bundlecount;
	}
	return clamp_bytes(bytes);
}

/*
 * Recorded properties of a session.
 */

int viewgrab::get_numberof_recprop_for_session()
{
	if (m_recproplist == nullptr)
		return 0;
	const int views = atleast1(read_property_int(ZELO_IDPROP_NUMBEROFVIEW, 1));
	int count = 0;
	for (const int32_t *id = m_recproplist; *id != 0; id++) {
		zelo_property *p = work_property(*id);
		if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_READABLE))
			continue;
		count += (p->get_attribute() & ZPROP_ATTR_HASVIEW) ? views : 1;
	}
	return count;
}

int viewgrab::get_recproplist_for_session(int32_t *list, int count)
{
	if (list == nullptr && count > 0)
		return ZELOERR_INVALIDPARAM;
	if (m_recproplist == nullptr)
		return count == 0 ? 1 : 0;
	const int views = atleast1(read_property_int(ZELO_IDPROP_NUMBEROFVIEW, 1));
	int written = 0;
	auto put = [&](int32_t id) {
		if (written < count)
			list[written] = id;
		written++;
	};
	for (const int32_t *id = m_recproplist; *id != 0; id++) {
		zelo_property *p = work_property(*id);
		if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_READABLE))
			continue;
		if (p->get_attribute() & ZPROP_ATTR_HASVIEW) {
			for (int v = 1; v <= views; v++)
				put((int32_t)((uint32_t)*id | (uint32_t)v << 24));
		} else {
			put(*id);
		}
	}
	return written == count ? 1 : 0;
}

/*
 * Fixed bytes of a recording, as properties.
 */

int viewgrab::update_properties_recordinfo(int values, int attributes)
{
	zelo_property *perfile = work_property(ZELO_IDPROP_RECORDFIXEDBYTESPERFILE);
	zelo_property *persession = work_property(ZELO_IDPROP_RECORDFIXEDBYTESPERSESSION);
	zelo_property *perframe = work_property(ZELO_IDPROP_RECORDFIXEDBYTESPERFRAME);
	if (perfile == nullptr || persession == nullptr || perframe == nullptr)
		return ZELOERR_UNREACH;
	zelo_property *numberofview = work_property(ZELO_IDPROP_NUMBEROFVIEW);
	const bool viewsreadable = numberofview != nullptr && (numberofview->get_attribute() & ZPROP_ATTR_READABLE);
	int footer = 0;
	if (getvalue_zelofooter_byteperframe(footer, 0) < 0)
		footer = 0;

	if (attributes) {
		const int views = viewsreadable && numberofview->get_valuemax() > 1 ? (int)numberofview->get_valuemax() : 1;
		if (m_opening) {
			const int filebytes = get_file_appended_datasize();
			perfile->add_attribute(ZPROP_ATTR_READABLE);
			perfile->support_range(filebytes, filebytes);
			persession->add_attribute(ZPROP_ATTR_READABLE);
			persession->support_range(0, get_session_appended_max_datasize(views));
		}
		zelo_property *height = work_property(ZELO_IDPROP_IMAGEHEIGHT);
		zelo_property *width = work_property(ZELO_IDPROP_IMAGEWIDTH);
		const double h = height != nullptr ? height->get_valuemax() : 0;
		const int w = width != nullptr ? (int)width->get_valuemax() : 0;
		streamtype st;
		get_cameraoutput_type(st, -1);
		long long rowbytes = compute_user_rowbytes((uint32_t)st.value, st.packedoutput, w);
		if (is_expand_recording_fixed_bytes())
			rowbytes = rowbytes / 3 * 4;
		const int appended = footer < 1 ? get_frame_appended_datasize(8, views) :
						  get_frame_appended_datasize_excep_zelofooter(views);
		perframe->add_attribute(ZPROP_ATTR_READABLE);
		perframe->support_range(0, h * (double)rowbytes + footer + appended);
	}

	if (values) {
		const int views = viewsreadable && numberofview->get_value(0) > 1 ? (int)numberofview->get_value(0) : 1;
		if (m_opening)
			perfile->set_value(get_file_appended_datasize(), 0, 1);
		const int bufproc = (is_enable_bufproctype(BUFPROC_HIGHCONTRAST) ? BUFPROC_HIGHCONTRAST : 0) |
				    (is_enable_bufproctype(BUFPROC_SECOND) ? BUFPROC_SECOND : 0);
		persession->set_value(get_session_appended_datasize(bufproc, get_numberof_recprop_for_session(),
								     get_regionrect_bytes(), views),
				      0, 1);
		double h = 0, rowbytes = 0;
		read_property(ZELO_IDPROP_IMAGEHEIGHT, h);
		read_property(ZELO_IDPROP_IMAGEROWBYTES, rowbytes);
		if ((m_captureoption & 0x02) || is_necessary_alloc_direct(0)) {
			rowbytes = m_dimension.raw_rowbytes;
			if (is_expand_recording_fixed_bytes())
				rowbytes = m_dimension.raw_rowbytes / 3 * 4;
		}
		const int extra = is_necessary_replace_marker(0) ? get_replace_markersize() : 0;
		const int appended = footer < 1 ? get_frame_appended_datasize(extra, views) :
						  get_frame_appended_datasize_excep_zelofooter(views);
		perframe->set_value(h * rowbytes + footer + appended, 0, 1);
	}
	return 1;
}

/*
 * Buffered recording: writing frames captured before the session started.
 */

int viewgrab::bufrecord()
{
	double mode = 0;
	if (read_property(ZELO_IDPROP_CAPTUREMODE, mode) && mode != CAPTUREMODE_NORMAL)
		return ZELOERR_INVALIDPARAM;
	const int r = viewbase::bufrecord();
	if (r < 0)
		return r;
	// The frames are written by the session itself; nothing runs here.
	return ZELOERR_UNREACH;
}

int viewgrab::on_prepare_bufrecord()
{
	m_bufrecord_count = 0;
	if (m_hrec == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	double mode = 0;
	if (read_property(ZELO_IDPROP_CAPTUREMODE, mode) && mode != CAPTUREMODE_NORMAL)
		return ZELOERR_INVALIDPARAM;
	const int newest = get_updated_frameindex(1);
	const long long filled = (long long)newest + 1;
	const int frames = m_callback != nullptr ? m_callback->get_allocframecount() : 0;
	const int capacity = m_hrec->get_framecapacity();

	long long count;
	if (capacity >= frames) {
		count = frames < filled ? frames : filled;
	} else if (capacity < filled) {
		if (is_cameraoutput_qvtformat()) {
			if (frames < 1 || capacity == 0)
				return ZELOERR_NOIMAGE;
			// Only frames whose header reports no error can be written.
			count = 0;
			for (int k = 0, i = newest; k < frames && i >= 0 && count < capacity; k++, i--) {
				void *frame = bufrecord_frame(m_frameset, m_frame_pointers, m_frame_pointercount, i);
				if (frame != nullptr && check_qvtformat_errorstatus(frame, 0) >= 0)
					count++;
			}
		} else {
			count = capacity;
		}
	} else {
		count = filled;
	}
	if (count < 1)
		return ZELOERR_NOIMAGE;
	m_bufrecord_count = (int32_t)count;
	m_hrec->refresh_before_capstart();
	return 1;
}

int viewgrab::on_record_bufimage(int)
{
	return m_hrec != nullptr ? 1 : ZELOERR_INVALIDRECHANDLE;
}

int viewgrab::do_rec_bufframe(int index)
{
	if (m_hrec == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	void *frame = bufrecord_frame(m_frameset, m_frame_pointers, m_frame_pointercount, index);
	if (frame == nullptr)
		return ZELOERR_RECORDINGBUFFER_OVERRUN;
	if (is_cameraoutput_qvtformat() && check_qvtformat_errorstatus(frame, 0) < 0) {
		send_record_skipimage(index);
		return 0;
	}
	const int r = send_bufrecord_datainfo(index);
	return r < 0 ? r : 1;
}

int viewgrab::send_bufrecord_datainfo(int index)
{
	if (m_hrec == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	void *frame = bufrecord_frame(m_frameset, m_frame_pointers, m_frame_pointercount, index);
	if (frame == nullptr)
		return ZELOERR_RECORDINGBUFFER_OVERRUN;
	const int bytes = get_recimage_datasize(frame);
	if (bytes < 0)
		return bytes;
	return m_hrec->writeimage(frame, bytes);
}

/*
 * Stamps written with each recorded frame.
 */

int viewgrab::send_record_skipimage(int frame)
{
	return m_hrec != nullptr ? m_hrec->skipimage(frame) : ZELOERR_INVALIDRECHANDLE;
}

int viewgrab::send_record_datainfo(int frame, int index)
{
	if (m_hrec == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	ACROSSZELOMETABLOCKv100 *block = m_hrec->get_metablock();
	const int n = get_framesperbuffer(); /* images per frame */
	const bool emulated = is_framebundle_emulation() != 0;
	/* One camera's views share each image's stamps: every view's row. */
	const int views = atleast1(read_property_int(ZELO_IDPROP_NUMBEROFVIEW, 1));
	int type = 0;
	get_timestamp_type(type);
	int marker = 0;
	if (get_zeloframestamp(index, marker, 0) < 0)
		marker = index;

	for (int i = 0; i < n && block != nullptr; i++) {
		ZELO_TIMESTAMP ts = {};
		int stamp = 0;
		if (emulated || type == STAMPTYPE_PERIMAGE) {
			// One stamp per image: the images of frame `index` keep
			// theirs at index x n + i, as record_stamps stores them.
			const long long entry = (long long)index * n + i;
			if (entry <= INT_MAX) {
				get_zelotimestamp((int)entry, ts, 0);
				get_zeloframestamp((int)entry, stamp, 0);
			}
		} else {
			// One stamp per frame: the images count on from its marker.
			get_zelotimestamp(index, ts, 0);
			stamp = (int)((uint32_t)marker * (uint32_t)n + (uint32_t)i);
		}
		/* The block keeps a row per view and a column per image of
		 * one write. */
		for (int row = 0; row < views; row++) {
			block->set_metadata_framestamp(row, i, (uint32_t)stamp);
			block->set_metadata_timestamp(row, i, ts.sec, (uint32_t)ts.microsec);
		}
	}
	void *data = nullptr;
	int bytes = 0;
	if (block == nullptr || block->get_metadatablock(data, bytes) < 0 || data == nullptr)
		bytes = 0;
	std::vector<uint8_t> footer;
	const int footerbytes = make_appendwrite_footer(index, footer);
	if (footerbytes > 0)
		return m_hrec->writeimage(frame, reinterpret_cast<char *>(footer.data()), footerbytes,
					  static_cast<char *>(data), bytes);
	return m_hrec->writeimage(frame, static_cast<char *>(data), bytes);
}

/*
 * The frame path.
 */

void viewgrab::prepare_recording_capture()
{
	reset_recording_margin();
	std::lock_guard<std::mutex> lock(m_hreclock);
	if (m_hrec != nullptr)
		m_hrec->refresh_before_capstart();
}

void viewgrab::record_delivered_frame(int frameindex, int skipped)
{
	std::lock_guard<std::mutex> lock(m_hreclock);
	if (m_hrec == nullptr || !m_hrec->is_recording())
		return;
	if (skipped)
		send_record_skipimage(frameindex);
	else
		send_record_datainfo(frameindex, frameindex);
}
