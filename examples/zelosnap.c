/*
 * zelosnap: the smallest complete program over the kit's public interface.
 * It opens a camera, prints who it is, captures a few frames into buffers
 * the camera module allocates, prints each frame's index, time stamp and
 * pixel statistics, and writes one frame as a binary PGM file.
 *
 *   zelosnap [-n FRAMES] [-o FILE] [INDEX]
 *
 * INDEX is the camera (default 0), FRAMES the frames to capture (default
 * 10), FILE the PGM file of the last frame (default: none is written).
 * Every failure prints the kit's text for its code and exits with 1.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zeloapi4.h"

static HZELO g_camera;

/* The kit's text of a code ("0x80000204: libzelodig.so.4: No module!"),
 * asked of the camera once one is open. */
static void fail(const char *what, ZELOERR err)
{
	char text[256] = "";
	ZELODEV_STRING s;
	memset(&s, 0, sizeof(s));
	s.size = sizeof(s);
	s.iString = err;
	s.text = text;
	s.textbytes = sizeof(text);
	if (zelodev_getstring(g_camera, &s) < 0 || text[0] == '\0')
		snprintf(text, sizeof(text), "0x%08X", (unsigned)err);
	fprintf(stderr, "zelosnap: %s failed: %s\n", what, text);
}

static int check(const char *what, ZELOERR err)
{
	if (err >= 0)
		return 1;
	fail(what, err);
	return 0;
}

static void print_string(HZELO h, int32_t id, char *text, int bytes)
{
	ZELODEV_STRING s;
	memset(&s, 0, sizeof(s));
	s.size = sizeof(s);
	s.iString = id;
	s.text = text;
	s.textbytes = bytes;
	if (zelodev_getstring(h, &s) < 0)
		snprintf(text, (size_t)bytes, "(unknown)");
}

/* Minimum, maximum and mean of a frame of 8-bit or 16-bit pixels. */
static void statistics(const ZELOBUF_FRAME *f, unsigned *min, unsigned *max, double *mean)
{
	const int wide = f->type != 1;
	double sum = 0;
	*min = 0xFFFFFFFFu;
	*max = 0;
	for (int y = 0; y < f->height; y++) {
		const uint8_t *row = (const uint8_t *)f->buf + (size_t)y * (size_t)f->rowbytes;
		for (int x = 0; x < f->width; x++) {
			unsigned v;
			if (wide) {
				uint16_t w;
				memcpy(&w, row + 2 * (size_t)x, 2);
				v = w;
			} else {
				v = row[x];
			}
			if (v < *min)
				*min = v;
			if (v > *max)
				*max = v;
			sum += v;
		}
	}
	*mean = f->width > 0 && f->height > 0 ? sum / ((double)f->width * f->height) : 0;
}

/* A binary PGM: 16-bit samples most significant byte first. */
static int write_pgm(const char *path, const ZELOBUF_FRAME *f)
{
	const int wide = f->type != 1;
	FILE *out = fopen(path, "wb");
	if (out == NULL) {
		fprintf(stderr, "zelosnap: cannot write %s\n", path);
		return 0;
	}
	fprintf(out, "P5\n%d %d\n%d\n", f->width, f->height, wide ? 65535 : 255);
	const size_t bytes = (size_t)f->width * (wide ? 2 : 1);
	uint8_t *line = malloc(bytes > 0 ? bytes : 1);
	int ok = line != NULL;
	for (int y = 0; ok && y < f->height; y++) {
		const uint8_t *row = (const uint8_t *)f->buf + (size_t)y * (size_t)f->rowbytes;
		for (int x = 0; x < f->width; x++) {
			if (wide) {
				line[2 * (size_t)x] = row[2 * (size_t)x + 1];
				line[2 * (size_t)x + 1] = row[2 * (size_t)x];
			} else {
				line[x] = row[x];
			}
		}
		ok = fwrite(line, 1, bytes, out) == bytes;
	}
	free(line);
	if (fclose(out) != 0)
		ok = 0;
	if (!ok)
		fprintf(stderr, "zelosnap: cannot write %s\n", path);
	return ok;
}

static int lock_frame(HZELO h, int index, ZELOBUF_FRAME *f)
{
	memset(f, 0, sizeof(*f));
	f->size = sizeof(*f);
	f->iFrame = index;
	return check("lock frame", zelobuf_lockframe(h, f));
}

