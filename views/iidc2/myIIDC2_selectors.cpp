/*
 * IIDC2 register map: features kept once per output connector, timer or
 * sub-unit behind a selector register (the selector is written before each
 * access and stays where it was last put), and the per-line and per-unit
 * bits of the inverter and channel-enable fields.
 */
#include "myIIDC2.h"

#include "myIIDC2_codes.h"

// Selector writes that every connector, timer or sub-unit accessor starts
// with: the feature register present and the number valid.

bool myIIDC2::connector_select(uint32_t id, unsigned int connector)
{
	// A connector number is not what the selector takes, so it is first turned into a line number.
	// The chain stops at the first failure, and an absent register or a refused connector never
	// gets as far as the selector write. None of the three select helpers takes the lock: the
	// caller must hold m_lock from the selection through the access, or another thread could move
	// the selector in between.
	unsigned int line = 0;
	return m_descriptors[id]->is_present() && iidc2_getoutputlineselector(line, connector) && iidc2_setiolineselector(line);
}

bool myIIDC2::timer_select(uint32_t id, unsigned int timer)
{
	// The timer number goes to the selector unchanged, with no translation such as connectors
	// need.
	return m_descriptors[id]->is_present() && iidc2_settimerselector(timer);
}

bool myIIDC2::subunit_select(uint32_t id, unsigned int subunit)
{
	return m_descriptors[id]->is_present() && iidc2_setsubunitselector(subunit);
}

// Writes the expanded register when it differs, then the plain register
// unless the code lives in the expanded one alone; a failed second write
// puts the expanded register back.
bool myIIDC2::two_register_set(uint32_t expandedid, uint32_t sourceid, uint32_t expanded, uint32_t source, bool writesource)
{
	// The old expanded value is read first because it decides whether a write is needed and is
	// what gets restored later. If it can't be read, nothing is written. Going from expanded 2 to
	// a row of 0 and 64 writes 0, then 64 to the plain register; should the second write fail, 2
	// is put back.
	iidc2reg *e = m_descriptors[expandedid];
	unsigned int old = 0;
	if (!iidc2_getvaluelong(e, old))
		return false;
	if (old != expanded && !iidc2_setvaluelong(e, expanded, -1))
		return false;
	// Callers pass false when the expanded value is nonzero. The getters don't consult the plain
	// register in that case, so its content can stay.
	if (!writesource)
		return true;
	if (iidc2_setvaluelong(m_descriptors[sourceid], source, -1))
		return true;
	// The outcome of the restore is not looked at, as the call reports failure either way.
	iidc2_setvaluelong(e, old, -1);
	return false;
}

// Output connectors

bool myIIDC2::getoutputtriggerkind(unsigned int &kind, unsigned int connector)
{
	maplock l(m_lock);
	if (!connector_select(IIDC2ID_IO_LINE_SOURCE, connector))
		return false;
	unsigned int v = 0;
	// The expanded register has the first say. Its values 1, 2 and 3 give kinds 1, 15 and 4, while
	// 0 defers to the plain register and anything else fails. The plain register is also used when
	// the expanded one is absent or can't be read.
	iidc2reg *e = m_descriptors[IIDC2ID_IO_LINE_SOURCE_EXPANDED];
	if (e->is_present() && iidc2_getvaluelong(e, v)) {
		switch (v) {
		case 1:
			kind = 1;
			return true;
		case 2:
			kind = 15;
			return true;
		case 3:
			kind = 4;
			return true;
		case 0:
			break;
		default:
			return false;
		}
	}
	if (!iidc2_getvaluelong(m_descriptors[IIDC2ID_IO_LINE_SOURCE], v))
		return false;
	// Rows whose first value is 0 describe the plain register, so the others are skipped. A row
	// with code 0 ends the table.
	for (const IIDC2PAIRCODE *row = iidc2codes_outputtriggerkind; row->code; row++) {
		if (row->first == 0 && row->second == v) {
			kind = row->code;
			return true;
		}
	}
	return false;
}

