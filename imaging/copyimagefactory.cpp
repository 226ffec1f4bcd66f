/*
 * Builds the copy object for a buffer allocation: a factory picks a class, in some cases by stream
 * type, region or binning, and has it initialised. A failed nothrow allocation of the object gives
 * null. Refused settings give null from the interleave and multiview factories only; the others
 * hand the object back without reporting the result, so a non-null pointer does not prove that
 * initialize succeeded.
 */
#include "copyimagefactory.h"

#include <new>

#include "copyimage_digitalbinning.h"
#include "copyimage_digitalbinning_1x2.h"
#include "copyimage_digitalbinning_2x1.h"
#include "copyimage_digitalbinning_verticalline.h"
#include "copyimage_digitalbinning_verticalline16.h"
#include "copyimage_interleave_bothside.h"
#include "copyimage_interleave_bothside_nocontinuous.h"
#include "copyimage_interleave_oneside.h"
#include "copyimage_interleave_oneside_nocontinuous.h"
#include "copyimage_packed_2tapY12_bothside.h"
#include "copyimage_packed_2tapY12_oneside.h"
#include "copyimage_packed_iidcMono12.h"
#include "copyimage_processemulation.h"
#include "copyimage_qvtformat.h"
#include "copyimage_readoutbidirection.h"
#include "copyimage_verticalbundle_continuous.h"
#include "copyimage_verticalbundle_noncontinuous.h"
#include "multicopyimage.h"
#include "multicopyimage_packed_iidcMono12.h"
#include "multicopyimage_qvtformat.h"

namespace {

/* Builds and initialises; with check set a negative initialize discards
 * the object. */
copyimagebase *init_or_null(copyimage *c, COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
			    void *extra, bool check)
{
	// Factories pass the result of a nothrow new straight in.
	if (!c)
		return nullptr;
	int r = c->initialize(type, src, dst, extra);
	if (check && r < 0) {
		delete c;
		return nullptr;
	}
	return c;
}

} // namespace

copyimagebase *new_copyimage_interleave(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst)
{
	// With 1000 rows h is 500: top 400 and height 100 end at 500 and stay in one half, while
	// height 101 needs both.
	const int32_t h = src.height / 2;
	// These are bits 0 and 2 of the orientation code, mirrored columns and exchanged axes; codes 0
	// and 2 have neither and keep the samples of a row in order.
	const bool strided = ((uint32_t)type & 0x05000000u) != 0;
	copyimage *c;
	/* The choice only picks a class; a region past the frame is refused by
	 * its initialize, so the sums here must not overflow first. */
	if (dst.top >= h || h >= (int64_t)dst.top + dst.height) {
		if (strided)
			c = new (std::nothrow) copyimage_interleave_oneside_nocontinuous();
		else
			c = new (std::nothrow) copyimage_interleave_oneside();
	} else {
		if (strided)
			c = new (std::nothrow) copyimage_interleave_bothside_nocontinuous();
		else
			c = new (std::nothrow) copyimage_interleave_bothside();
	}
	return init_or_null(c, type, src, dst, nullptr, true);
}

copyimagebase *new_copyimage_verticalbundled(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					     BUNDLEINFO *bundle)
{
	copyimage *c;
	// Mirrored or turned copies need a walk that steps sample by sample; the continuous class
	// answers unreach for those codes.
	if ((uint32_t)type & 0x05000000u)
		c = new (std::nothrow) copyimage_verticalbundle_noncontinuous();
	else
		c = new (std::nothrow) copyimage_verticalbundle_continuous();
	return init_or_null(c, type, src, dst, bundle, false);
}

copyimagebase *new_copyimage_readoutbidirection(COPY_STREAMTYPE type, IMAGEPARAM src,
						IMAGEPARAM dst, BUNDLEINFO *bundle)
{
	return init_or_null(new (std::nothrow) copyimage_readoutbidirection(), type, src, dst,
			    bundle, false);
}

copyimagebase *new_copyimage_packed_2tapY12(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					    BUNDLEINFO *bundle)
{
	const int32_t half = src.width / 2;
	copyimage *c;
	// Unlike the row test for interleaved frames, a region ending exactly at the middle goes to
	// the both-side class: for a source 1000 wide, left 0 and width 500 give 500 < 500, which is
	// false.
	if (dst.left >= half || (int64_t)dst.left + dst.width < half)
		c = new (std::nothrow) copyimage_packed_2tapY12_oneside();
	else
		c = new (std::nothrow) copyimage_packed_2tapY12_bothside();
	return init_or_null(c, type, src, dst, bundle, false);
}

