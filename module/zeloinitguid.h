// Application GUIDs known to the module: a known GUID selects an OEM mode of
// the views, GUID flags for the grabber modules and, for some, a floor for
// the API version.
#pragma once

#include <stdint.h>

struct _ZELOINIT_GUID
{
	uint32_t data1;
	uint16_t data2;
	uint16_t data3;
	uint16_t data4; // the fourth text group, in the machine's byte order
	uint8_t data5[6];

	// 1 when text has exactly the shape 8-4-4-4-12 hexadecimal digits (no
	// braces, no blanks; characters after the 36th are not examined).
	int from_text(const char *text);
	// 1 when other is not null and all 16 bytes agree.
	int is_equal(const _ZELOINIT_GUID *other) const;
};

struct ZELOINIT_GUIDROW
{
	int32_t apiver_floor;
	int32_t oemmode_index;
	uint32_t flags;
	const _ZELOINIT_GUID *guid;
};

// 18 rows and an end row whose GUID pointer is null.
extern const ZELOINIT_GUIDROW guidtable[];
// OEM mode bit sets by mode index 0..16.
extern const uint32_t _view_oemmodes[17];

extern const _ZELOINIT_GUID _ZELOINIT_GUID_ZELOWRT;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM01;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM02;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM03;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_HDR;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM04;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM05;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM06;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM07;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_EMGREAD;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM08;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_ADJUSTMENT;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM09;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM10;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM11;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_QVTINTERNAL;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_SELVACFG;
extern const _ZELOINIT_GUID _ZELOINIT_GUID_OEM12;
