// Element look-ups and value reads of the XML reader.
#include "qXmlElement.h"

#include <limits.h>
#include <string.h>

#include "mbconv.h"
#include "qXml.h"
#include "qXmlFind.h"

// Reads, matches, replaces and writes the values of elements, whose strings are bounded by lengths
// and not by terminators. The path-based methods search below this element with a qXmlFind started
// at child, so they find nothing when there is no child. The comparing ones try match after match;
// the copying ones take the first, or every match when all is -1. set_value stores its copy in the
// owner's arena, so it fails on an element without an owner.
int qXmlElement::set_value(const char *text)
{
	if (!text || !owner)
		return 0;
	const size_t n = strlen(text);
	char *copy = owner->copy_text(text, n);
	if (!copy)
		return 0;
	value = copy;
	valuelen = static_cast<int>(n);
	return 1;
}

// A match answers the position after the name: the path ab/c gives /c for an element ab and null
// for an element a.
const char *qXmlElement::compare_tag(const char *path) const
{
	if (!path)
		return nullptr;
	const size_t n = static_cast<size_t>(namelen);
	if (strncmp(path, name, n) != 0 || strnlen(path, n) < n)
		return nullptr;
	if (path[n] == '/' || path[n] == 0)
		return path + n;
	return nullptr;
}

// Quote characters are dropped and the answer counts the terminator: a quoted ab gives 3 and needs
// size 3. An attribute without a value gives an empty string and 1; a missing one, or one that
// does not fit, gives 0 and leaves dst alone.
int qXmlElement::get_attributevalue(const char *aname, char *dst, int size) const
{
	if (!aname || !dst || size <= 0)
		return 0;
	const size_t n = strlen(aname);
	for (const qXmlAttr *a = attr; a; a = a->next) {
		if (static_cast<size_t>(a->namelen) != n || memcmp(a->name, aname, n) != 0)
			continue;
		int len = 0;
		for (int i = 0; i < a->valuelen; i++)
			if (a->value[i] != '"')
				len++;
		if (len + 1 > size)
			return 0;
		int k = 0;
		for (int i = 0; i < a->valuelen; i++)
			if (a->value[i] != '"')
				dst[k++] = a->value[i];
		dst[k] = 0;
		return len + 1;
	}
	return 0;
}

int qXmlElement::is_value_match(const char *text) const
{
	if (!text)
		return 0;
	return is_value_match(text, strlen(text));
}

int qXmlElement::is_value_match(const char *text, unsigned long len) const
{
	if (!text || static_cast<unsigned long>(valuelen) != len)
		return 0;
	// An element without text has a null value and length 0, so it matches an empty text before
	// memcmp is reached.
	return len == 0 || memcmp(value, text, len) == 0 ? 1 : 0;
}

int qXmlElement::is_oneofvalues_match(const char *list, char sep) const
{
	if (!list)
		return 0;
	const char *p = list;
	while (*p) {
		const char *e = p;
		while (*e && *e != sep)
			e++;
		// Empty items are skipped, so an element without text matches no list.
		if (e > p && is_value_match(p, static_cast<unsigned long>(e - p)))
			return 1;
		p = *e ? e + 1 : e;
	}
	return 0;
}

qXmlElement *qXmlElement::get_element(const char *path)
{
	qXmlFind f;
	return child ? f.first(path, child) : nullptr;
}

int qXmlElement::compare_elementvalue(const char *path, const char *text)
{
	if (!child)
		return 0;
	qXmlFind f;
	for (qXmlElement *m = f.first(path, child); m; m = f.next(m))
		if (m->is_value_match(text))
			return 1;
	return 0;
}

int qXmlElement::is_element_oneofvalues(const char *path, const char *list, char sep)
{
	if (!child)
		return 0;
	qXmlFind f;
	for (qXmlElement *m = f.first(path, child); m; m = f.next(m))
		if (m->is_oneofvalues_match(list, sep))
			return 1;
	return 0;
}

