// Number, list and version readers for configuration values and replies.
#include "misctext.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>

namespace {

// Reads numbers, number lists and version strings through a cursor that the caller passes by
// reference. The list readers skip blanks and commas themselves and leave each number to _atoi or
// _atof. Those two clamp or accept what they scan and may move the cursor even when they fail,
// while the reply_ readers work on a local cursor and commit it together with the value only on
// success.
bool is_blank(char c)
{
	return c == ' ' || c == '\t';
}

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

} // namespace

char *passspc(char *p)
{
	while (p && is_blank(*p))
		p++;
	return p;
}

const char *passspc(const char *p)
{
	while (p && is_blank(*p))
		p++;
	return p;
}

char *skipword(char *p)
{
	while (p && *p && !is_blank(*p))
		p++;
	return p;
}

const char *skipword(const char *p)
{
	while (p && *p && !is_blank(*p))
		p++;
	return p;
}

int _atoi(const char *&cur, int &v)
{
	if (!cur)
		return 0;
	const char *p = passspc(cur);
	cur = p;
	bool negative = false;
	if (*p == '-') {
		negative = true;
		p++;
		// The cursor is already past the blanks and the minus sign if no digit follows and the
		// call returns 0.
		cur = p;
	}
	if (!read_decimal_clamped(p, negative, v))
		return 0;
	cur = p;
	return 1;
}

int read_decimal_clamped(const char *&cur, bool negative, int &v)
{
	const char *p = cur;
	if (!p || !is_digit(*p))
		return 0;
	// Accumulate in a wider type and clamp: an over-long digit string reads
	// as the nearest int instead of an undefined overflow.
	long long acc = 0;
	// The negative limit is one larger, 2147483648, so that INT_MIN itself can be reached.
	const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
	while (is_digit(*p)) {
		// Once acc has reached the limit, further digits are only skipped. "2147483650" goes from
		// 214748365 to 2147483650, is cut to 2147483647 and stays there; acc never exceeds ten
		// times the limit plus nine, which a long long holds.
		if (acc < limit)
			acc = acc * 10 + (*p - '0');
		if (acc > limit)
			acc = limit;
		p++;
	}
	v = static_cast<int>(negative ? -acc : acc);
	cur = p;
	return 1;
}

int _atof(const char *&cur, double &v)
{
	if (!cur)
		return 0;
	const char *p = passspc(cur);
	const char *begin = p;
	if (*p == '-')
		p++;
	while (is_digit(*p))
		p++;
	if (*p == '.') {
		p++;
		while (is_digit(*p))
			p++;
	}
	if (*p == 'e' || *p == 'E') {
		p++;
		if (*p == '+' || *p == '-')
			p++;
		while (is_digit(*p))
			p++;
	}
	cur = p;
	if (p == begin)
		return 0;
	// Convert only the scanned text: a copy bounded by its length.
	char buf[128];
	size_t n = static_cast<size_t>(p - begin);
	if (n >= sizeof(buf)) {
		// Long digit runs: let strtod read the original text, which stops
		// at the same place.
		v = strtod(begin, nullptr);
		return 1;
	}
	// The copy keeps strtod within the scanned text: of "0x10" the scan takes only "0", while
	// strtod on the original would read hexadecimal 16.
	memcpy(buf, begin, n);
	buf[n] = 0;
	v = strtod(buf, nullptr);
	return 1;
}

int reply_atoi(const char *&cur, int &v)
{
	if (!cur)
		return 0;
	const char *p = passspc(cur);
	bool negative = false;
	if (*p == '-') {
		negative = true;
		p++;
	}
	if (!is_digit(*p))
		return 0;
	long long acc = 0;
	const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
	for (; is_digit(*p); p++) {
		acc = acc * 10 + (*p - '0');
		// Returns before cur or v is written, so an overflowing number leaves both untouched.
		if (acc > limit)
			return 0;
	}
	v = static_cast<int>(negative ? -acc : acc);
	cur = p;
	return 1;
}

