/*
 * viewiidcusb: the per-model setups the model table chooses, and the dark
 * offset table of the InGaAs models. Register failures leave the defaults
 * in place. Firmware is compared as text without regard to case.
 *
 * The calibration register models take their fixed fields in this order:
 * the offset (or target) block first when the model has one, then the
 * sample block {power-of-two encoding, samples, samples maximum, data
 * pages, memory pages}, then the command time-out.
 */
#include "viewiidcusb.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include "_timinginfo_K30910_22.h"
#include "_timinginfo_K30910_22V250.h"
#include "_timinginfo_k30910_36.h"
#include "_timinginfo_k30910_57.h"
#include "_timinginfo_k43896_03.h"
#include "_timinginfo_k43896_52.h"
#include "_timinginfo_k57813_01.h"
#include "_timinginfo_k78178.h"
#include "grabbase3.h"
#include "valuetable_contrastgain.h"
#include "zeloerr.h"

namespace {

// A missing version sorts before any version text, so such a camera is treated as having the
// oldest firmware.
const char *version_or_empty(const char *v)
{
	return v != nullptr ? v : "";
}

// The comparison runs character by character, so "2.21" lies below "2.50". Thresholds work as
// numbers only while both sides have the same count of digits before the dot.
bool below(const char *version, const char *than)
{
	return strcasecmp(version_or_empty(version), than) < 0;
}

// Being the exact opposite of below, it puts every version on one side of a threshold and never on
// both.
bool at_or_above(const char *version, const char *than)
{
	return !below(version, than);
}

/* The constants the K30910-22 line of models shares. */
void k30910_22_constants(_timinginfo_K30910_22 &t, double lineclocks, double minexposure)
{
	// A line takes lineclocks / pixelclock: 2592 / 266e6 is about 9.744 microseconds. The minimum
	// exposure of 1.00367 ms passed with it equals 103 such lines.
	t.lineclocks_normal = lineclocks;
	t.pixelclock = 266e6;
	t.width = t.height = 2048;
	t.invalid_offset = 0.1;
	t.invalid_lines_a = 10;
	t.invalid_lines_b = 18;
	t.invalid_lines_c = 0;
	t.clipped_min_exposure = minexposure;
}

/* The grabber's look-up table of the 12-bit sensor models. */
void lut_12bit(grabbase3 *grabber)
{
	GRAB_LUTPARAM lut = { (int32_t)0x9000000F, 0, 4095, 0, 4095 };
	grabber->set_lutparam(lut);
}

} // namespace

// Firmware decides most of this setup: 2.50 brings the slow readout timing, the conversion factor
// register and the output trigger defaults, and 3.20 replaces the emulated soft start.
int viewiidcusb::setup_K30910_22()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 6.5e-6;
	const char *v = cameraversion_text;
	// The view owns its timing object, so the previous one is deleted before the pointer is
	// replaced.
	delete timing;
	if (below(v, "2.50")) {
		_timinginfo_K30910_22 *t = new _timinginfo_K30910_22();
		k30910_22_constants(*t, 2592, 1.0036691729323308e-3);
		timing = t;
		programmable_per_channel = 1;
	} else {
		_timinginfo_K30910_22V250 *t = new _timinginfo_K30910_22V250();
		k30910_22_constants(*t, 2592, 1.0036691729323308e-3);
		// Has to follow the shared constants, which set this field to 0.
		t->invalid_lines_c = 10;
		// Only the first four characters count, so "2.95.B" matches too. These versions have a
		// slow line of 25920 clocks, about 97.4 microseconds, and a minimum of 103 lines; the
		// others have 8640 clocks, about 32.5 microseconds, and 93 lines.
		if (strncasecmp(version_or_empty(v), "2.95", 4) == 0) {
			t->lineclocks_slow = 25920;
			t->min_exposure_slow = 1.0036691729323309e-2;
		} else {
			t->lineclocks_slow = 8640;
			t->min_exposure_slow = 3.0207518796992482e-3;
		}
		timing = t;
	}
	productfamily = 30910;
	framereadout_method = 5;
	framebundle_method = 5;
	if (below(v, "3.20"))
		softstart_emulation = 1;
	else
		internal_uses_softstart = 1;
	capture_start_delay = 200;
	if (at_or_above(v, "2.50")) {
		convfactor_register = 0x1170;
		int dip = 0;
		// Bit 10 of the switch word decides, so 0x400 gives 1. If the word cannot be read, the
		// field keeps its default.
		if (iidc_getsoftwaredipsw(dip))
			minexposure_is_linetime = (dip >> 10) & 1;
		default_outputtrigger_source = 8;
		outputtrigger_step = 1e-6;
	}
	open_option |= 0x1;
	// As text, "4.00" sorts before "4.00.A" and is included, while "4.00.B" is not.
	if (strcasecmp(version_or_empty(v), "4.00.A") <= 0)
		longexposure_fix = 1;
	// Options are added with OR so that bits set earlier stay.
	camerasetting_option |= 0x20;
	return 1;
}

