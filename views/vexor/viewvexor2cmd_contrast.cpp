/*
 * viewvexor2cmd: the contrast-enhancement group: one contrast gain or one
 * gain per sensor tap (GT), the memories of tap calibration data (GW, AI),
 * and the camera's real-time gain correction: its level (RO), interval
 * (UI, in units of 60) and up to four line regions (UE). One variant for
 * every model.
 */
#include "viewvexor2cmd.h"

#include "property.h"
#include "zeloerr.h"

namespace {

// Maps contrast gain and real-time correction between camera commands and properties, in both
// directions. An attribute pass publishes ranges and element layout on a full update and refreshes
// the effective states on each run; a value pass, on full updates only, then fills in the numbers.
// Elements of a tap or region list sit at ids spaced by ELEMENT_STEP, and the setter recovers the
// index from the id. The setter stores the new value before submitting, because several commands
// are built from more than one property, and puts the old value back on failure.
enum : int {
	PROP_CONTRASTGAIN = 0x00300120,
	PROP_NUMBEROFTAPCALIB = 0x00380FF0,
	PROP_TAPCALIBGAIN = 0x00381000,
	PROP_STORETAPCALIB = 0x00380F30,
	PROP_TAPCALIBMEMORY = 0x00380F40,
	PROP_RTGCMODE = 0x00300170,
	PROP_RTGCLEVEL = 0x00300180,
	PROP_RTGCINTERVAL = 0x00300190,
	PROP_RTGCREGIONS = 0x003001A0,
	PROP_RTGCHPOS = 0x00301000,
	PROP_RTGCHSIZE = 0x00302000,
	PROP_SHADING = 0x00380310,
	ELEMENT_STEP = 0x10,
	TAPS = 256,
	OFF = 1,
	ON = 2,
	WRITABLE = 0x30000,
	READONLY = 0x10000,
	ATTR_ALWAYSSEND = 0x400,
	ATTR2_MEMORY = 0x1,
	ATTR2_COUNT = 0x10000000,
	ATTR2_FIRSTELEMENT = 0x8000000,
	ATTR2_ELEMENT = 0x4000000,
	INTERVAL_UNIT = 60,
};

// Index 0 carries a different mark from the elements that follow it, so callers must pass the
// position within the list.
void element_marks(zelo_property *p, int i)
{
	p->set_attribute2(i == 0 ? ATTR2_FIRSTELEMENT : ATTR2_ELEMENT, 0);
}

// Null-safe. The value pass also uses it to tell whether the tap count was published or the single
// gain.
bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

} // namespace

int viewvexor2cmd::update_properties_contrastenhance(int values, int attributes)
{
	return _update_properties_contrastenhance(values, attributes);
}

