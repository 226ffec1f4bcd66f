// The register access interface and the factories that choose the class
// and its register window for an opened camera.
#include "ctrlreg.h"

#include <string.h>
#include <strings.h>

namespace {

enum {
	FIREBIRD_HIGHOFFSET = 0,
	FIREBIRD_OFFSET = 0xEE000000u,
	BUSTEXT_BYTES = 256,
};

} // namespace

CTRLREG::CTRLREG(HZELO hzelo, const ctrlregkeys &keys) : m_hzelo(hzelo), m_bFirstAccess(true), m_keys(keys) {}

CTRLREG::~CTRLREG() {}

bool is_firebird_bus(const char *bus)
{
	return bus != nullptr && strncasecmp(bus, "AS-FBD", 6) == 0;
}

CTRLREG *new_ctrlreg_command(HZELO hzelo, const ctrlregkeys &keys)
{
	return new CTRLREGCMD(hzelo, keys);
}

CTRLREG *new_ctrlreg_iidc132(HZELO hzelo, const ctrlregkeys &keys)
{
	return new CTRLIIDC132(hzelo, keys);
}

CTRLREG *new_ctrlreg_iidc200(HZELO hzelo, const ctrlregkeys &keys)
{
	CTRLREGIIDC2 *access = new CTRLREGIIDC2(hzelo, keys);
	char bus[BUSTEXT_BYTES] = {};
	ZELODEV_STRING param;
	memset(&param, 0, sizeof(param));
	param.size = sizeof(param);
	param.iString = ZELO_IDSTR_BUS;
	param.text = bus;
	param.textbytes = sizeof(bus);
	const ZELOERR err = zelodev_getstring(hzelo, &param);
	bus[sizeof(bus) - 1] = 0;
	// The first opening went through the default window; on a FireBird
	// board the next access opens write access through its own window.
	if (!((uint32_t)err & 0x80000000u) && is_firebird_bus(bus))
		access->set_offsetaddr(FIREBIRD_HIGHOFFSET, FIREBIRD_OFFSET);
	return access;
}

CTRLREG *new_ctrlreg_command(HZELO hzelo)
{
	return new_ctrlreg_command(hzelo, ctrlregkeys::installed());
}

CTRLREG *new_ctrlreg_iidc132(HZELO hzelo)
{
	return new_ctrlreg_iidc132(hzelo, ctrlregkeys::installed());
}

CTRLREG *new_ctrlreg_iidc200(HZELO hzelo)
{
	return new_ctrlreg_iidc200(hzelo, ctrlregkeys::installed());
}
