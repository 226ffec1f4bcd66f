/*
 * Wildcard word finder: the first blank-, CR- or LF-separated word of a text
 * that matches a pattern of literal characters, '?' (one character) and '*'
 * (one or more characters).
 */
#include "getword.h"

#include <string.h>

#include "portablelnx.h"
#include "zeloapi4.h"

namespace {

int is_separator(char c)
{
	return c == ' ' || c == '\n' || c == '\r';
}

int is_wordchar(char c)
{
	return c != '\0' && !is_separator(c);
}

/*
 * A '*' takes one or more characters: it is read as a star that takes none or
 * more followed by one '?'. The pattern is then a first run of literals and
 * '?' that must fit at the word's start, and segments that each follow a
 * star: the last must fit at the word's end, each one before it at the
 * leftmost place after the previous one. Placing a segment as early as
 * possible never costs a match, so nothing is tried twice and the work is
 * bounded by the word's length times the pattern's, whatever the pattern.
 */
struct segment {
	int lead;	/* characters any: one per '*' of the star run before it */
	const char *p;	/* literals and '?' up to the next '*' or the end */
	int len;

	int width() const { return lead + len; }
	int fits(const char *w) const
	{
		for (int i = 0; i < len; i++) {
			if (p[i] != '?' && p[i] != w[lead + i])
				return 0;
		}
		return 1;
	}
};

/* The segment at q (a run of stars, then literals; the first segment of a
 * pattern has no stars of its own); q moves past it. */
segment next_segment(const char *&q, int stars)
{
	segment s = { 0, nullptr, 0 };
	while (stars && *q == '*') {
		s.lead++;
		q++;
	}
	s.p = q;
	while (*q && *q != '*')
		q++;
	s.len = (int)(q - s.p);
	return s;
}

/* The word's n characters against the whole pattern: n, or 0. */
int match_word(const char *word, int n, const char *pattern)
{
	const char *q = pattern;
	const segment first = next_segment(q, 0);
	if (*q == '\0')
		return first.width() == n && first.fits(word) ? n : 0;
	if (first.width() > n || !first.fits(word))
		return 0;
	int pos = first.width();
	for (;;) {
		const segment s = next_segment(q, 1);
		const int width = s.width();
		if (*q == '\0')
			return pos + width <= n && s.fits(word + n - width) ? n : 0;
		while (pos + width <= n && !s.fits(word + pos))
			pos++;
		if (pos + width > n)
			return 0;
		pos += width;
	}
}

} /* namespace */

int get_match_length(const char *word, const char *pattern)
{
	if (!word || !pattern || !*pattern)
		return 0;
	int n = 0;
	while (is_wordchar(word[n]))
		n++;
	return match_word(word, n, pattern);
}

extern "C" ZELO_EXPORT int32_t getword(const char *text, const char *pattern, char *out, int32_t size)
{
	if (!text)
		return 0;
	const char *p = text;
	while (is_separator(*p))
		p++;
	while (*p) {
		int len = get_match_length(p, pattern);
		if (len > 0) {
			if (out && size > 0) {
				/* The word always arrives terminated, cut to the caller's size. */
				int n = len < size ? len : size - 1;
				memcpy(out, p, n);
				out[n] = '\0';
			}
			return 1;
		}
		while (is_wordchar(*p))
			p++;
		while (is_separator(*p))
			p++;
	}
	return 0;
}
