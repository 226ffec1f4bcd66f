/*
 * Command objects, read side: names and support bits, letters, integers with
 * their range rules, the multi-value commands, reals, times and texts.
 */
#include "command.h"

#include <string.h>

namespace {

void copy_text(char *to, size_t size, const char *from)
{
	if (!from)
		from = "";
	strncpy(to, from, size - 1);
	to[size - 1] = 0;
}

uint32_t letter_bit(char c)
{
	return 1u << ((unsigned char)c & 0x1f);
}

} // namespace

command::command(uint32_t attribute, const char *name, const char *suffix)
	: m_attribute(attribute), m_support(0)
{
	copy_text(m_name, sizeof m_name, name);
	copy_text(m_suffix, sizeof m_suffix, suffix);
}

command::~command() = default;

cmd_char::cmd_char(uint32_t attribute, const char *name, const char *suffix)
	: command(attribute, name, suffix), m_letters(0), m_cameravalue(0), m_stackvalue(0), m_stacked(0),
	  m_inhibited(0)
{
}

char cmd_char::get_value() const
{
	return m_stacked && !m_inhibited ? m_stackvalue : m_cameravalue;
}

int cmd_char::is_same(char c) const
{
	return get_value() == c;
}

int cmd_char::is_support(char c) const
{
	return (m_letters & letter_bit(c)) != 0;
}

void cmd_char::set_stackvalue(char c)
{
	m_stackvalue = c;
	m_stacked = 1;
}

