/*
 * IIDC2 register map: construction (directory walk and descriptors), the
 * register bring-up that resets registers to their camera defaults, the
 * binning initialisation, and the refreshes that re-read a descriptor's
 * block from the camera.
 */
#include "myIIDC2.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "grabbase3.h"

namespace {

// Register-space addresses of the directory: the entry count at 8, then category i at 32 + 4 * i,
// so category 31 is read from 156.
constexpr uint32_t DIRECTORY_COUNT = 8;
constexpr uint32_t DIRECTORY_ENTRIES = 32;
constexpr uint32_t VENDOR_CATEGORY = 31;
// The vendor directory fills categories 32 to 255, and 32 + 224 is exactly the 256 entries of
// m_directory; a larger count would write past it.
constexpr uint32_t VENDOR_ENTRIES = 224;
// Category 39 when the vendor category names no vendor directory.
constexpr uint32_t CONFIGURATION_BASE = 0x1270000;
// Dimension words a value block may start with, the count included: the
// value blocks of every register fit far below this, so a longer run is a
// camera fault and fails the refresh.
constexpr int DIMENSION_WORDS = 8;

// Scale and fraction flag of a numerator/denominator pair.
void compute_scale(int32_t num, int32_t den, double &scale, uint32_t &fraction)
{
	fraction = 0;
	// A zero numerator or denominator gives scale 1, so a register without a usable pair reads as
	// raw numbers and nothing divides by zero.
	if (num == 0 || den == 0 || (num == 1 && den == 1))
		scale = 1;
	else if (num == den)
		scale = num;
	else {
		// The casts keep the division out of integers: 1 over 1000 gives 0.001 where an int
		// division would give 0.
		scale = (double)num / (double)den;
		fraction = 1;
	}
}

// Rectangle inquiry words s0..s9 in the order callers read them.
void rectangle_inq(_RECTANGLE_INQ &inq, const uint32_t *s)
{
	// Index -1 marks the word callers read as 0. Inquiry word s0 is not passed on, since s5 takes
	// the first place.
	static const int order[10] = { 5, 1, 2, 3, 4, -1, 6, 7, 8, 9 };
	for (int i = 0; i < 10; i++)
		inq.value[i] = order[i] < 0 ? 0 : s[order[i]];
}

} // namespace

// Builds a ready map in one step: the bring-up runs here, so the grabber must already be able to
// transfer registers. Failed transfers do not surface from the constructor; the affected registers
// simply stay absent.
myIIDC2::myIIDC2(grabbase3 *grabber, int wordorder)
	: m_grabber(grabber), m_connectorcount(0), m_timercount(0), m_acquisition(1), m_linebundleemulation(0),
	  m_bundleheight(0), m_bundlecount(0), m_options(wordorder ? 1 : 0), m_lasterror(1)
{
	// Both tables must be zero before the bring-up: directory entries that are not found keep this
	// 0, and create_descriptors deletes whatever pointer it finds in a slot.
	memset(m_directory, 0, sizeof(m_directory));
	memset(m_descriptors, 0, sizeof(m_descriptors));
	initialize_iidc2reg();
}

myIIDC2::~myIIDC2()
{
	// Iterates by reference so that the slot itself is cleared after its descriptor is freed.
	for (iidc2reg *&r : m_descriptors) {
		delete_descriptor(r);
		r = nullptr;
	}
}