bool myIIDC2::setoutputtriggerkind(unsigned int kind, unsigned int connector)
{
	maplock l(m_lock);
	if (!connector_select(IIDC2ID_IO_LINE_SOURCE, connector))
		return false;
	// An unknown kind is refused before either source register is written, though the selector has
	// already moved to this connector.
	const IIDC2PAIRCODE *row = iidc2code_pair(iidc2codes_outputtriggerkind, kind);
	if (!row)
		return false;
	return two_register_set(IIDC2ID_IO_LINE_SOURCE_EXPANDED, IIDC2ID_IO_LINE_SOURCE, row->first, row->second, row->first == 0);
}

bool myIIDC2::getsupportoutputtriggerkind(unsigned int &mask, unsigned int connector)
{
	maplock l(m_lock);
	if (!connector_select(IIDC2ID_IO_LINE_SOURCE, connector))
		return false;
	iidc2reg_enum *s = reg<iidc2reg_enum>(IIDC2ID_IO_LINE_SOURCE);
	iidc2reg_enum *e = reg<iidc2reg_enum>(IIDC2ID_IO_LINE_SOURCE_EXPANDED);
	// Reloaded after the selector write, so that the supported values are those of the chosen
	// connector.
	iidc2_updateregvalue_enum(s, false);
	iidc2_updateregvalue_enum(e, false);
	unsigned int m = 0;
	// Each row is checked against the register that holds it: the plain one by its second value
	// when the first is 0, otherwise the expanded one, if present, by its first value. A supported
	// row adds its bit to the mask.
	for (const IIDC2PAIRCODE *row = iidc2codes_outputtriggerkind; row->code; row++) {
		if (row->first == 0 ? s->is_supported(row->second) : e->is_present() && e->is_supported(row->first))
			m |= row->mask;
	}
	// The timer outputs are offered only when there is one per timer.
	const unsigned int timerkinds = (s->is_supported(64) ? 1 : 0) + (s->is_supported(65) ? 1 : 0) + (s->is_supported(66) ? 1 : 0);
	// Counts how many of the values 64, 65 and 66 are supported and compares that with the number
	// of timers. Two supported values and two timers keep bits 4 to 6; with three timers, or a
	// timer count that can't be read, all three bits are cleared.
	if (timerkinds) {
		unsigned int timers = 0;
		if (!iidc2_getnumberof_timerselector(timers) || timers != timerkinds)
			m &= ~0x70u;
	}
	if (m == 0)
		return false;
	mask = m;
	return true;
}

bool myIIDC2::getoutputtriggerbasesensor(unsigned int &code, unsigned int connector)
{
	maplock l(m_lock);
	// The selector has to be on the requested connector before the read, and the && skips the read
	// if that fails.
	return connector_select(IIDC2ID_IO_LINE_EXPOSURE_TIMING, connector) && code_get(IIDC2ID_IO_LINE_EXPOSURE_TIMING, iidc2codes_basesensor, code);
}

bool myIIDC2::setoutputtriggerbasesensor(unsigned int code, unsigned int connector)
{
	maplock l(m_lock);
	return connector_select(IIDC2ID_IO_LINE_EXPOSURE_TIMING, connector) && code_set(IIDC2ID_IO_LINE_EXPOSURE_TIMING, iidc2codes_basesensor, code);
}

bool myIIDC2::getsupportoutputtriggerbasesensor(unsigned int &mask, unsigned int connector)
{
	maplock l(m_lock);
	return connector_select(IIDC2ID_IO_LINE_EXPOSURE_TIMING, connector) &&
	       code_support(IIDC2ID_IO_LINE_EXPOSURE_TIMING, iidc2codes_basesensor, mask);
}

bool myIIDC2::getoutputtriggerpolarity(unsigned int &code, unsigned int connector)
{
	maplock l(m_lock);
	// One word holds the inverter bits of the lines, so no selector is written here; the connector
	// is just translated into its line number to find the bit.
	unsigned int v = 0, line = 0;
	if (!iidc2_getvaluelong(m_descriptors[IIDC2ID_IO_LINE_INVERTER_ALL], v) || !iidc2_getoutputlineselector(line, connector))
		return false;
	code = (v >> (line % 32) & 1) ? 1 : 2;
	return true;
}

