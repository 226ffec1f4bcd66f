// The identification strings both USB grabbers answer from their transport
// (bus, camera id, vendor, model, camera version, driver version, bus
// detail), before their grabber base answers the rest.
#pragma once

#include <stdint.h>

class LIBUSB;

// Id of the grabber identifier string answered like ZELO_IDSTR_BUS.
constexpr int32_t _GRAB_IDSTR_IDENTIFIER = 0x04000001;

// Bytes written (text and terminator, cut to `size`), or 0 when the id is
// not one of the table's or its text is empty.
int _getstring(LIBUSB *usb, int id, char *text, int size);

// bcdDevice as text: digit, point, digit, digit, and ".<letter>" when the
// lowest nibble n is not 0 (letter n of "ABCDEFGHJKLMNPR").
void bcd2version(uint16_t bcd, char *text, int size);
