// Records and types that cross the grabber interface: the frame area given at
// allocation, the grabber's capability records, the frame callback and its
// reasons. Every record here has a fixed layout because grabber messages carry
// it between the camera module and a grabber module.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "streamtype.h"

class grabbase3;

// Camera family a grabber serves (1, 2, 3, 5, 6, 7, 10, 11, 16, 18, 0xD001..).
typedef int32_t CAMERATYPE;
// Interface word given to use_grabspec_as.
typedef uint32_t GRABSPEC_INTERFACE;

// Frame geometry: the unit of every buffer allocation and attachment.
struct GRABAREA {
	int32_t left;		// horizontal offset, pixels
	int32_t top;		// vertical offset, lines
	int32_t width;
	int32_t height;
	int32_t word16;		// carried to the copy object with the area
	int32_t extrapixels;	// added to the width for raw row bytes
	int32_t bundlerowbytes;	// bytes of one row inside a frame bundle
	int32_t packetbytes;	// packet bytes of the sub-array interleave kinds
	int32_t bundlelines;	// lines of one frame inside a bundle
	int32_t bundlegap;	// bytes between two frames of a bundle
	streamtype st;		// +40
	int32_t word60;		// kept by the grabber with the area
	int32_t word64;		// carried with the area
	int32_t footerbytes;	// footer bytes per frame of a target area
	int32_t framesperbundle; // below 2: derived from the frame bytes
};
static_assert(sizeof(GRABAREA) == 76, "GRABAREA is 76 bytes on the wire");

// Steps and limits of a grab area, then the output stream type.
struct GRABAREAUNIT {
	int32_t hpos_min, hpos_max, hpos_step;
	int32_t vpos_min, vpos_max, vpos_step;
	int32_t hsize_min, hsize_max, hsize_step;
	int32_t vsize_min, vsize_max, vsize_step;
	int32_t word12;
	int32_t word13;		// row alignment / horizontal output unit
	streamtype st;
};
static_assert(sizeof(GRABAREAUNIT) == 76, "GRABAREAUNIT is 76 bytes on the wire");

struct GRABLINEUNIT {
	int32_t min;
	int32_t max;		// maximum lines per buffer (answered)
	int32_t step;
	int32_t rowbytes;	// bytes per line (given)
};
static_assert(sizeof(GRABLINEUNIT) == 16, "GRABLINEUNIT is 16 bytes");

// The grabber's capability record: fourteen words whose meaning the grabber
// modules and the views agree on (word 0 the grabber kind, word 3 flags,
// word 13 the largest capture-buffer count).
struct GRABSPEC {
	uint32_t word[14];
};
static_assert(sizeof(GRABSPEC) == 56, "GRABSPEC is 56 bytes");

struct GRABBER_CAMERAINFO {
	int32_t size;
	int32_t word[3];
};
static_assert(sizeof(GRABBER_CAMERAINFO) == 16, "GRABBER_CAMERAINFO is 16 bytes");

// Look-up table request. flags: bit 31 LUT on, bits 0x70000000 the split
// layout for packed 12-bit pairs, bits 0..3 which of the four words are given.
struct GRAB_LUTPARAM {
	int32_t flags;
	int32_t lo_in;
	int32_t hi_in;
	int32_t lo_out;
	int32_t hi_out;
};
static_assert(sizeof(GRAB_LUTPARAM) == 20, "GRAB_LUTPARAM is 20 bytes");

struct GRAB_MULTILINES {
	int32_t word[2];
};

struct GRAB_ZIGZAGINFO {
	int32_t enable;		// 0 off
	int32_t count;		// segments, at most 8
	int32_t step;		// segment step, pixels
	struct {
		int32_t offset;
		int32_t width;
	} segment[8];
};
static_assert(sizeof(GRAB_ZIGZAGINFO) == 76, "GRAB_ZIGZAGINFO is 76 bytes");

struct GRAB_INGAAS_CORRECTIONINFO {
	int32_t size;		// own byte size, at least 40
	int32_t kind;		// 1 enables the correction
	int32_t reserved[2];
	int32_t count;		// columns, at most 32
	int32_t reserved2;
	int16_t *columns;
	int16_t *second;
};
static_assert(sizeof(GRAB_INGAAS_CORRECTIONINFO) == 40, "GRAB_INGAAS_CORRECTIONINFO is 40 bytes");

struct _GATINGATTR {
	int32_t size;
	int32_t word[23];
};
static_assert(sizeof(_GATINGATTR) == 96, "_GATINGATTR is 96 bytes");

struct GRAB_DEVICEBUFFERINFO {
	int32_t size;
	int32_t word[7];
};
static_assert(sizeof(GRAB_DEVICEBUFFERINFO) == 32, "GRAB_DEVICEBUFFERINFO is 32 bytes");

// Feature record of setget_feature: the kind in the first word (& 0xFF00:
// 0x100, 0x200, 0x300), the rest defined by the grabber module.
struct _GRAB_FEATURE {
	int32_t kind;
	int32_t word[37];
};
static_assert(sizeof(_GRAB_FEATURE) == 152, "_GRAB_FEATURE is 152 bytes");

struct GENICAMFEATURE_VALUE {
	int32_t size;
	int32_t reserved;
	uint8_t data[32];
};
static_assert(sizeof(GENICAMFEATURE_VALUE) == 40, "GENICAMFEATURE_VALUE is 40 bytes");

// GenICam records by name: each starts with its own byte size.
struct GICAttrHdr {
	int32_t size;
	uint8_t data[272];
};
static_assert(sizeof(GICAttrHdr) == 276, "GICAttrHdr is 276 bytes");

struct GICParamHdr {
	int32_t size;
	uint8_t data[136];
};
static_assert(sizeof(GICParamHdr) == 140, "GICParamHdr is 140 bytes");

struct ARPAPI_CAMERAINFO {
	int32_t size;
	char text[252];
};

struct IUSB_CAMERAINFO {
	int32_t size;
	char text[252];
};

// One bit per callback call.
enum GRAB_CALLBACK_REASON : int32_t {
	GRAB_CALLBACK_FRAMEREADY = 0x1,
	GRAB_CALLBACK_VVALID_BEGIN = 0x2,
	GRAB_CALLBACK_FIFOOVERFLOW = 0x4,
	GRAB_CALLBACK_TIMEOUT = 0x8,
	GRAB_CALLBACK_LOSTFRAME = 0x20,
	GRAB_CALLBACK_VVALID_END = 0x100,
	GRAB_CALLBACK_EXPOSUREABORT = 0x200,
	GRAB_CALLBACK_ABORTCAPTURE = 0x400,
	GRAB_CALLBACK_DELAYEDIDLE = 0x800,
	GRAB_CALLBACK_FRAMEPENDING = 0x1000,
	GRAB_CALLBACK_DATAREADY = 0x2000,
	GRAB_CALLBACK_CXPERROR = 0x4000,
	GRAB_CALLBACK_SKIPBLOCKID = 0x8000,
	GRAB_CALLBACK_REFRESHING = 0x10000,
	GRAB_CALLBACK_RESUMED = 0x20000,
	GRAB_CALLBACK_DISCONNECTED = 0x100000,
};

// Frame callback: called by the grabber module on its capture thread with the
// grabber that raised the event (an opaque identity for the view), the user
// value given to set_callback, the reason, the frame or data index (or the
// event's value) and an extra pointer that is null from every default hook.
typedef int (*GRAB_CALLBACK)(grabbase3 *grabber, void *user, GRAB_CALLBACK_REASON reason, int32_t arg, void *extra);