bool myIIDC2::setoutputtriggerpolarity(unsigned int code, unsigned int connector)
{
	maplock l(m_lock);
	iidc2reg *r = m_descriptors[IIDC2ID_IO_LINE_INVERTER_ALL];
	unsigned int v = 0, line = 0;
	if (!iidc2_getvaluelong(r, v) || !iidc2_getoutputlineselector(line, connector))
		return false;
	const unsigned int b = 1u << (line % 32);
	return iidc2_setvaluelong(r, code == 1 ? v | b : v & ~b, -1);
}

bool myIIDC2::getsupportoutputtriggerpolarity(unsigned int &mask, unsigned int connector)
{
	maplock l(m_lock);
	iidc2reg_bb32 *r = reg<iidc2reg_bb32>(IIDC2ID_IO_LINE_INVERTER_ALL);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_bb32(r, false);
	unsigned int line = 0;
	// The implemented word, reloaded just above, tells which lines have an inverter bit. A line
	// without one is reported as unsupported.
	if (!iidc2_getoutputlineselector(line, connector) || !(r->implemented >> (line % 32) & 1))
		return false;
	mask = 0x3;
	return true;
}

bool myIIDC2::setoutputtriggerpolarityall(unsigned int code)
{
	maplock l(m_lock);
	unsigned int word = 0;
	// Builds the whole word anew without reading the old one. Three connectors and code 1 give
	// bits 1 to 3, or 0xE; bit 0 stays clear, and any other code writes 0. The limit of 32 keeps
	// the shift within the word.
	if (code == 1) {
		for (unsigned int line = 1; line <= m_connectorcount && line < 32; line++)
			word |= 1u << line;
	}
	return iidc2_setvaluelong(m_descriptors[IIDC2ID_IO_LINE_INVERTER_ALL], word, -1);
}

// Timers

bool myIIDC2::getoutputtriggerdelay(double &value, unsigned int timer)
{
	maplock l(m_lock);
	// The delay register shows the timer last selected, so the selection comes first and its
	// failure ends the call. The period accessors below follow the same pattern on their own
	// register.
	return timer_select(IIDC2ID_TIMER_DELAY, timer) && num_get(IIDC2ID_TIMER_DELAY, value);
}

bool myIIDC2::setoutputtriggerdelay(double value, unsigned int timer)
{
	maplock l(m_lock);
	return timer_select(IIDC2ID_TIMER_DELAY, timer) && num_set(IIDC2ID_TIMER_DELAY, value);
}

bool myIIDC2::getsupportoutputtriggerdelay(double &min, double &max, double &step, double &def, unsigned int timer)
{
	maplock l(m_lock);
	return timer_select(IIDC2ID_TIMER_DELAY, timer) && num_range(IIDC2ID_TIMER_DELAY, min, max, step, def);
}

bool myIIDC2::getoutputtriggerperiod(double &value, unsigned int timer)
{
	maplock l(m_lock);
	return timer_select(IIDC2ID_TIMER_DULATION, timer) && num_get(IIDC2ID_TIMER_DULATION, value);
}

bool myIIDC2::setoutputtriggerperiod(double value, unsigned int timer)
{
	maplock l(m_lock);
	return timer_select(IIDC2ID_TIMER_DULATION, timer) && num_set(IIDC2ID_TIMER_DULATION, value);
}

bool myIIDC2::getsupportoutputtriggerperiod(double &min, double &max, double &step, double &def, unsigned int timer)
{
	maplock l(m_lock);
	return timer_select(IIDC2ID_TIMER_DULATION, timer) && num_range(IIDC2ID_TIMER_DULATION, min, max, step, def);
}

bool myIIDC2::getoutputtriggersource(unsigned int &code, unsigned int timer)
{
	maplock l(m_lock);
	if (!timer_select(IIDC2ID_TIMER_TRIGGER_SOURCE, timer))
		return false;
	unsigned int v = 0;
	// The expanded register must be readable here: a failed read ends the call, where
	// getoutputtriggerkind would fall back to the plain register.
	if (!iidc2_getvaluelong(m_descriptors[IIDC2ID_TIMER_TRIGGER_SOURCE_EXPANDED], v))
		return false;
	if (v == 1) {
		code = 3;
		return true;
	}
	// The expanded value 0 defers to the plain register and values above 1 fail. The same variable
	// is then reused for the plain value.
	if (v != 0 || !iidc2_getvaluelong(m_descriptors[IIDC2ID_TIMER_TRIGGER_SOURCE], v))
		return false;
	for (const IIDC2PAIRCODE *row = iidc2codes_outputtriggersource; row->code; row++) {
		if (row->first == 0 && row->second == v) {
			code = row->code;
			return true;
		}
	}
	return false;
}

