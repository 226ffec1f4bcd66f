/*
 * What one write of the sensor-mode group carries from the setter's entry
 * through a model branch to the re-fits and the tail (the view's
 * viewtavo_sensormode*.cpp only).
 */
#pragma once

#include "viewtavo.h"
#include "zeloerr.h"

enum {
	SM_AREA = 1,
	SM_LINE = 3,
	SM_TDI = 4,
	SM_PARTIALAREA = 6,
	SM_MULTILINE = 8,
	SM_SLITLINE = 9,
	SM_TDIEXTENDED = 10,
	SM_PROGRESSIVE = 12,
	SM_SPLITVIEW = 14,
	SM_DUALLIGHTSHEET = 16,
	/* TRIGGER SOURCE values. */
	SMSRC_INTERNAL = 1,
	SMSRC_EXTERNAL = 2,
	SMSRC_SOFTWARE = 3,
	SMSRC_MASTERPULSE = 4,
	/* The trigger-source codes the command set keeps. */
	SMCODE_INTERNAL = 1,
	SMCODE_EXTERNAL = 3,
	SMCODE_SOFTWARE = 4,
	SMCODE_MASTERPULSE = 5,
};

struct viewtavo::SENSORMODECHANGE {
	int mode = 0;		// the value written
	int previous = 0;	// the mode before (copy 0, or the view's copy)
	int source = 0;		// TRIGGER SOURCE
	int start = 0;		// TRIGGER MODE is START
	int active = 0;		// TRIGGER ACTIVE
	char amd = 0;		// the AMD letter branches D and E sent (0: none)
	int vertical = 0;	// branch D: the vertical area goes out again
	int followup = 0;	// 2: re-fits F1-F2 and F3, 1: F3 only
	int result = 1;		// the last send's result
	int failure = 0;	// the first refusal in the sequence (0: none)

	/* Records one send's result; returns it. */
	int note(int r)
	{
		result = r;
		if (r < 0 && failure == 0)
			failure = r;
		return r;
	}
	/* What the whole sequence answers: its first refusal, else the last result. */
	int answer() const { return failure != 0 ? failure : result; }
};
