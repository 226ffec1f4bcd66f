/* firstframes: the first camera, a 10 ms exposure, three frames, the last one looked at. */
#include <stdio.h>

#include "zeloapi4.h"

/* Snaps three frames from camera 0 and prints the size and first pixel of the newest. The setup
   and capture calls pass their results through failed(), which reports a negative code and returns
   1, so main can chain steps with || and stop at the first failure. A refused exposure is reported
   but does not end the run. */
static int failed(const char *what, ZELOERR err)
{
	if (err >= 0)
		return 0;
	fprintf(stderr, "%s: 0x%08X\n", what, (unsigned)err);
	return 1;
}

int main(void)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	if (failed("init", zeloapi_init(&init)) || init.iDeviceCount < 1)
		return zeloapi_uninit(), 1;
	ZELODEV_OPEN open = { .size = sizeof(open), .index = 0 };
	if (failed("open", zelodev_open(&open)))
		return zeloapi_uninit(), 1;
	HZELO cam = open.hzelo;

	double exposure = 0.010; /* seconds; answers what the camera took */
	if (!failed("exposure", zeloprop_setgetvalue(cam, ZELO_IDPROP_EXPOSURETIME, &exposure, 0)))
		printf("exposure %g s\n", exposure);

	ZELOWAIT_OPEN wait = { .size = sizeof(wait), .hzelo = cam };
	ZELOWAIT_START stop = { .size = sizeof(stop), .eventmask = ZELOWAIT_CAPEVENT_STOPPED, .timeout = 10000 };
	ZELOBUF_FRAME frame = { .size = sizeof(frame), .iFrame = -1 }; /* the newest */
	int bad = failed("alloc", zelobuf_alloc(cam, 3)) || failed("wait", zelowait_open(&wait)) ||
		  failed("start", zelocap_start(cam, ZELOCAP_START_SNAP)) || /* fills the 3 buffers, stops */
		  failed("stopped", zelowait_start(wait.hwait, &stop)) ||
		  failed("lock", zelobuf_lockframe(cam, &frame));
	if (!bad)
		printf("last frame: %d x %d, first pixel %u\n", frame.width, frame.height,
		       frame.type == 1 ? *(const unsigned char *)frame.buf : *(const unsigned short *)frame.buf);

	zelocap_stop(cam);
	/* The handle is still NULL from the initialiser when the allocation failed, because the ||
	   chain then never reached zelowait_open. */
	if (wait.hwait != NULL)
		zelowait_close(wait.hwait);
	zelobuf_release(cam, 0);
	zelodev_close(cam);
	zeloapi_uninit();
	return bad;
}
