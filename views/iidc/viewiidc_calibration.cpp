/*
 * viewiidc: the dark and shading calibration registers and the other in-
 * camera image functions. The view keeps a model of the vendor registers
 * 0x1180-0x11E0 (filled by the model setups and the opening reads); the
 * accessors answer from the model, the setters change it and write the
 * register, putting the field back when the camera refuses. The data-command
 * registers 0x1194 and 0x119C keep a command bit set until the camera has
 * done it: the waits poll them every 100 ms up to the model's limit.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "qMisc.h"
#include "streamtype.h"
#include "zeloerr.h"

namespace {

enum : uint32_t {
	REG_IMAGEPROCESS = 0x1180,
	REG_RECURSIVE = 0x1184,
	REG_FRAMEAVERAGING = 0x1188,
	REG_DARKCALIB = 0x1190,
	REG_DARKDATA = 0x1194,
	REG_SHADINGCALIB = 0x1198,
	REG_SHADINGDATA = 0x119C,
	REG_EMGAIN = 0x11C4,
	REG_LOWLIGHT = 0x11D0,
	REG_PULSE = 0x11E0,
};

// The values are single bits tested with & against dark_caps and shading_caps. CAP_START is the
// sign bit of the 32-bit word, so a word that holds it is negative: test it for nonzero, not for
// greater than zero.
enum : int32_t {
	CAP_START = (int32_t)0x80000000u,
	CAP_MODEBIT = 0x40000000,
	CAP_PAGES = 0x20000000,
	CAP_STORE = 0x10000000,
	CAP_SAMPLES = 0x08000000,
};

constexpr int COMMAND_POLL_MS = 100;
constexpr int COMMAND_LIMIT_MS = 10000;

/* 2^n for the power-of-two sample encoding (n bounded to the field). */
int power_of_two(int n)
{
	// The bounds keep the shift defined and the result positive: 5 gives 32, zero or less gives 1,
	// and 30 or more stays at 2^30.
	return n <= 0 ? 1 : n >= 30 ? (1 << 30) : (1 << n);
}

/* floor(log2 v): halve while above 1, counting. */
int log_two(int v)
{
	// Values that are no power of two round down: 10 goes 5, 2, 1 and gives 3. Anything at or
	// below 1, negatives included, gives 0.
	int n = 0;
	while (v > 1) {
		v >>= 1;
		n++;
	}
	return n;
}

/* The data-command word of 0x1194 or 0x119C. */
uint32_t dataword(int start, int samples, int store, int storepage, int storedpage, int selectpage, int page)
{
	// Each command bit sits above the number it acts on: start over samples, storepage over
	// storedpage, selectpage over page. Numbers are cut to 7 bits, so a plain sample count of 128
	// would go out as 0. With samples 4, storepage set, storedpage 2 and page 1 the word is
	// 0x04008201.
	return ((uint32_t)(start != 0) << 31) | (((uint32_t)samples & 0x7F) << 24) | ((uint32_t)(store != 0) << 23) |
	       ((uint32_t)(storepage != 0) << 15) | (((uint32_t)storedpage & 0x7F) << 8) |
	       ((uint32_t)(selectpage != 0) << 7) | ((uint32_t)page & 0x7F);
}

} // namespace

/*
 * Clock of the command waits.
 */

uint64_t viewiidc::calib_now()
{
	// A clock installed in calib_tick must move forward, because wait_for_command measures its
	// time limit only with this function. It is chosen independently of calib_sleep.
	return calib_tick != nullptr ? calib_tick() : qMisc::tickcount64();
}

void viewiidc::calib_pause(int ms)
{
	if (calib_sleep != nullptr)
		calib_sleep(ms);
	else
		qMisc::sleep(ms);
}

int viewiidc::is_output_8bit()
{
	streamtype st;
	// An output type that cannot be read counts as not 8-bit, so the unit conversions then pass
	// values through without the factor of 16.
	if (get_cameraoutput_type(st, 0) < 0)
		return 0;
	return (st.value & 0x7F) == 8;
}

int viewiidc::is_inhibited(int id)
{
	const zelo_property *p = prop(id);
	// A property that does not exist counts as not inhibited, so the setters go on to write the
	// register.
	return p != nullptr && (p->get_attribute2() & ZPROP_ATTR2_INHIBIT) ? 1 : 0;
}

/*
 * Dark subtraction.
 */

int viewiidc::get_support_tavo_bgc(int &modes)
{
	if (!dark_supported)
		return 0;
	modes = 3;
	return 1;
}

