/*
 * Commands of several values: three per-colour integers, two integers with
 * their own ranges, four and five integers, the area pairs "SDH" and "SDV",
 * and an integer with a real.
 */
#include "command.h"

#include <stdarg.h>
#include <string.h>

#include <string>

#include "commandtext.h"
#include "misctext.h"
#include "zeloapi4.h"

namespace {

/* The next value of a comma list: behind the next "," of p; null when there is none. */
const char *next_field(const char *p)
{
	p = p ? strchr(p, ',') : nullptr;
	return p ? p + 1 : nullptr;
}

/*
 * The value part of a reply, from p to the reply's end (n characters from
 * reply), as a text of its own: the fields are read within the reply.
 */
std::string value_text(const char *reply, int n, const char *p)
{
	// p must lie between reply and reply + n. The difference becomes the length, and a p behind
	// the end would make it negative and wrap to a huge size_t. The copy ends with its own null,
	// so the string scans of the field readers stop at the reply's end even when more bytes follow
	// in the buffer.
	return std::string(p, (size_t)(reply + n - p));
}

/*
 * The integer of one field: blanks, an optional "-" and digits. A field
 * without a number, or whose digits do not fit an int, is no value: 0, and
 * v stays as it was. Each multi-value reply reads its fields into a copy
 * of its values first, so that one bad field refuses the whole reply and
 * the command keeps what it held.
 */
int read_field(const char *p, int32_t &v)
{
	int x = 0;
	if (!reply_atoi(p, x))
		return 0;
	v = x;
	return 1;
}

/* The integer written before the first "," (at most 31 characters of it). */
int read_first_field(const char *p, int32_t &v)
{
	char text[32];
	int k = 0;
	// Index 31 is kept for the terminating null, so a field of 40 characters is cut to its first
	// 31 before it is parsed. An empty field gives an empty text, which read_field refuses.
	while (k < 31 && p[k] && p[k] != ',') {
		text[k] = p[k];
		++k;
	}
	text[k] = 0;
	return read_field(text, v);
}

/*
 * Up to count fields, the first at p and each further one behind the next
 * ","; fields the reply does not carry keep their values. 0 when a field
 * that is there holds no value.
 */
int read_fields(const char *p, int32_t *v, int count)
{
	// With count 4 the text "7,8" sets v[0] and v[1], then next_field gives null and the loop ends
	// with v[2] and v[3] untouched. Fields beyond count are not looked at, so a fifth number does
	// not make the reply fail. On a refusal the fields before the bad one are already written to
	// v.
	for (int i = 0; i < count && p; ++i, p = next_field(p)) {
		if (!read_field(p, v[i]))
			return 0;
	}
	return 1;
}

int max2(int a, int b)
{
	return a > b ? a : b;
}

} // namespace

cmd_rgblong::cmd_rgblong(uint32_t attribute, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_RGBLONG, attribute, mnemonic, suffix), m_values{0, 0, 0}, m_valuedefault(0), m_min(0),
	  m_max(0), m_step(0)
{
}

int cmd_rgblong::get_reply_text(char *buffer, int size) const
{
	// Replies and set commands share one text form here, so the held values go through the same
	// formatter as a value to be sent.
	return get_submit_text(buffer, size, m_values[0], m_values[1], m_values[2]);
}

int cmd_rgblong::get_defaultsetting_text(char *buffer, int size) const
{
	// The three colours have one default between them, which is why the same number is written
	// three times.
	return get_submit_text(buffer, size, m_valuedefault, m_valuedefault, m_valuedefault);
}

int cmd_rgblong::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	// Anything but 1 from check_reply goes back to the caller unchanged. Only after a 1 is n used
	// as the reply's end.
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, false);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	// Up to three numbers apart by "," or blanks; those missing stay.
	const std::string text = value_text(reply, n, p);
	// The copy starts from the held values, so a short reply changes just the leading ones. With
	// 10,20,30 held, the reply value "100 200" gives 100,200,30.
	int32_t values[3] = {m_values[0], m_values[1], m_values[2]};
	const char *q = text.c_str();
	for (int i = 0; i < 3; ++i) {
		q = passspc(q);
		// The end of the text is no error, at whatever index it comes: a value part of blanks
		// alone returns 1 and keeps all three values.
		if (!*q)
			break;
		int v = 0;
		if (!reply_atoi(q, v))
			return ZELOERR_WRONGHANDSHAKE;
		values[i] = v;
		// reply_atoi has moved q behind the digits. Blanks and then at most one "," are skipped,
		// so "1 , 2" reads as two numbers, while in "1,,2" the second "," stands where a number is
		// expected and the whole reply is refused.
		q = passspc(q);
		if (*q == ',')
			++q;
	}
	set_value(values[0], values[1], values[2]);
	return 1;
}

