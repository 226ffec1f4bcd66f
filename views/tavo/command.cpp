/*
 * The command base: construction, the query and range-query texts, the
 * checks of set, query and range replies, the submit rule's forced part and
 * the number reader of the time texts; and the command without a value.
 */
#include "command.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "commandtext.h"
#include "zeloapi4.h"

// Holds what the command classes share: building query texts, checking replies and deciding when a
// command must be sent regardless of its value. A query reply goes through check_reply, which
// narrows the text and its length, and value_start then finds the value inside it; the reply to a
// set text goes through check_response instead. Range queries and their replies both follow
// m_rangeform, so the two switches must stay in step. The number reader stands apart and works on
// a moving cursor.
double _getnumber(const char *&cursor)
{
	if (!cursor)
		return 0;
	// The conversion and the cursor follow different rules: "2.5S" gives 2.5 and stops at "S",
	// while "1e3" gives 1000 and stops at "e".
	double value = strtod(cursor, nullptr);
	const char *p = cursor;
	while (isdigit((unsigned char)*p))
		++p;
	if (*p == '.') {
		++p;
		while (isdigit((unsigned char)*p))
			++p;
	}
	cursor = p;
	return value;
}

// Both texts are kept as pointers, not copied, so they must outlive the command. Neither the
// readable nor the settable bit is given here, so is_supported answers 0 until one is added.
command::command(cmdtype type, uint32_t attribute, const char *mnemonic, const char *suffix)
	: m_support(0), m_exchange(0), m_rangeform(0), m_initbits(0), m_allchannels(0), m_textbits(0), m_type(type),
	  m_mnemonic(mnemonic ? mnemonic : ""), m_suffix(suffix ? suffix : ""), m_mnemoniclen(0), m_suffixlen(0),
	  m_timeout(0), m_tries(3), m_protectiontime(0), m_updatemask1(0), m_updatemask2(0), m_lastquerytick(0),
	  m_attribute(0)
{
	m_mnemoniclen = (int32_t)strlen(m_mnemonic);
	m_suffixlen = (int32_t)strlen(m_suffix);
	// A readout-speed command also refreshes the frame readout time and the exposure.
	if (attribute & 0x800)
		attribute |= 0x10004;
	// All three words start from the widened attribute, so 0x800 is stored as 0x10804; the two
	// update masks can be replaced later.
	m_attribute = m_updatemask1 = m_updatemask2 = attribute;
	// What the view may do with the command while capturing: the sensor-mode,
	// readout-area and readout-speed groups shape the data stream, every
	// other command may be set while the capture is ready or running.
	if (attribute & 0xC01)
		m_support = COMMAND_SUPPORT_DATASTREAM;
	else
		m_support = COMMAND_SUPPORT_READYSET | COMMAND_SUPPORT_BUSYSET;
}

command::~command() = default;

// Pointer and cached length change together because the reply checks compare by the length. Both
// are mutable, which lets a const command switch its suffix.
void command::set_suffix_text(const char *suffix) const
{
	m_suffix = suffix ? suffix : "";
	m_suffixlen = (int32_t)strlen(m_suffix);
}

int command::get_query_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	t.put("?%s%s", m_mnemonic, m_suffix);
	return t.result(t.length());
}

int command::get_queryrange_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	switch (m_rangeform) {
	case 1:
	case 3:
		t.put("%%%s%s", m_mnemonic, m_suffix);
		break;
	case 2:
		t.put("%s ?%s", m_mnemonic, m_suffix);
		break;
	default:
		return 0;
	}
	return t.result();
}

int command::check_response(const char *reply) const
{
	if (!reply)
		return ZELOERR_WRONGHANDSHAKE;
	int n = (int)strlen(reply);
	int len = m_mnemoniclen;
	if (len != 3) {
		// Longer names ("WBL L", "UNQ 50") answer with "," behind the name.
		if (n > len && command_sameprefix(reply, m_mnemonic, len) && reply[len] == ',')
			return 1;
		return ZELOERR_WRONGHANDSHAKE;
	}
	if (n < 3 || !command_sameprefix(reply, m_mnemonic, 3))
		return ZELOERR_WRONGHANDSHAKE;
	// A command without a value must be echoed as its bare name. Other three-letter commands need
	// a blank in fourth place, as in "SHT 100"; only the DXS kind may also answer with the name
	// alone.
	if (m_type == CMDTYPE_NOPARAM)
		return n == 3 ? 1 : ZELOERR_WRONGHANDSHAKE;
	if (n == 3)
		return m_type == CMDTYPE_DXS ? 1 : ZELOERR_WRONGHANDSHAKE;
	return reply[3] == ' ' ? 1 : ZELOERR_WRONGHANDSHAKE;
}

