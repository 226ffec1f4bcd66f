/*
 * Grabber-backed view: capture buffer set-up and release, the number of
 * capture buffers, the copy geometry every copy request carries, and the
 * reload of frames whose copy from a camera-side buffer was postponed.
 */
#include "viewgrab.h"

#include <string.h>

#include "callback_fromview.h"
#include "framebuffer.h"
#include "grabbase3.h"
#include "property.h"
#include "qMisc.h"
#include "timestamp.h"
#include "zeloerr.h"

namespace {

enum {
	PRIMARYBUFFER_USERSET = 3,
	PRIMARYBUFFER_DIRECT = 2,
	ATTR_READABLE_EFFECTIVE = 0x10200,
	VIEWFLAG_STAMPARRAYS = 0x20000,
	VIEWOPTION_CAPPED_BY_RING = 0x20,
};

bool is_colorkind(uint32_t kind)
{
	return (kind >= 0x8000 && kind <= 0x9800 && (kind & 0x7FF) == 0) || (kind >= 0xE000 && (kind & 0x3FF) == 0);
}

bool is_packedkind(uint32_t kind)
{
	return kind == 0x4000 || kind == 0x4400 || kind == 0x7000 || kind == 0x7400;
}

/* Bytes of the tables the view keeps beside a buffer set of `buffers`
 * capture buffers: the frame-index ring of `indexes` entries, the stamp ring
 * (a 16-byte slot, its pointer and three words each), the delivered-frame
 * slots of `frames` frames of `perbuffer` each (a time stamp and three
 * words), `pointers` application frame pointers and, with `records`, one
 * record per buffer. Counts an int cannot hold answer UINT64_MAX. */
uint64_t bookkeeping_bytes(long long buffers, long long indexes, long long frames, long long pointers, int perbuffer,
			   int bundle_emulated, int records)
{
	const long long slots = (frames > 0 ? frames : 1) * perbuffer;
	const long long ahead = buffers * (bundle_emulated ? 1 : perbuffer);
	const long long stamps = (ahead > slots ? ahead : slots) + 5;
	if (indexes > 0x7FFFFFFF || slots > 0x7FFFFFFF || stamps > 0x7FFFFFFF)
		return UINT64_MAX;
	uint64_t bytes = (uint64_t)(indexes > 0 ? indexes : 1) * sizeof(int32_t);
	bytes += (uint64_t)pointers * sizeof(void *);
	bytes += (uint64_t)stamps * (16 + sizeof(void *) + 3 * sizeof(int32_t));
	bytes += (uint64_t)slots * (sizeof(ZELO_TIMESTAMP) + 3 * sizeof(int32_t));
	if (records)
		bytes += (uint64_t)(buffers > 0 ? buffers : 1) * sizeof(VIEWGRAB_FRAMERECORD);
	return bytes;
}

} // namespace

int viewgrab::stream_linebytes(const streamtype &st, int width)
{
	if (st.packedoutput)
		return width / 2 * 3;
	const uint32_t word = (uint32_t)st.value;
	const int bits = (int)(word & 0x7F);
	const int container = ((bits >> 3) + 1) - ((bits & 7) == 0 ? 1 : 0);
	const uint32_t kind = word & 0xFC80;
	long long bytes = (long long)width * container;
	if (is_colorkind(kind))
		bytes *= 3;
	if (is_packedkind(kind))
		bytes /= 2;
	return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : (int)bytes;
}

int viewgrab::stream_is_bundle(const streamtype &st)
{
	return ((uint32_t)st.value & 0xD0000000u) == 0x50000000u;
}

int viewgrab::packed12_needs_copyarea(const streamtype &st)
{
	const uint32_t word = (uint32_t)st.value;
	if ((word & 0xFC80u) != 0x3000u)
		return 0;
	const uint32_t taps = word & 0xFF0000u, container = word & 0x300u;
	const bool twotap = taps == 0x200000u || taps == 0x240000u || taps == 0x280000u || taps == 0x2C0000u;
	if (!(container == 0x200u || (twotap && (word & 0x7Fu) == 12)))
		return 0;
	/* Only rows the grabber leaves packed: it hands them on as it got them. */
	streamtype out;
	m_grabber->get_grabout_streamtype(out);
	return ((uint32_t)out.value & 0xFC80u) == 0x3000u;
}

