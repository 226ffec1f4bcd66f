// The sensor mode of the CoaXPress IIDC2 view: SENSOR MODE over the
// camera's image-format codes 1 to 9 (the light-sheet readouts other than
// progressive run in the camera's area format, or its photon-number format
// while that switch is on), the readout direction codes of these cameras,
// the line bundle height the view keeps for itself, and the
// photon-number-resolving switch. Leaving ROI SWITCHING gives the
// application its sub-array and trigger source back.
#include "viewiidc2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	MODE_AREA = 1,
	MODE_LINE = 3,
	MODE_TDI = 4,
	MODE_PROGRESSIVE = 12,
	MODE_SPLITVIEW = 14,
	MODE_DUALLIGHTSHEET = 16,
	MODE_PHOTONNUMBER = 18,
	MODE_ROISWITCHING = 20,
};

// Image-format codes: the support bit that offers the mode (0: never
// offered on its own), the mode the code shows, the mode's default it
// gives, whether writing the mode selects this code. Ends with an empty
// row.
struct COAXFORMAT {
	unsigned int code;
	unsigned int offerbit;
	int shown;
	int shown_default;
	int written;
};

const COAXFORMAT coaxformats[] = {
	{ 1, 0, MODE_AREA, MODE_AREA, 1 },
	{ 2, 0x2, MODE_PROGRESSIVE, MODE_PROGRESSIVE, 1 },
	// The camera reads both halves in its area format.
	{ 3, 0x4, MODE_DUALLIGHTSHEET, MODE_DUALLIGHTSHEET, 0 },
	{ 4, 0x8, MODE_SPLITVIEW, MODE_SPLITVIEW, 0 },
	{ 5, 0, MODE_AREA, MODE_AREA, 0 },
	{ 6, 0x20, MODE_TDI, MODE_TDI, 1 },
	{ 7, 0x40, MODE_PHOTONNUMBER, MODE_AREA, 1 },
	{ 8, 0, MODE_AREA, MODE_AREA, 0 },
	{ 9, 0x100, MODE_ROISWITCHING, MODE_ROISWITCHING, 1 },
	{ 0, 0, 0, 0, 0 },
};

const COAXFORMAT *format_of_code(unsigned int code)
{
	for (const COAXFORMAT *row = coaxformats; row->code != 0; row++) {
		if (row->code == code)
			return row;
	}
	return coaxformats; // AREA
}

unsigned int code_of_mode(int mode)
{
	for (const COAXFORMAT *row = coaxformats; row->code != 0; row++) {
		if (row->shown == mode && row->written)
			return row->code;
	}
	return 1;
}

// READOUT DIRECTION values and the camera's codes; BY TRIGGER (3) has
// none. Ends with an empty row.
const struct {
	unsigned int code;
	int value;
} coaxdirections[] = {
	{ 1, 1 }, { 2, 2 }, { 3, 4 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 0, 0 },
};

// TRIGGER SOURCE values and their bits in the trigger capability word.
const struct {
	unsigned int bit;
	int source;
} coaxsources[] = {
	{ 0x1000000, 1 }, { 0x2000000, 2 }, { 0x4000000, 3 }, { 0x8000000, 4 }, { 0, 0 },
};

} // namespace

