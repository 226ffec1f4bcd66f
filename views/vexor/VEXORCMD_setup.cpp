/*
 * The model setups of VEXOR_COMMAND: sensor kind, interface type, element
 * size, line timing, pixel clock, the GM codes, binning factors, the
 * commands each model has and the frame-height range.
 */
#include "VEXORCMD.h"

#include <string.h>

#include <initializer_list>

#include "vexortext.h"
#include "xtiminginfo.h"

namespace {

void set_gm_codes(cmd_xGM *gm, std::initializer_list<int> codes)
{
	array_long list;
	for (int c : codes)
		list.append(c);
	gm->support_range(list, 0);
}

/* '-', a digit and "61", alone or with the "S" of the segment variants. */
bool is_suffix61(const char *suffix)
{
	// The tests stop at the first mismatch, so a short suffix is not read past its terminating
	// zero.
	return suffix[0] == '-' && suffix[1] >= '0' && suffix[1] <= '9' && suffix[2] == '6' && suffix[3] == '1' &&
	       (suffix[4] == 0 || (suffix[4] == 'S' && suffix[5] == 0));
}

} // namespace

bool VEXOR_COMMAND::version_atleast(const char *normal) const
{
	return vexortext_compare(versiontext, normal) >= 0;
}

int VEXOR_COMMAND::width_from_H() const
{
	// The fallback needs element_count and element_pixels, so callers use this only after both
	// have been set: 32 elements of 128 pixels give 4096.
	if (CAI->is_support('H'))
		return CAI->get_H();
	return element_count * element_pixels;
}

void VEXOR_COMMAND::setup_binning()
{
	array_long factors;
	// Each mask bit has the value of its factor: a mask of 5 yields the factors 1 and 4. An empty
	// list is filled with 1 so that both BG modes have a choice.
	int32_t mask = CAI->get_binning_mask();
	for (int f = 1; f <= 8; f <<= 1)
		if (mask & f)
			factors.append(f);
	if (factors.count() == 0)
		factors.append(1);
	BG->support_modearray(0, &factors);
	BG->support_modearray(1, &factors);
	BG->set_defaultvalue(0, 1);
	BG->set_defaultvalue(1, 1);
	BG->set_value2(1, 1);
}

void VEXOR_COMMAND::setup_segment_frameheight(int defaultfloor)
{
	PS->support_range(0, element_count, 1);
	PL->support_range(0, element_count, 1);
	PY->support_range(0, element_count, 1);
	// Elements past the segment slots have no value read: they count as -1.
	int lowest = 0, highest = 0;
	int read = element_count < cmd_xZigzag::SEGMENTS ? element_count : cmd_xZigzag::SEGMENTS + 1;
	for (int i = 0; i < read; i++) {
		int v = PY->get_value(i);
		if (i == 0 || v < lowest)
			lowest = v;
		if (i == 0 || v > highest)
			highest = v;
	}
	// D is the spread of the PY values: 10, 50 and 30 give 40. It becomes the smallest frame
	// height, and the default too once it exceeds defaultfloor; with a floor of 128, a D of 40
	// leaves the default at 128.
	int D = element_count > 0 ? highest - lowest : -65535;
	vsize_min = D;
	vsize_max = 65535;
	vsize_step = 1;
	vsize_default = element_count > 0 && D > defaultfloor ? D : defaultfloor;
}

// Holds what the simpler models share. sensor_width is left to the caller, because it depends on
// the element count interpreted here or on the H value of CAI.
void VEXOR_COMMAND::setup_common(int32_t sensortype, VEXOR_INTERFACETYPE interfacetype, bool modern)
{
	element_pixels = 128;
	line_timing.pixels = 128;
	sensor_type = sensortype;
	interface_type = interfacetype;
	if (modern) {
		set_gm_codes(GM, {0, 18});
		CAI->support_range("ITVH");
		CP->set_supported();
	}
	interpret_gaintapcount();
	interpret_pixelsize();
	interpret_bitsperpixel();
	interpret_elementcount();
	sensor_height = 1;
	vsize_min = 1;
	vsize_max = 65536;
	vsize_step = 1;
	vsize_default = 128;
}

void VEXOR_COMMAND::setup_oldcamera(const char *)
{
	setup_common(1, 2, false);
	// This setup passes modern as false, so no CAI range is set up and the width comes straight
	// from the element count.
	sensor_width = element_count * 128;
}

void VEXOR_COMMAND::setup_K5576()
{
	setup_common(1, 2, false);
	sensor_width = element_count * 128;
}

