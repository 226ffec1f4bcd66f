/*
 * The gen-2 commands over patterns, regions and per-block or per-table
 * values: the test pattern, the real-time gain correction regions, the
 * sensor block values, the calibration table status and the calibration
 * regions.
 */
#include "xcommand2.h"

#include <stdarg.h>
#include <string.h>

#include "vexortext.h"
#include "zeloapi4.h"

namespace {

constexpr char NAK = 0x15;

// A plain range test, so a reply byte above 127 is simply not a digit; isdigit would be undefined
// for a negative char.
bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

/* start within [min, max] and, for a positive step, on its grid. */
bool on_grid(int32_t v, int32_t min, int32_t max, int32_t step)
{
	// The difference is taken in 64 bits because v - min can overflow int32_t when min is far
	// below zero. With min 4, max 100 and step 8, 12 passes (8 % 8 is 0) and 16 fails (12 % 8 is
	// 4).
	return v >= min && v <= max && (step <= 0 || ((int64_t)v - min) % step == 0);
}

} // namespace

/* cmd2_xTP */

cmd2_xTP::cmd2_xTP(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_TP, attr_, groups, mnemonic_, suffix_), rangemask(0), sel{}, data{}, format("%s%d,%d,%d,%d")
{
}

// Maps a kind to its slot in data: 1, 2 and 3 keep their number and 8 goes to slot 4. Any other
// kind falls into slot 0. set_values and is_support_data index data with the result unchecked, so
// it has to stay below KINDS.
int cmd2_xTP::get_cmd_kindindex(int kind)
{
	switch (kind) {
	case 1:
		return 1;
	case 2:
		return 2;
	case 3:
		return 3;
	case 8:
		return 4;
	default:
		return 0;
	}
}

// Inverse of get_cmd_kindindex for slots 1 to 4, so 4 gives back 8. Slot 0 and indices out of
// range give 0.
int cmd2_xTP::get_cmd_kindvalue(int index)
{
	switch (index) {
	case 1:
		return 1;
	case 2:
		return 2;
	case 3:
		return 3;
	case 4:
		return 8;
	default:
		return 0;
	}
}

// Reads the rest of a caller's variadic arguments up to the first 0. A 0 can therefore be accepted
// only as the default d, which is added before the loop. The caller owns args and pairs va_start
// with va_end.
void cmd2_xTP::support_list(int which, int d, va_list args)
{
	selector &s = sel[which];
	s.valuedefault = d;
	auto add = [&s](int v) {
		// The first value seeds both bounds; otherwise the initial minimum would stay below a list
		// such as 2, 3. With d 2 and then 3, 1 the bounds go 2..2, 2..3, 1..3.
		if (s.supportlist.count() == 0)
			s.min = s.max = v;
		s.supportlist.append(v);
		if (v < s.min)
			s.min = v;
		if (v > s.max)
			s.max = v;
	};
	add(d);
	for (int v = va_arg(args, int); v != 0; v = va_arg(args, int))
		add(v);
	// Bits 0 to 2 stand for the three selectors and bit 3 for the data ranges. The command becomes
	// supported once all four are set, in whatever order the calls arrive.
	rangemask |= 1 << which;
	if (rangemask == 15)
		set_supported();
}

// The argument list must end with 0, or support_list reads past the arguments that were passed.
// The same holds for the polarity and kind variants.
void cmd2_xTP::support_range_switch(int d, ...)
{
	va_list args;
	va_start(args, d);
	support_list(0, d, args);
	va_end(args);
}

void cmd2_xTP::support_range_polarity(int d, ...)
{
	va_list args;
	va_start(args, d);
	support_list(1, d, args);
	va_end(args);
}

void cmd2_xTP::support_range_kind(int d, ...)
{
	va_list args;
	va_start(args, d);
	support_list(2, d, args);
	va_end(args);
}

// index is a slot as get_cmd_kindindex returns it, not the kind itself: the range for kind 8
// belongs at index 4. One recorded slot is enough to set bit 3 of rangemask.
void cmd2_xTP::support_range_data(int index, int min, int max, int step, int d)
{
	if (index < 0 || index >= KINDS)
		return;
	// The whole entry is rewritten, so the current value is carried over by hand; only the limits
	// and the default change.
	data[index] = {data[index].value, min, max, step, d};
	rangemask |= 8;
	if (rangemask == 15)
		set_supported();
}

