/*
 * vexor2regmodels: which gen-2 register camera a model string names, and
 * the settings each model family gets at initialisation.
 *
 * Patterns match from the start of the model: '?' any character, '#' a
 * decimal digit, '*' accepts any rest; a pattern without '*' requires the
 * model to end where it ends (terminator or a control character).
 */
#pragma once

#include <stdint.h>

#include "cameramodel.h"

/* 1 when `model` matches `pattern`. */
int vexor2_modelmatch(const char *pattern, const char *model);

/* The model table's classification of a model and version (see the
 * exported entry get_vexor2type); true with both outputs written. */
bool vexor2_classify(const char *model, const char *version, CAMERAMODEL &model_out, int &value_out);

/* The settings of a USB model family. Tables end with a zero length. */
struct VEXOR2USB_MODELROW
{
	const char *pattern;
	const char *exactmodel;	    // the row holds only for exactly this model (null: any)
	int32_t unitfloor;	    // horizontal unit floor of the readout area
	int32_t contrast;	    // 1: the eight-step contrast gain table
	int32_t multiline;	    // 0 none, 1 heights {1, 2, 8}, 2 heights {1, 4}
	uint32_t flags;		    // first model flag set (VEXOR2USB_FLAG_*)
};

enum : uint32_t {
	VEXOR2USB_FLAG_BUFFEREDACQ = 0x1,
	VEXOR2USB_FLAG_GAPFOLLOWSBINNING = 0x2,
	VEXOR2USB_FLAG_DIRECTIOHIGHOFFSET = 0x4,
	VEXOR2USB_FLAG_READOUTDIRECTION = 0x8,
	/* second set */
	VEXOR2USB_FLAG2_RESTARTRECOVERY = 0x1,
	VEXOR2USB_FLAG2_BINNINGMASKSDIFFER = 0x2,
};

/* The first row matching `model`, or null. */
const VEXOR2USB_MODELROW *vexor2usb_findmodel(const char *model);

extern const double vexor2_contrastgains[8];
extern const double vexor2_rtgcintervals[4];
extern const double vexor2_multiline_128[3];
extern const double vexor2_multiline_71032[2];
/* Compatibility levels a camera is set to at open (null-ended). */
extern const char *const vexor2_limitedversions[];
