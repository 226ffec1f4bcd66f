/* firstframes: open the first camera, set a 10 ms exposure, capture three
 * frames into the module's buffers, look at the last one, close.
 *   cc firstframes.c -I<prefix>/include -L<prefix>/api -lzeloapi -Wl,-rpath,<prefix>/api */
#include <stdio.h>
#include <string.h>

#include "zeloapi4.h"

#define CHECK(call)                                                               \
	do {                                                                      \
		ZELOERR e_ = (call);                                              \
		if (e_ < 0) {                                                     \
			fprintf(stderr, "%s: 0x%08X\n", #call, (unsigned)e_); \
			return 1;                                                 \
		}                                                                 \
	} while (0)

int main(void)
{
	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	CHECK(zeloapi_init(&init));
	printf("%d camera(s)\n", init.iDeviceCount);
	if (init.iDeviceCount < 1)
		return zeloapi_uninit(), 1;

	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	open.index = 0;
	CHECK(zelodev_open(&open));
	HZELO cam = open.hzelo;

	double exposure = 0.010; /* seconds; the camera answers what it took */
	CHECK(zeloprop_setgetvalue(cam, ZELO_IDPROP_EXPOSURETIME, &exposure, 0));
	printf("exposure %g s\n", exposure);

	CHECK(zelobuf_alloc(cam, 3));
	ZELOWAIT_OPEN wo;
	memset(&wo, 0, sizeof(wo));
	wo.size = sizeof(wo);
	wo.hzelo = cam;
	CHECK(zelowait_open(&wo));

	CHECK(zelocap_start(cam, ZELOCAP_START_SNAP)); /* three frames, then stops */
	ZELOWAIT_START ws;
	memset(&ws, 0, sizeof(ws));
	ws.size = sizeof(ws);
	ws.eventmask = ZELOWAIT_CAPEVENT_STOPPED;
	ws.timeout = 10000; /* ms */
	CHECK(zelowait_start(wo.hwait, &ws));

	ZELOBUF_FRAME f;
	memset(&f, 0, sizeof(f));
	f.size = sizeof(f);
	f.iFrame = -1; /* the latest frame */
	CHECK(zelobuf_lockframe(cam, &f));
	printf("last frame: %d x %d, first pixel %u\n", f.width, f.height,
	       f.type == 1 ? *(unsigned char *)f.buf : *(unsigned short *)f.buf);

	CHECK(zelocap_stop(cam));
	CHECK(zelowait_close(wo.hwait));
	CHECK(zelobuf_release(cam, 0));
	CHECK(zelodev_close(cam));
	CHECK(zeloapi_uninit());
	return 0;
}
