/*
 * Integer commands: ranges with a step, value lists, the set and answer
 * texts, and the numbers of query and range answers.
 */
#include "fpscommand.h"

#include <string.h>

#include "fpstext.h"
#include "misctext.h"
#include "zeloapi4.h"

// Holds one integer setting with its default and the values it may take, given either as a range
// or as a list. Answers from the camera update the value or the range, while support_range and
// support_modearray set the limits directly. A non-zero step makes is_support use the range; a
// zero step makes it use the list. The set and answer texts share reply_format, which must take a
// string and then an int, with the option appended afterwards.
fcmd_long::fcmd_long(int flags, const char *mnemonic_, const char *option_)
	: fpscommand(CMDTYPE_LONG, flags, mnemonic_, option_), value(0), valuedefault(0), has_range(0), range_min(0),
	  range_max(0), range_step(0), reply_format("%s %d")
{
}

fcmd_long::~fcmd_long() = default;

int fcmd_long::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, valuedefault);
}

int fcmd_long::interpret_response(const char *reply, int length)
{
	int n = fps_answerlength(reply, length);
	int r = fpscommand::interpret_response(reply, n);
	if (r < 0)
		return r;
	const char *p = number_start(reply, n);
	int v = 0;
	if (!p || !reply_atoi(p, v))
		return ZELOERR_WRONGHANDSHAKE;
	// Stored only after the number has been read, so a refused answer keeps the old value.
	value = v;
	return r;
}

int fcmd_long::interpret_queryrange_response(const char *&cursor)
{
	int r = fpscommand::interpret_queryrange_response(cursor);
	if (r < 0)
		return r;
	const char *p = cursor;
	int min = 0, max = 0;
	if (!reply_atoi(p, min))
		return ZELOERR_WRONGHANDSHAKE;
	p = passspc(p);
	// Both "1,100" and "1-100" are read as the range 1 to 100.
	if (*p != ',' && *p != '-')
		return ZELOERR_WRONGHANDSHAKE;
	++p;
	if (!reply_atoi(p, max))
		return ZELOERR_WRONGHANDSHAKE;
	// The caller's cursor moves past the range only now; a failure while reading the numbers does
	// not move it further.
	cursor = p;
	// The answer carries no step or default, so the present ones are handed back in to survive the
	// call.
	support_range(min, max, range_step, valuedefault);
	return r;
}

int fcmd_long::check_submit(int v)
{
	if (is_submit_forced())
		return 1;
	return v != get_value() ? 1 : 0;
}

int fcmd_long::get_submit_text(char *buffer, int size, int v) const
{
	int n = fps_format_runtime(buffer, size, reply_format, mnemonic, v);
	if (n < 0 || option_length == 0)
		return n;
	int m = fps_format(buffer + n, size - n, "%s", option);
	// Empties the whole buffer, so that a command without its option is not left behind.
	if (m < 0) {
		buffer[0] = 0;
		return m;
	}
	return n + m;
}

void fcmd_long::support_range(int min, int max, int step, int defaultvalue)
{
	support_flags |= FPSCMD_QUERYABLE | FPSCMD_SETTABLE;
	has_range = 1;
	range_min = min;
	range_max = max;
	range_step = step;
	valuedefault = defaultvalue;
}

int fcmd_long::get_support_range(int &min, int &max, int &step) const
{
	if (!has_range)
		return 0;
	min = range_min;
	max = range_max;
	step = range_step;
	return 1;
}

int fcmd_long::support_modearray(const array_long &values)
{
	return support_modearray(values.values(), values.count());
}

int fcmd_long::support_modearray(const int *values, int count)
{
	support_flags |= FPSCMD_QUERYABLE | FPSCMD_SETTABLE;
	// A null array adds nothing and still counts as success. The list 4, 1, 2 gives default 4 and
	// range 1 to 4; a later call extends the same list but takes its own first value as default.
	for (int i = 0; values && i < count; ++i) {
		int v = values[i];
		if (support_values.count() == 0)
			range_min = range_max = v;
		if (!support_values.contains(v) && !support_values.append(v))
			return 0;
		if (i == 0)
			valuedefault = v;
		has_range = 1;
		if (v < range_min)
			range_min = v;
		if (v > range_max)
			range_max = v;
	}
	return 1;
}

const array_long *fcmd_long::get_support_array() const
{
	return support_values.count() > 0 ? &support_values : nullptr;
}

int fcmd_long::is_support(int v) const
{
	// The upper end counts even when it is off the step grid: range 1 to 10 with step 4 accepts 1,
	// 5, 9 and 10.
	if (range_step != 0) {
		if (v == range_min || v == range_max)
			return 1;
		if (v <= range_min || v >= range_max)
			return 0;
		// The wider type keeps the difference from overflowing when the ends lie far apart.
		return ((int64_t)v - range_min) % range_step == 0;
	}
	if (support_values.count() == 0)
		return v == range_min;
	return support_values.contains(v);
}

int fcmd_long::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, value);
}