int viewvexor2cmd::_update_properties_contrastenhance(int values, int attributes)
{
	const VEXOR2_COMMAND &t = command_table;
	const bool full = is_full_update() != 0;
	zelo_property *gain = vexor2_property(PROP_CONTRASTGAIN);
	zelo_property *taps = vexor2_property(PROP_NUMBEROFTAPCALIB);
	zelo_property *mode = vexor2_property(PROP_RTGCMODE);
	zelo_property *level = vexor2_property(PROP_RTGCLEVEL);
	zelo_property *interval = vexor2_property(PROP_RTGCINTERVAL);
	zelo_property *regions = vexor2_property(PROP_RTGCREGIONS);
	// All six are used below without further null tests; if one is missing, nothing is updated and
	// the result is 1.
	if (gain == nullptr || taps == nullptr || mode == nullptr || level == nullptr || interval == nullptr ||
	    regions == nullptr)
		return 1;
	// Where both are present, GT2 takes precedence here and in the setter.
	const bool gt2 = present(t.GT2), gt3 = present(t.GT3);
	if (attributes && full) {
		for (int k = 0; k < 2; k++) {
			cmd2_xlong1 *c = k == 0 ? t.GW : t.AI;
			zelo_property *p = vexor2_property(k == 0 ? PROP_STORETAPCALIB : PROP_TAPCALIBMEMORY);
			// An absent command or property skips only its own round, so the other memory property
			// is still set up.
			if (!present(c) || p == nullptr)
				continue;
			int32_t min = 0, max = 0, step = 0, def = 0;
			c->get_support_range(min, max, step, def);
			array_long list;
			make_modearraylong(list, min, max, step);
			translate_attributes(p, c);
			p->set_attribute2(ATTR2_MEMORY, 0);
			p->set_attribute_readylocked();
			p->reset_support();
			p->support_modearray(list);
		}
		if (gt2 || gt3) {
			int32_t tmin = 0, tmax = 0, tstep = 0, tdef = 0, gmin = 0, gmax = 0, gstep = 0, gdef = 0;
			if (gt2) {
				t.GT2->get_support_range(0, tmin, tmax, tstep, tdef);
				t.GT2->get_support_range(1, gmin, gmax, gstep, gdef);
			} else {
				t.GT3->get_support_range(0, tmin, tmax, tstep, tdef);
				t.GT3->get_support_range(1, gmin, gmax, gstep, gdef);
			}
			// A GT2 tap range with a single value means there is no choice of tap, so one gain
			// property serves the whole sensor. GT3 takes the per-tap branch whatever its range
			// is.
			if (gt2 && tmin == tmax) {
				gain->set_attribute(WRITABLE);
				gain->support_range(gmin, gmax, gstep);
				gain->set_valuedefault(gdef);
			} else {
				/* The tap range's top is the tap count. */
				const int n = tmax < TAPS ? tmax : TAPS;
				taps->set_attribute(READONLY);
				taps->set_attribute2(ATTR2_COUNT, 0);
				taps->set_attribute_readylocked();
				// Lowest and highest value are both n, which fixes the count. The value pass reads
				// it back through get_valuemax. A top of 512 would be cut to 256.
				taps->support_range(n, n, 0);
				for (int i = 0; i < n; i++) {
					// Tap 3 gets id 0x00381030. With 256 taps the last id is 0x00381FF0.
					zelo_property *p = vexor2_property(PROP_TAPCALIBGAIN + i * ELEMENT_STEP);
					if (p == nullptr)
						continue;
					// GT3 takes two gains per tap, so the property gets two channels.
					if (!gt2)
						p->support_channel(2);
					p->set_attribute(WRITABLE);
					element_marks(p, i);
					p->set_attribute_readylocked();
					p->support_range(gmin, gmax, gstep);
					p->set_valuedefault(gdef);
				}
			}
		}
		if (present(t.RO)) {
			int32_t min = 0, max = 0, step = 0, def = 0;
			t.RO->get_support_range(min, max, step, def);
			mode->set_attribute(WRITABLE);
			mode->reset_support();
			mode->support_mode(OFF);
			mode->support_mode(ON);
			level->reset_support();
			// Starts at 1 and not at the reported minimum, because RO 0 means off and belongs to
			// the mode property. The step test prevents an endless loop when the step is 0.
			for (int v = 1; v <= max && step > 0; v += step)
				level->support_mode(v);
			level->set_attribute(max < 1 || level->get_supportcount() < 2 ? READONLY : WRITABLE);
		}
		if (present(t.UI)) {
			const array_long *list = t.UI->get_support_array();
			interval->reset_support();
			// The command counts in units of 60: an entry of 5 is offered as 300. Without a list
			// no mode is added and the property becomes read-only.
			for (int i = 0; list != nullptr && i < list->count(); i++)
				interval->support_mode(list->values()[i] * INTERVAL_UNIT);
			interval->set_attribute(list != nullptr && list->count() > 1 ? WRITABLE : READONLY);
		}
		if (present(t.UE)) {
			// Limited to SLOTS, the size of the region array the setter builds.
			const int c = t.UE->slotcount < cmd2_xUE::SLOTS ? t.UE->slotcount : (int)cmd2_xUE::SLOTS;
			regions->set_attribute(WRITABLE);
			regions->support_range(1, c, 1);
			regions->set_valuedefault(1);
			int32_t smin = 0, smax = 0, sstep = 0, wmin = 0, wmax = 0, wstep = 0;
			t.UE->get_support_region_range(smin, smax, sstep, wmin, wmax, wstep);
			for (int i = 0; i < c; i++) {
				zelo_property *hpos = vexor2_property(PROP_RTGCHPOS + i * ELEMENT_STEP);
				zelo_property *hsize = vexor2_property(PROP_RTGCHSIZE + i * ELEMENT_STEP);
				if (hpos == nullptr || hsize == nullptr)
					continue;
				int32_t start = 0, width = 0;
				t.UE->get_valuedefault(i, start, width);
				hpos->set_attribute(WRITABLE);
				hsize->set_attribute(WRITABLE);
				// A single region is not a list, so it gets no element marks.
				if (c > 1) {
					element_marks(hpos, i);
					element_marks(hsize, i);
				}
				hpos->support_range(smin, smax, sstep);
				hsize->support_range(wmin, wmax, wstep);
				hpos->set_valuedefault(start);
				hsize->set_valuedefault(width);
			}
		}
	}
	// Runs on partial updates too, since the correction switches and the region count can change
	// without a full update.
	if (attributes) {
		/* Real-time correction works on corrected data only. */
		const bool active = present(t.RO) && property_value(VEXOR2_PROP_SUBTRACT, OFF) == ON &&
				    property_value(PROP_SHADING, OFF) == ON && t.RO->get_value() > 0;
		if (readable(level))
			level->set_effective(active);
		if (readable(interval))
			interval->set_effective(active);
		if (readable(regions)) {
			regions->set_effective(active);
			for (int i = 0; i < (int)regions->get_valuemax() && i < cmd2_xUE::SLOTS; i++) {
				// Only regions below the chosen count take effect: with 2 of 4 chosen, indices 0
				// and 1 do and 2 and 3 do not.
				const bool on = active && i < (int)regions->get_value(0);
				for (int base : { PROP_RTGCHPOS, PROP_RTGCHSIZE }) {
					zelo_property *p = vexor2_property(base + i * ELEMENT_STEP);
					if (p != nullptr)
						p->set_effective(on);
				}
			}
		}
	}
	if (values && full) {
		// The gains shown after a full update are the default of the command's gain range, not
		// values read from the camera.
		int32_t gmin = 0, gmax = 0, gstep = 0, gdef = 0;
		if (gt2)
			t.GT2->get_support_range(1, gmin, gmax, gstep, gdef);
		else if (gt3)
			t.GT3->get_support_range(1, gmin, gmax, gstep, gdef);
		if (gt2 || gt3) {
			if (readable(taps)) {
				const int n = (int)taps->get_valuemax();
				for (int i = 0; i < n && i < TAPS; i++)
					update_property_value(vexor2_property(PROP_TAPCALIBGAIN + i * ELEMENT_STEP), 0, gdef);
				update_property_value(taps, 0, n);
			} else if (gt2) {
				update_property_value(gain, 0, gdef);
			}
		}
		if (present(t.RO)) {
			const int v = t.RO->get_value();
			update_property_value(mode, 0, v != 0 ? ON : OFF);
			// The level property has no 0, so while RO is 0 it shows 1 and the mode property alone
			// shows off.
			update_property_value(level, 0, v != 0 ? v : 1);
		}
		if (present(t.UI))
			update_property_value(interval, 0, (double)t.UI->get_value() * INTERVAL_UNIT);
		if (present(t.UE)) {
			update_property_value(regions, 0, t.UE->get_usedcount());
			// Goes over all offered regions, not just those in use; r is zeroed first in each
			// round so that no value carries over from the region before.
			for (int i = 0; i < (int)regions->get_valuemax() && i < cmd2_xUE::SLOTS; i++) {
				LINE_REGION r = { 0, 0 };
				t.UE->get_region(i, r);
				update_property_value(vexor2_property(PROP_RTGCHPOS + i * ELEMENT_STEP), 0, r.start);
				update_property_value(vexor2_property(PROP_RTGCHSIZE + i * ELEMENT_STEP), 0, r.width);
			}
		}
	}
	return 1;
}

