/*
 * Recording session: reading a recorded frame of the current session back
 * from the file (through the writer's thread while it records), putting
 * back the bytes a replace marker covered, cutting one view out of a shared
 * slot, honouring orientation and per-frame readout direction, and taking
 * the stamps from the frame's footer. Every position that comes from the
 * file is checked against the buffer it is read from.
 */
#include "zelorec_v100.h"

#include <string.h>

#include "imageprocess.h"
#include "zepixrec_v100.h"

namespace {

// Size of a pixel in the finished image, used for store.target and for the rows handed to the
// caller. Types 3 and 5 lie packed in the file at one and a half bytes (see source_rowbytes) but
// come out as two, so this must not be used to measure their source rows.
int pixelbytes_of(int pixeltype)
{
	return pixeltype == 2 || pixeltype == 3 || pixeltype == 5 ? 2 : 1;
}

// The packed types 3 and 5 are already unpacked to 2-byte pixels when a buffer reaches the caller,
// so they are reported as type 2.
int reported_pixeltype(int pixeltype)
{
	return pixeltype == 3 || pixeltype == 5 ? 2 : pixeltype;
}

/* Bytes a source row of the region [left, left + width) takes. */
int64_t source_rowbytes(int processtype, int pixeltype, int left, int width)
{
	// The length is counted from the start of the row, not from left, because region_fits adds no
	// column offset of its own. For packed rows with left 2 and width 3, end is 5 and (5 * 3 + 1)
	// / 2 gives 8 bytes, the odd half byte rounded up.
	const int64_t end = (int64_t)left + width;
	if ((processtype & 0x7) == 2 || pixeltype == 3 || pixeltype == 5)
		return (end * 3 + 1) / 2;
	return end * pixelbytes_of(pixeltype);
}

// Copies four bytes in the machine's own byte order. When the position is outside the buffer it
// returns false and leaves value untouched, so callers test the result before using it.
bool read_u32(const std::vector<uint8_t> &buffer, int64_t at, uint32_t &value)
{
	if (at < 0 || at + 4 > (int64_t)buffer.size())
		return false;
	memcpy(&value, buffer.data() + at, 4);
	return true;
}

} // namespace

// Bits 16 to 18 of the process type hold the orientation, and from 4 upwards width and height
// change places. 0x50000 gives 1; 0x20000, the bit added for frames read in the other direction,
// gives 0 and keeps the dimensions.
int ZELOREC_v100::is_switch_horz_vert(int processtype)
{
	return (processtype & 0x70000) >= 0x40000 ? 1 : 0;
}

// The first view decides for the whole session. With no view info yet the answer is 0 instead of
// an access to an empty vector.
int ZELOREC_v100::is_qvt_imageformat()
{
	return !m_viewinfo.empty() && (m_viewinfo[0].processtype & 0x7) == 4 ? 1 : 0;
}

// Tests whether the region's last row ends inside the buffer. That row needs rowlength bytes, not
// a full rowbytes: with start 0, rowbytes 100, rowlength 80, top 2 and height 3 the end is 4 * 100
// + 80 = 480. The unnamed parameter is the left column, which rowlength already includes. The sum
// is done in 64 bits so that large frames do not overflow.
int ZELOREC_v100::region_fits(int64_t bytes, int64_t start, int rowbytes, int rowlength, int, int top, int width,
			      int height)
{
	if (start < 0 || top < 0 || width < 0 || height < 0 || rowbytes < 0 || rowlength < 0)
		return 0;
	if (width == 0 || height == 0)
		return 1;
	// A row longer than the distance between rows would run on into the next one.
	if (rowlength > rowbytes)
		return 0;
	return start + ((int64_t)top + height - 1) * rowbytes + rowlength <= bytes ? 1 : 0;
}

/*
 * Reading the slot.
 */

