/*
 * The readout-area refresh's window part: the sub-array properties'
 * attributes, ranges and defaults from the camera's window commands and
 * the grabber's unit, the partial-area and slit-height properties, the
 * shifted ROI's modes and values, the window the camera reads out at open,
 * and the window handed back to the sub-array setters when it changed.
 */
#include "viewtavo.h"

#include <algorithm>

#include "property.h"
#include "tavoproperty.h"

using namespace tavoproperty;

namespace {

// ATTR_ values are whole attribute words handed to set_attribute(), while ATTR2_AUTOROUNDING
// belongs to the second word, set by set_attribute2(). ATTR_FIXED is ATTR_CHOOSABLE without bit
// 0x20000.
enum : int {
	ATTR_READONLY = 0x10000,
	ATTR_FIXED = 0x210000,
	ATTR_CHOOSABLE = 0x230000,
	ATTR2_AUTOROUNDING = 0x800000,
	SUBARRAY_OFF = 1,
	SUBARRAY_ON = 2,
	TRIGGERSOURCE_EXTERNAL = 2,
	TRIGGERACTIVE_POINT = 4,
};

void effective(zelo_property *p, bool on)
{
	if (p != nullptr)
		p->set_effective(on ? 1 : 0);
}

// With a step of 4, 13 becomes 12; a step of zero or less returns the value unchanged, which also
// keeps the division from a zero divisor.
int round_down_to(int v, int step)
{
	return step > 0 ? v / step * step : v;
}

// With a step of 4, 13 becomes 16 and 16 stays 16, since (16 + 3) / 4 * 4 is 16.
int round_up_to(int v, int step)
{
	return step > 0 ? (v + step - 1) / step * step : v;
}

// The outputs are zeroed before the query, so a caller that ignores a false result finds zeros
// where the query wrote nothing.
bool range_of(const cmd_long &cmd, int32_t &min, int32_t &max, int32_t &step)
{
	min = max = step = 0;
	return cmd.get_support_range(min, max, step) != 0;
}

/* SHIFTROI MODE's values for SRM's letter groups. */
const struct {
	// One supported letter of the group is enough to offer the mode. The switch in
	// update_shiftroi_values() maps the same letters back, so a change here needs the same change
	// there.
	const char *letters;
	int mode;
} shiftroi_modes[] = {
	{ "FN", 1 },
	{ "OV", 2 },
	{ "H", 3 },
	{ "B", 4 },
	{ nullptr, 0 },
};

} // namespace

// Copies alone do not make a window per view: either the normal-as-split flag or the one-camera
// multi-view mode must hold as well.
bool viewtavo::is_window_pair_perview(int id)
{
	return count_viewcopies(id) > 0 &&
	       ((tavocmd.splitviewflags & SPLITVIEWFLAGS_NORMAL_AS_SPLIT) != 0 || is_onecamera_multiview_mode());
}

// Fills up to three targets and leaves unused slots null, so callers must test each one. In the
// per-view form copy 1 comes first, and copies 2 and 3 join it only when the low byte of copy 1's
// view information is above 1.
void viewtavo::window_pair_targets(int id, zelo_property *out[3])
{
	out[0] = out[1] = out[2] = nullptr;
	if (!is_window_pair_perview(id)) {
		/* The single-view form: the property, whose attributes the end of
		 * the refresh hands to copies 0 and 1. */
		out[0] = work_property(id);
		return;
	}
	out[0] = get_viewcopy(id, 1);
	if (out[0] != nullptr && (out[0]->get_multiprop_viewinfo() & 0xFF) > 1) {
		out[1] = get_viewcopy(id, 2);
		out[2] = get_viewcopy(id, 3);
	}
}

namespace {

const int window_ids[] = { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
			   ZELO_IDPROP_SUBARRAYVSIZE };

} // namespace

// Does nothing after open, so later refreshes change ranges and the writable bit without resetting
// these attributes.
void viewtavo::declare_readoutwindow()
{
	TAVO_COMMAND &t = tavocmd;
	const int *window = window_ids;
	/* Declared once at open: the window writable and data-stream, its
	 * sizes rounding themselves where the model does so. */
	if (m_opening) {
		for (int i = 0; i < 4; i++) {
			const int id = window[i];
			const bool size = id == ZELO_IDPROP_SUBARRAYHSIZE || id == ZELO_IDPROP_SUBARRAYVSIZE;
			const int copies = count_viewcopies(id);
			// Index -1 stands for the property itself, and 0 upwards for its view copies, so both
			// get the same declaration.
			for (int c = -1; c < copies; c++) {
				zelo_property *p = c < 0 ? work_property(id) : get_viewcopy(id, c);
				if (p == nullptr)
					continue;
				// set_attribute() is given a complete word, so this bit has to be carried over by
				// hand: a copy with 0x8000 set is given 0x238000.
				const uint32_t view = p->get_attribute() & 0x8000;	// a copy's view information
				p->set_attribute((int)(ATTR_CHOOSABLE | view));
				p->set_attribute_readylocked();
				if (size && t.subarray_autorounding)
					p->set_attribute2(ATTR2_AUTOROUNDING, 0);
			}
		}
		zelo_property *mode = work_property(ZELO_IDPROP_SUBARRAYMODE);
		if (mode != nullptr) {
			mode->set_attribute(ATTR_CHOOSABLE);
			mode->set_attribute_readylocked();
		}
	}
}