int viewiidcusb::setup_K30910_42()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 6.5e-6;
	delete timing;
	_timinginfo_K30910_22V250 *t = new _timinginfo_K30910_22V250();
	// 2660 clocks at 266 MHz make a line of exactly 10 microseconds, so the 1 ms minimum is 100
	// lines.
	k30910_22_constants(*t, 2660, 0.001);
	t->invalid_lines_c = 10;
	t->lineclocks_slow = 8640;
	t->min_exposure_slow = 3.0207518796992482e-3;
	timing = t;
	productfamily = 30910;
	framereadout_method = 5;
	framebundle_method = 5;
	int support = 0;
	// Split view handling needs bit 15 of the sensor mode inquiry; a failed query leaves it off.
	if (m_grabber->iidc_getsupportsensormode(support) >= 0 && (support & 0x8000))
		opt_splitview_handling = 1;
	convfactor_register = 0x1170;
	int dip = 0;
	if (iidc_getsoftwaredipsw(dip))
		minexposure_is_linetime = (dip >> 10) & 1;
	default_outputtrigger_source = 8;
	outputtrigger_step = 1e-6;
	camerasetting_option |= 0x20 | 0x4;
	devicebuffer_number = 4;
	devicebuffer_number_oem = 8;
	return 1;
}

int viewiidcusb::setup_K30910_52()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 6.5e-6;
	const char *v = cameraversion_text;
	delete timing;
	// This model runs on the plain timing at every firmware version. Only the soft start emulation
	// (below 2.00) and the long exposure setting (up to 1.10) depend on it.
	_timinginfo_K30910_22 *t = new _timinginfo_K30910_22();
	k30910_22_constants(*t, 2592, 1.0036691729323308e-3);
	timing = t;
	productfamily = 30910;
	if (below(v, "2.00"))
		softstart_emulation = 1;
	framereadout_method = 5;
	framebundle_method = 5;
	convfactor_register = 0x1170;
	int dip = 0;
	if (iidc_getsoftwaredipsw(dip))
		minexposure_is_linetime = (dip >> 10) & 1;
	default_outputtrigger_source = 8;
	outputtrigger_step = 1e-6;
	// Version "1.10" itself is included, whereas a longer text such as "1.10.A" sorts after it and
	// is not.
	if (strcasecmp(version_or_empty(v), "1.10") <= 0)
		longexposure_fix = 1;
	camerasetting_option |= 0x20;
	return 1;
}

int viewiidcusb::setup_K30910_62()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 6.5e-6;
	delete timing;
	_timinginfo_K30910_22 *t = new _timinginfo_K30910_22();
	k30910_22_constants(*t, 2592, 1.0036691729323308e-3);
	timing = t;
	productfamily = 30910;
	framereadout_method = 5;
	framebundle_method = 5;
	convfactor_register = 0x1170;
	int dip = 0;
	if (iidc_getsoftwaredipsw(dip))
		minexposure_is_linetime = (dip >> 10) & 1;
	default_outputtrigger_source = 8;
	outputtrigger_step = 1e-6;
	if (at_or_above(cameraversion_text, "2.10"))
		opt_diagnostic = 1;
	return 1;
}

