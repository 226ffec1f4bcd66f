/*
 * VEXOR_COMMAND: construction from the command table, the set-up dispatch
 * by model number, the camera facts read from the identity replies, the
 * attributes common to all models, the exchange time-out and the output
 * geometry.
 */
#include "VEXORCMD.h"

#include <string.h>

#include "vexortext.h"
#include "xtiminginfo.h"

namespace {

// Builds one object per camera command from a macro list, then turns the camera's identity replies
// into facts and those facts into the permitted ranges of the commands. The object owns its
// commands and its timing object and frees them at the end. Set-up goes from initial_setup through
// the setup of the model to initialize_cmd_attribute, which reads the sensor width, bit depth,
// gain taps and channel count, so these must be known by then. The interpret methods supply such
// facts from replies already held by the command objects. The time-out and geometry methods later
// read the state left behind and change no member.
template <class C>
C *vexorcmd_make(const VEXORCMD_SLOTROW &row)
{
	return new C(row.attr, 0, row.mnemonic, "");
}

// This class also takes the size of the row. The general template above leaves row.size unused, so
// a size entered in the table has an effect for cmd_xnoparam alone.
template <>
cmd_xnoparam *vexorcmd_make<cmd_xnoparam>(const VEXORCMD_SLOTROW &row)
{
	return new cmd_xnoparam(row.attr, 0, row.size, row.mnemonic, "");
}

/* The first level of BS and the level range of CM by bits per pixel; rows end with an empty row. */
struct BSLEVELS
{
	// A depth of 0 marks the closing row, so it cannot be used as a real entry.
	int32_t bits;
	int32_t min1, max1, default1;
	int32_t min2, max2, default2;
	int32_t cmmin, cmmax;
};

// The limits follow from the depth n: both maxima are 2^n - 1, min1 is 2^(n-7), min2 is 2^(n-4)
// and cmmin is 2^(n-2). For 12 bits that gives 4095, 32, 256 and 1024. In each filled row default2
// is default1 + 1, so the two default levels adjoin without overlapping.
const BSLEVELS bslevels[] = {
	{8, 2, 255, 31, 16, 255, 32, 64, 255},
	{10, 8, 1023, 63, 64, 1023, 64, 256, 1023},
	{12, 32, 4095, 511, 256, 4095, 512, 1024, 4095},
	{14, 128, 16383, 2047, 1024, 16383, 2048, 4096, 16383},
	{16, 512, 65535, 8191, 4096, 65535, 8192, 16384, 65535},
	{0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// An unknown depth, including the initial 0, yields the closing row and so limits of 0 instead of
// a null pointer. The reference points into a static table and stays valid.
const BSLEVELS &bslevels_for(int bits)
{
	const BSLEVELS *row = bslevels;
	while (row->bits && row->bits != bits)
		row++;
	return *row;
}

// Compares characters directly because the library's isdigit is undefined for negative char
// values.
bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

} // namespace

// At binning 1 the bin times drop out. With 1000 pixels of 0.01, fixed times adding up to 2 and
// bin times adding up to 0.5, binning 1 gives 12 and binning 3 gives 13. Binning must be at least
// 1, or the last term would shorten the period.
double VEXOR_LINETIMING::shortest_period(int binning) const
{
	return pixels * pixel_time + fixed_time_1 + fixed_time_2 + fixed_time_3 + fixed_time_4 + (bin_time_1 + bin_time_2) * (binning - 1);
}

// The timing pointer starts as null so that the destructor also works on an object that was never
// set up.
VEXOR_COMMAND::VEXOR_COMMAND()
	: pixel_clock(0), sensor_width(0), sensor_height(0), bits_per_pixel(0), gain_tap_count(0), pixel_size_index(0),
	  comm_timeout_ms(1000), view_flags(0), element_pixels(0), element_count(0), line_timing_valid(0), zigzag_supported(0),
	  option_flags(0), capability_flags(0), support_apiver(0), vsize_min(0), vsize_max(0), vsize_step(0), vsize_default_initial(0),
	  vsize_default(0), channel_count(0), firmware_level(0), line_timing{}, exposure_max(0), linerate_min{}, linerate_max{},
	  line_timing_alt_binning(0), line_timing_alt{}, line_timing_alt2_binning(0), line_timing_alt2{}, timing(nullptr),
	  linespeed_submitted(0), has_bp(1), timeout_extra(0), sensor_type(0), interface_type(0), camera_model(0), versiontext{}
{
// The class comes from the macro list, the data from the table row with the same slot number.
// Table and list must therefore keep the same order, or a command gets the mnemonic of another.
#define VEXORCMD_SLOT_MAKE(member, cls, attr, size, name) member = vexorcmd_make<cls>(vexorcmd_slottable[VEXORCMD_SLOT_##member]);
	VEXORCMD_SLOTS(VEXORCMD_SLOT_MAKE)
#undef VEXORCMD_SLOT_MAKE
}

// Deleting timing needs the complete type from xtiminginfo.h, since the class header merely
// declares it. Copying is disabled, so no second object can free the same pointers.
VEXOR_COMMAND::~VEXOR_COMMAND()
{
#define VEXORCMD_SLOT_FREE(member, cls, attr, size, name) delete member;
	VEXORCMD_SLOTS(VEXORCMD_SLOT_FREE)
#undef VEXORCMD_SLOT_FREE
	delete timing;
}

// The caller gets a borrowed pointer, which ends with this object.
xcommand *VEXOR_COMMAND::get_command(int i) const
{
	switch (i) {
#define VEXORCMD_SLOT_CASE(member, cls, attr, size, name) \
	case VEXORCMD_SLOT_##member: \
		return member;
		VEXORCMD_SLOTS(VEXORCMD_SLOT_CASE)
#undef VEXORCMD_SLOT_CASE
	default:
		return nullptr;
	}
}

// The fourth argument is ignored. On an unknown model the version text and firmware level are
// already stored, but no ranges have been set.
int VEXOR_COMMAND::initial_setup(const char *model_text, const char *version_text, CAMERAMODEL model, int)
{
	// Set before the dispatch because initialize_cmd_attribute chooses between command variants by
	// this number.
	camera_model = model;
	const char *text = model_text ? model_text : "";
	const char *dash = strchr(text, '-');
	// Keeps the dash: "K90950-511" gives "-511", and a text without a dash gives an empty suffix.
	const char *suffix = dash ? dash : "";
	const char *version = version_text ? version_text : RR->get_cameravalue();
	int n = 0;
	// Stops at the first blank or after 63 characters, which leaves room for the terminating zero.
	while (version[n] && version[n] != ' ' && n < (int)sizeof versiontext - 1)
		n++;
	vexortext_copy(versiontext, sizeof versiontext, version, n);

	int v[3];
	vexortext_version(version, v);
	support_apiver = 310;
	// Major and minor number decide: 2.x and 3.0 give 0, 3.1 gives 310, and 3.2 or 4.0 gives 320.
	if (v[0] < 3 || (v[0] == 3 && v[1] <= 0))
		firmware_level = 0;
	else if (v[0] == 3 && v[1] == 1)
		firmware_level = 310;
	else
		firmware_level = 320;

	switch (model) {
	case CAMERAMODEL_VEXOR_OTHER:
		setup_oldcamera(text);
		break;
	case CAMERAMODEL_K5576:
		setup_K5576();
		break;
	case CAMERAMODEL_K1368:
		setup_K1368();
		break;
	case CAMERAMODEL_K13858:
		setup_K13858();
		break;
	case CAMERAMODEL_K90950_501:
		// The model number already fixes the variant, so the suffix is passed as a constant and
		// the text has no say.
		setup_K90950("-501");
		break;
	case CAMERAMODEL_K90950_502:
		setup_K90950("-502");
		break;
	case CAMERAMODEL_K90950:
	case CAMERAMODEL_K90950_511:
		setup_K90950(suffix);
		break;
	case CAMERAMODEL_K77048:
		setup_K77048();
		break;
	case CAMERAMODEL_K52349:
	case CAMERAMODEL_K52349_61:
		setup_K52349(suffix);
		break;
	case CAMERAMODEL_K62865:
		setup_K62865();
		break;
	default:
		camera_model = 0;
		return 0;
	}
	// Copied after the model setup so that it holds the value that setup left.
	vsize_default_initial = vsize_default;
	initialize_cmd_attribute();
	return 1;
}

// Stores the size without renewing ranges already derived from the width; those follow when
// initialize_cmd_attribute runs.
void VEXOR_COMMAND::initial_update(int width, int height)
{
	sensor_width = width;
	sensor_height = height;
}

int VEXOR_COMMAND::get_timeout(const xcommand *command) const
{
	int t = command ? command->get_timeout() : 0;
	// Integer division drops the part below 100 before 5 is added: 250 gives 7000 ms, and 99 or a
	// null command gives 5000 ms when timeout_extra is 0.
	return ((t + timeout_extra) / 100 + 5) * 1000;
}

// Walks the comma-separated reply entry by entry. Blanks are not skipped, so an entry must begin
// right after its comma.
int VEXOR_COMMAND::check_optiontype(const char *pattern) const
{
	if (!pattern)
		return 0;
	const char *entry = OT->get_cameravalue();
	int plen = (int)strlen(pattern);
	for (;;) {
		int i = 0;
		for (; i < plen; i++) {
			// Leaving at the zero or comma keeps the comparison within the entry when the pattern
			// is longer.
			char c = entry[i];
			if (c == 0 || c == ',')
				break;
			if (pattern[i] == '#' ? !is_digit(c) : pattern[i] != c)
				break;
		}
		// The entry must end where the pattern ends: "W8836-0#" matches "W8836-01" but not
		// "W8836-012".
		if (i == plen && (entry[i] == 0 || entry[i] == ','))
			return 1;
		const char *comma = strchr(entry, ',');
		if (!comma)
			return 0;
		entry = comma + 1;
	}
}

const char *VEXOR_COMMAND::get_settings_report() const
{
	return MR1->is_supported() ? MR1->get_cameravalue() : MR2->get_cameravalue();
}

// For K77048 the reported count is halved, 16 becoming 8. The result limits GT2 or GT3 and sizes
// GL1 or GL2, so it must be known before initialize_cmd_attribute.
void VEXOR_COMMAND::interpret_gaintapcount()
{
	gain_tap_count = vexortext_decimal(get_settings_report());
	if (camera_model == CAMERAMODEL_K77048)
		gain_tap_count /= 2;
}

// Reads the second comma-separated field, so a report starting "8,3," gives 3, which
// get_pixelsize_mm turns into 1.6. Without a comma the old index stays.
void VEXOR_COMMAND::interpret_pixelsize()
{
	const char *comma = strchr(get_settings_report(), ',');
	if (!comma)
		return;
	const char *next = strchr(comma + 1, ',');
	int n = next ? (int)(next - comma - 1) : (int)strlen(comma + 1);
	pixel_size_index = vexortext_decimal(comma + 1, n);
}

void VEXOR_COMMAND::interpret_bitsperpixel()
{
	if (CAI->is_support('I')) {
		int bits = CAI->get_I();
		if (bits == 8 || bits == 10 || bits == 12 || bits == 14 || bits == 16)
			bits_per_pixel = bits;
		return;
	}
	const char *type = CT->get_cameravalue();
	const char *dash = strchr(type, '-');
	// Ensures that dash[4], the fourth character after the dash, exists. In "-04KC" it is C, which
	// gives 12 bits.
	if (!dash || strnlen(dash, 5) < 5)
		return;
	switch (dash[4]) {
	case 'C':
	case 'c':
		bits_per_pixel = 12;
		break;
	case 'A':
	case 'a':
		bits_per_pixel = 10;
		break;
	case '8':
		bits_per_pixel = 8;
		break;
	}
}

void VEXOR_COMMAND::interpret_elementcount()
{
	if (CAI->is_support('H')) {
		// The test guards against division by zero; 4096 pixels at 1024 per element give 4.
		element_count = element_pixels > 0 ? CAI->get_H() / element_pixels : 0;
		return;
	}
	const char *type = CT->get_cameravalue();
	const char *dash = strchr(type, '-');
	if (!dash)
		return;
	// Needs its own case because the general rule reads two characters after the dash and would
	// take 51 from "-511".
	if (strncmp(dash, "-511", 4) == 0)
		element_count = 4;
	else
		element_count = vexortext_decimal(dash + 1, (int)strnlen(dash + 1, 2));
}

// The sizes do not rise with the index: 3 is 1.6 but 4 is 0.2. An unknown index gives 0, so check
// before dividing by the result.
double VEXOR_COMMAND::get_pixelsize_mm(int index)
{
	switch (index) {
	case 1:
		return 0.4;
	case 2:
		return 0.8;
	case 3:
		return 1.6;
	case 4:
		return 0.2;
	case 5:
		return 0.048;
	default:
		return 0;
	}
}

// Must run after the facts are known, since it turns them into ranges once and later changes do
// not flow through.
void VEXOR_COMMAND::initialize_cmd_attribute()
{
	// W is the highest zero-based pixel position within one channel: a width of 4096 gives 4095,
	// or 2047 with two channels. The test also avoids dividing by a channel count of 0.
	int W = (channel_count > 1 ? sensor_width / channel_count : sensor_width) - 1;
	bool w883601 = check_optiontype("W8836-01");

	// 1. The number of gain tables.
	int G = 0;
	// An empty or refused reply leaves G at 0 instead of being read as a number.
	const char *gn = GN->get_cameravalue();
	if (w883601 && gn[0] != 0 && gn[0] != XCMD_NAK)
		G = vexortext_decimal(gn);

	VO->support_range(0, 1, 1, 0);
	initialize_exposurecmd_attribute();
	if (check_optiontype("W81845-01"))
		OM->support_range(0, 6, 1, 0);

	TP->support_range_outputflag(0, 1, 1);
	TP->support_range_polarity(0, 1, 1);
	// The kinds are not consecutive, and data ranges are addressed by the kind itself, hence index
	// 8 for the fifth entry.
	const int kinds[cmd_xTP::KINDS] = {0, 1, 2, 3, 8};
	TP->support_range_kind(kinds);
	TP->support_range_data(0, 0, 9, 1);
	TP->support_range_data(1, 0, 9, 1);
	TP->support_range_data(2, 0, 8, 1);
	TP->support_range_data(3, 0, 255, 1);
	TP->support_range_data(8, 0, 0, 1);

	ME->support_position_range(0, W, 1);

	if (has_bp) {
		BP->support_range(0, 1, 5, 1);
		BP->support_range(1, 0, W, 1);
	} else {
		BP->clear_supported();
	}

	if (check_optiontype("W26126-01")) {
		// Twelve characters cover the whole literal, so a type with further characters after it
		// also matches. This type gets DP3 with a third parameter and 1 to 10 in the first; the
		// others get DP2 with 1 to 5.
		if (strncmp(CT->get_cameravalue(), "K62865-27FGC", 12) == 0) {
			DP3->support_range(0, 1, 10, 1);
			DP3->support_range(1, 0, W, 1);
			DP3->support_range(2, 0, 1, 1);
		} else {
			DP2->support_range(0, 1, 5, 1);
			DP2->support_range(1, 0, W, 1);
		}
	}

	BM->support_range(0, 2, 1, 0);

	if (w883601) {
		// K77048 takes two values up to G - 1 where the other models take one. With four gain
		// tables the range is 0 to 3.
		if (camera_model == CAMERAMODEL_K77048) {
			GA3->support_range(0, 0, G - 1, 1, 0);
			GA3->support_range(1, 0, G - 1, 1, 0);
			GA3->support_range(2, 0, 2, 1, 0);
			GA3->set_value3(0, 0, 0);
		} else {
			GA2->support_range(0, 0, G - 1, 1, 0);
			GA2->support_range(1, 0, 2, 1, 0);
			GA2->set_value2(0, 0);
		}
		GW->support_range(1, 3, 1, 1);
		GW->set_value(1);
	}

	// The pattern accepts any last digit, so AI is set up for more units than the W8836-01 blocks
	// around it.
	if (check_optiontype("W8836-0#")) {
		AI->support_range(0, vexortext_decimal(RM->get_cameravalue()), 1, 0);
		AI->set_value(0);
	}

	if (w883601) {
		if (camera_model == CAMERAMODEL_K77048) {
			GT3->support_range(0, 0, gain_tap_count, 1);
			GT3->support_range(1, 0, G - 1, 1);
			GT3->support_range(2, 0, G - 1, 1);
			GT3->set_value3(0, 0, 0);
			GL2->set_numberof_tap(gain_tap_count, 1);
		} else {
			GT2->support_range(0, 0, gain_tap_count, 1);
			GT2->support_range(1, 0, G - 1, 1);
			GT2->set_value2(0, 0);
			GL1->set_numberof_tap(gain_tap_count, 0);
		}
	}

	OR->support_range(0, 0, W, 1);
	OR->support_range(1, 0, W, 1);
	CR->support_range(0, 0, W, 1);
	CR->support_range(1, 0, W, 1);
	CW->support_lrange(0, W, 1);
	CW->support_drange(0, 15.996, 0.001);

	OU->support_range(0, 0, W / 32 - 1, 1);
	OU->support_range(1, 0, 1023, 1);
	CU->support_lrange(0, W / 32 - 1, 1);
	CU->support_drange(0, 15.996, 0.001);

	int F = vexortext_decimal(FR->get_cameravalue());
	CS->support_range(0, 0, F - 1, 1);
	CS->support_range(1, 0, 2, 1);
	CL->support_range(0, 0, F - 1, 1);
	CL->support_range(1, 0, 2, 1);
	CS->flags2 |= XCMD2_ATTR400;
	CL->flags2 |= XCMD2_ATTR400;

	const BSLEVELS &bs = bslevels_for(bits_per_pixel);
	// BS4 repeats the pair of ranges: parameters 2 and 3 get the limits of 0 and 1.
	if (camera_model == CAMERAMODEL_K77048) {
		BS4->support_range(0, bs.min1, bs.max1, 1, bs.default1);
		BS4->support_range(1, bs.min2, bs.max2, 1, bs.default2);
		BS4->support_range(2, bs.min1, bs.max1, 1, bs.default1);
		BS4->support_range(3, bs.min2, bs.max2, 1, bs.default2);
	} else {
		BS2->support_range(0, bs.min1, bs.max1, 1, bs.default1);
		BS2->support_range(1, bs.min2, bs.max2, 1, bs.default2);
	}

	// For a model that neither branch names, both limits stay 0.
	int M = 0, N = 0;
	const char *type = CT->get_cameravalue();
	if (is_lineratefamily() || camera_model == CAMERAMODEL_K5576 || camera_model == CAMERAMODEL_K1368 ||
	    camera_model == CAMERAMODEL_K13858 || camera_model == CAMERAMODEL_K77048 || camera_model == CAMERAMODEL_K62865) {
		M = 100;
		N = 10;
	} else if (strncmp(type, "K4369", 5) == 0 || strncmp(type, "K3303", 5) == 0) {
		M = 64;
		N = 8;
	}
	JS->support_range(0, 0, M, 1, 10);
	JS->support_range(1, 0, 200, 1, 50);
	JS->support_range(2, 0, N, 1, 5);

	OE->support_position_range(0, W, 1);
	ES->support_position_range(0, W, 1);

	CM->support_mode_range(0, 3, 1);
	CM->support_value_range(bs.cmmin, bs.cmmax, 1);

	// Sets one bit and leaves the others as the model setup left them.
	if (check_optiontype("W81845-11"))
		option_flags |= 0x1;
}

bool VEXOR_COMMAND::is_areamode() const
{
	// Tests the bit and not the number, so GM values 8 and 10 both count.
	return GM->is_present() && (GM->get_value() & 0x8) != 0;
}

double VEXOR_COMMAND::get_fb_unit() const
{
	return pixel_clock == 2.5e6 ? 0.128 : 0.064;
}

// The result is at least 1, as shortest_period requires.
int VEXOR_COMMAND::get_vertical_binning() const
{
	if (!BG->is_supported())
		return 1;
	int b = BG->get_value(1);
	return b > 0 ? b : 1;
}

// An alternate binning of 0 means that record is unused. The first alternate wins if both name the
// same binning.
const VEXOR_LINETIMING &VEXOR_COMMAND::get_line_timing(int binning) const
{
	if (line_timing_alt_binning != 0 && line_timing_alt_binning == binning)
		return line_timing_alt;
	if (line_timing_alt2_binning != 0 && line_timing_alt2_binning == binning)
		return line_timing_alt2;
	return line_timing;
}

int VEXOR_COMMAND::get_vexor_triggermode() const
{
	return SS->get_mode();
}

// Outside area mode the height becomes adjustable from 1 to vsize_default in steps of 1, replacing
// the fixed sensor height.
bool VEXOR_COMMAND::get_output_cameraaddressunit(CAMERAADDRESSUNIT &unit) const
{
	unit = CAMERAADDRESSUNIT{};
	unit.width = {sensor_width, sensor_width, 0};
	unit.height = {sensor_height, sensor_height, 0};
	if (!is_areamode())
		unit.height = {1, vsize_default, 1};
	return true;
}

bool VEXOR_COMMAND::get_output_cameraaddress(CAMERAADDRESS &address) const
{
	address.hoffset = 0;
	address.voffset = 0;
	address.width = sensor_width;
	int gm = GM->get_value();
	// For this sensor type GM 0 uses the default height, 10 the full sensor, and other values the
	// second value of IL.
	if (sensor_type == 0x10100011)
		address.height = gm == 0 ? vsize_default : gm == 10 ? sensor_height : IL->get_value(1);
	else if (sensor_type == 0x10000011)
		address.height = gm == 8 || gm == 10 ? sensor_height : vsize_default;
	else
		address.height = vsize_default;
	bool linerate = sensor_type == 0x10100011 || sensor_type == 0x10000011;
	if (linerate && address.hoffset + address.width > sensor_width)
		return false;
	// Full-sensor modes are checked against the sensor height, the rest against vsize_max. The
	// address is filled in even when the result is false.
	int limit = linerate && (gm == 8 || gm == 10) ? sensor_height : vsize_max;
	return address.voffset + address.height <= limit;
}
