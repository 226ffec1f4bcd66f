/*
 * The refresh of the TAVO view's trigger group and its queries: every
 * trigger property re-derived from the camera's commands after a change
 * (with the few corrective letters a property that lost its effect
 * sends), the camera's fall-back from a software start, TRIGGER DELAY
 * rounded onto what the camera takes, the trigger count after a sensor-mode
 * change, the old interface's trigger modes and the interface trigger.
 */
#include "viewtavo.h"

#include <math.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"
#include "tavotriggervalues.h"
#include "valuetable.h"
#include "viewtavo_capture.h"
#include "zeloerr.h"

using tavoproperty::readable;
using tavoproperty::value_or;
using namespace tavotrigger;
using tavoproperty::writable;

namespace {


// Both constants carry the sign bit, so their top bytes read as -128 and -127 when taken as a
// signed step count. They must therefore be tested before that byte is extracted, as grid_query
// does.
constexpr int OPTION_NEAREST = (int)0x80000000;
constexpr int OPTION_NOTBELOW_SINGLE = (int)0x81000000;
constexpr int ATTR_RW = ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE;
constexpr int ATTR_RW_STREAM = ATTR_RW | ZPROP_ATTR_DATASTREAM;
constexpr int ATTR_RW_ROUNDING = ATTR_RW | ZPROP_ATTR_AUTOROUNDING;
constexpr int ATTR_R = ZPROP_ATTR_READABLE;

/* The property value of a letter in a value map; -1 when the map lacks it. */
double value_of_letter(const VALUEMAP *map, int letter)
{
	// The lookup fills v only on success, and the callers take a result above 0 as a match, so an
	// unknown letter leaves the property as it was.
	double v = -1;
	return valuemap_lookup(map, letter, v) ? v : -1;
}

/* The user's last value rounded up to the step and capped at the maximum. */
double last_on_grid(const zelo_property *p)
{
	// With a minimum of 0, a step of 0.5 and a last value of 1.2, ceil(2.4) gives 3 steps and so
	// 1.5. The 1e-9 keeps a value already on the grid from moving up a step through floating-point
	// noise.
	double v = p->get_userset_lastvalue();
	const double lo = p->get_valuemin(), hi = p->get_valuemax(), step = p->get_valuestep();
	if (step > 0 && v > lo)
		v = lo + ceil((v - lo) / step - 1e-9) * step;
	return v > hi ? hi : v;
}

/*
 * A value onto the grid min + k x step (k = 0..n) by the query options. A
 * step of 0 is a grid of one point, from which no step leads anywhere.
 */
int grid_query(double min, double max, double step, double &value, int option)
{
	// Adding 0.5 before floor keeps the last point when the division falls just short: 0 to 1 in
	// steps of 0.1 gives n = 10 even if the quotient comes out as 9.9999999.
	const int n = step > 0 ? (int)floor((max - min) / step + 0.5) : 0;
	auto point = [&](int k) { return min + k * step; };
	/* The first grid point at or above the value (n + 1 above the top). */
	auto at_or_above = [&](double v, bool single) {
		// With a single grid point the answer is 0 at or below it and 1, that is n + 1, above it.
		// This also keeps the division by step below from meeting a step of 0.
		if (n == 0)
			return v <= min ? 0 : 1;
		/* Beyond either end no index is computed from the value. */
		if (v <= min)
			return 0;
		// Converting a huge quotient to int would be undefined, so the ends are settled by
		// comparison first.
		if (v > max)
			return n + 1;
		// The search starts one point below the estimate, so a quotient rounded up by noise cannot
		// skip the right point. For 0.25 on a grid of 0.1 it starts at k = 1 and stops at k = 3.
		for (int k = (int)floor((v - min) / step) - 1; k <= n; k++) {
			if (k < 0)
				continue;
			// The single-precision comparison accepts a value that went through a float and came
			// back slightly above its grid point. The double comparison allows a billionth of a
			// step for the same reason.
			if (single ? (float)point(k) >= (float)v : point(k) >= v - step * 1e-9)
				return k;
		}
		// Reached when max lies off the grid: with 0 to 1.04 in steps of 0.1 the last point is
		// 1.0, and a value of 1.03 has no point above it.
		return n + 1;
	};
	// These two options round up and cannot fail: a value above the top is held at the last point,
	// one below the bottom at the first.
	if (option == 0 || option == OPTION_NOTBELOW_SINGLE) {
		const int k = at_or_above(value, option != 0);
		value = point(k > n ? n : k);
		return 1;
	}
	if (option == OPTION_NEAREST) {
		// The two cases without a neighbour on both sides are settled first, so point(up - 1)
		// below is on the grid.
		const int up = at_or_above(value, false);
		if (up == 0 || n == 0) {
			value = point(up > n ? n : up);
			return 1;
		}
		if (up > n) {
			value = point(n);
			return 1;
		}
		const double hi = point(up), lo = point(up - 1);
		// The comparison is strict, so a tie goes down: on a grid of 2, a value of 3 lies equally
		// far from 2 and 4 and becomes 2.
		value = hi - value < value - lo ? hi : lo;
		return 1;
	}
	// The top byte is a signed number of steps: 0x01000000 asks for the next point, 0xFF000000 for
	// the previous one.
	const int c = (int8_t)((uint32_t)option >> 24);
	if (n == 0)
		return ZELOERR_OUTOFRANGE;
	const int k = at_or_above(value, false);
	// Here k is the first point at or above the value, so k - 1 is the point strictly below it,
	// whether or not the value is on the grid. With steps of 0.1, both 0.3 and 0.25 step down to
	// 0.2. A count of zero or less moves down one point whatever its size.
	const int target = c <= 0 ? k - 1 : k + c;
	// A step off either end is refused and leaves the caller's value as it was.
	if (target < 0 || target > n)
		return ZELOERR_OUTOFRANGE;
	value = point(target);
	return 1;
}

} // namespace

