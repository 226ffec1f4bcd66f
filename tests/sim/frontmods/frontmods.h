/*
 * Control interface of the test camera modules: a test loads the same copy
 * of a module that the front library loads and steers and reads it here.
 */
#pragma once

#include <stdint.h>

/* One message as the recording module received it. */
struct frontrec_msg {
	void *handle;
	int32_t id;
	int32_t param;
	void *data;
	int32_t bytes;
	intptr_t extra;
	/* The first bytes of what data pointed to during the call. */
	uint8_t content[256];
	int32_t contentbytes;
	/* 1 for messages that reached the proxy object. */
	int32_t proxy;
};

extern "C" {
typedef void (*frontrec_reset_fn)();
typedef int (*frontrec_count_fn)();
typedef int (*frontrec_get_fn)(int index, frontrec_msg *out);
typedef void (*frontrec_set_answer_fn)(int32_t id, int32_t answer);
typedef void (*frontrec_set_devices_fn)(int count);
/* Whether the module keeps its journal of messages (on unless switched off). */
typedef void (*frontrec_set_recording_fn)(int on);
typedef void (*frontrec_set_string_fn)(int device, int32_t strid, const char *text);
typedef void (*frontrec_set_value_fn)(int32_t prop, double value);
typedef void *(*frontrec_address_fn)(int device);
/* The next device message with this id waits in the module until
 * frontrec_release (with hold_count, the next count of them);
 * frontrec_wait_held answers 1 once all of them wait there (0 when they had
 * not come within the time-out). */
typedef void (*frontrec_hold_fn)(int32_t id);
typedef void (*frontrec_hold_count_fn)(int32_t id, int count);
typedef int (*frontrec_wait_held_fn)(int timeout_ms);
typedef void (*frontrec_release_fn)();
}

/* Old-style module: the calls it received, as text lines "name(args)". */
extern "C" {
typedef const char *(*frontold_journal_fn)();
typedef void (*frontold_reset_fn)();
typedef void (*frontold_fail_fn)(const char *name, int32_t code);
}
