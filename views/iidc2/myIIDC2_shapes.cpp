/*
 * IIDC2 register map: the common shapes of the feature accessors (getter,
 * setter and support query over a code table; numeric getter, setter,
 * range and writability; array elements; single bits of a bit field) that
 * the feature families are written with.
 */
#include "myIIDC2.h"

#include "myIIDC2_codes.h"

bool myIIDC2::code_get(uint32_t id, const IIDC2CODE *table, unsigned int &code)
{
	unsigned int v = 0;
	if (!iidc2_getvaluelong(m_descriptors[id], v))
		return false;
	const IIDC2CODE *row = iidc2code_byvalue(table, v);
	if (!row)
		return false;
	code = row->code;
	return true;
}

bool myIIDC2::code_set(uint32_t id, const IIDC2CODE *table, unsigned int code, int timeout)
{
	const IIDC2CODE *row = iidc2code_bycode(table, code);
	if (!row)
		return false;
	return iidc2_setvaluelong(m_descriptors[id], row->value, timeout);
}

bool myIIDC2::code_support(uint32_t id, const IIDC2CODE *table, unsigned int &mask)
{
	iidc2reg_enum *r = reg<iidc2reg_enum>(id);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_enum(r, false);
	unsigned int m = 0;
	for (const IIDC2CODE *row = table; row->code; row++) {
		if (r->is_supported(row->value))
			m |= row->mask;
	}
	if (m == 0)
		return false;
	mask = m;
	return true;
}

bool myIIDC2::num_get(uint32_t id, double &value)
{
	return iidc2_getvalue(reg<iidc2reg_int32>(id), value);
}

bool myIIDC2::num_set(uint32_t id, double value, int timeout)
{
	return iidc2_setvalue(reg<iidc2reg_int32>(id), value, timeout);
}

bool myIIDC2::num_range(uint32_t id, double &min, double &max, double &step, double &def)
{
	iidc2reg_int32 *r = reg<iidc2reg_int32>(id);
	iidc2_updateregvalue_int32(r, false);
	return iidc2_getsupportrange(r, min, max, step, def);
}

bool myIIDC2::num_writable(uint32_t id)
{
	iidc2reg_int32 *r = reg<iidc2reg_int32>(id);
	if (!r->is_present())
		return false;
	iidc2_updateregvalue_int32(r, false);
	return r->is_writable();
}

bool myIIDC2::array_set(uint32_t id, double value, unsigned int index, int refresh)
{
	iidc2reg_aint32 *r = reg<iidc2reg_aint32>(id);
	if (refresh)
		iidc2_updateregvalue_aint32(r, false);
	return iidc2_setvalue(r, value, index);
}

bool myIIDC2::array_range(uint32_t id, double &min, double &max, double &step, double &def, unsigned int index)
{
	iidc2reg_aint32 *r = reg<iidc2reg_aint32>(id);
	iidc2_updateregvalue_aint32(r, false);
	return iidc2_getsupportrange(r, min, max, step, def, index);
}

// Element of a list of indexes: one index is the element itself, two are a
// row of the second dimension and an element in it; any other count
// addresses element 0.
bool myIIDC2::array_index(uint32_t id, const unsigned int *index, unsigned int count, unsigned int &element) const
{
	if (!index && (count == 1 || count == 2))
		return false;
	uint64_t e = 0;
	const iidc2reg_aint32 *r = reg<iidc2reg_aint32>(id);
	if (count == 1) {
		e = index[0];
	} else if (count == 2) {
		// A column past its row's end would name an element of the next
		// row: each index stays inside its own dimension.
		if (r->dimensions == 2 && (index[0] >= r->counts[0] || index[1] >= r->counts[1]))
			return false;
		e = (uint64_t)index[0] * r->counts[1] + index[1];
	}
	if (e > 0xFFFFFFFFu)
		return false;
	element = (unsigned int)e;
	return true;
}

bool myIIDC2::bit_get(uint32_t id, unsigned int bit, unsigned int &set)
{
	unsigned int v = 0;
	if (!iidc2_getvaluelong(m_descriptors[id], v))
		return false;
	set = (v >> (bit % 32)) & 1;
	return true;
}

bool myIIDC2::bit_set(uint32_t id, unsigned int bit, bool on)
{
	unsigned int v = 0;
	if (!iidc2_getvaluelong(m_descriptors[id], v))
		return false;
	const unsigned int b = 1u << (bit % 32);
	return iidc2_setvaluelong(m_descriptors[id], on ? v | b : v & ~b, -1);
}
