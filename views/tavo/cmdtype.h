/*
 * The value kinds of the serial command objects, shared by the TAVO command
 * classes and the FPS command classes: one code per class of value a
 * command carries.
 */
#pragma once

#include <stdint.h>

/* The value kind of a command object. */
typedef int32_t cmdtype;
enum : int32_t
{
	CMDTYPE_NOPARAM = 1,
	CMDTYPE_CHAR = 2,
	CMDTYPE_TEXT = 3,
	CMDTYPE_LONG = 4,
	CMDTYPE_REAL = 5,
	CMDTYPE_RGBLONG = 6,
	CMDTYPE_FDHV = 6, // the FPS four-value window commands take the same code
	CMDTYPE_SAR = 7,
	CMDTYPE_MBS = 8,
	CMDTYPE_SDHV = 9,
	CMDTYPE_LONG2 = 10,
	CMDTYPE_LONG_REAL = 11,
	CMDTYPE_LONG4 = 12,
	CMDTYPE_LONG5 = 13,
	CMDTYPE_DXS = 15,
	CMDTYPE_LTD = 16,
	CMDTYPE_DMX = 17,
};

/* The value kinds of the gen-1 line-scan command classes (a numbering of their own). */
enum : int32_t
{
	CMDTYPE_XNOPARAM = 1,
	CMDTYPE_XLONG1 = 2,
	CMDTYPE_XLONG2 = 3,
	CMDTYPE_XLONG3 = 4,
	CMDTYPE_XLONG4 = 5,
	CMDTYPE_XREAL_1 = 6,
	CMDTYPE_XREAL_3 = 7,
	CMDTYPE_XLONGREAL = 8,
	CMDTYPE_XRANGEARRAY = 9,
	CMDTYPE_XCM = 10,
	CMDTYPE_XLS = 11,
	CMDTYPE_XET = 12,
	CMDTYPE_XSS = 13,
	CMDTYPE_XSR = 14,
	CMDTYPE_XTP = 15, // also cmd_xGM
	CMDTYPE_XGL = 17,
	CMDTYPE_XCAI = 18,
	CMDTYPE_XZIGZAG = 19,
};

/* The value kinds of the gen-2 line-scan command classes. */
typedef int32_t cmd2type;
enum : int32_t
{
	CMD2TYPE_NOPARAM = 1,
	CMD2TYPE_LONG1 = 2,
	CMD2TYPE_LONG2 = 3,
	CMD2TYPE_LONG3 = 4,
	CMD2TYPE_LONG4 = 5,
	CMD2TYPE_TIME = 6,
	CMD2TYPE_TP = 7,
	CMD2TYPE_CM = 8,
	CMD2TYPE_SS = 9,
	CMD2TYPE_ZIGZAG = 10,
	CMD2TYPE_UE = 11,
	CMD2TYPE_FC = 12,
	CMD2TYPE_REGIONARRAY = 13,
	CMD2TYPE_LG = 14,
	CMD2TYPE_LD = 15,
};
