/*
 * The gen-2 command base: the query rule, the NAK judgement, the send
 * decision's forced part, linked reply fields and the decimal text; the
 * no-value commands and their reply parsers ("?CAI", "QF", status,
 * temperatures).
 */
#include "xcommand2.h"

#include <math.h>
#include <string.h>

#include "vexortext.h"
#include "zeloapi4.h"

namespace {

// First character of a reply by which check_response recognises a refusal.
constexpr char NAK = 0x15;

} // namespace

// With a step, both ends count as supported even when max lies off the grid: min 10, max 25, step
// 10 accepts 10, 20 and 25. The difference is taken in 64 bits because v - min can overflow 32
// bits over a wide range.
int xcommand2_supports(int32_t min, int32_t max, int32_t step, const array_long &list, int32_t v)
{
	if (step != 0)
		return v == min || v == max || (v > min && v < max && ((int64_t)v - min) % step == 0);
	// Step 0 with an empty list describes a parameter fixed at min.
	if (list.count() == 0)
		return v == min;
	return list.contains(v);
}

// Writes sign and integer part, then peels off one digit at a time, so further digits are cut, not
// rounded: 5.25 with one digit gives "5.2".
int make_decimaltext(double value, int digits, char *buffer, int size)
{
	if (!buffer || size <= 0)
		return ZELOERR_INVALIDPARAM;
	buffer[0] = 0;
	// The integer part is written as an int: values it cannot carry have no text.
	if (!isfinite(value) || fabs(value) >= 2147483647.0)
		return ZELOERR_INVALIDPARAM;
	int n = 0;
	if (value < 0) {
		n = vexortext_format(buffer, size, "-");
		if (n < 0)
			return n;
		value = -value;
	}
	int whole = (int)value;
	n = vexortext_append(buffer, size, n, "%d.", whole);
	if (n < 0)
		return n;
	// The small offset offsets binary representation error. Without it 0.29 with two digits would
	// come out as "0.28", because the second step yields 8.999... instead of 9.
	double f = value - whole + 1e-10;
	for (int d = 0; d < digits && n < size - 1; d++) {
		f *= 10;
		int digit = (int)f;
		// The offset can lift a fraction such as 0.99999999995 above 1, which makes the digit 10;
		// the cap keeps the character a decimal digit.
		if (digit > 9)
			digit = 9;
		f -= digit;
		buffer[n++] = (char)('0' + digit);
	}
	buffer[n] = 0;
	while (n > 0 && buffer[n - 1] == '0')
		buffer[--n] = 0;
	// The zero stripping stops at the point, so "600.000" is "600." here and gets one zero back.
	// Without room for it and the terminator the text is refused.
	if (n > 0 && buffer[n - 1] == '.') {
		if (n >= size - 1) {
			buffer[0] = 0;
			return ZELOERR_INVALIDPARAM;
		}
		buffer[n++] = '0';
		buffer[n] = 0;
	}
	return n;
}

/* xcommand2 */

