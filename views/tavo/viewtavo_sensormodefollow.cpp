/*
 * What follows a SENSOR MODE change: the readout area, the line timing and
 * the output-trigger delays re-fitted to the new mode for the two-view and
 * light-sheet models, then the tail every model runs (mode-dependent
 * commands again, the line restart, the trigger count moved between its
 * two commands, the groups marked for refresh) and the write's answer.
 */
#include "viewtavo_sensormode.h"

#include <math.h>

#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"

using tavoproperty::readable;
using tavoproperty::value_or;

namespace {

enum {
	ID_OUTPUTTRIGGERSOURCE = 0x1C0110,
	ID_OUTPUTTRIGGERDELAY = 0x1C0140,
	ID_OUTPUTTRIGGERPERIOD = 0x1C0150,
	ID_OUTPUTTRIGGERKIND = 0x1C0160,
	KIND_PROGRAMABLE = 3,
	SOURCE_VSYNC = 3,
	SOURCE_HSYNC = 4,
	LINE_RESTART_MS = 1500,
};

/* The value a window property was last given by the user (its value when
 * the user has given none). */
double lastuser(const zelo_property *p)
{
	if (p == nullptr)
		return 0;
	const double u = p->get_userset_lastvalue();
	return u != 0 ? u : p->get_value(0);
}

int round_down(int v, int step)
{
	return step > 1 ? v / step * step : v;
}

int round_up(int v, int step)
{
	return step > 1 ? (v + step - 1) / step * step : v;
}

int clamp(int v, int lo, int hi)
{
	return v < lo ? lo : v > hi && hi >= lo ? hi : v;
}

/* An offset and a size onto the grids of their ranges. */
void fit(int &offset, int &size, int32_t olo, int32_t ohi, int32_t ostep, int32_t slo, int32_t shi, int32_t sstep)
{
	offset = clamp(round_down(offset, ostep), olo, ohi);
	size = clamp(round_up(size, sstep), slo, shi);
}

/* The two views' offsets and their common size onto the ranges of a split
 * command (SDV, SDH: value 0 the offsets, value 2 the size). A size the
 * user last gave the whole sensor (AREA's height before a first SPLIT
 * VIEW) becomes the largest a view can have. */
void fit_split(const cmd_SDHV &cmd, int &offset1, int &offset2, int &size)
{
	int32_t olo = 0, ohi = 0, ostep = 1, slo = 0, shi = 0, sstep = 1;
	if (!cmd.get_support_range(0, olo, ohi, ostep) || !cmd.get_support_range(2, slo, shi, sstep))
		return;
	int unused = size;
	fit(offset1, size, olo, ohi, ostep, slo, shi, sstep);
	fit(offset2, unused, olo, ohi, ostep, slo, shi, sstep);
}

} // namespace

/*
 * F1: the readout area.
 */