int ZELOREC_v100::read_recordedimage(int frame, const ZEPIX_VIEWINFOv100 &info, ZELOREC_VIEWMETAINFOv100 &store)
{
	if (frame < 0)
		return ZELOERR_INVALIDFRAMEINDEX;
	if (store.readbuffer.empty())
		return ZELOERR_INVALIDVIEW;
	int64_t offset;
	// Frames with a table of offsets are looked up, as their places cannot be computed. The
	// table's values count from the first view's frameoffset, whichever view is read, and are
	// taken under m_storelock, which write_frameoffsets also holds.
	if (!store.frameoffset.empty()) {
		std::lock_guard<std::mutex> lock(m_storelock);
		if ((size_t)frame >= store.frameoffset.size())
			return ZELOERR_INVALIDFRAMEINDEX;
		offset = m_sessionstart + (int64_t)m_viewinfo[0].frameoffset + store.frameoffset[(size_t)frame];
	} else if (info.framesperbundle < 1) {
		// Without bundles the frames follow one another at a distance of framebytes.
		offset = m_sessionstart + (int64_t)info.frameoffset + (int64_t)frame * info.framebytes;
	} else {
		// With bundles the whole slot holding the frame is read, and the frame is found inside it
		// later. For 4 frames per bundle, frame 6 is in slot 6 / 4 = 1, one stride after the
		// first.
		offset = m_sessionstart + (int64_t)info.frameoffset + (int64_t)(frame / info.framesperbundle) * info.stride;
	}
	return m_writer->readimage(store.readbuffer.data(), (int)store.readbuffer.size(), offset);
}

// Variant for views whose frames share slots. A session with an offset table goes to the other
// overload. Otherwise view 1 takes its bundle size from the second info, but bundled slots are
// still placed by the first view's frameoffset and stride, since the slot belongs to the views
// together.
int ZELOREC_v100::read_recordedimage(int frame, int view, const ZEPIX_VIEWINFOv100 &first,
				     const ZEPIX_VIEWINFOv100 *second, ZELOREC_VIEWMETAINFOv100 &store)
{
	if (frame < 0)
		return ZELOERR_INVALIDFRAMEINDEX;
	if (!store.frameoffset.empty())
		return read_recordedimage(frame, first, store);
	if (store.readbuffer.empty())
		return ZELOERR_INVALIDVIEW;
	const ZEPIX_VIEWINFOv100 &info = view == 1 && second != nullptr ? *second : first;
	int64_t offset;
	if (info.framesperbundle < 1)
		offset = m_sessionstart + (int64_t)info.frameoffset + (int64_t)frame * info.framebytes;
	else
		offset = m_sessionstart + (int64_t)first.frameoffset + (int64_t)(frame / info.framesperbundle) * first.stride;
	return m_writer->readimage(store.readbuffer.data(), (int)store.readbuffer.size(), offset);
}

// Fills the view's readbuffer with the slot that holds the frame; lockframe and copyframe must
// call it before they restore replaced bytes, cut the image or read the footer, because those
// steps work on that buffer. The caller has already checked view against both vectors.
int ZELOREC_v100::read_slot(int frame, int view)
{
	const ZEPIX_VIEWINFOv100 &info = m_viewinfo[(size_t)view];
	ZELOREC_VIEWMETAINFOv100 &store = m_stores[(size_t)view];
	if (m_views == 1 || is_qvt_imageformat() || info.layout == 1)
		return read_recordedimage(frame, info, store);
	return read_recordedimage(frame, view, m_viewinfo[0], m_views > 1 ? &m_viewinfo[1] : nullptr, store);
}

// Position in readbuffer from which the offsets in m_footerparts count. It is -1 when the length
// in the frame cannot be read, which makes read_stamps and read_imageattribute leave the footer
// alone.
int64_t ZELOREC_v100::footer_base(ZELOREC_VIEWMETAINFOv100 &store)
{
	if (is_qvt_imageformat()) {
		// The maker's frame says where its image ends.
		uint32_t length = 0;
		return read_u32(store.readbuffer, 12, length) ? (int64_t)length : -1;
	}
	const ZEPIX_VIEWINFOv100 &first = m_viewinfo[0];
	if (m_views == 1)
		return (int64_t)first.framebytes * first.framesperbundle;
	// For bundles of several views in these layouts the footer offsets count from the start of the
	// buffer itself.
	if (first.framesperbundle >= 2 && first.layout != 0)
		return 0;
	// Otherwise the footer follows the images of all views: with 4 frames per bundle and views of
	// 1000 and 500 bytes, the base is 4000 + 2000 = 6000.
	int64_t sum = 0;
	for (const ZEPIX_VIEWINFOv100 &vi : m_viewinfo)
		sum += (int64_t)vi.framebytes * vi.framesperbundle;
	return sum;
}

