/*
 * The integer gen-1 commands: one to four values with ranges, the lists of
 * accepted pairs, binning with equal values, and the integer-real pair.
 */
#include "xcommand.h"

#include <stdarg.h>

#include "vexortext.h"

/* cmd_xlong1 */

cmd_xlong1::cmd_xlong1(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XLONG1, attr_, reserved_, mnemonic_, suffix_), value(0), valuedefault(0), min(0), max(0), step(0)
{
}

int cmd_xlong1::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, value);
}

int cmd_xlong1::get_submit_text(char *buffer, int size, int v) const
{
	return vexortext_format(buffer, size, "%s%d%s", mnemonic, v, suffix);
}

// Keeps the current default; the overload with a fourth argument replaces it.
void cmd_xlong1::support_range(int min_, int max_, int step_)
{
	set_supported();
	min = min_;
	max = max_;
	step = step_;
}

void cmd_xlong1::support_range(int min_, int max_, int step_, int d)
{
	support_range(min_, max_, step_);
	valuedefault = d;
}

int cmd_xlong1::get_support_range(int32_t &min_, int32_t &max_, int32_t &step_) const
{
	min_ = min;
	max_ = max;
	step_ = step;
	return 1;
}

int cmd_xlong1::is_support(int v) const
{
	return xcommand_accepts(min, max, step, v);
}

/* cmd_xlongn */

