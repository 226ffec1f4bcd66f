// The table of error texts: rows sorted by code (compared as unsigned),
// ending with a row whose text is null.
#pragma once

#include "zeloerr.h"

struct ZELOERR_TEXT
{
	ZELOERR code;
	const char *text;
};

extern const ZELOERR_TEXT zeloerr_texts[];
