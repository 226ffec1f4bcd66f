/*
 * The integer gen-2 commands: one to four parameters with ranges and lists,
 * the judgement and calibration-flag queries, the active-line pair whose
 * steps follow the binning, the shading target and the line delay.
 */
#include "xcommand2.h"

#include <stdarg.h>
#include <string.h>

#include "vexortext.h"
#include "zeloapi4.h"

namespace {

// Turns the integer parameters of gen-2 camera commands into command text, and parses replies for
// some of them. Setup calls named support_* record ranges, lists and defaults, and most of them
// also mark the command as supported. The check_submit methods compare proposed values with the
// stored ones, with a forced submit overriding the comparison, while the get_submit_text methods
// only format what they are given and store nothing. Default texts go through the same formatting
// as submitted values, so both keep one layout. The two-, three- and four-parameter commands share
// one template that holds a range, default and value per parameter.
constexpr char NAK = 0x15;

/* Inserts into a sorted list; the first value of an empty list sets min and max, later ones widen them. */
void insert_listed(array_long &list, int32_t &min, int32_t &max, int v)
{
	// The emptiness test has to come before the append, since afterwards the count is never zero
	// and a zero-initialised min would stay below a list such as 2, 5.
	if (list.count() == 0)
		min = max = v;
	list.append(v);
	if (v < min)
		min = v;
	if (v > max)
		max = v;
}

} // namespace

/* cmd2_xlong1 */

cmd2_xlong1::cmd2_xlong1(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_LONG1, attr_, groups, mnemonic_, suffix_), value(0), min(0), max(0), step(0), valuedefault(0), format("%s%d")
{
}

int cmd2_xlong1::get_submit_text(char *buffer, int size, int v) const
{
	return put_values(buffer, size, &v, 1);
}

int cmd2_xlong1::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, valuedefault);
}

int cmd2_xlong1::check_submit(int v) const
{
	return is_submit_forced() || v != value;
}

void cmd2_xlong1::support_range(int min_, int max_, int step_)
{
	min = min_;
	max = max_;
	step = step_;
	set_supported();
}

// Delegates to the three-argument overload, so the command is marked supported here too.
void cmd2_xlong1::support_range(int min_, int max_, int step_, int d)
{
	support_range(min_, max_, step_);
	valuedefault = d;
}

// Takes a list of int arguments that must end with 0: support_mode(1, 2, 3, 0) lists 1, 2 and 3
// and leaves min 1 and max 3. Because d is inserted before the loop, 0 can be listed only as the
// default. Without the final 0 the loop would read past the arguments.
void cmd2_xlong1::support_mode(int d, ...)
{
	valuedefault = d;
	insert_listed(supportlist, min, max, d);
	va_list args;
	va_start(args, d);
	for (int v = va_arg(args, int); v != 0; v = va_arg(args, int))
		insert_listed(supportlist, min, max, v);
	va_end(args);
	set_supported();
}

int cmd2_xlong1::get_support_range(int32_t &min_, int32_t &max_, int32_t &step_, int32_t &d) const
{
	min_ = min;
	max_ = max;
	step_ = step;
	d = valuedefault;
	return 1;
}

// Takes this command's value out of a reply that belongs to the command it is linked to. That
// command parses the reply first, and its error is passed on before anything is stored here.
int cmd2_xlong1::interpret_response(xcommand2 *from, const char *reply, int length)
{
	if (!from || from != linked)
		return ZELOERR_UNREACH;
	int r = from->interpret_response(reply, length);
	if (r < 0)
		return r;
	char field[16];
	if (!linked_field(reply, length, linked_index, field))
		return ZELOERR_WRONGHANDSHAKE;
	// The value read also becomes the default, so a later default text repeats what the camera
	// reported.
	value = valuedefault = vexortext_decimal(field);
	return 1;
}

/* cmd2_xBJ */

