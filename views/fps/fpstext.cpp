/*
 * Bounded text building and answer reading helpers of the FPS command objects.
 */
#include "fpstext.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "misctext.h"
#include "zeloapi4.h"

namespace {

// Builds command text in caller buffers and reads numbers and prefixes out of camera answers. Both
// format functions share vformat(), which gives the whole text or an error with an emptied buffer.
int vformat(char *buffer, int size, const char *format, va_list args)
{
	if (!buffer || size <= 0)
		return ZELOERR_INVALIDPARAM;
	int n = vsnprintf(buffer, (size_t)size, format, args);
	// vsnprintf returns the length the whole text needs without its terminator, so n equal to size
	// is already one character too long.
	if (n < 0 || n >= size) {
		// Not whole: refuse, and leave no cut text behind.
		buffer[0] = 0;
		return ZELOERR_INVALIDPARAM;
	}
	return n;
}

} // namespace

int fps_format(char *buffer, int size, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	int n = vformat(buffer, size, format, args);
	va_end(args);
	return n;
}

int fps_format_runtime(char *buffer, int size, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	int n = vformat(buffer, size, format, args);
	va_end(args);
	return n;
}

int fps_answerlength(const char *reply, int length)
{
	if (!reply)
		return 0;
	if (length < 0)
		return (int)strlen(reply);
	return (int)strnlen(reply, (size_t)length);
}

int fps_sameprefix(const char *text, const char *prefix, int n)
{
	// An empty prefix matches before the pointers are tested, even when they are null.
	if (n <= 0)
		return 1;
	if (!text || !prefix)
		return 0;
	return strncasecmp(text, prefix, (size_t)n) == 0;
}

int fps_readreal(const char *&cursor, double &value)
{
	if (!cursor)
		return 0;
	// p only looks ahead; the cursor itself goes to reply_atof(). "-.5" passes, "-" and "e5" do
	// not.
	const char *p = passspc(cursor);
	if (*p == '-')
		++p;
	if (*p == '.')
		++p;
	if (!isdigit((unsigned char)*p))
		return 0;
	return reply_atof(cursor, value);
}
