/*
 * The simulated IIDC2 camera: register-space transfers with the camera's
 * rules (read-only fields, values outside a register's range or set,
 * rectangle bounds counted in binned pixels, CONTROL resets to the camera
 * default, selectors banking their targets, command registers completing over reads or time,
 * footer counter resets), injected faults and the transfer log.
 */
#include "iidc2sim_model.h"

#include <stdio.h>
#include <string.h>

namespace {

// Success is 1, not 0, so results have to be compared with OK; the error codes have their top bit
// set and are negative as int32_t.
constexpr int32_t OK = 1;
constexpr int32_t ERR_REFUSED = (int32_t)0x83002000;
constexpr int32_t ERR_ADDRESS = (int32_t)0x80000841;
constexpr int32_t ERR_VALUE = (int32_t)0x80000821;

// A word that doesn't lie wholly inside the block reads as 0, so callers can ask for inquiry
// fields a short register doesn't have.
uint32_t get32(const std::vector<uint8_t> &b, uint32_t off)
{
	uint32_t v = 0;
	if (off + 4 <= b.size())
		memcpy(&v, b.data() + off, 4);
	return v;
}

// Counterpart of get32: a word that would cross the end of the block is dropped without an error.
void put32(std::vector<uint8_t> &b, uint32_t off, uint32_t v)
{
	if (off + 4 <= b.size())
		memcpy(b.data() + off, &v, 4);
}

void put16be(uint8_t *p, uint32_t bytes, uint32_t off, uint16_t v)
{
	if (off + 2 <= bytes) {
		p[off] = (uint8_t)(v >> 8);
		p[off + 1] = (uint8_t)v;
	}
}

// The halves are bounds-checked separately: with 10 bytes and offset 8 the upper half is written
// and the lower one dropped.
void put32be(uint8_t *p, uint32_t bytes, uint32_t off, uint32_t v)
{
	put16be(p, bytes, off, (uint16_t)(v >> 16));
	put16be(p, bytes, off + 2, (uint16_t)v);
}

void put16le(uint8_t *p, uint32_t bytes, uint32_t off, uint16_t v)
{
	if (off + 2 <= bytes)
		memcpy(p + off, &v, 2);
}

void put32le(uint8_t *p, uint32_t bytes, uint32_t off, uint32_t v)
{
	if (off + 4 <= bytes)
		memcpy(p + off, &v, 4);
}

// Tests bit v of the 128-bit set held in the four words from offset 12. Value 40 is bit 8 of word
// 1, at offset 16; with the reversed word order it is word 2, at offset 20.
bool is_inset(const std::vector<uint8_t> &b, bool wordorder, uint32_t v)
{
	if (v >= 128)
		return false;
	const uint32_t word = wordorder ? 3 - v / 32 : v / 32;
	return (get32(b, 12 + 4 * word) >> (v % 32) & 1) != 0;
}

// An empty set means the description listed no values; write_value then accepts any value instead
// of refusing them all.
bool set_empty(const std::vector<uint8_t> &b)
{
	return (get32(b, 12) | get32(b, 16) | get32(b, 20) | get32(b, 24)) == 0;
}

} // namespace

// Returns the camera to its state before a description is loaded. The transfer log, its memory
// switch and the log file are not touched, so they carry on across a reload.
void iidc2sim::model::clear()
{
	base = 0xFFFFF2000000ull;
	wordorder = false;
	regs.clear();
	byname.clear();
	areas.clear();
	faults.clear();
	footerlayout = 0;
	usperframe = 10000;
	footerattribute = 0;
	framesincetime = 0;
	framesinceframe = 0;
	triggers = 0;
}

simreg *iidc2sim::model::find(const std::string &name) const
{
	auto it = byname.find(name);
	return it == byname.end() ? nullptr : it->second;
}

// Gives the bytes transfers work on. A banked register gets its own copy of `block` the first time
// a selector value is used, bank 0 included, so `block` stays the template for later banks. A
// selector that can't be found counts as bank 0.
std::vector<uint8_t> &iidc2sim::model::storage(simreg &r)
{
	if (!r.selector)
		return r.block;
	const simreg *sel = find(r.selector);
	const uint32_t bank = sel ? word(*sel, 28) : 0;
	auto it = r.banks.find(bank);
	if (it == r.banks.end())
		it = r.banks.emplace(bank, r.block).first;
	return it->second;
}

