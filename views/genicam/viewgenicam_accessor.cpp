/*
 * Feature accessors of the GenICam view: integer features behind numeric
 * properties, enumeration features behind mode properties (by tables of
 * entry names), commands and their support tests, geometry and binning, the
 * camera's stream type, orientation and the test pattern. Each answers 1 or
 * 0 and writes its outputs only on success.
 */
#include "viewgenicam.h"

#include <string.h>

#include "properties.h"
#include "property.h"

namespace {

// Values a camera's geometry feature may take before it is not believed:
// the sizes and offsets go into capture buffer sizes.
const int64_t MAXGEOMETRY = 0x100000;

// Entry names and the mode values they stand for; each ends with an empty
// row.
const viewgenicam_entrymode offon[] = { { "Off", 1 }, { "On", 2 }, { nullptr, 0 } };
const viewgenicam_entrymode shadingmethod[] = { { "Average", 1 }, { "UserSetValue", 3 }, { nullptr, 0 } };
const viewgenicam_entrymode scantype[] = { { "Linescan", 3 }, { nullptr, 0 } };
const viewgenicam_entrymode pixelcoding[] = { { "Mono", 1 }, { nullptr, 0 } };
const viewgenicam_entrymode pixelsize[] = { { "Bpp16", 16 }, { nullptr, 0 } };

// "TestPattern" entries and their kinds with the inverter "Normal" and
// "Invert"; "Off" is no pattern.
const struct {
	const char *entry;
	int normal;
	int inverted;
} patterns[] = {
	{ "GreyFlat", 2, 3 },
	{ "GreyHorizontalRamp", 4, 5 },
	{ "GreyVerticalRampMoving", 6, 7 },
	{ "GreyDiagonalMoving", 10, 11 },
	{ nullptr, 0, 0 },
};

} // namespace

/*
 * Integer features with numeric properties.
 */

int viewgenicam::set_intfeature(const char *feature, double v)
{
	return genicam_setvalue_integer(feature, (int64_t)v);
}

int viewgenicam::get_intfeature(const char *feature, double &v)
{
	int64_t n = 0;
	if (!genicam_getvalue_integer(feature, n))
		return 0;
	v = (double)n;
	return 1;
}

int viewgenicam::get_support_intfeature(const char *feature, double &min, double &max, double &step)
{
	alignas(8) GICAttrInteger attr;
	memset(&attr, 0, sizeof(attr));
	if (!genicam_getattr_integer(feature, &attr))
		return 0;
	min = (double)attr.minimum;
	max = (double)attr.maximum;
	step = (double)attr.increment;
	return 1;
}

#define GENICAM_INTEGER_ACCESSORS(x, feature)                                                                        \
	int viewgenicam::set_##x(double v) { return set_intfeature(feature, v); }                                     \
	int viewgenicam::get_##x(double &v) { return get_intfeature(feature, v); }                                    \
	int viewgenicam::get_support_##x(double &min, double &max, double &step)                                      \
	{                                                                                                              \
		return get_support_intfeature(feature, min, max, step);                                                \
	}

GENICAM_INTEGER_ACCESSORS(subtractoffset, "BackgroundSubtractionOffset")
GENICAM_INTEGER_ACCESSORS(subtractimagememory, "BackgroundDataPage")
GENICAM_INTEGER_ACCESSORS(darkcalibsamples, "BackgroundDataSamplingCount")
GENICAM_INTEGER_ACCESSORS(shadingdatamemory, "ShadingDataPage")
GENICAM_INTEGER_ACCESSORS(shadingcalibtarget, "ShadingDataTargetValue")
GENICAM_INTEGER_ACCESSORS(shadingcalibsamples, "ShadingDataSamplingCount")
GENICAM_INTEGER_ACCESSORS(linebundleheight, "Height")
GENICAM_INTEGER_ACCESSORS(testpatternoption, "TestPatternAdditionalParameter")

#undef GENICAM_INTEGER_ACCESSORS

int viewgenicam::get_support_imagewidth(double &min, double &max, double &step)
{
	return get_support_intfeature("Width", min, max, step);
}

int viewgenicam::get_support_imageheight(double &min, double &max, double &step)
{
	return get_support_intfeature("Height", min, max, step);
}

int viewgenicam::get_support_imageoffsetx(double &min, double &max, double &step)
{
	return get_support_intfeature("OffsetX", min, max, step);
}

