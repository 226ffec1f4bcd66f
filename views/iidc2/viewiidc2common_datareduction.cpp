// Data reduction of the IIDC2 register views: whether extraction and
// compression are offered, EXTRACTION MODE and COMPRESSION MODE to and from
// the camera, the region mask turned into one bit row per band of t sensor
// lines (one bit per t x t block) and written as runs of equal rows into the
// camera's extraction data, and the metadata record of the user area.
//
// The map is the view base's W x H bytes, W and H the detector's pixel
// counts; a map of another size is refused, and a bit row holds (W / t) / 8
// bytes, so blocks beyond its last byte (W / t not a multiple of 8) are
// never written.
#include "viewiidc2common.h"

#include <string.h>

#include <vector>

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

/*
 * Support and modes.
 */

int viewiidc2common::_getsupportextractionmode(unsigned int &bits) const
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportextractionmode(bits))
		return ZELOERR_NOTSUPPORT;
	return 1;
}

int viewiidc2common::_getsupportcompressionmode(unsigned int &bits) const
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportcompressionmode(bits))
		return ZELOERR_NOTSUPPORT;
	return 1;
}

int viewiidc2common::get_support_datareduciton(int &bits) const
{
	bits = 0;
	unsigned int mask = 0;
	if (_getsupportextractionmode(mask) > 0)
		bits |= 2;
	if (_getsupportcompressionmode(mask) > 0 && (mask & 0x2))
		bits |= 4;
	return bits != 0 ? 1 : 0;
}

int viewiidc2common::is_extraction_fullframeonly() const
{
	return 0;
}

int viewiidc2common::get_extraction_minheight() const
{
	return 0;
}

int viewiidc2common::is_enable_extraction() const
{
	int bits = 0;
	get_support_datareduciton(bits);
	if (!(bits & 2))
		return 0;
	// The camera extracts 16-bit pixels only.
	viewiidc2common *self = const_cast<viewiidc2common *>(this);
	streamtype st;
	self->get_cameraoutput_type(st, -1);
	if (((uint32_t)st.value & 0x7F) != 16)
		return 0;
	const int subarray = self->value_is(ZELO_IDPROP_SUBARRAYMODE, 2);
	if (is_extraction_fullframeonly())
		return !subarray;
	const int minimum = get_extraction_minheight();
	if (minimum <= 0 || !subarray)
		return 1;
	const double vsize = self->value_of(ZELO_IDPROP_SUBARRAYVSIZE, 0);
	return vsize >= (self->is_onecamera_multiview_mode() ? minimum : 2 * minimum) ? 1 : 0;
}

int viewiidc2common::get_propvalue_tavo_dxo(int &value)
{
	unsigned int code = 0;
	if (!readable(prop(ZELO_IDPROP_EXTRACTIONMODE)) || m_iidc2 == nullptr || !m_iidc2->getextractionmode(code))
		return 0;
	value = code == 2 ? 2 : 1;
	return 1;
}

int viewiidc2common::get_propvalue_tavo_dco(int &value)
{
	unsigned int code = 0;
	if (!readable(prop(ZELO_IDPROP_COMPRESSIONMODE)) || m_iidc2 == nullptr || !m_iidc2->getcompressionmode(code))
		return 0;
	value = code == 2 ? 2 : 1;
	return 1;
}

int viewiidc2common::set_propvalue_tavo_dxo(int value)
{
	if (!writable(prop(ZELO_IDPROP_EXTRACTIONMODE)))
		return ZELOERR_NOTWRITABLE;
	if (value != 1 && value != 2)
		return ZELOERR_INVALIDPARAM;
	if (m_iidc2 == nullptr || !m_iidc2->setextractionmode((unsigned int)value))
		return ZELOERR_INVALIDPARAM;
	// Extracted frames are never bundled.
	if (value == 2)
		turn_off_framebundlemode_forcibly();
	return 1;
}

int viewiidc2common::update_properties_datareduction(int values, int attributes)
{
	// Extraction that the readout cannot use (too low a subarray, a
	// subarray at all, fewer bits) or that has no region is offered OFF
	// only, and EXTRACTION MODE reads OFF then: the camera is switched off
	// too, or it would go on sending extracted frames that the view takes
	// for whole ones.
	int bits = 0;
	unsigned int code = 0;
	if (attributes && m_iidc2 != nullptr && get_support_datareduciton(bits) && (bits & 2) && !(is_set_regionmask() && is_enable_extraction()) &&
	    m_iidc2->getextractionmode(code) && code == 2 && m_iidc2->setextractionmode(1))
		mark_both(0x20400);
	return viewgrab::update_properties_datareduction(values, attributes);
}

int viewiidc2common::set_propvalue_tavo_dco(int value)
{
	if (!writable(prop(ZELO_IDPROP_COMPRESSIONMODE)))
		return ZELOERR_NOTWRITABLE;
	if (value != 1 && value != 2)
		return ZELOERR_INVALIDPARAM;
	if (m_iidc2 == nullptr || !m_iidc2->setcompressionmode((unsigned int)value))
		return ZELOERR_FAILWRITECAMERA;
	if (value == 2)
		turn_off_framebundlemode_forcibly();
	return 1;
}

/*
 * Extraction data.
 */

int viewiidc2common::_getsupportextraction_startlineindex(double &min, double &max, double &step, double &def)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportextraction_startlineindex(min, max, step, def))
		return ZELOERR_NOTSUPPORT;
	return 1;
}

int viewiidc2common::_getsupportextraction_writelinecount(double &min, double &max, double &step, double &def)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportextraction_writelinecount(min, max, step, def))
		return ZELOERR_NOTSUPPORT;
	return 1;
}