cmd2_xBJ::cmd2_xBJ(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: cmd2_xlong1(attr_, groups, mnemonic_, suffix_), targetindex(0), judgmentresult(0), judgment{}
{
}

int cmd2_xBJ::get_query_text(char *buffer, int size) const
{
	return put_indexed(buffer, size, targetindex);
}

// Stores 1 for OK, 2 for NG and 0 for a NAK. Any other reply returns an error before the stored
// results are touched.
int cmd2_xBJ::interpret_response(const char *reply, int length)
{
	int n = vexortext_length(reply, length);
	int result;
	if (n >= 2 && memcmp(reply, "OK", 2) == 0)
		result = 1;
	else if (n >= 2 && memcmp(reply, "NG", 2) == 0)
		result = 2;
	else if (n >= 1 && reply[0] == NAK)
		result = 0;
	else
		return ZELOERR_WRONGHANDSHAKE;
	judgmentresult = result;
	// The latest result is always kept in judgmentresult, but the per-target slot is written only
	// for index 0 or 1, which keeps the write inside the array.
	if (targetindex >= 0 && targetindex < 2)
		judgment[targetindex] = result;
	return 1;
}

/* cmd2_xQH */

cmd2_xQH::cmd2_xQH(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: cmd2_xlong1(attr_, groups, mnemonic_, suffix_), usedflag_a(0), usedflag_b(0)
{
}

int cmd2_xQH::get_query_text(char *buffer, int size) const
{
	// Only the query form of the command has a query text; for other attributes the buffer is left
	// alone and 0 is returned.
	if (attr != CMD2ATTR_QUERY)
		return 0;
	return put_indexed(buffer, size, value);
}

int cmd2_xQH::interpret_response(const char *reply, int length)
{
	int n = vexortext_length(reply, length);
	if (n >= 1 && reply[0] == NAK)
		return ZELOERR_FAILREADCAMERA;
	// The number works as two bits: 1 sets flag a, 2 sets flag b and 3 sets both. Any other number
	// clears both.
	int c = vexortext_decimal(reply, n);
	usedflag_a = c == 1 || c == 3;
	usedflag_b = c == 2 || c == 3;
	return 1;
}

void cmd2_xQH::get_calibration_mode(int &v, int &a, int &b) const
{
	v = value;
	a = usedflag_a;
	b = usedflag_b;
}

/* cmd2_xlongn */

template <int N>
cmd2_xlongn<N>::cmd2_xlongn(cmd2type type_, cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(type_, attr_, groups, mnemonic_, suffix_), rangemask(0), p{}, format(nullptr)
{
}

// Keeps one bit per parameter and marks the command supported only when all N bits are set. With N
// = 3 the full mask is (1 << 3) - 1 = 7, so ranges for parameters 0 and 1 alone give 3 and are not
// enough.
template <int N>
void cmd2_xlongn<N>::mark_range(int i)
{
	rangemask |= 1 << i;
	if (rangemask == (1 << N) - 1)
		set_supported();
}

template <int N>
void cmd2_xlongn<N>::support_range(int i, int min, int max, int step)
{
	if (!in(i))
		return;
	p[i].min = min;
	p[i].max = max;
	p[i].step = step;
	mark_range(i);
}

template <int N>
void cmd2_xlongn<N>::support_range(int i, int min, int max, int step, int d)
{
	if (!in(i))
		return;
	// The default is stored first because the call below may complete the mask and mark the
	// command supported.
	p[i].valuedefault = d;
	support_range(i, min, max, step);
}

template <int N>
int cmd2_xlongn<N>::get_support_range(int i, int32_t &min, int32_t &max, int32_t &step, int32_t &d) const
{
	if (!in(i))
		return 0;
	min = p[i].min;
	max = p[i].max;
	step = p[i].step;
	d = p[i].valuedefault;
	return 1;
}

template <int N>
int cmd2_xlongn<N>::get_defaultsetting_text(char *buffer, int size) const
{
	int32_t v[N];
	for (int i = 0; i < N; i++)
		v[i] = p[i].valuedefault;
	return put(buffer, size, v);
}

template <int N>
void cmd2_xlongn<N>::set_defaultvalue_to_allparameter()
{
	for (int i = 0; i < N; i++)
		p[i].value = p[i].valuedefault;
}

template <int N>
int cmd2_xlongn<N>::submit_needed(const int32_t *v) const
{
	if (is_submit_forced())
		return 1;
	for (int i = 0; i < N; i++)
		if (v[i] != p[i].value)
			return 1;
	return 0;
}

// The template's member bodies live in this source file, so other sources can link only against
// the sizes instantiated here. A command with another parameter count needs its own line.
template class cmd2_xlongn<2>;
template class cmd2_xlongn<3>;
template class cmd2_xlongn<4>;

cmd2_xlong2::cmd2_xlong2(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: cmd2_xlongn<2>(CMD2TYPE_LONG2, attr_, groups, mnemonic_, suffix_)
{
	// The base constructor leaves format null, so each derived constructor must set one, with as
	// many %d fields as the command has parameters.
	format = "%s%d,%d";
}

int cmd2_xlong2::check_submit(int a, int b) const
{
	const int32_t v[2] = {a, b};
	return submit_needed(v);
}

int cmd2_xlong2::get_submit_text(char *buffer, int size, int a, int b) const
{
	const int32_t v[2] = {a, b};
	return put(buffer, size, v);
}

// Gives parameter i a list of allowed values, ended by 0 as in the one-parameter version. Unlike
// the range setup, it marks the command supported at once, without waiting for the other
// parameter.
void cmd2_xlong2::support_mode(int i, int d, ...)
{
	if (!in(i))
		return;
	p[i].valuedefault = d;
	insert_listed(p[i].supportlist, p[i].min, p[i].max, d);
	va_list args;
	va_start(args, d);
	for (int v = va_arg(args, int); v != 0; v = va_arg(args, int))
		insert_listed(p[i].supportlist, p[i].min, p[i].max, v);
	va_end(args);
	rangemask |= 1 << i;
	set_supported();
}

cmd2_xBG2::cmd2_xBG2(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: cmd2_xlong2(attr_, groups, mnemonic_, suffix_), binningflag(0)
{
}

cmd2_xTI::cmd2_xTI(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: cmd2_xlong2(attr_, groups, mnemonic_, suffix_), stepadjust(0)
{
}

// Refits both ranges to a new step s, provided that adjustment is enabled, both parameters have
// ranges (mask 3) and no value lists, and s divides the second maximum. With a second maximum of
// 1200 and s = 4, the first parameter stops at 1196 and the second starts at 4. Otherwise nothing
// changes.
void cmd2_xTI::change_step(int s)
{
	if (!stepadjust || rangemask != 3 || p[0].supportlist.count() || p[1].supportlist.count() || s <= 0 || p[1].max % s != 0)
		return;
	p[0].step = s;
	p[0].max = p[1].max - s;
	p[1].min = s;
	p[1].step = s;
}

void cmd2_xTI::set_defaultvalue_to_allparameter()
{
	cmd2_xlong2::set_defaultvalue_to_allparameter();
	// Step 1 divides every maximum, so this brings the ranges back to their finest step along with
	// the default values.
	if (stepadjust)
		change_step(1);
}

cmd2_xlong3::cmd2_xlong3(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: cmd2_xlongn<3>(CMD2TYPE_LONG3, attr_, groups, mnemonic_, suffix_)
{
	format = "%s%d,%d,%d";
}

int cmd2_xlong3::check_submit(int a, int b, int c) const
{
	const int32_t v[3] = {a, b, c};
	return submit_needed(v);
}

int cmd2_xlong3::get_submit_text(char *buffer, int size, int a, int b, int c) const
{
	const int32_t v[3] = {a, b, c};
	return put(buffer, size, v);
}

cmd2_xlong4::cmd2_xlong4(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: cmd2_xlongn<4>(CMD2TYPE_LONG4, attr_, groups, mnemonic_, suffix_)
{
	format = "%s%d,%d,%d,%d";
}

int cmd2_xlong4::check_submit(int a, int b, int c, int d) const
{
	const int32_t v[4] = {a, b, c, d};
	return submit_needed(v);
}

int cmd2_xlong4::get_submit_text(char *buffer, int size, int a, int b, int c, int d) const
{
	const int32_t v[4] = {a, b, c, d};
	return put(buffer, size, v);
}

/* cmd2_xCM */

cmd2_xCM::cmd2_xCM(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_CM, attr_, groups, mnemonic_, suffix_), target(0), targetdefault(0), userlevel(0), usermin(0), usermax(0),
	  userstep(0), userdefault(0), format("%s%d")
{
}

int cmd2_xCM::get_submit_text(char *buffer, int size, int t, int level) const
{
	// Target 1 is sent as the number 1 and its level is ignored; any other target is sent as the
	// level itself. Target 1 with level 80 sends 1, target 2 with level 80 sends 80.
	const int32_t v = t == 1 ? 1 : level;
	return put_values(buffer, size, &v, 1);
}

int cmd2_xCM::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, targetdefault, userdefault);
}

void cmd2_xCM::set_defaultvalue_to_allparameter()
{
	target = targetdefault;
	userlevel = userdefault;
}

void cmd2_xCM::support_target(int d, ...)
{
	targetdefault = d;
	targetlist.append(d);
	va_list args;
	va_start(args, d);
	for (int v = va_arg(args, int); v != 0; v = va_arg(args, int))
		targetlist.append(v);
	va_end(args);
	if (targetlist.count())
		set_supported();
}

// Stores the level range without marking the command supported; support_target does that.
void cmd2_xCM::support_userset_range(int min, int max, int step, int d)
{
	usermin = min;
	usermax = max;
	userstep = step;
	userdefault = d;
}

int cmd2_xCM::get_support_range_userset(int32_t &min, int32_t &max, int32_t &step, int32_t &d) const
{
	min = usermin;
	max = usermax;
	step = userstep;
	d = userdefault;
	return 1;
}

int cmd2_xCM::is_support_userset(int v) const
{
	// The empty list means that only the range and step are handed over for the check. It is
	// static, so it is built once.
	static const array_long none;
	return xcommand2_supports(usermin, usermax, userstep, none, v);
}

int cmd2_xCM::set_values(int t, int level)
{
	int ok = is_support_userset(level);
	if (is_support_target(t) && ok) {
		target = t;
		userlevel = level;
	}
	return ok;
}

// Compares the numbers that would be sent, not the stored pairs. With target 1 stored, a new level
// under target 1 gives 1 against 1 and needs no submit.
int cmd2_xCM::check_submit(int t, int level) const
{
	if (is_submit_forced())
		return 1;
	return (t == 1 ? 1 : level) != (target == 1 ? 1 : userlevel);
}

/* cmd2_xLD */

cmd2_xLD::cmd2_xLD(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_LD, attr_, groups, mnemonic_, suffix_), unittime(0), unitcount(0), unitmin(0), unitmax(0), unitstep(0),
	  unitdefault(0), direction(0), directiondefault(0), format("%s%d")
{
}

int cmd2_xLD::get_submit_text(char *buffer, int size, int count, int dir) const
{
	// Direction 1 is carried by the sign: a count of 5 is sent as -5, and as 5 for any other
	// direction.
	const int32_t v = dir == 1 ? -count : count;
	return put_values(buffer, size, &v, 1);
}

int cmd2_xLD::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, unitdefault, directiondefault);
}

void cmd2_xLD::set_defaultvalue_to_allparameter()
{
	unitcount = unitdefault;
	direction = directiondefault;
}

void cmd2_xLD::support_range_unitcount(int min, int max, int step)
{
	unitmin = min;
	unitmax = max;
	unitstep = step;
	set_supported();
}

void cmd2_xLD::support_range_unitcount(int min, int max, int step, int d)
{
	support_range_unitcount(min, max, step);
	unitdefault = d;
}

int cmd2_xLD::get_support_range_unitcount(int32_t &min, int32_t &max, int32_t &step, int32_t &d) const
{
	min = unitmin;
	max = unitmax;
	step = unitstep;
	d = unitdefault;
	return 1;
}

// Values other than 0 and 1 are ignored and the earlier default direction stays.
void cmd2_xLD::set_valuedefault_dir(int d)
{
	if (d == 0 || d == 1)
		directiondefault = d;
}

void cmd2_xLD::set_values(int count, int dir)
{
	unitcount = count;
	direction = dir;
}

int cmd2_xLD::is_support_unitcount(int n) const
{
	static const array_long none;
	return xcommand2_supports(unitmin, unitmax, unitstep, none, n);
}

// The direction is compared separately from the count, so reversing it is enough to need a submit.
int cmd2_xLD::check_submit(int count, int dir) const
{
	return is_submit_forced() || count != unitcount || dir != direction;
}