int cmd2_xTP::get_support_range_data(int index, int32_t &min, int32_t &max, int32_t &step, int32_t &d) const
{
	if (index < 0 || index >= KINDS)
		return 0;
	min = data[index].min;
	max = data[index].max;
	step = data[index].step;
	d = data[index].valuedefault;
	return 1;
}

void cmd2_xTP::get_values(int &sw, int &polarity, int &kind, int &d) const
{
	sw = sel[0].value;
	polarity = sel[1].value;
	kind = sel[2].value;
	d = get_data_value();
}

// Stores without a range check. The data value goes to the slot of the given kind, so the other
// slots keep their values when the kind changes.
void cmd2_xTP::set_values(int sw, int polarity, int kind, int d)
{
	sel[0].value = sw;
	sel[1].value = polarity;
	sel[2].value = kind;
	data[get_cmd_kindindex(kind)].value = d;
}

// Fields 0 to 2 are the selectors and 3 is the data value. The latter is judged by the kind stored
// at the moment, so a new kind must be set before its data is tested here; is_support_data takes
// the kind as an argument instead.
int cmd2_xTP::is_support(int field, int v) const
{
	if (field >= 0 && field < 3) {
		static const array_long none;
		const selector &s = sel[field];
		return xcommand2_supports(s.min, s.max, 0, s.supportlist.count() ? s.supportlist : none, v);
	}
	if (field == 3)
		return is_support_data(sel[2].value, v);
	return 0;
}

int cmd2_xTP::is_support_data(int kind, int v) const
{
	static const array_long none;
	const datum &d = data[get_cmd_kindindex(kind)];
	return xcommand2_supports(d.min, d.max, d.step, none, v);
}

int cmd2_xTP::get_submit_text(char *buffer, int size, int sw, int polarity, int kind, int d) const
{
	const int32_t v[4] = {sw, polarity, kind, d};
	return put_values(buffer, size, v, 4);
}

int cmd2_xTP::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, 0, 0, 0, 0);
}

void cmd2_xTP::set_defaultvalue_to_allparameter()
{
	// Each data slot is reset, not just that of the default kind, so a later change of kind starts
	// from that kind's own default.
	for (auto &s : sel)
		s.value = s.valuedefault;
	for (auto &d : data)
		d.value = d.valuedefault;
}

/* cmd2_xUE */

cmd2_xUE::cmd2_xUE(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_UE, attr_, groups, mnemonic_, suffix_), slotcount(0), extent(0), usedcount(0), startmin(0), startmax(0),
	  startstep(0), widthmin(0), widthmax(0), widthstep(0), regions{}, defaults{}, format("%s%d,%d,%d,%d,%d,%d,%d,%d")
{
}

// One start range and one width range serve all slots. extent is not part of this call, and
// is_support_region also compares against it: it starts at 0, which refuses any region ending
// beyond 0.
void cmd2_xUE::support_region_range(int smin, int smax, int sstep, int wmin, int wmax, int wstep)
{
	startmin = smin;
	startmax = smax;
	startstep = sstep;
	widthmin = wmin;
	widthmax = wmax;
	widthstep = wstep;
	set_supported();
}

void cmd2_xUE::get_support_region_range(int32_t &smin, int32_t &smax, int32_t &sstep, int32_t &wmin, int32_t &wmax, int32_t &wstep) const
{
	smin = startmin;
	smax = startmax;
	sstep = startstep;
	wmin = widthmin;
	wmax = widthmax;
	wstep = widthstep;
}

void cmd2_xUE::set_valuedefault(int i, int start, int width)
{
	if (i >= 0 && i < SLOTS)
		defaults[i] = {start, width};
}

int cmd2_xUE::get_valuedefault(int i, int32_t &start, int32_t &width) const
{
	if (i < 0 || i >= SLOTS)
		return 0;
	start = defaults[i].start;
	width = defaults[i].width;
	return 1;
}

// Refuses a bad count, or a null list with a count above zero, before anything is written. The
// regions themselves are not checked against the ranges.
int cmd2_xUE::set_regions(const LINE_REGION *r, int n)
{
	if (n < 0 || n > SLOTS || (n > 0 && !r))
		return 0;
	for (int i = 0; i < n; i++)
		regions[i] = r[i];
	// Clears the slots the new list leaves free, but only up to slotcount: with slotcount 3 and n
	// 1, slots 1 and 2 become 0,0 and later ones are untouched.
	for (int i = n; i < SLOTS && i < slotcount; i++)
		regions[i] = {0, 0};
	usedcount = n;
	return 1;
}

