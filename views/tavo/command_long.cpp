/*
 * Integer commands: the value with its clip and remainder rules, ranges and
 * value lists, set and reply texts, value, list and range replies; the
 * hexadecimal form and "ADS" with its adjust value.
 */
#include "command.h"

#include <stdarg.h>

#include "commandtext.h"
#include "misctext.h"
#include "zeloapi4.h"

namespace {

/*
 * The read rule of the integer commands: clipped into the range and raised
 * onto the step grid (with `clip`), then raised onto the remainder.
 */
int32_t long_rule(int64_t v, bool clip, bool ranged, int32_t min, int32_t max, int32_t step, int32_t modulus,
		  int32_t remainder)
{
	// Clipping needs both the flag and a known range. A value beyond an end is set to that end and
	// skips the step rule, so a maximum off the grid can still result. The work is done in 64
	// bits, so the additions below cannot overflow.
	if (clip && ranged) {
		if (v < min) {
			v = min;
		} else if (v > max) {
			v = max;
		} else if (step > 1) {
			// The grid counts from min, not from 0. With 0 to 10 in steps of 4, 5 rises to 8,
			// while 9 would rise to 12 and so falls back to 8.
			int64_t off = (v - min) % step;
			if (off) {
				v += step - off;
				// Raising past the top would leave the range: the last step inside it.
				if (v > max)
					v = min + ((int64_t)max - min) / step * step;
			}
		}
	}
	if (modulus > 0) {
		// The remainder of a negative number is negative in C++, so it is shifted into 0 to
		// modulus - 1: -3 with modulus 8 gives 5.
		int64_t vm = ((v % modulus) + modulus) % modulus;
		int64_t r = ((remainder % (int64_t)modulus) + modulus) % modulus;
		// Always moves upward. With modulus 8 and remainder 1, 16 becomes 17, and 13 (remainder 5)
		// gains 1 + 8 - 5 = 4 and also becomes 17. This runs after the clip, so the remainder has
		// the last word.
		if (vm < r)
			v += r - vm;
		else if (vm > r)
			v += r + modulus - vm;
	}
	return command_sat32(v);
}

int long_is_support(int v, int32_t min, int32_t max, int32_t step, const array_long &list)
{
	// A nonzero step takes precedence over the list. Both ends are valid even off the grid: 0 to
	// 10 in steps of 4 accepts 0, 4, 8 and 10.
	if (step != 0) {
		if (v == min || v == max)
			return 1;
		if (v <= min || v >= max)
			return 0;
		return ((int64_t)v - min) % step == 0;
	}
	// With neither step nor list, min is the one supported value.
	if (list.count() == 0)
		return v == min;
	return list.contains(v);
}

/* A hexadecimal number ("0x" optional) at text; 0 when none. */
int32_t hex_value(const char *text)
{
	const char *p = passspc(text);
	if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
		p += 2;
	uint64_t v = 0;
	for (;; ++p) {
		int d;
		if (*p >= '0' && *p <= '9')
			d = *p - '0';
		else if (*p >= 'a' && *p <= 'f')
			d = *p - 'a' + 10;
		else if (*p >= 'A' && *p <= 'F')
			d = *p - 'A' + 10;
		else
			break;
		// Longer digit runs keep the low 32 bits the camera means.
		v = ((v << 4) | (uint64_t)d) & 0xffffffffu;
	}
	// All 32 bits are kept as a pattern, so "ffffffff" reads as -1; "0x1F4" reads as 500.
	return (int32_t)(uint32_t)v;
}

/* 1 when text starts (after blanks) with digits, "-" and digits included. */
bool has_digits(const char *text)
{
	// Used after reply_atoi has failed, to tell a number that is too large from a text with no
	// number.
	const char *p = passspc(text);
	if (*p == '-')
		p++;
	return *p >= '0' && *p <= '9';
}

/*
 * The omitted-field reader of the range replies (omitted_csv2long) with
 * the reply rule for numbers: a field whose digits do not fit an int is no
 * range at all (-1), rather than its nearest int.
 */
int range_fields(const char *text, int *out, int n)
{
	const char *p = text;
	int i = 0;
	for (; i < n; i++) {
		p = passspc(p);
		if (!*p)
			break;
		// An omitted field counts as a position but leaves the caller's entry alone. "1,,2" over
		// 5, 6, 7, 8 gives 1, 6, 2, 8 and returns 3.
		if (*p == ',') {
			p++;
			continue;
		}
		int v = 0;
		// A text that is no number ends the list and returns the fields so far.
		if (!reply_atoi(p, v))
			return has_digits(p) ? -1 : i;
		out[i] = v;
		if (*p == ',')
			p++;
	}
	return i;
}

} // namespace

