// Reading and comparing application GUIDs.
#include "zeloinitguid.h"

#include <string.h>

namespace {

int hexdigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}

// Reads n hexadecimal digits at text; false on any other character.
bool hexgroup(const char *text, int n, uint32_t &out)
{
	uint32_t v = 0;
	for (int i = 0; i < n; i++) {
		int d = hexdigit(text[i]);
		if (d < 0)
			return false;
		v = (v << 4) | (uint32_t)d;
	}
	out = v;
	return true;
}

} // namespace

int _ZELOINIT_GUID::from_text(const char *text)
{
	if (text == nullptr)
		return 0;
	// The terminator fails every digit and dash test, so no read passes it.
	uint32_t g1, g2, g3, g4;
	if (!hexgroup(text, 8, g1) || text[8] != '-')
		return 0;
	if (!hexgroup(text + 9, 4, g2) || text[13] != '-')
		return 0;
	if (!hexgroup(text + 14, 4, g3) || text[18] != '-')
		return 0;
	if (!hexgroup(text + 19, 4, g4) || text[23] != '-')
		return 0;
	uint8_t tail[6];
	for (int i = 0; i < 6; i++) {
		uint32_t b;
		if (!hexgroup(text + 24 + 2 * i, 2, b))
			return 0;
		tail[i] = (uint8_t)b;
	}
	data1 = g1;
	data2 = (uint16_t)g2;
	data3 = (uint16_t)g3;
	data4 = (uint16_t)g4;
	memcpy(data5, tail, sizeof data5);
	return 1;
}

int _ZELOINIT_GUID::is_equal(const _ZELOINIT_GUID *other) const
{
	static_assert(sizeof(_ZELOINIT_GUID) == 16, "a GUID is 16 bytes");
	return other != nullptr && memcmp(this, other, sizeof(_ZELOINIT_GUID)) == 0;
}
