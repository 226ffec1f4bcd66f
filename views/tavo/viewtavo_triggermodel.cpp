/*
 * The trigger model of the TAVO view: a camera takes a combination of
 * letters (AMD, EMD, TMD, LSM, WMD) and a connector, and each model fills
 * the pattern slots of the combinations it has. This file turns the slots
 * into the offers and values of TRIGGER SOURCE, MODE and ACTIVE, sets the
 * grabber's interface trigger that follows from the source, and answers
 * the small trigger queries of the view.
 */
#include "viewtavo.h"

#include "camera_regparam.h"
#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"
#include "tavotriggervalues.h"
#include "zeloerr.h"

using tavoproperty::readable;
using tavoproperty::value_or;
using namespace tavotrigger;

namespace {


/* Sensor-mode families of the slots. */
enum {
	// These numbers are private to the table; in_family() ties them to the sensor mode numbers,
	// which differ.
	FAM_AREA = 1,
	FAM_TDI,
	FAM_TDIX,	// TDI EXTENDED
	FAM_LINE,
	FAM_SLIT,
	FAM_LIGHTSHEET,
	FAM_SPLITVIEW,
	FAM_DUALBEAM,
};

/* Slot roles the offers treat apart. */
enum {
	// These are bits, so one row can hold several, as the synccmd_internal row does.
	SLOT_INTERNAL = 0x1,		// adds only the internal source, to L0 and L1
	SLOT_SOFTLEVEL = 0x2,		// only with "enable.softwaretrigger.by.level"
	SLOT_EXTSTART = 0x4,		// reaches L2 only while the sync mode is off
	SLOT_AREAINTERNAL = 0x8,	// MULTI LINE counts as area for this slot alone
};

// A row points at a member of TAVO_COMMAND, not at a pattern, so one constant table serves every
// camera: a null member means the model lacks that combination. Type 0 marks a row that
// triggercombo_of_type() must not match. Rows that share a type, such as the three of type 28,
// also share source, mode and active, and a new row has to keep that. The row with a null slot
// ends the table.
struct TRIGGERSLOTROW {
	const SYNCCMD *TAVO_COMMAND::*slot;
	int family, source, mode, active, type, flags;
};

/* Every slot the view reads: its family, combination and sensor trigger
 * type. Internal combinations carry no mode except the line internal one. */
// clang-format off
const TRIGGERSLOTROW triggerslots[] = {
	{ &TAVO_COMMAND::synccmd_internal,            FAM_AREA, SRC_INTERNAL, 0, 0, 2, SLOT_INTERNAL | SLOT_AREAINTERNAL },
	{ &TAVO_COMMAND::synccmd_cmdsoft,             FAM_AREA, SRC_INTERNAL, 0, 0, 0, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_cmdsoftedge,         FAM_AREA, SRC_INTERNAL, 0, 0, 0, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_cmdsoftlevel,        FAM_AREA, SRC_INTERNAL, 0, 0, 0, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_cmdsoftpulse,        FAM_AREA, SRC_INTERNAL, 0, 0, 0, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_extedge,             FAM_AREA, SRC_EXTERNAL, MODE_NORMAL, ACT_EDGE, 4, 0 },
	{ &TAVO_COMMAND::synccmd_extlevel,            FAM_AREA, SRC_EXTERNAL, MODE_NORMAL, ACT_LEVEL, 5, 0 },
	{ &TAVO_COMMAND::synccmd_extpulse,            FAM_AREA, SRC_EXTERNAL, MODE_NORMAL, ACT_SYNCREADOUT, 6, 0 },
	{ &TAVO_COMMAND::synccmd_extpoint,            FAM_AREA, SRC_EXTERNAL, MODE_NORMAL, ACT_POINT, 7, 0 },
	{ &TAVO_COMMAND::synccmd_extstart,            FAM_AREA, SRC_EXTERNAL, MODE_START, 0, 8, SLOT_EXTSTART },
	{ &TAVO_COMMAND::synccmd_extstart_alt,        FAM_AREA, SRC_EXTERNAL, MODE_START, 0, 8, SLOT_EXTSTART },
	{ &TAVO_COMMAND::synccmd_extpivedge,          FAM_AREA, SRC_EXTERNAL, MODE_PIV, ACT_EDGE, 9, 0 },
	{ &TAVO_COMMAND::synccmd_extpivlevel,         FAM_AREA, SRC_EXTERNAL, MODE_PIV, ACT_LEVEL, 10, 0 },
	{ &TAVO_COMMAND::synccmd_extpivpulse,         FAM_AREA, SRC_EXTERNAL, MODE_PIV, ACT_SYNCREADOUT, 11, 0 },
	{ &TAVO_COMMAND::synccmd_extmultigate,        FAM_AREA, SRC_EXTERNAL, MODE_MULTIGATE, ACT_EDGE, 12, 0 },
	{ &TAVO_COMMAND::synccmd_softedge,            FAM_AREA, SRC_SOFTWARE, MODE_NORMAL, ACT_EDGE, 13, 0 },
	{ &TAVO_COMMAND::synccmd_softlevel,           FAM_AREA, SRC_SOFTWARE, MODE_NORMAL, ACT_LEVEL, 14, SLOT_SOFTLEVEL },
	{ &TAVO_COMMAND::synccmd_softpulse,           FAM_AREA, SRC_SOFTWARE, MODE_NORMAL, ACT_SYNCREADOUT, 15, 0 },
	{ &TAVO_COMMAND::synccmd_softstart,           FAM_AREA, SRC_SOFTWARE, MODE_START, 0, 16, 0 },
	{ &TAVO_COMMAND::synccmd_softstart_alt,       FAM_AREA, SRC_SOFTWARE, MODE_START, 0, 16, 0 },
	{ &TAVO_COMMAND::synccmd_masterpulse_edge,    FAM_AREA, SRC_MASTERPULSE, MODE_NORMAL, ACT_EDGE, 19, 0 },
	{ &TAVO_COMMAND::synccmd_masterpulse_pulse,   FAM_AREA, SRC_MASTERPULSE, MODE_NORMAL, ACT_SYNCREADOUT, 20, 0 },
	{ &TAVO_COMMAND::synccmd_tdiinternal,         FAM_TDI, SRC_INTERNAL, 0, 0, 28, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_tdiinternal2,        FAM_TDI, SRC_INTERNAL, 0, 0, 28, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_tdiinternal3,        FAM_TDI, SRC_INTERNAL, 0, 0, 28, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_tdiedge,             FAM_TDI, SRC_EXTERNAL, MODE_NORMAL, ACT_EDGE, 29, 0 },
	{ &TAVO_COMMAND::synccmd_tdilevel,            FAM_TDI, SRC_EXTERNAL, MODE_NORMAL, ACT_LEVEL, 30, 0 },
	{ &TAVO_COMMAND::synccmd_tdipulse,            FAM_TDI, SRC_EXTERNAL, MODE_NORMAL, ACT_SYNCREADOUT, 31, 0 },
	{ &TAVO_COMMAND::synccmd_tdiextstart,         FAM_TDI, SRC_EXTERNAL, MODE_START, 0, 32, 0 },
	{ &TAVO_COMMAND::synccmd_tdisoftstart,        FAM_TDI, SRC_SOFTWARE, MODE_START, 0, 33, 0 },
	{ &TAVO_COMMAND::synccmd_tdi_masterpulse_pulse, FAM_TDI, SRC_MASTERPULSE, MODE_NORMAL, ACT_SYNCREADOUT, 25, 0 },
	{ &TAVO_COMMAND::synccmd_tdi2internal,        FAM_TDIX, SRC_INTERNAL, 0, 0, 28, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_tdi2pulse,           FAM_TDIX, SRC_EXTERNAL, MODE_NORMAL, ACT_SYNCREADOUT, 31, 0 },
	{ &TAVO_COMMAND::synccmd_tdi2extstart,        FAM_TDIX, SRC_EXTERNAL, MODE_START, 0, 32, 0 },
	{ &TAVO_COMMAND::synccmd_tdi2softstart,       FAM_TDIX, SRC_SOFTWARE, MODE_START, 0, 33, 0 },
	{ &TAVO_COMMAND::synccmd_lineinternal,        FAM_LINE, SRC_INTERNAL, MODE_NORMAL, 0, 36, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_lineedge,            FAM_LINE, SRC_EXTERNAL, MODE_NORMAL, ACT_EDGE, 38, 0 },
	{ &TAVO_COMMAND::synccmd_linelevel,           FAM_LINE, SRC_EXTERNAL, MODE_NORMAL, ACT_LEVEL, 39, 0 },
	{ &TAVO_COMMAND::synccmd_linepulse,           FAM_LINE, SRC_EXTERNAL, MODE_NORMAL, ACT_SYNCREADOUT, 40, 0 },
	{ &TAVO_COMMAND::synccmd_lineinternal2,       FAM_SLIT, SRC_INTERNAL, MODE_NORMAL, 0, 36, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_linestart2,          FAM_SLIT, SRC_INTERNAL, MODE_NORMAL, 0, 36, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_lineedge2,           FAM_SLIT, SRC_EXTERNAL, MODE_NORMAL, ACT_EDGE, 38, 0 },
	{ &TAVO_COMMAND::synccmd_linelevel2,          FAM_SLIT, SRC_EXTERNAL, MODE_NORMAL, ACT_LEVEL, 39, 0 },
	{ &TAVO_COMMAND::synccmd_linepulse2,          FAM_SLIT, SRC_EXTERNAL, MODE_NORMAL, ACT_SYNCREADOUT, 40, 0 },
	{ &TAVO_COMMAND::synccmd_linepoint2,          FAM_SLIT, SRC_EXTERNAL, MODE_NORMAL, ACT_POINT, 41, 0 },
	{ &TAVO_COMMAND::synccmd_lightsheet_internal, FAM_LIGHTSHEET, SRC_INTERNAL, 0, 0, 46, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_lightsheet_extedge,  FAM_LIGHTSHEET, SRC_EXTERNAL, MODE_NORMAL, ACT_EDGE, 47, 0 },
	{ &TAVO_COMMAND::synccmd_lightsheet_extlevel, FAM_LIGHTSHEET, SRC_EXTERNAL, MODE_NORMAL, ACT_LEVEL, 48, 0 },
	{ &TAVO_COMMAND::synccmd_lightsheet_extstart, FAM_LIGHTSHEET, SRC_EXTERNAL, MODE_START, 0, 49, 0 },
	{ &TAVO_COMMAND::synccmd_lightsheet_softedge, FAM_LIGHTSHEET, SRC_SOFTWARE, MODE_NORMAL, ACT_EDGE, 50, 0 },
	{ &TAVO_COMMAND::synccmd_lightsheet_softstart, FAM_LIGHTSHEET, SRC_SOFTWARE, MODE_START, 0, 51, 0 },
	{ &TAVO_COMMAND::synccmd_lightsheet_masterpulse_edge, FAM_LIGHTSHEET, SRC_MASTERPULSE, MODE_NORMAL, ACT_EDGE, 21, 0 },
	{ &TAVO_COMMAND::synccmd_splitview_internal,  FAM_SPLITVIEW, SRC_INTERNAL, 0, 0, 54, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_splitview_extedge,   FAM_SPLITVIEW, SRC_EXTERNAL, MODE_NORMAL, ACT_EDGE, 55, 0 },
	{ &TAVO_COMMAND::synccmd_splitview_extlevel,  FAM_SPLITVIEW, SRC_EXTERNAL, MODE_NORMAL, ACT_LEVEL, 56, 0 },
	{ &TAVO_COMMAND::synccmd_splitview_extpulse,  FAM_SPLITVIEW, SRC_EXTERNAL, MODE_NORMAL, ACT_SYNCREADOUT, 57, 0 },
	{ &TAVO_COMMAND::synccmd_splitview_extstart,  FAM_SPLITVIEW, SRC_EXTERNAL, MODE_START, 0, 58, 0 },
	{ &TAVO_COMMAND::synccmd_splitview_softedge,  FAM_SPLITVIEW, SRC_SOFTWARE, MODE_NORMAL, ACT_EDGE, 59, 0 },
	{ &TAVO_COMMAND::synccmd_splitview_softstart, FAM_SPLITVIEW, SRC_SOFTWARE, MODE_START, 0, 60, 0 },
	{ &TAVO_COMMAND::synccmd_shiftroi_extburst,   FAM_SPLITVIEW, SRC_EXTERNAL, MODE_SHIFTROI, 0, 63, 0 },
	{ &TAVO_COMMAND::synccmd_shiftroi_softburst,  FAM_SPLITVIEW, SRC_SOFTWARE, MODE_SHIFTROI, 0, 64, 0 },
	{ &TAVO_COMMAND::synccmd_splitview_masterpulse_edge, FAM_SPLITVIEW, SRC_MASTERPULSE, MODE_NORMAL, ACT_EDGE, 22, 0 },
	{ &TAVO_COMMAND::synccmd_splitview_masterpulse_pulse, FAM_SPLITVIEW, SRC_MASTERPULSE, MODE_NORMAL, ACT_SYNCREADOUT, 23, 0 },
	{ &TAVO_COMMAND::synccmd_dualbeam_internal,   FAM_DUALBEAM, SRC_INTERNAL, 0, 0, 67, SLOT_INTERNAL },
	{ &TAVO_COMMAND::synccmd_dualbeam_extedge,    FAM_DUALBEAM, SRC_EXTERNAL, MODE_NORMAL, ACT_EDGE, 68, 0 },
	{ &TAVO_COMMAND::synccmd_dualbeam_extlevel,   FAM_DUALBEAM, SRC_EXTERNAL, MODE_NORMAL, ACT_LEVEL, 69, 0 },
	{ &TAVO_COMMAND::synccmd_dualbeam_extstart,   FAM_DUALBEAM, SRC_EXTERNAL, MODE_START, 0, 70, 0 },
	{ &TAVO_COMMAND::synccmd_dualbeam_softedge,   FAM_DUALBEAM, SRC_SOFTWARE, MODE_NORMAL, ACT_EDGE, 71, 0 },
	{ &TAVO_COMMAND::synccmd_dualbeam_softstart,  FAM_DUALBEAM, SRC_SOFTWARE, MODE_START, 0, 72, 0 },
	{ &TAVO_COMMAND::synccmd_dualbeam_masterpulse_edge, FAM_DUALBEAM, SRC_MASTERPULSE, MODE_NORMAL, ACT_EDGE, 24, 0 },
	{ nullptr, 0, 0, 0, 0, 0, 0 },
};
// clang-format on

/* Whether a slot belongs to the family of sensor mode m. */
bool in_family(const TRIGGERSLOTROW &row, int m, int lightsheet_dual)
{
	// A mode that is not listed belongs to no family, so its level 1 gets nothing from the table
	// rows.
	switch (m) {
	case 1:
	case 6:
	case 7:
		return row.family == FAM_AREA;
	case 8:
		// Mode 8 goes by the flag rather than the family, so of all area rows only
		// synccmd_internal counts for it.
		return (row.flags & SLOT_AREAINTERNAL) != 0;
	case 4:
		return row.family == FAM_TDI;
	case 10:
		return row.family == FAM_TDIX;
	case 3:
		return row.family == FAM_LINE;
	case 9:
		return row.family == FAM_SLIT;
	case 12:
		// With lightsheet_dual set, the dual beam rows move from mode 16 to mode 12, and mode 16
		// then has no rows at all.
		return row.family == FAM_LIGHTSHEET || (lightsheet_dual && row.family == FAM_DUALBEAM);
	case 14:
		return row.family == FAM_SPLITVIEW;
	case 16:
		return !lightsheet_dual && row.family == FAM_DUALBEAM;
	default:
		return false;
	}
}

/* The family the master-pulse additions look at: those with an edge slot,
 * and of them those with a pulse slot. */
bool family_has_masterpulse_edge(int m, int lightsheet_dual)
{
	// Mode 16 drops out under lightsheet_dual, in step with in_family(), which gives it no rows
	// then.
	return m == 1 || m == 6 || m == 7 || m == 12 || m == 14 || (m == 16 && !lightsheet_dual);
}

// Modes 12 and 16 are absent because the light sheet and dual beam rows of the table have a
// master-pulse edge entry but no pulse entry.
bool family_has_masterpulse_pulse(int m)
{
	return m == 1 || m == 6 || m == 7 || m == 14;
}

/* A mode compared for L3: anything but PIV, START and MULTIGATE is NORMAL. */
int mode_class(int mode)
{
	// Mode 0 and MODE_SHIFTROI therefore both compare equal to MODE_NORMAL.
	return mode == MODE_PIV || mode == MODE_START || mode == MODE_MULTIGATE ? mode : MODE_NORMAL;
}

// Bit n of a set stands for value n, and offers add up by OR, so repeated calls do no harm. A
// source or active of 0 adds nothing.
void add_offer(viewtavo::TRIGGEROFFER &o, int source, int mode, int active)
{
	if (source > 0)
		o.sources |= 1u << source;
	// MODE_NORMAL gets no bit; update_properties_triggersource() puts it in the mode list by
	// itself.
	if (mode == MODE_PIV || mode == MODE_START || mode == MODE_MULTIGATE || mode == MODE_SHIFTROI)
		o.modes |= 1u << mode;
	if (active > 0)
		o.actives |= 1u << active;
}

/* The values of a bit set in ascending order. */
int values_of(uint32_t bits, int *out)
{
	// out needs room for one entry per set bit, 32 at the most. Bits 0x16 give 1, 2, 4 and the
	// count 3.
	int n = 0;
	for (int v = 0; v < 32; v++)
		if (bits & (1u << v))
			out[n++] = v;
	return n;
}

} // namespace

