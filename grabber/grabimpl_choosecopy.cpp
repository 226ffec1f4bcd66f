// The choice of the copy object at buffer allocation: the streams that need
// more than the grabber's own copy paths get one object from the copy
// factories, chosen from the output stream type and the two areas.
#include "grabimpl.h"

#include <stdint.h>
#include <string.h>

#include <new>

#if defined(ZELO_HAVE_IMAGING) && __has_include("copyimagefactory.h")
// Both conditions must hold, the imaging build and a header that can be found; otherwise the
// definitions after the #else serve and no copy object is ever made.
#define GRABIMPL_COPYOBJECTS 1
#include "copyimagefactory.h"
#endif

#ifdef GRABIMPL_COPYOBJECTS

namespace {

// Bundle sizes are products and sums of the caller's area words: they
// saturate instead of wrapping, and a copy object whose geometry then does
// not fit its source refuses its frames.
int saturated(int64_t v)
{
	// The product of two ints fits in 64 bits, so the clamp sees the exact value: 70000 lines of
	// 70000 bytes make 4900000000, which becomes 2147483647.
	return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : (int)v);
}

} // namespace

// clearoffset puts the image at 0,0, as the sources here need; targets keep their left and top.
// addextra widens the image by extrapixels, which only the readout-bidirection source asks for.
// The stream type stays zeroed, so callers assign it afterwards.
void get_IMAGEPARAM_from_GRABAREA(IMAGEPARAM &param, GRABAREA area, int clearoffset, int addextra)
{
	memset(static_cast<void *>(&param), 0, sizeof(param));
	param.size = sizeof(param);
	param.left = clearoffset ? 0 : area.left;
	param.top = clearoffset ? 0 : area.top;
	param.width = area.width + (addextra ? area.extrapixels : 0);
	param.height = area.height;
}

void grabimpl::delete_copyimage()
{
	// The reset to null matters as much as the delete: copy_frame tests this pointer to decide
	// between the object and the grabber's own paths.
	delete m_copyimage;
	m_copyimage = nullptr;
}

int grabimpl::copyimage_procdata(void *record)
{
	if (!m_copyimage)
		return graberr::notready;
	return m_copyimage->set_procdata(static_cast<COPYIMG_PROCHDR *>(record));
}

// The tests run in order of priority and the first match decides. A stream that matches none
// leaves m_copyimage as it was and still returns 1. The pointer is overwritten, not freed, so an
// earlier object has to go through delete_copyimage first.
int grabimpl::choose_copyimage(const GRABAREA &source, const GRABAREA &target)
{
	streamtype st;
	get_grabout_streamtype(st);
	const uint32_t v = (uint32_t)st.value;

	IMAGEPARAM src, dst;
	get_IMAGEPARAM_from_GRABAREA(src, source, 1, 0);
	src.st.assign(m_streamtype);
	get_IMAGEPARAM_from_GRABAREA(dst, target, 0, 0);
	dst.st.assign(st);

	// The mask leaves out bit 29, so the top hex digits 5 and 7 both count as bundled.
	const bool bundlekind = (v & 0xD0000000u) == 0x50000000u;
	const int lines = source.bundlelines;
	const int rowbytes = source.bundlerowbytes;
	const int m = saturated((int64_t)lines * rowbytes);
	// m is the size of one bundled frame and step the distance to the next: 4 lines of 100 bytes
	// with a gap of 20 give 400 and 420.
	const int step = saturated((int64_t)m + source.bundlegap);

	if (st.processemulation) {
		m_copyimage = new_copyimage_processemulation(v & 0x07000000, src, dst, nullptr);
		return 1;
	}
	if ((v & 0xF0000000u) == 0xA0000000u) {
		m_copyimage = new_copyimage_qvtformat((COPY_STREAMTYPE)0xA0000000, src, dst, nullptr);
		return 1;
	}
	if (st.readoutbidirection) {
		get_IMAGEPARAM_from_GRABAREA(src, source, 1, 1);
		src.st.assign(m_streamtype);
		BUNDLEINFO b = { 1, rowbytes, step };
		if (bundlekind)
			b.frames = source.framesperbundle;
		m_copyimage = new_copyimage_readoutbidirection((COPY_STREAMTYPE)(v & 0xF0000000u), src, dst, &b);
		return 1;
	}
	// A 1 by 1 binning falls through, so such a stream is still matched against the tests below.
	if (st.digitalbinning && (st.binning_horz > 1 || st.binning_vert > 1)) {
		m_copyimage = new_copyimage_digitalbinning(v & 0x07000000, src, dst, nullptr);
		return 1;
	}
	if ((v & 0xE0000000u) == 0x20000000u || (v & 0xE0000000u) == 0x80000000u) {
		m_copyimage = new_copyimage_interleave(v & 0x07000000, src, dst);
		return 1;
	}

	const uint32_t T = v & 0xFF0000u;
	const uint32_t C = v & 0x300u;
	const uint32_t K = v & 0xFC80u;
	const uint32_t B = v & 0x7Fu;
	const bool twotap = T == 0x200000u || T == 0x240000u || T == 0x280000u || T == 0x2C0000u;
	bool tobundle = false;
	if (twotap && (C == 0x200u || (C == 0 && B == 12))) {
		if (K == 0x3000u) {
			BUNDLEINFO b = { 0, rowbytes, step };
			if (bundlekind && b.framestep > 0) {
				// No gap is needed behind the last frame, hence the subtraction of m: 1240 bytes
				// with m 400 and step 420 give 840 / 420 + 1 = 3 frames.
				b.frames = saturated(((int64_t)m_framebytes - m) / b.framestep + 1);
				m_copyimage = new_copyimage_packed_2tapY12(v & 0x07000000, src, dst, &b);
			} else {
				m_copyimage = new_copyimage_packed_2tapY12(v & 0x07000000, src, dst, nullptr);
			}
			return 1;
		}
	} else if (twotap && C == 0x300u) {
		tobundle = true;
	}
	if (!tobundle && K == 0x3000u && (C == 0x200u || (C == 0x100u && B == 12)) && !st.packedoutput) {
		int flag = (m_grabspec.word[0] >> 28) & 1;
		if (bundlekind && m > 0) {
			BUNDLEINFO b = { m_framebytes / m, rowbytes, step };
			m_copyimage = new_copyimage_packed_iidcMono12(v & 0x07000000, src, dst, &b, flag);
		} else {
			m_copyimage = new_copyimage_packed_iidcMono12(v & 0x07000000, src, dst, nullptr, flag);
		}
		// The factory result is tested first because the footer size is set on the object itself.
		if (m_copyimage && target.footerbytes >= 1)
			m_copyimage->set_copyfooterbytes(target.footerbytes);
		return 1;
	}
	if (bundlekind) {
		// With state flag 1 the gap is left out of the count: 1600 bytes with m 400 and step 420
		// give 4 frames instead of 3. A framesperbundle of two or more takes precedence over
		// either count.
		int s = (m_stateflags & 1) ? m : step;
		BUNDLEINFO b = { 0, rowbytes, step };
		if (source.framesperbundle >= 2)
			b.frames = source.framesperbundle;
		else
			b.frames = s > 0 ? saturated(((int64_t)m_framebytes - m) / s + 1) : 1;
		m_copyimage = new_copyimage_verticalbundled(v & 0x07000000, src, dst, &b);
		return 1;
	}
	return 1;
}