int viewiidc::get_propvalue_tavo_bgc(int &v)
{
	if (!dark_supported)
		return 0;
	// 1 is off and 2 is on. The setter is looser: it takes every value other than 1 as on.
	v = dark_on ? 2 : 1;
	return 1;
}

int viewiidc::get_propattr_tavo_bgo(int &attr, int &min, int &max, int &step, int &def)
{
	if (!darkoffset_supported)
		return 0;
	attr = 0x30000;
	min = 0;
	// The limit is held in register units and converted like the value itself. With scaling on and
	// 8-bit output, a darkoffset_max of 4080 is reported as 255, so the range changes with the
	// output type.
	max = calc_propvalue_from_darkoffset(darkoffset_max);
	step = 1;
	def = darkoffset;
	return 1;
}

int viewiidc::get_propvalue_tavo_bgo(int &v)
{
	if (!darkoffset_supported)
		return 0;
	v = calc_propvalue_from_darkoffset(darkoffset);
	return 1;
}

int viewiidc::get_propattr_tavo_bgp(int &attr, const array_long *&list)
{
	if (!(dark_caps & CAP_PAGES))
		return 0;
	attr = 0x30000;
	list = &support_bgp;
	return 1;
}

int viewiidc::get_propvalue_tavo_bgp(int &v)
{
	if (!(dark_caps & CAP_PAGES))
		return 0;
	// The model and the register count pages from 0, the property from 1. set_propvalue_tavo_bgp
	// takes the 1 off again.
	v = dark_page + 1;
	return 1;
}

int viewiidc::get_propattr_tavo_bgn(int &attr, int &min, int &max, int &step, int &def)
{
	if (!(dark_caps & CAP_SAMPLES))
		return 0;
	attr = 0x30000;
	min = 1;
	max = darksamples_max;
	step = 1;
	def = 1;
	return 1;
}

int viewiidc::get_propattr_tavo_bgn(int &attr, const array_long *&list)
{
	// The list form needs entries as well as the capability bit. With an empty list it reports
	// nothing, while the range overload above still answers.
	if (!(dark_caps & CAP_SAMPLES) || support_bgn.count() == 0)
		return 0;
	attr = support_bgn.count() == 1 ? 0x10000 : 0x430000;
	list = &support_bgn;
	return 1;
}

int viewiidc::get_propvalue_tavo_bgn(int &v)
{
	if (!(dark_caps & CAP_SAMPLES))
		return 0;
	// With darksamples_pow2 the field holds an exponent, so a stored 5 is reported as 32 samples.
	// Otherwise it is the count itself.
	v = darksamples_pow2 ? power_of_two(darksamples) : darksamples;
	return 1;
}

int viewiidc::get_propattr_tavo_bgd(int &attr, const array_long *&list)
{
	if (!(dark_caps & CAP_PAGES))
		return 0;
	attr = 0x20400;
	list = &support_bgd;
	return 1;
}

int viewiidc::is_tavo_bgs_writable()
{
	return (dark_caps & CAP_START) ? 1 : 0;
}

int viewiidc::is_tavo_bgm_writable()
{
	return (dark_caps & CAP_STORE) ? 1 : 0;
}

/*
 * Shading correction.
 */

int viewiidc::get_support_tavo_shc(int &modes)
{
	if (!shading_supported)
		return 0;
	modes = 3;
	return 1;
}

int viewiidc::get_propvalue_tavo_shc(int &v)
{
	if (!shading_supported)
		return 0;
	v = shading_on ? 2 : 1;
	return 1;
}

int viewiidc::is_support_tavo_shc_method()
{
	// The method can be chosen only on cameras with the mode bit. On the others
	// set_propvalue_tavo_shc_target switches the target on by itself.
	return (shading_caps & CAP_MODEBIT) ? 1 : 0;
}

int viewiidc::get_propvalue_tavo_shc_method(int &v)
{
	if (!(shading_caps & CAP_MODEBIT))
		return 0;
	// 3 means the target is used and 1 that it is not. The setter treats anything but 1 as using
	// the target.
	v = shading_usetarget ? 3 : 1;
	return 1;
}

int viewiidc::get_propattr_tavo_shc_target(int &attr, int &min, int &max, int &step, int &def)
{
	if (!shadingtarget_supported)
		return 0;
	attr = 0x30000;
	min = shadingtarget_min;
	max = calc_propvalue_from_shadingtarget(shadingtarget_max);
	step = 1;
	def = min;
	return 1;
}

int viewiidc::get_propvalue_tavo_shc_target(int &v)
{
	if (!shadingtarget_supported)
		return 0;
	v = calc_propvalue_from_shadingtarget(shading_target);
	return 1;
}

