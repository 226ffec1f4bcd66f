// The module's free-form debug records (text or binary), written into the
// front library's API call log through the sink it hands to the module.
#pragma once

#include <stdint.h>

class I_ZELOLOG;

// Longest text of one record, its terminator included, and longest binary
// payload, its padding included: longer payloads are cut.
#define DEBUGLOG_MAXTEXT 472
#define DEBUGLOG_MAXBINARY 480

// Tag of the records that say why a registry section file was not read.
#define DEBUGLOG_TAG_REGISTRY 0x3111

// Accepts the sink when its version word without bit 0x10 is 0x100: 1;
// otherwise 0 and the previous state stays.
int debuglog_setup(I_ZELOLOG *sink, int option);
// With an accepted sink and option bit 0x10: one text record.
void debuglog_format(int tag, const char *format, ...) __attribute__((format(printf, 2, 3)));
// With an accepted sink and option bit 0x10: one binary record.
void debuglog_binary(const void *data, int len, int tag);