/*
 * The light sheet's delay in line intervals of OPH.
 */

int viewtavo::get_lightsheet_triggerdelay(double &seconds)
{
	// The delay is the distance between the two OPH parameters in lines, times the line interval.
	// The second parameter is raised to the minimum of the first before subtracting: parameters 15
	// and 5 with a minimum of 1 make 10 lines, which at 10 us per line is 100 us. A return of 0
	// leaves seconds untouched.
	const cmd_long2 &oph = tavocmd.OPH;
	double line = 0;
	if (!oph.is_supported() || !tavocmd.get_lineinterval(line))
		return 0;
	int lo = 0, hi = 0, step = 0;
	oph.get_support_range(0, lo, hi, step);
	const int p1 = oph.get_value(1);
	seconds = (oph.get_value(0) - (p1 > lo ? p1 : lo)) * line;
	return 1;
}

// The inverse of get_lightsheet_triggerdelay: the delay is turned into whole lines and added to
// the same base, while the second parameter goes back unchanged. The two must use the same base,
// or a delay would read back differently from what was sent.
int viewtavo::send_lightsheet_triggerdelay(double seconds)
{
	cmd_long2 &oph = tavocmd.OPH;
	double line = 0;
	// The line interval is a divisor below, so zero or less has to be refused here.
	if (!oph.is_settable() || !tavocmd.get_lineinterval(line) || line <= 0)
		return ZELOERR_NOTSUPPORT;
	int lo = 0, hi = 0, step = 0;
	oph.get_support_range(0, lo, hi, step);
	const int p1 = oph.get_value(1);
	// Part of a line counts as a whole one: 25 us at 10 us per line is 2.5 and becomes 3 lines,
	// which read back as 30 us. A negative delay becomes 0 lines.
	const int lines = seconds > 0 ? (int)ceil(seconds / line - 1e-9) : 0;
	return _submit_long2(&oph, (p1 > lo ? p1 : lo) + lines, p1);
}

/*
 * The refresh.
 */

