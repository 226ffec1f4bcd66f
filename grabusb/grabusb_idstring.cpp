// The shared identification-string table of the USB grabbers.
#include "grabusb_idstring.h"

#include <stdio.h>
#include <string.h>

#include "LIBUSB.h"
#include "grabusb_globals.h"

namespace {

// Answers identification-string requests from three sources: fixed text, the stored driver version
// and queries to the transport. _getstring builds the text for an id in a local buffer, with
// bcd2version formatting the camera version, and deliver copies it out cut to the caller's size.
// An id outside the table gives 0.
enum : int32_t {
	IDSTR_BUS = 0x04000101,
	IDSTR_CAMERAID = 0x04000102,
	IDSTR_VENDOR = 0x04000103,
	IDSTR_MODEL = 0x04000104,
	IDSTR_CAMERAVERSION = 0x04000105,
	IDSTR_DRIVERVERSION = 0x04000106,
	IDSTR_BUS_DETAIL = 0x04000109,
	IDSTR_BUS_MANUFACTURER = 0x0400010B,
};

// The result counts the terminator: "USB3" into a buffer of 4 is cut to "USB" and answers 4.
int deliver(const char *t, char *text, int size)
{
	if (!text || size <= 0 || !t[0])
		return 0;
	int n = (int)strlen(t);
	if (n > size - 1)
		n = size - 1;
	memcpy(text, t, (size_t)n);
	text[n] = 0;
	return n + 1;
}

} // namespace

// Example: 0x1234 becomes "1.23.D", as the lowest nibble 4 picks the fourth letter; 0x1230 stays
// "1.23".
void bcd2version(uint16_t bcd, char *text, int size)
{
	static const char letters[] = "ABCDEFGHJKLMNPR";
	char t[16];
	const int n = bcd & 0xF;
	snprintf(t, sizeof t, "%c.%c%c", '0' + ((bcd >> 12) & 0xF), '0' + ((bcd >> 8) & 0xF), '0' + ((bcd >> 4) & 0xF));
	if (n != 0)
		snprintf(t + 4, sizeof t - 4, ".%c", letters[n - 1]);
	snprintf(text, (size_t)size, "%s", t);
}

int _getstring(LIBUSB *usb, int id, char *text, int size)
{
	if (!usb)
		return 0;
	char t[272];
	int value = 0;
	bool failed = false;
	switch (id) {
	case _GRAB_IDSTR_IDENTIFIER:
	case IDSTR_BUS:
		failed = usb->getstring(1, value) != 0;
		snprintf(t, sizeof t, "%s", value == 0x0300 ? "USB3" : (value >= 0x0200 && value <= 0x02FF) ? "USB2" : "USB");
		break;
	case IDSTR_CAMERAID: {
		char serial[256];
		failed = usb->getstring(7, serial, sizeof serial) != 0;
		snprintf(t, sizeof t, "S/N: %s", serial);
		break;
	}
	case IDSTR_VENDOR:
		snprintf(t, sizeof t, "%s", "Tarnoweli");
		break;
	case IDSTR_MODEL:
		failed = usb->getstring(6, t, sizeof t) != 0;
		break;
	case IDSTR_CAMERAVERSION:
		failed = usb->getstring(4, value) != 0;
		bcd2version((uint16_t)value, t, sizeof t);
		break;
	case IDSTR_DRIVERVERSION:
		snprintf(t, sizeof t, "%s", g_cbDriverVersion);
		break;
	case IDSTR_BUS_DETAIL:
		failed = usb->getstring(8, t, sizeof t) != 0;
		break;
	case IDSTR_BUS_MANUFACTURER:
		failed = usb->getstring(9, t, sizeof t) != 0;
		break;
	default:
		return 0;
	}
	// A failed transport query still answers, with "N/A" in place of the text.
	return deliver(failed ? "N/A" : t, text, size);
}