int viewiidcusb::setup_K30910_50()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 3.63e-6;
	// The contrast gain value map of this model is held only in part: the
	// model runs without direct gain until the whole map is known.
	invalidexposure_minimum = 8.68e-6;
	subarray_unit_kind = 1;
	invalidexposure_method = 1;
	model_family = 1;
	framereadout_method = 1;
	// The two named models have the new footer at every firmware version, the others from 1.10.
	// Kind 3 is what get_append_footerinfo answers for, and opt_sequential_trigger is what lets
	// the preset properties be refreshed, so both are set together.
	if (strcmp(model_text, "K30910-50U-52") == 0 || strcmp(model_text, "K30910-50U-54") == 0 ||
	    at_or_above(cameraversion_text, "1.10")) {
		footer_kind = 3;
		opt_sequential_trigger = 1;
	} else {
		footer_kind = 1;
	}
	return 1;
}

int viewiidcusb::setup_K30910QX()
{
	footerinfo_mode = 2;
	subarray_unit_kind = 6;
	// This model corrects shading only. The target may go up to 4095, the 12-bit maximum, and the
	// time-out allows five minutes.
	dark_supported = 0;
	shading_supported = 1;
	shadingtarget_supported = 1;
	shadingtarget_max = 4095;
	shadingsamples_pow2 = 1;
	shadingsamples = 1;
	shadingsamples_max = 127;
	shading_datacount = 1;
	shading_memorycount = 1;
	shading_timeout_ms = 300000;
	// The registers are written only after all shading fields hold this model's values; the other
	// setups keep the same order.
	iidc_writereg_shadingcalib();
	iidc_writereg_shadingdata();
	vxq_supported = 1;
	vxq_getfnum_min = vxq_outfnum_min = 1;
	vxq_getfnum_max = vxq_outfnum_max = 255;
	vxq_getfnum = vxq_outfnum = 1;
	iidc_writereg__vxq_focusmode(0);
	update_support_array();
	return 1;
}

int viewiidcusb::setup_K31557()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 6.45e-6;
	opt_outputtrigger_kindinquiry = 1;
	opt_feature_access = 1;
	opt_fan_default_off = 1;
	lut_12bit(m_grabber);
	return 1;
}

int viewiidcusb::setup_K57813()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 1.55e-6;
	delete timing;
	_timinginfo_k57813_01 *t = new _timinginfo_k57813_01();
	// 660 clocks at 72 MHz give a line of about 9.17 microseconds, so 3000 lines take 27.5 ms.
	t->lineclocks = 660;
	t->pixelclock = 72e6;
	t->width = 4000;
	t->height = 3000;
	t->lines_p = 84;
	t->lines_q = 36;
	t->lines_r = 15;
	timing = t;
	productfamily = 57813;
	subarray_unit_kind = 6;
	const char *v = cameraversion_text;
	// Dark correction is set up from firmware 1.01 on; older cameras keep the defaults for it.
	if (at_or_above(v, "1.01")) {
		dark_supported = 1;
		darkoffset_supported = 1;
		darkoffset_scaled = 1;
		darkoffset = 32;
		darkoffset_max = 4095;
		dark_datacount = 1;
		opt_darkcalib_force_on = 1;
		iidc_writereg_darkcalib();
		iidc_writereg_darkdata();
	}
	shading_supported = 1;
	shadingtarget_supported = 1;
	// Firmware 1.01 also moves the shading target from the range 10 to 255 to the range 0 to 4095,
	// with the scaled flag set. Default and limits change together, so the default stays inside
	// its range.
	if (below(v, "1.01")) {
		shading_target = 10;
		shadingtarget_min = 10;
		shadingtarget_max = 255;
	} else {
		shading_target = 32;
		shadingtarget_min = 0;
		shadingtarget_max = 4095;
		shadingtarget_scaled = 1;
	}
	shadingsamples_pow2 = 1;
	shadingsamples = 1;
	shadingsamples_max = 127;
	shading_datacount = 2;
	shading_memorycount = 2;
	shading_timeout_ms = 300000;
	shading_status_register = 0x11A0;
	iidc_writereg_shadingcalib();
	iidc_writereg_shadingdata();
	// Called once both the dark and the shading fields are final.
	update_support_array();
	default_outputtrigger_source = 8;
	lostframe_option |= 0x1;
	calibration_option = 1;
	outputtrigger_step = 1e-6;
	return 1;
}