// Descriptors have no virtual destructor, so deleting a derived one through the base pointer is
// undefined. The kind field picks the true class; a new kind needs a case here as well as in
// create_descriptors.
void myIIDC2::delete_descriptor(iidc2reg *r)
{
	if (!r)
		return;
	switch (r->kind) {
	case IIDC2KIND_ENUM:
		delete static_cast<iidc2reg_enum *>(r);
		break;
	case IIDC2KIND_INT32:
		delete static_cast<iidc2reg_int32 *>(r);
		break;
	case IIDC2KIND_BB32:
		delete static_cast<iidc2reg_bb32 *>(r);
		break;
	case IIDC2KIND_RECT32:
		delete static_cast<iidc2reg_rect32 *>(r);
		break;
	case IIDC2KIND_API8:
		delete static_cast<iidc2reg_api8 *>(r);
		break;
	case IIDC2KIND_API32:
		delete static_cast<iidc2reg_api32 *>(r);
		break;
	case IIDC2KIND_AINT32:
		delete static_cast<iidc2reg_aint32 *>(r);
		break;
	case IIDC2KIND_ARECT32:
		delete static_cast<iidc2reg_arect32 *>(r);
		break;
	default:
		delete r;
		break;
	}
}

// Scans the table up to the row with a null name. The result is a row index, which need not equal
// the id.
int myIIDC2::find_row(uint32_t id)
{
	for (int i = 0; iidc2param[i].name; i++) {
		if (iidc2param[i].id == id)
			return i;
	}
	return -1;
}

// The map keeps ownership. A pointer from here dangles after another initialize_iidc2reg, because
// that replaces the descriptors.
iidc2reg *myIIDC2::get_descriptor(uint32_t id) const
{
	maplock l(m_lock);
	return id < IIDC2ID_COUNT ? m_descriptors[id] : nullptr;
}

uint32_t myIIDC2::get_categorybase(uint32_t i) const
{
	maplock l(m_lock);
	return i < 256 ? m_directory[i] : 0;
}

int32_t myIIDC2::get_iidc2lasterror() const
{
	maplock l(m_lock);
	return m_lasterror;
}

// The order is fixed: bring-up needs the category bases for addresses and the descriptors to store
// what it reads. It answers true even when transfers failed.
bool myIIDC2::initialize_iidc2reg()
{
	maplock l(m_lock);
	walk_directory();
	create_descriptors();
	_setcontroldefault();
	return true;
}

void myIIDC2::walk_directory()
{
	unsigned int n = 0;
	// If the count cannot be read the directory stays empty, category 31 included, and the vendor
	// step below ends at once.
	if (iidc2_regread(DIRECTORY_COUNT, n, "DIRECTORY", "COUNT", -1) && n != 0) {
		// A camera may report more entries than the table holds; the excess is ignored.
		unsigned int count = n < 256 ? n : 256;
		for (unsigned int i = 0; i < count; i++) {
			unsigned int base = 0;
			// A base of 0 or all ones counts as absent and leaves the entry at 0, the mark tested
			// by the bring-up.
			if (iidc2_regread(DIRECTORY_ENTRIES + 4 * i, base, "DIRECTORY", "CATEGORY", -1) && base != 0 && base != 0xFFFFFFFF)
				m_directory[i] = base;
		}
	}
	const uint64_t v = m_directory[VENDOR_CATEGORY];
	if (v == 0)
		return;
	// The vendor directory: through the value word of EXPANDED VENDOR
	// UNIQUE OFFSET, else through that register's value-block offset word.
	uint64_t start = 0;
	unsigned int x = 0;
	// The value word x is used as an address of its own, while the offset word y counts from the
	// vendor base v. With x = 0x2000 the entries start at 0x2010; with v = 0x10000 and y = 0x100
	// they start at 0x10110.
	if (iidc2_regread(v + 0x2C, x, "EXPANDED VENDOR UNIQUE OFFSET", "VALUE", -1) && x != 0)
		start = (uint64_t)x + 16;
	else {
		unsigned int y = 0;
		if (iidc2_regread(v + 0x24, y, "EXPANDED VENDOR UNIQUE OFFSET", "OFFSET", -1) && y != 0)
			start = v + y + 16;
	}
	if (start == 0) {
		m_directory[39] = CONFIGURATION_BASE;
		return;
	}
	for (uint32_t i = 0; i < VENDOR_ENTRIES; i++) {
		unsigned int base = 0;
		if (iidc2_regread(start + 4 * i, base, "VENDOR DIRECTORY", "CATEGORY", -1) && base != 0)
			m_directory[32 + i] = base;
	}
}

