// EEPROM words of the command cameras: "!EPR 0x%04x" reads a word (the
// reply echoes the command, then a separator, then the word in hex from
// its thirteenth character on), "!EPW 0x%04x,0x%04x" writes one; both only
// in the camera's adjust mode, opened by the installation's adjust-mode
// commands and closed again when the object goes.
#include "ctrlreg.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum {
	SEND_BYTES = 256,
	REPLY_BYTES = 256,
	// "!EPR 0x%04x" and one separator precede the word.
	WORD_AT = 12,
};

// The hexadecimal word of a read reply: false when the reply is too short
// to hold one, holds no hex digit there, or more than a 16-bit word.
bool parse_word(const char *reply, int length, uint32_t &value)
{
	if (length <= WORD_AT)
		return false;
	const char *start = reply + WORD_AT;
	if (!isxdigit((unsigned char)start[0]))
		return false;
	char *end = nullptr;
	const unsigned long v = strtoul(start, &end, 16);
	if (end == start || (*end != 0 && *end != ' ' && *end != '\t') || v > 0xFFFF)
		return false;
	value = (uint32_t)v;
	return true;
}

} // namespace

CTRLREGCMD::CTRLREGCMD(HZELO hzelo, const ctrlregkeys &keys) : CTRLREG(hzelo, keys)
{
	set_psword();
}

CTRLREGCMD::~CTRLREGCMD()
{
	reset_psword();
}

int CTRLREGCMD::sendrecv(const char *text, char *reply, int size)
{
	if (text == nullptr || reply == nullptr || size < 2)
		return 0;
	char send[SEND_BYTES];
	const size_t n = strlen(text);
	if (n + 2 > sizeof(send))
		return 0;
	memcpy(send, text, n);
	send[n] = '\r';
	send[n + 1] = 0;
	reply[0] = 0;

	ZELODATA_DIRECTCOMM block;
	memset(&block, 0, sizeof(block));
	block.hdr.size = sizeof(block);
	block.hdr.iKind = ZELODATA_KIND__DIRECTCOMM;
	block.option = ZELODATA_DIRECTCOMMOPTION_DATATYPE_TEXT;
	block.send = send;
	block.sendsize = (int32_t)(n + 2);
	block.recv = reply;
	block.recvbufsize = size;
	const ZELOERR err = zelodev_setdata(m_hzelo, &block.hdr);
	// The send buffer held the command; nothing of it stays behind.
	memset(send, 0, sizeof(send));
	if ((uint32_t)err & 0x80000000u) {
		reply[0] = 0;
		return 0;
	}
	reply[size - 1] = 0;
	size_t length = strlen(reply);
	if (length > 0 && reply[length - 1] == '\r')
		reply[--length] = 0;
	return (int)length;
}

bool CTRLREGCMD::regread(uint16_t address, uint32_t &value)
{
	if (!open_access())
		return false;
	char command[32];
	snprintf(command, sizeof(command), "!EPR 0x%04x", address);
	char reply[REPLY_BYTES];
	const int length = sendrecv(command, reply, sizeof(reply));
	return length > 0 && parse_word(reply, length, value);
}

bool CTRLREGCMD::regwrite(uint16_t address, uint32_t value)
{
	if (!open_access())
		return false;
	char command[32];
	snprintf(command, sizeof(command), "!EPW 0x%04x,0x%04x", address, value & 0xFFFF);
	char reply[REPLY_BYTES];
	return sendrecv(command, reply, sizeof(reply)) > 0;
}

bool CTRLREGCMD::set_psword()
{
	if (!m_bFirstAccess)
		return true;
	if (!m_keys.has_adjust())
		return false;
	char reply[REPLY_BYTES];
	bool open = sendrecv(m_keys.adjust_open().c_str(), reply, sizeof(reply)) > 0 &&
		    m_keys.adjust_openreply() == reply;
	open = open && sendrecv(m_keys.adjust_enable().c_str(), reply, sizeof(reply)) > 0 &&
	       m_keys.adjust_enable() == reply;
	memset(reply, 0, sizeof(reply));
	if (open)
		m_bFirstAccess = false;
	return open;
}

bool CTRLREGCMD::reset_psword()
{
	if (m_bFirstAccess)
		return true;
	char reply[REPLY_BYTES];
	const bool closed = sendrecv(m_keys.adjust_close().c_str(), reply, sizeof(reply)) > 0 &&
			    m_keys.adjust_close() == reply;
	memset(reply, 0, sizeof(reply));
	if (closed)
		m_bFirstAccess = true;
	return closed;
}
