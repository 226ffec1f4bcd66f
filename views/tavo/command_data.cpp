/*
 * Block data commands: look-up table points "LTD" and raw data bytes "DMX".
 */
#include "command.h"

#include <string.h>

#include "commandtext.h"
#include "zeloapi4.h"

cmd_LTD::cmd_LTD()
	: command(CMDTYPE_LTD, 0x1000, "LTD", ""), m_format("%s %d,%s"), m_tables(0), m_second(0), m_table(),
	  m_defaultcount(0), m_defaultpoints()
{
}

int cmd_LTD::get_reply_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	return t.result();
}

int cmd_LTD::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, 1, m_defaultcount, m_defaultpoints);
}

int cmd_LTD::interpret_response(const char *reply, int length)
{
	return command::interpret_response(reply, length);
}

void cmd_LTD::support_param(int tables, int second)
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	// The object holds four tables; a model offering more is held to them.
	m_tables = tables < 0 ? 0 : tables > TABLES ? TABLES : tables;
	m_second = second;
}

int cmd_LTD::is_support(int table, int count, const LUTSEGMENT *points) const
{
	// A supported curve needs at least two points, coordinates from 0 to 65535, and x and y that
	// never fall from one point to the next; equal neighbours are allowed.
	if (table < 1 || table > m_tables || count < 2 || count > POINTS || !points)
		return 0;
	for (int i = 0; i < count; ++i) {
		if (points[i].x < 0 || points[i].x > 65535 || points[i].y < 0 || points[i].y > 65535)
			return 0;
		if (i > 0 && (points[i].x < points[i - 1].x || points[i].y < points[i - 1].y))
			return 0;
	}
	return 1;
}

int cmd_LTD::check_submit(int table, int count, const LUTSEGMENT *points)
{
	// Arguments that cannot be compared with a stored table count as different, so the answer is 1
	// and the points are not read.
	if (table < 1 || table > TABLES || count < 0 || count > POINTS || (count > 0 && !points))
		return 1;
	const struct table &t = m_table[table - 1];
	if (t.count != count)
		return 1;
	for (int i = 0; i < count; ++i) {
		if (t.points[i].x != points[i].x || t.points[i].y != points[i].y)
			return 1;
	}
	// An identical table is sent again only when a submit is forced.
	return is_submit_forced();
}

// Joins the points into one list first, then puts it behind the table number. Points 0,0 and
// 65535,65535 for table 1 give "LTD 1,0,0,65535,65535".
int cmd_LTD::get_submit_text(char *buffer, int size, int table, int count, const LUTSEGMENT *points) const
{
	if (count < 0 || count > POINTS || (count > 0 && !points))
		return ZELOERR_INVALIDPARAM;
	// Sixteen points of two numbers each fit easily.
	char list[16 * 2 * 12 + 1];
	commandtext p(list, sizeof list);
	for (int i = 0; i < count; ++i)
		p.put(i ? ",%d,%d" : "%d,%d", points[i].x, points[i].y);
	// A list that did not fit must not go into a command, so its error is returned before the
	// caller's buffer is used.
	if (!p.ok())
		return p.result();
	commandtext t(buffer, size);
	t.putf(m_format, m_mnemonic, table, list);
	return t.result();
}

// Invalid arguments are ignored without notice and the old table stays. A count of 0 empties the
// table by its count alone, so points may then be null.
void cmd_LTD::set_value(int table, int count, const LUTSEGMENT *points)
{
	if (table < 1 || table > TABLES || count < 0 || count > POINTS || (count > 0 && !points))
		return;
	m_table[table - 1].count = count;
	if (count > 0)
		memcpy(m_table[table - 1].points, points, sizeof(LUTSEGMENT) * (size_t)count);
}

void cmd_LTD::set_valuedefault(int count, const LUTSEGMENT *points)
{
	if (count < 0 || count > POINTS || (count > 0 && !points))
		return;
	m_defaultcount = count;
	if (count > 0)
		memcpy(m_defaultpoints, points, sizeof(LUTSEGMENT) * (size_t)count);
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

cmd_DMX::cmd_DMX() : command(CMDTYPE_DMX, 0x1000, "DMX", ""), m_format("%s %d,%d,%s%s"), m_data()
{
}

int cmd_DMX::get_reply_text(char *, int) const
{
	// The data bytes have no reply form: the buffer is left as it is.
	return 1;
}

int cmd_DMX::get_defaultsetting_text(char *buffer, int size) const
{
	unsigned char zeros[32] = {0};
	// Covers the whole block, so the text starts with "DMX 0,64,": 32 bytes make 64 hex digits.
	return get_submit_text(buffer, size, 0, zeros, 32);
}

int cmd_DMX::interpret_response(const char *reply, int length)
{
	return command::interpret_response(reply, length);
}

// Here 1 means that the range fits the 32-byte block, not that a send is needed. The length is
// compared with 32 - offset, after offset is known to be 0 to 32, so no sum can overflow. Offset
// 32 with length 0 passes.
int cmd_DMX::check_submit(long offset, long length) const
{
	return offset >= 0 && length >= 0 && offset <= 32 && length <= 32 - offset;
}

int cmd_DMX::get_submit_text(char *buffer, int size, long offset, const void *data, long length) const
{
	// This check also bounds the loop below: hex has room for exactly 32 bytes and the terminator.
	if (!check_submit(offset, length) || (length > 0 && !data))
		return ZELOERR_INVALIDPARAM;
	char hex[2 * 32 + 1];
	const unsigned char *bytes = static_cast<const unsigned char *>(data);
	for (long i = 0; i < length; ++i) {
		static const char digits[] = "0123456789abcdef";
		hex[2 * i] = digits[bytes[i] >> 4];
		hex[2 * i + 1] = digits[bytes[i] & 0xf];
	}
	hex[2 * length] = 0;
	commandtext t(buffer, size);
	// Offset and length are sent in hex digits, twice the byte counts. Bytes 1f a0 at offset 4
	// give "DMX 8,4,1fa0".
	t.putf(m_format, m_mnemonic, (int)(2 * offset), (int)(2 * length), hex, m_suffix);
	return t.result();
}

void cmd_DMX::set_value(int offset, const void *data, int length)
{
	// Both ends inside the 32-byte block: a negative offset would write before it.
	if (offset < 0 || length < 0 || (int64_t)offset + length > 32 || (length > 0 && !data))
		return;
	if (length > 0)
		memcpy(m_data + offset, data, (size_t)length);
}
