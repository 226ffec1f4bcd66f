/*
 * IIDC2 register map: enumerated features with their code tables, features
 * whose register value passes through unchanged, status words, and the
 * features held in single bits of a bit-field register.
 */
#include "myIIDC2.h"

#include "myIIDC2_codes.h"

#define CODE_GET(name, id, table)                          \
	bool myIIDC2::get##name(unsigned int &code)        \
	{                                                  \
		maplock l(m_lock);                         \
		return code_get(id, table, code);          \
	}
#define CODE_SET(name, id, table)                          \
	bool myIIDC2::set##name(unsigned int code)         \
	{                                                  \
		maplock l(m_lock);                         \
		return code_set(id, table, code);          \
	}
#define CODE_SUPPORT(name, id, table)                      \
	bool myIIDC2::getsupport##name(unsigned int &mask) \
	{                                                  \
		maplock l(m_lock);                         \
		return code_support(id, table, mask);      \
	}
#define CODES(name, id, table)          \
	CODE_GET(name, id, table)       \
	CODE_SET(name, id, table)       \
	CODE_SUPPORT(name, id, table)

CODE_GET(devicereset, IIDC2ID_DEVICE_RESET, iidc2codes_devicereset)
CODE_SUPPORT(devicereset, IIDC2ID_DEVICE_RESET, iidc2codes_devicereset)
CODE_GET(imageformat, IIDC2ID_IMAGE_FORMAT_SELECTOR, iidc2codes_imageformat)
CODE_SET(imageformat, IIDC2ID_IMAGE_FORMAT_SELECTOR, iidc2codes_imageformat)
CODES(intensitylutpage, IIDC2ID_LUT_BANK_SELECTOR, iidc2codes_fourlevels)
CODES(hotpixelcorrectionlevel, IIDC2ID_WHITE_NOISE_CORRECTION_LEVEL, iidc2codes_threelevels)
CODES(coolingswitch, IIDC2ID_COOLING_SWITCH, iidc2codes_threelevels)
CODE_GET(coolerstatus, IIDC2ID_COOLER_STATUS, iidc2codes_coolerstatus)
CODES(acquiretriggermode, IIDC2ID_ACQUIRE_TRIGGER_MODE, iidc2codes_fourlevels)
CODES(masterpulsemode, IIDC2ID_MASTER_PULSE_MODE, iidc2codes_threelevels)
CODES(masterpulsesynchronouschannel, IIDC2ID_MASTER_PULSE_SYNCHRONOUS_CHANNEL, iidc2codes_threelevels)
CODE_GET(readoutspeed, IIDC2ID_READOUT_SPEED, iidc2codes_readoutspeed)
CODE_SET(readoutspeed, IIDC2ID_READOUT_SPEED, iidc2codes_readoutspeed)
CODES(readoutdirection, IIDC2ID_READOUT_DIRECTION, iidc2codes_readoutdirection)
CODES(footerformat, IIDC2ID_FOOTER_FORMAT, iidc2codes_footerformat)
CODES(realtimegaincorrection_level, IIDC2ID_REAL_TIME_GAIN_CORRECTION_LEVEL, iidc2codes_rtgclevel)
CODES(advancededgeenhancementlevel, IIDC2ID_ADVANCED_EDGE_ENHANCEMENT_LEVEL, iidc2codes_aeelevel)
CODE_SUPPORT(triggerinputsource, IIDC2ID_TRIGGER_SOURCE, iidc2codes_triggersource)
CODE_SUPPORT(triggerenable, IIDC2ID_TRIGGER_ENABLE, iidc2codes_triggerenable)
CODE_GET(extractionwritestatus, IIDC2ID_EXTRACTION_WRITE_DATA, iidc2codes_extractionstatus)
CODES(digitalbinningmethod, IIDC2ID_BINNING_HORIZONTAL_METHOD, iidc2codes_valuezero)
CODE_SUPPORT(processingtargetselector, IIDC2ID_PROCESSING_TARGET_SELECTOR, iidc2codes_valuezero)

bool myIIDC2::setdevicereset(unsigned int code)
{
	maplock l(m_lock);
	// Resetting is asked for; "no reset" is not a command.
	if (code == 1)
		return false;
	return code_set(IIDC2ID_DEVICE_RESET, iidc2codes_devicereset, code);
}

