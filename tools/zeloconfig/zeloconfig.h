// The configurator's main flow: the camera register-layout identifiers, the
// identification of the opened camera, the menus and the setting-word
// writes (zeloconfig.cpp, zeloconfig_cameraid.cpp, zeloconfig_menu.cpp).
#pragma once

#include <stdint.h>

#include "zeloapi3.h"
#include "zeloapi4.h"

class CTRLREG;
struct camreginfo;

// Register-layout identifier: access class (bits 28-30), water-cooling
// option (bit 27) and model family (low bits).
typedef uint32_t REGCAMERAID;

enum {
	REGCAMERAID_UNKNOWN = 0,

	REGCAMERAID_CTRLTYPE__COMMAND = 0x10000000,
	REGCAMERAID_CTRLTYPE__IIDC132 = 0x20000000,
	REGCAMERAID_CTRLTYPE__IIDC200 = 0x40000000,
	REGCAMERAID_CTRLTYPE_MASK = 0x70000000,
	REGCAMERAID_SUPPORT_WATERCOOL = 0x08000000,

	REGCAMERAID_K30910_22 = 0x1,
	REGCAMERAID_K30910_22v250 = 0x2,
	REGCAMERAID_K30910_22v320 = 0x3,
	REGCAMERAID_K30910_42 = 0x8,
	REGCAMERAID_K30910_42v200 = 0x9,
	REGCAMERAID_K30910_42v230 = 0xA,
	REGCAMERAID_K30910_52 = 0xB,
	REGCAMERAID_K30910_62 = 0xD,
	REGCAMERAID_K30910_42_40 = 0xE,
	REGCAMERAID_K17816_20 = 0x10,
	REGCAMERAID_K68257_20 = 0x20,
	REGCAMERAID_K90645_20 = 0x40,
	REGCAMERAID_K74866_20 = 0x80,
	REGCAMERAID_K74866_20v103 = 0x90,
	REGCAMERAID_K74866_22 = 0xA0,
	REGCAMERAID_K50050_20 = 0xB0,
	REGCAMERAID_K29266_20 = 0xC0,
	REGCAMERAID_K31248_50 = 0x100,
	REGCAMERAID_K78608_50 = 0x200,
	REGCAMERAID_K95143_50 = 0x300,
	REGCAMERAID_K50289C01 = 0x1000,
	REGCAMERAID_K50289C01v111 = 0x2000,

	REGCAMERAID_K30910_22CUv320 = 0x28000003,
	REGCAMERAID_K30910_22CUv250 = 0x28000002,
	REGCAMERAID_K30910_22CU = 0x28000001,
	REGCAMERAID_K30910_22Cv320 = 0x18000003,
	REGCAMERAID_K30910_22Cv250 = 0x18000002,
	REGCAMERAID_K30910_22C = 0x18000001,
	REGCAMERAID_K30910_42U40 = 0x4000000E,
	REGCAMERAID_K30910_42Uv230 = 0x2000000A,
	REGCAMERAID_K30910_42Uv200 = 0x20000009,
	REGCAMERAID_K30910_42U = 0x20000008,
	REGCAMERAID_K68257_20UP = 0x40000020,
	REGCAMERAID_K17816_20CU = 0x40000010,
	REGCAMERAID_K90645_20UP = 0x40000040,
	REGCAMERAID_K74866_20UPv103 = 0x40000090,
	REGCAMERAID_K74866_20UP = 0x40000080,
	REGCAMERAID_K74866_22UP = 0x400000A0,
	REGCAMERAID_K50050_20P = 0x400000B0,
	REGCAMERAID_K29266_20UP = 0x400000C0,
	REGCAMERAID_K30910_52U = 0x2000000B,
	REGCAMERAID_K30910_62U = 0x2000000D,
	REGCAMERAID_K17816_20C = 0x10000010,
	REGCAMERAID_K31248_50U = 0x40000100,
	REGCAMERAID_K78608_50U = 0x40000200,
	REGCAMERAID_K95143_50U = 0x40000300,
	REGCAMERAID_K50289_C01v111 = 0x10002000,
	REGCAMERAID_K50289_C01 = 0x10001000,
};

// Version conditions of the camera table.
enum {
	OR_NEWER = 1,
	THAN_OLDER = -2,
};

// One row of the camera table; a row without a name ends it.
struct CAMERATABLEROW {
	const char *name;		// model prefix, compared over its own length
	const char *ver;		// version text, null: any version
	int32_t ver_condition;		// OR_NEWER, THAN_OLDER or 0 (equal)
	REGCAMERAID id;
};
extern const CAMERATABLEROW cameratable[];

// Main flow (zeloconfig.cpp).
HZELO zelo_apiinit_and_devopen();
void show_zelodev_information(int index);
int failed(ZELOERR err);
// One answer line as a number: false at the end of input. A line keeps at
// most 255 characters; the rest of a longer line is dropped with it.
bool read_answer(long &value);

// Identification (zeloconfig_cameraid.cpp).
REGCAMERAID get_cameraid(HZELO hzelo, bool verbose);
bool get_originalcameramodel(HZELO hzelo, char *text, int size);
REGCAMERAID _get_cameraid(const char *model, const char *version);
bool is_ctrltype_command(REGCAMERAID id);
bool is_ctrltype_iidc132(REGCAMERAID id);
bool is_ctrltype_iidc200(REGCAMERAID id);

// Menus and the write (zeloconfig_menu.cpp).
int show_param_and_select_index(const camreginfo &reginfo);
int show_paramlist_and_get_valueindex(const camreginfo &reginfo, int id);
bool is_current_value(const camreginfo &reginfo, int id, int row);
bool set_regvalue(CTRLREG *access, const struct _reg_info &reg, uint32_t mask, uint32_t value);
bool set_regvalue(CTRLREG *access, const struct _reg_info &valuereg, const struct _reg_info &visiblereg, uint32_t mask,
		  uint32_t value);
void _control_cameraparam(HZELO hzelo);
