/*
 * Grabber-backed view: time and frame stamps of delivered frames, the frame
 * record handed out by a frame lock, stamp blocks, camera footers and the
 * pairing of frames of two synchronised views.
 */
#include "viewgrab.h"

#include <stddef.h>
#include <string.h>

#include <vector>

#include "framebuffer.h"
#include "grabbase3.h"
#include "imageprocess.h"
#include "properties.h"
#include "property.h"
#include "timestamp.h"
#include "zeloerr.h"

namespace {

const int FRAMERECORD_BYTES = 64;
const int OPTION_IMAGEATTRIBUTE = 0x1000;

int wrap(int index, int count)
{
	const int r = index % count;
	return r < 0 ? r + count : r;
}

uint16_t read16(const uint8_t *p, int bigendian)
{
	return bigendian ? (uint16_t)(p[0] << 8 | p[1]) : (uint16_t)(p[1] << 8 | p[0]);
}

} // namespace

int viewgrab::alloc_internalstamparray(int n)
{
	release_internalstamparray();
	if (n <= 0)
		return 0;
	int type = 0;
	get_timestamp_type(type);
	m_ring_count = n;
	m_timestamp->alloc((unsigned)type, n);
	m_timestamp->set_stamptype((unsigned)get_stamptype());
	m_ring_framestamp = new int32_t[n]();
	m_ring_word2 = new int32_t[n]();
	m_ring_word3 = new int32_t[n]();
	return 1;
}

void viewgrab::release_internalstamparray()
{
	if (m_ring_count > 0)
		m_timestamp->free();
	delete[] m_ring_framestamp;
	delete[] m_ring_word2;
	delete[] m_ring_word3;
	m_ring_framestamp = m_ring_word2 = m_ring_word3 = nullptr;
	m_ring_count = 0;
	delete[] m_stamp_time;
	delete[] m_stamp_frame;
	delete[] m_stamp_camera;
	delete[] m_stamp_attribute;
	m_stamp_time = nullptr;
	m_stamp_frame = m_stamp_camera = m_stamp_attribute = nullptr;
	m_slot_count = 0;
}

int viewgrab::ring_span() const
{
	return m_slot_count;
}

void viewgrab::record_stamps(int frameindex, int bufferindex, const void *frame)
{
	if (m_stamp_time == nullptr || m_slot_count <= 0 || frameindex < 0)
		return;
	/* Stamps are kept per frame of a buffer: the ring counts the grabber's
	 * frames as they arrive, so the frames of delivered frame `frameindex`
	 * start at frameindex x n in the slots, and at the same place in the
	 * ring unless the family swallowed grabber frames before it. */
	const int n = get_framesperbuffer();
	const long long base = (long long)frameindex * n;
	if (is_cameraoutput_qvtformat()) {
		record_qvt_stamps(frameindex, bufferindex, frame, base);
		return;
	}
	const long long source = ((long long)frameindex + m_swallowed.load()) * n;
	std::lock_guard<std::mutex> hold(m_stamplock);
	for (int i = 0; i < n; i++) {
		const long long f = base + i, p = source + i;
		if (f > 0x7FFFFFFF || p > 0x7FFFFFFF)
			break;
		/* The camera's own stamps, where the family has them, stand for
		 * the host clock and the ring's counters. */
		VIEWGRAB_CAMERASTAMPS camera = {};
		const int own = get_camerastamps(f, bufferindex, camera) > 0 ? camera.fields : 0;
		unsigned sec = 0;
		int usec = 0;
		if (own & VIEWGRAB_STAMP_TIME) {
			sec = camera.time.sec;
			usec = camera.time.microsec;
		} else if (!m_timestamp->get_stamp((int)p, sec, usec)) {
			break;
		}
		const int slot = (int)(f % m_slot_count);
		m_stamp_time[slot].sec = sec;
		m_stamp_time[slot].microsec = usec;
		if (m_ring_count > 0) {
			const int r = (int)(p % m_ring_count);
			m_stamp_frame[slot] = m_ring_framestamp[r];
			m_stamp_camera[slot] = m_ring_word2[r];
			m_stamp_attribute[slot] = m_ring_word3[r];
		}
		if (own & VIEWGRAB_STAMP_FRAME)
			m_stamp_frame[slot] = camera.framestamp;
		if (own & VIEWGRAB_STAMP_CAMERA)
			m_stamp_camera[slot] = camera.camerastamp;
		if (own & VIEWGRAB_STAMP_ATTRIBUTE)
			m_stamp_attribute[slot] = camera.attribute;
		/* The application's targets count the frames as the slots do. */
		set_timestamp_to_attachbuf((int)f, m_stamp_time[slot]);
		set_framestamp_to_attachbuf((int)f, m_stamp_frame[slot]);
	}
}

