// The parameter and value menus of the opened camera and the write of the
// chosen value into its setting word.
#include "zeloconfig.h"

#include <stdio.h>

#include "ctrlreg.h"
#include "reginfo.h"

namespace {

// Reads lines until one names an entry from 1 to count: its number, or -1
// at the end of input or for 0. Other numbers are passed over silently.
int select_number(int count)
{
	for (;;) {
		long value;
		// A line without digits also reads as 0, so a bare Enter leaves the menu.
		if (!read_answer(value) || value == 0)
			return -1;
		if (value >= 1 && value <= count)
			return (int)value;
	}
}

} // namespace

// Menu numbers count only the parameters that get a line, so listed maps them back: with ids 2 and
// 5 shown, the answer 2 gives listed[1] = 5. The result is a register id, or -1 for nothing to
// show, 0 or end of input.
int show_param_and_select_index(const camreginfo &reginfo)
{
	int listed[_total_regid];
	int count = 0;
	for (int id = 0; id < _total_regid; id++) {
		if (reginfo.map[id] == nullptr)
			continue;
		const char *name = get_regidname(id);
		const char *value = get_regvaluename(reginfo, id);
		if (name == nullptr || value == nullptr)
			continue;
		listed[count++] = id;
		printf("%d.%s:\t%s\n", count, name, value);
	}
	if (count == 0) {
		printf("None\n");
		return -1;
	}
	printf("\nSelect Parameter Index(0:Exit) > ");
	const int number = select_number(count);
	return number < 0 ? -1 : listed[number - 1];
}

// Returns a row index of the full table, not the menu number. In k30910_22c_coolertype the offered
// rows are 0 and 2, so the answers 1 and 2 give rows 0 and 2.
int show_paramlist_and_get_valueindex(const camreginfo &reginfo, int id)
{
	if (id < 0 || id >= _total_regid || reginfo.map[id] == nullptr)
		return -1;
	const _hwreg_assign *table = reginfo.map[id];
	const char *name = get_regidname(id);
	printf("--- %s ---\n", name ? name : "");
	const _reg_info *word = get_settingword(reginfo, table);
	int rows[64];
	int count = 0;
	if (word != nullptr && word->valid) {
		for (int i = 0; table[i].valuetext != nullptr && count < (int)(sizeof(rows) / sizeof(rows[0])); i++) {
			if (!table[i].bSupportValue)
				continue;
			rows[count++] = i;
			printf("%d.%s", count, table[i].valuetext);
			if ((word->value & table[i].mask) == table[i].value)
				printf("(*)\n");
			else
				printf("\n");
		}
	}
	if (count == 0) {
		printf("Unreach!\n");
		return -1;
	}
	printf("\nSelect Value Index(0:Exit) > ");
	const int number = select_number(count);
	if (number < 0)
		return -1;
	const int row = rows[number - 1];
	// The row is returned even when it is already set; _control_cameraparam makes the same test
	// and then skips the write.
	if (is_current_value(reginfo, id, row))
		printf("Current Setting.\n");
	return row;
}

// row indexes the table directly, so it must come from that table's own menu.
bool is_current_value(const camreginfo &reginfo, int id, int row)
{
	if (id < 0 || id >= _total_regid || reginfo.map[id] == nullptr || row < 0)
		return false;
	const _hwreg_assign &r = reginfo.map[id][row];
	uint32_t word = 0;
	if (r.sdipsw_type == SDIPSW_VALUE1)
		word = reginfo.regSDIPSW1_VALUE.value;
	else if (r.sdipsw_type == SDIPSW_VALUE2)
		word = reginfo.regSDIPSW2_VALUE.value;
	return (word & r.mask) == r.value;
}

// Swaps one field in the word held in reg: bits outside mask come from reg.value, so a stale value
// would be written back over newer settings.
bool set_regvalue(CTRLREG *access, const _reg_info &reg, uint32_t mask, uint32_t value)
{
	const uint32_t word = ((reg.value & ~mask) | value) & 0xFFFF;
	return access->regwrite(reg.address, word);
}

// For an access unit of 4 both words go out in one write at the value word's address, the setting
// in the upper half and the visibility word unchanged in the lower: 0xD080 and 0x00FF give
// 0xD08000FF.
bool set_regvalue(CTRLREG *access, const _reg_info &valuereg, const _reg_info &visiblereg, uint32_t mask,
		  uint32_t value)
{
	const uint32_t word = ((valuereg.value & ~mask) | value) & 0xFFFF;
	return access->regwrite(valuereg.address, word << 16 | (visiblereg.value & 0xFFFF));
}

void _control_cameraparam(HZELO hzelo)
{
	printf("[Parameter List]\n");
	const REGCAMERAID id = get_cameraid(hzelo, true);

	CTRLREG *access = nullptr;
	if (is_ctrltype_command(id))
		access = new_ctrlreg_command(hzelo);
	else if (is_ctrltype_iidc200(id))
		access = new_ctrlreg_iidc200(hzelo);
	else if (is_ctrltype_iidc132(id))
		access = new_ctrlreg_iidc132(hzelo);
	// An unknown camera has id 0, which matches no access class and ends here.
	if (access == nullptr) {
		printf("None\n");
		return;
	}

	camreginfo reginfo;
	clear_camreginfo(reginfo);
	if (!get_camreginfo(access, reginfo, id)) {
		printf("Failed register access\n");
	} else {
		const int param = show_param_and_select_index(reginfo);
		const int row = param < 0 ? -1 : show_paramlist_and_get_valueindex(reginfo, param);
		if (row >= 0 && !is_current_value(reginfo, param, row)) {
			const _hwreg_assign *table = reginfo.map[param];
			// The first row can speak for the table, as a table's rows share one setting word.
			const bool word2 = table[0].sdipsw_type == SDIPSW_VALUE2;
			const _reg_info &valuereg = word2 ? reginfo.regSDIPSW2_VALUE : reginfo.regSDIPSW1_VALUE;
			const _reg_info &visiblereg = word2 ? reginfo.regSDIPSW2_VISIBLE : reginfo.regSDIPSW1_VISIBLE;
			bool ok = false;
			switch (access->get_accessunit()) {
			case 2:
				ok = set_regvalue(access, valuereg, table[row].mask, table[row].value);
				break;
			case 4:
				ok = set_regvalue(access, valuereg, visiblereg, table[row].mask, table[row].value);
				break;
			// Any other access unit writes nothing and is reported as a failure.
			default:
				break;
			}
			printf(ok ? "Changed value. Please restart camera.\n" : "Failed to set parameter!\n");
		}
	}
	delete access;
}
