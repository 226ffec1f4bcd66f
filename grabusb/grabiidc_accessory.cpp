// The IIDC accessories and the two ways the camera module reaches the
// grabber's own values: the optical block (its status gates capture), the
// back-focus stage found through the camera's category directory with its
// stored positions, the grabber-side property ids, and the IIDC feature
// block messages. The directory and the blocks are the camera's data: every
// size and offset is checked against what was read before it is used.
#include "grabiidc.h"

#include <string.h>

#include <vector>

#include "qMisc.h"

namespace {

// Ids of the properties answered on the grabber side by the get_zeloprop and set_zeloprop
// functions below. An id missing from one of those switches ends in ERR_NOPROPERTY there, so a new
// id has to be added to each switch that should serve it.
enum : int32_t {
	PROP_TRIGGERTIMES = 0x100240,
	PROP_OUTPUTTRIGGERDELAY = 0x1C0140,
	PROP_OUTPUTTRIGGERPERIOD = 0x1C0150,
	PROP_LINEBUNDLEHEIGHT = 0x400250,
	PROP_READOUTTIME = 0x403010,
	PROP_FRAMESKIPNUMBER = 0x403080,
	PROP_GLOBALEXPOSUREDELAY = 0x403090,
	PROP_INTERNALFRAMERATE = 0x403810,
	PROP_INTERNALFRAMEINTERVAL = 0x403820,
	PROP_CAMERASTAMP = 0x420300,
	PROP_FRAMEBUNDLENUMBER = 0x421020,
	PROP_STAGETARGET = 0x804010,
	PROP_STAGECURRENT = 0x804020,
	PROP_STAGELAST = 0x804030,
	PROP_STAGESPEED = 0x804040,
	PROP_LOADFROMMEMORY = 0x804050,
	PROP_STORETOMEMORY = 0x804060,
	PROP_CONVERSIONCOEFF = 0xFFE010,
	PROP_CONVERSIONOFFSET = 0xFFE020,
};

// Attribute codes of the block messages. record_bytes gives the record size for each, and the two
// dispatch functions decide which may be written and which may be read.
enum : int32_t {
	BLOCK_FEATUREINFO = 0x2007012,
	BLOCK_FEATUREVALUE = 0x2007023,
	BLOCK_SUBARRAYINFO = 0x2007032,
	BLOCK_SUBARRAY = 0x2007043,
	BLOCK_FEATUREFLAGS = 0x2007163,
	BLOCK_MULTILINEBINNING = 0x20072D3,
	BLOCK_DEVICEBUFFERNUMBER = 0x2007490,
};

// Byte address of the category directory. Offsets inside the directory count 32-bit words from
// here.
constexpr uint32_t DIRECTORY = 0x1600;
// A directory or category block beyond this many words is not the camera's.
constexpr uint32_t MAXDIRECTORYWORDS = 0x4000;

// Reinterprets the register's 32 bits as an IEEE float. memcpy does this without breaking the
// aliasing rules, and the value is not converted: 0x3F800000 becomes 1.0.
float word_float(uint32_t w)
{
	float f;
	memcpy(&f, &w, 4);
	return f;
}

uint32_t float_word(float f)
{
	uint32_t w;
	memcpy(&w, &f, 4);
	return w;
}

// Reads through memcpy because a message block comes as a plain pointer with no promise of
// alignment. The caller has to check that at + 4 lies inside the buffer.
uint32_t load32(const void *p, size_t at)
{
	uint32_t v;
	memcpy(&v, static_cast<const char *>(p) + at, 4);
	return v;
}

uint16_t load16(const void *p, size_t at)
{
	uint16_t v;
	memcpy(&v, static_cast<const char *>(p) + at, 2);
	return v;
}

uint8_t load8(const void *p, size_t at)
{
	return static_cast<const uint8_t *>(p)[at];
}

} // namespace

// Optical block

