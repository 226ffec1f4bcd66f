/*
 * The simulated GenICam camera's node: attribute, get and set of a feature
 * by name on the records of gicrecords.h, commands and their status
 * sequences, the register data feature over the memory window, refusals and
 * the traffic log. Nothing is written past a record's own size word.
 */
#include "genicamsim.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

// A name read from a record, bounded by its field (it need not be
// terminated there).
std::string field_text(const char *field, size_t bytes)
{
	// strnlen stops at the field's end, so a name that fills the field without a terminator is
	// read whole and nothing behind it is touched.
	return std::string(field, strnlen(field, bytes));
}

// A text into a record field: cut to the field, terminated when it fits (a
// text of the field's length or more fills it unterminated, as a camera that
// sends its longest names does).
void put_text(char *field, size_t bytes, const std::string &text)
{
	// Zeroing the whole field first supplies the terminator for shorter texts and removes whatever
	// the caller's record held before.
	memset(field, 0, bytes);
	memcpy(field, text.data(), text.size() < bytes ? text.size() : bytes);
}

// Bytes the value part of a type needs in a value record.
int32_t value_bytes(int32_t type)
{
	switch (type) {
	case GICTYPE_INTEGER:
		return (int32_t)sizeof(GICParamInteger);
	case GICTYPE_BOOLEAN:
		return (int32_t)sizeof(GICParamBoolean);
	case GICTYPE_COMMAND:
		return (int32_t)sizeof(GICParamCommand);
	case GICTYPE_FLOAT:
		return (int32_t)sizeof(GICParamFloat);
	case GICTYPE_STRING:
		return (int32_t)sizeof(GICParamString);
	case GICTYPE_ENUMERATION:
		return (int32_t)sizeof(GICParamEnumeration);
	default:
		// No record size fits an unknown type; get_value() and set_value() turn such a type away
		// in the default case of their switches.
		return -1;
	}
}

bool readable(int32_t access)
{
	return access == GICACCESS_READONLY || access == GICACCESS_READWRITE;
}

bool writable(int32_t access)
{
	return access == GICACCESS_WRITEONLY || access == GICACCESS_READWRITE;
}

} // namespace

genicamsim::genicamsim() : m_memorybase(0)
{
}

genicamsim::~genicamsim() = default;

// Called with m_lock held, as the other private helpers are by the public calls here. The
// notification lets a thread waiting on m_changed look at the log again.
void genicamsim::note(const std::string &line)
{
	m_traffic.push_back(line);
	m_changed.notify_all();
}

genicamsim::feature *genicamsim::find(const std::string &name)
{
	auto it = m_features.find(name);
	return it == m_features.end() ? nullptr : &it->second;
}

// Returns the scripted code for this feature and operation, or 0 to let the request go on. With
// after 1 and times 2, the first request passes, the next two are refused and later ones pass. A
// negative times refuses without end.
int genicamsim::refused(const std::string &name, int op)
{
	auto it = m_refusals.find(std::make_pair(name, op));
	if (it == m_refusals.end() || it->second.times == 0)
		return 0;
	if (it->second.after > 0) {
		it->second.after--;
		return 0;
	}
	const int32_t code = it->second.code;
	if (it->second.times > 0)
		it->second.times--;
	return code;
}

// Finds the storage that holds the feature's value now. A feature with a selector has one value
// for each text of the selector, so changing the selector switches which value is read and
// written. A selector text met for the first time starts from the feature's initial value.
genicamsim::value &genicamsim::slot(feature &f)
{
	if (f.selector.empty())
		return f.current;
	feature *sel = find(f.selector);
	const std::string key = sel != nullptr ? sel->current.s : std::string();
	auto it = f.current_per.find(key);
	if (it == f.current_per.end())
		it = f.current_per.insert(std::make_pair(key, f.initial)).first;
	return it->second;
}

