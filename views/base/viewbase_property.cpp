/*
 * Property engine of the view base: lookup and enumeration over the exposed
 * property list, the checks of a write in their fixed order, reads of
 * channel and view values, supported-value queries, attribute records, value
 * texts and names, multi-view and per-channel copies, and the update bits of
 * the old interface.
 */
#include "viewbase.h"

#include <math.h>
#include <string.h>

#include "property.h"
#include "syncMutex.h"
#include "zeloerr.h"
#include "zeloinitoption.h"
#include "zelomsg.h"

namespace {

// The ATTR_ bits belong to the word get_attribute() answers and the ATTR2_ bits to that of
// get_attribute2(). Values recur across the two (0x20000000 is ATTR_HASDEFAULT in the first and
// ATTR2_ALWAYSWRITTEN in the second), so a mask tested against the wrong word compiles and quietly
// answers something else.
enum : uint32_t {
	ATTR_EFFECTIVE = 0x200,
	ATTR_NOCOMPARE = 0x400,
	ATTR_ACCESSBUSY = 0x1000,
	ATTR_ACCESSREADY = 0x2000,
	ATTR_READABLE = 0x10000,
	ATTR_WRITABLE = 0x20000,
	ATTR_VOLATILE = 0x80000,
	ATTR_CHANNELNOTCOMPARED = 0x100000,
	ATTR_MOVESVALUES = 0x800000,
	ATTR_HASDEFAULT = 0x20000000,
	ATTR_HASVIEW = 0x8000,

	ATTR2_SEPARATED = 0x40000,
	ATTR2_HIDDEN = 0x200000,
	ATTR2_ARRAYELEMENT = 0x4000000,
	ATTR2_ARRAYBASE = 0x8000000,
	ATTR2_ALWAYSWRITTEN = 0x20000000,
};

// An external walk with group 0 leaves this group out; getnextpropertyid asks for it when the id
// lies in 0xA00000 to 0xAFFFF0.
const int GROUP_DIAGNOSTIC = 0x8000000;
// Lookups mask the wanted id to 24 bits, so an entry holding this value matches no id, and the
// enumeration filter passes over it as well.
const int ID_NEVERFOUND = 0x7FFFFFFF;

/* Slots the engine reads by itself. */
enum {
	SLOT_BITPERCHANNEL = 22,
	SLOT_DIRECTEMGAINMODE = 80,
	SLOT_SENSITIVITY = 82,
	SLOT_DIRECTGAINMODE = 868,
	SLOT_CONTRASTGAIN = 869,
	SLOT_BINNINGINDEPENDENT = 1463,
	SLOT_SUBARRAYMODE = 1470,
};

// 0 means the property has no view copies. Otherwise get_multiproperty takes view numbers from 0
// to this count.
inline int viewcount_of(const zelo_property *p)
{
	return p->get_multiprop_viewinfo();
}

inline bool is_ratio(int id)
{
	return (id & (int)0x80000000) != 0;
}

// Views count from 1 and 0 stands for all of them: 0x02402110 names view 2 of 0x402110. The mask
// also drops the sign bits that the shift of a negative (ratio) id brings down.
inline int viewindex_of(int id)
{
	return (id >> 24) & 0xF;
}

/* The channel an id names on its property: none when the property's own id
 * holds those low bits. */
inline int channel_of(const zelo_property *p, int id)
{
	// 0x402112 is channel 2 of 0x402110, while 0x410B11 on a property whose own id is 0x410B11
	// names no channel and gives 0.
	return (p->get_id() & 0xF) != 0 ? 0 : id & 0xF;
}

} // namespace

/*
 * Lookup and enumeration.
 */

zelo_property *viewbase::find_property(VIEWERR &err, int id, int option, int internal, int group)
{
	// The option's top byte is a step or an index and its low 24 bits are flags. Four cases are
	// tried in order: no flag but the array one (direct lookup or a step), the updated and
	// volatile searches, the influence lookup, and refusal. err is 1 when a property is returned
	// and an error code when null is.
	const int key = id & 0xFFFFF0;
	const uint32_t uoption = (uint32_t)option;
	const uint32_t top = uoption >> 24;
	const uint32_t low = uoption & 0xFFFFFF;

	// The row whose own id the id is (without view and ratio bits) comes
	// first: a row may own low bits (TRANSFER INFO LOST COUNT 0x410B11
	// beside FRAME COUNT 0x410B10). Otherwise the low bits are a channel.
	auto exposed_index = [&](int wanted) {
		// The scan goes on past an entry whose slot is empty or whose property is newer than the
		// enabled interface level, so such a property looks unknown to an external caller while an
		// internal one still finds it.
		for (int i = 0; i < m_exposedcount; i++) {
			if (m_exposed[i].id != wanted)
				continue;
			zelo_property *p = m_baseprop[m_exposed[i].slot];
			if (p == nullptr)
				continue;
			if (!internal && p->get_apiversion() > m_propertyapilevel)
				continue;
			return i;
		}
		return -1;
	};
	// With no property number in the id, start stays -1: a forward walk then begins at entry 0 and
	// a backward one ends at once.
	int start = -1;
	if (key != 0) {
		const int whole = id & 0xFFFFFF;
		if (whole != key)
			start = exposed_index(whole);
		if (start < 0)
			start = exposed_index(key);
		if (start < 0) {
			err = ZELOERR_INVALIDPROPERTYID;
			return nullptr;
		}
	}

	// This filter serves the walks only. A direct lookup does not use it, so a hidden or
	// diagnostic property is still found by its own id.
	auto qualifies = [&](int i) -> zelo_property * {
		const exposedentry &e = m_exposed[i];
		if (e.id == ID_NEVERFOUND)
			return nullptr;
		zelo_property *p = m_baseprop[e.slot];
		if (p == nullptr || (p->get_attribute2() & ATTR2_HIDDEN))
			return nullptr;
		if (!internal) {
			if (p->get_apiversion() > m_propertyapilevel)
				return nullptr;
			// Group 0 means every group but the diagnostic one; another number must match exactly.
			if (group == 0 ? p->get_group() == GROUP_DIAGNOSTIC : p->get_group() != group)
				return nullptr;
		}
		return p;
	};

	if ((low & ~VIEWPROP_OPTION_ARRAYELEMENT) == 0) {
		if (top == 0) {
			if (key == 0) {
				err = ZELOERR_INVALIDPROPERTYID;
				return nullptr;
			}
			err = 1;
			return m_baseprop[m_exposed[start].slot];
		}
		// 0x01 steps forward and 0xFF, which is -1 as a signed byte, steps back. Any other top
		// byte without flags falls through to ZELOERR_NOPROPERTY.
		if (top == 0xFF || top == 0x01) {
			const int step = top == 0x01 ? 1 : -1;
			const bool elements = (low & VIEWPROP_OPTION_ARRAYELEMENT) != 0;
			for (int i = start + step; i >= 0 && i < m_exposedcount; i += step) {
				zelo_property *p = qualifies(i);
				if (p == nullptr)
					continue;
				const bool element = (p->get_attribute2() & ATTR2_ARRAYELEMENT) != 0;
				// With the array flag the walk stays in the run of elements next to the start and
				// ends at the first property that is not one; without it elements are passed over.
				// In a list A, e1, e2, B a plain step from A gives B, while the flag gives e1,
				// then e2, then ZELOERR_NOPROPERTY.
				if (elements) {
					if (!element)
						break;
					err = 1;
					return p;
				}
				if (element)
					continue;
				err = 1;
				return p;
			}
		}
		err = ZELOERR_NOPROPERTY;
		return nullptr;
	}

	// The search begins behind the given id and ignores the top byte, so a caller collects the
	// matches by passing each returned id back in until ZELOERR_NOPROPERTY. With both flags set,
	// either condition is enough.
	if (low & (VIEWPROP_OPTION_UPDATED | VIEWPROP_OPTION_VOLATILE)) {
		for (int i = start + 1; i < m_exposedcount; i++) {
			zelo_property *p = qualifies(i);
			if (p == nullptr)
				continue;
			if ((low & VIEWPROP_OPTION_VOLATILE) && (p->get_attribute() & ATTR_VOLATILE)) {
				err = 1;
				return p;
			}
			if ((low & VIEWPROP_OPTION_UPDATED) && p->is_value_updated()) {
				err = 1;
				return p;
			}
		}
		err = ZELOERR_NOPROPERTY;
		return nullptr;
	}

	if (low & VIEWPROP_OPTION_INFLUENCE) {
		if (key == 0) {
			err = ZELOERR_INVALIDPROPERTYID;
			return nullptr;
		}
		// The top byte becomes the index of the influence wanted; for an option of 0x02000000 plus
		// flags the division drops the flags and gives 2.
		const int index = option / 0x1000000;
		const int influence = m_baseprop[m_exposed[start].slot]->get_influence(index);
		// The recursion passes option 0 and so ends in the direct lookup, one level deep. An
		// influence the caller's interface level does not cover is answered as an unknown id.
		if (influence > 0)
			return find_property(err, influence, 0, internal, 0);
		err = ZELOERR_NOPROPERTY;
		return nullptr;
	}

	err = top != 0 ? ZELOERR_INVALIDPARAM : ZELOERR_INVALIDPROPERTYID;
	return nullptr;
}