void viewgrab::record_qvt_stamps(int, int bufferindex, const void *frame, long long base)
{
	/* The maker's header carries the frame stamp and a microsecond counter;
	 * a frame written in place is read from the capture buffer. */
	int locked = 0;
	const uint8_t *data = static_cast<const uint8_t *>(frame);
	/* A copied frame starts behind the device frame's top offset. */
	long long capacity = get_frame_capacity() - read_property_int(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0);
	if (data == nullptr)
		data = lock_inplace_frame(bufferindex, locked, capacity);
	unsigned short framestamp = 0, extra = 0;
	unsigned long counter = 0;
	const int ok = data != nullptr && capacity > 0 &&
		       imageprocess::read_qvtformat_footer(data, capacity, framestamp, counter, extra) >= 0;
	if (locked)
		m_grabber->grab_unlockdata();
	std::lock_guard<std::mutex> hold(m_stamplock);
	const int slot = (int)(base % m_slot_count);
	const int target = base <= 0x7FFFFFFF ? (int)base : -1;
	if (!ok) {
		m_stamp_time[slot].sec = (uint32_t)-1;
		m_stamp_time[slot].microsec = -1;
		m_stamp_frame[slot] = -1;
		m_stamp_camera[slot] = -1;
		m_stamp_attribute[slot] = 0;
		set_timestamp_to_attachbuf(target, m_stamp_time[slot]);
		set_framestamp_to_attachbuf(target, -1);
		return;
	}
	m_timestamp->set_stamp_from_usec_counter((unsigned)counter);
	unsigned sec = 0;
	int usec = 0;
	if (base <= 0x7FFFFFFF && m_timestamp->get_stamp((int)base, sec, usec)) {
		m_stamp_time[slot].sec = sec;
		m_stamp_time[slot].microsec = usec;
	}
	m_stamp_frame[slot] = framestamp;
	m_stamp_camera[slot] = extra;
	m_stamp_attribute[slot] = 0;
	set_timestamp_to_attachbuf(target, m_stamp_time[slot]);
	set_framestamp_to_attachbuf(target, framestamp);
}

int viewgrab::set_zeloframefooter_param()
{
	double views = 1;
	if (!read_property(ZELO_IDPROP_NUMBEROFVIEW, views) || views < 1)
		views = 1;
	const int v = views > 2 ? 2 : (int)views;
	/* An emulated bundle frame carries its own footer. */
	const int n = is_bundle_emulated() ? 1 : get_framesperbuffer();
	const int replaced = is_prepared_replace_marker() ? 8 * v : 0;
	const int total = n * (4 * v + 8 * v) + replaced + 4 * v * n;
	if (total != m_footer_bytes) {
		delete[] m_footer_buffer;
		m_footer_buffer = new uint8_t[total]();
		m_footer_bytes = total;
	}
	m_footer_views = v;
	m_footer_frames = n;
	return total;
}

int viewgrab::get_zeloframefooter_offset(int part, int &offset)
{
	/* The layout store_zelofooter writes: frame stamps, time stamps, the
	 * replaced data (with a marker), then the camera stamps or image
	 * attributes, which every footer has. */
	const int v = m_footer_views, n = m_footer_frames;
	const int marker = is_prepared_replace_marker();
	offset = -1;
	switch (part) {
	case 0: offset = 0; break;
	case 1: offset = 4 * v * n; break;
	case 2:
		if (!marker)
			return 0;
		offset = 12 * v * n;
		break;
	case 3: offset = 12 * v * n + (marker ? 8 * v : 0); break;
	default: return 0;
	}
	return 1;
}

