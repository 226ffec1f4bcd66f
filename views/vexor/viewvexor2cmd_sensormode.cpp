/*
 * viewvexor2cmd: the sensor-mode group (sensor mode, lines per frame,
 * readout direction and, on the K4369 models, the multi-line sensor
 * readout) and the three operations that change the camera's mode and
 * binning: GM, DC and BG. After a GM or DC change a K4369 camera with
 * firmware newer than "0.01.00" resets some of its settings; the command
 * table follows that reset and the affected groups are refreshed.
 */
#include "viewvexor2cmd.h"

#include "property.h"
#include "vexortext.h"
#include "zeloerr.h"

namespace {

// SENSOR MODE and its related properties use their own numbering, apart from the command codes. DC
// code 0 stands for SYNC_ACCUMULATE and 4 for SYNC_AVERAGE, both under LINE, while DC code 3
// stands for WHOLELINES. FORWARD and BACKWARD happen to equal TD's codes 1 and 2.
enum : int {
	AREA = 1,
	LINE = 3,
	TDI = 4,
	WHOLELINES = 19,
	FORWARD = 1,
	BACKWARD = 2,
	SYNC_ACCUMULATE = 1,
	SYNC_AVERAGE = 2,
	ENABLEACTIVE_START = 4,
	ATTR_WRITABLE = 0x230000,
	ATTR_READONLY = 0x210000,
	ATTR2_RESEND = 0x20000000,
	PROP_MULTILINEREADOUT = 0x00400380,
	PROP_MULTILINETOP = 0x00400390,
	PROP_MULTILINEHEIGHT = 0x004003A0,
	PROP_OUTPUTINTENSITY = 0x00400410,
	PROP_TESTPATTERNKIND = 0x00400510,
	PROP_TESTPATTERNOPTION = 0x00400520,
	GM_AREA = 8,
	GM_STARTTRIGGER = 18,
};

void set_modes(zelo_property *p, std::initializer_list<int> modes, int valuedefault)
{
	// The old set is dropped first, so modes offered by an earlier full update do not linger
	// beside the new ones.
	p->reset_support();
	for (int m : modes)
		p->support_mode(m);
	p->set_valuedefault(valuedefault);
}

/* The user's last value of a binning property, 1 when none. */
int last_binning(zelo_property *p)
{
	// A missing property counts as 0, and whatever is below 1 ends as 1, so a binning of 0 is not
	// sent. Fractions are cut: 2.9 gives 2.
	const double v = p != nullptr ? p->get_userset_lastvalue() : 0;
	return v >= 1 ? (int)v : 1;
}

} // namespace

/* Mode and binning commands. */

int viewvexor2cmd::send_GM(int code)
{
	// An unsupported code is refused before anything goes out. CP and SP follow only after GM
	// succeeded and their results are dropped; the caller gets GM's own result.
	cmd2_xlong1 *gm = command_table.GM;
	if (!present(gm) || !gm->is_support(code))
		return ZELOERR_NOTSUPPORT;
	const int r = _submit_long1(gm, code);
	if (r < 0)
		return r;
	if (command_table.featureflags & VEXOR2_FEATURE_GMSEND) {
		_submit_noparam(command_table.CP);
		_submit_noparam(command_table.SP);
	}
	// A change to the start-trigger code leaves the command table as it is. Every other accepted
	// code is followed by the K4369 reset.
	if (code != GM_STARTTRIGGER)
		reset_commandvalue_by_modechange();
	return r;
}

// Unlike send_GM(), each accepted code leads to the table reset. It has to come after the submit,
// because the reset picks its case from the DC value in the table.
int viewvexor2cmd::send_DC(int code)
{
	cmd2_xlong1 *dc = command_table.DC;
	if (!present(dc) || !dc->is_support(code))
		return ZELOERR_NOTSUPPORT;
	const int r = _submit_long1(dc, code);
	if (r >= 0)
		reset_commandvalue_by_modechange();
	return r;
}

