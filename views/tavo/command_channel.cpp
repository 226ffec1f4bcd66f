/*
 * Per-channel letter and integer commands: one value set per channel (entry
 * 0 stands for all channels), the channel number in the suffix, writes to
 * the target channel or to every channel.
 */
#include "command.h"

#include "commandtext.h"
#include "zeloapi4.h"

// The base is built with an empty suffix because m_ch does not exist yet at that point; the real
// one is set in the body. From then on each make_suffix is followed by set_suffix_text, so that
// the command text names the current target.
cmd_char_ch::cmd_char_ch(uint32_t attribute, const char *mnemonic, const char *suffix)
	: cmd_char(attribute, mnemonic, ""), m_table(nullptr)
{
	m_ch.basesuffix = suffix ? suffix : "";
	set_suffix_text(m_ch.suffix);
}

cmd_char_ch::~cmd_char_ch()
{
	delete[] m_table;
}

// Applies f to the entries that a write concerns. With three channels, target 2 changes m_table[2]
// alone, while target 0 changes entries 0 to 3. Without a table nothing happens here, and the
// callers have already updated the base fields.
template <typename F> void cmd_char_ch::write(F f)
{
	if (!m_table)
		return;
	if (m_ch.target > 0) {
		f(m_table[m_ch.target]);
		return;
	}
	for (int i = 0; i <= m_ch.count; ++i)
		f(m_table[i]);
}

int cmd_char_ch::set_channel_count(int n)
{
	if (n <= 0)
		return 0;
	if (n == m_ch.count)
		return 1;
	// The new table starts zeroed and nothing is carried over, so letters and defaults must be set
	// again after the count changes. It has n + 1 entries because entry 0 precedes channels 1 to
	// n.
	delete[] m_table;
	m_table = new entry[n + 1]();
	m_ch.count = n;
	// A target above the new count would index past the table, for example target 4 after
	// shrinking to 2 channels, so it falls back to entry 0.
	if (m_ch.target > n) {
		m_ch.target = 0;
		m_ch.make_suffix(0);
		set_suffix_text(m_ch.suffix);
	}
	return 1;
}

int cmd_char_ch::set_target_channel(int channel)
{
	if (channel < 0 || channel > m_ch.count)
		return 0;
	m_ch.target = channel;
	m_ch.make_suffix(channel);
	set_suffix_text(m_ch.suffix);
	// The base methods that build reply and default texts read these fields directly, so the
	// chosen channel's entry is copied into them. Without the copy they would still show the
	// previous target.
	if (m_table) {
		const entry &e = m_table[channel];
		m_cameravalue = e.cameravalue;
		m_stackvalue = e.stackvalue;
		m_valuedefault = e.valuedefault;
		m_inhibitvalue = e.inhibitvalue;
	}
	return 1;
}

char cmd_char_ch::get_value() const
{
	if (!m_table)
		return cmd_char::get_value();
	const entry &e = m_table[m_ch.target];
	// Inhibit is tested before pending, as in the base class: an inhibited command shows the
	// camera's letter even while another one is stacked.
	if (m_inhibit)
		return (char)e.cameravalue;
	if (is_pending())
		return (char)e.stackvalue;
	return (char)e.cameravalue;
}

void cmd_char_ch::set_value(char letter)
{
	cmd_char::set_value(letter);
	write([letter](entry &e) { e.cameravalue = letter; });
}

void cmd_char_ch::set_stackvalue(char letter)
{
	// The pending letter is kept per channel too, so that a stacked letter
	// reads back on its channel.
	cmd_char::set_stackvalue(letter);
	write([letter](entry &e) { e.stackvalue = letter; });
}

void cmd_char_ch::set_valuedefault(char letter)
{
	cmd_char::set_valuedefault(letter);
	write([letter](entry &e) { e.valuedefault = letter; });
}

int cmd_char_ch::interpret_response(const char *reply, int length)
{
	int r = cmd_char::interpret_response(reply, length);
	if (r != 1)
		return r;
	// The base has parsed the letter into m_cameravalue; here it is spread to the target, or to
	// all entries when the target is 0. A reply that failed returned earlier and leaves the table
	// unchanged.
	int32_t letter = m_cameravalue;
	write([letter](entry &e) { e.cameravalue = letter; });
	return 1;
}

int cmd_char_ch::is_same_default_allchannel() const
{
	// Without channels there is just one default, which counts as the same everywhere.
	if (m_ch.count < 1 || !m_table)
		return 1;
	for (int i = 1; i <= m_ch.count; ++i) {
		if (m_table[i].valuedefault != m_table[0].valuedefault)
			return 0;
	}
	return 1;
}

