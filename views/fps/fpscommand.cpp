/*
 * The FPS command base: construction, the query and range-query texts, the
 * acknowledgement of set texts, the common check of query answers and the
 * head of range answers.
 */
#include "fpscommand.h"

#include <ctype.h>
#include <string.h>

#include "fpstext.h"
#include "zeloapi4.h"

// Holds the protocol rules that the command classes share: it writes the two kinds of query text
// and recognises the heads of the camera's replies, leaving value parsing to the derived classes.
// The constructor keeps the mnemonic and option pointers without copying, so both strings must
// outlive the object. Null strings become empty ones, and the cached lengths drive the later
// prefix checks and offsets.
fpscommand::fpscommand(int32_t type, int flags, const char *mnemonic_, const char *option_)
	: support_flags(0), force_submit(0), queryrange_kind(0), cmdtype(type), mnemonic(mnemonic_ ? mnemonic_ : ""),
	  option(option_ ? option_ : ""), mnemonic_length(0), option_length(0), timeout(0), try_count(3),
	  triggerready_protectiontime(0), update_value_groups(flags), update_attribute_groups(flags), query_lifetime(0),
	  query_tick(0)
{
	mnemonic_length = (int32_t)strlen(mnemonic);
	option_length = (int32_t)strlen(option);
}

fpscommand::~fpscommand() = default;

int fpscommand::get_query_text(char *buffer, int size) const
{
	return fps_format(buffer, size, "?%s%s", mnemonic, option);
}

int fpscommand::get_queryrange_text(char *buffer, int size) const
{
	int n;
	switch (queryrange_kind) {
	case 1:
		n = fps_format(buffer, size, "%%%s%s", mnemonic, option);
		break;
	case 2:
		n = fps_format(buffer, size, "%s ?%s", mnemonic, option);
		break;
	default:
		return 0;
	}
	// Collapses the character count to 1, so callers can tell a written text (1) from no range
	// query (0) and from an error (negative).
	return n < 0 ? n : 1;
}

int fpscommand::check_response(const char *reply) const
{
	if (!reply)
		return ZELOERR_WRONGHANDSHAKE;
	int n = mnemonic_length;
	if (!fps_sameprefix(reply, mnemonic, n))
		return ZELOERR_WRONGHANDSHAKE;
	// The prefix matched, so the reply holds at least n characters and
	// reply[n] is at most its terminator.
	if (n == 3) {
		// With a three-letter mnemonic, a command without parameter must be echoed exactly, while
		// the others need a space next, as in "FHO 12".
		if (cmdtype == CMDTYPE_NOPARAM)
			return reply[3] == 0 ? 1 : ZELOERR_WRONGHANDSHAKE;
		return reply[3] == ' ' ? 1 : ZELOERR_WRONGHANDSHAKE;
	}
	return reply[n] == ',' ? 1 : ZELOERR_WRONGHANDSHAKE;
}

int fpscommand::set_timeout(int ms)
{
	int previous = timeout;
	timeout = ms;
	return previous;
}

int fpscommand::get_timeout() const
{
	return timeout;
}

int fpscommand::is_query_text(const char *text) const
{
	if (!text || text[0] != '?')
		return 0;
	if (!fps_sameprefix(text + 1, mnemonic, mnemonic_length))
		return 0;
	// Only the prefix is compared, so text following the option does not prevent a match.
	return fps_sameprefix(text + 1 + mnemonic_length, option, option_length);
}

int fpscommand::check_answer(const char *reply, int n) const
{
	if (!reply)
		return ZELOERR_WRONGHANDSHAKE;
	if (option_length > 0) {
		// The option may close the answer or directly follow the mnemonic; the length tests come
		// first so that neither offset leaves the answer.
		bool atend = n >= option_length && fps_sameprefix(reply + n - option_length, option, option_length);
		bool behindmnemonic = n >= mnemonic_length + option_length &&
				      fps_sameprefix(reply + mnemonic_length, option, option_length);
		if (!atend && !behindmnemonic)
			return ZELOERR_WRONGHANDSHAKE;
	}
	if (n < mnemonic_length || !fps_sameprefix(reply, mnemonic, mnemonic_length))
		return ZELOERR_WRONGHANDSHAKE;
	return 1;
}

int fpscommand::interpret_response(const char *reply, int length)
{
	return check_answer(reply, fps_answerlength(reply, length));
}

const char *fpscommand::number_start(const char *reply, int n) const
{
	int p = mnemonic_length;
	// For "FHO 12", reply[3] is a space and the number starts at 4. Without that space, the option
	// and one separator are skipped instead; a bare "FHO" gives 4, past its length of 3.
	if (p < n && isspace((unsigned char)reply[p]))
		p += 1;
	else
		p += option_length + 1;
	// An answer that ends at or right after the mnemonic has no number; its
	// start would lie past the terminator.
	if (p > n)
		return nullptr;
	return reply + p;
}

int fpscommand::interpret_queryrange_response(const char *&cursor)
{
	const char *r = cursor;
	int n = mnemonic_length;
	switch (queryrange_kind) {
	case 1:
		if (!r)
			return ZELOERR_WRONGHANDSHAKE;
		// A matched prefix guarantees the characters read behind it exist.
		if (r[0] == '%' && fps_sameprefix(r + 1, mnemonic, n) && r[1 + n] == ' ') {
			// In "%FHO 0" this skips the percent sign, three letters and the space, leaving the
			// cursor at index 5. A failed match leaves the cursor where it was.
			cursor = r + n + 2;
			return 1;
		}
		if (fps_sameprefix(r, mnemonic, n) && r[n] == ' ') {
			cursor = r + n + 1;
			return 1;
		}
		return ZELOERR_WRONGHANDSHAKE;
	case 2:
		if (r && fps_sameprefix(r, mnemonic, n) && r[n] == ' ' && r[n + 1] == '?' && r[n + 2] == ' ') {
			cursor = r + n + 3;
			return 1;
		}
		return ZELOERR_WRONGHANDSHAKE;
	default:
		return ZELOERR_UNREACH;
	}
}

double fpscommand::get_triggerready_protectiontime() const
{
	return triggerready_protectiontime;
}

int fpscommand::is_submit_forced() const
{
	// A command that can be set but not queried offers no way to read its value back, so it is
	// sent every time.
	if ((support_flags & (FPSCMD_QUERYABLE | FPSCMD_SETTABLE)) == FPSCMD_SETTABLE)
		return 1;
	if (support_flags & FPSCMD_VOLATILE)
		return 1;
	return force_submit ? 1 : 0;
}