bool myIIDC2::getsupportimageformat(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_IMAGE_FORMAT_SELECTOR);
	iidc2_updateregvalue_enum(r, false);
	unsigned int m = 0;
	for (const IIDC2SETBIT *row = iidc2codes_imageformatsupport; row->bit; row++) {
		if (r->support[3 - row->word] & row->bit)
			m |= row->mask;
	}
	mask = m;
	return true;
}

bool myIIDC2::getsupportcoolerstatus(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_COOLER_STATUS);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_enum(r, false);
	static const uint32_t listed[] = { 0, 1, 2, 32, 33 };
	bool any = false;
	for (uint32_t v : listed)
		any = any || r->is_supported(v);
	if (!any) {
		// A camera that lists none of the known states: its current
		// value stands for the mask.
		unsigned int v = 0;
		if (!iidc2_getvaluelong(r, v))
			return false;
		mask = v;
		return true;
	}
	unsigned int m = 0;
	for (const IIDC2CODE *row = iidc2codes_coolerstatus; row->code; row++) {
		if (r->is_supported(row->value))
			m |= row->mask;
	}
	mask = m;
	return true;
}

bool myIIDC2::getsupportreadoutspeed(unsigned int &min, unsigned int &max, unsigned int &step, unsigned int &def)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_READOUT_SPEED);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_enum(r, false);
	unsigned int lo = 0, hi = 0;
	for (unsigned int v = 1; v <= 3; v++) {
		if (!r->is_supported(v))
			continue;
		if (!lo)
			lo = v;
		hi = v;
	}
	if (!lo)
		return false;
	min = lo;
	max = hi;
	if (lo < hi) {
		step = 1;
		if (r->inquiry & IIDC2INQ_CONTROLDEFAULT)
			def = r->defaultvalue == 2 || r->defaultvalue == 3 ? r->defaultvalue : 1;
		else
			def = lo;
	} else {
		step = 0;
		def = lo;
	}
	return true;
}

bool myIIDC2::gettriggerinputsource(unsigned int &code)
{
	maplock l(m_lock);
	if (!m_descriptors[IIDC2ID_TRIGGER_SOURCE]->is_present())
		return false;
	return code_get(IIDC2ID_TRIGGER_SOURCE, iidc2codes_triggersource, code);
}

bool myIIDC2::settriggerinputsource(unsigned int code)
{
	maplock l(m_lock);
	if (!m_descriptors[IIDC2ID_TRIGGER_SOURCE]->is_present())
		return false;
	return code_set(IIDC2ID_TRIGGER_SOURCE, iidc2codes_triggersource, code);
}

bool myIIDC2::gettriggerenable(unsigned int &code)
{
	maplock l(m_lock);
	if (!m_descriptors[IIDC2ID_TRIGGER_ENABLE]->is_present())
		return false;
	return code_get(IIDC2ID_TRIGGER_ENABLE, iidc2codes_triggerenable, code);
}

bool myIIDC2::settriggerenable(unsigned int code)
{
	maplock l(m_lock);
	if (!m_descriptors[IIDC2ID_TRIGGER_ENABLE]->is_present())
		return false;
	return code_set(IIDC2ID_TRIGGER_ENABLE, iidc2codes_triggerenable, code);
}

bool myIIDC2::getzigzagsensorconfigurationselector(unsigned int &value)
{
	maplock l(m_lock);
	unsigned int v = 0;
	if (!iidc2_getvaluelong(m_descriptors[IIDC2ID_ZIGZAG_SENSOR_CONFIGURATION_SELECTOR], v) || v > 15)
		return false;
	value = v;
	return true;
}

bool myIIDC2::setzigzagsensorconfigutationselector(unsigned int value)
{
	maplock l(m_lock);
	return iidc2_setvaluelong(m_descriptors[IIDC2ID_ZIGZAG_SENSOR_CONFIGURATION_SELECTOR], value, -1);
}

bool myIIDC2::getsupportzigzagsensorconfigurationselector(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_ZIGZAG_SENSOR_CONFIGURATION_SELECTOR);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_enum(r, false);
	// Two groups of eight configurations: each supported group is one run
	// of bits from its first value up to its highest supported one.
	unsigned int m = 0;
	for (unsigned int group = 0; group < 16; group += 8) {
		for (int v = (int)group + 7; v >= (int)group; v--) {
			if (r->is_supported(v)) {
				m |= ((2u << v) - 1) & ~((1u << group) - 1);
				break;
			}
		}
	}
	if (m == 0)
		return false;
	mask = m;
	return true;
}

// Pass-through values

