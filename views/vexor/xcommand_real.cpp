/*
 * The real-valued gen-1 commands: values rounded as the camera reads them,
 * ranges whose sign carries a mode, and the exposure, line-rate and
 * line-speed texts that send the mode in the sign of the value.
 */
#include "xcommand.h"

#include <math.h>

#include "vexortext.h"

/* xcommand_real */

xcommand_real::xcommand_real(cmdtype type_, int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_, int decimals_)
	: xcommand(type_, attr_, reserved_, mnemonic_, suffix_), decimals(decimals_), value(0), valuedefault(0), min(0), max(0), step(0)
{
}

// Both setters return the rounded number they store, so a caller sees at once what the member
// holds rather than what it asked for.
double xcommand_real::set_value(double x)
{
	value = vexortext_round(x, decimals);
	return value;
}

double xcommand_real::set_defaultvalue(double x)
{
	valuedefault = vexortext_round(x, decimals);
	return valuedefault;
}

// Two non-negative ends are stored as given. Two negative ends are mirrored and put in order
// again, so -100 to -5 becomes 5 to 100, and the step keeps the sign it came with. A pair of mixed
// sign, such as -5 to 10, matches neither branch and leaves the earlier range and step in place.
void xcommand_real::signed_range(double min_, double max_, double step_)
{
	if (min_ >= 0 && max_ >= 0) {
		min = min_;
		max = max_;
		step = fabs(step_);
	} else if (min_ < 0 && max_ < 0) {
		min = fmin(-min_, -max_);
		max = fmax(-min_, -max_);
		step = step_;
	}
}

void xcommand_real::support_range(double min_, double max_, double step_)
{
	set_supported();
	signed_range(min_, max_, step_);
}

void xcommand_real::support_range(double min_, double max_, double step_, double d)
{
	// The sign rule also where a class stores its three-value range as given.
	set_supported();
	signed_range(min_, max_, step_);
	valuedefault = d;
}

int xcommand_real::get_support_range(double &min_, double &max_, double &step_) const
{
	min_ = min;
	max_ = max;
	step_ = step;
	return 1;
}

// Both ends belong to the range and the step is not consulted. Until a range is recorded both ends
// are 0, so only 0 passes.
int xcommand_real::is_support(double x) const
{
	return min <= x && x <= max;
}

/* cmd_xreal_1, cmd_xreal_3 */

cmd_xreal_1::cmd_xreal_1(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand_real(CMDTYPE_XREAL_1, attr_, reserved_, mnemonic_, suffix_, 1)
{
}

int cmd_xreal_1::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, value);
}

int cmd_xreal_1::get_submit_text(char *buffer, int size, double x) const
{
	return vexortext_format(buffer, size, "%s%.1f%s", mnemonic, x, suffix);
}

// Bypasses signed_range, so a range of mixed sign such as -5 to 10 is kept here with its negative
// end.
void cmd_xreal_1::support_range(double min_, double max_, double step_)
{
	set_supported();
	min = min_;
	max = max_;
	step = step_;
}

cmd_xreal_3::cmd_xreal_3(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand_real(CMDTYPE_XREAL_3, attr_, reserved_, mnemonic_, suffix_, 3)
{
}

int cmd_xreal_3::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, value);
}

int cmd_xreal_3::get_submit_text(char *buffer, int size, double x) const
{
	return vexortext_format(buffer, size, "%s%.3f%s", mnemonic, x, suffix);
}

/* cmd_xSS */

namespace {

/* The signed value of a mode for SS and ET: mode 1 negative, mode 2 zero. */
double signed_by_mode(int mode, double x)
{
	// The magnitude is taken first, so the sign passed in has no effect: mode 1 turns both 5 and
	// -5 into -5. A mode other than 1 and 2 sends the positive magnitude.
	if (mode == 1)
		return -fabs(x);
	if (mode == 2)
		return 0.0;
	return fabs(x);
}

} // namespace

