/*
 * The bytes of a ZEPIX recording file: the fixed records a session composes
 * and the writer puts on disk, the item codes of a session's item table and
 * the version words. Every number is little-endian on disk, as this build
 * keeps it in memory; offsets and sizes are checked at compile time.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

/* Defines the layout of a recording file as plain structs whose member order and sizes are the
   format itself. The members fall on their natural boundaries, with reserved bytes filling the
   gaps, so the compiler adds no hidden padding. Records lead to their data through 64-bit offsets,
   usually beside a byte count, and several start with their own size or a kind. Changing a
   member's width or place changes the files, and the static assertions stop the build when a
   checked size or offset moves. */
enum : uint32_t {
	/* Stored low byte first, this gives the bytes 5A 45 50 49, and the second magic continues with
	   58 00. */
	ZEPIX_MAGIC = 0x4950455A, /* "ZEPI" */
	ZEPIX_MAGIC2 = 0x0058, /* "X" */
	ZEPIX_VERSION_PLAIN = 0x01000000,
	ZEPIX_VERSION_LARGEALIGN = 0x02000000,
	ZEPIX_VERSION_BIDIRECTION = 0x02010000,
};

/* Item codes of a session's item table, in the order a table lists them. */
enum : uint32_t {
	/* These numbers are stored in files, so an existing code has to keep its value and a new item
	   needs an unused one. */
	ZEPIXITEM_END = 0,
	ZEPIXITEM_SESSIONHEADER = 1,
	ZEPIXITEM_METAINFO = 2,
	ZEPIXITEM_IMAGEDATA = 3,
	ZEPIXITEM_METADATAINFO = 0x100,
	ZEPIXITEM_SESSIONUSERINFO = 0x200,
	ZEPIXITEM_FRAMEUSERINFO = 0x300,
	ZEPIXITEM_VERSIONINFO = 0x1100,
	ZEPIXITEM_FRAMESTAMPINFO = 0x2100,
	ZEPIXITEM_TIMESTAMPINFO = 0x3100,
	ZEPIXITEM_REPLACEINFO = 0x4100,
	ZEPIXITEM_PROCESSINFO = 0x5100,
	ZEPIXITEM_ATTRIBUTEINFO = 0x6100,
	ZEPIXITEM_SESSIONUSERDATA = 0x10200,
	ZEPIXITEM_FRAMEUSERDATA = 0x10300,
	ZEPIXITEM_VERSIONDATA = 0x51000,
	ZEPIXITEM_FRAMESTAMPDATA = 0x52000,
	ZEPIXITEM_TIMESTAMPDATA = 0x53000,
	ZEPIXITEM_REPLACEDATA = 0x54000,
	ZEPIXITEM_PROCESSDATA = 0x55000,
	ZEPIXITEM_FRAMEOFFSETS = 0x56000,
};

/* Where the per-frame stamps lie: a separate item, each frame's footer, or
 * the footer of a true frame bundle. */
enum { ZEPIX_POSITION_ITEM = 1, ZEPIX_POSITION_FOOTER = 2, ZEPIX_POSITION_BUNDLEFOOTER = 3 };

/* The time stamp, replace data and version records have room for two views;
 * sessions of more views are refused. */
enum { ZEPIX_MAXVIEWS_RECORDED = 2 };

struct ZEPIX_FILEHEADER {
	uint32_t magic;
	uint16_t magic2;
	/* Fills the two magic fields up to 8 bytes, 4 + 2 + 2, so that the version starts at offset 8. */
	uint8_t zero[2];
	uint32_t version;
	uint8_t reserved1[20];
	int32_t sessions;
	int32_t totalframes;
	/* The ten 4-byte steps before it, 40 bytes in all, put this on an 8-byte boundary; a single
	   added 32-bit field would make the compiler insert padding. */
	uint64_t headerbytes;
	uint64_t binoffset;
	int32_t binbytes;
	/* Keeps the text offset at 64: the binary offset takes 48 to 55 and its byte count 56 to 59,
	   which leaves 4 bytes to fill. */
	uint8_t reserved2[4];
	uint64_t textoffset;
	int32_t textbytes;
	uint32_t codepage;
	int32_t bincapacity;
	int32_t textcapacity;
	uint8_t reserved3[24];
};
static_assert(sizeof(ZEPIX_FILEHEADER) == 112, "file header");
static_assert(offsetof(ZEPIX_FILEHEADER, sessions) == 32, "file header");
static_assert(offsetof(ZEPIX_FILEHEADER, binoffset) == 48, "file header");
static_assert(offsetof(ZEPIX_FILEHEADER, textoffset) == 64, "file header");
static_assert(offsetof(ZEPIX_FILEHEADER, bincapacity) == 80, "file header");