int grabiidc::iidc_getpropertyvalue_opticalblock_status(uint32_t &value)
{
	// The status is cached for one tick: calls within the same tick share one register read, and a
	// later tick reads again. A failed read returns before the cache or the caller's value is
	// touched, so the next call tries afresh.
	const uint64_t now = qMisc::tickcount64();
	if (!m_opticalstatusvalid || now != m_opticalstatustick) {
		uint32_t v = 0;
		const int r = read_slot(m_reg_opticalstatus, v, graberr::notsupport);
		if (r < 0)
			return r;
		m_opticalstatus = v;
		m_opticalstatustick = now;
		m_opticalstatusvalid = 1;
	}
	value = m_opticalstatus;
	return 1;
}

// The camera's category directory at 0x1600: a header word whose low half is
// the directory's size in words, then the category entries; the stage
// category (0xF0) lists the stage's registers.
int grabiidc::initialize_iidc2()
{
	// Returns 0 when the directory cannot be read or has an impossible size, and 1 once it has
	// been walked, even if no stage was found. The stage slots stay as they were unless a matching
	// item sets them.
	uint32_t header = 0;
	if (iidc_regread(DIRECTORY, header) < 0)
		return 0;
	const uint32_t size = header & 0xFFFF;
	// The header and the word with the category count at least; a size the
	// camera cannot mean is refused (the stage stays absent).
	if (size < 2 || size > MAXDIRECTORYWORDS)
		return 0;
	std::vector<uint32_t> dir(size, 0);
	dir[0] = header;
	// Word 0 is already in hand, so the block read starts one word later and covers size - 1
	// words.
	if (iidc_regreadblock(DIRECTORY + 4, dir.data() + 1, (size - 1) * 4) < 0)
		return 0;
	// On a little-endian host bytes[2] is bits 16-23 of word 0, and bytes[4] and bytes[6] are bits
	// 0-7 and 16-23 of word 1. With words 0x00030040 and 0x00020005 the directory has 64 words,
	// its entries start at word 3, and there are 5 of them, 2 words long.
	const uint8_t *bytes = reinterpret_cast<const uint8_t *>(dir.data());
	const uint32_t first = bytes[2];
	const uint32_t count = bytes[4];
	const uint32_t entrywords = bytes[6];
	// An entry needs a descriptor word and an offset word; a shorter stride would make entries
	// overlap.
	if (entrywords < 2)
		return 1;
	for (uint32_t i = 0; i < count; i++) {
		// Computed in 64 bits and compared with the words really read, since count and stride come
		// from the camera. Both entry[0] and entry[1] must fit, hence at + 2.
		const uint64_t at = (uint64_t)first + (uint64_t)i * entrywords;
		if (at + 2 > size)
			break;
		const uint32_t *entry = dir.data() + at;
		// The top byte of the descriptor is the category and its low half the block length in
		// words: 0xF0000010 is a stage block of 16 words.
		if (load8(entry, 3) != 0xF0)
			continue;
		const uint32_t blockwords = load16(entry, 0);
		const uint64_t offset = entry[1];
		// The offset counts words from the directory's base, so 0x100 gives 0x1600 + 0x400 =
		// 0x1A00. The sum is kept in 64 bits so that a huge offset cannot wrap round, and the next
		// check refuses a block that ends beyond the 32-bit address space.
		const uint64_t blockaddress = DIRECTORY + offset * 4;
		if (blockwords < 1 || blockwords > MAXDIRECTORYWORDS || blockaddress + (uint64_t)blockwords * 4 > 0x100000000ull)
			continue;
		std::vector<uint32_t> block(blockwords, 0);
		if (iidc_regreadblock(blockaddress, block.data(), blockwords * 4) < 0)
			continue;
		const size_t blockbytes = (size_t)blockwords * 4;
		// The block's first word holds the item count in its low half and the header length in
		// words in its high half. 0x00010004 means 4 items, the first at byte 4; each item takes 8
		// bytes.
		const uint32_t items = load16(block.data(), 0);
		const size_t headerbytes = (size_t)load16(block.data(), 2) * 4;
		for (uint32_t k = 0; k < items; k++) {
			const size_t item = headerbytes + (size_t)k * 8;
			// The item count is the camera's claim; the walk stops at the first item that does not
			// fit wholly in the block.
			if (item + 8 > blockbytes)
				break;
			const uint32_t id = load32(block.data(), item);
			// The item's second word carries a 16-bit word offset relative to this block, not to
			// the directory: 0x20 means block address + 0x80.
			const uint64_t reg = blockaddress + 4 * (uint64_t)load16(block.data(), item + 4);
			switch (id) {
			// The position item has its limits at +8 and +12 and the target position at +16. The
			// limits are read once here and kept, because the stage properties are all expressed
			// relative to m_stagemin.
			case 0x1000001: {
				m_reg_stagepos.set(reg + 16, IIDCREGSLOT::BOTH);
				m_stageminreg = reg + 8;
				m_stagemaxreg = reg + 12;
				uint32_t mn = 0, mx = 0;
				// If either limit cannot be read both become 0, and stage_attr takes equal limits
				// to mean that there is no stage.
				if (iidc_regread(m_stageminreg, mn) < 0 || iidc_regread(m_stagemaxreg, mx) < 0)
					mn = mx = 0;
				m_stagemin = mn;
				m_stagemax = mx;
				break;
			}
			case 0x1000002:
				m_reg_stagecurrent.set(reg + 4, IIDCREGSLOT::READABLE);
				break;
			case 0x2000003:
				m_reg_stagespeed.set(reg + 4, IIDCREGSLOT::BOTH);
				break;
			case 0x3000002:
				m_reg_stagelast.set(reg + 4, IIDCREGSLOT::READABLE);
				break;
			default:
				break;
			}
		}
	}
	return 1;
}

