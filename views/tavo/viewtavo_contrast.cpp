/*
 * The TAVO view's contrast enhance group: CONTRAST OFFSET (CEO, mirrored
 * on the models whose offset runs the other way), CONTRAST GAIN by the
 * model's gain form (the amplifier letter SAG, the colour triple MCG with
 * per-channel ratios, the second CEG object, the plain CEG with its
 * high-dynamic-range convention, or the tap pair CEG/A and CEG/B), HIGH
 * DYNAMIC RANGE MODE and DIRECT GAIN MODE, under which CONTRAST GAIN shows
 * and takes the gain of the model's table instead of the count.
 */
#include "viewtavo.h"

#include <math.h>

#include <algorithm>

#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

enum {
	ATTR_READWRITE = 0x30000,
	// Set on CONTRAST GAIN only while DIRECT GAIN MODE is on; going back to counts removes it
	// again.
	ATTR_GAINROUNDING = 0x00C00000,
	OFF = 1,
	ON = 2,
	MODELFLAG_DIRECTGAIN = 0x8,	// model_flags2: DIRECT GAIN MODE is offered
	OPTION_RATIO = (int)0x80000000,
	// Element i of an array has the id first + i * 0x10. With 256 elements the gain ids fill
	// 0x381000 up to 0x381FFF, so the offset array begins right behind them and set_tapcalib can
	// tell the two apart by id range alone.
	TAPCALIB_GAIN = 0x381000,	// TAPCALIB GAIN[0], elements 0x10 apart
	TAPCALIB_OFFSET = 0x382000,
	TAPCALIB_ELEMENTS = 256,
	/* Second attribute word: the count property of an array, its first
	 * element and the elements after it. */
	ATTR2_ARRAYCOUNT = 0x10000000,
	ATTR2_ARRAYFIRST = 0x8000000,
	ATTR2_ARRAYFOLLOWING = 0x4000000,
};

/* The form that carries CONTRAST GAIN, the first that applies. */
enum gainform { GAIN_NONE, GAIN_AMPLIFIER, GAIN_MCG, GAIN_CEG2, GAIN_CEG_HDR, GAIN_CEG, GAIN_TAPPAIR, GAIN_PERTAP, GAIN_PERVIEW };

/* The count of a gain-table index held inside the table. */
double table_gain(const double *table, int count, int index)
{
	// An index past either end takes the nearest entry: with 256 entries, 300 reads entry 255 and
	// -5 reads entry 0. The table must hold at least one entry, which the callers check before
	// they come here.
	return table[std::max(0, std::min(index, count - 1))];
}

// Reflects a value inside the command's own range, so it is its own inverse and serves both for
// showing and for sending. In a range of 0 to 255 a value of 10 becomes 245, and 245 becomes 10
// again.
int mirrored(const cmd_long &c, int value)
{
	int32_t lo = 0, hi = 0, step = 0;
	c.get_support_range(lo, hi, step);
	return lo + hi - value;
}

} // namespace

// The order of the tests is the priority: a model that supports several forms gets the first
// match. Updating, setting and inquiring each ask here afresh instead of keeping the answer, so
// they agree as long as the order lives in this one place.
static gainform contrast_gainform(const TAVO_COMMAND &t)
{
	if (t.is_contrastgain_amplifiergain())
		return GAIN_AMPLIFIER;
	if (t.MCG.is_supported())
		return GAIN_MCG;
	if (t.is_CEG2_effective())
		return GAIN_CEG2;
	// On the HDR models a CEG count of 0 is not a gain but the switch into high dynamic range,
	// which is why they need a form of their own.
	if (t.CEG.is_supported())
		return t.gain_zero_is_hdr ? GAIN_CEG_HDR : GAIN_CEG;
	if (t.CEG_A.is_supported())
		return GAIN_TAPPAIR;
	if (t.CEG_ch.is_supported())
		return GAIN_PERTAP;
	if (t.CEG2_ch.is_supported())
		return GAIN_PERVIEW;
	return GAIN_NONE;
}

/* The command the direct gain reads: the plain CEG, or the second CEG
 * object where it carries the gain; null for models without one. */
