/*
 * vexor2testpattern: the test pattern code table of the register views.
 */
#include "vexor2testpattern.h"

namespace {

struct patternrow {
	int kind;
	unsigned int code;
	int index;
	// Capability bit of the plain kind (the inverted kind has 0).
	unsigned int bit;
};

const patternrow patterns[] = {
	{ 2, 2, 0, 0x2 },   // FLAT
	{ 3, 3, 0, 0 },     // IFLAT
	{ 4, 4, 1, 0x4 },   // HORZGRADATION
	{ 5, 5, 1, 0 },     // IHORZGRADATION
	{ 6, 6, 2, 0x8 },   // VERTGRADATION
	{ 7, 7, 2, 0 },     // IVERTGRADATION
	{ 10, 8, 3, 0x10 }, // DIAGONAL
	{ 11, 9, 3, 0 },    // IDIAGONAL
	{ 0, 0, -1, 0 },
};

enum : unsigned int { INVERTED_VARIANTS = 0x1000000 };

} // namespace

int vexor2_testpattern_kind(unsigned int code)
{
	for (const patternrow *r = patterns; r->kind; r++)
		if (r->code == code)
			return r->kind;
	return 0;
}

unsigned int vexor2_testpattern_code(int kind)
{
	for (const patternrow *r = patterns; r->kind; r++)
		if (r->kind == kind)
			return r->code;
	return 0;
}

int vexor2_testpattern_index(int kind)
{
	for (const patternrow *r = patterns; r->kind; r++)
		if (r->kind == kind)
			return r->index;
	return -1;
}

void vexor2_testpattern_kinds(unsigned int mask, array_long &kinds)
{
	for (const patternrow *r = patterns; r->kind; r++) {
		// An inverted kind follows its plain row's bit.
		const unsigned int bit = r->bit ? r->bit : (r - 1)->bit;
		if ((mask & bit) && (r->bit || (mask & INVERTED_VARIANTS)))
			kinds.append(r->kind);
	}
}