// Gives the position relative to the lower limit: with limits 100 and 1100, a raw 350 yields 250.
// A failed read or a raw value outside the limits is tried again, up to three times with a pause
// after each; an unsupported register returns at once since waiting cannot help.
int grabiidc::iidc_getpropertyvalue_stagepos_current(uint32_t &value)
{
	int r = graberr::notsupport;
	for (int i = 0; i < 3; i++) {
		uint32_t v = 0;
		r = read_slot(m_reg_stagecurrent, v, graberr::notsupport);
		if (r >= 0 && v >= m_stagemin && v <= m_stagemax) {
			value = v - m_stagemin;
			return r;
		}
		if (r == graberr::notsupport)
			return r;
		qMisc::sleep(100);
	}
	return r;
}

int grabiidc::stage_attr(double &min, double &max, double &step, double &def)
{
	if (!m_reg_stagepos.readable() || m_stagemax == m_stagemin)
		return graberr::notsupport;
	min = 0;
	// Both limits are widened to double before subtracting, so the difference is not taken in
	// unsigned arithmetic. Limits 100 and 1100 give a range of 0 to 1000.
	max = (double)m_stagemax - (double)m_stagemin;
	step = 1;
	double stored = 0;
	uint32_t select = 0;
	if (m_memorytable && read_slot(m_reg_memoryselect, select, graberr::notsupport) >= 0) {
		// The low four bits of the select register choose a table entry. Two stored positions can
		// share one register word, and the entry's selector says which half is meant: in
		// 0x01F40064 the high half is 500 and the low half 100. The index is checked against the
		// table's count before it is used.
		const int index = (int)(select & 0xF);
		uint32_t v = 0;
		if (index < m_memorytable->count && iidc_regread(m_memorytable->addresses[index], v) >= 0)
			stored = m_memorytable->selectors[index] ? (double)(v >> 16) : (double)(v & 0xFFFF);
	}
	def = stored - (double)m_stagemin;
	return 1;
}

// Stores the current raw stage position in a camera memory. The index must be the one already
// chosen in the select register, so a caller selects the memory first through PROP_LOADFROMMEMORY.
int grabiidc::iidc_setpropertyvalue_stagepos_storetomemory(int index)
{
	if (!m_memorytable || !m_reg_stagecurrent.readable())
		return graberr::notsupport;
	uint32_t select = 0;
	int r = read_slot(m_reg_memoryselect, select, graberr::notsupport);
	if (r < 0)
		return r;
	if ((int)(select & 0xF) != index || index < 0 || index >= m_memorytable->count)
		return graberr::invalidparam;
	uint32_t current = 0, memory = 0;
	r = iidc_regread(m_reg_stagecurrent.address, current);
	if (r < 0)
		return r;
	r = iidc_regread(m_memorytable->addresses[index], memory);
	if (r < 0)
		return r;
	// The other half of the word may belong to another stored position and must survive, which is
	// why the word was read first. With memory 0x01F40064 and a current position of 300 (0x12C), a
	// set selector writes 0x012C0064 and a clear one 0x01F4012C.
	if (m_memorytable->selectors[index])
		memory = (memory & 0xFFFF) | ((current & 0xFFFF) << 16);
	else
		memory = (memory & 0xFFFF0000u) | (current & 0xFFFF);
	return iidc_regwrite(m_memorytable->addresses[index], memory);
}

