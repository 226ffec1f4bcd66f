/*
 * Grabber-backed view: frame access. Copies of a frame (or a rectangle of
 * it) into the application's memory in pieces, optionally through the
 * high-contrast or distortion processing; the whole-frame conversions behind
 * the old interface's data lock; display bitmaps; frames that carry the
 * maker's own header; and the bytes in front of the image in a raw frame.
 *
 * All pixel work goes through the view's imageprocess, which is only used
 * from the application's thread under the device's frame-access lock.
 */
#include "viewgrab.h"

#include <stdint.h>
#include <string.h>

#include "copyimagebase.h"
#include "framebuffer.h"
#include "grabbase3.h"
#include "imageprocess.h"
#include "zeloerr.h"

namespace {

enum : int {
	OPTION_HIGHCONTRAST = 0x10,
	OPTION_DISTORTION = 0x20,
	OPTION_VIEWSELECT = 0xF00000,
	OPTION_ANYVIEW = 0xE00000,
	OPTION_VIEW1 = 0x100000,
	OPTION_VIEW2 = 0x200000,
	PROCESS_MIRROR_VERTICAL = 0x20000,
	PROCESS_BITMAP8 = 0x100000,
	PROCESS_BITMAP24 = 0x200000,
	PROCESSVALUE_NONE = 0,
	PROCESSVALUE_HIGHCONTRAST = 1,
	PROCESSVALUE_DISTORTION = 2,
	BUNDLEMODE_ON = 2,
	FRAMERECORD_BYTES = 64,
	COPYRECORD_LEAST = 48, /* up to the copy rectangle */
	PIXELTYPE_MONO8 = 1,
	PIXELTYPE_RGB24 = 33,
	PIXELTYPE_RGB48 = 34,
	PIXELTYPE_BGR24 = 41,
	PIXELTYPE_BGR48 = 42,
	QVTI_VERSION = 1,
};

/* Display LUT parameter of a bitmap: all four range words given. */
const int32_t BITMAPLUT_FLAGS = (int32_t)0x8000000F;

bool fits_int32(int64_t v)
{
	return v >= 0 && v <= INT32_MAX;
}

/* Pixel types whose pixels hold three samples. */
bool is_colour_pixeltype(int pixeltype)
{
	return pixeltype == PIXELTYPE_RGB24 || pixeltype == PIXELTYPE_RGB48 || pixeltype == PIXELTYPE_BGR24 ||
	       pixeltype == PIXELTYPE_BGR48;
}

} // namespace

/*
 * Geometry the frame access reads.
 */

int viewgrab::lockdata_device_rowbytes()
{
	/* Raw frames (direct allocation, delayed unpacking) keep the camera's
	 * rows; copied frames the device buffer's. */
	int rb = 0;
	if (is_necessary_alloc_direct(0) || is_delayed_unpack_12bitpack())
		rb = m_dimension.raw_rowbytes;
	if (rb <= 0)
		rb = m_dimension.buffer_rowbytes;
	if (rb <= 0)
		rb = m_dimension.user_rowbytes;
	return rb;
}

