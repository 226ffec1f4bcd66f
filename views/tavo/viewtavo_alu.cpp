/*
 * The ALU group's hooks of the TAVO view behind viewgrab's dispatcher: the
 * capture mode, the inter-frame processing letter (IPR, or REC on the
 * older cameras), the image operation, the intensity lookup table, the
 * analysis region, defect and hot-pixel correction, the shading channel,
 * the averaging and recursive counts, and the grabber's channel
 * distribution. Chains of sends stop at the first refusal; the sends
 * already made stay made.
 */
#include "viewtavo.h"

#include "camera_regparam.h"
#include "grabbase3.h"
#include "property.h"
#include "valuetable.h"
#include "zeloapi4.h"

namespace {

enum {
	ALUTYPE_ACCUMULATE = 7,		// the accumulation models (IPR 'I')
	ALUTYPE_IPRONLY = 14,
	ALUTYPE_ADDONLY = 17,
	MODEL_HOSTSPOTNOISE = 108,	// its spot-noise reduction runs on the host
	IMAGEOP_ACCUMULATE = 6,
	HANDLED_NOTSTORED = 4,
	SPOTNOISE_HOST = 0x2,
	SPOTNOISE_HISTORY = 2,
	CALIB_NORMAL = 0x10000001,
	CALIB_DARK = 0x20000001,
	CALIB_SHADING = 0x40000001,
};

/* The calibration state each capture mode starts; other modes are normal. */
const struct {
	int mode;
	int32_t state;
} capturemode_states[] = {
	{ 2, CALIB_DARK },
	{ 3, CALIB_SHADING },
	{ 0, 0 },
};

/* The image-operation bits the letters of IPR (or BGC and SHC) offer. */
const struct {
	int which;	// 0 IPR, 1 BGC, 2 SHC
	char letter;
	int bit;
} imageop_support[] = {
	{ 0, 'A', 0x2 },
	{ 0, 'R', 0x4 },
	{ 0, 'S', 0x8 },
	{ 1, 'O', 0x10 },
	{ 2, 'O', 0x20 },
	{ -1, 0, 0 },
};

int userset_last(zelo_property *p)
{
	return p != nullptr ? (int)p->get_userset_lastvalue() : 0;
}

} // namespace

int viewtavo::set_propertyvalue_alu_capturemode(int mode)
{
	zelo_property *p = work_property(ZELO_IDPROP_CAPTUREMODE);
	const int old = p != nullptr ? (int)p->get_value(0) : 1;
	if (p != nullptr)
		p->set_value(mode);
	int32_t state = CALIB_NORMAL;
	for (const auto *row = capturemode_states; row->mode != 0; row++) {
		if (row->mode == mode)
			state = row->state;
	}
	m_cap.calibstate.store(state);
	update_inhibit_properties_alu();

	TAVO_COMMAND &t = tavocmd;
	if (t.alu_type == ALUTYPE_ACCUMULATE && t.IPR.is_supported()) {
		const int subtract = userset_last(work_property(ZELO_IDPROP_SUBTRACT));
		const int shading = userset_last(work_property(ZELO_IDPROP_SHADINGCORRECTION));
		const int imageop = userset_last(work_property(ZELO_IDPROP_IMAGEOPMODE));
		if (t.AMD.is_same('N') && t.SPX.get_value() == 1 && old != 1 && mode == 1 &&
		    imageop == IMAGEOP_ACCUMULATE) {
			// Back to normal data: the accumulation the user chose returns.
			int r = _submit_char(&t.SMD, 'N', 0);
			if (r >= 0)
				r = _submit_long(&t.ACN, 0);
			if (r >= 0)
				r = _submit_char(&t.BGC, 'F', 0);
			if (r >= 0)
				r = _submit_char(&t.SHC, 'F', 0);
			if (r >= 0)
				_submit_char(&t.IPR, 'I', 0);
		} else if (t.AMD.is_same('N') && t.SMD.is_same('N') && t.IPR.is_same('I') && old == 1 && mode != 1) {
			// A calibration takes plain frames with the user's corrections.
			if (_submit_char(&t.IPR, 'F', 0) >= 0) {
				if (subtract == 2)
					_submit_char(&t.BGC, 'O', 0);
				if (shading == 2)
					_submit_char(&t.SHC, 'O', 0);
			}
		}
	}
	double v = 0;
	if (read_property(ZELO_IDPROP_DARKCALIBSAMPLES, v) || read_property(ZELO_IDPROP_SHADINGCALIBSAMPLES, v))
		mark_groupupdate(TAVOGROUP_ALU);
	mark_groupupdate(TAVOGROUP_SYNCHRONOUSTIMING);
	return 1;
}