int reply_atof(const char *&cur, double &v)
{
	const char *p = cur;
	double x = 0;
	// An overflowing text such as "1e999" converts to infinity and is rejected here, with only the
	// local cursor moved.
	if (!_atof(p, x) || !std::isfinite(x))
		return 0;
	v = x;
	cur = p;
	return 1;
}

namespace {

// Reads up to n numbers and answers how many were stored. The comma is optional, so "1 2,3" gives
// three. An empty field ends the list: "1,,3" stores only the 1, because the reader finds a comma
// where a number should start.
template <typename T, typename R>
int read_list(const char *text, T *out, int n, R reader)
{
	if (!text || !out || n <= 0)
		return 0;
	const char *p = text;
	int i = 0;
	while (i < n) {
		T v;
		if (!reader(p, v))
			break;
		out[i++] = v;
		p = passspc(p);
		if (*p == ',')
			p++;
	}
	return i;
}

// Like read_list, but an empty field counts and leaves its element of out as the caller set it.
// For "1,,3" the result is 3, with out[0] = 1, out[1] unchanged and out[2] = 3, so callers fill in
// defaults beforehand.
template <typename T, typename R>
int read_omitted(const char *text, T *out, int n, R reader)
{
	if (!text || !out || n <= 0)
		return 0;
	const char *p = text;
	int i = 0;
	for (; i < n; i++) {
		p = passspc(p);
		if (!*p)
			break;
		if (*p == ',') {
			p++;
			continue;
		}
		T v;
		if (!reader(p, v))
			break;
		out[i] = v;
		if (*p == ',')
			p++;
	}
	return i;
}

} // namespace

int csv2long(const char *text, int *out, int n)
{
	return read_list<int>(text, out, n, [](const char *&p, int &v) { return _atoi(p, v); });
}

int csv2double(const char *text, double *out, int n)
{
	return read_list<double>(text, out, n, [](const char *&p, double &v) { return _atof(p, v); });
}

int omitted_csv2long(const char *text, int *out, int n)
{
	return read_omitted<int>(text, out, n, [](const char *&p, int &v) { return _atoi(p, v); });
}

int omitted_csv2double(const char *text, double *out, int n)
{
	return read_omitted<double>(text, out, n, [](const char *&p, double &v) { return _atof(p, v); });
}

int version_str2long(const char *text, int *out, int n)
{
	if (!out || n <= 0)
		return 0;
	for (int i = 0; i < n; i++)
		out[i] = 0;
	if (!text)
		return 0;
	int field = 0;
	const char *p = text;
	for (;;) {
		const char c = *p;
		if (is_digit(c)) {
			// Saturate instead of overflowing on long digit runs.
			if (out[field] <= (INT_MAX - 9) / 10)
				out[field] = out[field] * 10 + (c - '0');
			else
				out[field] = INT_MAX;
		} else {
			// Any character that is no digit closes a field, the terminator included. "1.2.10"
			// with n = 4 fills 1, 2, 10, 0 and returns 3. Leaving the loop at n keeps out[field]
			// inside the array.
			field++;
			if (field >= n || c == 0)
				break;
		}
		p++;
	}
	return field;
}

int replace_last_version_digit(char *version, int size, const char *other)
{
	if (!version || !other || size <= 0)
		return 0;
	char *dot = strrchr(version, '.');
	const char *odot = strrchr(other, '.');
	if (!dot || !odot)
		return 0;
	// keep counts the dot as well. For "1.2.3" and "9.8.45" keep is 4 and add is 2, so "1.2.45"
	// needs a size of at least 7 with its terminator.
	const size_t keep = static_cast<size_t>(dot - version) + 1;
	const size_t add = strlen(odot + 1);
	if (keep + add >= static_cast<size_t>(size))
		return 0;  // the result would not fit: leave version as it was
	// memmove, because other may point into version; add + 1 takes the terminator along.
	memmove(dot + 1, odot + 1, add + 1);
	return 1;
}
