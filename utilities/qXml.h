// Minimal in-place XML reader: elements and attributes point into one arena
// copy of the document; nothing is unescaped; the arena is freed at once.
#pragma once

#include <stddef.h>

#include "qXmlElement.h"
#include "qXmlFind.h"

struct _xmlbuffer;

class qXml
{
public:
	qXml();
	virtual ~qXml();

	qXml(const qXml &) = delete;
	qXml &operator=(const qXml &) = delete;

	int attach_text(const char *text);
	qXmlElement *find_element(const char *path);
	qXmlElement *append_element(const char *name);
	unsigned copy_as_text(char *buf, unsigned size) const;

	qXmlElement *declaration() const { return m_decl; }
	qXmlElement *top() const { return m_first; }

	// Arena memory (zeroed); null when out of memory.
	void *alloc(size_t bytes);
	char *copy_text(const char *text, size_t len);

private:
	void reset();
	int parse_element(const char *&p, qXmlElement *parent, qXmlElement **out);
	int parse_attributes(const char *&p, qXmlElement *e);

	char *m_text;
	_xmlbuffer *m_arena;
	qXmlElement *m_decl;
	qXmlElement *m_first;
	const char *m_end;
};
