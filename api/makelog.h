/*
 * API call log records: the record buffer pool, the before-call and
 * after-call records of each call, system records and the body encodings.
 *
 * Layout of an API call record in this build (pointers are 8 bytes):
 * LOG_BASE (32), handle (8), message id (4), phase (4), result (4),
 * reserved (4), then the body; pointer fields of bodies are 8 bytes.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "i_zelolog.h"
#include "zelomsg.h"

enum {
	ZELOLOG_POOLBUFFERS = 8,
	ZELOLOG_BUFFERBYTES = 5120,
	ZELOLOG_APIHEADER = 56,
	ZELOLOG_BODYCAPACITY = ZELOLOG_BUFFERBYTES - ZELOLOG_APIHEADER
};

/* Body types of API call records. */
enum ZELOLOG_BODY {
	ZELOLOG_BODY_NONE = 0,
	ZELOLOG_BODY_BINARY = 257,
	ZELOLOG_BODY_LONG = 258,
	ZELOLOG_BODY_PTR = 259,
	ZELOLOG_BODY_STRING = 260,
	ZELOLOG_BODY_DOUBLE = 261,
	ZELOLOG_BODY_2LONG = 262,
	ZELOLOG_BODY_2PTR = 263,
	ZELOLOG_BODY_BINARYEX = 264,
	ZELOLOG_BODY_INIT = 266,
	ZELOLOG_BODY_OPEN = 267,
	ZELOLOG_BODY_HANDLE = 268,
	ZELOLOG_BODY_UNINIT = 269,
	ZELOLOG_BODY_CAPABILITY = 271,
	ZELOLOG_BODY_MODELINFO = 272,
	ZELOLOG_BODY_GETSTRING = 273,
	ZELOLOG_BODY_WAIT = 274,
	ZELOLOG_BODY_LOCK = 275,
	ZELOLOG_BODY_LOCKED = 276,
	ZELOLOG_BODY_ATTACH = 277,
	ZELOLOG_BODY_PROPVALUE = 278,
	ZELOLOG_BODY_PROPVALUEOUT = 279,
	ZELOLOG_BODY_FIRST16 = 280,
	ZELOLOG_BODY_NEXTID = 282,
	ZELOLOG_BODY_LONGAT = 283,
	ZELOLOG_BODY_VALUETEXT = 284,
	ZELOLOG_BODY_LOCKEDFRAME = 286,
	ZELOLOG_BODY_USERMEMORY = 287
};

/* System record codes (kind 50000): the word at offset 36. */
enum {
	ZELOLOG_SYSTEM_COMMENT = 1,
	ZELOLOG_SYSTEM_FOUNDMODELINFO = 2
};

/* Item kinds of the extended binary body. */
enum {
	ZELOLOG_ITEM_STRUCTURE = 1,
	ZELOLOG_ITEM_IMAGE = 4,
	ZELOLOG_ITEM_INITOPTION = 0x40000006,
	ZELOLOG_ITEM_GUID = 0x40000007
};

void initialize_zelologbuf();
void finalize_zelologbuf();
/* A free buffer, or null when none is (the call then leaves no records). */
LOG_BASE *prepare_zelologbuf();
void release_zelologbuf(LOG_BASE *buffer);
/* Says in a comment record how many calls found no free buffer since it last said so. */
void zelolog_unlogged_comment();

int zelolog_before_zeloproc(LOG_BASE *buffer, HZELO handle, ZELOMSG *msg);
void zelolog_after_zeloproc(LOG_BASE *buffer, int sequence, int result, HZELO handle, ZELOMSG *msg);
int make_zelolog_in(char *record, int capacity, ZELOMSG *msg);
int make_zelolog_out(char *record, int capacity, ZELOMSG *msg, int result);

void zelolog_foundmodelinfo(LOG_BASE *buffer, int index, int strid, const char *text, int bytes);
void zelolog_internal_comment(const char *text);
void zelolog_syspcidevinfo();

/* Encoders. */
uint8_t swap_nibble(uint8_t c);
void scramble_memcpy(void *dst, const void *src, size_t bytes);
int zelolog_scramble_strcpy(int start, char *dst, const char *text);
/* The 6-bit encoding: the encoded length of n input bytes, and the encoding itself (r = time mod 64). */
int zelolog_encoded_length(int n);
void zelolog_encode6(char *dst, int length, const uint8_t *src, int n, int r);
/* The 64 letters of the 6-bit encoding. */
extern const char zelolog_letters[65];