int grabiidc::linebundle_attr(double &min, double &max, double &step, double &def)
{
	int hmax = 0, vmax = 0, hpos = 0, vpos = 0, hunit = 0, vunit = 0;
	const int r = iidc_getsubarrayinfo(-1, hmax, vmax, hpos, vpos, hunit, vunit);
	if (r < 0)
		return r;
	max = def = vmax;
	int unit = vunit;
	// The unit is raised to at least 16 lines when the sensor is that tall: a height of 2048 with
	// unit 4 gives minimum and step 16, while a height of 8 keeps its unit of 4.
	if (vmax >= 16 && unit <= 15)
		unit = 16;
	min = step = unit;
	// With a vertical pixel count available, that count replaces the maximum and the bundle may be
	// set line by line. The default stays at the subarray's height.
	if (m_vertpixelcount) {
		int count = 0;
		const int c = iidc_getvertpixelcount(count);
		if (c < 0)
			return c;
		max = count;
		min = step = 1;
	}
	return 1;
}

// Grabber-side properties

int grabiidc::get_zeloprop_attr(int id, double &min, double &max, double &step, double &def)
{
	switch (id) {
	case PROP_TRIGGERTIMES: {
		const int r = iidc_getpropertyattr_triggertimes(min, max, step, def);
		if (r < 0)
			return r;
		// A range of 0 to 0 leaves nothing to set, so the property is reported as unsupported.
		return (min == 0 && max == 0) ? graberr::notsupport : r;
	}
	case PROP_OUTPUTTRIGGERDELAY:
	case PROP_OUTPUTTRIGGERPERIOD: {
		// Each output trigger array holds the minimum in slot 0, the maximum in slot 1 and the
		// value in slot 2, all as float words.
		const IIDCREGSLOT *regs = id == PROP_OUTPUTTRIGGERDELAY ? m_reg_outtrigdelay : m_reg_outtrigperiod;
		uint32_t a = 0, b = 0;
		int r = read_slot(regs[0], a, graberr::notsupport);
		if (r < 0)
			return r;
		r = read_slot(regs[1], b, graberr::notsupport);
		if (r < 0)
			return r;
		min = word_float(a);
		max = word_float(b);
		// The constants pass through float first, so the double result carries single precision
		// like the limits read from the registers.
		step = (float)1e-5;
		def = id == PROP_OUTPUTTRIGGERDELAY ? min : (double)(float)0.001;
		return 1;
	}
	case PROP_LINEBUNDLEHEIGHT:
		return linebundle_attr(min, max, step, def);
	case PROP_FRAMESKIPNUMBER:
		return iidc_getpropertyattr_timing_frameskipnumber(min, max, step, def);
	case PROP_GLOBALEXPOSUREDELAY:
		return graberr::notsupport;
	case PROP_CAMERASTAMP:
		if (!m_reg_camerastamp.readable())
			return graberr::notsupport;
		min = 0;
		max = 0xFFFF;
		step = 1;
		def = 0;
		return 1;
	case PROP_FRAMEBUNDLENUMBER:
		return iidc_getpropertyattr_framebundle(min, max, step, def);
	case PROP_STAGETARGET:
	case PROP_STAGECURRENT:
	case PROP_STAGELAST:
		return stage_attr(min, max, step, def);
	case PROP_STAGESPEED: {
		uint32_t v = 0;
		const int r = read_slot(m_reg_stagespeed, v, graberr::notsupport);
		if (r < 0)
			return r;
		min = 1;
		// The high half of the speed register is the highest speed and the low half the present
		// one, both counted from 0, while the property counts from 1. 0x00020001 gives a range of
		// 1 to 3 and a present speed of 2.
		max = (double)(v >> 16) + 1;
		step = 1;
		def = max;
		return 1;
	}
	case PROP_LOADFROMMEMORY:
	case PROP_STORETOMEMORY: {
		uint32_t v = 0;
		const int r = read_slot(m_reg_memoryselect, v, graberr::notsupport);
		if (r < 0)
			return r;
		min = 0;
		// Bits 16-19 hold the highest memory index and bits 0-3 the selected one: 0x00070002
		// allows 0 to 7 with 2 selected.
		max = (double)((v >> 16) & 0xF);
		step = 1;
		def = 0;
		return 1;
	}
	default:
		return ERR_NOPROPERTY;
	}
}