int viewiidc2common::extraction_region_step(int &h, int &v)
{
	double min = 0, max = 0, step = 0, def = 0;
	if (_getsupportextraction_writelinecount(min, max, step, def) < 0)
		return viewbase::getvalue_capability_region_step(h, v);
	h = v = (int)step;
	return 1;
}

int viewiidc2common::write_extractionrun(const uint8_t *row, int bytes, int startline, int lines)
{
	if (m_iidc2 == nullptr || bytes < 0 || startline < 0 || lines <= 0)
		return 0;
	// The register transfer is made of words.
	std::vector<unsigned int> words(((size_t)bytes + 3) / 4 + 1, 0);
	memcpy(words.data(), row, (size_t)bytes);
	return m_iidc2->setextractionwriteparam(words.data(), (unsigned int)bytes, (unsigned int)startline,
						(unsigned int)lines)
		       ? 1
		       : 0;
}

int viewiidc2common::reset_extractionwritedata()
{
	return reset_extractionwritedata(m_sensor_width, m_sensor_height);
}

int viewiidc2common::reset_extractionwritedata(int width, int lines)
{
	double min = 0, max = 0, step = 0, def = 0;
	if (_getsupportextraction_writelinecount(min, max, step, def) < 0 || step <= 0)
		return ZELOERR_NOTSUPPORT;
	const double n = (double)width / step / 8;
	const int bytes = n > 0 && n < 0x7FFFFFFF ? (int)n : 0;
	std::vector<uint8_t> row((size_t)bytes + 1, 0);
	return write_extractionrun(row.data(), bytes, 0, lines) ? 1 : (int)ZELOERR_INVALIDPARAM;
}

namespace {

// The bit row of the band of `t` lines from `line`: bit 7 of byte 0 is the
// leftmost block; blocks past the row's last byte are left out.
void build_bitrow(const unsigned char *map, int width, int t, int line, uint8_t *row, int bytes)
{
	memset(row, 0, (size_t)bytes);
	int blocks = width / t;
	if (blocks > bytes * 8)
		blocks = bytes * 8;
	for (int y = line; y < line + t; y++) {
		const unsigned char *r = map + (size_t)y * width;
		for (int b = 0; b < blocks; b++) {
			const unsigned char *block = r + (size_t)b * t;
			for (int x = 0; x < t; x++) {
				if (block[x]) {
					row[b / 8] |= (uint8_t)(0x80 >> (b % 8));
					break;
				}
			}
		}
	}
}

} // namespace

int viewiidc2common::setdata_maskregion(unsigned char *map, int bytes)
{
	if (map == nullptr)
		return ZELOERR_INVALIDVALUE;
	const int W = (int)value_of(ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ, 0);
	const int H = (int)value_of(ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT, 0);
	// The map is read band by band as W x H bytes.
	if (W <= 0 || H <= 0 || (long long)W * H != (long long)bytes)
		return ZELOERR_INVALIDPARAM;
	int created = 0;
	if (!is_set_regionmask() && reset_extractionwritedata(W, H) >= 0) {
		std::vector<unsigned char> zeros((size_t)bytes, 0);
		store_regionmask(zeros.data(), bytes);
		created = 1;
	}
	double min = 0, max = 0, step = 0, def = 0;
	if (_getsupportextraction_startlineindex(min, max, step, def) < 0) {
		store_regionmask(map, bytes);
		return 1;
	}
	const int t = (int)step;
	int r = 1;
	if (t <= 0)
		r = ZELOERR_NOTSUPPORT;
	else if (H % t != 0 || (W / t) / 8 <= 0)
		r = ZELOERR_INVALIDPARAM;
	if (r < 0) {
		if (created)
			drop_regionmask();
		return r;
	}
	const int n = (W / t) / 8;
	std::vector<uint8_t> band((size_t)n), run((size_t)n);
	const size_t bandbytes = (size_t)W * t;
	int stored = 0;
	const unsigned char *old = get_regionmask(stored);
	if (old != nullptr && stored != bytes)
		old = nullptr;
	int open = 0, start = 0;
	bool changed = old == nullptr;
	for (int line = 0; line < H && r > 0; line += t) {
		const unsigned char *now = map + (size_t)line * W;
		if (old != nullptr && memcmp(now, old + (size_t)line * W, bandbytes) == 0) {
			if (open && !write_extractionrun(run.data(), n, start, line - start))
				r = ZELOERR_INVALIDPARAM;
			open = 0;
			continue;
		}
		changed = true;
		build_bitrow(map, W, t, line, band.data(), n);
		if (!open) {
			run = band;
			start = line;
			open = 1;
		} else if (band != run) {
			if (!write_extractionrun(run.data(), n, start, line - start))
				r = ZELOERR_INVALIDPARAM;
			run = band;
			start = line;
		}
	}
	if (r > 0 && open && !write_extractionrun(run.data(), n, start, H - start))
		r = ZELOERR_INVALIDPARAM;
	if (r < 0) {
		if (created)
			drop_regionmask();
		return r;
	}
	// An unchanged map is the one kept already.
	if (changed)
		store_regionmask(map, bytes);
	return 1;
}

int viewiidc2common::set_datareduction_zelometa(const void *record, int bytes)
{
	if (record == nullptr || bytes < 0)
		return ZELOERR_INVALIDVALUE;
	std::vector<unsigned int> words(((size_t)bytes + 3) / 4 + 1, 0);
	memcpy(words.data(), record, (size_t)bytes);
	if (m_iidc2 == nullptr || !m_iidc2->setuserareadata(words.data(), (unsigned int)bytes))
		return ZELOERR_INVALIDVALUE;
	return 1;
}
