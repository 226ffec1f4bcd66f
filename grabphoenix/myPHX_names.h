// Names of Phoenix ids as the Phoenix log writes them.
#pragma once

#include <stdint.h>

// Room for the text of an id that no table holds ("0x%08x").
struct phxname
{
	char text[24];
};

// The parameter's name (its option bits cleared first), or its number.
const char *etParam2text(uint32_t param, phxname &buffer);
const char *etAcq2text(uint32_t operation, phxname &buffer);
const char *etBufferParam2text(uint32_t param, phxname &buffer);
// "", "|PHX_CACHE_FLUSH", "|PHX_FORCE_REWRITE", both, or the number.
const char *etOption2text(uint32_t options, phxname &buffer);
