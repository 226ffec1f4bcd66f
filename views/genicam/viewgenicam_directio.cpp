/*
 * Raw camera memory through the GenICam view: the direct I/O data blocks of
 * the current interface and the old interface's IO1394 register blocks. One
 * 32-bit word goes through the register features ("DirectRegisterAccess
 * Address" and "Data"); longer transfers go to the grabber's memory block
 * operations. Both routes need a grabber with an interface engine.
 */
#include "viewgenicam.h"

#include <string.h>

#include "grabbase3.h"
#include "zeloerr.h"

namespace {

const uint32_t ID_IO1394WRITE = 0x40108161;
const uint32_t ID_IO1394INFO = 0x801081A1;
const uint32_t ID_IO1394READ = 0x801081A2;

// The old interface's register block (40 bytes): header, address (node 6
// bits, bus 10 bits, high offset 16 bits, then the 32-bit offset), the
// quadlet count and the value pointer.
struct IO1394BLOCK {
	int32_t size;
	uint32_t id;
	int32_t inputflag;
	int32_t outputflag;
	uint32_t nodebushigh;
	uint32_t offset;
	int32_t quadlets;
	int32_t reserved;
	uint32_t *values;
};
static_assert(sizeof(IO1394BLOCK) == 40, "IO1394 blocks are 40 bytes");

} // namespace

int viewgenicam::directregisteraccessfeature_regread(uint64_t address, uint32_t &data)
{
	if (!genicam_setvalue_integer("DirectRegisterAccessAddress", (int64_t)address))
		return ZELOERR_INVALIDADDRESS;
	int64_t v = 0;
	if (!genicam_getvalue_integer("DirectRegisterAccessData", v))
		return ZELOERR_FAILREADCAMERA;
	data = (uint32_t)v;
	return 1;
}

int viewgenicam::directregisteraccessfeature_regwrite(uint64_t address, uint32_t data)
{
	if (!genicam_setvalue_integer("DirectRegisterAccessAddress", (int64_t)address))
		return ZELOERR_INVALIDADDRESS;
	if (!genicam_setvalue_integer("DirectRegisterAccessData", (int64_t)data))
		return ZELOERR_FAILWRITECAMERA;
	return 1;
}

int viewgenicam::getvalue_capability_directio_size(int &a, int &b, int &c)
{
	if (!(m_genicamoption & GENICAMOPT_DIRECTIO_HIGHOFFSET) || m_directio_size[1] <= 0)
		return 0;
	a = m_directio_size[0];
	b = m_directio_size[1];
	c = m_directio_size[2];
	return 1;
}

int viewgenicam::is_support_directio_highoffset()
{
	return (m_genicamoption & GENICAMOPT_DIRECTIO_HIGHOFFSET) ? 1 : 0;
}

namespace {

// The checks of both directions after the view base's: 1 to go on.
int directio_route(const ZELODATA_DIRECTIO *block, bool engine)
{
	const int type = block->type & 0xFFFFFF;
	if (type == ZELODATA_DIRECTIOTYPE__USER)
		return ZELOERR_NOTIMPLEMENT;
	if (type != ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET)
		return ZELOERR_INVALIDVALUE;
	if (!engine)
		return ZELOERR_NOTSUPPORT;
	return 1;
}

} // namespace

int viewgenicam::devsetdata_directio(void *rec, int bytes)
{
	int r = viewbase::devsetdata_directio(rec, bytes);
	if (r < 0)
		return r;
	ZELODATA_DIRECTIO *block = static_cast<ZELODATA_DIRECTIO *>(rec);
	r = directio_route(block, (m_genicamoption & GENICAMOPT_INTERFACEENGINE) != 0);
	if (r < 0)
		return r;
	const uint64_t address = ((uint64_t)block->high_offset << 32) | block->offset;
	if (block->datasize == 4) {
		uint32_t word;
		memcpy(&word, block->data, 4);
		return directregisteraccessfeature_regwrite(address, word);
	}
	return m_grabber->gige_writememory(address, block->data, block->datasize, 0);
}

int viewgenicam::devgetdata_directio(void *rec, int bytes)
{
	int r = viewbase::devgetdata_directio(rec, bytes);
	if (r < 0)
		return r;
	ZELODATA_DIRECTIO *block = static_cast<ZELODATA_DIRECTIO *>(rec);
	r = directio_route(block, (m_genicamoption & GENICAMOPT_INTERFACEENGINE) != 0);
	if (r < 0)
		return r;
	const uint64_t address = ((uint64_t)block->high_offset << 32) | block->offset;
	if (block->datasize == 4) {
		uint32_t word = 0;
		r = directregisteraccessfeature_regread(address, word);
		if (r >= 0)
			memcpy(block->data, &word, 4);
		return r;
	}
	return m_grabber->gige_readmemory(address, block->data, block->datasize, 0);
}

/*
 * Old-interface register blocks.
 */

int viewgenicam::setgetparam(_ZELO_HDR_PARAM *block, int bytes, int kind)
{
	if (block != nullptr && bytes >= 8) {
		uint32_t id = 0;
		memcpy(&id, (const char *)block + 4, 4);
		if (id == ID_IO1394WRITE || id == ID_IO1394INFO || id == ID_IO1394READ)
			return setgetparam_io1394(block, bytes, kind);
	}
	return viewgrab::setgetparam(block, bytes, kind);
}

int viewgenicam::setgetparam_io1394(_ZELO_HDR_PARAM *block, int bytes, int kind)
{
	if (!(m_genicamoption & GENICAMOPT_INTERFACEENGINE))
		return m_grabber->_setgetparam(block, bytes, kind);
	return setgetparam_io1394_pleora(block, bytes, kind);
}

int viewgenicam::setgetparam_io1394_pleora(_ZELO_HDR_PARAM *param, int bytes, int kind)
{
	if (!(m_genicamoption & GENICAMOPT_INTERFACEENGINE))
		return ZELOERR_UNREACH;
	if (param == nullptr || bytes < 8)
		return ZELOERR_INVALIDPARAM;
	IO1394BLOCK *block = reinterpret_cast<IO1394BLOCK *>(param);
	if (block->id == ID_IO1394INFO)
		return ZELOERR_NOTSUPPORT;
	const bool reading = block->id == ID_IO1394READ;
	if ((reading ? kind != 2 : kind != 1) || bytes < (int)sizeof(IO1394BLOCK) ||
	    block->size < (int)sizeof(IO1394BLOCK))
		return ZELOERR_INVALIDPARAM;
	const uint64_t address = ((uint64_t)(block->nodebushigh >> 16) << 32) | block->offset;

	if (block->values == nullptr || block->quadlets == 1) {
		uint32_t *word = block->values != nullptr ? block->values : reinterpret_cast<uint32_t *>(&block->quadlets);
		if (!reading)
			return directregisteraccessfeature_regwrite(address, *word);
		uint32_t data = 0;
		const int r = directregisteraccessfeature_regread(address, data);
		if (r >= 0)
			*word = data;
		return r;
	}
	// The application's count sizes the transfer: a negative count or one
	// whose bytes overflow is refused.
	if (block->quadlets <= 0 || block->quadlets > 0x7FFFFFFF / 4)
		return ZELOERR_INVALIDPARAM;
	const int transfer = block->quadlets * 4;
	return reading ? m_grabber->gige_readmemory(address, block->values, transfer, 0)
		       : m_grabber->gige_writememory(address, block->values, transfer, 0);
}
