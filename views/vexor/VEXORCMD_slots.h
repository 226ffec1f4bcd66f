/*
 * The command table of VEXOR_COMMAND: one row per command in table order,
 * with the member name, the command class, the attribute (1 setting or
 * action, 2 inquiry), the reply buffer size of the no-value commands and
 * the mnemonic.
 *
 * VEXORCMD_SLOTS(ROW) expands ROW once per command; VEXORCMD.h declares the
 * members and slot numbers from it and VEXORCMD_table.cpp the data rows, so
 * the two cannot disagree.
 */
#pragma once

// clang-format off
#define VEXORCMD_SLOTS(S) \
	S(SR,  cmd_xSR,         2, 0,   "SR") \
	S(CB,  cmd_xnoparam,    2, 8,   "CB") \
	S(CT,  cmd_xnoparam,    2, 64,  "CT") \
	S(OT,  cmd_xnoparam,    2, 128, "OT") \
	S(RR,  cmd_xnoparam,    2, 32,  "RR") \
	S(NS,  cmd_xnoparam,    2, 64,  "NS") \
	S(RM,  cmd_xnoparam,    2, 8,   "RM") \
	S(FR,  cmd_xnoparam,    2, 8,   "FR") \
	S(ML,  cmd_xnoparam,    2, 8,   "ML") \
	S(HP,  cmd_xnoparam,    2, 8,   "HP") \
	S(IT,  cmd_xnoparam,    1, 8,   "IT") \
	S(LS,  cmd_xLS,         1, 0,   "LS") \
	S(SS,  cmd_xSS,         1, 0,   "SS") \
	S(ET,  cmd_xET,         1, 0,   "ET") \
	S(OM,  cmd_xlong1,      1, 0,   "OM") \
	S(MR1, cmd_xnoparam,    2, 128, "MR") \
	S(MR2, cmd_xnoparam,    2, 128, "MR") \
	S(NR,  cmd_xnoparam,    2, 128, "NR") \
	S(TL,  cmd_xnoparam,    2, 64,  "TL") \
	S(TP,  cmd_xTP,         1, 0,   "TP") \
	S(ME,  cmd_xrangearray, 1, 0,   "ME") \
	S(BP,  cmd_xlong2,      1, 0,   "BP") \
	S(DP2, cmd_xlong2,      1, 0,   "DP") \
	S(DP3, cmd_xlong3,      1, 0,   "DP") \
	S(VO,  cmd_xlong1,      1, 0,   "VO") \
	S(ST,  cmd_xnoparam,    1, 8,   "ST") \
	S(BM,  cmd_xlong1,      1, 0,   "BM") \
	S(SP,  cmd_xnoparam,    1, 8,   "SP") \
	S(GA2, cmd_xlong2,      1, 0,   "GA") \
	S(GA3, cmd_xlong3,      1, 0,   "GA") \
	S(GW,  cmd_xlong1,      1, 0,   "GW") \
	S(AI,  cmd_xlong1,      1, 0,   "AI") \
	S(AA,  cmd_xnoparam,    1, 8,   "AA") \
	S(DB,  cmd_xnoparam,    1, 8,   "DB") \
	S(GT2, cmd_xlong2,      1, 0,   "GT") \
	S(GT3, cmd_xlong3,      1, 0,   "GT") \
	S(GL1, cmd_xGL,         2, 0,   "GL") \
	S(GL2, cmd_xGL,         2, 0,   "GL") \
	S(GN,  cmd_xnoparam,    2, 8,   "GN") \
	S(DA,  cmd_xnoparam,    1, 8,   "DA") \
	S(BA,  cmd_xnoparam,    1, 8,   "BA") \
	S(CI,  cmd_xnoparam,    1, 8,   "CI") \
	S(FL,  cmd_xnoparam,    2, 8,   "FL") \
	S(OW,  cmd_xlong2,      1, 0,   "OW") \
	S(OR,  cmd_xlong2,      1, 0,   "OR") \
	S(CW,  cmd_xlongreal,   1, 0,   "CW") \
	S(CR,  cmd_xlong2,      1, 0,   "CR") \
	S(OU,  cmd_xlong2,      1, 0,   "OU") \
	S(CU,  cmd_xlongreal,   1, 0,   "CU") \
	S(CS,  cmd_xlong2,      1, 0,   "CS") \
	S(CL,  cmd_xlong2,      1, 0,   "CL") \
	S(BS2, cmd_xlong2,      1, 0,   "BS") \
	S(BS4, cmd_xlong4,      1, 0,   "BS") \
	S(JS,  cmd_xlong3,      1, 0,   "JS") \
	S(OE,  cmd_xrangearray, 1, 0,   "OE") \
	S(ES,  cmd_xrangearray, 1, 0,   "ES") \
	S(CM,  cmd_xCM,         1, 0,   "CM") \
	S(IL,  cmd_xlong2,      1, 0,   "IL") \
	S(GM,  cmd_xGM,         1, 0,   "GM") \
	S(DF,  cmd_xlong3,      1, 0,   "DF") \
	S(FT,  cmd_xnoparam,    1, 8,   "FT") \
	S(CP,  cmd_xnoparam,    1, 8,   "CP") \
	S(DT,  cmd_xlong1,      1, 0,   "DT") \
	S(BG,  cmd_xBG,         1, 0,   "BG") \
	S(CAI, cmd_xCAI,        2, 0,   "?CAI") \
	S(FB,  cmd_xlong1,      1, 0,   "FB") \
	S(PS,  cmd_xZigzag,     2, 0,   "PS") \
	S(PL,  cmd_xZigzag,     2, 0,   "PL") \
	S(PY,  cmd_xZigzag,     2, 0,   "PY")
// clang-format on