// In tap mode the whole range and default block is skipped, the vertical pair included, but the
// writable state, the binning rule and the model-specific properties are still brought up to date.
void viewtavo::update_readoutwindow_capabilities(bool tapmode)
{
	TAVO_COMMAND &t = tavocmd;

	/* Ranges and defaults from the grabber's unit (the tap mode set its
	 * horizontal pair already). */
	GRABAREAUNIT unit{};
	int bh = 0, bv = 0;
	// A negative result leaves the ranges and defaults of the earlier refresh in place.
	if (!tapmode && get_subarray_areaunit(unit, bh, bv) >= 0) {
		const bool onecamera = is_onecamera_multiview_mode() != 0;
		// With AMD at 'L' the SDH and SDV defaults are passed over in most of the choices below,
		// and the positions come from SHO and SVO even where SDH and SDV exist.
		const bool lpair = t.AMD.is_same('L');
		double hpos = 0;
		if (t.SHO.is_readable() && (!t.SDH.is_supported() || lpair))
			hpos = t.SHO.get_valuedefault();
		// The SHW default is taken only when it lies on the grabber's step. With a step of 4, 2048
		// is kept, but 2050 leaves a remainder of 2 and gives way to the grabber's largest size.
		// The step is tested first because a zero step would make the remainder undefined.
		double hsize = 0;
		if (t.SDH.is_supported() && !lpair)
			hsize = t.SDH.get_valuedefault(2);
		else if (!t.SHW.is_readable())
			hsize = std::min<int>(unit.hsize_max, t.sensorwidth);
		else if (unit.hsize_step > 0 && t.SHW.get_valuedefault() % unit.hsize_step == 0)
			hsize = t.SHW.get_valuedefault();
		else
			hsize = unit.hsize_max;
		double vpos = 0;
		if (t.SVO.is_readable() && (!t.SDV.is_supported() || lpair))
			vpos = t.SVO.get_valuedefault();
		// The first match wins: SDV for one-camera multi-view with a channel count of 0, then the
		// current LVW value, then the sensor height when SVW cannot be read. The SVW default
		// counts only under overclock; otherwise the grabber's largest size is used.
		double vsize = 0;
		if (onecamera && t.SDV.is_readable() && t.channel_count == 0)
			vsize = t.SDV.get_valuedefault(2);
		else if (t.LVW.is_supported())
			vsize = t.LVW.get_value();
		else if (!t.SVW.is_readable())
			vsize = t.get_sensor_height();
		else if (is_use_overclock())
			vsize = t.SVW.get_valuedefault();
		else
			vsize = unit.vsize_max;

		const struct {
			int id;
			int32_t min, max, step;
			double valuedefault;
		} rows[] = {
			{ ZELO_IDPROP_SUBARRAYHPOS, unit.hpos_min, unit.hpos_max, unit.hpos_step, hpos },
			{ ZELO_IDPROP_SUBARRAYHSIZE, unit.hsize_min, unit.hsize_max, unit.hsize_step, hsize },
			{ ZELO_IDPROP_SUBARRAYVPOS, unit.vpos_min, unit.vpos_max, unit.vpos_step, vpos },
			{ ZELO_IDPROP_SUBARRAYVSIZE, unit.vsize_min, unit.vsize_max, unit.vsize_step, vsize },
		};
		// Each row goes to every target of its property, so in the per-view form the copies share
		// one range and one default.
		for (const auto &r : rows) {
			zelo_property *targets[3];
			window_pair_targets(r.id, targets);
			for (zelo_property *p : targets) {
				if (p == nullptr)
					continue;
				p->support_longrange(r.min, r.max, r.step);
				set_property_defaultvalue(p, r.valuedefault);
			}
		}
	}

	/* The window writable only while the sub-array is off. */
	if (t.subarray_writable_while_off) {
		// At open the state comes from subarray_always_on(), the same test by which
		// update_readoutwindow_values() sets the mode property; later refreshes read that
		// property, and a missing one counts as off.
		const bool on = m_opening ? t.subarray_always_on() != 0
					  : value_or(work_property(ZELO_IDPROP_SUBARRAYMODE), SUBARRAY_OFF) == SUBARRAY_ON;
		for (int id : window_ids) {
			zelo_property *p = work_property(id);
			if (p == nullptr || count_viewcopies(id) > 0)
				continue;
			if (on)
				p->remove_attribute(ZPROP_ATTR_WRITABLE);
			else
				p->add_attribute(ZPROP_ATTR_WRITABLE);
		}
	}

	/* Sizes off the largest binning's grid stay as written. */
	zelo_property *binning = work_property(ZELO_IDPROP_BINNING);
	// Only the largest binning is tested. With a binning of 4, a maximum of 2048 divides evenly
	// and changes nothing, while 2050 leaves 2 and turns clipping off for that size.
	if (writable(binning)) {
		const int b = (int)binning->get_valuemax();
		for (int id : { ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVSIZE }) {
			zelo_property *p = work_property(id);
			if (p != nullptr && b > 0 && (int)p->get_valuemax() % b != 0)
				p->set_value_notclipped();
		}
	}

	/* The partial-area models' one area, the slit models' height. */
	const int model = t.cameramodel;
	// The same four models are tested again in update_readoutwindow_values(), which fills in the
	// values at open; keep both lists alike.
	if (model == 80 || model == 82 || model == 83 || model == 84) {
		zelo_property *number = work_property(ZELO_IDPROP_NUMBEROFPARTIALAREA);
		if (number != nullptr) {
			number->set_attribute(ATTR_READONLY);
			number->support_longrange(1, 1, 1);
		}
		const struct {
			int id;
			const cmd_long *cmd;
		} rows[] = { { ZELO_IDPROP_PARTIALAREAVPOS, &t.SVO }, { ZELO_IDPROP_PARTIALAREAVSIZE, &t.SVW } };
		for (const auto &r : rows) {
			zelo_property *p = work_property(r.id);
			int32_t min = 0, max = 0, step = 0;
			if (p == nullptr)
				continue;
			p->set_attribute(ATTR_CHOOSABLE);
			p->set_attribute_readylocked();
			// When the command reports no range, the property keeps the range it had, though its
			// attributes are already set.
			if (range_of(*r.cmd, min, max, step))
				p->support_longrange(min, max, step);
		}
	} else if (model == 89 || model == 90) {
		zelo_property *slit = work_property(ZELO_IDPROP_SENSORMODESLITHEIGHT);
		int32_t min = 0, max = 0, step = 0;
		if (slit != nullptr) {
			slit->set_attribute(ATTR_CHOOSABLE);
			slit->set_attribute_readylocked();
			if (range_of(t.SVB, min, max, step))
				slit->support_longrange(min, max, step);
		}
	}
}

