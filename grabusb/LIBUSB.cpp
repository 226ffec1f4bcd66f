// One camera's transfers: vendor register transfers, command and acknowledge
// packets on the control endpoints, bulk reads of image data, endpoint and
// device resets, descriptors and strings. Every libusb failure comes back as
// one of the transport's codes. The device handle is shared by the threads
// that transfer and replaced only by a re-detection, which waits for the
// transfers under way.
#include "LIBUSB.h"

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <usb.h>

#include <mutex>

#include "LIBUSB_trace.h"
#include "qMisc.h"

// The most bytes one bulk_read asks for, here 10,616,832. Zero or a negative value lifts this
// limit and leaves only INT_MAX.
int LIBUSB::g_max_bulksize = 0xA20000;

namespace {

int elapsed(uint64_t start)
{
	return (int)(qMisc::tickcount64() - start);
}

// Cuts the text to fit and always ends it: "abcdef" into 4 bytes gives "abc". The size of 0 must
// be turned away first, because size - 1 would wrap.
void copy_text(char *dst, uint32_t size, const char *src)
{
	if (!dst || size == 0)
		return;
	size_t n = strlen(src);
	if (n > size - 1)
		n = size - 1;
	memcpy(dst, src, n);
	dst[n] = 0;
}

} // namespace

int LIBUSB::map_error(int result)
{
	// The library's own text of the failure is fetched as libusb expects
	// (it is not kept).
	usb_strerror();
	switch (result) {
	case -116:
	case -ETIMEDOUT:
		// Debian's libusb 0.1 reports an expired transfer as -110: the
		// same time-out the grabbers retry on.
		return LIBUSBERR_TIMEOUT;
	// On Linux these are EINVAL (22), ENOMEM (12) and EIO (5). The -ENODEV that the transfers use
	// for a closed handle has no case and becomes LIBUSBERR_OTHER.
	case -22:
		return (int32_t)0x80001016;
	case -12:
		return (int32_t)0x8000100C;
	case -5:
		return (int32_t)0x80001005;
	default:
		return LIBUSBERR_OTHER;
	}
}

// For transfers whose length is fixed: 4 bytes asked and 2 moved is a failure. receive_ack and
// bulk_read accept short reads and so call map_error themselves.
int LIBUSB::transfer_result(int result, uint32_t bytes)
{
	if (result < 0)
		return map_error(result);
	// A transfer that moved fewer bytes than asked did not happen as asked:
	// a read would hand out bytes the camera never sent.
	if ((uint32_t)result != bytes)
		return LIBUSBERR_OTHER;
	return 0;
}

// Takes over the open handle in info; from here on close or the destructor gives it back.
LIBUSB::LIBUSB(const tagLIBUSBINFO &info)
	: m_handle(info.handle), m_timeout(info.timeout), m_kind(info.kind),
	  m_havedevdesc(0), m_haveconfigdesc(0), m_endpoints(0), m_controlin(0), m_controlout(0), m_eventin(0),
	  m_streamin(0)
{
	memset(m_devdesc, 0, sizeof m_devdesc);
	memset(m_configdesc, 0, sizeof m_configdesc);
	copy_text(m_model, sizeof m_model, info.model);
	copy_text(m_serial, sizeof m_serial, info.serial);
	m_busdetail[0] = 0;
	// The stream endpoint is entry 4 for kind 2 and entry 0 for the others, whose control and
	// event endpoints stay 0.
	if (m_kind == 2) {
		m_endpoints = 4;
		m_controlin = info.endpoint[0];
		m_controlout = info.endpoint[1];
		m_eventin = info.endpoint[2];
		m_streamin = info.endpoint[4];
	} else {
		m_endpoints = 2;
		m_streamin = info.endpoint[0];
	}
	getbusdetail(m_busdetail, sizeof m_busdetail);
	usbtrace::opened(m_model, m_serial, m_handle, m_busdetail);
}

