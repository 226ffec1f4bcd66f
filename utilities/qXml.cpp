// Document, arena and parser of the minimal XML reader. Parsing never reads
// past the copied text and limits nesting, so hostile input fails cleanly.
#include "qXml.h"

#include <stdlib.h>
#include <string.h>

// Turns a text into a tree of elements and attributes whose names and values point into a private
// copy of it. attach_text drops the old tree, copies the text into the arena and calls
// parse_element, which recurses for children and leaves each tag's attributes to parse_attributes.
// Nodes and strings all come from alloc and are freed together by reset or the destructor, so an
// element pointer is valid only until the next attach_text.
struct _xmlbuffer
{
	_xmlbuffer *previous;
	unsigned char *memory;
	int used;
	int size;
};

namespace {

const int BLOCK = 0x20000;
const int MAXDEPTH = 256;  // deeper nesting fails instead of exhausting the stack

bool is_ws(char c)
{
	return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool is_letter(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_namechar(char c)
{
	return is_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

void free_arena(_xmlbuffer *b)
{
	while (b) {
		_xmlbuffer *prev = b->previous;
		::free(b->memory);
		delete b;
		b = prev;
	}
}

} // namespace

qXml::qXml()
	: m_text(nullptr), m_arena(nullptr), m_decl(nullptr), m_first(nullptr), m_end(nullptr)
{
}

qXml::~qXml()
{
	free_arena(m_arena);
}

void qXml::reset()
{
	free_arena(m_arena);
	m_arena = nullptr;
	m_text = nullptr;
	m_decl = nullptr;
	m_first = nullptr;
	m_end = nullptr;
}

// Sizes are rounded up to the strictest alignment, so 17 becomes 32 where that is 16; a request of
// 0, or one so large that the rounding wraps to 0, gets null. A request that does not fit starts a
// new block, and the rest of the old one stays unused.
void *qXml::alloc(size_t bytes)
{
	const size_t align = alignof(max_align_t);
	bytes = (bytes + align - 1) / align * align;
	if (bytes == 0 || bytes > 0x7FFFFFF0u)
		return nullptr;
	if (!m_arena || static_cast<size_t>(m_arena->size - m_arena->used) < bytes) {
		const int size = bytes > static_cast<size_t>(BLOCK) ? static_cast<int>(bytes) : BLOCK;
		unsigned char *mem = static_cast<unsigned char *>(calloc(static_cast<size_t>(size), 1));
		if (!mem)
			return nullptr;
		_xmlbuffer *b = new _xmlbuffer{m_arena, mem, 0, size};
		m_arena = b;
	}
	void *p = m_arena->memory + m_arena->used;
	m_arena->used += static_cast<int>(bytes);
	return p;
}

char *qXml::copy_text(const char *text, size_t len)
{
	// The extra byte is already zero, as blocks come from calloc, and terminates the copy.
	char *p = static_cast<char *>(alloc(len + 1));
	if (p && len)
		memcpy(p, text, len);
	return p;
}

// A text whose declaration is absent or malformed still answers 1, with top() and declaration()
// null, so 1 alone does not prove that there is an element.
int qXml::attach_text(const char *text)
{
	reset();
	if (!text)
		return 0;
	const size_t len = strlen(text);
	for (size_t i = 0; i < len; i++) {
		const unsigned char c = static_cast<unsigned char>(text[i]);
		if (!(c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7E)))
			return 0;
	}
	m_text = copy_text(text, len);
	if (!m_text)
		return 0;
	m_end = m_text + len;

	const char *p = m_text;
	if (len < 6 || strncmp(p, "<?xml", 5) != 0 || (p[5] != ' ' && p[5] != '\t'))
		return 1;
	qXmlElement *decl = static_cast<qXmlElement *>(alloc(sizeof(qXmlElement)));
	if (!decl)
		return 0;
	decl->owner = this;
	decl->name = p + 2;
	decl->namelen = 3;
	p += 5;
	if (!parse_attributes(p, decl))
		return 1;
	while (p < m_end && is_ws(*p))
		p++;
	if (m_end - p < 2 || p[0] != '?' || p[1] != '>')
		return 1;
	p += 2;
	m_decl = decl;

	qXmlElement *last = nullptr;
	for (bool firstone = true;; firstone = false) {
		qXmlElement *e = nullptr;
		const int r = parse_element(p, nullptr, &e);
		if (r == 2)
			return 1;  // end of the text
		// One good element followed by a stray letter answers 0 though top() is set; a stray
		// letter in place of the first element answers 1 with top() null.
		if (r == 0)
			return firstone ? 1 : 0;
		if (last)
			last->next = e;
		else
			m_first = e;
		last = e;
	}
}

// Attributes after a tag name: name, optionally '=' and a quoted value or a
// word. 0 on malformed input.
int qXml::parse_attributes(const char *&p, qXmlElement *e)
{
	qXmlAttr *last = nullptr;
	for (;;) {
		const char *q = p;
		while (q < m_end && is_ws(*q))
			q++;
		if (q >= m_end || !is_letter(*q))
			return 1;
		p = q;
		qXmlAttr *a = static_cast<qXmlAttr *>(alloc(sizeof(qXmlAttr)));
		if (!a)
			return 0;
		a->name = p;
		while (p < m_end && is_namechar(*p))
			p++;
		a->namelen = static_cast<int>(p - a->name);
		if (p < m_end && *p == '=') {
			p++;
			if (p < m_end && *p == '"') {
				const char *close = static_cast<const char *>(memchr(p + 1, '"', static_cast<size_t>(m_end - p - 1)));
				if (!close)
					return 0;
				a->value = p;
				a->valuelen = static_cast<int>(close - p + 1);
				p = close + 1;
			} else {
				const char *v = p;
				// A lone '/' belongs to the word, as in a=b/c; only one directly before '>' ends
				// it, so that parse_element still sees the end of an empty tag.
				while (p < m_end && !is_ws(*p) && *p != '>' && *p != '<' && *p != '"' &&
				       !(*p == '/' && p + 1 < m_end && p[1] == '>') && !(*p == '?' && p + 1 < m_end && p[1] == '>'))
					p++;
				if (p == v)
					return 0;
				a->value = v;
				a->valuelen = static_cast<int>(p - v);
			}
		}
		if (last)
			last->next = a;
		else
			e->attr = a;
		last = a;
	}
}

// 1 parsed, 2 end of text before any element, 0 failed.
int qXml::parse_element(const char *&p, qXmlElement *parent, qXmlElement **out)
{
	// A top-level element has no ancestors, so 256 nested levels parse and the 257th fails.
	int depth = 0;
	for (qXmlElement *a = parent; a; a = a->parent)
		depth++;
	if (depth >= MAXDEPTH)
		return 0;

	while (p < m_end && is_ws(*p))
		p++;
	if (p >= m_end)
		return 2;
	if (*p != '<')
		return 0;
	p++;
	if (p >= m_end || !is_letter(*p))
		return 0;
	qXmlElement *e = static_cast<qXmlElement *>(alloc(sizeof(qXmlElement)));
	if (!e)
		return 0;
	e->owner = this;
	e->parent = parent;
	e->name = p;
	while (p < m_end && is_namechar(*p))
		p++;
	e->namelen = static_cast<int>(p - e->name);
	if (!parse_attributes(p, e))
		return 0;
	while (p < m_end && is_ws(*p))
		p++;
	if (m_end - p >= 2 && p[0] == '/' && p[1] == '>') {
		p += 2;
		*out = e;
		return 1;
	}
	if (p >= m_end || *p != '>')
		return 0;
	p++;

	qXmlElement *lastchild = nullptr;
	for (;;) {
		while (p < m_end && is_ws(*p))
			p++;
		if (p >= m_end)
			return 0;
		if (*p == '<' && p + 1 < m_end && p[1] == '/') {
			p += 2;
			const size_t n = static_cast<size_t>(e->namelen);
			// The length test comes first so that memcmp and p[n] stay within the text: closing an
			// element named ab needs 3 more characters. White space before the '>' fails.
			if (static_cast<size_t>(m_end - p) < n + 1 || memcmp(p, e->name, n) != 0 || p[n] != '>')
				return 0;
			p += n + 1;
			*out = e;
			return 1;
		}
		if (*p == '<') {
			qXmlElement *child = nullptr;
			if (parse_element(p, e, &child) != 1)
				return 0;
			if (lastchild)
				lastchild->next = child;
			else
				e->child = child;
			lastchild = child;
			continue;
		}
		if (e->value)
			return 0;  // one text value per element
		const char *lt = static_cast<const char *>(memchr(p, '<', static_cast<size_t>(m_end - p)));
		if (!lt)
			return 0;
		// White space before the text was skipped above, but the value runs up to the next '<', so
		// trailing blanks are kept.
		e->value = p;
		e->valuelen = static_cast<int>(lt - p);
		p = lt;
	}
}

qXmlElement *qXml::find_element(const char *path)
{
	qXmlFind f;
	return f.first(path, this);
}

qXmlElement *qXml::append_element(const char *name)
{
	if (!name)
		return nullptr;
	qXmlElement *e = static_cast<qXmlElement *>(alloc(sizeof(qXmlElement)));
	if (!e)
		return nullptr;
	const size_t n = strlen(name);
	// Elements hold only pointers, so the name is copied and the caller's string may go away after
	// the call.
	char *copy = copy_text(name, n);
	if (!copy)
		return nullptr;
	e->name = copy;
	e->namelen = static_cast<int>(n);
	e->owner = this;
	if (!m_first)
		m_first = e;
	else
		m_first->next = e;
	return e;
}

// Answers the full length, without a terminator, whether or not it fitted, so a null buf measures
// the size needed.
unsigned qXml::copy_as_text(char *buf, unsigned size) const
{
	static const char decl[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
	if (!buf)
		size = 0;
	char *pos = buf;
	unsigned left = size > 37 ? size : 0;
	unsigned total = 0;
	const unsigned chunks[2] = {38, 2};
	for (int i = 0; i < 2; i++) {
		// A chunk that does not fit sets left to 0, which also stops the element's text: with size
		// 39 the 38 characters of the declaration are written and its line end is not.
		if (chunks[i] <= left) {
			memcpy(pos, decl + (i ? 38 : 0), chunks[i]);
			pos += chunks[i];
			left -= chunks[i];
		} else {
			left = 0;
		}
		total += chunks[i];
	}
	if (m_first)
		total += m_first->to_string(pos, left, 0);
	return total;
}
