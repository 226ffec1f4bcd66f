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

	uint32_t named = 0; /* the events a wait may answer */
	if (zelo_getcapability(cam, &named, 3))
		printf("events the camera names: 0x%02X\n", (unsigned)named);
	printf("no capture mode:\n");
	say("zelo_allocframe(3)", zelo_allocframe(cam, 3)); /* ZELOERR_NOTSTABLE */
	printf("snap (capture mode 0):\n");
	say("zelo_precapture(0)", zelo_precapture(cam, 0));
	say("zelo_allocframe(3)", zelo_allocframe(cam, 3));
	int32_t buffers = 0;
	if (say("zelo_getframecount", zelo_getframecount(cam, &buffers))) /* the number of buffers */
		printf("    %d buffers\n", (int)buffers);
	say("zelo_precapture(1)", zelo_precapture(cam, 1)); /* buffers exist: ZELOERR_NOTSTABLE */
	say("zelo_capture", zelo_capture(cam));             /* each buffer once, then it stops */
	events(ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND | ZELOWAIT_CAPEVENT_STOPPED,
	       ZELOWAIT_CAPEVENT_STOPPED);
	say("zelo_idle (stopped)", zelo_idle(cam)); /* nothing to stop: TRUE */
	void *top = NULL;
	int32_t rowbytes = 0;
	if (say("zelo_lockdata(2)", zelo_lockdata(cam, &top, &rowbytes, 2))) /* held until the next lock */
		printf("    %d bytes a row, first pixel %u\n", (int)rowbytes, *(const unsigned short *)top);
	say("zelo_unlockdata", zelo_unlockdata(cam)); /* TRUE; the frame and its pointer hold until the next lock */
	say("zelo_freeframe", zelo_freeframe(cam));

	printf("sequence (capture mode 1):\n");
	say("zelo_precapture(1)", zelo_precapture(cam, 1));
	say("zelo_allocframe(4)", zelo_allocframe(cam, 4));
	say("zelo_capture", zelo_capture(cam)); /* round the buffers until zelo_idle */
	events(ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND, ZELOWAIT_CAPEVENT_CYCLEEND);
	/* Late for frame 0: no stamp tells which frame a buffer holds, the count does. Buffer 0 held frame 0
	 * until frame 4 came; a count above 0 + 4 read after the lock says it holds a later one. */
	int32_t newest = -1, frames = 0;
	while (zelo_gettransferinfo(cam, &newest, &frames) && frames <= 2 * 4) {
		uint32_t ready = ZELOWAIT_CAPEVENT_FRAMEREADY;
		if (!zelo_wait(cam, &ready, 10000, NULL))
			break;
	}
	if (say("zelo_lockdata(0)", zelo_lockdata(cam, &top, &rowbytes, 0)) &&
	    zelo_gettransferinfo(cam, &newest, &frames))
		printf("    %d frames came: frame 0 %s\n", (int)frames, frames > 0 + 4 ? "was replaced" : "is there");
	uint32_t none = 0;
	say("zelo_wait, no events", zelo_wait(cam, &none, 0, NULL)); /* ZELOERR_INVALIDPARAM */
	say("zelo_freeframe", zelo_freeframe(cam));                  /* capturing: ZELOERR_BUSY */
	say("zelo_idle", zelo_idle(cam));
	/* A wait for an event this camera never sends ends at its time-out: zelo_idle does not end it. */
	uint32_t end = ZELOWAIT_CAPEVENT_EXPOSUREEND;
	if (say("zelo_wait(0x08)", zelo_wait(cam, &end, 200, NULL)))
		printf("    event 0x%02X\n", (unsigned)end);
	end = ZELOWAIT_CAPEVENT_EXPOSUREEND | ZELOWAIT_CAPEVENT_STOPPED;
	if (say("zelo_wait(0x18)", zelo_wait(cam, &end, 200, NULL)))
		printf("    event 0x%02X\n", (unsigned)end);
	say("zelo_freeframe", zelo_freeframe(cam));

	zelo_close(cam);
	zelo_uninit(NULL, NULL);
	return 0;
}
