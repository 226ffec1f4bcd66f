/*
 * viewiidc: the output triggers of the camera's strobe connectors (source,
 * polarity, active, delay, period, kind and base sensor per connector), the
 * camera-wide channel synchronisation and programmable start, their
 * defaults, refresh and writes. Everything is a 32-bit camera register read
 * or written through the grabber; the registers are the state.
 */
#include "viewiidc.h"

#include <string.h>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* Registers (n the connector 0..3). */
enum : uint32_t {
	// Registers from POLARITYINQ to OUTPUTINQ lie 4 bytes apart per connector, the delay and
	// period ones 0x20 apart: the period of connector 2 is at 0x1598 + 0x40 = 0x15D8. The others
	// are read without an index.
	REG_OPTIONINQ = 0x040C,
	REG_STROBEINQ = 0x048C,
	REG_PRESENCE = 0x1200,
	REG_POLARITYINQ = 0x1300,
	REG_POLARITY = 0x1400,
	REG_OUTPUTCONTROL = 0x1500,
	// One word per connector holds the source in bits 16 to 19 and the kind and base sensor in the
	// lowest bits, so each setter reads it, changes its own field and writes the rest back.
	REG_OUTPUTMODE = 0x1530,
	REG_OUTPUTINQ = 0x1540,
	REG_DELAYMIN = 0x1580,
	REG_DELAYMAX = 0x1584,
	REG_DELAY = 0x1588,
	REG_PERIODMIN = 0x1590,
	REG_PERIODMAX = 0x1594,
	REG_PERIOD = 0x1598,
	REG_CHANNELSYNC = 0x3090,
	REG_PROGRAMABLESTART = 0x30A0,
};

/* First element ids of the per-connector arrays; element n is 0x100 on. */
enum : int {
	// The source of connector 2 is 0x1C0110 + 2 * 0x100 = 0x1C0310;
	// set_propertyvalue_outputtriggerex undoes this to find the connector.
	ARRAY_SOURCE = 0x1C0110,
	ARRAY_POLARITY = 0x1C0120,
	ARRAY_ACTIVE = 0x1C0130,
	ARRAY_DELAY = 0x1C0140,
	ARRAY_PERIOD = 0x1C0150,
	ARRAY_KIND = 0x1C0160,
	ARRAY_BASESENSOR = 0x1C0170,
	ARRAY_STEP = 0x100,
};

/* The single float nearest 1e-5 s and 0.001 s. */
const double DEFAULT_STEP = 9.999999747378752e-06;
// Used as the lowest default period; the range itself may start below it.
const double PERIOD_FLOOR = 0.0010000000474974513;

/* Codes between registers and properties, one bit each, as data rows
 * {code, property value}; an empty row ends each table. */
struct coderow {
	// A code of 0 ends a table, so no row can use 0 as a real code.
	int code;
	int value;
};

/* Source code 4 has no property value of its own: it shows "EXPOSURE" as
 * every other code the table lacks. */
const coderow source_values[] = { { 1, 1 }, { 2, 6 }, { 8, 2 }, { 16, 3 }, { 32, 4 }, { 0, 0 } };
// Code 4 with value 3 is the kind that makes source, delay and period effective in the refresh.
const coderow kind_values[] = { { 1, 1 }, { 2, 2 }, { 4, 3 }, { 8, 4 }, { 16, 5 }, { 0, 0 } };
const coderow basesensor_values[] = { { 1, 1 }, { 2, 2 }, { 4, 15 }, { 8, 16 }, { 0, 0 } };

// The first matching row wins; a code not in the table gives the fallback: source code 4 with
// fallback 1 gives 1.
int value_of_code(const coderow *rows, int code, int fallback)
{
	for (; rows->code != 0; rows++)
		if (rows->code == code)
			return rows->value;
	return fallback;
}

// The inverse lookup: source value 6 gives code 2.
int code_of_value(const coderow *rows, int value, int fallback)
{
	for (; rows->code != 0; rows++)
		if (rows->value == value)
			return rows->code;
	return fallback;
}

/* Supported codes of a bit word as property values, ascending. */
array_long values_of_bits(const coderow *rows, int bits)
{
	// The list follows the row order of the table: bits 0x0B through source_values give 1, 6, 2.
	array_long list;
	for (; rows->code != 0; rows++)
		if (bits & rows->code)
			list.append(rows->value);
	return list;
}

// The register holds the bit pattern of a single float, so the bits are copied, not converted:
// 0x3F800000 gives 1.0. word_of is the inverse.
float float_of(uint32_t w)
{
	float f;
	memcpy(&f, &w, 4);
	return f;
}

uint32_t word_of(float f)
{
	uint32_t w;
	memcpy(&w, &f, 4);
	return w;
}

// Just the top four bits count: 0xA0000000 gives 2.
int bitcount4(uint32_t w)
{
	int n = 0;
	for (int b = 31; b >= 28; b--)
		if (w & (1u << b))
			n++;
	return n;
}

} // namespace

