/*
 * zelosnap: the smallest complete program over the kit's public interface.
 * It opens a camera, prints who it is, captures frames into a small ring of
 * buffers the camera module allocates, prints each frame's index, time
 * stamp and pixel statistics as it arrives, and writes the last frame as a
 * binary PGM file.
 *
 *   zelosnap [-n FRAMES] [-o FILE] [INDEX]
 *
 * INDEX is the camera (default 0), FRAMES the frames to capture (default
 * 10), FILE the PGM file of the last frame (default: none is written).
 * Up to RING frames are captured as one snap; more run as a sequence
 * capture through the RING buffers, so memory does not grow with FRAMES;
 * the capture stops once the last frame has come.
 * A bad argument prints one line saying what is wrong; every failure
 * prints the kit's text for its code; both exit with 1.
 */
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "zeloapi4.h"

/* Buffers of the capture ring. */
#define RING 8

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

/* A binary PGM into an open file: 16-bit samples most significant byte
 * first. The file is closed. */
static int write_pgm(FILE *out, const char *path, const ZELOBUF_FRAME *f)
{
	const int wide = f->type != 1;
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
	int saved = ok ? 0 : errno;
	if (fclose(out) != 0 && ok) {
		ok = 0;
		saved = errno;
	}
	if (!ok)
		fprintf(stderr, "zelosnap: cannot write %s: %s\n", path, line ? strerror(saved) : "out of memory");
	return ok;
}

static int lock_frame(HZELO h, int index, ZELOBUF_FRAME *f)
{
	memset(f, 0, sizeof(*f));
	f->size = sizeof(*f);
	f->iFrame = index;
	return check("lock frame", zelobuf_lockframe(h, f));
}

/* The count of frames the capture has delivered so far. */
static int frames_captured(int32_t *count)
{
	ZELOCAP_TRANSFERINFO info;
	memset(&info, 0, sizeof(info));
	info.size = sizeof(info);
	if (!check("transfer info", zelocap_transferinfo(g_camera, &info)))
		return 0;
	*count = info.nFrameCount;
	return 1;
}

/* The count of frames captured so far, as frames_captured; a capture that
 * has delivered every one of `frames` is stopped (*running becomes 0), so
 * that no later frame of a sequence overwrites one still to be read or
 * written. */
static int frames_captured_stopping(int32_t *count, int frames, int *running)
{
	if (!frames_captured(count))
		return 0;
	if (*running && *count >= frames) {
		*running = 0;
		return check("stop capture", zelocap_stop(g_camera));
	}
	return 1;
}

static const char USAGE[] = "usage: zelosnap [-n FRAMES] [-o FILE] [INDEX]\n";

/* A whole decimal number from `least` to INT_MAX; 0 when the text is
 * anything else. */
static int whole_number(const char *text, long least, int *value)
{
	if (text[0] < '0' || text[0] > '9')
		return 0;
	char *end = NULL;
	errno = 0;
	const long v = strtol(text, &end, 10);
	if (errno != 0 || *end != '\0' || v < least || v > INT_MAX)
		return 0;
	*value = (int)v;
	return 1;
}

/* One line saying what is wrong with the arguments; exit status 1. */
static int bad_argument(const char *what, const char *text)
{
	fprintf(stderr, "zelosnap: %s: \"%s\" (zelosnap -h for help)\n", what, text);
	return 1;
}

