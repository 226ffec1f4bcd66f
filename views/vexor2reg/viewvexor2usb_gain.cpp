/*
 * viewvexor2usb: the contrast enhance group: CONTRAST GAIN (per energy
 * channel on dual-energy cameras, as a real factor from the model's direct
 * gain table in direct gain mode) and the camera's real-time gain
 * correction with its horizontal regions.
 *
 * With the correction off, region and count writes only record what the
 * user asked for; turning the correction on pushes them to the camera.
 */
#include "viewvexor2usb.h"

#include "iidc2reg.h"
#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	ATTR_ROUNDING = 0xC00000,
	ATTR2_FIRSTELEMENT = 0x8000000,
	ATTR2_ELEMENT = 0x4000000,
	GAIN_REFRESH = 0x40000,
	// This holds GAIN_REFRESH's bit and 0x100 besides, so a pending correction refresh also asks
	// for everything a gain refresh does.
	CORRECTION_REFRESH = 0x40100,
	REGIONS = 16,
	// Region i's position property is PROP_HPOS + 0x10 * i and its width property PROP_HSIZE +
	// 0x10 * i. With 16 regions the last position is 0x003010F0, below PROP_HSIZE, so comparing an
	// id with PROP_HSIZE tells the two kinds apart.
	PROP_HPOS = 0x00301000,
	PROP_HSIZE = 0x00302000,
	VALUETYPE_LONG = 2,
	VALUETYPE_REAL = 3,
};

bool is_region_prop(int id, int base, int &index)
{
	// Ids below the base or between two steps are refused by the next test: with base 0x00301000,
	// 0x00301030 gives region 3 and 0x00301008 gives none. The index is written only on success,
	// so a caller can try one base after the other with the same variable.
	const int i = (id - base) / 0x10;
	if (id < base || (id - base) % 0x10 != 0 || i >= REGIONS)
		return false;
	index = i;
	return true;
}

} // namespace

bool viewvexor2usb::is_directgainmode_on()
{
	// A property that is missing or unreadable counts as mode off, which leaves gains as plain
	// register values.
	zelo_property *p = vexor2_property(ZELO_IDPROP_DIRECTGAINMODE);
	return readable(p) && (int)p->get_value(0) == 2;
}

bool viewvexor2usb::is_realtimegaincorrectionmode_on()
{
	zelo_property *p = vexor2_property(ZELO_IDPROP_REALTIMEGAINCORRECTMODE);
	return readable(p) && (int)p->get_value(0) == 2;
}

/* A gain register value as a direct gain factor; the register value is an
 * index the camera reports, kept inside the table. */
double viewvexor2usb::directgain(double registervalue) const
{
	// The cast drops any fraction and both ends are clamped: in a table of 5 entries, 7.9 becomes
	// 7 and then 4. Callers must have checked that the table exists and isn't empty, since with a
	// count of 0 the upper clamp would give -1.
	long long i = (long long)registervalue;
	if (i < 0)
		i = 0;
	if (i >= m_contrastcount)
		i = m_contrastcount - 1;
	return m_contrastgains[i];
}

/* The table index of a gain factor: the first entry not below it, else the
 * last. */
int viewvexor2usb::directgain_index(double gain) const
{
	// With entries rising, this rounds a factor up: for 1.0, 1.5, 2.0 a request of 1.2 gives index
	// 1, and 3.0 gives the last index, 2. An empty table would give -1, so callers test the table
	// first.
	for (int i = 0; i < m_contrastcount; i++)
		if (m_contrastgains[i] >= gain)
			return i;
	return m_contrastcount - 1;
}