int command::set_timeout(int ms)
{
	int previous = m_timeout;
	m_timeout = ms;
	return previous;
}

int command::get_timeout() const
{
	return m_timeout;
}

int command::is_query_text(const char *text) const
{
	if (!text || text[0] != '?')
		return 0;
	if (!command_sameprefix(text + 1, m_mnemonic, m_mnemoniclen))
		return 0;
	if (m_suffixlen == 0)
		return 1;
	return command_sameprefix(text + 1 + m_mnemoniclen, m_suffix, m_suffixlen);
}

int command::check_reply(const char *&reply, int &n, int length) const
{
	n = 0;
	if (!reply)
		return ZELOERR_WRONGHANDSHAKE;
	n = command_replylength(reply, length);
	// The skipped "?" shortens the reply too, so that the suffix is looked
	// for at the reply's real end.
	if ((m_textbits & COMMAND_TEXT_QUESTIONREPLY) && n > 0 && reply[0] == '?') {
		++reply;
		--n;
	}
	// The suffix may close the reply or stand right behind the mnemonic. The length tests come
	// first so that neither comparison starts outside the reply.
	if (m_suffixlen > 0) {
		bool atend = n >= m_suffixlen && command_sameprefix(reply + n - m_suffixlen, m_suffix, m_suffixlen);
		bool behindname = n >= m_mnemoniclen + m_suffixlen &&
				  command_sameprefix(reply + m_mnemoniclen, m_suffix, m_suffixlen);
		if (!atend && !behindname)
			return ZELOERR_WRONGHANDSHAKE;
	}
	if (n < m_mnemoniclen || !command_sameprefix(reply, m_mnemonic, m_mnemoniclen))
		return ZELOERR_WRONGHANDSHAKE;
	return 1;
}

const char *command::value_start(const char *reply, int n, bool suffixrule) const
{
	int p = m_mnemoniclen;
	if (suffixrule && !(p < n && command_isblank(reply[p])))
		p += m_suffixlen;
	++p;
	// For mnemonic "ABC", the value of "ABC 5" starts at index 4; with suffix "1" and the suffix
	// rule, that of "ABC1 5" starts at index 5. A reply of "ABC " gives an empty value at the
	// terminator, and "ABC" alone gives null.
	if (p > n)
		return nullptr;
	return reply + p;
}

int command::interpret_response(const char *reply, int length)
{
	int n = 0;
	return check_reply(reply, n, length);
}

// The cursor moves only on success: "%FBL 1" and "FBL 1" in forms 1 and 3, and "FBL ? 1" in form
// 2, all leave it at "1".
int command::interpret_queryrange_response(const char *&cursor)
{
	const char *r = cursor;
	int len = m_mnemoniclen;
	switch (m_rangeform) {
	case 1:
	case 3:
		if (!r)
			return ZELOERR_WRONGHANDSHAKE;
		if (r[0] == '%' && command_sameprefix(r + 1, m_mnemonic, len) && r[1 + len] == ' ') {
			cursor = r + len + 2;
			return 1;
		}
		if (command_sameprefix(r, m_mnemonic, len) && r[len] == ' ') {
			cursor = r + len + 1;
			return 1;
		}
		return ZELOERR_WRONGHANDSHAKE;
	case 2:
		if (r && command_sameprefix(r, m_mnemonic, len) && r[len] == ' ' && r[len + 1] == '?' &&
		    r[len + 2] == ' ') {
			cursor = r + len + 3;
			return 1;
		}
		return ZELOERR_WRONGHANDSHAKE;
	default:
		return ZELOERR_UNREACH;
	}
}

double command::get_triggerready_protectiontime() const
{
	return m_protectiontime;
}

int command::get_channel_count() const
{
	return 0;
}

int command::is_submit_forced(int inhibited) const
{
	if (is_settable() && !is_readable())
		return 1;
	if (is_volatile())
		return 1;
	// Inhibiting holds back only a pending or forced value; settable-only, volatile and
	// always-sent commands still go out.
	if (!inhibited && (m_exchange & (COMMAND_EXCHANGE_PENDING | COMMAND_EXCHANGE_FORCED)))
		return 1;
	if (m_exchange & COMMAND_EXCHANGE_ALWAYS)
		return 1;
	return 0;
}

cmd_noparam::cmd_noparam(uint32_t attribute, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_NOPARAM, attribute, mnemonic, suffix)
{
}

int cmd_noparam::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size);
}

// There is no value to default to, so callers must expect the negative code.
int cmd_noparam::get_defaultsetting_text(char *, int) const
{
	return ZELOERR_UNREACH;
}

int cmd_noparam::interpret_response(const char *reply, int length)
{
	return command::interpret_response(reply, length);
}

int cmd_noparam::get_submit_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	t.put("%s%s", m_mnemonic, m_suffix);
	return t.result();
}
