// The module's only path to the hardware: the supported cameras found on the
// USB buses through libusb 0.1, opened and claimed, and one LIBUSB object
// per camera with what the grabbers need (register transfers, command and
// acknowledge packets, bulk reads, resets with re-detection, descriptors and
// strings), each transfer traced into the module's USB log on request.
#pragma once

#include <stdint.h>

#include <mutex>
#include <shared_mutex>

struct usb_dev_handle;
struct usb_device;

// One camera found by the enumeration, handed by value to its grabber.
struct tagLIBUSBINFO
{
	usb_dev_handle *handle;
	char model[256];
	char serial[256];
	int32_t method;		// 1, 2 or 3 (2: FX3 devices)
	int32_t kind;		// 1 IIDC over vendor requests, 2 USB3 Vision
	int32_t timeout;	// default of every transfer, milliseconds
	int32_t endpoints;	// number found
	uint8_t endpoint[6];	// per interface (up to three): IN, then OUT
};

// One row of the supported-device table; the table ends with product id 0.
struct LIBUSB_CAMERA
{
	int32_t vendor;
	int32_t product;
	int32_t method;
	int32_t kind;
	int32_t timeout;
};
extern const LIBUSB_CAMERA camera[];

// Endpoints reset_interface resets (kind 2 devices).
enum _resetendpoint {
	RESETENDPOINT_CONTROL = 1,	// control IN and OUT
	RESETENDPOINT_EVENT = 2,
	RESETENDPOINT_STREAM = 4,
};

// Result codes of the transport (0 is success).
enum : int32_t {
	LIBUSBERR_NODEVICE = (int32_t)0x80000001,
	LIBUSBERR_STRINGID = (int32_t)0x80000002,
	LIBUSBERR_NOTOFFERED = (int32_t)0x80000003,
	LIBUSBERR_TIMEOUT = (int32_t)0x80001074,
	LIBUSBERR_NODESCRIPTOR = (int32_t)0x80001FFD,
	LIBUSBERR_OTHER = (int32_t)0x80001FFF,
};

// Most devices an enumeration takes: the module holds 24 grabbers.
constexpr int LIBUSB_MAXDEVICES = 24;

class LIBUSB
{
public:
	explicit LIBUSB(const tagLIBUSBINFO &info);
	virtual ~LIBUSB();

	LIBUSB(const LIBUSB &) = delete;
	LIBUSB &operator=(const LIBUSB &) = delete;

	virtual int getdescriptor(uint8_t type);
	virtual int getbusdetail(char *text, uint32_t size);
	virtual int getstring(int id, char *text, uint32_t size);
	virtual int getstring(int id, int &value);
	virtual int regwrite(uint32_t address, const uint32_t *data, uint32_t bytes);
	virtual int regread(uint32_t address, uint32_t *data, uint32_t bytes);
	virtual int close(int);
	virtual int send_cmd(char *buffer, uint32_t bytes, int timeout);
	// `received`, when given, takes the bytes that arrived.
	virtual int receive_ack(char *buffer, uint32_t bytes, int timeout, uint32_t *received = nullptr);
	virtual int bulk_read(char *buffer, uint32_t bytes, uint32_t &received, int timeout);
	virtual int reset_device(int flag);
	virtual int reset_interface(int mask);
	virtual int clear_interface();
	virtual int cancel_async();

	static LIBUSB *new_instance(const tagLIBUSBINFO &info);
	// Enumerates and answers the sorted list (valid until the next call).
	static int gethandles(tagLIBUSBINFO *&list, int &count);
	static int getsupportcamera(struct usb_device *device, tagLIBUSBINFO *record);
	static void getendpoint(struct usb_device *device, tagLIBUSBINFO *record);
	// Claims the interfaces after the first that have endpoints: 1 when
	// every claim held.
	static int claim_streaming(usb_dev_handle *handle, struct usb_device *device);
	static void _getstring(usb_dev_handle *handle, tagLIBUSBINFO *record);
	static void _purge_bulkread(usb_dev_handle *handle, const tagLIBUSBINFO *record);
	static int terminate();
	// Upper bound of one bulk read request; not above 0: no bound.
	static int g_max_bulksize;

	// The libusb result mapped to the transport's codes.
	static int map_error(int result);
	// The code of a transfer that had to move `bytes`: a libusb failure
	// mapped, a short transfer LIBUSBERR_OTHER, else 0.
	static int transfer_result(int result, uint32_t bytes);

	usb_dev_handle *get_handle() const { return m_handle; }
	int get_kind() const { return m_kind; }
	int get_timeout() const { return m_timeout; }

private:
	// The enumeration into `list` (at most `max` records), under the
	// enumeration lock; the number of records, or -1 when there is no bus.
	static int enumerate(tagLIBUSBINFO *list, int max);
	int transfer_timeout(int timeout) const { return timeout < 0 ? m_timeout : timeout; }
	// The device descriptor, read on first use.
	bool device_descriptor(uint8_t *d);
	int resetep(uint8_t ep);

	usb_dev_handle *m_handle;
	int32_t m_timeout;
	int32_t m_kind;
	uint8_t m_devdesc[18];
	int m_havedevdesc;
	uint8_t m_configdesc[9];
	int m_haveconfigdesc;
	uint8_t m_endpoints;
	uint8_t m_controlin, m_controlout, m_eventin, m_streamin;
	char m_model[256];
	char m_serial[256];
	char m_busdetail[256];
	// Transfers share the handle; a re-detection replaces it alone.
	mutable std::shared_mutex m_handlelock;
	std::mutex m_desclock;
};

// Orders the enumeration list (see LIBUSB_enum.cpp).
void usbdev_sort(int count, tagLIBUSBINFO *list);
