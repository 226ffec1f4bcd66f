// One builder per model: the model's register set with the registers it
// has, the parameters it offers, then the reading of the words. A newer
// model version builds on the older one's record.
#include "reginfo.h"

namespace {

// Register addresses of one register set.
struct REGSET {
	uint16_t value1, visible1, value2, visible2, storedflag, heaterflag;
};

const REGSET commandset = { 0x00FC, 0x00FE, 0x00F8, 0x00FA, 0x00C0, 0x001A };
const REGSET registerset = { 0x10FC, 0x10FE, 0x10F8, 0x10FA, 0xE0C0, 0x101A };
// The zeros stand for registers this set lacks; k31248_50_base asks only for word 1 and the stored
// flag, so they are placed as invalid and not read.
const REGSET register50uset = { 0xE0FC, 0xE0FE, 0, 0, 0xE0C0, 0 };

// Which registers of a set a model has.
enum {
	// Bits to be or-ed together: HAS_WORD1 comes to 0x03, HAS_WORDS to 0x0F and HAS_ALL to 0x3F. A
	// register left out is skipped by the reading, and a visibility word left out hides the
	// parameters gated by it.
	HAS_VALUE1 = 0x01,
	HAS_VISIBLE1 = 0x02,
	HAS_VALUE2 = 0x04,
	HAS_VISIBLE2 = 0x08,
	HAS_STOREDFLAG = 0x10,
	HAS_HEATERFLAG = 0x20,
	HAS_WORD1 = HAS_VALUE1 | HAS_VISIBLE1,
	HAS_WORDS = HAS_WORD1 | HAS_VALUE2 | HAS_VISIBLE2,
	HAS_ALL = HAS_WORDS | HAS_STOREDFLAG | HAS_HEATERFLAG,
};

void place(_reg_info &reg, uint16_t address, bool valid)
{
	reg.address = address;
	reg.valid = valid;
	// Zeroing makes bit tests on a register that was not read come out as clear, and discards the
	// word of an earlier reading.
	reg.value = 0;
}

// Describes the registers only. The map is not touched, so a record used before for another model
// keeps that model's entries unless clear_camreginfo ran first.
void set_registers(camreginfo &r, const REGSET &set, int has)
{
	place(r.regSDIPSW1_VALUE, set.value1, has & HAS_VALUE1);
	place(r.regSDIPSW1_VISIBLE, set.visible1, has & HAS_VISIBLE1);
	place(r.regSDIPSW2_VALUE, set.value2, has & HAS_VALUE2);
	place(r.regSDIPSW2_VISIBLE, set.visible2, has & HAS_VISIBLE2);
	place(r.regSTOREDFLAG, set.storedflag, has & HAS_STOREDFLAG);
	place(r.regHeaterFlag, set.heaterflag, has & HAS_HEATERFLAG);
}

// Fills, then reads unless internal.
bool done(CTRLREG *access, camreginfo &r, bool internal)
{
	// With internal set the access object is not used and the map stays unpruned, which lets a
	// newer version add its entries before the reading that prunes them.
	return internal || get_sswvalue(access, r);
}

// The cooler table of the K30910-22C and -22CU families follows the heater
// flag read from the camera.
void heater_rule(camreginfo &r)
{
	// Must run after get_sswvalue: before it the flag is 0 and the rapid table would be picked.
	// The null test keeps a cooler parameter that pruning removed from coming back.
	if (r.map[regid_coolertype] != nullptr)
		r.map[regid_coolertype] =
			(r.regHeaterFlag.value & regTK4_heater_exist) ? k30910_22c_coolertype : k30910_22c_coolertype_rapid;
}

// Version 3.2 on: with bit 0x8000 of setting word 2 the V2 compatibility
// and hot pixel parameters join, pruned like the others.
bool read_v320(CTRLREG *access, camreginfo &r, bool internal)
{
	if (internal)
		return true;
	if (!get_sswvalue(access, r))
		return false;
	// The two entries depend on a word known only after the reading, so they miss the first
	// pruning and are pruned here on the words already read. Word 2 of 0x8001 adds them, 0x4001
	// does not. The stored flag is valid for the -22C but not for the -22CU, where reset_sw2_map
	// is skipped.
	if (r.regSDIPSW2_VALUE.valid && (r.regSDIPSW2_VALUE.value & 0x8000)) {
		r.map[regid_v2compatibility] = k17816_20c_v2compatibility;
		r.map[regid_hotpixelcorrection] = k17816_20c_hotpixelcorrection;
		if (r.regSTOREDFLAG.valid)
			reset_sw2_map(r);
		reflect_visibleflag(r);
	}
	heater_rule(r);
	return true;
}

// Relies on the caller having set the registers, the heater flag among them. The cooler table
// entered first is provisional: heater_rule settles it once the flag is read, so an internal call
// leaves it open.
bool k30910_22_base(CTRLREG *access, camreginfo &r, bool internal)
{
	r.map[regid_coolertype] = k30910_22c_coolertype;
	r.map[regid_backpanel_led] = k30910_22c_backpanelled;
	if (internal)
		return true;
	if (!get_sswvalue(access, r))
		return false;
	heater_rule(r);
	return true;
}

bool k30910_42_base(CTRLREG *access, camreginfo &r, bool internal)
{
	set_registers(r, registerset, HAS_WORD1);
	r.map[regid_backpanel_led] = k30910_22c_backpanelled;
	return done(access, r, internal);
}

bool k31248_50_base(CTRLREG *access, camreginfo &r, bool internal)
{
	set_registers(r, register50uset, HAS_WORD1 | HAS_STOREDFLAG);
	r.map[regid_darkoffsetselect] = k31248_darkoffsetselect;
	return done(access, r, internal);
}

// Sets the registers too, unlike k17816_tables, and so zeroes words read before: a builder that
// calls this on a filled record has to read again.
void k68257_tables(camreginfo &r)
{
	set_registers(r, registerset, HAS_WORDS);
	r.map[regid_coolertype] = k50050_20p_coolertype;
	r.map[regid_backpanel_led] = k50050_20p_backpanelled;
}

// Enters tables only; the caller picks the register set, since the command and IIDC2 models share
// these parameters at different addresses. The cooler table stays fixed, as neither model has a
// heater flag placed as valid.
void k17816_tables(camreginfo &r)
{
	r.map[regid_coolertype] = k30910_22c_coolertype;
	r.map[regid_backpanel_led] = k30910_22c_backpanelled;
	r.map[regid_extendexposurerange] = k30910_22cu_extendexpotimerange;
	r.map[regid_watercoolingtarget] = k30910_22cu_watercoolingtarget;
	r.map[regid_temperatureread] = k30910_22cu_temperatureread;
	r.map[regid_v2compatibility] = k17816_20c_v2compatibility;
	r.map[regid_globalexposuretiming1] = k17816_20c_globalexposuretiming1;
	r.map[regid_globalexposuretiming2] = k17816_20c_globalexposuretiming2;
	r.map[regid_globalexposuretiming3] = k17816_20c_globalexposuretiming3;
	r.map[regid_targettemperature] = k17816_20cu_targettemperature;
	r.map[regid_pixelgaincorrection] = k17816_20cu_pixelgaincorrection;
	r.map[regid_hotpixelcorrection] = k17816_20c_hotpixelcorrection;
}

} // namespace

