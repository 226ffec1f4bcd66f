// Reading a model's setting words through an access object and pruning the
// parameters the camera does not expose; the parameters' display names and
// the names of their current values.
#include "reginfo.h"

#include <string.h>

#include "ctrlreg.h"

namespace {

// Display names by parameter id. The dark offset selection (12) has none,
// so the parameter menu does not offer it.
const char *const regidnames[_total_regid] = {
	"Cooler Type",
	"Back Panel LED",
	"Exposure Time Range",
	"Water Cooling Target",
	"Temperature Read",
	"V2 Compatibility Mode",
	"Global Exposure Timing 0",
	"Global Exposure Timing 1",
	"Global Exposure Timing 2",
	"Target Temperature",
	"Pixel Gain Correction",
	"Hot Pixel Correction Level",
	nullptr,
	"V3 Emulation Mode",
	"Output Trigger HSync",
	"Darova(K68257) Compatibility Mode",
	"Overlapped Trigger",
	"Darova(K68257) Emulation Mode",
	"Wendo(K74866-20UP) Emulation Mode",
	"Default Fan Control",
	"PQ+ Emulation Mode",
	"Cooler FAN",
	"Output Horizontal Pixels",
	"Tap Boundary Correction",
};

// An invalid register counts as success and keeps the value it had, 0 after place(), so read_words
// can chain the calls without asking which registers the model has.
bool read16(CTRLREG *access, _reg_info &reg)
{
	if (!reg.valid)
		return true;
	uint32_t v = 0;
	if (!access->regread(reg.address, v))
		return false;
	reg.value = v & 0xFFFF;
	return true;
}

// A 32-bit register holding a value word (bits 16-31) and a visibility
// word (bits 0-15) at the value word's address.
bool read32(CTRLREG *access, _reg_info &value, _reg_info &visible)
{
	if (!value.valid && !visible.valid)
		return true;
	uint32_t v = 0;
	// One access at the value word's address fetches both words: a read of 0x12345678 gives value
	// 0x1234 and visibility 0x5678.
	if (!access->regread(value.address, v))
		return false;
	if (value.valid)
		value.value = v >> 16;
	if (visible.valid)
		visible.value = v & 0xFFFF;
	return true;
}

// The flag is the upper half of the 32-bit register at its address; 0x04000000 is stored as
// 0x0400, so the flag masks fit both access units.
bool read32flag(CTRLREG *access, _reg_info &reg)
{
	if (!reg.valid)
		return true;
	uint32_t v = 0;
	if (!access->regread(reg.address, v))
		return false;
	reg.value = v >> 16;
	return true;
}

bool read_words(CTRLREG *access, camreginfo &r)
{
	// A unit of 2 reads each word by itself, a unit of 4 reads a value and visibility pair at
	// once. The first failed read ends the chain, leaving the words after it as they were.
	switch (access->get_accessunit()) {
	case 2:
		return read16(access, r.regSDIPSW1_VALUE) && read16(access, r.regSDIPSW1_VISIBLE) &&
		       read16(access, r.regSDIPSW2_VALUE) && read16(access, r.regSDIPSW2_VISIBLE) &&
		       read16(access, r.regSTOREDFLAG) && read16(access, r.regHeaterFlag);
	case 4:
		return read32(access, r.regSDIPSW1_VALUE, r.regSDIPSW1_VISIBLE) &&
		       read32(access, r.regSDIPSW2_VALUE, r.regSDIPSW2_VISIBLE) &&
		       read32flag(access, r.regSTOREDFLAG) && read32flag(access, r.regHeaterFlag);
	default:
		return false;
	}
}

} // namespace

void clear_camreginfo(camreginfo &reginfo)
{
	memset(&reginfo, 0, sizeof(reginfo));
}

const _reg_info *get_settingword(const camreginfo &reginfo, const _hwreg_assign *table)
{
	if (table == nullptr)
		return nullptr;
	switch (table[0].sdipsw_type) {
	case SDIPSW_VALUE1:
		return &reginfo.regSDIPSW1_VALUE;
	case SDIPSW_VALUE2:
		return &reginfo.regSDIPSW2_VALUE;
	default:
		return nullptr;
	}
}

const _reg_info *get_visibleword(const camreginfo &reginfo, const _hwreg_assign *table)
{
	if (table == nullptr)
		return nullptr;
	switch (table[0].sdipsw_type) {
	case SDIPSW_VALUE1:
		return &reginfo.regSDIPSW1_VISIBLE;
	case SDIPSW_VALUE2:
		return &reginfo.regSDIPSW2_VISIBLE;
	default:
		return nullptr;
	}
}

void reset_sw2_map(camreginfo &reginfo)
{
	if (reginfo.regSTOREDFLAG.value & regStoredFlag_dipsw2_enable)
		return;
	for (int id = 0; id < _total_regid; id++) {
		if (reginfo.map[id] != nullptr && reginfo.map[id][0].sdipsw_type == SDIPSW_VALUE2)
			reginfo.map[id] = nullptr;
	}
}

// A parameter stays when at least one bit of its mask is set in its visibility word: with mask
// 0x0030, a word of 0x0010 keeps it and 0x0001 drops it. A visibility word the model lacks hides
// the parameter, while a table naming no visibility word is kept.
void reflect_visibleflag(camreginfo &reginfo)
{
	for (int id = 0; id < _total_regid; id++) {
		const _hwreg_assign *table = reginfo.map[id];
		if (table == nullptr)
			continue;
		const _reg_info *gate = nullptr;
		if (table[0].visible_type == SDIPSW_VISIBLE1)
			gate = &reginfo.regSDIPSW1_VISIBLE;
		else if (table[0].visible_type == SDIPSW_VISIBLE2)
			gate = &reginfo.regSDIPSW2_VISIBLE;
		else
			continue;
		if (!gate->valid || (gate->value & table[0].mask) == 0)
			reginfo.map[id] = nullptr;
	}
}

// Reading comes first, since both prunings test the words just read. A pruned entry stays null
// until a builder assigns it again; after a failed read the map is left unpruned.
bool get_sswvalue(CTRLREG *access, camreginfo &reginfo)
{
	if (access == nullptr)
		return false;
	if (!read_words(access, reginfo))
		return false;
	// Without this test, the 0 that place() leaves in a missing stored flag would make
	// reset_sw2_map drop each parameter held in setting word 2.
	if (reginfo.regSTOREDFLAG.valid)
		reset_sw2_map(reginfo);
	reflect_visibleflag(reginfo);
	return true;
}

const char *get_regidname(int id)
{
	return id >= 0 && id < _total_regid ? regidnames[id] : nullptr;
}

const char *get_regvaluename(const camreginfo &reginfo, int id)
{
	if (id < 0 || id >= _total_regid || reginfo.map[id] == nullptr)
		return nullptr;
	const _hwreg_assign *table = reginfo.map[id];
	const _reg_info *word = get_settingword(reginfo, table);
	if (word == nullptr || !word->valid)
		return nullptr;
	// Row values sit at their bit positions, not shifted down: with mask 0x0030 and word 0x8021
	// the row of value 0x0020 matches. The first matching row wins.
	for (const _hwreg_assign *row = table; row->valuetext != nullptr; row++) {
		if ((word->value & row->mask) == row->value)
			return row->valuetext;
	}
	return nullptr;
}