cmd_long::cmd_long(uint32_t attribute, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_LONG, attribute, mnemonic, suffix), m_cameravalue(0), m_stackvalue(0), m_valuedefault(0),
	  m_ranged(0), m_min(0), m_max(0), m_step(0), m_modulus(0), m_remainder(0), m_format("%s %d")
{
}

int cmd_long::get_reply_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	if (m_exchange & COMMAND_EXCHANGE_LISTREPLY) {
		// An empty list is written as -1; a list of 1, 2 and 4 is written as "1,2,4" behind the
		// mnemonic.
		t.putf(m_format, m_mnemonic, m_list.count() ? m_list[0] : -1);
		for (int i = 1; i < m_list.count(); ++i)
			t.put(",%d", m_list[i]);
	} else {
		t.putf(m_format, m_mnemonic, get_cameravalue());
	}
	t.text(m_suffix);
	return t.result();
}

int cmd_long::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_valuedefault);
}

int cmd_long::read_value(const char *text, int32_t &value) const
{
	const char *p = text;
	int v = 0;
	if (!reply_atoi(p, v)) {
		// Digits that do not fit an int are no value; a text without
		// digits reads as 0.
		if (has_digits(text))
			return 0;
		v = 0;
	}
	value = v;
	return 1;
}

int cmd_long::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	// The reply replaces the list. Reading stops at the first text that is no number, and a reply
	// without numbers leaves the list empty yet still counts as a success.
	if (m_exchange & COMMAND_EXCHANGE_LISTREPLY) {
		m_list.clear();
		const char *p = reply + m_mnemoniclen;
		int v = 0;
		while (reply_atoi(p, v)) {
			m_list.append(v);
			p = passspc(p);
			if (*p == ',')
				++p;
		}
		return 1;
	}
	if (m_exchange & COMMAND_EXCHANGE_NOVALUE)
		return 1;
	const char *p = value_start(reply, n, true);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	// The member can be passed directly because read_value assigns only on success. The pending
	// flag is not touched, so a stacked value still hides the one read here.
	if (!read_value(p, m_cameravalue))
		return ZELOERR_WRONGHANDSHAKE;
	return 1;
}

int cmd_long::interpret_queryrange_response(const char *&cursor)
{
	int r = command::interpret_queryrange_response(cursor);
	if (r != 1)
		return r;
	// Starts from the current settings, so that fields omitted in the reply keep them.
	int v[4] = {m_min, m_max, m_step, m_valuedefault};
	int count = range_fields(cursor, v, 4);
	if (count <= 0)
		return ZELOERR_WRONGHANDSHAKE;
	// A single number means a fixed value, which support_range makes read-only.
	if (count == 1) {
		support_range(v[0], v[0], 0, v[0]);
		return 1;
	}
	if (m_rangeform == 3) {
		if (count < 4)
			return ZELOERR_WRONGHANDSHAKE;
		support_range(v[0], v[1], v[2], v[3]);
		return 1;
	}
	// "a,b" or "a-b": a range with step 1 (0 for a single value), default a.
	const char *p = cursor;
	// The pair is read again from the cursor because range_fields takes the dash of "10-20" for a
	// sign and finds 10 and -20. Skipping the separator by hand gives 10 to 20 with step 1 and
	// default 10.
	int a = 0, b = 0;
	if (!reply_atoi(p, a))
		return ZELOERR_WRONGHANDSHAKE;
	p = passspc(p);
	if (*p != ',' && *p != '-')
		return ZELOERR_WRONGHANDSHAKE;
	++p;
	if (!reply_atoi(p, b))
		return ZELOERR_WRONGHANDSHAKE;
	support_range(a, b, a < b ? 1 : 0, a);
	return 1;
}

