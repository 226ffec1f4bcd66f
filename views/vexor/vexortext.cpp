/*
 * Bounded text writing and reply number reading of the line-scan command
 * objects.
 */
#include "vexortext.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "zeloapi4.h"

namespace {

int vformat_at(char *buffer, int size, int used, const char *format, va_list args)
{
	// `used` must point at the current terminator inside the buffer, since writing starts there; a
	// full or missing buffer is refused before anything is written.
	if (!buffer || size <= 0 || used < 0 || used >= size)
		return ZELOERR_INVALIDPARAM;
	int n = vsnprintf(buffer + used, (size_t)(size - used), format, args);
	// vsnprintf returns the length the whole text needs, without its terminator. With size 8 and
	// used 5, two more characters fit and three are refused.
	if (n < 0 || n >= size - used) {
		// Cuts off the partial write, so a refused append leaves the earlier text as it was.
		buffer[used] = 0;
		if (used == 0)
			buffer[0] = 0;
		return ZELOERR_INVALIDPARAM;
	}
	return used + n;
}

} // namespace

int vexortext_format(char *buffer, int size, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	int r = vformat_at(buffer, size, 0, format, args);
	va_end(args);
	return r;
}

int vexortext_append(char *buffer, int size, int used, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	int r = vformat_at(buffer, size, used, format, args);
	va_end(args);
	return r;
}

int vexortext_length(const char *reply, int length)
{
	if (!reply)
		return 0;
	if (length < 0)
		return (int)strlen(reply);
	return (int)strnlen(reply, (size_t)length);
}

int vexortext_copy(char *buffer, int size, const char *text, int n)
{
	if (!buffer || size <= 0)
		return 0;
	if (n > size - 1)
		n = size - 1;
	if (n < 0 || !text)
		n = 0;
	// Not even an empty copy from a missing text: memcpy takes no null.
	if (n > 0)
		memcpy(buffer, text, (size_t)n);
	buffer[n] = 0;
	return n;
}

int32_t vexortext_decimal(const char *text, int n, int *end, int *digits)
{
	int i = 0;
	int got = 0;
	int64_t v = 0;
	bool negative = false;
	if (text) {
		while (i < n && (text[i] == ' ' || text[i] == '\t'))
			i++;
		if (i < n && (text[i] == '-' || text[i] == '+'))
			negative = text[i++] == '-';
		while (i < n && text[i] >= '0' && text[i] <= '9') {
			// Once v is past 2147483648 further digits are consumed but no longer added, so v
			// cannot overflow int64 however long the number is, and `end` still lands after the
			// last digit.
			if (v <= (int64_t)INT_MAX + 1)
				v = v * 10 + (text[i] - '0');
			got = 1;
			i++;
		}
	}
	if (negative)
		v = -v;
	if (v > INT_MAX)
		v = INT_MAX;
	if (v < INT_MIN)
		v = INT_MIN;
	// Without digits the end is 0, even if blanks or a sign were passed over.
	if (end)
		*end = got ? i : 0;
	if (digits)
		*digits = got;
	return (int32_t)v;
}

int32_t vexortext_decimal(const char *text)
{
	return vexortext_decimal(text, vexortext_length(text, -1));
}

int vexortext_number(const char *text, int n, int32_t &value, int *end)
{
	int stop = 0, digits = 0;
	const int32_t v = vexortext_decimal(text, n, &stop, &digits);
	if (!digits)
		return 0;
	// A saturated value is a number beyond the range, unless its digits
	// spell the bound itself.
	if (v == INT_MAX || v == INT_MIN) {
		int i = 0;
		while (i < stop && !(text[i] >= '0' && text[i] <= '9'))
			i++;
		while (i < stop - 1 && text[i] == '0')
			i++;
		const char *bound = v == INT_MAX ? "2147483647" : "2147483648";
		// After the sign and leading zeros, the digits must be exactly the bound's ten.
		// "0002147483647" is accepted as INT_MAX, while "2147483648" saturates to the same value
		// and is refused.
		if (stop - i != 10 || memcmp(text + i, bound, 10) != 0)
			return 0;
	}
	value = v;
	if (end)
		*end = stop;
	return 1;
}

void vexortext_version(const char *text, int numbers[3])
{
	numbers[0] = numbers[1] = numbers[2] = 0;
	if (!text)
		return;
	int n = vexortext_length(text, -1);
	int at = 0;
	for (int k = 0; k < 3; k++) {
		int end = 0, digits = 0;
		int32_t v = vexortext_decimal(text + at, n - at, &end, &digits);
		if (!digits)
			return;
		numbers[k] = v;
		at += end;
		if (k < 2) {
			// A text that stops early keeps the zeros set above: "1.2" gives 1, 2, 0.
			if (at >= n || text[at] != '.')
				return;
			at++;
		}
	}
}

void vexortext_normalversion(const char *text, char *buffer, int size)
{
	int v[3];
	vexortext_version(text, v);
	if (vexortext_format(buffer, size, "%d.%02d.%02d", v[0], v[1], v[2]) < 0 && size > 0)
		buffer[0] = 0;
}

int vexortext_compare(const char *a, const char *b)
{
	return strcasecmp(a ? a : "", b ? b : "");
}

double vexortext_round(double x, int decimals)
{
	// The largest double has 309 digits before the point, so 400 bytes leave room for up to 88
	// decimals with sign, point and terminator; a longer text returns x unrounded.
	char text[400];
	if (vexortext_format(text, sizeof text, "%.*f", decimals, x) < 0)
		return x;
	return strtod(text, nullptr);
}