void viewtavo::sensormode_refit_area(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const int model = t.cameramodel;
	/* Copy k of a window property; the property itself where it has none. */
	auto copy = [&](int id, int k) {
		zelo_property *p = get_viewcopy(id, k);
		return p != nullptr ? p : work_property(id);
	};
	/* Copy 1 of VPOS without a default yet: the window properties are
	 * read afresh first. */
	auto refresh_first = [&]() {
		zelo_property *vpos = get_viewcopy(ZELO_IDPROP_SUBARRAYVPOS, 1);
		if (vpos != nullptr && vpos->get_valuedefault() == 0)
			update_properties_readoutarea(t, TAVOGROUP_READOUTAREA, 0);
	};
	auto store = [&](int hpos, int hsize, int vpos, int vsize) {
		const int ids[4] = { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
				     ZELO_IDPROP_SUBARRAYVSIZE };
		const int values[4] = { hpos, hsize, vpos, vsize };
		for (int i = 0; i < 4; i++) {
			zelo_property *p = work_property(ids[i]);
			if (p != nullptr)
				p->set_value(values[i]);
		}
	};

	if (model == 99 || model == 102) {
		if (c.mode == SM_SPLITVIEW && readable(work_property(ZELO_IDPROP_NUMBEROFVIEW))) {
			refresh_first();
			c.note(set_subarray_horz((int)lastuser(work_property(ZELO_IDPROP_SUBARRAYHPOS)),
						 (int)lastuser(work_property(ZELO_IDPROP_SUBARRAYHSIZE))));
			int height = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYVSIZE, 1));
			int vpos1 = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYVPOS, 2));
			int vpos2 = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYVPOS, 3));
			fit_split(t.SDV, vpos1, vpos2, height);
			c.note(set_subarray_splitvert(vpos1, vpos2, height, height));
			mark_groupupdate(TAVOGROUP_READOUTAREA);
			return;
		}
		int hpos = (int)lastuser(work_property(ZELO_IDPROP_SUBARRAYHPOS));
		int hsize = (int)lastuser(work_property(ZELO_IDPROP_SUBARRAYHSIZE));
		const bool fromcopy = model == 102;
		int vpos = (int)lastuser(fromcopy ? copy(ZELO_IDPROP_SUBARRAYVPOS, 0) : work_property(ZELO_IDPROP_SUBARRAYVPOS));
		int vsize = (int)lastuser(fromcopy ? copy(ZELO_IDPROP_SUBARRAYVSIZE, 0)
						   : work_property(ZELO_IDPROP_SUBARRAYVSIZE));
		int32_t olo = 0, ohi = 0, ostep = 1, slo = 0, shi = 0, sstep = 1;
		if (c.amd == 'L') {
			t.SVO.get_support_range(olo, ohi, ostep);
			t.SVW.get_support_range(slo, shi, sstep);
		} else {
			int32_t lo = 0, hi = 0, step = 0;
			const int unit = t.SPX.get_support_range(lo, hi, step) && hi > 0 ? hi : t.SPX.get_value();
			if (unit > 1) {
				hpos = round_down(hpos, unit);
				hsize = round_up(hsize, unit);
			}
			t.SDV.get_support_range(0, olo, ohi, ostep);
			t.SDV.get_support_range(2, slo, shi, sstep);
		}
		/* Onto the commands' steps only: SDV's range is one view's,
		 * and the area's window may be as high as the sensor. */
		vpos = round_down(vpos, ostep);
		vsize = round_up(vsize, sstep);
		store(hpos, hsize, vpos, vsize);
		if (model == 99) {
			if (c.vertical) {
				c.note(set_subarray_vert(vpos, vsize));
				mark_groupupdate(TAVOGROUP_READOUTAREA);
			}
			return;
		}
		const int r = c.note(set_subarray_vert(vpos, vsize));
		mark_groupupdate(TAVOGROUP_READOUTAREA);
		zelo_property *mode = work_property(ZELO_IDPROP_SUBARRAYMODE);
		if ((r < 0 || hpos + hsize > t.sensorwidth) && mode != nullptr && mode->get_value(0) == 2) {
			mode->set_value(1);
			if (t.SMD.is_same('W')) {
				zelo_property *binning = work_property(ZELO_IDPROP_BINNING);
				const bool one = binning == nullptr || binning->get_userset_lastvalue() <= 1;
				c.note(_submit_char(&t.SMD, one ? 'N' : 'S', 0));
			}
		}
		return;
	}
	if (model != 115)
		return;
	if (t.AMD.is_same('W') || t.AMD.is_same('D')) {
		refresh_first();
		int width = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYHSIZE, 1));
		int hpos1 = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYHPOS, 2));
		int hpos2 = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYHPOS, 3));
		fit_split(t.SDH, hpos1, hpos2, width);
		c.note(set_subarray_splithorz(hpos1, hpos2, width, width));
		int height = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYVSIZE, 1));
		int vpos1 = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYVPOS, 2));
		int vpos2 = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYVPOS, 3));
		fit_split(t.SDV, vpos1, vpos2, height);
		c.note(set_subarray_splitvert(vpos1, vpos2, height, height));
		mark_groupupdate(TAVOGROUP_READOUTAREA | TAVOGROUP_SYSTEM);
		return;
	}
	int hpos = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYHPOS, 0));
	int hsize = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYHSIZE, 0));
	int vpos = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYVPOS, 0));
	int vsize = (int)lastuser(copy(ZELO_IDPROP_SUBARRAYVSIZE, 0));
	int32_t ho = 0, hoh = 0, hos = 1, hw = 0, hwh = 0, hws = 1;
	int32_t vo = 0, voh = 0, vos = 1, vw = 0, vwh = 0, vws = 1;
	if (c.mode == SM_PROGRESSIVE) {
		t.SHO.get_support_range(ho, hoh, hos);
		t.SHW.get_support_range(hw, hwh, hws);
		t.SVO.get_support_range(vo, voh, vos);
		t.SVW.get_support_range(vw, vwh, vws);
	} else {
		t.SDH.get_support_range(0, ho, hoh, hos);
		t.SDH.get_support_range(2, hw, hwh, hws);
		t.SDV.get_support_range(0, vo, voh, vos);
		t.SDV.get_support_range(2, vw, vwh, vws);
	}
	fit(hpos, hsize, ho, hoh, hos, hw, hwh, hws);
	fit(vpos, vsize, vo, voh, vos, vw, vwh, vws);
	if (hwh > 0 && hpos + hsize > hwh)
		hpos = round_down(hwh - hsize > 0 ? hwh - hsize : 0, hos);
	c.note(set_subarray_horz(hpos, hsize));
	c.note(set_subarray_vert(vpos, vsize));
	mark_groupupdate(TAVOGROUP_READOUTAREA);
}