copyimagebase *new_copyimage_packed_iidcMono12(COPY_STREAMTYPE type, IMAGEPARAM src,
					       IMAGEPARAM dst, BUNDLEINFO *bundle, int flag)
{
	return init_or_null(new (std::nothrow) copyimage_packed_iidcMono12(
				    flag ? MONO12PACKTYPE_2 : MONO12PACKTYPE_1),
			    type, src, dst, bundle, false);
}

copyimagebase *new_copyimage_digitalbinning(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					    BUNDLEINFO *bundle)
{
	const int h = dst.st.binning_horz, v = dst.st.binning_vert;
	copyimage *c;
	// Order matters: 1 x 2 is taken before the one-row cases, and 16 rows before the v > 1 test
	// that would also match it. Other shapes, such as h 1 and v 4 with more than one output row,
	// fall to the general class.
	if (h == 2 && v == 1)
		c = new (std::nothrow) copyimage_digitalbinning_2x1();
	else if (h == 1 && v == 2)
		c = new (std::nothrow) copyimage_digitalbinning_1x2();
	else if (h == 1 && v == 16 && dst.height == 1)
		c = new (std::nothrow) copyimage_digitalbinning_verticalline16();
	else if (h == 1 && v > 1 && dst.height == 1)
		c = new (std::nothrow) copyimage_digitalbinning_verticalline();
	else
		c = new (std::nothrow) copyimage_digitalbinning();
	return init_or_null(c, type, src, dst, bundle, false);
}

copyimagebase *new_copyimage_processemulation(COPY_STREAMTYPE type, IMAGEPARAM src,
					      IMAGEPARAM dst, BUNDLEINFO *bundle)
{
	return init_or_null(new (std::nothrow) copyimage_processemulation(), type, src, dst, bundle,
			    false);
}

copyimagebase *new_copyimage_qvtformat(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
				       BUNDLEINFO *bundle)
{
	return init_or_null(new (std::nothrow) copyimage_qvtformat(), type, src, dst, bundle, false);
}

namespace {

copyimagebase *multiview(multicopyimage *m, COPY_STREAMTYPE type, int n, IMAGEPARAM *src,
			 IMAGEPARAM *dst, BUNDLEINFO *bundle)
{
	if (!m)
		return nullptr;
	// The view count and bundle go in first; views are set up only if that succeeded, and a
	// failure in either step discards the object.
	if (m->initialize(n, bundle) < 0 || multicopyimage_setup_views(m, type, n, src, dst) < 0) {
		delete m;
		return nullptr;
	}
	return m;
}

} // namespace

copyimagebase *new_copyimage_multiview(COPY_STREAMTYPE type, int n, IMAGEPARAM *src,
				       IMAGEPARAM *dst, BUNDLEINFO *bundle)
{
	// Checked before allocating, as the views are read from both arrays.
	if (n <= 0 || !src || !dst)
		return nullptr;
	return multiview(new (std::nothrow) multicopyimage(), type, n, src, dst, bundle);
}

copyimagebase *new_copyimage_multiview_packed_iidcMono12(COPY_STREAMTYPE type, int n,
							 IMAGEPARAM *src, IMAGEPARAM *dst,
							 BUNDLEINFO *bundle)
{
	if (n <= 0 || !src || !dst)
		return nullptr;
	return multiview(new (std::nothrow) multicopyimage_packed_iidcMono12(), type, n, src, dst,
			 bundle);
}

copyimagebase *new_copyimage_multiview_qvtformat(COPY_STREAMTYPE, int n, IMAGEPARAM *src,
						 IMAGEPARAM *dst, BUNDLEINFO *bundle)
{
	if (n <= 0 || !src || !dst)
		return nullptr;
	multicopyimage_qvtformat *m = new (std::nothrow) multicopyimage_qvtformat();
	if (!m)
		return nullptr;
	// This class takes the views in initialize itself, so it does not go through multiview, and
	// the stream type is not used.
	if (m->initialize(n, src, dst, bundle) < 0) {
		delete m;
		return nullptr;
	}
	return m;
}
