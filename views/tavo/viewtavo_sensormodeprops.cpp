/*
 * The properties that refine a sensor mode, written through the group's
 * entry (viewtavo_sensormode.cpp) once it has stored the value: slit and
 * line-bundle heights, TDI stage, shutter mode, readout direction (with the
 * split view's per-view directions), the CCD, EM-CCD calibration and CMOS
 * modes, and the device buffer.
 */
#include "viewtavo_sensormode.h"

#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"

using tavoproperty::value_or;

namespace {

enum {
	CMOS_NORMAL = 1,
	CMOS_NONDESTRUCTIVE = 2,
	CCD_EM = 2,
	SOURCE_EXTERNAL = 2,
	DIR_FORWARD = 1,
	DIR_BACKWARD = 2,
	DIR_CONVERGE = 4,
	DIR_DIVERGE = 5,
};

/* The split view's WRD letter of the two views' directions (1 forward, 2 backward). */
char wrd_of_views(int view1, int view2)
{
	if (view1 == DIR_FORWARD)
		return view2 == DIR_FORWARD ? 'F' : 'C';
	return view2 == DIR_FORWARD ? 'D' : 'B';
}

} // namespace

int viewtavo::set_sensormode_companion(zelo_property *p, int view, double value, const double *old, int copies)
{
	TAVO_COMMAND &t = tavocmd;
	const int v = (int)value;
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_SENSORMODESLITHEIGHT:
		r = _submit_long(&t.SVB, v);
		mark_groupupdate(TAVOGROUP_SYNCHRONOUSTIMING);
		return r;
	case ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT: {
		mark_groupupdate(TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_IMAGEINFORMATION | TAVOGROUP_READOUTAREA);
		t.smode.line_bundle_height = v;
		if (!t.ACT.is_support('M'))
			return 1;
		int32_t lo = 0, hi = 0, step = 0;
		int lines = v;
		if (t.SVW.get_support_range(lo, hi, step)) {
			if (lines < lo)
				lines = lo;
			if (lines > hi)
				lines = hi;
		}
		return _submit_long(&t.SVW, lines);
	}
	case ZELO_IDPROP_SENSORMODETDISTAGE:
		if (!t.LVW.is_supported())
			r = _submit_long(&t.TSG, v);
		else if (!t.smode.tdi_stage_deferred || get_sensormode() != SM_AREA)
			r = _submit_long(&t.LVW, v);
		else
			r = 1;	// applied at the next mode change
		mark_groupupdate(TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_EXPOSURE | TAVOGROUP_TRIGGER);
		return r;
	case ZELO_IDPROP_SHUTTERMODE:
		r = set_propertyvalue_char(p, &t.ASH, value, valuemap_shutter_mode);
		if (r >= 0)
			mark_groupupdate(TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_EXPOSURE);
		return r;
	case ZELO_IDPROP_READOUTDIRECTION:
		return set_sensormode_readoutdirection(p, view, value, old, copies);
	case ZELO_IDPROP_CCDMODE:
		r = set_propertyvalue_char(p, &t.ASL, value, valuemap_ccdmode);
		if (v == CCD_EM && t.EMG.is_pending())
			_submit_long(&t.EMG, t.EMG.get_stackvalue());
		/* The second contrast gain, left at the bring-up while another
		 * amplifier was in effect, gets its default once it takes over. */
		if (t.is_CEG2_effective() && (t.CEG2.get_textbits() & COMMAND_TEXT_VIEWMARK)) {
			VIEWERR err = 1;
			setup_tavocmd_default(err, &t.CEG2, 0);
			t.CEG2.remove_textbits(COMMAND_TEXT_VIEWMARK);
		}
		m_groupupdate[1] |= 0x10914;
		m_groupupdate[0] |= 0x1091c;
		return r;
	case ZELO_IDPROP_EMCCDCALIBRATIONMODE:
		return set_propertyvalue_char(p, &t.EMC, value, valuemap_general_mode);
	case ZELO_IDPROP_CMOSMODE: {
		const int viaamd = t.smode.cmosmode_via_amd;
		if (viaamd && v == CMOS_NONDESTRUCTIVE) {
			r = _submit_char(&t.AMD, 'N', 0);
			if (r >= 0)
				r = set_propertyvalue_char(p, &t.SMD, value, valuemap_cmosmode);
		} else {
			r = set_propertyvalue_char(p, &t.SMD, value, valuemap_cmosmode);
			zelo_property *source = work_property(ZELO_IDPROP_TRIGGERSOURCE);
			if (viaamd && r >= 0 && source != nullptr && source->get_userset_lastvalue() == SOURCE_EXTERNAL)
				r = _submit_char(&t.AMD, 'E', 0);
		}
		if (r >= 0) {
			if (t.SHE_char.is_supported())
				r = _submit_char(&t.SHE_char, v == CMOS_NORMAL ? 'O' : 'F', 0);
			double exposure = 0;
			if (v == CMOS_NORMAL) {
				zelo_property *e = work_property(ZELO_IDPROP_EXPOSURETIME);
				exposure = e != nullptr ? e->get_userset_lastvalue() : 0;
			} else {
				/* The exposure range's least; AET's own where the
				 * timing gives no range. */
				double hi = 0, step = 0;
				if (!t.get_exposuretime_range(exposure, hi, step) || exposure <= 0)
					t.AET.get_support_range(exposure, hi, step);
			}
			if (t.AET.is_settable() && exposure > 0) {
				const int e = _submit_real(&t.AET, exposure);
				if (r >= 0)
					r = e;
			}
		}
		mark_groupupdate(t.BGS.is_settable() || t.SHS.is_settable() ? 0x11807 : 0x10807);
		return r;
	}
	case ZELO_IDPROP_DEVICEBUFFERMODE:
		mark_groupupdate(TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_IMAGEINFORMATION | TAVOGROUP_SENSORMODE |
				 TAVOGROUP_TRIGGER);
		return 1;
	case ZELO_IDPROP_DEVICEBUFFERFRAMECOUNT:
		r = _submit_long(&t.CPN, v);
		mark_groupupdate(TAVOGROUP_SYNCHRONOUSTIMING);
		return r;
	default:
		/* FRAMING HEIGHT and any other property of the group: kept, not sent. */
		return ZELOERR_NOTSUPPORT;
	}
}