int viewbase::getnextpropertyid(int id, int &next, int option, int internal)
{
	// 0xA00000 itself serves as the entry to the diagnostic group: it is turned into id 0 so that
	// the walk starts at the head of the list. A later id of the range is kept and must be an
	// exposed property.
	int group = 0;
	const int key = id & 0xFFFFF0;
	if (key >= 0xA00000 && key <= 0xAFFFF0) {
		group = GROUP_DIAGNOSTIC;
		if (key == 0xA00000)
			id = 0;
	}
	// Option 0 would make find_property hand back the id's own property, so an empty top byte is
	// filled with the step to the next one.
	if (((uint32_t)option & 0xFF000000) == 0)
		option |= (int)VIEWPROP_OPTION_NEXT;

	VIEWERR err = 0;
	zelo_property *p = find_property(err, id, option, internal, group);
	if (p == nullptr)
		return err;
	// The caller's variable is written on success only, so a loop keeps its last good id when the
	// walk ends.
	next = p->get_id();
	return 1;
}

/*
 * The property an id names for its value or its attribute record. The id's
 * low bits name one of the property's channels (its separated copies count
 * as channels) or, as 0, all of them: a channel past them, or any channel
 * of a property without channels, holds no value, so the read, write or
 * record answers ZELOERR_INVALIDCHANNEL before anything is asked, sent or
 * kept.
 */
zelo_property *viewbase::find_channelproperty(VIEWERR &err, int id, int option, int internal)
{
	zelo_property *p = find_property(err, id, option, internal, 0);
	if (p == nullptr)
		return nullptr;
	// The larger of the property's own channel count and the number of its separated copies is the
	// limit. With a count of 0 and three copies, 0x402113 is accepted and 0x402114 refused.
	int channels = p->get_maxchannel();
	const int kind = get_separatedchannelprop_id(p);
	if (kind >= 0 && m_separated[kind] != nullptr && m_separatedcount[kind] > channels)
		channels = m_separatedcount[kind];
	if (channel_of(p, id) > channels) {
		err = ZELOERR_INVALIDCHANNEL;
		return nullptr;
	}
	return p;
}

/*
 * A write of one channel of a property whose channels are kept apart names
 * that channel's copy, as a read and an attribute record of it do. The
 * views' copies hold what they derive from the property's own value (each
 * energy channel's share of the sub-array) and take no writes: such a
 * write is that of a read-only property, judged on the copy's range,
 * access and value, and never reaches the family, which would take it for
 * the property's own.
 */
zelo_property *viewbase::readonly_channelcopy(zelo_property *prop, int id)
{
	// Null tells the caller to carry on with the ordinary write: either there is no copy for this
	// channel (get_targetproperty then returns prop itself) or the copy is writable.
	int channel = channel_of(prop, id);
	zelo_property *copy = get_targetproperty(prop, channel);
	if (copy == prop || (copy->get_attribute() & ATTR_WRITABLE))
		return nullptr;
	return copy;
}

int viewbase::write_readonly_channelcopy(zelo_property *copy, int id, double value, int setget)
{
	// Nothing is stored on any path. The answer is 1 when the copy already holds the value and
	// ZELOERR_NOTWRITABLE when it does not, the same pair a read-only property gives.
	if (!isfinite(value))
		return ZELOERR_INVALIDVALUE;
	// A set-and-get tests no value and no access before its comparison.
	if (!setget) {
		if (is_ratio(id) ? value < 0 : !copy->is_support(value))
			return ZELOERR_INVALIDVALUE;
		const int r = gate_status(copy);
		if (r < 0)
			return r;
	}
	const uint32_t attr = copy->get_attribute();
	// A value that is volatile or excluded from comparison cannot count as already set, so writing
	// it is refused even when it happens to be equal. The copy stands for one channel, hence the
	// reads at channel 0.
	if ((attr & ATTR_READABLE) && !(attr & (ATTR_VOLATILE | ATTR_NOCOMPARE)) &&
	    (is_ratio(id) ? copy->get_ratio(0) : copy->get_value(0)) == value)
		return 1;
	return ZELOERR_NOTWRITABLE;
}

/*
 * Writes and reads.
 */

int viewbase::gate_status(const zelo_property *prop)
{
	// The two access bits name the capture states in which a write is allowed. With both set the
	// state does not matter and the status is not asked for, so an error of that query cannot stop
	// such a write.
	const uint32_t attr = prop->get_attribute();
	if ((attr & (ATTR_ACCESSBUSY | ATTR_ACCESSREADY)) == (ATTR_ACCESSBUSY | ATTR_ACCESSREADY))
		return 1;

	int status = 0;
	int r = getvalue_status(status, 0);
	if (r < 0)
		return r;
	// A property with only ATTR_ACCESSREADY is refused with ZELOERR_BUSY during capture and
	// accepted when ready. Any status other than these two lets the write pass.
	if (status == ZELOCAP_STATUS_BUSY && !(attr & ATTR_ACCESSBUSY))
		return ZELOERR_BUSY;
	if (status == ZELOCAP_STATUS_READY && !(attr & ATTR_ACCESSREADY))
		return ZELOERR_NOTSTABLE;
	return 1;
}

int viewbase::check_status_writable()
{
	// Gives the answer gate_status gives for a property with neither access bit: both the busy and
	// the ready state refuse.
	int status = 0;
	const int r = getvalue_status(status, 0);
	if (r < 0)
		return r;
	if (status == ZELOCAP_STATUS_BUSY)
		return ZELOERR_BUSY;
	if (status == ZELOCAP_STATUS_READY)
		return ZELOERR_NOTSTABLE;
	return 1;
}

/*
 * The value a write is compared with. compare is 0 when no comparison is
 * made (a view-dependent property written for all views).
 */
int viewbase::read_compare_value(zelo_property *prop, int id, double &current, int &compare)
{
	// Leaving compare at 0 with answer 1 means the write must go through, as no held value can
	// prove it needless. Callers have to test compare before they look at current.
	compare = 0;
	const uint32_t attr = prop->get_attribute();
	if (!(attr & ATTR_READABLE) || (attr & (ATTR_VOLATILE | ATTR_NOCOMPARE)))
		return 1;
	if (prop->get_attribute2() & ATTR2_ALWAYSWRITTEN)
		return 1;

	const int channel = channel_of(prop, id);
	// Ratios are read from the property itself before views are considered, so the view bits of a
	// ratio id play no part here.
	if (is_ratio(id)) {
		current = prop->get_ratio(channel);
		compare = 1;
		return 1;
	}
	if (viewcount_of(prop) > 0) {
		const int v = viewindex_of(id);
		if (v > 0) {
			VIEWERR err = 0;
			zelo_property *copy = get_multiproperty(err, prop, v);
			if (copy == nullptr)
				return ZELOERR_INVALIDVIEW;
			current = copy->get_value(channel);
			compare = 1;
			return 1;
		}
		// Without ATTR_HASVIEW the views share one value, and the property's own value below
		// serves for the comparison.
		if (attr & ATTR_HASVIEW)
			return 1;
	}
	current = prop->get_value(channel);
	compare = 1;
	return 1;
}

void viewbase::record_userset(zelo_property *prop, int id, double value)
{
	// The value goes into the property and into the view copies the write covered. With two views,
	// an id without a view marks copies 0, 1 and 2, and view 2 marks copy 2 alone. With a single
	// view the id's view is ignored and copy 0 is marked.
	prop->set_userset_lastvalue(value);

	const int count = viewcount_of(prop);
	if (count <= 0)
		return;
	const int v = viewindex_of(id);
	VIEWERR err = 0;
	if (count >= 2 && v == 0) {
		for (int i = 0; i <= count; i++) {
			zelo_property *copy = get_multiproperty(err, prop, i);
			if (copy != nullptr)
				copy->set_userset_lastvalue(value);
		}
		return;
	}
	zelo_property *copy = get_multiproperty(err, prop, count < 2 ? 0 : v);
	if (copy != nullptr)
		copy->set_userset_lastvalue(value);
}

