/* Portability header shared by every library of the kit. */
#pragma once

#include <stdint.h>

/* Marks a C entry point that leaves its shared library; everything else is hidden. */
#if defined(__GNUC__)
#define ZELO_EXPORT __attribute__((visibility("default")))
#else
#define ZELO_EXPORT
#endif

/* Longest path the kit's fixed path buffers hold, terminator included. */
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

/* Number of elements of a fixed array. */
#ifndef _countof
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif
