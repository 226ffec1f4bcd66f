// The camera identity a family's detection hands to its view: what the
// camera said it is and what the model table made of it. The first three
// members are laid out as the discovery's fake camera identity.
#pragma once

#include <stdint.h>

struct VIEWSTRINGINFO
{
	char model[128];	// model text ("?CAI T" answer or the grabber's own)
	char version[64];	// version text
	int32_t cameramodel;	// model code of the family's model table
	char orgmodel[64];	// the camera's "?ORG" answer, when asked
	int32_t viewflags;	// the model's view flags word
};
