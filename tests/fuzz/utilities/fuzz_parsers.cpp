// Number, list, version and line-mode readers and the path expansion on any
// text.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <string>

#include "misccomm.h"
#include "misctext.h"
#include "qMisc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text(reinterpret_cast<const char *>(data), size);
	const char *s = text.c_str();

	// The cursor is set back to the start before the second reader, so both see the whole text.
	const char *cur = s;
	int iv;
	double dv;
	_atoi(cur, iv);
	cur = s;
	_atof(cur, dv);
	// Six places are offered whatever the text holds, so a longer list has to stop at the count.
	int ints[6];
	double dbls[6];
	csv2long(s, ints, 6);
	csv2double(s, dbls, 6);
	omitted_csv2long(s, ints, 6);
	omitted_csv2double(s, dbls, 6);
	version_str2long(s, ints, 6);

	char version[12] = "1.2.3";
	replace_last_version_digit(version, sizeof(version), s);
	std::string mine(text.c_str());
	// Four zero bytes are added, so the text ends inside the buffer and even an empty input leaves
	// 4 bytes to edit.
	mine.resize(mine.size() + 4, '\0');
	replace_last_version_digit(&mine[0], static_cast<int>(mine.size()), "4.5.678");

	MISCCOMMPARAM p{9600, 8, 0, 0};
	p.parse_commmode(s);
	// Both writers format the same parsed state, once into 8 bytes and once into 64.
	char mode[8], big[64];
	p.get_commmode_str(mode, sizeof(mode));
	p.get_commmode_str(big, sizeof(big));

	char path[32], wide[1024];
	qMisc::expand_environment_strings(s, path, sizeof(path));
	qMisc::expand_environment_strings(s, wide, sizeof(wide));
	return 0;
}
