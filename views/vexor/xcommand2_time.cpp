/*
 * The real-valued gen-2 commands: times and rates with binning and special
 * ranges, the scan speed with its run/stop/reverse mode, and the LUT bounds
 * with gamma; their decimal texts.
 */
#include "xcommand2.h"

#include <math.h>
#include <stdarg.h>
#include <stdlib.h>

#include <initializer_list>

#include "vexortext.h"
#include "zeloapi4.h"

namespace {

// The upper limit is applied last, so it wins if a is above b. A NaN fails both comparisons and
// comes back unchanged.
double clamp(double x, double a, double b)
{
	if (x < a)
		x = a;
	if (x > b)
		x = b;
	return x;
}

} // namespace

/* cmd2_xtime */

cmd2_xtime::cmd2_xtime(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_TIME, attr_, groups, mnemonic_, suffix_), decimals(0), value(0), min(0), max(0), step(0), valuedefault(0),
	  format("%s%f")
{
}

// Leaves valuedefault as it is; the overload with a fourth argument sets it as well.
void cmd2_xtime::support_range(double min_, double max_, double step_)
{
	min = min_;
	max = max_;
	step = step_;
	set_supported();
}

void cmd2_xtime::support_range(double min_, double max_, double step_, double d)
{
	support_range(min_, max_, step_);
	valuedefault = d;
}

int cmd2_xtime::get_support_range(double &min_, double &max_, double &step_, double &d) const
{
	min_ = min;
	max_ = max;
	step_ = step;
	d = valuedefault;
	return 1;
}

int cmd2_xtime::get_submit_text(char *buffer, int size, double x) const
{
	int n;
	// Without a number of decimals the value goes out through %f, so 0.5 becomes 0.500000.
	// Otherwise make_timestring writes the number first, and its failure is reported as an invalid
	// parameter.
	if (decimals <= 0) {
		n = vexortext_format(buffer, size, "%s%f%s", mnemonic, x, suffix);
	} else {
		char number[64];
		if (make_timestring(x, number, sizeof number) < 0)
			return ZELOERR_INVALIDPARAM;
		n = vexortext_format(buffer, size, "%s%s%s", mnemonic, number, suffix);
	}
	// Callers get 1 for success instead of the text length; negative error codes pass through.
	return n < 0 ? n : 1;
}

int cmd2_xtime::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, valuedefault);
}

int cmd2_xtime::check_submit(double x) const
{
	// The doubles are compared exactly, so a difference in the last bit already counts as a
	// change.
	return is_submit_forced() || x != get_value();
}

// Takes this value out of the reply to another command. Only the linked command is accepted as the
// source; it reads the reply first, and its error is passed on before value is touched. Then the
// field at linked_index is taken from the same reply.
int cmd2_xtime::interpret_response(xcommand2 *from, const char *reply, int length)
{
	if (!from || from != linked)
		return ZELOERR_UNREACH;
	int r = from->interpret_response(reply, length);
	if (r < 0)
		return r;
	char field[16];
	if (!linked_field(reply, length, linked_index, field))
		return ZELOERR_WRONGHANDSHAKE;
	// strtod returns 0 for a field that does not begin with a number, and it expects the decimal
	// point of the current C locale.
	value = strtod(field, nullptr);
	return 1;
}

/* cmd2_xtime_bin */