int cmd2_xUE::get_region(int i, LINE_REGION &r) const
{
	if (i < 0 || i >= SLOTS)
		return 0;
	r = regions[i];
	return 1;
}

int cmd2_xUE::is_support_region(const LINE_REGION &r) const
{
	// Unlike in on_grid, the value itself must be a multiple of the step, not its distance from
	// the minimum: with startmin 2 and step 4, 4 passes and 2 fails. A zero step refuses every
	// region, and is tested first because % by zero is undefined. The sum is widened to 64 bits so
	// that it cannot overflow; start 1000 with width 48 needs an extent of at least 1048.
	return r.start >= startmin && r.start <= startmax && startstep != 0 && r.start % startstep == 0 && r.width >= widthmin &&
	       r.width <= widthmax && widthstep != 0 && r.width % widthstep == 0 && (int64_t)r.start + r.width <= extent;
}

// Nonzero means the regions have to be sent. A forced submit wins even over an empty list.
int cmd2_xUE::check_submit(const LINE_REGION *r, int n) const
{
	if (is_submit_forced())
		return 1;
	if (n < 1)
		return 0;
	for (int i = 0; i < n && i < SLOTS; i++)
		if (r[i].start != regions[i].start || r[i].width != regions[i].width)
			return 1;
	return 0;
}

int cmd2_xUE::get_submit_text(char *buffer, int size, const LINE_REGION *r, int n) const
{
	// The text has a fixed number of values, so slots without a region go out as zeroes: a single
	// region 100, 20 gives 100,20 followed by zeroes only.
	int32_t v[2 * SLOTS] = {};
	for (int i = 0; i < n && i < SLOTS; i++) {
		v[2 * i] = r[i].start;
		v[2 * i + 1] = r[i].width;
	}
	return put_values(buffer, size, v, 2 * SLOTS);
}

int cmd2_xUE::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, defaults, SLOTS);
}

void cmd2_xUE::set_defaultvalue_to_allparameter()
{
	usedcount = 0;
	for (int i = 0; i < SLOTS; i++) {
		regions[i] = defaults[i];
		// A default of width 0 marks an unused slot. This counts the used ones, wherever they
		// stand in the array.
		if (defaults[i].width != 0)
			usedcount++;
	}
}

/* cmd2_xZigzag */

cmd2_xZigzag::cmd2_xZigzag(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_ZIGZAG, attr_, groups, mnemonic_, suffix_), min(0), max(0), step(0), sensorcount(0), targetsensorindex(-1),
	  values(nullptr)
{
}

cmd2_xZigzag::~cmd2_xZigzag()
{
	delete[] values;
}

// Only a query command, or one typed as having no parameter, has a query text. Otherwise the
// result is 0 and the buffer is left as it was.
int cmd2_xZigzag::get_query_text(char *buffer, int size) const
{
	if (attr != CMD2ATTR_QUERY && type != CMD2TYPE_NOPARAM)
		return 0;
	return put_indexed(buffer, size, targetsensorindex);
}

// No default is kept for the block values, so there is no text to build and the buffer is not
// touched.
int cmd2_xZigzag::get_defaultsetting_text(char *, int) const
{
	return ZELOERR_UNREACH;
}

void cmd2_xZigzag::support_range(int min_, int max_, int step_)
{
	min = min_;
	max = max_;
	step = step_;
	set_supported();
}

// Drops all values read so far, even when the count stays the same; the new ones start at 0. The
// target index is left alone, which is why interpret_response checks it against the current count.
void cmd2_xZigzag::set_sensorcount(int n)
{
	delete[] values;
	// Cleared before the allocation: if new throws, the destructor would otherwise free the old
	// array a second time.
	values = nullptr;
	sensorcount = n > 0 ? n : 0;
	if (sensorcount)
		values = new int32_t[sensorcount]();
}

int cmd2_xZigzag::interpret_response(const char *reply, int length)
{
	int n = vexortext_length(reply, length);
	// The length test comes first so that reply[0] is read only when it exists. A minus sign is
	// accepted here, while cmd2_xFC takes digits only.
	if (n < 1 || !(is_digit(reply[0]) || reply[0] == '-'))
		return ZELOERR_WRONGHANDSHAKE;
	// The target is the caller's: only the model's sensors have a slot.
	if (targetsensorindex < 0 || targetsensorindex >= sensorcount)
		return ZELOERR_INVALIDPARAM;
	values[targetsensorindex] = vexortext_decimal(reply, n);
	return 1;
}

/* cmd2_xFC */