// Copies the image bytes that were saved in the footer back over the marker, inside readbuffer. It
// must run after read_slot and before the image is cut, or the marker would show in the picture.
// Both callers use it for view 0.
void ZELOREC_v100::restore_replacedata(int frame, ZELOREC_VIEWMETAINFOv100 &store)
{
	if (store.replaceunit <= 0 || !m_footerparts[2].present)
		return;
	// The marker is placed in one frame out of step: with a step of 3, frames 0, 3 and 6 are
	// restored and the others are left as read. A step of 0 or less counts as 1, which also avoids
	// a division by zero.
	const int step = store.replacestep > 0 ? store.replacestep : 1;
	if (frame % step != 0)
		return;
	int64_t base;
	if (is_qvt_imageformat()) {
		uint32_t length = 0;
		if (!read_u32(store.readbuffer, 12, length))
			return;
		base = length;
	} else {
		base = (int64_t)m_viewinfo[0].framebytes * m_viewinfo[0].framesperbundle;
	}
	const int64_t from = base + m_footerparts[2].offset;
	const int64_t to = store.replaceoffset;
	const int64_t unit = store.replaceunit;
	const int64_t size = (int64_t)store.readbuffer.size();
	// The offsets come from the frame (the maker's format): both ends stay
	// inside the slot or nothing moves.
	if (from < 0 || to < 0 || from + unit > size || to + unit > size)
		return;
	// Source and target are in the same buffer and may overlap, hence memmove.
	memmove(store.readbuffer.data() + to, store.readbuffer.data() + from, (size_t)unit);
}

void ZELOREC_v100::read_stamps(int frame, int view, ZELOREC_VIEWMETAINFOv100 &store, int64_t base,
			       ZELOREC_FRAME &rec)
{
	const int fpb = m_viewinfo[0].framesperbundle > 0 ? m_viewinfo[0].framesperbundle : 1;
	// Stamps are grouped by view and, within a view, by place in the bundle. With 4 frames per
	// bundle, view 1 and frame 6 give entry 1 * 4 + 2 = 6, so the frame stamp is 24 bytes and the
	// time stamp 48 bytes into its part. A stamp that is absent or outside the buffer leaves the
	// field in rec as it was.
	const int64_t entry = (int64_t)view * fpb + frame % fpb;
	if (base < 0)
		return;
	uint32_t value = 0;
	if (m_footerparts[0].present && read_u32(store.readbuffer, base + m_footerparts[0].offset + entry * 4, value))
		rec.framestamp = (int32_t)value;
	const int64_t at = base + m_footerparts[1].offset + entry * 8;
	if (m_footerparts[1].present && at >= 0 && at + 8 <= (int64_t)store.readbuffer.size())
		memcpy(&rec.timestamp, store.readbuffer.data() + at, 8);
}

// Reads the frame's attribute from the footer with the same entry order as read_stamps. Callers
// take 1 or more as a frame read in the other direction; an attribute that is absent or out of
// range gives 0, the normal direction.
int ZELOREC_v100::read_imageattribute(int frame, int view, ZELOREC_VIEWMETAINFOv100 &store, int64_t base)
{
	if (!m_footerparts[3].present || base < 0)
		return 0;
	const int fpb = m_viewinfo[0].framesperbundle > 0 ? m_viewinfo[0].framesperbundle : 1;
	const int64_t entry = (int64_t)view * fpb + frame % fpb;
	uint32_t value = 0;
	if (!read_u32(store.readbuffer, base + m_footerparts[3].offset + entry * 4, value))
		return 0;
	return (int32_t)value;
}

