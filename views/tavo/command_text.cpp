/*
 * Text commands: the text of fixed maximum size with its default, the text
 * chosen from a list, and the per-channel text list.
 */
#include "command.h"

#include <stdarg.h>
#include <string.h>

#include "commandtext.h"
#include "zeloapi4.h"

namespace {

// Allocates size + 1 bytes, all zero, so a new text is already empty and terminated. The caller
// releases it with delete[], and size must not be negative.
char *new_text(int size)
{
	return new char[(size_t)size + 1]();
}

// Copies at most size characters and terminates, so `to` needs size + 1 bytes. Longer texts are
// cut silently: with size 4, "ABCDEF" becomes "ABCD". A null `from` clears the text.
void copy_text(char *to, int size, const char *from)
{
	if (!from)
		from = "";
	size_t n = strnlen(from, (size_t)size);
	memcpy(to, from, n);
	to[n] = 0;
}

} // namespace

// A negative size counts as 0. Both buffers hold m_size characters plus the terminator, the bound
// that read_text and the setters rely on.
cmd_text::cmd_text(uint32_t attribute, int size, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_TEXT, attribute, mnemonic, suffix), m_text(nullptr), m_size(size < 0 ? 0 : size),
	  m_defaulttext(nullptr), m_acceptE5(0)
{
	m_text = new_text(m_size);
	m_defaulttext = new_text(m_size);
}

cmd_text::~cmd_text()
{
	delete[] m_text;
	delete[] m_defaulttext;
}

int cmd_text::get_reply_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	t.put("%s %s%s", m_mnemonic, m_text, m_suffix);
	return t.result();
}

int cmd_text::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, m_defaulttext);
}

// Extracts the value from a reply of n characters into `to`, which needs m_size + 1 bytes. Answers
// 0, with `to` untouched, when value_start finds no value.
int cmd_text::read_text(const char *reply, int n, char *to) const
{
	const char *p = value_start(reply, n, false);
	if (!p)
		return 0;
	// What is left of the reply from the value on: a value at offset 4 of 7 characters gives 3.
	int count = n - (int)(p - reply);
	if (count > m_size)
		count = m_size;
	memcpy(to, p, (size_t)count);
	to[count] = 0;
	// A suffix behind the text is not part of it.
	if (m_suffixlen > 0) {
		// The search runs in `to`, which is writable, so the const can be cast away. The text ends
		// at the first match in any case.
		char *at = const_cast<char *>(command_findnocase(to, m_suffix));
		if (at)
			*at = 0;
	}
	return 1;
}

int cmd_text::interpret_response(const char *reply, int length)
{
	const char *r = reply;
	int n = 0;
	int result = check_reply(r, n, length);
	if (result != 1) {
		// With m_acceptE5 set, a reply of exactly "E5" counts as success and leaves the stored
		// text as it was.
		if (m_acceptE5 && command_replylength(reply, length) == 2 && reply[0] == 'E' && reply[1] == '5')
			return 1;
		return result;
	}
	// Parsed into a separate buffer, so a reply without a value leaves the stored text unchanged.
	char *text = new_text(m_size);
	if (!read_text(r, n, text)) {
		delete[] text;
		return ZELOERR_WRONGHANDSHAKE;
	}
	set_text(text);
	delete[] text;
	return 1;
}

// Answers 1 when the text has to be sent: submission is forced, or the text differs from the
// stored one, case included.
int cmd_text::check_submit(const char *text)
{
	if (is_submit_forced())
		return 1;
	return !is_same(text);
}

int cmd_text::get_submit_text(char *buffer, int size, const char *text) const
{
	commandtext t(buffer, size);
	t.put("%s %s%s", m_mnemonic, text ? text : "", m_suffix);
	return t.result();
}

void cmd_text::set_text(const char *text)
{
	copy_text(m_text, m_size, text);
}

void cmd_text::set_text_safely(const char *text)
{
	copy_text(m_text, m_size, text);
}

void cmd_text::set_defaulttext(const char *text)
{
	copy_text(m_defaulttext, m_size, text);
}

int cmd_text::is_same(const char *text) const
{
	return strcmp(text ? text : "", m_text) == 0;
}

int cmd_text::is_include(char c) const
{
	// strchr would find the terminator for c == 0, so that case is excluded first.
	return c != 0 && strchr(m_text, c) != nullptr;
}

void cmd_text::support()
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

// The supported texts lie one after another in m_list, each with its terminator, and m_listused
// counts the bytes taken.
cmd_textlist::cmd_textlist(uint32_t attribute, int size, const char *mnemonic, const char *suffix)
	: cmd_text(attribute, size, mnemonic, suffix), m_list(nullptr), m_listused(0), m_listcapacity(0)
{
}

cmd_textlist::~cmd_textlist()
{
	delete[] m_list;
}

void cmd_textlist::append_one(const char *text)
{
	int n = (int)strlen(text) + 1;
	if (m_listused + n > m_listcapacity) {
		int capacity = m_listcapacity;
		// Grows in steps of 512 bytes: with 500 used of 512, a text needing 20 raises the capacity
		// to 1024.
		while (m_listused + n > capacity)
			capacity += 512;
		char *grown = new char[(size_t)capacity];
		if (m_listused)
			memcpy(grown, m_list, (size_t)m_listused);
		delete[] m_list;
		m_list = grown;
		m_listcapacity = capacity;
	}
	memcpy(m_list + m_listused, text, (size_t)n);
	m_listused += n;
}

