// The sensor mode of the IIDC2 register views: SENSOR MODE over the
// camera's IMAGE FORMAT codes, the readout direction with its per-view
// copies in the two-view modes, the USB3 view's line bundle height and
// photon number resolving switch, and what a mode change sets off (the
// settings kept for the new mode applied again).
#include "viewiidc2common.h"

#include <algorithm>

#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Sensor mode and readout direction values as the properties carry them. The camera's register
// codes are other numbers, translated through the two tables below: dual light-sheet is 16 as a
// property value but 3 as an IMAGE FORMAT code.
enum : int {
	MODE_AREA = 1,
	MODE_LINE = 3,
	MODE_TDI = 4,
	MODE_SELECTEDLINES = 7,
	MODE_PROGRESSIVE = 12,
	MODE_SPLITVIEW = 14,
	MODE_DUALLIGHTSHEET = 16,
	MODE_PHOTONNUMBER = 18,
	DIR_FORWARD = 1,
	DIR_BACKWARD = 2,
	DIR_CONVERGE = 4,
	DIR_DIVERGE = 5,
	DIR_FORWARDBIDIRECTION = 6,
	DIR_REVERSEBIDIRECTION = 7,
};

// IMAGE FORMAT codes: the mode read back, the support bit that offers it,
// whether only the USB3 view knows it. Ends with an empty row.
struct FORMATROW {
	unsigned int code;
	int mode;
	// 0 means that no support bit is tested. The offer loop then lets code 1 through and drops
	// every other such row.
	unsigned int offerbit;
	int usbonly;
};

// The TDI row has no offer bit, so that mode can be read back but is not put on the list. The
// loops stop at code 0, so new rows go before the last one.
const FORMATROW formatrows[] = {
	{ 1, MODE_AREA, 0, 0 },
	{ 2, MODE_PROGRESSIVE, 0x2, 0 },
	{ 3, MODE_DUALLIGHTSHEET, 0x4, 0 },
	{ 4, MODE_SPLITVIEW, 0x8, 0 },
	{ 5, MODE_LINE, 0x10, 1 },
	{ 6, MODE_TDI, 0, 1 },
	{ 7, MODE_PHOTONNUMBER, 0x40, 1 },
	{ 8, MODE_SELECTEDLINES, 0x80, 1 },
	{ 0, 0, 0, 0 },
};

// Readout direction codes: the single-view value and the two views'.
struct DIRECTIONROW {
	unsigned int code;
	int single;
	// 0 means the code has no pair of view directions. The DIR_ values start at 1, so 0 cannot be
	// mistaken for one.
	int view1, view2;
	int usbonly;
};

// The first four rows have to stay in code order: the two-view write below picks its row by index,
// as code - 1, for codes 2 to 4.
const DIRECTIONROW directionrows[] = {
	{ 1, DIR_FORWARD, DIR_FORWARD, DIR_FORWARD, 0 },
	{ 2, DIR_BACKWARD, DIR_BACKWARD, DIR_BACKWARD, 0 },
	{ 3, DIR_CONVERGE, DIR_FORWARD, DIR_BACKWARD, 0 },
	{ 4, DIR_DIVERGE, DIR_BACKWARD, DIR_FORWARD, 0 },
	{ 5, DIR_FORWARDBIDIRECTION, 0, 0, 1 },
	{ 6, DIR_REVERSEBIDIRECTION, 0, 0, 1 },
	{ 0, 0, 0, 0, 0 },
};

} // namespace

// Translates a code read from the camera. An unknown code reads as AREA, and so does a USB3-only
// code on another view: code 7 gives 18 on the USB3 view and 1 elsewhere.
int viewiidc2common::sensormode_of_imageformat(unsigned int code)
{
	for (const FORMATROW *row = formatrows; row->code != 0; row++) {
		if (row->code == code)
			return row->usbonly && !m_usbview ? MODE_AREA : row->mode;
	}
	return MODE_AREA;
}

