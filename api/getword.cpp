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

/* Matches pattern against the word from its start; answers the length matched or 0. */
int match_from(const char *word, const char *pattern, int matched)
{
	while (*pattern) {
		if (*pattern == '*') {
			if (!is_wordchar(*word))
				return 0;
			if (pattern[1] == '\0') {
				int n = 0;
				while (is_wordchar(word[n]))
					n++;
				return matched + n;
			}
			if (!is_wordchar(word[1]))
				return 0;
			/* Take one character, then as few more as the rest of the pattern needs. */
			for (int take = 1; is_wordchar(word[take - 1]); take++) {
				if (!is_wordchar(word[take]))
					break;
				int r = match_from(word + take, pattern + 1, matched + take);
				if (r)
					return r;
			}
			return 0;
		}
		if (!is_wordchar(*word))
			return 0;
		if (*pattern != '?' && *pattern != *word)
			return 0;
		pattern++;
		word++;
		matched++;
	}
	return is_wordchar(*word) ? 0 : matched;
}

} /* namespace */

int get_match_length(const char *word, const char *pattern)
{
	if (!word || !pattern || !*pattern)
		return 0;
	return match_from(word, pattern, 0);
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