int cmd_rgblong::check_submit(int a, int b, int c)
{
	// A forced submit counts as a change even when the values are equal. Otherwise 1 means that at
	// least one of the three differs from what is held.
	if (is_submit_forced())
		return 1;
	return !is_same(a, b, c);
}

int cmd_rgblong::get_submit_text(char *buffer, int size, int a, int b, int c) const
{
	commandtext t(buffer, size);
	t.put("%s %d,%d,%d%s", m_mnemonic, a, b, c, m_suffix);
	return t.result();
}

int cmd_rgblong::get_value(int &a, int &b, int &c) const
{
	a = m_values[0];
	b = m_values[1];
	c = m_values[2];
	return 1;
}

int32_t cmd_rgblong::get_value(int i) const
{
	// An index outside 0 to 2 answers 0, which a caller can't tell from a held value of 0.
	return i >= 0 && i < 3 ? m_values[i] : 0;
}

void cmd_rgblong::set_value(int a, int b, int c)
{
	m_values[0] = a;
	m_values[1] = b;
	m_values[2] = c;
}

int cmd_rgblong::is_same(int a, int b, int c) const
{
	return m_values[0] == a && m_values[1] == b && m_values[2] == c;
}

int cmd_rgblong::get_maxvalue() const
{
	// The inner call settles the last two and the outer one adds the first: for 3,9,5 the inner
	// result is 9 and so is the whole.
	return max2(m_values[0], max2(m_values[1], m_values[2]));
}

void cmd_rgblong::set_valuedefault(int value)
{
	m_valuedefault = value;
	// The text bit records that a default has been given, since 0 is also what m_valuedefault
	// holds from the constructor.
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_rgblong::support_range(int min, int max, int step)
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	// The limits are stored as given. A step of 0 makes is_support ignore them and look in m_list
	// instead, so a range needs a nonzero step to take effect.
	m_min = min;
	m_max = max;
	m_step = step;
}

void cmd_rgblong::support_mode(int first, ...)
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	// A leading 0 means an empty list: the command is still marked readable and settable, but
	// nothing is appended and the variable arguments are not touched.
	if (first == 0)
		return;
	m_list.append(first);
	va_list args;
	va_start(args, first);
	// The list ends at the first 0, so each call must close with one, and 0 itself can't be given
	// as a supported value. Without the closing 0, va_arg would read past the arguments that were
	// passed.
	for (int v = va_arg(args, int); v != 0; v = va_arg(args, int))
		m_list.append(v);
	va_end(args);
}

int cmd_rgblong::is_support(int value) const
{
	// A nonzero step selects the range test and the list is then not consulted. With minimum 10,
	// maximum 50 and step 5, 25 passes because 15 % 5 is 0, and 27 fails. The subtraction is done
	// in 64 bits because value - m_min can leave the int range when the minimum is far below zero.
	if (m_step != 0)
		return m_min <= value && value <= m_max && ((int64_t)value - m_min) % m_step == 0;
	return m_list.contains(value);
}

cmd_long2::cmd_long2(uint32_t attribute, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_LONG2, attribute, mnemonic, suffix), m_format("%s %d,%d")
{
}

int cmd_long2::get_reply_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	// The format covers the mnemonic and the two numbers; the suffix is added as plain text
	// afterwards. A format given to set_fmtcmd must therefore not have a place for the suffix. The
	// values shown are the camera values, even while stack values are pending.
	t.putf(m_format, m_mnemonic, m_blocks[0].cameravalue, m_blocks[1].cameravalue);
	t.text(m_suffix);
	return t.result();
}

int cmd_long2::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_blocks[0].valuedefault, m_blocks[1].valuedefault);
}