int viewiidcusb::setup_K30910_36()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 5.86e-6;
	delete timing;
	_timinginfo_k30910_36 *t = new _timinginfo_k30910_36();
	// 462 clocks at 37.125 MHz make a line of about 12.4 microseconds.
	t->lineclocks = 462;
	t->pixelclock = 37.125e6;
	t->invalid_lines_12 = 3;
	t->invalid_lines_3 = 14;
	t->extra_readout_lines = 38;
	t->min_exposure_offset = 1.373e-5;
	timing = t;
	lut_12bit(m_grabber);
	const char *v = cameraversion_text;
	// From 1.05 the trigger delay moves in steps of 1 microsecond.
	if (at_or_above(v, "1.05")) {
		triggerdelay_step_override = 1;
		triggerdelay_step = 1e-6;
	}
	opt_outputtrigger_kindinquiry = 1;
	outputtrigger_step = 1e-6;
	// From 1.10 the contrast gain can be given as a ratio, through the map
	// of the scientific CMOS sensors.
	if (at_or_above(v, "1.10")) {
		// List and count belong together: the preset code searches the list over this count and
		// limits register values to count - 1.
		opt_direct_gain = 1;
		m_directgainlist = valuetable_contrastgain_sony_scmos;
		m_directgaincount = VALUETABLE_CONTRASTGAIN_SONY_SCMOS_COUNT;
	}
	return 1;
}

int viewiidcusb::setup_K30910_57()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 5.86e-6;
	delete timing;
	_timinginfo_k30910_57 *t = new _timinginfo_k30910_57();
	// A line lasts 1875 / 74.25e6, about 25.25 microseconds, so the 1254 readout lines take about
	// 31.7 ms.
	t->lineclocks = 1875;
	t->pixelclock = 74.25e6;
	t->invalid_lines = 3;
	t->readout_lines = 1254;
	timing = t;
	framereadout_method = 8;
	lut_12bit(m_grabber);
	opt_outputtrigger_kindinquiry = 1;
	triggerrecovery = 1;
	return 1;
}

/*
 * The InGaAs models.
 */

namespace {

/* Keeps the capability bits (27-31) of a calibration control word. */
int32_t capability_bits(uint32_t word)
{
	// 0x88010000 becomes 0x88000000. A word without any of the five top bits gives 0.
	return word > 0x7FFFFFFu ? (int32_t)(word & 0xF8000000u) : 0;
}

} // namespace