bool myIIDC2::setoutputtriggersource(unsigned int code, unsigned int timer, int refresh)
{
	maplock l(m_lock);
	if (!timer_select(IIDC2ID_TIMER_TRIGGER_SOURCE, timer))
		return false;
	// The optional reload follows the timer selection, so that both register objects describe the
	// chosen timer when the new source is written.
	if (refresh) {
		iidc2_updateregvalue_enum(reg<iidc2reg_enum>(IIDC2ID_TIMER_TRIGGER_SOURCE), false);
		iidc2_updateregvalue_enum(reg<iidc2reg_enum>(IIDC2ID_TIMER_TRIGGER_SOURCE_EXPANDED), false);
	}
	const IIDC2PAIRCODE *row = iidc2code_pair(iidc2codes_outputtriggersource, code);
	if (!row)
		return false;
	return two_register_set(IIDC2ID_TIMER_TRIGGER_SOURCE_EXPANDED, IIDC2ID_TIMER_TRIGGER_SOURCE, row->first, row->second, row->first == 0);
}

bool myIIDC2::getsupportoutputtriggersource(unsigned int &mask, unsigned int timer)
{
	maplock l(m_lock);
	if (!timer_select(IIDC2ID_TIMER_TRIGGER_SOURCE, timer))
		return false;
	iidc2reg_enum *s = reg<iidc2reg_enum>(IIDC2ID_TIMER_TRIGGER_SOURCE);
	iidc2reg_enum *e = reg<iidc2reg_enum>(IIDC2ID_TIMER_TRIGGER_SOURCE_EXPANDED);
	iidc2_updateregvalue_enum(s, false);
	iidc2_updateregvalue_enum(e, false);
	unsigned int m = 0;
	// Rows are matched to the two registers in the same way as in getsupportoutputtriggerkind,
	// with no further check against the number of timers.
	for (const IIDC2PAIRCODE *row = iidc2codes_outputtriggersource; row->code; row++) {
		if (row->first == 0 ? s->is_supported(row->second) : e->is_present() && e->is_supported(row->first))
			m |= row->mask;
	}
	if (m == 0)
		return false;
	mask = m;
	return true;
}

// Sub-units

bool myIIDC2::getsubunitcontrol(unsigned int &code, unsigned int subunit)
{
	maplock l(m_lock);
	// The enable bits of the sub-units share one word, so this reads a bit by number and leaves
	// the sub-unit selector where it is.
	unsigned int set = 0;
	if (!bit_get(IIDC2ID_OUTPUT_CHANNEL_ENABLE_ALL, subunit, set))
		return false;
	code = set ? 2 : 1;
	return true;
}

bool myIIDC2::setsubunitcontrol(unsigned int code, unsigned int subunit)
{
	maplock l(m_lock);
	// Code 2 switches the sub-unit on; any other code switches it off.
	return bit_set(IIDC2ID_OUTPUT_CHANNEL_ENABLE_ALL, subunit, code == 2);
}

bool myIIDC2::getsupportsubunitcontrol(unsigned int &mask, unsigned int subunit)
{
	maplock l(m_lock);
	iidc2reg_bb32 *r = reg<iidc2reg_bb32>(IIDC2ID_OUTPUT_CHANNEL_ENABLE_ALL);
	// Sub-units are numbered 0 to 3, the same four bits that get_numberof_enablesubunit adds up.
	if (!r->is_present() || subunit > 3)
		return false;
	iidc2_updateregvalue_bb32(r, false);
	// A sub-unit without an implemented bit still gives true, but with a mask that holds neither
	// code 1 nor code 2. With an implemented word of 0x5, sub-unit 2 gives 0x3 and sub-unit 1
	// gives 0x80000000, so callers must test the low bits and not just for nonzero.
	mask = (r->implemented >> subunit & 1) ? 0x3 : 0x80000000;
	return true;
}