LIBUSB::~LIBUSB()
{
	// A transport deleted without close still gives its file back.
	if (m_handle)
		usb_close(m_handle);
}

LIBUSB *LIBUSB::new_instance(const tagLIBUSBINFO &info)
{
	return new LIBUSB(info);
}

int LIBUSB::terminate()
{
	return 0;
}

// Locks m_desclock before m_handlelock and keeps both during the transfer. A caller must not hold
// m_desclock, as std::mutex cannot be locked twice by one thread.
int LIBUSB::getdescriptor(uint8_t type)
{
	std::lock_guard<std::mutex> d(m_desclock);
	std::shared_lock<std::shared_mutex> g(m_handlelock);
	if (!m_handle)
		return 0;
	if (type == 1) {
		// Read into a local first, so that a short or failed read leaves the stored descriptor as
		// it was.
		uint8_t d[18];
		if (usb_get_descriptor(m_handle, 1, 0, d, sizeof d) < (int)sizeof d)
			return 0;
		// The product string is always string descriptor 2.
		d[15] = 2;
		memcpy(m_devdesc, d, sizeof d);
		m_havedevdesc = 1;
		return 1;
	}
	if (type == 2) {
		// Nine bytes are the fixed head of a configuration descriptor; the interface and endpoint
		// descriptors behind it are not fetched.
		uint8_t d[9];
		if (usb_get_descriptor(m_handle, 2, 0, d, sizeof d) < (int)sizeof d)
			return 0;
		memcpy(m_configdesc, d, sizeof d);
		m_haveconfigdesc = 1;
		return 1;
	}
	return 0;
}

int LIBUSB::getbusdetail(char *text, uint32_t size)
{
	// The host controller has no description on this platform.
	if (text && size)
		text[0] = 0;
	return 0;
}

// d must have room for 18 bytes. After the first successful read the answer comes from the stored
// copy, even when the transport is closed.
bool LIBUSB::device_descriptor(uint8_t *d)
{
	{
		// The inner block gives the lock back before getdescriptor takes it again; holding on to
		// it would deadlock.
		std::lock_guard<std::mutex> g(m_desclock);
		if (m_havedevdesc) {
			memcpy(d, m_devdesc, sizeof m_devdesc);
			return true;
		}
	}
	if (!getdescriptor(1))
		return false;
	std::lock_guard<std::mutex> g(m_desclock);
	memcpy(d, m_devdesc, sizeof m_devdesc);
	return true;
}

int LIBUSB::getstring(int id, char *text, uint32_t size)
{
	// Cleared first, so that every failure below leaves the caller an empty string.
	if (text && size)
		text[0] = 0;
	uint8_t desc[18];
	if (!device_descriptor(desc))
		return LIBUSBERR_NODESCRIPTOR;
	// With a detail of "a#b", id 8 gives "a" and id 9 gives "b". A missing second token is no
	// error: the text stays empty and the result is 0.
	if (id == 8 || id == 9) {
		// '#'-separated tokens of the bus detail.
		const char *p = m_busdetail;
		if (id == 9) {
			p = strchr(p, '#');
			if (!p)
				return 0;
			p++;
		}
		char token[256];
		size_t n = strcspn(p, "#");
		if (n >= sizeof token)
			n = sizeof token - 1;
		memcpy(token, p, n);
		token[n] = 0;
		copy_text(text, size, token);
		return 0;
	}
	int index;
	// Bytes 14, 15 and 16 of a USB device descriptor hold the string indexes of manufacturer,
	// product and serial number.
	switch (id) {
	case 5:
		index = desc[14];
		break;
	case 6:
		index = desc[15];
		break;
	case 7:
		index = desc[16];
		break;
	default:
		return LIBUSBERR_STRINGID;
	}
	char buffer[256];
	int r;
	{
		std::shared_lock<std::shared_mutex> g(m_handlelock);
		if (!m_handle)
			return LIBUSBERR_NODEVICE;
		r = usb_get_string_simple(m_handle, index, buffer, sizeof buffer);
	}
	if (r < 0)
		return map_error(r);
	// r is the length of the string. The clamp keeps the end mark inside the buffer: a length of
	// 256 would put it at 255.
	buffer[r < (int)sizeof buffer ? r : (int)sizeof buffer - 1] = 0;
	copy_text(text, size, buffer);
	return 0;
}

