/*
 * The four-value window commands "FDH" and "FDV" (start and length of each
 * of two sensor halves): their ranges, texts and answers.
 */
#include "fpscommand.h"

#include "fpstext.h"
#include "misctext.h"
#include "zeloapi4.h"

// Keeps four parts, two starts followed by two lengths, and turns them into command text and back.
// support_range fills the bounds and default of one part at a time, and is_support then judges
// values against those bounds. check_submit compares four new values with those last stored by
// set_value or interpret_response, so the caller can tell an unchanged setting from a new one. The
// set text may drop the fourth number, and the answer reader fills it in again by the same rule.
fcmd_FDHV::fcmd_FDHV(const char *mnemonic_) : fpscommand(CMDTYPE_FDHV, 0x30404, mnemonic_, ""), parts()
{
}

int fcmd_FDHV::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, parts[0].valuedefault, parts[1].valuedefault, parts[2].valuedefault,
			       parts[3].valuedefault);
}

int fcmd_FDHV::interpret_response(const char *reply, int length)
{
	int n = fps_answerlength(reply, length);
	int r = fpscommand::interpret_response(reply, n);
	if (r < 0)
		return r;
	// Steps over the mnemonic and one separator: in "FDH 0,8,100" the numbers begin at offset 4.
	int p = mnemonic_length + 1;
	if (p > n)
		return ZELOERR_WRONGHANDSHAKE;
	// Three numbers at least (the second length may be left out when it
	// equals the first); anything shorter is refused and nothing is stored.
	const char *cursor = reply + p;
	// Collects the numbers outside parts, so that a bad fourth number also leaves the stored
	// values as they were.
	int v[4];
	for (int i = 0; i < 3; ++i) {
		if (i > 0) {
			if (*cursor != ',')
				return ZELOERR_WRONGHANDSHAKE;
			++cursor;
		}
		if (!reply_atoi(cursor, v[i]))
			return ZELOERR_WRONGHANDSHAKE;
	}
	if (*cursor == ',') {
		++cursor;
		if (!reply_atoi(cursor, v[3]))
			return ZELOERR_WRONGHANDSHAKE;
	} else {
		// "0,8,100" is thus stored as 0, 8, 100, 100.
		v[3] = v[2];
	}
	for (int i = 0; i < 4; ++i)
		parts[i].value = v[i];
	return r;
}

int fcmd_FDHV::check_submit(int a, int b, int c, int d)
{
	if (is_submit_forced())
		return 1;
	return (a != parts[0].value || b != parts[1].value || c != parts[2].value || d != parts[3].value) ? 1 : 0;
}

int fcmd_FDHV::get_submit_text(char *buffer, int size, int a, int b, int c, int d) const
{
	// Equal lengths take the short form: 0, 8, 100, 100 is written as "0,8,100".
	if (c == d)
		return fps_format(buffer, size, "%s %d,%d,%d%s", mnemonic, a, b, c, option);
	return fps_format(buffer, size, "%s %d,%d,%d,%d%s", mnemonic, a, b, c, d, option);
}

// An index outside 0 to 3 gives -1, which a caller cannot tell from a stored -1.
int fcmd_FDHV::get_value(int i) const
{
	return (i >= 0 && i <= 3) ? parts[i].value : -1;
}

int fcmd_FDHV::get_valuedefault(int i) const
{
	return (i >= 0 && i <= 3) ? parts[i].valuedefault : -1;
}

int fcmd_FDHV::get_value(int &a, int &b, int &c, int &d) const
{
	a = parts[0].value;
	b = parts[1].value;
	c = parts[2].value;
	d = parts[3].value;
	return 1;
}

int fcmd_FDHV::get_valuedefault(int &a, int &b, int &c, int &d) const
{
	a = parts[0].valuedefault;
	b = parts[1].valuedefault;
	c = parts[2].valuedefault;
	d = parts[3].valuedefault;
	return 1;
}

void fcmd_FDHV::set_value(int i, int v)
{
	if (i >= 0 && i <= 3)
		parts[i].value = v;
}

void fcmd_FDHV::set_valuedefault(int i, int v)
{
	if (i >= 0 && i <= 3)
		parts[i].valuedefault = v;
}

void fcmd_FDHV::set_value(int a, int b, int c, int d)
{
	parts[0].value = a;
	parts[1].value = b;
	parts[2].value = c;
	parts[3].value = d;
}

void fcmd_FDHV::set_valuedefault(int a, int b, int c, int d)
{
	parts[0].valuedefault = a;
	parts[1].valuedefault = b;
	parts[2].valuedefault = c;
	parts[3].valuedefault = d;
}

// Describes one part, so a full command needs a call for each index from 0 to 3. It replaces a
// default set earlier, and a bad index leaves the flags alone too.
void fcmd_FDHV::support_range(int i, int min, int max, int step, int defaultvalue)
{
	if (i < 0 || i > 3)
		return;
	support_flags |= FPSCMD_QUERYABLE | FPSCMD_SETTABLE;
	parts[i].min = min;
	parts[i].max = max;
	parts[i].step = step;
	parts[i].valuedefault = defaultvalue;
}

int fcmd_FDHV::get_support_range(int i, int &min, int &max, int &step) const
{
	if (i < 0 || i > 3)
		return 0;
	min = parts[i].min;
	max = parts[i].max;
	step = parts[i].step;
	return 1;
}

int fcmd_FDHV::is_support(int i, int v) const
{
	return i >= 0 && i <= 3 && parts[i].min <= v && v <= parts[i].max;
}

// Each value must fit its own range, and each half must also end within its largest length. With a
// largest length of 1000, start 600 and length 400 pass, while 600 and 500 end at 1100 and are
// refused.
int fcmd_FDHV::is_support(int a, int b, int c, int d) const
{
	if (!is_support(0, a) || !is_support(1, b) || !is_support(2, c) || !is_support(3, d))
		return 0;
	// Starts and lengths are checked in a wider type: their sum may pass the int range.
	return (int64_t)a + c <= parts[2].max && (int64_t)b + d <= parts[3].max;
}

// Writes all four numbers even when the lengths are equal, unlike the set text.
int fcmd_FDHV::get_reply_text(char *buffer, int size) const
{
	return fps_format(buffer, size, "%s %d,%d,%d,%d%s", mnemonic, parts[0].value, parts[1].value, parts[2].value,
			  parts[3].value, option);
}
