/*
 * viewvexor2coax: the contrast enhance group of the CoaXPress view. A
 * multi-tap sensor has one gain per tap (TAPCALIB GAIN[i], elements of
 * ARRAY OF GAIN, per energy channel on dual-energy sensors); the camera
 * keeps user gain tables that are loaded and stored by number. The gain and
 * the real-time gain correction are written as on USB.
 */
#include "viewvexor2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	PROP_TAPGAIN = 0x00381000,
	// Tap ids lie 0x10 apart, so this limit puts the last one at 0x00381FF0.
	TAPS_MAX = 256,
	ATTR_WRITEONLY = 0x20400,
	ATTR2_COUNT = 0x10000000,
	ATTR2_TABLE = 0x1,
	ATTR2_FIRSTELEMENT = 0x8000000,
	ATTR2_ELEMENT = 0x4000000,
	// USER GAIN TABLE CONTROL codes.
	TABLE_STORE = 5,
	TABLE_LOAD = 6,
	GAIN_REFRESH = 0x100,
};

void locked(zelo_property *p)
{
	p->set_attribute_readylocked();
	p->set_attribute_busylocked();
}

/* The tap index of a TAPCALIB GAIN id; false for other ids. */
bool tap_of(int id, int &tap)
{
	// The upper bound is exclusive and the low four bits must be zero: 0x00381020 gives tap 2,
	// while 0x00381024 and 0x00382000 are refused.
	if (id < PROP_TAPGAIN || id >= PROP_TAPGAIN + 0x10 * TAPS_MAX || (id - PROP_TAPGAIN) % 0x10 != 0)
		return false;
	tap = (id - PROP_TAPGAIN) / 0x10;
	return true;
}

} // namespace

// With one dimension the elements are the taps and channels stays 1; with two or more, dimension 0
// counts the channels and dimension 1 the taps. A false return means the outputs are not to be
// relied on, and the callers then leave the gain array alone.
bool viewvexor2coax::gain_shape(unsigned int &dimensions, unsigned int &channels, unsigned int &taps) const
{
	dimensions = 0;
	channels = 1;
	taps = 0;
	if (!m_iidc2->getnumberofdimension_arrayofgain(dimensions) || dimensions < 1)
		return false;
	if (dimensions == 1)
		return m_iidc2->getnumberofelements_arrayofgain(taps, 0);
	return m_iidc2->getnumberofelements_arrayofgain(channels, 0) && m_iidc2->getnumberofelements_arrayofgain(taps, 1);
}

// Without a usable array shape the plain gain is offered with one channel; with fewer than two
// taps the plain gain takes the array's range and channels; otherwise each tap gets its own
// property. The table properties are touched only on a full update.
void viewvexor2coax::update_capability_gain(bool full)
{
	zelo_property *gain = vexor2_property(ZELO_IDPROP_CONTRASTGAIN);
	double min, max, step, def;
	unsigned int dimensions, channels, taps;
	// The range is captured by reference, so a support query must have filled min, max, step and
	// def before this is called.
	const auto offer_gain = [&](int count) {
		if (gain == nullptr)
			return;
		gain->support_channel(count);
		gain->set_attribute(min < max ? ATTR_READWRITE : ATTR_READONLY);
		gain->support_longrange((int)min, (int)max, (int)step);
		gain->set_valuedefault(def);
	};
	if (!gain_shape(dimensions, channels, taps)) {
		if (m_iidc2->getsupportgain(min, max, step, def))
			offer_gain(1);
	} else if (m_iidc2->getsupportarrayofgain(min, max, step, def, 0)) {
		if (taps < 2)
			offer_gain((int)channels);
		else {
			// The cap keeps each id built below inside the range tap_of accepts.
			const int n = taps < TAPS_MAX ? (int)taps : TAPS_MAX;
			if (zelo_property *count = vexor2_property(ZELO_IDPROP_NUMBEROFTAPCALIB)) {
				count->set_attribute(ATTR_READONLY);
				count->set_attribute2(ATTR2_COUNT, 0);
				locked(count);
				count->support_range(n, n);
				count->set_valuedefault(n);
			}
			for (int i = 0; i < n; i++) {
				zelo_property *tap = vexor2_property(PROP_TAPGAIN + 0x10 * i);
				if (tap == nullptr)
					continue;
				if (channels > 1)
					tap->support_channel((int)channels);
				tap->set_attribute(ATTR_READWRITE);
				locked(tap);
				tap->support_longrange((int)min, (int)max, (int)step);
				tap->set_valuedefault(def);
				tap->set_attribute2(i == 0 ? ATTR2_FIRSTELEMENT : ATTR2_ELEMENT, ATTR2_FIRSTELEMENT | ATTR2_ELEMENT);
			}
		}
	}
	unsigned int numbers = 0, control = 0;
	if (!full || !m_iidc2->getsupportusergaintablenumber(numbers))
		return;
	array_long list;
	// The list ends at the first clear bit: a mask of 0x17 gives 0, 1 and 2, but not 4. Testing t
	// first keeps the shift below 32.
	for (int t = 0; t < 32 && (numbers >> t) & 1; t++)
		list.append(t);
	if (!m_iidc2->getsupportusergaintablecontrol(control))
		control = 0;
	// Control code n is announced by bit n - 1: load (6) needs 0x20, store (5) needs 0x10. A
	// failed control query leaves 0, so neither is offered.
	const struct {
		int id;
		unsigned int bit;
	} tables[] = { { ZELO_IDPROP_TAPCALIBDATAMEMORY, 1u << (TABLE_LOAD - 1) },
		       { ZELO_IDPROP_STORETAPCALIBDATATOMEMORY, 1u << (TABLE_STORE - 1) } };
	for (const auto &t : tables) {
		zelo_property *p = vexor2_property(t.id);
		if (p == nullptr || !(control & t.bit))
			continue;
		p->reset_support();
		p->set_attribute(ATTR_WRITEONLY);
		p->set_attribute2(ATTR2_TABLE, 0);
		locked(p);
		p->support_modearray(list);
	}
}

