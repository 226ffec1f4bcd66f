// Code tables of the IIDC2 feature accessors: one table per vocabulary,
// rows {register value, API code, support-mask bit}, each ended by an empty
// row.
#include "myIIDC2_codes.h"

const IIDC2CODE iidc2codes_onoff[] = {
	{ 0, 1, 0x1 },
	{ 1, 2, 0x2 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_devicereset[] = {
	{ 0, 1, 0x1 },
	{ 1, 2, 0x2 },
	{ 127, 127, 0x80000000 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_imageformat[] = {
	{ 0, 1, 0x1 },
	{ 16, 2, 0x2 },
	{ 17, 3, 0x4 },
	{ 18, 4, 0x8 },
	{ 19, 5, 0x10 },
	{ 20, 6, 0x20 },
	{ 21, 7, 0x40 },
	{ 22, 8, 0x80 },
	{ 65, 9, 0x100 },
	{ 0, 0, 0 },
};

const IIDC2SETBIT iidc2codes_imageformatsupport[] = {
	{ 0, 0x1, 0x1 },
	{ 0, 0x10000, 0x2 },
	{ 0, 0x20000, 0x4 },
	{ 0, 0x40000, 0x8 },
	{ 0, 0x80000, 0x10 },
	{ 0, 0x100000, 0x20 },
	{ 0, 0x200000, 0x40 },
	{ 0, 0x400000, 0x80 },
	{ 2, 0x2, 0x100 },
	{ 0, 0, 0 },
};

// LUT BANK SELECTOR and ACQUIRE TRIGGER MODE.
const IIDC2CODE iidc2codes_fourlevels[] = {
	{ 0, 1, 0x1 },
	{ 1, 2, 0x2 },
	{ 2, 3, 0x4 },
	{ 3, 4, 0x8 },
	{ 0, 0, 0 },
};

// WHITE NOISE CORRECTION LEVEL, COOLING SWITCH, MASTER PULSE MODE and
// MASTER PULSE SYNCHRONOUS CHANNEL.
const IIDC2CODE iidc2codes_threelevels[] = {
	{ 0, 1, 0x1 },
	{ 1, 2, 0x2 },
	{ 2, 3, 0x4 },
	{ 0, 0, 0 },
};

// Status values 32 to 47 are codes 16 to 31; only the first two have a bit.
const IIDC2CODE iidc2codes_coolerstatus[] = {
	{ 0, 1, 0x1 },
	{ 1, 2, 0x2 },
	{ 2, 3, 0x4 },
	{ 32, 16, 0x10000 },
	{ 33, 17, 0x20000 },
	{ 34, 18, 0 },
	{ 35, 19, 0 },
	{ 36, 20, 0 },
	{ 37, 21, 0 },
	{ 38, 22, 0 },
	{ 39, 23, 0 },
	{ 40, 24, 0 },
	{ 41, 25, 0 },
	{ 42, 26, 0 },
	{ 43, 27, 0 },
	{ 44, 28, 0 },
	{ 45, 29, 0 },
	{ 46, 30, 0 },
	{ 47, 31, 0 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_readoutspeed[] = {
	{ 1, 1, 0x1 },
	{ 2, 2, 0x2 },
	{ 3, 3, 0x4 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_readoutdirection[] = {
	{ 0, 1, 0x1 },
	{ 1, 2, 0x2 },
	{ 8, 3, 0x4 },
	{ 9, 4, 0x8 },
	{ 2, 5, 0x10 },
	{ 3, 6, 0x20 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_footerformat[] = {
	{ 0, 1, 0x1 },
	{ 8, 2, 0x2 },
	{ 126, 30, 0x40000000 },
	{ 127, 31, 0x80000000 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_rtgclevel[] = {
	{ 1, 1, 0x1 },
	{ 2, 2, 0x2 },
	{ 3, 3, 0x4 },
	{ 4, 4, 0x8 },
	{ 5, 5, 0x10 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_aeelevel[] = {
	{ 1, 1, 0x1 },
	{ 2, 2, 0x2 },
	{ 3, 3, 0x4 },
	{ 4, 4, 0x8 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_triggersource[] = {
	{ 0, 1, 0x1 },
	{ 64, 2, 0x2 },
	{ 127, 3, 0x4 },
	{ 126, 4, 0x8 },
	{ 125, 5, 0x10 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_triggerenable[] = {
	{ 0, 1, 0x1 },
	{ 8, 2, 0x2 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_extractionstatus[] = {
	{ 0, 1, 0x1 },
	{ 8, 8, 0x80 },
	{ 16, 16, 0x8000 },
	{ 0, 0, 0 },
};

// BINNING HORIZONTAL METHOD and PROCESSING TARGET SELECTOR: value 0 alone.
const IIDC2CODE iidc2codes_valuezero[] = {
	{ 0, 1, 0x1 },
	{ 0, 0, 0 },
};

// BGS CONTROL and SHC CONTROL.
const IIDC2CODE iidc2codes_calibration[] = {
	{ 0, 1, 0x1 },
	{ 8, 2, 0x2 },
	{ 16, 3, 0x4 },
	{ 17, 4, 0x8 },
	{ 24, 5, 0x10 },
	{ 25, 6, 0x20 },
	{ 0, 0, 0 },
};

const IIDC2CODE iidc2codes_usergaintable[] = {
	{ 0, 1, 0x1 },
	{ 24, 5, 0x10 },
	{ 25, 6, 0x20 },
	{ 0, 0, 0 },
};

// ACQUISITION COMMAND: the code's value must be in the supported set.
const IIDC2CODE iidc2codes_acquisition[] = {
	{ 1, 2, 0x2 },
	{ 8, 8, 0x100 },
	{ 9, 9, 0x200 },
	{ 10, 10, 0x400 },
	{ 0, 0, 0 },
};

// IO LINE EXPOSURE TIMING.
const IIDC2CODE iidc2codes_basesensor[] = {
	{ 0, 1, 0x1 },
	{ 1, 2, 0x2 },
	{ 32, 8, 0x10 },
	{ 33, 9, 0x20 },
	{ 0, 0, 0 },
};

// Code 1 writes TRIGGER MODE 0 alone.
const IIDC2TRIGGERCODE iidc2codes_triggerparam[] = {
	{ 1, 0, 0, 0 },
	{ 2, 1, 0, 0 },
	{ 3, 1, 1, 0 },
	{ 4, 1, 127, 0 },
	{ 5, 1, 126, 0 },
	{ 7, 1, 124, 0 },
	{ 16, 1, 0, 64 },
	{ 17, 1, 126, 64 },
	{ 18, 1, 124, 64 },
	{ 32, 1, 0, 125 },
	{ 33, 1, 126, 125 },
	{ 256, 1, 0, 127 },
	{ 257, 1, 127, 127 },
	{ 0, 0, 0, 0 },
};

// Inverted patterns add 0x1000000 to the mask of their plain pattern.
const IIDC2PAIRCODE iidc2codes_testpattern[] = {
	{ 1, 0, 0, 0x1 },
	{ 2, 125, 0, 0x2 },
	{ 3, 125, 1, 0x1000002 },
	{ 4, 16, 0, 0x4 },
	{ 5, 16, 1, 0x1000004 },
	{ 6, 33, 0, 0x8 },
	{ 7, 33, 1, 0x1000008 },
	{ 8, 127, 0, 0x10 },
	{ 9, 127, 1, 0x1000010 },
	{ 1000, 120, 0xFFFFFFFF, 0x100000 },
	{ 0, 0, 0, 0 },
};

const IIDC2PAIRCODE iidc2codes_pixelformat[] = {
	{ 1, 0, 8, 0x1 },
	{ 2, 0, 12, 0x2 },
	{ 3, 2, 12, 0x4 },
	{ 4, 0, 16, 0x8 },
	{ 5, 0, 14, 0x10 },
	{ 0, 0, 0, 0 },
};

const IIDC2PAIRCODE iidc2codes_outputtriggerkind[] = {
	{ 1, 1, IIDC2CODE_NOTWRITTEN, 0x1 },
	{ 2, 0, 123, 0x2 },
	{ 3, 0, 106, 0x4 },
	{ 4, 3, IIDC2CODE_NOTWRITTEN, 0x8 },
	{ 8, 0, 64, 0x10 },
	{ 9, 0, 65, 0x20 },
	{ 10, 0, 66, 0x40 },
	{ 15, 2, IIDC2CODE_NOTWRITTEN, 0x8000 },
	{ 0, 0, 0, 0 },
};

const IIDC2PAIRCODE iidc2codes_outputtriggersource[] = {
	{ 1, 0, 124, 0x1 },
	{ 2, 0, 109, 0x2 },
	{ 3, 1, IIDC2CODE_NOTWRITTEN, 0x4 },
	{ 4, 0, 108, 0x8 },
	{ 5, 0, 104, 0x10 },
	{ 0, 0, 0, 0 },
};

const IIDC2CODE *iidc2code_byvalue(const IIDC2CODE *t, uint32_t value)
{
	for (; t->code; t++) {
		if (t->value == value)
			return t;
	}
	return nullptr;
}

const IIDC2CODE *iidc2code_bycode(const IIDC2CODE *t, uint32_t code)
{
	if (code == 0)
		return nullptr;
	for (; t->code; t++) {
		if (t->code == code)
			return t;
	}
	return nullptr;
}

const IIDC2PAIRCODE *iidc2code_pair(const IIDC2PAIRCODE *t, uint32_t code)
{
	if (code == 0)
		return nullptr;
	for (; t->code; t++) {
		if (t->code == code)
			return t;
	}
	return nullptr;
}