void cmd_char::set_supportletters(const char *letters)
{
	m_letters = 0;
	for (; letters && *letters; ++letters)
		m_letters |= letter_bit(*letters);
	if (m_letters)
		add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

cmd_AMD::cmd_AMD() : cmd_char(0x10006, "AMD"), m_registered(0), m_idle(0)
{
}

int cmd_AMD::is_same(char c) const
{
	if (m_idle && m_registered)
		return m_registered == c;
	return cmd_char::is_same(c);
}

int32_t cmd_longvalue::value() const
{
	int64_t v = stacked ? stackvalue : cameravalue;
	if (ranged && min <= max) {
		if (v < min)
			v = min;
		if (v > max)
			v = max;
		if (step > 1) {
			int64_t off = v - min;
			v = min + (off + step - 1) / step * step;
			// Raising past the top lands on the last step inside the range.
			if (v > max)
				v = min + ((int64_t)max - min) / step * step;
		}
	}
	if (modulus > 0) {
		int64_t r = ((v % modulus) + modulus) % modulus;
		int64_t want = ((remainder % modulus) + modulus) % modulus;
		v += (want - r + modulus) % modulus;
	}
	if (v > INT32_MAX)
		v = INT32_MAX;
	if (v < INT32_MIN)
		v = INT32_MIN;
	return (int32_t)v;
}

cmd_long::cmd_long(uint32_t attribute, const char *name, const char *suffix) : command(attribute, name, suffix)
{
}

int cmd_long::get_support_range(int32_t &min, int32_t &max, int32_t &step) const
{
	if (!m_value.ranged)
		return 0;
	min = m_value.min;
	max = m_value.max;
	step = m_value.step;
	return 1;
}

void cmd_long::set_stackvalue(int32_t v)
{
	m_value.stackvalue = v;
	m_value.stacked = 1;
}

void cmd_long::set_support_range(int32_t min, int32_t max, int32_t step)
{
	m_value.min = min;
	m_value.max = max;
	m_value.step = step;
	m_value.ranged = 1;
	add_support(COMMAND_SUPPORT_SETTABLE);
}

void cmd_long::set_modulus(int32_t modulus, int32_t remainder)
{
	m_value.modulus = modulus;
	m_value.remainder = remainder;
}

cmd_ADS::cmd_ADS() : cmd_long(0x2022000, "ADS")
{
}

cmd_long2::cmd_long2(uint32_t attribute, const char *name, const char *suffix) : command(attribute, name, suffix)
{
}

int32_t cmd_long2::get_value(int i) const
{
	if (i < 0 || i > 1)
		return 0;
	return m_values[i].value();
}

int cmd_long2::get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const
{
	if (i < 0 || i > 1 || !m_values[i].ranged)
		return 0;
	min = m_values[i].min;
	max = m_values[i].max;
	step = m_values[i].step;
	return 1;
}

void cmd_long2::set_cameravalue(int i, int32_t v)
{
	if (i >= 0 && i <= 1)
		m_values[i].cameravalue = v;
}

void cmd_long2::set_support_range(int i, int32_t min, int32_t max, int32_t step)
{
	if (i < 0 || i > 1)
		return;
	m_values[i].min = min;
	m_values[i].max = max;
	m_values[i].step = step;
	m_values[i].ranged = 1;
	add_support(COMMAND_SUPPORT_SETTABLE);
}

cmd_rgblong::cmd_rgblong(uint32_t attribute, const char *name, const char *suffix)
	: command(attribute, name, suffix), m_values{0, 0, 0}
{
}

int32_t cmd_rgblong::get_value(int i) const
{
	return i >= 0 && i < 3 ? m_values[i] : 0;
}

void cmd_rgblong::set_cameravalue(int i, int32_t v)
{
	if (i >= 0 && i < 3)
		m_values[i] = v;
}

cmd_SDHV::cmd_SDHV(uint32_t attribute, const char *name) : command(attribute, name), m_values{0, 0, 0, 0}
{
}

int32_t cmd_SDHV::get_value(int i) const
{
	return i >= 0 && i < 4 ? m_values[i] : 0;
}

void cmd_SDHV::get_value(int32_t &a, int32_t &b, int32_t &c, int32_t &d) const
{
	a = m_values[0];
	b = m_values[1];
	c = m_values[2];
	d = m_values[3];
}

void cmd_SDHV::set_cameravalue(int i, int32_t v)
{
	if (i >= 0 && i < 4)
		m_values[i] = v;
}

cmd_SAR::cmd_SAR() : command(0x30404, "SAR"), m_camera{0, 0, 640, 480, 1}, m_stack{0, 0, 0, 0, 0}, m_stacked(0)
{
}

bool cmd_SAR::get_value(int32_t &x, int32_t &y, int32_t &width, int32_t &height, int32_t &binning) const
{
	const int32_t *v = m_stacked ? m_stack : m_camera;
	x = v[0];
	y = v[1];
	width = v[2];
	height = v[3];
	binning = v[4];
	return true;
}

void cmd_SAR::set_cameravalue(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning)
{
	m_camera[0] = x;
	m_camera[1] = y;
	m_camera[2] = width;
	m_camera[3] = height;
	m_camera[4] = binning;
}

void cmd_SAR::set_stackvalue(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning)
{
	m_stack[0] = x;
	m_stack[1] = y;
	m_stack[2] = width;
	m_stack[3] = height;
	m_stack[4] = binning;
	m_stacked = 1;
}

cmd_real::cmd_real(uint32_t attribute, const char *name, const char *suffix)
	: command(attribute, name, suffix), m_cameravalue(0), m_stackvalue(0), m_valuedefault(0), m_min(0), m_max(0),
	  m_step(0), m_stacked(0), m_ranged(0)
{
}

int cmd_real::get_support_range(double &min, double &max, double &step) const
{
	if (!m_ranged)
		return 0;
	min = m_min;
	max = m_max;
	step = m_step;
	return 1;
}

void cmd_real::set_stackvalue(double v)
{
	m_stackvalue = v;
	m_stacked = 1;
}

void cmd_real::set_support_range(double min, double max, double step)
{
	m_min = min;
	m_max = max;
	m_step = step;
	m_ranged = 1;
	add_support(COMMAND_SUPPORT_SETTABLE);
}

cmd_time::cmd_time(uint32_t attribute, const char *name, const char *suffix)
	: cmd_real(attribute, name, suffix), m_keepdefault(0), m_digits(0)
{
}

cmd_real_ch::cmd_real_ch(uint32_t attribute, const char *name, const char *suffix)
	: command(attribute, name, suffix), m_target(1)
{
}

void cmd_real_ch::set_target_channel(int channel) const
{
	if (channel == 1 || channel == 2)
		m_target = channel;
}

const cmd_real_ch::chvalue &cmd_real_ch::current() const
{
	return m_channels[m_target == 2 ? 1 : 0];
}

double cmd_real_ch::get_value() const
{
	return current().value;
}

double cmd_real_ch::get_valuedefault() const
{
	return current().valuedefault;
}

int cmd_real_ch::get_support_range(double &min, double &max, double &step) const
{
	const chvalue &c = current();
	if (!c.ranged)
		return 0;
	min = c.min;
	max = c.max;
	step = c.step;
	return 1;
}

void cmd_real_ch::set_cameravalue(int channel, double v)
{
	if (channel == 1 || channel == 2)
		m_channels[channel - 1].value = v;
}

void cmd_real_ch::set_valuedefault(int channel, double v)
{
	if (channel == 1 || channel == 2)
		m_channels[channel - 1].valuedefault = v;
}

void cmd_real_ch::set_support_range(int channel, double min, double max, double step)
{
	if (channel != 1 && channel != 2)
		return;
	chvalue &c = m_channels[channel - 1];
	c.min = min;
	c.max = max;
	c.step = step;
	c.ranged = 1;
	add_support(COMMAND_SUPPORT_SETTABLE);
}

cmd_text::cmd_text(uint32_t attribute, const char *name, const char *suffix, int textsize)
	: command(attribute, name, suffix), m_text{0}, m_textsize(textsize)
{
	if (m_textsize <= 0 || m_textsize >= (int)sizeof m_text)
		m_textsize = (int)sizeof m_text - 1;
}

void cmd_text::set_text(const char *text)
{
	copy_text(m_text, (size_t)m_textsize + 1, text);
}