cmd2_xFC::cmd2_xFC(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_FC, attr_, groups, mnemonic_, suffix_), tablecount(0), targettableindex(-1), values(nullptr)
{
}

cmd2_xFC::~cmd2_xFC()
{
	delete[] values;
}

int cmd2_xFC::get_query_text(char *buffer, int size) const
{
	if (attr != CMD2ATTR_QUERY && type != CMD2TYPE_NOPARAM)
		return 0;
	return put_indexed(buffer, size, targettableindex);
}

int cmd2_xFC::get_defaultsetting_text(char *, int) const
{
	return ZELOERR_UNREACH;
}

// A count of zero or less is ignored and the old table stays, unlike in set_sensorcount, where it
// removes the array.
void cmd2_xFC::set_tablecount(int n)
{
	if (n <= 0)
		return;
	delete[] values;
	tablecount = n;
	values = new int32_t[n]();
	// An index equal to the count is legal and means the whole table, so only a larger one is
	// dropped. The meaning depends on the count: 3 is the whole of three tables but a single entry
	// of five, so set the count first and the target after it.
	if (targettableindex > tablecount)
		targettableindex = -1;
}

// 0 to tablecount - 1 pick one entry and tablecount itself picks all of them. Anything else
// returns 0 and keeps the previous target.
int cmd2_xFC::set_targettableindex(int i)
{
	if (i < 0 || i > tablecount)
		return 0;
	targettableindex = i;
	return 1;
}

int cmd2_xFC::interpret_response(const char *reply, int length)
{
	int n = vexortext_length(reply, length);
	// A refusal from the camera is reported before the target is looked at, so it gives the same
	// error for any target.
	if (n >= 1 && reply[0] == NAK)
		return ZELOERR_WRONGHANDSHAKE;
	if (targettableindex < 0 || targettableindex > tablecount)
		return ZELOERR_INVALIDPARAM;
	if (targettableindex == tablecount) {
		// Without tables values is still null, so the reply is accepted and nothing is stored.
		if (tablecount == 0)
			return 1;
		// The numbers are collected in a scratch array, so a reply that breaks off midway leaves
		// values as they were.
		int32_t *got = new int32_t[tablecount];
		int at = 0;
		for (int i = 0; i < tablecount; i++) {
			if (at >= n || !is_digit(reply[at])) {
				delete[] got;
				return ZELOERR_WRONGHANDSHAKE;
			}
			int end = 0;
			got[i] = vexortext_decimal(reply + at, n - at, &end);
			// end is the number of characters the decimal used, so at now stands on the separator.
			// For "12,0" the first number moves at from 0 to 2, the comma moves it to 3, and the
			// next number is read there.
			at += end;
			// The last number needs no comma, and text behind it is not examined.
			if (i < tablecount - 1) {
				if (at >= n || reply[at] != ',') {
					delete[] got;
					return ZELOERR_WRONGHANDSHAKE;
				}
				at++;
			}
		}
		memcpy(values, got, sizeof(int32_t) * tablecount);
		delete[] got;
		return 1;
	}
	if (n < 1 || !is_digit(reply[0]))
		return ZELOERR_WRONGHANDSHAKE;
	values[targettableindex] = vexortext_decimal(reply, n);
	return 1;
}

/* cmd2_xregionarray */

cmd2_xregionarray::cmd2_xregionarray(cmd2attr attr_, int groups, const char *mnemonic_, const char *suffix_)
	: xcommand2(CMD2TYPE_REGIONARRAY, attr_, groups, mnemonic_, suffix_), countmin(0), countmax(0), countstep(0), countdefault(0),
	  count(0), startmin(0), startmax(0), startstep(0), endmin(0), endmax(0), endstep(0), regions{}, defaults{}
{
}

// This call alone marks the command as supported. The limits from support_region_range are needed
// too before regions can be judged properly.
void cmd2_xregionarray::support_regioncount_range(int min, int max, int step)
{
	countmin = min;
	countmax = max;
	countstep = step;
	set_supported();
}

void cmd2_xregionarray::get_support_regioncount_range(int32_t &min, int32_t &max, int32_t &step) const
{
	min = countmin;
	max = countmax;
	step = countstep;
}

int cmd2_xregionarray::is_support_regioncount(int n) const
{
	// Only four regions have a slot, whatever range a model records.
	return n >= 0 && n <= SLOTS && on_grid(n, countmin, countmax, countstep);
}

// Changes only the count; the regions in the slots stay as they are.
int cmd2_xregionarray::set_regioncount(int n)
{
	if (!is_support_regioncount(n))
		return 0;
	count = n;
	return 1;
}

