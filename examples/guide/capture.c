/* capture: a snap fills each buffer once and stops; a sequence goes round the buffers until stopped. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi4.h"

static HZELO cam;
static HZELOWAIT waiter;
static int32_t happened; /* the event the last wait answered */

static ZELOERR wait_for(int32_t events, int32_t timeout)
{
	ZELOWAIT_START w = { .size = sizeof(w), .eventmask = events, .timeout = timeout };
	ZELOERR err = zelowait_start(waiter, &w);
	happened = w.eventhappened;
	return err;
}

static int32_t frames_so_far(void)
{
	ZELOCAP_TRANSFERINFO info = { .size = sizeof(info) }; /* iKind 0: frames */
	zelocap_transferinfo(cam, &info);
	return info.nFrameCount;
}

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 0 };
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;
	cam = open.hzelo;
	ZELOWAIT_OPEN wo = { .size = sizeof(wo), .hzelo = cam };
	if (zelobuf_alloc(cam, 4) < 0 || zelowait_open(&wo) < 0)
		return zelodev_close(cam), zeloapi_uninit(), 1;
	waiter = wo.hwait;
	printf("events the camera names: 0x%08X\n", (unsigned)wo.supportevent); /* ZELOWAIT_CAPEVENT_* bits and more */

	/* Snap: four frames into the four buffers, then the capture stops by itself. */
	zelocap_start(cam, ZELOCAP_START_SNAP);
	ZELOERR err = wait_for(ZELOWAIT_CAPEVENT_STOPPED, 10000);
	printf("snap: stopped 0x%08X after %d frames\n", (unsigned)err, (int)frames_so_far());
	err = wait_for(ZELOWAIT_CAPEVENT_FRAMEREADY, 0); /* the frames came meanwhile */
	printf("snap: one frame-ready event 0x%08X stands for all %d\n", (unsigned)err, (int)frames_so_far());
	err = wait_for(ZELOWAIT_CAPEVENT_FRAMEREADY, 0);
	printf("snap: no second one 0x%08X\n", (unsigned)err); /* ZELOERR_TIMEOUT */

	/* A lock's pointer holds until the next lock: a camera may hand out one address for every lock. */
	const void *seen[4];
	int addresses = 0;
	for (int b = 0; b < 4; b++) {
		ZELOBUF_FRAME f = { .size = sizeof(f), .iFrame = b };
		if (zelobuf_lockframe(cam, &f) < 0)
			continue;
		int k = 0;
		while (k < addresses && seen[k] != f.buf)
			k++;
		if (k == addresses)
			seen[addresses++] = f.buf;
	}
	printf("snap: buffers 0 to 3 locked one after another at %d address%s\n", addresses, addresses > 1 ? "es" : "");

	/* Sequence: frame n lands in buffer n % 4, round and round until zelocap_stop. */
	zelocap_start(cam, ZELOCAP_START_SEQUENCE);
	int32_t next = 0;
	while (next < 8 && wait_for(ZELOWAIT_CAPEVENT_FRAMEREADY, 10000) >= 0) {
		const int32_t count = frames_so_far();
		if (count == next) /* the frames of this event were read with the last one */
			continue;
		printf("sequence: one event, frames %d to %d\n", (int)next, (int)count - 1);
		for (; next < count; next++) {
			ZELOBUF_FRAME f = { .size = sizeof(f), .iFrame = next % 4 };
			if (zelobuf_lockframe(cam, &f) < 0) /* held now, until the next lock */
				continue;
			if (f.framestamp == next)
				printf("  frame %d in buffer %d, stamp %d\n", (int)next, (int)(next % 4),
				       (int)f.framestamp);
			else /* the capture came round first */
				printf("  frame %d overwritten by frame %d\n", (int)next, (int)f.framestamp);
		}
	}
	int32_t status = 0;
	zelocap_stop(cam);
	zelocap_status(cam, &status);
	printf("sequence: stopped after %d frames, status %d\n", (int)frames_so_far(), (int)status);

	/* A wait for an event the camera does not send ends at its time-out: the stop does not end it. */
	err = wait_for(ZELOWAIT_CAPEVENT_EXPOSUREEND, 200);
	printf("after the stop: a wait for an exposure end 0x%08X", (unsigned)err);
	err = wait_for(ZELOWAIT_CAPEVENT_EXPOSUREEND | ZELOWAIT_CAPEVENT_STOPPED, 200);
	printf(", for it or the stop 0x%08X event 0x%02X\n", (unsigned)err, (unsigned)happened);

	zelowait_close(waiter);
	zelobuf_release(cam, 0);
	zelodev_close(cam);
	zeloapi_uninit();
	return 0;
}
