/*
 * The TAVO view's exposure setter: a wanted exposure in seconds becomes
 * the commands of the connected model's exposure family (a direct time, a
 * shutter line count, frame blanking with the normal-mode letter, line
 * periods, per-colour shutters, light-sheet halves, a per-view time, or the
 * grabber's trigger pulse), chosen by the exposure command type of the
 * current trigger setting. The per-type rules are rows of one table.
 */
#include "viewtavo.h"

#include <math.h>
#include <stdio.h>

#include "grabbase3.h"
#include "k1946_80.h"
#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

enum {
	ID_RATIO = (int)0x80000000,
	ATTR_PERVIEW = 0x8000,
	ATTR_WRITABLE = 0x20000,
	ATTR_HASRATIO = 0x100000,
	VIEWSTATUS_BUSY = 1,
	VIEWSTATUS_READY = 2,
};

/* Clock counts are rounded up after this much is taken off, so that a time
 * of a whole count (as written in decimal) stays that count. */
const double COUNT_TOLERANCE = 1e-6;

/* What one exposure command type sends. */
enum sendaction {
	SEND_GRABBERPULSE = 1,	// the grabber's trigger pulse is the exposure
	SEND_AET,		// "AET" in seconds
	SEND_AET_CLAMPED,	// the same, the value held in the exposure range first
	SEND_AET_OR_COUNT,	// "AET", or with "SMD" 'D' a frame count kept by the view
	SEND_AET_UNLESS_SMD_D,	// "AET", nothing with "SMD" 'D'
	SEND_FBLSHT,		// "FBL" or "SHT" with the matching "NMD" letter
	SEND_FBL,
	SEND_SHT,
	SEND_EST,
	SEND_HLN_OVER_LINES,	// "HLN" for the exposure over the stage lines
	SEND_HLN,
	SEND_AET_FRAMES,	// "AET" as a count of frame readouts
	SEND_TGW,		// the raw shutter register text
	SEND_RAT,		// the raw microsecond text
	SEND_EST_OR_LINE,
	SEND_LINE_OR_EST,
	SEND_RGB,		// per-colour shutters
	SEND_REFUSED,
	SEND_HLN_PER_HEIGHT,	// line periods over the sensor height
	SEND_TDI_OR_RGB,
	SEND_MULTIGATE,
	SEND_LIGHTSHEET,
	SEND_TDI_INTERVAL,	// the grabber's line trigger makes the TDI exposure
	SEND_AETSHT,		// whole frames and lines of the K1946-80 family
	SEND_AET_VIEW,		// the per-view time
};

/* The exposure command types and their sends; an empty row ends. */
const struct exposuresend {
	int type;
	int action;
	int nmd_s;	// "NMD" 'S' follows under internal trigger
} exposuresends[] = {
	{ 10, SEND_GRABBERPULSE, 0 },
	{ 2, SEND_AET, 0 },
	{ 3, SEND_AET, 0 },
	{ 12, SEND_AET, 0 },
	{ 36, SEND_AET, 0 },
	{ 31, SEND_AET_CLAMPED, 0 },
	{ 33, SEND_AET_OR_COUNT, 0 },
	{ 34, SEND_AET_UNLESS_SMD_D, 0 },
	{ 35, SEND_AET_UNLESS_SMD_D, 0 },
	{ 4, SEND_FBLSHT, 0 },
	{ 5, SEND_FBL, 0 },
	{ 26, SEND_FBL, 0 },
	{ 27, SEND_FBL, 0 },
	{ 6, SEND_SHT, 1 },
	{ 40, SEND_SHT, 0 },
	{ 7, SEND_EST, 0 },
	{ 8, SEND_HLN_OVER_LINES, 0 },
	{ 9, SEND_HLN, 0 },
	{ 11, SEND_AET_FRAMES, 0 },
	{ 13, SEND_TGW, 0 },
	{ 14, SEND_RAT, 0 },
	{ 18, SEND_EST_OR_LINE, 0 },
	{ 19, SEND_LINE_OR_EST, 0 },
	{ 23, SEND_RGB, 0 },
	{ 25, SEND_REFUSED, 0 },
	{ 28, SEND_HLN_PER_HEIGHT, 0 },
	{ 32, SEND_HLN_PER_HEIGHT, 0 },
	{ 29, SEND_TDI_OR_RGB, 0 },
	{ 30, SEND_MULTIGATE, 0 },
	{ 37, SEND_LIGHTSHEET, 0 },
	{ 38, SEND_TDI_INTERVAL, 0 },
	{ 42, SEND_AETSHT, 0 },
	{ 44, SEND_AET_VIEW, 0 },
	{ 0, 0, 0 },
};