// After BG1 is accepted, the line timing is adapted to the new binning. With SS the frequency is
// worked out again and sent; without it SST and TE just take the binning value. The result is that
// of BG1, whatever the SS submit gives.
int viewvexor2cmd::send_binning_cmd(int binning)
{
	if (!present(command_table.BG1))
		return ZELOERR_NOTSUPPORT;
	const int r = _submit_long1(command_table.BG1, binning);
	if (r < 0)
		return r;
	VEXOR2_COMMAND &t = command_table;
	const int line = binning;
	if (present(t.SS)) {
		// An SS that does not follow binning is left alone, and SST and TE are then not touched
		// either.
		if (t.SS->followbinning) {
			double hz = 0;
			bool ok;
			// The frequency comes from what the user last set, not from the value in force: the
			// line speed where DC exists, the exposure time elsewhere. If the property is missing
			// or the conversion fails, SS is not sent.
			if (present(t.DC)) {
				zelo_property *s = vexor2_property(VEXOR2_PROP_LINESPEED);
				ok = s != nullptr && t.linespeed_to_ss(s->get_userset_lastvalue(), hz);
			} else {
				zelo_property *e = vexor2_property(VEXOR2_PROP_EXPOSURETIME);
				ok = e != nullptr && t.exposure_to_ss(e->get_userset_lastvalue(), hz);
			}
			if (ok)
				_submit_SS(t.SS, t.SS->get_value_mode(), hz);
		}
	} else {
		if (present(t.SST))
			t.SST->set_binning_value(line);
		if (present(t.TE))
			t.TE->set_binning_value(line);
	}
	// TI goes back to its defaults before its step changes. The sensor-mode group takes the ranges
	// of the multi-line top and height from TI, hence the refresh.
	if (present(t.TI) && t.TI->stepadjust) {
		t.TI->set_defaultvalue_to_allparameter();
		t.TI->change_step(line);
		mark_pending(VEXOR2_GROUP_SENSORMODE);
	}
	return r;
}

// Both values go to BG2, but only the vertical one drives the timing commands and TI's step: with
// 4 by 2 they are given 2.
int viewvexor2cmd::send_binning_cmd(int horizontal, int vertical)
{
	if (!present(command_table.BG2))
		return ZELOERR_NOTSUPPORT;
	const int r = _submit_long2(command_table.BG2, horizontal, vertical);
	if (r < 0)
		return r;
	VEXOR2_COMMAND &t = command_table;
	const int line = vertical;
	if (present(t.SS)) {
		if (t.SS->followbinning) {
			double hz = 0;
			bool ok;
			if (present(t.DC)) {
				zelo_property *s = vexor2_property(VEXOR2_PROP_LINESPEED);
				ok = s != nullptr && t.linespeed_to_ss(s->get_userset_lastvalue(), hz);
			} else {
				zelo_property *e = vexor2_property(VEXOR2_PROP_EXPOSURETIME);
				ok = e != nullptr && t.exposure_to_ss(e->get_userset_lastvalue(), hz);
			}
			if (ok)
				_submit_SS(t.SS, t.SS->get_value_mode(), hz);
		}
	} else {
		if (present(t.SST))
			t.SST->set_binning_value(line);
		if (present(t.TE))
			t.TE->set_binning_value(line);
	}
	if (present(t.TI) && t.TI->stepadjust) {
		t.TI->set_defaultvalue_to_allparameter();
		t.TI->change_step(line);
		mark_pending(VEXOR2_GROUP_SENSORMODE);
	}
	return r;
}

