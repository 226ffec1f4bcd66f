// The register path of grabiidcusb: every IIDC register access of the
// feature layer ends here. Transfers run under the register mutex (shared
// with the bulk-read thread); offsets become full addresses; block writes go
// in 8-byte pieces where the camera wants them; a failed transfer may reset
// the device, and its code is mapped to the kit's result codes. Also the
// legacy parameter pass-through.
#include "grabiidcusb.h"

#include <string.h>

#include "LIBUSB.h"
#include "syncEvent.h"
#include "syncMutex.h"

namespace {

constexpr uint32_t CSR = 0xF0F00000u;
constexpr uint32_t NODE = 0xF0000000u;
constexpr int32_t ERR_NOCONNECTION = (int32_t)0x80000F07;
// A control transfer carries at most this many bytes.
constexpr uint32_t CONTROL_MAX = 65535;

// An address with none of the top bits is an offset into the camera's
// control and status registers.
uint32_t full_address(uint64_t address)
{
	const uint32_t a = (uint32_t)address;
	return (a & 0xF0000000u) ? a : (a | CSR);
}

// The legacy parameter record of _setgetparam.
struct setgetrecord
{
	int32_t size;
	int32_t id;
	int32_t reserved;
	int32_t result;
	int32_t reserved2;
	uint32_t address;
	uint32_t value;
	int32_t reserved3;
	uint32_t *data;
};
static_assert(sizeof(setgetrecord) == 40, "the record of the pass-through is 40 bytes");

} // namespace

int grabiidcusb::map_regerror(int code)
{
	switch ((uint32_t)code) {
	case 0x80000001u:
		return (int32_t)0x80000206;
	case 0x80000002u:
		return graberr::invalidargument;
	case 0x80000003u:
		return graberr::notsupport;
	case 0x80001005u:
		return (int32_t)0x8300100A;
	case 0x8000100Cu:
		return graberr::nomemory;
	case 0x80001016u:
		return graberr::invalidparam;
	case 0x80001074u:
		return graberr::timeout;
	case 0x80001FFDu:
	case 0x80001FFEu:
		return graberr::unreach;
	default:
		return (int32_t)0x80000F0B;
	}
}

int grabiidcusb::common_regread(uint32_t address, uint32_t *data, uint32_t bytes, uint32_t transfers)
{
	if (m_var.connection.load() == _var_grabiidcusb::CONNECTION_LOST)
		return ERR_NOCONNECTION;
	if (!m_usb)
		return map_regerror(LIBUSBERR_NODEVICE);
	m_regmutex->lock();
	int r = 0;
	for (uint32_t i = 0; i < transfers && r == 0; i++)
		r = m_usb->regread(address, data + (size_t)i * (bytes / 4), bytes);
	if (r == 0 && (m_var.flags & _var_grabiidcusb::FLAG_TRIGGERREAD))
		m_var.triggerreadpending = 0;
	// The failed transfer is not repeated: the reset only brings the
	// camera back for the next access, and this one answers its failure
	// (what the caller would read was never read).
	if (r != 0 && m_oemmode != 3 && m_var.recovery)
		m_usb->reset_device(1);
	m_regmutex->unlock();
	return r == 0 ? 1 : map_regerror(r);
}

int grabiidcusb::common_regwrite(uint32_t address, const uint32_t *data, uint32_t bytes, uint32_t transfers)
{
	if (m_var.connection.load() == _var_grabiidcusb::CONNECTION_LOST)
		return ERR_NOCONNECTION;
	if (!m_usb)
		return map_regerror(LIBUSBERR_NODEVICE);
	m_regmutex->lock();
	int r = 0;
	for (uint32_t i = 0; i < transfers && r == 0; i++)
		r = m_usb->regwrite(address, data + (size_t)i * (bytes / 4), bytes);
	if (r == 0 && (m_var.flags & _var_grabiidcusb::FLAG_TRIGGERREAD))
		m_var.triggerreadpending = 1;
	if (r != 0 && m_oemmode != 3 && m_var.recovery)
		m_usb->reset_device(1);
	m_regmutex->unlock();
	return r == 0 ? 1 : map_regerror(r);
}