int viewgrab::build_zelofooter(uint8_t *p, int frameindex, int subframe, const uint8_t *replaced, int replacedbytes)
{
	const int perbuffer = get_framesperbuffer();
	const long long first = (long long)frameindex * perbuffer + (subframe > 0 ? subframe : 0);
	const int n = subframe >= 0 ? 1 : m_footer_frames;
	const int v = m_footer_views;
	uint8_t *const start = p;
	memset(p, 0, (size_t)m_footer_bytes);
	for (int view = 0; view < v; view++)
		for (int i = 0; i < n; i++, p += 4)
			memcpy(p, &m_stamp_frame[(first + i) % m_slot_count], 4);
	for (int view = 0; view < v; view++)
		for (int i = 0; i < n; i++, p += 8)
			memcpy(p, &m_stamp_time[(first + i) % m_slot_count], 8);
	if (is_prepared_replace_marker()) {
		for (int view = 0; view < v; view++, p += 8)
			if (replaced != nullptr)
				memcpy(p, replaced, (size_t)replacedbytes);
	}
	const int32_t *words = m_capture_footerattributes.load() ? m_stamp_attribute : m_stamp_camera;
	for (int view = 0; view < v; view++)
		for (int i = 0; i < n; i++, p += 4)
			memcpy(p, &words[(first + i) % m_slot_count], 4);
	return (int)(p - start);
}

void viewgrab::store_zelofooter(int frameindex, int datasize, int subframe)
{
	if (m_frameset == nullptr || m_frameset->get_framecount() <= 0 || m_stamp_time == nullptr ||
	    frameindex < 0 || datasize < 0)
		return;
	set_zeloframefooter_param();
	const int index = frameindex % m_frameset->get_framecount();
	/* The marker goes over the frame's first data; the data it replaced
	 * travels in the footer. */
	const uint8_t *replaced = nullptr;
	int replacedbytes = 0;
	if (is_prepared_replace_marker() && subframe <= 0) {
		static const uint8_t marker[8] = { 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF };
		replacedbytes = m_frameset->get_replace_dataunit();
		if (replacedbytes <= (int)sizeof marker)
			replaced = static_cast<const uint8_t *>(m_frameset->replace_data(index, marker));
	}
	const int bytes = build_zelofooter(m_footer_buffer, frameindex, subframe, replaced, replacedbytes);
	/* The frame buffer refuses a footer that would pass its frame's end. */
	m_frameset->set_zelofooter(index, datasize, m_footer_buffer, bytes);
}

/*
 * The application's own frames have no room behind them for the footer: a
 * recording of them appends it to each frame it writes, rounded up to the
 * footer unit (itself a multiple of the recording alignment), as the frame
 * layout given to the session counts it.
 */
int viewgrab::get_appendwrite_footersize()
{
	/* The layout is the one the session start set (start_hrec). */
	if (!(m_captureoption & 0x02) || m_footer_bytes <= 0)
		return 0;
	const int bytes = m_footer_bytes;
	int unit = m_footerunit > 0 ? m_footerunit : 16;
	if (m_recalignment > 0)
		unit = (unit + m_recalignment - 1) / m_recalignment * m_recalignment;
	return (bytes + unit - 1) / unit * unit;
}

int viewgrab::make_appendwrite_footer(int frameindex, std::vector<uint8_t> &footer)
{
	const int bytes = get_appendwrite_footersize();
	if (bytes <= 0 || m_stamp_time == nullptr || m_slot_count <= 0 || frameindex < 0)
		return 0;
	footer.assign((size_t)(bytes > m_footer_bytes ? bytes : m_footer_bytes), 0);
	build_zelofooter(footer.data(), frameindex, -1, nullptr, 0);
	return bytes;
}

int viewgrab::stamp_slot(int index, int per_frame)
{
	/* Per frame: the first stamp of the frame's bundle frames. */
	long long i = per_frame ? (long long)index * get_framesperbuffer() : index;
	i %= m_slot_count;
	return (int)(i < 0 ? i + m_slot_count : i);
}