namespace {

// Bits 0 up to the highest supported value among 0..31.
bool run_to_highest(const iidc2reg_enum *r, unsigned int &mask)
{
	for (int v = 31; v >= 0; v--) {
		if (r->is_supported(v)) {
			mask = v == 31 ? 0xFFFFFFFFu : (2u << v) - 1;
			return true;
		}
	}
	return false;
}

} // namespace

bool myIIDC2::getbgsbankselector(unsigned int &bank)
{
	maplock l(m_lock);
	return iidc2_getvaluelong(m_descriptors[IIDC2ID_BGS_BANK_SELECTOR], bank);
}

bool myIIDC2::setbgsbankselector(unsigned int bank)
{
	maplock l(m_lock);
	return iidc2_setvaluelong(m_descriptors[IIDC2ID_BGS_BANK_SELECTOR], bank, -1);
}

bool myIIDC2::getsupportbgsbankselector(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_BGS_BANK_SELECTOR);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_enum(r, false);
	return run_to_highest(r, mask);
}

bool myIIDC2::getshcbankselector(unsigned int &bank)
{
	maplock l(m_lock);
	return iidc2_getvaluelong(m_descriptors[IIDC2ID_SHC_BANKSELECTOR], bank);
}

bool myIIDC2::setshcbankselector(unsigned int bank)
{
	maplock l(m_lock);
	return iidc2_setvaluelong(m_descriptors[IIDC2ID_SHC_BANKSELECTOR], bank, -1);
}

bool myIIDC2::getsupportshcbankselector(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_SHC_BANKSELECTOR);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_enum(r, false);
	return run_to_highest(r, mask);
}

bool myIIDC2::getusergaintablenumber(unsigned int &number)
{
	maplock l(m_lock);
	return iidc2_getvaluelong(m_descriptors[IIDC2ID_USER_GAIN_TABLE_NUMBER], number);
}

bool myIIDC2::setusergaintablenumber(unsigned int number)
{
	maplock l(m_lock);
	return iidc2_setvaluelong(m_descriptors[IIDC2ID_USER_GAIN_TABLE_NUMBER], number, -1);
}

bool myIIDC2::getsoftwaredipswitch(unsigned int &word)
{
	maplock l(m_lock);
	return iidc2_getvaluelong(m_descriptors[IIDC2ID_SOFTWARE_DIPSW_ALL], word);
}

bool myIIDC2::getfootersize(unsigned int &bytes)
{
	maplock l(m_lock);
	return iidc2_getvaluelong(m_descriptors[IIDC2ID_FOOTER_SIZE], bytes);
}

bool myIIDC2::getheadersize(unsigned int &bytes)
{
	maplock l(m_lock);
	return iidc2_getvaluelong(m_descriptors[IIDC2ID_HEADER_SIZE], bytes);
}

bool myIIDC2::getdevicestatusall(unsigned int &status)
{
	maplock l(m_lock);
	unsigned int v = 0;
	if (!iidc2_getvaluelong(m_descriptors[IIDC2ID_DEVICE_STATUS_ALL], v))
		return false;
	if (v & 0x1)
		status = 1;
	else if (v & 0x2)
		status = 2;
	else if (v & 0x4)
		status = 4;
	else
		status = v & 0x8;
	return true;
}

bool myIIDC2::is_running_as_factorymode()
{
	maplock l(m_lock);
	unsigned int v = 0;
	return iidc2_getvaluelong(m_descriptors[IIDC2ID_CONFIGRATION_STATUS], v) && v != 0;
}

// Bit-field features

bool myIIDC2::getorientation(unsigned int &code)
{
	maplock l(m_lock);
	unsigned int set = 0;
	if (!bit_get(IIDC2ID_REVERSE_X, 0, set))
		return false;
	code = set ? 2 : 1;
	return true;
}

bool myIIDC2::getreversex(unsigned int &code)
{
	return getorientation(code);
}

bool myIIDC2::setorientation(unsigned int code)
{
	maplock l(m_lock);
	return bit_set(IIDC2ID_REVERSE_X, 0, code == 2);
}

namespace {

bool implemented_bit(myIIDC2 *map, iidc2reg_bb32 *r, unsigned int bit, unsigned int on, unsigned int &mask)
{
	if (!r->is_present())
		return false;
	map->iidc2_updateregvalue_bb32(r, false);
	if (!(r->implemented >> bit & 1))
		return false;
	mask = on;
	return true;
}

} // namespace