// Same choice as storage() without creating the bank: an unused bank shows the template, which is
// what its first copy would hold. The selector is read through word() and may be banked itself, so
// a chain of selectors must not lead back to its start.
const std::vector<uint8_t> *iidc2sim::model::storage_const(const simreg &r) const
{
	if (!r.selector)
		return &r.block;
	const simreg *sel = find(r.selector);
	const uint32_t bank = sel ? word(*sel, 28) : 0;
	auto it = r.banks.find(bank);
	return it == r.banks.end() ? &r.block : &it->second;
}

uint32_t iidc2sim::model::word(const simreg &r, uint32_t offset) const
{
	return get32(*storage_const(r), offset);
}

// Offset of the single value word within the block. 0 stands for "no such word", which is
// unambiguous because offset 0 holds the inquiry word; callers must test for it before writing.
uint32_t iidc2sim::model::value_offset(const simreg &r) const
{
	switch (r.def->kind) {
	case iidc2simkind::PLAIN:
		return 12;
	case iidc2simkind::BB32:
		return 16;
	case iidc2simkind::ENUM:
	case iidc2simkind::INT32:
		return 28;
	default:
		return 0;
	}
}

namespace {

using model = iidc2sim::model;

// The register or area holding `a`, with the end of its bytes.
simreg *reg_at(model &m, uint64_t a)
{
	// upper_bound gives the first start past `a`, so the entry before it is the one candidate; the
	// size check then rejects addresses in the gap behind it.
	auto it = m.regs.upper_bound(a);
	if (it == m.regs.begin())
		return nullptr;
	--it;
	simreg &r = *it->second;
	return a < r.address + r.block.size() ? &r : nullptr;
}

simarea *area_at(model &m, uint64_t a)
{
	auto it = m.areas.upper_bound(a);
	if (it == m.areas.begin())
		return nullptr;
	--it;
	return a < it->first + it->second.bytes.size() ? &it->second : nullptr;
}

// Start of the next register or area after `a` (end of the gap at `a`).
uint64_t next_start(model &m, uint64_t a)
{
	// UINT64_MAX when nothing follows; do_read cuts the gap off at the end of its transfer.
	uint64_t next = UINT64_MAX;
	auto r = m.regs.upper_bound(a);
	if (r != m.regs.end())
		next = r->first;
	auto s = m.areas.upper_bound(a);
	if (s != m.areas.end() && s->first < next)
		next = s->first;
	return next;
}

// Ends a command by replacing the pending word in the selected bank with the result.
void complete(model &m, simreg &r)
{
	r.inflight = false;
	put32(m.storage(r), 28, r.result);
	// The camera took the software trigger: the grabber may send its
	// frame.
	if (!strcmp(r.def->name, "SOFTWARE TRIGGER"))
		m.triggers++;
}

// A read that reaches a command register's value word: one more read, or
// the time, may end the command.
void command_read(model &m, simreg &r)
{
	// do_read calls this before it copies the bytes, so the read that ends a command already
	// returns the result.
	if (!r.def->command || !r.inflight)
		return;
	switch (r.completemode) {
	// With completearg 2, two reads still show the pending word and the third returns the result.
	case 1:
		if (r.readsleft == 0)
			complete(m, r);
		else
			r.readsleft--;
		break;
	// No timer runs: after the deadline the command stays in flight until the next read looks at
	// the clock.
	case 2:
		if (std::chrono::steady_clock::now() >= r.deadline)
			complete(m, r);
		break;
	// Never ends through reads, which lets a test run into its driver's timeout.
	case 3:
		break;
	default:
		complete(m, r);
		break;
	}
}

// Starts a command, or restarts the read count and deadline of one still in flight. In mode 0 it
// completes at once, so the pending word is never seen by a read.
void command_write(model &m, simreg &r, uint32_t value)
{
	// The word shown while busy: the one set for the register if there is one, else 8 for an apply
	// command, else the written value itself.
	const uint32_t shown = r.haspending ? r.pending : r.def->command == SIMCMD_APPLY ? 8 : value;
	put32(m.storage(r), 28, shown);
	r.inflight = true;
	r.readsleft = r.completearg;
	r.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.completearg);
	if (r.completemode == 0)
		complete(m, r);
}