int viewiidcusb::setup_K43896()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 20e-6;
	delete timing;
	_timinginfo_k43896_03 *t = new _timinginfo_k43896_03();
	// 784 clocks at 24 MHz make a line of about 32.7 microseconds, and the 401459 readout clocks
	// last about 16.7 ms.
	t->lineclocks = 784;
	t->pixelclock = 24e6;
	t->readout_clocks = 401459;
	t->readout_clocks_alt = 401414;
	t->invalid_clocks = 790;
	t->invalid_clocks_alt = 3;
	t->level_min_clocks = 400727;
	t->level_min_clocks_alt = 2400;
	timing = t;
	opt_ingaas = 1;
	sensor_category = 7;
	// The margin is computed from the timing object, so it has to come after the object is in
	// place.
	triggerblanking_margin = 5 * timing->get_horizontalstep(0);

	uint32_t word = 0;
	dark_supported = 1;
	// The control word yields two things: its capability bits and, when bits 16 to 19 equal 1, the
	// presence of dark data. 0x08010000 gives the capability 0x08000000 and data present; a failed
	// read leaves both at their defaults.
	if (m_grabber->iidc_regread(0x1190, word) >= 0) {
		dark_caps = capability_bits(word);
		if (((word >> 16) & 0xF) == 1)
			dark_datapresent = 1;
	}
	darkoffset_supported = 1;
	// Offset and maximum must be set before make_darkoffsettable, which rescales both in place.
	darkoffset = 1000;
	darkoffset_max = 4095;
	darksamples_pow2 = 1;
	darksamples = 8;
	darksamples_max = 8;
	dark_datacount = 1;
	dark_memorycount = 1;
	dark_timeout_ms = 90000;
	int dip = 0;
	// Bit 8 of the switch word selects a fixed offset of 300 with neither table nor rescaling. The
	// table is made when the bit is clear and also when the word cannot be read.
	if (iidc_getsoftwaredipsw(dip) && (dip & 0x100))
		darkoffset = 300;
	else
		make_darkoffsettable();
	// Written after the rescaling above, when the offset has its final value.
	iidc_writereg_darkcalib();
	iidc_writereg_darkdata();

	shading_supported = 1;
	// The shading word is decoded like the dark one.
	if (m_grabber->iidc_regread(0x1198, word) >= 0) {
		shading_caps = capability_bits(word);
		if (((word >> 16) & 0xF) == 1)
			shading_datapresent = 1;
	}
	shadingsamples_pow2 = 1;
	shadingsamples = 8;
	shadingsamples_max = 8;
	shading_datacount = 1;
	shading_memorycount = 1;
	shading_timeout_ms = 90000;
	iidc_writereg_shadingcalib();
	iidc_writereg_shadingdata();
	update_support_array();
	opt_outputtrigger_kindinquiry = 1;
	camerasetting_option |= 0x40;
	return 1;
}

