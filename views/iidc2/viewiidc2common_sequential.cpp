// The sequential trigger group of the IIDC2 register views: how many
// presets the camera steps through in the SEQUENTIAL trigger mode and where
// it starts, and the per-preset gain, exposure time and trigger delay the
// camera takes for each trigger. The camera's arrays hold at most 256
// presets, as the view's preset properties do; a count the camera reports
// beyond that stays at 256.
#include "viewiidc2common.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum { PRESETS = 256 };

// The preset arrays: the first element's id, the base property whose range
// and attributes each preset takes.
struct PRESETARRAY {
	int firstid;
	int baseid;
};

const PRESETARRAY presetarrays[] = {
	{ 0x901000, ZELO_IDPROP_CONTRASTGAIN },
	{ 0x902000, ZELO_IDPROP_EXPOSURETIME },
	{ 0x903000, ZELO_IDPROP_TRIGGERDELAY },
	{ 0, 0 },
};

// The direct gain table index of the first entry not below `value` (the
// last entry when none is).
int search_from_valuemap(const double *table, int count, double value)
{
	for (int i = 0; i < count; i++) {
		if (table[i] >= value)
			return i;
	}
	return count - 1;
}

} // namespace

int viewiidc2common::presetfeature_index(const zelo_property *p, int &array)
{
	if (p == nullptr)
		return -1;
	const int id = p->get_id();
	for (int k = 0; presetarrays[k].firstid != 0; k++) {
		const int first = presetarrays[k].firstid;
		if (id >= first && id < first + 16 * PRESETS && (id - first) % 16 == 0) {
			array = k;
			return (id - first) / 16;
		}
	}
	return -1;
}

int viewiidc2common::update_properties_sequentialtrigger(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *count = prop(ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET);
	zelo_property *start = prop(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX);
	double min = 0, max = 0, step = 0, def = 0;
	if (m_opening && count != nullptr && m_iidc2 != nullptr) {
		if (attributes && m_iidc2->getsupportsequentialnumberofpreset(min, max, step, def)) {
			count->reset_support();
			count->set_attribute(max > min ? 0x30000 : 0x10000);
			count->support_longrange((int)min, (int)max, (int)step);
			count->set_valuedefault(def);
		}
		double v = 0;
		if (values && m_iidc2->getsequentialnumberofpreset(v))
			count->set_value(v, 0, 1);
	}
	const bool sequential = is_triggermode_sequential() != 0;
	if (attributes && readable(count) && start != nullptr) {
		// A camera that does not tell its start index range keeps the
		// range the index had.
		if (m_iidc2 != nullptr && m_iidc2->getsupportsequentialstartindex(min, max, step, def)) {
			if (sequential)
				max = count->get_value(0) - 1;
			start->reset_support();
			start->set_attribute(max > min ? 0x30000 : 0x10000);
			start->support_longrange((int)min, (int)max, (int)step);
		}
		count->set_effective(sequential);
		start->set_effective(sequential);
	}
	if (values && readable(start)) {
		if (!sequential) {
			start->set_value(start->get_userset_lastvalue(), 0, 1);
		} else {
			double present = 0;
			if (m_iidc2 != nullptr && m_iidc2->getsequentialstartindex(present)) {
				double wanted = start->get_userset_lastvalue();
				if (wanted > start->get_valuemax())
					wanted = start->get_valuemax();
				if (wanted != present)
					start->set_value(m_iidc2->setsequentialstartindex(wanted) ? wanted : 0, 0, 1);
				else
					start->set_value(present, 0, 1);
			}
		}
	}
	if (readable(count))
		return update_properties_presetfeature(values, attributes, (int)count->get_valuemax());
	return 1;
}

int viewiidc2common::set_propertyvalue_sequentialtrigger(zelo_property *p, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (p->get_id() == ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET) {
		if (m_iidc2 == nullptr || !m_iidc2->setsequentialnumberofpreset(value))
			return ZELOERR_UNREACH;
		mark_both(0x1000000);
		p->set_value(value);
		return 1;
	}
	if (p->get_id() == ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX) {
		// Outside the sequential mode the index waits for it.
		if (is_triggermode_sequential() && (m_iidc2 == nullptr || !m_iidc2->setsequentialstartindex(value)))
			return ZELOERR_INVALIDPARAM;
		p->set_value(value);
		return 1;
	}
	int array = -1;
	if (presetfeature_index(p, array) < 0)
		return ZELOERR_NOTIMPLEMENT;
	const int r = setget_propertyvalue_presetfeature(p, value);
	if (r < 0)
		return r;
	if (array == 2) {
		p->set_userset_lastvalue(value);
		mark_both(0x1000000);
	}
	p->set_value(value);
	return 1;
}

