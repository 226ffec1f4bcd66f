/* writes: what a write answers through zeloprop_setvalue and zeloprop_setgetvalue, and what a query said of it. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi4.h"

static HZELO cam;

/* The value asked first (option 0), then written, then written and read back; what the property holds then. */
static void write(const char *name, int32_t id, double value)
{
	double asked = value, handed = value, holds = 0;
	ZELOERR query = zeloprop_queryvalue(cam, id, &asked, 0);
	ZELOERR set = zeloprop_setvalue(cam, id, value);
	ZELOERR setget = zeloprop_setgetvalue(cam, id, &handed, 0); /* hands back what was taken */
	zeloprop_getvalue(cam, id, &holds);
	printf("%-14s %-5g query 0x%08X %-9g set 0x%08X  set-and-get 0x%08X %-9g holds %g\n", name, value,
	       (unsigned)query, asked, (unsigned)set, (unsigned)setget, handed, holds);
}

/* A query alone: its answer and the value it gives. */
static void query(const char *name, int32_t id, double value, const char *which, int32_t option)
{
	double v = value;
	ZELOERR err = zeloprop_queryvalue(cam, id, &v, option);
	printf("%-14s %-5g %-7s 0x%08X %g\n", name, value, which, (unsigned)err, v);
}

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 2 };
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;
	cam = open.hzelo;

	write("BINNING", ZELO_IDPROP_BINNING, 3);   /* not offered: ZELOERR_INVALIDVALUE from both */
	write("BINNING", ZELO_IDPROP_BINNING, 2.5); /* a mode value is taken by its integer part */
	zeloprop_setvalue(cam, ZELO_IDPROP_BINNING, 1);
	query("BINNING", ZELO_IDPROP_BINNING, 1.75, "nearest", (int32_t)0x80000000); /* from 1, though 2 is nearer */
	query("BINNING", ZELO_IDPROP_BINNING, 2.5, "next", 0x01000000);              /* from 2 */

	/* Not writable on cameras 0 and 1: its own value answers 1 (nothing is written), another is refused. */
	double mode = 0;
	zeloprop_getvalue(cam, ZELO_IDPROP_SENSORMODE, &mode);
	write("SENSOR MODE", ZELO_IDPROP_SENSORMODE, mode);
	write("SENSOR MODE", ZELO_IDPROP_SENSORMODE, 12); /* PROGRESSIVE, where a camera has it */
	zeloprop_setvalue(cam, ZELO_IDPROP_SENSORMODE, mode);

	/* A property with 0x00800000 moves a value where a write would put it, writable or not. */
	ZELOPROP_ATTR a = { .size = sizeof(a), .iProp = ZELO_IDPROP_EXPOSURETIME };
	zeloprop_getattr(cam, &a);
	printf("EXPOSURE TIME  %s, %s\n", a.attribute & ZELOPROP_ATTR_WRITABLE ? "writable" : "not writable",
	       a.attribute & 0x00800000 ? "every value is taken (0x00800000)" : "values as offered");
	double exposure = 0;
	zeloprop_getvalue(cam, ZELO_IDPROP_EXPOSURETIME, &exposure);
	write("EXPOSURE TIME", ZELO_IDPROP_EXPOSURETIME, 0.02);
	zeloprop_setvalue(cam, ZELO_IDPROP_EXPOSURETIME, exposure);

	/* Camera 0's is not writable, and its value 0 is none it offers. */
	write("TRIGGER ACTIVE", ZELO_IDPROP_TRIGGERACTIVE, 0);
	write("TRIGGER ACTIVE", ZELO_IDPROP_TRIGGERACTIVE, 1);

	zelodev_close(cam);
	zeloapi_uninit();
	return 0;
}
