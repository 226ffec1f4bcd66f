/*
 * The sensor-mode group's refresh: the capability pass offers the sensor
 * modes the model's trigger-mode slots fill and declares the companion
 * properties; the value pass reads the camera's letters back into SENSOR
 * MODE, READOUT UNIT and the companions.
 */
#include "viewtavo_sensormode.h"

#include <algorithm>
#include <strings.h>
#include <vector>

#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"

using tavoproperty::readable;
using tavoproperty::value_or;

namespace {

// The attribute values are whole sets handed to set_attribute, not single bits to be or-ed in. RWD
// and RD differ by 0x20000, the writable bit, and RW lacks the 0x200000 data stream bit that RWD
// has.
enum {
	ATTR_RWD = 0x230000,	// readable, writable, data stream
	ATTR_RD = 0x210000,	// readable, data stream
	ATTR_RW = 0x30000,
	ATTR_R = 0x10000,
	UNIT_FRAME = 2,
	UNIT_BUNDLEDLINE = 3,
	BUFFER_THRU = 1,
	BUFFER_SNAPSHOT = 2,
};

// A pointer to member names a slot without naming a camera, so one constant table serves whichever
// TAVO_COMMAND is tested. The slot itself is a pointer, and null means the model does not fill it.
typedef const SYNCCMD *TAVO_COMMAND::*slotmember;

/* The slot groups and the mode each offers. */
const slotmember area_slots[] = {
	&TAVO_COMMAND::synccmd_internal, &TAVO_COMMAND::synccmd_extedge, &TAVO_COMMAND::synccmd_extlevel,
	&TAVO_COMMAND::synccmd_extpulse, &TAVO_COMMAND::synccmd_extstart, &TAVO_COMMAND::synccmd_softedge,
	&TAVO_COMMAND::synccmd_cmdsoftedge, &TAVO_COMMAND::synccmd_cmdsoftlevel, &TAVO_COMMAND::synccmd_cmdsoftpulse,
};
const slotmember tdi_slots[] = {
	&TAVO_COMMAND::synccmd_tdiedge, &TAVO_COMMAND::synccmd_tdilevel, &TAVO_COMMAND::synccmd_tdipulse,
	&TAVO_COMMAND::synccmd_tdiinternal, &TAVO_COMMAND::synccmd_tdiinternal2, &TAVO_COMMAND::synccmd_tdiinternal3,
	&TAVO_COMMAND::synccmd_tdi_masterpulse_pulse,
};
// Kept apart from tdi_slots because a filled slot here offers SM_TDIEXTENDED, not SM_TDI.
const slotmember tdi2_slots[] = { &TAVO_COMMAND::synccmd_tdi2pulse, &TAVO_COMMAND::synccmd_tdi2internal };
const slotmember line_slots[] = {
	&TAVO_COMMAND::synccmd_lineedge, &TAVO_COMMAND::synccmd_linepulse, &TAVO_COMMAND::synccmd_lineinternal,
	&TAVO_COMMAND::synccmd_linelevel,
};
// A filled slot is not enough for this group: the capability pass also wants
// smode.slitline_enabled.
const slotmember slitline_slots[] = {
	&TAVO_COMMAND::synccmd_lineedge2, &TAVO_COMMAND::synccmd_linelevel2, &TAVO_COMMAND::synccmd_linepulse2,
	&TAVO_COMMAND::synccmd_lineinternal2, &TAVO_COMMAND::synccmd_linestart2,
};
const slotmember lightsheet_slots[] = {
	&TAVO_COMMAND::synccmd_lightsheet_extedge, &TAVO_COMMAND::synccmd_lightsheet_extlevel,
	&TAVO_COMMAND::synccmd_lightsheet_internal, &TAVO_COMMAND::synccmd_lightsheet_extstart,
	&TAVO_COMMAND::synccmd_lightsheet_softedge, &TAVO_COMMAND::synccmd_lightsheet_softstart,
};
const slotmember splitview_slots[] = {
	&TAVO_COMMAND::synccmd_splitview_internal, &TAVO_COMMAND::synccmd_splitview_extedge,
	&TAVO_COMMAND::synccmd_splitview_extlevel, &TAVO_COMMAND::synccmd_splitview_extpulse,
	&TAVO_COMMAND::synccmd_splitview_extstart, &TAVO_COMMAND::synccmd_splitview_softedge,
	&TAVO_COMMAND::synccmd_splitview_softstart,
};
const slotmember dualbeam_slots[] = {
	&TAVO_COMMAND::synccmd_dualbeam_internal, &TAVO_COMMAND::synccmd_dualbeam_extedge,
	&TAVO_COMMAND::synccmd_dualbeam_extlevel, &TAVO_COMMAND::synccmd_dualbeam_extstart,
	&TAVO_COMMAND::synccmd_dualbeam_softedge, &TAVO_COMMAND::synccmd_dualbeam_softstart,
};

// The table's length is deduced from the array, so a slot added to a table is tested without a
// count to keep in step. One non-null slot is enough.
template <size_t N>
bool any_slot(const TAVO_COMMAND &t, const slotmember (&slots)[N])
{
	for (slotmember s : slots)
		if (t.*s != nullptr)
			return true;
	return false;
}

// Shared by both passes: the capability pass adds SM_PARTIALAREA for these models, and the value
// pass decodes their letters by a branch of its own. A model added here changes both.
bool is_partialarea_model(int model)
{
	return model == 80 || model == 82 || model == 83 || model == 84;
}

/* The command reads that letter (readable and holding it). */
bool reads(const cmd_char &cmd, char letter)
{
	return cmd.is_readable() && cmd.get_value() == letter;
}

/* A letter through a value map; `fallback` when the map lacks it. */
double mapped(const VALUEMAP *map, char letter, double fallback)
{
	double v = fallback;
	return valuemap_lookup(map, letter, v) ? v : fallback;
}

// Rounds a non-negative v up to a multiple of step: 10 with step 4 gives 13 / 4 * 4 = 12, while 12
// stays 12. A step of 1 or less returns v as it is, which also keeps a zero step out of the
// division.
int round_up(int v, int step)
{
	return step > 1 ? (v + step - 1) / step * step : v;
}

} // namespace

