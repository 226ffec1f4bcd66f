// Finding the cameras: the enumeration that opens and claims every supported
// device (at most 24), the order of the list, and the re-detection of one
// camera after a device reset. libusb 0.1 keeps one list of buses and devices
// for the whole process, so enumerations never overlap; a handle that is not
// kept is closed.
#include "LIBUSB.h"

#include <dlfcn.h>
#include <string.h>
#include <usb.h>

#include <mutex>
#include <vector>

#include "LIBUSB_trace.h"
#include "qMisc.h"

namespace {

std::mutex g_enumlock;
tagLIBUSBINFO g_myUSBDevInfo[LIBUSB_MAXDEVICES];

// Bytes the purge reads when the device had stale data: more than any frame
// such a camera sends.
constexpr int PURGE_BYTES = 36000032;

bool is_kmodel(const char *m)
{
	return m[0] == 'K' && m[1] >= '0' && m[1] <= '9';
}

// The product number after "K": its first significant digit and the digit
// count (0 when the digits run to the end of the text).
int product_digits(const char *m, const char *&first)
{
	const char *p = m + 1;
	while (*p == '0')
		p++;
	first = p;
	int n = 0;
	while (p[n] >= '0' && p[n] <= '9')
		n++;
	return p[n] == 0 ? 0 : n;
}

// > 0 when a sorts after b.
int compare(const tagLIBUSBINFO &a, const tagLIBUSBINFO &b)
{
	if (is_kmodel(a.model) && is_kmodel(b.model)) {
		const char *da, *db;
		const int na = product_digits(a.model, da), nb = product_digits(b.model, db);
		if (na != nb)
			return na < nb ? -1 : 1;
		const int c = strncmp(da, db, (size_t)na);
		if (c != 0)
			return c;
	}
	const int c = strcmp(a.model, b.model);
	if (c != 0)
		return c;
	return strcmp(a.serial, b.serial);
}

void close_all(tagLIBUSBINFO *list, int count, usb_dev_handle *keep)
{
	for (int i = 0; i < count; i++) {
		if (list[i].handle && list[i].handle != keep)
			usb_close(list[i].handle);
		list[i].handle = nullptr;
	}
}

} // namespace

void usbdev_sort(int count, tagLIBUSBINFO *list)
{
	// A stable exchange sort: only neighbours out of order are swapped.
	for (int pass = 0; pass < count; pass++) {
		bool swapped = false;
		for (int i = 0; i + 1 < count - pass; i++) {
			if (compare(list[i], list[i + 1]) > 0) {
				tagLIBUSBINFO t = list[i];
				list[i] = list[i + 1];
				list[i + 1] = t;
				swapped = true;
			}
		}
		if (!swapped)
			break;
	}
}

int LIBUSB::getsupportcamera(struct usb_device *device, tagLIBUSBINFO *record)
{
	for (const LIBUSB_CAMERA *row = camera; row->product != 0; row++) {
		if (row->vendor == device->descriptor.idVendor && row->product == device->descriptor.idProduct) {
			record->method = row->method;
			record->kind = row->kind;
			record->timeout = row->timeout;
			return 1;
		}
	}
	return 0;
}

void LIBUSB::getendpoint(struct usb_device *device, tagLIBUSBINFO *record)
{
	const struct usb_config_descriptor *config = device->config;
	if (!config)
		return;
	for (int i = 0; i < config->bNumInterfaces && i < 3; i++) {
		const struct usb_interface &intf = config->interface[i];
		for (int a = 0; a < intf.num_altsetting; a++) {
			const struct usb_interface_descriptor &alt = intf.altsetting[a];
			if (alt.bNumEndpoints == 0 || !alt.endpoint)
				continue;
			for (int e = 0; e < 2 && e < alt.bNumEndpoints; e++) {
				const uint8_t address = alt.endpoint[e].bEndpointAddress;
				record->endpoint[i * 2 + ((address & 0x80) ? 0 : 1)] = address;
			}
			record->endpoints += alt.bNumEndpoints == 1 ? 1 : 2;
		}
	}
}

int LIBUSB::claim_streaming(usb_dev_handle *handle, struct usb_device *device)
{
	const struct usb_config_descriptor *config = device->config;
	for (int i = 1; i < config->bNumInterfaces && i < 3; i++) {
		const struct usb_interface &intf = config->interface[i];
		if (intf.num_altsetting < 1 || intf.altsetting[0].bNumEndpoints == 0)
			continue;
		if (usb_claim_interface(handle, intf.altsetting[0].bInterfaceNumber) < 0)
			return 0;
	}
	return 1;
}

void LIBUSB::_getstring(usb_dev_handle *handle, tagLIBUSBINFO *record)
{
	uint8_t d[18];
	char text[256];
	if (usb_get_descriptor(handle, 1, 0, d, sizeof d) >= (int)sizeof d &&
	    usb_get_string_simple(handle, 2, text, sizeof text) >= 0) {
		text[sizeof text - 1] = 0;
		memcpy(record->model, text, sizeof record->model);
	}
	if (usb_get_descriptor(handle, 1, 0, d, sizeof d) >= (int)sizeof d && d[16] != 0 &&
	    usb_get_string_simple(handle, d[16], text, sizeof text) >= 0) {
		text[sizeof text - 1] = 0;
		memcpy(record->serial, text, sizeof record->serial);
	}
}