int LIBUSB::getstring(int id, int &value)
{
	value = 0;
	uint8_t desc[18];
	if (!device_descriptor(desc))
		return LIBUSBERR_NODESCRIPTOR;
	int at;
	// Offsets of the 16-bit fields in a USB device descriptor: USB version, vendor, product and
	// device release.
	switch (id) {
	case 1:
		at = 2;
		break;
	case 2:
		at = 8;
		break;
	case 3:
		at = 10;
		break;
	case 4:
		at = 12;
		break;
	default:
		return LIBUSBERR_NOTOFFERED;
	}
	// The fields are little-endian: the bytes 0x34 0x12 give 0x1234.
	value = desc[at] | desc[at + 1] << 8;
	return 0;
}

int LIBUSB::regwrite(uint32_t address, const uint32_t *data, uint32_t bytes)
{
	const uint64_t start = qMisc::tickcount64();
	int r;
	usb_dev_handle *h;
	{
		// Shared, so that several threads can transfer at once, while close, which locks
		// exclusively, cannot take the handle away in the middle of a transfer.
		std::shared_lock<std::shared_mutex> g(m_handlelock);
		h = m_handle;
		// The 32-bit address is split over the two 16-bit fields of the request: 0x12345678 goes
		// out as value 0x5678 and index 0x1234.
		r = h ? usb_control_msg(h, 0x40, 0x7F, (int)(address & 0xFFFF), (int)(address >> 16),
					(char *)const_cast<uint32_t *>(data), (int)bytes, m_timeout)
		      : -ENODEV;
	}
	usbtrace::control(true, address, data, bytes, h, r, elapsed(start));
	return transfer_result(r, bytes);
}

int LIBUSB::regread(uint32_t address, uint32_t *data, uint32_t bytes)
{
	const uint64_t start = qMisc::tickcount64();
	int r;
	usb_dev_handle *h;
	{
		std::shared_lock<std::shared_mutex> g(m_handlelock);
		h = m_handle;
		// The same request as in regwrite with the direction bit set (0xC0 for 0x40). After a
		// short read data may be partly filled, so it counts only when the result is 0.
		r = h ? usb_control_msg(h, 0xC0, 0x7F, (int)(address & 0xFFFF), (int)(address >> 16), (char *)data,
					(int)bytes, m_timeout)
		      : -ENODEV;
	}
	usbtrace::control(false, address, data, bytes, h, r, elapsed(start));
	return transfer_result(r, bytes);
}

int LIBUSB::close(int)
{
	// Waits for the transfers that hold the lock shared, so a close can take as long as their
	// time-outs. A second close finds no handle and returns 0.
	std::unique_lock<std::shared_mutex> g(m_handlelock);
	if (!m_handle)
		return 0;
	// The interfaces are released before the reset, because after usb_reset the handle is good
	// only for closing.
	if (m_kind == 2) {
		usb_release_interface(m_handle, 2);
		usb_release_interface(m_handle, 1);
	}
	usb_release_interface(m_handle, 0);
	usb_reset(m_handle);
	// The file goes back too: a closed transport keeps nothing open.
	usb_close(m_handle);
	m_handle = nullptr;
	return 0;
}

int LIBUSB::send_cmd(char *buffer, uint32_t bytes, int timeout)
{
	const uint64_t start = qMisc::tickcount64();
	int r;
	usb_dev_handle *h;
	{
		std::shared_lock<std::shared_mutex> g(m_handlelock);
		h = m_handle;
		r = h ? usb_bulk_write(h, m_controlout, buffer, (int)bytes, transfer_timeout(timeout)) : -ENODEV;
	}
	usbtrace::command(buffer, bytes, h, r, elapsed(start));
	// A command that went out only in part counts as failed.
	return transfer_result(r, bytes);
}