const exposuresend *send_of(int type)
{
	for (const exposuresend *row = exposuresends; row->type != 0; row++)
		if (row->type == type)
			return row;
	return nullptr;
}

/* A count held within the command's range (lower bound first). */
int clamped(const cmd_long &cmd, long long n)
{
	int32_t min = 0, max = 0, step = 0;
	if (cmd.get_support_range(min, max, step)) {
		if (n < min)
			n = min;
		if (n > max)
			n = max;
	}
	return (int)n;
}

/* The "NMD" letter a frame blanking and shutter pair stands for. */
char nmd_letter(int fbl, int sht)
{
	if (fbl >= 2 || (fbl == 1 && sht > 0))
		return 'F';
	if (fbl == 0)
		return 'S';
	return 'N';
}

bool shiftroi_off(zelo_property *mode)
{
	return !readable(mode) || mode->get_value(0) == 1;
}

} // namespace

int viewtavo::is_exposure_settable(int type)
{
	const exposuresend *send = send_of(type);
	return send != nullptr && send->action != SEND_REFUSED;
}

int viewtavo::set_propertyvalue_exposure(zelo_property *prop, int id, double value)
{
	TAVO_COMMAND &t = tavocmd;
	if (prop == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	const int view = (id >> 24) & 0xF;
	const int channel = id & 0xF;
	const uint32_t attr = prop->get_attribute();
	if (view != 0 && !(attr & ATTR_PERVIEW) &&
	    !((t.splitviewflags & SPLITVIEWFLAGS_NORMAL_AS_SPLIT) && view == 1))
		return ZELOERR_NOTWRITABLE;

	if (id & ID_RATIO) {
		if (!(attr & ATTR_HASRATIO))
			return ZELOERR_NOTWRITABLE;
		if (value < 0)
			return ZELOERR_INVALIDPARAM;
		const double base = prop->get_value(0);
		double ratio[3];
		for (int c = 0; c < 3; c++)
			ratio[c] = c + 1 == channel ? value : prop->get_ratio(c + 1);
		int counts[3];
		for (int c = 0; c < 3; c++)
			if (!t.exposuretime_to_sht(ratio[c] * base, counts[c]))
				return ZELOERR_UNREACH;
		prop->set_ratio(value, channel, 1);
		const bool mst = t.mst_always() || t.is_triggersource_internal();
		t.expo.mst_last_used = mst ? 1 : 0;
		if (mst)
			return _submit_rgblong(&t.MST, counts[0], counts[1], counts[2]);
		cmd_long *colour[3] = { &t.SHT_R, &t.SHT_G, &t.SHT_B };
		int r = 1;
		for (int c = 0; c < 3 && r >= 0; c++)
			r = _submit_long(colour[c], counts[c]);
		return r;
	}

	if (!(attr & ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;

	if (prop->get_id() == ZELO_IDPROP_EXPOSURETIMECONTROL) {
		if (t.DCE.is_supported())
			return set_propertyvalue_char(prop, &t.DCE, value, valuemap_exposuretime_control_dce);
		char letter = 'S';
		if ((int)value == 1) {
			letter = 'N';
		} else if (t.cmdtype_exposuretime_i() == 4) {
			zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
			const double last = exposure != nullptr ? exposure->get_userset_lastvalue() : 0;
			int fbl = 0, sht = 0;
			if (!t.exposuretime_to_fblsht(last, fbl, sht))
				return ZELOERR_UNREACH;
			letter = nmd_letter(fbl, sht);
		}
		const int r = _submit_char(&t.NMD, letter, 0);
		if (r >= 0)
			prop->set_value(value);
		return r;
	}

	const int type = t.cmdtype_exposuretime();
	if (!t.esc_switched_tdi()) {
		if (type == 10) {
			const int r = m_grabber != nullptr ? m_grabber->set_triggerperiod(value) : ZELOERR_UNREACH;
			if (r < 0)
				return r;
		}
		t.set_triggerperiod(value);
	}
	const int r = submit_exposure_by_type(type, prop, id, value);
	if (r != 2)
		return r;
	return finish_exposure_set(prop, channel);
}

/* 2 when the common tail is to follow; else the setter's result. */
int viewtavo::submit_exposure_by_type(int type, zelo_property *prop, int id, double value)
{
	TAVO_COMMAND &t = tavocmd;
	const exposuresend *send = send_of(type);
	if (send == nullptr)
		return ZELOERR_NOTIMPLEMENT;
	const int channel = id & 0xF;
	int r = 1;
	switch (send->action) {
	case SEND_GRABBERPULSE:
		if (is_triggersource_internal())
			m_groupupdate[0] |= TAVOGROUP_SYNCHRONOUSTIMING;
		return 2;
	case SEND_AET_CLAMPED: {
		double min = 0, max = 0, step = 0;
		if (t.get_exposuretime_range(min, max, step))
			value = value < min ? min : value > max ? max : value;
	}
		/* fall through */
	case SEND_AET: {
		double aet = 0;
		if (!t.exposuretime_to_aet(value, aet))
			return ZELOERR_UNREACH;
		r = _submit_real(&t.AET, aet);
		return r < 0 ? r : 2;
	}
	case SEND_AET_OR_COUNT:
		if (t.SMD.get_value() != 'D')
			return submit_exposure_by_type(2, prop, id, value);
		if (t.expo.exposure_count_mode == 1) {
			double min = 0, max = 0, step = 0;
			t.get_exposuretime_range(min, max, step);
			const long long n = (long long)((value - min) / 1e-5);
			const long long s = (long long)((step + 5e-8) / 1e-5);
			if (s > 0)
				t.expo.exposure_count = t.expo.exposure_count_base + 2 * (int)((n + s - 1) / s);
		}
		return 2;
	case SEND_AET_UNLESS_SMD_D:
		if (t.SMD.get_value() == 'D')
			return 2;
		return submit_exposure_by_type(2, prop, id, value);
	case SEND_FBLSHT: {
		int fbl = 0, sht = 0;
		if (!t.exposuretime_to_fblsht(value, fbl, sht))
			return ZELOERR_UNREACH;
		const char letter = nmd_letter(fbl, sht);
		if (letter == 'F') {
			int status = 0;
			bool now = true;
			if (t.fbl_when_ready()) {
				const int s = getvalue_status(status, 1);
				if (s < 0)
					return s;
				now = status == VIEWSTATUS_BUSY || status == VIEWSTATUS_READY;
			}
			if (now) {
				r = _submit_long(&t.FBL, fbl);
				if (r < 0)
					return r;
			} else {
				_stack_long(&t.FBL, fbl);
			}
		} else if (letter == 'S') {
			r = _submit_long(&t.SHT, sht);
			if (r < 0)
				return r;
		}
		r = _submit_char(&t.NMD, letter, 0);
		return r < 0 ? r : 2;
	}
	case SEND_FBL: {
		int fbl = 0;
		if (!t.exposuretime_to_fbl(value, fbl))
			return ZELOERR_UNREACH;
		r = _submit_long(&t.FBL, fbl);
		return r < 0 ? r : 2;
	}
	case SEND_SHT: {
		int sht = 0;
		if (!t.exposuretime_to_sht(value, sht))
			return ZELOERR_UNREACH;
		if (t.SMD.is_pending()) {
			r = _submit_char(&t.SMD, t.SMD.get_stackvalue(), 0);
			if (r < 0)
				return r;
		}
		if (t.SPX.is_pending()) {
			r = _submit_long(&t.SPX, t.SPX.get_stackvalue());
			if (r < 0)
				return r;
		}
		r = _submit_long(&t.SHT, sht);
		if (r < 0)
			return r;
		if (send->nmd_s && t.is_triggersource_internal() && t.NMD.is_settable()) {
			r = _submit_char(&t.NMD, 'S', 0);
			if (r < 0)
				return r;
		}
		return 2;
	}
	case SEND_EST: {
		int est = 0;
		if (!t.exposuretime_to_est(value, est))
			return ZELOERR_UNREACH;
		r = _submit_long(&t.EST, est);
		return r < 0 ? r : 2;
	}
	case SEND_HLN_OVER_LINES: {
		int lines = t.TSG.is_supported() ? t.TSG.get_value()
			    : t.LVW.is_supported() ? t.LVW.get_value() : t.expo.tdi_stages;
		int bh = 1, bv = 1;
		if (!get_view_binning(bh, bv) || bv < 1)
			bv = 1;
		/* Fewer stage lines than the binning leave no line to spread
		 * the exposure over: nothing the camera can take. */
		const int per = bv > 0 ? lines / bv : 0;
		if (per <= 0)
			return ZELOERR_UNREACH;
		int hln = 0;
		if (!t.exposuretime_to_hln(value / per, hln))
			return ZELOERR_UNREACH;
		if (t.expo.hln_deferred_when_idle && !is_busy()) {
			_stack_long(&t.HLN, hln);
			return 2;
		}
		r = _submit_long(&t.HLN, hln);
		return r < 0 ? r : 2;
	}
	case SEND_HLN: {
		int hln = 0;
		if (!t.exposuretime_to_hln(value, hln))
			return ZELOERR_UNREACH;
		r = _submit_long(&t.HLN, hln);
		return r < 0 ? r : 2;
	}
	case SEND_AET_FRAMES: {
		double readout = 0;
		if (get_framereadouttime(readout) < 0 || readout <= 0)
			return ZELOERR_UNREACH;
		const double q = value / readout;
		int32_t min = 0, max = 0, step = 1;
		t.AET_long.get_support_range(min, max, step);
		if (step < 1)
			step = 1;
		long long n = (long long)floor(q / step) * step;
		if (q - (double)n > 1.1920928955078125e-7)
			n += 1;
		r = _submit_long(&t.AET_long, clamped(t.AET_long, n));
		return r < 0 ? r : 2;
	}
	case SEND_TGW:
	case SEND_RAT: {
		int count = 0;
		char text[32], reply[64];
		if (send->action == SEND_TGW) {
			if (!t.exposuretime_to_sht(value, count))
				return ZELOERR_UNREACH;
			/* The exchange adds the port suffix and the carriage return. */
			snprintf(text, sizeof(text), "!TGW 0x1A,0x%04X", count);
		} else {
			count = (int)(value * 1000000.0);
			snprintf(text, sizeof(text), "RAT %d", count);
		}
		r = sendrecv(0, 0, text, reply, sizeof(reply));
		if (r < 0)
			return r;
		if (send->action == SEND_TGW)
			t.expo.last_tgw_shutter = count;
		else
			t.expo.last_rat_usec = count;
		return 2;
	}
	case SEND_EST_OR_LINE:
		if (t.AMD.get_value() == 'N')
			return submit_exposure_by_type(19, prop, id, value);
		r = _submit_long(&t.EST, clamped(t.EST, (long long)ceil(value / 1e-5) + 1));
		return r < 0 ? r : 2;
	case SEND_LINE_OR_EST: {
		const char amd = t.AMD.get_value();
		if (amd != 'N' && amd != 'I') {
			r = _submit_long(&t.EST, clamped(t.EST, (long long)ceil(value / 1e-5) + 1));
			return r < 0 ? r : 2;
		}
		if (t.SMD.get_value() == 'N') {
			int sht = 0;
			if (!t.exposuretime_to_sht(value, sht))
				return ZELOERR_UNREACH;
			r = _submit_long(&t.SHT, sht);
			return r < 0 ? r : 2;
		}
		const int hln = clamped(t.HLN, (long long)ceil(value * t.baseclock - COUNT_TOLERANCE));
		if (t.expo.hln_deferred_when_idle && !is_busy()) {
			_stack_long(&t.HLN, hln);
			return 2;
		}
		r = _submit_long(&t.HLN, hln);
		return r < 0 ? r : 2;
	}
	case SEND_TDI_OR_RGB:
		if (t.AMD.get_value() == 'T') {
			double offset = 0, width = 0;
			t.get_ultra_shutter_offset(offset);
			t.get_ultra_shutter_width(width);
			const double i = (t.expo.tdi_stages > 0 ? value / t.expo.tdi_stages : value) + offset + width;
			if (m_grabber != nullptr)
				m_grabber->set_triggerinterval(i);
			t.set_triggerinterval(i);
			return 2;
		}
		/* fall through */
	case SEND_RGB: {
		const double base = prop->get_value(0);
		double times[3];
		for (int c = 0; c < 3; c++) {
			const double ratio = prop->get_ratio(c + 1);
			if (channel == 0)
				times[c] = ratio * value;
			else
				times[c] = c + 1 == channel ? value : ratio * base;
		}
		return submit_exposure_rgb(prop, channel, times[0], times[1], times[2]);
	}
	case SEND_REFUSED:
		return ZELOERR_NOTSUPPORT;
	case SEND_HLN_PER_HEIGHT: {
		const int height = t.get_sensor_height();
		if (height <= 0)
			return ZELOERR_UNREACH;
		const long long n = (long long)ceil(value * t.baseclock / height - COUNT_TOLERANCE);
		if (t.AMD.get_value() == 'X') {
			r = _submit_long(&t.HLX, clamped(t.HLX, n));
			return r < 0 ? r : 2;
		}
		if (t.expo.hln_deferred_when_idle && !is_busy()) {
			_stack_long(&t.HLN, clamped(t.HLN, n));
			return 2;
		}
		r = _submit_long(&t.HLN, clamped(t.HLN, n));
		return r < 0 ? r : 2;
	}
	case SEND_MULTIGATE: {
		/* The multigate exposure is the gate's width: the gating
		 * group sends it with the delay, in the order the limit needs. */
		r = set_multigate_width(value);
		if (r < 0)
			return r;
		int uso = 0, usw = 0;
		submit_multigate_value(uso, usw);
		if (uso != 0) {
			m_groupupdate[0] |= TAVOGROUP_TRIGGER;
			m_groupupdate[1] |= TAVOGROUP_EXPOSURE;
		}
		return 2;
	}
	case SEND_LIGHTSHEET:
		return submit_exposure_lightsheet(prop, id, value);
	case SEND_TDI_INTERVAL: {
		const double i = t.expo.tdi_stages > 0 ? value / t.expo.tdi_stages : value;
		if (m_grabber != nullptr)
			m_grabber->set_triggerinterval(i);
		t.set_triggerinterval(i);
		return 1;
	}
	case SEND_AETSHT: {
		int32_t frames = 0, lines = 0;
		k1946_80_exposure_to_aetsht(t, value, frames, lines);
		r = _submit_long(&t.AET_long, frames);
		if (r < 0)
			return r;
		r = _submit_long(&t.SHT, lines);
		return r < 0 ? r : 2;
	}
	case SEND_AET_VIEW: {
		double aet = 0;
		if (!t.exposuretime_to_aet_vw(value, (id >> 24) & 0xF, aet))
			return ZELOERR_UNREACH;
		t.AET_ch.set_target_channel((id >> 24) & 0xF);
		r = _submit_real(&t.AET_ch, aet);
		if (r < 0)
			return r;
		refresh_exposure_perview(prop);
		return 2;
	}
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
}

/* Per-colour shutters: "MST" with the three counts, or red, green and
 * blue "SHT" in that order; "NMD" 'S' under internal trigger. 2 on
 * success (the tail follows). */
int viewtavo::submit_exposure_rgb(zelo_property *, int, double r, double g, double b)
{
	TAVO_COMMAND &t = tavocmd;
	int counts[3];
	const double times[3] = { r, g, b };
	for (int c = 0; c < 3; c++)
		if (!t.exposuretime_to_sht(times[c], counts[c]))
			return ZELOERR_UNREACH;
	const bool mst = t.mst_always() || t.is_triggersource_internal();
	t.expo.mst_last_used = mst ? 1 : 0;
	int result = 1;
	if (mst) {
		result = _submit_rgblong(&t.MST, counts[0], counts[1], counts[2]);
	} else {
		cmd_long *colour[3] = { &t.SHT_R, &t.SHT_G, &t.SHT_B };
		for (int c = 0; c < 3 && result >= 0; c++)
			result = _submit_long(colour[c], counts[c]);
	}
	if (result < 0)
		return result;
	if (t.is_triggersource_internal() && t.NMD.is_settable()) {
		result = _submit_char(&t.NMD, 'S', 0);
		if (result < 0)
			return result;
	}
	return 2;
}

/* Light-sheet exposure: both halves in split view and dual light sheet,
 * else "AET" with the per-line trigger delay following. */
int viewtavo::submit_exposure_lightsheet(zelo_property *prop, int id, double value)
{
	TAVO_COMMAND &t = tavocmd;
	double a = 0;
	if (!t.exposuretime_to_aet(value, a))
		return ZELOERR_UNREACH;
	zelo_property *views = work_property(ZELO_IDPROP_NUMBEROFVIEW);
	const bool shiftoff = shiftroi_off(work_property(ZELO_IDPROP_SHIFTROIMODE));
	const int view = (id >> 24) & 0xF, channel = id & 0xF;
	const bool split = is_sensormode_splitview() && t.WET_T.is_supported() && shiftoff;
	const bool dual = !split && is_sensormode_duallightsheet() && t.WET_T.is_supported();
	if (split || dual) {
		bool top = true, bottom = true;
		const double send = split ? a : value;
		if (split) {
			if (readable(views)) {
				const bool swapped = t.expo.wet_halves_swapped != 0;
				top = view == 0 || view == (swapped ? 2 : 1);
				bottom = view == 0 || view == (swapped ? 1 : 2);
			} else {
				top = channel == 0 || channel == 1;
				bottom = channel == 0 || channel == 2;
			}
		}
		cmd_time *half[2] = { &t.WET_T, &t.WET_B };
		const bool write[2] = { top, bottom };
		const double old[2] = { t.WET_T.get_value(), t.WET_B.get_value() };
		for (int h = 0; h < 2; h++) {
			if (!write[h])
				continue;
			const int r = _submit_real(half[h], send);
			if (r < 0) {
				// The camera may have taken part of a refused
				// exchange: its old time goes out again.
				_submit_real(half[h], old[h], 1);
				return r;
			}
		}
		double t1 = 0, t2 = 0;
		t.get_exposuretime(t1, t2);
		if (dual) {
			zelo_property *c0 = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 0);
			if (c0 != nullptr)
				c0->set_value(t1, 0, 1);
			prop->set_value(t1, 0, 1);
			return 1;
		}
		if (readable(views)) {
			zelo_property *c1 = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 1);
			zelo_property *c2 = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 2);
			zelo_property *c3 = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 3);
			if (c2 != nullptr)
				c2->set_value(t1, 0, 1);
			if (c3 != nullptr)
				c3->set_value(t2, 0, 1);
			if (c1 != nullptr) {
				c1->set_value(t1 > t2 ? t1 : t2, 0, 1);
				c1->set_multiprop_viewindependent(t1 != t2);
			}
			if (t1 == t2)
				prop->set_value(t1, 0, 1);
		} else {
			prop->set_value(value, channel, 1);
			if (channel == 0) {
				prop->set_value(value, 1, 1);
				prop->set_value(value, 2, 1);
			}
		}
		return 1;
	}
	const int r = _submit_real(&t.AET, a);
	if (r < 0)
		return r;
	if (t.AET.is_keep_defaultvalue())
		m_groupupdate[0] |= TAVOGROUP_EXPOSURE;
	const char amd = t.AMD.get_value();
	if (amd == 'L' || amd == 'D') {
		update_lightsheet_perhsync_triggerdelay(nullptr, 0);
		m_groupupdate[0] |= TAVOGROUP_SYNCHRONOUSTIMING;
		m_groupupdate[1] |= TAVOGROUP_SYNCHRONOUSTIMING;
	}
	return 2;
}