struct ZEPIX_SESSIONHEADER {
	uint64_t sessionbytes;
	uint8_t reserved1[16];
	uint32_t version;
	int32_t views;
	uint64_t metaoffset;
	uint8_t reserved2[16];
};
static_assert(sizeof(ZEPIX_SESSIONHEADER) == 56, "session header");
static_assert(offsetof(ZEPIX_SESSIONHEADER, version) == 24, "session header");

/* Two 16-bit and nine 32-bit fields fill the first 40 bytes, so both 64-bit offsets are aligned.
   They end at 56, four 32-bit fields reach 72, and 16 reserved bytes make 88. */
struct ZEPIX_VIEWINFOv100 {
	uint16_t view;
	uint16_t one;
	int32_t framecount;
	uint32_t pixeltype;
	uint32_t processtype;
	uint32_t width;
	uint32_t height;
	uint32_t rowbytes;
	int32_t framebytes;
	uint32_t left;
	uint32_t top;
	uint64_t frameoffset;
	uint64_t offsetarray;
	int32_t framesperbundle;
	int32_t stride;
	uint32_t layout;
	int32_t footerbytes;
	uint8_t reserved[16];
};
static_assert(sizeof(ZEPIX_VIEWINFOv100) == 88, "view info");
static_assert(offsetof(ZEPIX_VIEWINFOv100, frameoffset) == 40, "view info");
static_assert(offsetof(ZEPIX_VIEWINFOv100, framesperbundle) == 56, "view info");
static_assert(offsetof(ZEPIX_VIEWINFOv100, footerbytes) == 68, "view info");

struct ZEPIX_METAINFO {
	uint32_t version;
	uint8_t reserved1[4];
	int64_t tableoffset;
	int32_t tablekind; /* 2 */
	int32_t tablebytes;
	/* The session group takes 24 bytes, from 24 to 47, and the frame group repeats its shape from
	   48 to 71. Offset, kind, byte count and the two capacities should keep the same order in
	   both. */
	int64_t sessionuseroffset;
	int32_t sessionuserkind; /* 1 */
	int32_t sessionuserbytes;
	int32_t sessionbincapacity;
	int32_t sessiontextcapacity;
	int64_t frameuseroffset;
	int32_t frameuserkind; /* 1 */
	int32_t frameuserbytes;
	int32_t framebincapacity;
	int32_t frametextcapacity;
	uint8_t reserved2[16];
};
static_assert(sizeof(ZEPIX_METAINFO) == 88, "meta info header");
static_assert(offsetof(ZEPIX_METAINFO, frameuseroffset) == 48, "meta info header");

/* 4 + 4 + 8 = 16 bytes; six of these after the 8-byte head of ZEPIX_METADATAINFO give its 104. */
struct ZEPIX_METAENTRY {
	int32_t kind;
	int32_t bytes;
	int64_t offset;
};

struct ZEPIX_METADATAINFO {
	uint32_t version; /* always 0x02010000 */
	uint8_t reserved[4];
	ZEPIX_METAENTRY entries[6];
};
static_assert(sizeof(ZEPIX_METADATAINFO) == 104, "metadata info table");

struct ZEPIX_VERSIONINFO {
	int32_t kind; /* 3 */
	/* Equals the size of ZEPIX_VERSIONDATA, so the two have to change together. */
	int32_t fixedbytes; /* 248 */
	int64_t offset;
};
static_assert(sizeof(ZEPIX_VERSIONINFO) == 16, "module version data info");

struct ZEPIX_FRAMESTAMPINFO {
	int32_t kind; /* 1 */
	int32_t positiontype;
	int64_t position;
	uint16_t views;
	uint16_t vieworder;
	/* The fields before it end at 20 and the 64-bit member would round the record up to 24 anyway.
	   Naming the 4 bytes lets them be set like any other field. */
	uint8_t reserved[4];
};
static_assert(sizeof(ZEPIX_FRAMESTAMPINFO) == 24, "frame stamp info");

struct ZEPIX_TIMESTAMPENTRY {
	int32_t bytes; /* 16 */
	int32_t reserved;
	int32_t producer;
	int32_t timing;
};

struct ZEPIX_TIMESTAMPINFO {
	/* The same value as the time stamp kind used by the block records. */
	int32_t kind; /* 0x10000 */
	int32_t positiontype;
	int64_t position;
	int32_t four;
	uint16_t views;
	uint16_t vieworder;
	/* Two entries of 16 bytes follow a head of 24, giving 56. Room for a third view would make it
	   72 and fail the assertion, so the view limit is part of the format. */
	ZEPIX_TIMESTAMPENTRY entries[ZEPIX_MAXVIEWS_RECORDED];
};
static_assert(sizeof(ZEPIX_TIMESTAMPINFO) == 56, "time stamp info");

