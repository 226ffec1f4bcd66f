// The register cameras' setting registers: IIDC 1.32 quadlets through the
// old interface's IEEE 1394 blocks and IIDC2 registers by direct I/O at a
// high offset. Both open write access by writing the installation's unlock
// word to register 0; it stays open until the camera restarts.
#include "ctrlreg.h"

#include <stddef.h>
#include <string.h>

#include "zeloapi3.h"

namespace {

// Both register classes work in two layers: regread and regwrite make sure write access is open,
// then rawread or rawwrite moves one 32-bit word in a zeroed parameter block. set_psword() calls
// rawwrite directly, because regwrite would lead back to it through open_access(). Success is
// remembered in m_bFirstAccess, which the base class tests before each register access.
enum : uint32_t {
	ZELO_IDMSG_SETPARAM = 0x201,
	ZELO_IDMSG_GETPARAM = 0x202,
	ZELO_IDPARAM_IO1394WRITE = 0x40108161u,
	ZELO_IDPARAM_IO1394READ = 0x801081A2u,
	// One quadlet (zeloparam_io1394read_quadlet, zeloparam_io1394write_quadlet).
	IO1394_QUADLET = 2,
	IIDC132_HIGHOFFSET = 0xFFFF,
	IIDC132_OFFSET = 0xF0E00000u,
	IIDC2_HIGHOFFSET = 0xFFFF,
	IIDC2_OFFSET = 0xFE000000u,
	UNLOCK_REGISTER = 0,
};

// The IEEE 1394 register block of the old interface (40 bytes).
struct _ZELO_PARAM_IO1394
{
	int32_t cbSize;
	uint32_t id;
	int32_t iFlag;
	int32_t oFlag;
	uint32_t IoAddress[2];		// node bits 0-5, bus 6-15, high offset 16-31; offset
	int32_t Quadlet;
	int32_t reserved;
	void *pValue;
};
// With 8-byte pointers the fields before pValue take 32 bytes and pValue the last 8; a build with
// 4-byte pointers stops here.
static_assert(sizeof(_ZELO_PARAM_IO1394) == 40, "the IEEE 1394 block is 40 bytes");

void fill_io1394(_ZELO_PARAM_IO1394 &block, uint32_t id, uint16_t address, uint32_t quadlet)
{
	memset(&block, 0, sizeof(block));
	block.cbSize = sizeof(block);
	block.id = id;
	// The word travels inside the block, in Quadlet, so pValue stays null.
	block.iFlag = IO1394_QUADLET;
	// Gives 0xFFFF0000: the high offset in the upper half, with node and bus bits zero.
	block.IoAddress[0] = (uint32_t)IIDC132_HIGHOFFSET << 16;
	// The low 16 bits of the base are zero, so the OR acts as an addition: address 0x0830 gives
	// 0xF0E00830.
	block.IoAddress[1] = IIDC132_OFFSET | address;
	block.Quadlet = (int32_t)quadlet;
}

// Only the top bit marks a failure; a positive status other than one still counts as success.
bool succeeded(ZELOERR err)
{
	return !((uint32_t)err & 0x80000000u);
}

} // namespace

/*
 * IIDC 1.32
 */

CTRLIIDC132::CTRLIIDC132(HZELO hzelo, const ctrlregkeys &keys) : CTRLREG(hzelo, keys)
{
	// The base constructor could not do this, as set_psword() is pure virtual there; here the call
	// reaches this class's own version.
	set_psword();
}

bool CTRLIIDC132::rawread(uint16_t address, uint32_t &value)
{
	_ZELO_PARAM_IO1394 block;
	fill_io1394(block, ZELO_IDPARAM_IO1394READ, address, 0);
	// The old interface answers nonzero for success, so its result must not go through
	// succeeded(). On failure the caller's value is left as it was.
	if (!zelo_extended(m_hzelo, ZELO_IDMSG_GETPARAM, &block, sizeof(block)))
		return false;
	value = (uint32_t)block.Quadlet;
	return true;
}

bool CTRLIIDC132::rawwrite(uint16_t address, uint32_t value)
{
	_ZELO_PARAM_IO1394 block;
	fill_io1394(block, ZELO_IDPARAM_IO1394WRITE, address, value);
	const bool ok = zelo_extended(m_hzelo, ZELO_IDMSG_SETPARAM, &block, sizeof(block)) != 0;
	memset(&block, 0, sizeof(block));
	return ok;
}

bool CTRLIIDC132::regread(uint16_t address, uint32_t &value)
{
	return open_access() && rawread(address, value);
}

bool CTRLIIDC132::regwrite(uint16_t address, uint32_t value)
{
	return open_access() && rawwrite(address, value);
}

// Does not look at m_bFirstAccess, so a direct call writes the unlock word again even when access
// is open. Without an unlock key nothing is sent, and reads fail as well as writes.
bool CTRLIIDC132::set_psword()
{
	if (!m_keys.has_unlock() || !rawwrite(UNLOCK_REGISTER, m_keys.unlock()))
		return false;
	m_bFirstAccess = false;
	return true;
}

/*
 * IIDC2
 */

CTRLREGIIDC2::CTRLREGIIDC2(HZELO hzelo, const ctrlregkeys &keys)
	: CTRLREG(hzelo, keys), m_highoffset(IIDC2_HIGHOFFSET), m_offset(IIDC2_OFFSET)
{
	// rawwrite builds its address from m_highoffset and m_offset, so both must be set before this
	// call.
	set_psword();
}

bool CTRLREGIIDC2::rawread(uint16_t address, uint32_t &value)
{
	// Read into a local so that value changes only on success.
	uint32_t word = 0;
	ZELODATA_DIRECTIO block;
	memset(&block, 0, sizeof(block));
	block.hdr.size = sizeof(block);
	block.hdr.iKind = ZELODATA_KIND__DIRECTIO;
	block.type = ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET;
	block.high_offset = m_highoffset;
	block.offset = m_offset | address;
	block.data = &word;
	block.datasize = sizeof(word);
	if (!succeeded(zelodev_getdata(m_hzelo, &block.hdr)))
		return false;
	value = word;
	return true;
}

bool CTRLREGIIDC2::rawwrite(uint16_t address, uint32_t value)
{
	uint32_t word = value;
	ZELODATA_DIRECTIO block;
	memset(&block, 0, sizeof(block));
	block.hdr.size = sizeof(block);
	block.hdr.iKind = ZELODATA_KIND__DIRECTIO;
	block.type = ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET;
	block.high_offset = m_highoffset;
	block.offset = m_offset | address;
	block.data = &word;
	block.datasize = sizeof(word);
	const bool ok = succeeded(zelodev_setdata(m_hzelo, &block.hdr));
	*(volatile uint32_t *)&word = 0;
	return ok;
}

bool CTRLREGIIDC2::regread(uint16_t address, uint32_t &value)
{
	return open_access() && rawread(address, value);
}

bool CTRLREGIIDC2::regwrite(uint16_t address, uint32_t value)
{
	return open_access() && rawwrite(address, value);
}

bool CTRLREGIIDC2::set_psword()
{
	// Register 0 is taken within the current window: 0xFFFF:0xFE000000 unless set_offsetaddr() has
	// changed it.
	if (!m_keys.has_unlock() || !rawwrite(UNLOCK_REGISTER, m_keys.unlock()))
		return false;
	m_bFirstAccess = false;
	return true;
}