int viewiidc::get_propattr_tavo_shp(int &attr, const array_long *&list)
{
	if (!(shading_caps & CAP_PAGES))
		return 0;
	attr = 0x30000;
	list = &support_shp;
	return 1;
}

int viewiidc::get_propvalue_tavo_shp(int &v)
{
	if (!(shading_caps & CAP_PAGES))
		return 0;
	v = shading_page + 1;
	return 1;
}

int viewiidc::get_propattr_tavo_shn(int &attr, int &min, int &max, int &step, int &def)
{
	if (!(shading_caps & CAP_SAMPLES))
		return 0;
	// In the power-of-two encoding shadingsamples_max is an exponent too: 7 is reported as a
	// maximum of 128. A step of 0 goes with that range because the valid counts are not evenly
	// spaced.
	if (shadingsamples_pow2) {
		attr = 0x430000;
		min = 1;
		max = power_of_two(shadingsamples_max);
		step = 0;
	} else {
		attr = 0x30000;
		min = 1;
		max = shadingsamples_max;
		step = 1;
	}
	def = 1;
	return 1;
}

int viewiidc::get_propattr_tavo_shn(int &attr, const array_long *&list)
{
	if (!(shading_caps & CAP_SAMPLES) || support_shn.count() == 0)
		return 0;
	attr = support_shn.count() == 1 ? 0x10000 : 0x430000;
	list = &support_shn;
	return 1;
}

int viewiidc::get_propvalue_tavo_shn(int &v)
{
	if (!(shading_caps & CAP_SAMPLES))
		return 0;
	v = shadingsamples_pow2 ? power_of_two(shadingsamples) : shadingsamples;
	return 1;
}

int viewiidc::get_propattr_tavo_shd(int &attr, const array_long *&list)
{
	if (!(shading_caps & CAP_PAGES))
		return 0;
	attr = 0x20400;
	list = &support_shd;
	return 1;
}

int viewiidc::is_tavo_shs_writable()
{
	return (shading_caps & CAP_START) ? 1 : 0;
}

int viewiidc::is_tavo_shm_writable()
{
	return (shading_caps & CAP_STORE) ? 1 : 0;
}

/*
 * Frame averaging, recursive filter, EM gain and low light sensitivity:
 * present only when a model setup says so (none does today).
 */

int viewiidc::get_propattr_tavo_avn(int &attr, const array_long *&list)
{
	if (!avn_supported || support_avn.count() == 0)
		return 0;
	attr = support_avn.count() == 1 ? 0x10000 : 0x32000;
	list = &support_avn;
	return 1;
}

int viewiidc::get_propvalue_tavo_avn(int &v)
{
	// Only codes 0 and 1 have a meaning here, 2 and 4 frames. Any other code in the model gives no
	// value rather than a wrong one.
	if (!avn_supported || avn_code < 0 || avn_code > 1)
		return 0;
	v = avn_code == 0 ? 2 : 4;
	return 1;
}

int viewiidc::get_propattr_tavo_rcn(int &attr, const array_long *&list)
{
	if (!avn_supported || support_rcn.count() == 0)
		return 0;
	attr = support_rcn.count() == 1 ? 0x10000 : 0x32000;
	list = &support_rcn;
	return 1;
}

int viewiidc::get_propvalue_tavo_rcn(int &v)
{
	if (!rcn_supported || rcn_code < 0 || rcn_code > 3)
		return 0;
	// Codes 0 to 3 give 2, 4, 8 and 16. set_propvalue_tavo_rcn does the reverse with log_two(v) -
	// 1.
	v = 2 << rcn_code;
	return 1;
}

int viewiidc::get_propattr_tavo_emg(int &attr, int &min, int &max)
{
	if (!emgain_supported)
		return 0;
	attr = 0x30000;
	min = 0;
	max = emgain_max;
	return 1;
}

int viewiidc::get_propvalue_tavo_emg(int &v)
{
	if (!emgain_supported)
		return 0;
	v = emgain;
	return 1;
}

int viewiidc::get_support_tavo_emc(int &modes)
{
	if (!emgain_supported)
		return 0;
	modes = 3;
	return 1;
}

int viewiidc::get_propvalue_tavo_emc(int &v)
{
	if (!emgain_supported)
		return 0;
	v = emccd_calib ? 2 : 1;
	return 1;
}

int viewiidc::get_propattr_tavo_lls(int &attr, int &min, int &max)
{
	if (!lls_supported)
		return 0;
	attr = 0x30000;
	min = 0;
	max = lls_max;
	return 1;
}

int viewiidc::get_propvalue_tavo_lls(int &v)
{
	if (!lls_supported)
		return 0;
	v = lls;
	return 1;
}

int viewiidc::is_tavo_bgp_initialize_inhibit()
{
	return 1;
}

