/*
 * Bounded text building and reply reading helpers of the command objects.
 */
#include "commandtext.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "zeloapi4.h"

// Builds command texts piece by piece in a caller's buffer and supplies the string helpers for
// reading replies. Every piece passes through vput, which appends at m_length. Once a piece fails,
// m_ok stays 0, later pieces are skipped and result answers ZELOERR_INVALIDPARAM, so a caller can
// chain pieces and check once at the end.
commandtext::commandtext(char *buffer, int size) : m_buffer(buffer), m_size(size), m_length(0), m_ok(1)
{
	if (!buffer || size <= 0)
		m_ok = 0;
	else
		buffer[0] = 0;
}

commandtext &commandtext::vput(const char *format, va_list args)
{
	if (!m_ok)
		return *this;
	int room = m_size - m_length;
	int n = vsnprintf(m_buffer + m_length, (size_t)room, format, args);
	// vsnprintf does not count the terminator, so n == room is already too long: with room 4,
	// "ABC" fits and "ABCD" does not.
	if (n < 0 || n >= room) {
		// Not whole: refuse, and leave no cut text behind.
		m_ok = 0;
		m_buffer[0] = 0;
		return *this;
	}
	m_length += n;
	return *this;
}

commandtext &commandtext::put(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vput(format, args);
	va_end(args);
	return *this;
}

commandtext &commandtext::putf(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vput(format, args);
	va_end(args);
	return *this;
}

commandtext &commandtext::text(const char *s)
{
	return put("%s", s ? s : "");
}

commandtext &commandtext::letter(char c)
{
	return put("%c", c);
}

int commandtext::result(int answer) const
{
	if (!m_ok)
		return ZELOERR_INVALIDPARAM;
	return answer;
}

int command_replylength(const char *reply, int length)
{
	if (!reply)
		return 0;
	if (length < 0)
		return (int)strlen(reply);
	return (int)strnlen(reply, (size_t)length);
}

int command_sameprefix(const char *text, const char *prefix, int n)
{
	if (n <= 0)
		return 1;
	if (!text || !prefix)
		return 0;
	return strncasecmp(text, prefix, (size_t)n) == 0;
}

const char *command_findnocase(const char *text, const char *what)
{
	// An empty `what` would otherwise match at the first character of any text that is not empty.
	if (!text || !what || !*what)
		return nullptr;
	size_t n = strlen(what);
	for (const char *p = text; *p; ++p) {
		if (strncasecmp(p, what, n) == 0)
			return p;
	}
	return nullptr;
}

int32_t command_sat32(int64_t v)
{
	if (v > INT32_MAX)
		return INT32_MAX;
	if (v < INT32_MIN)
		return INT32_MIN;
	return (int32_t)v;
}
