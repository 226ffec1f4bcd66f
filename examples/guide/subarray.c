/* subarray: a window of the sensor: each of its properties is taken alone, the window is checked while it is on. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi4.h"

static HZELO cam;

static void write(const char *name, int32_t id, double value)
{
	char text[64] = "";
	ZELOERR err = zeloprop_setvalue(cam, id, value);
	ZELODEV_STRING s = { .size = sizeof(s), .iString = err, .text = text, .textbytes = sizeof(text) };
	if (err < 0)
		zelodev_getstring(cam, &s);
	double hpos = 0, hsize = 0, mode = 0;
	zeloprop_getvalue(cam, ZELO_IDPROP_SUBARRAYHPOS, &hpos);
	zeloprop_getvalue(cam, ZELO_IDPROP_SUBARRAYHSIZE, &hsize);
	zeloprop_getvalue(cam, ZELO_IDPROP_SUBARRAYMODE, &mode);
	printf("%-13s %-5g 0x%08X %-18s HPOS %g, HSIZE %g, MODE %g\n", name, value, (unsigned)err, text, hpos, hsize,
	       mode);
}

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 0 };
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;
	cam = open.hzelo;

	/* The sensor's width is the largest HSIZE; positions and sizes go in steps of valuestep. */
	ZELOPROP_ATTR a = { .size = sizeof(a), .iProp = ZELO_IDPROP_SUBARRAYHSIZE };
	zeloprop_getattr(cam, &a);
	const double width = a.valuemax, step = a.valuestep;
	printf("sensor width %g, HSIZE %g to %g in steps of %g\n", width, a.valuemin, a.valuemax, step);

	write("SUBARRAY MODE", ZELO_IDPROP_SUBARRAYMODE, 1);      /* OFF: the whole sensor */
	write("HPOS", ZELO_IDPROP_SUBARRAYHPOS, width / 2);       /* taken: each value within its own range */
	write("SUBARRAY MODE", ZELO_IDPROP_SUBARRAYMODE, 2);      /* ON: the window passes the sensor's edge */
	write("HSIZE", ZELO_IDPROP_SUBARRAYHSIZE, width / 2);     /* now it ends at the edge */
	write("SUBARRAY MODE", ZELO_IDPROP_SUBARRAYMODE, 2);      /* ON */
	write("HPOS", ZELO_IDPROP_SUBARRAYHPOS, width / 2 + step); /* would pass the edge: refused, kept */
	write("SUBARRAY MODE", ZELO_IDPROP_SUBARRAYMODE, 1);
	write("HPOS", ZELO_IDPROP_SUBARRAYHPOS, 0);
	write("HSIZE", ZELO_IDPROP_SUBARRAYHSIZE, width);

	zelodev_close(cam);
	zeloapi_uninit();
	return 0;
}