int genicamsim::read(feature &f, value &out)
{
	// A memory feature has no value of its own: the feature named in f.memory holds an absolute
	// address, and the data are the four bytes there.
	if (!f.memory.empty()) {
		feature *address = find(f.memory);
		if (address == nullptr)
			return NOTREADABLE;
		uint8_t b[4];
		const uint64_t at = (uint64_t)slot(*address).i;
		// The size is tested before 4 is subtracted from it, and the base before it is subtracted
		// from the address, so neither unsigned difference can wrap. With base 0x1000 and 16
		// bytes, 0x100C is the last valid address.
		if (at < m_memorybase || m_memory.size() < 4 || at - m_memorybase > m_memory.size() - 4)
			return BADADDRESS;
		memcpy(b, m_memory.data() + (at - m_memorybase), 4);
		out = value();
		// Little-endian and zero-extended: bytes 78 56 34 12 give 0x12345678, and the result is
		// never negative.
		out.i = (int64_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
		return 1;
	}
	value &v = slot(f);
	if (!f.sequence.empty()) {
		// A status sequence: each read takes its front step; the last step
		// becomes the value.
		step &s = f.sequence.front();
		// A step without a count becomes the lasting value and is dropped. A counted step only
		// overrides the text of this answer and leaves the stored value alone. For "Busy*2,Done",
		// two reads give Busy, and the third stores and returns Done.
		if (s.reads < 0) {
			v.s = s.text;
			f.sequence.pop_front();
		} else {
			out = v;
			out.s = s.text;
			if (--s.reads <= 0)
				f.sequence.pop_front();
			return 1;
		}
	}
	out = v;
	return 1;
}

int genicamsim::write(feature &f, const value &in)
{
	if (!f.memory.empty()) {
		feature *address = find(f.memory);
		if (address == nullptr)
			return NOTWRITABLE;
		const uint64_t at = (uint64_t)slot(*address).i;
		if (at < m_memorybase || m_memory.size() < 4 || at - m_memorybase > m_memory.size() - 4)
			return BADADDRESS;
		// Only the low 32 bits are stored, in the same byte order that read() uses.
		const uint32_t w = (uint32_t)in.i;
		const uint8_t b[4] = { (uint8_t)w, (uint8_t)(w >> 8), (uint8_t)(w >> 16), (uint8_t)(w >> 24) };
		memcpy(m_memory.data() + (at - m_memorybase), b, 4);
		return 1;
	}
	switch (f.type) {
	case GICTYPE_INTEGER:
		if (f.ranged && (in.i < (int64_t)f.min || in.i > (int64_t)f.max))
			return OUTOFRANGE;
		// Steps count from the minimum, not from zero: with minimum 16 and increment 8, 24 is
		// accepted and 20 is out of range. The test for an increment above 1 also keeps a zero out
		// of the modulo.
		if (f.ranged && f.inc > 1 && (in.i - (int64_t)f.min) % (int64_t)f.inc != 0)
			return OUTOFRANGE;
		break;
	case GICTYPE_FLOAT:
		if (f.ranged && (in.f < f.min || in.f > f.max))
			return OUTOFRANGE;
		break;
	case GICTYPE_ENUMERATION: {
		bool known = false;
		for (const entry &e : f.entries)
			known = known || e.name == in.s;
		if (!known)
			return BADVALUE;
		break;
	}
	default:
		break;
	}
	slot(f) = in;
	// A value written ends a status sequence: the camera now reports it.
	f.sequence.clear();
	return 1;
}

// Counts the execution, then replaces the status sequence of each feature the command affects. The
// count is raised first and announced because a get_value() holding its answer waits for it.
int genicamsim::execute(feature &f)
{
	m_executions[f.name]++;
	m_changed.notify_all();
	// The reset runs before the effects are applied, since it clears every sequence and would wipe
	// out those this command starts.
	if (f.name == "PlrSetDefault")
		reset_values();
	auto it = m_effects.find(f.name);
	if (it == m_effects.end())
		return 1;
	for (const auto &e : it->second) {
		feature *target = find(e.first);
		if (target == nullptr)
			continue;
		target->sequence.clear();
		size_t at = 0;
		const std::string &text = e.second;
		// "Busy*2,Done" becomes the steps {Busy, 2} and {Done, -1}. Because the loop also runs
		// with at equal to the size, an empty text or a trailing comma yields an empty step.
		while (at <= text.size()) {
			size_t comma = text.find(',', at);
			if (comma == std::string::npos)
				comma = text.size();
			const std::string part = text.substr(at, comma - at);
			const size_t star = part.find('*');
			if (star == std::string::npos)
				target->sequence.push_back({ part, -1 });
			else
				target->sequence.push_back({ part.substr(0, star), atoi(part.c_str() + star + 1) });
			at = comma + 1;
		}
	}
	return 1;
}

void genicamsim::reset_values()
{
	for (auto &kv : m_features) {
		feature &f = kv.second;
		f.current = f.initial;
		// Selector values that slot() created on demand vanish here unless they are in
		// initial_per; the next access creates them again from the initial value. Register memory,
		// refusals and execution counts are not reset.
		f.current_per = f.initial_per;
		f.sequence.clear();
	}
}

int genicamsim::get_attribute(GICAttrHdr *hdr)
{
	std::lock_guard<std::mutex> g(m_lock);
	GICAttrHead *h = reinterpret_cast<GICAttrHead *>(hdr);
	// The size word is checked before the name is read, since a shorter record would not contain
	// the whole head.
	if (h->size < (int32_t)sizeof(GICAttrHead))
		return BADVALUE;
	const std::string name = field_text(h->name, sizeof(h->name));
	note("attr " + name);
	if (int32_t code = refused(name, GICOP_ATTR))
		return code;
	feature *f = find(name);
	if (f == nullptr)
		return NOTSUPPORTED;
	// The type word is both question and answer: it says which tail the caller expects, and is
	// overwritten with the feature's real type further down.
	const int32_t asked = h->type;
	switch (asked) {
	case GICTYPE_INTEGER:
	case GICTYPE_FLOAT: {
		if (f->type != asked)
			return BADVALUE;
		if (h->size < (int32_t)sizeof(GICAttrInteger))
			return BADVALUE;
		if (asked == GICTYPE_INTEGER) {
			GICAttrInteger *a = reinterpret_cast<GICAttrInteger *>(hdr);
			a->minimum = (int64_t)f->min;
			a->maximum = (int64_t)f->max;
			a->increment = (int64_t)f->inc;
			a->word292 = 0;
			memset(a->word304, 0, sizeof(a->word304));
			put_text(a->unit, sizeof(a->unit), f->unit);
		} else {
			GICAttrFloat *a = reinterpret_cast<GICAttrFloat *>(hdr);
			a->minimum = f->min;
			a->maximum = f->max;
			a->increment = f->inc;
			a->word292 = 0;
			memset(a->word304, 0, sizeof(a->word304));
			put_text(a->unit, sizeof(a->unit), f->unit);
		}
		break;
	}
	case GICTYPE_ENUMERATION: {
		if (f->type != asked)
			return BADVALUE;
		if (h->size < (int32_t)sizeof(GICAttrEnumeration))
			return BADVALUE;
		// The caller receives a pointer to the list inside the feature, not a copy, so it must not
		// free it.
		reinterpret_cast<GICAttrEnumeration *>(hdr)->list = &f->list;
		break;
	}
	default:
		// The plain request and the forms without a tail answer the head
		// of any feature.
		break;
	}
	// Written only once the checks have passed, so a failed request leaves these words of the
	// caller's record as they were.
	h->type = f->type;
	h->access = f->access;
	h->attribute2 = f->attribute2;
	return 1;
}

int genicamsim::get_value(GICParamHdr *hdr)
{
	std::unique_lock<std::mutex> g(m_lock);
	GICParamHead *h = reinterpret_cast<GICParamHead *>(hdr);
	const std::string name = field_text(h->name, sizeof(h->name));
	note("get " + name);
	if (int32_t code = refused(name, GICOP_GET))
		return code;
	feature *f = find(name);
	if (f == nullptr || f->access == GICACCESS_NOTIMPLEMENTED)
		return NOTSUPPORTED;
	if (!readable(f->access))
		return NOTREADABLE;
	// The caller must name the feature's exact type; nothing is converted. Commands have no value
	// to read and are turned away here as well.
	if (h->type != f->type || h->size < value_bytes(f->type) || f->type == GICTYPE_COMMAND)
		return BADVALUE;
	value v;
	auto held = m_holds.find(name);
	if (held != m_holds.end() && !held->second.empty()) {
		// A held answer: given once its command has been executed (the
		// lock is let go while it waits).
		const hold hd = held->second.front();
		// The hold is copied and removed before the wait, so it serves one request only and a
		// second get arriving meanwhile does not take it too.
		held->second.pop_front();
		m_held++;
		m_changed.notify_all();
		// Waits until the command has run more often than the count stored in the hold. The result
		// of the wait is not looked at: once limit_ms has passed, the held text is given anyway.
		m_changed.wait_for(g, std::chrono::milliseconds(hd.limit_ms),
				   [&] { return m_executions[hd.command] > hd.executed; });
		// Looked up again because other threads could change the camera while the wait had
		// released the lock.
		f = find(name);
		if (f == nullptr)
			return NOTSUPPORTED;
		v = slot(*f);
		// Only the text is replaced. This path bypasses read(), so a held answer uses up no step
		// of a status sequence.
		v.s = hd.text;
	} else {
		const int r = read(*f, v);
		if (r < 0)
			return r;
	}
	switch (f->type) {
	case GICTYPE_INTEGER:
		reinterpret_cast<GICParamInteger *>(hdr)->value = v.i;
		break;
	case GICTYPE_BOOLEAN:
		reinterpret_cast<GICParamBoolean *>(hdr)->value = v.i ? 1 : 0;
		break;
	case GICTYPE_FLOAT:
		reinterpret_cast<GICParamFloat *>(hdr)->value = v.f;
		break;
	case GICTYPE_STRING: {
		GICParamString *s = reinterpret_cast<GICParamString *>(hdr);
		put_text(s->value, sizeof(s->value), v.s);
		break;
	}
	case GICTYPE_ENUMERATION: {
		GICParamEnumeration *e = reinterpret_cast<GICParamEnumeration *>(hdr);
		// The numeric value of an entry is its position in the list, or -1 when the current text
		// is no entry.
		int64_t index = -1;
		for (size_t i = 0; i < f->entries.size(); i++) {
			if (f->entries[i].name == v.s)
				index = (int64_t)i;
		}
		e->form = f->form;
		// The form decides which parts are filled: the name form leaves the value untouched, the
		// value form leaves the entry text untouched, and any other form fills both.
		if (f->form != GICENUMFORM_NAME)
			e->value = index;
		if (f->form != GICENUMFORM_VALUE)
			put_text(e->entry, sizeof(e->entry), v.s);
		break;
	}
	default:
		return BADVALUE;
	}
	return 1;
}

int genicamsim::set_value(GICParamHdr *hdr)
{
	std::lock_guard<std::mutex> g(m_lock);
	GICParamHead *h = reinterpret_cast<GICParamHead *>(hdr);
	const std::string name = field_text(h->name, sizeof(h->name));
	// Each early failure below logs its reason after the name, so the traffic log tells a refused
	// set from an unknown or read-only feature.
	if (int32_t code = refused(name, GICOP_SET)) {
		note("set " + name + " refused");
		return code;
	}
	feature *f = find(name);
	if (f == nullptr || f->access == GICACCESS_NOTIMPLEMENTED) {
		note("set " + name + " unknown");
		return NOTSUPPORTED;
	}
	if (!writable(f->access)) {
		note("set " + name + " read-only");
		return NOTWRITABLE;
	}
	if (h->type != f->type || h->size < value_bytes(f->type)) {
		note("set " + name + " bad record");
		return BADVALUE;
	}
	value v;
	switch (f->type) {
	case GICTYPE_COMMAND:
		note("exec " + name);
		return execute(*f);
	case GICTYPE_INTEGER:
		v.i = reinterpret_cast<GICParamInteger *>(hdr)->value;
		break;
	case GICTYPE_BOOLEAN:
		v.i = reinterpret_cast<GICParamBoolean *>(hdr)->value ? 1 : 0;
		break;
	case GICTYPE_FLOAT:
		v.f = reinterpret_cast<GICParamFloat *>(hdr)->value;
		break;
	case GICTYPE_STRING: {
		GICParamString *s = reinterpret_cast<GICParamString *>(hdr);
		v.s = field_text(s->value, sizeof(s->value));
		break;
	}
	case GICTYPE_ENUMERATION: {
		GICParamEnumeration *e = reinterpret_cast<GICParamEnumeration *>(hdr);
		// Enumerations are stored by name, so an index is translated here and must lie within the
		// list. A name is taken as sent and checked against the entries in write().
		if (e->form == GICENUMFORM_VALUE) {
			if (e->value < 0 || e->value >= (int64_t)f->entries.size()) {
				note("set " + name + " bad entry");
				return BADVALUE;
			}
			v.s = f->entries[(size_t)e->value].name;
		} else {
			v.s = field_text(e->entry, sizeof(e->entry));
		}
		break;
	}
	default:
		return BADVALUE;
	}
	// Logged before write() checks the range, so a value it rejects still appears as an ordinary
	// set line; only the return code shows the failure.
	note("set " + name + " " + format(*f, v));
	return write(*f, v);
}

int genicamsim::read_memory(uint64_t address, void *data, int bytes)
{
	std::lock_guard<std::mutex> g(m_lock);
	char line[64];
	snprintf(line, sizeof(line), "readmemory %llx %d", (unsigned long long)address, bytes);
	// Logged before the bounds check, so failed accesses show up too. The address is hexadecimal
	// without a prefix: 4 bytes at 0x1000 give "readmemory 1000 4".
	note(line);
	// The order of the tests matters: the offset is known to lie within the memory before it is
	// subtracted from the size, so a large address or length cannot wrap past the check. The whole
	// range must fit; no partial read is made.
	if (data == nullptr || bytes <= 0 || address < m_memorybase ||
	    address - m_memorybase > m_memory.size() || (uint64_t)bytes > m_memory.size() - (address - m_memorybase))
		return BADADDRESS;
	memcpy(data, m_memory.data() + (address - m_memorybase), (size_t)bytes);
	return 1;
}

int genicamsim::write_memory(uint64_t address, const void *data, int bytes)
{
	std::lock_guard<std::mutex> g(m_lock);
	char line[64];
	snprintf(line, sizeof(line), "writememory %llx %d", (unsigned long long)address, bytes);
	note(line);
	// Same rule as in read_memory(): a write that would cross the end changes no byte.
	if (data == nullptr || bytes <= 0 || address < m_memorybase ||
	    address - m_memorybase > m_memory.size() || (uint64_t)bytes > m_memory.size() - (address - m_memorybase))
		return BADADDRESS;
	memcpy(m_memory.data() + (address - m_memorybase), data, (size_t)bytes);
	return 1;
}

std::string genicamsim::format(const feature &f, const value &v)
{
	char t[64];
	switch (f.type) {
	case GICTYPE_INTEGER:
	case GICTYPE_BOOLEAN:
		snprintf(t, sizeof(t), "%lld", (long long)v.i);
		return t;
	case GICTYPE_FLOAT:
		// Nine significant digits keep log lines readable: 0.1 is logged as "0.1", not with the
		// tail of its binary value.
		snprintf(t, sizeof(t), "%.9g", v.f);
		return t;
	default:
		return v.s;
	}
}
