// Dotted names: "zelo.prop.<name>[@SUFFIX|/n]" for properties and
// "zelo.string.<name>" (or "zelo.str.") for identification strings, turned
// into their numeric ids and options.
#pragma once

#include <stdint.h>

// One row of a {name, id} table; a row with a null name ends it.
struct TEXT_INDEX
{
	const char *name;
	int32_t id;
};

extern const TEXT_INDEX zeloid_string_names[];
extern const TEXT_INDEX zeloid_extra_property_names[];

// The static property table of the view base as the lookup reads it: rows of
// four pointer-sized words, the int32 property id at offset 0 and the name
// (capitals, blanks between words) at offset 24; a row whose name is null
// ends it. The module registers the table when it is built with the view
// base; without one, only the additional names resolve.
struct ZELOID_PROPERTYROW
{
	int32_t id;
	int32_t words[5];
	const char *name;
};
static_assert(sizeof(ZELOID_PROPERTYROW) == 32, "four pointer-sized words");
void set_zeloid_propertytable(const ZELOID_PROPERTYROW *rows);
const ZELOID_PROPERTYROW *get_zeloid_propertytable();

// 1 with the property id and option, cursor left after the name; 0 when the
// text is no property name.
int dottext_to_zeloidprop_option(const char *&cursor, int &id, int &option);
// 1 with the identification-string id and option 0; else 0.
int dottext_to_zeloidstr(const char *&cursor, int &id, int &option);
// Looks a token of `length` characters up in the static property table.
int _dotpropname_to_zeloidprop(const char *&cursor, int length, int &id);
// qsort comparison of records {4 bytes, int32 property id} by id.
int proc_sort_propid(const void *a, const void *b);
