// The confocal unit view's sub-unit group: the number of sub-units, their
// image width, and per sub-unit the control (on, off, not installed), laser
// power, PMT gain, pinhole size, laser wavelength and the byte offset of
// its image within a frame row.
#include "viewiidc2selva.h"

#include <stdlib.h>
#include <string.h>

#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "streamtype.h"
#include "zeloerr.h"

namespace {

// Keeps the properties of up to four sub-units in step with the camera. Each constant is the id of
// element 0 of an array, and element n lies 0x10 * n above it, so 0x910210 is the laser power of
// sub-unit 1. The refresh settles the controls first, since every other per-unit value depends on
// whether its unit is absent (0), off (1) or on (2), and then walks the units again, adding up the
// byte offsets. Setters split an id back into array and unit, write the camera, store the value
// and mark the dependent groups for refresh.
enum {
	ID_CONTROL = 0x910100,
	ID_LASERPOWER = 0x910200,
	ID_PMTGAIN = 0x910300,
	ID_PINHOLESIZE = 0x910400,
	ID_WAVELENGTH = 0x910500,
	ID_TOPOFFSETBYTES = 0x910600,
};

// Switching a sub-unit changes which strips the frame holds, so the geometry groups are refreshed
// along with the sub-unit group itself (0x10000000).
constexpr uint32_t GROUPS_AFTER_SUBUNIT = 0x10000000 | 0x40000 | 0x20000 | 0x400;

// Element 0 carries the array base mark, the others the element mark.
void mark_element(zelo_property *p, int n)
{
	// 0xC000000 is both marks together: they are cleared before one is set, so an element does not
	// carry both.
	p->set_attribute2(0, 0xC000000);
	p->set_attribute2(n == 0 ? 0x8000000 : 0x4000000, 0);
}

void set_readable_only(zelo_property *p, int n, double value)
{
	p->set_attribute(ZPROP_ATTR_READABLE);
	mark_element(p, n);
	p->set_effective(0);
	p->set_value(value, 0, 1);
}

} // namespace

int viewiidc2selva::_getnumberof_subunit(unsigned int &count) const
{
	// Fails with a negative code when there is no camera object or the camera gives no count; the
	// refresh tests for that sign.
	return m_iidc2 != nullptr && m_iidc2->getnumberof_subunit(count) ? 1 : ZELOERR_NOTSUPPORT;
}

// The caller's text must hold four bytes, three characters and the terminator. A model "X-4051"
// gives "405"; a null model is treated as empty and gives "0".
void viewiidc2selva::getwavelength_fromdevicemodelname(const char *model, char *text)
{
	char name[64];
	snprintf(name, sizeof(name), "%s", model != nullptr ? model : "");
	const char *dash = strrchr(name, '-');
	if (dash == nullptr) {
		strcpy(text, "0");
		return;
	}
	const size_t n = strnlen(dash + 1, 3);
	memcpy(text, dash + 1, n);
	text[n] = '\0';
}

int viewiidc2selva::get_subunit_framewidth(int subunit)
{
	zelo_property *control = arrayelement(ID_CONTROL + 0x10 * subunit);
	if (!readable(control) || control->get_value(0) != 2)
		return 0;
	double width = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getsubunitimagewidth(width))
		return 0;
	// A width of 512 at binning 2 gives 256. A binning of 0 or less leaves the width undivided,
	// which also avoids a division by zero.
	const int binning = (int)value_of(ZELO_IDPROP_BINNING, 1);
	return binning > 0 ? (int)width / binning : (int)width;
}

