/*
 * vexor2testpattern: the test pattern codes of the register layer against
 * the TEST PATTERN KIND values and the option records' kind index, and the
 * kinds a capability mask offers. Both register views convert with these.
 */
#pragma once

#include "array.h"

/* The TEST PATTERN KIND of a register-layer code (2..9); 0 for the code
 * of "off" (1) and for codes without a kind. */
int vexor2_testpattern_kind(unsigned int code);
/* The register-layer code of a TEST PATTERN KIND; 0 when it has none. */
unsigned int vexor2_testpattern_code(int kind);
/* The option record slot of a kind (FLAT 0 .. DIAGONAL 3); -1 for kinds
 * without one. */
int vexor2_testpattern_index(int kind);
/* The kinds a test pattern capability mask offers, ascending: bits 1..4
 * plain kinds, bit 0x1000000 their inverted variants too. */
void vexor2_testpattern_kinds(unsigned int mask, array_long &kinds);