int viewtavo::update_properties_trigger(const TAVO_COMMAND &cmd, int values, int capabilities)
{
	if (values == 0 && capabilities == 0)
		return 1;
	// The source is refreshed first, with its values forced, because the source, mode and active
	// values read just below decide most of the sections that follow.
	update_properties_triggersource(cmd, 1, capabilities);
	// The const cmd serves for reading; the corrective letters for ATG and ATC have to go out
	// through the view's own commands.
	TAVO_COMMAND &t = tavocmd;
	// Many sections build ranges and offers only while init is set, since those do not change
	// later. Afterwards a capabilities refresh there just recomputes whether the property is
	// effective.
	const int caps = capabilities != 0, vals = values != 0, init = m_opening != 0;
	// A property that does not exist falls back to its default here, so a camera without TRIGGER
	// SOURCE is handled as internal and one without TRIGGER MODE as normal.
	const double source = value_or(work_property(ZELO_IDPROP_TRIGGERSOURCE), SRC_INTERNAL);
	const double tmode = value_or(work_property(ZELO_IDPROP_TRIGGERMODE), MODE_NORMAL);
	const double tactive = value_or(work_property(ZELO_IDPROP_TRIGGERACTIVE), 0);
	const int internal = cmd.is_triggersource_internal();
	const int negative_only = (m_grabspec.word[3] & GRABSPEC3_NEGATIVE_ONLY) != 0;
	const int sensormode = get_sensormode();

	/* 1: INTERNAL TRIGGER HANDLING. */
	if (zelo_property *p = work_property(ZELO_IDPROP_INTERNALTRIGGERHANDLING)) {
		if (cmd.internal_emulation_handling) {
			if (caps) {
				const int offers[2] = { 1, 2 };
				p->set_attribute(ATTR_RW);
				p->reset_support();
				p->support_modearray(offers, 2);
				p->set_attribute_busylocked();
				p->set_valuedefault(2);
				// The choice matters only for an internal trigger in the AREA sensor mode, so it
				// stays settable elsewhere but without effect.
				p->set_effective(is_sensormode_area() && is_triggersource_internal());
			}
			// Read from the autofire flag at opening alone; later refreshes leave the property
			// with the value the setter stored.
			if (vals && init)
				update_property_value(p, 0, (m_cap.flags.load() & TAVOCAP_AUTOFIRE) ? 1 : 2);
		} else if (cmd.individual_exposure_supported) {
			// Individual exposures (7) exist only in sensor mode 14. In the other modes the
			// property becomes read-only with the single value 1, so offers and attribute have to
			// be rebuilt with each capabilities refresh.
			const int split = sensormode == 14;
			if (caps) {
				const int offers[2] = { 1, 7 };
				p->reset_support();
				p->support_modearray(offers, split ? 2 : 1);
				p->set_attribute(split ? ATTR_RW : ATTR_R);
				p->set_attribute_busylocked();
				p->set_effective(split && (source == SRC_INTERNAL || tmode == MODE_START));
			}
			if (vals)
				update_property_value(p, 0, split && cmd.individual_exposure_on ? 7 : 1);
		}
	}

	/* 2: TRIGGER POLARITY. */
	if (zelo_property *p = work_property(ZELO_IDPROP_TRIGGERPOLARITY)) {
		if (cmd.ATP.is_supported()) {
			if (caps) {
				// With a negative-only grabber the offers depend on the trigger source, so the old
				// ones are cleared and built anew at each refresh.
				if (negative_only) {
					p->reset_support();
					if (cmd.softstart_on_internal() || source != SRC_SOFTWARE) {
						translate_attributes(p, &cmd.ATP);
						translate_support_values(p, &cmd.ATP, valuemap_trigger_polarity);
					} else {
						// Software triggers use the negative polarity here, so only 1 is offered,
						// and read-only. The setter sends 'N' in the same case.
						const int one = 1;
						p->set_attribute(ZPROP_ATTR_READABLE);
						p->support_modearray(&one, 1);
					}
					update_capabilities();
				} else {
					translate_attributes(p, &cmd.ATP);
					translate_support_values(p, &cmd.ATP, valuemap_trigger_polarity);
				}
				p->set_effective(source == SRC_EXTERNAL);
			}
			if (vals) {
				if (negative_only) {
					if (cmd.softstart_on_internal()) {
						if (init)
							update_property_value(p, 0, 1);
					} else if (source != SRC_SOFTWARE) {
						const double v = value_of_letter(valuemap_trigger_polarity, cmd.ATP.get_value());
						// A letter missing from the map gives -1 and must not reach the property.
						if (v > 0)
							update_property_value(p, 0, v);
					} else {
						update_property_value(p, 0, 1);
					}
				}
				// The camera's polarity at opening becomes the user's last value. The tail of
				// set_propertyvalue_trigger sends the polarity from that last value, so without
				// this the first change of source could send one the user never chose.
				if (init)
					p->set_userset_lastvalue(p->get_value(0), 1);
			}
		} else if (cmd.fixed_triggerpolarity != 0) {
			// Without an ATP command the polarity is a fixed fact of the camera, shown read-only.
			if (caps) {
				const int v = cmd.fixed_triggerpolarity;
				p->set_attribute(ZPROP_ATTR_READABLE);
				p->reset_support();
				p->support_modearray(&v, 1);
				p->set_effective(!internal);
			}
			if (vals)
				update_property_value(p, 0, cmd.fixed_triggerpolarity);
		}
	}

	/* 3: TRIGGER CONNECTOR. */
	zelo_property *mps = work_property(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
	const double mpsource = value_or(mps, 0);
	if (zelo_property *p = work_property(ZELO_IDPROP_TRIGGERCONNECTOR); p != nullptr && cmd.ESC.is_supported()) {
		// With CC1 settable the connector is fixed at 3, and no ESC letter is looked up for the
		// value further down.
		const int cc1 = cmd.CC1.is_settable();
		if (caps) {
			if (cc1) {
				const int v = 3;
				p->set_attribute(ZPROP_ATTR_READABLE);
				p->reset_support();
				p->support_modearray(&v, 1);
				p->set_effective(source != SRC_INTERNAL && source != SRC_SOFTWARE);
			} else if (cmd.triggerscheme == 19) {
				const int v = 1;
				p->set_attribute(ZPROP_ATTR_READABLE);
				p->reset_support();
				p->support_modearray(&v, 1);
				p->set_effective(0);
			} else if (source == SRC_MASTERPULSE) {
				// Under the master pulse, PSC and not ESC picks the input, because ESC is then
				// taken by the pulse generator. The choice has an effect only when the master
				// pulse mode is not 1, the mode the setter sends as 'N'.
				translate_attributes(p, &cmd.PSC);
				p->reset_support();
				translate_support_values(p, &cmd.PSC, valuemap_trigger_connector);
				p->set_effective(value_or(work_property(ZELO_IDPROP_MASTERPULSEMODE), 1) != 1);
				// Master pulse source 2 is the software trigger, whose connector is not the user's
				// to choose. The same holds for the software source in the branch below.
				if (mpsource == 2)
					p->remove_attribute(ZPROP_ATTR_WRITABLE);
			} else {
				translate_attributes(p, &cmd.ESC);
				p->reset_support();
				translate_support_values(p, &cmd.ESC, valuemap_trigger_connector);
				p->set_effective(!internal);
				if (source == SRC_SOFTWARE)
					p->remove_attribute(ZPROP_ATTR_WRITABLE);
			}
		}
		if (vals) {
			// The value comes from the connector letters kept for each source, index 0 for
			// software and 1 for external, and not from the letter ESC holds now. That one may be
			// the pulse generator's or the letter of an internal trigger.
			char letter = 0;
			if (source == SRC_MASTERPULSE) {
				if (cmd.PSC.is_supported())
					letter = get_esc_letter(mpsource == 2 ? 0 : 1);
			} else if (!cc1) {
				letter = get_esc_letter(source == SRC_SOFTWARE ? 0 : 1);
			}
			const double v = letter != 0 ? value_of_letter(valuemap_trigger_connector, letter) : -1;
			if (v > 0)
				update_property_value(p, 0, v);
		}
	}

	/* 4: TRIGGER TIMES. */
	if (zelo_property *p = work_property(ZELO_IDPROP_TRIGGERTIMES)) {
		const cmd_long *c = nullptr;
		int kind = 0;	// 1 ATN, 2 TDN instead of ATN, 3 MGS, 4 TDN alone
		if (cmd.ATN.is_supported()) {
			// With both counters present, TDN counts in every sensor mode but AREA (1). Step 11 of
			// set_propertyvalue_trigger makes the same choice, and the two must stay in step, or
			// the property shows one counter while the other is set.
			const bool tdn = cmd.TDN.is_supported() && sensormode != 1;
			c = tdn ? &cmd.TDN : &cmd.ATN;
			kind = tdn ? 2 : 1;
		} else if (cmd.MGS.is_supported()) {
			c = &cmd.MGS;
			kind = 3;
		} else if (cmd.TDN.is_supported()) {
			c = &cmd.TDN;
			kind = 4;
		}
		if (c != nullptr) {
			// If just one of ATN and TDN exists its range is fixed, so opening is enough. With
			// both, a change of sensor mode swaps the command behind the property and the range
			// has to be read again.
			const bool alone = !cmd.TDN.is_supported() || !cmd.ATN.is_supported();
			if (caps && (kind == 2 || kind == 3 || !alone || init)) {
				translate_attributes(p, c);
				p->reset_support();
				translate_support_values(p, c);
			}
			bool effective;
			if (kind == 3)
				effective = source == SRC_EXTERNAL && tmode == MODE_MULTIGATE;
			else
				effective = source == SRC_EXTERNAL && tmode == MODE_NORMAL && tactive == ACT_SYNCREADOUT &&
					    (kind != 4 || sensormode == 4);
			if (caps)
				p->set_effective(effective);
			// While the count has no effect the setter sends 1 to the camera, so reading it back
			// then would overwrite the user's number.
			if (vals && effective)
				update_property_value(p, 0, c->get_value());
		}
	}

	/* 5: TRIGGER DELAY. */
	if (zelo_property *p = work_property(ZELO_IDPROP_TRIGGERDELAY)) {
		// The order USO, light sheet OPH, ATD, ATD_long is shared with the setter and
		// on_query_propertyvalue_triggerdelay. OPH carries the delay only while AMD is 'L' or 'D';
		// on a camera that also has ATD the property moves between the two commands as AMD
		// changes.
		const bool lightsheet = cmd.OPH.is_supported() && (cmd.AMD.is_same('L') || cmd.AMD.is_same('D'));
		if (cmd.USO.is_supported()) {
			if (caps) {
				double lo = 0, hi = 0, step = 0, d = 0;
				cmd.get_ultra_shutter_offset_range(lo, hi, step);
				cmd.get_ultra_shutter_offset_default(d);
				p->set_attribute(ATTR_RW_ROUNDING);
				p->support_range(lo, hi, step);
				p->set_valuedefault(d);
				p->set_effective(cmd.is_triggermode_multigate());
			}
			if (vals) {
				double v = 0;
				cmd.get_ultra_shutter_offset(v);
				update_property_value(p, 0, v);
			}
		} else if (lightsheet) {
			const bool effective = source == SRC_EXTERNAL && tmode != MODE_START;
			// The range is rebuilt after opening only if ATD exists too, since the other command
			// may have left its own range on the property. The ATD branch does the same with OPH.
			if (caps && (init || cmd.ATD.is_supported())) {
				int lo = 0, hi = 0, step = 0;
				cmd.OPH.get_support_range(0, lo, hi, step);
				const int p1 = cmd.OPH.get_value(1);
				double line = 0;
				cmd.get_lineinterval(line);
				// The longest delay is what remains above the second parameter: with a maximum of
				// 100, a second parameter of 10 and 10 us per line, 90 lines or 900 us.
				const double top = (hi - (lo > p1 ? lo : p1)) * line;
				if (top > 0) {
					p->set_attribute(ATTR_RW_ROUNDING);
					p->support_range(0, top, step * line);
					p->set_valuedefault(cmd.OPH.get_valuedefault(0) * line);
				} else {
					// No room for a delay, or no known line interval: the property stays readable
					// with 0 as its only value.
					p->set_attribute(ZPROP_ATTR_READABLE);
					p->support_range(0, 0, 0);
				}
			}
			if (caps)
				p->set_effective(effective);
			if (vals) {
				double v = 0;
				// While the delay has no effect the camera holds 0, so the user's last value is
				// shown instead, put on the present grid.
				if (effective && writable(p) && get_lightsheet_triggerdelay(v))
					update_property_value(p, 0, v);
				else if (!effective)
					update_property_value(p, 0, last_on_grid(p));
			}
		} else if (cmd.ATD.is_supported()) {
			if (caps && (init || cmd.OPH.is_supported())) {
				p->set_attribute(ATTR_RW_ROUNDING);
				translate_support_values(p, &cmd.ATD);
			}
			if (caps)
				p->set_effective(source == SRC_EXTERNAL);
			if (vals)
				update_property_value(p, 0, source == SRC_EXTERNAL ? cmd.ATD.get_value() : last_on_grid(p));
		} else if (cmd.ATD_long.is_supported()) {
			if (caps && init) {
				int lo = 0, hi = 0, step = 0;
				// This command counts whole microseconds while the property is in seconds, hence
				// the factor 1e-6 on range, default and value.
				cmd.ATD_long.get_support_range(lo, hi, step);
				p->set_attribute(ATTR_RW_ROUNDING);
				p->support_range(lo * 1e-6, hi * 1e-6, step * 1e-6);
				p->set_valuedefault(cmd.ATD_long.get_valuedefault() * 1e-6);
			}
			if (caps)
				p->set_effective(source == SRC_EXTERNAL);
			if (vals && source == SRC_EXTERNAL)
				update_property_value(p, 0, cmd.ATD_long.get_value() * 1e-6);
		}
	}

	/* 6 and 7: TRIGGER GLOBAL EXPOSURE and FIRST TRIGGER BEHAVIOR. */
	if (zelo_property *p = work_property(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE); p != nullptr && cmd.ATG.is_supported()) {
		if (caps && init) {
			// The value 3 is on offer everywhere. A second one joins it if ATG takes 'O', and the
			// kind of global exposure decides whether that is 4 or 5.
			int offers[2] = { 3, 0 };
			int n = 1;
			if (cmd.ATG.is_support('O') && cmd.expo.globalexposure_kind == 1)
				offers[n++] = 4;
			else if (cmd.ATG.is_support('O') && cmd.expo.globalexposure_kind == 2)
				offers[n++] = 5;
			p->reset_support();
			p->support_modearray(offers, n);
			p->set_attribute(ATTR_RW_STREAM);
			p->set_attribute_readylocked();
			p->set_valuedefault(3);
		}
		const int effective = is_trigger_globalexposure_effective();
		if (caps)
			p->set_effective(effective);
		if (vals) {
			if (init)
				update_property_value(p, 0, 3);
			const double v = p->get_value(0);
			// If the setting has lost its effect, for example after a change of source, the camera
			// is put back to 'F' while the property keeps its value. Once it is effective again,
			// the same line sends 'O'. Comparing first avoids sending a letter the camera already
			// holds.
			const char want = effective && (v == 4 || v == 5) ? 'O' : 'F';
			if (!t.ATG.is_same(want))
				_submit_char(&t.ATG, want, 0);
		}
	}
	if (zelo_property *p = work_property(ZELO_IDPROP_FIRSTTRIGGERBEHAVIOR); p != nullptr && cmd.ATC.is_supported()) {
		if (caps && init) {
			const int offers[2] = { 1, 2 };
			p->reset_support();
			p->support_modearray(offers, 2);
			p->set_attribute(ATTR_RW_STREAM);
			p->set_attribute_readylocked();
			p->set_valuedefault(1);
		}
		const int effective = is_firsttrigger_behavior_effective();
		if (caps)
			p->set_effective(effective);
		if (vals) {
			if (init)
				update_property_value(p, 0, 1);
			const char want = effective && p->get_value(0) == 2 ? 'O' : 'F';
			// While effective, any difference is corrected. Otherwise a letter goes out only to
			// take back an 'O'.
			if (effective ? !t.ATC.is_same(want) : t.ATC.is_same('O'))
				_submit_char(&t.ATC, want, 0);
		}
	}

	/* 8: SYNC READOUT SYSTEM BLANK. */
	if (zelo_property *p = work_property(ZELO_IDPROP_SYNCREADOUTSYSTEMBLANK); p != nullptr && cmd.ESP.is_settable()) {
		if (caps && init) {
			const int offers[2] = { 1, 2 };
			p->reset_support();
			p->support_modearray(offers, 2);
			p->set_attribute(ATTR_RW);
		}
		if (caps)
			p->set_effective(is_triggeractive_syncreadout());
		if (vals)
			update_property_value(p, 0, cmd.ESP.is_same('F') ? 2 : 1);
	}

	/* 9 and 10: trigger enable. */
	zelo_property *ea = work_property(ZELO_IDPROP_TRIGGERENABLEACTIVE);
	zelo_property *ep = work_property(ZELO_IDPROP_TRIGGERENABLEPOLARITY);
	zelo_property *es = work_property(ZELO_IDPROP_TRIGGERENABLESOURCE);
	zelo_property *eb = work_property(ZELO_IDPROP_TRIGGERENABLEBURSTTIMES);
	// Two designs exclude each other here: cameras with DEM gate the trigger by DEM and DEN, the
	// others by CSC and ACP.
	if (cmd.DEM.is_supported()) {
		if (caps && init) {
			int offers[3], n = 0;
			// One letter serves two values: DEM 'E' with a DEN of 0 is value 4, and with a count
			// it is value 6. 'N' is value 2.
			if (cmd.DEM.is_support('N'))
				offers[n++] = 2;
			if (cmd.DEM.is_support('E') && cmd.DEN.is_supported()) {
				if (cmd.DEN.is_support(0))
					offers[n++] = 4;
				offers[n++] = 6;
			}
			if (ea != nullptr) {
				ea->reset_support();
				ea->support_modearray(offers, n);
				ea->set_attribute(n >= 2 ? ATTR_RW : ATTR_R);
			}
			if (ep != nullptr && cmd.DEP.is_supported()) {
				translate_attributes(ep, &cmd.DEP);
				translate_support_values(ep, &cmd.DEP, valuemap_trigger_polarity);
			}
			if (eb != nullptr && cmd.DEN.is_supported()) {
				int lo = 0, hi = 0, step = 0;
				cmd.DEN.get_support_range(lo, hi, step);
				// A DEN of 0 already means value 4, so the burst count starts at 1. A DEN range of
				// 0 to 100 with a default of 0 becomes 1 to 100 with a default of 1.
				lo = lo < 1 ? 1 : lo;
				eb->set_attribute(ATTR_RW);
				eb->support_longrange(lo, hi, step);
				const int d = cmd.DEN.get_valuedefault();
				eb->set_valuedefault(d > lo ? d : lo);
			}
		}
		zelo_property *sm = work_property(ZELO_IDPROP_SENSORMODE);
		// Only cameras that offer the TDI sensor mode (4) get their effect recomputed, and the
		// gate has an effect in that mode alone.
		if (caps && sm != nullptr && sm->is_support(4)) {
			const bool tdi = sensormode == 4;
			if (ea != nullptr)
				ea->set_effective(tdi);
			if (ep != nullptr)
				ep->set_effective(tdi && cmd.DEM.is_same('E'));
			if (eb != nullptr)
				eb->set_effective(tdi && value_or(ea, 0) == 6);
		}
		if (vals && init) {
			if (ea != nullptr)
				update_property_value(ea, 0, cmd.DEM.is_same('E') ? (cmd.DEN.get_value() != 0 ? 6 : 4) : 2);
			const double v = value_of_letter(valuemap_trigger_polarity, cmd.DEP.get_value());
			if (ep != nullptr && cmd.DEP.is_supported() && v > 0)
				update_property_value(ep, 0, v);
		}
	} else {
		// CSC and ACP matter only while the device buffer mode is 2.
		const bool snapshot = value_or(work_property(ZELO_IDPROP_DEVICEBUFFERMODE), 0) == 2;
		if (cmd.CSC.is_supported()) {
			if (caps && init) {
				int offers[2], n = 0;
				if (cmd.CSC.is_support('B'))
					offers[n++] = 5;
				if (cmd.CSC.is_support('O'))
					offers[n++] = 6;
				if (es != nullptr) {
					es->reset_support();
					es->support_modearray(offers, n);
					es->set_attribute(n >= 2 ? ATTR_RW : ATTR_R);
					if (n > 0)
						es->set_userset_lastvalue(offers[0]);
				}
				int acts[2], k = 0;
				if (cmd.CSC.is_support('S'))
					acts[k++] = 2;
				// Value 4 needs an enable source, so it is offered only if CSC takes 'B' or 'O'.
				if (n > 0)
					acts[k++] = 4;
				if (ea != nullptr) {
					ea->reset_support();
					ea->support_modearray(acts, k);
					ea->set_attribute(k >= 2 ? ATTR_RW : ATTR_R);
				}
			}
			if (caps) {
				if (ea != nullptr)
					ea->set_effective(source == SRC_EXTERNAL && snapshot);
				if (es != nullptr)
					es->set_effective(source == SRC_EXTERNAL && snapshot && !cmd.CSC.is_same('S'));
			}
			if (vals) {
				if (init) {
					if (ea != nullptr)
						ea->set_userset_lastvalue(4, 1);
					if (es != nullptr)
						es->set_userset_lastvalue(5, 1);
				}
				double a, s;
				// For an internal trigger the setter puts CSC to 'S' whatever the user chose.
				// Reading that letter back would lose the choice, so the last values are shown
				// instead.
				if (internal || source == SRC_INTERNAL) {
					a = ea != nullptr ? ea->get_userset_lastvalue() : 0;
					s = es != nullptr ? es->get_userset_lastvalue() : 0;
				} else if (cmd.CSC.is_same('B') || cmd.CSC.is_same('O')) {
					s = cmd.CSC.is_same('B') ? 5 : 6;
					a = 4;
				} else {
					// CSC 'S' says nothing about the source, so the user's last one is kept.
					s = es != nullptr ? es->get_userset_lastvalue() : 0;
					a = 2;
				}
				if (writable(ea))
					update_property_value(ea, 0, a);
				if (writable(es))
					update_property_value(es, 0, s);
			}
		}
		if (cmd.ACP.is_supported() && ep != nullptr) {
			if (caps && init) {
				translate_attributes(ep, &cmd.ACP);
				translate_support_values(ep, &cmd.ACP, valuemap_trigger_polarity);
			}
			if (caps)
				ep->set_effective(snapshot && !cmd.CSC.is_same('S'));
			if (vals) {
				const double v = value_of_letter(valuemap_trigger_polarity, cmd.ACP.get_value());
				if (v > 0)
					update_property_value(ep, 0, v);
				if (init)
					ep->set_userset_lastvalue(ep->get_value(0), 1);
			}
		}
	}

	/* 11 to 13: impedance and thresholds. */
	struct lettered {
		int id;
		const cmd_char *c;
		const VALUEMAP *map;
	} letters[] = {
		{ ZELO_IDPROP_TRIGGERIMPEDANCE, &cmd.ATI, valuemap_trigger_impedance },
		{ ZELO_IDPROP_TIMESTAMPTRIGGERPOLARITY, &cmd.TTP, valuemap_trigger_polarity },
		{ ZELO_IDPROP_TIMESTAMPTRIGGERIMPEDANCE, &cmd.TTI, valuemap_trigger_impedance },
	};
	for (const lettered &l : letters) {
		zelo_property *p = work_property(l.id);
		if (p == nullptr || !l.c->is_supported())
			continue;
		if (caps) {
			translate_attributes(p, l.c);
			translate_support_values(p, l.c, l.map);
		}
		// As with the polarity, the camera's setting at opening counts as the user's last value.
		if (vals && init)
			p->set_userset_lastvalue(p->get_value(0), 1);
	}
	struct thousandths {
		int id;
		const cmd_long *c;
		bool always;	// the time stamp's threshold: capability at open only, always effective
	} thresholds[] = {
		{ ZELO_IDPROP_TRIGGERTHRESHOLD, &cmd.ATT, false },
		{ ZELO_IDPROP_TIMESTAMPTRIGGERTHRESHOLD, &cmd.TTT, true },
	};
	for (const thousandths &h : thresholds) {
		zelo_property *p = work_property(h.id);
		if (p == nullptr || !h.c->is_supported())
			continue;
		int lo = 0, hi = 0, step = 0;
		// The commands count thousandths, so 1500 shows as 1.5. The setter multiplies by 1000 on
		// the way back. If the range cannot be read, the property is left without one.
		if (caps && init && h.c->get_support_range(lo, hi, step)) {
			p->set_attribute(ATTR_RW_ROUNDING);
			p->support_range(lo * 0.001, hi * 0.001, step * 0.001);
			p->set_valuedefault(h.c->get_valuedefault() * 0.001);
		}
		if (caps && (!h.always || init))
			p->set_effective(h.always || source == SRC_EXTERNAL);
		if (vals && readable(p))
			update_property_value(p, 0, h.c->get_value() * 0.001);
	}
	return 1;
}

/*
 * The camera's own fall-back to internal trigger.
 */

int viewtavo::inquire_propertyvalue_trigger(zelo_property *p)
{
	// Only TRIGGER SOURCE can change on the camera's side; the other properties are declined.
	if (p == nullptr || p->get_id() != ZELO_IDPROP_TRIGGERSOURCE)
		return ZELOERR_NOTIMPLEMENT;
	TAVO_COMMAND &t = tavocmd;
	// In sync mode the camera is not asked. There use_interfacetrigger moves a software start back
	// to internal itself.
	if (get_syncmode())
		return p->get_value(0) == SRC_SOFTWARE ? 1 : ZELOERR_NOTIMPLEMENT;
	VIEWERR err = 0;
	if (!inquire_tavocmd(err, &t.AMD))
		return err < 0 ? err : ZELOERR_UNREACH;
	// With amd_start_deferred the setter stacks the AMD letter of an external start, so the
	// command's own value is taken and not the camera's.
	const char letter = t.amd_start_deferred ? t.AMD.get_value() : t.AMD.get_cameravalue();
	// Once the source has fallen back it no longer needs watching, so the volatile mark goes
	// together with the old value.
	auto to_internal = [&]() {
		update_property_value(p, 0, SRC_INTERNAL);
		p->remove_attribute(PROPATTR_VOLATILE);
	};
	// The second letter tells whether the mode named by AMD now runs on its internal trigger
	// ('I'). If it cannot be read, the source is left alone and the inquiry still succeeds.
	auto follow = [&](cmd_char &c) {
		VIEWERR e = 0;
		if (inquire_tavocmd(e, &c) && c.get_cameravalue() == 'I')
			to_internal();
	};
	switch (letter) {
	case 'N':
		// While the setter's softstart_active is set, 'N' is not taken as a fall-back and the
		// source stays software.
		if (!t.softstart_active) {
			// The mark is read before it is removed below. Only the inquiry that finds the source
			// still volatile copies AET into the exposure's last value, so later ones cannot
			// overwrite what the user has set since.
			const bool wasvolatile = (p->get_attribute() & PROPATTR_VOLATILE) != 0;
			update_property_value(p, 0, SRC_INTERNAL);
			zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
			if (wasvolatile && t.ATC.is_same('O') && exposure != nullptr)
				exposure->set_userset_lastvalue(t.AET.get_value(), 1);
			p->remove_attribute(PROPATTR_VOLATILE);
		}
		break;
	case 'T':
	case 'X':
		follow(t.TMD);
		break;
	case 'L':
	case 'D':
		follow(t.LSM);
		break;
	case 'W':
		follow(t.WMD);
		break;
	case 'E':
		// The pulse generator started by one trigger also ends in internal running, but not when
		// the setter routed it itself to pace another source.
		if (t.masterpulse_on_esc() && t.PMD.is_same('S') && !t.pulse_generator_routed)
			to_internal();
		break;
	default:
		break;
	}
	return 1;
}

/*
 * After a sensor-mode change the trigger count goes to the command that
 * counts in the new mode.
 */

int viewtavo::update_triggertimes_value()
{
	zelo_property *p = work_property(ZELO_IDPROP_TRIGGERTIMES);
	if (p == nullptr || !(p->get_attribute() & (ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE)))
		return 1;
	TAVO_COMMAND &t = tavocmd;
	// The count is taken from the property, which keeps the user's number even while the camera
	// holds 1.
	const int v = (int)p->get_value(0);
	const char amd = t.AMD.get_value();
	cmd_long *c = nullptr;
	bool need = false;
	if (t.ATN.is_supported()) {
		// The mode is judged by the AMD letter: 'T' and 'X' count on TDN while TMD is 'E'. ATN
		// counts under AMD 'E' with EMD 'S', and MGS with EMD 'U'.
		if (t.TDN.is_supported() && (amd == 'T' || amd == 'X')) {
			c = &t.TDN;
			need = t.TMD.is_same('E');
		} else {
			c = &t.ATN;
			need = amd == 'E' && t.EMD.is_same('S');
		}
	} else if (t.TDN.is_supported()) {
		c = &t.TDN;
		need = (amd == 'T' || amd == 'X') && t.TMD.is_same('E');
	} else if (t.MGS.is_supported()) {
		c = &t.MGS;
		need = amd == 'E' && t.EMD.is_same('U');
	}
	if (c != nullptr) {
		// A counter the new mode does not use goes back to 1. With a property value of 5, the
		// command gets 5 if it counts and 1 if not, and the property stays at 5 either way.
		_submit_long(c, need ? v : 1);
		p->set_effective(need);
	}
	return 1;
}

int viewtavo::reflect_propertyvalue_trigger()
{
	// Under this scheme the setter may have left AMD on a triggered letter, so 'N' is stacked once
	// the source is internal.
	if (tavocmd.triggerscheme == 8 && is_triggersource_internal() && !tavocmd.AMD.is_same('N'))
		_stack_char(&tavocmd.AMD, 'N');
	return 1;
}

/*
 * TRIGGER DELAY onto what the camera takes.
 */

int viewtavo::on_query_propertyvalue_triggerdelay(double &value, int option)
{
	const TAVO_COMMAND &t = tavocmd;
	double lo = 0, hi = 0, step = 0;
	if (t.USO.is_settable()) {
		t.get_ultra_shutter_offset_range(lo, hi, step);
	} else if (t.OPH.is_settable() && (t.AMD.is_same('L') || t.AMD.is_same('D'))) {
		// The delay is measured from zero, so lo stays 0 and only the span of OPH counts: 1 to 101
		// at 10 us per line gives 0 to 1000 us. The step is the OPH step in line times.
		int m = 0, M = 0, s = 0;
		t.OPH.get_support_range(0, m, M, s);
		double line = 0;
		t.get_lineinterval(line);
		hi = (M - m) * line;
		step = s * line;
	} else if (t.ATD.is_settable()) {
		t.ATD.get_support_range(lo, hi, step);
	} else if (t.ATD_long.is_settable()) {
		int m = 0, M = 0, s = 0;
		t.ATD_long.get_support_range(m, M, s);
		/* Held where whole microseconds fit an int; beyond is beyond the range. */
		const double asked = floor(value * 1e6 + 0.5);
		const int us = asked < -1e9 ? -1000000000 : asked > 1e9 ? 1000000000 : (int)asked;
		const int k = s > 0 ? (us - m) / s : 0;
		const int g = m + k * s;
		const int c = (int8_t)((uint32_t)option >> 24);
		int result;
		if (option == 0 || option == OPTION_NEAREST || option == OPTION_NOTBELOW_SINGLE) {
			if (k <= 0 || s <= 0)
				result = m;
			else if (g < M)
				result = option == OPTION_NEAREST && us - g > g + s - us ? g + s : g;
			else
				result = M;
		} else {
			// The signed step count is applied to the grid index, and a move beyond either end is
			// refused with value unchanged.
			if (s <= 0 || k + c < 0 || g + c * s > M)
				return ZELOERR_OUTOFRANGE;
			result = g + c * s;
		}
		value = result * 1e-6;
		return 1;
	} else {
		return ZELOERR_NOTSUPPORT;
	}
	// The branches that only worked out a range meet here; ATD_long has already returned.
	return grid_query(lo, hi, step, value, option);
}

/*
 * The old interface's trigger modes and the interface trigger.
 */

int viewtavo::triggermode_to_triggerproperties(int mode, int &sensormode, int &source, int &triggermode, int &active)
{
	// The present sensor mode is filled in before the base class runs, so modes that do not touch
	// it keep it.
	sensormode = get_sensormode();
	const int r = viewgrab::triggermode_to_triggerproperties(mode, sensormode, source, triggermode, active);
	if (r < 0)
		return r;
	const TAVO_COMMAND &t = tavocmd;
	// Which TDI the old modes mean depends on the camera: 10 if TDI stands for the extended one,
	// otherwise 4.
	const int tdi = use_tdi_as_tdi_extend() ? 10 : 4;
	switch (mode) {
	case 0x20:
		// The slots this camera has decide the outcome in these cases, so the properties returned
		// lead the setter to a combination it can send.
		if (t.reread_trigger_interval())
			active = ACT_SYNCREADOUT;
		break;
	case 0x40:
		if (t.synccmd_extpivpulse != nullptr)
			active = ACT_SYNCREADOUT;
		break;
	case 0x80:
		if (t.synccmd_tdiedge != nullptr)
			active = 1;
		else
			sensormode = tdi;
		break;
	case 0x100:
		if (t.synccmd_tdiinternal2 == nullptr && t.synccmd_tdiinternal3 == nullptr)
			sensormode = tdi;
		break;
	default:
		break;
	}
	return r;
}

int viewtavo::use_interfacetrigger(int kind)
{
	// The base class goes first, and nothing is remembered if it refuses.
	const int r = viewgrab::use_interfacetrigger(kind);
	if (r >= 0 && kind != 0x100 && kind != 0x200)	// not a suspend or resume
		m_interfacetrigger = kind;
	if (r >= 0 && get_syncmode()) {
		zelo_property *source = work_property(ZELO_IDPROP_TRIGGERSOURCE);
		// A start trigger is used up once it has been given. In sync mode nothing else would move
		// the source back, because inquire_propertyvalue_trigger does not ask the camera then.
		if (value_or(source, 0) == SRC_SOFTWARE &&
		    value_or(work_property(ZELO_IDPROP_TRIGGERMODE), 0) == MODE_START) {
			update_property_value(source, 0, SRC_INTERNAL);
			source->remove_attribute(PROPATTR_VOLATILE);
		}
	}
	return r;
}
