// Initialising the API, listing the cameras and opening the chosen one;
// the answers the user types.
#include "zeloconfig.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum {
	// An answer keeps at most this many characters.
	ANSWER_CHARS = 255,
	TEXT_BYTES = 256,
};

} // namespace

// Only the top bit marks an error: 0x80000001 gives 1, while 0 and 1 both give 0.
int failed(ZELOERR err)
{
	return ((uint32_t)err & 0x80000000u) ? 1 : 0;
}

bool read_answer(long &value)
{
	// The prompts end without a newline, so they must be flushed before the wait for input.
	fflush(stdout);
	char line[ANSWER_CHARS + 1];
	size_t n = 0;
	int c;
	bool any = false;
	while ((c = getchar()) != EOF) {
		any = true;
		if (c == '\n')
			break;
		// Reading goes on past 255 characters without storing, which leaves line[255] for the end
		// mark and no rest for the next question.
		if (n < ANSWER_CHARS)
			line[n++] = (char)c;
	}
	// An empty line sets any and reads as 0; only an immediate end of input returns false, with
	// value untouched.
	if (!any)
		return false;
	line[n] = 0;
	value = strtol(line, nullptr, 10);
	return true;
}

void show_zelodev_information(int index)
{
	char model[TEXT_BYTES] = {};
	char cameraid[TEXT_BYTES] = {};
	ZELODEV_STRING param;
	memset(&param, 0, sizeof(param));
	param.size = sizeof(param);
	param.iString = ZELO_IDSTR_MODEL;
	param.text = model;
	param.textbytes = sizeof(model);
	// Before the open, the index stands for the device.
	zelodev_getstring((HZELO)(intptr_t)index, &param);
	param.iString = ZELO_IDSTR_CAMERAID;
	param.text = cameraid;
	param.textbytes = sizeof(cameraid);
	zelodev_getstring((HZELO)(intptr_t)index, &param);
	model[sizeof(model) - 1] = 0;
	cameraid[sizeof(cameraid) - 1] = 0;
	printf("%d:\t%s (%s)\n", index + 1, model, cameraid);
}

// Null stands for a failed start, no camera, a failed open or a user who leaves. The caller ends
// the API in each of these cases, so nothing is undone here.
HZELO zelo_apiinit_and_devopen()
{
	static const int32_t initoption[] = { ZELOAPI_INITOPTION_DIRECTIO_HIGHOFFSET, ZELOAPI_INITOPTION_ENDMARK };
	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	init.initoptionbytes = sizeof(initoption);
	init.initoption = initoption;
	const ZELOERR err = zeloapi_init(&init);
	if (failed(err)) {
		printf("Error: %08x: failed zeloapi_init().  zeloapi.so is not installed or no camera is found.\n",
		       (unsigned)err);
		return nullptr;
	}

	const int count = init.iDeviceCount;
	int index = 0;
	if (count <= 0) {
		printf("Found no camera\n");
		return nullptr;
	} else if (count == 1) {
		// A single camera is opened without a question, with index left at 0.
		printf("Found a camera\n");
		show_zelodev_information(0);
	} else {
		printf("Found %d camera\n", count);
		printf("[Camera List]\n");
		for (int i = 0; i < count; i++)
			show_zelodev_information(i);
		printf("\nSelect Camera Index(0:Exit) > ");
		for (;;) {
			long value;
			if (!read_answer(value))
				return nullptr;
			// The range is tested on the long, before the cast, so a huge number can't wrap into a
			// valid index.
			if (value < 0 || value > count) {
				printf("Invalid camera index\n");
				continue;
			}
			if (value == 0)
				return nullptr;
			index = (int)value - 1;
			break;
		}
	}

	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	open.index = index;
	const ZELOERR r = zelodev_open(&open);
	if (failed(r)) {
		printf("Error: 0x%08X: Failed in zelodev_open()!\n", (unsigned)r);
		return nullptr;
	}
	return open.hzelo;
}
