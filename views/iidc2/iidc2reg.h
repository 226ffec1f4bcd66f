// Register descriptors of the IIDC2 register map: what myIIDC2 caches of one
// camera register (its address, inquiry word and the kind-specific range,
// supported values or array layout), and the rectangle and LUT records the
// accessors pass. Descriptors have no virtual operations: the class follows
// from the register id, and the map deletes each through its kind.
#pragma once

#include <stdint.h>

#include "iidc2param.h"

// Rectangle support values as callers read them: s5, s1, s2, s3, s4, 0, s6,
// s7, s8, s9 of the camera's ten rectangle inquiry words.
struct _RECTANGLE_INQ {
	uint32_t value[10];
};

struct _RECTANGLE_VALUE {
	uint32_t offsetx;
	uint32_t width;
	uint32_t offsety;
	uint32_t height;
};

struct _LUTVALUE {
	uint32_t x;
	uint32_t y;
};

// Inquiry word bits.
enum : uint32_t {
	IIDC2INQ_PRESENT = 0x80000000,
	IIDC2INQ_EFFECTIVE = 0x40000000,
	IIDC2INQ_WRITABLE = 0x02000000,
	IIDC2INQ_READABLE = 0x01000000,
	IIDC2INQ_CONTROLDEFAULT = 0x10,
	IIDC2INQ_CONTROL = 0x1,
};

class iidc2reg
{
public:
	static constexpr uint32_t KIND = IIDC2KIND_PLAIN;

	// Register block address A; 0 until the register is initialised.
	uint64_t address;
	uint32_t inquiry;
	uint32_t flags;
	char name[256];
	uint32_t kind;

	bool is_present() const { return (inquiry & IIDC2INQ_PRESENT) != 0; }
	bool is_readable() const { return (inquiry & IIDC2INQ_READABLE) != 0; }
	bool is_writable() const { return (inquiry & IIDC2INQ_WRITABLE) != 0; }
	bool is_effective() const { return (inquiry & IIDC2INQ_EFFECTIVE) != 0; }
	// The kind code the camera reports in the inquiry word.
	uint32_t inquiry_kind() const { return (inquiry >> 16) & 0xFF; }
};

class iidc2reg_enum : public iidc2reg
{
public:
	static constexpr uint32_t KIND = IIDC2KIND_ENUM;

	// Supported values: support[0] holds values 96..127, support[3] values
	// 0..31; bit (v mod 32) stands for value v.
	uint32_t support[4];
	uint32_t defaultvalue;

	bool is_supported(uint32_t v) const { return v < 128 && (support[3 - v / 32] >> (v % 32) & 1) != 0; }
};

class iidc2reg_int32 : public iidc2reg
{
public:
	static constexpr uint32_t KIND = IIDC2KIND_INT32;

	int32_t numerator;
	int32_t denominator;
	int32_t minimum;
	int32_t maximum;
	uint32_t fraction;
	double scale;
	double defaultvalue;
};

class iidc2reg_bb32 : public iidc2reg
{
public:
	static constexpr uint32_t KIND = IIDC2KIND_BB32;

	uint32_t implemented;
	uint32_t defaultbits;
};

class iidc2reg_rect32 : public iidc2reg
{
public:
	static constexpr uint32_t KIND = IIDC2KIND_RECT32;

	_RECTANGLE_INQ inq;
	_RECTANGLE_VALUE defaultrect;
};

class iidc2reg_api8 : public iidc2reg
{
public:
	static constexpr uint32_t KIND = IIDC2KIND_API8;

	// Bytes of the array and where they start; 0 until refreshed.
	uint32_t count;
	uint64_t dataaddress;
};

class iidc2reg_api32 : public iidc2reg
{
public:
	static constexpr uint32_t KIND = IIDC2KIND_API32;

	// Words of the array and where they start.
	uint32_t count;
	uint64_t dataaddress;
};

class iidc2reg_aint32 : public iidc2reg
{
public:
	static constexpr uint32_t KIND = IIDC2KIND_AINT32;
	// Defaults kept per first-dimension index; larger arrays cache the first.
	static constexpr uint32_t DEFAULTS = 128;

	int32_t numerator;
	int32_t denominator;
	int32_t minimum;
	int32_t maximum;
	uint32_t fraction;
	double scale;
	double defaultvalue[DEFAULTS];
	uint32_t dimensions;
	uint32_t counts[2];
	// Element block E (numerator, denominator, minimum, maximum, elements).
	uint64_t elementaddress;
};

class iidc2reg_arect32 : public iidc2reg
{
public:
	static constexpr uint32_t KIND = IIDC2KIND_ARECT32;

	_RECTANGLE_INQ inq;
	uint32_t count;
	// Element block E (rectangle inquiry, then the rectangles).
	uint64_t elementaddress;
};