// A match here changes the connector count, the offered and default kinds, and the place of the
// kind field in the output mode register.
int viewiidc::is_threeconnector_model()
{
	return viewbase_match_modelpattern("K77262-10B*", model_text);
}

// The option bit, the strobe inquiry and the presence word are checked in turn, and both counts
// stay 0 on any failure. Connectors all carry source and kind; the programmable ones also carry
// polarity, delay and period.
int viewiidc::iidc_getnumberofoutputtriggerconnector(viewiidc_numberof_outputtrigger &n)
{
	n.connectors = n.programmable = 0;
	uint32_t w = 0;
	int r = m_grabber->iidc_regread(REG_OPTIONINQ, w);
	if (r < 0)
		return r;
	if (!(w & (1u << 28)))
		return ZELOERR_NOTSUPPORT;
	// Just the success of this read counts; w is read anew below.
	r = m_grabber->iidc_regread(REG_STROBEINQ, w);
	if (r < 0)
		return r;
	r = m_grabber->iidc_regread(REG_PRESENCE, w);
	if (r < 0)
		return r;
	if (is_threeconnector_model()) {
		if (!(w & 0x80000000u))
			return ZELOERR_NOTSUPPORT;
		// This model has three connectors but a single programmable one, so loops over the
		// programmable ones touch connector 0 alone.
		n.connectors = 3;
		n.programmable = 1;
		return 1;
	}
	// The connectors present are counted, wherever their bits lie.
	const int count = bitcount4(w);
	if (count == 0)
		return ZELOERR_NOTSUPPORT;
	n.connectors = n.programmable = count;
	return 1;
}

// Bits 31 down to 26 become codes 1 to 32: 0xC0000000 gives 3. A failed read is reported as
// unsupported, as is an empty result.
int viewiidc::iidc_getsupportoutputtriggersourceex(int &bits, int n)
{
	bits = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	if (m_grabber->iidc_regread(REG_OUTPUTINQ + 4 * (uint32_t)n, w) < 0)
		return ZELOERR_NOTSUPPORT;
	for (int i = 0; i < 6; i++)
		if (w & (0x80000000u >> i))
			bits |= 1 << i;
	// Code 2 is not offered with an internal or software trigger source or in start mode, so the
	// offered list depends on the trigger settings.
	if (is_triggersource_internal() || is_triggersource_software() || is_triggermode_start())
		bits &= ~2;
	return bits != 0 ? 1 : ZELOERR_NOTSUPPORT;
}

// One default serves every connector, so the index is ignored; without a positive default the
// callers leave the source alone.
int viewiidc::iidc_getdefaultoutputtriggersourceex(int &code, int)
{
	if (default_outputtrigger_source > 0) {
		code = default_outputtrigger_source;
		return 1;
	}
	code = 0;
	return ZELOERR_NOTSUPPORT;
}

int viewiidc::iidc_getoutputtriggersourceex(int &code, int n)
{
	code = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_OUTPUTMODE + 4 * (uint32_t)n, w);
	if (r < 0)
		return r;
	// The nibble is the bit number of the code: 3 gives 1 << 3 = 8, which shows as property value
	// 2. Values above 5 have no code.
	const uint32_t nibble = (w >> 16) & 0xF;
	if (nibble > 5)
		return ZELOERR_NOTSUPPORT;
	code = 1 << nibble;
	return 1;
}

// An equal source is not written again. Otherwise the code becomes the nibble that the getter
// reads back, with code 1 and unlisted codes as 0, and the other bits of the shared register are
// kept.
int viewiidc::iidc_setoutputtriggersourceex(int code, int n)
{
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	int current = 0;
	if (iidc_getoutputtriggersourceex(current, n) >= 0 && current == code)
		return 1;
	uint32_t w = 0;
	const uint32_t reg = REG_OUTPUTMODE + 4 * (uint32_t)n;
	const int r = m_grabber->iidc_regread(reg, w);
	if (r < 0)
		return r;
	uint32_t nibble = 0;
	switch (code) {
	case 2:
		nibble = 1;
		break;
	case 4:
		nibble = 2;
		break;
	case 8:
		nibble = 3;
		break;
	case 16:
		nibble = 4;
		break;
	case 32:
		nibble = 5;
		break;
	default:
		break;
	}
	return m_grabber->iidc_regwrite(reg, (w & ~0xF0000u) | nibble << 16);
}

// One bit covers both polarities: the answer is either 3 or unsupported.
int viewiidc::iidc_getsupportoutputtriggerpolarityex(int &bits, int n)
{
	bits = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_POLARITYINQ + 4 * (uint32_t)n, w);
	if (r < 0)
		return r;
	if (!(w & (1u << 25)))
		return ZELOERR_NOTSUPPORT;
	bits = 3;
	return 1;
}

// No register is read: the default is 0 for every valid connector.
int viewiidc::iidc_getdefaultoutputtriggerpolarityex(int &pol, int n)
{
	pol = 0;
	return n < 0 || n > 3 ? ZELOERR_INVALIDVALUE : 1;
}

