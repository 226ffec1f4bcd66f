/* oldcodes: the codes the old interface's calls answer, folded by the one-value calls, and the last error. */
#include <stdio.h>
#include <stdlib.h>

#include "zeloapi3.h"

static HZELO cam;

static void say(const char *what, ZELOBOOL ok)
{
	char text[80] = "";
	if (ok)
		printf("%-44s TRUE\n", what);
	else
		printf("%-44s FALSE 0x%08X %s\n", what, (unsigned)zelo_getlasterror(cam, text, sizeof(text)), text);
}

int main(int argc, char **argv)
{
	int32_t count = 0;
	if (!zelo_init(NULL, &count, NULL) || count < 1)
		return 1;
	if (!zelo_open(&cam, argc > 1 ? atoi(argv[1]) : 0, NULL))
		return zelo_uninit(NULL, NULL), 1;

	/* The one-value calls fold a property's refusal into ZELOERR_INVALIDPARAM; the property calls name it. */
	say("zelo_setexposuretime(0.02)", zelo_setexposuretime(cam, 0.02));
	say("zelo_setpropertyvalue(EXPOSURE TIME, 0.02)", zelo_setpropertyvalue(cam, ZELO_IDPROP_EXPOSURETIME, 0.02));
	say("zelo_setbinning(3)", zelo_setbinning(cam, 3));
	say("zelo_setpropertyvalue(BINNING, 3)", zelo_setpropertyvalue(cam, ZELO_IDPROP_BINNING, 3));

	/* Without a buffer the code alone; a later success leaves it as it was. */
	printf("zelo_getlasterror(h, NULL, 0): 0x%08X\n", (unsigned)zelo_getlasterror(cam, NULL, 0));
	say("zelo_setbinning(1)", zelo_setbinning(cam, 1));
	printf("zelo_getlasterror(h, NULL, 0): 0x%08X\n", (unsigned)zelo_getlasterror(cam, NULL, 0));

	zelo_close(cam);
	zelo_uninit(NULL, NULL);
	return 0;
}