// Names an address for the log as "name+offset", with registers looked up before areas. An area
// without a name falls through to the bare hexadecimal address.
std::string where(model &m, uint64_t a)
{
	char text[160];
	if (simreg *r = reg_at(m, a)) {
		snprintf(text, sizeof(text), "%s+%u", r->def->name, (unsigned)(a - r->address));
		return text;
	}
	if (simarea *s = area_at(m, a)) {
		if (!s->name.empty()) {
			snprintf(text, sizeof(text), "%s+%u", s->name.c_str(), (unsigned)(a - s->address));
			return text;
		}
	}
	snprintf(text, sizeof(text), "0x%llX", (unsigned long long)a);
	return text;
}

// Gives the code of the first active fault that overlaps the transfer. Each overlap first uses up
// `skip`, then `count`: skip 2 and count 1 lets two transfers pass, fails the third and is then
// spent. A negative count never runs out.
int32_t fault(model &m, uint64_t a, uint32_t bytes, char direction)
{
	const uint64_t end = a + bytes;
	for (simfault &f : m.faults) {
		if (f.direction != direction || f.count == 0 || !(a < f.end && f.address < end))
			continue;
		if (f.skip > 0) {
			f.skip--;
			continue;
		}
		if (f.count > 0)
			f.count--;
		return f.code;
	}
	return OK;
}

// Walks the range piece by piece through registers, areas and gaps, so one read may span several
// of them. Each pass moves `pos` forward, because next_start lies beyond it.
int32_t do_read(model &m, uint64_t a, uint8_t *out, uint32_t bytes)
{
	uint64_t pos = a;
	const uint64_t end = a + bytes;
	while (pos < end) {
		if (simreg *r = reg_at(m, pos)) {
			const uint32_t off = (uint32_t)(pos - r->address);
			const uint64_t stop = end < r->address + r->block.size() ? end : r->address + r->block.size();
			// A read reaching the value word of a command register.
			if (pos < r->address + 32 && stop > r->address + 28)
				command_read(m, *r);
			// Fetched after command_read, and it may create the bank. The copy length comes from
			// `block`, so a bank must be as long as its template.
			std::vector<uint8_t> &b = m.storage(*r);
			const uint64_t n = stop - pos;
			memcpy(out + (pos - a), b.data() + off, n);
			pos += n;
			continue;
		}
		if (simarea *s = area_at(m, pos)) {
			const uint64_t off = pos - s->address;
			uint64_t n = s->bytes.size() - off;
			if (n > end - pos)
				n = end - pos;
			memcpy(out + (pos - a), s->bytes.data() + off, n);
			pos += n;
			continue;
		}
		// Space nothing occupies reads as zeros.
		uint64_t next = next_start(m, pos);
		uint64_t n = (next < end ? next : end) - pos;
		memset(out + (pos - a), 0, n);
		pos += n;
	}
	return OK;
}

// A rectangle word write that keeps offset plus size inside the largest
// size of the rectangle inquiry (s4 across, s9 down) and each size within
// its smallest and largest.
bool rect_fits(const std::vector<uint8_t> &b, uint32_t inq, uint32_t rect, uint32_t field, uint32_t v)
{
	uint32_t s[10];
	for (int i = 0; i < 10; i++)
		s[i] = get32(b, inq + 4 * i);
	// The new word is tried on copies of the four current ones, so a refusal leaves the register
	// as it was.
	uint32_t x = get32(b, rect), w = get32(b, rect + 4), y = get32(b, rect + 8), h = get32(b, rect + 12);
	switch (field) {
	case 0:
		x = v;
		break;
	case 1:
		w = v;
		break;
	case 2:
		y = v;
		break;
	default:
		h = v;
		break;
	}
	// Each word is judged against the others as they stand, so the order of writes matters. With a
	// largest width of 128 and offset 0, size 128, writing offset 4 is refused (132 > 128) until
	// the size is 124 or less. A largest size of 0 switches the axis check off, and the 64-bit sum
	// can't wrap.
	if (s[4] && ((uint64_t)x + w > s[4] || w < s[2] || w > s[4]))
		return false;
	if (s[9] && ((uint64_t)y + h > s[9] || h < s[7] || h > s[9]))
		return false;
	return true;
}

