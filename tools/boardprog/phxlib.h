// The Phoenix API library as boardprog reaches it: "libphxapi.so" resolved
// at the first call, so that the tool is built without the vendor's
// library. Every call answers the library's status; without the library
// each one fails with PHX_ERROR_BAD_HANDLE, so enumeration finds no board.
#pragma once

#include "phxapi.h"

namespace phxlib {

etStat Create(tHandle *handle, etPhxErrHandler errorhandler);
etStat Open(tHandle handle);
etStat Close(tHandle *handle);
etStat Destroy(tHandle *handle);
etStat ParameterGet(tHandle handle, etParam param, void *value);
etStat ParameterSet(tHandle handle, etParam param, void *value);
etStat Action(tHandle handle, etAction action, uint32_t value, void *argument);
etStat CommsReceive(tHandle handle, uint8_t *buffer, uint32_t *count, uint32_t timeout);
etStat CommsTransmit(tHandle handle, const uint8_t *buffer, uint32_t *count, uint32_t timeout);
etStat ControlRead(tHandle handle, etControlPort port, uint32_t *address, uint8_t *buffer, uint32_t *count,
		   uint32_t timeout);

} // namespace phxlib
