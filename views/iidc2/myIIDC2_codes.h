// Code tables of the IIDC2 feature accessors (myIIDC2_codes.cpp): register
// values against the API codes the views use and the support-mask bit of
// each code. Every table ends with an empty row (code 0: API codes start
// at 1).
#pragma once

#include <stdint.h>

struct IIDC2CODE {
	uint32_t value;
	uint32_t code;
	uint32_t mask;
};

// Rows of several registers written as one code.
struct IIDC2TRIGGERCODE {
	uint32_t code;
	uint32_t mode;
	uint32_t sequence;
	uint32_t source;
};

struct IIDC2PAIRCODE {
	uint32_t code;
	uint32_t first;
	uint32_t second;
	uint32_t mask;
};

// A bit of a supported-value set word (0 the word of values 0..31) and the
// support-mask bit it gives; ended by a row whose bit is 0.
struct IIDC2SETBIT {
	uint32_t word;
	uint32_t bit;
	uint32_t mask;
};

extern const IIDC2CODE iidc2codes_onoff[];
extern const IIDC2CODE iidc2codes_devicereset[];
extern const IIDC2CODE iidc2codes_imageformat[];
extern const IIDC2SETBIT iidc2codes_imageformatsupport[];
extern const IIDC2CODE iidc2codes_fourlevels[];
extern const IIDC2CODE iidc2codes_threelevels[];
extern const IIDC2CODE iidc2codes_coolerstatus[];
extern const IIDC2CODE iidc2codes_readoutspeed[];
extern const IIDC2CODE iidc2codes_readoutdirection[];
extern const IIDC2CODE iidc2codes_footerformat[];
extern const IIDC2CODE iidc2codes_rtgclevel[];
extern const IIDC2CODE iidc2codes_aeelevel[];
extern const IIDC2CODE iidc2codes_triggersource[];
extern const IIDC2CODE iidc2codes_triggerenable[];
extern const IIDC2CODE iidc2codes_extractionstatus[];
extern const IIDC2CODE iidc2codes_valuezero[];
extern const IIDC2CODE iidc2codes_calibration[];
extern const IIDC2CODE iidc2codes_usergaintable[];
extern const IIDC2CODE iidc2codes_acquisition[];
extern const IIDC2CODE iidc2codes_basesensor[];
extern const IIDC2TRIGGERCODE iidc2codes_triggerparam[];
// Test pattern: TEST PATTERN, TEST PATTERN INVERTER.
extern const IIDC2PAIRCODE iidc2codes_testpattern[];
// Pixel format: PIXEL CODING, PIXEL SIZE.
extern const IIDC2PAIRCODE iidc2codes_pixelformat[];
// Output trigger kind: IO LINE SOURCE EXPANDED, IO LINE SOURCE
// (IIDC2CODE_NOTWRITTEN when only the expanded register is written).
extern const IIDC2PAIRCODE iidc2codes_outputtriggerkind[];
// Output trigger source: TIMER TRIGGER SOURCE EXPANDED, TIMER TRIGGER SOURCE.
extern const IIDC2PAIRCODE iidc2codes_outputtriggersource[];

constexpr uint32_t IIDC2CODE_NOTWRITTEN = 0xFFFFFFFF;

const IIDC2CODE *iidc2code_byvalue(const IIDC2CODE *table, uint32_t value);
const IIDC2CODE *iidc2code_bycode(const IIDC2CODE *table, uint32_t code);
const IIDC2PAIRCODE *iidc2code_pair(const IIDC2PAIRCODE *table, uint32_t code);