// A binning camera counts its rectangle in binned pixels: the largest size
// of the axis follows the factor and the rectangle becomes the whole axis.
void rebin(model &m, bool horizontal, uint32_t from, uint32_t to)
{
	simreg *size = m.find("IMAGE SIZE");
	if (size == nullptr || size->def->kind != iidc2simkind::RECT32)
		return;
	std::vector<uint8_t> &b = m.storage(*size);
	// Word 4 or 9 of the inquiry, at offset 28 or 48: the largest size across or down.
	const uint32_t inq = 12 + 4 * (horizontal ? 4 : 9);
	// Going from factor 1 to 2 turns 128 into 64, and back again 64 * 2 / 1 gives 128. Multiplying
	// first keeps the precision, and the 64-bit product can't overflow.
	const uint32_t largest = (uint32_t)((uint64_t)get32(b, inq) * from / to);
	put32(b, inq, largest);
	put32(b, horizontal ? 52 : 60, 0);
	put32(b, horizontal ? 56 : 64, largest);
}

// Applies the rules of the register's kind, then stores the word. The checks come before any
// change, so a refused value leaves no trace.
int32_t write_value(model &m, simreg &r, std::vector<uint8_t> &b, uint32_t v)
{
	switch (r.def->kind) {
	case iidc2simkind::ENUM:
		// Values past 127 are the camera's own words (an inverter's
		// all-ones); below, a listed set is the law.
		if (!r.def->command && v < 128 && !set_empty(b) && !is_inset(b, m.wordorder, v))
			return ERR_REFUSED;
		// Commands skip the set check and leave here, since command_write has already set the
		// value word.
		if (r.def->command) {
			command_write(m, r, v);
			return OK;
		}
		break;
	case iidc2simkind::INT32: {
		// The limits are signed: 0xFFFFFFFF is compared as -1.
		const int32_t raw = (int32_t)v;
		if (raw < (int32_t)get32(b, 20) || raw > (int32_t)get32(b, 24))
			return ERR_REFUSED;
		break;
	}
	case iidc2simkind::BB32:
		// Bit 0 restarts the footer's time count and bit 1 its frame count; the word is stored as
		// well.
		if (!strcmp(r.def->name, "FOOTER RESET ALL")) {
			if (v & 1)
				m.framesincetime = 0;
			if (v & 2)
				m.framesinceframe = 0;
		}
		break;
	default:
		break;
	}
	// The old factor has to be read before it is overwritten, as rebin scales by old over new.
	// Writing the same factor again keeps the rectangle, and a factor of 0 never reaches the
	// division.
	const uint32_t old = get32(b, m.value_offset(r));
	put32(b, m.value_offset(r), v);
	const bool horizontal = !strcmp(r.def->name, "BINNING HORIZONTAL");
	if ((horizontal || !strcmp(r.def->name, "BINNING VERTICAL")) && old != v && v > 0)
		rebin(m, horizontal, old > 0 ? old : 1, v);
	return OK;
}

