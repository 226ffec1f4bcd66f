// The property engine side of the IIDC2 register views: the refresh that
// hands every group its bits of the two refresh sets in a fixed order, the
// write and inquiry dispatch by property group, and the per-view copies of
// the cameras with two-view image formats.
#include "viewiidc2common.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

typedef int (viewiidc2common::*groupupdate)(int values, int attributes);

// One group of the refresh: the operation and the group bits it is given.
struct REFRESHROW {
	groupupdate update;
	uint32_t bits;
};

// The refresh order. The frame bundle group goes with the image information
// bit, the synchronous timing group with the timing and exposure bits.
const REFRESHROW refreshorder[] = {
	{ &viewiidc2common::update_properties_sensormode, 0x1 },
	{ &viewiidc2common::update_properties_readoutspeed, 0x800 },
	{ &viewiidc2common::update_properties_trigger, 0x2 },
	{ &viewiidc2common::update_properties_exposure, 0x4 },
	{ &viewiidc2common::update_properties_outputtrigger, 0x8 },
	{ &viewiidc2common::update_properties_masterpulse, 0x800000 },
	{ &viewiidc2common::update_properties_sensorcooler, 0x80 },
	{ &viewiidc2common::update_properties_contrastenhance, 0x100 },
	{ &viewiidc2common::update_properties_outputdatamode, 0x2000 },
	{ &viewiidc2common::update_properties_readoutarea, 0x400 },
	{ &viewiidc2common::update_properties_alu, 0x1000 },
	{ &viewiidc2common::update_properties_datareduction, 0x2000000 },
	{ &viewiidc2common::update_properties_auxdata, 0x4000000 },
	{ &viewiidc2common::update_properties_framebundle, 0x20000 },
	{ &viewiidc2common::update_properties_sequentialtrigger, 0x1000000 },
	{ &viewiidc2common::update_properties_system, 0x40000 },
	{ &viewiidc2common::update_properties_synchronoustiming, 0x10004 },
	{ &viewiidc2common::update_properties_imageinformation, 0x20000 },
	{ &viewiidc2common::update_properties_recordinfo, 0x20000 },
	{ nullptr, 0 },
};

} // namespace

// The properties with per-view copies: the first four are two-view
// properties of their own, the last four sum their views.
const int viewiidc2common::viewcopy_ids[] = {
	ZELO_IDPROP_EXPOSURETIME,     ZELO_IDPROP_SUBARRAYHPOS,	      ZELO_IDPROP_SUBARRAYVPOS,
	ZELO_IDPROP_READOUTDIRECTION, ZELO_IDPROP_IMAGEFRAMEBYTES,    ZELO_IDPROP_IMAGETOPOFFSETBYTES,
	ZELO_IDPROP_BUFFERFRAMEBYTES, ZELO_IDPROP_BUFFERTOPOFFSETBYTES, 0,
};

int viewiidc2common::on_update_properties()
{
	uint32_t values, attributes;
	if (m_opening) {
		// Just opened: every group reads the camera, whatever was asked.
		m_groupupdate[0] = m_groupupdate[1] = 0;
		if (m_factorymode) {
			values = attributes = 0;
		} else {
			values = attributes = 0xFFFFFFFFu;
			if (!viewgrab::is_busy()) {
				unsigned int format = 0;
				m_currentpixelformat = m_iidc2 != nullptr && m_iidc2->getpixelformat(format) ? format : 0;
				m_footerbytes = (uint32_t)get_footerbytes();
			}
		}
	} else {
		// Taken and cleared in one step: a mark from another thread
		// meanwhile stays for the next refresh.
		values = m_groupupdate[0].exchange(0);
		attributes = m_groupupdate[1].exchange(0);
	}
	for (const REFRESHROW *row = refreshorder; row->update != nullptr; row++)
		(this->*(row->update))((int)(values & row->bits), (int)(attributes & row->bits));
	if (m_groupupdate[1] & 0x2)
		update_capabilities();
	// The lost-frame count the view keeps from the grabber.
	viewgrab::on_update_properties();
	return 1;
}