static void usage(void)
{
	fprintf(stderr, "usage: zelosnap [-n FRAMES] [-o FILE] [INDEX]\n");
}

int main(int argc, char **argv)
{
	int index = 0, frames = 10;
	const char *pgm = NULL;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "-n") == 0 && i + 1 < argc) {
			frames = atoi(argv[++i]);
		} else if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
			pgm = argv[++i];
		} else if (argv[i][0] != '-') {
			index = atoi(argv[i]);
		} else {
			usage();
			return 1;
		}
	}
	if (frames < 1 || index < 0) {
		usage();
		return 1;
	}

	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	if (!check("init", zeloapi_init(&init)))
		return 1;
	if (index >= init.iDeviceCount) {
		fprintf(stderr, "zelosnap: camera %d not found (%d camera%s)\n", index, init.iDeviceCount,
			init.iDeviceCount == 1 ? "" : "s");
		zeloapi_uninit();
		return 1;
	}

	int ok = 0;
	HZELOWAIT wait = NULL;
	int allocated = 0, started = 0;
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	open.index = index;
	if (!check("open", zelodev_open(&open)))
		goto uninit;
	g_camera = open.hzelo;

	char model[64], serial[64], version[64];
	print_string(g_camera, ZELO_IDSTR_MODEL, model, sizeof(model));
	print_string(g_camera, ZELO_IDSTR_CAMERAID, serial, sizeof(serial));
	print_string(g_camera, ZELO_IDSTR_CAMERAVERSION, version, sizeof(version));
	printf("camera %d: %s, serial %s, version %s\n", index, model, serial, version);

	if (!check("allocate buffers", zelobuf_alloc(g_camera, frames)))
		goto close;
	allocated = 1;
	ZELOWAIT_OPEN waitopen;
	memset(&waitopen, 0, sizeof(waitopen));
	waitopen.size = sizeof(waitopen);
	waitopen.hzelo = g_camera;
	if (!check("open wait", zelowait_open(&waitopen)))
		goto release;
	wait = waitopen.hwait;

	if (!check("start capture", zelocap_start(g_camera, ZELOCAP_START_SNAP)))
		goto release;
	started = 1;
	int done = 0;
	while (done < frames) {
		ZELOWAIT_START w;
		memset(&w, 0, sizeof(w));
		w.size = sizeof(w);
		w.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_STOPPED;
		w.timeout = 10000;
		if (!check("wait for a frame", zelowait_start(wait, &w)))
			goto stop;
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		if (!check("transfer info", zelocap_transferinfo(g_camera, &info)))
			goto stop;
		for (; done < info.nFrameCount && done < frames; done++) {
			ZELOBUF_FRAME f;
			if (!lock_frame(g_camera, done, &f))
				goto stop;
			unsigned min, max;
			double mean;
			statistics(&f, &min, &max, &mean);
			printf("frame %d: time %u.%06d s, min %u, max %u, mean %.1f\n", done, (unsigned)f.timestamp.sec,
			       (int)f.timestamp.microsec, min, max, mean);
		}
		if ((w.eventhappened & ZELOWAIT_CAPEVENT_STOPPED) && done < frames) {
			fprintf(stderr, "zelosnap: capture stopped after %d of %d frames\n", done, frames);
			goto stop;
		}
	}
	ok = 1;

stop:
	if (started && !check("stop capture", zelocap_stop(g_camera)))
		ok = 0;
	if (ok && pgm != NULL) {
		ZELOBUF_FRAME f;
		ok = lock_frame(g_camera, frames - 1, &f) && write_pgm(pgm, &f);
		if (ok)
			printf("wrote frame %d to %s: %d x %d, %d bits\n", frames - 1, pgm, f.width, f.height,
			       f.type != 1 ? 16 : 8);
	}
	if (wait != NULL && !check("close wait", zelowait_close(wait)))
		ok = 0;
release:
	if (allocated && !check("release buffers", zelobuf_release(g_camera, 0)))
		ok = 0;
close:
	if (!check("close", zelodev_close(g_camera)))
		ok = 0;
uninit:
	if (!check("uninit", zeloapi_uninit()))
		ok = 0;
	return ok ? 0 : 1;
}
