// Depth-first search by a '/'-separated path: a match of one component goes
// down to the children with the next; a mismatch tries the next sibling, then
// climbs, never above the level where the search began.
#include "qXmlFind.h"

#include <string.h>

#include "qXml.h"
#include "qXmlElement.h"

namespace {

size_t component_length(const char *c)
{
	const char *slash = strchr(c, '/');
	return slash ? static_cast<size_t>(slash - c) : strlen(c);
}

bool matches(const qXmlElement *e, const char *c)
{
	const size_t n = component_length(c);
	return static_cast<size_t>(e->namelen) == n && memcmp(e->name, c, n) == 0;
}

bool is_last(const char *c)
{
	return strchr(c, '/') == nullptr;
}

// Start of the component before c within path.
const char *previous_component(const char *path, const char *c)
{
	const char *p = c - 1;  // the '/' before c
	while (p > path && p[-1] != '/')
		p--;
	return p;
}

} // namespace

qXmlFind::qXmlFind()
	: m_path(nullptr), m_top(nullptr)
{
}

qXmlElement *qXmlFind::first(const char *path, qXmlElement *start)
{
	m_path = path;
	m_top = start ? start->parent : nullptr;
	if (!path || !start)
		return nullptr;
	return search(start, path, m_top, false);
}

qXmlElement *qXmlFind::first(const char *path, qXml *doc)
{
	return first(path, doc ? doc->top() : nullptr);
}

qXmlElement *qXmlFind::next(qXmlElement *match)
{
	if (!m_path || !match)
		return nullptr;
	const char *last = strrchr(m_path, '/');
	return search(match, last ? last + 1 : m_path, m_top, true);
}

// top: the parent of the level where the search began (null for top level).
qXmlElement *qXmlFind::search(qXmlElement *cur, const char *comp, qXmlElement *top, bool skipfirst)
{
	bool mismatch = skipfirst;
	while (cur) {
		if (!mismatch && matches(cur, comp)) {
			if (is_last(comp))
				return cur;
			if (cur->child) {
				cur = cur->child;
				comp += component_length(comp) + 1;
				continue;
			}
		}
		mismatch = false;
		// Next sibling with the same component, or climb and try the
		// parent's next sibling.
		while (!cur->next) {
			if (cur->parent == top || !cur->parent || comp == m_path)
				return nullptr;
			cur = cur->parent;
			comp = previous_component(m_path, comp);
		}
		cur = cur->next;
	}
	return nullptr;
}