bool myIIDC2::getsupportorientation(unsigned int &mask)
{
	maplock l(m_lock);
	return implemented_bit(this, reg<iidc2reg_bb32>(IIDC2ID_REVERSE_X), 0, 0x3, mask);
}

bool myIIDC2::getsupportreversex(unsigned int &mask)
{
	return getsupportorientation(mask);
}

bool myIIDC2::getreversey(unsigned int &code)
{
	maplock l(m_lock);
	unsigned int set = 0;
	if (!bit_get(IIDC2ID_REVERSE_Y, 0, set))
		return false;
	code = set ? 3 : 1;
	return true;
}

bool myIIDC2::getsupportreversey(unsigned int &mask)
{
	maplock l(m_lock);
	return implemented_bit(this, reg<iidc2reg_bb32>(IIDC2ID_REVERSE_Y), 0, 0x5, mask);
}

bool myIIDC2::getprocessingmethodall(unsigned int &code)
{
	maplock l(m_lock);
	unsigned int set = 0;
	if (!bit_get(IIDC2ID_PROCESSING_METHOD_ALL, 1, set))
		return false;
	code = set ? 3 : 1;
	return true;
}

bool myIIDC2::setprocessingmethodall(unsigned int code)
{
	maplock l(m_lock);
	return bit_set(IIDC2ID_PROCESSING_METHOD_ALL, 1, code == 3);
}

bool myIIDC2::getsupportprocessingmethodall(unsigned int &mask)
{
	maplock l(m_lock);
	return implemented_bit(this, reg<iidc2reg_bb32>(IIDC2ID_PROCESSING_METHOD_ALL), 1, 0x2, mask);
}

bool myIIDC2::gettriggerpolarity(unsigned int &code, unsigned int line)
{
	maplock l(m_lock);
	unsigned int set = 0;
	if (!bit_get(IIDC2ID_IO_LINE_INVERTER_ALL, line, set))
		return false;
	code = set ? 1 : 2;
	return true;
}

bool myIIDC2::settriggerpolarity(unsigned int code, unsigned int line)
{
	maplock l(m_lock);
	return bit_set(IIDC2ID_IO_LINE_INVERTER_ALL, line, code == 1);
}

bool myIIDC2::getsupporttriggerpolarity(unsigned int &mask, unsigned int line)
{
	maplock l(m_lock);
	iidc2reg_bb32 *r = reg<iidc2reg_bb32>(IIDC2ID_IO_LINE_INVERTER_ALL);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_bb32(r, false);
	if (r->implemented >> (line % 32) & 1) {
		mask = 0x3;
		return true;
	}
	// A fixed polarity: the one the line has.
	unsigned int code = 0;
	if (!gettriggerpolarity(code, line))
		return false;
	mask = code == 1 ? 0x1 : 0x2;
	return true;
}

bool myIIDC2::setfooteroffset(unsigned int bits)
{
	maplock l(m_lock);
	iidc2reg_bb32 *r = reg<iidc2reg_bb32>(IIDC2ID_FOOTER_RESET_ALL);
	if (!r->is_present())
		return false;
	unsigned int word = 0;
	unsigned int left = bits;
	if ((bits & 1) && (r->implemented & 1)) {
		word |= 1;
		left &= ~1u;
	}
	if (bits & 2) {
		if (!(r->implemented & 2)) {
			// The frame counter cannot be reset: the time counter still is.
			iidc2_setvaluelong(r, word, -1);
			return false;
		}
		word |= 2;
		left &= ~2u;
	}
	return iidc2_setvaluelong(r, word, -1) && left == 0;
}

bool myIIDC2::getsupportfooterinq(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_bb32 *r = reg<iidc2reg_bb32>(IIDC2ID_FOOTER_INQ_ALL);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_bb32(r, false);
	unsigned int v = 0;
	if (!iidc2_getvaluelong(r, v) || (v & 0x47) == 0)
		return false;
	mask = v & 0x47;
	return true;
}

bool myIIDC2::getsupportfooterimageattribute(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_bb32 *r = reg<iidc2reg_bb32>(IIDC2ID_IMAGE_ATTRIBUTE_ALL);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_bb32(r, false);
	unsigned int v = 0;
	if (!iidc2_getvaluelong(r, v))
		return false;
	mask = v & 1;
	return true;
}

#undef CODES
#undef CODE_SUPPORT
#undef CODE_SET
#undef CODE_GET