// Attributes are done before values, so that the values are set on support lists already rebuilt
// for the current mode. A direction, image size or format that cannot be read in the values part
// leaves its property as it was, and the method still returns 1.
int viewiidc2common::update_properties_sensormode(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *mode = prop(ZELO_IDPROP_SENSORMODE);
	zelo_property *direction = prop(ZELO_IDPROP_READOUTDIRECTION);
	// Number of the direction copy that stands for the whole camera: 1 in the single-view modes, 2
	// in the two-view modes. Copies 3 and 4 hold the first and the second view.
	int active = is_onecamera_multiview_mode() ? 2 : 1;
	// The test of copy 1 stands for the whole set; copies 1 to 4 are used together below.
	const bool copies = m_viewcopies && viewcopy(ZELO_IDPROP_READOUTDIRECTION, 1) != nullptr;

	if (attributes) {
		if (m_opening && mode != nullptr) {
			unsigned int mask = 0;
			// Without a support mask only AREA is left: no row has 0x1 as its offer bit, and code
			// 1 needs no bit.
			if (_getsupportimageformat(mask) < 0)
				mask = 1;
			int modes[8], count = 0;
			for (const FORMATROW *row = formatrows; row->code != 0 && count < 8; row++) {
				if (row->usbonly && !m_usbview)
					continue;
				// With option 0x20 photon number resolving is a property of its own, filled in
				// further down, so it must not be a sensor mode as well.
				if (row->mode == MODE_PHOTONNUMBER && (m_options & 0x20))
					continue;
				// On a view other than USB3, a mask of 0x6 lets codes 1, 2 and 3 through, which
				// offers the modes 1, 12 and 16.
				if (row->offerbit == 0 ? row->code != 1 : (mask & row->offerbit) == 0)
					continue;
				modes[count++] = row->mode;
			}
			offer_sensormodes(mode, modes, count);
		}
		// The mode the camera is in decides the direction lists below: it
		// is read before them.
		unsigned int code = 0;
		if (m_opening && values && mode != nullptr) {
			// A mode the list does not offer (photon number resolving kept
			// as a switch of its own) reads as AREA.
			int now = m_iidc2 != nullptr && m_iidc2->getimageformat(code) ? sensormode_of_imageformat(code)
										       : MODE_AREA;
			if (!mode->is_support(now))
				now = MODE_AREA;
			mode->set_value(now, 0, 1);
		}
		// Worked out again because the sensor mode may just have been set above.
		active = is_onecamera_multiview_mode() ? 2 : 1;
		if (m_opening && m_usbview && mode != nullptr) {
			_RECTANGLE_INQ inq;
			zelo_property *bundle = prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
			// The inquiry has minimum, step and maximum at 7, 8 and 9, while support_range takes
			// minimum, maximum, step; hence the order 7, 9, 8.
			if (bundle != nullptr && (mode->is_support(MODE_LINE) || mode->is_support(MODE_TDI)) &&
			    _getsupportimagesize(inq) >= 0) {
				bundle->set_attribute(0x30000);
				bundle->set_attribute_readylocked();
				bundle->support_range(inq.value[7], inq.value[9], inq.value[8]);
				bundle->set_effective(is_sensormode_line() || is_sensormode_tdi());
			}
			zelo_property *number = prop(ZELO_IDPROP_NUMBEROFSELECTEDLINES);
			if (number != nullptr && mode->is_support(MODE_SELECTEDLINES)) {
				number->set_attribute(0x230000);
				number->set_attribute2(0x10000000, 0);
				number->support_range(1, 16, 1);
			}
		}
		// The USB3 cameras that keep photon number resolving as a switch
		// of their own: off always, on outside progressive readout.
		zelo_property *pnr = prop(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE);
		// 0x40 is the same support bit that offers photon number resolving in the format table.
		unsigned int formats = 0;
		if (m_usbview && (m_options & 0x20) && pnr != nullptr && _getsupportimageformat(formats) >= 0 &&
		    (formats & 0x40)) {
			array_long list;
			list.append(1);
			if (!is_sensormode_progressive())
				list.append(2);
			// The old list is cleared first, so that the value 2 disappears when the mode changes
			// to progressive. With one value left the attribute loses its 0x20000 bit.
			pnr->reset_support();
			pnr->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
			pnr->set_attribute_readylocked();
			pnr->support_modearray(list);
		}
		unsigned int mask = 0;
		// In the USB3 view's line mode the direction list is left as it is. The same happens when
		// the camera does not report its directions.
		if (!(m_usbview && is_sensormode_line()) && _getsupportreadoutdirection(mask) >= 0) {
			array_long list;
			if (is_onecamera_multiview_mode() || is_sensormode_progressive()) {
				if (mask & 0x1)
					list.append(DIR_FORWARD);
				if (mask & 0x2)
					list.append(DIR_BACKWARD);
				if (m_usbview && is_sensormode_progressive()) {
					if (mask & 0x10)
						list.append(DIR_FORWARDBIDIRECTION);
					if (mask & 0x20)
						list.append(DIR_REVERSEBIDIRECTION);
				}
			} else {
				// A single-view mode other than progressive has one fixed direction and no choice.
				// A mask of 0xB gives DIVERGE here, while in progressive readout its two low bits
				// would offer FORWARD and BACKWARD.
				list.append((mask & 0x8) ? DIR_DIVERGE : DIR_FORWARD);
			}
			const int attribute = list.count() > 1 ? 0x30000 : 0x10000;
			zelo_property *target = direction;
			if (copies) {
				// All four copies take the attribute, but the list goes only to the active one,
				// and to copies 3 and 4 if two views are in use.
				for (int c = 1; c <= 4; c++) {
					viewcopy(ZELO_IDPROP_READOUTDIRECTION, c)->set_attribute(attribute);
					viewcopy(ZELO_IDPROP_READOUTDIRECTION, c)->set_attribute_readylocked();
				}
				target = viewcopy(ZELO_IDPROP_READOUTDIRECTION, active);
			} else if (direction != nullptr) {
				direction->set_attribute(attribute);
			}
			if (target != nullptr) {
				target->reset_support();
				target->support_modearray(list);
			}
			if (copies && active == 2 && value_of(ZELO_IDPROP_NUMBEROFVIEW, 1) > 1) {
				for (int c = 3; c <= 4; c++) {
					viewcopy(ZELO_IDPROP_READOUTDIRECTION, c)->reset_support();
					viewcopy(ZELO_IDPROP_READOUTDIRECTION, c)->support_modearray(list);
				}
			}
		}
	}

	if (values) {
		unsigned int code = 0;
		if (m_iidc2 != nullptr && m_iidc2->getreadoutdirection(code)) {
			const DIRECTIONROW *row = directionrows;
			// Stops at the matching row or at the empty one. On a view other than USB3 the
			// bidirectional codes 5 and 6 run on to the empty row and so read as FORWARD in the
			// single-view modes.
			while (row->code != 0 && (row->code != code || (row->usbonly && !m_usbview)))
				row++;
			const int single = row->code != 0 ? row->single : DIR_FORWARD;
			// A code without two views of its own reads backward, forward.
			const int v1 = row->view1 != 0 ? row->view1 : DIR_BACKWARD;
			const int v2 = row->view2 != 0 ? row->view2 : DIR_FORWARD;
			if (copies && is_onecamera_multiview_mode()) {
				viewcopy(ZELO_IDPROP_READOUTDIRECTION, 3)->set_value(v1, 0, 1);
				viewcopy(ZELO_IDPROP_READOUTDIRECTION, 4)->set_value(v2, 0, 1);
				zelo_property *all = viewcopy(ZELO_IDPROP_READOUTDIRECTION, 2);
				// Copy 2 speaks for both views. If they differ it shows FORWARD and the flag says
				// that the views go their own way: code 3 gives 1 and 2 for the views, and 1 with
				// the flag set here.
				all->set_value(v1 == v2 ? v1 : DIR_FORWARD, 0, 1);
				all->set_multiprop_viewindependent(v1 != v2);
			} else if (copies) {
				viewcopy(ZELO_IDPROP_READOUTDIRECTION, 1)->set_value(single, 0, 1);
			} else if (direction != nullptr) {
				direction->set_value(single, 0, 1);
			}
		}
		zelo_property *bundle = prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
		unsigned int x = 0, w = 0, y = 0, h = 0;
		// The bundle height has no read of its own here; it is the height of the camera's current
		// image size, which also becomes the default.
		if (m_usbview && readable(bundle) && m_iidc2 != nullptr && m_iidc2->getimagesize(x, w, y, h)) {
			bundle->set_value(h, 0, 1);
			bundle->set_valuedefault(h);
		}
		zelo_property *pnr = prop(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE);
		unsigned int format = 0;
		if (m_usbview && readable(pnr) && m_iidc2 != nullptr && m_iidc2->getimageformat(format)) {
			const double on = format == 7 ? 2 : 1;
			pnr->set_value(on, 0, 1);
			// While the view opens, the camera's state is taken as the user's last choice. A later
			// change to AREA looks at that choice to pick between codes 1 and 7.
			if (m_opening)
				pnr->set_userset_lastvalue(on, 1);
		}
	}
	// Comes last, so that the base property takes over the active copy as the steps above left it.
	if (copies && direction != nullptr)
		direction->copy_attributes(viewcopy(ZELO_IDPROP_READOUTDIRECTION, active), 1);
	return 1;
}

