/*
 * viewvexor2usb: direct register access from the application and the old
 * API's 1394 register blocks, both passed to the grabber.
 *
 * The base checks a direct-IO block (type, size, data, alignment to the
 * granularity answered here, capture state) before these run.
 */
#include "viewvexor2usb.h"

#include "grabbase3.h"
#include "vexor2regmodels.h"
#include "zeloapi4.h"
#include "zelobase.h"

namespace {

// The type is fixed to uint32_t because two of the ids have the top bit set and would not fit a
// signed int; setgetparam casts the block's id to match.
enum : uint32_t {
	IDPARAM_IO1394WRITE = 0x40108161,
	IDPARAM_IO1394INFO = 0x801081A1,
	IDPARAM_IO1394READ = 0x801081A2,
};

} // namespace

int viewvexor2usb::is_support_directio_highoffset()
{
	return (m_flags & VEXOR2USB_FLAG_DIRECTIOHIGHOFFSET) ? 1 : 0;
}


// Without high offset support it returns 0 and leaves the three outputs unwritten, so callers must
// look at the result first.
int viewvexor2usb::getvalue_capability_directio_size(int &a, int &b, int &c)
{
	if (!is_support_directio_highoffset())
		return 0;
	a = 0;
	b = 1024;
	c = 4;
	return 1;
}

// Serves both directions, with write choosing which. The block is used without a null or size
// check, so the base's check has to come first. Only the low 24 bits of the type are compared, and
// usercode is the answer for the user type.
int vexor2_directio(grabbase3 *grabber, void *rec, int write, int usercode)
{
	ZELODATA_DIRECTIO *block = static_cast<ZELODATA_DIRECTIO *>(rec);
	switch (block->type & 0xFFFFFF) {
	case ZELODATA_DIRECTIOTYPE__USER:
		return usercode;
	case ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET:
		break;
	default:
		return ZELOERR_INVALIDVALUE;
	}
	// The high part is widened before the shift so its bits are not lost: high offset 1 with
	// offset 0x10 gives 0x100000010.
	const uint64_t address = ((uint64_t)block->high_offset << 32) + block->offset;
	uint32_t *data = static_cast<uint32_t *>(block->data);
	const int r = write ? grabber->iidc2_setregister(address, data, (uint32_t)block->datasize, -1, 1)
			    : grabber->iidc2_getregister(address, data, (uint32_t)block->datasize, -1, 1);
	// Errors pass through, and other results are reduced to 1.
	return r < 0 ? r : 1;
}

int viewvexor2usb::devsetdata_directio(void *rec, int bytes)
{
	// A negative answer from the base ends the call before a register is touched.
	const int r = viewvexor2iidc2::devsetdata_directio(rec, bytes);
	return r < 0 ? r : vexor2_directio(m_grabber, rec, 1, ZELOERR_NOTSUPPORT);
}

int viewvexor2usb::devgetdata_directio(void *rec, int bytes)
{
	const int r = viewvexor2iidc2::devgetdata_directio(rec, bytes);
	return r < 0 ? r : vexor2_directio(m_grabber, rec, 0, ZELOERR_NOTSUPPORT);
}

int viewvexor2usb::setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode)
{
	// The id is read only once the block is known to cover the whole header; shorter or null
	// blocks go on to the base class.
	if (block != nullptr && bytes >= (int)sizeof(_ZELO_HDR_PARAM)) {
		switch ((uint32_t)block->id) {
		case IDPARAM_IO1394WRITE:
		case IDPARAM_IO1394INFO:
		case IDPARAM_IO1394READ:
			return m_grabber->_setgetparam(block, bytes, mode);
		default:
			break;
		}
	}
	return viewvexor2iidc2::setgetparam(block, bytes, mode);
}
