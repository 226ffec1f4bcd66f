// The registered texts of a camera model: the model's registry section and
// the sender of one "command.<name>" list.
#include "registeredcommand.h"

#include <stdio.h>
#include <string.h>

#include "qRegistry.h"
#include "viewgrab.h"
#include "viewstringinfo.h"

namespace {

enum {
	VALUE_BYTES = 256,	// a registered value holds up to 255 characters
	TEXT_CHARS = 127,	// each text sent
	REPLY_BYTES = 128,
};

const char SECTION_PREFIX[] = "CAMERA\\";

} // namespace

int registry_camera_section(char *dst, int size, const char *model)
{
	if (dst == nullptr || size <= 0)
		return 0;
	dst[0] = '\0';
	if (model == nullptr)
		return 0;
	/* The section is a file of the registry folder: the model text
	 * (camera-supplied or from the settings) never leaves that folder. */
	const size_t n = strnlen(model, REGISTEREDCOMMAND_MODELCHARS + 1);
	if (n == 0 || n > REGISTEREDCOMMAND_MODELCHARS)
		return 0;
	for (size_t i = 0; i < n; i++) {
		const unsigned char c = (unsigned char)model[i];
		if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
			return 0;
	}
	if (strstr(model, "..") != nullptr)
		return 0;
	if (sizeof(SECTION_PREFIX) - 1 + n >= (size_t)size)
		return 0;
	snprintf(dst, (size_t)size, "%s%s", SECTION_PREFIX, model);
	return 1;
}

int submit_registered_command(qRegistry &registry, const char *name, grabbase3 *grabber,
			      const VIEWSTRINGINFO &identity, const char *)
{
	if (name == nullptr || grabber == nullptr)
		return 1;
	char model[sizeof(identity.model)];
	memcpy(model, identity.model, sizeof(model));
	model[sizeof(model) - 1] = '\0';
	char section[sizeof(SECTION_PREFIX) + REGISTEREDCOMMAND_MODELCHARS];
	if (!registry_camera_section(section, sizeof(section), model))
		return 1;
	char key[96];
	const int k = snprintf(key, sizeof(key), "command.%s", name);
	if (k < 0 || k >= (int)sizeof(key))
		return 1;
	char value[VALUE_BYTES];
	memset(value, 0, sizeof(value));
	registry.getString(section, key, value, sizeof(value), "");
	value[sizeof(value) - 1] = '\0';
	const size_t length = strlen(value);
	if (length <= 1)
		return 1;

	const char separator = value[length - 1];
	int result = 1;
	size_t start = 0;
	for (size_t p = 0; p < length; p++) {
		if (value[p] != separator)
			continue;
		size_t n = p - start;
		if (n > TEXT_CHARS)
			n = TEXT_CHARS;
		char text[TEXT_CHARS + 1];
		memcpy(text, value + start, n);
		text[n] = '\0';
		char reply[REPLY_BYTES];
		const int r = sendrecvcomm(grabber, 0, reply, sizeof(reply), "%s\r", text);
		if (r < 0)
			result = r;
		start = p + 1;
	}
	return result;
}
