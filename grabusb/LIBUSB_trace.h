// The USB trace lines of the transport, written into the module's USB log
// when the log mask asks for them (see grabusb_globals.h for the bits).
#pragma once

#include <stdint.h>

struct usb_dev_handle;

namespace usbtrace {

// Mask bits.
enum : int {
	WRITES = 0x10,		// control writes and bulk reads
	READS = 0x100,		// control reads
	COMMANDS = 0x110,	// commands and acknowledges (either bit)
	DECIMALDUMP = 0x1000,
	HEXDUMP = 0x2000,
};

// True when lines of these mask bits are written (errors: any positive mask).
bool on(int bits);
bool errors();

void control(bool write, uint32_t address, const uint32_t *data, uint32_t bytes, usb_dev_handle *h, int result,
	     int ms);
void command(const char *packet, uint32_t bytes, usb_dev_handle *h, int result, int ms);
// `received` bytes of `buffer` (of `size` bytes) arrived, or the read failed
// with `result`.
void acknowledge(const char *buffer, uint32_t size, uint32_t received, usb_dev_handle *h, int result, int ms);
void bulkstart(uint32_t size, usb_dev_handle *h);
void bulkread(const void *object, const char *buffer, uint32_t size, int result, usb_dev_handle *h, int ms);
void resetendpoint(uint8_t ep, bool after);
void reset(int step);	// 0 before, 1 after, 2 re-detected
void opened(const char *model, const char *serial, usb_dev_handle *h, const char *busdetail);

} // namespace usbtrace