void viewvexor2usb::update_capability_gain(bool full)
{
	zelo_property *gain = vexor2_property(ZELO_IDPROP_CONTRASTGAIN);
	if (gain == nullptr)
		return;
	double min, max, step, def;
	unsigned int taps = 0;
	// The range comes from the single gain register, or from the gain array when the camera has
	// gain channels. Where the camera gives no range, or reports more than one element in the
	// array's second dimension, the property keeps what it offered before.
	if (m_gainchannels <= 0) {
		if (!m_iidc2->getsupportgain(min, max, step, def))
			return;
	} else if (m_iidc2->getnumberofelements_arrayofgain(taps, 1) && taps > 1)
		return;
	else if (!m_iidc2->getsupportarrayofgain(min, max, step, def, 0))
		return;
	const bool table = m_contrastgains != nullptr && m_contrastcount > 0;
	zelo_property *direct = vexor2_property(ZELO_IDPROP_DIRECTGAINMODE);
	// The direct gain switch is offered only where the model has a gain table, as there is nothing
	// to convert with otherwise.
	if (full && table && direct != nullptr) {
		direct->set_attribute(ATTR_READWRITE);
		direct->reset_support();
		direct->support_mode(1);
		direct->support_mode(2);
	}
	// Without direct gain the camera's register range is offered as whole numbers. The rounding
	// attribute is taken off here because the other branch adds it, and the mode can change
	// between two refreshes.
	if (!table || !is_directgainmode_on()) {
		gain->set_attribute(min < max ? ATTR_READWRITE : ATTR_READONLY);
		gain->remove_attribute(ATTR_ROUNDING);
		gain->support_longrange((int)min, (int)max, (int)step);
		gain->set_valuedefault(def);
	} else {
		// The register limits are table indices here, so each is turned into its factor. Table
		// entries need not lie evenly, hence the fine fixed step of 0.0001; a write then picks the
		// entry for the requested factor through directgain_index.
		const double lo = directgain(min), hi = directgain(max);
		gain->set_attribute(lo < hi ? ATTR_READWRITE : ATTR_READONLY);
		gain->add_attribute(ATTR_ROUNDING);
		gain->support_range(lo, hi, 0.0001);
		gain->set_valuedefault(directgain(def));
	}
	if (m_gainchannels > 0)
		gain->support_channel(m_gainchannels);
}

void viewvexor2usb::update_capability_correction()
{
	zelo_property *mode = vexor2_property(ZELO_IDPROP_REALTIMEGAINCORRECTMODE);
	zelo_property *level = vexor2_property(ZELO_IDPROP_REALTIMEGAINCORRECTLEVEL);
	zelo_property *interval = vexor2_property(ZELO_IDPROP_REALTIMEGAINCORRECTINTERVAL);
	zelo_property *count = vexor2_property(ZELO_IDPROP_NUMBEROFREALTIMEGAINCORRECTREGION);
	unsigned int mask = 0;
	// Each property of the group is offered only if the camera answers its inquiry, so one missing
	// feature leaves the others usable.
	if (mode != nullptr && m_iidc2->getsupportrealtimegaincorrection_mode(mask)) {
		array_long list;
		if (mask & 0x1)
			list.append(1);
		if (mask & 0x2)
			list.append(2);
		offer(mode, list);
	}
	// Level l is bit l - 1 of the mask: 0x5 offers levels 1 and 3. A mask with none of the five
	// bits set leaves the property as it was.
	if (level != nullptr && m_iidc2->getsupportrealtimegaincorrection_level(mask) && (mask & 0x1F)) {
		array_long list;
		for (int l = 1; l <= 5; l++)
			if (mask & (1u << (l - 1)))
				list.append(l);
		offer(level, list);
	}
	double min, max, step, def;
	if (interval != nullptr && m_iidc2->getsupportrealtimegaincorrection_interval(min, max, step, def)) {
		array_long list;
		// A step of 0 (or below one) lists nothing rather than dividing.
		const int istep = (int)step;
		// The table holds intervals counted in camera steps, so the limits are divided by the step
		// before comparing and the listed value is multiplied back. With a minimum of 10, a
		// maximum of 100 and a step of 10, the entries 1 to 10 pass and entry 5 is listed as 50.
		for (int i = 0; istep > 0 && i < m_rtgccount; i++) {
			const int t = (int)m_rtgcintervals[i];
			if ((int)(min / istep) <= t && t <= (int)(max / istep))
				list.append(t * istep);
		}
		offer(interval, list);
	}
	if (count != nullptr && m_iidc2->getsupportnumberofrealtimegaincorrection_region(min, max, step, def)) {
		// A single possible count, or a step of 0, leaves nothing to choose: the property becomes
		// read-only and gets a step of 1 in place of the camera's.
		if (min == max || step == 0) {
			count->set_attribute(ATTR_READONLY);
			count->support_range(min, max, 1);
		} else {
			count->set_attribute(ATTR_READWRITE);
			count->support_range(min, max, step);
			count->set_valuedefault((double)(long long)def);
		}
		count->set_attribute_readylocked();
	}
}