void viewtavo::update_shiftroi_capabilities()
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *mode = work_property(ZELO_IDPROP_SHIFTROIMODE);
	if (t.SRM.is_readable() && mode != nullptr) {
		/* Every letter group the camera offers is a mode. */
		std::vector<int> list;
		// The inner break adds a mode once even if several of its letters are supported: a camera
		// with 'O', 'V' and 'H' gives the list 2, 3.
		for (int i = 0; shiftroi_modes[i].letters != nullptr; i++) {
			for (const char *c = shiftroi_modes[i].letters; *c != '\0'; c++) {
				if (t.SRM.is_support(*c)) {
					list.push_back(shiftroi_modes[i].mode);
					break;
				}
			}
		}
		mode->reset_support();
		// A single mode leaves nothing to choose, so the property gets the word without bit
		// 0x20000.
		mode->set_attribute(list.size() == 1 ? ATTR_FIXED : ATTR_CHOOSABLE);
		mode->set_attribute_readylocked();
		mode->support_modearray(list.data(), (int)list.size());
	}
	const struct {
		int id;
		const cmd_long *cmd;
		bool busylocked;
	} rows[] = {
		{ ZELO_IDPROP_SHIFTROIVFRAMENUMBER, &t.SRN, false },
		{ ZELO_IDPROP_SHIFTROIVSHIFTVALUE, &t.SRS, false },
		{ ZELO_IDPROP_SHIFTROIVSHIFTTIMES, &t.SRT, true },
	};
	// An unsupported command leaves its property untouched here; the loop below then judges it by
	// whether it is readable.
	for (const auto &r : rows) {
		zelo_property *p = work_property(r.id);
		if (p == nullptr || !r.cmd->is_supported())
			continue;
		translate_attributes(p, r.cmd);
		translate_support_values(p, r.cmd);
		if (r.busylocked)
			p->set_attribute_busylocked();
		else
			p->set_attribute_readylocked();
	}
	// This has to follow the attribute changes above, because readability is what decides whether
	// each property is effective. The direction property is only judged here, as this method
	// declares nothing else for it.
	for (int id : { ZELO_IDPROP_SHIFTROIMODE, ZELO_IDPROP_SHIFTROIVFRAMENUMBER, ZELO_IDPROP_SHIFTROIVSHIFTVALUE,
			ZELO_IDPROP_SHIFTROIVDIRECTION, ZELO_IDPROP_SHIFTROIVSHIFTTIMES })
		effective(work_property(id), readable(work_property(id)));
	update_properties_subarray_effective();
}