int viewtavo::set_sensormode_readoutdirection(zelo_property *p, int view, double value, const double *old, int copies)
{
	TAVO_COMMAND &t = tavocmd;
	const int v = (int)value;
	/* Sent at the next mode change while an area type runs. */
	if (t.smode.resend_readout_direction && t.is_sensormode_area())
		return ZELOERR_NOTSUPPORT;
	if (t.TRD.is_settable())
		return set_propertyvalue_char(p, &t.TRD, value, valuemap_readout_direction_char);
	if (t.TRD_list.is_settable())
		return set_propertyvalue_text(p, &t.TRD_list, value, valuemap_readout_direction_string, 0);
	if (t.FRD.is_settable() && t.WRD.is_settable() && !t.AMD.is_same('L')) {
		const bool whole = (!t.AMD.is_same('W') && !t.AMD.is_same('D')) || (t.AMD.is_same('D') && t.lightsheet_dual);
		char letter = letter_of_wrd();
		int view1 = 0, view2 = 0;
		if (whole) {
			letter = v == DIR_FORWARD ? 'F' : v == DIR_BACKWARD ? 'B' : v == DIR_CONVERGE ? 'C'
			       : v == DIR_DIVERGE ? 'D' : letter;
		} else {
			view1 = letter == 'C' || letter == 'F' ? DIR_FORWARD : DIR_BACKWARD;
			view2 = letter == 'D' || letter == 'F' ? DIR_FORWARD : DIR_BACKWARD;
			if (view == 0 || view == 1)
				view1 = v;
			if (view == 0 || view == 2)
				view2 = v;
			letter = wrd_of_views(view1, view2);
		}
		const int r = _submit_char(&t.WRD, letter, 0);
		if (r < 0) {
			/* Every copy gets back the value it had before the write. */
			for (int k = 0; k < copies && k < 4; k++) {
				zelo_property *copy = get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, k);
				if (copy == nullptr)
					return ZELOERR_INVALIDVIEW;
				copy->set_value(old[k]);
			}
			if (copies > 0 || view == 0)
				p->set_value(old[0]);
			return r;
		}
		if (!whole) {
			zelo_property *info = get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, 1);
			if (info != nullptr) {
				info->set_value(view1);
				info->set_multiprop_viewindependent(view1 != view2);
			}
		}
		return r;
	}
	if (t.FRD.is_settable())
		return set_propertyvalue_char(p, &t.FRD, value, valuemap_frame_readout_direction_char);
	return ZELOERR_NOTSUPPORT;
}

/* The split-view direction letter the camera holds now (0 for none). */
char viewtavo::letter_of_wrd() const
{
	return tavocmd.WRD.is_supported() ? (char)tavocmd.WRD.get_value() : 0;
}
