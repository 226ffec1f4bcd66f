/*
 * The legacy parameter records of the TAVO cameras (the old interface's
 * extended parameter call): each record a header (size, id, request bits,
 * done bits) and fields that each stand for one command, served by the
 * request-bit get and set of the view. The layouts are data
 * (viewtavo_paramtable.cpp), served by one loop (viewtavo_param.cpp).
 */
#pragma once

#include <stdint.h>

/* How a field is read and written. */
enum TAVOPARAM_KIND : int32_t {
	TAVOPARAM_NONE = 0,
	TAVOPARAM_LETTER,	// int32 holding a letter command's character
	TAVOPARAM_INT,		// int32 of an integer command
	TAVOPARAM_SECONDS,	// double seconds of a time command
	TAVOPARAM_REAL,		// double of a real command
	TAVOPARAM_TEXT4,	// text in 4 bytes (3 characters)
	TAVOPARAM_TEXT8,	// text in 8 bytes (7 characters)
	TAVOPARAM_HEDGES,	// two int32: offset and width of the horizontal edges (bit, also)
	TAVOPARAM_VEDGES,	// two int32: offset and height of the vertical edges (bit, also)
	TAVOPARAM_GAIN,		// int32 of slot (the "SSP" 'H' gain) or slot2
	TAVOPARAM_SAR,		// five int32: x, y, width, height, binning
	TAVOPARAM_ADS,		// two int32: value and adjust value
	TAVOPARAM_TRIPLE,	// three int32 of slot, slot2, slot3
	TAVOPARAM_ACTION,	// no field: the command is sent without a value
	TAVOPARAM_LETTERACTION,	// no field: the command is sent with the letter in `also`
	TAVOPARAM_ERSP1MODE,	// int32 mode 0, 1, 2 of the letter pair slot, slot2
};

enum : int32_t {
	TAVOPARAM_SET = 1,
	TAVOPARAM_GET = 2,
	TAVOPARAM_BOTH = 3,
};

struct TAVOPARAM_FIELD
{
	int32_t offset;
	TAVOPARAM_KIND kind;
	uint32_t bit;
	uint32_t also;	// a second request bit (not set in the done bits), or the letter of an action
	int32_t slot, slot2, slot3;
	int32_t served;
	int32_t rank;	// the set's order when not the offset (0: the offset)
};

struct TAVOPARAM_RECORD
{
	int32_t id;
	const char *name;
	int32_t size;		// the size a set and a get need
	int32_t getsize;	// the smallest size a get serves (fields past it are skipped)
	const TAVOPARAM_FIELD *fields;
};

/* Every record, then an empty row. */
extern const TAVOPARAM_RECORD tavoparam_records[];
