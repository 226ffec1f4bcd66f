// Feeds the camera module's text and option parsers with arbitrary input.
// The first byte chooses the parser; the rest is its input.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "text_zeloid.h"
#include "zeloinitoption.h"

namespace {

const ZELOID_PROPERTYROW kRows[] = {
	{ 0x1F0110, {}, "EXPOSURE TIME" },
	{ 0x100110, {}, "TRIGGER SOURCE" },
	{ 0, {}, nullptr },
};

struct InitRecord {
	int32_t size;
	int32_t iDeviceCount;
	int32_t reserved;
	int32_t initoptionbytes;
	const int32_t *initoption;
	const void *guid;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	uint8_t which = data[0];
	std::string text((const char *)data + 1, size - 1);
	const char *cursor = text.c_str();
	int id = 0, option = 0;
	switch (which % 5) {
	case 0:
		g_zeloinitoption.setargA(text.c_str());
		break;
	case 1:
		g_zeloinitoption.update_by_guid(text.c_str());
		break;
	case 2:
		set_zeloid_propertytable(kRows);
		dottext_to_zeloidprop_option(cursor, id, option);
		break;
	case 3:
		dottext_to_zeloidstr(cursor, id, option);
		break;
	default: {
		// The declared byte count may exceed the words given only when the
		// array is null; otherwise it is the array's true size.
		std::vector<int32_t> words((size - 1) / 4);
		if (!words.empty())
			memcpy(words.data(), data + 1, words.size() * 4);
		InitRecord init = {};
		init.initoptionbytes = (int32_t)(words.size() * 4);
		init.initoption = words.empty() ? nullptr : words.data();
		int grabberword = 0;
		g_zeloinitoption.setinitoption("/fuzz/modules/", &init, grabberword);
		break;
	}
	}
	return 0;
}
