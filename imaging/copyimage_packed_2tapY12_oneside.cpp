/*
 * Unpacks pixels of one tap from a two-tap stream into 16-bit output through a lookup table.
 * setup_frames fixes the row and frame steps, make_part describes the region as a walk, and
 * part_fits checks it; copy_frame then repeats each part for each frame. The both-tap subclass
 * reuses all of this with two parts.
 */
#include "copyimage_packed_2tapY12_oneside.h"

#include "imagingerr.h"
#include "packedunpack.h"

copyimage_packed_2tapY12_oneside::copyimage_packed_2tapY12_oneside() = default;

copyimage_packed_2tapY12_oneside::~copyimage_packed_2tapY12_oneside() = default;

copyimage_packed_2tapY12_oneside::part
copyimage_packed_2tapY12_oneside::make_part(int code, const IMAGEPARAM &src, const IMAGEPARAM &dst,
					    int32_t half, int32_t left, int32_t width, int64_t R)
{
	part p;
	// The part's first column alone decides the tap, so a part must not cross half. Right-tap
	// columns are counted from half, and their word begins one byte into the group.
	const bool right = left >= half;
	const int32_t s = right ? -half : 0;
	const int32_t o = right ? 1 : 0;
	p.second = right;
	/* Byte offsets of the part's first and last group. */
	const int32_t xfirst = src.st.get_input_rowbytes(2 * (left + s)) + o;
	const int32_t xlast = src.st.get_input_rowbytes(2 * (left + s + width - 1)) + o;
	// The 3 makes the walk step from group to group; samplebytes is then set to 2 for the 16-bit
	// pixel.
	p.walk = copywalk_oriented(code, 0, R, dst.top, width, dst.height, xfirst, xlast, 3);
	p.walk.samplebytes = 2;
	p.walk.dstrowbytes = dst.st.get_output_rowbytes(code < 4 ? dst.width : dst.height);
	return p;
}

bool copyimage_packed_2tapY12_oneside::setup_frames(const IMAGEPARAM &src, const IMAGEPARAM &dst,
						    const BUNDLEINFO *bundle, int64_t &R)
{
	// A bundle holds several frames, written one behind another in the output. Without one, a
	// single frame is copied and the zero steps have no effect.
	if (bundle) {
		R = bundle->rowbytes;
		m_frames = bundle->frames;
		m_srcframestep = bundle->framestep;
		m_dstframestep = dst.st.get_output_rowbytes(dst.width) * dst.height;
	} else {
		R = src.st.get_input_rowbytes(src.width);
		m_frames = 1;
		m_srcframestep = m_dstframestep = 0;
	}
	// Zero frames is accepted: copy_frame then writes nothing and reports success.
	return R > 0 && m_frames >= 0 && m_srcframestep >= 0;
}

bool copyimage_packed_2tapY12_oneside::part_fits(const part &p) const
{
	int64_t bound = m_srcframebytes;
	if ((int64_t)m_frames * m_srcframestep > bound)
		bound = (int64_t)m_frames * m_srcframestep;
	// Checking the first and last frame covers those between, as the frame step is constant and
	// setup_frames rejects a negative one.
	copywalk last = p.walk;
	last.start += (int64_t)(m_frames > 0 ? m_frames - 1 : 0) * m_srcframestep;
	return p.walk.fits(bound) && last.fits(bound);
}

void copyimage_packed_2tapY12_oneside::run_part(const part &p, uint8_t *dst,
						const uint8_t *src) const
{
	if (p.walk.pixels <= 0 || p.walk.rows <= 0)
		return;
	packedwalk_run(dst + p.walk.dstoffset, p.walk.dstrowbytes, src + p.walk.start,
		       p.walk.pixstep, p.walk.rowstep, p.walk.pixels, p.walk.rows,
		       p.second ? m_lut.lut2 : m_lut.lut);
}

int copyimage_packed_2tapY12_oneside::initialize(COPY_STREAMTYPE type, IMAGEPARAM src,
						 IMAGEPARAM dst, void *extra)
{
	COPYLUTPARAM lp = { (int32_t)0xC000000F, 0, 4095, 0, 4095 };
	set_lutparam(lp);
	int r = copyimage::initialize(type, src, dst, extra);
	if (r < 0)
		return 1;
	// Stays false through the return below, so copy_frame answers unreach; the return value is 1
	// either way.
	m_valid = false;
	int64_t R;
	if (!setup_frames(src, dst, static_cast<const BUNDLEINFO *>(extra), R))
		return 1;
	const int32_t half = src.width / 2;
	m_part[0] = make_part(copy_orientation_code(type), src, dst, half, dst.left, dst.width, R);
	m_parts = 1;
	m_dstrowbytes = m_part[0].walk.dstrowbytes;
	m_rows = m_part[0].walk.rows;
	// Both tables are required even though a single part reads just one.
	m_valid = part_fits(m_part[0]) && m_lut.lut && m_lut.lut2;
	return 1;
}

int copyimage_packed_2tapY12_oneside::copy_frame(void *dst, const char *src, void *)
{
	if (!m_valid)
		return imgerr::unreach;
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
	// Both parts of a frame share the same base pointers; their own offsets keep them apart.
	for (int32_t f = 0; f < m_frames; f++) {
		for (int i = 0; i < m_parts; i++)
			run_part(m_part[i], d, s);
		s += m_srcframestep;
		d += m_dstframestep;
	}
	return imgerr::success;
}
