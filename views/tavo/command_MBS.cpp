/*
 * The multi-line pattern "MBS": the working and confirmed patterns, their
 * regions, the run-length code and its cut into set texts with offsets.
 */
#include "command.h"

#include <stdio.h>
#include <string.h>

#include "commandtext.h"
#include "zeloapi4.h"

namespace {

/* The longest piece of code one set text carries (prefix included). */
const int kTextLimit = 256;

bool is_patternletter(char c)
{
	return c == 'D' || c == 'R' || c == 'S';
}

} // namespace

cmd_MBS::cmd_MBS() : command(CMDTYPE_MBS, 0x30404, "MBS", ""), m_length(0), m_confirmed(nullptr), m_working(nullptr)
{
}

cmd_MBS::~cmd_MBS()
{
	delete[] m_confirmed;
	delete[] m_working;
}

int cmd_MBS::get_reply_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	return t.result();
}

int cmd_MBS::get_defaultsetting_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	t.put("%s 0,%dD%s", m_mnemonic, m_length, m_suffix);
	return t.result();
}

int cmd_MBS::interpret_response(const char *reply, int length)
{
	return command::interpret_response(reply, length);
}

int cmd_MBS::init_pattern(int length)
{
	if (length <= 0)
		return 0;
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	delete[] m_confirmed;
	delete[] m_working;
	m_length = length;
	m_confirmed = new char[(size_t)length];
	m_working = new char[(size_t)length];
	memset(m_confirmed, 'D', (size_t)length);
	memset(m_working, 'D', (size_t)length);
	return 1;
}

int cmd_MBS::set_region(int position, int count)
{
	// The region must lie inside the pattern, on lines that are free.
	if (!m_working || !is_support(position, count))
		return 0;
	for (int i = position; i < position + count; ++i) {
		if (m_working[i] != 'D')
			return 0;
	}
	memset(m_working + position, 'S', (size_t)count - 1);
	m_working[position + count - 1] = 'R';
	return 1;
}

int cmd_MBS::reset_pattern(int letter)
{
	if (!is_patternletter((char)letter))
		return 0;
	if (m_working)
		memset(m_working, letter, (size_t)m_length);
	return 1;
}

int cmd_MBS::reset_oldpattern()
{
	if (m_length > 0)
		memcpy(m_working, m_confirmed, (size_t)m_length);
	return 1;
}

int cmd_MBS::update_pattern()
{
	if (m_length > 0)
		memcpy(m_confirmed, m_working, (size_t)m_length);
	return 1;
}

void cmd_MBS::set_stackflag(int flag)
{
	if (flag & 1)
		add_exchange(COMMAND_EXCHANGE_PENDING);
	else
		remove_exchange(COMMAND_EXCHANGE_PENDING);
}

int cmd_MBS::get_regioncount() const
{
	int count = 0;
	for (int i = 0; i < m_length; ++i)
		count += m_confirmed[i] == 'R';
	return count;
}

int cmd_MBS::is_support(int position, int count) const
{
	return position >= 0 && position < m_length && count > 0 && count <= m_length &&
	       (int64_t)position + count <= m_length;
}

int cmd_MBS::make_pattern_str(char *text, int &capacity, int working) const
{
	const char *pattern = working ? m_working : m_confirmed;
	if (!text || capacity <= 0)
		return 0;
	int length = 0;
	char run[16];
	for (int i = 0; i < m_length;) {
		int j = i;
		while (j < m_length && pattern[j] == pattern[i])
			++j;
		int n = snprintf(run, sizeof run, "%d%c", j - i, pattern[i]);
		// The code and its terminator must fit.
		if (length + n + 1 > capacity)
			return 0;
		memcpy(text + length, run, (size_t)n);
		length += n;
		i = j;
	}
	text[length] = 0;
	capacity = length;
	return 1;
}

int cmd_MBS::interpret_pattern_length(const char *code, int n)
{
	if (!code)
		return 0;
	int64_t positions = 0;
	int64_t number = 0;
	for (int i = 0; i < n && code[i]; ++i) {
		char c = code[i];
		if (c >= '0' && c <= '9') {
			if (number < INT32_MAX)
				number = number * 10 + (c - '0');
		} else if (is_patternletter(c)) {
			positions += number > 0 ? number : 1;
			number = 0;
			if (positions > INT32_MAX)
				positions = INT32_MAX;
		}
	}
	return (int)positions;
}

int cmd_MBS::get_textcapacity() const
{
	// The longest prefix ("MBS " and an offset), a piece, the suffix and the terminator.
	return kTextLimit + m_suffixlen + 1;
}

int cmd_MBS::get_submit_text(char *buffer, int size, int number) const
{
	if (!m_working || number < 0)
		return 0;
	// Twice the pattern length holds every code ("1D1S..." at worst).
	int capacity = 2 * m_length + 1;
	char *code = new char[(size_t)capacity];
	if (!make_pattern_str(code, capacity, 1)) {
		delete[] code;
		return 0;
	}
	// Cut the code into texts of at most 256 characters. A piece ends
	// behind a letter: a run split between two texts would be read by the
	// camera as two runs at the wrong places.
	int result = 0;
	int texts = 0;
	int offset = 0;
	const char *rest = code;
	int restlength = capacity;
	for (;;) {
		char prefix[32];
		int p = snprintf(prefix, sizeof prefix, "%s %d,", m_mnemonic, offset);
		int piece = restlength;
		if (p + restlength > kTextLimit) {
			piece = kTextLimit - p - (p % 2);
			while (piece > 0 && !is_patternletter(rest[piece - 1]))
				--piece;
			if (piece <= 0)
				break; // cannot happen with runs of at most 11 characters
		}
		if (texts == number) {
			commandtext t(buffer, size);
			t.put("%s%.*s%s", prefix, piece, rest, m_suffix);
			result = t.ok() ? 1 : t.result();
		}
		++texts;
		offset += interpret_pattern_length(rest, piece);
		rest += piece;
		restlength -= piece;
		if (restlength <= 0)
			break;
	}
	delete[] code;
	if (result < 0)
		return result;
	return result ? texts : 0;
}