// Writes one property of this group to the camera and then stores it. The value is checked against
// p, but the view comes from bits 24 to 27 of id: 0 addresses both views, 1 or 2 a single one.
int viewiidc2common::set_propertyvalue_sensormode(zelo_property *p, int id, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!p->is_support(value))
		return ZELOERR_INVALIDVALUE;
	const int pid = p->get_id();
	const int view = (id >> 24) & 0xF;
	// The comparison below needs the view's own present value, which is in copy 3 for view 1 and
	// copy 4 for view 2. An unchanged value returns without a camera write.
	zelo_property *current = p;
	if (view > 0 && viewcopy(pid, 2 + view) != nullptr)
		current = viewcopy(pid, 2 + view);
	if (current->get_value(0) == value)
		return 1;

	switch (pid) {
	case ZELO_IDPROP_SENSORMODE: {
		// The old mode is kept here because p is overwritten before the steps that depend on which
		// mode is being left.
		const int n = (int)value, o = (int)p->get_value(0);
		unsigned int code = 1;
		switch (n) {
		case MODE_PROGRESSIVE:
			code = 2;
			break;
		case MODE_DUALLIGHTSHEET:
			code = 3;
			break;
		case MODE_SPLITVIEW:
			code = 4;
			break;
		case MODE_SELECTEDLINES:
			if (m_usbview) {
				// Done before the format is switched, so that a failure ends the change with the
				// camera still in its old mode.
				const int r = write_selectedlines_for_mode();
				if (r < 0)
					return r;
				code = 8;
			}
			break;
		case MODE_PHOTONNUMBER:
			if (m_usbview)
				code = 7;
			break;
		default:
			break;
		}
		zelo_property *pnr = prop(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE);
		// The switch is remembered across mode changes: if the user last set it to 2, a USB3 view
		// going back to AREA writes code 7 and not 1.
		if (m_usbview && code == 1 && readable(pnr) && pnr->get_userset_lastvalue() == 2)
			code = 7;
		if (m_iidc2 == nullptr)
			return ZELOERR_NOTSUPPORT;
		const bool lightsheet = n == MODE_PROGRESSIVE || n == MODE_DUALLIGHTSHEET;
		// Has to be taken before the new mode is stored in p.
		const bool waslightsheet = is_sensormode_kindof_lightsheet() != 0;
		// The K17816 line: the light-sheet modes drive the outputs by the
		// line sync and read at the fastest speed.
		const bool k17816 = !m_usbview && m_modelkind == 1;
		const int connectors = (int)value_of(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR, 0);
		// Leaving light-sheet readout, outputs whose source is 4 are moved off it before the
		// format changes. The user's last source value is not touched, so the loop further down
		// can bring it back on the next entry.
		if (k17816 && waslightsheet && (n == MODE_SPLITVIEW || n == MODE_AREA)) {
			for (int i = 0; i < connectors && i < 16; i++) {
				zelo_property *source = arrayelement(0x1C0110 + 0x100 * i);
				if (source != nullptr && source->get_value(0) == 4)
					m_iidc2->setoutputtriggersource(2, (unsigned)i, 0);
			}
		}
		zelo_property *speed = prop(ZELO_IDPROP_READOUTSPEED);
		unsigned int speedcode = 0;
		// Only the camera is written, not the user's last speed value. The step after the format
		// switch relies on that when it restores the speed on leaving these modes.
		if (k17816 && !waslightsheet && lightsheet && speed != nullptr && m_iidc2->getreadoutspeed(speedcode) &&
		    speedcode != (unsigned)speed->get_valuemax())
			m_iidc2->setreadoutspeed((unsigned)speed->get_valuemax());
		if (!m_iidc2->setimageformat(code))
			return ZELOERR_NOTSUPPORT;
		// Stored only once the camera has taken the format, and before the refreshes below, which
		// have to work for the new mode.
		p->set_value(value, 0, 1);
		if (m_usbview)
			update_properties_highdynamicrangemode();
		// Entering light-sheet readout from a mode outside it. Going between progressive and dual
		// light-sheet skips this, as the outputs and the delay were set on the first entry.
		if (lightsheet && (o == MODE_AREA || o == MODE_SPLITVIEW || (m_usbview && o == MODE_PHOTONNUMBER))) {
			for (int i = 0; i < connectors && i < 16; i++) {
				zelo_property *source = arrayelement(0x1C0110 + 0x100 * i);
				if (source != nullptr && source->get_userset_lastvalue() == 4)
					m_iidc2->setoutputtriggersource(3, (unsigned)i, 1);
			}
			// With the mode property passed in, the helper ignores n and uses the frame interval
			// the user last set. Its result is not checked, so a failure there does not stop the
			// mode change.
			update_lightsheet_perhsync_triggerdelay(p, n);
		}
		if (k17816 && !lightsheet && (o == MODE_DUALLIGHTSHEET || o == MODE_PROGRESSIVE) && speed != nullptr &&
		    m_iidc2->getreadoutspeed(speedcode) && speedcode != (unsigned)speed->get_userset_lastvalue())
			m_iidc2->setreadoutspeed((unsigned)speed->get_userset_lastvalue());
		update_capabilities();
		// Applies the settings kept for the new mode. The marks and the exposure time follow only
		// if that succeeds.
		const int r = update_imageformat();
		if (r >= 0) {
			mark_both(m_usbview ? 0x2071D0D : 0x2071C0D);
			reflect_propertyvalue_exposuretime();
		}
		return r;
	}
	case ZELO_IDPROP_READOUTDIRECTION: {
		const int d = (int)value;
		if (m_viewcopies && is_onecamera_multiview_mode()) {
			unsigned int code = 0;
			int v1 = DIR_FORWARD, v2 = DIR_FORWARD;
			// The camera's present pair is the starting point, so that a write to one view keeps
			// the other's direction. Code 1 and the codes without a pair start from FORWARD for
			// both.
			if (m_iidc2 != nullptr && m_iidc2->getreadoutdirection(code) && code >= 2 && code <= 4) {
				v1 = directionrows[code - 1].view1;
				v2 = directionrows[code - 1].view2;
			}
			// View 0 changes both directions, view 1 only the first, view 2 only the second. With
			// the camera at code 1, setting view 2 to BACKWARD gives the pair 1 and 2, which is
			// code 3.
			if (view != 2)
				v1 = d;
			if (view != 1)
				v2 = d;
			unsigned int write = 0;
			for (const DIRECTIONROW *row = directionrows; row->code != 0; row++) {
				if (row->view1 == v1 && row->view2 == v2 && !row->usbonly)
					write = row->code;
			}
			// No row has this pair, for instance when a bidirectional value was asked for in a
			// two-view mode.
			if (write == 0)
				return ZELOERR_NOTSUPPORT;
			if (!m_iidc2->setreadoutdirection(write))
				return ZELOERR_INVALIDVALUE;
			viewcopy(pid, 3)->set_value(v1, 0, 1);
			viewcopy(pid, 4)->set_value(v2, 0, 1);
			zelo_property *all = viewcopy(pid, 2);
			all->set_value(v1 == v2 ? d : DIR_FORWARD, 0, 1);
			all->set_multiprop_viewindependent(v1 != v2);
			mark_both(0x1);
			return 1;
		}
		unsigned int write = 0;
		for (const DIRECTIONROW *row = directionrows; row->code != 0; row++) {
			// The bidirectional rows count only on the USB3 view; elsewhere they end in
			// NOTSUPPORT.
			if (row->single == d && (m_usbview || !row->usbonly))
				write = row->code;
		}
		if (write == 0)
			return ZELOERR_NOTSUPPORT;
		if (m_iidc2 == nullptr || !m_iidc2->setreadoutdirection(write))
			return ZELOERR_INVALIDVALUE;
		// Without per-view copies the base property itself takes the value.
		zelo_property *single = viewcopy(pid, 1);
		(single != nullptr ? single : p)->set_value(d, 0, 1);
		mark_both(0x1);
		return 1;
	}
	case ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT: {
		if (!m_usbview)
			return ZELOERR_NOTSUPPORT;
		if (m_iidc2 == nullptr || !m_iidc2->setlinebundleheight((unsigned)value))
			return ZELOERR_NOTSUPPORT;
		p->set_value(value, 0, 1);
		zelo_property *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
		// A vertical size that can be read but not written follows the bundle height, so it is
		// brought in line at once.
		if (effective(p) && readable(vsize) && !writable(vsize))
			vsize->set_value(value, 0, 1);
		mark_both(0x30402);
		return 1;
	}
	case ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE: {
		if (!m_usbview)
			return ZELOERR_NOTSUPPORT;
		if (value != 1 && value != 2)
			return ZELOERR_INVALIDPARAM;
		if (m_iidc2 == nullptr || !m_iidc2->setimageformat(value == 2 ? 7 : 1))
			return ZELOERR_NOTSUPPORT;
		// Remembered as the user's choice, which a later change back to AREA uses to write code 7
		// again.
		p->set_userset_lastvalue(value, 1);
		p->set_value(value, 0, 1);
		mark_both(0x1801);
		return 1;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

int viewiidc2common::write_selectedlines_for_mode()
{
	return 1;
}

int viewiidc2common::update_properties_highdynamicrangemode()
{
	return 1;
}

/*
 * The image-format switch of the generic view.
 */

int viewiidc2common::update_imageformat()
{
	// The record kept for the mode: word 1 is the pixel type, 2 the binning, 3 to 6 the sub-array
	// and 7 to 9 the trigger settings. A mode without a record keeps the current settings, and
	// that is no error.
	const double *record = get_imageformat_record(get_sensormodeindex(0));
	if (record == nullptr)
		return 1;
	m_datatype = 0;
	setvalue_datatype(get_datatype_from_pixeltype(record[1]));
	on_update_properties();

	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	if (binning != nullptr)
		_set_propertyvalue_readoutarea(binning, ZELO_IDPROP_BINNING, record[2]);
	// The sub-array goes in with the mode off, so that no step between
	// leaves a rectangle the camera refuses.
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	// The user's sub-array mode is put back after the rectangle is written. Without the property
	// the 1 is only a filler.
	const double oldmode = mode != nullptr ? mode->get_value(0) : 1;
	if (mode != nullptr)
		_set_propertyvalue_readoutarea(mode, ZELO_IDPROP_SUBARRAYMODE, 1);
	// On each axis the size goes before the position, so that a new offset is not paired with an
	// older, larger size. The word numbers are out of step because the record has the position
	// first.
	static const struct {
		int id;
		int word;
	} subarray[] = { { ZELO_IDPROP_SUBARRAYHSIZE, 4 },
			 { ZELO_IDPROP_SUBARRAYHPOS, 3 },
			 { ZELO_IDPROP_SUBARRAYVSIZE, 6 },
			 { ZELO_IDPROP_SUBARRAYVPOS, 5 },
			 { 0, 0 } };
	for (int i = 0; subarray[i].id != 0; i++) {
		zelo_property *p = prop(subarray[i].id);
		if (p != nullptr)
			_set_propertyvalue_readoutarea(p, subarray[i].id, record[subarray[i].word]);
	}
	if (mode != nullptr)
		_set_propertyvalue_readoutarea(mode, ZELO_IDPROP_SUBARRAYMODE, oldmode);
	set_triggermode_to_iidc2reg((int)record[7], (int)record[8], (int)record[9]);
	mark_both(0x40002);
	on_update_properties();
	return 1;
}

void viewiidc2common::offer_sensormodes(zelo_property *mode, int *modes, int count)
{
	// Sorts the caller's array in place. The table is in code order, which is not the order of the
	// mode values: 1, 12, 16, 14 becomes 1, 12, 14, 16.
	std::sort(modes, modes + count);
	array_long list;
	for (int i = 0; i < count; i++)
		list.append(modes[i]);
	mode->reset_support();
	mode->set_attribute(count > 1 ? 0x30000 : 0x10000);
	mode->set_attribute_readylocked();
	mode->support_modearray(list);
}
