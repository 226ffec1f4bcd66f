/*
 * Commands as properties: a command's support and flags become a
 * property's attributes, range, value list and default, and a value set
 * by the application becomes a command that is sent or stacked.
 */
#include "viewtavo.h"

#include <algorithm>
#include <strings.h>
#include <vector>

#include "property.h"
#include "valuetable.h"
#include "zeloerr.h"

namespace {

// The low four bits of idbits carry the channel, so 0x23 gives channel 3.
int channel_of(int idbits)
{
	return idbits & 0xF;
}

int is_real_property(const zelo_property *p)
{
	return (p->get_attribute() & ZPROP_TYPE_MASK) == ZPROP_TYPE_REAL;
}

// Only the low byte of a row's code is the camera's letter; higher bits are dropped.
char letter_of(const VALUEMAP &row)
{
	return (char)(row.code & 0xFF);
}

/* The map row of exactly this value; null when none. */
const VALUEMAP *row_of_value(const VALUEMAP *map, double value)
{
	// A null map yields null, and a row with code 0 ends the map. The comparison is exact, so the
	// value must be one the map itself holds.
	for (const VALUEMAP *row = map; row != nullptr && row->code != 0; row++)
		if (row->value == value)
			return row;
	return nullptr;
}

const VALUEMAP_STRING *row_of_value(const VALUEMAP_STRING *map, double value)
{
	for (const VALUEMAP_STRING *row = map; row != nullptr && row->code != nullptr; row++)
		if (row->value == value)
			return row;
	return nullptr;
}

void support_sorted(zelo_property *p, std::vector<int> &values)
{
	// std::unique drops only equal neighbours, so the sort has to come first: 3, 1, 3 becomes 1,
	// 3. Several rows of a map may share one value.
	std::sort(values.begin(), values.end());
	values.erase(std::unique(values.begin(), values.end()), values.end());
	p->support_modearray(values.data(), (int)values.size());
}

} // namespace

/*
 * Attributes.
 */

int viewtavo::get_propattr(const command *cmd)
{
	// Attribute 0 means there is no usable command, and the callers below test for it.
	if (cmd == nullptr || !cmd->is_supported())
		return 0;
	int attr;
	// A supported command that cannot be read is taken as write-only without asking is_settable().
	if (cmd->is_readable())
		attr = cmd->is_settable() ? ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE : ZPROP_ATTR_READABLE;
	else
		attr = ZPROP_ATTR_WRITABLE;
	const uint32_t s = cmd->get_support();
	if (s & COMMAND_SUPPORT_VOLATILE)
		attr |= PROPATTR_VOLATILE;
	if (s & COMMAND_SUPPORT_DATASTREAM)
		attr |= ZPROP_ATTR_DATASTREAM;
	if (s & COMMAND_SUPPORT_READYSET)
		attr |= ZPROP_ATTR_ACCESSREADY;
	if (s & COMMAND_SUPPORT_BUSYSET)
		attr |= ZPROP_ATTR_ACCESSBUSY;
	if (cmd->get_exchange() & COMMAND_EXCHANGE_ALWAYS)
		attr |= PROPATTR_ACTION;
	return attr;
}

// Returns 0 with only attr written when the command has no attributes; the range and the default
// then keep what the caller had in them.
int viewtavo::get_propattr(const cmd_long *cmd, int &attr, int &min, int &max, int &step, int &valuedefault)
{
	attr = get_propattr(static_cast<const command *>(cmd));
	if (attr == 0)
		return 0;
	int32_t lo = 0, hi = 0, st = 0;
	cmd->get_support_range(lo, hi, st);
	min = lo;
	max = hi;
	step = st;
	valuedefault = cmd->get_valuedefault();
	return 1;
}

// Unlike the range form this returns 1 even when attr is 0, so the caller has to look at attr. The
// list may come back null.
int viewtavo::get_propattr(const cmd_long *cmd, int &attr, const array_long *&values)
{
	attr = get_propattr(static_cast<const command *>(cmd));
	values = cmd != nullptr ? cmd->get_support_array() : nullptr;
	return 1;
}