cmd_xSS::cmd_xSS(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand_real(CMDTYPE_XSS, attr_, reserved_, mnemonic_, suffix_, 3), mode(0)
{
}

int cmd_xSS::get_reply_text(char *buffer, int size) const
{
	return vexortext_format(buffer, size, "%s%.3f%s", mnemonic, value, suffix);
}

// The mode is the argument m, not the stored member, so a text can be built for a setting that has
// not been taken over yet.
int cmd_xSS::get_submit_text(char *buffer, int size, int m, double x) const
{
	return vexortext_format(buffer, size, "%s%.3f%s", mnemonic, signed_by_mode(m, x), suffix);
}

// The range is widened by one step on each side with the new ends excluded. With min 1, max 10 and
// step 0.5, 0.6 and 10.4 pass while 0.5 and 10.5 do not.
int cmd_xSS::is_support(double x) const
{
	return min - step < x && x < max + step;
}

/* cmd_xET */

cmd_xET::cmd_xET(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: cmd_xSS(attr_, reserved_, mnemonic_, suffix_), range_binning(0)
{
	// The cmd_xSS constructor has already stored its own type, so it is replaced here, after the
	// base is built.
	type = CMDTYPE_XET;
}

int cmd_xET::get_reply_text(char *buffer, int size) const
{
	return vexortext_format(buffer, size, "%s%.3f%s", mnemonic, value, suffix);
}

// Takes seconds and writes milliseconds: 0.0025 in mode 0 gives 2.500 between mnemonic and suffix.
int cmd_xET::get_submit_text(char *buffer, int size, int m, double seconds) const
{
	return vexortext_format(buffer, size, "%s%.3f%s", mnemonic, signed_by_mode(m, seconds * 1000.0), suffix);
}

double cmd_xET::set_value(double seconds)
{
	// Kept at the camera's resolution: milliseconds with three decimals.
	value = vexortext_round(seconds * 1000.0, 3) / 1000.0;
	return value;
}

double cmd_xET::set_defaultvalue(double seconds)
{
	valuedefault = vexortext_round(seconds * 1000.0, 3) / 1000.0;
	return valuedefault;
}

// Clamps a copy, so the stored value survives and shows again if a later range admits it. The
// upper limit is applied last and wins should the limits cross.
double cmd_xET::get_value() const
{
	double v = value;
	if (v < min)
		v = min;
	if (v > max)
		v = max;
	return v;
}

/* cmd_xLS */

cmd_xLS::cmd_xLS(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand_real(CMDTYPE_XLS, attr_, reserved_, mnemonic_, suffix_, 3), mode(0), modemin(0), modemax(2), modestep(1)
{
	value = 10.0;
}

// Leaves the buffer untouched; the 1 is not a text length.
int cmd_xLS::get_reply_text(char *, int) const
{
	return 1;
}

int cmd_xLS::get_submit_text(char *buffer, int size, int m, double x) const
{
	// Here every mode other than 0 and 1 sends zero, whereas signed_by_mode sends the magnitude
	// for a mode it does not know.
	double v = m == 0 ? fabs(x) : m == 1 ? -fabs(x) : 0.0;
	return vexortext_format(buffer, size, "%s%.3f%s", mnemonic, v, suffix);
}

// Stored without rounding, unlike the base class; the three decimals appear only when a text is
// formatted.
double cmd_xLS::set_value(double x)
{
	value = x;
	return value;
}

double cmd_xLS::set_defaultvalue(double x)
{
	valuedefault = x;
	return valuedefault;
}

void cmd_xLS::support_range(double min_, double max_, double step_)
{
	set_supported();
	// The range is replaced only when neither end is zero.
	if (fabs(min_) > 0 && fabs(max_) > 0) {
		min = fabs(min_);
		max = fabs(max_);
		step = fabs(step_);
	}
}

void cmd_xLS::support_range(double min_, double max_, double step_, double d)
{
	set_supported();
	// The step is made positive first because signed_range keeps its sign for negative ends, and
	// is_support needs a positive step to widen the range.
	signed_range(min_, max_, fabs(step_));
	valuedefault = d;
}

// Works on the magnitude, so both signs pass alike. Values under one step also pass, which lets
// zero through with a positive step. With min 5, max 100 and step 0.5, 0.4 and 4.6 are accepted
// and 3 is refused.
int cmd_xLS::is_support(double x) const
{
	double a = fabs(x);
	return (min - step < a && a < max + step) || a < step;
}