int grabiidc::get_zeloprop_value(int id, double &value)
{
	switch (id) {
	case PROP_TRIGGERTIMES:
		return iidc_getpropertyvalue_triggertimes(value);
	case PROP_OUTPUTTRIGGERDELAY:
	case PROP_OUTPUTTRIGGERPERIOD: {
		const IIDCREGSLOT *regs = id == PROP_OUTPUTTRIGGERDELAY ? m_reg_outtrigdelay : m_reg_outtrigperiod;
		uint32_t v = 0;
		const int r = read_slot(regs[2], v, graberr::notsupport);
		if (r < 0)
			return r;
		value = word_float(v);
		return 1;
	}
	case PROP_LINEBUNDLEHEIGHT: {
		int h = 0, v = 0, width = 0, height = 0;
		const int r = iidc_getsubarray(h, v, width, height);
		if (r < 0)
			return r;
		value = height;
		return 1;
	}
	case PROP_READOUTTIME:
		return iidc_getpropertyvalue_timing_readouttime(value);
	case PROP_FRAMESKIPNUMBER:
		return iidc_getpropertyvalue_timing_frameskipnumber(value);
	case PROP_GLOBALEXPOSUREDELAY:
		return graberr::notsupport;
	case PROP_INTERNALFRAMERATE:
		return iidc_getpropertyvalue_internalframerate(value);
	case PROP_INTERNALFRAMEINTERVAL:
		return iidc_getpropertyvalue_internal_frameinterval(value);
	case PROP_CAMERASTAMP: {
		uint32_t v = 0;
		const int r = read_slot(m_reg_camerastamp, v, graberr::notsupport);
		if (r < 0)
			return r;
		value = v;
		return 1;
	}
	case PROP_FRAMEBUNDLENUMBER:
		return iidc_getpropertyvalue_framebundle(value);
	case PROP_STAGETARGET:
	case PROP_STAGELAST: {
		uint32_t v = 0;
		const int r = read_slot(id == PROP_STAGETARGET ? m_reg_stagepos : m_reg_stagelast, v, graberr::notsupport);
		if (r < 0)
			return r;
		// Subtracted as doubles, so a raw position below the lower limit comes out negative and
		// not as a huge unsigned number.
		value = (double)v - (double)m_stagemin;
		return 1;
	}
	case PROP_STAGECURRENT: {
		uint32_t v = 0;
		const int r = iidc_getpropertyvalue_stagepos_current(v);
		if (r < 0)
			return r;
		value = v;
		return 1;
	}
	case PROP_STAGESPEED: {
		uint32_t v = 0;
		const int r = read_slot(m_reg_stagespeed, v, graberr::notsupport);
		if (r < 0)
			return r;
		value = (double)(v & 0xFFFF) + 1;
		return 1;
	}
	case PROP_LOADFROMMEMORY: {
		uint32_t v = 0;
		const int r = read_slot(m_reg_memoryselect, v, graberr::notsupport);
		if (r < 0)
			return r;
		value = (double)(v & 0xF);
		return 1;
	}
	case PROP_STORETOMEMORY:
		return ERR_NOTREADABLE;
	case PROP_CONVERSIONCOEFF:
		return iidc_getpropertyvalue_conversioncoeff(value);
	case PROP_CONVERSIONOFFSET:
		return iidc_getpropertyvalue_conversionoffset(value);
	default:
		return ERR_NOPROPERTY;
	}
}

