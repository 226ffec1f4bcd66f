/*
 * Grabber-backed view: time and frame stamps of delivered frames, the frame
 * record handed out by a frame lock, stamp blocks, camera footers and the
 * pairing of frames of two synchronised views.
 */
#include "viewgrab.h"

#include <string.h>

#include "framebuffer.h"
#include "grabbase3.h"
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

void viewgrab::record_stamps(int frameindex, int)
{
	if (m_stamp_time == nullptr || m_slot_count <= 0 || frameindex < 0)
		return;
	const int slot = frameindex % m_slot_count;
	unsigned sec = 0;
	int usec = 0;
	if (!m_timestamp->get_stamp(frameindex, sec, usec))
		return;
	m_stamp_time[slot].sec = sec;
	m_stamp_time[slot].microsec = usec;
	if (m_ring_count > 0) {
		const int r = frameindex % m_ring_count;
		m_stamp_frame[slot] = m_ring_framestamp[r];
		m_stamp_camera[slot] = m_ring_word2[r];
		m_stamp_attribute[slot] = m_ring_word3[r];
	}
}

int viewgrab::set_zeloframefooter_param()
{
	double views = 1;
	if (!read_property(ZELO_IDPROP_NUMBEROFVIEW, views) || views < 1)
		views = 1;
	const int v = views > 2 ? 2 : (int)views;
	const int n = 1;
	const int replaced = is_prepared_replace_marker() ? 8 * v : 0;
	const int total = n * (4 * v + 8 * v) + replaced + 4 * v * n;
	if (total != m_footer_bytes) {
		delete[] m_footer_buffer;
		m_footer_buffer = new uint8_t[total]();
		m_footer_bytes = total;
	}
	m_footer_views = v;
	return total;
}

void viewgrab::store_zelofooter(int frameindex, int datasize)
{
	if (m_frameset == nullptr || m_frameset->get_framecount() <= 0 || m_stamp_time == nullptr ||
	    frameindex < 0 || datasize < 0)
		return;
	set_zeloframefooter_param();
	const int slot = frameindex % m_slot_count;
	const int v = m_footer_views;
	uint8_t *p = m_footer_buffer;
	memset(p, 0, (size_t)m_footer_bytes);
	for (int i = 0; i < v; i++, p += 4)
		memcpy(p, &m_stamp_frame[slot], 4);
	for (int i = 0; i < v; i++, p += 8)
		memcpy(p, &m_stamp_time[slot], 8);
	if (is_prepared_replace_marker())
		p += 8 * v;
	for (int i = 0; i < v; i++, p += 4)
		memcpy(p, &m_stamp_camera[slot], 4);
	/* The frame buffer refuses a footer that would pass its frame's end. */
	m_frameset->set_zelofooter(frameindex % m_frameset->get_framecount(), datasize, m_footer_buffer,
				   m_footer_bytes);
}

int viewgrab::get_zelotimestamp(int index, ZELO_TIMESTAMP &ts, int)
{
	if (m_stamp_time == nullptr)
		return ZELOERR_UNREACH;
	ts = m_stamp_time[wrap(index, m_slot_count)];
	return 1;
}

int viewgrab::get_zeloframestamp(int index, int &stamp, int)
{
	if (m_stamp_frame == nullptr)
		return ZELOERR_UNREACH;
	stamp = m_stamp_frame[wrap(index, m_slot_count)];
	return 1;
}

int viewgrab::get_zelocamerastamp(int index, int &stamp, int)
{
	if (m_stamp_camera == nullptr)
		return ZELOERR_UNREACH;
	stamp = m_stamp_camera[wrap(index, m_slot_count)];
	return 1;
}

int viewgrab::buf_lockframe(void *frame, ZELOBUF_FRAME &rec)
{
	const int size = rec.size;
	if (size < 4)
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
		work.rowbytes = m_dimension.user_rowbytes;
	work.buf = frame;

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
		cs = m_stamp_attribute != nullptr ? m_stamp_attribute[wrap(index, m_slot_count)] : 0;
		if (cs < 0)
			cs = 0;
	} else if (get_zelocamerastamp(index, cs, 1) < 0) {
		cs = 0;
	}
	work.camerastamp = cs;
	return 1;
}

int viewgrab::buf_copyframe(void *source, ZELOBUF_FRAME &rec)
{
	const int size = rec.size;
	if (size < (int)sizeof(ZELOBUF_FRAME) || source == nullptr || rec.buf == nullptr)
		return ZELOERR_INVALIDPARAM;
	/* One view per frame: a view selection has nothing to pick. */
	if (rec.option & 0xE00000)
		return ZELOERR_INVALIDVALUE;
	const int width = m_dimension.user_width;
	const int height = m_dimension.user_height;
	const int srcrowbytes = m_dimension.user_rowbytes;
	if (width <= 0 || height <= 0 || srcrowbytes <= 0)
		return ZELOERR_NOTREADY;
	const int pixelbytes = srcrowbytes / width;
	if (rec.left < 0 || rec.top < 0 || rec.width <= 0 || rec.height <= 0 || rec.left > width - rec.width ||
	    rec.top > height - rec.height)
		return ZELOERR_INVALIDPARAM;
	const int linebytes = rec.width * pixelbytes;
	if (rec.rowbytes < linebytes)
		return ZELOERR_INVALIDPARAM;
	const char *src = static_cast<const char *>(source) + (size_t)rec.top * srcrowbytes +
			  (size_t)rec.left * pixelbytes;
	char *dst = static_cast<char *>(rec.buf);
	for (int y = 0; y < rec.height; y++)
		memcpy(dst + (size_t)y * rec.rowbytes, src + (size_t)y * srcrowbytes, (size_t)linebytes);

	ZELOBUF_FRAME work = rec;
	int pixeltype = 0;
	getvalue_pixeltype(pixeltype, 0);
	work.type = pixeltype;
	const int r = fill_stamps(rec.iFrame, rec.option, work);
	if (r < 0)
		return r;
	rec = work;
	return 1;
}

int viewgrab::buf_copyframe(void *source, void *replaced, int replaced_offset, int replaced_bytes,
			    ZELOBUF_FRAME &rec)
{
	const int r = buf_copyframe(source, rec);
	if (r < 0 || replaced == nullptr || replaced_bytes <= 0)
		return r;
	/* Put back the first data the device's marker replaced, where it lies
	 * inside the copied rectangle of a whole-frame copy. */
	if (rec.left == 0 && rec.top == 0 && rec.rowbytes == m_dimension.user_rowbytes && replaced_offset >= 0 &&
	    (long long)replaced_offset + replaced_bytes <= (long long)rec.rowbytes * rec.height)
		memcpy(static_cast<char *>(rec.buf) + replaced_offset, replaced, (size_t)replaced_bytes);
	return r;
}

int viewgrab::bufget_timestamp(void *block)
{
	auto *b = static_cast<VIEWGRAB_TIMESTAMPBLOCK *>(block);
	if (b == nullptr || b->size < (int)sizeof(VIEWGRAB_TIMESTAMPBLOCK) - 4)
		return ZELOERR_INVALIDPARAM;
	b->filled = 0;
	b->producer = read_property_int(ZELO_IDPROP_TIMESTAMPPRODUCER, 0);
	if (b->entrybytes < 8 || b->stamps == nullptr || b->capacity <= 0)
		return ZELOERR_INVALIDPARAM;
	const int end = get_updated_frameindex(0) + 1;
	if (end <= 0)
		return ZELOERR_NOTREADABLE;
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
	const int end = get_updated_frameindex(0) + 1;
	if (end <= 0)
		return ZELOERR_NOTREADABLE;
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