// Makes one descriptor per table row of a known kind, without touching the camera. Rows of an
// unknown kind are skipped, which leaves their ids null.
void myIIDC2::create_descriptors()
{
	for (int i = 0; iidc2param[i].name; i++) {
		const IIDC2PARAM &p = iidc2param[i];
		iidc2reg *r = nullptr;
		switch (p.kind) {
		case IIDC2KIND_PLAIN:
			// The empty parentheses zero the fields. A descriptor therefore starts with address 0
			// and a clear present bit, and refreshes reject it until the bring-up has read its
			// inquiry word.
			r = new iidc2reg();
			break;
		case IIDC2KIND_ENUM:
			r = new iidc2reg_enum();
			break;
		case IIDC2KIND_INT32:
			r = new iidc2reg_int32();
			break;
		case IIDC2KIND_BB32:
			r = new iidc2reg_bb32();
			break;
		case IIDC2KIND_RECT32:
			r = new iidc2reg_rect32();
			break;
		case IIDC2KIND_API8:
			r = new iidc2reg_api8();
			break;
		case IIDC2KIND_API32:
			r = new iidc2reg_api32();
			break;
		case IIDC2KIND_AINT32:
			r = new iidc2reg_aint32();
			break;
		case IIDC2KIND_ARECT32:
			r = new iidc2reg_arect32();
			break;
		default:
			continue;
		}
		// Set before the descriptor is stored, since delete_descriptor relies on it to choose the
		// class.
		r->kind = p.kind;
		// Frees the earlier descriptor when the map is initialised again or two rows share an id.
		// The id indexes the array unchecked, so table ids must stay below IIDC2ID_COUNT.
		delete_descriptor(m_descriptors[p.id]);
		m_descriptors[p.id] = r;
	}
}

// Brings registers up in ascending id order, then repeats the default reset for registers that sit
// behind a line or timer selector. Single failures are passed over and the answer is true.
bool myIIDC2::_setcontroldefault()
{
	maplock l(m_lock);
	for (uint32_t id = 0; id < IIDC2ID_COUNT; id++) {
		int row = find_row(id);
		// An absent category must be caught here: base 0 plus an offset of 0x40 would pass for the
		// valid address 0x40 in initialize_iidc2regvalue.
		if (row < 0 || !m_descriptors[id] || m_directory[iidc2param[row].category] == 0)
			continue;
		initialize_iidc2regvalue(m_descriptors[id], row);
	}

	// These registers are reset again under each selected line, because the pass above reached
	// them only for the line selected at that time.
	static const uint32_t lineregs[] = { IIDC2ID_IO_LINE_SOURCE, IIDC2ID_IO_LINE_SOURCE_EXPANDED, IIDC2ID_IO_LINE_EXPOSURE_TIMING };
	unsigned int connectors = 0;
	if (!getnumberof_outputtrigerconnector(connectors))
		connectors = 0;
	for (unsigned int j = 0; j < connectors; j++) {
		unsigned int line = 0;
		// Without a successful selection the reset would hit the line chosen before, so the
		// connector is skipped.
		if (!iidc2_getoutputlineselector(line, j) || !iidc2_setiolineselector(line))
			continue;
		for (uint32_t id : lineregs)
			iidc2_setcontroldefault(m_descriptors[id]);
	}

	// Timer registers follow the same pattern: select the timer, then reset what the selection
	// exposes.
	static const uint32_t timerregs[] = { IIDC2ID_TIMER_DELAY, IIDC2ID_TIMER_DULATION, IIDC2ID_TIMER_TRIGGER_SOURCE,
		IIDC2ID_TIMER_TRIGGER_SOURCE_EXPANDED };
	unsigned int timers = 0;
	if (!iidc2_getnumberof_timerselector(timers))
		timers = 0;
	for (unsigned int j = 0; j < timers; j++) {
		if (!iidc2_settimerselector(j))
			continue;
		for (uint32_t id : timerregs)
			iidc2_setcontroldefault(m_descriptors[id]);
	}
	return true;
}