// Expects do_write to have checked that the bytes fit the block. The inquiry word comes from the
// selected bank, so write access is judged for that bank.
int32_t write_register(model &m, simreg &r, uint32_t off, const uint8_t *in, uint32_t bytes)
{
	std::vector<uint8_t> &b = m.storage(r);
	const uint32_t inquiry = get32(b, 0);
	const bool writable = (inquiry & 0x02000000) != 0;
	const uint32_t kind = r.def->kind;

	// Data of the array kinds.
	if (r.dataoffset && off >= r.dataoffset) {
		if (!writable)
			return ERR_REFUSED;
		const uint32_t rel = off - r.dataoffset;
		// Byte-granular arrays take any length and alignment. With discardwrites the camera
		// answers OK but keeps its old bytes, which only a read back reveals.
		if (kind == iidc2simkind::API8 || kind == iidc2simkind::API32) {
			if (!r.discardwrites)
				memcpy(b.data() + off, in, bytes);
			return OK;
		}
		if ((rel % 4) || (bytes % 4))
			return ERR_REFUSED;
		if (kind == iidc2simkind::AINT32) {
			// The first 16 bytes of the data are its own inquiry, with the limits at 8 and 12, and
			// can't be written.
			if (rel < 16)
				return ERR_REFUSED;
			const int32_t min = (int32_t)get32(b, r.dataoffset + 8), max = (int32_t)get32(b, r.dataoffset + 12);
			// All values are checked before the copy, so one value out of range refuses the whole
			// write.
			for (uint32_t k = 0; k < bytes; k += 4) {
				int32_t raw;
				memcpy(&raw, in + k, 4);
				if (raw < min || raw > max)
					return ERR_REFUSED;
			}
		} else if (kind == iidc2simkind::ARECT32 && rel < 40)
			return ERR_REFUSED;
		memcpy(b.data() + off, in, bytes);
		return OK;
	}

	// Outside array data a write must be exactly one aligned word.
	if (bytes != 4 || (off % 4))
		return ERR_REFUSED;
	uint32_t v;
	memcpy(&v, in, 4);
	// Handled before the write access check, so a register whose value is read-only can still be
	// reset or switched.
	if (off == 8) {
		// CONTROL: 4 resets to the camera default, 0 and 1 switch off and
		// on where the register has the switch.
		if ((v & 0xFF) == 4) {
			// The reset needs both the inquiry bit and a default from the description. It puts the
			// default in directly, past the range checks, and leaves the CONTROL word as it was.
			if (!(inquiry & 0x10) || !r.hasdefault)
				return ERR_REFUSED;
			if (kind == iidc2simkind::RECT32)
				for (int i = 0; i < 4; i++)
					put32(b, 52 + 4 * i, r.defaultrect[i]);
			else if (m.value_offset(r))
				put32(b, m.value_offset(r), r.defaultvalue);
			return OK;
		}
		if (!(inquiry & 0x1) || (v & 0xFF) > 1)
			return ERR_REFUSED;
		put32(b, 8, v & 0xFF);
		return OK;
	}
	if (!writable)
		return ERR_REFUSED;
	if (m.value_offset(r) && off == m.value_offset(r))
		return write_value(m, r, b, v);
	if (kind == iidc2simkind::RECT32 && off >= 52 && off <= 64) {
		if (!rect_fits(b, 12, 52, (off - 52) / 4, v))
			return ERR_REFUSED;
		put32(b, off, v);
		return OK;
	}
	// What is left, such as the inquiry words, can't be written.
	return ERR_REFUSED;
}

// Unlike a read, a write has to lie inside one register or area. Crossing its end or hitting a gap
// is an address error, and nothing is written.
int32_t do_write(model &m, uint64_t a, const uint8_t *in, uint32_t bytes)
{
	if (simreg *r = reg_at(m, a)) {
		if (a + bytes > r->address + r->block.size())
			return ERR_ADDRESS;
		return write_register(m, *r, (uint32_t)(a - r->address), in, bytes);
	}
	if (simarea *s = area_at(m, a)) {
		if (a + bytes > s->address + s->bytes.size())
			return ERR_ADDRESS;
		if (s->readonly)
			return ERR_REFUSED;
		memcpy(s->bytes.data() + (a - s->address), in, bytes);
		return OK;
	}
	return ERR_ADDRESS;
}

// The file is reopened for each line, so the lines written so far are kept if the test process
// dies. A file that can't be opened doesn't affect the transfer.
void record(model &m, const iidc2sim::transfer &t)
{
	if (m.memorylog)
		m.log.push_back(t);
	if (m.logfile.empty())
		return;
	if (FILE *f = fopen(m.logfile.c_str(), "a")) {
		fprintf(f, "%s\n", iidc2sim::to_text(t).c_str());
		fclose(f);
	}
}

} // namespace

iidc2sim::iidc2sim()
	: m(new model)
{
}

iidc2sim::~iidc2sim()
{
	delete m;
}

