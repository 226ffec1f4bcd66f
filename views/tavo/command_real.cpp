/*
 * Real commands: the value with its range, step and rounded default, set
 * and reply texts, value and range replies; and the per-channel real.
 */
#include "command.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "commandtext.h"
#include "misctext.h"
#include "zeloapi4.h"

namespace {

double round_default(double value, double step)
{
	// Rounds up to the next multiple of step: 7 with step 2 gives ceil(3.5) * 2 = 8. The 1e-10
	// keeps a quotient just above a whole number, such as 3.0000000000000004, from going up to 4.
	// A step of 0 or less leaves the value as it is.
	if (step > 0)
		value = ceil(value / step - 1e-10) * step;
	return value;
}

} // namespace

cmd_real::cmd_real(uint32_t attribute, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_REAL, attribute, mnemonic, suffix), m_value(0), m_valuedefault(0), m_min(0), m_max(0),
	  m_step(0)
{
}

int cmd_real::get_reply_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	t.put("%s %f%s", m_mnemonic, m_value, m_suffix);
	return t.result();
}

int cmd_real::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_valuedefault);
}

double cmd_real::read_value(const char *text) const
{
	double v = 0;
	const char *p = text;
	if (!_atof(p, v))
		v = 0;
	if ((m_textbits & COMMAND_TEXT_ROUNDSTEP) && m_step > 0) {
		// Half away from zero onto the step. The quotient stays a double:
		// a large value over a small step does not fit an integer.
		double h = 5 * m_step / 10;
		// With step 0.5, h is 0.25: 1.3 gives floor(3.1) * 0.5 = 1.5, and -1.25 gives -(floor(3.0)
		// * 0.5) = -1.5. The negative branch mirrors the positive one, since floor alone would
		// round halves upward.
		if (v >= 0)
			v = floor((h + v) / m_step) * m_step;
		else
			v = -(floor((h - v) / m_step) * m_step);
	}
	return v;
}

int cmd_real::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, false);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	// A number that overflows is no value: the old one stays.
	const char *q = p;
	double x = 0;
	if (_atof(q, x) && !isfinite(x))
		return ZELOERR_WRONGHANDSHAKE;
	m_value = read_value(p);
	return 1;
}

int cmd_real::interpret_queryrange_response(const char *&cursor)
{
	int r = command::interpret_queryrange_response(cursor);
	if (r != 1)
		return r;
	if (m_rangeform == 3) {
		// The array starts with the present range, so fields left out of the reply keep their
		// values. At least two fields must have been read.
		double v[4] = {m_min, m_max, m_step, m_valuedefault};
		if (omitted_csv2double(cursor, v, 4) < 2)
			return ZELOERR_WRONGHANDSHAKE;
		// A bound that overflows is no range.
		for (double x : v)
			if (!isfinite(x))
				return ZELOERR_WRONGHANDSHAKE;
		m_min = v[0];
		m_max = v[1];
		m_step = v[2];
		m_valuedefault = v[3];
		return 1;
	}
	// "a,b": the smaller is the minimum; a reply without both leaves the range.
	const char *p = cursor;
	double a = 0, b = 0;
	// A missing number or "," still returns 1, with the old range kept. For "10,-10" the result is
	// minimum -10 and maximum 10; the step is not changed by this form.
	if (!reply_atof(p, a) || *p != ',')
		return 1;
	++p;
	if (!reply_atof(p, b))
		return 1;
	m_min = a < b ? a : b;
	m_max = a < b ? b : a;
	return 1;
}

int cmd_real::check_submit(double value)
{
	if (is_submit_forced())
		return 1;
	return !(value == get_value());
}

int cmd_real::get_submit_text(char *buffer, int size, double value) const
{
	commandtext t(buffer, size);
	t.put("%s %f%s", m_mnemonic, value, m_suffix);
	return t.result();
}

double cmd_real::get_value() const
{
	return m_value;
}

void cmd_real::set_value(double value)
{
	m_value = value;
}