int viewtavo::triggercombo_of_type(int type, TRIGGERCOMBO &combo)
{
	// The first match is enough, because rows with the same type carry the same combination.
	for (const TRIGGERSLOTROW *row = triggerslots; row->slot != nullptr; row++)
		if (row->type != 0 && row->type == type) {
			combo.source = row->source;
			combo.mode = row->mode;
			combo.active = row->active;
			return 1;
		}
	// An unknown type clears the combination, so a caller may ignore the result and look at source
	// being 0.
	combo = TRIGGERCOMBO{ 0, 0, 0 };
	return 0;
}

int viewtavo::get_trigger_sensormode()
{
	int m = get_sensormode();
	// From here on mode 1 reads as 12, so the offers come from the light sheet rows instead of the
	// area rows.
	if (m == 1 && (tavocmd.optflags18 & 0x04))	// "use.sensormode.area.as.progressive"
		m = 12;
	return m;
}

char viewtavo::get_esc_letter(int position) const
{
	/* The camera settings name the external and software inputs over the
	 * model's map, and TRIGGER CONNECTOR changes them. */
	if (position == 0 && tavocmd.esc_software_letter != 0)
		return tavocmd.esc_software_letter;
	// Position 0 is the software input and position 1 the external one; an override letter of 0
	// means there is none and the model's map applies.
	if (position == 1 && tavocmd.esc_external_letter != 0)
		return tavocmd.esc_external_letter;
	// A position outside the map gives 0, which switch_softtrigger_syncreadout() takes as no ESC
	// letter to send.
	if (position < 0 || position >= 8)
		return 0;
	return tavocmd.esc_letters[position];
}