// A readable plain gain is refreshed alone; the taps are read only when it is not readable.
void viewvexor2coax::read_gain(bool)
{
	zelo_property *gain = vexor2_property(ZELO_IDPROP_CONTRASTGAIN);
	double v;
	if (readable(gain)) {
		if (!gain->is_channel_supported()) {
			if (m_iidc2->getgain(v))
				update_property_value(gain, 0, v);
		} else {
			for (unsigned int c = 0; c < 2; c++) {
				// The index order is channel, then tap. Property slots for channels start at 1,
				// slot 0 being the value without channels, hence c + 1 below.
				unsigned int at[2] = { c, 0 };
				if ((int)c < gain->get_maxchannel() && m_iidc2->getarrayofgain(v, at, 2))
					update_property_value(gain, (int)c + 1, v);
			}
		}
		return;
	}
	zelo_property *first = vexor2_property(PROP_TAPGAIN);
	zelo_property *count = vexor2_property(ZELO_IDPROP_NUMBEROFTAPCALIB);
	if (!readable(first) || count == nullptr)
		return;
	unsigned int dimensions, channels, taps;
	if (!gain_shape(dimensions, channels, taps))
		return;
	int n = (int)count->get_value(0);
	if (n > TAPS_MAX)
		n = TAPS_MAX;
	// The loop is held both by the count property and by the taps the camera reports now.
	for (int i = 0; i < n && (unsigned int)i < taps; i++) {
		zelo_property *tap = vexor2_property(PROP_TAPGAIN + 0x10 * i);
		if (tap == nullptr)
			continue;
		if (!tap->is_channel_supported()) {
			if (m_iidc2->getarrayofgain(v, (unsigned int)i))
				update_property_value(tap, 0, v);
			continue;
		}
		for (unsigned int c = 0; c < channels && (int)c < tap->get_maxchannel(); c++) {
			unsigned int at[2] = { c, (unsigned int)i };
			if (m_iidc2->getarrayofgain(v, at, 2))
				update_property_value(tap, (int)c + 1, v);
		}
	}
}

int viewvexor2coax::set_propertyvalue_contrastenhance(zelo_property *prop, int channel, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// The channel's low bits select it; one the property has not would be
	// stored past its channel values.
	const int ch = channel & 0xF;
	if (ch > prop->get_maxchannel())
		return ZELOERR_INVALIDPARAM;
	const int id = prop->get_id() & ~0xF;
	int tap = 0;
	if (id == ZELO_IDPROP_STORETAPCALIBDATATOMEMORY || id == ZELO_IDPROP_TAPCALIBDATAMEMORY) {
		// The table number goes first because the store or load command that follows carries no
		// number itself.
		if (!m_iidc2->setusergaintablenumber((unsigned int)value))
			return ZELOERR_INVALIDPARAM;
		const int r = run_control(KIND_USERGAINTABLE,
					  id == ZELO_IDPROP_STORETAPCALIBDATATOMEMORY ? TABLE_STORE : TABLE_LOAD, CONTROL_WAIT_MS);
		if (r != 1)
			return r;
	} else if (tap_of(id, tap)) {
		if (m_gainchannels <= 0) {
			// Starting from 0 makes a failed query fall back to the single-index write.
			unsigned int dimensions = 0;
			m_iidc2->getnumberofdimension_arrayofgain(dimensions);
			unsigned int at[2] = { 0, (unsigned int)tap };
			const bool ok = dimensions >= 2 ? m_iidc2->setarrayofgain(value, at, 2, 0)
							: m_iidc2->setarrayofgain(value, (unsigned int)tap, 0);
			if (!ok)
				return ZELOERR_INVALIDPARAM;
		}
	} else
		return viewvexor2usb::set_propertyvalue_contrastenhance(prop, ch, value);
	// Reached only when nothing above has failed, so a refused write leaves the property's old
	// value in place.
	prop->set_value(value, ch, 1);
	mark_pending(GAIN_REFRESH);
	return 1;
}
