/*
 * The gen-1 commands over pixel regions and segments: the region lists of
 * "ME", "OE" and "ES", the test pattern "TP" with its data kinds, and the
 * per-segment values of "PS", "PL" and "PY".
 */
#include "xcommand.h"

#include <string.h>

#include "vexortext.h"
#include "zeloapi4.h"

/* cmd_xrangearray */

cmd_xrangearray::cmd_xrangearray(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XRANGEARRAY, attr_, reserved_, mnemonic_, suffix_), count(1), starts(new int32_t[RANGES]()),
	  ends(new int32_t[RANGES]()), countmin(strcmp(mnemonic, "ME") == 0 ? 0 : 1), countmax(RANGES), countstep(1), posmin(0),
	  posmax(0), posstep(0)
{
}

// The object owns both arrays, which the constructor allocates with RANGES zeroed entries each.
cmd_xrangearray::~cmd_xrangearray()
{
	delete[] starts;
	delete[] ends;
}

// Writes no text; the 1 is not a length.
int cmd_xrangearray::get_reply_text(char *, int) const
{
	return 1;
}

// Builds the count followed by start and end pairs: two ranges 0 to 49 and 100 to 149 give
// 2,0,49,100,149 between mnemonic and suffix.
int cmd_xrangearray::get_submit_text(char *buffer, int size, int n, const int32_t *s, const int32_t *e) const
{
	// An empty list has its own fixed text. It is handled before the pointer check, so the arrays
	// may be null in this case.
	if (n <= 0)
		return vexortext_format(buffer, size, "%s0,0,0%s", mnemonic, suffix);
	if (n > RANGES || !s || !e)
		return ZELOERR_INVALIDPARAM;
	int used = vexortext_format(buffer, size, "%s%d", mnemonic, n);
	// A negative result from an append ends the loop and is kept as the return value.
	for (int i = 0; i < n && used >= 0; i++)
		used = vexortext_append(buffer, size, used, ",%d,%d", s[i], e[i]);
	if (used >= 0)
		used = vexortext_append(buffer, size, used, "%s", suffix);
	// Empties the buffer after a failure so that no half-built command is left in it.
	if (used < 0 && buffer && size > 0)
		buffer[0] = 0;
	return used;
}

// A bad index returns 0 and leaves start and end as they were.
int cmd_xrangearray::get_range_value(int index, int32_t &start, int32_t &end) const
{
	if (index < 0 || index >= RANGES)
		return 0;
	start = starts[index];
	end = ends[index];
	return 1;
}

// Copies all RANGES slots whatever the count, so both destinations need that much room. The
// returned count tells how many of them are in use; the rest may hold older values.
int cmd_xrangearray::get_range_value(int32_t *s, int32_t *e) const
{
	memcpy(s, starts, sizeof(int32_t) * RANGES);
	memcpy(e, ends, sizeof(int32_t) * RANGES);
	return count;
}

void cmd_xrangearray::set_range_value(int index, int start, int end)
{
	if (index < 0 || index >= RANGES)
		return;
	starts[index] = start;
	ends[index] = end;
}

// Reads RANGES entries from each source and leaves the count alone.
void cmd_xrangearray::set_range_value(const int32_t *s, const int32_t *e)
{
	memcpy(starts, s, sizeof(int32_t) * RANGES);
	memcpy(ends, e, sizeof(int32_t) * RANGES);
}

// The count is checked before anything changes, so a refused call keeps the old list. Slots from n
// upward keep their old contents, and count alone marks them as unused. With n of 0 the arrays are
// not read.
int cmd_xrangearray::set_value(int n, const int32_t *s, const int32_t *e)
{
	if (n < 0 || n > RANGES)
		return 0;
	count = n;
	for (int i = 0; i < n; i++)
		set_range_value(i, s[i], e[i]);
	return 1;
}

void cmd_xrangearray::support_index_range(int min, int max, int step)
{
	set_supported();
	countmin = min;
	countmax = max;
	countstep = step;
}

