// Dotted property and identification-string names.
#include "text_zeloid.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <atomic>

namespace {

// Turns dotted names into numeric ids and options. The two dottext functions strip a prefix,
// measure the token and look it up, working on a local cursor, so the caller's cursor and outputs
// change only on success. Property names come from the table registered here, then from the extra
// names.
std::atomic<const ZELOID_PROPERTYROW *> g_propertytable{ nullptr };

// Moves the cursor past the prefix (and past a dot right after a prefix
// that does not end with one); 0 when the text does not begin with it.
int is_partof_propname(const char *&cursor, const char *prefix)
{
	size_t n = strlen(prefix);
	if (strncasecmp(cursor, prefix, n) != 0)
		return 0;
	const char *p = cursor + n;
	if (n == 0 || prefix[n - 1] != '.') {
		if (*p != '.')
			return 0;
		p++;
	}
	cursor = p;
	return 1;
}

int token_length(const char *p)
{
	int n = 0;
	while (p[n] != '\0' && p[n] != ' ' && p[n] != '/' && p[n] != '@')
		n++;
	return n;
}

int _text_to_index(const char *&cursor, int length, const TEXT_INDEX *table, int &id)
{
	// strncasecmp with a count of 0 reports equality, so an empty token would otherwise take the
	// first row.
	if (length <= 0)
		return 0;
	for (const TEXT_INDEX *row = table; row->name != nullptr; row++) {
		if (strncasecmp(row->name, cursor, length) == 0) {
			id = row->id;
			cursor += length;
			return 1;
		}
	}
	return 0;
}

// A suffix word matches when the text after it is the end, a blank or "/".
int is_suffix(const char *p, const char *word)
{
	size_t n = strlen(word);
	if (strncasecmp(p, word, n) != 0)
		return 0;
	// The end check keeps "MINIMUM" from passing as "MIN".
	char c = p[n];
	return c == '\0' || c == ' ' || c == '/';
}

} // namespace

void set_zeloid_propertytable(const ZELOID_PROPERTYROW *rows)
{
	// Only the pointer is kept, so the rows must outlive every lookup.
	g_propertytable.store(rows);
}

const ZELOID_PROPERTYROW *get_zeloid_propertytable()
{
	return g_propertytable.load();
}

int _dotpropname_to_zeloidprop(const char *&cursor, int length, int &id)
{
	const ZELOID_PROPERTYROW *rows = g_propertytable.load();
	if (rows == nullptr || length <= 0)
		return 0;
	for (; rows->name != nullptr; rows++) {
		const char *name = rows->name;
		// Equal lengths are required first, so a shortened name does not match and the loop stays
		// inside both texts.
		if ((int)strlen(name) != length)
			continue;
		int i = 0;
		for (; i < length; i++) {
			// The typed "exposure.time" is compared as "EXPOSURE TIME"; only the typed side is
			// converted.
			char t = (char)toupper((unsigned char)cursor[i]);
			if (t == '.')
				t = ' ';
			if (t != name[i])
				break;
		}
		if (i == length) {
			id = (int)rows->id;
			cursor += length;
			return 1;
		}
	}
	return 0;
}

int dottext_to_zeloidprop_option(const char *&cursor, int &id, int &option)
{
	if (cursor == nullptr)
		return 0;
	const char *p = cursor;
	if (!is_partof_propname(p, "zelo.prop."))
		return 0;
	int length = token_length(p);
	int found = 0;
	// A failed first lookup leaves p where it was, so the second can use the same token and
	// length.
	if (!_dotpropname_to_zeloidprop(p, length, found) &&
	    !_text_to_index(p, length, zeloid_extra_property_names, found))
		return 0;

	int opt = 0;
	if (*p == '@') {
		const char *s = p + 1;
		if (is_suffix(s, "MIN"))
			opt = 1;
		else if (is_suffix(s, "MAX"))
			opt = 2;
		else if (is_suffix(s, "STEP"))
			opt = 3;
		else if (is_suffix(s, "DEFAULT"))
			opt = 4;
		else
			opt = 5;
	} else if (*p == '/') {
		// The number goes into the upper half of the option: "/3" gives 0x30000. Without a number
		// from 1 to 15 the option stays 0 and the name still resolves.
		char *end = nullptr;
		long n = strtol(p + 1, &end, 10);
		if (end != p + 1 && n >= 1 && n <= 15)
			opt += (int)n * 0x10000;
	}
	id = found;
	option = opt;
	cursor = p;
	return 1;
}

int dottext_to_zeloidstr(const char *&cursor, int &id, int &option)
{
	if (cursor == nullptr)
		return 0;
	const char *p = cursor;
	// A failed prefix test does not move p, so the shorter spelling is tried from the same place.
	if (!is_partof_propname(p, "zelo.string.") && !is_partof_propname(p, "zelo.str."))
		return 0;
	int found = 0;
	if (!_text_to_index(p, token_length(p), zeloid_string_names, found))
		return 0;
	id = found;
	option = 0;
	cursor = p;
	return 1;
}

int proc_sort_propid(const void *a, const void *b)
{
	// The id lies 4 bytes into the record; memcpy reads it at any alignment.
	int32_t ia, ib;
	memcpy(&ia, (const char *)a + 4, sizeof ia);
	memcpy(&ib, (const char *)b + 4, sizeof ib);
	// The difference of two ids can overflow; compare instead.
	return ia < ib ? -1 : (ia > ib ? 1 : 0);
}