template <int N>
cmd_xlongn<N>::cmd_xlongn(cmdtype type_, int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(type_, attr_, reserved_, mnemonic_, suffix_), values{}, defaults{}, mins{}, maxs{}, steps{}
{
}

// Writes the mnemonic, the N values separated by commas and the suffix. Each append continues at
// the length reached so far, and a negative length stops the chain and is returned as the error.
template <int N>
int cmd_xlongn<N>::put_values(char *buffer, int size, const int32_t *v) const
{
	int n = vexortext_format(buffer, size, "%s%d", mnemonic, v[0]);
	for (int i = 1; i < N && n >= 0; i++)
		n = vexortext_append(buffer, size, n, ",%d", v[i]);
	if (n >= 0)
		n = vexortext_append(buffer, size, n, "%s", suffix);
	// A failure midway would leave the start of a command in the buffer, so it is emptied.
	if (n < 0 && size > 0 && buffer)
		buffer[0] = 0;
	return n;
}

template <int N>
int cmd_xlongn<N>::get_reply_text(char *buffer, int size) const
{
	return put_values(buffer, size, values);
}

// One valid index is enough to mark the command as supported; the other indices keep the zero
// ranges of the constructor until they are recorded too.
template <int N>
void cmd_xlongn<N>::support_range(int i, int min, int max, int step)
{
	if (!in(i))
		return;
	set_supported();
	mins[i] = min;
	maxs[i] = max;
	steps[i] = step;
}

template <int N>
void cmd_xlongn<N>::support_range(int i, int min, int max, int step, int d)
{
	// Checked here as well, because the other overload returns silently on a bad index and
	// defaults[i] would still be written.
	if (!in(i))
		return;
	support_range(i, min, max, step);
	defaults[i] = d;
}

template <int N>
int cmd_xlongn<N>::get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const
{
	if (!in(i))
		return 0;
	min = mins[i];
	max = maxs[i];
	step = steps[i];
	return 1;
}

template <int N>
int cmd_xlongn<N>::is_support(int i, int v) const
{
	return in(i) && xcommand_accepts(mins[i], maxs[i], steps[i], v);
}

// Tests each value against the range of its own index and stops at the first refusal. It goes
// through xcommand_accepts_multi, while is_support for a single index uses xcommand_accepts.
template <int N>
int cmd_xlongn<N>::accepts_all(const int32_t *v) const
{
	for (int i = 0; i < N; i++)
		if (!xcommand_accepts_multi(mins[i], maxs[i], steps[i], v[i]))
			return 0;
	return 1;
}

// The member bodies are in this source file, so other sources can link only against the sizes
// instantiated here. Another N needs its own line.
template class cmd_xlongn<2>;
template class cmd_xlongn<3>;
template class cmd_xlongn<4>;

/* cmd_xlong2 */

cmd_xlong2::cmd_xlong2(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: cmd_xlongn<2>(CMDTYPE_XLONG2, attr_, reserved_, mnemonic_, suffix_), listflag(0)
{
}

int cmd_xlong2::get_submit_text(char *buffer, int size, int a, int b) const
{
	const int32_t v[2] = {a, b};
	return put_values(buffer, size, v);
}

int cmd_xlong2::is_support(int a, int b) const
{
	// Once a value has been listed, the lists replace the ranges for both indices, so both need
	// entries. They are tested independently: with 1, 2 and 4, 8 the pair 1, 8 passes as well as
	// 2, 4.
	if (listflag)
		return lists[0].contains(a) && lists[1].contains(b);
	const int32_t v[2] = {a, b};
	return accepts_all(v);
}

// Adds a value to the list and widens the bounds to match. i is not checked here; both callers do
// that first.
void cmd_xlong2::insert(int i, int v)
{
	// The first listed value overwrites bounds recorded earlier by support_range. Listing 4 and
	// then 1 gives 4..4 and then 1..4.
	if (lists[i].count() == 0) {
		mins[i] = v;
		maxs[i] = v;
	}
	lists[i].append(v);
	if (v < mins[i])
		mins[i] = v;
	if (v > maxs[i])
		maxs[i] = v;
	listflag = 1;
}

// A null list only marks the command as supported. Otherwise the first entry also becomes the
// default, which support_mode does not set. A 0 can be listed this way.
void cmd_xlong2::support_modearray(int i, const array_long *list)
{
	if (!in(i))
		return;
	set_supported();
	if (!list)
		return;
	for (int k = 0; k < list->count(); k++) {
		if (k == 0)
			defaults[i] = (*list)[k];
		insert(i, (*list)[k]);
	}
}

void cmd_xlong2::support_mode(int i, int first, ...)
{
	if (!in(i))
		return;
	set_supported();
	va_list args;
	va_start(args, first);
	// The arguments end at the first 0, which callers must pass. A first of 0 adds nothing, and
	// the lists are then left as they were.
	for (int v = first; v != 0; v = va_arg(args, int))
		insert(i, v);
	va_end(args);
}

/* cmd_xlong3, cmd_xlong4 */

cmd_xlong3::cmd_xlong3(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: cmd_xlongn<3>(CMDTYPE_XLONG3, attr_, reserved_, mnemonic_, suffix_)
{
}

// The three values are gathered in an array in argument order, so a, b and c meet the ranges and
// text positions of index 0, 1 and 2.
int cmd_xlong3::get_submit_text(char *buffer, int size, int a, int b, int c) const
{
	const int32_t v[3] = {a, b, c};
	return put_values(buffer, size, v);
}

int cmd_xlong3::is_support(int a, int b, int c) const
{
	const int32_t v[3] = {a, b, c};
	return accepts_all(v);
}

cmd_xlong4::cmd_xlong4(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: cmd_xlongn<4>(CMDTYPE_XLONG4, attr_, reserved_, mnemonic_, suffix_)
{
}

int cmd_xlong4::get_submit_text(char *buffer, int size, int a, int b, int c, int d) const
{
	const int32_t v[4] = {a, b, c, d};
	return put_values(buffer, size, v);
}

// All four values must pass, each with the range of its own position.
int cmd_xlong4::is_support(int a, int b, int c, int d) const
{
	const int32_t v[4] = {a, b, c, d};
	return accepts_all(v);
}

/* cmd_xBG */

cmd_xBG::cmd_xBG(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: cmd_xlong2(attr_, reserved_, mnemonic_, suffix_), same_values(0)
{
}

int cmd_xBG::is_support(int a, int b) const
{
	// With same_values set, a pair such as 2, 4 is refused before any list or range is consulted;
	// 2, 2 still has to pass those.
	if (same_values && a != b)
		return 0;
	return cmd_xlong2::is_support(a, b);
}

/* cmd_xlongreal */

cmd_xlongreal::cmd_xlongreal(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XLONGREAL, attr_, reserved_, mnemonic_, suffix_), ivalue(0), idefault(0), fvalue(0), fdefault(0),
	  imin(0), imax(0), istep(0), dmin(0), dmax(0), dstep(0)
{
}

int cmd_xlongreal::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, ivalue, fvalue);
}

int cmd_xlongreal::get_submit_text(char *buffer, int size, int v, double x) const
{
	// The real part goes out with three decimals, so 0.5 is written as 0.500.
	return vexortext_format(buffer, size, "%s%d,%.3f%s", mnemonic, v, x, suffix);
}

// Rounds to the three decimals that the text can carry, so the stored value matches what is sent:
// 1.23456 is kept as 1.235. The rounded value is returned so that the caller can show it.
double cmd_xlongreal::set_fvalue(double x)
{
	fvalue = vexortext_round(x, 3);
	return fvalue;
}

double cmd_xlongreal::set_fvaluedefault(double x)
{
	fdefault = vexortext_round(x, 3);
	return fdefault;
}

// Either of the two ranges marks the command as supported by itself; the other one then stays at
// its zero limits until it is recorded.
void cmd_xlongreal::support_lrange(int min, int max, int step)
{
	set_supported();
	imin = min;
	imax = max;
	istep = step;
}

// Records the default along with the range; idefault is not checked against it.
void cmd_xlongreal::support_lrange(int min, int max, int step, int d)
{
	support_lrange(min, max, step);
	idefault = d;
}

int cmd_xlongreal::get_support_lrange(int32_t &min, int32_t &max, int32_t &step) const
{
	min = imin;
	max = imax;
	step = istep;
	return 1;
}

void cmd_xlongreal::support_drange(double min, double max, double step)
{
	set_supported();
	dmin = min;
	dmax = max;
	dstep = step;
}

void cmd_xlongreal::support_drange(double min, double max, double step, double d)
{
	support_drange(min, max, step);
	fdefault = d;
}

int cmd_xlongreal::get_support_drange(double &min, double &max, double &step) const
{
	min = dmin;
	max = dmax;
	step = dstep;
	return 1;
}

int cmd_xlongreal::is_support_long(int v) const
{
	return xcommand_accepts(imin, imax, istep, v);
}

int cmd_xlongreal::is_support_double(double x) const
{
	// Only the limits are applied; dstep is reported by get_support_drange but not enforced here.
	// A NaN is refused because both comparisons fail.
	return dmin <= x && x <= dmax;
}
