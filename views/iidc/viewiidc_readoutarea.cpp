/*
 * viewiidc: the readout-area group (binning, independent and digital
 * binning, sub-array, sub-array mode), its refresh from the units of the
 * camera and its writes to the camera. A failed write puts the property's
 * previous value back.
 */
#include "viewiidc.h"

#include <math.h>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* A long range with a step, or a fixed range when there is no step. */
void set_range(zelo_property *p, int min, int max, int step)
{
	// A missing property is skipped here, so callers can hand over the result of viewcopy()
	// without testing it.
	if (p == nullptr)
		return;
	if (step > 0)
		p->support_longrange(min, max, step);
	else
		p->support_range(min, max);
}

// Decides which ids may go on to the sub-array write in set_propertyvalue_readoutarea; other ids
// that reach its default case are refused with ZELOERR_NOTSUPPORT.
bool is_subarray_id(int id)
{
	return id == ZELO_IDPROP_SUBARRAYHPOS || id == ZELO_IDPROP_SUBARRAYHSIZE || id == ZELO_IDPROP_SUBARRAYVPOS ||
	       id == ZELO_IDPROP_SUBARRAYVSIZE || id == ZELO_IDPROP_SUBARRAYMODE;
}

} // namespace

int viewiidc::inquire_propertyvalue_readoutarea(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

// Attributes are handled before values, so ranges are in place when values are stored, and the
// copies' attributes are carried over last. With neither flag set nothing is touched. A failing
// area unit ends the refresh early with its error code.
int viewiidc::update_properties_readoutarea(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *hpos = prop(ZELO_IDPROP_SUBARRAYHPOS), *hsize = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vpos = prop(ZELO_IDPROP_SUBARRAYVPOS), *vsize = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	const bool copies = opt_splitview_handling && has_viewcopies();

	if (attributes) {
		update_capability_binning(1);
		int h = 1, v = 1;
		get_binning(h, v);
		// With multi-line binning, a code above 0x10000 has its vertical factor replaced by 1
		// before the unit is asked for, so the limits below follow the horizontal factor alone.
		if (multiline_binning && binning_code(h, v) > 0x10000)
			v = 1;
		GRABAREAUNIT unit;
		const int r = get_subarray_areaunit(unit, h, v);
		if (r < 0)
			return r;
		if (m_opening && mode != nullptr) {
			// 1 is off and 2 is on, as the test for "on" further down shows. Opening starts from
			// off, and this must come before that test because it decides which properties are
			// made effective.
			static const int onoff[] = { 1, 2 };
			mode->reset_support();
			mode->support_modearray(onoff, 2);
			mode->set_value(1, 0, 1);
		}
		const bool corner = is_prop_sensormode_cornerreadout() != 0;
		const struct {
			zelo_property *p;
			// A zero step means the unit cannot be cut in that direction, and the property then
			// gets the attribute without bit 0x20000. Corner readout also holds the horizontal
			// position fixed, whatever its step.
			bool cut;
		} access[] = { { hpos, unit.hpos_step != 0 && !corner },
			       { hsize, unit.hsize_step != 0 },
			       { vpos, unit.vpos_step != 0 },
			       { vsize, unit.vsize_step != 0 } };
		for (const auto &a : access) {
			if (a.p == nullptr)
				continue;
			a.p->set_attribute(a.cut ? 0x230000 : 0x210000);
			a.p->set_attribute_readylocked();
		}
		if (mode != nullptr) {
			mode->set_attribute(0x230000);
			mode->set_attribute_readylocked();
		}
		const bool on = mode != nullptr && mode->get_value(0) == 2;
		// Vertical cutting takes effect only in the area and split view modes, while the
		// horizontal properties need only the mode to be on.
		const bool vertical = on && (is_sensormode_area() || is_sensormode_splitview());
		// Shared by the main properties and the view copies. With ownpos the positions use the
		// unit's own limits; without it they run from 0 to the largest size less one size step, so
		// at least one step of area remains. A maximum of 2048 with a size step of 4 gives 0 to
		// 2044.
		auto ranges = [&](zelo_property *hp, zelo_property *vp, zelo_property *vs, bool ownpos) {
			if (hp != nullptr) {
				hp->set_effective(on);
				if (ownpos)
					set_range(hp, unit.hpos_min, unit.hpos_max, unit.hpos_step);
				else
					set_range(hp, 0, unit.hsize_step ? unit.hsize_max - unit.hsize_step : 0,
						  unit.hpos_step);
				hp->set_valuedefault(0);
			}
			if (vp != nullptr) {
				vp->set_effective(vertical);
				if (ownpos)
					set_range(vp, unit.vpos_min, unit.vpos_max, unit.vpos_step);
				else
					set_range(vp, 0, unit.vsize_step ? unit.vsize_max - unit.vsize_step : 0,
						  unit.vpos_step);
				vp->set_valuedefault(0);
			}
			if (vs != nullptr) {
				vs->set_effective(vertical);
				// The smallest height is one step, not zero. Without a step both ends are the
				// maximum, which leaves full height as the single choice.
				set_range(vs, unit.vsize_step ? unit.vsize_step : unit.vsize_max, unit.vsize_max,
					  unit.vsize_step);
				vs->set_valuedefault(unit.vsize_max);
			}
		};
		ranges(hpos, vpos, vsize, false);
		// The horizontal size is set up apart from the lambda, since the copies handled below
		// cover only the two positions and the vertical size.
		if (hsize != nullptr) {
			hsize->set_effective(on);
			set_range(hsize, unit.hsize_step ? unit.hsize_step : unit.hsize_max, unit.hsize_max,
				  unit.hsize_step);
			hsize->set_valuedefault(unit.hsize_max);
		}
		if (copies) {
			if (m_opening) {
				for (int kind : { IIDCCOPY_SUBARRAYHPOS, IIDCCOPY_SUBARRAYVPOS })
					set_multiprop_attribute(viewcopy(kind, 0), 0x230000, 1, 0);
				set_multiprop_attribute(viewcopy(IIDCCOPY_SUBARRAYHPOS, 1), 0x230000, 1, 0);
				set_multiprop_attribute(viewcopy(IIDCCOPY_SUBARRAYVPOS, 1), 0x230000, 1, 0);
				for (int c = 0; c < 2; c++)
					set_multiprop_attribute(viewcopy(IIDCCOPY_SUBARRAYVSIZE, c), 0x230000, 1, 0);
			}
			zelo_property *chp = viewcopy_inuse(IIDCCOPY_SUBARRAYHPOS);
			zelo_property *cvp = viewcopy_inuse(IIDCCOPY_SUBARRAYVPOS);
			zelo_property *cvs = viewcopy_inuse(IIDCCOPY_SUBARRAYVSIZE);
			ranges(chp, cvp, cvs, true);
			// The views' copies start from the same unit until the split
			// view refreshes them with its own.
			if (m_opening && !is_sensormode_splitview()) {
				for (int c = 1; c < 4; c++) {
					set_range(viewcopy(IIDCCOPY_SUBARRAYHPOS, c), unit.hpos_min, unit.hpos_max,
						  unit.hpos_step);
					set_range(viewcopy(IIDCCOPY_SUBARRAYVPOS, c), unit.vpos_min, unit.vpos_max,
						  unit.vpos_step);
				}
				// Only copies 0 and 1 of the vertical size are used here: both views share one
				// height, while each has its own positions.
				zelo_property *vs1 = viewcopy(IIDCCOPY_SUBARRAYVSIZE, 1);
				set_range(vs1, unit.vsize_step ? unit.vsize_step : unit.vsize_max, unit.vsize_max,
					  unit.vsize_step);
			}
			if (is_sensormode_splitview() && chp->get_multiprop_viewinfo() == 2) {
				for (int c = 2; c < 4; c++)
					ranges(viewcopy(IIDCCOPY_SUBARRAYHPOS, c), viewcopy(IIDCCOPY_SUBARRAYVPOS, c),
					       nullptr, true);
			}
		}
	}

	if (values) {
		// The camera is read only while opening. Later value refreshes leave the stored settings
		// alone, apart from mirroring the binning into its two separate factors.
		if (m_opening) {
			if (binning != nullptr) {
				if (!is_sensormode_area()) {
					binning->set_value(1, 0, 1);
				} else if (!binning->is_support(binning->get_value(0))) {
					// A view that has no binning yet takes the camera's.
					int code = 1;
					if (m_grabber->iidc_getbinning(code) >= 0) {
						// The code holds the horizontal factor in the upper 16 bits and the
						// vertical one in the lower 16; an upper half of 0 means both are equal.
						// The property uses a plain factor when they match and h * 100 + v
						// otherwise: 0x20002 becomes 2, 0x20004 becomes 204.
						const int hb = code >> 16, vb = code & 0xFFFF;
						binning->set_value(hb == 0 || hb == vb ? vb : hb * 100 + vb, 0, 1);
					} else {
						binning->set_value(1, 0, 1);
					}
				}
			}
			int hp = 0, vp = 0, hs = 0, vs = 0;
			if (m_grabber->iidc_getsubarray(hp, vp, hs, vs) >= 0) {
				if (hpos != nullptr)
					hpos->set_value(hp, 0, 1);
				if (vpos != nullptr)
					vpos->set_value(vp, 0, 1);
				if (hsize != nullptr)
					hsize->set_value(hs, 0, 1);
				if (vsize != nullptr)
					vsize->set_value(vs, 0, 1);
				// A two-view camera shows the common copies outside the
				// split view: they hold the camera's sub-array too.
				if (copies) {
					const struct {
						int kind;
						int value;
					} rows[] = { { IIDCCOPY_SUBARRAYHPOS, hp },
						     { IIDCCOPY_SUBARRAYVPOS, vp },
						     { IIDCCOPY_SUBARRAYVSIZE, vs } };
					for (const auto &row : rows) {
						zelo_property *copy = viewcopy(row.kind, 0);
						if (copy != nullptr)
							copy->set_value(row.value, 0, 1);
					}
				}
			}
			// The views' copies show the views the camera holds (its
			// registers count sensor pixels).
			int vh[2] = { 0, 0 }, vv[2] = { 0, 0 }, vhs = 0, vvs = 0;
			// The first argument is the binning code, and 1 asks for unbinned coordinates. Copy 1
			// stands for both views together and takes the first view's position, copy 2 is the
			// first view and copy 3 the second.
			if (copies && get_propertyvalue_multiple_subarray(1, vh, vv, vhs, vvs) >= 0) {
				const struct {
					int kind, copy, value;
				} rows[] = { { IIDCCOPY_SUBARRAYHPOS, 1, vh[0] }, { IIDCCOPY_SUBARRAYHPOS, 2, vh[0] },
					     { IIDCCOPY_SUBARRAYHPOS, 3, vh[1] }, { IIDCCOPY_SUBARRAYVPOS, 1, vv[0] },
					     { IIDCCOPY_SUBARRAYVPOS, 2, vv[0] }, { IIDCCOPY_SUBARRAYVPOS, 3, vv[1] },
					     { IIDCCOPY_SUBARRAYVSIZE, 1, vvs } };
				for (const auto &row : rows) {
					zelo_property *copy = viewcopy(row.kind, row.copy);
					if (copy != nullptr)
						copy->set_value(row.value, 0, 1);
				}
			}
		} else if ((binning_option & 0x10) && binning != nullptr) {
			int h = 1, v = 1;
			binning_of_value((int)binning->get_value(0), h, v);
			zelo_property *horz = prop(ZELO_IDPROP_BINNINGHORZ), *vert = prop(ZELO_IDPROP_BINNINGVERT);
			if (horz != nullptr)
				horz->set_value(h, 0, 1);
			if (vert != nullptr)
				vert->set_value(v, 0, 1);
		}
	}

	// Runs on a values-only refresh too, so the main properties follow whichever copy is in use at
	// that moment.
	if (copies) {
		if (hpos != nullptr)
			hpos->copy_attributes(viewcopy_inuse(IIDCCOPY_SUBARRAYHPOS), 1);
		if (vpos != nullptr)
			vpos->copy_attributes(viewcopy_inuse(IIDCCOPY_SUBARRAYVPOS), 1);
		if (vsize != nullptr)
			vsize->copy_attributes(viewcopy_inuse(IIDCCOPY_SUBARRAYVSIZE), 1);
	}
	return 1;
}

// The new value is stored before the camera is written, because the steps below work out their
// parameters from the stored properties. From then on an error has to leave through fail(), which
// restores the old value.
int viewiidc::set_propertyvalue_readoutarea(zelo_property *p, int option, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	int r = check_status_writable();
	if (r < 0)
		return r;

	// Bits 24 to 27 of the option select the view and the lowest four bits the channel: 0x2000000
	// is view 2, channel 0.
	const int view = (option >> 24) & 0xF;
	const int channel = option & 0xF;
	const int id = p->get_id();
	double current = p->get_value(channel);
	if (view > 0 && has_viewcopies()) {
		const int kind = id == ZELO_IDPROP_SUBARRAYHPOS ? IIDCCOPY_SUBARRAYHPOS :
				 id == ZELO_IDPROP_SUBARRAYVPOS ? IIDCCOPY_SUBARRAYVPOS : -1;
		// View 1 is kept in copy 2 and view 2 in copy 3. The comparison has to use that view's
		// value, or a change matching the main property but not the view would be dropped as no
		// change.
		zelo_property *copy = kind >= 0 ? viewcopy(kind, 1 + view) : nullptr;
		if (copy != nullptr)
			current = copy->get_value(0);
	}
	if (current == value && !(p->get_attribute2() & ZPROP_ATTR2_RESENDCOMMAND))
		return 1;
	// Kept apart from "current", which may come from a view's copy; the rollback needs the
	// property's own value.
	const double old = p->get_value(channel);
	p->set_value(value, channel, 1);
	// While the partner reports busy or ready, the value is only stored: the method returns
	// success before any of the camera writes below.
	if (m_partner != nullptr) {
		int status = 0;
		if (m_partner->getvalue_status(status, 1) >= 0 &&
		    (status == ZELOCAP_STATUS_BUSY || status == ZELOCAP_STATUS_READY))
			return 1;
	}
	auto fail = [&](int code) {
		p->set_value(old, channel, 1);
		return code;
	};

	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	switch (id) {
	case ZELO_IDPROP_BINNING: {
		// With independent binning on, the horizontal and vertical factors decide, so the common
		// value is stored without being sent.
		if (readable_is(ZELO_IDPROP_BINNINGINDEPENDENT, 2))
			return 1;
		int h = 1, v = 1;
		binning_of_value((int)value, h, v);
		// Below 100 the value is one factor for both directions and is sent unchanged. A value
		// such as 204, horizontal 2 and vertical 4, is first turned into a camera code.
		const int code = value < 100 ? (int)value : binning_code(h, v);
		r = m_grabber->iidc_setbinning(code);
		if (r < 0)
			return fail(r);
		if (convfactor_register)
			raise_groups(IIDCGROUP_SYSTEM, IIDCGROUP_SYSTEM);
		if (opt_mono12_at_bin1)
			setvalue_datatype(m_datatype);
		if (readable(prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT)))
			raise_groups(IIDCGROUP_SENSORMODE, IIDCGROUP_SENSORMODE);
		if (restore_bits & 0x4) {
			if (value != 1)
				set_propertyvalue(ZELO_IDPROP_CAPTUREMODE, 1, 0, 1);
			raise_groups(IIDCGROUP_ALU, IIDCGROUP_ALU);
		}
		if (binning_resets_subarray && mode != nullptr)
			mode->set_value(1, 0, 1);
		if (is_use_multiline_required()) {
			int hp = 0, vp = 0, hs = 0, vs = 0;
			// If the properties give no valid sub-array, the whole frame for this binning code is
			// used, starting at 0, 0.
			if (!property2subarrayparam(hp, vp, hs, vs)) {
				hp = vp = 0;
				get_hmax_vmax(code, hs, vs);
			}
			if (m_grabber->iidc_use_multiline_binning(h, v, hp, hs, vp, vs) >= 0)
				multiline_active = 1;
		}
		break;
	}
	case ZELO_IDPROP_BINNINGINDEPENDENT:
	case ZELO_IDPROP_BINNINGHORZ:
	case ZELO_IDPROP_BINNINGVERT: {
		// The new value is already stored, so when the switch itself is being written this reads
		// its new state.
		const bool on = readable_is(ZELO_IDPROP_BINNINGINDEPENDENT, 2);
		if (id != ZELO_IDPROP_BINNINGINDEPENDENT && !on)
			break;
		int h = 1, v = 1;
		if (on) {
			h = (int)value_of(ZELO_IDPROP_BINNINGHORZ, 1);
			v = (int)value_of(ZELO_IDPROP_BINNINGVERT, 1);
		} else {
			binning_of_value((int)value_of(ZELO_IDPROP_BINNING, 1), h, v);
		}
		const int code = binning_code(h, v);
		// Multi-line models change the sensor mode here instead of calling iidc_setbinning, and
		// multiline_active records whether the multi-line setting was taken.
		if (id == ZELO_IDPROP_BINNINGINDEPENDENT && multiline_binning) {
			if (on) {
				m_grabber->iidc_setsensormodeex(0x80, 0, code, 0);
				int hp = 0, vp = 0, hs = 0, vs = 0;
				if (property2subarrayparam(hp, vp, hs, vs) &&
				    m_grabber->iidc_use_multiline_binning(h, v, hp, hs, vp, vs) >= 0)
					multiline_active = 1;
			} else {
				m_grabber->iidc_setsensormodeex(1, 0, code, 0);
				multiline_active = 0;
			}
			break;
		}
		const bool k78018 = id == ZELO_IDPROP_BINNINGINDEPENDENT ?
					    viewbase_match_modelpattern("K78018*", model_text) :
					    viewbase_match_modelpattern("K78018", model_text);
		if (k78018) {
			zelo_property *pv = prop(ZELO_IDPROP_SUBARRAYVPOS), *pl = prop(ZELO_IDPROP_SUBARRAYVSIZE);
			if (pv != nullptr && pl != nullptr) {
				const int lv = (int)pv->get_userset_lastvalue(), ll = (int)pl->get_userset_lastvalue();
				if (on && v > 0) {
					// The area is widened outwards to whole multiples of the vertical factor.
					// Position 10 and height 20 with factor 4 give start 8 and end 32, so height
					// 24, which still covers rows 10 to 29. With independent binning off, both
					// values are put back unrounded.
					const int start = lv / v * v, end = (lv + ll + v - 1) / v * v;
					pv->set_value(start, 0, 1);
					pl->set_value(end - start, 0, 1);
				} else {
					pv->set_value(lv, 0, 1);
					pl->set_value(ll, 0, 1);
				}
			}
		}
		r = m_grabber->iidc_setbinning(code);
		if (r < 0)
			return fail(r);
		if (binning_resets_subarray && mode != nullptr)
			mode->set_value(1, 0, 1);
		break;
	}
	case ZELO_IDPROP_DIGITALBINNINGHORZ:
	case ZELO_IDPROP_DIGITALBINNINGVERT: {
		const int size = (int)value_of(id == ZELO_IDPROP_DIGITALBINNINGHORZ ? ZELO_IDPROP_SUBARRAYHSIZE :
										     ZELO_IDPROP_SUBARRAYVSIZE);
		const int factor = (int)value;
		// The factor must divide the sub-array size exactly: for 2048, 4 is accepted and 3 is
		// refused. This case makes no camera call of its own.
		if (factor <= 0 || size % factor != 0)
			return fail(ZELOERR_INVALIDSUBARRAY);
		break;
	}
	default:
		if (!is_subarray_id(id))
			return fail(ZELOERR_NOTSUPPORT);
		if (has_viewcopies()) {
			r = set_propertyvalue_readoutarea_splitview(p, option, value);
			if (r < 0)
				return fail(r);
			break;
		}
		r = reflect_propertyvalue_readoutarea();
		if (r < 0)
			return fail(r);
		{
			int hp = 0, vp = 0, hs = 0, vs = 0;
			if (!property2subarrayparam(hp, vp, hs, vs))
				return fail(ZELOERR_INVALIDSUBARRAY);
			// The sub-array goes out either with the binning in one multi-line call or as a plain
			// sub-array write, before which multi-line binning is ended if that is required.
			if (is_use_multiline_required()) {
				int h = 1, v = 1;
				get_binning(h, v);
				r = m_grabber->iidc_use_multiline_binning(h, v, hp, hs, vp, vs);
			} else {
				if (is_unuse_multiline_required())
					m_grabber->iidc_unuse_multiline_binning();
				r = _set_subarrayparam(hp, vp, hs, vs);
			}
			if (r < 0)
				return fail(r);
			// Done only after the camera has taken the new area, so a refused sub-array leaves
			// frame bundling as it was.
			zelo_property *bundle = prop(ZELO_IDPROP_FRAMEBUNDLEMODE);
			if (writable(bundle) && bundle->get_value(0) != 1)
				set_propertyvalue(ZELO_IDPROP_FRAMEBUNDLEMODE, 1, 0, 1);
		}
		break;
	}
	if (opt_auto_cornerreadout)
		setup_auto_sensormode_cornerreadout();
	// Reached by the cases that break out of the switch; failed, unchanged and merely stored
	// writes return earlier and raise no groups.
	raise_groups(0x70504, 0x70504);
	return 1;
}

