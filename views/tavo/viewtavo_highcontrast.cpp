/*
 * The high-contrast emulation of the TAVO cameras that lack the mode: the
 * grabber's copy step clips every frame and, for modes 2 and 3, smooths it
 * with one of the two kernels init_emulation_filter chose
 * (viewtavo_calib.cpp). The clip grows with the binned pixel's area.
 */
#include "viewtavo.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloapi4.h"

namespace {

enum {
	BUFPROC_HIGHCONTRAST = 16,
};

/* What each mode hands the grabber: on, and the kernel slot (-1 none). */
const struct {
	int mode;
	int on;
	int slot;
} highcontrast_modes[] = {
	{ 1, 1, -1 },
	{ 2, 1, 0 },
	{ 3, 1, 1 },
	{ 4, 1, -1 },
	{ 0, 0, 0 },
};

} // namespace

int viewtavo::set_propertyvalue_alu_highcontrastmode(int mode)
{
	zelo_property *p = work_property(ZELO_IDPROP_HIGHCONTRASTMODE);
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(mode))
		return ZELOERR_INVALIDPARAM;
	int status = 0;
	const int s = getvalue_status(status, 0);
	if (s < 0)
		return s;
	const double old = p->get_value(0);
	if ((int)old == mode)
		return 1;
	p->set_value(mode);
	if (tavocmd.is_highcontrast_emulation()) {
		const int r = set_highcontrast_emulation();
		if (r < 0) {
			p->set_value(old);
			return r;
		}
	}
	return 1;
}

int viewtavo::set_highcontrast_emulation()
{
	const int mode = read_property_int(ZELO_IDPROP_HIGHCONTRASTMODE, 0);
	int on = 0, slot = -1;
	for (const auto *row = highcontrast_modes; row->mode != 0; row++) {
		if (row->mode == mode) {
			on = row->on;
			slot = row->slot;
		}
	}
	const double *kernel = nullptr;
	int size = 0;
	if (slot >= 0)
		get_emulation_filter(slot, kernel, size);
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	const int b = read_property_int(ZELO_IDPROP_BINNING, 1);
	const int r = m_grabber->set_capture_copyprocess_valueclip(on, b * b * tavocmd.highcontrast_level, 0, 2, 1);
	if (r < 0)
		return r;
	// The grabber only reads the constant kernel.
	return m_grabber->set_capture_copyprocess_filterinfo(const_cast<double *>(kernel), size, size);
}

int viewtavo::set_process_emulation_parameter()
{
	double v = 0;
	if (read_property(ZELO_IDPROP_HIGHCONTRASTMODE, v) && tavocmd.is_highcontrast_emulation())
		return set_highcontrast_emulation();
	return 1;
}

int viewtavo::get_highcontrast_param(int &size, double *&weights, int &level, int &factor)
{
	if (viewgrab::get_highcontrast_param(size, weights, level, factor))
		return 1;
	if (is_enable_bufproctype(BUFPROC_HIGHCONTRAST))
		return tavocmd.get_highcontrastmode_param(size, weights, level, factor);
	return 0;
}
