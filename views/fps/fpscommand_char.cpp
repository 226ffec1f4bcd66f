/*
 * Letter commands ("SMD", "AMD", "ESC", "ACT"): the supported letters, the
 * set and answer texts and the letter of an answer.
 */
#include "fpscommand.h"

#include "fpstext.h"
#include "zeloapi4.h"

fcmd_char::fcmd_char(int flags, const char *mnemonic_, const char *option_)
	: fpscommand(CMDTYPE_CHAR, flags, mnemonic_, option_), cameravalue(0), stackvalue(0), valuedefault(0),
	  support_letters(0), reply_format("%s %c%s")
{
}

int fcmd_char::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, (char)valuedefault);
}

int fcmd_char::interpret_response(const char *reply, int length)
{
	int n = fps_answerlength(reply, length);
	int r = fpscommand::interpret_response(reply, n);
	if (r < 0)
		return r;
	// The letter stands behind the mnemonic and one separator; an answer
	// that stops before it has none.
	int p = mnemonic_length + 1;
	if (p >= n)
		return ZELOERR_WRONGHANDSHAKE;
	set_value(reply[p]);
	return r;
}

int fcmd_char::check_submit(int letter)
{
	if (is_submit_forced())
		return 1;
	return letter != get_value() ? 1 : 0;
}

int fcmd_char::get_submit_text(char *buffer, int size, char letter) const
{
	// No letter (a command without a default) makes no text: "%c" would end it early.
	if (letter == 0) {
		if (buffer && size > 0)
			buffer[0] = 0;
		return ZELOERR_INVALIDPARAM;
	}
	return fps_format_runtime(buffer, size, reply_format, mnemonic, letter, option);
}

int fcmd_char::get_value() const
{
	return cameravalue;
}

int fcmd_char::get_stackvalue() const
{
	return stackvalue;
}

void fcmd_char::set_value(char letter)
{
	cameravalue = (signed char)letter;
}

void fcmd_char::set_valuedefault(char letter)
{
	valuedefault = (signed char)letter;
}

void fcmd_char::reset_support()
{
	cameravalue = 0;
	valuedefault = 0;
	support_letters = 0;
}

void fcmd_char::support(const char *letters)
{
	support_flags |= FPSCMD_QUERYABLE | FPSCMD_SETTABLE;
	if (!letters)
		return;
	if (valuedefault == 0 && letters[0])
		set_valuedefault(letters[0]);
	for (const char *p = letters; *p; ++p)
		support_letters |= 1u << (*p & 0x1f);
}

int fcmd_char::is_support(char letter) const
{
	return (support_letters >> (letter & 0x1f)) & 1u;
}

int fcmd_char::get_reply_text(char *buffer, int size) const
{
	return fps_format_runtime(buffer, size, reply_format, mnemonic, (char)cameravalue, option);
}