int viewiidc::is_tavo_shp_initialize_inhibit()
{
	return 1;
}

/*
 * Control-register setters: the model changes first; an inhibited property
 * keeps the change for the next write; a refused write puts it back.
 */

int viewiidc::set_propvalue_tavo_bgc(int v)
{
	if (!dark_supported)
		return ZELOERR_NOTSUPPORT;
	// Both fields are saved because one call may change both, and a refused write must restore
	// them as a pair.
	const int on = dark_on, modebit = dark_modebit;
	dark_on = v != 1;
	// The mode bit follows the on state only where the camera has it. Elsewhere dark_modebit keeps
	// its value, which still goes into the register word.
	if (dark_caps & CAP_MODEBIT)
		dark_modebit = v != 1;
	// The result 1 means accepted but not written. It is not negative, so callers that test for r
	// < 0 see no error.
	if (is_inhibited(ZELO_IDPROP_SUBTRACT))
		return 1;
	const int r = iidc_writereg_darkcalib();
	if (r < 0) {
		dark_on = on;
		dark_modebit = modebit;
	}
	return r;
}

int viewiidc::set_propvalue_tavo_bgo(int v)
{
	if (!darkoffset_supported)
		return ZELOERR_NOTSUPPORT;
	const int old = darkoffset;
	// The model holds register units, so the property value is converted, and limited when scaling
	// is on, before it is stored. The bit-depth table is applied only later, in
	// iidc_writereg_darkcalib.
	darkoffset = calc_darkoffset_from_propvalue(v);
	// With subtraction off the offset waits for it to be switched on.
	if (readable_is(ZELO_IDPROP_SUBTRACT, 1) || is_inhibited(ZELO_IDPROP_SUBTRACTOFFSET))
		return 1;
	const int r = iidc_writereg_darkcalib();
	if (r < 0)
		darkoffset = old;
	return r;
}

int viewiidc::set_propvalue_tavo_shc(int v)
{
	if (!shading_supported)
		return ZELOERR_NOTSUPPORT;
	const int old = shading_on;
	shading_on = v != 1;
	// The on state, the method and the target share one register. A change held back here
	// therefore also goes out with the next successful method or target write.
	if (is_inhibited(ZELO_IDPROP_SHADINGCORRECTION))
		return 1;
	const int r = iidc_writereg_shadingcalib();
	if (r < 0)
		shading_on = old;
	return r;
}

int viewiidc::set_propvalue_tavo_shc_method(int v)
{
	if (!(shading_caps & CAP_MODEBIT))
		return ZELOERR_NOTSUPPORT;
	const int old = shading_usetarget;
	shading_usetarget = v != 1;
	if (is_inhibited(ZELO_IDPROP_SHADINGCALIBMETHOD))
		return 1;
	const int r = iidc_writereg_shadingcalib();
	if (r < 0)
		shading_usetarget = old;
	return r;
}

int viewiidc::set_propvalue_tavo_shc_target(int v)
{
	if (!shadingtarget_supported)
		return ZELOERR_NOTSUPPORT;
	const int old = shading_target;
	// The conversion depends on the present output type: with scaling on and 8-bit output, a value
	// of 200 is stored as 3200, subject to the target limits.
	shading_target = calc_shadingtarget_from_propvalue(v);
	// Without a method choice a target means the camera uses it.
	if (!(shading_caps & CAP_MODEBIT))
		shading_usetarget = 1;
	if (is_inhibited(ZELO_IDPROP_SHADINGCALIBTARGET))
		return 1;
	const int r = iidc_writereg_shadingcalib();
	if (r < 0)
		shading_target = old;
	return r;
}

/*
 * Data-command setters.
 */

int viewiidc::set_propvalue_tavo_bgp(int v)
{
	if (!(dark_caps & CAP_PAGES))
		return ZELOERR_NOTSUPPORT;
	const int old = dark_page;
	// The request flag makes the next data word carry the select bit. When the property is
	// inhibited the flag stays raised with the new page, so the selection is still pending for a
	// later write.
	req_dark_selectpage = 1;
	dark_page = v - 1;
	if (is_inhibited(ZELO_IDPROP_SUBTRACTIMAGEMEMORY))
		return 1;
	// The result covers the completion wait as well as the write, so a timeout also puts the old
	// page back in the model.
	const int r = iidc_writereg_darkdata();
	if (r < 0)
		dark_page = old;
	// The completion wait has already cleared the flag when it ran. This line matters when the
	// write failed before the wait, as a flag left up would make the next different command fail
	// the one-command check.
	req_dark_selectpage = 0;
	return r;
}