int viewtavo::set_value_tavo_ipr(char letter, unsigned on)
{
	TAVO_COMMAND &t = tavocmd;
	if (t.cameramodel == MODEL_HOSTSPOTNOISE) {
		if (!on) {
			m_spotnoise_enabled &= ~SPOTNOISE_HOST;
			return 1;
		}
		if (letter != 'S')
			return ZELOERR_NOTSUPPORT;
		m_spotnoise_enabled |= SPOTNOISE_HOST;
		m_spotnoise_wanted = SPOTNOISE_HISTORY;
		return 1;
	}
	cmd_char *cmd = &t.IPR;
	char send = on ? letter : 'F';
	if (!t.IPR.is_settable()) {
		// The older cameras: REC carries the recursive filter and spot noise.
		cmd = &t.REC;
		if (letter == 'R')
			send = on ? 'O' : 'F';
		else if (letter == 'S')
			send = on ? 'S' : 'F';
		else
			return ZELOERR_UNREACH;
	}
	char inhibit = 0;
	if (cmd->is_inhibit() && cmd->get_inhibitvalue(inhibit)) {
		// The camera holds the inhibit letter until the release sends this one.
		const int r = _submit_char(cmd, inhibit, 0);
		if (r < 0)
			return r;
		cmd->set_stackvalue(send);
		return HANDLED_NOTSTORED;
	}
	return _submit_char(cmd, send, 0);
}

int viewtavo::get_support_imageop(int &bits)
{
	const TAVO_COMMAND &t = tavocmd;
	if (t.alu_type == ALUTYPE_ADDONLY) {
		bits = 0x8;
		return 1;
	}
	const cmd_char *cmds[] = { &t.IPR, &t.BGC, &t.SHC };
	bits = 0;
	for (const auto *row = imageop_support; row->which >= 0; row++) {
		const cmd_char *c = cmds[row->which];
		if (c->is_supported() && c->is_support(row->letter))
			bits |= row->bit;
	}
	if (!t.IPR.is_supported() && t.REC.is_supported())
		bits |= 0x4;
	return bits != 0 ? 1 : 0;
}

int viewtavo::get_value_imageop(int &value)
{
	const TAVO_COMMAND &t = tavocmd;
	if (t.IPR.is_supported()) {
		switch (t.IPR.get_value()) {
		case 'A':
			value = 2;
			break;
		case 'R':
			value = 4;
			break;
		case 'S':
			value = 8;
			break;
		default:
			value = 1;
			break;
		}
		return 1;
	}
	if (t.REC.is_supported()) {
		value = t.REC.get_value() == 'F' ? 1 : 4;
		return 1;
	}
	return 0;
}

int viewtavo::set_propertyvalue_alu_imageop_mode(int mode)
{
	TAVO_COMMAND &t = tavocmd;
	const char letter = mode == IMAGEOP_ACCUMULATE ? 'I' : 'F';
	zelo_property *p = work_property(ZELO_IDPROP_IMAGEOPMODE);
	if (t.alu_type == ALUTYPE_ACCUMULATE) {
		if (read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) == 1 && read_property_int(ZELO_IDPROP_BINNING, 0) == 1 &&
		    read_property_int(ZELO_IDPROP_CAPTUREMODE, 0) == 1) {
			// Accumulation starts from plain single frames.
			int r = _submit_char(&t.SMD, 'N', 0);
			if (r >= 0)
				r = _submit_long(&t.ACN, 0);
			if (r >= 0)
				r = _submit_char(&t.BGC, 'F', 0);
			if (r >= 0)
				_submit_char(&t.SHC, 'F', 0);
		}
		const int r = _submit_char(&t.IPR, letter, 0);
		if (r < 0)
			return r;
		if (p != nullptr)
			p->set_value(mode);
		if (mode != IMAGEOP_ACCUMULATE) {
			if (read_property_int(ZELO_IDPROP_SUBARRAYMODE, 0) == 2) {
				if (is_enable_camerasubarray()) {
					if (_submit_long(&t.SPX, 1) >= 0 && !t.SMD.is_same('A'))
						_stack_char(&t.SMD, 'A');
				} else if (!t.SMD.is_same('N')) {
					_stack_char(&t.SMD, 'N');
				}
			}
			int ok = 1;
			if (userset_last(work_property(ZELO_IDPROP_SUBTRACT)) == 2)
				ok = _submit_char(&t.BGC, 'O', 0) >= 0;
			if (ok && userset_last(work_property(ZELO_IDPROP_SHADINGCORRECTION)) == 2)
				_submit_char(&t.SHC, 'O', 0);
		}
		mark_groupupdate(TAVOGROUP_IMAGEINFORMATION);
	} else if (t.alu_type == ALUTYPE_IPRONLY) {
		const int r = _submit_char(&t.IPR, letter, 0);
		if (r < 0)
			return r;
		if (p != nullptr)
			p->set_value(mode);
		m_groupupdate[0] |= 0x30000;
		m_groupupdate[1] |= 0x30004;
	}
	mark_groupupdate(TAVOGROUP_ALU);
	return 1;
}

int viewtavo::set_propertyvalue_alu_imageop_frames(int n)
{
	zelo_property *p = work_property(ZELO_IDPROP_IMAGEOPFRAMES);
	if (p == nullptr)
		return ZELOERR_NOTWRITABLE;
	const int r = set_propertyvalue_long(p, 0, &tavocmd.IFN, n, 1);
	if (r >= 0)
		mark_groupupdate(TAVOGROUP_ALU);
	return r;
}