void viewtavo::translate_attributes(zelo_property *p, const command *cmd)
{
	if (p == nullptr)
		return;
	const int attr = get_propattr(cmd);
	// Attribute 0 is written too, so a property whose command is unsupported loses its attributes.
	// The attr test after it also guards cmd, since a null command always gives 0.
	p->set_attribute(attr);
	/* The attribute bit that follows the command's settability. */
	if (attr != 0 && (cmd->get_support() & COMMAND_SUPPORT_QUERYINIT)) {
		if (cmd->is_settable())
			p->set_attribute2(PROPATTR2_SETTABLE, 0);
		else
			p->set_attribute2(0, PROPATTR2_SETTABLE);
	}
}

/*
 * Support values.
 */

void viewtavo::translate_support_values(zelo_property *p, const cmd_long *cmd)
{
	if (p == nullptr || cmd == nullptr)
		return;
	const array_long *list = cmd->get_support_array();
	int32_t min = 0, max = 0, step = 0;
	// A non-empty list wins over the range, which is asked for only when there is no list.
	if (list != nullptr && list->count() > 0) {
		p->support_modearray(*list);
	} else if (cmd->get_support_range(min, max, step)) {
		if (is_real_property(p))
			p->support_range(min, max, step);
		else
			p->support_longrange(min, max, step);
	} else {
		// With neither a list nor a range the property keeps its former support and default.
		return;
	}
	if (cmd->is_supported())
		p->set_valuedefault(cmd->get_valuedefault());
}

void viewtavo::translate_support_values(zelo_property *p, const cmd_real *cmd)
{
	if (p == nullptr || cmd == nullptr)
		return;
	double min = 0, max = 0, step = 0;
	cmd->get_support_range(min, max, step);
	p->support_range(min, max, step);
	p->set_valuedefault(cmd->get_valuedefault());
}

void viewtavo::translate_support_values(zelo_property *p, const cmd_char *cmd, const VALUEMAP *map)
{
	if (p == nullptr || cmd == nullptr || map == nullptr)
		return;
	// The map is walked from letters to values: each row whose letter the command supports adds
	// its value, and rows of unsupported letters are left out.
	std::vector<int> values;
	for (const VALUEMAP *row = map; row->code != 0; row++)
		if (cmd->is_support(letter_of(*row)))
			values.push_back((int)row->value);
	support_sorted(p, values);
	// The first row with the command's default letter gives the default; it stays 0 when no row
	// has that letter.
	double valuedefault = 0;
	for (const VALUEMAP *row = map; row->code != 0; row++)
		if (letter_of(*row) == cmd->get_valuedefault()) {
			valuedefault = row->value;
			break;
		}
	p->set_valuedefault(valuedefault);
}

void viewtavo::translate_support_values(zelo_property *p, const cmd_textlist *cmd, const VALUEMAP_STRING *map)
{
	if (p == nullptr || cmd == nullptr || map == nullptr)
		return;
	std::vector<int> values;
	for (const VALUEMAP_STRING *row = map; row->code != nullptr; row++)
		if (cmd->is_support(row->code))
			values.push_back((int)row->value);
	support_sorted(p, values);
	// A null default text skips the search and leaves the default at 0. The match ignores case,
	// and the first matching row wins.
	const char *wanted = cmd->get_defaulttext();
	double valuedefault = 0;
	for (const VALUEMAP_STRING *row = map; wanted != nullptr && row->code != nullptr; row++)
		if (strcasecmp(row->code, wanted) == 0) {
			valuedefault = row->value;
			break;
		}
	p->set_valuedefault(valuedefault);
}

void viewtavo::translate_support_values(zelo_property *p, const double *values, int n)
{
	if (p == nullptr || values == nullptr || n < 2)
		return;
	// The values must be in ascending order, since the ends become the range and the smallest gap
	// becomes the step: 1, 2, 4, 8 gives 1 to 8 with step 1. At least two values are needed to
	// have a gap.
	double step = values[1] - values[0];
	for (int i = 2; i < n; i++)
		step = std::min(step, values[i] - values[i - 1]);
	p->support_range(values[0], values[n - 1], step);
	p->set_valuedefault(values[0]);
}

/*
 * Setters: the command is checked, then sent (or stacked), then the
 * property takes the value; a refusal leaves the property as it was.
 */

