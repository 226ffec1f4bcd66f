/* The frame copy object a grabber runs on every captured frame, and the
 * records that configure one. A grabber chooses one object per buffer
 * allocation from its stream type and capture areas (the factories in
 * copyimagefactory.h) and calls copy_frame for each frame. */
#pragma once

#include <stdint.h>

#include "streamtype.h"

class copybands;

/* One side of a copy: the whole source frame, or the region of interest
 * with the output frame's size and stream type. 48 bytes. */
#pragma pack(push, 4)
struct IMAGEPARAM {
	int32_t size;
	streamtype st;
	int32_t left;
	int32_t top;
	int32_t width;
	int32_t height;
	int32_t reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(IMAGEPARAM) == 48, "IMAGEPARAM is 48 bytes");

/* Several frames in one capture buffer. */
struct BUNDLEINFO {
	int32_t frames;
	int32_t rowbytes;
	int32_t framestep;
};

/* Look-up table settings: bit 31 on, bits 28-30 packing layout, bits 0-3
 * which of the four range words are given. */
struct COPYLUTPARAM {
	int32_t flags;
	int32_t inlow;
	int32_t inhigh;
	int32_t outlow;
	int32_t outhigh;
};

enum : uint32_t {
	COPYLUT_ON = 0x80000000,
	COPYLUT_PACKMASK = 0x70000000,
	COPYLUT_PACK_10 = 0x10000000,
	COPYLUT_PACK_20 = 0x20000000,
	COPYLUT_PACK_40 = 0x40000000,
};

/* Orientation code in bits 24-26; some factories also carry the class bits. */
typedef int32_t COPY_STREAMTYPE;

inline int copy_orientation_code(COPY_STREAMTYPE t)
{
	return (int)(((uint32_t)t >> 24) & 7);
}

/* Processing settings for the process-emulation copy. */
struct COPYIMG_PROCHDR {
	int32_t size;
	int32_t kind;
};

struct COPYIMG_PROCHDR_FILTER {
	int32_t size; /* 24 */
	int32_t kind; /* 1 */
	const double *coefs;
	int32_t columns;
	int32_t rows;
};

struct COPYIMG_PROCHDR_VALUECLIP {
	int32_t size; /* 28 */
	int32_t kind; /* 2 */
	int32_t mode;
	int32_t low;
	int32_t high;
	int32_t table;
	int32_t offsetflag;
};

class copyimagebase
{
public:
	virtual ~copyimagebase();

	/* Copies one capture buffer into dst; 1 or a negative result code. */
	virtual int copy_frame(void *dst, const char *src, void *extra) = 0;
	virtual int set_procdata(COPYIMG_PROCHDR *hdr) = 0;
	virtual void set_copyfooterbytes(int bytes) = 0;
	virtual int get_copyimage_optiontype() const;
	virtual void *get_copyimage_optionpointer();

	/* The row-band workers that frame-sized copies split over (null: every
	 * copy on the calling thread). The owner keeps them alive as long as
	 * this object; frames are copied with them from then on. */
	virtual void set_copybands(copybands *bands);

protected:
	copybands *m_bands = nullptr;
};