/*
 * One view's image.
 */

int ZELOREC_v100::make_targetimage(int view, int frame, const ZEPIX_VIEWINFOv100 &info,
				   ZELOREC_VIEWMETAINFOv100 &store, int64_t base)
{
	const int pt = (int)info.pixeltype;
	const int pb = pixelbytes_of(pt);
	IMAGEPROCESS_IMAGEFORMAT format;
	// copy_frame works with the format set beforehand, and do_imageprocess_highcontrast sets a
	// different one, so the format is set anew for each image.
	memset(&format, 0, sizeof format);
	format.size = 28;
	format.width = (int32_t)info.width;
	format.height = (int32_t)info.height * (info.layout == 1 ? 2 : 1);
	format.reserved2 = (int32_t)info.rowbytes;
	format.pixelkind = pt;
	m_imageprocess->set_imageformat(format);

	const int fpb = info.framesperbundle;
	// Start of the frame inside its slot. In layout 0 a bundle holds the images of all views for
	// one frame before those of the next: with views of 1000 and 500 bytes, frame 6 of bundles of
	// 4 starts at 2 * 1500 = 3000. In the other layouts with several views it stays 0.
	int64_t source = 0;
	if (fpb >= 2) {
		if (m_views == 1) {
			source = (int64_t)(frame % fpb) * info.framebytes;
		} else if (info.layout == 0) {
			int64_t sum = 0;
			for (const ZEPIX_VIEWINFOv100 &vi : m_viewinfo)
				sum += vi.framebytes;
			source = (int64_t)(frame % fpb) * sum;
		}
	}
	int64_t before = 0;
	for (int c = 0; c < view; c++)
		before += m_viewinfo[(size_t)c].height;

	int type = (int)info.processtype;
	int64_t top;
	if (is_qvt_imageformat()) {
		top = info.top + before;
	} else if (m_bidirectional) {
		top = info.top;
		// The direction can change from frame to frame, so the bit goes into the local type and
		// m_viewinfo stays as it is.
		if (read_imageattribute(frame, view, store, base) >= 1)
			type |= 0x20000;
	} else if (info.layout == 1) {
		top = (int64_t)view * info.height;
	} else {
		top = info.top + before;
	}

	// Orientation is taken from the view's own process type. The target's rows are as long as the
	// turned image is wide, while the region passed to copy_frame keeps the source's width and
	// height.
	const int swapped = is_switch_horz_vert((int)info.processtype);
	const int64_t width = swapped ? info.height : info.width;
	const int64_t dstrowbytes = width * pb;
	if ((int64_t)store.target.size() < (int64_t)info.width * info.height * pb)
		return ZELOERR_INVALIDIMAGE;
	const int64_t bytes = (int64_t)store.readbuffer.size();
	if ((type & 0x7) == 4) {
		// The row test below does not apply to this format, so the converter is told how many
		// bytes are left after the frame's start. The other formats are checked row by row, and
		// top is compared with the int range before it is narrowed.
		m_imageprocess->set_qvtformat_framelimit(bytes - source);
	} else if (top > 0x7FFFFFFF ||
		   !region_fits(bytes, source, (int)info.rowbytes,
				(int)source_rowbytes(type, pt, (int)info.left, (int)info.width), (int)info.left, (int)top,
				(int)info.width, (int)info.height)) {
		return ZELOERR_INVALIDIMAGE;
	}
	return m_imageprocess->copy_frame(store.target.data(), (int)dstrowbytes, store.readbuffer.data() + source,
					  (int)info.rowbytes, type, (int)info.left, (int)top, (int)info.width,
					  (int)info.height, nullptr);
}

