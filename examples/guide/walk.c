/* walk: every property of a camera in the camera's own order, the elements of its arrays below element 0. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi4.h"

static void show(HZELO cam, int32_t id, const char *indent)
{
	char name[40] = ""; /* the longest name has 38 characters */
	ZELOPROP_ATTR attr = { .size = sizeof(attr), .iProp = id };
	double value = 0;
	zeloprop_getname(cam, id, name, sizeof(name));
	zeloprop_getattr(cam, &attr);
	printf("%s0x%08X %-36s %c%c", indent, (unsigned)id, name,
	       attr.attribute & ZELOPROP_ATTR_READABLE ? 'R' : '-', attr.attribute & ZELOPROP_ATTR_WRITABLE ? 'W' : '-');
	if (zeloprop_getvalue(cam, id, &value) >= 0)
		printf(" %g", value);
	printf("\n");
}

int main(int argc, char **argv)
{
	ZELOAPI_INIT init = { .size = sizeof(init) };
	ZELODEV_OPEN open = { .size = sizeof(open), .index = argc > 1 ? atoi(argv[1]) : 0 };
	if (zeloapi_init(&init) < 0 || zelodev_open(&open) < 0)
		return zeloapi_uninit(), 1;
	HZELO cam = open.hzelo;

	int32_t id = 0; /* 0: before the first property */
	int count = 0;
	ZELOERR err;
	while ((err = zeloprop_getnextid(cam, &id, 0)) >= 0) { /* option 0: the next one, array elements left out */
		show(cam, id, "");
		count++;
		ZELOPROP_ATTR attr = { .size = sizeof(attr), .iProp = id };
		if (zeloprop_getattr(cam, &attr) >= 0 && attr.iProp_ArrayBase == id) {
			double elements = 0; /* element 0 of an array: another property holds the count */
			zeloprop_getvalue(cam, attr.iProp_NumberOfElement, &elements);
			printf("  %g elements (0x%08X), ids 0x%X apart:\n", elements,
			       (unsigned)attr.iProp_NumberOfElement, (unsigned)attr.iPropStep_Element);
			int32_t element = id;
			while (zeloprop_getnextid(cam, &element, 0x01000004) >= 0) /* its next element */
				show(cam, element, "  ");
		}
	}
	printf("%d properties, then 0x%08X\n", count, (unsigned)err); /* ZELOERR_NOPROPERTY: no more */

	zelodev_close(cam);
	zeloapi_uninit();
	return 0;
}