// Checks in order the buffer, address wrap and injected faults, and only then touches the
// registers, so a faulted read doesn't advance a command. Failed transfers are logged too.
int32_t iidc2sim::read(uint64_t address, void *buffer, uint32_t bytes, uint32_t flags, int timeout)
{
	std::lock_guard<std::mutex> g(m->lock);
	// Flag bit 0 marks an absolute address; otherwise the low 32 bits are an offset from the
	// register base.
	const uint64_t a = (flags & 1) ? address : m->base + (address & 0xFFFFFFFFu);
	transfer t = { 'r', a, bytes, flags, timeout, 0, OK, where(*m, a) };
	if (bytes && !buffer)
		t.result = ERR_VALUE;
	else if (a + bytes < a)
		t.result = ERR_ADDRESS;
	else if ((t.result = fault(*m, a, bytes, 'r')) == OK && bytes)
		t.result = do_read(*m, a, static_cast<uint8_t *>(buffer), bytes);
	// The logged value is the first word read, and stays 0 for failed or shorter reads.
	if (t.result == OK && bytes >= 4)
		memcpy(&t.value, buffer, 4);
	record(*m, t);
	return t.result;
}

int32_t iidc2sim::write(uint64_t address, const void *buffer, uint32_t bytes, uint32_t flags, int timeout)
{
	std::lock_guard<std::mutex> g(m->lock);
	const uint64_t a = (flags & 1) ? address : m->base + (address & 0xFFFFFFFFu);
	transfer t = { 'w', a, bytes, flags, timeout, 0, OK, where(*m, a) };
	if (bytes && !buffer)
		t.result = ERR_VALUE;
	else {
		// Taken before the outcome is known, so the log also shows what a refused write tried to
		// store.
		if (bytes >= 4)
			memcpy(&t.value, buffer, 4);
		if (a + bytes < a)
			t.result = ERR_ADDRESS;
		else if ((t.result = fault(*m, a, bytes, 'w')) == OK && bytes)
			t.result = do_write(*m, a, static_cast<const uint8_t *>(buffer), bytes);
	}
	record(*m, t);
	return t.result;
}

uint64_t iidc2sim::get_registerbase() const
{
	std::lock_guard<std::mutex> g(m->lock);
	return m->base;
}

// Tells the frame source what a frame has to wait for, from the trigger registers as they stand
// now. Anything but trigger mode 1, a missing register included, means free running.
iidc2sim::framegate iidc2sim::get_framegate() const
{
	std::lock_guard<std::mutex> g(m->lock);
	framegate gate = { GATE_FREE, 0, m->triggers };
	// Reads through the model because the lock is already held: get_value would take the same
	// non-recursive mutex and deadlock.
	auto value = [this](const char *name) -> uint32_t {
		const simreg *r = m->find(name);
		return r ? m->word(*r, m->value_offset(*r)) : 0;
	};
	if (value("TRIGGER MODE") != 1)
		return gate;
	const uint32_t source = value("TRIGGER SOURCE");
	if (source == 64 || source == 125) {
		gate.kind = value("TRIGGER SEQUENCE") == 126 ? GATE_AFTERSTART : GATE_PERTRIGGER;
	} else if (source == 127 && value("MASTER PULSE CONTROL") == 1) {
		gate.kind = GATE_MASTERPULSE;
		const simreg *r = m->find("MASTER PULSE INTERVAL");
		if (r != nullptr) {
			const int32_t num = (int32_t)m->word(*r, 12), den = (int32_t)m->word(*r, 16);
			// The leading cast makes the whole product floating point: raw 50 with 1 over 1000
			// gives 0.05. A zero denominator gives interval 0.
			gate.interval = den != 0 ? (double)(int32_t)m->word(*r, 28) * num / den : 0;
		}
	} else {
		gate.kind = GATE_EXTERNAL;
	}
	return gate;
}

// Counts a trigger arriving over the link, but only in trigger mode 1 with source 125; otherwise
// it is ignored and the caller gets false.
bool iidc2sim::take_linktrigger()
{
	std::lock_guard<std::mutex> g(m->lock);
	const simreg *mode = m->find("TRIGGER MODE");
	const simreg *source = m->find("TRIGGER SOURCE");
	if (mode == nullptr || source == nullptr || m->word(*mode, m->value_offset(*mode)) != 1 ||
	    m->word(*source, m->value_offset(*source)) != 125)
		return false;
	m->triggers++;
	return true;
}