int viewiidc::iidc_getoutputtriggerpolarityex(int &pol, int n)
{
	pol = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_POLARITY + 4 * (uint32_t)n, w);
	if (r < 0)
		return r;
	// Bit 24 is the polarity; the property shows 0 as 1 and 1 as 2.
	pol = (w >> 24) & 1;
	return 1;
}

int viewiidc::iidc_setoutputtriggerpolarityex(int pol, int n)
{
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	if (pol != 0 && pol != 1)
		return ZELOERR_NOTSUPPORT;
	uint32_t w = 0;
	const uint32_t reg = REG_POLARITY + 4 * (uint32_t)n;
	const int r = m_grabber->iidc_regread(reg, w);
	if (r < 0)
		return r;
	// Bit 24 alone changes; the rest of the word goes back as read.
	return m_grabber->iidc_regwrite(reg, pol ? (w | 0x01000000u) : (w & ~0x01000000u));
}

// A positive outputtrigger_step replaces the built-in step for delay and period alike.
double viewiidc::outputtrigger_stepsize()
{
	return outputtrigger_step > 0 ? outputtrigger_step : DEFAULT_STEP;
}

int viewiidc::iidc_getsupportrangeoutputtriggerdelayex(double &min, double &max, double &step, double &def, int n)
{
	min = max = step = def = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t lo = 0, hi = 0;
	int r = m_grabber->iidc_regread(REG_DELAYMIN + 0x20 * (uint32_t)n, lo);
	if (r >= 0)
		r = m_grabber->iidc_regread(REG_DELAYMAX + 0x20 * (uint32_t)n, hi);
	if (r < 0)
		return r;
	// A maximum of 0 means the connector has no delay. The minimum may be 0, so it is not tested.
	if (float_of(hi) == 0)
		return ZELOERR_NOTSUPPORT;
	min = float_of(lo);
	max = float_of(hi);
	step = outputtrigger_stepsize();
	def = min;
	return 1;
}

int viewiidc::iidc_getoutputtriggerdelayex(double &v, int n)
{
	v = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_DELAY + 0x20 * (uint32_t)n, w);
	if (r < 0)
		return r;
	v = float_of(w);
	return 1;
}

int viewiidc::iidc_setoutputtriggerdelayex(double v, int n)
{
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	double current = 0;
	// Compared as single floats because the register holds one: 0.1 read back as a double differs
	// from 0.1, which would cause a write at each call.
	if (iidc_getoutputtriggerdelayex(current, n) >= 0 && (float)current == (float)v)
		return 1;
	return m_grabber->iidc_regwrite(REG_DELAY + 0x20 * (uint32_t)n, word_of((float)v));
}

int viewiidc::iidc_getsupportrangeoutputtriggerperiodex(double &min, double &max, double &step, double &def, int n)
{
	min = max = step = def = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t lo = 0, hi = 0;
	int r = m_grabber->iidc_regread(REG_PERIODMIN + 0x20 * (uint32_t)n, lo);
	if (r >= 0)
		r = m_grabber->iidc_regread(REG_PERIODMAX + 0x20 * (uint32_t)n, hi);
	if (r < 0)
		return r;
	// Both limits must be 0 for the period to count as missing; for the delay the maximum alone
	// decides.
	if (float_of(lo) == 0 && float_of(hi) == 0)
		return ZELOERR_NOTSUPPORT;
	min = float_of(lo);
	max = float_of(hi);
	step = outputtrigger_stepsize();
	// A minimum of 0.00001 gives a default of about 0.001, while a minimum of 0.01 stays 0.01.
	def = min > PERIOD_FLOOR ? min : PERIOD_FLOOR;
	return 1;
}

int viewiidc::iidc_getoutputtriggerperiodex(double &v, int n)
{
	v = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_PERIOD + 0x20 * (uint32_t)n, w);
	if (r < 0)
		return r;
	v = float_of(w);
	return 1;
}

int viewiidc::iidc_setoutputtriggerperiodex(double v, int n)
{
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	// Sent at each call, without the comparison the delay setter makes.
	return m_grabber->iidc_regwrite(REG_PERIOD + 0x20 * (uint32_t)n, word_of((float)v));
}

// Starts from the inquiry word or from all five kinds, then takes away what the model and camera
// version exclude, and last limits a synchronised connector to one kind.
int viewiidc::iidc_getsupportoutputtriggerkindex(int &bits, int n)
{
	bits = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	if (opt_outputtrigger_kindinquiry) {
		uint32_t w = 0;
		// A failed read leaves bits at 0, which ends as unsupported below.
		if (m_grabber->iidc_regread(REG_OUTPUTINQ + 4 * (uint32_t)n, w) >= 0) {
			if (w & (1u << 15))
				bits |= 1;
			if (w & (1u << 14))
				bits |= 2;
			if (w & (1u << 13))
				bits |= 4;
			if (w & (1u << 12))
				bits |= 8;
			if (w & 1u)
				bits |= 16;
		}
	} else {
		bits = 31;
	}
	// Versions are compared as text over their first ten characters.
	if (viewbase_match_modelpattern("K30910-50B*", model_text) && strncmp(cameraversion_text, "1.01.01.C", 10) < 0)
		bits &= ~16;
	if (is_threeconnector_model())
		bits &= ~(1 | 16);
	if (viewbase_match_modelpattern("K79991-*", model_text) || viewbase_match_modelpattern("K56507", model_text)) {
		bits = 0;
		return ZELOERR_NOTSUPPORT;
	}
	if (bits == 0)
		return ZELOERR_NOTSUPPORT;
	// Comes last, so that a connector without kinds still reports unsupported; a synchronised one
	// is held at code 4, the value set_channelsync writes.
	if (is_assigned_as_multichannelsync(n))
		bits = 4;
	return 1;
}