// Checks every region first, then skips the command if nothing has changed. Returns 1 when nothing
// needs sending, a negative code when a region is unsupported or the text cannot be built, and
// otherwise the code of the submission.
int viewvexor2cmd::_submit_UE(cmd2_xUE *ue, const LINE_REGION *regions, int n)
{
	for (int i = 0; i < n; i++)
		if (!ue->is_support_region(regions[i]))
			return ZELOERR_INVALIDPARAM;
	/* A changed count is a change too, also when the regions in use stay. */
	if (n == ue->get_usedcount() && !ue->check_submit(regions, n))
		return 1;
	char text[128];
	const int r = ue->get_submit_text(text, sizeof text, regions, n);
	if (r < 0)
		return r;
	VEXOR_VIEWERR err = { 1 };
	// The regions are remembered only after a successful submission, so the comparison above keeps
	// working against what was last accepted.
	if (_submit_common(err, ue, text))
		ue->set_regions(regions, n);
	return err.code;
}

int viewvexor2cmd::set_propertyvalue_contrastenhance(zelo_property *prop, int option, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	VEXOR2_COMMAND &t = command_table;
	// The low four bits of option choose the channel; it is used for reading, writing and
	// restoring the value.
	const int channel = option & 0xF;
	const double old = prop->get_value(channel);
	// An unchanged value sends nothing unless the property carries ATTR_ALWAYSSEND, but the group
	// is still marked pending.
	if (old == value && !(prop->get_attribute() & ATTR_ALWAYSSEND)) {
		mark_pending(VEXOR2_GROUP_CONTRASTENHANCE);
		return 1;
	}
	const int id = prop->get_id() & ~0xF;
	const int v = (int)value;
	// Must come before the branches: the region branch reads the count, positions and sizes back
	// from the properties and has to find the new value there. Each failing path below restores
	// the old one.
	prop->set_value(value, channel);
	const bool on = property_value(PROP_RTGCMODE, OFF) == ON;
	int r = 1;
	if (id == PROP_STORETAPCALIB) {
		r = _submit_long1(t.GW, v);
	} else if (id == PROP_TAPCALIBMEMORY) {
		r = _submit_long1(t.AI, v);
	} else if (id == PROP_CONTRASTGAIN) {
		int32_t min = 0, max = 0, step = 0, def = 0;
		// The single gain still needs a tap argument; the lowest tap of the range supplies it, the
		// only one when this property is in use.
		t.GT2->get_support_range(0, min, max, step, def);
		r = _submit_long2(t.GT2, min, v);
	} else if (id >= PROP_TAPCALIBGAIN && id < PROP_TAPCALIBGAIN + TAPS * ELEMENT_STEP) {
		// Reverses the id layout: 0x00381030 minus the base is 0x30, which gives tap 3.
		const int tap = (id - PROP_TAPCALIBGAIN) / ELEMENT_STEP;
		if (present(t.GT2)) {
			r = _submit_long2(t.GT2, tap, v);
		} else {
			/* Channel 1 is the first gain, channel 2 the second, channel 0
			 * both. */
			const int g1 = channel == 0 || channel == 1 ? v : (int)prop->get_value(1);
			const int g2 = channel == 0 || channel == 2 ? v : (int)prop->get_value(2);
			r = _submit_long3(t.GT3, tap, g1, g2);
			// A write to channel 0 set both gains in the camera, so channels 1 and 2 must follow
			// or a later single-channel write would send an outdated partner.
			if (r >= 0 && channel == 0) {
				prop->set_value(value, 1);
				prop->set_value(value, 2);
			}
		}
	} else if (id == PROP_RTGCMODE) {
		// Switching on submits the stored level, for example 3; switching off submits 0.
		r = _submit_long1(t.RO, value == ON ? (int)property_value(PROP_RTGCLEVEL, 1) : 0);
	} else if (id == PROP_RTGCLEVEL) {
		// While the mode is off the level is only kept in the property, since submitting it would
		// switch the correction on.
		if (on)
			r = _submit_long1(t.RO, v);
	} else if (id == PROP_RTGCINTERVAL) {
		// Converts back to the command's unit: 300 is sent as 5.
		r = _submit_long1(t.UI, v / INTERVAL_UNIT);
	} else if (id == PROP_RTGCREGIONS || (id >= PROP_RTGCHPOS && id < PROP_RTGCHPOS + cmd2_xUE::SLOTS * ELEMENT_STEP) ||
		   (id >= PROP_RTGCHSIZE && id < PROP_RTGCHSIZE + cmd2_xUE::SLOTS * ELEMENT_STEP)) {
		if (on) {
			const int count = (int)property_value(PROP_RTGCREGIONS, 1);
			LINE_REGION regions[cmd2_xUE::SLOTS] = {};
			for (int j = 0; j < count && j < cmd2_xUE::SLOTS; j++) {
				regions[j].start = (int)property_value(PROP_RTGCHPOS + j * ELEMENT_STEP, 0);
				regions[j].width = (int)property_value(PROP_RTGCHSIZE + j * ELEMENT_STEP, 0);
			}
			/* The regions newly in use, or the one written, must fit the
			 * sensor. */
			int first = 0, last = -1;
			if (id == PROP_RTGCREGIONS) {
				// When the count grows from 1 to 3, indices 1 and 2 are checked. When it shrinks
				// from 3 to 1, first is 3 and last is 0, so the loop does not run.
				first = (int)old;
				last = count - 1;
			} else {
				// The low twelve bits hold the offset for positions and sizes alike: 0x00302020
				// gives 0x20 and so index 2.
				first = last = ((id & 0xFFF) / ELEMENT_STEP);
			}
			for (int j = first; j <= last && j < cmd2_xUE::SLOTS; j++) {
				// Start plus width may equal the extent but not exceed it. With an extent of 1024,
				// start 1000 and width 100 are refused. The sum is taken in 64 bits so that it
				// cannot overflow.
				if ((int64_t)regions[j].start + regions[j].width > t.UE->extent) {
					prop->set_value(old, channel);
					return ZELOERR_INVALIDPARAM;
				}
			}
			r = _submit_UE(t.UE, regions, count < cmd2_xUE::SLOTS ? count : (int)cmd2_xUE::SLOTS);
		}
	} else {
		// An id no branch knows must not keep the value stored above.
		prop->set_value(old, channel);
		return ZELOERR_UNREACH;
	}
	if (r < 0) {
		prop->set_value(old, channel);
		return r;
	}
	mark_pending(VEXOR2_GROUP_CONTRASTENHANCE);
	return r;
}
