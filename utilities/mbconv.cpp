// Locale-aware text conversions with a byte-for-byte fallback.
#include "mbconv.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Converts text between the locale's multibyte form and wide characters, one character at a time,
// with a substitute for what the locale cannot convert. Both directions clear the conversion state
// after an error, since it is unspecified from then on.
wchar_t *mb_to_wide(const char *src, size_t bytes, int &count)
{
	count = 0;
	if (!src || bytes == 0)
		return nullptr;
	size_t len = strnlen(src, bytes);
	if (len == 0 || len > static_cast<size_t>(INT_MAX) - 1)
		return nullptr;
	wchar_t *out = new wchar_t[len + 1];
	mbstate_t st;
	memset(&st, 0, sizeof(st));
	size_t i = 0;
	int n = 0;
	while (i < len) {
		wchar_t w;
		size_t r = mbrtowc(&w, src + i, len - i, &st);
		// Taking one byte here keeps the loop advancing, so it never writes more than len
		// characters.
		if (r == 0 || r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2)) {
			w = static_cast<wchar_t>(static_cast<unsigned char>(src[i]));
			memset(&st, 0, sizeof(st));
			r = 1;
		}
		out[n++] = w;
		i += r;
	}
	out[n] = 0;
	count = n;
	return out;
}

size_t wide_to_mb(const wchar_t *src, size_t n, char *dst, size_t room)
{
	if (!src)
		return 0;
	mbstate_t st;
	memset(&st, 0, sizeof(st));
	size_t used = 0;
	for (size_t i = 0; i < n; i++) {
		char tmp[MB_LEN_MAX];
		size_t r = wcrtomb(tmp, src[i], &st);
		if (r == static_cast<size_t>(-1)) {
			tmp[0] = (src[i] >= 0 && src[i] < 256) ? static_cast<char>(src[i]) : '?';
			r = 1;
			memset(&st, 0, sizeof(st));
		}
		if (dst) {
			// With room 4, two three-byte characters give 3 bytes: the second is not split.
			if (used + r > room)
				break;
			memcpy(dst + used, tmp, r);
		}
		used += r;
	}
	return used;
}