int viewiidc::iidc_getdefaultoutputtriggerkindex(int &code, int n)
{
	// Connectors 0, 1 and 2 of this model start with codes 2, 4 and 8, in line with the codes 1
	// and 16 it does not offer.
	if (is_threeconnector_model())
		code = n == 1 ? 4 : n == 2 ? 8 : 2;
	else
		code = 1;
	return 1;
}

int viewiidc::iidc_getoutputtriggerkindex(int &code, int n)
{
	code = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_OUTPUTMODE + 4 * (uint32_t)n, w);
	if (r < 0)
		return r;
	// This model keeps the kind in bits 2 and 3; field 0 has no code.
	if (is_threeconnector_model()) {
		switch ((w >> 2) & 3) {
		case 1:
			code = 2;
			return 1;
		case 2:
			code = 4;
			return 1;
		case 3:
			code = 8;
			return 1;
		default:
			return ZELOERR_NOTSUPPORT;
		}
	}
	switch (w & 0xF) {
	case 0:
		code = 1;
		break;
	case 1:
		code = 2;
		break;
	// Three nibbles share code 4, because the setter picks 2, 4 or 5 by connector.
	case 2:
	case 4:
	case 5:
		code = 4;
		break;
	case 3:
		code = 8;
		break;
	case 15:
		code = 16;
		break;
	default:
		return ZELOERR_NOTSUPPORT;
	}
	return 1;
}

// An equal kind is not written again. On the three-connector model a code without a field is
// refused; elsewhere unlisted codes write nibble 0, which reads back as code 1.
int viewiidc::iidc_setoutputtriggerkindex(int code, int n)
{
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	int current = 0;
	if (iidc_getoutputtriggerkindex(current, n) >= 0 && current == code)
		return 1;
	uint32_t w = 0;
	const uint32_t reg = REG_OUTPUTMODE + 4 * (uint32_t)n;
	const int r = m_grabber->iidc_regread(reg, w);
	if (r < 0)
		return r;
	if (is_threeconnector_model()) {
		const uint32_t field = code == 2 ? 1 : code == 4 ? 2 : code == 8 ? 3 : 0;
		if (field == 0)
			return ZELOERR_NOTSUPPORT;
		return m_grabber->iidc_regwrite(reg, (w & ~0xCu) | field << 2);
	}
	uint32_t nibble;
	switch (code) {
	case 2:
		nibble = 1;
		break;
	case 4:
		// With programmable_per_channel set, connectors 1 and 2 have nibbles of their own; in all
		// other cases code 4 is nibble 2.
		nibble = programmable_per_channel && n == 1 ? 4 : programmable_per_channel && n == 2 ? 5 : 2;
		break;
	case 8:
		nibble = 3;
		break;
	case 16:
		nibble = 0xF;
		break;
	default:
		nibble = 0;
		break;
	}
	return m_grabber->iidc_regwrite(reg, (w & ~0xFu) | nibble);
}

// All four codes are offered, whatever the connector.
int viewiidc::iidc_getsupportoutputtriggerbasesensor(int &bits, int)
{
	bits = 15;
	return 1;
}

// The second argument is a kind code, not a connector: 2 and 4 give 4, 8 gives 8, and others are
// refused with code 0.
int viewiidc::iidc_getdefaultoutputtriggerbasesensor(int &code, int kind)
{
	code = 0;
	if (kind == 2 || kind == 4)
		code = 4;
	else if (kind == 8)
		code = 8;
	else
		return ZELOERR_INVALIDVALUE;
	return 1;
}

int viewiidc::iidc_getoutputtriggerbasesensor(int &code, int n)
{
	code = 0;
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_OUTPUTMODE + 4 * (uint32_t)n, w);
	if (r < 0)
		return r;
	// Field values 0 to 3 give codes 1, 2, 4 and 8.
	code = 1 << (w & 3);
	return 1;
}

int viewiidc::iidc_setoutputtriggerbasesensor(int code, int n)
{
	if (n < 0 || n > 3)
		return ZELOERR_INVALIDVALUE;
	// 4 marks a code without a field value, refused before the register is touched.
	const uint32_t field = code == 1 ? 0 : code == 2 ? 1 : code == 4 ? 2 : code == 8 ? 3 : 4;
	if (field > 3)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const uint32_t reg = REG_OUTPUTMODE + 4 * (uint32_t)n;
	const int r = m_grabber->iidc_regread(reg, w);
	if (r < 0)
		return r;
	return m_grabber->iidc_regwrite(reg, (w & ~3u) | field);
}

