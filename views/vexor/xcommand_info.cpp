/*
 * The gen-1 commands that read structured replies: the camera information
 * letters of "?CAI" and the gain table of "GL".
 */
#include "xcommand.h"

#include <limits.h>
#include <string.h>

#include "vexortext.h"
#include "zeloapi4.h"

/* cmd_xCAI */

cmd_xCAI::cmd_xCAI(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XCAI, attr_, reserved_, mnemonic_, suffix_), letter(0), replybuffer{}, value_I(0), value_H(0), value_V(0),
	  model{}, binning{}, binning_mask(0)
{
}

int cmd_xCAI::get_submit_text(char *buffer, int size, char c) const
{
	return vexortext_format(buffer, size, "%s %c%s", mnemonic, c, suffix);
}

int cmd_xCAI::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, letter);
}

int cmd_xCAI::get_query_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, letter);
}

// Each character of the text becomes one accepted letter. A null text counts as empty, but the
// command is marked as supported all the same.
void cmd_xCAI::support_range(const char *text)
{
	set_supported();
	letters.clear();
	// Going through unsigned char keeps a byte above 127 from being stored as a negative number.
	for (const char *p = text ? text : ""; *p; p++)
		letters.append((unsigned char)*p);
}

void cmd_xCAI::support_range(const array_long &l)
{
	set_supported();
	letters = l;
}

int cmd_xCAI::interpret_response(const char *reply, int length)
{
	int n = vexortext_copy(replybuffer, sizeof replybuffer, reply, vexortext_length(reply, length));
	char head[8];
	int headlength = vexortext_format(head, sizeof head, "CAI %c", letter);
	// The reply must repeat the letter that was asked, so an answer to another letter is not
	// stored under this one. A NAK returns 1 and leaves the values alone, so a refused letter does
	// not count as a failed exchange.
	if (headlength < 0 || n < headlength || memcmp(replybuffer, head, (size_t)headlength) != 0)
		return n > 0 && replybuffer[0] == XCMD_NAK ? 1 : ZELOERR_WRONGHANDSHAKE;
	// The word after the letter, up to the next blank.
	int at = headlength;
	while (at < n && (replybuffer[at] == ' ' || replybuffer[at] == '\t' || replybuffer[at] == '\r' || replybuffer[at] == '\n'))
		at++;
	int end = at;
	while (end < n && replybuffer[end] != ' ' && replybuffer[end] != '\t' && replybuffer[end] != '\r' && replybuffer[end] != '\n')
		end++;
	// A matching head without a word is accepted too, and the earlier value stays.
	if (end == at)
		return 1;
	// Replies to other letters are accepted, but their text remains only in replybuffer.
	switch (letter) {
	case 'T':
		vexortext_copy(model, sizeof model, replybuffer + at, end - at);
		break;
	case 'I':
		value_I = vexortext_decimal(replybuffer + at, end - at);
		break;
	case 'H':
		value_H = vexortext_decimal(replybuffer + at, end - at);
		break;
	case 'V':
		value_V = vexortext_decimal(replybuffer + at, end - at);
		break;
	case 'B':
		vexortext_copy(binning, sizeof binning, replybuffer + at, end - at);
		interpret_supportbinning();
		break;
	}
	return 1;
}

// Adds up the comma-separated numbers as a mask and returns the last one: "1,2,4" gives a mask of
// 7 and returns 4. Because it is a sum, a repeated number shifts the bits: "2,2" gives 4.
int cmd_xCAI::interpret_supportbinning()
{
	int n = vexortext_length(binning, sizeof binning);
	int64_t sum = 0;
	int32_t last = 0;
	int at = 0;
	while (at < n) {
		int comma = at;
		while (comma < n && binning[comma] != ',')
			comma++;
		last = vexortext_decimal(binning + at, comma - at);
		sum += last;
		at = comma + 1;
	}
	// The sum runs in 64 bits and is limited only here, so a long list cannot overflow the 32-bit
	// mask.
	if (sum > INT_MAX)
		sum = INT_MAX;
	if (sum < INT_MIN)
		sum = INT_MIN;
	binning_mask = (int32_t)sum;
	return last;
}

/* cmd_xGL */

cmd_xGL::cmd_xGL(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XGL, attr_, reserved_, mnemonic_, suffix_), taps(0), dual(0), table(nullptr)
{
}

cmd_xGL::~cmd_xGL()
{
	delete[] table;
}

int cmd_xGL::get_reply_text(char *buffer, int size) const
{
	return put_bare(buffer, size);
}

int cmd_xGL::get_query_text(char *buffer, int size) const
{
	// Without a tap count there is nothing to ask for; the result is 0 and the buffer is not
	// written.
	if (taps == 0)
		return 0;
	return vexortext_format(buffer, size, "%s%d%s", mnemonic, taps, suffix);
}

int cmd_xGL::get_submit_text(char *, int) const
{
	return 0;
}

void cmd_xGL::set_numberof_tap(int t, int d)
{
	// The count comes from the camera's settings report and sizes the table.
	if (t <= 0 || t > MAXTAPS)
		return;
	taps = t;
	dual = d ? 1 : 0;
	delete[] table;
	set_supported();
	// Entries start at 0. With dual set, the second set of taps follows the first in the same
	// array.
	table = new int32_t[(size_t)taps * (dual ? 2 : 1)]();
}

int cmd_xGL::interpret_response(const char *reply, int length)
{
	int rest = vexortext_length(reply, length);
	if (rest > 0 && reply[0] == XCMD_NAK)
		return ZELOERR_WRONGHANDSHAKE;
	// Without a table the reply is accepted but nothing is kept.
	if (!table)
		return 1;
	// From the last entry back: each takes the number after the last comma left.
	for (int e = taps * (dual ? 2 : 1) - 1; e >= 0; e--) {
		// Working backwards leaves any leading fields unread: with two entries, "1,10,20" stores
		// 20, then 10, and ignores the 1.
		int comma = rest - 1;
		while (comma >= 0 && reply[comma] != ',')
			comma--;
		// With no comma left, the first number fills all remaining entries: for four entries "5,7"
		// gives 5,5,5,7 and "5" sets all four.
		if (comma < 0) {
			int32_t v = vexortext_decimal(reply, rest);
			for (; e >= 0; e--)
				table[e] = v;
			break;
		}
		table[e] = vexortext_decimal(reply + comma + 1, rest - comma - 1);
		rest = comma;
	}
	return 1;
}

int cmd_xGL::get_gaintable_index(int tap, int second) const
{
	if (tap < 0 || tap >= taps || !table)
		return -1;
	if (second && !dual)
		return -1;
	// Returns the stored value, not a position; -1 stands for a missing entry. With 4 taps, tap 1
	// of the second set is entry 5.
	return table[second ? taps + tap : tap];
}