int main(int argc, char **argv)
{
	int index = 0, frames = 10, have_index = 0, options = 1;
	const char *pgm = NULL;
	for (int i = 1; i < argc; i++) {
		const char *a = argv[i];
		if (options && (strcmp(a, "-h") == 0 || strcmp(a, "--help") == 0)) {
			fputs(USAGE, stdout);
			printf("Captures FRAMES frames (default 10) from camera INDEX (default 0), prints a line\n"
			       "for each and writes the last one to FILE as a binary PGM.\n");
			return 0;
		} else if (options && strcmp(a, "--") == 0) {
			options = 0;
		} else if (options && (a[0] == '-' && (a[1] == 'n' || a[1] == 'o'))) {
			const char *value = a[2] != '\0' ? a + 2 : i + 1 < argc ? argv[++i] : NULL;
			if (value == NULL)
				return bad_argument("option needs a value", a);
			if (a[1] == 'n' && !whole_number(value, 1, &frames))
				return bad_argument("the frame count must be a whole number from 1 to 2147483647", value);
			if (a[1] == 'o') {
				if (value[0] == '\0')
					return bad_argument("the output file needs a name", value);
				pgm = value;
			}
		} else if (options && a[0] == '-' && a[1] != '\0') {
			return bad_argument("unknown option", a);
		} else if (have_index) {
			return bad_argument("one camera index only, a second one", a);
		} else if (!whole_number(a, 0, &index)) {
			return bad_argument("the camera index must be a whole number from 0", a);
		} else {
			have_index = 1;
		}
	}

	/* The output file is opened before anything is captured; one made
	 * here is removed again when the run fails. */
	FILE *out = NULL;
	int made = 0;
	if (pgm != NULL) {
		made = access(pgm, F_OK) != 0;
		out = fopen(pgm, "wb");
		if (out == NULL) {
			fprintf(stderr, "zelosnap: cannot write %s: %s\n", pgm, strerror(errno));
			return 1;
		}
	}

	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	int ok = 0;
	if (!check("init", zeloapi_init(&init)))
		goto finish;
	if (index >= init.iDeviceCount) {
		fprintf(stderr, "zelosnap: camera %d not found (%d camera%s)\n", index, init.iDeviceCount,
			init.iDeviceCount == 1 ? "" : "s");
		goto uninit;
	}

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

	/* Frame n of the capture lands in buffer n % ring. */
	const int ring = frames < RING ? frames : RING;
	if (!check("allocate buffers", zelobuf_alloc(g_camera, ring)))
		goto close;
	allocated = 1;
	ZELOWAIT_OPEN waitopen;
	memset(&waitopen, 0, sizeof(waitopen));
	waitopen.size = sizeof(waitopen);
	waitopen.hzelo = g_camera;
	if (!check("open wait", zelowait_open(&waitopen)))
		goto release;
	wait = waitopen.hwait;

	if (!check("start capture", zelocap_start(g_camera, frames > ring ? ZELOCAP_START_SEQUENCE : ZELOCAP_START_SNAP)))
		goto release;
	started = 1;
	int done = 0;
	ZELOBUF_FRAME last = { .size = sizeof(last) };
	while (done < frames) {
		/* One frame-ready event may stand for several new frames: the
		 * count of frames captured so far says which. */
		ZELOWAIT_START w;
		memset(&w, 0, sizeof(w));
		w.size = sizeof(w);
		w.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_STOPPED;
		w.timeout = 10000;
		if (!check("wait for a frame", zelowait_start(wait, &w)))
			goto stop;
		int32_t captured;
		if (!frames_captured_stopping(&captured, frames, &started))
			goto stop;
		while (done < captured && done < frames) {
			/* A frame is safe to read while the capture has not come back
			 * round to its buffer: at most ring - 2 newer frames while it
			 * runs, as the next one may be arriving in it, ring - 1 once
			 * it has stopped. A camera faster than this loop outruns the
			 * ring: the frames it went past are said. */
			const int reach = started ? ring - 1 : ring + 1;
			if (ring < frames && captured - done >= reach) {
				const int next = captured - reach + 1 < frames ? captured - reach + 1 : frames;
				if (next - 1 > done)
					printf("frames %d to %d: lost, the capture went round the ring before they were read\n",
					       done, next - 1);
				else
					printf("frame %d: lost, the capture went round the ring before it was read\n", done);
				fflush(stdout);
				done = next;
				continue;
			}
			ZELOBUF_FRAME f;
			if (!lock_frame(g_camera, done % ring, &f))
				goto stop;
			unsigned min, max;
			double mean;
			statistics(&f, &min, &max, &mean);
			/* The last frame goes to the file while it is in its buffer. */
			const int written = done == frames - 1 && out != NULL;
			if (written) {
				const int fine = write_pgm(out, pgm, &f);
				out = NULL;
				if (!fine)
					goto stop;
				last = f;
			}
			if (ring < frames) {
				/* A stop now comes after the frame was read: the frames
				 * that came meanwhile decide, as while running. */
				if (!frames_captured_stopping(&captured, frames, &started))
					goto stop;
				if (captured - done >= reach) {
					printf("frame %d: lost, the capture went round the ring while it was read\n", done);
					fflush(stdout);
					if (written) {
						fprintf(stderr, "zelosnap: frame %d changed while it was written\n", done);
						goto stop;
					}
					done++;
					continue;
				}
			}
			printf("frame %d: time %u.%06d s, min %u, max %u, mean %.1f\n", done, (unsigned)f.timestamp.sec,
			       (int)f.timestamp.microsec, min, max, mean);
			fflush(stdout);
			done++;
		}
		if ((w.eventhappened & ZELOWAIT_CAPEVENT_STOPPED) && done < frames) {
			fprintf(stderr, "zelosnap: capture stopped after %d of %d frames\n", done, frames);
			goto stop;
		}
	}
	ok = pgm == NULL || out == NULL;
	if (!ok)
		fprintf(stderr, "zelosnap: frame %d was lost: nothing written to %s\n", frames - 1, pgm);

stop:
	if (started && !check("stop capture", zelocap_stop(g_camera)))
		ok = 0;
	if (ok && pgm != NULL)
		printf("wrote frame %d to %s: %d x %d, %d bits\n", frames - 1, pgm, last.width, last.height,
		       last.type != 1 ? 16 : 8);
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
finish:
	if (out != NULL)
		fclose(out);
	if (pgm != NULL && made && !ok)
		remove(pgm);
	return ok ? 0 : 1;
}