/*
 * F2: the line timing.
 */

void viewtavo::sensormode_refit_linetiming(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const char amd = letter_of_amd();
	/* The delay the user wrote: the value shown in the light sheet is
	 * the delay in whole lines, in the area ATD's. */
	const double delay = lastuser(work_property(ZELO_IDPROP_TRIGGERDELAY));
	if (amd == 'L' || amd == 'D') {
		if (t.OPH.is_settable()) {
			double line = 0;
			t.get_lineinterval(line);
			int32_t lo = 0, hi = 0, step = 0;
			t.OPH.get_support_range(0, lo, hi, step);
			const int second = t.OPH.get_value(1);
			long long lines = 0;
			if (line > 0) {
				if (!t.LSM.is_same('I') && !t.LSM.is_same('S')) {
					lines = t.ESC.is_same('I') ? 0 : (long long)ceil(delay / line);
				} else {
					double readout = 0, exposure = 0;
					t.get_framereadouttime(readout);
					t.get_exposuretime(exposure);
					const double interval = value_or(work_property(ZELO_IDPROP_INTERNALFRAMEINTERVAL), 0);
					const double spare = interval - (readout + exposure);
					lines = (long long)ceil((spare > 0 ? spare : 0) / line) - second;
					if (lines < 0)
						lines = 0;
				}
			}
			long long first = (second > lo ? second : lo) + lines;
			if (hi > 0 && first > hi)
				first = hi;
			c.note(_submit_long2(&t.OPH, (int)first, second));
		}
		if (t.cameramodel == 99 && t.smode.datareduction_kind > 0)
			mark_groupupdate(TAVOGROUP_DATAREDUCTION);
		return;
	}
	if (!t.ATD.is_settable())
		return;
	double d = 0;
	if (!t.ESC.is_same('I') && (amd == 'S' || amd == 'E')) {
		double lo = 0, hi = 0, step = 0;
		t.ATD.get_support_range(lo, hi, step);
		d = step > 0 ? ceil(delay / step - 1e-7) * step : delay;
		if (hi > 0 && d > hi)
			d = hi;
	}
	c.note(_submit_real(&t.ATD, d));
}

/* The AMD letter the camera now holds (0 for none). */
char viewtavo::letter_of_amd() const
{
	return tavocmd.AMD.is_supported() ? (char)tavocmd.AMD.get_value() : 0;
}

/*
 * F3: the output-trigger delays of HSYNC-sourced outputs.
 */