struct ZEPIX_REPLACEENTRY {
	int32_t bytes; /* 16 */
	int32_t unit;
	int32_t imageoffset;
	int32_t framestep;
};

struct ZEPIX_REPLACEINFO {
	int32_t positiontype;
	uint8_t reserved1[4];
	int64_t position;
	uint16_t views;
	uint16_t vieworder;
	uint8_t reserved2[4];
	ZEPIX_REPLACEENTRY entries[ZEPIX_MAXVIEWS_RECORDED];
};
static_assert(sizeof(ZEPIX_REPLACEINFO) == 56, "replace data info");

/* The view fields come last here, after the flags, while the frame stamp, time stamp and replace
   records have them ahead of their tail; code filling these records can't share one layout. */
struct ZEPIX_ATTRIBUTEINFO {
	int32_t kind; /* 1 */
	int32_t positiontype;
	int64_t position;
	uint8_t reserved1[4];
	int32_t availableflags;
	uint8_t reserved2[4];
	uint16_t views;
	uint16_t vieworder;
};
static_assert(sizeof(ZEPIX_ATTRIBUTEINFO) == 32, "image attribute info");

struct ZEPIX_PROCESSINFO {
	int32_t kind; /* 1 */
	uint8_t reserved[4];
	uint64_t flags;
	uint64_t dataoffset;
};
static_assert(sizeof(ZEPIX_PROCESSINFO) == 24, "image processing info");

struct ZEPIX_PROCESSDATA {
	int32_t kernelsize;
	int32_t flags;
	/* The room is fixed at 25 doubles, 200 bytes, whatever the kernel size says; with 8 bytes
	   before and 8 after, the record has 216. */
	double kernel[25];
	int32_t param1;
	int32_t param2;
};
static_assert(sizeof(ZEPIX_PROCESSDATA) == 216, "image processing data");

struct ZEPIX_VIEWGEOMETRY {
	int32_t bytes; /* 24 */
	uint8_t reserved[4];
	int32_t binning;
	int32_t voffset;
	uint16_t hpos;
	uint16_t hsize;
	uint16_t vpos;
	uint16_t vsize;
};
static_assert(sizeof(ZEPIX_VIEWGEOMETRY) == 24, "view geometry entry");

/* The head of 16 bytes and the five texts of 32, 32, 64, 16 and 32 put the view count at 192. With
   its padding that makes 200, and two geometry entries of 24 complete the 248. */
struct ZEPIX_VERSIONDATA {
	int32_t fixedbytes; /* 248 */
	uint8_t reserved1[4];
	uint64_t propheaderoffset;
	char moduleversion[32];
	char driverversion[32];
	char model[64];
	char cameraversion[16];
	char cameraid[32];
	int32_t views;
	uint8_t reserved2[4];
	ZEPIX_VIEWGEOMETRY geometry[ZEPIX_MAXVIEWS_RECORDED];
};
static_assert(sizeof(ZEPIX_VERSIONDATA) == 248, "module version data");
static_assert(offsetof(ZEPIX_VERSIONDATA, views) == 192, "module version data");

struct ZEPIX_PROPHEADER {
	int32_t bytes; /* 32 */
	uint8_t reserved1[4];
	uint64_t listoffset;
	uint8_t reserved2[8];
	uint64_t extractoffset;
};
static_assert(sizeof(ZEPIX_PROPHEADER) == 32, "property header");

struct ZEPIX_EXTRACTHEADER {
	int32_t bytes; /* 16 */
	uint8_t reserved[4];
	int32_t entries;
	int32_t entrybytes; /* 16 */
};

struct ZEPIX_EXTRACTENTRY {
	int32_t bytes; /* 24 */
	int32_t viewindex;
	/* Counted from the start of the entry, so data directly behind a single entry has offset 24,
	   and data behind three adjoining entries has offset 72 from the first. */
	uint64_t dataoffset; /* from this entry */
	int32_t kind;
	int32_t databytes;
};
static_assert(sizeof(ZEPIX_EXTRACTENTRY) == 24, "extraction entry");

struct ZEPIX_USERINFO {
	int64_t binoffset;
	int32_t binbytes;
	/* Keeps the text offset at 16, so that both halves of the record are 16 bytes and start with
	   an aligned offset. */
	uint8_t reserved[4];
	int64_t textoffset;
	int32_t textbytes;
	uint32_t codepage;
};
static_assert(sizeof(ZEPIX_USERINFO) == 32, "user metadata info entry");