void VEXOR_COMMAND::setup_K1368()
{
	// Below firmware level 320 the GM codes, the CAI range and CP are left out, and width_from_H
	// falls back on the element count if H is not supported.
	setup_common(0x11, 514, firmware_level >= 320);
	sensor_width = width_from_H();
}

void VEXOR_COMMAND::setup_K13858()
{
	setup_common(0x11, 514, firmware_level >= 320);
	sensor_width = width_from_H();
}

void VEXOR_COMMAND::setup_K77048()
{
	channel_count = 2;
	has_bp = 0;
	setup_common(0x11, 514, true);
	// H was listed for CAI by the modern setup just above, so it is read without the fallback.
	sensor_width = CAI->get_H();
}

void VEXOR_COMMAND::setup_K62865()
{
	has_bp = 0;
	setup_common(0x11, 1024, true);
	sensor_width = width_from_H();
}

void VEXOR_COMMAND::setup_K90950(const char *suffix)
{
	if (!suffix)
		suffix = "";
	// An interface type of 3 set earlier is kept, since it selects the lower clock and rate limits
	// further down and in initialize_exposurecmd_attribute.
	if (interface_type != 3)
		interface_type = 512;
	CAI->support_range("ITVHB");
	bool s511 = strcmp(suffix, "-511") == 0;
	line_timing.pixels = 128;
	bool older = !version_atleast("3.04.00");

	if (strcmp(suffix, "-501") == 0 || strcmp(suffix, "-502") == 0) {
		sensor_type = 0x10100011;
		element_pixels = 1536;
		pixel_clock = 2.5e6;
		// This replaces the whole structure, including the pixel count of 128 set above. The
		// branch does not set line_timing_valid, the flag that lets get_exposuretime_range compute
		// from these times.
		line_timing = {3.2e-5, 3.2e-5, 3.2e-5, 0, 2e-5, 1536, 4e-7, 6e-6};
		// The longest exposure is the period of the lowest line rate: 1 / 38.023 is about 0.0263,
		// just as 0.016129 belongs to 62 in the other branches.
		exposure_max = 0.0263;
		linerate_min[0] = 38.023;
		linerate_max[0] = 1358;
		set_gm_codes(GM, {0, 1, 5, 6, 10});
		IL->support_range(0, 0, 1, 1, 0);
		IL->support_range(1, 100, 7000, 1, 5000);
		IL->set_value2(0, 5000);
		DT->support_range(1, 2, 1, 1);
		DT->set_value(1);
		DF->support_range(0, 1, 10, 1, 1);
		DF->support_range(1, 100, 7000, 1, 5000);
		DF->support_range(2, 1753, 64103, 1, 1753);
		DF->set_value3(1, 5000, 1753);
		vsize_min = 1;
		vsize_max = 7000;
		vsize_step = 1;
		vsize_default = 128;
	} else if (s511 || is_suffix61(suffix)) {
		sensor_type = 0x10000011;
		line_timing_valid = 1;
		element_pixels = 1536;
		line_timing.pixels = 1536;
		line_timing.fixed_time_3 = 2e-5;
		line_timing.pixel_time = 2.5e-7;
		line_timing.fixed_time_4 = 6e-6;
		pixel_clock = 4e6;
		exposure_max = 0.016129;
		// The count is needed early, by setup_segment_frameheight or by the division for
		// vsize_max, so it is interpreted here as well as at the end.
		interpret_elementcount();
		if (s511 || !older) {
			line_timing.bin_time_1 = line_timing.bin_time_2 = 3.2e-5;
			line_timing.fixed_time_1 = line_timing.fixed_time_2 = 3.2e-5;
			// The index is the power of two of the binning, as update_exposuretime_range reads it:
			// slot 0 for 1, slot 1 for 2 and slot 2 for 4.
			linerate_min[0] = linerate_min[1] = 62;
			linerate_max[0] = 2109;
			linerate_max[1] = 1858;
			if (s511) {
				linerate_min[2] = 62;
				linerate_max[2] = 1858;
				// Binning 4 gets its own set of line times on this suffix, together with the slot
				// 2 rate limits.
				line_timing_alt_binning = 4;
				line_timing_alt = {1.6e-5, 1.6e-5, 1.6e-5, 1.6e-5, 1.6e-5, 1536, 2.5e-7, 1e-5};
			}
			zigzag_supported = 1;
			setup_segment_frameheight(128);
		} else {
			line_timing.bin_time_1 = line_timing.bin_time_2 = line_timing.fixed_time_1 = 3.2e-5;
			line_timing.fixed_time_2 = 0;
			linerate_min[0] = linerate_min[1] = 62;
			linerate_max[0] = 2262;
			linerate_max[1] = 1976;
			// The element count comes from the type text and may be 0: take it as 1.
			vsize_min = 1;
			// Integer division drops the remainder: 3 elements give 3333.
			vsize_max = 10000 / (element_count > 0 ? element_count : 1);
			vsize_step = 1;
			vsize_default = 128;
		}
		set_gm_codes(GM, {0, 8, 18});
	} else {
		sensor_type = 0x10000011;
		// These suffixes have 1520 pixels per element, but the line timing below stays at 1536, so
		// the two counts must not be merged.
		bool narrow = strcmp(suffix, "-221") == 0 || strcmp(suffix, "-504") == 0 || strcmp(suffix, "-507") == 0;
		element_pixels = narrow ? 1520 : 1536;
		line_timing_valid = 1;
		line_timing.pixels = 1536;
		line_timing.bin_time_1 = line_timing.bin_time_2 = line_timing.fixed_time_1 = 3.2e-5;
		line_timing.fixed_time_3 = 2e-5;
		line_timing.fixed_time_4 = 6e-6;
		line_timing.fixed_time_2 = older ? 0 : 3.2e-5;
		if (interface_type == 3) {
			pixel_clock = 2.5e6;
			line_timing.pixel_time = 4e-7;
			exposure_max = 0.0263;
			linerate_min[0] = linerate_min[1] = older ? 38.023 : 38;
			linerate_max[0] = linerate_max[1] = older ? 1358 : 1300;
			vsize_max = 7000;
		} else {
			pixel_clock = 4e6;
			line_timing.pixel_time = 2.5e-7;
			exposure_max = 0.016129;
			linerate_min[0] = linerate_min[1] = 62;
			linerate_max[0] = older ? 2262 : 2109;
			linerate_max[1] = older ? 1976 : 1858;
			vsize_max = 65536;
		}
		vsize_min = 1;
		vsize_step = 1;
		vsize_default = 128;
		ET->range_binning = 1;
		set_gm_codes(GM, {0, 8, 18});
	}

	setup_binning();
	if (s511)
		BG->same_values = 1;
	if (strcmp(suffix, "-504") == 0 || strcmp(suffix, "-505") == 0)
		AA->set_supported();
	// get_exposuretime_range and query_exposuretime use this range in area mode, where the top
	// count sets the longest exposure.
	if (firmware_level >= 320) {
		FB->support_range(1, strcmp(suffix, "-507") == 0 ? 5000 : 255, 1, 1);
		FB->set_value(1);
	}
	CP->set_supported();
	has_bp = 0;
	interpret_gaintapcount();
	interpret_pixelsize();
	interpret_bitsperpixel();
	interpret_elementcount();
	// Comes after the interpret calls because the width may be computed from the element count.
	sensor_width = width_from_H();
	sensor_height = CAI->is_support('V') ? CAI->get_V() : 1;
}