// Capabilities go first, so that the value pass writes into properties whose offers are already up
// to date. With both flags zero just the READOUT DIRECTION copy below is done. The result is 1 in
// every case.
int viewtavo::update_properties_sensormode(const TAVO_COMMAND &, int values, int capabilities)
{
	if (capabilities)
		update_sensormode_capabilities();
	if (values)
		update_sensormode_values();
	/* READOUT DIRECTION shows the copy that counts in the present mode:
	 * the one the refresh gave the offers and the value (the views' form
	 * while AMD reads 'W', or 'D' of a single light sheet). */
	zelo_property *direction = work_property(ZELO_IDPROP_READOUTDIRECTION);
	// Without view copies the two passes have written the property itself, and there is nothing to
	// carry over.
	if (direction != nullptr && count_viewcopies(ZELO_IDPROP_READOUTDIRECTION) > 0) {
		const TAVO_COMMAND &t = tavocmd;
		// The same test picks the target copies in the capability pass, and the two must stay
		// alike; otherwise the property would show a copy whose offers this refresh did not set.
		// AMD 'D' takes copy 0 with lightsheet_dual and copy 1 without it.
		const bool whole = (!reads(t.AMD, 'W') && !reads(t.AMD, 'D')) || (reads(t.AMD, 'D') && t.lightsheet_dual);
		zelo_property *from = get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, whole ? 0 : 1);
		if (from != nullptr)
			direction->copy_attributes(from, 1);
	}
	return 1;
}

