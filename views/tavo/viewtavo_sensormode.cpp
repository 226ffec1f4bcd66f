/*
 * The sensor-mode group's setter: the entry every property of the group
 * goes through (support, the stored value and its per-view copies), and
 * SENSOR MODE itself: the pre-steps every model runs, then the letters of
 * the first model branch that applies, chosen by the camera model and the
 * model state of the command set. The re-fits and the tail that follow a
 * mode change are viewtavo_sensormodefollow.cpp; the other properties of
 * the group viewtavo_sensormodeprops.cpp.
 */
#include "viewtavo_sensormode.h"

#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"

using tavoproperty::readable;
using tavoproperty::value_or;

namespace {

enum {
	TRIGGERMODE_START = 6,
	ACTIVE_LEVEL = 2,
	ACTIVE_PULSE = 3,
	FLUSH_TRIGGER = 0x8000001,
	FLUSH_PAUSE_MS = 100,
	MARKS_SPLITVIEW = 0x1080b,
	MARKS_TABLED = 0x201080b,
};

/* Sends an integer command even when the camera holds the value. */
int force_long(viewtavo &v, cmd_long &cmd, int value)
{
	cmd.add_exchange(COMMAND_EXCHANGE_FORCED);
	const int r = v._submit_long(&cmd, value);
	cmd.remove_exchange(COMMAND_EXCHANGE_FORCED);
	return r;
}

/* A letter the command holds now; 0 for a command the camera lacks. */
char letter_of(const cmd_char &cmd)
{
	return cmd.is_supported() ? cmd.get_value() : 0;
}

/*
 * The letter tables of the table-driven branches: for a group of modes and
 * a source, the first row whose condition holds names the trigger-mode
 * slot whose letters the mode takes. A row marked `orelse` is passed over
 * when its slot is empty.
 */
enum smgroup {
	GROUP_SPLITVIEW,		// 14 where AMD takes 'W'
	GROUP_SPLITVIEW_EMULATED,	// 14 without 'W', emulation allowed
	GROUP_DUALBEAM,
	GROUP_LIGHTSHEET,
	GROUP_PROGRESSIVE_AREA,		// 1 run as light-sheet readout
	GROUP_AREA,
};
enum smcond {
	COND_ANY,
	COND_START,
	COND_LEVEL,	// TRIGGER ACTIVE LEVEL
	COND_PULSE,	// TRIGGER ACTIVE SYNCREADOUT
	COND_EMD_L,	// EMD reads 'L'
	COND_EMD_S,	// EMD reads 'S'
};
struct slotrow {
	smgroup group;
	int source;
	smcond cond;
	const SYNCCMD *TAVO_COMMAND::*slot;
	int orelse;
};

/* K17816 (model 115): every mode and source by table. */
const slotrow k17816_slots[] = {
	{ GROUP_SPLITVIEW, SMSRC_EXTERNAL, COND_START, &TAVO_COMMAND::synccmd_splitview_extstart, 0 },
	{ GROUP_SPLITVIEW, SMSRC_EXTERNAL, COND_LEVEL, &TAVO_COMMAND::synccmd_splitview_extlevel, 0 },
	{ GROUP_SPLITVIEW, SMSRC_EXTERNAL, COND_PULSE, &TAVO_COMMAND::synccmd_splitview_extpulse, 0 },
	{ GROUP_SPLITVIEW, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_splitview_extedge, 0 },
	{ GROUP_SPLITVIEW, SMSRC_SOFTWARE, COND_START, &TAVO_COMMAND::synccmd_splitview_softstart, 0 },
	{ GROUP_SPLITVIEW, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_splitview_softedge, 0 },
	{ GROUP_SPLITVIEW, SMSRC_MASTERPULSE, COND_PULSE, &TAVO_COMMAND::synccmd_splitview_masterpulse_pulse, 0 },
	{ GROUP_SPLITVIEW, SMSRC_MASTERPULSE, COND_ANY, &TAVO_COMMAND::synccmd_splitview_masterpulse_edge, 0 },
	{ GROUP_SPLITVIEW, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_splitview_internal, 0 },
	{ GROUP_DUALBEAM, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_dualbeam_extedge, 0 },
	{ GROUP_DUALBEAM, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_dualbeam_softedge, 0 },
	{ GROUP_DUALBEAM, SMSRC_MASTERPULSE, COND_ANY, &TAVO_COMMAND::synccmd_dualbeam_masterpulse_edge, 0 },
	{ GROUP_DUALBEAM, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_dualbeam_internal, 0 },
	{ GROUP_LIGHTSHEET, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_extedge, 0 },
	{ GROUP_LIGHTSHEET, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_softedge, 0 },
	{ GROUP_LIGHTSHEET, SMSRC_MASTERPULSE, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_masterpulse_edge, 0 },
	{ GROUP_LIGHTSHEET, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_internal, 0 },
	{ GROUP_AREA, SMSRC_EXTERNAL, COND_START, &TAVO_COMMAND::synccmd_extstart, 0 },
	{ GROUP_AREA, SMSRC_EXTERNAL, COND_EMD_L, &TAVO_COMMAND::synccmd_extlevel, 0 },
	{ GROUP_AREA, SMSRC_EXTERNAL, COND_EMD_S, &TAVO_COMMAND::synccmd_extpulse, 0 },
	{ GROUP_AREA, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_extedge, 0 },
	{ GROUP_AREA, SMSRC_SOFTWARE, COND_START, &TAVO_COMMAND::synccmd_softstart, 0 },
	{ GROUP_AREA, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_softedge, 0 },
	{ GROUP_AREA, SMSRC_MASTERPULSE, COND_EMD_S, &TAVO_COMMAND::synccmd_masterpulse_pulse, 0 },
	{ GROUP_AREA, SMSRC_MASTERPULSE, COND_ANY, &TAVO_COMMAND::synccmd_masterpulse_edge, 0 },
	{ GROUP_AREA, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_internal, 0 },
};

/* K30910-22 (model 99) when a software trigger is a single snap: the
 * master pulse counts as internal here. */
const slotrow k30910_singlesnap_slots[] = {
	{ GROUP_SPLITVIEW, SMSRC_EXTERNAL, COND_START, &TAVO_COMMAND::synccmd_shiftroi_extburst, 1 },
	{ GROUP_SPLITVIEW, SMSRC_EXTERNAL, COND_START, &TAVO_COMMAND::synccmd_splitview_extstart, 0 },
	{ GROUP_SPLITVIEW, SMSRC_EXTERNAL, COND_LEVEL, &TAVO_COMMAND::synccmd_splitview_extlevel, 0 },
	{ GROUP_SPLITVIEW, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_splitview_extedge, 0 },
	{ GROUP_SPLITVIEW, SMSRC_SOFTWARE, COND_START, &TAVO_COMMAND::synccmd_shiftroi_softburst, 1 },
	{ GROUP_SPLITVIEW, SMSRC_SOFTWARE, COND_START, &TAVO_COMMAND::synccmd_splitview_softstart, 0 },
	{ GROUP_SPLITVIEW, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_splitview_softedge, 0 },
	{ GROUP_SPLITVIEW, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_splitview_internal, 0 },
	{ GROUP_SPLITVIEW_EMULATED, SMSRC_EXTERNAL, COND_START, &TAVO_COMMAND::synccmd_splitview_extstart, 0 },
	{ GROUP_SPLITVIEW_EMULATED, SMSRC_EXTERNAL, COND_EMD_L, &TAVO_COMMAND::synccmd_splitview_extlevel, 0 },
	{ GROUP_SPLITVIEW_EMULATED, SMSRC_EXTERNAL, COND_EMD_S, &TAVO_COMMAND::synccmd_splitview_extpulse, 0 },
	{ GROUP_SPLITVIEW_EMULATED, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_splitview_extedge, 0 },
	{ GROUP_SPLITVIEW_EMULATED, SMSRC_SOFTWARE, COND_START, &TAVO_COMMAND::synccmd_splitview_softstart, 0 },
	{ GROUP_SPLITVIEW_EMULATED, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_splitview_softedge, 0 },
	{ GROUP_SPLITVIEW_EMULATED, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_splitview_internal, 0 },
	{ GROUP_DUALBEAM, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_dualbeam_extedge, 0 },
	{ GROUP_DUALBEAM, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_dualbeam_softedge, 0 },
	{ GROUP_DUALBEAM, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_dualbeam_internal, 0 },
	{ GROUP_LIGHTSHEET, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_extedge, 0 },
	{ GROUP_LIGHTSHEET, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_softedge, 0 },
	{ GROUP_LIGHTSHEET, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_softedge, 0 },
	{ GROUP_PROGRESSIVE_AREA, SMSRC_EXTERNAL, COND_START, &TAVO_COMMAND::synccmd_lightsheet_extstart, 0 },
	{ GROUP_PROGRESSIVE_AREA, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_extedge, 0 },
	{ GROUP_PROGRESSIVE_AREA, SMSRC_SOFTWARE, COND_START, &TAVO_COMMAND::synccmd_lightsheet_softstart, 0 },
	{ GROUP_PROGRESSIVE_AREA, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_softedge, 0 },
	{ GROUP_PROGRESSIVE_AREA, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_lightsheet_internal, 0 },
	{ GROUP_AREA, SMSRC_EXTERNAL, COND_START, &TAVO_COMMAND::synccmd_extstart, 0 },
	{ GROUP_AREA, SMSRC_EXTERNAL, COND_EMD_L, &TAVO_COMMAND::synccmd_extlevel, 0 },
	{ GROUP_AREA, SMSRC_EXTERNAL, COND_EMD_S, &TAVO_COMMAND::synccmd_extpulse, 0 },
	{ GROUP_AREA, SMSRC_EXTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_extedge, 0 },
	{ GROUP_AREA, SMSRC_SOFTWARE, COND_START, &TAVO_COMMAND::synccmd_softstart, 0 },
	{ GROUP_AREA, SMSRC_SOFTWARE, COND_ANY, &TAVO_COMMAND::synccmd_softedge, 0 },
	{ GROUP_AREA, SMSRC_INTERNAL, COND_ANY, &TAVO_COMMAND::synccmd_internal, 0 },
};

bool cond_holds(smcond cond, const viewtavo::SENSORMODECHANGE &c, char emd)
{
	switch (cond) {
	case COND_ANY:
		return true;
	case COND_START:
		return c.start != 0;
	case COND_LEVEL:
		return c.active == ACTIVE_LEVEL;
	case COND_PULSE:
		return c.active == ACTIVE_PULSE;
	case COND_EMD_L:
		return emd == 'L';
	case COND_EMD_S:
		return emd == 'S';
	}
	return false;
}

/* The record of a table for a group and source; null when no row holds or
 * the chosen slot is empty. */
template <size_t N>
const SYNCCMD *choose_slot(const slotrow (&rows)[N], const TAVO_COMMAND &t, smgroup group, int source,
			   const viewtavo::SENSORMODECHANGE &c)
{
	const char emd = letter_of(t.EMD);
	for (const slotrow &row : rows) {
		if (row.group != group || row.source != source || !cond_holds(row.cond, c, emd))
			continue;
		const SYNCCMD *record = t.*(row.slot);
		if (record == nullptr && row.orelse)
			continue;
		return record;
	}
	return nullptr;
}

/* The source the letter branches know: a source other than external and
 * software counts as internal unless the branch has master-pulse letters. */
int source_of(int source, int masterpulse)
{
	if (source == SMSRC_EXTERNAL || source == SMSRC_SOFTWARE)
		return source;
	if (source == SMSRC_MASTERPULSE && masterpulse)
		return source;
	return SMSRC_INTERNAL;
}

} // namespace

