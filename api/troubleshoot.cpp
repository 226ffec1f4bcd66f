/*
 * Open-time workaround: a three-frame snap with internal trigger and minimum
 * exposure, then the changed settings restored. Everything goes through the
 * exported old functions, so each step is logged and its failure stored like
 * an application's own call; nothing here changes the open's result.
 */
#include "troubleshoot.h"

#include <stdlib.h>
#include <string.h>

#include "troubleshoot_table.h"
#include "zeloapi3.h"

namespace {

int begins_with(const char *text, const char *prefix)
{
	return strncmp(text, prefix, strlen(prefix)) == 0;
}

} /* namespace */

int troubleshoot_needed(const char *bus, const char *model)
{
	if (!bus || !model)
		return 0;
	for (const troubleshoot_row *w = troubleshoot_rows; w->bus; w++) {
		int busmatch = w->exact ? strcmp(bus, w->bus) == 0 : begins_with(bus, w->bus);
		if (!busmatch)
			continue;
		/* The first row whose bus matches decides. */
		for (const char *const *m = w->models; *m; m++)
			if (begins_with(model, *m))
				return 1;
		return 0;
	}
	return 0;
}

void troubleshoot_on_open(HZELO h)
{
	char bus[256] = "";
	char model[256] = "";
	if (!zelo_getstring(h, ZELO_IDSTR_BUS, bus, sizeof(bus)))
		bus[0] = '\0';
	if (!zelo_getstring(h, ZELO_IDSTR_MODEL, model, sizeof(model)))
		model[0] = '\0';
	bus[sizeof(bus) - 1] = '\0';
	model[sizeof(model) - 1] = '\0';
	if (!troubleshoot_needed(bus, model))
		return;

	double trigger = 0;
	zelo_getpropertyvalue(h, ZELO_IDPROP_TRIGGERSOURCE, &trigger);
	if (trigger != 1.0)
		zelo_setpropertyvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 1.0);

	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_EXPOSURETIME;
	zelo_getpropertyattr(h, &attr);
	zelo_setpropertyvalue(h, ZELO_IDPROP_EXPOSURETIME, attr.valuemin);

	zelo_precapture(h, 0);
	int32_t framebytes = 0;
	if (!zelo_getdataframebytes(h, &framebytes) || framebytes < 0)
		framebytes = 0;

	size_t bytes = static_cast<size_t>(framebytes);
	char *block = static_cast<char *>(malloc(bytes * 3 + 1));
	void *frames[3] = { block, block + bytes, block + 2 * bytes };
	if (block && zelo_attachbuffer(h, frames, sizeof(frames))) {
		if (zelo_capture(h)) {
			uint32_t event = 4;
			zelo_wait(h, &event, 1000, nullptr);
			zelo_idle(h);
			/* Drain every pending event before the frames go. */
			do {
				event = 31;
			} while (zelo_wait(h, &event, 10, nullptr));
		}
		zelo_releasebuffer(h);
	}
	free(block);

	zelo_setpropertyvalue(h, ZELO_IDPROP_EXPOSURETIME, attr.valuedefault);
	if (trigger != 1.0)
		zelo_setpropertyvalue(h, ZELO_IDPROP_TRIGGERSOURCE, trigger);
	zelo_extended(h, ZELO_EXTENDED_RESETPREPARED, nullptr, 0);
}
