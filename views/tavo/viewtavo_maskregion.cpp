/*
 * Readout regions beyond a rectangle: the pixel mask sent as block masks
 * over runs of rows (DXA, DXC, DXS, DXW), kept as the saved mask the next
 * mask is compared with, and the multi-line pattern (MBS) the flush before
 * capture sends.
 */
#include "viewtavo.h"

#include <string.h>

#include <vector>

#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	MULTILINE_VPOS = 0x450000,	// region n's top and height: + 16 n
	MULTILINE_VSIZE = 0x460000,
};

} // namespace

int viewtavo::getvalue_capability_region_step(int &horizontal, int &vertical)
{
	if (!tavocmd.DXS.is_supported())
		return viewgrab::getvalue_capability_region_step(horizontal, vertical);
	horizontal = tavocmd.DXS.get_step();
	vertical = tavocmd.DXS.get_rows();
	return 1;
}

int viewtavo::setdata_maskregion(unsigned char *data, int size)
{
	TAVO_COMMAND &t = tavocmd;
	/* The detector's size as the properties show it (fixed once open). */
	zelo_property *horz = work_property(ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ);
	zelo_property *vert = work_property(ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT);
	if (horz == nullptr || vert == nullptr || !(horz->get_attribute() & ZPROP_ATTR_READABLE) ||
	    !(vert->get_attribute() & ZPROP_ATTR_READABLE))
		return ZELOERR_NOTSUPPORT;
	const double wd = horz->get_value(0), hd = vert->get_value(0);
	const int w = (int)wd, h = (int)hd;
	int32_t first0 = 0, max0 = 0, s = 0;
	t.DXW.get_support_range(0, first0, max0, s);
	const int rows = t.DXS.get_rows();
	/* Every band read below lies inside the data: the mask is w x h, its
	 * rows are as long as a DXS row, and a band of DXS rows fits within
	 * one row step. */
	if (data == nullptr || w <= 0 || h <= 0 || (long long)w * h != size || s <= 0 || rows <= 0 || rows > s ||
	    t.DXS.get_length() != w)
		return ZELOERR_INVALIDPARAM;

	bool created = false;
	if (!is_set_regionmask() && t.DXA.is_settable() && _submit_long(&t.DXA, 0) >= 0) {
		std::vector<unsigned char> zeros((size_t)size, 0);
		store_regionmask(zeros.data(), size);
		created = true;
	}
	auto fail = [&](int code) {
		if (created)
			drop_regionmask();
		return code;
	};
	int r = _submit(&t.DXC);
	if (r < 0)
		return fail(r);

	t.DXS.reset_mask();
	const int n = h / s;
	const size_t bandbytes = (size_t)w * (size_t)rows;
	int savedbytes = 0;
	const unsigned char *saved = get_regionmask(savedbytes);
	if (saved != nullptr && savedbytes != size)
		saved = nullptr;
	std::vector<char> text((size_t)get_submit_textcapacity());
	int open = -1;	// the first band of the run the last DXS text covers
	auto close = [&](int end) {
		if (open < 0)
			return 1;
		const int c = _submit_long2(&t.DXW, open * s, (end - open) * s);
		open = -1;
		return c;
	};
	for (int i = 0; i < n; i++) {
		const unsigned char *band = data + (size_t)i * (size_t)s * (size_t)w;
		if (saved != nullptr && memcmp(band, saved + (band - data), bandbytes) == 0) {
			r = close(i);
			if (r < 0)
				return fail(r);
			continue;
		}
		if (t.DXS.get_submit_text(text.data(), (int)text.size(), band) < 0)
			return fail(ZELOERR_INVALIDPARAM);
		if (t.DXS.is_allzero_command(text.data())) {
			/* The band wants what the last text set: its run goes on
			 * (a changed band after equal ones starts one). */
			if (open < 0 && saved != nullptr)
				open = i;
			continue;
		}
		r = close(i);
		if (r < 0)
			return fail(r);
		VIEWERR err = 1;
		if (!_submit_common(err, &t.DXS, text.data()))
			return fail(err);
		t.DXS.set_value(text.data());
		open = i;
	}
	r = close(n);
	if (r < 0)
		return fail(r);
	store_regionmask(data, size);
	return 1;
}

int viewtavo::set_multiline_region()
{
	TAVO_COMMAND &t = tavocmd;
	cmd_MBS &mbs = t.MBS;
	mbs.set_stackflag(0);
	mbs.reset_pattern('D');
	zelo_property *count = work_property(ZELO_IDPROP_NUMBEROFMULTILINE);
	const int regions = count != nullptr ? (int)count->get_value(0) : t.multiline_regions;
	for (int i = 0; i < regions; i++) {
		zelo_property *top = array_property(MULTILINE_VPOS, i);
		zelo_property *lines = array_property(MULTILINE_VSIZE, i);
		if (top == nullptr || lines == nullptr || !mbs.set_region((int)top->get_value(0), (int)lines->get_value(0))) {
			/* Nothing goes out: the pattern is the camera's again. */
			mbs.reset_oldpattern();
			return ZELOERR_INVALIDVALUE;
		}
	}
	const int r = _submit_MBS(&mbs);
	if (r >= 0) {
		mbs.update_pattern();
		return r;
	}
	mbs.reset_oldpattern();
	_submit_MBS(&mbs);
	return r;
}
