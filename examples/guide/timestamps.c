/* timestamps: the stamps of captured frames, from the frame record, from metadata blocks and into an array. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi4.h"

#define FRAMES 4

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 1 };
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;
	HZELO cam = open.hzelo;

	/* Who stamps the frames: 2, "ZELO MODULE", is the host's clock. */
	char who[32] = "";
	ZELOPROP_VALUETEXT vt = { .size = sizeof(vt), .iProp = ZELO_IDPROP_TIMESTAMPPRODUCER, .text = who,
				  .textbytes = sizeof(who) };
	zeloprop_getvalue(cam, ZELO_IDPROP_TIMESTAMPPRODUCER, &vt.value);
	zeloprop_getvaluetext(cam, &vt);
	printf("time stamp producer %g %s\n", vt.value, who);

	/* Our array, given frame n's time stamp at n % FRAMES as the frame arrives (iKind 3). */
	ZELO_TIMESTAMP mine[FRAMES] = { { 0, 0 } };
	void *arrays[1] = { mine };
	ZELOBUF_ATTACH stamps = { .size = sizeof(stamps), .iKind = 3, .buffer = arrays, .buffercount = FRAMES };
	ZELOWAIT_OPEN wo = { .size = sizeof(wo), .hzelo = cam };
	ZELOWAIT_START stop = { .size = sizeof(stop), .eventmask = ZELOWAIT_CAPEVENT_STOPPED, .timeout = 10000 };
	if (zelobuf_attach(cam, &stamps) < 0 || zelobuf_alloc(cam, FRAMES) < 0 || zelowait_open(&wo) < 0 ||
	    zelocap_start(cam, ZELOCAP_START_SNAP) < 0 || zelowait_start(wo.hwait, &stop) < 0)
		return zelodev_close(cam), zeloapi_uninit(), 1;

	/* Blocks of time stamps and of frame stamps of frames 0 to 3, counted from the capture's start. */
	ZELO_TIMESTAMP times[FRAMES];
	uint32_t counts[FRAMES];
	ZELO_TIMESTAMPBLOCK tb = { .hdr = { .size = sizeof(tb), .iKind = 0x10000, .iFrame = 0, .in_count = FRAMES },
				   .timestamps = times, .timestampsize = sizeof(ZELO_TIMESTAMP) };
	ZELO_FRAMESTAMPBLOCK fb = { .hdr = { .size = sizeof(fb), .iKind = 0x20000, .iFrame = 0, .in_count = FRAMES },
				    .framestamps = counts };
	ZELOERR t = zelobuf_copymetadata(cam, (ZELO_METADATAHDR *)&tb);
	ZELOERR f = zelobuf_copymetadata(cam, (ZELO_METADATAHDR *)&fb);
	printf("blocks 0x%08X 0x%08X: %d time stamps (producer %d), %d frame stamps\n", (unsigned)t, (unsigned)f,
	       (int)tb.hdr.out_count, (int)tb.timestampkind, (int)fb.hdr.out_count);

	for (int i = 0; i < tb.hdr.out_count && i < fb.hdr.out_count; i++) {
		ZELOBUF_FRAME fr = { .size = sizeof(fr), .iFrame = i }; /* buffer i holds frame i of a snap */
		if (zelobuf_lockframe(cam, &fr) < 0)
			break;
		printf("frame %d: %u.%06d s, stamp %d; block %u.%06d s, %u; array %u.%06d s\n", i,
		       (unsigned)fr.timestamp.sec, (int)fr.timestamp.microsec, (int)fr.framestamp,
		       (unsigned)times[i].sec, (int)times[i].microsec, (unsigned)counts[i], (unsigned)mine[i].sec,
		       (int)mine[i].microsec);
	}
	tb.hdr.iFrame = FRAMES; /* not captured: ZELOERR_OUTOFRANGE */
	printf("frame %d: 0x%08X\n", FRAMES, (unsigned)zelobuf_copymetadata(cam, (ZELO_METADATAHDR *)&tb));

	zelowait_close(wo.hwait);
	zelobuf_release(cam, 3); /* the attached time stamps */
	zelobuf_release(cam, 0); /* the frames */
	zelodev_close(cam);
	zeloapi_uninit();
	return 0;
}
