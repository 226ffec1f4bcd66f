// Lookup of a property id in the static property table.
#include "properties.h"

namespace {

const PROPERTYDEF *row_of(int id)
{
	for (const PROPERTYDEF *d = properties; d->name != nullptr; d++) {
		if (d->id == id)
			return d;
	}
	return nullptr;
}

} // namespace

const PROPERTYDEF *find_propertydef(int id)
{
	const int whole = id & 0xFFFFFF;
	const int key = id & 0xFFFFF0;
	if (key == 0)
		return nullptr;
	if (whole != key) {
		if (const PROPERTYDEF *own = row_of(whole))
			return own;
	}
	return row_of(key);
}