int LIBUSB::receive_ack(char *buffer, uint32_t bytes, int timeout, uint32_t *received)
{
	if (received)
		*received = 0;
	const uint64_t start = qMisc::tickcount64();
	int r;
	usb_dev_handle *h;
	{
		std::shared_lock<std::shared_mutex> g(m_handlelock);
		h = m_handle;
		r = h ? usb_bulk_read(h, m_controlin, buffer, (int)bytes, transfer_timeout(timeout)) : -ENODEV;
	}
	usbtrace::acknowledge(buffer, bytes, r < 0 ? 0 : (uint32_t)r, h, r, elapsed(start));
	if (r < 0)
		return map_error(r);
	// An acknowledge may be shorter than the buffer, so a short read succeeds and the caller must
	// go by this count; on failure it stays 0.
	if (received)
		*received = (uint32_t)r;
	return 0;
}

int LIBUSB::bulk_read(char *buffer, uint32_t bytes, uint32_t &received, int timeout)
{
	// One call reads no more than the limit: of 16,000,000 bytes asked, 10,616,832 are requested.
	// The caller goes by received and calls again for the rest.
	uint32_t size = bytes;
	if (g_max_bulksize > 0 && (uint32_t)g_max_bulksize < size)
		size = (uint32_t)g_max_bulksize;
	// libusb takes the size as an int, and a larger value would turn negative in the cast.
	if (size > INT_MAX)
		size = INT_MAX;
	received = 0;
	const uint64_t start = qMisc::tickcount64();
	int r;
	usb_dev_handle *h;
	{
		std::shared_lock<std::shared_mutex> g(m_handlelock);
		h = m_handle;
		usbtrace::bulkstart(size, h);
		r = h ? usb_bulk_read(h, m_streamin, buffer, (int)size, transfer_timeout(timeout)) : -ENODEV;
	}
	usbtrace::bulkread(this, buffer, size, r, h, elapsed(start));
	if (r < 0)
		return map_error(r);
	received = (uint32_t)r;
	return 0;
}

int LIBUSB::resetep(uint8_t ep)
{
	usbtrace::resetendpoint(ep, false);
	int r;
	{
		std::shared_lock<std::shared_mutex> g(m_handlelock);
		r = m_handle ? usb_resetep(m_handle, ep) : -ENODEV;
	}
	if (r < 0)
		return map_error(r);
	// Traced a second time only on success, so a first entry without its partner marks a failed
	// reset.
	usbtrace::resetendpoint(ep, true);
	return 0;
}

int LIBUSB::reset_interface(int mask)
{
	// Other kinds use only the stream endpoint, so the mask does not matter to them. For kind 2 a
	// mask without a known bit resets nothing and returns 0.
	if (m_kind != 2)
		return resetep(m_streamin);
	int r = 0;
	if (mask & RESETENDPOINT_CONTROL) {
		r = resetep(m_controlin);
		r = resetep(m_controlout);
	}
	if (mask & RESETENDPOINT_EVENT)
		r = resetep(m_eventin);
	if (mask & RESETENDPOINT_STREAM)
		r = resetep(m_streamin);
	return r;
}

int LIBUSB::clear_interface()
{
	int r;
	{
		std::shared_lock<std::shared_mutex> g(m_handlelock);
		// Clears a halt on the stream endpoint alone, through usb_clear_halt, where
		// reset_interface goes through usb_resetep.
		r = m_handle ? usb_clear_halt(m_handle, m_streamin) : -ENODEV;
	}
	return r < 0 ? map_error(r) : 0;
}

int LIBUSB::cancel_async()
{
	// The reads here block until they end or time out, so there is no pending transfer to cancel.
	return LIBUSBERR_NOTOFFERED;
}