void viewvexor2usb::update_effective_correction()
{
	zelo_property *mode = vexor2_property(ZELO_IDPROP_REALTIMEGAINCORRECTMODE);
	if (!readable(mode))
		return;
	// The correction takes effect only while subtraction and shading correction are both in mode
	// 2; a property without a value counts as 1, which is off.
	const bool both = property_value(ZELO_IDPROP_SUBTRACT, 1) == 2 && property_value(ZELO_IDPROP_SHADINGCORRECTION, 1) == 2;
	mode->set_effective(both);
	// The settings below need one thing more than the mode itself: the correction must also be
	// switched on.
	const int on = both && (int)mode->get_value(0) == 2;
	for (int id : { ZELO_IDPROP_REALTIMEGAINCORRECTLEVEL, ZELO_IDPROP_REALTIMEGAINCORRECTINTERVAL,
			ZELO_IDPROP_NUMBEROFREALTIMEGAINCORRECTREGION }) {
		zelo_property *p = vexor2_property(id);
		if (readable(p))
			p->set_effective(on);
	}
	zelo_property *count = vexor2_property(ZELO_IDPROP_NUMBEROFREALTIMEGAINCORRECTREGION);
	_RECTANGLE_INQ inq;
	if (!readable(count) || !m_iidc2->getsupportarrayofrealtimegaincorrection_region(&inq, 10))
		return;
	// Regions are prepared up to the largest count the camera offers, not the current one, so that
	// their settings can be entered before the count is raised. A maximum of 20 is cut to 16, the
	// number of region properties.
	const int n = (int)count->get_valuemax() < REGIONS ? (int)count->get_valuemax() : REGIONS;
	const double xmin = inq.value[0], xstep = inq.value[1], wmin = inq.value[2], wstep = inq.value[3],
		     wmax = inq.value[4];
	for (int i = 0; i < n; i++) {
		zelo_property *hpos = vexor2_property(PROP_HPOS + 0x10 * i);
		zelo_property *hsize = vexor2_property(PROP_HSIZE + 0x10 * i);
		// Element marks are for a real list only: with one region there are none, with several the
		// first gets its own mark and the rest share the other.
		const int marks = n > 1 ? (i == 0 ? ATTR2_FIRSTELEMENT : ATTR2_ELEMENT) : 0;
		if (hpos != nullptr) {
			// A position must leave room for the narrowest region: with a full width of 2048 and a
			// minimum width of 16 the last position is 2032. If that leaves one position, or the
			// step is 0, the property is read-only.
			hpos->set_attribute(xmin == wmax - wmin || xstep == 0 ? ATTR_READONLY : ATTR_READWRITE);
			hpos->support_range(xmin, wmax - wmin, xstep);
			hpos->set_valuedefault(xmin);
			hpos->set_attribute2(marks, ATTR2_FIRSTELEMENT | ATTR2_ELEMENT);
			hpos->set_effective(on);
		}
		if (hsize != nullptr) {
			hsize->set_attribute(wstep == 0 || wmin == wmax ? ATTR_READONLY : ATTR_READWRITE);
			hsize->support_range(wmin, wmax, wstep);
			hsize->set_valuedefault(wmax);
			hsize->set_attribute2(marks, ATTR2_FIRSTELEMENT | ATTR2_ELEMENT);
			hsize->set_effective(on);
		}
	}
}