// Each section skips a property that work_property does not give, and leaves it untouched when the
// camera has no matching command. The conditions used here come back in update_sensormode_values,
// so a change to one usually needs the same change in the other.
void viewtavo::update_sensormode_capabilities()
{
	TAVO_COMMAND &t = tavocmd;
	const int model = t.cameramodel;
	// While this bit is set, light sheet slots offer no SM_PROGRESSIVE, and the value pass does
	// not report AMD 'L' as that mode either.
	const int area_as_progressive = (t.optflags18 & 0x04) != 0;
	const int emulation = (t.splitviewflags & SPLITVIEWFLAGS_EMULATION_ALLOWED) != 0;
	const int normal_as_split = (t.splitviewflags & SPLITVIEWFLAGS_NORMAL_AS_SPLIT) != 0;
	const bool tdi = any_slot(t, tdi_slots), tdi2 = any_slot(t, tdi2_slots), line = any_slot(t, line_slots);
	const bool slit = t.smode.slitline_enabled && any_slot(t, slitline_slots);

	/* 1-2: the offered modes. */
	std::vector<int> modes;
	// Split view slots or emulation take precedence over the area slots. With normal_as_split the
	// model offers SM_AREA alone from this group; otherwise SM_SPLITVIEW is offered, with SM_AREA
	// beside it just when AMD supports 'N'.
	if (any_slot(t, splitview_slots) || emulation) {
		if (normal_as_split) {
			modes.push_back(SM_AREA);
		} else {
			if (t.AMD.is_support('N'))
				modes.push_back(SM_AREA);
			modes.push_back(SM_SPLITVIEW);
		}
	} else if (any_slot(t, area_slots)) {
		modes.push_back(SM_AREA);
	}
	if (tdi)
		modes.push_back(SM_TDI);
	if (line)
		modes.push_back(SM_LINE);
	if (slit)
		modes.push_back(SM_SLITLINE);
	if (tdi2)
		modes.push_back(SM_TDIEXTENDED);
	// This mode has no slot table: support for the SMD letter decides it.
	if (t.SMD.is_support('M'))
		modes.push_back(SM_MULTILINE);
	if (any_slot(t, lightsheet_slots) && !area_as_progressive)
		modes.push_back(SM_PROGRESSIVE);
	// With lightsheet_dual the camera's AMD 'D' counts as SM_PROGRESSIVE in the value pass, so the
	// dual light sheet mode is not offered.
	if (any_slot(t, dualbeam_slots) && !t.lightsheet_dual)
		modes.push_back(SM_DUALLIGHTSHEET);
	zelo_property *mode = work_property(ZELO_IDPROP_SENSORMODE);
	if (is_partialarea_model(model)) {
		// Added for the model number alone, whatever the slots gave before.
		modes.push_back(SM_PARTIALAREA);
		if (mode != nullptr)
			mode->set_resendcommand();
	}
	// std::unique removes only neighbouring equal entries, so the sort has to come first. It also
	// puts the offers in ascending order.
	std::sort(modes.begin(), modes.end());
	modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
	if (mode != nullptr && !modes.empty()) {
		// A single mode leaves nothing to choose, so the property is then read-only.
		mode->set_attribute(modes.size() > 1 ? ATTR_RWD : ATTR_RD);
		mode->set_attribute_readylocked();
		mode->support_modearray(modes.data(), (int)modes.size());
		// Zero stands for no stored mode, and the default is left alone.
		if (m_storedsensormode != 0)
			mode->set_valuedefault(m_storedsensormode);
	}

	/* 3: LINE BUNDLE HEIGHT. */
	zelo_property *bundle = work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	if (bundle != nullptr && (tdi || tdi2 || line || slit)) {
		// The parameters are read as lowest height, highest height, step and default, in that
		// order. A step of zero or less becomes 1, and a zero default further down is replaced by
		// the sensor height.
		const int lo = t.linesensor_params[0], hi = t.linesensor_params[1];
		const int step = t.linesensor_params[2] > 0 ? t.linesensor_params[2] : 1;
		zelo_property *buffer = work_property(ZELO_IDPROP_DEVICEBUFFERMODE);
		// This reads the buffer mode as it stood before the refresh, since the value pass writes
		// DEVICE BUFFER MODE later.
		const bool snapshot = readable(buffer) && (int)buffer->get_value(0) == BUFFER_SNAPSHOT;
		bundle->set_attribute(ATTR_RWD);
		bundle->set_attribute_readylocked();
		int32_t svlo = 0, svhi = 0, svstep = 0;
		// In snapshot mode the height follows the range of SVW. If SVW gives no range, the line
		// sensor parameters serve as they do outside snapshot mode.
		if (snapshot && t.SVW.get_support_range(svlo, svhi, svstep))
			bundle->support_range(svlo, svhi, svstep > 0 ? svstep : 1);
		else
			bundle->support_range(lo, hi, step);
		bundle->set_effective(t.is_linedataoutmode());
		int def = t.linesensor_params[3] != 0 ? t.linesensor_params[3] : t.sensorheight;
		if (snapshot)
			def = t.SVW.get_value();
		// The default is first raised to the lowest height and then rounded up to the step. With a
		// lowest height of 4 and a step of 4, a default of 10 becomes 12 and a default of 1
		// becomes 4.
		if (def < lo)
			def = lo;
		def = round_up(def, step);
		bundle->set_valuedefault(def);
		t.smode.line_bundle_height = def;
		// Opening starts from the default. Later refreshes take the camera's SVW in snapshot mode,
		// otherwise the last height the user set; with none remembered, the present value stays.
		if (m_opening)
			bundle->set_value(def);
		else if (snapshot)
			bundle->set_value(t.SVW.get_value());
		else if (bundle->get_userset_lastvalue() > 0)
			bundle->set_value(bundle->get_userset_lastvalue());
	}

	/* 4: TDI STAGE. */
	zelo_property *stage = work_property(ZELO_IDPROP_SENSORMODETDISTAGE);
	if (stage != nullptr && (t.LVW.is_supported() || t.TSG.is_supported())) {
		// LVW wins when both commands are supported. The value pass tests them in the same order,
		// so offers and value come from the same command.
		cmd_long &cmd = t.LVW.is_supported() ? t.LVW : t.TSG;
		stage->set_attribute(ATTR_RWD);
		stage->set_attribute_readylocked();
		translate_support_values(stage, &cmd);
		stage->set_valuedefault(cmd.get_valuedefault());
		stage->set_effective(t.is_linedataoutmode());
	}

	/* 5: SHUTTER MODE. */
	zelo_property *shutter = work_property(ZELO_IDPROP_SHUTTERMODE);
	if (shutter != nullptr && (t.ASH.is_support('G') || t.ASH.is_support('R'))) {
		std::vector<int> offered;
		// Support for SMD 'D' fixes the shutter to 2, the value ASH 'R' also gives, even if ASH
		// supports 'G' too.
		if (t.SMD.is_support('D')) {
			offered.push_back(2);
		} else {
			if (t.ASH.is_support('G'))
				offered.push_back(1);
			if (t.ASH.is_support('R'))
				offered.push_back(2);
		}
		// The enclosing test guarantees at least one entry, so fewer than two means exactly one,
		// and the property becomes read-only.
		shutter->set_attribute(offered.size() < 2 ? ATTR_R : ATTR_RW);
		shutter->support_modearray(offered.data(), (int)offered.size());
		shutter->set_attribute_busylocked();
	}

	/* 6: READOUT DIRECTION. */
	zelo_property *direction = work_property(ZELO_IDPROP_READOUTDIRECTION);
	const bool areatype = t.is_sensormode_area() != 0;
	if (direction != nullptr) {
		// The direction source is chosen in this order: TRD, or TRD_list when TRD is not readable;
		// then FRD alone; then FRD together with WRD. With none of them the offers stay untouched.
		if (t.TRD.is_readable() || t.TRD_list.is_readable()) {
			const bool letters = t.TRD.is_readable();
			translate_attributes(direction, letters ? (const command *)&t.TRD : &t.TRD_list);
			// In an area mode with this flag, forward is the one direction offered and cannot be
			// changed; the value pass sets 1 under the same condition. The writable bit is removed
			// after translate_attributes so that the translation cannot bring it back.
			if (t.smode.resend_readout_direction && areatype) {
				const int forward = 1;
				direction->support_modearray(&forward, 1);
				direction->remove_attribute(ZPROP_ATTR_WRITABLE);
				direction->set_effective(1);
			} else {
				if (letters)
					translate_support_values(direction, &t.TRD, valuemap_readout_direction_char);
				else
					translate_support_values(direction, &t.TRD_list, valuemap_readout_direction_string);
				direction->set_effective(t.is_linedataoutmode());
			}
		} else if (t.FRD.is_readable() && !t.WRD.is_readable()) {
			if (!t.lightsheet_direction_on_area && reads(t.AMD, 'N')) {
				const int diverge = 5;
				direction->set_attribute(ATTR_R);
				direction->support_modearray(&diverge, 1);
				direction->set_attribute_readylocked();
			} else {
				translate_attributes(direction, &t.FRD);
				translate_support_values(direction, &t.FRD, valuemap_frame_readout_direction_char);
				direction->set_attribute_readylocked();
				direction->set_effective(reads(t.AMD, 'L'));
			}
		} else if (t.FRD.is_readable() && t.WRD.is_readable()) {
			// Zero gathers the remaining cases: AMD holding another letter, or not readable at
			// all.
			const char amd = reads(t.AMD, 'L') ? 'L' : reads(t.AMD, 'W') ? 'W' : reads(t.AMD, 'D') ? 'D' : 0;
			std::vector<int> offered;
			if (amd != 0) {
				offered = { 1, 2 };
				// A dual light sheet can also run its two halves in different directions, so WRD
				// 'C' and 'D' become the extra choices 4 and 5. The value pass maps the letters to
				// the same numbers.
				if (amd == 'D' && t.lightsheet_dual) {
					if (t.WRD.is_support('C'))
						offered.push_back(4);
					if (t.WRD.is_support('D'))
						offered.push_back(5);
				}
			} else if (t.lightsheet_direction_on_area) {
				offered = { 1, 2 };
			} else {
				offered = { 5 };
			}
			const int attr = offered.size() >= 2 ? ATTR_RW : ATTR_R;
			// False in one case only: AMD reads none of the three letters and
			// lightsheet_direction_on_area is set. Both directions are then offered, but marked as
			// having no effect in the present mode.
			const bool effective = amd != 0 || !t.lightsheet_direction_on_area;
			if (count_viewcopies(ZELO_IDPROP_READOUTDIRECTION) > 0) {
				/* The property and all four copies: the property
				 * shows one of them afterwards. */
				direction->set_attribute(attr | ZPROP_ATTR_HASVIEW);
				for (int k = 0; k < 4; k++) {
					zelo_property *copy = get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, k);
					if (copy != nullptr)
						copy->set_attribute(attr);
				}
				const bool whole = (amd != 'W' && amd != 'D') || (amd == 'D' && t.lightsheet_dual);
				// Copy 0 holds the direction of the whole sensor; copies 1 to 3 hold the views'
				// form. Offers go only to the form in use, while the attribute above went to all
				// four.
				std::vector<int> targets = whole ? std::vector<int>{ 0 } : std::vector<int>{ 1, 2, 3 };
				for (int k : targets) {
					zelo_property *copy = get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, k);
					if (copy == nullptr)
						continue;
					copy->support_modearray(offered.data(), (int)offered.size());
					copy->set_effective(effective);
				}
			} else {
				direction->set_attribute(attr);
				direction->support_modearray(offered.data(), (int)offered.size());
				direction->set_effective(effective);
			}
		}
		// Opening drops any remembered user choice in favour of 1, forward.
		if (m_opening)
			direction->set_userset_lastvalue(1, 1);
	}

	/* 7: CCD MODE, EM CCD CALIBRATION MODE, CMOS MODE. */
	zelo_property *ccd = work_property(ZELO_IDPROP_CCDMODE);
	if (ccd != nullptr && t.ASL.is_readable()) {
		translate_attributes(ccd, &t.ASL);
		ccd->set_attribute_busylocked();
		translate_support_values(ccd, &t.ASL, valuemap_ccdmode);
	}
	zelo_property *emc = work_property(ZELO_IDPROP_EMCCDCALIBRATIONMODE);
	if (emc != nullptr && t.EMC.is_readable()) {
		translate_attributes(emc, &t.EMC);
		translate_support_values(emc, &t.EMC, valuemap_general_mode);
	}
	zelo_property *cmos = work_property(ZELO_IDPROP_CMOSMODE);
	if (cmos != nullptr && t.SMD.is_support('D')) {
		translate_attributes(cmos, &t.SMD);
		cmos->set_attribute_busylocked();
		translate_support_values(cmos, &t.SMD, valuemap_cmosmode);
	}

	/* 8-9: the device buffer. */
	zelo_property *buffermode = work_property(ZELO_IDPROP_DEVICEBUFFERMODE);
	if (buffermode != nullptr && t.ACT.is_support('M')) {
		const bool tdimode = reads(t.AMD, 'T');
		const int offered[2] = { BUFFER_THRU, BUFFER_SNAPSHOT };
		// Snapshot is a choice only while AMD reads 'T'. In other modes the count of 1 cuts the
		// array after BUFFER_THRU, and the property loses its writable bit.
		buffermode->set_attribute(tdimode ? ATTR_RWD : ATTR_RD);
		buffermode->support_modearray(offered, tdimode ? 2 : 1);
		buffermode->set_attribute_busylocked();
	}
	zelo_property *frames = work_property(ZELO_IDPROP_DEVICEBUFFERFRAMECOUNT);
	// The offers are translated once, at opening; the value pass still reads the count on each
	// call.
	if (frames != nullptr && t.CPN.is_readable() && m_opening) {
		translate_attributes(frames, &t.CPN);
		frames->set_attribute_busylocked();
		translate_support_values(frames, &t.CPN);
	}
}

