// The IIDC-over-USB grabbers as the module meets them: built from the device
// record, initialised through the camera-model table (a camera the table
// does not know is refused and its device given back), then put in the OEM
// mode of the module's initialise message.
#include "grabiidcusb_factory.h"

#include "grabiidcusb.h"

grabimpl *new_grabiidcusb(const tagLIBUSBINFO &info, const char *regpath, int oemmode)
{
	grabiidcusb *g = new grabiidcusb(info);
	if (!g->initialize(regpath)) {
		delete g;
		return nullptr;
	}
	g->set_oem_mode(oemmode);
	return g;
}

void uninitialize_grabiidcusb(grabimpl *grabber)
{
	static_cast<grabiidcusb *>(grabber)->uninitialize();
}

void set_slave_grabiidcusb(grabimpl *master, grabimpl *slave)
{
	static_cast<grabiidcusb *>(master)->set_slave_grabimpl(static_cast<grabiidcusb *>(slave));
}