static cmd_long *directgain_command(TAVO_COMMAND &t)
{
	// A model missing from this list gets null, and update_properties_contrast_directgain then
	// leaves CONTRAST GAIN as its gain form wrote it. A new model with a gain table needs its case
	// here.
	switch (t.cameramodel) {
	case 60:
	case 62:
	case 97:
		return &t.CEG;
	case 57:
	case 58:
	case 59:
	case 63:
		return t.is_CEG2_effective() ? &t.CEG2 : &t.CEG;
	default:
		return nullptr;
	}
}

// Rewrites the range, default and value of CONTRAST GAIN in the unit of the current mode: counts,
// or gains of the model's table. It reads the mode from the DIRECT GAIN MODE property, so that
// property must hold its new value before the call. The flags come as capabilities, then values,
// the reverse of update_properties_contrastenhance.
int viewtavo::update_properties_contrast_directgain(const TAVO_COMMAND &, int capabilities, int values,
						    int initialising)
{
	TAVO_COMMAND &t = tavocmd;
	cmd_long *c = directgain_command(t);
	zelo_property *gain = work_property(ZELO_IDPROP_CONTRASTGAIN);
	if (c == nullptr || gain == nullptr)
		return 1;
	zelo_property *mode = work_property(ZELO_IDPROP_DIRECTGAINMODE);
	const bool direct = readable(mode) && mode->get_value(0) == ON;
	// Without a table direct gain still works, but range, default and value stay counts.
	const bool table = m_directgainlist != nullptr && m_directgaincount > 0;
	int32_t lo = 0, hi = 0, step = 0;
	c->get_support_range(lo, hi, step);
	if (capabilities) {
		if (!direct) {
			gain->remove_attribute(ATTR_GAINROUNDING);
			if (t.gain_zero_is_hdr) {
				translate_attributes(gain, c);
				// The range starts at 1 because count 0 is taken by HDR and must not be selectable
				// as a gain.
				gain->support_longrange(1, hi, step);
			} else {
				translate_support_values(gain, c);
			}
			gain->set_valuedefault(c->get_valuedefault());
		} else {
			if (table) {
				// The ends of the count range are looked up in the table: counts 0 to 255 with a
				// 256-entry table give the range from entry 0 to entry 255. This relies on the
				// table rising with the count.
				gain->support_range(table_gain(m_directgainlist, m_directgaincount, lo),
						    table_gain(m_directgainlist, m_directgaincount, hi), 0.01);
				gain->set_valuedefault(table_gain(m_directgainlist, m_directgaincount,
								  c->get_valuedefault()));
			} else {
				gain->support_range(t.gain_zero_is_hdr ? 1 : lo, hi, step);
				gain->set_valuedefault(c->get_valuedefault());
			}
			gain->add_attribute(ATTR_GAINROUNDING);
		}
	}
	if (values) {
		const int count = c->get_value();
		// A count of 0 says that HDR is on and tells nothing about the gain, so it must not
		// overwrite the gain kept in the property.
		if (t.gain_zero_is_hdr && count == 0) {
			/* HDR: the gain keeps its value, in the unit now shown. */
			if (initialising && table) {
				const double v = gain->get_value(0);
				// The kept value is still in the unit of the mode just left. Going to direct gain,
				// a kept count of 100 is used as an index and becomes table entry 100; going back,
				// the table is searched for the gain to find its count.
				gain->set_value(direct ? table_gain(m_directgainlist, m_directgaincount, (int)v)
						       : search_from_valuemap(v, m_directgainlist, m_directgaincount),
						0, direct ? 1 : 0);
			}
		} else {
			gain->set_value(direct && table ? table_gain(m_directgainlist, m_directgaincount, count) : count,
					0, direct ? 1 : 0);
		}
	}
	return 1;
}

/* A per-tap array (TAPCALIB GAIN or OFFSET) from a channel form: NUMBER
 * OF TAPCALIB fixed at the camera's tap count at open, each element the
 * channel's value; taps beyond the array are not shown. */