void LIBUSB::_purge_bulkread(usb_dev_handle *handle, const tagLIBUSBINFO *record)
{
	// Data left in the camera from an earlier run: read it all away, then
	// stop the camera's transfer (register 0x634).
	char probe[1024];
	if (usb_bulk_read(handle, record->endpoint[0], probe, sizeof probe, 10) < 0)
		return;
	std::vector<char> rest(PURGE_BYTES);
	usb_bulk_read(handle, record->endpoint[0], rest.data(), PURGE_BYTES, record->timeout);
	uint32_t zero = 0;
	usb_control_msg(handle, 0x40, 0x7F, 0x0634, 0xF0F0, (char *)&zero, 4, record->timeout);
}

// libusb 0.1 keeps its bus and device lists for the life of the process and
// has no call that frees them: the library stays loaded once used, so that
// unloading this module neither leaks the lists nor makes libusb choose its
// device folder again.
static void keep_libusb_loaded()
{
	static std::once_flag once;
	std::call_once(once, [] {
		Dl_info info;
		if (dladdr(reinterpret_cast<void *>(&usb_init), &info) != 0 && info.dli_fname)
			dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
	});
}

int LIBUSB::enumerate(tagLIBUSBINFO *list, int max)
{
	keep_libusb_loaded();
	usb_init();
	usb_find_busses();
	usb_find_devices();
	memset(list, 0, sizeof(tagLIBUSBINFO) * (size_t)max);
	struct usb_bus *busses = usb_get_busses();
	if (!busses)
		return -1;
	int n = 0;
	for (struct usb_bus *bus = busses; bus && n < max; bus = bus->next) {
		for (struct usb_device *dev = bus->devices; dev && n < max; dev = dev->next) {
			tagLIBUSBINFO record;
			memset(&record, 0, sizeof record);
			if (!getsupportcamera(dev, &record) || !dev->config || dev->config->bNumInterfaces < 1 ||
			    dev->config->interface[0].num_altsetting < 1)
				continue;
			usb_dev_handle *h = usb_open(dev);
			if (!h)
				continue;
			if (usb_set_configuration(h, dev->config[0].bConfigurationValue) < 0 ||
			    usb_claim_interface(h, dev->config[0].interface[0].altsetting[0].bInterfaceNumber) < 0) {
				usb_close(h);
				continue;
			}
			getendpoint(dev, &record);
			// A USB3 Vision camera's event and stream endpoints belong
			// to interfaces of their own: those are claimed too.
			if (record.kind == 2 && !claim_streaming(h, dev)) {
				usb_close(h);
				continue;
			}
			if (record.method == 1 && record.kind == 1)
				_purge_bulkread(h, &record);
			_getstring(h, &record);
			record.handle = h;
			list[n++] = record;
		}
	}
	if (n > 1)
		usbdev_sort(n, list);
	return n;
}

int LIBUSB::gethandles(tagLIBUSBINFO *&list, int &count)
{
	std::lock_guard<std::mutex> g(g_enumlock);
	tagLIBUSBINFO found[LIBUSB_MAXDEVICES];
	const int n = enumerate(found, LIBUSB_MAXDEVICES);
	count = 0;
	list = g_myUSBDevInfo;
	if (n <= 0)
		return LIBUSBERR_NODEVICE;
	memcpy(g_myUSBDevInfo, found, sizeof found);
	count = n;
	return 0;
}

int LIBUSB::reset_device(int flag)
{
	if (flag) {
		usbtrace::reset(0);
		{
			std::shared_lock<std::shared_mutex> g(m_handlelock);
			if (m_handle)
				usb_reset(m_handle);
		}
		usbtrace::reset(1);
	}
	const uint64_t start = qMisc::tickcount64();
	for (;;) {
		if (qMisc::tickcount64() - start > 999)
			return LIBUSBERR_NODEVICE;
		qMisc::sleep(100);
		// Found again with the same model and serial: this object takes
		// the new handle; every other handle of the search is closed, the
		// old one once no transfer uses it. The module's list stays as it
		// was (its records may still be handed out).
		tagLIBUSBINFO found[LIBUSB_MAXDEVICES];
		usb_dev_handle *taken = nullptr;
		{
			std::lock_guard<std::mutex> g(g_enumlock);
			const int n = enumerate(found, LIBUSB_MAXDEVICES);
			for (int i = 0; i < n && !taken; i++) {
				if (strcmp(found[i].model, m_model) == 0 && strcmp(found[i].serial, m_serial) == 0)
					taken = found[i].handle;
			}
			close_all(found, n > 0 ? n : 0, taken);
		}
		if (!taken)
			continue;
		usb_dev_handle *old;
		{
			std::unique_lock<std::shared_mutex> g(m_handlelock);
			old = m_handle;
			m_handle = taken;
		}
		if (old)
			usb_close(old);
		usbtrace::reset(2);
		return 0;
	}
}
