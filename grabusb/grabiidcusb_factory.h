// The IIDC-over-USB grabbers (device kind 1) as the module meets them: one
// factory that builds and initialises the grabber of a device record, and
// the two operations the module runs on it. A camera whose model the IIDC
// table does not know is left out like any grabber that fails to initialise
// (its device is given back).
#pragma once

struct tagLIBUSBINFO;
class grabimpl;

// The grabber, initialised and in the OEM mode, or null (the record's device
// is then closed).
grabimpl *new_grabiidcusb(const tagLIBUSBINFO &info, const char *regpath, int oemmode);
void uninitialize_grabiidcusb(grabimpl *grabber);
// Pairs two IIDC grabbers: each keeps a pointer to the other.
void set_slave_grabiidcusb(grabimpl *master, grabimpl *slave);
