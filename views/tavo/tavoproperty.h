/*
 * Small reads and writes of the view's properties the TAVO groups share:
 * whether a property can be read or written, its value with a fallback,
 * whether it can hold a value, and a value the camera reports shown to the
 * user.
 */
#pragma once

#include "properties.h"
#include "property.h"

namespace tavoproperty {

inline int readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

inline int writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0;
}

inline double value_or(const zelo_property *p, double fallback)
{
	return readable(p) ? p->get_value(0) : fallback;
}

/*
 * 1 when the property holds v as it is: it has no range, or v lies within
 * it. A camera value outside would read back as the nearer bound.
 */
inline int fits(const zelo_property *p, double v)
{
	return p == nullptr || !(p->get_attribute() & ZPROP_ATTR_HASRANGE) ||
	       (p->get_valuemin() <= v && v <= p->get_valuemax());
}

/* A value the camera reports: forced where the user cannot write it. */
inline void show(zelo_property *p, double value)
{
	if (readable(p))
		p->set_value(value, 0, writable(p) ? 0 : 1);
}

} // namespace tavoproperty