int viewgenicam::get_support_imageoffsety(double &min, double &max, double &step)
{
	return get_support_intfeature("OffsetY", min, max, step);
}

int viewgenicam::set_acquisitionframecount(int64_t n)
{
	return genicam_setvalue_integer("AcquisitionFrameCount", n);
}

/*
 * Enumeration features with mode properties.
 */

int viewgenicam::set_enummode(const char *feature, const viewgenicam_entrymode *table, int mode)
{
	for (const viewgenicam_entrymode *e = table; e->entry != nullptr; e++) {
		if (e->mode == mode)
			return genicam_setvalue_enumeration(feature, e->entry);
	}
	return 0;
}

int viewgenicam::get_enummode(const char *feature, const viewgenicam_entrymode *table, int &mode)
{
	char name[64];
	memset(name, 0, sizeof(name));
	int64_t index = 0;
	if (!genicam_getvalue_enumeration(feature, index, name, (int)sizeof(name)))
		return 0;
	for (const viewgenicam_entrymode *e = table; e->entry != nullptr; e++) {
		if (strcmp(e->entry, name) == 0) {
			mode = e->mode;
			return 1;
		}
	}
	return 0;
}

int viewgenicam::get_support_enummode(const char *feature, const viewgenicam_entrymode *table, array_long &set)
{
	const GICEnumEntry *entries = nullptr;
	int count = 0;
	if (!get_entries(feature, entries, count))
		return 0;
	for (int i = 0; i < count; i++) {
		const size_t n = strnlen(entries[i].name, sizeof(entries[i].name));
		for (const viewgenicam_entrymode *e = table; e->entry != nullptr; e++) {
			if (strlen(e->entry) == n && memcmp(e->entry, entries[i].name, n) == 0)
				set.append(e->mode);
		}
	}
	return 1;
}

int viewgenicam::set_subtract(int mode)
{
	return set_enummode("BackgroundSubtractionMode", offon, mode);
}

int viewgenicam::get_subtract(int &mode)
{
	return get_enummode("BackgroundSubtractionMode", offon, mode);
}

int viewgenicam::get_support_subtract(array_long &set)
{
	return get_support_enummode("BackgroundSubtractionMode", offon, set);
}

int viewgenicam::set_shadingcorrection(int mode)
{
	return set_enummode("ShadingCorrectionMode", offon, mode);
}

int viewgenicam::get_shadingcorrection(int &mode)
{
	return get_enummode("ShadingCorrectionMode", offon, mode);
}

int viewgenicam::get_support_shadingcorrection(array_long &set)
{
	return get_support_enummode("ShadingCorrectionMode", offon, set);
}

int viewgenicam::set_shadingcalibmethod(int mode)
{
	return set_enummode("ShadingDataTargetControl", shadingmethod, mode);
}

int viewgenicam::get_shadingcalibmethod(int &mode)
{
	return get_enummode("ShadingDataTargetControl", shadingmethod, mode);
}

int viewgenicam::get_support_shadingcalibmethod(array_long &set)
{
	return get_support_enummode("ShadingDataTargetControl", shadingmethod, set);
}

int viewgenicam::get_sensormode(int &mode)
{
	return get_enummode("DeviceScanType", scantype, mode);
}

int viewgenicam::get_support_sensormode(array_long &set)
{
	return get_support_enummode("DeviceScanType", scantype, set);
}

int viewgenicam::get_colortype(int &mode)
{
	return get_enummode("PixelCoding", pixelcoding, mode);
}

int viewgenicam::get_support_colortype(array_long &set)
{
	return get_support_enummode("PixelCoding", pixelcoding, set);
}

int viewgenicam::get_bitsperchannel(int &mode)
{
	return get_enummode("PixelSize", pixelsize, mode);
}

int viewgenicam::get_support_bitsperchannel(array_long &set)
{
	return get_support_enummode("PixelSize", pixelsize, set);
}

/*
 * Status and acquisition.
 */

int viewgenicam::set_acquisitionmode(const char *text)
{
	return genicam_setvalue_enumeration("AcquisitionMode", text);
}

int viewgenicam::get_acquisitionmode(char *text, int size)
{
	int64_t index = 0;
	return genicam_getvalue_enumeration("AcquisitionMode", index, text, size);
}

int viewgenicam::set_acquisitionstart()
{
	return genicam_setvalue_command("AcquisitionStart");
}

