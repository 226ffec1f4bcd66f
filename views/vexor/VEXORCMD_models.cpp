/*
 * Identification of a gen-1 camera: the model pattern table (data rows
 * ending with an empty row) and the search that turns the camera's type and
 * version texts into the internal model number and the inquiry flags.
 */
#include "VEXORCMD.h"

#include "vexortext.h"

const VEXORTYPE_ROW vexortype_table[] = {
	{"K5576-*", nullptr, 1, CAMERAMODEL_K5576, 0x1},
	{"K1368-*", "3.02", 1, CAMERAMODEL_K1368, 0x0},
	{"K1368-*", nullptr, 1, CAMERAMODEL_K1368, 0x1},
	{"K13858-*", "3.02", 1, CAMERAMODEL_K13858, 0x0},
	{"K13858-*", nullptr, 1, CAMERAMODEL_K13858, 0x1},
	{"K90950-501", nullptr, 1, CAMERAMODEL_K90950_501, 0x2},
	{"K90950-502", nullptr, 1, CAMERAMODEL_K90950_502, 0x2},
	{"K90950-511", nullptr, 1, CAMERAMODEL_K90950_511, 0x20000002},
	{"K90950-#61S", "3.04", 1, CAMERAMODEL_K90950_511, 0x20000002},
	{"K90950-#61", "3.04", 1, CAMERAMODEL_K90950_511, 0x20000002},
	{"K90950-#61", nullptr, 1, CAMERAMODEL_K90950_511, 0x0},
	{"K90950-*", nullptr, 1, CAMERAMODEL_K90950, 0x2},
	{"K77048-*", nullptr, 1, CAMERAMODEL_K77048, 0x10000000},
	{"K52349-501", nullptr, 1, CAMERAMODEL_K52349, 0x2},
	{"K52349-#61S", nullptr, 1, CAMERAMODEL_K52349_61, 0x20000002},
	{"K52349-#61", nullptr, 1, CAMERAMODEL_K52349_61, 0x20000002},
	{"K52349-*", nullptr, 1, CAMERAMODEL_K52349, 0x2},
	{"K62865-*", nullptr, 1, CAMERAMODEL_K62865, 0x2},
	{nullptr, nullptr, 0, 0, 0},
};

namespace {

/* '*' the rest, '?' any character, '#' a digit; the text ends with the pattern or goes on with a control character. */
bool pattern_matches(const char *pattern, const char *text)
{
	for (;; pattern++, text++) {
		char p = *pattern;
		if (p == 0)
			return (unsigned char)*text < 32;
		if (p == '*')
			return true;
		if (*text == 0)
			return false;
		if (p == '?')
			continue;
		if (p == '#') {
			if (*text < '0' || *text > '9')
				return false;
			continue;
		}
		if (p != *text)
			return false;
	}
}

bool version_holds(const VEXORTYPE_ROW &row, const char *normal)
{
	if (!row.version)
		return true;
	int c = vexortext_compare(normal, row.version);
	switch (row.compare) {
	case 1:
		return c >= 0;
	case -2:
		return c < 0;
	case 0:
		return c == 0;
	default:
		return false;
	}
}

} // namespace

int get_vexortype(const char *model_text, const char *version_text, CAMERAMODEL &model, int &flags)
{
	char normal[48];
	vexortext_normalversion(version_text, normal, sizeof normal);
	const char *text = model_text ? model_text : "";
	for (const VEXORTYPE_ROW *row = vexortype_table; row->pattern; row++) {
		if (pattern_matches(row->pattern, text) && version_holds(*row, normal)) {
			model = row->model;
			flags = row->flags;
			return 1;
		}
	}
	model = CAMERAMODEL_VEXOR_OTHER;
	flags = 0x1;
	return 1;
}