// 0 means the name is unknown.
uint64_t iidc2sim::address_of(const std::string &name) const
{
	std::lock_guard<std::mutex> g(m->lock);
	const simreg *r = m->find(name);
	return r ? r->address : 0;
}

// A negative bank means the one the selector currently picks; a bank not used yet shows the
// template. Nothing is logged and no command advances. On false, `value` is left unchanged.
bool iidc2sim::get_value(const std::string &name, uint32_t &value, int bank) const
{
	std::lock_guard<std::mutex> g(m->lock);
	const simreg *r = m->find(name);
	if (!r || !m->value_offset(*r))
		return false;
	if (bank < 0) {
		value = m->word(*r, m->value_offset(*r));
		return true;
	}
	auto it = r->banks.find((uint32_t)bank);
	value = get32(it == r->banks.end() ? r->block : it->second, m->value_offset(*r));
	return true;
}

// Sets the word behind the camera's back: no range or access check, no command start and no
// rebinning. For a register without a selector use a negative bank, as storage() doesn't look at
// banks there.
bool iidc2sim::set_value(const std::string &name, uint32_t value, int bank)
{
	std::lock_guard<std::mutex> g(m->lock);
	simreg *r = m->find(name);
	if (!r || !m->value_offset(*r))
		return false;
	if (bank < 0)
		put32(m->storage(*r), m->value_offset(*r), value);
	else {
		auto it = r->banks.find((uint32_t)bank);
		if (it == r->banks.end())
			it = r->banks.emplace((uint32_t)bank, r->block).first;
		put32(it->second, m->value_offset(*r), value);
	}
	return true;
}

// Looks at a word without logging, faults or command progress. In the last three bytes of a block
// it still returns true, with value 0.
bool iidc2sim::peek(uint64_t address, uint32_t &value) const
{
	std::lock_guard<std::mutex> g(m->lock);
	if (simreg *r = reg_at(*m, address)) {
		value = get32(*m->storage_const(*r), (uint32_t)(address - r->address));
		return true;
	}
	if (simarea *s = area_at(*m, address)) {
		value = get32(s->bytes, (uint32_t)(address - s->address));
		return true;
	}
	return false;
}

// True only inside the characters of a text register, not its inquiry words, so callers can tell
// text from numbers.
bool iidc2sim::is_text(uint64_t address) const
{
	std::lock_guard<std::mutex> g(m->lock);
	const simreg *r = reg_at(*m, address);
	if (!r || !r->def || r->def->kind != iidc2simkind::API8)
		return false;
	const uint64_t off = address - r->address;
	return off >= r->dataoffset && off < (uint64_t)r->dataoffset + r->count;
}

// Writes past the camera's rules, even into read-only areas, and isn't logged.
bool iidc2sim::poke(uint64_t address, uint32_t value)
{
	std::lock_guard<std::mutex> g(m->lock);
	if (simreg *r = reg_at(*m, address)) {
		put32(m->storage(*r), (uint32_t)(address - r->address), value);
		return true;
	}
	if (simarea *s = area_at(*m, address)) {
		put32(s->bytes, (uint32_t)(address - s->address), value);
		return true;
	}
	return false;
}

// The address must be absolute, since faults are compared after the register base is added. The
// fault covers one word.
void iidc2sim::add_fault(uint64_t address, char direction, int32_t code, int count, int skip)
{
	std::lock_guard<std::mutex> g(m->lock);
	m->faults.push_back({ address, address + 4, direction, code, count, skip });
}

// A negative offset covers the whole register, any other just the word there.
bool iidc2sim::add_fault(const std::string &name, int offset, char direction, int32_t code, int count, int skip)
{
	std::lock_guard<std::mutex> g(m->lock);
	const simreg *r = m->find(name);
	if (!r)
		return false;
	if (offset < 0)
		m->faults.push_back({ r->address, r->address + r->block.size(), direction, code, count, skip });
	else
		m->faults.push_back({ r->address + offset, r->address + offset + 4, direction, code, count, skip });
	return true;
}

void iidc2sim::clear_faults()
{
	std::lock_guard<std::mutex> g(m->lock);
	m->faults.clear();
}

