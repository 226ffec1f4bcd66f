/*
 * Splits a region at the boundary between the taps into a left and a right part, each with its own
 * walk and destination offset. Only the setup differs from the one-tap class, whose copy_frame
 * runs the parts in turn.
 */
#include "copyimage_packed_2tapY12_bothside.h"

#include "imagingerr.h"

copyimage_packed_2tapY12_bothside::copyimage_packed_2tapY12_bothside() = default;

copyimage_packed_2tapY12_bothside::~copyimage_packed_2tapY12_bothside() = default;

int copyimage_packed_2tapY12_bothside::initialize(COPY_STREAMTYPE type, IMAGEPARAM src,
						  IMAGEPARAM dst, void *extra)
{
	COPYLUTPARAM lp = { (int32_t)0xC000000F, 0, 4095, 0, 4095 };
	set_lutparam(lp);
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return 1;
	m_valid = false;
	int64_t R;
	if (!setup_frames(src, dst, static_cast<const BUNDLEINFO *>(extra), R))
		return 1;
	const int code = copy_orientation_code(type);
	const int32_t half = src.width / 2;
	const int32_t L = dst.left, W = dst.width;
	if (L >= half) {
		/* Not a two-part region: serve it as one right-tap part. */
		m_part[0] = make_part(code, src, dst, half, L, W, R);
		m_parts = 1;
	} else {
		// With a source width of 8, L = 1 and W = 5, the left part gets 3 columns and the right 2.
		// A region ending before the boundary gives wr = 0 and a single part.
		const int32_t wl = (L + W < half ? W : half - L);
		const int32_t wr = L + W - half > 0 ? L + W - half : 0;
		part left = make_part(code, src, dst, half, L, wl, R);
		part right = make_part(code, src, dst, half, half, wr, R);
		const int32_t drb = left.walk.dstrowbytes;
		// In that example code 0 puts the right part at byte 6, and mirrored code 1 puts the left
		// part at byte 4. Rotated codes turn columns into rows, so the offset is a number of whole
		// rows.
		switch (code) {
		case 0:
		case 2:
			right.walk.dstoffset = 2 * wl;
			break;
		case 1:
		case 3:
			left.walk.dstoffset = 2 * wr;
			break;
		case 4:
		case 7:
			right.walk.dstoffset = wl * drb;
			break;
		default:
			left.walk.dstoffset = wr * drb;
			break;
		}
		m_part[0] = left;
		m_part[1] = right;
		m_parts = wr > 0 ? 2 : 1;
	}
	m_dstrowbytes = m_part[0].walk.dstrowbytes;
	m_rows = code < 4 ? dst.height : dst.width;
	for (int i = 0; i < m_parts; i++) {
		const copywalk &w = m_part[i].walk;
		/* Each part must also stay inside the destination rows. */
		const int64_t rowend = code < 4 ? w.dstoffset + (int64_t)w.pixels * 2
						: (int64_t)w.pixels * 2;
		if (!part_fits(m_part[i]) || rowend > m_dstrowbytes)
			return 1;
	}
	m_valid = m_lut.lut && m_lut.lut2;
	return 1;
}
