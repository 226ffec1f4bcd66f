/* lostframes: what a program slower than the camera sees of the frames it missed, and of a frame the grabber lost. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi4.h"

#define BUFFERS 4

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 0 };
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;
	HZELO cam = open.hzelo;
	ZELOWAIT_OPEN wo = { .size = sizeof(wo), .hzelo = cam };
	if (zelobuf_alloc(cam, BUFFERS) < 0 || zelowait_open(&wo) < 0 || zelocap_start(cam, ZELOCAP_START_SEQUENCE) < 0)
		return zelodev_close(cam), zeloapi_uninit(), 1;

	/* Slower than the camera: no frame is read until the capture has gone round the buffers twice. */
	int ready = 0, lost = 0;
	ZELOCAP_TRANSFERINFO info = { .size = sizeof(info) };
	while (info.nFrameCount < 2 * BUFFERS) {
		ZELOWAIT_START w = { .size = sizeof(w), .eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY, .timeout = 10000 };
		ZELOERR err = zelowait_start(wo.hwait, &w);
		if (err == ZELOERR_LOSTFRAME) { /* the grabber lost a frame: this answer is all there is of it */
			lost++;
			continue;
		}
		if (err < 0)
			break;
		ready++;
		zelocap_transferinfo(cam, &info);
	}
	zelocap_stop(cam); /* the buffers hold still now */
	zelocap_transferinfo(cam, &info);
	printf("waits: %d answered a frame-ready event, %d answered 0x%08X\n", ready, lost, (unsigned)ZELOERR_LOSTFRAME);

	/* The buffers hold the newest frames, numbered by their stamps without a gap; the ones before were
	 * overwritten unread, and nothing but the count says so. */
	int32_t oldest = -1, newest = -1;
	for (int b = 0; b < BUFFERS; b++) {
		ZELOBUF_FRAME f = { .size = sizeof(f), .iFrame = b };
		if (zelobuf_lockframe(cam, &f) < 0)
			continue;
		if (oldest < 0 || f.framestamp < oldest)
			oldest = f.framestamp;
		if (f.framestamp > newest)
			newest = f.framestamp;
	}
	if (newest == info.nFrameCount - 1 && oldest == info.nFrameCount - BUFFERS)
		printf("frames: %d came; the buffers hold the newest %d, stamps %d to %d; %d were overwritten unread\n",
		       (int)info.nFrameCount, BUFFERS, (int)oldest, (int)newest, (int)info.nFrameCount - BUFFERS);
	else
		printf("frames: %d came; the buffers hold stamps %d to %d\n", (int)info.nFrameCount, (int)oldest,
		       (int)newest);

	/* A count of the grabber's lost frames, where the camera keeps one. */
	double count = 0;
	ZELOERR err = zeloprop_getvalue(cam, ZELO_IDPROP_TRANSFERINFOLOSTCOUNT, &count);
	if (err >= 0)
		printf("TRANSFER INFO LOST COUNT: %g\n", count);
	else
		printf("TRANSFER INFO LOST COUNT: 0x%08X\n", (unsigned)err);

	zelowait_close(wo.hwait);
	zelobuf_release(cam, 0);
	zelodev_close(cam);
	zeloapi_uninit();
	return 0;
}