/* The per-view exposure copies after a per-view write. */
void viewtavo::refresh_exposure_perview(zelo_property *prop)
{
	double t1 = 0, t2 = 0;
	tavocmd.get_exposuretime(t1, t2);
	zelo_property *c1 = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 1);
	zelo_property *c2 = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 2);
	zelo_property *c3 = get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 3);
	if (c2 != nullptr)
		c2->set_value(t1, 0, 1);
	if (c3 != nullptr)
		c3->set_value(t2, 0, 1);
	if (c1 != nullptr) {
		c1->set_value(t1 > t2 ? t1 : t2, 0, 1);
		c1->set_multiprop_viewindependent(t1 != t2);
	}
	if (t1 == t2 && prop != nullptr)
		prop->set_value(t1, 0, 1);
}

/* The tail every send shares: the property shows what the camera now
 * holds, a capture waits for the trigger to be ready, the pulse generator
 * follows the new minimum trigger interval. */
int viewtavo::finish_exposure_set(zelo_property *prop, int channel)
{
	TAVO_COMMAND &t = tavocmd;
	if (channel != 0) {
		double rgb[3];
		if (t.get_rgbexposuretime(rgb[0], rgb[1], rgb[2]) && channel <= 3)
			prop->set_value(rgb[channel - 1], channel, 1);
	} else {
		double e = 0;
		if (t.get_exposuretime(e)) {
			if (prop->is_channel_supported()) {
				double top = 0;
				for (int c = 1; c <= 3; c++)
					top = prop->get_ratio(c) > top ? prop->get_ratio(c) : top;
				if (top > 0)
					e /= top;
			}
			prop->set_value(e, 0, 1);
		}
	}
	if (is_busy()) {
		t.wait_triggerready();
		if (t.PGO.is_support('O') && !t.expo.skip_pulsegen_update &&
		    read_property_int(ZELO_IDPROP_INTERNALTRIGGERHANDLING, 0) == 1) {
			double interval = 0;
			if (t.get_minimum_trigger_interval(interval)) {
				if (t.PGI2.is_supported())
					_submit_long(&t.PGI2, (int)ceil(t.baseclock * interval));
				else
					_submit_long(&t.PGI, (int)(interval * 1000000.0));
			}
		}
	}
	m_groupupdate[0] |= TAVOGROUP_OUTPUTTRIGGER;
	return 1;
}