int cmd_long2::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, true);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	const std::string text = value_text(reply, n, p);
	// The first number is required, so a needs no held value to start from, but the second may be
	// missing and then stays. With 3,7 held, "5" gives 5,7, and "5,x" is refused without changing
	// either.
	int32_t a = 0, b = m_blocks[1].cameravalue;
	const char *second = next_field(text.c_str());
	if (!read_first_field(text.c_str(), a) || (second && !read_field(second, b)))
		return ZELOERR_WRONGHANDSHAKE;
	// The fields are assigned directly and not through set_value, because set_value also removes
	// the pending mark. A reply that arrives while stack values are pending leaves them pending.
	m_blocks[0].cameravalue = a;
	m_blocks[1].cameravalue = b;
	return 1;
}

int cmd_long2::interpret_queryrange_response(const char *&)
{
	// No range is taken from a reply for this command, and the cursor is left where it was. The
	// blocks get their ranges from support_range, support_mode_param and support_modearray.
	return ZELOERR_UNREACH;
}

int cmd_long2::check_submit(int a, int b)
{
	if (is_submit_forced())
		return 1;
	// The comparison uses get_value and not the camera values directly, so while a submit is
	// pending the new pair is judged by what the blocks report for that state.
	return a != get_value(0) || b != get_value(1);
}

int cmd_long2::get_submit_text(char *buffer, int size, int a, int b) const
{
	commandtext t(buffer, size);
	t.putf(m_format, m_mnemonic, a, b);
	t.text(m_suffix);
	return t.result();
}

int32_t cmd_long2::get_value(int i) const
{
	if (i < 0 || i > 1)
		return 0;
	// The block itself picks the value from the two flags: whether a stacked value is pending, and
	// whether COMMAND_EXCHANGE_CLIP is set. get_cameravalue and get_stackvalue go round the clip
	// flag.
	return m_blocks[i].value(is_pending(), (m_exchange & COMMAND_EXCHANGE_CLIP) != 0);
}

int32_t cmd_long2::get_cameravalue(int i) const
{
	return i >= 0 && i <= 1 ? m_blocks[i].cameravalue : 0;
}

int32_t cmd_long2::get_stackvalue(int i) const
{
	if (i < 0 || i > 1)
		return 0;
	// Without a pending submit the stack value may be an old one, so the camera value stands in
	// for it.
	return is_pending() ? m_blocks[i].stackvalue : m_blocks[i].cameravalue;
}

int32_t cmd_long2::get_valuedefault(int i) const
{
	return i >= 0 && i <= 1 ? m_blocks[i].valuedefault : 0;
}

void cmd_long2::set_value(int a, int b)
{
	m_blocks[0].cameravalue = a;
	m_blocks[1].cameravalue = b;
	// A value set here replaces the pending pair: with the mark gone, get_stackvalue reads the
	// camera values again.
	remove_exchange(COMMAND_EXCHANGE_PENDING);
}

void cmd_long2::set_stackvalue(int a, int b)
{
	m_blocks[0].stackvalue = a;
	m_blocks[1].stackvalue = b;
	// The camera values stay as they were. The mark covers both blocks at once, so the two stack
	// values have to be stored as a pair.
	add_exchange(COMMAND_EXCHANGE_PENDING);
}

