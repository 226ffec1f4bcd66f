// Direct gain tables of the camera views: the gain ratio each GAIN register
// value stands for, used in direct gain mode.
#pragma once

enum { VALUETABLE_CONTRASTGAIN_SONY_SCMOS_COUNT = 241 };

extern const double valuetable_contrastgain_sony_scmos[VALUETABLE_CONTRASTGAIN_SONY_SCMOS_COUNT];