bool myIIDC2::get_numberof_enablesubunit(unsigned int &count)
{
	maplock l(m_lock);
	unsigned int v = 0;
	if (!iidc2_getvaluelong(m_descriptors[IIDC2ID_OUTPUT_CHANNEL_ENABLE_ALL], v))
		return false;
	// Adds up the low four bits and ignores the rest: 0xB gives 3.
	count = (v & 1) + (v >> 1 & 1) + (v >> 2 & 1) + (v >> 3 & 1);
	return true;
}

bool myIIDC2::getsubunitlaserpower(double &value, unsigned int subunit)
{
	maplock l(m_lock);
	return subunit_select(IIDC2ID_LASERPOWER, subunit) && num_get(IIDC2ID_LASERPOWER, value);
}

bool myIIDC2::setsubunitlaserpower(double value, unsigned int subunit)
{
	maplock l(m_lock);
	return subunit_select(IIDC2ID_LASERPOWER, subunit) && num_set(IIDC2ID_LASERPOWER, value);
}

bool myIIDC2::getsupportsubunitlaserpower(double &min, double &max, double &step, double &def, unsigned int subunit)
{
	maplock l(m_lock);
	// The test for being in effect stands first, so a query that fails it does not move the
	// selector.
	return m_descriptors[IIDC2ID_LASERPOWER]->is_effective() && subunit_select(IIDC2ID_LASERPOWER, subunit) &&
	       num_range(IIDC2ID_LASERPOWER, min, max, step, def);
}

bool myIIDC2::getsubunitpmtgain(double &value, unsigned int subunit)
{
	maplock l(m_lock);
	return subunit_select(IIDC2ID_PMTGAIN, subunit) && num_get(IIDC2ID_PMTGAIN, value);
}

bool myIIDC2::setsubunitpmtgain(double value, unsigned int subunit)
{
	maplock l(m_lock);
	return subunit_select(IIDC2ID_PMTGAIN, subunit) && num_set(IIDC2ID_PMTGAIN, value);
}

bool myIIDC2::getsupportsubunitpmtgain(double &min, double &max, double &step, double &def, unsigned int subunit)
{
	maplock l(m_lock);
	// Same order as for the laser power: in effect, then selected, then the range.
	return m_descriptors[IIDC2ID_PMTGAIN]->is_effective() && subunit_select(IIDC2ID_PMTGAIN, subunit) &&
	       num_range(IIDC2ID_PMTGAIN, min, max, step, def);
}

bool myIIDC2::getsubunitpinholesize(unsigned int &code, unsigned int subunit)
{
	maplock l(m_lock);
	// The size is kept as a level and not a number, so it is translated through the
	// iidc2codes_fourlevels table once the sub-unit is selected.
	return subunit_select(IIDC2ID_PINHOLESIZE, subunit) && code_get(IIDC2ID_PINHOLESIZE, iidc2codes_fourlevels, code);
}

bool myIIDC2::getsupportsubunitpinholesize(unsigned int &mask, unsigned int subunit)
{
	maplock l(m_lock);
	return m_descriptors[IIDC2ID_PINHOLESIZE]->is_effective() && subunit_select(IIDC2ID_PINHOLESIZE, subunit) &&
	       code_support(IIDC2ID_PINHOLESIZE, iidc2codes_fourlevels, mask);
}

bool myIIDC2::get_dev_subunitstring(unsigned int *buffer, unsigned int size, unsigned int id, int subunit)
{
	maplock l(m_lock);
	// The id comes from the caller and is about to be used as an iidc2reg_api8 register, so
	// anything but the two sub-unit string ids is refused first.
	if (id != IIDC2ID_DEVICE_MODEL_NAME_SUBUNIT && id != IIDC2ID_DEVICE_ID_SUBUNIT)
		return false;
	iidc2reg_api8 *r = reg<iidc2reg_api8>(id);
	// The sign is tested before the conversion to unsigned, which would turn -1 into 4294967295.
	if (!r->is_effective() || subunit < 0 || !iidc2_setsubunitselector((unsigned int)subunit))
		return false;
	// The text is reloaded after the selector write; without that, the string of the sub-unit
	// selected before could be returned.
	iidc2_updateregvalue_api8(r, false);
	return iidc2_getvaluestring(r, buffer, size);
}
