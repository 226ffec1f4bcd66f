// Auxiliary data of the IIDC2 register views: the data records ("USER"
// records) that some cameras send beside the images, their two properties,
// the local data buffers and the read of one record. Only the generic view
// of a camera family that sends them, with the option allowing them,
// supports them; the USB3 view answers "Not supported!".
#include "viewiidc2common.h"

#include <string.h>

#include "callback_fromview.h"
#include "property.h"
#include "zeloapi4.h"
#include "zeloerr.h"

namespace {

// The record as the device's data buffer holds it.
enum : int {
	RECORD_LENGTH_AT = 12,
};

const char RECORD_MARK[4] = { 'U', 'S', 'E', 'R' };

} // namespace

int viewiidc2common::is_support_auxdata()
{
	return !m_usbview && (m_oemswitches & 0x4) && m_modelkind == 5 ? 1 : 0;
}

int viewiidc2common::update_properties_auxdata(int values, int attributes)
{
	if ((!values && !attributes) || !is_opened() || !is_support_auxdata())
		return 1;
	zelo_property *count = prop(ZELO_IDPROP_AUXDATABUFFERCOUNT);
	zelo_property *size = prop(ZELO_IDPROP_AUXDATABUFFERSIZE);
	if (count != nullptr) {
		count->set_attribute(0x30000);
		count->support_longrange(4, 32, 1);
		count->set_attribute_readylocked();
	}
	if (size != nullptr) {
		size->set_attribute(0x10000);
		size->support_longrange(131072, 131072, 0);
		size->set_attribute_readylocked();
	}
	return 1;
}

int viewiidc2common::set_propertyvalue_auxdata(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	switch (p->get_id()) {
	case ZELO_IDPROP_AUXDATABUFFERCOUNT:
		p->set_value(value, 0, 1);
		return 1;
	case ZELO_IDPROP_AUXDATABUFFERSIZE:
		return ZELOERR_NOTIMPLEMENT;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
}

int viewiidc2common::getvalue_localbuffer_auxdata(int &bytes, int &count)
{
	zelo_property *c = prop(ZELO_IDPROP_AUXDATABUFFERCOUNT);
	zelo_property *s = prop(ZELO_IDPROP_AUXDATABUFFERSIZE);
	if (!is_support_auxdata() || !readable(c) || !readable(s))
		return ZELOERR_NOTSUPPORT;
	count = (int)c->get_value(0);
	bytes = (int)s->get_value(0) + ((int)m_headersize > 0 ? (int)m_headersize : 0);
	return 1;
}

int viewiidc2common::get_auxdata(char *buffer, int buffersize, int index, int &bytes)
{
	const int n = (int)value_of(ZELO_IDPROP_AUXDATABUFFERCOUNT, 0);
	const int latest = get_updated_dataindex();
	if (index < 0) {
		index = latest;
	} else {
		if (index > latest || latest < 0)
			return ZELOERR_BUSY;
		if (index > n)
			return ZELOERR_INVALIDVALUE;
	}
	if (n <= 0 || index < 0 || m_callback == nullptr || buffer == nullptr || buffersize < 0)
		return ZELOERR_BUSY;
	const uint8_t *record = static_cast<const uint8_t *>(m_callback->get_datatransfertarget(index % n));
	if (record == nullptr)
		return ZELOERR_BUSY;
	if (memcmp(record, RECORD_MARK, sizeof(RECORD_MARK)) != 0)
		return ZELOERR_IMAGE_UNKNOWNSIGNATURE;
	uint32_t length = 0;
	memcpy(&length, record + RECORD_LENGTH_AT, sizeof(length));
	const uint32_t header = m_headersize;
	if (length <= header)
		return ZELOERR_IMAGE_HEADERCORRUPTED;
	// The record's own length is the camera's word: the copy stays inside
	// the local data buffer the record lies in.
	int capacity = 0, items = 0;
	if (getvalue_localbuffer_auxdata(capacity, items) < 0 || capacity <= 0 || header >= (uint32_t)capacity)
		return ZELOERR_IMAGE_HEADERCORRUPTED;
	if (length > (uint32_t)capacity)
		length = (uint32_t)capacity;
	uint32_t copy = length - header;
	if (copy > (uint32_t)buffersize)
		copy = (uint32_t)buffersize;
	memcpy(buffer, record + header, copy);
	bytes = (int)copy;
	return 1;
}

int viewiidc2common::devgetdata_auxdata(void *rec, int bytes)
{
	const int r = viewgrab::devgetdata_auxdata(rec, bytes);
	if (r < 0)
		return r;
	ZELODATA_AUXDATA *block = static_cast<ZELODATA_AUXDATA *>(rec);
	if ((block->type & 0xFFFFFF) != 1)
		return ZELOERR_INVALIDVALUE;
	// The block's first reserved word is the data index (negative: the
	// latest record).
	int copied = 0;
	const int g = get_auxdata(static_cast<char *>(block->data), block->count, block->reserved1, copied);
	if (g >= 0)
		block->count = copied;
	return g;
}