// Runs the high contrast step from src to dst, which must differ in neither size nor orientation.
// Both callers pass a finished target image as src and m_scratch as dst, which is why the needed
// size is tested against m_scratch.
int ZELOREC_v100::do_imageprocess_highcontrast(void *src, int srcrowbytes, void *dst, int dstrowbytes, int pixeltype,
					       int width, int height)
{
	if (!m_hcenabled)
		return ZELOERR_NOTSUPPORT;
	if ((int64_t)dstrowbytes * height > (int64_t)m_scratch.size())
		return ZELOERR_INVALIDIMAGE;
	IMAGEPROCESS_IMAGEFORMAT format;
	memset(&format, 0, sizeof format);
	format.size = 28;
	format.width = width;
	format.height = height;
	format.reserved2 = srcrowbytes;
	format.pixelkind = pixeltype;
	m_imageprocess->set_imageformat(format);
	m_imageprocess->set_highcontrast_param(m_hckernelsize, (m_hckernelflags & 1) ? m_hckernel : nullptr,
					       m_hcparam1, m_hcparam2);
	// The flag stays set in m_imageprocess between calls, so it is cleared after the copy whatever
	// the result; otherwise the next plain copy would be processed too.
	m_imageprocess->set_processflags(IMAGEPROCESS_FLAG_HIGHCONTRAST);
	const int r = m_imageprocess->copy_frame(dst, dstrowbytes, src, srcrowbytes, 1, 0, 0, width, height, nullptr);
	m_imageprocess->set_processflags(0);
	return r;
}

/*
 * Whole rows of a plain one-view frame, read without the slot buffer.
 */

int ZELOREC_v100::can_read_rows_direct(const ZEPIX_VIEWINFOv100 &info, const ZELOREC_VIEWMETAINFOv100 &store,
				       const ZELOREC_FRAME &rec)
{
	const int pb = pixelbytes_of((int)info.pixeltype);
	return m_views == 1 && !m_bidirectional && (info.processtype & 0x70007) == 1 &&
	       (info.pixeltype == 1 || info.pixeltype == 2) && info.layout == 0 && store.frameoffset.empty() &&
	       store.replaceunit <= 0 && info.left == 0 && rec.left == 0 && (uint32_t)rec.width == info.width &&
	       (int64_t)info.rowbytes == (int64_t)info.width * pb && (uint32_t)rec.rowbytes == info.rowbytes;
}

// Reads the wanted rows straight into rec.buf, then the footer for the stamps. It relies on the
// checks of can_read_rows_direct and on copyframe having tested the rectangle and buffer. For 4
// frames per bundle, frame 6 is the third image of the second slot.
int ZELOREC_v100::read_rows_direct(int frame, const ZEPIX_VIEWINFOv100 &info, ZELOREC_VIEWMETAINFOv100 &store,
				   const ZELOREC_FRAME &rec, ZELOREC_FRAME &work)
{
	const int64_t fpb = info.framesperbundle > 0 ? info.framesperbundle : 1;
	const int64_t slot = m_sessionstart + (int64_t)info.frameoffset + (frame / fpb) * info.stride;
	const int64_t image = (frame % fpb) * info.framebytes;
	const int64_t first = (int64_t)info.top + rec.top;
	// The rows lie inside the frame's image.
	if ((first + rec.height) * info.rowbytes > info.framebytes)
		return ZELOERR_INVALIDIMAGE;
	// A rectangle without rows reads no pixels but still gets its stamps.
	int r = 1;
	if (rec.height > 0)
		r = m_writer->readimage(rec.buf, (int)(rec.height * (int64_t)info.rowbytes),
					slot + image + first * info.rowbytes);
	if (r < 0)
		return r;
	const int64_t base = (int64_t)info.framebytes * fpb;
	// The footer goes to the place in readbuffer where a full slot read would put it, so
	// read_stamps can use the same offsets. The image part of readbuffer is not refreshed and must
	// not be used after this.
	const int64_t footer = (int64_t)store.readbuffer.size() - base;
	if (footer > 0) {
		r = m_writer->readimage(store.readbuffer.data() + base, (int)footer, slot + base);
		if (r < 0)
			return r;
		read_stamps(frame, 0, store, base, work);
	}
	return 1;
}

/*
 * lockframe and copyframe.
 */