int viewiidc2common::dispatch_set_propertyvalue(zelo_property *p, int id, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (p->get_attribute() & ZPROP_ATTR_AUTOROUNDING) {
		// EXPOSURE TIME with per-view copies keeps its range in the copy
		// that stands for the current views.
		const zelo_property *range = p;
		if (p->get_id() == ZELO_IDPROP_EXPOSURETIME && selected_exposurecopy() != nullptr)
			range = selected_exposurecopy();
		if (value > range->get_valuemax())
			value = range->get_valuemax();
		else if (value < range->get_valuemin())
			value = range->get_valuemin();
	}
	// A write changes properties and the refresh sets: it does not meet a
	// refresh of another thread (the USB3 view's status thread marks the
	// sets under the same lock).
	lock_update_properties();
	const int r = dispatch_group(p, id, value);
	unlock_update_properties();
	return r;
}

int viewiidc2common::dispatch_group(zelo_property *p, int id, double value)
{
	int r;
	switch ((uint32_t)p->get_group()) {
	case 0x1:
		r = set_propertyvalue_sensormode(p, id, value);
		break;
	case 0x2:
		r = set_propertyvalue_trigger(p, value);
		break;
	case 0x4:
		r = set_propertyvalue_exposure(p, id, value);
		break;
	case 0x8:
		r = set_propertyvalue_outputtrigger(p, id, value);
		break;
	case 0x80:
		r = set_propertyvalue_sensorcooler(p, value);
		break;
	case 0x100:
		r = set_propertyvalue_contrastenhance(p, id, value);
		break;
	case 0x400:
		r = set_propertyvalue_readoutarea(p, id, value);
		break;
	case 0x800:
		r = set_propertyvalue_readoutspeed(p, value);
		break;
	case 0x1000:
		r = set_propertyvalue_alu(p, value);
		break;
	case 0x2000:
		r = set_propertyvalue_outputdatamode(p, value);
		break;
	case 0x4000:
		r = set_propertyvalue_framebundle(p, value);
		break;
	case 0x10000:
		r = set_propertyvalue_synchronoustiming(p, value);
		break;
	case 0x20000:
		r = set_propertyvalue_imageinformation(p, value);
		break;
	case 0x40000:
		// The USB3 view has no system group of its own.
		r = m_usbview ? (int)ZELOERR_UNREACH : set_propertyvalue_system(p, value);
		break;
	case 0x800000:
		r = set_propertyvalue_masterpulse(p, value);
		break;
	case 0x1000000:
		r = set_propertyvalue_sequentialtrigger(p, value);
		break;
	case 0x2000000:
		r = set_propertyvalue_datareduction(p, value);
		break;
	case 0x4000000:
		r = set_propertyvalue_auxdata(p, value);
		break;
	default:
		r = ZELOERR_UNREACH;
		break;
	}
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(p, id, value);
}

int viewiidc2common::on_inquire_propertyvalue(zelo_property *p, int)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	switch ((uint32_t)p->get_group()) {
	case 0x2:
		return inquire_propertyvalue_trigger(p);
	case 0x80:
		return inquire_propertyvalue_sensorcooler(p);
	case 0x40000:
		return inquire_propertyvalue_system(p);
	case 0x800000:
		return inquire_propertyvalue_masterpulse(p);
	case 0x1000:
		if (m_usbview)
			return inquire_propertyvalue_alu(p);
		break;
	case 0x100000:
		if (m_usbview)
			return viewgrab::inquire_propertyvalue_camerastatus(p);
		break;
	default:
		break;
	}
	return ZELOERR_UNREACH;
}

int viewiidc2common::set_propertyvalue_alu(zelo_property *p, double value)
{
	// The page of the look-up table is written as the mode is; the base
	// routing knows only the mode.
	if (p == nullptr || p->get_id() != ZELO_IDPROP_INTENSITYLUTPAGE)
		return viewgrab::set_propertyvalue_alu(p, value);
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int r = set_propertyvalue_alu_intensitylut(p, (int)value);
	if (r < 0)
		return r;
	p->set_value(value);
	mark_both(0x41000);
	return r;
}

int viewiidc2common::get_footerbytes()
{
	// FOOTER SIZE; a camera without it, or with a negative size, has none.
	unsigned int bytes = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getfootersize(bytes) || (int)bytes < 0)
		return 0;
	return (int)bytes;
}

/*
 * Per-view copies.
 */

