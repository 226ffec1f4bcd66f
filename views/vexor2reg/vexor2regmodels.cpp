/*
 * vexor2regmodels: the model tables of the gen-2 register views.
 */
#include "vexor2regmodels.h"

#include <stdio.h>
#include <strings.h>

int vexor2_modelmatch(const char *pattern, const char *model)
{
	if (pattern == nullptr || model == nullptr)
		return 0;
	// The '*' test comes before the model's character is read, so "K40071-*" also accepts a model
	// that ends right after the dash.
	for (;; pattern++, model++) {
		const char p = *pattern;
		if (p == '*')
			return 1;
		// Read as unsigned so that bytes from 0x80 up do not turn negative and pass for the end of
		// the model below.
		const unsigned char m = (unsigned char)*model;
		if (p == '\0')
			return m < 0x20 ? 1 : 0;
		// Must stay ahead of the '?' case: otherwise '?' would step over the terminator and the
		// loop would read past the string.
		if (m < 0x20)
			return 0;
		if (p == '?')
			continue;
		if (p == '#') {
			if (m < '0' || m > '9')
				return 0;
			continue;
		}
		if (p != (char)m)
			return 0;
	}
}

namespace {

struct VEXOR2TYPEROW
{
	const char *pattern;
	const char *version;	// null: any version
	int comparison;		// 0 equal, 1 at or above, -2 below
	CAMERAMODEL model;
	int value;
};

const VEXOR2TYPEROW vexor2types[] = {
	{ "K40071-*", nullptr, 0, 296, 0 },
	{ nullptr, nullptr, 0, 0, 0 },
};

} // namespace

// The first row that matches both model and version wins, so a narrower row has to stand above a
// wider one. On false both outputs keep what the caller had in them; a null model matches no row.
bool vexor2_classify(const char *model, const char *version, CAMERAMODEL &model_out, int &value_out)
{
	int major = 0, minor = 0, patch = 0;
	char rest[64] = "";
	// Fields that sscanf does not reach stay 0: "2.5" becomes 2.05.00 and a null version 0.00.00.
	if (version != nullptr)
		sscanf(version, "%d.%d.%d %63s", &major, &minor, &patch, rest);
	char rebuilt[48];
	// The two-digit padding lets a text comparison follow the numeric order of minor and patch:
	// 1.2.10 becomes "1.02.10" and sorts below "1.10.00".
	snprintf(rebuilt, sizeof rebuilt, "%d.%02d.%02d", major, minor, patch);
	for (const VEXOR2TYPEROW *row = vexor2types; row->pattern != nullptr; row++) {
		if (!vexor2_modelmatch(row->pattern, model))
			continue;
		bool match = row->version == nullptr;
		if (!match) {
			const int c = strcasecmp(rebuilt, row->version);
			match = (row->comparison == 0 && c == 0) || (row->comparison == 1 && c >= 0) ||
				(row->comparison == -2 && c < 0);
		}
		if (match) {
			model_out = row->model;
			value_out = row->value;
			return true;
		}
	}
	return false;
}

const double vexor2_contrastgains[8] = { 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1, 2, 4, 8 };
const double vexor2_rtgcintervals[4] = { 1, 3, 5, 10 };
const double vexor2_multiline_128[3] = { 1, 2, 8 };
const double vexor2_multiline_71032[2] = { 1, 4 };
const char *const vexor2_limitedversions[] = { "1.00.00", nullptr };

namespace {

// Order matters: the K49895-901 row has to precede the general K49895 row, which would otherwise
// match first and give that model contrast 1.
const VEXOR2USB_MODELROW vexor2usbmodels[] = {
	{ "K49895-*", "K49895-901", 1, 0, 0, VEXOR2USB_FLAG_GAPFOLLOWSBINNING },
	{ "K49895-*", nullptr, 1, 1, 0, VEXOR2USB_FLAG_GAPFOLLOWSBINNING },
	{ "K87179-*", nullptr, 1, 1, 0, 0 },
	{ "K81422-*", nullptr, 1, 0, 1, VEXOR2USB_FLAG_GAPFOLLOWSBINNING | VEXOR2USB_FLAG_READOUTDIRECTION },
	{ "K73233-*", nullptr, 1, 0, 1, VEXOR2USB_FLAG_GAPFOLLOWSBINNING | VEXOR2USB_FLAG_READOUTDIRECTION },
	{ "K71032-*", nullptr, 0, 0, 2, VEXOR2USB_FLAG_GAPFOLLOWSBINNING | VEXOR2USB_FLAG_READOUTDIRECTION },
	{ nullptr, nullptr, 0, 0, 0, 0 },
};

} // namespace

const VEXOR2USB_MODELROW *vexor2usb_findmodel(const char *model)
{
	for (const VEXOR2USB_MODELROW *row = vexor2usbmodels; row->pattern != nullptr; row++) {
		if (!vexor2_modelmatch(row->pattern, model))
			continue;
		// A failed exact model moves on to the next row: K49895-902 passes the first pattern,
		// fails here and takes the second row.
		if (row->exactmodel != nullptr && !vexor2_modelmatch(row->exactmodel, model))
			continue;
		return row;
	}
	return nullptr;
}