void cmd_long2::set_valuedefault(int a, int b)
{
	m_blocks[0].valuedefault = a;
	m_blocks[1].valuedefault = b;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_long2::support()
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

void cmd_long2::support_if_ranged()
{
	// One block with a range isn't enough: the command becomes readable and settable when the
	// second one is described too, in whichever order the calls come.
	if (m_blocks[0].ranged && m_blocks[1].ranged)
		support();
}

void cmd_long2::support_range(int i, int min, int max, int step, int valuedefault)
{
	if (i < 0 || i > 1)
		return;
	cmd_longblock &b = m_blocks[i];
	b.ranged = 1;
	b.min = min;
	b.max = max;
	b.step = step;
	b.valuedefault = valuedefault;
	// Equal limits with step 0 allow a single value, so the camera value is set to it at once. For
	// example, 5,5,0 makes the value 5 without a reply.
	if (min == max && step == 0)
		b.cameravalue = min;
	support_if_ranged();
}

void cmd_long2::support_mode_param(int i, int first, ...)
{
	if (i < 0 || i > 1)
		return;
	cmd_longblock &b = m_blocks[i];
	// The first value goes in with the flag 1 and the later ones with 0. It is inserted even when
	// it is 0, unlike in cmd_rgblong::support_mode, but after it a 0 ends the list and must be
	// there.
	b.insert(first, 1);
	va_list args;
	va_start(args, first);
	for (int v = va_arg(args, int); v != 0; v = va_arg(args, int))
		b.insert(v, 0);
	va_end(args);
	support_if_ranged();
}

void cmd_long2::support_modearray(int i, const array_long *values)
{
	if (i < 0 || i > 1)
		return;
	// A null array inserts nothing. The flag is 1 for element 0 alone, the same as for the first
	// argument of support_mode_param.
	if (values) {
		for (int k = 0; k < values->count(); ++k)
			m_blocks[i].insert((*values)[k], k == 0);
	}
	support_if_ranged();
}

void cmd_long2::reset_support()
{
	// The values, defaults and limits stay in the blocks, as do the command's support bits. With
	// ranged at 0, get_support_range and check_support_range answer 0 until the block is described
	// again.
	for (cmd_longblock &b : m_blocks) {
		b.list.clear();
		b.ranged = 0;
	}
}

int cmd_long2::get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const
{
	if (i < 0 || i > 1 || !m_blocks[i].ranged)
		return 0;
	min = m_blocks[i].min;
	max = m_blocks[i].max;
	step = m_blocks[i].step;
	return 1;
}

int cmd_long2::check_support_range(int i, int min, int max, int step) const
{
	if (i < 0 || i > 1)
		return 0;
	const cmd_longblock &b = m_blocks[i];
	return b.ranged && b.min == min && b.max == max && b.step == step;
}

const array_long *cmd_long2::get_support_array(int i) const
{
	// An empty list is reported as null, so a caller that gets a pointer has at least one element.
	// The array belongs to the block and changes with later support and reset calls.
	if (i < 0 || i > 1 || m_blocks[i].list.count() == 0)
		return nullptr;
	return &m_blocks[i].list;
}

int cmd_long2::is_support(int i, int value) const
{
	return i >= 0 && i <= 1 && m_blocks[i].is_support(value);
}

void cmd_long2::set_remainder(int i, int remainder, int modulus)
{
	if (i < 0 || i > 1)
		return;
	m_blocks[i].remainder = remainder;
	m_blocks[i].modulus = modulus;
}

void cmd_long2::set_fmtcmd(const char *format)
{
	// A null keeps the present format. A new one must take the mnemonic and two ints in that
	// order, because get_reply_text and get_submit_text pass exactly these.
	if (format)
		m_format = format;
}

cmd_long4::cmd_long4(uint32_t attribute, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_LONG4, attribute, mnemonic, suffix), m_blocks(), m_format("%s %d,%d,%d,%d%s"),
	  m_paramtype(0)
{
}

int cmd_long4::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_blocks[0].cameravalue, m_blocks[1].cameravalue,
			       m_blocks[2].cameravalue, m_blocks[3].cameravalue);
}

int cmd_long4::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_blocks[0].valuedefault, m_blocks[1].valuedefault,
			       m_blocks[2].valuedefault, m_blocks[3].valuedefault);
}

int cmd_long4::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, false);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	const std::string text = value_text(reply, n, p);
	int32_t v[4];
	// The held values are loaded first, so fields that the reply lacks are written back unchanged
	// by set_value. read_fields works on v, and a refused reply leaves the blocks alone.
	get_cameravalue(v[0], v[1], v[2], v[3]);
	if (!read_fields(text.c_str(), v, 4))
		return ZELOERR_WRONGHANDSHAKE;
	set_value(v[0], v[1], v[2], v[3]);
	return 1;
}

int cmd_long4::check_submit(int a, int b, int c, int d)
{
	if (is_submit_forced())
		return 1;
	return a != m_blocks[0].cameravalue || b != m_blocks[1].cameravalue || c != m_blocks[2].cameravalue ||
	       d != m_blocks[3].cameravalue;
}

int cmd_long4::get_submit_text(char *buffer, int size, int a, int b, int c, int d) const
{
	commandtext t(buffer, size);
	// Here the suffix is the last argument of the format itself, unlike in cmd_long2, so a format
	// given to set_parametertype needs a place for it or the suffix is not sent.
	t.putf(m_format, m_mnemonic, a, b, c, d, m_suffix);
	return t.result();
}

int32_t cmd_long4::get_value(int i) const
{
	// An index outside 0 to 3 answers -1, where cmd_rgblong and cmd_long2 answer 0. A held -1
	// looks the same to the caller.
	return i >= 0 && i < 4 ? m_blocks[i].cameravalue : -1;
}

int cmd_long4::get_value(int &a, int &b, int &c, int &d) const
{
	return get_cameravalue(a, b, c, d);
}

