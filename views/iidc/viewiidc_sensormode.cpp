/*
 * viewiidc: the sensor-mode group (sensor mode, CCD mode, shutter mode,
 * line bundle height, the split-view readout direction) and the automatic
 * corner readout of the EM-CCD models.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "iidctiming.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* "SENSOR MODE" values, the grabber's codes and their support bits. */
struct sensormoderow {
	int value;
	int code;
	int supportbit; /* 0: always offered */
};

// One row per offered value, closed by a row whose value is 0, so a new row must go before it.
// Except for value 1, the code and the support bit are the same number. The table is used both to
// build the list of offered modes and to turn a value into a code.
const sensormoderow sensormodes[] = {
	{ 1, 0x1, 0 },	    { 3, 0x4, 0x4 },	  { 4, 0x8, 0x8 },	{ 8, 0x80, 0x80 },
	{ 13, 0x800, 0x800 }, { 14, 0x8000, 0x8000 }, { 15, 0x4000, 0x4000 }, { 0, 0, 0 },
};

// Gives 0 for a value without a row; 14, for example, gives 0x8000.
int code_of_value(int value)
{
	for (const sensormoderow *row = sensormodes; row->value != 0; row++) {
		if (row->value == value)
			return row->code;
	}
	return 0;
}

// Inverse of code_of_value with one twist: under automatic corner readout 0x800 is shown as 1,
// since 13 is then not offered and the switch happens behind the user's back. Codes without a
// case, such as 0x1000 (CCD mode 1) or the shutter codes 0x10000 and 0x20000, also read as sensor
// mode 1.
int value_of_code(int code, int autocorner)
{
	switch (code) {
	case 0x80:
		return 8;
	case 0x4000:
		return 15;
	case 0x8000:
		return 14;
	case 0x800:
		return autocorner ? 1 : 13;
	case 0x4:
		return 3;
	case 0x8:
		return 4;
	default:
		return 1;
	}
}

} // namespace