// Values arrive as double and are turned into register form here. The current and last stage
// positions answer ERR_NOTWRITABLE, while ids without a case, such as the readout time, answer
// ERR_NOPROPERTY.
int grabiidc::set_zeloprop_value(int id, double value)
{
	switch (id) {
	case PROP_TRIGGERTIMES:
		return iidc_setpropertyvalue_triggertimes(value);
	case PROP_OUTPUTTRIGGERDELAY:
		return write_slot(m_reg_outtrigdelay[2], float_word((float)value), ERR_NOTWRITABLE);
	case PROP_OUTPUTTRIGGERPERIOD:
		return write_slot(m_reg_outtrigperiod[2], float_word((float)value), ERR_NOTWRITABLE);
	case PROP_FRAMESKIPNUMBER:
		return iidc_setpropertyvalue_timing_frameskipnumber(value);
	case PROP_CAMERASTAMP:
		// The detour through int64_t matters: converting a negative double straight to uint32_t is
		// undefined, whereas this way -1 becomes 0xFFFFFFFF.
		return write_slot(m_reg_camerastamp, (uint32_t)(int64_t)value, ERR_NOTWRITABLE);
	case PROP_FRAMEBUNDLENUMBER:
		return iidc_setpropertyvalue_framebundle(value);
	case PROP_STAGETARGET:
		// Undoes the offset applied on reading: with a lower limit of 100, a target of 250 is
		// written as 350.
		return write_slot(m_reg_stagepos, (uint32_t)((int64_t)value + m_stagemin), ERR_NOTWRITABLE);
	case PROP_STAGECURRENT:
	case PROP_STAGELAST:
		return ERR_NOTWRITABLE;
	case PROP_STAGESPEED:
		return write_slot(m_reg_stagespeed, (uint32_t)((int64_t)value - 1), ERR_NOTWRITABLE);
	case PROP_LOADFROMMEMORY:
		// The index has to be a whole number that fits the four select bits, so 2.5 and 16 are
		// refused.
		if (value < 0 || value > 15 || value != (double)(int)value)
			return graberr::invalidargument;
		// The camera moves the stage; its answer to the select does not
		// matter to the caller.
		write_slot(m_reg_memoryselect, (uint32_t)value, ERR_NOTWRITABLE);
		return 1;
	case PROP_STORETOMEMORY:
		return iidc_setpropertyvalue_stagepos_storetomemory((int)value);
	default:
		return ERR_NOPROPERTY;
	}
}

// Block messages

namespace {

// Answers a get: the record as far as the block holds it, or the record and
// one zero byte when the block is longer.
int answer_get(void *block, int bytes, const void *record, int recordbytes)
{
	if (bytes <= recordbytes) {
		memcpy(block, record, (size_t)bytes);
		return bytes;
	}
	memcpy(block, record, (size_t)recordbytes);
	static_cast<char *>(block)[recordbytes] = 0;
	return recordbytes;
}

// Fixed record sizes, which both dispatch functions check before touching the block. Feature info
// is id, flags and four doubles (4 + 4 + 32 = 40), and subarray info is an id and six ints (28). 0
// marks an attribute that is not served here.
int record_bytes(int32_t attribute)
{
	switch (attribute) {
	case BLOCK_FEATUREINFO:
		return 40;
	case BLOCK_FEATUREVALUE:
	case BLOCK_SUBARRAY:
		return 16;
	case BLOCK_SUBARRAYINFO:
		return 28;
	case BLOCK_FEATUREFLAGS:
		return 12;
	case BLOCK_MULTILINEBINNING:
		return 32;
	case BLOCK_DEVICEBUFFERNUMBER:
		return 24;
	default:
		return 0;
	}
}

} // namespace