int viewgrab::compute_buffercount(int framebytes, int count)
{
	if (count == 0 && framebytes > 0) {
		count = m_attach_bytes_budget / framebytes;
		const int maximum = (int)m_grabspec.word[13];
		if (maximum > 0 && maximum < count)
			count = maximum;
	}
	if (is_necessary_alloc_direct(0)) {
		double total = 0;
		if (is_nocopy_on_alloc_direct() && read_property(ZELO_IDPROP_PRIMARYBUFFERTOTALBYTES, total) &&
		    total > 0 && framebytes > 0) {
			const int bytotal = (int)(total / framebytes);
			if (bytotal > count)
				count = bytotal;
		} else if (count < 100) {
			count = 100;
		} else if (count > 10000) {
			count = 10000;
		}
		return count;
	}
	if (count <= 3)
		return 3;
	if (m_option & VIEWOPTION_CAPPED_BY_RING) {
		const long long cap = 100LL * m_zeloframecount;
		if (cap > 0 && count > cap)
			count = (int)cap;
	} else if (count >= 20) {
		count = 20;
	} else if (count >= 10) {
		count = 10;
	}
	return count;
}

int viewgrab::attachbuffer(void **frames, int count, int)
{
	if (is_grabber_excluded())
		return ZELOERR_EXCLUDED;
	if (count < 0 || (frames != nullptr && count == 0))
		return ZELOERR_INVALIDPARAM;
	m_attach_in_progress = 1;

	streamtype st;
	get_cameraoutput_type(st, -1);
	streamtype given;
	given.assign(st);
	if (is_delayed_unpack_12bitpack())
		given.packedoutput = 1;
	m_grabber->set_streamtype(given);

	GRABAREAUNIT unit = {};
	GRABAREA main_area = {}, copy_area = {};
	get_grabareaunit(unit, 0, 0);
	if (get_grabarea(unit, main_area, copy_area) <= 0) {
		m_attach_in_progress = 0;
		return ZELOERR_INVALIDSUBARRAY;
	}

	/* The copy stream decides whether bundles are emulated below. */
	const streamtype previous_st = m_copy_streamtype;
	m_copy_streamtype = st;
	const int bundleformat = stream_is_bundle(st);
	const int emulated = is_bundle_emulated();
	const int bundle = get_framebundle_number();
	const int multiview = is_onecamera_multiview_mode() && work_property(ZELO_IDPROP_NUMBEROFVIEW) != nullptr &&
			      (work_property(ZELO_IDPROP_NUMBEROFVIEW)->get_attribute() & ZPROP_ATTR_READABLE);

	int framecount = count;
	if (frames == nullptr) {
		const int framebytes = stream_linebytes(st, main_area.width) * main_area.height;
		int computed = -1;
		zelo_property *mode = work_property(ZELO_IDPROP_PRIMARYBUFFERMODE);
		double usercount = 0;
		if (count == 0 && mode != nullptr &&
		    (mode->get_attribute() & ATTR_READABLE_EFFECTIVE) == ATTR_READABLE_EFFECTIVE &&
		    (int)mode->get_value(0) == PRIMARYBUFFER_USERSET &&
		    read_property(ZELO_IDPROP_PRIMARYBUFFERCOUNT, usercount) && usercount > 0)
			computed = (int)usercount;
		framecount = computed > 0 ? computed : compute_buffercount(framebytes, count);
		if (emulated && bundle > 1 && (long long)framecount * bundle <= 0x7FFFFFFF)
			framecount *= bundle;
	}
	/* The view's tables beside the buffers grow with the application's
	 * frames (a set of the device's own has a ring entry for each): a set
	 * whose tables the system cannot give is refused before anything is
	 * allocated (a count the grabber cannot take is refused below). */
	const bool countable = frames == nullptr || !emulated || bundle <= 1 || (long long)count * bundle <= 0x7FFFFFFF;
	const int appframes = m_zeloframecount > 0 ? m_zeloframecount : framecount;
	const int framesper = get_framesperbuffer();
	if (countable &&
	    bookkeeping_bytes(framecount, (frames != nullptr || count != 0) ? framecount : appframes, appframes,
			      frames != nullptr ? count : 0, framesper > 0 ? framesper : 1, is_bundle_emulated(),
			      (m_frame_records_on && m_frameeventscheme == 13) || m_footer_in_padding) >
	    qMisc::memory_grantable()) {
		m_copy_streamtype = previous_st;
		m_attach_in_progress = 0;
		return ZELOERR_NOMEMORY;
	}
	int r;
	if (frames != nullptr) {
		m_captureoption |= 0x01;
		if (emulated && bundle > 1 && (long long)count * bundle > 0x7FFFFFFF) {
			/* More capture buffers than the grabber can count. */
			r = ZELOERR_INVALIDPARAM;
		} else if (emulated && bundle > 1) {
			/* Each application frame holds `bundle` frames, one capture
			 * buffer each. */
			void **list = make_bundle_framelist(frames, count, bundle);
			r = m_grabber->attachbuffer(main_area, list, count * bundle, this);
			delete[] list;
		} else {
			r = m_grabber->attachbuffer(main_area, frames, count, this);
		}
	} else {
		m_captureoption &= ~0x01;
		const uint32_t word = (uint32_t)st.value;
		/* Streams the grabber converts with a copy object of their own get
		 * the copy area beside the main one: packed 12-bit rows the grabber
		 * hands on packed, and binning done on the host. */
		const bool twoarea = st.processemulation != 0 || (word >> 28) == 0xA || st.readoutbidirection ||
				     (word & 0xE0000000u) == 0x20000000u || (word & 0xE0000000u) == 0x80000000u ||
				     (bundleformat && (word & 0x7000000u) != 0) || packed12_needs_copyarea(st) ||
				     (st.digitalbinning != 0 && (st.binning_horz >= 2 || st.binning_vert >= 2));
		if (multiview)
			r = alloc_onecamera_multiview(unit, main_area, copy_area, st, framecount);
		else if (twoarea)
			r = m_grabber->allocbuffer(main_area, copy_area, framecount, this);
		else
			r = m_grabber->allocbuffer(main_area, framecount, this);
		if (r >= 0 && !multiview && st.processemulation != 0)
			r = set_process_emulation_parameter();
	}
	if (r < 0) {
		m_copy_streamtype = previous_st;
		m_attach_in_progress = 0;
		return r;
	}

	m_grabber->set_attachbuffer_type(is_necessary_alloc_direct(0));
	setup_imageprocess_on_attach(st, main_area);
	m_buffer_framecount = framecount;
	delete[] m_frame_pointers;
	m_frame_pointers = nullptr;
	m_frame_pointercount = 0;
	if (frames != nullptr) {
		m_frame_pointers = new void *[count];
		memcpy(m_frame_pointers, frames, sizeof(void *) * (size_t)count);
		m_frame_pointercount = count;
	}

	delete[] m_frameindex_ring;
	m_frameindex_ringcount = (frames != nullptr || count != 0) ? m_buffer_framecount :
				 (m_zeloframecount > 0 ? m_zeloframecount : m_buffer_framecount);
	m_frameindex_ring = new int32_t[m_frameindex_ringcount > 0 ? m_frameindex_ringcount : 1]();

	m_copy_left = copy_area.left;
	m_copy_top = copy_area.top;
	m_copy_width = copy_area.width;
	m_copy_height = copy_area.height;
	m_copy_linebytes = stream_linebytes(st, m_copy_width);
	const uint32_t orientation = (uint32_t)st.value & 0x7000000u;
	if (orientation >= 0x4000000u) {
		m_copy_linecount_a = m_copy_height;
		m_copy_linecount_b = m_copy_width;
		m_copy_rowbytes = stream_linebytes(st, m_copy_height);
	} else {
		m_copy_linecount_a = m_copy_width;
		m_copy_linecount_b = m_copy_height;
		m_copy_rowbytes = m_copy_linebytes;
	}
	if (bundleformat) {
		/* A real bundle is copied as one block: top nibble 5 lays each
		 * frame out as one long row, the others stack the frames. */
		if (((uint32_t)st.value >> 28) == 0x5) {
			m_copy_width *= m_copy_height;
			m_copy_linebytes *= m_copy_height;
			m_copy_height = bundle;
		} else {
			m_copy_height *= bundle;
		}
		m_copy_linecount_a = m_copy_width;
		m_copy_linecount_b = m_copy_height;
		m_copy_rowbytes = m_copy_linebytes;
	}
	if (multiview) {
		m_copy_height *= 2;
		m_copy_linecount_b *= 2;
	}
	m_copy_framebytes = m_copy_rowbytes * m_copy_linecount_b;
	m_footer_position = get_packed_framebytes();

	delete[] m_frame_records;
	m_frame_records = nullptr;
	m_frame_recordcount = 0;
	if ((m_frame_records_on && m_frameeventscheme == 13) || m_footer_in_padding) {
		m_frame_recordcount = m_buffer_framecount;
		m_frame_records = new VIEWGRAB_FRAMERECORD[m_frame_recordcount > 0 ? m_frame_recordcount : 1]();
	}

	const int ring = m_zeloframecount > 0 ? m_zeloframecount : m_buffer_framecount;
	const int perbuffer = get_framesperbuffer();
	const int slots = (ring > 0 ? ring : 1) * perbuffer;
	/* The internal ring holds the stamps of frames reported and not yet
	 * copied: the grabber can be as many frames ahead of the copy thread as
	 * it has buffers, which may be more than the device's frames. */
	const long long ahead = (long long)m_buffer_framecount * (is_bundle_emulated() ? 1 : perbuffer);
	const long long internal = (ahead > slots ? ahead : slots) + 5;
	alloc_internalstamparray(internal < 0x7FFFFFFF ? (int)internal : 0x7FFFFFFF);
	m_slot_count = slots;
	m_stamp_time = new ZELO_TIMESTAMP[m_slot_count]();
	m_stamp_frame = new int32_t[m_slot_count]();
	m_stamp_camera = new int32_t[m_slot_count]();
	m_stamp_attribute = new int32_t[m_slot_count]();
	m_viewflags |= VIEWFLAG_STAMPARRAYS;

	send_datareduction_zelometa();
	double v = 0;
	if (read_property(ZELO_IDPROP_AUXDATABUFFERCOUNT, v) && read_property(ZELO_IDPROP_AUXDATABUFFERSIZE, v)) {
		int bytes = 0, items = 0;
		getvalue_localbuffer_auxdata(bytes, items);
		m_grabber->allocdatabuffer(bytes, items, 0, 0);
	}
	if (get_stamptype() == timestamp::TYPE_PAIR) {
		int entries = count != 0 ? count : m_buffer_framecount;
		if (bundleformat && (long long)entries * bundle <= 0x7FFFFFFF)
			entries *= bundle;
		attach_grabmetaarray(entries);
	}
	m_attach_in_progress = 0;
	return r;
}