// Sets a descriptor's address, name and flags from its table row, reads the inquiry word, resets
// the register to its default if the camera offers that, and loads the kind-specific block. False
// can mean an absent register as well as a failed transfer.
bool myIIDC2::initialize_iidc2regvalue(iidc2reg *r, int row)
{
	maplock l(m_lock);
	if (!r || row < 0 || row >= (int)IIDC2ID_COUNT)
		return false;
	const IIDC2PARAM &p = iidc2param[row];
	const uint64_t a = (uint64_t)m_directory[p.category < 256 ? p.category : 0] + p.offset;
	if (a == 0)
		return false;
	r->address = a;
	snprintf(r->name, sizeof(r->name), "%s", p.name);
	r->flags = p.flags;

	unsigned int head[2];
	// When the read fails, the inquiry keeps its earlier content, which is 0 on the first run, so
	// the register then counts as absent.
	if (iidc2_regreadblock(a, head, 8, r->name, "INQ", -1, 0))
		r->inquiry = head[0];
	if (!r->is_present())
		return false;
	// The block layout follows from the kind. When camera and table disagree, the present bit is
	// cleared so that later refreshes do not parse the block wrongly.
	if (r->inquiry_kind() != r->kind) {
		r->inquiry &= ~IIDC2INQ_PRESENT;
		return false;
	}

	// With a writable image format, binning is set up per format instead of by the default reset.
	// This sees the format's inquiry word only if that register was initialised first, that is,
	// has the lower id.
	const iidc2reg *format = m_descriptors[IIDC2ID_IMAGE_FORMAT_SELECTOR];
	if (format && (format->inquiry & IIDC2INQ_WRITABLE) &&
	    (p.id == IIDC2ID_BINNING_HORIZONTAL || p.id == IIDC2ID_BINNING_VERTICAL)) {
		if (!iidc2_updateregvalue_int32(static_cast<iidc2reg_int32 *>(r), false))
			return false;
		// The result is ignored on purpose of order: for the first of the two binning registers
		// the other is not present yet, so the call returns false, and the second one does the
		// work.
		initialize_binning_to();
		return true;
	}

	// Only after a successful reset does the value word hold the default, so only then may the
	// refresh cache it as such.
	bool withvalue = false;
	if (r->inquiry & IIDC2INQ_CONTROLDEFAULT)
		withvalue = iidc2_setcontroldefault(r);

	switch (r->kind) {
	case IIDC2KIND_ENUM:
		return iidc2_updateregvalue_enum(static_cast<iidc2reg_enum *>(r), withvalue);
	case IIDC2KIND_INT32:
		return iidc2_updateregvalue_int32(static_cast<iidc2reg_int32 *>(r), withvalue);
	case IIDC2KIND_BB32:
		return iidc2_updateregvalue_bb32(static_cast<iidc2reg_bb32 *>(r), withvalue);
	case IIDC2KIND_RECT32:
		return iidc2_updateregvalue_rect32(static_cast<iidc2reg_rect32 *>(r), withvalue);
	case IIDC2KIND_API8:
		return iidc2_updateregvalue_api8(static_cast<iidc2reg_api8 *>(r), withvalue);
	case IIDC2KIND_API32:
		return iidc2_updateregvalue_api32(static_cast<iidc2reg_api32 *>(r), withvalue);
	case IIDC2KIND_AINT32:
		return iidc2_updateregvalue_aint32(static_cast<iidc2reg_aint32 *>(r), withvalue);
	case IIDC2KIND_ARECT32:
		return iidc2_updateregvalue_arect32(static_cast<iidc2reg_arect32 *>(r), withvalue);
	default:
		return iidc2_updateregvalue(r, withvalue);
	}
}