int viewiidc::set_propvalue_tavo_bgd(int v)
{
	if (!(dark_caps & CAP_PAGES))
		return ZELOERR_NOTSUPPORT;
	const int old = dark_store_page;
	req_dark_storepage = 1;
	// The store page is kept apart from dark_page: storing to a page does not change the page
	// selected for use.
	dark_store_page = v - 1;
	if (is_inhibited(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY))
		return 1;
	const int r = iidc_writereg_darkdata();
	if (r < 0)
		dark_store_page = old;
	req_dark_storepage = 0;
	return r;
}

int viewiidc::set_propvalue_tavo_bgn(int v)
{
	if (!(dark_caps & CAP_SAMPLES))
		return ZELOERR_NOTSUPPORT;
	const int old = darksamples;
	// In the power-of-two encoding a count between two powers is rounded down: 10 is stored as 3
	// and reads back as 8.
	darksamples = darksamples_pow2 ? log_two(v) : v;
	if (is_inhibited(ZELO_IDPROP_DARKCALIBSAMPLES))
		return 1;
	// The sample count has no command bit of its own. With no request pending, the write returns
	// without a completion wait.
	const int r = iidc_writereg_darkdata();
	if (r < 0)
		darksamples = old;
	return r;
}

int viewiidc::set_propvalue_tavo_shp(int v)
{
	if (!(shading_caps & CAP_PAGES))
		return ZELOERR_NOTSUPPORT;
	const int old = shading_page;
	// Works as for the dark pages: the flag is lowered after a write attempt, but kept while the
	// property is inhibited.
	req_shading_selectpage = 1;
	shading_page = v - 1;
	if (is_inhibited(ZELO_IDPROP_SHADINGDATAMEMORY))
		return 1;
	const int r = iidc_writereg_shadingdata();
	if (r < 0)
		shading_page = old;
	req_shading_selectpage = 0;
	return r;
}

int viewiidc::set_propvalue_tavo_shd(int v)
{
	if (!(shading_caps & CAP_PAGES))
		return ZELOERR_NOTSUPPORT;
	const int old = shading_store_page;
	req_shading_storepage = 1;
	shading_store_page = v - 1;
	if (is_inhibited(ZELO_IDPROP_STORESHADINGDATATOMEMORY))
		return 1;
	const int r = iidc_writereg_shadingdata();
	if (r < 0)
		shading_store_page = old;
	req_shading_storepage = 0;
	return r;
}

int viewiidc::set_propvalue_tavo_shn(int v)
{
	if (!(shading_caps & CAP_SAMPLES))
		return ZELOERR_NOTSUPPORT;
	const int old = shadingsamples;
	// The encoding must match get_propvalue_tavo_shn, which turns the stored exponent back into a
	// count.
	shadingsamples = shadingsamples_pow2 ? log_two(v) : v;
	if (is_inhibited(ZELO_IDPROP_SHADINGCALIBSAMPLES))
		return 1;
	const int r = iidc_writereg_shadingdata();
	if (r < 0)
		shadingsamples = old;
	return r;
}

/*
 * Calibration actions.
 */

int viewiidc::fire_tavo_bgs()
{
	if (!(dark_caps & CAP_START))
		return ZELOERR_NOTSUPPORT;
	// The flag is left raised after the write, since the calibration is still running. Until
	// wait_to_complete_darkdata_command clears it, iidc_writereg_darkdata refuses page and store
	// commands with ZELOERR_UNREACH.
	req_dark_start = 1;
	return iidc_writereg_darkdata();
}

int viewiidc::fire_tavo_bgm()
{
	if (!(dark_caps & CAP_STORE))
		return ZELOERR_NOTSUPPORT;
	// The idle wait comes before the request is raised, so the store flag is up only during the
	// write and its completion wait.
	viewgrab::wait_idle(-1);
	req_dark_store = 1;
	const int r = iidc_writereg_darkdata();
	req_dark_store = 0;
	return r;
}

int viewiidc::fire_tavo_shs()
{
	if (!(shading_caps & CAP_START))
		return ZELOERR_NOTSUPPORT;
	// As with the dark start, the flag outlives this call and blocks other shading data commands
	// until wait_to_complete_shadingdata_command has run.
	req_shading_start = 1;
	return iidc_writereg_shadingdata();
}

int viewiidc::fire_tavo_shm()
{
	if (!(shading_caps & CAP_STORE))
		return ZELOERR_NOTSUPPORT;
	viewgrab::wait_idle(-1);
	req_shading_store = 1;
	const int r = iidc_writereg_shadingdata();
	req_shading_store = 0;
	return r;
}

/*
 * Registers no camera setup enables.
 */