int cmd_xrangearray::get_support_index_range(int32_t &min, int32_t &max, int32_t &step) const
{
	min = countmin;
	max = countmax;
	step = countstep;
	return 1;
}

int cmd_xrangearray::is_support_index(int n) const
{
	return xcommand_accepts(countmin, countmax, countstep, n);
}

void cmd_xrangearray::support_position_range(int min, int max, int step)
{
	set_supported();
	posmin = min;
	posmax = max;
	posstep = step;
}

int cmd_xrangearray::get_support_position_range(int32_t &min, int32_t &max, int32_t &step) const
{
	min = posmin;
	max = posmax;
	step = posstep;
	return 1;
}

int cmd_xrangearray::is_support_position(int position) const
{
	return xcommand_accepts(posmin, posmax, posstep, position);
}

int cmd_xrangearray::is_support(int n, const int32_t *s, const int32_t *e) const
{
	// Counts above the four slots are refused whatever range a model records.
	if (!is_support_index(n) || n > RANGES)
		return 0;
	// An empty list ends here, because the next test reads s[0] and e[n - 1].
	if (n <= 0)
		return 1;
	// Only the outermost positions are compared with the position range. The loop below proves the
	// list ascending, so the positions in between lie within these two.
	if (!is_support_position(s[0]) || !is_support_position(e[n - 1]) || s[0] < 0)
		return 0;
	for (int i = 0; i < n; i++) {
		if (e[i] < s[i])
			return 0;
		// Ranges must not share a pixel: after 0 to 49 a start of 49 is refused and 50 is
		// accepted.
		if (i > 0 && s[i] <= e[i - 1])
			return 0;
	}
	return 1;
}

// Returns 1 when the given list differs from the stored one and 0 when they match. A different
// count decides at once, and two empty lists match without the arrays being read.
int cmd_xrangearray::check_submit(int n, const int32_t *s, const int32_t *e) const
{
	if (n != count)
		return 1;
	if (n <= 0)
		return 0;
	for (int i = 0; i < n && i < RANGES; i++)
		if (s[i] != starts[i] || e[i] != ends[i])
			return 1;
	return 0;
}

/* cmd_xTP */

cmd_xTP::cmd_xTP(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XTP, attr_, reserved_, mnemonic_, suffix_), outflag(0), polarity(0), kind(0), data{}, defaults{},
	  outmin(0), outmax(0), outstep(0), polmin(0), polmax(0), polstep(0), kinds{}, datamin{}, datamax{}, datastep{}
{
}

// Maps a kind to its slot in data and in the data range arrays: 0 to 3 map to themselves and 8
// takes slot 4. For any other kind it returns 0 and leaves index unset, so callers must test the
// result before using it.
int cmd_xTP::get_dataarray_num(int k, int &index)
{
	switch (k) {
	case 0:
	case 1:
	case 2:
	case 3:
		index = k;
		return 1;
	case 8:
		index = 4;
		return 1;
	default:
		return 0;
	}
}

// The index starts at 0, so a stored kind without a slot reads slot 0. The single-field set_value
// can store such a kind, as it does not check it.
int cmd_xTP::get_dataarray_num() const
{
	int index = 0;
	get_dataarray_num(kind, index);
	return index;
}

int cmd_xTP::get_reply_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, outflag, polarity, kind, data[get_dataarray_num()]);
}

int cmd_xTP::get_submit_text(char *buffer, int size, int o, int p, int k, int d) const
{
	return vexortext_format(buffer, size, "%s%d,%d,%d,%d%s", mnemonic, o, p, k, d, suffix);
}

// The slot is looked up first, so an unknown kind changes no field. Data kept for the other kinds
// stays, and returns when that kind is selected again.
int cmd_xTP::set_value(int o, int p, int k, int d)
{
	int index;
	if (!get_dataarray_num(k, index))
		return 0;
	outflag = o;
	polarity = p;
	kind = k;
	data[index] = d;
	return 1;
}