void viewtavo::update_shiftroi_values()
{
	TAVO_COMMAND &t = tavocmd;
	if (t.SRM.is_supported()) {
		// Mode 1 covers 'F', 'N' and any letter without a case below.
		int mode = 1;
		switch (t.SRM.get_value()) {
		case 'B':
			mode = 4;
			break;
		case 'H':
			mode = 3;
			break;
		case 'O':
		case 'V':
			mode = 2;
			break;
		default:
			break;
		}
		show(work_property(ZELO_IDPROP_SHIFTROIMODE), mode);
	}
	const struct {
		int id;
		const cmd_long *cmd;
	} rows[] = {
		{ ZELO_IDPROP_SHIFTROIVFRAMENUMBER, &t.SRN },
		{ ZELO_IDPROP_SHIFTROIVSHIFTVALUE, &t.SRS },
		{ ZELO_IDPROP_SHIFTROIVSHIFTTIMES, &t.SRT },
	};
	for (const auto &r : rows)
		if (r.cmd->is_supported())
			show(work_property(r.id), r.cmd->get_value());
}

// The first half runs only at open and takes the window from the camera; the second half runs on
// every refresh, rounds the horizontal pair where needed and passes on windows that differ from
// m_handedwindow. The open values must be in place before that comparison.
void viewtavo::update_readoutwindow_values()
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *hpos = work_property(ZELO_IDPROP_SUBARRAYHPOS);
	zelo_property *hsize = work_property(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vpos = work_property(ZELO_IDPROP_SUBARRAYVPOS);
	zelo_property *vsize = work_property(ZELO_IDPROP_SUBARRAYVSIZE);

	if (m_opening) {
		/* The sub-array's state at open, and the window the camera reads. */
		zelo_property *mode = work_property(ZELO_IDPROP_SUBARRAYMODE);
		const bool line = t.is_linedataoutmode() != 0;
		if (t.subarray_always_on()) {
			if (mode != nullptr) {
				mode->set_value(SUBARRAY_ON, 0, 1);
				mode->set_userset_lastvalue(SUBARRAY_ON, 1);
			}
			/* As the effective-window rule: an external POINT trigger
			 * leaves the horizontal pair idle outside line output. */
			const bool point =
				value_or(work_property(ZELO_IDPROP_TRIGGERSOURCE), 0) == TRIGGERSOURCE_EXTERNAL &&
				value_or(work_property(ZELO_IDPROP_TRIGGERACTIVE), 0) == TRIGGERACTIVE_POINT;
			// Line output keeps the horizontal pair effective and idles the vertical one. Without
			// line output, an external POINT trigger does the reverse, and any other trigger
			// leaves all four effective.
			effective(hpos, line || !point);
			effective(hsize, line || !point);
			effective(vpos, !line);
			effective(vsize, !line);
		} else if (mode != nullptr) {
			mode->set_value(SUBARRAY_OFF, 0, 1);
			mode->set_userset_lastvalue(SUBARRAY_OFF, 1);
		}

		CAMERAADDRESS a{};
		// The shown sizes leave out the invalid part: a width of 2064 with an invalid offset of 16
		// shows as 2048.
		if (t.get_output_cameraaddress(a)) {
			show(hpos, a.hoffset);
			show(vpos, a.voffset);
			show(hsize, a.width - t.get_horz_invalidoffset(0, a.width));
			show(vsize, a.height - t.get_vert_invalidoffset(0, a.height));
			// The packed rounding below starts from the last user-set values, so the horizontal
			// pair needs them filled in before any user has set one.
			for (zelo_property *p : { hpos, hsize })
				if (p != nullptr)
					p->set_userset_lastvalue(p->get_value(0), 1);
		}
		const int model = t.cameramodel;
		if (model == 80 || model == 82 || model == 83 || model == 84) {
			show(vsize, t.readoutarea_value);
			show(work_property(ZELO_IDPROP_NUMBEROFPARTIALAREA), 1);
			show(work_property(ZELO_IDPROP_PARTIALAREAVPOS), t.SVO.get_value());
			show(work_property(ZELO_IDPROP_PARTIALAREAVSIZE), t.SVW.get_value());
		} else if (model == 90) {
			show(work_property(ZELO_IDPROP_SENSORMODESLITHEIGHT), t.SVB.get_value());
		}
		// These values are written last and so replace those from the output address and the
		// partial-area models wherever the command is readable.
		if (t.subarray_follows_commands) {
			const struct {
				zelo_property *p;
				const cmd_long *cmd;
			} rows[] = { { vpos, &t.SVO }, { vsize, &t.SVW }, { hpos, &t.SHO }, { hsize, &t.SHW } };
			for (const auto &r : rows)
				if (r.cmd->is_readable())
					show(r.p, r.cmd->get_value());
		}
	}

	/* Packed 12-bit lines: the horizontal window on the packed steps. */
	const bool hsplit = is_window_pair_perview(ZELO_IDPROP_SUBARRAYHPOS);
	const bool vsplit = is_window_pair_perview(ZELO_IDPROP_SUBARRAYVPOS);
	bool rounded[2] = { false, false };
	// With a step of 4, a position of 10 becomes 8 and a size of 30 becomes 32. Starting from the
	// user's last values, not the current ones, keeps roundings from building up when the step
	// changes between refreshes.
	if (is_support_pixeltype_packedmono12() && !hsplit && readable(hpos) && readable(hsize)) {
		const double before[2] = { hpos->get_value(0), hsize->get_value(0) };
		show(hpos, round_down_to((int)hpos->get_userset_lastvalue(), (int)hpos->get_valuestep()));
		show(hsize, round_up_to((int)hsize->get_userset_lastvalue(), (int)hsize->get_valuestep()));
		rounded[0] = before[0] != hpos->get_value(0) || before[1] != hsize->get_value(0);
	}

	/* The window goes to the sub-array setters when it changed since it
	 * was last handed to them (or found at open), so that a refresh does
	 * not send an unchanged window again. */
	auto copyvalue = [&](int id, int copy, zelo_property *fallback) {
		zelo_property *p = get_viewcopy(id, copy);
		return (int)value_or(p != nullptr ? p : fallback, 0);
	};
	// The index selects the entry in both m_handedwindow and rounded, with 0 horizontal and 1
	// vertical. The vertical pair is handled first.
	struct {
		bool split;
		int id_pos;
		zelo_property *pos, *size;
		int index;
	} pairs[] = { { vsplit, ZELO_IDPROP_SUBARRAYVPOS, vpos, vsize, 1 },
		      { hsplit, ZELO_IDPROP_SUBARRAYHPOS, hpos, hsize, 0 } };
	for (auto &pair : pairs) {
		if (!readable(pair.pos) || !readable(pair.size))
			continue;
		const int size = (int)pair.size->get_value(0);
		// An unsplit pair repeats its position as the second one, so the same three-value
		// comparison serves both forms. A missing copy falls back to the shared property.
		const int first = pair.split ? copyvalue(pair.id_pos, 2, pair.pos) : (int)pair.pos->get_value(0);
		const int second = pair.split ? copyvalue(pair.id_pos, 3, pair.pos) : first;
		int32_t *handed = m_handedwindow[pair.index];
		// A horizontal pair changed by the packed rounding no longer matches the camera, so it
		// goes on to the comparison and may be sent even at open. rounded[1] is never set, so the
		// vertical pair is only recorded then.
		if (m_opening && !rounded[pair.index]) {
			/* What the camera holds now needs no second sending. */
			handed[0] = first;
			handed[1] = size;
			handed[2] = second;
			continue;
		}
		if (handed[0] == first && handed[1] == size && handed[2] == second)
			continue;
		/* A window the camera refuses is not handed again until it
		 * changes: the refresh runs after every confirmed command. */
		if (pair.index == 1) {
			// Only the positions differ between the views, so the one size is passed for both.
			if (pair.split)
				set_subarray_splitvert(first, second, size, size);
			else
				set_subarray_vert(first, size);
		} else if (pair.split) {
			set_subarray_splithorz(first, second, size, size);
		} else {
			set_subarray_horz(first, size);
		}
		// The setter's result is not consulted, so the values are recorded whether or not the
		// window was accepted.
		handed[0] = first;
		handed[1] = size;
		handed[2] = second;
	}
}