void viewtavo::sensormode_refit_outputtrigger(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const int model = t.cameramodel;
	if (model != 115 && !t.OTS_P_list.is_support("HS"))
		return;
	const int always = t.smode.hsync_outputtrigger_always;
	const char amd = letter_of_amd();
	const bool line = model == 102 ? amd == 'L' : (amd == 'L' || amd == 'D');
	const bool hsync = line || always;
	zelo_property *count = work_property(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR);
	const int n = readable(count) ? (int)count->get_value(0) : 1;
	double lineinterval = 0;
	t.get_lineinterval(lineinterval);
	zelo_property *period0 = array_property(ID_OUTPUTTRIGGERPERIOD, 0);
	const double minperiod = period0 != nullptr ? period0->get_valuemin() : 0;
	double lo = 0, hi = 0, step = 0;
	t.OTD_P.get_support_range(lo, hi, step);
	for (int ch = 0; ch < n && ch < 16; ch++) {
		zelo_property *kind = array_property(ID_OUTPUTTRIGGERKIND, ch);
		zelo_property *source = array_property(ID_OUTPUTTRIGGERSOURCE, ch);
		zelo_property *delayp = array_property(ID_OUTPUTTRIGGERDELAY, ch);
		if (kind == nullptr || source == nullptr || delayp == nullptr)
			continue;
		if (!always && (int)kind->get_value(0) != KIND_PROGRAMABLE)
			continue;
		if ((int)source->get_userset_lastvalue() != SOURCE_HSYNC)
			continue;
		double delay = delayp->get_userset_lastvalue();
		if (hsync)
			delay = calc_outputtrigger_delay_on_enable_hsync(delay, lineinterval, minperiod, lo, hi, step);
		else if (step > 0)
			delay = floor(delay / step + 1e-7) * step;
		t.OTD_P.set_target_channel(ch + 1);
		t.OTS_P_list.set_target_channel(ch + 1);
		c.note(_submit_real(&t.OTD_P, delay));
		c.note(set_propertyvalue_text(source, &t.OTS_P_list, hsync ? SOURCE_HSYNC : SOURCE_VSYNC,
					      hsync ? "HS" : "VS"));
	}
}

/*
 * T1-T9: the tail every model runs.
 */