// Puts binning to its minimum in every selectable image format, then returns to the format found
// at the start. It dereferences both binning descriptors, so the table must have a row for each.
bool myIIDC2::initialize_binning_to()
{
	maplock l(m_lock);
	iidc2reg_int32 *h = reg<iidc2reg_int32>(IIDC2ID_BINNING_HORIZONTAL);
	iidc2reg_int32 *v = reg<iidc2reg_int32>(IIDC2ID_BINNING_VERTICAL);
	if (!h->is_present() || !v->is_present())
		return false;

	// Clamps before the cast, since converting a double outside the unsigned range is undefined:
	// -0.5 gives 0, 5e9 gives 0xFFFFFFFF. An unreadable range counts as 1.
	auto minimum = [this](iidc2reg_int32 *r) -> unsigned int {
		double mn, mx, st, df;
		if (!iidc2_getsupportrange(r, mn, mx, st, df))
			return 1;
		mn = trunc(mn);
		return mn <= 0 ? 0 : mn >= 4294967295.0 ? 0xFFFFFFFFu : (unsigned int)mn;
	};
	const unsigned int hmin = minimum(h);
	const unsigned int vmin = minimum(v);

	unsigned int formats = 0;
	if (!getsupportimageformat(formats))
		return true;
	// Remembered before the loop changes it; if it cannot be read, the last format selected stays
	// in force.
	unsigned int current = 0;
	const bool havecurrent = getimageformat(current);
	// Code 5 is never visited.
	static const unsigned int codes[] = { 1, 2, 3, 4, 6, 7, 8, 9 };
	bool selected = false;
	for (unsigned int code : codes) {
		// Support bit code - 1 stands for a code, so code 4 tests bit 3.
		if (!(formats & (1u << (code - 1))) || !setimageformat(code))
			continue;
		selected = true;
		setbinning(hmin, vmin);
	}
	// No format could be selected, so the else branch sets the minimum once, in whatever format is
	// active.
	if (selected) {
		if (havecurrent)
			setimageformat(current);
	} else
		setbinning(hmin, vmin);

	// The refresh of these registers ran without a value, so the minimum just written is cached as
	// their default here.
	if (h->inquiry & IIDC2INQ_CONTROLDEFAULT)
		h->defaultvalue = hmin;
	if (v->inquiry & IIDC2INQ_CONTROLDEFAULT)
		v->defaultvalue = vmin;
	return true;
}

// Refreshes

bool myIIDC2::refresh_skipped(const iidc2reg *r) const
{
	// Callers answer true on a skip: during acquisition the cached block counts as good enough
	// unless the register's table flag allows the transfer.
	return is_enable_acquisition() && !(r->flags & IIDC2FLAG_ACQUISITION);
}

bool myIIDC2::iidc2_updateinquiry(iidc2reg *r)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	unsigned int w = 0;
	if (!iidc2_regread(r->address, w, r->name, "INQ", -1))
		return false;
	// The whole word is replaced. If the camera now reports the register absent, further refreshes
	// fail until it is initialised again.
	r->inquiry = w;
	return true;
}

// A plain register has no cached block beyond the inquiry word, so the value flag has no effect.
bool myIIDC2::iidc2_updateregvalue(iidc2reg *r, bool)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	unsigned int w = 0;
	if (!iidc2_regread(r->address, w, r->name, "INQ", -1))
		return false;
	r->inquiry = w;
	return true;
}