int viewgenicam::set_acquisitionstop()
{
	return genicam_setvalue_command("AcquisitionStop");
}

int viewgenicam::is_command_writeonly(const char *name)
{
	GICAttrCommand attr;
	memset(&attr, 0, sizeof(attr));
	return genicam_getattr_command(name, &attr) && attr.access == GICACCESS_WRITEONLY;
}

int viewgenicam::is_support_capturemode_darkcalibration()
{
	return is_command_writeonly("BackgroundDataSamplingStart") && is_command_writeonly("BackgroundDataSamplingAbort");
}

int viewgenicam::is_support_capturemode_shadingcalibration()
{
	return is_command_writeonly("ShadingDataSamplingStart") && is_command_writeonly("ShadingDataSamplingAbort");
}

int viewgenicam::is_support_subtractimagememory()
{
	return is_command_writeonly("BackgroundDataLoadCmd");
}

int viewgenicam::is_support_storesubtractimagetomemory()
{
	return is_command_writeonly("BackgroundDataStoreCmd");
}

int viewgenicam::is_support_shadingdatamemory()
{
	return is_command_writeonly("ShadingDataLoadCmd");
}

int viewgenicam::is_support_storeshadingdatatomemory()
{
	return is_command_writeonly("ShadingDataStoreCmd");
}

// The inverter is set whenever the camera lets it be written: write-only
// or read-write.
int viewgenicam::is_support_testpatterninverter()
{
	GICAttrCommand attr;
	memset(&attr, 0, sizeof(attr));
	return genicam_getattr_command("TestPatternInverter", &attr) &&
	       (attr.access == GICACCESS_WRITEONLY || attr.access == GICACCESS_READWRITE);
}

/*
 * Geometry and pixel format.
 */

int viewgenicam::get_imagesize(unsigned &x, unsigned &width, unsigned &y, unsigned &height)
{
	int64_t w = 0, h = 0, ox = 0, oy = 0;
	if (!genicam_getvalue_integer("Width", w) || !genicam_getvalue_integer("Height", h) ||
	    !genicam_getvalue_integer("OffsetX", ox) || !genicam_getvalue_integer("OffsetY", oy))
		return 0;
	for (int64_t v : { w, h, ox, oy }) {
		if (v < 0 || v > MAXGEOMETRY)
			return 0;
	}
	x = (unsigned)ox;
	width = (unsigned)w;
	y = (unsigned)oy;
	height = (unsigned)h;
	return 1;
}

int viewgenicam::get_imagedetector_pixelnum(double &horz, double &vert)
{
	int64_t h = 0, v = 0;
	if (!genicam_getvalue_integer("SensorWidth", h) || !genicam_getvalue_integer("SensorHeight", v))
		return 0;
	horz = (double)h;
	vert = (double)v;
	return 1;
}

int viewgenicam::get_imagedetector_pixelsize(double &width, double &height)
{
	float w = 0, h = 0;
	if (!genicam_getvalue_float("SensorPixelWidth", w) || !genicam_getvalue_float("SensorPixelHeight", h))
		return 0;
	width = w;
	height = h;
	return 1;
}

int viewgenicam::get_binning(unsigned &horz, unsigned &vert)
{
	int64_t h = 0, v = 0;
	if (!genicam_getvalue_integer("BinningHorizontal", h) || !genicam_getvalue_integer("BinningVertical", v))
		return 0;
	if (h < 0 || v < 0 || h > MAXGEOMETRY || v > MAXGEOMETRY)
		return 0;
	horz = (unsigned)h;
	vert = (unsigned)v;
	return 1;
}

int viewgenicam::set_binning(unsigned horz, unsigned vert)
{
	int64_t oldh = 0, oldv = 0;
	const bool hknown = genicam_getvalue_integer("BinningHorizontal", oldh) != 0;
	const bool vknown = genicam_getvalue_integer("BinningVertical", oldv) != 0;
	const bool hneeded = !hknown || oldh != (int64_t)horz;
	const bool vneeded = !vknown || oldv != (int64_t)vert;
	const bool hok = !hneeded || genicam_setvalue_integer("BinningHorizontal", horz);
	const bool vok = !vneeded || genicam_setvalue_integer("BinningVertical", vert);
	if (hok && vok)
		return 1;
	// Put back the axis that took (or kept) its value.
	if (hok && hknown && !vok)
		genicam_setvalue_integer("BinningHorizontal", oldh);
	if (vok && vknown && !hok)
		genicam_setvalue_integer("BinningVertical", oldv);
	return 0;
}