int viewiidc2common::update_properties_presetfeature(int values, int attributes, int maxcount)
{
	if (!values && !attributes)
		return 1;
	if (m_iidc2 == nullptr)
		return 1;
	const bool direct = is_directgainmode_on() != 0 && m_directgaincount > 0;
	const bool sequential = is_triggermode_sequential() != 0;
	for (int k = 0; presetarrays[k].firstid != 0; k++) {
		unsigned int elements = 0;
		const bool known = k == 0 ? m_iidc2->getnumberofelements_arrayofgain(elements, 0)
			       : k == 1 ? m_iidc2->getnumberofelements_arrayofexposuretime(elements)
					: m_iidc2->getnumberofelements_arrayoftriggerdelay(elements);
		if (!known)
			continue;
		// The camera's count and the maximum are bounded by the view's
		// 256 preset properties.
		int n = (int)(elements < (unsigned int)PRESETS ? elements : (unsigned int)PRESETS);
		if (maxcount < n)
			n = maxcount < 0 ? 0 : maxcount;
		zelo_property *base = prop(presetarrays[k].baseid);
		for (int i = 0; i < n; i++) {
			zelo_property *p = arrayelement(presetarrays[k].firstid + 16 * i);
			if (p == nullptr)
				continue;
			if (attributes && base != nullptr) {
				p->set_attribute((int)base->get_attribute());
				uint32_t mark = 0;
				if (n >= 2)
					mark = i == 0 ? 0x8000000 : 0x4000000;
				p->set_attribute2(0, 0xC000000);
				p->set_attribute2((int)((base->get_attribute2() & ~0xC000000u) | mark), 0);
				p->reset_support();
				const double min = base->get_valuemin(), max = base->get_valuemax();
				const double step = base->get_valuestep();
				// Gain presets are table values in direct gain mode,
				// register counts otherwise.
				if (k == 0)
					p->change_valuetype(direct ? 3 : 2);
				if (k == 0 && !direct)
					p->support_longrange((int)min, (int)max, (int)step);
				else
					p->support_range(min, max, step);
				p->set_valuedefault(base->get_valuedefault());
				p->set_effective(sequential);
			}
			if (values && (k != 0 || readable(p))) {
				double v = 0;
				bool read;
				if (k == 0)
					read = m_iidc2->getarrayofgain(v, (unsigned int)i);
				else if (k == 1)
					read = m_iidc2->getarrayofexposuretime(v, (unsigned int)i);
				else
					read = m_iidc2->getarrayoftriggerdelay(v, (unsigned int)i);
				if (read) {
					if (k == 0 && direct)
						v = directgain_of(v);
					p->set_value(v, 0, 1);
				}
			}
		}
	}
	return 1;
}

int viewiidc2common::setget_propertyvalue_presetfeature(zelo_property *p, double &value)
{
	int array = -1;
	const int i = presetfeature_index(p, array);
	if (i < 0)
		return ZELOERR_NOTSUPPORT;
	if (m_iidc2 == nullptr)
		return ZELOERR_INVALIDPARAM;
	const unsigned int index = (unsigned int)i;
	bool ok;
	if (array == 0) {
		const bool direct = is_directgainmode_on() != 0 && m_directgaincount > 0;
		double written = value;
		if (direct)
			written = search_from_valuemap(m_directgainlist, m_directgaincount, value);
		ok = m_iidc2->setarrayofgain(written, index, 1) && m_iidc2->getarrayofgain(value, index);
		if (ok && direct)
			value = directgain_of(value);
	} else if (array == 1) {
		ok = m_iidc2->setarrayofexposuretime(value, index, 1) && m_iidc2->getarrayofexposuretime(value, index);
	} else {
		ok = m_iidc2->setarrayoftriggerdelay(value, index, 1) && m_iidc2->getarrayoftriggerdelay(value, index);
	}
	return ok ? 1 : (int)ZELOERR_INVALIDPARAM;
}