void cmd_xTP::set_value(int field, int v)
{
	switch (field) {
	case 0:
		outflag = v;
		break;
	case 1:
		polarity = v;
		break;
	case 2:
		// Changing the kind also changes which slot field 3 reads and writes, so the kind has to
		// be set before its data.
		kind = v;
		break;
	case 3:
		data[get_dataarray_num()] = v;
		break;
	}
}

int32_t cmd_xTP::get_value(int field) const
{
	switch (field) {
	case 0:
		return outflag;
	case 1:
		return polarity;
	case 2:
		return kind;
	case 3:
		return data[get_dataarray_num()];
	}
	return 0;
}

// Writes the data of kind k without selecting that kind.
int cmd_xTP::set_datavalue(int k, int v)
{
	int index;
	if (!get_dataarray_num(k, index))
		return 0;
	data[index] = v;
	return 1;
}

void cmd_xTP::set_datavalue(int v)
{
	data[get_dataarray_num()] = v;
}

int cmd_xTP::get_datavalue(int k, int32_t &v) const
{
	int index;
	if (!get_dataarray_num(k, index))
		return 0;
	v = data[index];
	return 1;
}

int32_t cmd_xTP::get_datavalue() const
{
	return data[get_dataarray_num()];
}

void cmd_xTP::support_range_outputflag(int min, int max, int step)
{
	set_supported();
	outmin = min;
	outmax = max;
	outstep = step;
}

void cmd_xTP::support_range_polarity(int min, int max, int step)
{
	set_supported();
	polmin = min;
	polmax = max;
	polstep = step;
}

void cmd_xTP::support_range_kind(const int k[KINDS])
{
	set_supported();
	for (int i = 0; i < KINDS; i++)
		kinds[i] = k[i];
}

// The lookup comes before set_supported, so a kind without a slot leaves the command's support
// state alone.
int cmd_xTP::support_range_data(int k, int min, int max, int step)
{
	int index;
	if (!get_dataarray_num(k, index))
		return 0;
	set_supported();
	datamin[index] = min;
	datamax[index] = max;
	datastep[index] = step;
	return 1;
}

int cmd_xTP::get_support_range_outputflag(int32_t &min, int32_t &max, int32_t &step) const
{
	min = outmin;
	max = outmax;
	step = outstep;
	return 1;
}

int cmd_xTP::get_support_range_polarity(int32_t &min, int32_t &max, int32_t &step) const
{
	min = polmin;
	max = polmax;
	step = polstep;
	return 1;
}

int cmd_xTP::get_support_range_data(int k, int32_t &min, int32_t &max, int32_t &step) const
{
	int index;
	if (!get_dataarray_num(k, index))
		return 0;
	min = datamin[index];
	max = datamax[index];
	step = datastep[index];
	return 1;
}

// Answers for the kind now selected, and passes on the 0 when that kind has no slot.
int cmd_xTP::get_support_range_data(int32_t &min, int32_t &max, int32_t &step) const
{
	return get_support_range_data(kind, min, max, step);
}

// Compares all KINDS entries, so a 0 filling an otherwise unused place admits kind 0. The table
// starts zeroed, which makes 0 the only kind accepted until a list is recorded.
int cmd_xTP::is_kind(int k) const
{
	for (int i = 0; i < KINDS; i++)
		if (kinds[i] == k)
			return 1;
	return 0;
}

// Field 3 is judged by the data range of the stored kind, so the answer depends on the kind set
// before.
int cmd_xTP::is_support(int field, int v) const
{
	int index = get_dataarray_num();
	switch (field) {
	case 0:
		return xcommand_accepts(outmin, outmax, outstep, v);
	case 1:
		return xcommand_accepts(polmin, polmax, polstep, v);
	case 2:
		return is_kind(v);
	case 3:
		return xcommand_accepts(datamin[index], datamax[index], datastep[index], v);
	}
	return 0;
}

