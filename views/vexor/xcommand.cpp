/*
 * The gen-1 command base: texts of the bare mnemonic, the NAK judgement and
 * the time-out word; the no-value commands that keep their reply, the
 * status command and the sensor-output-mode list.
 */
#include "xcommand.h"

#include <string.h>

#include "vexortext.h"
#include "zeloapi4.h"

// A step of 0 refuses every value, even min and max. Otherwise both ends are accepted although
// they may lie off the grid: 0 to 10 with step 3 takes 0, 3, 6, 9 and 10.
int xcommand_accepts(int32_t min, int32_t max, int32_t step, int32_t v)
{
	if (step == 0)
		return 0;
	if (v == min || v == max)
		return 1;
	// The subtraction is done in 64 bits because v - min can overflow 32 bits when min is strongly
	// negative.
	return v > min && v < max && ((int64_t)v - min) % step == 0;
}

int xcommand_accepts_multi(int32_t min, int32_t max, int32_t step, int32_t v)
{
	if (v == min || v == max)
		return 1;
	// The step is tested before the remainder, which would otherwise divide by zero. With step 0
	// the two ends remain valid: 5 to 5 accepts 5, where xcommand_accepts refuses it.
	return v > min && v < max && step > 0 && ((int64_t)v - min) % step == 0;
}

// The text pointers are kept, not copied, so the strings must outlive the object. A null becomes
// an empty string before strlen reads the member, which relies on the texts being declared ahead
// of their lengths.
xcommand::xcommand(cmdtype type_, int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: flags(0), flags2(0), type(type_), attr(attr_), mnemonic(mnemonic_ ? mnemonic_ : ""), suffix(suffix_ ? suffix_ : ""),
	  mnemonic_length((int32_t)strlen(mnemonic)), suffix_length((int32_t)strlen(suffix)), timeout(0), tries(3),
	  reserved{reserved_, reserved_}
{
}

xcommand::~xcommand() = default;

int xcommand::put_bare(char *buffer, int size) const
{
	return vexortext_format(buffer, size, "%s%s", mnemonic, suffix);
}

int xcommand::get_query_text(char *buffer, int size) const
{
	if (attr != XCMDATTR_INQUIRY)
		return 0;
	return put_bare(buffer, size);
}

int xcommand::check_response(const char *reply)
{
	// Only the first character is judged, and a null reply passes as accepted.
	if (reply && reply[0] == XCMD_NAK)
		return ZELOERR_WRONGHANDSHAKE;
	return 1;
}

// Hands back the previous value so that a caller can restore it after a temporary change.
int xcommand::set_timeout(int t)
{
	int old = timeout;
	timeout = t;
	return old;
}

int xcommand::get_timeout() const
{
	return timeout;
}

// The base accepts any reply unread; commands that take values from a reply override this.
int xcommand::interpret_response(const char *, int)
{
	return 1;
}

/* cmd_xnoparam */

cmd_xnoparam::cmd_xnoparam(int32_t attr_, int reserved_, int size, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XNOPARAM, attr_, reserved_, mnemonic_, suffix_), replybuffer(nullptr), buffersize(size > 0 ? size : 0)
{
	// Allocated in the body because replybuffer is declared before buffersize, so an initialiser
	// would read the size too early. The extra zeroed byte makes the text a valid empty string
	// even for size 0.
	replybuffer = new char[buffersize + 1]();
}

cmd_xnoparam::~cmd_xnoparam()
{
	delete[] replybuffer;
}

int cmd_xnoparam::get_reply_text(char *buffer, int size) const
{
	return put_bare(buffer, size);
}

// Unlike the base, this answers with a query text whatever the attribute is.
int cmd_xnoparam::get_query_text(char *buffer, int size) const
{
	return put_bare(buffer, size);
}

int cmd_xnoparam::get_submit_text(char *buffer, int size) const
{
	return put_bare(buffer, size);
}

void cmd_xnoparam::keep(const char *reply, int n)
{
	// With a buffersize of 8, a reply of 8 characters is kept and one of 9 leaves the earlier text
	// in place. set_text cuts instead.
	if (reply && n < buffersize + 1)
		vexortext_copy(replybuffer, buffersize + 1, reply, n);
}

int cmd_xnoparam::check_response(const char *reply)
{
	// Kept before it is judged, so a NAK reply that fits also replaces the stored text.
	keep(reply, vexortext_length(reply, -1));
	return xcommand::check_response(reply);
}

int cmd_xnoparam::interpret_response(const char *reply, int length)
{
	keep(reply, vexortext_length(reply, length));
	return 1;
}

void cmd_xnoparam::set_text(const char *text)
{
	vexortext_copy(replybuffer, buffersize + 1, text, vexortext_length(text, -1));
}

/* cmd_xSR */

cmd_xSR::cmd_xSR(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XSR, attr_, reserved_, mnemonic_, suffix_), status(-1), min(0), max(32), step(1)
{
	// The status command counts as present from construction. Its status starts at -1, outside the
	// range 0 to 32, until a valid reply arrives.
	flags = XCMD_SUPPORTED | XCMD_RANGED;
}

int cmd_xSR::get_reply_text(char *, int) const
{
	return 1;
}

int cmd_xSR::get_submit_text(char *buffer, int size, int) const
{
	return put_bare(buffer, size);
}

int cmd_xSR::interpret_response(const char *reply, int length)
{
	int n = vexortext_length(reply, length);
	int digits = 0;
	int32_t v = vexortext_decimal(reply, n, nullptr, &digits);
	// A reply that is no number (a NAK among them) is no status either.
	if (!digits || v < min || v > max)
		return ZELOERR_INVALIDPARAM;
	status = v;
	return 1;
}

/* cmd_xGM */

cmd_xGM::cmd_xGM(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XTP, attr_, reserved_, mnemonic_, suffix_), value(0), valuedefault(0)
{
}

int cmd_xGM::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, value);
}

