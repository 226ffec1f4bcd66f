// Property reads shared by the IIDC2 sensor timing objects.
#include "iidc2timinginfo.h"

#include "properties.h"
#include "property.h"
#include "viewbase.h"

// Looks up a sensor timing object's inputs in the view's property table. An id leads through its
// property definition to a slot, the slot to the property object, and only a readable object
// yields a value; otherwise callers get false or their fallback.
const zelo_property *iidc2timinginfo::find(const zelo_property *const *props, int id)
{
	const PROPERTYDEF *def = find_propertydef(id);
	if (props == nullptr || def == nullptr || def->slot < 0 || def->slot >= VIEWBASE_PROPERTYSLOTS)
		return nullptr;
	return props[def->slot];
}

bool iidc2timinginfo::read(const zelo_property *const *props, int id, double &v)
{
	const zelo_property *p = find(props, id);
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_READABLE))
		return false;
	v = p->get_value(0);
	return true;
}

double iidc2timinginfo::value(const zelo_property *const *props, int id, double fallback)
{
	double v = fallback;
	return read(props, id, v) ? v : fallback;
}