// Sends the user's binning again after area mode forced it to 1. BG1 is preferred; with BG2 the
// two axes differ only if independent binning is readable and was last set to 2, otherwise a
// binning of 4 goes out as 4 by 4. With neither command writable there is nothing to restore, and
// 1 reports success.
int viewvexor2cmd::restore_binning()
{
	VEXOR2_COMMAND &t = command_table;
	zelo_property *binning = vexor2_property(VEXOR2_PROP_BINNING);
	if (t.BG1->is_writable())
		return send_binning_cmd(last_binning(binning));
	if (!t.BG2->is_writable())
		return 1;
	zelo_property *independent = vexor2_property(VEXOR2_PROP_BINNINGINDEPENDENT);
	if (independent != nullptr && (independent->get_attribute() & ZPROP_ATTR_READABLE) &&
	    independent->get_userset_lastvalue() == 2)
		return send_binning_cmd(last_binning(vexor2_property(VEXOR2_PROP_BINNINGHORZ)),
					last_binning(vexor2_property(VEXOR2_PROP_BINNINGVERT)));
	return send_binning_cmd(last_binning(binning), last_binning(binning));
}

void viewvexor2cmd::reset_commandvalue_by_modechange()
{
	if (command_table.vexortype != 299)
		return;
	// The comparison is strict: firmware "0.01.00" itself keeps its settings, and only a newer one
	// gets the reset.
	if (vexortext_compare(command_table.VER->get_text(), "0.01.00") <= 0)
		return;
	reset_commandvalue_by_modechange_K4369();
}

// Brings the command table in line with what the camera has reset by itself; nothing is sent here.
// The case is chosen from the GM and DC values in the table, so callers run it after the submit.
void viewvexor2cmd::reset_commandvalue_by_modechange_K4369()
{
	VEXOR2_COMMAND &t = command_table;
	const int gm = t.GM->get_value();
	// Read before the loops below, which put TI back to its defaults and would lose the number of
	// lines that was in force.
	const int lines = t.TI->get_value(1);
	bool special = false;
	if (gm == GM_AREA) {
		for (xcommand2 *c : std::initializer_list<xcommand2 *>{ t.CF, t.TP, t.DF, t.BG2, t.OM, t.TD, t.TI, t.TR })
			c->set_defaultvalue_to_allparameter();
		// With a single line in force until now, LD is marked to be sent once more.
		if (lines == 1)
			t.LD->sendflags |= CMD2_RESENDONCE;
		mark_pending(0x20043403);
	} else if (t.DC->get_value() == 3) {
		for (xcommand2 *c : std::initializer_list<xcommand2 *>{ t.CF, t.TP, t.BG2, t.OM, t.TI })
			c->set_defaultvalue_to_allparameter();
		if (lines == 1)
			t.LD->sendflags |= CMD2_RESENDONCE;
		mark_pending(0x41401);
		special = true;
	} else {
		// The remaining line modes reset no command values; only the affected groups are
		// refreshed.
		mark_pending(0x20041403);
	}
	// The mark makes get_calibration_usedflag() ask the camera again instead of answering from the
	// stored QH.
	mark_stale(t.QH);
	// Taken after the resets, so in the area and whole-lines cases this is BG2's default and
	// otherwise the binning in force.
	const int vertical = t.BG2->get_value(1);
	for (cmd2_xtime_sp1 *c : { t.SST, t.TE }) {
		c->set_binning_value(vertical);
		// Only the DC 3 case turns the special mode on; the other two turn it off again.
		c->enable_spmode(special ? 1 : 0);
	}
	mark_pending(VEXOR2_GROUP_SYNCHRONOUSTIMING | VEXOR2_GROUP_EXPOSURE);
}

/* The group's refresh. */

int viewvexor2cmd::update_properties_sensormode(int values, int attributes)
{
	if (is_use_tempprocess(VEXOR2_GROUP_SENSORMODE))
		return _temp_update_properties_sensormode(values, attributes);
	return _update_properties_sensormode(values, attributes);
}

