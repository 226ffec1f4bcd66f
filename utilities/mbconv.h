// Multibyte <-> wide conversions shared by the INI readers and the XML reader.
// Bytes that are no valid multibyte character in the current locale are taken
// as the character of the same value, so no input is silently cut short.
#pragma once

#include <stddef.h>
#include <wchar.h>

// Converts at most bytes bytes of src (stopping at a zero byte) into a new
// zero-terminated wide string (delete[] by the caller); count gets its length
// without the terminator. Null when the text converts to nothing.
wchar_t *mb_to_wide(const char *src, size_t bytes, int &count);
// Converts n wide characters into multibyte text in dst without terminator;
// answers the bytes written, at most room (characters that do not fit are left
// out whole). With dst null only counts.
size_t wide_to_mb(const wchar_t *src, size_t n, char *dst, size_t room);
