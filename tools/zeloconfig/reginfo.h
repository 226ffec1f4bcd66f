// The configurator's knowledge of the models' setting words: the register
// description record camreginfo, the value tables naming each bit pattern
// (reginfo_tables.cpp), one builder per model (reginfo_builders.cpp), and
// the reading and pruning of the words through an access object
// (reginfo.cpp).
#pragma once

#include <stdint.h>

#include "zeloconfig.h"

class CTRLREG;

// One register: its register or EEPROM word address, whether the model has
// it, and the 16-bit word last read.
struct _reg_info {
	uint16_t address;
	bool valid;
	uint32_t value;
};

// Setting and visibility words a value row names.
enum {
	SDIPSW_NONE = 0,
	SDIPSW_VALUE1 = 1,
	SDIPSW_VALUE2 = 2,
	SDIPSW_VISIBLE1 = 3,
	SDIPSW_VISIBLE2 = 4,
};

// Cooler type codes of the cooler tables (not read by the tool).
enum {
	COOLERTYPE_AIR = 1,
	COOLERTYPE_AIROFF = 2,
	COOLERTYPE_AIRSTANDARD = 3,
	COOLERTYPE_AIRRAPID = 4,
	COOLERTYPE_WATER = 5,
};

// One value row of a parameter; a row without text ends the table. The
// first row's word, gate and mask stand for the whole parameter.
struct _hwreg_assign {
	const char *valuetext;
	bool bSupportValue;	// offered in the value menu
	uint32_t sdipsw_type;	// SDIPSW_VALUE1 or SDIPSW_VALUE2
	uint32_t visible_type;	// SDIPSW_NONE, SDIPSW_VISIBLE1 or SDIPSW_VISIBLE2
	uint32_t mask;
	uint32_t value;
	uint32_t attr;
};

// Parameter ids.
enum {
	regid_coolertype = 0,
	regid_backpanel_led,
	regid_extendexposurerange,
	regid_watercoolingtarget,
	regid_temperatureread,
	regid_v2compatibility,
	regid_globalexposuretiming1,
	regid_globalexposuretiming2,
	regid_globalexposuretiming3,
	regid_targettemperature,
	regid_pixelgaincorrection,
	regid_hotpixelcorrection,
	regid_darkoffsetselect,
	regid_v3emulation,
	regid_outputhsync,
	regid_darovacompatibility,
	regid_overlappedtrigger,
	regid_darovaemulation,
	regid_wendoemulation,
	regid_defaultfancontrol,
	regid_pqemulation,
	regid_coolerfan,
	regid_outputhpixels,
	regid_tapboundarycorrection,
	_total_regid
};

// Flag bits.
enum {
	regStoredFlag_dipsw2_enable = 0x400,
	regTK4_heater_exist = 0x8000,
};

struct camreginfo {
	_reg_info regSDIPSW1_VALUE;
	_reg_info regSDIPSW1_VISIBLE;
	_reg_info regSDIPSW2_VALUE;
	_reg_info regSDIPSW2_VISIBLE;
	_reg_info regSTOREDFLAG;
	_reg_info regHeaterFlag;
	// Value table per parameter id; null: absent.
	const _hwreg_assign *map[_total_regid];
};

// The value tables.
extern const _hwreg_assign k30910_22c_coolertype[];
extern const _hwreg_assign k30910_22c_coolertype_rapid[];
extern const _hwreg_assign k30910_22c_backpanelled[];
extern const _hwreg_assign k30910_22cu_extendexpotimerange[];
extern const _hwreg_assign k30910_22cu_watercoolingtarget[];
extern const _hwreg_assign k30910_22cu_temperatureread[];
extern const _hwreg_assign k30910_42u_globalexposuretiming1[];
extern const _hwreg_assign k30910_42u_globalexposuretiming2[];
extern const _hwreg_assign k30910_42u_globalexposuretiming3[];
extern const _hwreg_assign k17816_20c_v2compatibility[];
extern const _hwreg_assign k17816_20c_globalexposuretiming1[];
extern const _hwreg_assign k17816_20c_globalexposuretiming2[];
extern const _hwreg_assign k17816_20c_globalexposuretiming3[];
extern const _hwreg_assign k17816_20cu_targettemperature[];
extern const _hwreg_assign k17816_20cu_pixelgaincorrection[];
extern const _hwreg_assign k17816_20c_hotpixelcorrection[];
extern const _hwreg_assign k31248_darkoffsetselect[];
extern const _hwreg_assign k31248_extendexpotimerange[];
extern const _hwreg_assign k50050_20p_coolertype[];
extern const _hwreg_assign k50050_20p_backpanelled[];
extern const _hwreg_assign k68257_20up_v3emulation[];
extern const _hwreg_assign k90645_20up_outputhsync[];
extern const _hwreg_assign k90645_20up_darovacompatibility[];
extern const _hwreg_assign k74866_20up_overlappedtrigger[];
extern const _hwreg_assign k74866_20up_darovaemulation[];
extern const _hwreg_assign k74866_22up_wendoemulation[];
extern const _hwreg_assign pq3_backpanelled[];
extern const _hwreg_assign pq3_defaultfancontrol_fastmiddleslow[];
extern const _hwreg_assign pq3_pqemulation[];
extern const _hwreg_assign k50289_c01_coolerfan[];
extern const _hwreg_assign k50289_c01_backpanelled[];
extern const _hwreg_assign k50289_c01_outputhpixels[];
extern const _hwreg_assign k50289_c01v111_tapboundarycorrection[];

// Clears a record: every register invalid, every parameter absent.
void clear_camreginfo(camreginfo &reginfo);
// Fills the record for the identifier and reads the words; false for an
// identifier without a builder or a failed read.
bool get_camreginfo(CTRLREG *access, camreginfo &reginfo, REGCAMERAID id);
// Reads the valid registers, then prunes what the camera does not expose.
bool get_sswvalue(CTRLREG *access, camreginfo &reginfo);
void reset_sw2_map(camreginfo &reginfo);
void reflect_visibleflag(camreginfo &reginfo);
// Display name of a parameter (null for none), name of its current value
// (null when absent, its word not read or no row matching).
const char *get_regidname(int id);
const char *get_regvaluename(const camreginfo &reginfo, int id);
// The setting word a table reads (its first row's), null for another.
const _reg_info *get_settingword(const camreginfo &reginfo, const _hwreg_assign *table);
const _reg_info *get_visibleword(const camreginfo &reginfo, const _hwreg_assign *table);

// Builders: fill the record; unless `internal`, read the words.
bool get_K30910_22C_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_22Cv250_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_22Cv320_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_22CU_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_22CUv250_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_22CUv320_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_42U_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_42Uv200_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_42Uv230_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_52U_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_62U_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K30910_42U40_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K17816_20C_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K17816_20CU_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K31248_50U_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K78608_50U_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K95143_50U_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K68257_20UP_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K90645_20UP_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K74866_20UP_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K74866_20UPv103_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K74866_22UP_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K50050_20P_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K29266_20UP_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K50289_C01_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
bool get_K50289_C01v111_reginfo(CTRLREG *access, camreginfo &reginfo, bool internal = false);