// Fills c with the present combination and four sets that narrow step by step. Level 0 holds every
// combination the model has, level 1 those of the sensor mode, level 2 those that also match the
// present source, and level 3 those that also match the mode class, filled by the table only in
// sensor mode 1. The blocks after the table walk then add to these sets or replace them, so their
// order matters.
void viewtavo::get_trigger_offers(TRIGGERCOMBO &c, TRIGGEROFFER level[4])
{
	const TAVO_COMMAND &t = tavocmd;
	const int m = get_trigger_sensormode();
	const int dual = t.lightsheet_dual;
	const int sync = get_syncmode() != 0;

	/* The present combination from the camera's letters. */
	const int type = t.get_sensortriggertype();
	TRIGGERCOMBO k{ 0, 0, 0 };
	// The result can be ignored: an unknown type leaves source at 0, which takes the internal
	// branch below.
	triggercombo_of_type(type, k);
	c = TRIGGERCOMBO{ SRC_INTERNAL, 0, 0 };
	if (k.source == SRC_EXTERNAL || k.source == SRC_SOFTWARE || k.source == SRC_MASTERPULSE) {
		c = k;
	} else {
		// In these schemes the letters do not show a software source, so the property's own value
		// is asked before the source is reported as internal.
		const int scheme = t.triggerscheme;
		zelo_property *source = work_property(ZELO_IDPROP_TRIGGERSOURCE);
		if ((scheme == 3 || scheme == 5 || scheme == 13) && value_or(source, 0) == SRC_SOFTWARE)
			c.source = SRC_SOFTWARE;
		// Type 36 is the line internal combination, the one internal type that carries a mode in
		// the table.
		c.mode = type == 36 ? MODE_NORMAL : 0;
	}
	// These are the software types with MODE_NORMAL in the area, light sheet, split view and dual
	// beam rows. The letters cannot tell such a start from a plain software trigger, so what the
	// user last set for source and mode decides, and only while the sync mode is on.
	if (type == 13 || type == 14 || type == 15 || type == 50 || type == 59 || type == 71) {
		/* The grabber makes the software start. */
		zelo_property *source = work_property(ZELO_IDPROP_TRIGGERSOURCE);
		zelo_property *mode = work_property(ZELO_IDPROP_TRIGGERMODE);
		if (sync && source != nullptr && mode != nullptr && source->get_userset_lastvalue() == SRC_SOFTWARE &&
		    mode->get_userset_lastvalue() == MODE_START)
			c.mode = MODE_START;
	}

	// The sets are built by OR, so they have to start empty.
	for (int i = 0; i < 4; i++)
		level[i] = TRIGGEROFFER{ 0, 0, 0 };
	const int softlevel = regparam->enable_softwaretrigger_by_level != 0;
	for (const TRIGGERSLOTROW *row = triggerslots; row->slot != nullptr; row++) {
		// A null slot is a combination this model does not have.
		if (t.*(row->slot) == nullptr)
			continue;
		if ((row->flags & SLOT_SOFTLEVEL) && !softlevel)
			continue;
		const bool family = in_family(*row, m, dual);
		// Internal rows stop here and never reach level 2 or 3. That is why the callers fall back
		// to level 1 when the source is internal.
		if (row->flags & SLOT_INTERNAL) {
			add_offer(level[0], SRC_INTERNAL, 0, 0);
			if (family)
				add_offer(level[1], SRC_INTERNAL, 0, 0);
			continue;
		}
		add_offer(level[0], row->source, row->mode, row->active);
		if (!family)
			continue;
		add_offer(level[1], row->source, row->mode, row->active);
		// A start row is held back from level 2, and so from level 3, while the sync mode is on,
		// yet it stays in levels 0 and 1.
		if (row->source != c.source || ((row->flags & SLOT_EXTSTART) && sync))
			continue;
		add_offer(level[2], row->source, row->mode, row->active);
		// With an external edge trigger in mode 1, the external edge and level rows get this far,
		// while synccmd_extpivedge stops at level 2 because MODE_PIV is a class of its own.
		if (m == 1 && mode_class(row->mode) == mode_class(c.mode))
			add_offer(level[3], row->source, row->mode, row->active);
	}

	// With the master pulse as source, level 1 is rebuilt from the sources of the whole model,
	// without modes and with edge as the only active. The PMD block below may add to it again, so
	// it has to run afterwards.
	if (c.source == SRC_MASTERPULSE) {
		level[2] = TRIGGEROFFER{ 0, 0, 0 };
		const TRIGGEROFFER all = level[0];
		level[1] = TRIGGEROFFER{ 0, 0, 0 };
		if (all.sources & (1u << SRC_INTERNAL))
			add_offer(level[1], SRC_INTERNAL, 0, 0);
		if (all.sources & (1u << SRC_EXTERNAL))
			add_offer(level[1], SRC_EXTERNAL, 0, ACT_EDGE);
		if (all.sources & (1u << SRC_SOFTWARE))
			add_offer(level[1], SRC_SOFTWARE, 0, ACT_EDGE);
	}
	const cmd_char &pmd = t.PMD;
	const cmd_char &psc = t.PSC;
	if (pmd.is_supported()) {
		// Letter 0 matches neither 'M' nor 'I', so without PSC only the 'N' offers can be added.
		const char letter = psc.is_supported() ? psc.get_value() : 0;
		// Support of 'N' widens level 1 alone. Support of 'S' also widens level 2, and PSC decides
		// the source: 'M' gives external, 'I' gives software.
		if (family_has_masterpulse_edge(m, dual)) {
			if (pmd.is_support('N'))
				add_offer(level[1], SRC_EXTERNAL, 0, ACT_EDGE);
			if (pmd.is_support('S') && letter == 'M') {
				add_offer(level[1], SRC_EXTERNAL, 0, ACT_EDGE);
				add_offer(level[2], SRC_EXTERNAL, 0, ACT_EDGE);
			}
			if (pmd.is_support('S') && letter == 'I') {
				add_offer(level[1], SRC_SOFTWARE, 0, ACT_EDGE);
				add_offer(level[2], SRC_SOFTWARE, 0, ACT_EDGE);
			}
		}
		if (family_has_masterpulse_pulse(m)) {
			if (pmd.is_support('N'))
				add_offer(level[1], SRC_EXTERNAL, 0, ACT_SYNCREADOUT);
			if (pmd.is_support('S') && (letter == 'M' || letter == 'I')) {
				add_offer(level[1], SRC_EXTERNAL, 0, ACT_SYNCREADOUT);
				add_offer(level[2], SRC_EXTERNAL, 0, ACT_SYNCREADOUT);
			}
		}
	}
	int hbin = 1, vbin = 1;
	t.get_binning(hbin, vbin);
	// This replaces level 1 whole, including what PMD added, so it must come after those
	// additions. It applies only without vertical binning.
	if (t.triggerscheme == 8 && vbin == 1)
		level[1] = TRIGGEROFFER{ 1u << SRC_INTERNAL, 0, 0 };
	zelo_property *cmos = work_property(ZELO_IDPROP_CMOSMODE);
	if (readable(cmos) && cmos->get_value(0) == 2 && (t.ndr_mode == 0 || t.ndr_mode == 2)) {
		/* Non-destructive readout without sums: the camera runs itself. */
		level[1] = TRIGGEROFFER{ 1u << SRC_INTERNAL, 0, 0 };
		// The external start is added after level 1 was cut to internal; done earlier, it would be
		// lost from that level.
		if (t.triggerscheme == 15)
			for (int i = 1; i < 4; i++)
				add_offer(level[i], SRC_EXTERNAL, MODE_START, 0);
	}
}