int viewgrab::get_zelotimestamp(int index, ZELO_TIMESTAMP &ts, int per_frame)
{
	if (m_stamp_time == nullptr)
		return ZELOERR_UNREACH;
	ts = m_stamp_time[stamp_slot(index, per_frame)];
	return 1;
}

int viewgrab::get_zeloframestamp(int index, int &stamp, int per_frame)
{
	if (m_stamp_frame == nullptr)
		return ZELOERR_UNREACH;
	stamp = m_stamp_frame[stamp_slot(index, per_frame)];
	return 1;
}

int viewgrab::get_zelocamerastamp(int index, int &stamp, int per_frame)
{
	if (m_stamp_camera == nullptr)
		return ZELOERR_UNREACH;
	stamp = m_stamp_camera[stamp_slot(index, per_frame)];
	return 1;
}

int viewgrab::get_zeloft_imageattribute(int index, int &attribute, int per_frame)
{
	if (m_stamp_attribute == nullptr)
		return ZELOERR_UNREACH;
	attribute = m_stamp_attribute[stamp_slot(index, per_frame)];
	return 1;
}

int viewgrab::buf_lockframe(void *frame, ZELOBUF_FRAME &rec)
{
	const int size = rec.size;
	if (size < 4 || size > ZELO_RECORD_MAXSIZE)
		return ZELOERR_INVALIDPARAM;
	const size_t used = size < FRAMERECORD_BYTES ? (size_t)size : FRAMERECORD_BYTES;

	int pixeltype = 0;
	getvalue_pixeltype(pixeltype, 0);
	ZELOBUF_FRAME work;
	memset(&work, 0, sizeof(work));
	memcpy(&work, &rec, used);
	work.width = m_dimension.user_width;
	work.height = m_dimension.user_height;
	work.left = 0;
	work.top = 0;
	work.type = pixeltype;
	if (is_necessary_alloc_direct(0) && is_nocopy_on_alloc_direct())
		work.rowbytes = m_dimension.buffer_rowbytes;
	else
		work.rowbytes = lockdata_dst_rowbytes();
	work.buf = frame;
	/* A selected view of a frame holding several starts behind the others. */
	const int view = (rec.option >> 20) & 0xF;
	if (frame != nullptr && (rec.option & 0xE00000) && !is_framebundlemode_on())
		work.buf = static_cast<char *>(frame) + lockdata_view_offset(view);

	const int r = fill_stamps(rec.iFrame, rec.option, work);
	if (r < 0)
		return r;

	memcpy(&rec, &work, used);
	if (size > FRAMERECORD_BYTES)
		memset(reinterpret_cast<char *>(&rec) + FRAMERECORD_BYTES, 0, (size_t)(size - FRAMERECORD_BYTES));
	return 1;
}

int viewgrab::fill_stamps(int index, int option, ZELOBUF_FRAME &work)
{
	if (index < 0) {
		/* The newest frame: there is none before the first delivery. */
		index = get_updated_frameindex(0);
		if (index < 0)
			return ZELOERR_NOTREADABLE;
	}
	std::lock_guard<std::mutex> hold(m_stamplock);
	ZELO_TIMESTAMP ts;
	int r = get_zelotimestamp(index, ts, 1);
	if (r < 0)
		return r;
	work.timestamp = ts;
	int fs = 0;
	if (get_zeloframestamp(index, fs, 1) < 0)
		fs = 0;
	work.framestamp = fs;
	int cs = 0;
	if (option & OPTION_IMAGEATTRIBUTE) {
		/* Like the other stamps, that of the frame's first bundle frame. */
		if (get_zeloft_imageattribute(index, cs, 1) < 0 || cs < 0)
			cs = 0;
	} else {
		/* The camera stamp only where the camera stamps its frames: IMAGE
		 * CAMERA STAMP offered and in effect. */
		const uint32_t live = ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE;
		const zelo_property *stamp = work_property(ZELO_IDPROP_IMAGECAMERASTAMP);
		if (stamp == nullptr || (stamp->get_attribute() & live) != live || get_zelocamerastamp(index, cs, 1) < 0)
			cs = 0;
	}
	work.camerastamp = cs;
	return 1;
}

/* buf_copyframe: viewgrab_lockdata. */