std::vector<iidc2sim::transfer> iidc2sim::get_log() const
{
	std::lock_guard<std::mutex> g(m->lock);
	return m->log;
}

// Builds lines such as "w IMAGE SIZE+56 4 =0x40 t100 !83002000"; a timeout of -1, zero flags and
// an OK result are left out. It takes no lock, so record can call it with the lock held.
std::string iidc2sim::to_text(const transfer &t)
{
	char text[256];
	// snprintf returns the length it wanted, so `n` can exceed the buffer; the later checks keep
	// the remaining size from wrapping.
	int n = snprintf(text, sizeof(text), "%c %s %u", t.direction, t.where.c_str(), t.bytes);
	if (t.direction == 'w' && n < (int)sizeof(text))
		n += snprintf(text + n, sizeof(text) - n, " =0x%X", t.value);
	if (t.timeout != -1 && n < (int)sizeof(text))
		n += snprintf(text + n, sizeof(text) - n, " t%d", t.timeout);
	if (t.flags && n < (int)sizeof(text))
		n += snprintf(text + n, sizeof(text) - n, " f%X", t.flags);
	if (t.result != OK && n < (int)sizeof(text))
		snprintf(text + n, sizeof(text) - n, " !%X", (uint32_t)t.result);
	return text;
}

std::vector<std::string> iidc2sim::get_logtext() const
{
	// get_log takes the lock itself, so this method must not; the text is made from the copy.
	std::vector<transfer> log = get_log();
	std::vector<std::string> out;
	out.reserve(log.size());
	for (const transfer &t : log)
		out.push_back(to_text(t));
	return out;
}

void iidc2sim::clear_log()
{
	std::lock_guard<std::mutex> g(m->lock);
	m->log.clear();
}

void iidc2sim::set_memorylog(bool on)
{
	std::lock_guard<std::mutex> g(m->lock);
	m->memorylog = on;
	// Swapping with an empty vector also frees the memory, which clear() would keep.
	if (!on)
		std::vector<transfer>().swap(m->log);
}

// Empties the file up front because record only appends; an empty path ends file logging.
void iidc2sim::set_logfile(const std::string &path)
{
	std::lock_guard<std::mutex> g(m->lock);
	m->logfile = path;
	if (!path.empty()) {
		if (FILE *f = fopen(path.c_str(), "w"))
			fclose(f);
	}
}

// Fills one frame's footer and advances the counters. Without a buffer it returns before that, so
// no frame is counted.
void iidc2sim::make_footer(void *record, uint32_t bytes)
{
	std::lock_guard<std::mutex> g(m->lock);
	if (!record)
		return;
	uint8_t *p = static_cast<uint8_t *>(record);
	memset(p, 0, bytes);
	// A layout set in the model wins; 0 derives it from the FOOTER FORMAT register, with 1 as the
	// fallback.
	int layout = m->footerlayout;
	if (!layout) {
		const simreg *format = m->find("FOOTER FORMAT");
		layout = format && m->word(*format, 28) == 127 ? 3 : 1;
	}
	const simreg *stamp = m->find("CAMERA STAMP");
	const uint32_t camera = stamp ? m->word(*stamp, 28) : 0;
	// With 10000 us per frame, the first frame after a reset gets 0 and the third 20000. The frame
	// number keeps its low 16 bits and restarts at 0 after 65535.
	const uint32_t time = (uint32_t)(m->framesincetime * m->usperframe);
	const uint16_t frame = (uint16_t)m->framesinceframe;
	switch (layout) {
	case 2:
		put32le(p, bytes, 12, time);
		put16le(p, bytes, 16, frame);
		put16le(p, bytes, 18, (uint16_t)camera);
		break;
	case 3:
		put16le(p, bytes, 4, frame);
		break;
	default:
		put32be(p, bytes, 8, time);
		put16be(p, bytes, 12, frame);
		put16be(p, bytes, 14, (uint16_t)camera);
		put32be(p, bytes, 24, m->footerattribute);
		break;
	}
	// Advanced after the fields are written, so the first frame after a reset carries 0.
	m->framesincetime++;
	m->framesinceframe++;
}
