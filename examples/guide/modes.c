/* modes: the values a mode property offers and their texts, and what a value text answers otherwise. */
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

static void values(HZELO cam, int32_t id)
{
	char name[40] = "";
	ZELOPROP_ATTR a = { .size = sizeof(a), .iProp = id };
	zeloprop_getname(cam, id, name, sizeof(name));
	if (zeloprop_getattr(cam, &a) < 0 || !(a.attribute & 0x80000000u)) /* a range names the first value */
		return;
	printf("%s:", name);
	double value = a.valuemin;
	do /* the next supported value, until ZELOERR_OUTOFRANGE */
		text_of(cam, id, value);
	while (zeloprop_queryvalue(cam, id, &value, 0x01000000) >= 0);
	printf("\n");
}

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 1 };
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;
	HZELO cam = open.hzelo;

	values(cam, ZELO_IDPROP_TRIGGERSOURCE);
	values(cam, ZELO_IDPROP_TRIGGERMODE);
	values(cam, ZELO_IDPROP_BINNING);
	values(cam, ZELO_IDPROP_IMAGEPIXELTYPE);
	printf("BINNING 3:");
	text_of(cam, ZELO_IDPROP_BINNING, 3); /* not offered: ZELOERR_INVALIDVALUE */
	printf("\nEXPOSURE TIME:");
	text_of(cam, ZELO_IDPROP_EXPOSURETIME, 0.01); /* no texts: ZELOERR_NOVALUETEXT */
	printf("\n");

	zelodev_close(cam);
	zeloapi_uninit();
	return 0;
}