int viewgrab::lockdata_bundlecount()
{
	if (read_property_int(ZELO_IDPROP_FRAMEBUNDLEMODE, 0) != BUNDLEMODE_ON)
		return 1;
	const int n = read_property_int(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
	return n > 0 ? n : 1;
}

int viewgrab::lockdata_bundle_framestep(int n)
{
	const int step = read_property_int(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES, 0);
	if (step > 0)
		return step;
	/* Emulated bundle frames each carry their footer; real ones share the
	 * packed frame. */
	if (is_framebundle_emulation())
		return get_bundle_framestep();
	const int packed = get_packed_framebytes();
	return n <= 1 ? packed : packed / n;
}

int viewgrab::lockdata_dst_rowbytes()
{
	if (is_framebundlemode_on()) {
		const int rb = read_property_int(ZELO_IDPROP_FRAMEBUNDLEROWBYTES, 0);
		if (rb > 0)
			return rb;
	}
	return m_dimension.user_rowbytes;
}

int viewgrab::lockdata_view_offset(int view)
{
	/* Views lie one after the other in a frame: view v starts behind the
	 * frames of the views before it. */
	long long offset = 0;
	for (int v = 1; v < view; v++) {
		int32_t g[6] = {};
		if (get_viewgeometry(v, g) > 0 && g[5] > 0)
			offset += g[5];
		else
			offset += m_dimension.user_framebytes;
	}
	return offset > INT32_MAX ? INT32_MAX : (int)offset;
}

int viewgrab::lockdata_readoutdir_flag(long long frameindex)
{
	if (!is_necessary_bidirection_imageprocess() || m_stamp_attribute == nullptr || m_slot_count <= 0 ||
	    frameindex < 0)
		return 0;
	const int mask = get_zelofooter_imageattribute_bitmask_readoutdir();
	return (m_stamp_attribute[(size_t)(frameindex % m_slot_count)] & mask) ? PROCESS_MIRROR_VERTICAL : 0;
}

void viewgrab::lockdata_copyregion(int &left, int &top, int &width, int &height)
{
	if (is_necessary_alloc_direct(0)) {
		/* The raw frame holds the whole capture area; the copy region is
		 * cut out of it (orientation applied by the processing). */
		left = m_copy_left;
		top = m_copy_top;
		width = m_copy_width;
		height = m_copy_height;
	} else {
		left = 0;
		top = 0;
		width = m_copy_linecount_a;
		height = m_copy_linecount_b;
	}
	if (width <= 0 || height <= 0) {
		width = m_dimension.user_width;
		height = m_dimension.user_height;
	}
}

int viewgrab::lockdata_samples(int processtype, int pixeltype)
{
	IMAGEPROCESS_IMAGEFORMAT format = {};
	format.size = sizeof(format);
	format.width = m_dimension.user_width;
	format.height = m_dimension.user_height;
	/* Raw frames are walked in the camera's geometry. */
	if ((is_necessary_alloc_direct(0) || is_delayed_unpack_12bitpack()) && m_dimension.raw_width > 0 &&
	    m_dimension.raw_height > 0) {
		format.width = m_dimension.raw_width;
		format.height = m_dimension.raw_height;
	}
	int samples = 1;
	if ((processtype & IMAGEPROCESS_KIND_MASK) == IMAGEPROCESS_KIND_PACKED12)
		format.pixelkind = m_packedmono12_pixeltype;
	else if (pixeltype == PIXELTYPE_MONO8 || pixeltype == PIXELTYPE_RGB24 || pixeltype == PIXELTYPE_BGR24)
		format.pixelkind = 1;
	else if (pixeltype == 3 || pixeltype == 5)
		format.pixelkind = pixeltype;
	else
		format.pixelkind = 2;
	/* The processing walks samples: a colour pixel is three of them. */
	if (is_colour_pixeltype(pixeltype))
		samples = 3;
	m_imageprocess->set_imageformat(format);
	return samples;
}

int viewgrab::lockdata_set_processing(int option, int strict)
{
	if (option & OPTION_HIGHCONTRAST) {
		int kind = 3, strength = 100, count = 4;
		double *table = nullptr;
		if (!get_highcontrast_param(kind, table, strength, count)) {
			if (strict)
				return ZELOERR_NOTSUPPORT;
			kind = 3;
			table = nullptr;
			strength = 100;
			count = 4;
		}
		m_imageprocess->set_highcontrast_param(kind, table, strength, count);
		m_imageprocess->set_processflags(PROCESSVALUE_HIGHCONTRAST);
	} else if (option & OPTION_DISTORTION) {
		m_imageprocess->set_processflags(PROCESSVALUE_DISTORTION);
	} else {
		m_imageprocess->set_processflags(PROCESSVALUE_NONE);
	}
	return 1;
}

int viewgrab::copypiece_edgeflags(int left, int top, int width, int height, int srcwidth, int srcheight)
{
	int flags = 0;
	if (top > 0)
		flags += VIEWGRAB_EDGE_ABOVE;
	if (left > 0)
		flags += VIEWGRAB_EDGE_LEFT;
	if ((long long)top + height < srcheight)
		flags += VIEWGRAB_EDGE_BELOW;
	if ((long long)left + width < srcwidth)
		flags += VIEWGRAB_EDGE_RIGHT;
	return flags;
}

/*
 * Copies in pieces.
 */

int viewgrab::plan_copypieces(const ZELOBUF_FRAME &rec, std::vector<VIEWGRAB_COPYPIECE> &pieces)
{
	pieces.clear();
	double numberofview = 0;
	const bool multiview = read_property(ZELO_IDPROP_NUMBEROFVIEW, numberofview) && is_onecamera_multiview_mode();
	int views = 1, firstview = 1;
	if (multiview) {
		switch (rec.option & OPTION_VIEWSELECT) {
		case 0:
			views = 2;
			break;
		case OPTION_VIEW1:
			break;
		case OPTION_VIEW2:
			firstview = 2;
			break;
		default:
			return ZELOERR_INVALIDVALUE;
		}
	} else if (rec.option & OPTION_ANYVIEW) {
		return ZELOERR_INVALIDVALUE;
	}

	const int n = lockdata_bundlecount();
	int type = 1;
	get_imageprocess_type(type, 0);
	int pixeltype = 0;
	getvalue_pixeltype(pixeltype, 0);

	const int srcrowbytes = lockdata_device_rowbytes();
	/* Each view copied has its own size: the rectangle must lie in every
	 * one of them, or the copy reads past the smaller view. */
	int srcwidths[2] = {}, srcheights[2] = {};
	for (int v = 0; v < views; v++) {
		int32_t geometry[6] = {};
		srcwidths[v] = m_dimension.user_width;
		srcheights[v] = m_dimension.user_height;
		if (multiview && get_viewgeometry(firstview + v, geometry) > 0 && geometry[2] > 0 &&
		    geometry[3] > 0) {
			srcwidths[v] = geometry[2];
			srcheights[v] = geometry[3];
		}
		if (srcwidths[v] <= 0 || srcheights[v] <= 0 || srcrowbytes <= 0)
			return ZELOERR_NOTREADY;
	}
	/* The application's rectangle must lie in the image and its rows must
	 * hold the rectangle's pixels. */
	if (rec.left < 0 || rec.top < 0 || rec.width <= 0 || rec.height <= 0 || rec.rowbytes <= 0)
		return ZELOERR_INVALIDPARAM;
	for (int v = 0; v < views; v++)
		if (rec.left > srcwidths[v] - rec.width || rec.top > srcheights[v] - rec.height)
			return ZELOERR_INVALIDPARAM;
	const long long pixelbytes_x2 = (long long)2 * m_dimension.user_rowbytes / (m_dimension.user_width > 0 ?
										       m_dimension.user_width : 1);
	if ((long long)rec.width * pixelbytes_x2 > 2LL * rec.rowbytes)
		return ZELOERR_INVALIDPARAM;

	const long long dstpiece = (long long)rec.rowbytes * rec.height;
	const bool raw = is_necessary_alloc_direct(0) || is_delayed_unpack_12bitpack();
	const long long bundlestep = lockdata_bundle_framestep(n);
	const long long packedstep = is_framebundle_emulation() ? get_packed_framebytes() :
								  get_packed_framebytes() / n;

	for (int v = 0; v < views; v++) {
		const int srcwidth = srcwidths[v], srcheight = srcheights[v];
		const long long viewoffset = multiview ? lockdata_view_offset(firstview + v) : 0;
		for (int i = 0; i < n; i++) {
			VIEWGRAB_COPYPIECE p = {};
			const long long dstoffset = dstpiece * (v * (long long)n + i);
			long long srcoffset;
			p.srcrowbytes = srcrowbytes;
			p.dstrowbytes = rec.rowbytes;
			p.left = rec.left;
			p.top = rec.top;
			p.width = rec.width;
			p.height = rec.height;
			p.processtype = type;
			if (!multiview && raw) {
				srcoffset = packedstep * i;
				/* Rows read out the other way are copied mirrored,
				 * the rectangle counted from the bottom. */
				if (lockdata_readoutdir_flag((long long)rec.iFrame * n + i)) {
					p.processtype |= PROCESS_MIRROR_VERTICAL;
					p.top = srcheight - rec.top - rec.height;
				}
			} else {
				srcoffset = viewoffset + bundlestep * i;
			}
			/* Neighbours are rows of the source: a mirrored piece's
			 * rows are counted from the bottom. */
			p.edgeflags = copypiece_edgeflags(p.left, p.top, p.width, p.height, srcwidth, srcheight);
			if (!fits_int32(srcoffset) || !fits_int32(dstoffset) || !fits_int32(dstoffset + dstpiece))
				return ZELOERR_INVALIDPARAM;
			p.srcoffset = (int32_t)srcoffset;
			p.dstoffset = (int32_t)dstoffset;
			pieces.push_back(p);
		}
	}
	return 1;
}

std::vector<VIEWGRAB_REPLACED> viewgrab::replaced_list(void *replaced, const MARKERINFO *markers, int count)
{
	std::vector<VIEWGRAB_REPLACED> list;
	if (replaced == nullptr || markers == nullptr || count <= 0 || markers[0].unit <= 0)
		return list;
	/* The frame set saved the first marker's unit of bytes at every
	 * marker, one marker after another. */
	const int unit = markers[0].unit;
	for (int k = 0; k < count; k++)
		list.push_back({ static_cast<char *>(replaced) + (size_t)k * unit, markers[k].offset, unit });
	return list;
}

int viewgrab::copy_by_pieces(void *source, const std::vector<VIEWGRAB_REPLACED> &replaced, int restoring,
			     ZELOBUF_FRAME &rec)
{
	/* The record holds the rectangle at least (48 bytes); the stamps and
	 * the bytes past the record's own go back as far as its size says. */
	const int size = rec.size;
	if (size < COPYRECORD_LEAST || size > ZELO_RECORD_MAXSIZE || source == nullptr || rec.buf == nullptr)
		return ZELOERR_INVALIDPARAM;
	const size_t used = size < FRAMERECORD_BYTES ? (size_t)size : (size_t)FRAMERECORD_BYTES;
	std::vector<VIEWGRAB_COPYPIECE> pieces;
	int r = plan_copypieces(rec, pieces);
	if (r < 0)
		return r;
	int pixeltype = 0;
	getvalue_pixeltype(pixeltype, 0);
	lockdata_set_processing(rec.option, 0);
	char *src = static_cast<char *>(source);
	char *dst = static_cast<char *>(rec.buf);
	for (const VIEWGRAB_COPYPIECE &p : pieces) {
		const int samples = lockdata_samples(p.processtype, pixeltype);
		m_imageprocess->set_edgeflags(p.edgeflags);
		r = m_imageprocess->copy_frame(dst + p.dstoffset, p.dstrowbytes, src + p.srcoffset, p.srcrowbytes,
					       p.processtype, p.left * samples, p.top, p.width * samples, p.height,
					       nullptr);
		if (r < 0)
			break;
		for (const VIEWGRAB_REPLACED &e : replaced)
			if (e.data != nullptr && e.bytes > 0 && p.srcoffset <= e.offset)
				m_imageprocess->replace_data(dst + p.dstoffset, p.dstrowbytes, src + p.srcoffset,
							     p.srcrowbytes, p.processtype, p.left * samples, p.top,
							     p.width * samples, p.height, const_cast<void *>(e.data),
							     e.offset - p.srcoffset, e.bytes);
	}
	m_imageprocess->set_processflags(PROCESSVALUE_NONE);
	m_imageprocess->set_edgeflags(0);
	if (r < 0)
		return r;

	ZELOBUF_FRAME work;
	memset(&work, 0, sizeof work);
	memcpy(&work, &rec, used);
	const int32_t camerastamp = work.camerastamp;
	work.type = pixeltype;
	r = fill_stamps(work.iFrame, work.option, work);
	if (r < 0)
		return r;
	if (restoring)
		work.camerastamp = camerastamp; /* the marker forms fill only time and frame stamps */
	memcpy(&rec, &work, used);
	if (size > FRAMERECORD_BYTES)
		memset(reinterpret_cast<char *>(&rec) + FRAMERECORD_BYTES, 0, (size_t)(size - FRAMERECORD_BYTES));
	return 1;
}

int viewgrab::buf_copyframe(void *source, ZELOBUF_FRAME &rec)
{
	return copy_by_pieces(source, {}, 0, rec);
}

int viewgrab::buf_copyframe(void *source, void *replaced, int replaced_offset, int replaced_bytes,
			    ZELOBUF_FRAME &rec)
{
	std::vector<VIEWGRAB_REPLACED> one;
	if (replaced != nullptr)
		one.push_back({ replaced, replaced_offset, replaced_bytes });
	return copy_by_pieces(source, one, replaced != nullptr, rec);
}

int viewgrab::buf_copyframe(void *source, void *replaced, const MARKERINFO *markers, int markercount,
			    ZELOBUF_FRAME &rec)
{
	return copy_by_pieces(source, replaced_list(replaced, markers, markercount), replaced != nullptr, rec);
}

/*
 * Whole-frame conversions of the old interface's data lock.
 */

int viewgrab::lockdata_copy(char *dst, int dst_rowbytes, const char *src, int src_rowbytes, int type,
			    int height)
{
	int left = 0, top = 0, width = 0, fullheight = 0;
	lockdata_copyregion(left, top, width, fullheight);
	int pixeltype = 0;
	getvalue_pixeltype(pixeltype, 0);
	const int samples = lockdata_samples(type, pixeltype);
	if (type & PROCESS_MIRROR_VERTICAL)
		top = lockdata_mirrored_top(top, height, fullheight);
	return m_imageprocess->copy_frame(dst, dst_rowbytes, const_cast<char *>(src), src_rowbytes, type,
					  left * samples, top, width * samples, height, nullptr);
}

int viewgrab::lockdata_mirrored_top(int top, int height, int fullheight)
{
	/* The readout ran the other way: the region counted from the bottom of
	 * the rows this copy covers, which for one frame of a bundle are its
	 * share of the frame's rows, not the whole frame's (that would read the
	 * frames behind it, and past the last one). */
	long long rows = m_dimension.user_height;
	if ((is_necessary_alloc_direct(0) || is_delayed_unpack_12bitpack()) && m_dimension.raw_height > 0)
		rows = m_dimension.raw_height;
	if (fullheight > 0 && height < fullheight)
		rows = rows * height / fullheight;
	long long mirrored = rows - top - height;
	if (mirrored > rows - height)
		mirrored = rows - height;
	return mirrored < 0 ? 0 : (int)mirrored;
}

int viewgrab::lockdata_copybundle(char *dst, int dst_rowbytes, long long dststep, const char *src, int src_rowbytes,
				  long long srcstep, int type, long long frameindex, int n, int height)
{
	/* Each bundle frame keeps its own readout direction. */
	for (int i = 0; i < n; i++) {
		const int t = type | lockdata_readoutdir_flag(frameindex * n + i);
		const int r = lockdata_copy(dst + dststep * i, dst_rowbytes, src + srcstep * i, src_rowbytes, t, height);
		if (r < 0)
			return r;
	}
	return 1;
}

int viewgrab::lockdata_copyframes(char *dst, const char *src, int frameindex, long long dststep_views)
{
	const int dst_rowbytes = lockdata_dst_rowbytes();
	const int src_rowbytes = lockdata_device_rowbytes();
	int type = 1;
	get_imageprocess_type(type, 0);
	int left = 0, top = 0, width = 0, height = 0;
	lockdata_copyregion(left, top, width, height);
	if (dst == nullptr || src == nullptr || dst_rowbytes <= 0 || src_rowbytes <= 0 || height <= 0)
		return ZELOERR_INVALIDPARAM;

	double numberofview = 0;
	const int views = read_property(ZELO_IDPROP_NUMBEROFVIEW, numberofview) ? (int)numberofview : 1;
	const bool emulated = is_framebundle_emulation() != 0;
	const int packed = get_packed_framebytes();
	int r = 1;

	if (views < 2) {
		if (!is_framebundlemode_on()) {
			const int t = type | lockdata_readoutdir_flag(frameindex);
			r = lockdata_copy(dst, dst_rowbytes, src, src_rowbytes, t, height);
			if (r < 0)
				return r;
			/* The camera's footer travels behind the image; its
			 * place and length come from the family and are held
			 * to the device frame. */
			int footeroffset = 0, footerbytes = 0;
			if (get_append_footerinfo(footerbytes, footeroffset) && footerbytes > 0 && footeroffset >= 0) {
				const long long image = (long long)height * dst_rowbytes;
				const long long room = m_frameset != nullptr ? m_frameset->get_framebytes() : 0;
				if ((long long)footeroffset + footerbytes <= room && image + footerbytes <= room)
					memcpy(dst + image, src + footeroffset, (size_t)footerbytes);
			}
			return 1;
		}
		const int n = lockdata_bundlecount();
		const int h = emulated ? height : height / n;
		const long long dststep = emulated ? read_property_int(ZELO_IDPROP_FRAMEFRAMEBYTES, 0) :
						     lockdata_bundle_framestep(n);
		const long long srcstep = emulated ? packed : packed / n;
		return lockdata_copybundle(dst, dst_rowbytes, dststep, src, src_rowbytes, srcstep, type, frameindex, n,
					   h);
	}

	if (read_property_int(ZELO_IDPROP_FRAMEBUNDLEMODE, 0) == BUNDLEMODE_ON) {
		const int n = lockdata_bundlecount();
		int order = 1;
		get_buffer_frameorder(order);
		const int h = emulated ? height : height / n;
		const long long srcstep = (!emulated && (order == 1 || order == 2)) ? packed / n : packed;
		return lockdata_copybundle(dst, dst_rowbytes, dststep_views, src, src_rowbytes, srcstep, type,
					   frameindex, n, h);
	}
	const int t = type | lockdata_readoutdir_flag(frameindex);
	r = lockdata_copy(dst, dst_rowbytes, src, src_rowbytes, t, height);
	return r < 0 ? r : 1;
}

int viewgrab::copy_lockdata(void *dst, void *src, int frameindex)
{
	double numberofview = 0;
	const int views = read_property(ZELO_IDPROP_NUMBEROFVIEW, numberofview) ? (int)numberofview : 1;
	/* Several views: each bundle frame's views follow one another. */
	const long long step = (long long)lockdata_bundle_framestep(lockdata_bundlecount()) * (views > 1 ? views : 1);
	return lockdata_copyframes(static_cast<char *>(dst), static_cast<const char *>(src), frameindex, step);
}

int viewgrab::copy_lockdata(void *dst, void *src, void *replaced, int replaced_offset, int replaced_bytes,
			    int frameindex)
{
	std::vector<VIEWGRAB_REPLACED> one;
	if (replaced != nullptr && replaced_bytes > 0)
		one.push_back({ replaced, replaced_offset, replaced_bytes });
	return copy_lockdata_restoring(dst, src, one, frameindex);
}

int viewgrab::copy_lockdata(void *dst, void *src, void *replaced, const MARKERINFO *markers, int markercount,
			    int frameindex)
{
	return copy_lockdata_restoring(dst, src, replaced_list(replaced, markers, markercount), frameindex);
}

int viewgrab::copy_lockdata_restoring(void *dst, void *src, const std::vector<VIEWGRAB_REPLACED> &replaced,
				      int frameindex)
{
	double numberofview = 0;
	const int views = read_property(ZELO_IDPROP_NUMBEROFVIEW, numberofview) ? (int)numberofview : 1;
	int r;
	const int n = lockdata_bundlecount();
	if (views > 1 && read_property_int(ZELO_IDPROP_FRAMEBUNDLEMODE, 0) == BUNDLEMODE_ON) {
		int order = 1;
		get_buffer_frameorder(order);
		const bool emulated = is_framebundle_emulation() != 0;
		const int dst_rowbytes = lockdata_dst_rowbytes();
		const int src_rowbytes = lockdata_device_rowbytes();
		int type = 1;
		get_imageprocess_type(type, 0);
		int left = 0, top = 0, width = 0, height = 0;
		lockdata_copyregion(left, top, width, height);
		if (dst == nullptr || src == nullptr || dst_rowbytes <= 0 || src_rowbytes <= 0 || height <= 0)
			return ZELOERR_INVALIDPARAM;
		long long srcstep = get_packed_framebytes() / views;
		long long dststep = (long long)lockdata_bundle_framestep(n) / views;
		int h = height;
		if (!emulated && order == 2) {
			srcstep /= n;
			dststep /= n;
			h /= n;
		}
		r = lockdata_copybundle(static_cast<char *>(dst), dst_rowbytes, dststep, static_cast<const char *>(src),
					src_rowbytes, srcstep, type, frameindex, n, h);
		if (r < 0)
			return r;
	} else {
		r = copy_lockdata(dst, src, frameindex);
		if (r < 0)
			return r;
	}
	if (!replaced.empty()) {
		int type = 1;
		get_imageprocess_type(type, 0);
		type |= lockdata_readoutdir_flag((long long)frameindex * n);
		int left = 0, top = 0, width = 0, height = 0;
		lockdata_copyregion(left, top, width, height);
		const int fullheight = height;
		if (is_framebundlemode_on())
			height /= n;
		/* A frame read out the other way was copied from the rows counted
		 * from its bottom: its first data goes back where those rows
		 * landed. */
		if (type & PROCESS_MIRROR_VERTICAL)
			top = lockdata_mirrored_top(top, height, fullheight);
		int pixeltype = 0;
		getvalue_pixeltype(pixeltype, 0);
		const int samples = lockdata_samples(type, pixeltype);
		for (const VIEWGRAB_REPLACED &e : replaced)
			m_imageprocess->replace_data(dst, lockdata_dst_rowbytes(), src, lockdata_device_rowbytes(),
						     type, left * samples, top, width * samples, height,
						     const_cast<void *>(e.data), e.offset, e.bytes);
	}
	return 1;
}

int viewgrab::copy_lockdata_proc(void *dst, void *src, int frameindex, int option)
{
	const int r = lockdata_set_processing(option, 1);
	if (r < 0)
		return r;
	const int c = copy_lockdata(dst, src, frameindex);
	m_imageprocess->set_processflags(PROCESSVALUE_NONE);
	return c;
}

int viewgrab::copy_lockdata_multiview_single(void *dst, void *src, int option)
{
	if (dst == nullptr || src == nullptr)
		return ZELOERR_INVALIDPARAM;
	const char *from = static_cast<const char *>(src);
	if (option & OPTION_VIEW2)
		from += lockdata_view_offset(2);
	const int height = read_property_int(ZELO_IDPROP_IMAGEHEIGHT, m_dimension.user_height);
	const int dst_rowbytes = lockdata_dst_rowbytes();
	const int src_rowbytes = lockdata_device_rowbytes();
	int type = 1;
	get_imageprocess_type(type, 0);
	if (height <= 0 || dst_rowbytes <= 0 || src_rowbytes <= 0)
		return ZELOERR_INVALIDPARAM;
	char *to = static_cast<char *>(dst);
	if (!is_framebundlemode_on()) {
		const int r = lockdata_copy(to, dst_rowbytes, from, src_rowbytes, type, height);
		return r < 0 ? r : 1;
	}
	const int n = lockdata_bundlecount();
	int order = 1;
	get_buffer_frameorder(order);
	double numberofview = 0;
	const int views = read_property(ZELO_IDPROP_NUMBEROFVIEW, numberofview) ? (int)numberofview : 1;
	long long srcstep = get_packed_framebytes();
	if (order == 2 || (order == 1 && views >= 2))
		srcstep /= n;
	const long long dststep = lockdata_bundle_framestep(n);
	for (int i = 0; i < n; i++) {
		const int r = lockdata_copy(to + dststep * i, dst_rowbytes, from + srcstep * i, src_rowbytes, type,
					    height);
		if (r < 0)
			return r;
	}
	return 1;
}

int viewgrab::copy_lockdata_encodeddata(void *dst, void *src)
{
	if (dst == nullptr || src == nullptr)
		return ZELOERR_INVALIDPARAM;
	const uint8_t *p = static_cast<const uint8_t *>(src);
	if (memcmp(p, "QVTI", 4) != 0)
		return ZELOERR_IMAGE_UNKNOWNSIGNATURE;
	if (p[7] != QVTI_VERSION)
		return ZELOERR_IMAGE_NEWRUNTIMEREQUIRED;
	uint16_t status = 0;
	memcpy(&status, p + 8, sizeof(status));
	if (status != 0)
		return ZELOERR_IMAGE_ERRORSTATUSEXIST;
	uint32_t total = 0;
	memcpy(&total, p + 12, sizeof(total));
	if (total == 0)
		return ZELOERR_IMAGE_HEADERCORRUPTED;
	/* The size comes from the camera: it may not pass the device frame. */
	const long long room = m_frameset != nullptr ? m_frameset->get_framebytes() : 0;
	if (room > 0 && (long long)total > room)
		return ZELOERR_IMAGE_HEADERCORRUPTED;
	memcpy(dst, src, total);
	return 1;
}

/*
 * Display bitmaps of the old interface.
 */

int viewgrab::copy_bitmap(unsigned char *dst, int dst_rowbytes, int dst_bytes, const void *src, void *replaced,
			  int replaced_offset, int replaced_bytes)
{
	if (dst == nullptr || src == nullptr || dst_rowbytes <= 0 || dst_bytes <= 0)
		return ZELOERR_INVALIDPARAM;
	const int srcrowbytes = (m_captureoption & 0x01) ? lockdata_device_rowbytes() : m_dimension.user_rowbytes;
	/* The processing makes grey bitmaps only; colour frames take the
	 * per-pixel conversion that keeps their channel order. */
	const int colortype = read_property_int(ZELO_IDPROP_COLORTYPE, 1);
	if (colortype == 2 || colortype == 3) {
		if (replaced == nullptr || replaced_bytes <= 0)
			return viewbase::copy_bitmap(dst, dst_rowbytes, dst_bytes, src, srcrowbytes);
		/* The device frame carries a marker over its first data: the
		 * conversion reads a copy with that data put back, or the
		 * bitmap would show the marker. */
		const long long room = m_frameset != nullptr ? m_frameset->get_framebytes() : 0;
		if (replaced_offset < 0 || (long long)replaced_offset + replaced_bytes > room)
			return ZELOERR_INVALIDPARAM;
		const uint8_t *from = static_cast<const uint8_t *>(src);
		std::vector<uint8_t> restored(from, from + room);
		memcpy(restored.data() + replaced_offset, replaced, (size_t)replaced_bytes);
		return viewbase::copy_bitmap(dst, dst_rowbytes, dst_bytes, restored.data(), srcrowbytes);
	}
	if (m_bitstype != VIEWGRAB_BITSTYPE_8 && m_bitstype != VIEWGRAB_BITSTYPE_24)
		return ZELOERR_UNREACH;

	int type = 1;
	get_imageprocess_type(type, 1);
	type |= m_bitstype == VIEWGRAB_BITSTYPE_24 ? PROCESS_BITMAP24 : PROCESS_BITMAP8;
	COPYLUTPARAM lut = { BITMAPLUT_FLAGS, m_lutinput_min, m_lutinput_max, m_lutoutput_min, m_lutoutput_max };
	m_imageprocess->set_bmplutparam(lut);

	int left = 0, top = 0, width = 0, height = 0;
	lockdata_copyregion(left, top, width, height);
	const int outbytes = m_bitstype == VIEWGRAB_BITSTYPE_24 ? 3 : 1;
	const int rotated = (type & 0x70000) >= 0x40000;
	const int outwidth = rotated ? height : width;
	int outrows = rotated ? width : height;
	if ((long long)outwidth * outbytes > dst_rowbytes)
		return ZELOERR_INVALIDPARAM;
	const int n = is_framebundle_emulation() ? lockdata_bundlecount() : 1;
	/* Never more rows than the bitmap holds. */
	if ((long long)outrows * dst_rowbytes * n > dst_bytes) {
		outrows = dst_bytes / dst_rowbytes / n;
		if (rotated)
			width = outrows;
		else
			height = outrows;
	}
	if (outrows <= 0)
		return ZELOERR_INVALIDPARAM;
	int pixeltype = 0;
	getvalue_pixeltype(pixeltype, 0);
	lockdata_samples(type, pixeltype);

	const char *from = static_cast<const char *>(src);
	const long long srcstep = get_packed_framebytes();
	const long long dststep = (long long)outrows * dst_rowbytes;
	int r = 1;
	for (int i = 0; i < n; i++) {
		char *frame = const_cast<char *>(from + srcstep * i);
		if ((type & IMAGEPROCESS_KIND_MASK) == IMAGEPROCESS_KIND_PACKED12)
			r = lockbits_packed(dst + dststep * i, dst_rowbytes, frame, srcrowbytes, type, left, top, width,
					    height);
		else
			r = m_imageprocess->copy_frame(dst + dststep * i, dst_rowbytes, frame, srcrowbytes, type, left,
						       top, width, height, nullptr);
		if (r < 0)
			return r;
	}
	if (replaced != nullptr && replaced_bytes > 0)
		m_imageprocess->replace_data(dst, dst_rowbytes, const_cast<void *>(src), srcrowbytes, type, left, top,
					     width, height, replaced, replaced_offset, replaced_bytes);
	return r;
}

int viewgrab::lockbits_packed(unsigned char *dst, int dst_rowbytes, char *src, int src_rowbytes, int type, int left,
			     int top, int width, int height)
{
	/* The processing unpacks 12-bit rows into 16-bit samples whatever the
	 * bitmap bits ask, which would write twice a grey bitmap's rows: unpack
	 * into 16-bit rows first, then make the bitmap of those. */
	const long long rowbytes = 2LL * width;
	std::vector<uint8_t> unpacked((size_t)(rowbytes * height));
	if (unpacked.empty())
		return 1;
	lockdata_samples(type, 0);
	const int unpack = type & ~(PROCESS_BITMAP8 | PROCESS_BITMAP24 | IMAGEPROCESS_ORIENTATION_MASK);
	int r = m_imageprocess->copy_frame(unpacked.data(), (int)rowbytes, src, src_rowbytes, unpack, left, top,
					   width, height, nullptr);
	if (r < 0)
		return r;
	IMAGEPROCESS_IMAGEFORMAT format = {};
	format.size = sizeof(format);
	format.width = width;
	format.height = height;
	format.pixelkind = 2;
	m_imageprocess->set_imageformat(format);
	const int bitmap = IMAGEPROCESS_KIND_PIXELS | (type & (PROCESS_BITMAP8 | PROCESS_BITMAP24)) |
			   (type & IMAGEPROCESS_ORIENTATION_MASK);
	r = m_imageprocess->copy_frame(dst, dst_rowbytes, unpacked.data(), (int)rowbytes, bitmap, 0, 0, width,
				       height, nullptr);
	return r;
}

/*
 * Bytes in front of the image in a raw frame.
 */

namespace {

/* Bytes of `p` pixels of a raw row of the stream word `w`. */
long long stream_pixelbytes(uint32_t w, long long p)
{
	if (w == 0x8208 || w == 0x8A08 || (w & ~0x800u) == 0x40008008u)
		return p;
	const uint32_t kind = w & 0xFC80;
	const uint32_t selector = w & 0x300;
	long long bytes;
	if (selector == 0x300) {
		bytes = 2 * p;
	} else if (selector == 0x100) {
		bytes = p;
	} else if (selector == 0x200 || (w & 7) != 0) {
		const long long g = selector == 0x200 ? 1 : (w >> 3) & 0xF;
		if (kind == 0x3000 || kind == 0x7000 || kind == 0x7400)
			return p * g * 3 / 2;
		if (kind == 0xD000)
			return p / 5 * 8;
		bytes = p * (g + 1);
	} else {
		bytes = p * ((w >> 3) & 0xF);
	}
	if (kind == 0x8000 || kind == 0x8800 || kind == 0x9000 || kind == 0x9800)
		bytes *= 3;
	const uint32_t field = w & 0xFF0000;
	if ((field == 0x800000 || field == 0x880000 || field == 0xA00000) && kind == 0x3000)
		bytes = (w & 0x7F) == 12 ? p / 2 * 3 : 2 * bytes;
	return bytes;
}

} // namespace

int viewgrab::get_topdummy_datasize(int &bytes)
{
	bytes = 0;
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	streamtype st;
	m_grabber->get_streamtype(st);
	if (stream_is_bundle(st))
		return 1;
	long long total = (long long)lockdata_device_rowbytes() * m_copy_top;
	if (!(m_captureoption & 0x01))
		total += stream_pixelbytes((uint32_t)st.value, m_copy_left);
	bytes = total > INT32_MAX ? INT32_MAX : (int)total;
	return 1;
}