/*
 * Entry.
 */

int viewtavo::set_propertyvalue_sensormode(zelo_property *p, int id, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int pid = p->get_id();
	const int view = (id >> 24) & 0xF;
	const int copies = count_viewcopies(pid) < 4 ? count_viewcopies(pid) : 4;
	/* Every copy's value before the write, by copy number (0 all views,
	 * 1 the view information, 2 and 3 views 1 and 2). */
	double old[4] = { p->get_value(0), p->get_value(0), p->get_value(0), p->get_value(0) };
	for (int k = 0; k < copies; k++) {
		zelo_property *copy = get_viewcopy(pid, k);
		if (copy != nullptr)
			old[k] = copy->get_value(0);
	}
	double previous = p->get_value(0);

	if (copies == 0) {
		if ((int)previous == (int)value)
			return 1;
		p->set_value(value);
	} else if (view == 0) {
		bool changed = false;
		for (int k = 0; k < copies; k++) {
			zelo_property *copy = get_viewcopy(pid, k);
			if (copy != nullptr && (int)old[k] != (int)value) {
				copy->set_value(value);
				changed = true;
			}
		}
		if (!changed)
			return 1;
		previous = old[0];
		p->set_value(value);
	} else {
		/* A view's copy is reached from the copy with the view information. */
		VIEWERR err = ZELOERR_INVALIDVIEW;
		zelo_property *holder = get_viewcopy(pid, 1);
		zelo_property *copy = holder != nullptr ? get_multiproperty(err, holder, view) : nullptr;
		if (copy == nullptr)
			return err;
		previous = copy->get_value(0);
		if ((int)previous == (int)value)
			return 1;
		copy->set_value(value);
	}

	if (pid != ZELO_IDPROP_SENSORMODE)
		return set_sensormode_companion(p, view, value, old, copies);
	SENSORMODECHANGE c;
	c.mode = (int)value;
	c.previous = (int)previous;
	return set_sensormode_mode(c);
}

