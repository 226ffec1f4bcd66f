/*
 * View base: the display bitmap of the old interface's bitmap lock. Each
 * sample goes through the display LUT to one byte; colour frames keep their
 * pixels and give bitmap bytes in B, G, R order; grey frames give one byte
 * per pixel (8-bit bitmaps) or the same byte three times (24-bit bitmaps).
 */
#include "viewbase.h"

#include <stdint.h>
#include <string.h>

#include "properties.h"
#include "property.h"
#include "zeloapi4.h"
#include "zeloerr.h"

namespace {

enum {
	COLORTYPE_RGB = 2,
	COLORTYPE_BGR = 3,
	BITSTYPE_8 = 1,
	BITSTYPE_24 = 4,
	BUNDLEMODE_ON = 2,
};

inline unsigned sample_at(const uint8_t *row, int index, int wide)
{
	if (!wide)
		return row[index];
	uint16_t v;
	memcpy(&v, row + 2 * (size_t)index, 2);
	return v;
}

/* Value of a readable property: as the view answers it, else from the
 * view's own table; fallback when neither has it. */
int read_bitmap_property(viewbase &view, int id, int fallback)
{
	double v = 0;
	if (view.get_propertyvalue(id, v, 0, 1) >= 0)
		return (int)v;
	const PROPERTYDEF *d = find_propertydef(id);
	if (d == nullptr)
		return fallback;
	const zelo_property *p = view.get_workprop(d->slot);
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_READABLE))
		return fallback;
	return (int)p->get_value(0);
}

} // namespace

int viewbase::copy_bitmap(unsigned char *dst, int dst_rowbytes, int dst_bytes, const void *src, int src_rowbytes)
{
	if (dst == nullptr || src == nullptr || dst_rowbytes <= 0 || dst_bytes <= 0 || src_rowbytes <= 0)
		return ZELOERR_INVALIDPARAM;
	const int colortype = read_bitmap_property(*this, ZELO_IDPROP_COLORTYPE, 1);
	const bool colour = colortype == COLORTYPE_RGB || colortype == COLORTYPE_BGR;
	if (m_bitstype != BITSTYPE_8 && m_bitstype != BITSTYPE_24)
		return ZELOERR_UNREACH;
	if (colour && m_bitstype != BITSTYPE_24)
		return ZELOERR_UNREACH;

	int width = read_bitmap_property(*this, ZELO_IDPROP_IMAGEWIDTH, m_dimension.user_width);
	int rows = read_bitmap_property(*this, ZELO_IDPROP_IMAGEHEIGHT, m_dimension.user_height);
	int n = 1;
	long long srcstep = 0;
	if (!colour && read_bitmap_property(*this, ZELO_IDPROP_FRAMEBUNDLEMODE, 0) == BUNDLEMODE_ON) {
		n = read_bitmap_property(*this, ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
		if (n < 1)
			n = 1;
		srcstep = read_bitmap_property(*this, ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES, 0);
		if (srcstep <= 0)
			srcstep = (long long)rows * src_rowbytes;
	}
	if (width <= 0 || rows <= 0)
		return ZELOERR_NOTREADY;
	if ((long long)rows * dst_rowbytes * n > dst_bytes)
		rows = dst_bytes / dst_rowbytes / n;
	const int outbytes = m_bitstype == BITSTYPE_24 ? 3 : 1;
	/* Neither the bitmap row nor the source row may be passed. */
	const int bits = read_bitmap_property(*this, ZELO_IDPROP_BITPERCHANNEL, 0);
	int wide = bits > 8;
	if (bits <= 0) {
		/* No such property: the pixel type tells the sample size. */
		int pixeltype = 0;
		getvalue_pixeltype(pixeltype, 0);
		wide = pixeltype == 2 || pixeltype == 34 || pixeltype == 42;
	}
	const int samplebytes = (wide ? 2 : 1) * (colour ? 3 : 1);
	if (width > dst_rowbytes / outbytes)
		width = dst_rowbytes / outbytes;
	if (width > src_rowbytes / samplebytes)
		width = src_rowbytes / samplebytes;

	const unsigned char *lut = get_luttable();
	const uint8_t *source = static_cast<const uint8_t *>(src);
	for (int i = 0; i < n; i++) {
		const uint8_t *frame = source + srcstep * i;
		unsigned char *out = dst + (long long)rows * dst_rowbytes * i;
		for (int y = 0; y < rows; y++) {
			const uint8_t *s = frame + (long long)y * src_rowbytes;
			unsigned char *o = out + (long long)y * dst_rowbytes;
			for (int x = 0; x < width; x++) {
				if (colour) {
					const unsigned first = lut[sample_at(s, 3 * x, wide)];
					const unsigned second = lut[sample_at(s, 3 * x + 1, wide)];
					const unsigned third = lut[sample_at(s, 3 * x + 2, wide)];
					/* Bitmap pixels are stored blue first. */
					o[3 * x] = (unsigned char)(colortype == COLORTYPE_RGB ? third : first);
					o[3 * x + 1] = (unsigned char)second;
					o[3 * x + 2] = (unsigned char)(colortype == COLORTYPE_RGB ? first : third);
				} else if (outbytes == 3) {
					const unsigned char b = lut[sample_at(s, x, wide)];
					o[3 * x] = o[3 * x + 1] = o[3 * x + 2] = b;
				} else {
					o[x] = lut[sample_at(s, x, wide)];
				}
			}
		}
	}
	return 1;
}
