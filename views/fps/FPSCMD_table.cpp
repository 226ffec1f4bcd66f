/*
 * The FPS command table: the seventeen commands in member order with their
 * value kind and the property groups an exchange refreshes (exposure 0x4,
 * readout area 0x400, timing 0x10000, image information 0x20000, trigger
 * 0x2, contrast enhance 0x100, system 0x40000, sensor cooler 0x80).
 */
#include "FPSCMD.h"

const FPSCOMMANDROW fpscommand_table[] = {
	{FPSCMD_SMD, "SMD", CMDTYPE_CHAR, 0x30404},
	{FPSCMD_FHO, "FHO", CMDTYPE_LONG, 0x30404},
	{FPSCMD_FHW, "FHW", CMDTYPE_LONG, 0x30404},
	{FPSCMD_FVO, "FVO", CMDTYPE_LONG, 0x30404},
	{FPSCMD_FVW, "FVW", CMDTYPE_LONG, 0x30404},
	{FPSCMD_SVO, "SVO", CMDTYPE_LONG, 0x400},
	{FPSCMD_SHB, "SHB", CMDTYPE_LONG, 0x30404},
	{FPSCMD_SVB, "SVB", CMDTYPE_LONG, 0x30404},
	{FPSCMD_SPX, "SPX", CMDTYPE_LONG, 0x30404},
	{FPSCMD_CEG, "CEG", CMDTYPE_LONG, 0x100},
	{FPSCMD_ACT, "ACT", CMDTYPE_CHAR, 0},
	{FPSCMD_AMD, "AMD", CMDTYPE_CHAR, 0x10006},
	{FPSCMD_ESC, "ESC", CMDTYPE_CHAR, 0x10006},
	{FPSCMD_DGS, "DGS", CMDTYPE_LONG, 0x40000},
	{FPSCMD_FDH, "FDH", CMDTYPE_FDHV, 0x30404},
	{FPSCMD_FDV, "FDV", CMDTYPE_FDHV, 0x30404},
	{FPSCMD_TMP, "TMP", CMDTYPE_REAL, 0x80},
	{0, nullptr, 0, 0},
};