void cmd_real::set_valuedefault(double value)
{
	// The default is rounded with the step known at this moment, so support_range has to come
	// first. It does not round a default that is already stored.
	m_valuedefault = round_default(value, m_step);
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

double cmd_real::get_valuedefault() const
{
	return m_valuedefault;
}

void cmd_real::support()
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

void cmd_real::support_range(double min, double max, double step)
{
	support();
	m_min = min;
	m_max = max;
	m_step = step;
}

int cmd_real::get_support_range(double &min, double &max, double &step) const
{
	min = m_min;
	max = m_max;
	step = m_step;
	return 1;
}

int cmd_real::is_support(double value) const
{
	// The margin of 1e-10 on both sides admits values that miss a limit by floating-point error.
	// The step is not tested.
	return m_min <= value + 1e-10 && value - 1e-10 <= m_max;
}

void command_channels::make_suffix(int channel)
{
	// Channel 3 gives the base suffix followed by 3; channel 0, which addresses all channels,
	// gives an empty suffix. snprintf cuts the text to the size of the buffer.
	if (channel > 0)
		snprintf(suffix, sizeof suffix, "%s%d", basesuffix, channel);
	else
		suffix[0] = 0;
}

cmd_real_ch::cmd_real_ch(uint32_t attribute, const char *mnemonic, const char *suffix)
	: cmd_real(attribute, mnemonic, ""), m_table(nullptr)
{
	m_ch.basesuffix = suffix ? suffix : "";
	set_suffix_text(m_ch.suffix);
}

cmd_real_ch::~cmd_real_ch()
{
	delete[] m_table;
}

int cmd_real_ch::set_channel_count(int n)
{
	if (n <= 0)
		return 0;
	// The same count keeps the table and its contents. Another count starts with a new one, and
	// the old values and defaults are lost.
	if (n == m_ch.count)
		return 1;
	delete[] m_table;
	// One entry more than there are channels: index 0 is for the target "all channels", and 1 to n
	// are the channels.
	m_table = new entry[n + 1]();
	m_ch.count = n;
	if (m_ch.target > n) {
		m_ch.target = 0;
		m_ch.make_suffix(0);
		set_suffix_text(m_ch.suffix);
	}
	return 1;
}

int cmd_real_ch::set_target_channel(int channel) const
{
	if (channel < 0 || channel > m_ch.count)
		return 0;
	// This overload moves just the target and the suffix; m_value and m_valuedefault still hold
	// what they held for the earlier target.
	m_ch.target = channel;
	m_ch.make_suffix(channel);
	set_suffix_text(m_ch.suffix);
	return 1;
}

int cmd_real_ch::set_target_channel(int channel)
{
	// The cast selects the const overload; a plain call would call this method again without end.
	// The entry is then copied to m_value, so that cmd_real methods reading it directly, such as
	// get_reply_text, show the new channel.
	if (!static_cast<const cmd_real_ch *>(this)->set_target_channel(channel))
		return 0;
	if (m_table) {
		m_value = m_table[channel].value;
		m_valuedefault = m_table[channel].valuedefault;
	}
	return 1;
}

void cmd_real_ch::store_entries(double value)
{
	if (!m_table)
		return;
	if (m_ch.target > 0) {
		m_table[m_ch.target].value = value;
		return;
	}
	// Target 0 writes every channel and entry 0 as well, while a single channel leaves entry 0 as
	// it was.
	for (int i = 0; i <= m_ch.count; ++i)
		m_table[i].value = value;
}

double cmd_real_ch::get_value() const
{
	return m_table ? m_table[m_ch.target].value : m_value;
}

void cmd_real_ch::set_value(double value)
{
	m_value = value;
	store_entries(value);
}

void cmd_real_ch::set_valuedefault(double value)
{
	value = round_default(value, m_step);
	// A default of 0 with a positive step reaches this point as -0.0, because ceil(-1e-10) is
	// -0.0, and "%f" would print it with a minus sign.
	if (value == 0)
		value = 0; // a rounded -0.0 is kept as +0.0
	m_valuedefault = value;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
	if (!m_table)
		return;
	if (m_ch.target > 0) {
		m_table[m_ch.target].valuedefault = value;
		return;
	}
	for (int i = 0; i <= m_ch.count; ++i)
		m_table[i].valuedefault = value;
}

double cmd_real_ch::get_valuedefault() const
{
	return m_table ? m_table[m_ch.target].valuedefault : m_valuedefault;
}

int cmd_real_ch::is_same_default_allchannel() const
{
	if (m_ch.count < 1 || !m_table)
		return 1;
	// Each channel is compared with entry 0, the default last set for all. After 5 for target 0
	// and 7 for channel 2, the answer is 0.
	for (int i = 1; i <= m_ch.count; ++i) {
		if (m_table[i].valuedefault != m_table[0].valuedefault)
			return 0;
	}
	return 1;
}