// If one of the three properties is missing, the group is skipped and 1 is returned. The attribute
// pass comes first, since it sets up the modes and ranges that the value pass fills.
int viewvexor2cmd::_update_properties_sensormode(int values, int attributes)
{
	const VEXOR2_COMMAND &t = command_table;
	zelo_property *mode = vexor2_property(VEXOR2_PROP_SENSORMODE);
	zelo_property *bundle = vexor2_property(VEXOR2_PROP_LINEBUNDLEHEIGHT);
	zelo_property *direction = vexor2_property(VEXOR2_PROP_READOUTDIRECTION);
	if (mode == nullptr || bundle == nullptr || direction == nullptr)
		return 1;
	const bool gm = present(t.GM);
	const bool area = gm && t.GM->is_support(GM_AREA);
	if (attributes) {
		if (is_full_update()) {
			mode->set_attribute(ATTR_WRITABLE);
			mode->set_attribute_readylocked();
			if (area)
				set_modes(mode, { AREA, TDI }, TDI);
			else
				set_modes(mode, { LINE }, LINE);
		}
		bundle->set_attribute(ATTR_WRITABLE);
		bundle->set_attribute_readylocked();
		bundle->support_range(t.frameheight_min, t.frameheight_max, t.frameheight_step);
		bundle->set_valuedefault(t.frameheight_default);
		/* At the full update the mode is not read yet: the one the value
		 * pass takes from GM below is the mode in force. */
		int inforce = (int)mode->get_value(0);
		// GM decides between AREA and TDI if it supports area mode. Without that support the mode
		// is LINE, whatever GM holds.
		if (is_full_update())
			inforce = area && t.GM->get_value() == GM_AREA ? AREA : area ? TDI : LINE;
		// The bundle height loses its effect only when AREA is both offered and in force.
		bundle->set_effective(!(mode->is_support(AREA) && inforce == AREA));
		if (present(t.TD)) {
			const bool fw = t.TD->is_support(1), bw = t.TD->is_support(2);
			// With exactly one direction supported there is nothing to choose, so the property is
			// read-only.
			direction->set_attribute(fw != bw ? ATTR_READONLY : ATTR_WRITABLE);
			direction->set_attribute_busylocked();
			direction->reset_support();
			if (fw)
				direction->support_mode(FORWARD);
			if (bw)
				direction->support_mode(BACKWARD);
		}
	}
	if (values) {
		// When GM exists but has no area mode, LINE is written at the full update only and later
		// passes leave the value alone.
		if (area)
			mode->set_value(t.GM->get_value() == GM_AREA ? AREA : TDI);
		else if (!gm || is_full_update())
			mode->set_value(LINE);
		bundle->set_value(t.frameheight);
		if (present(t.TD))
			direction->set_value(t.TD->get_value() == 1 ? FORWARD : BACKWARD);
	}
	return 1;
}

