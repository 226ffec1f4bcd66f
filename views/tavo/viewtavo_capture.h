/*
 * The words the TAVO view's capture code shares between its files: the
 * capture flag bits, the calibration states and the capture kinds.
 */
#pragma once

enum : unsigned {
	TAVOCAP_AUTOFIRE = 0x1,		// fire one trigger right after the start
	TAVOCAP_DARK = 0x20,		// a dark calibration capture runs
	TAVOCAP_SHADING = 0x40,		// a shading calibration capture runs
	TAVOCAP_CCU = 0x80,		// fires are required for the CCU
	TAVOCAP_MON_DEFERRED = 0x100,	// "MON" goes with the first fire
	TAVOCAP_LINEBUNDLE = 0x200,	// the view's line-bundle mode
};

enum : int {
	CALIBSTATE_NORMAL = 0x10000001,
	CALIBSTATE_DARK = 0x20000000,
	CALIBSTATE_SHADING = 0x40000000,
	CALIB_REQUESTED = 0x1,
	CALIB_RUNNING = 0x2,
	CALIB_DONE = 0x4,
	CALIB_FAILED = 0x8,
	CALIB_TOSTORE = 0x10,
};

enum : unsigned {
	RESTORE_BGC = 0x1,
	RESTORE_SHC = 0x2,
};

/* "CAPTURE MODE" values and the capture kinds of the command set. */
enum : int {
	CAPMODE_NORMAL = 1,
	CAPMODE_DARK = 2,
	CAPMODE_SHADING = 3,
	CAPKIND_NORMAL = 1,
	CAPKIND_DARK = 2,
	CAPKIND_SHADING = 4,
};

/* Results of the frame hooks. */
enum : int {
	FRAME_DELIVERED = 1,
	FRAME_BYCOPY = 2,
	FRAME_CALIBEND = (int)0x90000001,
	FRAME_SWALLOWED = (int)0x90000002,
	FRAME_CONSUMED = (int)0x90000004,
};