zelo_property *viewiidc2common::viewcopy(int id, int c)
{
	if (!m_viewcopies || c < 1 || c > 4)
		return nullptr;
	for (int k = 0; viewcopy_ids[k] != 0; k++) {
		if (viewcopy_ids[k] == id)
			return m_multiprop[4 * k + c - 1];
	}
	return nullptr;
}

zelo_property *viewiidc2common::selected_exposurecopy()
{
	if (!m_viewcopies)
		return nullptr;
	// In split view the two views' copy stands for EXPOSURE TIME unless
	// the internal trigger handles both views as one.
	zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	const bool oneexposure = effective(handling) && readable(handling) && handling->get_value(0) == 1;
	return viewcopy(ZELO_IDPROP_EXPOSURETIME, is_sensormode_splitview() && !oneexposure ? 2 : 1);
}

int viewiidc2common::get_viewcopycount()
{
	int n = 0;
	for (int k = 0; viewcopy_ids[k] != 0; k++) {
		for (int c = 1; c <= 4; c++)
			n += viewcopy(viewcopy_ids[k], c) != nullptr;
	}
	return n;
}

void viewiidc2common::on_init_multiprop()
{
	unsigned int formats = 0;
	if (m_factorymode || _getsupportimageformat(formats) < 0)
		return;
	// Image formats 3 and 4 are the two-view formats.
	if (formats & 0xC) {
		for (int k = 0; viewcopy_ids[k] != 0; k++) {
			zelo_property *src = prop(viewcopy_ids[k]);
			if (src == nullptr)
				continue;
			for (int c = 0; c < 4; c++)
				new_multiprop(m_multiprop[4 * k + c], src);
			m_multiprop[4 * k + 1]->set_multiprop_viewinfo(2, k < 4 ? 0 : 1);
		}
		m_viewcopies = 1;
	}
	viewbase::on_init_multiprop();
}

int viewiidc2common::_getsupportimageformat(unsigned int &mask)
{
	if (m_iidc2 != nullptr && m_iidc2->getsupportimageformat(mask))
		return 1;
	return mapped_error(ZELOERR_NOTSUPPORT);
}

/*
 * Support forwarders.
 */

int viewiidc2common::_getsupportpixelformat(unsigned int &mask)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportpixelformat(mask))
		return mapped_error(ZELOERR_NOTSUPPORT);
	m_pixelformats = mask;
	return 1;
}

int viewiidc2common::_getsupportpixelsize(unsigned int &mask)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportpixelsize(mask))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupportreadoutdirection(unsigned int &mask)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportreadoutdirection(mask))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupporthighdynamicrangemode(unsigned int &mask)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupporthighdynamicrangemode(mask))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_is_support_extractionmode()
{
	return m_iidc2 != nullptr && m_iidc2->is_support_extractionmode() ? 1 : 0;
}

int viewiidc2common::_is_support_conversionfactor()
{
	return m_iidc2 != nullptr && m_iidc2->is_support_conversionfactor() ? 1 : 0;
}

int viewiidc2common::_is_support_conversionfactor2()
{
	return m_iidc2 != nullptr && m_iidc2->is_support_conversionfactor2() ? 1 : 0;
}

int viewiidc2common::_getsupportimagesize(_RECTANGLE_INQ &inq)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportimagesize(&inq))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

int viewiidc2common::_getsupportarrayofimagesize(_RECTANGLE_INQ &inq, unsigned int n)
{
	if (m_iidc2 == nullptr || !m_iidc2->getsupportarrayofimagesize(&inq, n))
		return mapped_error(ZELOERR_NOTSUPPORT);
	return 1;
}

/*
 * Sensor-mode index and the light-sheet modes.
 */

int viewiidc2common::get_sensormodeindex(double mode)
{
	if (mode <= 0)
		mode = value_of(ZELO_IDPROP_SENSORMODE);
	switch ((int)mode) {
	case 12: // progressive
		return 1;
	case 14: // split view
		return 2;
	case 16: // dual light sheet
		return 3;
	default:
		return 0;
	}
}

int viewiidc2common::is_sensormode_kindof_lightsheet()
{
	return is_sensormode_progressive() || is_sensormode_duallightsheet() ? 1 : 0;
}