int viewgrab::releasebuffer()
{
	const int r = m_grabber->releasebuffer();
	if (r < 0)
		return r;
	release_internalstamparray();
	delete[] m_frameindex_ring;
	m_frameindex_ring = nullptr;
	m_frameindex_ringcount = 0;
	m_buffer_framecount = 0;
	delete[] m_frame_pointers;
	m_frame_pointers = nullptr;
	m_frame_pointercount = 0;
	return release_grabmetaarray();
}

int viewgrab::reload_devicebuffer()
{
	if (!is_necessary_to_reload_devicebuffer() || m_callback == nullptr || m_frameset == nullptr)
		return 1;
	const int n = m_callback->get_allocframecount();
	const int top = read_property_int(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0);
	const int passes = m_reloadpasses > 0 ? m_reloadpasses : 3;
	const int multilock = is_multilock_target();
	/* The reload writes a whole copy behind the top offset: it must lie in
	 * the device frame, or no frame is reloaded (they stay delayed). */
	if (!devicecopy_fits(top))
		return 1;
	for (int pass = 0; pass < passes; pass++) {
		for (int i = 0; i < n; i++) {
			if (m_reload_abort)
				return (int)0x90000005;
			BUFFERSTATUS status = 0;
			if (!m_frameset->get_buffer_status(i, status))
				continue;
			if ((uint32_t)status < 0x20000000u || (uint32_t)status > 0x2FFFFFFFu)
				continue;
			char *target = static_cast<char *>(acquire_transfertarget(i, multilock));
			if (target == nullptr)
				continue;
			streamtype st;
			const int bufferindex = status & 0xFFFFF;
			get_cameraoutput_type(st, bufferindex);
			const int r = m_grabber->copy_reloadframe_devicebuffer(target + top, m_copy_rowbytes, bufferindex,
									       m_copy_left, m_copy_top, m_copy_width,
									       m_copy_height, st);
			m_callback->attach_transfertarget(target, i);
			if (r >= 0) {
				m_frameset->set_buffer_status(i, bufferindex | 0x10000000);
				m_callback->on_zelowait_reloadframe();
			}
		}
	}
	return 1;
}