// The two flags choose the work: capabilities rebuilds the lists and attributes of the three
// properties, values writes the present combination into them. With both set the capabilities go
// first, because the value part reads supports and defaults that were just built.
int viewtavo::update_properties_triggersource(const TAVO_COMMAND &cmd, int values, int capabilities)
{
	if (values == 0 && capabilities == 0)
		return 1;
	zelo_property *source = work_property(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = work_property(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = work_property(ZELO_IDPROP_TRIGGERACTIVE);
	const int m = get_trigger_sensormode();
	TRIGGERCOMBO c;
	TRIGGEROFFER level[4];
	get_trigger_offers(c, level);
	const bool area = m == 1 || m == 6 || m == 7;

	if (capabilities != 0) {
		// For these models, and while frame bundling is on, source and mode are locked when the
		// camera is busy. Active is locked on every model, further down.
		const int busylock = cmd.cameramodel == 88 || cmd.cameramodel == 78 || cmd.cameramodel == 122 ||
				     (cmd.cameramodel == 97 && cmd.IPR.is_support('I')) || is_framebundlemode_on();
		int list[32];
		if (source != nullptr) {
			source->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			source->reset_support();
			// The master pulse bit is masked out here because it is decided separately below; an
			// unmasked bit could put it in the list twice.
			int n = values_of(level[1].sources & ((1u << SRC_INTERNAL) | (1u << SRC_EXTERNAL) |
							      (1u << SRC_SOFTWARE)), list);
			const bool amd_t = cmd.AMD.is_support('T');
			// In the area modes a model whose AMD supports 'T' does not list the master pulse; in
			// the other sensor modes it does.
			if (cmd.masterpulse_supported && (!amd_t || !area))
				list[n++] = SRC_MASTERPULSE;
			source->support_modearray(list, n);
			if (busylock)
				source->set_attribute_busylocked();
			// The default source is taken from the camera only while opening; later updates leave
			// it alone. Any other triggersource number sets no default.
			if (m_opening) {
				if (cmd.triggersource == 1 || cmd.triggersource == 2)
					source->set_valuedefault(SRC_INTERNAL);
				else if (cmd.triggersource == 3)
					source->set_valuedefault(SRC_EXTERNAL);
			}
		}
		if (active != nullptr) {
			uint32_t acts = level[1].actives;
			// The narrowest level that has any active wins. In sensor mode 12 the table leaves
			// level 3 empty, so level 2 serves, and level 1 is the last resort.
			if (c.source == SRC_EXTERNAL || c.source == SRC_SOFTWARE)
				acts = level[3].actives ? level[3].actives : level[2].actives ? level[2].actives
												: level[1].actives;
			if (acts == 0 && cmd.masterpulse_supported && cmd.AMD.is_support('T'))
				acts = 1u << ACT_SYNCREADOUT;
			const int n = values_of(acts, list);
			active->reset_support();
			if (n > 0)
				active->support_modearray(list, n);
			// A single choice leaves nothing to set, so the property becomes read-only; it takes
			// two or more to be writable.
			active->set_attribute(n >= 2 ? ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE : ZPROP_ATTR_READABLE);
			active->set_attribute_busylocked();
			// In the area modes active counts only when level 3 has an entry, that is when the
			// present mode offers a choice of active at all.
			active->set_effective(n > 0 && !cmd.is_triggersource_internal() &&
					      (!area || level[3].actives != 0));
		}
		if (mode != nullptr) {
			int n = 0;
			// MODE_NORMAL is always first in the list, so the list is never empty even when no
			// level offers a mode.
			list[n++] = MODE_NORMAL;
			zelo_property *cmos = work_property(ZELO_IDPROP_CMOSMODE);
			// In these two cases the modes found in the levels are ignored and MODE_NORMAL stays
			// alone, which also makes the property read-only.
			const bool normal_only = (c.source == SRC_SOFTWARE && cmd.synccmd_tdisoftstart != nullptr) ||
						 (cmd.cameramodel == 78 && readable(cmos) && cmos->get_value(0) == 2);
			if (!normal_only) {
				// Internal rows never reach level 2, so for a source other than external or
				// software the modes have to come from level 1.
				const uint32_t modes = (c.source == SRC_EXTERNAL || c.source == SRC_SOFTWARE)
							       ? level[2].modes
							       : level[1].modes;
				for (int v : { MODE_PIV, MODE_START, MODE_MULTIGATE, MODE_SHIFTROI })
					if (modes & (1u << v))
						list[n++] = v;
			}
			mode->reset_support();
			mode->support_modearray(list, n);
			mode->set_attribute(n >= 2 ? ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE : ZPROP_ATTR_READABLE);
			if (busylock)
				mode->set_attribute_busylocked();
			// Scheme 13 goes by the source property instead of the camera's letters, since
			// get_trigger_offers() treats that scheme's software source the same way.
			if (cmd.triggerscheme == 13)
				mode->set_effective(value_or(source, 0) == SRC_SOFTWARE);
			else
				mode->set_effective(!cmd.is_triggersource_internal());
		}
		update_capabilities();
	}

	if (values != 0) {
		// While opening, the defaults replace the combination read from the letters; mode is not
		// replaced here and goes through the next step.
		if (m_opening) {
			if (readable(source))
				c.source = (int)source->get_valuedefault();
			if (readable(active))
				c.active = (int)active->get_valuedefault();
		}
		// Mode 0 means the combination names none. The present mode is kept if the list still
		// supports it, otherwise the default takes its place, so the value never stays on a mode
		// that was just removed.
		if (c.mode == 0 && mode != nullptr) {
			const double present = mode->get_value(0);
			c.mode = mode->is_support(present) ? (int)present : (int)mode->get_valuedefault();
		}
		// A 0 in the combination means nothing is known, so that property keeps its value.
		if (c.source != 0 && source != nullptr)
			update_property_value(source, 0, c.source);
		if (c.mode != 0 && mode != nullptr)
			update_property_value(mode, 0, c.mode);
		if (c.active != 0 && active != nullptr)
			update_property_value(active, 0, c.active);

		/* The grabber's interface trigger follows the source. */
		const int internal = c.source == SRC_INTERNAL;
		// This is the plain sensor mode, not the one from get_trigger_sensormode(): an area mode
		// that the offers treat as 12 still counts as 1 here.
		const int s = get_sensormode();
		// -1 leaves the grabber's interface trigger as it is, which is the outcome for external
		// and master-pulse sources.
		int kind = -1;
		if ((s == 4 || s == 10) && internal && cmd.esc_switched_tdi()) {
			kind = 2;
		} else if (s == 1 || s == 12 || s == 14 || s == 16) {
			// The order decides: internal emulation comes before the soft start, and a software
			// source is looked at last. Mode 12 takes no soft start on an internal source.
			if (internal && get_internalemulation_mode())
				kind = is_support_internalemulation_selftrigger() ? 2 : 1;
			else if (internal && cmd.softstart_on_internal() && s != 12)
				kind = 1;
			else if (c.source == SRC_SOFTWARE)
				kind = 1;
		}
		if (kind >= 0)
			set_grabber_interfacetrigger(kind);
	}
	if (capabilities != 0)
		update_triggersource_volatile();
	return 1;
}

/*
 * The small queries.
 */

int viewtavo::is_support_triggeractivepulse_on_interface()
{
	return tavocmd.is_support_triggersyncreadout_on_interface();
}

int viewtavo::is_support_triggeractivelevel_on_interface()
{
	return tavocmd.is_support_triggerlevel_on_interface();
}

void viewtavo::disable_softtrig_by_leveltrig()
{
	tavocmd.disable_softtrig_by_leveltrig();
}

void viewtavo::use_triggersyncreadout_as_softtrig(int on)
{
	switch_softtrigger_syncreadout(on);
}

// Moves the software trigger between synchronous readout (on) and level or edge (off), by sending
// the letters of the matching slot and setting two flags that tell how the grabber is to be used.
// The result is 1, or that of the interval read at the end; a refused letter is not reported.
int viewtavo::switch_softtrigger_syncreadout(int on)
{
	TAVO_COMMAND &t = tavocmd;
	const SYNCCMD *pattern = nullptr;
	int state = 0;	// 1 synchronous readout, 2 level trigger
	if (on) {
		// Type 15 is already the software synchronous readout, so pattern stays null and neither
		// letters nor flags are touched.
		if (t.get_sensortriggertype() != 15) {
			pattern = t.synccmd_softpulse;
			state = 1;
		}
	} else if (regparam->enable_softwaretrigger_by_level && t.synccmd_softlevel != nullptr) {
		pattern = t.synccmd_softlevel;
		state = 2;
	} else {
		// This slot may be null on a model without a software edge trigger; then nothing is sent
		// and the flags keep their state.
		pattern = t.synccmd_softedge;
	}
	if (pattern != nullptr) {
		const double source = value_or(work_property(ZELO_IDPROP_TRIGGERSOURCE), 0);
		// ESC names the connector of the present source; for any source other than external or
		// software the letter is 0 and ESC is left alone.
		const char esc = source == SRC_EXTERNAL ? get_esc_letter(1) : source == SRC_SOFTWARE ? get_esc_letter(0) : 0;
		/* ESC's answer does not stop the letters; a refused letter does. */
		if (esc != 0 && t.ESC.is_settable())
			_submit_char(&t.ESC, esc, 0);
		cmd_char *cmds[4] = { &t.EMD, &t.TMD, &t.AMD, nullptr };
		// The pattern stores its letters as AMD, EMD, TMD, but they are sent as EMD, TMD, AMD,
		// hence the indices 1, 2, 0. Both arrays must be changed together. A letter of 0 is
		// skipped without ending the loop.
		const char letters[3] = { pattern->letters[1], pattern->letters[2], pattern->letters[0] };
		for (int i = 0; cmds[i] != nullptr; i++)
			if (letters[i] != 0 && _submit_char(cmds[i], letters[i], 0) < 0)
				break;
		// Each flag is written in both directions, so leaving a state clears what the former one
		// had set.
		t.set_reread_trigger_interval(state == 1);
		t.set_grabber_pulse_exposure(state == 2);
	}
	// This looks at the flag, not at pattern, so the interval is read again even when the letters
	// were already in place.
	if (t.reread_trigger_interval() && m_grabber != nullptr) {
		double interval = 0;
		const int r = m_grabber->get_triggerinterval(interval);
		// On a failed read the former interval stays and the grabber's error goes back to the
		// caller.
		if (r >= 0)
			t.triggerinterval = interval;
		return r;
	}
	return 1;
}

int viewtavo::getvalue_gating_supporttrigger(int &kinds)
{
	// kinds is not written when gating supports no trigger, so the caller must check the result
	// first.
	if (tavocmd.gating_supporttrigger == 0)
		return ZELOERR_NOTSUPPORT;
	kinds = tavocmd.gating_supporttrigger;
	return 1;
}

int viewtavo::use_tdi_as_tdi_extend()
{
	if (regparam->use_tdi_as_tdi_extended == 0)
		return 0;
	zelo_property *mode = work_property(ZELO_IDPROP_SENSORMODE);
	// Mode 10 is the extended TDI mode, as in in_family(). The setting alone is not enough: the
	// sensor mode property must also offer that mode.
	return mode != nullptr && mode->is_support(10);
}
