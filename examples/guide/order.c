/* order: which calls each stage of a capture accepts, and what the others answer. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi4.h"

/* Set once in main after the open succeeds; say and stage both use it, so neither may run before
   that. */
static HZELO cam;

/* A call's answer with the kit's text for a failure. */
static void say(const char *what, ZELOERR err)
{
	char text[64] = "";
	/* The error code itself serves as the string id. The lookup runs only for a negative code, so
	   on success text stays empty and the line ends after the hexadecimal answer. */
	ZELODEV_STRING s = { .size = sizeof(s), .iString = err, .text = text, .textbytes = sizeof(text) };
	if (err < 0)
		zelodev_getstring(cam, &s);
	printf("  %-28s 0x%08X%s%s\n", what, (unsigned)err, err < 0 ? " " : "", text);
}

/* The status, and a write of each kind of property. */
static void stage(const char *name)
{
	int32_t status = 0;
	zelocap_status(cam, &status);
	printf("%s: status %d\n", name, (int)status);
	/* These are real writes, repeated at every stage with the same values, so an accepted one
	   stays in force for the stages after it. */
	say("BINNING (no buffers)", zeloprop_setvalue(cam, ZELO_IDPROP_BINNING, 1));
	say("TRIGGER MODE (not capturing)", zeloprop_setvalue(cam, ZELO_IDPROP_TRIGGERMODE, 1));
	say("EXPOSURE TIME (any time)", zeloprop_setvalue(cam, ZELO_IDPROP_EXPOSURETIME, 0.02));
}

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 1 };
	/* The open is tried only once the init has succeeded; the comma expression uninitialises in
	   either case and returns 1. */
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;
	cam = open.hzelo;

	stage("no buffers");
	say("zelocap_start", zelocap_start(cam, ZELOCAP_START_SEQUENCE));
	say("zelobuf_alloc", zelobuf_alloc(cam, 3));
	stage("buffers");
	say("zelobuf_alloc again", zelobuf_alloc(cam, 3));
	/* No capture has started successfully with these buffers yet, so there is no newest frame to
	   lock. */
	ZELOBUF_FRAME newest = { .size = sizeof(newest), .iFrame = -1 };
	say("zelobuf_lockframe", zelobuf_lockframe(cam, &newest));
	say("zelocap_firetrigger", zelocap_firetrigger(cam, 0));
	say("zelocap_start", zelocap_start(cam, ZELOCAP_START_SEQUENCE));
	stage("capturing");
	say("zelobuf_release", zelobuf_release(cam, 0));
	say("zelocap_start again", zelocap_start(cam, ZELOCAP_START_SEQUENCE));
	say("zelocap_stop", zelocap_stop(cam));
	stage("stopped");
	say("zelobuf_release", zelobuf_release(cam, 0));
	stage("released");

	zelodev_close(cam);
	zeloapi_uninit();
	return 0;
}
