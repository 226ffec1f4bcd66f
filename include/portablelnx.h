/* Portability header shared by every library of the kit. */
#pragma once

#include <stdint.h>

/* Marks a C entry point that leaves its shared library; everything else is hidden. */
#if defined(__GNUC__)
#define ZELO_EXPORT __attribute__((visibility("default")))
#else
#define ZELO_EXPORT
#endif