// The K4369 variant: DC splits the line modes further, and the multi-line readout, top and height
// are kept up to date too. All six properties must exist, otherwise nothing is changed.
int viewvexor2cmd::_temp_update_properties_sensormode(int values, int attributes)
{
	VEXOR2_COMMAND &t = command_table;
	zelo_property *mode = vexor2_property(VEXOR2_PROP_SENSORMODE);
	zelo_property *bundle = vexor2_property(VEXOR2_PROP_LINEBUNDLEHEIGHT);
	zelo_property *direction = vexor2_property(VEXOR2_PROP_READOUTDIRECTION);
	zelo_property *readout = vexor2_property(PROP_MULTILINEREADOUT);
	zelo_property *top = vexor2_property(PROP_MULTILINETOP);
	zelo_property *height = vexor2_property(PROP_MULTILINEHEIGHT);
	if (mode == nullptr || bundle == nullptr || direction == nullptr || readout == nullptr || top == nullptr ||
	    height == nullptr)
		return 1;
	const bool area = present(t.GM) && t.GM->is_support(GM_AREA);
	const bool dc = present(t.DC);
	// DC codes 0 and 4 both appear as LINE; which of them applies is shown by the multi-line
	// readout property.
	const bool dcline = dc && (t.DC->is_support(0) || t.DC->is_support(4));
	if (attributes) {
		if (is_full_update()) {
			if (!area) {
				set_modes(mode, { LINE }, LINE);
			} else if (!dc) {
				set_modes(mode, { AREA, TDI }, TDI);
			} else {
				// With DC present TDI is not offered; its place is taken by LINE and WHOLELINES,
				// each only if DC supports a matching code.
				mode->reset_support();
				mode->support_mode(AREA);
				if (dcline)
					mode->support_mode(LINE);
				if (t.DC->is_support(3))
					mode->support_mode(WHOLELINES);
				mode->set_valuedefault(LINE);
			}
			// The number of modes added above decides: AREA with LINE makes two and is writable, a
			// single mode is read-only.
			mode->set_attribute(mode->get_supportcount() > 1 ? ATTR_WRITABLE : ATTR_READONLY);
			mode->set_attribute_readylocked();
			if (dcline) {
				readout->reset_support();
				const bool acc = t.DC->is_support(0), avg = t.DC->is_support(4);
				if (acc)
					readout->support_mode(SYNC_ACCUMULATE);
				if (avg)
					readout->support_mode(SYNC_AVERAGE);
				// A choice exists only if DC supports both 0 and 4.
				readout->set_attribute(acc && avg ? ATTR_WRITABLE : ATTR_READONLY);
				readout->set_attribute_readylocked();
				readout->set_valuedefault(t.DC->get_valuedefault() == 4 ? SYNC_AVERAGE : SYNC_ACCUMULATE);
			}
		}
		bundle->set_attribute(ATTR_WRITABLE);
		bundle->set_attribute_readylocked();
		bundle->support_range(t.frameheight_min, t.frameheight_max, t.frameheight_step);
		bundle->set_valuedefault(t.frameheight_default);
		const int now = get_sensormode();
		bundle->set_effective(!(mode->is_support(AREA) && (now == AREA || now == WHOLELINES)));
		// At the full update the value pass below has not run yet, so the default stands in for
		// the mode in force.
		const int inforce = is_full_update() ? (int)mode->get_valuedefault() : (int)mode->get_value(0);
		if (readout->get_attribute() & ZPROP_ATTR_READABLE)
			readout->set_effective(inforce == LINE);
		if (present(t.TI)) {
			int32_t tmin = 0, tmax = 0, tstep = 0, tdef = 0, lmin = 0, lmax = 0, lstep = 0, ldef = 0;
			t.TI->get_support_range(0, tmin, tmax, tstep, tdef);
			t.TI->get_support_range(1, lmin, lmax, lstep, ldef);
			// Top and height share the sensor's lines, so each one's limit depends on the other's
			// present value. With a maximum of 100 lines, top 20 and height 30, top may go to 70
			// and height to 80. Defaults are cut to the same limits: a default height of 100
			// becomes 80. Both ranges must be refreshed whenever either value changes.
			const int topv = t.TI->get_value(0), linesv = t.TI->get_value(1);
			const bool settable = t.is_settable_multilinesensor_activeline();
			for (zelo_property *p : { top, height }) {
				p->set_attribute(settable ? 0x30000 : 0x10000);
				p->set_attribute_readylocked();
				p->set_effective(settable);
			}
			top->support_range(tmin, lmax - linesv, tstep);
			top->set_valuedefault(tdef < lmax - linesv ? tdef : lmax - linesv);
			height->support_range(lmin, lmax - topv, lstep);
			height->set_valuedefault(ldef < lmax - topv ? ldef : lmax - topv);
		}
		if (present(t.TD)) {
			direction->reset_support();
			int offered = 0;
			// Area mode offers FORWARD alone, whatever TD supports, which also makes the property
			// read-only below.
			if (inforce == AREA) {
				direction->support_mode(FORWARD);
				offered = 1;
			} else {
				if (t.TD->is_support(1)) {
					direction->support_mode(FORWARD);
					offered++;
				}
				if (t.TD->is_support(2)) {
					direction->support_mode(BACKWARD);
					offered++;
				}
			}
			direction->set_attribute(offered > 1 ? ATTR_WRITABLE : ATTR_READONLY);
			direction->set_attribute_busylocked();
			direction->set_valuedefault(inforce != AREA && t.TD->get_valuedefault() == 2 ? BACKWARD : FORWARD);
		}
	}
	if (values) {
		// The stored mode is only a starting value: if GM supports area mode, the block below
		// replaces it with what GM and DC say. GM 8 wins over any DC value.
		if (is_full_update())
			mode->set_value(m_storedsensormode);
		if (area) {
			if (t.GM->get_value() == GM_AREA)
				mode->set_value(AREA);
			else if (dc)
				mode->set_value(t.DC->get_value() == 3 ? WHOLELINES : LINE);
			else
				mode->set_value(TDI);
		}
		bundle->set_value(t.frameheight);
		if (readout->get_attribute() & ZPROP_ATTR_READABLE) {
			if (is_full_update())
				readout->set_value(readout->get_valuedefault());
			else if (readout->get_attribute() & ZPROP_ATTR_EFFECTIVE) {
				if (t.DC->get_value() == 0)
					readout->set_value(SYNC_ACCUMULATE);
				else if (t.DC->get_value() == 4)
					readout->set_value(SYNC_AVERAGE);
			}
		}
		if ((top->get_attribute() | height->get_attribute()) & ZPROP_ATTR_READABLE) {
			top->set_value(t.TI->get_value(0));
			height->set_value(t.TI->get_value(1));
		}
		if (direction->get_attribute() & ZPROP_ATTR_READABLE)
			direction->set_value(t.TD->get_value() == 2 ? BACKWARD : FORWARD);
	}
	return 1;
}

