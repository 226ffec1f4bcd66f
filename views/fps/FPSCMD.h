/*
 * FPS_COMMAND: the seventeen commands of the FPS family, one object each,
 * built from the command table (FPSCMD_table.cpp), and the time-out of one
 * exchange. The sensor information object holds one by value; the model's
 * factory marks what the model supports, the view sends the texts.
 */
#pragma once

#include "fpscommand.h"

/* The commands in member order. */
enum : int
{
	FPSCMD_SMD, // sensor mode letter
	FPSCMD_FHO, // camera-side window: horizontal offset
	FPSCMD_FHW, // width
	FPSCMD_FVO, // vertical offset
	FPSCMD_FVW, // height
	FPSCMD_SVO, // vertical position of the panoramic band
	FPSCMD_SHB, // horizontal binning factor
	FPSCMD_SVB, // vertical binning factor
	FPSCMD_SPX, // binning code
	FPSCMD_CEG, // gain setting
	FPSCMD_ACT, // letter command
	FPSCMD_AMD, // trigger-group letter
	FPSCMD_ESC, // trigger source letter
	FPSCMD_DGS, // camera status word
	FPSCMD_FDH, // horizontal window of two sensor halves
	FPSCMD_FDV, // vertical window of two sensor halves
	FPSCMD_TMP, // sensor temperature
	FPSCMD_COUNT
};

/* One row of the command table. */
struct FPSCOMMANDROW
{
	int32_t member;
	const char *mnemonic;
	int32_t cmdtype;
	int32_t flags; // the property groups to refresh after an exchange (both masks)
};
/* The rows in member order, ending with an empty row. */
extern const FPSCOMMANDROW fpscommand_table[];

class FPS_COMMAND
{
public:
	FPS_COMMAND();
	~FPS_COMMAND();

	FPS_COMMAND(const FPS_COMMAND &) = delete;
	FPS_COMMAND &operator=(const FPS_COMMAND &) = delete;

	/* 1 when every command could be made (memory). */
	int is_valid() const;
	/* Milliseconds one exchange with the command may take. */
	int get_timeout(const fpscommand *cmd) const;
	/* The command with this mnemonic (case-insensitive), or null. */
	fpscommand *find(const char *mnemonic) const;
	fpscommand *get(int member) const { return (member >= 0 && member < FPSCMD_COUNT) ? command[member] : nullptr; }

	fcmd_char *SMD() const { return static_cast<fcmd_char *>(command[FPSCMD_SMD]); }
	fcmd_long *FHO() const { return static_cast<fcmd_long *>(command[FPSCMD_FHO]); }
	fcmd_long *FHW() const { return static_cast<fcmd_long *>(command[FPSCMD_FHW]); }
	fcmd_long *FVO() const { return static_cast<fcmd_long *>(command[FPSCMD_FVO]); }
	fcmd_long *FVW() const { return static_cast<fcmd_long *>(command[FPSCMD_FVW]); }
	fcmd_long *SVO() const { return static_cast<fcmd_long *>(command[FPSCMD_SVO]); }
	fcmd_long *SHB() const { return static_cast<fcmd_long *>(command[FPSCMD_SHB]); }
	fcmd_long *SVB() const { return static_cast<fcmd_long *>(command[FPSCMD_SVB]); }
	fcmd_long *SPX() const { return static_cast<fcmd_long *>(command[FPSCMD_SPX]); }
	fcmd_long *CEG() const { return static_cast<fcmd_long *>(command[FPSCMD_CEG]); }
	fcmd_char *ACT() const { return static_cast<fcmd_char *>(command[FPSCMD_ACT]); }
	fcmd_char *AMD() const { return static_cast<fcmd_char *>(command[FPSCMD_AMD]); }
	fcmd_char *ESC() const { return static_cast<fcmd_char *>(command[FPSCMD_ESC]); }
	fcmd_long *DGS() const { return static_cast<fcmd_long *>(command[FPSCMD_DGS]); }
	fcmd_FDHV *FDH() const { return static_cast<fcmd_FDHV *>(command[FPSCMD_FDH]); }
	fcmd_FDHV *FDV() const { return static_cast<fcmd_FDHV *>(command[FPSCMD_FDV]); }
	fcmd_real *TMP() const { return static_cast<fcmd_real *>(command[FPSCMD_TMP]); }

	fpscommand *command[FPSCMD_COUNT];
	double extra_time;

private:
	void release();
};
