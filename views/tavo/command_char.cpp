/*
 * Letter commands: the letter value with its supported-letter mask and
 * inhibit flag, and the acquire mode "AMD" with its idle schemes.
 */
#include "command.h"

#include "commandtext.h"
#include "zeloapi4.h"

namespace {

// Maps a letter to one of 32 bits by its low five bits: 'A' (0x41) gives bit 1 and 'Z' (0x5A) bit
// 26. Upper and lower case share a bit, and so do '0' (0x30) and 'P' (0x50), so the mask cannot
// tell such pairs apart.
uint32_t letter_bit(char c)
{
	return 1u << ((unsigned char)c & 0x1f);
}

bool is_ENS(char c)
{
	return c == 'E' || c == 'N' || c == 'S';
}

} // namespace

cmd_char::cmd_char(uint32_t attribute, const char *mnemonic, const char *suffix)
	: command(CMDTYPE_CHAR, attribute, mnemonic, suffix), m_cameravalue(0), m_stackvalue(0), m_valuedefault(0),
	  m_inhibitvalue(0), m_letters(0), m_replyformat("%s %c%s"), m_inhibit(0)
{
}

int cmd_char::get_reply_text(char *buffer, int size) const
{
	commandtext t(buffer, size);
	t.putf(m_replyformat, m_mnemonic, (char)m_cameravalue, m_suffix);
	return t.result();
}

int cmd_char::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, (char)m_valuedefault);
}

int cmd_char::interpret_response(const char *reply, int length)
{
	int n = 0;
	int r = check_reply(reply, n, length);
	if (r != 1)
		return r;
	// The letter stands one character behind the mnemonic (behind a blank or "_").
	int p = m_mnemoniclen + 1;
	// For "AMD E" the mnemonic length is 3 and the letter is at index 4, so the reply needs at
	// least five characters. A shorter one is refused before m_cameravalue is touched.
	if (p >= n)
		return ZELOERR_WRONGHANDSHAKE;
	m_cameravalue = reply[p];
	return 1;
}

// A forced submit wins over the comparison; otherwise the letter is sent only if it differs from
// the one get_value reports.
int cmd_char::check_submit(int letter)
{
	if (is_submit_forced(m_inhibit))
		return 1;
	return (char)letter != get_value();
}

int cmd_char::get_submit_text(char *buffer, int size, char letter) const
{
	commandtext t(buffer, size);
	t.put("%s %c%s", m_mnemonic, letter, m_suffix);
	return t.result();
}

// An inhibited command reports the camera's letter and ignores a stacked one; otherwise the
// stacked letter wins while it is pending.
char cmd_char::get_value() const
{
	if (m_inhibit)
		return (char)m_cameravalue;
	if (is_pending())
		return (char)m_stackvalue;
	return (char)m_cameravalue;
}

char cmd_char::get_stackvalue() const
{
	return (char)m_stackvalue;
}

void cmd_char::set_value(char letter)
{
	m_cameravalue = letter;
	remove_exchange(COMMAND_EXCHANGE_PENDING);
}

void cmd_char::set_stackvalue(char letter)
{
	m_stackvalue = letter;
	add_exchange(COMMAND_EXCHANGE_PENDING);
}

int cmd_char::is_same(char c) const
{
	if (is_pending())
		return (char)m_stackvalue == c;
	return (char)m_cameravalue == c;
}

void cmd_char::set_valuedefault(char letter)
{
	m_valuedefault = letter;
	add_textbits(COMMAND_TEXT_DEFAULTSET);
}

void cmd_char::support(const char *letters)
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	if (!letters)
		return;
	// The first letter becomes the default only if none was set, so an earlier set_valuedefault is
	// kept. The mask is added to, so repeated calls widen the set.
	if (m_valuedefault == 0 && letters[0])
		m_valuedefault = letters[0];
	for (; *letters; ++letters)
		m_letters |= letter_bit(*letters);
}

int cmd_char::is_support(char c) const
{
	return (m_letters & letter_bit(c)) != 0;
}

void cmd_char::reset_support()
{
	m_cameravalue = 0;
	m_valuedefault = 0;
	m_letters = 0;
}

// Only the text form changes. Parsing skips exactly one character behind the mnemonic, so it reads
// both forms.
void cmd_char::support_underbar_as_reply_separator()
{
	m_replyformat = "%s_%c%s";
}

int cmd_char::get_inhibitvalue(char &letter) const
{
	// Zero means no inhibit letter is set; the caller's variable is then left as it was.
	if (!m_inhibitvalue)
		return 0;
	letter = (char)m_inhibitvalue;
	return 1;
}