int viewbase::setget_record_userset(zelo_property *prop, int id, double value)
{
	// Reaches the same copies as record_userset, taking the id's own copy first and then the rest
	// when all views are meant. A change to the rule in one of the two belongs in the other as
	// well.
	prop->set_userset_lastvalue(value);

	const int count = viewcount_of(prop);
	if (count <= 0)
		return 1;
	const int v = viewindex_of(id);
	VIEWERR err = 0;
	zelo_property *copy = get_multiproperty(err, prop, count < 2 ? 0 : v);
	if (copy != nullptr)
		copy->set_userset_lastvalue(value);
	if (count >= 2 && v == 0) {
		for (int i = 1; i <= count; i++) {
			copy = get_multiproperty(err, prop, i);
			if (copy != nullptr)
				copy->set_userset_lastvalue(value);
		}
	}
	return 1;
}

int viewbase::set_propertyvalue(int id, double value, int option, int internal)
{
	// The order of the checks decides which error a caller sees: id and channel, value, capture
	// state, inquiry, equality, and writability last. Moving one changes the answer for writes
	// that fail two of them.
	const uint32_t top = (uint32_t)option >> 24;
	// Top bytes 0x80 and 0x81 first replace the value with the one the query answers and then
	// write that. The value is a local copy, so the caller does not learn of the rounding.
	if (top == 0x80 || top == 0x81) {
		int r = query_propertyvalue(id, value, (int)(top << 24), internal);
		if (r < 0)
			return r;
	} else if (top != 0) {
		return ZELOERR_INVALIDPARAM;
	}

	VIEWERR err = 0;
	zelo_property *prop = find_channelproperty(err, id, 0, internal);
	if (prop == nullptr)
		return err;
	if (zelo_property *copy = readonly_channelcopy(prop, id))
		return write_readonly_channelcopy(copy, id, value, 0);
	if (!isfinite(value))
		return ZELOERR_INVALIDVALUE;

	if (is_ratio(id)) {
		if (value < 0)
			return ZELOERR_INVALIDVALUE;
	} else {
		// The old interface names the fastest and the slowest readout speed
		// by these two values whatever the camera's own range is.
		if ((id & 0xFFFFF0) == 0x400110) {
			if (value == 2147483647.0)
				value = prop->get_valuemax();
			else if (value == 1.0)
				value = prop->get_valuemin();
		}
		// A property that moves values takes the one its query answers
		// (the family's own writes hand it values of their own).
		const int moved = internal ? 1 : move_written_value(prop, value);
		if (moved < 0)
			return moved;
		// A value taken for a list entry (or an integer step) is that
		// entry from here on: the family writes it and the property holds
		// it, never the value between.
		if (!prop->match_support(value))
			return ZELOERR_INVALIDVALUE;
	}

	// The state is asked only now, so a value the property does not support gets
	// ZELOERR_INVALIDVALUE even while the camera is busy.
	int r = gate_status(prop);
	if (r < 0)
		return r;

	// A failed inquiry ends the write before anything is sent. The fresh value is not used for the
	// comparison below, from which read_compare_value leaves volatile properties out.
	if (prop->get_attribute() & ATTR_VOLATILE) {
		r = on_inquire_propertyvalue(prop, id);
		if (r < 0)
			return r;
	}

	double current = 0;
	int compare = 0;
	r = read_compare_value(prop, id, current, compare);
	if (r < 0)
		return r;
	// Equality is tested before writability: a read-only property holding 2 accepts a write of 2
	// without sending anything and answers ZELOERR_NOTWRITABLE to a 3.
	if (compare && current == value)
		return 1;

	if (!(prop->get_attribute() & ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;

	// Here the exposed property and the working one of the slot are different objects, and the
	// write concerns the exposed one. The mask keeps the ratio bit and the channel but no view,
	// and the user-set value is not recorded on this path.
	if (is_zeloprop_unique(prop))
		return on_set_uniquepropertyvalue(prop, id & (int)0x8000000F, value);

	// The family receives the property as a pointer, so the id is cut down to ratio bit, view and
	// channel: 0x02402111 becomes 0x02000001.
	r = on_set_propertyvalue(prop, id & (int)0x8F00000F, value);
	// The last user-set value follows plain writes of external callers alone; a ratio or an
	// internal write must not pass for a user's choice.
	if (r < 0 || is_ratio(id) || internal)
		return r;

	record_userset(prop, id, value);
	return r;
}

int viewbase::setget_propertyvalue(int id, double &value, int option, int internal)
{
	// The checks run in another order than in set_propertyvalue: equality, writability, capture
	// state, support. For a new value on a read-only property without ATTR_ACCESSBUSY while the
	// camera is busy, this gives ZELOERR_NOTWRITABLE where the plain write gives ZELOERR_BUSY.
	if ((uint32_t)option & 0xFF000000)
		return ZELOERR_INVALIDPARAM;

	VIEWERR err = 0;
	zelo_property *prop = find_channelproperty(err, id, 0, internal);
	if (prop == nullptr)
		return err;
	if (zelo_property *copy = readonly_channelcopy(prop, id)) {
		const int r = write_readonly_channelcopy(copy, id, value, 1);
		// A refused write of a copy leaves the caller's value as it was.
		if (r == 1)
			setget_handback(prop, id, value, internal);
		return r;
	}
	if (!isfinite(value))
		return ZELOERR_INVALIDVALUE;
	// A value taken for an entry is that entry already. What the support
	// test says is answered only after the writability and status checks,
	// in place of the family's write: a value the property does not offer
	// gets the answer a plain write gives it.
	double taken = value;
	int supported = 1;
	if (is_ratio(id)) {
		supported = value >= 0;
	} else {
		const int moved = internal ? 1 : move_written_value(prop, taken);
		if (moved < 0)
			return moved;
		supported = prop->match_support(taken);
	}

	double current = 0;
	int compare = 0;
	int r = read_compare_value(prop, id, current, compare);
	if (r < 0)
		return r;
	// The comparison uses the value after moving and matching, so a request that would land on the
	// present entry counts as no change, and the caller still gets that entry back.
	if (compare && current == taken) {
		setget_handback(prop, id, value, internal);
		return 1;
	}

	if (!(prop->get_attribute() & ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;

	r = gate_status(prop);
	if (r < 0)
		return r;
	if (!supported)
		return ZELOERR_INVALIDVALUE;

	const int channel = channel_of(prop, id);
	if (is_zeloprop_unique(prop)) {
		r = on_set_uniquepropertyvalue(prop, channel, taken);
	} else {
		r = on_set_propertyvalue(prop, id & (int)0x8F00000F, taken);
		if (r >= 0 && !is_ratio(id) && !internal)
			setget_record_userset(prop, id, taken);
	}

	// The caller learns the value the camera took, also after a refusal.
	setget_handback(prop, id, value, internal);
	return r;
}

/*
 * A property whose attribute says values are moved takes a written value
 * where the query (option 0) says it lands, so the query answers what the
 * write does: the family's own query where it has one. A family that
 * cannot say (ZELOERR_NOTIMPLEMENT) leaves the value to its write; a
 * property that cannot be written moves nothing.
 */
int viewbase::move_written_value(zelo_property *prop, double &value)
{
	// Both bits must be set. Otherwise the value passes unchanged and the support test of the
	// caller judges it.
	const uint32_t attr = prop->get_attribute();
	if ((attr & (ATTR_MOVESVALUES | ATTR_WRITABLE)) != (ATTR_MOVESVALUES | ATTR_WRITABLE))
		return 1;
	// The query works on a copy, so a refusal or ZELOERR_NOTIMPLEMENT cannot leave a half-changed
	// value behind.
	double moved = value;
	const int r = on_query_propertyvalue(prop, moved, 0);
	if (r == ZELOERR_NOTIMPLEMENT)
		return 1;
	if (r < 0)
		return r;
	value = moved;
	return 1;
}

/*
 * The value a set-and-get hands back: what a read of the property gives
 * now, after the refresh a read runs. That is the entry a value was taken
 * for, and what the view holds where it keeps a value of its own apart
 * from the one written (a sub-array window the camera's orientation
 * copies hold while the sub-array is off). Where a read has no single
 * answer (a view- or channel-dependent value, a failed inquiry) the
 * property's own value of the id's view and channel is handed back.
 */
void viewbase::setget_handback(zelo_property *prop, int id, double &value, int internal)
{
	double read = 0;
	// The read goes through update_properties, so values derived from the one just written are
	// refreshed before they are handed back.
	if (get_propertyvalue(id, read, 0, internal) >= 0) {
		value = read;
		return;
	}
	const int channel = channel_of(prop, id);
	if (is_ratio(id)) {
		value = prop->get_ratio(channel);
	} else if (viewcount_of(prop) > 1) {
		// With view 0 this picks copy 0. If no copy exists, the caller's value stays as it was
		// passed in.
		VIEWERR err = 0;
		zelo_property *copy = get_multiproperty(err, prop, viewindex_of(id));
		if (copy != nullptr)
			value = copy->get_value(channel);
	} else {
		value = prop->get_value(channel);
	}
}

int viewbase::get_propertyvalue(int id, double &value, int option, int internal)
{
	if ((uint32_t)option & 0xFF000000)
		return ZELOERR_INVALIDPARAM;

	// The refresh comes first so that the read sees the values it derives. It takes the property
	// lock, which read_cached_propertyvalue enters as a reader instead.
	update_properties();
	return read_propertyvalue(id, value, internal, 1);
}

int viewbase::read_cached_propertyvalue(int id, double &value)
{
	// Answers 1 with a value, or 0 when the caller has to take the full read. A failed read also
	// gives 0 rather than its error code, and value is untouched in that case. Once a reader slot
	// is entered every path must reach leave_reader, so no return belongs in between.
	const int slot = m_proplock.enter_reader();
	if (slot < 0)
		return 0;
	int answered = 0;
	// Three things must hold for the short way: no refresh is due, the read succeeds without
	// asking the camera, and marking the property as read would change nothing.
	if (!needs_property_update()) {
		double v = 0;
		if (read_propertyvalue(id, v, 0, 0) == 1 && is_snapshot_current(id)) {
			value = v;
			answered = 1;
		}
	}
	m_proplock.leave_reader(slot);
	return answered;
}

/* Whether marking the property read (reset_property_updated) would change nothing. */
int viewbase::is_snapshot_current(int id)
{
	VIEWERR err = 0;
	zelo_property *p = find_property(err, id, 0, 1, 0);
	// An unknown id has nothing to mark, so it counts as current. The lookup is internal and does
	// not depend on the interface level.
	if (p == nullptr)
		return 1;
	if (!p->is_snapshot_current())
		return 0;
	// reset_property_updated also clears the marks of the per-channel copies, so each of them has
	// to be current too.
	const int kind = get_separatedchannelprop_id(p);
	if (kind < 0 || m_separated[kind] == nullptr)
		return 1;
	for (int i = 0; i < m_separatedcount[kind]; i++) {
		if (!m_separated[kind][i]->is_snapshot_current())
			return 0;
	}
	return 1;
}

/* The read after the update; without `inquire` a volatile value is not
 * asked of the camera and the read answers ZELOERR_BUSY instead. */
int viewbase::read_propertyvalue(int id, double &value, int internal, int inquire)
{
	VIEWERR err = 0;
	zelo_property *prop = find_channelproperty(err, id, 0, internal);
	if (prop == nullptr)
		return err;

	int channel = channel_of(prop, id);
	// When the channel has its own copy, target becomes that copy and channel is set to 0:
	// 0x402112 reads channel 0 of the second copy. The value has to be read with the changed
	// channel, not with the one in the id.
	zelo_property *target = get_targetproperty(prop, channel);

	if (target->get_attribute() & ATTR_VOLATILE) {
		if (!inquire)
			return ZELOERR_BUSY;
		int r = on_inquire_propertyvalue(target, id);
		if (r < 0)
			return r;
	}

	// Ratios return before the view and channel checks, so a ratio read is not refused as view- or
	// channel-dependent.
	if (is_ratio(id)) {
		value = target->get_ratio(channel);
		return 1;
	}

	if (viewcount_of(target) > 0) {
		const int v = viewindex_of(id);
		if (v > 0) {
			zelo_property *copy = get_multiproperty(err, target, v);
			if (copy == nullptr)
				return err;
			// The attribute tests further down now apply to the view's copy rather than to the
			// property.
			target = copy;
		} else if (target->get_attribute() & ATTR_HASVIEW) {
			return ZELOERR_VIEWDEPENDENTVALUE;
		}
	}

	// A read without a channel needs one answer for all of them. Channel values 10, 10 and 12 give
	// ZELOERR_CHANNELDEPENDENTVALUE; with 10 in each, the value held at channel 0 is returned.
	// Properties marked as not compared or as separated skip the test.
	if (channel == 0 && target->is_channel_supported() && !(target->get_attribute() & ATTR_CHANNELNOTCOMPARED) &&
	    !(target->get_attribute2() & ATTR2_SEPARATED)) {
		const double first = target->get_value(1);
		const int max = target->get_maxchannel();
		for (int c = 2; c <= max; c++) {
			if (target->get_value(c) != first)
				return ZELOERR_CHANNELDEPENDENTVALUE;
		}
	}

	value = target->get_value(channel);
	return 1;
}

int viewbase::propertyattr(ZELOPROP_ATTR *attr, int bytes, int internal)
{
	// The record must at least hold its size, id and option words; the
	// bytes past the reply are zeroed, so no more than the header's bound.
	if (attr == nullptr || bytes < 12 || bytes > ZELO_RECORD_MAXSIZE)
		return ZELOERR_INVALIDPARAM;
	// The cast makes a negative option larger than the bound, so one test refuses everything with
	// a top byte, steps to a neighbouring property included.
	if ((uint32_t)attr->option > 0xFFFFFF)
		return ZELOERR_INVALIDPARAM;

	update_properties();

	const int id = attr->iProp;
	VIEWERR err = 0;
	zelo_property *prop = find_channelproperty(err, id, attr->option, internal);
	if (prop == nullptr)
		return err;

	int channel = channel_of(prop, id);
	zelo_property *target = get_targetproperty(prop, channel);
	const int views = viewcount_of(target);
	const int v = viewindex_of(id);
	// A named view is described by its own copy, whose range and attributes may differ from the
	// property's.
	if (views > 0 && v > 0) {
		zelo_property *copy = get_multiproperty(err, target, v);
		if (copy == nullptr)
			return err;
		target = copy;
	}

	// The reply is built in a local record of full size, so a failing get_propertyattr leaves the
	// caller's record untouched and a short caller record can take just its part. The size word
	// says 88 even when fewer bytes are copied.
	unsigned char reply[88];
	memset(reply, 0, sizeof reply);
	const int32_t size = 88;
	const int32_t option = attr->option;
	memcpy(reply, &size, 4);
	memcpy(reply + 4, &id, 4);
	memcpy(reply + 8, &option, 4);
	int r = target->get_propertyattr(reply);
	if (r < 0)
		return r;
	// The number of views is put in when the id names none; the record of a single view keeps what
	// its copy reports there.
	if (views > 0 && v == 0) {
		const int32_t n = views;
		memcpy(reply + 72, &n, 4);
	}

	// The answer is the number of bytes filled from the reply: a 64-byte record gets 64, while a
	// 100-byte one gets 88 and twelve zeros, and answers 88.
	const int n = bytes < 88 ? bytes : 88;
	memcpy(attr, reply, (size_t)n);
	if (bytes > 88)
		memset((unsigned char *)attr + 88, 0, (size_t)(bytes - 88));
	return n;
}

int viewbase::propertyvaluetext(void *rec, int bytes, int internal)
{
	_ZELOPARAM_PROPERTYVALUETEXT *q = (_ZELOPARAM_PROPERTYVALUETEXT *)rec;
	if (q == nullptr || bytes < (int)sizeof(_ZELOPARAM_PROPERTYVALUETEXT))
		return ZELOERR_INVALIDPARAM;

	VIEWERR err = 0;
	zelo_property *prop = find_property(err, q->iProp, 0, internal, 0);
	if (prop == nullptr)
		return err;
	// The pointer is tested after the id, so an unknown id is reported first.
	if (q->pValue == nullptr)
		return ZELOERR_INVALIDPARAM;
	return prop->get_valuetext(q->pValue, 0, q->text, q->textbytes);
}

int viewbase::propertyname(void *rec, int bytes, int internal)
{
	_ZELOPARAM_PROPERTYNAME *q = (_ZELOPARAM_PROPERTYNAME *)rec;
	if (q == nullptr || bytes < (int)sizeof(_ZELOPARAM_PROPERTYNAME))
		return ZELOERR_INVALIDPARAM;
	if (q->reserved != 0)
		return ZELOERR_INVALIDPARAM;

	VIEWERR err = 0;
	zelo_property *prop = find_property(err, q->iProp, 0, internal, 0);
	if (prop == nullptr)
		return err;
	const char *name = prop->get_name();
	if (name == nullptr)
		return ZELOERR_UNREACH;
	if (q->text == nullptr || q->textbytes <= 0)
		return ZELOERR_INVALIDPARAM;

	// The caller's buffer bounds the copy; a longer name is cut.
	size_t n = strlen(name);
	// One byte is kept for the terminator: a 4-byte buffer takes "GAI" of the name "GAIN", and the
	// answer is still 1.
	if (n >= (size_t)q->textbytes)
		n = (size_t)q->textbytes - 1;
	memcpy(q->text, name, n);
	q->text[n] = '\0';
	return 1;
}

int viewbase::queryparamcount(int &count)
{
	count = m_paramidcount;
	return 1;
}

int viewbase::queryparamid(int *ids, int n)
{
	// No buffer is no error. The caller is not told how many ids were copied, so it sizes its
	// array with queryparamcount; a zero or negative n copies nothing.
	if (ids == nullptr)
		return 1;
	const int count = n < m_paramidcount ? n : m_paramidcount;
	for (int i = 0; i < count; i++)
		ids[i] = m_paramids[i];
	return 1;
}

int viewbase::setgetparam(_ZELO_HDR_PARAM *, int, int)
{
	// The base holds no parameter records, so every id is unknown to it.
	return ZELOERR_UNKNOWNPARAMID;
}

int viewbase::getvaluemap(int, int &, const void *&, int &)
{
	return ZELOERR_INVALIDPROPERTYID;
}

int viewbase::queryupdate(uint32_t &bits, int)
{
	// Reading clears the bits: a second call with no write in between gets 0. Writes add to them
	// through add_update_bits and on_set_uniquepropertyvalue.
	bits = m_pendingupdate;
	m_pendingupdate = 0;
	return 1;
}

/*
 * Supported-value queries.
 */

int viewbase::query_propertyvalue(int id, double &value, int option, int internal)
{
	VIEWERR err = 0;
	zelo_property *prop = find_property(err, id, 0, internal, 0);
	if (prop == nullptr)
		return err;
	// No family's rounding is asked about a value that is no number.
	if (!isfinite(value))
		return ZELOERR_INVALIDVALUE;
	// Only the top byte of the option goes on. The view and channel bits of the id take no part,
	// so the query concerns the property as a whole.
	return on_query_propertyvalue(prop, value, (int)((uint32_t)option & 0xFF000000));
}

int viewbase::query_nearest(zelo_property *prop, double &value)
{
	// If the property's answer lies above the value, the one below is tried and wins only when
	// strictly nearer. With entries 1 and 2 and an answer of 2, 1.4 becomes 1 while 1.5 stays with
	// 2.
	double t = value;
	if (prop->query_value(t, 0)) {
		if (t > value) {
			double p = value;
			if (prop->query_value(p, -1) && value - p < t - value)
				t = p;
		}
		value = t;
		return 1;
	}

	// The value itself got no answer, so the neighbours on both sides are asked. One alone is
	// taken as it is, and a tie goes to the upper one.
	double p = value, n = value;
	const int hasp = prop->query_value(p, -1);
	const int hasn = prop->query_value(n, +1);
	if (!hasp && !hasn)
		return ZELOERR_NOTSUPPORT;
	if (!hasn)
		value = p;
	else if (!hasp)
		value = n;
	else
		value = value - p < n - value ? p : n;
	return 1;
}

int viewbase::query_single(zelo_property *prop, double &value, int)
{
	// One step of the single-precision mantissa around the value.
	double lo = value, hi = value;
	// Zero has no exponent to derive a step from, so lo and hi stay equal to it. For 10 the
	// exponent is 3 and the step 2^-20, about 0.00000095.
	if (value != 0 && isfinite(value)) {
		const double ulp = ldexp(1.0, ilogb(value) - 23);
		lo = value - ulp;
		hi = value + ulp;
	}

	// This repairs values that passed through a float. 0.1 arrives as 0.1000000015; where the
	// property answers with the next entry up, say 0.2, asking again from one step lower finds
	// 0.1, which is nearer and wins.
	double t = value;
	if (prop->query_value(t, 0)) {
		if (t == value)
			return 1;
		if (t < value) {
			double h = hi;
			if (prop->query_value(h, 0) && h != t)
				value = value - t < h - value ? t : h;
			else
				value = t;
		} else {
			double l = lo;
			if (prop->query_value(l, 0)) {
				if (l == t)
					value = t;
				else if (l != value)
					value = t - value < value - l ? t : l;
			} else {
				value = t;
			}
		}
		return 1;
	}

	// When only the neighbours are supported, the upper one stands if both answer. If neither
	// does, the value is left as it is and the answer is still 1.
	double l = lo, h = hi;
	if (prop->query_value(l, 0))
		value = l;
	if (prop->query_value(h, 0))
		value = h;
	return 1;
}

int viewbase::on_query_propertyvalue(zelo_property *prop, double &value, int option)
{
	if (prop == nullptr)
		return ZELOERR_INVALIDPROPERTYID;

	// While the mode property reads 2, the gain is looked up in a list of its own instead of the
	// property's range. An absent or unreadable mode property leaves the ordinary query in force.
	double mode = 0;
	if (prop == m_workprop[SLOT_SENSITIVITY] && readable_value(SLOT_DIRECTEMGAINMODE, mode) && mode == 2)
		return on_query_propertyvalue_directemgain(value, option);
	if (prop == m_workprop[SLOT_CONTRASTGAIN] && readable_value(SLOT_DIRECTGAINMODE, mode) && mode == 2)
		return on_query_propertyvalue_directgain(value, option);

	const uint32_t uoption = (uint32_t)option;
	if (uoption == 0) {
		// A property that moves every value answers where the value lands.
		if (prop->get_attribute() & ATTR_MOVESVALUES) {
			value = prop->moved_value(value);
			return 1;
		}
		return prop->is_support(value) ? 1 : ZELOERR_INVALIDVALUE;
	}
	if (uoption == VIEWPROP_OPTION_NEAREST)
		return query_nearest(prop, value);
	if (uoption == VIEWPROP_OPTION_NEAREST_SINGLE)
		return query_single(prop, value, option);

	// The signed division turns the top byte into a step count: 0x02000000 gives 2 and 0xFF000000
	// gives -1.
	const int steps = option / 0x1000000;
	return prop->query_value(value, steps) ? 1 : ZELOERR_OUTOFRANGE;
}

int viewbase::on_query_propertyvalue_by_valuemap(const double *values, int count, double &value, int option)
{
	if (values == nullptr || count <= 0)
		return ZELOERR_NOTSUPPORT;

	const uint32_t uoption = (uint32_t)option & 0xFF000000;
	int a = 0;
	// The list has to be in ascending order; equal neighbours are allowed. a is the first entry
	// not below the value, or count when all are below: in 1, 2, 2, 4 the value 2 gives 1, the
	// value 3 gives 3 and the value 5 gives 4.
	while (a < count && !(value <= values[a]))
		a++;

	if (uoption == VIEWPROP_OPTION_NEAREST_SINGLE) {
		int i = 0;
		// Both sides are compared as floats so that an entry's own float rounding finds that entry
		// and not the one above it.
		while (i < count && !((float)value <= (float)values[i]))
			i++;
		value = i < count ? values[i] : values[count - 1];
		return 1;
	}
	if (uoption == 0) {
		// Option 0 rounds up and stops at the last entry.
		value = a < count ? values[a] : values[count - 1];
		return 1;
	}
	if (uoption == VIEWPROP_OPTION_NEAREST) {
		// A tie goes up: in 1, 2, 4 the value 3 becomes 4 and 2.9 becomes 2.
		if (a == count)
			value = values[count - 1];
		else if (a == 0 || !(values[a] - value > value - values[a - 1]))
			value = values[a];
		else
			value = values[a - 1];
		return 1;
	}
	const uint32_t top = uoption >> 24;
	if (top == 0xFF) {
		if (a == count) {
			// Every entry is below the value: the prior one is the last.
			value = values[count - 1];
			return 1;
		}
		// Entries equal to the one found are skipped so that the result is really another value:
		// in 1, 2, 2, 4 the prior of 2 is 1 and the prior of 3 is 2.
		int i = a - 1;
		while (i >= 0 && values[i] == values[a])
			i--;
		if (i < 0)
			return ZELOERR_OUTOFRANGE;
		value = values[i];
		return 1;
	}
	if (top >= 1 && top <= 0x7F) {
		if (a == count)
			return ZELOERR_OUTOFRANGE;
		// Steps count distinct values, starting at the entry the value rounds up to. In 1, 2, 2, 4
		// one step from 2 gives 4, two steps leave the list and answer ZELOERR_OUTOFRANGE, and
		// value is then unchanged.
		int cur = a;
		for (uint32_t k = 0; k < top; k++) {
			int j = cur + 1;
			while (j < count && values[j] == values[cur])
				j++;
			if (j >= count)
				return ZELOERR_OUTOFRANGE;
			cur = j;
		}
		value = values[cur];
		return 1;
	}
	return ZELOERR_INVALIDPARAM;
}

int viewbase::on_query_propertyvalue_directemgain(double &value, int option)
{
	return on_query_propertyvalue_by_valuemap(m_emgainlist, m_emgaincount, value, option);
}

int viewbase::query_directgain_candidates(zelo_property *prop, double &value, int option)
{
	const double min = prop->get_valuemin();
	const double max = prop->get_valuemax();
	const double step = prop->get_valuestep();
	// The candidates are min, min + step and so on: 1 to 2 by 0.25 makes 5. A step of 0 or an
	// empty range leaves min as the single candidate.
	int n = 1;
	if (step > 0 && max > min)
		n = (int)((max - min) / step) + 1;
	const uint32_t uoption = (uint32_t)option & 0xFF000000;
	auto candidate = [&](int r) { return min + r * step; };

	// r becomes the first candidate not below the value, or n when there is none; each option
	// below is answered from it.
	int r = 0;
	if (uoption == VIEWPROP_OPTION_NEAREST_SINGLE) {
		while (r < n && (float)candidate(r) < (float)value)
			r++;
	} else {
		while (r < n && candidate(r) < value)
			r++;
	}

	if (uoption == 0 || uoption == VIEWPROP_OPTION_NEAREST_SINGLE) {
		// Past the last candidate the maximum itself is given, which also serves a range that is
		// no whole number of steps.
		value = r == n ? max : candidate(r);
		return 1;
	}
	if (uoption == VIEWPROP_OPTION_NEAREST) {
		if (r == n)
			value = max;
		else if (r > 0 && value - candidate(r - 1) < candidate(r) - value)
			value = candidate(r - 1);
		else
			value = candidate(r);
		return 1;
	}
	const uint32_t top = uoption >> 24;
	if (top == 0xFF) {
		// Candidate r - 1 is below the value by the way r was found, so only r = 0 has no prior
		// one.
		if (r == 0)
			return ZELOERR_OUTOFRANGE;
		value = candidate(r - 1);
		return 1;
	}
	if (top >= 1 && top <= 0x7F) {
		if (r + (int)top >= n)
			return ZELOERR_OUTOFRANGE;
		value = candidate(r + (int)top);
		return 1;
	}
	return ZELOERR_INVALIDPARAM;
}

int viewbase::on_query_propertyvalue_directgain(double &value, int option)
{
	// A gain list takes precedence; without one the candidates come from the range and step of the
	// gain property.
	if (m_directgainlist != nullptr)
		return on_query_propertyvalue_by_valuemap(m_directgainlist, m_directgaincount, value, option);
	zelo_property *gain = m_workprop[SLOT_CONTRASTGAIN];
	if (gain == nullptr)
		return ZELOERR_NOTSUPPORT;
	return query_directgain_candidates(gain, value, option);
}

/*
 * Writes to the camera: the base answers keep the update bits only.
 */

int viewbase::readable_value(int slot, double &value)
{
	// On answer 0 value is untouched, which lets callers preset it. Slots outside the table count
	// as absent.
	zelo_property *p = slot >= 0 && slot < VIEWBASE_PROPERTYSLOTS ? m_workprop[slot] : nullptr;
	if (p == nullptr || !(p->get_attribute() & ATTR_READABLE))
		return 0;
	value = p->get_value(0);
	return 1;
}

int viewbase::workvalue(int slot)
{
	// Unlike readable_value this does not test the readable attribute, and an absent property
	// reads as 0, so comparisons with a mode number simply fail.
	zelo_property *p = slot >= 0 && slot < VIEWBASE_PROPERTYSLOTS ? m_workprop[slot] : nullptr;
	return p != nullptr ? (int)p->get_value(0) : 0;
}

void viewbase::add_update_bits(zelo_property *prop, int)
{
	// Maps a written property to the bits the old interface reports. Ids not listed add none, and
	// some groups count only under a mode or attribute, as their cases show.
	uint32_t bits = 0;
	const bool independent = workvalue(SLOT_BINNINGINDEPENDENT) == 2;
	const bool subarray = workvalue(SLOT_SUBARRAYMODE) == 2;

	switch (prop->get_id()) {
	case 0x100110:
	case 0x100120:
	case 0x100270:
		bits = 0x30;
		break;
	case 0x100210:
	case 0x100220:
	case 0x100290:
	case 0x1002A0:
	case 0x1002B0:
	case 0x100410:
	case 0x100420:
	case 0x100430:
	case 0x100440:
	case 0x100510:
	case 0x100520:
	case 0x100530:
		bits = 0x20;
		break;
	case 0x1F0110:
	case 0x1F0130:
		bits = 0x10;
		break;
	case 0x400110:
		bits = (uint32_t)m_updatemask_readoutspeed;
		break;
	case 0x400210:
		bits = (uint32_t)m_updatemask_sensormode;
		break;
	case 0x400220:
	case 0x400250:
	case 0x400260:
	case 0x400280:
		// Without ATTR_EFFECTIVE the write is taken as having no visible result, and no bit is
		// raised.
		if (prop->get_attribute() & ATTR_EFFECTIVE)
			bits = 0x80;
		break;
	case 0x421010:
	case 0x421020:
		bits = 0x80;
		break;
	case 0x400420:
	case 0x400430:
	case 0x400440:
	case 0x400900:
		bits = 0x02;
		break;
	case 0x401130:
	case 0x401140:
		// These two count only while the binning-independent property reads 2; 0x401110 and
		// 0x401120 below raise the same bits in any mode.
		if (independent)
			bits = (uint32_t)m_updatemask_binning | 0x83;
		break;
	case 0x401110:
	case 0x401120:
		bits = (uint32_t)m_updatemask_binning | 0x83;
		break;
	case 0x402110:
	case 0x402120:
		// Sub-array values written while the sub-array mode does not read 2 change nothing the old
		// interface shows, so they raise no bits.
		if (subarray)
			bits = (uint32_t)m_updatemask_hsubarray | 0x82;
		break;
	case 0x402130:
	case 0x402140:
		if (subarray)
			bits = (uint32_t)m_updatemask_vsubarray | 0x82;
		break;
	case 0x402150:
	case 0x402160:
	case 0x402170:
	case 0x402180:
	case 0x402410:
	case 0x402420:
	case 0x402510:
	case 0x402520:
	case 0x470010:
	case 0x470020:
	case 0x471000:
	case 0x473000:
	case 0x4B0000:
	case 0x4B1000:
	case 0x4C0000:
	case 0x4C1000:
		bits = (uint32_t)m_updatemask_hsubarray | (uint32_t)m_updatemask_vsubarray | 0x82;
		break;
	case 0x420120:
		bits = 0x84;
		break;
	case 0x420130:
	case 0x420270:
		bits = 0xC4;
		break;
	case 0x420260:
		bits = 0x40;
		break;
	default:
		break;
	}
	// Bits of several writes add up until queryupdate takes them.
	m_pendingupdate |= bits;
}

int viewbase::on_set_propertyvalue(zelo_property *prop, int id, double)
{
	if (prop == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	// The value is neither sent nor stored here. A write answered by this base alone leaves its
	// update bits and nothing else.
	add_update_bits(prop, id);
	return 1;
}

int viewbase::on_set_uniquepropertyvalue(zelo_property *prop, int channel, double value)
{
	if (prop == nullptr)
		return ZELOERR_INVALIDPROPERTYID;

	// The value is stored in the exposed property itself. Update bits are gathered in due and
	// published at the end, so a refused write reports none.
	const int ch = channel & 0xF;
	uint32_t due = 0;
	const bool independent = workvalue(SLOT_BINNINGINDEPENDENT) == 2;
	const bool subarray = workvalue(SLOT_SUBARRAYMODE) == 2;

	switch (prop->get_id()) {
	case 0x401110:
		prop->set_value(value, ch);
		due = (uint32_t)m_updatemask_binning | 0x83;
		break;
	case 0x401130:
	case 0x401140:
		if (independent)
			due = (uint32_t)m_updatemask_binning | 0x83;
		// The refresh masks are raised whether or not binning is independent; only the update bits
		// depend on it.
		m_refresh_range |= 0x400 | 0x20000;
		m_refresh_value |= 0x400 | 0x20000;
		prop->set_value(value, ch);
		break;
	case 0x402110:
	case 0x402120:
	case 0x402130:
	case 0x402140: {
		// The ids are in order, so the first two of the four belong to the horizontal mask and the
		// others to the vertical one.
		const bool horizontal = prop->get_id() <= 0x402120;
		if (subarray)
			due = (uint32_t)(horizontal ? m_updatemask_hsubarray : m_updatemask_vsubarray) | 0x82;
		m_refresh_value |= 0x20000;
		// The readout area is worked out with the new value in place, so the value is stored first
		// and the old one kept to be put back on refusal. With VIEWFLAG_TOLERATE_READOUTAREA the
		// new value stays and the write succeeds.
		const double old = prop->get_value(ch);
		prop->set_value(value, ch);
		if (subarray) {
			int r = reflect_propertyvalue_readoutarea();
			if (r < 0 && !(m_viewflags & VIEWFLAG_TOLERATE_READOUTAREA)) {
				prop->set_value(old, ch);
				return r;
			}
		}
		break;
	}
	default:
		prop->set_value(value, ch);
		break;
	}
	m_pendingupdate |= due;
	return 1;
}

/*
 * Defaults, exposure and refresh.
 */

int viewbase::setup_default_propertyvalues()
{
	m_opening = 0;

	// The first pass counts and the second fills, so the table has the exact size. Entries follow
	// slot order, which is therefore the order in which enumeration meets the properties.
	int count = 0;
	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++) {
		zelo_property *p = m_workprop[s];
		if (p != nullptr && (p->get_attribute() & (ATTR_READABLE | ATTR_WRITABLE)))
			count++;
	}

	// The earlier table is released here, so the function can be run again. With nothing to expose
	// the table is null and the count 0, which the scans over it take as empty.
	delete[] m_exposed;
	m_exposed = count > 0 ? new exposedentry[count] : nullptr;
	m_exposedcount = 0;

	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++) {
		zelo_property *p = m_workprop[s];
		if (p == nullptr)
			continue;
		// Marks are cleared for all properties, exposed or not, so that values set during setup
		// are not reported as updates.
		p->reset_value_updated();
		separatedchannel_reset_value_updated(p);
		if ((p->get_attribute() & (ATTR_READABLE | ATTR_WRITABLE)) && m_exposedcount < count) {
			m_exposed[m_exposedcount].id = p->get_id();
			m_exposed[m_exposedcount].slot = s;
			m_exposedcount++;
		}
	}

	// This walks the exposed table and has to come after it is filled.
	refresh_arrayproperties();

	zelo_property *bits = m_workprop[SLOT_BITPERCHANNEL];
	const int b = bits != nullptr ? (int)bits->get_valuemax() : 0;
	m_lutinput_min = 0;
	// 12 bits give 4095. No bits, or 31 and more, give 0, since the shift would no longer fit an
	// int. The width comes from the property's maximum and not its present value.
	m_lutinput_max = b > 0 && b < 31 ? (1 << b) - 1 : 0;
	return 1;
}

void viewbase::refresh_arrayproperties()
{
	for (int i = 0; i < m_exposedcount; i++) {
		if (m_exposed[i].id == 0)
			continue;
		zelo_property *p = m_baseprop[m_exposed[i].slot];
		if (p == nullptr)
			continue;
		unsigned char reply[88];
		memset(reply, 0, sizeof reply);
		if (p->get_propertyattr(reply) <= 0)
			continue;
		int32_t arraybase = 0;
		memcpy(&arraybase, reply + 80, 4);
		// A property whose record names an array base while it is marked neither as base nor as
		// element has its array attributes taken away. One without a record is left alone.
		if (arraybase != 0 && !(p->get_attribute2() & (ATTR2_ARRAYBASE | ATTR2_ARRAYELEMENT)))
			p->remove_arrayproperty_attributes();
	}
}

void viewbase::set_property_defaultvalue(zelo_property *prop, double value)
{
	if (prop == nullptr)
		return;
	// A property with ATTR_HASDEFAULT keeps its present value and gets just the new default.
	// Without it, value and last user-set value follow the default too.
	auto apply = [value](zelo_property *p) {
		if (p->get_attribute() & ATTR_HASDEFAULT) {
			p->set_valuedefault(value);
			return;
		}
		p->set_valuedefault(value);
		p->set_value(value);
		p->set_userset_lastvalue(value);
	};
	apply(prop);
	const int count = viewcount_of(prop);
	VIEWERR err = 0;
	for (int i = 1; i <= count; i++) {
		zelo_property *copy = get_multiproperty(err, prop, i);
		if (copy != nullptr)
			apply(copy);
	}
}

int viewbase::update_relatedprop_userset_lastvalue(int id)
{
	// These three belong together: after a write of one, the present values of the other two are
	// recorded as if the user had set them. Any other id answers 1 and changes nothing.
	static const int related[] = { 0x403830, 0x403840, 0x403850 };
	const int key = id & 0xFFFFF0;
	bool member = false;
	for (int r : related)
		member = member || r == key;
	if (!member)
		return 1;

	for (int r : related) {
		if (r == key)
			continue;
		VIEWERR err = 0;
		zelo_property *p = find_property(err, r, 0, 1, 0);
		// A missing partner ends the loop with its error; one handled before it keeps its new
		// record.
		if (p == nullptr)
			return err;
		p->set_userset_lastvalue(p->get_value(0));
	}
	return 1;
}

int viewbase::refresh_userset_lastvalue()
{
	auto apply = [](zelo_property *p) {
		if (p != nullptr && (p->get_attribute() & ATTR_WRITABLE) && (p->get_attribute() & ATTR_HASDEFAULT))
			p->set_userset_lastvalue(p->get_valuedefault());
	};
	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++)
		apply(m_workprop[s]);
	// View copies live in their own table and are not reached through the slots, so they need a
	// pass of their own.
	for (int i = 0; i < VIEWBASE_MULTIPROPS; i++)
		apply(m_multiprop[i]);
	return 1;
}

double viewbase::get_safe_propertyvalue(zelo_property *prop, double fallback)
{
	if (prop == nullptr)
		return fallback;
	// The result of the inquiry is not looked at: after a failed one the value held so far is
	// returned, and the fallback serves only absent or unreadable properties.
	if (prop->get_attribute() & ATTR_VOLATILE)
		on_inquire_propertyvalue(prop, prop->get_id());
	if (prop->get_attribute() & ATTR_READABLE)
		return prop->get_value(0);
	return fallback;
}

void viewbase::update_property_value(zelo_property *prop, int channel, double value)
{
	if (prop != nullptr)
		prop->set_value(value, channel, 1);
}

void viewbase::add_attr_busylocked(zelo_property *prop)
{
	// Taking the bit away is what locks the property: gate_status then answers ZELOERR_BUSY to
	// writes during capture.
	if (prop != nullptr && (prop->get_attribute() & ATTR_WRITABLE))
		prop->remove_attribute(ATTR_ACCESSBUSY);
}

int viewbase::enable_properties()
{
	// 310 is the floor: a global minimum of 300 gives 310 and one of 400 gives 400. find_property
	// hides properties above this level from external callers.
	m_propertyapilevel = g_minimum_support_apiver > 310 ? g_minimum_support_apiver : 310;
	return m_propertyapilevel;
}

int viewbase::update_properties()
{
	// The whole refresh runs under the lock that cached readers enter. There is one way out, so an
	// early return added above the unlock would leave it held.
	lock_update_properties();
	if (m_multiprop_pending) {
		// The mark is cleared before the call, so a request raised during the call survives for
		// the next refresh.
		m_multiprop_pending = 0;
		on_init_multiprop();
	}
	const bool copies = (m_viewflags & VIEWFLAG_ORIENTATIONCOPIES) != 0;
	if (copies) {
		// The standing bits are added again on each pass because the copies have to be derived
		// anew every time.
		m_refresh_range |= m_standing_range;
		m_refresh_value |= m_standing_value;
	}
	int r = on_update_properties();
	// The flag is read again instead of using copies, so a change made by on_update_properties
	// takes effect in the same pass.
	if (r >= 0 && (m_viewflags & VIEWFLAG_ORIENTATIONCOPIES)) {
		if (!(m_viewflags & VIEWFLAG_COPIESTHISPASS))
			m_refresh_value |= 0x20000;
		on_update_zeloprop();
	}
	// This flag covers a single pass and is dropped even when the update failed.
	m_viewflags &= ~VIEWFLAG_COPIESTHISPASS;
	unlock_update_properties();
	return r;
}

void viewbase::lock_update_properties()
{
	m_proplock.lock();
}

void viewbase::unlock_update_properties()
{
	m_proplock.unlock();
}

int viewbase::on_update_properties()
{
	return 1;
}

int viewbase::needs_property_update()
{
	// While orientation copies are in use this stays true, which sends each read through the full
	// refresh and keeps read_cached_propertyvalue from answering.
	return m_multiprop_pending || (m_viewflags & VIEWFLAG_ORIENTATIONCOPIES);
}

void viewbase::on_init_multiprop()
{
}

int viewbase::reset_all_property_value_updated()
{
	for (int i = 0; i < m_exposedcount; i++) {
		zelo_property *p = m_baseprop[m_exposed[i].slot];
		if (p == nullptr)
			continue;
		p->reset_value_updated();
		separatedchannel_reset_value_updated(p);
	}
	return 1;
}

int viewbase::reset_property_updated(int id, int)
{
	VIEWERR err = 0;
	zelo_property *p = find_property(err, id, 0, 1, 0);
	if (p == nullptr)
		return err;
	p->reset_value_updated();
	separatedchannel_reset_value_updated(p);
	return 1;
}

int viewbase::is_zeloprop_unique(zelo_property *prop)
{
	// A property is unique when its slot holds one object for callers and another for work. Id 0
	// and ids not in the exposed table are not.
	if (prop == nullptr || prop->get_id() == 0)
		return 0;
	for (int i = 0; i < m_exposedcount; i++) {
		if (m_exposed[i].id == prop->get_id()) {
			const int s = m_exposed[i].slot;
			return m_workprop[s] != m_baseprop[s];
		}
	}
	return 0;
}

int viewbase::replace_zelo_property(zelo_property *oldprop, zelo_property *newprop)
{
	// Both tables may point to the old object, so both are changed before it is deleted. On
	// success the tables hold newprop and oldprop must not be used again; on 0 nothing was deleted
	// and both remain with the caller. The exposed table refers to slots, so it stays valid as
	// long as the id is the same.
	if (oldprop == nullptr || newprop == nullptr)
		return 0;
	bool found = false;
	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++) {
		if (m_baseprop[s] == oldprop) {
			m_baseprop[s] = newprop;
			found = true;
			break;
		}
	}
	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++) {
		if (m_workprop[s] == oldprop) {
			m_workprop[s] = newprop;
			found = true;
			break;
		}
	}
	if (found)
		delete oldprop;
	return found ? 1 : 0;
}