/* The device hands the application's metadata record over as it is. */
static_assert(sizeof(VIEWGRAB_TIMESTAMPBLOCK) == sizeof(ZELO_TIMESTAMPBLOCK), "time-stamp block");
static_assert(offsetof(VIEWGRAB_TIMESTAMPBLOCK, filled) == offsetof(ZELO_TIMESTAMPBLOCK, hdr.out_count),
	      "returned count");
static_assert(offsetof(VIEWGRAB_TIMESTAMPBLOCK, stamps) == offsetof(ZELO_TIMESTAMPBLOCK, timestamps), "stamps");
static_assert(offsetof(VIEWGRAB_TIMESTAMPBLOCK, entrybytes) == offsetof(ZELO_TIMESTAMPBLOCK, timestampsize),
	      "entry size");
static_assert(offsetof(VIEWGRAB_TIMESTAMPBLOCK, validentrybytes) ==
		      offsetof(ZELO_TIMESTAMPBLOCK, timestampvalidsize),
	      "returned entry size");
static_assert(offsetof(VIEWGRAB_TIMESTAMPBLOCK, producer) == offsetof(ZELO_TIMESTAMPBLOCK, timestampkind),
	      "producer");
static_assert(offsetof(VIEWGRAB_FRAMESTAMPBLOCK, filled) == offsetof(ZELO_FRAMESTAMPBLOCK, hdr.out_count),
	      "returned count");
static_assert(offsetof(VIEWGRAB_FRAMESTAMPBLOCK, stamps) == offsetof(ZELO_FRAMESTAMPBLOCK, framestamps),
	      "frame stamps");

int viewgrab::bufget_timestamp(void *block)
{
	auto *b = static_cast<VIEWGRAB_TIMESTAMPBLOCK *>(block);
	if (b == nullptr || b->size < (int)sizeof(VIEWGRAB_TIMESTAMPBLOCK) - 4)
		return ZELOERR_INVALIDPARAM;
	b->filled = 0;
	/* Entries go 8 bytes apart whatever size the caller gave. */
	b->validentrybytes = 8;
	b->producer = read_property_int(ZELO_IDPROP_TIMESTAMPPRODUCER, 0);
	if (b->entrybytes < 8 || b->stamps == nullptr || b->capacity <= 0)
		return ZELOERR_INVALIDPARAM;
	/* Stamps are kept per bundle frame: the held span counts them. */
	const long long endframes = ((long long)get_updated_frameindex(0) + 1) * get_framesperbuffer();
	if (endframes <= 0)
		return ZELOERR_NOTREADABLE;
	const int end = endframes > 0x7FFFFFFF ? 0x7FFFFFFF : (int)endframes;
	const int span = ring_span();
	if (span <= 0)
		return ZELOERR_UNREACH;
	if (b->first < end - span || b->first > end - 1)
		return ZELOERR_OUTOFRANGE;
	int n = end - b->first;
	if (n > span)
		n = span;
	if (n > b->capacity)
		n = b->capacity;
	uint8_t *out = reinterpret_cast<uint8_t *>(b->stamps);
	for (int i = 0; i < n; i++) {
		ZELO_TIMESTAMP ts;
		const int r = get_zelotimestamp((b->first + i) % span, ts, 0);
		if (r < 0)
			return r;
		memcpy(out + (size_t)i * 8, &ts, 8);
		b->filled++;
	}
	return 1;
}

int viewgrab::bufget_framestamp(void *block)
{
	auto *b = static_cast<VIEWGRAB_FRAMESTAMPBLOCK *>(block);
	if (b == nullptr || b->size < (int)sizeof(VIEWGRAB_FRAMESTAMPBLOCK) || b->stamps == nullptr ||
	    b->capacity <= 0)
		return ZELOERR_INVALIDPARAM;
	b->filled = 0;
	/* Stamps are kept per bundle frame: the held span counts them. */
	const long long endframes = ((long long)get_updated_frameindex(0) + 1) * get_framesperbuffer();
	if (endframes <= 0)
		return ZELOERR_NOTREADABLE;
	const int end = endframes > 0x7FFFFFFF ? 0x7FFFFFFF : (int)endframes;
	const int span = ring_span();
	if (span <= 0)
		return ZELOERR_UNREACH;
	if (b->first < end - span || b->first > end - 1)
		return ZELOERR_OUTOFRANGE;
	int n = end - b->first;
	if (n > span)
		n = span;
	if (n > b->capacity)
		n = b->capacity;
	for (int i = 0; i < n; i++) {
		int fs = 0;
		const int r = get_zeloframestamp((b->first + i) % span, fs, 0);
		if (r < 0)
			return r;
		b->stamps[i] = fs;
		b->filled++;
	}
	return 1;
}

