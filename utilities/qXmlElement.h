// One element of a qXml document; names and values point into the document
// text and are not terminated.
#pragma once

#include <wchar.h>

class qXml;

struct qXmlAttr
{
	qXmlAttr *next;
	const char *name;
	int namelen;
	const char *value;  // quotes included; null when the attribute has none
	int valuelen;
};

class qXmlElement
{
public:
	const char *name;
	int namelen;
	const char *value;  // null when the element has no text
	int valuelen;
	qXmlAttr *attr;
	qXml *owner;
	qXmlElement *parent;
	qXmlElement *next;
	qXmlElement *child;

	int set_value(const char *text);
	const char *compare_tag(const char *path) const;
	int get_attributevalue(const char *name, char *dst, int size) const;
	int is_value_match(const char *text) const;
	int is_value_match(const char *text, unsigned long len) const;
	int is_oneofvalues_match(const char *list, char sep) const;
	qXmlElement *get_element(const char *path);
	int compare_elementvalue(const char *path, const char *value);
	int is_element_oneofvalues(const char *path, const char *list, char sep);
	int get_elementvalue(const char *path, char *dst, int size, int all);
	int get_elementvalue(const char *path, unsigned &v, int all);
	int get_elementvalue(const char *path, wchar_t *dst, int count, int all);

	// Writes this element (and its children) at depth; see qXml::copy_as_text.
	unsigned to_string(char *&pos, unsigned &left, int depth) const;
};
