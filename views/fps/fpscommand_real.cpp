/*
 * Real-valued commands ("TMP"): the range, the set and answer texts and the
 * numbers of query and range answers.
 */
#include "fpscommand.h"

#include "fpstext.h"
#include "misctext.h"
#include "zeloapi4.h"

// Holds one real-valued setting with its default and range, and converts it to and from command
// text. Query answers replace the value and range answers replace the two limits; both are stored
// only after their numbers have been read. The set, default and answer texts all pass through
// get_submit_text, whose reply_format must take a string and then a double.
fcmd_real::fcmd_real(int flags, const char *mnemonic_, const char *option_)
	: fpscommand(CMDTYPE_REAL, flags, mnemonic_, option_), value(0), valuedefault(0), range_min(0), range_max(0),
	  range_step(0), reply_format("%s %f")
{
}

int fcmd_real::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, valuedefault);
}

int fcmd_real::interpret_response(const char *reply, int length)
{
	int n = fps_answerlength(reply, length);
	int r = fpscommand::interpret_response(reply, n);
	if (r < 0)
		return r;
	const char *p = number_start(reply, n);
	double v = 0;
	if (!p || !fps_readreal(p, v))
		return ZELOERR_WRONGHANDSHAKE;
	value = v;
	return r;
}

int fcmd_real::interpret_queryrange_response(const char *&cursor)
{
	int r = fpscommand::interpret_queryrange_response(cursor);
	if (r < 0)
		return r;
	const char *p = cursor;
	double min = 0, max = 0;
	if (!fps_readreal(p, min))
		return ZELOERR_WRONGHANDSHAKE;
	p = passspc(p);
	if (*p != ',' && *p != '-')
		return ZELOERR_WRONGHANDSHAKE;
	++p;
	if (!fps_readreal(p, max))
		return ZELOERR_WRONGHANDSHAKE;
	cursor = p;
	// Only the limits come from the answer; the step is passed back unchanged, and the default is
	// not touched.
	support_range(min, max, range_step);
	return r;
}

int fcmd_real::check_submit(double v)
{
	if (is_submit_forced())
		return 1;
	// An exact comparison, without the tolerance is_support allows, so even a tiny difference
	// counts as a change.
	return v != value ? 1 : 0;
}

int fcmd_real::get_submit_text(char *buffer, int size, double v) const
{
	int n = fps_format_runtime(buffer, size, reply_format, mnemonic, v);
	if (n < 0 || option_length == 0)
		return n;
	int m = fps_format(buffer + n, size - n, "%s", option);
	// Clears the part already written, since the mnemonic and number without the option would be a
	// different command.
	if (m < 0) {
		buffer[0] = 0;
		return m;
	}
	return n + m;
}

void fcmd_real::support_range(double min, double max, double step)
{
	support_flags |= FPSCMD_QUERYABLE | FPSCMD_SETTABLE;
	range_min = min;
	range_max = max;
	range_step = step;
}

int fcmd_real::get_support_range(double &min, double &max, double &step) const
{
	min = range_min;
	max = range_max;
	step = range_step;
	return 1;
}

int fcmd_real::is_support(double x) const
{
	// The margin absorbs rounding at both ends: with an upper limit of 0.3, the sum 0.1 + 0.2,
	// slightly above 0.3 in binary, is still accepted.
	return range_min <= x + 1e-10 && x - 1e-10 <= range_max;
}

int fcmd_real::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, value);
}