int cmd_long4::get_cameravalue(int &a, int &b, int &c, int &d) const
{
	a = m_blocks[0].cameravalue;
	b = m_blocks[1].cameravalue;
	c = m_blocks[2].cameravalue;
	d = m_blocks[3].cameravalue;
	return 1;
}

void cmd_long4::set_value(int i, int v)
{
	if (i >= 0 && i < 4)
		m_blocks[i].cameravalue = v;
}

void cmd_long4::set_value(int a, int b, int c, int d)
{
	m_blocks[0].cameravalue = a;
	m_blocks[1].cameravalue = b;
	m_blocks[2].cameravalue = c;
	m_blocks[3].cameravalue = d;
}

int32_t cmd_long4::get_valuedefault(int i) const
{
	return i >= 0 && i < 4 ? m_blocks[i].valuedefault : -1;
}

int cmd_long4::get_valuedefault(int &a, int &b, int &c, int &d) const
{
	a = m_blocks[0].valuedefault;
	b = m_blocks[1].valuedefault;
	c = m_blocks[2].valuedefault;
	d = m_blocks[3].valuedefault;
	return 1;
}

void cmd_long4::set_valuedefault(int i, int v)
{
	if (i >= 0 && i < 4)
		m_blocks[i].valuedefault = v;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_long4::set_valuedefault(int a, int b, int c, int d)
{
	m_blocks[0].valuedefault = a;
	m_blocks[1].valuedefault = b;
	m_blocks[2].valuedefault = c;
	m_blocks[3].valuedefault = d;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_long4::support_range(int i, int min, int max, int step, int valuedefault)
{
	if (i < 0 || i >= 4)
		return;
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	// The whole block is replaced, so the camera value is passed through to survive a new range.
	// The default comes in with the range here, without setting COMMAND_TEXT_DEFAULTSET.
	m_blocks[i] = block{m_blocks[i].cameravalue, valuedefault, min, max, step};
}

int cmd_long4::get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const
{
	if (i < 0 || i >= 4)
		return 0;
	min = m_blocks[i].min;
	max = m_blocks[i].max;
	step = m_blocks[i].step;
	return 1;
}

int cmd_long4::is_support(int i, int v) const
{
	// Both limits are included. The step is not tested, so a value between two steps passes.
	return i >= 0 && i < 4 && m_blocks[i].min <= v && v <= m_blocks[i].max;
}

int cmd_long4::is_support(int a, int b, int c, int d) const
{
	if (!is_support(0, a) || !is_support(1, b) || !is_support(2, c) || !is_support(3, d))
		return 0;
	// With maxima 1000 for the offset and 1920 for the size, offset 400 and size 1500 pass with
	// 1900, while 500 and 1500 make 2000 and fail although each is within its own limits. The sums
	// are 64 bits wide so that two large ints can't overflow.
	if (m_paramtype == 1) {
		// A rectangle: offset and size together stay within the larger maximum.
		if ((int64_t)a + c > max2(m_blocks[0].max, m_blocks[2].max))
			return 0;
		if ((int64_t)b + d > max2(m_blocks[1].max, m_blocks[3].max))
			return 0;
	}
	return 1;
}

void cmd_long4::set_parametertype(const char *format, int type)
{
	if (format)
		m_format = format;
	// The type is stored even when format is null, so the rectangle test can be switched without
	// changing the text. The value 1 turns it on in is_support; other values leave just the four
	// separate range tests.
	m_paramtype = type;
}

cmd_long5::cmd_long5(uint32_t attribute, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_LONG5, attribute, mnemonic, suffix), m_blocks()
{
}

int cmd_long5::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_blocks[0].cameravalue, m_blocks[1].cameravalue,
			       m_blocks[2].cameravalue, m_blocks[3].cameravalue, m_blocks[4].cameravalue);
}

int cmd_long5::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_blocks[0].valuedefault, m_blocks[1].valuedefault,
			       m_blocks[2].valuedefault, m_blocks[3].valuedefault, m_blocks[4].valuedefault);
}

int cmd_long5::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, false);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	const std::string text = value_text(reply, n, p);
	int32_t v[5];
	// As with four values, the held ones fill the places of fields that the reply lacks, and
	// nothing is stored until the fields present have been read.
	get_value(v[0], v[1], v[2], v[3], v[4]);
	if (!read_fields(text.c_str(), v, 5))
		return ZELOERR_WRONGHANDSHAKE;
	set_value(v[0], v[1], v[2], v[3], v[4]);
	return 1;
}