cmd_AMD::cmd_AMD()
	: cmd_char(0x10006, "AMD", ""), m_idle(0), m_registered(0), m_resendT(0), m_startpending(0), m_factor(1.0),
	  m_scheme(0)
{
}

double cmd_AMD::get_triggerready_protectiontime() const
{
	return m_protectiontime * m_factor;
}

// The default moves to m_registered before 'Z' takes its place, so start_capture can return it.
// Swapping the two steps would lose the letter.
void cmd_AMD::support_AMD_Z()
{
	m_scheme = 1;
	m_registered = m_valuedefault;
	m_valuedefault = 'Z';
	m_startpending = 0;
	m_idle = 1;
}

void cmd_AMD::use_AMD_S_as_idle(int on)
{
	m_scheme = on ? 2 : 0;
}

void cmd_AMD::use_AMD_E_on_idle()
{
	m_scheme = 3;
	m_registered = m_valuedefault;
	m_valuedefault = 'E';
	m_idle = 1;
}

void cmd_AMD::use_AMD_N_on_areaidle()
{
	m_scheme = 4;
	if (is_ENS((char)m_valuedefault)) {
		m_registered = m_valuedefault;
		m_valuedefault = 'N';
	}
	m_idle = 1;
}

// Leaves idle and returns the letter to capture with. Under scheme 2 a registered 'N' is replaced
// by 'S'; schemes 3 and 4 also mark the start as pending, which lets check_submit demand a send
// while the camera's letter differs.
char cmd_AMD::start_capture()
{
	m_idle = 0;
	if (m_scheme == 3 || m_scheme == 4)
		m_startpending = 1;
	if (m_scheme == 2 && m_registered == 'N')
		return 'S';
	return (char)m_registered;
}

char cmd_AMD::stopping_capture() const
{
	switch (m_scheme) {
	case 1:
		return 'Z';
	case 4:
		return is_ENS((char)m_cameravalue) ? 'N' : (char)m_cameravalue;
	default:
		return 'E';
	}
}

// Scheme 4 turns only 'E', 'N' and 'S' into 'N' and passes other letters through, whereas the
// remaining schemes ignore the argument.
char cmd_AMD::idle_letter(char letter) const
{
	switch (m_scheme) {
	case 1:
		return 'Z';
	case 4:
		return is_ENS(letter) ? 'N' : letter;
	default:
		return 'E';
	}
}

// While idle or starting, callers see the registered letter, not the idle one the camera may be
// holding.
char cmd_AMD::get_value() const
{
	if (m_idle || m_startpending)
		return (char)m_registered;
	return cmd_char::get_value();
}

int cmd_AMD::is_same(char c) const
{
	if (m_idle)
		return (char)m_registered == c;
	return (char)m_cameravalue == c;
}

void cmd_AMD::set_value(char c)
{
	remove_exchange(COMMAND_EXCHANGE_PENDING);
	bool registers = (m_scheme == 1 && c != 'Z') || m_scheme == 3 || (m_scheme == 4 && (c == 'S' || c == 'E'));
	if (registers) {
		m_registered = c;
		if (!m_idle)
			m_cameravalue = c;
		return;
	}
	if (m_idle)
		m_registered = c;
	else
		m_cameravalue = c;
	if (m_scheme == 4)
		m_cameravalue = c;
}

int cmd_AMD::get_submit_text(char *buffer, int size, char letter) const
{
	// While idle under scheme 1, asking for 'E' produces "AMD Z".
	return cmd_char::get_submit_text(buffer, size, m_idle ? idle_letter(letter) : letter);
}

int cmd_AMD::check_submit(int letter)
{
	char c = (char)letter;
	if (m_idle) {
		switch (m_scheme) {
		// A letter requested while idle is remembered for start_capture and not sent, so this
		// check has a side effect.
		case 1:
			if (c != 'Z')
				m_registered = c;
			return 0;
		case 3:
			m_registered = c;
			return 0;
		case 4:
			if (m_cameravalue == 'N' && is_ENS(c)) {
				m_registered = c;
				return 0;
			}
			return cmd_char::check_submit(letter);
		default:
			return 0;
		}
	}
	// With m_resendT set, 'T' is sent even if the camera already has it.
	if (m_resendT && c == 'T')
		return 1;
	if ((m_scheme == 3 || m_scheme == 4) && m_startpending && m_cameravalue != m_registered)
		return 1;
	return cmd_char::check_submit(letter);
}
