// The IIDC camera-model table: one row per model pattern (tried in order, the
// first match wins), with the model kind that picks the camera's initialiser,
// its binning steps, cooler kind and bit-depth sets. Rows end with a row
// whose pattern is null.
#pragma once

#include <stdint.h>

struct camerainfo_row
{
	const char *pattern;	// '*' any rest, '?' any one character, '#' a digit
	const char *version;	// null: no version condition
	int32_t versionrule;	// 1 version >= text, -2 version < text, 0 equal
	int32_t modelkind;
	int32_t binningsteps;
	int32_t coolerkind;
	int32_t slowset;	// bit depths below the top scan speed; 0 one speed
	int32_t slowdefault;
	int32_t topset;		// bit depths at the top scan speed
	int32_t topdefault;
};

extern const camerainfo_row camerainfo[];
