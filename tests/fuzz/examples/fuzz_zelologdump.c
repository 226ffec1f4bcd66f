/*
 * zelologdump's reader on any file: the program itself, its main renamed,
 * reads the input as it reads a log from disk and prints its lines and its
 * failures to /dev/null.
 */
#define _POSIX_C_SOURCE 200809L /* fmemopen */

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#define main zelologdump_main
#include "zelologdump.c"
#undef main

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static FILE *sink;
	if (sink == NULL)
		sink = fopen("/dev/null", "w");
	/* An empty buffer is no stream to fmemopen: /dev/null is the empty file. */
	FILE *in = size > 0 ? fmemopen((void *)data, size, "r") : fopen("/dev/null", "rb");
	if (in == NULL || sink == NULL)
		return 0;
	const struct output out = { sink, sink };
	dump(in, "input", &out);
	fclose(in);
	return 0;
}
