// Identification of the opened camera: its model, id and version texts,
// the original model a camera with an 'E' version keeps in its registers,
// and the camera table lookup that gives the register-layout identifier.
#include "zeloconfig.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "ctrlreg.h"

namespace {

enum {
	TEXT_BYTES = 256,
	ORIGINALMODEL_OFFSET = 0x2010,
	IIDC2_HIGHOFFSET = 0xFFFF,
	IIDC2_WINDOW = 0xF2000000u,
	FIREBIRD_HIGHOFFSET = 0,
	FIREBIRD_WINDOW = 0xE2000000u,
};

// A device string into a cleared text; the result is not needed.
void getstring(HZELO hzelo, int32_t id, char *text, int bytes)
{
	memset(text, 0, (size_t)bytes);
	ZELODEV_STRING param;
	memset(&param, 0, sizeof(param));
	param.size = sizeof(param);
	param.iString = id;
	param.text = text;
	param.textbytes = bytes;
	zelodev_getstring(hzelo, &param);
	text[bytes - 1] = 0;
}

bool version_holds(const CAMERATABLEROW &row, const char *version)
{
	if (row.ver == nullptr)
		return true;
	// Versions are compared as texts, as the camera reports them.
	const int order = strcasecmp(version, row.ver);
	switch (row.ver_condition) {
	case OR_NEWER:
		return order >= 0;
	case THAN_OLDER:
		return order < 0;
	default:
		return order == 0;
	}
}

} // namespace

bool is_ctrltype_command(REGCAMERAID id)
{
	return (id & REGCAMERAID_CTRLTYPE__COMMAND) != 0;
}

bool is_ctrltype_iidc132(REGCAMERAID id)
{
	return (id & REGCAMERAID_CTRLTYPE__IIDC132) != 0;
}

bool is_ctrltype_iidc200(REGCAMERAID id)
{
	return (id & REGCAMERAID_CTRLTYPE__IIDC200) != 0;
}

REGCAMERAID _get_cameraid(const char *model, const char *version)
{
	if (model == nullptr || version == nullptr)
		return REGCAMERAID_UNKNOWN;
	for (const CAMERATABLEROW *row = cameratable; row->name != nullptr; row++) {
		if (strncasecmp(model, row->name, strlen(row->name)) == 0 && version_holds(*row, version))
			return row->id;
	}
	return REGCAMERAID_UNKNOWN;
}

bool get_originalcameramodel(HZELO hzelo, char *text, int size)
{
	if (text == nullptr || size <= 0)
		return false;
	char bus[TEXT_BYTES] = {};
	ZELODEV_STRING param;
	memset(&param, 0, sizeof(param));
	param.size = sizeof(param);
	param.iString = ZELO_IDSTR_BUS;
	param.text = bus;
	param.textbytes = sizeof(bus);
	const ZELOERR err = zelodev_getstring(hzelo, &param);
	bus[sizeof(bus) - 1] = 0;
	const bool firebird = !failed(err) && is_firebird_bus(bus);

	memset(text, 0, (size_t)size);
	ZELODATA_DIRECTIO block;
	memset(&block, 0, sizeof(block));
	block.hdr.size = sizeof(block);
	block.hdr.iKind = ZELODATA_KIND__DIRECTIO;
	block.type = ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET;
	block.high_offset = firebird ? FIREBIRD_HIGHOFFSET : IIDC2_HIGHOFFSET;
	block.offset = (firebird ? FIREBIRD_WINDOW : IIDC2_WINDOW) | ORIGINALMODEL_OFFSET;
	block.data = text;
	block.datasize = size;
	if (failed(zelodev_getdata(hzelo, &block.hdr))) {
		memset(text, 0, (size_t)size);
		return false;
	}
	if (firebird) {
		for (int i = 0; i + 4 <= size; i += 4) {
			char *w = text + i;
			char t = w[0];
			w[0] = w[3];
			w[3] = t;
			t = w[1];
			w[1] = w[2];
			w[2] = t;
		}
	}
	// The camera fills the whole text: its end is the text's end.
	text[size - 1] = 0;
	return true;
}

REGCAMERAID get_cameraid(HZELO hzelo, bool verbose)
{
	char model[TEXT_BYTES];
	char cameraid[TEXT_BYTES];
	char version[TEXT_BYTES];
	getstring(hzelo, ZELO_IDSTR_MODEL, model, sizeof(model));
	getstring(hzelo, ZELO_IDSTR_CAMERAID, cameraid, sizeof(cameraid));
	getstring(hzelo, ZELO_IDSTR_CAMERAVERSION, version, sizeof(version));
	if (verbose)
		printf("--- %s (%s) Ver:%s ---\n", model, cameraid, version);
	if (version[0] == 'E')
		get_originalcameramodel(hzelo, model, sizeof(model));
	return _get_cameraid(model, version);
}