int viewiidc2selva::update_properties_subunit(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	const bool initial = m_opening != 0;
	const int N = m_subunits;
	zelo_property *number = prop(ZELO_IDPROP_NUMBEROFSUBUNIT);
	if (initial) {
		unsigned int count = 0;
		// The count only shows that the camera answers; the value published is m_subunits, the
		// same number that bounds the loops below.
		if (number != nullptr && _getnumberof_subunit(count) >= 0) {
			number->set_attribute(ZPROP_ATTR_READABLE);
			number->support_longrange(N, N, 1);
			number->set_value(N, 0, 1);
		}
	} else if (!readable(number)) {
		return 1;
	}

	// The image width, with the range it is compared with read in either
	// kind of refresh.
	zelo_property *imagewidth = prop(ZELO_IDPROP_SUBUNITIMAGEWIDTH);
	double wmin = 0, wmax = 0, wstep = 1, wdef = 0, width = 0;
	const bool ranged = m_iidc2->getsupportsubunitimagewidth(wmin, wmax, wstep, wdef);
	if (imagewidth != nullptr && attributes) {
		if (initial)
			imagewidth->set_attribute(ZPROP_ATTR_READABLE);
		imagewidth->reset_support();
		if (ranged) {
			imagewidth->support_range(wmin, wmax, wstep);
			imagewidth->set_valuedefault(wdef);
		} else {
			imagewidth->support_range(0, 0, 1);
			imagewidth->set_value(0, 0, 1);
		}
	}
	if (imagewidth != nullptr && values && m_iidc2->getsubunitimagewidth(width)) {
		// A width at or beyond either end of the reported range, or one without a range, narrows
		// the range to that single value. With a range of 128 to 512, a width of 512 gives 512 to
		// 512, while 256 keeps the range.
		if (!ranged || width <= wmin || width >= wmax)
			imagewidth->support_range(width, width, wstep > 0 ? wstep : 1);
		imagewidth->set_value(width, 0, 1);
	}

	for (int n = 0; n < N && n < 4; n++) {
		zelo_property *control = arrayelement(ID_CONTROL + 0x10 * n);
		if (control == nullptr)
			continue;
		unsigned int mask = 0;
		const bool known = m_iidc2->getsupportsubunitcontrol(mask, (unsigned int)n);
		if (initial && !known)
			continue;
		if (attributes && known) {
			// Bit 31 offers 0 (not installed), bit 0 offers 1 (off) and bit 1 offers 2 (on); a
			// mask of 3 therefore offers off and on.
			array_long list;
			if (mask & 0x80000000u)
				list.append(0);
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(2);
			offer(control, list, true);
			mark_element(control, n);
			// A single choice is already the value. For a unit that is not installed this sets 0,
			// and the camera's control is not read below.
			if (list.count() == 1)
				control->set_value(list.values()[0], 0, 1);
		}
		unsigned int code = 0;
		if (values && known && mask != 0x80000000u && m_iidc2->getsubunitcontrol(code, (unsigned int)n))
			control->set_value(code == 1 ? 1 : code == 2 ? 2 : 0, 0, 1);
	}

	// This pass needs the controls from the loop above. The offset grows only by units that are
	// on: with 0 and 2 on, 1 off and 1024 bytes per strip row, units 0 to 2 get 0, 1024 and 1024.
	int64_t offset = 0;
	for (int n = 0; n < N && n < 4; n++) {
		zelo_property *control = arrayelement(ID_CONTROL + 0x10 * n);
		const int c = readable(control) ? (int)control->get_value(0) : 0;
		zelo_property *wavelength = arrayelement(ID_WAVELENGTH + 0x10 * n);
		if (initial && wavelength != nullptr) {
			char model[64] = {};
			// One zeroed word more than the 1024 bytes asked for, so the text ends even if the
			// camera fills them all.
			unsigned int block[1024 / 4 + 1] = {};
			if (c != 0 && m_iidc2->get_dev_subunitstring(block, 1024, IIDC2ID_DEVICE_MODEL_NAME_SUBUNIT, n)) {
				const char *name = reinterpret_cast<const char *>(block);
				const size_t len = strnlen(name, sizeof(model) - 1);
				memcpy(model, name, len);
				char text[4];
				getwavelength_fromdevicemodelname(model, text);
				wavelength->set_attribute(ZPROP_ATTR_READABLE);
				mark_element(wavelength, n);
				// A text that does not start with a number gives 0, the same value as a unit that
				// is not installed.
				wavelength->set_value(atoi(text), 0, 1);
			} else {
				set_readable_only(wavelength, n, 0);
			}
		}

		// Laser power and PMT gain: the camera's range, and its default
		// written at the initial update.
		for (int k = 0; k < 2; k++) {
			zelo_property *p = arrayelement((k == 0 ? ID_LASERPOWER : ID_PMTGAIN) + 0x10 * n);
			if (p == nullptr)
				continue;
			if (initial) {
				double min = 0, max = 0, step = 0, def = 0;
				// The test of c comes first, so the camera is not asked for the range of a unit
				// that is not installed.
				const bool ok = c != 0 && attributes &&
						(k == 0 ? m_iidc2->getsupportsubunitlaserpower(min, max, step, def, (unsigned int)n)
							: m_iidc2->getsupportsubunitpmtgain(min, max, step, def, (unsigned int)n));
				if (ok) {
					p->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
					p->reset_support();
					p->support_range(min, max, step);
					p->set_valuedefault(def);
					mark_element(p, n);
					// The default goes to the camera even when the unit is installed but off; the
					// property's own value is read back below once the unit is on.
					if (k == 0)
						m_iidc2->setsubunitlaserpower(def, (unsigned int)n);
					else
						m_iidc2->setsubunitpmtgain(def, (unsigned int)n);
				} else if (c == 0 || attributes) {
					set_readable_only(p, n, 0);
				}
			}
			if (values && readable(p)) {
				// A unit that is off keeps its last value but is marked as having no effect.
				p->set_effective(c == 2);
				double v = 0;
				if (c == 2 && (k == 0 ? m_iidc2->getsubunitlaserpower(v, (unsigned int)n)
						      : m_iidc2->getsubunitpmtgain(v, (unsigned int)n)))
					p->set_value(v, 0, 1);
			}
		}

		zelo_property *pinhole = arrayelement(ID_PINHOLESIZE + 0x10 * n);
		if (pinhole != nullptr) {
			if (initial) {
				unsigned int mask = 0;
				array_long list;
				if (c != 0 && m_iidc2->getsupportsubunitpinholesize(mask, (unsigned int)n)) {
					// Bit b stands for size b + 1, so a mask of 0x5 offers sizes 1 and 3.
					for (int b = 0; b < 4; b++)
						if (mask & (1u << b))
							list.append(b + 1);
					pinhole->set_attribute(0x90000);
				} else {
					list.append(1);
					pinhole->set_attribute(ZPROP_ATTR_READABLE);
					pinhole->set_value(1, 0, 1);
				}
				mark_element(pinhole, n);
				pinhole->reset_support();
				pinhole->support_modearray(list);
			}
			if (values) {
				pinhole->set_effective(c == 2);
				unsigned int code = 0;
				const bool ok = c != 0 && m_iidc2->getsubunitpinholesize(code, (unsigned int)n);
				// A failed read or a code outside 2 to 4 falls back to size 1.
				pinhole->set_value(ok && code >= 2 && code <= 4 ? code : 1, 0, 1);
			}
		}

		zelo_property *top = arrayelement(ID_TOPOFFSETBYTES + 0x10 * n);
		if (top == nullptr)
			continue;
		if (c != 0) {
			if (initial) {
				top->set_attribute(0x14000);
				mark_element(top, n);
			}
			top->set_value((double)offset, 0, 1);
			top->set_effective(1);
			if (c == 2 && values) {
				streamtype st;
				get_cameraoutput_type(st, 0);
				offset += st.get_output_rowbytes((int)width);
			}
		} else if (initial) {
			set_readable_only(top, n, 0);
		}
	}
	return 1;
}