int viewiidc::iidc_getsupportchannelsync(int &bits, int index)
{
	bits = 0;
	if (index != 0)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	// Without bit 31 the function counts as absent; a failed read is treated alike.
	if (m_grabber->iidc_regread(REG_CHANNELSYNC, w) < 0 || !(w & 0x80000000u))
		return ZELOERR_NOTSUPPORT;
	bits = 7;
	return 1;
}

// The support query supplies the error, so code is 1 just where synchronisation exists.
int viewiidc::iidc_getdefaultchannelsync(int &code, int index)
{
	int bits = 0;
	const int r = iidc_getsupportchannelsync(bits, index);
	code = r >= 0 ? 1 : 0;
	return r;
}

int viewiidc::iidc_getchannelsync(int &code, int index)
{
	code = 0;
	if (index != 0)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_CHANNELSYNC, w);
	if (r < 0)
		return r;
	// Fields 0 and 1 both read as code 1; field 2 gives code 2 and field 3 gives code 4.
	code = (w & 3) == 2 ? 2 : (w & 3) == 3 ? 4 : 1;
	return 1;
}

int viewiidc::iidc_setchannelsync(int code, int index)
{
	if (index != 0)
		return ZELOERR_INVALIDVALUE;
	// Field 0 is never written here; it marks an unknown code.
	const uint32_t field = code == 1 ? 1 : code == 2 ? 2 : code == 4 ? 3 : 0;
	if (field == 0)
		return ZELOERR_NOTSUPPORT;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_CHANNELSYNC, w);
	if (r < 0)
		return r;
	return m_grabber->iidc_regwrite(REG_CHANNELSYNC, (w & ~3u) | field);
}

int viewiidc::iidc_getsupportprogramablestart(int &bits, int index)
{
	bits = 0;
	if (index != 0)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	if (m_grabber->iidc_regread(REG_PROGRAMABLESTART, w) < 0 || !(w & 0x80000000u))
		return ZELOERR_NOTSUPPORT;
	bits = 3;
	return 1;
}

int viewiidc::iidc_getdefaultprogramablestart(int &code, int index)
{
	if (index != 0)
		return ZELOERR_INVALIDVALUE;
	// While channels are synchronised the default is 1, otherwise 2.
	code = is_using_multichannelsync() ? 1 : 2;
	return 1;
}

int viewiidc::iidc_getprogramablestart(int &code, int index)
{
	code = 0;
	if (index != 0)
		return ZELOERR_INVALIDVALUE;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_PROGRAMABLESTART, w);
	if (r < 0)
		return r;
	// Bit 15 set is code 1, clear is code 2.
	code = (w & 0x8000u) ? 1 : 2;
	return 1;
}

int viewiidc::iidc_setprogramablestart(int code, int index)
{
	if (index != 0)
		return ZELOERR_INVALIDVALUE;
	int current = 0;
	if (iidc_getprogramablestart(current, index) >= 0 && current == code)
		return 1;
	if (code != 1 && code != 2)
		return ZELOERR_NOTSUPPORT;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_PROGRAMABLESTART, w);
	if (r < 0)
		return r;
	return m_grabber->iidc_regwrite(REG_PROGRAMABLESTART, code == 1 ? (w | 0x8000u) : (w & ~0x8000u));
}

// Looks at the property, not the register, so a new value must be stored there before this is
// asked, as set_channelsync does.
int viewiidc::is_using_multichannelsync()
{
	const double sync = value_of(ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC, 0);
	return sync == 2 || sync == 3 ? 1 : 0;
}

// Value 2 ties connectors 0 and 1 together, value 3 every connector.
int viewiidc::is_assigned_as_multichannelsync(int n)
{
	const double sync = value_of(ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC, 0);
	if (sync == 2)
		return n == 0 || n == 1 ? 1 : 0;
	return sync == 3 ? 1 : 0;
}

