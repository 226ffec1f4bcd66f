/*
 * viewvexor2cmd: the system group: the camera's test patterns (OUTPUT
 * INTENSITY, TEST PATTERN KIND and OPTION, all carried by TP), whether the
 * camera is alive, and the detector's pixel size. A pattern value names a
 * kind and its polarity; TP carries them as a kind code and a polarity
 * flag. The K4369 models show no pattern in area mode or whole-lines mode.
 */
#include "viewvexor2cmd.h"

#include <math.h>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// NORMAL and TESTPATTERN are property values; TP's switch holds 0 and 1 for them.
enum : int {
	PROP_OUTPUTINTENSITY = 0x00400410,
	PROP_TESTPATTERNKIND = 0x00400510,
	PROP_TESTPATTERNOPTION = 0x00400520,
	PROP_SYSTEMALIVE = 0x00FF0010,
	PROP_PIXELWIDTH = 0x00420810,
	PROP_PIXELHEIGHT = 0x00420820,
	NORMAL = 1,
	TESTPATTERN = 2,
	OFFLINE = 1,
	ONLINE = 2,
	GM_AREA = 8,
	DC_WHOLELINES = 3,
	ATTR_PATTERN = 0x230000,
};

/* The pattern values of kind index 0 to 4: normal, then inverted. */
const int normalvalue[5] = { 4, 6, 8, 2, 10 };
// Each entry is the normal value of the same index plus one, and both tables must keep the same
// kind order.
const int invertedvalue[5] = { 5, 7, 9, 3, 11 };

} // namespace

// Splits a pattern value into TP's polarity and kind: 9 gives polarity 1 and kind 2. An unknown
// value returns 0 and leaves both arguments as they were, which callers use to keep their own
// fallback.
int viewvexor2cmd::interpret_testpattern_kind(int value, int &polarity, int &kind)
{
	static const struct {
		int value, polarity, kind;
	} rows[] = {
		{ 2, 0, 3 }, { 3, 1, 3 }, { 4, 0, 0 }, { 5, 1, 0 }, { 6, 0, 1 },  { 7, 1, 1 },
		{ 8, 0, 2 }, { 9, 1, 2 }, { 10, 0, 8 }, { 11, 1, 8 }, { 0, 0, 0 },
	};
	// The row with value 0 ends the table, so 0 itself is not found. New rows belong before it.
	for (int i = 0; rows[i].value != 0; i++) {
		if (rows[i].value == value) {
			polarity = rows[i].polarity;
			kind = rows[i].kind;
			return 1;
		}
	}
	return 0;
}

// The way back from TP's codes to a pattern value: kind 2 with polarity 1 gives 9. Kind 0, kinds 4
// to 7 and anything out of range fall back to 4, or 5 when inverted.
int viewvexor2cmd::testpattern_value(int kind, int polarity)
{
	static const int normal[8] = { 6, 8, 2, 4, 4, 4, 4, 10 };
	static const int inverted[8] = { 7, 9, 3, 5, 5, 5, 5, 11 };
	if (kind >= 1 && kind <= 8)
		return polarity == 0 ? normal[kind - 1] : inverted[kind - 1];
	return polarity == 0 ? 4 : 5;
}

int viewvexor2cmd::update_properties_system(int values, int attributes)
{
	return _update_properties_system(values, attributes, is_use_tempprocess(VEXOR2_GROUP_SYSTEM));
}