// Judges a whole setting before it is stored: the data is compared with the range of the given k,
// not of the stored kind. The kind needs both a slot and a place in the recorded list.
int cmd_xTP::is_support(int o, int p, int k, int d) const
{
	int index;
	if (!get_dataarray_num(k, index) || !is_kind(k))
		return 0;
	return xcommand_accepts_multi(outmin, outmax, outstep, o) && xcommand_accepts_multi(polmin, polmax, polstep, p) &&
	       xcommand_accepts_multi(datamin[index], datamax[index], datastep[index], d);
}

int32_t cmd_xTP::get_defaultvalue(int field) const
{
	return field >= 0 && field < 4 ? defaults[field] : 0;
}

void cmd_xTP::set_defaultvalue(int field, int v)
{
	if (field >= 0 && field < 4)
		defaults[field] = v;
}

void cmd_xTP::set_defaultvalue(int a, int b, int c, int d)
{
	defaults[0] = a;
	defaults[1] = b;
	defaults[2] = c;
	defaults[3] = d;
}

/* cmd_xZigzag */

cmd_xZigzag::cmd_xZigzag(int32_t attr_, int reserved_, const char *mnemonic_, const char *suffix_)
	: xcommand(CMDTYPE_XZIGZAG, attr_, reserved_, mnemonic_, suffix_), target(-1), replybuffer{}, readflags{}, values{}, min(0),
	  max(0), step(0)
{
}

int cmd_xZigzag::get_reply_text(char *, int) const
{
	return 1;
}

// The query names the segment in target, which is -1 until set_targetindex succeeds. Success
// returns 1 instead of the text length; a negative formatting error is passed on.
int cmd_xZigzag::get_query_text(char *buffer, int size) const
{
	int n = vexortext_format(buffer, size, "%s%d%s", mnemonic, target, suffix);
	return n < 0 ? n : 1;
}

int cmd_xZigzag::get_submit_text(char *buffer, int size, int v) const
{
	return vexortext_format(buffer, size, "%s%d%s", mnemonic, v, suffix);
}

// The value is filed under target, not under an index read from the reply. The target must
// therefore stay unchanged between building the query and interpreting its answer.
int cmd_xZigzag::interpret_response(const char *reply, int length)
{
	int n = vexortext_copy(replybuffer, sizeof replybuffer, reply, vexortext_length(reply, length));
	// An empty reply, or one that does not start with a digit, carries no value: it returns 1 and
	// keeps what was stored.
	if (n == 0 || replybuffer[0] < '0' || replybuffer[0] > '9')
		return 1;
	// The target index is kept by the caller; only the eight segments have a slot.
	if (target < 0 || target >= SEGMENTS)
		return ZELOERR_INVALIDPARAM;
	values[target] = vexortext_decimal(replybuffer, n);
	// From here on get_value returns the stored number instead of -1 for this segment.
	readflags[target] = 1;
	return 1;
}

// A refused index keeps the earlier target.
int cmd_xZigzag::set_targetindex(int i)
{
	if (i < 0 || i >= SEGMENTS)
		return 0;
	target = i;
	return 1;
}

void cmd_xZigzag::support_range(int min_, int max_, int step_)
{
	set_supported();
	min = min_;
	max = max_;
	step = step_;
}

int cmd_xZigzag::get_support_range(int32_t &min_, int32_t &max_, int32_t &step_) const
{
	min_ = min;
	max_ = max;
	step_ = step;
	return 1;
}

// Returns -1 for a bad index and for a segment whose value has not been read yet.
int32_t cmd_xZigzag::get_value(int i) const
{
	if (i < 0 || i >= SEGMENTS || !readflags[i])
		return -1;
	return values[i];
}

// The step is tested before the remainder is taken, so a step of 0 refuses everything instead of
// dividing by zero. The 64-bit difference cannot overflow. With min -10, max 10 and step 4, 2
// passes and 3 does not.
int cmd_xZigzag::is_support(int v) const
{
	return min <= v && v <= max && step > 0 && ((int64_t)v - min) % step == 0;
}