// Failed writes are ignored, so one connector cannot keep the rest from their defaults. Polarity,
// delay and period go to the programmable connectors, source and kind to all of them.
int viewiidc::setup_default_propertyvalue_outputtrigger()
{
	viewiidc_numberof_outputtrigger count;
	const int r = iidc_getnumberofoutputtriggerconnector(count);
	if (r < 0)
		return r;
	for (int n = 0; n < count.programmable; n++) {
		int pol = 0;
		double dmin = 0, dmax = 0, dstep = 0, ddef = 0, pmin = 0, pmax = 0, pstep = 0, pdef = 0;
		// A connector lacking any of the three is skipped in this loop; it still gets its source
		// and kind below.
		if (iidc_getdefaultoutputtriggerpolarityex(pol, n) < 0 ||
		    iidc_getsupportrangeoutputtriggerdelayex(dmin, dmax, dstep, ddef, n) < 0 ||
		    iidc_getsupportrangeoutputtriggerperiodex(pmin, pmax, pstep, pdef, n) < 0)
			continue;
		uint32_t w = 0;
		const uint32_t control = REG_OUTPUTCONTROL + 4 * (uint32_t)n;
		if (m_grabber->iidc_regread(control, w) >= 0 && (w & 0x80000000u))
			m_grabber->iidc_regwrite(control, 0x40000000u);
		iidc_setoutputtriggerpolarityex(pol, n);
		// A range with equal limits leaves nothing to choose, so nothing is written.
		if (dmax > dmin)
			iidc_setoutputtriggerdelayex(ddef, n);
		if (pmax > pmin)
			iidc_setoutputtriggerperiodex(pdef, n);
	}
	for (int n = 0; n < count.connectors; n++) {
		int code = 0;
		if (iidc_getdefaultoutputtriggersourceex(code, n) >= 0)
			iidc_setoutputtriggersourceex(code, n);
		if (iidc_getdefaultoutputtriggerkindex(code, n) >= 0)
			iidc_setoutputtriggerkindex(code, n);
	}
	return 1;
}

/*
 * The group.
 */

/* Element n of a per-connector array, marked as one of several. */
zelo_property *viewiidc::outputtrigger_element(int base, int n, int connectors)
{
	// The first element gets a different mark from the later ones; a sole connector gets none.
	zelo_property *p = array_element(base, n);
	if (p != nullptr && connectors > 1)
		p->set_attribute2(n == 0 ? 0x8000000 : 0x4000000, 0);
	return p;
}

// The connectors are counted at opening alone; later refreshes use the stored counts. A failed
// count returns its error before the members change.
int viewiidc::update_properties_outputtrigger(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	if (m_opening) {
		viewiidc_numberof_outputtrigger count;
		const int r = iidc_getnumberofoutputtriggerconnector(count);
		if (r < 0)
			return r;
		zelo_property *p = prop(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR);
		if (p != nullptr) {
			p->set_attribute(0x10000);
			p->reset_support();
			p->support_longrange(count.connectors, count.connectors, 0);
			p->set_value(count.connectors, 0, 1);
		}
		outputtrigger_connectors = count.connectors;
		outputtrigger_programmable = count.programmable;
		numberof_outputtrigger = count;
	}
	// Having no connectors is a successful refresh with nothing to do.
	if (outputtrigger_connectors <= 0)
		return 1;
	return update_properties_outputtriggerex(values, attributes, outputtrigger_connectors,
						 outputtrigger_programmable);
}