/* The checks the lookup table, the analysis region and the shading
 * channel share: writable, offered, the view ready; 0 when the value is
 * already the property's (nothing to do), 1 to go on, else the code. */
static int check_idle_write(viewtavo &view, zelo_property *p, int value)
{
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	int status = 0;
	const int r = view.getvalue_status(status, 0);
	if (r < 0)
		return r;
	if (status == ZELOCAP_STATUS_BUSY)
		return ZELOERR_BUSY;
	return (int)p->get_value(0) == value ? 0 : 1;
}

int viewtavo::set_propertyvalue_alu_intensitylut(zelo_property *prop, int value)
{
	const int c = check_idle_write(*this, prop, value);
	if (c <= 0)
		return c < 0 ? c : 1;
	const double old = prop->get_value(0);
	prop->set_value(value);
	if (prop->get_id() == ZELO_IDPROP_INTENSITYLUTMODE) {
		const int r = _submit_char(&tavocmd.LUT, value == 2 ? 'O' : 'F', 0);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
	}
	return 1;
}

int viewtavo::set_propertyvalue_alu_analysisregion(zelo_property *prop, int value)
{
	const int c = check_idle_write(*this, prop, value);
	if (c <= 0)
		return c < 0 ? c : 1;
	const double old = prop->get_value(0);
	prop->set_value(value);
	const int h = read_property_int(ZELO_IDPROP_ANALYSISREGIONHPOS, 0);
	const int v = read_property_int(ZELO_IDPROP_ANALYSISREGIONVPOS, 0);
	const int w = read_property_int(ZELO_IDPROP_ANALYSISREGIONHSIZE, 0);
	const int ht = read_property_int(ZELO_IDPROP_ANALYSISREGIONVSIZE, 0);
	cmd_long4 &unq = tavocmd.UNQ_50;
	if (unq.is_support(h, v, w, ht)) {
		// The camera must hold what the property shows.
		const int r = _submit_long4(&unq, h, v, w, ht);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
	}
	return 1;
}

int viewtavo::set_propertyvalue_alu_shadingcalib_capturechannel(int channel)
{
	zelo_property *p = work_property(ZELO_IDPROP_SHADINGCALIBCAPTURECHANNEL);
	const int c = check_idle_write(*this, p, channel);
	if (c > 0)
		p->set_value(channel);
	return c < 0 ? c : 1;
}

int viewtavo::set_propertyvalue_alu_defectcorrect_mode(int mode)
{
	zelo_property *p = work_property(ZELO_IDPROP_DEFECTCORRECTMODE);
	if (regparam != nullptr && regparam->option_k60487) {
		// The host corrects the defects of this camera.
		if (mode == 2)
			m_cmosswitches.fetch_or(TAVOCMOS_DEFECT);
		else
			m_cmosswitches.fetch_and(~(unsigned)TAVOCMOS_DEFECT);
		if (p != nullptr)
			p->set_value(mode);
		return 1;
	}
	if (p == nullptr)
		return ZELOERR_NOTWRITABLE;
	return set_propertyvalue_char(p, &tavocmd.PEC, mode, valuemap_defectcorrect_mode);
}

int viewtavo::set_propertyvalue_alu_hotpixelcorrect_level(int level)
{
	zelo_property *p = work_property(ZELO_IDPROP_HOTPIXELCORRECTLEVEL);
	if (p == nullptr)
		return ZELOERR_NOTWRITABLE;
	return set_propertyvalue_char(p, &tavocmd.PCL, level, valuemap_hotpixelcorrect_level);
}

int viewtavo::get_propattr_tavo_avn(int &attr, const array_long *&values)
{
	return get_propattr(&tavocmd.AVN, attr, values);
}

int viewtavo::get_propvalue_tavo_avn(int &value)
{
	return get_propvalue(&tavocmd.AVN, value);
}

int viewtavo::set_propvalue_tavo_avn(int n)
{
	if (!tavocmd.AVN.is_settable())
		return 1;
	return _submit_long(&tavocmd.AVN, n);
}

int viewtavo::get_propattr_tavo_rcn(int &attr, const array_long *&values)
{
	return get_propattr(&tavocmd.RCN, attr, values);
}

int viewtavo::get_propvalue_tavo_rcn(int &value)
{
	return get_propvalue(&tavocmd.RCN, value);
}

int viewtavo::set_propvalue_tavo_rcn(int n)
{
	return _submit_long(&tavocmd.RCN, n);
}

int viewtavo::update_channeldistribution()
{
	int use = 0;
	if (read_property_int(ZELO_IDPROP_ATTACHBUFFERTARGET, 0) == 2) {
		zelo_property *hsize = work_property(ZELO_IDPROP_SUBARRAYHSIZE);
		if (read_property_int(ZELO_IDPROP_SUBARRAYMODE, 1) == 1)
			use = 1;
		else if (hsize != nullptr && hsize->get_value(0) == hsize->get_valuemax())
			use = 1;
	}
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	const int r = m_grabber->use_channeldistribution(use);
	if (r >= 0)
		m_groupupdate[0] |= TAVOGROUP_SYSTEM;
	return r;
}