// The arguments must end with a null pointer, which stops the loop. The first text also becomes
// the default, unless a default is already set.
void cmd_textlist::append_support_text(const char *first, ...)
{
	if (!first)
		return;
	if (!m_defaulttext[0])
		set_defaulttext(first);
	append_one(first);
	va_list args;
	va_start(args, first);
	for (const char *t = va_arg(args, const char *); t; t = va_arg(args, const char *))
		append_one(t);
	va_end(args);
}

int cmd_textlist::is_support(const char *text) const
{
	if (!text)
		return 0;
	// Steps over each text and its terminator: "ON" and "OFF" start at 0 and 3, and the walk ends
	// at 7.
	for (int at = 0; at < m_listused; at += (int)strlen(m_list + at) + 1) {
		if (strcmp(m_list + at, text) == 0)
			return 1;
	}
	return 0;
}

// Position of the current text in the order of appending, from 0, or -1 when it is not in the
// list.
int cmd_textlist::get_textindex() const
{
	int index = 0;
	for (int at = 0; at < m_listused; at += (int)strlen(m_list + at) + 1, ++index) {
		if (strcmp(m_list + at, get_text()) == 0)
			return index;
	}
	return -1;
}

int cmd_textlist::get_supportcount() const
{
	int count = 0;
	for (int at = 0; at < m_listused; at += (int)strlen(m_list + at) + 1)
		++count;
	return count;
}

void cmd_textlist::reset_support()
{
	// The buffer and its capacity stay for the next append; the default text is kept too.
	m_listused = 0;
}

// The base gets an empty suffix because the real one depends on the target channel and is built in
// m_ch.
cmd_textlist_ch::cmd_textlist_ch(uint32_t attribute, int size, const char *mnemonic, const char *suffix)
	: cmd_textlist(attribute, size, mnemonic, ""), m_table(nullptr), m_entrysize(m_size)
{
	m_ch.basesuffix = suffix ? suffix : "";
	set_suffix_text(m_ch.suffix);
}

cmd_textlist_ch::~cmd_textlist_ch()
{
	free_table();
}

void cmd_textlist_ch::free_table()
{
	if (!m_table)
		return;
	// Runs up to m_ch.count, so this must be called before the count changes.
	for (int i = 0; i <= m_ch.count; ++i) {
		delete[] m_table[i].text;
		delete[] m_table[i].defaulttext;
	}
	delete[] m_table;
	m_table = nullptr;
}

// Makes n + 1 entries, entry 0 standing for all channels. A changed count discards the old entries
// and the new ones start empty; the same count keeps them.
int cmd_textlist_ch::set_channel_count(int n)
{
	if (n <= 0)
		return 0;
	if (n == m_ch.count)
		return 1;
	free_table();
	m_table = new entry[n + 1];
	for (int i = 0; i <= n; ++i) {
		m_table[i].text = new_text(m_entrysize);
		m_table[i].size = m_entrysize;
		m_table[i].defaulttext = new_text(m_entrysize);
	}
	m_ch.count = n;
	if (m_ch.target > n) {
		m_ch.target = 0;
		m_ch.make_suffix(0);
		set_suffix_text(m_ch.suffix);
	}
	return 1;
}

int cmd_textlist_ch::set_target_channel(int channel)
{
	if (channel < 0 || channel > m_ch.count)
		return 0;
	m_ch.target = channel;
	m_ch.make_suffix(channel);
	set_suffix_text(m_ch.suffix);
	if (m_table) {
		// The base setters are named on purpose: with target 0, this class's own would copy entry
		// 0 over every channel.
		cmd_text::set_text(m_table[channel].text);
		cmd_text::set_defaulttext(m_table[channel].defaulttext);
	}
	return 1;
}

void cmd_textlist_ch::write_text(const char *text)
{
	// The single text mirrors the target entry, which every write reaches.
	cmd_text::set_text(text);
	if (!m_table)
		return;
	if (m_ch.target > 0) {
		copy_text(m_table[m_ch.target].text, m_table[m_ch.target].size, text);
		return;
	}
	for (int i = 0; i <= m_ch.count; ++i)
		copy_text(m_table[i].text, m_table[i].size, text);
}

void cmd_textlist_ch::set_text(const char *text)
{
	write_text(text);
}

// Unlike set_text, this writes the target entry alone even when the target is 0, so the channels
// keep their texts.
void cmd_textlist_ch::set_text_safely(const char *text)
{
	cmd_text::set_text(text);
	if (m_table)
		copy_text(m_table[m_ch.target].text, m_table[m_ch.target].size, text);
}

void cmd_textlist_ch::set_defaulttext(const char *text)
{
	cmd_text::set_defaulttext(text);
	if (!m_table)
		return;
	if (m_ch.target > 0) {
		copy_text(m_table[m_ch.target].defaulttext, m_table[m_ch.target].size, text);
		return;
	}
	for (int i = 0; i <= m_ch.count; ++i)
		copy_text(m_table[i].defaulttext, m_table[i].size, text);
}

int cmd_textlist_ch::interpret_response(const char *reply, int length)
{
	const char *r = reply;
	int n = 0;
	int result = check_reply(r, n, length);
	if (result != 1) {
		if (m_acceptE5 && command_replylength(reply, length) == 2 && reply[0] == 'E' && reply[1] == '5')
			return 1;
		return result;
	}
	char *text = new_text(m_size);
	if (!read_text(r, n, text)) {
		delete[] text;
		return ZELOERR_WRONGHANDSHAKE;
	}
	write_text(text);
	delete[] text;
	return 1;
}

int cmd_textlist_ch::is_same_default_allchannel() const
{
	if (m_ch.count < 1 || !m_table)
		return 1;
	for (int i = 1; i <= m_ch.count; ++i) {
		if (strcmp(m_table[i].defaulttext, m_table[0].defaulttext) != 0)
			return 0;
	}
	return 1;
}
