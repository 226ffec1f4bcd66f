/*
 * Text helpers of the FPS command objects: bounded formatting into a
 * caller's buffer and the reading rules of camera answers.
 */
#pragma once

/*
 * printf into buffer; the character count, or ZELOERR_INVALIDPARAM (and an
 * empty buffer when there is one) when the whole text does not fit.
 */
int fps_format(char *buffer, int size, const char *format, ...) __attribute__((format(printf, 3, 4)));
/* The same with a format held by a command (its reply format). */
int fps_format_runtime(char *buffer, int size, const char *format, ...);
/* The length of an answer: the shorter of its terminated length and `length` (all of it when negative). */
int fps_answerlength(const char *reply, int length);
/* Case-insensitive comparison of the first n characters (n may be 0); stops at a terminator of text. */
int fps_sameprefix(const char *text, const char *prefix, int n);
/*
 * A decimal number at the cursor as _atof reads it (blanks, "-", digits,
 * fraction, exponent), but only when its mantissa has a digit: a lone "-",
 * "." or exponent is no number. 1 and the cursor past it, or 0.
 */
int fps_readreal(const char *&cursor, double &value);