void viewtavo::update_tapcalib(cmd_long_ch &c, int firstid, int values, int capabilities)
{
	const int taps = c.get_channel_count();
	zelo_property *number = work_property(ZELO_IDPROP_NUMBEROFTAPCALIB);
	// Both the per-tap offset and the per-tap gain come through here at open. The first one fills
	// the count, and the test for a readable property keeps the second from doing it again.
	if (m_opening && number != nullptr && !readable(number)) {
		number->set_attribute(0x10000);
		number->set_attribute2(ATTR2_ARRAYCOUNT, 0);
		number->support_longrange(taps, taps, 0);
		number->set_value(taps, 0, 1);
	}
	int32_t lo = 0, hi = 0, step = 0;
	c.get_support_range(lo, hi, step);
	for (int i = 0; i < taps; i++) {
		zelo_property *p = array_property(firstid, i);
		if (p == nullptr)
			break;
		// The first element carries a different second attribute word from those after it, so the
		// loop index decides which one is set.
		if (capabilities) {
			translate_attributes(p, &c);
			p->support_longrange(lo, hi, step);
			p->set_attribute2(i == 0 ? ATTR2_ARRAYFIRST : ATTR2_ARRAYFOLLOWING, 0);
		}
		// Channels count from 1 while array elements count from 0: element 0 shows channel 1. A
		// channel that cannot be selected leaves its element's value alone.
		if (values && c.set_target_channel(i + 1) > 0)
			p->set_value(c.get_value());
	}
	// The loop leaves the command pointing at the last tap, so the target goes back to 0 for
	// whoever uses the command next.
	c.set_target_channel(0);
}

/* The gain per view (channel n of the per-view CEG is view n): the views'
 * copies show their channels, the all-views copy their common value (the
 * larger, marked view-independent, when they differ), and CONTRAST GAIN
 * the all-views copy. */
void viewtavo::update_contrast_perview(int capabilities, int values)
{
	TAVO_COMMAND &t = tavocmd;
	cmd_long_ch &c = t.CEG2_ch;
	zelo_property *gain = work_property(ZELO_IDPROP_CONTRASTGAIN);
	// Entry 0 is the all-views copy and view n is entry n + 1, so the values of views 1 and 2 go
	// to entries 2 and 3.
	zelo_property *copy[4] = {};
	for (int i = 0; i < 4; i++)
		copy[i] = get_viewcopy(ZELO_IDPROP_CONTRASTGAIN, i);
	int32_t lo = 0, hi = 0, step = 0;
	c.get_support_range(lo, hi, step);
	// The copies get their attributes, range and default only at open; later calls refresh nothing
	// but values.
	if (capabilities && m_opening) {
		const int attr = get_propattr(&c);
		for (zelo_property *p : copy) {
			if (p == nullptr)
				continue;
			p->set_attribute(attr);
			p->support_longrange(lo, hi, step);
			p->set_valuedefault(c.get_valuedefault());
			p->set_userset_lastvalue(c.get_valuedefault(), 1);
		}
		// With no all-views copy to take them from, CONTRAST GAIN gets the attributes and range
		// directly.
		if (copy[0] == nullptr) {
			translate_attributes(gain, &c);
			gain->support_longrange(lo, hi, step);
			gain->set_valuedefault(c.get_valuedefault());
		}
	}
	// At open the values are read even if the caller asked for capabilities only.
	if (!values && !m_opening)
		return;
	int v[2] = { 0, 0 };
	// A view without a channel is skipped and keeps the 0 it started with, so the larger-of-two
	// below then yields the other view's gain: 40 and 0 give 40.
	for (int view = 1; view <= 2; view++) {
		if (view > c.get_channel_count() || !c.set_target_channel(view))
			continue;
		v[view - 1] = c.get_value();
		if (copy[view + 1] != nullptr)
			copy[view + 1]->set_value(v[view - 1], 0, 1);
	}
	c.set_target_channel(0);
	// Views at 30 and 50 show 50 as the common value, and the all-views copy is marked as
	// view-independent because they differ.
	const int common = std::max(v[0], v[1]);
	if (copy[0] != nullptr) {
		copy[0]->set_value(common, 0, 1);
		copy[0]->set_multiprop_viewindependent(v[0] != v[1]);
		gain->copy_attributes(copy[0], 1);
	} else {
		gain->set_value(common, 0, 1);
	}
}