xcommand2::xcommand2(cmd2type type_, cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: flags(0), sendflags(0), initflags(0), type(type_), attr(attr_), mnemonic(mnemonic_ ? mnemonic_ : ""), suffix(suffix_ ? suffix_ : ""),
	  mnemonic_length((int32_t)strlen(mnemonic)), suffix_length((int32_t)strlen(suffix)), timeout(0), attempts(3), groups_value(groups),
	  groups_attr(groups), last_query_tick(0), query_cache_ms(0), linked(nullptr), linked_index(0)
{
}

xcommand2::~xcommand2() = default;

// Returns the previous timeout, so a caller can restore it later.
int xcommand2::set_timeout(int t)
{
	int old = timeout;
	timeout = t;
	return old;
}

int xcommand2::get_timeout() const
{
	return timeout;
}

int xcommand2::put_bare(char *buffer, int size) const
{
	return vexortext_format(buffer, size, "%s%s", mnemonic, suffix);
}

int xcommand2::put_indexed(char *buffer, int size, int index) const
{
	return vexortext_format(buffer, size, "%s%d%s", mnemonic, index, suffix);
}

// Separates the values with commas but puts none before the first: 3 and -1 become the mnemonic
// followed by "3,-1" and the suffix. Success is 1, not the length, unlike put_bare and
// put_indexed.
int xcommand2::put_values(char *buffer, int size, const int32_t *values, int n) const
{
	int used = vexortext_format(buffer, size, "%s", mnemonic);
	for (int i = 0; i < n && used >= 0; i++)
		used = vexortext_append(buffer, size, used, i ? ",%d" : "%d", values[i]);
	if (used >= 0)
		used = vexortext_append(buffer, size, used, "%s", suffix);
	if (used < 0) {
		// Empties the buffer so that a half-built command cannot be taken for a whole one.
		if (buffer && size > 0)
			buffer[0] = 0;
		return ZELOERR_INVALIDPARAM;
	}
	return 1;
}

int xcommand2::get_query_text(char *buffer, int size) const
{
	if (attr == CMD2ATTR_QUERY || type == CMD2TYPE_NOPARAM)
		return put_bare(buffer, size);
	return 0;
}

// Looks at the first character only; a null reply also yields 1.
int xcommand2::check_response(const char *reply) const
{
	return reply && reply[0] == NAK ? ZELOERR_WRONGHANDSHAKE : 1;
}

int xcommand2::interpret_response(const char *, int)
{
	return 1;
}

// The base reads no value and merely confirms the sender. The null test matters because linked is
// null until link_to is called.
int xcommand2::interpret_response(xcommand2 *from, const char *, int)
{
	return from && from == linked ? 1 : ZELOERR_UNREACH;
}

int xcommand2::is_submit_forced() const
{
	// The first test compares both access bits, so a command that is also readable is not forced
	// by it.
	return (flags & CMD2_SUPPORTED) == CMD2_WRITABLE || (flags & CMD2_VOLATILE) || (sendflags & (CMD2_RESENDONCE | CMD2_ALWAYSSEND));
}

// Skips index commas, then copies up to the next one: index 1 of "5,12,7" gives "12". An empty
// field still counts as present, and field stays untouched when false is returned.
bool xcommand2::linked_field(const char *reply, int length, int index, char field[16])
{
	int n = vexortext_length(reply, length);
	int at = 0;
	for (int i = 0; i < index; i++) {
		while (at < n && reply[at] != ',')
			at++;
		if (at >= n)
			return false;
		at++;
	}
	int end = at;
	while (end < n && reply[end] != ',')
		end++;
	vexortext_copy(field, 16, reply + at, end - at);
	return true;
}

/* cmd2_xnoparam */

cmd2_xnoparam::cmd2_xnoparam(cmd2attr attr_, int groups, int size, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_NOPARAM, attr_, groups, mnemonic_, suffix_), replybuffer(nullptr), secondbuffer(nullptr),
	  buffersize(size > 0 ? size : 0)
{
	// One character more than buffersize holds the terminator, and the zero fill makes get_text
	// return an empty string before the first reply.
	replybuffer = new char[buffersize + 1]();
	secondbuffer = new char[buffersize + 1]();
}

cmd2_xnoparam::~cmd2_xnoparam()
{
	delete[] replybuffer;
	delete[] secondbuffer;
}

int cmd2_xnoparam::get_query_text(char *buffer, int size) const
{
	return put_bare(buffer, size);
}

// Reports success as 1 rather than the length that put_bare returns.
int cmd2_xnoparam::get_submit_text(char *buffer, int size) const
{
	int n = put_bare(buffer, size);
	return n < 0 ? n : 1;
}

int cmd2_xnoparam::get_defaultsetting_text(char *, int) const
{
	return ZELOERR_UNREACH;
}

int cmd2_xnoparam::interpret_response(const char *reply, int length)
{
	vexortext_copy(replybuffer, buffersize + 1, reply, vexortext_length(reply, length));
	return 1;
}

void cmd2_xnoparam::set_text(const char *text)
{
	vexortext_copy(replybuffer, buffersize + 1, text, vexortext_length(text, -1));
}

/* cmd2_x14inq */

cmd2_x14inq::cmd2_x14inq(cmd2attr attr_, int groups, int size, const char *mnemonic_, const char *suffix_)
	: cmd2_xnoparam(attr_, groups, size, mnemonic_, suffix_)
{
}

int cmd2_x14inq::interpret_response(const char *reply, int length)
{
	int n = vexortext_length(reply, length);
	// For "?VER" the expected echo is "VER", 3 characters, and the text starts at index 4: "VER
	// 1.2" keeps "1.2". The separator itself is not checked.
	int echo = mnemonic_length > 0 ? mnemonic_length - 1 : 0;
	if (n < echo || memcmp(reply, mnemonic + (mnemonic_length > 0 ? 1 : 0), (size_t)echo) != 0)
		return ZELOERR_WRONGHANDSHAKE;
	// The text follows the echo and one separator; a reply that ends sooner carries none.
	int at = mnemonic_length;
	vexortext_copy(replybuffer, buffersize + 1, at < n ? reply + at : "", at < n ? n - at : 0);
	return 1;
}

/* cmd2_xQFn */

cmd2_xQFn::cmd2_xQFn(cmd2attr attr_, int groups, int size, const char *mnemonic_, const char *suffix_)
	: cmd2_xnoparam(attr_, groups, size, mnemonic_, suffix_), twostatus(0), modeflag(0), forward_status(0), backward_status(0)
{
}

// Both numbers are parsed into locals first, so a reply refused for its missing second status
// leaves the earlier statuses and text in place. Without twostatus the backward status becomes 0.
int cmd2_xQFn::interpret_response(const char *reply, int length)
{
	int n = vexortext_length(reply, length);
	int end = 0;
	int32_t forward = vexortext_decimal(reply, n, &end);
	int32_t backward = 0;
	if (twostatus) {
		if (end >= n || reply[end] != ',')
			return ZELOERR_WRONGHANDSHAKE;
		backward = vexortext_decimal(reply + end + 1, n - end - 1);
	}
	forward_status = forward;
	backward_status = backward;
	return cmd2_xnoparam::interpret_response(reply, length);
}

/* cmd2_xWF, cmd2_xSR */

cmd2_xWF::cmd2_xWF(cmd2attr attr_, int groups, int size, const char *mnemonic_, const char *suffix_)
	: cmd2_xnoparam(attr_, groups, size, mnemonic_, suffix_), status(0)
{
}

int cmd2_xWF::interpret_response(const char *reply, int length)
{
	status = vexortext_decimal(reply, vexortext_length(reply, length));
	return cmd2_xnoparam::interpret_response(reply, length);
}

cmd2_xSR::cmd2_xSR(cmd2attr attr_, int groups, int size, const char *mnemonic_, const char *suffix_)
	: cmd2_xWF(attr_, groups, size, mnemonic_, suffix_)
{
	// Replaces the 0 set by the cmd2_xWF constructor; get_status returns 2 until a reply is parsed
	// or status is set otherwise.
	status = 2;
}

/* cmd2_xMT */

cmd2_xMT::cmd2_xMT(cmd2attr attr_, int groups, int size, const char *mnemonic_, const char *suffix_)
	: cmd2_xnoparam(attr_, groups, size, mnemonic_, suffix_), readings{}
{
}

int cmd2_xMT::interpret_response(const char *reply, int length)
{
	int n = vexortext_length(reply, length);
	int at = 0;
	// Collects the readings locally, so a refused reply changes neither the stored readings nor
	// the text: "31,32,30," is accepted, "31,32,30" is not.
	int32_t v[3];
	for (int i = 0; i < 3; i++) {
		int end = 0, digits = 0;
		v[i] = vexortext_decimal(reply + at, n - at, &end, &digits);
		if (!digits)
			return ZELOERR_WRONGHANDSHAKE;
		at += end;
		// Every reading is closed by its comma, the last one too: a
		// reply cut after the third number may have lost its digits.
		if (at >= n || reply[at] != ',')
			return ZELOERR_WRONGHANDSHAKE;
		at++;
	}
	memcpy(readings, v, sizeof readings);
	return cmd2_xnoparam::interpret_response(reply, length);
}