int cmd_long::check_submit(int value)
{
	if (is_submit_forced())
		return 1;
	// Compares with the value get_value reports, after its clip and remainder rules, and with the
	// stacked value while one is pending.
	return value != get_value();
}

int cmd_long::get_submit_text(char *buffer, int size, int value) const
{
	commandtext t(buffer, size);
	t.putf(m_format, m_mnemonic, value);
	t.text(m_suffix);
	return t.result();
}

int32_t cmd_long::get_cameravalue() const
{
	return m_cameravalue;
}

int32_t cmd_long::get_stackvalue() const
{
	return is_pending() ? m_stackvalue : m_cameravalue;
}

void cmd_long::set_stackvalue(int value)
{
	m_stackvalue = value;
	add_exchange(COMMAND_EXCHANGE_PENDING);
}

int32_t cmd_long::get_value() const
{
	return long_rule(get_stackvalue(), (m_exchange & COMMAND_EXCHANGE_CLIP) != 0, m_ranged != 0, m_min, m_max,
			 m_step, m_modulus, m_remainder);
}

int32_t cmd_long::get_valuedefault() const
{
	return m_valuedefault;
}

void cmd_long::set_value(int value)
{
	m_cameravalue = value;
	remove_exchange(COMMAND_EXCHANGE_PENDING);
}

