/*
 * The command table of VEXOR2_COMMAND: one row per command in table order,
 * with the member name, the command class, the attribute (1 set, 2 query,
 * 3 indexed query), the reply buffer size of the text classes and the
 * mnemonic.
 *
 * VEXORCMD2_SLOTS(ROW) expands ROW once per command; VEXORCMD2.h declares
 * the members and slot numbers from it and VEXORCMD2_table.cpp the data rows.
 */
#pragma once

// clang-format off
#define VEXORCMD2_SLOTS(S) \
	S(AA,    cmd2_xlong1,       1, 0,   "AA") \
	S(AE,    cmd2_xtime,        1, 0,   "AE") \
	S(AI,    cmd2_xlong1,       1, 0,   "AI") \
	S(AQ,    cmd2_xnoparam,     2, 64,  "AQ") \
	S(BA,    cmd2_xnoparam,     1, 8,   "BA") \
	S(BG1,   cmd2_xlong1,       1, 0,   "BG") \
	S(BG2,   cmd2_xBG2,         1, 0,   "BG") \
	S(BJ,    cmd2_xBJ,          3, 0,   "BJ") \
	S(BS2,   cmd2_xlong2,       1, 0,   "BS") \
	S(BS4,   cmd2_xlong4,       1, 0,   "BS") \
	S(CAI_B, cmd2_x14inq,       2, 64,  "?CAI B") \
	S(CAI_H, cmd2_x14inq,       2, 64,  "?CAI H") \
	S(CAI_I, cmd2_x14inq,       2, 64,  "?CAI I") \
	S(CAI_N, cmd2_x14inq,       2, 64,  "?CAI N") \
	S(CAI_T, cmd2_x14inq,       2, 64,  "?CAI T") \
	S(CAI_V, cmd2_x14inq,       2, 64,  "?CAI V") \
	S(CF,    cmd2_xlong3,       1, 0,   "CF") \
	S(CI,    cmd2_xnoparam,     1, 8,   "CI") \
	S(CL,    cmd2_xlong2,       1, 0,   "CL") \
	S(CM,    cmd2_xCM,          1, 0,   "CM") \
	S(CP,    cmd2_xnoparam,     1, 8,   "CP") \
	S(CS,    cmd2_xlong2,       1, 0,   "CS") \
	S(CT,    cmd2_xnoparam,     2, 64,  "CT") \
	S(DB,    cmd2_xnoparam,     1, 8,   "DB") \
	S(DC,    cmd2_xlong1,       1, 0,   "DC") \
	S(DF,    cmd2_xlong1,       1, 0,   "DF") \
	S(DV,    cmd2_xlong1,       1, 0,   "DV") \
	S(ES,    cmd2_xregionarray, 1, 0,   "ES") \
	S(FB,    cmd2_xlong1,       1, 0,   "FB") \
	S(FC,    cmd2_xFC,          2, 0,   "FC") \
	S(GA,    cmd2_xlong1,       1, 0,   "GA") \
	S(GI,    cmd2_xlong1,       1, 0,   "GI") \
	S(GM,    cmd2_xlong1,       1, 0,   "GM") \
	S(GN,    cmd2_xnoparam,     2, 8,   "GN") \
	S(GT2,   cmd2_xlong2,       1, 0,   "GT") \
	S(GT3,   cmd2_xlong3,       1, 0,   "GT") \
	S(GW,    cmd2_xlong1,       1, 0,   "GW") \
	S(IT,    cmd2_xnoparam,     1, 8,   "IT") \
	S(JS,    cmd2_xlong3,       1, 0,   "JS") \
	S(LD,    cmd2_xLD,          1, 0,   "LD") \
	S(LG,    cmd2_xLG,          1, 0,   "LG") \
	S(LT,    cmd2_xlong1,       1, 0,   "LT") \
	S(MR1,   cmd2_xnoparam,     2, 128, "MR") \
	S(MR2,   cmd2_xnoparam,     2, 128, "MR") \
	S(MT1,   cmd2_xnoparam,     2, 64,  "MT") \
	S(MT2,   cmd2_xnoparam,     2, 64,  "MT") \
	S(NS,    cmd2_xnoparam,     2, 64,  "NS") \
	S(OE,    cmd2_xregionarray, 1, 0,   "OE") \
	S(OM,    cmd2_xlong1,       1, 0,   "OM") \
	S(QF,    cmd2_xQFn,         2, 16,  "QF") \
	S(QH,    cmd2_xQH,          2, 0,   "QH") \
	S(QR,    cmd2_xnoparam,     2, 16,  "QR") \
	S(RG,    cmd2_xnoparam,     2, 16,  "RG") \
	S(RO,    cmd2_xlong1,       1, 0,   "RO") \
	S(RR,    cmd2_xnoparam,     2, 32,  "RR") \
	S(RW,    cmd2_xnoparam,     2, 8,   "RW") \
	S(SP,    cmd2_xnoparam,     1, 8,   "SP") \
	S(SR,    cmd2_xnoparam,     2, 8,   "SR") \
	S(SS,    cmd2_xSS,          1, 0,   "SS") \
	S(SST,   cmd2_xtime_sp1,    1, 0,   "SS") \
	S(TD,    cmd2_xlong1,       1, 0,   "TD") \
	S(TE,    cmd2_xtime_sp1,    1, 0,   "TE") \
	S(TI,    cmd2_xTI,          1, 0,   "TI") \
	S(TP,    cmd2_xTP,          1, 0,   "TP") \
	S(TR,    cmd2_xlong1,       1, 0,   "TR") \
	S(UE,    cmd2_xUE,          1, 0,   "UE") \
	S(UI,    cmd2_xlong1,       1, 0,   "UI") \
	S(VER,   cmd2_x14inq,       2, 64,  "?VER") \
	S(WF,    cmd2_xnoparam,     2, 8,   "WF") \
	S(WO,    cmd2_xlong1,       1, 0,   "WO") \
	S(PS,    cmd2_xZigzag,      2, 0,   "PS") \
	S(PL,    cmd2_xZigzag,      2, 0,   "PL") \
	S(PY,    cmd2_xZigzag,      2, 0,   "PY") \
	S(PO,    cmd2_xZigzag,      2, 0,   "PO")
// clang-format on