int cmd_long5::check_submit(int a, int b, int c, int d, int e)
{
	if (is_submit_forced())
		return 1;
	return a != m_blocks[0].cameravalue || b != m_blocks[1].cameravalue || c != m_blocks[2].cameravalue ||
	       d != m_blocks[3].cameravalue || e != m_blocks[4].cameravalue;
}

int cmd_long5::get_submit_text(char *buffer, int size, int a, int b, int c, int d, int e) const
{
	commandtext t(buffer, size);
	// The format is fixed for this command, so the order of the five numbers is always that of the
	// blocks.
	t.put("%s %d,%d,%d,%d,%d%s", m_mnemonic, a, b, c, d, e, m_suffix);
	return t.result();
}

int32_t cmd_long5::get_value(int i) const
{
	return i >= 0 && i < 5 ? m_blocks[i].cameravalue : -1;
}

int cmd_long5::get_value(int &a, int &b, int &c, int &d, int &e) const
{
	a = m_blocks[0].cameravalue;
	b = m_blocks[1].cameravalue;
	c = m_blocks[2].cameravalue;
	d = m_blocks[3].cameravalue;
	e = m_blocks[4].cameravalue;
	return 1;
}

void cmd_long5::set_value(int i, int v)
{
	if (i >= 0 && i < 5)
		m_blocks[i].cameravalue = v;
}

void cmd_long5::set_value(int a, int b, int c, int d, int e)
{
	m_blocks[0].cameravalue = a;
	m_blocks[1].cameravalue = b;
	m_blocks[2].cameravalue = c;
	m_blocks[3].cameravalue = d;
	m_blocks[4].cameravalue = e;
}

int32_t cmd_long5::get_valuedefault(int i) const
{
	return i >= 0 && i < 5 ? m_blocks[i].valuedefault : -1;
}

void cmd_long5::set_valuedefault(int i, int v)
{
	if (i >= 0 && i < 5)
		m_blocks[i].valuedefault = v;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_long5::support_range(int i, int min, int max, int step, int valuedefault)
{
	if (i < 0 || i >= 5)
		return;
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	// The new block keeps the camera value already read; limits, step and default are replaced
	// together.
	m_blocks[i] = block{m_blocks[i].cameravalue, valuedefault, min, max, step};
}

int cmd_long5::get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const
{
	if (i < 0 || i >= 5)
		return 0;
	min = m_blocks[i].min;
	max = m_blocks[i].max;
	step = m_blocks[i].step;
	return 1;
}

int cmd_long5::is_support(int i, int v) const
{
	return i >= 0 && i < 5 && m_blocks[i].min <= v && v <= m_blocks[i].max;
}

int cmd_long5::is_support(int a, int b, int c, int d, int e) const
{
	// The five values are judged one by one against their own limits; there is no test across them
	// as in the rectangle case of cmd_long4.
	return is_support(0, a) && is_support(1, b) && is_support(2, c) && is_support(3, d) && is_support(4, e);
}

cmd_SDHV::cmd_SDHV(uint32_t attribute, const char *mnemonic)
	: command(CMDTYPE_SDHV, attribute, mnemonic, ""), m_blocks()
{
}

int cmd_SDHV::get_reply_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	// The reply text carries four numbers in each case, while get_submit_text shortens equal sizes
	// to three.
	t.put("%s %d,%d,%d,%d%s", m_mnemonic, m_blocks[0].cameravalue, m_blocks[1].cameravalue,
	      m_blocks[2].cameravalue, m_blocks[3].cameravalue, m_suffix);
	return t.result();
}

int cmd_SDHV::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_blocks[0].valuedefault, m_blocks[1].valuedefault,
			       m_blocks[2].valuedefault, m_blocks[3].valuedefault);
}

int cmd_SDHV::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, false);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	const std::string text = value_text(reply, n, p);
	int32_t v[4];
	get_cameravalue(v[0], v[1], v[2], v[3]);
	// Three values: both sizes are the third.
	const char *q = text.c_str();
	// Two steps over "," bring q to the third field, or to null when there are fewer. A further
	// "," behind it tells that a fourth value is present.
	for (int i = 0; i < 2 && q; ++i)
		q = next_field(q);
	const bool four = q != nullptr && next_field(q) != nullptr;
	if (!read_fields(text.c_str(), v, 4))
		return ZELOERR_WRONGHANDSHAKE;
	// This has to follow read_fields, which leaves the old fourth value in place for a three-value
	// reply. "10,20,300" becomes 10,20,300,300, whatever the fourth was before.
	if (!four)
		v[3] = v[2];
	set_value(v[0], v[1], v[2], v[3]);
	return 1;
}