int viewiidc2selva::set_propertyvalue_subunit(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = p->get_id();
	// Id 0x910310 splits into base 0x910300, the PMT gain, and n = 1.
	const int base = id & ~0xFF;
	const unsigned int n = (unsigned int)((id & 0xFF) >> 4);
	bool ok;
	switch (base) {
	case ID_CONTROL: {
		// 0 may be among the offered values, but it reports a unit that is not installed and
		// cannot be set.
		if (value != 1 && value != 2)
			return ZELOERR_INVALIDVALUE;
		if (!m_iidc2->setsubunitcontrol(value == 2 ? 2 : 1, n))
			return ZELOERR_INVALIDVALUE;
		p->set_userset_lastvalue(value);
		ok = true;
		break;
	}
	case ID_LASERPOWER:
		ok = m_iidc2->setsubunitlaserpower(value, n);
		break;
	case ID_PMTGAIN:
		ok = m_iidc2->setsubunitpmtgain(value, n);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	if (!ok)
		return ZELOERR_INVALIDVALUE;
	p->set_value(value);
	mark_groupupdate(GROUPS_AFTER_SUBUNIT);
	return 1;
}

int viewiidc2selva::inquire_propertyvalue_subunit(zelo_property *p)
{
	// Only the pinhole size is read again from the camera on inquiry; the other elements answer
	// with the value from the last refresh or set.
	if ((p->get_id() & ~0xFF) != ID_PINHOLESIZE)
		return 1;
	const unsigned int n = (unsigned int)((p->get_id() & 0xFF) >> 4);
	unsigned int code = 0;
	if (m_iidc2->getsubunitpinholesize(code, n)) {
		p->set_effective(1);
		// Unlike the refresh, a code outside 1 to 4 is told as 0 here, while a failed read gives
		// 1.
		p->set_value(code >= 1 && code <= 4 ? code : 0, 0, 1);
	} else {
		p->set_value(1, 0, 1);
	}
	return 1;
}