void cmd2_xregionarray::support_region_range(int smin, int smax, int sstep, int emin, int emax, int estep)
{
	startmin = smin;
	startmax = smax;
	startstep = sstep;
	endmin = emin;
	endmax = emax;
	endstep = estep;
}

void cmd2_xregionarray::get_support_region_range(int32_t &smin, int32_t &smax, int32_t &sstep, int32_t &emin, int32_t &emax,
                                                 int32_t &estep) const
{
	smin = startmin;
	smax = startmax;
	sstep = startstep;
	emin = endmin;
	emax = endmax;
	estep = endstep;
}

int cmd2_xregionarray::is_support_region(const LINE_REGIONPOS &r) const
{
	// Both ends belong to the region, so start and end may be equal, which makes a region of one
	// line.
	return on_grid(r.start, startmin, startmax, startstep) && on_grid(r.end, endmin, endmax, endstep) && r.start <= r.end;
}

int cmd2_xregionarray::is_support(int n, const LINE_REGIONPOS *r) const
{
	if (!is_support_regioncount(n) || (n > 0 && !r))
		return 0;
	for (int i = 0; i < n; i++) {
		if (!is_support_region(r[i]))
			return 0;
		// Regions must be in ascending order and share no line: after 0 to 99 the next may start
		// at 100 but not at 99.
		if (i > 0 && r[i].start <= r[i - 1].end)
			return 0;
	}
	return 1;
}

int cmd2_xregionarray::set_region_default(int i, const LINE_REGIONPOS &r)
{
	// countmax starts at 0 and would refuse each index, so both support ranges have to be recorded
	// before defaults or regions are set.
	if (i < 0 || i >= countmax || i >= SLOTS || !is_support_region(r))
		return 0;
	defaults[i] = r;
	return 1;
}

// Checks this region alone. Order and overlap with its neighbours are tested only by is_support,
// which set_regions goes through, and count is not changed.
int cmd2_xregionarray::set_region(int i, const LINE_REGIONPOS &r)
{
	if (i < 0 || i >= countmax || i >= SLOTS || !is_support_region(r))
		return 0;
	regions[i] = r;
	return 1;
}

int cmd2_xregionarray::get_region(int i, LINE_REGIONPOS &r) const
{
	if (i < 0 || i >= SLOTS)
		return 0;
	r = regions[i];
	return 1;
}

int cmd2_xregionarray::set_regions(int n, const LINE_REGIONPOS *r)
{
	// Everything is checked before the first write, so a refused list changes nothing. Slots from
	// n on keep old contents; count tells how many are current.
	if (!is_support(n, r))
		return 0;
	count = n;
	for (int i = 0; i < n; i++)
		regions[i] = r[i];
	return 1;
}

int cmd2_xregionarray::check_submit(int n, const LINE_REGIONPOS *r) const
{
	if (is_submit_forced() || n != count)
		return 1;
	if (n < 1)
		return 0;
	for (int i = 0; i < n && i < SLOTS; i++)
		if (r[i].start != regions[i].start || r[i].end != regions[i].end)
			return 1;
	return 0;
}

int cmd2_xregionarray::get_submit_text(char *buffer, int size, int n, const LINE_REGIONPOS *r) const
{
	// An empty list still takes three numbers, 0,0,0, which the count followed by pairs would not
	// give.
	if (n == 0) {
		int used = vexortext_format(buffer, size, "%s0,0,0%s", mnemonic, suffix);
		return used < 0 ? used : 1;
	}
	if (n < 0 || n > SLOTS || !r)
		return ZELOERR_INVALIDPARAM;
	int32_t v[1 + 2 * SLOTS];
	// The count comes first, then start and end of each region: 0 to 99 and 200 to 299 give
	// 2,0,99,200,299, which is 1 + 2 * 2 values.
	v[0] = n;
	for (int i = 0; i < n; i++) {
		v[1 + 2 * i] = r[i].start;
		v[2 + 2 * i] = r[i].end;
	}
	return put_values(buffer, size, v, 1 + 2 * n);
}

int cmd2_xregionarray::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, countdefault, defaults);
}

void cmd2_xregionarray::set_defaultvalue_to_allparameter()
{
	// A default count outside the slots becomes 0, so that count does not claim regions that have
	// no slot.
	count = countdefault >= 0 && countdefault <= SLOTS ? countdefault : 0;
	// All slots are copied, not just the first count, since get_region can read any of them.
	memcpy(regions, defaults, sizeof regions);
}