int viewtavo::sensormode_tail(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const int model = t.cameramodel;

	/* T1: the TDI stage again. */
	if (t.smode.tdi_stage_deferred && t.smode.tdi_stage_resend && t.LVW.is_settable()) {
		int stage = (int)lastuser(work_property(ZELO_IDPROP_SENSORMODETDISTAGE));
		if (c.mode == SM_AREA) {
			int32_t lo = 0, hi = 0, step = 0;
			stage = t.LVW.get_support_range(lo, hi, step) ? hi : t.LVW.get_value();
		}
		c.note(_submit_long(&t.LVW, stage));
	}
	/* T2: outside TDI SMD follows binning and the sub-array. */
	if (t.clear_smd_for_tdi() && c.mode != SM_TDI && c.mode != SM_TDIEXTENDED) {
		zelo_property *binning = work_property(ZELO_IDPROP_BINNING);
		char smd = 'N';
		if (value_or(work_property(ZELO_IDPROP_SUBARRAYMODE), 1) == 2)
			smd = 'A';
		else if (binning != nullptr && binning->get_userset_lastvalue() > 1)
			smd = 'S';
		c.note(_submit_char(&t.SMD, smd, 0));
	}
	/* T3: the grabber's trigger period follows TDI. */
	if (t.esc_switched_tdi()) {
		const double period = t.AMD.is_same('T') ? 1e-05 : 0.001;
		if (m_grabber != nullptr)
			m_grabber->set_triggerperiod(period);
		t.set_triggerperiod(period);
	}
	/* T4: corrections off in area types, on in line types; the line restart. */
	const bool area = t.is_sensormode_area() != 0;
	const bool corrections = model == 84 || model == 85 || model == 87 || model == 88 || model == 91 ||
				 model == 92 || model == 93;
	if (corrections) {
		if (!area) {
			if (t.smode.bg_auto_off) {
				c.note(_submit_char(&t.BGC, 'O', 0));
				t.smode.bg_auto_off = 0;
			}
			if (t.smode.sh_auto_off) {
				c.note(_submit_char(&t.SHC, 'O', 0));
				t.smode.sh_auto_off = 0;
			}
		} else if (t.smode.bg_sh_off_outside_area) {
			if (t.BGC.is_readable() && t.BGC.is_same('O') && c.note(_submit_char(&t.BGC, 'F', 0)) >= 0)
				t.smode.bg_auto_off = 1;
			if (t.SHC.is_readable() && t.SHC.is_same('O') && c.note(_submit_char(&t.SHC, 'F', 0)) >= 0)
				t.smode.sh_auto_off = 1;
		}
		if (t.smode.line_restart_on_mode_change && !area && !t.TMD.is_same('I')) {
			const int hln = t.HLN.get_value();
			const char tmd = (char)t.TMD.get_value();
			int32_t lo = 0, hi = 0, step = 0;
			t.HLN.get_support_range(lo, hi, step);
			c.note(_submit_long(&t.HLN, lo));
			c.note(_submit_char(&t.TMD, 'I', 0));
			t.clocksource->sleep(LINE_RESTART_MS);
			c.note(_submit_char(&t.TMD, tmd, 0));
			c.note(_submit_long(&t.HLN, hln));
		}
	}
	if (corrections || model == 60 || model == 62 || model == 90 || model == 94 || model == 118 || model == 119)
		mark_groupupdate(TAVOGROUP_ALU);
	/* T5: the readout direction again. */
	if (t.smode.resend_readout_direction) {
		const int direction = area ? 1 : (int)lastuser(work_property(ZELO_IDPROP_READOUTDIRECTION));
		if (model == 85 || model == 79) {
			char letter = 'F';
			for (const VALUEMAP *row = valuemap_readout_direction_char; row->code != 0; row++)
				if ((int)row->value == direction)
					letter = (char)row->code;
			c.note(_submit_char(&t.TRD, letter, 0));
		} else if (model == 91 || model == 92 || model == 88) {
			const char *text = "F";
			for (const VALUEMAP_STRING *row = valuemap_readout_direction_string; row->code != nullptr; row++)
				if ((int)row->value == direction)
					text = row->code;
			c.note(_submit_textlist(&t.TRD_list, text));
		}
		mark_groupupdate(TAVOGROUP_SENSORMODE);
	}
	if (model == 60 || model == 62)
		mark_groupupdate(TAVOGROUP_SENSITIVITY);
	/* T6: the trigger count belongs to ATN in AREA and to TDN elsewhere. */
	if (t.ATN.is_settable() && t.TDN.is_settable()) {
		cmd_long *before = c.previous == SM_AREA ? &t.ATN : &t.TDN;
		cmd_long *after = c.mode == SM_AREA ? &t.ATN : &t.TDN;
		zelo_property *times = work_property(ZELO_IDPROP_TRIGGERTIMES);
		if (before != after && times != nullptr) {
			c.note(_submit_long(before, (int)times->get_value(0)));
			times->set_value(after->get_value());
			update_triggertimes_value();
		}
	}
	/* T7. */
	if (c.mode == SM_PROGRESSIVE || c.mode == SM_DUALLIGHTSHEET)
		c.note(update_lightsheet_perhsync_triggerdelay(nullptr, 0));
	/* T8. */
	if (t.AMD.is_support('T') || t.AMD.is_support('X')) {
		mark_groupupdate(TAVOGROUP_SENSORMODE);
		if (t.PGO.is_supported() && t.smode.pulse_generator_output)
			m_groupupdate[1] |= TAVOGROUP_MASTERPULSE;
	}
	/* T9: the marks, and the sequence's answer: its first refusal (a later
	 * success does not hide it), else the last send's result. */
	m_groupupdate[0] |= 0x70402;
	m_groupupdate[1] |= 0x60402;
	return c.answer();
}