int cmd_SDHV::check_submit(int a, int b, int c, int d)
{
	if (is_submit_forced())
		return 1;
	return a != m_blocks[0].cameravalue || b != m_blocks[1].cameravalue || c != m_blocks[2].cameravalue ||
	       d != m_blocks[3].cameravalue;
}

int cmd_SDHV::get_submit_text(char *buffer, int size, int a, int b, int c, int d) const
{
	commandtext t(buffer, size);
	// Equal sizes are sent as one number, the short form that interpret_response expands again:
	// 10,20,300,300 goes out as "10,20,300".
	if (c == d)
		t.put("%s %d,%d,%d%s", m_mnemonic, a, b, c, m_suffix);
	else
		t.put("%s %d,%d,%d,%d%s", m_mnemonic, a, b, c, d, m_suffix);
	return t.result();
}

int32_t cmd_SDHV::get_value(int i) const
{
	return i >= 0 && i < 4 ? m_blocks[i].cameravalue : -1;
}

int cmd_SDHV::get_value(int &a, int &b, int &c, int &d) const
{
	get_cameravalue(a, b, c, d);
	// The result is the fourth value and not a success flag; get_cameravalue is the one that
	// returns 1.
	return d;
}

int cmd_SDHV::get_cameravalue(int &a, int &b, int &c, int &d) const
{
	a = m_blocks[0].cameravalue;
	b = m_blocks[1].cameravalue;
	c = m_blocks[2].cameravalue;
	d = m_blocks[3].cameravalue;
	return 1;
}

void cmd_SDHV::set_value(int i, int v)
{
	if (i >= 0 && i < 4)
		m_blocks[i].cameravalue = v;
}

void cmd_SDHV::set_value(int a, int b, int c, int d)
{
	m_blocks[0].cameravalue = a;
	m_blocks[1].cameravalue = b;
	m_blocks[2].cameravalue = c;
	m_blocks[3].cameravalue = d;
}

int32_t cmd_SDHV::get_valuedefault(int i) const
{
	return i >= 0 && i < 4 ? m_blocks[i].valuedefault : -1;
}

int cmd_SDHV::get_valuedefault(int &a, int &b, int &c, int &d) const
{
	a = m_blocks[0].valuedefault;
	b = m_blocks[1].valuedefault;
	c = m_blocks[2].valuedefault;
	d = m_blocks[3].valuedefault;
	return 1;
}

void cmd_SDHV::set_valuedefault(int i, int v)
{
	if (i >= 0 && i < 4)
		m_blocks[i].valuedefault = v;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_SDHV::set_valuedefault(int a, int b, int c, int d)
{
	m_blocks[0].valuedefault = a;
	m_blocks[1].valuedefault = b;
	m_blocks[2].valuedefault = c;
	m_blocks[3].valuedefault = d;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_SDHV::support_range(int i, int min, int max, int step, int valuedefault)
{
	if (i < 0 || i >= 4)
		return;
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	m_blocks[i] = block{m_blocks[i].cameravalue, min, max, step, valuedefault};
}

int cmd_SDHV::get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const
{
	if (i < 0 || i >= 4)
		return 0;
	min = m_blocks[i].min;
	max = m_blocks[i].max;
	step = m_blocks[i].step;
	return 1;
}

int cmd_SDHV::_is_support(int i, int v) const
{
	return i >= 0 && i < 4 && m_blocks[i].min <= v && v <= m_blocks[i].max;
}

int cmd_SDHV::is_support(int a, int b, int c, int d) const
{
	if (!_is_support(0, a) || !_is_support(1, b) || !_is_support(2, c) || !_is_support(3, d))
		return 0;
	// Offset and size together must stay within the maximum of the size. With a maximum of 4000,
	// offset 1000 allows a size up to 3000. The sums are 64 bits wide against overflow.
	return (int64_t)a + c <= m_blocks[2].max && (int64_t)b + d <= m_blocks[3].max;
}

cmd_long_real::cmd_long_real(uint32_t attribute, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_LONG_REAL, attribute, mnemonic, suffix), m_cameravalue(0), m_valuedefault(0), m_ranged(0),
	  m_min(0), m_max(0), m_step(0), m_cameravalue_real(0), m_valuedefault_real(0), m_ranged_real(0),
	  m_min_real(0), m_max_real(0), m_step_real(0), m_format("%s %d,%f")
{
}

int cmd_long_real::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_cameravalue, m_cameravalue_real);
}