int viewgenicam::get_support_binning(unsigned &horzmask, unsigned &vertmask)
{
	alignas(8) GICAttrInteger h, v;
	memset(&h, 0, sizeof(h));
	memset(&v, 0, sizeof(v));
	if (!genicam_getattr_integer("BinningHorizontal", &h) || !genicam_getattr_integer("BinningVertical", &v))
		return 0;
	auto mask = [](const GICAttrInteger &a) {
		unsigned m = 0;
		const uint64_t inc = a.increment < 1 ? 1 : (uint64_t)a.increment;
		// Only the factors 1, 2 and 4 count: the walk starts at the first
		// value of the grid from 1 on and ends above 4 (unsigned steps, so a
		// camera's extreme range cannot overflow it).
		uint64_t f = (uint64_t)a.minimum;
		if (a.minimum < 1) {
			const uint64_t span = (uint64_t)1 - (uint64_t)a.minimum;
			f += (span / inc + (span % inc != 0 ? 1 : 0)) * inc;
		}
		for (; (int64_t)f <= a.maximum && f <= 4; f += inc) {
			if (f == 1)
				m |= 0x1;
			else if (f == 2)
				m |= 0x2;
			else if (f == 4)
				m |= 0x4;
			if (inc > 4)
				break;
		}
		return m;
	};
	horzmask = mask(h);
	vertmask = mask(v);
	return 1;
}

int viewgenicam::get_binning(int &hbin, int &vbin)
{
	double independent = 0;
	if (read_property(ZELO_IDPROP_BINNINGINDEPENDENT, independent) && (int)independent == 2) {
		hbin = read_property_int(ZELO_IDPROP_BINNINGHORZ, 0);
		vbin = read_property_int(ZELO_IDPROP_BINNINGVERT, 0);
	} else {
		hbin = vbin = read_property_int(ZELO_IDPROP_BINNING, 0);
	}
	if (hbin == 0 || vbin == 0)
		hbin = vbin = 1;
	return 1;
}

// The camera's stream type: 16-bit monochrome words (0x300 and the bits),
// in line format (0x40000000) for a line-scan camera.
int viewgenicam::get_cameraoutput_type(streamtype &st, int)
{
	st = streamtype();
	uint32_t word = 0;
	int colortype = 0, mode = 0, bits = 0;
	if (get_colortype(colortype) && colortype == 1)
		word = 0x300;
	const bool line = get_sensormode(mode) && mode == 3;
	const bool sized = get_bitsperchannel(bits) && bits > 0 && bits <= 16;
	if (line)
		word |= 0x40000010;
	else if (word != 0)
		word |= sized ? (uint32_t)bits : 16u;
	st.value = (streamtype_value)word;
	return 1;
}

/*
 * Orientation and test pattern.
 */

int viewgenicam::get_orientation(int &o)
{
	bool reverse = false;
	if (!genicam_getvalue_boolean("ReverseX", reverse))
		return 0;
	o = reverse ? 2 : 1;
	return 1;
}

int viewgenicam::set_orientation(int o)
{
	if (o != 1 && o != 2)
		return 0;
	return genicam_setvalue_boolean("ReverseX", o == 2);
}

int viewgenicam::get_support_orientation(array_long &set)
{
	GICAttrBoolean attr;
	memset(&attr, 0, sizeof(attr));
	if (!genicam_getattr_boolean("ReverseX", &attr))
		return 0;
	set.append(1);
	set.append(2);
	return 1;
}

int viewgenicam::get_outputintensity(int &v)
{
	char name[64];
	memset(name, 0, sizeof(name));
	int64_t index = 0;
	if (!genicam_getvalue_enumeration("TestPattern", index, name, (int)sizeof(name)))
		return 0;
	if (strcmp(name, "Off") == 0) {
		v = 1;
		return 1;
	}
	for (int i = 0; patterns[i].entry != nullptr; i++) {
		if (strcmp(name, patterns[i].entry) == 0) {
			v = 2;
			return 1;
		}
	}
	return 0;
}

