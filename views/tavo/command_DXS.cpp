/*
 * The pixel-block mask "DXS": the stored mask, the code of toggles that
 * turns it into a wanted mask, and the decoder that applies an accepted
 * code so that the stored mask follows the camera.
 *
 * The code is written four cells (a nibble) at a time, the first cell in
 * the most significant bit, in the 64 symbols 0-9, A-Z, a-z, "." and "_".
 */
#include "command.h"

#include <string.h>

#include "commandtext.h"
#include "zeloapi4.h"

namespace {

const char kSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._";

int symbol_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'Z')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'z')
		return c - 'a' + 36;
	if (c == '.')
		return 62;
	if (c == '_')
		return 63;
	return -1;
}

/* Cells skipped or toggled by the escape symbols (31, 47). */
const int kEscapeCells = 4352;

/* Collects symbols into a bounded buffer. */
struct symbolout
{
	char *out;
	int size;
	int length;
	bool ok;

	void put(int value)
	{
		if (length + 1 >= size) {
			ok = false;
			return;
		}
		out[length++] = kSymbols[value];
		out[length] = 0;
	}

	/* A run of nibbles that all skip (toggle false) or all toggle. */
	void run(bool toggle, int nibbles, bool escape)
	{
		int g = nibbles / 16;
		while (g > 1) {
			if (escape) {
				int e = g < 65 ? g : 65;
				put(toggle ? 47 : 31);
				put(e - 2);
				nibbles -= 16 * e;
			} else {
				int j = g < 8 ? g : 8;
				put(toggle ? 45 + 2 * j : 44 + 2 * j);
				nibbles -= 16 * j;
			}
			g = nibbles / 16;
		}
		while (nibbles > 1) {
			int k = nibbles < 16 ? nibbles : 16;
			put(toggle ? 30 + k : 14 + k);
			nibbles -= k;
		}
		if (nibbles == 1)
			put(toggle ? 15 : 0);
	}
};

} // namespace

cmd_DXS::cmd_DXS()
	: command(CMDTYPE_DXS, 0x1000, "DXS", ""), m_format("%s %s"), m_length(0), m_step(0), m_rows(0), m_escape(0),
	  m_cells(0), m_mask(nullptr)
{
}

cmd_DXS::~cmd_DXS()
{
	delete[] m_mask;
}

int cmd_DXS::get_reply_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	return t.result();
}

int cmd_DXS::get_defaultsetting_text(char *, int) const
{
	return ZELOERR_UNREACH;
}

int cmd_DXS::interpret_response(const char *reply, int length)
{
	return command::interpret_response(reply, length);
}

void cmd_DXS::support_step(int length, int step, int rows)
{
	if (length < 0 || step <= 0 || rows <= 0)
		return;
	delete[] m_mask;
	m_length = length;
	m_step = step;
	m_rows = rows;
	m_cells = length / step;
	m_mask = new unsigned char[(size_t)m_cells + 1]();
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

void cmd_DXS::reset_mask()
{
	if (m_mask)
		memset(m_mask, 0, (size_t)m_cells);
}

int cmd_DXS::get_cell(int i) const
{
	return m_mask && i >= 0 && i < m_cells ? m_mask[i] : 0;
}

int cmd_DXS::get_textcapacity() const
{
	// One symbol per nibble at most, an end symbol, the escape's count symbol, the terminator.
	return m_mnemoniclen + 1 + m_cells / 4 + 3;
}

int cmd_DXS::make_param(char *out, int size, const unsigned char *wanted) const
{
	if (!out || size <= 0)
		return ZELOERR_INVALIDPARAM;
	out[0] = 0;
	symbolout code{out, size, 0, true};
	auto wanted_on = [&](int cell) {
		if (!wanted)
			return 0;
		for (int r = 0; r < m_rows; ++r) {
			const unsigned char *row = wanted + (size_t)r * (size_t)m_length;
			for (int c = cell * m_step; c < (cell + 1) * m_step && c < m_length; ++c) {
				if (row[c])
					return 1;
			}
		}
		return 0;
	};
	int nibbles = m_cells / 4;
	int runkind = -1; // -1 none, 0 skip, 1 toggle
	int runlength = 0;
	for (int k = 0; k < nibbles; ++k) {
		int v = 0;
		for (int b = 0; b < 4; ++b) {
			int cell = 4 * k + b;
			v = (v << 1) | ((m_mask[cell] ? 1 : 0) ^ wanted_on(cell));
		}
		if (v == 0 || v == 15) {
			int kind = v == 15;
			if (runkind >= 0 && runkind != kind) {
				code.run(runkind == 1, runlength, m_escape != 0);
				runlength = 0;
			}
			runkind = kind;
			++runlength;
			continue;
		}
		if (runkind >= 0) {
			code.run(runkind == 1, runlength, m_escape != 0);
			runkind = -1;
			runlength = 0;
		}
		code.put(v);
	}
	// A run still open at the end: "." nothing more changes, "_" everything to the end toggles.
	if (runkind >= 0)
		code.put(runkind == 1 ? 63 : 62);
	else if (code.length == 0)
		code.put(62);
	if (!code.ok) {
		out[0] = 0;
		return ZELOERR_INVALIDPARAM;
	}
	return code.length;
}

int cmd_DXS::get_submit_text(char *buffer, int size, const unsigned char *wanted) const
{
	if (!m_mask)
		return ZELOERR_NOTSUPPORT;
	int capacity = m_cells / 4 + 3;
	char *code = new char[(size_t)capacity];
	int r = make_param(code, capacity, wanted);
	if (r < 0) {
		delete[] code;
		return r;
	}
	commandtext t(buffer, size);
	t.putf(m_format, m_mnemonic, code);
	delete[] code;
	return t.result();
}

void cmd_DXS::set_value(const char *text)
{
	if (!text || !m_mask)
		return;
	// The symbols stand behind the mnemonic and a blank.
	if (strnlen(text, (size_t)m_mnemoniclen + 1) < (size_t)m_mnemoniclen + 1)
		return;
	auto toggle = [&](int from, int count) {
		for (int i = from; i < from + count && i < m_cells; ++i)
			m_mask[i] ^= 1;
	};
	int pos = 0;
	for (const char *p = text + m_mnemoniclen + 1; *p && pos < m_cells; ++p) {
		int v = symbol_value(*p);
		if (v < 0)
			continue;
		if (v <= 15) {
			for (int b = 0; b < 4; ++b) {
				if (v & (8 >> b))
					toggle(pos + b, 1);
			}
			pos += 4;
		} else if (v <= 30) {
			pos += (v - 16) * 4 + 8;
		} else if (v == 31 || v == 47) {
			if (v == 47)
				toggle(pos, kEscapeCells);
			pos += kEscapeCells;
			if (p[1])
				++p; // the count symbol behind the escape
		} else if (v <= 46) {
			int n = (v - 32) * 4 + 8;
			toggle(pos, n);
			pos += n;
		} else if (v <= 61) {
			if (v % 2 == 0) {
				pos += ((v - 48) / 2 + 2) * 64;
			} else {
				int n = ((v - 49) / 2) * 64 + 128;
				toggle(pos, n);
				pos += n;
			}
		} else if (v == 62) {
			break;
		} else {
			toggle(pos, m_cells - pos);
			pos = m_cells;
		}
	}
}

int cmd_DXS::is_allzero_command(const char *text) const
{
	if (!text)
		return 0;
	char allzero[32];
	commandtext t(allzero, sizeof allzero);
	t.putf(m_format, m_mnemonic, ".");
	return t.ok() && strcmp(text, allzero) == 0;
}