int cmd_long_real::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_valuedefault, m_valuedefault_real);
}

int cmd_long_real::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, true);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	const std::string text = value_text(reply, n, p);
	int32_t v = 0;
	// The real starts from the held value because the second field may be missing, while the
	// integer must be there. Both are stored after both have been read, so a bad real also keeps
	// the old integer.
	double x = m_cameravalue_real;
	const char *second = next_field(text.c_str());
	if (!read_first_field(text.c_str(), v) || (second && !reply_atof(second, x)))
		return ZELOERR_WRONGHANDSHAKE;
	m_cameravalue = v;
	m_cameravalue_real = x;
	return 1;
}

int cmd_long_real::interpret_queryrange_response(const char *&)
{
	return ZELOERR_UNREACH;
}

int cmd_long_real::check_submit(int v, double x)
{
	if (is_submit_forced())
		return 1;
	// The real is compared exactly, so even a difference too small to show in the six decimals of
	// "%f" counts as a change.
	return v != m_cameravalue || !(x == m_cameravalue_real);
}

int cmd_long_real::get_submit_text(char *buffer, int size, int v, double x) const
{
	commandtext t(buffer, size);
	t.putf(m_format, m_mnemonic, v, x);
	t.text(m_suffix);
	return t.result();
}

void cmd_long_real::set_value(int v, double x)
{
	m_cameravalue = v;
	m_cameravalue_real = x;
}

void cmd_long_real::set_valuedefault(int v, double x)
{
	m_valuedefault = v;
	m_valuedefault_real = x;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_long_real::support()
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

void cmd_long_real::support_longrange(int min, int max, int step, int valuedefault)
{
	m_ranged = 1;
	m_min = min;
	m_max = max;
	m_step = step;
	m_valuedefault = valuedefault;
	// The command is marked as supported by whichever of the two range calls comes second, so
	// their order is free but both are needed.
	if (m_ranged_real)
		support();
}

void cmd_long_real::support_realrange(double min, double max, double step, double valuedefault)
{
	m_ranged_real = 1;
	m_min_real = min;
	m_max_real = max;
	m_step_real = step;
	m_valuedefault_real = valuedefault;
	if (m_ranged)
		support();
}

int cmd_long_real::get_support_longrange(int32_t &min, int32_t &max, int32_t &step) const
{
	if (!m_ranged)
		return 0;
	min = m_min;
	max = m_max;
	step = m_step;
	return 1;
}

int cmd_long_real::get_support_realrange(double &min, double &max, double &step) const
{
	if (!m_ranged_real)
		return 0;
	min = m_min_real;
	max = m_max_real;
	step = m_step_real;
	return 1;
}

int cmd_long_real::check_support_longrange(int min, int max, int step) const
{
	return m_ranged && m_min == min && m_max == max && m_step == step;
}

int cmd_long_real::check_support_realrange(double min, double max, double step) const
{
	return m_ranged_real && m_min_real == min && m_max_real == max && m_step_real == step;
}

int cmd_long_real::is_support_long(int v) const
{
	if (m_step != 0) {
		// The limits pass even when the maximum is off the step: with 0 to 10 and step 4, the
		// values 0, 4, 8 and 10 are accepted. The strict test below then leaves only inner values
		// for the remainder.
		if (v == m_min || v == m_max)
			return 1;
		if (v <= m_min || v >= m_max)
			return 0;
		return ((int64_t)v - m_min) % m_step == 0;
	}
	// With step 0 and no list, the minimum is the one value allowed; with a list, the list decides
	// and the limits are not used.
	if (m_list.count() == 0)
		return v == m_min;
	return m_list.contains(v);
}

int cmd_long_real::is_support_real(double x) const
{
	// Step 0 means a single fixed value. With another step, any value between the limits passes,
	// whether it lies on a step or not.
	if (m_step_real == 0)
		return x == m_min_real;
	return x == m_min_real || x == m_max_real || (m_min_real < x && x < m_max_real);
}

void cmd_long_real::set_fmtcmd(const char *format)
{
	if (format)
		m_format = format;
}
