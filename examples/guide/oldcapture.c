/* oldcapture: the old interface's capture: the capture mode before the buffers, a snap, a sequence and the events of each. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi3.h"

static HZELO cam;

/* A call's BOOL, and for FALSE the code and text that zelo_getlasterror gives. */
static ZELOBOOL say(const char *what, ZELOBOOL ok)
{
	char text[80] = "";
	if (ok)
		printf("  %-22s TRUE\n", what);
	else
		printf("  %-22s FALSE 0x%08X %s\n", what, (unsigned)zelo_getlasterror(cam, text, sizeof(text)), text);
	return ok;
}

/* Each event until one of `last`: zelo_wait answers one bit of the mask it is given. */
static void events(uint32_t mask, uint32_t last)
{
	for (int i = 0; i < 100; i++) {
		uint32_t event = mask; /* in: the events to wait for; out: the one that came */
		if (!zelo_wait(cam, &event, 10000, NULL)) {
			say("zelo_wait", 0);
			return;
		}
		int32_t newest = -1, frames = 0;
		zelo_gettransferinfo(cam, &newest, &frames);
		printf("  zelo_wait              event 0x%02X, %d frames\n", (unsigned)event, (int)frames);
		if (event & last)
			return;
	}
}

int main(int argc, char **argv)
{
	int32_t count = 0;
	if (!zelo_init(NULL, &count, NULL) || count < 1)
		return 1;
	if (!zelo_open(&cam, argc > 1 ? atoi(argv[1]) : 0, NULL))
		return zelo_uninit(NULL, NULL), 1;

	printf("no capture mode:\n");
	say("zelo_allocframe(3)", zelo_allocframe(cam, 3)); /* ZELOERR_NOTSTABLE */
	printf("snap (capture mode 0):\n");
	say("zelo_precapture(0)", zelo_precapture(cam, 0));
	say("zelo_allocframe(3)", zelo_allocframe(cam, 3));
	say("zelo_precapture(1)", zelo_precapture(cam, 1)); /* buffers exist: ZELOERR_NOTSTABLE */
	say("zelo_capture", zelo_capture(cam));             /* each buffer once, then it stops */
	events(ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND | ZELOWAIT_CAPEVENT_STOPPED,
	       ZELOWAIT_CAPEVENT_STOPPED);
	void *top = NULL;
	int32_t rowbytes = 0;
	if (say("zelo_lockdata(2)", zelo_lockdata(cam, &top, &rowbytes, 2))) /* held until the next lock */
		printf("    %d bytes a row, first pixel %u\n", (int)rowbytes, *(const unsigned short *)top);
	say("zelo_freeframe", zelo_freeframe(cam));

	printf("sequence (capture mode 1):\n");
	say("zelo_precapture(1)", zelo_precapture(cam, 1));
	say("zelo_allocframe(4)", zelo_allocframe(cam, 4));
	say("zelo_capture", zelo_capture(cam)); /* round the buffers until zelo_idle */
	events(ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND, ZELOWAIT_CAPEVENT_CYCLEEND);
	uint32_t none = 0;
	say("zelo_wait, no events", zelo_wait(cam, &none, 0, NULL)); /* ZELOERR_INVALIDPARAM */
	say("zelo_freeframe", zelo_freeframe(cam));                  /* capturing: ZELOERR_BUSY */
	say("zelo_idle", zelo_idle(cam));
	say("zelo_freeframe", zelo_freeframe(cam));

	zelo_close(cam);
	zelo_uninit(NULL, NULL);
	return 0;
}