// Sources come first, then the programmable settings, then the kinds, whose pass also sets which
// of the others are effective. Channel synchronisation and programmable start follow, on USB
// alone. A setting whose support query fails is skipped for that connector.
int viewiidc::update_properties_outputtriggerex(int values, int attributes, int connectors, int programmable)
{
	for (int n = 0; n < connectors; n++) {
		zelo_property *p = outputtrigger_element(ARRAY_SOURCE, n, connectors);
		int bits = 0;
		if (p == nullptr || iidc_getsupportoutputtriggersourceex(bits, n) < 0)
			continue;
		if (attributes) {
			const array_long list = values_of_bits(source_values, bits);
			p->reset_support();
			p->support_modearray(list);
			// A single choice gets 0x10000, several get 0x30000; the same rule holds for the other
			// lists below.
			p->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
		}
		if (values) {
			int code = 0;
			// The default is set at opening alone: code 8 shows as value 2.
			if (m_opening && iidc_getdefaultoutputtriggersourceex(code, n) >= 0)
				p->set_valuedefault(value_of_code(source_values, code, 1));
			if (iidc_getoutputtriggersourceex(code, n) >= 0)
				p->set_value(value_of_code(source_values, code, 1), 0, 1);
		}
	}
	for (int n = 0; n < programmable; n++) {
		zelo_property *pol = outputtrigger_element(ARRAY_POLARITY, n, connectors);
		int bits = 0;
		if (pol != nullptr && iidc_getsupportoutputtriggerpolarityex(bits, n) >= 0) {
			if (attributes) {
				array_long list;
				if (bits & 1)
					list.append(1);
				if (bits & 2)
					list.append(2);
				pol->reset_support();
				pol->support_modearray(list);
				pol->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
				int def = 0;
				iidc_getdefaultoutputtriggerpolarityex(def, n);
				// Register codes 0 and 1 are property values 1 and 2.
				pol->set_valuedefault(def == 1 ? 2 : 1);
			}
			int code = 0;
			if (values && iidc_getoutputtriggerpolarityex(code, n) >= 0)
				pol->set_value(code == 1 ? 2 : 1, 0, 1);
		}
		zelo_property *active = outputtrigger_element(ARRAY_ACTIVE, n, connectors);
		if (active != nullptr) {
			if (attributes) {
				active->reset_support();
				// Active has one fixed value and is not read from a register.
				active->support_mode(1);
				active->set_attribute(0x10000);
			}
			if (values)
				active->set_value(1, 0, 1);
		}
		// Pass 0 handles the delay, pass 1 the period; a connector may have one without the other.
		for (int which = 0; which < 2; which++) {
			zelo_property *q = outputtrigger_element(which == 0 ? ARRAY_DELAY : ARRAY_PERIOD, n, connectors);
			double min = 0, max = 0, step = 0, def = 0;
			const int r = which == 0 ? iidc_getsupportrangeoutputtriggerdelayex(min, max, step, def, n)
						 : iidc_getsupportrangeoutputtriggerperiodex(min, max, step, def, n);
			if (q == nullptr || r < 0)
				continue;
			if (attributes) {
				q->set_attribute(0x830000);
				q->set_attribute2(0x2000000, 0);
				q->support_range(min, max, step);
				q->set_valuedefault(def);
			}
			double v = 0;
			if (values && (which == 0 ? iidc_getoutputtriggerdelayex(v, n) : iidc_getoutputtriggerperiodex(v, n)) >= 0)
				q->set_value(v, 0, 1);
		}
	}
	for (int n = 0; n < connectors; n++) {
		zelo_property *p = outputtrigger_element(ARRAY_KIND, n, connectors);
		int bits = 0;
		if (p == nullptr || iidc_getsupportoutputtriggerkindex(bits, n) < 0)
			continue;
		if (attributes) {
			const array_long list = values_of_bits(kind_values, bits);
			p->reset_support();
			p->support_modearray(list);
			p->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
		}
		if (values) {
			int code = 0;
			if (m_opening && iidc_getdefaultoutputtriggerkindex(code, n) >= 0)
				p->set_valuedefault(value_of_code(kind_values, code, 1));
			if (iidc_getoutputtriggerkindex(code, n) >= 0)
				p->set_value(value_of_code(kind_values, code, 1), 0, 1);
		}
		// Read from the property after the update above, so a new kind takes effect in the same
		// refresh.
		const int kind = (int)p->get_value(0);
		const bool programmed = kind == 3;
		zelo_property *source = array_element(ARRAY_SOURCE, n);
		if (readable(source))
			source->set_effective(programmed);
		for (int base : { ARRAY_ACTIVE, ARRAY_DELAY, ARRAY_PERIOD }) {
			zelo_property *q = array_element(base, n);
			if (q != nullptr)
				q->set_effective(programmed);
		}
		zelo_property *pol = array_element(ARRAY_POLARITY, n);
		// Polarity is effective for every kind except values 1 and 5.
		if (readable(pol))
			pol->set_effective(kind != 1 && kind != 5);
	}
	// Other interfaces stop here with 0, not 1.
	if (!is_interface_usb())
		return 0;

	// Handled before the programmable start, which asks this property whether channels are
	// synchronised.
	zelo_property *sync = prop(ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC);
	int bits = 0;
	if (sync != nullptr && iidc_getsupportchannelsync(bits, 0) >= 0) {
		if (attributes) {
			array_long list;
			if (bits & 1)
				list.append(1);
			if (bits & 2)
				list.append(2);
			if (bits & 4)
				list.append(3);
			sync->reset_support();
			sync->support_modearray(list);
			sync->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
			int def = 0;
			iidc_getdefaultchannelsync(def, 0);
			// Codes are bits, so code 4 is value 3.
			sync->set_valuedefault(def == 4 ? 3 : def);
			sync->set_attribute_busylocked();
		}
		int code = 0;
		if (values && iidc_getchannelsync(code, 0) >= 0)
			sync->set_value(code == 4 ? 3 : code, 0, 1);
	}
	zelo_property *start = prop(ZELO_IDPROP_OUTPUTTRIGGERPROGRAMABLESTART);
	const int r = iidc_getsupportprogramablestart(bits, 0);
	if (r < 0)
		return r;
	if (start != nullptr) {
		if (attributes) {
			array_long list;
			list.append(1);
			// With synchronised channels 2 is not offered, matching the 1 that set_channelsync
			// writes.
			if ((bits & 2) && !is_using_multichannelsync())
				list.append(2);
			start->reset_support();
			start->support_modearray(list);
			start->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
			int def = 0;
			iidc_getdefaultprogramablestart(def, 0);
			start->set_valuedefault(def);
			start->set_attribute_busylocked();
		}
		int code = 0;
		if (values && iidc_getprogramablestart(code, 0) >= 0)
			start->set_value(code, 0, 1);
		start->set_effective(is_triggersource_internal() || is_triggermode_start() ||
				     is_triggeractive_syncreadout());
	}
	return 1;
}

int viewiidc::set_propertyvalue_outputtrigger(zelo_property *p, double v)
{
	if (outputtrigger_connectors <= 0)
		return ZELOERR_NOTSUPPORT;
	return set_propertyvalue_outputtriggerex(p, v);
}

