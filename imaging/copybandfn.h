/* The band function of a frame copy split by rows over several threads:
 * it copies rows row0..row0+rows-1 of its job, reading only what those rows
 * need and writing only those rows, and stops between rows once abort is
 * set (abort may be null). */
#pragma once

#include <atomic>
#include <stdint.h>

typedef void (*copybandfn)(const void *job, int32_t row0, int32_t rows, const std::atomic<int> *abort);