/*
 * K30910-22C (command) and K30910-22CU (IIDC 1.32)
 */

bool get_K30910_22C_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	set_registers(r, commandset, HAS_ALL);
	return k30910_22_base(access, r, internal);
}

bool get_K30910_22Cv250_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	get_K30910_22C_reginfo(access, r, true);
	r.map[regid_extendexposurerange] = k30910_22cu_extendexpotimerange;
	// k30910_22_base enters the same two tables again, then reads with the exposure range already
	// in the map, so pruning covers it.
	return internal || k30910_22_base(access, r, false);
}

bool get_K30910_22Cv320_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	// The older record is built without reading; read_v320 does the only reading and applies the
	// heater rule after it.
	get_K30910_22Cv250_reginfo(access, r, true);
	r.map[regid_watercoolingtarget] = k30910_22cu_watercoolingtarget;
	r.map[regid_temperatureread] = k30910_22cu_temperatureread;
	return read_v320(access, r, internal);
}

bool get_K30910_22CU_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	set_registers(r, registerset, HAS_WORDS | HAS_HEATERFLAG);
	return k30910_22_base(access, r, internal);
}

bool get_K30910_22CUv250_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	get_K30910_22CU_reginfo(access, r, true);
	r.map[regid_extendexposurerange] = k30910_22cu_extendexpotimerange;
	return internal || k30910_22_base(access, r, false);
}

bool get_K30910_22CUv320_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	get_K30910_22CUv250_reginfo(access, r, true);
	r.map[regid_watercoolingtarget] = k30910_22cu_watercoolingtarget;
	r.map[regid_temperatureread] = k30910_22cu_temperatureread;
	return read_v320(access, r, internal);
}

/*
 * K30910-42U, -52U, -62U and -42U40
 */

bool get_K30910_42U_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	return k30910_42_base(access, r, internal);
}

bool get_K30910_42Uv200_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	// Built internally first, so the three timing tables are in place when done() reads and
	// prunes.
	k30910_42_base(access, r, true);
	r.map[regid_globalexposuretiming1] = k30910_42u_globalexposuretiming1;
	r.map[regid_globalexposuretiming2] = k30910_42u_globalexposuretiming2;
	r.map[regid_globalexposuretiming3] = k30910_42u_globalexposuretiming3;
	return done(access, r, internal);
}

bool get_K30910_42Uv230_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	get_K30910_42Uv200_reginfo(access, r, true);
	r.map[regid_temperatureread] = k30910_22cu_temperatureread;
	return done(access, r, internal);
}