// The register is written first: on an error the property keeps its old value and no exposure
// refresh is raised.
int viewiidc::set_propertyvalue_outputtriggerex(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	const int id = p->get_id();
	// An element knows its array: its first id and the id step.
	int base = id, n = 0;
	// Id 0x1C0340 with base 0x1C0140 and step 0x100 gives connector 0x200 / 0x100 = 2. A property
	// outside an array keeps its own id and n = 0.
	if (p->get_arraystep() > 0 && id >= p->get_arraybase()) {
		base = p->get_arraybase();
		n = (id - base) / p->get_arraystep();
	}
	const int value = (int)v;
	int r;
	switch (base) {
	case ARRAY_SOURCE:
		r = iidc_setoutputtriggersourceex(code_of_value(source_values, value, 1), n);
		break;
	case ARRAY_POLARITY:
		r = iidc_setoutputtriggerpolarityex(value == 2 ? 1 : 0, n);
		break;
	case ARRAY_DELAY:
	case ARRAY_PERIOD: {
		const double lo = p->get_valuemin(), hi = p->get_valuemax();
		// v itself is limited, so the property below stores the same value the camera is sent.
		v = v < lo ? lo : v > hi ? hi : v;
		r = base == ARRAY_DELAY ? iidc_setoutputtriggerdelayex(v, n) : iidc_setoutputtriggerperiodex(v, n);
		break;
	}
	case ARRAY_KIND:
		r = iidc_setoutputtriggerkindex(code_of_value(kind_values, value, 1), n);
		// The kind decides which other settings of the connector are effective, so the whole group
		// is raised.
		if (r >= 0)
			raise_groups(IIDCGROUP_OUTPUTTRIGGER, IIDCGROUP_OUTPUTTRIGGER);
		break;
	case ARRAY_BASESENSOR:
		r = iidc_setoutputtriggerbasesensor(code_of_value(basesensor_values, value, 1), n);
		break;
	case ZELO_IDPROP_OUTPUTTRIGGERPROGRAMABLESTART:
		r = iidc_setprogramablestart(value == 1 ? 1 : value == 2 ? 2 : 0, 0);
		// Kept as the user's own choice, which set_channelsync looks up when synchronisation ends.
		if (r >= 0)
			p->set_userset_lastvalue(v, 1);
		break;
	case ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC:
		r = set_channelsync(p, value);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	if (r < 0)
		return r;
	p->set_value(v, 0, 1);
	raise_groups(IIDCGROUP_EXPOSURE, IIDCGROUP_EXPOSURE);
	return r;
}

// The order is fixed by dependencies: the register must accept the value first, then the property
// is stored, and the programmable start, trigger mode, frame count and kinds follow from it.
int viewiidc::set_channelsync(zelo_property *p, int value)
{
	int r = iidc_setchannelsync(value == 1 ? 1 : value == 2 ? 2 : value == 3 ? 4 : 0, 0);
	if (r < 0)
		return r;
	// Stored before the next lines, because is_using_multichannelsync and
	// is_assigned_as_multichannelsync read the property.
	p->set_value(value, 0, 1);
	const bool inuse = is_using_multichannelsync() != 0;
	zelo_property *start = prop(ZELO_IDPROP_OUTPUTTRIGGERPROGRAMABLESTART);
	// Synchronised channels force 1; otherwise 1 is written just where it was the user's last
	// choice, and 2 in other cases.
	iidc_setprogramablestart(inuse || (start != nullptr && start->get_userset_lastvalue() == 1) ? 1 : 2, 0);
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	if (inuse) {
		if (mode != nullptr)
			mode->support_mode(8);
		update_iidctrigger(1);
	} else if (mode != nullptr && mode->get_value(0) == 8) {
		// The camera leaves multi-frame while the user's choice stays.
		const int kept = (int)mode->get_userset_lastvalue();
		// The minimum stands in as the user's choice during update_iidctrigger; the kept value
		// goes back afterwards.
		mode->set_userset_lastvalue(mode->get_valuemin(), 1);
		update_iidctrigger(1);
		mode->set_userset_lastvalue(kept, 1);
	}
	// The synchronisation value doubles as the frame count: value 3 sets a count of 3.
	if (readable(prop(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT)))
		m_grabber->set_zeloprop_value(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT, value);
	for (int n = 0; n < outputtrigger_programmable; n++) {
		// Synchronised connectors get code 4 and the rest return to the user's last kind: value 2
		// with three programmable connectors gives 4 to connectors 0 and 1 and leaves connector 2
		// its own.
		int code = 4;
		if (!is_assigned_as_multichannelsync(n)) {
			zelo_property *kind = array_element(ARRAY_KIND, n);
			code = code_of_value(kind_values, kind != nullptr ? (int)kind->get_userset_lastvalue() : 1, 1);
		}
		iidc_setoutputtriggerkindex(code, n);
	}
	// Both groups are raised, since the trigger mode and the kinds may have changed here.
	raise_groups(IIDCGROUP_TRIGGER | IIDCGROUP_OUTPUTTRIGGER, IIDCGROUP_TRIGGER | IIDCGROUP_OUTPUTTRIGGER);
	return r;
}