int viewiidc::inquire_propertyvalue_sensormode(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

// Rebuilds the CCD mode after a change of sensor mode. It touches the property alone and makes no
// grabber call: area mode offers both values, other modes pin it to 2.
int viewiidc::update_ccdmode()
{
	zelo_property *ccd = prop(ZELO_IDPROP_CCDMODE);
	if (!readable(ccd))
		return 1;
	ccd->reset_support();
	if (is_sensormode_area()) {
		static const int both[] = { 1, 2 };
		ccd->support_modearray(both, 2);
		ccd->set_attribute(0x30000);
		ccd->set_attribute_readylocked();
		// Brings back the user's earlier choice, which a stay in another sensor mode had replaced
		// by 2. Anything but 1 or 2 counts as no choice, and the current value stays.
		const double last = ccd->get_userset_lastvalue();
		if (last == 1 || last == 2)
			ccd->set_value(last, 0, 1);
	} else {
		ccd->support_mode(2);
		ccd->set_attribute(0x10000);
		ccd->set_value(2, 0, 1);
	}
	ccd->set_effective(1);
	return 1;
}

// The attribute pass runs before the value pass, so support lists are in place when values are
// set. What the camera model fixes is done while m_opening is set; the readout direction and the
// bundle height depend on the current sensor mode and are redone on later calls.
int viewiidc::update_properties_sensormode(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *mode = prop(ZELO_IDPROP_SENSORMODE);
	zelo_property *ccd = prop(ZELO_IDPROP_CCDMODE);
	zelo_property *shutter = prop(ZELO_IDPROP_SHUTTERMODE);
	zelo_property *direction = prop(ZELO_IDPROP_READOUTDIRECTION);
	zelo_property *bundle = prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	const bool copies = opt_splitview_handling && has_viewcopies();
	const bool linemodes = is_support_sensormode_line() || is_support_sensormode_tdi();

	if (attributes) {
		if (m_opening) {
			// Starts at 0 and the result is not checked: if the call leaves it untouched, value 1
			// alone is offered, because its row needs no support bit.
			int s = 0;
			m_grabber->iidc_getsupportsensormode(s);
			if (mode != nullptr) {
				array_long list;
				for (const sensormoderow *row = sensormodes; row->value != 0; row++) {
					if (row->supportbit != 0 && !(s & row->supportbit))
						continue;
					// Not offered as a mode of its own: with multiline binning, choosing value 1
					// sends code 0x80 when independent binning is on.
					if (row->value == 8 && multiline_binning)
						continue;
					// Not offered because setup_auto_sensormode_cornerreadout switches to 0x800
					// and back by itself.
					if (row->value == 13 && opt_auto_cornerreadout)
						continue;
					if (row->value == 14 && opt_area_as_splitview)
						continue;
					list.append(row->value);
				}
				mode->reset_support();
				mode->support_modearray(list);
				mode->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
				mode->set_attribute_readylocked();
				mode->set_attribute_busylocked();
				mode->set_effective(1);
			}
			// The support mask uses the same bit as the code that selects CCD mode 1.
			// update_ccdmode comes last since it replaces the full list by the one that fits the
			// current sensor mode.
			if ((s & 0x1000) && ccd != nullptr) {
				static const int both[] = { 1, 2 };
				ccd->reset_support();
				ccd->support_modearray(both, 2);
				ccd->set_attribute(0x30000);
				ccd->set_attribute_readylocked();
				ccd->set_valuedefault(2);
				ccd->set_effective(1);
				update_ccdmode();
			}
			// Bit 0x10000 stands for shutter mode 2 and 0x20000 for mode 1, the same numbers that
			// set_propertyvalue_sensormode sends. The default becomes 2 only if the camera offers
			// it.
			if ((s & 0x30000) && shutter != nullptr) {
				array_long list;
				if (s & 0x10000)
					list.append(2);
				if (s & 0x20000)
					list.append(1);
				shutter->reset_support();
				shutter->support_modearray(list);
				shutter->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
				shutter->set_attribute_readylocked();
				if (list.contains(2))
					shutter->set_valuedefault(2);
			}
		}
		int r = 0;
		const bool offers14 = mode != nullptr && mode->is_support(14);
		// Split view can be reached as sensor mode 14 or through opt_area_as_splitview, so either
		// one is enough to set up the direction.
		if (opt_splitview_handling && (offers14 || opt_area_as_splitview) && direction != nullptr &&
		    m_grabber->iidc_getsupport_readoutdirection(r) >= 0) {
			array_long list;
			// Support bits 0x4 and 0x8 offer directions 1 and 2 in split view. Outside it the one
			// possible choice is 5, the diverging pair.
			if (is_sensormode_splitview()) {
				if (r & 0x4)
					list.append(1);
				if (r & 0x8)
					list.append(2);
			} else if (r & 0x1) {
				list.append(5);
			}
			const int attr = list.count() > 1 ? 0x30000 : 0x10000;
			if (copies) {
				// All four copies get the attribute, but the support list goes to the copy in use.
				// If that copy reports view info 2, copies 2 and 3, which hold view 1 and view 2,
				// need the list as well.
				for (int c = 0; c < 4; c++) {
					zelo_property *p = viewcopy(IIDCCOPY_READOUTDIRECTION, c);
					p->set_attribute(attr);
					p->set_attribute_readylocked();
				}
				zelo_property *inuse = viewcopy_inuse(IIDCCOPY_READOUTDIRECTION);
				inuse->reset_support();
				inuse->support_modearray(list);
				if (is_sensormode_splitview() && inuse->get_multiprop_viewinfo() == 2) {
					for (int c = 2; c < 4; c++) {
						zelo_property *p = viewcopy(IIDCCOPY_READOUTDIRECTION, c);
						p->reset_support();
						p->support_modearray(list);
					}
				}
			} else {
				direction->set_attribute(attr);
				direction->set_attribute_readylocked();
				direction->reset_support();
				direction->support_modearray(list);
			}
		}
		if (linemodes && bundle != nullptr) {
			double min = 0, max = 0, step = 0, def = 0;
			bundle->set_attribute(0x30000);
			bundle->set_attribute_readylocked();
			bundle->set_attribute_busylocked();
			if (m_grabber->get_zeloprop_attr(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, min, max, step, def) >= 0) {
				bundle->support_range(min, max, step);
				bundle->set_valuedefault(def);
			}
			bundle->set_effective(is_sensormode_tdi() || is_sensormode_line());
		}
	}

	if (values) {
		if (m_opening) {
			// A failed read counts as code 1, the normal area mode.
			int code = 1;
			if (m_grabber->iidc_getsensormode(code) < 0)
				code = 1;
			if (mode != nullptr)
				mode->set_value(value_of_code(code, opt_auto_cornerreadout), 0, 1);
			// The bundle height has no read call of its own here; it starts from the vertical size
			// of the sub-array now set in the camera.
			if (linemodes && bundle != nullptr) {
				int hp = 0, vp = 0, hs = 0, vs = 0;
				if (m_grabber->iidc_getsubarray(hp, vp, hs, vs) >= 0)
					bundle->set_value(vs, 0, 1);
			}
			// Sensor mode, CCD mode and shutter mode are all read from this one code. With 0x1000
			// the sensor mode shows 1 and the CCD mode 1; a code that names no shutter mode leaves
			// the shutter value as it was.
			if (readable(ccd))
				ccd->set_value(code == 0x1000 ? 1 : 2, 0, 1);
			if (readable(shutter)) {
				if (code == 0x10000)
					shutter->set_value(2, 0, 1);
				else if (code == 0x20000)
					shutter->set_value(1, 0, 1);
			}
		}
		if (copies) {
			int code = 0;
			if (is_sensormode_splitview()) {
				if (m_grabber->iidc_get_readoutdirection(code) >= 0) {
					int v1 = 0, v2 = 0;
					decode_readoutdirection(code, v1, v2);
					viewcopy(IIDCCOPY_READOUTDIRECTION, 2)->set_value(v1, 0, 1);
					viewcopy(IIDCCOPY_READOUTDIRECTION, 3)->set_value(v2, 0, 1);
					// Copy 1 is the value common to both views. Code 3 decodes to 2 and 2, so it
					// shows 2; code 0 decodes to 2 and 1, so it shows 1 and is marked as view
					// independent.
					zelo_property *common = viewcopy(IIDCCOPY_READOUTDIRECTION, 1);
					common->set_value(v1 == v2 ? v1 : 1, 0, 1);
					common->set_multiprop_viewindependent(v1 != v2);
				}
			} else {
				viewcopy(IIDCCOPY_READOUTDIRECTION, 0)->set_value(1, 0, 1);
			}
		}
	}

	// The public property mirrors the copy in use. This comes after both passes so that it picks
	// up what they changed.
	if (copies && direction != nullptr)
		direction->copy_attributes(viewcopy_inuse(IIDCCOPY_READOUTDIRECTION), 1);
	return 1;
}

int viewiidc::set_propertyvalue_sensormode(zelo_property *p, int option, double v)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!p->is_support(v))
		return ZELOERR_INVALIDVALUE;
	// Bits 24 to 27 of the option choose the view: 0 for both, 1 or 2 for one. Option 0x2000000
	// means view 2, whose value is in copy 3, so the test for an unchanged value must look there.
	const int view = (option >> 24) & 0xF;
	double current = p->get_value(0);
	if (p->get_id() == ZELO_IDPROP_READOUTDIRECTION && view > 0 && has_viewcopies()) {
		zelo_property *copy = viewcopy(IIDCCOPY_READOUTDIRECTION, 1 + view);
		if (copy != nullptr)
			current = copy->get_value(0);
	}
	// An unchanged value is a success without any grabber call, and the corner readout is not
	// worked out again either.
	if (current == v)
		return 1;

	int r = 1;
	switch (p->get_id()) {
	case ZELO_IDPROP_SENSORMODE: {
		if (v == 13 && opt_auto_cornerreadout)
			return ZELOERR_INVALIDVALUE;
		// Must be taken before set_value below, as the clean-up on leaving modes 14 and 15 depends
		// on it.
		const int oldvalue = (int)p->get_value(0);
		int code = code_of_value((int)v);
		// The user still sees value 1; only the code sent to the grabber changes, and the switch
		// on code below then takes the multiline branch.
		if (code == 0x1 && multiline_binning && readable_is(ZELO_IDPROP_BINNINGINDEPENDENT, 2))
			code = 0x80;
		r = m_grabber->iidc_setsensormode(code);
		if (r < 0)
			return r;
		p->set_value(v, 0, 1);

		// Takes the geometry from the camera back into the properties. The grabber counts in
		// binned pixels and the properties in unbinned ones: a width of 256 at binning 2 is stored
		// as 512. If either read fails, the properties stay as they are.
		auto reread_subarray = [this]() {
			int code = 1, hp = 0, vp = 0, hs = 0, vs = 0;
			if (m_grabber->iidc_getbinning(code) < 0 || m_grabber->iidc_getsubarray(hp, vp, hs, vs) < 0)
				return;
			const int b = code & 0xFFFF;
			const struct {
				int id;
				int value;
			} rows[] = { { ZELO_IDPROP_SUBARRAYHPOS, hp }, { ZELO_IDPROP_SUBARRAYVPOS, vp },
				     { ZELO_IDPROP_SUBARRAYHSIZE, hs }, { ZELO_IDPROP_SUBARRAYVSIZE, vs } };
			for (const auto &row : rows) {
				zelo_property *q = prop(row.id);
				if (q != nullptr)
					q->set_value(row.value * b, 0, 1);
			}
		};
		// Used on entering and on leaving split view. With the sub-array mode at 1,
		// property2splitviewparam gives both views the full size at position 0, so no old view
		// positions survive the switch. Frame bundling goes back to 1 where it is writable.
		auto splitview_switch = [this]() {
			zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
			if (mode != nullptr)
				mode->set_value(1, 0, 1);
			int hp = 0, vp = 0, hs = 0, vs = 0;
			if (property2subarrayparam(hp, vp, hs, vs))
				_set_subarrayparam(hp, vp, hs, vs);
			zelo_property *bundle = prop(ZELO_IDPROP_FRAMEBUNDLEMODE);
			if (writable(bundle) && bundle->get_value(0) != 1)
				set_propertyvalue(ZELO_IDPROP_FRAMEBUNDLEMODE, 1, 0, 1);
		};
		int hp = 0, vp = 0, hs = 0, vs = 0;
		switch (code) {
		case 0x4000:
			reread_subarray();
			break;
		case 0x80: {
			int h = 1, vb = 1;
			get_binning(h, vb);
			// The multiline call takes over the sub-array together with the binning, and the
			// horizontal binning serves both directions. multiline_active is set only after the
			// grabber accepted it.
			if (property2subarrayparam(hp, vp, hs, vs) &&
			    m_grabber->iidc_use_multiline_binning(h, h, hp, hs, vp, vs) >= 0)
				multiline_active = 1;
			break;
		}
		case 0x4:
			// This mode reads a single line, so the user's vertical position and size are replaced
			// by 0 and 1.
			if (property2subarrayparam(hp, vp, hs, vs))
				_set_subarrayparam(hp, 0, hs, 1);
			break;
		case 0x8000:
			splitview_switch();
			break;
		case 0x800:
		case 0x8:
			if (property2subarrayparam(hp, vp, hs, vs))
				_set_subarrayparam(hp, vp, hs, vs);
			break;
		default:
			break;
		}
		if (oldvalue == 14 && code != 0x8000)
			splitview_switch();
		// Leaving mode 15 sends trigger polarity, contrast gain, dark and shading data to the
		// camera again from what the user last set. Polarity 2 is sent as 1; any other value, or a
		// missing property, is sent as 2.
		if (oldvalue == 15 && code != 0x4000) {
			reread_subarray();
			zelo_property *pol = prop(ZELO_IDPROP_TRIGGERPOLARITY);
			m_grabber->iidc_settrigpol(pol != nullptr && pol->get_userset_lastvalue() == 2 ? 1 : 2);
			zelo_property *gain = prop(ZELO_IDPROP_CONTRASTGAIN);
			if (gain != nullptr)
				set_iidcfeaturevalue(2, gain->get_userset_lastvalue());
			if (dark_supported)
				iidc_writereg_darkdata();
			if (shading_supported)
				iidc_writereg_shadingdata();
		}
		// Trigger, exposure control and CCD mode are brought in line with the new mode before the
		// groups are raised.
		update_properties_trigger(1, 1);
		update_iidctrigger(1);
		update_exposuretimecontrol();
		r = update_ccdmode();
		raise_groups(0x71C07, 0x71C07);
		if (r < 0)
			return r;
		break;
	}
	case ZELO_IDPROP_CCDMODE: {
		if (is_sensormode_area()) {
			zelo_property *speed = prop(ZELO_IDPROP_READOUTSPEED);
			if (v == 1) {
				// CCD mode 1 runs at readout speed 1, so the present speed is saved as the user's
				// last value; the way back to mode 2 restores it from there.
				if (speed != nullptr)
					speed->set_userset_lastvalue(speed->get_value(0), 1);
				r = m_grabber->iidc_setsensormodeex(0x1000, 1, 0, 0);
			} else {
				const int last = speed != nullptr ? (int)speed->get_userset_lastvalue() : 1;
				r = m_grabber->iidc_setsensormodeex(1, last, 0, 0);
			}
			if (r < 0)
				return r;
		}
		p->set_value(v, 0, 1);
		// The two masks differ in bit 0x40000, which is raised only on cameras with the conversion
		// factor register.
		const uint32_t groups = convfactor_register ? 0x70D97 : 0x30D97;
		raise_groups(groups, groups);
		break;
	}
	case ZELO_IDPROP_EMCCDCALIBRATIONMODE:
		r = set_propvalue_tavo_emc((int)v);
		if (r < 0)
			return r;
		p->set_value(v, 0, 1);
		raise_groups(convfactor_register ? 0x40000 : 0, 0x10 | (convfactor_register ? 0x40000 : 0));
		break;
	case ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT:
		// The height is stored in every mode, but reaches the camera only in TDI or line mode,
		// where it shapes the sub-array.
		p->set_value(v, 0, 1);
		if (is_sensormode_tdi() || is_sensormode_line()) {
			raise_groups(0x30404, 0x30404);
			int hp = 0, vp = 0, hs = 0, vs = 0;
			if (!property2subarrayparam(hp, vp, hs, vs))
				return ZELOERR_INVALIDSUBARRAY;
			// With line_direct the camera reads one line at position 0, whatever the bundle height
			// says.
			if (is_sensormode_line() && line_direct) {
				vp = 0;
				vs = 1;
			}
			r = _set_subarrayparam(hp, vp, hs, vs);
			if (r < 0)
				return r;
			zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
			if (exposure != nullptr)
				set_propertyvalue_exposure(exposure, 0, exposure->get_value(0));
		}
		break;
	case ZELO_IDPROP_SHUTTERMODE: {
		// The shutter mode is switched with the same grabber call as the sensor mode, using codes
		// of its own.
		const int code = v == 2 ? 0x10000 : v == 1 ? 0x20000 : 0;
		if (code == 0)
			return ZELOERR_UNREACH;
		r = m_grabber->iidc_setsensormode(code);
		if (r < 0)
			return r;
		p->set_value(v, 0, 1);
		raise_groups(0x10004, 0x10004);
		break;
	}
	case ZELO_IDPROP_READOUTDIRECTION: {
		if (viewcopy(IIDCCOPY_READOUTDIRECTION, 0) == nullptr)
			return ZELOERR_NOTIMPLEMENT;
		// One code holds both directions, so the present pair is read, changed and written back.
		// From code 2 (1 and 1), setting view 2 to 2 gives 1 and 2, which is code 1. A pair
		// without a code is refused before anything is written.
		int code = 0;
		r = m_grabber->iidc_get_readoutdirection(code);
		if (r < 0)
			return r;
		int v1 = 0, v2 = 0;
		decode_readoutdirection(code, v1, v2);
		if (view == 0 || view == 1)
			v1 = (int)v;
		if (view == 0 || view == 2)
			v2 = (int)v;
		r = encode_readoutdirection(v1, v2, code);
		if (r < 0)
			return r;
		r = m_grabber->iidc_set_readoutdirection(code);
		if (r < 0)
			return r;
		// Decoded again because the request may be 5 for both views: that is sent as code 0, and
		// the copies must then hold 2 and 1 rather than 5.
		decode_readoutdirection(code, v1, v2);
		viewcopy(IIDCCOPY_READOUTDIRECTION, 2)->set_value(v1, 0, 1);
		viewcopy(IIDCCOPY_READOUTDIRECTION, 3)->set_value(v2, 0, 1);
		zelo_property *common = viewcopy(IIDCCOPY_READOUTDIRECTION, 1);
		common->set_value(v1 == v2 ? v1 : 1, 0, 1);
		common->set_multiprop_viewindependent(v1 != v2);
		raise_groups(IIDCGROUP_SENSORMODE, IIDCGROUP_SENSORMODE);
		break;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
	// Reached after a successful change. The outcome of the corner switch does not alter the
	// result of the property write.
	if (opt_auto_cornerreadout)
		setup_auto_sensormode_cornerreadout();
	return r < 0 ? r : 1;
}

/*
 * Automatic corner readout: on the EM-CCD models a sub-array at the right
 * edge is read faster through the corner.
 */

int viewiidc::setup_auto_sensormode_cornerreadout()
{
	int hp = 0, vp = 0, hs = 0, vs = 0;
	if (!property2subarrayparam(hp, vp, hs, vs))
		return ZELOERR_INVALIDSUBARRAY;
	return setup_auto_sensormode_cornerreadout(hp, vp, hs, vs);
}

// Estimates the frame interval with and without corner readout and picks the faster. Positions and
// sizes arrive in binned pixels and are multiplied back before use.
int viewiidc::setup_auto_sensormode_cornerreadout(int hpos, int vpos, int hsize, int vsize)
{
	int h = 1, v = 1;
	get_binning(h, v);
	zelo_property *vsizeprop = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	const int height = vsizeprop != nullptr ? (int)vsizeprop->get_valuemax() : 0;
	const int speed = (int)value_of(ZELO_IDPROP_READOUTSPEED, 1);
	const int binning = (int)value_of(ZELO_IDPROP_BINNING, 1);
	bool corner = false;
	if (readable_is(ZELO_IDPROP_CCDMODE, 2) && binning <= 4 && speed > 1 && vpos == 0 &&
	    hpos * h > height / 2) {
		const double with = get_frameinterval_luvarix2(height, 1, speed, binning, 1, hpos * h, hsize * h, 0,
							       vsize * v, model_text);
		const double without = get_frameinterval_luvarix2(height, 1, speed, binning, 0, hpos * h, hsize * h,
								  0, vsize * v, model_text);
		corner = with < without;
		// Small sensors at speed 2 keep normal readout for tall sub-arrays, even if the estimate
		// favours the corner. The limits count unbinned lines: at binning 2, 119 rows are 238
		// lines and may use the corner, 120 rows are 240 and may not.
		if (corner && height <= 512 && speed == 2) {
			const int lines = vsize * v;
			if ((binning == 1 && lines > 111) || (binning == 2 && lines > 239) ||
			    (binning == 4 && lines > 431))
				corner = false;
		}
	}
	// If the current mode cannot be read, nothing is changed and the call still succeeds. The mode
	// is written only when it differs, and the sensor mode property is left alone.
	int code = 0;
	if (m_grabber->iidc_getsensormode(code) < 0)
		return 1;
	const int wanted = corner ? 0x800 : 0x1;
	if (code == wanted)
		return 1;
	return m_grabber->iidc_setsensormode(wanted);
}