void VEXOR_COMMAND::setup_K52349(const char *suffix)
{
	if (!suffix)
		suffix = "";
	interface_type = 512;
	sensor_type = 0x10000011;
	line_timing_valid = 1;
	pixel_clock = 5e6;
	// The object is owned here, so a previous one is freed before it is replaced; deleting a null
	// pointer does nothing. Once timing is set, the exposure methods ask it for ranges instead of
	// using the line timing fields.
	delete timing;
	timing = new xtiminginfo_K52349;
	ET->range_binning = 1;
	CAI->support_range("ITVHB");
	set_gm_codes(GM, {0, 8, 18});
	line_timing.pixels = 128;
	bool segments = is_suffix61(suffix);
	if (segments) {
		element_pixels = 1536;
		zigzag_supported = 1;
	} else {
		element_pixels = strcmp(suffix, "-221") == 0 ? 1520 : 1536;
	}
	setup_binning();
	FB->support_range(1, 255, 1, 1);
	FB->set_value(1);
	CP->set_supported();
	has_bp = 0;
	interpret_gaintapcount();
	interpret_pixelsize();
	interpret_bitsperpixel();
	interpret_elementcount();
	// The segment variant reads element_count for its PS, PL and PY ranges, so this choice has to
	// follow interpret_elementcount.
	if (segments) {
		setup_segment_frameheight(110);
	} else {
		vsize_min = 1;
		vsize_max = 65536;
		vsize_step = 1;
		vsize_default = 110;
	}
	sensor_width = width_from_H();
	// Without V support the height falls back to 110, the default frame height of the plain
	// variant, whereas setup_K90950 falls back to 1.
	sensor_height = CAI->is_support('V') ? CAI->get_V() : 110;
}