int viewtavo::set_propertyvalue_long(zelo_property *p, int idbits, cmd_long *cmd, double value, int sendnow)
{
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	// The fraction is cut off before the support check, so 2.9 is checked, sent and stored as 2.
	const int v = (int)value;
	if (!cmd->is_support(v))
		return ZELOERR_INVALIDPARAM;
	// A stacked value reports 1, as nothing has been sent that could fail yet.
	int r = 1;
	if (sendnow) {
		r = _submit_long(cmd, v);
		if (r < 0)
			return r;
	} else {
		_stack_long(cmd, v);
	}
	p->set_value(v, channel_of(idbits), 0);
	return r;
}

int viewtavo::set_propertyvalue_real(zelo_property *p, int idbits, cmd_real *cmd, double value)
{
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	if (!cmd->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int r = _submit_real(cmd, value);
	if (r >= 0)
		p->set_value(value, channel_of(idbits), 0);
	return r;
}

int viewtavo::set_propertyvalue_char(zelo_property *p, cmd_char *cmd, double value, char letter)
{
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	// The caller picks the letter; value is only what the property will show, and nothing here
	// checks that the two belong together.
	if (!cmd->is_support(letter))
		return ZELOERR_INVALIDPARAM;
	const int r = _submit_char(cmd, letter, 0);
	if (r < 0)
		return r;
	p->set_value((int)value);
	return 1;
}

int viewtavo::set_propertyvalue_char(zelo_property *p, cmd_char *cmd, double value, const VALUEMAP *map)
{
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	const VALUEMAP *row = row_of_value(map, value);
	// A value missing from the map is ZELOERR_UNREACH, while a mapped letter that the command does
	// not support is ZELOERR_INVALIDPARAM.
	if (row == nullptr)
		return ZELOERR_UNREACH;
	const char letter = letter_of(*row);
	if (!cmd->is_support(letter))
		return ZELOERR_INVALIDPARAM;
	char inhibit = 0;
	if ((p->get_attribute2() & ZPROP_ATTR2_INHIBIT) && cmd->get_inhibitvalue(inhibit)) {
		/* The camera holds the inhibit letter; the wanted one waits
		 * until the property is released. */
		const int r = _submit_char(cmd, inhibit, 0);
		if (r < 0)
			return r;
		// The wanted letter is stacked only after the inhibit letter was accepted, and this path
		// returns without writing the property's value.
		cmd->set_stackvalue(letter);
		return 1;
	}
	const int r = _submit_char(cmd, letter, 0);
	if (r < 0)
		return r;
	p->set_value((int)value);
	return 1;
}

int viewtavo::set_propertyvalue_text(zelo_property *p, cmd_textlist *cmd, double value, const char *text)
{
	// Support is checked before settability here, so an unsupported text gives
	// ZELOERR_INVALIDPARAM even on a command that cannot be set.
	if (!cmd->is_support(text))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	const int r = _submit_textlist(cmd, text);
	if (r < 0)
		return r;
	p->set_value((int)value);
	return 1;
}

int viewtavo::set_propertyvalue_text(zelo_property *p, cmd_textlist *cmd, double value, const VALUEMAP_STRING *map,
				     int idbits)
{
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	const VALUEMAP_STRING *row = row_of_value(map, value);
	if (row == nullptr)
		return ZELOERR_UNREACH;
	if (!cmd->is_support(row->code))
		return ZELOERR_INVALIDPARAM;
	const int r = _submit_textlist(cmd, row->code);
	if (r < 0)
		return r;
	p->set_value((int)value, channel_of(idbits));
	return 1;
}

int viewtavo::set_propertyvalue_mappedreal(zelo_property *p, int idbits, cmd_long *cmd, const double *table, int n,
					   double value, int sendnow)
{
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	// The camera takes the index, not the value. With the table 0.5, 1.0, 2.0 and a found index of
	// 1, the command gets 1 and the property 1.0. Without a table the value itself is the index.
	const int index = table != nullptr ? search_from_valuemap(value, table, n) : (int)value;
	if (index < 0 || !cmd->is_support(index))
		return ZELOERR_INVALIDPARAM;
	int r = 1;
	if (sendnow) {
		r = _submit_long(cmd, index);
		if (r < 0)
			return r;
	} else {
		_stack_long(cmd, index);
	}
	// The property takes the table's entry rather than the requested value, so it shows what the
	// index stands for.
	p->set_value(table != nullptr ? table[index] : index, channel_of(idbits), 0);
	return r;
}
