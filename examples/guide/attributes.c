/* attributes: what the attribute record of a property says, for a few properties of a camera. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi4.h"

/* Opens one camera and prints the attribute record of six of its properties. For each id,
   describe() fetches the name and the record, then decodes the attribute bits, using these two
   tables to turn type and unit numbers into words. A record that cannot be read gives a line with
   its error code, and the next property still follows. */
static const char *const types[] = { "?", "mode", "integer", "real" };
static const char *const units[] = { "none", "s", "degree Celsius", "K", "m/s", "1/s", "degree", "micrometre" };

static void describe(HZELO cam, int32_t id)
{
	char name[40] = "";
	ZELOPROP_ATTR a = { .size = sizeof(a), .iProp = id }; /* option 0 */
	zeloprop_getname(cam, id, name, sizeof(name));
	ZELOERR err = zeloprop_getattr(cam, &a); /* 88 (ZELOERR_SUCCESS_PROP_GETATTR): the whole record */
	if (err < 0) {
		printf("0x%08X: 0x%08X\n", (unsigned)id, (unsigned)err);
		return;
	}
	const uint32_t bits = (uint32_t)a.attribute;
	/* Both numbers are checked before they index a table: a type of 5 in the low four bits, or a
	   unit of 8, prints "?". */
	printf("%s: %s, unit %s, group 0x%X, answer %d\n", name, (bits & 0xF) <= 3 ? types[bits & 0xF] : "?",
	       a.iUnit >= 0 && a.iUnit <= 7 ? units[a.iUnit] : "?", (unsigned)a.iGroup, (int)err);
	printf("  %s", bits & ZELOPROP_ATTR_READABLE ? "readable" : "not readable");
	/* 0x3000 needs both bits set; 0x1000 without 0x2000 still prints "only without buffers". */
	if (bits & ZELOPROP_ATTR_WRITABLE) /* 0x2000: with buffers allocated, 0x1000: during capture */
		printf(", writable %s", (bits & 0x3000) == 0x3000 ? "at any time"
				       : bits & 0x2000 ? "while not capturing" : "only without buffers");
	printf("%s%s%s\n", bits & 0x80000 ? ", changes by itself" : "",
	       bits & 0x200000 ? ", changes the image" : "", bits & ZELOPROP_ATTR_HASVALUETEXT ? ", value texts" : "");
	if (bits & 0x80000000u) /* valid: minimum and maximum, step, default */
		printf("  minimum %g, maximum %g\n", a.valuemin, a.valuemax);
	if (bits & 0x40000000)
		printf("  step %g\n", a.valuestep);
	if (bits & 0x20000000)
		printf("  default %g\n", a.valuedefault);
}

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	/* atoi gives 0 for text that is not a number, so such an argument selects camera 0, not the
	   default 1. */
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 1 };
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;

	describe(open.hzelo, ZELO_IDPROP_EXPOSURETIME);
	describe(open.hzelo, ZELO_IDPROP_TRIGGERMODE);
	describe(open.hzelo, ZELO_IDPROP_SUBARRAYHSIZE);
	describe(open.hzelo, ZELO_IDPROP_SENSORTEMPERATURE);
	describe(open.hzelo, ZELO_IDPROP_TIMINGREADOUTTIME);
	describe(open.hzelo, ZELO_IDPROP_TRIGGERDELAY);

	zelodev_close(open.hzelo);
	zeloapi_uninit();
	return 0;
}