int viewgenicam::get_support_outputintensity(array_long &set)
{
	const GICEnumEntry *entries = nullptr;
	int count = 0;
	if (!get_entries("TestPattern", entries, count))
		return 0;
	set.append(2);
	for (int i = 0; i < count; i++) {
		if (strnlen(entries[i].name, sizeof(entries[i].name)) == 3 && memcmp(entries[i].name, "Off", 3) == 0)
			set.append(1);
	}
	return 1;
}

int viewgenicam::get_testpatternkind(int &k)
{
	char name[64];
	memset(name, 0, sizeof(name));
	int64_t index = 0;
	if (!genicam_getvalue_enumeration("TestPattern", index, name, (int)sizeof(name)))
		return 0;
	int kind = 0, inverted = 0;
	if (strcmp(name, "Off") == 0) {
		kind = 4;
		inverted = 5;
	}
	for (int i = 0; patterns[i].entry != nullptr && kind == 0; i++) {
		if (strcmp(name, patterns[i].entry) == 0) {
			kind = patterns[i].normal;
			inverted = patterns[i].inverted;
		}
	}
	if (kind == 0)
		return 0;
	char inverter[64];
	memset(inverter, 0, sizeof(inverter));
	if (genicam_getvalue_enumeration("TestPatternInverter", index, inverter, (int)sizeof(inverter)) &&
	    strcmp(inverter, "Invert") == 0)
		kind = inverted;
	k = kind;
	return 1;
}

int viewgenicam::get_support_testpatternkind(array_long &set)
{
	const GICEnumEntry *entries = nullptr;
	int count = 0;
	if (!get_entries("TestPattern", entries, count))
		return 0;
	for (int i = 0; i < count; i++) {
		const size_t n = strnlen(entries[i].name, sizeof(entries[i].name));
		for (int p = 0; patterns[p].entry != nullptr; p++) {
			if (strlen(patterns[p].entry) == n && memcmp(patterns[p].entry, entries[i].name, n) == 0)
				set.append(patterns[p].normal);
		}
	}
	if (is_support_genicamvalue("TestPatternInverter", "Invert")) {
		for (int p = 0; patterns[p].entry != nullptr; p++) {
			if (set.contains(patterns[p].normal))
				set.append(patterns[p].inverted);
		}
	}
	return 1;
}

namespace {

// The pattern and inverter entries of a kind; any other kind is the plain
// horizontal ramp.
void entries_of_kind(int kind, const char *&pattern, const char *&inverter)
{
	pattern = "GreyHorizontalRamp";
	inverter = "Normal";
	for (int i = 0; patterns[i].entry != nullptr; i++) {
		if (kind == patterns[i].normal || kind == patterns[i].inverted) {
			pattern = patterns[i].entry;
			inverter = kind == patterns[i].inverted ? "Invert" : "Normal";
		}
	}
}

} // namespace

int viewgenicam::set_outputintensity(int v)
{
	const char *pattern = "Off";
	const char *inverter = nullptr;
	if (v != 1)
		entries_of_kind(read_property_int(ZELO_IDPROP_TESTPATTERNKIND, 0), pattern, inverter);

	char previous[64];
	memset(previous, 0, sizeof(previous));
	int64_t index = 0;
	genicam_getvalue_enumeration("TestPattern", index, previous, (int)sizeof(previous));
	if (!genicam_setvalue_enumeration("TestPattern", pattern))
		return 0;
	if (inverter != nullptr && is_support_testpatterninverter() &&
	    !genicam_setvalue_enumeration("TestPatternInverter", inverter)) {
		genicam_setvalue_enumeration("TestPattern", previous);
		return 0;
	}
	return 1;
}

int viewgenicam::set_testpatternkind(int k)
{
	zelo_property *kind = prop(ZELO_IDPROP_TESTPATTERNKIND);
	if (kind == nullptr || !(kind->get_attribute() & ZPROP_ATTR_EFFECTIVE))
		return 1;
	const char *pattern = nullptr;
	const char *inverter = nullptr;
	entries_of_kind(k, pattern, inverter);

	char previous[64];
	memset(previous, 0, sizeof(previous));
	int64_t index = 0;
	genicam_getvalue_enumeration("TestPattern", index, previous, (int)sizeof(previous));
	if (!genicam_setvalue_enumeration("TestPattern", pattern))
		return 0;
	if (inverter != nullptr && is_support_testpatterninverter() &&
	    !genicam_setvalue_enumeration("TestPatternInverter", inverter)) {
		genicam_setvalue_enumeration("TestPattern", previous);
		return 0;
	}
	return 1;
}