/* The group's writes. */

int viewvexor2cmd::set_propertyvalue_sensormode(zelo_property *prop, double value)
{
	// From here on the order is fixed: check the value, skip an unchanged one, then send by
	// property. The K4369 models share the bundle height and the direction with the others; the
	// rest of their writes go to temp_set_propertyvalue_sensormode().
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const double old = prop->get_value(0);
	// An unchanged value counts as done without a command, unless the property carries the resend
	// attribute.
	if (old == value && !(prop->get_attribute2() & ATTR2_RESEND))
		return 1;
	const bool k4369 = is_use_tempprocess(VEXOR2_GROUP_SENSORMODE);
	VEXOR2_COMMAND &t = command_table;
	switch (prop->get_id() & ~0xF) {
	case VEXOR2_PROP_SENSORMODE:
		break;
	// No command goes out here: the height is kept in the command table, and the marked groups
	// pick it up at their refresh.
	case VEXOR2_PROP_LINEBUNDLEHEIGHT:
		prop->set_value(value);
		t.frameheight = (int32_t)value;
		mark_pending(0x30402);
		return 1;
	case VEXOR2_PROP_READOUTDIRECTION: {
		prop->set_value(value);
		// The property already holds the new direction at this point, so a failed TD has to put
		// the old one back.
		const int r = _submit_long1(t.TD, value == BACKWARD ? 2 : 1);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
		mark_pending(k4369 && (t.featureflags & VEXOR2_FEATURE_TDORIENT) ? 0x3001 : 0x1001);
		return r;
	}
	default:
		if (k4369)
			return temp_set_propertyvalue_sensormode(prop, value);
		return ZELOERR_NOTSUPPORT;
	}
	if (k4369)
		return temp_set_propertyvalue_sensormode(prop, value);
	// The new value is set before get_sensormode() is asked, and the old one returns if any
	// command below fails.
	prop->set_value(value);
	const int now = get_sensormode();
	int r;
	switch (now) {
	case AREA:
		// Starting at 1 lets GM go out when neither binning command exists. Binning drops to 1
		// before area mode is entered, and if that fails GM is not sent.
		r = 1;
		if (present(t.BG1))
			r = send_binning_cmd(1);
		else if (present(t.BG2))
			r = send_binning_cmd(1, 1);
		if (r >= 0)
			r = send_GM(GM_AREA);
		break;
	case TDI: {
		// A trigger enable set to START needs its own GM code, 18 instead of 0.
		const bool start = is_property_readable(VEXOR2_PROP_TRIGGERENABLEACTIVE) &&
				   property_value(VEXOR2_PROP_TRIGGERENABLEACTIVE, 0) == ENABLEACTIVE_START;
		r = send_GM(start ? GM_STARTTRIGGER : 0);
		// Only a change from AREA has lost the user's binning, so only then is it sent again.
		if (r >= 0 && old == AREA)
			r = restore_binning();
		break;
	}
	case LINE:
		r = send_GM(0);
		break;
	default:
		r = ZELOERR_INVALIDPARAM;
		break;
	}
	if (r < 0) {
		prop->set_value(old);
		return r;
	}
	mark_pending(0x121407);
	return r;
}