int viewiidc::set_propvalue_tavo_avn(int v)
{
	if (!avn_supported)
		return ZELOERR_NOTSUPPORT;
	if (v != 2 && v != 4)
		return ZELOERR_INVALIDPARAM;
	const int old = avn_code;
	avn_code = v == 2 ? 0 : 1;
	const int r = iidc_writereg_frameaveraging();
	if (r < 0)
		avn_code = old;
	return r;
}

int viewiidc::set_propvalue_tavo_rcn(int v)
{
	if (!avn_supported)
		return ZELOERR_NOTSUPPORT;
	if (v != 2 && v != 4 && v != 8 && v != 16)
		return ZELOERR_INVALIDPARAM;
	const int old = rcn_code;
	// The check above admits only exact powers of two, so nothing is lost: 8 gives log_two 3 and
	// code 2.
	rcn_code = log_two(v) - 1;
	const int r = iidc_writereg_recursive();
	if (r < 0)
		rcn_code = old;
	return r;
}

int viewiidc::set_value_tavo_ipr(char kind, unsigned on)
{
	if (!imageop_supported)
		return ZELOERR_NOTSUPPORT;
	int code = 0;
	// Switching off and an unknown kind both give code 0. The letter therefore matters only when
	// on is nonzero.
	if (on != 0)
		code = kind == 'A' ? 3 : kind == 'R' ? 1 : kind == 'S' ? 2 : 0;
	const int old = imageop_code;
	imageop_code = code;
	const int r = iidc_writereg_imageprocess();
	if (r < 0)
		imageop_code = old;
	return r;
}

int viewiidc::set_propvalue_tavo_emg(int v)
{
	if (!emgain_supported)
		return ZELOERR_NOTSUPPORT;
	const int old = emgain;
	// Gain and calibration switch share one register. Each setter writes both fields, so changing
	// one sends the model's current value of the other along.
	emgain = v;
	const int r = iidc_writereg_emgain();
	if (r < 0)
		emgain = old;
	return r;
}

int viewiidc::set_propvalue_tavo_emc(int v)
{
	if (!emgain_supported)
		return ZELOERR_NOTSUPPORT;
	const int old = emccd_calib;
	emccd_calib = v != 1;
	const int r = iidc_writereg_emgain();
	if (r < 0)
		emccd_calib = old;
	return r;
}

int viewiidc::set_propvalue_tavo_lls(int v)
{
	if (!lls_supported)
		return ZELOERR_NOTSUPPORT;
	const int old = lls;
	lls = v;
	const int r = iidc_writereg_lowlightsensitivity();
	if (r < 0)
		lls = old;
	return r;
}

/*
 * Register writers.
 */

int viewiidc::iidc_writereg_darkcalib()
{
	int32_t o = darkoffset;
	// The 14-bit output maps offsets through the camera's own table; an
	// offset outside the table takes its last entry.
	if (darkoffset_table != nullptr && darkoffset_tablecount > 0 && readable_is(ZELO_IDPROP_BITPERCHANNEL, 14)) {
		// The index is held to the table at both ends: with 1024 entries, offset 2000 uses entry
		// 1023 and a negative offset entry 0. Only the local copy is mapped, so darkoffset stays
		// valid for other bit depths.
		const int32_t i = o < 0 ? 0 : o >= darkoffset_tablecount ? darkoffset_tablecount - 1 : o;
		o = darkoffset_table[i];
	}
	uint32_t word;
	// With opt_darkcalib_force_on the enable bit stays set even when subtraction is off, and the
	// offset is sent as 0 instead. In the normal case, on with mode bit and offset 100 gives
	// 0xC00064.
	if (opt_darkcalib_force_on && !dark_on)
		word = ((uint32_t)(dark_modebit != 0) << 22) | 0x800000u;
	else
		word = ((uint32_t)o & 0x3FFFFF) | ((uint32_t)(dark_modebit != 0) << 22) |
		       ((uint32_t)(dark_on != 0) << 23);
	return m_grabber->iidc_regwrite(REG_DARKCALIB, word);
}

int viewiidc::iidc_writereg_shadingcalib()
{
	// The target fills the low 22 bits, the method is bit 22 and the on state bit 23. On, using a
	// target of 200, gives 0xC000C8.
	const uint32_t word = ((uint32_t)(shading_on != 0) << 23) | ((uint32_t)(shading_usetarget != 0) << 22) |
			      ((uint32_t)shading_target & 0x3FFFFF);
	return m_grabber->iidc_regwrite(REG_SHADINGCALIB, word);
}

