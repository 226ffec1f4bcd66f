/*
 * Time values in command texts: the conversions between seconds and time
 * texts ("10MS", "250US", "12.35", "1:00:30", decimal fractions), the time
 * command with its keep-default mode and the per-channel time command.
 */
#include "command.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "commandtext.h"
#include "zeloapi4.h"

namespace {

/* floor(x) as an int32, saturated (and 0 for a value that is not a number). */
int32_t floor32(double x)
{
	x = floor(x);
	if (!(x == x))
		return 0;
	if (x >= 2147483647.0)
		return INT32_MAX;
	if (x <= -2147483648.0)
		return INT32_MIN;
	return (int32_t)x;
}

/* The unit letters after a number: exactly the unit, or the unit and "/" (a channel suffix follows). */
bool is_unit(const char *text, const char *unit)
{
	size_t n = strlen(unit);
	if (strncasecmp(text, unit, n) != 0)
		return false;
	return text[n] == 0 || text[n] == '/';
}

/* The time text of a value in the form of the command's unit. */
int time_text(double value, int unit, char *buffer, int size)
{
	if (unit < 0)
		return time2decimalfraction(value, unit, buffer, size);
	return time2text(value, buffer, size);
}

} // namespace

int time2text(double t, char *buffer, int size)
{
	commandtext out(buffer, size);
	if (!(t == t))
		t = 0;
	if (t < 0.01) {
		out.put("%dUS", floor32(t * 1000000 + 0.5));
	} else if (t < 10) {
		out.put("%dMS", floor32(t * 1000 + 0.5));
	} else if (t < 100) {
		int32_t c = floor32(t * 100 + 0.5);
		out.put("%d.%02d", c / 100, c % 100);
	} else {
		int32_t c = floor32(t * 10 + 0.5);
		out.put("%d.%d", c / 10, c % 10);
	}
	return out.result(out.length());
}

int time2decimalfraction(double t, int unit, char *buffer, int size)
{
	if (!buffer || size <= 0)
		return ZELOERR_INVALIDPARAM;
	int digits = unit < 0 ? -unit : 0;
	if (digits > 20)
		digits = 20;
	if (!isfinite(t))
		t = 0;
	// Printed with four digits more than kept, correctly rounded, then cut:
	// the kept digits are the decimal value truncated, with a tolerance far
	// below one digit. Cutting the binary value digit by digit would turn
	// 0.0003 into 0.0002.
	char text[400];
	int n = snprintf(text, sizeof text, "%.*f", digits + 4, t);
	if (n < 0 || n >= (int)sizeof text)
		return ZELOERR_INVALIDPARAM;
	char *point = strchr(text, '.');
	if (!point)
		return ZELOERR_INVALIDPARAM;
	int dot = (int)(point - text);
	// At most size - 1 characters: digits beyond the buffer are dropped.
	int end = dot + 1 + digits;
	if (end > size - 1)
		end = size - 1;
	if (end < dot + 1)
		return ZELOERR_INVALIDPARAM; // not even the integer part fits
	text[end] = 0;
	while (end > dot + 1 && text[end - 1] == '0')
		text[--end] = 0;
	if (end == dot + 1) {
		// At least one digit behind the point.
		if (end + 1 > size - 1)
			return ZELOERR_INVALIDPARAM;
		text[end++] = '0';
		text[end] = 0;
	}
	const char *from = text;
	if (strcmp(text, "-0.0") == 0) {
		// A tiny negative value reads as zero.
		++from;
		--end;
	}
	memcpy(buffer, from, (size_t)end + 1);
	return end;
}

double text2time(const char *&cursor)
{
	if (!cursor)
		return 0;
	while (*cursor == ' ' || *cursor == '\t')
		++cursor;
	char text[128];
	int n = 0;
	while (n < 127 && cursor[n] && cursor[n] != '\r' && cursor[n] != '\n') {
		text[n] = cursor[n];
		++n;
	}
	text[n] = 0;
	cursor += n;

	const char *p = text;
	double first = _getnumber(p);
	if (*p == ':') {
		++p;
		double second = _getnumber(p);
		if (*p == ':') {
			++p;
			return first * 3600 + second * 60 + strtod(p, nullptr);
		}
		return first * 60 + second;
	}
	if (!isalpha((unsigned char)*p))
		return first;
	if (is_unit(p, "H"))
		return first * 3600;
	if (is_unit(p, "M"))
		return first * 60;
	if (is_unit(p, "MS"))
		return first * 0.001;
	if (is_unit(p, "US"))
		return first * 0.001 * 0.001;
	if (is_unit(p, "NS"))
		return first * 0.001 * 0.001 * 0.001;
	return first;
}