cmd2_xtime_bin::cmd2_xtime_bin(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: cmd2_xtime(attr_, groups, mnemonic_, suffix_), perbinning(0), binindex(0), binmin{}, binmax{}
{
}

// Index 0, 1 and 2 are the slots that set_binning_value picks for its binnings, not the binning
// numbers themselves. Other indices are ignored.
void cmd2_xtime_bin::support_range_bin(int index, double min_, double max_)
{
	if (index < 0 || index > 2)
		return;
	binmin[index] = min_;
	binmax[index] = max_;
}

// The limits belong to the current binning while the step is shared. The default is pulled inside
// the limits: 0.01 with limits 0.02 to 10 is reported as 0.02.
int cmd2_xtime_bin::get_support_realrange(double &min_, double &max_, double &step_, double &d) const
{
	min_ = binmin[binindex];
	max_ = binmax[binindex];
	step_ = step;
	d = clamp(valuedefault, min_, max_);
	return 1;
}

void cmd2_xtime_bin::set_binning_value(int binning)
{
	// Binning 2 uses slot 1 and 4 uses slot 2; any other value falls back to slot 0, so the index
	// stays within the arrays. It must be set before the limits are read below.
	binindex = binning == 2 ? 1 : binning == 4 ? 2 : 0;
	// With perbinning the stored value itself is cut to the new limits and the old one is lost.
	// Without it value is kept and get_value limits it on each read: 0.01 reads as 0.02 under a
	// minimum of 0.02, and as 0.01 again once the binning allows it.
	if (perbinning) {
		double a, b, s, d;
		get_support_realrange(a, b, s, d);
		value = clamp(value, a, b);
	}
}

double cmd2_xtime_bin::get_value() const
{
	if (perbinning)
		return value;
	double a, b, s, d;
	get_support_realrange(a, b, s, d);
	return clamp(value, a, b);
}

// Also returns to binning slot 0, so the default is afterwards read with the limits of that slot.
void cmd2_xtime_bin::set_defaultvalue_to_allparameter()
{
	value = valuedefault;
	binindex = 0;
}

/* cmd2_xtime_sp1 */

cmd2_xtime_sp1::cmd2_xtime_sp1(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: cmd2_xtime_bin(attr_, groups, mnemonic_, suffix_), spmode(0), spmin(0), spmax(0)
{
}

// While spmode is on, its own limits replace those of the binning and binindex has no effect; step
// and default are treated as before.
int cmd2_xtime_sp1::get_support_realrange(double &min_, double &max_, double &step_, double &d) const
{
	if (!spmode)
		return cmd2_xtime_bin::get_support_realrange(min_, max_, step_, d);
	min_ = spmin;
	max_ = spmax;
	step_ = step;
	d = clamp(valuedefault, min_, max_);
	return 1;
}

// Only records the limits. They take effect while spmode is on, and value is not adjusted here.
void cmd2_xtime_sp1::support_range_sp1(double min_, double max_)
{
	spmin = min_;
	spmax = max_;
}

void cmd2_xtime_sp1::enable_spmode(int on)
{
	// Set before the limits are read, so value is cut to the range of the mode being entered, or
	// to that of the binning when the mode is switched off.
	spmode = on;
	if (perbinning) {
		double a, b, s, d;
		get_support_realrange(a, b, s, d);
		value = clamp(value, a, b);
	}
}

/* cmd2_xSS */

cmd2_xSS::cmd2_xSS(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_SS, attr_, groups, mnemonic_, suffix_), decimals(0), followbinning(0), rangemask(0), mode(0), modedefault(0),
	  speed(0), speedmin(0), speedmax(0), speedstep(0), speeddefault(0), format("%s%f")
{
}

void cmd2_xSS::complete()
{
	// Bit 0 is the mode list and bit 1 the speed range; both must be recorded, in either order.
	if (rangemask == 3)
		set_supported();
}

// The default is listed first, then the arguments up to a closing 0, which callers must pass or
// the loop runs past them.
void cmd2_xSS::support_range_mode(int d, ...)
{
	modedefault = d;
	modelist.append(d);
	va_list args;
	va_start(args, d);
	for (int v = va_arg(args, int); v != 0; v = va_arg(args, int))
		modelist.append(v);
	va_end(args);
	rangemask |= 1;
	complete();
}

void cmd2_xSS::support_range_speed(double min, double max, double step, double d)
{
	speedmin = min;
	speedmax = max;
	speedstep = step;
	speeddefault = d;
	rangemask |= 2;
	complete();
}

int cmd2_xSS::get_support_range_speed(double &min, double &max, double &step, double &d) const
{
	min = speedmin;
	max = speedmax;
	step = speedstep;
	d = speeddefault;
	return 1;
}

// The step is not enforced: with limits 1 to 2 and a step of 0.1, 1.05 passes. A zero step changes
// nothing about that.
int cmd2_xSS::is_support_speed(double x) const
{
	if (speedstep == 0 && x == speedmin)
		return 1;
	return x == speedmin || x == speedmax || (speedmin < x && x < speedmax);
}

// One signed number carries mode and speed: zero is mode 2, negative is mode 3 and positive is
// mode 1. Zero skips the speed test, so it passes even when the lowest speed is above 0; -5 needs
// mode 3 and a supported speed of 5.
int cmd2_xSS::is_support(double x) const
{
	if (x == 0)
		return is_support_mode(2);
	if (x < 0)
		return is_support_mode(3) && is_support_speed(-x);
	return is_support_mode(1) && is_support_speed(x);
}

// Folds mode and speed into the signed number that is_support takes apart: mode 3 with speed 5
// gives -5, and mode 2 gives 0 whatever the speed.
double cmd2_xSS::get_ss_value(int m, double s)
{
	if (m == 2)
		return 0;
	if (m == 3)
		return -s;
	return s;
}

int cmd2_xSS::get_submit_text(char *buffer, int size, int m, double s) const
{
	char number[64];
	if (make_timestring(get_ss_value(m, s), number, sizeof number) < 0)
		return ZELOERR_INVALIDPARAM;
	int n = vexortext_format(buffer, size, "%s%s%s", mnemonic, number, suffix);
	return n < 0 ? n : 1;
}

int cmd2_xSS::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, modedefault, speeddefault);
}

void cmd2_xSS::set_defaultvalue_to_allparameter()
{
	mode = modedefault;
	speed = speeddefault;
}

int cmd2_xSS::check_submit(int m, double s) const
{
	// The folded numbers are compared, so in mode 2 a new speed alone is no change: 5 and 8 both
	// give 0.
	return is_submit_forced() || get_ss_value(m, s) != get_ss_value(mode, speed);
}