/*
 * Multi-view copies.
 */

zelo_property *viewbase::get_multiproperty(VIEWERR &err, zelo_property *prop, int view)
{
	if (prop == nullptr) {
		err = ZELOERR_INVALIDPROPERTYID;
		return nullptr;
	}
	// The copies of a property lie side by side, view 0 at its index and the others behind it:
	// with index 12, view 2 is entry 14. An index of VIEWBASE_MULTIPROPS, as new_multiprop gives
	// outside the table, is refused here.
	const int index = prop->get_multiprop_index() + view;
	if (view < 0 || view > viewcount_of(prop) || index < 0 || index >= VIEWBASE_MULTIPROPS ||
	    m_multiprop[index] == nullptr) {
		err = ZELOERR_INVALIDVIEW;
		return nullptr;
	}
	err = 1;
	return m_multiprop[index];
}

void viewbase::new_multiprop(zelo_property *&slot, zelo_property *src)
{
	// The copy is made before the old object goes. If slot and src are the same pointer, that
	// object is not deleted here.
	zelo_property *copy = new_zelo_property(src);
	if (slot != nullptr && slot != src)
		delete slot;
	slot = copy;
	int index = VIEWBASE_MULTIPROPS;
	for (int i = 0; i < VIEWBASE_MULTIPROPS; i++) {
		// The place in the table is found by the address of the slot, so the caller must pass the
		// table element itself and not a local copy of the pointer.
		if (&m_multiprop[i] == &slot) {
			index = i;
			break;
		}
	}
	copy->set_multiprop_index(index);
}

