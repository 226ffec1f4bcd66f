/*
 * Identification of a gen-2 camera: the model table (data rows ending with
 * an empty row) and the search over the model and version texts.
 */
#include "VEXORCMD2.h"

#include "vexortext.h"

// The first match wins, so a row with a version must precede the row with the same pattern and
// none: a K59952-321 at 3.00.00 or above becomes V3, an older one falls through to the next row.
const VEXORTYPE2_ROW vexortype2_table[] = {
	{"K59952-121", nullptr, 1, CAMERAMODEL_K59952_121, 0},
	{"K59952-321", "3.00.00", 1, CAMERAMODEL_K59952_321V3, 0},
	{"K59952-321", nullptr, 1, CAMERAMODEL_K59952_321, 0},
	{"K59952-321?", "3.00.00", 1, CAMERAMODEL_K59952_321V3, 0},
	{"K59952-321?", nullptr, 1, CAMERAMODEL_K59952_321, 0},
	{"K59952-322", nullptr, 1, CAMERAMODEL_K59952_322, 0},
	{"K59952-323", nullptr, 1, CAMERAMODEL_K59952_322, 0},
	{"K59952-461B", nullptr, 1, CAMERAMODEL_K59952_461B, 0},
	{"K49235-501", nullptr, 1, CAMERAMODEL_K49235, 3},
	{"K49235-621", nullptr, 1, CAMERAMODEL_K49235, 3},
	{"K49235-621?", nullptr, 1, CAMERAMODEL_K49235, 3},
	{"K91374-*", nullptr, 1, CAMERAMODEL_K91374, 6},
	{"K27160-30-50A", nullptr, 1, CAMERAMODEL_K27160_30_50, 0},
	{"K4369-JQ98803", nullptr, 1, CAMERAMODEL_K4369_JQ98803, 2},
	{"K4369-JQ40460", nullptr, 1, CAMERAMODEL_K4369_JQ98803, 2},
	{nullptr, nullptr, 0, 0, 0},
};

namespace {

// '*' accepts the rest, '?' one character, '#' one digit. At the pattern's end the text may end or
// go on with a control character, so a trailing carriage return still matches.
bool pattern_matches(const char *pattern, const char *text)
{
	for (;; pattern++, text++) {
		char p = *pattern;
		if (p == 0)
			return (unsigned char)*text <= 31;
		if (p == '*')
			return true;
		// Tested before '?', so that a wildcard needs a real character and the loop can't run past
		// the terminator. K49235-621 therefore has a row besides K49235-621?.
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

bool version_holds(const VEXORTYPE2_ROW &row, const char *normal)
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

int get_vexortype2(const char *model, const char *version, CAMERAMODEL &model_out, int &flags_out)
{
	char normal[48];
	vexortext_normalversion(version, normal, sizeof normal);
	// A null model becomes an empty text, which matches no row.
	const char *text = model ? model : "";
	for (const VEXORTYPE2_ROW *row = vexortype2_table; row->pattern; row++) {
		if (pattern_matches(row->pattern, text) && version_holds(*row, normal)) {
			model_out = row->model;
			flags_out = row->flags;
			return 1;
		}
	}
	return 0;
}
