// The typed forms of the GenICam feature records (heads in grabdef.h): what a
// camera view writes into a record and what a grabber module's feature node
// answers in it. They cross to the grabber module inside grabber messages, so
// every offset is fixed (little-endian, no padding: the int64 of an integer
// value lies unaligned at 140). Instances are declared alignas(8) by their
// users so that the heads (GICParamHdr, GICAttrHdr) may be read through them.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Interface types of both records.
enum : int32_t {
	GICTYPE_PLAIN = 0,
	GICTYPE_INTEGER = 3,
	GICTYPE_BOOLEAN = 4,
	GICTYPE_COMMAND = 5,
	GICTYPE_FLOAT = 6,
	GICTYPE_STRING = 7,
	GICTYPE_ENUMERATION = 10,
};

// Access modes of an attribute.
enum : int32_t {
	GICACCESS_NOTIMPLEMENTED = 0,
	GICACCESS_NOTAVAILABLE = 1,
	GICACCESS_WRITEONLY = 2,
	GICACCESS_READONLY = 3,
	GICACCESS_READWRITE = 4,
};

// Forms of an enumeration value: which of the entry value and the entry name
// is meant (set) or valid (get).
enum : int32_t {
	GICENUMFORM_BOTH = 0,
	GICENUMFORM_VALUE = 1,
	GICENUMFORM_NAME = 2,
};

#pragma pack(push, 1)

// Value records: the head, then the value part of the type.
struct GICParamHead {
	int32_t size;
	int32_t reserved;
	char name[128];
	int32_t type;
};

struct GICParamInteger {
	GICParamHead head;
	int64_t value;
};

struct GICParamBoolean {
	GICParamHead head;
	uint8_t value;
	uint8_t pad[3];
};

struct GICParamCommand {
	GICParamHead head;
};

struct GICParamFloat {
	GICParamHead head;
	double value;
};

struct GICParamString {
	GICParamHead head;
	char value[128];
};

struct GICParamEnumeration {
	GICParamHead head;
	int32_t form;
	int64_t value;
	char entry[128];
};

// Attribute records: the plain head, then the tail of the type.
struct GICAttrHead {
	int32_t size;
	int32_t reserved;
	char name[256];
	int32_t type;
	int32_t access;
	int32_t attribute2;
};

struct GICAttrInteger {
	GICAttrHead head;
	int64_t minimum;
	int64_t maximum;
	int32_t word292;
	int64_t increment;
	uint8_t word304[8];
	char unit[64];
};

struct GICAttrFloat {
	GICAttrHead head;
	double minimum;
	double maximum;
	int32_t word292;
	double increment;
	uint8_t word304[8];
	char unit[64];
};

struct GICEnumEntry;

// The entry list of an enumeration, owned by the grabber side.
struct GICEnumEntryList {
	GICEnumEntry *entries;
	int32_t count;
};

struct GICAttrEnumeration {
	GICAttrHead head;
	GICEnumEntryList *list;
};

typedef GICAttrHead GICAttrCommand;
typedef GICAttrHead GICAttrBoolean;

// One entry of an enumeration: the view reads the name and the display text.
struct GICEnumEntry {
	int64_t value;
	char name[128];
	char display[128];
	int32_t access;
	uint8_t reserved[16];
};

#pragma pack(pop)

static_assert(sizeof(GICParamHead) == 140, "value head is 140 bytes");
static_assert(sizeof(GICParamInteger) == 148 && offsetof(GICParamInteger, value) == 140, "integer value");
static_assert(sizeof(GICParamBoolean) == 144, "boolean value");
static_assert(sizeof(GICParamCommand) == 140, "command value");
static_assert(sizeof(GICParamFloat) == 148, "float value");
static_assert(sizeof(GICParamString) == 268, "string value");
static_assert(sizeof(GICParamEnumeration) == 280 && offsetof(GICParamEnumeration, value) == 144 &&
		      offsetof(GICParamEnumeration, entry) == 152,
	      "enumeration value");
static_assert(sizeof(GICAttrHead) == 276 && offsetof(GICAttrHead, type) == 264 && offsetof(GICAttrHead, access) == 268,
	      "attribute head");
static_assert(sizeof(GICAttrInteger) == 376 && offsetof(GICAttrInteger, word292) == 292 &&
		      offsetof(GICAttrInteger, increment) == 296 && offsetof(GICAttrInteger, unit) == 312,
	      "integer attribute");
static_assert(sizeof(GICAttrFloat) == 376 && offsetof(GICAttrFloat, increment) == 296, "float attribute");
static_assert(sizeof(GICAttrEnumeration) == 284, "enumeration attribute");
static_assert(sizeof(GICEnumEntry) == 284 && offsetof(GICEnumEntry, name) == 8 &&
		      offsetof(GICEnumEntry, display) == 136,
	      "enumeration entry");