int viewiidcusb::setup_K78178()
{
	footerinfo_mode = 2;
	pixel_width = pixel_height = 20e-6;
	const char *v = cameraversion_text;
	// Covers firmware from 0.90 up to but not including 1.00.
	const bool early = at_or_above(v, "0.90") && below(v, "1.00");
	delete timing;
	// Not every branch below creates a timing object. The null keeps the deleted pointer from
	// being used and is what the later tests look for.
	timing = nullptr;
	// The K43896-52 has its own timing at every firmware version, and other models get one only
	// with early firmware. The rest run without, which also decides their calibration below.
	if (strcmp(model_text, "K43896-52") == 0) {
		_timinginfo_k43896_52 *t = new _timinginfo_k43896_52();
		t->lineclocks = 748;
		t->pixelclock = 24e6;
		t->readout_clocks = 397190;
		t->invalid_clocks = 3;
		t->level_min_clocks = 2400;
		timing = t;
	} else if (early) {
		_timinginfo_k78178 *t = new _timinginfo_k78178();
		// 428 clocks at 24 MHz are about 17.8 microseconds a line, against 31.2 for the 748 clocks
		// above.
		t->lineclocks = 428;
		t->pixelclock = 24e6;
		t->readout_clocks = 109619;
		t->readout_clocks_alt = 109574;
		t->invalid_clocks = 434;
		t->invalid_clocks_alt = 3;
		t->level_min_clocks = 109243;
		t->level_min_clocks_alt = 2400;
		timing = t;
	}
	opt_ingaas = 1;
	sensor_category = 7;
	if (timing != nullptr) {
		triggerblanking_margin = 5 * timing->get_horizontalstep(0);
		if (early)
			shrink_setting = 33;
	}
	// The K78178-51U qualifies at every firmware version, its relatives only from 1.90 up to but
	// not including 2.00. These cameras get a frame rate step of 1.0.
	if (strcmp(model_text, "K78178-51U") == 0 ||
	    (viewbase_match_modelpattern("K78178-*", model_text) && at_or_above(v, "1.90") && below(v, "2.00"))) {
		opt_reapply_exposure = 1;
		framerate_step_override = 1;
		framerate_step = 1.0;
	}
	if (timing == nullptr) {
		// Without a timing object the calibration models are those of the
		// K43896.
		uint32_t word = 0;
		dark_supported = 1;
		if (m_grabber->iidc_regread(0x1190, word) >= 0) {
			dark_caps = capability_bits(word);
			if (((word >> 16) & 0xF) == 1)
				dark_datapresent = 1;
		}
		darkoffset_supported = 1;
		// These two are the unscaled starting values again, needed because make_darkoffsettable
		// works from them.
		darkoffset = 1000;
		darkoffset_max = 4095;
		darksamples_pow2 = 1;
		darksamples = 8;
		darksamples_max = 8;
		dark_datacount = 1;
		dark_memorycount = 1;
		dark_timeout_ms = 90000;
		int dip = 0;
		if (iidc_getsoftwaredipsw(dip) && (dip & 0x100))
			darkoffset = 300;
		else
			make_darkoffsettable();
		iidc_writereg_darkcalib();
		iidc_writereg_darkdata();
		shading_supported = 1;
		if (m_grabber->iidc_regread(0x1198, word) >= 0) {
			shading_caps = capability_bits(word);
			if (((word >> 16) & 0xF) == 1)
				shading_datapresent = 1;
		}
		shadingsamples_pow2 = 1;
		shadingsamples = 8;
		shadingsamples_max = 8;
		shading_datacount = 1;
		shading_memorycount = 1;
		shading_timeout_ms = 90000;
		iidc_writereg_shadingcalib();
		iidc_writereg_shadingdata();
	} else {
		// With a timing object shading is switched off, and the dark fields are left as they were.
		shading_supported = 0;
	}
	update_support_array();
	opt_outputtrigger_kindinquiry = 1;
	camerasetting_option |= 0x40;
	return 1;
}

// Rescales the dark offset and its maximum by 16383 / g and builds the table that leads back to
// the unscaled values. With g = 8192 the maximum 4095 becomes 8189 and the offset 1000 becomes
// 1999. Since it overwrites both fields, a second run needs fresh values first.
int viewiidcusb::make_darkoffsettable()
{
	uint32_t v = 0;
	if (m_grabber->iidc_regread(0xF0E010A4, v) < 0)
		return 0;
	const int g = (int)(v & 0xFFFF);
	// A gain of 0 would divide by zero. This exit and the failed read leave the table, the offset
	// and the maximum unchanged.
	if (g == 0)
		return 0;
	const int max = darkoffset_max;
	const int scaledmax = (int)((double)max * 16383.0 / g);
	// The offsets are rescaled to the camera's gain: the table must reach
	// the rescaled maximum, which lies above 4095 whenever g < 16383.
	const int entries = (scaledmax > max ? scaledmax : max) + 1;
	// The view owns the table, so the one from an earlier setup is freed first.
	delete[] darkoffset_table;
	darkoffset_table = new int32_t[entries];
	darkoffset_tablecount = entries;
	darkoffset_table[0] = 0;
	// Rounding up makes good what the cut to an integer loses when scaling: with g = 8192, entry
	// 1999 is 999.56 rounded up to 1000, and the last entry, 8189, gives 4095 again.
	for (int i = 1; i < entries; i++)
		darkoffset_table[i] = (int32_t)ceil((double)i * g / 16383.0);
	darkoffset = (int32_t)((double)darkoffset * 16383.0 / g);
	// The count stays one above the larger maximum. With g = 32766 the scaled maximum is 2047, yet
	// the table keeps 4096 entries.
	darkoffset_max = scaledmax;
	return 1;
}
