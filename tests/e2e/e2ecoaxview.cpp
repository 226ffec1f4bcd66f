// The CoaXPress test view's direct I/O: checked by the base (kind, sizes,
// state), then one access of the grabber's register port.
#include "e2ecoaxview.h"

#include "grabbase3.h"
#include "zeloapi4.h"

int e2ecoaxview::initialize(grabbase3 *grabber, grabbase3 *second)
{
	const int r = e2eview::initialize(grabber, second);
	if (r <= 0)
		return r;
	// Set only once the base has initialised; its zero or negative answer goes back unchanged.
	m_capability_directio_type = ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET | ZELODATA_ATTRIBUTE__ACCESSREADY;
	return 1;
}

int e2ecoaxview::getvalue_capability_directio_size(int &a, int &b, int &unit)
{
	a = 4;
	b = 1024;
	unit = 4;
	return 1;
}

int e2ecoaxview::directio(void *rec, int bytes, bool write)
{
	// The qualified calls reach the base's check: unqualified ones would dispatch to the overrides
	// below and recurse without end. A negative answer returns before the record is read or the
	// grabber touched.
	const int r = write ? viewbase::devsetdata_directio(rec, bytes) : viewbase::devgetdata_directio(rec, bytes);
	if (r < 0)
		return r;
	ZELODATA_DIRECTIO *block = static_cast<ZELODATA_DIRECTIO *>(rec);
	// The high offset forms the upper 32 bits: high 1 with offset 0x10 gives 0x100000010.
	const uint64_t address = ((uint64_t)(uint32_t)block->high_offset << 32) | block->offset;
	uint32_t *data = static_cast<uint32_t *>(block->data);
	const int g = write ? m_grabber->iidc2_setregister(address, data, (uint32_t)block->datasize, -1, 1)
			    : m_grabber->iidc2_getregister(address, data, (uint32_t)block->datasize, -1, 1);
	// A grabber failure passes through as it is; zero or any positive answer becomes 1.
	return g < 0 ? g : 1;
}

int e2ecoaxview::devsetdata_directio(void *rec, int bytes)
{
	return directio(rec, bytes, true);
}

int e2ecoaxview::devgetdata_directio(void *rec, int bytes)
{
	return directio(rec, bytes, false);
}