// Handles three kinds of write: the multi-line readout (DC), its top and height (TI), and the
// sensor mode, which may need GM, DC and several restored settings. Each sets the property first
// and puts the old value back on failure.
int viewvexor2cmd::temp_set_propertyvalue_sensormode(zelo_property *prop, double value)
{
	VEXOR2_COMMAND &t = command_table;
	const double old = prop->get_value(0);
	const int id = prop->get_id() & ~0xF;
	if (id == PROP_MULTILINEREADOUT) {
		prop->set_value(value);
		int r = 1;
		// Outside LINE the choice is just kept in the property; the change to LINE reads it there
		// and turns it into DC 4 or 0.
		if (get_sensormode() == LINE) {
			r = _submit_long1(t.DC, value == SYNC_AVERAGE ? 4 : 0);
			if (r < 0) {
				prop->set_value(old);
				return r;
			}
			reset_commandvalue_by_modechange();
		}
		mark_pending(VEXOR2_GROUP_SENSORMODE);
		return r;
	}
	if (id == PROP_MULTILINETOP || id == PROP_MULTILINEHEIGHT) {
		// TI carries top and height together, and both are read back from the properties, so the
		// new value must be in place first. A new top of 16 with a height of 32 sends 16 and 32.
		prop->set_value(value);
		zelo_property *top = vexor2_property(PROP_MULTILINETOP);
		zelo_property *height = vexor2_property(PROP_MULTILINEHEIGHT);
		const int lines = height != nullptr ? (int)height->get_value(0) : 1;
		const int r = _submit_long2(t.TI, top != nullptr ? (int)top->get_value(0) : 0, lines);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
		// A single line leaves nothing to delay between lines, so DF returns to its default and
		// the delay group is refreshed.
		if (lines == 1 && present(t.DF)) {
			t.DF->set_defaultvalue_to_allparameter();
			mark_pending(VEXOR2_GROUP_MULTILINEDELAY);
		}
		mark_pending(VEXOR2_GROUP_SENSORMODE | VEXOR2_GROUP_EXPOSURE);
		if (present(t.LD)) {
			// Leaving the single-line setting marks LD for one more send; update_LD_value()
			// follows the mark.
			if (id == PROP_MULTILINEHEIGHT && old == 1)
				t.LD->sendflags |= CMD2_RESENDONCE;
			update_LD_value();
		}
		return r;
	}
	if (id != VEXOR2_PROP_SENSORMODE)
		return ZELOERR_NOTSUPPORT;

	prop->set_value(value);
	const int now = get_sensormode();
	const bool start = is_property_readable(VEXOR2_PROP_TRIGGERENABLEACTIVE) &&
			   property_value(VEXOR2_PROP_TRIGGERENABLEACTIVE, 0) == ENABLEACTIVE_START;
	const int linegm = start ? GM_STARTTRIGGER : 0;
	// A dc of -1 means that no DC command is sent, as for AREA and TDI.
	int gm, dc = -1;
	bool binning = false, pattern = false, direction = false;
	switch (now) {
	case AREA:
		gm = GM_AREA;
		break;
	case TDI:
		gm = linegm;
		break;
	case LINE:
		gm = linegm;
		if (present(t.DC)) {
			dc = property_value(PROP_MULTILINEREADOUT, SYNC_ACCUMULATE) == SYNC_AVERAGE ? 4 : 0;
			// What has to be restored mirrors the K4369 reset: binning and test pattern are
			// defaulted in both AREA and WHOLELINES, the direction in AREA alone.
			binning = pattern = old == AREA || old == WHOLELINES;
			direction = old == AREA;
		}
		break;
	case WHOLELINES:
		gm = 0;
		dc = 3;
		direction = old == AREA;
		break;
	default:
		prop->set_value(old);
		return ZELOERR_INVALIDPARAM;
	}
	int r = 1;
	// As on the other models, binning goes to 1 before GM selects area mode.
	if (now == AREA) {
		if (present(t.BG1))
			r = send_binning_cmd(1);
		else if (present(t.BG2))
			r = send_binning_cmd(1, 1);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
	}
	r = send_GM(gm);
	// DC follows GM, and the restoring waits for both. While DC is still 3 in the table,
	// send_GM(0) takes the whole-lines reset and defaults BG2 and TP again, so anything restored
	// earlier would be lost.
	if (r >= 0 && present(t.DC) && dc >= 0) {
		r = send_DC(dc);
		if (r >= 0) {
			if (binning)
				r = restore_binning();
			if (pattern) {
				zelo_property *intensity = vexor2_property(PROP_OUTPUTINTENSITY);
				if (intensity != nullptr && (intensity->get_attribute() & ZPROP_ATTR_READABLE) &&
				    intensity->is_support(2)) {
					/* The user's pattern again: its kind value as TP's
					 * polarity and kind code. */
					zelo_property *kind = vexor2_property(PROP_TESTPATTERNKIND);
					zelo_property *option = vexor2_property(PROP_TESTPATTERNOPTION);
					// TP's own polarity and kind are the fallback: interpret_testpattern_kind()
					// leaves them unchanged for a value it does not know.
					int polarity = t.TP->get_polarity_value(), code = t.TP->get_kind_value();
					if (kind != nullptr)
						interpret_testpattern_kind((int)kind->get_userset_lastvalue(), polarity, code);
					// TP is marked for one resend, so that the pattern goes out even where the
					// table already holds the same values.
					t.TP->sendflags |= CMD2_RESENDONCE;
					r = _submit_TP(t.TP, intensity->get_userset_lastvalue() == 2 ? 1 : 0, polarity, code,
						       option != nullptr ? (int)option->get_userset_lastvalue() : 0);
				}
			}
			if (direction && is_property_readable(VEXOR2_PROP_READOUTDIRECTION) && present(t.TD)) {
				// The direction goes out once more with the value the table holds, also marked
				// because that value has not changed.
				t.TD->sendflags |= CMD2_RESENDONCE;
				r = _submit_long1(t.TD, t.TD->get_value());
			}
		}
	}
	// GM or DC may already have been accepted when a later step fails, so LD is updated on this
	// path as well.
	if (r < 0) {
		update_LD_value();
		prop->set_value(old);
		return r;
	}
	// In every mode but AREA the change ends with DF at 0; its result does not affect the return
	// value.
	if (present(t.DF) && now != AREA)
		_submit_long1(t.DF, 0);
	update_LD_value();
	mark_pending(0x121407);
	return r;
}
