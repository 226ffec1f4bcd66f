/*
 * vexor2props: the small property moves the gen-2 register views repeat:
 * offering a list of modes read-only or read-write by its length, and
 * reading a property only when it is readable.
 */
#pragma once

#include "property.h"

namespace vexor2props {

enum : int {
	ATTR_READONLY = 0x10000,
	ATTR_READWRITE = 0x30000,
	ATTR_STREAM_READONLY = 0x210000,
	ATTR_STREAM_READWRITE = 0x230000,
};

inline bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

inline bool writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0;
}

inline bool effective(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0;
}

/* The list as the property's modes: read-only below two entries, else
 * `rw`; locked while ready or busy. */
inline void offer(zelo_property *p, const array_long &list, int ro = ATTR_READONLY, int rw = ATTR_READWRITE)
{
	if (p == nullptr)
		return;
	p->reset_support();
	p->set_attribute(list.count() < 2 ? ro : rw);
	p->set_attribute_readylocked();
	p->support_modearray(list);
}

} // namespace vexor2props
