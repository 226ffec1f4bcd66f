/*
 * Helpers of the command objects for building texts into a caller's buffer
 * and for reading replies: every write is bounded by the buffer, and a text
 * that does not fit whole is refused rather than cut.
 */
#pragma once

#include <stdarg.h>
#include <stdint.h>

/* Appends formatted pieces to a buffer; remembers the first piece that did not fit. */
class commandtext
{
public:
	commandtext(char *buffer, int size);

	commandtext &put(const char *format, ...) __attribute__((format(printf, 2, 3)));
	/* The same with a format chosen at run time (a command's set-text format). */
	commandtext &vput(const char *format, va_list args);
	commandtext &putf(const char *format, ...);
	commandtext &text(const char *s);
	commandtext &letter(char c);

	int ok() const { return m_ok; }
	int length() const { return m_length; }
	/* 1 (or the length when `length` is set) when everything fit, else ZELOERR_INVALIDPARAM. */
	int result(int answer = 1) const;

private:
	char *m_buffer;
	int m_size;
	int m_length;
	int m_ok;
};

/* Length of a reply: the shorter of its terminated length and `length` (all of it when negative). */
int command_replylength(const char *reply, int length);
/* 1 when c is a blank or a tab. */
inline bool command_isblank(char c)
{
	return c == ' ' || c == '\t';
}
/* Case-insensitive comparison of n characters (n may be 0). */
int command_sameprefix(const char *text, const char *prefix, int n);
/* The first occurrence of `what` in text, case-insensitive; null when none (or `what` is empty). */
const char *command_findnocase(const char *text, const char *what);
/* Saturates a wide integer into int32. */
int32_t command_sat32(int64_t v);