// The attribute pass runs before the value pass, because the defaults set in the first are written
// as values in the second. Commands are not sent here; the pattern state comes from TP in the
// command table.
int viewvexor2cmd::_update_properties_system(int values, int attributes, bool k4369)
{
	const VEXOR2_COMMAND &t = command_table;
	zelo_property *intensity = vexor2_property(PROP_OUTPUTINTENSITY);
	zelo_property *kind = vexor2_property(PROP_TESTPATTERNKIND);
	zelo_property *option = vexor2_property(PROP_TESTPATTERNOPTION);
	zelo_property *alive = vexor2_property(PROP_SYSTEMALIVE);
	zelo_property *width = vexor2_property(PROP_PIXELWIDTH);
	zelo_property *height = vexor2_property(PROP_PIXELHEIGHT);
	if (intensity == nullptr || kind == nullptr || option == nullptr || alive == nullptr || width == nullptr ||
	    height == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	const bool tp = present(t.TP);
	const bool dc = k4369 && present(t.DC);
	/* The K4369 models show no pattern in area mode or whole lines. */
	const bool nopattern = dc && ((present(t.GM) && t.GM->get_value() == GM_AREA) || t.DC->get_value() == DC_WHOLELINES);
	// Scaled by a million and rounded to the nearest whole number: 0.0000048 becomes 4.8, then 5.
	const double micrometres_w = floor(t.pixelwidth * 1e6 + 0.5);
	const double micrometres_h = floor(t.pixelheight * 1e6 + 0.5);
	if (attributes && tp) {
		int s = 0, p = 0, k = 0, d = 0;
		t.TP->get_values(s, p, k, d);
		if (full) {
			intensity->set_attribute(ATTR_PATTERN);
			intensity->set_attribute_readylocked();
			intensity->reset_support();
			intensity->support_mode(NORMAL);
			intensity->support_mode(TESTPATTERN);
			intensity->set_valuedefault(s == 1 ? TESTPATTERN : NORMAL);
			kind->set_attribute(ATTR_PATTERN);
			kind->set_attribute_readylocked();
			/* The normal value goes before the first larger one, the
			 * inverted one at the end: the camera's own order. */
			int list[10];
			// Five kinds with two values each fill the ten places at most. If all are supported
			// the list becomes 2, 4, 5, 6, 7, 8, 9, 3, 10, 11: the 2 is placed before the 4, while
			// its inverted 3 goes to the end of that moment.
			int n = 0;
			const bool inverted = t.TP->is_support(1, 1) != 0;
			for (int i = 0; i < 5; i++) {
				if (!t.TP->is_support(2, cmd2_xTP::get_cmd_kindvalue(i)))
					continue;
				const int v = normalvalue[i];
				bool there = false;
				int at = n;
				for (int j = 0; j < n; j++) {
					there = there || list[j] == v;
					if (at == n && list[j] > v)
						at = j;
				}
				if (!there) {
					// Shifting starts at the end so that no entry is overwritten before it has
					// moved.
					for (int j = n; j > at; j--)
						list[j] = list[j - 1];
					list[at] = v;
					n++;
				}
				if (inverted)
					list[n++] = invertedvalue[i];
			}
			kind->support_modearray(list, n);
			kind->set_valuedefault(testpattern_value(k, p));
		}
		if (dc) {
			// Without the writable attribute set_propertyvalue_system() refuses the intensity, so
			// a pattern cannot be switched on in these modes.
			if (nopattern)
				intensity->remove_attribute(ZPROP_ATTR_WRITABLE);
			else
				intensity->add_attribute(ZPROP_ATTR_WRITABLE);
		}
		const bool shown = !nopattern && intensity->get_value(0) == TESTPATTERN;
		kind->set_effective(shown);
		option->set_attribute(ATTR_PATTERN);
		option->set_attribute_readylocked();
		int polarity = 0, code = 0;
		// The option's range depends on the pattern kind. At the full update the kind's value is
		// not written yet, so its default is used.
		const int current = (int)(full ? kind->get_valuedefault() : kind->get_value(0));
		interpret_testpattern_kind(current, polarity, code);
		int32_t min = 0, max = 0, step = 0, def = 0;
		t.TP->get_support_range_data(cmd2_xTP::get_cmd_kindindex(code), min, max, step, def);
		option->support_range(min, max, step);
		option->set_valuedefault(def);
		option->set_effective(shown);
	}
	if (attributes && full) {
		int x = 1;
		// The property exists if either source of its answer does: the grabber, or the camera's
		// VER. The inquiry below tries them in the same order.
		if ((comm_grabber() != nullptr && comm_grabber()->get_systemalive(x) >= 0) || present(t.VER)) {
			alive->set_attribute(0x94000);
			// ERROR is not offered, yet a read shows it as the
			// grabber answers it.
			alive->set_value_notclipped();
			alive->reset_support();
			alive->support_mode(OFFLINE);
			alive->support_mode(ONLINE);
			alive->set_valuedefault(ONLINE);
		}
		for (zelo_property *q : { width, height }) {
			const double um = q == width ? micrometres_w : micrometres_h;
			q->set_attribute(0x14000);
			// Equal limits pin the pixel size to one value.
			q->support_range(um, um, 0);
		}
	}
	if (values) {
		if (full && tp) {
			// The kind must be written before the option, whose value is looked up by that kind
			// further down.
			update_property_value(intensity, 0, intensity->get_valuedefault());
			update_property_value(kind, 0, kind->get_valuedefault());
		}
		// After the full update only models with DC take the intensity from TP again; where no
		// pattern can be shown it reads NORMAL.
		if (dc && !full)
			update_property_value(intensity, 0, !nopattern && t.TP->get_switch_value() == 1 ? TESTPATTERN : NORMAL);
		if (option->get_attribute() & ZPROP_ATTR_READABLE) {
			int polarity = 0, code = 0;
			interpret_testpattern_kind((int)kind->get_value(0), polarity, code);
			update_property_value(option, 0, t.TP->get_data_value(code));
		}
		if (full) {
			update_property_value(width, 0, micrometres_w);
			update_property_value(height, 0, micrometres_h);
		}
	}
	return 1;
}

// TP carries switch, polarity, kind and data in one command, so the present four are read, the one
// concerned is replaced and all are sent. Switching the pattern on with polarity 1 and kind 2
// sends 1, 1, 2 and the old data.
int viewvexor2cmd::set_propertyvalue_system(zelo_property *prop, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	cmd2_xTP *tp = command_table.TP;
	int s = 0, p = 0, k = 0, d = 0;
	tp->get_values(s, p, k, d);
	switch (prop->get_id() & ~0xF) {
	case PROP_OUTPUTINTENSITY:
		s = value == TESTPATTERN ? 1 : 0;
		break;
	case PROP_TESTPATTERNKIND:
		if (!interpret_testpattern_kind((int)value, p, k))
			return ZELOERR_INVALIDPARAM;
		// Data are looked up per kind, so a new kind brings its own value instead of the previous
		// kind's.
		d = tp->get_data_value(k);
		break;
	case PROP_TESTPATTERNOPTION:
		d = (int)value;
		break;
	default:
		return ZELOERR_UNREACH;
	}
	const int r = _submit_TP(tp, s, p, k, d);
	if (r < 0)
		return r;
	// The property changes only after TP was accepted, so a failure needs no undoing.
	prop->set_value(value);
	mark_pending(VEXOR2_GROUP_SYSTEM);
	return r;
}

// The grabber is asked first and its answer is shown as it stands. Only if there is no grabber or
// it fails is the camera asked, and then an unanswered ?VER reads as OFFLINE while the call still
// returns 1.
int viewvexor2cmd::inquire_propertyvalue_system(zelo_property *prop)
{
	if ((prop->get_id() & ~0xF) != PROP_SYSTEMALIVE)
		return ZELOERR_NOTSUPPORT;
	int x = 1;
	if (comm_grabber() != nullptr && comm_grabber()->get_systemalive(x) >= 0) {
		update_property_value(prop, 0, x);
		return 1;
	}
	/* The camera answers ?VER while it is alive; silence is no error. */
	VEXOR_VIEWERR err = { 1 };
	update_property_value(prop, 0, inquire_vexorcmd(err, command_table.VER) ? ONLINE : OFFLINE);
	return 1;
}