/* cmd2_xLG */

cmd2_xLG::cmd2_xLG(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_LG, attr_, groups, mnemonic_, suffix_), rangemask(0), decimals(0), inputmin(0), inputmax(0), outputmin(0),
	  outputmax(0), lutmin(0), lutmax(0), lutstep(0), inputmin_default(0), inputmax_default(0), outputmin_default(0), outputmax_default(0),
	  gamma(0), gammamin(0), gammamax(0), gammastep(0), gammadefault(0)
{
}

// Sets no bit in rangemask. Bit 0 comes from set_valuedefault_lutparams, so the command needs that
// call as well before these limits are reported or used.
void cmd2_xLG::support_range_lut(int min, int max, int step)
{
	lutmin = min;
	lutmax = max;
	lutstep = step;
}

void cmd2_xLG::set_valuedefault_lutparams(int inmin, int inmax, int outmin, int outmax)
{
	inputmin_default = inmin;
	inputmax_default = inmax;
	outputmin_default = outmin;
	outputmax_default = outmax;
	rangemask |= 1;
	if (rangemask == 3)
		set_supported();
}

void cmd2_xLG::support_range_gamma(double min, double max, double step, double d)
{
	gammamin = min;
	gammamax = max;
	gammastep = step;
	gammadefault = d;
	// Digits of the step's fraction up to its first non-zero digit (0.01 and 0.05: 2, 0.1 and 0.25: 1).
	double fraction = fabs(step) - floor(fabs(step));
	// Counted afresh because the range may be recorded more than once. A whole-number step such as
	// 1 has no fraction and keeps 0.
	decimals = 0;
	if (fraction > 1e-12) {
		while (decimals < 15) {
			fraction *= 10;
			decimals++;
			// The small tolerance catches products that land just below 1 through binary rounding.
			// A step of 0.001 goes 0.01, 0.1, 1 and stops at 3 decimals; the loop ends at 15 at
			// the latest.
			if (fraction + 1e-9 >= 1)
				break;
		}
	}
	rangemask |= 2;
	if (rangemask == 3)
		set_supported();
}

int cmd2_xLG::get_support_range_lut(int32_t &min, int32_t &max, int32_t &step) const
{
	// Until the bit is set the outputs are left untouched, so callers must look at the result
	// before using them.
	if (!(rangemask & 1))
		return 0;
	min = lutmin;
	max = lutmax;
	step = lutstep;
	return 1;
}

int cmd2_xLG::get_support_range_gamma(double &min, double &max, double &step) const
{
	if (!(rangemask & 2))
		return 0;
	min = gammamin;
	max = gammamax;
	step = gammastep;
	return 1;
}

void cmd2_xLG::get_lut_values(int32_t &inmin, int32_t &inmax, int32_t &outmin, int32_t &outmax) const
{
	inmin = inputmin;
	inmax = inputmax;
	outmin = outputmin;
	outmax = outputmax;
}

void cmd2_xLG::set_values(int inmin, int inmax, int outmin, int outmax, double g)
{
	inputmin = inmin;
	inputmax = inmax;
	outputmin = outmin;
	outputmax = outmax;
	gamma = g;
}

// Nothing is accepted until both the LUT and the gamma part are recorded. Each bound must lie
// within the limits, and a pair may be equal but not reversed: 0,0 passes and 10,5 fails. lutstep
// is not tested.
int cmd2_xLG::is_support_lut(int inmin, int inmax, int outmin, int outmax) const
{
	if (rangemask != 3)
		return 0;
	for (int v : {inmin, inmax, outmin, outmax})
		if (v < lutmin || v > lutmax)
			return 0;
	return inmin <= inmax && outmin <= outmax;
}

int cmd2_xLG::is_support_gamma(double g) const
{
	// Only the limits count, not gammastep. A NaN fails the comparisons and is refused.
	return rangemask == 3 && gammamin <= g && g <= gammamax;
}

int cmd2_xLG::check_submit(int inmin, int inmax, int outmin, int outmax, double g) const
{
	return is_submit_forced() || inmin != inputmin || inmax != inputmax || outmin != outputmin || outmax != outputmax || g != gamma;
}

int cmd2_xLG::get_submit_text(char *buffer, int size, int inmin, int inmax, int outmin, int outmax, double g) const
{
	char number[32];
	if (make_timestring(g, number, sizeof number) < 0)
		return ZELOERR_INVALIDPARAM;
	int n = vexortext_format(buffer, size, "%s%d,%d,%d,%d,%s%s", mnemonic, inmin, inmax, outmin, outmax, number, suffix);
	return n < 0 ? n : 1;
}

int cmd2_xLG::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, inputmin_default, inputmax_default, outputmin_default, outputmax_default, gammadefault);
}

void cmd2_xLG::set_defaultvalue_to_allparameter()
{
	inputmin = inputmin_default;
	inputmax = inputmax_default;
	outputmin = outputmin_default;
	outputmax = outputmax_default;
	gamma = gammadefault;
}