void viewbase::set_multiprop_attribute(zelo_property *prop, int attribute, int readylocked, int busylocked)
{
	if (prop == nullptr)
		return;
	auto apply = [&](zelo_property *p, int a) {
		p->set_attribute(a);
		if (readylocked)
			p->set_attribute_readylocked();
		if (busylocked)
			p->set_attribute_busylocked();
	};
	const int count = viewcount_of(prop);
	if (count <= 0) {
		apply(prop, attribute);
		return;
	}
	// The property itself is marked as view-dependent, so a read without a view is refused. The
	// copies do not get the bit, as each holds the value of one view.
	apply(prop, attribute | (int)ATTR_HASVIEW);
	VIEWERR err = 0;
	for (int i = 1; i <= count; i++) {
		zelo_property *copy = get_multiproperty(err, prop, i);
		if (copy != nullptr)
			apply(copy, attribute);
	}
}

void viewbase::set_multiprop_attribute2(zelo_property *prop, int attribute2)
{
	if (prop == nullptr)
		return;
	const int count = viewcount_of(prop);
	if (count <= 0) {
		prop->set_attribute2(attribute2, ~attribute2);
		return;
	}
	VIEWERR err = 0;
	for (int i = 0; i <= count; i++) {
		zelo_property *copy = get_multiproperty(err, prop, i);
		if (copy != nullptr)
			copy->set_attribute2(attribute2, ~attribute2);
	}
}