_graberr grabiidc::dispatch_putblock(_grabmsg_indexblock *message)
{
	// The size is checked before the other fields are read, so that a shorter message is turned
	// away first.
	if (message->size < 32)
		return graberr::badmessage;
	const int32_t attribute = message->attribute;
	const int need = record_bytes(attribute);
	// Only these four attributes can be written here; others, including the read-only records, go
	// to the base class. The filter also means that the switch's default case is reached by
	// BLOCK_MULTILINEBINNING alone.
	if (attribute != BLOCK_FEATUREVALUE && attribute != BLOCK_SUBARRAY && attribute != BLOCK_FEATUREFLAGS &&
	    attribute != BLOCK_MULTILINEBINNING)
		return grabimpl::dispatch_putblock(message);
	const void *b = message->block;
	if (!b || message->bytes < need)
		return graberr::badmessage;
	switch (attribute) {
	case BLOCK_FEATUREVALUE: {
		// The feature value record has the id at 0 and the double at 8, leaving bytes 4-7 unused.
		double v;
		memcpy(&v, static_cast<const char *>(b) + 8, 8);
		return iidc_setfeaturevalue((int)load32(b, 0), v);
	}
	case BLOCK_SUBARRAY:
		return iidc_setsubarray((int)load32(b, 0), (int)load32(b, 4), (int)load32(b, 8), (int)load32(b, 12));
	case BLOCK_FEATUREFLAGS:
		return iidc_setfeatureflags((int)load32(b, 0), (int)load32(b, 8));
	default:
		// Only the form with 1 in the word at offset 12 is handled; the remaining words are passed
		// on in order around it.
		if (load32(b, 12) != 1)
			return graberr::notimplement;
		return iidc_use_multiline_binning((int)load32(b, 0), (int)load32(b, 4), (int)load32(b, 8),
						  (int)load32(b, 16), (int)load32(b, 20), (int)load32(b, 24));
	}
}

_graberr grabiidc::dispatch_getblock(_grabmsg_indexblock *message)
{
	if (message->size < 32)
		return graberr::badmessage;
	const int32_t attribute = message->attribute;
	const int need = record_bytes(attribute);
	if (need == 0 || attribute == BLOCK_MULTILINEBINNING)
		return grabimpl::dispatch_getblock(message);
	void *b = message->block;
	const int bytes = message->bytes;
	if (!b || bytes < need)
		return graberr::badmessage;
	// Work happens in a local copy because the caller's block is both input (the id at offset 0)
	// and output. A getter that fails returns before answer_get, leaving the caller's block
	// unchanged.
	uint8_t record[40] = {};
	memcpy(record, b, (size_t)need);
	int r;
	switch (attribute) {
	case BLOCK_FEATUREINFO: {
		int flags = 0;
		double v[4] = {};
		r = iidc_getfeatureinfo((int)load32(record, 0), flags, v[0], v[1], v[2], v[3]);
		if (r < 0)
			return r;
		memcpy(record + 4, &flags, 4);
		memcpy(record + 8, v, sizeof v);
		break;
	}
	case BLOCK_FEATUREVALUE: {
		double v = 0;
		r = iidc_getfeaturevalue((int)load32(record, 0), v);
		if (r < 0)
			return r;
		memcpy(record + 8, &v, 8);
		break;
	}
	case BLOCK_SUBARRAYINFO: {
		int w[6] = {};
		r = iidc_getsubarrayinfo((int)load32(record, 0), w[0], w[1], w[2], w[3], w[4], w[5]);
		if (r < 0)
			return r;
		memcpy(record + 4, w, sizeof w);
		break;
	}
	case BLOCK_SUBARRAY: {
		int w[4] = {};
		// No input is taken from the record here; the four ints overwrite all 16 bytes.
		r = iidc_getsubarray(w[0], w[1], w[2], w[3]);
		if (r < 0)
			return r;
		memcpy(record, w, sizeof w);
		break;
	}
	case BLOCK_FEATUREFLAGS: {
		int flags = 0;
		r = iidc_getfeatureflags((int)load32(record, 0), flags);
		if (r < 0)
			return r;
		memcpy(record + 8, &flags, 4);
		break;
	}
	// BLOCK_DEVICEBUFFERNUMBER is the one attribute left for this case, and its three doubles fill
	// the 24-byte record.
	default: {
		double v[3] = {};
		r = iidc_getsupportdevicebuffernumber(v[0], v[1], v[2]);
		if (r < 0)
			return r;
		memcpy(record, v, sizeof v);
		break;
	}
	}
	return answer_get(b, bytes, record, need);
}