int grabiidcusb::iidc_regread(uint64_t address, uint32_t &value)
{
	uint32_t v = 0;
	const int r = common_regread(full_address(address), &v, 4, 1);
	if (r >= 0)
		value = v;
	return r;
}

int grabiidcusb::iidc_regwrite(uint64_t address, uint32_t value)
{
	return common_regwrite(full_address(address), &value, 4, 1);
}

int grabiidcusb::iidc_regpreset(uint64_t address, uint32_t value)
{
	m_var.presetaddress = address;
	m_var.presetvalue = value;
	return 1;
}

int grabiidcusb::iidc_regreadblock(uint64_t offset, uint32_t *data, uint32_t bytes)
{
	if (!data || bytes == 0 || bytes > CONTROL_MAX)
		return graberr::invalidparam;
	return common_regread((uint32_t)offset | CSR, data, bytes, 1);
}

int grabiidcusb::iidc_regwriteblock(uint64_t offset, const uint32_t *data, uint32_t bytes)
{
	if (!data || bytes == 0 || bytes > CONTROL_MAX)
		return graberr::invalidparam;
	const uint32_t address = (uint32_t)offset | CSR;
	int r;
	if (m_var.flags & _var_grabiidcusb::FLAG_SPLITWRITE) {
		// Pieces of 8 bytes to the one address; a block shorter than a
		// piece goes whole (nothing is read beyond it).
		if (bytes < 8)
			r = common_regwrite(address, data, bytes, 1);
		else
			r = common_regwrite(address, data, 8, bytes / 8);
	} else {
		r = common_regwrite(address, data, bytes, 1);
	}
	return r < 0 ? graberr::failwritecamera : r;
}

int grabiidcusb::iidc_regreadtext(uint64_t, char *, uint32_t)
{
	return graberr::notimplement;
}

int grabiidcusb::iidc_noderead(uint64_t offset, uint32_t &value)
{
	uint32_t v = 0;
	const int r = common_regread((uint32_t)offset | NODE, &v, 4, 1);
	if (r >= 0)
		value = v;
	return r;
}

int grabiidcusb::iidc_nodewrite(uint64_t offset, uint32_t value)
{
	return common_regwrite((uint32_t)offset | NODE, &value, 4, 1);
}

int grabiidcusb::_setgetparam(void *param, int bytes, int kind)
{
	if (!param || bytes < (int)sizeof(setgetrecord))
		return graberr::invalidparam;
	setgetrecord rec;
	memcpy(&rec, param, sizeof rec);
	if (rec.size < (int)sizeof(setgetrecord))
		return graberr::invalidparam;
	// A block count whose bytes cannot travel in one control transfer is
	// refused before anything is multiplied.
	const bool block = rec.data && rec.value != 1;
	if (block && (rec.value == 0 || rec.value > CONTROL_MAX / 4))
		return graberr::invalidparam;
	if ((uint32_t)rec.id == 0x40108161u && kind == 1) {
		if (block)
			return iidc_regwriteblock(rec.address, rec.data, rec.value * 4) < 0 ? graberr::invalidparam : 1;
		const uint32_t value = rec.data ? rec.data[0] : rec.value;
		if (iidc_regwrite(rec.address, value) < 0)
			return graberr::invalidparam;
		if ((m_var.flags & _var_grabiidcusb::FLAG_SLIDESCANNER) && full_address(rec.address) == 0xF0F10180u &&
		    (value & 0x80000000u) && m_startevent)
			m_startevent->setevent();
		return 1;
	}
	if ((uint32_t)rec.id == 0x801081A2u && kind == 2) {
		int r;
		if (block) {
			r = iidc_regreadblock(rec.address, rec.data, rec.value * 4);
		} else {
			uint32_t v = 0;
			r = iidc_regread(rec.address, v);
			if (r >= 0) {
				if (rec.data)
					rec.data[0] = v;
				else
					rec.value = v;
			}
		}
		if (r < 0)
			return graberr::invalidparam;
		rec.result = 1;
		memcpy(param, &rec, sizeof rec);
		return 1;
	}
	return graberr::invalidparam;
}