// Runs in three stages: offset, gain by the model's form, then direct gain, which may replace what
// the second stage wrote. Work done under m_opening happens once, so values the user chose later
// survive the updates that follow. The return value is 1 whatever was supported.
int viewtavo::update_properties_contrastenhance(const TAVO_COMMAND &cmd, int values, int capabilities)
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *offset = work_property(ZELO_IDPROP_CONTRASTOFFSET);
	zelo_property *gain = work_property(ZELO_IDPROP_CONTRASTGAIN);
	zelo_property *hdr = work_property(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	zelo_property *directmode = work_property(ZELO_IDPROP_DIRECTGAINMODE);

	if (t.CEO.is_supported() && offset != nullptr) {
		if (capabilities) {
			translate_attributes(offset, &t.CEO);
			translate_support_values(offset, &t.CEO);
			offset->set_effective(t.is_contrastoffset_effective());
		}
		if (values)
			offset->set_value(t.inverted_offset() ? mirrored(t.CEO, t.CEO.get_value()) : t.CEO.get_value());
	}

	if (t.CEO_ch.is_supported())
		update_tapcalib(t.CEO_ch, TAPCALIB_OFFSET, values, capabilities);

	// Shared by the forms whose gain is one plain command, CEG2 and CEG: range and value pass
	// through unchanged.
	auto from = [&](cmd_long *c) {
		if (capabilities) {
			translate_attributes(gain, c);
			translate_support_values(gain, c);
		}
		if (values)
			gain->set_value(c->get_value());
	};
	if (gain != nullptr) {
		switch (contrast_gainform(t)) {
		case GAIN_AMPLIFIER: {
			if (capabilities) {
				translate_attributes(gain, &t.SAG);
				translate_support_values(gain, &t.SAG, valuemap_amplifiergain);
			}
			double v;
			// A letter the map does not know leaves the shown gain as it was.
			if (values && valuemap_lookup(valuemap_amplifiergain, t.SAG.get_value(), v))
				gain->set_value(v);
			break;
		}
		case GAIN_MCG:
			// Only filled at open. Afterwards the shown values change through the setter and the
			// inquiry, so a later group update cannot disturb the channel values and ratios.
			if (m_opening) {
				if (capabilities) {
					translate_attributes(gain, &t.CEG);
					translate_support_values(gain, &t.CEG);
					gain->support_channel(3);
					gain->add_attribute(ZPROP_ATTR_HASRATIO);
				}
				if (values)
					gain->set_value(t.MCG.get_value(0));
			}
			break;
		case GAIN_CEG2:
			from(&t.CEG2);
			break;
		case GAIN_CEG_HDR: {
			int32_t lo = 0, hi = 0, step = 0;
			t.CEG.get_support_range(lo, hi, step);
			if (capabilities && hdr != nullptr) {
				int modes[2] = { OFF, ON };
				// Models that need SSP for HDR offer only OFF while SSP reads 'U'; otherwise both
				// modes are offered. The list is rebuilt on each capabilities update, since SSP
				// can change.
				const int n = t.hdr_needs_ssp && t.SSP.get_value() == 'U' ? 1 : 2;
				if (m_opening)
					hdr->set_attribute(ATTR_READWRITE);
				hdr->support_modearray(modes, n);
				if (m_opening) {
					translate_attributes(gain, &t.CEG);
					gain->support_longrange(1, hi, step);
					gain->set_valuedefault(t.CEG.get_valuedefault());
				}
				// Where ASL exists, HDR counts only while it reads 'G'. The setter tests the same
				// attribute before it sends 0 for HDR.
				hdr->set_effective(!t.ASL.is_supported() || t.ASL.get_value() == 'G');
			}
			if (values) {
				const int v = t.CEG.get_value();
				// The mode is derived from the count once, at open: 0 opens as ON and any other
				// count as OFF. Later the property holds the user's choice.
				if (m_opening && hdr != nullptr)
					hdr->set_value(v == 0 ? ON : OFF);
				// A count of 0 means HDR, so the last real gain stays in the property. The setter
				// needs it to send the gain back when HDR is turned off.
				if (v != 0)
					gain->set_value(v, 0, 1);
			}
			/* After the values: the mode the camera opened in counts. */
			if (capabilities && hdr != nullptr)
				gain->set_effective(!((hdr->get_attribute() & ZPROP_ATTR_EFFECTIVE) &&
						      hdr->get_value(0) == ON));
			break;
		}
		case GAIN_CEG:
			// A CEG marked for requery is read from the camera before its value is shown. Removing
			// the mark makes this happen once per marking instead of at each update.
			if (values && (t.CEG.get_support() & COMMAND_SUPPORT_REQUERY)) {
				VIEWERR err = 1;
				inquire_tavocmd(err, &t.CEG);
				t.CEG.remove_support(COMMAND_SUPPORT_REQUERY);
			}
			from(&t.CEG);
			break;
		case GAIN_TAPPAIR:
			if (capabilities) {
				translate_attributes(gain, &t.CEG_A);
				gain->support_channel(2);
				translate_support_values(gain, &t.CEG_A);
			}
			if (values) {
				const int a = t.CEG_A.get_value(), b = t.CEG_B.get_value();
				// Channel 0 stands for both taps and shows the larger gain: taps at 10 and 12 show
				// 12, with 10 and 12 on channels 1 and 2.
				gain->set_value(std::max(a, b));
				gain->set_value(a, 1);
				gain->set_value(b, 2);
			}
			break;
		case GAIN_PERTAP:
			update_tapcalib(t.CEG_ch, TAPCALIB_GAIN, values, capabilities);
			break;
		case GAIN_PERVIEW:
			update_contrast_perview(capabilities, values);
			break;
		case GAIN_NONE:
			break;
		}
	}

	// Comes after the gain form because it rewrites the same property. At open the mode is set to
	// OFF first, as the call below reads it to choose the unit.
	if ((model_flags2 & MODELFLAG_DIRECTGAIN) && directmode != nullptr) {
		if (m_opening) {
			if (capabilities) {
				directmode->set_attribute(ATTR_READWRITE);
				const int modes[2] = { OFF, ON };
				directmode->support_modearray(modes, 2);
			}
			if (values)
				directmode->set_value(OFF);
		}
		update_properties_contrast_directgain(cmd, capabilities, values, m_opening);
	}
	return 1;
}