int ZELOREC_v100::check_frameread(ZELOREC_FRAME &rec, int &view, int copy)
{
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	// The fields a read takes end at the rectangle's top.
	if (rec.size < (int32_t)offsetof(ZELOREC_FRAME, timestamp))
		return ZELOERR_INVALIDPARAM;
	const int frames = frame_count();
	// While recording goes on, a first frame may still come, so the caller is told to try later;
	// afterwards there is nothing to wait for.
	if (frames == 0)
		return m_writer->is_recording() ? ZELOERR_BUSY : ZELOERR_INVALIDFRAMEINDEX;
	if (rec.iFrame >= frames)
		return copy ? ZELOERR_INVALIDPARAM : ZELOERR_INVALIDFRAMEINDEX;
	// Bits 20 to 23 choose the view, counted from 1. Both 0 and 1 mean the first view, and 2 gives
	// index 1.
	const int selector = (rec.option & 0xF00000) >> 20;
	view = selector == 0 ? 0 : selector - 1;
	if (view >= m_views || (size_t)view >= m_stores.size())
		return ZELOERR_INVALIDVIEW;
	if ((size_t)view >= m_viewinfo.size())
		return copy ? ZELOERR_INVALIDVALUE : ZELOERR_INVALIDVIEW;
	return 1;
}

// Hands out a pointer into the session's own memory instead of copying. The picture stays valid
// until a later call rebuilds store.target or m_scratch, and m_scratch is shared by the views.
// m_oplock keeps two reads from using these buffers at once.
int ZELOREC_v100::lockframe(ZELOREC_FRAME *caller)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (caller == nullptr)
		return ZELOERR_INVALIDPARAM;
	int view = 0;
	int r = check_frameread(*caller, view, 0);
	if (r < 0)
		return r;
	// High contrast has to be asked for alone and be enabled. Other processing bits pass here and
	// are refused further down.
	const int processing = caller->option & 0xFF0;
	if ((processing & 0x10) && (processing != 0x10 || !m_hcenabled))
		return ZELOERR_INVALIDMEMBER_3;

	// The caller's structure may be shorter or longer than this one. The work copy is zeroed and
	// then filled with the part both know, and only that part is written back; a longer structure
	// has its tail cleared.
	const size_t keep = caller->size < (int32_t)sizeof(ZELOREC_FRAME) ? (size_t)caller->size : sizeof(ZELOREC_FRAME);
	ZELOREC_FRAME work;
	memset(&work, 0, sizeof work);
	memcpy(&work, caller, keep);
	if (work.iFrame < 0)
		work.iFrame = frame_count() - 1;
	const int frame = work.iFrame;
	const ZEPIX_VIEWINFOv100 &info = m_viewinfo[(size_t)view];
	ZELOREC_VIEWMETAINFOv100 &store = m_stores[(size_t)view];

	r = read_slot(frame, view);
	if (r >= 0) {
		if (view == 0)
			restore_replacedata(frame, store);
		const int pt = (int)info.pixeltype;
		const int swapped = is_switch_horz_vert((int)info.processtype);
		work.type = reported_pixeltype(pt);
		work.width = (int32_t)(swapped ? info.height : info.width);
		work.height = (int32_t)(swapped ? info.width : info.height);
		work.rowbytes = work.width * pixelbytes_of(pt);
		work.left = 0;
		work.top = 0;
		const int64_t base = footer_base(store);
		r = make_targetimage(view, frame, info, store, base);
		if (r < 0)
			return r;
		if (processing & 0x10) {
			r = do_imageprocess_highcontrast(store.target.data(), work.rowbytes, m_scratch.data(),
							 work.rowbytes, pt, work.width, work.height);
			if (r < 0)
				return r;
			work.buf = m_scratch.data();
		} else if (processing != 0) {
			return ZELOERR_NOTIMPLEMENT;
		} else {
			work.buf = store.target.data();
		}
		read_stamps(frame, view, store, base, work);
	}
	// Reached after a failed slot read as well, so the caller then still gets the frame number
	// that a negative iFrame stood for. The early returns above leave the caller's structure
	// unchanged.
	memcpy(caller, &work, keep);
	if (caller->size > (int32_t)sizeof(ZELOREC_FRAME))
		memset(reinterpret_cast<uint8_t *>(caller) + sizeof(ZELOREC_FRAME), 0,
		       (size_t)caller->size - sizeof(ZELOREC_FRAME));
	return r;
}