bool myIIDC2::iidc2_updateregvalue_int32(iidc2reg_int32 *r, bool value)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	if (refresh_skipped(r))
		return true;
	// Block layout: word 0 inquiry, 3 and 4 numerator and denominator, 5 and 6 minimum and
	// maximum, 7 the value. Words 1 and 2 are not used here.
	unsigned int w[8];
	if (!iidc2_regreadblock(r->address, w, sizeof(w), r->name, "BLOCK", -1, 0))
		return false;
	r->inquiry = w[0];
	r->numerator = (int32_t)w[3];
	r->denominator = (int32_t)w[4];
	r->minimum = (int32_t)w[5];
	r->maximum = (int32_t)w[6];
	compute_scale(r->numerator, r->denominator, r->scale, r->fraction);
	// The signed cast comes first: with scale 0.1 a raw 0xFFFFFFFF becomes -0.1, and 250 becomes
	// 25. Minimum and maximum stay raw.
	if (value)
		r->defaultvalue = (int32_t)w[7] * r->scale;
	return true;
}

bool myIIDC2::iidc2_updateregvalue_enum(iidc2reg_enum *r, bool value)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	if (refresh_skipped(r))
		return true;
	unsigned int w[8];
	if (!iidc2_regreadblock(r->address, w, sizeof(w), r->name, "BLOCK", -1, 0))
		return false;
	r->inquiry = w[0];
	for (int i = 0; i < 4; i++) {
		// Without the word-order option A+12 holds values 0..31, which the
		// set keeps last; CoaXPress cameras send the words the other way.
		if (m_options & 1)
			r->support[i] = w[3 + i];
		else
			r->support[3 - i] = w[3 + i];
	}
	// A camera that reports no supported values gets its current one as the only member. Value 37
	// lands in support[2] as bit 5; values from 128 up do not fit and leave the set empty.
	if ((w[3] | w[4] | w[5] | w[6]) == 0) {
		unsigned int current = 0;
		if (iidc2_getvaluelong(r, current) && current < 128)
			r->support[3 - current / 32] = 1u << (current % 32);
	}
	if (value)
		r->defaultvalue = w[7];
	return true;
}

bool myIIDC2::iidc2_updateregvalue_bb32(iidc2reg_bb32 *r, bool value)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	if (refresh_skipped(r))
		return true;
	unsigned int w[5];
	if (!iidc2_regreadblock(r->address, w, sizeof(w), r->name, "BLOCK", -1, 0))
		return false;
	r->inquiry = w[0];
	r->implemented = w[3];
	if (value)
		r->defaultbits = w[4];
	return true;
}

bool myIIDC2::iidc2_updateregvalue_rect32(iidc2reg_rect32 *r, bool value)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	if (refresh_skipped(r))
		return true;
	// Three leading words, ten inquiry words from 3 to 12, and the rectangle in 13 to 16.
	unsigned int w[17];
	if (!iidc2_regreadblock(r->address, w, sizeof(w), r->name, "BLOCK", -1, 0))
		return false;
	r->inquiry = w[0];
	rectangle_inq(r->inq, w + 3);
	if (value)
		r->defaultrect = { w[13], w[14], w[15], w[16] };
	return true;
}

// Reads the dimension words from A+12: the first word with bit 31 clear is
// the count, the data follow it.
bool myIIDC2::read_dimensions(iidc2reg *r, uint32_t &count, uint64_t &after)
{
	// With 0x80000002 at A+12 and 0x100 at A+16, count is 0x100 and the data start at A+20. The
	// outputs are set only on success.
	uint64_t a = r->address + 12;
	for (int i = 0; i < DIMENSION_WORDS; i++, a += 4) {
		unsigned int w = 0;
		if (!iidc2_regread(a, w, r->name, "DIMENSION", -1))
			return false;
		if (!(w & 0x80000000)) {
			count = w;
			after = a + 4;
			return true;
		}
	}
	return false;
}

bool myIIDC2::iidc2_updateregvalue_api8(iidc2reg_api8 *r, bool)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	if (refresh_skipped(r))
		return true;
	unsigned int w = 0;
	if (!iidc2_regread(r->address, w, r->name, "INQ", -1))
		return false;
	r->inquiry = w;
	uint32_t count;
	uint64_t data;
	if (!read_dimensions(r, count, data))
		return false;
	// Stored only once the dimensions are known, so a failed read keeps the previous count and
	// address as a pair.
	r->count = count;
	r->dataaddress = data;
	return true;
}