// Where a letter is missing from its map, most sections pass the property's present value as the
// fallback, so an unknown letter changes nothing. SENSOR MODE and READOUT UNIT are decided last,
// from the AMD, SMD and TMD letters together with the model.
void viewtavo::update_sensormode_values()
{
	TAVO_COMMAND &t = tavocmd;
	const int model = t.cameramodel;

	/* 1: SHUTTER MODE. */
	zelo_property *shutter = work_property(ZELO_IDPROP_SHUTTERMODE);
	if (shutter != nullptr && (t.ASH.is_support('G') || t.ASH.is_support('R')))
		shutter->set_value(reads(t.SMD, 'D') ? 2 : mapped(valuemap_shutter_mode, t.ASH.get_value(),
								    shutter->get_value(0)));

	/* 2: READOUT DIRECTION. */
	zelo_property *direction = work_property(ZELO_IDPROP_READOUTDIRECTION);
	if (direction != nullptr) {
		// This has to precede the TRD branches: with the flag set, the area modes show forward
		// whatever the camera's command holds.
		if (t.smode.resend_readout_direction && t.is_sensormode_area() &&
		    (t.TRD.is_readable() || t.TRD_list.is_readable())) {
			direction->set_value(1);
		} else if (t.TRD.is_readable()) {
			char letter = t.TRD.get_value();
			// Lower-case letters are folded, so 'f' and 'F' find the same row of the map.
			if (letter >= 'a' && letter <= 'z')
				letter = (char)(letter - 'a' + 'A');
			direction->set_value(mapped(valuemap_readout_direction_char, letter, direction->get_value(0)));
		} else if (t.TRD_list.is_readable()) {
			const char *text = t.TRD_list.get_text();
			// The table ends at a row with a null code. The comparison ignores case, and a text
			// that matches no row leaves the property as it was.
			for (const VALUEMAP_STRING *row = valuemap_readout_direction_string; row->code != nullptr; row++)
				if (text != nullptr && strcasecmp(text, row->code) == 0)
					direction->set_value(row->value);
		} else if (t.FRD.is_readable() && t.WRD.is_readable() &&
			   count_viewcopies(ZELO_IDPROP_READOUTDIRECTION) > 0) {
			zelo_property *c0 = get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, 0);
			zelo_property *c1 = get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, 1);
			zelo_property *c2 = get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, 2);
			zelo_property *c3 = get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, 3);
			const char wrd = t.WRD.get_value();
			if (reads(t.AMD, 'L')) {
				if (c0 != nullptr)
					c0->set_value(mapped(valuemap_frame_readout_direction_char, t.FRD.get_value(), 1));
			} else if (reads(t.AMD, 'D') && t.lightsheet_dual) {
				if (c0 != nullptr)
					c0->set_value(wrd == 'C' ? 4 : wrd == 'D' ? 5 : wrd == 'B' ? 2 : 1);
			} else if (reads(t.AMD, 'W') || reads(t.AMD, 'D')) {
				// WRD holds both views' directions in one letter. 'C' gives view values 1 and 2:
				// copy 2 gets 1, copy 3 gets 2, and copy 1 shows the first one with the
				// view-independent mark set. 'F' gives 1 and 1, and the mark is cleared.
				int v1 = 0, v2 = 0;
				switch (wrd) {
				case 'F': v1 = 1, v2 = 1; break;
				case 'B': v1 = 2, v2 = 2; break;
				case 'C': v1 = 1, v2 = 2; break;
				case 'D': v1 = 2, v2 = 1; break;
				default: break;
				}
				if (c2 != nullptr)
					c2->set_value(v1);
				if (c3 != nullptr)
					c3->set_value(v2);
				if (c1 != nullptr) {
					c1->set_value(v1);
					c1->set_multiprop_viewindependent(v1 != v2);
				}
			} else if (c0 != nullptr) {
				c0->set_value(1);
			}
		} else if (t.FRD.is_readable()) {
			direction->set_value(mapped(valuemap_frame_readout_direction_char, t.FRD.get_value(),
						    direction->get_value(0)));
		}
	}

	/* 3: CCD MODE, EM CCD CALIBRATION MODE, CMOS MODE. */
	zelo_property *ccd = work_property(ZELO_IDPROP_CCDMODE);
	if (ccd != nullptr && t.ASL.is_readable())
		ccd->set_value(mapped(valuemap_ccdmode, t.ASL.get_value(), ccd->get_value(0)));
	zelo_property *emc = work_property(ZELO_IDPROP_EMCCDCALIBRATIONMODE);
	if (emc != nullptr && t.EMC.is_readable())
		emc->set_value(mapped(valuemap_general_mode, t.EMC.get_value(), emc->get_value(0)));
	zelo_property *cmos = work_property(ZELO_IDPROP_CMOSMODE);
	if (cmos != nullptr && t.SMD.is_support('D'))
		cmos->set_value(mapped(valuemap_cmosmode, t.SMD.get_value(), cmos->get_value(0)));

	/* 4: DEVICE BUFFER MODE. */
	zelo_property *buffermode = work_property(ZELO_IDPROP_DEVICEBUFFERMODE);
	if (buffermode != nullptr && t.ACT.is_support('M')) {
		// Opening starts in BUFFER_THRU and remembers that as the user's choice. Later the
		// remembered choice returns only while AMD reads 'T', because the other modes offer
		// nothing but BUFFER_THRU; it is kept meanwhile, so going back to 'T' restores it.
		if (m_opening) {
			buffermode->set_value(BUFFER_THRU);
			buffermode->set_userset_lastvalue(BUFFER_THRU, 1);
		} else {
			const double last = buffermode->get_userset_lastvalue();
			buffermode->set_value(reads(t.AMD, 'T') && last > 0 ? last : (double)BUFFER_THRU);
		}
	}

	/* 5: TDI STAGE, DEVICE BUFFER FRAME COUNT. */
	zelo_property *stage = work_property(ZELO_IDPROP_SENSORMODETDISTAGE);
	if (stage != nullptr) {
		// The LVW value is taken only at opening, so a later refresh leaves the stage as set. TSG
		// is read back on each call, along with its default.
		if (t.LVW.is_supported()) {
			if (m_opening)
				stage->set_value(t.LVW.get_value());
		} else if (t.TSG.is_supported()) {
			stage->set_value(t.TSG.get_value());
			stage->set_valuedefault(t.TSG.get_valuedefault());
		}
	}
	zelo_property *frames = work_property(ZELO_IDPROP_DEVICEBUFFERFRAMECOUNT);
	if (frames != nullptr && t.CPN.is_readable())
		frames->set_value(t.CPN.get_value());

	/* 6: SENSOR MODE and READOUT UNIT from the letters. */
	int mode = SM_AREA, unit = UNIT_FRAME;
	const bool partial = is_partialarea_model(model);
	if (partial && reads(t.AMD, 'N') && reads(t.SMD, 'A')) {
		mode = SM_PARTIALAREA;
	} else if (partial && reads(t.AMD, 'N')) {
		mode = SM_AREA;
	} else if (partial) {
		// A partial area model whose AMD is not 'N' is in a line-type mode, and TMD 'B' tells
		// SM_LINE from SM_TDI.
		mode = reads(t.TMD, 'B') ? SM_LINE : SM_TDI;
		unit = UNIT_BUNDLEDLINE;
	} else if (model == 90 && reads(t.SMD, 'B')) {
		mode = t.smode.slitline_enabled ? (int)SM_SLITLINE : 2;	// 2 SLIT
		unit = UNIT_BUNDLEDLINE;
	} else if (model == 89 && reads(t.SMD, 'B')) {
		mode = SM_LINE, unit = UNIT_BUNDLEDLINE;
	} else if (model == 89 || model == 90) {
		mode = SM_AREA;
	} else if (reads(t.AMD, 'L') && !(t.optflags18 & 0x04)) {
		mode = SM_PROGRESSIVE;
	} else if (reads(t.AMD, 'T')) {
		mode = SM_TDI, unit = UNIT_BUNDLEDLINE;
	} else if (reads(t.AMD, 'X')) {
		mode = SM_TDIEXTENDED, unit = UNIT_BUNDLEDLINE;
	} else if (reads(t.AMD, 'W') || (!reads(t.AMD, 'D') && !reads(t.SMD, 'M') && t.is_splitview_emulation_on())) {
		mode = SM_SPLITVIEW;
	} else if (reads(t.AMD, 'D')) {
		mode = t.lightsheet_dual ? SM_PROGRESSIVE : SM_DUALLIGHTSHEET;
	} else if (reads(t.SMD, 'M')) {
		mode = SM_MULTILINE;
	}
	zelo_property *sensormode = work_property(ZELO_IDPROP_SENSORMODE);
	if (sensormode != nullptr)
		update_property_value(sensormode, 0, mode);
	zelo_property *readoutunit = work_property(ZELO_IDPROP_READOUTUNIT);
	if (readoutunit != nullptr)
		update_property_value(readoutunit, 0, unit);
	zelo_property *bundle = work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	// Remembering the opening height lets later capability passes find a last value above zero and
	// put it back.
	if (m_opening && bundle != nullptr)
		bundle->set_userset_lastvalue(bundle->get_value(0), 1);
}