// Copies a rectangle of the frame into the caller's buffer, by the cheapest of several ways: rows
// read directly from the file, a cut from the slot, or a cut from a whole image made first. The
// rectangle is given in the picture as seen, after turning.
int ZELOREC_v100::copyframe(ZELOREC_FRAME *caller)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (caller == nullptr)
		return ZELOERR_INVALIDPARAM;
	int view = 0;
	int r = check_frameread(*caller, view, 1);
	if (r < 0)
		return r;
	const ZEPIX_VIEWINFOv100 &info = m_viewinfo[(size_t)view];
	ZELOREC_VIEWMETAINFOv100 &store = m_stores[(size_t)view];
	const int pt = (int)info.pixeltype;
	const int pb = pixelbytes_of(pt);
	const int swapped = is_switch_horz_vert((int)info.processtype);
	const int64_t fw = swapped ? info.height : info.width;
	const int64_t fh = swapped ? info.width : info.height;
	// The rectangle lies inside the frame, and the caller's rows hold it.
	if (caller->left < 0 || caller->top < 0 || caller->width < 0 || caller->height < 0 ||
	    (int64_t)caller->left + caller->width > fw || (int64_t)caller->top + caller->height > fh)
		return ZELOERR_INVALIDVALUE;
	if (caller->buf == nullptr || (int64_t)caller->rowbytes < (int64_t)caller->width * pb)
		return ZELOERR_INVALIDVALUE;
	const int processing = caller->option & 0xFF0;
	if ((processing & 0x10) && (processing != 0x10 || !m_hcenabled))
		return ZELOERR_INVALIDMEMBER_3;

	const size_t keep = caller->size < (int32_t)sizeof(ZELOREC_FRAME) ? (size_t)caller->size : sizeof(ZELOREC_FRAME);
	ZELOREC_FRAME work;
	memset(&work, 0, sizeof work);
	memcpy(&work, caller, keep);
	if (work.iFrame < 0)
		work.iFrame = frame_count() - 1;
	const int frame = work.iFrame;

	if (processing == 0 && can_read_rows_direct(info, store, *caller)) {
		// Whole rows as they lie in the file: read straight into the
		// caller's buffer, and the footer for the stamps.
		r = read_rows_direct(frame, info, store, *caller, work);
		if (r >= 0)
			work.type = reported_pixeltype(pt);
		memcpy(caller, &work, keep);
		if (caller->size > (int32_t)sizeof(ZELOREC_FRAME))
			memset(reinterpret_cast<uint8_t *>(caller) + sizeof(ZELOREC_FRAME), 0,
			       (size_t)caller->size - sizeof(ZELOREC_FRAME));
		return r;
	}

	r = read_slot(frame, view);
	if (r >= 0) {
		if (view == 0)
			restore_replacedata(frame, store);
		IMAGEPROCESS_IMAGEFORMAT format;
		memset(&format, 0, sizeof format);
		format.size = 28;
		format.width = (int32_t)info.width;
		format.height = (int32_t)info.height * (info.layout == 1 || info.layout == 2 ? 2 : 1);
		format.reserved2 = (int32_t)info.rowbytes;
		format.pixelkind = pt;
		m_imageprocess->set_imageformat(format);

		const int fpb = info.framesperbundle;
		int64_t source = 0;
		if (fpb >= 2) {
			if (m_views == 1) {
				source = (int64_t)(frame % fpb) * info.framebytes;
			} else if (info.layout == 0) {
				int64_t sum = 0;
				for (const ZEPIX_VIEWINFOv100 &vi : m_viewinfo)
					sum += vi.framebytes;
				source = (int64_t)(frame % fpb) * sum;
			}
		}
		// A view of a shared slot lies below the views before it.
		int64_t before = 0;
		// In the other layouts before stays 0, and the view's position is added through view *
		// info.height below, so it is not counted twice.
		if (m_views > 1 && info.layout == 0 && !is_qvt_imageformat())
			for (int c = 0; c < view; c++)
				before += m_viewinfo[(size_t)c].height;
		const int64_t base = footer_base(store);
		const int64_t bytes = (int64_t)store.readbuffer.size();
		int type = (int)info.processtype;
		if (m_bidirectional) {
			int64_t top;
			if (read_imageattribute(frame, view, store, base) >= 1) {
				type |= 0x20000;
				// The rows of such a frame lie in reverse, so the rectangle is measured from the
				// other end: in a view 1000 rows high, 200 rows from row 100 are found at 1000 -
				// 200 - 100 = 700.
				top = (int64_t)info.height - caller->height - caller->top;
			} else {
				top = info.top + caller->top;
			}
			const int left = (int)info.left + caller->left;
			if (top < 0 || !region_fits(bytes, source, (int)info.rowbytes,
						    (int)source_rowbytes(type, pt, left, caller->width), left, (int)top,
						    caller->width, caller->height))
				return ZELOERR_INVALIDIMAGE;
			r = m_imageprocess->copy_frame(caller->buf, caller->rowbytes, store.readbuffer.data() + source,
						       (int)info.rowbytes, type, left, (int)top, caller->width,
						       caller->height, nullptr);
		} else if (processing != 0 || (info.processtype & 0x70000) != 0) {
			// Processed or turned frames are made whole first; the
			// rectangle is then cut from the frame as it is seen.
			r = make_targetimage(view, frame, info, store, base);
			if (r < 0)
				return r;
			if (processing != 0 && !(processing & 0x10))
				return ZELOERR_NOTIMPLEMENT;
			const int framerowbytes = (int)fw * pb;
			const uint8_t *image = store.target.data();
			if (processing != 0) {
				r = do_imageprocess_highcontrast(store.target.data(), framerowbytes, m_scratch.data(),
								 framerowbytes, pt, (int)fw, (int)fh);
				if (r < 0)
					return r;
				image = m_scratch.data();
			}
			// The whole image has no padding between rows, while the caller's rows may. Copying
			// width * pb bytes per row leaves the caller's padding untouched.
			const uint8_t *src = image + (int64_t)caller->left * pb + (int64_t)caller->top * framerowbytes;
			uint8_t *dst = static_cast<uint8_t *>(caller->buf);
			for (int y = 0; y < caller->height; y++)
				memcpy(dst + (int64_t)y * caller->rowbytes, src + (int64_t)y * framerowbytes,
				       (size_t)caller->width * pb);
		} else {
			const int64_t top = info.top + before + caller->top +
					    (info.layout == 1 || info.layout == 2 ? (int64_t)view * info.height : 0);
			const int left = (int)info.left + caller->left;
			if ((type & 0x7) == 4)
				m_imageprocess->set_qvtformat_framelimit(bytes - source);
			else if (top > 0x7FFFFFFF ||
				 !region_fits(bytes, source, (int)info.rowbytes,
					      (int)source_rowbytes(type, pt, left, caller->width), left, (int)top,
					      caller->width, caller->height))
				return ZELOERR_INVALIDIMAGE;
			r = m_imageprocess->copy_frame(caller->buf, caller->rowbytes, store.readbuffer.data() + source,
						       (int)info.rowbytes, type, left, (int)top, caller->width,
						       caller->height, nullptr);
		}
		// On failure the caller's structure stays as it was, although its pixel buffer may already
		// have been written to.
		if (r < 0)
			return r;
		work.type = reported_pixeltype(pt);
		read_stamps(frame, view, store, base, work);
	}
	memcpy(caller, &work, keep);
	if (caller->size > (int32_t)sizeof(ZELOREC_FRAME))
		memset(reinterpret_cast<uint8_t *>(caller) + sizeof(ZELOREC_FRAME), 0,
		       (size_t)caller->size - sizeof(ZELOREC_FRAME));
	return r;
}