int viewiidc::iidc_writereg_darkdata()
{
	// One word may carry one command at most. The flags are 0 or 1, so their sum counts the
	// pending requests, a start that has not been waited for included.
	if (req_dark_start + req_dark_store + req_dark_storepage + req_dark_selectpage > 1)
		return ZELOERR_UNREACH;
	// The sample count and both page numbers go out in every word, even when their command bits
	// are clear, so the model must be current before any command.
	const uint32_t word = dataword(req_dark_start, darksamples, req_dark_store, req_dark_storepage,
				       dark_store_page, req_dark_selectpage, dark_page);
	const int r = m_grabber->iidc_regwrite(REG_DARKDATA, word);
	if (r < 0)
		return r;
	// A start completes while frames run; the other commands are waited for.
	if (req_dark_store || req_dark_storepage || req_dark_selectpage)
		return wait_to_complete_darkdata_command();
	// A start or a plain sample write ends here without touching the request flags.
	return r;
}

int viewiidc::iidc_writereg_shadingdata()
{
	if (req_shading_start + req_shading_store + req_shading_storepage + req_shading_selectpage > 1)
		return ZELOERR_UNREACH;
	const uint32_t word = dataword(req_shading_start, shadingsamples, req_shading_store, req_shading_storepage,
				       shading_store_page, req_shading_selectpage, shading_page);
	const int r = m_grabber->iidc_regwrite(REG_SHADINGDATA, word);
	if (r < 0)
		return r;
	// A start is left out on purpose: it completes only while frames arrive, so waiting here could
	// run into the time limit.
	if (req_shading_store || req_shading_storepage || req_shading_selectpage)
		return wait_to_complete_shadingdata_command();
	return r;
}

int viewiidc::iidc_writereg_imageprocess()
{
	if (!imageop_supported)
		return ZELOERR_NOTSUPPORT;
	// imageop_off overrides the code without changing it in the model. Otherwise the code goes
	// into the top byte, so 3 is sent as 0x03000000.
	const uint32_t word = imageop_off ? 0 : ((uint32_t)imageop_code & 0xFF) << 24;
	return m_grabber->iidc_regwrite(REG_IMAGEPROCESS, word);
}

int viewiidc::iidc_writereg_recursive()
{
	if (!avn_supported && !rcn_supported)
		return ZELOERR_NOTSUPPORT;
	return m_grabber->iidc_regwrite(REG_RECURSIVE, (uint32_t)rcn_code);
}

int viewiidc::iidc_writereg_frameaveraging()
{
	if (!avn_supported)
		return ZELOERR_NOTSUPPORT;
	return m_grabber->iidc_regwrite(REG_FRAMEAVERAGING, (uint32_t)avn_code);
}

int viewiidc::iidc_writereg_emgain()
{
	if (!emgain_supported)
		return ZELOERR_NOTSUPPORT;
	// Bit 31 is the calibration switch. The gain is masked to the 31 bits below so that it cannot
	// set the switch.
	return m_grabber->iidc_regwrite(REG_EMGAIN, ((uint32_t)(emccd_calib != 0) << 31) | ((uint32_t)emgain & 0x7FFFFFFF));
}

int viewiidc::iidc_writereg_lowlightsensitivity()
{
	if (!lls_supported)
		return ZELOERR_NOTSUPPORT;
	// The value is cut to 8 bits and placed in the top byte: 5 is sent as 0x05000000.
	return m_grabber->iidc_regwrite(REG_LOWLIGHT, ((uint32_t)lls & 0xFF) << 24);
}

int viewiidc::iidc_writereg_pulse_generate(unsigned force)
{
	if (!pulse_supported)
		return ZELOERR_NOTSUPPORT;
	// No trigger set-up of this system runs the camera's pulse generator:
	// the word has no mode, source or value bits.
	const uint32_t word = 0;
	// An unchanged word is not sent again and the call returns 1. A nonzero force writes it
	// regardless.
	if (force == 0 && word == pulse_last)
		return 1;
	const int r = m_grabber->iidc_regwrite(REG_PULSE, word);
	// The word is remembered only after a successful write, so a failed one is tried again on the
	// next call.
	if (r >= 0)
		pulse_last = word;
	return r;
}

/*
 * Completion waits.
 */

int viewiidc::wait_for_command(uint32_t address, uint32_t mask, uint32_t limit)
{
	// The register is read at least once before the limit is checked. The limit is tested only
	// between polls, so the call can overrun it by about one pause and one read.
	const uint64_t start = calib_now();
	for (;;) {
		uint32_t word = 0;
		const int r = m_grabber->iidc_regread(address, word);
		// A failed read counts as not finished.
		if (r >= 0 && (word & mask) == 0)
			return r;
		if (calib_now() - start > limit)
			return ZELOERR_TIMEOUT;
		calib_pause(COMMAND_POLL_MS);
	}
}

