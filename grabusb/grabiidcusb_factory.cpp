// Kind-1 grabbers are not built yet: the device is closed as the grabber's
// deletion would close it.
#include "grabiidcusb_factory.h"

#include "LIBUSB.h"

grabimpl *new_grabiidcusb(const tagLIBUSBINFO &info, const char *, int)
{
	LIBUSB *usb = LIBUSB::new_instance(info);
	usb->close(0);
	delete usb;
	return nullptr;
}

void uninitialize_grabiidcusb(grabimpl *)
{
}

void set_slave_grabiidcusb(grabimpl *, grabimpl *)
{
}