int viewgrab::devicecopy_fits(long long top)
{
	const long long framebytes = m_frameset != nullptr ? m_frameset->get_framebytes() : 0;
	return top >= 0 && (framebytes <= 0 || top + m_copy_framebytes <= framebytes);
}

int viewgrab::prepare_replace_marker(framebuffer *fb)
{
	if (fb == nullptr || !is_necessary_replace_marker(0))
		return 0;
	return fb->enable_replace_firstdata_in_frame(8, get_firstwrite_bufferoffset());
}

int viewgrab::is_prepared_replace_marker()
{
	return m_frameset != nullptr && m_frameset->get_replace_dataunit() > 0;
}

int viewgrab::is_necessary_to_reload_devicebuffer()
{
	return m_frameset != nullptr && m_frameset->is_necessary_reload_devicebuffer();
}

int viewgrab::is_support_localprimarybuffer()
{
	if (read_property_int(ZELO_IDPROP_PRIMARYBUFFERMODE, -1) == PRIMARYBUFFER_DIRECT)
		return 1;
	return m_footer_in_padding != 0;
}

int viewgrab::primary_lockdata(void **data, int *rowbytes, int index)
{
	return m_grabber->grab_lockdata(data, rowbytes, index);
}

int viewgrab::primary_lockbits(char **bits, int *rowbytes, int index)
{
	return m_grabber->grab_lockbits(reinterpret_cast<uint8_t **>(bits), rowbytes, index);
}

int viewgrab::primary_unlockdata()
{
	return m_grabber->grab_unlockdata();
}

int viewgrab::primary_unlockbits()
{
	return m_grabber->grab_unlockbits();
}