// Expects the caller to have stored the value in the property already. On an error this method
// restores only the copies it changed, and the caller restores the property.
int viewiidc::set_propertyvalue_readoutarea_splitview(zelo_property *p, int option, double value)
{
	const int r = reflect_propertyvalue_readoutarea();
	if (r < 0)
		return r;
	const int id = p->get_id();
	if (!is_sensormode_splitview()) {
		// Outside split view the common copy follows the property.
		const int kind = id == ZELO_IDPROP_SUBARRAYHPOS ? IIDCCOPY_SUBARRAYHPOS :
				 id == ZELO_IDPROP_SUBARRAYVPOS ? IIDCCOPY_SUBARRAYVPOS :
				 id == ZELO_IDPROP_SUBARRAYVSIZE ? IIDCCOPY_SUBARRAYVSIZE : -1;
		// The horizontal size and the mode have no copy here, so for them the pointer stays null
		// and only the camera write is done.
		zelo_property *copy = kind >= 0 ? viewcopy(kind, 0) : nullptr;
		const double old = copy != nullptr ? copy->get_value(0) : 0;
		if (copy != nullptr)
			copy->set_value(value, 0, 1);
		int hp = 0, vp = 0, hs = 0, vs = 0;
		int w = property2subarrayparam(hp, vp, hs, vs) ? _set_subarrayparam(hp, vp, hs, vs) : ZELOERR_INVALIDSUBARRAY;
		if (w < 0 && copy != nullptr)
			copy->set_value(old, 0, 1);
		return w;
	}
	const int view = (option >> 24) & 0xF;
	// The copies this write changes, with their values before it: a write
	// the camera does not take leaves the views as they were.
	struct {
		zelo_property *copy;
		// Three entries are enough: a position changes at most copies 1 to 3, and the vertical
		// size changes one.
		double old;
	} changed[3] = {};
	int nchanged = 0;
	auto change = [&](zelo_property *copy) {
		if (copy == nullptr)
			return;
		changed[nchanged].copy = copy;
		changed[nchanged].old = copy->get_value(0);
		nchanged++;
		copy->set_value(value, 0, 1);
	};
	if (id == ZELO_IDPROP_SUBARRAYHPOS || id == ZELO_IDPROP_SUBARRAYVPOS) {
		const int kind = id == ZELO_IDPROP_SUBARRAYHPOS ? IIDCCOPY_SUBARRAYHPOS : IIDCCOPY_SUBARRAYVPOS;
		for (int c = 1; c < 4; c++) {
			// View 0 means both, so it writes copies 1, 2 and 3; view 1 writes only copy 2 and
			// view 2 only copy 3.
			const bool mine = (c == 1 && view == 0) || (c == 2 && view != 2) || (c == 3 && view != 1);
			if (mine)
				change(viewcopy(kind, c));
		}
	} else if (id == ZELO_IDPROP_SUBARRAYVSIZE) {
		change(viewcopy(IIDCCOPY_SUBARRAYVSIZE, 1));
	}
	auto fail = [&](int code) {
		for (int i = 0; i < nchanged; i++)
			changed[i].copy->set_value(changed[i].old, 0, 1);
		return code;
	};
	int hp[2] = { 0, 0 }, vp[2] = { 0, 0 }, hs = 0, vs = 0;
	if (!property2splitviewparam(hp, vp, hs, vs))
		return fail(ZELOERR_INVALIDSUBARRAY);
	int h = 1, v = 1;
	get_binning(h, v);
	const int code = binning_code(h, v);
	int ch[2] = { 0, 0 }, cv[2] = { 0, 0 }, chs = 0, cvs = 0;
	// The camera's views are read with the same binning code as the write would use, so the
	// numbers compare directly. If all of them match, the write is skipped; if the read fails, the
	// write goes ahead.
	if (get_propertyvalue_multiple_subarray(code, ch, cv, chs, cvs) >= 0 && ch[0] == hp[0] && ch[1] == hp[1] &&
	    cv[0] == vp[0] && cv[1] == vp[1] && chs == hs && cvs == vs)
		return 1;
	const int w = set_propertyvalue_multiple_subarray(code, hp, vp, hs, vs);
	return w < 0 ? fail(w) : w;
}