// The value is not checked against the list here; is_support does that.
int cmd_xGM::get_submit_text(char *buffer, int size, int v) const
{
	return vexortext_format(buffer, size, "%s%d%s", mnemonic, v, suffix);
}

void cmd_xGM::support_range(const array_long &l)
{
	set_supported();
	list = l;
}

void cmd_xGM::support_range(const array_long &l, int d)
{
	// Records the list and the support bits first; the default is stored without a check against
	// the list, and the current value stays as it was.
	support_range(l);
	valuedefault = d;
}

/* cmd_xCM */

cmd_xCM::cmd_xCM(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XCM, attr_, reserved_, mnemonic_, suffix_), mode(1), value(0), modemin(0), modemax(3), modestep(1),
	  valuemin(0), valuemax(0), valuestep(0)
{
}

int cmd_xCM::get_reply_text(char *, int) const
{
	return 1;
}

int cmd_xCM::get_submit_text(char *buffer, int size, int m, int v) const
{
	// In mode 3 the level takes the place of the mode number: mnemonic "CM" with mode 1 gives
	// "CM1", with mode 3 and level 200 "CM200".
	return vexortext_format(buffer, size, "%s%d%s", mnemonic, m == 3 ? v : m, suffix);
}

void cmd_xCM::support_mode_range(int min, int max, int step)
{
	set_supported();
	modemin = min;
	modemax = max;
	modestep = step;
}

int cmd_xCM::get_support_mode_range(int32_t &min, int32_t &max, int32_t &step) const
{
	min = modemin;
	max = modemax;
	step = modestep;
	return 1;
}

int cmd_xCM::is_support_mode(int m) const
{
	// The constructor presets modes 0 to 3, so these are accepted even before a mode range is
	// recorded.
	return xcommand_accepts(modemin, modemax, modestep, m);
}

void cmd_xCM::support_value_range(int min, int max, int step)
{
	// Recording either range, of modes or of levels, marks the whole command as supported.
	set_supported();
	valuemin = min;
	valuemax = max;
	valuestep = step;
}

int cmd_xCM::get_support_value_range(int32_t &min, int32_t &max, int32_t &step) const
{
	min = valuemin;
	max = valuemax;
	step = valuestep;
	return 1;
}

int cmd_xCM::is_support_value(int v) const
{
	// The level step starts at 0, so no level is accepted until support_value_range has set a step
	// other than 0.
	return xcommand_accepts(valuemin, valuemax, valuestep, v);
}