bool get_K30910_52U_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	return k30910_42_base(access, r, internal);
}

bool get_K30910_62U_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	return k30910_42_base(access, r, internal);
}

bool get_K30910_42U40_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	set_registers(r, registerset, HAS_WORDS);
	r.map[regid_backpanel_led] = pq3_backpanelled;
	r.map[regid_defaultfancontrol] = pq3_defaultfancontrol_fastmiddleslow;
	r.map[regid_pqemulation] = pq3_pqemulation;
	return done(access, r, internal);
}

/*
 * K17816-20C (command) and K17816-20CU (IIDC2)
 */

bool get_K17816_20C_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	// The stored flag is part of this model's set, so its bit 0x400 decides whether word 2
	// parameters stay; the -20CU goes by the visibility words alone.
	set_registers(r, commandset, HAS_WORDS | HAS_STOREDFLAG);
	k17816_tables(r);
	return done(access, r, internal);
}

bool get_K17816_20CU_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	set_registers(r, registerset, HAS_WORDS);
	k17816_tables(r);
	return done(access, r, internal);
}

/*
 * The 50U models
 */

bool get_K31248_50U_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	return k31248_50_base(access, r, internal);
}

bool get_K78608_50U_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	return k31248_50_base(access, r, internal);
}

bool get_K95143_50U_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	k31248_50_base(access, r, true);
	r.map[regid_extendexposurerange] = k31248_extendexpotimerange;
	return done(access, r, internal);
}

/*
 * K68257-20UP and its successors
 */

bool get_K68257_20UP_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	k68257_tables(r);
	r.map[regid_v3emulation] = k68257_20up_v3emulation;
	if (internal)
		return true;
	// Word 2 from this reading can hand the record to get_K90645_20UP_reginfo, which resets the
	// words, enters its tables and reads again. The V3 entry goes along as this pruning left it
	// and is pruned once more there.
	if (!get_sswvalue(access, r))
		return false;
	// A camera that carries the K90645-20UP firmware offers its settings
	// too; the V3 emulation stays.
	if (r.regSDIPSW2_VALUE.valid && (r.regSDIPSW2_VALUE.value & 0x4000))
		return get_K90645_20UP_reginfo(access, r, false);
	return true;
}

bool get_K90645_20UP_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	k68257_tables(r);
	r.map[regid_outputhsync] = k90645_20up_outputhsync;
	r.map[regid_darovacompatibility] = k90645_20up_darovacompatibility;
	return done(access, r, internal);
}

bool get_K74866_20UP_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	k68257_tables(r);
	r.map[regid_outputhsync] = k90645_20up_outputhsync;
	r.map[regid_overlappedtrigger] = k74866_20up_overlappedtrigger;
	return done(access, r, internal);
}

bool get_K74866_20UPv103_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	// Passing internal on means the older builder reads and prunes its own entries first. The new
	// entry comes after that, so done() must read and prune again, or the entry would stay
	// unpruned.
	if (!get_K74866_20UP_reginfo(access, r, internal))
		return false;
	r.map[regid_darovaemulation] = k74866_20up_darovaemulation;
	return done(access, r, internal);
}

bool get_K74866_22UP_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	// With internal false this makes three readings in all: for the -20UP, its v103 and this
	// model. A failure in one ends the build with the map partly filled.
	if (!get_K74866_20UPv103_reginfo(access, r, internal))
		return false;
	r.map[regid_wendoemulation] = k74866_22up_wendoemulation;
	return done(access, r, internal);
}

bool get_K50050_20P_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	k68257_tables(r);
	return done(access, r, internal);
}

bool get_K29266_20UP_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	set_registers(r, registerset, HAS_WORDS);
	r.map[regid_backpanel_led] = k50050_20p_backpanelled;
	r.map[regid_darovacompatibility] = k74866_20up_darovaemulation;
	r.map[regid_defaultfancontrol] = pq3_defaultfancontrol_fastmiddleslow;
	return done(access, r, internal);
}

/*
 * K50289-C01 (command)
 */

bool get_K50289_C01_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	set_registers(r, commandset, HAS_WORD1 | HAS_STOREDFLAG);
	r.map[regid_coolerfan] = k50289_c01_coolerfan;
	r.map[regid_backpanel_led] = k50289_c01_backpanelled;
	r.map[regid_outputhpixels] = k50289_c01_outputhpixels;
	return done(access, r, internal);
}

bool get_K50289_C01v111_reginfo(CTRLREG *access, camreginfo &r, bool internal)
{
	// The older builder has already pruned by the time it returns, so the second done() is what
	// applies the visibility word to the tap boundary entry.
	if (!get_K50289_C01_reginfo(access, r, internal))
		return false;
	r.map[regid_tapboundarycorrection] = k50289_c01v111_tapboundarycorrection;
	return done(access, r, internal);
}