int viewtavo::inquire_propertyvalue_sensormode(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

/*
 * SENSOR MODE: pre-steps, the model's branch, the re-fits it asks for, the tail.
 */

int viewtavo::set_sensormode_mode(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	c.source = (int)value_or(work_property(ZELO_IDPROP_TRIGGERSOURCE), SMSRC_INTERNAL);
	c.start = (int)value_or(work_property(ZELO_IDPROP_TRIGGERMODE), 1) == TRIGGERMODE_START;
	c.active = (int)value_or(work_property(ZELO_IDPROP_TRIGGERACTIVE), 1);
	const int tdi = c.mode == SM_TDI || c.mode == SM_TDIEXTENDED;

	if (t.clear_smd_for_tdi() && tdi)
		c.note(_submit_char(&t.SMD, 'N', 0));
	if (t.smode.svb_follows_binning) {
		zelo_property *independent = work_property(ZELO_IDPROP_BINNINGINDEPENDENT);
		const bool indep = independent != nullptr && independent->get_userset_lastvalue() == 2;
		const int svb = c.mode == SM_TDI && indep ? (int)value_or(work_property(ZELO_IDPROP_BINNINGVERT), 1) : 1;
		c.note(_submit_long(&t.SVB, svb));
	}

	const int model = t.cameramodel;
	int r;
	if (model == 80 || model == 82 || model == 83 || model == 84)
		r = sensormode_branch_partialarea(c);
	else if (model == 89 || model == 90)
		r = sensormode_branch_slitline(c);
	else if (t.esc_switched_tdi() && t.AMD.is_support('T'))
		r = sensormode_branch_esctdi(c);
	else if (model == 99)
		r = sensormode_branch_splitview(c);
	else if (model == 102)
		r = sensormode_branch_splitview_k102(c);
	else if (model == 115)
		r = sensormode_branch_tabled(c);
	else
		r = sensormode_branch_generic(c);
	/* A branch refuses before it sends anything (no letters for the
	 * mode): the property keeps the mode the camera still runs. */
	if (r < 0) {
		zelo_property *p = work_property(ZELO_IDPROP_SENSORMODE);
		if (p != nullptr)
			p->set_value(c.previous);
		return r;
	}

	if (c.followup == 2) {
		sensormode_refit_area(c);
		sensormode_refit_linetiming(c);
	}
	if (c.followup >= 1)
		sensormode_refit_outputtrigger(c);
	return sensormode_tail(c);
}

/* Models 80, 82, 83, 84: AMD and SMD by the mode, then HLN's new least count. */
int viewtavo::sensormode_branch_partialarea(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	char amd = 'N', smd = 'N';
	switch (c.mode) {
	case SM_LINE:
		amd = 'T', smd = 'B';
		break;
	case SM_TDI:
		amd = 'T', smd = t.SMD.is_support('S') ? 'S' : 'N';
		break;
	case SM_PARTIALAREA:
		smd = 'A';
		break;
	case SM_MULTILINE:
		smd = 'M';
		break;
	default:
		break;
	}
	if (c.note(_submit_char(&t.AMD, amd, 0)) >= 0 && !t.SMD.is_same(smd)) {
		if (c.note(_submit_char(&t.SMD, smd, 0)) >= 0 && smd == 'S')
			c.note(force_long(*this, t.SPX, t.SPX.get_value()));
	}
	int32_t lo = 0, hi = 0, step = 0;
	if (t.HLN.get_support_range(lo, hi, step)) {
		int least = lo;
		if (t.cameramodel == 82 || t.cameramodel == 83)
			least = 319;
		else if (t.cameramodel == 80)
			least = smd == 'B' ? 1200 : 575;
		t.HLN.support_range(least, hi, step, least);
	}
	zelo_property *vsize = work_property(ZELO_IDPROP_SUBARRAYVSIZE);
	if (vsize != nullptr)
		vsize->set_value(t.linesensor_params[1]);
	return 1;
}

/* Models 89 and 90: the slit or line letter of SMD. */
int viewtavo::sensormode_branch_slitline(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const int bmode = t.cameramodel == 90 ? SM_SLITLINE : SM_LINE;
	const char smd = c.mode == bmode ? 'B' : 'N';
	if (!t.SMD.is_same(smd))
		c.note(_submit_char(&t.SMD, smd, 0));
	zelo_property *vsize = work_property(ZELO_IDPROP_SUBARRAYVSIZE);
	if (vsize != nullptr)
		vsize->set_value(t.linesensor_params[1]);
	return 1;
}

/* TDI by AMD 'T', the trigger input by ESC alone. */
int viewtavo::sensormode_branch_esctdi(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const int source = source_of(c.source, 0);
	char amd, esc = 0;
	int code;
	if (c.mode == SM_TDI) {
		amd = 'T';
		esc = source == SMSRC_INTERNAL ? get_esc_letter(0) : get_esc_letter(1);
		code = source == SMSRC_INTERNAL ? SMCODE_INTERNAL : SMCODE_EXTERNAL;
	} else if (source == SMSRC_EXTERNAL) {
		amd = 'E', esc = get_esc_letter(1), code = SMCODE_EXTERNAL;
	} else if (source == SMSRC_SOFTWARE) {
		amd = 'E', esc = get_esc_letter(0), code = SMCODE_SOFTWARE;
	} else {
		amd = 'N', code = SMCODE_INTERNAL;
	}
	c.note(_submit_char(&t.AMD, amd, 0));
	if (esc != 0)
		c.note(_submit_char(&t.ESC, esc, 0));
	t.set_triggersource(code);
	return 1;
}

/* The letters branches D and E compute, in the order they go out. */
struct viewtavo::SENSORMODELETTERS {
	char frd_back = 0;	// FRD's letter to restore (0: FRD untouched)
	char amd = 0, esc = 0, emd = 0, lsm = 0, wmd = 0;
	int code = 0;
};

/* Sends the computed letters: FRD forward while switching, AMD, ESC, EMD,
 * LSM, WMD, FRD back; then the trigger source they stand for. */
void viewtavo::sensormode_send_letters(SENSORMODECHANGE &c, const SENSORMODELETTERS &L)
{
	TAVO_COMMAND &t = tavocmd;
	if (L.frd_back != 0)
		c.note(_submit_char(&t.FRD, 'F', 0));
	if (L.amd != 0)
		c.note(_submit_char(&t.AMD, L.amd, 0));
	c.amd = L.amd;
	if (L.esc != 0)
		c.note(_submit_char(&t.ESC, L.esc, 0));
	if (L.emd != 0)
		c.note(_submit_char(&t.EMD, L.emd, 0));
	if (L.lsm != 0)
		c.note(_submit_char(&t.LSM, L.lsm, 0));
	if (L.wmd != 0)
		c.note(_submit_char(&t.WMD, L.wmd, 0));
	if (L.frd_back != 0)
		c.note(_submit_char(&t.FRD, L.frd_back, 0));
	if (L.code != 0)
		t.set_triggersource(L.code);
}

/* Model 99: the split-view, light-sheet and area letters computed or, for
 * a software trigger made as a single snap, taken from the slots. */
int viewtavo::sensormode_branch_splitview(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const int emulation = (t.splitviewflags & SPLITVIEWFLAGS_EMULATION_ALLOWED) != 0;
	c.followup = 1;
	if (!t.AMD.is_supported() || (!t.AMD.is_support('L') && !t.AMD.is_support('W') && !emulation)) {
		mark_groupupdate(MARKS_SPLITVIEW);
		return 1;
	}
	const int progressive_area = (t.optflags18 & 0x04) != 0;	// "use.sensormode.area.as.progressive"
	const int source = source_of(c.source, 0);
	const int dual = t.lightsheet_dual && readoutspeed_value == 2;
	SENSORMODELETTERS L;
	L.amd = letter_of(t.AMD), L.esc = letter_of(t.ESC), L.emd = letter_of(t.EMD);
	L.lsm = letter_of(t.LSM), L.wmd = letter_of(t.WMD);
	const char esc_ext = get_esc_letter(1), esc_soft = get_esc_letter(0);
	bool frd_rule = false;

	if (t.is_softtrigger_as_internal()) {
		smgroup group;
		if (c.mode == SM_SPLITVIEW && t.AMD.is_support('W'))
			group = GROUP_SPLITVIEW;
		else if (c.mode == SM_SPLITVIEW && emulation)
			group = GROUP_SPLITVIEW_EMULATED, frd_rule = true;
		else if (c.mode == SM_PROGRESSIVE)
			group = dual ? GROUP_DUALBEAM : GROUP_LIGHTSHEET;
		else if (c.mode == SM_AREA && progressive_area)
			group = GROUP_PROGRESSIVE_AREA;
		else if (c.mode == SM_AREA)
			group = GROUP_AREA, frd_rule = true;
		else
			return ZELOERR_NOTSUPPORT;
		const SYNCCMD *record = choose_slot(k30910_singlesnap_slots, t, group, source, c);
		if (record == nullptr)
			return ZELOERR_NOTSUPPORT;
		char *targets[5] = { &L.amd, &L.emd, nullptr, &L.lsm, &L.wmd };
		for (int i = 0; i < 5; i++)
			if (targets[i] != nullptr && record->letters[i] != 0)
				*targets[i] = record->letters[i];
		if (source == SMSRC_EXTERNAL)
			L.esc = esc_ext, L.code = SMCODE_EXTERNAL;
		else if (source == SMSRC_SOFTWARE)
			L.esc = esc_soft, L.code = SMCODE_SOFTWARE;
		else
			L.code = SMCODE_INTERNAL;
	} else {
		if (c.mode == SM_SPLITVIEW && t.AMD.is_support('W')) {
			L.wmd = c.active == ACTIVE_LEVEL ? 'L' : 'E';
			if (source == SMSRC_EXTERNAL) {
				if (c.start)
					L.wmd = 'S';
				L.esc = esc_ext, L.code = SMCODE_EXTERNAL;
			} else if (source == SMSRC_SOFTWARE) {
				if (c.start)
					L.wmd = 'S';
				L.esc = esc_soft, L.code = SMCODE_SOFTWARE;
			} else {
				L.wmd = 'I', L.code = SMCODE_INTERNAL;
			}
			L.amd = 'W';
			if (!t.WMD.is_support(L.wmd))
				L.wmd = 'I';
		} else if ((c.mode == SM_SPLITVIEW && emulation) || c.mode == SM_AREA) {
			if (progressive_area) {
				L.amd = 'L';
			} else {
				frd_rule = true;
				if (source == SMSRC_EXTERNAL) {
					L.amd = c.start ? 'S' : 'E', L.esc = esc_ext, L.code = SMCODE_EXTERNAL;
				} else if (source == SMSRC_SOFTWARE) {
					L.amd = c.start ? 'S' : 'E', L.esc = esc_soft, L.code = SMCODE_SOFTWARE;
					L.emd = 'E';
				} else {
					L.amd = 'N', L.code = SMCODE_INTERNAL;
				}
			}
		} else if (c.mode == SM_PROGRESSIVE) {
			L.amd = t.lightsheet_dual && readoutspeed_value == 2 ? 'D' : 'L';
			if (source == SMSRC_EXTERNAL)
				L.lsm = 'E', L.esc = esc_ext, L.code = SMCODE_EXTERNAL;
			else if (source == SMSRC_SOFTWARE)
				L.lsm = 'E', L.esc = esc_soft, L.code = SMCODE_SOFTWARE;
			else
				L.lsm = 'I', L.code = SMCODE_INTERNAL;
		}
	}

	c.vertical = t.AMD.is_support('D') || t.AMD.is_support('W') || emulation;
	if (emulation)
		t.enable_splitview_emulation(c.mode == SM_SPLITVIEW);
	if (frd_rule && t.smode.frd_forward_during_switch && t.FRD.is_supported() && t.AMD.is_same('L'))
		L.frd_back = letter_of(t.FRD);

	sensormode_send_letters(c, L);
	if (c.result >= 0)
		c.followup = 2;
	mark_groupupdate(MARKS_SPLITVIEW);
	return 1;
}

/* Model 102: the computed letters of model 99 without EMD and the dual beam. */
int viewtavo::sensormode_branch_splitview_k102(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const int source = source_of(c.source, 0);
	SENSORMODELETTERS L;
	L.amd = letter_of(t.AMD), L.esc = letter_of(t.ESC);
	const char esc_ext = get_esc_letter(1), esc_soft = get_esc_letter(0);
	bool frd_rule = false;
	if (c.mode == SM_SPLITVIEW && t.AMD.is_support('W')) {
		L.wmd = c.active == ACTIVE_LEVEL ? 'L' : 'E';
		if (source == SMSRC_EXTERNAL) {
			if (c.start)
				L.wmd = 'S';
			L.esc = esc_ext, L.code = SMCODE_EXTERNAL;
		} else if (source == SMSRC_SOFTWARE) {
			if (c.start)
				L.wmd = 'S';
			L.esc = esc_soft, L.code = SMCODE_SOFTWARE;
		} else {
			L.wmd = 'I', L.code = SMCODE_INTERNAL;
		}
		L.amd = 'W';
		if (!t.WMD.is_support(L.wmd))
			L.wmd = 'I';
	} else if (c.mode == SM_PROGRESSIVE) {
		L.amd = 'L';
		if (source == SMSRC_EXTERNAL)
			L.lsm = 'E', L.esc = esc_ext, L.code = SMCODE_EXTERNAL;
		else if (source == SMSRC_SOFTWARE)
			L.lsm = 'E', L.esc = esc_soft, L.code = SMCODE_SOFTWARE;
		else
			L.lsm = 'I', L.code = SMCODE_INTERNAL;
	} else if (c.mode == SM_AREA) {
		if (t.optflags18 & 0x04) {
			L.amd = 'L';
		} else {
			frd_rule = true;
			if (source == SMSRC_EXTERNAL)
				L.amd = c.start ? 'S' : 'E', L.esc = esc_ext, L.code = SMCODE_EXTERNAL;
			else if (source == SMSRC_SOFTWARE)
				L.amd = c.start ? 'S' : 'E', L.esc = esc_soft, L.code = SMCODE_SOFTWARE;
			else
				L.amd = 'N', L.code = SMCODE_INTERNAL;
		}
	}
	if (frd_rule && t.smode.frd_forward_during_switch && t.FRD.is_supported() && t.AMD.is_same('L'))
		L.frd_back = letter_of(t.FRD);

	sensormode_send_letters(c, L);
	c.followup = c.result >= 0 ? 2 : 1;
	mark_groupupdate(MARKS_SPLITVIEW);
	return 1;
}

/* Model 115: every mode's letters from a slot. A mode without a row, or an
 * empty slot, is refused before anything is sent. */
int viewtavo::sensormode_branch_tabled(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const int source = source_of(c.source, 1);
	const int dual = t.lightsheet_dual && readoutspeed_value == 2;
	smgroup group;
	if (c.mode == SM_SPLITVIEW)
		group = GROUP_SPLITVIEW;
	else if (c.mode == SM_DUALLIGHTSHEET || (c.mode == SM_PROGRESSIVE && dual))
		group = GROUP_DUALBEAM;
	else if (c.mode == SM_PROGRESSIVE)
		group = GROUP_LIGHTSHEET;
	else if (c.mode == SM_AREA)
		group = GROUP_AREA;
	else
		return ZELOERR_NOTSUPPORT;
	const SYNCCMD *record = choose_slot(k17816_slots, t, group, source, c);
	if (record == nullptr)
		return ZELOERR_NOTSUPPORT;

	char amd = letter_of(t.AMD), emd = letter_of(t.EMD), lsm = letter_of(t.LSM), wmd = letter_of(t.WMD);
	char esc = letter_of(t.ESC);
	char *targets[5] = { &amd, &emd, nullptr, &lsm, &wmd };
	for (int i = 0; i < 5; i++)
		if (targets[i] != nullptr && record->letters[i] != 0)
			*targets[i] = record->letters[i];
	int code = SMCODE_INTERNAL;
	if (source == SMSRC_SOFTWARE)
		esc = get_esc_letter(0), code = SMCODE_SOFTWARE;
	else if (source == SMSRC_MASTERPULSE)
		esc = get_esc_letter(2), code = SMCODE_MASTERPULSE;
	else if (source == SMSRC_EXTERNAL)
		esc = get_esc_letter(1), code = SMCODE_EXTERNAL;
	c.note(_submit_char(&t.AMD, amd, 0));
	c.amd = amd;
	c.note(_submit_char(&t.EMD, emd, 0));
	c.note(_submit_char(&t.ESC, esc, 0));
	c.note(_submit_char(&t.LSM, lsm, 0));
	c.note(_submit_char(&t.WMD, wmd, 0));
	t.set_triggersource(code);
	c.followup = 2;
	mark_groupupdate(MARKS_TABLED);
	return 1;
}

/* Every other model: TDI by AMD 'T' or 'X' with the TDI trigger letter,
 * multi-line by SMD, the rest by AMD (leaving TDI flushed where the
 * camera's trigger input needs it). */
int viewtavo::sensormode_branch_generic(SENSORMODECHANGE &c)
{
	TAVO_COMMAND &t = tavocmd;
	const int source = source_of(c.source, 0);
	if (c.mode == SM_TDIEXTENDED || c.mode == SM_TDI) {
		if (c.note(_submit_char(&t.AMD, c.mode == SM_TDI ? 'T' : 'X', 0)) < 0)
			return 1;
		char tmd = 'I';
		int code = SMCODE_INTERNAL;
		if (source == SMSRC_EXTERNAL)
			tmd = c.start && t.TMD.is_support('S') ? 'S' : 'E', code = SMCODE_EXTERNAL;
		else if (source == SMSRC_SOFTWARE && c.start && t.TMD.is_support('S'))
			tmd = 'S', code = SMCODE_SOFTWARE;
		c.note(_submit_char(&t.TMD, tmd, 0));
		t.set_triggersource(code);
		return 1;
	}
	if (c.mode == SM_MULTILINE) {
		if (t.SPX.get_value() != 1) {
			c.note(_submit_long(&t.SPX, 1));
			zelo_property *binning = work_property(ZELO_IDPROP_BINNING);
			if (binning != nullptr)
				binning->set_value(1);
		}
		c.note(_submit_char(&t.SMD, 'M', 0));
		zelo_property *vsize = work_property(ZELO_IDPROP_SUBARRAYVSIZE);
		if (vsize != nullptr)
			vsize->set_value(value_or(work_property(ZELO_IDPROP_NUMBEROFMULTILINE), vsize->get_value(0)));
		t.MBS.set_stackflag(1);
		return 1;
	}
	const bool flush = t.tdi_exit_trigger_flush() && t.AMD.is_same('T') && t.TMD.is_same('E');
	char esc_back = 0;
	if (flush && !t.ESC.is_same('I')) {
		esc_back = letter_of(t.ESC);
		c.note(_submit_char(&t.ESC, 'I', 0));
	}
	if (t.SMD.is_same('M'))
		c.note(_submit_char(&t.SMD, 'N', 0));
	char amd;
	if (source == SMSRC_INTERNAL)
		amd = t.AMD.is_support('N') ? 'N' : 'E';
	else
		amd = t.AMD.is_support('E') ? 'E' : 'N';
	c.note(_submit_char(&t.AMD, amd, 0));
	if (flush) {
		for (int i = 0; i < 2 && m_grabber != nullptr; i++) {
			m_grabber->firetrigger(FLUSH_TRIGGER);
			t.clocksource->sleep(FLUSH_PAUSE_MS);
		}
		if (esc_back != 0)
			c.note(_submit_char(&t.ESC, esc_back, 0));
	}
	return 1;
}