/*
 * Per-channel copies of the sub-array and image-information properties.
 */

int viewbase::get_separatedchannelprop_id(const zelo_property *prop)
{
	// The number is the index into m_separated and m_separatedcount, so both need room for each
	// kind listed. Properties without separated copies give -1.
	if (prop == nullptr)
		return -1;
	switch (prop->get_id()) {
	case 0x402110:
		return 0;
	case 0x402120:
		return 1;
	case 0x420210:
		return 2;
	case 0x420250:
		return 3;
	default:
		return -1;
	}
}

int viewbase::initialize_separatedchannelproperty(zelo_property *prop, int channels)
{
	// The channel count is kept even when the property has no separated copies and the answer is
	// 0.
	m_separatedchannels = channels;
	const int kind = get_separatedchannelprop_id(prop);
	if (kind < 0 || channels <= 0)
		return 0;

	// The view owns the copies: an earlier set is deleted with its array before the new one is
	// made.
	if (m_separated[kind] != nullptr) {
		for (int i = 0; i < m_separatedcount[kind]; i++)
			delete m_separated[kind][i];
		delete[] m_separated[kind];
	}
	m_separated[kind] = new zelo_property *[channels];
	m_separatedcount[kind] = channels;
	for (int i = 0; i < channels; i++)
		m_separated[kind][i] = new_zelo_property(prop);
	// The property has to be given the new array after each rebuild, since the one it was given
	// before has been deleted.
	prop->set_channelproperties(m_separated[kind]);
	return 1;
}

zelo_property *viewbase::get_targetproperty(zelo_property *prop, int &channel)
{
	// channel is both input and output. Channel 2 returns the copy at index 1 and becomes 0, the
	// copy's own channel; when there is no copy, prop comes back and channel is unchanged.
	const int kind = get_separatedchannelprop_id(prop);
	if (kind < 0 || channel <= 0 || m_separated[kind] == nullptr || channel > m_separatedcount[kind])
		return prop;
	zelo_property *copy = m_separated[kind][channel - 1];
	channel = 0;
	return copy;
}

void viewbase::separatedchannel_reset_value_updated(zelo_property *prop)
{
	// The copies carry update marks of their own, so code that resets a property calls this along
	// with it.
	const int kind = get_separatedchannelprop_id(prop);
	if (kind < 0 || m_separated[kind] == nullptr)
		return;
	for (int i = 0; i < m_separatedcount[kind]; i++)
		m_separated[kind][i]->reset_value_updated();
}