int grabimpl::choose_copyimage_multiview(const GRABAREA &source, const GRABAREA *targets, int count)
{
	streamtype st;
	get_grabout_streamtype(st);
	const uint32_t v = (uint32_t)st.value;

	// One allocation holds the sources in its first half and the targets in its second. It is
	// deleted right after the factory call, so the new object must not keep pointers into it.
	IMAGEPARAM *params = new (std::nothrow) IMAGEPARAM[2 * (size_t)count];
	if (!params)
		return graberr::nomemory;
	IMAGEPARAM *src = params;
	IMAGEPARAM *dst = params + count;
	for (int i = 0; i < count; i++) {
		get_IMAGEPARAM_from_GRABAREA(src[i], source, 1, 0);
		src[i].st.assign(m_streamtype);
		get_IMAGEPARAM_from_GRABAREA(dst[i], targets[i], 0, 0);
		dst[i].st.assign(st);
	}

	BUNDLEINFO b = { 0, 0, 0 };
	BUNDLEINFO *bundle = nullptr;
	const int m = saturated((int64_t)source.bundlelines * source.bundlerowbytes);
	// Both values being at least 1 makes m at least 1, which the division below relies on;
	// otherwise the factories get a null bundle.
	if (source.bundlerowbytes >= 1 && source.bundlelines >= 1) {
		b.rowbytes = source.bundlerowbytes;
		b.framestep = saturated((int64_t)m + source.bundlegap);
		b.frames = m_framebytes / m;
		bundle = &b;
	}

	const uint32_t C = v & 0x300u;
	const uint32_t K = v & 0xFC80u;
	const uint32_t B = v & 0x7Fu;
	const bool interleaved = (v & 0xE0000000u) == 0x20000000u || (v & 0xE0000000u) == 0x80000000u;
	// Interleaved streams pass their top hex digit along with the three bits of 0x07000000; the
	// others pass those three bits alone.
	const COPY_STREAMTYPE kind = (COPY_STREAMTYPE)(v & (interleaved ? 0xF7000000u : 0x07000000u));
	if (((C == 0x200u && K == 0x3000u) || (C == 0x100u && K == 0x3000u && B == 12)) && !st.packedoutput)
		m_copyimage = new_copyimage_multiview_packed_iidcMono12(kind, count, src, dst, bundle);
	else if (v >= 0xA0000000u && v < 0xB0000000u)
		m_copyimage = new_copyimage_multiview_qvtformat(kind, count, src, dst, bundle);
	else
		m_copyimage = new_copyimage_multiview(kind, count, src, dst, bundle);
	delete[] params;
	return 1;
}

#else

// Without the copy classes the grabber's own copy paths serve every stream.

void grabimpl::delete_copyimage()
{
	m_copyimage = nullptr;
}

int grabimpl::copyimage_procdata(void * /*record*/)
{
	// The same answer as in the other build while no object has been chosen.
	return graberr::notready;
}

int grabimpl::choose_copyimage(const GRABAREA & /*source*/, const GRABAREA & /*target*/)
{
	return 1;
}

int grabimpl::choose_copyimage_multiview(const GRABAREA & /*source*/, const GRABAREA * /*targets*/, int /*count*/)
{
	return 1;
}

#endif