int viewiidc::wait_to_complete_darkdata_command()
{
	const uint32_t limit = dark_timeout_ms > 0 ? (uint32_t)dark_timeout_ms : (uint32_t)COMMAND_LIMIT_MS;
	// The mask repeats the command bits of dataword. It must be built before the flags are cleared
	// below, because an empty mask would make the first successful read look like completion.
	const uint32_t mask = (req_dark_start ? 0x80000000u : 0) | (req_dark_store ? 0x800000u : 0) |
			      (req_dark_storepage ? 0x8000u : 0) | (req_dark_selectpage ? 0x80u : 0);
	int r;
	// With bit 0 of camerasetting_option set, a start is not polled at all and is reported as done
	// with 1. Store and page commands are still polled.
	if ((camerasetting_option & 0x1) && !req_dark_store && !req_dark_storepage && !req_dark_selectpage)
		r = 1;
	else
		r = wait_for_command(REG_DARKDATA, mask, limit);
	// The requests are dropped whatever the result, timeout included, so that the next command
	// passes the one-command check.
	req_dark_start = req_dark_store = req_dark_storepage = req_dark_selectpage = 0;
	return r;
}

int viewiidc::wait_to_complete_shadingdata_command()
{
	const uint32_t limit = shading_timeout_ms > 0 ? (uint32_t)shading_timeout_ms : (uint32_t)COMMAND_LIMIT_MS;
	const uint32_t mask = (req_shading_start ? 0x80000000u : 0) | (req_shading_store ? 0x800000u : 0) |
			      (req_shading_storepage ? 0x8000u : 0) | (req_shading_selectpage ? 0x80u : 0);
	int r;
	if ((camerasetting_option & 0x1) && !req_shading_store && !req_shading_storepage && !req_shading_selectpage) {
		// The start bit is not polled in this case, but the flags are still cleared below, which
		// allows the next command.
		r = 1;
	} else if (shading_status_register != 0 && (req_shading_store || req_shading_storepage)) {
		// These models say on a register of their own when the data is kept.
		calib_pause(10);
		// Here bit 0 of the status register must read 0, instead of the command bits. Selecting a
		// page does not use this register and is polled on REG_SHADINGDATA.
		r = wait_for_command((uint32_t)shading_status_register, 0x1, limit);
	} else {
		r = wait_for_command(REG_SHADINGDATA, mask, limit);
	}
	req_shading_start = req_shading_store = req_shading_storepage = req_shading_selectpage = 0;
	return r;
}

/*
 * Unit conversions: one property step is 16 register units on 8-bit output.
 */

int viewiidc::calc_propvalue_from_darkoffset(int offset)
{
	if (!darkoffset_scaled)
		return offset;
	// The shift drops the low four bits, so fine offsets do not survive a round trip on 8-bit
	// output: 100 reads as 6, and 6 written back is 96.
	int p = is_output_8bit() ? (offset >> 4) : offset;
	if (offset < 0)
		p = 0;
	return p < darkoffset_max ? p : darkoffset_max;
}

int viewiidc::calc_darkoffset_from_propvalue(int value)
{
	if (!darkoffset_scaled)
		return value;
	int r;
	if (is_output_8bit()) {
		// A value whose 16-fold would not fit is no offset at all.
		r = (value & 0x08000000) || value < 0 ? 0 : value << 4;
	} else {
		r = value < 0 ? 0 : value;
	}
	// The limit is applied after the shift, in register units. With a maximum of 4080, a value of
	// 255 gives exactly 4080 and 300 is held there too.
	return r < darkoffset_max ? r : darkoffset_max;
}

int viewiidc::calc_propvalue_from_shadingtarget(int target)
{
	if (!shadingtarget_scaled)
		return target;
	const int p = is_output_8bit() ? (target >> 4) : target;
	// Without scaling the target is returned above as it is. The limits here hold only for the
	// scaled case.
	return p < shadingtarget_min ? shadingtarget_min : p > shadingtarget_max ? shadingtarget_max : p;
}

int viewiidc::calc_shadingtarget_from_propvalue(int value)
{
	if (!shadingtarget_scaled)
		return value;
	int r = value;
	if (is_output_8bit())
		r = (value & 0x08000000) || value < 0 ? 0 : value << 4;
	// A negative or too large value became 0 on 8-bit output, so the lower limit is what finally
	// gets stored if it is above 0. On other outputs the value goes straight to these limits.
	return r < shadingtarget_min ? shadingtarget_min : r > shadingtarget_max ? shadingtarget_max : r;
}