/*
 * Footers.
 */

int viewgrab::read_camerafooter(const void *footer, int bigendian, VIEWGRAB_CAMERAFOOTER &out)
{
	const uint8_t *p = static_cast<const uint8_t *>(footer);
	out = VIEWGRAB_CAMERAFOOTER();
	if (read16(p, bigendian) != 0 || read16(p + 2, bigendian) != 0xFFFF || read16(p + 4, bigendian) != 0 ||
	    read16(p + 6, bigendian) != 0xFFFF)
		return 0;
	out.counter = (uint32_t)read16(p + 8, bigendian) << 16 | read16(p + 10, bigendian);
	out.framestamp = read16(p + 12, bigendian);
	out.extra = read16(p + 14, bigendian);
	return 1;
}

int viewgrab::get_footer1394_index(const void *frame, int position, int bits, int packed)
{
	const uint8_t *b = static_cast<const uint8_t *>(frame) + position;
	auto pixels12 = [&](int sub) {
		const int a = b[0] * 16 + b[1] / 16;
		const int bb = b[2] * 16 + (b[1] & 15) - sub;
		const int c = b[3] * 16 + b[4] / 16;
		const int d = b[5] * 16 + (b[4] & 15) - sub;
		if ((a & 0xFF) == (bb & 0xFF) && (a & 0xFF) == (c & 0xFF) && (a & 0xFF) == (d & 0xFF))
			return a & 0xFF;
		return -1;
	};
	if (!packed) {
		if (bits == 8)
			return b[1] > 0x80 ? b[1] - 0x80 : -1;
		if (bits == 16)
			return (b[0] == 0 && b[1] == 0 && (b[3] & 0x80)) ? b[2] + (b[3] - 0x80) * 256 : -1;
		if (bits == 12)
			return pixels12(0);
		return -1;
	}
	if (bits == 8)
		return (b[0] == b[1] - 0x80 && b[0] == b[2] && b[0] == b[3] - 0x80) ? b[0] : -1;
	if (bits == 16)
		return (b[1] == b[3] - 0x80 && b[1] == b[5] && b[1] == b[7] - 0x80) ? b[1] : -1;
	if (bits == 12)
		return pixels12(0x80);
	return -1;
}

int viewgrab::get_latestframeindex_with_footer(int modulus)
{
	const int n = m_frame_recordcount;
	if (modulus <= 0 || n <= 0 || m_frame_records == nullptr)
		return -1;
	const VIEWGRAB_FRAMERECORD *r = m_frame_records;
	int newest = 0;
	int largest = -1;
	for (int i = 0; i + 1 < n; i++) {
		const int gap = wrap(modulus + r[i + 1].key - r[i].key, modulus);
		if (gap > largest) {
			largest = gap;
			newest = i;
		}
	}
	if (wrap(modulus + r[0].key - r[n - 1].key, modulus) >= largest)
		newest = n - 1;
	int maxkey = r[0].key;
	for (int i = 1; i < n; i++) {
		if (r[i].key > maxkey)
			maxkey = r[i].key;
	}
	return r[newest].key < maxkey ? r[newest].key + modulus : r[newest].key;
}

int viewgrab::find_frameindex_with_footer(int key, int unpaired_only)
{
	for (int i = 0; i < m_frame_recordcount; i++) {
		if (m_frame_records[i].key == key && (!unpaired_only || m_frame_records[i].paired == 0)) {
			m_pair_index = i;
			return 1;
		}
	}
	m_pair_index = -1;
	return 0;
}

void viewgrab::mark_paired_for_multiview()
{
	if (m_pair_index >= 0 && m_pair_index < m_frame_recordcount)
		m_frame_records[m_pair_index].paired = 1;
}