// The option packs three things: bits 0 to 3 the channel (0 for the whole), bit 31 that v is a
// ratio, and, for the per-view form, bits 24 to 27 the view. Ratios are handled before the range
// check because v is then no gain and cannot be measured against the gain's range.
int viewtavo::set_propertyvalue_contrastenhance(zelo_property *p, int option, double v)
{
	TAVO_COMMAND &t = tavocmd;
	const int channel = option & 0xF;
	const bool ratio = (option & OPTION_RATIO) != 0;
	zelo_property *gain = work_property(ZELO_IDPROP_CONTRASTGAIN);
	zelo_property *hdr = work_property(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	zelo_property *directmode = work_property(ZELO_IDPROP_DIRECTGAINMODE);

	/* The three MCG values of a gain and the three ratios. */
	auto mcg = [&](double value, const double ratios[3], int out[3]) {
		// Each product is rounded up, then held inside the property's range. A gain of 25 with a
		// ratio of 1.5 gives 37.5 and so 38; in a range ending at 255, a gain of 100 with a ratio
		// of 3 gives 255.
		for (int i = 0; i < 3; i++)
			out[i] = (int)std::min(p->get_valuemax(), std::max(p->get_valuemin(), ceil(ratios[i] * value)));
	};
	if (ratio) {
		if (!(p->get_attribute() & ZPROP_ATTR_HASRATIO))
			return ZELOERR_NOTWRITABLE;
		if (v < 0)
			return ZELOERR_INVALIDPARAM;
		double ratios[3] = { p->get_ratio(1), p->get_ratio(2), p->get_ratio(3) };
		// Only the addressed channel takes the new ratio; the other two are sent again from their
		// stored ratios, since MCG takes all three values at once.
		if (channel >= 1 && channel <= 3)
			ratios[channel - 1] = v;
		int out[3];
		mcg(p->get_value(0), ratios, out);
		const int r = _submit_rgblong(&t.MCG, out[0], out[1], out[2]);
		if (r < 0)
			return r;
		// Stored only after the camera took the values, so a refusal leaves the old ratio in
		// place.
		if (channel >= 1 && channel <= 3)
			p->set_ratio(v, channel, 1);
		return 1;
	}
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;

	switch (p->get_id()) {
	case ZELO_IDPROP_HIGHDYNAMICRANGEMODE: {
		p->set_value(v);
		// Turning HDR on sends count 0; turning it off sends the gain kept in CONTRAST GAIN. With
		// a kept gain of 20, ON sends 0 and OFF sends 20. While the mode is not effective, ON also
		// sends the kept gain.
		const bool on = (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) && v == ON;
		_submit_long(&t.CEG, on ? 0 : (int)value_or(gain, 0));
		// The group is marked for update because whether CONTRAST GAIN is effective depends on the
		// mode just changed.
		m_groupupdate[0] |= TAVOGROUP_CONTRASTENHANCE;
		m_groupupdate[1] |= TAVOGROUP_CONTRASTENHANCE;
		return 1;
	}
	case ZELO_IDPROP_CONTRASTGAIN:
		break;
	case ZELO_IDPROP_CONTRASTOFFSET: {
		double value = v;
		if (t.inverted_offset())
			value = mirrored(t.CEO, (int)v);
		const int r = set_propertyvalue_long(p, option, &t.CEO, value, 1);
		// The command got the mirrored number, but the property must show what the user set: in a
		// range of 0 to 255, 10 is sent as 245 and shown as 10.
		if (r >= 0)
			p->set_value(v, channel);
		return r;
	}
	case ZELO_IDPROP_DIRECTGAINMODE:
		// The order matters: the mode is stored first because the update below reads it, and the
		// value type is switched before values in the new unit arrive. The update runs as
		// initialising so that a gain kept during HDR is converted too.
		p->set_value(v, 0, 1);
		if (gain != nullptr)
			gain->change_valuetype(v == ON ? ZPROP_TYPE_REAL : ZPROP_TYPE_LONG);
		update_properties_contrast_directgain(t, 1, 1, 1);
		return 1;
	default:
		return set_tapcalib(p, v);
	}

	/* CONTRAST GAIN. */
	if (readable(directmode) && directmode->get_value(0) == ON) {
		if (t.is_CEG2_effective())
			return set_propertyvalue_long(p, option, &t.CEG2, v, 1);
		// Here v is a gain of the table, not a count, so the table goes along for the way back to
		// a CEG count.
		return set_propertyvalue_mappedreal(p, option, &t.CEG, m_directgainlist, m_directgaincount, v, 1);
	}
	switch (contrast_gainform(t)) {
	case GAIN_AMPLIFIER:
		return set_propertyvalue_char(p, &t.SAG, v, valuemap_amplifiergain);
	case GAIN_MCG: {
		const double ratios[3] = { p->get_ratio(1), p->get_ratio(2), p->get_ratio(3) };
		int out[3];
		// Channel 0 sets the master gain and derives all three values from the ratios. Channels 1
		// to 3 derive them from the present master and replace just their own: with master 100 and
		// ratios 1, 1 and 1.5, setting channel 1 to 120 sends 120, 100 and 150.
		mcg(channel == 0 ? v : p->get_value(0), ratios, out);
		if (channel >= 1 && channel <= 3)
			out[channel - 1] = (int)v;
		const int r = _submit_rgblong(&t.MCG, out[0], out[1], out[2]);
		if (r < 0)
			return r;
		p->set_value(v, channel);
		return 1;
	}
	case GAIN_TAPPAIR: {
		// Channel 1 changes tap A and channel 2 tap B, the other tap being sent again with its
		// present value. Channel 0 puts v on both.
		const int a = channel == 2 ? t.CEG_A.get_value() : (int)v;
		const int b = channel == 1 ? t.CEG_B.get_value() : (int)v;
		int r = _submit_long(&t.CEG_A, a);
		if (r < 0)
			return r;
		r = _submit_long(&t.CEG_B, b);
		if (r < 0)
			return r;
		p->set_value(v, channel);
		return 1;
	}
	case GAIN_CEG_HDR:
		// While HDR is in force the new gain is only remembered. Sending it would replace the 0
		// that keeps the camera in HDR.
		if (hdr != nullptr && (hdr->get_attribute() & ZPROP_ATTR_EFFECTIVE) && hdr->get_value(0) == ON) {
			p->set_value(v);
			return 1;
		}
		return set_propertyvalue_long(p, option, &t.CEG, v, 1);
	case GAIN_CEG2:
		return set_propertyvalue_long(p, option, &t.CEG2, v, 1);
	case GAIN_CEG:
		return set_propertyvalue_long(p, option, &t.CEG, v, 1);
	case GAIN_PERVIEW: {
		/* The view of the option's bits 24-27 (0: both). */
		const int view = (option >> 24) & 0xF;
		// An option of 0x02000000 gives view 2. A view beyond the camera's channels is refused
		// before anything is sent.
		if (view > t.CEG2_ch.get_channel_count() || !t.CEG2_ch.set_target_channel(view))
			return ZELOERR_INVALIDPARAM;
		const int r = _submit_long(&t.CEG2_ch, (int)v);
		t.CEG2_ch.set_target_channel(0);
		// Runs after a refusal too, so the copies and CONTRAST GAIN show what the command holds.
		update_contrast_perview(0, 1);
		return r;
	}
	case GAIN_PERTAP:
	case GAIN_NONE:
		break;
	}
	return ZELOERR_INVALIDPROPERTYID;
}

/* TAPCALIB GAIN[i] and TAPCALIB OFFSET[i]: channel i + 1 of the per-tap forms. */
int viewtavo::set_tapcalib(zelo_property *p, double v)
{
	TAVO_COMMAND &t = tavocmd;
	const int id = p->get_id();
	cmd_long_ch *c;
	int first;
	// The id alone tells gain from offset and which tap: 0x381020 lies in the gain range, 0x20 /
	// 0x10 makes it element 2, and so channel 3.
	if (id >= TAPCALIB_GAIN && id < TAPCALIB_GAIN + TAPCALIB_ELEMENTS * 0x10) {
		c = &t.CEG_ch;
		first = TAPCALIB_GAIN;
	} else if (id >= TAPCALIB_OFFSET && id < TAPCALIB_OFFSET + TAPCALIB_ELEMENTS * 0x10) {
		c = &t.CEO_ch;
		first = TAPCALIB_OFFSET;
	} else {
		return ZELOERR_INVALIDPROPERTYID;
	}
	const int tap = (id - first) / 0x10;
	if (tap >= c->get_channel_count() || c->set_target_channel(tap + 1) <= 0)
		return ZELOERR_INVALIDPROPERTYID;
	if (!c->is_support((int)v))
		return ZELOERR_INVALIDPARAM;
	const int r = _submit_long(c, (int)v);
	if (r < 0)
		return r;
	p->set_value(v);
	return 1;
}

// Asks the camera first and writes the property only on success, so a failed inquiry leaves the
// shown value as it was and returns the error.
int viewtavo::inquire_propertyvalue_contrastenhance(zelo_property *p)
{
	TAVO_COMMAND &t = tavocmd;
	VIEWERR err = 1;
	switch (p->get_id()) {
	case ZELO_IDPROP_CONTRASTGAIN:
		switch (contrast_gainform(t)) {
		case GAIN_AMPLIFIER: {
			if (!inquire_tavocmd(err, &t.SAG))
				return err;
			double v;
			if (!valuemap_lookup(valuemap_amplifiergain, t.SAG.get_value(), v))
				return ZELOERR_UNREACH;
			p->set_value(v, 0, 1);
			return 1;
		}
		case GAIN_MCG:
			if (!inquire_tavocmd(err, &t.MCG))
				return err;
			// MCG numbers its values from 0 while the property's channels start at 1, as channel 0
			// is the master gain.
			for (int i = 0; i < 3; i++)
				p->set_value(t.MCG.get_value(i), i + 1, 1);
			return 1;
		case GAIN_TAPPAIR: {
			// Both taps must answer before anything is shown, so the pair and its larger value
			// belong together.
			if (!inquire_tavocmd(err, &t.CEG_A) || !inquire_tavocmd(err, &t.CEG_B))
				return err;
			const int a = t.CEG_A.get_value(), b = t.CEG_B.get_value();
			p->set_value(std::max(a, b), 0, 1);
			p->set_value(a, 1, 1);
			p->set_value(b, 2, 1);
			return 1;
		}
		default: {
			cmd_long *c = t.is_CEG2_effective() ? &t.CEG2 : &t.CEG;
			if (!inquire_tavocmd(err, c))
				return err;
			p->set_value(c->get_value(), 0, 1);
			return 1;
		}
		}
	case ZELO_IDPROP_CONTRASTOFFSET:
		if (!inquire_tavocmd(err, &t.CEO))
			return err;
		// Mirrored as in the update, so an inquired offset runs the same way as a set one.
		p->set_value(t.inverted_offset() ? mirrored(t.CEO, t.CEO.get_value()) : t.CEO.get_value(), 0, 1);
		return 1;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
}
