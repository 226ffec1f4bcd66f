/* errors: the text of a failure's code, before initialisation, after a failed open and with a camera open. */
#include <stdio.h>

#include "zeloapi4.h"

/* zelodev_getstring with the code in place of a string id. */
static void text_of(const char *when, HZELO h, ZELOERR code)
{
	char text[256] = "";
	ZELODEV_STRING s = { .size = sizeof(s), .iString = code, .text = text, .textbytes = sizeof(text) };
	ZELOERR err = zelodev_getstring(h, &s);
	printf("%s: 0x%08X -> 0x%08X \"%s\"\n", when, (unsigned)code, (unsigned)err, text);
}

int main(void)
{
	/* A failed initialisation: its code, asked with no handle. */
	ZELOAPI_INIT bad = { .size = 8 };
	ZELOERR err = zeloapi_init(&bad);
	text_of("init failed", NULL, err);
	text_of("another code", NULL, ZELOERR_NOCAMERA); /* only the failure's own code */

	ZELOAPI_INIT init = { .size = sizeof(init) };
	if (zeloapi_init(&init) < 0)
		return 1;
	ZELODEV_OPEN open = { .size = sizeof(open), .index = init.iDeviceCount }; /* one too far */
	err = zelodev_open(&open);
	text_of("open failed", NULL, err); /* no camera open to ask */

	ZELODEV_OPEN first = { .size = sizeof(first), .index = 0 };
	if (zelodev_open(&first) < 0)
		return zeloapi_uninit(), 1;
	text_of("asked of camera 0", first.hzelo, err);
	text_of("a capture failure", first.hzelo, zelocap_start(first.hzelo, ZELOCAP_START_SNAP));
	text_of("no such code", first.hzelo, (ZELOERR)0x80000999);
	text_of("a success", first.hzelo, ZELOERR_SUCCESS);

	zelodev_close(first.hzelo);
	zeloapi_uninit();
	return 0;
}