cmd_long_ch::cmd_long_ch(uint32_t attribute, const char *mnemonic, const char *suffix)
	: cmd_long(attribute, mnemonic, ""), m_table(nullptr)
{
	m_ch.basesuffix = suffix ? suffix : "";
	set_suffix_text(m_ch.suffix);
}

cmd_long_ch::~cmd_long_ch()
{
	delete[] m_table;
}

int cmd_long_ch::set_channel_count(int n)
{
	if (n <= 0)
		return 0;
	if (n == m_ch.count)
		return 1;
	delete[] m_table;
	m_table = new entry[n + 1]();
	m_ch.count = n;
	if (m_ch.target > n) {
		m_ch.target = 0;
		m_ch.make_suffix(0);
		set_suffix_text(m_ch.suffix);
	}
	return 1;
}

// Nothing is copied into the base fields here, unlike in the letter version: the getters of this
// class look up the target's entry themselves.
int cmd_long_ch::set_target_channel(int channel)
{
	if (channel < 0 || channel > m_ch.count)
		return 0;
	m_ch.target = channel;
	m_ch.make_suffix(channel);
	set_suffix_text(m_ch.suffix);
	return 1;
}

int32_t cmd_long_ch::get_cameravalue() const
{
	return m_table ? m_table[m_ch.target].cameravalue : cmd_long::get_cameravalue();
}

// Falls back to the camera value when nothing is pending, so callers need not test the flag first.
int32_t cmd_long_ch::get_stackvalue() const
{
	if (!m_table)
		return cmd_long::get_stackvalue();
	const entry &e = m_table[m_ch.target];
	return is_pending() ? e.stackvalue : e.cameravalue;
}

int32_t cmd_long_ch::get_value() const
{
	// Per channel the value is read as it is, without clip or remainder.
	return m_table ? get_stackvalue() : cmd_long::get_value();
}

int32_t cmd_long_ch::get_valuedefault() const
{
	return m_table ? m_table[m_ch.target].valuedefault : cmd_long::get_valuedefault();
}

// Sets both sides of an entry, because an entry whose two values differ counts as still waiting.
// The pending flag itself is left to the caller.
void cmd_long_ch::store_value(int value)
{
	m_cameravalue = value;
	if (!m_table)
		return;
	if (m_ch.target > 0) {
		m_table[m_ch.target].cameravalue = m_table[m_ch.target].stackvalue = value;
		return;
	}
	for (int i = 0; i <= m_ch.count; ++i)
		m_table[i].cameravalue = m_table[i].stackvalue = value;
}

void cmd_long_ch::set_value(int value)
{
	store_value(value);
	remove_exchange(COMMAND_EXCHANGE_PENDING);
	if (!m_table)
		return;
	// Another channel may still wait for its value.
	for (int i = 0; i <= m_ch.count; ++i) {
		// There is one pending flag for all channels. If channel 1 waits for 5 and channel 2 for
		// 7, storing 5 on channel 1 evens out that entry only; entry 2 still differs, so the flag
		// just removed is set again.
		if (m_table[i].cameravalue != m_table[i].stackvalue) {
			add_exchange(COMMAND_EXCHANGE_PENDING);
			break;
		}
	}
}

void cmd_long_ch::set_stackvalue(int value)
{
	if (!m_table) {
		cmd_long::set_stackvalue(value);
		return;
	}
	m_table[m_ch.target].stackvalue = value;
	for (int i = 0; i <= m_ch.target; ++i) {
		if (m_table[i].cameravalue != m_table[i].stackvalue) {
			add_exchange(COMMAND_EXCHANGE_PENDING);
			break;
		}
	}
}

void cmd_long_ch::set_valuedefault(int value)
{
	if (!m_table) {
		cmd_long::set_valuedefault(value);
		return;
	}
	m_table[m_ch.target].valuedefault = value;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

int cmd_long_ch::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	const char *p = value_start(reply, n, true);
	if (!p)
		return ZELOERR_WRONGHANDSHAKE;
	// Read as a single integer reply: digits that do not fit are refused.
	int32_t v = 0;
	// The number goes into a local first, so a refused reply changes neither the base value nor
	// the table.
	if (!read_value(p, v))
		return ZELOERR_WRONGHANDSHAKE;
	store_value(v);
	return 1;
}

int cmd_long_ch::is_same_default_allchannel() const
{
	if (m_ch.count < 1 || !m_table)
		return 0;
	// Comparing each channel with entry 0 is enough: if all equal it, they equal one another.
	for (int i = 1; i <= m_ch.count; ++i) {
		if (m_table[i].valuedefault != m_table[0].valuedefault)
			return 0;
	}
	return 1;
}