int viewvexor2usb::update_properties_contrastenhance(int values, int capabilities)
{
	// The helpers called from here use m_iidc2 without a test of their own, so a missing camera
	// interface has to end the refresh at this point.
	if ((!values && !capabilities) || m_iidc2 == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	// Capabilities go before values because the reads below skip properties that aren't readable
	// yet. The effective state comes last in this block, as it uses the region count's maximum
	// that update_capability_correction sets.
	if (capabilities) {
		update_capability_gain(full);
		if (full)
			update_capability_correction();
		update_effective_correction();
	}
	if (!values)
		return 1;
	read_gain(full);
	// A partial refresh stops after the gain; the correction registers are read back on a full one
	// only.
	if (!full)
		return 1;
	unsigned int code = 0;
	zelo_property *mode = vexor2_property(ZELO_IDPROP_REALTIMEGAINCORRECTMODE);
	if (readable(mode) && m_iidc2->getrealtimegaincorrection_mode(code))
		update_property_value(mode, 0, code == 2 ? 2 : 1);
	zelo_property *level = vexor2_property(ZELO_IDPROP_REALTIMEGAINCORRECTLEVEL);
	if (readable(level) && m_iidc2->getrealtimegaincorrection_level(code))
		update_property_value(level, 0, code);
	zelo_property *interval = vexor2_property(ZELO_IDPROP_REALTIMEGAINCORRECTINTERVAL);
	double v;
	if (readable(interval) && m_iidc2->getrealtimegaincorrection_interval(v))
		update_property_value(interval, 0, v);
	zelo_property *count = vexor2_property(ZELO_IDPROP_NUMBEROFREALTIMEGAINCORRECTREGION);
	if (readable(count)) {
		// The user's last count becomes the default the open records, but
		// only one the camera accepts: a view opened for the first time
		// has none (0, below every range).
		if (count->is_support(count->get_userset_lastvalue()))
			count->set_valuedefault(count->get_userset_lastvalue());
		// The camera's count replaces the user's record, so it must be read after the old record
		// has served as the default above. From then on, turning the correction on sends nothing
		// new for the count until the user changes it.
		if (m_iidc2->getnumberofrealtimegaincorrection_region(v)) {
			update_property_value(count, 0, v);
			count->set_userset_lastvalue(v, 1);
		}
		const int n = (int)count->get_valuemax() < REGIONS ? (int)count->get_valuemax() : REGIONS;
		for (int i = 0; i < n; i++) {
			_RECTANGLE_VALUE r;
			// A region the camera doesn't report keeps its earlier values and record, and the loop
			// goes on with the next.
			if (!m_iidc2->getarrayofrealtimegaincorrection_region(&r, (unsigned int)i))
				continue;
			if (zelo_property *hpos = vexor2_property(PROP_HPOS + 0x10 * i)) {
				update_property_value(hpos, 0, r.offsetx);
				hpos->set_userset_lastvalue(r.offsetx, 1);
			}
			if (zelo_property *hsize = vexor2_property(PROP_HSIZE + 0x10 * i)) {
				update_property_value(hsize, 0, r.width);
				hsize->set_userset_lastvalue(r.width, 1);
			}
		}
	}
	return 1;
}

void viewvexor2usb::read_gain(bool full)
{
	zelo_property *gain = vexor2_property(ZELO_IDPROP_CONTRASTGAIN);
	if (!readable(gain))
		return;
	zelo_property *direct = vexor2_property(ZELO_IDPROP_DIRECTGAINMODE);
	// A full refresh puts the mode back to 1 before the table test below, so that the gain read
	// next is shown as the plain register value.
	if (full && readable(direct))
		update_property_value(direct, 0, 1);
	const bool table = m_contrastgains != nullptr && m_contrastcount > 0 && is_directgainmode_on();
	double v;
	if (m_gainchannels <= 0) {
		if (m_iidc2->getgain(v))
			update_property_value(gain, 0, table ? directgain(v) : v);
	} else {
		// Property channels count from 1 and array elements from 0, so channel 1 is read from
		// element 0. Channel 0, which stands for both on a write, isn't refreshed here.
		for (int k = 1; k <= m_gainchannels; k++) {
			unsigned int index[2] = { (unsigned int)(k - 1), 0 };
			if (m_iidc2->getarrayofgain(v, index, 2))
				update_property_value(gain, k, table ? directgain(v) : v);
		}
	}
}

int viewvexor2usb::update_realtimegaincorrectionregion()
{
	zelo_property *count = vexor2_property(ZELO_IDPROP_NUMBEROFREALTIMEGAINCORRECTREGION);
	if (!readable(count))
		return 1;
	// The number of regions comes from the property's value, not from the user's record, so a
	// caller changing the count must store it with set_value before calling.
	int n = (int)count->get_value(0);
	if (n > REGIONS)
		n = REGIONS;
	// A region reaching past the sensor blocks the whole update.
	for (int i = 0; i < n; i++) {
		zelo_property *hpos = vexor2_property(PROP_HPOS + 0x10 * i);
		zelo_property *hsize = vexor2_property(PROP_HSIZE + 0x10 * i);
		// The width's maximum serves as the line's width: position 1000 with width 1100 ends at
		// 2100, past 2048. This pass only checks, so a refusal comes before any region has been
		// written.
		if (hpos != nullptr && hsize != nullptr &&
		    hpos->get_userset_lastvalue() + hsize->get_userset_lastvalue() > hsize->get_valuemax())
			return ZELOERR_INVALIDPARAM;
	}
	int answer = 1;
	for (int i = 0; i < n; i++) {
		_RECTANGLE_VALUE r;
		// The region is read first, so that the write changes only position and width and other
		// fields go back as the camera gave them. One that can't be read is skipped without
		// turning the answer into an error.
		if (!m_iidc2->getarrayofrealtimegaincorrection_region(&r, (unsigned int)i))
			continue;
		bool changed = false;
		zelo_property *hpos = vexor2_property(PROP_HPOS + 0x10 * i);
		zelo_property *hsize = vexor2_property(PROP_HSIZE + 0x10 * i);
		if (writable(hpos) && (uint32_t)hpos->get_userset_lastvalue() != r.offsetx) {
			r.offsetx = (uint32_t)hpos->get_userset_lastvalue();
			changed = true;
		}
		if (writable(hsize) && (uint32_t)hsize->get_userset_lastvalue() != r.width) {
			r.width = (uint32_t)hsize->get_userset_lastvalue();
			changed = true;
		}
		// Only regions that differ are written. A failure is remembered but doesn't end the loop,
		// so the remaining regions still reach the camera.
		if (changed && !m_iidc2->setarrayofrealtimegaincorrection_region(&r, (unsigned int)i))
			answer = ZELOERR_INVALIDPARAM;
	}
	return answer;
}

int viewvexor2usb::set_propertyvalue_contrastenhance(zelo_property *prop, int channel, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = prop->get_id();
	int region = 0;
	// The low four bits are dropped only to pick the case; the default branch tests the whole id
	// against the region bases. Cases that break share the set_value at the end, while those that
	// return on an error leave it out.
	switch (id & ~0xF) {
	case ZELO_IDPROP_CONTRASTGAIN: {
		// Channel 0 is accepted everywhere; channels from 1 up exist only on cameras with gain
		// channels.
		if (channel < 0 || channel > (m_gainchannels > 0 ? m_gainchannels : 0))
			return ZELOERR_INVALIDPARAM;
		const bool table = m_contrastgains != nullptr && m_contrastcount > 0 && is_directgainmode_on();
		// In direct gain mode the camera receives the index and the property the factor found
		// there: with 1.0, 1.5, 2.0 a request of 1.2 sends 1 and stores 1.5. That is why this case
		// stores the value itself and returns early.
		const int index = table ? directgain_index(value) : 0;
		const double raw = table ? index : value;
		bool ok;
		if (m_gainchannels <= 0)
			ok = m_iidc2->setgain(raw);
		else if (channel > 0) {
			unsigned int at[2] = { (unsigned int)(channel - 1), 0 };
			ok = m_iidc2->setarrayofgain(raw, at, 2, 0);
		} else {
			// Channel 0 means both energy channels, so the same gain goes to elements 0 and 1.
			unsigned int first[2] = { 0, 0 }, second[2] = { 1, 0 };
			ok = m_iidc2->setarrayofgain(raw, first, 2, 0) && m_iidc2->setarrayofgain(raw, second, 2, 0);
		}
		if (!ok)
			return ZELOERR_INVALIDPARAM;
		prop->set_value(table ? m_contrastgains[index] : value, channel, 1);
		mark_pending(GAIN_REFRESH);
		return 1;
	}
	case ZELO_IDPROP_DIRECTGAINMODE:
		// No register is written for this mode: it only decides how the gain is shown and
		// converted, so the gain property switches between real and whole numbers.
		if (zelo_property *gain = vexor2_property(ZELO_IDPROP_CONTRASTGAIN))
			gain->change_valuetype((int)value == 2 ? VALUETYPE_REAL : VALUETYPE_LONG);
		break;
	case ZELO_IDPROP_REALTIMEGAINCORRECTMODE: {
		const int v = (int)value;
		if (v != 1 && v != 2)
			return ZELOERR_INVALIDVALUE;
		// Switching on sends the recorded count first, then the regions, and the mode last, so the
		// correction never starts on settings that failed to arrive: each failure returns before
		// the mode is written.
		if (v == 2) {
			zelo_property *count = vexor2_property(ZELO_IDPROP_NUMBEROFREALTIMEGAINCORRECTREGION);
			double current;
			if (writable(count) && (!m_iidc2->getnumberofrealtimegaincorrection_region(current) ||
						current != count->get_userset_lastvalue())) {
				if (!m_iidc2->setnumberofrealtimegaincorrection_region(count->get_userset_lastvalue()))
					return ZELOERR_INVALIDPARAM;
				// The count must be stored before the next call, which loops over the property's
				// value.
				count->set_value(count->get_userset_lastvalue(), 0, 1);
			}
			if (update_realtimegaincorrectionregion() != 1)
				return ZELOERR_INVALIDPARAM;
		}
		if (!m_iidc2->setrealtimegaincorrection_mode((unsigned int)v))
			return ZELOERR_INVALIDPARAM;
		mark_pending(CORRECTION_REFRESH);
		break;
	}
	case ZELO_IDPROP_REALTIMEGAINCORRECTLEVEL:
		if ((int)value < 1 || (int)value > 5)
			return ZELOERR_INVALIDVALUE;
		if (!m_iidc2->setrealtimegaincorrection_level((unsigned int)value))
			return ZELOERR_INVALIDPARAM;
		mark_pending(CORRECTION_REFRESH);
		break;
	case ZELO_IDPROP_REALTIMEGAINCORRECTINTERVAL:
		if (!m_iidc2->setrealtimegaincorrection_interval(value))
			return ZELOERR_INVALIDPARAM;
		mark_pending(CORRECTION_REFRESH);
		break;
	case ZELO_IDPROP_NUMBEROFREALTIMEGAINCORRECTREGION:
		prop->set_userset_lastvalue(value, 1);
		if (is_realtimegaincorrectionmode_on()) {
			// The old count is taken before set_value overwrites it. Only a larger count sends the
			// regions, since the added ones may hold settings recorded but not yet sent; a smaller
			// one adds nothing.
			const double old = prop->get_value(0);
			if (!m_iidc2->setnumberofrealtimegaincorrection_region(value))
				return ZELOERR_INVALIDPARAM;
			prop->set_value(value, 0, 1);
			if (value > old && update_realtimegaincorrectionregion() != 1)
				return ZELOERR_INVALIDPARAM;
		}
		mark_pending(GAIN_REFRESH);
		break;
	default:
		if (!is_region_prop(id, PROP_HPOS, region) && !is_region_prop(id, PROP_HSIZE, region))
			return ZELOERR_NOTIMPLEMENT;
		prop->set_userset_lastvalue(value, 1);
		if (is_realtimegaincorrectionmode_on()) {
			// The camera's rectangle is read and written back with one field changed, so setting a
			// position leaves the width alone and the other way round.
			_RECTANGLE_VALUE r;
			if (!m_iidc2->getarrayofrealtimegaincorrection_region(&r, (unsigned int)region))
				return ZELOERR_INVALIDPARAM;
			if (id < PROP_HSIZE)
				r.offsetx = (uint32_t)value;
			else
				r.width = (uint32_t)value;
			if (!m_iidc2->setarrayofrealtimegaincorrection_region(&r, (unsigned int)region))
				return ZELOERR_INVALIDPARAM;
		}
		mark_pending(GAIN_REFRESH);
		break;
	}
	prop->set_value(value, channel, 1);
	return 1;
}
