/* modes: the values each mode property of a camera offers and their texts, and what a value text answers otherwise. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi4.h"

/* The text of a value, or the code that answered instead. */
static void text_of(HZELO cam, int32_t id, double value)
{
	char text[64] = "";
	ZELOPROP_VALUETEXT vt = { .size = sizeof(vt), .iProp = id, .value = value, .text = text, .textbytes = 64 };
	ZELOERR err = zeloprop_getvaluetext(cam, &vt);
	if (err >= 0)
		printf(" %g %s", value, text);
	else
		printf(" %g (0x%08X)", value, (unsigned)err);
}

/* The first value a mode property offers: with a range (0x80000000) its minimum; without one, from its
 * value back (0xFF000000) as long as there is a value before. 0 when it offers none. */
static int first_value(HZELO cam, const ZELOPROP_ATTR *a, double *first)
{
	double value = 0;
	if (a->attribute & 0x80000000u)
		value = a->valuemin;
	else
		zeloprop_getvalue(cam, a->iProp, &value);
	for (double before = value; zeloprop_queryvalue(cam, a->iProp, &before, (int32_t)0xFF000000) >= 0;)
		value = before;
	/* Its value may be none it offers: then the next one, if any. */
	if (zeloprop_queryvalue(cam, a->iProp, &value, 0) < 0 &&
	    zeloprop_queryvalue(cam, a->iProp, &value, 0x01000000) < 0)
		return 0;
	*first = value;
	return 1;
}

static void values(HZELO cam, const ZELOPROP_ATTR *a)
{
	char name[40] = "";
	zeloprop_getname(cam, a->iProp, name, sizeof(name));
	printf("%s%s:", name, a->attribute & 0x80000000u ? "" : " (no range)");
	double value;
	if (!first_value(cam, a, &value))
		printf(" none");
	else
		do /* the next value it offers, until ZELOERR_OUTOFRANGE */
			text_of(cam, a->iProp, value);
		while (zeloprop_queryvalue(cam, a->iProp, &value, 0x01000000) >= 0);
	double d = a->valuedefault; /* a default flagged valid need not be a value it offers */
	if ((a->attribute & 0x20000000) && zeloprop_queryvalue(cam, a->iProp, &d, 0) < 0)
		printf("; default %g, not offered", a->valuedefault);
	printf("\n");
}

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 2 };
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;
	HZELO cam = open.hzelo;

	int32_t id = 0;
	while (zeloprop_getnextid(cam, &id, 0) >= 0) { /* every mode property (type 1) */
		ZELOPROP_ATTR a = { .size = sizeof(a), .iProp = id };
		if (zeloprop_getattr(cam, &a) >= 0 && (a.attribute & 0xF) == 1)
			values(cam, &a);
	}
	printf("BINNING 3:");
	text_of(cam, ZELO_IDPROP_BINNING, 3); /* not offered: ZELOERR_INVALIDVALUE */
	printf("\nEXPOSURE TIME:");
	text_of(cam, ZELO_IDPROP_EXPOSURETIME, 0.01); /* no texts: ZELOERR_NOVALUETEXT */
	printf("\n");

	zelodev_close(cam);
	zeloapi_uninit();
	return 0;
}