int qXmlElement::get_elementvalue(const char *path, char *dst, int size, int all)
{
	if (!dst || size <= 0)
		return 0;
	dst[0] = 0;
	qXmlFind f;
	qXmlElement *m = child ? f.first(path, child) : nullptr;
	if (!m)
		return 0;
	int used = 0;
	for (bool firstone = true; m; m = (all == -1 ? f.next(m) : nullptr), firstone = false) {
		const int len = m->value ? m->valuelen : 0;
		if (firstone ? len >= size : len >= size - used)
			return 0;
		if (len)
			memcpy(dst + used, m->value, static_cast<size_t>(len));
		dst[used + len] = 0;
		used += len + 1;
	}
	// One more terminator closes the list; it needs room but is not counted, so abc alone needs
	// size 5 and answers 4. On 0, dst may already hold some text.
	if (used >= size)
		return 0;
	dst[used] = 0;
	return used;
}

int qXmlElement::get_elementvalue(const char *path, unsigned &v, int all)
{
	if (all < 0)
		return 0;
	char buf[256];
	if (get_elementvalue(path, buf, sizeof(buf), all) == 0)
		return 0;
	const char *p = buf;
	while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
		p++;
	bool negative = false;
	if (*p == '+' || *p == '-')
		negative = *p++ == '-';
	long long acc = 0;
	for (; *p >= '0' && *p <= '9'; p++) {
		// Digits stop adding up once acc passes UINT_MAX, so a long run cannot overflow it.
		if (acc <= static_cast<long long>(UINT_MAX))
			acc = acc * 10 + (*p - '0');
	}
	if (acc > static_cast<long long>(UINT_MAX))
		acc = UINT_MAX;
	// A minus sign wraps, so -1 becomes UINT_MAX; text without digits stores 0 and still answers
	// 1.
	v = static_cast<unsigned>(negative ? -acc : acc);
	return 1;
}

int qXmlElement::get_elementvalue(const char *path, wchar_t *dst, int count, int all)
{
	if (!dst || count <= 0)
		return 0;
	dst[0] = 0;
	qXmlFind f;
	qXmlElement *m = child ? f.first(path, child) : nullptr;
	if (!m)
		return 0;
	int used = 0;
	for (bool firstone = true; m; m = (all == -1 ? f.next(m) : nullptr), firstone = false) {
		int n = 0;
		// The converted array is owned here and deleted on both paths; count and the answer are in
		// wide characters.
		wchar_t *w = m->value && m->valuelen > 0 ? mb_to_wide(m->value, static_cast<size_t>(m->valuelen), n) : nullptr;
		if (firstone ? n >= count : n >= count - used) {
			delete[] w;
			return 0;
		}
		if (n)
			wmemcpy(dst + used, w, static_cast<size_t>(n));
		delete[] w;
		dst[used + n] = 0;
		used += n + 1;
	}
	if (used >= count)
		return 0;
	dst[used] = 0;
	return used;
}

unsigned qXmlElement::to_string(char *&pos, unsigned &left, int depth) const
{
	unsigned total = 0;
	auto emit = [&](const char *s, size_t n) {
		total += static_cast<unsigned>(n);
		if (n <= left) {
			if (n)
				memcpy(pos, s, n);
			pos += n;
			left -= static_cast<unsigned>(n);
		} else {
			// After the first piece that does not fit no later character is written, so the buffer
			// holds an unbroken start of the text while total goes on counting.
			left = 0;
		}
	};
	auto tabs = [&](int d) {
		for (int i = 0; i < d; i++)
			emit("\t", 1);
	};
	tabs(depth);
	emit("<", 1);
	emit(name, static_cast<size_t>(namelen));
	for (const qXmlAttr *a = attr; a; a = a->next) {
		emit(" ", 1);
		emit(a->name, static_cast<size_t>(a->namelen));
		if (a->value) {
			emit("=", 1);
			emit(a->value, static_cast<size_t>(a->valuelen));
		}
	}
	emit(">", 1);
	if (child) {
		emit("\r\n", 2);
		// pos and left are shared by reference, so each child continues where the one before
		// stopped.
		for (const qXmlElement *c = child; c; c = c->next)
			total += c->to_string(pos, left, depth + 1);
		tabs(depth);
	} else if (value) {
		emit(value, static_cast<size_t>(valuelen));
	}
	emit("</", 2);
	emit(name, static_cast<size_t>(namelen));
	emit(">", 1);
	emit("\r\n", 2);
	return total;
}