bool myIIDC2::iidc2_updateregvalue_api32(iidc2reg_api32 *r, bool)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	if (refresh_skipped(r))
		return true;
	unsigned int w = 0;
	if (!iidc2_regread(r->address, w, r->name, "INQ", -1))
		return false;
	r->inquiry = w;
	uint32_t count;
	uint64_t data;
	if (!read_dimensions(r, count, data))
		return false;
	r->count = count;
	r->dataaddress = data;
	return true;
}

// Reads the one or two count words, then the element block behind them, and on request the first
// defaults. The layout fields change only after those reads succeed.
bool myIIDC2::iidc2_updateregvalue_aint32(iidc2reg_aint32 *r, bool value)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	if (refresh_skipped(r))
		return true;
	unsigned int w = 0;
	if (!iidc2_regread(r->address, w, r->name, "INQ", -1))
		return false;
	r->inquiry = w;
	unsigned int first = 0;
	if (!iidc2_regread(r->address + 12, first, r->name, "COUNT", -1))
		return false;
	uint32_t counts[2] = { first & 0x7FFFFFFF, 0 };
	uint32_t dimensions = 1;
	if (first & 0x80000000) {
		unsigned int second = 0;
		if (!iidc2_regread(r->address + 16, second, r->name, "COUNT2", -1))
			return false;
		// The second count ends the count words: another set bit 31 is a
		// third dimension the map does not know.
		if (second & 0x80000000)
			return false;
		counts[1] = second;
		dimensions = 2;
	}
	// One count word puts the element block at A+16, two put it at A+20.
	const uint64_t e = r->address + 12 + 4 * dimensions;
	unsigned int head[4];
	if (!iidc2_regreadblock(e, head, sizeof(head), r->name, "ELEMENT", -1, 0))
		return false;
	r->counts[0] = counts[0];
	r->counts[1] = counts[1];
	r->dimensions = dimensions;
	r->elementaddress = e;
	r->numerator = (int32_t)head[0];
	r->denominator = (int32_t)head[1];
	r->minimum = (int32_t)head[2];
	r->maximum = (int32_t)head[3];
	compute_scale(r->numerator, r->denominator, r->scale, r->fraction);
	if (value) {
		// The second dimension varies fastest. With counts 3 and 4, index 2 is element 8, read
		// from e + 48; only second index 0 is cached.
		const uint64_t stride = dimensions == 2 ? counts[1] : 1;
		const uint32_t n = counts[0] < iidc2reg_aint32::DEFAULTS ? counts[0] : iidc2reg_aint32::DEFAULTS;
		for (uint32_t i = 0; i < n; i++) {
			unsigned int raw = 0;
			// A failed element keeps its earlier default and does not fail the refresh.
			if (iidc2_regread(e + 16 + 4 * (i * stride), raw, r->name, "ELEMENT", -1))
				r->defaultvalue[i] = (int32_t)raw * r->scale;
		}
	}
	return true;
}

bool myIIDC2::iidc2_updateregvalue_arect32(iidc2reg_arect32 *r, bool)
{
	maplock l(m_lock);
	if (!r || !r->is_present())
		return false;
	if (refresh_skipped(r))
		return true;
	unsigned int w = 0;
	if (!iidc2_regread(r->address, w, r->name, "INQ", -1))
		return false;
	r->inquiry = w;
	uint32_t count;
	uint64_t e;
	if (!read_dimensions(r, count, e))
		return false;
	r->count = count;
	r->elementaddress = e;
	// Count and address are already stored at this point, so a failure here leaves the new layout
	// with the old inquiry words.
	unsigned int s[10];
	if (!iidc2_regreadblock(e, s, sizeof(s), r->name, "RECTINQ", -1, 0))
		return false;
	rectangle_inq(r->inq, s);
	return true;
}