cmd_time::cmd_time(uint32_t attribute, const char *mnemonic, const char *suffix)
	: cmd_real(attribute, mnemonic, suffix), m_unit(0), m_digits(0), m_keepdefault(0), m_kept(-1.0),
	  m_defaultpending(0)
{
}

int cmd_time::get_reply_text(char *buffer, int size) const
{
	char time[64];
	int r = time_text(m_value, m_unit, time, sizeof time);
	if (r < 0)
		return r;
	commandtext t(buffer, size);
	t.put("%s %s%s", m_mnemonic, time, m_suffix);
	return t.result();
}

int cmd_time::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, false);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	// A time that overflows is no time: the old one stays.
	const double v = text2time(p);
	if (!isfinite(v))
		return ZELOERR_WRONGHANDSHAKE;
	if (m_defaultpending) {
		m_kept = m_kept < 0 ? m_valuedefault : m_value;
		m_defaultpending = 0;
	}
	m_value = v;
	return 1;
}

int cmd_time::check_submit(double value)
{
	if (!(value == value))
		return 0;
	if (!m_keepdefault)
		return cmd_real::check_submit(value);
	// Between captures the application's time is only remembered; the
	// default alone goes out.
	if (m_kept < 0)
		m_kept = m_value;
	else if (!m_defaultpending)
		m_kept = value;
	if (value == m_valuedefault)
		return cmd_real::check_submit(value);
	return 0;
}

int cmd_time::get_submit_text(char *buffer, int size, double value) const
{
	char time[64];
	int r = time_text(m_keepdefault ? m_valuedefault : value, m_unit, time, sizeof time);
	if (r < 0)
		return r;
	commandtext t(buffer, size);
	t.put("%s %s%s", m_mnemonic, time, m_suffix);
	return t.result();
}

double cmd_time::get_value() const
{
	return m_keepdefault ? m_kept : m_value;
}

void cmd_time::set_value(double value)
{
	if (m_keepdefault && !m_defaultpending)
		m_kept = value;
	else
		m_value = value;
}

int cmd_time::set_decimal_fraction_unit(int unit)
{
	int previous = m_unit;
	m_unit = unit;
	return previous;
}

int cmd_time::set_significant_digits(int digits)
{
	int previous = m_digits;
	m_digits = digits;
	return previous;
}

double cmd_time::keep_defaultvalue(int on)
{
	if (on) {
		/* A new keep holds the time in effect now: the one kept by an
		 * earlier keep may have been replaced while the camera ran. */
		if (!m_keepdefault && m_kept >= 0)
			m_kept = m_value;
		m_defaultpending = 1;
		m_keepdefault = 1;
		return m_valuedefault;
	}
	m_keepdefault = 0;
	return m_kept;
}

cmd_time_ch::cmd_time_ch(uint32_t attribute, const char *mnemonic, const char *suffix)
	: cmd_real_ch(attribute, mnemonic, suffix), m_unit(0)
{
}

int cmd_time_ch::set_decimal_fraction_unit(int unit)
{
	int previous = m_unit;
	m_unit = unit;
	return previous;
}

int cmd_time_ch::get_reply_text(char *buffer, int size) const
{
	char time[64];
	int r = time_text(get_value(), m_unit, time, sizeof time);
	if (r < 0)
		return r;
	commandtext t(buffer, size);
	t.put("%s %s%s", m_mnemonic, time, m_suffix);
	return t.result();
}

int cmd_time_ch::get_submit_text(char *buffer, int size, double value) const
{
	char time[64];
	int r = time_text(value, m_unit, time, sizeof time);
	if (r < 0)
		return r;
	commandtext t(buffer, size);
	t.put("%s %s%s", m_mnemonic, time, m_suffix);
	return t.result();
}

int cmd_time_ch::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, false);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	const double v = text2time(p);
	if (!isfinite(v))
		return ZELOERR_WRONGHANDSHAKE;
	m_value = v;
	store_entries(v);
	return 1;
}
