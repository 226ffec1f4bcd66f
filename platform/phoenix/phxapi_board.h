/* The board side of our Phoenix API stand-in, as the FireBird firmware
 * update tool reads it: board selection by number (channels 1 to 8), the
 * firmware designs of the library and of the board's flash, the revision
 * and PCI bus words, and firmware programming (the PCIe link word is in
 * phxapi.h: the Phoenix module reads it too). Included by phxapi.h; the
 * values are the stand-in's own. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t etAction;

/* The board variant of PHX_BOARD_VARIANT that opens a digital board. */
enum {
	PHX_BOARD_DIGITAL = PHX_DIGITAL,
};

/* Channels 5 to 8 of PHX_CHANNEL_NUMBER (the eight-channel boards). */
enum {
	PHX_CHANNEL_NUMBER_5 = 0x0500,
	PHX_CHANNEL_NUMBER_6 = 0x0600,
	PHX_CHANNEL_NUMBER_7 = 0x0700,
	PHX_CHANNEL_NUMBER_8 = 0x0800,
};

/* A programming that left part of the board at its old firmware. */
enum {
	PHX_WARNING_FW_PARTIALLY_UPDATED = 70,
};

/* Parameters of the firmware designs: the number of designs the library
 * carries, the design (1-based) whose name PHX_STR_DESIGN_LIB then reads,
 * and PHX_REV_FLASH, whose write with a null value programs the design of
 * PHX_FW_DESIGN_LIB (the libraries before 7.1.6). */
enum {
	PHX_FW_NUM_DESIGNS = 0xF100,
	PHX_FW_DESIGN_LIB = 0xF200,
	PHX_STR_DESIGN_LIB = 0xF300,
	PHX_REV_FLASH = 0xF400,
};

/* Bus bits of PHX_BOARD_INFO for a PCI board. */
enum {
	PHX_BOARD_INFO_PCI_3V = 0x1,
	PHX_BOARD_INFO_PCI_66M = 0x8,
};

/* Actions of PHX_Action. PHX_FIRMWARE_PROG programs the library design
 * `value` (1-based) into the board's flash and returns when programming
 * has ended: PHX_OK, PHX_WARNING_FW_PARTIALLY_UPDATED or an error. */
enum {
	PHX_FIRMWARE_PROG = 1,
};

ZELO_EXPORT etStat PHX_Action(tHandle handle, etAction action, uint32_t value, void *argument);

#ifdef __cplusplus
}
#endif