int viewiidc2coax::set_propertyvalue_sensormode(zelo_property *p, int id, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	// Two views read out one camera: each view's direction is kept in its
	// copy, as the shared form does.
	if (p->get_id() == ZELO_IDPROP_READOUTDIRECTION && m_viewcopies && is_onecamera_multiview_mode())
		return viewiidc2common::set_propertyvalue_sensormode(p, id, value);
	if (!p->is_support(value))
		return ZELOERR_INVALIDVALUE;
	if ((int)p->get_value(0) == (int)value)
		return 1;
	if (m_iidc2 == nullptr)
		return ZELOERR_NOTSUPPORT;

	switch (p->get_id()) {
	case ZELO_IDPROP_SENSORMODE: {
		const int old = (int)p->get_value(0);
		unsigned int code = code_of_mode((int)value);
		zelo_property *pnr = prop(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE);
		if (code == 1 && readable(pnr) && pnr->get_userset_lastvalue() == 2)
			code = 7;
		if (!m_iidc2->setimageformat(code))
			return ZELOERR_NOTSUPPORT;
		p->set_value(value, 0, 1);
		update_properties_highdynamicrangemode();
		if (is_horizontallinenumber_writable())
			update_lightsheet_perhsync_triggerdelay(p, value);
		if (old == MODE_ROISWITCHING)
			restore_after_roiswitching();
		update_capabilities();
		const int r = update_imageformat();
		if (r < 0)
			return r;
		mark_both(0x71D0D | (is_support_roiswitching() ? 0x40000000 : 0));
		if (is_horizontallinenumber_writable())
			reflect_propertyvalue_lineinterval();
		reflect_propertyvalue_exposuretime();
		return r;
	}
	case ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT:
		// The view's own: the frame geometry reads it, the camera never.
		p->set_value(value, 0, 1);
		m_linebundle[4] = (int32_t)value;
		mark_both(0x30400);
		return 1;
	case ZELO_IDPROP_READOUTDIRECTION: {
		unsigned int code = 0;
		for (int i = 0; coaxdirections[i].code != 0; i++) {
			if (coaxdirections[i].value == (int)value)
				code = coaxdirections[i].code;
		}
		if (code == 0)
			return ZELOERR_NOTSUPPORT;
		if (!m_iidc2->setreadoutdirection(code))
			return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
		p->set_value(value, 0, 1);
		mark_both(0x1);
		return 1;
	}
	case ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE:
		if (value != 1 && value != 2)
			return ZELOERR_INVALIDPARAM;
		if (!m_iidc2->setimageformat(value == 2 ? 7 : 1))
			return ZELOERR_NOTSUPPORT;
		p->set_userset_lastvalue(value, 1);
		p->set_value(value, 0, 1);
		mark_both(0x1801);
		return 1;
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

void viewiidc2coax::restore_after_roiswitching()
{
	static const int subarray[] = { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
					ZELO_IDPROP_SUBARRAYVSIZE, 0 };
	for (int i = 0; subarray[i] != 0; i++) {
		zelo_property *p = prop(subarray[i]);
		if (p != nullptr)
			p->set_value(p->get_userset_lastvalue(), 0, 1);
	}
	// ROI switching narrowed the sources; the application's choice comes
	// back with the camera's whole offer.
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	if (source == nullptr)
		return;
	unsigned int mask = 0;
	if (_getsupporttriggerparam(mask) < 0)
		mask = 0x1000000;
	array_long list;
	for (int i = 0; coaxsources[i].bit != 0; i++) {
		if (mask & coaxsources[i].bit)
			list.append(coaxsources[i].source);
	}
	source->reset_support();
	source->support_modearray(list);
	source->set_value(source->get_userset_lastvalue(), 0, 1);
}

int viewiidc2coax::update_properties_sensormode(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	// Two views reading out one camera keep a readout direction each: the
	// shared form serves them, the rest is rebuilt below.
	const bool perview = m_viewcopies && is_onecamera_multiview_mode();
	zelo_property *bundle = prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	if (perview) {
		viewiidc2common::update_properties_sensormode(values, attributes);
		// The line bundle height is the view's own: the camera's image
		// height the shared form reads into it is not this camera's
		// bundle, and TDI would grab that many lines afterwards.
		if (readable(bundle)) {
			bundle->set_value(m_linebundle[4], 0, 1);
			bundle->set_valuedefault(m_linebundle[3]);
		}
	}
	zelo_property *mode = prop(ZELO_IDPROP_SENSORMODE);
	zelo_property *direction = perview ? nullptr : prop(ZELO_IDPROP_READOUTDIRECTION);
	zelo_property *pnr = prop(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE);
	const bool separatepnr = (m_options & 0x20) != 0;
	unsigned int current = 0;
	const bool known = m_iidc2 != nullptr && m_iidc2->getimageformat(current);

	if (attributes && m_opening && mode != nullptr) {
		unsigned int mask = 0;
		if (_getsupportimageformat(mask) < 0)
			mask = 1;
		int modes[10], count = 0;
		for (const COAXFORMAT *row = coaxformats; row->code != 0 && count < 10; row++) {
			if (row->code != 1 && (row->offerbit == 0 || (mask & row->offerbit) == 0))
				continue;
			if (row->shown == MODE_PHOTONNUMBER && separatepnr)
				continue;
			modes[count++] = row->shown;
		}
		offer_sensormodes(mode, modes, count);
		mode->set_valuedefault(known ? format_of_code(current)->shown_default : MODE_AREA);
		if (bundle != nullptr && (mode->is_support(MODE_LINE) || mode->is_support(MODE_TDI))) {
			bundle->set_attribute(0x30000);
			bundle->set_attribute_readylocked();
			bundle->support_range(m_linebundle[0], m_linebundle[1], m_linebundle[2]);
			bundle->set_valuedefault(m_linebundle[3]);
		}
	}
	// The mode the camera is in decides the direction list below.
	if (values && m_opening && mode != nullptr) {
		// Photon number resolving kept as a switch of its own is no mode
		// of the list: it reads as AREA.
		const int now = known ? format_of_code(current)->shown : MODE_AREA;
		mode->set_value(mode->is_support(now) ? now : MODE_AREA, 0, 1);
		if (readable(bundle))
			bundle->set_value(m_linebundle[4], 0, 1);
	}

	unsigned int mask = 0;
	if (attributes && direction != nullptr && _getsupportreadoutdirection(mask) >= 0) {
		array_long list;
		if (is_onecamera_multiview_mode()) {
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(2);
		} else if (is_sensormode_progressive()) {
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(2);
			// Both ways in one frame only where the footer tells each
			// frame's direction.
			if (m_footerattribute & 0x1) {
				if (mask & 0x10)
					list.append(6);
				if (mask & 0x20)
					list.append(7);
			}
		} else {
			list.append((mask & 0x8) ? 5 : 1);
		}
		direction->reset_support();
		direction->set_attribute(list.count() < 2 ? 0x10000 : 0x30000);
		direction->set_attribute_readylocked();
		direction->support_modearray(list);
	}
	unsigned int formats = 0;
	if (attributes && separatepnr && pnr != nullptr && _getsupportimageformat(formats) >= 0 && (formats & 0x40)) {
		array_long list;
		list.append(1);
		if (!is_sensormode_progressive())
			list.append(2);
		pnr->reset_support();
		pnr->set_attribute(list.count() < 2 ? 0x10000 : 0x30000);
		pnr->set_attribute_readylocked();
		pnr->support_modearray(list);
	}

	if (values) {
		unsigned int code = 0;
		if (direction != nullptr && m_iidc2 != nullptr && m_iidc2->getreadoutdirection(code)) {
			int value = 1;
			for (int i = 0; coaxdirections[i].code != 0; i++) {
				if (coaxdirections[i].code == code)
					value = coaxdirections[i].value;
			}
			direction->set_value(value, 0, 1);
		}
		if (readable(pnr) && known) {
			const double on = current == 7 ? 2 : 1;
			pnr->set_value(on, 0, 1);
			if (m_opening)
				pnr->set_userset_lastvalue(on, 1);
		}
	}
	if (readable(bundle))
		bundle->set_effective(is_sensormode_tdi() || is_sensormode_line());
	return 1;
}