void cmd_long::set_valuedefault(int value)
{
	m_valuedefault = value;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_long::set_valuestep(int step)
{
	m_step = step;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_long::support()
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

void cmd_long::support_range(int min, int max, int step, int valuedefault)
{
	support();
	m_ranged = 1;
	m_min = min;
	m_max = max;
	m_step = step;
	m_valuedefault = valuedefault;
	// The fixed value is stored as the camera value too, so it can be read before any reply
	// arrives. A later call with a real range makes the command settable again, since support()
	// adds that bit back.
	if (min == max && step == 0) {
		// One value only: readable, fixed at it.
		remove_support(COMMAND_SUPPORT_SETTABLE);
		m_cameravalue = min;
	}
}

// The arguments after the first must end with a 0, or va_arg reads past them. Zero can therefore
// be a value only in first place: 0, 1, 2, 0 gives the list 0, 1, 2 with default 0. Repeated calls
// append to the list and replace the default.
void cmd_long::support_mode(int first, ...)
{
	support();
	// Seeds both limits from the first value; otherwise limits from before would mix with those of
	// the list.
	if (m_list.count() == 0)
		m_min = m_max = first;
	m_list.append(first);
	m_valuedefault = first;
	m_ranged = 1;
	if (first < m_min)
		m_min = first;
	if (first > m_max)
		m_max = first;
	va_list args;
	va_start(args, first);
	for (;;) {
		int v = va_arg(args, int);
		if (v == 0)
			break;
		m_list.append(v);
		if (v < m_min)
			m_min = v;
		if (v > m_max)
			m_max = v;
	}
	va_end(args);
}

// The array carries its own count, so 0 is an ordinary value here, unlike in support_mode. Its
// first element becomes the default; an empty or null array adds only the support bits.
void cmd_long::support_modearray(const array_long *values)
{
	support();
	if (!values)
		return;
	for (int i = 0; i < values->count(); ++i) {
		int v = (*values)[i];
		if (m_list.count() == 0)
			m_min = m_max = v;
		m_list.append(v);
		if (i == 0)
			m_valuedefault = v;
		m_ranged = 1;
		if (v < m_min)
			m_min = v;
		if (v > m_max)
			m_max = v;
	}
}

void cmd_long::reset_support()
{
	m_list.clear();
	m_ranged = 0;
}

int cmd_long::get_support_range(int32_t &min, int32_t &max, int32_t &step) const
{
	// Without a range the three outputs are left unchanged, so callers must test the result.
	if (!m_ranged)
		return 0;
	min = m_min;
	max = m_max;
	step = m_step;
	return 1;
}

int cmd_long::check_support_range(int min, int max, int step) const
{
	return m_ranged && m_min == min && m_max == max && m_step == step;
}

// Returns the command's own list, not a copy, so later changes to the list show through the
// pointer. It is null when there are no values.
const array_long *cmd_long::get_support_array() const
{
	return m_list.count() ? &m_list : nullptr;
}

int cmd_long::is_support(int value) const
{
	return long_is_support(value, m_min, m_max, m_step, m_list);
}

// A modulus of 0 or less turns the remainder rule off.
void cmd_long::set_remainder(int remainder, int modulus)
{
	m_remainder = remainder;
	m_modulus = modulus;
}

// The format serves both reply and submit texts and must take the mnemonic first, then one
// integer. Null keeps the present one.
void cmd_long::set_fmtcmd(const char *format)
{
	if (format)
		m_format = format;
}

cmd_hexlong::cmd_hexlong(uint32_t attribute, const char *mnemonic, const char *suffix)
	: cmd_long(attribute, mnemonic, suffix)
{
	// Pads to at least four hex digits: 500 is written as "0x01f4".
	m_format = "%s 0x%04x";
}

int cmd_hexlong::interpret_queryrange_response(const char *&)
{
	return ZELOERR_UNREACH;
}

int cmd_hexlong::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	// List and no-value replies are accepted without reading anything, so the value stays as it
	// was.
	if (m_exchange & (COMMAND_EXCHANGE_LISTREPLY | COMMAND_EXCHANGE_NOVALUE))
		return 1;
	const char *p = value_start(reply, n, true);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	m_cameravalue = hex_value(p);
	return 1;
}

cmd_ADS::cmd_ADS() : cmd_long(0x2022000, "ADS", ""), m_adjform(0), m_adjvalue(0), m_cameraadjvalue(0)
{
}

// Copies the default as it stands now, so the default has to be set before this call.
int cmd_ADS::support_adj()
{
	m_adjform = 1;
	m_adjvalue = m_valuedefault;
	return m_adjvalue;
}

int cmd_ADS::get_reply_text(char *buffer, int size) const
{
	if (!m_adjform)
		return cmd_long::get_reply_text(buffer, size);
	commandtext t(buffer, size);
	t.put("%s %d,%d%s", m_mnemonic, m_cameravalue, m_cameraadjvalue, m_suffix);
	return t.result();
}

int cmd_ADS::interpret_response(const char *reply, int length)
{
	if (!m_adjform)
		return cmd_long::interpret_response(reply, length);
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = reply + m_mnemoniclen;
	int a = 0, b = 0;
	if (!reply_atoi(p, a))
		return ZELOERR_WRONGHANDSHAKE;
	p = passspc(p);
	if (*p != ',')
		return ZELOERR_WRONGHANDSHAKE;
	++p;
	if (!reply_atoi(p, b))
		return ZELOERR_WRONGHANDSHAKE;
	// Both numbers are stored only after both were read, so "ADS 100" without its second part
	// changes neither.
	m_cameravalue = a;
	m_cameraadjvalue = b;
	return 1;
}

int cmd_ADS::check_submit(int value)
{
	// A differing adjust value alone requires a send, even when the main value is unchanged,
	// because both travel in one command.
	if (m_cameraadjvalue != m_adjvalue)
		return 1;
	return cmd_long::check_submit(value);
}

int cmd_ADS::get_submit_text(char *buffer, int size, int value) const
{
	if (!m_adjform)
		return cmd_long::get_submit_text(buffer, size, value);
	commandtext t(buffer, size);
	t.put("%s %d,%d%s", m_mnemonic, value, m_adjvalue, m_suffix);
	return t.result();
}

// Applies the same read rule as cmd_long, but pending and clip come from the caller instead of
// from exchange flags.
int32_t cmd_longblock::value(int pending, int clip) const
{
	return long_rule(pending ? stackvalue : cameravalue, clip != 0, ranged != 0, min, max, step, modulus,
			 remainder);
}

int cmd_longblock::is_support(int v) const
{
	return long_is_support(v, min, max, step, list);
}

// Limits grow with the list, and only a value marked first sets the default. Inserting 4 as first,
// then 2 and 8, gives 2 to 8 with default 4.
void cmd_longblock::insert(int v, int first)
{
	if (list.count() == 0)
		min = max = v;
	list.append(v);
	if (first)
		valuedefault = v;
	ranged = 1;
	if (v < min)
		min = v;
	if (v > max)
		max = v;
}
